// Glyph-strip text: the character-to-glyph map, and lists of strings drawn into the back buffer
// from a strip of equal-width glyphs. The panels of the frame and the cockpit's displays use it.
#pragma once

#include <cstdint>

constexpr int GLYPH_LINE_BREAK = -13;
constexpr int GLYPH_SPACE = -32;
constexpr int GLYPH_NONE = -1;
// The exclamation mark sits past the display fonts' symbols, in a cell the small panel and
// display font and the head-up display font draw; a wider font's strip may end before it.
constexpr int GLYPH_EXCLAMATION = 51;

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

int glyph_index(int character);
// Draws one text from (x, y); a line break goes back to line_x. False when a glyph lies beyond
// the strip, which ends the drawing of the whole list the text belongs to.
bool glyph_text_draw(const char* text, int x, int y, int line_x, const glyph_strip_font& font);
// Line breaks of every item go back to the first item's x. 0, or -1 when a glyph lay beyond the strip.
int text_list_draw(const text_item* list, const glyph_strip_font& font);
