// The spoken warnings: when each is due, their priorities, and the sequences of at most three
// sayings that post them to the audio output.
#include "ownship/fm.h"
#include "ownship/os.h"
#include "ownship/os_internal.h"
#include "ownship/systems.h"

#include "sim/bkp.h"
#include "sim/msg.h"
#include "sim/te.h"

namespace {

constexpr float PULLUP_LOOK_AHEAD = 7.0f;   // s
constexpr float SPEEDLOW_MARGIN = 0.9f;
constexpr float BINGO_FUEL[3] = {1000.0f, 500.0f, 100.0f};   // lb, by bingo stage
constexpr float GEARUP_HEIGHT = 2000.0f;                     // ft
constexpr float GEARUP_SPEED = 350.0f;                       // knots equivalent
constexpr float BEACON_LOOK_AHEAD = 10.0f;                   // s
constexpr float BEACON_MIN_SPEED_SQUARED = 100.0f;           // (ft/s)^2
constexpr double BEACON_PASS_SQUARED = 147671104.0;          // (12152 ft)^2
// Times a warning is said in one sequence.
constexpr int SAYINGS = 3;
// Seconds between sayings, in real time before compression.
constexpr float SAYING_INTERVAL = 1.75f;
// Seconds after a sequence starts before a held warning may return to idle.
constexpr float HOLD_OFF = 10.0f;

// Checked in this order each frame; started in the priority order.
constexpr uint8_t CHECK_ORDER[] = {VOICE_CAUTION, VOICE_BINGO, VOICE_SPEEDLOW, VOICE_PULLUP, VOICE_GEARUP, VOICE_BEACON};
constexpr uint8_t PRIORITY_ORDER[] = {VOICE_PULLUP, VOICE_SPEEDLOW, VOICE_GEARUP, VOICE_CAUTION, VOICE_BINGO, VOICE_BEACON};

// Turns a real-time interval into simulation time under time compression.
float compressed(float seconds) { return seconds * static_cast<float>(world_tables.time_compression); }

bool gear_up() { return os_public.instrument.gear_down == 0; }

// Straight-line extrapolation of the position 7 s ahead, not scaled by time compression; altitude
// is the negated down coordinate.
bool terrain_ahead() {
    const os_flight_state& f = os_fs();
    double north = f.north + static_cast<double>(f.vel_north) * PULLUP_LOOK_AHEAD;
    double east = f.east + static_cast<double>(f.vel_east) * PULLUP_LOOK_AHEAD;
    float altitude = -(f.down + f.vel_down * PULLUP_LOOK_AHEAD);
    return altitude < os_terrain_height(north, east);
}

// Time of closest approach to the active waypoint, t = (offset · v) / |v|². Flying north at 500
// ft/s toward a point 3000 ft north and 5000 ft east gives t 6 s and a 5000 ft miss, which counts
// as passing.
bool beacon_passing() {
    const nav_record& nav = os_public.nav;
    int w = nav.nav_active_waypoint;
    if (!nav.nav_steering_valid || !os_internal.voice.beacon_armed || w < 0 || w >= OS_WAYPOINTS_MAX) return false;
    const os_flight_state& f = os_fs();
    const waypoint_entry& p = nav.nav_waypoints[w];
    double pn = p.north - f.north, pe = p.east - f.east, pd = static_cast<double>(p.down) - f.down;
    double vn = f.vel_north, ve = f.vel_east, vd = f.vel_down;
    double speed_squared = vn * vn + ve * ve + vd * vd;
    // The speed floor keeps t finite when the aircraft is nearly stopped.
    if (speed_squared < BEACON_MIN_SPEED_SQUARED) speed_squared = BEACON_MIN_SPEED_SQUARED;
    double t = (pn * vn + pe * ve + pd * vd) / speed_squared;
    if (!(t > 0.0 && t < compressed(BEACON_LOOK_AHEAD))) return false;
    double mn = pn - vn * t, me = pe - ve * t, md = pd - vd * t;
    return mn * mn + me * me + md * md < BEACON_PASS_SQUARED;
}

// Caution, pull-up and speed-low go to holding until their hold-off runs out. Bingo moves to the
// next fuel stage, and the beacon disarms until armed again.
void end_sequence() {
    os_voice_state& v = os_internal.voice;
    uint8_t w = v.speaking;
    v.sequence_active = 0;
    v.repetitions = 0;
    v.next_repetition = -1.0f;
    switch (w) {
    case VOICE_CAUTION:
    case VOICE_PULLUP:
    case VOICE_SPEEDLOW:
        v.state[w] = VOICE_HOLDING;
        break;
    case VOICE_BINGO:
        v.state[w] = VOICE_SPOKEN;
        ++v.bingo_stage;
        break;
    case VOICE_GEARUP:
        v.state[w] = VOICE_SPOKEN;
        break;
    case VOICE_BEACON:
        v.state[w] = VOICE_SPOKEN;
        v.beacon_armed = 0;
        break;
    default:
        break;
    }
    v.speaking = VOICE_NONE;
}

void say(uint8_t warning) {
    int32_t number = warning;
    // The warning number is posted as a 32-bit integer for immediate delivery.
    msg_post(MODULE_AO, AO_MSG_VOICE_WARNING, MSG_NOW, &number, sizeof number);
}

}  // namespace

uint8_t os_voice_warning_due(int warning) {
    if (os_public.os_fate != OS_FATE_FLYING) return 0;
    const os_flight_state& f = os_fs();
    switch (warning) {
    case VOICE_CAUTION: {
        // Reading the caution consumes its request. A caution sequence therefore continues past
        // its between-sayings check only while requests keep arriving.
        uint8_t& request = os_internal.cockpit.caution_voice_request;
        uint8_t due = request;
        request = 0;
        return due;
    }
    case VOICE_PULLUP:
        return terrain_ahead() && gear_up();
    case VOICE_SPEEDLOW:
        return f.equivalent_airspeed < SPEEDLOW_MARGIN * f.stall_speed && gear_up();
    case VOICE_BINGO: {
        int32_t stage = os_internal.voice.bingo_stage;
        // After the third stage, bingo is never due again.
        return stage >= 0 && stage < 3 && f.fuel < BINGO_FUEL[stage];
    }
    case VOICE_GEARUP:
        return os_public.os_height_above_ground < GEARUP_HEIGHT && f.equivalent_airspeed < GEARUP_SPEED &&
               os_public.hud.hud_mode == 1 && gear_up();
    case VOICE_BEACON:
        return beacon_passing();
    default:
        return 0;
    }
}

void os_voice_warnings() {
    os_voice_state& v = os_internal.voice;
    float now = world_tables.sim_time;
    // Within a sequence: say it, schedule the next saying, repeat until SAYINGS, and end early if
    // the warning stops being due between sayings.
    if (v.sequence_active) {
        if (v.say_now) {
            v.say_now = 0;
            v.state[v.speaking] = VOICE_SPEAKING;
            say(v.speaking);
            ++v.repetitions;
            v.next_repetition = now + compressed(SAYING_INTERVAL);
        } else if (now > v.next_repetition) {
            if (v.repetitions < SAYINGS)
                v.say_now = 1;
            else
                end_sequence();
        } else if (!os_voice_warning_due(v.speaking)) {
            end_sequence();
        }
        return;
    }

    // A warning left due but not started last frame returns to idle and must be found due again;
    // holding warnings go idle once their hold-off passes.
    for (int w = VOICE_CAUTION; w < VOICE_WARNINGS; ++w) {
        if (v.state[w] == VOICE_DUE) {
            v.state[w] = VOICE_IDLE;
        } else if (v.state[w] == VOICE_HOLDING && now > v.hold_off[w]) {
            v.state[w] = VOICE_IDLE;
            v.hold_off[w] = -1.0f;
        }
    }
    for (uint8_t w : CHECK_ORDER) {
        // A spoken warning that is still due stays spoken, so it is not repeated until it has
        // cleared once.
        if (v.state[w] != VOICE_IDLE && v.state[w] != VOICE_SPOKEN) continue;
        if (os_voice_warning_due(w)) {
            if (v.state[w] == VOICE_IDLE) v.state[w] = VOICE_DUE;
        } else if (v.state[w] == VOICE_SPOKEN) {
            v.state[w] = now > v.hold_off[w] ? VOICE_IDLE : VOICE_HOLDING;
        }
    }
    // Only the highest-priority due warning starts; its hold-off is counted from the start of the
    // sequence.
    for (uint8_t w : PRIORITY_ORDER) {
        if (v.state[w] != VOICE_DUE) continue;
        v.speaking = w;
        v.say_now = 1;
        v.repetitions = 0;
        v.hold_off[w] = now + compressed(HOLD_OFF);
        v.sequence_active = 1;
        return;
    }
}
