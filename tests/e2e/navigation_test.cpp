// Whole-program flights of the instant-action mission driven by the navigation keys: the NAV
// page in the message window and its clearing, read back from mission saves and screen dumps, and the autopilot
// steering to the ILS runway and to the next waypoint, read back from the trace, with the height
// it holds while it turns there in every steering, order of keys, speed, gear and time compression.
#include "cockpit_panels.h"
#include "flight_trace.h"
#include "frame/glyph_text.h"
#include "frame/settings.h"
#include "ownship/fm.h"
#include "ownship/os_internal.h"
#include "screen_dump.h"
#include "sim/os_public.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double DEGREES = 57.29577951308232;

struct world_point {
    double north, east;
};

double field_f64(const std::string& b, size_t at) {
    double v = 0.0;
    EXPECT_LE(at + 8, b.size());
    if (at + 8 <= b.size()) std::memcpy(&v, b.data() + at, 8);
    return v;
}

// Waypoint i of a mission's ownship file, the instant-action mission's unless named.
world_point waypoint(const std::string& game, int i, const char* mission = "instant1") {
    std::string b = read_file(game + "/theater/tvx/" + mission + ".own");
    size_t at = 140 + 24 * static_cast<size_t>(i) + 4;
    return {field_f64(b, at), field_f64(b, at + 8)};
}

// The main runway's threshold at the home base: the first runway of the air base file.
world_point home_threshold(const std::string& game) {
    std::string b = read_file(game + "/theater/tvx/tvx.abf");
    size_t runway = 4 + 10 + 4 + 4 + 8 + 8 + 4 + 4 + 20;
    return {field_f64(b, runway), field_f64(b, runway + 8)};
}

double bearing_to(const trace_line& t, const world_point& p) {
    double b = std::atan2(p.east - t.east, p.north - t.north) * DEGREES;
    return b < 0.0 ? b + 360.0 : b;
}

double heading_error(const trace_line& t, const world_point& p) {
    double d = std::fmod(t.heading - bearing_to(t, p) + 540.0, 360.0) - 180.0;
    return std::fabs(d);
}

// The three lines of the message window in the ownship's section of the one saved mission.
std::vector<std::string> saved_message_window(const std::string& game) {
    const std::string file = read_the_mission_save(game);
    EXPECT_FALSE(file.empty()) << "one mission save";
    if (file.empty()) return {};
    size_t section = file.find("\nOWNSHIP_SAVE\n");
    EXPECT_NE(section, std::string::npos);
    if (section == std::string::npos) return {};
    size_t window = section + 14 + offsetof(ownship_public_block, instrument) + offsetof(instrument_record, message_window);
    EXPECT_LE(window + MESSAGE_LINES * MESSAGE_LINE_SIZE, file.size());
    std::vector<std::string> lines;
    for (int i = 0; i < MESSAGE_LINES; ++i) {
        const char* line = file.data() + window + static_cast<size_t>(i) * MESSAGE_LINE_SIZE;
        lines.emplace_back(line, strnlen(line, MESSAGE_LINE_SIZE));
    }
    return lines;
}

// TACAN on with key T at 150 ticks into the flight, a screen dump named "window" at `dump_at`,
// then the pause menu's third line, "Save CURRent State", some seconds later.
const std::string tacan_then_save(double seconds, long dump_at) {
    long esc = 150 + static_cast<long>(seconds * 100.0);
    return "150 key T\n" + std::to_string(dump_at) + " dump window\n" + std::to_string(esc) + " key ESC\n" +
           std::to_string(esc + 150) + " key DOWN\n" + std::to_string(esc + 200) + " key DOWN\n" +
           std::to_string(esc + 250) + " key ENTER\n" + std::to_string(esc + 500) + " close\n";
}

std::vector<trace_line> fly_tracing(const std::string& script, const std::string& game, const std::string& dumps) {
    temp_dir dir;
    const std::string trace = dir.file("trace.txt");
    program_run r = fly_dumping(game, script, trace, dumps);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    return read_trace(trace);
}

// The message window's rectangle on the front panel, where the cockpit writes its lines in the
// small display font, 8 rows apart.
constexpr int WINDOW_X = 439, WINDOW_Y = 248, WINDOW_W = 124, WINDOW_H = 30;

// The window as the lines drawn in the generated font over the panel look: the first pixels of
// the rectangle that differ, as "x,y: got, expected".
std::vector<std::string> window_differences(const screen_dump& d, const std::vector<std::string>& lines) {
    const loaded_panel panel = generated_panel(0);
    std::vector<uint8_t> font;
    int font_w = 0, font_h = 0;
    {
        scoped_chdir in{TORVANE_GAME_DIR};
        fatal_guard guard;
        init_memstack();
        image_reset_slots();
        font = decoded_pixels("cd:cockpit\\mfdfnt8.bmp", &font_w, &font_h);
        image_reset_slots();
    }
    EXPECT_EQ(font_h, 8);
    std::vector<uint8_t> expected(static_cast<size_t>(WINDOW_W) * WINDOW_H);
    for (int y = 0; y < WINDOW_H; ++y)
        for (int x = 0; x < WINDOW_W; ++x)
            expected[static_cast<size_t>(y * WINDOW_W + x)] = panel.picture_at(WINDOW_X + x, WINDOW_Y + y);
    for (size_t i = 0; i < lines.size(); ++i)
        for (size_t c = 0; c < lines[i].size(); ++c) {
            const int g = glyph_index(static_cast<unsigned char>(lines[i][c]));
            if (g < 0) continue;
            for (int row = 0; row < 8; ++row)
                for (int col = 0; col < 6; ++col) {
                    const uint8_t ink = font[static_cast<size_t>(row * font_w + g * 6 + col)];
                    const int x = static_cast<int>(c) * 6 + col, y = static_cast<int>(i) * 8 + row;
                    if (ink != 0 && x < WINDOW_W) expected[static_cast<size_t>(y * WINDOW_W + x)] = ink;
                }
        }
    std::vector<std::string> differences;
    for (int y = 0; y < WINDOW_H; ++y)
        for (int x = 0; x < WINDOW_W; ++x) {
            const int got = d.at(WINDOW_X + x, WINDOW_Y + y), want = expected[static_cast<size_t>(y * WINDOW_W + x)];
            if (got != want && differences.size() < 20)
                differences.push_back(std::to_string(WINDOW_X + x) + "," + std::to_string(WINDOW_Y + y) + ": " +
                                      std::to_string(got) + ", " + std::to_string(want));
        }
    return differences;
}

TEST(Navigation, TheNavPageShowsTenSeconds) {
    temp_dir dir;
    std::string game = game_flying(dir, "instant1");
    auto t = fly_tracing(tacan_then_save(9.0, 200), game, dir.file("dumps"));
    ASSERT_FALSE(t.empty());
    std::vector<std::string> lines = saved_message_window(game);
    ASSERT_EQ(lines.size(), 3u);
    // Half a second after the key the window shows the three lines the save holds.
    const screen_dump shown = read_screen_dump(dir.file("dumps") + "/window.bmp");
    ASSERT_TRUE(shown.ok);
    EXPECT_EQ(window_differences(shown, lines), std::vector<std::string>{});
    EXPECT_EQ(lines[0], " WP 01   TACAN ON");
    // The first waypoint lies due north; its latitude and longitude are the theater origin's,
    // 52 degrees north and 12 east, plus its distance from there.
    const world_point w = waypoint(game, 0);
    double lat = (w.north / 20988000.0 + 0.9075712) * 57.2958;
    double lon = (w.east / std::cos(0.9075712) / 20988000.0 + 0.2094395) * 57.2958;
    char position[64];
    std::snprintf(position, sizeof position, " %02d@%02d'N  %03d@%02d'E", static_cast<int>(lat),
                  static_cast<int>((lat - static_cast<int>(lat)) * 60.0), static_cast<int>(lon),
                  static_cast<int>((lon - static_cast<int>(lon)) * 60.0));
    EXPECT_EQ(lines[1], position);
    // Range and time from where the aircraft was when the key was handled.
    bool matched = false;
    for (const trace_line& x : t) {
        if (x.tick < FLIGHT_START_TICK + 150 || x.tick > FLIGHT_START_TICK + 160) continue;
        double range = std::hypot(w.north - x.north, w.east - x.east);
        int seconds = static_cast<int>(range / x.speed);
        char expected[64];
        std::snprintf(expected, sizeof expected, "R %03d H 000 T %02d:%02d", static_cast<int>(range / 6076.1),
                      seconds / 60, seconds % 60);
        matched = matched || lines[2] == expected;
    }
    EXPECT_TRUE(matched) << lines[2];

    temp_dir later;
    game = game_flying(later, "instant1");
    // 10.5 s after the key the window is the bare panel again.
    fly_tracing(tacan_then_save(11.0, 1200), game, later.file("dumps"));
    EXPECT_EQ(saved_message_window(game), (std::vector<std::string>{"", "", ""}));
    const screen_dump cleared = read_screen_dump(later.file("dumps") + "/window.bmp");
    ASSERT_TRUE(cleared.ok);
    EXPECT_EQ(window_differences(cleared, {}), std::vector<std::string>{});
}

// The first waypoint lies dead ahead at the start, so the steering to it proves nothing: the
// landing aid and the second waypoint lie far to the right.
TEST(Navigation, TheAutopilotSteersToTheRunwayAndTheNextWaypoint) {
    temp_dir dir;
    std::string game = game_flying(dir, "instant1");
    const world_point threshold = home_threshold(game);
    const world_point second = waypoint(game, 1);
    // TACAN, autopilot, the next friendly air base and ILS steering; 48 s later ILS steering
    // off again and the next waypoint.
    const long ils_on = FLIGHT_START_TICK + 600, ils_off = FLIGHT_START_TICK + 5400;
    auto t = fly("150 key T\n300 key A\n450 key Y\n600 key L\n5400 key L\n5500 key W\n10500 close\n", game);
    ASSERT_FALSE(t.empty());
    ASSERT_GT(t.back().tick, FLIGHT_START_TICK + 10000);
    EXPECT_NEAR(t.front().heading, 0.0, 0.5);
    EXPECT_GT(bearing_to(t.front(), threshold), 125.0) << "the runway lies far to the right";
    EXPECT_GT(bearing_to(t.front(), second), 145.0);

    const long settle = 4000;   // 40 s: a turn of 130 degrees at the autopilot's 3 g and settling
    for (const trace_line& x : t) {
        EXPECT_EQ(x.entity_state, 1);
        if (x.tick < ils_on) {
            EXPECT_NEAR(x.heading, 0.0, 0.5) << "tick " << x.tick;
        } else if (x.tick >= ils_on + settle && x.tick < ils_off) {
            EXPECT_LT(heading_error(x, threshold), 2.0) << "tick " << x.tick;
        } else if (x.tick >= ils_off + settle) {
            EXPECT_LT(heading_error(x, second), 2.0) << "tick " << x.tick;
        }
    }
}

// The autopilot flown from the circuit mission's airborne start, 70,000 ft south and 20,000 ft
// east of the home runway with 3,000 lb of fuel, where the ground lies about 500 ft high. A case
// presses its keys in order, 8 ticks apart from the flight's first passes: the steering (y and l
// for the landing aid, t for TACAN, w for the next waypoint), the autopilot (a), the gear (g) and
// the time compression (q, once a step). From the autopilot's engagement it watches a window of
// the clock and saves the flight at its end.
enum class steering { landing_aid, waypoint, none };

// The keys from two ticks after the flight's first pass; the most a case's height may change
// from the engagement and the heading error to the steer point by which it has turned.
constexpr long FIRST_KEY = 62, KEY_STEP = 8;
constexpr double MOST_HEIGHT_CHANGE = 100.0, TURNED = 5.0;

struct autopilot_case {
    const char* name;
    float altitude, speed, heading;   // ft, ft/s true, degrees
    const char* keys;
    steering steer;
    int waypoint;        // the steer point in waypoint steering
    long window;         // ticks from the engagement
    bool holds_height;   // the throttle holds the height at this speed
    uint8_t flight_model = 0;
    long first_key = FIRST_KEY, key_step = KEY_STEP;
};

// What a flight of one case did: the worst change of height from the engagement, the heading
// error there and at the end, and the autopilot's and the deep stall's state at the end.
struct autopilot_flight {
    double worst = 0.0, start_error = 0.0, end_error = 0.0, start_heading = 0.0, end_heading = 0.0;
    bool engaged = false, deep_stall = true;
};

autopilot_flight fly_autopilot_case(const autopilot_case& c) {
    SCOPED_TRACE(c.name);
    temp_dir dir;
    const std::string game = game_flying(dir, "train1", [&](settings_block_record& s) {
        s.realism_options[REALISM_FLIGHT_MODEL] = c.flight_model;
    });
    const runway_geometry runway = home_runway(game);
    start_ownship_flying_at(game, "train1", runway.north - 70000.0, runway.east + 20000.0, c.altitude, c.heading,
                            c.speed, 3000.0f);
    const world_point steer = c.steer == steering::landing_aid ? world_point{runway.north, runway.east}
                                                              : waypoint(game, c.waypoint, "train1");
    std::string script;
    long tick = c.first_key, engage = -1;
    std::istringstream keys(c.keys);
    for (std::string key; keys >> key; tick += c.key_step) {
        script += std::to_string(tick) + " key " + key + "\n";
        if (key == "a" && engage < 0) engage = tick;
    }
    autopilot_flight out;
    EXPECT_GE(engage, 0) << "the autopilot key";
    const long from = FLIGHT_START_TICK + engage, to = from + c.window;
    const traced_save flight = fly_tracing_and_saving(game, script, engage + c.window);
    const trace_line* start = nullptr;
    const trace_line* end = nullptr;
    const trace_line* sample = nullptr;
    for (const trace_line& x : flight.trace) {
        if (x.tick < from || x.tick > to) continue;
        if (start == nullptr) start = sample = &x;
        end = &x;
        EXPECT_EQ(x.entity_state, 1) << "tick " << x.tick;
        if (std::fabs(x.altitude - start->altitude) > std::fabs(out.worst)) out.worst = x.altitude - start->altitude;
        // Turning toward the steer point: every 5 s of the clock its error shrinks, or grows by
        // no more than its bearing moves while the aircraft flies on, until it is turned.
        if (c.steer != steering::none && x.tick >= sample->tick + 500) {
            if (heading_error(*sample, steer) > TURNED) {
                EXPECT_LT(heading_error(x, steer), heading_error(*sample, steer) + 2.0) << "tick " << x.tick;
            }
            sample = &x;
        }
    }
    EXPECT_NE(start, nullptr);
    if (start == nullptr) return out;
    EXPECT_GT(end->tick, to - 5);
    out.start_error = heading_error(*start, steer);
    out.end_error = heading_error(*end, steer);
    out.start_heading = start->heading;
    out.end_heading = end->heading;
    ownship_public_block pub{};
    ownship_internal_block internal{};
    EXPECT_TRUE(read_save_section(flight.save, "OWNSHIP_SAVE", {{&pub, sizeof pub}, {&internal, sizeof internal}}));
    out.engaged = pub.instrument.autopilot_on == 1;
    out.deep_stall = internal.flight.deep_stall != 0;
    return out;
}

// Flies the cases and prints their table: the worst height change from the engagement, and the
// heading error to the steer point at the engagement and at the end of the window.
void fly_autopilot_cases(const std::vector<autopilot_case>& cases) {
    std::string table = "  worst ft  error at start  at end  case\n";
    for (const autopilot_case& c : cases) {
        SCOPED_TRACE(c.name);
        const autopilot_flight f = fly_autopilot_case(c);
        char row[160];
        std::snprintf(row, sizeof row, "%10.0f %14.1f %7.1f  %s\n", f.worst, f.start_error, f.end_error, c.name);
        table += row;
        EXPECT_TRUE(f.engaged) << "the autopilot stays engaged";
        EXPECT_FALSE(f.deep_stall);
        if (c.holds_height) {
            EXPECT_LE(std::fabs(f.worst), MOST_HEIGHT_CHANGE) << "ft from the engagement";
        }
        if (c.steer == steering::none) {
            EXPECT_NEAR(f.end_heading, f.start_heading, 1.0) << "wings level on its heading";
        } else if (c.holds_height) {
            EXPECT_GT(f.start_error, 2.0 * TURNED) << "a turn to fly";
            EXPECT_LT(f.end_error, TURNED) << "turned to the steer point";
        } else {
            EXPECT_LT(f.end_error, f.start_error - 30.0) << "turning to the steer point, slowly";
        }
    }
    std::printf("%s", table.c_str());
}

// The stall speed is 118 kt equivalent with the gear up and 110 kt with it down, so 1.2 times it
// is 243 ft/s true at 1000 ft with the gear up and 228 ft/s with it down. The landing aid's
// runway lies 106 degrees left of the start's heading of 090.
TEST(Navigation, TheAutopilotTurnsToTheLandingAidsRunwayHoldingItsHeight) {
    fly_autopilot_cases({
        {"landing aid first (y, l, a), 900 ft, 250 ft/s", 900.0f, 250.0f, 90.0f, "y l a", steering::landing_aid, 0,
         6000, true},
        {"the same with the full flight model", 900.0f, 250.0f, 90.0f, "y l a", steering::landing_aid, 0, 6000, true,
         2},
        // Engaged a second into the flight, sinking at 4 degrees.
        {"the same, the keys 0.3 s apart", 900.0f, 250.0f, 90.0f, "y l a", steering::landing_aid, 0, 6000, true, 0,
         110, 30},
        {"autopilot first (a, y, l), 1000 ft, 400 ft/s", 1000.0f, 400.0f, 90.0f, "a y l", steering::landing_aid, 0,
         4000, true},
        {"gear down at 1.2 x its stall speed (g, a, y, l), 1000 ft", 1000.0f, 228.0f, 90.0f, "g a y l",
         steering::landing_aid, 0, 6000, true},
        {"gear down, landing aid first, time compression 3", 1000.0f, 228.0f, 90.0f, "y l g a q q",
         steering::landing_aid, 0, 2000, true},
        {"runway 44 degrees right, 1000 ft at 1.2 x the stall speed", 1000.0f, 243.0f, 300.0f, "a y l",
         steering::landing_aid, 0, 6000, true},
        {"gear down at 5000 ft", 5000.0f, 240.0f, 90.0f, "g y l a", steering::landing_aid, 0, 6000, true},
    });
}

// TACAN steers to the first waypoint, 99 degrees left of the start's heading; w steps to the
// second, 77 degrees left, and once more to the third, 124 degrees left.
TEST(Navigation, TheAutopilotTurnsToTheWaypointHoldingItsHeight) {
    fly_autopilot_cases({
        {"TACAN first (t, a), 1000 ft, 250 ft/s", 1000.0f, 250.0f, 90.0f, "t a", steering::waypoint, 0, 6000, true},
        {"time compression 2", 1000.0f, 250.0f, 90.0f, "t a q", steering::waypoint, 0, 3000, true},
        {"time compression 4", 1000.0f, 250.0f, 90.0f, "t a q q q", steering::waypoint, 0, 1500, true},
        {"time compression 5", 1000.0f, 250.0f, 90.0f, "t a q q q q", steering::waypoint, 0, 1200, true},
        {"time compression 5 with the full flight model", 1000.0f, 250.0f, 90.0f, "t a q q q q", steering::waypoint,
         0, 1200, true, 2},
        {"second waypoint (t, w, a), 1000 ft, 290 ft/s", 1000.0f, 290.0f, 90.0f, "t w a", steering::waypoint, 1, 6000,
         true},
        {"third waypoint, time compression 5", 1000.0f, 250.0f, 90.0f, "t w w a q q q q", steering::waypoint, 2, 1200,
         true},
        {"1.2 x the stall speed, 1000 ft", 1000.0f, 243.0f, 90.0f, "t a", steering::waypoint, 0, 6000, true},
        {"gear down, 300 ft/s, time compression 4", 1000.0f, 300.0f, 90.0f, "g t a q q q", steering::waypoint, 0, 1500,
         true},
        {"waypoint behind, heading 200", 1000.0f, 300.0f, 200.0f, "t a", steering::waypoint, 0, 6000, true},
    });
}

TEST(Navigation, TheAutopilotTurnsToTheWaypointHoldingItsHeightFastAndHigh) {
    fly_autopilot_cases({
        {"autopilot first (a, t, w) at 15,000 ft, 1.2 x the stall speed", 15000.0f, 302.0f, 90.0f, "a t w",
         steering::waypoint, 1, 6000, true},
        {"the corner speed, 1000 ft", 1000.0f, 600.0f, 90.0f, "t a", steering::waypoint, 0, 4000, true},
        {"autopilot first, 800 ft/s, time compression 3", 1000.0f, 800.0f, 90.0f, "a t q q", steering::waypoint, 0,
         2000, true},
        {"top speed at 1000 ft, Mach 1.17", 1000.0f, 1300.0f, 90.0f, "t a", steering::waypoint, 0, 3000, true},
        {"25,000 ft, 700 ft/s, time compression 5", 25000.0f, 700.0f, 90.0f, "t w a q q q q", steering::waypoint, 1,
         1500, true},
        {"top speed at 40,000 ft, Mach 2.04", 40000.0f, 1975.0f, 90.0f, "t w a", steering::waypoint, 1, 4000, true},
        // Its throttle holds no height at 40,000 ft this slow: it sinks at its highest angle of
        // attack and still turns.
        {"40,000 ft at 1.2 x the stall speed", 40000.0f, 483.0f, 90.0f, "t w a", steering::waypoint, 1, 6000, false},
    });
}

// Without steering (the waypoint stepped with TACAN off) the autopilot flies on wings level.
TEST(Navigation, TheAutopilotWithoutSteeringHoldsItsHeadingAndHeight) {
    fly_autopilot_cases({
        {"waypoint stepped, TACAN off (w, a), 290 ft/s", 1000.0f, 290.0f, 90.0f, "w a", steering::none, 1, 3000, true},
        {"time compression 5, 250 ft/s", 1000.0f, 250.0f, 90.0f, "a q q q q", steering::none, 0, 1200, true},
    });
}

}  // namespace
