// The Control Center run.
#include "control_center/cc.h"

#include "platform/platform.h"

uint8_t final_mission_selected = 0;

int cc_run_session() {
    // A test run can go straight to the flight the settings name.
    if (plat_hook_fly()) return 0;
    // The pages arrive with the Control Center; until then the player can only leave.
    return 1;
}

// The mission lists, the pages and their gadgets arrive with the Control Center.
void missions_add_saved_entry() {}
void missions_load_theater_missions() {}
void missions_free_list() {}
void missions_reset_rows() {}
void cc_show_theater_picture(const char*) {}
void cc_refresh_status_panel() {}
void cc_draw_page() {}
void theater_list_add_row(const char*) {}
void theater_list_select_row(int) {}
