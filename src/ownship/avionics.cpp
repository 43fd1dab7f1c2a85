// The avionics around the flight: radar, warning receiver, HUD, target-lock view, stores,
// weapons, sensors, navigation and hits. The flight and the machinery call in here; the
// systems themselves come with the sensors and weapons.
#include "ownship/os_weapons.h"
#include "ownship/systems.h"

void os_radar_update() {}
void os_rwr_update() {}
void os_hud_update() {}
void os_target_view_update() {}

void os_avionics_update() {
    os_selected_store_kind();
    os_failures_update();
}

void os_request_sensor(uint32_t) {}
void os_request_navigation(uint32_t) {}
void os_iff_reset(const void*) {}
