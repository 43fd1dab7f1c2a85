// Whole-program flights over data files holding values at the edge of what their readers take:
// a texture's largest info header, a mission's start hour beyond any day, a save's clock.
#include "pilot_career.h"
#include "support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr const char* TRAIN1 = "/theater/tvx/train1.mis";

// The sample mission (train1.mis, as the settings name it) flown straight away, dumped a while
// into the flight, the window closed.
program_run fly_dumping(const std::string& game, const std::string& dumps) {
    fs::create_directories(dumps);
    return run_program_headless({.working_dir = game,
                                 .script = OPENING_KEYS + in_flight("300 dump flight\n") + close_in_flight(320),
                                 .env = {{"TORVANE_FLY", "1"}, {"TORVANE_DUMP_DIR", dumps}}});
}

TEST(ReadBounds, ATextureWithTheLargestInfoHeaderIsReadWhole) {
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    // The fighter's tail: a 24-bit picture, whose info header now claims 1022 bytes; the pixels
    // still start where the file header says.
    std::string tail = read_file(game + "/textures/f16ttail.bmp");
    ASSERT_EQ(tail.substr(14, 4), std::string("\x28\0\0\0", 4));
    tail.replace(14, 4, std::string("\xfe\x03\0\0", 4));
    write_file(game + "/textures/f16ttail.bmp", tail);
    const program_run r = fly_dumping(game, dir.file("dumps"));
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "Have A Nice Day\n");
    EXPECT_EQ(r.err, "");
}

TEST(ReadBounds, AStartHourBeyondAnyDayIsThatHourOfItsDay) {
    // 2147483647 hours are 89478485 days and 7 hours: the flight looks as one that starts at 7:30.
    std::string flights[2];
    int i = 0;
    for (const char* start : {"2147483647 30 0", "7 30 0"}) {
        SCOPED_TRACE(start);
        temp_dir dir;
        const std::string game = copy_game_dir(dir);
        std::string mission = read_file(game + TRAIN1);
        const size_t line5 = mission.find("\r\n9 30 0\r\n");
        ASSERT_NE(line5, std::string::npos);
        mission.replace(line5 + 2, 6, start);
        write_file(game + TRAIN1, mission);
        const program_run r = fly_dumping(game, dir.file("dumps"));
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        EXPECT_EQ(r.err, "");
        flights[i++] = read_file(dir.file("dumps/flight.bmp"));
    }
    EXPECT_FALSE(flights[0].empty());
    EXPECT_TRUE(flights[0] == flights[1]) << "the same time of day";
}

TEST(ReadBounds, ASaveWhoseClockNoDayHoldsIsRefusedNamingIt) {
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    // A flight saved from the pause menu, then ended.
    const program_run saved = run_program_headless({.working_dir = game, .script = OPENING_KEYS + FLY_SAVE_AND_END});
    ASSERT_EQ(saved.exit_code, 3) << saved.out << saved.err;
    const std::string save = game + "/theater/tvx/saved/00010001.sav";
    std::string bytes = read_file(save);
    const size_t section = bytes.find("\nBOOKKEEPER_SAVE\n");
    ASSERT_NE(section, std::string::npos);
    // The world tables' time of day, 8728 bytes into the bookkeeper's block, becomes 1e30 seconds.
    const float far = 1e30f;
    bytes.replace(section + 17 + 8728, sizeof far, reinterpret_cast<const char*>(&far), sizeof far);
    write_file(save, bytes);
    // The missions button, the saved-missions box, the save's row, back, and the fly button.
    const program_run r = run_program_headless(
        {.working_dir = game,
         .script = OPENING_KEYS + "1000 click 50 452\n1300 click 134 438\n1500 click 170 370\n1700 click 585 440\n" +
                   "2000 click 585 440\n2800 close\n"});
    EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
    EXPECT_EQ(r.out, "FILE IO ERROR [BKP]. Mission restore file is damaged, theater/tvx/saved/00010001.sav\n");
}

}  // namespace
