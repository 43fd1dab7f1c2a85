// Drawing the terrain: the camera's placement in the kit's form, its visibility, and the cells
// of grid A around the eye, each queued as its object group with its distances.
#include "view/terrain_draw.h"

#include "frame/settings.h"
#include "sim/terrain.h"
#include "view/group_draw.h"
#include "view/panels.h"
#include "view/terrain_texture.h"
#include "view/vo.h"

#include <algorithm>
#include <cmath>

const terrain_visibility_limits terrain_visibility_table[4] = {
    {151902.5f, 486088.0f, 0.1f, 6076.1f},
    {151902.5f, 486088.0f, 0.25f, 36456.6f},
    {151902.5f, 486088.0f, 0.25f, 36456.6f},
    {151902.5f, 486088.0f, 0.25f, 36456.6f},
};

float terrain_visibility = 151902.5f;
float terrain_scene_distance = 6076.1f;
float terrain_reach = 151902.5f;
terrain_eye terrain_current_eye{};

namespace {

constexpr double RADIANS_TO_DEGREES = 57.29577951;
constexpr double EARTH_RADIUS_SQUARED = TERRAIN_EARTH_RADIUS * TERRAIN_EARTH_RADIUS;
constexpr int32_t CELL_WHOLE_FEET = 151902;

terrain_view_record& view_record(int camera) {
    return terrain_view_records[camera >= 0 && camera < TERRAIN_VIEW_RECORDS ? camera : 0];
}

// The cell of a whole-feet place along one axis, counted down from the origin on its negative side.
int64_t floor_cell(int64_t feet) {
    const int64_t q = feet / CELL_WHOLE_FEET;
    return feet % CELL_WHOLE_FEET < 0 ? q - 1 : q;
}

// One axis of a cell's horizontal offsets from the eye: nearest and farthest.
void axis_offsets(int index, int64_t quotient, int64_t remainder, double eye, double* near, double* far) {
    if (quotient == index) {
        *near = 0.0;
        *far = remainder <= 75951.25 ? static_cast<double>(remainder) : TERRAIN_CELL - static_cast<double>(remainder);
        return;
    }
    const double d = eye - index * TERRAIN_CELL;
    if (d > 0.0) {
        *far = d;
        *near = d - TERRAIN_CELL;
    } else {
        *far = d - TERRAIN_CELL;
        *near = d;
    }
}

}  // namespace

float terrain_reach_bound() {
    static const float bound = [] {
        float largest = 0.0f;
        for (const terrain_visibility_limits& l : terrain_visibility_table) largest = std::max(largest, l.maximum_visibility);
        constexpr double WHOLE_SCREEN_ACROSS = 1.0, WHOLE_SCREEN_UP = 0.75;
        const double up = WHOLE_SCREEN_UP + cockpit_largest_converted_offset();
        return static_cast<float>(largest * std::sqrt(1.0 + WHOLE_SCREEN_ACROSS * WHOLE_SCREEN_ACROSS + up * up));
    }();
    return bound;
}

void terrain_update(int camera, int slot, int kit_camera) {
    const int lod = static_cast<int>(view_record(camera).altitude);
    terrain_set_view_source(camera, slot);
    terrain_texture_select_lod(lod);
    terrain_set_visibility(kit_camera, view_record(camera).altitude);
    terrain_update_view(camera);
}

void terrain_set_view_source(int camera, int slot) {
    double north = 0.0, east = 0.0;
    float down = 0.0f, heading = 0.0f, pitch = 0.0f, roll = 0.0f;
    if (camera == CAMERA_SEEKER && display_pointer_table.seeker != nullptr) {
        const seeker_record& s = *display_pointer_table.seeker;
        north = s.camera_north, east = s.camera_east, down = s.camera_down;
        heading = s.los_azimuth, pitch = s.los_elevation, roll = s.los_roll;
    } else if (camera == CAMERA_INSET && display_pointer_table.target_view != nullptr) {
        const target_view_record& t = *display_pointer_table.target_view;
        north = t.camera_north, east = t.camera_east, down = t.camera_down;
        heading = t.view_heading, pitch = t.view_pitch, roll = t.view_roll;
    } else {
        const view_camera_record& v = vo_view_camera;
        north = v.north, east = v.east, down = v.down;
        heading = v.heading, pitch = v.pitch, roll = v.roll;
    }
    terrain_view_record& r = view_record(camera);
    r.east = east;
    r.minus_north = -north;
    r.altitude = -down;
    // The kit's camera turns by minus the pose's x and z angles, so the placement carries roll,
    // minus pitch and minus heading: together one rotation, the viewpoint's own.
    r.roll = static_cast<float>(roll * RADIANS_TO_DEGREES);
    r.minus_pitch = static_cast<float>(pitch * -RADIANS_TO_DEGREES);
    r.minus_heading = static_cast<float>(heading * -RADIANS_TO_DEGREES);
    const render_pose pose{r.east, r.minus_north, r.altitude, r.roll, r.minus_pitch, r.minus_heading};
    group_position_camera(pose, slot);
}

void terrain_set_visibility(int kit_camera, float h) {
    const terrain_visibility_limits& limits = terrain_visibility_table[settings_index(settings_block.detail_level, 4)];
    double visibility = limits.minimum_visibility;
    if (h > 0.0f) {
        const double r = h + TERRAIN_EARTH_RADIUS;
        visibility = std::sqrt(r * r - EARTH_RADIUS_SQUARED);
    }
    if (!(visibility >= limits.minimum_visibility)) visibility = limits.minimum_visibility;
    if (visibility > limits.maximum_visibility) visibility = limits.maximum_visibility;
    terrain_visibility = static_cast<float>(visibility);
    terrain_scene_distance = std::fmax(terrain_visibility * limits.scene_factor, limits.minimum_scene_distance);
    // The far clip cuts the view at the visibility along its line of sight, so the view reaches
    // farther toward its corners: with a window of 1 by 0.75, 1.6 times as far. Looking down 40 to
    // 55 degrees in the head-up display's view, the ground near its upper corners at the far clip
    // lies some 1.7 visibilities away across it, beyond the 1.42 a level view's corners reach.
    float across = 0.0f, up = 0.0f;
    render_view_corner(&across, &up);
    terrain_reach = std::min(terrain_visibility * std::sqrt(1.0f + across * across + up * up), terrain_reach_bound());
    render_set_far_clip(kit_camera, terrain_visibility);
    render_set_scene_distance(terrain_scene_distance);
}

void terrain_update_view(int camera) {
    if (camera == CAMERA_INSET) return;
    const terrain_view_record& r = view_record(camera);
    terrain_current_eye = {r.east, -r.minus_north, r.altitude};
    terrain_draw_tiles_near(terrain_current_eye);
}

void terrain_draw_tiles_near(const terrain_eye& eye) {
    terrain_current_eye = eye;
    // Every cell within the reach of the eye across the ground, south and west of the grid's
    // origin too, where the world goes on with the grid's edge.
    const double reach = terrain_reach;
    auto cell = [](double feet) { return static_cast<int>(std::floor(feet / TERRAIN_CELL)); };
    for (int i = cell(eye.east - reach); i <= cell(eye.east + reach); ++i)
        for (int j = cell(eye.north - reach); j <= cell(eye.north + reach); ++j) terrain_draw_tile(i, j);
    group_join_terrain_cells(TERRAIN_CELL);
}

bool terrain_tile_distances(int i, int j, float* near_out, float* far_out) {
    const terrain_eye& eye = terrain_current_eye;
    const int64_t east = static_cast<int64_t>(std::trunc(eye.east));
    const int64_t north = static_cast<int64_t>(std::trunc(eye.north));
    double near_e = 0.0, far_e = 0.0, near_n = 0.0, far_n = 0.0;
    axis_offsets(i, floor_cell(east), east - floor_cell(east) * CELL_WHOLE_FEET, eye.east, &near_e, &far_e);
    axis_offsets(j, floor_cell(north), north - floor_cell(north) * CELL_WHOLE_FEET, eye.north, &near_n, &far_n);
    const double h = eye.altitude;
    const double near_sum = h * h + near_e * near_e + near_n * near_n;
    const float near_distance = near_sum > 0.0 ? static_cast<float>(std::sqrt(near_sum)) : 0.0f;
    *near_out = near_distance;
    float far_distance = static_cast<float>(std::sqrt(h * h + far_e * far_e + far_n * far_n));
    if (near_e == 0.0 && near_n == 0.0) far_distance = 1.0f;
    if (far_distance < 10.0f) far_distance = 10.0f;
    *far_out = far_distance;
    // Across the ground only: a cell's hills may stand nearer the eye than the sea would lie.
    return near_e * near_e + near_n * near_n < static_cast<double>(terrain_reach) * terrain_reach;
}

bool terrain_layer_wanted() {
    return settings_block.weather != 0 && vo_layer_value != 0 && settings_block.overlay_switch != 0;
}

void terrain_draw_tile(int i, int j) {
    float near_distance = 0.0f, far_distance = 0.0f;
    if (!terrain_tile_distances(i, j, &near_distance, &far_distance)) return;
    const render_pose placement{i * TERRAIN_CELL, -j * TERRAIN_CELL, 0.0f, 0.0f, 0.0f, 0.0f};
    // Rows beyond grid A read its edge, as the height field's lookups do.
    const float param = static_cast<float>(terrain_tile_param(i, terrain_grid(0).rows - j));
    group_draw_terrain_cell(terrain_tile_group(i, j), placement, near_distance, far_distance, param);
    if (terrain_layer_wanted()) group_draw_cell_layer(placement);
}
