// The Control Center: its run, the theater list and what it hands to the flight.
#pragma once

#include <cstdint>
#include <string>

extern uint8_t final_mission_selected;

// Runs the Control Center until the player flies or quits; the result is the quit flag.
int cc_run_session();
// Why the fly button refuses the pilot's career (a dead or a retired pilot), as its box says it,
// or null.
const char* cc_pilot_state_refusal();
// Saves the flight from the pause menu under a new name and records it in the pilot's
// saved-missions list; the settings then name its file. False, with the list, the settings and
// the saved folder as they were, when the list cannot take it (full, no number left, or a name
// too long for its field) or the save or the list cannot be written (a full disc); `refusal`
// then says why, as the pause menu shows it.
bool missions_add_saved_entry(int32_t start_hour, int32_t start_minute, std::string* refusal = nullptr);

// What the theaters ask of the mission list, the pages and the theater page's list gadget.
void missions_load_theater_missions();
void missions_free_list();
void missions_reset_rows();
void cc_show_theater_picture(const char* file);
void cc_update_status_panel();
void cc_draw_page();
// Shows the selected theater's picture and description on the theater page.
void cc_show_selected_theater();
constexpr int THEATER_ROW_WIDTH = 18;
// False when the list takes no row for the text (an empty text, a full list, no list).
bool theater_list_add_row(const char* text);
void theater_list_select_row(int row);
