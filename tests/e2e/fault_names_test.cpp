// Whole-program runs that end on a damaged file: the report keeps its words, and the line on
// standard error names the file that is actually at fault.
#include "support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

void zero_file(const std::string& path) { write_file(path, std::string(read_file(path).size(), '\0')); }

void put_count(const std::string& path, int32_t count) {
    std::string bytes = read_file(path);
    bytes.replace(0, 4, std::string(reinterpret_cast<const char*>(&count), 4));
    write_file(path, bytes);
}

// The settings name another mission of the theater.
void fly_mission(const std::string& game, const std::string& mission) {
    std::string settings = read_file(game + "/qm_exp.dat");
    const std::string name = "cd:theater\\tvx\\" + mission;
    settings.replace(84, 80, name + std::string(80 - name.size(), '\0'));
    write_file(game + "/qm_exp.dat", settings);
}

struct fault_case {
    const char* what;
    std::function<void(const std::string& game)> damage;
    std::string out;   // the report, as it always was
    std::string err;   // the line naming the file
    std::string flight = close_in_flight(400);
    bool fly = true;   // straight into the flight; else through the Control Center, which reads the fonts
};

// The pause menu's End Mission: the scorekeeper writes the pilot file.
const std::string END_MISSION = in_flight("600 key ESC\n800 key DOWN\n850 key ENTER\n");

TEST(FaultNames, AFlightOnADamagedFileEndsNamingTheFileAtFault) {
    const fault_case cases[] = {
        {"the main mission file the settings name",
         [](const std::string& game) { zero_file(game + "/theater/tvx/train1.mis"); }, "Abnormal exit!\nerror number 100\n",
         "torvane: mission file is damaged: theater\\tvx\\train1.mis\n"},
        {"a briefing's surface entities",
         [](const std::string& game) { put_count(game + "/theater/tvx/train1.sem", 500); }, "Too many fixed surface targets\n",
         "torvane: Too many fixed surface targets: theater\\tvx\\train1.sem\n"},
        {"the cockpit view file", [](const std::string& game) { write_file(game + "/cockpit/cockpit3.vew", "1 x\n"); },
         "Error in cockpit.vew file !\n", "torvane: Error in cockpit.vew file !: cockpit/cockpit3.vew\n"},
        {"the 3D device file", [](const std::string& game) { write_file(game + "/dosrw.ini", "width=12345\nheight=7\n"); },
         "Renderware Failed to open, 1.\n", "torvane: Unable to access renderware!! render - Unknown Error !: dosrw.ini\n"},
        {"an air base file of zeros under aircraft that land",
         [](const std::string& game) {
             fly_mission(game, "active1.mis");
             zero_file(game + "/theater/tvx/tvx.abf");
         },
         "FILE IO ERROR [AC]. Bad aircraft mission file, theater/tvx/active1.acm\n",
         "torvane: FILE IO ERROR [AC]. Bad aircraft mission file, theater/tvx/active1.acm: theater/tvx/tvx.abf\n"},
        {"another picture in a font's place",
         [](const std::string& game) { write_file(game + "/bmps/euro.bmp", read_file(game + "/cockpit/aa.bmp")); },
         "Failure in reading font data\n\n", "torvane: Failure in reading font data: bmps/euro.bmp\n", CLOSING_KEYS, false},
        {"empty settings", [](const std::string& game) { write_file(game + "/qm_exp.dat", ""); },
         "FILE IO ERROR [SKP]. Bad temp pilot file name, \n",
         "torvane: FILE IO ERROR [SKP]. Bad temp pilot file name,: qm_exp.dat\n", END_MISSION},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        const std::string game = copy_game_dir(dir);
        c.damage(game);
        program_options options{.working_dir = game, .script = OPENING_KEYS + c.flight};
        if (c.fly) options.env["TORVANE_FLY"] = "1";
        const program_run r = run_program_headless(options);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        // Nothing was flown: no pilot file was made.
        EXPECT_FALSE(file_exists(game + "/pilots/tvnp0001.plt"));
    }
}

}  // namespace
