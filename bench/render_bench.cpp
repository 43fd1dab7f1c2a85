// Renders a full 640 by 480 view of textured ground and a dozen generated models.
#include "kit3d/kit3d.h"
#include "view/device3d.h"
#include "view/rwx.h"
#include "view/searchpath.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace {

struct scene_setup {
    rw_camera* camera = nullptr;
    rw_clump* ground = nullptr;
    std::vector<rw_clump*> models;
    bool ok = false;

    scene_setup() {
        if (chdir(TORVANE_GAME_DIR) != 0) return;
        int32_t status = 0;
        if (device3d_start("DOS", &status, "dosrw.ini") != DEVICE3D_OK) return;
        searchpath_set(".", 2);
        searchpath_set("SCRIPTS", 2);
        searchpath_set("TEXTURES", 2);
        rw_scene_add_light(rw_scene_default(), rw_light_create(1, 0.3f, -1.0f, 0.2f, 1.0f));
        rw_scene_set_mode(rw_scene_default(), RW_SCENE_SORT);
        camera = rw_camera_create(640, 480);
        rw_camera_set_near_clip(camera, 1.0f);
        rw_camera_set_far_clip(camera, 60000.0f);
        rw_camera_tilt(camera, -45.0f);
        rw_camera_move(camera, 0, 300, 0);
        // Ground: a textured square reaching past the far view, tiled every 500 feet.
        ground = rw_clump_create(4, 1);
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
        const char* names[] = {"fighter.rwx", "mig.rwx", "bomber.rwx", "mbt.rwx", "truck.rwx", "samsite.rwx",
                               "radar.rwx", "hangar.rwx", "tower.rwx", "depot.rwx", "apc.rwx", "aaagun.rwx"};
        int i = 0;
        for (const char* name : names) {
            rw_clump* c = rwx_read_file(name);
            if (c == nullptr) return;
            rw_matrix place;
            rw_matrix_identity(&place);
            rw_matrix_rotate(&place, 0, 1, 0, 30.0f * i, RW_REPLACE);
            rw_matrix_translate(&place, -600.0f + 110.0f * i, i < 3 ? 220.0f : 0.0f, -700.0f - 90.0f * (i % 4), RW_POSTCONCAT);
            rw_clump_transform(c, &place, RW_REPLACE);
            models.push_back(c);
            ++i;
        }
        ok = true;
    }
};

void BM_RenderFrame(benchmark::State& state) {
    static scene_setup setup;
    if (!setup.ok) {
        state.SkipWithError("the generated data set is missing");
        return;
    }
    for (auto _ : state) {
        rw_camera_begin_update(setup.camera);
        rw_camera_clear(setup.camera);
        rw_clump_render(setup.ground);
        for (rw_clump* c : setup.models) rw_clump_render(c);
        rw_camera_end_update(setup.camera);
        benchmark::DoNotOptimize(rw_raster_pixels(rw_camera_raster(setup.camera))[1000]);
    }
    const uint8_t* p = rw_raster_pixels(rw_camera_raster(setup.camera));
    // The clear colour is the device's black; whatever differs was drawn.
    const uint8_t background = rw_device_match(0, 0, 0);
    int drawn = 0;
    for (int i = 0; i < 640 * 480; ++i) drawn += p[i] != background;
    state.counters["drawn_share"] = drawn / (640.0 * 480.0);
    state.counters["textured_pixels_per_second"] =
        benchmark::Counter(static_cast<double>(drawn) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
