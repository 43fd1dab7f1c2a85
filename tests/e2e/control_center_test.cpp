// Whole-program runs through the Control Center: the main page, a screenshot of it, a player's way through the pages, and leaving.
#include "support.h"

#include <gtest/gtest.h>

#include "frame/settings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// A player's first session: a new pilot with a portrait, Ace, a joystick, a quieter sound, the
// stick calibrated, and a loadout that is refused until one store comes off again. Each click
// lands inside its gadget; the master volume's knob is dragged from 8 down to 7.
const std::string PLAYER_SESSION = OPENING_KEYS + R"(500 axis stickx 500
500 axis sticky 500
500 axis rudder 500
500 axis throttle 500
900 click 25 365
1000 click 130 430
1050 key SHIFT+A
1060 key N
1070 key N
1080 key SPACE
1090 key SHIFT+L
1100 key E
1110 key E
1120 key ENTER
1200 click 127 456
1400 click 498 407
1600 click 570 430
1800 click 570 430
1900 click 280 405
2000 click 505 457
2200 click 570 430
2300 click 280 445
2400 click 91 417
2500 click 478 416
2600 click 523 416
2800 click 150 450
2900 mousedown 460 394
2920 mouse 451 394
2940 mouseup 451 394
3100 click 570 430
3200 click 150 410
3300 click 130 425
3400 click 130 443
3500 axis stickx 800
3500 axis sticky 200
3700 click 570 430
3800 click 570 430
3900 click 280 365
4000 click 200 372
4100 click 440 264
4200 click 200 436
4300 click 376 264
4400 click 570 430
4500 dump refused
4600 click 320 410
4700 click 560 352
4800 click 376 264
5000 click 570 430
5100 mouse 560 420
5200 dump last
5300 click 550 360
5700 key ENTER
6000 key ENTER
)";

settings_block_record read_settings(const std::string& game) {
    settings_block_record s{};
    const std::string bytes = read_file(game + "/qm_exp.dat");
    EXPECT_EQ(bytes.size(), sizeof s);
    std::memcpy(&s, bytes.data(), std::min(bytes.size(), sizeof s));
    return s;
}

TEST(ControlCenter, APlayersFirstSessionReachesTheSettingsAndTheRoster) {
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    const std::string dumps = dir.file("dumps");
    std::filesystem::create_directories(dumps);
    program_run r = run_program_headless({.working_dir = game, .script = PLAYER_SESSION, .env = {{"TORVANE_DUMP_DIR", dumps}}});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

    const settings_block_record s = read_settings(game);
    EXPECT_STREQ(s.pilot_name, "Ann Lee");
    EXPECT_STREQ(s.pilot_file_path, "hd:pilots\\tvnp0003.plt");
    const uint8_t ace[REALISM_OPTION_COUNT] = {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2};
    EXPECT_EQ(std::memcmp(s.realism_options, ace, sizeof ace), 0);
    EXPECT_EQ(s.joystick_kind, 2);
    EXPECT_EQ(s.master_volume, 7);
    EXPECT_EQ(s.detail_level, 3) << "down and up again";
    // Reset and centre at rest (500), then the stick moved out to 800 and 200.
    const axis_calibration_record x = s.joystick_calibration[0], y = s.joystick_calibration[1],
                                  rudder = s.joystick_calibration[2];
    EXPECT_EQ(x.minimum, 498);
    EXPECT_EQ(x.maximum, 800);
    EXPECT_EQ(x.centre, 500);
    EXPECT_EQ(y.minimum, 200);
    EXPECT_EQ(y.maximum, 502);
    EXPECT_EQ(y.centre, 500);
    EXPECT_EQ(rudder.minimum, 498);
    EXPECT_EQ(rudder.maximum, 502);
    for (const auto& a : {x, y, rudder}) {
        EXPECT_EQ(a.dead_zone_percent, 2);
        EXPECT_FLOAT_EQ(a.gain, 1.0f);
    }
    EXPECT_EQ(s.throttle_calibration.reference, 502);
    EXPECT_EQ(s.throttle_calibration.full, 498);
    // GBU-10 stays on station 3; the MK-84 came off station 4; the leave button cleared the flag.
    EXPECT_EQ(s.loadout_changed, 0);
    EXPECT_EQ(s.loadout_block[2].store_type, 5);
    EXPECT_EQ(s.loadout_block[2].count, 1);
    for (int i : {0, 1, 3, 4, 5, 6, 7, 8}) EXPECT_EQ(s.loadout_block[i].store_type, 0) << "station " << i + 1;

    EXPECT_EQ(read_file(game + "/pilots/pilots.lst"),
              "0003\r\nMira Holt@tvnp0001.plt@hd:pilots\\pilot1.bmp\r\nTomas Varga@tvnp0002.plt@hd:pilots\\pilot2.bmp\r\n"
              "Ann Lee@tvnp0003.plt@hd:pilots\\pilot2.bmp\r\n#");
    EXPECT_EQ(read_file(game + "/pilots/tvnp0003.pts"), "0000\r\n#");

    // The refusal leaves the loadout page up, with the message box over its lists.
    const pnm_picture refused = read_with_netpbm(dumps + "/refused.bmp", dir);
    const pnm_picture loadout = read_with_netpbm(game + "/bmps/loadout.bmp", dir);
    ASSERT_EQ(refused.width, 640);
    ASSERT_EQ(loadout.width, 640);
    for (auto [px, py] : {std::pair{320, 100}, {20, 200}, {600, 80}, {300, 320}})
        EXPECT_TRUE(same_colour(refused.at(px, py), loadout.at(px, py))) << px << "," << py;
    EXPECT_FALSE(same_colour(refused.at(320, 360), loadout.at(320, 360))) << "the message box";
    // Every balance refusal ends in an exclamation mark: the last column the text row changes on
    // the box's picture is the mark's stroke, lit on its five top rows and its seventh only.
    const pnm_picture box = read_with_netpbm(game + "/bmps/errorbox.bmp", dir);
    ASSERT_GT(box.width, 0);
    constexpr int BOX_X = 224, BOX_Y = 328, TEXT_Y = 348;
    auto lit = [&](int x, int y) { return !static_cast<bool>(same_colour(refused.at(x, y), box.at(x - BOX_X, y - BOX_Y))); };
    int mark = -1;
    for (int x = BOX_X; x < BOX_X + box.width; ++x)
        for (int y = TEXT_Y; y < TEXT_Y + 7; ++y)
            if (lit(x, y)) mark = x;
    ASSERT_GT(mark, BOX_X) << "the refusal's text";
    for (int row = 0; row < 7; ++row) EXPECT_EQ(lit(mark, TEXT_Y + row), row != 5) << "row " << row << " of the mark";

    // The next start chooses the same pilot and shows the same panel, but for the loadout.
    const std::string again = dir.file("again");
    std::filesystem::create_directories(again);
    const std::string script = OPENING_KEYS + "850 mouse 560 420\n900 dump main\n" + CLOSING_KEYS;
    r = run_program_headless({.working_dir = game, .script = script, .env = {{"TORVANE_DUMP_DIR", again}}});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const pnm_picture last = read_with_netpbm(dumps + "/last.bmp", dir);
    const pnm_picture next = read_with_netpbm(again + "/main.bmp", dir);
    ASSERT_EQ(last.width, 640);
    ASSERT_EQ(next.width, 640);
    auto in_loadout_label = [](int px, int py) { return px >= 355 && px < 520 && py >= 363 && py < 376; };
    int differing = 0, label_differing = 0;
    for (int py = 0; py < 480; ++py)
        for (int px = 0; px < 640; ++px) {
            if (last.at(px, py) == next.at(px, py)) continue;
            (in_loadout_label(px, py) ? label_differing : differing) += 1;
        }
    EXPECT_EQ(differing, 0) << "pixels outside the loadout label";
    EXPECT_GT(label_differing, 0) << "Custom became Default";
}

}  // namespace
