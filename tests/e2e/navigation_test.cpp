// Whole-program flights of the instant-action mission driven by the navigation keys: the NAV
// page in the message window and its clearing, read back from mission saves and screen dumps, and the autopilot
// steering to the ILS runway and to the next waypoint, read back from the trace, and the altitude
// it holds while it turns there, at approach speed too.
#include "cockpit_panels.h"
#include "flight_trace.h"
#include "frame/glyph_text.h"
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

// The autopilot turns to its steer point holding its altitude, also where a bank needs more lift
// than the trim gives: at approach speed it flies a bank its highest angle of attack can hold,
// keeps the lift for the bank it has while it rolls, and keeps some angle in hand to stop a sink.
// The circuit mission's ownship starts in the air far south of the home runway, with the runway
// or the first waypoint well off its nose; its altitude is taken when the steering starts.
TEST(Navigation, TheAutopilotHoldsItsAltitudeWhileItTurnsToTheSteerPoint) {
    struct steering_case {
        const char* name;
        float speed, altitude, heading;   // ft/s true, ft, degrees
        const char* keys;                 // ticks from the flight's start
        long steering, window;            // the tick the steering starts, the ticks watched from then
        bool ils;
    };
    // 250 ft/s at 2000 ft is 144 kt equivalent: the landing aid's commanded speed with the gear down.
    const steering_case cases[] = {
        {"landing aid at approach speed, gear down, runway 106 degrees left", 250.0f, 2000.0f, 90.0f,
         "100 key G\n110 key A\n140 key Y\n170 key L\n", 170, 6000, true},
        {"landing aid at approach speed, runway 44 degrees right", 250.0f, 2000.0f, 300.0f,
         "110 key A\n140 key Y\n170 key L\n", 170, 6000, true},
        {"landing aid from 1500 ft at time compression 3", 290.0f, 1500.0f, 90.0f,
         "60 key q\n100 key q\n110 key A\n140 key Y\n170 key L\n", 170, 2000, true},
        {"first waypoint at 450 kt", 760.0f, 5000.0f, 90.0f, "110 key T\n140 key A\n", 140, 6000, false},
    };
    for (const steering_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        const std::string game = game_flying(dir, "train1");
        const runway_geometry runway = home_runway(game);
        start_ownship_flying_at(game, "train1", runway.north - 70000.0, runway.east + 20000.0, c.altitude, c.heading,
                                c.speed, 3000.0f);
        const world_point steer = c.ils ? world_point{runway.north, runway.east} : waypoint(game, 0, "train1");
        const long from = FLIGHT_START_TICK + c.steering, to = from + c.window;
        auto t = fly(std::string(c.keys) + std::to_string(c.steering + c.window + 20) + " close\n", game);
        const trace_line* start = nullptr;
        const trace_line* end = nullptr;
        for (const trace_line& x : t)
            if (x.tick >= from && x.tick <= to) {
                if (start == nullptr) start = &x;
                end = &x;
            }
        ASSERT_NE(start, nullptr);
        ASSERT_GT(end->tick, to - 5);
        EXPECT_GT(heading_error(*start, steer), 40.0) << "a turn to fly";
        const trace_line* worst = start;
        for (const trace_line& x : t) {
            if (x.tick < from || x.tick > to) continue;
            EXPECT_EQ(x.entity_state, 1) << "tick " << x.tick;
            if (std::fabs(x.altitude - start->altitude) > std::fabs(worst->altitude - start->altitude)) worst = &x;
        }
        EXPECT_LT(std::fabs(worst->altitude - start->altitude), 300.0)
            << "from " << start->altitude << " ft to " << worst->altitude << " ft at tick " << worst->tick;
        EXPECT_LT(heading_error(*end, steer), 5.0) << "turned to the steer point";
    }
}

}  // namespace
