// The map module over fixture tiles and symbol strips: symbols by kind, force and heading, the
// tile window, the briefing picture and its scrolling, the moving map's windows and the terrain
// corridor flagged along the route.
#include "formats/mission_files.h"
#include "formats/pictures.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/panel.h"
#include "frame/screen.h"
#include "frame/settings.h"
#include "maps/map.h"
#include "sim/terrain.h"
#include "support.h"
#include "view/group.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Feet per map cell. Each tile covers one cell and is 120 pixels a side, so pixel positions in
// these tests are cells times 120, offset by the window.
constexpr double CELL = MAP_CELL_FEET;
constexpr int GRID = 16;   // the fixture theater's cells a side, margin included

// A strip of 70 symbols on key colour 0: symbol n is a square of colour base + n in the middle of
// its cell; the objective overlay (54) is instead a frame on rows 1 and 18, so both show at once.
std::string symbol_strip(int base) {
    // Each symbol is a 20 by 20 cell of the strip. Its 10 by 10 square spans 5 to 14 on both axes,
    // so a symbol placed at pixel p covers p + 5 to p + 14. A pixel's colour minus the strip's
    // base gives the symbol's number.
    return bmp8_bytes(70 * 20, 20, pixels_of<uint8_t>(70 * 20, 20, [base](int x, int y) {
                          const int n = x / 20, cx = x % 20;
                          if (n == 54) return (y == 1 || y == 18) && cx > 0 && cx < 19 ? base + n : 0;
                          return cx >= 5 && cx < 15 && y >= 5 && y < 15 ? base + n : 0;
                      }),
                      grey_palette());
}
// Within each picture the colours never collide. Briefing tiles use 1 to 36 and briefing symbols
// 100 to 169. Moving-map tiles use 101 to 136 and moving-map symbols 20 to 89.
constexpr int BRIEF_SYMBOLS = 100, MOVING_SYMBOLS = 20;

// Tile (x, y) of cells 0 to 5 each way is all of one colour; moving-map tiles are 100 higher.
uint8_t tile_colour(int x, int y) { return static_cast<uint8_t>(1 + x + 6 * y); }

// The file number is x + 30 * y, so tile (1, 1) is prefix031 and tile (3, 2) is prefix063. All 36
// tiles are written, 120 by 120, in one flat colour.
void write_tiles(const char* prefix, int add) {
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            char name[64];
            std::snprintf(name, sizeof name, "theater/tvx/maps/%s%03d.bmp", prefix, x + 30 * y);
            write_file(name, bmp8_bytes(120, 120, std::vector<uint8_t>(120 * 120, static_cast<uint8_t>(tile_colour(x, y) + add)),
                                        grey_palette()));
        }
}

// Cell (x, y) of the fixture theater belongs to a group of its own, below 300.
std::string corridor_field() {
    // The field is GRID by GRID cells with groups numbered 1 to 256. Every cell height is zero and
    // every cell uses one flat 3 by 3 sample set, so only the group flags differ between cells.
    height_samples_desc plain{3, 3, std::vector<int16_t>(9, 0), {}};
    std::vector<uint16_t> groups;
    for (int i = 0; i < GRID * GRID; ++i) groups.push_back(static_cast<uint16_t>(1 + i));
    return height_field_bytes({GRID, GRID, groups, groups, std::vector<int32_t>(GRID * GRID, 0), {plain}});
}

// The map object takes north first, then east. This helper takes east then north, matching how the
// tests speak of positions.
map_object ownship_at(double x_cells, double y_cells, float heading = 0.0f) {
    return {y_cells * CELL, x_cells * CELL, heading, MAP_KIND_OWNSHIP, 1, 0};
}

// Gives every test a sandbox holding copies of the game's font and boxes, two symbol strips, and
// two tile sets: "tvx" for the briefing and "tvxmm" for the moving map. The map starts empty.
struct Map : sandbox_test {
    void SetUp() override {
        sandbox_test::SetUp();
        // Picture slots and the screen are reset before any bitmap is loaded, so one test's images
        // cannot leak into the next.
        image_reset_slots();
        init_vesa();
        std::filesystem::create_directories("bmps");
        std::filesystem::create_directories("cockpit");
        std::filesystem::create_directories("theater/tvx/maps");
        for (const char* file : {"cockpit/mfdfnt8.bmp", "bmps/loadbox.bmp", "bmps/errorbox.bmp"})
            std::filesystem::copy_file(std::string(TORVANE_GAME_DIR) + "/" + file, file);
        write_file("bmps/missicon.bmp", symbol_strip(BRIEF_SYMBOLS));
        write_file("cockpit/mmd_icon.bmp", symbol_strip(MOVING_SYMBOLS));
        write_tiles("tvx", 0);
        write_tiles("tvxmm", 100);
        // Realism option 3 hides objectives. It is switched off here so objective symbols and
        // frames are drawn unless a test turns it on.
        settings_block.realism_options[3] = 0;
        // Empties the object and route lists and the extent before each test, because they are
        // global.
        map_reset();
    }
    void TearDown() override {
        // Frees the height field first, then the map's symbol strips, then every picture, before
        // the sandbox itself goes away.
        terrain_free_height_field();
        // A tile refused while loading stays in the picture store: the program ended there.
        map_free_icons();
        image_unload_all();
        sandbox_test::TearDown();
    }
    // The extent of one position, as a plot of only the ownship leaves it.
    static void extent_around(double x_cells, double y_cells) {
        // The ownship adds an extent point, so a plot of only the ownship makes the extent a
        // single point at that position.
        map_reset();
        map_add_object(ownship_at(x_cells, y_cells));
    }
    // Reads the screen's back buffer, whose rows are SCREEN_WIDTH bytes apart.
    static uint8_t shown(int x, int y) { return screen_back_buffer[y * SCREEN_WIDTH + x]; }
};

// ---- symbols ----------------------------------------------------------------------------------

TEST_F(Map, SymbolsByKindForceAndHeading) {
    // The expected symbol is the strip index, or -1 when the entity has no symbol. In the fighter
    // cases the heading picks one of four quarter-turn classes centred on north: 44.9 stays at
    // index 0, 45 moves to 1, and 315 and 359.9 wrap back to 0. Force adds four, so force 1
    // heading north gives 4.
    const struct {
        int32_t kind;
        uint8_t force;
        float heading;
        int32_t symbol;   // -1: none
    } cases[] = {
        {1, 0, 0.0f, 0},       {1, 0, 44.9f, 0},       {1, 0, 45.0f, 1},       {4, 1, 90.0f, 5},
        {100, 2, 180.0f, 10},  {109, 3, -90.0f, 15},   {107, 3, 315.0f, 12},   {2, 1, 359.9f, 4},
        {5, 1, 0.0f, 16},      {108, 3, 135.0f, 26},   {11, 0, 270.0f, 3},     {12, 0, 225.0f, 3},
        {15, 2, 0.0f, 32},     {13, 3, 90.0f, 37},     {416, 0, 0.0f, -1},     {416, 2, 0.0f, 41},
        {416, 4, 0.0f, -1},    {448, 0, 0.0f, 43},     {449, 3, 0.0f, 46},     {405, 0, 0.0f, -1},
        {405, 1, 0.0f, 47},    {405, 3, 0.0f, 49},     {406, 2, 0.0f, 50},     {454, 0, 0.0f, 51},
        {455, 1, 0.0f, 52},    {407, 0, 0.0f, 53},     {446, 2, 0.0f, 53},     {447, 3, 0.0f, 53},
        {-999, 0, 90.0f, 57},  {-999, 2, -45.0f, 56},  {-999, 1, 200.0f, 58},  {-999, 3, 600.0f, 59},
        {0, 1, 0.0f, -1},      {16, 1, 0.0f, -1},      {99, 1, 0.0f, -1},      {999, 1, 0.0f, -1},
    };
    // Only the heading, kind and force vary; the position and objective flag stay zero.
    for (const auto& c : cases) {
        const map_symbol_choice s = map_symbol_for_entity({0.0, 0.0, c.heading, c.kind, c.force, 0});
        // A choice counts as no symbol when either its base or its index is -1. Otherwise the
        // strip index is base plus index.
        const int32_t symbol = s.base == -1 || s.index == -1 ? -1 : s.base + s.index;
        EXPECT_EQ(symbol, c.symbol) << c.kind << " force " << int(c.force) << " heading " << c.heading;
    }
}

// Forces above 3 for fighters and ships stop the program with error 204 and a message naming the
// family and the force. Kind 416 with force 4, in the table above, gives no symbol instead of
// failing.
TEST_F(Map, AForceOutsideItsRangeIsFatal) {
    const struct {
        int32_t kind;
        uint8_t force;
        const char* message;
    } cases[] = {{1, 4, "ForceId,fighter invalid:4"},
                 {108, 200, "ForceId,fighter invalid:200"},
                 {14, 9, "ForceId,fighter invalid:9"},
                 {448, 4, "ForceId,ship invalid:4"},
                 {449, 255, "ForceId,ship invalid:255"}};
    for (const auto& c : cases) {
        // fatal_of captures the fatal error that the call raises, so its fields can be checked
        // here.
        const fatal_error e = fatal_of([&] { map_symbol_for_entity({0.0, 0.0, 0.0f, c.kind, c.force, 0}); });
        EXPECT_EQ(e.message, c.message);
        EXPECT_EQ(e.file_name, "");
        EXPECT_EQ(e.number, 204);
    }
}

// ---- the window -------------------------------------------------------------------------------

TEST_F(Map, TheWindowAroundTheExtent) {
    // Extents are given in cells and converted to feet. c0 and nc are the first column and the
    // column count. r1 is the northernmost row and nr the row count, so the window runs from row
    // r1 down to r1 - nr + 1.
    const struct {
        const char* what;
        double smallest_x, largest_x, smallest_y, largest_y;   // cells
        int32_t c0, nc, r1, nr;
    } cases[] = {
        {"one tile becomes three each way", 5.3, 5.3, 5.3, 5.3, 4, 3, 6, 3},
        {"rounded up a second column, then widened", 5.6, 5.6, 5.6, 5.6, 4, 4, 7, 4},
        {"at the theater's south-west corner", 0.3, 0.3, 0.3, 0.3, 0, 3, 2, 3},
        {"shifted at the east and north edges", 27.2, 27.2, 27.2, 27.2, 25, 3, 27, 3},
        {"a symbol near the west and south edges pulls a tile", 5.04, 7.3, 5.04, 7.3, 4, 4, 7, 4},
        {"no pull where the symbol has room", 5.2, 7.3, 5.2, 7.3, 5, 3, 7, 3},
        {"a wide extent", 1.5, 9.2, 2.5, 4.1, 1, 9, 4, 3},
    };
    for (const auto& c : cases) {
        // map_extent is ordered largest east, largest north, smallest east, smallest north.
        map_extent = {c.largest_x * CELL, c.largest_y * CELL, c.smallest_x * CELL, c.smallest_y * CELL};
        map_compute_window();
        EXPECT_EQ(map_window.c0, c.c0) << c.what;
        EXPECT_EQ(map_window.nc, c.nc) << c.what;
        EXPECT_EQ(map_window.r1, c.r1) << c.what;
        EXPECT_EQ(map_window.nr, c.nr) << c.what;
        EXPECT_EQ(map_window.width, 120 * c.nc) << c.what;
        EXPECT_EQ(map_window.height, 120 * c.nr) << c.what;
        // x0 is the west edge in pixels. yt is the north edge, one tile above r1's lower boundary:
        // 120 * (6 + 1) = 840 for r1 of 6.
        EXPECT_EQ(map_window.x0, 120 * c.c0) << c.what;
        EXPECT_EQ(map_window.yt, 120 * (c.r1 + 1)) << c.what;
    }
}

// A position converts to the top-left of its 20-pixel symbol cell. For x that is east cells * 120
// - x0 - 10; for y it is yt - north cells * 120 - 10. Example: (5, 5) cells give 600 - 480 - 10 =
// 110 and 840 - 600 - 10 = 230.
TEST_F(Map, PixelsOfPositions) {
    map_extent = {5.3 * CELL, 5.3 * CELL, 5.3 * CELL, 5.3 * CELL};
    map_compute_window();   // columns 4 to 6, rows 6 down to 4
    const struct {
        double x, y;   // ft
        int32_t px, py;
    } cases[] = {{4 * CELL, 7 * CELL, -10, -10},
                 {5 * CELL, 5 * CELL, 110, 230},
                 {4 * CELL + 1265.85, 7 * CELL - 1265.85, -9, -9},   // exactly one pixel in: rounded
                 {4 * CELL + 600.0, 7 * CELL, -10, -10},              // under half a pixel
                 {7 * CELL, 4 * CELL, 350, 350}};
    for (const auto& c : cases) {
        const map_point p = map_pixel(c.x, c.y);
        EXPECT_EQ(p.x, c.px) << c.x << "," << c.y;
        EXPECT_EQ(p.y, c.py) << c.x << "," << c.y;
    }
}

// ---- lists --------------------------------------------------------------------------------------

TEST_F(Map, ObjectsWithoutSymbolAndFullTablesAreLeftOut) {
    // The objective flag is the sixth field. Without it, an entity that has no symbol is dropped
    // altogether.
    map_add_object({1.5 * CELL, 1.5 * CELL, 0.0f, 999, 1, 0});   // no symbol, not an objective
    EXPECT_EQ(map_object_list.count, 0);
    // Only objectives widen the extent. The next fighter is plotted but adds no extent point.
    map_add_object({1.5 * CELL, 1.5 * CELL, 0.0f, 999, 1, 1});   // no symbol but an objective: kept, and widens
    EXPECT_EQ(map_object_list.count, 1);
    EXPECT_EQ(map_extent_count, 1);
    map_add_object({2 * CELL, 3 * CELL, 0.0f, 1, 1, 0});   // not an objective: no extent point
    EXPECT_EQ(map_extent_count, 1);
    EXPECT_EQ(map_extent.largest_x, 1.5 * CELL);
    // The extent point records its cell as well as its feet: 1.5 cells falls in cell 1.
    EXPECT_EQ(map_extent_points[0].cell_x, 1);
    // The 60 ownships fill the object table. Every object but the non-objective fighter added an
    // extent point, hence one fewer extent point than objects.
    for (int i = 0; i < 60; ++i) map_add_object(ownship_at(1.0 + 0.01 * i, 2.0));
    EXPECT_EQ(map_object_list.count, MAP_OBJECTS_MAX);
    EXPECT_EQ(map_extent_count, MAP_OBJECTS_MAX - 1);

    // A route record holds its waypoint count as an int32 at byte 136.
    std::array<uint8_t, MAP_ROUTE_SIZE> route{};
    const int32_t none = 0, ten = 10;
    std::memcpy(route.data() + 136, &none, 4);
    map_add_route(route.data());
    // A route with zero waypoints is not kept.
    EXPECT_EQ(map_routes.count, 0) << "a route without waypoints";
    std::memcpy(route.data() + 136, &ten, 4);
    // Each route carries ten zeroed waypoints. The route table stops at MAP_ROUTES_MAX, and their
    // points fill the extent table to its maximum.
    for (int i = 0; i < 25; ++i) map_add_route(route.data());
    EXPECT_EQ(map_routes.count, MAP_ROUTES_MAX);
    EXPECT_EQ(map_extent_count, MAP_EXTENT_POINTS_MAX);

    // map_free records how many extent points there were, for the corridor, and then empties the
    // extent. The lists themselves are emptied only by map_clear_objects.
    map_free();
    EXPECT_EQ(map_route_points_kept, MAP_EXTENT_POINTS_MAX);
    EXPECT_EQ(map_extent_count, 0);
    map_clear_objects();
    EXPECT_EQ(map_object_list.count, 0);
    EXPECT_EQ(map_routes.count, 0);
}

// ---- drawing ------------------------------------------------------------------------------------

struct MapDrawing : Map {
    std::vector<uint8_t> picture;
    static constexpr uint8_t GROUND = 7;
    void SetUp() override {
        Map::SetUp();
        map_extent = {5.3 * CELL, 5.3 * CELL, 5.3 * CELL, 5.3 * CELL};
        map_compute_window();
        picture.assign(static_cast<size_t>(map_window.width * map_window.height), GROUND);
    }
    uint8_t at(int x, int y) const { return picture[static_cast<size_t>(y * map_window.width + x)]; }
    // The centre pixel of the symbol cell of a position given in pixels of the picture.
    static std::pair<double, double> feet_of_pixel(int px, int py) {
        // This inverts map_pixel for the window with x0 = 480 and yt = 840. It adds 10 so the
        // position is the symbol cell's centre and the round trip lands exactly on px, py.
        return {(px + 480 + 10) * CELL / 120, (840 - py - 10) * CELL / 120};
    }
    void add(int32_t kind, int px, int py, int32_t listed = 0, uint8_t force = 1) {
        const auto [x, y] = feet_of_pixel(px, py);
        // The position is passed north first, heading zero.
        map_add_object({y, x, 0.0f, kind, force, listed});
    }
    // Each waypoint record is 24 bytes, starting at byte 140. North is a double at offset 4 and
    // east a double at offset 12.
    void add_route(const std::vector<std::pair<int, int>>& waypoints) {
        std::array<uint8_t, MAP_ROUTE_SIZE> route{};
        const int32_t n = static_cast<int32_t>(waypoints.size());
        std::memcpy(route.data() + 136, &n, 4);
        for (size_t k = 0; k < waypoints.size(); ++k) {
            const auto [x, y] = feet_of_pixel(waypoints[k].first, waypoints[k].second);
            std::memcpy(route.data() + 140 + 24 * k + 4, &y, 8);
            std::memcpy(route.data() + 140 + 24 * k + 12, &x, 8);
        }
        map_add_route(route.data());
    }
};

TEST_F(MapDrawing, SymbolsRouteAndObjectives) {
    add(MAP_KIND_OWNSHIP, 40, 40);
    add(1, 200, 40);          // a fighter, force 1, heading north: symbol 4
    add(406, 200, 200, 1);    // an objective
    add_route({{40, 200}, {120, 200}});
    // The reads below sample the centre of each symbol's square, at its top-left plus 10.
    map_draw_symbols(picture.data());
    // The ownship at heading zero uses symbol 56.
    EXPECT_EQ(at(50, 50), BRIEF_SYMBOLS + 56);
    EXPECT_EQ(at(210, 50), BRIEF_SYMBOLS + 4);
    EXPECT_EQ(at(210, 210), BRIEF_SYMBOLS + 50);
    // Row 201 is the frame's first row inside the objective's cell at y 200. The square starts
    // only at row 205, so this pixel shows the frame and not the symbol.
    EXPECT_EQ(at(210, 201), BRIEF_SYMBOLS + 54) << "the objective's frame";
    // Waypoints are drawn with their own symbols, 60 for the first and 61 for the second.
    EXPECT_EQ(at(50, 210), BRIEF_SYMBOLS + 60);
    EXPECT_EQ(at(130, 210), BRIEF_SYMBOLS + 61);
    // The route line joins symbol centres: the ownship at (50, 50) to the first waypoint at (50,
    // 210), passing (50, 130).
    EXPECT_EQ(at(50, 130), MAP_ROUTE_COLOUR) << "from the ownship down to the first waypoint";
    EXPECT_EQ(at(90, 210), MAP_ROUTE_COLOUR) << "on to the second";
    EXPECT_EQ(at(5, 5), GROUND);
}

TEST_F(MapDrawing, HiddenObjectivesShowNeitherSymbolNorFrame) {
    // With the option on, an entity flagged as an objective is drawn neither with its symbol nor
    // with its frame.
    settings_block.realism_options[3] = 1;
    add(MAP_KIND_OWNSHIP, 40, 40);
    add(406, 200, 200, 1);
    add(454, 100, 200, 0);
    map_draw_symbols(picture.data());
    EXPECT_EQ(at(210, 210), GROUND);
    EXPECT_EQ(at(210, 201), GROUND);
    EXPECT_EQ(at(110, 210), BRIEF_SYMBOLS + 51) << "what is not an objective still shows";
    // Restored, since settings_block is shared with every later test.
    settings_block.realism_options[3] = 0;
}

TEST_F(MapDrawing, SymbolsAreClippedAtThePictureEdges) {
    // At (-10, -10) the square covers -5 to 4, so only its lower-right quarter lies inside. At
    // (350, 350) it covers 355 to 364. At (-25, 100) the square ends at column -11.
    add(406, -10, -10);
    add(406, 350, 350);
    add(406, -25, 100);   // wholly outside
    map_draw_symbols(picture.data());
    EXPECT_EQ(at(0, 0), BRIEF_SYMBOLS + 50) << "the part inside the top-left corner";
    EXPECT_EQ(at(359, 359), BRIEF_SYMBOLS + 50);
    EXPECT_EQ(at(0, 110), GROUND);
    // A symbol the strip does not hold draws nothing.
    map_pixel(feet_of_pixel(100, 100).first, feet_of_pixel(100, 100).second);
    map_put_symbol(picture.data(), 70);
    map_put_symbol(picture.data(), -1);
    EXPECT_EQ(at(110, 110), GROUND);
}

TEST_F(MapDrawing, LinesRunEndToEndOrNotAtAll) {
    // The line steps once per column, raising y as the error accumulates. From (10, 10) to (14,
    // 12) that gives exactly the five pixels listed.
    map_line(picture.data(), 10, 10, 14, 12, 3);
    const std::set<std::pair<int, int>> expected = {{10, 10}, {11, 11}, {12, 11}, {13, 12}, {14, 12}};
    std::set<std::pair<int, int>> drawn;
    for (int y = 0; y < map_window.height; ++y)
        for (int x = 0; x < map_window.width; ++x)
            if (at(x, y) == 3) drawn.insert({x, y});
    EXPECT_EQ(drawn, expected);
    map_line(picture.data(), 30, 30, 30, 30, 4);
    EXPECT_EQ(at(30, 30), 4) << "a line of one point";
    // Each of these lines has one end outside the 360 by 360 picture, at -1, 360 or -3, so none of
    // it is drawn, not even the in-picture pixel (5, 5).
    for (const auto& [x0, y0, x1, y1] : std::vector<std::array<int, 4>>{{-1, 5, 20, 5}, {5, 5, 360, 5}, {5, 5, 5, 360}, {5, -3, 5, 9}}) {
        map_line(picture.data(), x0, y0, x1, y1, 5);
        EXPECT_EQ(at(5, 5), GROUND) << x0 << "," << y0 << " " << x1 << "," << y1;
    }
}

// ---- the briefing picture -------------------------------------------------------------------------

TEST_F(Map, AssemblyLoadsTheTilesOnceAndReusesTheCleanCopy) {
    // 2.4 cells lies in tile 2, widened to tiles 1 to 3 each way. That is nine tiles, one progress
    // step each.
    extent_around(2.4, 2.4);   // tiles 1 to 3 each way
    std::memset(&progress_panel, 0, sizeof progress_panel);
    map_assemble();
    EXPECT_STREQ(progress_panel.title, "LOADING MAP");
    EXPECT_EQ(progress_panel.total_steps, 9);
    EXPECT_EQ(progress_panel.steps_taken, 9);
    ASSERT_NE(map_picture, nullptr);
    // North up: the picture's top-left tile is (1, 3), its bottom-right (3, 1).
    EXPECT_EQ(map_picture[0], tile_colour(1, 3));
    EXPECT_EQ(map_picture[359 * 360 + 359], tile_colour(3, 1));
    // Picture pixel (250, 130) is in column 250 / 120 = 2, which is tile x 1 + 2 = 3, and in row 1
    // from the top, which is tile y 3 - 1 = 2.
    EXPECT_EQ(map_picture[130 * 360 + 250], tile_colour(3, 2));

    // Another mission of the same area: no tile is read and no panel opens.
    std::memset(&progress_panel, 0, sizeof progress_panel);
    // With the tile directory gone, any attempt to read a tile would fail. The next call
    // succeeding shows the kept copy was used.
    std::filesystem::remove_all("theater/tvx/maps");
    // 2.3 and 2.2 give the same window of tiles 1 to 3.
    extent_around(2.3, 2.2);
    map_assemble();
    EXPECT_STREQ(progress_panel.title, "");
    EXPECT_EQ(map_picture[359 * 360 + 359], tile_colour(3, 1));
    // Elsewhere, the tiles are needed again.
    extent_around(3.4, 2.4);
    const fatal_error e = fatal_of([] { map_assemble(); });
    EXPECT_EQ(e.number, ERR_FILE_NOT_FOUND);
    // The panel opened before the fatal error is closed here so it does not outlive the test.
    close_progress_panel();
}

TEST_F(Map, TheWindowOpensOnTheOwnshipAndScrollsToTheEdgesOnly) {
    extent_around(2.4, 2.4);
    map_assemble();
    // The ownship's symbol lies at (158, 182): inside the first window, which stays centred.
    EXPECT_EQ(map_view.x, 19);
    EXPECT_EQ(map_view.y, 11);
    EXPECT_EQ(shown(0, 0), tile_colour(1, 3));
    EXPECT_EQ(shown(158 - 19 + 10, 182 - 11 + 10), BRIEF_SYMBOLS + 56);
    // A marker just right of the view's top row. It must survive every redraw.
    screen_back_buffer[320] = 77;
    // map_scroll clips each request so the view stays within 0 to 40 across and 0 to 23 down. It
    // writes back the amount actually moved.
    const struct {
        int32_t dx, dy;
        int32_t applied_x, applied_y;
        int32_t view_x, view_y;
    } steps[] = {
        {5, -4, 5, -4, 24, 7},
        {1000, 1000, 16, 16, 40, 23},     // the picture is 360 by 360: 40 and 23 are the far edges
        {3, 3, 0, 0, 40, 23},
        {-30, -30, -30, -23, 10, 0},
        {-1000, 0, -10, 0, 0, 0},
        {0, 0, 0, 0, 0, 0},
    };
    for (const auto& s : steps) {
        int32_t dx = s.dx, dy = s.dy;
        map_scroll(dx, dy);
        EXPECT_EQ(dx, s.applied_x) << s.dx << "," << s.dy;
        EXPECT_EQ(dy, s.applied_y) << s.dx << "," << s.dy;
        EXPECT_EQ(map_view.x, s.view_x);
        EXPECT_EQ(map_view.y, s.view_y);
    }
    EXPECT_EQ(shown(0, 0), tile_colour(1, 3));
    // At view (0, 0), screen (319, 336) is picture (319, 336): column 2 is tile x 3, and row 2
    // from the top is tile y 1.
    EXPECT_EQ(shown(319, 336), tile_colour(3, 1));
    EXPECT_EQ(shown(320, 0), 77) << "the window is 320 by 337";
}

TEST_F(Map, AnOwnshipOutsideTheFirstWindowIsScrolledIntoIt) {
    // A wide extent: the ownship in the far south-east, an objective in the north-west.
    map_add_object(ownship_at(4.9, 0.1));
    map_add_object({5.0 * CELL, 0.5 * CELL, 0.0f, 406, 1, 1});
    map_assemble();
    // Columns 0 to 5 make a picture 720 pixels wide, wider than the view, so the opening view must
    // be chosen around the ownship.
    ASSERT_EQ(map_window.width, 720);
    const map_point own = map_pixel(4.9 * CELL, 0.1 * CELL);
    EXPECT_GE(own.x, map_view.x);
    EXPECT_LE(own.x + 20, map_view.x + MAP_VIEW_WIDTH);
    EXPECT_LE(own.y + 20, map_view.y + MAP_VIEW_HEIGHT);
    EXPECT_EQ(shown(own.x - map_view.x + 10, own.y - map_view.y + 10), BRIEF_SYMBOLS + 56);
}

TEST_F(Map, NothingPlottedAssemblesNothing) {
    // Without extent points, no picture is built, and scrolling moves nothing.
    map_assemble();
    EXPECT_EQ(map_picture, nullptr);
    int32_t dx = 10, dy = 10;
    map_scroll(dx, dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
}

TEST_F(Map, ATileOfAnotherSizeIsFatal) {
    // Tile (1, 1) is replaced by one 100 pixels wide. The extent at 1.4 cells needs it.
    write_file("theater/tvx/maps/tvx031.bmp", bmp8_bytes(100, 120, std::vector<uint8_t>(100 * 120, 1), grey_palette()));
    extent_around(1.4, 1.4);
    const fatal_error e = fatal_of([] { map_assemble(); });
    EXPECT_EQ(e.message, "map tile is not 120 by 120 pixels");
    // The error names the tile with a cd: prefix and backslash separators.
    EXPECT_EQ(e.file_name, "cd:theater\\tvx\\maps\\tvx031.bmp");
    EXPECT_EQ(e.number, 208);
    close_progress_panel();
}

// ---- the moving map -----------------------------------------------------------------------------

TEST_F(Map, TheMovingMapNeedsTheOwnship) {
    // Only an objective is plotted, and no ownship, so the moving map has no centre.
    map_add_object({CELL, CELL, 0.0f, 406, 1, 1});
    const fatal_error e = fatal_of([] { load_MMD_TILES(); });
    EXPECT_EQ(e.message, "load_MMD_TILES ownx and or owny not found.");
    EXPECT_EQ(e.file_name, "");
    EXPECT_EQ(e.number, 200);
}

struct MovingMap : Map {
    // The window starts filled with colour 1 so that every pixel mmd_draw writes can be told apart
    // from it.
    std::vector<uint8_t> window = std::vector<uint8_t>(MMD_SIDE * MMD_SIDE, 1);
    void SetUp() override {
        Map::SetUp();
        extent_around(2.4, 2.4);   // tiles 1 to 3 each way, the ownship's symbol at (158, 182)
        // A non-objective unit at north 2.5, east 1.5, one cell west of the ownship's tile.
        map_add_object({2.5 * CELL, 1.5 * CELL, 0.0f, 406, 1, 0});
        // Builds the moving map's picture from the "tvxmm" tiles and its own symbol strip, then
        // empties the object and route lists.
        load_MMD_TILES();
    }
    uint8_t at(int x, int y) const { return window[static_cast<size_t>(y * MMD_SIDE + x)]; }
    // The colour of moving-map tile (x, y): tile_colour plus 100.
    static constexpr uint8_t MOVING(int x, int y) { return static_cast<uint8_t>(1 + x + 6 * y + 100); }
};

TEST_F(MovingMap, ThePictureHoldsTheTilesAndSymbolsAndTheListsAreEmptied) {
    EXPECT_EQ(map_object_list.count, 0);
    EXPECT_EQ(map_routes.count, 0);
    // The ownship at the window's centre, drawn with the moving map's own symbols.
    mmd_draw(window.data(), 2.4 * CELL, 2.4 * CELL);
    EXPECT_EQ(at(70, 70), MOVING_SYMBOLS + 56);
    // The window shows picture columns 98 to 237 and rows 122 to 261.
    EXPECT_EQ(at(5, 5), MOVING(1, 2));
    EXPECT_EQ(at(69, 135), MOVING(2, 1));
    EXPECT_EQ(at(135, 5), MOVING(2, 2));
    // A unit to the west, as the briefing plotted it.
    mmd_draw(window.data(), 1.5 * CELL, 2.5 * CELL);
    EXPECT_EQ(at(70, 70), MOVING_SYMBOLS + 50);
}

TEST_F(MovingMap, NearAndFarPastTheEdges) {
    const struct {
        const char* what;
        double east, north;   // cells
        // Example: 1.1 cells east puts the centre at picture column 132 - 120 = 12. The window
        // therefore starts at 12 - 70 = -58, leaving 58 columns outside the picture.
        int background_until_x, background_until_y;   // columns / rows of colour 215 on the west / north
    } cases[] = {
        {"well inside", 2.4, 2.4, 0, 0},
        {"near the west edge", 1.1, 2.4, 58, 0},
        {"near the north edge", 2.4, 3.9, 0, 58},
        {"near the north-west corner", 1.1, 3.9, 58, 58},
    };
    for (const auto& c : cases) {
        mmd_draw(window.data(), c.east * CELL, c.north * CELL);
        for (int x = 0; x < MMD_SIDE; ++x)
            EXPECT_EQ(at(x, 100) == MMD_BACKGROUND, x < c.background_until_x) << c.what << " column " << x;
        for (int y = 0; y < MMD_SIDE; ++y)
            EXPECT_EQ(at(100, y) == MMD_BACKGROUND, y < c.background_until_y) << c.what << " row " << y;
    }
    // Beyond the picture by more than the window: nothing of it shows, whichever side.
    for (const auto& [east, north] : std::vector<std::pair<double, double>>{
             {-1.0, 2.5}, {5.2, 2.5}, {2.5, -0.5}, {2.5, 5.5}, {1.0e30, 2.5}, {2.5, -1.0e30}, {std::nan(""), 2.5}}) {
        // The window is refilled so that every MMD_BACKGROUND pixel counted must have come from
        // this draw.
        std::fill(window.begin(), window.end(), 1);
        mmd_draw(window.data(), east * CELL, north * CELL);
        EXPECT_EQ(std::count(window.begin(), window.end(), MMD_BACKGROUND), MMD_SIDE * MMD_SIDE) << east << "," << north;
    }
}

TEST(MovingMapLarge, CornersAndSteps) {
    // The source is 140 by 140. Its pattern (r * 7 + c) % 251 never yields 253, the destination's
    // fill.
    std::vector<uint8_t> source(MMD_SIDE * MMD_SIDE);
    for (int r = 0; r < MMD_SIDE; ++r)
        for (int c = 0; c < MMD_SIDE; ++c) source[static_cast<size_t>(r * MMD_SIDE + c)] = static_cast<uint8_t>((r * 7 + c) % 251);
    std::vector<uint8_t> destination(MMD_LARGE_PITCH * MMD_LARGE_SIDE, 253);
    mmd_draw_large(source.data(), destination.data());
    auto src = [&](int r, int c) { return source[static_cast<size_t>(r * MMD_SIDE + c)]; };
    auto dst = [&](int j, int k) { return destination[static_cast<size_t>(j * MMD_LARGE_PITCH + k)]; };
    const struct {
        int j, k, r, c;
    } cases[] = {{0, 0, 0, 0},       {0, 479, 0, 139},   {479, 0, 139, 0}, {479, 479, 139, 139},
                 {3, 3, 0, 0},       {4, 4, 1, 1},       {241, 121, 70, 35}, {25, 0, 7, 0}};
    for (const auto& c : cases) EXPECT_EQ(dst(c.j, c.k), src(c.r, c.c)) << c.j << "," << c.k;
    // Columns from 480 up to the pitch are never written.
    for (int j = 0; j < MMD_LARGE_SIDE; ++j)
        for (int k = MMD_LARGE_SIDE; k < MMD_LARGE_PITCH; ++k) ASSERT_EQ(dst(j, k), 253) << "beyond the 480 columns";
}

// ---- the corridor ---------------------------------------------------------------------------------

struct Corridor : Map {
    // Loads the corridor height field from a copy in allocated memory. TearDown's
    // terrain_free_height_field frees it. The group flags and the count of kept route points start
    // cleared.
    void SetUp() override {
        Map::SetUp();
        const std::string field = corridor_field();
        char* image = static_cast<char*>(mmalloc(field.size()));
        std::memcpy(image, field.data(), field.size());
        terrain_use_image(image, static_cast<int32_t>(field.size()), "corridor.grp");
        group_clear_map_flags();
        map_route_points_kept = 0;
    }
    static std::set<std::pair<int, int>> flagged() {
        std::set<std::pair<int, int>> cells;
        // The scan starts at -1 because the field's cells include a margin. It covers GRID cells
        // each way.
        for (int x = -1; x < GRID - 1; ++x)
            for (int y = -1; y < GRID - 1; ++y)
                if (group_map_cell_flagged(x, y)) cells.insert({x, y});
        return cells;
    }
    // The block from x0 to x1 and y0 to y1, clipped to the cells the scan can see.
    static std::set<std::pair<int, int>> block(int x0, int x1, int y0, int y1) {
        std::set<std::pair<int, int>> cells;
        for (int x = std::max(x0, -1); x <= std::min(x1, GRID - 2); ++x)
            for (int y = std::max(y0, -1); y <= std::min(y1, GRID - 2); ++y) cells.insert({x, y});
        return cells;
    }
    // Fills the extent points directly with cell centres and sets the kept count, standing in for
    // what map_free would leave.
    static void keep(const std::vector<std::pair<int, int>>& cells) {
        map_reset();
        for (size_t i = 0; i < cells.size(); ++i)
            map_extent_points[i] = {(cells[i].first + 0.5) * CELL, (cells[i].second + 0.5) * CELL, cells[i].first,
                                           cells[i].second};
        map_route_points_kept = static_cast<int32_t>(cells.size());
    }
};

TEST_F(Corridor, PointsInOneCellFlagItsBlock) {
    // Two points in cell (7, 7) make a leg of length zero. The flagged block runs from 7 - 5 to 7
    // + 4 each way.
    keep({{7, 7}, {7, 7}});
    map_flag_route_cells();
    EXPECT_EQ(flagged(), block(2, 11, 2, 11));
    // Flagging consumes the kept points.
    EXPECT_EQ(map_route_points_kept, 0);
}

TEST_F(Corridor, WithoutKeptPointsNothingIsFlagged) {
    keep({});
    map_flag_route_cells();
    EXPECT_TRUE(flagged().empty());
    keep({{3, 3}});
    map_flag_route_cells();
    // Flagging starts from a pair of kept points, so zero points or one point flags nothing.
    EXPECT_TRUE(flagged().empty()) << "a single point makes no leg";
}

TEST_F(Corridor, LegsFlagTheSameCellsEitherWay) {
    const std::vector<std::array<int, 4>> legs = {{2, 3, 9, 6}, {1, 8, 12, 8}, {4, 2, 4, 11}, {3, 1, 5, 12}, {0, 12, 13, 0}};
    for (const auto& l : legs) {
        group_clear_map_flags();
        map_reset();
        map_flag_leg(l[0], l[1], l[2], l[3]);
        const auto forward = flagged();
        // map_row_table holds, per row, the smallest and largest column that the leg crosses. It
        // is compared along with the flags.
        const auto rows = map_row_table;
        group_clear_map_flags();
        map_reset();
        map_flag_leg(l[2], l[3], l[0], l[1]);
        EXPECT_EQ(flagged(), forward) << l[0] << "," << l[1] << " to " << l[2] << "," << l[3];
        EXPECT_EQ(std::memcmp(rows.data(), map_row_table.data(), sizeof rows), 0) << "the row table too";
        EXPECT_TRUE(forward.count({l[0], l[1]}) && forward.count({l[2], l[3]})) << "both ends lie in the corridor";
    }
}

TEST_F(Corridor, StraightLegsFlagTheirBand) {
    // A leg from (3, 6) to (8, 6) flags columns 3 - 5 to 8 + 5 and rows 6 - 5 to 6 + 5.
    map_flag_leg(3, 6, 8, 6);
    EXPECT_EQ(flagged(), block(-2, 13, 1, 11));
    EXPECT_EQ(map_row_table[6].smallest, 3);
    EXPECT_EQ(map_row_table[6].largest, 8);
    group_clear_map_flags();
    map_reset();
    map_flag_leg(9, 8, 9, 3);
    EXPECT_EQ(flagged(), block(4, 14, -2, 13));
    for (int row = 3; row <= 8; ++row) EXPECT_EQ(map_row_table[static_cast<size_t>(row)].smallest, 9) << row;
    // Rows the leg does not cross stay MAP_ROW_UNSET.
    EXPECT_EQ(map_row_table[9].smallest, MAP_ROW_UNSET);
}

TEST_F(Corridor, ARouteFlagsEveryLegAndTheRowsBetween) {
    // Legs run (2, 2) to (2, 2), then to (6, 2), then to (6, 9). Each adds its own block or band
    // to the flags.
    keep({{2, 2}, {2, 2}, {6, 2}, {6, 9}});
    map_flag_route_cells();
    const auto cells = flagged();
    for (const auto& c : block(-3, 6, -3, 6)) EXPECT_TRUE(cells.count(c)) << "the block of the first leg " << c.first << "," << c.second;
    for (const auto& c : block(1, 11, 4, 14)) EXPECT_TRUE(cells.count(c)) << "the band of the last leg " << c.first << "," << c.second;
    // (13, 2) is east of every leg's band, and (0, 14) is north-west of them, so neither is
    // flagged.
    EXPECT_FALSE(cells.count({13, 2}));
    EXPECT_FALSE(cells.count({0, 14}));
}

}  // namespace
