// The render layer over the 3D kit.
#pragma once

#include <cstdint>

extern int32_t flight_palette_slot;

void render_init();
// The 3D kit's last error number (a signed byte, 0 when none), cleared by the reading.
int rw_error_get();
