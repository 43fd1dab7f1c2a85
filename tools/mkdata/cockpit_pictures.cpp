// The cockpit's small pictures: lit and unlit lamps, digit and symbol strips, display fonts, the
// tapes and attitude-ball textures, the threat scope, the head-up display's strips and lamps, and
// the moving map's symbols.
#include "cockpit_art.h"

#include <algorithm>
#include <cmath>
#include <functional>

using namespace cockpit_art;

namespace {

constexpr float PI = 3.14159265f;

void write_bmp(const mkdata_context& ctx, const std::string& name, const indexed_picture& p) {
    write_data_file(ctx, "cockpit/" + name + ".bmp", bmp_bytes(p, game_palette()));
}

indexed_picture blank_picture(int w, int h, int fill = 0) {
    indexed_picture p;
    p.w = w;
    p.h = h;
    p.px.assign(static_cast<size_t>(w) * h, static_cast<uint8_t>(fill));
    return p;
}

// Quantised, with the canvas's untouched black left as the key colour 0.
indexed_picture keyed(const canvas& c, int first) {
    indexed_picture p = quantise(c, false, first);
    for (size_t i = 0; i < p.px.size(); ++i)
        if (c.px[i].r < 6.0f && c.px[i].g < 6.0f && c.px[i].b < 6.0f) p.px[i] = 0;
    return p;
}

// A lamp lit: its colour glowing behind the lettering, in entries that stay lit at night.
indexed_picture lit_lamp(const mkdata_context& ctx, int w, int h, const std::string& text, colour c) {
    canvas k(w, h, mix(c, {0, 0, 0}, 0.55f));
    k.glow(w * 0.5f, h * 0.5f, std::max(w, h) * 0.7f, c, 0.9f);
    k.frame(0, 0, w, h, mix(c, {255, 255, 255}, 0.5f), mix(c, {0, 0, 0}, 0.6f), 1);
    indexed_picture p = quantise(k, false, FIRST_GLOWING);
    if (!text.empty()) put_text(ctx, p, (w - text_width(text)) / 2, (h - 7) / 2, text, 255);
    return p;
}

// A lamp dark: a smoked lens with its lettering engraved.
indexed_picture dark_lamp(const mkdata_context& ctx, int w, int h, const std::string& text) {
    canvas k(w, h, {44, 40, 36});
    k.frame(0, 0, w, h, {70, 66, 60}, {24, 22, 20}, 1);
    indexed_picture p = quantise(k, false, 1);
    if (!text.empty()) put_text(ctx, p, (w - text_width(text)) / 2, (h - 7) / 2, text, LABEL_GREY);
    return p;
}

// The triangle that points at the display holding the sensor of interest.
indexed_picture soi_marker() {
    canvas k(12, 12, {0, 0, 0});
    k.polygon({{1, 1}, {11, 6}, {1, 11}}, {90, 255, 110});
    return keyed(k, FIRST_GLOWING);
}

// ---- Glyph strips ----

// A 5 by 7 glyph into a cell, its rows stretched to `rows` (7 to 9).
void put_glyph(const mkdata_context& ctx, indexed_picture& p, int x, int y, int character, int ink, int rows = 7) {
    const auto& font = pixel_font(ctx);
    if (character >= 'a' && character <= 'z') character -= 32;
    if (character < 0 || character >= 128) return;
    static const int stretch9[9] = {0, 1, 2, 3, 3, 4, 5, 6, 6};
    static const int stretch8[8] = {0, 1, 2, 3, 3, 4, 5, 6};
    for (int row = 0; row < rows; ++row) {
        const int src = rows == 9 ? stretch9[row] : rows == 8 ? stretch8[row] : row;
        for (int col = 0; col < 5; ++col)
            if (font[static_cast<size_t>(character)][static_cast<size_t>(src)] & (0x10 >> col)) put_pixel(p, x + col, y + row, ink);
    }
}

// The character of a strip cell: digits, letters, then the signs in their fixed places.
int cell_character(int g) {
    if (g < 10) return '0' + g;
    if (g < 36) return 'A' + g - 10;
    static const char signs[] = {'-', '.', '@', '\'', '\\', ':', '<', '>', '+', ' ', ' ', ' ', '?', ' ', ' ', '!'};
    return g - 36 < static_cast<int>(sizeof signs) ? signs[g - 36] : ' ';
}

// The display fonts' special cells, drawn in a cell of w by h: 38 the degree ring, 46 and 47 the
// range arrows up and down, 49 the elevation caret (pointing right), 50 the azimuth caret (pointing up).
bool special_cell(indexed_picture& p, int g, int x, int y, int w, int h, int ink) {
    const int cx = x + w / 2 - 1, cy = y + h / 2 - 1, s = std::max(2, std::min(w, h) / 3);
    switch (g) {
    case 38:
        put_line(p, cx - 1, y, cx + 1, y, ink);
        put_line(p, cx - 1, y + 3, cx + 1, y + 3, ink);
        put_line(p, cx - 2, y + 1, cx - 2, y + 2, ink);
        put_line(p, cx + 2, y + 1, cx + 2, y + 2, ink);
        return true;
    case 46:
    case 47: {
        const int tip = g == 46 ? y : y + h - 2, base = g == 46 ? y + s : y + h - 2 - s;
        put_line(p, cx, y, cx, y + h - 2, ink);
        put_line(p, cx, tip, cx - s, base, ink);
        put_line(p, cx, tip, cx + s, base, ink);
        return true;
    }
    case 49:
        put_line(p, x, cy - s, x + s, cy, ink);
        put_line(p, x + s, cy, x, cy + s, ink);
        return true;
    case 50:
        put_line(p, cx - s, y + h - 2, cx, y + h - 2 - s, ink);
        put_line(p, cx, y + h - 2 - s, cx + s, y + h - 2, ink);
        return true;
    default: return false;
    }
}

// The standby sign: an hourglass in a box.
void standby_cell(indexed_picture& p, int x, int y, int w, int h, int ink) {
    put_line(p, x, y, x + w - 2, y, ink);
    put_line(p, x, y + h - 2, x + w - 2, y + h - 2, ink);
    put_line(p, x, y, x + w - 2, y + h - 2, ink);
    put_line(p, x + w - 2, y, x, y + h - 2, ink);
}

indexed_picture display_font(const mkdata_context& ctx, int cell_w, int cell_h, int cells, int width, int scale, int ink,
                             int standby_cell_at) {
    indexed_picture p = blank_picture(width, cell_h);
    for (int g = 0; g < cells; ++g) {
        const int x = g * cell_w;
        if (x + cell_w > width) break;
        if (g == standby_cell_at) {
            standby_cell(p, x, 0, cell_w, cell_h, ink);
            continue;
        }
        if (special_cell(p, g, x, 0, cell_w, cell_h, ink)) continue;
        const int c = cell_character(g);
        if (scale == 1) {
            put_glyph(ctx, p, x + (cell_w - 5) / 2, (cell_h - 7) / 2, c, ink, 7);
        } else {
            indexed_picture glyph = blank_picture(5, 7);
            put_glyph(ctx, glyph, 0, 0, c, 1);
            const int ox = x + (cell_w - 5 * scale) / 2, oy = (cell_h - 7 * scale) / 2;
            for (int gy = 0; gy < 7 * scale; ++gy)
                for (int gx = 0; gx < 5 * scale; ++gx)
                    if (glyph.at(gx / scale, gy / scale)) put_pixel(p, ox + gx, oy + gy, ink);
        }
    }
    return p;
}

// Digit strips: digit n at column n x cell width, glyph 45 blank; white digits on black cells.
indexed_picture digit_strip(const mkdata_context& ctx, int cell_w, int cell_h, int rows) {
    const int width = (46 * cell_w + 3) & ~3;
    indexed_picture p = blank_picture(width, cell_h);
    for (int d = 0; d < 10; ++d) put_glyph(ctx, p, d * cell_w + (cell_w - 5) / 2, (cell_h - rows) / 2, '0' + d, DIGIT_WHITE, rows);
    return p;
}

// The threat symbols: types 1 to 9 as glyphs 0 to 8, the primary threat's diamond (9), and the
// two flag marks (10: launch arc over the symbol, 11: a bar under it).
indexed_picture threat_symbols(const mkdata_context& ctx) {
    constexpr int INK = 210;
    indexed_picture p = blank_picture(192, 16);
    const char* names[9] = {"S", "2", "3", "5", "6", "8", "A", "U", "F"};
    for (int g = 0; g < 9; ++g) put_glyph(ctx, p, g * 16 + 5, 4, names[g][0], INK, 8);
    const int d = 9 * 16;
    put_line(p, d + 8, 1, d + 14, 7, INK);
    put_line(p, d + 14, 7, d + 8, 13, INK);
    put_line(p, d + 8, 13, d + 2, 7, INK);
    put_line(p, d + 2, 7, d + 8, 1, INK);
    const int a = 10 * 16;
    for (int x = 3; x <= 12; ++x) {
        const float t = (x - 7.5f) / 5.0f;
        put_pixel(p, a + x, static_cast<int>(std::lround(3 - 2 * std::sqrt(std::max(0.0f, 1 - t * t)))) + 2, INK);
    }
    const int b = 11 * 16;
    put_line(p, b + 4, 13, b + 11, 13, INK);
    return p;
}

// Radar contact symbols: cell 0 a raw contact, 1 to 8 track files, 9 the designated target,
// 10 to 17 friendly replies, 18 to 20 ground returns, stationary targets and jammers.
indexed_picture radar_symbols(int q) {
    const int cells = 21, width = (cells * q + 3) & ~3;
    canvas k(width, q, {0, 0, 0});
    const colour ink{60, 255, 90};
    const float h = q * 0.5f, r = q * 0.3f, lw = q >= 30 ? 2.0f : 1.0f;
    for (int g = 0; g < cells; ++g) {
        const float cx = g * q + h - 0.5f, cy = h - 0.5f;
        if (g == 0) k.fill_rect(static_cast<int>(cx - r * 0.6f), static_cast<int>(cy - r * 0.6f), static_cast<int>(r * 1.2f) + 1,
                                static_cast<int>(r * 1.2f) + 1, ink);
        else if (g <= 8) {
            k.line(cx - r, cy - r, cx + r, cy - r, ink, lw);
            k.line(cx + r, cy - r, cx + r, cy + r, ink, lw);
            k.line(cx + r, cy + r, cx - r, cy + r, ink, lw);
            k.line(cx - r, cy + r, cx - r, cy - r, ink, lw);
            const float a = (g - 1) * PI / 4;
            k.line(cx, cy, cx + 1.6f * r * std::sin(a), cy - 1.6f * r * std::cos(a), ink, lw);
        } else if (g == 9) {
            k.polygon({{cx, cy - r * 1.3f}, {cx + r * 1.3f, cy}, {cx, cy + r * 1.3f}, {cx - r * 1.3f, cy}}, ink);
        } else if (g <= 17) {
            for (int s = 0; s < 12; ++s) {
                const float a0 = PI + s * PI / 12, a1 = PI + (s + 1) * PI / 12;
                k.line(cx + r * std::cos(a0), cy + r * std::sin(a0), cx + r * std::cos(a1), cy + r * std::sin(a1), ink, lw);
            }
            const float a = (g - 10) * PI / 4;
            k.line(cx, cy, cx + 1.6f * r * std::sin(a), cy - 1.6f * r * std::cos(a), ink, lw);
        } else if (g == 18) {
            k.polygon({{cx, cy - r}, {cx + r, cy + r}, {cx - r, cy + r}}, ink);
        } else if (g == 19) {
            k.line(cx - r, cy, cx + r, cy, ink, lw);
            k.line(cx, cy - r, cx, cy + r, ink, lw);
        } else {
            for (int s = 0; s < 4; ++s) k.line(cx - r + s * r * 0.66f, cy + r, cx - r + s * r * 0.66f + r * 0.3f, cy - r, ink, lw);
        }
    }
    return keyed(k, FIRST_GLOWING);
}

// Data-link tracks: 0 to 7 friends (circles), 8 to 15 hostiles (diamonds), 16 to 23 unknowns
// (squares), each with a heading tick in one of eight directions; 24 "O" the ownship, 25 "P" a point.
indexed_picture jtids_symbols(int q, int width) {
    canvas k(width, q, {0, 0, 0});
    const float h = q * 0.5f, r = q * 0.28f, lw = q >= 30 ? 2.0f : 1.0f;
    const colour friendly{90, 180, 255}, hostile{255, 80, 60}, unknown{255, 220, 80}, own{60, 255, 90};
    for (int g = 0; g < 27; ++g) {
        const float cx = g * q + h - 0.5f, cy = h - 0.5f;
        const float a = (g % 8) * PI / 4;
        auto tick = [&](colour c) { k.line(cx + r * std::sin(a), cy - r * std::cos(a), cx + 1.7f * r * std::sin(a), cy - 1.7f * r * std::cos(a), c, lw); };
        if (g < 8) {
            for (int s = 0; s < 16; ++s) {
                const float a0 = s * PI / 8, a1 = (s + 1) * PI / 8;
                k.line(cx + r * std::cos(a0), cy + r * std::sin(a0), cx + r * std::cos(a1), cy + r * std::sin(a1), friendly, lw);
            }
            tick(friendly);
        } else if (g < 16) {
            const std::vector<std::array<float, 2>> d = {{cx, cy - r}, {cx + r, cy}, {cx, cy + r}, {cx - r, cy}};
            for (int s = 0; s < 4; ++s) k.line(d[s][0], d[s][1], d[(s + 1) % 4][0], d[(s + 1) % 4][1], hostile, lw);
            tick(hostile);
        } else if (g < 24) {
            k.line(cx - r, cy - r, cx + r, cy - r, unknown, lw);
            k.line(cx + r, cy - r, cx + r, cy + r, unknown, lw);
            k.line(cx + r, cy + r, cx - r, cy + r, unknown, lw);
            k.line(cx - r, cy + r, cx - r, cy - r, unknown, lw);
            tick(unknown);
        } else if (g == 24) {
            k.polygon({{cx, cy - r * 1.4f}, {cx + r, cy + r}, {cx, cy + r * 0.4f}, {cx - r, cy + r}}, own);
        } else if (g == 25) {
            k.line(cx - r, cy, cx + r, cy, own, lw);
            k.line(cx, cy - r, cx, cy + r, own, lw);
            for (int s = 0; s < 16; ++s) {
                const float a0 = s * PI / 8, a1 = (s + 1) * PI / 8;
                k.line(cx + r * 0.6f * std::cos(a0), cy + r * 0.6f * std::sin(a0), cx + r * 0.6f * std::cos(a1),
                       cy + r * 0.6f * std::sin(a1), own, lw);
            }
        }
    }
    return keyed(k, FIRST_GLOWING);
}

// The moving map's 70 symbols of 20 by 20, key colour the strip's first pixel.
indexed_picture map_symbols(const mkdata_context& ctx) {
    canvas k(1400, 20, {0, 0, 0});
    const colour force[4] = {{235, 235, 235}, {100, 170, 255}, {255, 80, 60}, {255, 215, 80}};
    auto heading_of = [](int q) { return q * PI / 2; };
    for (int n = 0; n < 70; ++n) {
        const float cx = n * 20 + 9.5f, cy = 9.5f;
        if (n < 16) {
            draw_fighter(k, cx, cy, 15.0f, heading_of(n % 4), force[n < 4 ? 0 : 1 + (n - 4) / 4]);
        } else if (n < 40) {
            const int f = n < 28 ? (n - 16) / 4 : (n - 28) / 4;
            const colour c = force[f < 1 ? 0 : std::min(f, 3)];
            const float a = heading_of(n % 4);
            if (n < 28) k.fill_rect(static_cast<int>(cx - 4), static_cast<int>(cy - 4), 9, 9, c);
            else k.polygon({{cx - 6, cy - 2}, {cx + 6, cy - 2}, {cx + 4, cy + 3}, {cx - 4, cy + 3}}, c);
            k.line(cx, cy, cx + 7 * std::sin(a), cy - 7 * std::cos(a), c, 1.2f);
        } else if (n < 43) {
            k.line(cx - 7, cy + 3, cx + 7, cy - 3, force[n - 39], 2.5f);
            k.disc(cx, cy, 3, force[n - 39]);
        } else if (n < 47) {
            k.polygon({{cx - 7, cy}, {cx - 4, cy - 3}, {cx + 7, cy - 3}, {cx + 7, cy + 3}, {cx - 4, cy + 3}}, force[n - 43]);
        } else if (n < 50) {
            k.polygon({{cx, cy - 7}, {cx + 7, cy + 6}, {cx - 7, cy + 6}}, force[n - 46]);
        } else if (n < 54) {
            k.disc(cx, cy, 4, force[n == 53 ? 3 : 0]);
        } else if (n == 54) {
            for (int s = 0; s < 24; ++s) {
                const float a0 = s * PI / 12, a1 = (s + 1) * PI / 12;
                k.line(cx + 8.5f * std::cos(a0), cy + 8.5f * std::sin(a0), cx + 8.5f * std::cos(a1), cy + 8.5f * std::sin(a1),
                       {255, 220, 60}, 1.5f);
            }
        } else if (n >= 56 && n < 60) {
            draw_fighter(k, cx, cy, 17.0f, heading_of(n - 56), {80, 255, 120});
        } else if (n >= 60) {
            k.disc(cx, cy, 7.5f, {30, 30, 36});
            k.line(cx - 7, cy, cx + 7, cy, {30, 30, 36}, 0.5f);
        }
    }
    indexed_picture p = keyed(k, 1);
    for (int n = 60; n < 70; ++n) {
        const std::string text = std::to_string(n - 59);
        put_text(ctx, p, n * 20 + 10 - text_width(text) / 2, 7, text, 212);
    }
    p.at(0, 0) = 0;
    return p;
}

// ---- Tapes and ball textures ----

// The angle-of-attack tape: 5 rows a degree, the index at picture row 210 - 5 aoa.
indexed_picture aoa_tape(const mkdata_context& ctx) {
    indexed_picture p = blank_picture(20, 330, 16);
    for (int a = -24; a <= 42; ++a) {
        const int y = 210 - 5 * a;
        if (y < 0 || y >= p.h) continue;
        const bool major = a % 5 == 0;
        put_line(p, major ? 11 : 15, y, 19, y, SCALE_WHITE);
        if (major && a >= -15 && a <= 35) {
            const std::string t = std::to_string(std::abs(a));
            put_text(ctx, p, 1, y - 3, t.size() > 1 ? t : " " + t, a < 0 ? 221 : SCALE_WHITE);
        }
    }
    // The approach band from 11 to 15 degrees.
    for (int y = 210 - 75; y <= 210 - 55; ++y) put_pixel(p, 10, y, 218);
    return p;
}

// The vertical-speed tape: 400 ft/min a row, the index at picture row 299 - v / 400.
indexed_picture vvi_tape(const mkdata_context& ctx) {
    indexed_picture p = blank_picture(20, 582, 16);
    for (int k = -24; k <= 24; ++k) {
        const int y = 299 - k * 12;
        if (y < 0 || y >= p.h) continue;
        const bool major = k % 2 == 0;   // every 10000 ft/min, a short tick each 5000
        put_line(p, major ? 11 : 15, y, 19, y, SCALE_WHITE);
        if (major && k != 0) put_text(ctx, p, 0, y - 3, std::to_string(std::abs(k / 2)), k > 0 ? SCALE_WHITE : 221);
    }
    put_text(ctx, p, 3, 296, "0", SCALE_WHITE);
    return p;
}

indexed_picture ball_texture(bool sky) {
    canvas k(61, 61, {0, 0, 0});
    for (int y = 0; y < 61; ++y)
        for (int x = 0; x < 61; ++x) {
            const float t = y / 60.0f;
            k.at(x, y) = sky ? mix({40, 110, 200}, {120, 180, 240}, t) : mix({150, 100, 50}, {90, 56, 26}, t);
        }
    indexed_picture p = quantise(k, true, 1);
    // Pitch lines every 10 degrees of the large ball (30 rows = 90 degrees).
    for (int k2 = -2; k2 <= 2; ++k2) {
        if (k2 == 0) continue;
        const int y = 30 + k2 * 10;
        for (int x = 20; x <= 40; ++x) put_pixel(p, x, y, sky ? 212 : 16);
    }
    return p;
}

// ---- The head-up display's pictures ----

// The head-up display font: the strip's 49 glyphs of 6 by 10, the exclamation mark in cell 51
// and, at columns 322 to 334, the flight-path symbol centred on its pixel (6, 5).
indexed_picture hud_font(const mkdata_context& ctx) {
    indexed_picture p = blank_picture(336, 10);
    for (int g = 0; g < 49; ++g) {
        if (special_cell(p, g, g * 6, 0, 6, 8, HUD_INK)) continue;
        put_glyph(ctx, p, g * 6, 0, cell_character(g), HUD_INK);
    }
    constexpr int EXCLAMATION_CELL = 51;
    put_glyph(ctx, p, EXCLAMATION_CELL * 6, 0, cell_character(EXCLAMATION_CELL), HUD_INK);
    const int ox = 322, cy = 5;
    for (int a = 0; a < 24; ++a) {
        const float t = a * PI / 12;
        put_pixel(p, ox + 6 + static_cast<int>(std::lround(3 * std::cos(t))), cy + static_cast<int>(std::lround(3 * std::sin(t))), HUD_INK);
    }
    put_line(p, ox, cy, ox + 2, cy, HUD_INK);
    put_line(p, ox + 10, cy, ox + 12, cy, HUD_INK);
    put_line(p, ox + 6, cy - 5, ox + 6, cy - 3, HUD_INK);
    return p;
}

indexed_picture hud_vvi_scale() {
    indexed_picture p = blank_picture(8, 52);
    for (int y = 0; y < 51; y += 5) put_line(p, y % 25 == 0 ? 0 : 3, y, 6, y, HUD_INK);
    put_line(p, 7, 0, 7, 50, HUD_INK);
    return p;
}

// The tapes' strip: a long tick every 20 rows and a short one between. The long ticks sit on the
// rows 8 mod 20, where the tapes' labels centre (the painters copy from row 40 - offset and put
// the label of the current value 28 rows down, on the index line).
indexed_picture hud_tape_strip() {
    indexed_picture p = blank_picture(12, 128);
    for (int y = 8; y < 128; y += 10) put_line(p, (y - 8) % 20 == 0 ? 2 : 7, y, 11, y, HUD_INK);
    return p;
}

indexed_picture gear_warning(const mkdata_context& ctx) {
    indexed_picture p = blank_picture(56, 32);
    put_line(p, 0, 0, 53, 0, HUD_INK);
    put_line(p, 0, 31, 53, 31, HUD_INK);
    put_line(p, 0, 0, 0, 31, HUD_INK);
    put_line(p, 53, 0, 53, 31, HUD_INK);
    put_text(ctx, p, 27 - text_width("GEAR", 2) / 2, 9, "GEAR", HUD_INK, 2);
    return p;
}

// The angle-of-attack indexer: the fast chevron (down), the on-speed ring (zero), the slow
// chevron (up); lit in their colours, unlit as dark lenses.
indexed_picture indexer_lamp(int kind, bool lit) {
    const colour c = kind == 1 ? colour{90, 255, 110} : colour{255, 170, 40};
    canvas k(AOA_LAMP_W, AOA_LAMP_H, {30, 30, 32});
    const colour ink = lit ? c : colour{70, 66, 60};
    const float w = AOA_LAMP_W, h = AOA_LAMP_H;
    if (kind == 0) k.polygon({{2, 3}, {w / 2, h - 3}, {w - 2, 3}, {w - 5, 3}, {w / 2, h - 8}, {5, 3}}, ink);
    else if (kind == 2) k.polygon({{2, h - 3}, {w / 2, 3}, {w - 2, h - 3}, {w - 5, h - 3}, {w / 2, 8}, {5, h - 3}}, ink);
    else {
        k.disc(w / 2, h / 2, 6, ink);
        k.disc(w / 2, h / 2, 3.5f, {30, 30, 32});
    }
    if (lit) k.glow(w / 2, h / 2, w * 0.6f, c, 0.3f);
    return quantise(k, false, lit ? FIRST_GLOWING : 1);
}

}  // namespace

void generate_cockpit_pictures(const mkdata_context& ctx) {
    for (const lamp_desc& l : instrument_lamps()) {
        const std::string name = l.name;
        write_bmp(ctx, name, name == "mfd_soi" ? soi_marker() : lit_lamp(ctx, l.w, l.h, l.label, l.lit));
    }
    for (const rwr_lamp_desc& l : rwr_lamps()) {
        write_bmp(ctx, l.name, lit_lamp(ctx, l.lw, l.lh, l.label, l.lit));
        write_bmp(ctx, std::string("m") + l.name, dark_lamp(ctx, l.w, l.h, l.label));
    }
    indexed_picture scope = blank_picture(RWR_SCOPE_RECT.w, RWR_SCOPE_RECT.h);
    rwr_scope_face(scope, 0, 0);
    write_bmp(ctx, "rwrmask", scope);

    write_bmp(ctx, "mfdfnt8", display_font(ctx, 6, 8, 58, 348, 1, pal::MFD_GREEN, 56));
    write_bmp(ctx, "white10", digit_strip(ctx, 7, 10, 9));
    write_bmp(ctx, "white8", digit_strip(ctx, 6, 8, 7));
    write_bmp(ctx, "gr8rwr", threat_symbols(ctx));
    write_bmp(ctx, "mfdfnt10", display_font(ctx, 7, 10, 51, 360, 1, pal::MFD_GREEN, -1));
    write_bmp(ctx, "mfdfnt27", display_font(ctx, 18, 27, 49, 896, 3, pal::MFD_GREEN, 48));
    write_bmp(ctx, "radar", radar_symbols(15));
    write_bmp(ctx, "bradar", radar_symbols(30));
    write_bmp(ctx, "jtids", jtids_symbols(15, 408));
    write_bmp(ctx, "bjtids", jtids_symbols(30, 812));
    // The briefing map numbers its symbols as the moving map does, so one strip serves both.
    const indexed_picture symbols = map_symbols(ctx);
    write_bmp(ctx, "mmd_icon", symbols);
    write_data_file(ctx, "bmps/missicon.bmp", bmp_bytes(symbols, game_palette()));

    write_bmp(ctx, "aoa_ind", aoa_tape(ctx));
    write_bmp(ctx, "vvi", vvi_tape(ctx));
    write_bmp(ctx, "adiyelow", ball_texture(false));
    write_bmp(ctx, "adiblue", ball_texture(true));

    write_bmp(ctx, "hudfnt8", hud_font(ctx));
    write_bmp(ctx, "hudvvtpg", hud_vvi_scale());
    write_bmp(ctx, "hudsptpg", hud_tape_strip());
    write_bmp(ctx, "hudwarn", gear_warning(ctx));
    const char* indexer[3] = {"aoadown", "aoazero", "aoaup"};
    for (int kind = 0; kind < 3; ++kind) {
        write_data_file(ctx, std::string("cockpit/") + indexer[kind] + ".lbm",
                        ilbm_bytes(indexer_lamp(kind, true), game_palette(), true, true));
        write_bmp(ctx, std::string("m") + indexer[kind], indexer_lamp(kind, false));
    }
    write_data_file(ctx, "cockpit/nws.lbm", ilbm_bytes(lit_lamp(ctx, NWS_LAMP_W, NWS_LAMP_H, "NWS", {90, 255, 110}), game_palette(), true, true));
    write_bmp(ctx, "mnws", dark_lamp(ctx, NWS_LAMP_W, NWS_LAMP_H, "NWS"));
}
