// Whole-program runs over the sample theater: the world stands on its terrain.
#include "control_center/theater.h"
#include "forces/ac.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/settings.h"
#include "maps/map.h"
#include "sim/bkp.h"
#include "sim/mission_file.h"
#include "sim/terrain.h"
#include "sim/vmdb.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <sstream>

namespace {

constexpr double DEGREES_TO_RADIANS = 0.017453292519943295;

// The generated data set read in place through the game's own readers.
struct sample_world : ::testing::Test {
    std::unique_ptr<scoped_chdir> in;
    fatal_guard guard;
    void SetUp() override {
        in = std::make_unique<scoped_chdir>(TORVANE_GAME_DIR);
        // Pictures and path buffers an earlier test left behind belong to the memory table that
        // is started afresh here: forget them rather than free them into it.
        image_reset_slots();
        map_free_icons();
        for (auto& buffer : path_buffers) buffer = nullptr;
        init_memstack();
        std::memset(&settings_block, 0, sizeof settings_block);
        world_tables = {};
        air_base_table = {};
    }
    void TearDown() override {
        map_free_icons();
        theater_free_list();
        terrain_free_height_field();
        free_path_buffers();
        world_tables = {};
        air_base_table = {};
        in.reset();
    }
    // The main mission files the current theater lists, one a line.
    std::vector<std::string> theater_missions() const {
        std::vector<std::string> names;
        std::istringstream section(theater_list[static_cast<size_t>(selected_theater)]->mission_section);
        for (std::string line; std::getline(section, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) names.push_back(line);
        }
        return names;
    }
};
using SampleWorld = sample_world;

TEST_F(SampleWorld, TheaterMissionsAndModels) {
    theater_init_list();
    ASSERT_EQ(selected_theater, 0);
    EXPECT_STREQ(settings_block.theater_file_name, "theater\\tvx.thr");
    EXPECT_STREQ(path_buffers[0], "cd:theater\\tvx\\tvx.grp");
    EXPECT_STREQ(theater_list[0]->saved_dir, "hd:theater\\tvx\\saved\\");
    EXPECT_TRUE(file_exists(resolve_path(theater_list[0]->picture)));
    std::vector<std::string> missions = theater_missions();
    ASSERT_EQ(missions.size(), 9u);

    std::string kinds;
    for (const std::string& mission : missions) {
        SCOPED_TRACE(mission);
        std::string text = read_file(resolve_path(mission.c_str()));
        ASSERT_FALSE(text.empty());
        // Every line ends in CR LF, as the Control Center's scans need.
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
            ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << "bare line feed at " << at;
        size_t kind_line = text.find("\r\n") + 2;
        kinds += text.substr(kind_line, 1);
        size_t rank_line = text.find("\r\n", kind_line) + 2;
        std::string rank = text.substr(rank_line, text.find(' ', rank_line) - rank_line);
        EXPECT_TRUE(rank == "captain" || rank == "colonel" || rank == "major" || rank == "lieutenant" ||
                    rank == "lt_colonel" || rank == "general")
            << rank;
        EXPECT_LT(text.find('^'), text.find("\r\n#\r\n"));

        std::strcpy(settings_block.main_mission_file_name, mission.c_str());
        bkp_init();
        EXPECT_GT(mission_start_time, 0.0f);
        EXPECT_LT(mission_start_time, SECONDS_PER_DAY);
        for (int n = MISSION_OWNSHIP_FILE; n <= MISSION_RWB3; ++n) {
            mission_file_reader file("OS");
            std::string name = file.file_name(n);
            EXPECT_FALSE(name.empty()) << n;
            // The surface entity and aircraft mission files arrive with the other forces.
            if (n == MISSION_OWNSHIP_FILE || n == MISSION_AIR_BASE_FILE || n == MISSION_VM_DATABASE_FILE) {
                EXPECT_TRUE(file_exists(resolve_path(name.c_str()))) << name;
            }
        }
    }
    EXPECT_NE(kinds.find('T'), std::string::npos);
    EXPECT_NE(kinds.find('A'), std::string::npos);
    EXPECT_NE(kinds.find('I'), std::string::npos);

    // A record for every model the mission files and the weapons name.
    std::vector<int32_t> ids = {0, 1, 416, 300, 301, 302};
    for (int32_t id = 200; id <= 215; ++id) ids.push_back(id);
    for (int32_t id : ids) EXPECT_TRUE(vm_record_exists(id)) << id;
    EXPECT_STREQ(world_tables.vm_records[0].name, "NOTGT");
    for (float v : world_tables.vm_records[0].vulnerability) EXPECT_EQ(v, 0.0f);
    EXPECT_EQ(world_tables.vm_records[world_tables.vm_index[1]].station_count, VM_STATIONS);
}

TEST_F(SampleWorld, HeightFieldHasSeaMountainsAndLevelAirBases) {
    theater_init_list();
    terrain_load_height_field();
    terrain_grid_size c = terrain_grid(2);
    ASSERT_GT(c.columns, 2);
    ASSERT_GT(c.rows, 2);
    // The flying area, cells a side, without the margin.
    const double span = (c.columns - 2) * TERRAIN_CELL;
    float highest = 0.0f, lowest = 1e9f;
    for (double north = 0.0; north < span; north += 3000.0)
        for (double east = 0.0; east < span; east += 3000.0) {
            float h = terrain_ground_height(north, east);
            highest = std::max(highest, h);
            lowest = std::min(lowest, h);
        }
    EXPECT_EQ(lowest, 0.0f);     // the sea
    EXPECT_GT(highest, 6000.0f);  // the mountains
    EXPECT_EQ(terrain_ground_height(1000.0, 1000.0), 0.0f);   // the south-west corner lies in the sea

    ac_read_air_base_file("cd:theater\\tvx\\tvx.abf");
    ASSERT_GE(air_base_table.count, 2);
    for (int i = 0; i < air_base_table.count; ++i) {
        const air_base_record& base = air_base_table.bases[i];
        SCOPED_TRACE(base.name);
        float ground = terrain_ground_height(base.north, base.east);
        EXPECT_GT(ground, 0.0f);
        EXPECT_NEAR(-base.down, ground, 1.0f);   // the file's elevation is the ground's
        for (int k = 0; k < base.runway_count; ++k) {
            const runway_record& runway = base.runways[k];
            double heading = runway.heading * DEGREES_TO_RADIANS;
            for (double along = 0.0; along <= runway.runway_length; along += runway.runway_length / 8.0)
                EXPECT_NEAR(terrain_ground_height(runway.north + along * std::cos(heading),
                                                  runway.east + along * std::sin(heading)),
                            ground, 1.0f)
                    << runway.name << " " << along;
        }
    }
}

TEST(World, FlightStandsOnTheSampleTerrain) {
    temp_dir dir;
    std::string trace = dir.file("trace.txt");
    program_run r = run_program_headless(
        {.script = OPENING_KEYS + close_in_flight(300), .env = {{"TORVANE_FLY", "1"}, {"TORVANE_TRACE", trace}}});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "Have A Nice Day\n");

    // The ground under every traced position, read from the generated height field.
    init_memstack();
    std::string field = read_file(std::string(TORVANE_GAME_DIR) + "/theater/tvx/tvx.grp");
    ASSERT_GT(field.size(), 24u);
    char* image = static_cast<char*>(mmalloc(field.size()));
    std::memcpy(image, field.data(), field.size());
    terrain_use_image(image, static_cast<int32_t>(field.size()), "tvx.grp");
    std::istringstream lines(read_file(trace));
    std::string line;
    std::vector<std::vector<double>> passes;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<double> v;
        for (double x; fields >> x;) v.push_back(x);
        ASSERT_EQ(v.size(), 13u);
        double north = v[6], east = v[7], altitude = v[8];
        EXPECT_GE(altitude, terrain_ground_height(north, east) - 0.01) << line;
        passes.push_back(v);
    }
    ASSERT_GT(passes.size(), 50u);

    // The sample mission starts on the ground, lined up on the home base's main runway: the
    // ownship stands on the land there at its gear height, not on the sea at the map's corner.
    {
        scoped_chdir in(TORVANE_GAME_DIR);
        std::memset(&settings_block, 0, sizeof settings_block);
        vm_load_database("cd:theater\\tvx\\tvx.vmd");
        ac_read_air_base_file("cd:theater\\tvx\\tvx.abf");
    }
    float gear = world_tables.vm_records[vm_index_of(1)].gear_height;
    ASSERT_GT(gear, 0.0f);
    ASSERT_GE(air_base_table.count, 1);
    ASSERT_GE(air_base_table.bases[0].runway_count, 1);
    const runway_record& runway = air_base_table.bases[0].runways[0];
    const std::vector<double>& first = passes.front();
    double north = first[6], east = first[7], altitude = first[8];
    double heading = runway.heading * DEGREES_TO_RADIANS;
    double dn = north - runway.north, de = east - runway.east;
    double along = dn * std::cos(heading) + de * std::sin(heading);
    double across = -dn * std::sin(heading) + de * std::cos(heading);
    EXPECT_GT(along, 0.0) << line;
    EXPECT_LT(along, runway.runway_length) << line;
    EXPECT_LT(std::fabs(across), runway.runway_width * 0.5) << line;
    float ground = terrain_ground_height(north, east);
    EXPECT_GT(ground, 50.0f);
    EXPECT_NEAR(altitude, ground + gear, 0.01);
    EXPECT_EQ(first[5], 1.0);   // active
    EXPECT_NEAR(first[9], 0.0, 0.01);   // standing still
    air_base_table = {};
    world_tables = {};
    terrain_free_height_field();
}

TEST(World, MissingHeightFieldEndsInTheReport) {
    temp_dir scratch;
    std::string game = copy_game_dir(scratch);
    std::remove((game + "/theater/tvx/tvx.grp").c_str());
    program_run r = run_program_headless(
        {.working_dir = game, .args = {"-v"}, .script = OPENING_KEYS + close_in_flight(300), .env = {{"TORVANE_FLY", "1"}}});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("Failed to load .GRP'"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("theater\\tvx\\tvx.grp"), std::string::npos) << r.out;
}

// The theater's missions are read before any flight, so a listed mission that is missing ends the
// run there, naming the file.
TEST(World, MissingMissionFileEndsInTheReportBeforeTheFlight) {
    temp_dir scratch;
    std::string game = copy_game_dir(scratch);
    std::remove((game + "/theater/tvx/train1.mis").c_str());
    program_run r = run_program_headless(
        {.working_dir = game, .args = {"-v"}, .script = OPENING_KEYS + close_in_flight(300), .env = {{"TORVANE_FLY", "1"}}});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("Mission file not found"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("File Name - theater\\tvx\\train1.mis"), std::string::npos) << r.out;
}

}  // namespace
