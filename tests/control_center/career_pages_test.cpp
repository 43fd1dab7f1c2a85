// The career pages built for real over fixture pictures: start state, status panel, checks, roster, records and preferences.
#include "career_fixture.h"

#include "control_center/calibration.h"
#include "control_center/difficulty.h"
#include "control_center/pages.h"
#include "control_center/preferences.h"
#include "control_center/record_pages.h"
#include "control_center/theater.h"
#include "ownship/constants.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

using namespace cc_test;

// Adds nothing to career_fixture. Each test chooses build() or build_and_start(), because some
// tests change the settings between building and starting.
struct CareerPages : career_fixture {};

TEST_F(CareerPages, StartStateRepairsTheSettings) {
    // The theater sets its own values when it is read; the start state repairs what it finds after.
    build();
    // These values are set after build(), so the theater read cannot overwrite them. start() then
    // repairs each one it finds out of range.
    settings_block.flight_day = 0;
    settings_block.flight_month = 13;
    settings_block.flight_year = 1997;
    settings_block.cue_volume = 11;
    settings_block.tone_volume = -1;
    settings_block.master_volume = 10;
    settings_block.mission_kind = 7;
    settings_block.engine_sound = 3;
    settings_block.voice_warnings = 1;
    settings_block.joystick_calibration[0].gain = 5.0f;
    settings_block.joystick_calibration[1].dead_zone_percent = 150;
    settings_block.theater_latitude = std::nan("");
    settings_block.theater_longitude = 4.0;
    settings_block.theater_east_offset = -3.0;
    settings_block.theater_north_offset = 2.0e7;
    settings_block.joystick_kind = 9;
    settings_block.enemy_count_limit = 5;
    settings_block.draw_range_setting = 0;
    settings_block.panel_setting = 4;
    settings_block.realism_options[0] = settings_block.realism_options[4] = 1;
    settings_block.realism_options[12] = 7;
    // start() repairs the settings: day 0 and month 13 become 1, year 1997 becomes 96, volumes 11
    // and -1 fall back to 5 while 10 is kept, mission kind 7 and engine sound 3 become 0, and a
    // north offset of 2.0e7 is held to 1.0e7.
    start();
    const settings_block_record& s = settings_block;
    EXPECT_EQ(s.flight_day, 1);
    EXPECT_EQ(s.flight_month, 1);
    EXPECT_EQ(s.flight_year, 96);
    EXPECT_EQ(s.cue_volume, 5);
    EXPECT_EQ(s.tone_volume, 5);
    EXPECT_EQ(s.master_volume, 10);
    EXPECT_EQ(s.mission_kind, 0);
    EXPECT_EQ(cc_pages.mission_kind_boxes[1]->toggle, 1) << "the training box";
    EXPECT_EQ(s.engine_sound, 0);
    EXPECT_EQ(cc_pages.sound_switches[0]->toggle, 0);
    EXPECT_EQ(cc_pages.sound_switches[1]->toggle, 1);
    EXPECT_FLOAT_EQ(s.joystick_calibration[0].gain, 1.0f);
    EXPECT_EQ(s.joystick_calibration[1].dead_zone_percent, 0);
    // The NaN latitude, the longitude of 4.0 and the east offset of -3.0 all read back as 0.
    EXPECT_EQ(s.theater_latitude, 0.0);
    EXPECT_EQ(s.theater_longitude, 0.0);
    EXPECT_EQ(s.theater_east_offset, 0.0);
    EXPECT_EQ(s.theater_north_offset, 10000000.0);
    EXPECT_EQ(s.joystick_kind, 0);
    EXPECT_EQ(cc_pages.preference_boxes[2]->toggle, 1) << "Keyboard";
    EXPECT_EQ(s.enemy_count_limit, 0);
    EXPECT_EQ(s.draw_range_setting, 1);
    EXPECT_EQ(s.panel_setting, 0);
    // Option 12 at 7 comes back as 1. Options 0 and 4 stay on, and with them the level label reads
    // 15.
    EXPECT_EQ(s.realism_options[12], 1);
    EXPECT_FLOAT_EQ(s.typematic_rate, 15.0f);
    EXPECT_FLOAT_EQ(s.typematic_delay, 0.5f);
    EXPECT_FLOAT_EQ(s.frame_dt, 0.054347824f);
    EXPECT_STREQ(s.save_file_path, "theater\\tvx\\saved\\save0001.sav");
    EXPECT_STREQ(s.replay_file_path, "replay.rpl");
    // The pilot file path comes from the roster line of the pilot the settings name, with the
    // roster's folder in front.
    EXPECT_STREQ(s.pilot_file_path, "hd:pilots\\tvnp0001.plt") << "the chosen pilot's file";
    EXPECT_STREQ(cc_pages.level_label->text, "LEVEL: 15");
}

// Checks each status label's text as the settings change, including the rank prefix and the
// deceased and retired states.
TEST_F(CareerPages, StatusPanelTexts) {
    build_and_start();
    struct status_case {
        const char* what;
        void (*set)(settings_block_record&);
        size_t label;
        const char* text;
    };
    // The cases run in order over one settings block, so each one sees what the earlier ones set.
    // "its level" reads Level 100 only because the Ace case left the Ace options in place.
    const status_case cases[] = {
        {"pilot", [](settings_block_record&) {}, 0, "Lt Mira Holt"},
        {"callsign", [](settings_block_record&) {}, 1, "Cinder"},
        {"mode", [](settings_block_record& s) { s.mission_kind = 1; }, 5, "Active Duty"},
        {"instant action", [](settings_block_record& s) { s.mission_kind = 2; }, 5, "Instant Action"},
        {"a changed loadout", [](settings_block_record& s) { s.loadout_changed = 1; }, 6, "Custom"},
        {"the mission's loadout", [](settings_block_record& s) { s.loadout_changed = 0; }, 6, "Default"},
        {"Ace", [](settings_block_record& s) { std::memcpy(s.realism_options, realism_presets[PRESET_ACE].data(), 17); }, 7,
         "Ace"},
        {"its level", [](settings_block_record&) {}, 8, "Level 100"},
        {"joystick and pedals", [](settings_block_record& s) { s.joystick_kind = 2, s.pedals_fitted = 1; }, 9,
         "Joystick Pedals"},
        {"FCS WCS is kept", [](settings_block_record& s) { s.joystick_kind = 4, s.pedals_fitted = 0; }, 9, "FCS WCS "},
        {"throttle", [](settings_block_record& s) { s.analog_throttle_fitted = 1; }, 10, "Analog Throttle"},
        {"display", [](settings_block_record& s) { s.panel_setting = 2, s.detail_level = 2, s.weather = 1; }, 11,
         "PLM Medium/High Detail Weather "},
        {"plain display", [](settings_block_record& s) { s.panel_setting = 0, s.detail_level = 0, s.weather = 0; }, 11,
         "Low Detail "},
    };
    // Each case changes the settings, then refreshes the panel, and reads only the label it names.
    for (const auto& c : cases) {
        c.set(settings_block);
        cc_update_status_panel();
        EXPECT_STREQ(cc_pages.status_labels[c.label]->text, c.text) << c.what;
    }
    // Rank 3 puts "Lt-Col" before the name. pilot_state 2 and 3 fill the third label with Deceased
    // and Retired.
    cc_pilot_file.career.rank = 3;
    cc_pilot_file.career.pilot_state = 2;
    cc_update_status_panel();
    EXPECT_STREQ(cc_pages.status_labels[0]->text, "Lt-Col Mira Holt");
    EXPECT_STREQ(cc_pages.status_labels[2]->text, "(Deceased)");
    cc_pilot_file.career.pilot_state = 3;
    cc_update_status_panel();
    EXPECT_STREQ(cc_pages.status_labels[2]->text, "(Retired)");
}

// Every check below goes through the back button at (560, 420). A refusal keeps the current page
// and shows its message; a pass goes to the main page.
TEST_F(CareerPages, TheWayBackToTheMainPageIsChecked) {
    build_and_start();
    const int back_x = 560, back_y = 420;
    // No pilot: refused, whatever else.
    settings_block.pilot_name[0] = '\0';
    cc_show_page(CC_PAGE_DIFFICULTY);
    click(back_x, back_y);
    // With no pilot chosen the back press is refused first, whatever else the settings hold.
    EXPECT_EQ(take_message(), "NO PILOT IS SELECTED!");
    EXPECT_EQ(gui_get_current_page_number(), CC_PAGE_DIFFICULTY);
    std::strcpy(settings_block.pilot_name, "Mira Holt");

    // A refused nuclear store is reported once.
    cc_show_page(CC_PAGE_LOADOUT);
    // B-61 on station 4 is refused and the call returns 0. The refusal is kept for the next back
    // press.
    EXPECT_EQ(loadout_apply_choice(STORE_B_61, 4, 1), 0);
    click(back_x, back_y);
    EXPECT_EQ(take_message(), "NUCLEAR WEAPONS NOT APPROVED!");
    EXPECT_EQ(gui_get_current_page_number(), CC_PAGE_LOADOUT);
    // The second press finds no refusal left, so the box stays empty and the main page opens: the
    // nuclear message is given only once.
    click(back_x, back_y);
    EXPECT_EQ(take_message(), "");
    EXPECT_EQ(gui_get_current_page_number(), CC_PAGE_MAIN);

    // An unbalanced loadout passes while unchanged; once the player changes it, it is refused.
    settings_block.loadout_block[2] = {STORE_GBU_10, 1};
    settings_block.loadout_block[3] = {STORE_MK_84, 1};
    settings_block.loadout_changed = 0;
    cc_show_page(CC_PAGE_LOADOUT);
    click(back_x, back_y);
    EXPECT_EQ(take_message(), "");
    EXPECT_EQ(gui_get_current_page_number(), CC_PAGE_MAIN);
    struct balance_case {
        std::array<int, 4> stores;   // station index and type, twice
        const char* message;
    };
    // Stations 2 and 3 make the right wing too heavy; stations 6 and 5 make the left wing too
    // heavy.
    const balance_case cases[] = {{{2, STORE_GBU_10, 3, STORE_MK_84}, "RIGHT WING TOO HEAVY!"},
                                  {{6, STORE_GBU_10, 5, STORE_MK_84}, "LEFT WING TOO HEAVY!"}};
    // Each case clears the whole loadout first, so only its two stores count, and marks it changed
    // so the balance check applies.
    for (const auto& c : cases) {
        std::memset(settings_block.loadout_block, 0, sizeof settings_block.loadout_block);
        settings_block.loadout_block[c.stores[0]] = {c.stores[1], 1};
        settings_block.loadout_block[c.stores[2]] = {c.stores[3], 1};
        settings_block.loadout_changed = 1;
        cc_show_page(CC_PAGE_LOADOUT);
        click(back_x, back_y);
        EXPECT_EQ(take_message(), c.message);
    }
    std::memset(settings_block.loadout_block, 0, sizeof settings_block.loadout_block);
    // The last balance case was refused, so the loadout page is still current and this press tests
    // the weight alone: a count of 50000 on station 4 overloads the aircraft.
    settings_block.loadout_block[4] = {STORE_M61A1, 50000};
    click(back_x, back_y);
    EXPECT_EQ(take_message(), "AIRCRAFT OVERLOADED!");
}

// ---- theaters --------------------------------------------------------------------------------

TEST_F(CareerPages, TheaterRowsFindTheirTheatersPastOneWithoutARow) {
    // Sorted, a.thr takes slot 0 but no row (its list text is empty); t.thr and u.thr follow.
    write_file(dir.file("theater/a.thr"), "\r\n" + THEATER.substr(THEATER.find("\r\n") + 2));
    write_file(dir.file("theater/u.thr"), "Upper Bay" + THEATER.substr(THEATER.find("\r\n")));
    build_and_start();
    // The settings name t.thr, which sorts into slot 1, after a.thr.
    ASSERT_EQ(selected_theater, 1);
    // (10, 400) on the main page opens the theater page.
    click(10, 400);
    ASSERT_EQ(gui_get_current_page_number(), CC_PAGE_THEATER);
    gui_list_record* list = cc_pages.theater_list;
    ASSERT_EQ(list->row_count, 2);
    EXPECT_STREQ(list->rows[1].text, "Upper Bay");
    EXPECT_EQ(list->selected, 0) << "the settings' theater is marked on its own row";
    struct map_case {
        int row, slot;
    };
    // Rows map to slots past a.thr: row 0 is slot 1 and row 1 is slot 2. Row -1, or a row past the
    // last, gives -1.
    for (const auto& c : {map_case{-1, -1}, map_case{0, 1}, map_case{1, 2}, map_case{2, -1}})
        EXPECT_EQ(theater_slot_of_row(c.row), c.slot) << "row " << c.row;
    // A row click selects its slot and writes that theater's file name, with the "theater\"
    // folder, back into the settings.
    click(list->x + 5, list->rows[1].y + 2);
    EXPECT_EQ(selected_theater, 2);
    EXPECT_STREQ(settings_block.theater_file_name, "theater\\u.thr");
    EXPECT_EQ(list->selected, 1);
    click(list->x + 5, list->rows[0].y + 2);
    EXPECT_EQ(selected_theater, 1);
    EXPECT_STREQ(settings_block.theater_file_name, "theater\\t.thr");
}

TEST_F(CareerPages, LoadoutPageOpensOnTheMissionsOwnAndPlacesStores) {
    // The eight bytes at offset 60 of the own file hold the first station's type and count, as the
    // check on loadout_block[0] shows.
    std::string own = empty_own();
    const int32_t aim9[2] = {STORE_AIM_9, 1};
    std::memcpy(&own[60], aim9, 8);
    write_file(dir.file("m.own"), own);
    build_and_start();
    settings_block.loadout_block[0] = {STORE_MK_84, 1};   // not the mission's: replaced while unchanged
    // (265, 360) opens the loadout page. Because the loadout is unchanged, the mission's stores
    // replace the Mk 84 in the settings.
    click(265, 360);
    ASSERT_EQ(gui_get_current_page_number(), CC_PAGE_LOADOUT);
    EXPECT_EQ(settings_block.loadout_block[0].store_type, STORE_AIM_9);
    EXPECT_EQ(cc_pages.loadout_holders[0]->picture_count, 1);
    // The total weight with the single AIM-9 aboard is 25645 lb.
    EXPECT_STREQ(cc_pages.loadout_weight_label->text, "TOTAL WEIGHT 25645 LB");
    // Bombs row 0, then station 3.
    gui_list_record* bombs = cc_pages.store_lists[1];
    click(bombs->x + 10, bombs->rows[0].y + 2);
    // Bombs row 0 is store 6, which the station click below places as GBU-10.
    EXPECT_EQ(chosen_store, 6);
    EXPECT_EQ(cc_pages.loadout_stations[0]->toggle, 1) << "station 1 cannot take a bomb";
    EXPECT_EQ(cc_pages.loadout_stations[2]->toggle, 0);
    const gui_button_record& st3 = *cc_pages.loadout_stations[2];
    // Clicking station 3 places the chosen store, marks the loadout changed and turns the status
    // label to "Custom".
    click(st3.x + 2, st3.y + 2);
    EXPECT_EQ(settings_block.loadout_block[2].store_type, STORE_GBU_10);
    EXPECT_EQ(settings_block.loadout_changed, 1);
    EXPECT_STREQ(cc_pages.status_labels[6]->text, "Custom");
    EXPECT_EQ(cc_pages.loadout_holders[2]->picture_count, 1);
    // Store mode: a station click removes what it carries.
    click(550, 350);
    EXPECT_EQ(cc_store_mode, 1);
    EXPECT_EQ(bombs->selected, -1);
    click(st3.x + 2, st3.y + 2);
    EXPECT_EQ(settings_block.loadout_block[2].store_type, 0);
    EXPECT_EQ(cc_pages.loadout_holders[2]->picture_count, 0);
    // Choosing a store ends the store mode; reset brings the mission's loadout back.
    click(bombs->x + 10, bombs->rows[0].y + 2);
    EXPECT_EQ(cc_store_mode, 0);
    EXPECT_EQ(cc_pages.store_toggle->toggle, 0);
    click(550, 380);
    EXPECT_EQ(settings_block.loadout_changed, 0);
    EXPECT_EQ(settings_block.loadout_block[0].store_type, STORE_AIM_9);
    EXPECT_STREQ(cc_pages.status_labels[6]->text, "Default");
}

TEST_F(CareerPages, AShortOwnFileEndsLikeAMissingOne) {
    build_and_start();
    // A file of 131 zero bytes is handled like a missing one: the same fatal message, naming
    // m.own.
    write_file(dir.file("m.own"), std::string(131, '\0'));
    fatal_error e = fatal_of([] { loadout_read_own_file(); });
    EXPECT_EQ(e.message, ".own file not found");
    EXPECT_EQ(e.file_name, "m.own");
    std::filesystem::remove(dir.file("m.own"));
    e = fatal_of([] { loadout_read_own_file(); });
    EXPECT_EQ(e.message, ".own file not found");
}

// ---- the roster ------------------------------------------------------------------------------

TEST_F(CareerPages, RosterReadsChoosesAndWritesBack) {
    // The settings name Mira Holt, so row 0 is selected at start, and her name and Cinder, the
    // settings' callsign, fill the labels.
    build_and_start();
    EXPECT_EQ(pilot_roster.count, 2);
    EXPECT_EQ(cc_pages.roster_list->row_count, 2);
    EXPECT_EQ(cc_pages.roster_list->selected, 0);
    EXPECT_STREQ(cc_pages.roster_name_label->text, "Mira Holt");
    EXPECT_STREQ(cc_pages.callsign_list->rows[cc_pages.callsign_list->selected].text, "Cinder");
    EXPECT_STREQ(cc_pages.roster_callsign_label->text, "Cinder");
    EXPECT_STREQ(pilot_roster.entries[1].picture, "hd:pilots\\pilot2.bmp");
    // With nothing changed, the roster text written back matches the file that was read, byte for
    // byte.
    EXPECT_EQ(pilot_roster_text(), ROSTER);
    // Choosing the second pilot.
    cc_show_page(CC_PAGE_ROSTER);
    gui_list_record* list = cc_pages.roster_list;
    // A row click chooses that pilot: the name, the file path and the name entry all follow it.
    click(list->x + 5, list->rows[1].y + 2);
    EXPECT_STREQ(settings_block.pilot_name, "Tomas Varga");
    EXPECT_STREQ(settings_block.pilot_file_path, "hd:pilots\\tvnp0002.plt");
    EXPECT_STREQ(cc_pages.roster_name_entry->label.text, "Tomas Varga");
    // Choosing a callsign.
    gui_list_record* calls = cc_pages.callsign_list;
    // Row 1 of the callsign list is Brimstone, the second line of callsign.lst. It goes into the
    // settings, into the pilot file in memory, and into record label 7.
    click(calls->x + 5, calls->rows[1].y + 2);
    EXPECT_STREQ(settings_block.pilot_callsign, "Brimstone");
    EXPECT_EQ(cc_pilot_file.callsign, "Brimstone");
    EXPECT_STREQ(cc_pages.record_values[7]->text, "Brimstone");
}

TEST_F(CareerPages, AddingAPilot) {
    build_and_start();
    cc_show_page(CC_PAGE_ROSTER);
    // Types the name into the entry and presses the add button at (125, 455).
    auto add = [](const char* name) {
        std::snprintf(cc_pages.roster_name_entry->label.text, sizeof cc_pages.roster_name_entry->label.text, "%s", name);
        click(125, 455);
    };
    // An empty name, one already on the roster, and a name the roster or the pilot file could not
    // give back as typed change nothing and are refused with the reason.
    struct refused_case {
        const char* what;
        const char* name;
        const char* message;
    };
    const refused_case refused[] = {
        {"empty", "", "TYPE THE NEW PILOT'S NAME!"},
        {"a name already there", "Tomas Varga", "PILOTS.LST HOLDS THAT NAME!"},
        {"an '@', the roster's field mark", "Ann@Lee", "NO AT SIGN IN A PILOT NAME!"},
        {"a leading blank, taken for padding", " Ann", "NAME STARTS WITH A BLANK!"},
        {"a leading '#', the roster's end mark", "#Ann", "NAME STARTS WITH A HASH!"},
        {"a control byte", "Ann\x01", "NAME HOLDS AN ODD CHARACTER!"},
    };
    // Each refused name leaves the roster at two pilots and the page on the roster.
    for (const auto& c : refused) {
        add(c.name);
        EXPECT_EQ(pilot_roster.count, 2) << c.what;
        EXPECT_EQ(gui_get_current_page_number(), CC_PAGE_ROSTER) << c.what;
        EXPECT_EQ(take_message(), c.message) << c.what;
        // Within the box's frame: a longer text would be drawn past it, and stay on the page.
        EXPECT_LE(std::strlen(c.message), static_cast<size_t>(MESSAGE_LINE_GLYPHS)) << c.what;
    }
    // A hyphen, common in names, both files carry.
    add("Ann-Lee");
    ASSERT_EQ(pilot_roster.count, 3);
    // Counter 0011 steps to 0012, which gives the file tvnp0012.plt and a new .pts with the same
    // text as the fixture's .pts files.
    EXPECT_STREQ(pilot_roster.entries[2].file, "tvnp0012.plt");
    EXPECT_STREQ(pilot_roster.counter_text, "0012");
    EXPECT_EQ(read_file(dir.file("pilots/tvnp0012.pts")), "0000\r\n#");
    EXPECT_STREQ(settings_block.pilot_name, "Ann-Lee");
    EXPECT_STREQ(settings_block.pilot_file_path, "hd:pilots\\tvnp0012.plt");
    EXPECT_EQ(cc_pages.roster_list->selected, 2);
    // Adding a pilot moves on to the portrait page. The roster file stays as it was until that
    // page is left.
    EXPECT_EQ(gui_get_current_page_number(), CC_PAGE_PILOT_PICTURE);
    EXPECT_EQ(read_file(dir.file("pilots/pilots.lst")), ROSTER) << "written only when the picture page is left";
    // The next picture, then back to the roster: the roster is written with it.
    click(495, 405);
    EXPECT_EQ(pilot_pictures.current, 1);
    click(560, 420);
    EXPECT_EQ(gui_get_current_page_number(), CC_PAGE_ROSTER);
    EXPECT_EQ(read_file(dir.file("pilots/pilots.lst")),
              "0012\r\nMira Holt@tvnp0001.plt@hd:pilots\\pilot1.bmp\r\nTomas Varga@tvnp0002.plt@hd:pilots\\pilot2.bmp\r\n"
              "Ann-Lee@tvnp0012.plt@hd:pilots\\pilot2.bmp\r\n#");
    // A counter at 9999 goes round to the first number nothing holds, and stays the highest given.
    std::strcpy(pilot_roster.counter_text, "9999");
    add("Bo Dahl");
    ASSERT_EQ(pilot_roster.count, 4);
    // Numbers 0001 and 0002 are held by Mira and Tomas, so wrapping past 9999 gives 0003 as the
    // first free number.
    EXPECT_STREQ(pilot_roster.entries[3].file, "tvnp0003.plt");
    EXPECT_STREQ(pilot_roster.counter_text, "9999");
    EXPECT_EQ(take_message(), "");
}

TEST_F(CareerPages, ARosterThatCannotBeWrittenIsSaidAndNothingIsHalfMade) {
    // Tomas gets a pilot file, so the failed deletion below has files that must survive.
    write_file(dir.file("pilots/tvnp0002.plt"), plt_bytes("Rook", "Tomas Varga", new_career(), {}));
    build_and_start();
    cc_show_page(CC_PAGE_ROSTER);
    // A folder in the roster's place: the roster read at the start stays in memory, and no write
    // can put a file over the folder.
    std::filesystem::remove(dir.file("pilots/pilots.lst"));
    // A folder at the roster's path makes every write of it fail. The roster read at start stays
    // in memory.
    std::filesystem::create_directories(dir.file("pilots/pilots.lst"));
    std::snprintf(cc_pages.roster_name_entry->label.text, sizeof cc_pages.roster_name_entry->label.text, "%s", "Ann");
    click(125, 455);
    ASSERT_EQ(gui_get_current_page_number(), CC_PAGE_PILOT_PICTURE);
    // The new pilot's .pts is made when the pilot is added, before the roster is written.
    EXPECT_TRUE(file_exists(dir.file("pilots/tvnp0012.pts")));
    // Leaving the picture page writes the roster: it fails, the box says so, and the new pilot is
    // taken back whole.
    click(560, 420);
    // The failed write undoes the addition: the row, the .pts file and the chosen pilot all go.
    EXPECT_EQ(gui_get_current_page_number(), CC_PAGE_ROSTER);
    EXPECT_EQ(take_message(), "PILOTS.LST NOT WRITTEN!");
    EXPECT_EQ(pilot_roster.count, 2);
    EXPECT_EQ(cc_pages.roster_list->row_count, 2);
    EXPECT_FALSE(file_exists(dir.file("pilots/tvnp0012.pts")));
    EXPECT_EQ(settings_block.pilot_name[0], '\0') << "no pilot chosen";
    // Deleting a pilot writes the roster first: it fails, and the pilot and his files stay.
    gui_list_record* list = cc_pages.roster_list;
    click(list->x + 5, list->rows[1].y + 2);
    ASSERT_STREQ(settings_block.pilot_name, "Tomas Varga");
    // (180, 455) is the delete button. The roster is written before any file is removed, so the
    // failed write leaves both of Tomas's files in place.
    click(180, 455);
    EXPECT_EQ(take_message(), "PILOTS.LST NOT WRITTEN!");
    EXPECT_EQ(list->row_count, 2);
    EXPECT_TRUE(file_exists(dir.file("pilots/tvnp0002.plt")));
    EXPECT_TRUE(file_exists(dir.file("pilots/tvnp0002.pts")));
    // With the disc back, the next pilot is added and written as before.
    std::filesystem::remove(dir.file("pilots/pilots.lst"));
    std::snprintf(cc_pages.roster_name_entry->label.text, sizeof cc_pages.roster_name_entry->label.text, "%s", "Bo");
    // Number 0012 was spent on the undone pilot and is not given again, so Bo takes 0013 and the
    // counter follows.
    click(125, 455);
    click(560, 420);
    EXPECT_EQ(take_message(), "");
    EXPECT_EQ(read_file(dir.file("pilots/pilots.lst")),
              "0013\r\nMira Holt@tvnp0001.plt@hd:pilots\\pilot1.bmp\r\nTomas Varga@tvnp0002.plt@hd:pilots\\pilot2.bmp\r\n"
              "Bo@tvnp0013.plt@hd:pilots\\pilot2.bmp\r\n#");
}

TEST_F(CareerPages, ANewPilotsNumberNamesNoFilesOfAnother) {
    // A roster whose counter was damaged back to 1, beside a pilot's leftover files of number 3.
    write_file(dir.file("pilots/pilots.lst"), "0\x10" "01\r\nMira Holt@tvnp0001.plt@\r\nTomas Varga@tvnp0002.plt@\r\n#");
    write_file(dir.file("pilots/tvnp0003.plt"), plt_bytes("Rook", "Left Over", new_career(), {}));
    write_file(dir.file("pilots/tvnp0001.pts"), "0005\r\n#");
    build_and_start();
    cc_show_page(CC_PAGE_ROSTER);
    std::snprintf(cc_pages.roster_name_entry->label.text, sizeof cc_pages.roster_name_entry->label.text, "%s", "Ann");
    click(125, 455);
    ASSERT_EQ(pilot_roster.count, 3);
    // Numbers held by a roster line or by a file on disc are skipped: 0001 and 0002 by their
    // lines, 0003 by its leftover .plt. Ann therefore gets 0004.
    EXPECT_STREQ(pilot_roster.entries[2].file, "tvnp0004.plt");
    EXPECT_STREQ(pilot_roster.counter_text, "0004");
    EXPECT_EQ(read_file(dir.file("pilots/tvnp0001.pts")), "0005\r\n#") << "Mira's saved missions stay hers";
}

TEST_F(CareerPages, DeletingAPilot) {
    // Tomas's .pts and .plt exist so that his deletion has files to remove. keep.plt lies outside
    // the pilots folder.
    write_file(dir.file("pilots/tvnp0002.pts"), "0000\r\n#");
    write_file(dir.file("pilots/tvnp0002.plt"), plt_bytes("Rook", "Tomas Varga", new_career(), {}));
    write_file(dir.file("keep.plt"), "x");
    build_and_start();
    cc_show_page(CC_PAGE_ROSTER);
    gui_list_record* list = cc_pages.roster_list;
    click(list->x + 5, list->rows[1].y + 2);
    // Whatever the name entry holds, the selected row's pilot goes.
    std::strcpy(cc_pages.roster_name_entry->label.text, "Mira Holt");
    // The selected row decides which pilot goes, not the entry text: Tomas is deleted although the
    // entry names Mira.
    click(180, 455);
    EXPECT_EQ(list->row_count, 1);
    EXPECT_STREQ(list->rows[0].text, "Mira Holt");
    EXPECT_FALSE(file_exists(dir.file("pilots/tvnp0002.pts")));
    EXPECT_FALSE(file_exists(dir.file("pilots/tvnp0002.plt")));
    EXPECT_EQ(settings_block.pilot_name[0], '\0');
    EXPECT_STREQ(cc_pages.roster_name_label->text, "");
    // The counter stays at 0011 after a deletion, and only the remaining line is written.
    EXPECT_EQ(read_file(dir.file("pilots/pilots.lst")), "0011\r\nMira Holt@tvnp0001.plt@hd:pilots\\pilot1.bmp\r\n#");
    // The last pilot is kept, and the box says why; so is a deletion with no pilot chosen.
    take_message();
    // No pilot is chosen after the deletion, so this press is refused before the last-pilot rule
    // is reached.
    click(180, 455);
    EXPECT_EQ(take_message(), "NO PILOT IS SELECTED!");
    click(list->x + 5, list->rows[0].y + 2);
    click(180, 455);
    EXPECT_EQ(list->row_count, 1);
    EXPECT_EQ(take_message(), "THE LAST PILOT STAYS!");
    // A roster line naming a file outside the pilots folder is no pilot the program made: it is
    // left out and said on the exit report, and nothing outside the folder is reached.
    write_file(dir.file("pilots/pilots.lst"), "0003\r\nA@..\\keep.plt@\r\nB@tvnp0001.plt@\r\n#");
    // The "..\" file name makes the first line's pilot be left out. B, the only pilot listed,
    // becomes the chosen one.
    pilot_read_roster();
    ASSERT_EQ(list->row_count, 1);
    EXPECT_STREQ(list->rows[0].text, "B");
    EXPECT_STREQ(settings_block.pilot_name, "B");
    EXPECT_EQ(exit_report_notes(),
              "torvane: Pilot \"A\" left out of the roster, its pilot file name is damaged: pilots/pilots.lst\n");
    EXPECT_TRUE(file_exists(dir.file("keep.plt")));
}

TEST_F(CareerPages, AThirtyThirdPilotIsRefusedAndADeletedOneMakesRoom) {
    std::string roster = "0032\r\n";
    // Fills the roster to PILOT_ROSTER_MAX lines numbered from 1, each with its .pts. The counter
    // 0032 matches the last number.
    for (int n = 1; n <= PILOT_ROSTER_MAX; ++n) {
        char line[48];
        std::snprintf(line, sizeof line, "Pilot %02d@tvnp%04d.plt@hd:pilots\\pilot1.bmp\r\n", n, n);
        roster += line;
        std::snprintf(line, sizeof line, "pilots/tvnp%04d.pts", n);
        write_file(dir.file(line), "0000\r\n#");
    }
    write_file(dir.file("pilots/pilots.lst"), roster + "#");
    // Pilot 01 is chosen before the build, so the delete press below removes him.
    std::strcpy(settings_block.pilot_name, "Pilot 01");
    build_and_start();
    ASSERT_EQ(pilot_roster.count, PILOT_ROSTER_MAX);
    EXPECT_EQ(take_message(), "");
    cc_show_page(CC_PAGE_ROSTER);
    auto add = [](const char* name) {
        std::snprintf(cc_pages.roster_name_entry->label.text, sizeof cc_pages.roster_name_entry->label.text, "%s", name);
        click(125, 455);
    };
    add("Ann");
    // A full roster is refused before anything is made: no tvnp0033.pts appears.
    EXPECT_EQ(take_message(), "PILOTS.LST IS FULL!");
    EXPECT_EQ(pilot_roster.count, PILOT_ROSTER_MAX);
    EXPECT_EQ(gui_get_current_page_number(), CC_PAGE_ROSTER);
    EXPECT_FALSE(file_exists(dir.file("pilots/tvnp0033.pts")));
    // The chosen pilot deleted: his place is free at once, not at the next start.
    click(180, 455);
    ASSERT_EQ(pilot_roster.count, PILOT_ROSTER_MAX - 1);
    // With one place free, the add goes through and fills the last slot.
    add("Ann");
    EXPECT_EQ(take_message(), "");
    ASSERT_EQ(pilot_roster.count, PILOT_ROSTER_MAX);
    EXPECT_STREQ(pilot_roster.entries[PILOT_ROSTER_MAX - 1].name, "Ann");
    // Leaving the portrait page writes the roster. Reading it back raises no damage box and finds
    // every pilot.
    click(560, 420);
    pilot_read_roster();
    EXPECT_EQ(take_message(), "") << "the roster the program wrote is whole";
    EXPECT_EQ(pilot_roster.count, PILOT_ROSTER_MAX);
}

TEST_F(CareerPages, ANameALineLeftOutHoldsIsRefused) {
    // Tomas's line damaged: kept, and its name still his.
    write_file(dir.file("pilots/pilots.lst"), "0011\r\nMira Holt@tvnp0001.plt@\r\nTomas Varga@tvnp00\x10" "2.plt@\r\n#");
    build_and_start();
    // The damaged line is reported with a box at start.
    EXPECT_EQ(take_message(), "PILOTS.LST IS DAMAGED!");
    cc_show_page(CC_PAGE_ROSTER);
    std::snprintf(cc_pages.roster_name_entry->label.text, sizeof cc_pages.roster_name_entry->label.text, "%s", "Tomas Varga");
    // The kept line still holds Tomas's name, so adding that name is refused and no .pts is made.
    click(125, 455);
    EXPECT_EQ(take_message(), "PILOTS.LST HOLDS THAT NAME!");
    EXPECT_EQ(pilot_roster.count, 1);
    EXPECT_FALSE(file_exists(dir.file("pilots/tvnp0012.pts")));
}

TEST_F(CareerPages, RosterLinesLongerThanTheirFieldsAreKeptWholeAndSaid) {
    // A '#' line before the last is no end of the roster: a damaged byte, its line kept as read.
    write_file(dir.file("pilots/pilots.lst"), "0001\r\n#Not a pilot@x.plt\r\n#");
    build_and_start();
    // With its only line left out, the roster holds no pilot, yet its text still carries that
    // line.
    EXPECT_EQ(pilot_roster.count, 0);
    EXPECT_EQ(pilot_roster_text(), "0001\r\n#Not a pilot@x.plt\r\n#");
    EXPECT_EQ(exit_report_notes(), "torvane: Pilot \"#Not a pilot\" left out of the roster, its pilot file name is damaged: pilots/pilots.lst\n");
    EXPECT_EQ(take_message(), "PILOTS.LST IS DAMAGED!");
    // Clears the notes so the next report holds only the second file's lines.
    error_clear_notes();
    // A name or a portrait longer than its field was cut to it: a line the roster's writes never
    // make, and a name cut could be another pilot's. Each is kept whole and said.
    const std::string annabel = "Annabel Lee Jones Smith@tvnp0003.plt", portrait = "Ada Quist@tvnp0004.plt@" + std::string(60, 'p');
    // This file ends its lines with "\n" alone. The text written back uses "\r\n", as the check
    // below shows.
    write_file(dir.file("pilots/pilots.lst"), "0001\nMira Holt@tvnp0001.plt@hd:pilots\\pilot1.bmp\n" + annabel + "\n" + portrait +
                                                  "\nTomas@tvnp0002.plt.and.more.than.twenty\n@nameless.plt\n#");
    pilot_read_roster();
    ASSERT_EQ(pilot_roster.count, 1) << "a line without a name, or whose file name, name or portrait runs on, is left out";
    EXPECT_STREQ(pilot_roster.entries[0].name, "Mira Holt");
    EXPECT_EQ(take_message(), "PILOTS.LST IS DAMAGED!");
    // The lines left out go back into the file as they were.
    EXPECT_EQ(pilot_roster_text(), "0001\r\nMira Holt@tvnp0001.plt@hd:pilots\\pilot1.bmp\r\n" + annabel + "\r\n" + portrait +
                                       "\r\nTomas@tvnp0002.plt.and.more.than.twenty\r\n@nameless.plt\r\n#");
    // The report quotes the cut name "Annabel Lee Jones S": 19 of the 23 characters written.
    EXPECT_EQ(exit_report_notes(),
              "torvane: Pilot \"Annabel Lee Jones S\" left out of the roster, its name is longer than a row: pilots/pilots.lst\n"
              "torvane: Pilot \"Ada Quist\" left out of the roster, its portrait name is damaged: pilots/pilots.lst\n"
              "torvane: Pilot \"Tomas\" left out of the roster, its pilot file name is damaged: pilots/pilots.lst\n"
              "torvane: A pilot without a name left out of the roster: pilots/pilots.lst\n");
    // pilot_read_roster reads callsign.lst as well. With that file gone, the read is fatal with
    // ERR_FILE_NOT_FOUND.
    std::filesystem::remove(dir.file("pilots/callsign.lst"));
    const fatal_error e = fatal_of([] { pilot_read_roster(); });
    EXPECT_EQ(e.message, "callsign file not found");
    EXPECT_EQ(e.number, ERR_FILE_NOT_FOUND);
}

TEST_F(CareerPages, ADamagedPortraitNameIsTheLinesDamageAndAPortraitGoneIsThePlayers) {
    // A byte of a portrait's name damaged: the line is no longer one the roster wrote. It is kept
    // as read, and the pilot is not listed from it.
    const std::string mira = "Mira Holt@tvnp0001.plt@hd:pilots\\pi\x10ot1.bmp";
    write_file(dir.file("pilots/pilots.lst"), "0011\r\n" + mira + "\r\nTomas Varga@tvnp0002.plt@hd:pilots\\pilot2.bmp\r\n#");
    build_and_start();
    ASSERT_EQ(pilot_roster.count, 1);
    EXPECT_STREQ(pilot_roster.entries[0].name, "Tomas Varga");
    EXPECT_EQ(take_message(), "PILOTS.LST IS DAMAGED!");
    EXPECT_EQ(exit_report_notes(), "torvane: Pilot \"Mira Holt\" left out of the roster, its portrait name is damaged: pilots/pilots.lst\n");
    // Kept lines are written first and left-out lines follow before the end mark, so Mira's
    // damaged line moves after Tomas.
    EXPECT_EQ(pilot_roster_text(), "0011\r\nTomas Varga@tvnp0002.plt@hd:pilots\\pilot2.bmp\r\n" + mira + "\r\n#");

    // A portrait of the picture search's shape whose picture the player took away: the pilot is
    // listed with the first portrait, his line keeps its own until he chooses another, and the
    // start says it once on the exit report, with no box.
    error_clear_notes();
    write_file(dir.file("pilots/pilots.lst"), "0011\r\nMira Holt@tvnp0001.plt@hd:pilots\\pilot7.bmp\r\nTomas Varga@tvnp0002.plt@hd:pilots\\pilot2.bmp\r\n#");
    pilot_read_roster();
    ASSERT_EQ(pilot_roster.count, 2);
    EXPECT_STREQ(pilot_roster.entries[0].picture, "hd:pilots\\pilot1.bmp") << "shown with the first portrait";
    // A missing portrait raises no box, only the exit-report note.
    EXPECT_EQ(take_message(), "");
    EXPECT_EQ(exit_report_notes(), "torvane: Pilot \"Mira Holt\" shown with the first portrait, his own \"hd:pilots\\pilot7.bmp\" is "
                                   "missing: pilots/pilots.lst\n");
    // The line still names pilot7.bmp: the first portrait is used only for showing.
    EXPECT_EQ(pilot_roster_text(),
              "0011\r\nMira Holt@tvnp0001.plt@hd:pilots\\pilot7.bmp\r\nTomas Varga@tvnp0002.plt@hd:pilots\\pilot2.bmp\r\n#");
    // The picture put back is his again.
    write_bmp(dir.file("pilots/pilot7.bmp"), 100, 120, 62);
    // With the picture written back, a fresh read shows his own portrait again.
    pilot_read_roster();
    EXPECT_STREQ(pilot_roster.entries[0].picture, "hd:pilots\\pilot7.bmp");
    // Another chosen on the portrait page takes its place in his line.
    std::filesystem::remove(dir.file("pilots/pilot7.bmp"));
    pilot_read_roster();
    // Chooses Mira, opens the portrait page on picture 1 and leaves it; the roster is then written
    // with pilot2.bmp in her line.
    pilot_choose(0);
    cc_show_page(CC_PAGE_PILOT_PICTURE);
    pilot_picture_show(1);
    click(560, 420);
    EXPECT_EQ(read_file(dir.file("pilots/pilots.lst")),
              "0011\r\nMira Holt@tvnp0001.plt@hd:pilots\\pilot2.bmp\r\nTomas Varga@tvnp0002.plt@hd:pilots\\pilot2.bmp\r\n#");
}

// ---- the record pages -------------------------------------------------------------------------

struct RecordPages : career_fixture {
    // Three theaters exist, sorted a, b and the fixture's t. The pilot file holds a successful
    // active-duty flight on Alpha Coast, a training flight on Bravo Range, and a failed
    // active-duty flight on Alpha Coast.
    void SetUp() override {
        career_fixture::SetUp();
        write_file(dir.file("theater/a.thr"), "Alpha Coast\r\nrest");
        write_file(dir.file("theater/b.thr"), "Bravo Range\r\n");
        // The summary takes "FIRSTSTRIKE" from this mission file's first line.
        write_file(dir.file("missions/one.mis"), "FIRSTSTRIKE and more\r\nA\r\n");
        write_file(dir.file("missions/two.mis"), "SECOND\r\nT\r\n");
        pilot_career_block c{};
        c.rank = 2;
        c.pilot_state = 1;
        c.rank_date = {4, 7, 96};
        // 90061 seconds is 25 h 1 min 1 s, which the record shows as "25:01".
        c.flight_time = 90061.0f;
        c.missions_completed = 3;
        c.air_kills = 4;
        // One missile hit in four shots gives the record's 25%. Nine gun misses with no hits give
        // 0%, and with no bombs the record shows NA.
        c.missile_hits = 1;
        c.missile_misses = 3;
        c.gun_misses = 9;
        c.average_difficulty = 62;
        c.aircraft_lost = 1;
        c.medals[2] = 1;
        c.medals[5] = 4;
        plt_entry_desc active{"theater\\a.thr", "missions\\one.mis", {}, {}};
        active.result.mission_kind = 1;
        active.result.flight_date = {9, 12, 97};
        // 754 seconds is 12 min 34 s, which the summary shows as "00:12".
        active.result.flight_time = 754.0f;
        active.result.aircraft = 1;
        active.result.success = 1;
        active.result.surface_kills = 2;
        active.result.difficulty = 79;
        active.result.medals[1] = 1;
        active.result.medals[3] = 1;
        // Two bomb hits in three give 66%, with the fraction truncated.
        active.result.bomb_hits = 2;
        active.result.bomb_misses = 1;
        std::strcpy(active.result.skp_debrief_text, "CONGRATULATIONS, YOUR MISSION WAS A SUCCESS! ");
        plt_entry_desc training = flight_of("theater\\b.thr", "missions\\two.mis");
        plt_entry_desc active2 = active;
        active2.mission = "missions\\two.mis";
        active2.result.success = 0;
        active2.result.medals[1] = active2.result.medals[3] = 0;
        write_file(dir.file("pilots/tvnp0001.plt"), plt_bytes("Brimstone", "Mira Holt", c, {active, training, active2}));
    }
    // Returns the text of summary label i.
    static std::string summary(size_t i) { return cc_pages.summary_values[i]->text; }
};

TEST_F(RecordPages, PilotRecordTexts) {
    build_and_start();
    // The record labels in order: label 7 is the callsign, 8 the rank date and 9 the flight time.
    const char* expected[] = {"Mira Holt", "Major", "Active", "3", "4", "0", "0", "Brimstone",
                              "JUL 4 96",  "25:01", "62",     "1", "25%", "0%", "NA"};
    for (size_t i = 0; i < cc_pages.record_values.size(); ++i)
        EXPECT_STREQ(cc_pages.record_values[i]->text, expected[i]) << "record label " << i;
    // Reading the record replaces the settings' Cinder with the pilot file's callsign, Brimstone.
    EXPECT_STREQ(settings_block.pilot_callsign, "Brimstone") << "the pilot file's callsign is chosen";
    // Medals 2 and 5 take the first two places.
    EXPECT_STREQ(cc_pages.medal_counts[0]->text, "1");
    EXPECT_STREQ(cc_pages.medal_counts[1]->text, "4");
    EXPECT_STREQ(cc_pages.medal_counts[2]->text, "");
    EXPECT_EQ(cc_pages.medal_holders[0]->picture_count, 1);
    // The second holder shows medal 5's picture, checked by its first pixel's colour.
    EXPECT_EQ(image_get_pixels(cc_pages.medal_holders[1]->pictures[0])[0], colour_of("medal5", 80));
    EXPECT_EQ(cc_pages.medal_holders[2]->picture_count, 0);
    EXPECT_EQ(cc_pages.record_picture_holder->picture_count, 1);
    struct rank_case {
        uint8_t rank, state;
        const char *rank_text, *state_text;
    };
    const rank_case ranks[] = {{0, 0, "Lieutenant", "Training"}, {3, 2, "Lieutenant-Colonel", "Deceased"},
                               {5, 3, "General", "Retired"}};
    const pilot_career_block shown = cc_pilot_file.career;
    // Each case rewrites the pilot file and shows the record again, so the rank and state names
    // come from the file just written.
    for (const auto& c : ranks) {
        pilot_career_block career = shown;
        career.rank = c.rank;
        career.pilot_state = c.state;
        write_file(dir.file("pilots/tvnp0001.plt"), plt_bytes("Anvil", "Mira Holt", career, {}));
        cc_show_pilot_record();
        EXPECT_STREQ(cc_pages.record_values[1]->text, c.rank_text);
        EXPECT_STREQ(cc_pages.record_values[2]->text, c.state_text);
    }
    // A rank or state past the last is no career: the file is damaged.
    pilot_career_block beyond = shown;
    beyond.rank = 6;
    beyond.pilot_state = 4;
    write_file(dir.file("pilots/tvnp0001.plt"), plt_bytes("Anvil", "Mira Holt", beyond, {}));
    // Rank 6 with state 4 is rejected as a damaged file, and the message names the file to delete.
    EXPECT_EQ(fatal_of([] { cc_show_pilot_record(); }).message,
              "FILE IO ERROR [SKP.1]. PLT file corrupted. Delete pilots/tvnp0001.plt");
    // A callsign the list does not hold gives way to the list's first.
    write_file(dir.file("pilots/tvnp0001.plt"), plt_bytes("Ghost", "Mira Holt", new_career(), {}));
    // Choosing the pilot replaces the unknown callsign with Anvil, the first line of callsign.lst.
    pilot_choose(0);
    EXPECT_STREQ(settings_block.pilot_callsign, "Anvil");
}

TEST_F(RecordPages, MissionSummaryTabsAndBrowsing) {
    build_and_start();
    cc_show_page(CC_PAGE_PILOT_RECORD);
    // (610, 120) is the active-duty tab. It opens the summary on entry 0.
    click(610, 120);   // active duty
    ASSERT_EQ(gui_get_current_page_number(), CC_PAGE_MISSION_SUMMARY);
    EXPECT_EQ(history_kind, 1);
    EXPECT_EQ(cc_record_entry, 0);
    const char* expected[] = {"Alpha Coast", "DEC 9 97", "Damaged", "Complete", "0", "2",     "0",
                              "FIRSTSTRIKE", "00:12",   "PH DFC ", "79",       "NA", "NA", "66%"};
    for (size_t i = 0; i < 14; ++i) EXPECT_EQ(summary(i), expected[i]) << "summary label " << i;
    EXPECT_STREQ(cc_pages.debrief_text->text, "CONGRATULATIONS, YOUR MISSION WAS A SUCCESS! ");
    // The up arrow beside the mission steps to the next active-duty entry of the theater.
    click(562, 33);
    EXPECT_EQ(cc_record_entry, 2);
    EXPECT_EQ(summary(7), "SECOND");
    EXPECT_EQ(summary(3), "Incomplete");
    EXPECT_EQ(summary(9), "None");
    click(562, 33);
    EXPECT_EQ(cc_record_entry, 2) << "no further entry";
    click(358, 35);
    EXPECT_EQ(cc_record_entry, 0) << "the down arrow steps back";
    // The next theater has no active-duty entry: it names itself, the rest is empty. Its up
    // arrow stands at 264, where the theater's name ends.
    click(266, 33);
    // Bravo Range is theater 1; its only flight is a training one.
    EXPECT_EQ(cc_record_theater, 1);
    EXPECT_EQ(summary(0), "Bravo Range");
    EXPECT_EQ(summary(7), "");
    click(266, 33);
    EXPECT_EQ(cc_record_theater, 1) << "no theater after the last";
    // Its training entry, under the training tab.
    click(610, 200);
    EXPECT_EQ(history_kind, 0);
    EXPECT_EQ(cc_record_entry, 1);
    EXPECT_EQ(summary(7), "SECOND");
    // (142, 35) steps back to Alpha Coast, which has no training flight, so the entry becomes -1.
    click(142, 35);
    EXPECT_EQ(cc_record_theater, 0);
    EXPECT_EQ(cc_record_entry, -1) << "no training entry in the first theater";
    click(142, 35);
    EXPECT_EQ(cc_record_theater, 0) << "no theater before the first";
}

TEST_F(RecordPages, PilotsWithoutMissions) {
    write_file(dir.file("pilots/tvnp0001.plt"), plt_bytes("Ghost", "Mira Holt", new_career(), {}));
    build_and_start();
    // (430, 360) opens the pilot record and (610, 120) its active-duty tab. A career with no
    // flights shows NA in every label.
    click(430, 360);
    click(610, 120);
    for (size_t i = 0; i < 14; ++i) EXPECT_EQ(summary(i), "NA") << i;
    EXPECT_STREQ(cc_pages.debrief_text->text, "NA");
    std::filesystem::remove(dir.file("pilots/tvnp0001.plt"));
    // With no pilot file at all, the labels are left empty instead of showing NA.
    cc_show_pilot_record();
    click(610, 200);
    for (size_t i = 0; i < 14; ++i) EXPECT_EQ(summary(i), "") << "no pilot file: " << i;
}

// ---- preferences ------------------------------------------------------------------------------

TEST_F(CareerPages, PreferenceBoxRulesAndStepperLimits) {
    build_and_start();
    cc_show_page(CC_PAGE_PREFERENCES);
    // Presses preference box i just inside its top-left corner.
    auto box = [](size_t i) {
        const gui_button_record* b = cc_pages.preference_boxes[i];
        click(b->x + 2, b->y + 2);
    };
    enum { SPARE, WEATHER, KEYBOARD, MOUSE, JOYSTICK, FLCS, PEDALS, THROTTLE, PIXELS };
    settings_block_record& s = settings_block;
    // The fixture starts on the keyboard, so the pedals box cannot switch on.
    box(PEDALS);
    EXPECT_EQ(s.pedals_fitted, 0) << "no pedals with the keyboard";
    box(JOYSTICK);
    EXPECT_EQ(s.joystick_kind, 2);
    EXPECT_EQ(cc_pages.preference_boxes[KEYBOARD]->toggle, 0);
    box(PEDALS);
    box(THROTTLE);
    EXPECT_EQ(s.pedals_fitted, 1);
    EXPECT_EQ(s.analog_throttle_fitted, 1);
    EXPECT_STREQ(cc_pages.status_labels[9]->text, "Joystick Pedals");
    // Choosing the mouse sets joystick_kind to 1 and clears both pedals and throttle.
    box(MOUSE);
    EXPECT_EQ(s.joystick_kind, 1);
    EXPECT_EQ(s.pedals_fitted, 0);
    EXPECT_EQ(s.analog_throttle_fitted, 0);
    EXPECT_EQ(cc_pages.preference_boxes[PEDALS]->toggle, 0);
    box(JOYSTICK);
    EXPECT_EQ(s.pedals_fitted, 0) << "they stay off";
    // The panel boxes act as one group: PIXELS + 3 sets panel setting 3 and clears the PIXELS box.
    box(PIXELS + 3);
    EXPECT_EQ(s.panel_setting, 3);
    EXPECT_EQ(cc_pages.preference_boxes[PIXELS]->toggle, 0);
    EXPECT_EQ(cc_pages.preference_boxes[PIXELS + 3]->toggle, 1);
    box(SPARE);
    EXPECT_EQ(s.prefs_switch, 1);
    box(WEATHER);
    EXPECT_EQ(s.weather, 1);
    struct stepper_case {
        int y;
        int32_t* value;
        int low, high;
    };
    const stepper_case steppers[] = {{379, &s.enemy_count_limit, 0, 3}, {410, &s.detail_level, 0, 3},
                                     {441, &s.draw_range_setting, 1, 4}};
    // Six presses of each arrow go past its range, so the value stops at its high, then at its
    // low: enemy count 0..3, detail 0..3, draw range 1..4.
    for (size_t row = 0; row < 3; ++row) {
        const auto& c = steppers[row];
        for (int i = 0; i < 6; ++i) click(520, c.y + 2);
        EXPECT_EQ(*c.value, c.high);
        EXPECT_EQ(std::string(cc_pages.preference_values[row]->text), std::to_string(c.high));
        for (int i = 0; i < 6; ++i) click(475, c.y + 2);
        EXPECT_EQ(*c.value, c.low);
    }
    // Undo puts back what the page opened with.
    click(550, 380);
    EXPECT_EQ(s.joystick_kind, 0);
    EXPECT_EQ(s.panel_setting, 0);
    EXPECT_EQ(cc_pages.preference_boxes[KEYBOARD]->toggle, 1);
}

TEST_F(CareerPages, PreferencesUndoPutsBackThePagesOwnBytes) {
    build_and_start();
    settings_block_record& s = settings_block;
    // These values are set before the page opens, so they are what undo must restore.
    s.joystick_kind = 2;
    s.pedals_fitted = 1;
    s.analog_throttle_fitted = 1;
    s.prefs_switch = 1;
    s.enemy_count_limit = 2;
    s.panel_setting = 2;
    s.detail_level = 1;
    s.weather = 1;
    s.draw_range_setting = 3;
    preferences_refresh_steppers();
    gui_set_current_page(CC_PAGE_MAIN);
    // (265, 440) on the main page opens the preferences page.
    click(265, 440);
    ASSERT_EQ(gui_get_current_page_number(), CC_PAGE_PREFERENCES);
    std::array<uint8_t, PREFERENCES_AREA_SIZE> opened{};
    // Copies PREFERENCES_AREA_SIZE raw bytes starting at joystick_kind, so undo can be checked
    // byte for byte over the page's whole area.
    std::memcpy(opened.data(), &s.joystick_kind, opened.size());
    enum { SPARE, WEATHER, KEYBOARD, MOUSE, JOYSTICK, FLCS, PEDALS, THROTTLE, PIXELS };
    for (size_t b : {size_t{MOUSE}, size_t{PIXELS}, size_t{WEATHER}, size_t{SPARE}}) {
        const gui_button_record* box = cc_pages.preference_boxes[b];
        click(box->x + 2, box->y + 2);
    }
    // One press of each up arrow changes all three steppers.
    for (int y : {379, 410, 441}) click(520, y + 2);
    ASSERT_NE(std::memcmp(opened.data(), &s.joystick_kind, opened.size()), 0);
    click(550, 380);   // undo
    EXPECT_EQ(std::memcmp(opened.data(), &s.joystick_kind, opened.size()), 0) << "the bytes the page opened with";
    EXPECT_EQ(s.joystick_kind, 2);
    EXPECT_EQ(s.panel_setting, 2);
    struct box_state {
        size_t box;
        int toggle;
    };
    // After undo, the boxes follow the restored bytes: joystick, pedals, throttle, panel setting
    // 2, weather and the spare box are on.
    for (const box_state& b : {box_state{JOYSTICK, 1}, box_state{MOUSE, 0}, box_state{PEDALS, 1}, box_state{THROTTLE, 1},
                               box_state{PIXELS, 0}, box_state{PIXELS + 2, 1}, box_state{WEATHER, 1}, box_state{SPARE, 1}})
        EXPECT_EQ(cc_pages.preference_boxes[b.box]->toggle, b.toggle) << "box " << b.box;
    EXPECT_STREQ(cc_pages.preference_values[0]->text, "2");
    EXPECT_STREQ(cc_pages.preference_values[1]->text, "1");
    EXPECT_STREQ(cc_pages.preference_values[2]->text, "3");
}

TEST_F(CareerPages, CalibrationPageWidensTheRangesItSees) {
    build_and_start();
    settings_block.joystick_kind = 2;
    // Each axis entry starts with minimum, maximum and centre, as the checks below read them.
    settings_block.joystick_calibration[CALIB_STICK_X] = {400, 600, 500, 0, 0, 1.0f};
    settings_block.joystick_calibration[CALIB_STICK_Y] = {400, 600, 500, 0, 0, 1.0f};
    settings_block.joystick_calibration[CALIB_RUDDER] = {450, 550, 500, 0, 0, 1.0f};
    // Throttle values in order: reference 600, idle 550, detent 500, full 400, as the checks below
    // read them.
    settings_block.throttle_calibration = {600, 550, 500, 400};
    gui_set_current_page(CC_PAGE_CALIBRATION);
    struct pass_case {
        const char* what;
        int x, y, rudder, throttle;
        int x_min, x_max, y_min, y_max, rudder_min, rudder_max, reference, full;
    };
    const pass_case passes[] = {
        {"inside every range: nothing moves", 500, 500, 500, 500, 400, 600, 400, 600, 450, 550, 600, 400},
        {"x low, y high, throttle high", 300, 700, 500, 900, 300, 600, 400, 700, 450, 550, 900, 400},
        {"x high, rudder both ways in turn", 650, 500, 440, 100, 300, 650, 400, 700, 440, 550, 900, 100},
        {"back inside: the ranges stay wide", 500, 500, 560, 500, 300, 650, 400, 700, 440, 560, 900, 100},
    };
    // Each pass feeds one value per axis and runs the live screen once. Ranges only widen: x at
    // 300 lowers the minimum to 300, throttle at 900 raises the reference, and throttle at 100
    // lowers full.
    for (const pass_case& c : passes) {
        feed({{0, "axis stickx " + std::to_string(c.x)},
              {0, "axis sticky " + std::to_string(c.y)},
              {0, "axis rudder " + std::to_string(c.rudder)},
              {0, "axis throttle " + std::to_string(c.throttle)}});
        calib_live_screen();
        const auto& a = settings_block.joystick_calibration;
        EXPECT_EQ(a[CALIB_STICK_X].minimum, c.x_min) << c.what;
        EXPECT_EQ(a[CALIB_STICK_X].maximum, c.x_max) << c.what;
        EXPECT_EQ(a[CALIB_STICK_Y].minimum, c.y_min) << c.what;
        EXPECT_EQ(a[CALIB_STICK_Y].maximum, c.y_max) << c.what;
        EXPECT_EQ(a[CALIB_RUDDER].minimum, c.rudder_min) << c.what;
        EXPECT_EQ(a[CALIB_RUDDER].maximum, c.rudder_max) << c.what;
        EXPECT_EQ(settings_block.throttle_calibration.reference, c.reference) << c.what;
        EXPECT_EQ(settings_block.throttle_calibration.full, c.full) << c.what;
        // Only the ranges move: the centres, idle and military stay.
        EXPECT_EQ(a[CALIB_STICK_X].centre, 500) << c.what;
        EXPECT_EQ(settings_block.throttle_calibration.idle, 550) << c.what;
        EXPECT_EQ(settings_block.throttle_calibration.detent, 500) << c.what;
    }
    // The recorded stick range fills its part of the box: x 300 to 650 and y 400 to 700 of 1000
    // land at x 48 to 82 and y 391 to 420 of the box at (18, 351).
    EXPECT_EQ(pixel(52, 395), 232);
    EXPECT_EQ(pixel(100, 380), 255) << "outside the range";
}

TEST_F(CareerPages, VolumeSlidersAndSoundSwitches) {
    build_and_start();
    cc_show_page(CC_PAGE_SOUND);
    gui_slider_record* master = cc_pages.sound_sliders[0];
    // Volume 5 puts the knob at 316 + 90. The cases fit 18 pixels per step: 451 is 135 pixels, or
    // 7.5 steps, giving 7, while 600 and 100 are held to 10 and 0.
    EXPECT_EQ(static_cast<int>(master->knob_x), 316 + 90) << "volume 5";
    struct slide_case {
        int x;
        int volume;
    };
    for (const auto& c : {slide_case{451, 7}, slide_case{600, 10}, slide_case{100, 0}, slide_case{334, 1}}) {
        // Calls the slider's callback directly with an x position, without a drag.
        master->callback(master, c.x);
        EXPECT_EQ(settings_block.master_volume, c.volume) << c.x;
    }
    click(cc_pages.sound_switches[0]->x + 2, cc_pages.sound_switches[0]->y + 2);
    EXPECT_EQ(settings_block.engine_sound, 1);
}

TEST_F(CareerPages, DifficultyPageBoxesPresetsAndUndo) {
    build_and_start();
    // (265, 400) opens the difficulty page. (502, 455) is the Ace preset box.
    click(265, 400);
    ASSERT_EQ(gui_get_current_page_number(), CC_PAGE_DIFFICULTY);
    click(502, 455);   // Ace
    EXPECT_EQ(std::memcmp(settings_block.realism_options, realism_presets[PRESET_ACE].data(), 17), 0);
    EXPECT_EQ(cc_pages.preset_boxes[PRESET_ACE]->toggle, 1);
    EXPECT_EQ(cc_pages.level_boxes[2]->toggle, 1) << "option 8 on its third box";
    EXPECT_STREQ(cc_pages.level_label->text, "LEVEL: 100");
    EXPECT_STREQ(cc_pages.status_labels[7]->text, "Ace");
    // Turning option 0 off leaves no preset matching, so the Ace box clears, the status reads
    // "Custom " with its trailing blank, and the level drops from 100 to 88.
    click(71, 374);   // option 0 off
    EXPECT_EQ(settings_block.realism_options[0], 0);
    EXPECT_EQ(cc_pages.preset_boxes[PRESET_ACE]->toggle, 0);
    EXPECT_STREQ(cc_pages.level_label->text, "LEVEL: 88");
    EXPECT_STREQ(cc_pages.status_labels[7]->text, "Custom ");
    // Pressing option 9's middle level sets it to 1.
    click(251, 394);   // option 9 to its middle level
    EXPECT_EQ(settings_block.realism_options[9], 1);
    EXPECT_EQ(cc_pages.level_boxes[5]->toggle, 0);
    // Undo puts back the options the page opened with, which are all zero from the fixture's
    // cleared settings; no preset matches all zeros.
    click(550, 380);   // undo
    EXPECT_EQ(settings_block.realism_options[0], 0);
    EXPECT_EQ(difficulty_find_preset(settings_block.realism_options), -1) << "as the page opened: all zero";
}

}  // namespace
