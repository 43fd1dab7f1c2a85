// Stand-ins for the radar's lock and cues, the electro-optical seeker, the head-up display's
// mode set-up and the surface sites, until those systems arrive: each does only what the
// records the weapons already have allow, and the systems replace this file.
#include "ownship/os_sensor_stand_ins.h"

#include "ownship/os_internal.h"
#include "ownship/os_public.h"

#include <algorithm>

void os_radar_reset_lock() {
    os_public.radar.cues_shown = 0;
    os_public.os_aim120_in_range = 0;
    os_public.os_missile_tone = 0;
}

uint8_t os_radar_designated_kind() {
    const radar_record& radar = os_public.radar;
    const int32_t toi = os_internal.selection.os_toi;
    uint8_t kind = 0;
    for (int i = 0; i < std::clamp(radar.contact_count, 0, RADAR_CONTACTS_MAX); ++i)
        if (toi >= 0 && radar.contacts[i].entity == toi) kind = radar.contacts[i].kind;
    return kind;
}

void os_hud_set_mode(uint8_t) {}

// Without a seeker no launched weapon is followed and nothing is locked; a store on its
// station can look wherever the radar points it.
uint8_t os_seeker_guiding() { return 0; }
uint8_t os_seeker_store_type() { return 0; }
int32_t os_seeker_target() { return -1; }
void os_seeker_set_aim_point(double, double, float) {}
void os_seeker_aim_point(double* north, double* east, float* down) {
    *north = 0.0;
    *east = 0.0;
    *down = 0.0f;
}
void os_seeker_take_store(int, int32_t) {}
uint8_t os_seeker_gimbal(int, double, double, float) { return 0; }
uint8_t os_seeker_lock_range_ok(int32_t) { return 1; }
void os_seeker_reset(int) {}
void os_seeker_try_lock(int, int32_t) {}
void os_seeker_clear_lock() { os_public.seeker.seeker_locked = 0; }

// The sites report no activity until the surface entities arrive.
uint8_t os_site_state(int32_t) { return 0; }
