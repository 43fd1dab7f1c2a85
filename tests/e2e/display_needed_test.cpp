// Starting without a display: the program says so, and where to start it, and ends at once instead
// of waiting unseen.
#include "support.h"

#include "platform/platform.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The line offers what a player can start the game with, and says what the headless mode is for:
// headless, the opening pictures wait for a key that only a script presses.
TEST(NoDisplay, TheLineOffersWhatAPlayerCanUse) {
    EXPECT_STREQ(PLAT_NO_DISPLAY_TEXT,
                 "torvane: no display to open a window on: start it in a desktop session, or over ssh -X from one "
                 "(TORVANE_HEADLESS=1 is only for tests and runs scripted with TORVANE_INPUT_SCRIPT)");
}

// The README quotes whole, each on a line of its own, the lines a run without a window says.
TEST(NoDisplay, TheReadmeQuotesTheLinesWhole) {
    const std::string readme = read_file(std::string(TORVANE_SOURCE_DIR) + "/README.md");
    for (const char* line : {PLAT_NO_DISPLAY_TEXT, PLAT_HEADLESS_WAIT_TEXT})
        EXPECT_NE(readme.find("\n    " + std::string(line) + "\n"), std::string::npos) << line;
}

TEST(NoDisplay, EndsAtOnceWithOneLineSayingWhereToRunIt) {
    const std::vector<std::string> no_display = {"TORVANE_HEADLESS", "DISPLAY", "WAYLAND_DISPLAY"};
    // A session folder without a compositor's socket in it, so no Wayland display is found either.
    temp_dir session;
    // Left to choose, SDL falls back to a driver that draws nowhere; asked for X it fails to start.
    for (const char* driver : {"", "x11", "offscreen"}) {
        std::vector<std::string> unset = no_display;
        std::map<std::string, std::string> env = {{"XDG_RUNTIME_DIR", session.path}};
        if (*driver == '\0')
            unset.push_back("SDL_VIDEODRIVER");
        else
            env["SDL_VIDEODRIVER"] = driver;
        // No script: a program that opened a window or waited for a key would sit there until
        // the run's hang guard, so the one line and the exit code show it ended at once.
        program_run r = run_program_headless({.env = env, .unset_env = unset});
        EXPECT_EQ(r.exit_code, 1) << driver;
        EXPECT_EQ(r.err, std::string(PLAT_NO_DISPLAY_TEXT) + "\n") << driver;
        EXPECT_EQ(r.out, "") << driver;
    }
}

TEST(NoDisplay, HeadlessStillRunsWithoutOne) {
    program_run r = run_program_headless({.script = OPENING_KEYS + CLOSING_KEYS, .unset_env = {"DISPLAY", "WAYLAND_DISPLAY"}});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "Have A Nice Day\n");
}

TEST(NoDisplay, OnlyDriversThatShowCountAsADisplay) {
    const struct {
        const char* driver;
        bool shows;
    } cases[] = {{nullptr, false}, {"", false}, {"dummy", false}, {"offscreen", false},
                 {"x11", true},     {"wayland", true}, {"KMSDRM", true}};
    for (const auto& c : cases) EXPECT_EQ(plat_video_driver_shows(c.driver), c.shows) << (c.driver ? c.driver : "null");
}

}  // namespace
