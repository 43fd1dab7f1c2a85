// The render layer on the generated data: start-up, the clump and material tables, cameras and poses.
#include "frame/error.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "support.h"
#include "view_fixture.h"
#include "view/devpal.h"
#include "view/render.h"
#include "view/searchpath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

struct RenderLayer : ::testing::Test {
    std::unique_ptr<scoped_chdir> in;
    fatal_guard guard;
    void SetUp() override {
        in = std::make_unique<scoped_chdir>(TORVANE_GAME_DIR);
        init_memstack();
        image_reset_slots();
        rw_kit_close();
        // The layer adds its folders in front of the search path: each test starts from none, or
        // the path would grow over a repeated run until it no longer fits.
        searchpath_set("", 1);
        rw_error_get();
        render_init();
    }
    void TearDown() override {
        render_layer_teardown();
        in.reset();
    }
    static int load(const char* name, int index, uint8_t flags = 0x04) {
        return render_load_clump(clump_request{name, 1, 128 + index, index, flags, index});
    }
};

TEST_F(RenderLayer, StartsTheDeviceWithScenesLightsAndPalettes) {
    EXPECT_TRUE(rw_kit_is_open());
    ASSERT_NE(render_scenes[0], nullptr);
    EXPECT_EQ(render_scenes[0], rw_scene_default());
    EXPECT_NE(render_scenes[1], render_scenes[0]);
    EXPECT_NE(render_scenes[2], render_scenes[1]);
    const float brightness[3] = {1.0f, 0.5f, 1.0f};
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(render_lights[static_cast<size_t>(i)], nullptr);
        EXPECT_EQ(render_lights[static_cast<size_t>(i)]->kind, 1);
        EXPECT_FLOAT_EQ(render_lights[static_cast<size_t>(i)]->brightness, brightness[i]);
        EXPECT_FLOAT_EQ(render_lights[static_cast<size_t>(i)]->direction.y, -1.0f);
        EXPECT_EQ(rw_scene_mode(render_scenes[static_cast<size_t>(i)]), RW_SCENE_SORT);
    }
    EXPECT_FLOAT_EQ(rw_scene_distance(render_scenes[0]), 455707.5f);
    EXPECT_FLOAT_EQ(rw_scene_distance(render_scenes[2]), 455707.5f);
    EXPECT_FLOAT_EQ(rw_scene_distance(render_scenes[1]), 0.0f);
    EXPECT_EQ(material_count, 0);
    for (rw_camera* c : render_camera_table) EXPECT_EQ(c, nullptr);

    // Both palettes stay in the store; the device carries the world palette with entry 0 black.
    ASSERT_GE(flight_palette_slot, 0);
    ASSERT_GE(flight_light_palette_slot, 0);
    const image_slot& world = image_slot_table[static_cast<size_t>(flight_palette_slot)];
    const image_slot& light = image_slot_table[static_cast<size_t>(flight_light_palette_slot)];
    ASSERT_NE(world.palette, nullptr);
    ASSERT_NE(light.palette, nullptr);
    EXPECT_EQ(world.pixels, nullptr);
    EXPECT_EQ(0, std::memcmp(rw_device_palette(), world.palette, 768));
    EXPECT_EQ(rw_device_palette()[0], 0);
    // The lighter palette really is lighter.
    EXPECT_GT(light.palette[3 * 100 + 1], world.palette[3 * 100 + 1]);
    EXPECT_EQ(devpal_usable_class, 0);
}

TEST_F(RenderLayer, ShadeSetsKeepSelfLitEntriesAtFullBrightnessOnlyInSetC) {
    const uint8_t* b = shade_colour_table_b();
    const uint8_t* c = shade_colour_table_c();
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(shade_shading_table()) & 255, 0u);
    for (int level = 0; level < RW_SHADE_LEVELS; ++level)
        for (int e = 209; e <= 214; ++e) EXPECT_EQ(c[level * 256 + e], e) << level << " " << e;
    // In the world set a dark shade of a bright display green is some darker entry.
    EXPECT_NE(b[0 * 256 + 210], 210);
}

// Texture colours are matched either to the world entries or to the light entries, never both,
// and never to entry 0: every colour of the palette, whichever class it lies in.
TEST_F(RenderLayer, TextureColoursMatchOnlyTheUsableClassOfEntries) {
    const uint8_t* palette = rw_device_palette();
    struct row {
        const char* name;
        void (*sync)();
        int32_t usable_class;
        int first, last;
    };
    const row rows[] = {
        {"the light entries", devpal_sync_entries, 1, DEVPAL_LIGHTS_FIRST, DEVPAL_LIGHTS_LAST},
        {"the world entries", devpal_sync_entries2, 0, DEVPAL_WORLD_FIRST, DEVPAL_WORLD_LAST},
    };
    for (const row& r : rows) {
        r.sync();
        EXPECT_EQ(devpal_usable_class, r.usable_class) << r.name;
        for (int e = 0; e < 256; ++e) {
            const uint8_t* c = palette + 3 * e;
            const int m = rw_device_match(c[0], c[1], c[2]);
            EXPECT_GE(m, r.first) << r.name << ": entry " << e;
            EXPECT_LE(m, r.last) << r.name << ": entry " << e;
            // A colour of the usable class is found as it is.
            if (e >= r.first && e <= r.last) {
                EXPECT_EQ(0, std::memcmp(palette + 3 * m, c, 3)) << r.name << ": entry " << e;
            }
        }
    }
    // Installing a palette copies it, with entry 0 black there and in the picture, and leaves
    // the world entries usable.
    devpal_sync_entries();
    uint8_t* light = image_slot_table[static_cast<size_t>(flight_light_palette_slot)].palette;
    light[0] = light[1] = light[2] = 90;
    devpal_install(flight_light_palette_slot);
    EXPECT_EQ(devpal_usable_class, 0);
    EXPECT_EQ(light[0] | light[1] | light[2], 0);
    EXPECT_EQ(0, std::memcmp(rw_device_palette(), light, 768));
    for (int e : {0, 1, 208, 209, 255})
        for (int c = 0; c < 3; ++c) EXPECT_EQ(devpal_copy[static_cast<size_t>(e)][static_cast<size_t>(c)], light[3 * e + c]) << e;
}

TEST_F(RenderLayer, NullNamesInAnyCaseMakeEmptyEntries) {
    for (const char* name : {"NULL", "null", "Null"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(load(name, 3), RENDER_EMPTY);
        EXPECT_STREQ(render_clump_name(3), name);
        EXPECT_EQ(clump_table[3].clump, nullptr);
    }
    EXPECT_EQ(material_count, 0);
}

TEST_F(RenderLayer, SameNamesShareOneClumpAndMaterialRange) {
    ASSERT_EQ(load("mk82", 0), RENDER_LOADED);
    ASSERT_NE(clump_table[0].clump, nullptr);
    EXPECT_EQ(rw_clump_tag(clump_table[0].clump), 128);
    EXPECT_GT(clump_table[0].material_count, 0);
    const int after_first = material_count;
    EXPECT_EQ(load("mk82", 1), RENDER_SHARED);
    EXPECT_EQ(clump_table[1].clump, clump_table[0].clump);
    EXPECT_EQ(clump_table[1].first_material, clump_table[0].first_material);
    EXPECT_EQ(clump_table[1].material_count, clump_table[0].material_count);
    EXPECT_EQ(material_count, after_first);
    // A search limit below the first entry finds nothing and reads the script again.
    EXPECT_EQ(render_load_clump(clump_request{"mk82", 1, 0, 5, 0x04, -1}), RENDER_LOADED);
    EXPECT_NE(clump_table[5].clump, clump_table[0].clump);
    clump_request r{"mk82", 1, 0, 6, 0x04, 0};
    EXPECT_EQ(render_load_clump(r), RENDER_SHARED);
    EXPECT_EQ(clump_table[6].clump, clump_table[0].clump);
    EXPECT_EQ(rw_scene_clump_count(render_scenes[1]), 2);
}

TEST_F(RenderLayer, UnderscoreNamesAreReadEveryTime) {
    ASSERT_EQ(load("_trail", 0), RENDER_LOADED);
    ASSERT_EQ(load("_trail", 1), RENDER_LOADED);
    EXPECT_NE(clump_table[0].clump, clump_table[1].clump);
    EXPECT_NE(clump_table[0].first_material, clump_table[1].first_material);
}

TEST_F(RenderLayer, OnDemandOnlyFlagRecordsTheName) {
    EXPECT_EQ(load("mk82", 2, 0x01), RENDER_RECORDED);
    EXPECT_STREQ(render_clump_name(2), "mk82");
    EXPECT_EQ(clump_table[2].clump, nullptr);
    EXPECT_EQ(load("mk82", 2, 0x21), RENDER_LOADED);
    EXPECT_NE(clump_table[2].clump, nullptr);
}

TEST_F(RenderLayer, TableLimitAndMissingScriptsAreFatal) {
    EXPECT_EQ(load("NULL", RENDER_CLUMP_LAST), RENDER_EMPTY);
    EXPECT_EQ(load("mk82", 1498), RENDER_LOADED);
    fatal_error full = fatal_of([] { load("mk82", 1499); });
    EXPECT_EQ(full.message, "render increase frame_max");
    EXPECT_EQ(full.number, 100);
    fatal_error missing = fatal_of([] { load("nosuch", 4); });
    EXPECT_EQ(missing.message, "Failed to load clump: model script nosuch.rwx: not found on the search path (kit error 13)");
    EXPECT_EQ(missing.file_name, "nosuch.rwx");
    EXPECT_EQ(missing.number, 101);
}

TEST_F(RenderLayer, MaterialTableHoldsItsLimitAndRefusesTheNextEvenWhenKnown) {
    rw_material* known = rw_material_create();
    render_add_material(known);
    ASSERT_EQ(material_count, 1);
    EXPECT_FLOAT_EQ(known->ambient, 0.4f);
    EXPECT_FLOAT_EQ(known->diffuse, 0.3f);
    EXPECT_FLOAT_EQ(known->specular, 0.0f);
    render_add_material(known);
    EXPECT_EQ(material_count, 1);
    material_count = RENDER_MATERIAL_MAX - 1;
    rw_material* last = rw_material_create();
    render_add_material(last);
    EXPECT_EQ(material_count, RENDER_MATERIAL_MAX);
    fatal_error e = fatal_of([&] { render_add_material(known); });
    EXPECT_EQ(e.message, "render - material_max exceeded!");
    rw_material_release(known);
    rw_material_release(last);
}

TEST_F(RenderLayer, ThreeCameraSlotsThenNone) {
    EXPECT_EQ(render_open_camera(640, 481, 0), 1);
    EXPECT_EQ(render_open_camera(140, 140, 2), 2);
    EXPECT_EQ(render_open_camera(64, 64, 1), 3);
    EXPECT_EQ(render_open_camera(32, 32, 0), 0);
    EXPECT_EQ(render_camera_table[0], nullptr);
    EXPECT_FLOAT_EQ(rw_camera_far_clip(render_camera_table[1]), 264000.0f);
    EXPECT_EQ(rw_camera_raster(render_camera_table[2])->width, 140);
    render_begin_camera(1);
    render_clear_camera(1);
    render_end_camera(1);
    EXPECT_NE(render_camera_pixels(1), nullptr);
}

TEST_F(RenderLayer, SpriteAngleIsTheReverseOfTheCameraHeading) {
    const struct {
        float angle_y, sprite;
    } cases[] = {{90, 270}, {270, 90}, {180, 0}, {0, 180}};
    for (const auto& c : cases) {
        render_position_camera(1, render_pose{0, 0, 0, 0, 0, c.angle_y});
        EXPECT_FLOAT_EQ(render_sprite_angle, c.sprite) << c.angle_y;
    }
}

TEST_F(RenderLayer, PointsAreTakenIntoTheLastObjectsOwnAxes) {
    ASSERT_EQ(render_open_camera(64, 64, 0), 1);
    render_position_camera(1, render_pose{500000.0, -300000.0, 1000.0f, 0, 0, 0});
    const render_pose owner{500010.0, -300000.0, 1000.0f, 0, 0, 90.0f};
    render_object_matrix(owner);
    render_pose p{500001.0, -300000.0, 1000.0f, 0, 0, 0};
    render_to_view(&p);
    // Nine feet west of the object, whose x axis points to minus z after its 90 degree turn
    // about y: in its own axes the point lies 9 feet along minus z.
    EXPECT_NEAR(p.x, 0.0, 1e-4);
    EXPECT_NEAR(p.y, 0.0, 1e-4);
    EXPECT_NEAR(p.z, -9.0, 1e-4);
    // Placed by the object matrix again, it lands back on the world point (1 foot east of the origin).
    const rw_vec3 placed = rw_matrix_transform_point(render_last_object_matrix(),
                                                     rw_vec3{static_cast<float>(p.x), p.y, static_cast<float>(p.z)});
    EXPECT_NEAR(placed.x, 1.0, 1e-4);
    EXPECT_NEAR(placed.y, 0.0, 1e-4);
    EXPECT_NEAR(placed.z, 0.0, 1e-4);
}

TEST(RenderStart, DeviceThatCannotStartEndsWithTheUnknownErrorAndItsResult) {
    temp_dir dir;
    write_file(dir.file("dosrw.ini"), "[device]\r\nwidth=123\r\nheight=45\r\ndepth=8\r\n");
    scoped_chdir in(dir.path);
    fatal_guard guard;
    rw_kit_close();
    error_value = 0;
    fatal_error e = fatal_of([] { render_init(); });
    EXPECT_EQ(e.message, "Unable to access renderware!!\nrender - Unknown Error !");
    EXPECT_EQ(e.number, 12);
    EXPECT_EQ(e.file_name, "dosrw.ini");   // no mode for what the device file asks
    EXPECT_EQ(error_value, 1);   // no such video mode
    rw_kit_close();
}

}  // namespace
