// The computer-flown aircraft's flight model: a point mass along its flight path whose attitude
// follows commanded angle of attack, sideslip and roll rate, with engine, fuel and ground contact.
#include "forces/ac_internal.h"

#include "frame/error.h"
#include "sim/bkp.h"
#include "sim/terrain.h"
#include "sim/vmdb.h"

#include <cmath>
#include <cstring>

namespace {

// Advances one computer-flown aircraft by one sub-step. The aircraft is treated as a point mass
// moving along a flight-path frame, stored as a quaternion. Angle of attack, sideslip and roll
// rate each follow their commands through a lagged response, alongside engine, fuel, drag and
// ground contact. ac_flight_step sets the order, and most stages read what earlier stages wrote on
// this call. Thrust, sin_aoa, gear_lift_increment, drag_over_weight and path_rate_slope are read
// before they are refreshed, so they carry values from the previous sub-step. Integration uses the
// trapezoid rule over prev_ fields, and results are copied into per-aircraft tables indexed by
// ac_current_index.
constexpr float TROPOPAUSE = 36089.0f;
constexpr float SEA_LEVEL_DENSITY = 0.0023769f;
constexpr float IAS_FACTOR = 294.96f;
constexpr float PATH_RATE_DEGREES = 1843.435069f;   // g x 57.2958
constexpr float LOAD_PER_RATE = 0.000542466f;       // pi / 180 / g
constexpr float HALF_DEGREE = 0.00872665f;          // pi / 360
constexpr float FLUSH = 1e-7f;
constexpr float GROUND_CONTACT_HEIGHT = 30.0f;
constexpr float WHEEL_TOUCH = 0.2f;

// Zeroes tiny values so a decaying response settles at exactly zero.
float flush(float v) { return std::fabs(v) < FLUSH ? 0.0f : v; }

float clampf(float v, float low, float high) { return std::fmax(low, std::fmin(high, v)); }

// Moves v toward target at rate per second over the sub-step, held inside [0, 1].
float move_toward(float v, float target, float rate) {
    // For example, a rate of 0.5 per second with a 0.1 s step moves 0.05 per call, so the gear
    // takes 2 s to travel fully.
    float step = rate * ac_dt;
    if (v < target) v = std::fmin(v + step, target);
    else if (v > target) v = std::fmax(v - step, target);
    return clampf(v, 0.0f, 1.0f);
}

// A second-order response of value toward command: the new acceleration, rate and value by the
// trapezoid rule, tiny rates and values flushed so the response comes to rest.
void second_order(float command, float w, float z, float& accel, float& rate, float& value, float& prev_accel,
                  float& prev_rate, float& prev_value) {
    // The acceleration comes from the previous value and rate: the spring toward the command minus
    // damping. The prev_ fields are then updated for the next sub-step.
    accel = w * w * (command - prev_value) - 2.0f * z * w * prev_rate;
    rate = flush(prev_rate + ac_half_dt * (accel + prev_accel));
    value = flush(prev_value + ac_half_dt * (rate + prev_rate));
    prev_accel = accel;
    prev_rate = rate;
    prev_value = value;
}

}  // namespace

float ac_linear(float slope, float intercept, float x, float x1, float a, float x2, float b) {
    // Outside [x1, x2] the end values hold, in either order of the ends. Between them, the
    // caller's slope and intercept must match the line through (x1, a) and (x2, b).
    if (x1 < x2) {
        if (x <= x1) return a;
        if (x >= x2) return b;
    } else {
        if (x >= x1) return a;
        if (x <= x2) return b;
    }
    return slope * x + intercept;
}

void ac_path_matrix_from_quaternion(const float q[4], float m[9]) {
    // Takes q as (w, x, y, z). Row 0 is the path direction in north, east, down, which
    // ac_integrate_motion uses for velocity, so rows 1 and 2 are the other frame axes in world
    // terms.
    float w = q[0], x = q[1], y = q[2], z = q[3];
    m[0] = 1 - 2 * (y * y + z * z);
    m[1] = 2 * (x * y + w * z);
    m[2] = 2 * (x * z - w * y);
    m[3] = 2 * (x * y - w * z);
    m[4] = 1 - 2 * (x * x + z * z);
    m[5] = 2 * (y * z + w * x);
    m[6] = 2 * (x * z + w * y);
    m[7] = 2 * (y * z - w * x);
    m[8] = 1 - 2 * (x * x + y * y);
}

void ac_body_axes() {
    ac_record& a = ac_current();
    const float* pm = a.path_matrix;
    float ca = a.cos_aoa, sa = a.sin_aoa, cb = a.cos_sideslip, sb = a.sin_sideslip;
    float* bm = a.body_matrix;
    for (int i = 0; i < 3; ++i) {
        // Rotates the path axes through sideslip and then angle of attack to get the body axes.
        bm[i] = ca * cb * pm[i] - ca * sb * pm[3 + i] - sa * pm[6 + i];
        bm[3 + i] = sb * pm[i] + cb * pm[3 + i];
        bm[6 + i] = sa * cb * pm[i] - sa * sb * pm[3 + i] + ca * pm[6 + i];
    }
    // The table is stored one element per row, with aircraft across the columns.
    for (int e = 0; e < 9; ++e) ac_body_axes_table[e][ac_current_index] = bm[e];

    float sp = clampf(-bm[2], -1.0f, 1.0f);
    a.pitch = std::asin(sp) * AC_DEG;
    float cp = math_sqrtf(1.0f - sp * sp);
    // Pointing straight up or down, roll and heading cannot be found, so they keep their previous
    // values.
    if (cp > 1e-6f) {
        a.roll = std::atan2(bm[5] / cp, bm[8] / cp) * AC_DEG;
        a.heading = std::atan2(bm[1] / cp, bm[0] / cp) * AC_DEG;
    }
}

// Angles are in degrees, applied heading, then pitch, then roll.
void ac_quaternion_from_angles(float heading, float pitch, float roll, float q[4]) {
    float h = heading * AC_RAD * 0.5f, p = pitch * AC_RAD * 0.5f, r = roll * AC_RAD * 0.5f;
    float ch = std::cos(h), sh = std::sin(h), cp = std::cos(p), sp = std::sin(p), cr = std::cos(r), sr = std::sin(r);
    q[0] = ch * cp * cr + sh * sp * sr;
    q[1] = ch * cp * sr - sh * sp * cr;
    q[2] = ch * sp * cr + sh * cp * sr;
    q[3] = sh * cp * cr - ch * sp * sr;
}

void ac_flight_step() {
    ac_atmosphere();
    ac_control_gains();
    ac_attitude_commands();
    ac_lift();
    ac_engine_state();
    ac_fuel_burn();
    ac_drag();
    ac_attitude_response();
    ac_world_accel();
    ac_integrate_motion();
    ac_ground_contact();
}

void ac_atmosphere() {
    ac_record& a = ac_current();
    // Below sea level, sea-level values are used.
    float h = std::fmax(a.altitude, 0.0f);
    float sound, t;
    if (h < TROPOPAUSE) {
        // Below the tropopause the speed of sound falls linearly. t is 1 at sea level, and its
        // square is the density ratio.
        sound = 1116.3655f - 0.0041111f * h;
        t = 1.0f + h * (-1.4625e-5f + 5.5973e-11f * h);
    } else {
        sound = 968.465f;
        t = 1.16625f + h * (-2.154395e-5f + 1.19969e-10f * h);
    }
    a.density_ratio = t * t;
    // Dynamic pressure uses sea-level density scaled by the density ratio.
    float q = 0.5f * SEA_LEVEL_DENSITY * t * t * a.true_airspeed * a.true_airspeed;
    a.qS = q * ac_model().wing_area;
    a.mach = a.true_airspeed / sound;
    a.speed_of_sound = sound;
    a.ias_knots = math_sqrtf(IAS_FACTOR * q);
}

void ac_control_gains() {
    ac_record& a = ac_current();
    const ac_flight_model_record& m = ac_model();
    float k = ac_linear(m.aoa_freq_slope, m.aoa_freq_intercept, a.mach, m.freq_mach_low, m.aoa_freq_subsonic,
                        m.freq_mach_high, m.aoa_freq_supersonic);
    // The angle-of-attack frequency comes from the lift-curve slope that ac_lift found on the
    // previous sub-step, scaled by Mach, and is then clamped.
    float x = a.true_airspeed * a.path_rate_slope / AC_G;
    float w = x > 0.0f ? math_sqrtf(k * x) : 0.0f;
    a.aoa_frequency = clampf(w, m.min_aoa_freq, m.max_aoa_freq);
    a.aoa_damping_ratio = m.aoa_damping;
    a.sideslip_frequency = m.sideslip_freq;
    a.sideslip_damping_ratio = m.sideslip_damping;

    float rate_ias = ac_linear(m.roll_rate_ias_slope, m.roll_rate_ias_intercept, a.ias_knots, m.slow_ias,
                               m.slow_roll_rate, m.fast_ias, m.fast_roll_rate);
    float lag_ias = ac_linear(m.roll_lag_ias_slope, m.roll_lag_ias_intercept, a.ias_knots, m.slow_ias, m.slow_roll_lag,
                              m.fast_ias, m.fast_roll_lag);
    // The angle-of-attack interpolation runs from the fast end at low angles to the slow end at
    // high angles. The roll rate takes the lower limit and the lag the longer one.
    float rate_aoa = ac_linear(m.roll_rate_aoa_slope, m.roll_rate_aoa_intercept, a.aoa, m.roll_aoa_low,
                               m.fast_roll_rate, m.roll_aoa_high, m.slow_roll_rate);
    float lag_aoa = ac_linear(m.roll_lag_aoa_slope, m.roll_lag_aoa_intercept, a.aoa, m.roll_aoa_low, m.fast_roll_lag,
                              m.roll_aoa_high, m.slow_roll_lag);
    a.max_roll_rate = std::fmin(rate_ias, rate_aoa);
    a.roll_lag = std::fmax(lag_ias, lag_aoa);
}

float ac_aoa_for_load_factor(float n) {
    const ac_record& a = ac_current();
    const ac_flight_model_record& m = ac_model();
    // Finds the lift coefficient that carries n times the weight, less the gear's share, and reads
    // it back through the three-segment lift curve. For example, n = 2 with W = 20000 and qS =
    // 40000 needs 1.0.
    float cl = a.qS > 1.0f ? n * a.gross_weight / a.qS - a.gear_lift_increment : 0.0f;
    if (cl <= m.cl_break[0]) return m.aoa_break[0];
    if (cl <= m.cl_break[1]) return m.aoa_break[0] + (cl - m.cl_break[0]) * m.cl_slope_inverse[0];
    if (cl <= m.cl_break[2]) return m.aoa_break[1] + (cl - m.cl_break[1]) * m.cl_slope_inverse[1];
    return m.aoa_break[2];
}

void ac_attitude_commands() {
    ac_record& a = ac_current();
    const ac_flight_model_record& m = ac_model();
    float w = a.gross_weight;

    // Trim: the angle whose lift carries the weight less the thrust's share, at most the cap.
    float c = a.qS > 1.0f ? (w - a.thrust * a.sin_aoa) / a.qS : 0.0f;
    float needed = c / a.cos_aoa - a.gear_lift_increment;
    float trim;
    if (needed <= m.cl_break[0]) trim = m.aoa_break[0];
    else if (needed <= m.cl_break[1]) trim = m.aoa_break[0] + (needed - m.cl_break[0]) * m.cl_slope_inverse[0];
    else if (needed <= m.cl_break[2]) trim = m.aoa_break[1] + (needed - m.cl_break[1]) * m.cl_slope_inverse[1];
    else trim = m.aoa_break[2];
    a.trim_aoa = std::fmin(trim, m.max_trim_aoa);

    // Corner speed is the stall speed times √g_limit. For example, a limit of 9 gives three times
    // the stall speed.
    a.corner_speed = math_sqrtf(m.stall_factor * m.g_limit * w);
    a.stall_speed = math_sqrtf(m.stall_factor * w);
    // True corner speed scales with 1/√σ. At very thin air a fixed factor is used.
    float f = a.density_ratio > 0.2f ? math_sqrtf(1.0f / a.density_ratio) : 2.24f;
    a.corner_speed_true = a.corner_speed * AC_KNOTS_TO_FPS * f;

    float alpha_a = m.aoa_per_input * a.pitch_input + a.trim_aoa;
    float n = clampf(1.0f + m.g_per_input * a.pitch_input, m.negative_g_limit, m.g_limit);
    float alpha_g = ac_aoa_for_load_factor(n);
    float vi = a.ias_knots, vc = a.corner_speed;
    float command;
    // Well below corner speed the stick commands angle directly. At or above it, the stick
    // commands load factor. In between, the two are blended linearly. For example, with vc = 300
    // and a band of 50, 275 kn gives a halfway blend.
    if (vi <= vc - m.blend_band) command = alpha_a;
    else if (vi >= vc) command = alpha_g;
    else command = alpha_a + (vi - (vc - m.blend_band)) * (alpha_g - alpha_a) / m.blend_band;
    command = clampf(command, m.min_aoa_command, m.max_aoa_command);
    // On the ground no angle of attack is commanded.
    a.aoa_command = a.airborne ? command : 0.0f;

    a.roll_rate_command = a.max_roll_rate * a.roll_input;
    float s = ac_linear(m.sideslip_ias_slope, m.sideslip_ias_intercept, a.ias_knots, m.slow_ias,
                        m.slow_sideslip_per_input, m.fast_ias, m.fast_sideslip_per_input);
    a.sideslip_command = s * a.yaw_input;
}

void ac_lift() {
    ac_record& a = ac_current();
    const ac_flight_model_record& m = ac_model();
    a.gear_position = move_toward(a.gear_position, a.gear_down ? 1.0f : 0.0f, m.gear_rate);
    a.gear_lift_increment = m.gear_lift * a.gear_position;

    float alpha = a.aoa, value, slope;
    if (alpha <= m.aoa_break[0]) {
        value = m.cl_break[0];
        slope = 0.0f;
    } else if (alpha <= m.aoa_break[1]) {
        value = m.cl_break[0] + (alpha - m.aoa_break[0]) * m.cl_slope[0];
        slope = m.cl_slope[0];
    } else if (alpha <= m.aoa_break[2]) {
        value = m.cl_break[1] + (alpha - m.aoa_break[1]) * m.cl_slope[1];
        slope = m.cl_slope[1];
    } else {
        value = m.cl_break[2];
        slope = m.cl_slope[1];
    }
    // Multiplying by AC_DEG turns the per-degree slope into a per-radian slope.
    slope *= AC_DEG;
    value += a.gear_lift_increment;
    // Projects lift through cos α. cl_slope is the derivative of that product.
    a.lift_coefficient = value * a.cos_aoa;
    float cl_slope = slope * a.cos_aoa - value * a.sin_aoa;

    float v = a.true_airspeed, w = a.gross_weight;
    // At a standstill the previous path rates are kept, which avoids dividing by V.
    if (v > 1.0f) {
        float k = AC_G / (w * v);
        a.path_rate_from_lift = a.lift_coefficient * a.qS * k;
        a.path_rate_slope = cl_slope * a.qS * k;
    }
    // The table keeps the raw available load factor. The record floors it at 1 for the turn laws.
    float available = std::fmin(m.cl_break[2] * a.qS / w, m.g_limit);
    ac_max_load_factor_table[ac_current_index] = available;
    a.available_load_factor = std::fmax(available, 1.0f);
}

void ac_engine_state() {
    ac_record& a = ac_current();
    const ac_flight_model_record& m = ac_model();
    float v = a.true_airspeed, w = a.gross_weight;
    float e = a.speed_command - v;
    float accel = m.speed_gain * e;
    // Uses the previous sub-step's throttle: the brake extends only when overspeed by more than 35
    // with the throttle already in the idle band.
    a.speed_brake = a.airborne && e < -35.0f && a.throttle < 1.0f ? 1 : 0;

    // Thrust needed for the commanded acceleration against drag and gravity along the path,
    // divided by cos α cos β to give thrust along the body axis. drag_over_weight still holds the
    // previous sub-step's value here.
    float demand = (a.drag_over_weight + accel / AC_G + a.sin_flight_path_angle) * w / (a.cos_aoa * a.cos_sideslip);
    // The lapse is held at the aircraft's own Mach limit: above it the divisor would reach zero.
    float lapse = a.density_ratio / (1.0f - m.thrust_mach_factor * std::fmin(a.mach, m.max_mach));
    float idle = lapse * m.idle_thrust;
    float military = lapse * m.military_thrust + idle;
    float maximum = lapse * m.afterburner_thrust + military;
    float t = clampf(demand, 0.0f, maximum);
    // With thrust_limited set, thrust is capped at half of military thrust.
    if (a.thrust_limited && t > 0.5f * military) t = 0.5f * military;

    float sigma = a.density_ratio, root = math_sqrtf(sigma);
    // The throttle value encodes the band: 0 to 1 idle, 1 to 2 military, 2 to 3 afterburner. For
    // example, with idle 500, military 5000 and a demand of 3000, the throttle is 1.6. A zero
    // speed command shuts the throttle and fuel flow, but the thrust computed above is kept.
    if (a.speed_command == 0.0f) {
        a.throttle = 0.0f;
        a.fuel_flow = 0.0f;
    } else if (t <= idle) {
        float r = idle > 0.0f ? t / idle : 0.0f;
        a.throttle = r;
        a.fuel_flow = m.idle_fuel_flow * sigma * r;
    } else if (t <= military) {
        float r = t / military;
        a.throttle = 1.0f + r;
        a.fuel_flow = (m.military_fuel_flow[0] * a.mach + m.military_fuel_flow[1] * sigma) * root * r;
    } else {
        float r = t / maximum;
        a.throttle = 2.0f + r;
        a.fuel_flow = (m.afterburner_fuel_flow[0] * a.mach + m.afterburner_fuel_flow[1] * sigma) * root * r;
    }
    a.thrust = t;
    a.thrust_over_weight = t / w;

    // The stage is 0 when stopped, 1 without afterburner and 2 with afterburner.
    uint8_t stage = v < 1.0f ? 0 : a.throttle < 2.0f ? 1 : 2;
    if (ac_current_class == 3 && stage == 2) stage = 1;
    ac_engine_state_table[ac_current_index] = stage;
}

void ac_fuel_burn() {
    ac_record& a = ac_current();
    float burn = a.fuel_flow * ac_dt;
    a.fuel = std::fmax(a.fuel - burn, 0.0f);
    // Weight never drops below the empty weight.
    a.gross_weight = std::fmax(a.gross_weight - burn, ac_model().empty_weight);
}

void ac_drag() {
    ac_record& a = ac_current();
    const ac_flight_model_record& m = ac_model();
    float c = std::fabs(a.lift_coefficient);
    const float* k = m.drag_poly;
    // Drag coefficient is a fifth-order polynomial in |CL|, evaluated with Horner's rule.
    float cd = k[0] + c * (k[1] + c * (k[2] + c * (k[3] + c * (k[4] + c * k[5]))));
    float factor;
    // Wave drag is off below drag-rise Mach, follows a line up to the peak, and beyond the peak
    // rises from 1 with its own slope.
    if (a.mach < m.mach_drag_rise) factor = 0.0f;
    else if (a.mach < m.mach_drag_peak) factor = m.wave_factor_slope * a.mach + m.wave_factor_intercept;
    else factor = 1.0f + (a.mach - m.mach_drag_peak) * m.supersonic_drag_slope;
    cd += m.wave_drag * factor;
    a.speed_brake_position = move_toward(a.speed_brake_position, a.speed_brake ? 1.0f : 0.0f, m.speed_brake_rate);
    // Ground friction is added as a force, and the whole is divided by weight, so drag is in g
    // units.
    a.drag_over_weight =
        ((cd + m.speed_brake_drag * a.speed_brake_position + m.gear_drag * a.gear_position) * a.qS + a.ground_friction) /
        a.gross_weight;
}

void ac_attitude_response() {
    ac_record& a = ac_current();
    const ac_flight_model_record& m = ac_model();
    float v = a.true_airspeed;

    float alpha_accel;
    second_order(a.aoa_command, a.aoa_frequency, a.aoa_damping_ratio, alpha_accel, a.aoa_rate, a.aoa, a.prev_aoa_accel,
                 a.prev_aoa_rate, a.prev_aoa);
    a.cos_aoa = std::cos(a.aoa * AC_RAD);
    a.sin_aoa = std::sin(a.aoa * AC_RAD);
    // Pitch rate is the lift-driven path rate (converted to degrees) plus the rate of change of
    // angle of attack. The load factor comes from that path rate times V.
    a.pitch_accel = a.path_rate_slope * a.aoa_rate + alpha_accel;
    a.pitch_rate = a.path_rate_from_lift * AC_DEG + a.aoa_rate;
    a.lift_load_factor = (a.pitch_rate - a.aoa_rate) * v * LOAD_PER_RATE;

    float beta_accel;
    second_order(a.sideslip_command, a.sideslip_frequency, a.sideslip_damping_ratio, beta_accel, a.sideslip_rate,
                 a.sideslip, a.prev_sideslip_accel, a.prev_sideslip_rate, a.prev_sideslip);
    a.cos_sideslip = std::cos(a.sideslip * AC_RAD);
    a.sin_sideslip = std::sin(a.sideslip * AC_RAD);
    // Side force per sideslip turns sideslip into a path yaw rate. With no airspeed there is none.
    float y = v > 1.0f ? -m.side_force_slope * a.qS * AC_G / (a.gross_weight * v) : 0.0f;
    a.yaw_accel = y * a.sideslip_rate - beta_accel;
    a.sideslip_yaw_rate = y * a.sideslip - a.sideslip_rate;
    a.lateral_load_factor = (a.sideslip_yaw_rate + a.sideslip_rate) * v * LOAD_PER_RATE;

    // Roll rate follows its command with a first-order lag, stepped by the trapezoid rule.
    // roll_lag must not be zero.
    a.roll_accel = (a.roll_rate_command - a.prev_roll_rate) / a.roll_lag;
    a.roll_rate = flush(a.prev_roll_rate + ac_half_dt * (a.roll_accel + a.prev_roll_accel));
    a.roll_rate_copy = a.roll_rate;
    a.prev_roll_accel = a.roll_accel;
    a.prev_roll_rate = a.roll_rate;
}

void ac_world_accel() {
    ac_record& a = ac_current();
    const ac_flight_model_record& m = ac_model();
    float ca = a.cos_aoa, sa = a.sin_aoa, cb = a.cos_sideslip, sb = a.sin_sideslip, tw = a.thrust_over_weight;
    // Specific forces along the path axes, in g units times g. Thrust is resolved through α and β,
    // and lift acts along negative z.
    float fx = (tw * ca * cb - a.drag_over_weight) * AC_G;
    float fy = (a.lateral_load_factor - tw * ca * sb) * AC_G;
    float fz = -(tw * sa + a.lift_load_factor) * AC_G;

    float x1 = fx * cb - fy * sb;
    float y1 = fy * cb + fx * sb;
    float x2 = x1 * ca - fz * sa;
    float z2 = fz * ca + x1 * sa;
    const float* b = a.body_matrix;
    // The world acceleration is built from the rows of body_matrix, after rotating through
    // sideslip and angle of attack.
    for (int i = 0; i < 3; ++i) ac_world_accel_table[ac_current_index][i] = x2 * b[i] + y1 * b[3 + i] + z2 * b[6 + i];
    a.load_factor = -z2 / AC_G;

    // Speed changes by the force along the path minus gravity's component. It is stepped by the
    // trapezoid rule and never falls below zero.
    float rate = fx - AC_G * a.sin_flight_path_angle;
    a.true_airspeed = std::fmax(a.true_airspeed + ac_half_dt * (rate + a.prev_speed_rate), 0.0f);
    float limit = std::fmin(m.max_mach, m.max_mach_sea_level + m.max_mach_per_ft * a.altitude);
    if (a.true_airspeed / a.speed_of_sound > limit) {
        a.true_airspeed = limit * a.speed_of_sound;
        // At the Mach limit the rate is zeroed so the next step does not carry it.
        rate = 0.0f;
    }
    a.prev_speed_rate = rate;

    float v = a.true_airspeed;
    float r = v > 1.0f ? PATH_RATE_DEGREES / v : 0.0f;
    // Path turn rates come from thrust and gravity against bank, plus the lift- and
    // side-force-driven rates.
    a.path_pitch_rate = (tw * sa - a.cos_flight_path_angle * a.cos_bank_angle) * r + a.pitch_rate * cb;
    a.path_yaw_rate = (-tw * ca * sb + a.cos_flight_path_angle * a.sin_bank_angle) * r + a.sideslip_yaw_rate;
}

void ac_integrate_motion() {
    ac_record& a = ac_current();
    const ac_flight_model_record& m = ac_model();
    float p = a.roll_rate;
    float q = a.path_pitch_rate - a.aoa_rate * a.cos_sideslip;
    float r = a.path_yaw_rate + a.sideslip_rate;
    float* quat = a.path_quaternion;
    float* prev = a.prev_path_quaternion;
    float* prev_rate = a.prev_quaternion_rate;

    if (!a.airborne) {
        // On the ground, nose steering adds a yaw rate that grows with speed, and q drives the
        // path angle back to level.
        if (a.nose_steering) r += m.nose_steer_rate * a.true_airspeed / 50.0f * a.steer_input;
        q = -a.flight_path_angle;
        a.load_factor = 1.0f;
        a.path_pitch_rate = 0.0f;
        // On the first sub-step after touchdown, the frame is rebuilt level at the track heading.
        // The trapezoid history is cleared so flight rates do not carry over.
        if (a.prev_airborne) {
            a.flight_path_angle = 0.0f;
            q = 0.0f;
            ac_quaternion_from_angles(a.track_heading, 0.0f, a.bank_angle, quat);
            std::memcpy(prev, quat, 4 * sizeof(float));
            for (int i = 0; i < 4; ++i) prev_rate[i] = 0.0f;
        }
    }

    float w = prev[0], x = prev[1], y = prev[2], z = prev[3];
    // Quaternion rates from body rates in deg/s. HALF_DEGREE includes both the half and the
    // degree-to-radian factor.
    float d[4] = {-HALF_DEGREE * (x * p + y * q + z * r), HALF_DEGREE * (w * p - z * q + y * r),
                  HALF_DEGREE * (z * p + w * q - x * r), HALF_DEGREE * (-y * p + x * q + w * r)};
    float length2 = 0.0f;
    for (int i = 0; i < 4; ++i) {
        quat[i] = prev[i] + ac_half_dt * (d[i] + prev_rate[i]);
        length2 += quat[i] * quat[i];
    }
    float length = math_sqrtf(length2);
    for (int i = 0; i < 4; ++i) {
        // Renormalising each step keeps the quaternion a rotation. A zero length is left as it is.
        if (length > 0.0f) quat[i] /= length;
        prev[i] = quat[i];
        prev_rate[i] = d[i];
    }

    float* pm = a.path_matrix;
    ac_path_matrix_from_quaternion(quat, pm);
    for (int e = 0; e < 9; ++e) ac_attitude_matrix_table[e][ac_current_index] = pm[e];

    float v = a.true_airspeed;
    a.vel_north = v * pm[0];
    a.vel_east = v * pm[1];
    // Vertical hold keeps the altitude fixed by zeroing vertical velocity.
    a.vel_down = a.hold_vertical ? 0.0f : v * pm[2];
    // North and east are held in double so small steps are not lost at large distances.
    a.north += static_cast<double>(ac_half_dt) * (a.vel_north + a.prev_vel_north);
    a.east += static_cast<double>(ac_half_dt) * (a.vel_east + a.prev_vel_east);
    a.down += ac_half_dt * (a.vel_down + a.prev_vel_down);
    a.altitude = -a.down;
    a.prev_vel_north = a.vel_north;
    a.prev_vel_east = a.vel_east;
    a.prev_vel_down = a.vel_down;

    float sg = clampf(-pm[2], -1.0f, 1.0f);
    a.flight_path_angle = std::asin(sg) * AC_DEG;
    float cg = math_sqrtf(1.0f - sg * sg);
    a.sin_flight_path_angle = sg;
    a.cos_flight_path_angle = cg;
    // Flying straight up or down, the bank and track keep their previous values.
    if (cg > 1e-6f) {
        a.bank_angle = std::atan2(pm[5] / cg, pm[8] / cg) * AC_DEG;
        a.track_heading = std::atan2(pm[1] / cg, pm[0] / cg) * AC_DEG;
    }
    a.cos_bank_angle = std::cos(a.bank_angle * AC_RAD);
    a.sin_bank_angle = std::sin(a.bank_angle * AC_RAD);
    a.cos_track_heading = std::cos(a.track_heading * AC_RAD);
    a.sin_track_heading = std::sin(a.track_heading * AC_RAD);

    ac_body_axes();
}

void ac_ground_contact() {
    ac_record& a = ac_current();
    const ac_flight_model_record& m = ac_model();
    const vm_record& model = vm_record_of_slot(ac_current_entity);
    a.nose_wheel_contact = a.left_wheel_contact = a.right_wheel_contact = 0;
    a.ground_floor = AC_NO_FLOOR;
    a.ground_friction = 0.0f;

    a.ground_elevation = terrain_ground_height(a.north, a.east);
    float height = a.altitude - a.ground_elevation;
    // The control laws read this height through height_above_ground.
    ac_height_above_ground_table[ac_current_index] = height;

    if (height < GROUND_CONTACT_HEIGHT) {
        // With the gear down and the aircraft not inverted, the wheels are the contact points.
        // Otherwise half the model's height is used.
        float contact = a.gear_down && std::fabs(a.bank_angle) <= 90.0f ? model.gear_height : model.height * 0.5f;
        const float* b = a.body_matrix;
        auto touches = [&](float ahead, float right) {
            // touches gives the wheel's depth below the reference point from the body axes. It
            // counts as touching within 0.2 ft of the ground.
            float down = ahead * b[2] + right * b[5] + contact * b[8];
            return height - down < WHEEL_TOUCH ? 1 : 0;
        };
        float track = model.main_gear_half_track;
        a.nose_wheel_contact = static_cast<uint8_t>(touches(model.nose_gear_position, 0.0f));
        a.left_wheel_contact = static_cast<uint8_t>(touches(model.main_gear_position, -track));
        a.right_wheel_contact = static_cast<uint8_t>(touches(model.main_gear_position, track));

        // The floor rises with bank so a wingtip or the main gear stays above ground. Altitude is
        // clamped to the floor.
        a.ground_floor = a.ground_elevation + std::fabs(a.sin_bank_angle) * track + std::fabs(a.cos_bank_angle) * contact;
        if (a.altitude <= a.ground_floor) {
            a.altitude = a.ground_floor;
            a.down = -a.ground_floor;
        }
        // An entity whose state is 0 rests at ground elevation.
        if (world_tables.entity_state[ac_current_entity] == 0) {
            a.altitude = a.ground_elevation;
            a.down = -a.ground_elevation;
        }
        a.near_ground = 1;

        float per_wheel = a.gear_down ? m.rolling_friction : m.rolling_friction_gear_up;
        if (a.wheel_brakes && a.gear_down) per_wheel += m.brake_friction;
        int wheels = a.nose_wheel_contact + a.left_wheel_contact + a.right_wheel_contact;
        // Friction scales with the number of wheels on the ground, and is added to brake friction
        // when braking with the gear down.
        a.ground_friction = a.true_airspeed > 0.0f ? static_cast<float>(wheels) * per_wheel : 0.0f;
    }

    // Saved before the update so ac_integrate_motion can detect a touchdown on the next sub-step.
    a.prev_airborne = a.airborne;
    if ((a.left_wheel_contact && a.right_wheel_contact) || a.altitude <= a.ground_floor) {
        // On the ground, the aircraft lifts off only when not landing, with positive pitch input
        // and above stall speed.
        bool lift_off =
            a.tactical_mode != AC_TACTICAL_LANDING && a.pitch_input > 0.0f && a.ias_knots > a.stall_speed;
        a.airborne = lift_off ? 1 : 0;
    } else {
        a.airborne = 1;
    }
    // Nose steering needs the gear down and the nose wheel on the ground. Otherwise the steering
    // input is cleared.
    if (a.gear_down && a.nose_wheel_contact) {
        a.nose_steering = 1;
    } else {
        a.nose_steering = 0;
        a.steer_input = 0.0f;
    }
    ac_airborne_table[ac_current_index] = a.airborne;
    ac_gear_down_table[ac_current_index] = a.gear_down;
}
