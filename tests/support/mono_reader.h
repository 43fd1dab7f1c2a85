// Reading the monochrome monitor's text back from its pixels by matching the 8 by 8 font at each cell.
#pragma once

#include "view/mono.h"

#include <functional>
#include <string>

// Whether the pixel (x, y) is lit.
using mono_pixel_source = std::function<bool(int x, int y)>;

inline constexpr const char* MONO_FONT_CHARACTERS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ.-+:'\"<>@ ";

// The character whose glyph the cell at (x, y) shows, lit on dark or (in a highlighted cell)
// dark on lit; '?' when no glyph matches.
inline char mono_read_cell(const mono_pixel_source& lit, int x, int y) {
    uint8_t rows[8] = {};
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if (lit(x + c, y + r)) rows[r] = static_cast<uint8_t>(rows[r] | (0x80 >> c));
    for (const char* p = MONO_FONT_CHARACTERS; *p != '\0'; ++p) {
        const uint8_t* g = mono_glyph(*p);
        bool plain = true, inverted = true;
        for (int r = 0; r < 8; ++r) {
            plain = plain && rows[r] == g[r];
            inverted = inverted && rows[r] == static_cast<uint8_t>(~g[r]);
        }
        if (plain || inverted) return *p;
    }
    return '?';
}

// Whether the cell at (x, y) is a highlighted one: every glyph keeps its bottom row dark, so
// there a highlighted cell is lit across.
inline bool mono_cell_inverted(const mono_pixel_source& lit, int x, int y) {
    for (int c = 0; c < 8; ++c)
        if (!lit(x + c, y + 7)) return false;
    return true;
}

// `count` cells from (x, y), 10 pixels apart, to the right (direction 0) or downward (1).
inline std::string mono_read_text(const mono_pixel_source& lit, int x, int y, int count, int direction = 0) {
    std::string s;
    for (int i = 0; i < count; ++i)
        s += mono_read_cell(lit, direction == 0 ? x + 10 * i : x, direction == 0 ? y : y + 10 * i);
    return s;
}
