// Cockpit bitmap text: glyph-strip fonts and lists of positioned strings drawn into the back buffer.
#pragma once

#include <cstdint>

constexpr int GLYPH_LINE_BREAK = -13;
constexpr int GLYPH_SPACE = -32;
constexpr int GLYPH_NONE = -1;
constexpr int TIME_TEXT_SIZE = 64;

struct glyph_strip_font {
    int32_t glyph_width;
    int32_t glyph_height;
    int32_t strip_width;   // also the strip's row pitch
    int32_t key;           // strip pixels of this colour are not copied
    const uint8_t* pixels;
};

// Positioned in pixels: the top-left corner of the first glyph.
struct text_item {
    int32_t x, y;
    const char* text;
    text_item* next;
};

// Positioned in display units (-1 to 1, y down), the text centred on the point.
struct menu_line {
    float x, y;
    const char* text;
    menu_line* next;
};

int glyph_index(int character);
int text_list_draw(const text_item* list, const glyph_strip_font& font);
int hud_text(int left, int bottom, const menu_line* list, const glyph_strip_font& font);
int mfd_text(int left, int top, const menu_line* list, const glyph_strip_font& font);
void format_time_text(char* text, int32_t seconds);
