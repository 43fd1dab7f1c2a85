// Starting without a display: the program says so and ends at once instead of waiting unseen.
#include "support.h"

#include "platform/platform.h"

#include <gtest/gtest.h>

namespace {

TEST(NoDisplay, EndsAtOnceWithOneLineSayingHowToRunHeadless) {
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
