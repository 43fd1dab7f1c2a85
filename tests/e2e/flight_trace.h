// Whole-program flights read back from their trace: the trace's lines, a copy of the game
// flying another mission or with realism options set, and one scripted flight.
#pragma once

#include "frame/settings.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

struct trace_line {
    long pass, tick;
    int flight_state, end_reason, flight_over, entity_state;
    double north, east, altitude, speed, heading, pitch, roll;
};

inline std::vector<trace_line> read_trace(const std::string& path) {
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
inline std::string game_with_settings(const temp_dir& dir, const char* mission, std::initializer_list<int> realism) {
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

// One flight of a copy of the game (a fresh one unless given), the script counted from the
// flight's start.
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
