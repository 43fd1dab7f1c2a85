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

// Heights and the land's use of the whole covered square, pixel centres, rows from the north.
struct height_map {
    std::vector<float> h;
    std::vector<theater_land> land;
    std::vector<uint8_t> lines;   // 1 the river, 2 the road
    float at(int x, int y) const {
        x = std::clamp(x, 0, SPAN - 1);
        y = std::clamp(y, 0, SPAN - 1);
        return h[static_cast<size_t>(y) * SPAN + static_cast<size_t>(x)];
    }
};

height_map build_heights() {
    height_map m;
    m.h.resize(static_cast<size_t>(SPAN) * SPAN);
    m.land.resize(static_cast<size_t>(SPAN) * SPAN);
    for (int y = 0; y < SPAN; ++y)
        for (int x = 0; x < SPAN; ++x) {
            const double north = (SPAN - y - 0.5) * FEET_PER_PIXEL, east = (x + 0.5) * FEET_PER_PIXEL;
            m.h[static_cast<size_t>(y) * SPAN + static_cast<size_t>(x)] = static_cast<float>(theater_ground_height(north, east));
            m.land[static_cast<size_t>(y) * SPAN + static_cast<size_t>(x)] = theater_land_at(north, east);
        }
    // The river, then the road over it, a pixel wide wherever they pass.
    m.lines.assign(static_cast<size_t>(SPAN) * SPAN, 0);
    auto trace = [&](const std::vector<theater_point>& line, uint8_t value) {
        for (size_t i = 0; i + 1 < line.size(); ++i)
            for (int k = 0; k < 16; ++k) {
                const double t = k / 16.0;
                const double east = line[i].east + (line[i + 1].east - line[i].east) * t;
                const double north = line[i].north + (line[i + 1].north - line[i].north) * t;
                const int x = static_cast<int>(east / FEET_PER_PIXEL), y = SPAN - 1 - static_cast<int>(north / FEET_PER_PIXEL);
                if (x >= 0 && y >= 0 && x < SPAN && y < SPAN) m.lines[static_cast<size_t>(y) * SPAN + static_cast<size_t>(x)] = value;
            }
    };
    trace(theater_river(), 1);
    trace(theater_valley_road(), 2);
    return m;
}

bool sea(const height_map& m, int x, int y) { return m.at(x, y) <= 0.0f; }

theater_land land_at(const height_map& m, int x, int y) {
    return m.land[static_cast<size_t>(std::clamp(y, 0, SPAN - 1)) * SPAN + static_cast<size_t>(std::clamp(x, 0, SPAN - 1))];
}

// A fine grain over each use of the land, so no stretch of a map is one flat colour: fields
// in patches, scrub speckled, the town's blocks.
float grain(int x, int y, theater_land land) {
    const uint32_t salt = static_cast<uint32_t>(land) * 7919u;
    switch (land) {
    case theater_land::fields: return value_noise_2d(salt, x / 3.0f, y / 3.0f);
    case theater_land::town: return value_noise_2d(salt, static_cast<float>(x / 2), static_cast<float>(y / 2));
    default: return value_noise_2d(salt, x / 2.0f, y / 2.0f);
    }
}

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

// The briefing map's entry for land: each use of the land has a stretch of one of the palette's
// ramps to itself, and the relief and a fine grain pick the step within it, so the map reads as
// the ground's covers do and no two uses share an entry.
struct land_ramp {
    int first, last;   // palette entries, darkest first
};
constexpr land_ramp LAND_RAMPS[THEATER_LAND_KINDS] = {
    {pal::SKY0 + 6, pal::SKY0 + 12},       // sea (drawn with its depths instead)
    {pal::WARM0 + 26, pal::WARM0 + 31},    // shore: pale sand
    {pal::GREEN0 + 8, pal::GREEN0 + 19},   // fields
    {pal::GREEN0 + 21, pal::GREEN0 + 31},  // meadow
    {pal::EARTH0 + 10, pal::EARTH0 + 19},  // scrub
    {pal::EARTH0 + 22, pal::EARTH0 + 31},  // sand
    {pal::MAUVE0 + 3, pal::MAUVE0 + 12},   // hills
    {pal::GREY0 + 10, pal::GREY0 + 22},    // rock
    {pal::STEEL0 + 5, pal::STEEL0 + 15},   // town
};

uint8_t land_step(const height_map& m, int x, int y, theater_land land) {
    const land_ramp& r = LAND_RAMPS[static_cast<size_t>(land)];
    const float t = std::clamp(0.5f + facing(m, x, y) * 0.3f + 0.3f * (grain(x, y, land) - 0.5f), 0.0f, 1.0f);
    return static_cast<uint8_t>(r.first + std::lround(t * static_cast<float>(r.last - r.first)));
}

// The briefing tile's colour of one pixel, before it is matched into the game palette.
colour relief_colour(const height_map& m, const std::vector<base_mark>& marks, int x, int y) {
    int side = 0;
    if (const int mark = base_pixel(marks, x, y, &side)) {
        if (mark == 1) return {246, 246, 240};
        return side == 1 ? colour{60, 140, 235} : colour{225, 60, 50};
    }
    if (const uint8_t line = m.lines[static_cast<size_t>(y) * SPAN + static_cast<size_t>(x)])
        return line == 1 ? colour{40, 96, 176} : colour{54, 52, 50};
    if (coast(m, x, y)) return {36, 44, 40};
    if (sea(m, x, y)) {
        // Shallows near the shore, deeper blue further out.
        int shore = 0;
        for (int k = 2; k <= 14 && shore == 0; k += 2)
            if (!sea(m, x + k, y) || !sea(m, x - k, y) || !sea(m, x, y + k) || !sea(m, x, y - k)) shore = k;
        const float t = shore == 0 ? 0.0f : 1.0f - shore / 16.0f;
        return mix({20, 46, 92}, {58, 116, 168}, t);
    }
    // The land's use, in the palette's ramps (land_step), darkened on the chart's grid.
    const theater_land land = land_at(m, x, y);
    const auto& entry = game_palette()[land_step(m, x, y, land)];
    const colour lit{static_cast<float>(entry.r), static_cast<float>(entry.g), static_cast<float>(entry.b)};
    // The 25-mile cells' edges, faint, as on a chart.
    const bool edge = (x % SIDE == 0 || y % SIDE == 0) && ((x + y) / 3) % 2 == 0;
    return edge ? mix(lit, {30, 30, 30}, 0.45f) : lit;
}

// The moving map's entries: the displays' dark face for the sea, greens rising with the ground.
uint8_t display_index(const height_map& m, const std::vector<base_mark>& marks, int x, int y) {
    int side = 0;
    if (const int mark = base_pixel(marks, x, y, &side)) return mark == 1 ? 212 : 222;
    if (const uint8_t line = m.lines[static_cast<size_t>(y) * SPAN + static_cast<size_t>(x)]) return line == 1 ? 215 : pal::MFD_GREEN;
    if (coast(m, x, y)) return pal::MFD_GREEN;
    if (sea(m, x, y)) return 215;
    // The land's use as a step of the greens, each grained between it and the step above.
    static const uint8_t steps[] = {209, 211, 214, 216, 217, 218, 219, 220, 222};
    static const int uses[THEATER_LAND_KINDS] = {0, 7, 2, 3, 4, 6, 5, 6, 7};
    const theater_land land = land_at(m, x, y);
    int step = uses[static_cast<size_t>(land)] - (grain(x, y, land) > 0.6f ? 1 : 0);
    // Slopes facing the light one step brighter, those turned away one step darker.
    const float f = facing(m, x, y);
    step = std::clamp(step + (f > 0.6f ? 1 : (f < -0.6f ? -1 : 0)), 1, 8);
    return steps[step];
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
                    const int wx = left + x, wy = top + y;
                    int side = 0;
                    const bool plain_land = !sea(heights, wx, wy) && !coast(heights, wx, wy) &&
                                            heights.lines[static_cast<size_t>(wy) * SPAN + static_cast<size_t>(wx)] == 0 &&
                                            base_pixel(marks, wx, wy, &side) == 0 && wx % SIDE != 0 && wy % SIDE != 0;
                    brief.at(x, y) = plain_land ? land_step(heights, wx, wy, land_at(heights, wx, wy))
                                                : cache.index(relief_colour(heights, marks, wx, wy));
                    moving.at(x, y) = display_index(heights, marks, left + x, top + y);
                }
            char number[8];
            std::snprintf(number, sizeof number, "%03d", tx + 30 * ty);
            write_data_file(ctx, std::string("theater/tvx/maps/tvx") + number + ".bmp", bmp_bytes(brief, game_palette(), true));
            write_data_file(ctx, std::string("theater/tvx/maps/tvxmm") + number + ".bmp", bmp_bytes(moving, game_palette(), true));
        }
}
