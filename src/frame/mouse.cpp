// The screen pointer's mouse.
#include "frame/mouse.h"

#include "platform/platform.h"

void mouse_register_exit_reset() {}
void mouse_setup_gui(int) { plat_mouse_reset(); }
void mouse_setup_flight() { plat_mouse_reset(); }
