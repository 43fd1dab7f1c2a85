// The renderer's two measured scenes, shared by the benchmark and the test that pins their frames.
#pragma once

#include "kit3d/kit3d.h"
#include "view/device3d.h"
#include "view/rwx.h"
#include "view/searchpath.h"

#include <cstdint>
#include <vector>

// Clumps drawn in order into one 640 by 480 camera; built from the generated data set in the
// working directory, after bench_scenes_open.
struct bench_scene {
    rw_camera* camera = nullptr;
    std::vector<rw_clump*> clumps;
    int32_t polygons = 0;   // in all clumps and their children
    bool ok = false;
};

// Starts the device and the search path as the flight view does, with one light and sorting.
inline bool bench_scenes_open() {
    int32_t status = 0;
    if (device3d_start("DOS", &status, "dosrw.ini") != DEVICE3D_OK) return false;
    searchpath_set(".", 2);
    searchpath_set("SCRIPTS", 2);
    searchpath_set("TEXTURES", 2);
    rw_scene_add_light(rw_scene_default(), rw_light_create(1, 0.3f, -1.0f, 0.2f, 1.0f));
    rw_scene_set_mode(rw_scene_default(), RW_SCENE_SORT);
    return true;
}

inline int32_t bench_scene_polygons(rw_clump* c) {
    int32_t n = rw_clump_polygon_count(c);
    for (rw_clump* k = rw_clump_first_child(c); k != nullptr; k = rw_clump_next_sibling(k)) n += bench_scene_polygons(k);
    return n;
}

// Reads a model and places it turned by heading degrees about y, at x, y, z.
inline bool bench_scene_place(bench_scene& s, const char* name, float heading, float x, float y, float z) {
    rw_clump* c = rwx_read_file(name);
    if (c == nullptr) return false;
    rw_matrix place;
    rw_matrix_identity(&place);
    rw_matrix_rotate(&place, 0, 1, 0, heading, RW_REPLACE);
    rw_matrix_translate(&place, x, y, z, RW_POSTCONCAT);
    rw_clump_transform(c, &place, RW_REPLACE);
    s.clumps.push_back(c);
    s.polygons += bench_scene_polygons(c);
    return true;
}

// A camera looking north from the given height, tilted down by the given degrees.
inline rw_camera* bench_scene_camera(float height, float tilt) {
    rw_camera* camera = rw_camera_create(640, 480);
    rw_camera_set_near_clip(camera, 1.0f);
    rw_camera_set_far_clip(camera, 60000.0f);
    rw_camera_tilt(camera, -tilt);
    rw_camera_move(camera, 0, height, 0);
    return camera;
}

// A full view of textured ground, perspective-correct and lit, with a dozen models near the camera.
inline bench_scene bench_scene_ground() {
    bench_scene s;
    s.camera = bench_scene_camera(300.0f, 45.0f);
    // Ground: a textured square reaching past the far view, tiled every 500 feet.
    rw_clump* ground = rw_clump_create(4, 1);
    rw_material* m = rw_material_create();
    rw_material_set_surface(m, 0.4f, 0.3f, 0.0f);
    rw_material_set_texture(m, rw_texture_get("kuw001"));
    rw_material_set_texture_modes(m, RW_TEXTURE_LIT | RW_TEXTURE_FORESHORTEN);
    const float e = 40000.0f, k = e / 500.0f;
    const float corners[4][4] = {{-e, e, 0, 0}, {e, e, k, 0}, {e, -e, k, k}, {-e, -e, 0, k}};
    int32_t n[4];
    for (int i = 0; i < 4; ++i) {
        n[i] = rw_clump_add_vertex(ground, corners[i][0], 0, corners[i][1]);
        rw_clump_set_vertex_uv(ground, n[i], corners[i][2], corners[i][3]);
    }
    rw_polygon_set_material(ground, rw_clump_add_polygon(ground, 4, n), m);
    rw_material_release(m);
    rw_clump_compact(ground);
    s.clumps.push_back(ground);
    s.polygons = 1;
    const char* names[] = {"fighter.rwx", "mig.rwx", "bomber.rwx", "mbt.rwx", "truck.rwx", "samsite.rwx",
                           "radar.rwx", "hangar.rwx", "tower.rwx", "depot.rwx", "apc.rwx", "aaagun.rwx"};
    int i = 0;
    for (const char* name : names) {
        if (!bench_scene_place(s, name, 30.0f * i, -600.0f + 110.0f * i, i < 3 ? 220.0f : 0.0f,
                                -700.0f - 90.0f * (i % 4)))
            return s;
        ++i;
    }
    s.ok = true;
    return s;
}

// Many small polygons: rows of aircraft and ground targets from near to far over the cleared
// background, drawn far to near as the flight view orders its objects.
inline bench_scene bench_scene_crowd() {
    bench_scene s;
    s.camera = bench_scene_camera(100.0f, 10.0f);
    const char* aircraft[] = {"fighter.rwx", "mig.rwx", "bomber.rwx", "transprt.rwx"};
    const char* targets[] = {"mbt.rwx", "truck.rwx", "apc.rwx", "samsite.rwx", "radar.rwx", "aaagun.rwx"};
    struct row {
        float distance;
        float height;   // aircraft above the camera; 0 for a row of ground targets
    };
    // The view is 90 degrees wide, so a row spread over 1.4 times its distance fills most of it;
    // each row of aircraft climbs so that none hides another.
    const row rows[] = {{2500, 800}, {1700, 0}, {1400, 260}, {1000, 0}, {800, 90}, {600, 0},
                        {450, 25}, {350, 0}, {250, -10}, {200, 0}, {120, 0}};
    int i = 0;
    for (const row& r : rows) {
        const bool flying = r.height != 0;
        const int count = flying ? 4 : 6;
        for (int k = 0; k < count; ++k, ++i) {
            float x = 1.4f * r.distance * (static_cast<float>(k) / static_cast<float>(count - 1) - 0.5f);
            const char* name = flying ? aircraft[k] : targets[k];
            if (!bench_scene_place(s, name, 40.0f * i, x, flying ? 100.0f + r.height : 0.0f, -r.distance)) return s;
        }
    }
    s.ok = true;
    return s;
}

inline void bench_scene_free(bench_scene& s) {
    for (rw_clump* c : s.clumps) rw_clump_destroy(c);
    if (s.camera != nullptr) rw_camera_destroy(s.camera);
    s = bench_scene{};
}

inline void bench_scene_draw(const bench_scene& s) {
    rw_camera_begin_update(s.camera);
    rw_camera_clear(s.camera);
    for (rw_clump* c : s.clumps) rw_clump_render(c);
    rw_camera_end_update(s.camera);
}
