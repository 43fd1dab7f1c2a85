// Palettes and fades: the base, working and DAC palettes, the keep flags, picture fades.
#pragma once

#include <array>
#include <cstdint>

constexpr int PALETTE_BYTES = 768;
constexpr float FADE_RETRACES_PER_SECOND = 72.0f;
constexpr float SHOW_PICTURE_FADE_SECONDS = 2.0f;
constexpr int PALETTE_MENU_COLOUR = 223;
constexpr int PALETTE_MFD_COLOUR = 210;

extern std::array<uint8_t, PALETTE_BYTES> palette_base;      // 8-bit {red, green, blue}
extern std::array<uint8_t, PALETTE_BYTES> palette_working;
extern std::array<uint8_t, PALETTE_BYTES> palette_dac;       // 6-bit, DAC order
extern uint8_t palette_update_request;
// Read by the flight view's palette effects: these entries go to the DAC unchanged.
extern uint8_t palette_keep_menu_colour;   // colour 223
extern uint8_t palette_keep_mfd_colour;    // colour 210

void image_set_palette(int slot);
void palette_set_colour_percent(int index, int red, int green, int blue);
void palette_request_update();
void palette_keep_colour(int colour);
void palette_scale_range(int first, int count, int red, int green, int blue);
void palette_whiten(int red, int green, int blue);
void palette_load_dac();
void palette_set_dac_entry(int index, const uint8_t* rgb);
void palette_set_base_from_quads(const uint8_t* source);
// The base palette at a percentage of its brightness, loaded into the DAC (one fade step).
void palette_show_level(int percent);

void fade_in(int slot, float seconds);
void fade_out(int slot, float seconds);
int show_picture(const char* file_name);
