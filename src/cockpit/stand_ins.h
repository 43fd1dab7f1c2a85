// Cockpit painters that later work builds: the head-up display. Until then it draws nothing
// (stand_ins.cpp holds every one of them).
#pragma once

void hud_init();
void do_hud();
