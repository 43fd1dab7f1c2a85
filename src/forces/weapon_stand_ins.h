// Stand-ins for what the missile, bomb and gun modules publish: the messages the aircraft and
// the defence sites send them and the list of falling bombs. The weapon modules bring the same
// names with their own code; this file and weapon_stand_ins.cpp then go away whole, with the
// include lines that name them.
#pragma once

#include <cstdint>

// Messages the missile module handles.
constexpr uint32_t MSL_MSG_LAUNCH = 1;
constexpr uint32_t MSL_MSG_FLARE = 2;
constexpr uint32_t MSL_MSG_REMOVE = 3;
constexpr uint32_t MSL_MSG_GUIDANCE_END = 4;

#pragma pack(push, 4)
// MSL 1: uint8 kind; int32 station; int32 launcher; int32 target (-1 none); uint8 status.
struct msl_launch_payload {
    uint8_t kind;
    uint8_t pad_1[3];
    int32_t station;
    int32_t launcher;
    int32_t target;
    uint8_t status;
    uint8_t pad_17[3];
};
#pragma pack(pop)
static_assert(sizeof(msl_launch_payload) == 20);

// The bombs falling, read by the aircraft that release them.
constexpr int BMB_MAX_IN_FLIGHT = 10;
constexpr uint32_t BMB_MSG_RELEASE = 1;
struct bmb_list_record {
    int32_t count;
    int32_t entity[BMB_MAX_IN_FLIGHT];   // in release order
    int32_t spare;
};
static_assert(sizeof(bmb_list_record) == 48);
extern bmb_list_record bmb_list;

// A burst of rounds to the gun module: int32 gun type, shooter, target and rounds.
constexpr uint32_t GUN_MSG_FIRE = 1;
