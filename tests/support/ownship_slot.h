// The ownship as the other modules see it in their tests: world slot 0 flying level on the
// heading of its velocity, with the attitude matrix they read from its published block.
#pragma once

#include "sim/bkp.h"
#include "sim/os_public.h"

#include <cmath>
#include <cstdint>

inline void place_ownship_slot(double north, double east, float altitude, float vel_north, float vel_east, uint8_t side) {
    auto& w = world_tables;
    w.entity_class[0] = ENTITY_OWNSHIP;
    w.entity_state[0] = 1;
    w.entity_side[0] = side;
    w.entity_position[0] = {north, east, -altitude};
    w.entity_velocity[0][0] = vel_north;
    w.entity_velocity[0][1] = vel_east;
    w.entity_velocity[0][2] = 0.0f;
    const float h = std::atan2(vel_east, vel_north);
    float* m = os_public.os_attitude_matrix;
    for (int i = 0; i < 9; ++i) m[i] = 0.0f;
    m[0] = std::cos(h);
    m[1] = std::sin(h);
    m[3] = -std::sin(h);
    m[4] = std::cos(h);
    m[8] = 1.0f;
}
