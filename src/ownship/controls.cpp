// The flight-model controls: who flies this sub-step (pilot, autopilot, ground roll-out or a
// falling wreck) and the roll, pitch, sideslip and throttle commands that follow.
#include "ownship/constants.h"
#include "ownship/fm.h"
#include "ownship/os_internal.h"
#include "ownship/systems.h"

#include "forces/ac.h"
#include "sim/bkp.h"
#include "sim/pio.h"

#include <algorithm>
#include <cmath>

namespace {

enum control_mode { MODE_PILOT = 0, MODE_LEVEL = 1, MODE_NAVIGATION = 2, MODE_GROUND = 3, MODE_WRECK = 4 };

// The highest angle of attack the autopilot commands below the corner speed, the most load it
// asks for in a turn, and the least bank it turns with, so that it never flies on away from its
// steer point: 1.5 % more lift than level flight. Where the lift at its highest angle, less what
// stopping a sink takes, leaves nothing to spare (the load it can hold is taken as 1 there: slow,
// heavy or high), that 1.5 % is more than the wing gives, and the slow turn costs height.
constexpr float AP_ALPHA_MAX = 16.5f;
constexpr float AP_LOAD_MAX = 3.0f;
constexpr float AP_BANK_MIN = 10.0f;

float wrap_180(float a) {
    while (a > 180.0f) a -= 360.0f;
    while (a < -180.0f) a += 360.0f;
    return a;
}

// The steer point of navigation mode: the ILS runway's threshold or the active waypoint.
bool steer_point(double* north, double* east) {
    const nav_record& nav = os_public.nav;
    const os_nav_state& ns = os_internal.nav;
    if (nav.nav_ils) {
        const runway_record* runway = os_runway(ns.ils_base, ns.ils_runway);
        if (runway == nullptr) return false;
        *north = runway->north;
        *east = runway->east;
        return true;
    }
    int w = nav.nav_active_waypoint;
    if (w < 0 || w >= OS_WAYPOINTS_MAX) return false;
    *north = nav.nav_waypoints[w].north;
    *east = nav.nav_waypoints[w].east;
    return true;
}

// Pitch 0 holds 1 g only where the trim reaches it; at approach speed the trim's limit stops
// short, and the autopilot makes up the rest so that its level flight stays level.
float trim_shortfall(const os_flight_state& f) {
    const aircraft_constants_block& c = aircraft_constants;
    if (f.alpha_1g < c.alpha_trim_max) return 0.0f;
    float angle = std::min(os_alpha_for_level_flight(), AP_ALPHA_MAX);
    return std::max(angle - f.alpha_1g, 0.0f) / c.alpha_per_pitch;
}

// The load factor that holds a bank level, at most the autopilot's most.
float load_for_bank(float bank) { return 1.0f / std::max(std::cos(bank * OS_RAD), 1.0f / AP_LOAD_MAX); }

// The load the path correction asks for: the same at every speed, so that below the corner
// speed, where it becomes an angle of attack, a sink is stopped as briskly as above it.
float correction_load(const os_flight_state& f) {
    const aircraft_constants_block& c = aircraft_constants;
    return c.ap_pitch_gain * c.load_per_pitch * -f.path_angle;
}

// The pitch that flies a load factor with the path correction added: above the corner speed the
// load itself, below it the angle that lifts it, the trim's shortfall made up and never beyond
// the autopilot's highest angle.
float pitch_for_load(const os_flight_state& f, float n) {
    const aircraft_constants_block& c = aircraft_constants;
    n += correction_load(f);
    if (f.equivalent_airspeed >= f.corner_speed) return (n - 1.0f) / c.load_per_pitch;
    float level = f.qs != 0.0f ? f.gross_weight / f.qs - f.flap_lift : 0.0f;
    float banked = f.qs != 0.0f ? n * f.gross_weight / f.qs - f.flap_lift : 0.0f;
    float pitch = trim_shortfall(f) + (os_alpha_for_lift(banked) - os_alpha_for_lift(level)) / c.alpha_per_pitch;
    return std::min(pitch, (AP_ALPHA_MAX - f.alpha_1g) / c.alpha_per_pitch);
}

// While the autopilot rolls, the load for the bank it will have once the angle of attack has
// followed the command (the response's time, twice its damping over its frequency), never past
// the bank it rolls to: at high speed the roll is over before the lift has built up, and a bank
// the lift does not hold yet sinks.
float rolling_load(const os_flight_state& f, float bank_error) {
    float lag = f.alpha_freq > 0.0f ? 2.0f * f.alpha_damping / f.alpha_freq : 0.0f;
    float ahead = f.path_bank + f.roll_rate * lag;
    float target = f.path_bank + bank_error;
    ahead = bank_error > 0.0f ? std::min(ahead, target) : std::max(ahead, target);
    return load_for_bank(ahead);
}

void navigation_commands(os_flight_state& f) {
    const aircraft_constants_block& c = aircraft_constants;
    f.sideslip_cmd = 0.0f;
    double sn = f.north, se = f.east;
    steer_point(&sn, &se);
    double dn = sn - f.north, de = se - f.east;
    float e = 0.0f;
    if (!(std::fabs(de) < 1.0 && std::fabs(dn) < 1.0)) {
        float bearing = static_cast<float>(std::atan2(de, dn)) * OS_DEG;
        e = wrap_180(bearing - f.track_heading);
    }
    float limit = f.equivalent_airspeed > 350.0f ? 2.5f : 5.0f;
    float bank_error;
    float n = 1.0f;
    if (std::fabs(e) <= limit) {
        bank_error = -f.path_bank;
        f.sideslip_cmd = -c.ap_sideslip_gain * e;
    } else {
        // The load factor the lift gives at the autopilot's highest angle, less the load its path
        // correction asks for to stop a sink: a bank that asks for more cannot be held level, and
        // at approach speed the turn sinks into the ground.
        float lift_at_cap = os_lift_coefficient(AP_ALPHA_MAX) + f.flap_lift;
        float n_avail = f.gross_weight > 0.0f ? lift_at_cap * f.qs / f.gross_weight : 1.0f;
        n_avail = std::clamp(n_avail - std::max(correction_load(f), 0.0f), 1.0f, c.load_max);
        n = std::min({1.0f + c.ap_load_per_degree * std::fabs(e), n_avail, AP_LOAD_MAX});
        float bank = std::acos(std::clamp(1.0f / n, -1.0f, 1.0f)) * OS_DEG;
        if (bank < AP_BANK_MIN) {
            bank = AP_BANK_MIN;
            n = load_for_bank(bank);
        }
        if (e < 0.0f) bank = -bank;
        bank_error = bank - f.path_bank;
    }
    f.roll_cmd = c.ap_roll_gain * bank_error;
    f.pitch_cmd = pitch_for_load(f, std::fabs(bank_error) > 5.0f ? rolling_load(f, bank_error) : n);
    f.altitude_hold = std::fabs(f.path_angle) < 1.5f ? 1 : 0;
}

void rollout_commands(os_flight_state& f) {
    if (f.was_airborne && !f.airborne) f.touchdown_bank = std::fabs(f.path_bank);
    if (f.touchdown_bank > 135.0f || std::fabs(f.path_bank) < 10.0f) {
        f.rollout_target = 0.0f;
    } else {
        if (f.rollout_timer < 0.0f) {
            f.rollout_timer = 2.0f;
            float d = f.touchdown_bank > 0.0f ? f.touchdown_bank / 3.0f : 0.0f;
            f.rollout_target = f.path_bank > 0.0f ? f.path_bank - d : f.path_bank + d;
        }
        f.rollout_timer -= f.step_dt;
    }
    f.roll_cmd = aircraft_constants.ap_roll_gain * (f.rollout_target - f.path_bank);
    f.sideslip_cmd = 0.0f;
}

}  // namespace

void os_fm_controls() {
    os_flight_state& f = os_fs();
    const aircraft_constants_block& c = aircraft_constants;
    instrument_record& ins = os_public.instrument;

    bool any_wheel = f.nose_contact || f.left_contact || f.right_contact;
    if (ins.autopilot_on && (any_wheel || f.deep_stall)) ins.autopilot_on = 0;

    int mode = MODE_PILOT;
    if (world_tables.entity_state[0] == 2)
        mode = MODE_WRECK;
    else if (f.left_contact || f.right_contact || f.altitude <= f.contact_altitude)
        mode = MODE_GROUND;
    else if (ins.autopilot_on && f.airborne)
        mode = os_public.nav.nav_steering_valid || os_public.nav.nav_ils ? MODE_NAVIGATION : MODE_LEVEL;

    f.roll_cmd = pilot_control.stick_x;
    f.pitch_cmd = pilot_control.stick_y;
    f.sideslip_cmd = pilot_control.rudder;
    f.throttle_cmd = pilot_control.throttle;
    f.altitude_hold = 0;

    switch (mode) {
    case MODE_LEVEL:
        f.roll_cmd = c.ap_roll_gain * -f.path_bank;
        f.pitch_cmd = pitch_for_load(f, std::fabs(f.path_bank) > 5.0f ? rolling_load(f, -f.path_bank) : 1.0f);
        f.sideslip_cmd = 0.0f;
        f.altitude_hold = std::fabs(f.path_angle) < 1.5f ? 1 : 0;
        break;
    case MODE_NAVIGATION:
        navigation_commands(f);
        break;
    case MODE_GROUND:
        rollout_commands(f);
        break;
    case MODE_WRECK:
        f.roll_cmd = 0.5f;
        f.pitch_cmd = 0.25f;
        f.sideslip_cmd = 0.0f;
        f.throttle_cmd = 0.0f;
        break;
    default:
        break;
    }
    if (mode != MODE_PILOT) {
        f.roll_cmd = std::clamp(f.roll_cmd, -1.0f, 1.0f);
        f.pitch_cmd = std::clamp(f.pitch_cmd, -1.0f, 1.0f);
        f.sideslip_cmd = std::clamp(f.sideslip_cmd, -1.0f, 1.0f);
    }
    if (mode != MODE_GROUND) {
        f.rollout_timer = -1.0f;
        f.touchdown_bank = -1.0f;
    }
}
