// The Control Center run, and what the theaters ask of its pages.
#include "control_center/cc.h"

#include "control_center/cc_navigation.h"
#include "control_center/gui.h"
#include "control_center/missions.h"
#include "control_center/missions_briefing.h"
#include "control_center/pages.h"
#include "control_center/pilot_file.h"
#include "control_center/pilots.h"
#include "control_center/theater.h"
#include "frame/error.h"
#include "frame/screen.h"
#include "frame/settings.h"
#include "maps/map.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>
#include <string>

uint8_t final_mission_selected = 0;

namespace {

// What choosing the settings' mission on the mission page does, so the flight has its moving map.
void plot_settings_mission() {
    map_reset();
    char name[sizeof settings_block.main_mission_file_name + 1] = {};
    std::memcpy(name, settings_block.main_mission_file_name, sizeof settings_block.main_mission_file_name);
    error_note_name_origin(name, SETTINGS_FILE_NAME);
    int32_t training = 0, active = 0, instant = 0;
    mission_record* m = missions_read_mission_file(name, training, active, instant);
    if (m == nullptr) raise_brosk_error("mission file is damaged", name, ERR_GENERAL);
    missions_load_briefing_entities_of(*m);
    missions_free_record(m);
    map_plot_entities();
}

// A flight started straight away refused for the pilot's career, said on the exit report as
// there is no screen to say it on: the fly button's box, what the pilot file holds, the file.
void refuse_pilot_in_state(const std::string& box, const std::string& pilot) {
    const std::string pilot_file = settings_text(settings_block.pilot_file_path);
    const char* state = box == "CURRENT PILOT IS DEAD!" ? "dead" : "retired";
    error_note_file((box + " The pilot file holds \"" + pilot + "\" " + state +
                     " (RESTORE FROM BACKUP on the pilots page undoes the last flight), nothing flown")
                        .c_str(),
                    pilot_file.c_str());
}

}  // namespace

int cc_run_session() {
    // A test run can go straight to the flight the settings name, and is refused what the fly
    // button refuses a pilot: one the roster does not list (one whose only line is damaged has no
    // row, and a flight would write his pilot file, list and saves as if he had), a dead or
    // retired one (the flight would copy the career over the backup that brings him back). The
    // program then ends as it does when the Control Center is left, and writes nothing. Settings
    // that name no pilot fly unrecorded, as the flight's end says; the final mission flies at the
    // settings' difficulty, so a test can fly every mission at any.
    if (plat_hook_fly()) {
        const std::string pilot = settings_text(settings_block.pilot_name);
        if (!pilot.empty() && !pilot_roster_lists_settings_pilot()) {
            error_note_file(("NO PILOT IS SELECTED! The roster lists no pilot \"" + pilot + "\", nothing flown").c_str(), PILOTS_FILE_NAME);
            return 1;
        }
        if (!pilot.empty()) {
            // His career as the fly button sees it; a damaged pilot file ends the run here, on
            // the exit report, before a flight that could not be recorded.
            cc_read_pilot_file(settings_text(settings_block.pilot_file_path).c_str());
            if (const char* refusal = cc_pilot_state_refusal()) {
                refuse_pilot_in_state(refusal, pilot);
                return 1;
            }
        }
        plot_settings_mission();
        return 0;
    }
    gui_page_table_init();
    gui_load_pointer();
    cc_build_pages();
    cc_init_state();
    cc_refresh_settings_values();
    preferences_refresh_steppers();
    gui_event_loop();
    cc_free_pages();
    gui_page_table_free();
    gui_free_pointer();
    return gui_quit_flag;
}

void cc_show_selected_theater() {
    if (selected_theater < 0 || selected_theater >= THEATER_MAX) return;
    const theater_record* t = theater_list[static_cast<size_t>(selected_theater)];
    if (t == nullptr) return;
    if (cc_pages.theater_holder != nullptr && cc_pages.theater_holder->picture_count == 0)
        cc_show_theater_picture(t->picture);
    if (cc_pages.theater_text != nullptr) gui_set_box_text(cc_pages.theater_text, t->description);
}

void cc_draw_page() {
    if (gui_get_current_page_number() == CC_PAGE_THEATER) cc_show_selected_theater();
    gui_draw_page();
    screen_update(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
}

bool theater_list_add_row(const char* text) {
    if (cc_pages.theater_list == nullptr) return false;
    gui_text_label_record row{};
    row.font = 0;
    row.left_flag = 1;
    row.x_offset = 2;
    row.field_width = THEATER_ROW_WIDTH;
    std::snprintf(row.text, sizeof row.text, "%s", text);
    const int before = cc_pages.theater_list->row_count;
    gui_list_add(cc_pages.theater_list, &row);
    return cc_pages.theater_list->row_count > before;
}

void theater_list_select_row(int row) {
    if (cc_pages.theater_list != nullptr) cc_pages.theater_list->selected = row;
}
