// Whole-program runs over a screenshot the disc cannot take, in flight and in the Control Center:
// the pilot is told, the program goes on and the counter stays where it was.
#include "cockpit_panels.h"
#include "flight_trace.h"
#include "screen_dump.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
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

struct bounds {
    int count = 0, top = screen_dump::H, bottom = -1, left = screen_dump::W, right = -1;
};

bounds differences(const screen_dump& a, const screen_dump& b) {
    bounds d;
    for (int y = 0; y < screen_dump::H; ++y)
        for (int x = 0; x < screen_dump::W; ++x) {
            if (a.at(x, y) == b.at(x, y)) continue;
            ++d.count;
            d.top = std::min(d.top, y);
            d.bottom = std::max(d.bottom, y);
            d.left = std::min(d.left, x);
            d.right = std::max(d.right, x);
        }
    return d;
}

shot_run take_a_screenshot(bool flying, const std::string& script, long file_size_limit) {
    temp_dir dir;
    const std::string game = flying ? game_flying(dir, "instant1") : copy_game_dir(dir);
    write_file(game + "/shots/demo.dat", read_file(game + "/shots/demo.dat") + std::string(TEMPLATE_ROOM, '\0'));
    const std::string dumps = dir.file("dumps");
    std::filesystem::create_directories(dumps);
    std::map<std::string, std::string> env = {{"TORVANE_DUMP_DIR", dumps}};
    if (flying) env["TORVANE_FLY"] = "1";
    shot_run s;
    s.run = run_program_headless({.working_dir = game,
                                  .script = OPENING_KEYS + (flying ? in_flight(script) : script),
                                  .env = env,
                                  .file_size_limit = file_size_limit});
    s.told = read_screen_dump(dumps + "/told.bmp");
    s.later = read_screen_dump(dumps + "/later.bmp");
    s.counter = read_file(game + "/shots/demo.inf");
    s.picture = file_exists(game + "/shots/shot0.bmp");
    return s;
}

TEST(Screenshot, APictureTheDiscCannotTakeIsToldOnTheHeadUpDisplayAndTheFlightGoesOn) {
    // The screenshot key, the screen just after, and once the note has had its three seconds.
    const std::string script = "200 key ALT+SLASH\n260 dump told\n700 dump later\n720 close\n";
    const shot_run written = take_a_screenshot(true, script, 0);
    const shot_run refused = take_a_screenshot(true, script, DUMPS_ONLY);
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
    // single line of the display's colour in its window, "SCREENSHOT NOT SAVED" in the display's
    // font, centred on the window's middle column.
    const bounds told = differences(refused.told, written.told);
    for (int y = told.top; y <= told.bottom; ++y)
        for (int x = told.left; x <= told.right; ++x)
            if (refused.told.at(x, y) != written.told.at(x, y)) {
                EXPECT_EQ(refused.told.at(x, y), HUD) << x << "," << y;
            }
    EXPECT_GT(told.count, 200);
    EXPECT_EQ(told.top, 148);
    EXPECT_EQ(told.bottom, 154);
    EXPECT_EQ(told.left, 259);
    EXPECT_EQ(told.right, 377);
    // Once the note's time is over, both flights show the same screen.
    EXPECT_EQ(differences(refused.later, written.later).count, 0);
}

TEST(Screenshot, APictureTheDiscCannotTakeInTheControlCenterIsToldInItsMessageBox) {
    // Alt+V on the main page, the screen just after, the box's button (on the page a button of
    // its own, so only where the box is up), and leaving.
    const auto script = [](bool box) {
        return "900 key ALT+V\n1000 dump told\n" + std::string(box ? "1050 click 324 410\n" : "1050 mouse 324 410\n") +
               "1100 dump later\n1200 click 550 360\n1600 key ENTER\n1900 key ENTER\n";
    };
    const shot_run written = take_a_screenshot(false, script(false), 0);
    const shot_run refused = take_a_screenshot(false, script(true), DUMPS_ONLY);
    ASSERT_TRUE(written.told.ok && written.later.ok && refused.told.ok && refused.later.ok);

    EXPECT_EQ(written.run.exit_code, 0) << written.run.out << written.run.err;
    EXPECT_EQ(written.run.err, "");
    EXPECT_TRUE(written.picture);
    EXPECT_EQ(written.counter, "1");

    EXPECT_EQ(refused.run.exit_code, 0) << refused.run.out << refused.run.err;
    EXPECT_EQ(refused.run.out, "Have A Nice Day\n");
    EXPECT_EQ(refused.run.err, "torvane: Could not write screenshot: shots/shot0.bmp\n");
    EXPECT_FALSE(refused.picture);
    EXPECT_EQ(refused.counter, "0");

    // The box picture at its place, written on only in its title and message rows.
    const bounds told = differences(refused.told, written.told);
    EXPECT_EQ(told.top, 328);
    EXPECT_EQ(told.left, 224);
    int w = 0, h = 0;
    std::vector<uint8_t> box;
    {
        scoped_chdir in{TORVANE_GAME_DIR};
        fatal_guard guard;
        init_memstack();
        image_reset_slots();
        box = decoded_pixels("cd:bmps\\errorbox.bmp", &w, &h);
        image_reset_slots();
    }
    ASSERT_EQ(box.size(), static_cast<size_t>(w) * h);
    bounds message;
    int elsewhere = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (refused.told.at(224 + x, 328 + y) == box[static_cast<size_t>(y * w + x)]) continue;
            if (328 + y >= 348 && 328 + y < 358) {
                ++message.count;
                message.left = std::min(message.left, x);
                message.right = std::max(message.right, x);
            } else if (328 + y < 338 || 328 + y >= 348) {
                ++elsewhere;
            }
        }
    EXPECT_EQ(elsewhere, 0);
    // "SCREENSHOT NOT SAVED", centred in the box.
    EXPECT_GT(message.count, 200);
    EXPECT_EQ(message.left, 36);
    EXPECT_EQ(message.right, 154);
    // Its button closes the box and gives the page back as it was.
    EXPECT_EQ(differences(refused.later, written.later).count, 0);
}

}  // namespace
