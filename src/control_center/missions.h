// What the Control Center's pages ask of the mission list and the saved missions.
#pragma once

#include "sim/te.h"

#include <cstdint>
#include <string>

// restore_saved_mission_flag (the simulation start's) is set while a saved mission is chosen.
extern int32_t row_saved;                     // the saved-missions list's remembered row

// The navigation's mission check: a mission (or a saved mission) is chosen in the list.
bool missions_mission_chosen();
// The selected mission (or the chosen saved one) is the final mission of the career.
bool missions_final_selected();
// Every active-duty mission of the theater but the final one is complete.
bool missions_all_active_done();
// The selected mission approves the nuclear store.
int32_t missions_selected_nuclear_approval();
// The mission line of the status panel: the chosen saved mission's title or the selected mission's.
std::string missions_status_title();

void missions_sync_rows();
void missions_fill_list_gadget();
// The current pilot's saved missions: read when a pilot is chosen; the list gadget refilled
// when it shows them; their save files removed when the pilot is deleted.
void missions_read_saved_pilot_file();
void missions_refill_saved_list();
void missions_remove_saved_files();
// Starts the simulation and ends it at once, for a chosen saved mission.
void missions_restore_and_end();

// The saved-missions list of a pilot file: "hd:pilots\" + its first eight characters + ".pts".
std::string missions_saved_list_name(const char* pilot_file);
// Writes a new pilot's empty saved-missions list; false when it cannot be written.
bool missions_create_saved_pilot_file(const char* pilot_file);
