// Group instances drawn through the kit on the generated models: the queue's order, a terrain
// cell's children, the bands, the 300-item limit, magnifying, the flush around the cloud layer,
// the flash and the inset, terrain texture detail, ground lights, and one rotation for cameras and models.
#include "forces/ac.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/panel.h"
#include "frame/settings.h"
#include "support.h"
#include "view_fixture.h"
#include "view/devpal.h"
#include "view/ground_lights.h"
#include "view/group.h"
#include "view/group_draw.h"
#include "view/render.h"
#include "view/terrain_texture.h"
#include "view/view.h"
#include "view/vo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// A kit pose: x east, z minus north, y up; angles about z (roll), x, y.
render_pose at(double north, float up, double east = 0.0) { return {east, -north, up, 0.0f, 0.0f, 0.0f}; }

struct GroupDrawing : ::testing::Test {
    temp_dir dir;
    std::unique_ptr<scoped_chdir> in;
    fatal_guard guard;
    int slot = 0;
    void SetUp() override {
        link_render_data(dir);
        // Three children side by side, and one tall block seen from far away.
        write_file(dir.file("kids.rwx"), "modelbegin\nclumpbegin\n"
                                         "clumpbegin\ntranslate -300 0 0\nblock 100 100 100\nclumpend\n"
                                         "clumpbegin\nblock 100 100 100\nclumpend\n"
                                         "clumpbegin\ntranslate 300 0 -200\nblock 100 100 100\nclumpend\n"
                                         "clumpend\nmodelend\n");
        write_file(dir.file("big.rwx"), "modelbegin\nclumpbegin\nblock 3000 3000 3000\nclumpend\nmodelend\n");
        write_file(dir.file("test.grp"), "*Test\r\n1 = fighter\r\n2 = kids\r\n3 = big\r\n410 = gridlite\r\n"
                                         "603 = flash\r\n650 = rwylight\r\n1000 = cloud\r\n1001 = sky\r\n1002 = sun\r\n" +
                                             trail_group_lines());
        in = std::make_unique<scoped_chdir>(dir.path);
        start_render_layer();
        for (group_record& g : group_table) g.flags = 0;
        for (int g : {1, 2, 3, 410, 603, 650, 700, 701, 1000, 1001, 1002}) group_set_flags(g, GROUP_ALWAYS);
        group_reset_tables();
        group_read_file("test.grp");
        close_progress_panel();
        std::memset(&settings_block, 0, sizeof settings_block);
        vo_layer_value = 0;
        night_flag = 0;
        group_flash_flag = 0;
        slot = group_open_camera(640, 481, 0);
        group_set_viewport({0, 0, 640, 480, 1, 1, 0.0f, 0.0f, 1.0});
        group_begin_camera(slot, 0);
        group_position_camera(at(0.0, 1000.0f), 0);
    }
    void TearDown() override {
        if (group_camera_slot[0].render_slot != 0) group_end_camera(0);
        group_reset_drawing();
        render_layer_teardown();
        in.reset();
    }
    static int draw(int group, const render_pose& pose, int kind = 0, int camera_kind = CAMERA_MAIN, int magnify = 0) {
        return group_draw(group, 0, pose, kind, camera_kind, DRAW_NO_FRAME, magnify, nullptr, 0);
    }
    static std::vector<int16_t> list(int which) {
        int16_t items[GROUP_DRAW_ITEMS];
        const int n = group_list_items(which, items, GROUP_DRAW_ITEMS);
        return std::vector<int16_t>(items, items + n);
    }
    static std::vector<const draw_item*> flush_order(int camera_kind) {
        draw_item* order[GROUP_DRAW_ITEMS + 3];
        const int n = group_flush_order(camera_kind, order, GROUP_DRAW_ITEMS + 3);
        return std::vector<const draw_item*>(order, order + n);
    }
    static const draw_item* item(int i) { return &group_draw_list.items[static_cast<size_t>(i)]; }
};

TEST_F(GroupDrawing, EqualDistancesPutTheNewerItemNearerExceptAtTheFarEnd) {
    for (double north : {1000.0, 2000.0, 1000.0, 2000.0, 1500.0, 1500.0}) ASSERT_EQ(draw(1, at(north, 1000.0f)), 1) << north;
    EXPECT_EQ(list(0), (std::vector<int16_t>{3, 1, 4, 5, 0, 2}));
    // The sort key is the farthest corner of the model's box.
    EXPECT_GT(item(0)->distance, 1000.0f);
    EXPECT_LT(item(0)->distance, 1100.0f);
    EXPECT_EQ(item(0)->flags & DRAW_OBJECT_LIST, DRAW_OBJECT_LIST);
}

TEST_F(GroupDrawing, ATerrainCellsChildrenSortTogether) {
    group_draw_terrain_cell(2, at(3000.0, 0.0f), 0.0f, 0.0f, 0.0f);
    const std::vector<int16_t> cells = list(1);
    ASSERT_EQ(cells.size(), 3u);
    const float d = item(cells[0])->distance;
    EXPECT_FLOAT_EQ(item(cells[1])->distance, d - 1.0f);
    EXPECT_FLOAT_EQ(item(cells[2])->distance, d - 2.0f);
    for (int16_t i : cells) {
        EXPECT_EQ(item(i)->kind, DRAW_KIND_TERRAIN);
        EXPECT_EQ(item(i)->flags & DRAW_GATHERING, 0);
        EXPECT_TRUE(item(i)->flags & DRAW_TEXTURED) << "near cells are textured";
        EXPECT_TRUE(item(i)->texture_modes & RW_TEXTURE_FORESHORTEN);
    }
    // The farthest child first: the one 200 ft further north.
    EXPECT_EQ(item(cells[0])->child, 2);
    EXPECT_TRUE(list(2).empty());
    EXPECT_TRUE(list(0).empty());
    // At night the cell's second model comes too; this cell has none.
    night_flag = 1;
    group_draw_terrain_cell(2, at(3000.0, 0.0f), 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(list(1).size(), 6u);
}

TEST_F(GroupDrawing, TheFarBandEndsAtItsDistance) {
    EXPECT_EQ(draw(3, at(GROUP_FAR_MAIN, 1000.0f)), 1);
    EXPECT_EQ(draw(3, at(GROUP_FAR_MAIN + 1.0, 1000.0f)), 0);
    EXPECT_EQ(draw(3, at(GROUP_FAR_SEEKER - 10.0, 1000.0f), 0, CAMERA_SEEKER), 1);
    EXPECT_EQ(draw(3, at(GROUP_FAR_LIGHTS - 10.0, 1000.0f), DRAW_KIND_LIGHTS), 1);
    EXPECT_EQ(draw(3, at(GROUP_FAR_LIGHTS + 10.0, 1000.0f), DRAW_KIND_LIGHTS), 0);
    EXPECT_EQ(draw(1, at(-1000.0, 1000.0f)), 0) << "behind the camera: off screen";
    EXPECT_EQ(draw(1999, at(1000.0, 1000.0f)), 0) << "a group without a model";
}

TEST_F(GroupDrawing, The301stInstanceIsNotQueued) {
    for (int i = 0; i < GROUP_DRAW_ITEMS; ++i) ASSERT_EQ(draw(1, at(1000.0 + i, 1000.0f)), 1) << i;
    EXPECT_EQ(draw(1, at(900.0, 1000.0f)), 0);
    EXPECT_EQ(group_draw_list.item_count, GROUP_DRAW_ITEMS);
}

TEST_F(GroupDrawing, MagnifyingDrawsFarObjectsNearer) {
    struct row {
        int32_t level;
        int camera_kind, magnify;
        float scale;
    };
    const row rows[] = {
        {1, CAMERA_MAIN, 1, 1.0f},
        {2, CAMERA_MAIN, 1, 1.0f / (4600.0f / 8192.0f + 1.0f)},
        {3, CAMERA_MAIN, 1, 1.0f / (4600.0f / 4096.0f + 1.0f)},
        {4, CAMERA_MAIN, 1, 1.0f / (4600.0f / 2048.0f + 1.0f)},
        {4, CAMERA_MAIN, 0, 1.0f},
        {4, CAMERA_SEEKER, 1, 1.0f},
    };
    for (const row& r : rows) {
        group_begin_camera(slot, 0);
        settings_block.draw_range_setting = r.level;
        ASSERT_EQ(draw(1, at(5000.0, 1000.0f), 0, r.camera_kind, r.magnify), 1) << r.level;
        EXPECT_NEAR(item(0)->scale, r.scale, 1e-5f) << r.level << " " << r.camera_kind << " " << r.magnify;
    }
}

TEST_F(GroupDrawing, TheCloudLayerIsDrawnBetweenTheTwoSides) {
    settings_block.weather = 1;
    settings_block.overlay_switch = 1;
    vo_layer_value = 5000;
    ASSERT_EQ(draw(3, at(4000.0, 2000.0f)), 1);    // below the layer
    ASSERT_EQ(draw(3, at(20000.0, 7000.0f)), 1);   // above it, further away
    ASSERT_EQ(group_draw_cell_layer(at(0.0, 0.0f)), 1);
    const draw_item* below = item(0);
    const draw_item* above = item(1);
    const draw_item* layer = item(2);
    struct row {
        const char* name;
        float eye;
        std::vector<const draw_item*> order;
    };
    const row rows[] = {
        {"the eye above: the far side first", 8000.0f, {&group_sky_item, &group_sun_item, below, layer, above}},
        {"the eye below", 1000.0f, {&group_sky_item, &group_sun_item, above, layer, below}},
    };
    for (const row& r : rows) {
        group_current_pose.y = r.eye;
        EXPECT_EQ(flush_order(CAMERA_MAIN), r.order) << r.name;
    }
    EXPECT_FLOAT_EQ(layer->pose.y, 5000.0f) << "the layer's tiles lie at its height";
    EXPECT_EQ(flush_order(CAMERA_INSET), (std::vector<const draw_item*>{above, below})) << "no sky, sun or layer";
    vo_layer_value = 0;
    EXPECT_EQ(flush_order(CAMERA_MAIN), (std::vector<const draw_item*>{&group_sky_item, &group_sun_item, above, below}));
    group_flush_lists(CAMERA_MAIN);
    EXPECT_EQ(group_draw_list.layer_count, 0);
}

TEST_F(GroupDrawing, AFlashShowsOnlyTheFlashForOneCamera) {
    draw(1, at(1000.0, 1000.0f));
    group_flash_flag = 1;
    EXPECT_EQ(flush_order(CAMERA_MAIN), (std::vector<const draw_item*>{&group_flash_item}));
    group_flush_lists(CAMERA_MAIN);
    EXPECT_EQ(group_flash_flag, 0);
    EXPECT_EQ(flush_order(CAMERA_MAIN).size(), 3u);
    EXPECT_NE(group_flash_item.clump, nullptr) << "the fixed items take their models with the file";
    EXPECT_NE(group_sky_item.clump, nullptr);
}

TEST_F(GroupDrawing, ACameraSlotWithoutACameraIsFatal) {
    struct row {
        const char* message;
        std::function<void()> call;
    };
    const row rows[] = {
        {"group - 528 no camera in use!", [] { group_position_camera(at(0, 0), 1); }},
        {"group - 785 no camera in use!", [] { group_clear_camera(2); }},
        {"group - 511 no camera in use!", [] { group_end_camera(1); }},
    };
    for (const row& r : rows) EXPECT_EQ(fatal_of(r.call).message, r.message);
}

TEST_F(GroupDrawing, TerrainTexturesFollowTheCameraHeight) {
    // Every ground texture, each cover's variants with it.
    std::vector<rw_texture*> ground;
    for (const auto& variants : terrain_texture_variants)
        for (const char* name : variants) {
            ground.push_back(render_get_texture(name));
            ASSERT_NE(ground.back(), nullptr) << name;
            ASSERT_EQ(rw_texture_frame_count(ground.back()), 4) << name;
        }
    rw_texture* coast = render_find_texture("coast");
    rw_texture* lights = render_find_texture("lights");
    ASSERT_EQ(rw_texture_frame_count(coast), 4);
    struct row {
        int32_t height;
        int coast, lights;
    };
    const row rows[] = {{0, 0, 0}, {1999, 0, 0}, {2000, 0, 1}, {4000, 0, 3}, {7999, 0, 3},
                        {8000, 1, 3}, {16000, 2, 3}, {24000, 3, 3}, {100, 0, 0}};
    for (const row& r : rows) {
        terrain_texture_select_lod(r.height);
        EXPECT_EQ(rw_texture_get_frame(coast), r.coast) << r.height;
        EXPECT_EQ(rw_texture_get_frame(lights), r.lights) << r.height;
        for (rw_texture* t : ground) EXPECT_EQ(rw_texture_get_frame(t), r.coast) << r.height;
    }
    // Within the same 250-foot band the textures are left alone.
    rw_texture_set_frame(coast, 2);
    terrain_texture_select_lod(249);
    EXPECT_EQ(rw_texture_get_frame(coast), 2);
    terrain_texture_select_lod(250);
    EXPECT_EQ(rw_texture_get_frame(coast), 0);
    // The animated glows step every call.
    rw_texture* glow = render_get_texture("anuc001");
    ASSERT_NE(glow, nullptr);
    rw_texture_set_frame_step(glow, 1);
    const int before = rw_texture_get_frame(glow);
    terrain_texture_select_lod(250);
    EXPECT_EQ(rw_texture_get_frame(glow), (before + 1) % rw_texture_frame_count(glow));
}

TEST_F(GroupDrawing, GroundLightsAtEveryRunwayAndTheGrid) {
    air_base_table = {};
    ground_lights_build();
    EXPECT_EQ(ground_light_count, GROUND_LIGHT_GRID_POINTS) << "a theater without air bases still has the grid";
    EXPECT_DOUBLE_EQ(ground_light_points[0].x, 6076.1 * 425);
    EXPECT_DOUBLE_EQ(ground_light_points[0].z, 6076.1 * 125);
    air_base_table.count = 2;
    air_base_table.bases[0].runway_count = 2;
    air_base_table.bases[0].runways[0].heading = 90.0f;
    air_base_table.bases[0].runways[0].north = 1000.0;
    air_base_table.bases[0].runways[0].east = 2000.0;
    air_base_table.bases[0].runways[1].heading = 0.0f;
    air_base_table.bases[1].runway_count = 1;
    air_base_table.bases[1].runways[0].heading = 300.0f;
    ground_lights_build();
    EXPECT_EQ(ground_light_count, 3 + GROUND_LIGHT_GRID_POINTS);
    EXPECT_EQ(ground_light_runway_count, 3);
    EXPECT_FLOAT_EQ(ground_light_points[0].angle_y, 270.0f);
    EXPECT_DOUBLE_EQ(ground_light_points[0].x, 2000.0);
    EXPECT_DOUBLE_EQ(ground_light_points[0].z, -1000.0);
    EXPECT_FLOAT_EQ(ground_light_points[1].angle_y, 0.0f);
    EXPECT_FLOAT_EQ(ground_light_points[2].angle_y, 60.0f);
    // By day only the grid is queued; at night the runway points too.
    group_position_camera({2000.0, 0.0, 20.0f, 0.0f, 0.0f, 90.0f}, 0);
    night_flag = 0;
    ground_lights_draw(CAMERA_MAIN);
    for (int i = 0; i < group_draw_list.item_count; ++i) EXPECT_NE(item(i)->kind, DRAW_KIND_LIGHTS);
    air_base_table = {};
}

// The kit's camera turns by minus the pose's x and z angles, its objects by the angles as they
// are: cameras carry roll, minus pitch, minus heading, models minus roll, pitch, minus heading.
TEST_F(GroupDrawing, CamerasAndModelsWithEqualAnglesHaveEqualAxes) {
    constexpr float DEG = 3.14159265f / 180.0f;
    const float attitudes[][3] = {{0, 0, 0}, {30, 0, 0}, {0, 20, 0}, {0, 0, 30}, {135, -25, 60}, {-70, 45, -120}};
    for (const auto& a : attitudes) {
        const float heading = a[0], pitch = a[1], roll = a[2];
        group_position_camera({0.0, 0.0, 1000.0f, roll, -pitch, -heading}, 0);
        render_object_matrix({0.0, 0.0, 1000.0f, -roll, pitch, -heading});
        const rw_matrix* camera = rw_camera_matrix(render_camera_table[static_cast<size_t>(slot)]);
        const rw_matrix* model = render_last_object_matrix();
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(camera->m[r][c], model->m[r][c], 1e-5f) << heading << " " << pitch << " " << roll;
        // The model's nose (minus z) points along the attitude: north-east-down heading and pitch.
        const rw_vec3 nose = rw_matrix_transform_vector(model, {0.0f, 0.0f, -1.0f});
        EXPECT_NEAR(nose.y, std::sin(pitch * DEG), 1e-5f);
        EXPECT_NEAR(nose.x, std::cos(pitch * DEG) * std::sin(heading * DEG), 1e-5f);
        EXPECT_NEAR(-nose.z, std::cos(pitch * DEG) * std::cos(heading * DEG), 1e-5f);
        // A positive roll lowers the right wing.
        const rw_vec3 wing = rw_matrix_transform_vector(model, {1.0f, 0.0f, 0.0f});
        if (std::fabs(pitch) < 1.0f && roll != 0.0f) {
            EXPECT_NEAR(wing.y, -std::sin(roll * DEG), 1e-5f);
        }
    }
}

TEST_F(GroupDrawing, ANoseUpRightBankedModelShowsItsNoseHighAndItsRightWingLow) {
    // Seen from 300 ft behind, level, looking north at a fighter nose up 20 and banked right 30.
    group_position_camera(at(-300.0, 1000.0f), 0);
    const render_pose pose{0.0, 0.0, 1000.0f, -30.0f, 20.0f, 0.0f};
    ASSERT_EQ(draw(1, pose), 1);
    rw_camera* camera = render_camera_table[static_cast<size_t>(slot)];
    render_object_matrix(pose);   // the placement the drawing gives an instance
    const rw_matrix* model = render_last_object_matrix();
    rw_matrix view;
    rw_matrix_invert(&view, rw_camera_matrix(camera));
    auto screen = [&](rw_vec3 p) {
        rw_vec3 world = rw_matrix_transform_point(model, p);
        rw_vec3 c = rw_matrix_transform_point(&view, world);
        float sx = 0, sy = 0;
        EXPECT_TRUE(rw_camera_project(camera, c, &sx, &sy));
        return std::pair{sx, sy};
    };
    const auto nose = screen({0.0f, 0.0f, -15.0f}), tail = screen({0.0f, 0.0f, 15.0f});
    const auto right = screen({15.0f, 0.0f, 0.0f}), left = screen({-15.0f, 0.0f, 0.0f});
    EXPECT_LT(nose.second, tail.second) << "the nose is higher on the screen";
    EXPECT_GT(right.second, left.second) << "the right wing is lower";
    EXPECT_GT(right.first, left.first) << "and still on the right";
    // And drawn: the picture is not empty around the centre.
    render_clear_camera(slot);
    group_flush_lists(CAMERA_MAIN);
    const uint8_t* pixels = render_camera_pixels(slot);
    int drawn = 0;
    for (int y = 200; y < 280; ++y)
        for (int x = 280; x < 360; ++x) drawn += pixels[y * 640 + x] != pixels[0];
    EXPECT_GT(drawn, 100);
}

}  // namespace
