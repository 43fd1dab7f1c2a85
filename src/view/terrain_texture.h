// Terrain texture detail: four-frame ground textures whose frame follows the camera's height,
// and the animated glow textures.
#pragma once

#include <cstdint>

constexpr int TERRAIN_TEXTURE_COUNT = 8;
constexpr int TERRAIN_LOD_STEP = 250;   // ft
extern const char* const terrain_texture_names[TERRAIN_TEXTURE_COUNT];
extern const int32_t terrain_texture_thresholds[3];
extern const int32_t terrain_lights_thresholds[3];
// The last height the textures were set for (-1 before the first).
extern int32_t terrain_texture_last_height;

void terrain_texture_select_lod(int32_t height);
void terrain_texture_set_lod(int32_t height, const char* name, const int32_t (&thresholds)[3]);
void terrain_texture_animate(const char* name);
