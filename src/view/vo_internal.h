// What the parts of visual output share among themselves: trails and noses.
#pragma once

#include "view/vo.h"

constexpr float VO_MISSILE_TRAIL_BACK = -0.2f;    // ft behind half the missile's length
constexpr float VO_AIRCRAFT_TRAIL_BACK = -1.0f;   // ft behind half the aircraft's length

// Three equal trail points behind the nose.
void vo_start_trail(aircraft_display_record& a, const float* nose, float offset);
void vo_start_weapon_trail(weapon_display_record& w, const float* nose, float offset);
// The nose directions: a missile's from its module's list, an aircraft record's from the
// ownship's matrix or the aircraft's body axes; null when the list does not hold the entity.
const float* vo_missile_nose(int32_t entity);
const float* vo_aircraft_nose(int record, float (&out)[3]);
