// Whole-program runs over the sample theater: the world stands on its terrain.
#include "frame/memstack.h"
#include "sim/terrain.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace {

const std::string OPENING = "10 key ENTER\n30 key ENTER\n";

TEST(World, FlightStandsOnTheSampleTerrain) {
    temp_dir dir;
    std::string trace = dir.file("trace.txt");
    program_run r = run_program_headless(
        {.script = OPENING + "300 close\n", .env = {{"TORVANE_FLY", "1"}, {"TORVANE_TRACE", trace}}});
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
    int count = 0;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<double> v;
        for (double x; fields >> x;) v.push_back(x);
        ASSERT_EQ(v.size(), 13u);
        double north = v[6], east = v[7], altitude = v[8];
        EXPECT_GE(altitude, terrain_ground_height(north, east) - 0.01) << line;
        ++count;
    }
    EXPECT_GT(count, 50);
    terrain_free_height_field();
}

TEST(World, MissingHeightFieldEndsInTheReport) {
    temp_dir scratch;
    std::string game = copy_game_dir(scratch);
    std::remove((game + "/theater/tvx/tvx.grp").c_str());
    program_run r = run_program_headless(
        {.working_dir = game, .args = {"-v"}, .script = OPENING + "300 close\n", .env = {{"TORVANE_FLY", "1"}}});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("Failed to load .GRP'"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("theater\\tvx\\tvx.grp"), std::string::npos) << r.out;
}

TEST(World, MissingMissionFileEndsWithTheBookkeepersMessage) {
    temp_dir scratch;
    std::string game = copy_game_dir(scratch);
    std::remove((game + "/theater/tvx/train1.mis").c_str());
    program_run r = run_program_headless({.working_dir = game, .script = OPENING + "300 close\n", .env = {{"TORVANE_FLY", "1"}}});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("FILE IO ERROR [BKP]. Could not open main mission file, theater/tvx/train1.mis"), std::string::npos)
        << r.out;
}

}  // namespace
