// The generated fighter's fin shows from every side the chase and fly-by views look from: a fin
// with no thickness vanishes edge-on from straight behind.
#include "support.h"
#include "view/device3d.h"
#include "view/rwx.h"
#include "view/searchpath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int W = 640, H = 480;
constexpr float DISTANCE = 100.0f;   // ft from the eye to the model's reference point

struct viewpoint {
    const char* name;
    float about_x, about_y;   // degrees the model is turned before it is moved in front of the eye
};

// The eye looks along minus z and the model's nose points there too, so unturned it is seen
// from straight behind.
const viewpoint VIEWPOINTS[] = {
    {"behind", 0.0f, 0.0f},   {"above", 90.0f, 0.0f}, {"below and behind", -30.0f, 0.0f},
    {"left", 0.0f, -90.0f},   {"right", 0.0f, 90.0f},
};

std::vector<uint8_t> render(rw_camera* camera, rw_clump* c, const viewpoint& v) {
    rw_matrix place;
    rw_matrix_identity(&place);
    rw_matrix_translate(&place, 0.0f, -6.0f, -13.0f, RW_REPLACE);   // the fin's middle to the centre
    rw_matrix_rotate(&place, 0, 1, 0, v.about_y, RW_POSTCONCAT);
    rw_matrix_rotate(&place, 1, 0, 0, v.about_x, RW_POSTCONCAT);
    rw_matrix_translate(&place, 0, 0, -DISTANCE, RW_POSTCONCAT);
    rw_clump_transform(c, &place, RW_REPLACE);
    EXPECT_TRUE(rw_camera_begin_update(camera));
    rw_camera_clear(camera);
    EXPECT_TRUE(rw_clump_render(c));
    rw_camera_end_update(camera);
    const uint8_t* p = rw_raster_pixels(rw_camera_raster(camera));
    return std::vector<uint8_t>(p, p + W * H);
}

int differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

TEST(FighterFin, ShowsFromBehindAboveBelowAndEachSide) {
    const std::string script = read_file(std::string(TORVANE_GAME_DIR) + "/scripts/fighter.rwx");
    // The same fighter without its fin: what differs between the two pictures is the fin.
    const size_t from = script.find("  # Fin with"), to = script.find("materialend\n", from);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    temp_dir dir;
    write_file(dir.file("nofin.rwx"), script.substr(0, from) + script.substr(to + 12));

    scoped_chdir in(TORVANE_GAME_DIR);
    rw_kit_close();
    int32_t status = 0;
    ASSERT_EQ(device3d_start("DOS", &status, "dosrw.ini"), DEVICE3D_OK);
    // A fresh path: what earlier users of the kit left could fill it before the folder fits.
    searchpath_set(".", 1);
    searchpath_set("SCRIPTS", 2);
    searchpath_set("TEXTURES", 2);
    searchpath_set(dir.path.c_str(), 3);
    rw_light* light = rw_light_create(1, 0.3f, -1.0f, 0.2f, 1.0f);
    rw_scene_add_light(rw_scene_default(), light);
    rw_scene_set_mode(rw_scene_default(), RW_SCENE_SORT);
    rw_camera* camera = rw_camera_create(W, H);
    rw_camera_set_view_window(camera, 0.5f, 0.375f);
    rw_camera_set_background(camera, 0, 0, 0);
    rw_camera_set_near_clip(camera, 1.0f);
    rw_camera_set_far_clip(camera, 1000.0f);
    rw_clump* whole = rwx_read_file("fighter.rwx");
    rw_clump* finless = rwx_read_file("nofin.rwx");
    ASSERT_NE(whole, nullptr);
    ASSERT_NE(finless, nullptr);
    for (const viewpoint& v : VIEWPOINTS) {
        // At 100 ft the fin is 12 ft tall: even a sliver of it covers dozens of pixels.
        EXPECT_GE(differing(render(camera, whole, v), render(camera, finless, v)), 40) << "seen from " << v.name;
    }
    rw_clump_destroy(whole);
    rw_clump_destroy(finless);
    rw_camera_destroy(camera);
    rw_kit_close();
}

}  // namespace
