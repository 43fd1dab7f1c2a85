// Palettes and fades.
#include "frame/palette.h"

// Pictures, palettes and fades arrive with the display services; until then nothing shows.
int show_picture(const char*) { return -1; }
void fade_in(int, float) {}
void fade_out(int, float) {}
void palette_keep_colour(int) {}
void palette_request_update() {}
