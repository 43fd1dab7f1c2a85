// The terrain height field: the theater's .GRP file, its tile grids and the ground height.
#pragma once

#include <cstdint>

constexpr double TERRAIN_CELL = 151902.5;   // 25 nautical miles of 6076.1 ft
constexpr int TERRAIN_HEADER_SIZE = 24;
constexpr int TERRAIN_DESCRIPTOR_SIZE = 8;
constexpr int TERRAIN_SAMPLE_SIZE = 4;
constexpr int TERRAIN_MIN_SAMPLES = 2;       // a cell needs both edges to interpolate between
constexpr int TERRAIN_MAX_SAMPLES = 255;
constexpr int TERRAIN_VIEW_RECORDS = 3;      // main view, seeker view, target-lock inset

// Sample flags that choose how a sub-square is split into triangles.
constexpr uint8_t TERRAIN_SPLIT_FROM_EAST = 0x20;
constexpr uint8_t TERRAIN_SPLIT_FROM_BASE = 0x08;

struct terrain_height_descriptor {
    int32_t sample_offset;
    int16_t nx;   // samples per row
    int16_t ny;   // rows of samples
};

// A camera's placement in the 3D kit's form, kept per camera by the terrain drawing.
struct terrain_view_record {
    double east;
    double minus_north;
    float altitude;
    float roll;
    float minus_pitch;
    float minus_heading;
};
extern terrain_view_record terrain_view_records[TERRAIN_VIEW_RECORDS];

// Loads the file named in path buffer 0; a missing or damaged file is fatal.
void terrain_load_height_field();
void terrain_free_height_field();
bool terrain_loaded();

// Takes over a file image already in memory (an mmalloc block, freed with the field): checked
// as a loaded file is. `name` names the file in the fatal messages.
void terrain_use_image(char* image, int32_t length, const char* name);

int16_t terrain_tile_group(int x, int y);
int16_t terrain_tile_param(int x, int y);
terrain_height_descriptor terrain_height_cell(int column, int row);
// Ground height in feet under a world point; 0 while no height field is loaded.
float terrain_ground_height(double north, double east);

// The grid dimensions: A tile groups, B tile values, C height descriptors.
struct terrain_grid_size {
    int columns;
    int rows;
};
terrain_grid_size terrain_grid(int which);
