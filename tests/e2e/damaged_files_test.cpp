// Whole-program runs over damaged data files: the report as it stands, then one line on standard
// error that names the file at fault; and a career's files damaged every way, losing no pilot.
#include "control_center/pilot_file.h"
#include "flight_trace.h"
#include "pilot_career.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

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
    std::string out;        // the exit report on standard output, in its usual form
    std::string err;        // the player's line; a regular expression
    bool out_pattern = false;   // `out` is a regular expression too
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
        // A ground texture, read when the ground first shows it, is looked at with the first cell's
        // model that names it, before the flight.
        {"ground texture", [](const std::string& game) { cut_file(game + "/textures/road03b.bmp", 100); }, true,
         R"(Failed to load clump, cell[0-9]+\.rwx\n)",
         R"(torvane: Failed to load clump: texture road03b \(textures/road03b\.bmp\) named by cell[0-9]+\.rwx line )"
         R"([0-9]+: damaged image: cut short, or of a compression that is not read \(kit error 10\))",
         true},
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
        if (c.out_pattern) {
            EXPECT_TRUE(std::regex_match(r.out, std::regex(c.out))) << r.out;
        } else {
            EXPECT_EQ(r.out, c.out);
        }
        EXPECT_TRUE(std::regex_match(r.err, std::regex(c.err + "\n"))) << r.err;
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << "an escape sequence reached the terminal";
    }
}

// The four frames of a ground texture, as the ground's models name them: the river's, which the
// instant-action flight started over the sea south-west of the coast first draws some 55 s in.
const char* const RIVER_FRAMES[] = {"river5", "river5b", "river5c", "river5d"};

void start_over_the_sea(const std::string& game) {
    start_ownship_flying_at(game, "instant1", 270000.0, 270000.0, 5000.0f, 45.0f, 1000.0f, 3000.0f);
}

// The report's verbose part begins with the raise's message and file; the plain report, for the
// player, follows the line of dashes.
struct verbose_report {
    std::string head, plain;
};

verbose_report split_report(const std::string& out) {
    const std::string dashes = std::string(76, '-') + "\n";
    const size_t file_line = out.find("\nFile Name - "), plain = out.find(dashes);
    if (file_line == std::string::npos || plain == std::string::npos) return {out, ""};
    return {out.substr(0, out.find('\n', file_line + 1) + 1), out.substr(plain + dashes.size())};
}

// A file the flight would first read well into it (a ground texture as the ground first shows it,
// a model as the first bomb makes a crater) is looked at before the flight: the program ends
// before the flight's first pass, with a report that names that file and what it holds, not
// another.
TEST(DamagedFiles, AFileTheFlightWouldFirstReadLateEndsItBeforeItsFirstPass) {
    // FRAME stands for the frame looked at first, whichever of the four it is; CELL for the first
    // cell's model that names it.
    const std::string cut_texture = "Failed to load clump: texture FRAME (textures/FRAME.bmp) named by CELL.rwx line "
                                    "LINE: damaged image: cut short, or of a compression that is not read (kit error 10)";
    const std::string no_texture =
        "Failed to load clump: texture FRAME named by CELL.rwx line LINE: not found on the search path (kit error 43)";
    const auto escaped = [](const std::string& text) {
        const std::string quoted = std::regex_replace(text, std::regex(R"([().\\])"), R"(\$&)");
        return std::regex_replace(std::regex_replace(quoted, std::regex("CELL"), "cell[0-9]+"), std::regex("LINE"), "[0-9]+");
    };
    const struct {
        const char* label;
        std::function<void(const std::string& game)> damage;
        std::function<void(settings_block_record&)> loadout;
        std::string script;      // from the flight's start
        std::string head;        // the verbose part's message and file; a regular expression
        std::string plain;       // the plain report; a regular expression
        std::string err;         // the player's line; a regular expression
    } cases[] = {
        {"a ground texture cut short",
         [](const std::string& game) {
             start_over_the_sea(game);
             for (const char* frame : RIVER_FRAMES) cut_file(game + "/textures/" + frame + ".bmp", 100);
         },
         nullptr, "8000 close\n", escaped(cut_texture + "\nFile Name - CELL.rwx\n"), escaped("Failed to load clump, CELL.rwx\n"),
         "torvane: " + escaped(cut_texture)},
        {"a ground texture missing",
         [](const std::string& game) {
             start_over_the_sea(game);
             for (const char* frame : RIVER_FRAMES) fs::remove(game + "/textures/" + frame + ".bmp");
         },
         nullptr, "8000 close\n", escaped(no_texture + "\nFile Name - CELL.rwx\n"), escaped("Failed to load clump, CELL.rwx\n"),
         "torvane: " + escaped(no_texture)},
        // Autopilot, the air-to-ground weapon and a bomb released at 3000 ft: the crater would be
        // read as the bomb meets the ground. The bombs' own groups name the crater too, and those
        // are read at the start: here the group of the craters made in flight names a model of its
        // own.
        {"a model read in flight",
         [](const std::string& game) {
             std::string own = read_file(game + "/theater/tvx/instant1.own");
             const float altitude = 3000.0f;
             std::memcpy(&own[16], &altitude, 4);
             write_file(game + "/theater/tvx/instant1.own", own);
             for (int level = 0; level < 4; ++level) {
                 const std::string groups = game + "/theater/tvx/tiles" + std::to_string(level) + ".grp";
                 std::string text = read_file(groups);
                 write_file(groups, text.replace(text.find("2000 = crater"), 13, "2000 = pit"));
             }
             std::string crater = read_file(game + "/scripts/crater.rwx");
             write_file(game + "/scripts/pit.rwx", crater.replace(crater.find("cylinder"), 8, "cylindr"));
         },
         [](settings_block_record& s) {
             s.loadout_changed = 1;
             for (store_station_entry& e : s.loadout_block) e = {6, 1};
         },
         "100 key a\n300 key 4\n400 key ENTER\n3000 close\n",
         R"(Failed to load clump: model script pit\.rwx \(scripts/pit\.rwx\) line 5: unknown keyword \(kit error 4\))"
         R"(\nFile Name - pit\.rwx\n)",
         R"(Failed to load clump, pit\.rwx\n)",
         R"(torvane: Failed to load clump: model script pit\.rwx \(scripts/pit\.rwx\) line 5: unknown keyword )"
         R"(\(kit error 4\), named by theater/tvx/tiles[0-3]\.grp)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        temp_dir dir;
        const std::string game = game_flying(dir, "instant1", c.loadout);
        c.damage(game);
        const std::string trace = dir.file("trace.txt");
        const program_run r = run_program_headless({.working_dir = game,
                                                    .args = {"-v"},
                                                    .script = OPENING_KEYS + in_flight(c.script),
                                                    .env = {{"TORVANE_FLY", "1"}, {"TORVANE_TRACE", trace}},
                                                    .timeout_seconds = 300});
        EXPECT_EQ(r.exit_code, 1);
        // The frame the player's line names, the first of the four in it; every text names that one.
        std::string frame = "FRAME";
        size_t first = std::string::npos;
        for (const char* f : RIVER_FRAMES) {
            const size_t at = r.err.find(f);
            if (at < first) {
                first = at;
                frame = f;
            }
        }
        const auto named = [&](const std::string& text) { return std::regex_replace(text, std::regex("FRAME"), frame); };
        const verbose_report report = split_report(r.out);
        EXPECT_TRUE(std::regex_match(report.head, std::regex(named(c.head)))) << report.head;
        EXPECT_TRUE(std::regex_match(report.plain, std::regex(named(c.plain)))) << report.plain;
        EXPECT_TRUE(std::regex_match(r.err, std::regex(named(c.err) + "\n"))) << r.err;
        EXPECT_TRUE(read_trace(trace).empty()) << "the program ended before the flight's first pass";
    }
}

// One way a file is damaged: its bytes before, its bytes after (a folder in its place when
// `folder` is set).
struct file_damage {
    std::string what;
    std::function<std::string(const std::string&)> change;
    bool folder = false;
};

// Cut at each length, filled with zeros or 0xFF, a folder in its place, and one byte changed at
// each position: the ways a disc or an editor damages a file.
std::vector<file_damage> damages_of(const std::vector<size_t>& cuts, const std::vector<size_t>& bytes, char changed_to) {
    std::vector<file_damage> out;
    for (size_t cut : cuts)
        out.push_back({"cut to " + std::to_string(cut), [cut](const std::string& b) { return b.substr(0, std::min(cut, b.size())); }});
    out.push_back({"all zero", [](const std::string& b) { return std::string(b.size(), '\0'); }});
    out.push_back({"all 0xFF", [](const std::string& b) { return std::string(b.size(), '\xff'); }});
    out.push_back({"a folder", [](const std::string& b) { return b; }, true});
    for (size_t at : bytes)
        out.push_back({"byte " + std::to_string(at) + " changed", [at, changed_to](const std::string& b) {
                           std::string d = b;
                           if (at < d.size()) d[at] = d[at] == changed_to ? static_cast<char>(~changed_to) : changed_to;
                           return d;
                       }});
    return out;
}

bool whole_career(const std::string& path) {
    const std::string bytes = read_file(path);
    plt_file_record f;
    return fs::is_regular_file(path) && plt_parse(bytes.data(), bytes.size(), f) == PLT_READ_WHOLE;
}

// A run over a damaged pilot's file ends in order, each line on standard error naming a file
// of the pilots folder; or, for a file the Control Center cannot start without, with one line
// that names it.
void expect_an_orderly_end(const program_run& r, const std::string& damaged) {
    if (r.exit_code == 1) {
        const std::string name = std::regex_replace(fs::path(damaged).filename().string(), std::regex(R"(\.)"), R"(\.)");
        EXPECT_TRUE(std::regex_match(r.err, std::regex("torvane: [^\n]*pilots[/\\\\]" + name + "\n"))) << r.err;
        return;
    }
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "Have A Nice Day\n");
    std::istringstream in(r.err);
    for (std::string line; std::getline(in, line);)
        EXPECT_TRUE(std::regex_match(line, std::regex(R"(torvane: .*: pilots/.+)"))) << line;
}

TEST(DamagedFiles, APilotsFilesDamagedEveryWayLoseNoPilot) {
    const std::string& career = career_template();
    const size_t career_size = read_file(career + PILOT_FILE).size();
    const size_t roster_size = read_file(career + PILOT_ROSTER).size();
    // The pilot file's fields: the names, each value of the career, the count, and the entry's
    // names, result values and shot count.
    std::vector<size_t> fields = {0, 19, 20, 39};
    for (size_t at = 40; at < PLT_HEADER_SIZE; at += 4) fields.push_back(at);
    for (size_t at = PLT_HEADER_SIZE + 2 * PLT_LONG_FIELD; at < PLT_HEADER_SIZE + 2 * PLT_LONG_FIELD + 88; at += 4)
        fields.push_back(at);
    fields.push_back(PLT_HEADER_SIZE + PLT_ENTRY_SIZE - 4);
    const std::vector<size_t> career_cuts = {0, 1, 20, 40, 132, PLT_HEADER_SIZE, PLT_HEADER_SIZE + PLT_LONG_FIELD,
                                             PLT_HEADER_SIZE + 2 * PLT_LONG_FIELD + 400, career_size - 1};
    std::vector<size_t> roster_bytes;
    for (size_t at = 0; at < roster_size; at += 2) roster_bytes.push_back(at);
    std::vector<size_t> roster_cuts;
    for (size_t at = 0; at < roster_size; at += 7) roster_cuts.push_back(at);

    struct target {
        const char* path;
        std::vector<file_damage> damages;
    };
    const target targets[] = {
        {PILOT_BACKUP, damages_of(career_cuts, fields, '\xff')},
        {PILOT_FILE, damages_of(career_cuts, fields, '\xff')},
        // A byte of the roster becomes a control character, as one flipped bit of a digit does.
        {PILOT_ROSTER, damages_of(roster_cuts, roster_bytes, '\x10')},
    };
    // One copy of the career; the files a Control Center session writes come back before each run.
    temp_dir dir;
    const std::string game = copy_of_career(dir);
    auto put_back = [&] {
        fs::remove_all(game + "/pilots");
        fs::copy(career + "/pilots", game + "/pilots", fs::copy_options::recursive);
        fs::copy_file(career + "/qm_exp.dat", game + "/qm_exp.dat", fs::copy_options::overwrite_existing);
    };
    int runs = 0;
    for (const target& t : targets) {
        for (const file_damage& d : t.damages) {
            SCOPED_TRACE(std::string(t.path) + ", " + d.what);
            put_back();
            const std::string original = read_file(game + t.path);
            if (d.folder) {
                fs::remove(game + t.path);
                fs::create_directories(game + t.path);
            } else {
                write_file(game + t.path, d.change(original));
            }
            const bool pilot_whole = whole_career(game + PILOT_FILE);
            const bool backup_whole = whole_career(game + PILOT_BACKUP);
            const std::string pilot = read_file(game + PILOT_FILE);
            const std::string roster = fs::is_regular_file(game + PILOT_ROSTER) ? read_file(game + PILOT_ROSTER) : "";
            // With a damaged backup: the roster page's restore, then the message box's button (an
            // empty row of the roster list where no box stands), and the window closed. Else a start
            // whose damaged pilot file or roster is told in a box at once, which is closed, and the
            // leave button: the end of a start without a flight reads the career too.
            const bool told_at_start = !pilot_whole || t.path == PILOT_ROSTER;
            const std::string script = t.path == PILOT_BACKUP ? RESTORE_AT_1100 + "1300 click 324 417\n1500 close\n"
                                                              : (told_at_start ? close_box(900) : "") + leave(1000);
            expect_an_orderly_end(run_program_headless({.working_dir = game, .script = OPENING_KEYS + script}), t.path);
            // No pilot whole before is lost: his own career stays, or the backup's comes back whole;
            // a damaged backup is never put back, and a damaged pilot file is left for the restore.
            if (pilot_whole) {
                EXPECT_TRUE(whole_career(game + PILOT_FILE));
            }
            if (!backup_whole || !pilot_whole) {
                EXPECT_EQ(read_file(game + PILOT_FILE), pilot);
            }
            if (!roster.empty()) {
                EXPECT_EQ(read_file(game + PILOT_ROSTER), roster);
            }
            ++runs;
        }
    }
    std::printf("%d damaged pilot files\n", runs);
}

}  // namespace
