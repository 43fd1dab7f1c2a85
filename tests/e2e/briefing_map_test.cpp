// The mission page's briefing map in the real program: the chosen mission's map shown from the
// generated tiles, symbols and entity files, and dragged with the mouse.
#include "control_center/missions.h"
#include "control_center/missions_briefing.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/screen.h"
#include "frame/settings.h"
#include "maps/map.h"
#include "screen_dump.h"
#include "sim/terrain.h"
#include "support.h"
#include "view/group.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

// The map as the mission page builds it for a mission, with the first window it shows.
struct expected_map {
    std::vector<uint8_t> picture;
    int32_t width = 0, height = 0, view_x = 0, view_y = 0;
};

expected_map build_map(const std::string& game, const char* mission) {
    scoped_chdir in(game);
    fatal_guard guard;
    init_memstack();
    image_reset_slots();
    init_vesa();
    alloc_path_buffers();
    const std::string bytes = read_file("qm_exp.dat");
    std::memcpy(&settings_block, bytes.data(), std::min(bytes.size(), sizeof settings_block));
    map_free_clean_copy();
    map_reset();
    int32_t training = 0, active = 0, instant = 0;
    mission_record* m = missions_read_mission_file(mission, training, active, instant);
    expected_map e;
    if (m == nullptr) return e;
    missions_load_briefing_entities_of(*m);
    missions_free_record(m);
    map_plot_entities();
    map_assemble();
    if (map_picture != nullptr) {
        e.picture.assign(map_picture, map_picture + static_cast<size_t>(map_window.width) * map_window.height);
        e.width = map_window.width;
        e.height = map_window.height;
        e.view_x = map_view.x;
        e.view_y = map_view.y;
    }
    map_free();
    map_free_clean_copy();
    map_free_icons();
    free_path_buffers();
    return e;
}

// Pixels of the shown window that differ from the picture at the view, outside a box the mouse
// pointer may cover.
int differences(const screen_dump& shown, const expected_map& m, int view_x, int view_y, int pointer_x, int pointer_y) {
    int n = 0;
    for (int y = 0; y < MAP_VIEW_HEIGHT; ++y)
        for (int x = 0; x < MAP_VIEW_WIDTH; ++x) {
            if (x >= pointer_x - 4 && x < pointer_x + 40 && y >= pointer_y - 4 && y < pointer_y + 40) continue;
            if (shown.at(x, y) != m.picture[static_cast<size_t>((view_y + y) * m.width + view_x + x)]) ++n;
        }
    return n;
}

TEST(BriefingMap, TheChosenMissionShowsAndDrags) {
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    const std::string dumps = dir.file("dumps");
    std::filesystem::create_directories(dumps);
    // The mission page, instant action and its one mission; then a drag of 20 by 10 pixels.
    const std::string script = OPENING_KEYS +
                               "1000 click 50 452\n1300 click 134 378\n1500 click 170 370\n1700 dump chosen\n"
                               "1800 mousedown 200 200\n1820 mouse 190 195\n1840 mouse 180 190\n1860 mouseup 180 190\n"
                               "2000 dump dragged\n2100 close\n";
    program_run r = run_program_headless({.working_dir = game, .script = script, .env = {{"TORVANE_DUMP_DIR", dumps}}});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;

    const expected_map m = build_map(game, "cd:theater\\tvx\\instant1.mis");
    ASSERT_GT(m.width, 0);
    const screen_dump chosen = read_screen_dump(dumps + "/chosen.bmp");
    const screen_dump dragged = read_screen_dump(dumps + "/dragged.bmp");
    ASSERT_TRUE(chosen.ok);
    ASSERT_TRUE(dragged.ok);
    EXPECT_EQ(differences(chosen, m, m.view_x, m.view_y, -100, -100), 0);
    // The map follows the pointer as far as the picture reaches.
    const int moved_x = std::clamp(m.view_x + 20, 0, m.width - MAP_VIEW_WIDTH);
    const int moved_y = std::clamp(m.view_y + 10, 0, m.height - MAP_VIEW_HEIGHT);
    ASSERT_TRUE(moved_x != m.view_x || moved_y != m.view_y) << "the generated mission's map has room to move";
    EXPECT_EQ(differences(dragged, m, moved_x, moved_y, 180, 190), 0);
    EXPECT_GT(differences(dragged, m, m.view_x, m.view_y, 180, 190), 0);
}

// Every generated mission has the tiles of its briefing map and its moving map, and the corridor
// along its route flags terrain cells.
TEST(BriefingMap, EveryGeneratedMissionBuildsBothMaps) {
    int missions = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(TORVANE_GAME_DIR) + "/theater/tvx")) {
        if (entry.path().extension() != ".mis") continue;
        const std::string name = "cd:theater\\tvx\\" + entry.path().filename().string();
        SCOPED_TRACE(name);
        ++missions;
        const expected_map m = build_map(TORVANE_GAME_DIR, name.c_str());
        ASSERT_GT(m.width, 0);
        scoped_chdir in(TORVANE_GAME_DIR);
        fatal_guard guard;
        init_memstack();
        image_reset_slots();
        alloc_path_buffers();
        map_reset();
        int32_t training = 0, active = 0, instant = 0;
        mission_record* record = missions_read_mission_file(name.c_str(), training, active, instant);
        ASSERT_NE(record, nullptr);
        missions_load_briefing_entities_of(*record);
        missions_free_record(record);
        map_plot_entities();
        map_free();
        map_free_icons();
        EXPECT_GT(map_route_points_kept, 0);
        EXPECT_NO_THROW(load_MMD_TILES());
        mmd_free();
        // Every point of the route and the objectives lies in the corridor the flight loads.
        int32_t length = 0;
        char* field = read_whole_file("cd:theater\\tvx\\tvx.grp", &length);
        ASSERT_NE(field, nullptr);
        terrain_use_image(field, length, "tvx.grp");
        const std::vector<map_extent_point> kept(map_extent_points.begin(),
                                                 map_extent_points.begin() + map_route_points_kept);
        map_flag_route_cells();
        for (const map_extent_point& p : kept)
            EXPECT_EQ(group_map_cell_flagged(p.cell_x, p.cell_y), 1) << p.cell_x << "," << p.cell_y;
        group_clear_map_flags();
        terrain_free_height_field();
        free_path_buffers();
    }
    EXPECT_GE(missions, 9);
}

}  // namespace
