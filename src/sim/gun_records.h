// The gun's published records: the rounds of every shooter in bursts, the lists visual output
// draws as tracers and the point where the ownship's last round passed its target, and the codes
// the other modules send the gun. The gun module (ownship/gun.h) is their only writer.
#pragma once

#include "sim/bkp.h"

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int GUN_BURSTS = 4;
constexpr int GUN_ROUNDS = 40;        // round slots of a burst
constexpr int GUN_MAX_LIVE = 39;      // live rounds a burst holds at most
constexpr int GUN_TYPES = 3;

// Messages the module handles.
constexpr uint32_t GUN_MSG_FIRE = 1;
constexpr uint32_t GUN_MSG_ROUND_END = 2;

// Codes the module posts to the scorekeeper.
constexpr uint32_t SKP_MSG_GUN_HITS = 3;
constexpr uint32_t SKP_MSG_GUN_MISSES = 8;

struct gun_type_record {
    float muzzle_speed;   // ft/s
    float longest_flight; // s
    float lethal_radius;  // ft
    float damage[3];      // by the realism column
};

// Fixed at init, not saved; row 0 stands for "no type".
extern std::array<gun_type_record, GUN_TYPES + 1> gun_type_table;

#pragma pack(push, 4)

// GUN 1: gun type 1..3, shooter, target (-1 none), bullets.
struct gun_fire_payload {
    int32_t gun_type;
    int32_t shooter;
    int32_t target;
    int32_t bullets;
};

struct gun_round_state {
    float velocity[3];   // north, east, down, fixed at firing
    float time;          // time of flight
    int32_t bullets;
    int32_t disarmed;    // 1: no longer tested against the target
};

struct gun_burst_record {
    uint8_t gun_type;   // 0: the record is free
    gun_round_state rounds[GUN_ROUNDS];
    int32_t oldest_slot;
    int32_t next_slot;
    int32_t shooter;
    int32_t target;   // -1 none
    int32_t type_reference;   // the gun type again, so the record never holds a pointer
};

// The bursts in flight: their record indices in the order they began, and the live round
// slots of each record, oldest first.
struct gun_burst_list_record {
    int32_t count;
    int32_t burst[GUN_BURSTS];
    int32_t live_rounds[GUN_BURSTS];
    int32_t live_slots[GUN_BURSTS][GUN_ROUNDS];
};

struct gun_round_position {
    double north;
    double east;
    float down;
};

struct gun_impact_point_record {
    uint8_t valid;
    double north;
    double east;
    float down;
};

// What visual output and the head-up display read, saved as one block.
struct gun_published_block_record {
    gun_burst_list_record list;
    gun_round_position round_table[GUN_BURSTS][GUN_ROUNDS];
    gun_impact_point_record impact_point;
};

struct gun_target_site_list_record {
    int32_t count;
    int32_t entity[ENTITY_SLOTS];
};

#pragma pack(pop)

static_assert(sizeof(gun_fire_payload) == 16);
static_assert(sizeof(gun_round_state) == 24);
static_assert(sizeof(gun_burst_record) == 984);
static_assert(sizeof(gun_burst_list_record) == 676);
static_assert(sizeof(gun_round_position) == 20);
static_assert(sizeof(gun_impact_point_record) == 24);
static_assert(sizeof(gun_published_block_record) == 3900);
static_assert(sizeof(gun_burst_record) * GUN_BURSTS == 3936);
static_assert(sizeof(gun_target_site_list_record) == 4 + 684);

extern gun_published_block_record gun_published_block;
extern gun_burst_record gun_bursts[GUN_BURSTS];
extern gun_target_site_list_record gun_target_site_list;

inline gun_burst_list_record& gun_burst_list = gun_published_block.list;
inline auto& gun_round_table = gun_published_block.round_table;
inline gun_impact_point_record& gun_impact_point = gun_published_block.impact_point;
