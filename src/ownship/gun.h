// The gun module: the module's entry points.
#pragma once

#include <cstdint>

constexpr int GUN_BURSTS = 4;
constexpr int GUN_ROUNDS = 40;
// The bursts in flight: their record indices in the order they began, and the live round slots of each.
struct gun_burst_list_record {
    int32_t count;
    int32_t burst[GUN_BURSTS];
    int32_t live_rounds[GUN_BURSTS];
    int32_t live_slots[GUN_BURSTS][GUN_ROUNDS];
};
extern gun_burst_list_record gun_burst_list;
// The position of every round slot: north, east, down.
struct gun_round_position {
    double north;
    double east;
    float down;
};
extern gun_round_position gun_round_table[GUN_BURSTS][GUN_ROUNDS];

void gun_init();
void gun_restore();
void gun_save();
void gun_update();
void gun_handle_message(uint32_t code, const void* payload);
