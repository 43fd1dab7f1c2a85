// Whole-program runs of what kills a pilot, what the Control Center then shows, and the backup
// that undoes the flight; and the README's account of it against the texts the runs met.
#include "control_center/difficulty.h"
#include "control_center/pilot_file.h"
#include "control_center/preferences.h"
#include "flight_trace.h"
#include "game/menus.h"
#include "message_box_dump.h"
#include "pilot_career.h"
#include "screen_dump.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// The texts a player meets, as the README quotes them.
constexpr const char* DEAD_MENU_TITLE = "You are Dead";
constexpr const char* DEAD_PILOT_BOX = "CURRENT PILOT IS DEAD!";
constexpr const char* NO_BACKUP_BOX = "TVNP0001.BAK NOT FOUND!";
constexpr const char* LETHAL_EJECTION = "YOU WERE KILLED WHILE ATTEMPTING TO EJECT UNDER UNSAFE CONDITIONS.";
constexpr const char* SAFE_EJECTION = "YOU MANAGED TO EJECT SAFELY";

constexpr uint8_t PILOT_DECEASED = 2;
constexpr int FLIGHT_DEAD_MENU = 8, FLIGHT_EJECT_MENU = 24;

// The realism options as installed: every one off.
const realism_option_set INSTALLED = {};

// A copy of the game flying the final approach (airborne on short final at Gullhaven) as the
// given kind of mission, at the given options.
std::string approach_game(const temp_dir& dir, const realism_option_set& options, uint8_t kind) {
    return game_flying(dir, "approach", [&](settings_block_record& s) {
        std::memcpy(s.realism_options, options.data(), options.size());
        s.mission_kind = kind;
    });
}

plt_file_record pilot_of(const std::string& game) {
    plt_file_record f;
    const std::string bytes = read_file(game + PILOT_FILE);
    EXPECT_EQ(plt_parse(bytes.data(), bytes.size(), f), PLT_READ_WHOLE);
    return f;
}

// The nose pushed down on short final: the ground comes some 9 seconds later.
const std::string INTO_THE_GROUND = "150 down KP8\n260 up KP8\n";
// The "You are Dead" menu's lines: back to the Control Center; RESTART MISSION, then the pause
// menu's END MISSION in the flight flown again; EXIT TO DOS and the two closing pictures.
const std::string BACK_TO_THE_CONTROL_CENTER = "1500 key ENTER\n";
const std::string RESTART_THEN_END = "1000 key DOWN\n1050 key ENTER\n1600 key ESC\n1800 key DOWN\n1850 key ENTER\n";
const std::string EXIT_TO_DOS = "1000 key DOWN\n1050 key DOWN\n1100 key ENTER\n1400 key ENTER\n1700 key ENTER\n";

TEST(PilotDeath, WhatKillsAPilotAndWhatDoesNot) {
    const realism_option_set& crashes = realism_presets[PRESET_INTERMEDIATE];
    ASSERT_EQ(crashes[4], 1) << "CRASHES ticked";
    struct death_case {
        const char* what;
        const realism_option_set& options;
        uint8_t kind;
        float start_speed;   // ft/s, 0 for the mission's own
        std::string script;
        int exit_code;
        int menu;             // the flight state the flight's end came to
        bool dead;
        const char* debrief;  // a sentence of the debrief, or none
    };
    const death_case cases[] = {
        {"flown into the ground with CRASHES, training", crashes, 0, 0, INTO_THE_GROUND + BACK_TO_THE_CONTROL_CENTER, 3,
         FLIGHT_DEAD_MENU, true, nullptr},
        {"flown into the ground with CRASHES, active duty", crashes, 1, 0, INTO_THE_GROUND + BACK_TO_THE_CONTROL_CENTER, 3,
         FLIGHT_DEAD_MENU, true, nullptr},
        {"flown into the ground with CRASHES, instant action", crashes, 2, 0, INTO_THE_GROUND + BACK_TO_THE_CONTROL_CENTER,
         3, FLIGHT_DEAD_MENU, true, nullptr},
        {"killed, then EXIT TO DOS", crashes, 0, 0, INTO_THE_GROUND + EXIT_TO_DOS, 0, FLIGHT_DEAD_MENU, true, nullptr},
        {"killed, then RESTART MISSION and END MISSION", crashes, 0, 0, INTO_THE_GROUND + RESTART_THEN_END, 3,
         FLIGHT_DEAD_MENU, false, nullptr},
        {"flown into the ground as installed: it slides on", INSTALLED, 0, 0,
         INTO_THE_GROUND + "1500 key ESC\n1700 key DOWN\n1750 key ENTER\n", 3, 0, false, nullptr},
        {"ejected low in the dive as installed", INSTALLED, 0, 0, INTO_THE_GROUND + "820 key ALT+E\n1500 key ENTER\n", 3,
         FLIGHT_EJECT_MENU, true, LETHAL_EJECTION},
        {"ejected at 1300 ft/s as installed", INSTALLED, 0, 1300.0f, "100 key ALT+E\n1000 key ENTER\n", 3,
         FLIGHT_EJECT_MENU, true, LETHAL_EJECTION},
        {"ejected on short final as installed", INSTALLED, 0, 0, "100 key ALT+E\n1000 key ENTER\n", 3, FLIGHT_EJECT_MENU,
         false, SAFE_EJECTION},
    };
    for (const death_case& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        const std::string game = approach_game(dir, c.options, c.kind);
        if (c.start_speed > 0.0f) {
            // High enough that the speed, not the ground, is what the ejection meets.
            const std::string own_path = game + "/theater/tvx/approach.own";
            std::string own = read_file(own_path);
            const float altitude = 6000.0f;
            std::memcpy(&own[12], &c.start_speed, 4);
            std::memcpy(&own[16], &altitude, 4);
            write_file(own_path, own);
        }
        const std::string trace = dir.file("trace.txt");
        const program_run r = run_program_headless(
            {.working_dir = game, .script = OPENING_KEYS + in_flight(c.script), .env = {{"TORVANE_FLY", "1"}, {"TORVANE_TRACE", trace}}});
        EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
        const std::vector<trace_line> t = read_trace(trace);
        ASSERT_FALSE(t.empty());
        const bool menu_shown =
            c.menu == 0 || std::any_of(t.begin(), t.end(), [&](const trace_line& l) { return l.flight_state == c.menu; });
        EXPECT_TRUE(menu_shown) << "the flight came to state " << c.menu;
        const plt_file_record f = pilot_of(game);
        EXPECT_EQ(f.career.pilot_state == PILOT_DECEASED, c.dead) << "pilot state " << int{f.career.pilot_state};
        ASSERT_EQ(f.entries.size(), 1u);
        const std::string debrief = f.entries[0].result.skp_debrief_text;
        if (c.debrief != nullptr) {
            EXPECT_NE(debrief.find(c.debrief), std::string::npos) << debrief;
        }
    }
}

// A pilot who has flown once and is then killed: the Control Center shows him dead and GO
// refuses him; the restore switch puts back the career his backup holds, and GO flies him.
TEST(PilotDeath, ADeadPilotIsRefusedUntilTheBackupUndoesTheFlight) {
    temp_dir dir;
    const std::string game = approach_game(dir, realism_presets[PRESET_INTERMEDIATE], 0);
    const program_run first = fly_settings_mission(game);
    ASSERT_EQ(first.exit_code, 3) << first.out << first.err;
    const std::string before = read_file(game + PILOT_FILE);
    const program_run killed = run_program_headless({.working_dir = game,
                                                     .script = OPENING_KEYS + in_flight(INTO_THE_GROUND + BACK_TO_THE_CONTROL_CENTER),
                                                     .env = {{"TORVANE_FLY", "1"}}});
    ASSERT_EQ(killed.exit_code, 3) << killed.out << killed.err;
    ASSERT_EQ(pilot_of(game).career.pilot_state, PILOT_DECEASED);
    EXPECT_EQ(read_file(game + PILOT_BACKUP), before) << "the backup holds the career before the flight";

    // The main page; GO (585, 440) and its box; the box's button; the pilots page and its
    // restore switch; back to the main page; GO, and in flight the pause menu's END MISSION.
    const std::string dumps = dir.file("dumps"), trace = dir.file("trace.txt");
    std::filesystem::create_directories(dumps);
    const std::string session = OPENING_KEYS + "850 dump dead\n1000 click 585 440\n1300 dump refused\n" + close_box(1400) +
                                "1500 click 25 365\n1800 click 366 171\n2100 click 585 440\n2300 dump alive\n"
                                "2500 click 585 440\n3300 key ESC\n3500 key DOWN\n3550 key ENTER\n";
    const program_run cc = run_program_headless(
        {.working_dir = game, .script = session, .env = {{"TORVANE_DUMP_DIR", dumps}, {"TORVANE_TRACE", trace}}});
    ASSERT_EQ(cc.exit_code, 3) << cc.out << cc.err;
    EXPECT_TRUE(dump_shows_message(dumps + "/refused.bmp", DEAD_PILOT_BOX));
    // The PILOT panel's third line, under the callsign: "(Deceased)" while he is dead, nothing
    // once he is back (the panel's well is one colour where no text stands).
    const auto fate_line_colours = [&](const char* dump) {
        const screen_dump d = read_screen_dump(dumps + "/" + dump + ".bmp");
        std::set<uint8_t> colours;
        for (int y = 384; y < 393; ++y)
            for (int x = 102; x < 250; ++x) colours.insert(d.px[static_cast<size_t>(y * 640 + x)]);
        return colours.size();
    };
    EXPECT_GT(fate_line_colours("dead"), 1u) << "a text on the fate line";
    EXPECT_EQ(fate_line_colours("alive"), 1u) << "no text on the fate line";
    // He flew: the restored career with this flight's entry, alive.
    EXPECT_FALSE(read_trace(trace).empty()) << "GO flew him";
    const plt_file_record after = pilot_of(game);
    EXPECT_NE(after.career.pilot_state, PILOT_DECEASED);
    EXPECT_EQ(after.career.aircraft_lost, 0) << "the fatal flight undone";
}

// Killed on his first flight, a pilot has no backup: the switch says so and he stays dead.
TEST(PilotDeath, APilotKilledOnHisFirstFlightHasNoBackup) {
    temp_dir dir;
    const std::string game = approach_game(dir, realism_presets[PRESET_INTERMEDIATE], 0);
    ASSERT_FALSE(file_exists(game + PILOT_FILE)) << "a pilot who has not flown";
    const program_run killed = run_program_headless({.working_dir = game,
                                                     .script = OPENING_KEYS + in_flight(INTO_THE_GROUND + BACK_TO_THE_CONTROL_CENTER),
                                                     .env = {{"TORVANE_FLY", "1"}}});
    ASSERT_EQ(killed.exit_code, 3) << killed.out << killed.err;
    const std::string dead = read_file(game + PILOT_FILE);
    EXPECT_FALSE(file_exists(game + PILOT_BACKUP));
    const std::string dumps = dir.file("dumps");
    std::filesystem::create_directories(dumps);
    const program_run cc = run_program_headless({.working_dir = game,
                                                 .script = OPENING_KEYS + RESTORE_AT_1100 + "1300 dump box\n" + close_box(1400) + "1600 close\n",
                                                 .env = {{"TORVANE_DUMP_DIR", dumps}}});
    ASSERT_EQ(cc.exit_code, 0) << cc.out << cc.err;
    EXPECT_TRUE(dump_shows_message(dumps + "/box.bmp", NO_BACKUP_BOX));
    EXPECT_EQ(read_file(game + PILOT_FILE), dead);
}

// The README's section on the difficulty, white space made single blanks.
std::string difficulty_section() {
    const std::string readme = read_file(std::string(TORVANE_SOURCE_DIR) + "/README.md");
    const size_t start = readme.find("### The difficulty as installed");
    const size_t end = readme.find("\n### ", start + 1);
    std::string text;
    for (char c : readme.substr(start, end - start)) {
        const bool blank = c == ' ' || c == '\n';
        if (!blank) text += c;
        else if (!text.empty() && text.back() != ' ') text += ' ';
    }
    return text;
}

// The texts the section quotes are those the runs above met, and the menu's own title.
TEST(PilotDeath, TheReadmeQuotesWhatThePlayerMeets) {
    const std::string section = difficulty_section();
    ASSERT_FALSE(section.empty());
    EXPECT_STREQ(dead_menu_list->text, DEAD_MENU_TITLE);
    // The status panel's fate line of a dead pilot, as the main page's dump showed a text there.
    const cc_pilot_file_record kept = cc_pilot_file;
    cc_pilot_file.career.pilot_state = PILOT_DECEASED;
    const std::string fate = cc_status_texts()[2];
    cc_pilot_file = kept;
    EXPECT_EQ(fate, "(Deceased)");
    for (const char* quoted : {DEAD_MENU_TITLE, DEAD_PILOT_BOX, NO_BACKUP_BOX, LETHAL_EJECTION, "(Deceased)"})
        EXPECT_NE(section.find("\"" + std::string(quoted) + "\""), std::string::npos) << quoted;
    for (const char* named : {"RESTORE FROM BACKUP", "RESTART MISSION", "`Alt+E`"})
        EXPECT_NE(section.find(named), std::string::npos) << named;
}

}  // namespace
