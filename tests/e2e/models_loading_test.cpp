// The real program starts the 3D device and loads the models of the group file before it flies.
#include "control_center/theater.h"
#include "flight_trace.h"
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
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The group files of every detail level, so the test holds whatever level the machine picks.
void write_group_files(const std::string& game, const std::string& text) {
    // Each call overwrites tiles0.grp through tiles3.grp with the whole given text, so a damage
    // case fully replaces the four files.
    for (int level = 0; level < 4; ++level) write_file(game + "/theater/tvx/tiles" + std::to_string(level) + ".grp", text);
}

// Counts newline characters and reads a missing file as empty, giving 0 rather than failing the
// read. A last line with no newline is not counted, so "a\nb" gives 1.
size_t trace_lines(const std::string& path) {
    const std::string text = file_exists(path) ? read_file(path) : "";
    size_t n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

TEST(ModelsLoading, SampleMissionFliesWithTheDeviceStartedAndModelsLoaded) {
    temp_dir dir;
    const std::string trace = dir.file("trace.txt");
    // Runs headless with the opening keys and close_in_flight(400). The trace goes into the
    // temporary directory and is deleted with it when the test ends.
    program_run r = run_program_headless({.script = OPENING_KEYS + close_in_flight(400),
                                          .env = {{"TORVANE_FLY", "1"}, {"TORVANE_TRACE", trace}}});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    // The exit code alone would also be 0 if the program stopped before flying, so the trace must
    // hold more than 100 lines.
    EXPECT_GT(trace_lines(trace), 100u) << "the flight ran";
}

TEST(ModelsLoading, BadGroupFilesAndMissingPalettesEndInTheReport) {
    // label names the case in SCOPED_TRACE, damage changes the copied game folder, and expected is
    // a substring that must appear in the program's output.
    const struct {
        const char* label;
        std::function<void(const std::string&)> damage;
        std::string expected;
    } cases[] = {
        {"group files missing",
         [](const std::string& game) {
             // All four levels' files are removed, so no level has a group file left to fall back
             // on.
             for (int level = 0; level < 4; ++level) fs::remove(game + "/theater/tvx/tiles" + std::to_string(level) + ".grp");
         },
         ".grp"},
        {"trail groups too short", [](const std::string& game) { write_group_files(game, "*T\r\n700 = _trail\r\n"); },
         "error number 100"},
        {"model missing", [](const std::string& game) { write_group_files(game, "*T\r\n1001 = nosuch\r\n"); },
         "nosuch.rwx"},
        {"palette picture missing", [](const std::string& game) { fs::remove(game + "/pally.bmp"); }, "pally.bmp"},
    };
    // Each case gets its own temp_dir and a fresh copy of the game, so one case's damage never
    // reaches the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        temp_dir dir;
        const std::string game = copy_game_dir(dir);
        // The damage is applied to the copy only, never to the game folder that other tests read.
        c.damage(game);
        program_run r = run_program_headless(
            {.working_dir = game, .script = OPENING_KEYS + close_in_flight(400), .env = {{"TORVANE_FLY", "1"}}});
        // Any nonzero exit code passes here, while the next test requires exactly 1.
        EXPECT_NE(r.exit_code, 0);
        // The expected text may come on either stream, so stdout and stderr are joined before the
        // search.
        EXPECT_NE((r.out + r.err).find(c.expected), std::string::npos) << r.out << r.err;
    }
}

// A file of a terrain cell away from the route, or of what it names, missing or damaged: the flight
// of the first training mission from north of its field, west at 5,000 ft through the head-up
// display, reached cell 63 some 1,900 passes in and ended there. Every such file is looked at as
// the flight loads: the program ends before the flight's first pass, its report naming the file.
TEST(ModelsLoading, AFileOfACellAwayFromTheRouteEndsTheProgramBeforeTheFlight) {
    // A line of a cell's model, changed.
    const auto changed = [](const std::string& game, const char* model, const char* from, const char* to) {
        const std::string path = game + "/scripts/" + model + ".rwx";
        std::string text = read_file(path);
        // ASSERT_NE inside a lambda returns only from the lambda. A missing from-text fails the
        // test, but that case still runs with the model unchanged.
        const size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << model << ": " << from;
        // Only the first occurrence of from is replaced, in place, and the whole text is written
        // back.
        write_file(path, text.replace(at, std::strlen(from), to));
    };
    // Regex suffix added to most expected stderr lines, with [0-3] accepting whichever level's
    // group file is named. The missing texture case leaves it off.
    const std::string group_file = R"(, named by theater/tvx/tiles[0-3]\.grp)";
    const struct {
        const char* label;
        std::function<void(const std::string&)> damage;
        std::string out;   // the plain report
        // regex_match has to cover the whole of stderr once a newline is appended, so any extra
        // line fails the case.
        std::string err;   // the player's line; a regular expression
    } cases[] = {
        {"its model missing", [](const std::string& game) { fs::remove(game + "/scripts/cell63.rwx"); },
         "Failed to load clump, cell63.rwx\n",
         R"(torvane: Failed to load clump: model script cell63\.rwx: not found on the search path \(kit error 13\))" +
             group_file},
        {"its model cut short",
         [](const std::string& game) {
             const std::string path = game + "/scripts/cell63.rwx";
             // Keeps only the first 5000 bytes, so the script stops partway and the report is kit
             // error 5.
             write_file(path, read_file(path).substr(0, 5000));
         },
         "Failed to load clump, cell63.rwx\n",
         R"(torvane: Failed to load clump: model script cell63\.rwx \(scripts/cell63\.rwx\) line [0-9]+: a keyword )"
         R"(without its values, or the script ends early \(kit error 5\))" + group_file},
        {"a keyword of its model damaged", [&](const std::string& game) { changed(game, "cell63", "\n  triangle", "\n  tri@ngle"); },
         "Failed to load clump, cell63.rwx\n",
         R"(torvane: Failed to load clump: model script cell63\.rwx \(scripts/cell63\.rwx\) line [0-9]+: unknown )"
         R"(keyword \(kit error 4\))" + group_file},
        {"a value of its model damaged", [&](const std::string& game) { changed(game, "cell63", "\n  vertex 0 ", "\n  vertex O "); },
         "Failed to load clump, cell63.rwx\n",
         R"(torvane: Failed to load clump: model script cell63\.rwx \(scripts/cell63\.rwx\) line [0-9]+: a keyword )"
         R"(without its values, or the script ends early \(kit error 5\))" + group_file},
        {"a folder in its model's place",
         [](const std::string& game) {
             // Removing the file first lets create_directory make a folder at the same path, so
             // the name exists but cannot be opened as a script, which is kit error 14.
             fs::remove(game + "/scripts/cell63.rwx");
             fs::create_directory(game + "/scripts/cell63.rwx");
         },
         "Failed to load clump, cell63.rwx\n",
         R"(torvane: Failed to load clump: model script cell63\.rwx \(scripts/cell63\.rwx\): cannot be opened )"
         R"(\(kit error 14\))" + group_file},
        {"a texture its model names missing", [&](const std::string& game) { changed(game, "cell63", "texture scrubc", "texture scrubx"); },
         "Failed to load clump, cell63.rwx\n",
         R"(torvane: Failed to load clump: texture scrubx named by cell63\.rwx line [0-9]+: not found on the search )"
         R"(path \(kit error 43\))"},
        {"the night lights of a base's cell away from the route cut short",
         [](const std::string& game) {
             const std::string path = game + "/scripts/clite68.rwx";
             // Cuts the night-lights model of cell 68 to 300 bytes. It is expected to fail like a
             // cut cell model, with kit error 5.
             write_file(path, read_file(path).substr(0, 300));
         },
         "Failed to load clump, clite68.rwx\n",
         R"(torvane: Failed to load clump: model script clite68\.rwx \(scripts/clite68\.rwx\) line [0-9]+: a keyword )"
         R"(without its values, or the script ends early \(kit error 5\))" + group_file},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        temp_dir dir;
        const std::string game = game_flying(dir, "train1");
        // Starts at north 1,443,000 ft and east 1,480,000 ft, at 5,000 ft on heading 270, with 700
        // ft/s and 3,000 lb of fuel.
        start_ownship_flying_at(game, "train1", 1443000.0, 1480000.0, 5000.0f, 270.0f, 700.0f, 3000.0f);
        c.damage(game);
        const std::string trace = dir.file("trace.txt");
        // F2 is pressed 100 ticks into the flight, and the close at tick 6000 only matters if
        // loading did not already end the program.
        const program_run r = run_program_headless({.working_dir = game,
                                                    .script = OPENING_KEYS + in_flight("100 key F2\n6000 close\n"),
                                                    .env = {{"TORVANE_FLY", "1"}, {"TORVANE_TRACE", trace}}});
        EXPECT_EQ(r.exit_code, 1);
        // stdout must equal the one plain line exactly, with nothing before or after it.
        EXPECT_EQ(r.out, c.out);
        EXPECT_TRUE(std::regex_match(r.err, std::regex(c.err + "\n"))) << r.err;
        // An empty trace shows the failure came while loading, before any pass was traced.
        EXPECT_TRUE(read_trace(trace).empty()) << "the program ended before the flight's first pass";
    }
}

// The terrain tiles' groups must stay clear of the stores (500 on) and of every group the
// models file fills, lie where the map-cell flags reach (below 300), and be listed with the
// terrain's own models.
TEST(ModelsLoading, TerrainTileGroupsStayClearOfModelGroups) {
    auto in = std::make_unique<scoped_chdir>(TORVANE_GAME_DIR);
    fatal_guard guard;
    init_memstack();
    // The settings block is zeroed before the theater list and height field load, so settings left
    // by another test do not reach the loaders.
    std::memset(&settings_block, 0, sizeof settings_block);
    theater_init_list();
    terrain_load_height_field();

    std::set<int> listed, terrain;
    // Only the level 0 group file is parsed, and its group numbers are taken to stand for every
    // level.
    std::istringstream lines(read_file("theater/tvx/tiles0.grp"));
    bool in_terrain = false;
    for (std::string line; std::getline(lines, line);) {
        // Each line starting with '*' opens a section, and only a section whose line begins
        // "*Terrain" counts as terrain. rfind(..., 0) == 0 is a prefix test.
        if (!line.empty() && line[0] == '*') in_terrain = line.rfind("*Terrain", 0) == 0;
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0])))
            (in_terrain ? terrain : listed).insert(std::stoi(line));
    }
    // Group 500 being in listed shows the file was read and the stores sit outside the terrain
    // section.
    ASSERT_TRUE(listed.count(500)) << "the stores are listed";

    const terrain_grid_size a = terrain_grid(0);
    ASSERT_GT(a.columns, 2);
    std::set<int> tiles;
    // x and y start at -1, so the column and row just off the grid's near edge are included,
    // running up to columns-2 and rows-2.
    for (int y = -1; y < a.rows - 1; ++y)
        for (int x = -1; x < a.columns - 1; ++x) tiles.insert(terrain_tile_group(x, y));
    EXPECT_GT(tiles.size(), 2u) << "sea, land and air bases";
    for (int g : tiles) {
        EXPECT_GE(g, 0);
        EXPECT_LT(g, 300);
        EXPECT_FALSE(listed.count(g)) << g;
        EXPECT_TRUE(terrain.count(g)) << g;
    }

    // Frees in the reverse order of loading, after the checks, since a failed EXPECT does not
    // return early.
    terrain_free_height_field();
    theater_free_list();
    free_path_buffers();
}

}  // namespace
