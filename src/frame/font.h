// Fonts (a row of glyphs in a BMP with a ".dat" glyph table), digit strips and number text.
#pragma once

#include "frame/bmp.h"

#include <array>
#include <cstdint>

constexpr int FONT_MAX = 8;
constexpr int FONT_PATH_MAX = 23;
constexpr int FONT_LINE_SIZE = 256;
constexpr int DIGIT_BLANK = 45;   // the blank's place in a digit strip

struct font_glyph {
    uint8_t character;   // equal to its index when the font has the glyph, else 0
    int32_t first;       // first pixel column in the font picture
    int32_t last;        // the glyph is last - first pixels wide
};

struct font_record {
    bmp_record picture;
    std::array<font_glyph, 256> glyphs;
    int32_t space_width;
    int32_t height;      // of the picture
    int32_t pitch;       // bytes from one row of the decoded picture to the next
};

struct font_table_record {
    std::array<font_record, FONT_MAX> fonts;
    int32_t count;
};

extern font_table_record font_table;

font_record* font_add(const char* name);
// Reads the glyph table of a font whose picture is loaded. A glyph past the picture's width is
// a fault of the picture (`picture_path`, when given: another picture in its place) rather
// than of the table, and the report names it.
void font_read_data(const char* path, font_record* font, const char* picture_path = nullptr);
int font_has_char(int character, int font_index, int digits_only);
void font_free_all();
uint8_t font_first_pixel(int font_index);

char* int_to_text(char* buffer, int32_t value);
void split_digits(int32_t value, int count, int32_t* digits);
void blank_leading_digits(int count, int32_t* digits);
void draw_digits(int count, const int32_t* digits, int x, int y, const uint8_t* strip, int glyph_width,
                 int glyph_height, int strip_pitch, int key);
