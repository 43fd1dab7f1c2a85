// The flight loop: one flight from the open flight view until the player leaves it.
#pragma once

#include <cstdint>

enum flight_state_value : int32_t {
    FLIGHT_END = 0,
    FLIGHT_RESUME = 1,
    FLIGHT_FLYING = 2,
    FLIGHT_PAUSE_REQUESTED = 3,
    FLIGHT_PAUSE_WAIT_VIEW = 4,
    FLIGHT_PAUSE_MENU = 5,
    FLIGHT_DEAD = 6,
    FLIGHT_DEAD_WAIT_VIEW = 7,
    FLIGHT_DEAD_MENU = 8,
    FLIGHT_SAVE_CHOSEN = 11,
    FLIGHT_SAVE = 12,
    FLIGHT_END_CHOSEN = 13,
    FLIGHT_TO_CONTROL_CENTER = 14,
    FLIGHT_EXIT_CHOSEN = 15,
    FLIGHT_TO_DOS = 16,
    FLIGHT_EJECTED = 23,
    FLIGHT_EJECT_MENU = 24,
    FLIGHT_RESTART = 25,
    FLIGHT_RESUME_AFTER_RESTART = 26,
};

extern int32_t flight_state;

// Result 1: back to the Control Center; 0: leave for DOS.
int fly_mission();
void restart_flight();

// The pieces of the loop, for the loop itself and for tests.
void flight_enter();
void flight_state_step(int key);
void flight_pass();
uint8_t flight_result();
