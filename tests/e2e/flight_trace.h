// Whole-program flights read back from the trace: the lines with their listed world slots, a
// copy of the game flying another sample mission, the sample theater's ground and its bases'
// runways, and the keys that fly its final approach.
#pragma once

#include "control_center/difficulty.h"
#include "control_center/theater.h"
#include "forces/ac.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/settings.h"
#include "maps/map.h"
#include "screen_dump.h"
#include "sim/bkp.h"
#include "sim/terrain.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

struct slot_line {
    int cls, side, state, vm;
    double north, east, altitude, speed;
};

struct trace_line {
    long pass, tick;
    int flight_state, end_reason, flight_over, entity_state;
    double north, east, altitude, speed, heading, pitch, roll;
    std::vector<slot_line> slots;
};

// The trace's lines with the first `slots` listed world slots of each.
inline std::vector<trace_line> read_trace(const std::string& path, size_t slots = 0) {
    std::vector<trace_line> lines;
    std::istringstream in(read_file(path));
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream f(text);
        trace_line t{};
        f >> t.pass >> t.tick >> t.flight_state >> t.end_reason >> t.flight_over >> t.entity_state >> t.north >>
            t.east >> t.altitude >> t.speed >> t.heading >> t.pitch >> t.roll;
        for (size_t i = 0; i < slots; ++i) {
            slot_line s{};
            f >> s.cls >> s.side >> s.state >> s.vm >> s.north >> s.east >> s.altitude >> s.speed;
            t.slots.push_back(s);
        }
        if (f) lines.push_back(t);
    }
    return lines;
}

// The settings block of a game copy, changed by `change` and written back.
inline void change_settings(const std::string& game, const std::function<void(settings_block_record&)>& change) {
    std::string bytes = read_file(game + "/qm_exp.dat");
    settings_block_record s{};
    std::memcpy(&s, bytes.data(), std::min(bytes.size(), sizeof s));
    change(s);
    write_file(game + "/qm_exp.dat", std::string(reinterpret_cast<const char*>(&s), sizeof s));
}

// A copy of the game whose settings fly another sample mission, changed further by `edit`.
inline std::string game_flying(const temp_dir& dir, const char* mission,
                               const std::function<void(settings_block_record&)>& edit = nullptr) {
    std::string game = copy_game_dir(dir);
    change_settings(game, [&](settings_block_record& s) {
        std::memset(s.main_mission_file_name, 0, sizeof s.main_mission_file_name);
        std::snprintf(s.main_mission_file_name, sizeof s.main_mission_file_name, "cd:theater\\tvx\\%s.mis", mission);
        if (edit) edit(s);
    });
    return game;
}

// The realism options of the intermediate preset: crashes destroy the aircraft, landings are
// judged at the normal level and the flight model is the middle one, whose drag the final
// approach's power setting is meant for.
inline void intermediate_realism(settings_block_record& s) {
    const realism_option_set& options = realism_presets[PRESET_INTERMEDIATE];
    std::memcpy(s.realism_options, options.data(), options.size());
}

// The ownship of a game copy's mission starting at a point: its mission file's altitude (ft),
// north and east (ft) and heading (degrees), with the wings and the nose level.
inline void start_ownship_at(const std::string& game, const char* mission, double north, double east, float altitude,
                             float heading) {
    const std::string path = game + "/theater/tvx/" + mission + ".own";
    std::string own = read_file(path);
    const float level = 0.0f;
    std::memcpy(&own[16], &altitude, 4);
    std::memcpy(&own[20], &north, 8);
    std::memcpy(&own[28], &east, 8);
    std::memcpy(&own[36], &heading, 4);
    std::memcpy(&own[40], &level, 4);
    std::memcpy(&own[44], &level, 4);
    write_file(path, own);
}

// The ownship started as start_ownship_at starts it, but in the air at a true airspeed (ft/s)
// and with its internal fuel (lb).
inline void start_ownship_flying_at(const std::string& game, const char* mission, double north, double east,
                                    float altitude, float heading, float speed, float fuel) {
    start_ownship_at(game, mission, north, east, altitude, heading);
    const std::string path = game + "/theater/tvx/" + mission + ".own";
    std::string own = read_file(path);
    const int32_t airborne = 1;
    std::memcpy(&own[8], &airborne, 4);
    std::memcpy(&own[12], &speed, 4);
    std::memcpy(&own[132], &fuel, 4);
    write_file(path, own);
}

// Flies the mission in a copy of the game that `prepare` may change first, and reads the trace
// with the listed slots.
inline std::vector<trace_line> fly_prepared(const char* mission, const std::string& script, const std::string& slots,
                                            const std::string& ticks_per_pass,
                                            const std::function<void(const std::string& game)>& prepare) {
    temp_dir dir;
    std::string trace = dir.file("trace.txt");
    std::string game = game_flying(dir, mission);
    if (prepare) prepare(game);
    program_run r = run_program_headless({.working_dir = game,
                                          .script = OPENING_KEYS + in_flight(script),
                                          .env = {{"TORVANE_FLY", "1"},
                                                  {"TORVANE_TRACE", trace},
                                                  {"TORVANE_TRACE_SLOTS", slots},
                                                  {"TORVANE_TICKS_PER_PASS", ticks_per_pass}},
                                          .timeout_seconds = 300});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    return read_trace(trace, static_cast<size_t>(std::count(slots.begin(), slots.end(), ',') + 1));
}

// A TORVANE_FLY run of the game copy by a script whose ticks count from the flight's start,
// tracing into the file `trace` and dumping into the folder `dumps`, which it makes.
inline program_run fly_dumping(const std::string& game, const std::string& script, const std::string& trace,
                               const std::string& dumps, int timeout_seconds = 120) {
    std::filesystem::create_directories(dumps);
    return run_program_headless({.working_dir = game,
                                 .script = OPENING_KEYS + in_flight(script),
                                 .env = {{"TORVANE_FLY", "1"}, {"TORVANE_TRACE", trace}, {"TORVANE_DUMP_DIR", dumps}},
                                 .timeout_seconds = timeout_seconds});
}

// One dump of a flight of the mission with its ownship started as start_ownship_at starts it,
// by a script whose ticks count from the flight's start: the picture (not ok when the run
// failed), its palette and the trace.
struct placed_dump {
    screen_dump picture;
    screen_dump_palette palette;
    std::vector<trace_line> trace;
};

inline placed_dump fly_placed_and_dump(const char* mission, double north, double east, float altitude, float heading,
                                       const std::string& script, const std::string& dump) {
    temp_dir dir;
    const std::string game = game_flying(dir, mission);
    start_ownship_at(game, mission, north, east, altitude, heading);
    const std::string dumps = dir.file("dumps"), trace = dir.file("trace.txt");
    const program_run r = fly_dumping(game, script, trace, dumps);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    placed_dump out;
    if (r.exit_code != 0) return out;
    out.picture = read_screen_dump(dumps + "/" + dump + ".bmp");
    out.palette = read_screen_dump_palette(dumps + "/" + dump + ".bmp");
    out.trace = read_trace(trace);
    return out;
}

inline std::vector<trace_line> fly(const char* mission, const std::string& script, const std::string& slots,
                                   const std::string& ticks_per_pass = "2",
                                   const std::function<void(settings_block_record&)>& edit = nullptr) {
    return fly_prepared(mission, script, slots, ticks_per_pass, [&](const std::string& game) {
        if (edit) change_settings(game, edit);
    });
}

// One flight of a copy of the game (a fresh one unless given), the script counted from the
// flight's start, read back without world slots.
inline std::vector<trace_line> fly(const std::string& script, const std::string& game = "", int ticks_per_pass = 2) {
    temp_dir dir;
    std::string trace = dir.file("trace.txt");
    program_run r = run_program_headless({.working_dir = game,
                                          .script = OPENING_KEYS + in_flight(script),
                                          .env = {{"TORVANE_FLY", "1"},
                                                  {"TORVANE_TRACE", trace},
                                                  {"TORVANE_TICKS_PER_PASS", std::to_string(ticks_per_pass)}}});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    return read_trace(trace);
}

// The raw blocks that follow a section's marker line in a mission save.
inline bool read_save_section(const std::string& save, const char* marker,
                              std::initializer_list<std::pair<void*, size_t>> blocks) {
    const std::string line = std::string("\n") + marker + "\n";
    size_t at = save.find(line);
    if (at == std::string::npos) return false;
    at += line.size();
    for (const auto& [data, size] : blocks) {
        if (at + size > save.size()) return false;
        std::memcpy(data, save.data() + at, size);
        at += size;
    }
    return true;
}

// Script lines, counted from the flight's start, that save the mission from the pause menu at a
// tick (the menu's third entry).
inline std::string save_from_pause_menu(long tick) {
    return std::to_string(tick) + " key ESC\n" + std::to_string(tick + 40) + " key DOWN\n" +
           std::to_string(tick + 80) + " key DOWN\n" + std::to_string(tick + 120) + " key ENTER\n";
}

// Flies the mission in a copy of the game changed by `edit` and then `prepare`, with the keys of
// the script, saves from the pause menu at `save_tick` and closes the window; the mission save it
// wrote.
inline std::string fly_and_save_mission(const char* mission, const std::string& keys, long save_tick,
                                        const std::function<void(settings_block_record&)>& edit = nullptr,
                                        const std::function<void(const std::string& game)>& prepare = nullptr) {
    temp_dir dir;
    const std::string game = game_flying(dir, mission, edit);
    if (prepare) prepare(game);
    program_run r = run_program_headless({.working_dir = game,
                                          .script = OPENING_KEYS + in_flight(keys + save_from_pause_menu(save_tick)) +
                                                    close_in_flight(save_tick + 400),
                                          .env = {{"TORVANE_FLY", "1"}, {"TORVANE_TICKS_PER_PASS", "5"}}});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    return read_the_mission_save(game);
}

// A flight of a game copy by the keys of a script counted from the flight's start, traced at two
// ticks a pass and saved from the pause menu at `save_tick`: the trace and the mission save.
struct traced_save {
    std::vector<trace_line> trace;
    std::string save;
};
inline traced_save fly_tracing_and_saving(const std::string& game, const std::string& keys, long save_tick) {
    temp_dir dir;
    const std::string trace = dir.file("trace.txt");
    program_run r = run_program_headless({.working_dir = game,
                                          .script = OPENING_KEYS + in_flight(keys + save_from_pause_menu(save_tick)) +
                                                    close_in_flight(save_tick + 400),
                                          .env = {{"TORVANE_FLY", "1"}, {"TORVANE_TRACE", trace}},
                                          .timeout_seconds = 300});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    return {read_trace(trace), read_the_mission_save(game)};
}

// The generated theater's height field and air bases, read in place by the game's own readers.
struct sample_ground {
    std::unique_ptr<scoped_chdir> in;
    fatal_guard guard;
    sample_ground() {
        in = std::make_unique<scoped_chdir>(TORVANE_GAME_DIR);
        // Pictures and path buffers an earlier test left behind sit in the memory table that is
        // started afresh here: forget them rather than free them into a table that never saw them.
        image_reset_slots();
        map_free_icons();
        for (auto& buffer : path_buffers) buffer = nullptr;
        init_memstack();
        std::memset(&settings_block, 0, sizeof settings_block);
        world_tables = {};
        theater_init_list();
        terrain_load_height_field();
        ac_read_air_base_file("cd:theater\\tvx\\tvx.abf");
    }
    ~sample_ground() {
        map_free_icons();
        theater_free_list();
        terrain_free_height_field();
        free_path_buffers();
        world_tables = {};
        air_base_table = {};
    }
    double height(double north, double east) const { return terrain_ground_height(north, east); }
};

// The first runway of an air base of the generated theater (by the air base file's order),
// read from its air base file.
struct runway_geometry {
    double elevation;
    double north, east, heading, length, width;
};

inline runway_geometry main_runway(const std::string& game, int base) {
    std::string b = read_file(game + "/theater/tvx/tvx.abf");
    size_t at = 0;
    auto take = [&](void* out, size_t n) {
        EXPECT_LE(at + n, b.size());
        if (at + n <= b.size()) std::memcpy(out, b.data() + at, n);
        at += n;
    };
    constexpr size_t BASE_HEAD = 10 + 4 + 4 + 8 + 8;   // name, unused, side, north, east
    constexpr size_t RUNWAY = 20 + 8 + 8 + 5 * 4 + 4 + 4;   // names, threshold, five sizes, ILS, spare
    int32_t i = 0;
    float f = 0.0f;
    double d = 0.0;
    runway_geometry r{};
    take(&i, 4);   // air base count
    EXPECT_LT(base, i);
    for (int k = 0; k <= base; ++k) {
        at += BASE_HEAD;
        take(&f, 4);
        r.elevation = f;
        take(&i, 4);   // runway count
        if (k < base) at += static_cast<size_t>(i) * RUNWAY;
    }
    at += 20;      // the two names
    take(&d, 8);
    r.north = d;
    take(&d, 8);
    r.east = d;
    take(&f, 4);
    r.heading = f;
    take(&f, 4);
    r.length = f;
    take(&f, 4);
    r.width = f;
    return r;
}

inline runway_geometry home_runway(const std::string& game) { return main_runway(game, 0); }

inline bool on_runway(const runway_geometry& r, double north, double east) {
    double h = r.heading * M_PI / 180.0;
    double along = std::sin(h) * (east - r.east) + std::cos(h) * (north - r.north);
    double across = std::cos(h) * (east - r.east) - std::sin(h) * (north - r.north);
    return along > 0.0 && along < r.length && std::fabs(across) < r.width / 2.0;
}

// The final approach flown by the keys, counted from the flight's start: the aircraft, trimmed
// down the slope at the start, left alone (its gear raised at once when `raise_gear`), the
// throttle closed to idle about 3 s before the wheels meet the runway, two presses of the stick
// back to round out, the stick centred once down, then the engine cut and the brakes set.
constexpr long FINAL_APPROACH_ENGINE_CUT = 7100, FINAL_APPROACH_BRAKES = 7130;
inline std::string final_approach_keys(bool raise_gear = false) {
    std::string script = raise_gear ? "100 key G\n" : "";
    for (int step = 0; step < 7; ++step) script += std::to_string(6400 + 15 * step) + " key KPMINUS\n";
    script += "6500 key KP2\n6510 key KP2\n7000 key KP5\n";
    return script + std::to_string(FINAL_APPROACH_ENGINE_CUT) + " key 0\n" + std::to_string(FINAL_APPROACH_BRAKES) +
           " key B\n";
}

// Script lines that move the pointer, which a keyboard flight ignores, every 10 s from the
// flight's start until `until`, so the script never runs dry while the aircraft flies itself.
inline std::string pointer_moves_until(long until) {
    std::string script;
    for (long t = 1000; t < until; t += 1000) script += std::to_string(t) + " mouse 320 240\n";
    return script;
}

// Seconds of the clock between two lines.
inline double seconds(const trace_line& t, const trace_line& first) {
    return static_cast<double>(t.tick - first.tick) / 100.0;
}

// Every model in the game copy's visual-model database takes the factor for one weapon.
inline void set_vulnerability(const std::string& game, int factor, float value) {
    const std::string path = game + "/theater/tvx/tvx.vmd";
    std::string bytes = read_file(path);
    auto i32_at = [&](size_t at) {
        int32_t v = 0;
        std::memcpy(&v, bytes.data() + at, sizeof v);
        return v;
    };
    ASSERT_GE(bytes.size(), 4u);
    const int32_t count = i32_at(0);
    constexpr size_t HEAD = 4 + 20 + 9 * 4 + 4;   // id, name, sizes and signature, emitter
    size_t at = 4;
    for (int32_t k = 0; k < count; ++k) {
        ASSERT_LE(at + HEAD + 4, bytes.size());
        const int32_t stations = i32_at(at + HEAD);
        ASSERT_GE(stations, 0);
        const size_t factors = at + HEAD + 4 + static_cast<size_t>(stations) * 12;
        ASSERT_LE(factors + VM_VULNERABILITY_FACTORS * 4, bytes.size());
        std::memcpy(bytes.data() + factors + static_cast<size_t>(factor) * 4, &value, sizeof value);
        at = factors + VM_VULNERABILITY_FACTORS * 4;
    }
    EXPECT_EQ(at, bytes.size());
    write_file(path, bytes);
}
