// The missile module: the module's entry points.
#pragma once

#include <cstdint>

constexpr int MSL_MAX_IN_FLIGHT = 10;
constexpr int MSL_SLOTS = 171;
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
