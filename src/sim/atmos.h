// The standard atmosphere and the fall of a free-falling store.
#pragma once

#include <cstdint>

constexpr float ATMOS_TROPOPAUSE = 36089.0f;
constexpr float ATMOS_SEA_LEVEL_DENSITY = 0.0023769f;
constexpr float ATMOS_MIN_SPEED = 1e-7f;

// Mach number, density (slug/ft3) and dynamic pressure (lbf/ft2) for a speed (ft/s) and an
// altitude (ft), from a two-layer fit of the standard atmosphere.
void atmos_air_data(float speed, float altitude, float* mach, float* density, float* dynamic_pressure);

// The drag value of a free-fall store by the numbering of its carrier: the ownship's (slot 0) or
// a computer-flown aircraft's. 0 for a type that is not a free-fall store.
float atmos_store_drag(int slot, int store_type);

// Where a store released now from the slot's aircraft would hit the ground and how long it
// would fall; height is the aircraft's height above the ground (ft).
void atmos_predict_weapon_drop(int slot, float height, int store_type, double* impact_north, double* impact_east,
                               float* fall_time);
