// The display-unit drawing the cockpit's displays draw with: the multi-function display's arc,
// dashed line and circle at the scale the cockpit's layout gives, and the head-up display's box and
// circle, pixel for pixel.
#include "cockpit/mfd.h"
#include "frame/draw.h"
#include "frame/screen.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>

namespace {

using pixel_set = std::set<std::pair<int, int>>;

struct DisplayUnits : ::testing::Test {
    fatal_guard guard;
    int32_t saved_layout = 0;
    void SetUp() override {
        saved_layout = cockpit_layout;
        init_vesa();
        std::memset(screen_back_buffer, 0, SCREEN_BUFFER_SIZE);
        screen_clip_rect = {0, SCREEN_WIDTH - 1, 0, SCREEN_HEIGHT - 1};
        mfd_register_draw_hooks();
        cockpit_layout = 1;
    }
    void TearDown() override { cockpit_layout = saved_layout; }
    static uint8_t px(int x, int y) { return screen_back_buffer[y * SCREEN_WIDTH + x]; }
    static pixel_set lit() {
        pixel_set s;
        for (int y = 0; y < SCREEN_HEIGHT; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x)
                if (px(x, y) != 0) s.insert({x, y});
        return s;
    }
    static void clear() { std::memset(screen_back_buffer, 0, SCREEN_BUFFER_SIZE); }
};

// The arc's centre maps like a point, v upwards, and its radius like a coordinate: (r + 1) x S.
TEST_F(DisplayUnits, MfdArc) {
    struct arc_case {
        const char* name;
        int layout;
        double r;
        pixel_set on, off;
    };
    const arc_case cases[] = {
        // Centre (trunc(69.5), trunc(69.5 + 0.5)) = (69, 70), radius 34.75; 0 to 90 degrees, the
        // end angle not reached.
        {"small display, a quarter of it", 1, -0.5, {{104, 70}, {94, 95}, {70, 105}}, {{69, 105}, {34, 70}}},
        {"small display, half of it", 1, 0.0, {{139, 70}, {70, 139}}, {{104, 70}}},
        // Centre (239, 240), radius 119.75.
        {"large display, a quarter of it", 2, -0.5, {{359, 240}, {241, 360}}, {{104, 70}}},
        {"no display, nothing", 0, -0.5, {}, {{104, 70}, {359, 240}}},
    };
    for (const arc_case& c : cases) {
        clear();
        cockpit_layout = c.layout;
        draw_mfd_arc(0, 0, 0.0, 0.0, c.r, 7, 0, 90);
        for (auto [x, y] : c.on) EXPECT_EQ(px(x, y), 7) << c.name << " " << x << "," << y;
        for (auto [x, y] : c.off) EXPECT_EQ(px(x, y), 0) << c.name << " " << x << "," << y;
        if (c.layout == 0) {
            EXPECT_TRUE(lit().empty()) << c.name;
        }
    }
    // The centre passes to the arc as an offset from the display's origin.
    clear();
    cockpit_layout = 1;
    draw_mfd_arc(42, 340, 0.0, 0.0, -0.5, 7, 0, 90);
    EXPECT_EQ(px(42 + 104, 340 + 70), 7);
    EXPECT_EQ(px(42 + 70, 340 + 105), 7);
}

TEST_F(DisplayUnits, MfdDashedLine) {
    // Across the middle of the small display: y = trunc(1 x 69.5 + 0.5) = 70, x from 0 to 139,
    // in the caller's colour, runs of 3 with gaps of 2 from the left end.
    draw_mfd_dashed_line(0, 0, -1.0f, 0.0f, 1.0f, 0.0f, 9, 3, 2);
    pixel_set want;
    for (int x = 0; x <= 139; ++x)
        if (x % 5 < 3) want.insert({x, 70});
    EXPECT_EQ(lit(), want);
    EXPECT_EQ(px(0, 70), 9);
    // The large display: x to 479, y = trunc(239.5 + 0.5) = 240; v = 0.5 lies above the middle.
    clear();
    cockpit_layout = 2;
    draw_mfd_dashed_line(0, 0, -1.0f, 0.5f, 1.0f, 0.5f, 9, 3, 2);
    want.clear();
    for (int x = 0; x <= 479; ++x)
        if (x % 5 < 3) want.insert({x, 120});
    EXPECT_EQ(lit(), want);
    // Unlike the solid line, a dashed line at the side edge keeps its ends.
    clear();
    cockpit_layout = 1;
    draw_mfd_dashed_line(0, 0, 0.95f, 1.0f, 0.95f, -1.0f, 9, 200, 1);
    const pixel_set s = lit();
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(*s.begin(), std::make_pair(135, 0));
    EXPECT_EQ(*s.rbegin(), std::make_pair(135, 139));
    clear();
    cockpit_layout = 0;
    draw_mfd_dashed_line(0, 0, -1.0f, 0.0f, 1.0f, 0.0f, 9, 3, 2);
    EXPECT_TRUE(lit().empty()) << "no display, nothing";
}

// The circle's radius is r x S, and the circle alone draws at layout 0, at the large scale.
TEST_F(DisplayUnits, MfdCircleScale) {
    struct circle_case {
        const char* name;
        int layout;
        int cx, cy, reach;
    };
    const circle_case cases[] = {
        {"small display", 1, 69, 70, 34},   // radius 0.5 x 69.5 = 34.75
        {"large display", 2, 239, 240, 119},   // 0.5 x 239.5 = 119.75
        {"layout 0 takes the large scale", 0, 239, 240, 119},
    };
    for (const circle_case& c : cases) {
        clear();
        cockpit_layout = c.layout;
        draw_mfd_circle(0, 0, 0.0f, 0.0f, 0.5f);
        for (auto [x, y] : {std::pair{c.cx + c.reach, c.cy}, {c.cx - c.reach, c.cy}, {c.cx, c.cy - c.reach}, {c.cx, c.cy + c.reach}})
            EXPECT_EQ(px(x, y), MFD_LINE_COLOUR) << c.name << " " << x << "," << y;
        for (auto [x, y] : {std::pair{c.cx + c.reach + 1, c.cy}, {c.cx, c.cy + c.reach + 1}, {c.cx, c.cy}})
            EXPECT_EQ(px(x, y), 0) << c.name << " " << x << "," << y;
    }
}

// The head-up display's box: corners (ox + trunc((x + 1) x 107), oy + trunc((y - 1) x 90 + 0.5)),
// one pixel wide whatever thickness the record holds, in the record's colour.
TEST_F(DisplayUnits, HudBox) {
    draw_hud_box(212, 225, {-0.5f, -0.5f, 0.5f, 0.5f, 5, 9});
    // x 212 + 53 to 212 + 160; y 225 + trunc(-134.5) to 225 + trunc(-44.5).
    pixel_set want;
    for (int x = 265; x <= 372; ++x) want.insert({x, 91}), want.insert({x, 181});
    for (int y = 91; y <= 181; ++y) want.insert({265, y}), want.insert({372, y});
    EXPECT_EQ(lit(), want);
    EXPECT_EQ(px(265, 91), 9);
}

// The head-up display's circle: centre (trunc((u + 1) x 107 + ox), trunc((v - 1) x 90 + 0.5 + oy)),
// v downward, radius r x 90 in both directions.
TEST_F(DisplayUnits, HudCircle) {
    struct circle_case {
        const char* name;
        float u, v, r;
        int cx, cy, reach;
    };
    const circle_case cases[] = {
        {"the missile circle about the window's centre", 0.0f, 0.0f, 0.6f, 319, 135, 54},
        {"up and to the right: v runs downward", 0.5f, -0.5f, 0.2f, 372, 90, 18},
    };
    for (const circle_case& c : cases) {
        clear();
        draw_hud_circle(212, 225, c.u, c.v, c.r, 9);
        for (auto [x, y] : {std::pair{c.cx + c.reach, c.cy}, {c.cx - c.reach, c.cy}, {c.cx, c.cy - c.reach}, {c.cx, c.cy + c.reach}})
            EXPECT_EQ(px(x, y), 9) << c.name << " " << x << "," << y;
        for (auto [x, y] : {std::pair{c.cx + c.reach + 1, c.cy}, {c.cx, c.cy - c.reach - 1}, {c.cx, c.cy}})
            EXPECT_EQ(px(x, y), 0) << c.name << " " << x << "," << y;
    }
}

}  // namespace
