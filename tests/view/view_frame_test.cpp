// The flight view's frame without the kit: the panel choice, the cameras' viewports, day light,
// the palette effects, and the terrain drive's visibility, cells and cloud layer.
#include "cockpit/mfd.h"
#include "frame/palette.h"
#include "frame/settings.h"
#include "sim/te.h"
#include "sim/terrain.h"
#include "support.h"
#include "view/group_draw.h"
#include "view/render.h"
#include "view/terrain_draw.h"
#include "view/view.h"
#include "view/vo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

struct FlightView : ::testing::Test {
    uint8_t left_page = 1, right_page = 3;
    hud_record hud{};
    seeker_record seeker{};
    void SetUp() override {
        // No kit here: the scenes of an earlier test's kit are gone with it.
        render_scenes = {};
        std::memset(&settings_block, 0, sizeof settings_block);
        display_pointer_table = {};
        display_pointer_table.mfd_left_page = &left_page;
        display_pointer_table.mfd_right_page = &right_page;
        display_pointer_table.hud = &hud;
        display_pointer_table.seeker = &seeker;
        te_block = {};
        vo_view_mode = VIEW_COCKPIT;
        vo_look_azimuth = vo_look_elevation = 0.0f;
        vo_mfd_side = 0;
        view_last_panel_index = -1;
        panel_present_state = PANEL_COMPOSITE;
        palette_effect_counters[0] = palette_effect_counters[1] = 0;
        vo_g_effect_level = 0;
        day_brightness = 100;
        palette_update_request = 0;
        for (int i = 0; i < 768; ++i) palette_base[static_cast<size_t>(i)] = 200;
    }
    void TearDown() override {
        display_pointer_table = {};
        // The view window a camera opens with, for the tests that come after.
        render_apply_viewport({0, 0, 640, 480, 1, 1, 0.0f, 0.0f, 1.0});
    }
};

TEST_F(FlightView, PanelChoice) {
    struct row {
        const char* name;
        uint8_t view;
        float azimuth, elevation;
        uint8_t side, left, right, end_reason;
        int panel, layout, kind;
    };
    const row rows[] = {
        {"ahead", 0, 0, 0, 0, 1, 3, 0, 0, 1, CAMERA_MAIN},
        {"left", 0, -90, 0, 0, 1, 3, 0, 11, 0, CAMERA_MAIN},
        {"right", 0, 90, 0, 0, 1, 3, 0, 12, 0, CAMERA_MAIN},
        {"behind", 0, 180, 0, 0, 1, 3, 0, 13, 0, CAMERA_MAIN},
        {"up ahead", 0, 0.4f, 33.747f, 0, 1, 3, 0, 0, 1, CAMERA_MAIN},
        {"up left", 0, -90, 33.747f, 0, 1, 3, 0, 14, 0, CAMERA_MAIN},
        {"up right", 0, 90, 33.747f, 0, 1, 3, 0, 15, 0, CAMERA_MAIN},
        {"up behind", 0, 180, 33.747f, 0, 1, 3, 0, 16, 0, CAMERA_MAIN},
        {"straight up", 0, 0, 90, 0, 1, 3, 0, 19, 0, CAMERA_MAIN},
        {"head-up display", 1, 0, 33.747f, 0, 1, 3, 0, 1, 0, CAMERA_MAIN},
        {"instruments", 2, 0, -18, 0, 1, 3, 0, 2, 1, CAMERA_MAIN},
        {"large right display", 3, 18, -18, 0, 1, 3, 0, 3, 2, CAMERA_SEEKER},
        {"large right display, TV", 3, 18, -18, 0, 1, 6, 0, 18, 2, CAMERA_SEEKER},
        {"large left display, map", 3, -18, -18, 1, 7, 3, 0, 17, 2, CAMERA_SEEKER},
        {"chase", 4, 0, 0, 0, 1, 3, 0, 4, 0, CAMERA_MAIN},
        {"recon", 9, 0, 0, 0, 1, 3, 0, 9, 0, CAMERA_MAIN},
        {"mission over", 4, 0, 0, 0, 1, 3, 1, 10, 0, CAMERA_MAIN},
        {"mission over, cockpit", 0, 0, 0, 0, 1, 3, 1, 10, 1, CAMERA_MAIN},
    };
    for (const row& r : rows) {
        vo_view_mode = r.view;
        vo_look_azimuth = r.azimuth;
        vo_look_elevation = r.elevation;
        vo_mfd_side = r.side;
        left_page = r.left;
        right_page = r.right;
        te_block.te_end_reason = r.end_reason;
        EXPECT_EQ(view_choose_panel(), r.kind) << r.name;
        EXPECT_EQ(cockpit_panel_index, r.panel) << r.name;
        EXPECT_EQ(cockpit_layout, r.layout) << r.name;
    }
}

TEST_F(FlightView, APanelChangeAsksForTheCockpitToBeDecoded) {
    EXPECT_EQ(view_select_panel(), CAMERA_MAIN);
    EXPECT_EQ(panel_present_state, PANEL_DECODE) << "the first choice counts as a change";
    EXPECT_EQ(view_last_panel_index, 0);
    panel_present_state = PANEL_COMPOSITE;
    view_select_panel();
    EXPECT_EQ(panel_present_state, PANEL_COMPOSITE);
    vo_look_azimuth = -90.0f;
    view_select_panel();
    EXPECT_EQ(cockpit_panel_index, 11);
    EXPECT_EQ(panel_present_state, PANEL_DECODE);
    vo_view_mode = VIEW_MFD;
    panel_view_offset = 0.25f;
    view_select_panel();
    EXPECT_FLOAT_EQ(panel_view_offset, 0.0f) << "the large-display views keep no offset";
}

TEST_F(FlightView, PixelDoublingAndCameraZooms) {
    const int scales[4][2] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}};
    for (uint8_t d = 0; d < 4; ++d) {
        vo_display_detail = d;
        EXPECT_EQ(view_horizontal_scale(), scales[d][0]) << int(d);
        EXPECT_EQ(view_vertical_scale(), scales[d][1]) << int(d);
    }
    vo_display_detail = 0;
    EXPECT_DOUBLE_EQ(view_set_camera(0, 0, CAMERA_MAIN), 1.0);
    seeker.wide_field = 1;
    EXPECT_NEAR(view_set_camera(3, 1, CAMERA_SEEKER), 0.0437, 1e-6);
    seeker.wide_field = 0;
    EXPECT_NEAR(view_set_camera(3, 1, CAMERA_SEEKER), 0.0175, 1e-6);
    EXPECT_DOUBLE_EQ(view_set_camera(0, 2, CAMERA_INSET), 1.0);
}

TEST_F(FlightView, DayLight) {
    struct row {
        const char* name;
        int32_t seconds;
        int32_t sun, brightness;
        uint8_t night;
    };
    const row rows[] = {
        {"03:00", 3 * 3600, -135, 29, 1},
        {"06:00", 6 * 3600, -90, 29, 1},
        {"06:35:00", 6 * 3600 + 35 * 60, -82, 99, 0},
        {"06:35:30", 6 * 3600 + 35 * 60 + 30, -82, 100, 0},
        {"12:00", 12 * 3600, 0, 100, 0},
        {"17:24:30", 17 * 3600 + 24 * 60 + 30, 81, 100, 0},
        {"17:25:00", 17 * 3600 + 25 * 60, 81, 99, 0},
        {"17:50", 17 * 3600 + 50 * 60, 87, 49, 1},
    };
    for (const row& r : rows) {
        vo_time_of_day = r.seconds;
        view_set_day_light();
        EXPECT_EQ(view_last_sun_angle, r.sun) << r.name;
        EXPECT_FLOAT_EQ(group_sun_item.pose.angle_z, static_cast<float>(r.sun)) << r.name;
        EXPECT_EQ(day_brightness, r.brightness) << r.name;
        EXPECT_EQ(night_flag, r.night) << r.name;
    }
}

TEST_F(FlightView, PaletteEffectsMoveFourPointsAFrame) {
    struct row {
        const char* name;
        int32_t g, brightness;
        int world, cockpit, red;
    };
    const row rows[] = {
        {"clear day", 0, 100, 100, 100, 0},
        {"dusk", 0, 50, 50, 100, 0},
        {"blackout", 100, 100, 0, 0, 0},
        {"half blackout at dusk", 50, 50, 25, 50, 0},
        {"red-out", -100, 100, 1, 1, 99},
    };
    for (const row& r : rows) {
        palette_effect_counters[0] = palette_effect_counters[1] = 50;
        vo_g_effect_level = r.g;
        day_brightness = r.brightness;
        view_palette_effects();
        EXPECT_EQ(palette_effect_counters[0], r.world > 50 ? 54 : (r.world < 50 ? 46 : 50)) << r.name;
        for (int i = 0; i < 30; ++i) view_palette_effects();
        EXPECT_EQ(palette_effect_counters[0], r.world) << r.name;
        EXPECT_EQ(palette_effect_counters[1], r.cockpit) << r.name;
        EXPECT_EQ(view_redout_percent, r.red) << r.name;
    }
    // A red-out lightens the red channel alone: entry 100's red nearly white, its green near black.
    EXPECT_GE(palette_dac[300], 62);
    EXPECT_LE(palette_dac[301], 1);
    // With the head-up display red, its colour turns pure green in a red-out.
    hud.colour_type = 3;
    palette_request_update();
    view_palette_effects();
    EXPECT_EQ(palette_dac[PALETTE_MENU_COLOUR * 3 + 0], 0);
    EXPECT_EQ(palette_dac[PALETTE_MENU_COLOUR * 3 + 1], 63);
    EXPECT_EQ(palette_update_request, 0);
}

TEST_F(FlightView, EveryFlightFadesIn) {
    for (int frame = 1; frame <= 25; ++frame) {
        view_palette_effects();
        EXPECT_EQ(palette_effect_counters[0], std::min(100, 4 * frame)) << frame;
    }
    EXPECT_EQ(palette_dac[3], 200 >> 2);
}

// ---- The terrain drive ----

TEST_F(FlightView, TerrainVisibilityByDetailAndHeight) {
    struct row {
        int32_t level;
        float height;
        float visibility, scene;
    };
    const row rows[] = {
        {0, 0.0f, 151902.5f, 15190.25f},  {1, 0.0f, 151902.5f, 37975.625f}, {3, 0.0f, 151902.5f, 37975.625f},
        {0, 10000.0f, 486088.0f, 48608.8f}, {2, 10000.0f, 486088.0f, 121522.0f},
        {0, 500.0f, 151902.5f, 15190.25f},   // the horizon at 500 ft is nearer than the minimum
        {7, 0.0f, 151902.5f, 15190.25f},     // a level outside 0 to 3 reads as 0
        {0, 2000.0f, 289003.0f, 28900.3f},
    };
    for (const row& r : rows) {
        settings_block.detail_level = r.level;
        terrain_set_visibility(0, r.height);
        EXPECT_NEAR(terrain_visibility, r.visibility, r.visibility * 1e-4f) << r.level << " " << r.height;
        EXPECT_NEAR(terrain_scene_distance, r.scene, r.scene * 1e-4f) << r.level << " " << r.height;
    }
}

TEST_F(FlightView, TerrainCellsAroundTheEye) {
    terrain_set_visibility(0, 0.0f);   // 151902.5
    terrain_current_eye = {3.5 * TERRAIN_CELL, 2.25 * TERRAIN_CELL, 0.0f};
    float near = -1.0f, far = -1.0f;
    EXPECT_TRUE(terrain_tile_distances(3, 2, &near, &far));
    EXPECT_FLOAT_EQ(near, 0.0f);
    EXPECT_FLOAT_EQ(far, 10.0f) << "the eye's own cell";
    terrain_current_eye.altitude = 30000.0f;
    EXPECT_TRUE(terrain_tile_distances(3, 2, &near, &far));
    EXPECT_FLOAT_EQ(near, 30000.0f);
    EXPECT_FLOAT_EQ(far, 10.0f);
    terrain_current_eye.altitude = 0.0f;
    // The next cell east: from half a cell to one and a half.
    EXPECT_TRUE(terrain_tile_distances(4, 2, &near, &far));
    EXPECT_NEAR(near, 0.5 * TERRAIN_CELL, 1.0);
    // A cell whose nearest point across the ground lies within the view's reach is drawn, at any
    // height of the eye; one beyond it is cut.
    render_apply_viewport({0, 0, 640, 480, 1, 1, 0.0f, 0.0f, 1.0});
    terrain_current_eye = {0.0, 0.5 * TERRAIN_CELL, 0.0f};
    terrain_set_visibility(0, 0.0f);   // a reach of 1.6 visibilities: 243,163 ft
    EXPECT_TRUE(terrain_tile_distances(1, 0, &near, &far));
    EXPECT_FALSE(terrain_tile_distances(2, 0, &near, &far)) << near;
    terrain_reach = static_cast<float>(TERRAIN_CELL) + 1.0f;
    EXPECT_TRUE(terrain_tile_distances(1, 0, &near, &far));
    EXPECT_FLOAT_EQ(near, static_cast<float>(TERRAIN_CELL));
    terrain_current_eye.altitude = 30000.0f;
    EXPECT_TRUE(terrain_tile_distances(1, 0, &near, &far));
    EXPECT_GT(near, terrain_reach) << "the eye's height counts in the distance the group layer gets";
    terrain_reach = static_cast<float>(TERRAIN_CELL) - 1.0f;
    EXPECT_FALSE(terrain_tile_distances(1, 0, &near, &far));
}

// The view's reach is the distance of its farthest corner at the far clip: the visibility along
// the line of sight, and across and up or down the view window's half sides with its offset.
TEST_F(FlightView, TerrainReachIsTheViewsFarthestCornerAtTheFarClip) {
    struct row {
        const char* name;
        viewport_record viewport;
        float height, reach;
    };
    const row rows[] = {
        {"the whole screen on the ground", {0, 0, 640, 480, 1, 1, 0.0f, 0.0f, 1.0}, 0.0f, 243162.64f},
        {"the whole screen at 10,000 ft", {0, 0, 640, 480, 1, 1, 0.0f, 0.0f, 1.0}, 10000.0f, 778120.46f},
        {"the window moved up a quarter", {0, 0, 640, 480, 1, 1, 0.25f, 0.0f, 1.0}, 10000.0f, 841929.11f},
        {"the window moved down a half", {0, 0, 640, 480, 1, 1, -0.5f, 0.0f, 1.0}, 10000.0f, 917470.98f},
        {"pixels doubled", {0, 0, 640, 480, 2, 2, 0.0f, 0.0f, 1.0}, 10000.0f, 778120.46f},
        {"the seeker's square at 40,000 ft", {0, 0, 140, 140, 1, 1, 0.0f, 0.0f, 1.0}, 40000.0f, 508816.69f},
        // The widest view the panels' conversions make, the whole screen moved up by type 3's
        // 393/320 of a unit: what the largest visibility shows, the bound, 2.4317 visibilities.
        {"the widest converted panel at 40,000 ft", {0, 0, 640, 480, 1, 1, 393.0f / 320.0f, 0.0f, 1.0}, 40000.0f,
         1182001.56f},
        {"the widest converted panel on the ground", {0, 0, 640, 480, 1, 1, 393.0f / 320.0f, 0.0f, 1.0}, 0.0f, 369375.49f},
        // A value of its own moves the view as far as it says, but the view reaches no farther.
        {"moved up 40.5 at 40,000 ft", {0, 0, 640, 480, 1, 1, 40.5f, 0.0f, 1.0}, 40000.0f, 1182001.56f},
        {"moved down 40.5 at 3,000 ft", {0, 0, 640, 480, 1, 1, -40.5f, 0.0f, 1.0}, 3000.0f, 1182001.56f},
        {"moved up 40.5 on the ground", {0, 0, 640, 480, 1, 1, 40.5f, 0.0f, 1.0}, 0.0f, 1182001.56f},
        {"moved up 4,095 at 40,000 ft", {0, 0, 640, 480, 1, 1, 4095.0f, 0.0f, 1.0}, 40000.0f, 1182001.56f},
    };
    for (const row& r : rows) {
        render_apply_viewport(r.viewport);
        terrain_set_visibility(0, r.height);
        EXPECT_NEAR(terrain_reach, r.reach, 1.0f) << r.name;
    }
    EXPECT_NEAR(terrain_reach_bound(), 486088.0 * std::sqrt(2.0 + std::pow(0.75 + 393.0 / 320.0, 2.0)), 1.0);
}

// The cells the terrain looks for, each a lookup of its group and a placing of its model: a view
// whose value moves it 40.5 units up, which reached 41 visibilities and looked for 67,600 cells a
// frame, looks for no more than the widest view of the panels' own conversions.
TEST_F(FlightView, AViewFarOffItsAxisLooksForNoMoreCellsThanTheWidestPanel) {
    auto cells_looked_for = [](float offset, float altitude) {
        render_apply_viewport({0, 0, 640, 480, 1, 1, offset, 0.0f, 1.0});
        terrain_set_visibility(0, altitude);
        const terrain_eye eye{20.5 * TERRAIN_CELL, 20.5 * TERRAIN_CELL, altitude};
        terrain_current_eye = eye;
        // As terrain_draw_tiles_near walks them: the square about the reach, then the cut.
        const double reach = terrain_reach;
        auto cell = [](double feet) { return static_cast<int>(std::floor(feet / TERRAIN_CELL)); };
        long walked = 0, drawn = 0;
        for (int i = cell(eye.east - reach); i <= cell(eye.east + reach); ++i)
            for (int j = cell(eye.north - reach); j <= cell(eye.north + reach); ++j) {
                float near = 0.0f, far = 0.0f;
                ++walked;
                drawn += terrain_tile_distances(i, j, &near, &far);
            }
        return std::pair<long, long>{walked, drawn};
    };
    const auto widest = cells_looked_for(393.0f / 320.0f, 40000.0f);
    EXPECT_EQ(widest.first, 17 * 17);
    EXPECT_LE(widest.second, 17 * 17);
    for (float altitude : {3000.0f, 10000.0f, 40000.0f})
        for (float offset : {40.5f, -40.5f, 400.5f, 4095.0f}) {
            const auto far_off = cells_looked_for(offset, altitude);
            EXPECT_LE(far_off.first, widest.first) << offset << " at " << altitude;
            EXPECT_LE(far_off.second, widest.second) << offset << " at " << altitude;
        }
}

TEST_F(FlightView, CloudLayerNeedsWeatherHeightAndTheTheaterSwitch) {
    struct row {
        uint8_t weather;
        int32_t height;
        uint8_t theater_switch;
        bool wanted;
    };
    const row rows[] = {{1, 9000, 1, true}, {0, 9000, 1, false}, {1, 0, 1, false}, {1, 9000, 0, false}};
    for (const row& r : rows) {
        settings_block.weather = r.weather;
        settings_block.overlay_switch = r.theater_switch;
        vo_layer_value = r.height;
        EXPECT_EQ(terrain_layer_wanted(), r.wanted);
        EXPECT_EQ(group_layer_on(CAMERA_MAIN), r.wanted);
        EXPECT_FALSE(group_layer_on(CAMERA_INSET)) << "never in the inset";
    }
    vo_layer_value = 0;
}

}  // namespace
