// Which cameras a flight frame draws: the seeker camera only for a TV page in a layout that has
// the displays in view, the inset camera only while the target arrow is up and nothing is doubled.
#include "cockpit/cockpit.h"
#include "cockpit/mfd.h"
#include "frame/settings.h"
#include "sim/bkp.h"
#include "sim/os_public.h"
#include "sim/te.h"
#include "sim/terrain.h"
#include "support.h"
#include "view/group.h"
#include "view/group_draw.h"
#include "view/view.h"
#include "view/vo.h"
#include "view_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

void paint_nothing() {}

struct FrameCameras : ::testing::Test {
    temp_dir dir;
    std::unique_ptr<scoped_chdir> in;
    fatal_guard guard;
    uint8_t left_page = 1, right_page = 3;
    hud_record hud{};
    seeker_record seeker{};
    target_view_record target{};
    cockpit_painters kept_painters{};

    void SetUp() override {
        virtual_clock();
        link_render_data(dir);
        in = std::make_unique<scoped_chdir>(dir.path);
        start_render_layer();
        // No models, world or fixed items of an earlier test: their clumps went with its kit.
        for (group_record& g : group_table) g.flags = 0;
        group_reset_tables();
        group_resolve_fixed_items();
        world_tables = {};
        std::memset(&settings_block, 0, sizeof settings_block);
        te_block = {};
        display_pointer_table = {};
        display_pointer_table.mfd_left_page = &left_page;
        display_pointer_table.mfd_right_page = &right_page;
        display_pointer_table.hud = &hud;
        display_pointer_table.seeker = &seeker;
        display_pointer_table.target_view = &target;
        seeker.seeker_kind = 1;
        seeker.camera_north = 11111.0, seeker.camera_east = 22222.0, seeker.camera_down = -3000.0f;
        target.arrow_shown = 1;
        target.camera_north = 33333.0, target.camera_east = 44444.0, target.camera_down = -4000.0f;
        vo_view_mode = VIEW_COCKPIT;
        vo_look_azimuth = vo_look_elevation = 0.0f;
        vo_mfd_side = 0;
        vo_display_detail = 0;
        view_camera_handle[0] = group_open_camera(CAMERA0_WIDTH, CAMERA0_HEIGHT, 0);
        view_camera_handle[1] = group_open_camera(CAMERA1_SIDE, CAMERA1_SIDE, 1);
        view_camera_handle[2] = group_open_camera(CAMERA2_SIDE, CAMERA2_SIDE, 2);
        // The cockpit's painters and the panel pictures are not what is under test.
        kept_painters = cockpit_frame_painters;
        cockpit_frame_painters = {paint_nothing, paint_nothing, paint_nothing, paint_nothing};
    }
    void TearDown() override {
        cockpit_frame_painters = kept_painters;
        display_pointer_table = {};
        view_camera_handle = {};
        camera_pixels_table = {};
        group_reset_drawing();
        render_layer_teardown();
        vo_display_detail = 0;
        in.reset();
    }
    // One frame; which of the seeker and inset cameras it drew.
    std::pair<bool, bool> frame() {
        view_choose_panel();
        view_last_panel_index = cockpit_panel_index;
        panel_present_state = PANEL_NOTHING;
        camera_pixels_table = {};
        for (terrain_view_record& r : terrain_view_records) r = {};
        view_render_frame();
        EXPECT_NE(camera_pixels_table[0], nullptr);
        const bool seeker_drawn = camera_pixels_table[1] != nullptr;
        const bool inset_drawn = camera_pixels_table[2] != nullptr;
        // A camera drawn was placed where its own source looks from.
        if (seeker_drawn) {
            EXPECT_DOUBLE_EQ(terrain_view_records[CAMERA_SEEKER].east, seeker.camera_east);
        } else if (vo_view_mode != VIEW_MFD) {
            // The large-display view's main camera looks through the seeker itself.
            EXPECT_DOUBLE_EQ(terrain_view_records[CAMERA_SEEKER].east, 0.0);
        }
        if (inset_drawn) {
            EXPECT_DOUBLE_EQ(terrain_view_records[CAMERA_INSET].east, target.camera_east);
        } else {
            EXPECT_DOUBLE_EQ(terrain_view_records[CAMERA_INSET].east, 0.0);
        }
        return {seeker_drawn, inset_drawn};
    }
};

TEST_F(FrameCameras, TheSeekerCameraDrawsForATvPageWithTheDisplaysInView) {
    struct row {
        int view;
        float azimuth;
        uint8_t left, right, kind;
        bool drawn;
    };
    const row rows[] = {
        {VIEW_COCKPIT, 0.0f, MFD_PAGE_TV, 3, 1, true},      // forward panel, left display on TV
        {VIEW_COCKPIT, 0.0f, 1, MFD_PAGE_TV, 1, true},      // right display on TV
        {VIEW_INSTRUMENT, 0.0f, MFD_PAGE_TV, 3, 1, true},   // the instrument view shows the displays too
        {VIEW_COCKPIT, 0.0f, 1, 3, 1, false},               // no TV page
        {VIEW_COCKPIT, 0.0f, MFD_PAGE_MAP, 3, 1, false},    // the map is not the seeker's picture
        {VIEW_COCKPIT, 0.0f, MFD_PAGE_TV, 3, 0, false},     // no seeker carried
        {VIEW_COCKPIT, 90.0f, MFD_PAGE_TV, 3, 1, false},    // looking right: no displays in view
        {VIEW_HUD, 0.0f, MFD_PAGE_TV, 3, 1, false},         // the HUD view has no displays
        {VIEW_MFD, 0.0f, MFD_PAGE_TV, 3, 1, false},         // the large display draws it as its main camera
    };
    target.arrow_shown = 0;
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "view " << r.view << " azimuth " << r.azimuth << " pages " << int(r.left)
                                        << "/" << int(r.right) << " seeker " << int(r.kind));
        vo_view_mode = static_cast<uint8_t>(r.view);
        vo_look_azimuth = r.azimuth;
        left_page = r.left, right_page = r.right;
        seeker.seeker_kind = r.kind;
        EXPECT_EQ(frame().first, r.drawn);
    }
    display_pointer_table.seeker = nullptr;
    left_page = MFD_PAGE_TV;
    vo_view_mode = VIEW_COCKPIT, vo_look_azimuth = 0.0f;
    EXPECT_FALSE(frame().first);
}

TEST_F(FrameCameras, TheInsetCameraDrawsOnlyWithTheArrowUpAndNoDoubling) {
    struct row {
        uint8_t arrow, detail;
        bool drawn;
    };
    const row rows[] = {
        {1, 0, true},
        {0, 0, false},
        {1, 1, false},  // doubled across
        {1, 2, false},  // doubled down
        {1, 3, false},  // doubled both ways
    };
    left_page = 1;
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "arrow " << int(r.arrow) << " doubling " << int(r.detail));
        target.arrow_shown = r.arrow;
        vo_display_detail = r.detail;
        EXPECT_EQ(frame().second, r.drawn);
    }
    vo_display_detail = 0;
    display_pointer_table.target_view = nullptr;
    EXPECT_FALSE(frame().second);
}

TEST_F(FrameCameras, NothingIsDrawnBeforeTheCamerasOpen) {
    view_camera_handle = {};
    left_page = MFD_PAGE_TV;
    camera_pixels_table = {};
    view_render_frame();
    for (uint8_t* pixels : camera_pixels_table) EXPECT_EQ(pixels, nullptr);
}

}  // namespace
