// Ground drawn as many models of many triangles, side by side: the triangles of a model, and the
// models placed beside one another by moves alone, share their edges, and no pixel between two of
// them is left showing the background, wherever the edge falls on the raster and whichever way
// each triangle runs along it, clipped at the view's sides or not.
#include "kit3d/kit3d.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int W = 640, H = 480;
constexpr int MODELS = 15, CELLS = 4;    // models a side, cells a model's side
constexpr float CELL = 9493.90625f;      // ft: a whole number of thirty-seconds, as the ground's are

// A whole number of feet from 0 to 300 for each sample of the ground, the same on every machine.
float height(uint32_t seed, int a, int b) {
    uint32_t h = static_cast<uint32_t>(a) * 0x8DA6B343u ^ static_cast<uint32_t>(b) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return static_cast<float>(h % 301u);
}

struct SharedEdges : ::testing::Test {
    rw_camera* camera = nullptr;
    rw_material* red = nullptr;
    void SetUp() override {
        rw_kit_close();
        rw_kit_set_hooks({});
        ASSERT_TRUE(rw_kit_open());
        std::vector<uint8_t> palette(768, 0);
        for (int e = 1; e < 256; ++e) palette[3 * e] = static_cast<uint8_t>(e), palette[3 * e + 1] = static_cast<uint8_t>(255 - e);
        rw_device_set_palette(0, 256, palette.data());
        rw_scene_add_light(rw_scene_default(), rw_light_create(1, 0.0f, -1.0f, 0.0f, 1.0f));
        rw_scene_set_mode(rw_scene_default(), RW_SCENE_SORT);
        camera = rw_camera_create(W, H);
        rw_camera_set_near_clip(camera, 1.0f);
        rw_camera_set_far_clip(camera, 1e7f);
        rw_camera_set_background(camera, 0.0f, 0.0f, 1.0f);
        red = rw_material_create();
        rw_material_set_color(red, 1.0f, 0.0f, 0.0f);
        rw_material_set_surface(red, 1.0f, 0.0f, 0.0f);
    }
    void TearDown() override {
        rw_material_release(red);
        rw_camera_destroy(camera);
        rw_kit_close();
    }
    // The ground of one seed seen from 20,000 ft tilted down by `tilt` degrees, drawn far to near;
    // the pixels left at the background between two of the ground's in their column.
    long uncovered(uint32_t seed, float tilt) {
        rw_camera_reset(camera);
        rw_camera_tilt(camera, -tilt);
        rw_camera_move(camera, 0.25f, 20000.0f, -0.25f);
        std::vector<rw_clump*> models;
        for (int mb = 0; mb < MODELS; ++mb)
            for (int ma = 0; ma < MODELS; ++ma) {
                rw_clump* c = rw_clump_create((CELLS + 1) * (CELLS + 1), 2 * CELLS * CELLS);
                for (int b = 0; b <= CELLS; ++b)
                    for (int a = 0; a <= CELLS; ++a)
                        rw_clump_add_vertex(c, a * CELL, height(seed, ma * CELLS + a, mb * CELLS + b), -b * CELL);
                for (int b = 0; b < CELLS; ++b)
                    for (int a = 0; a < CELLS; ++a) {
                        const int32_t sw = b * (CELLS + 1) + a + 1, se = sw + 1, nw = sw + CELLS + 1, ne = nw + 1;
                        const int32_t first[3] = {sw, se, ne}, second[3] = {sw, ne, nw};
                        rw_polygon_set_material(c, rw_clump_add_polygon(c, 3, first), red);
                        rw_polygon_set_material(c, rw_clump_add_polygon(c, 3, second), red);
                    }
                rw_clump_compact(c);
                // Each model moved to its place, a whole number of half feet from the eye.
                rw_matrix place;
                rw_matrix_translate(&place, (ma - MODELS / 2) * CELLS * CELL - 0.5f * static_cast<float>(seed % 7), 0.0f,
                                    -mb * CELLS * CELL - 3000.0f, RW_REPLACE);
                rw_clump_transform(c, &place, RW_REPLACE);
                models.push_back(c);
            }
        EXPECT_TRUE(rw_camera_begin_update(camera));
        rw_camera_clear(camera);
        for (size_t k = models.size(); k-- > 0;) rw_clump_render(models[k]);
        EXPECT_TRUE(rw_camera_end_update(camera));
        for (rw_clump* c : models) rw_clump_destroy(c);
        const uint8_t* px = rw_raster_pixels(rw_camera_raster(camera));
        const uint8_t background = px[0];
        long holes = 0, ground = 0;
        for (int x = 0; x < W; ++x) {
            int first = -1, last = -1;
            for (int y = 0; y < H; ++y)
                if (px[y * W + x] != background) {
                    if (first < 0) first = y;
                    last = y;
                    ++ground;
                }
            for (int y = first + 1; first >= 0 && y < last; ++y) holes += px[y * W + x] == background;
        }
        EXPECT_GT(ground, W * H / 4) << "the ground fills much of the raster";
        return holes;
    }
};

TEST_F(SharedEdges, NoPixelBetweenTwoTrianglesShowsTheBackground) {
    struct view_case {
        uint32_t seed;
        float tilt;   // degrees down
    };
    // Grounds where a pixel centre falls between two edges that should be one, when the polygons
    // on their two sides work them out each from its own end, or their models' moves are added
    // to their turns before their vertices are.
    const view_case views[] = {{40, 6.0f},  {98, 12.0f}, {33, 20.0f}, {51, 20.0f}, {73, 20.0f}, {88, 20.0f},
                               {7, 28.0f},  {19, 28.0f}, {49, 28.0f}, {56, 35.0f}, {58, 35.0f}, {73, 35.0f}};
    for (const view_case& v : views)
        EXPECT_EQ(uncovered(v.seed, v.tilt), 0) << "seed " << v.seed << ", " << v.tilt << " degrees down";
}

}  // namespace
