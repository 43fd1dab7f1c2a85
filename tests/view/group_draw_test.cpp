// Group instances drawn through the kit on the generated models: the queue's order, a terrain
// cell's children, the bands, the 300-item limit, magnifying, the flush around the cloud layer,
// the flash and the inset, each kind's detail and drawing, terrain texture detail, ground lights,
// the terrain's cameras and cell window, and one rotation for cameras and models.
#include "forces/ac.h"
#include "formats/mission_files.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/panel.h"
#include "frame/settings.h"
#include "sim/terrain.h"
#include "support.h"
#include "view_fixture.h"
#include "view/devpal.h"
#include "view/ground_lights.h"
#include "view/group.h"
#include "view/group_draw.h"
#include "view/render.h"
#include "view/terrain_draw.h"
#include "view/terrain_texture.h"
#include "view/view.h"
#include "view/vo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// A kit pose: x east, z minus north, y up; angles about z (roll), x, y.
render_pose at(double north, float up, double east = 0.0) { return {east, -north, up, 0.0f, 0.0f, 0.0f}; }

// Drawn items by their place in whole terrain cells east and north.
using drawn_cells = std::map<std::pair<long, long>, const draw_item*>;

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
        // A flat cross with arms of over two terrain cells, reaching within sight from far off.
        write_file(dir.file("slab.rwx"), "modelbegin\nclumpbegin\nblock 700000 100 1000\nblock 1000 100 700000\n"
                                         "clumpend\nmodelend\n");
        write_file(dir.file("test.grp"), "*Test\r\n1 = fighter\r\n2 = kids\r\n3 = big\r\n4 = slab\r\n5 = cell110\r\n6 = cellsea\r\n410 = gridlite\r\n"
                                         "603 = flash\r\n650 = rwylight\r\n1000 = cloud\r\n1001 = sky\r\n1002 = sun\r\n" +
                                             trail_group_lines());
        in = std::make_unique<scoped_chdir>(dir.path);
        start_render_layer();
        for (group_record& g : group_table) g.flags = 0;
        for (int g : {1, 2, 3, 4, 5, 6, 410, 603, 650, 700, 701, 1000, 1001, 1002}) group_set_flags(g, GROUP_ALWAYS);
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
    // The terrain drawn from the eye, looking along the heading 20 degrees down: the items of the
    // first list, and the same by their place in whole cells east and north.
    struct terrain_seen {
        std::vector<const draw_item*> items;
        drawn_cells cells;
    };
    terrain_seen draw_terrain_from(const terrain_eye& eye, float heading) const {
        group_begin_camera(slot, 0);
        group_position_camera({eye.east, -eye.north, eye.altitude, 0.0f, 20.0f, -heading}, 0);
        terrain_set_visibility(slot, eye.altitude);
        terrain_draw_tiles_near(eye);
        terrain_seen seen;
        for (int16_t i : list(1)) {
            const draw_item* d = item(i);
            seen.items.push_back(d);
            seen.cells[{std::lround(d->pose.x / TERRAIN_CELL), std::lround(-d->pose.z / TERRAIN_CELL)}] = d;
        }
        return seen;
    }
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

// A generated cell of 17 samples a side: drawn whole, textured, where it is near; past the middle
// range textured from fewer samples, its middle ground; beyond the range its textures are drawn
// in, untextured from its every other sample, its far ground. Each is built once.
TEST_F(GroupDrawing, ACellBeyondItsTexturesIsDrawnFromEveryOtherSample) {
    enum ground_kind { WHOLE, MIDDLE, FAR };
    struct cell_case {
        double north;
        bool textured;
        ground_kind kind;
    };
    const rw_clump* built[3] = {};
    for (const cell_case& c : {cell_case{20000.0, true, WHOLE}, cell_case{140000.0, true, MIDDLE}, cell_case{150000.0, true, MIDDLE},
                               cell_case{220000.0, false, FAR}, cell_case{230000.0, false, FAR}}) {
        group_begin_camera(slot, 0);
        group_position_camera(at(0.0, 1000.0f), 0);
        group_draw_terrain_cell(5, at(c.north, 0.0f), 0.0f, 0.0f, 0.0f);
        const std::vector<int16_t> cells = list(1);
        ASSERT_EQ(cells.size(), 1u) << c.north;
        EXPECT_EQ((item(cells[0])->flags & DRAW_TEXTURED) != 0, c.textured) << c.north;
        const rw_clump* drawn = item(cells[0])->clump;
        const int32_t vertices = rw_clump_vertex_count(drawn), polygons = rw_clump_polygon_count(drawn);
        switch (c.kind) {
        case WHOLE: EXPECT_EQ(vertices, 289) << c.north; break;
        case MIDDLE:
            // Every other sample and the middles of the cell's edges at least; most squares two triangles.
            EXPECT_GE(vertices, 81 + 4 * 8) << c.north;
            EXPECT_LT(vertices, 289) << c.north;
            EXPECT_LT(polygons, 512 / 2) << c.north;
            break;
        case FAR: EXPECT_EQ(vertices, 81) << c.north; break;
        }
        if (c.kind == WHOLE) continue;
        if (built[c.kind] != nullptr) {
            EXPECT_EQ(drawn, built[c.kind]) << "built once";
        }
        built[c.kind] = drawn;
        // It draws with the cell's own materials.
        const int32_t index = group_get_member(5, 0);
        ASSERT_GE(index, 0);
        const clump_entry& e = clump_table[static_cast<size_t>(index)];
        bool own = false;
        for (int k = e.first_material; k < e.first_material + e.material_count; ++k)
            own = own || material_table[static_cast<size_t>(k)].material == rw_polygon_material(rw_clump_polygon(drawn, 0));
        EXPECT_TRUE(own);
    }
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

// The flash whites out the whole view from any eye, not only from one near the world's origin.
TEST_F(GroupDrawing, AFlashWhitesOutTheWholeViewWhereverTheEyeIs) {
    struct row {
        const char* name;
        render_pose eye;
    };
    const row rows[] = {
        {"near the origin, looking north", at(0.0, 1000.0f)},
        {"far out, banked and turned", {-150000.0, -200000.0, 8000.0f, 20.0f, 10.0f, -30.0f}},
        {"looking back at the origin from the south", {0.0, 30000.0, 500.0f, 0.0f, -5.0f, 180.0f}},
        {"looking straight up", {5000.0, -9000.0, 20000.0f, 0.0f, -90.0f, 45.0f}},
    };
    const uint8_t* palette = rw_device_palette();
    for (const row& r : rows) {
        group_position_camera(r.eye, 0);
        render_clear_camera(slot);
        group_flash_flag = 1;
        group_flush_lists(CAMERA_MAIN);
        const uint8_t* pixels = render_camera_pixels(slot);
        int white = 0;
        for (int i = 0; i < 640 * 480; ++i) {
            const uint8_t* c = palette + 3 * pixels[i];
            white += c[0] >= 230 && c[1] >= 230 && c[2] >= 215;   // the flash's near-white
        }
        EXPECT_EQ(white, 640 * 480) << r.name;
    }
}

// Drawing an item: its kind chooses the colour treatment (world, effects, self-lit lights, or the
// one in use left alone) and whether it is drawn unlit.
TEST_F(GroupDrawing, AnItemsKindChoosesItsShadeSetAndLighting) {
    enum set { OWN, B, C, KEPT };
    struct row {
        int kind;
        set shade;
        bool unlit;
    };
    const row rows[] = {{0, B, false},  {1, B, false},     {2, B, false},  {3, B, false},  {4, KEPT, false},
                        {5, B, true},   {6, B, true},      {7, OWN, false}, {8, KEPT, false}, {10, OWN, false},
                        {11, OWN, true}, {12, OWN, true},  {13, B, false}, {14, KEPT, false}, {15, KEPT, false},
                        {16, C, true},  {17, B, true},     {18, B, true},  {19, B, true}};
    uint8_t* own = nullptr;
    rw_device_shade_tables(nullptr, &own);
    std::vector<uint8_t> before(RW_COLOUR_TABLE_SIZE, 0);
    const uint8_t* expected[] = {own, shade_colour_table_b(), shade_colour_table_c(), before.data()};
    ASSERT_NE(expected[1], nullptr);
    ASSERT_NE(expected[2], nullptr);
    ASSERT_EQ(draw(1, at(1000.0, 1000.0f)), 1);
    for (const row& r : rows) {
        draw_item it = *item(0);
        it.kind = static_cast<uint8_t>(r.kind);
        it.texture_modes = RW_TEXTURE_LIT | RW_TEXTURE_FILTER;
        rw_device_use_shade_tables(nullptr, before.data());
        render_draw_instance(it);
        EXPECT_EQ(rw_device_drawing_colour_table(), expected[r.shade]) << r.kind;
        EXPECT_EQ(it.texture_modes, r.unlit ? RW_TEXTURE_FILTER : RW_TEXTURE_LIT | RW_TEXTURE_FILTER) << r.kind;
        const clump_entry& e = clump_table[static_cast<size_t>(it.clump_index)];
        for (int m = e.first_material; m < e.first_material + e.material_count; ++m)
            EXPECT_EQ(rw_material_texture_modes(material_table[static_cast<size_t>(m)].material), it.texture_modes) << r.kind;
    }
    shade_select_set_a();
}

// Without textures an item's materials are drawn bare and the table keeps what they had; with
// textures they get it back, at the item's frame, or the item's own texture at its frame number.
TEST_F(GroupDrawing, AnItemRemovesAndRestoresItsTexturesAndSetsTheirFrames) {
    ASSERT_EQ(draw(650, at(1500.0, 30.0f)), 1);
    draw_item lights = *item(0);
    const clump_entry& e = clump_table[static_cast<size_t>(lights.clump_index)];
    ASSERT_GT(e.material_count, 0);
    rw_texture* glow = render_find_texture("lights");
    rw_texture* coast = render_get_texture("coast");
    ASSERT_NE(glow, nullptr);
    ASSERT_NE(coast, nullptr);
    auto textures = [&] {
        std::vector<rw_texture*> t;
        for (int m = e.first_material; m < e.first_material + e.material_count; ++m)
            t.push_back(rw_material_texture(material_table[static_cast<size_t>(m)].material));
        return t;
    };
    const std::vector<rw_texture*> loaded = textures();
    for (rw_texture* t : loaded) ASSERT_EQ(t, glow);
    struct row {
        const char* name;
        uint8_t flags, frame;
        rw_texture* texture;
        int32_t frame_number;
        bool bare;
        int glow_frame, coast_frame;   // -1: left as it was
    };
    const row rows[] = {
        {"textures off: bare, frames untouched", 0, 2, coast, 3, true, 1, 1},
        {"textures on again, at the item's frame", DRAW_TEXTURED, 2, coast, 3, false, 2, 1},
        {"no frame: the item's texture at its number", DRAW_TEXTURED, DRAW_NO_FRAME, coast, 3, false, 1, 3},
        {"no frame and no texture: nothing set", DRAW_TEXTURED, DRAW_NO_FRAME, nullptr, 3, false, 1, 1},
        {"bare again", 0, DRAW_NO_FRAME, coast, 2, true, 1, 1},
    };
    for (const row& r : rows) {
        rw_texture_set_frame(glow, 1);
        rw_texture_set_frame(coast, 1);
        draw_item it = lights;
        it.flags = static_cast<uint8_t>(DRAW_OBJECT_LIST | r.flags);
        it.texture_frame = r.frame;
        it.texture = r.texture;
        it.texture_frame_number = r.frame_number;
        render_draw_instance(it);
        for (rw_texture* t : textures()) EXPECT_EQ(t, r.bare ? nullptr : glow) << r.name;
        for (int m = e.first_material; m < e.first_material + e.material_count; ++m)
            EXPECT_EQ(material_table[static_cast<size_t>(m)].texture, glow) << r.name << ": the table keeps it";
        EXPECT_EQ(rw_texture_get_frame(glow), r.glow_frame) << r.name;
        EXPECT_EQ(rw_texture_get_frame(coast), r.coast_frame) << r.name;
    }
}

// At queueing the kind and the instance's size on screen set its texture detail.
TEST_F(GroupDrawing, TheKindAndTheScreenAreaSetAnItemsDetail) {
    constexpr uint16_t SMOOTH = RW_TEXTURE_FORESHORTEN | RW_TEXTURE_FILTER;
    constexpr uint16_t ALL = SMOOTH | RW_TEXTURE_LIT;
    // A fighter 40000 ft ahead covers a pixel or so; the large block 2000 ft ahead a large part of the view.
    const render_pose speck = at(40000.0, 1000.0f), near = at(2000.0, 1000.0f);
    struct row {
        int group;
        const render_pose& pose;
        int kind;
        uint8_t textured;
        uint16_t modes;
    };
    const row rows[] = {
        {1, speck, 0, 0, 0},             {1, speck, 13, 0, 0},            {1, speck, 4, 0, 0},
        {1, speck, 16, 0, 0},            {1, speck, 5, DRAW_TEXTURED, SMOOTH}, {1, speck, 6, DRAW_TEXTURED, SMOOTH},
        {1, speck, 15, DRAW_TEXTURED, 0}, {1, speck, 17, DRAW_TEXTURED, 0}, {1, speck, 18, DRAW_TEXTURED, 0},
        {1, speck, 19, DRAW_TEXTURED, 0}, {3, near, 0, DRAW_TEXTURED, ALL}, {3, near, 3, DRAW_TEXTURED, ALL},
        {3, near, 13, DRAW_TEXTURED, ALL}, {3, near, 4, DRAW_TEXTURED, SMOOTH}, {3, near, 16, DRAW_TEXTURED, SMOOTH},
        {3, near, 15, DRAW_TEXTURED, 0},  {3, near, 19, DRAW_TEXTURED, SMOOTH},
    };
    for (const row& r : rows) {
        group_begin_camera(slot, 0);
        ASSERT_EQ(draw(r.group, r.pose, r.kind), 1) << r.group << " " << r.kind;
        draw_item probe = *item(0);
        const int32_t area = render_item_screen_area(probe);
        if (r.group == 1) ASSERT_LE(area, 8) << "the speck is no larger than a few pixels";
        else ASSERT_GT(area, 127);
        EXPECT_EQ(item(0)->flags & DRAW_TEXTURED, r.textured) << r.group << " " << r.kind;
        EXPECT_EQ(item(0)->texture_modes, r.modes) << r.group << " " << r.kind;
    }
}

// At night every runway's approach lights are queued with the light points' own band, and are
// drawn self-lit; by day they are not queued.
TEST_F(GroupDrawing, RunwayLightsShowAtNightFarBeyondTheObjectsBand) {
    air_base_table = {};
    air_base_table.count = 1;
    air_base_table.bases[0].runway_count = 2;
    air_base_table.bases[0].runways[0].north = 100000.0;   // far beyond the objects' band
    air_base_table.bases[0].runways[0].heading = 90.0f;
    air_base_table.bases[0].runways[1].north = 5000.0;
    air_base_table.bases[0].runways[1].heading = 90.0f;
    ground_lights_build();
    air_base_table = {};
    group_position_camera(at(0.0, 3000.0f), 0);
    struct row {
        uint8_t night;
        int lights;
    };
    for (const row& r : {row{0, 0}, row{1, 2}}) {
        group_begin_camera(slot, 0);
        night_flag = r.night;
        ground_lights_draw(CAMERA_MAIN);
        std::vector<const draw_item*> found;
        for (int i = 0; i < group_draw_list.item_count; ++i)
            if (item(i)->kind == DRAW_KIND_LIGHTS) found.push_back(item(i));
        ASSERT_EQ(static_cast<int>(found.size()), r.lights) << int{r.night};
        for (const draw_item* l : found) {
            EXPECT_EQ(l->clump_index, group_get_member(650, 0));
            EXPECT_EQ(l->texture_frame, DRAW_NO_FRAME);
            EXPECT_EQ(l->texture_modes & RW_TEXTURE_LIT, 0) << "never lit by the scene";
        }
        if (r.lights == 2) {
            EXPECT_GT(found[0]->distance, GROUP_FAR_MAIN) << "the far runway";
            EXPECT_TRUE(found[1]->flags & DRAW_TEXTURED) << "the near runway is within the near band";
        }
    }
    night_flag = 0;
}

// Each camera's viewpoint in the simulation's terms (north, east, down; radians) becomes the kit's
// placement: east, minus north, up; roll, minus pitch and minus heading in degrees.
TEST_F(GroupDrawing, TheTerrainPlacesEachCameraFromItsOwnSource) {
    seeker_record seeker{};
    target_view_record target{};
    display_pointer_table.seeker = &seeker;
    display_pointer_table.target_view = &target;
    vo_view_camera = {1000.0, 2000.0, -3000.0f, 0.5f, 0.1f, -0.2f};
    seeker.camera_north = -4000.0, seeker.camera_east = 5000.0, seeker.camera_down = -600.0f;
    seeker.los_azimuth = -1.0f, seeker.los_elevation = -0.3f, seeker.los_roll = 0.25f;
    target.camera_north = 7000.0, target.camera_east = -8000.0, target.camera_down = -9000.0f;
    target.view_heading = 3.0f, target.view_pitch = 0.7f, target.view_roll = 1.5f;
    constexpr float DEG = 57.29577951f;
    struct row {
        int camera;
        render_pose placed;
    };
    const row rows[] = {
        {CAMERA_MAIN, {2000.0, -1000.0, 3000.0f, -0.2f * DEG, -0.1f * DEG, -0.5f * DEG}},
        {CAMERA_SEEKER, {5000.0, 4000.0, 600.0f, 0.25f * DEG, 0.3f * DEG, 1.0f * DEG}},
        {CAMERA_INSET, {-8000.0, -7000.0, 9000.0f, 1.5f * DEG, -0.7f * DEG, -3.0f * DEG}},
    };
    for (const row& r : rows) {
        terrain_set_view_source(r.camera, 0);
        const terrain_view_record& v = terrain_view_records[r.camera];
        const render_pose got[] = {{v.east, v.minus_north, v.altitude, v.roll, v.minus_pitch, v.minus_heading},
                                   group_camera_slot[0].pose, group_current_pose};
        const double want_x = r.placed.x, want_z = r.placed.z;
        for (const render_pose& g : got) {
            const double x = g.x, z = g.z;
            EXPECT_DOUBLE_EQ(x, want_x) << r.camera;
            EXPECT_DOUBLE_EQ(z, want_z) << r.camera;
            EXPECT_FLOAT_EQ(g.y, r.placed.y) << r.camera;
            EXPECT_NEAR(g.angle_z, r.placed.angle_z, 1e-3f) << r.camera;
            EXPECT_NEAR(g.angle_x, r.placed.angle_x, 1e-3f) << r.camera;
            EXPECT_NEAR(g.angle_y, r.placed.angle_y, 1e-3f) << r.camera;
        }
        // The terrain's eye is the placement read back into north and east; the inset draws no terrain.
        terrain_current_eye = {-1.0, -1.0, -1.0f};
        terrain_update_view(r.camera);
        if (r.camera == CAMERA_INSET) {
            EXPECT_DOUBLE_EQ(terrain_current_eye.east, -1.0);
        } else {
            EXPECT_DOUBLE_EQ(terrain_current_eye.east, want_x) << r.camera;
            EXPECT_DOUBLE_EQ(terrain_current_eye.north, -want_z) << r.camera;
            EXPECT_FLOAT_EQ(terrain_current_eye.altitude, r.placed.y) << r.camera;
        }
    }
    display_pointer_table = {};
}

// A height field of 24 by 24 cells, every one of them the group given, loaded as the theater's.
void use_cells_of_group(int16_t group) {
    use_terrain_groups(24, std::vector<uint16_t>(24 * 24, static_cast<uint16_t>(group)), "window.grp");
}

// The terrain looks at every cell within the view's reach across the ground: the corners of a
// view 1 by 0.75 wide reach 1.6 times the visibility at the far clip, and from near a side of its
// cell the eye reaches cells six cells beyond its own.
TEST_F(GroupDrawing, TheTerrainDrawsTheCellsWithinTheViewsReach) {
    use_cells_of_group(4);   // the cross in every cell, its arms from its cell's corner
    // Eyes in cell (10, 10), high enough to see 80 nm, 1.6 times which is 5.12 cells: by its
    // north-east corner, from where the cells six cells east and north of it begin five cells
    // away, within that, and by its south-west corner, from where the cells six cells west and
    // south of it do too, but with their crosses out of sight beyond the far clip.
    const double C = TERRAIN_CELL;
    const terrain_eye north_east{11.0 * C - 1.0, 11.0 * C - 1.0, 6000.0f};
    const terrain_eye south_west{10.0 * C + 1.0, 10.0 * C + 1.0, 6000.0f};
    struct row {
        const char* name;
        const terrain_eye& eye;
        float heading;   // degrees
        bool columns;    // the cells' east index, else their north index
        int sign;        // 1: the highest index drawn, -1: the lowest
        int extreme;
    };
    const row rows[] = {
        {"looking east", north_east, 90.0f, true, 1, 16},
        {"looking north", north_east, 0.0f, false, 1, 16},
        {"looking west", south_west, 270.0f, true, -1, 5},
        {"looking south", south_west, 180.0f, false, -1, 5},
    };
    for (const row& r : rows) {
        group_begin_camera(slot, 0);
        group_position_camera({r.eye.east, -r.eye.north, r.eye.altitude, 0.0f, 0.0f, -r.heading}, 0);
        terrain_set_visibility(slot, r.eye.altitude);
        ASSERT_FLOAT_EQ(terrain_visibility, 486088.0f);
        ASSERT_NEAR(terrain_reach, 486088.0 * std::sqrt(1.0 + 1.0 + 0.75 * 0.75), 1.0);
        terrain_draw_tiles_near(r.eye);
        int most = -1000;
        for (int16_t i : list(1)) {
            const double x = item(i)->pose.x, z = item(i)->pose.z;
            most = std::max(most, r.sign * static_cast<int>(std::lround((r.columns ? x : -z) / C)));
        }
        // The last cell within reach whose cross lies within sight; the next one begins beyond
        // the reach.
        EXPECT_EQ(r.sign * most, r.extreme) << r.name;
    }
    terrain_free_height_field();
}

// The places (whole feet along the side) of a model's vertices on the line across (x) or along
// (z) the world at `at`.
std::set<long> places_on_side(const draw_item* d, bool x_side, double at) {
    std::set<long> places;
    for (int32_t v = 1; v <= rw_clump_vertex_count(d->clump); ++v) {
        const rw_vec3& p = rw_clump_vertex(d->clump, v)->position;
        const double x = d->pose.x + p.x, z = d->pose.z + p.z;
        if (std::fabs((x_side ? x : z) - at) < 1.0) places.insert(std::lround(x_side ? z : x));
    }
    return places;
}

// Wherever two drawn cells meet, the vertices of their models lie at the same places along the
// side they share; `each` sees every pair that meets. The number of sides shared.
int expect_sides_meet(const drawn_cells& cells, const char* view,
                      const std::function<void(const draw_item*, const draw_item*)>& each = nullptr) {
    const double C = TERRAIN_CELL;
    int sides = 0;
    for (const auto& [at, d] : cells) {
        const auto east = cells.find({at.first + 1, at.second}), north = cells.find({at.first, at.second + 1});
        if (east != cells.end()) {
            ++sides;
            if (each) each(d, east->second);
            EXPECT_EQ(places_on_side(d, true, (at.first + 1) * C), places_on_side(east->second, true, (at.first + 1) * C))
                << view << ": cells " << at.first << "," << at.second << " and the next east";
        }
        if (north != cells.end()) {
            ++sides;
            if (each) each(d, north->second);
            EXPECT_EQ(places_on_side(d, false, -(at.second + 1) * C), places_on_side(north->second, false, -(at.second + 1) * C))
                << view << ": cells " << at.first << "," << at.second << " and the next north";
        }
    }
    return sides;
}

// Cells of one generated ground side by side, seen from above one of them, drawn whole, as their
// middle ground and as their far ground: wherever two of them meet, the vertices of the two drawn
// models lie at the same places along the side they share, so no sliver of what lies behind shows
// between them.
TEST_F(GroupDrawing, NeighbouringCellsMeetSampleForSampleWhateverTheirDetail) {
    use_cells_of_group(5);
    const double C = TERRAIN_CELL;
    struct row {
        const char* name;
        terrain_eye eye;
        float heading;
    };
    const row rows[] = {
        {"north-east from a cell's middle", {10.5 * C, 10.5 * C, 20000.0f}, 45.0f},
        {"west from near a corner", {10.1 * C, 10.8 * C, 9000.0f}, 270.0f},
        {"south-east from near a side", {10.9 * C, 10.4 * C, 30000.0f}, 150.0f},
    };
    for (const row& r : rows) {
        const terrain_seen seen = draw_terrain_from(r.eye, r.heading);
        int whole = 0, middle = 0, far = 0;
        for (const draw_item* d : seen.items) {
            if (!(d->flags & DRAW_TEXTURED)) ++far;
            else if (rw_clump_vertex_count(d->clump) == 17 * 17) ++whole;
            else ++middle;
        }
        EXPECT_GT(whole, 0) << r.name;
        EXPECT_GT(middle, 0) << r.name;
        EXPECT_GT(far, 0) << r.name;
        EXPECT_GT(expect_sides_meet(seen.cells, r.name), 20) << r.name;
    }
    terrain_free_height_field();
}

// The open sea beside land, each cell of either drawn as its distance makes it: wherever a sea cell
// meets a land cell or another sea cell, their models' vertices lie at the same places along the
// side they share, the sea taking every other one toward a land cell drawn far. A side of the sea
// with fewer vertices than the land's met it at T-junctions, and near the horizon a pixel between
// the two showed the sky.
TEST_F(GroupDrawing, TheOpenSeaMeetsTheLandSampleForSampleWhateverTheirDetail) {
    // Stripes of land three cells wide and sea two cells wide, running north.
    std::vector<uint16_t> groups(24 * 24);
    for (size_t k = 0; k < groups.size(); ++k) groups[k] = (k % 24) % 5 < 3 ? 5 : 6;
    use_terrain_groups(24, groups, "stripes.grp");
    const double C = TERRAIN_CELL;
    struct row {
        const char* name;
        terrain_eye eye;
        float heading;
    };
    const row rows[] = {
        {"east across the stripes", {9.5 * C, 10.5 * C, 20000.0f}, 90.0f},
        {"north-west from near a corner", {11.1 * C, 10.2 * C, 9000.0f}, 315.0f},
        {"south from high up", {10.5 * C, 12.8 * C, 38000.0f}, 190.0f},
    };
    const int sea_model = group_get_member(6, 0);
    ASSERT_GE(sea_model, 0);
    const int32_t sea_corners = rw_clump_vertex_count(clump_table[static_cast<size_t>(sea_model)].clump);
    ASSERT_EQ(sea_corners, 64);
    for (const row& r : rows) {
        const terrain_seen seen = draw_terrain_from(r.eye, r.heading);
        int far_land = 0, sea_straight = 0, sea_far = 0;
        for (const draw_item* d : seen.items) {
            const bool sea = d->clump_index == sea_model;
            if (!sea && !(d->flags & DRAW_TEXTURED)) ++far_land;
            if (sea && rw_clump_vertex_count(d->clump) < sea_corners) ++sea_straight;
            if (sea && !(d->flags & DRAW_TEXTURED)) ++sea_far;
        }
        EXPECT_GT(far_land, 0) << r.name;
        EXPECT_GT(sea_straight, 0) << r.name;
        EXPECT_GT(sea_far, 0) << r.name;
        int sea_sides = 0, sea_beside_far = 0;
        auto count = [&](const draw_item* a, const draw_item* b) {
            const bool sea_a = a->clump_index == sea_model, sea_b = b->clump_index == sea_model;
            sea_sides += sea_a || sea_b;
            sea_beside_far += (sea_a && !sea_b && !(b->flags & DRAW_TEXTURED)) || (sea_b && !sea_a && !(a->flags & DRAW_TEXTURED));
        };
        expect_sides_meet(seen.cells, r.name, count);
        EXPECT_GT(sea_sides, 8) << r.name;
        EXPECT_GT(sea_beside_far, 0) << r.name;
    }
    terrain_free_height_field();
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
