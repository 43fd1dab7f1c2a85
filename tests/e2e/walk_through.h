// The README's walk-throughs flown by the whole program: the steps the README gives, keys pressed
// at ticks of a flight, what a dump shows, the shots the pilot file logs, and the moments of a
// bombing run that the trace gives.
#pragma once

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
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// The weapons' models, and the vulnerability factors of the weapon types 200 to 211 by model.
inline constexpr int AIM_120_MODEL = 201, AGM_65_MODEL = 204, MK_82_MODEL = 207, MK_20_MODEL = 209, TARGET_BOARD_MODEL = 408;
inline constexpr int AIM_120_FACTOR = 1, MK_82_FACTOR = 7;
inline constexpr uint8_t HUD_MODE_MRM = 3, HUD_MODE_CCIP = 5;

// ---- The README and the screen.

// The README's walk-through under the "###" heading `title`: the text of each of its numbered
// steps ("1. `r` ..." with the lines that continue it), in order.
inline std::vector<std::string> readme_step_texts(const std::string& title) {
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
inline std::vector<std::string> readme_steps(const std::string& title) {
    std::vector<std::string> keys;
    for (const std::string& step : readme_step_texts(title)) {
        const size_t close = step.find('`', 1);
        if (close != std::string::npos) keys.push_back(step.substr(1, close - 1));
    }
    return keys;
}

// A key pressed at a tick of the flight, the key as the card writes it.
inline std::string press(long tick, const std::string& card_key) {
    static const std::pair<const char*, const char*> NAMES[] = {
        {"Enter", "ENTER"}, {"\\", "BACKSLASH"}, {"|", "SHIFT+BACKSLASH"}, {"-", "MINUS"}};
    std::string name = card_key;
    if (name.rfind("Alt+", 0) == 0) name = "ALT+" + name.substr(4);
    if (name.rfind("Keypad ", 0) == 0) name = "KP" + name.substr(7);
    for (const auto& [card, script] : NAMES)
        if (name == card) name = script;
    return std::to_string(tick) + " key " + name + "\n";
}

inline constexpr screen_area LEFT_DISPLAY{30, 330, 195, 480};
inline constexpr screen_area MESSAGE_WINDOW{430, 240, 570, 280};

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

inline void set_difficulty(const difficulty& d, settings_block_record& s) {
    if (!d.preset) return;
    const realism_option_set& options = realism_presets[static_cast<size_t>(*d.preset)];
    std::memcpy(s.realism_options, options.data(), options.size());
}

// FURBALL in a game copy at the difficulty, an Instant Action mission as the Control Center's
// instant action box sets it up, its escorts coming on; the copy, and the settings it flies with.
inline std::string furball(const temp_dir& dir, const difficulty& level, settings_block_record* flown_with = nullptr) {
    constexpr uint8_t INSTANT_ACTION = 2;   // the mission kind
    return game_flying(dir, "instant1", [&](settings_block_record& s) {
        set_difficulty(level, s);
        s.mission_kind = INSTANT_ACTION;
        if (flown_with != nullptr) *flown_with = s;
    });
}

// Escape, the pause menu's save line, then back to the flight, from `tick` on.
inline constexpr long SAVE_TICKS = 320;
inline std::string save_and_continue(long tick) {
    std::string s;
    const std::pair<long, const char*> keys[] = {{0, "ESC"},  {40, "DOWN"}, {80, "DOWN"},  {120, "ENTER"},
                                                 {200, "UP"}, {240, "UP"},  {280, "ENTER"}};
    for (const auto& [at, key] : keys) s += std::to_string(tick + at) + " key " + key + "\n";
    return s;
}

// The flight ended from the pause menu, so that the debrief goes into the pilot file.
inline std::string end_mission(long tick) {
    return std::to_string(tick) + " key ESC\n" + std::to_string(tick + 200) + " key DOWN\n" +
           std::to_string(tick + 250) + " key ENTER\n";
}

// The world slots weapons take, the highest free one first: the last listed slots.
inline constexpr int WEAPON_SLOT = 170, WEAPON_SLOTS = 12;

// The slots 1 to `last` and the weapon slots, as TORVANE_TRACE_SLOTS lists them, and how many.
inline std::string slot_list(int last) {
    std::string s;
    for (int k = 1; k <= last; ++k) s += std::to_string(k) + ",";
    for (int k = WEAPON_SLOT - WEAPON_SLOTS + 1; k < WEAPON_SLOT; ++k) s += std::to_string(k) + ",";
    return s + std::to_string(WEAPON_SLOT);
}
inline size_t slot_count(int last) { return static_cast<size_t>(last + WEAPON_SLOTS); }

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
// tracing the slots 1 to `last` with the weapon slots; `env` adds to the program's environment.
inline flown fly_script(const std::string& game, const std::string& script, const std::vector<look>& looks, int last,
                        const std::map<std::string, std::string>& env = {}) {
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
    std::map<std::string, std::string> all = {{"TORVANE_FLY", "1"},
                                              {"TORVANE_TRACE", trace},
                                              {"TORVANE_TRACE_SLOTS", slot_list(last)},
                                              {"TORVANE_DUMP_DIR", dumps}};
    all.insert(env.begin(), env.end());
    flown f;
    f.run = run_program_headless(
        {.working_dir = game, .script = OPENING_KEYS + in_flight(ordered), .env = all, .timeout_seconds = 300});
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

inline void expect_looks(const flown& f, const std::vector<look>& looks) {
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
inline weapon_seen first_weapon(const std::vector<trace_line>& lines, int last, int model) {
    for (size_t i = 0; i < lines.size(); ++i)
        for (size_t k = static_cast<size_t>(last); k < lines[i].slots.size(); ++k)
            if ((lines[i].slots[k].cls == ENTITY_MISSILE || lines[i].slots[k].cls == ENTITY_BOMB) &&
                lines[i].slots[k].vm == model)
                return {i, k};
    return {lines.size(), 0};
}

// The shots of the pilot's newest flight the ownship fired with the weapon model.
inline std::vector<shot_record> own_shots(const flown& f, int model) {
    std::vector<shot_record> shots;
    for (const shot_record& s : f.pilot.entries[0].shots)
        if (s.launcher_entity == 0 && s.weapon_type == model) shots.push_back(s);
    return shots;
}

// The shot log's line of a shot, as the debrief shows it.
inline std::string shot_line(const shot_record& s) {
    char text[512] = "";
    debrief_shot_line(text, sizeof text, s);
    return text;
}

// The shot of the newest flight at the tracked target: with it, a kill, and not "NOTGT"; its line
// ends with the miss in feet.
inline void expect_kill_scored(const flown& f, int model, int32_t target) {
    ASSERT_TRUE(f.scored);
    const std::vector<shot_record> shots = own_shots(f, model);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].target_entity, target);
    EXPECT_STRNE(debrief_type_name(shots[0].target_type), "NOTGT");
    EXPECT_STREQ(debrief_result_name(shots[0].result), "KILL");
    const std::string line = shot_line(shots[0]);
    EXPECT_TRUE(!line.empty() && std::isdigit(static_cast<unsigned char>(line.back()))) << line;
}

// The trace line of the pass in which a key pressed at a tick of the flight is handled.
inline const trace_line& line_at(const std::vector<trace_line>& lines, long tick) {
    size_t i = 0;
    while (i + 1 < lines.size() && lines[i].tick < FLIGHT_START_TICK + tick) ++i;
    return lines[i];
}

struct waypoint {
    double north, east;
};

// The route of a game copy's ownship mission file.
inline std::vector<waypoint> own_route(const std::string& game, const char* mission) {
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

inline constexpr int SURFACE_SLOTS = 40;


// The head-up display's time to the release against a target, in the flight's ticks: the first
// tick after `after` at which it reads "00:01" (the fall it predicts lies less than two seconds of
// flight short of the target along the track), the first at which it reads "00:00" (less than a
// second) and the first at which it goes out (the fall has reached the target: the moment a bomb
// released falls on it), or -1.
struct release_readout {
    long one = -1, zero = -1, out = -1;
};
inline release_readout bomb_readout(const std::vector<trace_line>& lines, size_t target_slot, long after) {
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
        if (r.one < 0 && along < 2.0 * t.speed) r.one = t.tick - FLIGHT_START_TICK;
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
inline long release_tick(const std::vector<trace_line>& lines, size_t target_slot, long after) {
    const long out = bomb_readout(lines, target_slot, after).out;
    return out < 0 ? -1 : out - 1;
}

inline double nm_from(const trace_line& t, const waypoint& w) { return std::hypot(t.north - w.north, t.east - w.east) / 6076.1; }
inline double knots(double feet_per_second) { return feet_per_second * 0.59248; }
