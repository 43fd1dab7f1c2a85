// Stand-ins for the head-up display, the display pages and the threat display: each draws nothing
// and sets no redraw flag, so the panel picture shows where they will draw.
#include "cockpit/stand_ins.h"

void hud_init() {}
void do_hud() {}
void draw_mfds() {}
void rwr_display_draw() {}
