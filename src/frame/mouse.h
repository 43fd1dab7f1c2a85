// The screen pointer's mouse.
#pragma once

void mouse_register_exit_reset();
void mouse_setup_gui(int sound_present);
void mouse_setup_flight();
