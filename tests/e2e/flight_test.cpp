// Whole-program flights of the sample missions, read back from the trace: the take-off roll,
// lift-off, climb and turn, a crash into the terrain and an ejection.
#include "frame/settings.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

namespace {

struct trace_line {
    long pass, tick;
    int flight_state, end_reason, flight_over, entity_state;
    double north, east, altitude, speed, heading, pitch, roll;
};

std::vector<trace_line> read_trace(const std::string& path) {
    std::vector<trace_line> lines;
    std::istringstream in(read_file(path));
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream f(text);
        trace_line t{};
        f >> t.pass >> t.tick >> t.flight_state >> t.end_reason >> t.flight_over >> t.entity_state >> t.north >>
            t.east >> t.altitude >> t.speed >> t.heading >> t.pitch >> t.roll;
        if (f) lines.push_back(t);
    }
    return lines;
}

// A copy of the game whose settings file flies another mission or sets realism options.
std::string game_with_settings(const temp_dir& dir, const char* mission, std::initializer_list<int> realism) {
    std::string game = copy_game_dir(dir);
    std::string bytes = read_file(game + "/qm_exp.dat");
    settings_block_record s{};
    std::memcpy(&s, bytes.data(), std::min(bytes.size(), sizeof s));
    if (mission != nullptr) {
        std::memset(s.main_mission_file_name, 0, sizeof s.main_mission_file_name);
        std::strncpy(s.main_mission_file_name, mission, sizeof s.main_mission_file_name - 1);
    }
    for (int option : realism) s.realism_options[option] = 1;
    write_file(game + "/qm_exp.dat", std::string(reinterpret_cast<const char*>(&s), sizeof s));
    return game;
}

std::vector<trace_line> fly(const std::string& script, const std::string& game = "") {
    temp_dir dir;
    std::string trace = dir.file("trace.txt");
    program_run r = run_program_headless(
        {.working_dir = game, .script = OPENING_KEYS + in_flight(script), .env = {{"TORVANE_FLY", "1"}, {"TORVANE_TRACE", trace}}});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    return read_trace(trace);
}

}  // namespace

TEST(Flight, TakeOffFromTheRunwayClimbAndTurn) {
    // Gear key on the ground (refused: the aircraft would settle onto its belly), engine start,
    // full afterburner, the stick a quarter back early in the roll, gear up in the climb, the
    // stick centred, then a roll into a turn.
    std::string script =
        "100 key G\n"
        "200 key 9\n"
        "250 key BACKSLASH\n260 key BACKSLASH\n270 key BACKSLASH\n280 key BACKSLASH\n290 key BACKSLASH\n"
        "700 down KP2\n790 up KP2\n"
        "1500 key G\n"
        "1600 key KP5\n"
        "2600 down KP6\n2680 up KP6\n"
        "4000 close\n";
    auto t = fly(script);
    ASSERT_GT(t.size(), 1500u);
    const double ground = t[0].altitude;
    // Until the engine has spooled and the speed built, the aircraft stands and rolls on its gear.
    size_t lift = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].altitude > ground + 0.005) {
            lift = i;
            break;
        }
        EXPECT_NEAR(t[i].altitude, ground, 0.01) << "pass " << t[i].pass;
        EXPECT_NEAR(t[i].heading, 0.0, 0.01);
    }
    ASSERT_GT(lift, 0u);
    EXPECT_EQ(t[150].speed, 0.0) << "the engine starts from cold";
    EXPECT_GT(t[lift].tick, FLIGHT_START_TICK + 850);
    // The wheels may leave from the stall speed with the gear down, sqrt(294.96 / (1.76 x 300) x
    // 24500 lb) = 117 kt equivalent or 198.7 ft/s true at the runway's height; with a quarter of
    // the stick the angle of attack of about 12 degrees (lift coefficient 1.1 with the flaps)
    // carries the weight from sqrt(1.76 / 1.1) = 1.27 times that, reached a second or two later.
    EXPECT_GT(t[lift].speed, 198.7);
    EXPECT_LT(t[lift].speed, 1.6 * 198.7);
    const trace_line& last = t.back();
    EXPECT_GT(last.altitude, ground + 2000.0);
    EXPECT_GT(std::fabs(last.heading), 20.0);
    EXPECT_EQ(last.entity_state, 1);
    EXPECT_EQ(last.flight_state, 2);
}

TEST(Flight, DiveIntoTheTerrainEndsTheFlight) {
    temp_dir dir;
    std::string game = game_with_settings(dir, "cd:theater\\tvx\\instant1.mis", {4, 12});
    // A push into a steady dive of about 16 degrees, the stick then centred; crashes destroy,
    // and at the normal landing level a touchdown above 500 ft/s is a crash.
    auto t = fly("100 down KP8\n200 up KP8\n300 key KP5\n7000 close\n", game);
    ASSERT_FALSE(t.empty());
    EXPECT_GT(t[0].altitude, 14000.0);
    const trace_line& last = t.back();
    EXPECT_EQ(last.entity_state, 0);
    EXPECT_EQ(last.flight_over, 1);
    EXPECT_GE(last.flight_state, 6);   // the dead states
    EXPECT_LE(last.flight_state, 8);
    EXPECT_LT(last.altitude, 3000.0);
}

TEST(Flight, EjectionEndsTheFlightWithTheEjectionMenu) {
    temp_dir dir;
    std::string game = game_with_settings(dir, "cd:theater\\tvx\\instant1.mis", {});
    auto t = fly("300 key ALT+E\n600 close\n", game);
    ASSERT_FALSE(t.empty());
    const trace_line& last = t.back();
    EXPECT_EQ(last.end_reason, 1);   // survived: high, slow and wings level
    EXPECT_GE(last.flight_state, 23);
    EXPECT_EQ(last.entity_state, 2);   // the empty aircraft falls on
}
