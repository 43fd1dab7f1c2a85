// The monochrome driver: probe, mode and pages, the page layout, the primitives, clipping, the dirty erase.
#include "mono_fixture.h"
#include "view/mono.h"
#include "view/mono_art.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

namespace {

using MonoDriver = mono_fixture;

// Whether the glyph of c has pixel (col, row) lit; false outside its 8 by 8 cell.
bool glyph_lit(char c, int col, int row) {
    // Rejecting coordinates outside the cell lets callers pass offsets from any text origin, so
    // points outside a glyph always compare as unlit.
    if (col < 0 || col >= 8 || row < 0 || row >= 8) return false;
    // Column 0 is the row byte's most significant bit: col 0 shifts by 7 and col 7 by 0, the same
    // bit order the page bytes use.
    return (mono_glyph(c)[row] >> (7 - col)) & 1;
}

// Copies the adapter's recorded port writes, at most 256 of them, into (port, value) pairs in the
// order plat_port_writes hands them back.
std::vector<std::pair<uint16_t, uint8_t>> port_writes() {
    uint16_t ports[256];
    uint8_t values[256];
    // n is the count filled in, and only that many entries of the two buffers are read.
    int n = plat_port_writes(ports, values, 256);
    std::vector<std::pair<uint16_t, uint8_t>> w;
    for (int i = 0; i < n; ++i) w.push_back({ports[i], values[i]});
    return w;
}

TEST(MonoDriverNoCard, ProbeFailsAndNothingElseIsTouched) {
    // With TORVANE_MONO unset, start(false) resets the adapter, the state and the flags, then runs
    // mono_init against a card that does not answer.
    mono_fixture::start(false);
    EXPECT_EQ(mono_state[MONO_PRESENT], 0);
    EXPECT_EQ(mono_state[MONO_SWITCHED_ON], 0);
    // Only the probe: register 15 selected and 1 written; the read-back was not 1.
    const std::vector<std::pair<uint16_t, uint8_t>> probe = {{0x3B4, 15}, {0x3B5, 1}};
    // The probe's two writes are the whole record: no mode, CRTC or control write follows a failed
    // probe.
    EXPECT_EQ(port_writes(), probe);
    const stores_record stores{};
    const nav_record nav{};
    // Records with nonzero systems and counts give each page something it would draw if the driver
    // went ahead.
    const damage_record damage{.system = {1, 1, 1}};
    const map_record map{.map_contact_count = 3};
    const radar_record radar{.radar_mode = 1, .contact_count = 5, .strobe_count = 2};
    // Pointing the drawn address at page 1 means any stray write would show up in page 1's bytes,
    // which the loop below checks.
    mono_state[MONO_DRAWN_ADDRESS] = static_cast<int32_t>(MONO_PAGE_ADDRESS[1]);
    mono_select_page(1);
    mono_flip();
    mono_clear_page(0);
    mono_plot(10, 10, MONO_SET);
    mono_line(0, 0, 719, 347, MONO_SET);
    mono_text(50, 50, 0, "NO CARD", MONO_SET);
    mono_page_stores(stores, MONO_SET);
    mono_page_nav(nav, MONO_SET);
    mono_page_damage(damage, MONO_SET);
    mono_page_jtids(map, MONO_SET);
    mono_page_radar(radar, MONO_SET);
    mono_erase_dirty(0);
    // The list is still just the probe, so none of the select, flip or drawing calls wrote a port.
    EXPECT_EQ(port_writes(), probe);
    for (int i = 0; i < 2; ++i)
        for (int b = 0; b < MONO_PAGE_BYTES; ++b) ASSERT_EQ(mono_fixture::page(i)[b], 0) << i << " " << b;
    for (uint8_t flag : mono_dirty_map) ASSERT_EQ(flag, 0);
}

TEST_F(MonoDriver, InitSetsGraphicsModeWithBothPagesClear) {
    // Left-overs of an earlier run on both pages.
    plat_mono_reset();
    // Filling both pages with 0xA5 after the reset makes any byte that mono_init leaves uncleared
    // stand out.
    for (int i = 0; i < 2; ++i) std::memset(plat_mono_page(MONO_PAGE_ADDRESS[i]), 0xA5, MONO_PAGE_BYTES);
    mono_init();
    const auto w = port_writes();
    // Entries 0 to 36 are checked one by one below: two probe writes, two setup writes, 16
    // register and value pairs, and the mode write. At least one more write follows, and the last
    // is that same mode.
    ASSERT_GE(w.size(), 38u);
    EXPECT_EQ(w[0], (std::pair<uint16_t, uint8_t>{0x3B4, 15}));
    EXPECT_EQ(w[1], (std::pair<uint16_t, uint8_t>{0x3B5, 1}));
    EXPECT_EQ(w[2], (std::pair<uint16_t, uint8_t>{0x3BF, 3}));
    EXPECT_EQ(w[3], (std::pair<uint16_t, uint8_t>{0x3B8, 0}));
    for (int r = 0; r < 16; ++r) {
        // Each CRTC register r takes two writes: its index to 0x3B4 at 4 + 2r, then
        // MONO_CRTC_GRAPHICS[r] to 0x3B5 at 5 + 2r. So r = 15 ends at entry 35.
        EXPECT_EQ(w[static_cast<size_t>(4 + 2 * r)], (std::pair<uint16_t, uint8_t>{0x3B4, static_cast<uint8_t>(r)}));
        EXPECT_EQ(w[static_cast<size_t>(5 + 2 * r)], (std::pair<uint16_t, uint8_t>{0x3B5, MONO_CRTC_GRAPHICS[r]}));
    }
    EXPECT_EQ(w[36], (std::pair<uint16_t, uint8_t>{0x3B8, 0x0A}));
    EXPECT_EQ(w.back(), (std::pair<uint16_t, uint8_t>{0x3B8, 0x0A}));
    EXPECT_EQ(mono_state[MONO_PRESENT], 1);
    EXPECT_EQ(mono_state[MONO_SWITCHED_ON], 1);
    EXPECT_EQ(mono_state[MONO_SHOWN_PAGE], 0);
    EXPECT_EQ(mono_state[MONO_DRAWN_PAGE], 1);
    // Page 0 is shown and page 1 drawn, so the drawn address is page 1's, 0xB8000.
    EXPECT_EQ(mono_state[MONO_DRAWN_ADDRESS], 0xB8000);
    EXPECT_TRUE(plat_mono_video_on());
    EXPECT_EQ(plat_mono_shown_page(), 0);
    // A clear reaches every line of each bank and the bytes just past them.
    for (int i = 0; i < 2; ++i)
        for (int bank = 0; bank < 4; ++bank) {
            // Each page holds four banks 8192 bytes apart. Bank k holds the lines whose row leaves
            // remainder k when divided by 4.
            const uint8_t* p = mono_fixture::page(i) + bank * 8192;
            // Bytes 0 to 7918 must be zero, which goes past the 7830 bytes that 87 lines of 90
            // bytes use. Byte 7919 keeps the fill, so the clear stops exactly there.
            for (int b = 0; b < 7919; ++b) ASSERT_EQ(p[b], 0) << i << " " << bank << " " << b;
            EXPECT_EQ(p[7919], 0xA5);
        }
}

TEST_F(MonoDriver, SelectAndFlipWriteTheModeAndSwapThePages) {
    struct step_case {
        const char* name;
        std::function<void()> act;
        uint8_t mode_written;
        int shown, drawn;
        int32_t address;
    };
    // The steps share state and run in order, each starting from the pages the one before left.
    // Mode 0x8A shows page 1 and 0x0A shows page 0. The drawn page is always the other one, at
    // 0xB0000 for page 0 and 0xB8000 for page 1.
    const step_case steps[] = {
        {"select 1", [] { mono_select_page(1); }, 0x8A, 1, 0, 0xB0000},
        {"flip to 0", [] { mono_flip(); }, 0x0A, 0, 1, 0xB8000},
        {"flip to 1", [] { mono_flip(); }, 0x8A, 1, 0, 0xB0000},
        {"select 0", [] { mono_select_page(0); }, 0x0A, 0, 1, 0xB8000},
    };
    for (const auto& s : steps) {
        s.act();
        // Only the last port write is checked: the mode this step wrote.
        EXPECT_EQ(port_writes().back(), (std::pair<uint16_t, uint8_t>{0x3B8, s.mode_written})) << s.name;
        EXPECT_EQ(mono_state[MONO_SHOWN_PAGE], s.shown) << s.name;
        EXPECT_EQ(mono_state[MONO_DRAWN_PAGE], s.drawn) << s.name;
        EXPECT_EQ(mono_state[MONO_DRAWN_ADDRESS], s.address) << s.name;
        EXPECT_EQ(plat_mono_shown_page(), s.shown) << s.name;
    }
}

// A pixel (x, y) lives at byte (y / 4) * 90 + (y % 4) * 8192 + x / 8, bit 7 - x % 8. For the last
// pixel, y = 347 gives 86 * 90 + 3 * 8192, and x = 719 gives byte 89, bit 0, value 0x01.
TEST_F(MonoDriver, PixelsAndBitmapsLandByTheInterleavedLayout) {
    struct layout_case {
        const char* name;
        std::function<void()> draw;
        std::vector<std::pair<int, uint8_t>> bytes;   // page byte and its value
    };
    static const uint8_t BITS[2] = {0xFF, 0x81};
    // At x 13 a source byte starts in page byte 1, shifted right by 5. So 0x81 becomes 0x04 there,
    // and its low bits, 0x81 << 3, give 0x08 in byte 2; 0xFF splits into 0x07 and 0xF8. Row 2 is
    // bank 2's first line and row 3 is bank 3's. Row 4 returns to bank 0, one line of 90 bytes in.
    const layout_case cases[] = {
        {"last pixel", [] { mono_plot(719, 347, MONO_SET); }, {{86 * 90 + 3 * 8192 + 89, 0x01}}},
        {"first pixel", [] { mono_plot(0, 0, MONO_SET); }, {{0, 0x80}}},
        {"line 5 is in the second bank", [] { mono_plot(9, 5, MONO_SET); }, {{90 + 8192 + 1, 0x40}}},
        {"bitmap at x 13 spills its low 5 bits", [] { mono_blit(1, 1, &BITS[1], 13, 2, MONO_SET); },
         {{2 * 8192 + 1, 0x04}, {2 * 8192 + 2, 0x08}}},
        {"its next row follows in the next bank", [] { mono_blit(1, 2, BITS, 13, 2, MONO_SET); },
         {{2 * 8192 + 1, 0x07}, {2 * 8192 + 2, 0xF8}, {3 * 8192 + 1, 0x04}, {3 * 8192 + 2, 0x08}}},
        {"after the fourth bank, 90 bytes on", [] { mono_blit(1, 2, BITS, 0, 3, MONO_SET); },
         {{90, 0x81}, {3 * 8192, 0xFF}}},
    };
    for (const auto& c : cases) {
        wipe();
        c.draw();
        std::vector<std::pair<int, uint8_t>> found;
        // Scanning the whole page in byte order catches a stray write anywhere, and builds found
        // in ascending order like the expected lists.
        for (int b = 0; b < MONO_PAGE_BYTES; ++b)
            if (drawn()[b] != 0) found.push_back({b, drawn()[b]});
        EXPECT_EQ(found, c.bytes) << c.name;
        // Flags for page i start at i * MONO_PAGE_BYTES, so page 1's flag for byte b sits at
        // MONO_PAGE_BYTES + b. In set mode each byte holding the drawing is flagged.
        for (const auto& [b, v] : c.bytes) EXPECT_EQ(mono_dirty_map[static_cast<size_t>(MONO_PAGE_BYTES + b)], 1) << c.name;
    }
}

TEST_F(MonoDriver, ModesSetClearInvertAndReplace) {
    static const uint8_t BITS[1] = {0xF0};
    struct mode_case {
        const char* name;
        uint8_t before;
        int mode;
        int x;
        uint8_t first, second;
        bool flagged;
    };
    // Traced for the 0xF0 row at x 0: set ORs it (0x0F to 0xFF), clear masks it out (0xFF to
    // 0x0F), and invert XORs it (0x3C to 0xCC). Replace stores whole bytes: aligned, byte 1
    // becomes 0x00; shifted by 4, byte 0 gets 0x0F and the leftover 0x00 lands in byte 1. Only set
    // mode raises the flag.
    const mode_case cases[] = {
        {"set", 0x0F, MONO_SET, 0, 0xFF, 0x0F, true},
        {"clear", 0xFF, MONO_CLEAR, 0, 0x0F, 0xFF, false},
        {"invert", 0x3C, MONO_INVERT, 0, 0xCC, 0x3C, false},
        // Replace writes both bytes it touches whole, even the one past an aligned bitmap.
        {"replace aligned", 0xFF, MONO_REPLACE, 0, 0xF0, 0x00, false},
        {"replace shifted", 0xFF, MONO_REPLACE, 4, 0x0F, 0x00, false},
    };
    for (const auto& c : cases) {
        wipe();
        // The drawn page is reached through the state's drawn address, the same value the driver
        // draws through.
        uint8_t* p = plat_mono_page(static_cast<uint32_t>(mono_state[MONO_DRAWN_ADDRESS]));
        p[0] = c.before;
        p[1] = c.before;
        mono_blit(1, 1, BITS, c.x, 0, c.mode);
        EXPECT_EQ(p[0], c.first) << c.name;
        EXPECT_EQ(p[1], c.second) << c.name;
        EXPECT_EQ(mono_dirty_map[MONO_PAGE_BYTES] == 1, c.flagged) << c.name;
    }
}

TEST_F(MonoDriver, ReplaceKeepsEveryByteOfAWideBitmapWhenShifted) {
    static const uint8_t BITS[2] = {0xFF, 0xFF};
    // With a shift of 3, each source byte spans two page bytes. Byte 0 gets 0xFF >> 3 = 0x1F, byte
    // 1 joins the first byte's low 3 bits with the second's top 5 to give 0xFF, and byte 2 gets
    // 0xE0. Storing whole bytes must not let the second byte's write wipe what the first put in
    // byte 1.
    mono_blit(2, 1, BITS, 3, 0, MONO_REPLACE);
    EXPECT_EQ(drawn()[0], 0x1F);
    EXPECT_EQ(drawn()[1], 0xFF);
    EXPECT_EQ(drawn()[2], 0xE0);
}

TEST_F(MonoDriver, EraseClearsOnlyWhatSetModeFlagged) {
    static const uint8_t BITS[1] = {0xFF};
    mono_blit(1, 1, BITS, 0, 0, MONO_SET);       // byte 0, and its neighbour 1 is flagged too
    mono_blit(1, 1, BITS, 16, 0, MONO_REPLACE);  // byte 2 (and 3)
    mono_blit(1, 1, BITS, 40, 0, MONO_INVERT);   // byte 5
    mono_line(56, 1, 63, 1, MONO_SET);           // byte 8192 + 7
    // The shown page's own drawing is not the drawn page's business.
    mono_flip();
    mono_blit(1, 1, BITS, 0, 0, MONO_SET);
    mono_flip();
    // Erasing page 1 clears only its flagged bytes: the set blit and the line go, while the
    // replace and invert bytes stay. All of page 1's flags return to zero, and page 0's flag at
    // index 0 is left as it was.
    mono_erase_dirty(mono_state[MONO_DRAWN_PAGE]);
    EXPECT_EQ(drawn()[0], 0);
    EXPECT_EQ(drawn()[2], 0xFF);
    EXPECT_EQ(drawn()[5], 0xFF);
    EXPECT_EQ(drawn()[8192 + 7], 0);
    EXPECT_EQ(page(mono_state[MONO_SHOWN_PAGE])[0], 0xFF);
    for (int b = 0; b < MONO_PAGE_BYTES; ++b) ASSERT_EQ(mono_dirty_map[static_cast<size_t>(MONO_PAGE_BYTES + b)], 0) << b;
    EXPECT_EQ(mono_dirty_map[0], 1);
}

TEST_F(MonoDriver, LinesIncludeBothEnds) {
    struct line_case {
        const char* name;
        int x0, y0, x1, y1;
        std::set<std::pair<int, int>> pixels;
    };
    // Both endpoints are lit, and swapping the ends does not change the pixels. In the shallow
    // case from (0, 0) to (6, 2), x steps every pixel while y steps twice, at x 2 and x 5.
    const line_case cases[] = {
        {"point", 5, 5, 5, 5, {{5, 5}}},
        {"across a byte boundary", 6, 3, 9, 3, {{6, 3}, {7, 3}, {8, 3}, {9, 3}}},
        {"backwards", 9, 3, 6, 3, {{6, 3}, {7, 3}, {8, 3}, {9, 3}}},
        {"down", 2, 0, 2, 3, {{2, 0}, {2, 1}, {2, 2}, {2, 3}}},
        {"shallow", 0, 0, 6, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}},
        {"diagonal", 3, 3, 0, 6, {{3, 3}, {2, 4}, {1, 5}, {0, 6}}},
    };
    for (const auto& c : cases) {
        wipe();
        mono_line(c.x0, c.y0, c.x1, c.y1, MONO_SET);
        EXPECT_EQ(lit_pixels(), c.pixels) << c.name;
    }
}

// Drawing across every edge lights what lies on the page and nothing else: no wrap onto the
// next line, no byte between the banks' lines, nothing on the other page.
TEST_F(MonoDriver, EveryPrimitiveClipsAtEachEdge) {
    // Two bytes wide by three rows, all lit, so every visible pixel of a clipped bitmap is
    // predictable.
    static const uint8_t SOLID[2 * 3] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    struct clip_case {
        const char* name;
        std::function<void()> draw;
        std::function<bool(int, int)> expected;
    };
    // Text steps ten pixels per character. "888" at 705 has cells at 705, 715 and 725, so only two
    // show. Direction 1 steps down, so from row 335 the cells sit at 335, 345 and 355. At x -15
    // the first of "88" lies wholly off the page, and the second starts at -5, hence the x + 5
    // offset.
    const clip_case cases[] = {
        {"line off the right", [] { mono_line(700, 10, 760, 10, MONO_SET); },
         [](int x, int y) { return y == 10 && x >= 700; }},
        {"line off the left", [] { mono_line(-30, 11, 5, 11, MONO_SET); }, [](int x, int y) { return y == 11 && x <= 5; }},
        {"line off the top", [] { mono_line(100, -50, 100, 2, MONO_SET); }, [](int x, int y) { return x == 100 && y <= 2; }},
        {"line off the bottom", [] { mono_line(101, 340, 101, 400, MONO_SET); },
         [](int x, int y) { return x == 101 && y >= 340; }},
        {"far line", [] { mono_line(-100000, 200, 100000, 200, MONO_SET); }, [](int, int y) { return y == 200; }},
        {"line wholly outside", [] { mono_line(-10, -10, -1, 400, MONO_SET); }, [](int, int) { return false; }},
        {"plots outside", [] { mono_plot(720, 0, MONO_SET); mono_plot(-1, 5, MONO_SET); mono_plot(0, 348, MONO_SET); },
         [](int, int) { return false; }},
        {"bitmap off the right", [] { mono_blit(2, 3, SOLID, 710, 30, MONO_SET); },
         [](int x, int y) { return x >= 710 && y >= 30 && y < 33; }},
        {"bitmap off the left", [] { mono_blit(2, 3, SOLID, -13, 30, MONO_SET); },
         [](int x, int y) { return x < 3 && y >= 30 && y < 33; }},
        {"bitmap off the top", [] { mono_blit(2, 3, SOLID, 40, -2, MONO_SET); },
         [](int x, int y) { return x >= 40 && x < 56 && y == 0; }},
        {"bitmap off the bottom", [] { mono_blit(2, 3, SOLID, 40, 346, MONO_SET); },
         [](int x, int y) { return x >= 40 && x < 56 && y >= 346; }},
        {"replace off the right", [] { mono_blit(2, 3, SOLID, 715, 30, MONO_REPLACE); },
         [](int x, int y) { return x >= 715 && y >= 30 && y < 33; }},
        {"text off the right", [] { mono_text(705, 40, 0, "888", MONO_SET); },
         [](int x, int y) { return glyph_lit('8', x - 705, y - 40) || glyph_lit('8', x - 715, y - 40); }},
        {"text off the bottom", [] { mono_text(40, 335, 1, "888", MONO_SET); },
         [](int x, int y) { return glyph_lit('8', x - 40, y - 335) || glyph_lit('8', x - 40, y - 345); }},
        {"text off the left and top", [] { mono_text(-15, -4, 0, "88", MONO_SET); },
         [](int x, int y) { return glyph_lit('8', x + 5, y + 4); }},
    };
    for (const auto& c : cases) {
        wipe();
        c.draw();
        // Every pixel of the drawn page is compared with the case's rule, so nothing beyond the
        // expected shape may be lit.
        for (int y = 0; y < MONO_H; ++y)
            for (int x = 0; x < MONO_W; ++x) ASSERT_EQ(lit(x, y), c.expected(x, y)) << c.name << " at " << x << ", " << y;
        // From byte 87 * 90 to the end of each bank lie bytes that no line uses. A clip that was
        // checked only by pixels could still write there.
        for (int bank = 0; bank < 4; ++bank)
            for (int b = 87 * 90; b < 8192; ++b) ASSERT_EQ(drawn()[bank * 8192 + b], 0) << c.name << " bank " << bank;
        // The shown page is page 0 here, and it must stay blank.
        for (int b = 0; b < MONO_PAGE_BYTES; ++b) ASSERT_EQ(page(mono_state[MONO_SHOWN_PAGE])[b], 0) << c.name;
        // The first MONO_PAGE_BYTES flags belong to page 0, the shown page, which none of this
        // drawing may flag.
        for (int b = 0; b < MONO_PAGE_BYTES; ++b) ASSERT_EQ(mono_dirty_map[static_cast<size_t>(b)], 0) << c.name;
    }
}

TEST_F(MonoDriver, CharactersClearTheirCellInSetModeAndStepTenPixels) {
    static const uint8_t SOLID[2 * 8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                         0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // A solid 16 by 8 block under the character shows how far the set mode clear reaches.
    mono_blit(2, 8, SOLID, 100, 50, MONO_SET);
    mono_char(100, 50, MONO_SET, 'A');
    // With count 1, text reads back the single character whose cell starts at (100, 50).
    EXPECT_EQ(text(100, 50, 1), "A");
    // Only the cell was cleared: the block's pixels right of it stay.
    EXPECT_TRUE(lit(108, 50));
    EXPECT_TRUE(lit(115, 57));
    wipe();
    // Characters step ten pixels, so "RWS 40" spans 60 pixels from x 200.
    mono_text(200, 100, 0, "RWS 40", MONO_SET);
    EXPECT_EQ(text(200, 100, 6), "RWS 40");
    // Direction 1 lays the characters down the page, ten rows apart.
    mono_text(300, 100, 1, "A4", MONO_SET);
    EXPECT_EQ(text(300, 100, 2, 1), "A4");
    // Small letters and signs the font lacks draw as blanks.
    mono_text(200, 200, 0, "a%/", MONO_SET);
    EXPECT_EQ(text(200, 200, 3), "   ");
}

// A character in set mode is its cell's solid block in clear mode, then its glyph in set mode;
// a straight line is its pixels one by one. The page and the flags must come out the same at
// every shift within a byte and across each edge.
TEST_F(MonoDriver, CharactersAndStraightLinesMatchTheirPlainDefinitions) {
    static const uint8_t CELL[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    static const uint8_t BACKGROUND[3] = {0xA5, 0x5A, 0xC3};
    struct shape_case {
        const char* name;
        std::function<void(int)> draw;    // by mode
        std::function<void(int)> plain;
    };
    // In set mode a character is first its 8 by 8 cell cleared, then its glyph set. Clear and
    // invert modes draw only the glyph.
    auto plain_char = [](int x, int y, char c) {
        return [=](int mode) {
            if (mode == MONO_SET) mono_blit(1, 8, CELL, x, y, MONO_CLEAR);
            mono_blit(1, 8, mono_glyph(c), x, y, mode);
        };
    };
    auto one_char = [](int x, int y, char c) { return [=](int mode) { mono_char(x, y, mode, c); }; };
    auto line = [](int x0, int y0, int x1, int y1) { return [=](int mode) { mono_line(x0, y0, x1, y1, mode); }; };
    // A straight line has one fixed coordinate, so the pixels it must light form the whole
    // rectangle between its ends, plotted one by one in the same mode.
    auto pixels = [](int x0, int y0, int x1, int y1) {
        return [=](int mode) {
            for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
                for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) mono_plot(x, y, mode);
        };
    };
    std::vector<shape_case> cases;
    // Starts 96, 97, 100 and 103 give shifts 0, 1, 4 and 7 within a byte. 711 to 715 run off the
    // right edge, and -3 and -8 off the left.
    for (int x : {96, 97, 100, 103, 711, 712, 715, -3, -8})
        cases.push_back({"character", one_char(x, 40, '8'), plain_char(x, 40, '8')});
    for (int y : {-5, 343, 345})
        cases.push_back({"character at an edge row", one_char(101, y, 'W'), plain_char(101, y, 'W')});
    // The lines cover: spans within one byte, spans across bytes in both directions, the full
    // width, single points, and vertical runs either way. They also cover lines partly or wholly
    // off every edge, at x -1, x 720, y -1 and y 348.
    const int straight[][4] = {
        {3, 9, 4, 9},     {8, 9, 15, 9},   {15, 9, 8, 9},   {5, 9, 30, 9},    {-20, 9, 9, 9},    {700, 9, 800, 9},
        {0, 9, 719, 9},   {6, 9, 6, 9},    {13, 2, 13, 40}, {13, 40, 13, 2},  {719, -9, 719, 5}, {0, 340, 0, 999},
        {-1, 0, -1, 50},  {720, 0, 720, 50}, {10, -1, 20, -1}, {10, 348, 20, 348},
    };
    for (const auto& l : straight) cases.push_back({"straight line", line(l[0], l[1], l[2], l[3]), pixels(l[0], l[1], l[2], l[3])});
    for (const auto& c : cases)
        for (int mode : {MONO_SET, MONO_CLEAR, MONO_INVERT}) {
            auto paint = [&](const std::function<void(int)>& draw) {
                wipe();
                // A patterned background, drawn unflagged, shows what each mode keeps.
                for (int y = 0; y < MONO_H; ++y) {
                    mono_blit(1, 1, &BACKGROUND[y % 3], 0, y, MONO_REPLACE);
                    mono_blit(1, 1, &BACKGROUND[y % 3], 712, y, MONO_REPLACE);
                    mono_blit(2, 1, CELL, 96, y, MONO_REPLACE);
                }
                draw(mode);
                // The output is the drawn page's bytes followed by the whole flag map, so the
                // flags must match as well as the pixels.
                std::vector<uint8_t> out(drawn(), drawn() + MONO_PAGE_BYTES);
                out.insert(out.end(), mono_dirty_map.begin(), mono_dirty_map.end());
                return out;
            };
            // Both ways are painted on the same fresh background: the fast one through mono_char
            // or mono_line, the slow one through the plain definition.
            const std::vector<uint8_t> fast = paint(c.draw), slow = paint(c.plain);
            ASSERT_EQ(fast.size(), slow.size());
            for (size_t i = 0; i < fast.size(); ++i)
                ASSERT_EQ(fast[i], slow[i]) << c.name << " mode " << mode << " byte " << i;
        }
}

TEST(MonoFont, GlyphsAreDistinctAndTheDegreeSignIsSmall) {
    std::set<std::vector<uint8_t>> seen;
    for (const char* p = MONO_FONT_CHARACTERS; *p != '\0'; ++p) {
        const uint8_t* g = mono_glyph(*p);
        std::vector<uint8_t> rows(g, g + 8);
        // insert leaves second false when an equal 8-row pattern was already seen, so two
        // characters sharing a glyph fail.
        EXPECT_TRUE(seen.insert(rows).second) << *p;
        EXPECT_EQ(g[7], 0) << *p;
        if (*p != ' ') {
            // Every font character but the space has at least one non-zero row.
            EXPECT_NE(std::count(rows.begin(), rows.end(), 0), 8) << *p;
        }
    }
    // Small letters, signs outside the font, the newline, the space and the zero byte all give
    // eight zero rows.
    for (char c : {'a', 'z', ' ', '%', '/', '\n', '\0'}) {
        const uint8_t* g = mono_glyph(c);
        for (int r = 0; r < 8; ++r) EXPECT_EQ(g[r], 0) << c;
    }
    const uint8_t* degree = mono_glyph('@');
    // The degree sign lights rows 0 to 3 only.
    for (int r = 4; r < 8; ++r) EXPECT_EQ(degree[r], 0);
}

TEST(MonoSine, TableOfAQuarterTurn) {
    struct sine_case {
        int k;
        int32_t value;
    };
    // The table has 257 entries, for k from 0 to 256. It reaches 16384 at k = 255 and stays there
    // at 256, and k = 128 gives 11585.
    const sine_case cases[] = {{0, 0}, {1, 101}, {128, 11585}, {254, 16383}, {255, 16384}, {256, 16384}};
    for (const auto& c : cases) EXPECT_EQ(mono_sine_table[static_cast<size_t>(c.k)], c.value) << c.k;
    // Each entry is at least the one before it, checked up to k + 1 = 256.
    for (int k = 0; k < 256; ++k) EXPECT_LE(mono_sine_table[static_cast<size_t>(k)], mono_sine_table[static_cast<size_t>(k + 1)]);
}

TEST(MonoEllipse, PointCountGrowsWithTheRadiiAndQuadrantsMirror) {
    struct ellipse_case {
        int rx, ry, n;
    };
    const ellipse_case cases[] = {
        {288, 153, 256},   // 441 halved to 220
        {144, 76, 128},    // 220 halved to 110
        {10, 10, 32},
        {64, 64, 128},     // 128 is not halved
        {118, 76, 128},
        {358, 230, 512},
        {1200, 1200, 1024},
        {5000, 5000, 1024},
    };
    // Static storage keeps the point buffer off the stack and reuses it across the cases.
    static mono_ellipse points;
    for (const auto& c : cases) {
        const int cx = 359, cy = 173;
        // n is the point count. It grows with the radii, is 32 for radius 10 and stops at 1024 for
        // radii 1200 and 5000. points[n] repeats points[0], closing the outline.
        const int n = mono_ellipse_points(points, cx, cy, c.rx, c.ry);
        ASSERT_EQ(n, c.n) << c.rx << " " << c.ry;
        // Point 0 is the rightmost, (cx + rx, cy), and point n / 4 is the top, (cx, cy - ry),
        // since y grows downward.
        EXPECT_EQ(points[0].x, cx + c.rx);
        EXPECT_EQ(points[0].y, cy);
        EXPECT_EQ(points[static_cast<size_t>(n / 4)].x, cx);
        EXPECT_EQ(points[static_cast<size_t>(n / 4)].y, cy - c.ry);
        EXPECT_EQ(points[static_cast<size_t>(n)].x, points[0].x);
        EXPECT_EQ(points[static_cast<size_t>(n)].y, points[0].y);
        // For each i in the first quadrant, b = n / 2 - i mirrors a across the vertical axis, and
        // d = n / 2 + i mirrors b across the horizontal one. e = n - i mirrors a across the
        // horizontal axis, so all four quadrants copy the first.
        for (int i = 0; i <= n / 4; ++i) {
            const mono_point& a = points[static_cast<size_t>(i)];
            const mono_point& b = points[static_cast<size_t>(n / 2 - i)];
            const mono_point& d = points[static_cast<size_t>(n / 2 + i)];
            const mono_point& e = points[static_cast<size_t>(n - i)];
            EXPECT_EQ(a.x - cx, cx - b.x);
            EXPECT_EQ(a.y, b.y);
            EXPECT_EQ(d.x, b.x);
            EXPECT_EQ(d.y - cy, cy - b.y);
            EXPECT_EQ(e.x, a.x);
            EXPECT_EQ(e.y, d.y);
        }
    }
}

}  // namespace
