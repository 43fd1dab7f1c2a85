// The bomb module: the published list of falling bombs and the module's entry points.
#pragma once

#include <cstdint>

constexpr int BMB_MAX_IN_FLIGHT = 10;
constexpr uint32_t BMB_MSG_RELEASE = 1;

// Read by visual output and by the aircraft that release bombs.
struct bmb_list_record {
    int32_t count;
    int32_t entity[BMB_MAX_IN_FLIGHT];   // in release order
    int32_t spare;
};
static_assert(sizeof(bmb_list_record) == 48);
extern bmb_list_record bmb_list;
// Set to 0 by the bomb module's init and never changed: the trail kind of a falling bomb.
extern uint8_t bmb_plume_byte;

void bmb_init();
void bmb_restore();
void bmb_save();
void bmb_update();
void bmb_handle_message(uint32_t code, const void* payload);
