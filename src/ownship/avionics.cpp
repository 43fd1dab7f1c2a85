// The avionics around the flight: radar, warning receiver, HUD, target-lock view and the
// seeker. The flight and the machinery call in here; the systems themselves come with the
// sensors and the head-up display.
#include "ownship/systems.h"

void os_radar_update() {}
void os_rwr_update() {}
void os_hud_update() {}
void os_target_view_update() {}

void os_request_sensor(uint32_t) {}

// The electro-optical seeker's frame.
void os_seeker_update() {}
// The landing aid's needles on the head-up display.
void os_hud_reset_steering() {}
