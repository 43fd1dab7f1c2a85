// The head-up display's weapon and approach symbols on the back buffer: designator kinds, the
// impact pipper, the ILS needles turning with the roll, the launch-zone scale, the missile
// reticle with its range ring and aspect arrow, the seeker diamond and cross.
#include "hud_painter_fixture.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

namespace {

using HudWeapons = HudPainters;

// Every symbol here at HUD point (0, 0): the pixel (cx, cy + 1).
constexpr int X = HudPainters::CX, Y = HudPainters::CY + 1;

// Each case sets the designator kind and the emitter bar, then probes four marks: the box (two
// opposite corners plus the top and right edge middles, 4 from the centre), the centre pixel, the
// cross's upper diagonals and the bar row 10 above. In these cases only kind 3 with the bar draws
// the bar, as 9 pixels from X-4 to X+4. Kinds 5 and 1 with the bar draw the box alone. Kind 0 must
// leave the whole buffer dark.
TEST_F(HudWeapons, DesignatorKinds) {
    struct designator_case {
        int kind;
        bool bar;
        bool box, dot, cross, bar_drawn;
    };
    const designator_case cases[] = {
        {0, false, false, false, false, false}, {1, false, true, false, false, false},
        {2, false, true, false, true, false},   {3, false, true, true, false, false},
        {3, true, true, true, false, true},     {4, false, true, false, true, false},
        {5, true, true, false, false, false},   {6, false, true, false, true, false},
        {7, false, true, false, false, false},  {1, true, true, false, false, false},
    };
    for (const designator_case& c : cases) {
        // TEST_F runs SetUp only once before the body, so each case calls it again to clear the
        // record and the back buffer; otherwise pixels from the last kind would satisfy this
        // kind's probes.
        SetUp();
        record.target_box = static_cast<uint8_t>(c.kind);
        record.emitter_bar = c.bar ? 1 : 0;
        hud_designator();
        const std::string name = std::to_string(c.kind) + (c.bar ? " with bar" : "");
        EXPECT_EQ(lit(X - 4, Y - 4) && lit(X + 4, Y + 4) && lit(X, Y - 4) && lit(X + 4, Y), c.box) << name;
        EXPECT_EQ(lit(X, Y), c.dot || c.cross) << name;
        EXPECT_EQ(lit(X - 2, Y - 2) && lit(X + 2, Y - 2), c.cross) << name;
        // The bar is checked as an exact count: all 9 pixels of the row when drawn, none when not.
        EXPECT_EQ(lit_in(X - 4, Y - 10, X + 4, Y - 10), c.bar_drawn ? 9 : 0) << name;
        if (c.kind == 0) {
            EXPECT_EQ(lit_total(), 0);
        }
    }
}

// Three flag cases: plain, limited, and strafe in range, each drawn on a fresh buffer.
TEST_F(HudWeapons, ImpactPipper) {
    struct pipper_case {
        bool limited, strafe;
    };
    for (const pipper_case c : {pipper_case{false, false}, pipper_case{true, false}, pipper_case{false, true}}) {
        SetUp();
        record.ccip_limited = c.limited ? 1 : 0;
        record.strafe_in_range = c.strafe ? 1 : 0;
        hud_ccip_pipper();
        // The four arm points 4 from the centre are lit whatever the flags.
        EXPECT_TRUE(lit(X + 4, Y) && lit(X - 4, Y) && lit(X, Y + 4) && lit(X, Y - 4));
        // The limited pipper adds diagonal marks 2 out.
        EXPECT_EQ(lit(X - 2, Y - 2) && lit(X + 2, Y + 2) && lit(X + 2, Y - 2), c.limited);
        // Strafe in range fills the whole top row from X-4 to X+4, 9 pixels; without it the row is
        // not full.
        EXPECT_EQ(lit_in(X - 4, Y - 4, X + 4, Y - 4) == 9, c.strafe);
    }
}

TEST_F(HudWeapons, DiamondAndSeekerCross) {
    record.seeker_diamond_x = 0.0f;
    record.seeker_diamond_y = 0.0f;
    hud_target_diamond();
    // The diamond's corners lie 4 from the centre and its middle stays dark.
    EXPECT_TRUE(lit(X, Y - 4) && lit(X + 4, Y) && lit(X, Y + 4) && lit(X - 4, Y) && lit(X + 2, Y - 2));
    EXPECT_FALSE(lit(X, Y));
    // A hollow diamond of radius 4 has the 16 pixels where |dx| + |dy| = 4, so the total proves
    // nothing else was drawn.
    EXPECT_EQ(lit_total(), 16);

    struct cross_case {
        bool limited;
        int reach;
    };
    // The cross arms run from 2 out to the reach on each of the four sides: 8 unlimited, 4 when
    // limited.
    for (const cross_case c : {cross_case{false, 8}, cross_case{true, 4}}) {
        SetUp();
        record.seeker_cross_limited = c.limited ? 1 : 0;
        hud_eo_cross();
        for (int k = 2; k <= c.reach; ++k)
            EXPECT_TRUE(lit(X, Y - k) && lit(X, Y + k) && lit(X - k, Y) && lit(X + k, Y)) << k;
        EXPECT_FALSE(lit(X, Y - c.reach - 1));
        // The centre and the pixels 1 from it stay dark, leaving a gap in the middle.
        EXPECT_FALSE(lit(X, Y) || lit(X, Y - 1) || lit(X + 1, Y));
        // Each arm holds reach - 1 pixels (2 to reach), four arms: 28 pixels for reach 8, 12 for
        // reach 4.
        EXPECT_EQ(lit_total(), 4 * (c.reach - 1));
    }
}

TEST_F(HudWeapons, IlsNeedlesTurnWithTheRoll) {
    // Localizer right of the centre, glide slope on its centre row: the pivot is (351, 171).
    record.localizer_needle = 0.3f;
    record.glide_slope_needle = -0.3864f;
    // The pivot is asserted first so that the fixed pixel coordinates below agree with
    // hud_point_pixel; a change in that mapping stops the test here instead of failing every
    // probe.
    const hud_pixel pivot = hud_point_pixel(0.3f, -0.3864f);
    ASSERT_EQ(pivot.x, 351);
    ASSERT_EQ(pivot.y, 171);
    hud_ils_needles();
    // Level: the glide slope across, halfway to the centre column; the localizer down through the pivot.
    EXPECT_EQ(lit_in(318, 171, 350, 171), 33);
    // 31 pixels, rows 156 to 186, centred on row 171, 15 each side.
    EXPECT_EQ(lit_in(351, 156, 351, 186), 31);
    EXPECT_TRUE(lit(318, 167) && lit(318, 175));   // the glide slope's end tick
    EXPECT_FALSE(lit(351, 200));
    // SetUp clears the record, so both needles are set again and the roll is the only difference.
    SetUp();
    record.localizer_needle = 0.3f;
    record.glide_slope_needle = -0.3864f;
    record.ils_roll = 90.0f;
    hud_ils_needles();
    // Rolled 90 degrees the glide slope stands vertical below the pivot, the localizer lies across.
    EXPECT_GE(lit_in(351, 175, 351, 202), 28);
    // x 337 to 366 holds 30 pixels: the rotated localizer covers the whole span.
    EXPECT_GE(lit_in(337, 171, 366, 171), 30);
    // Row 165 left of the pivot, where nothing lies once the needles turn, stays dark.
    EXPECT_EQ(lit_in(318, 165, 340, 165), 0);
}

// Mode 2 puts the scale at column LEFT+147 with 50 rows from top to foot; mode 3 at LEFT+127 with
// 30 rows. The caret row is foot - round(length x target) - 1: a target of 0.5 on 50 rows gives
// foot - 26, a target of 0 gives foot - 1, and a target of 1 on 30 rows gives foot - 31, b - 118.
TEST_F(HudWeapons, LaunchZoneScale) {
    struct zone_case {
        const char* name;
        int mode;
        float max, min, target;
        int column, top, foot;
        int caret_row;
    };
    const int b = BOTTOM;
    const zone_case cases[] = {
        {"short range", 2, 0.8f, 0.2f, 0.5f, LEFT + 147, b - 137, b - 87, b - 87 - 26},
        {"target at the foot", 2, 1.0f, 0.0f, 0.0f, LEFT + 147, b - 137, b - 87, b - 88},
        {"target at the top", 2, 1.0f, 0.0f, 1.0f, LEFT + 147, b - 137, b - 87, b - 138},
        {"medium range is shorter and lower", 3, 1.0f, 0.5f, 1.0f, LEFT + 127, b - 117, b - 87, b - 118},
    };
    for (const zone_case& c : cases) {
        SetUp();
        record.hud_mode = static_cast<uint8_t>(c.mode);
        record.launch_zone_max = c.max;
        record.launch_zone_min = c.min;
        record.launch_zone_target = c.target;
        // The scale number is printed at top - 10 and the missile time at the foot, 6 right of the
        // column.
        record.launch_zone_scale = 40;
        record.missile_time = 25;
        hud_launch_zone();
        const int length = c.foot - c.top;
        // Adding 0.5 before truncating rounds these positive products: short range gives 40 rows
        // for 0.8 and 10 for 0.2, so high = foot - 40 and low = foot - 10.
        const int high = c.foot - static_cast<int>(length * c.max + 0.5f);
        const int low = c.foot - static_cast<int>(length * c.min + 0.5f);
        // The zone is a solid vertical run from high to low inclusive.
        EXPECT_EQ(lit_in(c.column, high, c.column, low), low - high + 1) << c.name;
        // Ticks 13 wide, column to column + 12, mark high, low, top and foot.
        for (int y : {high, low, c.top, c.foot}) EXPECT_EQ(lit_in(c.column, y, c.column + 12, y), 13) << c.name << y;
        // A left-pointing caret: its tip 1 left of the column, its arms 4 rows above and below at
        // 5 left.
        EXPECT_TRUE(lit(c.column - 1, c.caret_row) && lit(c.column - 5, c.caret_row - 4) &&
                    lit(c.column - 5, c.caret_row + 4))
            << c.name;
        EXPECT_EQ(text_at(c.column, c.top - 10, 2), "40") << c.name;
        EXPECT_EQ(text_at(c.column + 6, c.foot, 2), "25") << c.name;
    }
    // No missile time, no count; the no-escape bracket.
    SetUp();
    record.hud_mode = 2;
    record.missile_time = -1;
    record.no_escape_on = 1;
    record.no_escape_max = 0.6f;
    record.no_escape_min = 0.3f;
    hud_launch_zone();
    EXPECT_EQ(lit_in(LEFT + 147, b - 86, LEFT + 165, b - 78), 0);
    EXPECT_EQ(lit_in(LEFT + 153, b - 117, LEFT + 153, b - 102), 16);
    EXPECT_EQ(lit_in(LEFT + 147, b - 117, LEFT + 153, b - 117), 7);
}

// Ranges are in nautical miles at 6076.1 ft each. The ring of radius 16 around (cx, cy) grows by
// 360 degrees per 12000 ft, so 2000 ft reaches 60 degrees. No range draws only the top tick at
// radius 17. Non-finite and huge values must end in a closed ring, a negative one as no range, and
// NaN in neither tick nor ring.
TEST_F(HudWeapons, ReticleRangeRing) {
    struct ring_case {
        const char* name;
        float range;
        std::vector<std::pair<int, int>> on, off;
    };
    const int cx = CX, cy = CY;
    const ring_case cases[] = {
        {"no range: only the top tick", 0.0f, {{cx, cy - 17}, {cx, cy - 19}}, {{cx + 16, cy}, {cx + 1, cy - 16}}},
        {"2000 ft reaches 60 degrees round", 2000.0f / 6076.1f, {{cx + 8, cy - 14}, {cx + 13, cy - 8}},
         {{cx + 16, cy}, {cx - 16, cy}}},
        {"12000 ft closes the ring, its tick on top", 12000.0f / 6076.1f, {{cx + 16, cy}, {cx - 16, cy}, {cx, cy + 16}},
         {{cx + 18, cy}, {cx + 12, cy - 13}}},
        {"past 12000 ft the tick goes on round: 13500 ft at 315 degrees", 13500.0f / 6076.1f,
         {{cx + 16, cy}, {cx - 16, cy}, {cx, cy + 16}, {cx + 12, cy - 13}, {cx + 13, cy - 14}}, {{cx + 18, cy}}},
        {"2.5 nm, 15190 ft: past a whole turn, the tick just below the right", 2.5f,
         {{cx + 16, cy}, {cx - 16, cy}, {cx, cy + 16}, {cx + 17, cy + 1}, {cx + 18, cy + 1}}, {{cx + 12, cy - 13}}},
        {"a huge range closes the ring", 1.0e30f, {{cx + 16, cy}, {cx - 16, cy}, {cx, cy + 16}}, {}},
        {"infinity closes the ring", std::numeric_limits<float>::infinity(), {{cx + 16, cy}, {cx - 16, cy}}, {}},
        {"a negative range draws as none", -1.0e30f, {{cx, cy - 17}}, {{cx + 16, cy}, {cx - 16, cy}}},
        {"not a number draws no ring", std::numeric_limits<float>::quiet_NaN(), {}, {{cx, cy - 17}, {cx + 16, cy}}},
    };
    for (const ring_case& c : cases) {
        SetUp();
        record.range_arc_on = 1;
        record.target_range = c.range;
        const auto start = std::chrono::steady_clock::now();
        hud_srm_reticle();
        // A hang guard: a wild range must not walk the arc without end.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60)) << c.name;
        // The reticle: circle of 20 and its four ticks out to 25.
        for (auto [x, y] : {std::pair{cx + 20, cy}, {cx - 20, cy}, {cx, cy + 20}, {cx, cy - 20}, {cx + 25, cy},
                            {cx - 25, cy}, {cx, cy + 25}, {cx, cy - 25}})
            EXPECT_TRUE(lit(x, y)) << c.name << " " << x << "," << y;
        // Points each case requires lit, then points it requires dark.
        for (auto [x, y] : c.on) EXPECT_TRUE(lit(x, y)) << c.name << " " << x << "," << y;
        for (auto [x, y] : c.off) EXPECT_FALSE(lit(x, y)) << c.name << " " << x << "," << y;
    }
    // Without its enable the ring stays off.
    SetUp();
    record.target_range = 1.0e30f;
    hud_srm_reticle();
    EXPECT_FALSE(lit(cx + 16, cy));
    EXPECT_FALSE(lit(cx, cy - 17));
}

// At angle 0 the arrow's tip lies radius below the origin and its base corners 6 further out and 4
// to each side. 90 degrees turns it to the left side, and (dx, dy) moves the origin: dx 10, dy -5
// with radius 20 puts the tip at (cx + 10, cy + 15).
TEST_F(HudWeapons, AspectArrow) {
    struct arrow_case {
        float angle;
        int dx, dy, radius;
        std::vector<std::pair<int, int>> corners;
    };
    const int cx = CX, cy = CY;
    const arrow_case cases[] = {
        {0.0f, 0, 0, 20, {{cx, cy + 20}, {cx - 4, cy + 26}, {cx + 4, cy + 26}}},
        {90.0f, 0, 0, 20, {{cx - 20, cy}, {cx - 26, cy - 4}, {cx - 26, cy + 4}}},
        {0.0f, 0, 0, 54, {{cx, cy + 54}, {cx - 4, cy + 60}, {cx + 4, cy + 60}}},
        {0.0f, 10, -5, 20, {{cx + 10, cy + 15}, {cx + 6, cy + 21}, {cx + 14, cy + 21}}},
    };
    for (const arrow_case& c : cases) {
        SetUp();
        record.aspect_caret_angle = c.angle;
        hud_aspect_arrow(c.dx, c.dy, c.radius);
        for (auto [x, y] : c.corners) EXPECT_TRUE(lit(x, y)) << c.angle << " " << x << "," << y;
    }
    // The reticle draws it on its circle only with the caret's enable.
    SetUp();
    hud_srm_reticle();
    EXPECT_FALSE(lit(cx - 4, cy + 26));
    record.aspect_caret_on = 1;
    hud_srm_reticle();
    EXPECT_TRUE(lit(cx - 4, cy + 26));
}

// The eight entries map x' = m0 x + m3 y + m6 and y' = m1 x + m4 y + m7. The quarter-turn case
// gives (1, 0) to (0, 1), and (0, 2) shifted by (5, 5) gives (3, 5). Entries 2 and 5 take no part.
TEST_F(HudWeapons, TransformPoint) {
    struct transform_case {
        std::array<float, 8> matrix;
        hud_point point, result;
    };
    const transform_case cases[] = {
        {{1, 0, 0, 0, 1, 0, 0, 0}, {3, -2}, {3, -2}},
        {{1, 0, 0, 0, 1, 0, 10, 20}, {3, -2}, {13, 18}},
        {{0, 1, 0, -1, 0, 0, 0, 0}, {1, 0}, {0, 1}},     // a quarter turn
        {{0, 1, 0, -1, 0, 0, 5, 5}, {0, 2}, {3, 5}},
        {{2, 0, 9, 0, 3, 9, 0, 0}, {1, 1}, {2, 3}},      // the unused entries change nothing
    };
    for (const transform_case& c : cases) {
        hud_point r{};
        hud_transform_point(c.matrix.data(), c.point, &r);
        EXPECT_FLOAT_EQ(r.x, c.result.x);
        EXPECT_FLOAT_EQ(r.y, c.result.y);
    }
}

// Each field pushes a symbol off the window or makes it non-finite. SetUp clipped drawing to the
// HUD window, so every lit pixel must fall inside it: the whole-screen count equals the in-window
// count.
TEST_F(HudWeapons, SymbolsOffTheWindowAreCut) {
    record.target_box = 3;
    record.target_box_x = 5.0f;
    record.ccip_x = -1.0e30f;
    record.seeker_diamond_y = std::numeric_limits<float>::quiet_NaN();
    record.seeker_cross_x = 1.0f;
    record.localizer_needle = 1.0e30f;
    record.ils_roll = std::numeric_limits<float>::infinity();
    record.launch_zone_max = 1.0e30f;
    record.launch_zone_target = -1.0e30f;
    record.no_escape_on = 1;
    record.no_escape_min = std::numeric_limits<float>::quiet_NaN();
    record.aspect_caret_angle = 1.0e30f;
    hud_designator();
    hud_ccip_pipper();
    hud_target_diamond();
    hud_eo_cross();
    hud_ils_needles();
    hud_launch_zone();
    hud_aspect_arrow(0, 0, 54);
    const screen_rect w = hud_window_clip();
    EXPECT_EQ(lit_total(), lit_in(w.x0, w.y0, w.x1, w.y1));
}

}  // namespace
