// Stand-ins for the parts of the Control Center still to be built (the mission list, the mission
// page and saved missions): every check passes, every list stays empty and every call does nothing.
#include "control_center/cc.h"
#include "control_center/cc_navigation.h"
#include "control_center/missions.h"

int32_t row_saved = -1;

bool missions_mission_chosen() { return true; }
bool missions_final_selected() { return false; }
bool missions_all_active_done() { return true; }
int32_t missions_selected_nuclear_approval() { return 0; }
std::string missions_status_title() { return {}; }

void missions_sync_rows() {}
void missions_fill_list_gadget() {}
void missions_read_saved_pilot_file() {}
void missions_refill_saved_list() {}
void missions_remove_saved_files() {}
void missions_restore_and_end() {}
void missions_add_saved_entry() {}
void missions_load_theater_missions() {}
void missions_free_list() {}
void missions_reset_rows() {}

void missions_choice_callback(gui_button_record*, int) {}
void missions_row_callback(gui_list_record*, int) {}
void cc_fly_callback(gui_button_record* b, int event) { gui_plain_button_callback(b, event); }
void briefing_map_drag_callback(gui_button_record*, int) {}
void briefing_map_page_hook() {}
void map_free_clean_copy() {}
