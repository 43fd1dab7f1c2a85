// Whole-program runs that end on a damaged file: the report keeps its words, and the line on
// standard error names the file that is actually at fault, and for a name read from another file,
// that file too.
#include "formats/pictures.h"
#include "frame/settings.h"
#include "support.h"

#include <cstddef>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

void zero_file(const std::string& path) { write_file(path, std::string(read_file(path).size(), '\0')); }

void put_count(const std::string& path, int32_t count) {
    std::string bytes = read_file(path);
    bytes.replace(0, 4, std::string(reinterpret_cast<const char*>(&count), 4));
    write_file(path, bytes);
}

// The first `from` in the file becomes `to`.
void replace_first(const std::string& path, const std::string& from, const std::string& to) {
    std::string bytes = read_file(path);
    const size_t at = bytes.find(from);
    if (at == std::string::npos) {
        ADD_FAILURE() << from << " is not in " << path;
        return;
    }
    write_file(path, bytes.replace(at, from.size(), to));
}

// The settings name another mission of the theater.
void fly_mission(const std::string& game, const std::string& mission) {
    std::string settings = read_file(game + "/qm_exp.dat");
    const std::string name = "cd:theater\\tvx\\" + mission;
    settings.replace(84, 80, name + std::string(80 - name.size(), '\0'));
    write_file(game + "/qm_exp.dat", settings);
}

// The settings name another pilot file.
void fly_pilot(const std::string& game, const std::string& pilot_file) {
    std::string settings = read_file(game + "/qm_exp.dat");
    settings.replace(offsetof(settings_block_record, pilot_file_path), 80, pilot_file + std::string(80 - pilot_file.size(), '\0'));
    write_file(game + "/qm_exp.dat", settings);
}

struct fault_case {
    const char* what;
    std::function<void(const std::string& game)> damage;
    std::string out;   // the exit report on standard output, in its usual form
    std::string err;   // the line naming the file
    std::string flight = close_in_flight(400);
    bool fly = true;   // straight into the flight; else through the Control Center, which reads the fonts
};

// A case run in a fresh copy of the game ends with the report and the line, and makes no pilot file.
void expect_report(const fault_case& c) {
    SCOPED_TRACE(c.what);
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    c.damage(game);
    program_options options{.working_dir = game, .script = OPENING_KEYS + c.flight};
    if (c.fly) options.env.insert_or_assign("TORVANE_FLY", std::string("1"));
    const program_run r = run_program_headless(options);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_FALSE(file_exists(game + "/pilots/tvnp0001.plt"));
}

// The pause menu's End Mission: the scorekeeper writes the pilot file.
const std::string END_MISSION = in_flight("600 key ESC\n800 key DOWN\n850 key ENTER\n");

TEST(FaultNames, AFlightOnADamagedFileEndsNamingTheFileAtFault) {
    const fault_case cases[] = {
        {"the main mission file the settings name",
         [](const std::string& game) { zero_file(game + "/theater/tvx/train1.mis"); }, "Abnormal exit!\nerror number 100\n",
         "torvane: mission file is damaged: theater\\tvx\\train1.mis, named by qm_exp.dat\n"},
        {"a briefing's surface entities",
         [](const std::string& game) { put_count(game + "/theater/tvx/train1.sem", 500); }, "Too many fixed surface targets\n",
         "torvane: Too many fixed surface targets: theater\\tvx\\train1.sem, named by theater/tvx/train1.mis\n"},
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
         "torvane: FILE IO ERROR [AC]. Bad aircraft mission file, theater/tvx/active1.acm: theater/tvx/tvx.abf, named by "
         "theater/tvx/active1.mis\n"},
        {"another picture in a font's place",
         [](const std::string& game) { write_file(game + "/bmps/euro.bmp", read_file(game + "/cockpit/aa.bmp")); },
         "Failure in reading font data\n\n", "torvane: Failure in reading font data: bmps/euro.bmp\n", CLOSING_KEYS, false},
        {"empty settings", [](const std::string& game) { write_file(game + "/qm_exp.dat", ""); },
         "FILE IO ERROR [SKP]. Bad temp pilot file name, \n",
         "torvane: FILE IO ERROR [SKP]. Bad temp pilot file name,: qm_exp.dat\n"
         "torvane: Settings file of 0 bytes, not 728, kept as qm_exp.bad and the defaults used: qm_exp.dat\n",
         END_MISSION},
        {"a pilot file outside the game folder", [](const std::string& game) { fly_pilot(game, "hd:..\\tvnp0001.plt"); },
         "FILE IO ERROR [SKP]. Could not open temp pilot scoring file, ..\\tvnp0001.TMP\n",
         "torvane: FILE IO ERROR [SKP]. Could not open temp pilot scoring file, ..\\tvnp0001.TMP, named by qm_exp.dat\n",
         END_MISSION},
    };
    for (const auto& c : cases) expect_report(c);
}

// A cockpit mask of the panel's size, all 3D window but for the row-0 pixels given (column, colour).
std::string mask_with(const std::vector<std::pair<int, uint8_t>>& pixels) {
    std::vector<uint8_t> mask(640 * 240, 0);
    for (const auto& [x, colour] : pixels) mask[static_cast<size_t>(x)] = colour;
    return bmp8_bytes(640, 240, mask, grey_palette());
}

TEST(FaultNames, ANameReadFromAFileIsNamedWithTheFileThatHeldIt) {
    const fault_case cases[] = {
        {"a garbled mission name in the settings", [](const std::string& game) { fly_mission(game, "|rain1.mis"); },
         "File Not Found\nFile Name - theater\\tvx\\|rain1.mis\n",
         "torvane: Mission file not found: theater\\tvx\\|rain1.mis, named by qm_exp.dat\n"},
        {"a garbled mission name in the theater file",
         [](const std::string& game) { replace_first(game + "/theater/tvx.thr", "train2.mis", "tr%in2.mis"); },
         "File Not Found\nFile Name - theater\\tvx\\tr%in2.mis\n",
         "torvane: Mission file not found: theater\\tvx\\tr%in2.mis, named by theater/tvx.thr\n"},
        {"a garbled height field name in the theater file",
         [](const std::string& game) { replace_first(game + "/theater/tvx.thr", "tvx.grp", "tvz.grp"); },
         "File Not Found\nFile Name - theater\\tvx\\tvz.grp\n",
         "torvane: Failed to load .GRP': theater\\tvx\\tvz.grp, named by theater/tvx.thr\n"},
        {"a garbled ownship file name in the main mission file",
         [](const std::string& game) { replace_first(game + "/theater/tvx/train1.mis", "train1.own", "trai%1.own"); },
         "File Not Found\nFile Name - theater\\tvx\\trai%1.own\n",
         "torvane: ownship file not found: theater\\tvx\\trai%1.own, named by theater/tvx/train1.mis\n"},
        {"a garbled model database name in the main mission file",
         [](const std::string& game) { replace_first(game + "/theater/tvx/train1.mis", "tvx.vmd", "tvx.vm%"); },
         "FILE IO ERROR [BKP]. Could not open VM database file, theater/tvx/tvx.vm%\n",
         "torvane: FILE IO ERROR [BKP]. Could not open VM database file, theater/tvx/tvx.vm%, named by "
         "theater/tvx/train1.mis\n"},
        // The '#' that ends the summary comes a line early: every name after it moves one line down,
        // and the aircraft file is read as the surface entities.
        {"a '#' inside the main mission file's summary",
         [](const std::string& game) { replace_first(game + "/theater/tvx/train1.mis", "Training flight", "Training fli#ht"); },
         "Too many moving surface targets\n",
         "torvane: Too many moving surface targets: theater\\tvx\\train1.acm, named by theater/tvx/train1.mis\n"},
        {"a garbled picture name in the cockpit view file",
         [](const std::string& game) { replace_first(game + "/cockpit/cockpit3.vew", "c_right_u.bmp", "c_righd_u.bmp"); },
         "File Not Found\nFile Name - cockpit\\c_righd_u.bmp\n",
         "torvane: image file not found: cockpit\\c_righd_u.bmp, named by cockpit/cockpit3.vew\n"},
        {"a garbled model name in the group file",
         [](const std::string& game) { replace_first(game + "/theater/tvx/tiles3.grp", " wreck,", " wzeck,"); },
         "Failed to load clump, wzeck.rwx\n",
         "torvane: Failed to load clump: model script wzeck.rwx: not found on the search path (kit error 13), named by "
         "theater/tvx/tiles3.grp\n"},
        {"a colour no cockpit element has in a mask",
         [](const std::string& game) { write_file(game + "/cockpit/front_um.bmp", mask_with({{5, 1}})); },
         "Abnormal exit!\nerror number 207\n",
         "torvane: Val not found in table, so invalid colour in mask!: cockpit/front_um.bmp, named by "
         "cockpit/cockpit3.vew\n"},
        // An element run of one pixel borrows the next, which is 3D window: the row covers 641.
        {"a mask row its commands do not cover",
         [](const std::string& game) { write_file(game + "/cockpit/front_um.bmp", mask_with({{4, 2}})); },
         "Abnormal exit!\nerror number 299\n",
         "torvane: Quo debug error: Linecount=641, i=0: cockpit/front_um.bmp, named by cockpit/cockpit3.vew\n"},
    };
    for (const auto& c : cases) expect_report(c);
}

}  // namespace
