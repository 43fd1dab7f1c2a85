// The moving map: the picture built when the flight view opens from what the briefing map left,
// the terrain corridor flagged along the route, and the windows the map page draws of it.
#include "maps/map.h"

#include "frame/error.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/sprite.h"
#include "sim/terrain.h"
#include "view/group.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

mmd_half mmd_symbol_half{MAP_SYMBOL_SIDE / 2, MAP_SYMBOL_SIDE / 2};

namespace {

constexpr const char* MMD_ICONS_NAME = "cd:cockpit\\mmd_icon.bmp";
constexpr int CORRIDOR = 5;   // cells flagged on each side of the route

uint8_t* mmd_picture = nullptr;
// The moving map's symbol strip, loaded and unloaded while the picture is built.
sprite_record mmd_icons{-1, 0, 0, nullptr, "", 0, 0};

// Cells outside the theater's grid have no group to flag.
void flag_cell(int32_t x, int32_t y) {
    const terrain_grid_size grid = terrain_grid(0);
    if (x + 1 < 0 || x + 1 >= grid.columns || y + 1 < 0 || y + 1 >= grid.rows) return;
    group_flag_map_cell(x, y);
}

void flag_block(int32_t x_low, int32_t x_high, int32_t y_low, int32_t y_high) {
    for (int32_t x = x_low; x <= x_high; ++x)
        for (int32_t y = y_low; y <= y_high; ++y) flag_cell(x, y);
}

map_row_entry* row_entry(int32_t row) {
    if (row < 0 || row >= MAP_ROW_TABLE_SIZE) return nullptr;
    return &map_row_table[static_cast<size_t>(row)];
}

void widen_row(int32_t row, int32_t low, int32_t high) {
    map_row_entry* e = row_entry(row);
    if (e == nullptr) return;
    e->smallest = e->smallest == MAP_ROW_UNSET ? low : std::min(e->smallest, low);
    e->largest = e->largest == MAP_ROW_UNSET ? high : std::max(e->largest, high);
}

int32_t nearest_row(float f) { return static_cast<int32_t>(std::clamp(f + 0.5f, -1.0e6f, 1.0e6f)); }

}  // namespace

void load_MMD_TILES() {
    bool ownship = false;
    for (int32_t i = 0; i < map_object_list.count; ++i)
        ownship = ownship || map_object_list.objects[static_cast<size_t>(i)].kind == MAP_KIND_OWNSHIP;
    // Without the ownship the extent is the reset one, around which no window exists.
    if (!ownship) raise_quo_error("load_MMD_TILES ownx and or owny not found.", "", 200);
    map_compute_window();
    if (mmd_icons.slot < 0) {
        std::snprintf(mmd_icons.name, sizeof mmd_icons.name, "%s", MMD_ICONS_NAME);
        sprite_load(&mmd_icons);
    }
    map_symbol_set = {MAP_SYMBOL_SIDE, MAP_SYMBOL_SIDE, mmd_icons.height >= MAP_SYMBOL_SIDE ? mmd_icons.width : 0,
                      mmd_icons.pixels != nullptr ? mmd_icons.pixels[0] : uint8_t{0}, mmd_icons.pixels};
    mmd_symbol_half = {MAP_SYMBOL_SIDE / 2, MAP_SYMBOL_SIDE / 2};
    map_scale = MAP_TILE_SIDE / MAP_CELL_FEET;
    mmd_picture = mfree(mmd_picture);
    mmd_picture = static_cast<uint8_t*>(
        mmalloc(static_cast<size_t>(map_window.width) * static_cast<size_t>(map_window.height)));
    for (int32_t i = 0; i < map_window.nr; ++i)
        for (int32_t j = 0; j < map_window.nc; ++j) {
            const int64_t offset = static_cast<int64_t>(i) * map_window.nc * MAP_TILE_BYTES + j * MAP_TILE_SIDE;
            map_load_tile(group_mmd_tile_name(map_window.c0 + j, map_window.r1 - i), mmd_picture, offset);
        }
    map_draw_symbols(mmd_picture);
    image_unload_image(mmd_icons.slot, IMAGE_UNLOAD_ALL);
    mmd_icons.slot = -1;
    mmd_icons.pixels = nullptr;
    map_symbol_set.pixels = nullptr;
    map_routes.count = 0;
    map_object_list.count = 0;
}

void map_flag_route_cells() {
    if (map_route_points_kept == 0) return;
    const int32_t kept = std::min(map_route_points_kept, MAP_EXTENT_POINTS_MAX);
    int32_t smallest_y = map_extent_points[0].cell_y, largest_y = smallest_y;
    for (int32_t i = 0; i + 1 < kept; ++i) {
        const map_extent_point& a = map_extent_points[static_cast<size_t>(i)];
        const map_extent_point& b = map_extent_points[static_cast<size_t>(i + 1)];
        if (a.cell_x == b.cell_x && a.cell_y == b.cell_y)
            flag_block(a.cell_x - CORRIDOR, a.cell_x + CORRIDOR - 1, a.cell_y - CORRIDOR, a.cell_y + CORRIDOR - 1);
        else
            map_flag_leg(a.cell_x, a.cell_y, b.cell_x, b.cell_y);
        smallest_y = std::min({smallest_y, a.cell_y, b.cell_y});
        largest_y = std::max({largest_y, a.cell_y, b.cell_y});
    }
    for (int32_t y = smallest_y; y < largest_y; ++y) {
        const map_row_entry* e = row_entry(y);
        if (e == nullptr || (e->smallest == MAP_ROW_UNSET && e->largest == MAP_ROW_UNSET)) continue;
        const int32_t low = e->smallest == MAP_ROW_UNSET ? e->largest : e->smallest;
        const int32_t high = e->largest == MAP_ROW_UNSET ? e->smallest : e->largest;
        flag_block(low - CORRIDOR, high + CORRIDOR, y, y);
    }
    map_route_points_kept = 0;
}

void map_flag_leg(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    if (y0 == y1) {
        widen_row(y0, x0, x1);
        flag_block(x0 - CORRIDOR, x1 + CORRIDOR, y0 - CORRIDOR, y0 + CORRIDOR);
        return;
    }
    const int32_t low_y = std::min(y0, y1), high_y = std::max(y0, y1);
    if (x0 == x1) {
        // Every row the leg crosses, whichever way it runs.
        for (int32_t y = low_y; y <= high_y; ++y) widen_row(y, x0, x0);
        flag_block(x0 - CORRIDOR, x0 + CORRIDOR, low_y - CORRIDOR, high_y + CORRIDOR);
        return;
    }
    const float s = static_cast<float>(y1 - y0) / static_cast<float>(x1 - x0);
    int32_t j = y0;
    float f = static_cast<float>(y0);
    for (int32_t x = x0; x <= x1; ++x) {
        if (map_row_entry* e = row_entry(j)) {
            // An unset smallest value (negative as a signed number) stays unset here; the corridor
            // pass then takes the largest for it.
            if (e->largest < e->smallest) std::swap(e->smallest, e->largest);
            else if (x < e->smallest) e->smallest = x;
            else if (x > e->largest) e->largest = x;
        }
        f += s;
        const int32_t h = nearest_row(f);
        if (std::fabs(s) > 1.0f) {
            const map_row_entry* from = row_entry(j);
            if (from != nullptr) {
                const map_row_entry copy = *from;
                if (h > j)
                    for (int32_t k = j; k < h; ++k) {
                        if (map_row_entry* e = row_entry(k)) *e = copy;
                    }
                else
                    for (int32_t k = j; k > h; --k) {
                        if (map_row_entry* e = row_entry(k)) *e = copy;
                    }
            }
        }
        j = h;
    }
    // The band follows the leg from five columns before its start, so it lies on the leg at both
    // ends; begun at the start's own row it would drift five slopes off the route.
    float d = static_cast<float>(y0) - CORRIDOR * s;
    int32_t starting = nearest_row(d);
    for (int32_t i = x0 - CORRIDOR; i <= x1 + CORRIDOR; ++i) {
        flag_block(i, i, starting - CORRIDOR, starting + CORRIDOR);
        d += s;
        starting = nearest_row(d);
    }
}

void mmd_draw(uint8_t* destination, double east, double north) {
    std::memset(destination, MMD_BACKGROUND, MMD_SIDE * MMD_SIDE);
    if (mmd_picture == nullptr) return;
    const map_point p = map_pixel(east, north);
    const int32_t half = MMD_SIDE / 2;
    // The source span along one axis and where it lands, so the position falls on pixel 70.
    struct span {
        int32_t source, target, length;
    };
    auto clip = [](int32_t source, int32_t extent) {
        span s{source, 0, std::min(MMD_SIDE, extent - source)};
        if (source < 0) {
            s.length = -source > MMD_SIDE ? 0 : source + MMD_SIDE;
            s.target = -source;
            s.source = 0;
            s.length = std::min(s.length, extent);
        }
        return s;
    };
    const span cols = clip(p.x - half + mmd_symbol_half.x, map_window.width);
    const span rows = clip(p.y - half + mmd_symbol_half.y, map_window.height);
    if (cols.length <= 0 || rows.length <= 0) return;
    for (int32_t r = 0; r < rows.length; ++r)
        std::memcpy(destination + static_cast<size_t>(rows.target + r) * MMD_SIDE + static_cast<size_t>(cols.target),
                    mmd_picture + static_cast<size_t>(rows.source + r) * static_cast<size_t>(map_window.width) +
                        static_cast<size_t>(cols.source),
                    static_cast<size_t>(cols.length));
}

void mmd_draw_large(const uint8_t* source, uint8_t* destination) {
    // 140/480 held in a float and summed, as the map page has always stepped it.
    constexpr float STEP = 0.29166666f;
    std::array<int32_t, MMD_LARGE_SIDE> column{};
    float b = 0.0f;
    for (int k = 0; k < MMD_LARGE_SIDE; ++k, b += STEP) column[static_cast<size_t>(k)] = std::min(static_cast<int32_t>(b), MMD_SIDE - 1);
    float a = 0.0f;
    for (int j = 0; j < MMD_LARGE_SIDE; ++j, a += STEP) {
        const uint8_t* row = source + static_cast<size_t>(std::min(static_cast<int32_t>(a), MMD_SIDE - 1)) * MMD_SIDE;
        uint8_t* out = destination + static_cast<size_t>(j) * MMD_LARGE_PITCH;
        for (int k = 0; k < MMD_LARGE_SIDE; ++k) out[k] = row[column[static_cast<size_t>(k)]];
    }
}

void mmd_free() { mmd_picture = mfree(mmd_picture); }
