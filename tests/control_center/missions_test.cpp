// The main mission file as the Control Center reads it, and the theater's mission list.
#include "mission_fixture.h"

#include "control_center/cc.h"
#include "control_center/missions.h"
#include "control_center/theater.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/settings.h"
#include "maps/map.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

using namespace cc_test;

// Fixture for every test here: each test starts from empty settings, no mission list, no theaters
// and none selected. training, active and instant are passed by reference to
// missions_read_mission_file, which gives each record the current count of its kind as its ordinal
// and then raises that count.
struct Missions : sandbox_test {
    int32_t training = 0, active = 0, instant = 0;
    void SetUp() override {
        sandbox_test::SetUp();
        copy_map_symbols(dir);
        // Clearing all four globals matters because theater_init_list reads the settings' file
        // names, and a theater left from a test before would change the list.
        settings_block = {};
        mission_list = {};
        theater_list.fill(nullptr);
        selected_theater = -1;
    }
    void TearDown() override {
        // The list and the path buffers are freed before the count is checked; otherwise their
        // blocks would still be counted and the zero check below would fail.
        theater_free_list();
        free_path_buffers();
        // The briefing map keeps its symbols until the program's end.
        map_free_icons();
        EXPECT_EQ(mem_block_count, 0) << "every record and text given back";
        sandbox_test::TearDown();
    }
    // Writes the text to x.mis in the sandbox and reads it back by its bare name. The result is
    // null when the text has no kind letter, and a fatal_error is thrown when a labelled line is
    // empty.
    mission_record* parse(const std::string& text) {
        write_file(dir.file("x.mis"), text);
        return missions_read_mission_file("x.mis", training, active, instant);
    }
};

TEST_F(Missions, FieldsOfAMissionFile) {
    struct field_case {
        const char* what;
        std::string text;
        std::function<void(const mission_record&)> check;
    };
    const std::string plain = mission_text({});
    // Replaces the first occurrence only. `from` must occur in plain: if it does not, find gives
    // npos and std::string::replace throws out_of_range.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = plain;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    const field_case cases[] = {
        {"kind letter on line 2: rank on line 3, briefing from line 8", plain,
         [](const mission_record& m) {
             EXPECT_STREQ(m.text, "TITLE");
             EXPECT_EQ(m.kind, MISSION_TRAINING);
             EXPECT_STREQ(m.mission_rank, "captain");
             EXPECT_STREQ(m.briefing_text, "Good morning.\r\nFly the mission.\r\n");
             // Summary lines are joined with two blanks in place of each line break. Here the
             // break before '#' leaves "Fly it well." with two trailing blanks.
             EXPECT_STREQ(m.summary_text, "Fly it well.  ");
             EXPECT_STREQ(m.own_file, "m.own");
             EXPECT_STREQ(m.aircraft_file, "m.acm");
             EXPECT_STREQ(m.surface_file, "m.sem");
             EXPECT_STREQ(m.airbase_file, "m.abf");
             EXPECT_STREQ(m.bmp1, "b1.bmp");
             EXPECT_STREQ(m.bmp2, "b2.bmp");
             EXPECT_STREQ(m.grp8, "g8.grp");
             EXPECT_STREQ(m.rwb3, "r3.grp");
             EXPECT_EQ(m.nuclear_approval_flag, 0);
             EXPECT_EQ(m.final_mission_flag, 0);
         }},
        {"kind letter two lines down: the rank and briefing move with it", replaced("T - kind\r\n", "- kind\r\nx A\r\n"),
         [](const mission_record& m) {
             EXPECT_EQ(m.kind, MISSION_ACTIVE);
             EXPECT_STREQ(m.mission_rank, "captain");
             EXPECT_STREQ(m.briefing_text, "Good morning.\r\nFly the mission.\r\n");
         }},
        {"instant action", replaced("T - kind", "I - kind"), [](const mission_record& m) { EXPECT_EQ(m.kind, MISSION_INSTANT); }},
        {"'#' glued to the summary's last words", replaced("Fly it well.\r\n#\r\n", "Fly it\r\nwell.#\r\n"),
         [](const mission_record& m) {
             // '#' ends the summary even at the end of a word. "Fly it\r\nwell.#" becomes "Fly
             // it", two blanks, then "well." with nothing after it. The names after '#' are still
             // read.
             EXPECT_STREQ(m.summary_text, "Fly it  well.");
             EXPECT_STREQ(m.own_file, "m.own");
             EXPECT_STREQ(m.rwb3, "r3.grp");
         }},
        {"BMP2 is BMP1 but for case: one picture", mission_text({.bmp1 = "Same.BMP", .bmp2 = "same.bmp"}),
         [](const mission_record& m) {
             EXPECT_STREQ(m.bmp1, "Same.BMP");
             EXPECT_EQ(m.bmp2, nullptr);
         }},
        {"lines ending in line feeds alone", [&] {
             std::string t;
             for (char c : plain)
                 if (c != '\r') t += c;
             return t;
         }(),
         [](const mission_record& m) {
             EXPECT_STREQ(m.mission_rank, "captain");
             EXPECT_STREQ(m.own_file, "m.own");
             EXPECT_STREQ(m.rwb3, "r3.grp");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The counts are reset for each case, so every record is the first of its kind and its
        // ordinal must be 0.
        training = active = instant = 0;
        mission_record* m = parse(c.text);
        ASSERT_NE(m, nullptr);
        c.check(*m);
        EXPECT_EQ(m->ordinal, 0);
        // Each record is freed here so that TearDown's block count reaches zero.
        missions_free_record(m);
    }
}

TEST_F(Missions, OrdinalsCountEachKind) {
    const char kinds[] = {'T', 'A', 'T', 'I', 'A', 'T'};
    const int ordinals[] = {0, 0, 1, 0, 1, 2};
    // sizeof gives 6 because the array is brace-initialised from characters, with no terminator.
    for (size_t i = 0; i < sizeof kinds; ++i) {
        mission_record* m = parse(mission_text({.kind = kinds[i]}));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->ordinal, ordinals[i]) << i;
        missions_free_record(m);
    }
    EXPECT_EQ(training, 3);
    EXPECT_EQ(active, 2);
    EXPECT_EQ(instant, 1);
}

// The nuclear flag needs three things together: a rank paired with a name, the rank matched
// without regard to case, the name matched with its case, and the phrase "Tactical Nuclear" in
// that exact case. The final flag needs the rank general and the name Mirel in either the briefing
// or the summary.
TEST_F(Missions, NuclearApprovalAndTheFinalMission) {
    struct approval_case {
        const char* what;
        std::string rank, briefing, summary;
        int nuclear, final_mission;
    };
    const approval_case cases[] = {
        {"pair and phrase", "lt_colonel", "From Anton Quo.", "A Tactical Nuclear strike.", 1, 0},
        {"rank compared without regard to case", "Captain", "Ismo speaking.", "Tactical Nuclear.", 1, 0},
        {"phrase without the pair's name", "major", "From Quo.", "A Tactical Nuclear strike.", 0, 0},
        {"pair without the phrase", "major", "Tarn here.", "A tactical nuclear strike.", 0, 0},
        {"name compared with its case", "general", "ulbrek here.", "Tactical Nuclear.", 0, 0},
        {"every pair", "lieutenant", "Brosk.", "Tactical Nuclear", 1, 0},
        {"colonel and Dorun", "colonel", "Dorun.", "Tactical Nuclear", 1, 0},
        {"general and Ulbrek", "general", "Ulbrek.", "Tactical Nuclear", 1, 0},
        {"final: general and Mirel", "general", "General Tove Mirel.", "The end.", 0, 1},
        {"Mirel under another rank", "colonel", "Mirel.", "The end.", 0, 0},
        {"a general without Mirel", "general", "General Holt.", "The end.", 0, 0},
        {"the name found after the briefing too", "general", "Nobody.", "Signed Mirel.", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the rank, briefing and summary change. Every other field keeps mission_text's
        // defaults, so each case differs only in what the flags depend on.
        mission_record* m = parse(mission_text({.rank = c.rank, .briefing = c.briefing, .summary = c.summary}));
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->nuclear_approval_flag, c.nuclear);
        EXPECT_EQ(m->final_mission_flag, c.final_mission);
        missions_free_record(m);
    }
}

TEST_F(Missions, EmptyLabelledLinesAndMissingFiles) {
    const char* labels[] = {"BMP1", "BMP2", "GRP8", "RWB0", "GRP1", "RWB1", "GRP2", "RWB2", "GRP3", "RWB3"};
    const std::string plain = mission_text({});
    // The labelled lines are the last ten; emptying line n of them gives label n's message.
    std::vector<size_t> starts;
    // Walks back from the end. Searching from at - 3 skips the CRLF that ends the line just found,
    // so each rfind lands on the break before the previous line. Inserting at the front leaves the
    // starts in file order, BMP1 first.
    size_t at = plain.size();
    for (int i = 0; i < 10; ++i) {
        at = plain.rfind("\r\n", at - 3);
        starts.insert(starts.begin(), at + 2);
    }
    for (int i = 0; i < 10; ++i) {
        std::string text = plain;
        // Only the line's content is erased; its CRLF stays, so the line is present but empty.
        const size_t end = text.find("\r\n", starts[static_cast<size_t>(i)]);
        text.erase(starts[static_cast<size_t>(i)], end - starts[static_cast<size_t>(i)]);
        const fatal_error e = fatal_of([&] { parse(text); });
        EXPECT_EQ(e.message, std::string(labels[i]) + " not found in mission file");
        EXPECT_EQ(e.file_name, "x.mis");
        EXPECT_EQ(e.number, 3);
    }
    // A name with no file behind it fails at the open, before any line is read.
    fatal_error e = fatal_of([&] { missions_read_mission_file("gone.mis", training, active, instant); });
    EXPECT_EQ(e.message, "Mission file not found");
    EXPECT_EQ(e.file_name, "gone.mis");
    // A name longer than the record holds is not cut into another file's name.
    const std::string long_name = std::string(MISSION_FILE_NAME_SIZE, 'a');
    // The file carries only the first SIZE-1 characters of the name. A reader that cut the full
    // name down to fit the record would open this file instead of failing.
    write_file(dir.file(long_name.substr(0, MISSION_FILE_NAME_SIZE - 1)), plain);
    e = fatal_of([&] { missions_read_mission_file(long_name.c_str(), training, active, instant); });
    EXPECT_EQ(e.message, "Mission file not found");
    EXPECT_EQ(e.file_name, long_name);
}

// Cut after every byte, a file is left out (no kind letter yet) or ends with the first empty
// labelled line's message; it is never read past its end (the sanitizers watch).
TEST_F(Missions, FilesEndingEarlyAtEveryField) {
    // A one-letter briefing and summary keep the number of prefixes small while every field still
    // appears.
    const std::string plain = mission_text({.briefing = "A", .summary = "B"});
    const size_t kind_at = plain.find("T - kind");
    // Every prefix length from 0 up to one byte short of the whole file is tried.
    for (size_t n = 0; n < plain.size(); ++n) {
        SCOPED_TRACE(n);
        const std::string text = plain.substr(0, n);
        mission_record* m = nullptr;
        try {
            m = parse(text);
        } catch (const fatal_error& e) {
            // No prefix may throw before the kind letter is in it.
            EXPECT_GT(n, kind_at);
            EXPECT_NE(e.message.find(" not found in mission file"), std::string::npos) << e.message;
            continue;
        }
        // substr(0, n) excludes the byte at kind_at, so any n up to kind_at holds no kind letter.
        if (n <= kind_at) {
            EXPECT_EQ(m, nullptr);
        } else {
            // Only a cut inside the last name leaves every line something.
            ASSERT_NE(m, nullptr);
            // RWB3's name is the last labelled line, so only a prefix that keeps part of "r3.grp"
            // leaves every labelled line with some text.
            EXPECT_GT(n, plain.rfind("r3.grp"));
        }
        missions_free_record(m);
    }
}

// Adds a helper that writes a one-theater file and names it in the settings.
struct MissionList : Missions {
    // A theater listing the given missions, selected.
    void theater_of(const std::vector<std::string>& missions, const std::string& before_first = "") {
        std::string section = before_first;
        for (const auto& name : missions) section += name + "\r\n";
        // Eleven fixed lines and the text end at the first '#'. The mission names follow, one per
        // line, up to the second '#'.
        write_file(dir.file("theater/t.thr"),
                   "T\r\nT\r\nt.bmp\r\nt.grp\r\nt.obj\r\n0\r\n0\r\n0\r\n0\r\nText.\r\n#\r\n" + section + "#\r\n");
        // The settings name the theater with a backslash separator, as the program's own paths are
        // written.
        std::strcpy(settings_block.theater_file_name, "theater\\t.thr");
    }
};

TEST_F(MissionList, ElevenMissionsAreAcceptedATwelfthIsFatal) {
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) {
        const std::string n = std::to_string(i);
        names.push_back(std::string("m").append(n).append(".mis"));
        // The kinds cycle T, A, I. Of the first eleven, indices 0, 3, 6 and 9 are training, 1, 4,
        // 7 and 10 are active, and 2, 5 and 8 are instant, which gives the 4, 4 and 3 checked
        // below.
        write_mission(dir, names.back(), {.title = std::string("M").append(n), .kind = "TAI"[i % 3]});
    }
    write_file(dir.file("nokind.mis"), "X\r\nno letter here\r\n");
    // A mission without its kind takes no slot.
    theater_of(std::vector<std::string>(names.begin(), names.begin() + 11), "nokind.mis\r\n\r\n");
    theater_init_list();
    EXPECT_EQ(mission_list.count_total, 11);
    EXPECT_EQ(mission_list.slots[11], nullptr);
    EXPECT_EQ(mission_list.count_training, 4);
    EXPECT_EQ(mission_list.count_active, 4);
    EXPECT_EQ(mission_list.count_instant, 3);
    // The first list is freed before the second theater is read, so its blocks are not counted
    // against the second one.
    theater_free_list();
    free_path_buffers();

    // With all twelve listed, one more than the eleven slots accepted above, the read is fatal.
    theater_of(names);
    const fatal_error e = fatal_of([] { theater_init_list(); });
    EXPECT_EQ(e.message, "missions - too many missions!");
}

TEST_F(MissionList, TheSettingsMissionIsSelectedOrTheFirst) {
    write_mission(dir, "a.mis", {.title = "A", .kind = 'A'});
    write_mission(dir, "b.mis", {.title = "B", .kind = 'T'});
    theater_of({"a.mis", "b.mis"});
    std::strcpy(settings_block.main_mission_file_name, "b.mis");
    theater_init_list();
    EXPECT_EQ(mission_list.selected_mission, 1);
    EXPECT_STREQ(settings_block.main_mission_file_name, "b.mis");
    // Reading the list marks the loadout for reloading.
    EXPECT_EQ(mission_list.reload_loadout_pending, 1);
    // Syncing takes the kind from the selected mission, b.mis, which is training. b.mis is the
    // first training mission, so row_training is 0 and the active row is unset.
    missions_sync_rows();
    EXPECT_EQ(settings_block.mission_kind, MISSION_TRAINING);
    EXPECT_EQ(row_training, 0);
    EXPECT_EQ(row_active, -1);
    theater_free_list();
    free_path_buffers();

    // A settings name that is not in the list selects mission 0 and overwrites the settings name
    // with it.
    std::strcpy(settings_block.main_mission_file_name, "gone.mis");
    theater_init_list();
    EXPECT_EQ(mission_list.selected_mission, 0);
    EXPECT_STREQ(settings_block.main_mission_file_name, "a.mis") << "the first mission's name replaces it";
    // Resetting takes the first mission's kind, active, and puts its row at 0.
    missions_reset_rows();
    EXPECT_EQ(settings_block.mission_kind, MISSION_ACTIVE);
    EXPECT_EQ(row_active, 0);
    EXPECT_EQ(row_training, -1);
}

// a.mis pairs general with Mirel, so it is the final mission. The flag outlives theater_free_list
// and follows which file the settings chose.
TEST_F(MissionList, FreeingKeepsWhetherTheFinalMissionWasChosen) {
    write_mission(dir, "a.mis", {.title = "A", .kind = 'A', .rank = "general", .briefing = "Mirel."});
    write_mission(dir, "b.mis", {.title = "B", .kind = 'A'});
    theater_of({"a.mis", "b.mis"});
    for (const char* chosen : {"a.mis", "b.mis"}) {
        std::strcpy(settings_block.main_mission_file_name, chosen);
        theater_init_list();
        theater_free_list();
        free_path_buffers();
        EXPECT_EQ(final_mission_selected, chosen == std::string("a.mis") ? 1 : 0) << chosen;
    }
}

}  // namespace
