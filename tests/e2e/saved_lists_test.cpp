// Whole-program runs over damaged saved-missions lists: entries naming another pilot's save or
// cut short are left out and the list is said damaged once, a list the disc cannot take on a
// deletion is said in a box, a lowered counter never names a save that is there, and a damaged
// counter is said and gives way to the entries; a byte damaged anywhere loses no save the list
// names, a counter at its last number is no damage, and a save refused says why in flight; two
// lines naming one save, and lines run together, are kept and said and act on nothing; a list
// that cannot be read is said with its reason and never written over, and a flight started
// straight away for a pilot without his list is refused; a save named any other way than the game
// names it is no row, and a damaged end mark goes at the list's next write.
#include "cockpit_glyphs.h"
#include "control_center/missions.h"
#include "frame/settings.h"
#include "message_box_dump.h"
#include "pilot_career.h"
#include "support.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* PTS_1 = "/pilots/tvnp0001.pts";
constexpr const char* PTS_2 = "/pilots/tvnp0002.pts";
constexpr const char* SAVE_1 = "/theater/tvx/saved/00010001.sav";
constexpr const char* SAVE_2 = "/theater/tvx/saved/00020001.sav";
// Bytes a file may grow to on a disc that is nearly full: a screen's dump fits.
constexpr long DISC_ROOM = 320 * 1024;

// One line of a list: its theater, save and mission, then the flight's details.
std::string entry(const std::string& save_field) {
    return "theater\\tvx.thr@" + save_field + "@cd:theater\\tvx\\instant1.mis@JUN 15 1996@12:00@00:01:00@" +
           "THIS MISSION IS STILL INCOMPLETE. \r\n";
}

// The main page's missions button, the saved-missions box, then a dump of what shows.
const std::string SHOW_SAVED = "1000 click 50 452\n1300 click 134 438\n1400 dump box\n";
// The list's first row and the delete button.
const std::string DELETE_FIRST = "1600 click 170 370\n1700 click 585 390\n";
// The roster page and its delete button, with the chosen pilot (Mira Holt, number 1) selected.
const std::string DELETE_PILOT_1 = "900 click 25 365\n1100 click 183 456\n";

// A line of the exit report's account of pilot 1's list.
std::string note(const std::string& what) { return "torvane: " + what + ": pilots/tvnp0001.pts\n"; }

struct dumped_run {
    program_run run;
    std::string dumps;
};

dumped_run run_dumping(const temp_dir& dir, const std::string& game, const std::string& script) {
    const std::string dumps = dir.file("dumps");
    fs::create_directories(dumps);
    return {run_program_headless({.working_dir = game, .script = OPENING_KEYS + script, .env = {{"TORVANE_DUMP_DIR", dumps}}}),
            dumps};
}

TEST(SavedLists, AnEntryNamingAnotherPilotsSaveIsNotOfferedAndNeverRemovesIt) {
    struct removal_case {
        const char* what;
        std::string script;
        bool pilot_deleted;
        std::string note;   // the exit report's account of the list, when the saved missions are shown
    };
    const removal_case cases[] = {
        {"deleting the entry", SHOW_SAVED + DELETE_FIRST + "1900 close\n", false,
         note("Line 2 of the saved missions left out, its save is not named as the game names this pilot's saves")},
        {"deleting the pilot", DELETE_PILOT_1 + "1300 close\n", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        const std::string game = copy_game_dir(dir);
        const std::string pilot_1 = "0001\r\n" + entry("hd:theater\\tvx\\saved\\00020001.sav") + "#";
        const std::string pilot_2 = "0001\r\n" + entry("hd:theater\\tvx\\saved\\00020001.sav") + "#";
        write_file(game + PTS_1, pilot_1);
        write_file(game + PTS_2, pilot_2);
        write_file(game + SAVE_2, "pilot 2's save");
        const dumped_run r = run_dumping(dir, game, c.script);
        EXPECT_EQ(r.run.exit_code, 0) << r.run.out << r.run.err;
        EXPECT_EQ(r.run.err, c.note);
        EXPECT_EQ(read_file(game + SAVE_2), "pilot 2's save");
        EXPECT_EQ(read_file(game + PTS_2), pilot_2);
        if (c.pilot_deleted) {
            EXPECT_FALSE(file_exists(game + PTS_1));
        } else {
            EXPECT_TRUE(dump_shows_message(r.dumps + "/box.bmp", "TVNP0001.PTS IS DAMAGED!", "LINE 2: BAD SAVE NAME"));
            EXPECT_EQ(read_file(game + PTS_1), pilot_1) << "the line stays as it was read";
        }
    }
}

TEST(SavedLists, ADamagedEntryIsLeftOutTheListIsSaidDamagedOnceAndTheProgramGoesOn) {
    struct damaged_case {
        const char* what;
        std::string list;
        const char* second;   // the box's second line
        std::string note;     // the exit report's
    };
    const std::string save = "hd:theater\\tvx\\saved\\00010001.sav";
    const std::string fields = note("Saved mission \"00010001.SAV\" on line 2 left out, its fields are not the seven of an entry");
    const damaged_case cases[] = {
        {"cut after a whole save name", "0001\r\ntheater\\tvx.thr@" + save, "00010001.SAV: BAD FIELDS", fields},
        {"cut after the save's '@'", "0001\r\ntheater\\tvx.thr@" + save + "@", "00010001.SAV: BAD FIELDS", fields},
        {"cut inside the mission's name", "0001\r\ntheater\\tvx.thr@" + save + "@cd:theater\\tvx\\inst", "00010001.SAV: BAD FIELDS", fields},
        // No time flown, as the game never writes an entry.
        {"a mission the theater does not list", "0001\r\ntheater\\tvx.thr@" + save + "@hd:qm_exp.dat@@@@\r\n#",
         "00010001.SAV: BAD TIME FLOWN", note("Saved mission \"00010001.SAV\" on line 2 left out, its time flown is damaged")},
        {"cut inside the theater's name", "0001\r\ntheater\\tv@" + save + "@cd:theater\\tvx\\instant1.mis\r\n#",
         "00010001.SAV: BAD FIELDS", fields},
        {"cut inside the save's name", "0001\r\ntheater\\tvx.thr@hd:theater\\tvx\\saved\\0001000", "LINE 2: BAD FIELDS",
         note("Line 2 of the saved missions left out, its fields are not the seven of an entry")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        const std::string game = copy_game_dir(dir);
        write_file(game + PTS_1, c.list);
        write_file(game + SAVE_1, "pilot 1's save");
        // The box closed, the list's first row and the fly button (nothing to choose or fly), the
        // training box and the saved-missions box again: the list is said damaged once.
        const dumped_run r = run_dumping(dir, game,
                                         SHOW_SAVED + close_box(1500) + "1600 click 170 370\n1800 click 134 398\n" +
                                             "2000 click 134 438\n2100 dump again\n2200 close\n");
        EXPECT_EQ(r.run.exit_code, 0) << r.run.out << r.run.err;
        EXPECT_EQ(r.run.out, "Have A Nice Day\n");
        EXPECT_EQ(r.run.err, c.note) << "said once";
        EXPECT_TRUE(dump_shows_message(r.dumps + "/box.bmp", "TVNP0001.PTS IS DAMAGED!", c.second));
        EXPECT_FALSE(dump_shows_message(r.dumps + "/again.bmp", "TVNP0001.PTS IS DAMAGED!", c.second));
        EXPECT_EQ(read_file(game + PTS_1), c.list);
        EXPECT_EQ(read_file(game + SAVE_1), "pilot 1's save");
    }
}

TEST(SavedLists, DeletingASaveWhoseListTheDiscCannotTakeSaysSoAndKeepsBoth) {
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    // The pilot's save, then lines the list keeps as they are (another pilot's saves) that make
    // its text longer than the disc takes a file; a dump still fits.
    std::string list = "0001\r\n" + entry("hd:theater\\tvx\\saved\\00010001.sav");
    while (list.size() < static_cast<size_t>(DISC_ROOM) + 20000) list += entry("hd:theater\\tvx\\saved\\00020001.sav");
    list += "#";
    write_file(game + PTS_1, list);
    write_file(game + SAVE_1, "pilot 1's save");
    write_file(game + SAVE_2, "pilot 2's save");
    const std::string dumps = dir.file("dumps");
    fs::create_directories(dumps);
    // The box that says the list damaged closed, then the row and the delete button.
    const program_run r = run_program_headless(
        {.working_dir = game,
         .script = OPENING_KEYS + SHOW_SAVED + close_box(1500) + DELETE_FIRST + "1800 dump refused\n1900 close\n",
         .env = {{"TORVANE_DUMP_DIR", dumps}},
         .file_size_limit = DISC_ROOM});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_TRUE(dump_shows_message(dumps + "/refused.bmp", "TVNP0001.PTS NOT WRITTEN!"));
    EXPECT_EQ(read_file(game + PTS_1), list);
    EXPECT_EQ(read_file(game + SAVE_1), "pilot 1's save");
}

TEST(SavedLists, ASaveInFlightNeverTakesTheNameOfASaveThatIsThere) {
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    // A counter behind the save its own line names, as a damaged list has it.
    const std::string line = entry("hd:theater\\tvx\\saved\\00010001.sav");
    write_file(game + PTS_1, "0000\r\n" + line + "#");
    write_file(game + SAVE_1, "pilot 1's earlier save");
    const program_run r = run_program_headless({.working_dir = game, .script = OPENING_KEYS + FLY_SAVE_AND_END});
    EXPECT_EQ(r.exit_code, 3) << r.out << r.err;
    EXPECT_EQ(read_file(game + SAVE_1), "pilot 1's earlier save");
    EXPECT_TRUE(file_exists(game + "/theater/tvx/saved/00010002.sav"));
    const std::string list = read_file(game + PTS_1);
    EXPECT_EQ(list.substr(0, 6 + line.size()), "0002\r\n" + line);
    EXPECT_NE(list.find("@hd:theater\\tvx\\saved\\00010002.sav@"), std::string::npos) << list;
}

TEST(SavedLists, ADamagedCounterIsSaidAndASaveInFlightStillTakesTheNextFreeNumber) {
    const std::string line = entry("hd:theater\\tvx\\saved\\00010001.sav");
    // Counters the program never writes: not as "%04ld" writes a number.
    for (const char* counter : {"x002", "", "-001", "0002x", "12345678", "001", "00001", "1"}) {
        SCOPED_TRACE(std::string("counter \"") + counter + "\"");
        temp_dir dir;
        const std::string game = copy_game_dir(dir);
        write_file(game + PTS_1, std::string(counter) + "\r\n" + line + "#");
        write_file(game + SAVE_1, "pilot 1's earlier save");
        // The saved missions shown and the box closed, the training missions and the main page
        // again; then the flight, saved from the pause menu and ended.
        const dumped_run r = run_dumping(
            dir, game, SHOW_SAVED + close_box(1500) + "1600 click 134 398\n1700 click 585 440\n" + FLY_SAVE_AND_END);
        EXPECT_EQ(r.run.exit_code, 3) << r.run.out << r.run.err;
        EXPECT_EQ(r.run.err, "");
        // The counter line empty is no line: the list begins with an entry, its counter line lost.
        EXPECT_TRUE(dump_shows_message(r.dumps + "/box.bmp", "TVNP0001.PTS IS DAMAGED!",
                                       *counter == '\0' ? "COUNTER LINE MISSING" : "LINE 1: NOT A NUMBER"));
        EXPECT_EQ(read_file(game + SAVE_1), "pilot 1's earlier save");
        EXPECT_TRUE(file_exists(game + "/theater/tvx/saved/00010002.sav"));
        const std::string list = read_file(game + PTS_1);
        EXPECT_EQ(list.substr(0, 6 + line.size()), "0002\r\n" + line);
        EXPECT_NE(list.find("@hd:theater\\tvx\\saved\\00010002.sav@"), std::string::npos) << list;
    }
}

// The saved missions shown and the box that says the list damaged closed, the training missions
// and the main page again; then the flight, saved from the pause menu and ended.
const std::string SHOW_TOLD = SHOW_SAVED + close_box(1500) + "1600 click 134 398\n1700 click 585 440\n";
const std::string SHOW_THEN_FLY_SAVE_AND_END = SHOW_TOLD + FLY_SAVE_AND_END;

TEST(SavedLists, AListWithOneByteDamagedOrASaveMissingKeepsEverySaveItNamesAtTheNextSave) {
    struct damage_case {
        const char* what;
        std::function<void(std::string& list)> damage;
        std::vector<const char*> saves;   // the saves on the disc before the flight
        const char* second;               // the box's second line: the first line at fault
        std::string notes;                // the exit report's account
    };
    // Pilot 1's second save is on no disc (SAVE_2 is pilot 2's): its line stays, not offered.
    const std::string second_gone = note("Saved mission \"00010002.SAV\" on line 3 left out, its save is not there");
    const damage_case cases[] = {
        {"a NUL in the first entry's title", [](std::string& l) { l[l.find("STILL")] = '\0'; }, {SAVE_1, SAVE_2},
         "00010001.SAV: BAD TITLE", note("Saved mission \"00010001.SAV\" on line 2 left out, its title is damaged") + second_gone},
        // The first entry's save named in another folder, where it is not.
        {"'#' in the first entry's save folder", [](std::string& l) { l[l.find("theater", l.find("theater") + 1)] = '#'; },
         {SAVE_1, SAVE_2}, "00010001.SAV: SAVE NOT FOUND",
         note("Saved mission \"00010001.SAV\" on line 2 left out, its save is not there") + second_gone},
        {"a NUL in the counter", [](std::string& l) { l[2] = '\0'; }, {SAVE_1, SAVE_2}, "LINE 1: NOT A NUMBER", second_gone},
        {"the counter's line lost", [](std::string& l) { l.erase(0, 6); }, {SAVE_1, SAVE_2}, "COUNTER LINE MISSING",
         note("Saved mission \"00010002.SAV\" on line 2 left out, its save is not there")},
        // Removed by hand, or to come back: its line stays.
        {"the first entry's save missing", [](std::string&) {}, {SAVE_2}, "00010001.SAV: SAVE NOT FOUND",
         note("Saved mission \"00010001.SAV\" on line 2 left out, its save is not there") + second_gone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        const std::string game = copy_game_dir(dir);
        std::string list = "0002\r\n" + entry("hd:theater\\tvx\\saved\\00010001.sav") +
                           entry("hd:theater\\tvx\\saved\\00010002.sav") + "#";
        c.damage(list);
        write_file(game + PTS_1, list);
        for (const char* save : c.saves) write_file(game + save, std::string("the save at ") + save);
        const dumped_run r = run_dumping(dir, game, SHOW_THEN_FLY_SAVE_AND_END);
        EXPECT_EQ(r.run.exit_code, 3) << r.run.out << r.run.err;
        EXPECT_EQ(r.run.err, c.notes);
        EXPECT_TRUE(dump_shows_message(r.dumps + "/box.bmp", "TVNP0001.PTS IS DAMAGED!", c.second));
        for (const char* save : c.saves) EXPECT_EQ(read_file(game + save), std::string("the save at ") + save);
        // The flight's save takes the first number no line names.
        EXPECT_TRUE(file_exists(game + "/theater/tvx/saved/00010003.sav"));
        const std::string written = read_file(game + PTS_1);
        for (const char* save : {"00010001.sav", "00010002.sav", "00010003.sav"})
            EXPECT_NE(written.find(save), std::string::npos) << save << " in " << written;
    }
}

// In flight: Escape, the pause menu's save line, a dump of the menu as it stands after it, then End Mission.
const std::string FLY_SAVE_LOOK_AND_END =
    "2000 click 585 440\n2800 key ESC\n3000 key DOWN\n3050 key DOWN\n3100 key ENTER\n3250 dump menu\n3300 key UP\n3350 key ENTER\n";

// The pause menu after a save: the refusal and its reason, or nothing where the save was made.
void expect_pause_menu_says(const std::string& dumps, const std::string& reason) {
    const screen_dump menu = read_screen_dump(dumps + "/menu.bmp");
    ASSERT_TRUE(menu.ok);
    EXPECT_EQ(shows(menu, hud_font(), "STATE NOT SAVED", HUD_GLASS), !reason.empty());
    if (!reason.empty()) {
        EXPECT_TRUE(shows(menu, hud_font(), reason, HUD_GLASS)) << reason;
    }
}

// A run through the saved missions to a flight saved and ended: whether the list was said
// damaged (with `second` below), and what the pause menu said after the save.
void expect_told(const dumped_run& r, const char* second, const std::string& reason) {
    EXPECT_EQ(r.run.exit_code, 3) << r.run.out << r.run.err;
    if (second != nullptr) {
        EXPECT_TRUE(dump_shows_message(r.dumps + "/box.bmp", "TVNP0001.PTS IS DAMAGED!", second));
    } else {
        EXPECT_FALSE(dump_shows_message(r.dumps + "/box.bmp", "TVNP0001.PTS IS DAMAGED!"));
    }
    expect_pause_menu_says(r.dumps, reason);
}

TEST(SavedLists, ACounterAtItsLastNumberIsNoDamageAndTheSaveItLeavesNoRoomForSaysWhy) {
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    write_file(game + PTS_1, "9999998\r\n#");
    // The last number the counter's field holds is taken.
    expect_told(run_dumping(dir, game, FLY_SAVE_LOOK_AND_END), nullptr, "");
    EXPECT_TRUE(file_exists(game + "/theater/tvx/saved/00019999999.sav"));
    const std::string list = read_file(game + PTS_1);
    EXPECT_EQ(list.substr(0, 9), "9999999\r\n");

    // The list the program wrote is no damage; the next save has no number, and the pause menu says so.
    expect_told(run_dumping(dir, game, SHOW_SAVED + "1600 click 134 398\n1700 click 585 440\n" + FLY_SAVE_LOOK_AND_END), nullptr,
                "NO SAVE NUMBER LEFT");
    EXPECT_EQ(read_file(game + PTS_1), list);
}

TEST(SavedLists, ADamagedCounterBesideTheLastNumberGivesTheSaveTheFirstFreeNumber) {
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    const std::string last = entry("hd:theater\\tvx\\saved\\00019999999.sav");
    write_file(game + PTS_1, "x002\r\n" + last + "#");
    write_file(game + "/theater/tvx/saved/00019999999.sav", "the last save");
    expect_told(run_dumping(dir, game, SHOW_TOLD + FLY_SAVE_LOOK_AND_END), "LINE 1: NOT A NUMBER", "");
    EXPECT_EQ(read_file(game + "/theater/tvx/saved/00019999999.sav"), "the last save");
    EXPECT_TRUE(file_exists(game + SAVE_1));
    const std::string list = read_file(game + PTS_1);
    EXPECT_EQ(list.substr(0, 6 + last.size()), "0001\r\n" + last);
    EXPECT_NE(list.find("@hd:theater\\tvx\\saved\\00010001.sav@"), std::string::npos) << list;
}

TEST(SavedLists, AListOfMoreEntriesThanItHoldsIsSaidAndTheSaveItHasNoRoomForSaysWhy) {
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    std::string list = "0033\r\n";
    for (int n = 1; n <= SAVED_MISSIONS_MAX + 1; ++n) {
        char save[16];
        std::snprintf(save, sizeof save, "0001%04d.sav", n);
        list += entry(std::string("hd:theater\\tvx\\saved\\") + save);
        write_file(game + "/theater/tvx/saved/" + save, "a save");
    }
    list += "#";
    write_file(game + PTS_1, list);
    expect_told(run_dumping(dir, game, SHOW_TOLD + FLY_SAVE_LOOK_AND_END), "00010033.SAV: OVER 32 SAVES", "TVNP0001.PTS IS FULL");
    EXPECT_EQ(read_file(game + PTS_1), list);
}

TEST(SavedLists, ASaveOfAMissionWhoseNameTheListCouldNotCarryIsRefusedSayingWhy) {
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    // A mission of the theater whose file name holds the list's field mark, as a DOS name may.
    write_file(game + "/theater/tvx/tr@in1.mis", read_file(game + "/theater/tvx/train1.mis"));
    std::string theater = read_file(game + "/theater/tvx.thr");
    theater.insert(theater.find("cd:theater\\tvx\\instant1.mis"), "cd:theater\\tvx\\tr@in1.mis\r\n");
    write_file(game + "/theater/tvx.thr", theater);
    std::string settings = read_file(game + "/qm_exp.dat");
    settings_block_record s{};
    ASSERT_EQ(settings.size(), sizeof s);
    std::memcpy(&s, settings.data(), sizeof s);
    std::snprintf(s.main_mission_file_name, sizeof s.main_mission_file_name, "%s", "cd:theater\\tvx\\tr@in1.mis");
    write_file(game + "/qm_exp.dat", std::string(reinterpret_cast<const char*>(&s), sizeof s));
    const std::string list = read_file(game + PTS_1);
    expect_told(run_dumping(dir, game, FLY_SAVE_LOOK_AND_END), nullptr, "NO NAME FOR THE SAVE");
    EXPECT_EQ(read_file(game + PTS_1), list);
    EXPECT_FALSE(file_exists(game + SAVE_1));
}

// An entry of pilot 1's, in the sample theater, for the save of that number.
std::string entry_of(int number, const std::string& title = "THIS MISSION IS STILL INCOMPLETE. ") {
    char save[64];
    std::snprintf(save, sizeof save, "hd:theater\\tvx\\saved\\0001%04d.sav", number);
    return "theater\\tvx.thr@" + std::string(save) + "@cd:theater\\tvx\\instant1.mis@JUN 15 1996@12:00@00:01:00@" + title + "\r\n";
}

std::string save_at(int number) {
    char save[64];
    std::snprintf(save, sizeof save, "/theater/tvx/saved/0001%04d.sav", number);
    return save;
}

TEST(SavedLists, OneDigitThatMakesAnEntryNameAnothersSaveLeavesBothLinesAndBothSaves) {
    // Save 4's entry with one digit damaged names save 5, which the next line names too: neither
    // line is offered, and neither save is removed by a deletion; save 1's own row acts as before.
    const std::string damaged_4 = entry_of(5, "SAFE EJECT. ");
    const std::string list = "0005\r\n" + entry_of(1) + damaged_4 + entry_of(5) + "#";
    struct removal_case {
        const char* what;
        std::string script;
        bool pilot_deleted;
        std::string notes;   // the exit report's account of the list, when the saved missions are shown
    };
    const removal_case cases[] = {
        {"deleting the first saved mission offered", SHOW_SAVED + close_box(1500) + DELETE_FIRST + "1900 close\n", false,
         note("Saved mission \"00010005.SAV\" on line 3 left out, another line names its save") +
             note("Saved mission \"00010005.SAV\" on line 4 left out, another line names its save")},
        {"deleting the pilot", DELETE_PILOT_1 + "1300 close\n", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        const std::string game = copy_game_dir(dir);
        write_file(game + PTS_1, list);
        for (int n : {1, 4, 5}) write_file(game + save_at(n), "save " + std::to_string(n));
        const dumped_run r = run_dumping(dir, game, c.script);
        EXPECT_EQ(r.run.exit_code, 0) << r.run.out << r.run.err;
        EXPECT_EQ(r.run.err, c.notes);
        EXPECT_FALSE(file_exists(game + save_at(1)));
        for (int n : {4, 5}) EXPECT_EQ(read_file(game + save_at(n)), "save " + std::to_string(n)) << n;
        if (c.pilot_deleted) continue;
        EXPECT_TRUE(dump_shows_message(r.dumps + "/box.bmp", "TVNP0001.PTS IS DAMAGED!", "00010005.SAV: NAMED TWICE"));
        EXPECT_EQ(read_file(game + PTS_1), "0005\r\n" + damaged_4 + entry_of(5) + "#") << "both lines as they were read";
    }
}

TEST(SavedLists, LinesRunTogetherAreKeptWholeAndSaidAndASaveLeavesThemSo) {
    struct joined_case {
        const char* what;
        std::string title;   // the first entry's
        std::function<void(std::string& list)> join;
    };
    // The line end between the first two entries lost, or written over by two other bytes.
    auto line_end_after_first = [](const std::string& l) { return l.find("\r\n", 6); };
    const joined_case cases[] = {
        {"the line end deleted", "THIS MISSION IS STILL INCOMPLETE. ", [&](std::string& l) { l.erase(line_end_after_first(l), 2); }},
        {"the line end written over", "MISSION COMPLETE. ", [&](std::string& l) { l.replace(line_end_after_first(l), 2, "xy"); }},
        // Cut to the title's 199 characters, the joined line would lose the next entry's save.
        {"a long title before it", std::string(190, 'T'), [&](std::string& l) { l.erase(line_end_after_first(l), 2); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        const std::string game = copy_game_dir(dir);
        std::string list = "0003\r\n" + entry_of(1, c.title) + entry_of(2) + entry_of(3) + "#";
        c.join(list);
        const std::string joined = list.substr(6, list.find("\r\n", 6) - 6);
        write_file(game + PTS_1, list);
        for (int n : {1, 2, 3}) write_file(game + save_at(n), "save " + std::to_string(n));
        const dumped_run r = run_dumping(dir, game, SHOW_THEN_FLY_SAVE_AND_END);
        EXPECT_EQ(r.run.exit_code, 3) << r.run.out << r.run.err;
        EXPECT_EQ(r.run.err, note("Saved mission \"00010001.SAV\" on line 2 left out, its fields are not the seven of an entry"));
        EXPECT_TRUE(dump_shows_message(r.dumps + "/box.bmp", "TVNP0001.PTS IS DAMAGED!", "00010001.SAV: BAD FIELDS"));
        for (int n : {1, 2, 3}) EXPECT_EQ(read_file(game + save_at(n)), "save " + std::to_string(n)) << n;
        // The flight's save takes the next number, and the joined line stays as it was read.
        EXPECT_TRUE(file_exists(game + save_at(4)));
        EXPECT_EQ(read_file(game + PTS_1).substr(0, 6 + entry_of(3).size()), "0004\r\n" + entry_of(3));
        EXPECT_NE(read_file(game + PTS_1).find("\r\n" + joined + "\r\n"), std::string::npos) << read_file(game + PTS_1);
    }
}

// A pilot whose saved-missions list is missing, with nothing else of his on the disc, is left out of
// the roster: a flight started straight away for him is refused as the fly button refuses it, and
// makes no list, no save and no pilot file.
TEST(SavedLists, AFlightStartedStraightAwayForAPilotWithoutHisListIsRefusedAndMakesNone) {
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    std::filesystem::remove(game + PTS_1);
    // A save no list names: it keeps its number.
    write_file(game + save_at(1), "an earlier save");
    const program_run r = run_program_headless(
        {.working_dir = game, .script = OPENING_KEYS + in_flight("600 key ESC\n800 key DOWN\n850 key DOWN\n900 key ENTER\n1100 key UP\n1150 key ENTER\n"),
         .env = {{"TORVANE_FLY", "1"}}});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "torvane: Pilot \"Mira Holt\" left out of the roster, its saved-missions list is missing: pilots/tvnp0001.pts\n"
                     "torvane: NO PILOT IS SELECTED! The roster lists no pilot \"Mira Holt\", nothing flown: pilots/pilots.lst\n");
    EXPECT_EQ(read_file(game + save_at(1)), "an earlier save");
    EXPECT_FALSE(file_exists(game + save_at(2)));
    EXPECT_FALSE(file_exists(game + PTS_1));
    EXPECT_FALSE(file_exists(game + "/pilots/tvnp0001.plt"));
}

// The program run as a user bound by the files' permissions: a test run as root reads any file.
program_run run_bound_by_permissions(const temp_dir& dir, const program_options& options) {
    const std::string result = dir.file("bound_run");
    const child_result c = run_in_child([&] {
        if (geteuid() == 0)
            for (int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
                if (prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) != 0) std::_Exit(98);
        const program_run r = run_program_headless(options);
        write_file(result + ".out", r.out);
        write_file(result + ".err", r.err);
        std::_Exit(r.exit_code < 0 ? 97 : r.exit_code);
    });
    EXPECT_NE(c.exit_code, 98) << "the program cannot be run without reading every file";
    return {c.exit_code, file_exists(result + ".out") ? read_file(result + ".out") : "", file_exists(result + ".err") ? read_file(result + ".err") : ""};
}

TEST(SavedLists, AListThatCannotBeReadIsSaidWithItsReasonAndNeverWrittenOver) {
    struct unreadable_case {
        const char* what;
        bool straight_away;   // a flight started with TORVANE_FLY, no Control Center
    };
    for (const unreadable_case& c : {unreadable_case{"through the Control Center", false}, unreadable_case{"straight away", true}}) {
        SCOPED_TRACE(c.what);
        temp_dir dir;
        const std::string game = copy_game_dir(dir);
        const std::string list = "0001\r\n" + entry_of(1) + "#";
        write_file(game + PTS_1, list);
        write_file(game + save_at(1), "save 1");
        chmod((game + PTS_1).c_str(), 0);
        const std::string dumps = dir.file("dumps");
        fs::create_directories(dumps);
        // The start's box dumped and closed; then the flight, saved from the pause menu, and ended.
        const std::string script = c.straight_away ? in_flight("600 key ESC\n800 key DOWN\n850 key DOWN\n900 key ENTER\n1050 dump menu\n1100 key UP\n1150 key ENTER\n")
                                                   : "850 dump box\n" + close_box(900) + FLY_SAVE_LOOK_AND_END;
        program_options options{.working_dir = game, .script = OPENING_KEYS + script, .env = {{"TORVANE_DUMP_DIR", dumps}}};
        if (c.straight_away) options.env["TORVANE_FLY"] = "1";
        const program_run r = run_bound_by_permissions(dir, options);
        EXPECT_EQ(r.exit_code, 3) << r.out << r.err;
        EXPECT_EQ(r.err, "torvane: Saved missions list cannot be read (Permission denied): pilots/tvnp0001.pts\n");
        if (!c.straight_away) {
            EXPECT_TRUE(dump_shows_message(dumps + "/box.bmp", "TVNP0001.PTS CANNOT BE READ!", "PERMISSION DENIED"));
        }
        const screen_dump menu = read_screen_dump(dumps + "/menu.bmp");
        ASSERT_TRUE(menu.ok);
        for (const char* line : {"STATE NOT SAVED", "TVNP0001.PTS CANNOT BE READ", "PERMISSION DENIED"})
            EXPECT_TRUE(shows(menu, hud_font(), line, HUD_GLASS)) << line;
        // The list and its mode as they were (a write would have put a new file in its place); no save made.
        struct stat st {};
        ASSERT_EQ(stat((game + PTS_1).c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0u);
        chmod((game + PTS_1).c_str(), 0644);
        EXPECT_EQ(read_file(game + PTS_1), list);
        EXPECT_EQ(read_file(game + save_at(1)), "save 1");
        EXPECT_FALSE(file_exists(game + save_at(2)));
    }
}

// A folder at the list's name is a list that cannot be read, not one that is missing: the pilot
// stays on the roster, his choice says it, and deleting him is refused, since his saves would stay
// on the disc named by nothing.
TEST(SavedLists, AListThatIsAFolderKeepsItsPilotAndHisDeletionIsRefusedWhileItCannotBeRead) {
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    fs::remove(game + PTS_1);
    fs::create_directories(game + PTS_1);
    write_file(game + save_at(1), "save 1");
    const std::string roster = read_file(game + "/pilots/pilots.lst");
    const dumped_run r = run_dumping(dir, game, "850 dump start\n" + close_box(900) + "1000 click 25 365\n1200 click 183 456\n1300 dump deleted\n" +
                                                    close_box(1400) + "1600 close\n");
    EXPECT_EQ(r.run.exit_code, 0) << r.run.out << r.run.err;
    EXPECT_TRUE(dump_shows_message(r.dumps + "/start.bmp", "TVNP0001.PTS CANNOT BE READ!", "IS A DIRECTORY"));
    EXPECT_TRUE(dump_shows_message(r.dumps + "/deleted.bmp", "TVNP0001.PTS CANNOT BE READ!", "IS A DIRECTORY"));
    EXPECT_NE(r.run.err.find("Pilot \"Mira Holt\" not deleted, his saved-missions list cannot be read (Is a directory): pilots/tvnp0001.pts"),
              std::string::npos)
        << r.run.err;
    EXPECT_EQ(read_file(game + "/pilots/pilots.lst"), roster);
    EXPECT_TRUE(fs::is_directory(game + PTS_1));
    EXPECT_EQ(read_file(game + save_at(1)), "save 1");
}

// A save named any other way than the game names it (another letter case, a "\" doubled, a "."
// folder, "/" for "\") names the very file, yet the line is not as the game writes it: it is no
// row, nothing acts on it, neither DELETE nor the pilot's deletion removes the file, and the box
// says which line and why.
TEST(SavedLists, ASaveNamedAnyOtherWayThanTheGameNamesItIsNoRowAndNothingActsOnIt) {
    const char* saves[] = {"hd:theater\\tvx\\SAVED\\00010001.sav", "HD:theater\\tvx\\saved\\00010001.sav",
                           "hd:theater\\tvx\\\\saved\\00010001.sav", "hd:theater\\.\\tvx\\saved\\00010001.sav",
                           "hd:theater\\tvx/saved\\00010001.sav", "hd:theater/tvx/saved/00010001.sav"};
    for (const char* save : saves) {
        for (const bool pilot_deleted : {false, true}) {
            SCOPED_TRACE(std::string(save) + (pilot_deleted ? ", the pilot deleted" : ", DELETE pressed"));
            temp_dir dir;
            const std::string game = copy_game_dir(dir);
            const std::string list = "0001\r\n" + entry(save) + "#";
            write_file(game + PTS_1, list);
            write_file(game + SAVE_1, "pilot 1's save");
            const dumped_run r = run_dumping(dir, game, pilot_deleted ? DELETE_PILOT_1 + "1300 close\n"
                                                                      : SHOW_SAVED + close_box(1500) + DELETE_FIRST + "1900 close\n");
            EXPECT_EQ(r.run.exit_code, 0) << r.run.out << r.run.err;
            EXPECT_EQ(read_file(game + SAVE_1), "pilot 1's save") << "the file stays";
            if (pilot_deleted) {
                EXPECT_FALSE(file_exists(game + PTS_1));
                continue;
            }
            EXPECT_EQ(r.run.err, note("Line 2 of the saved missions left out, its save is not named as the game names this pilot's saves"));
            EXPECT_TRUE(dump_shows_message(r.dumps + "/box.bmp", "TVNP0001.PTS IS DAMAGED!", "LINE 2: BAD SAVE NAME"));
            EXPECT_EQ(read_file(game + PTS_1), list);
        }
    }
}

// A byte where the list's last '#' should be: said when the saved missions are shown, gone at the
// list's next write (a deletion here), after which nothing is said and the other save stays.
TEST(SavedLists, ADamagedEndMarkGoesAtTheListsNextWrite) {
    for (const char byte : {'$', 'Z', '\0'}) {
        SCOPED_TRACE(static_cast<int>(byte));
        temp_dir dir;
        const std::string game = copy_game_dir(dir);
        write_file(game + PTS_1, "0002\r\n" + entry_of(1) + entry_of(2) + byte);
        for (int n : {1, 2}) write_file(game + save_at(n), "save " + std::to_string(n));
        const dumped_run r = run_dumping(dir, game, SHOW_SAVED + close_box(1500) + DELETE_FIRST + "1900 close\n");
        EXPECT_EQ(r.run.exit_code, 0) << r.run.out << r.run.err;
        EXPECT_EQ(r.run.err, "");
        EXPECT_TRUE(dump_shows_message(r.dumps + "/box.bmp", "TVNP0001.PTS IS DAMAGED!", "END MARK MISSING"));
        EXPECT_FALSE(file_exists(game + save_at(1)));
        EXPECT_EQ(read_file(game + PTS_1), "0002\r\n" + entry_of(2) + "#");
        const dumped_run again = run_dumping(dir, game, SHOW_SAVED + "1600 close\n");
        EXPECT_EQ(again.run.exit_code, 0) << again.run.out << again.run.err;
        EXPECT_FALSE(dump_shows_message(again.dumps + "/box.bmp", "TVNP0001.PTS IS DAMAGED!", "END MARK MISSING"));
        EXPECT_EQ(read_file(game + save_at(2)), "save 2");
    }
}

}  // namespace
