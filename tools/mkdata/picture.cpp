// Pictures drawn by code: palette, canvas operations, quantising, text and the BMP/IFF writers.
#include "picture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>
#include <stdexcept>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace {

// Spreads the stops evenly over 0 to 1 and mixes the two on either side of t. With five stops, t =
// 0.6 gives 2.4, so stops 2 and 3 are mixed at 0.4. At t = 1 the index is held at the
// second-to-last stop, giving stops 3 and 4 at weight 1, which is the last stop exactly. At least
// two stops are needed.
colour ramp(const std::vector<colour>& stops, float t) {
    t = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(stops.size() - 1);
    size_t i = std::min(static_cast<size_t>(t), stops.size() - 2);
    return mix(stops[i], stops[i + 1], t - static_cast<float>(i));
}

// Writes count entries starting at first, so the first entry takes the first stop and the last
// entry the last stop. With count 32, entry 31 reads the ramp at t = 1. A single entry takes the
// first stop. Channels are rounded to the nearest byte.
void fill_ramp(palette_table& p, int first, int count, const std::vector<colour>& stops) {
    for (int i = 0; i < count; ++i) {
        colour c = ramp(stops, count == 1 ? 0.0f : static_cast<float>(i) / static_cast<float>(count - 1));
        p[static_cast<size_t>(first + i)] = {static_cast<uint8_t>(std::lround(c.r)), static_cast<uint8_t>(std::lround(c.g)),
                                             static_cast<uint8_t>(std::lround(c.b))};
    }
}

// Entry 0 stays black. Each ramp or single entry fills the indices its pal constant names. Later
// writes replace earlier ones at the same index, so the order of these lines matters.
palette_table make_palette() {
    palette_table p{};
    p[0] = {0, 0, 0};
    fill_ramp(p, pal::GREY0, 32, {{8, 8, 8}, {255, 255, 255}});
    fill_ramp(p, pal::SKY0, 32, {{6, 10, 36}, {30, 60, 130}, {90, 145, 215}, {170, 205, 240}, {225, 238, 252}});
    fill_ramp(p, pal::WARM0, 32, {{40, 8, 16}, {140, 30, 24}, {230, 100, 30}, {255, 190, 80}, {255, 245, 210}});
    fill_ramp(p, pal::GREEN0, 32, {{6, 20, 8}, {30, 66, 26}, {80, 126, 54}, {168, 196, 116}});
    fill_ramp(p, pal::EARTH0, 32, {{20, 14, 8}, {76, 54, 32}, {146, 108, 70}, {222, 196, 150}});
    fill_ramp(p, pal::STEEL0, 16, {{16, 20, 28}, {70, 80, 96}, {160, 170, 188}});
    fill_ramp(p, pal::MAUVE0, 15, {{34, 18, 44}, {96, 56, 104}, {176, 120, 160}, {236, 176, 176}});
    p[pal::CURSOR] = {255, 255, 160};
    fill_ramp(p, pal::RED0, 10, {{60, 0, 0}, {180, 20, 16}, {255, 80, 56}});
    p[pal::MAIN_FILL] = {24, 32, 56};
    fill_ramp(p, pal::SLATE0, 4, {{40, 52, 80}, {130, 146, 180}});
    p[pal::DARK_FILL] = {32, 28, 24};
    p[209] = {0, 60, 0};
    p[pal::MFD_GREEN] = {60, 255, 90};
    // Covers indices 211 through 222. Several of these are replaced one by one further down.
    fill_ramp(p, 211, 12, {{0, 34, 6}, {40, 140, 50}, {160, 255, 160}});
    p[pal::HUD_GREEN] = {96, 255, 128};
    p[pal::PROGRESS] = {255, 176, 32};
    fill_ramp(p, pal::TEAL0, 15, {{0, 28, 36}, {20, 100, 120}, {160, 236, 236}});
    // Glowing colours for the flight's lights, sun, flames and explosions.
    fill_ramp(p, pal::GLOW0, 15, {{200, 80, 20}, {255, 170, 60}, {255, 235, 150}, {255, 255, 240}});
    p[pal::PANEL_FILL] = {16, 20, 32};
    // The cockpit instruments' own entries: the attitude ball's ground and sky, the needles and
    // scale lines, the aircraft symbols, the displays' dark face, the second fuel needle.
    p[85] = {150, 96, 48};
    p[117] = {64, 140, 226};
    p[212] = {236, 236, 228};
    p[213] = {255, 196, 40};
    p[215] = {8, 26, 14};
    p[221] = {255, 112, 64};
    return p;
}

// Every face comes from the Debian packages tools/packages.sh installs; a missing one stops the
// generator, since another face in its place would change every picture with text in it.
struct face_source {
    // Tried in each font folder in turn; the package appears only in the error message.
    const char* file;
    const char* package;
};

// The throw is reached only for a value outside the listed enumerators.
face_source face_file(face f) {
    switch (f) {
    case face::sans_bold: return {"DejaVuSans-Bold.ttf", "fonts-dejavu-core"};
    case face::sans_condensed_bold: return {"DejaVuSansCondensed-Bold.ttf", "fonts-dejavu-extra"};
    case face::sans_condensed: return {"DejaVuSansCondensed.ttf", "fonts-dejavu-extra"};
    case face::mono: return {"DejaVuSansMono.ttf", "fonts-dejavu-core"};
    case face::serif_bold: return {"DejaVuSerif-Bold.ttf", "fonts-dejavu-core"};
    }
    throw std::logic_error("a face without a font file");
}

// The faces open_faces opens, one call each.
constexpr face ALL_FACES[] = {face::sans_bold, face::sans_condensed_bold, face::sans_condensed, face::mono, face::serif_bold};

// Debian's folder first; the others are where other systems keep the same files.
constexpr const char* SYSTEM_FONT_FOLDERS[] = {"/usr/share/fonts/truetype/dejavu/", "/usr/share/fonts/TTF/",
                                               "/usr/share/fonts/dejavu/"};

// Started on the first call and shared after that. A failed start puts the handle back to null, so
// a later call tries again and throws again.
FT_Library ft_library() {
    static FT_Library library = nullptr;
    if (library == nullptr && FT_Init_FreeType(&library) != 0) {
        library = nullptr;
        throw std::runtime_error("FreeType failed to start");
    }
    return library;
}

// A font folder in the context replaces the system folders entirely rather than being searched
// first. The trailing slash is needed because ft_face joins folder and file name directly.
std::vector<std::string> font_folders(const mkdata_context& ctx) {
    if (!ctx.font_dir.empty()) return {ctx.font_dir + "/"};
    return {std::begin(SYSTEM_FONT_FOLDERS), std::end(SYSTEM_FONT_FOLDERS)};
}

// Each face is opened once and cached by face, so a later call returns the cached face whatever
// context it passes. The first folder where FreeType opens the file wins. If none does, the error
// lists every folder tried.
FT_Face ft_face(const mkdata_context& ctx, face f) {
    static std::map<int, FT_Face> faces;
    auto found = faces.find(static_cast<int>(f));
    if (found != faces.end()) return found->second;
    const face_source source = face_file(f);
    const std::vector<std::string> folders = font_folders(ctx);
    std::string looked;
    for (const std::string& dir : folders) {
        FT_Face result = nullptr;
        if (FT_New_Face(ft_library(), (dir + source.file).c_str(), 0, &result) == 0) {
            faces[static_cast<int>(f)] = result;
            return result;
        }
        // With three folders a, b and c this builds "a, b or c"; with one folder it is just that
        // folder.
        looked += (looked.empty() ? "" : dir == folders.back() ? " or " : ", ") + dir;
    }
    throw std::runtime_error(std::string("cannot open the font ") + source.file + " in " + looked + " (" + source.package +
                             "; tools/packages.sh installs it)");
}

}  // namespace

// Built on the first call; every caller then shares the same table.
const palette_table& game_palette() {
    static const palette_table palette = make_palette();
    return palette;
}

// Straight per-channel interpolation with no clamp, so t outside 0 to 1 extrapolates. blend caps
// its alpha at 1 before calling.
colour mix(colour a, colour b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// The index must be 0 to 255. Bytes become floats on the same 0 to 255 scale the canvas works in.
colour palette_colour(int index) {
    const rgb8& e = game_palette()[static_cast<size_t>(index)];
    return {static_cast<float>(e.r), static_cast<float>(e.g), static_cast<float>(e.b)};
}

// Pixels are stored row by row; the count is taken in size_t before it fills the buffer.
canvas::canvas(int width, int height, colour fill) : w(width), h(height), px(static_cast<size_t>(width) * height, fill) {}

// Pixels off the canvas and alphas of zero or less are ignored, and alpha above 1 acts as 1. This
// lets every routine below pass unclipped coordinates.
void canvas::blend(int x, int y, colour c, float alpha) {
    if (x < 0 || y < 0 || x >= w || y >= h || alpha <= 0.0f) return;
    colour& p = at(x, y);
    p = mix(p, c, std::min(alpha, 1.0f));
}

// The rectangle is clipped to the canvas; a width or height of zero or less draws nothing.
void canvas::fill_rect(int x, int y, int width, int height, colour c, float alpha) {
    for (int j = std::max(y, 0); j < std::min(y + height, h); ++j)
        for (int i = std::max(x, 0); i < std::min(x + width, w); ++i) blend(i, j, c, alpha);
}

// Rows y0 to y1 - 1 are overwritten, not blended. The first row takes the first stop and the last
// row the last stop. For y0 = 0 and y1 = 101, row 50 reads the ramp at 0.5. A one-row band takes
// the first stop.
void canvas::vertical_gradient(int y0, int y1, const std::vector<colour>& stops) {
    for (int y = std::max(y0, 0); y < std::min(y1, h); ++y) {
        colour c = ramp(stops, y1 - 1 == y0 ? 0.0f : static_cast<float>(y - y0) / static_cast<float>(y1 - 1 - y0));
        for (int x = 0; x < w; ++x) at(x, y) = c;
    }
}

// Fills by scanlines with a 4 by 4 grid of samples per pixel. Each sample inside adds 1/16 to its
// pixel's cover, so a pixel wholly inside blends at full alpha. Pairing sorted crossings gives
// even-odd filling, so the overlap of a self-crossing outline stays empty.
void canvas::polygon(const std::vector<std::array<float, 2>>& pts, colour c, float alpha) {
    if (pts.size() < 3) return;
    float minx = pts[0][0], maxx = minx, miny = pts[0][1], maxy = miny;
    for (const auto& p : pts) {
        minx = std::min(minx, p[0]);
        maxx = std::max(maxx, p[0]);
        miny = std::min(miny, p[1]);
        maxy = std::max(maxy, p[1]);
    }
    constexpr int S = 4;
    // The bounding box's rows plus one, clipped to the canvas.
    for (int y = std::max(0, static_cast<int>(miny)); y <= std::min(h - 1, static_cast<int>(maxy) + 1); ++y) {
        std::vector<float> cover(static_cast<size_t>(w), 0.0f);
        for (int sy = 0; sy < S; ++sy) {
            float fy = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / S;
            std::vector<float> xs;
            for (size_t i = 0; i < pts.size(); ++i) {
                const auto& a = pts[i];
                const auto& b = pts[(i + 1) % pts.size()];
                // The half-open test counts a vertex lying on the sample line once and never
                // counts a horizontal edge, so crossings always pair up.
                if ((a[1] <= fy) != (b[1] <= fy)) xs.push_back(a[0] + (fy - a[1]) / (b[1] - a[1]) * (b[0] - a[0]));
            }
            std::sort(xs.begin(), xs.end());
            for (size_t i = 0; i + 1 < xs.size(); i += 2)
                for (int sx = 0; sx < w * S; ++sx) {
                    float fx = (static_cast<float>(sx) + 0.5f) / S;
                    if (fx < xs[i]) continue;
                    if (fx >= xs[i + 1]) break;
                    cover[static_cast<size_t>(sx / S)] += 1.0f / (S * S);
                }
        }
        // Only bounding-box columns are blended; cover outside them is zero.
        for (int x = std::max(0, static_cast<int>(minx)); x <= std::min(w - 1, static_cast<int>(maxx) + 1); ++x)
            blend(x, y, c, cover[static_cast<size_t>(x)] * alpha);
    }
}

// The edge is smoothed by alpha r - d + 0.5, where d is measured from the pixel centre. For r = 3,
// a pixel centre at distance 2.5 gets 1, at 3.0 gets 0.5 and at 3.5 gets 0. The box is padded by
// one pixel so that soft rim is reached.
void canvas::disc(float cx, float cy, float r, colour c, float alpha) {
    for (int y = std::max(0, static_cast<int>(cy - r - 1)); y <= std::min(h - 1, static_cast<int>(cy + r + 1)); ++y)
        for (int x = std::max(0, static_cast<int>(cx - r - 1)); x <= std::min(w - 1, static_cast<int>(cx + r + 1)); ++x) {
            float d = std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
            blend(x, y, c, std::clamp(r - d + 0.5f, 0.0f, 1.0f) * alpha);
        }
}

// Strength falls with the square of the remaining distance in radii: half a radius out gives a
// quarter of the strength. Distance is taken from the pixel's corner, not its centre as disc does.
void canvas::glow(float cx, float cy, float r, colour c, float strength) {
    for (int y = std::max(0, static_cast<int>(cy - r)); y <= std::min(h - 1, static_cast<int>(cy + r)); ++y)
        for (int x = std::max(0, static_cast<int>(cx - r)); x <= std::min(w - 1, static_cast<int>(cx + r)); ++x) {
            float d = std::hypot(static_cast<float>(x) - cx, static_cast<float>(y) - cy) / r;
            if (d < 1.0f) blend(x, y, c, strength * (1.0f - d) * (1.0f - d));
        }
}

// Drawn as a quad offset half the width either side along the normal. The 0.001 floor avoids
// dividing by zero; a zero-length line collapses to a point and covers nothing.
void canvas::line(float x0, float y0, float x1, float y1, colour c, float width, float alpha) {
    float dx = x1 - x0, dy = y1 - y0;
    float len = std::max(std::hypot(dx, dy), 0.001f);
    float nx = -dy / len * width / 2, ny = dx / len * width / 2;
    polygon({{x0 + nx, y0 + ny}, {x1 + nx, y1 + ny}, {x1 - nx, y1 - ny}, {x0 - nx, y0 - ny}}, c, alpha);
}

// Each pass draws one concentric one-pixel ring: light on top and left, dark on bottom and right.
// Dark is drawn second, so the top-right and bottom-left corner pixels end up dark.
void canvas::frame(int x, int y, int width, int height, colour light, colour dark, int thickness) {
    for (int t = 0; t < thickness; ++t) {
        fill_rect(x + t, y + t, width - 2 * t, 1, light);
        fill_rect(x + t, y + t, 1, height - 2 * t, light);
        fill_rect(x + t, y + height - 1 - t, width - 2 * t, 1, dark);
        fill_rect(x + width - 1 - t, y + t, 1, height - 2 * t, dark);
    }
}

// Colours are cut to 5 bits a channel, 32768 cells. Each cell's answer is cached per first index,
// so every colour in a cell maps to the index nearest the cell's centre. Only entries first to 255
// are searched, which keeps lower entries out of a picture. Ties go to the lower index. The cache
// never needs clearing because game_palette's table is built once and not changed.
int nearest_index(colour c, int first) {
    // A table over 5 bits a channel keeps quantising whole pictures quick.
    static std::map<int, std::vector<int16_t>> tables;
    auto& table = tables[first];
    if (table.empty()) table.assign(32768, -1);
    // Negative channels, as dithering can make, clamp to cell 0. A value of 200 falls in cell 25.
    auto q = [](float v) { return std::clamp(static_cast<int>(v) >> 3, 0, 31); };
    int key = (q(c.r) << 10) | (q(c.g) << 5) | q(c.b);
    int16_t& found = table[static_cast<size_t>(key)];
    if (found >= 0) return found;
    // The cell's centre: cell 25 searches with 25 * 8 + 4 = 204.
    float r = static_cast<float>(key >> 10) * 8 + 4, g = static_cast<float>((key >> 5) & 31) * 8 + 4,
          b = static_cast<float>(key & 31) * 8 + 4;
    const auto& p = game_palette();
    float best = 1e30f;
    int best_index = first;
    for (int i = first; i < 256; ++i) {
        // Weighted towards green, as the eye is.
        float dr = r - p[static_cast<size_t>(i)].r, dg = g - p[static_cast<size_t>(i)].g, db = b - p[static_cast<size_t>(i)].b;
        float d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
        if (d < best) {
            best = d;
            best_index = i;
        }
    }
    found = static_cast<int16_t>(best_index);
    return best_index;
}

// The optional ordered dither adds the same offset to all three channels before the lookup, so
// flat areas break into a fine pattern instead of bands.
indexed_picture quantise(const canvas& c, bool dither, int first) {
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    indexed_picture out;
    out.w = c.w;
    out.h = c.h;
    out.px.resize(static_cast<size_t>(c.w) * c.h);
    for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) {
            colour v = c.px[static_cast<size_t>(y) * c.w + x];
            if (dither) {
                // The offset runs from about -6.6 (matrix value 0) to about +6.5 (value 15), close
                // to one 8-wide cell either way.
                float d = (static_cast<float>(bayer[y & 3][x & 3]) / 16.0f - 0.47f) * 14.0f;
                v = {v.r + d, v.g + d, v.b + d};
            }
            out.at(x, y) = static_cast<uint8_t>(nearest_index(v, first));
        }
    return out;
}

// Loaded once; the context matters only on the first call. A line that is "glyph " plus one
// character starts that character. Its next five-wide lines give rows from the top, and their
// leftmost column is bit 0x10. Other lines, codes of 128 and above, and rows past the seventh are
// ignored. Characters never defined stay blank.
const std::array<std::array<uint8_t, 7>, 128>& pixel_font(const mkdata_context& ctx) {
    static std::array<std::array<uint8_t, 7>, 128> font{};
    static bool loaded = false;
    if (loaded) return font;
    loaded = true;
    std::istringstream in(read_source_file(ctx, "fonts/glyphs5x7.txt"));
    std::string line;
    int code = -1, row = 0;
    while (std::getline(in, line)) {
        if (line.rfind("glyph ", 0) == 0 && line.size() == 7) {
            code = static_cast<unsigned char>(line[6]);
            row = 0;
            continue;
        }
        if (code < 0 || code >= 128 || line.size() != 5 || row >= 7) continue;
        uint8_t bits = 0;
        for (int i = 0; i < 5; ++i)
            if (line[static_cast<size_t>(i)] == '#') bits |= static_cast<uint8_t>(0x10 >> i);
        font[static_cast<size_t>(code)][static_cast<size_t>(row++)] = bits;
    }
    return font;
}

// The pixel size is set on the shared cached face on every call, since other calls change it. Each
// coverage byte becomes 0 to 1. baseline holds how many rows of the bitmap lie above the baseline.
glyph_cell render_glyph(const mkdata_context& ctx, face f, int pixel_height, char c) {
    FT_Face ft = ft_face(ctx, f);
    FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(pixel_height));
    if (FT_Load_Char(ft, static_cast<unsigned char>(c), FT_LOAD_RENDER) != 0)
        throw std::runtime_error(std::string("cannot draw the character '") + c + "' with " + face_file(f).file);
    const FT_Bitmap& bm = ft->glyph->bitmap;
    glyph_cell g;
    // The advance is in 64ths of a pixel and rounded to the nearest: 600 becomes 632 >> 6 = 9.
    g.advance = static_cast<int>((ft->glyph->advance.x + 32) >> 6);
    g.left = ft->glyph->bitmap_left;
    g.mask.w = static_cast<int>(bm.width);
    g.mask.h = static_cast<int>(bm.rows);
    g.mask.baseline = ft->glyph->bitmap_top;
    g.mask.a.resize(static_cast<size_t>(g.mask.w) * g.mask.h);
    for (int y = 0; y < g.mask.h; ++y)
        for (int x = 0; x < g.mask.w; ++x) g.mask.a[static_cast<size_t>(y) * g.mask.w + x] = bm.buffer[y * bm.pitch + x] / 255.0f;
    return g;
}

// FreeType's descender is negative, hence the sign. Both are rounded up to whole pixels, and the
// line height is their sum. ascent must point to writable storage.
int face_line_height(const mkdata_context& ctx, face f, int pixel_height, int* ascent) {
    FT_Face ft = ft_face(ctx, f);
    FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(pixel_height));
    int a = static_cast<int>((ft->size->metrics.ascender + 63) >> 6);
    int d = static_cast<int>((-ft->size->metrics.descender + 63) >> 6);
    *ascent = a;
    return a + d;
}

// Opening every face at once means a missing font file is reported by this one call, whichever
// face it is.
void open_faces(const mkdata_context& ctx) {
    for (face f : ALL_FACES) ft_face(ctx, f);
}

// Each byte of the text is drawn as its own character with no kerning. The mask is the sum of the
// advances plus a one-pixel margin on each side, so advances of 9 and 8 give 19. Empty text gives
// width 2. Where glyphs overlap, the larger coverage wins rather than the sum.
text_mask render_text(const mkdata_context& ctx, face f, int pixel_height, const std::string& text) {
    int ascent = 0;
    const int height = face_line_height(ctx, f, pixel_height, &ascent);
    std::vector<glyph_cell> cells;
    int width = 0;
    for (char c : text) {
        cells.push_back(render_glyph(ctx, f, pixel_height, c));
        width += cells.back().advance;
    }
    text_mask m;
    m.w = std::max(width + 2, 1);
    m.h = height;
    m.baseline = ascent;
    m.a.assign(static_cast<size_t>(m.w) * m.h, 0.0f);
    int pen = 1;
    for (const glyph_cell& g : cells) {
        for (int y = 0; y < g.mask.h; ++y)
            for (int x = 0; x < g.mask.w; ++x) {
                // A glyph's top row lands ascent - baseline rows below the mask's top, so every
                // glyph shares one baseline.
                int tx = pen + g.left + x, ty = ascent - g.mask.baseline + y;
                if (tx < 0 || ty < 0 || tx >= m.w || ty >= m.h) continue;
                float& a = m.a[static_cast<size_t>(ty) * m.w + tx];
                a = std::max(a, g.mask.at(x, y));
            }
        pen += g.advance;
    }
    return m;
}

// Shadow, then outline, then fill, so each lies over the one before. The outline spreads the mask
// by taking, at each pixel, the highest nearby coverage scaled by a soft edge at outline_width +
// 0.5. With width 1.5, a neighbour 1 away counts in full, one about 1.414 away counts 0.586, and
// one 2 away counts 0.
void draw_mask(canvas& c, const text_mask& m, int x, int y, const lettering& s) {
    const int grow = static_cast<int>(std::ceil(s.outline_width));
    if (s.shadow > 0)
        for (int j = 0; j < m.h; ++j)
            for (int i = 0; i < m.w; ++i) c.blend(x + i + s.shadow, y + j + s.shadow, {0, 0, 0}, m.at(i, j) * s.shadow_alpha);
    if (grow > 0)
        for (int j = -grow; j < m.h + grow; ++j)
            for (int i = -grow; i < m.w + grow; ++i) {
                float best = 0.0f;
                for (int v = -grow; v <= grow; ++v)
                    for (int u = -grow; u <= grow; ++u) {
                        int si = i + u, sj = j + v;
                        if (si < 0 || sj < 0 || si >= m.w || sj >= m.h) continue;
                        float d = std::hypot(static_cast<float>(u), static_cast<float>(v));
                        if (d <= s.outline_width + 0.5f) best = std::max(best, m.at(si, sj) * std::clamp(s.outline_width + 0.5f - d, 0.0f, 1.0f));
                    }
                c.blend(x + i, y + j, s.outline, best);
            }
    for (int j = 0; j < m.h; ++j) {
        // The top-to-bottom colour runs over the mask's full line height, not just the ink, so the
        // same style shades every string alike.
        colour fill = mix(s.top, s.bottom, m.h > 1 ? static_cast<float>(j) / static_cast<float>(m.h - 1) : 0.0f);
        for (int i = 0; i < m.w; ++i) c.blend(x + i, y + j, fill, m.at(i, j));
    }
}

// Returns the mask's width, margins included, so a caller can place the next piece after it.
int draw_text_at(const mkdata_context& ctx, canvas& c, face f, int pixel_height, const std::string& text, int x, int y,
                 const lettering& style) {
    text_mask m = render_text(ctx, f, pixel_height, text);
    draw_mask(c, m, x, y, style);
    return m.w;
}

int draw_text_centred(const mkdata_context& ctx, canvas& c, face f, int pixel_height, const std::string& text, int cx,
                      int y, const lettering& style) {
    text_mask m = render_text(ctx, f, pixel_height, text);
    // Integer halving puts an odd-width mask half a pixel left of centre.
    draw_mask(c, m, cx - m.w / 2, y, style);
    return m.w;
}

// The state must be seeded before use. Each call advances a linear congruential step, and the top
// 24 bits give a value in [0, 1); the same seed repeats the same sequence.
float drawing_noise::next() {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / 16777216.0f;
}

namespace {
// Mixes seed and lattice index into a value in [0, 1). The same inputs always give the same value,
// so noise is repeatable between runs.
float hash01(uint32_t seed, int32_t i) {
    uint32_t h = seed * 374761393u + static_cast<uint32_t>(i) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFFFF) / 16777216.0f;
}
// Folds the second index into the seed so rows and columns hash apart.
float hash2(uint32_t seed, int32_t i, int32_t j) { return hash01(seed ^ (static_cast<uint32_t>(j) * 2246822519u), i); }
// 3t² - 2t³ has zero slope at 0 and 1, so the noise shows no creases at lattice points.
float smooth(float t) { return t * t * (3 - 2 * t); }
}  // namespace

// One-dimensional value noise over six octaves, each at half the amplitude and 2.03 times the
// frequency, with its own seed. Dividing by the summed amplitudes (0.984375) keeps the result in
// [0, 1).
float ridge_noise(uint32_t seed, float x) {
    float sum = 0.0f, amplitude = 0.5f, total = 0.0f;
    for (int octave = 0; octave < 6; ++octave) {
        int32_t i = static_cast<int32_t>(std::floor(x));
        float t = smooth(x - std::floor(x));
        float v = hash01(seed + static_cast<uint32_t>(octave) * 101u, i) * (1 - t) +
                  hash01(seed + static_cast<uint32_t>(octave) * 101u, i + 1) * t;
        sum += v * amplitude;
        total += amplitude;
        amplitude *= 0.5f;
        x *= 2.03f;
    }
    return sum / total;
}

// The same over a 2D lattice with smoothed bilinear weights, five octaves, doubling the frequency
// each time.
float value_noise_2d(uint32_t seed, float x, float y) {
    float sum = 0.0f, amplitude = 0.5f, total = 0.0f;
    for (int octave = 0; octave < 5; ++octave) {
        int32_t i = static_cast<int32_t>(std::floor(x)), j = static_cast<int32_t>(std::floor(y));
        float tx = smooth(x - std::floor(x)), ty = smooth(y - std::floor(y));
        uint32_t s = seed + static_cast<uint32_t>(octave) * 7919u;
        float a = hash2(s, i, j), b = hash2(s, i + 1, j), c = hash2(s, i, j + 1), d = hash2(s, i + 1, j + 1);
        sum += ((a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty) * amplitude;
        total += amplitude;
        amplitude *= 0.5f;
        x *= 2.0f;
        y *= 2.0f;
    }
    return sum / total;
}

// Layers are painted back to front: sky, stars, sun, haze, then ridges from far to near, each over
// the last. The sky runs 40 rows past the horizon so gaps between the farthest ridges show sky.
void draw_landscape(canvas& c, const landscape_style& s, int height, int ridges) {
    height = std::min(height, c.h);
    c.vertical_gradient(0, std::min(height, s.horizon + 40), s.sky);
    if (s.stars) {
        drawing_noise n(s.seed + 7);
        // Stars scale with width: 260 for 640 pixels, 130 for 320. They stay 30 rows above the
        // horizon.
        const int stars = 260 * c.w / 640;
        for (int i = 0; i < stars; ++i) {
            float x = n.next() * static_cast<float>(c.w), y = n.next() * static_cast<float>(s.horizon - 30), b = n.next();
            c.blend(static_cast<int>(x), static_cast<int>(y), {255, 255, 240}, 0.25f + 0.75f * b * b);
        }
    }
    if (s.sun_r > 0) {
        c.glow(s.sun_x, s.sun_y, s.sun_r * 9, s.sun, 0.55f);
        c.disc(s.sun_x, s.sun_y, s.sun_r, mix(s.sun, {255, 255, 255}, 0.6f));
    }
    for (int y = 0; y < std::min(s.horizon, height); ++y)
        for (int x = 0; x < c.w; ++x) {
            float v = value_noise_2d(s.seed, static_cast<float>(x) / 150.0f, static_cast<float>(y) / 28.0f);
            // Only noise above 0.55 becomes haze, stretched three times. It fades to nothing at
            // the top and is strongest near the horizon.
            float band = std::clamp((v - 0.55f) * 3.0f, 0.0f, 1.0f) * (static_cast<float>(y) / static_cast<float>(s.horizon));
            if (band > 0) c.blend(x, y, mix(s.haze, s.sun, 0.35f), band * 0.5f);
        }
    for (int layer = 0; layer < ridges; ++layer) {
        // Depth 0 is the farthest ridge and 1 the nearest; a lone ridge counts as nearest. For
        // three ridges, the first sits on the horizon with peaks up to 70 pixels and a 180-pixel
        // wavelength. The last sits 60 pixels lower with peaks of 45 and a wavelength of 120.
        float depth = ridges > 1 ? static_cast<float>(layer) / static_cast<float>(ridges - 1) : 1.0f;
        colour land = mix(mix(s.far_land, s.haze, 0.55f), s.near_land, depth);
        float base = static_cast<float>(s.horizon) + depth * 60.0f;
        float peak = 70.0f - depth * 25.0f;
        for (int x = 0; x < c.w; ++x) {
            float n = ridge_noise(s.seed + static_cast<uint32_t>(layer) * 31u, static_cast<float>(x) / (180.0f - depth * 60.0f));
            float top = base - n * peak;
            for (int y = std::max(0, static_cast<int>(top)); y < height; ++y) {
                // Land darkens by up to 45% over the 160 rows below the ridge line. Texture scales
                // with depth, so the farthest ridge stays flat.
                float shade = std::clamp((static_cast<float>(y) - top) / 160.0f, 0.0f, 1.0f);
                float texture = value_noise_2d(s.seed + 99u, static_cast<float>(x) / 9.0f, static_cast<float>(y) / 5.0f);
                colour p = mix(land, mix(land, {0, 0, 0}, 0.45f), shade);
                p = mix(p, mix(p, {255, 255, 255}, 0.2f), (texture - 0.5f) * 0.5f * depth);
                // Alpha from the ridge line's fraction smooths its top edge.
                c.blend(x, y, p, std::clamp(static_cast<float>(y) - top + 1.0f, 0.0f, 1.0f));
            }
        }
    }
}

// Nose at y = -1 and tail near +1 in units of size, half-span up to 0.72. The mirror loop appends
// half-points 13 down to 1 with x negated. This skips the first and last points, which lie on the
// centreline, giving 28 points.
const std::vector<std::array<float, 2>>& fighter_outline() {
    static const std::vector<std::array<float, 2>> outline = [] {
        std::vector<std::array<float, 2>> half = {
            {0.00f, -1.00f}, {0.03f, -0.90f}, {0.06f, -0.70f}, {0.08f, -0.46f}, {0.14f, -0.40f}, {0.22f, -0.12f},
            {0.70f, 0.28f},  {0.72f, 0.38f},  {0.20f, 0.42f},  {0.18f, 0.55f},  {0.42f, 0.82f},  {0.42f, 0.92f},
            {0.14f, 0.90f},  {0.10f, 1.00f},  {0.00f, 0.98f}};
        std::vector<std::array<float, 2>> all = half;
        for (size_t i = half.size() - 1; i-- > 1;) all.push_back({-half[i][0], half[i][1]});
        return all;
    }();
    return outline;
}

namespace {

// A point of the fighter's outline on the canvas, the fighter placed as draw_fighter places it.
struct fighter_placement {
    // cs and sn are the cosine and sine of the heading in radians. Heading 0 points the nose up
    // the canvas, and π/2 points it to the right.
    float cx, cy, size, cs, sn;
    fighter_placement(float x, float y, float s, float heading)
        : cx(x), cy(y), size(s), cs(std::cos(heading)), sn(std::sin(heading)) {}
    std::array<float, 2> operator()(float x, float y) const {
        return {cx + (x * cs - y * sn) * size, cy + (x * sn + y * cs) * size};
    }
};

void fighter_planform(canvas& c, const fighter_placement& place, colour body, float alpha) {
    std::vector<std::array<float, 2>> shape;
    for (const auto& p : fighter_outline()) shape.push_back(place(p[0], p[1]));
    c.polygon(shape, body, alpha);
}

}  // namespace

// The spine is at least one pixel wide however small the fighter.
void draw_fighter(canvas& c, float cx, float cy, float size, float heading, colour body, float alpha) {
    const fighter_placement place(cx, cy, size, heading);
    fighter_planform(c, place, body, alpha);
    // The canopy and a spine catch the light.
    c.polygon({place(0, -0.78f), place(0.035f, -0.66f), place(0.03f, -0.52f), place(-0.03f, -0.52f), place(-0.035f, -0.66f)},
              mix(body, {200, 220, 255}, 0.55f), alpha);
    auto a = place(0, -0.45f), b = place(0, 0.9f);
    c.line(a[0], a[1], b[0], b[1], mix(body, {255, 255, 255}, 0.18f), std::max(1.0f, size * 0.02f), alpha);
}

// Drawn at full alpha. The wells turn with the heading, but each leg hangs straight down the
// canvas, a fifth of size long, so the feet are always below the fighter.
void draw_fighter_gear_down(canvas& c, float cx, float cy, float size, float heading, colour body) {
    const fighter_placement place(cx, cy, size, heading);
    fighter_planform(c, place, body, 1.0f);
    // The keel line in shadow and the open gear doors catching the light beside their wells.
    auto stroke = [&](float x0, float y0, float x1, float y1, colour ink, float width) {
        const auto a = place(x0, y0), b = place(x1, y1);
        c.line(a[0], a[1], b[0], b[1], ink, std::max(1.0f, size * width));
    };
    stroke(0.0f, -0.9f, 0.0f, 0.9f, mix(body, {0, 0, 0}, 0.35f), 0.02f);
    const colour door = mix(body, {220, 226, 236}, 0.45f);
    stroke(0.045f, -0.5f, 0.045f, -0.34f, door, 0.015f);
    for (float side : {-1.0f, 1.0f}) stroke(side * 0.2f, 0.1f, side * 0.2f, 0.3f, door, 0.02f);
    // The three legs hang toward the ground below the picture, bright metal with dark tyres and
    // bright hubs at their feet, and the landing light shines from the nose leg.
    const colour leg = {172, 178, 188}, tyre = {14, 14, 16};
    const std::array<float, 2> wells[] = {{0.0f, -0.42f}, {-0.13f, 0.2f}, {0.13f, 0.2f}};
    for (const auto& w : wells) {
        const auto top = place(w[0], w[1]);
        const float foot = top[1] + size * 0.2f;
        c.line(top[0], top[1], top[0], foot, leg, std::max(1.0f, size * 0.03f));
        c.disc(top[0], foot + size * 0.03f, size * 0.05f, tyre);
        c.disc(top[0], foot + size * 0.03f, size * 0.02f, leg);
    }
    const auto light = place(0.0f, -0.47f);
    c.glow(light[0], light[1], size * 0.16f, {255, 246, 220}, 0.9f);
}

// Sixty glows step from the start toward the end, widening from 6 to 16 pixels and fading from
// half the alpha toward nothing. t stops at 59/60, so the last glow falls just short of the end
// point.
void draw_contrail(canvas& c, float x0, float y0, float x1, float y1, float alpha) {
    for (int i = 0; i < 60; ++i) {
        float t = static_cast<float>(i) / 60.0f;
        c.glow(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, 6.0f + 10.0f * t, {255, 255, 255}, alpha * (1.0f - t) * 0.5f);
    }
}
