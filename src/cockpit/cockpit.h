// The cockpit displays and maps: what the top-level run calls around the flight.
#pragma once

#include <cstdint>

void map_free();
void map_free_icons();
void map_reset();
// The briefing map's routes and objects: emptied, then filled from the selected mission's entities.
void map_clear_objects();
void map_plot_entities();
// Set when a plot changed the map: the mission page assembles it when it is next drawn.
extern int32_t map_rebuild_flag;
// Builds the map picture of the plotted mission and shows its window.
void map_assemble();
// Moves the shown window by dx, dy pixels as far as the picture allows; gives back the amounts applied.
void map_scroll(int32_t& dx, int32_t& dy);
void hud_reset_colours();
