// The flyout prediction: a private missile flown through the real flight step from the
// ownship against a target moving straight on, once to the intercept and once more for reach.
#include "forces/msl.h"

#include "sim/bkp.h"

#include <algorithm>
#include <cmath>

// Predicts a flyout from the ownship using a private record that no list holds. The record is
// stepped through msl_step_flight against a copy of the target that moves straight on at its
// current velocity. The outputs start at the ownship's position with end time 0 and impact time
// -1, and stay that way for a bad kind or target. A first run toward the intercept gives the
// impact time. Only after an intercept does a second run, toward a far point on the same bearing,
// give where and when the flight ends.
void msl_predict_flyout(int32_t target, int kind, double* end_north_out, double* end_east_out, float* end_down_out,
                        float* end_time_out, float* impact_time_out) {
    const world_tables_record& w = world_tables;
    const entity_position_record& own = w.entity_position[0];
    *end_north_out = own.north;
    *end_east_out = own.east;
    *end_down_out = own.down;
    *end_time_out = 0.0f;
    *impact_time_out = -1.0f;
    if (kind < 1 || kind > MSL_NUM_KINDS || target < 0 || target >= ENTITY_SLOTS) return;
    const msl_type_record& type = msl_type_table[static_cast<size_t>(kind)];

    msl_record r{};
    r.entity = -1;
    r.launcher = 0;
    r.target = target;
    r.type = kind;
    r.closing_estimate = -1.0f;
    const float* target_velocity = w.entity_velocity[target];
    entity_position_record copy = w.entity_position[target];
    entity_position_record missile = own;
    float velocity[3] = {w.entity_velocity[0][0], w.entity_velocity[0][1], w.entity_velocity[0][2]};
    double start_dn = copy.north - own.north, start_de = copy.east - own.east;
    const double start_range = msl_distance(own, copy);
    r.range = static_cast<float>(start_range);
    msl_aim_ahead(r, own, velocity);

    float heading = 0.0f, pitch = 0.0f, roll = 0.0f, lead = 0.0f;
    uint8_t phase = 1;
    // The flight ends by itself once it passes the longest flight time; the bound keeps a
    // damaged table from running on without end.
    const int max_steps = static_cast<int>(std::max(0.0f, type.max_flight_time + 1.0f) / 0.067f) + 2;
    auto run = [&](entity_position_record& aim) {
        for (int n = 0; n < max_steps && r.guidance_state == MSL_GUIDED; ++n) {
            // Steps are 0.067 s until boost_end and 0.333 s after it.
            float dt = r.flight_time < type.boost_end ? 0.067f : 0.333f;
            msl_step_flight(missile, aim, velocity, target_velocity, &heading, &pitch, &roll, r, dt, &phase, &lead);
            // The aim point stops moving in the step that reaches intercept.
            if (r.guidance_state != MSL_INTERCEPT) {
                aim.north += static_cast<double>(target_velocity[0] * dt);
                aim.east += static_cast<double>(target_velocity[1] * dt);
                aim.down += target_velocity[2] * dt;
            }
        }
    };
    run(copy);

    if (r.guidance_state == MSL_INTERCEPT) {
        *impact_time_out = r.flight_time + lead;
        const entity_position_record& now = w.entity_position[target];
        entity_position_record far = now;
        // The far point lies 350000 past the target's current position, along the starting north
        // and east offsets divided by the full range. For example, offsets 30000 and 40000 at
        // range 50000 move it 210000 north and 280000 east; its down stays the target's.
        if (start_range > 0.0) {
            far.north += start_dn / start_range * 350000.0;
            far.east += start_de / start_range * 350000.0;
        }
        // The second run restarts from the ownship with its velocity, zero flight time and the
        // guided state, so its end point measures the missile's reach.
        missile = own;
        for (int i = 0; i < 3; ++i) velocity[i] = w.entity_velocity[0][i];
        r.flight_time = 0.0f;
        r.guidance_state = MSL_GUIDED;
        r.range = static_cast<float>(msl_distance(own, far));
        phase = 1;
        run(far);
    }
    *end_north_out = missile.north;
    *end_east_out = missile.east;
    *end_down_out = missile.down;
    *end_time_out = r.flight_time;
}
