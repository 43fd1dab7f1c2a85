// The threat warning display on a fixture back buffer: which symbols land on which ring slot and
// in which order, the primary mark, the two views that show it, the lamps and the redraw flags.
#include "cockpit/instruments.h"
#include "cockpit_panels.h"
#include "cockpit/rwr_display.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/screen.h"
#include "support.h"
#include "view/overlay.h"
#include "view/vo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// A glyph is a 16-by-16 cell, and the fixture font holds 12 of them side by side. The rings' x
// origin is 152; their y origin is 284 in the cockpit view and 44 in the instrument view.
constexpr int GLYPH = 16, GLYPHS = 12;
constexpr int SCOPE_X = 152;

// Glyph g of the fixture font marks its own pixel (g, 15) and the shared pixel (15, 0), both in
// colour 100 + g, so a cell shows which glyphs were drawn and which came last.
struct RwrDisplay : ::testing::Test {
    // Kept for the whole suite, so rwr_display_init and rwr_display_free both run inside the game
    // directory; it is reset only after the free.
    static inline std::unique_ptr<scoped_chdir> in;
    // A strip 192 pixels wide and 16 rows high, all 0 except the marks SetUp writes.
    std::vector<uint8_t> strip = std::vector<uint8_t>(GLYPH * GLYPHS * GLYPH, 0);
    rwr_record record{};
    fatal_guard guard;

    static void SetUpTestSuite() {
        in = std::make_unique<scoped_chdir>(TORVANE_GAME_DIR);
        // Guards only the suite's screen open and display init.
        fatal_guard g;
        fresh_screen_open();
        rwr_display_init();
    }
    static void TearDownTestSuite() {
        rwr_display_free();
        image_reset_slots();
        in.reset();
    }
    void SetUp() override {
        for (int g = 0; g < GLYPHS; ++g) {
            // Row 15 at column g * 16 + g is glyph g's own pixel: glyph 3 writes 103 at index 15 *
            // 192 + 51.
            strip[static_cast<size_t>(15 * GLYPH * GLYPHS + g * GLYPH + g)] = static_cast<uint8_t>(100 + g);
            // Row 0 at column g * 16 + 15 is the pixel every glyph shares.
            strip[static_cast<size_t>(g * GLYPH + 15)] = static_cast<uint8_t>(100 + g);
        }
        // Each test draws with the fixture font and record, in the cockpit view, clipped to the
        // whole screen.
        rwr_symbol_font = {GLYPH, GLYPH, GLYPH * GLYPHS, 0, strip.data()};
        display_pointer_table.rwr = &record;
        vo_view_mode = VIEW_COCKPIT;
        screen_clip_rect = {0, SCREEN_WIDTH - 1, 0, SCREEN_HEIGHT - 1};
    }
    void TearDown() override {
        // No draw outside a test can reach this fixture's record once it is gone.
        display_pointer_table.rwr = nullptr;
        rwr_symbol_font = {};
    }
    void draw() {
        // The buffer and the flags are cleared first, so every pixel and flag seen afterwards
        // comes from this draw alone.
        std::memset(screen_back_buffer, 0, SCREEN_BUFFER_SIZE);
        clear_redraw_flags();
        rwr_display_draw();
    }
    static uint8_t pixel(int x, int y) { return screen_back_buffer[y * SCREEN_WIDTH + x]; }
    // The glyphs drawn into the cell at (x, y) and the one drawn last (-1 for none).
    static std::set<int> glyphs_at(int x, int y) {
        // Each glyph owns a different column of row 15 (0 to 11), so every glyph drawn into a cell
        // can be found at once; column 15 of row 0 keeps only the last writer.
        std::set<int> g;
        for (int i = 0; i < GLYPHS; ++i)
            if (pixel(x + i, y + 15) == 100 + i) g.insert(i);
        return g;
    }
    static int last_at(int x, int y) {
        // Untouched pixels (0) and any value outside 100 to 111 read as -1.
        const int p = pixel(x + 15, y);
        return p >= 100 && p < 100 + GLYPHS ? p - 100 : -1;
    }
    // Every cell of both rings: where glyph `glyph` shows.
    static std::vector<std::string> cells_showing(int glyph, int origin_y) {
        // Outer cells come before inner ones, each by rising index, and the expected vectors rely
        // on that order.
        std::vector<std::string> where;
        for (size_t i = 0; i < RWR_OUTER_OFFSETS.size(); ++i)
            if (glyphs_at(SCOPE_X + RWR_OUTER_OFFSETS[i].dx, origin_y + RWR_OUTER_OFFSETS[i].dy).count(glyph))
                where.push_back("outer " + std::to_string(i));
        for (size_t i = 0; i < RWR_INNER_OFFSETS.size(); ++i)
            if (glyphs_at(SCOPE_X + RWR_INNER_OFFSETS[i].dx, origin_y + RWR_INNER_OFFSETS[i].dy).count(glyph))
                where.push_back("inner " + std::to_string(i));
        return where;
    }
    // The picture's non-key pixels stand at (x, y).
    static bool shows_picture(int picture, int x, int y) {
        const sprite_record& p = rwr_pictures[static_cast<size_t>(picture)];
        // A picture that was not loaded never counts as shown; pixels that are 0 in the picture
        // are not checked.
        if (p.pixels == nullptr) return false;
        for (int row = 0; row < p.height; ++row)
            for (int col = 0; col < p.width; ++col) {
                const uint8_t want = p.pixels[row * p.width + col];
                if (want != 0 && pixel(x + col, y + row) != want) return false;
            }
        return true;
    }
    static std::vector<int> flags() {
        // The set flags come out as ascending indices.
        std::vector<int> f;
        for (int i = 0; i < REDRAW_FLAG_COUNT; ++i)
            if (cockpit_redraw_flags[static_cast<size_t>(i)] != 0) f.push_back(i);
        return f;
    }
};

TEST_F(RwrDisplay, ThreatTypesShowTheirCharacters) {
    // Types 1 to 11 on the outer slots 0 to 10; 12 on slot 11 is beyond the symbol set.
    for (int slot = 0; slot < 12; ++slot) record.outer_sectors[slot].symbol = static_cast<uint8_t>(slot + 1);
    record.inner_sectors[5].symbol = 3;
    draw();
    const int expected[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 1, 2, -1};   // types 2 and 10 share "1"
    for (int slot = 0; slot < 12; ++slot) {
        const auto& o = RWR_OUTER_OFFSETS[static_cast<size_t>(slot)];
        const std::set<int> want = expected[slot] < 0 ? std::set<int>{} : std::set<int>{expected[slot]};
        EXPECT_EQ(glyphs_at(SCOPE_X + o.dx, 284 + o.dy), want) << "type " << slot + 1;
    }
    EXPECT_EQ(glyphs_at(SCOPE_X + RWR_INNER_OFFSETS[5].dx, 284 + RWR_INNER_OFFSETS[5].dy), (std::set<int>{2}));
}

TEST_F(RwrDisplay, TypeThenFlagAThenFlagB) {
    // The three fields are the type, flag A and flag B: type 7 shows glyph 6, flag A glyph 11 and
    // flag B glyph 10.
    record.outer_sectors[4] = {7, 1, 1};
    // Type 0 draws no character, so only flag A's glyph shows.
    record.inner_sectors[2] = {0, 1, 0};
    record.inner_sectors[7] = {9, 0, 1};
    draw();
    const int x = SCOPE_X + RWR_OUTER_OFFSETS[4].dx, y = 284 + RWR_OUTER_OFFSETS[4].dy;
    EXPECT_EQ(glyphs_at(x, y), (std::set<int>{6, 11, 10}));
    EXPECT_EQ(last_at(x, y), 10) << "flag B's \"A\" is drawn last";
    EXPECT_EQ(glyphs_at(SCOPE_X + RWR_INNER_OFFSETS[2].dx, 284 + RWR_INNER_OFFSETS[2].dy), (std::set<int>{11}))
        << "flag A alone shows \"B\"";
    EXPECT_EQ(glyphs_at(SCOPE_X + RWR_INNER_OFFSETS[7].dx, 284 + RWR_INNER_OFFSETS[7].dy), (std::set<int>{8, 10}));
}

TEST_F(RwrDisplay, PrimaryMark) {
    struct primary_case {
        const char* name;
        uint8_t on, outer;
        int32_t slot;
        std::vector<std::string> shown;
    };
    const primary_case cases[] = {
        {"outer slot 3", 1, 1, 3, {"outer 3"}},
        {"outer slot 11", 1, 1, 11, {"outer 11"}},
        {"inner slot 7", 1, 0, 7, {"inner 7"}},
        {"not on", 0, 1, 3, {}},
        {"slot -1", 1, 1, -1, {}},
        {"slot -1 inner", 1, 0, -1, {}},
        {"slot 12 is off the outer ring", 1, 1, 12, {}},
        {"slot 8 is off the inner ring", 1, 0, 8, {}},
        {"a slot far out", 1, 1, 1 << 30, {}},
    };
    for (const auto& c : cases) {
        // Every sector is zeroed, so glyph 9 can only come from the primary mark.
        record = {};
        record.threat_present = c.on;
        record.primary_outer = c.outer;
        record.primary_sector = c.slot;
        draw();
        // Outer slots run 0 to 11 and inner ones 0 to 7; a slot outside those ranges, and a record
        // with threat_present at 0, draw no mark.
        EXPECT_EQ(cells_showing(9, 284), c.shown) << c.name;
    }
}

TEST_F(RwrDisplay, ViewsAndFlags) {
    record.outer_sectors[0].symbol = 1;
    record.threat_present = 1;
    record.primary_outer = 0;
    record.primary_sector = 2;
    struct view_case {
        uint8_t view;
        int origin_y;   // -1: nothing drawn
    };
    // Only the cockpit and instrument views draw, the instrument one 240 rows higher; views 1,
    // VIEW_MFD and 5 leave the buffer all 0 and set no flag.
    for (const view_case& c : {view_case{VIEW_COCKPIT, 284}, view_case{VIEW_INSTRUMENT, 44}, view_case{1, -1},
                               view_case{VIEW_MFD, -1}, view_case{5, -1}}) {
        vo_view_mode = c.view;
        draw();
        if (c.origin_y < 0) {
            EXPECT_EQ(flags(), (std::vector<int>{})) << int(c.view);
            EXPECT_EQ(std::count(screen_back_buffer, screen_back_buffer + SCREEN_BUFFER_SIZE, 0), SCREEN_BUFFER_SIZE)
                << "view " << int(c.view) << " draws nothing";
            continue;
        }
        EXPECT_EQ(flags(), (std::vector<int>{22, 23, 24, 25, 26, 27, 28})) << int(c.view);
        EXPECT_EQ(cells_showing(0, c.origin_y), (std::vector<std::string>{"outer 0"}));
        EXPECT_EQ(cells_showing(9, c.origin_y), (std::vector<std::string>{"inner 2"}));
        // A record with no threats redraws the scope face with nothing on top, so its pixels can
        // be compared whole.
        rwr_record quiet{};
        display_pointer_table.rwr = &quiet;
        draw();
        EXPECT_TRUE(shows_picture(RWR_SCOPE_PICTURE, 112, c.origin_y - 40)) << "scope face, view " << int(c.view);
        // The pointer goes back to the fixture's record for the next view.
        display_pointer_table.rwr = &record;
    }
}

TEST_F(RwrDisplay, LampsLitAndUnlit) {
    struct lamp_case {
        const char* name;
        std::function<uint8_t&(rwr_record&)> byte;
        int lit, lit_x, lit_y, unlit, unlit_x, unlit_y;
    };
    const lamp_case cases[] = {
        {"SOI", [](rwr_record& r) -> uint8_t& { return r.rwr_is_soi; }, 2, 89, 273, 8, 88, 268},
        {"launch", [](rwr_record& r) -> uint8_t& { return r.launch_light; }, 1, 68, 291, 7, 68, 288},
        {"mode", [](rwr_record& r) -> uint8_t& { return r.tone_mode; }, 0, 88, 294, 6, 88, 288},
        {"system", [](rwr_record& r) -> uint8_t& { return r.test_pattern; }, 3, 69, 314, 9, 68, 308},
        {"low altitude", [](rwr_record& r) -> uint8_t& { return r.priority_mode; }, 5, 88, 311, 11, 88, 308},
        {"unknown", [](rwr_record& r) -> uint8_t& { return r.kind1_present; }, 4, 48, 314, 10, 48, 308},
    };
    for (uint8_t view : {uint8_t{VIEW_COCKPIT}, uint8_t{VIEW_INSTRUMENT}}) {
        vo_view_mode = view;
        // The instrument view draws the lamps 240 rows higher than the cockpit view.
        const int shift = view == VIEW_INSTRUMENT ? -240 : 0;
        for (const auto& c : cases) {
            // The record is zeroed for each case, so only the lamp under test is lit; any non-zero
            // byte, here 3, lights it, and each lamp swaps unlit picture 6 to 11 for lit picture 0
            // to 5.
            record = {};
            draw();
            EXPECT_TRUE(shows_picture(c.unlit, c.unlit_x, c.unlit_y + shift)) << c.name << " unlit, view " << int(view);
            c.byte(record) = 3;
            draw();
            EXPECT_TRUE(shows_picture(c.lit, c.lit_x, c.lit_y + shift)) << c.name << " lit, view " << int(view);
        }
    }
}

TEST(RwrTypeCharacter, SymbolString) {
    // Types 1 to 9 map to '0' to '8', 10 and 11 to '1' and '2'; 0, 12, 255 and -1 give 0.
    const std::pair<int, char> cases[] = {{0, 0}, {1, '0'}, {2, '1'}, {9, '8'}, {10, '1'}, {11, '2'}, {12, 0}, {255, 0},
                                          {-1, 0}};
    for (const auto& [type, c] : cases) EXPECT_EQ(rwr_type_character(type), c) << type;
}

}  // namespace
