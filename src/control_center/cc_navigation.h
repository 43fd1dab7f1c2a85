// Entry points of the Control Center's navigation, option pages, pilots and missions that the pages call.
#pragma once

#include "control_center/gui.h"
#include "frame/settings.h"

#include <array>
#include <cstdint>
#include <string>

constexpr int PREFERENCES_AREA_SIZE = 56;   // the settings from joystick_kind on
extern std::array<uint8_t, REALISM_OPTION_COUNT> cc_realism_backup;
extern std::array<uint8_t, PREFERENCES_AREA_SIZE> cc_preferences_backup;
extern int32_t cc_store_mode;   // 1 while the loadout's store toggle is on: a station click removes

// ---- what every page's callbacks share --------------------------------------------------------
// The usual animation of a pressed button; true on the release that acts.
bool cc_button_released(gui_button_record* b, int event);
// A check box or toggle: pressed it shows its frames towards its other look, and back when the
// pointer leaves; true on the release that acts.
bool cc_toggle_released(gui_button_record* b, int event);
// Sets a box's toggle and draws it at rest, shown at once.
void cc_set_box(gui_button_record* b, int toggle);
// Makes a page current, draws it and shows the whole screen.
void cc_show_page(int number);
// Draws the current page again and shows the whole screen.
void cc_redraw_page();
// A label's new text, cut to what a label holds; a missing label is passed over.
void cc_set_label(gui_text_label_record* label, const std::string& text);
// The name of a value from a table of names, empty for a value outside it.
template <size_t N>
std::string cc_name_of(const std::array<const char*, N>& names, int value) {
    return value >= 0 && value < static_cast<int>(N) ? names[static_cast<size_t>(value)] : "";
}

// ---- start state, page changes and the record pages ------------------------------------------
void cc_init_state();
void cc_show_pilot_record();
void cc_show_mission_summary();
void cc_pilot_page_callback(gui_button_record* b, int event);
void cc_theater_page_callback(gui_button_record* b, int event);
void cc_mission_page_callback(gui_button_record* b, int event);
void cc_difficulty_page_callback(gui_button_record* b, int event);
void cc_preferences_page_callback(gui_button_record* b, int event);
void cc_sound_page_callback(gui_button_record* b, int event);
void cc_calibration_page_callback(gui_button_record* b, int event);
void cc_picture_done_callback(gui_button_record* b, int event);
void cc_leave_callback(gui_button_record* b, int event);
void cc_mission_to_main(gui_button_record* b, int event);
void cc_return_to_main(gui_button_record* b, int event);
void cc_plain_callback(gui_button_record* b, int event);
void cc_store_mode_callback(gui_button_record* b, int event);

// ---- difficulty and realism ---------------------------------------------------------------
void difficulty_cancel_callback(gui_button_record* b, int event);
void difficulty_option_callback(gui_button_record* b, int event);
void difficulty_level_callback(gui_button_record* b, int event);
void difficulty_preset_callback(gui_button_record* b, int event);

// ---- preferences, sound and the status panel ---------------------------------------------
void preferences_cancel_callback(gui_button_record* b, int event);
void preferences_box_callback(gui_button_record* b, int event);
void preferences_stepper_callback(gui_button_record* b, int event);
void preferences_refresh_steppers();
void sound_switch_callback(gui_button_record* b, int event);
void sound_master_slider_callback(gui_slider_record* s, int x);
void sound_tone_slider_callback(gui_slider_record* s, int x);
void sound_cue_slider_callback(gui_slider_record* s, int x);
void cc_refresh_settings_values();
void cc_update_status_panel();

// ---- joystick calibration ------------------------------------------------------------------
void calibration_help_callback(gui_button_record* b, int event);
void calibration_stepper_callback(gui_button_record* b, int event);
void calibration_mil_callback(gui_button_record* b, int event);
void calibration_idle_callback(gui_button_record* b, int event);
void calibration_reset_callback(gui_button_record* b, int event);
void calibration_center_callback(gui_button_record* b, int event);

// ---- loadout -------------------------------------------------------------------------------
void loadout_page_callback(gui_button_record* b, int event);
void loadout_row_callback(gui_list_record* list, int row);
void loadout_station_callback(gui_button_record* b, int event);
void loadout_reset_callback(gui_button_record* b, int event);

// ---- pilots and their records ----------------------------------------------------------------
void pilot_add_callback(gui_button_record* b, int event);
void pilot_delete_callback(gui_button_record* b, int event);
void pilot_restore_backup_callback(gui_button_record* b, int event);
void pilot_help_callback(gui_button_record* b, int event);
void pilot_roster_row_callback(gui_list_record* list, int row);
void pilot_callsign_row_callback(gui_list_record* list, int row);
void pilot_picture_previous_callback(gui_button_record* b, int event);
void pilot_picture_next_callback(gui_button_record* b, int event);
void pilot_record_page_callback(gui_button_record* b, int event);
void record_tab_pilot_callback(gui_button_record* b, int event);
void record_tab_active_callback(gui_button_record* b, int event);
void record_tab_training_callback(gui_button_record* b, int event);
void record_tab_instant_callback(gui_button_record* b, int event);
void record_browse_callback(gui_button_record* b, int event);

// ---- missions and the briefing map -----------------------------------------------------------
void cc_fly_callback(gui_button_record* b, int event);
void briefing_map_drag_callback(gui_button_record* b, int event);
void missions_choice_callback(gui_button_record* b, int event);
void missions_row_callback(gui_list_record* list, int row);
void missions_delete_saved_callback(gui_button_record* b, int event);
void briefing_map_page_hook();
void map_free_clean_copy();
