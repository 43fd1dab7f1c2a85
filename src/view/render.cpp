// The render layer over the 3D kit.
#include "view/render.h"

int32_t flight_palette_slot = -1;

// The device, scenes and cameras arrive with the 3D kit.
void render_init() {}
