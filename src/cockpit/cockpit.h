// The cockpit displays and maps: what the top-level run calls around the flight, and the cockpit
// frame that the flight view calls when it opens and once a frame.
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

// Loads every cockpit picture once the cameras exist (instruments, displays, head-up display).
void init_cockpit();
// Draws the head-up display, the displays and the instruments that the current view shows.
void draw_cockpit();

// The painters draw_cockpit calls, in a table so that a check can watch which of them run.
struct cockpit_painters {
    void (*hud)();
    void (*mfds)();
    void (*instruments)();
    void (*mfd_view_lamps)();
};
extern cockpit_painters cockpit_frame_painters;
