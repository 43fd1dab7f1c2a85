// Whole-program runs over what a killed run leaves behind: temporary files and a counter one behind.
#include "support.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
