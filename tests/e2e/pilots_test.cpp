// Whole-program runs over a career's files: a damaged backup, pilot file or roster, a backup or a
// roster the disc cannot take, a saved-missions entry cut short, names with a hyphen, and the
// longest name of the widest capitals in every field that shows it.
#include "cockpit_glyphs.h"
#include "cockpit_panels.h"
#include "control_center/list_file.h"
#include "control_center/pilot_file.h"
#include "control_center/pilots.h"
#include "frame/settings.h"
#include "message_box_dump.h"
#include "pilot_career.h"
#include "screen_dump.h"
#include "support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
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

TEST(Pilots, RestoringADamagedOrForeignBackupIsRefusedNamingItAndThePilotFileStays) {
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
        // Whole but for what follows its last entry.
        {"a byte appended", [](const std::string& b) { write_file(b, read_file(b) + std::string(1, '\0')); },
         "TVNP0001.BAK IS DAMAGED!"},
        // Whole, and another pilot's: a pilot deleted whose number came round again.
        {"another pilot's", [](const std::string& b) { write_file(b, unflown_pilot("Rook", "Tomas Varga")); },
         "TVNP0001.BAK IS ANOTHER PILOT!"},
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

// A damaged pilot file beside a whole backup: a flight straight from the settings ends naming
// it and pointing at the restore, a start through the Control Center names it in a box, and
// neither writes over the file or its backup.
void expect_refused_pointing_at_the_backup(const temp_dir& dir, const std::string& game, int step) {
    const std::string damaged = read_file(game + PLT);
    const std::string backup = read_file(game + BAK);
    const program_run r = fly_settings_mission(game);
    // Not "Delete": a new career in its place would be copied over the backup the restore can bring back.
    const std::string refusal = "FILE IO ERROR [SKP." + std::to_string(step) +
                                "]. PLT file corrupted. Restore from backup pilots/tvnp0001.bak over pilots/tvnp0001.plt";
    EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
    EXPECT_EQ(r.out, refusal + "\n");
    EXPECT_EQ(r.err, "torvane: " + refusal + "\n");
    EXPECT_EQ(read_file(game + PLT), damaged);
    EXPECT_EQ(read_file(game + BAK), backup) << "a damaged pilot file never replaces the backup";

    std::string box;
    const program_run looked = start_and_leave(dir, game, box);
    EXPECT_EQ(looked.exit_code, 0) << looked.out << looked.err;
    EXPECT_TRUE(dump_shows_message(box, "TVNP0001.PLT IS DAMAGED!"));
    EXPECT_EQ(read_file(game + PLT), damaged);
    EXPECT_EQ(read_file(game + BAK), backup);
}

TEST(Pilots, AZeroFilledPilotFileIsRefusedNamingItAndTheBackupStays) {
    temp_dir dir;
    const std::string game = copy_of_career(dir);
    write_file(game + PLT, std::string(read_file(game + PLT).size(), '\0'));
    expect_refused_pointing_at_the_backup(dir, game, 1);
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
    EXPECT_EQ(r.err, "torvane: Line 2 of the saved missions left out, its fields are not the seven of an entry: pilots/tvnp0001.pts\n");
    EXPECT_FALSE(file_exists(game + PLT)) << "nothing was flown";
}

TEST(Pilots, ARosterEntryThatNamesNoPilotOfOursIsLeftOutAndSaidOnce) {
    struct roster_case {
        const char* what;
        std::function<void(const std::string& game)> damage;
        std::string note;
        const char* chosen;
        const char* box;
        const char* second;   // the box's second line: the first line at fault
    };
    const std::string mira_left_out = "torvane: Pilot \"Mira Holt\" left out of the roster, ";
    const roster_case cases[] = {
        {"cut inside the first pilot's line",
         [](const std::string& game) { write_file(game + ROSTER, "0002\r\nMira Holt"); },
         mira_left_out + "its pilot file name is damaged: pilots/pilots.lst\n", "", "PILOTS.LST IS DAMAGED!", "MIRA HOLT: BAD FILE NAME"},
        {"a byte of a file name damaged",
         [](const std::string& game) {
             std::string roster = read_file(game + ROSTER);
             roster.replace(roster.find("tvnp0001"), 8, "tvnp\x10" "001");
             write_file(game + ROSTER, roster);
         },
         mira_left_out + "its pilot file name is damaged: pilots/pilots.lst\n", "Tomas Varga", "PILOTS.LST IS DAMAGED!",
         "MIRA HOLT: BAD FILE NAME"},
        // Two lines of one number: neither can be told to be the number's pilot, so neither is listed.
        {"a file name another pilot holds",
         [](const std::string& game) {
             std::string roster = read_file(game + ROSTER);
             roster.replace(roster.find("tvnp0002"), 8, "tvnp0001");
             write_file(game + ROSTER, roster);
         },
         mira_left_out + "another line names its pilot number: pilots/pilots.lst\n"
                         "torvane: Pilot \"Tomas Varga\" left out of the roster, another line names its pilot number: "
                         "pilots/pilots.lst\n",
         "", "PILOTS.LST IS DAMAGED!", "MIRA HOLT: NUMBER ON TWO LINES"},
        // Nothing of her is left beside the line that names her: the roster names no pilot there.
        {"a new pilot's saved-missions list missing", [](const std::string& game) { fs::remove(game + "/pilots/tvnp0001.pts"); },
         mira_left_out + "its saved-missions list is missing: pilots/tvnp0001.pts\n", "Tomas Varga", "PILOTS.LST IS DAMAGED!",
         "MIRA HOLT: NO TVNP0001.PTS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        const std::string game = copy_game_dir(dir);
        c.damage(game);
        const std::string roster = read_file(game + ROSTER);
        std::string box;
        const program_run r = start_and_leave(dir, game, box);
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        EXPECT_EQ(r.out, "Have A Nice Day\n");
        EXPECT_EQ(r.err, c.note);
        EXPECT_TRUE(dump_shows_message(box, c.box, c.second));
        EXPECT_STREQ(read_settings(game).pilot_name, c.chosen) << "the other pilot stays and is chosen";
        EXPECT_EQ(read_file(game + ROSTER), roster);
    }
}

// The roster page's name entry, "Ann" typed, the add button and the picture page's back, from `tick`.
std::string add_ann(int tick) {
    std::string script;
    for (const auto& [after, event] : std::vector<std::pair<int, std::string>>{
             {0, "click 25 365"}, {100, "click 130 430"}, {150, "key SHIFT+A"}, {160, "key N"}, {170, "key N"},
             {220, "key ENTER"}, {300, "click 127 456"}, {500, "click 570 430"}})
        script += std::to_string(tick + after) + " " + event + "\n";
    return script;
}

TEST(Pilots, ARosterWithOneByteDamagedKeepsEveryPilotItNamesWhenAPilotIsAddedAndSaysSo) {
    struct byte_case {
        const char* what;
        std::function<void(std::string& roster)> damage;
        std::vector<std::string> lines;   // what the roster holds after the new pilot is added
        std::string note;
        bool whole_after;                 // the roster reads whole at the next start
        const char* second;               // the box's second line: the first line at fault
    };
    const std::string mira = "Mira Holt@tvnp0001.plt@hd:pilots\\pilot1.bmp\r\n";
    const std::string tomas = "Tomas Varga@tvnp0002.plt@hd:pilots\\pilot2.bmp\r\n";
    const std::string ann = "Ann@tvnp0003.plt@";
    const byte_case cases[] = {
        // One bit off: '@' is 0x40.
        {"a NUL in place of the first '@'", [](std::string& r) { r[r.find('@')] = '\0'; },
         {"0003\r\n", std::string("Mira Holt\0tvnp0001.plt@hd:pilots\\pilot1.bmp\r\n", 45), tomas, ann},
         "torvane: Pilot \"Mira Holt\\x00tvnp0001.\" left out of the roster, its pilot file name is damaged: pilots/pilots.lst\n",
         false, "LINE 2: BAD FILE NAME"},
        {"'#' at the start of the second pilot's line", [](std::string& r) { r[r.find("Tomas")] = '#'; },
         {"0003\r\n", mira, "#omas Varga@tvnp0002.plt@hd:pilots\\pilot2.bmp\r\n", ann},
         "torvane: Pilot \"#omas Varga\" left out of the roster, a byte of its line is damaged: pilots/pilots.lst\n",
         false, "LINE 3: BAD CHARACTER"},
        {"a NUL in the counter line", [](std::string& r) { r[2] = '\0'; }, {"0003\r\n", mira, tomas, ann}, "", true, "LINE 1: NOT A NUMBER"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        const std::string game = copy_game_dir(dir);
        std::string roster = read_file(game + ROSTER);
        c.damage(roster);
        write_file(game + ROSTER, roster);
        const std::string dumps = dir.file("dumps");
        fs::create_directories(dumps);
        // What the start shows, the box closed, Ann added.
        const program_run r = run_program_headless({.working_dir = game,
                                                    .script = OPENING_KEYS + "850 dump box\n" + close_box(900) + add_ann(1000) +
                                                              "1800 close\n",
                                                    .env = {{"TORVANE_DUMP_DIR", dumps}}});
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        EXPECT_EQ(r.err, c.note);
        EXPECT_TRUE(dump_shows_message(dumps + "/box.bmp", "PILOTS.LST IS DAMAGED!", c.second));
        const std::string written = read_file(game + ROSTER);
        for (const std::string& line : c.lines) EXPECT_NE(written.find(line), std::string::npos) << line << " in " << written;
        for (const char* file : {"/pilots/tvnp0001.pts", "/pilots/tvnp0002.pts", "/pilots/tvnp0003.pts"})
            EXPECT_TRUE(file_exists(game + file)) << file;
        if (c.whole_after) expect_a_clean_start(game);
    }
}

TEST(Pilots, APilotWhoseSavedMissionsListIsMissingIsSaidOnTheScreen) {
    temp_dir dir;
    const std::string game = copy_of_career(dir);
    fs::remove(game + "/pilots/tvnp0001.pts");
    const std::string roster = read_file(game + ROSTER);
    std::string box;
    const program_run r = start_and_leave(dir, game, box);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "torvane: Pilot \"Mira Holt\" left out of the roster, its saved-missions list is missing: pilots/tvnp0001.pts\n");
    EXPECT_TRUE(dump_shows_message(box, "TVNP0001.PTS NOT FOUND!", "MIRA HOLT: LEFT OUT"));
    EXPECT_STREQ(read_settings(game).pilot_name, "Tomas Varga");
    EXPECT_EQ(read_file(game + ROSTER), roster);
}

// A start over a pilot file that a box names over the main page (`message`), with `chosen` the
// pilot chosen, leaves the file and its backup as they are; then, the box closed, the roster
// page's restore puts the backup back and chooses the pilot, and the next start says nothing.
void expect_told_then_restored(const temp_dir& dir, const std::string& game, const char* message, const char* chosen) {
    const bool present = file_exists(game + PLT);
    const std::string before = present ? read_file(game + PLT) : "";
    const std::string backup = read_file(game + BAK);
    std::string box;
    const program_run looked = start_and_leave(dir, game, box);
    EXPECT_EQ(looked.exit_code, 0) << looked.out << looked.err;
    EXPECT_EQ(looked.out, "Have A Nice Day\n");
    EXPECT_EQ(looked.err, "");
    EXPECT_TRUE(dump_shows_message(box, message));
    EXPECT_STREQ(read_settings(game).pilot_name, chosen);
    EXPECT_EQ(file_exists(game + PLT), present);
    if (present) {
        EXPECT_EQ(read_file(game + PLT), before);
    }
    EXPECT_EQ(read_file(game + BAK), backup);

    const program_run restored = run_program_headless(
        {.working_dir = game, .script = OPENING_KEYS + close_box(900) + "1000 click 25 365\n1200 click 366 171\n"
                                                                        "1400 click 570 430\n" + leave(1600)});
    EXPECT_EQ(restored.exit_code, 0) << restored.out << restored.err;
    EXPECT_EQ(restored.err, "");
    EXPECT_EQ(read_file(game + PLT), backup);
    EXPECT_STREQ(read_settings(game).pilot_name, "Mira Holt");
    expect_a_clean_start(game);
}

TEST(Pilots, ADamagedPilotFileOpensTheControlCenterWithNoPilotChosen) {
    temp_dir dir;
    const std::string game = copy_of_career(dir);
    write_file(game + PLT, read_file(game + PLT).substr(0, 500));
    expect_told_then_restored(dir, game, "TVNP0001.PLT IS DAMAGED!", "");
}

TEST(Pilots, AMissingPilotFileWithAWholeBackupIsToldAndTheRestoreBringsItBack) {
    temp_dir dir;
    const std::string game = copy_of_career(dir);
    fs::remove(game + PLT);
    // The pilot is chosen as a new one, and the box names his file and points at the restore.
    expect_told_then_restored(dir, game, "TVNP0001.PLT GONE! RESTORE IT!", "Mira Holt");
}

TEST(Pilots, ANewCareerTakesAMissingPilotFilesPlaceOnlyOnceTheRestoreWasOffered) {
    temp_dir dir;
    const std::string game = copy_of_career(dir);
    const std::string backup = read_file(game + BAK);
    fs::remove(game + PLT);
    // Straight into a flight, twice: nothing offered the restore, so nothing is flown or written.
    const std::string refusal =
        "FILE IO ERROR [SKP]. PLT file not found. Restore from backup pilots/tvnp0001.bak over pilots/tvnp0001.plt";
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("direct flight " + std::to_string(run + 1));
        const program_run r = fly_settings_mission(game);
        EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
        EXPECT_EQ(r.out, refusal + "\n");
        EXPECT_EQ(r.err, "torvane: " + refusal + "\n");
        EXPECT_FALSE(file_exists(game + PLT));
        EXPECT_EQ(read_file(game + BAK), backup);
    }

    // Through the Control Center, which offered it: the box closed, the fly button, End Mission.
    const program_run flown = run_program_headless(
        {.working_dir = game,
         .script = OPENING_KEYS + close_box(900) + "1100 click 585 440\n1900 key ESC\n2100 key DOWN\n2200 key ENTER\n"});
    EXPECT_EQ(flown.exit_code, 3) << flown.out << flown.err;
    EXPECT_EQ(flown.err, "");
    plt_file_record career, kept;
    ASSERT_EQ(parse(read_file(game + PLT), career), PLT_READ_WHOLE);
    ASSERT_EQ(parse(backup, kept), PLT_READ_WHOLE);
    EXPECT_EQ(career.entries.size(), 1u);
    EXPECT_LT(career.career.flight_time, kept.career.flight_time) << "a new career, one flight long";
    EXPECT_EQ(read_file(game + BAK), backup) << "no career stood before the flight to copy";
}

// The career's pilot file with a second mission: its entry again, named as another mission.
std::string career_of_two_missions(const std::string& game) {
    plt_file_record f;
    EXPECT_EQ(parse(read_file(game + PLT), f), PLT_READ_WHOLE);
    if (f.entries.empty()) return "";
    plt_mission_entry second = f.entries[0];
    second.mission = "cd:theater\\tvx\\train2.mis";
    f.entries.push_back(second);
    return plt_format(f);
}

TEST(Pilots, APilotFileLongerOrShorterThanItsCountIsRefusedNamingItAndTheBackupStays) {
    constexpr size_t COUNT_AT = PLT_HEADER_SIZE - 4;
    struct count_case {
        const char* what;
        std::function<std::string(std::string)> damage;
        int step;
    };
    auto counting = [](int32_t count) {
        return [count](std::string b) { return b.replace(COUNT_AT, sizeof count, reinterpret_cast<const char*>(&count), sizeof count); };
    };
    const count_case cases[] = {
        // One bit: 2 becomes 0, and both entries lie past the count.
        {"the count lowered from 2 to 0", counting(0), 2},
        {"the count lowered from 2 to 1", counting(1), 2},
        {"a byte appended", [](std::string b) { return b + std::string(1, '\0'); }, 2},
        // One bit: 2 becomes 3, and the third entry is not there.
        {"the count raised from 2 to 3", counting(3), 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        const std::string game = copy_of_career(dir);
        const std::string two = career_of_two_missions(game);
        ASSERT_EQ(static_cast<uint8_t>(two[COUNT_AT]), 2u);
        write_file(game + PLT, c.damage(two));
        expect_refused_pointing_at_the_backup(dir, game, c.step);
    }
}

TEST(Pilots, AMissionEntryNamingNoFileIsShownAsNAAndSaidOnce) {
    struct entry_case {
        const char* what;
        std::string from, to;
        std::string note;
    };
    const entry_case cases[] = {
        {"a mission name", "train1.mis", "tr%in1.mis",
         "torvane: Mission file \"cd:theater\\tvx\\tr%in1.mis\" not found, its title shown as NA: pilots/tvnp0001.plt\n"},
        {"a theater name", "tvx.thr", "tvz.thr",
         "torvane: Theater file \"theater\\tvz.thr\" not found, its name shown as NA: pilots/tvnp0001.plt\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        const std::string game = copy_of_career(dir);
        std::string bytes = read_file(game + PLT);
        plt_file_record f;
        ASSERT_EQ(parse(bytes, f), PLT_READ_WHOLE);
        const size_t at = bytes.find(c.from, PLT_HEADER_SIZE);
        ASSERT_NE(at, std::string::npos);
        bytes.replace(at, c.from.size(), c.to);
        write_file(game + PLT, bytes);
        // The summary tab of the entry's kind: active duty, training, instant action.
        const int tab_y[] = {230, 150, 310};
        const int kind = f.entries[0].result.mission_kind;
        ASSERT_TRUE(kind >= 0 && kind <= 2);
        const std::string tab = "620 " + std::to_string(tab_y[kind]) + "\n";
        const std::string other = "620 " + std::to_string(tab_y[(kind + 1) % 3]) + "\n";
        const std::string dumps = dir.file("dumps");
        fs::create_directories(dumps);
        // The main page's record button, the entry's tab, another tab and the entry's again: each
        // visit shows the entry; then the record's last tab back to the main page, and leave.
        const program_run r = run_program_headless(
            {.working_dir = game,
             .script = OPENING_KEYS + "900 click 450 370\n1000 click " + tab + "1100 dump summary\n1200 click " + other +
                       "1300 click " + tab + "1400 click 620 390\n" + leave(1600),
             .env = {{"TORVANE_DUMP_DIR", dumps}}});
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        EXPECT_EQ(r.out, "Have A Nice Day\n");
        EXPECT_EQ(r.err, c.note);
        EXPECT_EQ(read_file(game + PLT), bytes);
    }
}

TEST(Pilots, ANewPilotTakesTheFirstNumberNothingHolds) {
    struct number_case {
        const char* what;
        std::function<void(const std::string& game)> prepare;
        const char* file;
        const char* counter;
    };
    auto counter = [](const char* text) {
        return [text](const std::string& game) {
            std::string roster = read_file(game + ROSTER);
            write_file(game + ROSTER, text + roster.substr(roster.find('\r')));
        };
    };
    const number_case cases[] = {
        {"a folder named as the next pilot file", [](const std::string& g) { fs::create_directories(g + "/pilots/tvnp0003.plt"); },
         "tvnp0004.plt", "0004"},
        {"a folder named as the next saved-missions list",
         [](const std::string& g) { fs::create_directories(g + "/pilots/tvnp0003.pts"); }, "tvnp0004.plt", "0004"},
        // A pilot deleted by an older program left it: restoring it would give the new pilot his career.
        {"a deleted pilot's backup",
         [](const std::string& g) { write_file(g + "/pilots/tvnp0003.bak", unflown_pilot("Rook", "Ada Quist")); },
         "tvnp0004.plt", "0004"},
        {"a counter at the last number", counter("9999"), "tvnp0003.plt", "9999"},
        {"a counter past four digits", counter("123456"), "tvnp0003.plt", "123456"},
        {"a counter at the last number, the first free one a backup's",
         [&](const std::string& g) {
             counter("9999")(g);
             write_file(g + "/pilots/tvnp0003.bak", unflown_pilot("Rook", "Ada Quist"));
         },
         "tvnp0004.plt", "9999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        const std::string game = copy_game_dir(dir);
        c.prepare(game);
        const program_run r = run_program_headless(
            {.working_dir = game, .script = OPENING_KEYS + add_pilot("1050 key SHIFT+A\n1060 key N\n1070 key N\n") + "1700 close\n"});
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        EXPECT_EQ(r.err, "");
        const std::string roster = read_file(game + ROSTER);
        EXPECT_EQ(roster.substr(0, roster.find('\r')), c.counter);
        EXPECT_NE(roster.find(std::string("\r\nAnn@") + c.file + "@"), std::string::npos) << roster;
        EXPECT_TRUE(fs::is_regular_file(game + "/pilots/" + std::string(c.file).substr(0, 8) + ".pts"));
    }
}

TEST(Pilots, DeletingAPilotTakesHisBackupAndLeavesTheRestoreNoFileToMake) {
    temp_dir dir;
    const std::string game = copy_of_career(dir);
    ASSERT_TRUE(file_exists(game + BAK));
    const std::string dumps = dir.file("dumps");
    fs::create_directories(dumps);
    // The roster page with Mira chosen, the delete button, then the restore spot.
    const program_run r = run_program_headless(
        {.working_dir = game,
         .script = OPENING_KEYS + "900 click 25 365\n1100 click 183 456\n1300 click 366 171\n1500 dump box\n" +
                   close_box(1600) + "1800 close\n",
         .env = {{"TORVANE_DUMP_DIR", dumps}}});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(dump_shows_message(dumps + "/box.bmp", "NO PILOT IS SELECTED!"));
    for (const char* gone : {PLT, BAK, "/pilots/tvnp0001.pts"}) EXPECT_FALSE(file_exists(game + gone)) << gone;
    EXPECT_EQ(read_file(game + ROSTER).find("Mira Holt"), std::string::npos);
    expect_a_clean_start(game);
}

TEST(Pilots, ADamagedPilotCanBeChosenForDeletionAndGoesWithAllHisFiles) {
    constexpr const char* PLT_2 = "/pilots/tvnp0002.plt";
    constexpr const char* BAK_2 = "/pilots/tvnp0002.bak";
    constexpr const char* PTS_2 = "/pilots/tvnp0002.pts";
    constexpr const char* SAVE_2 = "/theater/tvx/saved/00020001.sav";
    const std::string damaged(600, '\0');
    struct damaged_case {
        const char* what;
        std::optional<std::string> pilot_file, backup;   // no file when unset
        const char* box;                                 // what choosing him says, empty for nothing
    };
    const damaged_case cases[] = {
        {"his pilot file damaged", damaged, std::nullopt, "TVNP0002.PLT IS DAMAGED!"},
        {"his pilot file and backup damaged", damaged, "x", "TVNP0002.PLT IS DAMAGED!"},
        {"his pilot file damaged, his backup whole", damaged, unflown_pilot("Brimstone", "Tomas Varga"),
         "TVNP0002.PLT IS DAMAGED!"},
        {"his pilot file gone and his backup damaged", std::nullopt, damaged, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        const std::string game = copy_of_career(dir);
        if (c.pilot_file) write_file(game + PLT_2, *c.pilot_file);
        if (c.backup) write_file(game + BAK_2, *c.backup);
        // Tomas Varga (number 2) has a save of his own.
        write_file(game + PTS_2, "0001\r\ntheater\\tvx.thr@hd:theater\\tvx\\saved\\00020001.sav@cd:theater\\tvx\\instant1.mis@"
                                 "JUN 15 1996@12:00@00:01:00@THIS MISSION IS STILL INCOMPLETE. \r\n#");
        write_file(game + SAVE_2, "pilot 2's save");
        const std::string mira = read_file(game + PLT), mira_backup = read_file(game + BAK);
        const std::string dumps = dir.file("dumps");
        fs::create_directories(dumps);
        // The roster page, his row, what it says, the box closed, the delete button.
        const program_run r = run_program_headless(
            {.working_dir = game,
             .script = OPENING_KEYS + "900 click 25 365\n1100 click 280 382\n1150 mouse 639 479\n1200 dump box\n" +
                       close_box(1300) + "1500 click 183 456\n1700 close\n",
             .env = {{"TORVANE_DUMP_DIR", dumps}}});
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        EXPECT_EQ(r.err, "");
        if (c.box[0] != '\0') {
            EXPECT_TRUE(dump_shows_message(dumps + "/box.bmp", c.box));
        }
        for (const char* gone : {PLT_2, BAK_2, PTS_2, SAVE_2}) EXPECT_FALSE(file_exists(game + gone)) << gone;
        EXPECT_EQ(read_file(game + ROSTER).find("Tomas Varga"), std::string::npos) << read_file(game + ROSTER);
        EXPECT_NE(read_file(game + ROSTER).find("Mira Holt@tvnp0001.plt@"), std::string::npos);
        EXPECT_EQ(read_file(game + PLT), mira);
        EXPECT_EQ(read_file(game + BAK), mira_backup);
        expect_a_clean_start(game);
    }
}

TEST(Pilots, ADamagedPilotChosenOnTheRosterIsRestoredFromHisBackup) {
    temp_dir dir;
    const std::string game = copy_of_career(dir);
    const std::string backup = unflown_pilot("Brimstone", "Tomas Varga");
    write_file(game + "/pilots/tvnp0002.plt", std::string(600, '\0'));
    write_file(game + "/pilots/tvnp0002.bak", backup);
    // The roster page, his row, the box closed, the restore spot; back to the main page, leave.
    const program_run r = run_program_headless(
        {.working_dir = game,
         .script = OPENING_KEYS + "900 click 25 365\n1100 click 280 382\n" + close_box(1300) + "1500 click 366 171\n" +
                   "1700 click 570 430\n" + leave(1900)});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(read_file(game + "/pilots/tvnp0002.plt"), backup);
    EXPECT_STREQ(read_settings(game).pilot_name, "Tomas Varga");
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

// The files of the pilots folder with their bytes, for "nothing else was touched".
std::map<std::string, std::string> pilots_folder(const std::string& game) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(game + "/pilots"))
        if (e.is_regular_file()) files[e.path().filename().string()] = read_file(e.path().string());
    return files;
}

// The career's game with a third pilot, Ada Quist (number 3, never flown), and Tomas Varga's
// own career in his file: three pilots numbered closely, each with files of his own.
std::string game_of_three(const temp_dir& dir) {
    const std::string game = copy_of_career(dir);
    write_file(game + "/pilots/tvnp0002.plt", unflown_pilot("Rook", "Tomas Varga"));
    write_file(game + "/pilots/tvnp0003.pts", "0000\r\n#");
    std::string roster = read_file(game + ROSTER);
    roster.replace(0, 4, "0003");
    roster.insert(roster.rfind('#'), "Ada Quist@tvnp0003.plt@hd:pilots\\pilot1.bmp\r\n");
    write_file(game + ROSTER, roster);
    return game;
}

TEST(Pilots, ALineDamagedToAnotherPilotsNumberListsNeitherAndNoActionTouchesTheirFiles) {
    temp_dir dir;
    const std::string game = game_of_three(dir);
    // Mira Holt's line now names Tomas Varga's number.
    std::string roster = read_file(game + ROSTER);
    roster.replace(roster.find("tvnp0001"), 8, "tvnp0002");
    write_file(game + ROSTER, roster);
    const std::string mira_line = "Mira Holt@tvnp0002.plt@hd:pilots\\pilot1.bmp", tomas_line = "Tomas Varga@tvnp0002.plt@hd:pilots\\pilot2.bmp";
    const std::map<std::string, std::string> before = pilots_folder(game);
    const std::string dumps = dir.file("dumps");
    fs::create_directories(dumps);
    // What the start shows, the box closed; Ann added (the roster written), then deleted with her
    // files; a flight as the pilot the start chose, ended at once.
    const program_run r = run_program_headless(
        {.working_dir = game,
         .script = OPENING_KEYS + "850 dump box\n" + close_box(900) + add_ann(1000) + "1700 click 183 456\n1800 click 280 368\n1900 click 570 430\n" +
                   "2100 click 585 440\n2900 key ESC\n3100 key DOWN\n3200 key ENTER\n",
         .env = {{"TORVANE_DUMP_DIR", dumps}}});
    EXPECT_EQ(r.exit_code, 3) << r.out << r.err;
    EXPECT_EQ(r.err, "torvane: Pilot \"Mira Holt\" left out of the roster, another line names its pilot number: pilots/pilots.lst\n"
                     "torvane: Pilot \"Tomas Varga\" left out of the roster, another line names its pilot number: pilots/pilots.lst\n");
    EXPECT_TRUE(dump_shows_message(dumps + "/box.bmp", "PILOTS.LST IS DAMAGED!", "MIRA HOLT: NUMBER ON TWO LINES"));
    // Neither line acted: every file of Mira's and Tomas's is as it was, and no backup of his was made.
    const std::map<std::string, std::string> after = pilots_folder(game);
    for (const char* f : {"tvnp0001.plt", "tvnp0001.bak", "tvnp0001.pts", "tvnp0002.plt", "tvnp0002.pts"}) {
        ASSERT_EQ(after.count(f), 1u) << f;
        EXPECT_EQ(after.at(f), before.at(f)) << f;
    }
    EXPECT_EQ(after.count("tvnp0002.bak"), 0u);
    // The only pilot left, Ada, flew; Ann went with her files.
    EXPECT_STREQ(read_settings(game).pilot_name, "Ada Quist");
    plt_file_record ada;
    ASSERT_EQ(parse(read_file(game + "/pilots/tvnp0003.plt"), ada), PLT_READ_WHOLE);
    EXPECT_EQ(ada.name, std::string(11, ' ') + "Ada Quist");
    EXPECT_EQ(after.count("tvnp0004.pts"), 0u);
    // Both lines are kept as they were read, and still said.
    const std::string written = read_file(game + ROSTER);
    EXPECT_NE(written.find("\r\n" + mira_line + "\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\r\n" + tomas_line + "\r\n"), std::string::npos) << written;
    EXPECT_EQ(written.find("Ann"), std::string::npos);
    std::string box;
    EXPECT_EQ(start_and_leave(dir, game, box).exit_code, 0);
    EXPECT_TRUE(dump_shows_message(box, "PILOTS.LST IS DAMAGED!", "MIRA HOLT: NUMBER ON TWO LINES"));
}

TEST(Pilots, AFlightStraightFromSettingsNamingAnotherPilotsFileLeavesItAndSaysSo) {
    struct flight_case {
        const char* what;
        std::string script;
        const char* refusal;   // what the pause menu says under "STATE NOT SAVED", none for no save
    };
    const flight_case cases[] = {
        {"ended at once", END_MISSION, nullptr},
        // The pause menu's save line, the menu dumped, then End Mission: his list takes no save of hers.
        {"saved from the pause menu", in_flight("600 key ESC\n800 key DOWN\n850 key DOWN\n900 key ENTER\n1050 dump menu\n1100 key UP\n1150 key ENTER\n"),
         "TVNP0002.PLT IS ANOTHER PILOT"},
    };
    for (const flight_case& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        const std::string game = game_of_three(dir);
        // The settings name Mira Holt with Tomas Varga's file.
        std::string settings = read_file(game + "/qm_exp.dat");
        settings_block_record s{};
        std::memcpy(&s, settings.data(), std::min(settings.size(), sizeof s));
        std::memset(s.pilot_file_path, 0, sizeof s.pilot_file_path);
        std::snprintf(s.pilot_file_path, sizeof s.pilot_file_path, "%s", "hd:pilots\\tvnp0002.plt");
        write_file(game + "/qm_exp.dat", std::string(reinterpret_cast<const char*>(&s), sizeof s));
        const std::map<std::string, std::string> before = pilots_folder(game);
        const std::string dumps = dir.file("dumps");
        fs::create_directories(dumps);
        const program_run r = run_program_headless({.working_dir = game, .script = OPENING_KEYS + c.script,
                                                    .env = {{"TORVANE_FLY", "1"}, {"TORVANE_DUMP_DIR", dumps}}});
        EXPECT_EQ(r.exit_code, 3) << r.out << r.err;
        EXPECT_EQ(r.err, "torvane: Flight of \"Mira Holt\" not recorded, the pilot file is \"Tomas Varga\"'s: pilots/tvnp0002.plt\n");
        EXPECT_EQ(pilots_folder(game), before) << "neither his file, nor a backup of it, nor his list is written, nor hers";
        if (c.refusal != nullptr) {
            const screen_dump menu = read_screen_dump(dumps + "/menu.bmp");
            ASSERT_TRUE(menu.ok);
            for (const char* line : {"STATE NOT SAVED", c.refusal}) EXPECT_TRUE(shows(menu, hud_font(), line, HUD_GLASS)) << line;
            EXPECT_TRUE(fs::is_empty(game + "/theater/tvx/saved")) << "no save is made";
        }
        expect_a_clean_start(game);
    }
}

// A roster of the generated game damaged `how`, then a start that says so, Ann added (the roster
// written), and the next start: the lines it could not list are written back as they were read
// and every pilot file stays; `listed_after` names those the next start lists.
// `second` and `second_after` are the box's second line at the two starts (a line's number
// changes where the write puts the lines it lists first).
void expect_kept_through_an_addition(const temp_dir& dir, const std::string& game, const std::string& damaged,
                                     const std::vector<std::string>& kept, const std::string& note,
                                     const std::vector<std::string>& listed_after, const char* second, const char* second_after) {
    write_file(game + ROSTER, damaged);
    const std::map<std::string, std::string> before = pilots_folder(game);
    const std::string dumps = dir.file("dumps");
    fs::create_directories(dumps);
    const program_run r = run_program_headless({.working_dir = game,
                                                .script = OPENING_KEYS + "850 dump box\n" + close_box(900) + add_ann(1000) +
                                                          "1700 close\n",
                                                .env = {{"TORVANE_DUMP_DIR", dumps}}});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.err, note);
    EXPECT_TRUE(dump_shows_message(dumps + "/box.bmp", "PILOTS.LST IS DAMAGED!", second));
    const std::string written = read_file(game + ROSTER);
    const std::vector<std::string> lines = [&] {
        std::vector<std::string> out;
        std::istringstream in(written);
        for (std::string line; std::getline(in, line);) out.push_back(line.substr(0, line.find('\r')));
        return out;
    }();
    for (const std::string& line : kept) EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << written;
    for (const auto& [name, bytes] : before) {
        if (name == "pilots.lst") continue;
        EXPECT_EQ(read_file(game + "/pilots/" + name), bytes) << name;
    }
    // The next start lists Ann and the pilots it could list before, and says the kept lines again.
    std::string box;
    const program_run again = start_and_leave(dir, game, box);
    EXPECT_EQ(again.exit_code, 0);
    EXPECT_EQ(again.err, note);
    EXPECT_TRUE(dump_shows_message(box, "PILOTS.LST IS DAMAGED!", second_after));
    for (const std::string& name : listed_after) EXPECT_NE(written.find("\r\n" + name + "@tvnp"), std::string::npos) << name;
}

TEST(Pilots, JoinedLinesAreKeptAsReadAndTheNextWriteLosesNoPilot) {
    const std::string mira = "Mira Holt@tvnp0001.plt@hd:pilots\\pilot1.bmp", tomas = "Tomas Varga@tvnp0002.plt@hd:pilots\\pilot2.bmp";
    const std::string note = "torvane: Pilot \"Mira Holt\" left out of the roster, its portrait name is damaged: pilots/pilots.lst\n";
    struct join_case {
        const char* what;
        std::string roster, joined;
    };
    const join_case cases[] = {
        {"the CR LF between them deleted", "0002\r\n" + mira + tomas + "\r\n#", mira + tomas},
        {"the CR LF between them overwritten", "0002\r\n" + mira + "xy" + tomas + "\r\n#", mira + "xy" + tomas},
        {"the LF between them deleted, in a roster of LF ends", "0002\n" + mira + tomas + "\n#", mira + tomas},
    };
    for (const join_case& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        const std::string game = copy_game_dir(dir);
        expect_kept_through_an_addition(dir, game, c.roster, {c.joined}, note, {"Ann"}, "MIRA HOLT: BAD PORTRAIT NAME",
                                        "MIRA HOLT: BAD PORTRAIT NAME");
    }
}

TEST(Pilots, ALastLineWhoseEndMarkWasLostIsKeptAndWrittenBack) {
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    expect_kept_through_an_addition(
        dir, game, "0002\r\nMira Holt@tvnp0001.plt@hd:pilots\\pilot1.bmp\r\n#omas Varga@tvnp0002.plt", {"#omas Varga@tvnp0002.plt"},
        "torvane: Pilot \"#omas Varga\" left out of the roster, a byte of its line is damaged: pilots/pilots.lst\n", {"Mira Holt", "Ann"},
        "LINE 3: BAD CHARACTER", "LINE 4: BAD CHARACTER");
}

TEST(Pilots, APortraitNameDamagedIsTheLinesDamageAndAPictureTakenAwayIsKeptNamed) {
    {
        SCOPED_TRACE("a printable byte of a portrait's name damaged");
        temp_dir dir;
        const std::string game = copy_game_dir(dir);
        std::string roster = read_file(game + ROSTER);
        roster.replace(roster.find("pilots\\pilot1"), 7, "pilots|");
        expect_kept_through_an_addition(
            dir, game, roster, {"Mira Holt@tvnp0001.plt@hd:pilots|pilot1.bmp"},
            "torvane: Pilot \"Mira Holt\" left out of the roster, its portrait name is damaged: pilots/pilots.lst\n",
            {"Tomas Varga", "Ann"}, "MIRA HOLT: BAD PORTRAIT NAME", "MIRA HOLT: BAD PORTRAIT NAME");
    }
    {
        SCOPED_TRACE("a picture the player took away");
        temp_dir dir;
        const std::string game = copy_game_dir(dir);
        fs::remove(game + "/pilots/pilot2.bmp");
        const std::string note = "torvane: Pilot \"Tomas Varga\" shown with the first portrait, his own \"hd:pilots\\pilot2.bmp\" is "
                                 "missing: pilots/pilots.lst\n";
        // No box: the roster is whole. Ann added; Tomas's line keeps his own portrait's name.
        const program_run r = run_program_headless({.working_dir = game, .script = OPENING_KEYS + add_ann(1000) + "1700 close\n"});
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        EXPECT_EQ(r.err, note);
        EXPECT_NE(read_file(game + ROSTER).find("\r\nTomas Varga@tvnp0002.plt@hd:pilots\\pilot2.bmp\r\n"), std::string::npos)
            << read_file(game + ROSTER);
        // Said at each start while the picture is gone; the picture put back is his again.
        const program_run again = run_program_headless({.working_dir = game, .script = OPENING_KEYS + leave(1000)});
        EXPECT_EQ(again.exit_code, 0);
        EXPECT_EQ(again.err, note);
        write_file(game + "/pilots/pilot2.bmp", read_file(std::string(TORVANE_GAME_DIR) + "/pilots/pilot2.bmp"));
        expect_a_clean_start(game);
    }
}

TEST(Pilots, LinesThatNameNothingGoAtTheNextWriteAndTheBoxWithThem) {
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    std::string roster = read_file(game + ROSTER);
    // A blank line and an end mark added in a text editor, before the last pilot.
    roster.insert(roster.find("Tomas"), "  \r\n#\r\n");
    write_file(game + ROSTER, roster);
    std::string box;
    const program_run first = start_and_leave(dir, game, box);
    EXPECT_EQ(first.exit_code, 0) << first.out << first.err;
    EXPECT_TRUE(dump_shows_message(box, "PILOTS.LST IS DAMAGED!", "LINE 3: NAMES NOTHING"));
    // Ann added: the roster is written without them, and the next start says nothing.
    const program_run added = run_program_headless({.working_dir = game, .script = OPENING_KEYS + close_box(900) + add_ann(1000) + "1700 close\n"});
    EXPECT_EQ(added.exit_code, 0) << added.out << added.err;
    EXPECT_EQ(read_file(game + ROSTER), "0003\r\nMira Holt@tvnp0001.plt@hd:pilots\\pilot1.bmp\r\nTomas Varga@tvnp0002.plt@hd:pilots\\pilot2.bmp"
                                        "\r\nAnn@tvnp0003.plt@hd:pilots\\pilot1.bmp\r\n#");
    expect_a_clean_start(game);
}

TEST(Pilots, TheThirtyThirdPilotIsRefusedSayingTheRosterIsFullAndADeletionMakesRoom) {
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    std::string roster = read_file(game + ROSTER);
    std::string more;
    for (int n = 3; n <= PILOT_ROSTER_MAX; ++n) {
        char line[64];
        std::snprintf(line, sizeof line, "Pilot %02d@tvnp%04d.plt@hd:pilots\\pilot1.bmp\r\n", n, n);
        more += line;
        std::snprintf(line, sizeof line, "/pilots/tvnp%04d.pts", n);
        write_file(game + line, "0000\r\n#");
    }
    roster.insert(roster.rfind('#'), more);
    roster.replace(0, 4, "0032");
    write_file(game + ROSTER, roster);
    const std::string dumps = dir.file("dumps");
    fs::create_directories(dumps);
    // The roster page, Ann typed and added: refused. The box closed, Mira (chosen) deleted, and
    // Ann added again, the picture page left; back to the main page, leave.
    const program_run r = run_program_headless(
        {.working_dir = game,
         .script = OPENING_KEYS + "900 click 25 365\n1000 click 130 430\n1050 key SHIFT+A\n1060 key N\n1070 key N\n1120 key ENTER\n"
                                  "1200 click 127 456\n1400 dump box\n" + close_box(1500) + "1700 click 183 456\n"
                                  "1900 click 130 430\n1950 key SHIFT+A\n1960 key N\n1970 key N\n2020 key ENTER\n2100 click 127 456\n"
                                  "2300 click 570 430\n2500 click 570 430\n" + leave(2700),
         .env = {{"TORVANE_DUMP_DIR", dumps}}});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(dump_shows_message(dumps + "/box.bmp", "PILOTS.LST IS FULL!"));
    const std::string written = read_file(game + ROSTER);
    EXPECT_EQ(written.find("Mira Holt"), std::string::npos) << written;
    EXPECT_NE(written.find("\r\nAnn@tvnp0033.plt@"), std::string::npos) << written;
    EXPECT_TRUE(file_exists(game + "/pilots/tvnp0033.pts"));
    EXPECT_FALSE(file_exists(game + "/pilots/tvnp0034.pts")) << "the refused addition left nothing";
    expect_a_clean_start(game);
}

TEST(Pilots, AListTheStartCannotReadIsSaidWithItsReasonAndLeftAsItIs) {
    struct list_case {
        const char* file;
        const char* what;
    };
    for (const list_case& c : {list_case{"pilots.lst", "pilots"}, list_case{"callsign.lst", "callsign"}}) {
        // A folder in its place, and (where the permissions bind) a file that may not be read.
        for (const bool folder : {true, false}) {
            if (!folder && geteuid() == 0) continue;
            SCOPED_TRACE(std::string(c.file) + (folder ? ", a folder" : ", no read permission"));
            temp_dir dir;
            const std::string game = copy_game_dir(dir);
            const std::string path = game + "/pilots/" + c.file;
            const std::string bytes = read_file(path);
            if (folder) {
                fs::remove(path);
                fs::create_directories(path);
            } else {
                fs::permissions(path, fs::perms::none);
            }
            const program_run r = run_program_headless({.working_dir = game, .script = OPENING_KEYS + leave(1000)});
            const std::string message = std::string(c.what) + " file unreadable (" + (folder ? "Is a directory" : "Permission denied") +
                                        "): pilots\\" + c.file;
            EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
            EXPECT_EQ(r.out, message + "\n");
            EXPECT_EQ(r.err, "torvane: " + message + "\n");
            EXPECT_EQ(fs::is_directory(path), folder);
            if (!folder) {
                fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
                EXPECT_EQ(read_file(path), bytes) << "never written over";
            }
        }
    }
}

TEST(Pilots, ACallsignLineThePilotFileCouldNotCarryIsNotOfferedAndSaid) {
    struct callsign_case {
        const char* what;
        std::function<void(std::string&)> damage;
        const char* chosen;   // Mira's callsign after the start
        const char* second;   // the box's second line: the first line at fault
    };
    const callsign_case cases[] = {
        {"a control byte in another callsign", [](std::string& l) { l.replace(l.find("Drifter"), 7, "Dri\x01ter"); }, "Anvil",
         "LINE 4: NOT A CALLSIGN"},
        {"another callsign grown past its field", [](std::string& l) { l.replace(l.find("Drifter"), 7, "Drifter Drifter Drifter"); },
         "Anvil", "LINE 4: NOT A CALLSIGN"},
        {"a leading blank before another", [](std::string& l) { l.replace(l.find("Drifter"), 7, " Drifter"); }, "Anvil",
         "LINE 4: NOT A CALLSIGN"},
        // Kept as designed: a pilot whose own callsign's line is damaged gets the first callsign.
        {"a control byte in her own", [](std::string& l) { l.replace(l.find("Anvil"), 5, "An\x01il"); }, "Brimstone",
         "LINE 1: NOT A CALLSIGN"},
    };
    for (const callsign_case& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        const std::string game = copy_of_career(dir);
        std::string list = read_file(game + "/pilots/callsign.lst");
        c.damage(list);
        write_file(game + "/pilots/callsign.lst", list);
        std::string box;
        const program_run r = start_and_leave(dir, game, box);
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        EXPECT_TRUE(dump_shows_message(box, "CALLSIGN.LST IS DAMAGED!", c.second));
        EXPECT_STREQ(read_settings(game).pilot_callsign, c.chosen);
        EXPECT_EQ(read_file(game + "/pilots/callsign.lst"), list) << "never written";
    }
}

// The main page's status panel ends where its frame begins, short of the second column of buttons.
constexpr int STATUS_PANEL_RIGHT = 256;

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
    // the roster again, the main page, and the pilot record page from there.
    const program_run r = run_program_headless(
        {.working_dir = game,
         .script = OPENING_KEYS + "900 click 25 365\n1000 click 130 430\n" + keys +
                   "1160 key ENTER\n1240 click 127 456\n1440 click 570 430\n1540 mouse 639 479\n1590 dump roster\n"
                   "1640 click 585 440\n1690 mouse 639 479\n1710 dump main\n1740 click 468 373\n1840 mouse 639 479\n"
                   "1890 dump record\n1940 close\n",
         .env = {{"TORVANE_DUMP_DIR", dumps}}});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const std::string roster_file = read_file(game + ROSTER);
    EXPECT_NE(roster_file.find("\r\n" + name + "@tvnp0003.plt@"), std::string::npos) << roster_file;
    const screen_dump roster = read_screen_dump(dumps + "/roster.bmp"), record = read_screen_dump(dumps + "/record.bmp");
    const screen_dump main = read_screen_dump(dumps + "/main.bmp");
    ASSERT_TRUE(roster.ok && record.ok && main.ok);
    const table_font first("euro"), courier("courier"), grey("eurogrey");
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
        {"the main page's status panel, after his rank", &main, &grey, 102, STATUS_PANEL_RIGHT, 363, 363},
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

TEST(Pilots, TheStatusPanelShowsEveryRankBeforeAWideNameWhole) {
    std::string name;
    for (int i = 0; i < 18; ++i) name += i % 2 == 0 ? 'W' : 'M';
    const table_font grey("eurogrey");
    const char* const ranks[] = {"Lt ", "Capt ", "Maj ", "Lt-Col ", "Col ", "Gen "};
    for (int rank = 0; rank < PILOT_RANKS; ++rank) {
        SCOPED_TRACE(ranks[rank]);
        temp_dir dir;
        const std::string game = copy_game_dir(dir);
        plt_file_record f{};
        f.callsign = "Anvil";
        f.name = name;
        f.career.rank = static_cast<uint8_t>(rank);
        f.career.rank_date = {15, 6, 1996};
        write_file(game + "/pilots/tvnp0003.plt", plt_format(f));
        write_file(game + "/pilots/tvnp0003.pts", "0000\r\n#");
        std::string roster = read_file(game + ROSTER);
        roster.insert(roster.rfind('#'), name + "@tvnp0003.plt@hd:pilots\\pilot3.bmp\r\n");
        write_file(game + ROSTER, roster);
        const std::string dumps = dir.file("dumps");
        fs::create_directories(dumps);
        // The roster page, his row (the third), the main page.
        const program_run r = run_program_headless(
            {.working_dir = game,
             .script = OPENING_KEYS + "900 click 25 365\n1100 click 280 397\n1300 click 585 440\n1400 mouse 639 479\n"
                                      "1450 dump main\n1500 close\n",
             .env = {{"TORVANE_DUMP_DIR", dumps}}});
        ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
        const screen_dump main = read_screen_dump(dumps + "/main.bmp");
        ASSERT_TRUE(main.ok);
        // The rank 2 pixels into the panel's pilot line, then the whole name before its frame.
        const std::string rank_text = std::string(ranks[rank]).substr(0, std::strlen(ranks[rank]) - 1);
        EXPECT_TRUE(grey.drawn_at(main, rank_text, 102, 363));
        bool whole = false;
        for (int x = 102 + grey.width(rank_text); x + grey.width(name) <= STATUS_PANEL_RIGHT && !whole; ++x)
            whole = grey.drawn_at(main, name, x, 363);
        EXPECT_TRUE(whole) << "the whole name within the panel";
    }
}

// Whether a dump's place of the message box is as the reference dump's, where no box is up.
bool no_box_over(const std::string& bmp, const std::string& reference) {
    const screen_dump shown = read_screen_dump(bmp), plain = read_screen_dump(reference);
    const drawn_box box = drawn_message_box("X");
    return shown.ok && plain.ok && message_box_place(shown.px.data(), box.width, box.height) == message_box_place(plain.px.data(), box.width, box.height);
}

// A start that opens the Control Center, dumps what it shows into `box` and leaves: with no box
// to close, the box's button is a button of the main page's too.
program_run start_look_and_leave(const temp_dir& dir, const std::string& game, std::string& box) {
    const std::string dumps = dir.file("dumps");
    fs::create_directories(dumps);
    box = dumps + "/box.bmp";
    return run_program_headless({.working_dir = game, .script = OPENING_KEYS + "900 dump box\n" + leave(1200),
                                 .env = {{"TORVANE_DUMP_DIR", dumps}}});
}

// The box place of a start over the generated game, which says nothing: the reference for "no box".
std::string quiet_start_dump(const temp_dir& dir) {
    const std::string game = dir.path + "/quiet";
    std::filesystem::copy(std::string(TORVANE_GAME_DIR), game, std::filesystem::copy_options::recursive);
    std::string box;
    const program_run r = start_look_and_leave(dir, game, box);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    const std::string kept = dir.file("quiet.bmp");
    fs::copy_file(box, kept);
    return kept;
}

// The picture page of the build before offered every picture of the pilots folder whose name holds
// no control byte, and wrote it into the roster after the second '@': a career the program wrote
// stays usable whatever the picture's name. Every byte a file's name may hold, one pilot's portrait
// each, in rosters of thirty: every pilot is listed at the start, nothing is said, and each line
// goes back byte for byte when the roster is written.
TEST(Pilots, EveryPortraitAnEarlierBuildWroteKeepsItsPilotThroughAStartAndAWrite) {
    temp_dir dir;
    const std::string quiet = quiet_start_dump(dir);
    std::vector<int> bytes;
    for (int value = ' '; value < 256; ++value)
        if (value != '/') bytes.push_back(value);
    constexpr size_t PER_ROSTER = 30;
    for (size_t from = 0; from < bytes.size(); from += PER_ROSTER) {
        SCOPED_TRACE("bytes from " + std::to_string(bytes[from]));
        temp_dir run;
        const std::string game = copy_game_dir(run);
        const std::string picture = read_file(game + "/pilots/pilot1.bmp");
        std::string roster = "0030\r\n";
        std::vector<std::string> lines;
        for (size_t i = from; i < std::min(bytes.size(), from + PER_ROSTER); ++i) {
            const int number = static_cast<int>(i - from) + 1;
            char head[48];
            std::snprintf(head, sizeof head, "Pilot %03d@tvnp%04d.plt@", bytes[i], number);
            std::string name = "p";
            name += static_cast<char>(bytes[i]);
            name += "1.bmp";
            write_file(game + "/pilots/" + name, picture);
            char pts[32];
            std::snprintf(pts, sizeof pts, "/pilots/tvnp%04d.pts", number);
            write_file(game + pts, "0000\r\n#");
            lines.push_back(head + std::string("hd:pilots\\") + name);
            roster += lines.back() + "\r\n";
        }
        write_file(game + ROSTER, roster + "#");
        const std::string dumps = run.file("dumps");
        fs::create_directories(dumps);
        // The start looked at, then Ann added (the roster written), and the next start looked at.
        const program_run r = run_program_headless({.working_dir = game,
                                                    .script = OPENING_KEYS + "850 dump box\n" + add_ann(1000) + "1700 close\n",
                                                    .env = {{"TORVANE_DUMP_DIR", dumps}}});
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        EXPECT_EQ(r.err.find("left out"), std::string::npos) << r.err;
        EXPECT_TRUE(no_box_over(dumps + "/box.bmp", quiet)) << "nothing said";
        const std::string written = read_file(game + ROSTER);
        for (const std::string& line : lines) EXPECT_NE(written.find("\r\n" + line + "\r\n"), std::string::npos) << list_file_shown(line);
        EXPECT_NE(written.find("\r\nAnn@tvnp0031.plt@"), std::string::npos) << written;
        std::string box;
        const program_run again = start_look_and_leave(run, game, box);
        EXPECT_EQ(again.exit_code, 0) << again.out << again.err;
        EXPECT_EQ(again.err.find("left out"), std::string::npos) << again.err;
        EXPECT_TRUE(no_box_over(box, quiet)) << "nothing said at the next start";
        EXPECT_EQ(read_file(game + ROSTER), written);
    }
}

// A portrait with the field mark in its name, as the picture page offers it: chosen for a new
// pilot, written after the second '@', and his at the next start.
TEST(Pilots, APortraitWithTheFieldMarkInItsNameIsOfferedAndKept) {
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    // Sorted first of the pictures: the picture page opens on it for a new pilot.
    write_file(game + "/pilots/p@1.bmp", read_file(game + "/pilots/pilot2.bmp"));
    std::string roster = read_file(game + ROSTER);
    roster.replace(roster.find("pilot1.bmp"), 10, "p@1.bmp");
    write_file(game + ROSTER, roster);
    const program_run r = run_program_headless({.working_dir = game, .script = OPENING_KEYS + add_ann(1000) + "1700 close\n"});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    const std::string written = read_file(game + ROSTER);
    EXPECT_NE(written.find("\r\nMira Holt@tvnp0001.plt@hd:pilots\\p@1.bmp\r\n"), std::string::npos) << written;
    EXPECT_NE(written.find("\r\nAnn@tvnp0003.plt@hd:pilots\\p@1.bmp\r\n"), std::string::npos) << written;
    expect_a_clean_start(game);
}

// The roster's writes always give a line its portrait field: a line without one is a line cut
// short, said, kept byte for byte through a write, never a pilot given the first portrait.
TEST(Pilots, ALineCutBeforeItsPortraitIsSaidAndKeptThroughAWrite) {
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    const std::string cut = "Tomas Varga@tvnp0002.plt";
    expect_kept_through_an_addition(dir, game, "0002\r\nMira Holt@tvnp0001.plt@hd:pilots\\pilot1.bmp\r\n" + cut, {cut},
                                    "torvane: Pilot \"Tomas Varga\" left out of the roster, its line ends before its portrait: "
                                    "pilots/pilots.lst\n",
                                    {"Mira Holt", "Ann"}, "TOMAS VARGA: LINE CUT SHORT", "TOMAS VARGA: LINE CUT SHORT");
    EXPECT_EQ(read_file(game + ROSTER).find(cut + "@"), std::string::npos) << "never given a portrait";
}

// A byte where the last '#' should be, of any value: said at this start, gone at the roster's next
// write, after which nothing is said.
TEST(Pilots, ADamagedEndMarkGoesAtTheNextWriteAndTheBoxWithIt) {
    temp_dir dir;
    const std::string quiet = quiet_start_dump(dir);
    for (const char byte : {'$', 'A', '7', '\0', '\xff', ' '}) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(byte)));
        temp_dir run;
        const std::string game = copy_game_dir(run);
        std::string roster = read_file(game + ROSTER);
        roster.back() = byte;
        write_file(game + ROSTER, roster);
        std::string box;
        const program_run first = start_and_leave(run, game, box);
        EXPECT_EQ(first.exit_code, 0) << first.out << first.err;
        EXPECT_EQ(first.err, "");
        EXPECT_TRUE(dump_shows_message(box, "PILOTS.LST IS DAMAGED!", "END MARK MISSING"));
        EXPECT_EQ(read_file(game + ROSTER), roster) << "nothing written at the start";
        const program_run added = run_program_headless({.working_dir = game, .script = OPENING_KEYS + close_box(900) + add_ann(1000) + "1700 close\n"});
        EXPECT_EQ(added.exit_code, 0) << added.out << added.err;
        EXPECT_EQ(read_file(game + ROSTER), "0003\r\nMira Holt@tvnp0001.plt@hd:pilots\\pilot1.bmp\r\nTomas Varga@tvnp0002.plt@hd:pilots\\pilot2.bmp"
                                            "\r\nAnn@tvnp0003.plt@hd:pilots\\pilot1.bmp\r\n#");
        const program_run again = start_look_and_leave(run, game, box);
        EXPECT_EQ(again.exit_code, 0) << again.out << again.err;
        EXPECT_EQ(again.err, "");
        EXPECT_TRUE(no_box_over(box, quiet)) << "said again after the write";
    }
}

// ADD refused for a name the roster lists, and for no name, each saying why.
TEST(Pilots, AddingAListedNameOrNoNameSaysWhy) {
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    const std::string roster = read_file(game + ROSTER);
    const std::string dumps = dir.file("dumps");
    fs::create_directories(dumps);
    // The roster page's entry holds the chosen pilot's name: ADD at once. Then the entry emptied
    // and ADD again.
    std::string script = OPENING_KEYS + "900 click 25 365\n1000 click 127 456\n1100 dump held\n" + close_box(1200) +
                         "1300 click 130 430\n1350 key END\n";
    for (int i = 0; i < 12; ++i) script += std::to_string(1360 + 10 * i) + " key BACKSPACE\n";
    script += "1500 key ENTER\n1600 click 127 456\n1700 dump empty\n" + close_box(1800) + "1900 close\n";
    const program_run r = run_program_headless({.working_dir = game, .script = script, .env = {{"TORVANE_DUMP_DIR", dumps}}});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(dump_shows_message(dumps + "/held.bmp", "PILOTS.LST HOLDS THAT NAME!"));
    EXPECT_TRUE(dump_shows_message(dumps + "/empty.bmp", "TYPE THE NEW PILOT'S NAME!"));
    EXPECT_EQ(read_file(game + ROSTER), roster);
    EXPECT_FALSE(file_exists(game + "/pilots/tvnp0003.pts"));
}

// A flight started straight away flies only a pilot the roster lists, as GO does: for one whose
// only line is damaged it is refused on the exit report, and nothing of his is written.
TEST(Pilots, AFlightStraightAwayForAPilotWithoutAListedLineIsRefusedAsGoRefusesIt) {
    const std::string mira = "Mira Holt@tvnp0001.plt@hd:pilots\\pilot1.bmp";
    const std::string tomas = "Tomas Varga@tvnp0002.plt@hd:pilots\\pilot2.bmp";
    const std::string refusal = "torvane: NO PILOT IS SELECTED! The roster lists no pilot \"Mira Holt\", nothing flown: pilots/pilots.lst\n";
    struct fly_case {
        const char* what;
        std::string roster;
        std::string notes;   // the reading's account, before the refusal
    };
    const fly_case cases[] = {
        {"her line cut before its portrait", "0002\r\nMira Holt@tvnp0001.plt\r\n" + tomas + "\r\n#",
         "torvane: Pilot \"Mira Holt\" left out of the roster, its line ends before its portrait: pilots/pilots.lst\n"},
        {"a stray byte in her name", "0002\r\nMira Holt\xc3\xa9@tvnp0001.plt@hd:pilots\\pilot1.bmp\r\n" + tomas + "\r\n#",
         "torvane: Pilot \"Mira Holt\\xc3\\xa9\" left out of the roster, a byte of its line is damaged: pilots/pilots.lst\n"},
        {"her name on two lines", "0003\r\n" + mira + "\r\nMira Holt@tvnp0003.plt@hd:pilots\\pilot1.bmp\r\n#",
         "torvane: Pilot \"Mira Holt\" left out of the roster, another line holds its name: pilots/pilots.lst\n"
         "torvane: Pilot \"Mira Holt\" left out of the roster, another line holds its name: pilots/pilots.lst\n"},
        {"no line of hers", "0002\r\n" + tomas + "\r\n#", ""},
    };
    for (const fly_case& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        const std::string game = copy_game_dir(dir);
        write_file(game + "/pilots/tvnp0003.pts", "0000\r\n#");
        write_file(game + ROSTER, c.roster);
        const std::map<std::string, std::string> before = pilots_folder(game);
        const program_run r = fly_settings_mission(game);
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        EXPECT_EQ(r.out, "Have A Nice Day\n");
        EXPECT_EQ(r.err, c.notes + refusal);
        EXPECT_TRUE(pilots_folder(game) == before) << "no pilot file, list or roster written";
        EXPECT_TRUE(fs::is_empty(game + "/theater/tvx/saved")) << "no save made";
    }
    // The same roster through the Control Center, with no other pilot: GO says it on the screen.
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    write_file(game + ROSTER, "0001\r\nMira Holt@tvnp0001.plt\r\n#");
    const std::string dumps = dir.file("dumps");
    fs::create_directories(dumps);
    const program_run r = run_program_headless({.working_dir = game,
                                                .script = OPENING_KEYS + close_box(900) + "1000 click 585 440\n1200 dump go\n" +
                                                          close_box(1300) + "1400 close\n",
                                                .env = {{"TORVANE_DUMP_DIR", dumps}}});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_TRUE(dump_shows_message(dumps + "/go.bmp", "NO PILOT IS SELECTED!"));
    EXPECT_FALSE(file_exists(game + PLT));
}

// A pilot file whose career is in the given state (0 training, 2 deceased, 3 retired), flown
// once.
std::string pilot_in_state(uint8_t state) {
    plt_file_record f{};
    f.callsign = "Anvil";
    f.name = "Mira Holt";
    f.career.rank_date = {15, 6, 1996};
    f.career.pilot_state = state;
    return plt_format(f);
}

// A flight started straight away is refused the pilot GO refuses, on the exit report, with
// nothing written: a dead or a retired one (a flight would copy the career over the backup his
// restore brings back); a damaged pilot file ends the run before a flight it could not record.
// A living pilot flies and his flight is recorded.
TEST(Pilots, AFlightStraightAwayIsRefusedTheDeadOrRetiredPilotGoRefusesAndWritesNothing) {
    struct fly_case {
        const char* what;
        std::string pilot_file;   // written with a living career's backup beside it
        int exit_code;
        std::string out, err;
    };
    const std::string alive = pilot_in_state(0);
    const fly_case cases[] = {
        {"a dead pilot", pilot_in_state(2), 0, "Have A Nice Day\n",
         "torvane: CURRENT PILOT IS DEAD! The pilot file holds \"Mira Holt\" dead (RESTORE FROM BACKUP on the pilots page "
         "undoes the last flight), nothing flown: pilots/tvnp0001.plt\n"},
        {"a retired pilot", pilot_in_state(3), 0, "Have A Nice Day\n",
         "torvane: CURRENT PILOT IS RETIRED! The pilot file holds \"Mira Holt\" retired (RESTORE FROM BACKUP on the pilots "
         "page undoes the last flight), nothing flown: pilots/tvnp0001.plt\n"},
        {"a damaged pilot file", alive.substr(0, alive.size() - 1), 1,
         "FILE IO ERROR [SKP.2]. PLT file corrupted. Restore from backup pilots/tvnp0001.bak over pilots/tvnp0001.plt\n",
         "torvane: FILE IO ERROR [SKP.2]. PLT file corrupted. Restore from backup pilots/tvnp0001.bak over pilots/tvnp0001.plt\n"},
    };
    for (const fly_case& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        const std::string game = copy_game_dir(dir);
        write_file(game + PLT, c.pilot_file);
        write_file(game + PILOT_BACKUP, alive);
        const std::map<std::string, std::string> before = pilots_folder(game);
        const program_run r = fly_settings_mission(game);
        EXPECT_EQ(r.exit_code, c.exit_code) << r.out << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        EXPECT_TRUE(pilots_folder(game) == before) << "no pilot file, backup, list or roster written";
        EXPECT_TRUE(fs::is_empty(game + "/theater/tvx/saved")) << "no save made";
    }
    // The living pilot flies; the backup takes his career before the flight.
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    write_file(game + PLT, alive);
    const program_run r = fly_settings_mission(game);
    EXPECT_EQ(r.exit_code, 3) << r.out << r.err;
    EXPECT_NE(read_file(game + PLT), alive) << "the flight is recorded";
    EXPECT_EQ(read_file(game + PILOT_BACKUP), alive);
}

}  // namespace
