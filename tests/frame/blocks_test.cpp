// The block routines under the blits, the mask stamp and packing, sprites, and a picture shown whole.
#include "frame/bmp.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/palette.h"
#include "frame/screen.h"
#include "frame/sprite.h"
#include "platform/platform.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Blocks : ::testing::Test {
    // Every test gets a fresh display from init_vesa, a black back buffer and a clip rectangle
    // covering the whole screen, with inclusive last row and column.
    fatal_guard guard;
    void SetUp() override {
        init_vesa();
        std::memset(screen_back_buffer, 0, SCREEN_BUFFER_SIZE);
        screen_clip_rect = {0, SCREEN_WIDTH - 1, 0, SCREEN_HEIGHT - 1};
    }
};

TEST_F(Blocks, RowRoutinesFollowTheirStrides) {
    // Two rows of five with zeros at alternating places, so any step that treats 0 as a key shows
    // up.
    const uint8_t source[2 * 5] = {1, 0, 2, 0, 3, 4, 0, 5, 0, 6};
    uint8_t out[2 * 8];
    screen_source_stride = 5;
    // With these strides the second row is read from source[5] and written at out[8].
    screen_dest_stride = 8;
    struct row_case {
        const char* what;
        int key, colour;
        bool fill;
        std::vector<uint8_t> want;   // the first four bytes of both rows
    };
    const row_case cases[] = {
        {"copy all", -1, 0, false, {1, 0, 2, 0, 4, 0, 5, 0}},
        {"skip the key", 0, 0, false, {1, 9, 2, 9, 4, 9, 5, 9}},
        {"fill", -1, 7, true, {7, 7, 7, 7, 7, 7, 7, 7}},
        {"fill with a key copies", 0, 7, true, {1, 9, 2, 9, 4, 9, 5, 9}},
    };
    for (const row_case& c : cases) {
        // Every byte starts at 9, so any byte a routine leaves alone can be seen.
        std::memset(out, 9, sizeof out);
        if (c.fill)
            fill_rows_keyed(out, source, 4, 2, c.key, c.colour);
        else
            blit_rows_keyed(out, source, 4, 2, c.key);
        // The first four bytes of each destination row, at 0–3 and 8–11.
        const std::vector<uint8_t> got{out[0], out[1], out[2], out[3], out[8], out[9], out[10], out[11]};
        EXPECT_EQ(got, c.want) << c.what;
        EXPECT_EQ(out[4], 9) << c.what << ": nothing past the width";
    }
    // The stamp writes the key wherever the source holds it and leaves the rest.
    std::memset(out, 9, sizeof out);
    stamp_rows_key(out, source, 5, 2, 0);
    // Source zeros at columns 1 and 3 become the key 0; every other byte keeps its 9.
    EXPECT_EQ((std::vector<uint8_t>{out[0], out[1], out[2], out[3], out[4]}), (std::vector<uint8_t>{9, 0, 9, 0, 9}));
    // The raw copy takes its pitches as given and treats 0 as transparent.
    std::memset(out, 9, sizeof out);
    blit_raw_keyed(out, 5, source, 8, 5, 2);
    // The second row lands at out[8] and comes from source[5], so the destination pitch here is 8
    // and the source pitch 5; source[9] = 6 reaches out[12].
    EXPECT_EQ((std::vector<uint8_t>{out[0], out[1], out[8], out[9], out[12]}), (std::vector<uint8_t>{1, 9, 4, 9, 6}));
    // The strides are globals; putting them back keeps later tests and blits at full-screen width.
    screen_source_stride = screen_dest_stride = SCREEN_WIDTH;
}

TEST_F(Blocks, MaskStampCrossesTheBankBoundary) {
    uint8_t* display = plat_display_memory();
    std::memset(display, 5, SCREEN_WIDTH * SCREEN_HEIGHT);
    std::vector<uint8_t> source(SCREEN_WIDTH, 0);
    for (int x = 0; x < SCREEN_WIDTH; x += 3) source[static_cast<size_t>(x)] = 1;
    display_stamp_span(screen_row_bank(102), screen_row_offset(102), SCREEN_WIDTH, source.data());
    // Row 102 is the row the test's name says crosses a bank boundary; every third column gets the
    // mask colour and the others keep 5.
    for (int x = 0; x < SCREEN_WIDTH; ++x)
        ASSERT_EQ(display[102 * SCREEN_WIDTH + x], x % 3 == 0 ? SCREEN_MASK_COLOUR : 5) << x;
    // The last byte of row 101 and the first of row 103 stay 5, so the stamp spills into neither
    // neighbour.
    EXPECT_EQ(display[101 * SCREEN_WIDTH + 639], 5);
    EXPECT_EQ(display[103 * SCREEN_WIDTH], 5);
}

TEST_F(Blocks, MaskBitsPackFirstByteHighAndPadWithOnes) {
    // Two rows of 35 bytes: a zero byte gives a 1 bit; each row's second word is padded with ones.
    std::vector<uint8_t> rows(2 * 35, 1);
    rows[0] = 0;
    rows[31] = 0;
    rows[33] = 0;
    rows[35 + 1] = 0;
    uint32_t words[4] = {};
    pack_mask_bits(1, 2, 35, rows.data(), words);
    // Row 0: the zero at column 0 sets the top bit and the zero at column 31 the lowest,
    // 0x80000001.
    EXPECT_EQ(words[0], 0x80000001u);
    // Column 32 (byte 1) is bit 31, clear; column 33 is bit 30; column 34 is bit 29, clear; bits
    // 28–0 are padding ones: 0x40000000 + 0x1FFFFFFF = 0x5FFFFFFF.
    EXPECT_EQ(words[1], 0x5FFFFFFFu) << "bit of column 33, then 29 bits of padding";
    // Row 1 has its only zero at column 1, bit 30; its second word holds only padding.
    EXPECT_EQ(words[2], 0x40000000u);
    EXPECT_EQ(words[3], 0x1FFFFFFFu);
}

TEST_F(Blocks, SpriteStampedAndTakenAway) {
    scoped_chdir game(TORVANE_GAME_DIR);
    image_reset_slots();
    sprite_record pointer{};
    std::strcpy(pointer.name, "cd:bmps\\pointer.bmp");
    const int width = sprite_load(&pointer);
    ASSERT_GT(width, 0);
    EXPECT_EQ(pointer.width, width);
    // The record points straight at the slot's decoded pixels, so unloading the slot leaves the
    // record pointing at freed memory.
    EXPECT_EQ(pointer.pixels, image_get_pixels(pointer.slot));
    EXPECT_EQ(image_get_palette(pointer.slot), nullptr) << "only the decoded pixels are kept";
    EXPECT_EQ(image_get_data(pointer.slot), nullptr);
    // A background with black in it, which must come back too.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x) screen_back_buffer[(100 + y) * SCREEN_WIDTH + 100 + x] = static_cast<uint8_t>((x + y) % 3 == 0 ? 0 : 40 + x);
    // Colour 0 is the sprite's transparent index, so a restore that skipped zeros would leave
    // holes in this background.
    std::vector<uint8_t> before(screen_back_buffer, screen_back_buffer + SCREEN_BUFFER_SIZE);
    uint8_t* under = sprite_alloc(pointer.slot);
    // The area under the sprite has to be saved before drawing; grabbing afterwards would save the
    // pointer itself.
    sprite_grab(110, 110, under, pointer.slot);
    sprite_draw(110, 110, pointer.slot);
    int changed = 0;
    for (int i = 0; i < SCREEN_BUFFER_SIZE; ++i) changed += screen_back_buffer[i] != before[static_cast<size_t>(i)];
    EXPECT_GT(changed, 0) << "the pointer is drawn";
    for (int y = 0; y < pointer.height; ++y)
        for (int x = 0; x < pointer.width; ++x) {
            const uint8_t p = pointer.pixels[y * pointer.width + x];
            // Where the sprite holds 0 the screen must still show the saved background byte;
            // everywhere else, the sprite's own pixel.
            const uint8_t want = p == 0 ? before[static_cast<size_t>((110 + y) * SCREEN_WIDTH + 110 + x)] : p;
            ASSERT_EQ(screen_back_buffer[(110 + y) * SCREEN_WIDTH + 110 + x], want) << "colour 0 is transparent";
        }
    // Restoring from the saved block has to bring back every byte, black ones included.
    sprite_draw_buffer(110, 110, pointer.slot, under);
    EXPECT_EQ(std::memcmp(before.data(), screen_back_buffer, SCREEN_BUFFER_SIZE), 0) << "the background is back whole";
    under = static_cast<uint8_t*>(mfree(under));
    image_unload_image(pointer.slot, IMAGE_UNLOAD_ALL);
}


TEST_F(Blocks, ShowPictureDecodesShowsAndFadesIn) {
    virtual_clock();
    scoped_chdir game(TORVANE_GAME_DIR);
    image_reset_slots();
    const int64_t before = plat_time_units();
    const int slot = show_picture("cd:fmv\\scene.bmp");
    // Time units per retrace are 25 and the fade takes 72 retraces a second: 2 s is 144, one more
    // gives 145 retraces, or 3625 units, within 2 retraces.
    EXPECT_NEAR(static_cast<double>(plat_time_units() - before) / 25.0, 2.0 * 72 + 1, 2) << "2 s of retraces and one more";
    EXPECT_EQ(std::memcmp(palette_base.data(), image_get_palette(slot), PALETTE_BYTES), 0);
    std::vector<uint8_t> pixels(static_cast<size_t>(SCREEN_WIDTH * SCREEN_HEIGHT));
    // Decoding again into a separate buffer gives what both the back buffer and the display must
    // hold.
    image_decode_to_buffer(slot, pixels.data());
    EXPECT_EQ(std::memcmp(pixels.data(), screen_back_buffer, pixels.size()), 0) << "decoded into the back buffer";
    EXPECT_EQ(std::memcmp(pixels.data(), plat_display_memory(), pixels.size()), 0) << "and shown";
    uint8_t dac[768];
    plat_dac_read(0, 256, dac);
    // Full brightness: the base palette through the lightening pass at 0 %.
    for (int i = 0; i < 768; ++i) {
        const int in = palette_base[static_cast<size_t>(i)];
        // At 0 % the lightening pass still goes through its arithmetic: for in = 200, (55·255) >>
        // 8 = 54, 255 − 54 = 201, and 201 >> 2 = 50 in the DAC's 6 bits.
        ASSERT_EQ(dac[i], (255 - (((255 - in) * 255) >> 8)) >> 2) << i;
    }
    image_unload_image(slot, IMAGE_UNLOAD_ALL);
}

TEST(PaletteHelpers, QuadsDacEntriesAndBmpPalettes) {
    uint8_t quads[1024];
    for (int i = 0; i < 1024; ++i) quads[i] = static_cast<uint8_t>(i * 5);
    palette_set_base_from_quads(quads);
    // Quads are 4 bytes an entry and the base 3, so entry 7 is at 28 and 21; bytes 0 and 2 keep
    // their order.
    EXPECT_EQ(palette_base[3 * 7 + 0], quads[4 * 7 + 0]);
    EXPECT_EQ(palette_base[3 * 7 + 2], quads[4 * 7 + 2]);
    const uint8_t rgb[3] = {255, 128, 7};
    palette_set_dac_entry(9, rgb);
    uint8_t entry[3];
    plat_dac_read(9, 1, entry);
    // 8-bit channels drop to the DAC's 6 bits by a shift of 2: 255 → 63, 128 → 32, 7 → 1.
    EXPECT_EQ((std::vector<uint8_t>{entry[0], entry[1], entry[2]}), (std::vector<uint8_t>{63, 32, 1}));
    uint8_t dac[768];
    for (int i = 0; i < 768; ++i) dac[i] = static_cast<uint8_t>(i % 64);
    uint8_t bmp[1024];
    dac_to_bmp_palette(dac, bmp);
    // Entry 10 starts at bmp[40]: DAC bytes 30–32 in reverse order, each times 4 to widen 6 bits
    // to 8, then a zero fourth byte.
    EXPECT_EQ((std::vector<uint8_t>{bmp[40], bmp[41], bmp[42], bmp[43]}),
              (std::vector<uint8_t>{static_cast<uint8_t>(dac[32] * 4), static_cast<uint8_t>(dac[31] * 4),
                                    static_cast<uint8_t>(dac[30] * 4), 0}));
}

}  // namespace
