// Whole-program runs over what a killed run leaves behind: temporary files, a counter one behind,
// and a career's files after a kill at each of their writes.
#include "control_center/pilot_file.h"
#include "pilot_career.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

TEST(CrashLeftovers, StaleTemporaryFilesGoAndAScreenshotTakesTheNextFreeNumber) {
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    // Process ids never go this high: the writers are gone.
    struct leftover_case {
        const char* name;
        bool removed;
    };
    const leftover_case leftovers[] = {
        {"qm_exp.dat.99999999.torvane-tmp", true},
        {"pilots/tvnp0001.plt.99999998.torvane-tmp", true},
        {"shots/shot0.bmp.99999997.torvane-tmp", true},
        {"notes.tmp", false},
        {"pilots/mine.torvane-tmp", false},
    };
    for (const auto& l : leftovers) write_file(game + "/" + l.name, "left");
    // The run before wrote shot0 and was killed before the counter moved on.
    write_file(game + "/shots/demo.inf", "0");
    write_file(game + "/shots/shot0.bmp", "kept");

    program_run r = run_program_headless({.working_dir = game, .script = OPENING_KEYS + "900 key ALT+V\n" + CLOSING_KEYS});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    for (const auto& l : leftovers) EXPECT_EQ(file_exists(game + "/" + l.name), !l.removed) << l.name;
    EXPECT_EQ(read_file(game + "/shots/shot0.bmp"), "kept");
    EXPECT_EQ(read_file(game + "/shots/shot1.bmp").substr(0, 2), "BM");
    EXPECT_EQ(read_file(game + "/shots/demo.inf"), "2");
}

// A pilot file or its backup as a kill leaves it: whole, and one of the careers the run began or
// would have ended with.
void expect_whole_career(const std::string& path, const std::vector<std::string>& careers) {
    const std::string bytes = read_file(path);
    plt_file_record f;
    EXPECT_EQ(plt_parse(bytes.data(), bytes.size(), f), PLT_READ_WHOLE) << path;
    EXPECT_NE(std::find(careers.begin(), careers.end(), bytes), careers.end()) << path;
}

TEST(CrashLeftovers, AKillAtEachWriteOfAFlightOrOfTheRosterKeepsEveryPilot) {
    struct killed_run {
        const char* what;
        bool career;                 // on the game after two flights, else the generated one
        std::string script;
        bool fly;
        int exit_code;               // of the run without a kill
        // What the files must be after a kill at any point, given the files before the run and
        // after the run without a kill.
        std::function<void(const std::string& game, const std::string& before, const std::string& after)> check;
    };
    const killed_run runs[] = {
        // The backup copy, the pilot file, and the settings.
        {"a flight", true, OPENING_KEYS + END_MISSION, true, 3,
         [](const std::string& game, const std::string& before, const std::string& after) {
             expect_whole_career(game + PILOT_FILE, {read_file(before + PILOT_FILE), read_file(after + PILOT_FILE)});
             expect_whole_career(game + PILOT_BACKUP, {read_file(before + PILOT_BACKUP), read_file(after + PILOT_BACKUP)});
         }},
        // A new pilot, Ann: her saved-missions list, the roster naming her when the picture page is
        // left, and the roster without her after she is deleted again.
        {"the roster", false,
         OPENING_KEYS + "900 click 25 365\n1000 click 130 430\n1050 key SHIFT+A\n1060 key N\n1070 key N\n"
                        "1120 key ENTER\n1200 click 127 456\n1400 click 570 430\n1600 click 183 456\n1800 close\n",
         false, 0,
         [](const std::string& game, const std::string& before, const std::string&) {
             const std::string roster = read_file(game + PILOT_ROSTER);
             const std::string first = read_file(before + PILOT_ROSTER);
             // The roster as it was, or naming Ann as well: never without a pilot it had.
             const std::string with_ann =
                 "0003" + first.substr(4, first.size() - 5) + "Ann@tvnp0003.plt@hd:pilots\\pilot1.bmp\r\n#";
             EXPECT_TRUE(roster == first || roster == with_ann) << roster;
         }},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        temp_dir before_dir, after_dir;
        const std::string before = run.career ? copy_of_career(before_dir) : copy_game_dir(before_dir);
        const std::string after = run.career ? copy_of_career(after_dir) : copy_game_dir(after_dir);
        program_options whole{.working_dir = after, .script = run.script};
        if (run.fly) whole.env["TORVANE_FLY"] = "1";
        const program_run reference = run_program_headless(whole);
        ASSERT_EQ(reference.exit_code, run.exit_code) << reference.out << reference.err;
        int killed = 0;
        for (int point = 1; point < 50; ++point) {
            SCOPED_TRACE("killed at write point " + std::to_string(point));
            temp_dir dir;
            const std::string game = run.career ? copy_of_career(dir) : copy_game_dir(dir);
            program_options options = whole;
            options.working_dir = game;
            options.env["TORVANE_CRASH_AT"] = std::to_string(point);
            const program_run r = run_program_headless(options);
            if (r.exit_code != -1) {
                EXPECT_EQ(r.exit_code, run.exit_code) << r.out << r.err;
                break;
            }
            ++killed;
            run.check(game, before, after);
            // The next start cleans up and lists every pilot the roster names, each with his files.
            expect_a_clean_start(game);
        }
        // Two points each (the temporary file written, then renamed) of what the run writes.
        EXPECT_GE(killed, 6);
        std::printf("%s: killed at %d write points\n", run.what, killed);
    }
}

}  // namespace
