// The picture store.
#pragma once

#include <cstdint>

void image_reset_slots();
void image_unload_image(int slot, int flags);
void image_set_palette(int slot);
