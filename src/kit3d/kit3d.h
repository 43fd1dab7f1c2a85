// The 3D kit: a software renderer of clumps, materials, textures, cameras and lights into 8-bit rasters.
//
// Conventions of the kit (everything above it relies on these):
// - Axes are right-handed. In the world the program builds, x is east, y is up and z is south
//   (minus north); the kit itself only assumes right-handedness.
// - Points are row vectors multiplied on the left of a matrix: p' = p * M. Rows 0 to 2 of a
//   matrix are the images of the x, y and z axes, row 3 the translation. The fourth column is
//   stored but takes no part in transforming points.
// - Combining a new transform R with a matrix M: RW_REPLACE gives M = R; RW_PRECONCAT gives
//   M = R * M (R acts first, in M's local frame); RW_POSTCONCAT gives M = M * R (R acts last,
//   in the parent frame). Building an object matrix as "rotate z, then x, then y, then
//   translate" therefore uses RW_REPLACE followed by RW_POSTCONCAT for each later step.
// - Rotations follow the right-hand rule: a positive angle about an axis turns counter-clockwise
//   seen from the axis' positive end looking toward the origin. Angles are in degrees.
// - A camera looks along its own minus z axis with y up and x to the right. Its orientation
//   matrix maps camera space to world space; the camera starts at the origin looking along
//   world minus z (north).
// - The view window is the half-width and half-height of the visible area on the plane one
//   unit in front of the camera (a window of 1 by 0.75 is a 90-degree horizontal view). The
//   view offset moves the window's centre on that plane: a positive y offset shows more of what
//   lies above. The window is mapped onto the viewport, a rectangle of the camera's raster.
// - Visible faces run counter-clockwise on the screen as seen by the camera (they are wound
//   counter-clockwise seen from outside); the others are culled unless the material is
//   double-sided. Polygons of one rendered clump hierarchy are drawn far to near; the order
//   between clumps is the caller's.
// - Colours: the device holds a 256-entry palette. Material colours and texture images are
//   matched to the entries usable at the moment they are set or read (the kit never draws entry
//   0); changing the usable entries later does not move them, a new palette does. Lighting goes
//   through two tables: the shading table turns a light intensity into a shade level, the colour
//   table turns a palette entry at a shade level into the entry that is drawn.
// - Errors are numbers kept in one state: the first number recorded since the last reading
//   is kept; rw_error_get reads and clears it.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Limits and constants -------------------------------------------------------------------

constexpr int RW_SHADE_LEVELS = 20;
constexpr int RW_SHADING_TABLE_SIZE = 8192;                // intensity (4096 = 1.0) to shade level
constexpr int RW_COLOUR_TABLE_SIZE = RW_SHADE_LEVELS * 256;  // shade level and entry to entry
constexpr int RW_POLYGON_VERTICES_MAX = 256;
constexpr int RW_CLUMP_VERTICES_MAX = 65536;   // polygons name their corners in 16 bits
constexpr int RW_TEXTURE_NAME_SIZE = 32;
constexpr int RW_TEXTURE_SIZE_DEFAULT = 64;
constexpr int RW_TEXTURE_SIZE_MAX = 256;
constexpr int RW_DEVICE_MODES = 5;

enum rw_combine : int32_t { RW_REPLACE = 1, RW_PRECONCAT = 2, RW_POSTCONCAT = 3 };

// Texture modes and material modes of a material.
constexpr int32_t RW_TEXTURE_LIT = 1;
constexpr int32_t RW_TEXTURE_FORESHORTEN = 2;   // perspective-correct texturing
constexpr int32_t RW_TEXTURE_FILTER = 4;        // texel positions dithered between neighbours
constexpr int32_t RW_MATERIAL_DOUBLE = 8;       // both faces drawn

// Geometry and light sampling of a material.
constexpr int32_t RW_POINTCLOUD = 1, RW_WIREFRAME = 2, RW_SOLID = 4;
constexpr int32_t RW_FACET = 1, RW_VERTEX = 2;

// Clump hints: container (bounds include the children), hs (polygons are sorted even in a scene
// without the sorting mode), editable (kept for the program; every clump of this kit is editable).
constexpr int32_t RW_HINT_CONTAINER = 1, RW_HINT_HS = 2, RW_HINT_EDITABLE = 4;
// Axis alignment: 1 none, 2 turn about the clump's x axis, 3 about its y axis, 4 face the camera.
constexpr int32_t RW_ALIGN_NONE = 1, RW_ALIGN_ZORIENTX = 2, RW_ALIGN_ZORIENTY = 3, RW_ALIGN_XYZ = 4;

// Vertex flags.
constexpr int32_t RW_VERTEX_SCRIPT = 0x20;   // added by a script, cleared when the clump is finished
constexpr int32_t RW_VERTEX_NORMAL = 0x40;   // the normal was given
// Clump flags.
constexpr int32_t RW_CLUMP_BUILDING = 1;     // under construction

// Scene modes.
constexpr int32_t RW_SCENE_SORT = 1;          // polygons of each clump are drawn far to near

// Kit options (rw_option_get / rw_option_set).
enum rw_option : int32_t {
    RW_OPTION_TRACE = 0,             // 1 off, 2 on: every clump render is counted
    RW_OPTION_DITHERING = 1,         // textures read afterwards: 1 on, 2 off, 3 auto (24-bit sources)
    RW_OPTION_GAMMA = 2,             // textures read afterwards: 2 on, 1 off
    RW_OPTION_READ_MODE = 3,         // options handed to the image reader (4 resample)
    RW_OPTION_READ_FLAG = 4,         // 1 textures are kept by name, 2 they are read unnamed
    RW_OPTION_COUNT = 5
};

// Error numbers the kit itself records.
constexpr int RW_ERROR_NO_OBJECT = 1;
constexpr int RW_ERROR_MEMORY = 3;
constexpr int RW_ERROR_TEXTURE_WIDTH = 22;
constexpr int RW_ERROR_TEXTURE_HEIGHT = 23;
constexpr int RW_ERROR_VERTEX_NUMBER = 25;
constexpr int RW_ERROR_NO_CAMERA = 26;
constexpr int RW_ERROR_NOT_FOUND = 43;
constexpr int RW_ERROR_MASK_DEPTH = 106;

// ---- Errors -----------------------------------------------------------------------------------

void rw_error_set(int number);
// The kept number (numbers above 95 read as 95, the report's last text), then cleared.
int rw_error_get();
// The kept number as recorded, without clearing it.
int rw_error_last();

// ---- Vectors and matrices ---------------------------------------------------------------------

struct rw_vec3 {
    float x, y, z;
};

struct rw_matrix {
    float m[4][4];
    int32_t general;   // 0 while the matrix is the identity
};

struct rw_matrix_stack;

rw_matrix* rw_matrix_create();
void rw_matrix_destroy(rw_matrix* m);
void rw_matrix_identity(rw_matrix* m);
void rw_matrix_copy(rw_matrix* out, const rw_matrix* in);
// out = a * b: a acts first. out may be a or b.
void rw_matrix_multiply(rw_matrix* out, const rw_matrix* a, const rw_matrix* b);
rw_matrix* rw_matrix_rotate(rw_matrix* m, float ax, float ay, float az, float degrees, int32_t mode);
rw_matrix* rw_matrix_translate(rw_matrix* m, float x, float y, float z, int32_t mode);
rw_matrix* rw_matrix_scale(rw_matrix* m, float x, float y, float z, int32_t mode);
// The same combinations on values taken as they are: the rotation's axis must already be unit
// length (model building normalises it once and checks it first).
rw_matrix* rw_matrix_rotate_raw(rw_matrix* m, rw_vec3 unit_axis, float degrees, int32_t mode);
rw_matrix* rw_matrix_translate_raw(rw_matrix* m, rw_vec3 offset, int32_t mode);
rw_matrix* rw_matrix_scale_raw(rw_matrix* m, rw_vec3 factors, int32_t mode);
// 16 values row by row; the matrix is marked general.
void rw_matrix_set(rw_matrix* m, const float values[16]);
// Inline: the renderer moves every vertex of every clump it draws through it.
inline rw_vec3 rw_matrix_transform_point(const rw_matrix* m, rw_vec3 p) {
    const auto& a = m->m;
    return {p.x * a[0][0] + p.y * a[1][0] + p.z * a[2][0] + a[3][0],
            p.x * a[0][1] + p.y * a[1][1] + p.z * a[2][1] + a[3][1],
            p.x * a[0][2] + p.y * a[1][2] + p.z * a[2][2] + a[3][2]};
}
rw_vec3 rw_matrix_transform_vector(const rw_matrix* m, rw_vec3 v);   // rotation part only
rw_vec3 rw_matrix_transform_normal(const rw_matrix* m, rw_vec3 n);   // rotation part, normalised
// The inverse of an affine matrix; false (and the identity) when it is singular.
bool rw_matrix_invert(rw_matrix* out, const rw_matrix* in);
rw_vec3 rw_vector_normalize(rw_vec3 v);   // a zero vector stays zero

// The scratch matrix stack: push copies the top (the identity at the bottom) and returns it.
rw_matrix* rw_matrix_push();
bool rw_matrix_pop();
rw_matrix* rw_matrix_scratch();

// General matrix stacks: the bottom level is the identity; push copies the top.
rw_matrix_stack* rw_matrix_stack_create(int capacity);
void rw_matrix_stack_destroy(rw_matrix_stack* s);
rw_matrix* rw_matrix_stack_push(rw_matrix_stack* s);
bool rw_matrix_stack_pop(rw_matrix_stack* s);
rw_matrix* rw_matrix_stack_top(rw_matrix_stack* s);
int rw_matrix_stack_depth(const rw_matrix_stack* s);
void rw_matrix_stack_pop_to(rw_matrix_stack* s, int depth);

// The modelling transform stack that model building works on.
rw_matrix* rw_transform_push();
bool rw_transform_pop();
rw_matrix* rw_transform_current();
int rw_transform_depth();
void rw_transform_pop_to(int depth);

// ---- Record pools -----------------------------------------------------------------------------

struct rw_freelist;
rw_freelist* rw_freelist_create(size_t record_size, int records_per_block);
void* rw_freelist_alloc(rw_freelist* list);   // zero-filled; null and error 3 on exhaustion
void rw_freelist_free(rw_freelist* list, void* record);
void rw_freelist_destroy(rw_freelist* list);
int rw_freelist_in_use(const rw_freelist* list);

// ---- Images (what the image readers produce) ----------------------------------------------------

struct image_record {
    uint8_t* pixels;    // owned
    int32_t width, height;
    int32_t depth;      // 0 until the first row is stored, then 8 or 24
    int32_t stride;     // bytes a row, a multiple of 4
    uint8_t* palette;   // 256 red, green, blue triples, owned
    int32_t palette_size;
};

image_record* rw_image_create();   // empty, with a zero-filled 768-byte palette
void rw_image_destroy(image_record* image);
// Allocates the zero-filled pixels for width by height at depth; false when memory fails.
bool rw_image_allocate(image_record* image, int32_t width, int32_t height, int32_t depth);

// ---- Kit, device and options --------------------------------------------------------------------

// Routines of the layers above that the kit calls: opening and closing the model reader and the
// search path with the kit, and reading an image file by name with reading options.
struct rw_texture;
struct rw_kit_hooks {
    bool (*on_open)();
    void (*on_close)();
    image_record* (*read_image)(const char* name, int32_t options);
    // Reads a texture that waited (see rw_texture_get_later) through rw_texture_read_now, the
    // first time it is needed; null: the kit reads it itself.
    void (*read_waiting)(rw_texture* t);
};
void rw_kit_set_hooks(const rw_kit_hooks& hooks);

bool rw_kit_open();
void rw_kit_close();
bool rw_kit_is_open();

int32_t rw_option_get(int32_t option);
void rw_option_set(int32_t option, int32_t value);
void rw_device_set_trace(int32_t value);
void rw_texture_set_dithering(int32_t value);
void rw_texture_set_gamma(int32_t value);
// The modelling flag: set while a model is being built.
void rw_set_modelling(bool on);
bool rw_modelling();
int32_t rw_trace_count();   // clumps rendered while tracing

// The device list and the device requirement the chooser scores against.
struct rw_device_list {
    int32_t count;
    const char* const* names;
};
struct rw_device_requirement {
    uint8_t depth;            // bits per pixel
    uint8_t zbuffer_depth;    // bits, 0 for none
    uint8_t texture_size;     // log2 of the texture side, 0 for the device's default
    uint8_t flags;            // RW_REQUIRE_DOUBLE, RW_REQUIRE_ZBUFFER
    uint8_t reserved[160];
};
static_assert(sizeof(rw_device_requirement) == 164);
constexpr uint8_t RW_REQUIRE_DOUBLE = 0x01;
constexpr uint8_t RW_REQUIRE_ZBUFFER = 0x20;

// One video mode as device control 4 reports it (20 bytes).
struct rw_device_mode_info {
    int32_t width, height, depth;
    int32_t word;    // bytes a row
    int32_t flags;   // bit 0: double buffering
};
static_assert(sizeof(rw_device_mode_info) == 20);

// A colour-table cell for device controls 1 (read) and 2 (write).
struct rw_colour_cell {
    int32_t level, entry, value;
};
// A range of palette entries for device control 14.
struct rw_entry_range {
    int32_t first, last, usable;
};

// Device queries.
constexpr int32_t RW_QUERY_HAS_PALETTE = 3, RW_QUERY_FIRST_ENTRY = 6, RW_QUERY_LAST_ENTRY = 7,
                  RW_QUERY_SHADE_LEVELS = 11, RW_QUERY_MODE_COUNT = 13, RW_QUERY_TEXTURE_SIZE = 15,
                  RW_QUERY_WIDTH = 16, RW_QUERY_HEIGHT = 17;
// Device controls.
constexpr int32_t RW_CONTROL_GET_CELL = 1, RW_CONTROL_SET_CELL = 2, RW_CONTROL_SET_MODE = 3,
                  RW_CONTROL_MODE_INFO = 4, RW_CONTROL_GAMMA = 5, RW_CONTROL_DOUBLE = 6,
                  RW_CONTROL_REBUILD = 12, RW_CONTROL_USABLE = 14, RW_CONTROL_DAC_SIZE = 1071;

rw_device_list rw_device_names();
const char* rw_list_item(const rw_device_list& list, int32_t index);
// The best entry of the list for the requirement and the named device (letter case ignored);
// -1 when none fits.
int32_t rw_device_choose(const rw_device_list& list, const rw_device_requirement& requirement, const char* name);
bool rw_device_open(int32_t index);
// Starts the device in the mode set by control 3; on failure status holds the reason
// (1 mode not available, 2 no display, 3 display too old, 4 no pointer device).
bool rw_device_start(int32_t* status);
void rw_device_release();
int32_t rw_device_query(int32_t number);
int32_t rw_device_control(int32_t number, int32_t value, void* data);
// Sets count palette entries from first, from red, green, blue triples.
void rw_device_set_palette(int32_t first, int32_t count, const uint8_t* rgb);
const uint8_t* rw_device_palette();   // 256 red, green, blue triples
// The device colour: the background of cameras whose background was never set.
void rw_device_set_color(float r, float g, float b);
// The nearest usable palette entry of a colour (components 0 to 255).
uint8_t rw_device_match(int r, int g, int b);
// The nearest usable entry of each of `count` red, green, blue triples, as rw_device_match gives it.
void rw_device_match_run(const uint8_t* rgb, int32_t count, uint8_t* out);
// The device's own shading and colour tables, and the pair it draws with (null, null: its own).
void rw_device_shade_tables(uint8_t** shading, uint8_t** colour);
void rw_device_use_shade_tables(const uint8_t* shading, const uint8_t* colour);
// The colour table drawing goes through now: the device's own, or the one last handed over.
const uint8_t* rw_device_drawing_colour_table();
int32_t rw_texture_size();   // S, the side of every texture frame

// ---- Textures ---------------------------------------------------------------------------------

struct rw_texture {
    char name[RW_TEXTURE_NAME_SIZE];   // base name; empty for an unnamed texture
    int32_t size;                      // S
    int32_t frames;
    int32_t frame;
    int32_t frame_step;
    uint8_t* pixels;                   // S by S * frames device entries; 0 is transparent
    int32_t masked;
    struct rw_texture_source* source;  // what is still to be read: null once it is
};

rw_texture* rw_texture_find(const char* name);
// The texture of that name, read from its image file when absent or still waiting; null with the
// error recorded.
rw_texture* rw_texture_get(const char* name);
// The texture of that name, one not yet read left waiting: it is read the first time a polygon of
// it is drawn or it is asked for by rw_texture_get, as it would have been read now (the options,
// palette and usable entries of now are kept for it). Only the name is checked now.
rw_texture* rw_texture_get_later(const char* name);
// Converts an image into a texture (the image stays the caller's).
rw_texture* rw_texture_from_image(const char* name, const image_record* image);
// A texture whose image is still to be read: it has no frames and draws in its material's colour.
bool rw_texture_waiting(const rw_texture* t);
// Reads a waiting texture's image as it would have been read when asked for; false, with the
// error recorded, when it cannot be (the texture then stays without frames and waits no more).
bool rw_texture_read_now(rw_texture* t);
int32_t rw_texture_frame_count(const rw_texture* t);
int32_t rw_texture_get_frame(const rw_texture* t);
void rw_texture_set_frame(rw_texture* t, int32_t frame);   // out-of-range frames are ignored
void rw_texture_next_frame(rw_texture* t);
void rw_texture_set_frame_step(rw_texture* t, int32_t step);
// A mask image read like a texture (resampled) and converted to the device's depth.
image_record* rw_raster_read_mask(const char* name);
// Texels where the mask is black become transparent.
bool rw_texture_apply_mask(rw_texture* t, const image_record* mask);
// Names compared the way the texture dictionary compares them: letter case ignored.
bool rw_names_equal(const char* a, const char* b);

// ---- Materials --------------------------------------------------------------------------------

struct rw_material {
    float red, green, blue;
    float ambient, diffuse, specular;
    float opacity;
    rw_texture* texture;
    int32_t texture_modes;
    int32_t modes;
    int32_t geometry;
    int32_t lighting;
    int32_t refs;
    // The palette entry the colour was matched to when it was set (against the entries usable
    // then), and the palette generation of that match; a new palette matches it again.
    int32_t cached_entry;
    uint32_t cached_generation;
};

rw_material* rw_material_create();          // defaults, one reference (the caller's)
rw_material* rw_material_duplicate(const rw_material* m);
void rw_material_ref(rw_material* m);
void rw_material_release(rw_material* m);
// The current-material stack.
void rw_material_reset();                   // the current material becomes a fresh default one
bool rw_material_push();                    // the new level shares the current material
bool rw_material_pop();
rw_material* rw_material_current();
rw_material* rw_material_current_for_edit();  // a private copy when anything else uses it
int rw_material_depth();
void rw_material_pop_to(int depth);

void rw_material_set_color(rw_material* m, float r, float g, float b);
void rw_material_set_ambient(rw_material* m, float v);
void rw_material_set_diffuse(rw_material* m, float v);
void rw_material_set_specular(rw_material* m, float v);
void rw_material_set_surface(rw_material* m, float a, float d, float s);
void rw_material_set_opacity(rw_material* m, float v);
void rw_material_set_texture(rw_material* m, rw_texture* t);
void rw_material_set_texture_modes(rw_material* m, int32_t modes);
void rw_material_add_texture_modes(rw_material* m, int32_t modes);
void rw_material_remove_texture_modes(rw_material* m, int32_t modes);
void rw_material_set_modes(rw_material* m, int32_t modes);
void rw_material_add_modes(rw_material* m, int32_t modes);
void rw_material_remove_modes(rw_material* m, int32_t modes);
void rw_material_set_geometry_sampling(rw_material* m, int32_t v);
void rw_material_set_light_sampling(rw_material* m, int32_t v);
rw_texture* rw_material_texture(const rw_material* m);
int32_t rw_material_texture_modes(const rw_material* m);
int32_t rw_material_modes(const rw_material* m);

// ---- Clumps -----------------------------------------------------------------------------------

// A vertex's normal is kept apart (rw_clump_set_vertex_normal): only vertex lighting reads it.
struct rw_vertex {
    rw_vec3 position;
    float u, v;
    int32_t flags;
};

// A polygon holds no geometry of its own: its normal and its ordering point follow from its
// vertices when asked (the ground brings tens of thousands of polygons into a flight).
struct rw_polygon {
    int32_t first;     // into the clump's vertex-number list (numbers from 0 there)
    int16_t count;
    int16_t tag;
    rw_material* material;
};

struct rw_scene;
struct rw_clump;

rw_clump* rw_clump_create(int32_t vertex_room, int32_t polygon_room);
// Destroys the clump with its children; it leaves its parent and its scene.
void rw_clump_destroy(rw_clump* c);
rw_clump* rw_clump_duplicate(const rw_clump* c);
// Adds the vertices and polygons of part, transformed by part's matrix, to c; false (error 3)
// when c would hold more than RW_CLUMP_VERTICES_MAX vertices.
bool rw_clump_merge(rw_clump* c, const rw_clump* part);

// A vertex's number (1 for the first), 0 on failure (error 3 once the clump holds
// RW_CLUMP_VERTICES_MAX).
int32_t rw_clump_add_vertex(rw_clump* c, float x, float y, float z);
bool rw_clump_set_vertex_uv(rw_clump* c, int32_t number, float u, float v);
// A vertex given a normal is lit by it at unit length, whatever the length given; a vertex given
// none is lit by the mean of the normals of the polygons around it.
bool rw_clump_set_vertex_normal(rw_clump* c, int32_t number, rw_vec3 normal);
bool rw_clump_set_vertex_flags(rw_clump* c, int32_t number, int32_t flags);
// Moves one vertex; polygon normals and bounds follow.
bool rw_clump_set_vertex(rw_clump* c, int32_t number, float x, float y, float z);
// The polygon's index (0 for the first), -1 on failure (error 25 for a bad vertex number).
int32_t rw_clump_add_polygon(rw_clump* c, int32_t count, const int32_t* numbers);
bool rw_polygon_set_material(rw_clump* c, int32_t polygon, rw_material* m);
bool rw_polygon_set_tag(rw_clump* c, int32_t polygon, int32_t tag);
rw_material* rw_polygon_material(const rw_polygon* p);
int32_t rw_clump_vertex_count(const rw_clump* c);
int32_t rw_clump_polygon_count(const rw_clump* c);
const rw_vertex* rw_clump_vertex(const rw_clump* c, int32_t number);
const rw_polygon* rw_clump_polygon(const rw_clump* c, int32_t index);
// The vertex numbers (from 1) of a polygon, in order.
int32_t rw_polygon_vertex(const rw_clump* c, const rw_polygon* p, int32_t i);
// The polygon's normal (model space, unit length) by Newell's sum, robust for any convex or
// slightly bent polygon, from its vertices as they stand. A polygon is ordered for drawing by the
// mean of its corners.
rw_vec3 rw_polygon_normal(const rw_clump* c, const rw_polygon* p);

void rw_clump_set_tag(rw_clump* c, int32_t tag);
int32_t rw_clump_tag(const rw_clump* c);
void rw_clump_set_data(rw_clump* c, void* data);
void* rw_clump_data(const rw_clump* c);
void rw_clump_set_hints(rw_clump* c, int32_t hints);
void rw_clump_add_hints(rw_clump* c, int32_t hints);
void rw_clump_remove_hints(rw_clump* c, int32_t hints);
int32_t rw_clump_hints(const rw_clump* c);
void rw_clump_set_alignment(rw_clump* c, int32_t alignment);
int32_t rw_clump_alignment(const rw_clump* c);
int32_t rw_clump_flags(const rw_clump* c);
void rw_clump_set_flags(rw_clump* c, int32_t flags);

// The clump's matrix relative to its parent, and its joint matrix.
void rw_clump_transform(rw_clump* c, const rw_matrix* m, int32_t mode);
void rw_clump_transform_joint(rw_clump* c, const rw_matrix* m, int32_t mode);
const rw_matrix* rw_clump_matrix(const rw_clump* c);
const rw_matrix* rw_clump_joint_matrix(const rw_clump* c);
// The clump's matrix relative to the world (its parents' matrices applied).
void rw_clump_world_matrix(const rw_clump* c, rw_matrix* out);

bool rw_clump_add_child(rw_clump* parent, rw_clump* child);
void rw_clump_remove_child(rw_clump* child);
int32_t rw_clump_child_count(const rw_clump* c);
rw_clump* rw_clump_first_child(const rw_clump* c);
rw_clump* rw_clump_next_sibling(const rw_clump* c);
// Calls fn for every clump of the hierarchy, children before their parent; stops at false.
bool rw_clump_for_all_in_hierarchy(rw_clump* c, bool (*fn)(rw_clump*, void*), void* data);
// Calls fn for every polygon of the clump (not its children); stops at false.
bool rw_clump_for_all_polygons(rw_clump* c, bool (*fn)(rw_clump*, rw_polygon*, void*), void* data);

// Finishing a built clump: the script flags cleared; the vertex normals that were not given are
// worked out now when a polygon of the clump is lit at its vertices or a normal was given, else
// the first time the clump is drawn so.
bool rw_clump_compact(rw_clump* c);
bool rw_clump_rebuild_ordering(rw_clump* c);

// The world-space box of the hierarchy (empty box: false).
bool rw_clump_bounds(const rw_clump* c, rw_vec3* lo, rw_vec3* hi);
struct rw_rect {
    int32_t x, y, w, h;
};
// The screen rectangle of the hierarchy in the current camera, cut to the viewport; w and h 0
// when it is not in view. Returns w * h.
int32_t rw_clump_screen_rect(const rw_clump* c, rw_rect* out);
// Draws the clump and its children into the current camera.
bool rw_clump_render(rw_clump* c);

// ---- Scenes and lights -------------------------------------------------------------------------

struct rw_light {
    int32_t kind;       // 1 directional
    rw_vec3 direction;  // where the light travels, unit length
    float brightness;
};

rw_scene* rw_scene_default();
rw_scene* rw_scene_create();
bool rw_scene_add_light(rw_scene* s, rw_light* l);
bool rw_scene_add_clump(rw_scene* s, rw_clump* c);
void rw_scene_set_mode(rw_scene* s, int32_t mode);
int32_t rw_scene_mode(const rw_scene* s);
// Clumps of the scene that lie wholly beyond this distance from the camera are not drawn
// (0: no limit).
void rw_scene_set_distance(rw_scene* s, float distance);
float rw_scene_distance(const rw_scene* s);
int32_t rw_scene_clump_count(const rw_scene* s);
rw_light* rw_light_create(int32_t kind, float x, float y, float z, float brightness);

// ---- Cameras and rasters ----------------------------------------------------------------------

struct rw_raster {
    int32_t width, height, stride;
    uint8_t* pixels;
};
struct rw_camera;

rw_camera* rw_camera_create(int32_t width, int32_t height);
void rw_camera_destroy(rw_camera* c);
void rw_camera_set_far_clip(rw_camera* c, float distance);
void rw_camera_set_near_clip(rw_camera* c, float distance);
float rw_camera_far_clip(const rw_camera* c);
void rw_camera_set_background(rw_camera* c, float r, float g, float b);
// Turns the camera about its own x axis (positive: looks up).
void rw_camera_tilt(rw_camera* c, float degrees);
// Back at the origin, looking along minus z.
void rw_camera_reset(rw_camera* c);
void rw_camera_set_viewport(rw_camera* c, int32_t x, int32_t y, int32_t w, int32_t h);
void rw_camera_set_view_window(rw_camera* c, float w, float h);
void rw_camera_set_view_offset(rw_camera* c, float x, float y);
// Turns the camera by the rotation part of m, acting after its present orientation.
void rw_camera_rotate(rw_camera* c, const rw_matrix* m);
// Moves the camera by (x, y, z) in world axes.
void rw_camera_move(rw_camera* c, float x, float y, float z);
// The camera's orientation (camera space to world space, position in row 3).
const rw_matrix* rw_camera_matrix(const rw_camera* c);
bool rw_camera_begin_update(rw_camera* c);   // false when another camera is in its update
bool rw_camera_end_update(rw_camera* c);
bool rw_camera_clear(rw_camera* c);          // the viewport filled with the background
// The parts of the camera's raster that are looked at once drawn, row by row: row y shows the
// columns of the half-open intervals [spans[2k], spans[2k + 1]) for k from row_first[y] to
// row_first[y + 1] - 1, in order and apart; rows beyond `rows` show nothing. Clearing and drawing
// may leave the rest as it was, so a picture mostly covered by something else costs only what
// shows; what they do put where it shows is the same. A null row_first shows the whole raster
// again (as at first).
void rw_camera_set_coverage(rw_camera* c, const int32_t* row_first, const int16_t* spans, int32_t rows);
rw_camera* rw_camera_current();
rw_raster* rw_camera_raster(rw_camera* c);
uint8_t* rw_raster_pixels(rw_raster* r);
// Where a camera-space point falls on the raster; false behind the near plane.
bool rw_camera_project(const rw_camera* c, rw_vec3 camera_point, float* sx, float* sy);
