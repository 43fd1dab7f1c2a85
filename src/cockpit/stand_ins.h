// Cockpit painters that later work builds: the multi-function display pages and the threat
// display. Until then they draw nothing (stand_ins.cpp holds every one of them).
#pragma once

void draw_mfds();
void rwr_display_draw();
