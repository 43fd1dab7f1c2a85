// Text of the cockpit's glyph-strip fonts found on a screen dump: the head-up display's and the
// displays' small fonts of the generated game, and whether a text stands in an area of the screen.
#pragma once

#include "cockpit_panels.h"
#include "frame/glyph_text.h"
#include "glyph_reader.h"
#include "screen_dump.h"

#include <cstdint>
#include <string>
#include <vector>

// A glyph strip of the generated game with its pixels.
struct game_strip {
    std::vector<uint8_t> px;
    glyph_strip_font font{};
};

inline game_strip game_font(const char* name) {
    constexpr int GLYPH_WIDTH = 6;   // both the head-up display's and the displays' small font
    game_strip s;
    int w = 0, h = 0;
    s.px = generated_picture(name, &w, &h);
    s.font = {GLYPH_WIDTH, h, w, 0, s.px.data()};
    return s;
}

inline const game_strip& hud_font() {
    static const game_strip s = game_font("cd:cockpit\\hudfnt8.bmp");
    return s;
}
inline const game_strip& display_font() {
    static const game_strip s = game_font("cd:cockpit\\mfdfnt8.bmp");
    return s;
}

struct screen_area {
    int x0, y0, x1, y1;
};
inline constexpr screen_area HUD_GLASS{205, 35, 440, 235};

// Whether the text stands anywhere in the area, each glyph inked whatever lies behind it.
inline bool shows(const screen_dump& d, const game_strip& s, const std::string& text, const screen_area& a) {
    const glyph_strip_font& f = s.font;
    const int width = f.glyph_width * static_cast<int>(text.size());
    for (int y = a.y0; y + f.glyph_height <= a.y1; ++y)
        for (int x = a.x0; x + width <= a.x1; ++x) {
            bool all = true;
            for (size_t i = 0; i < text.size() && all; ++i) {
                const int cell_x = x + static_cast<int>(i) * f.glyph_width;
                all = text[i] == ' ' || glyph_cell_inked(d.px.data(), f, glyph_index(text[i]), cell_x, y);
            }
            if (all) return true;
        }
    return false;
}
