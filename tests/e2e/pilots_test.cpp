// Whole-program runs over a career's files: a damaged backup, pilot file or roster, a backup or a
// roster the disc cannot take, a saved-missions entry cut short, names with a hyphen, and the
// longest name of the widest capitals in every field that shows it.
#include "cockpit_panels.h"
#include "control_center/pilot_file.h"
#include "frame/settings.h"
#include "message_box_dump.h"
#include "pilot_career.h"
#include "screen_dump.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* PLT = PILOT_FILE;
constexpr const char* BAK = PILOT_BACKUP;
constexpr const char* ROSTER = PILOT_ROSTER;

plt_read_step parse(const std::string& bytes, plt_file_record& out) { return plt_parse(bytes.data(), bytes.size(), out); }

settings_block_record read_settings(const std::string& game) {
    settings_block_record s{};
    const std::string bytes = read_file(game + "/qm_exp.dat");
    std::memcpy(&s, bytes.data(), std::min(bytes.size(), sizeof s));
    return s;
}

// The roster page: the name entry, the name typed, the add button, the picture page's back.
std::string add_pilot(const std::string& keys) {
    return "900 click 25 365\n1000 click 130 430\n" + keys + "1120 key ENTER\n1200 click 127 456\n1400 click 570 430\n";
}

// A start that opens the Control Center, dumps what it shows (the box a start may open) into
// `box`, closes the box and leaves.
program_run start_and_leave(const temp_dir& dir, const std::string& game, std::string& box) {
    const std::string dumps = dir.file("dumps");
    fs::create_directories(dumps);
    box = dumps + "/box.bmp";
    return run_program_headless({.working_dir = game,
                                 .script = OPENING_KEYS + "900 dump box\n" + close_box(1000) + leave(1200),
                                 .env = {{"TORVANE_DUMP_DIR", dumps}}});
}

TEST(Pilots, TheCareerTemplateHoldsAWholePilotFileAndBackup) {
    const std::string& game = career_template();
    plt_file_record plt, bak;
    ASSERT_EQ(parse(read_file(game + PLT), plt), PLT_READ_WHOLE);
    ASSERT_EQ(parse(read_file(game + BAK), bak), PLT_READ_WHOLE);
    EXPECT_EQ(plt.entries.size(), 1u);
    EXPECT_EQ(bak.entries.size(), 1u);
    EXPECT_EQ(plt.name, std::string(11, ' ') + "Mira Holt");
    EXPECT_GT(plt.career.flight_time, bak.career.flight_time) << "the backup is the career before the second flight";
}

TEST(Pilots, RestoringADamagedBackupIsRefusedNamingItAndThePilotFileStays) {
    struct backup_case {
        const char* what;
        std::function<void(const std::string& bak)> damage;
        const char* message;
    };
    const backup_case cases[] = {
        {"cut to half", [](const std::string& b) { write_file(b, read_file(b).substr(0, read_file(b).size() / 2)); },
         "TVNP0001.BAK IS DAMAGED!"},
        {"empty", [](const std::string& b) { write_file(b, ""); }, "TVNP0001.BAK IS DAMAGED!"},
        {"all 0xFF", [](const std::string& b) { write_file(b, std::string(read_file(b).size(), '\xff')); },
         "TVNP0001.BAK IS DAMAGED!"},
        {"all zero", [](const std::string& b) { write_file(b, std::string(read_file(b).size(), '\0')); },
         "TVNP0001.BAK IS DAMAGED!"},
        {"missing", [](const std::string& b) { fs::remove(b); }, "TVNP0001.BAK NOT FOUND!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        const std::string game = copy_of_career(dir);
        const std::string pilot = read_file(game + PLT);
        c.damage(game + BAK);
        const std::string dumps = dir.file("dumps");
        fs::create_directories(dumps);
        const program_run r = run_program_headless({.working_dir = game,
                                                    .script = OPENING_KEYS + RESTORE_AT_1100 + "1300 dump box\n" +
                                                              close_box(1400) + "1600 close\n",
                                                    .env = {{"TORVANE_DUMP_DIR", dumps}}});
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        EXPECT_TRUE(dump_shows_message(dumps + "/box.bmp", c.message));
        EXPECT_EQ(read_file(game + PLT), pilot);
        expect_a_clean_start(game);
    }
}

TEST(Pilots, RestoringAWholeBackupPutsItBackAndChoosesThePilot) {
    temp_dir dir;
    const std::string game = copy_of_career(dir);
    const std::string backup = read_file(game + BAK);
    const program_run r = run_program_headless({.working_dir = game, .script = OPENING_KEYS + RESTORE_AT_1100 +
                                                                               "1300 click 570 430\n" + leave(1500)});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(game + PLT), backup);
    EXPECT_STREQ(read_settings(game).pilot_name, "Mira Holt");
}

TEST(Pilots, AZeroFilledPilotFileIsRefusedNamingItAndTheBackupStays) {
    temp_dir dir;
    const std::string game = copy_of_career(dir);
    const std::string zeros(read_file(game + PLT).size(), '\0');
    const std::string backup = read_file(game + BAK);
    write_file(game + PLT, zeros);
    const program_run r = fly_settings_mission(game);
    const std::string refusal = "FILE IO ERROR [SKP.1]. PLT file corrupted. Delete pilots/tvnp0001.plt";
    EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
    EXPECT_EQ(r.out, refusal + "\n");
    EXPECT_EQ(r.err, "torvane: " + refusal + "\n");
    EXPECT_EQ(read_file(game + PLT), zeros);
    EXPECT_EQ(read_file(game + BAK), backup) << "a damaged pilot file never replaces the backup";

    // A start through the Control Center names it in a box and writes nothing over it.
    std::string box;
    const program_run looked = start_and_leave(dir, game, box);
    EXPECT_EQ(looked.exit_code, 0) << looked.out << looked.err;
    EXPECT_TRUE(dump_shows_message(box, "TVNP0001.PLT IS DAMAGED!"));
    EXPECT_EQ(read_file(game + PLT), zeros);
    EXPECT_EQ(read_file(game + BAK), backup);
}

TEST(Pilots, ABackupThatCannotBeMadeIsNamedAndTheFlightIsRecorded) {
    struct backup_case {
        const char* what;
        std::function<void(const std::string& game)> prepare;
        long file_size_limit;
    };
    const backup_case cases[] = {
        {"a folder in the backup's place",
         [](const std::string& game) {
             fs::remove(game + BAK);
             fs::create_directories(game + BAK);
         },
         0},
        // The career before the flight holds a hundred shots for its mission, the flight none: the
        // disc takes the new pilot file and the settings, not a copy of the old pilot file.
        {"a full disc",
         [](const std::string& game) {
             plt_file_record f;
             ASSERT_EQ(parse(read_file(game + PLT), f), PLT_READ_WHOLE);
             f.entries[0].shots.assign(SHOT_LOG_MAX, shot_record{});
             write_file(game + PLT, plt_format(f));
         },
         4096},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        const std::string game = copy_of_career(dir);
        c.prepare(game);
        const bool folder = fs::is_directory(game + BAK);
        const std::string backup = folder ? "" : read_file(game + BAK);
        const std::string before = read_file(game + PLT);
        const program_run r = fly_settings_mission(game, {}, c.file_size_limit);
        EXPECT_EQ(r.exit_code, 3) << r.out << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "torvane: Could not write pilot file backup: pilots/tvnp0001.bak\n");
        plt_file_record f;
        EXPECT_EQ(parse(read_file(game + PLT), f), PLT_READ_WHOLE);
        EXPECT_NE(read_file(game + PLT), before) << "the flight is recorded";
        ASSERT_EQ(f.entries.size(), 1u);
        EXPECT_TRUE(f.entries[0].shots.empty());
        EXPECT_EQ(fs::is_directory(game + BAK), folder);
        if (!folder) {
            EXPECT_EQ(read_file(game + BAK), backup) << "the old backup stays whole";
        }
    }
}

TEST(Pilots, ANewPilotTheDiscCannotTakeLeavesNothing) {
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    const std::string roster = read_file(game + ROSTER);
    // Room for the new pilot's saved-missions list, not for the roster that names him (nor for a
    // dump: the box that says so is checked where the disc can take it).
    const program_run r = run_program_headless(
        {.working_dir = game,
         .script = OPENING_KEYS + add_pilot("1050 key SHIFT+A\n1060 key N\n1070 key N\n") + close_box(1700) + "1900 close\n",
         .file_size_limit = static_cast<long>(roster.size()) + 1});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(game + ROSTER), roster);
    EXPECT_FALSE(file_exists(game + "/pilots/tvnp0003.pts")) << "nothing of the new pilot is left";
    expect_a_clean_start(game);
}

TEST(Pilots, ASavedMissionsEntryNamingAFolderIsNotOffered) {
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    ASSERT_TRUE(fs::is_directory(game + "/theater/tvx/saved"));
    write_file(game + "/pilots/tvnp0001.pts", "0002\r\ntheater\\tvx.thr@hd:theater\\tvx\\saved\\");
    // The missions button, the saved-missions box, the list's first row, back, and fly.
    const program_run r = run_program_headless(
        {.working_dir = game,
         .script = OPENING_KEYS + "1000 click 50 452\n1300 click 134 438\n1500 click 170 370\n1700 click 585 440\n"
                                  "2000 click 585 440\n2800 close\n"});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(file_exists(game + PLT)) << "nothing was flown";
}

TEST(Pilots, ARosterEntryThatNamesNoPilotOfOursIsLeftOutAndSaidOnce) {
    struct roster_case {
        const char* what;
        std::function<void(const std::string& game)> damage;
        std::string note;
        const char* chosen;
    };
    const std::string mira_left_out = "torvane: Pilot \"Mira Holt\" left out of the roster, ";
    const roster_case cases[] = {
        {"cut inside the first pilot's line",
         [](const std::string& game) { write_file(game + ROSTER, "0002\r\nMira Holt"); },
         mira_left_out + "its pilot file name is damaged: pilots/pilots.lst\n", ""},
        {"a byte of a file name damaged",
         [](const std::string& game) {
             std::string roster = read_file(game + ROSTER);
             roster.replace(roster.find("tvnp0001"), 8, "tvnp\x10" "001");
             write_file(game + ROSTER, roster);
         },
         mira_left_out + "its pilot file name is damaged: pilots/pilots.lst\n", "Tomas Varga"},
        {"a file name another pilot holds",
         [](const std::string& game) {
             std::string roster = read_file(game + ROSTER);
             roster.replace(roster.find("tvnp0002"), 8, "tvnp0001");
             write_file(game + ROSTER, roster);
         },
         "torvane: Pilot \"Tomas Varga\" left out of the roster, its pilot file is another pilot's: pilots/pilots.lst\n",
         "Mira Holt"},
        {"a saved-missions list missing", [](const std::string& game) { fs::remove(game + "/pilots/tvnp0001.pts"); },
         mira_left_out + "its saved-missions list is missing: pilots/tvnp0001.pts\n", "Tomas Varga"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        const std::string game = copy_game_dir(dir);
        c.damage(game);
        const std::string roster = read_file(game + ROSTER);
        const program_run r = run_program_headless({.working_dir = game, .script = OPENING_KEYS + leave(1000)});
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        EXPECT_EQ(r.out, "Have A Nice Day\n");
        EXPECT_EQ(r.err, c.note);
        EXPECT_STREQ(read_settings(game).pilot_name, c.chosen) << "the other pilot stays and is chosen";
        EXPECT_EQ(read_file(game + ROSTER), roster);
    }
}

TEST(Pilots, ADamagedPilotFileOpensTheControlCenterWithNoPilotChosen) {
    temp_dir dir;
    const std::string game = copy_of_career(dir);
    const std::string damaged = read_file(game + PLT).substr(0, 500);
    write_file(game + PLT, damaged);
    const std::string backup = read_file(game + BAK);

    // The start names the file in a box over the main page; leaving keeps the file as it is.
    std::string box;
    const program_run looked = start_and_leave(dir, game, box);
    EXPECT_EQ(looked.exit_code, 0) << looked.out << looked.err;
    EXPECT_EQ(looked.out, "Have A Nice Day\n");
    EXPECT_EQ(looked.err, "");
    EXPECT_TRUE(dump_shows_message(box, "TVNP0001.PLT IS DAMAGED!"));
    EXPECT_STREQ(read_settings(game).pilot_name, "") << "no pilot chosen";
    EXPECT_EQ(read_file(game + PLT), damaged);

    // The roster page's restore puts the backup back, and the pilot is chosen again.
    const program_run restored = run_program_headless(
        {.working_dir = game, .script = OPENING_KEYS + close_box(900) + "1000 click 25 365\n1200 click 366 171\n"
                                                                        "1400 click 570 430\n" + leave(1600)});
    EXPECT_EQ(restored.exit_code, 0) << restored.out << restored.err;
    EXPECT_EQ(restored.err, "");
    EXPECT_EQ(read_file(game + PLT), backup);
    EXPECT_STREQ(read_settings(game).pilot_name, "Mira Holt");
    expect_a_clean_start(game);
}

TEST(Pilots, ANameWithAHyphenIsTakenAndReadsBackAfterAFlight) {
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    // Ann-Lee, back to the main page, fly, and End Mission.
    const program_run added = run_program_headless(
        {.working_dir = game,
         .script = OPENING_KEYS +
                   add_pilot("1050 key SHIFT+A\n1060 key N\n1070 key N\n1080 key MINUS\n1090 key SHIFT+L\n1100 key E\n"
                             "1110 key E\n") +
                   "1600 click 570 430\n2000 click 585 440\n2800 key ESC\n3000 key DOWN\n3100 key ENTER\n"});
    ASSERT_EQ(added.exit_code, 3) << added.out << added.err;
    EXPECT_NE(read_file(game + ROSTER).find("\r\nAnn-Lee@tvnp0003.plt@"), std::string::npos) << read_file(game + ROSTER);
    plt_file_record f;
    ASSERT_EQ(parse(read_file(game + "/pilots/tvnp0003.plt"), f), PLT_READ_WHOLE);
    EXPECT_EQ(f.name, std::string(13, ' ') + "Ann-Lee");
    EXPECT_EQ(f.entries.size(), 1u);
    // The next start chooses her again by her name, and her file reads.
    expect_a_clean_start(game);
    EXPECT_STREQ(read_settings(game).pilot_name, "Ann-Lee");
    EXPECT_STREQ(read_settings(game).pilot_file_path, "hd:pilots\\tvnp0003.plt");
}

TEST(Pilots, ANameTheRosterCannotCarryIsRefusedSayingWhy) {
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    const std::string roster = read_file(game + ROSTER);
    const std::string dumps = dir.file("dumps");
    fs::create_directories(dumps);
    const program_run r = run_program_headless(
        {.working_dir = game,
         .script = OPENING_KEYS + "900 click 25 365\n1000 click 130 430\n1050 key SHIFT+A\n1060 key SHIFT+2\n"
                                  "1070 key L\n1120 key ENTER\n1200 click 127 456\n1400 dump box\n" +
                   close_box(1500) + "1700 close\n",
         .env = {{"TORVANE_DUMP_DIR", dumps}}});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_TRUE(dump_shows_message(dumps + "/box.bmp", "NO AT SIGN IN A PILOT NAME!"));
    EXPECT_EQ(read_file(game + ROSTER), roster);
    EXPECT_FALSE(file_exists(game + "/pilots/tvnp0003.pts"));
}

// A Control Center font of the generated game as the text painter draws it: its picture, and
// each character's first and last column from its table.
struct table_font {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    std::map<char, std::pair<int, int>> columns;
    explicit table_font(const char* stem) {
        px = generated_picture((std::string("cd:bmps\\") + stem + ".bmp").c_str(), &w, &h);
        std::istringstream table(read_file(std::string(TORVANE_GAME_DIR) + "/bmps/" + stem + ".dat"));
        std::string line;
        while (std::getline(table, line)) {
            char c = 0;
            int first = 0, last = 0;
            if (std::sscanf(line.c_str(), "%c %d %d", &c, &first, &last) == 3) columns[c] = {first, last};
        }
    }
    int width(const std::string& text) const {
        int n = 0;
        for (char c : text) n += columns.at(c).second - columns.at(c).first;
        return n;
    }
    // Whether the text stands drawn with its top-left corner at (x, y): every ink pixel of every
    // glyph there (the picture's first pixel is the key colour).
    bool drawn_at(const screen_dump& d, const std::string& text, int x, int y) const {
        if (px.empty() || x < 0 || y < 0 || x + width(text) > screen_dump::W || y + h > screen_dump::H) return false;
        for (char c : text) {
            const auto [first, last] = columns.at(c);
            for (int r = 0; r < h; ++r)
                for (int k = first; k < last; ++k) {
                    const uint8_t ink = px[static_cast<size_t>(r * w + k)];
                    if (ink != px[0] && d.at(x + k - first, y + r) != ink) return false;
                }
            x += last - first;
        }
        return true;
    }
};

TEST(Pilots, ANameOfEighteenWideCapitalsStandsWholeInEveryFieldThatShowsIt) {
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    const std::string dumps = dir.file("dumps");
    fs::create_directories(dumps);
    // Eighteen characters, the most the name entry takes, of the widest capitals.
    std::string name, keys;
    for (int i = 0; i < 18; ++i) {
        const char c = i % 2 == 0 ? 'W' : 'M';
        name += c;
        keys += std::to_string(1040 + 6 * i) + " key SHIFT+" + c + "\n";
    }
    // The roster page: the entry, the name typed, the add button, the picture page's back; then
    // the roster again, and the pilot record page from the main page.
    const program_run r = run_program_headless(
        {.working_dir = game,
         .script = OPENING_KEYS + "900 click 25 365\n1000 click 130 430\n" + keys +
                   "1160 key ENTER\n1240 click 127 456\n1440 click 570 430\n1540 mouse 639 479\n1590 dump roster\n"
                   "1640 click 585 440\n1740 click 468 373\n1840 mouse 639 479\n1890 dump record\n1940 close\n",
         .env = {{"TORVANE_DUMP_DIR", dumps}}});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const std::string roster_file = read_file(game + ROSTER);
    EXPECT_NE(roster_file.find("\r\n" + name + "@tvnp0003.plt@"), std::string::npos) << roster_file;
    const screen_dump roster = read_screen_dump(dumps + "/roster.bmp"), record = read_screen_dump(dumps + "/record.bmp");
    ASSERT_TRUE(roster.ok && record.ok);
    const table_font first("euro"), courier("courier");
    struct field {
        const char* what;
        const screen_dump* page;
        const table_font* font;
        int left, right;    // the columns the field's text may take
        int top, bottom;    // the rows its text may start on
    };
    // The name label and the entry start 2 pixels into their 105-pixel fields; the roster list is
    // 105 wide; the record page's name runs up to the right-hand column.
    const field fields[] = {
        {"the roster page's pilot field", &roster, &first, 124, 122 + 105, 364, 364},
        {"the roster page's name entry", &roster, &first, 125, 123 + 105, 425, 425},
        {"the roster list", &roster, &first, 242, 242 + 105, 363, 363 + 111},
        {"the pilot record's name", &record, &courier, 132, 290, 76, 76},
    };
    const int wide = first.width(name);
    EXPECT_LE(wide, 105 - 2) << "eighteen of the widest capitals in a 105-pixel field";
    for (const field& f : fields) {
        SCOPED_TRACE(f.what);
        bool whole = false;
        for (int y = f.top; y <= f.bottom && !whole; ++y)
            for (int x = f.left; x + f.font->width(name) <= f.right && !whole; ++x)
                whole = f.font->drawn_at(*f.page, name, x, y);
        EXPECT_TRUE(whole) << "the whole name within the field";
    }
}

}  // namespace
