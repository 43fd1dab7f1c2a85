// The instruments on the generated panels: lamps, readouts, dials, balls and the situation
// indicator drawn into the back buffer, with the redraw flags each sets, and which painters the
// cockpit frame calls in each view.
#include "cockpit_panels.h"
#include "glyph_reader.h"
#include "cockpit/cockpit.h"
#include "cockpit/instruments.h"
#include "cockpit/mfd.h"
#include "frame/draw.h"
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

// The back buffer is one byte per pixel, row-major, SCREEN_WIDTH wide.
uint8_t pixel(int x, int y) { return screen_back_buffer[y * SCREEN_WIDTH + x]; }

// The indices of the set redraw flags, in ascending order, so tests compare them with literal
// vectors in that order.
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

// The generated cockpit is opened once per suite. Each test gets a record with instruments on and
// a fixed altitude and airspeed, reached through display_pointer_table, and starts in the cockpit
// view with every element drawn and the flags cleared.
struct Instruments : ::testing::Test {
    static inline std::unique_ptr<scoped_chdir> in;
    instrument_record record{};
    fatal_guard guard;

    static void SetUpTestSuite() {
        in = std::make_unique<scoped_chdir>(TORVANE_GAME_DIR);
        // A static function cannot use the member guard, so opening the cockpit takes a guard of
        // its own.
        fatal_guard g;
        generated_cockpit_open();
    }
    static void TearDownTestSuite() {
        generated_cockpit_close();
        in.reset();
    }
    void SetUp() override {
        // A full-screen clip, so no clip rectangle left set before the test cuts an instrument.
        screen_clip_rect = {0, SCREEN_WIDTH - 1, 0, SCREEN_HEIGHT - 1};
        record.instruments_on = 1;
        record.altitude = 5000;
        record.indicated_airspeed = 300;
        display_pointer_table.instrument = &record;
        // Looking straight ahead with no end reason, the defaults draw_cockpit reads (see the last
        // test).
        vo_look_azimuth = 0.0f;
        te_block.te_end_reason = 0;
        in_view(VIEW_COCKPIT);
    }
    void TearDown() override { display_pointer_table.instrument = nullptr; }
    // The view's panel decoded, every element drawn once, then the flags cleared.
    void in_view(int view) {
        // Panel 2 backs the instrument view and panel 0 every other view.
        vo_view_mode = static_cast<uint8_t>(view);
        view_decode_panel(view == VIEW_INSTRUMENT ? 2 : 0);
        // Forgetting the last-drawn values and raising panel_redrawn_flag makes draw_instruments
        // paint every element, so the following frames see only changes.
        instruments_reset_memory();
        panel_redrawn_flag = 1;
        draw_instruments();
        panel_redrawn_flag = 0;
        clear_redraw_flags();
    }
    // A frame of the instruments: the flags it set, without the threat display's scope and
    // lamps (22 to 28), which are drawn again in every frame.
    std::vector<int> frame() {
        // Flags are cleared first so only what this call draws is returned.
        clear_redraw_flags();
        draw_instruments();
        std::vector<int> flags = set_flags();
        std::erase_if(flags, [](int f) { return f >= 22 && f <= 28; });
        return flags;
    }
    // The glyph cell of a strip at (x, y) equals glyph g of the strip.
    static bool shows_glyph(const bmp_record& strip, int gw, int gh, int g, int x, int y) {
        // Glyphs lie side by side in one strip, so glyph g starts at column g x gw of a row as
        // wide as the strip. Zero bytes are transparent and not checked.
        const int pitch = bmp_width(&strip);
        for (int row = 0; row < gh; ++row)
            for (int col = 0; col < gw; ++col) {
                const uint8_t want = strip.pixels[row * pitch + g * gw + col];
                if (want != 0 && pixel(x + col, y + row) != want) return false;
            }
        return true;
    }
    // A copy of a w by h block, row by row, for before-and-after comparisons.
    std::vector<uint8_t> region(int x, int y, int w, int h) const {
        std::vector<uint8_t> r;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) r.push_back(pixel(x + i, y + j));
        return r;
    }
};

// The master caution lamp at (43, 255) redraws and sets flag 5 only when its value changes, and
// going dark restores the exact panel pixels saved under it.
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
    // A raised panel_redrawn_flag draws every element with no change; each listed flag must appear
    // among those set.
    panel_redrawn_flag = 1;
    const std::vector<int> all = frame();
    panel_redrawn_flag = 0;
    for (int flag : {5, 6, 7, 8, 10, 12, 13, 14, 15, 16, 17, 18, 19, 29, 30, 31, 32})
        EXPECT_NE(std::find(all.begin(), all.end(), flag), all.end()) << "a decoded panel draws flag " << flag;
}

// The air-to-air lamp at (355, 243) and the air-to-ground one at (385, 243) share one value: any
// change sets flags 13 and 14 together.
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
    // 60 wide spans both lamps, x 355 to 414.
    const std::vector<uint8_t> before = region(355, 243, 60, 10);
    record.master_mode_lamp = 3;
    // Mode 3 lights neither lamp, but it is a change, so both flags are still set.
    EXPECT_EQ(frame(), (std::vector<int>{13, 14})) << "an unknown mode still sets both flags";
    EXPECT_EQ(region(355, 243, 60, 10), before) << "and draws nothing";
    // With 3 stored, the repeated value draws nothing.
    EXPECT_EQ(frame(), (std::vector<int>{})) << "its value was stored";
}

TEST_F(Instruments, LowerPanelReadouts) {
    in_view(VIEW_INSTRUMENT);
    // The gear lamp stands on the lower panel: it lights where it is, not 240 rows up.
    const std::vector<uint8_t> gear_dark = region(7, 320, 20, 8), above = region(7, 80, 20, 8);
    // Only flag 43 for the gear, once the steering flags are taken out.
    record.gear_down = 1;
    EXPECT_EQ(without_steering(frame()), (std::vector<int>{43}));
    EXPECT_NE(region(7, 320, 20, 8), gear_dark);
    EXPECT_EQ(region(7, 80, 20, 8), above);
    record.chaff_count = 30;
    record.hsi_on = 1;
    record.hsi_range = 7;
    record.hsi_bearing = 123.9f;
    // Chaff 30 shows as five digits 00030 at x 10 + 7i, row 416. The range 7 is right-aligned
    // behind two blanks, and a bearing of 123.9 shows 123, the fraction dropped.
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
    // With steering on, flag 38 is set even though nothing changed.
    const std::vector<int> again = frame();
    EXPECT_NE(std::find(again.begin(), again.end(), 38), again.end()) << "steering on draws every frame";
    // Turning steering off blanks all six distance and bearing cells.
    record.hsi_on = 0;
    frame();
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(shows_glyph(instrument_white10, 7, 10, DIGIT_GLYPH_BLANK, 268 + 10 * i, 368)) << i;
        EXPECT_TRUE(shows_glyph(instrument_white10, 7, 10, DIGIT_GLYPH_BLANK, 348 + 10 * i, 368)) << i;
    }
}

TEST_F(Instruments, AirspeedNeedle) {
    // 200 kt is the bend at -0.872665 (-50 degrees): 199 kt lies above it, 201 below.
    EXPECT_GT(airspeed_needle_angle(199), -0.872665);
    EXPECT_LT(airspeed_needle_angle(201), -0.872665);
    // 199 kt: pi/2 - 199/200 x 2.443461 = 1.5707963 - 2.4312437 = -0.8604474 (-49.30 degrees);
    // 201 kt: -0.872665 - 1/200 x 1.396263 = -0.8796463 (-50.40 degrees).
    EXPECT_NEAR(airspeed_needle_angle(199), -0.8604474, 1e-6);
    EXPECT_NEAR(airspeed_needle_angle(201), -0.8796463, 1e-6);
    // The angle is cast to float because the double result lies just past pi/2 and rounds to
    // 1.5707964f; 900 and 2000 kt give the same angle, so it stops rising by 900.
    EXPECT_FLOAT_EQ(static_cast<float>(airspeed_needle_angle(900)), 1.5707964f);
    EXPECT_FLOAT_EQ(static_cast<float>(airspeed_needle_angle(2000)), 1.5707964f);
    struct tip_case {
        int32_t knots;
        int x, y;   // the needle's tip, 30 from the centre (264, 432)
    };
    const tip_case tips[] = {
        // cos -0.8604474 = 0.65210, sin = -0.75814: 30 x them 19.563 and -22.744, cut to 19 and -22.
        {199, 264 + 19, 432 + 22},
        // cos -0.8796463 = 0.63742, sin = -0.77051: 19.123 and -23.115, cut to 19 and -23.
        {201, 264 + 19, 432 + 23},
        // 1.5707964 lies just past pi/2: 30 x sin is 29.99999..., cut to 29; 30 x cos cuts to 0.
        {900, 264, 432 - 29},
    };
    // The buffer is not cleared between cases: each new airspeed sets flag 18 alone and the tip
    // pixel must be lit.
    for (const tip_case& c : tips) {
        record.indicated_airspeed = c.knots;
        EXPECT_EQ(frame(), (std::vector<int>{18})) << c.knots;
        EXPECT_EQ(pixel(c.x, c.y), NEEDLE_COLOUR) << c.knots;
    }
    // After the last case, 900 kt, column 264 from row 405 to 429 is needle.
    for (int y = 405; y < 430; ++y) EXPECT_EQ(pixel(264, y), NEEDLE_COLOUR) << "900 knots points straight up";
}

TEST_F(Instruments, AltimeterDigitsAndNeedle) {
    // 12345 ft sets flag 19 alone, and the five digits read 12300: the tens and units show as 0.
    record.altitude = 12345;
    EXPECT_EQ(frame(), (std::vector<int>{19}));
    const int digits[5] = {1, 2, 3, 0, 0};
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(shows_glyph(instrument_white8, 6, 8, digits[i], 355 + 6 * i, 429)) << i;
    // 345/1000 of a turn clockwise from the top: pi/2 - 0.345 x 2 pi = -0.5969026 (-34.2 degrees);
    // 30 x cos = 24.812 and 30 x sin = -16.863, cut to 24 and -16.
    EXPECT_EQ(pixel(375 + 24, 432 + 16), NEEDLE_COLOUR);
}

// Column 480 from row 281 to 323, skipping rows 302 to 304 beside the aircraft symbol: sky above
// row 302, ground from row 305.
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
    // Flag 16 alone for the ball.
    record.roll = 120.0f;
    EXPECT_EQ(frame(), (std::vector<int>{16}));
    EXPECT_EQ(pixel(476, 295), BALL_SKY_COLOUR);
    EXPECT_EQ(pixel(488, 295), BALL_GROUND_COLOUR);
    // A NaN pitch and an infinite roll draw as the level ball.
    record.pitch = std::nanf("");
    record.roll = INFINITY;
    frame();
    for (int y = 281; y < 324; ++y)
        if (y < 302 || y > 304) {
            EXPECT_EQ(pixel(480, y), y > 302 ? BALL_GROUND_COLOUR : BALL_SKY_COLOUR) << "non-finite reads 0";
        }
}

// 150000 after 99000 clamps to the value already stored, so nothing redraws. After 0 it sets flag
// 37 and draws exactly what 99000 drew in that region.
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
    // The instrument panel is decoded without drawing, so these two pixels right of and below the
    // centre (321, 425) hold the panel's background before the situation indicator is drawn.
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
    // The heading change sets flag 40 alone, apart from steering.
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
    // The whole line is filled with Z, then its first 19 bytes set again, so no terminator follows
    // the 19th letter; the picture must match the terminated one.
    std::memset(record.message_window[0], 'Z', sizeof record.message_window[0]);
    std::memcpy(record.message_window[0], "ABCDEFGHIJKLMNOPQRS", 19);
    frame();
    EXPECT_EQ(region(439, 248, 124, 30), nineteen) << "no line runs past its 19th character";
    // With the changed flag down, nothing redraws.
    record.message_window_changed = 0;
    EXPECT_EQ(frame(), (std::vector<int>{}));
}

TEST_F(Instruments, NothingWhileTheRecordIsOff) {
    // With instruments off, even a lamp change draws nothing.
    record.instruments_on = 0;
    record.master_caution = 1;
    EXPECT_EQ(frame(), (std::vector<int>{}));
    record.instruments_on = 1;
    // View 5 draws no instrument with the record on.
    vo_view_mode = 5;
    EXPECT_EQ(frame(), (std::vector<int>{})) << "outside views draw no instrument";
}

TEST_F(Instruments, LargeDisplayViewLamp) {
    // The MFD view decodes panel 3. The lamp depends on vo_mfd_side together with the record's SOI
    // values: flag 47 is set when that pair changes, not otherwise.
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
    // The flags were clear after the last call, so any flag now comes from the side change.
    vo_mfd_side = 0;
    draw_mfd_view_lamps();
    EXPECT_EQ(set_flags(), (std::vector<int>{47})) << "the other side";
}

// Every lit pixel of a lamp picture stands at (x, y).
bool shows_picture(const std::vector<uint8_t>& picture, int w, int h, int x, int y) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            const uint8_t want = picture[static_cast<size_t>(j * w + i)];
            if (want != 0 && pixel(x + i, y + j) != want) return false;
        }
    return true;
}

// The shared elements stand 240 rows higher in the instrument view, the lower panel's where they are.
TEST_F(Instruments, SharedElementsMoveUpInTheInstrumentView) {
    struct lamp_case {
        const char* name;
        void (*light)(instrument_record&);
        const char* picture;
        int x, y;
    };
    const lamp_case lamps[] = {
        {"master caution", [](instrument_record& r) { r.master_caution = 1; }, "hd:cockpit\\master.bmp", 43, 255},
        {"fire", [](instrument_record& r) { r.engine_out_lamp = 1; }, "hd:cockpit\\fire.bmp", 20, 289},
        {"stall", [](instrument_record& r) { r.stall_lamp = 1; }, "hd:cockpit\\stall.bmp", 1, 308},
        {"left SOI", [](instrument_record& r) { r.soi_left_mfd = 1; }, "hd:cockpit\\mfd_soi.bmp", 29, 465},
        {"right SOI", [](instrument_record& r) { r.soi_right_mfd = 1; }, "hd:cockpit\\mfd_soi.bmp", 444, 465},
        {"IFF", [](instrument_record& r) { r.iff_foe_lamp = 1; }, "hd:cockpit\\iff.bmp", 296, 243},
        {"air-to-air", [](instrument_record& r) { r.master_mode_lamp = 1; }, "hd:cockpit\\aa.bmp", 355, 243},
        {"air-to-ground", [](instrument_record& r) { r.master_mode_lamp = 2; }, "hd:cockpit\\ag.bmp", 385, 243},
        {"brakes", [](instrument_record& r) { r.brake_lamp = 1; }, "hd:cockpit\\brakes.bmp", 571, 261},
        {"autopilot", [](instrument_record& r) { r.autopilot_on = 1; }, "hd:cockpit\\auto.bmp", 587, 277},
        {"tacan", [](instrument_record& r) { r.tacan_on = 1; }, "hd:cockpit\\tacan.bmp", 604, 293},
        {"ecm", [](instrument_record& r) { r.ecm_on = 1; }, "hd:cockpit\\ecm.bmp", 619, 308},
    };
    for (const lamp_case& c : lamps) {
        int w = 0, h = 0;
        const std::vector<uint8_t> picture = decoded_pixels(c.picture, &w, &h);
        ASSERT_GT(w, 0) << c.name;
        for (int view : {VIEW_COCKPIT, VIEW_INSTRUMENT}) {
            // The record is reset in place, so the pointer in display_pointer_table stays valid;
            // in_view then draws every element, lit or not.
            record = {};
            record.instruments_on = 1;
            c.light(record);
            in_view(view);
            const int shift = view == VIEW_INSTRUMENT ? INSTRUMENT_VIEW_SHIFT : 0;
            EXPECT_TRUE(shows_picture(picture, w, h, c.x, c.y - shift)) << c.name << " in view " << view;
            if (shift != 0) {
                EXPECT_FALSE(shows_picture(picture, w, h, c.x, c.y)) << c.name << " drawn once, moved up";
            }
        }
    }
    // Drawn instruments and readouts: a pixel each draws in a known colour or glyph.
    struct drawn_case {
        const char* name;
        void (*set)(instrument_record&);
        int x, y, colour;
    };
    // Altitude 250 is a quarter turn of the altimeter's 1000 ft, so the needle reaches (395, 432),
    // 20 right of its centre (375, 432).
    const drawn_case drawn[] = {
        {"airspeed needle straight up", [](instrument_record& r) { r.indicated_airspeed = 900; }, 264, 410, NEEDLE_COLOUR},
        {"altimeter needle to the right", [](instrument_record& r) { r.altitude = 250; }, 395, 432, NEEDLE_COLOUR},
        {"small ball's aircraft symbol", [](instrument_record&) {}, 474, 302, AIRCRAFT_SYMBOL_COLOUR},
        {"small ball's sky", [](instrument_record&) {}, 480, 290, BALL_SKY_COLOUR},
        {"small ball's ground", [](instrument_record&) {}, 480, 315, BALL_GROUND_COLOUR},
    };
    for (const drawn_case& c : drawn) {
        for (int view : {VIEW_COCKPIT, VIEW_INSTRUMENT}) {
            record = {};
            record.instruments_on = 1;
            c.set(record);
            in_view(view);
            const int shift = view == VIEW_INSTRUMENT ? INSTRUMENT_VIEW_SHIFT : 0;
            EXPECT_EQ(pixel(c.x, c.y - shift), c.colour) << c.name << " in view " << view;
        }
    }
    record = {};
    record.instruments_on = 1;
    // Fuel flow 12340 shows as 12340 at x 528 + 7i. The message window is drawn by in_view's full
    // redraw without its changed flag, in the MFD small font.
    record.fuel_flow = 12340;
    std::strcpy(record.message_window[0], "ILS");
    for (int view : {VIEW_COCKPIT, VIEW_INSTRUMENT}) {
        in_view(view);
        const int shift = view == VIEW_INSTRUMENT ? INSTRUMENT_VIEW_SHIFT : 0;
        const int flow[5] = {1, 2, 3, 4, 0};
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(shows_glyph(instrument_white10, 7, 10, flow[i], 528 + 7 * i, 309 - shift)) << "fuel flow " << i;
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(glyph_cell_inked(screen_back_buffer, mfd_font_small, glyph_index("ILS"[i]),
                                         439 + i * mfd_font_small.glyph_width, 248 - shift))
                << "message window letter " << i << " in view " << view;
    }
}

// The four system lamps are one element: a change of any one redraws all four, each lit lamp
// its picture, each dark one the panel saved under it.
TEST_F(Instruments, SystemLampsRedrawTogether) {
    // Flags 29 to 32 always come together here. The dark pictures are saved as SetUp's full draw
    // left them, before any lamp was lit.
    struct lamp {
        const char* picture;
        int x, y;
    };
    const lamp lamps[4] = {{"hd:cockpit\\brakes.bmp", 571, 261},
                           {"hd:cockpit\\auto.bmp", 587, 277},
                           {"hd:cockpit\\tacan.bmp", 604, 293},
                           {"hd:cockpit\\ecm.bmp", 619, 308}};
    std::vector<std::vector<uint8_t>> dark;
    for (const lamp& l : lamps) dark.push_back(region(l.x, l.y, 20, 14));
    record.brake_lamp = 1;
    record.tacan_on = 1;
    EXPECT_EQ(frame(), (std::vector<int>{29, 30, 31, 32}));
    for (int i = 0; i < 4; ++i) {
        int w = 0, h = 0;
        const std::vector<uint8_t> picture = decoded_pixels(lamps[i].picture, &w, &h);
        ASSERT_EQ(w, 20);
        ASSERT_EQ(h, 14);
        const bool on = i == 0 || i == 2;
        EXPECT_EQ(shows_picture(picture, w, h, lamps[i].x, lamps[i].y), on) << lamps[i].picture;
        if (!on) {
            EXPECT_EQ(region(lamps[i].x, lamps[i].y, 20, 14), dark[static_cast<size_t>(i)]) << lamps[i].picture;
        }
    }
    // Paint over the dark autopilot lamp: unchanged bytes leave it, a change of another lamp
    // restores it with the rest.
    auto smear = [] {
        // Colour 1 over the autopilot lamp's 20 by 14 area, x 587 to 606, rows 277 to 290.
        for (int y = 277; y < 291; ++y) draw_hspan(587, 606, y, 1);
    };
    smear();
    // Painting the buffer is no record change, so nothing redraws and the smear stays.
    EXPECT_EQ(frame(), (std::vector<int>{}));
    EXPECT_EQ(pixel(590, 280), 1) << "no change, nothing redrawn";
    record.brake_lamp = 0;
    // A brake change redraws all four lamps, so the smeared autopilot lamp gets its saved panel
    // back.
    EXPECT_EQ(frame(), (std::vector<int>{29, 30, 31, 32}));
    EXPECT_EQ(region(587, 277, 20, 14), dark[1]) << "the unchanged dark lamp is restored too";
    EXPECT_EQ(region(571, 261, 20, 14), dark[0]) << "the lamp that went out";
    int w = 0, h = 0;
    const std::vector<uint8_t> tacan = decoded_pixels(lamps[2].picture, &w, &h);
    EXPECT_TRUE(shows_picture(tacan, w, h, 604, 293)) << "the lamp still on";
}

// The large ball's two pictures by roll: blue on the left of the horizon and yellow on its right
// while the roll lies from 0 to below 180, the other way round for a negative roll or from 180 on.
TEST_F(Instruments, LargeBallPicturesSwapByRoll) {
    in_view(VIEW_INSTRUMENT);
    // Both ball pictures must have loaded into slots.
    ASSERT_GE(adi_blue_slot, 0);
    ASSERT_GE(adi_yellow_slot, 0);
    const uint8_t* blue = image_get_pixels(adi_blue_slot);
    const uint8_t* yellow = image_get_pixels(adi_yellow_slot);
    const int w = image_get_width(adi_blue_slot);
    ASSERT_EQ(w, image_get_width(adi_yellow_slot));
    struct ball_case {
        const char* name;
        float roll;
        int x, y;
        bool blue;
    };
    const ball_case cases[] = {
        {"level: blue above the horizon", 0.0f, 300, 290, true},
        {"level: yellow below it", 0.0f, 300, 318, false},
        {"banked right: blue left of the horizon", 45.0f, 300, 288, true},
        {"banked right: yellow right of it", 45.0f, 340, 288, false},
        {"banked left: the pictures change sides", -45.0f, 300, 288, false},
        {"banked left: blue on the right", -45.0f, 340, 288, true},
        {"rolled 160: yellow above", 160.0f, 320, 288, false},
        {"rolled 160: blue below", 160.0f, 320, 318, true},
        {"rolled 200, from 180 on: yellow above", 200.0f, 320, 288, false},
        {"rolled 200: blue below", 200.0f, 320, 318, true},
        {"inverted at 180: yellow above", 180.0f, 300, 290, false},
        {"inverted at -180: yellow above", -180.0f, 300, 290, false},
    };
    for (const ball_case& c : cases) {
        record.pitch = 0.0f;
        record.roll = c.roll;
        // Forgetting the stored values makes every case draw, even when the roll matches the last
        // case.
        instruments_reset_memory();
        frame();
        // The pictures' top left lies at (290, 273) on screen.
        const size_t at = static_cast<size_t>((c.y - 273) * w + (c.x - 290));
        // The probe is only telling where the two pictures differ.
        ASSERT_NE(blue[at], yellow[at]) << c.name << ": the pictures differ there";
        EXPECT_EQ(pixel(c.x, c.y), c.blue ? blue[at] : yellow[at]) << c.name;
    }
}

// The large ball's ILS needles give the head-up display's cue: the glide-slope needle rises above
// the centre when the aircraft is below the path (the record's value above the path's centre
// value), as the head-up display's does.
TEST_F(Instruments, LargeBallIlsNeedles) {
    in_view(VIEW_INSTRUMENT);
    // HALF moves a needle 14 pixels: the localizer to x 334 from the centre column 320, the glide
    // slope to row 289 or 317 from row 303.
    constexpr float ON_PATH = -0.3864f, HALF = 0.075f;   // half the needles' full deflection
    struct needle_case {
        const char* name;
        float localizer, glide_slope, roll;
        std::vector<std::pair<int, int>> on, off;
    };
    const needle_case cases[] = {
        {"on the path and the centreline", 0.0f, ON_PATH, 0.0f, {{295, 303}, {345, 303}, {320, 280}, {320, 326}},
         {{300, 289}, {300, 317}}},
        {"below the path: the needle rises (fly up)", 0.0f, ON_PATH + HALF, 0.0f, {{300, 289}, {340, 289}},
         {{295, 303}, {300, 317}}},
        {"above the path: the needle sinks (fly down)", 0.0f, ON_PATH - HALF, 0.0f, {{300, 317}, {340, 317}},
         {{295, 303}, {300, 289}}},
        {"right of the centreline: the localiser to the right", HALF, ON_PATH, 0.0f, {{334, 285}, {334, 320}},
         {{320, 285}, {320, 320}}},
        {"full deflection stops at the ring", 1.0f, ON_PATH - 1.0f, 0.0f, {{349, 303}}, {{320, 280}}},
        {"rolled 90: the glide slope stands upright through the point", HALF, ON_PATH, 90.0f,
         {{334, 285}, {334, 320}, {300, 303}}, {{320, 285}}},
    };
    for (const needle_case& c : cases) {
        // The record is not reset between cases; each sets every field it depends on.
        record.ils_needles_on = 1;
        record.localizer_needle = c.localizer;
        record.glide_slope_needle = c.glide_slope;
        record.roll = c.roll;
        const std::vector<int> flags = without_steering(frame());
        // While the needles are on, flag 36 is set each frame, changed or not.
        EXPECT_NE(std::find(flags.begin(), flags.end(), 36), flags.end()) << c.name << ": drawn in every frame";
        for (auto [x, y] : c.on) EXPECT_EQ(pixel(x, y), NEEDLE_COLOUR) << c.name << " " << x << "," << y;
        for (auto [x, y] : c.off) EXPECT_NE(pixel(x, y), NEEDLE_COLOUR) << c.name << " " << x << "," << y;
    }
    record.ils_needles_on = 0;
    // Roll and pitch are unchanged, so with the needles off nothing redraws.
    EXPECT_EQ(without_steering(frame()), (std::vector<int>{})) << "without the needles the ball waits for a change";
}

TEST_F(Instruments, FuelGaugeTwoNeedles) {
    in_view(VIEW_INSTRUMENT);
    // A quantity q points at 3.666239 - q / 30000 x 2 pi; the tips lie 20 from the centre (611, 398),
    // each component of 20 x (cos, sin) cut toward 0:
    //   0 lb and 30000 lb: 3.666239 (210.06 degrees): -17.310, -10.018 -> (594, 408)
    //   1000 lb: 3.456799 (198.06 degrees): -19.015, -6.200 -> (592, 404)
    //   3000 lb: 3.037920 (174.06 degrees): -19.893, 2.070 -> (592, 396)
    //   7500 lb: 2.095443 (120.06 degrees): -10.018, 17.310 -> (601, 381)
    //   15000 lb: 0.524646 (30.06 degrees): 17.310, 10.018 -> (628, 388)
    struct fuel_case {
        const char* name;
        int32_t total, tanks;
        std::pair<int, int> total_tip, tanks_tip;
        int total_colour, tanks_colour;
    };
    const fuel_case cases[] = {
        {"7500 lb inside, tanks empty", 7500, 0, {601, 381}, {594, 408}, NEEDLE_COLOUR, AUX_NEEDLE_COLOUR},
        {"tanks at half a turn", 7500, 15000, {601, 381}, {628, 388}, NEEDLE_COLOUR, AUX_NEEDLE_COLOUR},
        {"one value: the total's needle on top", 3000, 3000, {592, 396}, {592, 396}, NEEDLE_COLOUR, NEEDLE_COLOUR},
        {"30000 lb is a whole turn: where 0 lb points", 30000, 1000, {594, 408}, {592, 404}, NEEDLE_COLOUR,
         AUX_NEEDLE_COLOUR},
        {"0 lb", 0, 15000, {594, 408}, {628, 388}, NEEDLE_COLOUR, AUX_NEEDLE_COLOUR},
    };
    std::pair<int, int> old_tanks{-1, -1};
    for (const fuel_case& c : cases) {
        record.total_fuel = c.total;
        record.tank_fuel = c.tanks;
        // Any change of either quantity sets flag 34 alone, and the centre pixel is always needle.
        EXPECT_EQ(without_steering(frame()), (std::vector<int>{34})) << c.name;
        EXPECT_EQ(pixel(c.total_tip.first, c.total_tip.second), c.total_colour) << c.name;
        EXPECT_EQ(pixel(c.tanks_tip.first, c.tanks_tip.second), c.tanks_colour) << c.name;
        EXPECT_EQ(pixel(611, 398), NEEDLE_COLOUR) << c.name;
        // The old tanks tip is checked only when no new needle ends on it.
        if (old_tanks.first >= 0 && old_tanks != c.tanks_tip && old_tanks != c.total_tip) {
            EXPECT_NE(pixel(old_tanks.first, old_tanks.second), AUX_NEEDLE_COLOUR) << c.name << ": the old needle wiped";
        }
        old_tanks = c.tanks_tip;
    }
    EXPECT_EQ(without_steering(frame()), (std::vector<int>{})) << "no change, no redraw";
}

TEST_F(Instruments, RpmDial) {
    in_view(VIEW_INSTRUMENT);
    struct rpm_case {
        int32_t rpm;
        int x, y;           // a needle pixel, 15 from the centre (413, 408)
        int tip_x, tip_y;   // its tip, 20 from the centre
    };
    // One turn for 120 percent, clockwise from the top: 30 percent points right (angle 0), 60
    // down, 90 left, 0 and 120 up; each tip's other component is 20 x (a cosine or sine of
    // a right angle, at most 1e-15 off 0), cut to 0.
    const rpm_case cases[] = {
        {30, 428, 408, 433, 408}, {60, 413, 423, 413, 428}, {90, 398, 408, 393, 408},
        {0, 413, 393, 413, 388},  {120, 413, 393, 413, 388},
    };
    int previous = -1;
    for (const rpm_case& c : cases) {
        record.engine_percent = c.rpm;
        EXPECT_EQ(without_steering(frame()), (std::vector<int>{41})) << c.rpm;
        EXPECT_EQ(pixel(c.x, c.y), NEEDLE_COLOUR) << c.rpm;
        EXPECT_EQ(pixel(c.tip_x, c.tip_y), NEEDLE_COLOUR) << c.rpm;
        // The last case's pixel is checked dark only when it moved; from 0 to 120 it does not.
        if (previous >= 0 && (cases[previous].x != c.x || cases[previous].y != c.y)) {
            EXPECT_NE(pixel(cases[previous].x, cases[previous].y), NEEDLE_COLOUR) << c.rpm << ": the old needle wiped";
        }
        // The case's index from its address in the array.
        previous = static_cast<int>(&c - cases);
    }
}

TEST_F(Instruments, AngleOfAttackTape) {
    in_view(VIEW_INSTRUMENT);
    ASSERT_GE(aoa_tape_slot, 0);
    const uint8_t* tape = image_get_pixels(aoa_tape_slot);
    const int w = image_get_width(aoa_tape_slot), h = image_get_height(aoa_tape_slot);
    ASSERT_GE(h, 250);
    struct aoa_case {
        const char* name;
        float aoa;
        // The window shows 70 rows of the tape at (222, 279), starting at this row of the picture:
        // 2.3 x 5 = 11.5 truncates to 11, and -5 x 5 = -25 moves the start 25 rows down.
        int first_row;   // picture height - trunc(aoa x 5) - 156
    };
    const aoa_case cases[] = {
        {"10 degrees", 10.0f, h - 50 - 156},
        {"none", 0.0f, h - 156},
        {"2.3 degrees: 11 rows", 2.3f, h - 11 - 156},
        {"a negative angle runs the other way", -5.0f, h + 25 - 156},
    };
    for (const aoa_case& c : cases) {
        record.angle_of_attack = c.aoa;
        EXPECT_EQ(without_steering(frame()), (std::vector<int>{35})) << c.name;
        for (int row = 0; row < 70; ++row)
            for (int col = 0; col < w; ++col) {
                const int y = 279 + row, x = 222 + col;
                // Row 315 from x 222 to 241 is the fixed reference mark in needle colour; every
                // other pixel copies the tape.
                const uint8_t want = y == 315 && x <= 241 ? NEEDLE_COLOUR : tape[(c.first_row + row) * w + col];
                ASSERT_EQ(pixel(x, y), want) << c.name << " at " << x << "," << y;
            }
    }
    // A new value sets flag 35 and its repeat sets nothing.
    record.angle_of_attack = 10.01f;
    EXPECT_EQ(without_steering(frame()), (std::vector<int>{35})) << "compared as a float";
    EXPECT_EQ(without_steering(frame()), (std::vector<int>{}));
}

// Which painters the cockpit frame runs.
std::string calls;
TEST(CockpitFrame, PaintersByViewLookAndEnd) {
    // The painters are replaced with stubs that append their names to calls, then restored at the
    // end.
    const cockpit_painters saved = cockpit_frame_painters;
    cockpit_frame_painters = {[] { calls += "hud "; }, [] { calls += "mfds "; }, [] { calls += "instruments "; },
                              [] { calls += "lamp "; }};
    // The stub painters never read it; the cases vary only whether the HUD pointer is null.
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
    // The globals are put back so later tests see no HUD, no end reason and the real painters.
    display_pointer_table.hud = nullptr;
    te_block.te_end_reason = 0;
    cockpit_frame_painters = saved;
}

}  // namespace
