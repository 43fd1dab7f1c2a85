// Whole-program runs over a screenshot in flight that the disc cannot take: the pilot is told on
// the head-up display, the flight goes on and the counter stays where it was.
#include "flight_trace.h"
#include "screen_dump.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace {

constexpr int HUD = 223;
// A dump is a 640 by 480 picture of 308,278 bytes, as big as a screenshot from the generated
// template; the template given room after its picture makes every screenshot 64 KB bigger, so a
// limit between the two lets the dumps through and refuses the screenshot.
constexpr long TEMPLATE_ROOM = 64 * 1024;
constexpr long DUMPS_ONLY = 320 * 1024;

struct shot_run {
    program_run run;
    screen_dump told, later;
    std::string counter;
    bool picture = false;
};

shot_run fly_taking_a_screenshot(long file_size_limit) {
    temp_dir dir;
    const std::string game = game_flying(dir, "instant1");
    write_file(game + "/shots/demo.dat", read_file(game + "/shots/demo.dat") + std::string(TEMPLATE_ROOM, '\0'));
    const std::string dumps = dir.file("dumps");
    std::filesystem::create_directories(dumps);
    // The screenshot key, the screen just after, and once the note has had its three seconds.
    const std::string script = "200 key ALT+SLASH\n260 dump told\n700 dump later\n720 close\n";
    shot_run s;
    s.run = run_program_headless({.working_dir = game,
                                  .script = OPENING_KEYS + in_flight(script),
                                  .env = {{"TORVANE_FLY", "1"}, {"TORVANE_DUMP_DIR", dumps}},
                                  .file_size_limit = file_size_limit});
    s.told = read_screen_dump(dumps + "/told.bmp");
    s.later = read_screen_dump(dumps + "/later.bmp");
    s.counter = read_file(game + "/shots/demo.inf");
    s.picture = file_exists(game + "/shots/shot0.bmp");
    return s;
}

TEST(Screenshot, APictureTheDiscCannotTakeIsToldOnTheHeadUpDisplayAndTheFlightGoesOn) {
    const shot_run written = fly_taking_a_screenshot(0);
    const shot_run refused = fly_taking_a_screenshot(DUMPS_ONLY);
    ASSERT_TRUE(written.told.ok && written.later.ok && refused.told.ok && refused.later.ok);

    EXPECT_EQ(written.run.exit_code, 0) << written.run.out << written.run.err;
    EXPECT_EQ(written.run.err, "");
    EXPECT_TRUE(written.picture);
    EXPECT_EQ(written.counter, "1");

    // The flight went on to its end; the counter did not move.
    EXPECT_EQ(refused.run.exit_code, 0) << refused.run.out << refused.run.err;
    EXPECT_EQ(refused.run.err, "torvane: Could not write screenshot: shots/shot0.bmp\n");
    EXPECT_FALSE(refused.picture);
    EXPECT_EQ(refused.counter, "0");

    // Just after, the refused run's screen differs from the written run's only by the note: a
    // single line of the display's colour in its window.
    int told = 0, top = screen_dump::H, bottom = -1, left = screen_dump::W, right = -1;
    for (int y = 0; y < screen_dump::H; ++y)
        for (int x = 0; x < screen_dump::W; ++x) {
            if (refused.told.at(x, y) == written.told.at(x, y)) continue;
            ++told;
            EXPECT_EQ(refused.told.at(x, y), HUD) << x << "," << y;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            left = std::min(left, x);
            right = std::max(right, x);
        }
    // "SCREENSHOT NOT SAVED" in the display's font, centred on the window's middle column.
    EXPECT_GT(told, 200);
    EXPECT_EQ(top, 148);
    EXPECT_EQ(bottom, 154);
    EXPECT_EQ(left, 259);
    EXPECT_EQ(right, 377);
    // Once the note's time is over, both flights show the same screen.
    int later = 0;
    for (int y = 0; y < screen_dump::H; ++y)
        for (int x = 0; x < screen_dump::W; ++x) later += refused.later.at(x, y) != written.later.at(x, y);
    EXPECT_EQ(later, 0);
}

}  // namespace
