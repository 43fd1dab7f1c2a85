// The Control Center's pages: backgrounds, fonts, shared picture families, every gadget and the picture holders.
#pragma once

#include "control_center/gui.h"

#include <array>
#include <cstdint>

enum cc_page : int32_t {
    CC_PAGE_MAIN = 0,
    CC_PAGE_ROSTER = 1,
    CC_PAGE_THEATER = 3,
    CC_PAGE_MISSION = 4,
    CC_PAGE_LOADOUT = 5,
    CC_PAGE_DIFFICULTY = 6,
    CC_PAGE_PREFERENCES = 10,
    CC_PAGE_SOUND = 11,
    CC_PAGE_CALIBRATION = 12,
    CC_PAGE_PILOT_PICTURE = 13,
    CC_PAGE_PILOT_RECORD = 14,
    CC_PAGE_MISSION_SUMMARY = 15,
};
constexpr int CC_PAGE_COUNT = 16;
constexpr int CC_FONT_COUNT = 7;
constexpr int CC_BUILD_STEPS = 14;
constexpr int CC_MEDALS = 5;
constexpr std::array<const char*, CC_FONT_COUNT> cc_font_names = {
    "euro.bmp", "weapons.bmp", "courier.bmp", "cour_red.bmp", "cour_grn.bmp", "cour_blu.bmp", "eurogrey.bmp"};

// A family of pictures loaded once and shared by the buttons made from it.
constexpr int CC_FAMILY_MAX = 12;
struct cc_picture_family {
    std::array<const char*, CC_FAMILY_MAX> names;
    int32_t count;
    std::array<int32_t, CC_FAMILY_MAX> slots;
};
enum cc_family_index : int { CC_UU, CC_RG, CC_P8_LEFT, CC_P8_RIGHT, CC_P5, CC_FLY, CC_STORES, CC_HELP, CC_AA, CC_FAMILIES };
extern std::array<cc_picture_family, CC_FAMILIES> cc_families;

// The gadgets the rest of the Control Center changes, by their role on the pages.
struct cc_page_handles {
    // main page
    std::array<gui_text_label_record*, 12> status_labels;
    gui_button_record* fly_button;
    // roster
    gui_text_label_record* roster_name_label;
    gui_text_label_record* roster_callsign_label;
    gui_text_entry_record* roster_name_entry;
    gui_list_record* roster_list;
    gui_list_record* callsign_list;
    gui_button_record* roster_help_button;
    gui_button_record* roster_help_holder;
    // theater
    gui_button_record* theater_holder;
    gui_list_record* theater_list;
    gui_text_box_record* theater_text;
    // mission
    gui_button_record* map_button;
    gui_button_record* saved_delete_button;
    gui_button_record* mission_picture_holder;
    std::array<gui_button_record*, 4> mission_kind_boxes;   // y 370, 390, 410, 430
    gui_list_record* mission_list;
    gui_text_box_record* mission_text;
    // loadout
    std::array<gui_button_record*, 9> loadout_stations;     // station s at index s - 1
    std::array<gui_button_record*, 9> loadout_holders;
    std::array<gui_list_record*, 3> store_lists;            // missiles, bombs, pods and tanks
    gui_button_record* store_toggle;
    gui_text_label_record* loadout_weight_label;
    gui_text_label_record* loadout_radius_label;
    // difficulty
    std::array<gui_button_record*, 8> option_boxes;
    std::array<gui_button_record*, 27> level_boxes;       // rows of three, left block then right block
    std::array<gui_button_record*, 5> preset_boxes;
    gui_text_label_record* level_label;
    // preferences and sound
    std::array<gui_button_record*, 12> preference_boxes;
    std::array<gui_button_record*, 6> preference_steppers;   // left, right of each row
    std::array<gui_text_label_record*, 3> preference_values;
    std::array<gui_button_record*, 2> sound_switches;
    std::array<gui_slider_record*, 3> sound_sliders;         // master, tone, cue
    gui_text_label_record* sound_card_label;
    // calibration
    std::array<gui_button_record*, 4> calibration_holders;
    gui_button_record* calibration_help_button;
    std::array<gui_button_record*, 18> calibration_steppers;
    std::array<gui_button_record*, 4> calibration_buttons;   // mil, idle, reset, center
    std::array<gui_text_label_record*, 12> calibration_values;
    // pilot picture
    gui_button_record* picture_holder;
    gui_button_record* picture_help_holder;
    // pilot record and mission summary
    std::array<gui_button_record*, CC_MEDALS> medal_holders;
    gui_button_record* record_picture_holder;
    std::array<gui_text_label_record*, 15> record_values;
    std::array<gui_text_label_record*, CC_MEDALS> medal_counts;
    std::array<gui_text_label_record*, 14> summary_values;
    std::array<gui_button_record*, 4> summary_browse;
    gui_text_box_record* shot_log_text;
    gui_text_box_record* debrief_text;
};
extern cc_page_handles cc_pages;

void cc_build_pages();
void cc_free_pages();
const char* cc_sound_card_text(int driver);

void cc_show_theater_picture(const char* file);
void cc_show_mission_pictures(const char* first, const char* second);
void cc_show_pilot_picture(const char* file);
void cc_show_medal(int i, const char* file, int count);
void cc_clear_medals();
void cc_toggle_picture_callback(gui_button_record* b, int event);
