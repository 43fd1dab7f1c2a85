// Aerodynamics: response limits, the angle-of-attack, roll and sideslip commands with the deep
// stall, lift with the flaps, drag with the speed brake, and the load factor and airspeed.
#include "ownship/constants.h"
#include "ownship/fm.h"
#include "ownship/os_internal.h"

#include "frame/error.h"
#include "frame/settings.h"
#include "sim/bkp.h"
#include "sim/pio.h"

#include <algorithm>
#include <cmath>

namespace {

// Positions of the lag below this snap to zero, so a retracting flap or speed brake ends at
// exactly 0 instead of creeping toward it.
constexpr float TINY = 1e-7f;
// os_fm_load_factor divides this by the true airspeed to turn a load in g into a path turn rate;
// at 500 ft/s one g gives about 3.69 degrees per second.
constexpr float G_OVER_V_DEGREES = 1843.435f;   // g in degrees per second at 1 ft/s

// Failure biases in os_fm_alpha apply only while this holds, so a damaged control system adds no
// bias with any wheel on the ground.
bool fcs_damaged_in_air() {
    const os_flight_state& f = os_fs();
    return os_damaged(DMG_FCS) && f.wheels_in_contact == 0;
}

// A first-order lag toward a target, stepped with the trapezoid rule.
float lag(float target, float position, float& prev_rate, float time_constant, float h2) {
    // u is the rate toward the target. The trapezoid step averages it with the previous step's
    // rate over h2, the half step. For example, target 1, position 0, time constant 1, previous
    // rate 0 and h2 0.025 give 0.025. The result is held to 0..1, so only normalized positions
    // such as the flaps and speed brake go through here; the rate is stored even when the position
    // was clamped.
    float u = (target - position) / time_constant;
    float p = position + (u + prev_rate) * h2;
    if (p < TINY) p = 0.0f;
    if (p > 1.0f) p = 1.0f;
    prev_rate = u;
    return p;
}

}  // namespace

// Levels above 2 are read as 2, which keeps the level inside the three-entry POLAR_FACTOR table in
// os_drag_coefficient.
int os_realism(int option) {
    int v = settings_block.realism_options[option];
    return v > 2 ? 2 : v;
}

// Any nonzero damage entry for the system counts as damaged.
bool os_damaged(int system) { return os_public.damage.system[system] != 0; }

void os_fm_limits() {
    os_flight_state& f = os_fs();
    const aircraft_constants_block& c = aircraft_constants;

    float K = c.pitch_stiffness_by_mach.at(f.mach);
    // lift_path_slope comes from the previous os_fm_lift call. K from the Mach schedule times x
    // gives the pitch frequency squared; K 0.4 and x 10 give 2. A nonpositive x gives 0, which the
    // clamp then raises to pitch_freq_min.
    float x = f.true_airspeed * f.lift_path_slope / OS_G;
    f.alpha_freq = x > 0.0f ? math_sqrtf(K * x) : 0.0f;
    f.alpha_freq = std::clamp(f.alpha_freq, c.pitch_freq_min, c.pitch_freq_max);
    // The deep stall replaces the clamped value with a fixed 2.5.
    if (f.deep_stall) f.alpha_freq = 2.5f;
    f.alpha_damping = c.pitch_damping;
    f.beta_freq = c.sideslip_freq;
    f.beta_damping = c.sideslip_damping;

    // The lesser rate limit and the slower time constant win. At 235 equivalent airspeed the speed
    // schedule gives 145; at alpha 7.5 or below the alpha schedule gives 230, so the limit is 145.
    f.max_roll_rate = std::min(c.roll_rate_by_speed.at(f.equivalent_airspeed), c.roll_rate_by_alpha.at(f.alpha));
    f.roll_time_const = std::max(c.roll_time_by_speed.at(f.equivalent_airspeed), c.roll_time_by_alpha.at(f.alpha));

    if (os_realism(REALISM_FLIGHT_MODEL) != 0) {
        // A zero full-load inertia (stations without positions) leaves the stores out of it.
        float ratio = f.full_load_inertia != 0.0f ? f.stores_inertia / f.full_load_inertia : 0.0f;
        // Stores carrying the whole load inertia cut the roll rate by 30% and add 0.3 s of lag; a
        // ratio of 0.5 gives 0.85 of the rate and 0.15 s.
        ratio = std::clamp(ratio, 0.0f, 1.0f);
        f.max_roll_rate *= 1.0f - 0.3f * ratio;
        f.roll_time_const += 0.3f * ratio;
    }

    // The damage factors scale the values after the stores adjustment, and only while
    // world_tables.entity_state[0] is 1.
    if (os_damaged(DMG_FCS) && world_tables.entity_state[0] == 1) {
        const os_fcs_damage& d = os_internal.failures.fcs_damage;
        f.alpha_freq *= d.pitch_freq_factor;
        f.alpha_damping *= d.pitch_damping_factor;
        f.beta_freq *= d.sideslip_freq_factor;
        f.beta_damping *= d.sideslip_damping_factor;
        f.max_roll_rate *= d.roll_rate_factor;
        f.roll_time_const *= d.roll_time_factor;
    }
}

float os_alpha_for_level_flight() {
    const os_flight_state& f = os_fs();
    // The lift coefficient that carries the weight less thrust's vertical share. At qs of 1 or
    // less it is 0, so the result is the alpha for just the negative flap lift. A zero cos_alpha
    // is read as 1 to keep the division finite.
    float c1 = f.qs > 1.0f ? (f.gross_weight - f.thrust * f.sin_alpha) / f.qs : 0.0f;
    float cos_alpha = f.cos_alpha != 0.0f ? f.cos_alpha : 1.0f;
    return os_alpha_for_lift(c1 / cos_alpha - f.flap_lift);
}

void os_fm_alpha() {
    os_flight_state& f = os_fs();
    const aircraft_constants_block& c = aircraft_constants;
    const os_fcs_damage& d = os_internal.failures.fcs_damage;
    float h = f.step_dt;
    // k halves stick authority in pitch and roll during the deep stall.
    float k = f.deep_stall ? 0.5f : 1.0f;
    float alpha_max = f.deep_stall ? c.alpha_max_deep_stall : c.alpha_max;
    bool fcs = fcs_damaged_in_air();

    f.alpha_1g = std::min(os_alpha_for_level_flight(), c.alpha_trim_max);

    // The corner speed is the stall speed at load_max. At 25000 lb gear up the factor 0.6511 gives
    // a stall speed near 127.6 and a corner speed near 382.7.
    f.corner_speed = math_sqrtf(c.stall_factor_gear_up * c.load_max * f.gross_weight);
    f.stall_speed = math_sqrtf((os_public.instrument.gear_down ? c.stall_factor_gear_down : c.stall_factor_gear_up) *
                               f.gross_weight);

    float p = f.pitch_cmd;
    float eas = f.equivalent_airspeed;
    float band_start = f.corner_speed - c.corner_blend_band;
    // Below the blend band the stick commands alpha directly around the 1 g alpha. Above the
    // corner speed it commands a load factor, n = 9p + 1 held within -3.5..9, which the lift curve
    // turns into alpha.
    float a = c.alpha_per_pitch * p * k + f.alpha_1g;
    if (fcs) a += c.alpha_per_pitch * d.pitch_bias;
    float b = a;
    if (eas >= band_start) {
        float n = c.load_per_pitch * p * k + 1.0f;
        if (fcs) n += c.load_per_pitch * d.pitch_bias;
        n = std::clamp(n, c.load_min, c.load_max);
        // Without usable dynamic pressure the sign of n picks the largest or smallest lift
        // coefficient.
        float cl = f.qs > 1.0f ? n * f.gross_weight / f.qs : (n >= 0.0f ? c.lift_cl[2] : c.lift_cl[0]);
        b = os_alpha_for_lift(cl - f.flap_lift);
    }
    // Inside the 20-unit band the two commands blend linearly; 5 below the corner speed gives 0.75
    // of the load-factor command.
    if (eas < band_start)
        f.alpha_cmd = a;
    else if (eas < f.corner_speed)
        f.alpha_cmd = a + (eas - band_start) * (b - a) / c.corner_blend_band;
    else
        f.alpha_cmd = b;

    // The deep stall swings alpha at 15 degrees per second, turning up at 0.9 of
    // alpha_max_deep_stall (36) and down at 0.9 of alpha_min (-9).
    if (f.deep_stall) {
        if (f.alpha_osc_rising) {
            f.alpha_osc += 15.0f * h;
            if (f.alpha_osc > 0.9f * alpha_max) f.alpha_osc_rising = 0;
        } else {
            f.alpha_osc -= 15.0f * h;
            if (f.alpha_osc < 0.9f * c.alpha_min) f.alpha_osc_rising = 1;
        }
        f.alpha_cmd += f.alpha_osc;
    }
    f.alpha_cmd = std::clamp(f.alpha_cmd, c.alpha_min, alpha_max);
    // On the ground the command is zero whatever the stick does.
    if (!f.airborne) f.alpha_cmd = 0.0f;

    int level = os_realism(REALISM_FLIGHT_MODEL);
    f.roll_rate_cmd = f.max_roll_rate * f.roll_cmd * k;
    // At realism 1 or more, without the autopilot, sideslip above 0.1 or its rate above 0.05 feeds
    // the roll command through the two coupling gains.
    if (level >= 1 && !os_public.instrument.autopilot_on && (std::fabs(f.beta) > 0.1f || std::fabs(f.beta_rate) > 0.05f))
        f.roll_rate_cmd += c.sideslip_coupling * f.beta + c.sideslip_rate_coupling * f.beta_rate;
    if (fcs) f.roll_rate_cmd += f.max_roll_rate * d.roll_bias;
    // The deep stall adds roll against the path bank at 0.1 per degree.
    if (f.deep_stall) f.roll_rate_cmd += 0.1f * -f.path_bank;

    // The sideslip limit falls from 10 at 120 to 2 at 350 equivalent airspeed, so 235 gives 6.
    float limit = c.sideslip_limit_by_speed.at(eas);
    f.beta_cmd = f.sideslip_cmd * limit;
    if (fcs) f.beta_cmd += limit * d.sideslip_bias;
    // A sideslip swing of 5 per second between -7.5 and 7.5, added before the ±10 clamp.
    if (f.deep_stall) {
        if (f.beta_osc_rising) {
            f.beta_osc += 5.0f * h;
            if (f.beta_osc > 7.5f) f.beta_osc_rising = 0;
        } else {
            f.beta_osc -= 5.0f * h;
            if (f.beta_osc < -7.5f) f.beta_osc_rising = 1;
        }
        f.beta_cmd += f.beta_osc;
    }
    f.beta_cmd = std::clamp(f.beta_cmd, -10.0f, 10.0f);

    const pilot_control_record& pc = pilot_control;
    // Entry needs full realism, the stall warning, pitch between 50 and 75 degrees, and crossed
    // controls. The sideslip swing then starts in the direction of the present sideslip.
    if (level == 2 && !f.deep_stall && os_public.os_stall_warning && f.pitch > 50.0f && f.pitch < 75.0f) {
        float sx = std::fabs(pc.stick_x), sy = std::fabs(pc.stick_y), r = std::fabs(pc.rudder);
        bool crossed = sx > 0.95f || (sy > 0.75f && sx > 0.5f) || (sx > 0.75f && r > 0.5f) || (sy > 0.75f && r > 0.5f);
        if (crossed) {
            f.deep_stall = 1;
            f.alpha_osc = 0.0f;
            f.beta_osc = 0.0f;
            f.recovery_count = 0;
            f.recovery_phase = 1;
            f.alpha_osc_rising = 0;
            f.beta_osc_rising = f.beta >= 0.0f ? 1 : 0;
        }
    }

    // Recovery alternates two phases. Phase 1 waits for alpha rising above 20 with stick_y above
    // 0.75, and phase 0 waits for alpha falling with stick_y below -0.75. Each completed phase
    // counts once. The stall ends after six or more counts above 1.5 times the stall speed, or at
    // once when a wheel touches.
    if (f.deep_stall) {
        if (f.recovery_phase == 1) {
            if (f.alpha_rate > 0.0f && f.alpha > 20.0f && pc.stick_y > 0.75f) {
                ++f.recovery_count;
                f.recovery_phase = 0;
            }
        } else if (f.alpha_rate < 0.0f && pc.stick_y < -0.75f) {
            ++f.recovery_count;
            f.recovery_phase = 1;
        }
        if ((eas > 1.5f * f.stall_speed && f.recovery_count > 5) || f.wheels_in_contact > 0) f.deep_stall = 0;
    }
}

void os_fm_lift() {
    os_flight_state& f = os_fs();
    const aircraft_constants_block& c = aircraft_constants;

    float target = 0.0f;
    // The flaps are commanded only with the gear handle down and undamaged gear. The schedule
    // gives 1 at 175 and 0.1 at 350, and holds 0.1 above 350.
    if (f.gear_handle_down && !os_damaged(DMG_LGR)) target = c.flap_by_speed.at(f.equivalent_airspeed);
    f.flap_pos = lag(target, f.prev_flap_pos, f.prev_flap_rate, c.flap_time_constant, f.half_step_dt);
    f.prev_flap_pos = f.flap_pos;
    f.flap_lift = c.flap_lift * f.flap_pos;

    float slope = 0.0f;
    // The slope is 0 below -25 degrees, the first slope up to 15 and the second above, scaled by
    // OS_DEG.
    if (f.alpha >= c.lift_alpha[0]) slope = (f.alpha <= c.lift_alpha[1] ? c.lift_slope[0] : c.lift_slope[1]) * OS_DEG;
    float cl = os_lift_coefficient(f.alpha) + f.flap_lift;
    f.lift_coeff_wind = f.cos_alpha * cl;
    // d is the derivative of cl times cos alpha with respect to alpha. os_fm_limits reads it
    // through lift_path_slope.
    float d = slope * f.cos_alpha - cl * f.sin_alpha;
    // At zero airspeed or weight both path terms keep their previous values.
    if (f.true_airspeed != 0.0f && f.gross_weight > 0.0f) {
        float m = OS_G / (f.gross_weight * f.true_airspeed);
        f.lift_path_rate = f.lift_coeff_wind * f.qs * m;
        f.lift_path_slope = d * f.qs * m;
    }
}

float os_drag_coefficient(float throttle) {
    const os_flight_state& f = os_fs();
    const aircraft_constants_block& c = aircraft_constants;
    static constexpr float POLAR_FACTOR[3] = {0.8f, 0.9f, 1.0f};

    float x = std::fabs(f.lift_coeff_wind);
    float polar = x * (c.polar[0] + x * (c.polar[1] + x * (c.polar[2] + x * (c.polar[3] + x * c.polar[4]))));
    // The realism level picks 0.8, 0.9 or 1.0 of the induced-drag polynomial in the absolute
    // wind-axis lift coefficient.
    float cd = c.zero_lift_drag + POLAR_FACTOR[os_realism(REALISM_FLIGHT_MODEL)] * polar;

    float rise = 0.0f;
    // The Mach rise ramps from 0 at Mach 0.8 to 1 at Mach 1.0 and then grows 0.15 per Mach. Mach
    // 0.9 adds 0.02375 and Mach 1.4 adds about 0.050.
    if (f.mach >= c.mach_rise_end)
        rise = 1.0f + c.supersonic_drag_slope * (f.mach - c.mach_rise_end);
    else if (f.mach >= c.mach_rise_start)
        rise = (f.mach - c.mach_rise_start) / (c.mach_rise_end - c.mach_rise_start);
    cd += c.mach_drag_rise * rise;
    cd += c.speed_brake_drag * f.speed_brake_pos;
    cd += c.flap_drag * f.flap_pos;
    cd += f.stores_drag;
    // A throttle between 1 and 2 adds 0.075 times (2 - throttle) cubed: 0.075 at 1 and nothing at
    // 2.
    if (throttle >= 1.0f && throttle <= 2.0f) {
        float t = 2.0f - throttle;
        cd += 0.075f * t * t * t;
    }
    return cd;
}

void os_fm_drag() {
    os_flight_state& f = os_fs();
    const aircraft_constants_block& c = aircraft_constants;
    // The brake opens fully at 345 and to 0.25 at 585, held at 0.25 above 585.
    float target = f.speed_brake_switch ? c.speed_brake_by_speed.at(f.equivalent_airspeed) : 0.0f;
    f.speed_brake_pos =
        lag(target, f.speed_brake_pos, f.prev_speed_brake_rate, c.speed_brake_time_constant, f.half_step_dt);
    os_public.os_speed_brake_out = f.speed_brake_pos > 0.2f && f.equivalent_airspeed > 100.0f ? 1 : 0;

    f.drag_coeff = os_drag_coefficient(f.throttle_cmd);
    f.drag_to_weight = f.gross_weight > 0.0f ? (f.drag_coeff * f.qs + f.ground_drag) / f.gross_weight : 0.0f;
}

void os_fm_load_factor() {
    os_flight_state& f = os_fs();
    const aircraft_constants_block& c = aircraft_constants;
    float ca = f.cos_alpha, sa = f.sin_alpha, cb = f.cos_beta, sb = f.sin_beta;
    float tw = f.thrust_to_weight;

    // Thrust, drag and the side and normal loads in wind axes, rotated through beta and then alpha
    // into body axes. The load factor is the negative body z acceleration in g.
    float ax = (tw * ca * cb - f.drag_to_weight) * OS_G;
    float ay = (f.lateral_load - tw * ca * sb) * OS_G;
    float az = -(tw * sa + f.normal_load) * OS_G;
    float xs = ax * cb - ay * sb;
    float ys = ay * cb + ax * sb;
    os_public.os_body_accel[0] = xs * ca - az * sa;
    os_public.os_body_accel[1] = ys;
    os_public.os_body_accel[2] = az * ca + xs * sa;
    f.load_factor = -os_public.os_body_accel[2] / OS_G;

    // The speed rate is the along-path acceleration less gravity's share. Rates under 0.3 are
    // dropped so the speed does not drift in steady flight.
    float rate = ax - OS_G * std::sin(f.path_angle * OS_RAD);
    if (std::fabs(rate) < 0.3f) rate = 0.0f;
    f.true_airspeed = std::max(0.0f, f.true_airspeed + (rate + f.prev_speed_rate) * f.half_step_dt);
    // The Mach cap grows from 1.16 at sea level and reaches 2.05 at 40000 ft. Hitting it zeroes
    // the stored rate so the next trapezoid step adds none.
    float mach_max = std::min(c.mach_limit_sea_level + c.mach_limit_per_ft * f.altitude, c.mach_limit_max);
    if (f.speed_of_sound > 0.0f && f.true_airspeed / f.speed_of_sound > mach_max) {
        f.true_airspeed = f.speed_of_sound * mach_max;
        rate = 0.0f;
    }
    f.prev_speed_rate = rate;

    f.path_roll_rate = f.roll_rate;
    os_public.os_roll_rate = f.roll_rate;

    float w = f.true_airspeed != 0.0f ? G_OVER_V_DEGREES / f.true_airspeed : 0.0f;
    float cpa = std::cos(f.path_angle * OS_RAD);
    // Thrust's normal share less gravity's share, turned into degrees per second by w, plus the
    // body rate scaled by cos beta. The yaw term follows the same form with the sine of the bank.
    f.path_pitch_rate = (tw * sa - cpa * std::cos(f.path_bank * OS_RAD)) * w + f.pitch_rate * cb;
    f.path_yaw_rate = (-tw * ca * sb + cpa * std::sin(f.path_bank * OS_RAD)) * w + f.yaw_rate;
}
