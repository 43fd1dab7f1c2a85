// The 3D kit: matrices and stacks, pools and errors, and drawing known clumps into a small raster.
#include "kit3d/kit3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace {

constexpr int W = 32, H = 32;
constexpr uint8_t RED_RAMP = 100;   // entries 100..119: red at shade levels 0..19

// A palette with sixteen clearly distinct colours at 1..16, a grey ramp and a red ramp.
std::vector<uint8_t> test_palette() {
    std::vector<uint8_t> p(768, 0);
    for (int e = 1; e <= 16; ++e) p[3 * e] = static_cast<uint8_t>(e * 15), p[3 * e + 1] = static_cast<uint8_t>(255 - e * 15), p[3 * e + 2] = 60;
    for (int e = 17; e < RED_RAMP; ++e) p[3 * e] = p[3 * e + 1] = p[3 * e + 2] = static_cast<uint8_t>(40 + e);
    for (int l = 0; l < RW_SHADE_LEVELS; ++l) p[3 * (RED_RAMP + l)] = static_cast<uint8_t>(std::lround(255.0 * l / 19));
    for (int e = 120; e < 256; ++e) p[3 * e + 2] = static_cast<uint8_t>(e);   // blues
    return p;
}

struct Kit : ::testing::Test {
    rw_camera* camera = nullptr;
    rw_light* light = nullptr;
    void SetUp() override {
        rw_kit_close();
        rw_kit_set_hooks({});
        ASSERT_TRUE(rw_kit_open());
        auto pal = test_palette();
        rw_device_set_palette(0, 256, pal.data());
        light = rw_light_create(1, 0.0f, -1.0f, 0.0f, 1.0f);
        rw_scene_add_light(rw_scene_default(), light);
        rw_scene_set_mode(rw_scene_default(), RW_SCENE_SORT);
        camera = rw_camera_create(W, H);
        rw_camera_set_view_window(camera, 1.0f, 1.0f);
        rw_camera_set_near_clip(camera, 1.0f);
        rw_camera_set_far_clip(camera, 100.0f);
        rw_camera_set_background(camera, 0.0f, 0.0f, 1.0f);   // entry 255
        rw_error_get();
    }
    void TearDown() override {
        rw_camera_destroy(camera);
        rw_kit_close();
    }
    uint8_t* pixels() { return rw_raster_pixels(rw_camera_raster(camera)); }
    uint8_t at(int x, int y) { return pixels()[y * W + x]; }
    int count(uint8_t v) {
        int n = 0;
        for (int i = 0; i < W * H; ++i) n += pixels()[i] == v;
        return n;
    }
    void draw(rw_clump* c) {
        ASSERT_TRUE(rw_camera_begin_update(camera));
        rw_camera_clear(camera);
        EXPECT_TRUE(rw_clump_render(c));
        ASSERT_TRUE(rw_camera_end_update(camera));
    }
};

rw_material* red_material(float ambient, float diffuse) {
    rw_material* m = rw_material_create();
    rw_material_set_color(m, 1.0f, 0.0f, 0.0f);
    rw_material_set_surface(m, ambient, diffuse, 0.0f);
    return m;
}

// A quad from four corners, in the order given.
void quad(rw_clump* c, rw_material* m, rw_vec3 a, rw_vec3 b, rw_vec3 d, rw_vec3 e, const float (*uv)[2] = nullptr) {
    int32_t n[4];
    rw_vec3 p[4] = {a, b, d, e};
    for (int i = 0; i < 4; ++i) {
        n[i] = rw_clump_add_vertex(c, p[i].x, p[i].y, p[i].z);
        if (uv) rw_clump_set_vertex_uv(c, n[i], uv[i][0], uv[i][1]);
    }
    int32_t index = rw_clump_add_polygon(c, 4, n);
    ASSERT_GE(index, 0);
    rw_polygon_set_material(c, index, m);
}

// A square facing the camera at distance d, half-size s.
rw_clump* facing_square(rw_material* m, float d, float s) {
    rw_clump* c = rw_clump_create(4, 1);
    quad(c, m, {-s, -s, -d}, {s, -s, -d}, {s, s, -d}, {-s, s, -d});
    rw_clump_compact(c);
    return c;
}

TEST(KitMatrix, RotationsFollowTheRightHandRule) {
    struct rotation_case {
        rw_vec3 axis, in, out;
    };
    const rotation_case cases[] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    for (const auto& c : cases) {
        rw_matrix m, raw;
        rw_matrix_identity(&m);
        // A long axis is normalised; the raw form takes the unit axis as given.
        rw_matrix_rotate(&m, 3 * c.axis.x, 3 * c.axis.y, 3 * c.axis.z, 90.0f, RW_REPLACE);
        rw_matrix_rotate_raw(&raw, c.axis, 90.0f, RW_REPLACE);
        for (const rw_matrix* x : {&m, &raw}) {
            rw_vec3 r = rw_matrix_transform_point(x, c.in);
            EXPECT_NEAR(r.x, c.out.x, 1e-6);
            EXPECT_NEAR(r.y, c.out.y, 1e-6);
            EXPECT_NEAR(r.z, c.out.z, 1e-6);
        }
    }
}

TEST(KitMatrix, PreconcatActsFirstPostconcatActsLast) {
    rw_matrix m;
    rw_matrix_identity(&m);
    rw_matrix_translate(&m, 10, 0, 0, RW_REPLACE);
    rw_matrix_scale(&m, 2, 2, 2, RW_PRECONCAT);   // scale first, then move
    rw_vec3 p = rw_matrix_transform_point(&m, {1, 0, 0});
    EXPECT_FLOAT_EQ(p.x, 12.0f);
    rw_matrix_scale(&m, 3, 3, 3, RW_POSTCONCAT);   // then everything scaled
    p = rw_matrix_transform_point(&m, {1, 0, 0});
    EXPECT_FLOAT_EQ(p.x, 36.0f);
    rw_matrix raw;
    rw_matrix_translate_raw(&raw, {10, 0, 0}, RW_REPLACE);
    rw_matrix_scale_raw(&raw, {2, 2, 2}, RW_PRECONCAT);
    rw_matrix_scale_raw(&raw, {3, 3, 3}, RW_POSTCONCAT);
    EXPECT_FLOAT_EQ(rw_matrix_transform_point(&raw, {1, 0, 0}).x, 36.0f);
    EXPECT_TRUE(raw.general);
    rw_matrix inv;
    ASSERT_TRUE(rw_matrix_invert(&inv, &m));
    rw_vec3 back = rw_matrix_transform_point(&inv, p);
    EXPECT_NEAR(back.x, 1.0f, 1e-5);
    EXPECT_NEAR(back.y, 0.0f, 1e-5);
}

TEST(KitMatrix, StacksPushCopiesAndPopToRestores) {
    rw_kit_close();
    ASSERT_TRUE(rw_kit_open());
    EXPECT_EQ(rw_transform_depth(), 0);
    EXPECT_FALSE(rw_transform_pop());   // the bottom level stays
    rw_matrix_translate(rw_transform_current(), 1, 2, 3, RW_REPLACE);
    rw_matrix* top = rw_transform_push();
    EXPECT_FLOAT_EQ(top->m[3][1], 2.0f);   // a copy of the level below
    rw_matrix_identity(top);
    rw_transform_push();
    rw_transform_push();
    EXPECT_EQ(rw_transform_depth(), 3);
    rw_transform_pop_to(0);
    EXPECT_EQ(rw_transform_depth(), 0);
    EXPECT_FLOAT_EQ(rw_transform_current()->m[3][2], 3.0f);

    rw_matrix_stack* s = rw_matrix_stack_create(2);
    for (int i = 0; i < 20; ++i) rw_matrix_stack_push(s);   // grows past its first room
    EXPECT_EQ(rw_matrix_stack_depth(s), 20);
    rw_matrix_stack_pop_to(s, 5);
    EXPECT_EQ(rw_matrix_stack_depth(s), 5);
    rw_matrix_stack_destroy(s);

    rw_matrix* scratch = rw_matrix_push();
    rw_matrix_scale(scratch, 2, 2, 2, RW_REPLACE);
    EXPECT_TRUE(rw_matrix_pop());
    EXPECT_FLOAT_EQ(rw_matrix_scratch()->m[0][0], 1.0f);
    rw_kit_close();
}

TEST(KitErrors, TheFirstNumberIsKeptUntilRead) {
    rw_error_get();
    rw_error_set(43);
    rw_error_set(5);
    EXPECT_EQ(rw_error_last(), 43);
    EXPECT_EQ(rw_error_get(), 43);
    EXPECT_EQ(rw_error_get(), 0);
    rw_error_set(104);
    EXPECT_EQ(rw_error_last(), 104);
    EXPECT_EQ(rw_error_get(), 95);   // the report's last text
}

TEST(KitPools, RecordsAreZeroedAndReused) {
    rw_freelist* list = rw_freelist_create(40, 2);
    std::vector<void*> records;
    for (int i = 0; i < 5; ++i) {
        auto* r = static_cast<uint8_t*>(rw_freelist_alloc(list));
        ASSERT_NE(r, nullptr);
        for (int k = 0; k < 40; ++k) EXPECT_EQ(r[k], 0);
        std::memset(r, 0xab, 40);
        records.push_back(r);
    }
    EXPECT_EQ(rw_freelist_in_use(list), 5);
    rw_freelist_free(list, records[2]);
    void* again = rw_freelist_alloc(list);
    EXPECT_EQ(again, records[2]);
    EXPECT_EQ(static_cast<uint8_t*>(again)[7], 0);
    rw_freelist_destroy(list);
}

// Polygons name their corners in 16 bits: a clump takes 65536 vertices and no more, added one by
// one or merged from a part, and a refused merge adds nothing.
TEST(KitClumps, AClumpHoldsAtMost65536Vertices) {
    rw_kit_close();
    rw_kit_set_hooks({});
    ASSERT_TRUE(rw_kit_open());
    rw_error_get();
    rw_clump* full = rw_clump_create(0, 0);
    for (int i = 1; i <= RW_CLUMP_VERTICES_MAX; ++i) ASSERT_EQ(rw_clump_add_vertex(full, 0.0f, 0.0f, static_cast<float>(i)), i);
    EXPECT_EQ(rw_clump_add_vertex(full, 1.0f, 1.0f, 1.0f), 0);
    EXPECT_EQ(rw_error_get(), RW_ERROR_MEMORY);
    const int32_t last[3] = {RW_CLUMP_VERTICES_MAX, 1, 2};
    EXPECT_EQ(rw_clump_add_polygon(full, 3, last), 0);
    EXPECT_EQ(rw_polygon_vertex(full, rw_clump_polygon(full, 0), 0), RW_CLUMP_VERTICES_MAX);

    rw_clump* part = rw_clump_create(0, 0);
    for (int i = 0; i < 3; ++i) rw_clump_add_vertex(part, static_cast<float>(i), 0.0f, 0.0f);
    const int32_t corners[3] = {1, 2, 3};
    rw_clump_add_polygon(part, 3, corners);
    rw_clump* room_for_two = rw_clump_create(0, 0);
    for (int i = 0; i < RW_CLUMP_VERTICES_MAX - 2; ++i) rw_clump_add_vertex(room_for_two, 0.0f, 0.0f, 0.0f);
    EXPECT_FALSE(rw_clump_merge(room_for_two, part));
    EXPECT_EQ(rw_error_get(), RW_ERROR_MEMORY);
    EXPECT_EQ(rw_clump_vertex_count(room_for_two), RW_CLUMP_VERTICES_MAX - 2);
    EXPECT_EQ(rw_clump_polygon_count(room_for_two), 0);
    rw_clump* room_for_three = rw_clump_create(0, 0);
    for (int i = 0; i < RW_CLUMP_VERTICES_MAX - 3; ++i) rw_clump_add_vertex(room_for_three, 0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(rw_clump_merge(room_for_three, part));
    EXPECT_EQ(rw_clump_vertex_count(room_for_three), RW_CLUMP_VERTICES_MAX);
    EXPECT_EQ(rw_polygon_vertex(room_for_three, rw_clump_polygon(room_for_three, 0), 2), RW_CLUMP_VERTICES_MAX);
    for (rw_clump* c : {full, part, room_for_two, room_for_three}) rw_clump_destroy(c);
    rw_kit_close();
}

TEST_F(Kit, AFacingSquareCoversItsProjectionWithTheAmbientShade) {
    rw_material* m = red_material(0.2f, 0.3f);
    rw_clump* c = facing_square(m, 10.0f, 5.0f);
    draw(c);
    // Half the view's width at distance 10: columns and rows 8 to 23.
    EXPECT_EQ(count(RED_RAMP + 8), 16 * 16);   // intensity 0.2 shows at level 8 of 19
    EXPECT_EQ(at(8, 8), RED_RAMP + 8);
    EXPECT_EQ(at(23, 23), RED_RAMP + 8);
    EXPECT_EQ(at(7, 8), 255);
    EXPECT_EQ(at(24, 8), 255);
    rw_rect r;
    EXPECT_TRUE(rw_camera_begin_update(camera));
    EXPECT_EQ(rw_clump_screen_rect(c, &r), 256);
    EXPECT_EQ(r.x, 8);
    EXPECT_EQ(r.w, 16);
    rw_camera_end_update(camera);
    rw_clump_destroy(c);
    rw_material_release(m);
}

TEST_F(Kit, TheLightBrightensFacesTurnedTowardIt) {
    rw_material* m = red_material(0.1f, 0.3f);
    rw_clump* c = rw_clump_create(4, 1);
    // A floor below the eye, wound counter-clockwise seen from above.
    quad(c, m, {-4, -1, -2}, {4, -1, -2}, {4, -1, -8}, {-4, -1, -8});
    rw_clump_compact(c);
    draw(c);
    EXPECT_EQ(at(16, 22), RED_RAMP + 15);   // 0.1 + 0.3 lights it to level 15
    EXPECT_EQ(at(16, 28), 255);             // nearer than the floor's edge
    rw_clump_destroy(c);
    rw_material_release(m);
}

TEST_F(Kit, BackFacesAreCulledUnlessTheMaterialIsDoubleSided) {
    rw_material* m = red_material(0.2f, 0.0f);
    rw_clump* c = rw_clump_create(4, 1);
    quad(c, m, {-5, 5, -10}, {5, 5, -10}, {5, -5, -10}, {-5, -5, -10});   // clockwise from the eye
    rw_clump_compact(c);
    draw(c);
    EXPECT_EQ(count(255), W * H);
    rw_material_set_modes(m, RW_MATERIAL_DOUBLE);
    draw(c);
    EXPECT_EQ(count(RED_RAMP + 8), 256);
    rw_clump_destroy(c);
    rw_material_release(m);
}

TEST_F(Kit, PolygonsLargerThanTheViewAreClippedToTheViewport) {
    rw_material* m = red_material(0.2f, 0.0f);
    rw_clump* c = facing_square(m, 2.0f, 1000.0f);
    draw(c);
    EXPECT_EQ(count(RED_RAMP + 8), W * H);
    rw_camera_set_viewport(camera, 4, 6, 10, 12);
    std::memset(pixels(), 7, W * H);
    ASSERT_TRUE(rw_camera_begin_update(camera));
    rw_clump_render(c);
    rw_camera_end_update(camera);
    EXPECT_EQ(count(RED_RAMP + 8), 10 * 12);
    EXPECT_EQ(at(3, 6), 7);
    EXPECT_EQ(at(4, 6), RED_RAMP + 8);
    EXPECT_EQ(at(13, 17), RED_RAMP + 8);
    EXPECT_EQ(at(14, 17), 7);
    rw_clump_destroy(c);
    rw_material_release(m);
}

TEST_F(Kit, TheNearAndFarPlanesCutAFloor) {
    rw_material* m = red_material(0.2f, 0.0f);
    rw_clump* c = rw_clump_create(4, 1);
    quad(c, m, {-50, -1, 5}, {50, -1, 5}, {50, -1, -1000}, {-50, -1, -1000});   // from behind the eye to far away
    rw_clump_compact(c);
    rw_camera_set_far_clip(camera, 10.0f);
    draw(c);
    // The far plane at 10 puts the floor's edge at row 17.6; the near plane at 1 at the bottom.
    EXPECT_EQ(at(16, 17), 255);
    EXPECT_EQ(at(16, 18), RED_RAMP + 8);
    EXPECT_EQ(at(16, 31), RED_RAMP + 8);
    rw_camera_set_far_clip(camera, 100.0f);
    rw_clump* far_square = facing_square(m, 150.0f, 50.0f);
    draw(far_square);
    EXPECT_EQ(count(255), W * H);
    rw_clump_destroy(c);
    rw_clump_destroy(far_square);
    rw_material_release(m);
}

TEST_F(Kit, PolygonsOfOneClumpAreDrawnFarToNear) {
    rw_material* red = red_material(0.2f, 0.0f);
    rw_material* blue = rw_material_create();
    rw_material_set_color(blue, 0.0f, 0.0f, 200.0f / 255.0f);
    rw_material_set_surface(blue, 1.0f, 0.0f, 0.0f);
    rw_clump* c = rw_clump_create(8, 2);
    quad(c, blue, {-2, -2, -10}, {2, -2, -10}, {2, 2, -10}, {-2, 2, -10});   // near, listed first
    quad(c, red, {-5, -5, -20}, {5, -5, -20}, {5, 5, -20}, {-5, 5, -20});
    rw_clump_compact(c);
    draw(c);
    EXPECT_EQ(at(16, 16), 200);          // the near one stays in front
    EXPECT_EQ(at(12, 16), RED_RAMP + 8);
    rw_scene_set_mode(rw_scene_default(), 0);
    draw(c);
    EXPECT_EQ(at(16, 16), RED_RAMP + 8);   // without sorting the order of the list wins
    rw_clump_destroy(c);
    rw_material_release(red);
    rw_material_release(blue);
}

// A polygon is ordered by the mean of its corners. A slanted quad reaches from 30 to 12 units
// away, its corners' mean 21, and a small square facing the eye stands in front of its middle or
// behind it: ordered by its nearest corner the quad would always cover the square, by its
// farthest never.
TEST_F(Kit, APolygonIsOrderedByTheMeanOfItsCorners) {
    rw_material* red = red_material(0.2f, 0.0f);
    rw_material* blue = rw_material_create();
    rw_material_set_color(blue, 0.0f, 0.0f, 200.0f / 255.0f);
    rw_material_set_surface(blue, 1.0f, 0.0f, 0.0f);
    const struct {
        float square_at;
        uint8_t middle;
    } cases[] = {{20.0f, 200}, {22.0f, RED_RAMP + 8}};
    for (const auto& k : cases) {
        rw_clump* c = rw_clump_create(8, 2);
        quad(c, red, {-5, -5, -30}, {5, -5, -30}, {5, 5, -12}, {-5, 5, -12});
        quad(c, blue, {-2, -2, -k.square_at}, {2, -2, -k.square_at}, {2, 2, -k.square_at}, {-2, 2, -k.square_at});
        rw_clump_compact(c);
        draw(c);
        EXPECT_EQ(at(16, 16), k.middle) << "the square at " << k.square_at;
        rw_clump_destroy(c);
    }
    rw_material_release(red);
    rw_material_release(blue);
}

// Lit at its vertices, a roof is brightest along its ridge: a vertex's normal is the mean of the
// normals of the polygons around it, and the ridge's two faces, each turned 45 degrees from the
// light above, make it point straight up. Its eaves, each of one face, take that face's light,
// the light the faces take all over when lit as faces.
TEST_F(Kit, AVertexIsLitByTheMeanOfThePolygonsAroundIt) {
    auto levels = [&](int32_t lighting) {
        rw_material* m = red_material(0.1f, 0.3f);
        rw_material_set_light_sampling(m, lighting);
        rw_clump* c = rw_clump_create(6, 2);
        // The ridge from 6 to 10 units away, 1 below the eye; the eaves 4 to either side, 4 lower.
        for (const rw_vec3 p : {rw_vec3{-4, -5, -6}, rw_vec3{0, -1, -6}, rw_vec3{4, -5, -6}, rw_vec3{-4, -5, -10},
                                rw_vec3{0, -1, -10}, rw_vec3{4, -5, -10}})
            rw_clump_add_vertex(c, p.x, p.y, p.z);
        const int32_t west[4] = {1, 2, 5, 4}, east[4] = {2, 3, 6, 5};
        for (const int32_t* face : {west, east}) rw_polygon_set_material(c, rw_clump_add_polygon(c, 4, face), m);
        rw_clump_compact(c);
        draw(c);
        rw_clump_destroy(c);
        rw_material_release(m);
        std::pair<int, int> darkest_brightest{RW_SHADE_LEVELS, -1};
        for (int i = 0; i < W * H; ++i)
            if (pixels()[i] >= RED_RAMP && pixels()[i] < RED_RAMP + RW_SHADE_LEVELS) {
                darkest_brightest.first = std::min(darkest_brightest.first, pixels()[i] - RED_RAMP);
                darkest_brightest.second = std::max(darkest_brightest.second, pixels()[i] - RED_RAMP);
            }
        return darkest_brightest;
    };
    const auto faces = levels(RW_FACET), vertices = levels(RW_VERTEX);
    EXPECT_EQ(faces.first, faces.second) << "one light over each face";
    EXPECT_LT(faces.second, 15);
    EXPECT_EQ(vertices.second, 15) << "0.1 + 0.3 at the ridge, as a floor facing the light";
    EXPECT_EQ(vertices.first, faces.first) << "the eaves";
}

// A normal given to each corner of a square facing the eye lights it as if it faced the light,
// whatever the length given: (0, 2, 0) gives the floor's 0.1 + 0.3, not 0.1 + 0.6. Without them
// the square takes the ambient light alone.
TEST_F(Kit, AGivenNormalLightsItsVertexAtUnitLength) {
    for (const bool given : {true, false}) {
        rw_material* m = red_material(0.1f, 0.3f);
        rw_material_set_light_sampling(m, RW_VERTEX);
        rw_clump* c = rw_clump_create(4, 1);
        quad(c, m, {-5, -5, -10}, {5, -5, -10}, {5, 5, -10}, {-5, 5, -10});
        for (int32_t v = 1; v <= 4 && given; ++v) ASSERT_TRUE(rw_clump_set_vertex_normal(c, v, {0.0f, 2.0f, 0.0f}));
        rw_clump_compact(c);
        draw(c);
        const uint8_t shade = at(16, 16);
        EXPECT_EQ(count(shade), 16 * 16) << "one light all over";
        if (given) {
            EXPECT_EQ(shade, RED_RAMP + 15);
        } else {
            EXPECT_LT(shade, RED_RAMP + 8) << "below the 0.2 of level 8";
        }
        rw_clump_destroy(c);
        rw_material_release(m);
    }
}

rw_texture* stripe_texture() {
    // Sixteen stripes across u, entries 1 to 16.
    image_record* image = rw_image_create();
    const int s = rw_texture_size();
    rw_image_allocate(image, s, s, 8);
    std::memcpy(image->palette, rw_device_palette(), 768);
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) image->pixels[y * image->stride + x] = static_cast<uint8_t>(1 + x * 16 / s);
    rw_texture* t = rw_texture_from_image("stripes", image);
    rw_image_destroy(image);
    return t;
}

TEST_F(Kit, TexturesFollowPerspectiveWhenForeshortened) {
    rw_texture* t = stripe_texture();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(rw_texture_find("STRIPES.BMP"), t);
    rw_material* m = red_material(0.2f, 0.0f);
    rw_material_set_texture(m, t);
    rw_material_set_texture_modes(m, RW_TEXTURE_FORESHORTEN);
    rw_clump* c = rw_clump_create(4, 1);
    const float uv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    quad(c, m, {-1, -1, -1}, {1, -1, -1}, {1, -1, -9}, {-1, -1, -9}, uv);
    rw_clump_compact(c);
    draw(c);
    // Row 20 lies at distance 16 / 4.5: u = (d - 1) / 8, stripe 5.
    EXPECT_EQ(at(16, 20), 1 + 5);
    rw_material_set_texture_modes(m, 0);
    draw(c);
    EXPECT_EQ(at(16, 20), 1 + 12);   // screen-linear texturing lands far off
    rw_material_set_texture_modes(m, RW_TEXTURE_LIT | RW_TEXTURE_FORESHORTEN);
    std::vector<uint8_t> shading(RW_SHADING_TABLE_SIZE, 3), colour(RW_COLOUR_TABLE_SIZE, 0);
    for (int e = 0; e < 256; ++e) colour[3 * 256 + e] = static_cast<uint8_t>(e + 100);
    rw_device_use_shade_tables(shading.data(), colour.data());
    draw(c);
    EXPECT_EQ(at(16, 20), 100 + 6);   // lit texels go through the colour table at the shade level
    rw_device_use_shade_tables(nullptr, nullptr);
    rw_clump_destroy(c);
    rw_material_release(m);
}

TEST_F(Kit, TextureFramesSelectTheirRowsAndIgnoreBadFrames) {
    image_record* image = rw_image_create();
    const int s = rw_texture_size();
    rw_image_allocate(image, s, 3 * s, 8);
    std::memcpy(image->palette, rw_device_palette(), 768);
    for (int y = 0; y < 3 * s; ++y) std::memset(image->pixels + y * image->stride, 1 + y / s, s);
    rw_texture* t = rw_texture_from_image("frames", image);
    rw_image_destroy(image);
    ASSERT_EQ(rw_texture_frame_count(t), 3);
    rw_texture_set_frame(t, 2);
    rw_texture_set_frame(t, 3);
    EXPECT_EQ(rw_texture_get_frame(t), 2);
    rw_texture_next_frame(t);
    EXPECT_EQ(rw_texture_get_frame(t), 0);
    rw_material* m = red_material(0.2f, 0.0f);
    rw_material_set_texture(m, t);
    rw_material_set_texture_modes(m, 0);
    rw_clump* c = rw_clump_create(4, 1);
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    quad(c, m, {-5, -5, -10}, {5, -5, -10}, {5, 5, -10}, {-5, 5, -10}, uv);
    rw_texture_set_frame(t, 1);
    draw(c);
    EXPECT_EQ(at(16, 16), 2);
    rw_clump_destroy(c);
    rw_material_release(m);
}

// A texture asked for later is read when a polygon of it first shows or it is asked for at once,
// as it would have been read when asked for: matched against the palette of that moment.
int g_late_reads = 0;
image_record* late_image(const char* name, int32_t) {
    if (std::strcmp(name, "late") != 0 && std::strcmp(name, "later") != 0) return nullptr;
    ++g_late_reads;
    image_record* image = rw_image_create();
    const int s = rw_texture_size();
    rw_image_allocate(image, s, 2 * s, 24);
    for (int y = 0; y < 2 * s; ++y)
        for (int x = 0; x < s; ++x) {
            uint8_t* p = image->pixels + y * image->stride + 3 * x;
            p[0] = 45, p[1] = 210, p[2] = 60;   // entry 3 of the test palette
        }
    return image;
}
TEST_F(Kit, ATextureReadWhenDrawnWaitsForAPolygonOfItToShow) {
    g_late_reads = 0;
    rw_kit_set_hooks({nullptr, nullptr, late_image, nullptr});
    rw_texture* t = rw_texture_get_later("late");
    rw_texture* u = rw_texture_get_later("later");
    ASSERT_NE(t, nullptr);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(g_late_reads, 0);
    EXPECT_TRUE(rw_texture_waiting(t));
    EXPECT_EQ(rw_texture_frame_count(t), 0);
    EXPECT_EQ(rw_texture_get_later("late"), t);
    EXPECT_EQ(rw_texture_find("late"), t);
    EXPECT_EQ(g_late_reads, 0);
    // Entry 3's colour moves to entry 7: a texture read now would take 7.
    auto pal = test_palette();
    pal[3 * 3] = 250, pal[3 * 3 + 1] = 5, pal[3 * 3 + 2] = 250;
    pal[3 * 7] = 45, pal[3 * 7 + 1] = 210, pal[3 * 7 + 2] = 60;
    rw_device_set_palette(0, 256, pal.data());
    rw_material* m = red_material(0.2f, 0.0f);
    rw_material_set_texture(m, t);
    rw_material_set_texture_modes(m, 0);
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    rw_clump* behind = rw_clump_create(4, 1);
    quad(behind, m, {-5, -5, 10}, {5, -5, 10}, {5, 5, 10}, {-5, 5, 10}, uv);
    rw_clump_compact(behind);
    draw(behind);
    EXPECT_EQ(g_late_reads, 0);
    EXPECT_TRUE(rw_texture_waiting(t));
    rw_clump* c = rw_clump_create(4, 1);
    quad(c, m, {-5, -5, -10}, {5, -5, -10}, {5, 5, -10}, {-5, 5, -10}, uv);
    rw_clump_compact(c);
    draw(c);
    EXPECT_EQ(g_late_reads, 1);
    EXPECT_FALSE(rw_texture_waiting(t));
    EXPECT_EQ(rw_texture_frame_count(t), 2);
    EXPECT_EQ(at(16, 16), 3);
    draw(c);
    EXPECT_EQ(g_late_reads, 1);
    EXPECT_EQ(at(16, 16), 3);
    // Asked for at once, a waiting texture is read then.
    EXPECT_EQ(rw_texture_get("later"), u);
    EXPECT_EQ(g_late_reads, 2);
    ASSERT_EQ(rw_texture_frame_count(u), 2);
    EXPECT_EQ(u->pixels[0], 3);
    EXPECT_EQ(u->pixels[2 * rw_texture_size() * rw_texture_size() - 1], 3);
    // Colours matched since are matched against the palette in force.
    EXPECT_EQ(rw_device_match(45, 210, 60), 7);
    rw_clump_destroy(behind);
    rw_clump_destroy(c);
    rw_material_release(m);
}

// A masked texture's model names one image for both: it is read once, and a mask named again
// is made from what was read before.
int g_glow_reads = 0;
image_record* glow_image(const char* name, int32_t) {
    if (std::strcmp(name, "glow") != 0) return nullptr;
    ++g_glow_reads;
    image_record* image = rw_image_create();
    const int s = rw_texture_size();
    rw_image_allocate(image, s, s, 24);
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) {
            uint8_t* p = image->pixels + y * image->stride + 3 * x;
            const bool lit = x < s / 2;
            p[0] = lit ? 45 : 10, p[1] = lit ? 210 : 20, p[2] = lit ? 60 : 30;   // entry 3, and dark
        }
    return image;
}

TEST_F(Kit, AMaskAndItsTextureOfOneImageAreReadOnce) {
    g_glow_reads = 0;
    rw_kit_set_hooks({nullptr, nullptr, glow_image, nullptr});
    const int s = rw_texture_size();
    for (int pass = 0; pass < 3; ++pass) {
        image_record* mask = rw_raster_read_mask("glow");
        ASSERT_NE(mask, nullptr) << pass;
        EXPECT_EQ(mask->pixels[0], 1) << pass;
        EXPECT_EQ(mask->pixels[s / 2 - 1], 1) << pass;
        EXPECT_EQ(mask->pixels[s / 2], 0) << pass;
        EXPECT_EQ(mask->pixels[(s - 1) * mask->stride + s - 1], 0) << pass;
        rw_texture* t = rw_texture_get("glow");
        ASSERT_NE(t, nullptr) << pass;
        EXPECT_TRUE(rw_texture_apply_mask(t, mask)) << pass;
        rw_image_destroy(mask);
        EXPECT_EQ(t->pixels[0], 3) << pass;
        EXPECT_EQ(t->pixels[s - 1], 0) << pass;
        EXPECT_EQ(g_glow_reads, 1) << pass;
    }
    // A new session of the kit reads its files anew.
    rw_kit_close();
    rw_kit_set_hooks({nullptr, nullptr, glow_image, nullptr});
    ASSERT_TRUE(rw_kit_open());
    image_record* mask = rw_raster_read_mask("glow");
    ASSERT_NE(mask, nullptr);
    rw_image_destroy(mask);
    EXPECT_EQ(g_glow_reads, 2);
}

TEST_F(Kit, CameraFacingClumpsTurnTowardTheEye) {
    rw_material* m = red_material(0.2f, 0.0f);
    rw_clump* c = facing_square(m, 0.0f, 5.0f);
    rw_matrix turn;
    rw_matrix_identity(&turn);
    rw_matrix_rotate(&turn, 0, 1, 0, 90.0f, RW_REPLACE);
    rw_matrix_translate(&turn, 0, 0, -10, RW_POSTCONCAT);
    rw_clump_transform(c, &turn, RW_REPLACE);
    draw(c);
    EXPECT_EQ(count(RED_RAMP + 8), 0);   // edge-on
    rw_clump_set_alignment(c, RW_ALIGN_XYZ);
    draw(c);
    EXPECT_EQ(count(RED_RAMP + 8), 256);
    rw_clump_destroy(c);
    rw_material_release(m);
}

TEST_F(Kit, ChildrenFollowTheirParentAndBoundsCoverTheHierarchy) {
    rw_material* m = red_material(0.2f, 0.0f);
    rw_clump* parent = facing_square(m, 0.0f, 1.0f);
    rw_clump* child = facing_square(m, 0.0f, 1.0f);
    rw_matrix t;
    rw_matrix_identity(&t);
    rw_matrix_translate(&t, 4, 0, 0, RW_REPLACE);
    rw_clump_transform(child, &t, RW_REPLACE);
    rw_clump_add_child(parent, child);
    rw_matrix_translate(&t, 0, 0, -10, RW_REPLACE);
    rw_clump_transform(parent, &t, RW_REPLACE);
    EXPECT_EQ(rw_clump_child_count(parent), 1);
    rw_vec3 lo, hi;
    ASSERT_TRUE(rw_clump_bounds(parent, &lo, &hi));
    EXPECT_FLOAT_EQ(lo.x, -1.0f);
    EXPECT_FLOAT_EQ(hi.x, 5.0f);
    EXPECT_FLOAT_EQ(lo.z, -10.0f);
    draw(parent);
    EXPECT_EQ(count(RED_RAMP + 8), 4 * 4 + 3 * 4);   // 3.2-pixel squares on the pixel grid
    EXPECT_EQ(at(16, 16), RED_RAMP + 8);
    EXPECT_EQ(at(23, 16), RED_RAMP + 8);
    rw_clump_set_vertex(child, 1, -3, -1, 0);   // the child's corner moves; its bounds follow
    ASSERT_TRUE(rw_clump_bounds(child, &lo, &hi));
    EXPECT_FLOAT_EQ(lo.x, 1.0f);
    rw_clump_destroy(parent);
    rw_material_release(m);
}

TEST_F(Kit, DrawingNeedsACameraInItsUpdate) {
    rw_material* m = red_material(0.2f, 0.0f);
    rw_clump* c = facing_square(m, 10.0f, 1.0f);
    EXPECT_FALSE(rw_clump_render(c));
    EXPECT_EQ(rw_error_get(), RW_ERROR_NO_CAMERA);
    rw_camera* other = rw_camera_create(8, 8);
    ASSERT_TRUE(rw_camera_begin_update(camera));
    EXPECT_FALSE(rw_camera_begin_update(other));
    rw_camera_end_update(camera);
    EXPECT_FALSE(rw_camera_end_update(camera));
    rw_camera_destroy(other);
    rw_clump_destroy(c);
    rw_material_release(m);
}

TEST_F(Kit, MaterialsAreCopiedOnEditWhenShared) {
    rw_material_reset();
    rw_material* first = rw_material_current_for_edit();
    rw_material_set_color(first, 1, 0, 0);
    rw_clump* c = rw_clump_create(3, 1);
    int32_t n[3] = {rw_clump_add_vertex(c, 0, 0, 0), rw_clump_add_vertex(c, 1, 0, 0), rw_clump_add_vertex(c, 0, 1, 0)};
    rw_polygon_set_material(c, rw_clump_add_polygon(c, 3, n), rw_material_current());
    rw_material* second = rw_material_current_for_edit();
    rw_material_set_color(second, 0, 1, 0);
    EXPECT_NE(first, second);
    EXPECT_FLOAT_EQ(rw_polygon_material(rw_clump_polygon(c, 0))->red, 1.0f);
    int32_t bad[3] = {1, 2, 4};
    EXPECT_EQ(rw_clump_add_polygon(c, 3, bad), -1);
    EXPECT_EQ(rw_error_get(), RW_ERROR_VERTEX_NUMBER);
    rw_clump_destroy(c);
}

TEST_F(Kit, ColoursKeepThePaletteClassTheyWereMatchedIn) {
    // Only the light entries usable: a red material and a background set now match among them.
    rw_entry_range world{1, 208, 0}, lights{209, 255, 1};
    rw_device_control(RW_CONTROL_USABLE, 0, &world);
    rw_device_control(RW_CONTROL_USABLE, 0, &lights);
    rw_device_control(RW_CONTROL_REBUILD, 1, nullptr);
    rw_material* glow = red_material(0.2f, 0.0f);
    rw_camera_set_background(camera, 0.0f, 0.0f, 0.5f);
    rw_clump* c = facing_square(glow, 10.0f, 5.0f);
    // The world entries usable again before drawing, as after a model file is read.
    world.usable = 1, lights.usable = 0;
    rw_device_control(RW_CONTROL_USABLE, 0, &world);
    rw_device_control(RW_CONTROL_USABLE, 0, &lights);
    rw_device_control(RW_CONTROL_REBUILD, 1, nullptr);
    rw_material* plain = red_material(0.2f, 0.0f);
    draw(c);
    EXPECT_EQ(at(16, 16), 209);   // the bluest light entry nearest to red, shaded within its class
    EXPECT_EQ(at(0, 0), 209);     // background (0, 0, 128) among the lights: 209 is nearest
    EXPECT_EQ(count(RED_RAMP + 8), 0);
    rw_polygon_set_material(c, 0, plain);
    draw(c);
    EXPECT_EQ(at(16, 16), RED_RAMP + 8);
    // A new palette matches every colour again, against the entries usable then.
    auto pal = test_palette();
    rw_device_set_palette(0, 256, pal.data());
    rw_polygon_set_material(c, 0, glow);
    draw(c);
    EXPECT_EQ(at(16, 16), RED_RAMP + 8);
    EXPECT_NE(at(0, 0), 209);
    rw_clump_destroy(c);
    rw_material_release(glow);
    rw_material_release(plain);
}

// A colour matches the usable entry nearest to it by the device's weighing (three parts red,
// four green, two blue, squared), the lower entry of equally near ones, wherever in the palette
// the two lie; an entry made unusable is passed over, and the next nearest takes its place.
TEST_F(Kit, AColourMatchesTheNearestUsableEntryAndTheLowerOfEquals) {
    std::vector<uint8_t> p(768, 0);
    for (int e = 1; e < 256; ++e) p[3 * e] = 250, p[3 * e + 1] = 5, p[3 * e + 2] = 250;
    auto put = [&](int e, uint8_t r, uint8_t g, uint8_t b) { p[3 * e] = r, p[3 * e + 1] = g, p[3 * e + 2] = b; };
    put(10, 100, 100, 100);
    put(11, 100, 100, 100);   // the same grey again
    put(20, 100, 104, 100);
    put(30, 100, 100, 106);
    put(31, 110, 100, 100);
    rw_device_set_palette(0, 256, p.data());
    auto usable = [](int first, int last, int yes) {
        rw_entry_range range{first, last, yes};
        rw_device_control(RW_CONTROL_USABLE, 0, &range);
    };
    struct match_case {
        int r, g, b;
        uint8_t entry;
        const char* what;
    };
    const match_case all_usable[] = {
        {100, 100, 100, 10, "the grey itself: the lower of its two entries"},
        {100, 102, 100, 10, "16 from the grey and 16 from the greener grey: the lower"},
        {100, 103, 100, 20, "36 from the grey, 4 from the greener grey"},
        {100, 100, 103, 10, "18 from the grey and 18 from the bluer grey: the lower"},
        {108, 100, 100, 31, "192 from the grey, 12 from the redder grey"},
        {250, 5, 250, 1, "the magenta of every other entry: the first of them"},
        {0, 0, 0, 10, "black: the grey is nearest"},
    };
    for (const match_case& c : all_usable) EXPECT_EQ(rw_device_match(c.r, c.g, c.b), c.entry) << c.what;
    // A run of texels, colours repeated side by side and apart, matches each alike.
    const uint8_t run[] = {100, 100, 100, 100, 100, 100, 100, 103, 100, 100, 103, 100,
                           108, 100, 100, 100, 100, 100, 250, 5,   250, 0,   0,   0};
    uint8_t entries[8] = {};
    rw_device_match_run(run, 8, entries);
    const uint8_t run_entries[] = {10, 10, 20, 20, 31, 10, 1, 10};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(entries[i], run_entries[i]) << "texel " << i;
    usable(10, 10, 0);
    EXPECT_EQ(rw_device_match(100, 100, 100), 11) << "the grey's other entry";
    rw_device_match_run(run, 2, entries);
    EXPECT_EQ(entries[0], 11) << "a run after the usable entries changed";
    EXPECT_EQ(entries[1], 11);
    usable(11, 11, 0);
    EXPECT_EQ(rw_device_match(100, 102, 100), 20) << "without the grey, the greener grey";
    EXPECT_EQ(rw_device_match(100, 100, 102), 30) << "without the grey, the bluer grey";
    usable(1, 255, 1);
    EXPECT_EQ(rw_device_match(100, 100, 100), 10) << "all usable again";
    usable(1, 255, 0);
    EXPECT_EQ(rw_device_match(100, 100, 100), 1) << "no entry usable: the first";

    // Across the colour cube, against the plain search of every usable entry in entry order.
    auto pal = test_palette();
    rw_device_set_palette(0, 256, pal.data());
    for (int split : {255, 208, 16}) {
        usable(1, split, 1);
        usable(split + 1, 255, 0);
        int wrong = 0;
        for (int r = 0; r < 256; r += 5)
            for (int g = 0; g < 256; g += 3)
                for (int b = 0; b < 256; b += 7) {
                    int best = 1, best_d = 1 << 30;
                    for (int e = 1; e <= split; ++e) {
                        const int dr = pal[3 * e] - r, dg = pal[3 * e + 1] - g, db = pal[3 * e + 2] - b;
                        const int d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
                        if (d < best_d) best_d = d, best = e;
                    }
                    if (rw_device_match(r, g, b) != best && ++wrong <= 5)
                        ADD_FAILURE() << "entries 1 to " << split << ": " << r << "," << g << "," << b << " matched "
                                      << int{rw_device_match(r, g, b)} << ", not " << best;
                }
        EXPECT_EQ(wrong, 0) << "entries 1 to " << split;
    }
}

// Tables of palettes met before are kept: a palette met again, kept or long dropped, gets the
// table it had, never another palette's nor one with cells changed since.
TEST_F(Kit, APaletteMetAgainGetsItsOwnColourTable) {
    auto table_of = [](const std::vector<uint8_t>& palette) {
        rw_device_set_palette(0, 256, palette.data());
        uint8_t* colour = nullptr;
        rw_device_shade_tables(nullptr, &colour);
        return std::vector<uint8_t>(colour, colour + RW_COLOUR_TABLE_SIZE);
    };
    std::vector<std::vector<uint8_t>> palettes(7, test_palette());
    for (size_t k = 1; k < palettes.size(); ++k)
        for (int e = 1; e < 256; ++e) palettes[k][static_cast<size_t>(3 * e + k % 3)] ^= static_cast<uint8_t>(17 * k + e);
    std::vector<std::vector<uint8_t>> first;
    for (const auto& p : palettes) first.push_back(table_of(p));
    EXPECT_NE(first[1], first[2]);
    // Changing a cell changes the table in use, not the one kept for its palette.
    rw_colour_cell cell{RW_SHADE_LEVELS / 2, 100, 0};
    ASSERT_NE(rw_device_control(RW_CONTROL_GET_CELL, 0, &cell), 0);
    cell.value = cell.value == 7 ? 8 : 7;
    rw_device_control(RW_CONTROL_SET_CELL, 0, &cell);
    for (size_t k : {size_t{6}, size_t{0}, size_t{5}, size_t{1}, size_t{6}}) EXPECT_EQ(table_of(palettes[k]), first[k]) << k;
}

TEST_F(Kit, BrokenCoordinatesNeverReachThePixels) {
    rw_material* m = red_material(0.2f, 0.0f);
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    struct broken_case {
        rw_vec3 corner;
        float u;
    };
    const broken_case cases[] = {
        {{1e30f, 1e30f, -10}, 0.0f}, {{inf, 0, -10}, 0.0f}, {{nan, 0, -10}, 0.0f},
        {{5, 5, -10}, 1e30f},        {{5, 5, -10}, nan},    {{-inf, -inf, -inf}, inf},
    };
    rw_texture* t = stripe_texture();
    for (const auto& bc : cases) {
        for (bool textured : {false, true}) {
            rw_material_set_texture(m, textured ? t : nullptr);
            rw_material_set_texture_modes(m, RW_TEXTURE_FORESHORTEN);
            rw_clump* c = facing_square(m, 10.0f, 5.0f);
            const float uv[4][2] = {{0, 0}, {1, 0}, {bc.u, 1}, {0, 1}};
            for (int i = 0; i < 4; ++i) rw_clump_set_vertex_uv(c, i + 1, uv[i][0], uv[i][1]);
            rw_clump_set_vertex(c, 3, bc.corner.x, bc.corner.y, bc.corner.z);
            // A sane square of its own next to the broken one still draws.
            rw_clump* sane = rw_clump_create(4, 1);
            quad(sane, m, {-2, -2, -5}, {-1, -2, -5}, {-1, -1, -5}, {-2, -1, -5});
            rw_clump_compact(sane);
            rw_clump_add_child(c, sane);
            draw(c);
            rw_rect r;
            ASSERT_TRUE(rw_camera_begin_update(camera));
            rw_clump_screen_rect(c, &r);
            rw_camera_end_update(camera);
            EXPECT_GE(r.w, 0);
            EXPECT_LE(r.x + r.w, W);
            rw_clump_destroy(c);
        }
    }
    rw_material_release(m);
}

TEST_F(Kit, TheDeviceChooserRefusesWhatItCannotGive) {
    rw_device_list list = rw_device_names();
    rw_device_requirement req{};
    req.depth = 8;
    EXPECT_EQ(rw_device_choose(list, req, "dos"), 0);
    EXPECT_EQ(rw_device_choose(list, req, "VGA"), -1);
    req.flags = RW_REQUIRE_ZBUFFER;
    req.zbuffer_depth = 16;
    EXPECT_EQ(rw_device_choose(list, req, "DOS"), -1);
    req = {};
    req.depth = 8;
    req.texture_size = 7;
    EXPECT_EQ(rw_device_choose(list, req, "DOS"), 0);
    EXPECT_EQ(rw_texture_size(), 128);
}

}  // namespace
