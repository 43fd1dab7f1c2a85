// The ownship held level, heading north, for the sensors' tests: the flight state and world slot 0
// set directly, so the sensors see a fixed geometry.
#pragma once

#include "ownship/os_internal.h"
#include "sim/bkp.h"
#include "sim/os_public.h"

inline void sensor_level_north(double north, double east, float altitude) {
    os_flight_state& fs = os_internal.flight;
    fs.north = north;
    fs.east = east;
    fs.altitude = altitude;
    fs.down = -altitude;
    fs.heading = fs.pitch = fs.roll = 0.0f;
    fs.cos_heading = fs.cos_pitch = 1.0f;
    fs.sin_heading = fs.sin_pitch = 0.0f;
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) fs.body_matrix[i] = identity[i];
    world_tables.entity_position[0] = {north, east, -altitude};
    os_public.os_airborne = 1;
}
