// The fonts: the Control Center's glyph-row fonts with their ".dat" tables.
#include "picture.h"

#include <algorithm>
#include <cstdio>

namespace {

struct gui_font {
    const char* name;
    face f;
    int pixel_height;
    colour ink;
};

const gui_font GUI_FONTS[] = {
    {"euro", face::sans_condensed_bold, 13, {236, 214, 150}},  {"weapons", face::sans_condensed_bold, 12, {230, 232, 236}},
    {"courier", face::mono, 13, {232, 232, 232}},               {"cour_red", face::mono, 13, {255, 86, 60}},
    {"cour_grn", face::mono, 13, {96, 255, 128}},               {"cour_blu", face::mono, 13, {120, 170, 255}},
    {"eurogrey", face::sans_condensed_bold, 9, {156, 156, 160}},
};

// One row of glyphs on the key colour 0 (the picture's top-left pixel), and the table of
// each character's first and last column.
void write_gui_font(const mkdata_context& ctx, const gui_font& font) {
    int ascent = 0;
    const int height = face_line_height(ctx, font.f, font.pixel_height, &ascent);
    std::vector<glyph_cell> cells;
    int width = 1;   // column 0 stays key colour whatever the first glyph does
    for (int c = 33; c <= 126; ++c) {
        cells.push_back(render_glyph(ctx, font.f, font.pixel_height, static_cast<char>(c)));
        width += std::max(cells.back().advance, 1);
    }
    indexed_picture p;
    p.w = width;
    p.h = height;
    p.px.assign(static_cast<size_t>(width) * height, pal::BLACK);
    const int full = nearest_index(font.ink, 1);
    const int edge = nearest_index(mix(font.ink, {0, 0, 0}, 0.45f), 1);
    std::string table;
    int pen = 1;
    for (int c = 33; c <= 126; ++c) {
        const glyph_cell& g = cells[static_cast<size_t>(c - 33)];
        const int advance = std::max(g.advance, 1);
        for (int y = 0; y < g.mask.h; ++y)
            for (int x = 0; x < g.mask.w; ++x) {
                int tx = pen + g.left + x, ty = ascent - g.mask.baseline + y;
                // A glyph keeps to its own columns, so the table's columns hold all of it.
                if (tx < pen || tx >= pen + advance || ty < 0 || ty >= height) continue;
                float a = g.mask.at(x, y);
                if (a >= 0.5f) p.at(tx, ty) = static_cast<uint8_t>(full);
                else if (a >= 0.2f && p.at(tx, ty) == pal::BLACK) p.at(tx, ty) = static_cast<uint8_t>(edge);
            }
        char line[32];
        std::snprintf(line, sizeof line, "%c %d %d\n", c, pen, pen + advance);
        table += line;
        pen += advance;
    }
    // The face's line gap would only push rows of labels apart: keep the rows that hold ink.
    int top = 0, bottom = height - 1;
    auto row_has_ink = [&](int y) {
        for (int x = 0; x < p.w; ++x)
            if (p.at(x, y) != pal::BLACK) return true;
        return false;
    };
    while (top < bottom && !row_has_ink(top)) ++top;
    while (bottom > top && !row_has_ink(bottom)) --bottom;
    indexed_picture tight;
    tight.w = p.w;
    tight.h = bottom - top + 1;
    tight.px.assign(p.px.begin() + static_cast<std::ptrdiff_t>(top) * p.w,
                    p.px.begin() + static_cast<std::ptrdiff_t>(bottom + 1) * p.w);
    write_data_file(ctx, std::string("bmps/") + font.name + ".bmp", bmp_bytes(tight, game_palette()));
    write_data_file(ctx, std::string("bmps/") + font.name + ".dat", table);
}

}  // namespace

void generate_fonts(const mkdata_context& ctx) {
    for (const gui_font& font : GUI_FONTS) write_gui_font(ctx, font);
}
