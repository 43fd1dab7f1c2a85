// The missile module: the published list of missiles in flight, the launch payload and the
// module's entry points.
#pragma once

#include <cstdint>

constexpr int MSL_MAX_IN_FLIGHT = 10;
constexpr int MSL_SLOTS = 171;

// Messages the module handles.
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

// The missiles in flight, with each one's attitude (rows: nose, then the other body axes) and
// the motor phase of every world slot: 0 burnt out, 1 burning, 2 launch phase.
struct msl_list_record {
    int32_t count;
    int32_t entity[MSL_MAX_IN_FLIGHT];
    int32_t target[MSL_MAX_IN_FLIGHT];
    int32_t launcher[MSL_MAX_IN_FLIGHT];
    uint8_t guidance_state[MSL_MAX_IN_FLIGHT];
    float attitude[MSL_MAX_IN_FLIGHT][3][3];
};
extern msl_list_record msl_list;
extern uint8_t msl_motor_phase_table[MSL_SLOTS];

void msl_init();
void msl_restore();
void msl_save();
void msl_update();
void msl_handle_message(uint32_t code, const void* payload);

// Whether a missile in flight guides at the target from the launcher (guidance state 0).
bool msl_guiding_at(int32_t target, int32_t launcher);
