// Palettes and fades.
#pragma once

#include <cstdint>

int show_picture(const char* file_name);
void fade_in(int slot, float seconds);
void fade_out(int slot, float seconds);
void palette_keep_colour(int colour);
void palette_request_update();
