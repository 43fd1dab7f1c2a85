// Stand-ins for the display pages and the threat display: each draws nothing and sets no redraw
// flag, so the panel picture shows where they will draw.
#include "cockpit/stand_ins.h"

void draw_mfds() {}
void rwr_display_draw() {}
