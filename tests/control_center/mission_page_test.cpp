// The mission page with the real pages: kinds and rows, saved missions, the checks on the way back and the fly button.
#include "career_fixture.h"

#include "cockpit/cockpit.h"
#include "control_center/difficulty.h"
#include "control_center/missions.h"
#include "control_center/pilot_file.h"
#include "control_center/theater.h"
#include "frame/misc.h"
#include "frame/mouse.h"
#include "ownship/constants.h"
#include "sim/te.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace {

using namespace cc_test;

constexpr int BACK_X = 580, BACK_Y = 440;   // the corner button: back on the mission page, fly on the main page
// The y of the instant, training, active duty and saved boxes, which all share the x BOX_X.
constexpr int INSTANT_Y = 375, TRAINING_Y = 395, ACTIVE_Y = 415, SAVED_Y = 435, BOX_X = 130;
// A saved list line: theater, save path, mission file, date flown, start time, time flown and
// text, separated by '@'.
const std::string SAVED_HERE = "theater\\t.thr@hd:saved\\00010001.sav@tr1.mis@JUN 15 1996@12:05@00:01:40@STILL INCOMPLETE.\r\n";
// It belongs to theater u.thr, so the page for t.thr never offers it.
const std::string SAVED_ELSEWHERE = "theater\\u.thr@hd:saved\\00010002.sav@tr0.mis@JUN 16 1996@13:00@00:02:00@ELSEWHERE.\r\n";

struct MissionPage : career_fixture {
    void SetUp() override {
        career_fixture::SetUp();
        // Two training missions, three active duty ones and one instant one. Each kind's rows
        // follow this order, so active duty rows 0, 1 and 2 are ac0, nuc and fin.
        const struct {
            const char* file;
            mission_desc desc;
        } missions[] = {
            {"tr0.mis", {.title = "TR0"}},
            {"tr1.mis", {.title = "TR1", .summary = "The second training flight."}},
            {"ac0.mis", {.title = "AC0", .kind = 'A', .rank = "major"}},
            {"nuc.mis", {.title = "NUC", .kind = 'A', .rank = "lt_colonel", .briefing = "Anton Quo.", .summary = "Tactical Nuclear."}},
            {"fin.mis", {.title = "FIN", .kind = 'A', .rank = "general", .briefing = "Tove Mirel."}},
            {"in0.mis", {.title = "IN0", .kind = 'I'}},
        };
        std::string section;
        for (const auto& m : missions) {
            write_mission(dir, m.file, m.desc);
            section += std::string(m.file) + "\r\n";
        }
        // The theater lists the missions after its first '#'. Its closing '#' line carries
        // "hd:saved\\", the folder the save entries point into.
        write_file(dir.file("theater/t.thr"), "Test Coast\r\nTest Coast\r\nt.bmp\r\nt.grp\r\nt.obj\r\n0\r\n0\r\n0\r\n0\r\nText.\r\n#\r\n" +
                                                  section + "#hd:saved\\\r\n");
        std::filesystem::create_directories(dir.file("saved"));
        // The training mission the page starts on, so the training box comes up already chosen.
        std::strcpy(settings_block.main_mission_file_name, "tr0.mis");
        // The saved list, the restore flag and the fly flag are globals that live from test to
        // test, so each test starts from empty.
        missions_clear_saved_list();
        restore_saved_mission_flag = 0;
        gui_fly_flag = 0;
    }
    void TearDown() override {
        // A restore left set would send the next test's flight to a save.
        restore_saved_mission_flag = 0;
        career_fixture::TearDown();
    }
    static gui_list_record* list() { return cc_pages.mission_list; }
    // The small offsets put the click inside the row's box rather than on its edge.
    static void choose_row(int row) { click(list()->x + 5, list()->rows[static_cast<size_t>(row)].y + 2); }
    static void open_mission_page() {
        gui_set_current_page(CC_PAGE_MAIN);
        // On the main page this point opens the mission page.
        click(50, 450);
        ASSERT_EQ(gui_get_current_page_number(), CC_PAGE_MISSION);
    }
    // A mission chosen by its kind's box and its row.
    static void choose(int box_y, int row) {
        // The kind's box comes first, because the list shows only the rows of the chosen kind.
        click(BOX_X, box_y);
        choose_row(row);
    }
    static void ace(bool on) {
        // Only the exact Ace bytes count as Ace. false loads the Experienced preset.
        std::memcpy(settings_block.realism_options, realism_presets[on ? PRESET_ACE : PRESET_EXPERIENCED].data(),
                    REALISM_OPTION_COUNT);
    }
    // A pilot file whose entries are the given missions, each completed as active duty.
    void pilot_completed(const std::vector<std::string>& missions) {
        std::vector<plt_entry_desc> entries;
        for (const auto& m : missions) {
            // Every entry is marked a successful active duty flight, which is what the final
            // mission counts.
            plt_entry_desc e = flight_of("theater\\t.thr", m);
            e.result.mission_kind = MISSION_ACTIVE;
            e.result.success = 1;
            entries.push_back(e);
        }
        write_file(dir.file("pilots/tvnp0001.plt"), plt_bytes("Cinder", "Mira Holt", new_career(), entries));
        // Reading the file back puts the entries into cc_pilot_file, where the back button's check
        // looks.
        cc_read_pilot_file("hd:pilots\\tvnp0001.plt");
    }
};

TEST_F(MissionPage, EachKindRemembersItsRow) {
    build_and_start();
    open_mission_page();
    // Box 1 is training and box 2 is active duty.
    EXPECT_EQ(cc_pages.mission_kind_boxes[1]->toggle, 1) << "the settings' training mission";
    ASSERT_EQ(list()->row_count, 2);
    EXPECT_STREQ(list()->rows[0].text, "TR0");
    choose(TRAINING_Y, 1);
    EXPECT_EQ(row_training, 1);
    EXPECT_STREQ(settings_block.main_mission_file_name, "tr1.mis");
    // The text is built from the completion state, the mission's rank and its summary.
    EXPECT_EQ(std::string(cc_pages.mission_text->text), "Mission Incomplete\nRank : captain\nThe second training flight.  ");

    click(BOX_X, ACTIVE_Y);
    EXPECT_EQ(settings_block.mission_kind, MISSION_ACTIVE);
    EXPECT_EQ(cc_pages.mission_kind_boxes[2]->toggle, 1);
    EXPECT_EQ(cc_pages.mission_kind_boxes[1]->toggle, 0);
    ASSERT_EQ(list()->row_count, 3);
    EXPECT_STREQ(list()->rows[2].text, "FIN");
    // Active duty has no row of its own yet, so nothing is chosen even though training had row 1.
    EXPECT_EQ(list()->selected, -1) << "no active duty mission chosen yet";

    click(BOX_X, TRAINING_Y);
    // Going back to training brings back its row 1 and its mission tr1.mis.
    EXPECT_EQ(list()->selected, 1);
    EXPECT_EQ(settings_block.mission_kind, MISSION_TRAINING);
    EXPECT_STREQ(settings_block.main_mission_file_name, "tr1.mis");
    EXPECT_STREQ(cc_pages.status_labels[4]->text, "TR1");
    EXPECT_STREQ(cc_pages.status_labels[5]->text, "Training");

    choose(INSTANT_Y, 0);
    EXPECT_STREQ(settings_block.main_mission_file_name, "in0.mis");
    EXPECT_EQ(settings_block.mission_kind, MISSION_INSTANT);
}

TEST_F(MissionPage, TheWayBackAsksForAPilotThenAMission) {
    build_and_start();
    open_mission_page();
    click(BOX_X, ACTIVE_Y);
    // With an active duty box on but no row chosen, both checks can fail. The pilot is asked for
    // first.
    settings_block.pilot_name[0] = '\0';
    cc_show_page(CC_PAGE_DIFFICULTY);
    click(BACK_X, BACK_Y);
    EXPECT_EQ(take_message(), "NO PILOT IS SELECTED!");
    std::strcpy(settings_block.pilot_name, "Mira Holt");
    click(BACK_X, BACK_Y);
    EXPECT_EQ(take_message(), "NO MISSION IS SELECTED!");
    // A refusal leaves the page where it was.
    EXPECT_EQ(gui_get_current_page_number(), CC_PAGE_DIFFICULTY);
    cc_show_page(CC_PAGE_MISSION);
    click(BACK_X, BACK_Y);
    EXPECT_EQ(take_message(), "NO MISSION IS SELECTED!");
    choose_row(0);
    click(BACK_X, BACK_Y);
    // With a pilot and a row the way back succeeds, says nothing and goes to the main page.
    EXPECT_EQ(take_message(), "");
    EXPECT_EQ(gui_get_current_page_number(), CC_PAGE_MAIN);
}

TEST_F(MissionPage, OnlyTheTacticalNuclearMissionTakesTheB61) {
    build_and_start();
    open_mission_page();
    choose(ACTIVE_Y, 1);
    EXPECT_STREQ(settings_block.main_mission_file_name, "nuc.mis");
    // The nuclear store is accepted for nuc.mis.
    EXPECT_EQ(loadout_apply_choice(STORE_B_61, 4, 1), 1);
    EXPECT_EQ(nuclear_store_refused, 0);
    // Row 0 is ac0.mis, so the same choice is refused and the refusal is recorded.
    choose(ACTIVE_Y, 0);
    EXPECT_EQ(loadout_apply_choice(STORE_B_61, 4, 1), 0);
    EXPECT_EQ(nuclear_store_refused, 1);
}

TEST_F(MissionPage, TheFinalMission) {
    build_and_start();
    open_mission_page();
    choose(ACTIVE_Y, 2);
    // Row 2 is fin.mis, the last active duty mission.
    ASSERT_TRUE(missions_final_selected());
    // The other active duty missions, one by one.
    pilot_completed({"ac0.mis", "fin.mis"});
    click(BACK_X, BACK_Y);
    EXPECT_EQ(take_message(), "ALL MISSIONS NOT COMPLETE!");
    EXPECT_EQ(gui_get_current_page_number(), CC_PAGE_MISSION);
    // Now every other active duty mission is done. Completing fin.mis itself is not needed.
    pilot_completed({"ac0.mis", "nuc.mis"});
    click(BACK_X, BACK_Y);
    EXPECT_EQ(take_message(), "");
    ASSERT_EQ(gui_get_current_page_number(), CC_PAGE_MAIN);

    // The pilot button refuses already on its press.
    gui_mouse_press(40, 370);
    EXPECT_EQ(take_message(), "DESELECT FINAL MISSION FIRST!");
    gui_mouse_release(40, 370);
    // Whatever the release says is cleared, so the next case starts with no message.
    take_message();
    EXPECT_EQ(gui_get_current_page_number(), CC_PAGE_MAIN);

    // The fly button: dead, retired, no pilot, then the difficulty, in that order.
    struct fly_case {
        int state;
        bool pilot, ace;
        const char* message;
    };
    // State 1 lets a pilot fly, 2 is dead and 3 is retired. The state is checked before the
    // pilot's name and the difficulty, so {2, true, true} is still refused as dead.
    const fly_case cases[] = {
        {2, false, false, "CURRENT PILOT IS DEAD!"},      {3, false, false, "CURRENT PILOT IS RETIRED!"},
        {1, false, false, "NO PILOT IS SELECTED!"},       {1, true, false, "ACE DIFFICULTY NOT CHOSEN!"},
        {2, true, true, "CURRENT PILOT IS DEAD!"},        {1, true, true, ""},
    };
    for (const auto& c : cases) {
        cc_pilot_file.career.pilot_state = static_cast<uint8_t>(c.state);
        std::strcpy(settings_block.pilot_name, c.pilot ? "Mira Holt" : "");
        ace(c.ace);
        gui_fly_flag = 1;
        click(BACK_X, BACK_Y);
        EXPECT_EQ(take_message(), c.message) << c.state << c.pilot << c.ace;
        // The flag is set before each click and is cleared by any refusal. It stays 1 only when no
        // message was given.
        EXPECT_EQ(gui_fly_flag, c.message[0] == '\0' ? 1 : 0) << c.message;
    }
    // One realism byte off the Ace preset is not Ace.
    settings_block.realism_options[16] ^= 1;
    click(BACK_X, BACK_Y);
    EXPECT_EQ(take_message(), "ACE DIFFICULTY NOT CHOSEN!");
}

TEST_F(MissionPage, SavedMissionsOfTheTheater) {
    // The other theater, whose save is not listed here.
    write_file(dir.file("theater/u.thr"), "Other Coast\r\nOther Coast\r\nt.bmp\r\nt.grp\r\nt.obj\r\n0\r\n0\r\n0\r\n0\r\nText.\r\n#\r\n"
                                          "tr0.mis\r\n#hd:saved\\\r\n");
    // The header 0002 is followed by the other theater's entry and this theater's entry.
    write_file(dir.file("pilots/tvnp0001.pts"), "0002\r\n" + SAVED_ELSEWHERE + SAVED_HERE + "#");
    write_file(dir.file("saved/00010001.sav"), "a save");
    write_file(dir.file("saved/00010002.sav"), "the other theater's save");
    build_and_start();
    open_mission_page();
    click(BOX_X, SAVED_Y);
    ASSERT_EQ(list()->row_count, 1) << "the other theater's save is not listed";
    // The row shows the mission's title, read from tr1.mis, not the file name.
    EXPECT_STREQ(list()->rows[0].text, "TR1");
    EXPECT_EQ(std::string(cc_pages.mission_text->text), "PREVIOUSLY SAVED MISSIONS FOR CURRENT PILOT AND THEATER");
    EXPECT_EQ(restore_saved_mission_flag, 0);

    choose_row(0);
    // Choosing a saved row sets the restore flag and points the settings at the entry's save.
    EXPECT_EQ(restore_saved_mission_flag, 1);
    EXPECT_EQ(row_saved, 0);
    EXPECT_STREQ(settings_block.save_file_path, "hd:saved\\00010001.sav");
    // The text is the entry's date, start time and time flown, a blank line, then its text.
    EXPECT_EQ(std::string(cc_pages.mission_text->text),
              "DATE FLOWN : JUN 15 1996\r\nSTART TIME : 12:05\r\nTIME FLOWN : 00:01:40\r\n\r\nSTILL INCOMPLETE.");
    EXPECT_STREQ(cc_pages.status_labels[4]->text, "TR1");
    EXPECT_STREQ(cc_pages.status_labels[5]->text, "(Restored)");
    EXPECT_EQ(cc_pages.mission_picture_holder->picture_count, 2);

    // With a saved mission chosen these pages do not open.
    gui_set_current_page(CC_PAGE_MAIN);
    // The pilot button and the two other main-page buttons at these points stay shut while a save
    // is chosen.
    for (auto [x, y] : {std::pair{40, 370}, {300, 410}, {300, 450}}) {
        click(x, y);
        EXPECT_EQ(gui_get_current_page_number(), CC_PAGE_MAIN) << x << "," << y;
    }
    cc_show_page(CC_PAGE_MISSION);
    // Row -1 drops the restore, and the status falls back to the settings' own kind.
    missions_row_callback(list(), -1);
    EXPECT_EQ(restore_saved_mission_flag, 0) << "no row";
    EXPECT_STREQ(cc_pages.status_labels[5]->text, "Training");

    // Deleting: the list is written without the entry, the counter kept, its save removed.
    choose_row(0);
    // The delete button.
    click(580, 390);
    EXPECT_FALSE(file_exists(dir.file("saved/00010001.sav")));
    // Only the chosen entry's line goes. The header keeps saying 0002.
    EXPECT_EQ(read_file(dir.file("pilots/tvnp0001.pts")), "0002\r\n" + SAVED_ELSEWHERE + "#");
    EXPECT_EQ(list()->row_count, 0);
    EXPECT_EQ(row_saved, -1);
    EXPECT_EQ(restore_saved_mission_flag, 0);
    EXPECT_EQ(cc_pages.mission_picture_holder->picture_count, 0);
    // An empty list never sets the flag.
    missions_row_callback(list(), 0);
    EXPECT_EQ(restore_saved_mission_flag, 0);
    click(580, 390);
    EXPECT_EQ(read_file(dir.file("pilots/tvnp0001.pts")), "0002\r\n" + SAVED_ELSEWHERE + "#") << "nothing chosen, nothing deleted";
    EXPECT_EQ(take_message(), "NO SAVED MISSION IS SELECTED!");

    // Back to a kind: its row comes back and the saved choice is gone.
    click(BOX_X, TRAINING_Y);
    // The training row remembered from the settings comes back, and with it tr0.mis.
    EXPECT_EQ(list()->selected, 0);
    EXPECT_STREQ(settings_block.main_mission_file_name, "tr0.mis");
}

TEST_F(MissionPage, ADamagedSavedListIsSaidOnceAndOffersOnlyWholeEntriesOfItsPilot) {
    // This entry's save is 00020001.sav rather than one under 0001. It is kept in the file but
    // never offered here.
    const std::string other_pilots = "theater\\t.thr@hd:saved\\00020001.sav@tr1.mis@JUN 15 1996@12:05@00:01:40@HIS.\r\n";
    const std::string unlisted_mission = "theater\\t.thr@hd:saved\\00010002.sav@tr9.mis@JUN 15 1996@12:05@00:01:40@CUT.\r\n";
    const std::string unknown_theater = "theater\\q.thr@hd:saved\\00010003.sav@tr1.mis@JUN 15 1996@12:05@00:01:40@CUT.\r\n";
    // Three entries are not offered here: another pilot's, one naming a mission the theater lacks,
    // and one naming an unknown theater. The header counts all four lines.
    write_file(dir.file("pilots/tvnp0001.pts"), "0004\r\n" + other_pilots + unlisted_mission + unknown_theater + SAVED_HERE + "#");
    for (const char* f : {"saved/00020001.sav", "saved/00010001.sav", "saved/00010002.sav", "saved/00010003.sav"})
        write_file(dir.file(f), "a save");
    build_and_start();
    open_mission_page();
    click(BOX_X, SAVED_Y);
    ASSERT_EQ(list()->row_count, 1);
    EXPECT_STREQ(list()->rows[0].text, "TR1");
    EXPECT_EQ(take_message(), "TVNP0001.PTS IS DAMAGED!");
    click(BOX_X, TRAINING_Y);
    click(BOX_X, SAVED_Y);
    // Opening the saved list again after a kind change does not repeat the warning.
    EXPECT_EQ(take_message(), "") << "said once";

    // Deleting the whole entry keeps every other line, the other pilot's save and his line untouched.
    choose_row(0);
    click(580, 390);
    EXPECT_EQ(take_message(), "");
    EXPECT_FALSE(file_exists(dir.file("saved/00010001.sav")));
    for (const char* f : {"saved/00020001.sav", "saved/00010002.sav", "saved/00010003.sav"}) EXPECT_TRUE(file_exists(dir.file(f))) << f;
    // The header stays 0004. Each kept line keeps its bytes, but the other pilot's line is written
    // after this pilot's two lines.
    EXPECT_EQ(read_file(dir.file("pilots/tvnp0001.pts")), "0004\r\n" + unlisted_mission + unknown_theater + other_pilots + "#");
}

TEST_F(MissionPage, ADeletionTheListCannotTakeIsSaidAndKeepsTheSave) {
    const std::string before = "0001\r\n" + SAVED_HERE + "#";
    write_file(dir.file("pilots/tvnp0001.pts"), before);
    write_file(dir.file("saved/00010001.sav"), "a save");
    // A folder where the list's new text is written before it takes the list's name.
    std::filesystem::create_directories(dir.file("pilots/tvnp0001.pts." + std::to_string(getpid()) + TEMP_FILE_SUFFIX + "/x"));
    build_and_start();
    open_mission_page();
    click(BOX_X, SAVED_Y);
    choose_row(0);
    click(580, 390);
    EXPECT_EQ(take_message(), "TVNP0001.PTS NOT WRITTEN!");
    EXPECT_EQ(read_file(dir.file("pilots/tvnp0001.pts")), before);
    EXPECT_TRUE(file_exists(dir.file("saved/00010001.sav")));
    // After the failed write the row and the restore both stay, so the entry can still be flown or
    // deleted again.
    EXPECT_EQ(list()->row_count, 1) << "the entry stays offered";
    EXPECT_EQ(restore_saved_mission_flag, 1);
}

TEST_F(MissionPage, FlyingASavedMissionTakesItsMissionTheaterAndKind) {
    const std::string saves[] = {
        "theater\\t.thr@hd:saved\\00010001.sav@tr1.mis@JUN 15 1996@12:05@00:01:40@A TRAINING FLIGHT.\r\n",
        "theater\\t.thr@hd:saved\\00010002.sav@ac0.mis@JUN 16 1996@13:00@00:02:00@AN ACTIVE ONE.\r\n",
        "theater\\t.thr@hd:saved\\00010003.sav@in0.mis@JUN 17 1996@14:00@00:03:00@AN INSTANT ONE.\r\n",
    };
    write_file(dir.file("pilots/tvnp0001.pts"), "0003\r\n" + saves[0] + saves[1] + saves[2] + "#");
    for (const char* f : {"saved/00010001.sav", "saved/00010002.sav", "saved/00010003.sav"}) write_file(dir.file(f), "a save");
    build_and_start();
    struct fly_case {
        int row;
        const char* mission;
        uint8_t kind;
    };
    // The rows follow the file's order, so row 1 is ac0.mis and row 2 is in0.mis. They are visited
    // out of order so that each case starts from the previous case's settings.
    const fly_case cases[] = {{1, "ac0.mis", MISSION_ACTIVE}, {2, "in0.mis", MISSION_INSTANT}, {0, "tr1.mis", MISSION_TRAINING}};
    for (const fly_case& c : cases) {
        open_mission_page();
        click(BOX_X, SAVED_Y);
        ASSERT_EQ(list()->row_count, 3);
        choose_row(c.row);
        ASSERT_EQ(restore_saved_mission_flag, 1) << c.mission;
        // Whatever the settings named before, the flight is the save's.
        std::strcpy(settings_block.main_mission_file_name, "m.mis");
        std::strcpy(settings_block.theater_file_name, "theater\\elsewhere.thr");
        // A kind other than the save's, so that a kind left unchanged would fail the check.
        settings_block.mission_kind = c.kind == MISSION_INSTANT ? MISSION_TRAINING : MISSION_INSTANT;
        cc_pilot_file.career.pilot_state = 1;
        gui_set_current_page(CC_PAGE_MAIN);
        gui_fly_flag = 0;
        click(BACK_X, BACK_Y);
        EXPECT_EQ(take_message(), "") << c.mission;
        EXPECT_EQ(gui_fly_flag, 1) << c.mission;
        EXPECT_STREQ(settings_block.main_mission_file_name, c.mission);
        EXPECT_STREQ(settings_block.theater_file_name, "theater\\t.thr") << c.mission;
        EXPECT_EQ(settings_block.mission_kind, c.kind) << c.mission;
        // The save follows the row. Row 1 gives 00010002.sav.
        EXPECT_STREQ(settings_block.save_file_path,
                     ("hd:saved\\0001000" + std::to_string(c.row + 1) + ".sav").c_str()) << c.mission;
    }
}

TEST_F(MissionPage, AMissionWithoutATitleKeepsEveryRowOnItsOwnMission) {
    // The first line starts with a blank: no title word.
    write_mission(dir, "tr0.mis", {.title = ""});
    const std::string untitled_save = "theater\\t.thr@hd:saved\\00010003.sav@tr0.mis@JUN 17 1996@09:00@00:00:30@UNTITLED.\r\n";
    write_file(dir.file("pilots/tvnp0001.pts"), "0003\r\n" + untitled_save + SAVED_HERE + "#");
    write_file(dir.file("saved/00010003.sav"), "the untitled one");
    write_file(dir.file("saved/00010001.sav"), "a save");
    build_and_start();
    open_mission_page();
    ASSERT_EQ(list()->row_count, 2);
    // A mission without a title shows its file name in its row.
    EXPECT_STREQ(list()->rows[0].text, "tr0.mis");
    choose_row(1);
    // Row 1 still picks tr1.mis, so the untitled row does not shift the rows after it.
    EXPECT_STREQ(settings_block.main_mission_file_name, "tr1.mis");
    EXPECT_STREQ(cc_pages.status_labels[4]->text, "TR1");

    // The second saved row is the second save, and only it is deleted.
    click(BOX_X, SAVED_Y);
    ASSERT_EQ(list()->row_count, 2);
    EXPECT_STREQ(list()->rows[0].text, "tr0.mis");
    choose_row(1);
    // The second saved row is SAVED_HERE's save, not the untitled one.
    EXPECT_STREQ(settings_block.save_file_path, "hd:saved\\00010001.sav");
    click(580, 390);
    EXPECT_FALSE(file_exists(dir.file("saved/00010001.sav")));
    EXPECT_TRUE(file_exists(dir.file("saved/00010003.sav")));
    // The header 0003 stays while only the untitled entry remains.
    EXPECT_EQ(read_file(dir.file("pilots/tvnp0001.pts")), "0003\r\n" + untitled_save + "#");
}

TEST_F(MissionPage, ADrawingAfterAPlotAssemblesTheMapOnce) {
    build_and_start();
    map_rebuild_flag = 1;
    cc_show_page(CC_PAGE_ROSTER);
    // Showing another page leaves the flag set.
    EXPECT_EQ(map_rebuild_flag, 1) << "only the mission page shows the map";
    open_mission_page();
    EXPECT_EQ(map_rebuild_flag, 0);
}

// The fixture's missions start at the theater's corner: the map is tiles 0 to 2 each way, shown
// from its south-west corner, so the window's top-left pixel lies in tile (0, 2).
TEST_F(MissionPage, TheMapShowsOnThePageAndAgainWhenThePageIsDrawnOver) {
    build_and_start();
    open_mission_page();
    // The back buffer is indexed as row * SCREEN_WIDTH + column, so this is the pixel at x 5, y 5.
    EXPECT_EQ(screen_back_buffer[5 * SCREEN_WIDTH + 5], map_tile_colour(0, 2));
    // x 315, y 330 lies in tile (2, 0), the window's lower-right side, since the map is shown from
    // its south-west corner.
    EXPECT_EQ(screen_back_buffer[330 * SCREEN_WIDTH + 315], map_tile_colour(2, 0));
    // A redraw must paint the map again rather than leave the page's own picture over it.
    cc_redraw_page();
    EXPECT_EQ(screen_back_buffer[5 * SCREEN_WIDTH + 5], map_tile_colour(0, 2));
}

TEST_F(MissionPage, TheMapCannotMoveSoTheDragKeepsItsGrip) {
    build_and_start();
    open_mission_page();
    // The Control Center's pointer, and a script of its own, so no other test moves it.
    mouse_setup_gui(0);
    feed({{0, "mouse 100 100"}});
    gui_read_mouse();
    // The press records the grip at 100, 100.
    briefing_map_drag_callback(cc_pages.map_button, GUI_PRESSED);
    feed({{0, "mouse 140 70"}});
    gui_read_mouse();
    ASSERT_EQ(gui_mouse_x, 140);
    // The map cannot move, so holding puts the pointer back at the grip instead of at 140, 70.
    briefing_map_drag_callback(cc_pages.map_button, GUI_HELD);
    gui_read_mouse();
    EXPECT_EQ(gui_mouse_x, 100);
    EXPECT_EQ(gui_mouse_y, 100);
    // A release does nothing.
    feed({{0, "mouse 150 150"}});
    gui_read_mouse();
    // After a release the pointer is left where it was moved.
    briefing_map_drag_callback(cc_pages.map_button, GUI_RELEASED);
    gui_read_mouse();
    EXPECT_EQ(gui_mouse_x, 150);
}

}  // namespace
