// The head-up display's flight symbols on the back buffer: the heading tape with its labels and
// caret, the pitch ladder, bank scale, tapes, vertical velocity and the readouts, at the pixels
// and in the texts the window shows.
#include "hud_painter_fixture.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

using HudFlight = HudPainters;

TEST_F(HudFlight, TheGeneratedPicturesFitThePainters) {
    EXPECT_EQ(hud_font.glyph_height, 10);
    EXPECT_GE(hud_font.strip_width, HUD_FPM_COLUMN + HUD_FPM_WIDTH);
    // Each character draws the glyph its code names, the signs included.
    const std::string text = "09AZ-.:<>+?";
    hud_draw_text(LEFT + 10, BOTTOM - 100, text.c_str());
    EXPECT_EQ(text_at(LEFT + 10, BOTTOM - 100, static_cast<int>(text.size())), text);
    const sprite_record& tape = hud_pictures[HUD_PICTURE_TAPE];
    EXPECT_GE(tape.height, 120);
    // The strip repeats every 20 rows over every row a tape can copy.
    for (int row = 21; row + 20 < tape.height; ++row)
        for (int col = 0; col < tape.width; ++col)
            ASSERT_EQ(tape.pixels[row * tape.width + col], tape.pixels[(row + 20) * tape.width + col]) << row;
}

struct heading_case {
    const char* name;
    int place;
    float heading;
    int reference_x;                  // the reference tick
    std::vector<std::pair<int, const char*>> labels;   // x and text of every label that shows
};

TEST_F(HudFlight, HeadingTapeTicksAndLabels) {
    const heading_case cases[] = {
        {"359.6 rounds to a tick right of the centre showing 0", 1, 359.6f, CX + 1,
         {{CX + 1 - 39, "35"}, {CX + 1 - 6, "00"}, {CX + 1 + 27, "01"}}},
        {"4.9 keeps the reference left", 2, 4.9f, CX - 17, {{CX - 17 - 6, "00"}, {CX - 17 + 27, "01"}}},
        {"5.0 takes the next ten", 3, 5.0f, CX + 16, {{CX + 16 - 39, "00"}, {CX + 16 - 6, "01"}}},
        {"184 at the top place", 4, 184.0f, CX - 14, {{CX - 14 - 6, "18"}, {CX - 14 + 27, "19"}}},
    };
    for (const heading_case& c : cases) {
        SetUp();
        record.heading_tape_place = static_cast<uint8_t>(c.place);
        record.heading = c.heading;
        hud_heading_tape();
        const int yb = c.place == 3 ? BOTTOM - 110 : (c.place == 4 ? BOTTOM - 160 : BOTTOM - 57);
        const int t = c.place == 1 ? yb + 3 : yb - 3;
        const int label_y = c.place == 1 ? yb + 11 : yb - 15;
        for (int y = t; y <= t + 4; ++y) EXPECT_TRUE(lit(c.reference_x, y)) << c.name;
        for (int dx : {-33, 33, -17, 16})
            if (std::abs(c.reference_x + dx - CX) <= 39) {
                EXPECT_TRUE(lit(c.reference_x + dx, t)) << c.name << dx;
            }
        // Nothing of the tape beyond 39 pixels of the centre.
        EXPECT_EQ(lit_in(LEFT, t, CX - 40, t + 4), 0) << c.name;
        EXPECT_EQ(lit_in(CX + 40, t, LEFT + 215, t + 4), 0) << c.name;
        for (const auto& [x, text] : c.labels) EXPECT_EQ(text_at(x, label_y, 2), text) << c.name;
        // The index line at the centre, on the side away from the labels.
        EXPECT_TRUE(lit(CX, c.place == 1 ? yb - 2 : yb + 6)) << c.name;
    }
}

TEST_F(HudFlight, HeadingTapeLabelLeftOfNorthIsFloored) {
    record.heading_tape_place = 2;
    record.heading = 0.0f;   // reference 0 at the centre, its left neighbour is -10
    hud_heading_tape();
    EXPECT_EQ(text_at(CX - 39, BOTTOM - 57 - 15, 2), "35");
}

TEST_F(HudFlight, HeadingCaret) {
    struct caret_case {
        float heading, selected;
        int x;
    };
    const caret_case cases[] = {
        {100, 112, CX + 39}, {100, 88, CX - 39}, {100, 100, CX},     {100, 104, CX + 13},
        {350, 5, CX + 39},   {5, 350, CX - 39},  {185, 175, CX - 32}, {175, 185, CX + 33},
    };
    for (const caret_case& c : cases) {
        SetUp();
        record.heading_tape_place = 2;
        record.heading = c.heading;
        record.steering_cue_on = 1;
        record.steering_heading = c.selected;
        hud_heading_tape();
        const int t = BOTTOM - 60;
        EXPECT_TRUE(lit(c.x, t + 6)) << c.heading << " " << c.selected;
        EXPECT_TRUE(lit(c.x - 5, t + 11)) << c.heading << " " << c.selected;
        EXPECT_TRUE(lit(c.x + 5, t + 11)) << c.heading << " " << c.selected;
    }
}

TEST_F(HudFlight, HeadingTapePlaceOutsideOneToFourIsFatal) {
    for (int place : {0, 5, 255}) {
        record.heading_tape_place = static_cast<uint8_t>(place);
        const fatal_error e = fatal_of([] { hud_heading_tape(); });
        EXPECT_EQ(e.message, "Heading tape location invalid!");
        EXPECT_EQ(e.file_name, "");
        EXPECT_EQ(e.number, 202);
    }
}

TEST_F(HudFlight, PitchLadderReferenceRung) {
    // The flight-path symbol at the window's centre: the ladder's origin is (cx, cy + 1).
    const int ox = CX, oy = CY + 1;
    struct ladder_case {
        float pitch;
        int horizon_row;
    };
    // 5.617 pixels a degree: the reference rung's offset truncated, the rungs 28.08 pixels apart.
    const ladder_case cases[] = {{2.4f, oy + 13}, {2.5f, oy + 13}, {0.0f, oy},      {-2.4f, oy - 14},
                                 {-2.5f, oy - 14}, {7.4f, oy + 41}, {-7.6f, oy - 43}};
    for (const ladder_case& c : cases) {
        SetUp();
        record.ladder_pitch = c.pitch;
        hud_pitch_ladder();
        const int y = c.horizon_row;
        // The horizon: 35 pixels each side with the middle fifth open.
        EXPECT_TRUE(lit(ox - 35, y) && lit(ox - 8, y) && lit(ox + 8, y) && lit(ox + 35, y)) << c.pitch;
        EXPECT_EQ(lit_in(ox - 6, y, ox + 6, y), 0) << c.pitch;
        EXPECT_EQ(lit_in(ox - 40, y - 3, ox - 36, y + 3), 0) << c.pitch;   // no tips, no label
    }
}

TEST_F(HudFlight, PitchLadderRungsTipsAndLabels) {
    record.ladder_pitch = 2.4f;
    hud_pitch_ladder();
    const int ox = CX, oy = CY + 1;
    // Rung 5 above: solid, its tips pointing down to the horizon, "5" both sides.
    const int up = oy - 15;
    EXPECT_EQ(lit_in(ox - 30, up, ox - 19, up), 12);
    EXPECT_TRUE(lit(ox - 30, up + 3) && lit(ox + 30, up + 3));
    EXPECT_FALSE(lit(ox - 30, up - 3));
    EXPECT_EQ(glyph_at(ox - 36, up - 5), '5');
    // The right label begins two pixels past the rung's end, clear of its tip.
    EXPECT_EQ(glyph_at(ox + 32, up - 5), '5');
    // Rung -5 below: dashed, tips pointing up.
    const int down = oy + 41;
    EXPECT_GT(lit_in(ox - 30, down, ox - 7, down), 0);
    EXPECT_LT(lit_in(ox - 30, down, ox - 7, down), 24 - 5);
    EXPECT_TRUE(lit(ox - 30, down - 3));
    EXPECT_FALSE(lit(ox - 30, down + 3));
    EXPECT_EQ(glyph_at(ox - 36, down - 5), '5');
    // Labels read up to 90 and back down beyond it.
    SetUp();
    record.ladder_pitch = 90.0f;
    hud_pitch_ladder();
    EXPECT_EQ(text_at(ox - 42, oy - 5, 2), "90");
    EXPECT_EQ(text_at(ox - 42, oy - 33, 2), "85");   // the 95 rung
    EXPECT_EQ(text_at(ox + 32, oy - 33, 2), "85");
}

TEST_F(HudFlight, PitchLadderLabelsSwapSidesUpsideDown) {
    struct swap_case {
        float roll;
        int y;
    };
    // Pitch 0: the 5 rung's ends are 30 pixels either side; upside down the ends change sides and
    // the label that is moved left of its end is still the one on the left, the other two pixels
    // past its end.
    const int ox = CX, oy = CY + 1;
    for (const swap_case c : {swap_case{0.0f, oy - 33}, swap_case{180.0f, oy + 23}}) {
        SetUp();
        record.ladder_roll = c.roll;
        hud_pitch_ladder();
        EXPECT_EQ(glyph_at(ox - 36, c.y), '5') << c.roll;
        EXPECT_EQ(glyph_at(ox + 32, c.y), '5') << c.roll;
    }
}

TEST_F(HudFlight, FlightPathSymbolIsTheFontsGlyph) {
    record.velocity_vector_x = 0.5f;
    record.velocity_vector_y = -0.2f;
    hud_flight_path_symbol();
    const hud_pixel p = hud_point_pixel(0.5f, -0.2f);
    int ink = 0;
    for (int r = 0; r < hud_font.glyph_height; ++r)
        for (int c = 0; c < HUD_FPM_WIDTH; ++c) {
            const uint8_t s = hud_font.pixels[r * hud_font.strip_width + HUD_FPM_COLUMN + c];
            ink += s != 0 ? 1 : 0;
            ASSERT_EQ(pixel(p.x - 6 + c, p.y - 5 + r), s) << r << " " << c;
        }
    EXPECT_GT(ink, 10);
    EXPECT_EQ(lit_total(), ink);
}

TEST_F(HudFlight, BankScalePointer) {
    struct bank_case {
        float roll;
        bool pointer;
        int tip_x, tip_y;
    };
    const int oy = CY + 54;
    const bank_case cases[] = {{0.0f, true, CX, oy + 28},   {30.0f, true, CX + 14, oy + 24},
                               {-30.0f, true, CX - 14, oy + 24}, {90.5f, true, CX + 28, oy},
                               {91.0f, false, 0, 0},        {-120.0f, false, 0, 0}};
    for (const bank_case& c : cases) {
        SetUp();
        record.ladder_roll = c.roll;
        hud_roll_scale();
        for (const hud_roll_tick& k : hud_roll_ticks) {
            EXPECT_TRUE(lit(CX + k.inner_x, oy + k.inner_y)) << c.roll;
            EXPECT_TRUE(lit(CX + k.outer_x, oy + k.outer_y)) << c.roll;
        }
        if (c.pointer) {
            EXPECT_TRUE(lit(c.tip_x, c.tip_y)) << c.roll;
        } else {
            EXPECT_EQ(lit_in(LEFT, oy + 26, LEFT + 215, BOTTOM), 0) << c.roll;
        }
    }
    SetUp();
    hud_roll_scale();
    EXPECT_EQ(lit_in(CX - 3, oy + 33, CX + 3, oy + 33), 7);   // the pointer's base
}

TEST_F(HudFlight, BreakawayCrossCornerToCorner) {
    hud_breakaway_cross();
    EXPECT_TRUE(lit(LEFT, BOTTOM - 179));
    EXPECT_TRUE(lit(LEFT + 214, BOTTOM - 179));
    EXPECT_TRUE(lit(CX, CY + 1) || lit(CX, CY) || lit(CX, CY + 2));
    // Clipped to the cleared area: nothing below the window's bottom row.
    EXPECT_EQ(lit_in(0, BOTTOM + 1, SCREEN_WIDTH - 1, BOTTOM + 3), 0);
}

TEST_F(HudFlight, SpeedTapeLabelsAndTicks) {
    struct speed_case {
        int speed;
        std::vector<std::pair<int, const char*>> labels;   // row and text of the labels that show
        std::vector<int> empty_rows;
    };
    const speed_case cases[] = {
        {0, {{BOTTOM - 136, "5  "}, {BOTTOM - 116, "0  "}}, {BOTTOM - 96}},
        {137, {{BOTTOM - 122, "15 "}, {BOTTOM - 102, "10 "}}, {}},
        {1234, {{BOTTOM - 123, "125"}, {BOTTOM - 103, "120"}}, {}},
    };
    for (const speed_case& c : cases) {
        SetUp();
        record.true_airspeed = c.speed;
        record.calibrated_airspeed = 999;
        hud_speed_tape();
        EXPECT_EQ(glyph_at(LEFT + 36, BOTTOM - 123), 'T') << c.speed;
        for (const auto& [y, text] : c.labels) {
            EXPECT_EQ(text_at(LEFT + 4, y, 3), text) << c.speed;
            // Each label centres on a long tick of the strip.
            EXPECT_TRUE(lit(LEFT + 22, y + 4)) << c.speed << " " << y;
        }
        for (int y : c.empty_rows) EXPECT_EQ(lit_in(LEFT + 4, y, LEFT + 21, y + 9), 0) << c.speed;
        // No label above the tape's top row.
        EXPECT_EQ(lit_in(LEFT, 0, LEFT + 21, BOTTOM - 141), 0) << c.speed;
        // The index beside the tape.
        EXPECT_EQ(lit_in(LEFT + 36, BOTTOM - 112, LEFT + 42, BOTTOM - 112), 7) << c.speed;
    }
    // At zero the tick of 0 lies on the index row.
    SetUp();
    hud_speed_tape();
    EXPECT_TRUE(lit(LEFT + 22, BOTTOM - 112));
}

TEST_F(HudFlight, TapeCopiesStopAtTheStripsEnd) {
    // A short strip of solid ink: a negative speed starts the copy 52 rows in, 18 rows before its end.
    std::vector<uint8_t> ink(12 * 70, HUD_COLOUR);
    const sprite_record kept = hud_pictures[HUD_PICTURE_TAPE];
    hud_pictures[HUD_PICTURE_TAPE] = {kept.slot, 12, 70, ink.data(), "short", 0, 0};
    record.true_airspeed = -30;
    hud_speed_tape();
    hud_pictures[HUD_PICTURE_TAPE] = kept;
    EXPECT_EQ(lit_in(LEFT + 22, BOTTOM - 140, LEFT + 31, BOTTOM - 123), 10 * 18);
    EXPECT_EQ(lit_in(LEFT + 22, BOTTOM - 122, LEFT + 31, BOTTOM - 81), 0);
}

TEST_F(HudFlight, SpeedTapeCalibratedBoxAndGunMode) {
    record.speed_calibrated = 1;
    record.calibrated_airspeed = 250;
    record.true_airspeed = 400;
    record.speed_box_on = 1;
    hud_speed_tape();
    EXPECT_EQ(glyph_at(LEFT + 36, BOTTOM - 123), 'C');
    EXPECT_EQ(text_at(LEFT + 2, BOTTOM - 116, 3), "250");
    // The box: closed on the left, a point on the right, the tape open around it.
    EXPECT_TRUE(lit(LEFT, BOTTOM - 112));
    EXPECT_TRUE(lit(LEFT + 33, BOTTOM - 114));
    EXPECT_FALSE(lit(LEFT + 30, BOTTOM - 112));
    EXPECT_EQ(lit_in(LEFT + 22, BOTTOM - 115, LEFT + 29, BOTTOM - 109), 0);   // strip cut over the box
    EXPECT_GT(lit_in(LEFT + 22, BOTTOM - 140, LEFT + 31, BOTTOM - 117), 0);
    SetUp();
    record.hud_mode = 4;
    record.true_airspeed = 300;
    record.speed_box_on = 1;
    hud_speed_tape();
    // The letter moves down beside the closed box (the index crosses it there).
    EXPECT_EQ(lit_in(LEFT + 36, BOTTOM - 123, LEFT + 41, BOTTOM - 119), 0);
    EXPECT_GT(lit_in(LEFT + 36, BOTTOM - 118, LEFT + 41, BOTTOM - 114), 3);
    EXPECT_TRUE(lit(LEFT + 30, BOTTOM - 112));   // closed box
    EXPECT_EQ(lit_in(LEFT + 20, BOTTOM - 140, LEFT + 31, BOTTOM - 117), 0);   // no tape
}

TEST_F(HudFlight, SpeedCueRow) {
    struct cue_case {
        int speed, cue, y;
    };
    const cue_case cases[] = {{300, 300, BOTTOM - 112}, {300, 370, BOTTOM - 140}, {300, 500, BOTTOM - 140},
                              {300, 230, BOTTOM - 80},  {300, 0, BOTTOM - 80},    {300, 325, BOTTOM - 122}};
    for (const cue_case& c : cases) {
        SetUp();
        record.true_airspeed = c.speed;
        record.speed_cue_on = 1;
        record.speed_cue = c.cue;
        record.hud_mode = 4;   // no tape under the cue
        hud_speed_tape();
        EXPECT_TRUE(lit(LEFT + 39, c.y - 3) && lit(LEFT + 39, c.y + 3)) << c.cue;
    }
}

TEST_F(HudFlight, AltitudeTapeLabels) {
    record.altitude = 100;
    hud_alt_tape();
    EXPECT_EQ(text_at(LEFT + 189, BOTTOM - 132, 4), " 0.5");
    EXPECT_EQ(text_at(LEFT + 189, BOTTOM - 112, 4), " 0.0");
    EXPECT_EQ(lit_in(LEFT + 189, BOTTOM - 92, LEFT + 212, BOTTOM - 83), 0);
    EXPECT_TRUE(lit(LEFT + 176, BOTTOM - 128));
    EXPECT_TRUE(lit(LEFT + 176, BOTTOM - 108));
    EXPECT_EQ(lit_in(LEFT + 169, BOTTOM - 112, LEFT + 177, BOTTOM - 112), 9);   // the index

    SetUp();
    record.altitude = 12345;
    record.altitude_box_on = 1;
    hud_alt_tape();
    EXPECT_EQ(text_at(LEFT + 188, BOTTOM - 116, 4), "2345");   // the box's lines cross the first
    // The box reaches past the cleared area: cut at its last column.
    EXPECT_TRUE(lit(LEFT + 215, BOTTOM - 116));
    EXPECT_EQ(lit_in(LEFT + 216, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1), 0);
    EXPECT_TRUE(lit(LEFT + 175, BOTTOM - 112));
    // 12345 ft: a = 40 - 13 = 27, labels from row bottom - 143 every 20: 13.0 is clipped away.
    EXPECT_EQ(text_at(LEFT + 189, BOTTOM - 123, 4), "12.5");
    EXPECT_EQ(text_at(LEFT + 189, BOTTOM - 103, 4), "12.0");
}

TEST_F(HudFlight, VerticalVelocityPointerPinned) {
    struct vvi_case {
        int32_t fpm;
        int y;
    };
    const vvi_case cases[] = {{6000, BOTTOM - 136}, {9000, BOTTOM - 136}, {0, BOTTOM - 111},
                              {-6000, BOTTOM - 86}, {-20000, BOTTOM - 86}, {std::numeric_limits<int32_t>::min(), BOTTOM - 86}};
    for (const vvi_case& c : cases) {
        SetUp();
        record.vertical_speed = c.fpm;
        hud_vvi_scale();
        EXPECT_TRUE(lit(LEFT + 153, c.y)) << c.fpm;
        EXPECT_TRUE(lit(LEFT + 149, c.y - 2) && lit(LEFT + 149, c.y + 2)) << c.fpm;
        EXPECT_GT(lit_in(LEFT + 154, BOTTOM - 137, LEFT + 161, BOTTOM - 86), 20) << c.fpm;
    }
}

TEST_F(HudFlight, Readouts) {
    struct readout_case {
        const char* name;
        void (*paint)();
        void (*set)(hud_record&);
        int x, y;
        const char* text;
    };
    const readout_case cases[] = {
        {"compression 3", hud_readouts, [](hud_record& r) { r.time_compression_on = 1, r.compression_factor = 3; },
         LEFT + 7, BOTTOM - 45, "3X"},
        {"compression 12 shows its first digit", hud_readouts,
         [](hud_record& r) { r.time_compression_on = 1, r.compression_factor = 12; }, LEFT + 7, BOTTOM - 45, "1X"},
        {"H", hud_readouts, [](hud_record& r) { r.h_letter_on = 1; }, LEFT, BOTTOM - 45, "H"},
        {"mach", hud_readouts, [](hud_record& r) { r.mach_on = 1, r.mach = 0.8f; }, LEFT, BOTTOM - 18, "0.800"},
        {"g", hud_readouts, [](hud_record& r) { r.load_factor_on = 1, r.load_factor = 1.04f; }, LEFT + 10,
         BOTTOM - 162, "1.0"},
        {"mode name", hud_mode_name, [](hud_record& r) { r.mode_name_on = 1, r.hud_mode = 2; }, LEFT, BOTTOM - 9,
         "SRM"},
        {"dogfight", hud_mode_name, [](hud_record& r) { r.combat_label_on = 1, r.combat_label = 1, r.hud_mode = 4; },
         LEFT + 37, BOTTOM - 9, "DGFT"},
        {"missile", hud_mode_name, [](hud_record& r) { r.combat_label_on = 1, r.combat_label = 2; }, LEFT + 37,
         BOTTOM - 9, "MSL"},
        {"store", hud_store_readout, [](hud_record& r) { r.store_name = 1, r.store_count = 2; }, LEFT + 21,
         BOTTOM - 27, "A9"},
        {"store count", hud_store_readout, [](hud_record& r) { r.store_name = 11, r.store_count = 510; }, LEFT,
         BOTTOM - 27, "510"},
        {"no store, no count", hud_store_readout, [](hud_record& r) { r.store_name = 0, r.store_count = 7; }, LEFT,
         BOTTOM - 27, "   "},
        {"no store's name", hud_store_readout, [](hud_record& r) { r.store_name = 0, r.store_count = 7; }, LEFT + 21,
         BOTTOM - 27, "XXX"},
        {"steer point", hud_steer_readout, [](hud_record& r) { r.steer_range = 12, r.steer_point_index = 2; },
         LEFT + 171, BOTTOM - 9, " 12>3 "},
        {"runway", hud_steer_readout,
         [](hud_record& r) { r.hud_mode = 1, r.steer_range = 5, std::memcpy(r.steer_base_name, "ABCD", 5); },
         LEFT + 160, BOTTOM - 9, "  5>ABCD"},
        {"runway name without its end", hud_steer_readout,
         [](hud_record& r) { r.hud_mode = 1, r.steer_range = 5, std::memcpy(r.steer_base_name, "ABCDE", 5); },
         LEFT + 160, BOTTOM - 9, "  5>ABCDE"},
        {"time", hud_time_readout, [](hud_record& r) { r.time_readout_on = 1, r.time_readout = 125; }, LEFT + 171,
         BOTTOM - 17, "02:05"},
        {"range", hud_range_readout, [](hud_record& r) { r.target_range = 12.34f; }, LEFT + 171, BOTTOM - 26, "12.3"},
        {"closure", hud_closure_readout, [](hud_record& r) { r.closure = 350; }, LEFT + 171, BOTTOM - 17, "+350K"},
        {"opening", hud_closure_readout, [](hud_record& r) { r.closure = -5; }, LEFT + 171, BOTTOM - 17, "  -5K"},
    };
    for (const readout_case& c : cases) {
        SetUp();
        c.set(record);
        c.paint();
        EXPECT_EQ(text_at(c.x, c.y, static_cast<int>(std::strlen(c.text))), c.text) << c.name;
    }
}

TEST_F(HudFlight, ReadoutsOutsideTheirTablesDrawNothing) {
    record.combat_label_on = 1;
    record.combat_label = 3;
    record.hud_mode = 9;
    record.mode_name_on = 1;
    hud_mode_name();
    record.store_name = 12;
    record.store_count = 4;
    hud_store_readout();
    EXPECT_EQ(lit_total(), 0);
}

TEST_F(HudFlight, HugeAndBrokenValuesStayInTheWindow) {
    record.target_range = 1.0e30f;
    hud_range_readout();
    EXPECT_EQ(text_at(LEFT + 171, BOTTOM - 26, 2), "10");
    record.heading_tape_place = 1;
    record.heading = std::numeric_limits<float>::quiet_NaN();
    record.steering_cue_on = 1;
    record.steering_heading = std::numeric_limits<float>::infinity();
    hud_heading_tape();
    record.ladder_pitch = std::numeric_limits<float>::quiet_NaN();
    record.ladder_roll = 1.0e30f;
    record.velocity_vector_x = 1.0e30f;
    hud_pitch_ladder();
    hud_roll_scale();
    hud_flight_path_symbol();
    record.true_airspeed = std::numeric_limits<int32_t>::max();
    record.altitude = std::numeric_limits<int32_t>::min();
    record.speed_cue_on = 1;
    record.speed_cue = std::numeric_limits<int32_t>::min();
    hud_speed_tape();
    hud_alt_tape();
    const screen_rect w = hud_window_clip();
    EXPECT_EQ(lit_total(), lit_in(w.x0, w.y0, w.x1, w.y1));
}

TEST_F(HudFlight, HeightReadouts) {
    record.ground_height = 1234;
    hud_ground_elev_readout();
    EXPECT_EQ(text_at(LEFT + 162, BOTTOM - 45, 3), "AL ");
    EXPECT_EQ(text_at(LEFT + 180, BOTTOM - 45, 4), "1234");
    SetUp();
    record.height_above_ground = 500;
    hud_radar_alt_readout();
    EXPECT_EQ(glyph_at(LEFT + 165, BOTTOM - 59), 'R');
    EXPECT_EQ(text_at(LEFT + 183, BOTTOM - 59, 3), "500");
    // The box one pixel outside the number's sides and under it.
    EXPECT_TRUE(lit(LEFT + 182, BOTTOM - 54));
    EXPECT_TRUE(lit(LEFT + 202, BOTTOM - 54));
    EXPECT_EQ(lit_in(LEFT + 182, BOTTOM - 49, LEFT + 202, BOTTOM - 49), 21);
    // Both lines at once: the box under the radar altitude leaves the ground elevation whole.
    SetUp();
    record.ground_height = 1234;
    record.height_above_ground = 500;
    hud_ground_elev_readout();
    hud_radar_alt_readout();
    EXPECT_EQ(text_at(LEFT + 162, BOTTOM - 45, 3), "AL ");
    EXPECT_EQ(text_at(LEFT + 180, BOTTOM - 45, 4), "1234");
    EXPECT_EQ(text_at(LEFT + 183, BOTTOM - 59, 3), "500");
    const int with_box = lit_in(LEFT + 162, BOTTOM - 45, LEFT + 203, BOTTOM - 36);
    SetUp();
    record.ground_height = 1234;
    hud_ground_elev_readout();
    EXPECT_EQ(lit_in(LEFT + 162, BOTTOM - 45, LEFT + 203, BOTTOM - 36), with_box) << "not a pixel of the box on the line";
}

// The bottom line's widest texts lie inside the window even with no clip to cut them: the ILS
// steer readout with a three-digit range and a four-letter runway, and the mode's name.
TEST_F(HudFlight, BottomLineFitsTheWindowUnclipped) {
    const screen_rect w = hud_window_clip();
    screen_clip_rect = {0, SCREEN_WIDTH - 1, 0, SCREEN_HEIGHT - 1};
    record.hud_mode = 1;
    record.steer_range = 999;
    std::memcpy(record.steer_base_name, "ABCD", 5);
    record.mode_name_on = 1;
    hud_steer_readout();
    hud_mode_name();
    EXPECT_GT(lit_total(), 0);
    EXPECT_EQ(lit_total(), lit_in(w.x0, w.y0, w.x1, w.y1));
    EXPECT_EQ(text_at(LEFT + 160, BOTTOM - 9, 8), "999>ABCD");
}

// Level with the flight-path symbol at the centre, the -5 rung's labels would fall on the heading
// tape's labels at the bottom place: they give way, and the tape's labels keep their pixels.
TEST_F(HudFlight, LadderLabelsGiveWayToTheHeadingTapeLabels) {
    record.heading_tape_on = 1;
    record.heading_tape_place = 2;
    record.heading = 0.0f;
    hud_heading_tape();
    const int tape_labels = lit_in(CX - 40, BOTTOM - 72, CX + 40, BOTTOM - 64);
    ASSERT_GT(tape_labels, 0);
    record.ladder_pitch = 0.0f;
    hud_pitch_ladder();
    // A rung's dashed line may cross the labels' rows, but no ladder label: whatever the ladder
    // adds there lies on one row.
    int rows_added = 0;
    for (int y = BOTTOM - 72; y <= BOTTOM - 64; ++y) {
        SetUp();
        record.heading_tape_on = 1;
        record.heading_tape_place = 2;
        record.heading = 0.0f;
        hud_heading_tape();
        const int tape_row = lit_in(CX - 40, y, CX + 40, y);
        record.ladder_pitch = 0.0f;
        hud_pitch_ladder();
        if (lit_in(CX - 40, y, CX + 40, y) != tape_row) ++rows_added;
    }
    EXPECT_LE(rows_added, 1);
    EXPECT_GT(lit_in(CX - 44, BOTTOM - 36, CX - 31, BOTTOM - 29), 0) << "the -10 rung's labels, clear of the tape, stay";
    // Without the tape the -5 labels are drawn.
    SetUp();
    record.ladder_pitch = 0.0f;
    hud_pitch_ladder();
    EXPECT_GT(lit_in(CX - 40, BOTTOM - 72, CX + 40, BOTTOM - 64), 0);
}

TEST_F(HudFlight, MenuHighlightBox) {
    const glyph_strip_font eight_rows{6, 8, 300, 0, nullptr};
    struct box_case {
        int width;
        float v;
        thick_box_record box;
    };
    // The pause menu's lines: the box edges of its first choice and of the one below.
    const box_case cases[] = {{18, -0.65f, {264, 80, 374, 72, 1, HUD_COLOUR}},
                              {18, -0.5f, {264, 94, 374, 86, 1, HUD_COLOUR}},
                              {24, -0.65f, {246, 80, 392, 72, 1, HUD_COLOUR}}};
    for (const box_case& c : cases) {
        thick_box_record box{};
        hud_menu_highlight(c.width, LEFT, BOTTOM, eight_rows, menu_line{0.0f, c.v, "", nullptr}, &box);
        EXPECT_EQ(box.x0, c.box.x0) << c.v;
        EXPECT_EQ(box.y0, c.box.y0) << c.v;
        EXPECT_EQ(box.x1, c.box.x1) << c.v;
        EXPECT_EQ(box.y1, c.box.y1) << c.v;
        EXPECT_EQ(box.thickness, 1);
        EXPECT_EQ(box.colour, HUD_COLOUR);
    }
}

}  // namespace
