// Group files on the generated models: good files fill the group table, bad ones end with their messages.
#include "frame/error.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/panel.h"
#include "sim/os_public.h"
#include "sim/terrain.h"
#include "sim/vmdb.h"
#include "support.h"
#include "view/devpal.h"
#include "view/group.h"
#include "view/render.h"
#include "view/vo.h"
#include "view_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

struct GroupFile : ::testing::Test {
    temp_dir dir;
    std::unique_ptr<scoped_chdir> in;
    fatal_guard guard;
    void SetUp() override {
        // The models, textures and device file of the generated game, with group files of our own.
        link_render_data(dir);
        in = std::make_unique<scoped_chdir>(dir.path);
        start_render_layer();
        for (group_record& g : group_table) g.flags = 0;
        group_reset_tables();
    }
    void TearDown() override {
        close_progress_panel();
        render_release_clumps();
        shade_free_tables();
        rw_kit_close();
        in.reset();
    }
    std::string write(const std::string& text) {
        write_file(dir.file("test.grp"), text);
        return "test.grp";
    }
    static void flag(std::initializer_list<int> groups, uint8_t bits = GROUP_ALWAYS) {
        for (int g : groups) group_set_flags(g, bits);
    }
};

TEST_F(GroupFile, GoodFileFillsVariantsInOrder) {
    flag({10, 20, 30, 700, 701});
    const std::string path = write("# comment\r\n\r\n*Test models\r\n10 = mk82, mk84, NULL\r\n20 = NULL, mbt\r\n"
                                   "40 = apc\r\n30 = mk82\r\n" + trail_group_lines());
    group_read_file(path.c_str());
    EXPECT_EQ(group_table[10].member_count, 3);
    EXPECT_EQ(group_table[10].first_member, 0);
    EXPECT_EQ(group_get_member(10, 0), 0);
    EXPECT_STREQ(render_clump_name(group_get_member(10, 1)), "mk84");
    EXPECT_EQ(clump_table[static_cast<size_t>(group_get_member(10, 2))].clump, nullptr);
    EXPECT_EQ(group_get_member(10, 3), -1);
    EXPECT_EQ(group_table[20].member_count, 2);
    EXPECT_STREQ(render_clump_name(group_get_member(20, 0)), "NULL");
    EXPECT_EQ(rw_clump_tag(clump_table[static_cast<size_t>(group_get_member(20, 1))].clump), 20 * 128 + 1);
    // Group 40 has no flags: its names are skipped and it has no entry.
    EXPECT_EQ(group_table[40].first_member, -1);
    EXPECT_EQ(group_get_member(40, 0), -1);
    // The same name later shares the first clump.
    EXPECT_EQ(clump_table[static_cast<size_t>(group_get_member(30, 0))].clump, clump_table[0].clump);
    EXPECT_EQ(group_table[700].member_count, 10);
    EXPECT_EQ(group_clump_count, 3 + 2 + 1 + 20);
    EXPECT_EQ(progress_panel.total_steps, 3 + 2 + 1 + 1 + 20);
    EXPECT_STREQ(group_section_title, "Test models");
    // The trails came last and are drawn in the light colours.
    EXPECT_EQ(devpal_usable_class, 1);
    EXPECT_EQ(group_get_member(-1, 0), -1);
    // The glowing textures are read before the models.
    EXPECT_NE(render_find_texture("lights"), nullptr);
    EXPECT_NE(render_find_texture("afterbn"), nullptr);
}

TEST_F(GroupFile, RepeatedLineOfASkippedGroupIsNoDuplicate) {
    flag({700, 701});
    const std::string path = write("*T\r\n50 = mk82\r\n50 = mk84\r\n" + trail_group_lines());
    group_read_file(path.c_str());
    EXPECT_EQ(group_table[50].first_member, -1);
}

TEST_F(GroupFile, OnDemandGroupsLoadOnFirstLookupUnlessTheyListSeveralNames) {
    flag({700, 701});
    group_select_needed();
    const std::string path = write("*T\r\n2000 = mk82\r\n2001 = mk84, apc\r\n" + trail_group_lines());
    group_read_file(path.c_str());
    const int16_t entry = group_table[2000].first_member;
    ASSERT_GE(entry, 0);
    EXPECT_EQ(group_table[2000].member_count, 0);
    EXPECT_EQ(clump_table[static_cast<size_t>(entry)].clump, nullptr);
    EXPECT_EQ(group_get_member(2000, 0), -1);
    EXPECT_NE(group_table[2000].flags & GROUP_LOADED_IN_FLIGHT, 0);
    EXPECT_EQ(group_get_member(2000, 0), entry);
    EXPECT_NE(clump_table[static_cast<size_t>(entry)].clump, nullptr);
    EXPECT_EQ(rw_clump_tag(clump_table[static_cast<size_t>(entry)].clump), 2000 * 128);
    EXPECT_EQ(group_get_member(2002, 0), -1);   // not listed: nothing to load
    EXPECT_NE(group_table[2001].flags & GROUP_SEVERAL_NAMES, 0);
    EXPECT_EQ(group_table[2001].member_count, 2);
    EXPECT_NE(clump_table[static_cast<size_t>(group_get_member(2001, 1))].clump, nullptr);
}

// The route flags the cells of group 20; group 21 lies away from it and group 22 shares its model
// with an entity's group. The cells away from the route have their names recorded with the file
// and are read whole at their first lookup, which yields the entry at once: a cell is first
// looked up in the frame that draws it.
TEST_F(GroupFile, TerrainCellsAwayFromTheRouteAreReadWholeAtTheirFirstLookup) {
    flag({10, 700, 701});
    // A theater of two by two cells with the margin around them.
    use_terrain_groups(4, {20, 20, 21, 21, 20, 20, 21, 21, 22, 22, 21, 21, 22, 22, 21, 21}, "cells.grp");
    group_flag_map_cell(0, 2);   // the north-west cell, group 20's
    group_select_terrain_cells();
    EXPECT_EQ(group_table[20].flags, GROUP_MAP_CELL | GROUP_ON_DEMAND);
    EXPECT_EQ(group_table[21].flags, GROUP_ON_DEMAND);
    EXPECT_EQ(group_table[22].flags, GROUP_ON_DEMAND);
    EXPECT_EQ(group_table[30].flags, 0) << "no cell's group";
    const std::string path =
        write("*T\r\n10 = mk82\r\n20 = cell68, clite68\r\n21 = cell114, clite114\r\n22 = mk82, NULL\r\n"
              "30 = cell152\r\n" + trail_group_lines());
    group_read_file(path.c_str());
    EXPECT_EQ(group_table[20].member_count, 2) << "read with the file";
    EXPECT_EQ(group_table[30].first_member, -1) << "skipped";
    const int16_t first = group_table[21].first_member;
    ASSERT_GE(first, 0);
    EXPECT_EQ(group_table[21].member_count, 0);
    EXPECT_EQ(group_table[21].flags & GROUP_LOADED_IN_FLIGHT, 0);
    for (int k = 0; k < 2; ++k) EXPECT_EQ(clump_table[static_cast<size_t>(first + k)].clump, nullptr) << k;
    EXPECT_STREQ(render_clump_name(first), "cell114");
    const int32_t clumps = group_clump_count;
    const int32_t usable = devpal_usable_class;

    EXPECT_EQ(group_get_member(21, 0), first);
    EXPECT_EQ(group_table[21].member_count, 2);
    EXPECT_NE(group_table[21].flags & GROUP_LOADED_IN_FLIGHT, 0);
    ASSERT_NE(clump_table[static_cast<size_t>(first)].clump, nullptr);
    EXPECT_EQ(rw_clump_tag(clump_table[static_cast<size_t>(first)].clump), 21 * 128);
    EXPECT_EQ(group_get_member(21, 1), first + 1);
    ASSERT_NE(clump_table[static_cast<size_t>(first + 1)].clump, nullptr) << "the cell's night lights";
    EXPECT_EQ(rw_clump_tag(clump_table[static_cast<size_t>(first + 1)].clump), 21 * 128 + 1);
    EXPECT_EQ(group_get_member(21, 2), -1);
    EXPECT_EQ(group_clump_count, clumps) << "in the entries recorded for it";
    EXPECT_EQ(devpal_usable_class, usable);
    // A name read for another group is shared; "NULL" is an empty member.
    EXPECT_EQ(group_get_member(22, 0), group_table[22].first_member);
    EXPECT_EQ(clump_table[static_cast<size_t>(group_get_member(22, 0))].clump,
              clump_table[static_cast<size_t>(group_get_member(10, 0))].clump);
    EXPECT_EQ(group_table[22].member_count, 2);
    EXPECT_EQ(clump_table[static_cast<size_t>(group_get_member(22, 1))].clump, nullptr);

    // A line repeated for a group whose names were recorded is a repeat all the same.
    group_select_terrain_cells();
    const std::string repeated = write("*T\r\n21 = cell114\r\n21 = cell68\r\n" + trail_group_lines());
    const fatal_error e = fatal_of([&] { group_read_file(repeated.c_str()); });
    EXPECT_EQ(e.message, "group - there is two items in a.grp file of the same name!");
    terrain_free_height_field();
}

// Before the flight, the files of every model read at its first lookup in flight (the cells away
// from the route, with their night lights, and the groups loaded on demand) are looked at as the
// lookup will read them, reading no model: one that could not be read ends the program then, with
// the message and file its lookup would have ended it with.
TEST_F(GroupFile, ModelsReadAtTheirFirstLookupAreLookedAtBeforeTheFlight) {
    const std::string cell = read_file(dir.file("scripts/cell114.rwx"));
    write_file(dir.file("cutcell.rwx"), cell.substr(0, cell.size() / 2));
    write_file(dir.file("badcell.rwx"), std::string(cell).replace(cell.find("triangle"), 8, "trinagle"));
    write_file(dir.file("blindcell.rwx"), std::string(cell).replace(cell.find("texture "), 8, "texture nosuch"));
    std::filesystem::create_directory(dir.file("dircell.rwx"));
    const struct {
        const char* name;
        std::string lines;   // the groups of the file besides the trails
        const char* message;
        const char* file;
    } rows[] = {
        {"sound", "20 = cell68, clite68\r\n21 = cell114, clite114\r\n2000 = mk82\r\n", "", ""},
        {"a cell's model missing", "21 = nocell, clite114\r\n",
         "Failed to load clump: model script nocell.rwx: not found on the search path (kit error 13)", "nocell.rwx"},
        {"a cell's night lights missing", "21 = cell114, nolite\r\n",
         "Failed to load clump: model script nolite.rwx: not found on the search path (kit error 13)", "nolite.rwx"},
        {"a cell's model cut short", "21 = cutcell, NULL\r\n", nullptr, "cutcell.rwx"},
        {"a keyword damaged", "21 = badcell\r\n", nullptr, "badcell.rwx"},
        {"a texture it names missing", "21 = blindcell\r\n", nullptr, "blindcell.rwx"},
        {"a group loaded on demand", "2000 = nopit\r\n",
         "Failed to load clump: model script nopit.rwx: not found on the search path (kit error 13)", "nopit.rwx"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        for (group_record& g : group_table) g.flags = 0;
        group_reset_tables();
        flag({700, 701});
        group_select_needed();
        use_terrain_groups(4, {20, 20, 21, 21, 20, 20, 21, 21, 20, 20, 21, 21, 20, 20, 21, 21}, "cells.grp");
        group_flag_map_cell(0, 2);   // group 20's cells lie along the route
        group_select_terrain_cells();
        group_read_file(write("*T\r\n" + r.lines + trail_group_lines()).c_str());
        const int32_t clumps = group_clump_count;
        const int16_t cells = group_table[21].first_member;
        std::string looked;
        if (r.message != nullptr && r.message[0] == '\0') group_check_waiting_names();
        else looked = fatal_of([] { group_check_waiting_names(); }).message;
        // Nothing was read by the look: the recorded entries hold no model yet.
        EXPECT_EQ(group_clump_count, clumps);
        if (cells >= 0) {
            EXPECT_EQ(clump_table[static_cast<size_t>(cells)].clump, nullptr);
        }
        if (r.message == nullptr || r.message[0] != '\0') {
            // What the first lookup would have said, and the file it would have named.
            const fatal_error e = fatal_of([] {
                for (int32_t n : {21, 2000}) group_get_member(n, 0);
                group_get_member(21, 1);
            });
            EXPECT_EQ(looked, e.message);
            if (r.message != nullptr) {
                EXPECT_EQ(looked, r.message);
            }
            EXPECT_EQ(e.file_name, r.file);
            EXPECT_EQ(e.number, ERR_CLUMP);
        }
        render_release_clumps();
        terrain_free_height_field();
    }
    // A folder in a script's place: the look says it cannot be opened, where the lookup's reading
    // would find no keyword in it.
    for (group_record& g : group_table) g.flags = 0;
    group_reset_tables();
    flag({700, 701});
    use_terrain_groups(4, std::vector<uint16_t>(16, 21), "cells.grp");
    group_select_terrain_cells();
    group_read_file(write("*T\r\n21 = dircell\r\n" + trail_group_lines()).c_str());
    const fatal_error e = fatal_of([] { group_check_waiting_names(); });
    EXPECT_EQ(e.message, "Failed to load clump: model script dircell.rwx (dircell.rwx): cannot be opened (kit error 14)");
    EXPECT_EQ(e.file_name, "dircell.rwx");
    terrain_free_height_field();
}

TEST_F(GroupFile, FileWithoutALeadingSectionReadsNothing) {
    flag({10, 700, 701});
    const std::string path = write("10 = mk82\r\n*T\r\n" + trail_group_lines());
    fatal_error e = fatal_of([&] { group_read_file(path.c_str()); });
    EXPECT_EQ(e.message, "add smoke to .grp file (700)");
    EXPECT_EQ(group_table[10].first_member, -1);
}

TEST_F(GroupFile, EmptySectionEndsTheFile) {
    flag({10, 20, 700, 701});
    const std::string path = write("*T\r\n" + trail_group_lines() + "10 = mk82\r\n*\r\n*More\r\n20 = mk84\r\n");
    group_read_file(path.c_str());
    EXPECT_EQ(group_table[10].member_count, 1);
    EXPECT_EQ(group_table[20].first_member, -1);
}

TEST_F(GroupFile, BadFilesEndWithTheirMessages) {
    const struct {
        const char* label;
        std::string text;
        std::string message;
        int number;
        int value;
    } cases[] = {
        {"repeated group", "*T\r\n10 = mk82\r\n10 = mk84\r\n", "group - there is two items in a.grp file of the same name!", 100, 10},
        {"group number too large", "*T\r\n3200 = mk82\r\n", "group - group number out of range in .grp file", 100, 3200},
        {"negative group number", "*T\r\n-4 = mk82\r\n", "group - group number out of range in .grp file", 100, -4},
        {"no equals sign", "*T\r\n10 mk82\r\n20 = mk84\r\n", "group - group line without '=' in .grp file", 100, 10},
        {"name too long", "*T\r\n10 = abcdefghij\r\n", "group - model name too long in .grp file", 100, 10},
        {"too few trails", "*T\r\n700 = _trail\r\n", "add smoke to .grp file (700)", 100, 10},
        {"too few second trails", "*T\r\n" + trail_group_lines().substr(0, trail_group_lines().find("701")),
         "add smoke to .grp file (701)", 100, 10},
        {"unknown model", "*T\r\n10 = nosuch\r\n",
         "Failed to load clump: model script nosuch.rwx: not found on the search path (kit error 13)", 101, -999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        render_release_clumps();
        for (group_record& g : group_table) g.flags = 0;
        group_reset_tables();
        flag({10, 700, 701});
        error_value = -999;
        const std::string path = write(c.text);
        fatal_error e = fatal_of([&] { group_read_file(path.c_str()); });
        EXPECT_EQ(e.message, c.message);
        EXPECT_EQ(e.number, c.number);
        EXPECT_EQ(error_value, c.value);
        close_progress_panel();
    }
    fatal_error missing = fatal_of([&] { group_read_file("absent.grp"); });
    EXPECT_EQ(missing.message, "group - Open group file failed to load");
    EXPECT_EQ(missing.number, 3);
}

TEST_F(GroupFile, GeneratedGroupFileLoadsEveryFlaggedGroup) {
    group_select_needed();
    for (int g = 0; g < 500; ++g) group_set_flags(g, GROUP_ENTITY);
    group_read_file("cd:theater\\tvx\\tiles0.grp");
    for (int g : {1, 100, 207, 437, 603, 1001, 1002, 410, 650}) {
        SCOPED_TRACE(g);
        ASSERT_GT(group_table[static_cast<size_t>(g)].member_count, 0);
        EXPECT_NE(clump_table[static_cast<size_t>(group_get_member(g, 0))].clump, nullptr);
    }
    EXPECT_GE(group_table[700].member_count, 10);
    EXPECT_GE(group_table[701].member_count, 10);
    // A name already loaded for another group is shared at once, even by a group loaded on demand.
    EXPECT_GE(group_table[2000].first_member, 0);
    EXPECT_NE(clump_table[static_cast<size_t>(group_table[2000].first_member)].clump, nullptr);
    EXPECT_LE(group_clump_count, RENDER_CLUMP_LAST + 1);
}

TEST_F(GroupFile, LookupOfAVariantBelowAnEmptyGroupIsFatal) {
    flag({10, 700, 701});
    group_read_file(write("*T\r\n10 = mk82, mk84\r\n" + trail_group_lines()).c_str());
    const struct {
        int group, variant, result;
    } cases[] = {{10, 0, 0}, {10, 1, 1}, {10, 2, -1}, {10, -1, -1}, {-1, 0, -1}, {3200, 0, -1}, {11, 0, -1}, {11, 5, -1}};
    for (const auto& c : cases) EXPECT_EQ(group_get_member(c.group, c.variant), c.result) << c.group << " " << c.variant;
    fatal_error e = fatal_of([] { group_get_member(11, -1); });
    EXPECT_EQ(e.message, "group - Group number <11> not loaded");
    EXPECT_EQ(e.number, 100);
}

// The map flags of the terrain cells over the generated theater: set per cell's group, read
// back, and cleared only below 300 like the briefing's flags.
TEST_F(GroupFile, MapCellFlagsFollowTheTerrainGroups) {
    int32_t length = 0;
    char* image = read_whole_file("cd:theater\\tvx\\tvx.grp", &length);
    ASSERT_NE(image, nullptr);
    terrain_use_image(image, length, "tvx.grp");
    const int16_t sea = terrain_tile_group(0, 0);
    int land_x = -1;
    for (int x = 0; x < 12 && land_x < 0; ++x)
        if (terrain_tile_group(x, 5) != sea) land_x = x;
    ASSERT_GE(land_x, 0);
    group_flag_map_cell(0, 0);
    EXPECT_EQ(group_map_cell_flagged(0, 0), 1);
    EXPECT_EQ(group_map_cell_flagged(land_x, 5), 0);
    EXPECT_EQ(group_table[static_cast<size_t>(sea)].flags, GROUP_MAP_CELL);

    group_set_flags(299, GROUP_BRIEFING | GROUP_MAP_CELL);
    group_set_flags(300, GROUP_BRIEFING | GROUP_MAP_CELL);
    group_clear_flags(GROUP_BRIEFING);
    EXPECT_EQ(group_table[299].flags, GROUP_MAP_CELL);
    EXPECT_EQ(group_table[300].flags, GROUP_BRIEFING | GROUP_MAP_CELL);
    group_clear_map_flags();
    EXPECT_EQ(group_map_cell_flagged(0, 0), 0);
    EXPECT_EQ(group_table[299].flags, 0);
    EXPECT_EQ(group_table[300].flags, GROUP_BRIEFING | GROUP_MAP_CELL);
    terrain_free_height_field();
}

TEST(GroupTime, ElapsedTimeComesFromTheNavigationRecord) {
    nav_record* saved = display_pointer_table.nav;
    nav_record nav{};
    nav.nav_mission_time = 754;
    display_pointer_table.nav = &nav;
    EXPECT_EQ(vo_get_elapsed_time(), 754);
    display_pointer_table.nav = nullptr;
    EXPECT_EQ(vo_get_elapsed_time(), 0);
    display_pointer_table.nav = saved;
}

TEST(GroupPalette, GlowingModelsMatchTheLightEntries) {
    const struct {
        int group, k;
        bool lights;
    } cases[] = {{1, 0, false}, {1, 1, false}, {1, 2, true}, {1, 3, true}, {1, 4, false}, {299, 2, true},
                 {300, 2, false}, {500, 0, true}, {505, 1, true}, {506, 0, false}, {507, 0, true}, {509, 0, false},
                 {600, 0, true}, {603, 0, true}, {650, 0, false}, {700, 5, true}, {702, 0, true}, {1001, 0, false},
                 {1002, 0, true}, {2000, 0, false}};
    for (const auto& c : cases) EXPECT_EQ(group_name_uses_light_entries(c.group, c.k), c.lights) << c.group << " " << c.k;
}

TEST(GroupTiles, MapTileNamesNumberCellsByRow) {
    EXPECT_STREQ(group_map_tile_name(3, 2), "cd:theater\\tvx\\maps\\tvx063.bmp");
    EXPECT_STREQ(group_map_tile_name(0, 0), "cd:theater\\tvx\\maps\\tvx000.bmp");
    EXPECT_STREQ(group_mmd_tile_name(3, 2), "cd:theater\\tvx\\maps\\tvxmm063.bmp");
}

TEST(GroupSelection, NeededGroupsFollowTheEntitiesAndTheFixedList) {
    for (group_record& g : group_table) g.flags = 0;
    for (uint8_t& u : vm_used_flags) u = 0;
    vm_used_flags[1] = 1;
    vm_used_flags[210] = 1;
    vm_used_flags[211] = 1;
    group_select_needed();
    EXPECT_EQ(group_table[1].flags, GROUP_ENTITY);
    EXPECT_EQ(group_table[2].flags, 0);
    EXPECT_EQ(group_table[503].flags, GROUP_ENTITY);
    EXPECT_EQ(group_table[506].flags, GROUP_ENTITY);
    EXPECT_EQ(group_table[509].flags, GROUP_ENTITY);
    EXPECT_EQ(group_table[500].flags, 0);
    EXPECT_EQ(group_table[504].flags, GROUP_ALWAYS);
    EXPECT_EQ(group_table[1002].flags, GROUP_ALWAYS);
    EXPECT_EQ(group_table[2000].flags, GROUP_ON_DEMAND);
    EXPECT_EQ(group_table[3199].flags, GROUP_ON_DEMAND);
    EXPECT_EQ(group_table[1999].flags, 0);
}

}  // namespace
