// The avionics the head-up display brings: its frame and its mode set-up, and the landing
// aid's needles on it. The flight and the machinery call in here.
#include "ownship/systems.h"

void os_hud_update() {}
// Sets the HUD's element enables for a mode (callers write `hud_mode` first).
void os_hud_set_mode(uint8_t) {}
void os_hud_reset_steering() {}
