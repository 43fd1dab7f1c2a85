// Whole-program runs over the sample theater: the world stands on its terrain.
#include "forces/ac.h"
#include "frame/memstack.h"
#include "frame/settings.h"
#include "sim/bkp.h"
#include "sim/terrain.h"
#include "sim/vmdb.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

namespace {

constexpr double DEGREES_TO_RADIANS = 0.017453292519943295;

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

TEST(World, MissingMissionFileEndsWithTheBookkeepersMessage) {
    temp_dir scratch;
    std::string game = copy_game_dir(scratch);
    std::remove((game + "/theater/tvx/train1.mis").c_str());
    program_run r = run_program_headless({.working_dir = game, .script = OPENING_KEYS + close_in_flight(300), .env = {{"TORVANE_FLY", "1"}}});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("FILE IO ERROR [BKP]. Could not open main mission file, theater/tvx/train1.mis"), std::string::npos)
        << r.out;
}

}  // namespace
