// The device palette, the palette entries texture matching may use, and the three shade table sets.
#pragma once

#include <array>
#include <cstdint>

constexpr int DEVPAL_WORLD_FIRST = 1, DEVPAL_WORLD_LAST = 208;
constexpr int DEVPAL_LIGHTS_FIRST = 209, DEVPAL_LIGHTS_LAST = 255;
constexpr int DEVPAL_SELF_LIT_FIRST = 209, DEVPAL_SELF_LIT_LAST = 214;
constexpr int SHADE_BLOCK_SIZE = 18688;

// The palette as last installed: red, green, blue and a spare byte per entry.
extern std::array<std::array<uint8_t, 4>, 256> devpal_copy;
// 1 while the light entries are the usable ones, 0 while the world entries are, -1 before either.
extern int32_t devpal_usable_class;

void devpal_install(int slot);
void devpal_sync_entries();
void devpal_sync_entries2();
void devpal_shade_ramp();

void shade_build_tables();
void shade_free_tables();
void shade_select_set_a();
void shade_select_set_b();
void shade_select_set_c();
// The copied tables inside the block (null before it is built).
const uint8_t* shade_shading_table();
const uint8_t* shade_colour_table_b();
const uint8_t* shade_colour_table_c();
