// Whole frames pinned by checksum: the benchmark's scenes and one of every drawing mode, so that
// work on the renderer's speed cannot change a single pixel unnoticed.
#include "../../bench/render_scenes.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int W = 640, H = 480;

// FNV-1a over the camera's 640 by 480 pixels, in hexadecimal.
std::string frame_checksum(rw_camera* camera) {
    const uint8_t* p = rw_raster_pixels(rw_camera_raster(camera));
    uint64_t h = 0xcbf29ce484222325ull;
    for (int i = 0; i < W * H; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

struct RenderedFrames : ::testing::Test {
    scoped_chdir in{TORVANE_GAME_DIR};
    void SetUp() override {
        rw_kit_close();
        ASSERT_TRUE(bench_scenes_open());
    }
    void TearDown() override { rw_kit_close(); }
};

TEST_F(RenderedFrames, TheBenchmarkScenesKeepTheirPixels) {
    struct scene_case {
        const char* name;
        bench_scene (*build)();
        const char* checksum;
    };
    const scene_case cases[] = {
        {"ground", bench_scene_ground, "0cb2eb28a7a3773f"},
        {"crowd", bench_scene_crowd, "99d9f9038c676135"},
    };
    for (const auto& c : cases) {
        bench_scene s = c.build();
        ASSERT_TRUE(s.ok) << c.name;
        bench_scene_draw(s);
        EXPECT_EQ(frame_checksum(s.camera), c.checksum) << c.name;
        bench_scene_free(s);
    }
}

// Texture, texture modes, opacity and light sampling in every combination, one tilted quad each,
// with texel coordinates that wrap through zero; then a wire frame and a point cloud.
TEST_F(RenderedFrames, EveryDrawingModeKeepsItsPixels) {
    rw_texture* plain = rw_texture_get("kuw001");
    rw_texture* masked = rw_texture_get("cloud");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(masked, nullptr);
    image_record* mask = rw_raster_read_mask("cloud");
    ASSERT_NE(mask, nullptr);
    ASSERT_TRUE(rw_texture_apply_mask(masked, mask));
    rw_image_destroy(mask);

    struct look {
        rw_texture* texture;
        int32_t texture_modes, lighting, geometry;
        float opacity;
    };
    std::vector<look> looks;
    for (float opacity : {1.0f, 0.45f})
        for (int32_t lighting : {RW_FACET, RW_VERTEX}) {
            looks.push_back({nullptr, 0, lighting, RW_SOLID, opacity});
            for (rw_texture* t : {plain, masked})
                for (int32_t modes = 0; modes < 8; ++modes) looks.push_back({t, modes, lighting, RW_SOLID, opacity});
        }
    looks.push_back({nullptr, 0, RW_FACET, RW_WIREFRAME, 1.0f});
    looks.push_back({plain, RW_TEXTURE_LIT, RW_FACET, RW_POINTCLOUD, 1.0f});

    rw_camera* camera = rw_camera_create(W, H);
    rw_camera_set_near_clip(camera, 1.0f);
    rw_camera_set_far_clip(camera, 1000.0f);
    rw_camera_set_view_window(camera, 1.0f, 0.75f);
    rw_clump* c = rw_clump_create(4 * static_cast<int32_t>(looks.size()), static_cast<int32_t>(looks.size()));
    const int columns = 10;
    int cell = 0;
    for (const look& l : looks) {
        rw_material* m = rw_material_create();
        rw_material_set_color(m, 0.2f + 0.1f * (cell % 7), 0.7f, 0.3f);
        rw_material_set_surface(m, 0.3f, 0.7f, 0.0f);
        rw_material_set_texture(m, l.texture);
        rw_material_set_texture_modes(m, l.texture_modes);
        rw_material_set_light_sampling(m, l.lighting);
        rw_material_set_geometry_sampling(m, l.geometry);
        rw_material_set_opacity(m, l.opacity);
        // The view at distance 10 spans 20 by 15: cells of 2 by 2, each quad leaning back on its right.
        float x = -10.0f + 2.0f * (cell % columns) + 0.15f, y = 7.5f - 2.0f * (cell / columns) - 0.15f;
        const float corners[4][5] = {{x, y - 1.7f, -10.0f, -1.3f, 2.6f},
                                     {x + 1.7f, y - 1.7f, -11.5f, 1.9f, 2.1f},
                                     {x + 1.7f, y, -11.5f, 1.2f, -0.7f},
                                     {x, y, -10.0f, -0.4f, -1.1f}};
        const rw_vec3 normals[4] = {{0, 0, 1}, {0.6f, 0.5f, 0.6f}, {0.3f, 1.0f, 0.2f}, {-0.5f, 0.8f, 0.1f}};
        int32_t n[4];
        for (int i = 0; i < 4; ++i) {
            n[i] = rw_clump_add_vertex(c, corners[i][0], corners[i][1], corners[i][2]);
            rw_clump_set_vertex_uv(c, n[i], corners[i][3], corners[i][4]);
            rw_clump_set_vertex_normal(c, n[i], rw_vector_normalize(normals[i]));
        }
        rw_polygon_set_material(c, rw_clump_add_polygon(c, 4, n), m);
        rw_material_release(m);
        ++cell;
    }
    rw_clump_compact(c);
    ASSERT_TRUE(rw_camera_begin_update(camera));
    rw_camera_clear(camera);
    EXPECT_TRUE(rw_clump_render(c));
    ASSERT_TRUE(rw_camera_end_update(camera));
    EXPECT_EQ(frame_checksum(camera), "11ae627dcd46de52");
    rw_clump_destroy(c);
    rw_camera_destroy(camera);
}

// A camera told which parts of its raster show draws there what it draws without being told,
// and leaves much of the rest alone: the benchmark's scenes, with rows that show nothing, rows
// that show all and rows broken into parts.
TEST_F(RenderedFrames, ACameraDrawsWhereItsPictureShowsAsItWouldUntold) {
    std::vector<int32_t> first{0};
    std::vector<int16_t> spans;
    for (int y = 0; y < H; ++y) {
        if (y % 5 != 3) {
            if (y < 40) {
                spans.insert(spans.end(), {0, W});
            } else {
                const int16_t a = static_cast<int16_t>((7 * y) % 97);
                spans.insert(spans.end(), {a, static_cast<int16_t>(a + 50), static_cast<int16_t>(200 + y % 40), 420,
                                           600, W});
            }
        }
        first.push_back(static_cast<int32_t>(spans.size() / 2));
    }
    auto shows = [&](int x, int y) {
        for (int32_t k = first[static_cast<size_t>(y)]; k < first[static_cast<size_t>(y) + 1]; ++k)
            if (x >= spans[static_cast<size_t>(2 * k)] && x < spans[static_cast<size_t>(2 * k + 1)]) return true;
        return false;
    };
    for (bench_scene (*build)() : {bench_scene_ground, bench_scene_crowd}) {
        bench_scene s = build();
        ASSERT_TRUE(s.ok);
        bench_scene_draw(s);
        const uint8_t* p = rw_raster_pixels(rw_camera_raster(s.camera));
        const std::vector<uint8_t> whole(p, p + W * H);
        std::memset(rw_raster_pixels(rw_camera_raster(s.camera)), 0xee, W * H);
        rw_camera_set_coverage(s.camera, first.data(), spans.data(), H);
        bench_scene_draw(s);
        int wrong = 0, kept = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                if (shows(x, y)) wrong += p[y * W + x] != whole[static_cast<size_t>(y * W + x)];
                else kept += p[y * W + x] == 0xee;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(kept, W * H / 5) << "most of what does not show is left alone";
        // Told again that all of it shows, it draws the whole frame.
        rw_camera_set_coverage(s.camera, nullptr, nullptr, 0);
        bench_scene_draw(s);
        EXPECT_TRUE(std::equal(whole.begin(), whole.end(), p));
        bench_scene_free(s);
    }
}

}  // namespace
