// Cockpit instruments: the panel readouts and lamps, the horizontal situation indicator, the
// master caution, the stall cue, and the air-data helpers the displays share.
#include "ownship/fm.h"
#include "ownship/os.h"
#include "ownship/os_internal.h"
#include "ownship/systems.h"

#include "sim/bkp.h"
#include "sim/vo_records.h"

#include <cmath>

namespace {

// Turns the flight state and the ownship's public records into cockpit instrument readings each
// frame through os_cockpit_update. That function fills the numeric readouts first, then runs the
// display lamps, the HSI, engine lamp, master caution and stall cue in a fixed order. The helpers
// read values written earlier in the same pass: the HSI bearing adds the heading, and the stall
// cue tests the gear, angle of attack and indicated airspeed, so that order matters. The IFF lamp,
// caution hold and stall blink timers are compared against simulation time scaled by time
// compression, so their durations stay fixed in real time.
constexpr uint8_t PAGE_RADAR = 1;
constexpr uint8_t PAGE_DAMAGE = 5;
constexpr uint8_t PAGE_SEEKER_VIDEO = 6;
constexpr uint8_t SOI_RADAR = 0;
constexpr uint8_t SOI_SEEKER = 1;
constexpr float HSI_REFRESH = 2.0f;
constexpr float HSI_DEVIATION_LIMIT = 10.0f;
constexpr float IFF_LAMP_TIME = 2.0f;
constexpr float CAUTION_HOLD = 3.0f;

// Returns the index of the first stage top the power is below. For example 1.9 gives 0, 2.3 gives
// 2, and anything at or above 2.85 gives 5.
int afterburner_stage(float power) {
    static constexpr float STAGE_TOPS[5] = {2.05f, 2.25f, 2.45f, 2.65f, 2.85f};
    for (int i = 0; i < 5; ++i)
        if (power < STAGE_TOPS[i]) return i;
    return 5;
}

// fmod keeps the sign of its argument, so a negative remainder is shifted up into 0..360. For
// example -30 gives 330 and 725 gives 5.
float degrees_0_360(float a) {
    a = std::fmod(a, 360.0f);
    return a < 0.0f ? a + 360.0f : a;
}

// The master mode lamp is lit only while a store kind is selected. Each display is marked when it
// shows the page of the sensor of interest: the radar page with the radar SOI, or the seeker video
// page with the seeker SOI. The mono display counts only for the radar.
void lamps_of_the_displays() {
    instrument_record& ins = os_public.instrument;
    uint8_t soi = os_internal.selection.os_soi;
    auto shows_soi = [soi](uint8_t page) {
        return (page == PAGE_RADAR && soi == SOI_RADAR) || (page == PAGE_SEEKER_VIDEO && soi == SOI_SEEKER);
    };
    ins.master_mode_lamp = os_public.stores.selected_kind == 0 ? 0 : os_wpn().os_master_class;
    ins.soi_right_mfd = shows_soi(os_public.os_mfd_right_page) ? 1 : 0;
    ins.soi_left_mfd = shows_soi(os_public.os_mfd_left_page) ? 1 : 0;
    ins.soi_mono = vo_mono_page == PAGE_RADAR && soi == SOI_RADAR ? 1 : 0;
}

void horizontal_situation() {
    instrument_record& ins = os_public.instrument;
    const nav_record& nav = os_public.nav;
    os_cockpit_state& c = os_internal.cockpit;
    float now = world_tables.sim_time;
    // The landing mode makes steering valid too, so the needles follow the mode, not the steering.
    const hud_record& hud = os_public.hud;
    // In landing mode (mode 1) the needles copy the HUD's ILS needles, zeroed while those are off.
    // In every other mode they are parked at zero.
    if (hud.hud_mode == 1) {
        ins.ils_needles_on = hud.ils_needles_on;
        ins.localizer_needle = hud.ils_needles_on ? hud.localizer_needle : 0.0f;
        ins.glide_slope_needle = hud.ils_needles_on ? hud.glide_slope_needle : 0.0f;
    } else {
        ins.ils_needles_on = 0;
        ins.localizer_needle = ins.glide_slope_needle = 0.0f;
    }
    if (nav.nav_steering_valid) {
        ins.hsi_on = 1;
        ins.hsi_range = nav.nav_steer_range > 999 ? 999 : nav.nav_steer_range;
        // The bearing refreshes only every two seconds of simulation time. Between refreshes the
        // pointer keeps its last value, and it also shows that value once steering is lost.
        if (now >= c.hsi_next_refresh) {
            ins.hsi_bearing = degrees_0_360(static_cast<float>(nav.nav_relative_bearing) + ins.heading);
            c.hsi_last_bearing = ins.hsi_bearing;
            c.hsi_next_refresh = now + HSI_REFRESH;
        }
        int w = nav.nav_active_waypoint;
        // An active waypoint index outside the table gives a leg bearing of zero rather than
        // reading past the waypoints.
        float leg = w >= 0 && w < OS_WAYPOINTS_MAX ? static_cast<float>(nav.nav_waypoints[w].leg_bearing) : 0.0f;
        // Deviation is the whole-degree difference between the leg bearing and the steering
        // bearing, clamped to ±10. For example, leg 90 and steer 97.6 give -7.6, truncated to -7.
        // Heading more than 90° away from the leg flips its sign.
        float deviation = std::trunc(os_wrap_angle(leg, os_internal.nav.steer_bearing));
        deviation = std::fmax(-HSI_DEVIATION_LIMIT, std::fmin(HSI_DEVIATION_LIMIT, deviation));
        if (std::fabs(os_wrap_angle(ins.heading, leg)) > 90.0f) deviation = -deviation;
        ins.hsi_deviation = deviation;
    } else if (hud.hud_mode != 1) {
        ins.hsi_on = 0;
        ins.hsi_range = 0;
        ins.hsi_deviation = 0.0f;
        ins.hsi_bearing = c.hsi_last_bearing;
    }
}

void engine_lamp() {
    const os_flight_state& f = os_fs();
    os_engine_block& e = os_internal.engine;
    instrument_record& ins = os_public.instrument;
    // Engine states 2 and 4 with more than one unit of fuel light the engine-out lamp. State 2
    // with power under 0.1 also drops to state 0 and clears the engine failure time.
    if ((e.os_engine_state == 2 || e.os_engine_state == 4) && f.fuel > 1.0f) {
        ins.engine_out_lamp = 1;
        if (e.os_engine_state == 2 && f.engine_power < 0.1f) {
            e.os_engine_state = 0;
            os_internal.failures.failure_table[FAIL_ENG].failure_time = -1.0f;
        }
    } else {
        ins.engine_out_lamp = 0;
    }
}

void master_caution() {
    instrument_record& ins = os_public.instrument;
    os_cockpit_state& c = os_internal.cockpit;
    float now = world_tables.sim_time;
    // A lit caution clears only once a damage page is on some display and the hold time has
    // passed. It lights when the sum of the damage system entries rises above the last seen sum,
    // which also requests a voice call. A falling sum only lowers the seen sum, so a later rise
    // lights it again.
    if (ins.master_caution) {
        bool damage_shown = os_public.os_mfd_left_page == PAGE_DAMAGE || os_public.os_mfd_right_page == PAGE_DAMAGE ||
                            vo_mono_page == PAGE_DAMAGE;
        if (damage_shown && now > c.caution_hold_until) ins.master_caution = 0;
        return;
    }
    int32_t failed = 0;
    for (uint8_t b : os_public.damage.system) failed += b;
    if (failed > c.caution_seen_count) {
        c.caution_seen_count = failed;
        c.caution_voice_request = 1;
        c.caution_hold_until = now + CAUTION_HOLD * static_cast<float>(world_tables.time_compression);
        ins.master_caution = 1;
    } else if (failed < c.caution_seen_count) {
        c.caution_seen_count = failed;
    }
}

void stall_cue_and_lamp() {
    os_flight_state& f = os_fs();
    instrument_record& ins = os_public.instrument;
    float compression = static_cast<float>(world_tables.time_compression);
    float now = world_tables.sim_time;
    // The airspeed limit grows with pitch above 45°. For example, at 60° pitch any indicated
    // airspeed under 133.3 raises the cue.
    bool below_limit = f.pitch > 45.0f && static_cast<float>(ins.indicated_airspeed) < f.pitch * 2.222f;
    bool cue = (os_public.hud.hud_mode == 1 && ins.gear_down && ins.angle_of_attack > 16.0f) || below_limit;
    os_public.os_stall_warning = cue ? 1 : 0;
    float& toggle = os_internal.window.stall_toggle_time;
    if (!cue) toggle = 0.0f;
    if (f.deep_stall) {
        ins.stall_lamp = 1;
    } else if (cue) {
        // The lamp blinks on for 0.4 and off for 0.1 seconds, scaled by time compression. Clearing
        // the cue zeroes the toggle time, so the next cue starts blinking at once, while a deep
        // stall holds the lamp steadily on.
        if (now > toggle) {
            ins.stall_lamp = !ins.stall_lamp;
            toggle = now + (ins.stall_lamp ? 0.4f : 0.1f) * compression;
        }
    } else {
        ins.stall_lamp = 0;
    }
}

}  // namespace

// Divides Mach by a divisor that is linear in altitude within six bands. The band used is the
// highest one whose floor the altitude reaches, and negative altitudes fall to the last band. For
// example, at 15000 the divisor is 0.00176 + 3.554e-8·5000 ≈ 0.0019377, so Mach 0.8 reads about
// 413. A divisor of zero or less gives 0.
float os_indicated_airspeed(float mach, float altitude) {
    struct band {
        float from, a, b;
    };
    static constexpr band BANDS[] = {{50000.0f, 0.004f, 1e-7f},          {40000.0f, 0.003143f, 8.57e-8f},
                                     {30000.0f, 0.0025287f, 6.143e-8f},  {20000.0f, 0.0021154f, 4.133e-8f},
                                     {10000.0f, 0.00176f, 3.554e-8f},    {0.0f, 0.001527778f, 2.32222e-8f}};
    for (const band& b : BANDS) {
        if (altitude >= b.from || b.from == 0.0f) {
            float divisor = b.a + b.b * (altitude - b.from);
            return divisor > 0.0f ? mach / divisor : 0.0f;
        }
    }
    return 0.0f;
}

// Returns a − b folded into −180..180. For example, a = 10 and b = 350 give -340, which becomes
// 20.
float os_wrap_angle(float a, float b) {
    float d = degrees_0_360(a) - degrees_0_360(b);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

void os_cockpit_update() {
    os_flight_state& f = os_fs();
    instrument_record& ins = os_public.instrument;
    float now = world_tables.sim_time;

    ins.total_fuel = os_whole(f.fuel);
    ins.tank_fuel = os_whole(f.external_fuel);
    ins.fuel_flow = os_whole(f.fuel_flow * 360.0f, 2.0e8) * 10;
    ins.engine_percent = os_whole(f.rpm_fraction * 100.0f);
    ins.afterburner_stage = afterburner_stage(f.engine_power);
    ins.indicated_airspeed = os_whole(os_indicated_airspeed(f.mach, f.altitude));
    ins.mach = f.mach;
    ins.altitude = os_whole(f.altitude);

    // The gear indicator changes only after the transit end set by the gear request has passed,
    // and then it follows the handle.
    if (f.gear_transit_end > 0.0f && now > f.gear_transit_end) ins.gear_down = f.gear_handle_down ? 1 : 0;

    // With wheel contact, the gear down and the aircraft upright, the brake lamp shows the wheel
    // brakes; otherwise it shows the speed brake.
    bool on_ground = f.wheels_in_contact > 0 && ins.gear_down && std::fabs(f.roll) < 90.0f;
    ins.brake_lamp = on_ground ? f.wheel_brakes : f.speed_brake_switch;
    // Below 85 true airspeed the angle of attack reads zero.
    ins.angle_of_attack = f.true_airspeed < 85.0f ? 0.0f : f.alpha_shown;
    ins.heading = f.track_heading < 0.0f ? f.track_heading + 360.0f : f.track_heading;
    ins.pitch = f.pitch;
    ins.roll = f.roll;
    ins.vertical_speed = os_whole(-f.vel_down * 60.0f);

    lamps_of_the_displays();
    horizontal_situation();
    // The IFF foe lamp goes out two seconds after it was lit, scaled by time compression.
    if (ins.iff_foe_lamp &&
        now - os_internal.cockpit.iff_lamp_start > IFF_LAMP_TIME * static_cast<float>(world_tables.time_compression))
        ins.iff_foe_lamp = 0;
    engine_lamp();
    master_caution();
    stall_cue_and_lamp();
    os_message_window_timer();
    os_voice_warnings();
}
