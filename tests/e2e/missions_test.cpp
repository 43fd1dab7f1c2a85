// A player's way through the missions, run by the real program: a mission chosen and flown from the
// Control Center, the flight saved from the pause menu, restored in the next run, and deleted.
#include "frame/settings.h"
#include "pilot_career.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace {

struct traced_pass {
    long pass = 0, tick = 0;
    int flight_state = 0;
    double north = 0, east = 0, altitude = 0, speed = 0;
};

std::vector<traced_pass> read_passes(const std::string& path) {
    std::vector<traced_pass> passes;
    std::istringstream in(read_file(path));
    for (std::string text; std::getline(in, text);) {
        std::istringstream f(text);
        traced_pass p;
        int skip = 0;
        f >> p.pass >> p.tick >> p.flight_state >> skip >> skip >> skip >> p.north >> p.east >> p.altitude >> p.speed;
        if (f) passes.push_back(p);
    }
    return passes;
}

settings_block_record settings_of(const std::string& game) {
    settings_block_record s{};
    const std::string bytes = read_file(game + "/qm_exp.dat");
    std::memcpy(&s, bytes.data(), std::min(bytes.size(), sizeof s));
    return s;
}

// Each click lands inside its gadget: the main page's mission button at (5, 432), the mission
// page's boxes at x 125 (instant action at y 370, saved missions at y 430), the list's first row
// at (154, 363), the corner button at (548, 406) (back on the mission page, fly on the main page)
// and the delete button at (548, 376).
const std::string TO_MISSION_PAGE = "1000 click 50 452\n";
const std::string INSTANT_ACTION = "1300 click 134 378\n";
const std::string SAVED_MISSIONS = "1300 click 134 438\n";
const std::string FIRST_ROW = "1500 click 170 370\n";
const std::string BACK = "1700 click 585 440\n";
const std::string FLY = "2000 click 585 440\n";
// In flight: Escape, the pause menu's third line (save), then its second (End Mission).
const std::string SAVE_THEN_END = "2800 key ESC\n3000 key DOWN\n3050 key DOWN\n3100 key ENTER\n3300 key UP\n3350 key ENTER\n";
constexpr const char* PTS = "/pilots/tvnp0001.pts";
constexpr const char* SAVE = "/theater/tvx/saved/00010001.sav";

TEST(PlayerMissions, FlySaveRestoreAndDeleteAsAPlayer) {
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    const std::string trace1 = dir.file("trace1.txt"), trace2 = dir.file("trace2.txt");

    // From the settings' training mission to the instant action mission, flown, saved and ended.
    program_run r = run_program_headless({.working_dir = game,
                                          .script = OPENING_KEYS + TO_MISSION_PAGE + INSTANT_ACTION + FIRST_ROW + BACK +
                                                    FLY + SAVE_THEN_END,
                                          .env = {{"TORVANE_TRACE", trace1}}});
    ASSERT_EQ(r.exit_code, 3) << r.out << r.err;
    const settings_block_record s = settings_of(game);
    EXPECT_STREQ(s.main_mission_file_name, "cd:theater\\tvx\\instant1.mis");
    EXPECT_EQ(s.mission_kind, 2);
    const std::vector<traced_pass> first = read_passes(trace1);
    ASSERT_GT(first.size(), 10u);
    // The airborne start of instant1.own: 15000 ft at 800 ft/s.
    EXPECT_NEAR(first[0].altitude, 15000.0, 1.0);
    EXPECT_NEAR(first[0].speed, 800.0, 1.0);
    EXPECT_TRUE(file_exists(game + SAVE));
    const std::string pts = read_file(game + PTS);
    EXPECT_EQ(pts.substr(0, 6), "0001\r\n");
    EXPECT_NE(pts.find("theater\\tvx.thr@hd:theater\\tvx\\saved\\00010001.sav@cd:theater\\tvx\\instant1.mis@JUN 15 1996@12:"),
              std::string::npos)
        << pts;
    EXPECT_EQ(pts.substr(pts.size() - 3), "\r\n#");
    // Nothing moves while the menus are up: the last pass is where the save was made.
    const traced_pass saved = first.back();

    // The next run flies the saved mission: it starts where the save was, one first frame of 0.1 s on.
    r = run_program_headless({.working_dir = game,
                              .script = OPENING_KEYS + TO_MISSION_PAGE + SAVED_MISSIONS + FIRST_ROW + BACK + FLY +
                                        "2800 close\n",
                              .env = {{"TORVANE_TRACE", trace2}}});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const std::vector<traced_pass> second = read_passes(trace2);
    ASSERT_FALSE(second.empty());
    const double moved = std::hypot(second[0].north - saved.north, second[0].east - saved.east,
                                    static_cast<double>(second[0].altitude - saved.altitude));
    EXPECT_LE(moved, saved.speed * 0.1 + 1.0) << saved.north << " " << second[0].north;
    EXPECT_NEAR(second[0].speed, saved.speed, 5.0);

    // A third deletes it. Choosing it and going back starts and ends the simulation without a
    // flight, which leaves the pilot file as it was.
    const std::string plt = unflown_pilot();
    write_file(game + "/pilots/tvnp0001.plt", plt);
    r = run_program_headless({.working_dir = game,
                              .script = OPENING_KEYS + TO_MISSION_PAGE + SAVED_MISSIONS + FIRST_ROW + BACK +
                                        "1900 click 50 452\n2100 click 585 390\n2300 close\n"});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_FALSE(file_exists(game + SAVE));
    EXPECT_EQ(read_file(game + PTS), "0001\r\n#") << "the counter stays";
    EXPECT_EQ(read_file(game + "/pilots/tvnp0001.plt"), plt);
}

}  // namespace
