// Cockpit bitmap text: the glyph map, the three placements of a list and the time text.
#include "cockpit/bitmap_text.h"
#include "cockpit/mfd.h"
#include "frame/screen.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

namespace {

// A strip of 49 glyphs, 3 by 2 pixels, glyph g drawn in colour g + 1 with its last column in the key 0.
struct strip_fixture : ::testing::Test {
    // The strip is 49 glyphs wide and 2 rows high, so it holds 3 x 49 x 2 = 294 bytes in row-major
    // order with a row stride of 147.
    static constexpr int GW = 3, GH = 2, GLYPHS = 49;
    std::vector<uint8_t> strip = std::vector<uint8_t>(GW * GLYPHS * GH);
    glyph_strip_font font{GW, GH, GW * GLYPHS, 0, nullptr};
    fatal_guard guard;
    void SetUp() override {
        init_vesa();
        std::memset(screen_back_buffer, 0, SCREEN_BUFFER_SIZE);
        screen_clip_rect = {0, SCREEN_WIDTH - 1, 0, SCREEN_HEIGHT - 1};
        for (int y = 0; y < GH; ++y)
            for (int x = 0; x < GW * GLYPHS; ++x) strip[static_cast<size_t>(y * GW * GLYPHS + x)] = x % GW == 2 ? 0 : static_cast<uint8_t>(x / GW + 1);
        font.pixels = strip.data();
    }
    // The glyphs drawn on one row, read back by colour, from column x in steps of the glyph width.
    std::vector<int> glyphs_at(int x, int y, int count) const {
        std::vector<int> g;
        // Reads each glyph's left column and subtracts 1, so glyph 'a' (index 10, colour 11) reads
        // 10, and an unlit pixel reads -1.
        for (int i = 0; i < count; ++i) g.push_back(screen_back_buffer[y * SCREEN_WIDTH + x + i * GW] - 1);
        return g;
    }
};

using CockpitText = strip_fixture;

TEST(GlyphIndex, CharacterMap) {
    // Letters map without regard to case. '!' gives 51, past the 49 glyphs, and '/', 200 and 10
    // give -1.
    const std::map<int, int> expected = {{'0', 0}, {'9', 9}, {'A', 10}, {'a', 10}, {'Z', 35}, {'z', 35}, {'-', 36},
                                         {'.', 37}, {'@', 38}, {'\'', 39}, {'\\', 40}, {7, 40}, {':', 41}, {'<', 42},
                                         {'_', 42}, {'>', 43}, {'+', 44}, {'?', 48}, {13, -13}, {' ', -32}, {'!', 51},
                                         {'/', -1}, {200, -1}, {10, -1}};
    for (const auto& [c, g] : expected) EXPECT_EQ(glyph_index(c), g) << c;
}

TEST_F(CockpitText, ListDrawsEachItemAndLineBreaksGoToTheFirstItem) {
    text_item second{300, 20, "b\rC", nullptr};
    text_item empty{200, 10, "", &second};
    text_item first{100, 10, "abc", &empty};
    // A return of 0 means the whole chain was drawn. The empty middle item draws nothing and does
    // not end the list.
    EXPECT_EQ(text_list_draw(&first, font), 0);
    EXPECT_EQ(glyphs_at(100, 10, 3), (std::vector<int>{10, 11, 12}));
    EXPECT_EQ(screen_back_buffer[10 * SCREEN_WIDTH + 102], 0) << "key colour not copied";
    EXPECT_EQ(glyphs_at(300, 20, 1), (std::vector<int>{11}));
    // The '\r' resets x to the first item's 100 and moves down one glyph height, from 20 to 22, so
    // 'C' lands at (100, 22).
    EXPECT_EQ(glyphs_at(100, 22, 1), (std::vector<int>{12})) << "a line break goes back to the list's first x";
    // Clearing here keeps the first list's pixels out of the uppercase check.
    std::memset(screen_back_buffer, 0, SCREEN_BUFFER_SIZE);
    text_item upper{100, 10, "ABC", nullptr};
    text_list_draw(&upper, font);
    EXPECT_EQ(glyphs_at(100, 10, 3), (std::vector<int>{10, 11, 12}));
}

TEST_F(CockpitText, UnknownCharactersAdvanceAndGlyphsBeyondTheStripStop) {
    text_item item{10, 10, "1/2", nullptr};
    text_list_draw(&item, font);
    // '/' draws nothing but still advances 3 pixels, so '2' lands at x = 16.
    EXPECT_EQ(glyphs_at(10, 10, 3), (std::vector<int>{1, -1, 2}));
    std::memset(screen_back_buffer, 0, SCREEN_BUFFER_SIZE);
    // The copy shares strip.pixels, and only the width it allows shrinks.
    glyph_strip_font narrow = font;
    narrow.strip_width = GW * 40;   // "?" (48) and "+" (44) lie beyond it
    text_item later{10, 40, "7", nullptr};
    text_item stop{10, 30, "1+2", &later};
    // Drawing stops at the first glyph past the strip's width, returns -1 and leaves the rest of
    // the chain undrawn.
    EXPECT_EQ(text_list_draw(&stop, narrow), -1);
    EXPECT_EQ(glyphs_at(10, 30, 3), (std::vector<int>{1, -1, -1}));
    EXPECT_EQ(glyphs_at(10, 40, 1), (std::vector<int>{-1})) << "later items are not drawn";
}

TEST_F(CockpitText, HudAndMfdPlacement) {
    // Six-pixel glyphs from an all-colour-5 strip have no key column, so every pixel of a glyph is
    // lit and its top-left corner is exact.
    glyph_strip_font six = font;
    six.glyph_width = 6;
    six.strip_width = 6 * 49;
    std::vector<uint8_t> wide(6 * 49 * GH, 5);
    six.pixels = wide.data();
    menu_line pause{0.0f, -0.9f, "PAUSE", nullptr};
    EXPECT_EQ(hud_text(212, 225, &pause, six), 0);
    // x = trunc(212 + 107) - 15 = 304; y = trunc(225 - 171 + 0.5) - 1 = 53.
    EXPECT_EQ(screen_back_buffer[53 * SCREEN_WIDTH + 304], 5);
    EXPECT_EQ(screen_back_buffer[53 * SCREEN_WIDTH + 303], 0);
    EXPECT_EQ(screen_back_buffer[52 * SCREEN_WIDTH + 304], 0);
    std::memset(screen_back_buffer, 0, SCREEN_BUFFER_SIZE);
    // Layout 1 places text with the small display's scale of 69.5, and layout 2 with the large
    // display's scale of 239.5.
    cockpit_layout = 1;
    menu_line centre{0.0f, 0.0f, "AB", nullptr};
    mfd_text(10, 300, &centre, six);
    // x = trunc(10 + 69.5) - 6 = 73; y = trunc(300 + 69.5) - 1 = 368.
    EXPECT_EQ(screen_back_buffer[368 * SCREEN_WIDTH + 73], 5);
    EXPECT_EQ(screen_back_buffer[368 * SCREEN_WIDTH + 72], 0);
    std::memset(screen_back_buffer, 0, SCREEN_BUFFER_SIZE);
    cockpit_layout = 2;
    mfd_text(80, 0, &centre, six);
    EXPECT_EQ(screen_back_buffer[238 * SCREEN_WIDTH + 313], 5);  // trunc(80 + 239.5) - 6, trunc(239.5) - 1
}

TEST_F(CockpitText, GlyphsAreClippedToTheClipRectangle) {
    // The rectangle is {x0, x1, y0, y1}, so x stops at 101. The first '1' fills columns 100 and
    // 101 in colour 2, and the second '1', starting at 103, is cut.
    screen_clip_rect = {0, 101, 0, 479};
    text_item item{100, 10, "11", nullptr};
    text_list_draw(&item, font);
    EXPECT_EQ(screen_back_buffer[10 * SCREEN_WIDTH + 101], 2);
    EXPECT_EQ(screen_back_buffer[10 * SCREEN_WIDTH + 103], 0);
}

TEST(TimeText, HoursMinutesSeconds) {
    struct time_case {
        int32_t seconds;
        const char* text;
    };
    // 90000 s is 25 hours, yet it reads "01:00:00", so the hours wrap at 24. 3725 s is 1 h, 2 min
    // and 5 s.
    for (time_case c : {time_case{3725, "01:02:05"}, {90000, "01:00:00"}, {0, "00:00:00"}, {86399, "23:59:59"}}) {
        char text[TIME_TEXT_SIZE];
        format_time_text(text, c.seconds);
        EXPECT_STREQ(text, c.text) << c.seconds;
    }
}

}  // namespace
