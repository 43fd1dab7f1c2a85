// The cockpit displays and maps: what the top-level run calls around the flight.
#pragma once

void map_free();
void map_free_icons();
void map_reset();
void hud_reset_colours();
