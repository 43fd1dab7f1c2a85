// The instruments on the generated panels: lamps, readouts, dials, balls and the situation
// indicator drawn into the back buffer, with the redraw flags each sets, and which painters the
// cockpit frame calls in each view.
#include "cockpit_panels.h"
#include "cockpit/cockpit.h"
#include "cockpit/instruments.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/screen.h"
#include "sim/te.h"
#include "support.h"
#include "view/overlay.h"
#include "view/panels.h"
#include "view/view.h"
#include "view/vo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double PI = 3.14159265358979323846;

uint8_t pixel(int x, int y) { return screen_back_buffer[y * SCREEN_WIDTH + x]; }

std::vector<int> set_flags() {
    std::vector<int> f;
    for (int i = 0; i < REDRAW_FLAG_COUNT; ++i)
        if (cockpit_redraw_flags[static_cast<size_t>(i)] != 0) f.push_back(i);
    return f;
}

// Steering off draws its blanks in every frame: the two steering flags left out.
std::vector<int> without_steering(std::vector<int> flags) {
    std::erase_if(flags, [](int f) { return f == 38 || f == 39; });
    return flags;
}

struct Instruments : ::testing::Test {
    static inline std::unique_ptr<scoped_chdir> in;
    instrument_record record{};
    fatal_guard guard;

    static void SetUpTestSuite() {
        in = std::make_unique<scoped_chdir>(TORVANE_GAME_DIR);
        fatal_guard g;
        generated_cockpit_open();
    }
    static void TearDownTestSuite() {
        generated_cockpit_close();
        in.reset();
    }
    void SetUp() override {
        screen_clip_rect = {0, SCREEN_WIDTH - 1, 0, SCREEN_HEIGHT - 1};
        record.instruments_on = 1;
        record.altitude = 5000;
        record.indicated_airspeed = 300;
        display_pointer_table.instrument = &record;
        vo_look_azimuth = 0.0f;
        te_block.te_end_reason = 0;
        in_view(VIEW_COCKPIT);
    }
    void TearDown() override { display_pointer_table.instrument = nullptr; }
    // The view's panel decoded, every element drawn once, then the flags cleared.
    void in_view(int view) {
        vo_view_mode = static_cast<uint8_t>(view);
        view_decode_panel(view == VIEW_INSTRUMENT ? 2 : 0);
        instruments_reset_memory();
        panel_redrawn_flag = 1;
        draw_instruments();
        panel_redrawn_flag = 0;
        clear_redraw_flags();
    }
    // A frame of the instruments: the flags it set, without the threat display's scope and
    // lamps (22 to 28), which are drawn again in every frame.
    std::vector<int> frame() {
        clear_redraw_flags();
        draw_instruments();
        std::vector<int> flags = set_flags();
        std::erase_if(flags, [](int f) { return f >= 22 && f <= 28; });
        return flags;
    }
    // The glyph cell of a strip at (x, y) equals glyph g of the strip.
    static bool shows_glyph(const bmp_record& strip, int gw, int gh, int g, int x, int y) {
        const int pitch = bmp_width(&strip);
        for (int row = 0; row < gh; ++row)
            for (int col = 0; col < gw; ++col) {
                const uint8_t want = strip.pixels[row * pitch + g * gw + col];
                if (want != 0 && pixel(x + col, y + row) != want) return false;
            }
        return true;
    }
    std::vector<uint8_t> region(int x, int y, int w, int h) const {
        std::vector<uint8_t> r;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) r.push_back(pixel(x + i, y + j));
        return r;
    }
};

TEST_F(Instruments, LampRule) {
    const std::vector<uint8_t> dark = region(43, 255, 20, 8);
    record.master_caution = 1;
    EXPECT_EQ(frame(), (std::vector<int>{5})) << "a change draws the lamp and sets its flag";
    const std::vector<uint8_t> lit = region(43, 255, 20, 8);
    EXPECT_NE(lit, dark);
    EXPECT_EQ(frame(), (std::vector<int>{})) << "no change, nothing";
    record.master_caution = 0;
    EXPECT_EQ(frame(), (std::vector<int>{5}));
    EXPECT_EQ(region(43, 255, 20, 8), dark) << "the background comes back";
    panel_redrawn_flag = 1;
    const std::vector<int> all = frame();
    panel_redrawn_flag = 0;
    for (int flag : {5, 6, 7, 8, 10, 12, 13, 14, 15, 16, 17, 18, 19, 29, 30, 31, 32})
        EXPECT_NE(std::find(all.begin(), all.end(), flag), all.end()) << "a decoded panel draws flag " << flag;
}

TEST_F(Instruments, MasterModePair) {
    const std::vector<uint8_t> aa_dark = region(355, 243, 20, 10), ag_dark = region(385, 243, 20, 10);
    record.master_mode_lamp = 1;
    EXPECT_EQ(frame(), (std::vector<int>{13, 14}));
    const std::vector<uint8_t> aa_lit = region(355, 243, 20, 10);
    EXPECT_NE(aa_lit, aa_dark);
    EXPECT_EQ(region(385, 243, 20, 10), ag_dark);
    record.master_mode_lamp = 2;
    EXPECT_EQ(frame(), (std::vector<int>{13, 14}));
    EXPECT_EQ(region(355, 243, 20, 10), aa_dark) << "air-to-air goes out";
    EXPECT_NE(region(385, 243, 20, 10), ag_dark) << "air-to-ground lights in the same frame";
    const std::vector<uint8_t> before = region(355, 243, 60, 10);
    record.master_mode_lamp = 3;
    EXPECT_EQ(frame(), (std::vector<int>{13, 14})) << "an unknown mode still sets both flags";
    EXPECT_EQ(region(355, 243, 60, 10), before) << "and draws nothing";
    EXPECT_EQ(frame(), (std::vector<int>{})) << "its value was stored";
}

TEST_F(Instruments, LowerPanelReadouts) {
    in_view(VIEW_INSTRUMENT);
    // The gear lamp stands on the lower panel: it lights where it is, not 240 rows up.
    const std::vector<uint8_t> gear_dark = region(7, 320, 20, 8), above = region(7, 80, 20, 8);
    record.gear_down = 1;
    EXPECT_EQ(without_steering(frame()), (std::vector<int>{43}));
    EXPECT_NE(region(7, 320, 20, 8), gear_dark);
    EXPECT_EQ(region(7, 80, 20, 8), above);
    record.chaff_count = 30;
    record.hsi_on = 1;
    record.hsi_range = 7;
    record.hsi_bearing = 123.9f;
    const std::vector<int> flags = frame();
    for (int flag : {38, 39, 44}) EXPECT_NE(std::find(flags.begin(), flags.end(), flag), flags.end()) << flag;
    const int chaff[5] = {0, 0, 0, 3, 0};
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(shows_glyph(instrument_white10, 7, 10, chaff[i], 10 + 7 * i, 416)) << "chaff digit " << i;
    const int distance[3] = {DIGIT_GLYPH_BLANK, DIGIT_GLYPH_BLANK, 7};
    const int bearing[3] = {1, 2, 3};
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(shows_glyph(instrument_white10, 7, 10, distance[i], 268 + 10 * i, 368)) << "distance cell " << i;
        EXPECT_TRUE(shows_glyph(instrument_white10, 7, 10, bearing[i], 348 + 10 * i, 368)) << "bearing cell " << i;
    }
    const std::vector<int> again = frame();
    EXPECT_NE(std::find(again.begin(), again.end(), 38), again.end()) << "steering on draws every frame";
    record.hsi_on = 0;
    frame();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(shows_glyph(instrument_white10, 7, 10, DIGIT_GLYPH_BLANK, 268 + 10 * i, 368)) << i;
        EXPECT_TRUE(shows_glyph(instrument_white10, 7, 10, DIGIT_GLYPH_BLANK, 348 + 10 * i, 368)) << i;
    }
}

TEST_F(Instruments, AirspeedNeedle) {
    EXPECT_GT(airspeed_needle_angle(199), -0.872665);
    EXPECT_LT(airspeed_needle_angle(201), -0.872665);
    EXPECT_NEAR(airspeed_needle_angle(199), -0.872665, 0.02);
    EXPECT_NEAR(airspeed_needle_angle(201), -0.872665, 0.02);
    EXPECT_FLOAT_EQ(static_cast<float>(airspeed_needle_angle(900)), 1.5707964f);
    EXPECT_FLOAT_EQ(static_cast<float>(airspeed_needle_angle(2000)), 1.5707964f);
    for (int v : {199, 201, 900}) {
        record.indicated_airspeed = v;
        EXPECT_EQ(frame(), (std::vector<int>{18})) << v;
        const double a = airspeed_needle_angle(v);
        const int tx = 264 + static_cast<int>(std::trunc(30 * std::cos(a))), ty = 432 - static_cast<int>(std::trunc(30 * std::sin(a)));
        EXPECT_EQ(pixel(tx, ty), NEEDLE_COLOUR) << v;
    }
    for (int y = 405; y < 430; ++y) EXPECT_EQ(pixel(264, y), NEEDLE_COLOUR) << "900 knots points straight up";
}

TEST_F(Instruments, AltimeterDigitsAndNeedle) {
    record.altitude = 12345;
    EXPECT_EQ(frame(), (std::vector<int>{19}));
    const int digits[5] = {1, 2, 3, 0, 0};
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(shows_glyph(instrument_white8, 6, 8, digits[i], 355 + 6 * i, 429)) << i;
    const double a = PI / 2 - 0.345 * 2 * PI;
    EXPECT_EQ(pixel(375 + static_cast<int>(std::trunc(30 * std::cos(a))), 432 - static_cast<int>(std::trunc(30 * std::sin(a)))),
              NEEDLE_COLOUR);
}

TEST_F(Instruments, SmallBall) {
    record.pitch = 0.0f;
    record.roll = 0.0f;
    frame();
    // Column 480, beside the aircraft symbol's middle on rows 302 to 304.
    for (int y = 281; y < 324; ++y)
        if (y < 302 || y > 304) {
            EXPECT_EQ(pixel(480, y), y > 302 ? BALL_GROUND_COLOUR : BALL_SKY_COLOUR) << y;
        }
    // Rolled past 90 degrees the pitch offset turns round: with pitch 20 the horizon crosses
    // row 295 at the centre, not 9 pixels to its left.
    record.pitch = 20.0f;
    record.roll = 120.0f;
    EXPECT_EQ(frame(), (std::vector<int>{16}));
    EXPECT_EQ(pixel(476, 295), BALL_SKY_COLOUR);
    EXPECT_EQ(pixel(488, 295), BALL_GROUND_COLOUR);
    record.pitch = std::nanf("");
    record.roll = INFINITY;
    frame();
    for (int y = 281; y < 324; ++y)
        if (y < 302 || y > 304) {
            EXPECT_EQ(pixel(480, y), y > 302 ? BALL_GROUND_COLOUR : BALL_SKY_COLOUR) << "non-finite reads 0";
        }
}

TEST_F(Instruments, VerticalSpeedTapeStopsAt99000) {
    in_view(VIEW_INSTRUMENT);
    record.vertical_speed = 99000;
    frame();
    const std::vector<uint8_t> at_limit = region(404, 279, 20, 70);
    record.vertical_speed = 150000;
    EXPECT_EQ(without_steering(frame()), (std::vector<int>{})) << "clamped to the value already shown";
    record.vertical_speed = 0;
    frame();
    record.vertical_speed = 150000;
    const std::vector<int> flags = without_steering(frame());
    EXPECT_EQ(flags, (std::vector<int>{37}));
    EXPECT_EQ(region(404, 279, 20, 70), at_limit);
}

TEST_F(Instruments, SituationIndicatorTurnsWithHeading) {
    view_decode_panel(2);
    const uint8_t right = pixel(363, 425), below = pixel(321, 467);
    in_view(VIEW_INSTRUMENT);
    EXPECT_EQ(pixel(363, 425), right) << "nothing drawn past the background it restores";
    EXPECT_EQ(pixel(321, 467), below);
    // The N letter's pixels when flying north: above the centre (321, 425).
    record.heading = 0.0f;
    record.hsi_bearing = 45.0f;
    frame();
    std::vector<std::pair<int, int>> north;
    for (int y = 389; y <= 401; ++y)
        for (int x = 317; x <= 325; ++x)
            if (pixel(x, y) == NEEDLE_COLOUR) north.push_back({x - 321, 425 - y});
    ASSERT_GT(north.size(), 10u) << "N on top when flying north";
    record.heading = 90.0f;
    record.hsi_bearing = 135.0f;
    EXPECT_EQ(without_steering(frame()), (std::vector<int>{40}));
    // Flying east the card turns a quarter left: each N pixel lies a quarter turn on, on the west side.
    for (auto [dx, dy] : north) {
        bool near = false;
        for (int j = -1; j <= 1; ++j)
            for (int i = -1; i <= 1; ++i) near = near || pixel(321 - dy + i, 425 - dx + j) == NEEDLE_COLOUR;
        EXPECT_TRUE(near) << dx << ", " << dy;
    }
}

TEST_F(Instruments, MessageWindowLinesStopAt19Characters) {
    std::strcpy(record.message_window[0], "ABCDEFGHIJKLMNOPQRS");
    record.message_window_changed = 1;
    EXPECT_EQ(frame(), (std::vector<int>{15}));
    const std::vector<uint8_t> nineteen = region(439, 248, 124, 30);
    std::memset(record.message_window[0], 'Z', sizeof record.message_window[0]);
    std::memcpy(record.message_window[0], "ABCDEFGHIJKLMNOPQRS", 19);
    frame();
    EXPECT_EQ(region(439, 248, 124, 30), nineteen) << "no line runs past its 19th character";
    record.message_window_changed = 0;
    EXPECT_EQ(frame(), (std::vector<int>{}));
}

TEST_F(Instruments, NothingWhileTheRecordIsOff) {
    record.instruments_on = 0;
    record.master_caution = 1;
    EXPECT_EQ(frame(), (std::vector<int>{}));
    record.instruments_on = 1;
    vo_view_mode = 5;
    EXPECT_EQ(frame(), (std::vector<int>{})) << "outside views draw no instrument";
}

TEST_F(Instruments, LargeDisplayViewLamp) {
    vo_view_mode = VIEW_MFD;
    view_decode_panel(3);
    vo_mfd_side = 1;
    record.soi_left_mfd = 1;
    clear_redraw_flags();
    draw_mfd_view_lamps();
    EXPECT_EQ(set_flags(), (std::vector<int>{47}));
    clear_redraw_flags();
    draw_mfd_view_lamps();
    EXPECT_EQ(set_flags(), (std::vector<int>{})) << "same side, same value";
    vo_mfd_side = 0;
    draw_mfd_view_lamps();
    EXPECT_EQ(set_flags(), (std::vector<int>{47})) << "the other side";
}

// Which painters the cockpit frame runs.
std::string calls;
TEST(CockpitFrame, PaintersByViewLookAndEnd) {
    const cockpit_painters saved = cockpit_frame_painters;
    cockpit_frame_painters = {[] { calls += "hud "; }, [] { calls += "mfds "; }, [] { calls += "instruments "; },
                              [] { calls += "lamp "; }};
    hud_record* some_hud = reinterpret_cast<hud_record*>(&calls);
    const struct {
        bool hud;
        float azimuth;
        int view;
        int end;
        const char* expected;
    } cases[] = {
        {true, 0.0f, VIEW_COCKPIT, 0, "hud mfds instruments "},
        {true, -0.0f, VIEW_COCKPIT, 0, "hud mfds instruments "},
        {true, 30.0f, VIEW_COCKPIT, 0, "mfds "},
        {false, 0.0f, VIEW_COCKPIT, 0, "mfds instruments "},
        {false, 0.0f, VIEW_COCKPIT, 2, "hud mfds instruments "},
        {true, 30.0f, VIEW_COCKPIT, 1, "hud mfds "},
        {true, 0.0f, VIEW_INSTRUMENT, 0, "hud mfds instruments "},
        {true, 30.0f, VIEW_MFD, 0, "mfds lamp "},
        {true, -0.0f, VIEW_MFD, 0, "hud mfds instruments "},
        {false, 90.0f, 5, 0, "mfds "},
    };
    for (const auto& c : cases) {
        calls.clear();
        display_pointer_table.hud = c.hud ? some_hud : nullptr;
        vo_look_azimuth = c.azimuth;
        vo_view_mode = static_cast<uint8_t>(c.view);
        te_block.te_end_reason = static_cast<uint8_t>(c.end);
        draw_cockpit();
        EXPECT_EQ(calls, c.expected) << c.hud << " " << c.azimuth << " " << c.view << " " << c.end;
    }
    display_pointer_table.hud = nullptr;
    te_block.te_end_reason = 0;
    cockpit_frame_painters = saved;
}

}  // namespace
