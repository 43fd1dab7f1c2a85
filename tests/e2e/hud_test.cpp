// The head-up display in whole flights: the heading tape and its index in the navigation mode, the
// pause menu's box moving with the cursor, the short-range missile circle after the AIM-9 is
// selected, the ejection menu, and the same symbols with the 3D image doubled.
#include "cockpit_panels.h"
#include "flight_trace.h"
#include "screen_dump.h"
#include "support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

namespace {

constexpr int HUD = 223;
// Columns about the window's centre (319) wider than the tape on both sides; the readout boxes
// further out have edges across the tape's rows.
constexpr int AROUND_TAPE_LEFT = 319 - 60, AROUND_TAPE_RIGHT = 319 + 60;

// The height of the head-up display's generated font.
int generated_font_height() {
    int w = 0, h = 0;
    generated_picture("cd:cockpit\\hudfnt8.bmp", &w, &h);
    return h;
}

struct hud_run {
    std::map<std::string, screen_dump> dumps;
    std::map<std::string, std::string> files;
    std::vector<trace_line> trace;
};

hud_run fly_with_dumps(const std::string& script, const std::vector<std::string>& names) {
    temp_dir dir;
    const std::string game = game_flying(dir, "instant1");
    const std::string dumps = dir.file("dumps"), trace = dir.file("trace.txt");
    program_run r = fly_dumping(game, script, trace, dumps);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    hud_run run;
    for (const std::string& name : names) {
        run.files[name] = read_file(dumps + "/" + name + ".bmp");
        run.dumps[name] = read_screen_dump(dumps + "/" + name + ".bmp");
        EXPECT_TRUE(run.dumps[name].ok) << name;
    }
    run.trace = read_trace(trace);
    return run;
}

// The columns about the tape where all five tape rows 171-175 are in the display's colour.
std::vector<int> tick_columns(const screen_dump& d) {
    std::vector<int> columns;
    for (int x = AROUND_TAPE_LEFT; x <= AROUND_TAPE_RIGHT; ++x) {
        bool tick = true;
        for (int y = 171; y <= 175 && tick; ++y) tick = d.at(x, y) == HUD;
        if (tick) columns.push_back(x);
    }
    return columns;
}

void expect_heading_tape(const screen_dump& d, const char* name) {
    SCOPED_TRACE(name);
    const std::vector<int> ticks = tick_columns(d);
    // Ten degrees are 33 pixels and five 16: the 78 visible columns hold four or five ticks.
    EXPECT_GE(ticks.size(), 4u);
    for (int x : ticks) {
        EXPECT_GE(x, 280);
        EXPECT_LE(x, 358);
    }
    for (int y = 164; y <= 169; ++y) EXPECT_EQ(d.at(319, y), HUD) << "index line, row " << y;
}

void expect_box(const screen_dump& d, int x0, int x1, int top, int bottom, const char* name) {
    SCOPED_TRACE(name);
    int misses = 0;
    for (int x = x0; x <= x1; ++x) misses += (d.at(x, top) != HUD) + (d.at(x, bottom) != HUD);
    for (int y = top; y <= bottom; ++y) misses += (d.at(x0, y) != HUD) + (d.at(x1, y) != HUD);
    EXPECT_EQ(misses, 0);
    // The box sits exactly there: the rows just outside it are not box edges.
    int outside = 0;
    for (int x = x0 + 1; x < x1; ++x) outside += (d.at(x, top - 1) == HUD) + (d.at(x, bottom + 1) == HUD);
    EXPECT_LT(outside, (x1 - x0) / 2);
}

// The indexer and nose-wheel steering lamps beside the window (view 0), each showing its lit or
// dark picture at its place.
void expect_lamps(const screen_dump& d, bool fast_lit) {
    struct lamp {
        const char* picture;
        int x, y;
    };
    const lamp lamps[] = {{fast_lit ? "cd:cockpit\\aoaup.lbm" : "cd:cockpit\\maoaup.bmp", 169, 205},
                          {"cd:cockpit\\maoazero.bmp", 169, 183},
                          {"cd:cockpit\\maoadown.bmp", 169, 164},
                          {"cd:cockpit\\mnws.bmp", 453, 183}};
    for (const lamp& l : lamps) {
        SCOPED_TRACE(l.picture);
        int w = 0, h = 0;
        const std::vector<uint8_t> px = generated_picture(l.picture, &w, &h);
        ASSERT_GT(w * h, 0);
        int differ = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t ink = px[static_cast<size_t>(y * w + x)];
                differ += ink != 0 && d.at(l.x + x, l.y + y) != ink;
            }
        EXPECT_EQ(differ, 0);
    }
}

TEST(HudInFlight, TapeMenusMissileCircleAndEjection) {
    const std::string script =
        "200 dump flight\n"
        "220 key ESC\n320 dump pause\n"
        "340 key DOWN\n400 dump pause_down\n"
        "420 key UP\n440 key ENTER\n"
        "500 key 3\n600 dump srm\n"
        "620 key ALT+E\n900 dump ejected\n"
        "920 close\n";
    hud_run run = fly_with_dumps(script, {"flight", "pause", "pause_down", "srm", "ejected"});
    ASSERT_FALSE(run.trace.empty());

    expect_heading_tape(run.dumps["flight"], "flight");
    // Palette entry 223 is green (the BMP's table of blue, green, red, spare after its header).
    const std::string& bmp = run.files["flight"];
    ASSERT_GT(bmp.size(), 54u + 256u * 4u);
    const size_t entry = 14 + static_cast<uint8_t>(bmp[14]) + HUD * 4;
    EXPECT_EQ(static_cast<uint8_t>(bmp[entry]), 0);
    EXPECT_GE(static_cast<uint8_t>(bmp[entry + 1]), 240);
    EXPECT_EQ(static_cast<uint8_t>(bmp[entry + 2]), 0);

    // The boxes are as high as the font's strip: an 8-row strip puts the first choice's box on
    // rows 72 and 80, the generated 10-row one a row further out on each side.
    const int h = generated_font_height();
    ASSERT_TRUE(h == 8 || h == 10) << h;
    const int grow = (h - 8) / 2;
    // The indexer lamps work in the landing mode only: all dark here.
    expect_lamps(run.dumps["flight"], false);

    expect_box(run.dumps["pause"], 264, 374, 72 - grow, 80 + grow, "pause menu, first choice");
    expect_box(run.dumps["pause_down"], 264, 374, 86 - grow, 94 + grow, "pause menu, second choice");
    EXPECT_TRUE(tick_columns(run.dumps["pause"]).empty()) << "the menu replaces the symbols";

    // The short-range missile mode: its circle of radius 20 about the window's centre.
    const screen_dump& srm = run.dumps["srm"];
    for (auto [x, y] : {std::pair{339, 135}, {299, 135}, {319, 115}, {319, 155}, {333, 149}, {305, 121}})
        EXPECT_EQ(srm.at(x, y), HUD) << x << ", " << y;
    expect_heading_tape(srm, "srm");

    const screen_dump& ejected = run.dumps["ejected"];
    expect_box(ejected, 246, 392, 72 - grow, 80 + grow, "ejected menu");
    EXPECT_GT(run.trace.back().end_reason, 0);
}

TEST(HudInFlight, DoubledImageDrawsTheSameSymbols) {
    const std::string script = "200 dump single\n210 key m\n260 dump doubled\n280 close\n";
    hud_run run = fly_with_dumps(script, {"single", "doubled"});
    expect_heading_tape(run.dumps["single"], "single");
    expect_heading_tape(run.dumps["doubled"], "doubled");
    // Flying on for half a second moves the tape by a pixel at most.
    const std::vector<int> single = tick_columns(run.dumps["single"]), doubled = tick_columns(run.dumps["doubled"]);
    ASSERT_EQ(single.size(), doubled.size());
    for (size_t i = 0; i < single.size(); ++i) EXPECT_NEAR(single[i], doubled[i], 1);
}

// The landing mode (TACAN, the next friendly air base, ILS steering): the heading tape at the top
// of the window and, in cruise, the fast chevron of the indexer lit.
TEST(HudInFlight, LandingModeLightsTheIndexer) {
    hud_run run = fly_with_dumps("150 key T\n300 key Y\n450 key L\n600 dump ils\n620 close\n", {"ils"});
    const screen_dump& d = run.dumps["ils"];
    expect_lamps(d, true);
    int ticks = 0;
    for (int x = AROUND_TAPE_LEFT; x <= AROUND_TAPE_RIGHT; ++x) {
        bool tick = true;
        for (int y = 62; y <= 66 && tick; ++y) tick = d.at(x, y) == HUD;
        if (tick) {
            ++ticks;
            EXPECT_GE(x, 280);
            EXPECT_LE(x, 358);
        }
    }
    EXPECT_GE(ticks, 4);
    for (int y = 68; y <= 73; ++y) EXPECT_EQ(d.at(319, y), HUD) << "index line below the tape, row " << y;
}

}  // namespace
