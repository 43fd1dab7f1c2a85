// The 3D kit's own records and shared state, seen only by the kit's files.
#pragma once

#include "kit3d/kit3d.h"

#include <array>
#include <vector>

struct rw_matrix_stack {
    std::vector<rw_matrix> levels;   // levels[0] is the bottom
};

struct rw_freelist {
    size_t record_size;
    int records_per_block;
    std::vector<uint8_t*> blocks;
    std::vector<void*> free_records;
    int in_use;
};

struct rw_clump {
    std::vector<rw_vertex> vertices;
    // One a vertex, or none until a normal is given or vertex lighting needs them: most models
    // are lit by their faces, and the ground's many vertices need no normals.
    std::vector<rw_vec3> normals;
    std::vector<rw_polygon> polygons;
    std::vector<uint16_t> numbers;   // polygon vertex lists, 0-based
    rw_matrix matrix;
    rw_matrix joint;
    int32_t tag;
    int32_t hints;
    int32_t alignment;
    int32_t flags;
    void* data;
    rw_clump* parent;
    rw_clump* first_child;
    rw_clump* next_sibling;
    rw_scene* scene;
    rw_vec3 box_lo, box_hi;   // model space, own vertices
    bool box_valid;
    // Vertices moved since the box was last worked out. A strip that moves every vertex each
    // frame then pays for one pass, not one per vertex.
    bool geometry_stale;
};

// Brings the box up to the clump's vertices. Readers of the box call it first; the box is a cache
// of the vertices, so a clump passed as const still catches up.
void clump_catch_up(const rw_clump* c);

// Every vertex's normal, worked out now for those not given when the clump has none yet.
void clump_vertex_normals(rw_clump* c);

// The mean of a polygon's corners: the point it is ordered by.
inline rw_vec3 polygon_centre(const rw_clump* c, const rw_polygon& p) {
    rw_vec3 sum{0, 0, 0};
    for (int32_t i = 0; i < p.count; ++i) {
        const rw_vec3& a = c->vertices[static_cast<size_t>(c->numbers[static_cast<size_t>(p.first + i)])].position;
        sum.x += a.x, sum.y += a.y, sum.z += a.z;
    }
    const float k = p.count > 0 ? 1.0f / static_cast<float>(p.count) : 0.0f;
    return {sum.x * k, sum.y * k, sum.z * k};
}

struct rw_scene {
    std::vector<rw_light*> lights;
    std::vector<rw_clump*> clumps;
    int32_t mode;
    float distance;
};

// A colour (components 0 to 1) and the palette entry it was matched to. Colours are matched when
// they are set, against the entries usable at that moment, so a model read while only the light
// entries were usable keeps drawing with them; only a new palette matches them again.
struct rw_colour_match {
    int32_t entry;          // -1 until matched
    uint32_t generation;    // palette generation of the match
};

struct rw_camera {
    rw_raster raster;
    int32_t vp_x, vp_y, vp_w, vp_h;
    float window_w, window_h;
    float offset_x, offset_y;
    float near_clip, far_clip;
    rw_matrix orientation;
    bool background_set;
    float bg_r, bg_g, bg_b;
    rw_colour_match bg_match;
    bool updating;
    // What of the raster is looked at (rw_camera_set_coverage): none set, all of it.
    bool covered;
    std::vector<int32_t> cover_first;   // a row's first interval, one more than the raster's rows
    std::vector<int16_t> cover_spans;   // the intervals' first and end columns
};

struct rw_kit_state {
    bool open;
    rw_kit_hooks hooks;
    std::array<int32_t, RW_OPTION_COUNT> options;
    bool modelling;
    int32_t trace_count;
    // Device.
    int32_t device_opened;   // index, -1 none
    bool device_started;
    int32_t mode;
    int32_t texture_size;
    int32_t gamma, double_buffer, dac_size;
    std::array<uint8_t, 768> palette;
    std::array<uint8_t, 256> usable;
    uint32_t palette_generation;   // grows with every change of the palette's colours
    uint32_t colour_generation;    // palette generation the colour table was built for
    std::array<uint8_t, RW_SHADING_TABLE_SIZE> shading;
    std::array<uint8_t, RW_COLOUR_TABLE_SIZE> colour;
    const uint8_t* draw_shading;
    const uint8_t* draw_colour;
    float device_r, device_g, device_b;
    rw_colour_match device_match;
    // Objects.
    std::vector<rw_scene*> scenes;
    std::vector<rw_light*> lights;
    std::vector<rw_texture*> textures;
    rw_camera* current_camera;
};

extern rw_kit_state rw_kit;

// Kit files' shared helpers.
void rw_device_reset_state();
void rw_colour_table_refresh();   // rebuilds the colour table when the palette changed
// Exchanges the palette and usable entries textures are matched against with these, leaving the
// colour tables and the palette's generation alone: for a texture read later than asked for.
void rw_device_swap_matching(std::array<uint8_t, 768>& palette, std::array<uint8_t, 256>& usable);
uint8_t rw_material_entry(rw_material* m);
// Reads a waiting texture through the hook the layers above gave, else rw_texture_read_now.
void rw_texture_read_waiting(rw_texture* t);
// Matches r, g, b (0 to 1) now and records it.
void rw_colour_match_now(rw_colour_match& match, float r, float g, float b);
// The recorded entry, matched again when the palette changed since.
uint8_t rw_colour_entry(rw_colour_match& match, float r, float g, float b);
void rw_matrices_reset();
void rw_materials_reset();
void rw_materials_free();
void rw_textures_free();
void rw_scenes_free();
