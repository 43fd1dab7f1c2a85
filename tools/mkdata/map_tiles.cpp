// The theater's map tiles, one a terrain cell: the briefing map's shaded relief with its coast and
// air bases, and the moving map's tiles in the displays' greens.
#include "mkdata.h"
#include "picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <vector>

namespace {

constexpr double CELL = 151902.5;    // ft, one tile
constexpr int SIDE = 120;            // pixels a tile side
// Every tile a map window can reach around points of the 14-cell grid.
constexpr int TILES = 17;
constexpr int SPAN = TILES * SIDE;
constexpr double FEET_PER_PIXEL = CELL / SIDE;

// Heights of the whole covered square, pixel centres, rows from the north.
struct height_map {
    std::vector<float> h;
    float at(int x, int y) const {
        x = std::clamp(x, 0, SPAN - 1);
        y = std::clamp(y, 0, SPAN - 1);
        return h[static_cast<size_t>(y) * SPAN + static_cast<size_t>(x)];
    }
};

height_map build_heights() {
    height_map m;
    m.h.resize(static_cast<size_t>(SPAN) * SPAN);
    for (int y = 0; y < SPAN; ++y)
        for (int x = 0; x < SPAN; ++x) {
            const double north = (SPAN - y - 0.5) * FEET_PER_PIXEL, east = (x + 0.5) * FEET_PER_PIXEL;
            m.h[static_cast<size_t>(y) * SPAN + static_cast<size_t>(x)] = static_cast<float>(theater_ground_height(north, east));
        }
    return m;
}

bool sea(const height_map& m, int x, int y) { return m.at(x, y) <= 0.0f; }

bool coast(const height_map& m, int x, int y) {
    if (sea(m, x, y)) return false;
    return sea(m, x - 1, y) || sea(m, x + 1, y) || sea(m, x, y - 1) || sea(m, x, y + 1);
}

// Light from the north-west: positive where the ground faces it.
float facing(const height_map& m, int x, int y) {
    const float dx = m.at(x, y) - m.at(x - 1, y), dy = m.at(x, y) - m.at(x, y - 1);
    return (dx + dy) / static_cast<float>(2.0 * FEET_PER_PIXEL) * 9.0f;
}

// Pixels of the air bases: the strip along each runway and a ring around the field.
struct base_mark {
    double cx, cy;          // pixel centre
    double dx, dy;          // unit direction of the strip
    int side;
};

std::vector<base_mark> base_marks() {
    std::vector<base_mark> out;
    const auto& sites = theater_air_base_sites();
    for (size_t b = 0; b < sites.size(); ++b) {
        const double h = theater_main_runway_heading(b) * M_PI / 180.0;
        out.push_back({sites[b].east / FEET_PER_PIXEL, SPAN - sites[b].north / FEET_PER_PIXEL, std::sin(h), -std::cos(h),
                       sites[b].side});
    }
    return out;
}

// 0 nothing, 1 the strip, 2 the ring; the strip is as long as the runway, at least 7 pixels.
int base_pixel(const std::vector<base_mark>& marks, int x, int y, int* side) {
    const double half = std::max(3.5, THEATER_RUNWAY_LENGTH / FEET_PER_PIXEL / 2.0);
    for (const base_mark& b : marks) {
        const double rx = x + 0.5 - b.cx, ry = y + 0.5 - b.cy;
        const double along = rx * b.dx + ry * b.dy, across = rx * b.dy - ry * b.dx;
        const double d = std::hypot(rx, ry);
        *side = b.side;
        if (std::fabs(along) <= half && std::fabs(across) <= 0.7) return 1;
        if (d >= half + 2.0 && d <= half + 3.2) return 2;
    }
    return 0;
}

// The briefing tile's colour of one pixel, before it is matched into the game palette.
colour relief_colour(const height_map& m, const std::vector<base_mark>& marks, int x, int y) {
    int side = 0;
    if (const int mark = base_pixel(marks, x, y, &side)) {
        if (mark == 1) return {246, 246, 240};
        return side == 1 ? colour{60, 140, 235} : colour{225, 60, 50};
    }
    if (coast(m, x, y)) return {36, 44, 40};
    if (sea(m, x, y)) {
        // Shallows near the shore, deeper blue further out.
        int shore = 0;
        for (int k = 2; k <= 14 && shore == 0; k += 2)
            if (!sea(m, x + k, y) || !sea(m, x - k, y) || !sea(m, x, y + k) || !sea(m, x, y - k)) shore = k;
        const float t = shore == 0 ? 0.0f : 1.0f - shore / 16.0f;
        return mix({20, 46, 92}, {58, 116, 168}, t);
    }
    static const colour stops[] = {{76, 124, 66}, {124, 154, 82}, {174, 164, 100}, {146, 116, 84}, {124, 114, 108}, {238, 238, 242}};
    const float t = std::clamp(m.at(x, y) / 9000.0f, 0.0f, 1.0f) * 5.0f;
    const int s = std::min(4, static_cast<int>(t));
    const colour base = mix(stops[s], stops[s + 1], t - static_cast<float>(s));
    const float light = std::clamp(1.0f + facing(m, x, y) * 0.25f, 0.55f, 1.25f);
    // The 25-mile cells' edges, faint, as on a chart.
    const bool edge = (x % SIDE == 0 || y % SIDE == 0) && ((x + y) / 3) % 2 == 0;
    const colour lit{std::min(255.0f, base.r * light), std::min(255.0f, base.g * light), std::min(255.0f, base.b * light)};
    return edge ? mix(lit, {30, 30, 30}, 0.45f) : lit;
}

// The moving map's entries: the displays' dark face for the sea, greens rising with the ground.
uint8_t display_index(const height_map& m, const std::vector<base_mark>& marks, int x, int y) {
    int side = 0;
    if (const int mark = base_pixel(marks, x, y, &side)) return mark == 1 ? 212 : 222;
    if (coast(m, x, y)) return pal::MFD_GREEN;
    if (sea(m, x, y)) return 215;
    static const uint8_t bands[] = {209, 214, 216, 217, 218, 219};
    const int band = std::clamp(static_cast<int>(m.at(x, y) / 1500.0f), 0, 5);
    // Slopes facing the light one step brighter, those turned away one step darker.
    const float f = facing(m, x, y);
    const int shaded = std::clamp(band + (f > 0.6f ? 1 : (f < -0.6f ? -1 : 0)), 0, 5);
    return bands[shaded];
}

// Colours matched into the palette once each, on a grid of 4 levels a step: many repeat.
struct palette_cache {
    std::unordered_map<uint32_t, uint8_t> seen;
    uint8_t index(colour c) {
        auto level = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 255.0f)) >> 2; };
        const uint32_t key = (level(c.r) << 12) | (level(c.g) << 6) | level(c.b);
        auto found = seen.find(key);
        if (found != seen.end()) return found->second;
        const uint8_t i = static_cast<uint8_t>(nearest_index(c, 1));
        seen.emplace(key, i);
        return i;
    }
};

}  // namespace

void generate_map_tiles(const mkdata_context& ctx) {
    const height_map heights = build_heights();
    const std::vector<base_mark> marks = base_marks();
    palette_cache cache;
    for (int ty = 0; ty < TILES; ++ty)
        for (int tx = 0; tx < TILES; ++tx) {
            indexed_picture brief, moving;
            brief.w = moving.w = SIDE;
            brief.h = moving.h = SIDE;
            brief.px.resize(SIDE * SIDE);
            moving.px.resize(SIDE * SIDE);
            // Tile row 0 is its north edge; tile (tx, ty) counts cells east and north.
            const int left = tx * SIDE, top = (TILES - 1 - ty) * SIDE;
            for (int y = 0; y < SIDE; ++y)
                for (int x = 0; x < SIDE; ++x) {
                    brief.at(x, y) = cache.index(relief_colour(heights, marks, left + x, top + y));
                    moving.at(x, y) = display_index(heights, marks, left + x, top + y);
                }
            char number[8];
            std::snprintf(number, sizeof number, "%03d", tx + 30 * ty);
            write_data_file(ctx, std::string("theater/tvx/maps/tvx") + number + ".bmp", bmp_bytes(brief, game_palette(), true));
            write_data_file(ctx, std::string("theater/tvx/maps/tvxmm") + number + ".bmp", bmp_bytes(moving, game_palette(), true));
        }
}
