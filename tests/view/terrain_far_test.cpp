// The far ground of a terrain cell: every other sample of the ground's grid, its squares split as
// the ground's own are, each triangle with the material of the ground's triangle under its middle.
#include "view/terrain_far.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

struct TerrainFar : ::testing::Test {
    std::array<rw_material*, 2> covers{};
    void SetUp() override {
        rw_kit_close();
        rw_kit_set_hooks({});
        ASSERT_TRUE(rw_kit_open());
        for (size_t k = 0; k < covers.size(); ++k) {
            covers[k] = rw_material_create();
            rw_material_set_color(covers[k], k == 0 ? 1.0f : 0.0f, 0.5f, 0.0f);
        }
    }
    void TearDown() override {
        for (rw_material* m : covers) rw_material_release(m);
        rw_kit_close();
    }
    // A ground of 5 by 5 samples 100 ft apart, rows from the north (z from -400 to 0), heights
    // by sample; every sub-square split from its north-east corner to its south-west one. The
    // western half (sub-squares of columns 0 and 1) is cover 0, the eastern half cover 1.
    rw_clump* ground(const std::array<std::array<float, 5>, 5>& heights) {
        rw_clump* c = rw_clump_create(25, 32);
        for (int b = 0; b < 5; ++b)
            for (int a = 0; a < 5; ++a) rw_clump_add_vertex(c, 100.0f * a, heights[static_cast<size_t>(b)][static_cast<size_t>(a)], 100.0f * b - 400.0f);
        for (int b = 0; b < 4; ++b)
            for (int a = 0; a < 4; ++a) {
                const int32_t nw = b * 5 + a + 1, ne = nw + 1, sw = nw + 5, se = sw + 1;
                const int32_t first[3] = {nw, sw, ne}, second[3] = {ne, sw, se};
                for (const int32_t* t : {first, second}) rw_polygon_set_material(c, rw_clump_add_polygon(c, 3, t), covers[a < 2 ? 0 : 1]);
            }
        rw_clump_compact(c);
        return c;
    }
};

TEST_F(TerrainFar, EveryOtherSampleWithTheCoverUnderEachTrianglesMiddle) {
    // Flat but for a hill at the middle sample: each square is split along its diagonal that
    // keeps clear of the hill, whose ends both lie at 0.
    std::array<std::array<float, 5>, 5> heights{};
    heights[2][2] = 50.0f;
    rw_clump* c = ground(heights);
    rw_clump* far = terrain_far_ground_build(c);
    ASSERT_NE(far, nullptr);
    ASSERT_EQ(rw_clump_vertex_count(far), 9);
    struct sample_case {
        int32_t vertex;
        float x, y, z;
    };
    const sample_case samples[] = {{1, 0, 0, -400}, {2, 200, 0, -400}, {5, 200, 50, -200}, {9, 400, 0, 0}};
    for (const sample_case& s : samples) {
        const rw_vec3& p = rw_clump_vertex(far, s.vertex)->position;
        EXPECT_FLOAT_EQ(p.x, s.x) << s.vertex;
        EXPECT_FLOAT_EQ(p.y, s.y) << s.vertex;
        EXPECT_FLOAT_EQ(p.z, s.z) << s.vertex;
    }
    ASSERT_EQ(rw_clump_polygon_count(far), 8);
    struct triangle_case {
        int32_t polygon;
        std::array<int32_t, 3> corners;
        int cover;
    };
    const triangle_case triangles[] = {
        {0, {1, 4, 2}, 0},   // north-west square: north-west, south-west, north-east
        {1, {2, 4, 5}, 0},   // and north-east, south-west, south-east
        {2, {2, 5, 6}, 1},   // north-east square, over the eastern cover: north-west, south-west, south-east
        {3, {2, 6, 3}, 1},   // and north-west, south-east, north-east
        {6, {5, 8, 6}, 1},   // south-east square: north-west, south-west, north-east
        {7, {6, 8, 9}, 1},
    };
    for (const triangle_case& t : triangles) {
        const rw_polygon* p = rw_clump_polygon(far, t.polygon);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(rw_polygon_vertex(far, p, i), t.corners[static_cast<size_t>(i)]) << t.polygon;
        EXPECT_EQ(rw_polygon_material(p), covers[static_cast<size_t>(t.cover)]) << t.polygon;
    }
    // Seen from above every triangle turns counter-clockwise, as the ground's do: its normal up.
    for (int32_t i = 0; i < rw_clump_polygon_count(far); ++i) EXPECT_GT(rw_polygon_normal(far, rw_clump_polygon(far, i)).y, 0.0f) << i;
    rw_clump_destroy(far);
    rw_clump_destroy(c);
}

TEST_F(TerrainFar, ASquareSplitsAlongTheDiagonalWhoseEndsLieNearerInHeight) {
    // The north-west square: its north-west and south-east samples 10 ft apart in height, its
    // north-east one 300 ft above the south-west one. The fine ground is split the other way.
    std::array<std::array<float, 5>, 5> heights{};
    heights[2][2] = 10.0f;
    heights[0][2] = 300.0f;
    rw_clump* c = ground(heights);
    rw_clump* far = terrain_far_ground_build(c);
    ASSERT_NE(far, nullptr);
    const std::array<std::array<int32_t, 3>, 2> corners{{{1, 4, 5}, {1, 5, 2}}};   // through north-west and south-east
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(rw_polygon_vertex(far, rw_clump_polygon(far, t), i), corners[static_cast<size_t>(t)][static_cast<size_t>(i)]);
    rw_clump_destroy(far);
    rw_clump_destroy(c);
}

TEST_F(TerrainFar, WhatIsNoGroundGridHasNone) {
    std::array<std::array<float, 5>, 5> heights{};
    rw_clump* c = ground(heights);
    // A sample moved off its place in the grid.
    rw_clump_set_vertex(c, 7, 130.0f, 0.0f, -300.0f);
    EXPECT_EQ(terrain_far_ground_build(c), nullptr);
    rw_clump_destroy(c);
    // Too few samples, and none at all.
    rw_clump* small = rw_clump_create(9, 0);
    for (int i = 0; i < 9; ++i) rw_clump_add_vertex(small, 100.0f * (i % 3), 0.0f, 100.0f * (i / 3));
    EXPECT_EQ(terrain_far_ground_build(small), nullptr);
    rw_clump_destroy(small);
    EXPECT_EQ(terrain_far_ground_build(nullptr), nullptr);
}

}  // namespace
