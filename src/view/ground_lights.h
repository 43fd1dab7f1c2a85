// Ground lights: light points at every runway and a fixed grid of lit masts, drawn per camera.
#pragma once

#include "forces/ac.h"
#include "view/render.h"

#include <array>
#include <cstdint>

constexpr int GROUND_LIGHT_GRID_POINTS = 100;
constexpr int GROUND_LIGHT_POINTS_MAX = AIR_BASES_MAX * RUNWAYS_MAX + GROUND_LIGHT_GRID_POINTS;

// The runways' points first, then the grid's.
extern std::array<render_pose, GROUND_LIGHT_POINTS_MAX> ground_light_points;
extern int32_t ground_light_runway_count;
extern int32_t ground_light_count;

// After the entities are placed: one point per runway of every air base, then the grid.
void ground_lights_build();
// Runway points while the night flag is set, the grid always.
void ground_lights_draw(int camera_kind);
