// Drawing group instances: the per-camera queue of draw items sorted by distance, the terrain
// cells and the cloud layer, the fixed sky, sun and flash items, and the flush in painter's order.
#pragma once

#include "view/render.h"

#include <array>
#include <cstdint>

constexpr int GROUP_DRAW_ITEMS = 300;
constexpr int GROUP_CAMERA_SLOTS = 3;
constexpr int GROUP_DRAW_LISTS = 3;        // objects, terrain cells, children of a cell being gathered
constexpr uint8_t DRAW_WHOLE_CLUMP = 255;
constexpr uint8_t DRAW_NO_FRAME = 255;

// Camera kinds.
constexpr int CAMERA_MAIN = 0, CAMERA_SEEKER = 1, CAMERA_INSET = 2;

// Draw item flags.
constexpr uint8_t DRAW_TEXTURED = 0x01, DRAW_GATHERING = 0x02, DRAW_FIXED = 0x08, DRAW_OBJECT_LIST = 0x10,
                  DRAW_TERRAIN_LIST = 0x20;

// Drawing kinds.
enum draw_kind : uint8_t {
    DRAW_KIND_TERRAIN = 7,
    DRAW_KIND_LAYER = 10,
    DRAW_KIND_SKY = 11,
    DRAW_KIND_SUN = 12,
    DRAW_KIND_FLASH = 14,
    DRAW_KIND_LASTING = 15,
    DRAW_KIND_LIGHTS = 16,
    DRAW_KIND_DEBRIS = 19,
};

// Distance bands (ft).
constexpr float GROUP_FAR_MAIN = 60761.0f, GROUP_NEAR_MAIN = 24304.0f;
constexpr float GROUP_FAR_SEEKER = 121522.0f, GROUP_NEAR_SEEKER = 48608.0f;
constexpr float GROUP_FAR_LASTING = 607610.0f;
constexpr float GROUP_FAR_LIGHTS = 151902.0f;

// What each stage does with a drawing kind: its far band (0 keeps the camera's), what queueing
// sets, how the screen area counts, and the shade set and lit bit at drawing.
enum draw_shade : uint8_t { SHADE_UNCHANGED = 0, SHADE_A = 1, SHADE_B = 2, SHADE_C = 3 };
struct draw_kind_entry {
    float far_band;
    bool textured;          // textures on at queueing
    bool smooth_modes;      // foreshortened and filtered at queueing
    bool lit_by_area;       // lit when the screen area is above 127 pixels
    bool no_area_modes;     // a large area does not add foreshortening and filtering
    bool unlit_at_sorting;  // the lit bit cleared when the item is sorted
    draw_shade shade;
    bool unlit_at_drawing;  // the lit bit cleared when the item is drawn
};
constexpr int DRAW_KINDS = 20;
extern const std::array<draw_kind_entry, DRAW_KINDS> draw_kind_table;

struct draw_item {
    float distance;
    float scale;
    uint8_t kind;
    int32_t variant;
    int16_t clump_index;
    uint8_t child;
    uint8_t texture_frame;
    uint16_t texture_modes;
    uint16_t hints;
    uint8_t flags;
    render_pose pose;
    rw_clump* clump;
    rw_texture* texture;
    int32_t texture_frame_number;
};

struct group_camera_record {
    int16_t render_slot;   // 0: none
    render_pose pose;
};

struct draw_list {
    int32_t count;
    int16_t nearest;   // -1 when empty
    int16_t farthest;
};

struct group_draw_list_record {
    int32_t item_count;
    std::array<draw_item, GROUP_DRAW_ITEMS> items;
    std::array<int16_t, GROUP_DRAW_ITEMS> farther;   // the next item toward larger distance
    std::array<int16_t, GROUP_DRAW_ITEMS> nearer;
    std::array<draw_list, GROUP_DRAW_LISTS> lists;
    int32_t layer_count;
    std::array<int16_t, GROUP_DRAW_ITEMS> layer;     // oldest first; drawn newest first
};

extern group_draw_list_record group_draw_list;
extern std::array<group_camera_record, GROUP_CAMERA_SLOTS> group_camera_slot;
extern render_pose group_current_pose;
extern int32_t group_current_camera;
extern draw_item group_flash_item, group_sky_item, group_sun_item;
extern uint8_t group_flash_flag;

// Empties the camera slots and the draw lists.
void group_reset_drawing();
// Resolves the fixed items' models once the group file is read.
void group_resolve_fixed_items();
void group_set_light_angle(int32_t degrees);

int group_open_camera(int32_t width, int32_t height, int32_t background);
void group_set_viewport(const viewport_record& v);
uint8_t* group_begin_camera(int render_slot, int camera);
void group_position_camera(const render_pose& pose, int camera);
void group_clear_camera(int camera);
void group_end_camera(int camera);

int group_draw(int32_t group, int32_t variant, const render_pose& pose, int kind, int camera_kind, int texture_frame,
               int magnify, rw_texture* texture, int32_t texture_frame_number);
// As group_draw, with `scale` multiplying the instance's offset from the eye (below 1 it is drawn
// nearer, hence larger); its screen area, texture detail and sort distance are those of it so drawn.
int group_draw_scaled(int32_t group, int32_t variant, const render_pose& pose, int kind, int camera_kind,
                      int texture_frame, int magnify, rw_texture* texture, int32_t texture_frame_number, float scale);
void group_draw_terrain_cell(int32_t group, const render_pose& pose, float near_distance, float far_distance, float param);
// Once every cell is queued: a cell's ground drawn whole or as its middle ground takes straight
// sides where the cell beside it (cells `cell` feet a side, placed at their corners) is drawn far,
// as that one's sides are, so the two meet without a gap.
void group_join_terrain_cells(double cell);
int group_draw_cell_layer(const render_pose& pose);
void group_flush_lists(int camera_kind);
// The items a flush draws, in their order (the fixed items included); the count.
int group_flush_order(int camera_kind, draw_item** out, int capacity);
// Whether the cloud layer is drawn for this camera kind, and its height.
bool group_layer_on(int camera_kind);

// The items of a list from the farthest to the nearest (for checks).
int group_list_items(int list, int16_t* out, int capacity);

// Drawing one item through the render layer.
int32_t render_item_screen_area(draw_item& item);
void render_place_instance(draw_item& item);
void render_draw_instance(draw_item& item);
void render_item_distance(const draw_item& item, float* nearest, float* farthest);
void render_item_distance_2d(const draw_item& item, float* nearest, float* farthest);
