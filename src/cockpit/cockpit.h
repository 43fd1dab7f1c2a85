// The cockpit displays and maps: what the top-level run calls around the flight.
#pragma once

void map_free();
void map_free_icons();
void map_reset();
// The briefing map's routes and objects: emptied, then filled from the selected mission's entities.
void map_clear_objects();
void map_plot_entities();
void hud_reset_colours();
