// The briefing map: the mission's object list, route and extent, the tile window around them, the
// picture assembled from tiles with its symbols, and the window the mission page shows of it.
#include "maps/map.h"

#include "frame/error.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/panel.h"
#include "frame/screen.h"
#include "frame/settings.h"
#include "frame/sprite.h"
#include "view/group.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

map_object_table map_object_list{};
std::array<map_extent_point, MAP_EXTENT_POINTS_MAX> map_extent_points{};
int32_t map_extent_count = 0;
int32_t map_route_points_kept = 0;
// The box starts inverted, with the largest values at 0 and the smallest at 90 million, so the
// first widen_extent sets both sides; map_assemble reads smallest above largest as nothing
// plotted.
map_extent_box map_extent{0.0, 0.0, 90000000.0, 90000000.0};
map_route_table map_routes{};
map_window_record map_window{};
std::array<map_row_entry, MAP_ROW_TABLE_SIZE> map_row_table{};
double map_scale = MAP_TILE_SIDE / MAP_CELL_FEET;
map_half map_symbol_half{10.0, 10.0};
map_symbol_set_record map_symbol_set{};
map_clean_copy_record map_clean_copy{};
uint8_t* map_picture = nullptr;
map_point map_view{0, 0};
int32_t map_rebuild_flag = 0;

namespace {

constexpr const char* MAP_ICONS_NAME = "cd:bmps\\missicon.bmp";
// 25 times 6076.1 is 151902.5, the same cell size as MAP_CELL_FEET, so cell_of and map_scale agree
// on tile edges.
constexpr double CELL_NM = 25.0, FEET_PER_NM = 6076.1;
constexpr int32_t EDGE_ROOM = 10;   // pixels a symbol needs beside a tile edge

// The briefing map's symbol strip, loaded once and kept.
sprite_record map_icons{-1, 0, 0, nullptr, "", 0, 0};
// map_pixel writes the position here and map_put_symbol draws here, so every put must follow the
// map_pixel of its position; the start value lies wholly off the picture for a 20-pixel symbol.
map_point g_last_pixel{-20, -20};

// Float to int as C truncates, held within a billion so that a position far outside the theater,
// with the offsets added to it later, cannot overflow.
int32_t trunc_to_int(double v) {
    constexpr double FAR = 1.0e9;
    // A NaN fails both comparisons and so becomes -1e9, never an undefined conversion.
    if (!(v > -FAR)) return static_cast<int32_t>(-FAR);
    if (!(v < FAR)) return static_cast<int32_t>(FAR);
    return static_cast<int32_t>(v);
}

// For example 400000 ft is 65.83 nm, 2.63 cells, truncated to cell 2.
int32_t cell_of(double feet) { return trunc_to_int(feet / FEET_PER_NM / CELL_NM); }

void widen_extent(double x, double y) {
    // Callers check map_extent_count against MAP_EXTENT_POINTS_MAX before calling.
    map_extent_point& p = map_extent_points[static_cast<size_t>(map_extent_count++)];
    p = {x, y, cell_of(x), cell_of(y)};
    map_extent.largest_x = std::max(map_extent.largest_x, x);
    map_extent.smallest_x = std::min(map_extent.smallest_x, x);
    map_extent.largest_y = std::max(map_extent.largest_y, y);
    map_extent.smallest_y = std::min(map_extent.smallest_y, y);
}

int32_t quadrant(float heading) {
    int32_t h = trunc_to_int(heading);
    // Whole turns first: a heading wound past a full turn still points somewhere on the compass.
    h %= 360;
    if (h < 0) h += 360;
    // Rounds to the nearest quarter: 44 gives 0, 45 gives 1, 315 gives 360/90 = 4 which wraps to
    // 0, and -90 becomes 270 and gives 3.
    return ((h + 45) / 90) % 4;
}

int32_t route_waypoint_count(const std::array<uint8_t, MAP_ROUTE_SIZE>& route) {
    int32_t n = 0;
    // The waypoint count sits at byte 136 of the route block; clamped to 0..10 so waypoint reads
    // stay within the 424 bytes (140 + 24 * 10 = 380).
    std::memcpy(&n, route.data() + 136, 4);
    return std::clamp(n, 0, 10);
}

map_point waypoint_pixel(const std::array<uint8_t, MAP_ROUTE_SIZE>& route, int32_t k) {
    double y = 0.0, x = 0.0;
    // Waypoint k is a 24-byte record from byte 140: north at +4, east at +12.
    std::memcpy(&y, route.data() + 140 + 24 * k + 4, 8);
    std::memcpy(&x, route.data() + 140 + 24 * k + 12, 8);
    return map_pixel(x, y);
}

// The first ownship object of the list, or null.
const map_object* ownship_object() {
    for (int32_t i = 0; i < map_object_list.count; ++i)
        if (map_object_list.objects[static_cast<size_t>(i)].kind == MAP_KIND_OWNSHIP) return &map_object_list.objects[static_cast<size_t>(i)];
    return nullptr;
}

// The ownship's pixel, (-999, -999) without an ownship object.
map_point map_find_ownship() {
    const map_object* own = ownship_object();
    return own != nullptr ? map_pixel(own->x, own->y) : map_point{-999, -999};
}

// The ownship's symbol at its pixel once more, on top of whatever else lies there.
void map_draw_ownship(uint8_t* picture) {
    const map_object* own = ownship_object();
    if (own == nullptr) return;
    // Called for its side effect: it sets g_last_pixel for the put below.
    map_pixel(own->x, own->y);
    map_put_symbol(picture, MAP_SYMBOL_OWNSHIP + quadrant(own->heading));
}

void put_object_symbol(uint8_t* picture, const map_object& o) {
    const map_symbol_choice s = map_symbol_for_entity(o);
    map_pixel(o.x, o.y);
    // map_pixel still moves g_last_pixel even when no symbol is drawn.
    if (s.base != -1 && s.index != -1) map_put_symbol(picture, s.base + s.index);
}

// From the ownship (or the first waypoint) through every waypoint, between symbol centres.
void map_draw_routes(uint8_t* picture) {
    const map_object* own = ownship_object();
    // Without an ownship the first line runs from the first waypoint to itself; callers only come
    // here with at least one route.
    map_point from = own != nullptr ? map_pixel(own->x, own->y) : waypoint_pixel(map_routes.routes[0], 0);
    // map_pixel subtracted the half symbol, so adding it back joins symbol centres.
    const int32_t hx = static_cast<int32_t>(map_symbol_half.x), hy = static_cast<int32_t>(map_symbol_half.y);
    for (int32_t r = 0; r < map_routes.count; ++r) {
        const auto& route = map_routes.routes[static_cast<size_t>(r)];
        for (int32_t k = 0; k < route_waypoint_count(route); ++k) {
            const map_point to = waypoint_pixel(route, k);
            // map_line drops any leg with an end outside the picture.
            map_line(picture, from.x + hx, from.y + hy, to.x + hx, to.y + hy, MAP_ROUTE_COLOUR);
            // The chain runs on across routes: one route's last waypoint joins the next route's
            // first.
            from = to;
        }
    }
}

// The window of the picture at (vx, vy) onto the back buffer's corner.
void show_window() {
    if (map_picture == nullptr) return;
    screen_blit(0, 0, map_picture, map_view.x, map_view.y, MAP_VIEW_WIDTH, MAP_VIEW_HEIGHT, map_window.width, -1);
}

}  // namespace

// ---- the lists ----------------------------------------------------------------------------------

void map_reset() {
    map_extent_count = 0;
    // Byte 157 is 0x9D in every byte, so each int32 of the row table becomes MAP_ROW_UNSET.
    std::memset(map_row_table.data(), 157, sizeof map_row_table);
    map_routes.count = 0;
    map_object_list.count = 0;
    g_last_pixel = {-20, -20};
    map_extent = {0.0, 0.0, 90000000.0, 90000000.0};
    // A negative slot means the strip is not loaded; it is loaded once and kept across resets.
    if (map_icons.slot < 0) {
        std::snprintf(map_icons.name, sizeof map_icons.name, "%s", MAP_ICONS_NAME);
        sprite_load(&map_icons);
    }
    // Symbols are 20-pixel cells side by side along the strip, whose width is the row pitch; the
    // strip's first pixel is the key colour map_put_symbol leaves transparent.
    map_symbol_set = {MAP_SYMBOL_SIDE, MAP_SYMBOL_SIDE, map_icons.width, map_icons.pixels != nullptr ? map_icons.pixels[0] : uint8_t{0},
                      map_icons.pixels};
    // A strip shorter than one symbol holds no symbol at all.
    if (map_icons.height < MAP_SYMBOL_SIDE) map_symbol_set.width = 0;
    map_scale = MAP_TILE_SIDE / MAP_CELL_FEET;
    group_clear_map_flags();
}

void map_free_icons() {
    if (map_icons.slot >= 0) image_unload_image(map_icons.slot, IMAGE_UNLOAD_ALL);
    // Clears the set's pointer only when it still points at the freed strip.
    if (map_symbol_set.pixels == map_icons.pixels) map_symbol_set.pixels = nullptr;
    map_icons.slot = -1;
    map_icons.pixels = nullptr;
}

void map_clear_objects() {
    map_routes.count = 0;
    map_object_list.count = 0;
}

void map_free() {
    map_picture = mfree(map_picture);
    // Only the count is emptied: the points stay in the array, and map_route_points_kept tells the
    // flight how many are valid.
    map_route_points_kept = map_extent_count;
    map_extent_count = 0;
}

void map_add_object(const map_object& object) {
    // Objects with no symbol group are kept only when listed, since objectives draw their overlay;
    // a full list drops further objects silently.
    if (map_symbol_for_entity(object).base == -1 && object.listed == 0) return;
    if (map_object_list.count >= MAP_OBJECTS_MAX) return;
    // Only the ownship and objectives widen the extent, so other objects can fall outside the
    // window and be clipped.
    if ((object.kind == MAP_KIND_OWNSHIP || object.listed != 0) && map_extent_count < MAP_EXTENT_POINTS_MAX)
        widen_extent(object.x, object.y);
    map_object_list.objects[static_cast<size_t>(map_object_list.count++)] = object;
}

void map_add_route(const uint8_t* record) {
    if (map_routes.count >= MAP_ROUTES_MAX) return;
    // The block is copied into the next free slot before the count check below; a route without
    // waypoints leaves the count unchanged, so the next route overwrites it.
    auto& route = map_routes.routes[static_cast<size_t>(map_routes.count)];
    std::memcpy(route.data(), record, MAP_ROUTE_SIZE);
    int32_t n = 0;
    std::memcpy(&n, record + 136, 4);
    if (n < 1) return;
    ++map_routes.count;
    // Once the extent points are full, later waypoints no longer widen the extent.
    for (int32_t k = 0; k < route_waypoint_count(route) && map_extent_count < MAP_EXTENT_POINTS_MAX; ++k) {
        double y = 0.0, x = 0.0;
        std::memcpy(&y, record + 140 + 24 * k + 4, 8);
        std::memcpy(&x, record + 140 + 24 * k + 12, 8);
        widen_extent(x, y);
    }
}

map_symbol_choice map_symbol_for_entity(const map_object& o) {
    const int32_t k = o.kind;
    const int32_t f = o.force;
    const int32_t q = quadrant(o.heading);
    auto fighter_group = [&](int32_t first) -> map_symbol_choice {
        if (f > 3) {
            char message[64];
            std::snprintf(message, sizeof message, "ForceId,fighter invalid:%d", f);
            raise_quo_error(message, "", 204);
        }
        // Headed types take four symbols per force, indexed by quadrant; force 0 gives base 0. For
        // example kind 5, force 2, heading 90 gives base 16 + 4 = 20, index 1, symbol 21.
        return {f == 0 ? 0 : first + 4 * (f - 1), q};
    };
    if ((k >= 1 && k <= 4) || (k >= 100 && k <= 107) || k == 109) return fighter_group(4);
    if ((k >= 5 && k <= 11) || k == 108) return fighter_group(16);
    if (k >= 12 && k <= 15) return fighter_group(28);
    switch (k) {
    // Air bases and kind 405 have symbols only for forces 1 to 3; force 0 gets none.
    case MAP_KIND_AIR_BASE: return f >= 1 && f <= 3 ? map_symbol_choice{40, f - 1} : map_symbol_choice{-1, -1};
    case 448:
    case 449:
        if (f > 3) {
            char message[64];
            std::snprintf(message, sizeof message, "ForceId,ship invalid:%d", f);
            raise_quo_error(message, "", 204);
        }
        // Ships use one symbol per force, 43 to 46, with no heading.
        return {43, f};
    case 405: return f >= 1 && f <= 3 ? map_symbol_choice{47, f - 1} : map_symbol_choice{-1, -1};
    case 406: return {50, 0};
    case 454: return {51, 0};
    case 455: return {52, 0};
    case 407:
    case 446:
    case 447: return {53, 0};
    case MAP_KIND_OWNSHIP: return {MAP_SYMBOL_OWNSHIP, q};
    default: return {-1, -1};
    }
}

// ---- the window and the picture -----------------------------------------------------------------

void map_compute_window() {
    const double s = map_scale;
    // Clamped to 27 so three columns still fit before column 29.
    int32_t c0 = std::clamp(cell_of(map_extent.smallest_x), 0, 27);
    // A point within 10 pixels of its tile's left edge pulls in the tile to the left: 155000 ft is
    // cell 1 at pixel 122, only 2 pixels in, so c0 becomes 0.
    if (trunc_to_int(map_extent.smallest_x * s) - MAP_TILE_SIDE * c0 < EDGE_ROOM && c0 > 0) --c0;
    // The right column rounds instead of truncating, so 2.6 cells gives column 3, then grows by
    // one more when the point lies within 10 pixels of that tile's right edge.
    int32_t c1 = std::clamp(trunc_to_int(map_extent.largest_x / FEET_PER_NM / CELL_NM + 0.5), 2, 29);
    if (MAP_TILE_SIDE * (c1 + 1) - trunc_to_int(map_extent.largest_x * s + 0.5) < EDGE_ROOM && c1 < 29) ++c1;
    int32_t r0 = std::clamp(cell_of(map_extent.smallest_y), 0, 27);
    if (trunc_to_int(map_extent.smallest_y * s) - MAP_TILE_SIDE * r0 < EDGE_ROOM && r0 > 0) --r0;
    int32_t r1 = std::clamp(trunc_to_int(map_extent.largest_y / FEET_PER_NM / CELL_NM + 0.5), 2, 29);
    // Rows count north, so r1 is the northernmost row, treated as the columns are.
    if (MAP_TILE_SIDE * r1 - trunc_to_int(s * map_extent.largest_y + 0.5) + MAP_TILE_SIDE < EDGE_ROOM && r1 < 29) ++r1;
    // At least three tiles each way: widened on both sides, or shifted at the theater's edge.
    auto at_least_three = [](int32_t& low, int32_t& high) {
        if (high - low + 1 >= 3) return;
        // At the theater's edge the three tiles are pinned there: 0..0 becomes 0..2 and 27..28
        // becomes 26..28; elsewhere both sides widen, so 5..6 becomes 4..7.
        if (low <= 0 || high > 26) {
            if (low <= 0) high = low + 2;
            else low = high - 2;
        } else {
            --low;
            ++high;
        }
    };
    at_least_three(c0, c1);
    at_least_three(r0, r1);
    map_window.c0 = c0;
    map_window.r1 = r1;
    map_window.nc = c1 - c0 + 1;
    map_window.nr = r1 - r0 + 1;
    map_window.width = MAP_TILE_SIDE * map_window.nc;
    map_window.height = MAP_TILE_SIDE * map_window.nr;
    map_window.x0 = MAP_TILE_SIDE * c0;
    // The theater pixel height of the top edge of row r1; picture row 0 lies there, so map_pixel
    // takes pixel heights down from it.
    map_window.yt = MAP_TILE_SIDE * (r1 + 1);
}

map_point map_pixel(double x, double y) {
    // With c0 = 0, x = 151902.5 ft gives pixel 120 and a symbol corner at 110.
    const int32_t px = trunc_to_int(x * map_scale + 0.5) - map_window.x0 - static_cast<int32_t>(map_symbol_half.x);
    const int32_t py = map_window.yt - trunc_to_int(0.5 + y * map_scale) - static_cast<int32_t>(map_symbol_half.y);
    g_last_pixel = {px, py};
    return g_last_pixel;
}

void map_load_tile(const char* file, uint8_t* picture, int64_t offset) {
    const int slot = image_load_image(file);
    if (image_decode(slot) == 0) raise_quo_error("failed to decode image", file, 208);
    if (image_get_width(slot) != MAP_TILE_SIDE || image_get_height(slot) != MAP_TILE_SIDE)
        raise_quo_error("map tile is not 120 by 120 pixels", file, 208);
    const uint8_t* pixels = image_get_pixels(slot);
    for (int row = 0; row < MAP_TILE_SIDE; ++row)
        std::memcpy(picture + offset + static_cast<int64_t>(row) * map_window.width, pixels + row * MAP_TILE_SIDE,
                    MAP_TILE_SIDE);
    image_unload_image(slot, IMAGE_UNLOAD_ALL);
}

void map_put_symbol(uint8_t* picture, int32_t symbol) {
    const map_symbol_set_record& set = map_symbol_set;
    // A symbol the strip does not hold draws nothing.
    if (set.pixels == nullptr || symbol < 0 || (symbol + 1) * set.width > set.pitch) return;
    const int32_t column = symbol * set.width;
    for (int32_t r = 0; r < set.height; ++r) {
        const int32_t y = g_last_pixel.y + r;
        // Each pixel is clipped to the picture, so symbols at an edge draw in part.
        if (y < 0 || y >= map_window.height) continue;
        for (int32_t c = 0; c < set.width; ++c) {
            const int32_t x = g_last_pixel.x + c;
            if (x < 0 || x >= map_window.width) continue;
            const uint8_t p = set.pixels[static_cast<size_t>(r) * static_cast<size_t>(set.pitch) + static_cast<size_t>(column + c)];
            if (p != set.key) picture[static_cast<size_t>(y) * static_cast<size_t>(map_window.width) + static_cast<size_t>(x)] = p;
        }
    }
}

void map_line(uint8_t* picture, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour) {
    const int32_t w = map_window.width, h = map_window.height;
    // A line with either end off the picture is skipped whole, not clipped.
    if (x0 < 0 || x0 >= w || x1 < 0 || x1 >= w || y0 < 0 || y0 >= h || y1 < 0 || y1 >= h) return;
    const int32_t dx = x1 - x0, dy = y1 - y0;
    const int32_t n = std::max(std::abs(dx), std::abs(dy));
    // 17 fraction bits, starting half a pixel in, so the far end lands exactly on its pixel.
    const int64_t sx = n == 0 ? 0 : (static_cast<int64_t>(dx) << 17) / n;
    const int64_t sy = n == 0 ? 0 : (static_cast<int64_t>(dy) << 17) / n;
    int64_t fx = (static_cast<int64_t>(x0) << 17) + (1 << 16);
    int64_t fy = (static_cast<int64_t>(y0) << 17) + (1 << 16);
    for (int32_t i = 0; i <= n; ++i) {
        const int64_t x = fx >> 17, y = fy >> 17;
        picture[y * w + x] = colour;
        fx += sx;
        fy += sy;
    }
}

void map_draw_symbols(uint8_t* picture) {
    // The order sets what overwrites what: route lines, then plain objects, then waypoint numbers,
    // then objectives on top.
    if (map_routes.count > 0) map_draw_routes(picture);
    for (int32_t i = 0; i < map_object_list.count; ++i) {
        const map_object& o = map_object_list.objects[static_cast<size_t>(i)];
        if (o.listed == 0) put_object_symbol(picture, o);
    }
    int32_t n = 0;
    for (int32_t r = 0; r < map_routes.count; ++r) {
        const auto& route = map_routes.routes[static_cast<size_t>(r)];
        // n counts waypoints over all routes, so the number symbol keeps rising; numbers past the
        // strip's end draw nothing.
        for (int32_t k = 0; k < route_waypoint_count(route); ++k, ++n) {
            // Called only to set g_last_pixel for the number symbol.
            waypoint_pixel(route, k);
            map_put_symbol(picture, MAP_SYMBOL_WAYPOINT + n);
        }
    }
    // The realism option that hides the objectives.
    if (settings_block.realism_options[3] != 0) return;
    for (int32_t i = 0; i < map_object_list.count; ++i) {
        const map_object& o = map_object_list.objects[static_cast<size_t>(i)];
        if (o.listed == 0) continue;
        put_object_symbol(picture, o);
        // The overlay lands on the objective, since put_object_symbol left g_last_pixel there.
        map_put_symbol(picture, MAP_SYMBOL_OBJECTIVE + o.listed);
    }
}

map_point map_place_view(uint8_t* picture) {
    // The view starts near the picture's middle, clamped to 0..160 across and 0..168 down; a
    // 360-pixel picture starts at 19, 11.
    map_view.x = std::clamp(map_window.width / 2 - 161, 0, 160);
    map_view.y = std::clamp(map_window.height / 2 - 169, 0, 168);
    map_draw_symbols(picture);
    const map_point p = map_find_ownship();
    // Redrawn after all the other symbols so the ownship stays on top.
    map_draw_ownship(picture);
    if (p.x == -999 && p.y == -999) return {0, 0};
    map_point d{0, 0};
    if (p.x < map_view.x) d.x = p.x - map_view.x;
    else if (p.x > map_view.x + MAP_VIEW_WIDTH) d.x = p.x - map_view.x - MAP_VIEW_WIDTH + MAP_SYMBOL_SIDE;
    if (p.y < map_view.y) d.y = p.y - map_view.y;
    else if (p.y > map_view.y + MAP_VIEW_HEIGHT) d.y = p.y - map_view.y - MAP_VIEW_HEIGHT + MAP_SYMBOL_SIDE;
    return d;
}

void map_scroll(int32_t& dx, int32_t& dy) {
    if (map_picture == nullptr) {
        dx = dy = 0;
        return;
    }
    // Clamps the view to 0..room. Since at least three tiles make the picture 360 pixels each way,
    // room is never negative; with view 19 and d -30 only -19 is applied.
    auto applied = [](int32_t view, int32_t d, int32_t room) {
        if (view + d < 0) return -view;
        if (view + d > room) return room - view;
        return d;
    };
    dx = applied(map_view.x, dx, map_window.width - MAP_VIEW_WIDTH);
    dy = applied(map_view.y, dy, map_window.height - MAP_VIEW_HEIGHT);
    map_view.x += dx;
    map_view.y += dy;
    show_window();
}

void map_assemble() {
    // Nothing plotted gives no extent, and no window exists around nothing.
    if (map_extent.smallest_x > map_extent.largest_x || map_extent.smallest_y > map_extent.largest_y) return;
    map_compute_window();
    const size_t size = static_cast<size_t>(map_window.width) * static_cast<size_t>(map_window.height);
    map_picture = mfree(map_picture);
    map_picture = static_cast<uint8_t*>(mmalloc(size));
    char first[sizeof map_clean_copy.first_tile];
    // The first tile's name, with the tile counts, keys the clean copy: an equal key reuses it and
    // skips loading.
    std::snprintf(first, sizeof first, "%s", group_map_tile_name(map_window.c0, map_window.r1));
    const bool same = map_clean_copy.pixels != nullptr && strcasecmp(first, map_clean_copy.first_tile) == 0 &&
                      map_clean_copy.nc == map_window.nc && map_clean_copy.nr == map_window.nr;
    if (same) {
        std::memcpy(map_picture, map_clean_copy.pixels, size);
    } else {
        open_progress_panel("Loading Map", map_window.nc * map_window.nr);
        for (int32_t i = 0; i < map_window.nr; ++i)
            for (int32_t j = 0; j < map_window.nc; ++j) {
                // Tile row i starts 120 picture rows, nc * 14400 bytes, below the one before; with
                // nc 3, tile (1, 2) begins at 43200 + 240.
                const int64_t offset = static_cast<int64_t>(i) * map_window.nc * MAP_TILE_BYTES + j * MAP_TILE_SIDE;
                // Picture rows run south from the northernmost tile row r1.
                map_load_tile(group_map_tile_name(map_window.c0 + j, map_window.r1 - i), map_picture, offset);
                step_progress_panel();
            }
        close_progress_panel();
        // The clean copy is taken before any symbol is drawn, so a later plot starts from bare
        // terrain.
        map_clean_copy.pixels = mfree(map_clean_copy.pixels);
        map_clean_copy.pixels = static_cast<uint8_t*>(mmalloc(size));
        std::memcpy(map_clean_copy.pixels, map_picture, size);
        std::snprintf(map_clean_copy.first_tile, sizeof map_clean_copy.first_tile, "%s", first);
        map_clean_copy.nc = map_window.nc;
        map_clean_copy.nr = map_window.nr;
    }
    // The ownship offset from map_place_view goes through map_scroll's clamp, which also shows the
    // window.
    map_point d = map_place_view(map_picture);
    map_scroll(d.x, d.y);
}

void map_free_clean_copy() {
    map_clean_copy.pixels = mfree(map_clean_copy.pixels);
    // With no pixels, map_assemble reloads the tiles on its next call.
    map_clean_copy.first_tile[0] = '\0';
    map_clean_copy.nc = map_clean_copy.nr = 0;
}
