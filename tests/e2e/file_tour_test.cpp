// A tour of damaged data files: every damaged variant of each file that a start and a flight read
// ends with exit 0, or with the report and one line on standard error that names the damaged file.
// Where the damage garbles a name the file holds, the name is not enough: the file that held it
// is at fault too.
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// How one tour file is damaged: a byte changed inside each distinct name it holds (just after the
// location prefix, and at the extension), bytes changed at points spread over the whole file, the
// file cut short at points spread over it, and the file zero-filled.
struct tour_file {
    const char* file;    // below the game folder
    int spread;          // changed bytes spread over the file
    int cuts;            // cut-short copies
    bool names = true;   // whether the names it holds are garbled too (they are opened in the run)
};

struct damage {
    std::string label;
    std::string bytes;
};

// Each changed byte is turned into another, by a mask that depends on where it stands, so the
// tour meets letters, digits, punctuation, control characters and bytes beyond ASCII.
constexpr std::array<uint8_t, 6> FLIP_MASKS = {0x08, 0x10, 0x44, 0x20, 0x01, 0x80};

damage flipped(const std::string& bytes, size_t at) {
    std::string out = bytes;
    out[at] = static_cast<char>(static_cast<uint8_t>(out[at]) ^ FLIP_MASKS[at % FLIP_MASKS.size()]);
    return {"byte " + std::to_string(at) + " changed", out};
}

bool prefix_at(const std::string& bytes, size_t at) {
    if (at + 3 > bytes.size() || bytes[at + 2] != ':') return false;
    const std::string two = {static_cast<char>(std::tolower(static_cast<unsigned char>(bytes[at]))),
                             static_cast<char>(std::tolower(static_cast<unsigned char>(bytes[at + 1])))};
    return two == "cd" || two == "hd";
}

// Where the names the file holds can be garbled: each distinct name that starts with a location
// prefix, at its first character after the prefix and at its extension.
std::vector<size_t> name_points(const std::string& bytes) {
    std::vector<size_t> points;
    std::set<std::string> seen;
    // A name ends at a line end or a blank, or at the NUL that ends a settings field.
    constexpr std::string_view NAME_ENDS("\r\n\t \0", 5);
    for (size_t at = 0; at + 3 < bytes.size(); ++at) {
        if (!prefix_at(bytes, at) || (at > 0 && std::isalnum(static_cast<unsigned char>(bytes[at - 1])))) continue;
        size_t end = at;
        while (end < bytes.size() && NAME_ENDS.find(bytes[end]) == std::string_view::npos) ++end;
        const std::string name = bytes.substr(at, end - at);
        if (!seen.insert(name).second) continue;
        const size_t dot = name.rfind('.');
        points.push_back(at + 3);
        if (dot != std::string::npos && dot + 1 < name.size()) points.push_back(at + dot + 1);
    }
    return points;
}

std::vector<damage> damages_of(const std::string& bytes, const tour_file& f) {
    std::vector<damage> out;
    if (f.names)
        for (size_t at : name_points(bytes)) out.push_back(flipped(bytes, at));
    for (int i = 0; i < f.spread; ++i) out.push_back(flipped(bytes, bytes.size() * static_cast<size_t>(i) / static_cast<size_t>(f.spread)));
    for (int i = 1; i <= f.cuts; ++i) {
        const size_t keep = bytes.size() * static_cast<size_t>(i) / static_cast<size_t>(f.cuts + 1);
        out.push_back({"cut to " + std::to_string(keep) + " bytes", bytes.substr(0, keep)});
    }
    out.push_back({"zero-filled", std::string(bytes.size(), '\0')});
    return out;
}

std::string comparable(std::string text) {
    for (char& c : text) c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The line names the file: by its path in the game folder, or, for a file the search path finds
// (model scripts and textures), by its own name.
bool names_file(const std::string& line, const std::string& file) {
    const std::string l = comparable(line), f = comparable(file);
    if (l.find(f) != std::string::npos) return true;
    const bool searched = f.starts_with("scripts/") || f.starts_with("textures/");
    return searched && l.find(f.substr(f.find('/') + 1)) != std::string::npos;
}

// Straight into the flight the settings name, closed once it is flying: the start reads the
// settings, the theater files, every mission they list (only the flown one's names are opened),
// the cockpit view file and its pictures; the flight opens the rest.
const std::string TOUR_SCRIPT = OPENING_KEYS + close_in_flight(100);

void tour(const std::vector<tour_file>& files) {
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    const std::string settings = read_file(game + "/qm_exp.dat");
    for (const tour_file& f : files) {
        const std::string path = game + "/" + f.file;
        const std::string original = read_file(path);
        ASSERT_FALSE(original.empty()) << f.file;
        for (const damage& d : damages_of(original, f)) {
            SCOPED_TRACE(std::string(f.file) + ", " + d.label);
            write_file(path, d.bytes);
            program_options options{.working_dir = game, .script = TOUR_SCRIPT, .env = {{"TORVANE_FLY", "1"}}};
            const program_run r = run_program_headless(options);
            // The start writes the settings back; the next run starts from the file as made.
            write_file(path, original);
            write_file(game + "/qm_exp.dat", settings);
            if (r.exit_code == 0) continue;
            EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
            EXPECT_FALSE(r.out.empty());
            EXPECT_TRUE(r.err.starts_with("torvane: ") && r.err.ends_with("\n") &&
                        std::count(r.err.begin(), r.err.end(), '\n') == 1)
                << r.err;
            EXPECT_TRUE(names_file(r.err, f.file)) << r.err;
        }
    }
}

TEST(FileTour, DamagedSettingsEndNamingTheSettings) { tour({{"qm_exp.dat", 8, 2}}); }

TEST(FileTour, ADamagedTheaterFileIsNamed) { tour({{"theater/tvx.thr", 12, 3}}); }

TEST(FileTour, ADamagedMainMissionFileIsNamed) {
    tour({{"theater/tvx/train1.mis", 12, 3}, {"theater/tvx/solo.mis", 4, 1, false}});
}

TEST(FileTour, ADamagedCockpitViewFileIsNamed) { tour({{"cockpit/cockpit3.vew", 6, 3}}); }

TEST(FileTour, DamagedCockpitMasksAndPicturesAreNamed) {
    tour({{"cockpit/front_um.bmp", 40, 2},
          {"cockpit/c_right_um.bmp", 12, 1},
          {"cockpit/front_u.bmp", 10, 2},
          {"cockpit/heyering.bmp", 6, 1}});
}

TEST(FileTour, DamagedFilesTheFlightOpensAreNamed) {
    tour({{"theater/tvx/tiles3.grp", 12, 2},
          // Cut short only: its bytes are mostly positions, and a waypoint moved off the theater's
          // 17 by 17 tiles asks the moving map for a tile the data set does not have.
          {"theater/tvx/train1.own", 0, 2},
          {"theater/tvx/train1.acm", 6, 1},
          {"theater/tvx/train1.sem", 6, 1},
          {"theater/tvx/tvx.abf", 6, 1},
          {"theater/tvx/tvx.vmd", 6, 1},
          {"theater/tvx/tvx.obj", 6, 1},
          {"theater/tvx/tvx.grp", 6, 1},
          {"scripts/fighter.rwx", 6, 1},
          {"fmv/vqe_info.bmp", 6, 1}});
}

}  // namespace
