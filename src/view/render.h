// The render layer over the 3D kit: device start, scenes, lights, cameras, and the clump and material tables.
#pragma once

#include "kit3d/kit3d.h"

#include <array>
#include <cstdint>

extern int32_t flight_palette_slot;
extern int32_t flight_light_palette_slot;

constexpr int RENDER_CLUMP_MAX = 1500;
constexpr int RENDER_CLUMP_LAST = 1498;        // the last entry that can be filled
constexpr int RENDER_CLUMP_NAME_SIZE = 10;      // at most 9 characters
constexpr const char* RENDER_SCRIPT_EXTENSION = ".rwx";   // a clump's name + this: its model script
constexpr int RENDER_MATERIAL_MAX = 9215;
constexpr int RENDER_CAMERA_SLOTS = 4;          // slots 1 to 3; 0 is never used
constexpr float RENDER_SCENE_DISTANCE = 455707.5f;

// A camera or model placement in kit axes: x east, z minus north, y up; angles in degrees.
#pragma pack(push, 4)
struct render_pose {
    double x;
    double z;
    float y;
    float angle_z, angle_x, angle_y;
};
#pragma pack(pop)
static_assert(sizeof(render_pose) == 32);

struct viewport_record {
    int32_t x, y, width, height;
    int32_t scale_x, scale_y;
    float offset_y, offset_x;
    double zoom;
};

struct clump_entry {
    char name[RENDER_CLUMP_NAME_SIZE];
    int16_t first_material;
    int16_t material_count;
    rw_clump* clump;
};

struct material_entry {
    rw_material* material;
    rw_texture* texture;
};

struct clump_request {
    const char* name;
    int32_t group;
    int32_t tag;
    int32_t index;
    uint8_t flags;
    int32_t search_limit;
};

// Results of render_load_clump.
constexpr int RENDER_LOADED = 0, RENDER_SHARED = 1, RENDER_RECORDED = 2, RENDER_EMPTY = 3;

extern std::array<clump_entry, RENDER_CLUMP_MAX> clump_table;
extern std::array<material_entry, RENDER_MATERIAL_MAX> material_table;
extern int32_t material_count;
extern std::array<rw_camera*, RENDER_CAMERA_SLOTS> render_camera_table;
extern std::array<rw_scene*, 3> render_scenes;
extern std::array<rw_light*, 3> render_lights;
extern float render_sprite_angle;

int render_init();
int render_open_camera(int32_t width, int32_t height, int32_t background);
void render_apply_viewport(const viewport_record& v);
// The slopes off the line of sight of the current view's farthest corner, across and up or down:
// its view window's half sides with the window's offset, on the plane one foot before the eye.
void render_view_corner(float* across, float* up);
void render_position_camera(int slot, const render_pose& pose);
void render_set_far_clip(int slot, float distance);
void render_set_scene_distance(float value);
void render_begin_camera(int slot);
void render_end_camera(int slot);
void render_clear_camera(int slot);
// The far ground of a terrain cell's ground clump (terrain_far_ground_build), built the first
// time it is asked for and kept until the clumps are released; null when it has none.
rw_clump* render_far_ground(const rw_clump* ground);
// Likewise its middle ground, and the ground or its middle ground with straight sides (both
// terrain_ground_meeting_far_build).
rw_clump* render_middle_ground(const rw_clump* ground);
rw_clump* render_ground_meeting_far(const rw_clump* ground, bool middle, int straight);
// The parts of the slot's raster that show (rw_camera_set_coverage); null row_first: all of it.
void render_set_shown_parts(int slot, const int32_t* row_first, const int16_t* spans, int32_t rows);
uint8_t* render_camera_pixels(int slot);
rw_texture* render_get_texture(const char* name);
rw_texture* render_find_texture(const char* name);
int render_load_clump(const clump_request& request);
// Ends the program as render_load_clump would end it reading the model of that name later: the
// model is read now and let go, so a script, a file it names or a value in it that the reading
// refuses is found before the flight. A name an entry already holds a model of, or "NULL", reads
// nothing.
void render_check_clump(const char* name);
const char* render_clump_name(int index);
int32_t render_clump_child_count(int index);
void render_set_clump_vertex(int index, int32_t vertex, float x, float y, float z);
void render_object_matrix(const render_pose& pose);
const rw_matrix* render_last_object_matrix();
void render_to_view(render_pose* point);
void render_record_materials(rw_clump* clump, int index);
void render_add_material(rw_material* material);
// Destroys every clump of the table and empties it (the kit must still be open).
void render_release_clumps();
// The render origin: the position of the camera positioned last.
render_pose render_origin();
