// The cockpit displays and maps.
#include "cockpit/cockpit.h"

// The briefing map and the head-up display arrive with the cockpit displays.
void map_free() {}
void map_free_icons() {}
void map_reset() {}
void map_clear_objects() {}
void map_plot_entities() {}
void hud_reset_colours() {}
