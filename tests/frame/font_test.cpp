// Fonts and their glyph tables, number text and digit strips.
#include "frame/font.h"
#include "frame/image.h"
#include "frame/screen.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

namespace {

// Each test starts from an empty font table and a sandbox copy of the game's euro.bmp; the
// matching .dat file is written by each test itself, so the glyph columns differ per test.
struct Fonts : sandbox_test {
    void SetUp() override {
        sandbox_test::SetUp();
        // font_table is global and outlives a test, so it is cleared here to keep counts and the
        // FONT_MAX limit starting from zero.
        font_table = {};
        // A real picture to read glyphs from: one of the generated fonts.
        write_file(dir.file("bmps/euro.bmp"), read_file(std::string(TORVANE_GAME_DIR) + "/bmps/euro.bmp"));
    }
    // Returns the fatal_error message from font_add, or "(added)" when no error is thrown, so
    // comparing against an expected message also fails if the font was accepted.
    std::string fails(const char* name) {
        try {
            font_add(name);
        } catch (const fatal_error& e) {
            return e.message;
        }
        return "(added)";
    }
};

TEST_F(Fonts, GlyphTableAndSpaceWidth) {
    write_file(dir.file("bmps/euro.dat"), "A 10 17\nB 20 28\nC 30 40\n");
    font_record* f = font_add("euro.bmp");
    EXPECT_EQ(font_table.count, 1);
    EXPECT_EQ(f->glyphs['A'].character, 'A');
    EXPECT_EQ(f->glyphs['A'].first, 10);
    EXPECT_EQ(f->glyphs['A'].last, 17);
    // Glyph widths are last minus first: 7, 8 and 10 sum to 25; integer division by three gives 8,
    // plus 1 gives 9.
    EXPECT_EQ(f->space_width, 9) << "(7 + 8 + 10) / 3 + 1";
    EXPECT_GT(f->height, 0);
    EXPECT_EQ(font_first_pixel(0), f->picture.pixels[0]);
    EXPECT_EQ(font_has_char('A', 0, 0), 1);
    EXPECT_EQ(font_has_char('D', 0, 0), 0);
    // With a third argument of 1, the check accepts the blank, a digit and '.', but refuses 'A'
    // even though font 0 has that glyph.
    EXPECT_EQ(font_has_char(' ', 0, 0), 1);
    EXPECT_EQ(font_has_char(' ', 0, 1), 1);
    EXPECT_EQ(font_has_char('7', 0, 1), 1);
    EXPECT_EQ(font_has_char('.', 0, 1), 1);
    EXPECT_EQ(font_has_char('A', 0, 1), 0);
    // The record returned by font_add is still readable afterwards, and its pixel pointer is
    // expected to be null once the table is emptied.
    font_free_all();
    EXPECT_EQ(font_table.count, 0);
    EXPECT_EQ(f->picture.pixels, nullptr);
}

TEST_F(Fonts, TheGeneratedFontsHaveEveryPrintableCharacter) {
    for (const char* name : {"euro", "weapons", "courier", "cour_red", "cour_grn", "cour_blu", "eurogrey"}) {
        std::string base = std::string(TORVANE_GAME_DIR) + "/bmps/" + name;
        write_file(dir.file(std::string("bmps/") + name + ".bmp"), read_file(base + ".bmp"));
        write_file(dir.file(std::string("bmps/") + name + ".dat"), read_file(base + ".dat"));
        font_add((std::string(name) + ".bmp").c_str());
    }
    EXPECT_EQ(font_table.count, 7);
    // Codes 33 to 126 are the printable ASCII characters after the blank; ASSERT stops at the
    // first font and character that is missing.
    for (int f = 0; f < 7; ++f)
        for (int c = 33; c < 127; ++c) ASSERT_EQ(font_has_char(c, f, 0), 1) << f << " " << c;
    EXPECT_EQ(font_first_pixel(0), 0) << "the key colour is the picture's first pixel";
}

TEST_F(Fonts, EighteenOfTheFirstFontsWidestCapitalsFitTheNameFields) {
    // The name entry takes 18 characters in a box 105 pixels wide, its text 2 pixels in; the
    // roster list and the pilot field show the same name in the same font.
    write_file(dir.file("bmps/euro.dat"), read_file(std::string(TORVANE_GAME_DIR) + "/bmps/euro.dat"));
    const font_record* f = font_add("euro.bmp");
    int widest_capital = 0, widest = 0;
    for (int c = 33; c < 127; ++c) {
        const int w = f->glyphs[c].last - f->glyphs[c].first;
        widest = std::max(widest, w);
        if (c >= 'A' && c <= 'Z') widest_capital = std::max(widest_capital, w);
    }
    EXPECT_EQ(widest_capital, 5);
    EXPECT_EQ(widest, 5) << "any 18 characters fit, not only capitals";
    // A 2 pixel inset plus 18 glyphs of width 5 takes 92 pixels, inside the 105 pixel box.
    EXPECT_LE(2 + 18 * widest, 105);
    EXPECT_EQ(f->height, 12);
}

TEST_F(Fonts, BadDataEndsInTheReport) {
    struct data_case {
        const char* what;
        const char* data;   // nullptr: no data file
        std::string message;
    };
    const data_case cases[] = {
        {"two numbers", "A 10\n", "Failure in reading font data\n"},
        {"columns beyond the picture", "A 10 99999\n", "Failure in reading font data\n"},
        {"columns backwards", "A 20 10\n", "Failure in reading font data\n"},
        {"no glyph at all", "", "Failure in reading font data\n"},
        {"no data file", nullptr, "font - Could not open font data file\n"},
    };
    // Removing the data file first lets the nullptr case run with no file at all, and the table
    // reset keeps one case's font from counting in the next.
    for (const data_case& c : cases) {
        std::remove(dir.file("bmps/euro.dat").c_str());
        if (c.data != nullptr) write_file(dir.file("bmps/euro.dat"), c.data);
        font_table = {};
        EXPECT_EQ(fails("euro.bmp"), c.message) << c.what;
    }
}

TEST_F(Fonts, NinthFontIsRefused) {
    write_file(dir.file("bmps/euro.dat"), "A 1 5\n");
    // FONT_MAX adds of the same picture fill the table, so the next add must raise the too-many
    // message.
    for (int i = 0; i < FONT_MAX; ++i) font_add("euro.bmp");
    EXPECT_EQ(fails("euro.bmp"), "font - Trying to add too many fonts \n");
}

TEST(Numbers, IntToText) {
    struct text_case {
        int32_t value;
        const char* text;
    };
    for (text_case c : {text_case{-45, "-45"}, {0, "0"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"}, {7, "7"}}) {
        // 16 bytes hold the longest case, "-2147483648" at 11 characters, plus its terminator.
        char buffer[16];
        char* end = int_to_text(buffer, c.value);
        EXPECT_STREQ(buffer, c.text);
        EXPECT_EQ(end, buffer + std::strlen(c.text));
        EXPECT_EQ(*end, '\0');
    }
}

TEST(Numbers, DigitsAndBlanks) {
    int32_t d[3];
    split_digits(7, 3, d);
    EXPECT_EQ((std::array<int32_t, 3>{d[0], d[1], d[2]}), (std::array<int32_t, 3>{0, 0, 7}));
    // The first two entries become 45, the blank glyph's index in the strip used below.
    blank_leading_digits(2, d);
    EXPECT_EQ((std::array<int32_t, 3>{d[0], d[1], d[2]}), (std::array<int32_t, 3>{45, 45, 7}));
    int32_t one[1];
    split_digits(0, 1, one);
    EXPECT_EQ(one[0], 0);
    blank_leading_digits(1, one);
    EXPECT_EQ(one[0], 45);
    int32_t five[5];
    // Digits come out most significant first, one per entry.
    split_digits(12345, 5, five);
    EXPECT_EQ((std::array<int32_t, 5>{five[0], five[1], five[2], five[3], five[4]}), (std::array<int32_t, 5>{1, 2, 3, 4, 5}));
}

TEST(Numbers, DrawDigitsFromAStrip) {
    fatal_guard guard;
    init_vesa();
    // The back buffer is cleared so any pixel the drawing skips reads 0.
    std::memset(screen_back_buffer, 0, SCREEN_BUFFER_SIZE);
    // A strip of 46 glyphs 2 by 2: glyph n in colour n + 1, the blank (45) in the key colour.
    constexpr int GW = 2, GH = 2, PITCH = 46 * GW;
    uint8_t strip[PITCH * GH];
    for (int y = 0; y < GH; ++y)
        for (int x = 0; x < PITCH; ++x) strip[y * PITCH + x] = static_cast<uint8_t>(x / GW == 45 ? 0 : x / GW + 1);
    int32_t digits[3] = {45, 45, 7};
    draw_digits(3, digits, 10, 10, strip, GW, GH, PITCH, 0);
    for (int x = 10; x < 14; ++x) EXPECT_EQ(screen_back_buffer[10 * SCREEN_WIDTH + x], 0) << x;
    // Each glyph is 2 pixels wide: the two blanks cover x 10 to 13 and leave 0, while digit 7
    // fills x 14 and 15 on both rows with 8.
    EXPECT_EQ(screen_back_buffer[10 * SCREEN_WIDTH + 14], 8);
    EXPECT_EQ(screen_back_buffer[11 * SCREEN_WIDTH + 15], 8);
    // A first digit above 9 (a value too big for its count) draws nothing rather than reading past the strip.
    int32_t big[1] = {99};
    draw_digits(1, big, 20, 20, strip, GW, GH, PITCH, 0);
    // Index 99 lies past glyph 45, the last in the strip.
    EXPECT_EQ(screen_back_buffer[20 * SCREEN_WIDTH + 20], 0);
}

}  // namespace
