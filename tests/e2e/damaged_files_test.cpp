// Whole-program runs over damaged data files: the report as it stands, then one line on standard
// error that names the file at fault.
#include "support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

void cut_file(const std::string& path, size_t keep) { write_file(path, read_file(path).substr(0, keep)); }

// Every line of every mission file that ends in `suffix` becomes `replacement`.
void replace_mission_lines(const std::string& game, const std::string& suffix, const std::string& replacement) {
    for (const auto& entry : fs::directory_iterator(game + "/theater/tvx")) {
        if (entry.path().extension() != ".mis") continue;
        std::istringstream in(read_file(entry.path().string()));
        std::string out;
        for (std::string line; std::getline(in, line);) {
            const std::string bare = line.ends_with("\r") ? line.substr(0, line.size() - 1) : line;
            out += (bare.ends_with(suffix) ? replacement + "\r" : line) + "\n";
        }
        write_file(entry.path().string(), out);
    }
}

// The line of the generated fighter's script that names its tail texture.
int texture_line(const std::string& game) {
    std::istringstream in(read_file(game + "/scripts/fighter.rwx"));
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.find("texture f16ttail") != std::string::npos) return number;
    }
    return 0;
}

struct damage_case {
    const char* label;
    std::function<void(const std::string& game)> damage;
    bool fly;               // the run flies the sample mission; else it stops in the Control Center
    std::string out;        // the report, as it always was
    std::string err;        // the player's line; a regular expression
};

TEST(DamagedFiles, EachRunEndsWithTheReportAndALineNamingTheFile) {
    const std::string escape_name = "cd:theater\\tvx\\..\\..\\x\\evil\x1b[31m.own";
    const damage_case cases[] = {
        {"height field", [](const std::string& game) { cut_file(game + "/theater/tvx/tvx.grp", 100); }, true,
         "Abnormal exit!\nerror number 100\n",
         R"(torvane: terrain - damaged \.GRP file: theater\\tvx\\tvx\.grp, named by theater/tvx\.thr)"},
        {"group file",
         [](const std::string& game) {
             for (int level = 0; level < 4; ++level)
                 write_file(game + "/theater/tvx/tiles" + std::to_string(level) + ".grp", "*T\r\n9999 = fighter\r\n");
         },
         true, "Abnormal exit!\nerror number 100\n",
         R"(torvane: group - group number out of range in \.grp file: theater\\tvx\\tiles[0-3]\.grp)"
         R"(, named by theater/tvx/train1\.mis)"},
        {"object list index",
         [](const std::string& game) { write_file(game + "/theater/tvx/tvx.obj", "0, 2, 20 = 500:0.5\r\n16, 0, 10 = 601:0\r\n"); },
         true, "Abnormal exit!\nerror number 106\n",
         R"(torvane: object - Increase object_list_max: theater\\tvx\\tvx\.obj, named by theater/tvx\.thr)"},
        {"object list missing", [](const std::string& game) { fs::remove(game + "/theater/tvx/tvx.obj"); }, true,
         "File Not Found\nFile Name - theater\\tvx\\tvx.obj\n",
         R"(torvane: object - open object list failed: theater\\tvx\\tvx\.obj, named by theater/tvx\.thr)"},
        {"font", [](const std::string& game) { write_file(game + "/bmps/euro.dat", "A 1\n"); }, false,
         "Failure in reading font data\n\n", R"(torvane: Failure in reading font data: bmps/euro\.dat)"},
        {"picture", [](const std::string& game) { cut_file(game + "/fmv/scene.bmp", 3000); }, false,
         "Error in BMP file (fmv\\scene.bmp)\n", R"(torvane: Load corrupt: fmv\\scene\.bmp)"},
        {"texture", [](const std::string& game) { cut_file(game + "/textures/f16ttail.bmp", 100); }, true,
         "Failed to load clump, fighter.rwx\n",
         R"(torvane: Failed to load clump: texture f16ttail \(textures/f16ttail\.bmp\) named by fighter\.rwx line )" +
             std::to_string(texture_line(TORVANE_GAME_DIR)) +
             R"(: damaged image: cut short, or of a compression that is not read \(kit error 10\))"},
        {"theater", [](const std::string& game) { write_file(game + "/theater/tvx.thr", "garbage\n"); }, false,
         "No Theater Files Found in Theaters Directory!\n",
         R"(torvane: theater - damaged theater file \(no header lines or no two '#'\): theater\\tvx\.thr)"},
        // The flight's mission is read for its briefing map first, as choosing it in the Control
        // Center does, so the briefing's reader is the one that refuses the name.
        {"mission file naming a file outside the tree, with an escape sequence",
         [&](const std::string& game) { replace_mission_lines(game, ".own", escape_name); }, true,
         "File Not Found\nFile Name - theater\\tvx\\..\\..\\x\\evil\\x1b[31m.own\n",
         R"(torvane: ownship file not found: theater\\tvx\\\.\.\\\.\.\\x\\evil\\x1b\[31m\.own)"
         R"(, named by theater/tvx/train1\.mis)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        temp_dir dir;
        const std::string game = copy_game_dir(dir);
        c.damage(game);
        program_options options{.working_dir = game, .script = OPENING_KEYS + close_in_flight(400)};
        if (c.fly) options.env["TORVANE_FLY"] = "1";
        program_run r = run_program_headless(options);
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_EQ(r.out, c.out);
        EXPECT_TRUE(std::regex_match(r.err, std::regex(c.err + "\n"))) << r.err;
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << "an escape sequence reached the terminal";
    }
}

}  // namespace
