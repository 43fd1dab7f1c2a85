// The fonts: the Control Center's glyph-row fonts with their ".dat" tables.
#include "picture.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>
#include <stdexcept>

namespace {

struct gui_font {
    const char* name;
    face f;
    int pixel_height;
    colour ink;
};

// Fonts whose glyphs are drawn by hand, in data/fonts: no face draws eighteen W at a readable
// height in the room their fields give a name. The first font labels the name fields, 105 pixels
// wide for 18 characters; the grey one the main page's status panel, whose pilot line holds the
// longest rank and 18 characters in 154 pixels.
struct drawn_font {
    const char* name;
    const char* source;
    int rows;
    int widest;   // columns
    colour ink;
};
constexpr drawn_font DRAWN_FONTS[] = {
    {"euro", "fonts/euro.txt", 12, 4, {236, 214, 150}},
    {"eurogrey", "fonts/eurogrey.txt", 9, 5, {156, 156, 160}},
};

const gui_font GUI_FONTS[] = {
    {"weapons", face::sans_condensed_bold, 12, {230, 232, 236}},
    {"courier", face::mono, 13, {232, 232, 232}},               {"cour_red", face::mono, 13, {255, 86, 60}},
    {"cour_grn", face::mono, 13, {96, 255, 128}},               {"cour_blu", face::mono, 13, {120, 170, 255}},
};

void write_font_files(const mkdata_context& ctx, const char* name, const indexed_picture& p, const std::string& table) {
    write_data_file(ctx, std::string("bmps/") + name + ".bmp", bmp_bytes(p, game_palette()));
    write_data_file(ctx, std::string("bmps/") + name + ".dat", table);
}

// A drawn font's glyphs by character: rows of '#' (lit) and '.'.
std::map<char, std::vector<std::string>> drawn_glyphs(const mkdata_context& ctx, const drawn_font& font) {
    std::map<char, std::vector<std::string>> glyphs;
    std::istringstream in(read_source_file(ctx, font.source));
    std::string line;
    std::vector<std::string>* current = nullptr;
    while (std::getline(in, line)) {
        if (line.rfind("glyph ", 0) == 0 && line.size() == 7) {
            current = &glyphs[line[6]];
            continue;
        }
        if (current == nullptr || line.empty() || line.find_first_not_of("#.") != std::string::npos) continue;
        current->push_back(line);
    }
    for (int c = 33; c <= 126; ++c) {
        const auto it = glyphs.find(static_cast<char>(c));
        const std::string which = std::string("data/") + font.source + ": the glyph '" + static_cast<char>(c) + "'";
        if (it == glyphs.end()) throw std::runtime_error(which + " is missing");
        const std::vector<std::string>& rows = it->second;
        if (rows.size() != static_cast<size_t>(font.rows))
            throw std::runtime_error(which + " needs " + std::to_string(font.rows) + " rows");
        for (const std::string& r : rows)
            if (r.size() != rows[0].size() || r.size() > static_cast<size_t>(font.widest))
                throw std::runtime_error(which + " has rows of other widths or wider than " + std::to_string(font.widest));
    }
    return glyphs;
}

// One row of the drawn glyphs, a blank column after each; a stroke's right-hand neighbour, when
// blank, takes the darker edge colour, which gives the one-pixel strokes the weight of the bold
// faces beside them.
void write_drawn_font(const mkdata_context& ctx, const drawn_font& font) {
    const auto glyphs = drawn_glyphs(ctx, font);
    int width = 1;   // column 0 stays key colour
    for (int c = 33; c <= 126; ++c) width += static_cast<int>(glyphs.at(static_cast<char>(c))[0].size()) + 1;
    indexed_picture p;
    p.w = width;
    p.h = font.rows;
    p.px.assign(static_cast<size_t>(width) * p.h, pal::BLACK);
    const uint8_t full = static_cast<uint8_t>(nearest_index(font.ink, 1));
    const uint8_t edge = static_cast<uint8_t>(nearest_index(mix(font.ink, {0, 0, 0}, 0.45f), 1));
    std::string table;
    int pen = 1;
    for (int c = 33; c <= 126; ++c) {
        const std::vector<std::string>& rows = glyphs.at(static_cast<char>(c));
        const int w = static_cast<int>(rows[0].size());
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < w; ++x)
                if (rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '#') p.at(pen + x, y) = full;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < w; ++x)
                if (p.at(pen + x, y) == full && p.at(pen + x + 1, y) == pal::BLACK) p.at(pen + x + 1, y) = edge;
        char line[32];
        std::snprintf(line, sizeof line, "%c %d %d\n", c, pen, pen + w + 1);
        table += line;
        pen += w + 1;
    }
    write_font_files(ctx, font.name, p, table);
}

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
    write_font_files(ctx, font.name, tight, table);
}

}  // namespace

void generate_fonts(const mkdata_context& ctx) {
    for (const drawn_font& font : DRAWN_FONTS) write_drawn_font(ctx, font);
    for (const gui_font& font : GUI_FONTS) write_gui_font(ctx, font);
}
