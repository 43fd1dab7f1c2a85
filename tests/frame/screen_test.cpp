// The screen layer and the 2D primitives: clipping at every edge, the screen stacks, lines, circles, arcs, boxes.
#include "cockpit/mfd.h"
#include "frame/font.h"
#include "frame/draw.h"
#include "frame/glyph_text.h"
#include "frame/screen.h"
#include "platform/platform.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace {

using pixel_set = std::set<std::pair<int, int>>;

// Each test starts from a black back buffer with the clip on the whole screen and the display-unit
// hooks registered with cockpit_layout 1; with layout 0 the display-unit primitives draw nothing.
struct screen_fixture : ::testing::Test {
    fatal_guard guard;
    void SetUp() override {
        init_vesa();
        std::memset(screen_back_buffer, 0, SCREEN_BUFFER_SIZE);
        screen_clip_rect = {0, SCREEN_WIDTH - 1, 0, SCREEN_HEIGHT - 1};
        mfd_register_draw_hooks();
        cockpit_layout = 1;
    }
    // Row-major index with a stride of SCREEN_WIDTH; the caller keeps x and y inside the buffer.
    uint8_t px(int x, int y) const { return screen_back_buffer[y * SCREEN_WIDTH + x]; }
    // Colour 0 counts as unlit, so any nonzero pixel in any of the SCREEN_BUFFER_ROWS rows shows
    // up as drawn.
    pixel_set lit() const {
        pixel_set s;
        for (int y = 0; y < SCREEN_BUFFER_ROWS; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x)
                if (px(x, y) != 0) s.insert({x, y});
        return s;
    }
};

using Screen = screen_fixture;

// Glyph g of these strips is 2 by 2 pixels of colour g + 1.
TEST_F(Screen, ExclamationMarkBeyondANarrowStripAdvancesLikeASpace) {
    struct strip_case {
        const char* what;
        int glyphs;
        const char* text;
        int result;
        std::vector<int> colours;   // the first pixel of each character cell, then of the next item
    };
    const strip_case cases[] = {
        {"a strip of 52 draws it", 52, "A!B", 0, {11, 52, 12, 8}},
        {"a strip of 51 passes over it", 51, "A!B", 0, {11, 0, 12, 8}},
        {"a strip of 49 passes over it", 49, "!!B", 0, {0, 0, 12, 8}},
        {"other glyphs beyond the strip still stop", 45, "A?B", -1, {11, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        std::memset(screen_back_buffer, 0, SCREEN_BUFFER_SIZE);
        // The strip is 2 rows of 2 x glyphs pixels, so glyph g fills columns 2g and 2g + 1.
        std::vector<uint8_t> strip(static_cast<size_t>(2 * c.glyphs * 2));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2 * c.glyphs; ++x) strip[static_cast<size_t>(y * 2 * c.glyphs + x)] = static_cast<uint8_t>(x / 2 + 1);
        const glyph_strip_font font{2, 2, 2 * c.glyphs, -1, strip.data()};
        // The second item shows whether drawing goes on past the first: in the '?' case its pixel
        // at (10, 20) stays 0, so an unknown glyph stops the whole list and the call returns -1.
        text_item later{10, 20, "7", nullptr};
        text_item item{10, 10, c.text, &later};
        EXPECT_EQ(text_list_draw(&item, font), c.result) << c.what;
        // These are the first pixels of the 2-pixel cells at x 10, 12 and 14, then of the next
        // item. With 51 glyphs the '!' cell stays 0 while 'B' still lands at x 14, so the '!' is
        // passed over but its cell is kept.
        const std::vector<int> seen = {px(10, 10), px(12, 10), px(14, 10), px(10, 20)};
        EXPECT_EQ(seen, c.colours) << c.what;
    }
}

// The source columns carry colours 1 to 30. Drawn at x -10, the first 10 columns are cut, so
// screen x 0 gets column 10 (colour 11), x 19 gets colour 30, and 20 columns by 2 rows give 40 lit
// pixels.
TEST_F(Screen, BlitCutAtTheLeftStartsAtTheSkippedSourceColumn) {
    std::vector<uint8_t> source(30 * 2);
    for (int i = 0; i < 30; ++i) source[static_cast<size_t>(i)] = source[static_cast<size_t>(30 + i)] = static_cast<uint8_t>(i + 1);
    screen_blit(-10, 5, source.data(), 0, 0, 30, 2, 30, -1);
    EXPECT_EQ(px(0, 5), 11);
    EXPECT_EQ(px(19, 6), 30);
    EXPECT_EQ(px(20, 5), 0);
    EXPECT_EQ(lit().size(), 40u);
}

// With key 7, source pixels of 7 are not written, so x 0 and x 2 keep the fill colour 1. The grab
// with key 1 skips screen pixels of colour 1, so grabbed[0] keeps its 50 while grabbed[1] takes
// the 3.
TEST_F(Screen, KeyedBlitSkipsTheKeyAndGrabLeavesKeyedPixels) {
    const uint8_t source[4] = {7, 3, 7, 9};
    screen_fill(0, 0, 4, 1, 1);
    screen_blit(0, 0, source, 0, 0, 4, 1, 4, 7);
    EXPECT_EQ(px(0, 0), 1);
    EXPECT_EQ(px(1, 0), 3);
    EXPECT_EQ(px(3, 0), 9);
    uint8_t grabbed[4] = {50, 50, 50, 50};
    screen_grab(0, 0, grabbed, 0, 0, 4, 1, 4, 1);
    EXPECT_EQ(grabbed[0], 50);
    EXPECT_EQ(grabbed[1], 3);
}

// One blit lies wholly right of the screen, the other a single row wholly above it, and the fill
// has colour -1; none of them may touch the buffer.
TEST_F(Screen, NothingOutsideTheClipAndFillWithoutColour) {
    const uint8_t source[4] = {1, 2, 3, 4};
    screen_blit(700, 10, source, 0, 0, 4, 1, 4, -1);
    screen_blit(10, -5, source, 0, 0, 4, 1, 4, -1);
    screen_fill(10, 10, 20, 20, -1);
    EXPECT_TRUE(lit().empty());
}

// Every primitive, drawn across each edge of a small clip rectangle, stays inside it.
TEST_F(Screen, EveryPrimitiveClipsAtAllFourEdges) {
    // The fields run x0, x1, y0, y1, all inclusive, as the bounds check below reads them.
    const screen_rect clip{100, 200, 50, 150};
    std::vector<uint8_t> solid(40 * 40, 9);
    // Each primitive reaches past the point it is given on every side, so centred on an edge it is
    // part inside and part outside; the non-empty check shows the inside part is still drawn.
    const std::vector<std::pair<const char*, std::function<void(int, int)>>> primitives = {
        {"blit", [&](int x, int y) { screen_blit(x - 20, y - 20, solid.data(), 0, 0, 40, 40, 40, -1); }},
        {"fill", [](int x, int y) { screen_fill(x - 20, y - 20, 40, 40, 9); }},
        {"fill blit", [](int x, int y) { screen_fill_blit(x - 20, y - 20, nullptr, 0, 0, 40, 40, 40, -1, 9); }},
        {"hspan", [](int x, int y) { draw_hspan(x - 30, x + 30, y, 9); }},
        {"line", [](int x, int y) { draw_line(x - 40, y - 25, x + 40, y + 25, 9); }},
        {"steep line", [](int x, int y) { draw_line(x - 5, y - 60, x + 5, y + 60, 9); }},
        {"dashed line", [](int x, int y) { draw_dashed_line(x - 40, y + 30, x + 40, y - 30, 9, 3, 2); }},
        {"circle", [](int x, int y) { draw_circle(x, y, 25.0f, 9); }},
        {"thick box", [](int x, int y) { draw_thick_box({x - 20, y - 20, x + 20, y + 20, 3, 9}); }},
        {"arc", [](int x, int y) { draw_arc(x, y, 0, 0, 30.0, 9, 0, 360); }},
        {"dashed hspan", [](int x, int y) { draw_dashed_hspan(x - 30, x + 30, y, 9, 2, 1); }},
        {"mfd line", [](int x, int y) { draw_mfd_line(x - 70, y - 70, -1.0f, 0.8f, 1.0f, -0.8f); }},
        {"mfd circle", [](int x, int y) { draw_mfd_circle(x - 70, y - 70, 0.0f, 0.0f, 0.3f); }},
        {"hud line", [](int x, int y) { draw_hud_line(x - 107, y + 90, -0.5f, 0.5f, 0.5f, -0.5f, 9); }},
        {"box line", [](int x, int y) { draw_box_line({x - 20, y - 20, 40, 40, -1.0f, 1.0f, 1.0f, -1.0f, 9}); }},
        {"digits",
         [&](int x, int y) {
             const int32_t digits[4] = {1, 2, 3, 4};
             draw_digits(4, digits, x - 20, y - 5, solid.data(), 10, 10, 40, -1);
         }},
        {"glyph text",
         [&](int x, int y) {
             const glyph_strip_font font{8, 10, 40, -1, solid.data()};
             text_item item{x - 12, y - 5, "0123", nullptr};
             text_list_draw(&item, font);
         }},
    };
    // Midpoints of the four clip edges.
    const std::pair<const char*, std::pair<int, int>> edges[] = {
        {"left", {100, 100}}, {"right", {200, 100}}, {"top", {150, 50}}, {"bottom", {150, 150}}};
    for (const auto& [name, draw] : primitives)
        for (const auto& [edge, at] : edges) {
            std::memset(screen_back_buffer, 0, SCREEN_BUFFER_SIZE);
            screen_clip_rect = clip;
            draw(at.first, at.second);
            pixel_set s = lit();
            EXPECT_FALSE(s.empty()) << name << " at the " << edge << " edge";
            for (const auto& [x, y] : s) {
                ASSERT_TRUE(x >= clip.x0 && x <= clip.x1 && y >= clip.y0 && y <= clip.y1)
                    << name << " at the " << edge << " edge drew " << x << "," << y;
            }
        }
}

// The reverse copies clip as well: a grab reads only the clip rectangle, a surface blit writes only its surface.
TEST_F(Screen, GrabAndSurfaceBlitClip) {
    // Every screen pixel gets a nonzero colour from 1 to 200, so a 0 left in the grab buffer marks
    // a pixel the grab did not read.
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) screen_back_buffer[y * SCREEN_WIDTH + x] = static_cast<uint8_t>(1 + (x + y) % 200);
    screen_clip_rect = {100, 200, 50, 150};
    std::vector<uint8_t> grabbed(40 * 40, 0);
    // The 40 by 40 grab at (90, 140) crosses the left edge x 100 and the bottom edge y 150, so
    // only x from 10 and y up to 10 are inside: 30 columns by 11 rows.
    screen_grab(90, 140, grabbed.data(), 0, 0, 40, 40, 40, -1);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = 90 + x >= 100 && 140 + y <= 150;
            ASSERT_EQ(grabbed[static_cast<size_t>(y * 40 + x)] != 0, inside) << x << "," << y;
            if (inside) {
                ASSERT_EQ(grabbed[static_cast<size_t>(y * 40 + x)], px(90 + x, 140 + y));
            }
        }
    std::vector<uint8_t> surface(50 * 30, 0);
    // The surface's own clip runs x 5 to 44 and y 3 to 26 inclusive in a buffer 50 pixels wide, as
    // the check below uses.
    const surface_record target{surface.data(), 5, 44, 3, 26, 50};
    std::vector<uint8_t> sprite_pixels(20 * 20, 4);
    sprite_pixels[0] = 0;   // colour 0 is transparent
    sprite_record sprite{};
    sprite.width = sprite.height = 20;
    // The four positions push the 20 by 20 sprite across the top left, the bottom right, the top
    // and the left of that clip.
    for (auto [x, y] : {std::pair{-5, -5}, {40, 20}, {30, -10}, {-10, 15}}) {
        std::fill(surface.begin(), surface.end(), 0);
        sprite.x = x;
        sprite.y = y;
        surface_blit(sprite, target, sprite_pixels.data());
        int drawn = 0;
        for (int sy = 0; sy < 30; ++sy)
            for (int sx = 0; sx < 50; ++sx) {
                if (surface[static_cast<size_t>(sy * 50 + sx)] == 0) continue;
                ++drawn;
                ASSERT_TRUE(sx >= 5 && sx <= 44 && sy >= 3 && sy <= 26) << x << "," << y << " wrote " << sx << "," << sy;
            }
        EXPECT_GT(drawn, 0) << x << "," << y;
    }
}

// With a clip rectangle larger than the buffer, the primitives must still hold writes to the
// buffer itself.
TEST_F(Screen, ClipRectangleBeyondTheBufferStillKeepsWritesInside) {
    screen_clip_rect = {-100, 1000, -100, 1000};
    draw_line(-500, -500, 2000, 2000, 5);
    draw_circle(320, 240, 900.0f, 5);
    for (const auto& [x, y] : lit()) ASSERT_TRUE(x >= 0 && x < SCREEN_WIDTH && y >= 0 && y < SCREEN_BUFFER_ROWS);
}

// The segment from (-10, 0) to (10, 20) has slope 1, so cutting it at x 0 moves the start to (0,
// 10); 0 means part of it remains.
TEST_F(Screen, ClipLineMovesTheOutsideEndOntoTheEdge) {
    int x0 = -10, y0 = 0, x1 = 10, y1 = 20;
    EXPECT_EQ(clip_line(&x0, &y0, &x1, &y1), 0);
    EXPECT_EQ(x0, 0);
    EXPECT_EQ(y0, 10);
    // Both ends have negative x, so the whole line is left of the screen and clip_line returns 1.
    int a = -10, b = -10, c = -5, d = 300;
    EXPECT_EQ(clip_line(&a, &b, &c, &d), 1);
}

// Row 102 starts at 102 x 640 = 65280 and ends at 65920, past 65536, so the copy must be split
// across banks 0 and 1 and leaves bank 1 selected.
TEST_F(Screen, UpdateCopiesArmedRectanglesAcrossTheBankBoundary) {
    std::memset(plat_display_memory(), 0, SCREEN_WIDTH * SCREEN_HEIGHT);
    for (int x = 0; x < SCREEN_WIDTH; ++x) screen_back_buffer[102 * SCREEN_WIDTH + x] = static_cast<uint8_t>(x & 0xFF);
    EXPECT_EQ(screen_row_bank(102), 0);
    EXPECT_EQ(screen_row_offset(102), 65280);
    screen_update(0, 102, SCREEN_WIDTH, 1);
    EXPECT_EQ(std::memcmp(plat_display_memory() + 102 * SCREEN_WIDTH, screen_back_buffer + 102 * SCREEN_WIDTH, SCREEN_WIDTH), 0);
    EXPECT_EQ(screen_current_bank, 1);
    // Twice the same rectangle takes one entry; each update copies and releases what is armed.
    screen_update(5, 5, 10, 10);
    screen_update(5, 5, 10, 10);
    int armed = 0;
    for (const auto& e : screen_stacks) armed += e.count > 0;
    EXPECT_EQ(armed, 0);
    // Row 101 was never part of any update, so its display pixels keep the 0 set above.
    EXPECT_EQ(plat_display_memory()[101 * SCREEN_WIDTH + 3], 0) << "only armed rectangles reach the display";
}

TEST_F(Screen, SpansAndLinesPixelForPixel) {
    // Ends given in reverse order still draw x 5 to 10 inclusive, six pixels.
    draw_hspan(10, 5, 3, 1);
    EXPECT_EQ(lit(), (pixel_set{{5, 3}, {6, 3}, {7, 3}, {8, 3}, {9, 3}, {10, 3}}));
    std::memset(screen_back_buffer, 0, SCREEN_BUFFER_SIZE);
    // A span from -20 to 700 is cut to the 640 pixels of the row.
    draw_hspan(-20, 700, 0, 1);
    EXPECT_EQ(lit().size(), 640u);
    std::memset(screen_back_buffer, 0, SCREEN_BUFFER_SIZE);
    // A steep line from (0, 0) to (3, 9) lights one pixel in each of its 10 rows, both ends
    // included.
    draw_line(0, 0, 3, 9, 1);
    pixel_set s = lit();
    EXPECT_EQ(s.size(), 10u);
    std::set<int> rows;
    for (const auto& p : s) rows.insert(p.second);
    EXPECT_EQ(rows.size(), 10u);
    EXPECT_TRUE(s.count({0, 0}) && s.count({3, 9}));
    std::memset(screen_back_buffer, 0, SCREEN_BUFFER_SIZE);
    // Dash 3 on, 2 off over x 0 to 9: 0 to 2 lit, 3 and 4 dark, 5 to 7 lit, 8 and 9 dark.
    draw_dashed_line(0, 0, 9, 0, 1, 3, 2);
    EXPECT_EQ(lit(), (pixel_set{{0, 0}, {1, 0}, {2, 0}, {5, 0}, {6, 0}, {7, 0}}));
}

TEST_F(Screen, CirclesBoxesAndArcs) {
    // A negative radius still draws the centre pixel, and nothing else.
    draw_circle(50, 50, -0.4f, 1);
    EXPECT_EQ(lit(), (pixel_set{{50, 50}}));
    std::memset(screen_back_buffer, 0, SCREEN_BUFFER_SIZE);
    draw_circle(100, 100, 10.0f, 1);
    pixel_set circle = lit();
    EXPECT_TRUE(circle.count({90, 100}) && circle.count({110, 100}) && circle.count({100, 90}) && circle.count({100, 110}));
    EXPECT_FALSE(circle.count({100, 100}));
    std::memset(screen_back_buffer, 0, SCREEN_BUFFER_SIZE);
    // A thickness of 3 grows outward from the given box: rings at 7, 8, 9 and at 21, 22, 23, with
    // the box's own corner (10, 10) and the ring beyond at 6 left dark. A thickness of 0 draws
    // nothing.
    draw_thick_box({10, 10, 20, 20, 3, 1});
    pixel_set box = lit();
    for (int ring : {7, 8, 9}) EXPECT_TRUE(box.count({ring, ring}) && box.count({30 - ring, 30 - ring})) << ring;
    EXPECT_FALSE(box.count({10, 10}));
    EXPECT_FALSE(box.count({6, 6}));
    std::memset(screen_back_buffer, 0, SCREEN_BUFFER_SIZE);
    draw_thick_box({10, 10, 20, 20, 0, 1});
    EXPECT_TRUE(lit().empty());
    // From 0 to 90 degrees at radius 50 the arc starts at (150, 100) and stops just short of (100,
    // 150), with (101, 150) its last pixel.
    draw_arc(100, 100, 0, 0, 50.0, 1, 0, 90);
    pixel_set arc = lit();
    EXPECT_TRUE(arc.count({150, 100}));
    EXPECT_FALSE(arc.count({100, 150})) << "the end angle is not reached";
    EXPECT_TRUE(arc.count({101, 150}));
}

TEST_F(Screen, DisplayUnitVariants) {
    // Until the cockpit hands its layout down there is no display to draw on.
    draw_set_hooks({});
    draw_mfd_line(0, 0, -1, 1, 1, -1);
    draw_mfd_box(0, 0, {-1, 1, 1, -1});
    EXPECT_TRUE(lit().empty());
    mfd_register_draw_hooks();
    cockpit_layout = 0;
    draw_mfd_line(0, 0, -1, 1, 1, -1);
    draw_mfd_box(0, 0, {-1, 1, 1, -1});
    EXPECT_TRUE(lit().empty());
    cockpit_layout = 1;
    draw_mfd_line(0, 0, 0.95f, 1.0f, 0.95f, -1.0f);
    pixel_set s = lit();
    ASSERT_FALSE(s.empty());
    // x = trunc(1.95 x 69.5) = 135; y from trunc(0.075 x 69.5 + 0.5) = 5 to trunc(1.925 x 69.5 + 0.5) = 134.
    EXPECT_EQ(s.begin()->first, 135);
    EXPECT_EQ(s.begin()->second, 5);
    EXPECT_EQ(s.rbegin()->second, 134);
    EXPECT_EQ(px(135, 50), MFD_LINE_COLOUR);
    std::memset(screen_back_buffer, 0, SCREEN_BUFFER_SIZE);
    draw_hud_line(212, 225, -1, -1, 1, -1, 3);
    s = lit();
    EXPECT_EQ(s.begin()->first, 212);
    EXPECT_EQ(s.begin()->second, 46);  // trunc(-2 x 90 + 1) = -179
    EXPECT_EQ(s.rbegin()->first, 426);
    std::memset(screen_back_buffer, 0, SCREEN_BUFFER_SIZE);
    // The box line maps -1 to 1 over the 40 by 20 box at (100, 100), so both corners (100, 100)
    // and (140, 120) are lit.
    draw_box_line({100, 100, 40, 20, -1, -1, 1, 1, 4});
    s = lit();
    EXPECT_TRUE(s.count({100, 100}));
    EXPECT_TRUE(s.count({140, 120}));
}

}  // namespace
