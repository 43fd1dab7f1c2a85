// The avionics around the flight: radar, warning receiver, HUD, target-lock view, stores,
// weapons, sensors, navigation and hits. The flight and the machinery call in here; the
// systems themselves come with the sensors and weapons.
#include "ownship/systems.h"

#include "ownship/os_public.h"
#include "sim/bkp.h"

void os_radar_update() {}
void os_rwr_update() {}
void os_hud_update() {}
void os_target_view_update() {}

void os_avionics_update() {
    os_failures_update();
    // The clock the navigation record shows, which the flight view's day light follows.
    os_public.nav.nav_time_of_day = static_cast<int32_t>(world_tables.time_of_day);
}

void os_request_master_mode(uint32_t) {}
void os_request_weapons(uint32_t) {}
void os_request_sensor(uint32_t) {}
void os_request_navigation(uint32_t) {}
void os_hit(const void*) {}
void os_collision(const void*) {}
void os_iff_reset(const void*) {}
