// Stand-ins for the head-up display: each draws nothing and sets no redraw flag, so the panel
// picture shows where it will draw.
#include "cockpit/stand_ins.h"

void hud_init() {}
void do_hud() {}
