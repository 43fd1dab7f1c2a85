// Whole-program runs through the Control Center: the main page, a screenshot of it, and leaving it.
#include "support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

// A picture read back through netpbm: width, height and one byte (grey) or three (colour) a pixel.
struct pnm_picture {
    int width = 0, height = 0, channels = 0;
    std::string pixels;
    std::string at(int x, int y) const {
        return pixels.substr(static_cast<size_t>((y * width + x) * channels), static_cast<size_t>(channels));
    }
};

// The display keeps six bits of each colour channel, so a shown colour is within 4 of the picture's.
::testing::AssertionResult same_colour(const std::string& a, const std::string& b) {
    if (a.size() != b.size() || a.empty()) return ::testing::AssertionFailure() << "pixel sizes differ";
    for (size_t i = 0; i < a.size(); ++i)
        if (std::abs(static_cast<uint8_t>(a[i]) - static_cast<uint8_t>(b[i])) > 4)
            return ::testing::AssertionFailure() << "channel " << i << ": " << int(static_cast<uint8_t>(a[i])) << " against "
                                                 << int(static_cast<uint8_t>(b[i]));
    return ::testing::AssertionSuccess();
}

pnm_picture read_with_netpbm(const std::string& bmp, const temp_dir& scratch) {
    const std::string out = scratch.file("read.pnm");
    const std::string command = "bmptopnm '" + bmp + "' > '" + out + "' 2>/dev/null";
    pnm_picture p;
    if (std::system(command.c_str()) != 0) return p;
    std::istringstream in(read_file(out));
    std::string magic;
    int max = 0;
    in >> magic >> p.width >> p.height >> max;
    in.get();
    p.channels = magic == "P6" ? 3 : (magic == "P5" ? 1 : 0);
    p.pixels.assign(std::istreambuf_iterator<char>(in), {});
    return p;
}

TEST(ControlCenter, MainPageScreenshotAndLeaving) {
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    const std::string dumps = dir.file("dumps");
    std::filesystem::create_directories(dumps);
    std::filesystem::remove_all(game + "/shots/shot0.bmp");
    // The main page is up by tick 800; Alt+V at 910, the leave button at 1000.
    const std::string script = OPENING_KEYS + "900 dump main\n910 key ALT+V\n" + CLOSING_KEYS;
    program_run r = run_program_headless({.working_dir = game, .script = script, .env = {{"TORVANE_DUMP_DIR", dumps}}});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "Have A Nice Day\n");

    const pnm_picture shown = read_with_netpbm(dumps + "/main.bmp", dir);
    const pnm_picture shot = read_with_netpbm(game + "/shots/shot0.bmp", dir);
    const pnm_picture background = read_with_netpbm(game + "/bmps/main.bmp", dir);
    const pnm_picture leave = read_with_netpbm(game + "/bmps/p1_0_9.bmp", dir);
    ASSERT_EQ(shown.width, 640);
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 480);
    ASSERT_EQ(background.width, 640);
    ASSERT_GT(leave.width, 0);
    ASSERT_EQ(shown.channels, background.channels);
    ASSERT_EQ(shot.channels, shown.channels);
    // Above the gadgets the main page shows its background; the leave button shows its first frame.
    for (auto [x, y] : {std::pair{320, 100}, {20, 20}, {600, 300}, {100, 250}}) {
        EXPECT_TRUE(same_colour(shown.at(x, y), background.at(x, y))) << x << "," << y;
        EXPECT_EQ(shot.at(x, y), shown.at(x, y)) << "the screenshot holds the page at " << x << "," << y;
    }
    EXPECT_TRUE(same_colour(shown.at(542 + 46, 352 + 21), leave.at(46, 21)));
    EXPECT_EQ(shot.at(542 + 46, 352 + 21), shown.at(542 + 46, 352 + 21));
}

// A touchpad tap on the main page's theater button, pressed and let go within one tick, opens the
// theater page as a held click does.
TEST(ControlCenter, TapOnTheMainPageOpensTheTheaterPage) {
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    const std::string dumps = dir.file("dumps");
    std::filesystem::create_directories(dumps);
    const std::string script = OPENING_KEYS + "900 dump main\n910 tap 50 410\n1300 dump theater\n1310 close\n";
    program_run r = run_program_headless({.working_dir = game, .script = script, .env = {{"TORVANE_DUMP_DIR", dumps}}});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "Have A Nice Day\n");
    EXPECT_NE(read_file(dumps + "/main.bmp"), read_file(dumps + "/theater.bmp"));
    const pnm_picture main_shown = read_with_netpbm(dumps + "/main.bmp", dir);
    const pnm_picture theater_shown = read_with_netpbm(dumps + "/theater.bmp", dir);
    const pnm_picture main_background = read_with_netpbm(game + "/bmps/main.bmp", dir);
    const pnm_picture theater_background = read_with_netpbm(game + "/bmps/theatre.bmp", dir);
    ASSERT_EQ(theater_shown.width, 640);
    ASSERT_EQ(theater_background.width, 640);
    ASSERT_EQ(main_background.width, 640);
    // Points where the two backgrounds differ and no gadget covers them.
    for (auto [x, y] : {std::pair{623, 42}, {112, 35}, {210, 343}}) {
        EXPECT_FALSE(same_colour(main_background.at(x, y), theater_background.at(x, y))) << x << "," << y;
        EXPECT_TRUE(same_colour(main_shown.at(x, y), main_background.at(x, y))) << x << "," << y;
        EXPECT_TRUE(same_colour(theater_shown.at(x, y), theater_background.at(x, y))) << x << "," << y;
    }
}

TEST(ControlCenter, FlyHookSkipsTheControlCenter) {
    // The flight starts with no Control Center picture read: tests and checks rely on it.
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    std::filesystem::remove(game + "/bmps/pointer.bmp");
    program_run r = run_program_headless(
        {.working_dir = game, .script = OPENING_KEYS + close_in_flight(100), .env = {{"TORVANE_FLY", "1"}}});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
}

TEST(ControlCenter, MissingPointerPictureEndsInTheReport) {
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    std::filesystem::remove(game + "/bmps/pointer.bmp");
    program_run r = run_program_headless({.working_dir = game, .script = OPENING_KEYS + CLOSING_KEYS});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "File Not Found\nFile Name - bmps/pointer.bmp\n");
}

}  // namespace
