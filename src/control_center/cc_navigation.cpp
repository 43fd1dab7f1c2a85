// The Control Center's page changes and its leave button; the option pages, pilots and missions still do nothing.
#include "control_center/cc_navigation.h"

#include "control_center/cc.h"
#include "control_center/pages.h"
#include "control_center/theater.h"
#include "frame/screen.h"
#include "frame/settings.h"

namespace {

void show_page(int number) {
    gui_set_current_page(number);
    gui_draw_page();
    screen_update(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
}

// The usual animation; true on the release that triggers the button's action.
bool released(gui_button_record* b, int event) {
    gui_plain_button_callback(b, event);
    return event == GUI_RELEASED;
}

void record_tab(gui_button_record* b, int event, int number, int bar_y1, int bar_y2) {
    if (!released(b, event)) return;
    gui_set_page_bar(gui_page_table[static_cast<size_t>(number)], 606, bar_y1, 606, bar_y2, 27);
    show_page(number);
}

}  // namespace

// ---- page changes and the leave button ------------------------------------------------------

void cc_pilot_page_callback(gui_button_record* b, int event) {
    if (released(b, event)) show_page(CC_PAGE_ROSTER);
}
void cc_theater_page_callback(gui_button_record* b, int event) {
    if (!released(b, event)) return;
    theater_fill_list_gadget();
    cc_show_selected_theater();
    show_page(CC_PAGE_THEATER);
}
void cc_mission_page_callback(gui_button_record* b, int event) {
    if (released(b, event)) show_page(CC_PAGE_MISSION);
}
void cc_difficulty_page_callback(gui_button_record* b, int event) {
    if (released(b, event)) show_page(CC_PAGE_DIFFICULTY);
}
void cc_preferences_page_callback(gui_button_record* b, int event) {
    if (released(b, event)) show_page(CC_PAGE_PREFERENCES);
}
void cc_sound_page_callback(gui_button_record* b, int event) {
    if (released(b, event)) show_page(CC_PAGE_SOUND);
}
void cc_calibration_page_callback(gui_button_record* b, int event) {
    if (released(b, event)) show_page(CC_PAGE_CALIBRATION);
}
void cc_picture_done_callback(gui_button_record* b, int event) {
    if (released(b, event)) show_page(CC_PAGE_ROSTER);
}
void cc_mission_to_main(gui_button_record* b, int event) {
    if (released(b, event)) show_page(CC_PAGE_MAIN);
}
void cc_return_to_main(gui_button_record* b, int event) {
    if (released(b, event)) show_page(CC_PAGE_MAIN);
}
void pilot_record_page_callback(gui_button_record* b, int event) { record_tab(b, event, CC_PAGE_PILOT_RECORD, 33, 112); }
void record_tab_pilot_callback(gui_button_record* b, int event) { record_tab(b, event, CC_PAGE_PILOT_RECORD, 33, 112); }
void record_tab_active_callback(gui_button_record* b, int event) {
    record_tab(b, event, CC_PAGE_MISSION_SUMMARY, 112, 194);
}
void record_tab_training_callback(gui_button_record* b, int event) {
    record_tab(b, event, CC_PAGE_MISSION_SUMMARY, 194, 275);
}
void record_tab_instant_callback(gui_button_record* b, int event) {
    record_tab(b, event, CC_PAGE_MISSION_SUMMARY, 275, 355);
}

void cc_leave_callback(gui_button_record* b, int event) {
    if (!released(b, event)) return;
    settings_block.loadout_changed = 0;
    gui_quit_flag = 1;
}

void cc_plain_callback(gui_button_record* b, int event) { gui_plain_button_callback(b, event); }

// ---- still to come: buttons that only animate ------------------------------------------------

void difficulty_cancel_callback(gui_button_record* b, int event) { gui_plain_button_callback(b, event); }
void difficulty_option_callback(gui_button_record*, int) {}
void difficulty_level_callback(gui_button_record*, int) {}
void difficulty_preset_callback(gui_button_record*, int) {}
void preferences_cancel_callback(gui_button_record* b, int event) { gui_plain_button_callback(b, event); }
void preferences_box_callback(gui_button_record*, int) {}
void preferences_stepper_callback(gui_button_record* b, int event) { gui_plain_button_callback(b, event); }
void sound_switch_callback(gui_button_record*, int) {}
void calibration_help_callback(gui_button_record*, int) {}
void calibration_stepper_callback(gui_button_record* b, int event) { gui_plain_button_callback(b, event); }
void calibration_mil_callback(gui_button_record* b, int event) { gui_plain_button_callback(b, event); }
void calibration_idle_callback(gui_button_record* b, int event) { gui_plain_button_callback(b, event); }
void calibration_reset_callback(gui_button_record* b, int event) { gui_plain_button_callback(b, event); }
void calibration_center_callback(gui_button_record* b, int event) { gui_plain_button_callback(b, event); }
void loadout_page_callback(gui_button_record* b, int event) { gui_plain_button_callback(b, event); }
void pilot_add_callback(gui_button_record* b, int event) { gui_plain_button_callback(b, event); }
void pilot_delete_callback(gui_button_record* b, int event) { gui_plain_button_callback(b, event); }
void pilot_restore_backup_callback(gui_button_record*, int) {}
void pilot_help_callback(gui_button_record*, int) {}
void pilot_picture_previous_callback(gui_button_record* b, int event) { gui_plain_button_callback(b, event); }
void pilot_picture_next_callback(gui_button_record* b, int event) { gui_plain_button_callback(b, event); }
void record_browse_callback(gui_button_record* b, int event) { gui_plain_button_callback(b, event); }
void cc_fly_callback(gui_button_record* b, int event) { gui_plain_button_callback(b, event); }
void briefing_map_drag_callback(gui_button_record*, int) {}
void missions_choice_callback(gui_button_record*, int) {}

// ---- still to come: entry points that do nothing yet -----------------------------------------

void cc_init_state() {}
void cc_show_pilot_record() {}
void cc_show_mission_summary() {}
void difficulty_refresh_boxes() {}
void preferences_refresh_boxes() {}
void preferences_refresh_steppers() {}
void sound_master_slider_callback(gui_slider_record*, int) {}
void sound_tone_slider_callback(gui_slider_record*, int) {}
void sound_cue_slider_callback(gui_slider_record*, int) {}
void cc_refresh_settings_values() {}
void cc_update_status_panel() {}
void calibration_live_step() {}
void pilot_roster_row_callback(gui_list_record*, int) {}
void pilot_callsign_row_callback(gui_list_record*, int) {}
void missions_row_callback(gui_list_record*, int) {}
void briefing_map_page_hook() {}
void map_free_clean_copy() {}
