// The missile module: the published list of missiles in flight, the launch payload and the
// module's entry points.
#pragma once

#include "sim/bkp.h"

#include <cstddef>
#include <cstdint>

constexpr int MSL_MAX_IN_FLIGHT = 10;
constexpr int MSL_SLOTS = ENTITY_SLOTS;

// Messages the module handles.
constexpr uint32_t MSL_MSG_LAUNCH = 1;
constexpr uint32_t MSL_MSG_FLARE = 2;
constexpr uint32_t MSL_MSG_REMOVE = 3;
constexpr uint32_t MSL_MSG_GUIDANCE_END = 4;

// The saved images are raw: doubles on 4-byte boundaries, every structure padded to 4.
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

struct msl_list_record {
    int32_t count;
    int32_t entity[MSL_MAX_IN_FLIGHT];
    int32_t target[MSL_MAX_IN_FLIGHT];
    int32_t launcher[MSL_MAX_IN_FLIGHT];
    uint8_t guidance_state[MSL_MAX_IN_FLIGHT];
    // Rows: the nose direction, then the two other body axes.
    float attitude[MSL_MAX_IN_FLIGHT][3][3];
};

// What the other modules read: the list, the motor phase of every slot (0 burnt out or none,
// 1 burning, 2 launch phase) and the longest time to impact of the ownship's missiles.
struct msl_shared_block_record {
    msl_list_record list;
    uint8_t motor_phase[MSL_SLOTS];
    float time_to_impact;
};

#pragma pack(pop)

static_assert(sizeof(msl_launch_payload) == 20);
static_assert(sizeof(msl_list_record) == 496);
static_assert(sizeof(msl_shared_block_record) == 672);

extern msl_shared_block_record msl_shared_block;

inline msl_list_record& msl_list = msl_shared_block.list;

void msl_init();
void msl_restore();
void msl_save();
void msl_update();
void msl_handle_message(uint32_t code, const void* payload);

// Whether a missile in flight guides at the target from the launcher (guidance state 0).
bool msl_guiding_at(int32_t target, int32_t launcher);
