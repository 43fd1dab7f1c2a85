// The Control Center: its run, the theater list and what it hands to the flight.
#pragma once

#include <cstdint>

extern uint8_t final_mission_selected;

// Runs the Control Center until the player flies or quits; the result is the quit flag.
int cc_run_session();
void theater_init_list();
void theater_free_list();
void missions_add_saved_entry();
