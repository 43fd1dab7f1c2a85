// The Control Center's navigation: the start state, the page changes and the checks on the way back to the main page.
#include "control_center/cc_navigation.h"

#include "control_center/calibration.h"
#include "control_center/cc.h"
#include "control_center/difficulty.h"
#include "control_center/loadout.h"
#include "control_center/missions.h"
#include "control_center/pages.h"
#include "control_center/pilots.h"
#include "control_center/preferences.h"
#include "control_center/theater.h"
#include "frame/panel.h"
#include "frame/screen.h"
#include "frame/settings.h"
#include "maps/map.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// Starts the Control Center from the loaded settings and moves between its pages. cc_init_state
// sets the default file paths and syncs the mission rows, list and roster with drawing turned off.
// It then selects the mission kind box, turns drawing back on and repairs out-of-range settings.
// Page buttons act on release through cc_button_released; some refuse while a saved mission is
// being restored. The difficulty and preferences pages first back up their settings bytes into
// cc_realism_backup and cc_preferences_backup. The way back to the main page passes a chain of
// checks and shows the first one that fails.
std::array<uint8_t, REALISM_OPTION_COUNT> cc_realism_backup = {};
// This takes raw bytes from settings_block starting at joystick_kind, so the preferences area is
// PREFERENCES_AREA_SIZE contiguous bytes from that field.
std::array<uint8_t, PREFERENCES_AREA_SIZE> cc_preferences_backup = {};
// 1 while the store mode button is toggled on, 0 otherwise.
int32_t cc_store_mode = 0;

namespace {

constexpr float FRAME_TIME = 0.054347824f;   // 1 / 18.4 s
constexpr double HALF_PI = 1.570796327, PI = 3.141592654;
// Upper limit for the theater east and north offsets.
constexpr double ORIGIN_MAX = 10000000.0;
// The mission page's kind boxes: instant action, training, active duty, saved missions.
enum kind_box : size_t { BOX_INSTANT, BOX_TRAINING, BOX_ACTIVE };

// Any other balance result gives null, so the balance check passes.
const char* balance_message(int balance) {
    switch (balance) {
    case BALANCE_OVERLOADED: return "AIRCRAFT OVERLOADED!";
    case BALANCE_RIGHT_HEAVY: return "RIGHT WING TOO HEAVY!";
    case BALANCE_LEFT_HEAVY: return "LEFT WING TOO HEAVY!";
    default: return nullptr;
    }
}

// The first check that refuses the way back to the main page, or null.
const char* return_refusal() {
    // The checks run in a fixed order: pilot, mission, nuclear refusal, balance (only when the
    // loadout changed), then final mission. The first one that fails is the only one shown.
    if (settings_block.pilot_name[0] == '\0') return "NO PILOT IS SELECTED!";
    if (!missions_mission_chosen()) return "NO MISSION IS SELECTED!";
    if (nuclear_store_refused) {
        // Shown once: the next press passes this check.
        nuclear_store_refused = 0;
        return "NUCLEAR WEAPONS NOT APPROVED!";
    }
    if (settings_block.loadout_changed)
        if (const char* m = balance_message(check_loadout_balance(settings_block.loadout_block, nullptr, nullptr)))
            return m;
    if (missions_final_selected() && !missions_all_active_done()) return "ALL MISSIONS NOT COMPLETE!";
    return nullptr;
}

// The mission page is refreshed before the redraw, so the main page shows the current choice.
void back_to_main() {
    pilot_help_close();
    gui_set_current_page(CC_PAGE_MAIN);
    cc_refresh_mission_page();
    cc_redraw_page();
}

// Each field is only tested against its own range. A day of 31 passes in any month; a bad year
// becomes 96.
void repair_date() {
    settings_block_record& s = settings_block;
    if (s.flight_day < 1 || s.flight_day > 31) s.flight_day = 1;
    if (s.flight_month < 1 || s.flight_month > 12) s.flight_month = 1;
    if (s.flight_year < 0 || s.flight_year > 99) s.flight_year = 96;
}

// The settings file the start could not take is said before the roster is read: a box waiting
// to be shown keeps out the ones after it, and a damaged file was put aside, so this start is the
// only one that can say it, where a damaged list is said again at every start until it is mended.
void say_settings_file_state() {
    // An empty text means the file loaded as it was, and no box is shown.
    if (const char* text = settings_file_box_text(settings_load_state); text[0] != '\0') gui_message_box(text);
}

// NaN fails the latitude and longitude range tests, so it becomes 0 like any value out of range.
// Latitude must be within ±π/2 and longitude within ±π.
void repair_theater_values() {
    settings_block_record& s = settings_block;
    if (!(s.theater_latitude >= -HALF_PI && s.theater_latitude <= HALF_PI)) s.theater_latitude = 0.0;
    if (!(s.theater_longitude >= -PI && s.theater_longitude <= PI)) s.theater_longitude = 0.0;
    // A negative or NaN offset becomes 0, and one above ORIGIN_MAX is cut to ORIGIN_MAX.
    for (double* v : {&s.theater_east_offset, &s.theater_north_offset}) {
        if (std::isnan(*v) || *v < 0.0) *v = 0.0;
        if (*v > ORIGIN_MAX) *v = ORIGIN_MAX;
    }
}

}  // namespace

// ---- what every page's callbacks share --------------------------------------------------------

bool cc_button_released(gui_button_record* b, int event) {
    // The plain callback runs on every event and draws the press; the caller acts only when the
    // event is a release.
    gui_plain_button_callback(b, event);
    return event == GUI_RELEASED;
}

// While held, the button is drawn in the state it would flip to, and it is drawn back if the
// pointer leaves. The toggle itself is never changed here; the caller flips it on release. state
// is 1 only while held.
bool cc_toggle_released(gui_button_record* b, int event) {
    if (event == GUI_PRESSED) {
        gui_draw_button(b, b->toggle == 1 ? GUI_DRAW_BACKWARD : GUI_DRAW_FORWARD, 1);
        b->state = 1;
    } else if (event == GUI_LEFT) {
        gui_draw_button(b, b->toggle == 0 ? GUI_DRAW_BACKWARD : GUI_DRAW_FORWARD, 1);
        b->state = 0;
    } else if (event == GUI_RELEASED) {
        b->state = 0;
        return true;
    }
    return false;
}

// A null box is ignored.
void cc_set_box(gui_button_record* b, int toggle) {
    if (b == nullptr) return;
    b->toggle = toggle;
    gui_draw_button(b, GUI_DRAW_REST, 1);
}

void cc_show_page(int number) {
    gui_set_current_page(number);
    cc_redraw_page();
}

void cc_redraw_page() { cc_draw_page(); }

void cc_set_label(gui_text_label_record* label, const std::string& text) {
    // The text is cut to GUI_LABEL_TEXT_SIZE - 1 characters, so it always fits with its
    // terminator. If that size were 16, a 20-character text would keep 15.
    if (label != nullptr) gui_set_label_text(label, text.substr(0, GUI_LABEL_TEXT_SIZE - 1).c_str());
}

// ---- the start state ------------------------------------------------------------------------

void cc_init_state() {
    // Every start uses these file paths, whatever the settings file held.
    settings_block_record& s = settings_block;
    std::snprintf(s.save_file_path, sizeof s.save_file_path, "%s", "theater\\tvx\\saved\\save0001.sav");
    std::snprintf(s.pilot_file_path, sizeof s.pilot_file_path, "%s", "hd:pilots\\tvnp0001.plt");
    std::snprintf(s.replay_file_path, sizeof s.replay_file_path, "%s", "replay.rpl");
    // All kind boxes are cleared, so only the one chosen below ends up toggled.
    for (gui_button_record* box : cc_pages.mission_kind_boxes)
        if (box != nullptr) box->toggle = 0;

    // Drawing stays off while the lists and roster are synced, and is turned back on before the
    // pages are synced.
    gui_drawing_enabled = 0;
    say_settings_file_state();
    missions_sync_rows();
    missions_fill_list_gadget();
    pilot_read_roster();
    // The picture is shown only for a selected theater that is in range and has an entry.
    if (selected_theater >= 0 && selected_theater < THEATER_MAX && theater_list[static_cast<size_t>(selected_theater)])
        cc_show_theater_picture(theater_list[static_cast<size_t>(selected_theater)]->picture);
    // mission_kind 1 selects active duty and 2 instant action. Any other value selects training
    // and is stored back as 0.
    size_t kind = BOX_TRAINING;
    if (s.mission_kind == 1) kind = BOX_ACTIVE;
    else if (s.mission_kind == 2) kind = BOX_INSTANT;
    else s.mission_kind = 0;
    if (gui_button_record* box = cc_pages.mission_kind_boxes[kind]; box != nullptr) {
        box->toggle = 1;
        // The box's own release handler runs, so selecting it here has the same effect as the
        // player releasing it.
        missions_choice_callback(box, GUI_RELEASED);
    }

    gui_drawing_enabled = 1;
    difficulty_sync_page();
    difficulty_match_preset();
    difficulty_show_level();
    prefs_sync_page();
    prefs_sync_sound_switches();
    // A volume outside 0..10 is set to 5.
    for (int32_t* volume : {&s.cue_volume, &s.tone_volume, &s.master_volume})
        if (*volume < 0 || *volume > 10) *volume = 5;
    // The key repeat rate, key repeat delay and frame time are reset on every start.
    s.typematic_rate = 15.0f;
    s.typematic_delay = 0.5f;
    s.frame_dt = FRAME_TIME;
    repair_date();
    calib_check_ranges();
    calib_show_curves();
    repair_theater_values();
    cc_update_status_panel();
}

// ---- page changes ---------------------------------------------------------------------------

void cc_pilot_page_callback(gui_button_record* b, int event) {
    // This check comes before the release test, so the box appears on any event, including the
    // press.
    if (missions_final_selected()) {
        show_message_box("DESELECT FINAL MISSION FIRST!");
        return;
    }
    if (!cc_button_released(b, event)) return;
    pilot_help_close();
    // During a saved-mission restore the help still closes, but the roster page does not open.
    if (!restore_saved_mission_flag) cc_show_page(CC_PAGE_ROSTER);
}

void cc_theater_page_callback(gui_button_record* b, int event) {
    if (!cc_button_released(b, event)) return;
    // The theater list is filled and the selection shown before the page is drawn.
    theater_fill_list_gadget();
    cc_show_selected_theater();
    cc_show_page(CC_PAGE_THEATER);
}

void cc_mission_page_callback(gui_button_record* b, int event) {
    if (!cc_button_released(b, event)) return;
    gui_set_current_page(CC_PAGE_MISSION);
    // The map's objects are cleared and plotted again before the mission page is drawn.
    map_clear_objects();
    map_plot_entities();
    cc_redraw_page();
}

void cc_difficulty_page_callback(gui_button_record* b, int event) {
    if (!cc_button_released(b, event) || restore_saved_mission_flag) return;
    // The realism bytes are backed up each time the page opens, before anything on it can change
    // them.
    std::memcpy(cc_realism_backup.data(), settings_block.realism_options, cc_realism_backup.size());
    gui_set_current_page(CC_PAGE_DIFFICULTY);
    difficulty_sync_page();
    difficulty_match_preset();
    difficulty_show_level();
    cc_redraw_page();
}

void cc_preferences_page_callback(gui_button_record* b, int event) {
    if (!cc_button_released(b, event) || restore_saved_mission_flag) return;
    std::memcpy(cc_preferences_backup.data(), &settings_block.joystick_kind, cc_preferences_backup.size());
    cc_show_page(CC_PAGE_PREFERENCES);
}

void cc_sound_page_callback(gui_button_record* b, int event) {
    if (cc_button_released(b, event)) cc_show_page(CC_PAGE_SOUND);
}

void cc_calibration_page_callback(gui_button_record* b, int event) {
    // The help is closed on release, before the release test and the page change.
    if (event == GUI_RELEASED) calib_help_close();
    if (!cc_button_released(b, event)) return;
    gui_set_current_page(CC_PAGE_CALIBRATION);
    // The reading labels show "0" until the stick moves.
    calib_clear_readings();
    cc_redraw_page();
}

void cc_leave_callback(gui_button_record* b, int event) {
    if (!cc_button_released(b, event)) return;
    // Clears the loadout-changed flag and sets the quit flag, so the session ends.
    settings_block.loadout_changed = 0;
    gui_quit_flag = 1;
}

void cc_mission_to_main(gui_button_record* b, int event) {
    if (!cc_button_released(b, event)) return;
    // A restore in progress is finished first; the mission checks below still run afterwards.
    if (restore_saved_mission_flag) {
        missions_restore_and_end();
        cc_update_status_panel();
        cc_show_pilot_record();
    }
    // Only the mission checks are made here, unlike return_refusal's full chain.
    if (!missions_mission_chosen()) {
        show_message_box("NO MISSION IS SELECTED!");
        return;
    }
    if (missions_final_selected() && !missions_all_active_done()) {
        show_message_box("ALL MISSIONS NOT COMPLETE!");
        return;
    }
    back_to_main();
}

void cc_return_to_main(gui_button_record* b, int event) {
    if (!cc_button_released(b, event)) return;
    if (const char* refusal = return_refusal()) {
        show_message_box(refusal);
        return;
    }
    back_to_main();
}

void cc_plain_callback(gui_button_record* b, int event) { gui_plain_button_callback(b, event); }

// Every event except release only draws the press. On release the toggle and cc_store_mode flip
// together.
void cc_store_mode_callback(gui_button_record* b, int event) {
    if (event != GUI_RELEASED) {
        cc_toggle_released(b, event);
        return;
    }
    b->state = 0;
    if (b->toggle == 1) {
        b->toggle = 0;
        cc_store_mode = 0;
        gui_draw_button(b, GUI_DRAW_BACKWARD, 1);
        return;
    }
    b->toggle = 1;
    cc_store_mode = 1;
    // Turning store mode on clears the selection in every store list, then redraws each of those
    // lists.
    for (gui_list_record* list : cc_pages.store_lists)
        if (list != nullptr) list->selected = -1;
    gui_draw_button(b, GUI_DRAW_REST, 1);
    for (gui_list_record* list : cc_pages.store_lists)
        if (list != nullptr) gui_draw_list(list);
}
