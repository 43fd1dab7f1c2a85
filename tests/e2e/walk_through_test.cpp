// The README's walk-throughs of a first bomb and a first kill, flown as many players fly them:
// each step is pressed at a moment drawn up to two seconds before or after the moment the step
// names, as that moment came in the player's own flight, and the flight must end in a hit all the
// same. The bomb's release is the one step drawn closer: up to 0.3 s either way, since a bomb
// released two seconds off at 360 knots falls 1,200 ft from where it was aimed.
#include "walk_through.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// A player's moment: up to two seconds before or after the moment the step names; the release
// up to 0.3 s.
constexpr long SPREAD = 200, RELEASE_SPREAD = 30;
// Every flight here runs five ticks a pass, which keeps it as a window flies it (the turn onto
// the range ends within feet of where it ends at two ticks a pass); one whose screen no check
// looks at shows the instruments with the 3D picture's pixels doubled both ways, which draws a
// quarter as much. Neither changes a thing in the flight.
constexpr long PASS_TICKS = 5;
const std::map<std::string, std::string> FIVE_TICKS_A_PASS = {{"TORVANE_TICKS_PER_PASS", std::to_string(PASS_TICKS)}};
const std::string INSTRUMENT_VIEW = "30 key m\n40 key m\n50 key m\n60 key F3\n";

std::string close_at(long tick) { return std::to_string(tick) + " close\n"; }

// The first tick (from the flight's start) at or after `from` at which the condition holds, or -1.
long first_tick(const std::vector<trace_line>& t, long from, const std::function<bool(const trace_line&)>& holds) {
    for (const trace_line& x : t)
        if (x.tick - FLIGHT_START_TICK >= from && holds(x)) return x.tick - FLIGHT_START_TICK;
    return -1;
}

// A player's offsets from the moments the steps name, in ticks, drawn from a fixed seed for each
// variant so that every run flies the same variants; variant 0 presses every key at its moment.
struct hand {
    std::mt19937 draw;
    bool exact;
    explicit hand(int variant) : draw(static_cast<uint32_t>(6600 + variant)), exact(variant == 0) {}
    long offset(long spread) {
        const long drawn = static_cast<long>(draw() % static_cast<uint32_t>(2 * spread + 1)) - spread;
        return exact ? 0 : drawn;
    }
};

// The keys pressed so far: the script, and the tick of the last press.
struct keyed {
    std::string script;
    long last = 0;
    void add(long tick, const std::string& card_key, int presses = 1, long apart = 0) {
        for (int k = 0; k < presses; ++k) script += press(tick + k * apart, card_key);
        last = std::max(last, tick + (presses - 1) * apart);
    }
};

// A copy of the prepared game for one flight: a flight writes the settings and the pilot file,
// and every flight of a variant must start from where the first started.
std::string game_copy(const temp_dir& dir, const std::string& prepared, const std::string& name) {
    const std::string copy = dir.path + "/" + name;
    std::filesystem::copy(prepared, copy, std::filesystem::copy_options::recursive);
    return copy;
}

// ---- Your first bomb.

constexpr double RUNWAY_ALTITUDE = 446.6;   // Gullhaven's runway, where the ownship stands
constexpr int FIRST_BOARD = 23;             // the world slot of the range's first target board

// The first tick (from the flight's start) at which the mission's elapsed time, the NAV page's "ET",
// reaches `seconds`: the passes come every five ticks from the flight's first, and the time
// compression follows the presses of q, each one step faster, from 1 to 5 and round again.
long elapsed_reaches(double seconds, long first_pass, const std::vector<long>& q_ticks) {
    double elapsed = 0.0;
    for (long at = first_pass;; at += PASS_TICKS) {
        if (elapsed >= seconds) return at;
        const long presses = std::count_if(q_ticks.begin(), q_ticks.end(), [&](long q) { return q < at; });
        elapsed += static_cast<double>(PASS_TICKS) / 100.0 * static_cast<double>(presses % 5 + 1);
    }
}

// A step of the walk-through: the key as the card writes it, how often it is pressed and how many
// ticks apart, the words of the step that name its moment, and the moment: a time after the step
// before, the first tick at which `cue` holds in a flight of the keys before it, which goes on
// `look_ahead` ticks after the step before, or the first at which the elapsed time reads `at_et`.
struct walk_step {
    const char* key;
    int presses;
    long apart;
    const char* says;
    long after;   // ticks after the step before; -1: the moment is the cue's
    std::function<bool(const trace_line&)> cue = nullptr;
    long look_ahead = 0;
    double at_et = -1.0;   // s
};

// Steps 1 to 15 of "Your first bomb", from the runway to the air-to-ground weapon on the way back
// to waypoint 1. Most moments that are no cue of the flight are times after the step before, as
// the README gives them; the two "as the range reads 4", out west and back, are flown so too, as
// a player counting would: their keys come within seconds of it, and nothing after depends on
// them but where the range is when the time runs as before.
const std::vector<walk_step>& steps_to_the_run_in() {
    static const std::vector<walk_step> steps = {
        {"9", 1, 0, "starts the engine", 300},
        {"\\", 5, 15, "five times", 250},
        {"Keypad 2", 4, 15, "140 knots", -1, [](const trace_line& t) { return knots(t.speed) >= 140.0; }, 4000},
        {"Keypad 5", 1, 0, "100 ft", -1, [](const trace_line& t) { return t.altitude - RUNWAY_ALTITUDE >= 100.0; }, 3000},
        {"g", 1, 0, "200 ft", -1, [](const trace_line& t) { return t.altitude - RUNWAY_ALTITUDE >= 200.0; }, 2000},
        {"|", 5, 10, "five times", 300},
        {"a", 1, 0, "1,500 ft", -1, [](const trace_line& t) { return t.altitude >= 1500.0; }, 3000},
        {"-", 12, 10, "twelve times", 300},
        {"q", 4, 20, "four times", 300},
        {"6", 1, 0, "NAV page", 200},
        {"t", 1, 0, "00:11:30", -1, nullptr, 0, 11 * 60 + 30},
        {"t", 1, 0, "range reads 4", 7735},
        {"t", 1, 0, "four minutes", 4800},
        {"q", 1, 0, "range reads 4", 3785},
        {"4", 1, 0, "CCIP", 200},
    };
    return steps;
}
// Steps 16 to 19, whose moments come from a flight of the keys before them.
const std::vector<std::string> RUN_IN_KEYS = {"r", "2", "w", "Enter"};

// A variant's moments and flight.
struct bomb_walk {
    std::string failed;               // what went wrong before the flight could be judged
    std::vector<long> moments;        // the tick of each step's first press, in the README's order
    long tacan_back = -1;
    flown f;
    std::vector<waypoint> route;
};

// A player who nudges the stick on the way out west switches the autopilot off and on around it:
// the aircraft then flies out a little off the line through waypoint 1, and the autopilot turns
// round towards the line, to the left after a nudge to the right and the other way about. Without
// a nudge the bearing back is the heading's exact reverse, and which way it turns is decided in
// the last bits of a float: left in every flight tried.
const char* nudge_of(int variant) { return variant % 3 == 1 ? "Keypad 4" : variant % 3 == 2 ? "Keypad 6" : nullptr; }

// Where the release goes: at the moment drawn, or at the first tick the time reads "00:00".
enum class release_at { drawn, reads_00_00 };

bomb_walk fly_the_bomb_walk(int variant, long release_offset = 0, release_at at = release_at::drawn,
                            const std::function<std::vector<look>(const std::vector<long>& moments)>& looks_of = nullptr) {
    bomb_walk w;
    temp_dir dir;
    const std::string prepared = game_flying(dir, "train2");
    w.route = own_route(prepared, "train2");
    if (w.route.size() < 2) return w.failed = "no route", w;
    // Only the flight whose screen is looked at shows the cockpit; the others fly the same.
    const std::string view = INSTRUMENT_VIEW;
    hand h(variant);
    keyed keys;
    std::vector<long> q_ticks;
    std::vector<trace_line> probe;
    size_t probed_with = std::string::npos;
    int flights = 0;
    long before = 0;
    for (const walk_step& s : steps_to_the_run_in()) {
        long moment = before + s.after;
        if (s.cue) {
            if (probed_with != keys.script.size()) {
                const std::string game = game_copy(dir, prepared, "probe" + std::to_string(flights++));
                probe = fly_script(game, view + keys.script + close_at(before + s.look_ahead), {}, 0, FIVE_TICKS_A_PASS).trace;
                probed_with = keys.script.size();
            }
            moment = first_tick(probe, before, s.cue);
            if (moment < 0) return w.failed = std::string("no moment for ") + s.key + ": " + s.says, w;
        } else if (s.at_et >= 0.0) {
            if (probe.empty()) return w.failed = "no flight to time", w;
            moment = elapsed_reaches(s.at_et, probe.front().tick - FLIGHT_START_TICK, q_ticks);
        }
        moment = std::max(moment + h.offset(SPREAD), keys.last + 20);
        keys.add(moment, s.key, s.presses, s.apart);
        w.moments.push_back(moment);
        if (std::string(s.key) == "q")
            for (int k = 0; k < s.presses; ++k) q_ticks.push_back(moment + k * s.apart);
        if (std::string(s.says) == "range reads 4" && std::string(s.key) == "t") {
            if (const char* nudge = nudge_of(variant)) {
                keys.add(moment + 300, "a");
                keys.add(moment + 320, nudge);
                keys.add(moment + 400, "a");
            }
        }
        if (std::string(s.says) == "four minutes") w.tacan_back = moment;
        before = moment;
    }

    // The run-in's moments, from a flight of the keys so far that, with TACAN off from a second
    // after the weapon key, flies on straight over waypoint 1 and the first board. The walk-through
    // steers to waypoint 2 there, a turn of a few degrees that moves the moment of the release by
    // less than a pass; each flight's own moment is checked below.
    const long weapon = before;
    const std::vector<trace_line> run_in =
        fly_script(game_copy(dir, prepared, "run_in"), view + keys.script + press(weapon + 100, "t") + close_at(weapon + 9000),
                   {}, SURFACE_SLOTS, FIVE_TICKS_A_PASS)
            .trace;
    const waypoint first = w.route[0];
    const auto board_nm = [](const trace_line& t) {
        const slot_line& b = t.slots[FIRST_BOARD - 1];
        return std::sqrt(std::pow(b.north - t.north, 2) + std::pow(b.east - t.east, 2) + std::pow(b.altitude - t.altitude, 2)) /
               6076.1;
    };
    const long range_1 = first_tick(run_in, weapon, [&](const trace_line& t) { return nm_from(t, first) < 2.0; });
    const long target_1_5 = first_tick(run_in, range_1, [&](const trace_line& t) { return board_nm(t) < 1.55; });
    const long release = release_tick(run_in, FIRST_BOARD - 1, target_1_5);
    if (range_1 < 0 || target_1_5 < 0 || release < 0) return w.failed = "no run-in", w;

    const long radar = std::max(range_1 + h.offset(SPREAD), keys.last + 20);
    keys.add(radar, "r");
    const long track = std::max(radar + 300 + h.offset(SPREAD), radar + 20);
    keys.add(track, "2");
    const long step = std::max(target_1_5 + h.offset(SPREAD), keys.last + 20);
    keys.add(step, "w");
    const long drawn = release + h.offset(RELEASE_SPREAD) + release_offset;
    const long drop = std::max(at == release_at::drawn ? drawn : bomb_readout(run_in, FIRST_BOARD - 1, target_1_5).zero,
                               keys.last + 20);
    keys.add(drop, "Enter");
    w.moments.insert(w.moments.end(), {radar, track, step, drop});
    w.f = fly_script(game_copy(dir, prepared, "walk"), (looks_of ? "" : view) + keys.script + end_mission(drop + 1500),
                     looks_of ? looks_of(w.moments) : std::vector<look>{}, SURFACE_SLOTS, FIVE_TICKS_A_PASS);
    return w;
}

// What the flight of a variant did, read from its trace and its pilot file.
struct bomb_outcome {
    std::string result;      // the shot log's result, or what went wrong
    float miss = 0.0f;       // ft, as the shot log has it
    char turned = '?';       // which way the autopilot turned round west of waypoint 1
    double run_in = 0.0;     // the heading as the radar went on
    double abeam = 0.0;      // ft north of the leg, passing the first board
    long released = 0;       // ticks after the moment a bomb released falls on the board
    long range_1 = 0, target_1_5 = 0;   // ticks after the moments they name
};

bomb_outcome judge(const bomb_walk& w) {
    bomb_outcome o;
    if (!w.failed.empty()) return o.result = w.failed, o;
    if (w.f.run.exit_code != 3) return o.result = "exit code " + std::to_string(w.f.run.exit_code) + ": " + w.f.run.err, o;
    const std::vector<trace_line>& t = w.f.trace;
    const size_t board = FIRST_BOARD - 1;
    const long radar = w.moments[15], step = w.moments[17], drop = w.moments[18];
    for (const trace_line& x : t)
        if (x.tick - FLIGHT_START_TICK > w.tacan_back && std::fabs(x.roll) > 20.0) {
            o.turned = x.roll < 0.0 ? 'L' : 'R';
            break;
        }
    o.run_in = line_at(t, radar).heading;
    for (const trace_line& x : t)
        if (x.tick - FLIGHT_START_TICK > radar && x.east >= x.slots[board].east) {
            o.abeam = x.north - x.slots[board].north;
            break;
        }
    o.released = drop - release_tick(t, board, step);
    // The moments the run-in's steps name, as they came in this flight.
    const long weapon = w.moments[14];
    o.range_1 = w.moments[15] - first_tick(t, weapon, [&](const trace_line& x) { return nm_from(x, w.route[0]) < 2.0; });
    o.target_1_5 = step - first_tick(t, weapon, [&](const trace_line& x) {
                       const slot_line& b = x.slots[board];
                       return std::sqrt(std::pow(b.north - x.north, 2) + std::pow(b.east - x.east, 2) +
                                        std::pow(b.altitude - x.altitude, 2)) / 6076.1 < 1.55;
                   });
    if (!w.f.scored) return o.result = "no flight in the pilot file", o;
    const std::vector<shot_record> shots = own_shots(w.f, MK_82_MODEL);
    if (shots.size() != 1) return o.result = std::to_string(shots.size()) + " bombs", o;
    o.result = debrief_result_name(shots[0].result);
    if (shots[0].target_entity != FIRST_BOARD) o.result += std::string(" at ") + debrief_type_name(shots[0].target_type);
    o.miss = shots[0].miss_distance;
    return o;
}

struct FirstBombWalk : ::testing::TestWithParam<int> {};

// Thirty variants, each pressing every key at a moment drawn up to two seconds either way from the
// moment the README names (the release 0.3 s), a third with a nudge on the way out that turns the
// aircraft round to the right and a third with one that turns it to the left. FirstBombAsTheReadme
// flies the one that presses every key at its moment.
TEST_P(FirstBombWalk, EndsInAHit) {
    const bomb_walk w = fly_the_bomb_walk(GetParam());
    const bomb_outcome o = judge(w);
    char summary[256];
    std::snprintf(summary, sizeof summary,
                  "%s, missed by %.0f ft; turned round %c, run-in heading %.1f, %+.0f ft abeam the board, released %+.2f s",
                  o.result.c_str(), o.miss, o.turned, o.run_in, o.abeam, static_cast<double>(o.released) / 100.0);
    RecordProperty("outcome", summary);
    EXPECT_TRUE(o.result == "KILL" || o.result == "HIT") << summary;
    // The run-in's keys went within their spread of the moments their steps name as those came
    // in this very flight, not only in the one that flew on straight.
    ASSERT_TRUE(w.failed.empty());
    EXPECT_LE(std::labs(o.released), RELEASE_SPREAD + 10);
    EXPECT_LE(std::labs(o.range_1), SPREAD + 10);
    EXPECT_LE(std::labs(o.target_1_5), SPREAD + 10);
    EXPECT_NE(o.turned, '?');
    if (const char* nudge = nudge_of(GetParam())) {
        EXPECT_EQ(o.turned, std::string(nudge) == "Keypad 4" ? 'R' : 'L') << nudge;
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, FirstBombWalk, ::testing::Range(1, 31));

// The walk-through with every key at the moment its step names: the steps are the README's, in its
// order; what each says to look for is on the screen; the figures it gives are the flight's; and
// the bomb falls on the first board. Released a third of a second before or after the moment it
// still does; as the time first reads "00:00", a second early, it falls short.
struct nominal_release {
    const char* name;
    long offset;
    release_at at;
};

struct FirstBombAsTheReadme : ::testing::TestWithParam<nominal_release> {};

constexpr screen_area RIGHT_DISPLAY{445, 330, 610, 480};

TEST_P(FirstBombAsTheReadme, Says) {
    const nominal_release& c = GetParam();
    std::vector<std::string> keys;
    for (const walk_step& s : steps_to_the_run_in()) keys.push_back(s.key);
    keys.insert(keys.end(), RUN_IN_KEYS.begin(), RUN_IN_KEYS.end());
    ASSERT_EQ(readme_steps("Your first bomb"), keys);
    const std::vector<std::string> texts = readme_step_texts("Your first bomb");
    for (size_t i = 0; i < steps_to_the_run_in().size(); ++i)
        EXPECT_NE(texts[i].find(steps_to_the_run_in()[i].says), std::string::npos) << texts[i];

    const bool looking = c.at == release_at::drawn && c.offset == 0;
    const auto looks_of = [](const std::vector<long>& m) {
        return std::vector<look>{
            {"nav_page", m[9] + 60, {"5X"}, ""},
            {"turn_west", m[10] + 40, {"42?1"}, ""},
            {"weapon", m[14] + 60, {"CCIP", "MK82"}, ""},
            {"ground_map", m[15] + 150, {"CCIP", "MK82"}, "GM"},
            {"tracking", m[16] + 150, {"CCIP", "00:"}, "FTT"},
            {"release", m[18] + 1, {"CCIP", "00:00"}, "FTT"},
        };
    };
    const bomb_walk w = fly_the_bomb_walk(0, c.offset, c.at, looking ? std::function(looks_of) : nullptr);
    const bomb_outcome o = judge(w);
    ASSERT_TRUE(w.failed.empty()) << w.failed;
    ASSERT_EQ(w.f.run.exit_code, 3) << w.f.run.out << w.f.run.err;
    if (c.at == release_at::reads_00_00) {
        // A second early: short of the board along the run-in, beyond the blast.
        EXPECT_EQ(o.result, "GRND");
        const weapon_seen bomb = first_weapon(w.f.trace, SURFACE_SLOTS, MK_82_MODEL);
        ASSERT_LT(bomb.line, w.f.trace.size());
        size_t last = bomb.line;
        while (last + 1 < w.f.trace.size() && w.f.trace[last + 1].slots[bomb.slot].cls == ENTITY_BOMB) ++last;
        const slot_line& fell = w.f.trace[last].slots[bomb.slot];
        const slot_line& board = w.f.trace[last].slots[FIRST_BOARD - 1];
        EXPECT_NEAR(board.east - fell.east, 600.0, 50.0);
        return;
    }
    EXPECT_TRUE(o.result == "KILL" || o.result == "HIT") << o.result;
    if (!looking) return;
    EXPECT_EQ(o.result, "KILL");
    const std::vector<look> looks = looks_of(w.moments);
    expect_looks(w.f, looks);
    // The NAV page and its elapsed time, on the right-hand display, reading 00:11:30 at the turn.
    EXPECT_TRUE(shows(w.f.dumps[0], display_font(), "NAV", RIGHT_DISPLAY));
    EXPECT_TRUE(shows(w.f.dumps[0], display_font(), "ET", RIGHT_DISPLAY));
    EXPECT_TRUE(shows(w.f.dumps[1], display_font(), "00:11:3", RIGHT_DISPLAY));

    const std::vector<trace_line>& t = w.f.trace;
    const std::vector<long>& m = w.moments;
    const waypoint first = w.route[0];
    sample_ground ground;
    // The take-off: off the runway at about 200 knots, climbing about 20 degrees nose up once the
    // stick is centred, levelled at about 1,650 ft, north, at about 360 knots; 750 ft or more
    // above the ground all the way.
    const auto off = std::find_if(t.begin(), t.end(), [&](const trace_line& x) { return x.altitude > t[0].altitude + 1.0; });
    ASSERT_NE(off, t.end());
    EXPECT_NEAR(knots(off->speed), 200.0, 10.0);
    EXPECT_NEAR(line_at(t, m[3] + 300).pitch, 20.0, 2.0);
    const trace_line& north = line_at(t, m[10] - 10);
    EXPECT_NEAR(north.altitude, 1650.0, 50.0);
    EXPECT_NEAR(knots(north.speed), 360.0, 5.0);
    for (const trace_line& x : t) {
        const long at = x.tick - FLIGHT_START_TICK;
        if (at > m[6] + 1000 && at < m[10]) {
            ASSERT_NEAR(x.heading, 0.0, 0.1) << "tick " << x.tick;
        }
        if (at > m[6] + 1000) {
            ASSERT_GE(x.altitude - ground.height(x.north, x.east), 750.0) << "tick " << x.tick;
        }
    }
    // At 00:11:30 waypoint 1 lies due west, 42 nm off; the autopilot flies west along the line of
    // the range, on over waypoint 1 once TACAN is off as the range reads 4.
    EXPECT_EQ(static_cast<int>(nm_from(north, first)), 42);
    EXPECT_NEAR(std::atan2(first.east - north.east, first.north - north.north) * 180.0 / M_PI, -90.0, 3.0);
    const trace_line& west = line_at(t, m[10] + 1500);
    EXPECT_NEAR(west.heading, -90.0, 1.0);
    EXPECT_EQ(static_cast<int>(nm_from(line_at(t, m[11]), first)), 4);
    double farthest = 0.0;
    for (const trace_line& x : t) farthest = std::max(farthest, first.east - x.east);
    EXPECT_NEAR(farthest / 6076.1, 20.0, 1.0);
    // Turned round at up to 3 g, losing speed, back toward waypoint 1 heading 085 to 095; time as
    // before as the range reads 4; the radar on as it reads 1, the first board 3.2 nm ahead.
    double steepest = 0.0, slowest = 1.0e9;
    for (const trace_line& x : t)
        if (x.tick - FLIGHT_START_TICK > w.tacan_back && x.tick - FLIGHT_START_TICK < m[13])
            steepest = std::max(steepest, std::fabs(x.roll)), slowest = std::min(slowest, x.speed);
    EXPECT_GT(steepest, 60.0);
    EXPECT_LT(knots(slowest), 300.0);
    const trace_line& back = line_at(t, m[13]);
    EXPECT_GE(back.heading, 85.0);
    EXPECT_LE(back.heading, 95.0);
    EXPECT_EQ(static_cast<int>(nm_from(back, first)), 4);
    const trace_line& radar = line_at(t, m[15]);
    EXPECT_NEAR(std::hypot(radar.slots[FIRST_BOARD - 1].north - radar.north, radar.slots[FIRST_BOARD - 1].east - radar.east) / 6076.1,
                3.2, 0.05);
    // The first board stands on the leg; the waypoint steps a few seconds before waypoint 1 passes
    // beneath, 1.2 nm short of the board.
    EXPECT_EQ(t.front().slots[FIRST_BOARD - 1].vm, TARGET_BOARD_MODEL);
    EXPECT_NEAR(t.front().slots[FIRST_BOARD - 1].north, first.north, 1.0);
    EXPECT_NEAR(std::hypot(first.north - w.f.trace.front().slots[FIRST_BOARD - 1].north,
                           first.east - w.f.trace.front().slots[FIRST_BOARD - 1].east) / 6076.1,
                1.2, 0.05);
    const trace_line& step = line_at(t, m[17]);
    EXPECT_NEAR(static_cast<double>(m[18] - m[0]) / 6000.0, 6.5, 0.25) << "minutes from the engine's start to the bomb";
    EXPECT_LT(first.east - step.east, 5.0 * step.speed);
    EXPECT_GT(first.east - step.east, 1.0 * step.speed);
}

INSTANTIATE_TEST_SUITE_P(ReleasedAt, FirstBombAsTheReadme,
                         ::testing::Values(nominal_release{"the_moment", 0, release_at::drawn},
                                           nominal_release{"a_third_of_a_second_early", -35, release_at::drawn},
                                           nominal_release{"a_third_of_a_second_late", 35, release_at::drawn},
                                           nominal_release{"as_00_00_first_shows", 0, release_at::reads_00_00}),
                         [](const auto& info) { return std::string(info.param.name); });

// The run-in beside the leg, north of it, the autopilot holding the heading, 090: with the first
// board tracked the square lies right of the line, and the bomb released on the cue falls beside
// the board. Steered as the README says (the autopilot off, Keypad 6 pressed once or twice, and
// Keypad 4 as often as the line runs through the square, when the ground track points at the
// board), it falls on it.
struct beside_case {
    const char* name;
    double beside;   // ft north of the leg
    int presses;
};

struct WhenTheSquareLiesBesideTheLine : ::testing::TestWithParam<beside_case> {};

TEST_P(WhenTheSquareLiesBesideTheLine, PressesToBankAndToLevelPutTheBombOnTheBoard) {
    const beside_case& c = GetParam();
    temp_dir dir;
    const std::string prepared = game_flying(dir, "train2");
    const std::vector<waypoint> route = own_route(prepared, "train2");
    ASSERT_GE(route.size(), 2u);
    {
        sample_ground ground;
        const double north = route[0].north + c.beside, east = route[0].east - 20000.0;
        start_ownship_flying_at(prepared, "train2", north, east, static_cast<float>(ground.height(north, east) + 1250.0),
                                90.0f, 613.0f, 3000.0f);
    }
    constexpr long AUTOPILOT = 100, WEAPON = 200, RADAR = 1100, TRACK = 1300, OFF = 1400, BANK = 1450;
    const std::string run_in = INSTRUMENT_VIEW + press(AUTOPILOT, "a") + press(WEAPON, "4") + press(RADAR, "r") +
                               press(TRACK, "2");
    const auto fly = [&](const std::string& name, const std::string& keys) {
        return fly_script(game_copy(dir, prepared, name), run_in + keys, {}, SURFACE_SLOTS, FIVE_TICKS_A_PASS);
    };
    const size_t board = FIRST_BOARD - 1;
    const auto released = [&](const flown& f) {
        const std::vector<shot_record> shots = own_shots(f, MK_82_MODEL);
        return shots.size() == 1 ? std::string(debrief_result_name(shots[0].result)) : std::to_string(shots.size()) + " bombs";
    };

    // Left alone: the line passes beside the board, and so does the bomb.
    const flown probe = fly("probe", close_at(4500));
    EXPECT_NEAR(std::hypot(probe.trace.front().slots[board].east - line_at(probe.trace, TRACK).east,
                           probe.trace.front().slots[board].north - line_at(probe.trace, TRACK).north) / 6076.1,
                3.2, 0.1)
        << "the square shows as far out as in the walk-through";
    const long cue = release_tick(probe.trace, board, TRACK);
    ASSERT_GT(cue, 0);
    const flown alone = fly("alone", press(cue, "Enter") + end_mission(cue + 1500));
    ASSERT_EQ(alone.run.exit_code, 3);
    ASSERT_TRUE(alone.scored);
    EXPECT_EQ(released(alone), "GRND");

    // Banked: the line runs through the square as the ground track points at the board.
    std::string bank = press(OFF, "a");
    for (int k = 0; k < c.presses; ++k) bank += press(BANK + 20 * k, "Keypad 6");
    const flown banked = fly("banked", bank + close_at(4500));
    long through = -1;
    for (size_t i = 1; i + 1 < banked.trace.size() && through < 0; ++i) {
        const trace_line& x = banked.trace[i];
        if (x.tick - FLIGHT_START_TICK < BANK) continue;
        const trace_line &a = banked.trace[i - 1], &b = banked.trace[i + 1];
        const double track = std::atan2(b.east - a.east, b.north - a.north);
        const double to_board = std::atan2(x.slots[board].east - x.east, x.slots[board].north - x.north);
        if (track >= to_board) through = x.tick - FLIGHT_START_TICK;
    }
    ASSERT_GT(through, BANK) << "the line never reached the square";
    std::string steer = bank;
    for (int k = 0; k < c.presses; ++k) steer += press(through + 20 * k, "Keypad 4");
    const flown steered_probe = fly("steered_probe", steer + close_at(4500));
    const long steered_cue = release_tick(steered_probe.trace, board, through);
    ASSERT_GT(steered_cue, through);
    const flown steered = fly("steered", steer + press(steered_cue, "Enter") + end_mission(steered_cue + 1500));
    ASSERT_EQ(steered.run.exit_code, 3);
    ASSERT_TRUE(steered.scored);
    EXPECT_EQ(released(steered), "KILL");
}

INSTANTIATE_TEST_SUITE_P(Run_in, WhenTheSquareLiesBesideTheLine,
                         ::testing::Values(beside_case{"400_ft_one_press", 400.0, 1}, beside_case{"800_ft_two_presses", 800.0, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The difficulty as installed.

// A dive into the sea south-west of Gullhaven from 1,500 ft, the stick pushed four steps and
// centred. As installed the aircraft slides on along the water; the weapon and the autopilot keys
// are refused as on the runway, the head-up display warns of the gear, and pulled up as for a
// take-off it flies away. From INTERMEDIATE on the sea destroys it.
struct sea_case {
    difficulty level;
    bool destroyed;
};

struct ADiveIntoTheSea : ::testing::TestWithParam<sea_case> {};

TEST_P(ADiveIntoTheSea, SlidesOnAsInstalled) {
    const sea_case& c = GetParam();
    temp_dir dir;
    const std::string game = game_flying(dir, "train2", [&](settings_block_record& s) { set_difficulty(c.level, s); });
    constexpr double SEA_NORTH = 385354.0, SEA_EAST = 655083.0;
    {
        sample_ground ground;
        ASSERT_EQ(ground.height(SEA_NORTH, SEA_EAST), 0.0) << "the sea";
    }
    start_ownship_flying_at(game, "train2", SEA_NORTH, SEA_EAST, 1500.0f, 225.0f, 500.0f, 3000.0f);
    std::string script;
    for (int k = 0; k < 4; ++k) script += press(100 + 10 * k, "Keypad 8");
    script += press(400, "Keypad 5") + press(2100, "4") + press(2200, "Enter") + press(2500, "a");
    for (int k = 0; k < 8; ++k) script += press(3000 + 15 * k, "Keypad 2");
    const std::vector<std::string> wheels = {"WT ON WHEELS LOCK", "> REQ DENIED <"};
    std::vector<look> looks;
    if (!c.destroyed) {
        looks = {{"weapon", 2220, {}, "", {"WPN SYS MSG:", wheels[0], wheels[1]}},
                 {"autopilot", 2520, {}, "", {"AP SYS MSG:", wheels[0], wheels[1]}}};
    }
    const flown f = fly_script(game, script + close_at(4500), looks, 0);
    const std::vector<trace_line>& t = f.trace;
    const auto down = std::find_if(t.begin(), t.end(), [](const trace_line& x) { return x.altitude < 20.0; });
    ASSERT_NE(down, t.end()) << "never reached the sea";
    if (c.destroyed) {
        EXPECT_TRUE(std::any_of(down, t.end(), [](const trace_line& x) { return x.flight_over == 1 && x.entity_state != 1; }))
            << "the flight goes on";
        return;
    }
    ASSERT_EQ(f.run.exit_code, 0) << f.run.out << f.run.err;
    expect_looks(f, looks);
    const trace_line& sliding = line_at(t, 2800);
    EXPECT_EQ(sliding.entity_state, 1);
    EXPECT_LT(sliding.altitude, 20.0) << "on the water";
    EXPECT_GT(knots(sliding.speed), 300.0) << "sliding on";
    EXPECT_GT(t.back().altitude, 500.0) << "pulled up";
    EXPECT_EQ(t.back().entity_state, 1);
}

INSTANTIATE_TEST_SUITE_P(TheDifficultyAsInstalled, ADiveIntoTheSea,
                         ::testing::Values(sea_case{{"installed", std::nullopt}, false},
                                           sea_case{{"intermediate", PRESET_INTERMEDIATE}, true}),
                         [](const auto& info) { return std::string(info.param.level.name); });

// A minute of flight with three flares and three chaff: as installed the fuel is not burnt and
// the chaff and flares are not counted down; the TRAINING preset burns and counts them.
struct spending_case {
    difficulty level;
    bool counted;
};

struct FuelAndCountermeasures : ::testing::TestWithParam<spending_case> {};

TEST_P(FuelAndCountermeasures, AreSpentOnlyWhenTheirOptionsAreOn) {
    const spending_case& c = GetParam();
    temp_dir dir;
    const std::string game = game_flying(dir, "train2", [&](settings_block_record& s) { set_difficulty(c.level, s); });
    start_ownship_flying_at(game, "train2", 946605.0, 500000.0, 3000.0f, 90.0f, 600.0f, 3000.0f);
    std::string script = save_and_continue(100);
    for (int k = 0; k < 3; ++k) script += press(600 + 100 * k, "f") + press(650 + 100 * k, "c");
    const flown f = fly_script(game, script + save_and_continue(6500) + end_mission(7000), {}, 0);
    ASSERT_EQ(f.run.exit_code, 3) << f.run.out << f.run.err;
    ASSERT_EQ(f.saves.size(), 2u);
    const instrument_record &before = f.saves[0].instrument, &after = f.saves[1].instrument;
    EXPECT_EQ(after.total_fuel < before.total_fuel, c.counted) << before.total_fuel << " " << after.total_fuel;
    EXPECT_EQ(before.flare_count - after.flare_count, c.counted ? 3 : 0);
    EXPECT_EQ(before.chaff_count - after.chaff_count, c.counted ? 3 : 0);
}

INSTANTIATE_TEST_SUITE_P(TheDifficultyAsInstalled, FuelAndCountermeasures,
                         ::testing::Values(spending_case{{"installed", std::nullopt}, false},
                                           spending_case{{"training", PRESET_TRAINING}, true}),
                         [](const auto& info) { return std::string(info.param.level.name); });

// ---- Your first kill.

struct FirstKillWalk : ::testing::TestWithParam<int> {};

// FURBALL as installed: the radar on, the missile override a couple of seconds later and the
// launch once the target is in range, a few seconds after that, each up to two seconds either way.
TEST_P(FirstKillWalk, EndsInAHit) {
    const std::vector<std::string> keys = {"r", "Alt+D", "Enter"};
    ASSERT_EQ(readme_steps("Your first kill"), keys);
    hand h(GetParam());
    const long radar = 300 + h.offset(SPREAD);
    const long override_key = std::max(radar + 200 + h.offset(SPREAD), radar + 20);
    const long launch = std::max(override_key + 300 + h.offset(SPREAD), override_key + 20);
    temp_dir dir;
    const std::string game = furball(dir, {"installed", std::nullopt});
    const std::string script = INSTRUMENT_VIEW + press(radar, keys[0]) + press(override_key, keys[1]) +
                               press(launch, keys[2]) + end_mission(launch + 7500);
    const flown f = fly_script(game, script, {}, 0, FIVE_TICKS_A_PASS);
    ASSERT_EQ(f.run.exit_code, 3) << f.run.out << f.run.err;
    ASSERT_TRUE(f.scored);
    const std::vector<shot_record> shots = own_shots(f, AIM_120_MODEL);
    ASSERT_EQ(shots.size(), 1u);
    const std::string result = debrief_result_name(shots[0].result);
    EXPECT_TRUE(result == "KILL" || result == "HIT") << result << " from " << shots[0].range / 6076.1 << " nm";
    EXPECT_STREQ(debrief_type_name(shots[0].target_type), "SU27");
}

INSTANTIATE_TEST_SUITE_P(Variants, FirstKillWalk, ::testing::Range(0, 20));

}  // namespace
