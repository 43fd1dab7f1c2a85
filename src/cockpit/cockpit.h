// The cockpit displays: what the top-level run calls around the flight, and the cockpit frame
// that the flight view calls, through the hooks the cockpit hands it, when it opens and once a
// frame.
#pragma once

// The maps come with the cockpit that draws them in flight.
#include "maps/map.h"

#include <cstdint>

void hud_reset_colours();

// Loads every cockpit picture once the cameras exist (instruments, displays, head-up display).
void init_cockpit();
// Draws the head-up display, the displays and the instruments that the current view shows.
void draw_cockpit();
// Hands the flight view the maps' and the cockpit's part of opening it and drawing its frame.
void cockpit_register_view_hooks();

// The painters draw_cockpit calls, in a table so that a check can watch which of them run.
struct cockpit_painters {
    void (*hud)();
    void (*mfds)();
    void (*instruments)();
    void (*mfd_view_lamps)();
};
extern cockpit_painters cockpit_frame_painters;
