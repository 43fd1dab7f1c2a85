// Reads glyph-strip text and symbol cells back out of a 640-wide 8-bit picture (the back buffer
// or a screen dump), so tests can say which text stands where.
#pragma once

#include "frame/glyph_text.h"

#include <cstdint>
#include <string>

// Whether the cell's picture stands with its top-left corner at (x, y): every ink pixel of the
// cell is there and every key pixel shows the background.
inline bool glyph_cell_matches(const uint8_t* picture, const glyph_strip_font& f, int cell, int x, int y, int background) {
    if (cell < 0 || (cell + 1) * f.glyph_width > f.strip_width) return false;
    bool ink = false;
    for (int r = 0; r < f.glyph_height; ++r)
        for (int c = 0; c < f.glyph_width; ++c) {
            const int px = x + c, py = y + r;
            if (px < 0 || px >= 640 || py < 0 || py >= 480) return false;
            const uint8_t s = f.pixels[r * f.strip_width + cell * f.glyph_width + c];
            const uint8_t d = picture[py * 640 + px];
            if (s != f.key) {
                ink = true;
                if (d != s) return false;
            } else if (d != background) {
                return false;
            }
        }
    return ink;
}

// Whether every ink pixel of the cell is at (x, y), whatever lies around it.
inline bool glyph_cell_inked(const uint8_t* picture, const glyph_strip_font& f, int cell, int x, int y) {
    if (cell < 0 || (cell + 1) * f.glyph_width > f.strip_width) return false;
    for (int r = 0; r < f.glyph_height; ++r)
        for (int c = 0; c < f.glyph_width; ++c) {
            const uint8_t s = f.pixels[r * f.strip_width + cell * f.glyph_width + c];
            if (s == f.key) continue;
            const int px = x + c, py = y + r;
            if (px < 0 || px >= 640 || py < 0 || py >= 480 || picture[py * 640 + px] != s) return false;
        }
    return true;
}

inline char glyph_cell_character(int cell) {
    if (cell >= 0 && cell <= 9) return static_cast<char>('0' + cell);
    if (cell >= 10 && cell <= 35) return static_cast<char>('A' + cell - 10);
    switch (cell) {
    case 36: return '-';
    case 37: return '.';
    case 38: return '@';
    case 39: return '\'';
    case 41: return ':';
    case 42: return '<';
    case 43: return '>';
    case 44: return '+';
    default: return '?';
    }
}

// The text of n cells from (x, y): a blank cell reads ' ', a cell no glyph matches '?'. Lower-case
// letters draw the capitals' glyphs, so they read as capitals.
inline std::string read_glyph_text(const uint8_t* picture, const glyph_strip_font& f, int x, int y, int n, int background) {
    std::string text;
    for (int i = 0; i < n; ++i) {
        const int cx = x + i * f.glyph_width;
        bool blank = true;
        for (int r = 0; r < f.glyph_height && blank; ++r)
            for (int c = 0; c < f.glyph_width && blank; ++c)
                blank = cx + c >= 0 && cx + c < 640 && y + r >= 0 && y + r < 480 && picture[(y + r) * 640 + cx + c] == background;
        if (blank) {
            text += ' ';
            continue;
        }
        char found = '?';
        for (int cell = 0; cell <= 44 && found == '?'; ++cell)
            if (glyph_cell_character(cell) != '?' && glyph_cell_matches(picture, f, cell, cx, y, background))
                found = glyph_cell_character(cell);
        text += found;
    }
    return text;
}
