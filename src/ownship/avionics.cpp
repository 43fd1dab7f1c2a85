// The avionics around the flight: radar, warning receiver, HUD, target-lock view, stores,
// weapons, sensors and hits. The flight and the machinery call in here; the systems themselves
// come with the sensors, the weapons and the head-up display.
#include "ownship/systems.h"

void os_radar_update() {}
void os_rwr_update() {}
void os_hud_update() {}
void os_target_view_update() {}

void os_request_master_mode(uint32_t) {}
void os_request_weapons(uint32_t) {}
void os_request_sensor(uint32_t) {}
void os_hit(const void*) {}
void os_collision(const void*) {}

// Stores management refreshes the selected kind here.
void os_selected_store_kind() {}
// The electro-optical seeker's frame.
void os_seeker_update() {}
// The head-up display's modes and the landing aid's needles.
void os_hud_set_mode(uint8_t) {}
void os_hud_reset_steering() {}
