// The missile module: every missile in flight, its type table, the published list, the
// flight step and the flyout prediction the ownship's fire control asks for.
#pragma once

#include "sim/bkp.h"
#include "sim/msl_records.h"
#include "sim/vo_records.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

void msl_init();
void msl_restore();
void msl_save();
void msl_update();
void msl_handle_message(uint32_t code, const void* payload);

// Whether a missile in flight guides at the target from the launcher (guidance state 0).
bool msl_guiding_at(int32_t target, int32_t launcher);

// The straight-line distance between two world points (ft).
inline double msl_distance(const entity_position_record& a, const entity_position_record& b) {
    double dn = b.north - a.north, de = b.east - a.east, dd = static_cast<double>(b.down) - a.down;
    return std::sqrt(dn * dn + de * de + dd * dd);
}

// A missile's attitude rows from its heading and pitch with the roll left out: the nose
// direction, then the two other body axes.
void msl_attitude_rows(float heading, float pitch, float rows[3][3]);
// The launch aim point: straight ahead along the velocity at the record's range (the position
// itself at 1 ft/s or less).
void msl_aim_ahead(msl_record& r, const entity_position_record& position, const float velocity[3]);

// The entity type (visual-model id) of a kind, 0 for any other kind.
int32_t msl_entity_type(int kind);

// Advances one missile by dt seconds: position and velocity, the flight-path heading and
// pitch (written only when the speed allows), the roll, the record's guidance, the motor
// phase, and the time to closest approach at an intercept (else the lead time used).
void msl_step_flight(entity_position_record& position, const entity_position_record& target_position, float velocity[3],
                     const float target_velocity[3], float* heading_out, float* pitch_out, float* roll_inout,
                     msl_record& record, float dt, uint8_t* motor_phase_out, float* lead_time_out);

// Flies a private missile of the kind from the ownship against the target moving straight on.
// Where and when it ends, and the time to the intercept (-1 when it would not hit); a second
// flight against a far point along the line of sight gives the reach after a hit. Changes
// nothing outside its own record: not the world, the list, nor the random stream.
void msl_predict_flyout(int32_t target, int kind, double* end_north_out, double* end_east_out, float* end_down_out,
                        float* end_time_out, float* impact_time_out);
