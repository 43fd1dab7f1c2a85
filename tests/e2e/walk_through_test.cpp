// The README's walk-throughs of a first bomb and a first kill, flown as many players fly them:
// each step is pressed at a moment drawn up to two seconds before or after the moment the step
// names, as that moment came in the player's own flight, and the flights must end in a hit all the
// same: every kill, and the bombs in 27 flights of 30 or more. The bomb's release is a stick of
// five bombs, Enter once a second: its first press is drawn up to two seconds either way like
// every other step, and each press up to 0.3 s off its second. A single bomb would not do: at the
// run-in's 295 knots one released two seconds off falls 1,000 ft from where it was aimed, beyond
// its blast of 300 ft. Nor can the stick hit every time: two presses that drift 1.2 s apart leave
// a gap between their bombs wider than two blasts.
#include "sanitized.h"
#include "walk_through.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <map>
#include <optional>
#include <random>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A player's moment: up to two seconds before or after the moment the step names.
constexpr long SPREAD = 200;
// The stick: five presses of Enter a second apart, each up to 0.3 s before or after its second.
constexpr int STICK = 5;
constexpr long STICK_APART = 100, PRESS_SPREAD = 30;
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
// The range, nm, at which a player sees the head-up display's range to waypoint 1 read 4: a pass
// or two after it has first read 4, at 5 nm, at the time compression of the way back.
constexpr double READS_4 = 4.9;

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

// Steps 1 to 14 of "Your first bomb", from the runway to the throttle step as the aircraft turns
// round west of waypoint 1. Most moments that are no cue of the flight are times after the step
// before, as the README gives them; the "as the range reads 4" out west is flown so too, as a
// player counting would: its key comes within seconds of it, since nothing before it varies the
// time the westward leg takes by more than a second, and nothing after depends on it but where
// the aircraft turns round.
const std::vector<walk_step>& steps_to_the_turn() {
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
        {"-", 2, 10, "twice", 200},
    };
    return steps;
}
// Steps 15 to 20, whose moments come from a flight of the keys before them, and the words of each
// that name its moment.
const std::vector<std::pair<std::string, std::string>> RUN_IN_STEPS = {
    {"q", "range reads 4"}, {"4", "CCIP"}, {"r", "range reads 1"}, {"2", "FTT"}, {"w", "range reads 1.5"}, {"Enter", "00:01"}};

// Where the steps the checks look at stand among the moments, counted from 0.
constexpr size_t STEP_STICK_CENTRED = 3, STEP_AUTOPILOT = 6, STEP_NAV_PAGE = 9, STEP_TURN_WEST = 10,
                 STEP_TACAN_OFF = 11, STEP_TACAN_BACK = 12, STEP_TIME_AS_BEFORE = 14, STEP_WEAPON = 15,
                 STEP_RADAR = 16, STEP_TRACK = 17, STEP_NEXT_WAYPOINT = 18;

// How the bombs go: the README's stick of five, or a single bomb at the moment a bomb released
// falls on the board (moved by an offset) or as the time to the release first reads "00:00".
enum class release_as { stick, one_bomb, one_bomb_as_00_00 };

// A variant's moments and flight.
struct bomb_walk {
    std::string failed;               // what went wrong before the flight could be judged
    std::vector<long> moments;        // the tick of each step's first press, in the README's order
    std::vector<long> drops;          // the ticks of the presses of Enter
    flown f;
    std::vector<waypoint> route;
    double slowest = 0.0;             // kt, the slowest in the turn round west of waypoint 1
    double steepest = 0.0;            // degrees, the steepest bank in it
};

// A player who nudges the stick on the way out west switches the autopilot off and on around it:
// the aircraft then flies out a little off the line through waypoint 1, and the autopilot turns
// round towards the line, to the left after a nudge to the right and the other way about. Without
// a nudge the bearing back is the heading's exact reverse, and which way it turns is decided in
// the last bits of a float: left in every flight tried.
const char* nudge_of(int variant) { return variant % 3 == 1 ? "Keypad 4" : variant % 3 == 2 ? "Keypad 6" : nullptr; }

// How a flight of the walk-through goes beyond the keys: how the bombs go, at what difficulty,
// whether a mission save from the pause menu follows once they have fallen, and what dumps of the
// screen to take (the cockpit is then shown as the player sees it).
struct bomb_flight {
    release_as as = release_as::stick;
    long offset = 0;   // ticks, for one bomb at the moment
    difficulty level{"installed", std::nullopt};
    bool saved = false;
    std::function<std::vector<look>(const bomb_walk& w)> looks_of = nullptr;
    bool to_the_turn = false;   // flown only until the aircraft has turned round west of waypoint 1
};

bomb_walk fly_the_bomb_walk(int variant, const bomb_flight& how = {}) {
    const release_as as = how.as;
    const auto& looks_of = how.looks_of;
    bomb_walk w;
    temp_dir dir;
    const std::string prepared = game_flying(dir, "train2", [&](settings_block_record& s) { set_difficulty(how.level, s); });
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
    for (const walk_step& s : steps_to_the_turn()) {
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
        if (w.moments.size() - 1 == STEP_TACAN_OFF) {
            if (const char* nudge = nudge_of(variant)) {
                keys.add(moment + 300, "a");
                keys.add(moment + 320, nudge);
                keys.add(moment + 400, "a");
            }
        }
        before = moment;
    }

    // The run-in's moments, from a flight of the keys so far that returns the time to its normal
    // rate 30 s after the throttle step, some 8 to 12 nm short of waypoint 1 and well before the
    // range reads 4, and, with TACAN off from 3 s after, flies on straight over waypoint 1 and the
    // first board. The flight pressing q as the range reads 4 flies the same path in the same
    // simulated time: a moment of the run-in comes four ticks earlier in it for each tick q comes
    // later. The walk-through steers to waypoint 2 over waypoint 1, a turn of a few degrees that
    // moves the moment of the release by less than a pass; each flight's own moments are checked
    // below.
    const long normal_rate = before + 3000;
    // The turn round comes between TACAN back on and the time running as before: its slowest speed
    // and its steepest bank, the same in every flight of the keys so far.
    const auto turn_round = [&](const std::vector<trace_line>& t) {
        w.slowest = 1.0e9;
        for (const trace_line& x : t)
            if (x.tick - FLIGHT_START_TICK > w.moments[STEP_TACAN_BACK] && x.tick - FLIGHT_START_TICK < normal_rate)
                w.steepest = std::max(w.steepest, std::fabs(x.roll)), w.slowest = std::min(w.slowest, knots(x.speed));
    };
    if (how.to_the_turn) {
        turn_round(fly_script(game_copy(dir, prepared, "turn"), view + keys.script + close_at(normal_rate), {}, 0,
                              FIVE_TICKS_A_PASS)
                       .trace);
        return w;
    }
    const std::vector<trace_line> run_in =
        fly_script(game_copy(dir, prepared, "run_in"),
                   view + keys.script + press(normal_rate, "q") + press(normal_rate + 300, "t") + close_at(normal_rate + 17500),
                   {}, SURFACE_SLOTS, FIVE_TICKS_A_PASS)
            .trace;
    turn_round(run_in);
    const waypoint first = w.route[0];
    const auto board_nm = [](const trace_line& t) {
        const slot_line& b = t.slots[FIRST_BOARD - 1];
        return std::sqrt(std::pow(b.north - t.north, 2) + std::pow(b.east - t.east, 2) + std::pow(b.altitude - t.altitude, 2)) /
               6076.1;
    };
    const long reads_4 = first_tick(run_in, normal_rate, [&](const trace_line& t) { return nm_from(t, first) < READS_4; });
    if (reads_4 < normal_rate + 50) return w.failed = "the range read 4 before the time ran as before", w;
    const long time_as_before = std::max(normal_rate + (reads_4 - normal_rate) / 5 + h.offset(SPREAD), keys.last + 20);
    keys.add(time_as_before, "q");
    const long moved = 4 * (time_as_before - normal_rate);
    const long weapon = std::max(time_as_before + 200 + h.offset(SPREAD), keys.last + 20);
    keys.add(weapon, "4");
    const long in_probe_range_1 = first_tick(run_in, reads_4, [&](const trace_line& t) { return nm_from(t, first) < 2.0; });
    const long in_probe_target_1_5 = first_tick(run_in, in_probe_range_1, [&](const trace_line& t) { return board_nm(t) < 1.55; });
    const release_readout in_probe = bomb_readout(run_in, FIRST_BOARD - 1, in_probe_target_1_5);
    const auto found = [&](long tick) { return tick < 0 ? -1 : tick - moved; };
    const long range_1 = found(in_probe_range_1), target_1_5 = found(in_probe_target_1_5);
    const release_readout readout{found(in_probe.one), found(in_probe.zero), found(in_probe.out)};
    if (range_1 < 0 || target_1_5 < 0 || readout.one < 0 || readout.out < 0) return w.failed = "no run-in", w;
    w.moments.insert(w.moments.end(), {time_as_before, weapon});

    const long radar = std::max(range_1 + h.offset(SPREAD), keys.last + 20);
    keys.add(radar, "r");
    const long track = std::max(radar + 300 + h.offset(SPREAD), radar + 20);
    keys.add(track, "2");
    const long step = std::max(target_1_5 + h.offset(SPREAD), keys.last + 20);
    keys.add(step, "w");
    if (as == release_as::stick) {
        // The first as the time to the release turns 00:01, two seconds before the moment a bomb
        // released falls on the board, then once a second.
        const long first_press = readout.one + h.offset(SPREAD);
        for (int k = 0; k < STICK; ++k) {
            const long drop = std::max(first_press + k * STICK_APART + h.offset(PRESS_SPREAD), keys.last + 20);
            keys.add(drop, "Enter");
            w.drops.push_back(drop);
        }
    } else {
        // A single bomb's moment matters to a tenth of a second: from a flight of every key but
        // the release, the same up to it.
        const std::vector<trace_line> all_but_the_release =
            fly_script(game_copy(dir, prepared, "all_but_the_release"), view + keys.script + close_at(readout.out + 300), {},
                       SURFACE_SLOTS, FIVE_TICKS_A_PASS)
                .trace;
        const release_readout exact = bomb_readout(all_but_the_release, FIRST_BOARD - 1, step);
        if (exact.zero < 0 || exact.out < 0) return w.failed = "no release", w;
        const long drop = std::max(as == release_as::one_bomb ? exact.out - 1 + how.offset : exact.zero, keys.last + 20);
        keys.add(drop, "Enter");
        w.drops.push_back(drop);
    }
    w.moments.insert(w.moments.end(), {radar, track, step, w.drops.front()});
    // The bombs take some nine seconds to fall.
    const long fallen = w.drops.back() + 1200;
    const std::string end = how.saved ? save_and_continue(fallen) + end_mission(fallen + SAVE_TICKS + 300) : end_mission(fallen + 300);
    w.f = fly_script(game_copy(dir, prepared, "walk"), (looks_of ? "" : view) + keys.script + end,
                     looks_of ? looks_of(w) : std::vector<look>{}, SURFACE_SLOTS, FIVE_TICKS_A_PASS);
    return w;
}

// What the flight of a variant did, read from its trace and its pilot file.
struct bomb_outcome {
    std::string result;           // the best of the bombs' results at the first board, or what went wrong
    std::vector<float> misses;    // ft, each bomb's, as the shot log has them
    size_t nearest = 0;           // the bomb that fell nearest, from 0
    char turned = '?';            // which way the autopilot turned round west of waypoint 1
    double run_in = 0.0;          // the heading as the radar went on
    double speed = 0.0;           // kt, as the radar went on
    double abeam = 0.0;           // ft north of the leg, passing the first board
    long started = 0;             // the first press, ticks after the time to the release turned 00:01
    long released = 0;            // the middle press, ticks after the moment a bomb released falls on the board
    long nearest_press = 0;       // the press nearest that moment, ticks after it
    long range_1 = 0, target_1_5 = 0;   // ticks after the moments they name
    double reads_4 = 0.0;         // nm to waypoint 1 as the time ran as before
    double late_4 = 0.0;          // how far the aircraft flew in two seconds before that, nm
    double slowest = 0.0;         // kt, the slowest in the turn round west of waypoint 1
    double steepest = 0.0;        // degrees, the steepest bank in it
};

bomb_outcome judge(const bomb_walk& w) {
    bomb_outcome o;
    o.slowest = w.slowest;
    o.steepest = w.steepest;
    if (!w.failed.empty()) return o.result = w.failed, o;
    if (w.f.run.exit_code != 3) return o.result = "exit code " + std::to_string(w.f.run.exit_code) + ": " + w.f.run.err, o;
    const std::vector<trace_line>& t = w.f.trace;
    const size_t board = FIRST_BOARD - 1;
    const std::vector<long>& m = w.moments;
    for (const trace_line& x : t)
        if (x.tick - FLIGHT_START_TICK > m[STEP_TACAN_BACK] && std::fabs(x.roll) > 20.0) {
            o.turned = x.roll < 0.0 ? 'L' : 'R';
            break;
        }
    o.run_in = line_at(t, m[STEP_RADAR]).heading;
    o.speed = knots(line_at(t, m[STEP_RADAR]).speed);
    for (const trace_line& x : t)
        if (x.tick - FLIGHT_START_TICK > m[STEP_RADAR] && x.east >= x.slots[board].east) {
            o.abeam = x.north - x.slots[board].north;
            break;
        }
    // The moments the run-in's steps name, as they came in this flight.
    const release_readout readout = bomb_readout(t, board, m[STEP_NEXT_WAYPOINT]);
    o.started = w.drops.front() - readout.one;
    o.released = w.drops[w.drops.size() / 2] - (readout.out - 1);
    o.nearest_press = w.drops.front() - (readout.out - 1);
    for (long drop : w.drops)
        if (std::labs(drop - (readout.out - 1)) < std::labs(o.nearest_press)) o.nearest_press = drop - (readout.out - 1);
    // The time ran five times as fast as the range first read 4 (under 5 nm), so two seconds of the
    // player's were ten of the flight's.
    const trace_line& q = line_at(t, m[STEP_TIME_AS_BEFORE]);
    o.reads_4 = nm_from(q, w.route[0]);
    o.late_4 = 10.0 * q.speed / 6076.1;
    o.range_1 = m[STEP_RADAR] - first_tick(t, m[STEP_WEAPON], [&](const trace_line& x) { return nm_from(x, w.route[0]) < 2.0; });
    o.target_1_5 = m[STEP_NEXT_WAYPOINT] - first_tick(t, m[STEP_WEAPON], [&](const trace_line& x) {
                       const slot_line& b = x.slots[board];
                       return std::sqrt(std::pow(b.north - x.north, 2) + std::pow(b.east - x.east, 2) +
                                        std::pow(b.altitude - x.altitude, 2)) / 6076.1 < 1.55;
                   });
    if (!w.f.scored) return o.result = "no flight in the pilot file", o;
    const std::vector<shot_record> shots = own_shots(w.f, MK_82_MODEL);
    if (shots.size() != w.drops.size())
        return o.result = std::to_string(shots.size()) + " bombs of " + std::to_string(w.drops.size()), o;
    const auto rank = [](const std::string& r) { return r == "KILL" ? 2 : r == "HIT" ? 1 : 0; };
    for (size_t k = 0; k < shots.size(); ++k) {
        o.misses.push_back(shots[k].miss_distance);
        if (shots[k].miss_distance < shots[o.nearest].miss_distance) o.nearest = k;
        std::string result = debrief_result_name(shots[k].result);
        if (shots[k].target_entity != FIRST_BOARD) result += std::string(" at ") + debrief_type_name(shots[k].target_type);
        if (o.result.empty() || rank(result) > rank(o.result)) o.result = result;
    }
    return o;
}

std::string summary_of(const bomb_outcome& o) {
    std::string misses;
    for (float m : o.misses) {
        if (!misses.empty()) misses += ' ';
        misses += std::to_string(std::lround(m));
    }
    char text[512];
    std::snprintf(text, sizeof text,
                  "%s, nearest bomb %zu of %zu at %.0f ft (misses %s ft); turned round %c at %.0f kt at the slowest, "
                  "run-in heading %.1f at %.0f kt, %+.0f ft abeam the board; time as before at %.1f nm; first press %+.2f s "
                  "from 00:01, middle press %+.2f s from the cue, nearest %+.2f s",
                  o.result.c_str(), o.nearest + 1, o.misses.size(), o.misses.empty() ? 0.0 : o.misses[o.nearest],
                  misses.c_str(), o.turned, o.slowest, o.run_in, o.speed, o.abeam, o.reads_4, static_cast<double>(o.started) / 100.0,
                  static_cast<double>(o.released) / 100.0, static_cast<double>(o.nearest_press) / 100.0);
    return text;
}

// Of the thirty variants three may miss; the README's "29 tries out of 30" is what they fly.
constexpr int VARIANTS = 30, MISSES_ALLOWED = 3;
// Under a sanitizer every tenth variant, which may miss in the same proportion: the flights are the
// release build's, and all thirty there take a sanitized binary some twenty minutes.
constexpr int VARIANT_STRIDE = SANITIZED ? 10 : 1;

// The slowest speeds of the turn round that step 14 gives, knots, in the order it gives them: as
// installed, at TRAINING, with the FLIGHT realism at MED and at HI.
enum turn_bracket : size_t { TURN_INSTALLED, TURN_TRAINING, TURN_FLIGHT_MED, TURN_FLIGHT_HI, TURN_BRACKETS };
struct knots_between {
    double low, high;
};
std::vector<knots_between> step_14_speeds() {
    const std::vector<std::string> texts = readme_step_texts("Your first bomb");
    std::vector<knots_between> speeds;
    if (texts.size() <= STEP_TACAN_BACK + 1) return speeds;
    const std::string& text = texts[STEP_TACAN_BACK + 1];
    const std::regex between("between ([0-9]+) and ([0-9]+)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), between); it != std::sregex_iterator(); ++it)
        speeds.push_back({std::stod((*it)[1].str()), std::stod((*it)[2].str())});
    return speeds;
}

// ---- Flights side by side.

// One variant's flight judged, as the child process that flew it hands it over: what went wrong
// before the flight could be judged (or in the child), the exit code of the walk's flight, what
// its keys and the flight did, and whether the stick hit.
struct variant_flown {
    int variant = 0;
    std::string failed;
    int exit_code = -1;
    bomb_outcome o;
    bool hit() const { return o.result == "KILL" || o.result == "HIT"; }
};

// A variant's outcome as text, a value a line, the texts quoted, the numbers to the last digit.
void write_flown(const std::string& path, const variant_flown& v) {
    std::ofstream out(path);
    const bomb_outcome& o = v.o;
    out << std::setprecision(17) << v.variant << "\n" << std::quoted(v.failed) << "\n" << v.exit_code << "\n"
        << std::quoted(o.result) << "\n" << o.misses.size() << "\n";
    for (float m : o.misses) out << m << "\n";
    out << o.nearest << "\n" << o.turned << "\n" << o.run_in << "\n" << o.speed << "\n" << o.abeam << "\n"
        << o.started << "\n" << o.released << "\n" << o.nearest_press << "\n" << o.range_1 << "\n" << o.target_1_5
        << "\n" << o.reads_4 << "\n" << o.late_4 << "\n" << o.slowest << "\n" << o.steepest << "\n";
}

bool read_flown(const std::string& path, variant_flown& v) {
    std::ifstream in(path);
    bomb_outcome& o = v.o;
    size_t count = 0;
    in >> v.variant >> std::quoted(v.failed) >> v.exit_code >> std::quoted(o.result) >> count;
    o.misses.assign(std::min<size_t>(count, 64), 0.0f);
    for (float& m : o.misses) in >> m;
    in >> o.nearest >> o.turned >> o.run_in >> o.speed >> o.abeam >> o.started >> o.released >> o.nearest_press >>
        o.range_1 >> o.target_1_5 >> o.reads_4 >> o.late_4 >> o.slowest >> o.steepest;
    return static_cast<bool>(in);
}

// The cores this process may run on.
size_t cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<size_t>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

// Each variant flown by `fly` in a child process of its own, as many side by side as this process
// has cores. A variant's flights are a chain of whole-program runs, one after another, each on a
// core of its own: side by side the test takes about as long as its slowest few chains, not as
// long as all of them. A child hands its outcome back in a file; one that ends without it is a
// variant that failed, and says how its child ended.
std::vector<variant_flown> fly_side_by_side(const std::vector<int>& variants, const std::function<variant_flown(int)>& fly) {
    temp_dir outcomes;
    const auto outcome_of = [&](int variant) { return outcomes.file(std::to_string(variant)); };
    std::map<pid_t, int> running;   // child, variant
    std::map<int, std::string> ended;   // variant, how its child ended without an outcome
    const auto reap = [&] {
        int status = 0;
        const pid_t pid = waitpid(-1, &status, 0);
        if (pid < 0) {
            for (const auto& [child, variant] : running) ended[variant] = "its child could not be waited for";
            running.clear();
            return;
        }
        const auto it = running.find(pid);
        if (it == running.end()) return;
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ended[it->second] = WIFSIGNALED(status) ? "its child ended by signal " + std::to_string(WTERMSIG(status))
                                                    : "its child ended with exit code " + std::to_string(WEXITSTATUS(status));
        running.erase(it);
    };
    const size_t side_by_side = cores();
    for (int variant : variants) {
        while (running.size() >= side_by_side) reap();
        std::fflush(stdout);
        std::fflush(stderr);
        const pid_t pid = fork();
        if (pid == 0) {
            variant_flown v = fly(variant);
            if (::testing::Test::HasFailure()) v.failed += " (a check in the flight failed, above)";
            const std::string path = outcome_of(variant);
            write_flown(path + ".part", v);
            std::filesystem::rename(path + ".part", path);
            std::fflush(stdout);
            _exit(0);
        }
        if (pid < 0) ended[variant] = "no child could be started";
        else running[pid] = variant;
    }
    while (!running.empty()) reap();

    std::vector<variant_flown> flown;
    for (int variant : variants) {
        variant_flown v;
        if (!read_flown(outcome_of(variant), v)) {
            v = variant_flown{};
            v.variant = variant;
            v.failed = ended.count(variant) != 0 ? ended[variant] : "its child left no outcome";
            v.o.result = v.failed;
        }
        flown.push_back(std::move(v));
    }
    return flown;
}

// Thirty variants, each pressing every key at a moment drawn up to two seconds either way from the
// moment the README names, the stick's first press too, and each press of the stick up to 0.3 s
// off its second; a third with a nudge on the way out that turns the aircraft round to the right
// and a third with one that turns it to the left. A stick misses only when its presses either side
// of the moment drift apart, so the count is the property, not each flight: all but three of the
// thirty hit. FirstBombAsTheReadme flies the one that presses every key at its moment. The variants
// fly side by side, each in a process of its own.
TEST(FirstBombWalk, HitsInAllButAFewOfThirtyTries) {
    std::vector<int> variants;
    for (int variant = VARIANT_STRIDE; variant <= VARIANTS; variant += VARIANT_STRIDE) variants.push_back(variant);
    const std::vector<variant_flown> flown = fly_side_by_side(variants, [](int variant) {
        const bomb_walk w = fly_the_bomb_walk(variant);
        return variant_flown{variant, w.failed, w.f.run.exit_code, judge(w)};
    });
    const std::vector<knots_between> turn = step_14_speeds();
    ASSERT_EQ(turn.size(), static_cast<size_t>(TURN_BRACKETS)) << "step 14's slowest speeds";
    std::string missed;
    int misses = 0;
    for (const variant_flown& v : flown) {
        const bomb_outcome& o = v.o;
        const std::string summary = "variant " + std::to_string(v.variant) + ": " + summary_of(o);
        RecordProperty("variant_" + std::to_string(v.variant), summary);
        if (!v.hit()) ++misses, missed += "\n  " + summary;
        ASSERT_TRUE(v.failed.empty()) << summary;
        ASSERT_EQ(v.exit_code, 3) << summary;
        ASSERT_EQ(o.misses.size(), static_cast<size_t>(STICK)) << summary;
        // The turn round west of waypoint 1 at its slowest, as step 14 gives it.
        EXPECT_GE(o.slowest, turn[TURN_INSTALLED].low) << summary;
        EXPECT_LE(o.slowest, turn[TURN_INSTALLED].high) << summary;
        // The run-in's keys went within their spread of the moments their steps name as those
        // came in this very flight, not only in the one that flew on straight: the stick's first
        // press within two seconds of the time turning 00:01, and 0.3 s more off its beat.
        EXPECT_LE(std::labs(o.started), SPREAD + PRESS_SPREAD + 10) << summary;
        EXPECT_LE(std::labs(o.range_1), SPREAD + 10) << summary;
        EXPECT_LE(std::labs(o.target_1_5), SPREAD + 10) << summary;
        EXPECT_NEAR(o.reads_4, READS_4, o.late_4 * 1.05)
            << "the time ran as before within two seconds of the range reading 4; " << summary;
        EXPECT_NE(o.turned, '?') << summary;
        if (const char* nudge = nudge_of(v.variant)) {
            EXPECT_EQ(o.turned, std::string(nudge) == "Keypad 4" ? 'R' : 'L') << nudge << "; " << summary;
        }
    }
    const int allowed = MISSES_ALLOWED * static_cast<int>(flown.size()) / VARIANTS;
    EXPECT_LE(misses, allowed) << misses << " of " << flown.size() << " variants missed:" << missed;
}

// Step 14's slowest speeds at the difficulties its bracket names: a few variants of the steps to
// the turn round at each, side by side. The FLIGHT realism at MED is the same from ROOKIE to
// EXPERIENCED; the fuel burns from TRAINING on and lightens the aircraft.
struct turn_preset {
    turn_bracket bracket;
    difficulty level;
};
const turn_preset TURN_PRESETS[] = {{TURN_TRAINING, {"training", PRESET_TRAINING}},
                                    {TURN_FLIGHT_MED, {"rookie", PRESET_ROOKIE}},
                                    {TURN_FLIGHT_HI, {"ace", PRESET_ACE}}};
// Under a sanitizer one variant at each.
constexpr int TURN_VARIANTS = SANITIZED ? 1 : 4;

TEST(FirstBombWalk, TheTurnRoundSlowsAsStep14SaysAtEachDifficulty) {
    const std::vector<knots_between> turn = step_14_speeds();
    ASSERT_EQ(turn.size(), static_cast<size_t>(TURN_BRACKETS)) << "step 14's slowest speeds";
    std::vector<int> flights;   // a preset's row times 100 plus the variant
    for (size_t row = 0; row < std::size(TURN_PRESETS); ++row)
        for (int variant = 0; variant < TURN_VARIANTS; ++variant) flights.push_back(static_cast<int>(row) * 100 + variant);
    const std::vector<variant_flown> flown = fly_side_by_side(flights, [](int flight) {
        bomb_flight how;
        how.level = TURN_PRESETS[static_cast<size_t>(flight / 100)].level;
        how.to_the_turn = true;
        const bomb_walk w = fly_the_bomb_walk(flight % 100, how);
        return variant_flown{flight, w.failed, w.f.run.exit_code, judge(w)};
    });
    for (const variant_flown& v : flown) {
        const turn_preset& p = TURN_PRESETS[static_cast<size_t>(v.variant / 100)];
        const std::string summary = std::string(p.level.name) + ", variant " + std::to_string(v.variant % 100) + ": " +
                                    std::to_string(v.o.slowest) + " kt at the slowest, banked " +
                                    std::to_string(v.o.steepest) + " degrees at the steepest";
        ASSERT_TRUE(v.failed.empty()) << summary << "; " << v.failed;
        EXPECT_GT(v.o.steepest, 60.0) << summary;
        EXPECT_GE(v.o.slowest, turn[p.bracket].low) << summary;
        EXPECT_LE(v.o.slowest, turn[p.bracket].high) << summary;
    }
    // The bracket names the difficulties in its order.
    const std::string text = readme_step_texts("Your first bomb")[STEP_TACAN_BACK + 1];
    const size_t training = text.find("at TRAINING"), med = text.find("at MED, from ROOKIE on"), hi = text.find("at HI, at ACE");
    EXPECT_LT(training, med);
    EXPECT_LT(med, hi);
    EXPECT_NE(hi, std::string::npos);
}

// Where each of the ownship's MK-82s met the ground, in the order they left: the last place the
// trace shows each among the weapon slots.
std::vector<slot_line> bomb_impacts(const std::vector<trace_line>& t) {
    std::vector<std::pair<long, slot_line>> fell;
    for (size_t k = SURFACE_SLOTS; k < slot_count(SURFACE_SLOTS); ++k) {
        long since = -1;
        slot_line last{};
        for (const trace_line& x : t) {
            const slot_line& s = x.slots[k];
            const bool bomb = s.cls == ENTITY_BOMB && s.vm == MK_82_MODEL;
            if (bomb && since < 0) since = x.tick;
            if (bomb) last = s;
            if (!bomb && since >= 0) fell.emplace_back(since, last), since = -1;
        }
        if (since >= 0) fell.emplace_back(since, last);
    }
    std::sort(fell.begin(), fell.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<slot_line> impacts;
    for (const auto& f : fell) impacts.push_back(f.second);
    return impacts;
}

// The walk-through with every key at the moment its step names: the steps are the README's, in its
// order; what each says to look for is on the screen; the figures it gives are the flight's; and
// the stick puts its third bomb on the first board, at TRAINING too, where the count of bombs goes
// down. A single bomb released within half a second of the moment still falls on it; released as
// the time first reads "00:00", a second early, it falls short.
struct nominal_release {
    const char* name;
    release_as as;
    long offset;   // ticks, for one bomb: after the moment a bomb released falls on the board
    std::optional<int> preset;
};

struct FirstBombAsTheReadme : ::testing::TestWithParam<nominal_release> {};

constexpr screen_area RIGHT_DISPLAY{445, 330, 610, 480};

TEST_P(FirstBombAsTheReadme, Says) {
    const nominal_release& c = GetParam();
    std::vector<std::pair<std::string, std::string>> steps;
    for (const walk_step& s : steps_to_the_turn()) steps.emplace_back(s.key, s.says);
    steps.insert(steps.end(), RUN_IN_STEPS.begin(), RUN_IN_STEPS.end());
    std::vector<std::string> keys;
    for (const auto& s : steps) keys.push_back(s.first);
    ASSERT_EQ(readme_steps("Your first bomb"), keys);
    const std::vector<std::string> texts = readme_step_texts("Your first bomb");
    for (size_t i = 0; i < steps.size(); ++i) EXPECT_NE(texts[i].find(steps[i].second), std::string::npos) << texts[i];

    const bool looking = c.as == release_as::stick && !c.preset;
    const auto looks_of = [](const bomb_walk& w) {
        const std::vector<long>& m = w.moments;
        return std::vector<look>{
            {"nav_page", m[STEP_NAV_PAGE] + 60, {"5X"}, ""},
            {"turn_west", m[STEP_TURN_WEST] + 40, {"42?1"}, ""},
            {"weapon", m[STEP_WEAPON] + 60, {"CCIP", "MK82"}, ""},
            {"ground_map", m[STEP_RADAR] + 150, {"CCIP", "MK82"}, "GM"},
            {"tracking", m[STEP_TRACK] + 150, {"CCIP", "00:"}, "FTT"},
            {"first_press", w.drops[0] + 1, {"CCIP", "00:01"}, "FTT"},
            {"second_press", w.drops[1] + 1, {"CCIP", "00:00"}, "FTT"},
            {"third_press", w.drops[2] + 6, {"CCIP"}, "FTT"},
        };
    };
    bomb_flight how{.as = c.as, .offset = c.offset, .level = {c.name, c.preset}, .saved = c.as == release_as::stick};
    if (looking) how.looks_of = looks_of;
    const bomb_walk w = fly_the_bomb_walk(0, how);
    const bomb_outcome o = judge(w);
    ASSERT_TRUE(w.failed.empty()) << w.failed;
    ASSERT_EQ(w.f.run.exit_code, 3) << w.f.run.out << w.f.run.err;
    const std::vector<trace_line>& t = w.f.trace;
    const std::vector<long>& m = w.moments;
    const std::vector<slot_line> impacts = bomb_impacts(t);
    ASSERT_EQ(impacts.size(), w.drops.size());
    const slot_line& board = t.back().slots[FIRST_BOARD - 1];
    if (c.as != release_as::stick) {
        if (c.as == release_as::one_bomb_as_00_00) {
            // A second early: short of the board along the run-in, beyond the blast.
            EXPECT_EQ(o.result, "GRND") << summary_of(o);
            EXPECT_NEAR(board.east - impacts[0].east, 500.0, 50.0);
        } else {
            EXPECT_EQ(o.released, c.offset) << "released as meant";
            EXPECT_TRUE(o.result == "KILL" || o.result == "HIT") << summary_of(o);
        }
        return;
    }

    // The stick: five bombs, a second apart, about 500 ft apart on the ground along the run-in as
    // installed, the third on the board. At TRAINING, where the fuel burns, the run-in is flown at
    // some 306 knots and the bombs fall a little further apart.
    ASSERT_EQ(w.drops.size(), static_cast<size_t>(STICK));
    EXPECT_EQ(o.result, "KILL") << summary_of(o);
    EXPECT_EQ(o.nearest, 2u) << summary_of(o);
    for (size_t k = 1; k < impacts.size(); ++k) {
        EXPECT_NEAR(impacts[k].east - impacts[k - 1].east, c.preset ? 535.0 : 500.0, 25.0) << k;
        EXPECT_NEAR(impacts[k].north, board.north, 50.0) << k;
    }
    EXPECT_NEAR(impacts[2].east, board.east, 100.0);
    // As installed the count of bombs stays at 8; at TRAINING five go, and 3 are left.
    ASSERT_TRUE(w.f.was_saved);
    EXPECT_EQ(w.f.saved.hud.store_count, c.preset ? 3 : 8);
    if (!looking) return;

    expect_looks(w.f, looks_of(w));
    // The NAV page and its elapsed time, on the right-hand display, reading 00:11:30 at the turn;
    // the time to the release gone as the third bomb leaves.
    EXPECT_TRUE(shows(w.f.dumps[0], display_font(), "NAV", RIGHT_DISPLAY));
    EXPECT_TRUE(shows(w.f.dumps[0], display_font(), "ET", RIGHT_DISPLAY));
    EXPECT_TRUE(shows(w.f.dumps[1], display_font(), "00:11:3", RIGHT_DISPLAY));
    EXPECT_FALSE(shows(w.f.dumps[7], hud_font(), "00:0", HUD_GLASS));

    const waypoint first = w.route[0];
    sample_ground ground;
    // The take-off: off the runway at about 200 knots, climbing about 20 degrees nose up once the
    // stick is centred, levelled at about 1,650 ft, north, at about 360 knots; 750 ft or more
    // above the ground all the way.
    const auto off = std::find_if(t.begin(), t.end(), [&](const trace_line& x) { return x.altitude > t[0].altitude + 1.0; });
    ASSERT_NE(off, t.end());
    EXPECT_NEAR(knots(off->speed), 200.0, 10.0);
    EXPECT_NEAR(line_at(t, m[STEP_STICK_CENTRED] + 300).pitch, 20.0, 2.0);
    const trace_line& north = line_at(t, m[STEP_TURN_WEST] - 10);
    EXPECT_NEAR(north.altitude, 1650.0, 50.0);
    EXPECT_NEAR(knots(north.speed), 360.0, 5.0);
    for (const trace_line& x : t) {
        const long at = x.tick - FLIGHT_START_TICK;
        if (at > m[STEP_AUTOPILOT] + 1000 && at < m[STEP_TURN_WEST]) {
            ASSERT_NEAR(x.heading, 0.0, 0.1) << "tick " << x.tick;
        }
        if (at > m[STEP_AUTOPILOT] + 1000) {
            ASSERT_GE(x.altitude - ground.height(x.north, x.east), 750.0) << "tick " << x.tick;
        }
    }
    // At 00:11:30 waypoint 1 lies due west, 42 nm off; the autopilot flies west along the line of
    // the range, on over waypoint 1 once TACAN is off as the range reads 4.
    EXPECT_EQ(static_cast<int>(nm_from(north, first)), 42);
    EXPECT_NEAR(std::atan2(first.east - north.east, first.north - north.north) * 180.0 / M_PI, -90.0, 3.0);
    const trace_line& west = line_at(t, m[STEP_TURN_WEST] + 1500);
    EXPECT_NEAR(west.heading, -90.0, 1.0);
    EXPECT_EQ(static_cast<int>(nm_from(line_at(t, m[STEP_TACAN_OFF]), first)), 4);
    double farthest = 0.0;
    for (const trace_line& x : t) farthest = std::max(farthest, first.east - x.east);
    EXPECT_NEAR(farthest / 6076.1, 20.0, 1.0);
    // Turned round at up to 3 g, losing speed, the more with the throttle back, back toward
    // waypoint 1 heading 085 to 095, the speed settling at about 295 knots; time as before as the
    // range reads 4; the radar on as it reads 1, the first board 3.2 nm ahead.
    EXPECT_GT(o.steepest, 60.0);
    const std::vector<knots_between> turn = step_14_speeds();
    ASSERT_EQ(turn.size(), static_cast<size_t>(TURN_BRACKETS)) << "step 14's slowest speeds";
    EXPECT_GE(o.slowest, turn[TURN_INSTALLED].low);
    EXPECT_LE(o.slowest, turn[TURN_INSTALLED].high);
    const trace_line& back = line_at(t, m[STEP_TIME_AS_BEFORE]);
    EXPECT_GE(back.heading, 85.0);
    EXPECT_LE(back.heading, 95.0);
    EXPECT_EQ(static_cast<int>(nm_from(back, first)), 4);
    const trace_line& radar = line_at(t, m[STEP_RADAR]);
    EXPECT_NEAR(knots(radar.speed), 295.0, 5.0);
    EXPECT_NEAR(std::hypot(radar.slots[FIRST_BOARD - 1].north - radar.north, radar.slots[FIRST_BOARD - 1].east - radar.east) / 6076.1,
                3.2, 0.05);
    EXPECT_NEAR(knots(line_at(t, w.drops[2]).speed), 295.0, 5.0);
    // The first board stands on the leg; the waypoint steps a few seconds before waypoint 1 passes
    // beneath, 1.2 nm short of the board.
    EXPECT_EQ(t.front().slots[FIRST_BOARD - 1].vm, TARGET_BOARD_MODEL);
    EXPECT_NEAR(t.front().slots[FIRST_BOARD - 1].north, first.north, 1.0);
    EXPECT_NEAR(std::hypot(first.north - t.front().slots[FIRST_BOARD - 1].north, first.east - t.front().slots[FIRST_BOARD - 1].east) /
                    6076.1,
                1.2, 0.05);
    const trace_line& step = line_at(t, m[STEP_NEXT_WAYPOINT]);
    EXPECT_NEAR(static_cast<double>(w.drops[2] - m[0]) / 6000.0, 6.75, 0.25) << "minutes from the engine's start to the bombs";
    EXPECT_LT(first.east - step.east, 5.0 * step.speed);
    EXPECT_GT(first.east - step.east, 1.0 * step.speed);
}

INSTANTIATE_TEST_SUITE_P(ReleasedAs, FirstBombAsTheReadme,
                         ::testing::Values(nominal_release{"a_stick_of_five", release_as::stick, 0, std::nullopt},
                                           nominal_release{"a_stick_of_five_at_training", release_as::stick, 0, PRESET_TRAINING},
                                           nominal_release{"one_bomb_at_the_moment", release_as::one_bomb, 0, std::nullopt},
                                           nominal_release{"one_bomb_half_a_second_early", release_as::one_bomb, -50, std::nullopt},
                                           nominal_release{"one_bomb_half_a_second_late", release_as::one_bomb, 50, std::nullopt},
                                           nominal_release{"one_bomb_as_00_00_first_shows", release_as::one_bomb_as_00_00, 0,
                                                           std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

// The run-in beside the leg, north of it, the autopilot holding the heading, 090, at the
// walk-through's speed (the air start's throttle two steps back holds about 295 knots): with the
// first board tracked the square lies right of the line, and a bomb released on the cue falls
// beside the board. Steered as the README says (the autopilot off, Keypad 6 pressed once or twice,
// which banks the wings by under 2 degrees or about 9, and Keypad 4 as often as the line runs
// through the square, when the ground track points at the board), it falls on it.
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
        const double north = route[0].north + c.beside, east = route[0].east - 18600.0;
        start_ownship_flying_at(prepared, "train2", north, east, static_cast<float>(ground.height(north, east) + 1250.0),
                                90.0f, 498.0f, 3000.0f);
    }
    constexpr long THROTTLE = 70, AUTOPILOT = 100, WEAPON = 200, RADAR = 1100, TRACK = 1300, OFF = 1400, BANK = 1450;
    const std::string run_in = INSTRUMENT_VIEW + press(THROTTLE, "-") + press(THROTTLE + 10, "-") + press(AUTOPILOT, "a") +
                               press(WEAPON, "4") + press(RADAR, "r") + press(TRACK, "2");
    const auto fly = [&](const std::string& name, const std::string& keys) {
        return fly_script(game_copy(dir, prepared, name), run_in + keys, {}, SURFACE_SLOTS, FIVE_TICKS_A_PASS);
    };
    const size_t board = FIRST_BOARD - 1;
    const auto released = [&](const flown& f) {
        const std::vector<shot_record> shots = own_shots(f, MK_82_MODEL);
        return shots.size() == 1 ? std::string(debrief_result_name(shots[0].result)) : std::to_string(shots.size()) + " bombs";
    };

    // Left alone: the line passes beside the board, and so does the bomb.
    const flown probe = fly("probe", close_at(5500));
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
    const flown banked = fly("banked", bank + close_at(5500));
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
    const trace_line& turning = line_at(banked.trace, BANK + 500);
    EXPECT_NEAR(knots(turning.speed), 295.0, 5.0);
    EXPECT_NEAR(turning.roll, c.presses == 1 ? 1.6 : 8.8, 0.5);
    // The line swings across the ground a degree in about ten seconds, or in under two.
    const double turn_rate = (line_at(banked.trace, BANK + 1000).heading - turning.heading) / 5.0;
    if (c.presses == 1) {
        EXPECT_NEAR(1.0 / turn_rate, 10.0, 1.0) << "s a degree";
    } else {
        EXPECT_GT(1.0 / turn_rate, 1.5) << "s a degree";
        EXPECT_LT(1.0 / turn_rate, 2.0) << "s a degree";
    }
    std::string steer = bank;
    for (int k = 0; k < c.presses; ++k) steer += press(through + 20 * k, "Keypad 4");
    const flown steered_probe = fly("steered_probe", steer + close_at(5500));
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
