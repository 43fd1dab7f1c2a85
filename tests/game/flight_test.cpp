// The flight loop's states, driven through their steps with recording modules: the transitions,
// the sound, palette and display side effects of the menus, saving, restarting and leaving.
#include "cockpit/mfd.h"
#include "control_center/missions.h"
#include "control_center/theater.h"
#include "game/flight.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "game/menus.h"
#include "frame/palette.h"
#include "frame/screen.h"
#include "frame/settings.h"
#include "platform/platform.h"
#include "recorder.h"
#include "sim/bkp.h"
#include "sim/ao_records.h"
#include "sim/msg.h"
#include "sound/snd.h"
#include "support.h"
#include "view/view.h"
#include "view/vo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// The pause menu's save line chosen: the save, and the step back to the pause's wait.
void save_current_state() {
    // The save-chosen state steps to the save state, which saves and returns to 4, the wait before
    // the pause menu. So two steps are needed, as the StateTable rows for 11 and 12 show.
    flight_state = FLIGHT_SAVE_CHOSEN;
    flight_state_step(0);
    flight_state_step(0);
}

// The pause menu's lines below its last entry: what it says of a refused save.
std::vector<std::string> lines_below_exit() {
    // Walks the pause menu's list to its "Exit to DOs" line. Any lines after it are those added
    // for a refused save.
    const menu_line* line = pause_menu_list;
    while (std::strcmp(line->text, "Exit to DOs") != 0) line = line->next;
    std::vector<std::string> below;
    for (line = line->next; line != nullptr; line = line->next) below.emplace_back(line->text);
    return below;
}

// The inputs one state step reads, set together by apply. The defaults mean flying on: not paused,
// ownship state 1, no end reason, panel 0, front view at azimuth 0. The last key is the one the
// StateTable rows "from Esc" leave as it is.
struct conditions {
    uint8_t paused = 0;
    uint8_t ownship_state = 1;
    uint8_t end_reason = 0;
    int32_t last_key = 0x011B;
    int32_t panel = 0;
    uint8_t view = 0;
    float azimuth = 0.0f;
};

struct flight_fixture : sandbox_test {
    // The pages the displays start on. The menu tests check that closing a menu gives them back.
    uint8_t left_page = 1, right_page = 4;
    void SetUp() override {
        // A restart in the test before (or in the row before) set the displays up in the memory
        // table that is about to be started afresh.
        forget_displays();
        sandbox_test::SetUp();
        // A restart sets the displays up anew, which loads their pictures.
        if (!std::filesystem::exists(dir.file("cockpit")))
            std::filesystem::create_directory_symlink(std::string(TORVANE_GAME_DIR) + "/cockpit", dir.file("cockpit"));
        image_reset_slots();
        install_recorders();
        // Zeroing the settings and setting a save path gives a known current save to compare
        // against when a save is refused.
        std::memset(&settings_block, 0, sizeof settings_block);
        std::strcpy(settings_block.save_file_path, "save0001.sav");
        world_tables = {};
        te_block = {};
        msg_queue_init();
        // The display pages are reached through display_pointer_table, so it points at the
        // fixture's own fields. TearDown nulls the pointers so nothing outlives the fixture.
        display_pointer_table.mfd_left_page = &left_page;
        display_pointer_table.mfd_right_page = &right_page;
        // Closing any open menu and clearing the saved-missions list keeps one case from seeing
        // the previous case's menu or saves.
        close_flight_menu();
        missions_clear_saved_list();
        left_page = 1;
        right_page = 4;
        mfd_redraw_request = 0;
    }
    void TearDown() override {
        forget_displays();
        te_module_table_reset();
        display_pointer_table.mfd_left_page = nullptr;
        display_pointer_table.mfd_right_page = nullptr;
        vo_view_mode = 0;
        vo_look_azimuth = 0.0f;
        sandbox_test::TearDown();
    }
    static void forget_displays() {
        fatal_guard guard;
        mfd_free_workspaces();
    }
    void apply(const conditions& c) {
        te_block.te_paused = c.paused;
        world_tables.entity_state[0] = c.ownship_state;
        te_block.te_end_reason = c.end_reason;
        te_block.te_last_key = c.last_key;
        panel_present_state = c.panel;
        vo_view_mode = c.view;
        vo_look_azimuth = c.azimuth;
    }
};

using Flight = flight_fixture;

// One row: the start state, the conditions, the key given to flight_state_step, the state expected
// after one step, and whether that step ran the simulation. A recorded "update" module call counts
// as running it.
struct state_case {
    const char* name;
    int32_t state;
    conditions when;
    int key;
    int32_t next;
    bool steps_simulation;
};

// Each row starts from a fresh SetUp. States 5, 8 and 24 need an open menu for the key to act on;
// te_flight_over is set for 8 and clear for 24 before opening it.
TEST_F(Flight, StateTable) {
    // Flying (2) goes to 23 on ejection, 6 when the ownship is gone and 3 on pause. States 3, 6
    // and 23 wait while the panel state is 3. The menu at 4 needs the front view at azimuth
    // exactly 0; at 7, within a degree either side (0.9 passes, 1.0 does not).
    const state_case cases[] = {
        {"flying on", 2, {}, 0, 2, true},
        {"ejected", 2, {.end_reason = 1}, 0, 23, true},
        {"ownship gone", 2, {.ownship_state = 0}, 0, 6, true},
        {"pause requested", 2, {.paused = 1}, 0, 3, true},
        {"pause not from Esc resumes", 3, {.last_key = 0x1C0D}, 0, 1, false},
        {"pause from Esc waits for the panel", 3, {.panel = 3}, 0, 3, false},
        {"pause from Esc, panel drawn", 3, {}, 0, 4, false},
        {"pause menu needs the front view", 4, {.view = 1}, 0, 4, false},
        {"pause menu needs azimuth exactly 0", 4, {.azimuth = 0.25f}, 0, 4, false},
        {"pause menu shows", 4, {}, 0, 5, false},
        {"pause menu stays on other keys", 5, {}, 'x', 5, false},
        {"pause menu Enter on continue", 5, {}, 13, 1, false},
        {"dead waits for the panel", 6, {.panel = 3}, 0, 6, false},
        {"dead", 6, {}, 0, 7, false},
        {"dead view within a degree", 7, {.azimuth = 0.9f}, 0, 8, false},
        {"dead view within a degree, left", 7, {.azimuth = -0.9f}, 0, 8, false},
        {"dead view one degree off", 7, {.azimuth = 1.0f}, 0, 7, false},
        {"dead menu stays", 8, {}, 80, 8, false},
        {"dead menu Enter", 8, {}, 13, 13, false},
        {"save chosen", 11, {}, 0, 12, false},
        {"save", 12, {}, 0, 4, false},
        {"end chosen", 13, {}, 0, 14, false},
        {"leave for the Control Center", 14, {}, 0, 0, false},
        {"exit chosen", 15, {}, 0, 16, false},
        {"leave for DOS", 16, {}, 0, 0, false},
        {"ejected waits for the panel", 23, {.panel = 3}, 0, 23, true},
        {"ejected menu", 23, {}, 0, 24, true},
        {"ejected menu stays", 24, {}, 0, 24, true},
        {"ejected menu Enter", 24, {}, 13, 13, true},
        {"restart", 25, {}, 0, 1, false},
        {"resume", 1, {}, 0, 2, false},
        {"resume after restart", 26, {}, 0, 2, false},
        {"unused state does nothing", 9, {}, 0, 9, false},
    };
    for (const auto& c : cases) {
        SetUp();
        if (c.state == 5) open_flight_menu();
        if (c.state == 8 || c.state == 24) {
            te_block.te_flight_over = c.state == 8;
            open_flight_menu();
        }
        apply(c.when);
        flight_state = c.state;
        module_calls().clear();
        flight_state_step(c.key);
        EXPECT_EQ(flight_state, c.next) << c.name;
        bool stepped = !modules_called("update").empty();
        // The restart row is left out of the simulation check;
        // RestartRebuildsTheMissionAndClearsItsEnd checks what it calls.
        if (c.state != 25) {
            EXPECT_EQ(stepped, c.steps_simulation) << c.name;
        }
    }
}

// A death while flying sets the g effect to -100, flags the dead menu and puts the left display on
// the menu page. A resume after a pause gives ten ticks, clears the pause and menu flag, restores
// both pages and asks for a redraw.
TEST_F(Flight, SideEffectsOfTheTransitions) {
    apply({.ownship_state = 0});
    flight_state = 2;
    vo_g_effect_level = 0;
    flight_state_step(0);
    EXPECT_EQ(vo_g_effect_level, -100);
    EXPECT_EQ(flight_menu_dead_shown, 1);
    EXPECT_EQ(left_page, MFD_PAGE_MENU);

    SetUp();
    open_flight_menu();
    apply({.paused = 1});
    // frame_ticks starts at 0, so the 10 after the step can only come from the resume.
    frame_ticks = 0;
    flight_state = 1;
    flight_state_step(0);
    EXPECT_EQ(frame_ticks.load(), 10);
    EXPECT_EQ(te_block.te_paused, 0);
    EXPECT_EQ(flight_menu_pause_shown, 0);
    EXPECT_EQ(left_page, 1);
    EXPECT_EQ(right_page, 4);
    EXPECT_EQ(mfd_redraw_request, 1);
}

// The menu states keep the menu's colour (and the saving states the displays' text colour) out of
// the palette effects, each time they step.
TEST_F(Flight, MenuStatesKeepTheirColoursFromThePaletteEffects) {
    const struct {
        const char* name;
        int32_t state;
        conditions when;
        bool menu_colour, display_colour;
    } cases[] = {
        {"flying", 2, {}, false, false},
        {"pause from Esc", 3, {}, true, false},
        {"pause from another key", 3, {.last_key = 0x1C0D}, false, false},
        {"pause waiting for the view", 4, {.view = 1}, true, false},
        {"pause menu", 5, {}, true, false},
        {"dead, panel not yet drawn", 6, {.panel = 3}, false, false},
        {"dead", 6, {}, true, false},
        {"dead waiting for the view", 7, {.view = 1}, true, false},
        {"dead menu", 8, {}, true, false},
        {"save chosen", 11, {}, true, true},
        {"save", 12, {}, true, true},
        {"end chosen", 13, {}, false, false},
        {"ejected", 23, {}, true, false},
        {"ejected menu", 24, {}, true, false},
        {"resume", 1, {}, false, false},
    };
    for (const auto& c : cases) {
        SetUp();
        if (c.state == 5 || c.state == 8 || c.state == 24) {
            te_block.te_flight_over = c.state == 8;
            open_flight_menu();
        }
        apply(c.when);
        flight_state = c.state;
        // Both flags are cleared before the step, so what is read afterwards is what this one step
        // set.
        palette_keep_menu_colour = palette_keep_mfd_colour = 0;
        flight_state_step(0);
        EXPECT_EQ(palette_keep_menu_colour, c.menu_colour ? 1 : 0) << c.name;
        EXPECT_EQ(palette_keep_mfd_colour, c.display_colour ? 1 : 0) << c.name;
    }
}

// The pause and the death silence the levels of the engine and warnings until the flight
// resumes; the menus' appearance clears the one-shot cues that were waiting.
TEST_F(Flight, PauseAndDeathSuspendTheSoundUntilTheFlightResumes) {
    const struct {
        const char* name;
        conditions when;
        int32_t next;
        bool suspended;
    } cases[] = {
        {"pause", {.paused = 1}, FLIGHT_PAUSE_REQUESTED, true},
        {"death", {.ownship_state = 0}, FLIGHT_DEAD, true},
        {"ejection", {.end_reason = 1}, FLIGHT_EJECTED, false},
        {"flying on", {}, FLIGHT_FLYING, false},
    };
    // Views the cue block as bytes; AO_LEVEL_RUN and AO_ONE_SHOT_RUN are the offsets of its two
    // runs.
    uint8_t* cues = reinterpret_cast<uint8_t*>(&audio_cues);
    for (const auto& c : cases) {
        SetUp();
        snd_resume_cues();   // whatever an earlier flight left suspended
        std::memset(cues, 0, sizeof audio_cues);
        // Fills the level run with a pattern. Suspension shows as all zeros, and the resume must
        // bring the pattern back byte for byte.
        std::memset(cues + AO_LEVEL_RUN, 0x5A, AO_LEVEL_SIZE);
        apply(c.when);
        flight_state = FLIGHT_FLYING;
        flight_state_step(0);
        ASSERT_EQ(flight_state, c.next) << c.name;
        const bool silent = std::all_of(cues + AO_LEVEL_RUN, cues + AO_LEVEL_RUN + AO_LEVEL_SIZE, [](uint8_t b) { return b == 0; });
        // Ejection leaves the levels sounding; only pause and death silence them.
        EXPECT_EQ(silent, c.suspended) << c.name;
        // Resuming gives the levels back as they were.
        flight_state = FLIGHT_RESUME;
        flight_state_step(0);
        EXPECT_EQ(flight_state, FLIGHT_FLYING) << c.name;
        for (size_t i = 0; i < AO_LEVEL_SIZE; ++i) ASSERT_EQ(cues[AO_LEVEL_RUN + i], 0x5A) << c.name << " byte " << i;
    }
}

// One-shot cues are cleared only on the step where a menu appears: at 4 with the front view, at 6
// once the panel is drawn, and at 7. While a state waits, and once a menu is up, they stay. The
// level run is never touched.
TEST_F(Flight, TheMenusAppearingClearTheWaitingOneShotCues) {
    const struct {
        const char* name;
        int32_t state;
        conditions when;
        bool cleared;
    } cases[] = {
        {"pause menu appears", 4, {}, true},
        {"pause waits for the view", 4, {.view = 1}, false},
        {"dead, panel drawn", 6, {}, true},
        {"dead, panel not yet drawn", 6, {.panel = 3}, false},
        {"dead menu appears", 7, {}, true},
        {"pause from Esc", 3, {}, false},
        {"pause menu", 5, {}, false},
    };
    uint8_t* cues = reinterpret_cast<uint8_t*>(&audio_cues);
    for (const auto& c : cases) {
        SetUp();
        if (c.state == 5) open_flight_menu();
        std::memset(cues + AO_ONE_SHOT_RUN, 0x21, AO_ONE_SHOT_SIZE);
        std::memset(cues + AO_LEVEL_RUN, 0x5A, AO_LEVEL_SIZE);
        apply(c.when);
        flight_state = c.state;
        flight_state_step(0);
        for (size_t i = 0; i < AO_ONE_SHOT_SIZE; ++i)
            ASSERT_EQ(cues[AO_ONE_SHOT_RUN + i], c.cleared ? 0 : 0x21) << c.name << " byte " << i;
        for (size_t i = 0; i < AO_LEVEL_SIZE; ++i) ASSERT_EQ(cues[AO_LEVEL_RUN + i], 0x5A) << c.name << " byte " << i;
    }
}

// The pause menu shows the mission's completion text on the left display (the right one stays
// the blank menu page); the "You are Dead" menu shows none.
TEST_F(Flight, ThePauseMenuWritesTheCompletionTextOnTheLeftDisplay) {
    // The step draws into screen_back_buffer, so the screen is opened for the test and closed at
    // its end.
    init_vesa();
    // A face of one colour, and a font whose glyphs are the colours 1 to 49.
    std::vector<uint8_t> face(MFD_SMALL_SIDE * MFD_SMALL_SIDE, 250);
    uint8_t* const saved_face = mfd_background;
    mfd_background = face.data();
    std::vector<uint8_t> strip(6 * 49 * 8);
    // The strip is 294 pixels wide and 8 rows high: 49 glyphs of 6 pixels. Pixel i gets (i mod
    // 294)/6 + 1, so glyph k is all colour k+1 and drawn text shows as colours 1 to 49 against the
    // face's 250.
    for (size_t i = 0; i < strip.size(); ++i) strip[i] = static_cast<uint8_t>(i % (6 * 49) / 6 + 1);
    const glyph_strip_font saved_font = mfd_font_small;
    mfd_font_small = {6, 8, 6 * 49, 0, strip.data()};
    // The corners of the left and right displays; glyph_pixels counts text colours in an
    // MFD_SMALL_SIDE square from each.
    mfd_origin = {mfd_point{42, 340}, mfd_point{456, 340}};
    auto glyph_pixels = [](int side) {
        const mfd_point o = mfd_origin[static_cast<size_t>(side)];
        int n = 0;
        for (int y = o.y; y < o.y + MFD_SMALL_SIDE; ++y)
            for (int x = o.x; x < o.x + MFD_SMALL_SIDE; ++x) {
                const uint8_t p = screen_back_buffer[y * SCREEN_WIDTH + x];
                if (p >= 1 && p <= 49) ++n;
            }
        return n;
    };
    const struct {
        const char* name;
        int32_t state;
        conditions when;
        uint8_t left;
        bool text_drawn;
    } cases[] = {
        {"pause menu appears", 4, {}, MFD_PAGE_TEXT, true},
        {"pause waits for the view", 4, {.azimuth = 0.5f}, MFD_PAGE_MENU, false},
        {"dead menu appears", 7, {}, MFD_PAGE_MENU, false},
    };
    for (const auto& c : cases) {
        // Cases here share one SetUp, so te_block is reset and the menu is closed at the end of
        // each.
        te_block = {};
        std::strcpy(te_block.skp_completion_text, "PRIMARY TARGET DESTROYED");
        te_block.te_flight_over = c.state == 7;
        open_flight_menu();
        std::memset(screen_back_buffer, 0, SCREEN_BUFFER_SIZE);
        apply(c.when);
        flight_state = c.state;
        flight_state_step(0);
        EXPECT_EQ(left_page, c.left) << c.name;
        EXPECT_EQ(right_page, MFD_PAGE_MENU) << c.name;
        EXPECT_EQ(glyph_pixels(0) > 0, c.text_drawn) << c.name;
        // The right display has no text in any case.
        EXPECT_EQ(glyph_pixels(1), 0) << c.name;
        close_flight_menu();
    }
    mfd_font_small = saved_font;
    mfd_background = saved_face;
    close_vesa();
}

// A pilot whose saved-missions list holds `entries` saves, in a theater whose saves go to "saved/".
void pilot_with_saves(const temp_dir& dir, int entries) {
    std::strcpy(settings_block.pilot_file_path, "hd:pilots\\tvnp0007.plt");
    std::strcpy(settings_block.theater_file_name, "theater\\t.thr");
    std::strcpy(settings_block.main_mission_file_name, "m.mis");
    std::strcpy(theater_saved_dir, "hd:saved\\");
    std::filesystem::create_directories(dir.file("saved"));
    char counter[8];
    std::snprintf(counter, sizeof counter, "%04d", entries);
    // The list starts with its entry count as four digits and CR LF, for example "0000\r\n" for
    // none, and ends with "#".
    std::string pts = std::string(counter) + "\r\n";
    // The saves the list names are there (an entry without its save is not offered).
    for (int i = 1; i <= entries; ++i) {
        // "0007" plus the index padded to four digits by dropping the leading 1 of 10000 + i: i =
        // 1 gives 00070001.sav.
        const std::string save = "0007" + std::to_string(10000 + i).substr(1) + ".sav";
        pts += "theater\\t.thr@hd:saved\\" + save + "@m.mis@JUN 15 1996@12:00@00:01:00@T\r\n";
        write_file(dir.file("saved/" + save), "a save");
    }
    write_file(dir.file("pilots/tvnp0007.pts"), pts + "#");
}

// With an empty list the save takes the first name, 00070001.sav in saved/, and becomes the
// current save path. The list's count goes to 0001, and 11 module save calls are recorded.
TEST_F(Flight, SaveWritesTheMissionAndReturnsToThePauseMenu) {
    pilot_with_saves(dir, 0);
    save_current_state();
    EXPECT_EQ(flight_state, 4);
    EXPECT_TRUE(file_exists(dir.file("saved/00070001.sav")));
    EXPECT_STREQ(settings_block.save_file_path, "hd:saved\\00070001.sav");
    EXPECT_EQ(modules_called("save").size(), 11u);
    EXPECT_EQ(read_file(dir.file("pilots/tvnp0007.pts")).substr(0, 6), "0001\r\n");
    EXPECT_EQ(menu_save_refused_shown, 0);
}

// With 32 saves listed the pilot's list takes no more: nothing is written and the pause menu says so, and why.
TEST_F(Flight, ASaveTheListCannotNameIsRefused) {
    // The list already names SAVED_MISSIONS_MAX saves.
    pilot_with_saves(dir, SAVED_MISSIONS_MAX);
    const std::string before = read_file(dir.file("pilots/tvnp0007.pts"));
    save_current_state();
    EXPECT_EQ(flight_state, 4);
    EXPECT_EQ(modules_called("save").size(), 0u);
    EXPECT_FALSE(file_exists(dir.file("saved/00070033.sav")));
    EXPECT_EQ(read_file(dir.file("pilots/tvnp0007.pts")), before);
    EXPECT_STREQ(settings_block.save_file_path, "save0001.sav") << "the current save is not the one written over";
    EXPECT_EQ(menu_save_refused_shown, 1);
    // Below the menu's last line, the refusal and why.
    EXPECT_EQ(lines_below_exit(), (std::vector<std::string>{"STATE NOT SAVED", "TVNP0007.PTS IS FULL"}));
    // Closing the menu takes the refusal away.
    close_flight_menu();
    EXPECT_EQ(menu_save_refused_shown, 0);
}

// A list the program cannot read (a folder in its place): the save is refused, and the pause
// menu says why on two lines, the list and the system's words; nothing is written.
TEST_F(Flight, ASaveOverAListThatCannotBeReadSaysWhyOnTwoLines) {
    pilot_with_saves(dir, 0);
    std::filesystem::remove(dir.file("pilots/tvnp0007.pts"));
    // A folder in the list's place; the third line below the menu is the system's reason in
    // capitals.
    std::filesystem::create_directories(dir.file("pilots/tvnp0007.pts"));
    save_current_state();
    EXPECT_EQ(flight_state, 4);
    EXPECT_EQ(modules_called("save").size(), 0u);
    EXPECT_FALSE(file_exists(dir.file("saved/00070001.sav")));
    EXPECT_TRUE(std::filesystem::is_directory(dir.file("pilots/tvnp0007.pts")));
    EXPECT_EQ(lines_below_exit(), (std::vector<std::string>{"STATE NOT SAVED", "TVNP0007.PTS CANNOT BE READ", "IS A DIRECTORY"}));
    close_flight_menu();
    EXPECT_TRUE(lines_below_exit().empty());
}

// A save refused because the disc would not take it, then made once the folder is back, in the
// same pause: the menu no longer says the state was not saved.
TEST_F(Flight, ASaveMadeAfterARefusedOneTakesTheRefusalAway) {
    pilot_with_saves(dir, 0);
    // Without saved/ the write is refused. The refusal is confirmed before the folder comes back,
    // and the second save in the same pause succeeds.
    std::filesystem::remove_all(dir.file("saved"));
    save_current_state();
    ASSERT_EQ(menu_save_refused_shown, 1);
    std::filesystem::create_directories(dir.file("saved"));
    save_current_state();
    EXPECT_EQ(flight_state, 4);
    EXPECT_TRUE(file_exists(dir.file("saved/00070001.sav")));
    EXPECT_EQ(menu_save_refused_shown, 0);
    EXPECT_TRUE(lines_below_exit().empty());
    close_flight_menu();
}

// A restart clears the three end flags, records 11 module init calls and goes to state 1, the
// resume.
TEST_F(Flight, RestartRebuildsTheMissionAndClearsItsEnd) {
    te_block.te_flight_over = 1;
    te_block.skp_mission_success = 1;
    te_block.te_end_reason = 2;
    flight_state = 25;
    flight_state_step(0);
    EXPECT_EQ(te_block.te_flight_over, 0);
    EXPECT_EQ(te_block.skp_mission_success, 0);
    EXPECT_EQ(te_block.te_end_reason, 0);
    EXPECT_EQ(modules_called("init").size(), 11u);
    EXPECT_EQ(flight_state, 1);
}

// End mission (13) goes through 14 and exit (15) through 16 to 0, two passes each. flight_result
// gives 1 after ending the mission and 0 after exiting.
TEST_F(Flight, LeavingTakesTwoDrawnPassesAndGivesTheResult) {
    struct leave_case {
        int32_t chosen;
        uint8_t result;
    };
    for (const auto& c : {leave_case{13, 1}, leave_case{15, 0}}) {
        flight_enter();
        flight_state = c.chosen;
        int passes = 0;
        while (flight_state != 0) {
            flight_pass();
            ++passes;
        }
        EXPECT_EQ(passes, 2);
        EXPECT_EQ(flight_result(), c.result);
    }
}

// Entry sets state 2 and ten ticks, clears the pause, and sets the panel state to 3, the value the
// waiting states wait on.
TEST_F(Flight, EntryStartsFlyingWithATenthOfASecond) {
    frame_ticks = 0;
    te_block.te_paused = 1;
    flight_enter();
    EXPECT_EQ(flight_state, 2);
    EXPECT_EQ(frame_ticks.load(), 10);
    EXPECT_EQ(te_block.te_paused, 0);
    EXPECT_EQ(panel_present_state, 3);
    EXPECT_EQ(flight_result(), 1);
}

// The demo data and a shots/demo.inf holding "4" let the pass write shot4.bmp. Afterwards the
// request is cleared and frame_ticks drops from 55 to 10.
TEST_F(Flight, ScreenshotRequestIsClearedAndTheNextFrameIsShort) {
    flight_enter();
    world_tables.entity_state[0] = 1;
    write_file(dir.file("shots/demo.dat"), read_file(std::string(TORVANE_GAME_DIR) + "/shots/demo.dat"));
    write_file(dir.file("shots/demo.inf"), "4");
    vo_screenshot_request = 1;
    frame_ticks = 55;
    flight_pass();
    EXPECT_EQ(vo_screenshot_request, 0);
    EXPECT_TRUE(file_exists(dir.file("shots/shot4.bmp")));
    EXPECT_EQ(frame_ticks.load(), 10);
}

// In real time each flying pass simulates the clock's time since the previous one: two ticks a
// pass under a script. The pass after the entry, a resume or a screenshot is a tenth of a second,
// so the time spent before it is not simulated.
TEST_F(Flight, EachPassSimulatesTheClocksTime) {
    // The clock as a fresh process has it: the passes of a flight earlier in this process would
    // set where the first pass here ends.
    real_clock();
    virtual_clock();
    write_file(dir.file("shots/demo.dat"), read_file(std::string(TORVANE_GAME_DIR) + "/shots/demo.dat"));
    write_file(dir.file("shots/demo.inf"), "1");
    apply({.last_key = 0});
    struct pass_case {
        const char* name;
        void (*before)();
        float frame_dt;
    };
    // Ten ticks give 0.1 and two give 0.02, so a tick is a hundredth of a second. The pass after
    // entry, after a screenshot and after a resume each see 0.1.
    const pass_case cases[] = {
        {"the first pass after the entry", [] {}, 0.1f},
        {"then two ticks a pass", [] {}, 0.02f},
        {"a pass that takes a screenshot", [] { vo_screenshot_request = 1; }, 0.02f},
        {"the pass after the screenshot", [] {}, 0.1f},
        {"and on", [] {}, 0.02f},
        {"a pass that resumes steps nothing", [] { flight_state = FLIGHT_RESUME; }, 0.02f},
        {"the first pass after the resume", [] {}, 0.1f},
        {"and on again", [] {}, 0.02f},
    };
    flight_enter();
    for (const auto& c : cases) {
        c.before();
        flight_pass();
        EXPECT_FLOAT_EQ(settings_block.frame_dt, c.frame_dt) << c.name;
        EXPECT_EQ(flight_state, FLIGHT_FLYING) << c.name;
    }
    EXPECT_TRUE(file_exists(dir.file("shots/shot1.bmp")));
}

// The menus' keys, cursor and results.
struct menu_step {
    // A key, the value the menu's key function returns for it, and the cursor afterwards.
    int key;
    int32_t result;
    int32_t cursor;
};

struct menu_case {
    const char* name;
    int (*press)(int);
    std::vector<menu_step> steps;
};

// Key 72 moves up and 80 down, wrapping at either end. 13 returns the chosen line's state: in the
// pause menu 1, 13, 11 and 15 for cursor 0, 1, 2 and 4. Other keys return the menu's own state, 5,
// 8 or 24, and menu_key alone returns -1.
TEST_F(Flight, MenuKeys) {
    const menu_case cases[] = {
        {"pause: up from the first wraps to exit", pause_menu_key, {{72, 5, 4}, {13, 15, 4}}},
        {"pause: down from the last wraps to continue", pause_menu_key, {{72, 5, 4}, {80, 5, 0}, {13, 1, 0}}},
        {"pause: down to save", pause_menu_key, {{80, 5, 1}, {80, 5, 2}, {13, 11, 2}}},
        {"pause: end mission", pause_menu_key, {{80, 5, 1}, {13, 13, 1}}},
        {"pause: other keys change nothing", pause_menu_key, {{'q', 5, 0}, {0, 5, 0}, {27, 5, 0}}},
        {"dead: up wraps to exit", dead_menu_key, {{72, 8, 2}, {13, 15, 2}}},
        {"dead: down twice to exit, then wrap", dead_menu_key, {{80, 8, 1}, {80, 8, 2}, {80, 8, 0}, {13, 13, 0}}},
        {"eject: stays on other keys", eject_menu_key, {{'x', 24, 0}, {80, 24, 1}, {13, 25, 1}}},
        {"three-line menu alone", menu_key, {{80, -1, 1}, {5, -1, 1}, {13, 25, 1}}},
    };
    for (const auto& c : cases) {
        open_flight_menu();
        for (const auto& s : c.steps) {
            EXPECT_EQ(c.press(s.key), s.result) << c.name << " key " << s.key;
            EXPECT_EQ(menu_cursor, s.cursor) << c.name << " key " << s.key;
        }
        close_flight_menu();
    }
}

// The pause lines sit 0.15 apart from -0.65, below the title at -0.9. The mixed-case texts are
// compared exactly as stored.
TEST_F(Flight, MenuTextsAndPositions) {
    std::vector<std::pair<float, std::string>> pause;
    for (menu_line* l = pause_menu_list; l != nullptr; l = l->next) pause.emplace_back(l->y, l->text);
    const std::vector<std::pair<float, std::string>> expected{
        {-0.9f, "PAUSE"},          {-0.65f, "Continue MIssIon"}, {-0.5f, "End Mission"},
        {-0.35f, "Save CURRent State"}, {-0.2f, "Restart MIssiOn"}, {-0.05f, "Exit to DOs"}};
    EXPECT_EQ(pause, expected);
    std::vector<std::string> dead, eject;
    for (menu_line* l = dead_menu_list; l != nullptr; l = l->next) dead.push_back(l->text);
    for (menu_line* l = eject_menu_list; l != nullptr; l = l->next) eject.push_back(l->text);
    EXPECT_EQ(dead, (std::vector<std::string>{"You are Dead", "Return to Control Center", "Restart MIssiOn",
                                              "Exit to dOS"}));
    EXPECT_EQ(eject, (std::vector<std::string>{"You Have Ejected", "Return TO CoNtRoL Center", "Restart MIssiOn",
                                               "Exit to dOS"}));
    // The restarting line sits at 0.35, apart from the menus' own lines.
    EXPECT_STREQ(restarting_menu_line->text, "ReSTarTing");
    EXPECT_FLOAT_EQ(restarting_menu_line->y, 0.35f);
}

// Choosing restart appends "ReSTarTing" to the open menu's list, and closing the menu takes it off
// again. Opening the next menu starts with the flag clear.
TEST_F(Flight, RestartShowsTheRestartingLineUntilTheMenuCloses) {
    auto last_text = [](menu_line* list) {
        while (list->next != nullptr) list = list->next;
        return std::string(list->text);
    };
    open_flight_menu();
    pause_menu_key(80);
    pause_menu_key(80);
    pause_menu_key(80);
    EXPECT_EQ(pause_menu_key(13), 25);
    EXPECT_EQ(menu_restarting_shown, 1);
    EXPECT_EQ(last_text(pause_menu_list), "ReSTarTing");
    close_flight_menu();
    EXPECT_EQ(last_text(pause_menu_list), "Exit to DOs");
    te_block.te_flight_over = 1;
    open_flight_menu();
    EXPECT_EQ(menu_restarting_shown, 0);
    EXPECT_EQ(last_text(dead_menu_list), "Exit to dOS");
    dead_menu_key(80);
    EXPECT_EQ(dead_menu_key(13), 25);
    EXPECT_EQ(last_text(dead_menu_list), "ReSTarTing");
    close_flight_menu();
    EXPECT_EQ(last_text(dead_menu_list), "Exit to dOS");
}

// Opening the menu zeroes the records that mfd_record_copy points to for pages 1 and 4, and puts
// both displays on the menu page.
TEST_F(Flight, OpeningBlanksBothDisplaysAndForgetsWhatTheyShowed) {
    uint8_t radar_copy[1020];
    uint8_t nav_copy[356];
    std::memset(radar_copy, 7, sizeof radar_copy);
    std::memset(nav_copy, 7, sizeof nav_copy);
    mfd_record_copy[1] = radar_copy;
    mfd_record_copy[4] = nav_copy;
    open_flight_menu();
    EXPECT_EQ(left_page, MFD_PAGE_MENU);
    EXPECT_EQ(right_page, MFD_PAGE_MENU);
    for (uint8_t b : radar_copy) ASSERT_EQ(b, 0);
    for (uint8_t b : nav_copy) ASSERT_EQ(b, 0);
    EXPECT_EQ(flight_menu_pause_shown, 1);
    // Enter gives both pages back before the menu closes.
    EXPECT_EQ(pause_menu_key(13), 1);
    EXPECT_EQ(left_page, 1);
    EXPECT_EQ(right_page, 4);
    // These buffers live on this test's stack, so the pointers are cleared before it returns and
    // later code cannot write into them.
    mfd_record_copy[1] = nullptr;
    mfd_record_copy[4] = nullptr;
}

// With an end reason of 1, the ejection of StateTable, the menu opens with neither the pause nor
// the dead flag set.
TEST_F(Flight, EjectedMenuSetsNeitherFlag) {
    te_block.te_end_reason = 1;
    open_flight_menu();
    EXPECT_EQ(flight_menu_pause_shown, 0);
    EXPECT_EQ(flight_menu_dead_shown, 0);
    EXPECT_EQ(flight_menu_open, 1);
}

}  // namespace
