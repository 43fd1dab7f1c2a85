// The saved-missions list (.pts): reading, writing, new saves and their names, and lists that are damaged.
#include "control_center/cc.h"
#include "control_center/gui.h"
#include "control_center/missions.h"
#include "control_center/pilots.h"
#include "control_center/theater.h"
#include "frame/error.h"
#include "frame/memstack.h"
#include "frame/settings.h"
#include "sim/te.h"
#include "recorder.h"
#include "support.h"

#include "sim/save.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr const char* PTS = "pilots/tvnp0001.pts";
const std::string ENTRY_A = "theater\\tvx.thr@hd:theater\\tvx\\saved\\00010001.sav@cd:theater\\tvx\\train1.mis@JUN 15 1996@"
                            "12:05@00:03:10@THIS MISSION IS STILL INCOMPLETE. \r\n";
const std::string ENTRY_OTHER = "theater\\other.thr@hd:theater\\o\\saved\\00010002.sav@cd:theater\\o\\a.mis@JAN 1 1997@"
                                "08:00@01:00:00@MISSION COMPLETE. \r\n";

struct SavedMissions : sandbox_test {
    void SetUp() override {
        sandbox_test::SetUp();
        settings_block = {};
        pilot_roster = {};
        pilot_roster.current = -1;
        missions_clear_saved_list();
        std::strcpy(settings_block.pilot_file_path, "hd:pilots\\tvnp0001.plt");
        std::strcpy(settings_block.theater_file_name, "theater\\tvx.thr");
        std::strcpy(settings_block.main_mission_file_name, "cd:theater\\tvx\\train1.mis");
        std::strcpy(settings_block.save_file_path, "theater\\tvx\\saved\\save0001.sav");
        settings_block.flight_day = 15;
        settings_block.flight_month = 6;
        settings_block.flight_year = 1996;
        std::strcpy(theater_saved_dir, "hd:theater\\tvx\\saved\\");
        std::strcpy(te_block.skp_completion_text, "THIS MISSION IS STILL INCOMPLETE. ");
        std::filesystem::create_directories(dir.file("theater/tvx/saved"));
        // The saves the lists name are there (a list's entry whose save is gone is not offered).
        write_file(dir.file("theater/tvx/saved/00010001.sav"), "save");
        std::filesystem::create_directories(dir.file("theater/o/saved"));
        write_file(dir.file("theater/o/saved/00010002.sav"), "save");
        write_file(dir.file("x.sav"), "save");
        install_recorders();
    }
    void TearDown() override {
        te_module_table_reset();
        sandbox_test::TearDown();
    }
    std::string pts() const { return read_file(dir.file(PTS)); }
};

TEST_F(SavedMissions, ReadingAndWritingTheList) {
    struct list_case {
        const char* what;
        std::string file;
        int count;
        const char* counter;
        std::string written;   // the list written back
    };
    const std::string a_line = ENTRY_A.substr(0, ENTRY_A.size() - 2);
    const list_case cases[] = {
        {"a new pilot's list", "0000\r\n#", 0, "0000", "0000\r\n#"},
        {"two entries, byte for byte", "0007\r\n" + ENTRY_A + ENTRY_OTHER + "#", 2, "0007", "0007\r\n" + ENTRY_A + ENTRY_OTHER + "#"},
        {"no '#' at the end", "0001\r\n" + ENTRY_A, 1, "0001", "0001\r\n" + ENTRY_A + "#"},
        {"the last line without its end", "0001\r\n" + a_line, 1, "0001", "0001\r\n" + ENTRY_A + "#"},
        {"blank lines are no entries", "0001\r\n\r\n" + ENTRY_A + "\r\n#", 1, "0001", "0001\r\n" + ENTRY_A + "#"},
        // A line not as the program writes an entry offers nothing, and is written back as read.
        {"a line without the flight's details",
         "0002\r\ntheater\\tvx.thr@hd:theater\\tvx\\saved\\00010001.sav@cd:theater\\tvx\\train1.mis\r\n#", 0, "0002",
         "0002\r\ntheater\\tvx.thr@hd:theater\\tvx\\saved\\00010001.sav@cd:theater\\tvx\\train1.mis\r\n#"},
        // Lines that name no save of the pilot's whole are no entries, and are written back as read.
        {"a line of fewer fields", "0002\r\ntheater\\tvx.thr@x.sav\r\n#", 0, "0002", "0002\r\ntheater\\tvx.thr@x.sav\r\n#"},
        {"a line kept, after the entries", "0002\r\ntheater\\tvx.thr@x.sav\r\n" + ENTRY_A + "#", 1, "0002",
         "0002\r\n" + ENTRY_A + "theater\\tvx.thr@x.sav\r\n#"},
        // No counter and no end mark: written with a counter that follows its saves, none.
        {"an empty file", "", 0, "0000", "0000\r\n#"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(dir.file(PTS), c.file);
        missions_read_saved_pilot_file();
        EXPECT_EQ(saved_mission_list.count, c.count);
        EXPECT_STREQ(saved_mission_list.save_counter_text, c.counter);
        ASSERT_TRUE(missions_write_saved_pilot_file());
        EXPECT_EQ(pts(), c.written);
    }
    // Deleted entries are left out; the counter stays.
    write_file(dir.file(PTS), "0001\r\n" + ENTRY_A + "#");
    missions_read_saved_pilot_file();
    saved_mission_list.entries[0].deleted = 1;
    ASSERT_TRUE(missions_write_saved_pilot_file());
    EXPECT_EQ(pts(), "0001\r\n#");

    std::filesystem::remove(dir.file(PTS));
    const fatal_error e = fatal_of([] { missions_read_saved_pilot_file(); });
    EXPECT_EQ(e.message, "saved pilot file not found");
    EXPECT_EQ(e.file_name, "hd:pilots\\tvnp0001.pts");
    EXPECT_EQ(e.number, 3);
}

// Pilot 1's save of that number, and its place in this theater's folder.
std::string save_of(int number) {
    char save[32];
    std::snprintf(save, sizeof save, "0001%04d.sav", number);
    return save;
}
std::string save_path(int number) { return "theater/tvx/saved/" + save_of(number); }

// An entry of pilot 1's, in this theater, for save `number`: the line as the program writes it.
std::string entry_of(int number, const std::string& details = "JUN 15 1996@12:05@00:03:10@THIS MISSION IS STILL INCOMPLETE. ") {
    return "theater\\tvx.thr@hd:theater\\tvx\\saved\\" + save_of(number) + "@cd:theater\\tvx\\train1.mis@" + details + "\r\n";
}

TEST_F(SavedMissions, LinesLongerThanTheirFieldsAndEntriesPastTheLimitAreKeptWhole) {
    // Fields longer than the program writes them are no entry: cut, a name would be another file's.
    const std::string details = "theater\\tvx.thr@hd:theater\\tvx\\saved\\00010040.sav@cd:theater\\tvx\\train1.mis@" +
                                std::string(20, 'd') + "@" + std::string(12, 'h') + "@" + std::string(13, 'f') + "@" +
                                std::string(300, 'x') + "\r\n";
    const std::string long_names = std::string(50, 't') + "@" + std::string(45, 's') + "@" + std::string(41, 'm') + "@@@@\r\n";
    std::string entries, past_the_limit;
    for (int n = 1; n <= SAVED_MISSIONS_MAX + 2; ++n) {
        (n <= SAVED_MISSIONS_MAX ? entries : past_the_limit) += entry_of(n);
        write_file(dir.file(save_path(n)), "save");
    }
    write_file(dir.file("theater/tvx/saved/00010040.sav"), "save");
    write_file(dir.file(PTS), "0034\r\n" + details + long_names + entries + past_the_limit + "#");
    missions_read_saved_pilot_file();
    EXPECT_EQ(saved_mission_list.count, SAVED_MISSIONS_MAX);
    EXPECT_STREQ(saved_mission_list.save_counter_text, "0034");
    EXPECT_STREQ(saved_mission_list.entries[0].save_file, "hd:theater\\tvx\\saved\\00010001.sav");
    EXPECT_STREQ(saved_mission_list.entries[31].save_file, "hd:theater\\tvx\\saved\\00010032.sav");
    // The lines it offers nothing for are written back whole, after the entries.
    ASSERT_TRUE(missions_write_saved_pilot_file());
    EXPECT_EQ(pts(), "0034\r\n" + entries + details + long_names + past_the_limit + "#");
}

TEST_F(SavedMissions, SavesAreAddedUnderNewNames) {
    std::filesystem::remove(dir.file("theater/tvx/saved/00010001.sav"));
    write_file(dir.file(PTS), "0000\r\n#");
    ASSERT_TRUE(missions_add_saved_entry(12, 5));
    EXPECT_STREQ(settings_block.save_file_path, "hd:theater\\tvx\\saved\\00010001.sav");
    EXPECT_EQ(pts(), "0001\r\ntheater\\tvx.thr@hd:theater\\tvx\\saved\\00010001.sav@cd:theater\\tvx\\train1.mis@JUN 15 1996@"
                     "12:05@00:00:00@THIS MISSION IS STILL INCOMPLETE. \r\n#");
    ASSERT_TRUE(missions_add_saved_entry(9, 0));
    EXPECT_STREQ(settings_block.save_file_path, "hd:theater\\tvx\\saved\\00010002.sav");
    EXPECT_EQ(saved_mission_list.count, 2);

    // A list this run has not read is read first, so its entries stay (a flight started straight away).
    missions_clear_saved_list();
    write_file(dir.file(PTS), "0041\r\n" + ENTRY_OTHER + "#");
    ASSERT_TRUE(missions_add_saved_entry(7, 30));
    EXPECT_STREQ(settings_block.save_file_path, "hd:theater\\tvx\\saved\\00010042.sav");
    EXPECT_EQ(pts().substr(0, 6 + ENTRY_OTHER.size()), "0042\r\n" + ENTRY_OTHER);
    EXPECT_EQ(saved_mission_list.count, 2);

    // The counter is written as it is, also past four digits.
    missions_clear_saved_list();
    write_file(dir.file(PTS), "9999\r\n#");
    ASSERT_TRUE(missions_add_saved_entry(7, 30));
    EXPECT_STREQ(settings_block.save_file_path, "hd:theater\\tvx\\saved\\000110000.sav");
    EXPECT_EQ(pts().substr(0, 7), "10000\r\n");
    missions_clear_saved_list();
    ASSERT_TRUE(missions_add_saved_entry(7, 30));
    EXPECT_EQ(pts().substr(0, 7), "10001\r\n");

    // A pilot without a list yet gets one with the save, named past the saves already there.
    std::filesystem::remove(dir.file(PTS));
    missions_clear_saved_list();
    ASSERT_TRUE(missions_add_saved_entry(7, 30));
    EXPECT_EQ(pts().substr(0, 6), "0003\r\n");
    EXPECT_STREQ(settings_block.save_file_path, "hd:theater\\tvx\\saved\\00010003.sav");
}

TEST_F(SavedMissions, ACounterBehindTheSavesThereNeverNamesOneOfThem) {
    // A damaged counter, lowered below the saves its list names, or a save no line names.
    write_file(dir.file("theater/tvx/saved/00010002.sav"), "an earlier flight");
    write_file(dir.file(PTS), "0000\r\n" + ENTRY_A + "#");
    ASSERT_TRUE(missions_add_saved_entry(12, 5));
    EXPECT_STREQ(settings_block.save_file_path, "hd:theater\\tvx\\saved\\00010003.sav");
    EXPECT_EQ(pts().substr(0, 6 + ENTRY_A.size()), "0003\r\n" + ENTRY_A);
    EXPECT_EQ(read_file(dir.file("theater/tvx/saved/00010001.sav")), "save");
    EXPECT_EQ(read_file(dir.file("theater/tvx/saved/00010002.sav")), "an earlier flight");
    EXPECT_EQ(saved_mission_list.count, 2);
}

TEST_F(SavedMissions, ADamagedCounterIsLeftAsReadAndASaveFollowsTheEntries) {
    // Pilot 1's saves 1 (in this theater) and 2 (in another): a damaged counter gives way to them.
    const std::string entries = ENTRY_A + ENTRY_OTHER;
    // Each case starts as the fixture does: the saves an earlier case made are gone.
    auto forget_new_saves = [this] {
        for (const auto& e : std::filesystem::directory_iterator(dir.file("theater/tvx/saved")))
            if (e.path().filename() != "00010001.sav") std::filesystem::remove(e.path());
        SetUp();
    };
    // A counter not as "%04ld" writes it is damaged too: too few digits, or a zero too many.
    for (const char* counter : {"x002", "-002", "2x", "12345678", " 0002", "0002 ", "2", "002", "00002", "+002"}) {
        SCOPED_TRACE(std::string("counter \"") + counter + "\"");
        forget_new_saves();
        const std::string list = std::string(counter) + "\r\n" + entries + "#";
        write_file(dir.file(PTS), list);
        missions_read_saved_pilot_file();
        EXPECT_EQ(saved_mission_list.count, 2);
        // Written back for a deletion, the counter line stays as it was.
        ASSERT_TRUE(missions_write_saved_pilot_file());
        EXPECT_EQ(pts(), list);
        ASSERT_TRUE(missions_add_saved_entry(12, 5));
        EXPECT_STREQ(settings_block.save_file_path, "hd:theater\\tvx\\saved\\00010003.sav");
        EXPECT_EQ(pts().substr(0, 6 + entries.size()), "0003\r\n" + entries);
        ASSERT_TRUE(missions_add_saved_entry(12, 6));
        EXPECT_STREQ(settings_block.save_file_path, "hd:theater\\tvx\\saved\\00010004.sav");
    }
    // Counters the list's writes can give are no damage, past four digits too, up to the last.
    for (const char* counter : {"0003", "0007", "9999", "10000", "9999998"}) {
        SCOPED_TRACE(std::string("counter \"") + counter + "\"");
        forget_new_saves();
        write_file(dir.file(PTS), std::string(counter) + "\r\n#");
        ASSERT_TRUE(missions_add_saved_entry(12, 5));
        char name[64];
        std::snprintf(name, sizeof name, "hd:theater\\tvx\\saved\\0001%04ld.sav", std::strtol(counter, nullptr, 10) + 1);
        EXPECT_STREQ(settings_block.save_file_path, name);
    }
}

TEST_F(SavedMissions, SavesTheListCannotNameAreRefusedSayingWhy) {
    struct refusal_case {
        const char* what;
        std::function<void()> set;
        const char* why;   // as the pause menu says it
    };
    std::string full = "0032\r\n";
    for (int n = 1; n <= SAVED_MISSIONS_MAX; ++n) full += entry_of(n);
    constexpr const char* NO_NAME = "NO NAME FOR THE SAVE";
    const refusal_case cases[] = {
        {"a 33rd save", [&] { write_file(dir.file(PTS), full + "#"); }, "TVNP0001.PTS IS FULL"},
        {"a counter at the last number its field holds", [&] { write_file(dir.file(PTS), "9999999\r\n#"); }, "NO SAVE NUMBER LEFT"},
        {"a theater name longer than its field",
         [] { std::strcpy(settings_block.theater_file_name, "theater\\a_theater_name_of_many_letters.thr"); }, NO_NAME},
        {"a mission name longer than its field",
         [] { std::strcpy(settings_block.main_mission_file_name, "cd:theater\\tvx\\a_longer_mission_name.mis"); }, NO_NAME},
        {"a save directory too long for the name", [] { std::strcpy(theater_saved_dir, "hd:theater\\tvx\\saved\\more\\and\\more\\"); },
         NO_NAME},
        {"a save directory outside the tree", [] { std::strcpy(theater_saved_dir, "hd:..\\x\\"); }, NO_NAME},
        {"a save directory the list would not offer saves from", [] { std::strcpy(theater_saved_dir, "hd:theater\\tvx\\"); },
         NO_NAME},
        {"a pilot file without a number", [] { std::strcpy(settings_block.pilot_file_path, "hd:pilots\\tvnpxx01.plt"); }, NO_NAME},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        for (int n = 1; n <= SAVED_MISSIONS_MAX; ++n) write_file(dir.file(save_path(n)), "save");
        write_file(dir.file(PTS), "0003\r\n#");
        c.set();
        const std::string before = pts();
        std::string why;
        EXPECT_FALSE(missions_add_saved_entry(12, 0, &why));
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(pts(), before);
        EXPECT_STREQ(settings_block.save_file_path, "theater\\tvx\\saved\\save0001.sav");
    }
}

TEST_F(SavedMissions, AListWhoseCounterLineIsLostGetsOneThatFollowsItsSaves) {
    const std::string entries = ENTRY_A + ENTRY_OTHER;
    const std::string counted = "0002\r\n" + entries + "#";
    struct lost_case {
        const char* what;
        std::string file;
        int count;
    };
    const lost_case cases[] = {
        {"the first line an entry", entries + "#", 2},
        {"a blank first line", "\r\n" + entries + "#", 2},
        {"nothing but the end mark", "#", 0},
    };
    // The box waits for pages that are not built here.
    gui_drawing_enabled = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        gui_waiting_message.clear();
        write_file(dir.file(PTS), c.file);
        missions_read_saved_pilot_file();
        EXPECT_EQ(saved_mission_list.count, c.count);
        missions_say_saved_list_damaged();
        EXPECT_EQ(gui_waiting_message, "TVNP0001.PTS IS DAMAGED!");
        gui_waiting_message.clear();
        ASSERT_TRUE(missions_write_saved_pilot_file());
        EXPECT_EQ(pts(), c.count == 0 ? "0000\r\n#" : counted) << "no entry taken for a counter";
        // What was written reads whole.
        missions_clear_saved_list();
        missions_read_saved_pilot_file();
        missions_say_saved_list_damaged();
        EXPECT_EQ(gui_waiting_message, "");
    }
}

TEST_F(SavedMissions, ADeletedPilotsSavesGoOnlyInsideTheTree) {
    write_file(dir.file("theater/tvx/saved/00010001.sav"), "save");
    write_file(dir.file("keep.sav"), "not the game's");
    write_file(dir.file("theater/tvx/saved/cd.sav"), "not the player's");
    write_file(dir.file(PTS), "0003\r\n" + ENTRY_A + "x@..\\keep.sav@m@@@@\r\nx@hd:..\\keep.sav@m@@@@\r\nx@cd:theater\\tvx\\saved\\cd.sav@m@@@@\r\n#");
    missions_read_saved_pilot_file();
    missions_remove_saved_files();
    EXPECT_FALSE(file_exists(dir.file("theater/tvx/saved/00010001.sav")));
    EXPECT_TRUE(file_exists(dir.file("keep.sav")));
    EXPECT_TRUE(file_exists(dir.file("theater/tvx/saved/cd.sav")));
}

TEST_F(SavedMissions, OnlyTheProgramsOwnSaveFilesAreDeleted) {
    struct named_file {
        const char* entry;   // the entry's save field
        const char* path;    // the file it names
        bool removed;        // the pilot's own save: offered, and removed with the entry or the pilot
    };
    const named_file files[] = {
        {"hd:pilots\\tvnp0001.plt", "pilots/tvnp0001.plt", false},
        {"hd:qm_exp.dat", "qm_exp.dat", false},
        {"hd:pilots\\tvnp0001.pts", "pilots/tvnp0001.pts", false},
        {"hd:theater\\tvx\\tvx.grp", "theater/tvx/tvx.grp", false},
        {"hd:theater\\tvx\\saved\\save0001.sav", "theater/tvx/saved/save0001.sav", false},
        {"hd:theater\\tvx\\saved\\0001.sav", "theater/tvx/saved/0001.sav", false},
        {"hd:theater\\tvx\\00010003.sav", "theater/tvx/00010003.sav", false},
        {"hd:theater\\tvx\\saved\\00020003.sav", "theater/tvx/saved/00020003.sav", false},
        {"hd:theater\\tvx\\saved\\10010003.sav", "theater/tvx/saved/10010003.sav", false},
        // A number as the program never writes it: of five digits with a leading zero, or none.
        {"hd:theater\\tvx\\saved\\000100003.sav", "theater/tvx/saved/000100003.sav", false},
        {"hd:theater\\tvx\\saved\\00010000.sav", "theater/tvx/saved/00010000.sav", false},
        // The extension as the program never writes it.
        {"hd:theater\\o\\saved\\000110000.SAV", "theater/o/saved/000110000.SAV", false},
        // The pilot's own save named in a way the game never names one: another letter case, a
        // "\\" doubled, a "." folder, "/" for "\\". The same file, yet the line is damaged, and
        // nothing acts on it.
        {"hd:theater\\o\\SAVED\\000110000.sav", "theater/o/saved/000110000.sav", false},
        {"HD:theater\\tvx\\saved\\00010003.sav", "theater/tvx/saved/00010003.sav", false},
        {"hd:theater\\tvx\\\\saved\\00010003.sav", "theater/tvx/saved/00010003.sav", false},
        {"hd:theater\\.\\tvx\\saved\\00010003.sav", "theater/tvx/saved/00010003.sav", false},
        {"hd:theater\\tvx/saved\\00010003.sav", "theater/tvx/saved/00010003.sav", false},
        {"hd:theater/tvx/saved/00010003.sav", "theater/tvx/saved/00010003.sav", false},
        {"hd:\\theater\\tvx\\saved\\00010003.sav", "theater/tvx/saved/00010003.sav", false},
        {"hd:theater\\tvx\\saved\\00010003.sav", "theater/tvx/saved/00010003.sav", true},
        {"hd:theater\\o\\saved\\000110000.sav", "theater/o/saved/000110000.sav", true},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.entry);
        write_file(dir.file(f.path), "kept");
        const std::string list = std::string("0003\r\ntheater\\tvx.thr@") + f.entry + "@m@JUN 15 1996@12:00@00:00:00@t\r\n#";
        write_file(dir.file(PTS), list);
        missions_read_saved_pilot_file();
        ASSERT_EQ(saved_mission_list.count, f.removed ? 1 : 0);
        // Deleting the pilot removes the saves of his entries.
        missions_remove_saved_files();
        EXPECT_EQ(file_exists(dir.file(f.path)), !f.removed);
        if (f.removed) continue;
        ASSERT_TRUE(missions_write_saved_pilot_file());
        EXPECT_EQ(pts(), list) << "a line naming none of the pilot's saves is kept as it was";
    }
}

TEST_F(SavedMissions, DeletingAPilotRemovesNoSaveADamagedLineOrAnotherListNames) {
    struct removal_case {
        const char* what;
        std::string list;                 // pilot 1's
        std::string other;                // pilot 2's
        std::vector<int> removed, kept;   // pilot 1's saves by number
    };
    const std::string damaged_4 = entry_of(4).substr(0, 20) + entry_of(4).substr(21);   // a byte lost from its theater
    const removal_case cases[] = {
        {"his entries", "0005\r\n" + entry_of(1) + entry_of(5) + "#", "0000\r\n#", {1, 5}, {}},
        // A line cut short, or with a byte lost, names a save that may be another's.
        {"a damaged line", "0005\r\n" + entry_of(1) + "theater\\tvx.thr@hd:theater\\tvx\\saved\\00010005.sav\r\n#", "0000\r\n#",
         {1}, {5}},
        {"a damaged line of his own number", "0005\r\n" + entry_of(1) + damaged_4 + "#", "0000\r\n#", {1}, {4}},
        // One digit made a line name another's save: neither line's save is removed.
        {"two lines naming one save", "0005\r\n" + entry_of(1) + entry_of(5) + entry_of(5, "JUN 16 1996@09:00@00:01:00@SAFE EJECT. ") + "#",
         "0000\r\n#", {1}, {4, 5}},
        {"the name in another line's title", "0005\r\n" + entry_of(1) + entry_of(4, "JUN 15 1996@12:05@00:03:10@00010001.SAV") + "#",
         "0000\r\n#", {4}, {1}},
        // Another pilot's list, damaged, names one of his: it stays for that list.
        {"another list naming it", "0005\r\n" + entry_of(1) + entry_of(5) + "#",
         "0001\r\ntheater\\tvx.thr@hd:theater\\tvx\\saved\\00010005.sav@x@@@@\r\n#", {1}, {5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        for (int n : {1, 4, 5}) write_file(dir.file(save_path(n)), "save " + std::to_string(n));
        write_file(dir.file(PTS), c.list);
        write_file(dir.file("pilots/tvnp0002.pts"), c.other);
        missions_read_saved_pilot_file();
        missions_remove_saved_files();
        for (int n : c.removed) EXPECT_FALSE(file_exists(dir.file(save_path(n)))) << n;
        for (int n : c.kept) EXPECT_EQ(read_file(dir.file(save_path(n))), "save " + std::to_string(n)) << n;
        EXPECT_EQ(read_file(dir.file("pilots/tvnp0002.pts")), c.other);
    }
}

TEST_F(SavedMissions, ALineNotExactlyAsTheProgramWritesAnEntryIsKeptWhole) {
    struct line_case {
        const char* what;
        std::string line;
        bool entry;
    };
    const std::string theater = "theater\\tvx.thr@", save = "hd:theater\\tvx\\saved\\00010001.sav@";
    const std::string mission = "cd:theater\\tvx\\train1.mis@";
    auto with = [&](const std::string& date, const std::string& start, const std::string& flown, const std::string& title) {
        return theater + save + mission + date + "@" + start + "@" + flown + "@" + title;
    };
    const line_case cases[] = {
        {"as written", with("JUN 15 1996", "12:05", "00:03:10", "MISSION COMPLETE. "), true},
        {"a date and a clock the program could not say", with("", "", "00:03:10", ""), true},
        {"the first of a month, the first hour", with("JAN 1 1996", "00:00", "00:00:00", "T"), true},
        {"the last day, year and minute", with("DEC 31 9999", "23:59", "23:59:59", std::string(199, 'T')), true},
        {"six fields", theater + save + mission + "JUN 15 1996@12:05@00:03:10", false},
        {"a title holding the field mark", with("JUN 15 1996", "12:05", "00:03:10", "A@B"), false},
        {"a title of 200 characters", with("JUN 15 1996", "12:05", "00:03:10", std::string(200, 'T')), false},
        {"a control byte in the title", with("JUN 15 1996", "12:05", "00:03:10", "A\x01" "B"), false},
        {"a byte past ASCII in the title", with("JUN 15 1996", "12:05", "00:03:10", "A\xe9" "B"), false},
        {"a month in small letters", with("Jun 15 1996", "12:05", "00:03:10", "T"), false},
        {"no such month", with("JUX 15 1996", "12:05", "00:03:10", "T"), false},
        {"a day with a leading zero", with("JUN 05 1996", "12:05", "00:03:10", "T"), false},
        {"a 32nd day", with("JUN 32 1996", "12:05", "00:03:10", "T"), false},
        {"a year of five digits", with("JUN 15 19960", "12:05", "00:03:10", "T"), false},
        {"a date with two blanks", with("JUN  15 1996", "12:05", "00:03:10", "T"), false},
        {"an hour of one digit", with("JUN 15 1996", "2:05", "00:03:10", "T"), false},
        {"a 24th hour", with("JUN 15 1996", "24:05", "00:03:10", "T"), false},
        {"a 60th minute", with("JUN 15 1996", "12:60", "00:03:10", "T"), false},
        {"no time flown", with("JUN 15 1996", "12:05", "", "T"), false},
        {"a time flown without its hours", with("JUN 15 1996", "12:05", "03:10", "T"), false},
        {"a 60th second flown", with("JUN 15 1996", "12:05", "00:03:60", "T"), false},
        {"a theater outside the theaters' folder", "tvx.thr@" + save + mission + "JUN 15 1996@12:05@00:03:10@T", false},
        {"a theater of another extension", "theater\\tvx.th@" + save + mission + "JUN 15 1996@12:05@00:03:10@T", false},
        {"a theater run into the counter", "0003theater\\tvx.thr@" + save + mission + "JUN 15 1996@12:05@00:03:10@T", false},
        {"no mission", theater + save + "@JUN 15 1996@12:05@00:03:10@T", false},
        {"a mission name past its field", theater + save + std::string(40, 'm') + "@JUN 15 1996@12:05@00:03:10@T", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        const std::string list = "0003\r\n" + c.line + "\r\n#";
        write_file(dir.file(PTS), list);
        missions_read_saved_pilot_file();
        EXPECT_EQ(saved_mission_list.count, c.entry ? 1 : 0);
        ASSERT_TRUE(missions_write_saved_pilot_file());
        EXPECT_EQ(pts(), list);
    }
}

TEST_F(SavedMissions, TheProgramsOwnSavesReadBackAsEntries) {
    struct save_case {
        const char* what;
        const char* completion;
        int month, day, year, hour, minute;
        std::string title, date, start;   // as the entry carries them
    };
    const save_case cases[] = {
        {"a save as most are", "MISSION COMPLETE. ", 6, 15, 1996, 12, 5, "MISSION COMPLETE. ", "JUN 15 1996", "12:05"},
        // The title only describes the flight: a byte the list's reading would refuse is left out.
        {"a title holding the field mark and control bytes", "A@B\x01" "C\tD\xe9" "E", 6, 15, 1996, 12, 5, "ABCDE", "JUN 15 1996", "12:05"},
        // A date or a clock the program cannot say is left out, not written as another.
        {"no such month", "T", 13, 15, 1996, 12, 5, "T", "", "12:05"},
        {"a year past four digits", "T", 6, 15, 10000, 12, 5, "T", "", "12:05"},
        {"no such hour", "T", 6, 15, 1996, 24, 5, "T", "JUN 15 1996", ""},
        {"a minute below zero", "T", 6, 15, 1996, 12, -1, "T", "JUN 15 1996", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        write_file(dir.file(PTS), "0000\r\n#");
        std::snprintf(te_block.skp_completion_text, sizeof te_block.skp_completion_text, "%s", c.completion);
        settings_block.flight_month = c.month;
        settings_block.flight_day = c.day;
        settings_block.flight_year = c.year;
        ASSERT_TRUE(missions_add_saved_entry(c.hour, c.minute));
        missions_clear_saved_list();
        gui_waiting_message.clear();
        missions_read_saved_pilot_file();
        ASSERT_EQ(saved_mission_list.count, 1);
        const saved_mission_entry& e = saved_mission_list.entries[0];
        EXPECT_EQ(std::string(e.title), c.title);
        EXPECT_EQ(std::string(e.date), c.date);
        EXPECT_EQ(std::string(e.start_time), c.start);
        missions_say_saved_list_damaged();
        EXPECT_EQ(gui_waiting_message, "");
    }
}

TEST_F(SavedMissions, AListThatCannotBeReadIsSaidWithItsReasonAndNeverWrittenOver) {
    gui_drawing_enabled = 0;
    gui_waiting_message.clear();
    error_clear_notes();
    // A folder in the list's place: there, and no list to read.
    std::filesystem::create_directories(dir.file(PTS));
    std::string reason;
    EXPECT_EQ(missions_saved_list_status("tvnp0001.plt", &reason), list_file_status::unreadable);
    EXPECT_EQ(reason, "Is a directory");
    missions_read_saved_pilot_file();
    EXPECT_EQ(saved_mission_list.count, 0);
    EXPECT_EQ(gui_waiting_message, "TVNP0001.PTS CANNOT BE READ!");
    EXPECT_EQ(gui_waiting_second, "IS A DIRECTORY");
    EXPECT_EQ(exit_report_notes(), "torvane: Saved missions list cannot be read (Is a directory): pilots/tvnp0001.pts\n");
    // Said once a run.
    gui_waiting_message.clear();
    missions_read_saved_pilot_file();
    missions_say_saved_list_damaged();
    EXPECT_EQ(gui_waiting_message, "");
    EXPECT_FALSE(missions_write_saved_pilot_file());
    // A save in flight is refused with the reason, and writes neither the list nor a save.
    std::string why;
    EXPECT_FALSE(missions_add_saved_entry(12, 0, &why));
    EXPECT_EQ(why, "TVNP0001.PTS CANNOT BE READ\nIS A DIRECTORY");
    EXPECT_TRUE(std::filesystem::is_directory(dir.file(PTS)));
    EXPECT_FALSE(file_exists(dir.file(save_path(2))));
    EXPECT_STREQ(settings_block.save_file_path, "theater\\tvx\\saved\\save0001.sav");
    // A list that is missing is told apart; one that reads, as read.
    std::filesystem::remove(dir.file(PTS));
    EXPECT_EQ(missions_saved_list_status("tvnp0001.plt", &reason), list_file_status::missing);
    write_file(dir.file(PTS), "0000\r\n#");
    EXPECT_EQ(missions_saved_list_status("tvnp0001.plt", &reason), list_file_status::read);
    // Mended, the save goes in.
    EXPECT_TRUE(missions_add_saved_entry(12, 0, &why));
}

TEST_F(SavedMissions, EntriesWhoseSaveIsGoneAreNotOffered) {
    write_file(dir.file(PTS), "0003\r\n" + ENTRY_A + ENTRY_OTHER + "#");
    std::filesystem::remove(dir.file("theater/tvx/saved/00010001.sav"));
    missions_read_saved_pilot_file();
    ASSERT_EQ(saved_mission_list.count, 1);
    EXPECT_STREQ(saved_mission_list.entries[0].save_file, "hd:theater\\o\\saved\\00010002.sav");
    // A folder in the save's place is no save, and is not offered.
    std::filesystem::create_directories(dir.file("theater/tvx/saved/00010001.sav"));
    missions_read_saved_pilot_file();
    EXPECT_EQ(saved_mission_list.count, 1);
    // A file there is offered whatever it holds, and its restore says what is wrong with it.
    std::filesystem::remove(dir.file("theater/tvx/saved/00010001.sav"));
    write_file(dir.file("theater/tvx/saved/00010001.sav"), "x");
    missions_read_saved_pilot_file();
    EXPECT_EQ(saved_mission_list.count, 2);
}

TEST_F(SavedMissions, ASaveIsWrittenBeforeTheListAndAFailedSaveLeavesTheListAlone) {
    write_file(dir.file(PTS), "0003\r\n" + ENTRY_A + "#");
    // The list is read when the save is on the disc: the save's module writes see no entry yet.
    static std::string list_during_save;
    te_module_table[MODULE_SKP].save = [] { list_during_save = read_file("pilots/tvnp0001.pts"); };
    ASSERT_TRUE(missions_add_saved_entry(12, 0));
    EXPECT_EQ(list_during_save, "0003\r\n" + ENTRY_A + "#");
    EXPECT_TRUE(file_exists(dir.file("theater/tvx/saved/00010004.sav")));
    EXPECT_EQ(saved_mission_list.count, 2);

    // No room for the save: refused, and the list, the settings and the folder stay as they were.
    const std::string before = pts();
    std::strcpy(settings_block.save_file_path, "theater\\tvx\\saved\\save0001.sav");
    const child_result r = run_in_child([] {
        std::signal(SIGXFSZ, SIG_IGN);
        te_module_table[MODULE_SKP].save = [] {
            static char big[4096];
            save_write_section("SKP", "SCOREKEEPER_SAVE", {{big, sizeof big}});
        };
        const rlimit small{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &small);
        const bool saved = missions_add_saved_entry(12, 0);
        const bool path_kept = std::strcmp(settings_block.save_file_path, "theater\\tvx\\saved\\save0001.sav") == 0;
        std::_Exit(!saved && path_kept && saved_mission_list.count == 2 ? 20 : 10);
    });
    EXPECT_EQ(r.exit_code, 20) << r.err;
    EXPECT_EQ(pts(), before);
    EXPECT_FALSE(file_exists(dir.file("theater/tvx/saved/00010005.sav")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("theater/tvx/saved")), {}), 2);
}

}  // namespace
