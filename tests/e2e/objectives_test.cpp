// Whole-program flights of every generated mission ended at once from the pause menu: none is a
// success, the training flights included, and instant action counts the strike its briefing
// names, whatever number of escorts the preferences keep coming. A flight that waits on the
// runway has neither landed nor attacked, and the circuit flight counts a landing on the runway,
// never a crash into the ground. The final approach counts a landing where a friendly base keeps
// the aircraft, its own or another, not on the enemy's runway, and asks in its texts for the
// landing it counts; a pilot who ejects is taken only by the enemy, and his flight ends when he
// ejects; and the first solo, short of its minutes, reads short of them.
#include "control_center/pilot_file.h"
#include "flight_trace.h"
#include "forces/ac_internal.h"
#include "forces/se.h"
#include "frame/image.h"
#include "frame/settings.h"
#include "maps/map.h"
#include "ownship/fm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace {

// Escape, then the pause menu's second line, "End Mission", at a tick of the flight.
std::string end_at(long tick) {
    return std::to_string(tick) + " key ESC\n" + std::to_string(tick + 200) + " key DOWN\n" +
           std::to_string(tick + 300) + " key ENTER\n";
}
const std::string END_AT_ONCE = end_at(200);

// The air bases by the air base file's order.
constexpr int GULLHAVEN = 0, VARN_PASS = 1, SKERRY = 2;

plt_file_record pilot_after(const std::string& game) {
    plt_file_record f;
    const std::string bytes = read_file(game + "/pilots/tvnp0001.plt");
    EXPECT_EQ(plt_parse(bytes.data(), bytes.size(), f), PLT_READ_WHOLE);
    return f;
}

// The mission kind its file's second line names: "T - training", "A - active duty", "I - instant action".
uint8_t mission_kind_of(const std::string& game, const std::string& mission) {
    const std::string text = read_file(game + "/theater/tvx/" + mission + ".mis");
    const size_t line = text.find('\n');
    if (line == std::string::npos || line + 1 >= text.size()) return 0;
    switch (text[line + 1]) {
    case 'A': return 1;
    case 'I': return 2;
    default: return 0;
    }
}

// Flies the mission in a fresh copy of the game as its kind, `edit` changing the settings
// further and `prepare` the copy's files, with the script counted from the flight's start and
// the clock moving `ticks_per_pass` ticks a pass, tracing into `trace` when it is named; the copy.
std::string fly_mission(const temp_dir& dir, const std::string& mission, const std::string& script,
                        const std::function<void(settings_block_record&)>& edit = nullptr,
                        const std::string& ticks_per_pass = "5", const std::string& trace = "",
                        const std::function<void(const std::string& game)>& prepare = nullptr) {
    const std::string game = copy_game_dir(dir);
    if (prepare) prepare(game);
    const uint8_t kind = mission_kind_of(game, mission);
    change_settings(game, [&](settings_block_record& s) {
        std::memset(s.main_mission_file_name, 0, sizeof s.main_mission_file_name);
        std::snprintf(s.main_mission_file_name, sizeof s.main_mission_file_name, "cd:theater\\tvx\\%s.mis",
                      mission.c_str());
        s.mission_kind = kind;
        if (edit) edit(s);
    });
    std::map<std::string, std::string> env = {{"TORVANE_FLY", "1"}, {"TORVANE_TICKS_PER_PASS", ticks_per_pass}};
    if (!trace.empty()) env["TORVANE_TRACE"] = trace;
    const program_run r = run_program_headless(
        {.working_dir = game, .script = OPENING_KEYS + in_flight(script), .env = env, .timeout_seconds = 300});
    // Back to the Control Center, or 10 and 11 after the theater's final mission.
    EXPECT_TRUE(r.exit_code == 3 || r.exit_code == 10 || r.exit_code == 11) << mission << " " << r.exit_code << "\n"
                                                                             << r.out << r.err;
    return game;
}

struct mission_goal {
    const char* mission;
    bool only_to_fly;       // a training flight with nothing to destroy
    bool ground_start = false;   // lined up on the runway at the start
};

const mission_goal GOALS[] = {
    {"solo", true},           {"train1", true, true},   {"approach", true},  {"train2", false, true},
    {"active1", false, true}, {"active2", false, true}, {"hammer", false, true}, {"lastlight", false, true},
    {"instant1", false},
};

// Escape and "End Mission" after 1000 s of the flight's clock, past every generated mission's
// minimum time, at a second a pass: the menu takes a few passes to open. The pointer moves
// while the aircraft waits.
constexpr long WAIT_TICKS = 100000;
std::string end_after_waiting() {
    return pointer_moves_until(WAIT_TICKS) + std::to_string(WAIT_TICKS) + " key ESC\n" + std::to_string(WAIT_TICKS + 2000) + " key DOWN\n" +
           std::to_string(WAIT_TICKS + 3000) + " key ENTER\n";
}

}  // namespace

TEST(Objectives, EveryGeneratedMissionEndedAtOnceWithNoShotFails) {
    // Every mission of the theater has its goal in the table.
    std::set<std::string> known;
    for (const mission_goal& g : GOALS) known.insert(g.mission);
    for (const auto& f : std::filesystem::directory_iterator(std::string(TORVANE_GAME_DIR) + "/theater/tvx")) {
        if (f.path().extension() != ".mis") continue;
        EXPECT_TRUE(known.count(f.path().stem().string())) << f.path();
    }

    for (const mission_goal& g : GOALS) {
        temp_dir dir;
        const plt_file_record pilot = pilot_after(fly_mission(dir, g.mission, END_AT_ONCE));
        ASSERT_EQ(pilot.entries.size(), 1u) << g.mission;
        const mission_result_block& r = pilot.entries[0].result;
        EXPECT_EQ(r.missile_hits + r.missile_misses + r.gun_hits + r.gun_misses + r.bomb_hits + r.bomb_misses, 0)
            << g.mission;
        EXPECT_EQ(r.air_kills + r.surface_kills, 0) << g.mission;
        EXPECT_EQ(r.success, 0) << g.mission << ": " << r.skp_debrief_text;
        EXPECT_EQ(pilot.career.missions_completed, 0) << g.mission;
        EXPECT_EQ(pilot.career.rank, 0) << g.mission << ": " << r.skp_debrief_text;
    }
}

TEST(Objectives, InstantActionCountsItsStrikeWhateverTheNumberOfEscortsKeptComing) {
    for (int32_t escorts : {0, 1, 3}) {
        temp_dir dir;
        const std::string game =
            fly_mission(dir, "instant1", END_AT_ONCE, [&](settings_block_record& s) { s.enemy_count_limit = escorts; });
        const plt_file_record pilot = pilot_after(game);
        ASSERT_EQ(pilot.entries.size(), 1u) << escorts;
        const mission_result_block& r = pilot.entries[0].result;
        EXPECT_EQ(r.mission_kind, 2);
        EXPECT_EQ(r.success, 0) << escorts << " escorts: " << r.skp_debrief_text;
        EXPECT_NE(std::string(r.skp_debrief_text).find("YOU DID NOT DESTROY ANY OF THE 4 PRIORITY TARGETS. "),
                  std::string::npos)
            << escorts << " escorts: " << r.skp_debrief_text;
    }
}

TEST(Objectives, AnInstantActionKillStillScores) {
    // The radar on, the second air-to-air weapon (AIM_120) launched at the fighters closing
    // head-on, at the easiest avionics and weapons realism; the flight ended from the pause menu.
    constexpr int REALISM_OWN_WEAPONS = 10;
    temp_dir dir;
    const std::string game = fly_mission(
        dir, "instant1",
        "100 key a\n200 key r\n1200 key 1\n1250 key 3\n1300 key 3\n1500 key ENTER\n7000 key ESC\n7200 key DOWN\n"
        "7300 key ENTER\n",
        [](settings_block_record& s) {
            s.enemy_count_limit = 3;
            s.realism_options[REALISM_AVIONICS] = 0;
            s.realism_options[REALISM_OWN_WEAPONS] = 0;
        });
    const plt_file_record pilot = pilot_after(game);
    ASSERT_EQ(pilot.entries.size(), 1u);
    const mission_result_block& r = pilot.entries[0].result;
    EXPECT_EQ(r.mission_kind, 2);
    EXPECT_GE(r.missile_hits + r.missile_misses, 1) << r.skp_debrief_text;
    EXPECT_GE(r.air_kills, 1) << r.skp_debrief_text;
    EXPECT_EQ(pilot.career.air_kills, r.air_kills);
}

TEST(Objectives, AFlightLeftOnTheRunwayHasNeitherLandedNorStruck) {
    // Every mission that starts on the runway asks for a landing: sitting there with the engine
    // cold is none, however long the flight waits, nor is it an attack on the targets the
    // briefing names. The circuit, which asks for nothing else, ended a second short of its five
    // minutes and a second past them; the others after 1000 s, past every minimum time.
    struct waiting_case {
        const char* mission;
        std::string script;
        const char* ticks_per_pass;
        const char* debrief;
    };
    const waiting_case cases[] = {
        {"train1", pointer_moves_until(29900) + end_at(29900), "10",
         "YOUR MISSION FAILED. YOU ONLY FLEW FOR 4.9 MINUTES, AND 5.0 WERE REQUIRED. YOU DID NOT LAND YOUR AIRCRAFT. "},
        {"train1", pointer_moves_until(30100) + end_at(30100), "10", "YOUR MISSION FAILED. YOU DID NOT LAND YOUR AIRCRAFT. "},
        {"train2", end_after_waiting(), "100",
         "YOUR MISSION FAILED. YOU DID NOT DESTROY ANY OF THE 5 PRIORITY TARGETS. YOU DID NOT LAND YOUR AIRCRAFT. "},
        {"active1", end_after_waiting(), "100",
         "YOUR MISSION FAILED. YOU DID NOT DESTROY ANY OF THE 6 PRIORITY TARGETS. YOU DID NOT LAND YOUR AIRCRAFT. "},
        {"active2", end_after_waiting(), "100",
         "YOUR MISSION FAILED. YOU DID NOT DESTROY ANY OF THE 4 PRIORITY TARGETS. YOU DID NOT LAND YOUR AIRCRAFT. "},
        {"hammer", end_after_waiting(), "100",
         "YOUR MISSION FAILED. YOU DID NOT DESTROY ANY OF THE 10 PRIORITY TARGETS. YOU DID NOT LAND YOUR AIRCRAFT. "},
        {"lastlight", end_after_waiting(), "100",
         "YOUR MISSION FAILED. YOU DID NOT DESTROY ANY OF THE 5 PRIORITY TARGETS. YOU DID NOT LAND YOUR AIRCRAFT. "},
    };
    std::set<std::string> listed;
    for (const waiting_case& c : cases) listed.insert(c.mission);
    for (const mission_goal& g : GOALS) EXPECT_EQ(listed.count(g.mission), g.ground_start ? 1u : 0u) << g.mission;

    for (const waiting_case& c : cases) {
        SCOPED_TRACE(c.mission);
        temp_dir dir;
        const plt_file_record pilot = pilot_after(fly_mission(dir, c.mission, c.script, nullptr, c.ticks_per_pass));
        ASSERT_EQ(pilot.entries.size(), 1u);
        const mission_result_block& r = pilot.entries[0].result;
        EXPECT_EQ(r.missile_hits + r.missile_misses + r.gun_hits + r.gun_misses + r.bomb_hits + r.bomb_misses, 0);
        EXPECT_EQ(r.success, 0);
        EXPECT_EQ(r.aircraft, 0) << "at home on its own runway";
        EXPECT_STREQ(r.skp_debrief_text, c.debrief);
    }
}

TEST(Objectives, TheCircuitCountsALandingOnTheRunwayAndNeverACrashIntoIt) {
    // Crashes destroy the aircraft and landings are judged at the normal level. The circuit
    // asks for five minutes and a landing: both flights wait out the time on the runway with the
    // engine cold, start it, take off at full afterburner with the stick a quarter back and cut
    // the engine just after the wheels leave. One lets the autopilot hold it level until it
    // settles back on the runway, some 20 s after the cut, and brakes there; the other pushes
    // into the runway.
    constexpr long TAKE_OFF = 31000;
    auto at = [](long t, const char* event) { return std::to_string(TAKE_OFF + t) + " " + event + "\n"; };
    const std::string take_off = pointer_moves_until(TAKE_OFF) + at(300, "key 9") + at(375, "key BACKSLASH") +
                                 at(390, "key BACKSLASH") + at(405, "key BACKSLASH") + at(420, "key BACKSLASH") +
                                 at(435, "key BACKSLASH") + at(1050, "down KP2") + at(1140, "up KP2") +
                                 at(1970, "key 0");
    struct circuit_case {
        const char* name;
        std::string ending;
        bool lands;
    };
    const circuit_case cases[] = {
        {"a landing", at(1970, "key A") + at(4200, "key B") + at(6000, "key ESC") + at(6200, "key DOWN") +
                          at(6300, "key ENTER"),
         true},
        // The dead menu's first line ends the flight.
        {"a crash", at(1970, "down KP8") + at(2270, "up KP8") + at(5000, "key ENTER") + at(5100, "key ENTER") +
                        at(5200, "key ENTER"),
         false},
    };
    for (const circuit_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        const std::string trace = dir.file("trace.txt");
        const std::string game = fly_mission(
            dir, "train1", take_off + c.ending,
            [](settings_block_record& s) {
                s.realism_options[4] = 1;
                s.realism_options[12] = 1;
            },
            "10", trace);
        const std::vector<trace_line> t = read_trace(trace);
        ASSERT_GT(t.size(), 100u);
        const runway_geometry runway = home_runway(game);
        const double ground = t[0].altitude;
        size_t lift = 0;
        while (lift < t.size() && t[lift].altitude < ground + 20.0) ++lift;
        ASSERT_LT(lift, t.size()) << "airborne";
        EXPECT_GT(seconds(t[lift], t[0]), 310.0) << "past the five minutes";
        size_t down = lift;
        while (down < t.size() && t[down].entity_state == 1 && t[down].altitude > ground + 0.01) ++down;
        ASSERT_LT(down, t.size()) << "back on the ground";
        EXPECT_TRUE(on_runway(runway, t[down].north, t[down].east)) << "tick " << t[down].tick;

        const plt_file_record pilot = pilot_after(game);
        ASSERT_EQ(pilot.entries.size(), 1u);
        const mission_result_block& r = pilot.entries[0].result;
        const std::string debrief = r.skp_debrief_text;
        EXPECT_GT(r.flight_time, 300.0f);
        EXPECT_EQ(debrief.find("YOU ONLY FLEW"), std::string::npos) << debrief;
        if (c.lands) {
            EXPECT_EQ(t.back().entity_state, 1);
            EXPECT_EQ(t.back().speed, 0.0);
            EXPECT_TRUE(on_runway(runway, t.back().north, t.back().east)) << "stopped on the runway";
            EXPECT_EQ(r.success, 1) << debrief;
            EXPECT_EQ(r.aircraft, 0);
            EXPECT_EQ(debrief, "CONGRATULATIONS, YOUR MISSION WAS A SUCCESS! ");
            EXPECT_EQ(pilot.career.missions_completed, 1);
            EXPECT_EQ(pilot.career.pilot_state, 0);
        } else {
            EXPECT_EQ(t[down].entity_state, 0) << "destroyed as it meets the runway";
            EXPECT_EQ(r.success, 0) << debrief;
            EXPECT_EQ(r.aircraft, 2);
            EXPECT_EQ(debrief, "YOUR MISSION FAILED. YOU DID NOT LAND YOUR AIRCRAFT. TOO BAD ABOUT LOSING YOUR PLANE. ");
            EXPECT_EQ(pilot.career.missions_completed, 0);
            EXPECT_EQ(pilot.career.pilot_state, 2) << "the pilot went down with the aircraft";
        }
    }
}

namespace {

// The approach's ownship moved onto the same final of a base's main runway: three miles short on
// its line, on the 3 degree slope 1007.7 ft above its field.
void start_on_final(const std::string& game, const runway_geometry& r) {
    const double h = r.heading * M_PI / 180.0, out = 18228.3;
    start_ownship_at(game, "approach", r.north - std::cos(h) * out, r.east - std::sin(h) * out,
                     static_cast<float>(r.elevation + 1007.7), static_cast<float>(r.heading));
    const std::string path = game + "/theater/tvx/approach.own";
    std::string own = read_file(path);
    const float slope = -3.0f;   // the flight-path angle after the start's heading
    std::memcpy(&own[40], &slope, 4);
    write_file(path, own);
}

// A flight of the mission by the script at the intermediate realism, five ticks a pass, its
// ownship moved onto the final of the base's main runway unless that base is Gullhaven, where
// the missions start: the game copy, its trace and that runway.
struct flight_at_base {
    std::string game;
    std::vector<trace_line> trace;
    runway_geometry runway;
};

flight_at_base fly_at_base(const temp_dir& dir, const char* mission, int base, const std::string& script) {
    flight_at_base f{};
    const std::string trace = dir.file("trace.txt");
    f.game = fly_mission(dir, mission, script, intermediate_realism, "5", trace, [&](const std::string& copy) {
        f.runway = main_runway(copy, base);
        if (base != GULLHAVEN) start_on_final(copy, f.runway);
    });
    f.trace = read_trace(trace);
    return f;
}

}  // namespace

TEST(Objectives, TheFinalApproachCountsALandingOnlyWhereAFriendlyBaseKeepsTheAircraft) {
    // The final approach flown down the slope by the keys at the intermediate realism, the
    // wheels braked to a stop on the runway and the flight ended there: at Gullhaven, where the
    // mission starts, moved onto the final of our other field at Skerry, and onto the final of
    // the enemy's field at Varn Pass, away from both of ours, where the start trims the power for
    // its thinner air.
    struct landing_case {
        const char* name;
        int base;
        uint8_t success, aircraft;
        const char* debrief;
    };
    const landing_case cases[] = {
        {"at Gullhaven", GULLHAVEN, 1, 0, "CONGRATULATIONS, YOUR MISSION WAS A SUCCESS! "},
        {"at Skerry", SKERRY, 1, 0, "CONGRATULATIONS, YOUR MISSION WAS A SUCCESS! "},
        {"on the enemy's runway", VARN_PASS, 0, 2,
         "YOUR MISSION FAILED. YOU LANDED OUTSIDE THE AREA CONTROLLED BY A FRIENDLY AIRBASE AND YOUR PLANE WAS "
         "CAPTURED. "},
    };
    for (const landing_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        const std::string script = final_approach_keys() + end_at(10100);
        const flight_at_base f = fly_at_base(dir, "approach", c.base, script);
        const std::vector<trace_line>& t = f.trace;
        const runway_geometry& runway = f.runway;
        ASSERT_GT(t.size(), 1000u);
        size_t down = 0;
        while (down < t.size() && t[down].altitude > runway.elevation + 5.6 + 0.01) ++down;
        ASSERT_LT(down, t.size()) << "down on the wheels";
        // A final approach of about a minute, not a few seconds.
        EXPECT_GT(seconds(t[down], t[0]), 50.0);
        EXPECT_TRUE(on_runway(runway, t[down].north, t[down].east)) << "tick " << t[down].tick;
        EXPECT_EQ(t.back().entity_state, 1);
        EXPECT_EQ(t.back().speed, 0.0);
        EXPECT_TRUE(on_runway(runway, t.back().north, t.back().east)) << "stopped on the runway";

        const plt_file_record pilot = pilot_after(f.game);
        ASSERT_EQ(pilot.entries.size(), 1u);
        const mission_result_block& r = pilot.entries[0].result;
        EXPECT_EQ(r.success, c.success) << r.skp_debrief_text;
        EXPECT_EQ(r.aircraft, c.aircraft);
        EXPECT_STREQ(r.skp_debrief_text, c.debrief);
        EXPECT_GT(r.flight_time, 60.0f);
        EXPECT_LT(r.flight_time, 110.0f);
        EXPECT_EQ(pilot.career.missions_completed, c.success);
        EXPECT_EQ(pilot.career.aircraft_lost, c.aircraft == 2 ? 1 : 0);
    }
}

TEST(Objectives, TheFinalApproachAsksForTheLandingItCounts) {
    // Its briefing and summary say what completes it: down on the wheels in one piece within five
    // miles of a friendly field, Gullhaven or Skerry. At the intermediate realism a landing off
    // the runway is survived, and a touchdown short of the threshold in the fields, the throttle
    // closed early, is that; so is a landing on the runway with the power left on, ended rolling
    // fast far past the runway's end.
    const std::string text = read_file(std::string(TORVANE_GAME_DIR) + "/theater/tvx/approach.mis");
    EXPECT_NE(text.find("Once\r\nshe is down on her wheels in one piece within five miles of a friendly\r\nfield, here "
                        "or at Skerry, the flight is complete."),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("^\r\nThree-mile final to Gullhaven, gear down, power set and trimmed.\r\nLand in one piece "
                        "within five miles of a friendly field, Gullhaven or\r\nSkerry, to complete it.\r\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("of the field"), std::string::npos) << "a field of its own is not what counts";
    EXPECT_EQ(text.find("Land and stop"), std::string::npos);

    std::string idle_early;
    for (int step = 0; step < 7; ++step) idle_early += std::to_string(2000 + 15 * step) + " key KPMINUS\n";
    struct approach_case {
        const char* name;
        std::string script;
        bool short_of_the_runway;
    };
    const approach_case cases[] = {
        {"a touchdown short of the threshold", idle_early + end_at(10100), true},
        {"a roll far past the runway's end", end_at(14000), false},
    };
    for (const approach_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        const flight_at_base f = fly_at_base(dir, "approach", GULLHAVEN, c.script);
        const std::vector<trace_line>& t = f.trace;
        const runway_geometry& r = f.runway;
        ASSERT_GT(t.size(), 1000u);
        const double h = r.heading * M_PI / 180.0;
        auto past_threshold = [&](const trace_line& l) {
            return std::sin(h) * (l.east - r.east) + std::cos(h) * (l.north - r.north);
        };
        size_t down = 0;
        while (down < t.size() && t[down].altitude > r.elevation + 5.6 + 0.01) ++down;
        ASSERT_LT(down, t.size()) << "down on the wheels";
        EXPECT_EQ(t.back().entity_state, 1) << "in one piece";
        if (c.short_of_the_runway) {
            EXPECT_LT(past_threshold(t[down]), -5000.0) << "well short";
            EXPECT_FALSE(on_runway(r, t[down].north, t[down].east));
        } else {
            EXPECT_TRUE(on_runway(r, t[down].north, t[down].east));
            EXPECT_GT(past_threshold(t.back()), r.length + 8000.0) << "far past the end";
            EXPECT_GT(t.back().speed, 100.0) << "still rolling fast";
        }
        // Within five miles of the field's middle, half a runway past the threshold.
        const double middle = r.length / 2.0;
        for (const trace_line* l : {&t[down], &t.back()})
            EXPECT_LT(std::hypot(past_threshold(*l) - middle,
                                 std::cos(h) * (l->east - r.east) - std::sin(h) * (l->north - r.north)),
                      5.0 * 6076.1);

        const plt_file_record pilot = pilot_after(f.game);
        ASSERT_EQ(pilot.entries.size(), 1u);
        const mission_result_block& result = pilot.entries[0].result;
        EXPECT_EQ(result.success, 1);
        EXPECT_EQ(result.aircraft, 0);
        EXPECT_STREQ(result.skp_debrief_text, "CONGRATULATIONS, YOUR MISSION WAS A SUCCESS! ");
    }
}

TEST(Objectives, AnEjectedPilotIsTakenOnlyByTheEnemy) {
    // Ejecting on the ground, from the circuit lined up on our own runway at Gullhaven, where
    // the base's own buildings stand, and from the final approach landed and stopped on the
    // enemy's runway at Varn Pass; the ejection menu's first line ends the flight.
    struct eject_case {
        const char* name;
        const char* mission;
        int base;
        std::string script;
        const char* clause;
    };
    const eject_case cases[] = {
        {"on our own runway", "train1", GULLHAVEN, "100 key ALT+E\n900 key ENTER\n1000 key ENTER\n1100 key ENTER\n",
         "YOU MANAGED TO EJECT SAFELY AND WERE PICKED UP BY AIR/SEA RESCUE. "},
        {"on the enemy's runway", "approach", VARN_PASS,
         final_approach_keys() + "9500 key ALT+E\n10300 key ENTER\n10400 key ENTER\n10500 key ENTER\n",
         "YOU MANAGED TO EJECT SAFELY BUT WERE CAPTURED BY THE ENEMY  AND SPENT "},
    };
    for (const eject_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        const flight_at_base f = fly_at_base(dir, c.mission, c.base, c.script);
        ASSERT_FALSE(f.trace.empty());
        const trace_line& last = f.trace.back();
        EXPECT_EQ(last.end_reason, 1) << "ejected and survived";
        EXPECT_EQ(last.speed, 0.0);
        EXPECT_TRUE(on_runway(f.runway, last.north, last.east)) << "the empty aircraft on the runway";
        const plt_file_record pilot = pilot_after(f.game);
        ASSERT_EQ(pilot.entries.size(), 1u);
        const std::string debrief = pilot.entries[0].result.skp_debrief_text;
        EXPECT_NE(debrief.find(c.clause), std::string::npos) << debrief;
        EXPECT_EQ(pilot.career.pilot_state, 0) << "alive";
    }
}

TEST(Objectives, AnEjectionEndsTheTimeFlownInTheDebriefAndTheRecordAlike) {
    // The pilot ejects short of the mission's minimum time and leaves the ejection menu up for
    // 20 s, while the world runs on behind him, before its first line ends the flight: from the
    // circuit's runway after 100 s of its five minutes, and from the final approach after 20 s
    // of its half minute. The flight ended for him when he left the aircraft.
    struct eject_time_case {
        const char* mission;
        long eject_tick;
        const char* ticks_per_pass;
        const char* debrief;
    };
    const eject_time_case cases[] = {
        {"train1", 10000, "10",
         "YOUR MISSION FAILED. YOU ONLY FLEW FOR 1.6 MINUTES, AND 5.0 WERE REQUIRED. YOU DID NOT LAND YOUR AIRCRAFT. YOU "
         "MANAGED TO EJECT SAFELY AND WERE PICKED UP BY AIR/SEA RESCUE. TOO BAD ABOUT LOSING YOUR PLANE. "},
        {"approach", 2000, "5",
         "YOUR MISSION FAILED. YOU ONLY FLEW FOR 0.3 MINUTES, AND 0.5 WERE REQUIRED. YOU DID NOT LAND YOUR AIRCRAFT. YOU "
         "MANAGED TO EJECT SAFELY AND WERE PICKED UP BY AIR/SEA RESCUE. TOO BAD ABOUT LOSING YOUR PLANE. "},
    };
    constexpr long MENU_UP = 2000;
    for (const eject_time_case& c : cases) {
        SCOPED_TRACE(c.mission);
        temp_dir dir;
        const std::string trace = dir.file("trace.txt");
        const long leave = c.eject_tick + MENU_UP;
        const std::string script = pointer_moves_until(c.eject_tick) + std::to_string(c.eject_tick) + " key ALT+E\n" +
                                   std::to_string(leave) + " key ENTER\n" + std::to_string(leave + 100) + " key ENTER\n" +
                                   std::to_string(leave + 200) + " key ENTER\n";
        const std::string game = fly_mission(dir, c.mission, script, intermediate_realism, c.ticks_per_pass, trace);
        const std::vector<trace_line> t = read_trace(trace);
        size_t eject = 0;
        while (eject < t.size() && t[eject].end_reason == 0) ++eject;
        ASSERT_LT(eject, t.size()) << "ejected";
        EXPECT_GT(seconds(t.back(), t[eject]), 19.0) << "the menu up while the world runs on";

        const plt_file_record pilot = pilot_after(game);
        ASSERT_EQ(pilot.entries.size(), 1u);
        const mission_result_block& r = pilot.entries[0].result;
        // The first pass is 0.1 s of the clock.
        EXPECT_NEAR(r.flight_time, seconds(t[eject], t[0]) + 0.1, 0.1);
        EXPECT_FLOAT_EQ(pilot.career.flight_time, r.flight_time);
        char minutes[64];
        std::snprintf(minutes, sizeof minutes, "YOU ONLY FLEW FOR %1.1f MINUTES", std::floor(r.flight_time / 6.0) / 10.0);
        EXPECT_NE(std::string(r.skp_debrief_text).find(minutes), std::string::npos) << r.skp_debrief_text;
        EXPECT_STREQ(r.skp_debrief_text, c.debrief);
    }
}

TEST(Objectives, TheFirstSoloReadsShortOfItsFiveMinutesUntilTheyAreFlown) {
    // Straight out to sea on the autopilot, the flight ended a second short of the five minutes
    // the solo asks for (and its briefing names), 4.98 minutes, and ten seconds past them.
    struct solo_case {
        const char* name;
        long end_tick;
        uint8_t success;
        const char* debrief;
    };
    const solo_case cases[] = {
        {"a second short", 29900, 0, "YOUR MISSION FAILED. YOU ONLY FLEW FOR 4.9 MINUTES, AND 5.0 WERE REQUIRED. "},
        {"past the five minutes", 31000, 1,
         "CONGRATULATIONS, YOUR MISSION WAS A SUCCESS! PROMOTION TO CAPTAIN APPROVED. "},
    };
    for (const solo_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        const std::string script = "100 key a\n" + pointer_moves_until(c.end_tick) + end_at(c.end_tick);
        const std::string game = fly_mission(dir, "solo", script, intermediate_realism, "10");
        const plt_file_record pilot = pilot_after(game);
        ASSERT_EQ(pilot.entries.size(), 1u);
        const mission_result_block& r = pilot.entries[0].result;
        EXPECT_NEAR(r.flight_time, c.end_tick / 100.0f, 0.5f);
        EXPECT_EQ(r.success, c.success);
        EXPECT_EQ(r.aircraft, 0);
        EXPECT_STREQ(r.skp_debrief_text, c.debrief);
    }
}

namespace {

template <typename T>
T value_at(const std::string& bytes, size_t& at) {
    T v{};
    EXPECT_LE(at + sizeof v, bytes.size());
    if (at + sizeof v <= bytes.size()) std::memcpy(&v, bytes.data() + at, sizeof v);
    at += sizeof v;
    return v;
}

struct own_route_point {
    double north, east, altitude;
};

// The route and the priority targets of a generated .own file: after the start (60 bytes), the
// nine stations and the fuel come the waypoints and then the priority list.
void read_route_and_targets(const std::string& own, std::vector<own_route_point>& route, std::vector<int32_t>& priority) {
    size_t at = 60 + 9 * 8 + 4;
    const int32_t points = value_at<int32_t>(own, at);
    ASSERT_TRUE(points > 0 && points <= 16) << points;
    for (int32_t i = 0; i < points; ++i) {
        value_at<float>(own, at);
        const double north = value_at<double>(own, at), east = value_at<double>(own, at);
        route.push_back({north, east, -value_at<float>(own, at)});
    }
    const int32_t targets = value_at<int32_t>(own, at);
    ASSERT_TRUE(targets >= 0 && targets <= 10) << targets;
    for (int32_t i = 0; i < targets; ++i) priority.push_back(value_at<int32_t>(own, at));
}

}  // namespace

TEST(Objectives, HammerListsTheCrossingAtTheFordAndItsRouteRunsLowUpTheValleyToIt) {
    std::vector<own_route_point> route;
    std::vector<int32_t> priority;
    read_route_and_targets(read_file(std::string(TORVANE_GAME_DIR) + "/theater/tvx/hammer.own"), route, priority);
    ASSERT_GE(priority.size(), 4u) << "the crossing's armour";

    // The surface file as the game reads it. Pictures and path buffers an earlier reading in
    // this process left behind belong to memory since released: forget them first, and free
    // the theater's map icons after.
    image_reset_slots();
    for (char*& buffer : path_buffers) buffer = nullptr;
    sample_ground ground;
    struct icons_freed {
        ~icons_freed() { map_free_icons(); }
    } icons;
    std::snprintf(settings_block.main_mission_file_name, sizeof settings_block.main_mission_file_name,
                  "cd:theater\\tvx\\hammer.mis");
    ac_build_tables();
    ac_reset_state();
    ac_read_mission_file("cd:theater\\tvx\\hammer.acm");
    se_init();
    double north = 0.0, east = 0.0;
    for (int32_t id : priority) {
        ASSERT_TRUE(id >= 11 && id < ENTITY_SLOTS) << id;
        EXPECT_EQ(world_tables.entity_state[id], 1) << id;
        EXPECT_EQ(world_tables.entity_side[id], 2) << id;
        north += world_tables.entity_position[id].north / static_cast<double>(priority.size());
        east += world_tables.entity_position[id].east / static_cast<double>(priority.size());
    }
    // Massed together at one crossing, so one weapon can stop it.
    constexpr double NM = 6076.1;
    for (int32_t id : priority)
        EXPECT_LT(std::hypot(world_tables.entity_position[id].north - north, world_tables.entity_position[id].east - east),
                  1.0 * NM)
            << id;
    // On the valley floor: the ground rises to either side across the valley.
    const double floor = ground.height(north, east);
    constexpr double ACROSS = 319.6 / 57.29577951308232;
    auto across = [&](double nm) {
        return ground.height(north + std::cos(ACROSS) * nm * NM, east + std::sin(ACROSS) * nm * NM);
    };
    for (double side : {-1.0, 1.0}) {
        EXPECT_GT(across(side * 3.0), floor + 150.0) << side;
        EXPECT_GT(across(side * 8.0), floor + 500.0) << side;
    }
    // The route reaches the river bend within toss range of the ford, low over the ground, and
    // comes up the valley to it: the waypoint before lies further down the valley, also low.
    size_t bend = route.size();
    for (size_t i = 0; i < route.size() && bend == route.size(); ++i)
        if (std::hypot(route[i].north - north, route[i].east - east) < 6.0 * NM) bend = i;
    ASSERT_LT(bend, route.size()) << "the route never comes within 6 nm of the ford";
    ASSERT_GT(bend, 0u);
    EXPECT_LT(route[bend].altitude - ground.height(route[bend].north, route[bend].east), 1500.0);
    const own_route_point& before = route[bend - 1];
    EXPECT_LT(before.altitude - ground.height(before.north, before.east), 1500.0);
    EXPECT_GT(std::hypot(before.north - north, before.east - east), 15.0 * NM);
    EXPECT_LT(ground.height(before.north, before.east), floor) << "downstream of the ford";
}

