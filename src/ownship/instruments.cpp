// Cockpit instruments: the panel readouts and lamps the flight itself drives, the stall cue,
// the message window's writers and its timer, and the air-data helpers the displays share.
#include "ownship/fm.h"
#include "ownship/os.h"
#include "ownship/os_internal.h"
#include "ownship/systems.h"

#include "sim/bkp.h"
#include "sim/msg.h"
#include "sim/te.h"

#include <cmath>
#include <cstring>

const char* const REQ_DENIED = "  > REQ DENIED <   ";

namespace {

// An instrument's whole-number reading: a value beyond what the reading holds shows its end
// of the scale rather than overflowing, and NaN reads 0.
int32_t reading(float value, float limit = 2.0e9f) {
    if (!(value == value)) return 0;
    return static_cast<int32_t>(std::fmax(-limit, std::fmin(limit, value)));
}

void set_line(char* line, const char* text) {
    std::strncpy(line, text, MESSAGE_LINE_SIZE - 1);
    line[MESSAGE_LINE_SIZE - 1] = '\0';
}

int afterburner_stage(float power) {
    static constexpr float STAGE_TOPS[5] = {2.05f, 2.25f, 2.45f, 2.65f, 2.85f};
    for (int i = 0; i < 5; ++i)
        if (power < STAGE_TOPS[i]) return i;
    return 5;
}

void stall_cue_and_lamp() {
    os_flight_state& f = os_fs();
    instrument_record& ins = os_public.instrument;
    float compression = static_cast<float>(world_tables.time_compression);
    float now = world_tables.sim_time;
    bool below_limit = f.pitch > 45.0f && static_cast<float>(ins.indicated_airspeed) < f.pitch * 2.222f;
    bool cue = (os_public.hud.hud_mode == 1 && ins.gear_down && f.alpha > 16.0f) || below_limit;
    os_public.os_stall_warning = cue ? 1 : 0;
    float& toggle = os_internal.window.stall_toggle_time;
    if (!cue) toggle = 0.0f;
    if (f.deep_stall) {
        ins.stall_lamp = 1;
    } else if (cue) {
        if (now >= toggle) {
            ins.stall_lamp = !ins.stall_lamp;
            toggle = now + (ins.stall_lamp ? 0.4f : 0.1f) * compression;
        }
    } else {
        ins.stall_lamp = 0;
    }
}

}  // namespace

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

float os_wrap_angle(float a, float b) {
    if (a < 0.0f) a += 360.0f;
    if (b < 0.0f) b += 360.0f;
    float d = a - b;
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

void os_refuse(const char* line1, const char* line2, const char* line3) {
    msg_post(MODULE_AO, AO_MSG_REFUSAL_BEEP, MSG_NOW, nullptr, 0);
    instrument_record& ins = os_public.instrument;
    ins.message_window_changed = 1;
    os_internal.window.window_pulse = 0;
    os_internal.window.window_timeout_kind = 2;
    set_line(ins.message_window[0], line1);
    set_line(ins.message_window[1], line2);
    set_line(ins.message_window[2], line3);
}

void os_message_window_timer() {
    instrument_record& ins = os_public.instrument;
    os_message_window_state& w = os_internal.window;
    float now = world_tables.sim_time;
    float compression = static_cast<float>(world_tables.time_compression);
    if (ins.message_window_changed) {
        if (!w.window_pulse) {
            w.window_pulse = 1;
            w.window_expiry = w.window_timeout_kind == 1   ? now + 10.0f * compression
                              : w.window_timeout_kind == 2 ? now + 5.0f * compression
                                                           : 0.0f;
        } else {
            ins.message_window_changed = 0;
            w.window_pulse = 0;
        }
    } else if ((w.window_timeout_kind == 1 || w.window_timeout_kind == 2) && now > w.window_expiry) {
        for (auto& line : ins.message_window) line[0] = '\0';
        w.window_timeout_kind = 0;
        ins.message_window_changed = 1;
        w.window_pulse = 1;
    }
}

void os_cockpit_update() {
    os_flight_state& f = os_fs();
    instrument_record& ins = os_public.instrument;
    os_engine_block& e = os_internal.engine;
    float now = world_tables.sim_time;

    ins.total_fuel = reading(f.fuel);
    ins.tank_fuel = reading(f.external_fuel);
    ins.fuel_flow = reading(f.fuel_flow * 360.0f, 2.0e8f) * 10;
    ins.engine_percent = reading(f.rpm_fraction * 100.0f);
    ins.afterburner_stage = afterburner_stage(f.engine_power);
    ins.indicated_airspeed = reading(os_indicated_airspeed(f.mach, f.altitude));
    ins.mach = f.mach;
    ins.altitude = reading(f.altitude);

    if (f.gear_transit_end > 0.0f && now > f.gear_transit_end) ins.gear_down = f.gear_handle_down ? 1 : 0;

    bool on_ground = f.wheels_in_contact > 0 && ins.gear_down && std::fabs(f.roll) < 90.0f;
    ins.brake_lamp = on_ground ? f.wheel_brakes : f.speed_brake_switch;
    ins.angle_of_attack = f.true_airspeed < 85.0f ? 0.0f : f.alpha_shown;
    ins.heading = f.track_heading < 0.0f ? f.track_heading + 360.0f : f.track_heading;
    ins.pitch = f.pitch;
    ins.roll = f.roll;
    ins.vertical_speed = reading(-f.vel_down * 60.0f);

    if ((e.os_engine_state == 2 || e.os_engine_state == 4) && f.fuel > 1.0f) {
        ins.engine_out_lamp = 1;
        if (e.os_engine_state == 2 && f.engine_power < 0.1f) {
            e.os_engine_state = 0;
            os_internal.failures.failure_table[FAIL_ENG].failure_time = -1.0f;
        }
    } else {
        ins.engine_out_lamp = 0;
    }

    stall_cue_and_lamp();
    os_message_window_timer();
}

void os_failures_update() {
    static constexpr int DAMAGE_INDEX_OF_ROW[FAILURE_ROWS] = {DMG_SPB, DMG_AP,  DMG_ECM, DMG_ENG, DMG_EXP,
                                                              DMG_FUL, DMG_LGR, DMG_GUN, DMG_FCS, DMG_IFF,
                                                              DMG_ILS, DMG_OXG, DMG_RDR, DMG_RWR, DMG_WPN};
    float now = world_tables.sim_time;
    for (int row = 0; row < FAILURE_ROWS; ++row) {
        float t = os_internal.failures.failure_table[row].failure_time;
        os_public.damage.system[DAMAGE_INDEX_OF_ROW[row]] = t > 0.0f && now > t ? 1 : 0;
    }
}
