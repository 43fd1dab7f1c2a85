// The render layer over the 3D kit.
#pragma once

#include <cstdint>

extern int32_t flight_palette_slot;

void render_init();
