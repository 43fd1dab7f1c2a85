// The picture store.
#include "frame/image.h"

// The slots and the picture readers arrive with the display services.
void image_reset_slots() {}
void image_unload_image(int, int) {}
void image_set_palette(int) {}
