// Glyph-strip text: the character-to-glyph map, and lists of strings drawn into the back buffer
// from a strip of equal-width glyphs. The panels of the frame and the cockpit's displays use it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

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

// Whether a character reads as itself in the panels' and displays' fonts: a blank, or a glyph
// that shows that very character (a letter in either case, as both share one). Not so for a
// character without a glyph (drawn as a blank), for "_" and code 7 (they share "<" and "\"), for
// "@" (the display fonts draw a degree ring in its cell) nor for a line end.
bool glyph_draws_itself(int character);
// Whether every character of a text reads as itself: a text that fails misleads the player, as
// "QM_EXP.DAT" drawn "QM<EXP.DAT" names a file that is not there.
bool glyph_text_faithful(std::string_view text);
// A text as the fonts show it, for saying what a player would read: letters in capitals, a
// character without a glyph as a blank, one that shares a glyph as the character it shows, "@"
// as a degree sign (UTF-8), a line end as "|".
std::string glyph_text_as_drawn(std::string_view text);
// A player's own text (a pilot's name, a line of his files) in a form that reads as itself: each
// character without a glyph of its own becomes "?", the font's sign for what it cannot show, so
// the player sees that something stands there and where; the bytes of one UTF-8 character ("é")
// make one "?", as he typed one character. Everything else is kept as it is.
std::string glyph_text_of_players(std::string_view text);
// The system's words for a fault (a disc's, a file's) in that form: they may hold a "/"
// ("INPUT/OUTPUT ERROR"), which the fonts have no glyph for and which a hyphen says as well.
std::string glyph_text_of_system(std::string text);
// Draws one text from (x, y); a line break goes back to line_x. False when a glyph lies beyond
// the strip, which ends the drawing of the whole list the text belongs to.
bool glyph_text_draw(const char* text, int x, int y, int line_x, const glyph_strip_font& font);
// Line breaks of every item go back to the first item's x. 0, or -1 when a glyph lay beyond the strip.
int text_list_draw(const text_item* list, const glyph_strip_font& font);
