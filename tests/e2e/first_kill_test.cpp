// The README's walk-throughs of a first kill and a first bomb (from the runway, and on the run-in
// alone), flown as a new pilot flies them:
// the key each numbered step begins with, in the README's order; what the step says to look for
// on the head-up display and the radar page; the lock, in a mission save made just before the
// release; and each hit scored from the trace and from the pilot file the debrief writes; which
// aircraft the radar tracks, and when it turns to another; the missiles left, counted down only
// with the STORES realism. Then what the README says of a shot that goes wrong: a launch in
// range-while-search goes without a target; the shot log's "UNREC", "INFLT" and "RDRS" for
// missiles, "FLARE" for one fired at the ownship, and "NOTGT", "GRND" and "MINT" for bombs; and a
// release with the wings banked past the store's limit is refused.
#include "cockpit_glyphs.h"
#include "cockpit_panels.h"
#include "control_center/debrief.h"
#include "control_center/pilot_file.h"
#include "flight_trace.h"
#include "glyph_reader.h"
#include "ownship/constants.h"
#include "ownship/fm.h"
#include "ownship/os_sensors.h"
#include "pilot_career.h"
#include "screen_dump.h"
#include "sim/atmos.h"
#include "sim/os_public.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The weapons' models, and the vulnerability factors of the weapon types 200 to 211 by model.
constexpr int AIM_120_MODEL = 201, AGM_65_MODEL = 204, MK_82_MODEL = 207, MK_20_MODEL = 209, TARGET_BOARD_MODEL = 408;
constexpr int AIM_120_FACTOR = 1, MK_82_FACTOR = 7;
constexpr uint8_t HUD_MODE_MRM = 3, HUD_MODE_CCIP = 5;

// ---- The README and the screen.

// The README's walk-through under the "###" heading `title`: the text of each of its numbered
// steps ("1. `r` ..." with the lines that continue it), in order.
std::vector<std::string> readme_step_texts(const std::string& title) {
    const std::string readme = read_file(std::string(TORVANE_SOURCE_DIR) + "/README.md");
    const size_t start = readme.find("\n### " + title + "\n");
    if (start == std::string::npos) return {};
    const size_t end = readme.find("\n#", start + 1);
    std::istringstream lines(readme.substr(start, end == std::string::npos ? std::string::npos : end - start));
    std::vector<std::string> steps;
    std::string line;
    bool in_step = false;
    while (std::getline(lines, line)) {
        const size_t dot = line.find(". `");
        const auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
        if (dot != 0 && dot != std::string::npos &&
            std::all_of(line.begin(), line.begin() + static_cast<long>(dot), digit)) {
            steps.push_back(line.substr(dot + 2));
            in_step = true;
        } else if (in_step && line.rfind("   ", 0) == 0) {
            steps.back() += " " + line.substr(line.find_first_not_of(' '));
        } else {
            in_step = false;
        }
    }
    return steps;
}

// The key each numbered step of the walk-through begins with, in order.
std::vector<std::string> readme_steps(const std::string& title) {
    std::vector<std::string> keys;
    for (const std::string& step : readme_step_texts(title)) {
        const size_t close = step.find('`', 1);
        if (close != std::string::npos) keys.push_back(step.substr(1, close - 1));
    }
    return keys;
}

// A key pressed at a tick of the flight, the key as the card writes it.
std::string press(long tick, const std::string& card_key) {
    static const std::pair<const char*, const char*> NAMES[] = {
        {"Enter", "ENTER"}, {"\\", "BACKSLASH"}, {"|", "SHIFT+BACKSLASH"}, {"-", "MINUS"}};
    std::string name = card_key;
    if (name.rfind("Alt+", 0) == 0) name = "ALT+" + name.substr(4);
    if (name.rfind("Keypad ", 0) == 0) name = "KP" + name.substr(7);
    for (const auto& [card, script] : NAMES)
        if (name == card) name = script;
    return std::to_string(tick) + " key " + name + "\n";
}

constexpr screen_area LEFT_DISPLAY{30, 330, 195, 480};
constexpr screen_area MESSAGE_WINDOW{430, 240, 570, 280};

// What a dump at a tick of the flight must show: texts on the head-up display, on the radar page
// (empty: not looked at) and in the message window.
struct look {
    const char* dump;
    long tick;
    std::vector<std::string> hud;
    std::string radar_page;
    std::vector<std::string> message = {};
};

// ---- The flights.

// The difficulty a flight is flown at: a preset's realism options, or none for the settings as
// the game is installed.
struct difficulty {
    const char* name;
    std::optional<int> preset;
};

void set_difficulty(const difficulty& d, settings_block_record& s) {
    if (!d.preset) return;
    const realism_option_set& options = realism_presets[static_cast<size_t>(*d.preset)];
    std::memcpy(s.realism_options, options.data(), options.size());
}

// FURBALL in a game copy at the difficulty, an Instant Action mission as the Control Center's
// instant action box sets it up, its escorts coming on; the copy, and the settings it flies with.
std::string furball(const temp_dir& dir, const difficulty& level, settings_block_record* flown_with = nullptr) {
    constexpr uint8_t INSTANT_ACTION = 2;   // the mission kind
    return game_flying(dir, "instant1", [&](settings_block_record& s) {
        set_difficulty(level, s);
        s.mission_kind = INSTANT_ACTION;
        if (flown_with != nullptr) *flown_with = s;
    });
}

// Escape, the pause menu's save line, then back to the flight, from `tick` on.
constexpr long SAVE_TICKS = 320;
std::string save_and_continue(long tick) {
    std::string s;
    const std::pair<long, const char*> keys[] = {{0, "ESC"},  {40, "DOWN"}, {80, "DOWN"},  {120, "ENTER"},
                                                 {200, "UP"}, {240, "UP"},  {280, "ENTER"}};
    for (const auto& [at, key] : keys) s += std::to_string(tick + at) + " key " + key + "\n";
    return s;
}

// The flight ended from the pause menu, so that the debrief goes into the pilot file.
std::string end_mission(long tick) {
    return std::to_string(tick) + " key ESC\n" + std::to_string(tick + 200) + " key DOWN\n" +
           std::to_string(tick + 250) + " key ENTER\n";
}

// The world slots weapons take, the highest free one first: the last listed slots.
constexpr int WEAPON_SLOT = 170, WEAPON_SLOTS = 12;

// The slots 1 to `last` and the weapon slots, as TORVANE_TRACE_SLOTS lists them, and how many.
std::string slot_list(int last) {
    std::string s;
    for (int k = 1; k <= last; ++k) s += std::to_string(k) + ",";
    for (int k = WEAPON_SLOT - WEAPON_SLOTS + 1; k < WEAPON_SLOT; ++k) s += std::to_string(k) + ",";
    return s + std::to_string(WEAPON_SLOT);
}
size_t slot_count(int last) { return static_cast<size_t>(last + WEAPON_SLOTS); }

struct flown {
    program_run run;
    std::vector<trace_line> trace;
    std::vector<screen_dump> dumps;
    std::vector<ownship_public_block> saves;   // the ownship of each mission save, in order
    ownship_public_block saved{};              // of the one save, when there is one
    bool was_saved = false;
    plt_file_record pilot{};
    bool scored = false;
};

// Flies the game copy by the script (ticks from the flight's start), dumping as the looks say and
// tracing the slots 1 to `last` with the weapon slots.
flown fly_script(const std::string& game, const std::string& script, const std::vector<look>& looks, int last) {
    temp_dir dir;
    const std::string trace = dir.file("trace.txt"), dumps = dir.file("dumps");
    std::vector<std::pair<long, std::string>> lines;
    std::istringstream in(script);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) lines.emplace_back(std::stol(line.substr(0, line.find(' '))), line);
    for (const look& l : looks) lines.emplace_back(l.tick, std::to_string(l.tick) + " dump " + l.dump);
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string ordered;
    for (const auto& l : lines) ordered += l.second + "\n";
    std::filesystem::create_directories(dumps);
    flown f;
    f.run = run_program_headless({.working_dir = game,
                                  .script = OPENING_KEYS + in_flight(ordered),
                                  .env = {{"TORVANE_FLY", "1"},
                                          {"TORVANE_TRACE", trace},
                                          {"TORVANE_TRACE_SLOTS", slot_list(last)},
                                          {"TORVANE_DUMP_DIR", dumps}},
                                  .timeout_seconds = 300});
    f.trace = read_trace(trace, slot_count(last));
    for (const look& l : looks) f.dumps.push_back(read_screen_dump(dumps + "/" + l.dump + ".bmp"));
    std::vector<std::string> saves;
    if (std::filesystem::is_directory(game + "/theater/tvx/saved"))
        for (const auto& entry : std::filesystem::directory_iterator(game + "/theater/tvx/saved"))
            if (entry.path().extension() == ".sav") saves.push_back(entry.path().string());
    std::sort(saves.begin(), saves.end());   // numbered in the order they were made
    for (const std::string& save : saves) {
        ownship_public_block o{};
        if (read_save_section(read_file(save), "OWNSHIP_SAVE", {{&o, sizeof o}})) f.saves.push_back(o);
    }
    f.was_saved = saves.size() == 1 && f.saves.size() == 1;
    if (f.was_saved) f.saved = f.saves[0];
    const std::string pilot = read_file(game + PILOT_FILE);
    f.scored = plt_parse(pilot.data(), pilot.size(), f.pilot) == PLT_READ_WHOLE && !f.pilot.entries.empty();
    return f;
}

void expect_looks(const flown& f, const std::vector<look>& looks) {
    for (size_t i = 0; i < looks.size(); ++i) {
        SCOPED_TRACE(looks[i].dump);
        const screen_dump& d = f.dumps[i];
        ASSERT_TRUE(d.ok);
        for (const std::string& text : looks[i].hud) EXPECT_TRUE(shows(d, hud_font(), text, HUD_GLASS)) << text;
        if (!looks[i].radar_page.empty()) {
            EXPECT_TRUE(shows(d, display_font(), looks[i].radar_page, LEFT_DISPLAY)) << looks[i].radar_page;
        }
        for (const std::string& text : looks[i].message)
            EXPECT_TRUE(shows(d, display_font(), text, MESSAGE_WINDOW)) << text;
    }
}

// Where the ownship's weapon of the model first shows among the weapon slots (listed after the
// slots 1 to `last`): the line and the listed slot, or the trace's end.
struct weapon_seen {
    size_t line, slot;
};
weapon_seen first_weapon(const std::vector<trace_line>& lines, int last, int model) {
    for (size_t i = 0; i < lines.size(); ++i)
        for (size_t k = static_cast<size_t>(last); k < lines[i].slots.size(); ++k)
            if ((lines[i].slots[k].cls == ENTITY_MISSILE || lines[i].slots[k].cls == ENTITY_BOMB) &&
                lines[i].slots[k].vm == model)
                return {i, k};
    return {lines.size(), 0};
}

// The shots of the pilot's newest flight the ownship fired with the weapon model.
std::vector<shot_record> own_shots(const flown& f, int model) {
    std::vector<shot_record> shots;
    for (const shot_record& s : f.pilot.entries[0].shots)
        if (s.launcher_entity == 0 && s.weapon_type == model) shots.push_back(s);
    return shots;
}

// The shot log's line of a shot, as the debrief shows it.
std::string shot_line(const shot_record& s) {
    char text[512] = "";
    debrief_shot_line(text, sizeof text, s);
    return text;
}

// The shot of the newest flight at the tracked target: with it, a kill, and not "NOTGT"; its line
// ends with the miss in feet.
void expect_kill_scored(const flown& f, int model, int32_t target) {
    ASSERT_TRUE(f.scored);
    const std::vector<shot_record> shots = own_shots(f, model);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].target_entity, target);
    EXPECT_STRNE(debrief_type_name(shots[0].target_type), "NOTGT");
    EXPECT_STREQ(debrief_result_name(shots[0].result), "KILL");
    const std::string line = shot_line(shots[0]);
    EXPECT_TRUE(!line.empty() && std::isdigit(static_cast<unsigned char>(line.back()))) << line;
}

// ---- The first kill: FURBALL, the missile override, a launch in range.

constexpr long RADAR_ON = 100, OVERRIDE = 200;
constexpr int FIGHTER_SLOTS = 10;

// The installed settings start the radar tracking while it scans, the presets above Training
// searching first. By the launch the radar has turned from the fighter it tracked first to a strike
// fighter, except at the installed settings' RADAR realism, LO, whose scan reaches higher.
struct kill_case {
    difficulty level;
    long in_range;        // a tick at which the target is in range
    const char* target;   // as the shot log names it
};
const kill_case KILL_DIFFICULTIES[] = {{{"installed", std::nullopt}, 2900, "SU27"},
                                       {{"rookie", PRESET_ROOKIE}, 4500, "SU24"}};

struct FirstKill : ::testing::TestWithParam<kill_case> {};

TEST_P(FirstKill, TheReadmesKeysLockAnAim120OnAFighterAndItsKillIsScored) {
    const std::vector<std::string> keys = {"r", "Alt+D", "Enter"};
    ASSERT_EQ(readme_steps("Your first kill"), keys);

    temp_dir dir;
    settings_block_record settings{};
    const std::string game = furball(dir, GetParam().level, &settings);
    // Every model takes the AIM-120 at 1.2: a hit always kills, so the kill scores the hit.
    set_vulnerability(game, AIM_120_FACTOR, 1.2f);
    const bool searches_first = settings.realism_options[REALISM_AVIONICS] != 0;
    const long in_range = GetParam().in_range, launch = in_range + SAVE_TICKS + 40;

    const std::vector<look> looks = {
        {"radar_on", RADAR_ON + 60, {"NAV"}, searches_first ? "RWS" : "TWS"},
        {"override", OVERRIDE + 60, {"MRM", "MSL", "A120"}, "TWS"},
        {"in_range", in_range - 10, {"MRM", "MSL", "A120"}, "TWS"},
    };
    const std::string script = press(RADAR_ON, keys[0]) + press(OVERRIDE, keys[1]) + save_and_continue(in_range) +
                               press(launch, keys[2]) + end_mission(launch + 7500);
    const flown f = fly_script(game, script, looks, FIGHTER_SLOTS);
    ASSERT_EQ(f.run.exit_code, 3) << f.run.out << f.run.err;
    expect_looks(f, looks);

    // Just before the launch: the radar in track-while-scan holds a fighter, its square is on the
    // head-up display and the caret of its range lies inside the launch zone.
    ASSERT_TRUE(f.was_saved);
    const hud_record& h = f.saved.hud;
    EXPECT_EQ(f.saved.radar.radar_mode, RADAR_TWS);
    const int32_t target = f.saved.os_target_entity;
    ASSERT_GE(target, 1);
    ASSERT_LE(target, FIGHTER_SLOTS);
    EXPECT_EQ(h.hud_mode, HUD_MODE_MRM);
    EXPECT_NE(h.target_box, 0);
    ASSERT_EQ(h.launch_zone_on, 1);
    EXPECT_GE(h.launch_zone_target, h.launch_zone_min);
    EXPECT_LE(h.launch_zone_target, h.launch_zone_max);

    // The missile leaves at the key; the fighter falls after it.
    const weapon_seen missile = first_weapon(f.trace, FIGHTER_SLOTS, AIM_120_MODEL);
    ASSERT_LT(missile.line, f.trace.size()) << "no missile was launched";
    EXPECT_EQ(f.trace[missile.line].tick, FLIGHT_START_TICK + launch + 1);
    const size_t k = static_cast<size_t>(target - 1);
    size_t falling = missile.line;
    while (falling < f.trace.size() && f.trace[falling].slots[k].state != 2) ++falling;
    ASSERT_LT(falling, f.trace.size()) << "the tracked fighter was not destroyed";

    // The debrief counts the shot at that fighter as a kill.
    expect_kill_scored(f, AIM_120_MODEL, target);
    EXPECT_STREQ(debrief_type_name(own_shots(f, AIM_120_MODEL)[0].target_type), GetParam().target);
    EXPECT_EQ(f.pilot.entries[0].result.air_kills, 1);
    EXPECT_EQ(f.pilot.entries[0].result.missile_hits, 1);
}

INSTANTIATE_TEST_SUITE_P(Difficulties, FirstKill, ::testing::ValuesIn(KILL_DIFFICULTIES),
                         [](const auto& info) { return std::string(info.param.level.name); });

// ---- What the radar tracks, and the stores it counts.

// The trace line of the pass in which a key pressed at a tick of the flight is handled.
const trace_line& line_at(const std::vector<trace_line>& lines, long tick) {
    size_t i = 0;
    while (i + 1 < lines.size() && lines[i].tick < FLIGHT_START_TICK + tick) ++i;
    return lines[i];
}

// Where a traced slot lies from the ownship: its range (nm) and its elevation above the
// horizon (degrees).
double range_nm(const trace_line& t, const slot_line& s) {
    return std::sqrt(std::pow(s.north - t.north, 2) + std::pow(s.east - t.east, 2) +
                     std::pow(s.altitude - t.altitude, 2)) /
           6076.1;
}
double elevation(const trace_line& t, const slot_line& s) {
    return std::atan2(s.altitude - t.altitude, std::hypot(s.north - t.north, s.east - t.east)) * 180.0 / M_PI;
}

constexpr long SAVES_FROM = 300, SAVE_EVERY = SAVE_TICKS + 160, SAVES = 32;

struct track_case {
    difficulty level;
    double scan_half_height;              // degrees above and below the horizon
    double climbed_out_nm, turned_to_nm;  // the README's figures for FURBALL
};

// FURBALL with the radar on and the missile override taken, saved every two seconds of flight for
// a minute: the radar tracks the nearest aircraft its scan finds, keeps it while every scan finds
// it and, once the fighter it tracks first has climbed out of the scan, tracks the nearest of the
// strike fighters that scan found. The scan is a band about the horizon, deeper with the RADAR
// realism at LO, as the installed settings have it, than at the presets above Training.
struct TheRadarsTrack : ::testing::TestWithParam<track_case> {};

TEST_P(TheRadarsTrack, IsKeptUntilAScanMissesItThenTheNearestFound) {
    const track_case& c = GetParam();
    temp_dir dir;
    settings_block_record settings{};
    const std::string game = furball(dir, c.level, &settings);
    EXPECT_EQ(settings.realism_options[REALISM_AVIONICS] == 0, c.scan_half_height > 5.0) << "LO reaches higher";
    std::string script = press(RADAR_ON, "r") + press(OVERRIDE, "Alt+D");
    for (long k = 0; k < SAVES; ++k) script += save_and_continue(SAVES_FROM + k * SAVE_EVERY);
    const flown f = fly_script(game, script + end_mission(SAVES_FROM + SAVES * SAVE_EVERY), {}, FIGHTER_SLOTS);
    ASSERT_EQ(f.run.exit_code, 3) << f.run.out << f.run.err;
    ASSERT_EQ(f.saves.size(), static_cast<size_t>(SAVES));

    constexpr int SU27 = 107, SU24 = 106;
    constexpr double MARGIN = 0.3;   // degrees the aircraft moves in a scan's time
    int32_t tracked = -1;
    int turns = 0;
    for (size_t k = 0; k < f.saves.size(); ++k) {
        SCOPED_TRACE("save " + std::to_string(k));
        const ownship_public_block& o = f.saves[k];
        const trace_line& t = line_at(f.trace, SAVES_FROM + static_cast<long>(k) * SAVE_EVERY + 120);
        ASSERT_EQ(o.radar.radar_mode, RADAR_TWS);
        std::vector<int32_t> found;
        for (int i = 0; i < std::clamp(o.radar.contact_count, 0, 40); ++i) found.push_back(o.radar.contacts[i].entity);
        const auto listed = [&](int32_t e) { return std::find(found.begin(), found.end(), e) != found.end(); };
        const auto slot = [&](int32_t e) { return t.slots[static_cast<size_t>(e - 1)]; };
        int32_t nearest = -1;
        for (int32_t e : found)
            if (e >= 1 && e <= FIGHTER_SLOTS && (nearest < 0 || range_nm(t, slot(e)) < range_nm(t, slot(nearest))))
                nearest = e;
        for (int32_t e : found) EXPECT_LE(std::fabs(elevation(t, slot(e))), c.scan_half_height + MARGIN) << e;
        const int32_t now = o.os_target_entity;
        ASSERT_GE(now, 1);
        ASSERT_LE(now, FIGHTER_SLOTS);
        EXPECT_TRUE(listed(now));
        if (k == 0) {
            EXPECT_EQ(now, nearest);
            EXPECT_EQ(slot(now).vm, SU27);
            EXPECT_NEAR(range_nm(t, slot(now)), 20.0, 1.0);
        } else if (now != tracked) {
            ++turns;
            const trace_line& before = line_at(f.trace, SAVES_FROM + static_cast<long>(k - 1) * SAVE_EVERY + 120);
            EXPECT_FALSE(listed(tracked)) << "dropped while a scan still found it";
            EXPECT_LT(elevation(before, before.slots[static_cast<size_t>(tracked - 1)]), c.scan_half_height + MARGIN);
            EXPECT_GT(elevation(t, slot(tracked)), c.scan_half_height - MARGIN) << "climbed out of the scan";
            EXPECT_NEAR(range_nm(t, slot(tracked)), c.climbed_out_nm, 1.0);
            EXPECT_EQ(now, nearest);
            EXPECT_EQ(slot(now).vm, SU24);
            EXPECT_NEAR(range_nm(t, slot(now)), c.turned_to_nm, 1.0);
        }
        tracked = now;
    }
    EXPECT_EQ(turns, 1);
}

const track_case TRACK_CASES[] = {{{"installed", std::nullopt}, 9.0, 6.0, 19.0},
                                  {{"rookie", PRESET_ROOKIE}, 4.5, 15.0, 27.0},
                                  {{"experienced", PRESET_EXPERIENCED}, 4.5, 15.0, 27.0}};

INSTANTIATE_TEST_SUITE_P(Difficulties, TheRadarsTrack, ::testing::ValuesIn(TRACK_CASES),
                         [](const auto& info) { return std::string(info.param.level.name); });

// AIM-120s launched at the tracked fighter, then the flight saved: with the STORES realism off, as
// the game is installed, the head-up display still reads all four after six have left; with it on,
// as at Rookie, two leave two.
struct stores_case {
    difficulty level;
    int launches;
    int32_t left;
};

struct TheStoresLeft : ::testing::TestWithParam<stores_case> {};

TEST_P(TheStoresLeft, AreCountedDownOnlyWithTheStoresRealism) {
    const stores_case& c = GetParam();
    temp_dir dir;
    settings_block_record settings{};
    const std::string game = furball(dir, c.level, &settings);
    constexpr int REALISM_STORES = 0;
    EXPECT_EQ(settings.realism_options[REALISM_STORES] != 0, c.left < 4);
    std::string script = press(RADAR_ON, "r") + press(OVERRIDE, "Alt+D");
    constexpr long FIRST_LAUNCH = 1500, LAUNCH_EVERY = 200;
    for (long k = 0; k < c.launches; ++k) script += press(FIRST_LAUNCH + k * LAUNCH_EVERY, "Enter");
    const long after = FIRST_LAUNCH + c.launches * LAUNCH_EVERY;
    const flown f = fly_script(game, script + save_and_continue(after) + end_mission(after + SAVE_TICKS + 100), {}, 0);
    ASSERT_EQ(f.run.exit_code, 3) << f.run.out << f.run.err;
    std::set<size_t> missiles;
    for (const trace_line& t : f.trace)
        for (size_t k = 0; k < t.slots.size(); ++k)
            if (t.slots[k].cls == ENTITY_MISSILE && t.slots[k].vm == AIM_120_MODEL && t.slots[k].side == 1) missiles.insert(k);
    EXPECT_EQ(missiles.size(), static_cast<size_t>(c.launches)) << "every launch left";
    ASSERT_TRUE(f.was_saved);
    EXPECT_EQ(f.saved.hud.store_name, STORE_AIM_120);
    EXPECT_EQ(f.saved.hud.store_count, c.left);
}

INSTANTIATE_TEST_SUITE_P(Difficulties, TheStoresLeft,
                         ::testing::Values(stores_case{{"installed", std::nullopt}, 6, 4},
                                           stores_case{{"rookie", PRESET_ROOKIE}, 2, 2}),
                         [](const auto& info) { return std::string(info.param.level.name); });

// ---- The first bomb: RANGE DAY, the ground map, fixed-target track, a release on the cue.

struct waypoint {
    double north, east;
};

// The route of a game copy's ownship mission file.
std::vector<waypoint> own_route(const std::string& game, const char* mission) {
    const std::string own = read_file(game + "/theater/tvx/" + mission + ".own");
    constexpr size_t ROUTE = 136, WAYPOINT = 24;   // the count, then time, north, east, down
    std::vector<waypoint> route;
    int32_t count = 0;
    if (own.size() < ROUTE + 4) return route;
    std::memcpy(&count, own.data() + ROUTE, 4);
    const size_t listed = static_cast<size_t>(std::max(count, 0));
    for (size_t i = 0; i < listed && ROUTE + 4 + (i + 1) * WAYPOINT <= own.size(); ++i) {
        waypoint w{};
        std::memcpy(&w.north, own.data() + ROUTE + 4 + i * WAYPOINT + 4, 8);
        std::memcpy(&w.east, own.data() + ROUTE + 4 + i * WAYPOINT + 12, 8);
        route.push_back(w);
    }
    return route;
}

constexpr long BOMB = 100, GROUND_MAP = 200, TRACK = 2400, BOMB_SAVE = TRACK + 60;
constexpr int SURFACE_SLOTS = 40;
// Coming in along the leg from waypoint 1 to waypoint 2 from this far before waypoint 1 (the
// first target stands 7,500 ft past it), as high above the ground and as fast as the README says.
constexpr double RUN_IN = 20000.0;
constexpr float ABOVE_GROUND = 1500.0f, RUN_IN_SPEED = 675.0f, RUN_IN_FUEL = 3000.0f;

// The head-up display's time to the release against a target, in the flight's ticks: the first
// tick after `after` at which it reads "00:00" (the fall it predicts lies less than a second of
// flight short of the target along the track) and the first at which it goes out (the fall has
// reached the target: the moment a bomb released falls on it), or -1.
struct release_readout {
    long zero = -1, out = -1;
};
release_readout bomb_readout(const std::vector<trace_line>& lines, size_t target_slot, long after) {
    sample_ground ground;
    release_readout r;
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        const trace_line& t = lines[i];
        if (t.tick < FLIGHT_START_TICK + after) continue;
        const double dt = static_cast<double>(lines[i + 1].tick - lines[i - 1].tick) / 100.0;
        world_tables.entity_position[0] = {t.north, t.east, static_cast<float>(-t.altitude)};
        float* v = world_tables.entity_velocity[0];
        v[0] = static_cast<float>((lines[i + 1].north - lines[i - 1].north) / dt);
        v[1] = static_cast<float>((lines[i + 1].east - lines[i - 1].east) / dt);
        v[2] = static_cast<float>(-(lines[i + 1].altitude - lines[i - 1].altitude) / dt);
        double north = 0.0, east = 0.0;
        float fall = 0.0f;
        atmos_predict_weapon_drop(0, static_cast<float>(t.altitude - ground.height(t.north, t.east)), STORE_MK_82,
                                  &north, &east, &fall);
        const slot_line& target = t.slots[target_slot];
        const double ground_speed = std::hypot(v[0], v[1]);
        const double along = ((target.north - north) * v[0] + (target.east - east) * v[1]) / ground_speed;
        if (r.zero < 0 && along < t.speed) r.zero = t.tick - FLIGHT_START_TICK;
        if (along <= 0.0) {
            r.out = t.tick - FLIGHT_START_TICK;
            return r;
        }
    }
    return r;
}

// The tick (from the flight's start) at which a bomb released falls on the target: the last
// before the time to the release goes out.
long release_tick(const std::vector<trace_line>& lines, size_t target_slot, long after) {
    const long out = bomb_readout(lines, target_slot, after).out;
    return out < 0 ? -1 : out - 1;
}

// RANGE DAY's ownship in the air on its run-in, `run_in` ft before waypoint 1 and `above_ground`
// ft up, in a game copy flying it at the difficulty.
std::string range_day_run_in(const temp_dir& dir, const difficulty& level, double run_in = RUN_IN,
                             float above_ground = ABOVE_GROUND) {
    const std::string game = game_flying(dir, "train2", [&](settings_block_record& s) { set_difficulty(level, s); });
    // Every model takes the MK-82 ten times over: a bomb on the target always destroys it.
    set_vulnerability(game, MK_82_FACTOR, 10.0f);
    const std::vector<waypoint> route = own_route(game, "train2");
    EXPECT_GE(route.size(), 2u);
    if (route.size() < 2) return game;
    const double leg = std::hypot(route[1].north - route[0].north, route[1].east - route[0].east);
    const double dn = (route[1].north - route[0].north) / leg, de = (route[1].east - route[0].east) / leg;
    const double north = route[0].north - run_in * dn, east = route[0].east - run_in * de;
    float ground_height = 0.0f;
    {
        sample_ground ground;
        ground_height = static_cast<float>(ground.height(north, east));
    }
    start_ownship_flying_at(game, "train2", north, east, ground_height + above_ground,
                            static_cast<float>(std::atan2(de, dn) * 180.0 / M_PI), RUN_IN_SPEED, RUN_IN_FUEL);
    return game;
}

// The walk-through's bombing steps: its keys from the air-to-ground weapon key on, without the
// waypoint step, which only steers (a run-in started on the leg flies it without steering).
std::vector<std::string> bombing_steps() {
    std::vector<std::string> keys = readme_steps("Your first bomb");
    const auto weapon = std::find(keys.begin(), keys.end(), "4");
    keys.erase(keys.begin(), weapon);
    keys.erase(std::remove(keys.begin(), keys.end(), "w"), keys.end());
    return keys;
}

const difficulty BOMB_DIFFICULTIES[] = {{"installed", std::nullopt}, {"rookie", PRESET_ROOKIE}, {"ace", PRESET_ACE}};

struct FirstBomb : ::testing::TestWithParam<difficulty> {};

TEST_P(FirstBomb, TheReadmesKeysTrackARangeTargetAndTheBombReleasedOnTheCueDestroysIt) {
    const std::vector<std::string> keys = {"4", "r", "2", "Enter"};
    ASSERT_EQ(bombing_steps(), keys);

    temp_dir dir;
    const std::string game = range_day_run_in(dir, GetParam());
    const std::vector<look> looks = {
        {"bomb", BOMB + 60, {"CCIP", "MK82"}, ""},
        {"ground_map", GROUND_MAP + 60, {"CCIP", "MK82"}, "GM"},
        {"designated", TRACK - 10, {"CCIP", "00:"}, "GM"},
        {"tracking", TRACK + 40, {"CCIP", "00:"}, "FTT"},
    };
    const std::string run_in =
        press(BOMB, keys[0]) + press(GROUND_MAP, keys[1]) + press(TRACK, keys[2]) + save_and_continue(BOMB_SAVE);

    // The run-in without the release, in a copy of the game copy, gives the moment of the cue.
    const std::string probe_game = game + "_probe";
    std::filesystem::copy(game, probe_game, std::filesystem::copy_options::recursive);
    const flown probe = fly_script(probe_game, run_in + end_mission(6000), looks, SURFACE_SLOTS);
    ASSERT_EQ(probe.run.exit_code, 3) << probe.run.out << probe.run.err;
    expect_looks(probe, looks);
    // After the track key: fixed-target track on a range target, its square on the head-up
    // display, the steering line and the time to the release.
    ASSERT_TRUE(probe.was_saved);
    const int32_t target = probe.saved.os_target_entity;
    EXPECT_EQ(probe.saved.radar.radar_mode, RADAR_FTT);
    ASSERT_GE(target, 1);
    ASSERT_LE(target, SURFACE_SLOTS);
    const hud_record& h = probe.saved.hud;
    EXPECT_EQ(h.hud_mode, HUD_MODE_CCIP);
    EXPECT_EQ(h.ccrp_on, 1);
    EXPECT_NE(h.target_box, 0);
    EXPECT_EQ(h.time_readout_on, 1);
    const long release = release_tick(probe.trace, static_cast<size_t>(target - 1), BOMB_SAVE + SAVE_TICKS);
    ASSERT_GT(release, 0) << "the fall never reached the target";

    // The same flight with the release on the cue: the time reads "00:00" just before it.
    std::vector<look> released = looks;
    released.push_back({"cue", release - 8, {"CCIP", "00:00"}, "FTT"});
    const flown f = fly_script(game, run_in + press(release, keys[3]) + end_mission(6000), released, SURFACE_SLOTS);
    ASSERT_EQ(f.run.exit_code, 3) << f.run.out << f.run.err;
    expect_looks(f, released);

    // The bomb falls onto the target, which is destroyed.
    const weapon_seen bomb = first_weapon(f.trace, SURFACE_SLOTS, MK_82_MODEL);
    ASSERT_LT(bomb.line, f.trace.size()) << "no bomb was released";
    size_t gone = bomb.line;
    while (gone < f.trace.size() && f.trace[gone].slots[bomb.slot].cls == ENTITY_BOMB) ++gone;
    ASSERT_LT(gone, f.trace.size()) << "the bomb never reached the ground";
    const slot_line& last = f.trace[gone - 1].slots[bomb.slot];
    const slot_line& aim = f.trace[bomb.line].slots[static_cast<size_t>(target - 1)];
    EXPECT_LT(std::hypot(last.north - aim.north, last.east - aim.east), 50.0);
    EXPECT_EQ(f.trace[gone].slots[static_cast<size_t>(target - 1)].state, 0) << "the target still stands";

    // The debrief counts the bomb's shot at the tracked target as a hit and a kill.
    expect_kill_scored(f, MK_82_MODEL, target);
    EXPECT_EQ(f.pilot.entries[0].result.bomb_hits, 1);
    EXPECT_EQ(f.pilot.entries[0].result.surface_kills, 1);
}

INSTANTIATE_TEST_SUITE_P(Difficulties, FirstBomb, ::testing::ValuesIn(BOMB_DIFFICULTIES),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- The first bomb from the runway: RANGE DAY flown as the README's walk-through says.

// A step of the walk-through: the key as the card writes it, how often it is pressed and how many
// ticks apart, the tick of its first press (from the flight's start), and the words of the step
// that name its moment. Each tick is the first at which that moment came in a flight of the keys
// before it; the checks below hold the flight to those moments, so that a flight that changes
// shows here as a moment of the README missed, not as a bomb gone astray.
struct walk_step {
    const char* key;
    int presses;
    long apart;
    long tick;
    const char* says;
};

constexpr long NOSE_UP = 1800, GEAR_UP = 2300, STICK_CENTRED = 2450, TACAN_ON = 3786, TIME_FAST = 4386, AT_WAYPOINT = 19864,
               WEST = 21414, BACK = 27415, WEAPON = 27615, MAP_ON = 35420, TRACK_ON = 35720, STEP_ON = 36560,
               RUN_IN_SAVE = STEP_ON + 300;
// The first tick at which the time to the release reads "00:00" on this run-in (it reads so for a
// second), and the release the README gives: in the second half of that second.
constexpr long READS_00_00 = 38257, RELEASE = READS_00_00 + 70;

const walk_step WALK[] = {
    {"9", 1, 0, 100, "starts the engine"},
    {"\\", 5, 15, 200, "five times"},
    {"Keypad 2", 4, 15, NOSE_UP, "140 knots"},
    {"g", 1, 0, GEAR_UP, "off the runway"},
    {"Keypad 5", 1, 0, STICK_CENTRED, "15 degrees"},
    {"|", 5, 10, 2600, "five times"},
    {"t", 1, 0, TACAN_ON, "1,500 ft"},
    {"a", 1, 0, TACAN_ON + 20, "autopilot"},
    {"-", 12, 10, 4086, "twelve times"},
    {"q", 4, 20, TIME_FAST, "four times"},
    {"q", 1, 0, AT_WAYPOINT, "reads 0"},
    {"t", 1, 0, WEST, "270"},
    {"t", 1, 0, BACK, "a minute"},
    {"4", 1, 0, WEAPON, "CCIP"},
    {"r", 1, 0, MAP_ON, "reads 1"},
    {"2", 1, 0, TRACK_ON, "FTT"},
    {"w", 1, 0, STEP_ON, "reads 0"},
    {"Enter", 1, 0, RELEASE, "00:00"},
};

double nm_from(const trace_line& t, const waypoint& w) { return std::hypot(t.north - w.north, t.east - w.east) / 6076.1; }
double knots(double feet_per_second) { return feet_per_second * 0.59248; }

// A release on the run-in, ticks after the time first reads "00:00", and what the shot log says.
struct run_in_release {
    const char* name;
    long after_00_00;
    const char* result;
};

struct FirstBombFromTheRunway : ::testing::TestWithParam<run_in_release> {};

TEST_P(FirstBombFromTheRunway, TheReadmesKeysFlyANewPilotOntoTheRunInAndTheBombFallsAsTheCueSays) {
    const run_in_release& c = GetParam();
    const long release = READS_00_00 + c.after_00_00;
    std::vector<std::string> keys;
    for (const walk_step& s : WALK) keys.push_back(s.key);
    ASSERT_EQ(readme_steps("Your first bomb"), keys);
    const std::vector<std::string> texts = readme_step_texts("Your first bomb");
    for (size_t i = 0; i < texts.size(); ++i) EXPECT_NE(texts[i].find(WALK[i].says), std::string::npos) << texts[i];

    temp_dir dir;
    const std::string game = game_flying(dir, "train2");
    const std::vector<waypoint> route = own_route(game, "train2");
    ASSERT_GE(route.size(), 2u);
    std::string script;
    for (const walk_step& s : WALK)
        for (int k = 0; k < s.presses; ++k) script += press(s.tick == RELEASE ? release : s.tick + k * s.apart, s.key);
    script += save_and_continue(RUN_IN_SAVE) + end_mission(release + 1500);
    const std::vector<look> looks = {
        {"bomb", WEAPON + 60, {"CCIP", "MK82"}, ""},
        {"ground_map", MAP_ON + 150, {"CCIP", "MK82"}, "GM"},
        {"tracking", TRACK_ON + 150, {"CCIP", "00:"}, "FTT"},
        {"release", release + 1, {"CCIP", "00:00"}, "FTT"},
    };
    const flown f = fly_script(game, script, looks, SURFACE_SLOTS);
    ASSERT_EQ(f.run.exit_code, 3) << f.run.out << f.run.err;
    expect_looks(f, looks);
    const std::vector<trace_line>& t = f.trace;
    ASSERT_FALSE(t.empty());

    // The take-off: the nose comes up at 140 knots, the gear once the wheels are off the
    // runway, the stick centred as the nose passes 15 degrees.
    EXPECT_NEAR(knots(line_at(t, NOSE_UP).speed), 140.0, 5.0);
    const auto off = std::find_if(t.begin(), t.end(), [&](const trace_line& x) { return x.altitude > t[0].altitude; });
    ASSERT_NE(off, t.end());
    EXPECT_NEAR(knots(off->speed), 200.0, 10.0);
    EXPECT_GT(line_at(t, GEAR_UP).altitude, t[0].altitude + 1.0);
    EXPECT_GE(line_at(t, STICK_CENTRED).pitch, 15.0);
    EXPECT_LT(line_at(t, STICK_CENTRED).pitch, 17.0);

    // TACAN and the autopilot as the altitude passes 1,500 ft; it levels off at about 1,750 ft and
    // at about 360 knots flies to waypoint 1, 1,200 ft or more above the ground all the way.
    EXPECT_GE(line_at(t, TACAN_ON).altitude, 1500.0);
    EXPECT_LT(line_at(t, TACAN_ON - 50).altitude, 1500.0);
    const trace_line& arrival = line_at(t, AT_WAYPOINT);
    EXPECT_NEAR(arrival.altitude, 1750.0, 25.0);
    EXPECT_NEAR(knots(arrival.speed), 360.0, 5.0);
    EXPECT_NEAR(std::fmod(arrival.heading + 360.0, 360.0), 327.0, 1.0);
    // Time five times as fast: a second of the clock flies five.
    const trace_line& cruise = line_at(t, (TIME_FAST + AT_WAYPOINT) / 2);
    const trace_line& second_later = line_at(t, (TIME_FAST + AT_WAYPOINT) / 2 + 100);
    EXPECT_NEAR(std::hypot(second_later.north - cruise.north, second_later.east - cruise.east) / cruise.speed, 5.0, 0.1);
    const double minutes_seen = static_cast<double>(AT_WAYPOINT - TIME_FAST) / 100.0 / 60.0;
    EXPECT_LT(minutes_seen, 3.0);
    EXPECT_NEAR(5.0 * minutes_seen, 13.0, 0.5);
    std::optional<sample_ground> ground(std::in_place);
    for (const trace_line& x : t)
        if (x.tick > FLIGHT_START_TICK + TACAN_ON + 1000 && x.tick < FLIGHT_START_TICK + AT_WAYPOINT) {
            ASSERT_GT(x.altitude - ground->height(x.north, x.east), 1200.0) << "tick " << x.tick;
        }

    // At waypoint 1 (the range reads 0) it circles it, banked steeply and never more than a mile
    // and a half away, until TACAN goes off as the heading passes 270.
    EXPECT_LT(nm_from(arrival, route[0]), 1.0);
    double steepest = 0.0;
    for (const trace_line& x : t)
        if (x.tick > FLIGHT_START_TICK + AT_WAYPOINT && x.tick < FLIGHT_START_TICK + WEST) {
            EXPECT_LT(nm_from(x, route[0]), 1.5) << "tick " << x.tick;
            steepest = std::max(steepest, std::fabs(x.roll));
        }
    EXPECT_GT(steepest, 60.0);
    EXPECT_LT(line_at(t, WEST).speed, arrival.speed - 30.0) << "the turns cost speed";
    EXPECT_NEAR(std::fmod(line_at(t, WEST).heading + 360.0, 360.0), 270.0, 5.0);
    EXPECT_NEAR(std::fmod(line_at(t, WEST + 1000).heading + 360.0, 360.0), 275.0, 3.0);
    EXPECT_NEAR(static_cast<double>(BACK - WEST) / 100.0, 60.0, 0.5);

    // Back along the leg: heading 090 toward waypoint 1, about 1,400 ft above the range; the radar
    // goes on as its range reads 1, the waypoint steps as it reads 0.
    const trace_line& map_on = line_at(t, MAP_ON);
    EXPECT_NEAR(map_on.heading, 90.0, 2.0);
    EXPECT_NEAR(map_on.altitude, 1800.0, 25.0);
    EXPECT_NEAR(map_on.altitude - ground->height(map_on.north, map_on.east), 1400.0, 25.0);
    EXPECT_NEAR(knots(map_on.speed), 310.0, 5.0);
    ground.reset();
    EXPECT_GE(nm_from(map_on, route[0]), 1.0);
    EXPECT_LT(nm_from(map_on, route[0]), 2.0);
    EXPECT_LT(nm_from(line_at(t, STEP_ON), route[0]), 1.0);

    // Just before the release: fixed-target track on a range target (not one of the air bases'
    // buildings), its square on the head-up display with the line and the time to the release.
    ASSERT_TRUE(f.was_saved);
    EXPECT_EQ(f.saved.radar.radar_mode, RADAR_FTT);
    const int32_t target = f.saved.os_target_entity;
    ASSERT_GE(target, 1);
    ASSERT_LE(target, SURFACE_SLOTS);
    const slot_line& board = map_on.slots[static_cast<size_t>(target - 1)];
    EXPECT_EQ(board.side, 2) << "a building of a friendly air base";
    EXPECT_EQ(board.vm, TARGET_BOARD_MODEL);
    for (const slot_line& other : map_on.slots)
        if (other.side == 2 && other.cls == ENTITY_STATIC_OBJECT) {
            EXPECT_LE(board.east, other.east) << "not the first target along the leg";
        }
    EXPECT_NEAR(std::hypot(board.north - map_on.north, board.east - map_on.east) / 6076.1, 3.2, 0.05);
    const hud_record& h = f.saved.hud;
    EXPECT_EQ(h.hud_mode, HUD_MODE_CCIP);
    EXPECT_EQ(h.ccrp_on, 1);
    EXPECT_NE(h.target_box, 0);
    EXPECT_EQ(h.time_readout_on, 1);
    // The line runs through the square, and the bar lies below it on the line.
    EXPECT_NEAR(h.target_box_x, h.ccrp_x, 0.01);
    EXPECT_GT(h.target_box_y, h.ccrp_y + 0.3);

    // The time reads "00:00" for a second from the tick the release counts from; the README's
    // release falls in its second half.
    const release_readout readout = bomb_readout(t, static_cast<size_t>(target - 1), RUN_IN_SAVE + SAVE_TICKS);
    EXPECT_EQ(readout.zero, READS_00_00);
    EXPECT_NEAR(static_cast<double>(readout.out - readout.zero) / 100.0, 1.0, 0.05);
    EXPECT_GE(RELEASE - readout.zero, (readout.out - readout.zero) / 2);
    EXPECT_LT(RELEASE, readout.out);

    // The bomb leaves at the key and falls on the target or short of it, as the shot log says.
    const weapon_seen bomb = first_weapon(t, SURFACE_SLOTS, MK_82_MODEL);
    ASSERT_LT(bomb.line, t.size()) << "no bomb was released";
    EXPECT_GT(t[bomb.line].tick, FLIGHT_START_TICK + release);
    EXPECT_LE(t[bomb.line].tick, FLIGHT_START_TICK + release + 2) << "the bomb left one pass after the key";
    size_t gone = bomb.line;
    while (gone < t.size() && t[gone].slots[bomb.slot].cls == ENTITY_BOMB) ++gone;
    ASSERT_LT(gone, t.size()) << "the bomb never reached the ground";
    const slot_line& last = t[gone - 1].slots[bomb.slot];
    const slot_line& aim = t[bomb.line].slots[static_cast<size_t>(target - 1)];
    const double miss = std::hypot(last.north - aim.north, last.east - aim.east);
    ASSERT_TRUE(f.scored);
    const std::vector<shot_record> shots = own_shots(f, MK_82_MODEL);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].target_entity, target);
    EXPECT_STREQ(debrief_type_name(shots[0].target_type), "TTGT");
    EXPECT_STREQ(debrief_result_name(shots[0].result), c.result);
    if (std::string(c.result) == "KILL") {
        EXPECT_LT(miss, 150.0);
        EXPECT_EQ(t[gone].slots[static_cast<size_t>(target - 1)].state, 0) << "the target still stands";
    } else {
        // Some 550 ft short of the target along the run-in: beyond the MK-82's blast of 300 ft.
        const double heading = map_on.heading * M_PI / 180.0;
        EXPECT_NEAR((aim.north - last.north) * std::cos(heading) + (aim.east - last.east) * std::sin(heading), 550.0,
                    25.0);
    }
}

INSTANTIATE_TEST_SUITE_P(ReleasedAt, FirstBombFromTheRunway,
                         ::testing::Values(run_in_release{"the_readmes_moment", RELEASE - READS_00_00, "KILL"},
                                           run_in_release{"as_00_00_first_shows", 0, "GRND"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- When a shot goes wrong.

// Radar on in range-while-search and the AIM-120 chosen with the air-to-air weapon key, as the
// key card alone would have it: the missile goes, but without a target.
TEST(WhenAShotGoesWrong, AnAim120LaunchedInRangeWhileSearchIsLoggedWithoutATarget) {
    temp_dir dir;
    const std::string game = furball(dir, {"rookie", PRESET_ROOKIE});
    const std::vector<look> looks = {{"searching", 1500, {"MRM", "A120"}, "RWS"}};
    const std::string script = press(100, "r") + press(300, "3") + press(350, "3") + press(1600, "Enter") +
                               end_mission(2000);
    const flown f = fly_script(game, script, looks, 0);
    ASSERT_EQ(f.run.exit_code, 3) << f.run.out << f.run.err;
    expect_looks(f, looks);
    ASSERT_LT(first_weapon(f.trace, 0, AIM_120_MODEL).line, f.trace.size()) << "no missile was launched";
    ASSERT_TRUE(f.scored);
    const std::vector<shot_record> shots = own_shots(f, AIM_120_MODEL);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].target_entity, -1);
    EXPECT_STREQ(debrief_type_name(shots[0].target_type), "NOTGT");
}

// Two AIM-120s six seconds apart at the fighter the radar tracks first, at the installed settings
// (every hit kills): the first kills it and the second reaches it destroyed. A third, launched a
// second before the flight ends, is still on its way.
TEST(WhenAShotGoesWrong, TheShotLogSaysKillUnrecAndInflt) {
    temp_dir dir;
    const std::string game = furball(dir, {"installed", std::nullopt});
    set_vulnerability(game, AIM_120_FACTOR, 1.2f);
    constexpr long END = 9000;
    const std::string script = press(RADAR_ON, "r") + press(OVERRIDE, "Alt+D") + press(2000, "Enter") +
                               press(2600, "Enter") + press(END - 100, "Enter") + end_mission(END);
    const flown f = fly_script(game, script, {}, FIGHTER_SLOTS);
    ASSERT_EQ(f.run.exit_code, 3) << f.run.out << f.run.err;
    ASSERT_TRUE(f.scored);
    const std::vector<shot_record> shots = own_shots(f, AIM_120_MODEL);
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(shots[1].target_entity, shots[0].target_entity);
    EXPECT_STREQ(debrief_type_name(shots[0].target_type), "SU27");
    EXPECT_STREQ(debrief_result_name(shots[0].result), "KILL");
    EXPECT_STREQ(debrief_result_name(shots[1].result), "UNREC");
    EXPECT_STREQ(debrief_result_name(shots[2].result), "INFLT");
    // The second reached the fighter, after the first had destroyed it.
    EXPECT_LT(shots[1].miss_distance, 100.0f);
    EXPECT_GT(shots[1].launch_time + shots[1].time_of_flight, shots[0].launch_time + shots[0].time_of_flight);
    // The third still flies at the end.
    bool flying = false;
    for (const slot_line& w : f.trace.back().slots)
        flying |= w.cls == ENTITY_MISSILE && w.vm == AIM_120_MODEL && w.side == 1 && w.state == 1;
    EXPECT_TRUE(flying);
}

// At Rookie, an AIM-120 launched at the fighter the radar tracks first, 16 nm off: the fighter
// climbs out of the scan before the missile's own seeker finds it, the radar turns to a strike
// fighter, and the missile falls away unguided, its line logged as it reaches the ground.
TEST(WhenAShotGoesWrong, AnAim120ThatLosesTheRadarsTrackIsLoggedRdrs) {
    temp_dir dir;
    const std::string game = furball(dir, {"rookie", PRESET_ROOKIE});
    constexpr long LAUNCHED = 2000;
    const std::string script =
        press(RADAR_ON, "r") + press(OVERRIDE, "Alt+D") + press(LAUNCHED, "Enter") + end_mission(9000);
    const flown f = fly_script(game, script, {}, FIGHTER_SLOTS);
    ASSERT_EQ(f.run.exit_code, 3) << f.run.out << f.run.err;
    ASSERT_TRUE(f.scored);
    const std::vector<shot_record> shots = own_shots(f, AIM_120_MODEL);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_STREQ(debrief_type_name(shots[0].target_type), "SU27");
    EXPECT_NEAR(shots[0].range / 6076.1f, 16.0f, 1.0f);
    EXPECT_STREQ(debrief_result_name(shots[0].result), "RDRS");
    // The missile's last traced place lies on the ground, at the time its line was logged.
    const weapon_seen missile = first_weapon(f.trace, FIGHTER_SLOTS, AIM_120_MODEL);
    ASSERT_LT(missile.line, f.trace.size());
    size_t last = missile.line;
    while (last + 1 < f.trace.size() && f.trace[last + 1].slots[missile.slot].cls == ENTITY_MISSILE) ++last;
    ASSERT_LT(last + 1, f.trace.size()) << "the missile never came down";
    const slot_line& down = f.trace[last].slots[missile.slot];
    sample_ground ground;
    EXPECT_NEAR(down.altitude, ground.height(down.north, down.east), 100.0);
    EXPECT_NEAR(shots[0].time_of_flight, seconds(f.trace[last], f.trace[missile.line]), 1.0);
}

// FURBALL at the installed settings, the radar on and a flare dropped every two seconds from the
// half minute on: the missile the fighter ahead fires at the ownship as it passes goes for a flare, and the
// shot log has it with the ownship as its target.
TEST(WhenAShotGoesWrong, AMissileAtTheOwnshipThatAFlareDrewOffIsLoggedFlare) {
    temp_dir dir;
    const std::string game = furball(dir, {"installed", std::nullopt});
    std::string script = press(RADAR_ON, "r");
    for (long t = 3050; t < 11000; t += 200) script += press(t, "f");
    const flown f = fly_script(game, script + end_mission(14000), {}, FIGHTER_SLOTS);
    ASSERT_EQ(f.run.exit_code, 3) << f.run.out << f.run.err;
    ASSERT_TRUE(f.scored);
    std::vector<shot_record> drawn_off;
    for (const shot_record& s : f.pilot.entries[0].shots)
        if (s.launcher_entity != 0 && s.target_entity == 0 && std::string(debrief_result_name(s.result)) == "FLARE")
            drawn_off.push_back(s);
    ASSERT_FALSE(drawn_off.empty());
    EXPECT_EQ(drawn_off[0].damage, 0.0f) << "no harm done";
    EXPECT_NE(shot_line(drawn_off[0]).find("F16*"), std::string::npos) << shot_line(drawn_off[0]);
}

// RANGE DAY's run-in at the installed settings, an MK-82 released at once, level at 675 ft/s:
// from 1,500 ft up it falls some 6,000 ft on, armed, short of the targets by a little less or a
// little more than 15,000 ft; from 300 ft up it lands in about 4 s, unexploded.
struct bomb_case {
    const char* name;
    double run_in;
    float above_ground;
    const char* target;   // as the shot log names them
    const char* result;
};

struct WhenABombGoesWrong : ::testing::TestWithParam<bomb_case> {};

TEST_P(WhenABombGoesWrong, TheShotLogSaysWhatBecameOfIt) {
    const bomb_case& c = GetParam();
    temp_dir dir;
    const std::string game = range_day_run_in(dir, {"installed", std::nullopt}, c.run_in, c.above_ground);
    const flown f = fly_script(game, press(100, "4") + press(200, "Enter") + end_mission(3000), {}, SURFACE_SLOTS);
    ASSERT_EQ(f.run.exit_code, 3) << f.run.out << f.run.err;
    ASSERT_TRUE(f.scored);
    const std::vector<shot_record> shots = own_shots(f, MK_82_MODEL);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_STREQ(debrief_type_name(shots[0].target_type), c.target);
    EXPECT_STREQ(debrief_result_name(shots[0].result), c.result);
    EXPECT_TRUE(shot_line(shots[0]).ends_with("LRG")) << "missed by more than 9,999 ft, or no target";
    EXPECT_EQ(shots[0].time_of_flight < 5.0f, std::string(c.result) == "MINT") << "armed after 5 s of fall";

    // Where it fell, and how far from there the nearest target stood.
    const weapon_seen bomb = first_weapon(f.trace, SURFACE_SLOTS, MK_82_MODEL);
    ASSERT_LT(bomb.line, f.trace.size()) << "no bomb was released";
    size_t last = bomb.line;
    while (last + 1 < f.trace.size() && f.trace[last + 1].slots[bomb.slot].cls == ENTITY_BOMB) ++last;
    const slot_line& fell = f.trace[last].slots[bomb.slot];
    double nearest = 1.0e9;
    int32_t nearest_slot = -1;
    for (size_t k = 0; k < static_cast<size_t>(SURFACE_SLOTS); ++k) {
        const slot_line& s = f.trace[last].slots[k];
        const double d = std::hypot(s.north - fell.north, s.east - fell.east);
        if (s.cls >= ENTITY_MOVING_UNIT && s.cls <= ENTITY_SITE_LAST && s.state == 1 && d < nearest)
            nearest = d, nearest_slot = static_cast<int32_t>(k + 1);
    }
    constexpr double MK_82_TARGET_REACH = 15000.0;
    const bool named = std::string(c.target) != "NOTGT";
    EXPECT_EQ(nearest < MK_82_TARGET_REACH, named) << nearest << " ft";
    if (named) {
        EXPECT_EQ(shots[0].target_entity, nearest_slot);
    }
}

INSTANTIATE_TEST_SUITE_P(RangeDay, WhenABombGoesWrong,
                         ::testing::Values(bomb_case{"beyond_the_reach", 15300.0, 1500.0f, "NOTGT", "NOTGT"},
                                           bomb_case{"within_the_reach", 13800.0, 1500.0f, "TTGT", "GRND"},
                                           bomb_case{"released_low", RUN_IN, 300.0f, "NOTGT", "MINT"}),
                         [](const auto& info) { return std::string(info.param.name); });

// VALLEY ROAD at 5,800 ft and 480 knots: each of its air-to-ground stores is refused with the
// wings banked past its limit, with the message the README explains, and leaves once they are
// level again.
struct banked_release {
    const char* store;
    int presses;   // of the air-to-ground weapon key
    int model;
};

struct WhenAReleaseIsRefused : ::testing::TestWithParam<banked_release> {};

TEST_P(WhenAReleaseIsRefused, ItLeavesOnceTheWingsAreLevel) {
    const banked_release& c = GetParam();
    temp_dir dir;
    const std::string game = game_flying(dir, "active1");
    const std::vector<waypoint> route = own_route(game, "active1");
    ASSERT_GE(route.size(), 2u);
    constexpr float ALTITUDE = 5800.0f, SPEED = 810.0f, FUEL = 6000.0f;
    start_ownship_flying_at(game, "active1", route[1].north, route[1].east, ALTITUDE, 0.0f, SPEED, FUEL);
    // A second of stick to the left banks the aircraft beyond 60 degrees; as long to the right
    // levels it again.
    constexpr long BANK = 300, REFUSED = 500, LEVEL = 600, RELEASE = 900;
    std::string script;
    for (int k = 0; k < c.presses; ++k) script += press(100 + 50 * k, "4");
    const auto hold = [](long from, const char* key) {
        return std::to_string(from) + " down " + key + "\n" + std::to_string(from + 100) + " up " + key + "\n";
    };
    script += hold(BANK, "KP4") + press(REFUSED, "Enter") + hold(LEVEL, "KP6") + press(RELEASE, "Enter") +
              std::to_string(RELEASE + 300) + " close\n";
    const std::vector<std::string> message = {"WPN SYS MSG:", "INVALID LAUNCH", "> REQ DENIED <"};
    const std::vector<look> looks = {{"refused", REFUSED + 20, {}, "", message}};
    const flown f = fly_script(game, script, looks, 0);
    ASSERT_EQ(f.run.exit_code, 0) << f.run.out << f.run.err;
    expect_looks(f, looks);

    const weapon_seen left = first_weapon(f.trace, 0, c.model);
    ASSERT_LT(left.line, f.trace.size()) << c.store << " never left";
    EXPECT_EQ(f.trace[left.line].tick, FLIGHT_START_TICK + RELEASE + 1) << "it left at the first key";
    for (const trace_line& t : f.trace) {
        if (t.tick == FLIGHT_START_TICK + REFUSED + 1) {
            EXPECT_GT(std::fabs(t.roll), 60.0);
        }
        if (t.tick == FLIGHT_START_TICK + RELEASE + 1) {
            EXPECT_LT(std::fabs(t.roll), 10.0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ValleyRoad, WhenAReleaseIsRefused,
                         ::testing::Values(banked_release{"MK20", 1, MK_20_MODEL},
                                           banked_release{"AGM65", 2, AGM_65_MODEL}),
                         [](const auto& info) { return std::string(info.param.store); });

// ---- The key card's weapon keys.

// The order in which the card's row of a weapon key says it steps round the stores, by the names
// the head-up display gives them: "AIM-9" is "A9", "the gun" "M61", "none" nothing.
std::vector<std::string> card_weapon_order(const std::string& key) {
    const std::string readme = read_file(std::string(TORVANE_SOURCE_DIR) + "/README.md");
    const size_t row = readme.find("\n| `" + key + "`");
    const size_t from = readme.find("in the order ", row);
    const size_t to = readme.find(" (", from);
    std::vector<std::string> order;
    if (row == std::string::npos || from == std::string::npos || to == std::string::npos ||
        readme.find('\n', row + 1) < to)
        return order;
    std::istringstream list(readme.substr(from + 13, to - from - 13));
    std::string item;
    while (std::getline(list, item, ',')) {
        if (!item.empty() && item[0] == ' ') item.erase(0, 1);
        if (item == "the gun") item = "M61";
        if (item == "none") item.clear();
        if (item.rfind("AIM-", 0) == 0) item = "A" + item.substr(4);
        item.erase(std::remove(item.begin(), item.end(), '-'), item.end());
        order.push_back(item);
    }
    return order;
}

// The head-up display's mode for a store named as it names it, in the master mode of the key.
std::string hud_mode_of(const std::string& store, bool air_to_air) {
    if (store.empty()) return "NAV";
    if (store == "A9") return "SRM";
    if (store == "A120") return "MRM";
    if (store == "M61") return air_to_air ? "EEGS" : "STRF";
    if (store == "AGM65" || store == "GBU10") return "EO";
    if (store == "AGM88") return "ARM";
    return "CCIP";
}

// Presses of a weapon key from the flight's start on; what the head-up display reads after each
// follows the card's order over the stores the mission carries. With the radar on in the other
// master mode first, the first press shows the weapon chosen last in this one: none yet.
struct weapon_steps {
    const char* name;
    const char* mission;
    const char* key;
    std::vector<std::string> carried;
    bool radar_first;
};

struct WeaponKeys : ::testing::TestWithParam<weapon_steps> {};

TEST_P(WeaponKeys, StepRoundTheStoresInTheCardsOrder) {
    const weapon_steps& c = GetParam();
    const bool air_to_air = std::string(c.key) == "3";
    std::vector<std::string> cycle;
    for (const std::string& store : card_weapon_order(c.key))
        if (store.empty() || std::find(c.carried.begin(), c.carried.end(), store) != c.carried.end())
            cycle.push_back(store);
    ASSERT_EQ(cycle.size(), c.carried.size() + 1) << "the card's row of " << c.key << " names every store and none";
    std::vector<std::string> shown = c.radar_first ? std::vector<std::string>{""} : std::vector<std::string>{};
    for (size_t i = 0; i <= cycle.size(); ++i) shown.push_back(cycle[i % cycle.size()]);

    temp_dir dir;
    const std::string game = game_flying(dir, c.mission);
    std::string script = c.radar_first ? press(100, "r") : "";
    std::vector<std::string> names;
    for (size_t i = 0; i < shown.size(); ++i) names.push_back("press" + std::to_string(i + 1));
    std::vector<look> looks;
    for (size_t i = 0; i < shown.size(); ++i) {
        const long tick = 300 + 200 * static_cast<long>(i);
        script += press(tick, c.key);
        std::vector<std::string> hud = {hud_mode_of(shown[i], air_to_air)};
        if (!shown[i].empty()) hud.push_back(shown[i]);
        looks.push_back({names[i].c_str(), tick + 100, hud, ""});
    }
    script += std::to_string(300 + 200 * static_cast<long>(shown.size()) + 100) + " close\n";
    const flown f = fly_script(game, script, looks, 0);
    ASSERT_EQ(f.run.exit_code, 0) << f.run.out << f.run.err;
    expect_looks(f, looks);
}

INSTANTIATE_TEST_SUITE_P(
    Missions, WeaponKeys,
    ::testing::Values(weapon_steps{"furball_air_to_air", "instant1", "3", {"A9", "A120", "M61"}, false},
                      weapon_steps{"valley_road_air_to_ground", "active1", "4", {"MK20", "AGM65", "M61"}, false},
                      weapon_steps{"valley_road_radar_first", "active1", "4", {"MK20", "AGM65", "M61"}, true},
                      weapon_steps{"range_day_air_to_ground", "train2", "4", {"MK82", "M61"}, false},
                      weapon_steps{"varn_pass_air_to_ground", "active2", "4", {"MK84", "M61"}, false},
                      weapon_steps{"iron_hammer_air_to_ground", "hammer", "4", {"B61", "M61"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
