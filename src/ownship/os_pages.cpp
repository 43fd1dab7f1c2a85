// The cockpit's message window: the INS, NAV, ILS and IFF pages, the system messages of refused
// requests, and the timer that clears them.
#include "ownship/os.h"
#include "ownship/os_internal.h"
#include "ownship/systems.h"

#include "forces/ac.h"
#include "frame/random.h"
#include "sim/bkp.h"
#include "sim/msg.h"
#include "sim/te.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Exactly 19 characters, the full width of a window line. It is the third line of every refusal
// and every empty page.
const char* const REQ_DENIED = "  > REQ DENIED <   ";

namespace {

constexpr double FEET_PER_NM = 6076.1;
constexpr float SLOWEST_FOR_TIMES = 100.0f;   // ft/s
// Times at or above this show as dashes instead of minutes and seconds.
constexpr float LONGEST_TIME_SHOWN = 5999.0f;   // s: 99:59
// The timer reads these kinds as the literals 1 and 2. Pages clear after 10 s and system messages
// after 5 s, both scaled by time compression.
constexpr uint8_t TIMEOUT_PAGE = 1;
constexpr uint8_t TIMEOUT_SYSTEM_MESSAGE = 2;

// Every line is cut at its 19 characters, whatever the numbers or names put into it.
void print_line(char* line, const char* format, ...) __attribute__((format(printf, 2, 3)));
void print_line(char* line, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // vsnprintf writes at most MESSAGE_LINE_SIZE bytes, terminator included, and always ends the
    // line with a terminator.
    std::vsnprintf(line, MESSAGE_LINE_SIZE, format, args);
    va_end(args);
}

void set_line(char* line, const char* text) { print_line(line, "%s", text); }

void write_three(char* line1, char* line2, char* line3, const char* text1, const char* text2, const char* text3) {
    set_line(line1, text1);
    set_line(line2, text2);
    set_line(line3, text3);
}

// Only the size is printed, because the hemisphere letter carries the sign.
int32_t magnitude(int32_t v) { return v < 0 ? -v : v; }

// " 35@12'N  117@30'E": the hemisphere letters follow the angles' signs, not the truncated degrees.
void position_line(char* line, double north, double east) {
    double lat = 0.0, lon = 0.0;
    int32_t lat_deg = 0, lat_min = 0, lon_deg = 0, lon_min = 0;
    // The decimal angles give the signs; the whole degrees and minutes give the printed digits.
    os_world_to_degrees(north, east, &lat, &lon);
    os_world_to_latlon(north, east, &lat_deg, &lat_min, &lon_deg, &lon_min);
    print_line(line, " %02d@%02d'%c  %03d@%02d'%c", magnitude(lat_deg), lat_min, lat < 0.0 ? 'S' : 'N',
               magnitude(lon_deg), lon_min, lon < 0.0 ? 'W' : 'E');
}

// "R 045 H 130 T 05:12": range in nautical miles (held at 999), bearing, minutes and seconds.
void range_line(char* line, double range_ft, double bearing, double seconds) {
    // Converts feet to nautical miles: 60761 ft is 10 nm, shown as 010.
    int32_t range = os_whole(range_ft / FEET_PER_NM, 999.0);
    int32_t heading = os_whole(bearing);
    // The negated comparison makes a NaN time show dashes too.
    if (!(seconds < LONGEST_TIME_SHOWN)) {
        print_line(line, "R %03d H %03d T --:--", range, heading);
        return;
    }
    int32_t whole = os_whole(seconds);
    // For example, 312 s prints as 05:12.
    print_line(line, "R %03d H %03d T %02d:%02d", range, heading, whole / 60, whole % 60);
}

double time_at_present_speed(double range) {
    float speed = os_fs().true_airspeed;
    // Uses the same speed floor as the ILS page, so the time never divides by a tiny speed.
    return range / (speed > SLOWEST_FOR_TIMES ? speed : SLOWEST_FOR_TIMES);
}

}  // namespace

// Every page write comes here. It raises the changed flag, restarts the timer's pulse and records
// which timeout applies.
void os_window_written(uint8_t timeout_kind) {
    os_public.instrument.message_window_changed = 1;
    os_internal.window.window_pulse = 0;
    os_internal.window.window_timeout_kind = timeout_kind;
}

void os_refuse(const char* line1, const char* line2, const char* line3) {
    // The refusal beeps and sets the short timeout before the three lines are written.
    msg_post(MODULE_AO, AO_MSG_REFUSAL_BEEP, MSG_NOW, nullptr, 0);
    os_window_written(TIMEOUT_SYSTEM_MESSAGE);
    auto& lines = os_public.instrument.message_window;
    write_three(lines[0], lines[1], lines[2], line1, line2, line3);
}

void os_page_ins(char* line1, char* line2, char* line3) {
    const entity_position_record& own = world_tables.entity_position[0];
    double lat = 0.0, lon = 0.0;
    int32_t lat_deg = 0, lat_min = 0, lon_deg = 0, lon_min = 0;
    os_world_to_degrees(own.north, own.east, &lat, &lon);
    os_world_to_latlon(own.north, own.east, &lat_deg, &lat_min, &lon_deg, &lon_min);
    set_line(line1, " INS POSN");
    print_line(line2, "  LAT  %03d@ %02d' %c", magnitude(lat_deg), lat_min, lat < 0.0 ? 'S' : 'N');
    print_line(line3, "  LON  %03d@ %02d' %c", magnitude(lon_deg), lon_min, lon < 0.0 ? 'W' : 'E');
    os_window_written(TIMEOUT_PAGE);
}

void os_page_nav(char* line1, char* line2, char* line3) {
    const nav_record& nav = os_public.nav;
    // The window is marked before the early return, so the no-waypoints message clears on the page
    // timeout rather than the shorter system one.
    os_window_written(TIMEOUT_PAGE);
    int w = nav.nav_active_waypoint;
    // A positive count with the active index out of range also gives the refusal text.
    if (nav.nav_waypoint_count <= 0 || w < 0 || w >= OS_WAYPOINTS_MAX) {
        write_three(line1, line2, line3, "    NAV SYS MSG:   ", "NO WAYPOINTS LOADED", REQ_DENIED);
        return;
    }
    const waypoint_entry& p = nav.nav_waypoints[w];
    // Waypoints show one-based, so index 0 prints WP 01.
    print_line(line1, " WP %02d   TACAN %s", w + 1, os_public.instrument.tacan_on ? "ON" : "OFF");
    position_line(line2, p.north, p.east);
    double range = 0.0, bearing = 0.0;
    os_range_bearing(p.north, p.east, &range, &bearing);
    if (bearing < 0.0) bearing += 360.0;
    range_line(line3, range, bearing, time_at_present_speed(range));
}

void os_page_ils(int32_t base, int32_t runway, float range, float heading, float time, char* line1, char* line2,
                 char* line3) {
    // The window is marked first, so the no-selection messages also take the page timeout.
    os_window_written(TIMEOUT_PAGE);
    const air_base_record* b = os_air_base(base);
    const runway_record* r = os_runway(base, runway);
    if (b == nullptr) {
        write_three(line1, line2, line3, "    ILS SYS MSG:   ", "NO AIRBASE SELECTED", REQ_DENIED);
        return;
    }
    if (r == nullptr) {
        write_three(line1, line2, line3, "    ILS SYS MSG:   ", "NO RUNWAY SELECTED ", REQ_DENIED);
        return;
    }
    // The file's names need not end inside their fields: the precision bounds every read.
    print_line(line1, " %4.4s-%3.3s  %s", b->name, r->name, r->runway_ils ? "  ILS" : "NO ILS");
    position_line(line2, r->north, r->east);
    range_line(line3, range, heading, time);
}

void os_page_iff(char* line1, char* line2, char* line3) {
    bool failed = os_public.damage.system[DMG_IFF] != 0;
    int32_t toi = os_internal.selection.os_toi;
    // Each of the two thresholds gives 1 or 2. Together they choose which one of the four mode
    // fields shows the code.
    int position = world_tables.entity_position[0].north > 1200000.0 ? 1 : 2;
    int time = world_tables.time_of_day > 43200.0f ? 1 : 2;
    print_line(line1, "IFF %s POS %1d TIM %1d", failed ? "OFF" : "ON ", position, time);

    // Every call draws a fresh code from the shared world seed, so each IFF page advances that
    // sequence.
    int32_t code = os_whole(random_uniform(&world_tables.random_seed) * 999.0f);
    char modes[2][16];
    const char* blank_a = "M1 --- M3 --- ";
    const char* blank_b = "M2 --- M4 --- ";
    std::snprintf(modes[0], sizeof modes[0], "%s", blank_a);
    std::snprintf(modes[1], sizeof modes[1], "%s", blank_b);
    // At most one of these four tests matches, so one field gets the code and the rest keep their
    // dashes.
    if (position == 1 && time == 1) std::snprintf(modes[0], sizeof modes[0], "M1 %3d M3 --- ", code);
    if (position == 1 && time == 2) std::snprintf(modes[1], sizeof modes[1], "M2 %3d M4 --- ", code);
    if (position == 2 && time == 1) std::snprintf(modes[0], sizeof modes[0], "M1 --- M3 %3d ", code);
    if (position == 2 && time == 2) std::snprintf(modes[1], sizeof modes[1], "M2 --- M4 %3d ", code);

    // ID OK stays for a friendly target.
    const char* reply[2] = {"   ID", "   OK"};
    uint8_t kind = TIMEOUT_PAGE;
    // Damage outranks a missing target, and both use the system-message timeout. NO RESP for a foe
    // keeps the page timeout.
    if (failed) {
        reply[0] = "  IFF";
        reply[1] = "  DMG";
        kind = TIMEOUT_SYSTEM_MESSAGE;
    } else if (toi < 0 || toi >= ENTITY_SLOTS) {
        reply[0] = "   NO";
        reply[1] = "  TOI";
        kind = TIMEOUT_SYSTEM_MESSAGE;
    } else if (world_tables.entity_side[toi] != world_tables.entity_side[0]) {
        reply[0] = "  NO ";
        reply[1] = " RESP";
    }
    // Fourteen plus five columns fill the 19-character line.
    print_line(line2, "%14s%5s", modes[0], reply[0]);
    print_line(line3, "%14s%5s", modes[1], reply[1]);
    os_window_written(kind);
}

// Runs a two-call pulse: a changed window stays flagged for one more call, then the flag drops.
// The first call sets the expiry from the timeout kind. Once the expiry passes, the lines are
// blanked and the changed pulse is raised again for one call.
void os_message_window_timer() {
    instrument_record& ins = os_public.instrument;
    os_message_window_state& w = os_internal.window;
    float now = world_tables.sim_time;
    float compression = static_cast<float>(world_tables.time_compression);
    if (ins.message_window_changed) {
        if (!w.window_pulse) {
            w.window_pulse = 1;
            // Kind 1 gives 10 s and kind 2 gives 5 s, scaled: at time 100 with compression 2, a
            // page expires at 120. Kind 0 gets 0, and the branch below never clears it.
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
        // The pulse starts at 1, so the next call only lowers the changed flag and sets no new
        // expiry. Kind 0 stops any further clearing.
        w.window_pulse = 1;
    }
}
