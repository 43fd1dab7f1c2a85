// Routines of parts of the flight view that later work builds, as the frame calls them; until
// then they draw nothing (stand_ins.cpp holds every one of them, so each goes with one deletion).
#pragma once

#include <cstdint>

// The moving map's tiles along the route.
void load_MMD_TILES();
void map_flag_route_cells();
