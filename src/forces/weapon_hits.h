// What the gun, the missiles and the bombs share: the damage columns chosen by the realism
// options, the target's vulnerability, the hit message by the target's class, and the
// ownship's station offsets.
#pragma once

#include "forces/ac.h"
#include "sim/bkp.h"

#include <cstdint>

constexpr uint32_t SE_MSG_HIT = 1;
constexpr uint32_t AO_MSG_HIT_CUE = 56;

// A realism level used as a table index: a byte outside 0..2 reads as 0.
int weapon_realism_index(int option);

// The column of a three-column damage or kill table for a weapon of the shooter: the own
// option for the ownship's weapons, 2 - the enemy option for a shooter hostile to the
// ownship, the middle column for everyone else.
int weapon_damage_column(int32_t shooter);

// The target's vulnerability factor (0-16) of its visual-model record; an id without a record
// reads record 0.
float weapon_vulnerability(int32_t target, int factor);

// Posts the hit to the module of the target's class (OS 100, AC 1, SE 1); the module it went
// to, or -1 when the class takes no hits.
int weapon_send_hit(const hit_message& hit);

// The world offset of the ownship's station (north, east, down) as visual output keeps it in
// the ownship's display record; zero without one.
void weapon_station_offset(int32_t station, double* north, double* east, float* down);

// Sides 1 and 2 are hostile to each other.
bool weapon_hostile(uint8_t a, uint8_t b);

// The highest free world slot (from 170 down to 1) a new weapon takes, -1 when none is free.
int32_t weapon_free_slot();

// Where a weapon leaves its launcher: the launcher's position, for the ownship plus the offset
// of the station it hangs on.
entity_position_record weapon_release_point(int32_t launcher, int32_t station);

// An angle brought into -pi..pi.
float weapon_wrap_pi(float a);

// A released store's roll after dt seconds of returning toward wings level at 0.5236 rad/s,
// never past it; a roll within 0.01 rad stays.
float weapon_level_roll(float roll, float dt);
