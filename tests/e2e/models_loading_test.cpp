// The real program starts the 3D device and loads the models of the group file before it flies.
#include "control_center/theater.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/settings.h"
#include "sim/terrain.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The group files of every detail level, so the test holds whatever level the machine picks.
void write_group_files(const std::string& game, const std::string& text) {
    for (int level = 0; level < 4; ++level) write_file(game + "/theater/tvx/tiles" + std::to_string(level) + ".grp", text);
}

size_t trace_lines(const std::string& path) {
    const std::string text = file_exists(path) ? read_file(path) : "";
    size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

TEST(ModelsLoading, SampleMissionFliesWithTheDeviceStartedAndModelsLoaded) {
    temp_dir dir;
    const std::string trace = dir.file("trace.txt");
    program_run r = run_program_headless({.script = OPENING_KEYS + close_in_flight(400),
                                          .env = {{"TORVANE_FLY", "1"}, {"TORVANE_TRACE", trace}}});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_GT(trace_lines(trace), 100u) << "the flight ran";
}

TEST(ModelsLoading, BadGroupFilesAndMissingPalettesEndInTheReport) {
    const struct {
        const char* label;
        std::function<void(const std::string&)> damage;
        std::string expected;
    } cases[] = {
        {"group files missing",
         [](const std::string& game) {
             for (int level = 0; level < 4; ++level) fs::remove(game + "/theater/tvx/tiles" + std::to_string(level) + ".grp");
         },
         ".grp"},
        {"trail groups too short", [](const std::string& game) { write_group_files(game, "*T\r\n700 = _trail\r\n"); },
         "error number 100"},
        {"model missing", [](const std::string& game) { write_group_files(game, "*T\r\n1001 = nosuch\r\n"); },
         "nosuch.rwx"},
        {"palette picture missing", [](const std::string& game) { fs::remove(game + "/pally.bmp"); }, "pally.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        temp_dir dir;
        const std::string game = copy_game_dir(dir);
        c.damage(game);
        program_run r = run_program_headless(
            {.working_dir = game, .script = OPENING_KEYS + close_in_flight(400), .env = {{"TORVANE_FLY", "1"}}});
        EXPECT_NE(r.exit_code, 0);
        EXPECT_NE((r.out + r.err).find(c.expected), std::string::npos) << r.out << r.err;
    }
}

// The terrain tiles' groups must stay clear of the stores (500 on) and of every group the
// models file fills, lie where the map-cell flags reach (below 300), and be listed with the
// terrain's own models.
TEST(ModelsLoading, TerrainTileGroupsStayClearOfModelGroups) {
    auto in = std::make_unique<scoped_chdir>(TORVANE_GAME_DIR);
    fatal_guard guard;
    init_memstack();
    std::memset(&settings_block, 0, sizeof settings_block);
    theater_init_list();
    terrain_load_height_field();

    std::set<int> listed, terrain;
    std::istringstream lines(read_file("theater/tvx/tiles0.grp"));
    bool in_terrain = false;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] == '*') in_terrain = line.rfind("*Terrain", 0) == 0;
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])))
            (in_terrain ? terrain : listed).insert(std::stoi(line));
    }
    ASSERT_TRUE(listed.count(500)) << "the stores are listed";

    const terrain_grid_size a = terrain_grid(0);
    ASSERT_GT(a.columns, 2);
    std::set<int> tiles;
    for (int y = -1; y < a.rows - 1; ++y)
        for (int x = -1; x < a.columns - 1; ++x) tiles.insert(terrain_tile_group(x, y));
    EXPECT_GT(tiles.size(), 2u) << "sea, land and air bases";
    for (int g : tiles) {
        EXPECT_GE(g, 0);
        EXPECT_LT(g, 300);
        EXPECT_FALSE(listed.count(g)) << g;
        EXPECT_TRUE(terrain.count(g)) << g;
    }

    terrain_free_height_field();
    theater_free_list();
    free_path_buffers();
}

}  // namespace
