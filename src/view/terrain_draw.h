// Drawing the terrain: per camera and frame, the camera's placement, how far it sees, and the
// cells of grid A around the eye handed to the group layer.
#pragma once

#include <cstdint>

constexpr double TERRAIN_EARTH_RADIUS = 20879689.09;   // ft

struct terrain_visibility_limits {
    float minimum_visibility;
    float maximum_visibility;
    float scene_factor;
    float minimum_scene_distance;
};
extern const terrain_visibility_limits terrain_visibility_table[4];

// The visibility and scene distance of the camera drawn last (ft).
extern float terrain_visibility;
extern float terrain_scene_distance;
// How far from the eye the camera drawn last sees, the farthest corner of its view at the far
// clip (ft), at most terrain_reach_bound(): the cells within it across the ground are drawn.
extern float terrain_reach;
// What the largest visibility shows (ft): the farthest corner, at the far clip, of the widest view
// a panel can have, the whole screen at zoom 1 moved up by the largest offset the panels' own
// conversions give. A view that a usable offset of a value of its own turns further off its axis
// reaches no farther: the cells it looks for stay as many as the widest panel's.
float terrain_reach_bound();
// The eye of the camera being drawn.
struct terrain_eye {
    double east;
    double north;
    float altitude;
};
extern terrain_eye terrain_current_eye;

void terrain_update(int camera, int slot, int kit_camera);
void terrain_set_view_source(int camera, int slot);
void terrain_set_visibility(int kit_camera, float altitude);
void terrain_update_view(int camera);
void terrain_draw_tiles_near(const terrain_eye& eye);
void terrain_draw_tile(int column, int row);
// A cell's near and far distances from the current eye; false when it lies beyond the reach.
bool terrain_tile_distances(int column, int row, float* near_distance, float* far_distance);
// The weather, the mission's cloud height and the theater's switch all ask for the cloud layer.
bool terrain_layer_wanted();
