// The render layer over the 3D kit: device start, scenes, lights, cameras, and the clump and material tables.
#include "view/render.h"

#include "frame/error.h"
#include "frame/image.h"
#include "view/device3d.h"
#include "view/devpal.h"
#include "view/rwx.h"
#include "view/searchpath.h"
#include "view/terrain_far.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

int32_t flight_palette_slot = -1;
int32_t flight_light_palette_slot = -1;

std::array<clump_entry, RENDER_CLUMP_MAX> clump_table{};
std::array<material_entry, RENDER_MATERIAL_MAX> material_table{};
int32_t material_count = 0;
std::array<rw_camera*, RENDER_CAMERA_SLOTS> render_camera_table{};
std::array<rw_scene*, 3> render_scenes{};
std::array<rw_light*, 3> render_lights{};
float render_sprite_angle = 0.0f;

namespace {

constexpr int32_t ERR_RENDER_CAMERA = 105;
constexpr float FAR_CLIP = 264000.0f;

struct view_parameters {
    int32_t x = 0, y = 0, width = 0, height = 0;
    float window_w = 1.0f, window_h = 0.75f;
    float offset_x = 0.0f, offset_y = 0.0f;
};

view_parameters g_view;
double g_origin_x = 0.0, g_origin_z = 0.0;
float g_origin_y = 0.0f;
rw_matrix* g_object_matrix = nullptr;
rw_matrix* g_last_object_matrix = nullptr;

constexpr const char* DEVICE_FILE_NAME = "dosrw.ini";

[[noreturn]] void device_failed(int result, int32_t status) {
    if (result == DEVICE3D_START_FAILED && status >= 1 && status <= 4) {
        static const char* const messages[4] = {
            "Unable to access renderware!!\nThe installed VESA card is unable to switch to the resolution requested.\n"
            "Either install a different video adapter or use a supported video mode.",
            "Unable to access renderware!!\nA VESA bios is unavailable on this machine.\nEither use a VESA compatible "
            "Video Adapter or install a VESA bios\nemulation TSR.",
            "Unable to access renderware!!\nThe VESA bios on this machine is not of high enough version\nto function\n"
            "correctly with RenderWare. Use a version 1.0 or\nhigher VESA bios or TSR.",
            "Unable to access renderware!!\nNo Microsoft compatible mouse driver present.\nInstall a microsoft "
            "compatible mouse driver and try again.\n",
        };
        raise_dorun_error(messages[status - 1], "", ERR_RENDERWARE);
    }
    error_value = result;
    // No device or mode for what the device file asks: the report names that file, where an empty
    // name would leave the player nothing to look at.
    const bool asked_by_file = result == DEVICE3D_NO_DEVICE || result == DEVICE3D_NO_MODE;
    raise_dorun_error("Unable to access renderware!!\nrender - Unknown Error !", asked_by_file ? DEVICE_FILE_NAME : "",
                      ERR_RENDERWARE_OPEN);
}

// The report blames the model; the message names the file at fault within it.
[[noreturn]] void clump_failed(const std::string& file) {
    std::string message = "Failed to load clump";
    const std::string why = rwx_failure_text();
    if (!why.empty()) message += ": " + why;
    raise_dorun_error(message.c_str(), file.c_str(), ERR_CLUMP);
}

rw_camera* slot_camera(int slot) {
    if (slot < 1 || slot >= RENDER_CAMERA_SLOTS) return nullptr;
    return render_camera_table[static_cast<size_t>(slot)];
}

// Where each material of the table stands. A cell of the ground names a few dozen materials over
// hundreds of triangles and a flight records thousands of materials, so a search of the whole
// table for every polygon would cost more than reading the models. The table stays the truth:
// the index keeps positions in it, by the material's address, takes in the entries up to the
// count, starts again when the count went back, and believes a position only while the table
// still holds that material there. Open addressing keeps it to four bytes a place.
std::vector<int32_t> g_material_slots;   // -1 for a free place; a power of two long
int32_t g_indexed_count = 0, g_indexed_materials = 0;

size_t material_slot(const rw_material* m, size_t mask) {
    uint64_t h = reinterpret_cast<uintptr_t>(m);
    h ^= h >> 29;
    h *= 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> 32) & mask;
}

void forget_material_positions() {
    g_material_slots.clear();
    g_indexed_count = g_indexed_materials = 0;
}

void place_material(int32_t position) {
    const rw_material* m = material_table[static_cast<size_t>(position)].material;
    if (m == nullptr) return;
    const size_t mask = g_material_slots.size() - 1;
    for (size_t at = material_slot(m, mask);; at = (at + 1) & mask) {
        int32_t& slot = g_material_slots[at];
        if (slot < 0) {
            slot = position;
            ++g_indexed_materials;
            return;
        }
        if (material_table[static_cast<size_t>(slot)].material == m) return;   // the first place counts
    }
}

bool material_recorded(const rw_material* m) {
    if (g_indexed_count > material_count) forget_material_positions();
    if (m == nullptr) {
        for (int32_t i = 0; i < material_count; ++i)
            if (material_table[static_cast<size_t>(i)].material == nullptr) return true;
        return false;
    }
    for (; g_indexed_count < material_count; ++g_indexed_count) {
        if (2 * (g_indexed_materials + 1) > static_cast<int32_t>(g_material_slots.size())) {
            g_material_slots.assign(std::max<size_t>(1024, 2 * g_material_slots.size()), -1);
            g_indexed_materials = 0;
            for (int32_t i = 0; i < g_indexed_count; ++i) place_material(i);
        }
        place_material(g_indexed_count);
    }
    if (g_material_slots.empty()) return false;
    const size_t mask = g_material_slots.size() - 1;
    for (size_t at = material_slot(m, mask);; at = (at + 1) & mask) {
        const int32_t slot = g_material_slots[at];
        if (slot < 0) return false;
        if (slot < material_count && material_table[static_cast<size_t>(slot)].material == m) return true;
    }
}

// The grounds drawn from fewer samples built so far, by the ground each stands for and its kind:
// LESSER_FAR, or its sides drawn straight (TERRAIN_SIDE_* bits) with LESSER_MIDDLE for the middle
// ground's; null where none can be built.
constexpr int LESSER_MIDDLE = 16, LESSER_FAR = 32;
struct lesser_key {
    const rw_clump* ground;
    int kind;
    bool operator==(const lesser_key&) const = default;
};
struct lesser_hash {
    size_t operator()(const lesser_key& k) const {
        return std::hash<const rw_clump*>()(k.ground) ^ static_cast<size_t>(k.kind) * 0x9E3779B97F4A7C15ull;
    }
};
std::unordered_map<lesser_key, rw_clump*, lesser_hash> g_lesser_grounds;

rw_clump* lesser_ground(const rw_clump* ground, int kind) {
    if (ground == nullptr) return nullptr;
    const auto [at, fresh] = g_lesser_grounds.try_emplace({ground, kind}, nullptr);
    if (fresh) {
        const bool middle = (kind & LESSER_MIDDLE) != 0;
        at->second = kind == LESSER_FAR ? terrain_far_ground_build(ground)
                                        : terrain_ground_meeting_far_build(ground, middle, kind & TERRAIN_SIDES_ALL);
        // Lit as the clumps it stands for, in the scene every loaded clump is in.
        if (at->second != nullptr) rw_scene_add_clump(render_scenes[1], at->second);
    }
    return at->second;
}

bool record_polygon(rw_clump*, rw_polygon* p, void*) {
    rw_material* m = rw_polygon_material(p);
    if (m != nullptr) render_add_material(m);
    return true;
}

bool record_clump(rw_clump* c, void*) {
    rw_clump_for_all_polygons(c, record_polygon, nullptr);
    return true;
}

// The flight is never closed: the program ends from wherever it is. The kit's objects are
// released at exit all the same, so nothing it holds outlives the tables that point to it.
void release_at_exit() {
    if (rw_kit_is_open()) render_release_clumps();
    for (rw_camera*& c : render_camera_table) {
        if (c != nullptr) rw_camera_destroy(c);
        c = nullptr;
    }
    rw_kit_close();
    rw_matrix_destroy(g_object_matrix);
    rw_matrix_destroy(g_last_object_matrix);
    g_object_matrix = g_last_object_matrix = nullptr;
}

}  // namespace

int render_init() {
    static bool release_registered = false;
    if (!release_registered) release_registered = std::atexit(release_at_exit) == 0;
    int32_t status = 0;
    int result = device3d_start("DOS", &status, DEVICE_FILE_NAME);
    if (result != 0) device_failed(result, status);
    rw_error_get();

    flight_palette_slot = image_load_image("pally.bmp");
    flight_light_palette_slot = image_load_image("lightest.bmp");
    image_unload_image(flight_palette_slot, IMAGE_KEEP_PALETTE);
    image_unload_image(flight_light_palette_slot, IMAGE_KEEP_PALETTE);

    devpal_install(flight_palette_slot);
    shade_build_tables();

    searchpath_set(".", 2);
    searchpath_set("SCRIPTS", 2);
    searchpath_set("TEXTURES", 2);

    render_scenes[0] = rw_scene_default();
    render_scenes[1] = rw_scene_create();
    render_scenes[2] = rw_scene_create();
    for (rw_scene* s : render_scenes)
        if (s == nullptr) raise_dorun_error("no scene!", "", ERR_RENDERWARE);

    static const float brightness[3] = {1.0f, 0.5f, 1.0f};
    for (size_t i = 0; i < 3; ++i) {
        render_lights[i] = rw_light_create(1, 0.0f, -1.0f, 0.0f, brightness[i]);
        if (render_lights[i] == nullptr) raise_dorun_error(i == 0 ? "no light #1!" : "no light #2!", "", ERR_RENDERWARE);
    }
    for (size_t i = 0; i < 3; ++i) rw_scene_add_light(render_scenes[i], render_lights[i]);

    rw_scene_set_distance(render_scenes[0], RENDER_SCENE_DISTANCE);
    rw_scene_set_distance(render_scenes[2], RENDER_SCENE_DISTANCE);
    for (rw_scene* s : render_scenes) rw_scene_set_mode(s, RW_SCENE_SORT);

    for (rw_camera*& c : render_camera_table) {
        if (c != nullptr) rw_camera_destroy(c);
        c = nullptr;
    }
    if (g_object_matrix == nullptr) g_object_matrix = rw_matrix_create();
    if (g_last_object_matrix == nullptr) g_last_object_matrix = rw_matrix_create();
    for (clump_entry& e : clump_table) e = clump_entry{};
    // Entries of an earlier flight name materials that are gone.
    for (material_entry& m : material_table) m = material_entry{};
    material_count = 0;
    forget_material_positions();
    // Like the clumps of an earlier flight, their far grounds are not the tables' any more.
    g_lesser_grounds.clear();
    return 1;
}

int render_open_camera(int32_t width, int32_t height, int32_t background) {
    int slot = 1;
    while (slot < RENDER_CAMERA_SLOTS && render_camera_table[static_cast<size_t>(slot)] != nullptr) ++slot;
    if (slot >= RENDER_CAMERA_SLOTS) return 0;
    rw_camera* c = rw_camera_create(width, height);
    if (c == nullptr) raise_dorun_error("open render camera failed.", "", ERR_RENDER_CAMERA);
    render_camera_table[static_cast<size_t>(slot)] = c;
    rw_camera_set_far_clip(c, FAR_CLIP);
    rw_camera_set_near_clip(c, 0.1f);
    render_apply_viewport(viewport_record{0, 0, width, height, 2, 2, 0.0f, 0.0f, 1.0});
    if (background == 0 || background == 1) rw_camera_set_background(c, 0.5f, 0.5f, 0.875f);
    else if (background == 2) rw_camera_set_background(c, 0.4f, 0.4f, 0.7f);
    rw_camera_tilt(c, 0.0f);
    return slot;
}

void render_apply_viewport(const viewport_record& v) {
    const int32_t sx = v.scale_x != 0 ? v.scale_x : 1, sy = v.scale_y != 0 ? v.scale_y : 1;
    g_view.x = v.x / sx;
    g_view.y = v.y / sy;
    g_view.width = v.width / sx;
    g_view.height = v.height / sy;
    g_view.window_w = static_cast<float>(v.width / 640.0 * v.zoom);
    g_view.window_h = static_cast<float>(v.height / 480.0 * v.zoom * 0.75);
    g_view.offset_x = v.offset_x;
    g_view.offset_y = v.offset_y;
}

void render_view_corner(float* across, float* up) {
    *across = std::fabs(g_view.offset_x) + g_view.window_w;
    *up = std::fabs(g_view.offset_y) + g_view.window_h;
}

void render_position_camera(int slot, const render_pose& pose) {
    // The world is placed about an origin at the eye, held to whole half feet across: a terrain
    // cell's corner then lies at a whole number of half feet from it, exactly as a float, and
    // the vertices two cells share sit at the same place to the last bit in both (the kit draws
    // such shared edges without a crack). The camera stands at the eye's place from there.
    g_origin_x = std::round(pose.x * 2.0) / 2.0;
    g_origin_z = std::round(pose.z * 2.0) / 2.0;
    g_origin_y = pose.y;
    render_sprite_angle = pose.angle_y - 180.0f;
    if (render_sprite_angle < 0.0f) render_sprite_angle += 360.0f;
    rw_camera* c = slot_camera(slot);
    if (c == nullptr) return;
    rw_matrix* m = rw_matrix_push();
    rw_camera_reset(c);
    rw_camera_set_viewport(c, g_view.x, g_view.y, g_view.width, g_view.height);
    rw_camera_set_view_window(c, g_view.window_w, g_view.window_h);
    rw_camera_set_view_offset(c, g_view.offset_x, g_view.offset_y);
    rw_camera_set_near_clip(c, 1.0f);
    rw_matrix_rotate(m, 0.0f, 1.0f, 0.0f, pose.angle_y, RW_REPLACE);
    rw_matrix_rotate(m, 1.0f, 0.0f, 0.0f, -pose.angle_x, RW_PRECONCAT);
    rw_matrix_rotate(m, 0.0f, 0.0f, 1.0f, -pose.angle_z, RW_PRECONCAT);
    rw_camera_rotate(c, m);
    rw_camera_move(c, static_cast<float>(pose.x - g_origin_x), 0.0f, static_cast<float>(pose.z - g_origin_z));
    rw_matrix_pop();
}

void render_set_far_clip(int slot, float distance) {
    if (rw_camera* c = slot_camera(slot)) rw_camera_set_far_clip(c, distance);
}

void render_set_scene_distance(float value) {
    if (render_scenes[0] != nullptr) rw_scene_set_distance(render_scenes[0], value);
    if (render_scenes[2] != nullptr) rw_scene_set_distance(render_scenes[2], value);
}

void render_begin_camera(int slot) {
    rw_camera* c = slot_camera(slot);
    if (c == nullptr || !rw_camera_begin_update(c)) raise_dorun_error("show render camera failed.", "", ERR_RENDERWARE);
}

void render_end_camera(int slot) {
    rw_camera* c = slot_camera(slot);
    if (c == nullptr || !rw_camera_end_update(c)) raise_dorun_error("show render camera failed.", "", ERR_RENDERWARE);
}

void render_clear_camera(int slot) {
    rw_camera* c = slot_camera(slot);
    if (c == nullptr || !rw_camera_clear(c)) raise_dorun_error("clear render camera failed.", "", ERR_RENDERWARE);
}

void render_set_shown_parts(int slot, const int32_t* row_first, const int16_t* spans, int32_t rows) {
    if (rw_camera* c = slot_camera(slot)) rw_camera_set_coverage(c, row_first, spans, rows);
}

uint8_t* render_camera_pixels(int slot) {
    rw_camera* c = slot_camera(slot);
    return c != nullptr ? rw_raster_pixels(rw_camera_raster(c)) : nullptr;
}

rw_texture* render_get_texture(const char* name) { return rw_texture_get(name); }
rw_texture* render_find_texture(const char* name) { return rw_texture_find(name); }

int render_load_clump(const clump_request& r) {
    if (r.index < 0 || r.index > RENDER_CLUMP_LAST) raise_dorun_error("render increase frame_max", "", ERR_GENERAL);
    clump_entry& e = clump_table[static_cast<size_t>(r.index)];
    const char* name = r.name != nullptr ? r.name : "";
    // Names longer than the table holds are cut; the group files use short names.
    auto set_name = [&](clump_entry& target) { std::snprintf(target.name, sizeof target.name, "%s", name); };
    if (strcasecmp(name, "NULL") == 0) {
        set_name(e);
        e.clump = nullptr;
        return RENDER_EMPTY;
    }
    char cut[RENDER_CLUMP_NAME_SIZE];
    std::snprintf(cut, sizeof cut, "%s", name);
    if (name[0] != '_') {
        const int limit = std::min(r.search_limit, RENDER_CLUMP_LAST);
        for (int i = 0; i <= limit; ++i) {
            const clump_entry& f = clump_table[static_cast<size_t>(i)];
            if (i == r.index || f.clump == nullptr || std::strcmp(f.name, cut) != 0) continue;
            e = f;
            rw_scene_add_clump(render_scenes[1], e.clump);
            return RENDER_SHARED;
        }
    }
    set_name(e);
    e.clump = nullptr;
    e.first_material = 0;
    e.material_count = 0;
    if ((r.flags & ~0x01) == 0) return RENDER_RECORDED;
    std::string file = std::string(name) + RENDER_SCRIPT_EXTENSION;
    rw_clump* c = rwx_read_file(file.c_str());
    if (c == nullptr) clump_failed(file);
    rw_clump_set_tag(c, r.tag);
    rw_scene_add_clump(render_scenes[1], c);
    e.clump = c;
    render_record_materials(c, r.index);
    return RENDER_LOADED;
}

void render_check_clump(const char* name) {
    if (name == nullptr || strcasecmp(name, "NULL") == 0) return;
    char cut[RENDER_CLUMP_NAME_SIZE];
    std::snprintf(cut, sizeof cut, "%s", name);
    if (name[0] != '_')
        for (const clump_entry& e : clump_table)
            if (e.clump != nullptr && std::strcmp(e.name, cut) == 0) return;
    const std::string file = std::string(name) + RENDER_SCRIPT_EXTENSION;
    // Read whole: only the reading itself finds every value it refuses. It is paid once, while the
    // flight loads, and never in flight.
    rw_clump* c = rwx_read_file(file.c_str());
    if (c == nullptr) clump_failed(file);
    rw_clump_destroy(c);
}

const char* render_clump_name(int index) {
    static char buffer[RENDER_CLUMP_NAME_SIZE];
    buffer[0] = '\0';
    if (index >= 0 && index < RENDER_CLUMP_MAX) std::memcpy(buffer, clump_table[static_cast<size_t>(index)].name, sizeof buffer);
    buffer[RENDER_CLUMP_NAME_SIZE - 1] = '\0';
    return buffer;
}

int32_t render_clump_child_count(int index) {
    if (index < 0 || index >= RENDER_CLUMP_MAX || clump_table[static_cast<size_t>(index)].clump == nullptr) return 0;
    return rw_clump_child_count(clump_table[static_cast<size_t>(index)].clump);
}

void render_set_clump_vertex(int index, int32_t vertex, float x, float y, float z) {
    if (index < 0 || index >= RENDER_CLUMP_MAX || clump_table[static_cast<size_t>(index)].clump == nullptr) return;
    rw_clump_set_vertex(clump_table[static_cast<size_t>(index)].clump, vertex, x, y, z);
}

void render_object_matrix(const render_pose& p) {
    if (g_object_matrix == nullptr) g_object_matrix = rw_matrix_create();
    if (g_last_object_matrix == nullptr) g_last_object_matrix = rw_matrix_create();
    rw_matrix_rotate(g_object_matrix, 0.0f, 0.0f, 1.0f, p.angle_z, RW_REPLACE);
    rw_matrix_rotate(g_object_matrix, 1.0f, 0.0f, 0.0f, p.angle_x, RW_POSTCONCAT);
    rw_matrix_rotate(g_object_matrix, 0.0f, 1.0f, 0.0f, p.angle_y, RW_POSTCONCAT);
    rw_matrix_translate(g_object_matrix, static_cast<float>(p.x - g_origin_x), p.y - g_origin_y,
                        static_cast<float>(p.z - g_origin_z), RW_POSTCONCAT);
    rw_matrix_copy(g_last_object_matrix, g_object_matrix);
}

const rw_matrix* render_last_object_matrix() { return g_last_object_matrix; }

void render_to_view(render_pose* point) {
    rw_vec3 v{static_cast<float>(point->x - g_origin_x), point->y - g_origin_y, static_cast<float>(point->z - g_origin_z)};
    // Into the object's own axes: the instance is placed by the object matrix when it is drawn,
    // so the point must not go through that placement twice.
    if (g_last_object_matrix != nullptr) {
        rw_matrix inverse;
        rw_matrix_invert(&inverse, g_last_object_matrix);
        v = rw_matrix_transform_point(&inverse, v);
    }
    point->x = v.x;
    point->y = v.y;
    point->z = v.z;
}

void render_record_materials(rw_clump* clump, int index) {
    if (index < 0 || index >= RENDER_CLUMP_MAX) return;
    clump_entry& e = clump_table[static_cast<size_t>(index)];
    const int32_t first = material_count;
    e.first_material = static_cast<int16_t>(first);
    if (clump != nullptr) rw_clump_for_all_in_hierarchy(clump, record_clump, nullptr);
    e.material_count = static_cast<int16_t>(material_count - first);
}

void render_add_material(rw_material* m) {
    if (material_count >= RENDER_MATERIAL_MAX) raise_render_error("render - material_max exceeded!");
    if (material_recorded(m)) return;
    rw_material_set_surface(m, 0.4f, 0.3f, 0.0f);
    material_table[static_cast<size_t>(material_count)] = {m, rw_material_texture(m)};
    ++material_count;
}

void render_release_clumps() {
    for (auto& [key, lesser] : g_lesser_grounds) rw_clump_destroy(lesser);
    g_lesser_grounds.clear();
    for (size_t i = 0; i < clump_table.size(); ++i) {
        rw_clump* c = clump_table[i].clump;
        if (c == nullptr) continue;
        // Shared entries hold the same clump: it goes once.
        for (size_t j = i; j < clump_table.size(); ++j)
            if (clump_table[j].clump == c) clump_table[j].clump = nullptr;
        rw_clump_destroy(c);
    }
    for (clump_entry& e : clump_table) e = clump_entry{};
    for (material_entry& m : material_table) m = material_entry{};
    material_count = 0;
    forget_material_positions();
}

rw_clump* render_far_ground(const rw_clump* ground) { return lesser_ground(ground, LESSER_FAR); }

rw_clump* render_middle_ground(const rw_clump* ground) { return lesser_ground(ground, LESSER_MIDDLE); }

rw_clump* render_ground_meeting_far(const rw_clump* ground, bool middle, int straight) {
    return lesser_ground(ground, (middle ? LESSER_MIDDLE : 0) | (straight & TERRAIN_SIDES_ALL));
}

render_pose render_origin() { return render_pose{g_origin_x, g_origin_z, g_origin_y, 0.0f, 0.0f, 0.0f}; }
