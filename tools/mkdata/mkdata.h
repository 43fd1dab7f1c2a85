// The data generator's shared helpers: where files go and how they are written.
#pragma once

#include "formats/byte_writer.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct mkdata_context {
    std::string data_dir;   // hand-written sources (data/)
    std::string out_dir;    // the game's working directory (build/game)
};

// Read-only data: written again on every run.
void write_data_file(const mkdata_context& ctx, const std::string& relative, const std::string& bytes);
// Files the player owns: written only when absent, so rebuilding never loses a career.
void write_player_file(const mkdata_context& ctx, const std::string& relative, const std::string& bytes);
void make_directory(const mkdata_context& ctx, const std::string& relative);
std::string read_source_file(const mkdata_context& ctx, const std::string& relative);

// The generators, one per kind of data.
void generate_layout(const mkdata_context& ctx);
void generate_settings(const mkdata_context& ctx);
void generate_theater(const mkdata_context& ctx);
void generate_vm_database(const mkdata_context& ctx);
void generate_ownship(const mkdata_context& ctx);
void generate_aircraft(const mkdata_context& ctx);
void generate_surface(const mkdata_context& ctx);
// The slots of a sample mission's surface entities that its other files name: its own targets
// (the ownship's priority list, the aircraft's attack runs) and the home base's buildings.
std::vector<int32_t> surface_priority_targets(const std::string& mission);
std::vector<int32_t> surface_protected(const std::string& mission);
// Where a mission's surface entity starts (ft north and east), for the routes that lead to it.
void surface_entity_position(const std::string& mission, int32_t id, double& north, double& east);
// The ford of the Harrow valley where the enemy crosses the river (ft north and east).
void surface_harrow_ford(double& north, double& east);
void generate_pilots(const mkdata_context& ctx);

// The sample pilots of the roster; the settings file names the first.
constexpr int SAMPLE_PILOTS = 2;
constexpr int SAMPLE_CALLSIGN_COUNT = 20;
extern const char* const SAMPLE_PILOT_NAMES[SAMPLE_PILOTS];
extern const char* const SAMPLE_CALLSIGNS[SAMPLE_CALLSIGN_COUNT];

// The sample theater's world, for the generators that place things in it: the air bases on
// their level ground, and the ground height anywhere (ft; world north and east in ft from the
// flying area's south-west corner), as the game reads it from the height field's samples.
struct theater_air_base_site {
    const char* name;
    int side;          // 1 our own, 2 hostile
    double north, east;
    double elevation;  // ft, the level ground of the base
};
const std::vector<theater_air_base_site>& theater_air_base_sites();
// Every base has one strip through its centre, usable from both ends.
constexpr double THEATER_RUNWAY_LENGTH = 9000.0, THEATER_RUNWAY_WIDTH = 150.0;
double theater_main_runway_heading(size_t base);
double theater_ground_height(double north, double east);
// A runway of the air base file (base and runway in the file's order): its threshold and heading.
struct theater_runway {
    double north, east;
    double heading;   // degrees
};
theater_runway theater_runway_of(size_t base, size_t runway);

// The land's use: one description behind the cell models' covers, the briefing map and the
// moving map, so each shows the same land at the same place.
enum class theater_land : uint8_t { sea, shore, fields, meadow, scrub, sand, hills, rock, town };
constexpr int THEATER_LAND_KINDS = 9;
// The use of the ground triangle under a point, as the cell models cover it.
theater_land theater_land_at(double north, double east);
// Every mission's target area, the centre its reconnaissance photograph is ringed on: on land it
// is built over like a town (the range, the depot by the road, the crossing's works), so the 3D
// ground and both maps show it where it is.
struct theater_target_area {
    const char* mission;
    double north, east;
};
const std::vector<theater_target_area>& theater_target_areas();
constexpr double THEATER_TARGET_RADIUS = 15000.0;   // ft from a ground triangle's centre

// The Harrow valley's road along its floor and the river beside it, from the coast inland: world
// points in ft, drawn as strips on the cell models and as lines on both maps.
struct theater_point {
    double north, east;
};
const std::vector<theater_point>& theater_valley_road();
const std::vector<theater_point>& theater_river();
constexpr double THEATER_ROAD_WIDTH = 80.0, THEATER_RIVER_WIDTH = 400.0;   // ft

// The cells of the height field's grid, margin included, in grid order (rows from the north).
// The coast steps by one triangle of a sub-square and each triangle shows its own variant of
// its ground's texture, so the samples lie close: 16 sub-squares of about 1.6 nm a side. Closer
// still would cost the drawing more than the ground gains.
constexpr int THEATER_CELL_SAMPLES = 17;   // per side
constexpr int THEATER_GRID_CELLS = 14;     // cells a side, the margin around the flying area included
constexpr int THEATER_SEA_GROUP = 16;      // the one group of every cell of open sea
struct theater_cell {
    int column, row;                 // world cell: east and north in cells from the flying area's corner
    int group;
    bool sea;
    std::vector<int16_t> heights;    // samples, rows from the north edge
    // Per sub-square, rows from the north edge: 1 when it is split along its north-west to
    // south-east diagonal, 0 along the other one.
    std::vector<uint8_t> split_nw_se;
};
const std::vector<theater_cell>& theater_cells();
// One ground triangle of a cell: its corners as samples (column from the west edge, row from the
// north edge), counter-clockwise seen from above, and the use of its land.
struct theater_ground_triangle {
    int column[3], row[3];
    theater_land land;
};
// The two ground triangles of the sub-square whose north-west sample is (column, row), split as
// the height field splits it: the one on its west edge first.
std::array<theater_ground_triangle, 2> theater_sub_square(const theater_cell& cell, int column, int row);
// The terrain cells' model scripts, and the group lines naming them (day model, night model).
void generate_terrain_cells(const mkdata_context& ctx);
struct terrain_cell_group {
    int group;
    std::vector<std::string> names;
};
std::vector<terrain_cell_group> terrain_cell_groups();
// The briefing and moving-map tiles of every cell a map window can reach.
void generate_map_tiles(const mkdata_context& ctx);
void generate_pictures(const mkdata_context& ctx);
void generate_fonts(const mkdata_context& ctx);
void generate_cockpit_panels(const mkdata_context& ctx);
void generate_cockpit_pictures(const mkdata_context& ctx);
void generate_inset_pictures(const mkdata_context& ctx);
void generate_textures(const mkdata_context& ctx);
void generate_device_settings(const mkdata_context& ctx);
void generate_models(const mkdata_context& ctx);
void generate_group_files(const mkdata_context& ctx);
void generate_flight_palettes(const mkdata_context& ctx);
void generate_cc_pictures(const mkdata_context& ctx);
void generate_sound_banks(const mkdata_context& ctx);
