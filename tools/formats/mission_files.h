// The files a mission is built from: the main mission text, the ownship (.own), air base and
// visual-model database files, and the terrain height field.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The main mission file: seven header lines (the fifth the start time), the briefing up to
// "^", the summary up to "#", then the files it names (.own, aircraft, surface entities, air
// bases, visual models, two briefing pictures, then the group files by detail level).
struct mission_text_desc {
    std::vector<std::string> header = {"TEST", "T", "captain Test Officer", "free", "10 0 0", "0", "0"};
    std::vector<std::string> briefing = {"Briefing."};
    std::vector<std::string> summary = {"Summary."};
    std::vector<std::string> files;
    std::string line_end = "\r\n";
};
std::string mission_text(const mission_text_desc& desc);

struct own_waypoint {
    float time;
    double north, east;
    float down;
};

// The ownship file; by default model 1 airborne at 10000 ft and 600 ft/s, nothing carried.
struct own_file_desc {
    int32_t vm_id = 1;
    int32_t side = 1;
    int32_t airborne = 1;
    float speed = 600.0f;
    float altitude = 10000.0f;
    double north = 100000.0, east = 200000.0;
    float heading = 0.0f, pitch = 0.0f, roll = 0.0f;
    int32_t gun = 510, chaff = 30, flares = 30;
    std::vector<std::pair<int32_t, int32_t>> stations = std::vector<std::pair<int32_t, int32_t>>(9, {0, 0});   // type, count
    float fuel = 7000.0f;
    std::vector<own_waypoint> route;
    std::vector<int32_t> priority, protect;   // entity slots
    int32_t must_land = 0;
    float hull_threshold = 0.3f;
    float min_time = 600.0f;
};
std::string own_file_bytes(const own_file_desc& desc);

struct runway_desc {
    std::string name, reverse_name;   // ten bytes each
    double north, east;               // the threshold
    float heading;                    // degrees
    float length, width;
    float taxi_along, taxi_across;    // the turn-off to the taxiway, and the taxiway's offset
    int32_t ils;
};
struct air_base_desc {
    std::string name;                 // ten bytes
    int32_t side;
    double north, east;
    float elevation;
    std::vector<runway_desc> runways;
    int32_t briefed = 1;              // shown on the briefing map; the simulation ignores it
};
std::string air_base_file_bytes(const std::vector<air_base_desc>& bases);

struct vm_station_desc {
    float longitudinal, lateral, vertical;   // ft: forward, right, down of the reference point
};
struct vm_model_desc {
    int32_t id;
    std::string name;                        // twenty bytes
    float length, width, height, base_offset;
    float main_gear_position, main_gear_half_track, gear_height, nose_gear_position;
    float radar_cross_section;
    int32_t emitter_kind;
    std::vector<vm_station_desc> stations;
    std::array<float, 17> vulnerability;     // damage factor by weapon
};
// The database; `count` writes another record count than the models given.
std::string vm_database_bytes(const std::vector<vm_model_desc>& models, std::optional<int32_t> count = std::nullopt);

// One set of height samples: columns by rows, row by row, each a height (ft) and flag byte.
struct height_samples_desc {
    uint16_t columns, rows;
    std::vector<int16_t> heights;
    std::vector<uint8_t> flags;   // empty: all 0
};
// The height field: three grids of columns by rows cells, row by row (tile groups, tile
// parameters, and for each cell the entry of `samples` it uses; cells may share one).
struct height_field_desc {
    uint16_t columns = 0, rows = 0;
    std::vector<uint16_t> tile_groups, tile_params;
    std::vector<int32_t> cell_samples;
    std::vector<height_samples_desc> samples;
};
std::string height_field_bytes(const height_field_desc& desc);
