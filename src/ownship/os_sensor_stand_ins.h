// What the weapons use of the radar, the electro-optical seeker, the head-up display's mode
// set-up and the surface sites, declared here until those systems arrive: their own headers
// replace this one and os_sensor_stand_ins.cpp goes away. The radar's class bookkeeping the
// master-mode requests drive (`os_radar_classes`, os_internal.h) stands in the same way.
#pragma once

#include <cstdint>

// Radar modes of the radar record.
enum os_radar_mode : uint8_t {
    RADAR_STBY = 0,
    RADAR_RWS = 1,
    RADAR_TWS = 2,
    RADAR_SAM = 3,
    RADAR_STT = 4,
    RADAR_ACM = 5,
    RADAR_AGR = 6,
    RADAR_GM = 7,
    RADAR_FTT = 8,
    RADAR_GMTI = 9,
    RADAR_GMTT = 10,
};

// Clears the launch-cue state: cue validity, predicted times, ranges, the cue display, the
// AIM_120 range byte and the missile tone.
void os_radar_reset_lock();
// The kind of the designated target's contact entry (4 jammed), 0 when it is not listed.
uint8_t os_radar_designated_kind();

// Sets the HUD's element enables for a mode (callers write `hud_mode` first).
void os_hud_set_mode(uint8_t mode);

// The seeker: whether a launched weapon is being followed, the store type it serves, its
// locked target (-1 none), the point it is aimed at, the store it serves and its video model,
// the gimbal test (1: the point cannot be looked at), the lock range test, the cage, a
// lock attempt on a target, and clearing the lock.
uint8_t os_seeker_guiding();
uint8_t os_seeker_store_type();
int32_t os_seeker_target();
void os_seeker_set_aim_point(double north, double east, float down);
void os_seeker_aim_point(double* north, double* east, float* down);
void os_seeker_take_store(int type, int32_t model_code);
uint8_t os_seeker_gimbal(int type, double north, double east, float down);
uint8_t os_seeker_lock_range_ok(int32_t target);
void os_seeker_reset(int type);
void os_seeker_try_lock(int type, int32_t target);
void os_seeker_clear_lock();

// What a defence site does toward the ownship (0 idle, not emitting).
uint8_t os_site_state(int32_t entity);
