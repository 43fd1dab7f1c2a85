// A career to damage: the generated game after two flights, and the scripts that fly, restore
// a backup and leave the Control Center.
#pragma once

#include "control_center/pilot_file.h"
#include "support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

inline constexpr const char* PILOT_FILE = "/pilots/tvnp0001.plt";
inline constexpr const char* PILOT_BACKUP = "/pilots/tvnp0001.bak";
inline constexpr const char* PILOT_ROSTER = "/pilots/pilots.lst";

// A pilot who has flown nothing yet: the roster's names, a new career dated as the virtual
// clock's first flight dates it, no mission.
inline std::string unflown_pilot(const std::string& callsign = "Anvil", const std::string& name = "Mira Holt") {
    plt_file_record f{};
    f.callsign = callsign;
    f.name = name;
    f.career.rank_date = {15, 6, 1996};
    return plt_format(f);
}

// In flight: Escape, then the pause menu's End Mission.
inline const std::string END_MISSION = in_flight("600 key ESC\n800 key DOWN\n850 key ENTER\n");
// The main page's fly button; in flight Escape, the pause menu's save line, then End Mission.
inline const std::string FLY_SAVE_AND_END =
    "2000 click 585 440\n2800 key ESC\n3000 key DOWN\n3050 key DOWN\n3100 key ENTER\n3300 key UP\n3350 key ENTER\n";
// On the main page: the pilot button, then the roster page's restore spot.
inline const std::string RESTORE_AT_1100 = "900 click 25 365\n1100 click 366 171\n";
// The message box's button.
inline std::string close_box(int tick) { return std::to_string(tick) + " click 324 410\n"; }
// The main page's leave button and the two closing pictures.
inline std::string leave(int tick) {
    return std::to_string(tick) + " click 550 360\n" + std::to_string(tick + 400) + " key ENTER\n" +
           std::to_string(tick + 700) + " key ENTER\n";
}

inline program_run fly_settings_mission(const std::string& game, const std::map<std::string, std::string>& env = {},
                                        long file_size_limit = 0) {
    program_options options{.working_dir = game, .script = OPENING_KEYS + END_MISSION, .env = env,
                            .file_size_limit = file_size_limit};
    options.env["TORVANE_FLY"] = "1";
    return run_program_headless(options);
}

// The generated game after two flights of the settings' mission: the pilot file holds its one
// entry, and the backup the career after the first flight. Made once, copied for each test.
inline const std::string& career_template() {
    static temp_dir dir;
    static std::string game;
    if (game.empty()) {
        game = copy_game_dir(dir);
        for (int flight = 0; flight < 2; ++flight) {
            const program_run r = fly_settings_mission(game);
            EXPECT_EQ(r.exit_code, 3) << r.out << r.err;
        }
    }
    return game;
}

inline std::string copy_of_career(const temp_dir& dir) {
    const std::string game = dir.path + "/game";
    std::filesystem::copy(career_template(), game, std::filesystem::copy_options::recursive);
    return game;
}

// A start that opens the Control Center and leaves it at once: every pilot of the roster reads.
inline void expect_a_clean_start(const std::string& game) {
    const program_run r = run_program_headless({.working_dir = game, .script = OPENING_KEYS + leave(1000)});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "Have A Nice Day\n");
    EXPECT_EQ(r.err, "");
}
