// Whole-program flights with the monochrome monitor: its pages in the dumps, stepped by the keys,
// the navigation page's clock and arrival time, and a flight that is the same without it.
#include "flight_trace.h"
#include "mono_reader.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>

namespace {

// The monitor's dump: 720 by 348, one byte a pixel, rows bottom up after the header and palette.
struct mono_dump {
    // The whole BMP file. offset is the pixel data's start, read from bytes 10 to 13 of the file
    // header.
    std::string bmp;
    uint32_t offset = 0;
    explicit mono_dump(const std::string& path) : bmp(read_file(path)) {
        // A file shorter than 14 bytes leaves offset at 0, and valid() then fails unless the file
        // is exactly the pixel size.
        if (bmp.size() >= 14) std::memcpy(&offset, bmp.data() + 10, 4);
    }
    // Requires the exact size with no trailing bytes. 720 is a multiple of 4, so BMP rows carry no
    // padding.
    bool valid() const { return bmp.size() == offset + 720u * 348u; }
    bool lit(int x, int y) const {
        if (x < 0 || x >= 720 || y < 0 || y >= 348) return false;
        // y counts from the top, so y = 0 reads stored row 347, the last one. A pixel is lit only
        // when its byte is exactly 1, and any point outside the picture reads as unlit.
        return bmp[offset + static_cast<size_t>((347 - y) * 720 + x)] == 1;
    }
    std::string text(int x, int y, int count) const {
        return mono_read_text([this](int px, int py) { return lit(px, py); }, x, y, count);
    }
    // Samples the four corners (36,20), (683,20), (36,327) and (683,327), plus the top middle and
    // left middle of the page's frame.
    bool frame() const { return lit(36, 20) && lit(683, 20) && lit(36, 327) && lit(683, 327) && lit(359, 20) && lit(36, 173); }
};

// In flight: the VIEW page, switched on, a view change, then 7 through every page and round to
// VIEW again, and Shift+7 back.
const std::string MONO_STEPS =
    "100 dump off\n110 key ALT+7\n140 dump view\n150 key F2\n180 dump hud\n190 key 7\n220 dump radar\n"
    "230 key 7\n260 dump jtids\n270 key 7\n300 dump arm\n310 key 7\n340 dump nav\n350 key 7\n380 dump dmg\n"
    "390 key 7\n420 dump wrap\n430 key SHIFT+7\n460 dump back\n470 close\n";
// Dump names in the order MONO_STEPS takes them. The comparison test checks each name with and
// without the monitor.
const char* const MONO_DUMPS[] = {"off", "view", "hud", "radar", "jtids", "arm", "nav", "dmg", "wrap", "back"};

TEST(MonoMonitor, PagesFollowTheKeysInFlight) {
    temp_dir dir;
    const std::string dumps = dir.file("dumps");
    std::filesystem::create_directories(dumps);
    program_run r = run_program_headless({.script = OPENING_KEYS + in_flight(MONO_STEPS),
                                          .env = {{"TORVANE_FLY", "1"}, {"TORVANE_MONO", "1"}, {"TORVANE_DUMP_DIR", dumps}}});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

    const mono_dump off(dumps + "/off-mono.bmp");
    ASSERT_TRUE(off.valid());
    EXPECT_TRUE(off.frame());
    EXPECT_EQ(off.text(42, 24, 4), "OFF ");
    // Blank text where the VIEW page's first line would be shows the off page draws no view lines.
    EXPECT_EQ(off.text(200, 30, 4), "    ") << "no view information while it is off";

    const mono_dump view(dumps + "/view-mono.bmp");
    ASSERT_TRUE(view.valid());
    EXPECT_EQ(view.text(42, 24, 4), "VIEW");
    EXPECT_EQ(view.text(200, 30, 18), "VIEW    : COCKPIT ");
    const std::string entity = view.text(200, 50, 30);
    EXPECT_EQ(entity.substr(0, 10), "ENTITY  : ") << entity;
    EXPECT_NE(entity.find(" - OWNSHIP "), std::string::npos) << entity;
    EXPECT_EQ(view.text(200, 70, 12), "INDEX   : 0 ");
    EXPECT_EQ(view.text(200, 170, 20), "RANGE   :     0.0 NM");
    // QUICKT reads 1 X because no q key has been pressed in this script.
    EXPECT_EQ(view.text(200, 310, 17), "QUICKT  :     1 X");

    const mono_dump hud(dumps + "/hud-mono.bmp");
    ASSERT_TRUE(hud.valid());
    EXPECT_EQ(hud.text(200, 30, 14), "VIEW    : HUD ");

    const mono_dump radar(dumps + "/radar-mono.bmp");
    ASSERT_TRUE(radar.valid());
    EXPECT_TRUE(radar.frame());
    const std::string title = radar.text(42, 24, 4);
    // Any radar mode title is accepted, since nothing here fixes the radar's mode at the moment of
    // the dump.
    const std::string titles[] = {"STBY", "RWS ", "TWS ", "SAM ", "STT ", "ACM ", "AGR ", "GM  ", "FTT ", "GMTI", "GMTT"};
    EXPECT_NE(std::find(std::begin(titles), std::end(titles), title), std::end(titles)) << title;
    EXPECT_EQ(radar.text(200, 30, 4), "    ") << "the VIEW page's lines are gone";

    const std::pair<const char*, const char*> titles_by_dump[] = {
        {"jtids", "JTIDS"}, {"arm", "ARM  "}, {"nav", "NAV  "}, {"dmg", "DMG  "}, {"wrap", "VIEW "}, {"back", "DMG  "},
    };
    for (const auto& [name, page_title] : titles_by_dump) {
        const mono_dump d(dumps + "/" + name + "-mono.bmp");
        ASSERT_TRUE(d.valid()) << name;
        EXPECT_TRUE(d.frame()) << name;
        EXPECT_EQ(d.text(42, 24, 5), page_title) << name;
    }
    // The wrapped VIEW page shows HUD because F2 changed the view earlier in the script.
    EXPECT_EQ(mono_dump(dumps + "/wrap-mono.bmp").text(200, 30, 14), "VIEW    : HUD ") << "the wrap cleared the old page";
    // Reads at x = 126, y = 243 on the ARM page.
    EXPECT_EQ(mono_dump(dumps + "/arm-mono.bmp").text(113 - 35 + 48, 235 + 8, 3), "GUN");
}

// A mission that starts at dawn: the clock (MT) shows the mission's start, and the first
// waypoint's arrival time (AT) is that start plus the waypoint's scheduled time, both read from
// the generated mission's own files.
TEST(MonoMonitor, TheNavPageCountsArrivalFromTheMissionsStart) {
    temp_dir dir;
    const std::string game = game_flying(dir, "active1");
    const std::string dumps = dir.file("dumps");
    std::filesystem::create_directories(dumps);
    program_run r = run_program_headless(
        {.working_dir = game,
         .script = OPENING_KEYS + in_flight("100 key T\n110 key ALT+7\n150 key 7\n190 key 7\n230 key 7\n270 key 7\n"
                                            "320 dump nav\n330 close\n"),
         .env = {{"TORVANE_FLY", "1"}, {"TORVANE_MONO", "1"}, {"TORVANE_DUMP_DIR", dumps}}});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

    std::istringstream mission(read_file(game + "/theater/tvx/active1.mis"));
    std::string line;
    // The fifth line of active1.mis holds the start as hours, minutes and seconds.
    for (int i = 0; i < 5; ++i) std::getline(mission, line);
    int hours = 0, minutes = 0, seconds = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%d %d %d", &hours, &minutes, &seconds), 3) << line;
    const int start = 3600 * hours + 60 * minutes + seconds;
    // A start after 01:00:00 keeps a clock stuck at zero from matching.
    ASSERT_GT(start, 3600) << "a start that a zero clock could not pass for";
    const std::string own = read_file(game + "/theater/tvx/active1.own");
    ASSERT_GE(own.size(), 144u);
    float scheduled = 0.0f;
    // Byte 140 of the .own file is a 4-byte field just before the first waypoint's two
    // coordinates, which start at 144.
    std::memcpy(&scheduled, own.data() + 140, 4);
    auto clock = [](int t) {
        char text[16];
        // Formats seconds as HH:MM:SS, so 20000 gives 05:33:20.
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", t / 3600, t / 60 % 60, t % 60);
        return std::string(text);
    };

    const mono_dump nav(dumps + "/nav-mono.bmp");
    ASSERT_TRUE(nav.valid());
    EXPECT_EQ(nav.text(42, 24, 5), "NAV  ");
    // Only "HH:MM:S" is compared, so with a start of 05:33:20 any of 05:33:20 to 05:33:29 passes.
    EXPECT_EQ(nav.text(437, 68, 7), clock(start).substr(0, 7)) << "a few seconds into the flight";
    // The scheduled time is truncated toward zero before being added to the start.
    EXPECT_EQ(nav.text(440, 278, 8), clock(start + static_cast<int>(scheduled)));
    EXPECT_EQ(nav.text(530, 278, 2), "AT");
}

TEST(MonoMonitor, WithoutItTheFlightAndItsPicturesAreTheSame) {
    temp_dir dir;
    const std::string with = dir.file("with"), without = dir.file("without");
    std::filesystem::create_directories(with);
    std::filesystem::create_directories(without);
    program_run a = run_program_headless({.script = OPENING_KEYS + in_flight(MONO_STEPS),
                                          .env = {{"TORVANE_FLY", "1"}, {"TORVANE_MONO", "1"}, {"TORVANE_DUMP_DIR", with}}});
    // Same script and steps, but without TORVANE_MONO, so only the monitor's presence differs
    // between the two runs.
    program_run b = run_program_headless(
        {.script = OPENING_KEYS + in_flight(MONO_STEPS), .env = {{"TORVANE_FLY", "1"}, {"TORVANE_DUMP_DIR", without}}});
    ASSERT_EQ(a.exit_code, 0) << a.err;
    ASSERT_EQ(b.exit_code, 0) << b.err;
    // Both runs must print the same stdout.
    EXPECT_EQ(a.out, b.out);
    for (const char* name : MONO_DUMPS) {
        EXPECT_TRUE(file_exists(with + "/" + name + "-mono.bmp")) << name;
        EXPECT_FALSE(file_exists(without + "/" + name + "-mono.bmp")) << name;
        const std::string shown = read_file(with + "/" + name + ".bmp");
        // A non-empty picture keeps two missing files from comparing equal as empty strings.
        ASSERT_FALSE(shown.empty()) << name;
        // The main screen dump must be byte for byte the same with and without the monitor.
        EXPECT_EQ(shown, read_file(without + "/" + name + ".bmp")) << name;
    }
}

// The view page's QUICKT line reads the time compression the head-up display publishes.
TEST(MonoMonitor, QuicktFollowsTheTimeCompression) {
    temp_dir dir;
    const std::string dumps = dir.file("dumps");
    std::filesystem::create_directories(dumps);
    program_run r = run_program_headless(
        {.script = OPENING_KEYS + in_flight("100 key ALT+7\n110 key q\n120 key q\n150 dump faster\n160 key SHIFT+q\n"
                                            "190 dump slower\n200 close\n"),
         .env = {{"TORVANE_FLY", "1"}, {"TORVANE_MONO", "1"}, {"TORVANE_DUMP_DIR", dumps}}});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const mono_dump faster(dumps + "/faster-mono.bmp");
    ASSERT_TRUE(faster.valid());
    // Each q raises the compression by one step and Shift+q lowers it by one, so 1 goes to 2 and
    // then 3, and back to 2.
    EXPECT_EQ(faster.text(200, 310, 17), "QUICKT  :     3 X");
    EXPECT_EQ(mono_dump(dumps + "/slower-mono.bmp").text(200, 310, 17), "QUICKT  :     2 X");
}

}  // namespace
