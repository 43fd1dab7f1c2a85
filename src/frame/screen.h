// The screen layer: the display mode, the back buffer and the retrace.
#pragma once

void init_vesa();
void set_vesa_mode();
void wait_retrace();
