// Every generated model script loads through the reader and draws into a raster with a sensible coverage.
#include "support.h"
#include "view/device3d.h"
#include "view/rwx.h"
#include "view/searchpath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

namespace {

constexpr int W = 160, H = 120;

// Covered share of the view, in tenths of a percent, when the model fills a view framed on its bounds.
struct coverage {
    int lo, hi;
};

// Framed from the front right and above, the bounding sphere just inside the view.
const std::map<std::string, coverage> g_expected = {
    {"_trail", {6, 26}}, {"aaagun", {34, 136}}, {"agm65", {32, 130}}, {"aim120", {25, 100}},
    {"aim9", {25, 102}}, {"apc", {101, 406}}, {"bomb", {37, 150}}, {"bomber", {25, 102}}, {"bunker", {75, 302}},
    {"burner1", {40, 160}}, {"burner2", {19, 78}}, {"cloud", {49, 198}}, {"cluster", {35, 140}},
    {"crater", {66, 266}}, {"debris", {79, 318}}, {"depot", {103, 414}}, {"explode", {75, 302}},
    {"fighter", {25, 100}}, {"fighterw", {45, 180}}, {"flare", {75, 302}}, {"flash", {166, 666}}, {"fueltank", {30, 122}},
    {"gear", {6, 24}}, {"gridlite", {13, 52}}, {"hangar", {80, 322}}, {"mbt", {92, 370}},
    {"mig", {25, 102}}, {"missile", {10, 52}}, {"mk82", {37, 150}}, {"mk84", {35, 142}},
    {"nozzle", {79, 316}}, {"radar", {94, 378}}, {"runway", {3, 14}}, {"rwylight", {0, 10}},
    {"sam", {25, 100}}, {"samsite", {78, 312}}, {"sky", {74, 298}}, {"smoke", {115, 460}},
    {"sun", {61, 244}}, {"tower", {104, 416}}, {"tracer", {16, 66}}, {"transprt", {26, 104}},
    {"truck", {102, 410}}, {"wing", {63, 252}}, {"wreck", {65, 262}},

    // The runway lamps are smaller than a pixel when the whole 8000-foot row is in view.
};

// The terrain cells are generated from the height field: a cell's ground fills much of its
// frame, its night lamps almost nothing.
const coverage* expected_coverage(const std::string& name) {
    static const coverage ground{150, 800}, lamps{0, 10};
    if (name.rfind("clite", 0) == 0) return &lamps;
    if (name.rfind("cell", 0) == 0) return &ground;
    auto it = g_expected.find(name);
    if (it != g_expected.end()) return &it->second;
    // An airframe's own engine scripts: the shared ones moved to its tail, framed the same.
    for (const char* engine : {"nozzle", "burner1", "burner2"})
        if (name.size() == std::strlen(engine) + 1 && name.compare(1, std::string::npos, engine) == 0)
            return &g_expected.at(engine);
    // Racks of two and three stores side by side, framed on the whole rack (slender missiles
    // side by side fill the least of it).
    static const coverage rack{50, 300};
    if (!name.empty() && (name.back() == '2' || name.back() == '3') && g_expected.count(name.substr(0, name.size() - 1)))
        return &rack;
    return nullptr;
}

// A fresh kit reading the generated game's model scripts and textures; the working directory
// must be the game's.
bool start_kit_on_generated_models() {
    rw_kit_close();
    int32_t status = 0;
    if (device3d_start("DOS", &status, "dosrw.ini") != DEVICE3D_OK) return false;
    searchpath_set(".", 1);
    searchpath_set("SCRIPTS", 2);
    searchpath_set("TEXTURES", 2);
    return true;
}

TEST(GeneratedModels, EveryScriptLoadsAndDraws) {
    scoped_chdir in(TORVANE_GAME_DIR);
    ASSERT_TRUE(start_kit_on_generated_models());
    rw_light* light = rw_light_create(1, 0.3f, -1.0f, 0.2f, 1.0f);
    rw_scene_add_light(rw_scene_default(), light);
    rw_scene_set_mode(rw_scene_default(), RW_SCENE_SORT);
    rw_camera* camera = rw_camera_create(W, H);
    rw_camera_set_view_window(camera, 0.5f, 0.375f);
    rw_camera_set_background(camera, 0, 0, 0);
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator("scripts")) {
        std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        rw_error_get();
        rw_clump* c = rwx_read_file((name + ".rwx").c_str());
        ASSERT_NE(c, nullptr) << "error " << rw_error_last();
        EXPECT_LE(name.size(), 9u);   // the clump table keeps names of at most 9 characters
        rw_vec3 lo, hi;
        ASSERT_TRUE(rw_clump_bounds(c, &lo, &hi));
        rw_vec3 mid{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
        float radius = 0.5f * std::sqrt((hi.x - lo.x) * (hi.x - lo.x) + (hi.y - lo.y) * (hi.y - lo.y) + (hi.z - lo.z) * (hi.z - lo.z));
        // The model is moved so that the camera, looking 30 degrees down from the front right, sees it whole.
        rw_matrix place;
        rw_matrix_identity(&place);
        rw_matrix_translate(&place, -mid.x, -mid.y, -mid.z, RW_REPLACE);
        rw_matrix_rotate(&place, 0, 1, 0, 35.0f, RW_POSTCONCAT);
        rw_matrix_rotate(&place, 1, 0, 0, 30.0f, RW_POSTCONCAT);
        rw_matrix_translate(&place, 0, 0, -1.05f * radius / 0.375f, RW_POSTCONCAT);
        rw_clump_transform(c, &place, RW_REPLACE);
        rw_camera_set_near_clip(camera, 0.05f * radius);
        rw_camera_set_far_clip(camera, 20.0f * radius);
        ASSERT_TRUE(rw_camera_begin_update(camera));
        rw_camera_clear(camera);
        uint8_t background = rw_raster_pixels(rw_camera_raster(camera))[0];
        EXPECT_TRUE(rw_clump_render(c));
        rw_camera_end_update(camera);
        const uint8_t* p = rw_raster_pixels(rw_camera_raster(camera));
        int covered = static_cast<int>(std::count_if(p, p + W * H, [&](uint8_t v) { return v != background; }));
        int percent = covered * 1000 / (W * H);
        const coverage* expected = expected_coverage(name);
        ASSERT_NE(expected, nullptr) << "no coverage stated for " << name << " (" << percent << "%)";
        EXPECT_GE(percent, expected->lo) << covered;
        EXPECT_LE(percent, expected->hi) << covered;
        rw_clump_destroy(c);
        if (g_expected.count(name)) ++checked;
    }
    EXPECT_EQ(checked, static_cast<int>(g_expected.size()));
    rw_camera_destroy(camera);
    rw_kit_close();
}

// The sun item turns its model about x by its fixed -59 degrees, then about z by the day's angle
// (0 at noon, -90 at six in the morning). The theater lies north of the equator, so the noon sun
// must stand high in the south (z points south), and the morning sun low in the east.
TEST(GeneratedModels, TheSunStandsSouthAtNoonAndRisesInTheEast) {
    scoped_chdir in(TORVANE_GAME_DIR);
    ASSERT_TRUE(start_kit_on_generated_models());
    rw_clump* sun = rwx_read_file("sun.rwx");
    ASSERT_NE(sun, nullptr);
    const auto centre_at = [&](float day_angle) {
        rw_matrix m;
        rw_matrix_rotate(&m, 1.0f, 0.0f, 0.0f, -59.0f, RW_REPLACE);
        rw_matrix_rotate(&m, 0.0f, 0.0f, 1.0f, day_angle, RW_POSTCONCAT);
        rw_clump_transform(sun, &m, RW_REPLACE);
        rw_vec3 lo, hi;
        EXPECT_TRUE(rw_clump_bounds(sun, &lo, &hi));
        return rw_vec3{(lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2};
    };
    const auto elevation = [](rw_vec3 c) { return std::atan2(c.y, std::hypot(c.x, c.z)) * 57.2958f; };
    const rw_vec3 noon = centre_at(0.0f);
    EXPECT_GT(noon.z, 0.0f) << "south of the eye";
    EXPECT_NEAR(noon.x, 0.0f, 1.0f);
    EXPECT_GT(elevation(noon), 20.0f);
    const rw_vec3 morning = centre_at(-90.0f);
    EXPECT_GT(morning.x, 0.0f) << "east of the eye";
    EXPECT_LT(std::fabs(elevation(morning)), 15.0f);
    rw_clump_destroy(sun);
    rw_kit_close();
}

}  // namespace

// A fighter's nozzle closes its jet pipe and its flames stream out behind it: nothing of them
// lies inside the fuselage (the airframes point their noses toward minus z).
TEST(GeneratedModels, FighterEnginesSitBehindTheirAirframes) {
    scoped_chdir in(TORVANE_GAME_DIR);
    ASSERT_TRUE(start_kit_on_generated_models());
    const auto bounds = [](const std::string& name, rw_vec3* lo, rw_vec3* hi) {
        rw_clump* c = rwx_read_file((name + ".rwx").c_str());
        ASSERT_NE(c, nullptr) << name;
        ASSERT_TRUE(rw_clump_bounds(c, lo, hi)) << name;
        rw_clump_destroy(c);
    };
    for (const auto& [airframe, prefix] : {std::pair{"fighter", "f"}, {"mig", "m"}}) {
        SCOPED_TRACE(airframe);
        rw_vec3 body_lo, body_hi, lo, hi;
        bounds(airframe, &body_lo, &body_hi);
        const float tail = body_hi.z;
        bounds(std::string(prefix) + "nozzle", &lo, &hi);
        EXPECT_GE(lo.z, tail - 2.5f) << "the nozzle is the pipe's last two feet";
        EXPECT_GT(hi.z, tail - 0.1f);
        for (const char* flame : {"burner1", "burner2"}) {
            bounds(std::string(prefix) + flame, &lo, &hi);
            EXPECT_GE(lo.z, tail - 0.5f) << flame;
            EXPECT_GT(hi.z, tail + 5.0f) << flame;
        }
    }
    rw_kit_close();
}

// The air-to-air missiles are built to their stores' sizes: 9.4 ft (AIM-9) and 12 ft (AIM-120)
// long, slender bodies whose fins span about two feet, not a body a foot across.
TEST(GeneratedModels, TheAirToAirMissilesHaveTheirStoresSizes) {
    scoped_chdir in(TORVANE_GAME_DIR);
    ASSERT_TRUE(start_kit_on_generated_models());
    const struct {
        const char* name;
        float length, span_lo, span_hi;
    } cases[] = {{"aim9", 9.4f, 1.4f, 2.0f}, {"aim120", 12.0f, 1.9f, 2.6f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rw_clump* clump = rwx_read_file((std::string(c.name) + ".rwx").c_str());
        ASSERT_NE(clump, nullptr);
        rw_vec3 lo, hi;
        ASSERT_TRUE(rw_clump_bounds(clump, &lo, &hi));
        EXPECT_NEAR(hi.z - lo.z, c.length, 0.05f * c.length);
        EXPECT_LT(lo.z, -0.4f * c.length) << "the nose toward minus z";
        EXPECT_GE(hi.x - lo.x, c.span_lo);
        EXPECT_LE(hi.x - lo.x, c.span_hi);
        EXPECT_NEAR(hi.y - lo.y, hi.x - lo.x, 0.01f) << "four fins alike";
        rw_clump_destroy(clump);
    }
    rw_kit_close();
}
