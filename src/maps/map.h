// The map module: the mission's objects, route and extent, the briefing map the Control Center
// shows, and the moving map and terrain corridor the flight builds from what the briefing left.
#pragma once

#include <array>
#include <cstdint>

// ---- the object list, extent and routes ---------------------------------------------------------

constexpr int MAP_OBJECTS_MAX = 50;
constexpr int MAP_EXTENT_POINTS_MAX = 70;
constexpr int MAP_ROUTES_MAX = 19;
constexpr int MAP_ROUTE_SIZE = 424;        // the first bytes of the briefing's ownship block
constexpr int MAP_ROW_TABLE_SIZE = 32;
constexpr int MAP_TILE_SIDE = 120;         // pixels of one terrain cell
constexpr int MAP_TILE_BYTES = MAP_TILE_SIDE * MAP_TILE_SIDE;
constexpr int MAP_GRID_CELLS = 30;         // tiles are numbered x + 30 y
constexpr double MAP_CELL_FEET = 151902.5; // 25 nautical miles
constexpr int32_t MAP_KIND_OWNSHIP = -999;
constexpr int32_t MAP_KIND_AIR_BASE = 416;
constexpr int MAP_SYMBOL_SIDE = 20;
constexpr int MAP_SYMBOL_OBJECTIVE = 53;   // plus listed: the objective overlay
constexpr int MAP_SYMBOL_OWNSHIP = 56;     // plus the heading quadrant
constexpr int MAP_SYMBOL_WAYPOINT = 60;    // plus the waypoint's number over all routes
constexpr uint8_t MAP_ROUTE_COLOUR = 14;
constexpr int32_t MAP_ROW_UNSET = static_cast<int32_t>(0x9D9D9D9Du);
// The briefing map's window on the mission page.
constexpr int MAP_VIEW_WIDTH = 320, MAP_VIEW_HEIGHT = 337;

struct map_point {
    int32_t x, y;
};

// Half a symbol: positions are drawn at the symbol's centre.
struct map_half {
    double x, y;
};
struct mmd_half {
    int32_t x, y;
};

struct map_object {
    double y, x;       // north, east (ft)
    float heading;     // degrees
    int32_t kind;      // entity kind of the briefing tables; MAP_KIND_OWNSHIP, MAP_KIND_AIR_BASE
    uint8_t force;     // 0 to 3
    int32_t listed;    // 1 for one of the mission's objectives
};

struct map_object_table {
    std::array<map_object, MAP_OBJECTS_MAX> objects;
    int32_t count;
};

struct map_extent_point {
    double x, y;
    int32_t cell_x, cell_y;
};

struct map_extent_box {
    double largest_x, largest_y, smallest_x, smallest_y;
};

struct map_route_table {
    std::array<std::array<uint8_t, MAP_ROUTE_SIZE>, MAP_ROUTES_MAX> routes;
    int32_t count;
};

struct map_window_record {
    int32_t c0, r1;        // first column, top (northernmost) row
    int32_t nc, nr;        // columns and rows, each at least 3
    int32_t width, height; // 120 nc, 120 nr
    int32_t x0, yt;        // 120 c0, 120 (r1 + 1)
};

struct map_row_entry {
    int32_t smallest, largest;
};

struct map_symbol_set_record {
    int32_t width, height, pitch;
    uint8_t key;
    const uint8_t* pixels;
};

extern map_object_table map_object_list;
extern std::array<map_extent_point, MAP_EXTENT_POINTS_MAX> map_extent_points;
extern int32_t map_extent_count;
extern int32_t map_route_points_kept;
extern map_extent_box map_extent;
extern map_route_table map_routes;
extern map_window_record map_window;
extern std::array<map_row_entry, MAP_ROW_TABLE_SIZE> map_row_table;
extern double map_scale;
extern map_half map_symbol_half;
extern mmd_half mmd_symbol_half;
extern map_symbol_set_record map_symbol_set;
// The clean copy of the assembled briefing picture, before symbols, and the key of its tiles.
struct map_clean_copy_record {
    uint8_t* pixels;
    char first_tile[96];
    int32_t nc, nr;
};
extern map_clean_copy_record map_clean_copy;
// The assembled briefing picture and the top-left corner of its shown window.
extern uint8_t* map_picture;
extern map_point map_view;

// ---- the briefing map -----------------------------------------------------------------------

// On choosing a theater and on a summary: empties the extent, routes, objects and row table, loads
// the symbols once, and clears the terrain groups' map-cell flags.
void map_reset();
void map_free_icons();
// Before a mission's objects are plotted again.
void map_clear_objects();
// Frees the picture and keeps the extent points for the flight's corridor.
void map_free();
// Fills the object list and the route from the briefing entity tables of the selected mission.
void map_plot_entities();
// Set when a plot changed the map: the mission page assembles it when it is next drawn.
extern int32_t map_rebuild_flag;
int32_t map_id_listed(int32_t id);
void map_add_object(const map_object& object);
void map_add_route(const uint8_t* record);
// The symbol of an object as a group base and an index; -1 in either means none.
struct map_symbol_choice {
    int32_t base, index;
};
map_symbol_choice map_symbol_for_entity(const map_object& object);
// The tile window around the extent, into map_window.
void map_compute_window();
// The top-left pixel of the symbol cell of a position (x east, y north); also remembered as the
// place the next map_put_symbol draws at.
map_point map_pixel(double x, double y);
// Builds the picture of the plotted mission (reusing the clean copy while its tiles stay the same)
// and shows its window at (0, 0) of the back buffer.
void map_assemble();
// Loads one tile into a picture map_window.width wide at the given byte offset; a tile that does not
// decode or is not 120 by 120 is fatal.
void map_load_tile(const char* file, uint8_t* picture, int64_t offset);
// Route lines, symbols, waypoint numbers and objectives, in the current symbol set.
void map_draw_symbols(uint8_t* picture);
void map_put_symbol(uint8_t* picture, int32_t symbol);
void map_line(uint8_t* picture, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint8_t colour);
map_point map_place_view(uint8_t* picture);
// Moves the shown window by dx, dy pixels as far as the picture allows; gives back the amounts applied.
void map_scroll(int32_t& dx, int32_t& dy);
void map_free_clean_copy();

// ---- the moving map -------------------------------------------------------------------------

constexpr int MMD_SIDE = 140;
constexpr int MMD_LARGE_SIDE = 480;
constexpr int MMD_LARGE_PITCH = 640;
constexpr uint8_t MMD_BACKGROUND = 215;

// When the flight view opens: the moving-map picture from the kept extent and objects; fatal when
// no ownship object was plotted.
void load_MMD_TILES();
// Flags the terrain cells along the kept route, so the groups of that corridor load.
void map_flag_route_cells();
void map_flag_leg(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
// Fills a 140 by 140 buffer (rows 140 bytes apart) with the picture around the position (ft), the
// position at pixel (70, 70); what lies beyond the picture is MMD_BACKGROUND.
void mmd_draw(uint8_t* destination, double east, double north);
// Scales a 140 by 140 buffer to 480 by 480 into a destination whose rows are 640 bytes apart.
void mmd_draw_large(const uint8_t* source, uint8_t* destination);
void mmd_free();
