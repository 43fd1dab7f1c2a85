// Terrain texture detail: four-frame ground textures whose frame follows the camera's height,
// and the animated glow textures.
#pragma once

#include <cstdint>

struct rw_texture;

constexpr int TERRAIN_TEXTURE_COUNT = 8;
constexpr int TERRAIN_LOD_STEP = 250;   // ft
extern const char* const terrain_texture_names[TERRAIN_TEXTURE_COUNT];
// Each ground texture and its variants, drawn alike and each with its own pattern: neighbouring
// ground triangles of one cover name different ones, so the ground does not repeat one picture
// like wallpaper. The data generator writes them by these names; every one follows the height.
constexpr int TERRAIN_TEXTURE_VARIANTS = 4;
inline constexpr const char* terrain_texture_variants[TERRAIN_TEXTURE_COUNT][TERRAIN_TEXTURE_VARIANTS] = {
    {"coast", "coastb", "coastc", "coastd"},         {"scrub", "scrubb", "scrubc", "scrubd"},
    {"kuw001", "kuw001b", "kuw001c", "kuw001d"},     {"kuw002", "kuw002b", "kuw002c", "kuw002d"},
    {"scruest3", "scrues3b", "scrues3c", "scrues3d"}, {"screst4", "screst4b", "screst4c", "screst4d"},
    {"river5", "river5b", "river5c", "river5d"},     {"road03", "road03b", "road03c", "road03d"},
};
extern const int32_t terrain_texture_thresholds[3];
extern const int32_t terrain_lights_thresholds[3];
// The last height the textures were set for (-1 before the first).
extern int32_t terrain_texture_last_height;

void terrain_texture_select_lod(int32_t height);
void terrain_texture_set_lod(int32_t height, const char* name, const int32_t (&thresholds)[3]);
void terrain_texture_animate(const char* name);
// The cover whose texture or variant of it the name is (an index of terrain_texture_variants), -1
// for any other texture.
int terrain_texture_family(const char* name);
// Whether a texture a model names waits to be read until the ground first draws it: a ground
// texture. Most of the ground's textures are not drawn near a flight's start, and reading them
// all made the start wait.
bool terrain_texture_read_when_drawn(const char* name);
// Reads a ground texture that waited, when the kit first draws it, at the detail the eye's
// height gives; a texture that cannot be read ends the program with a message naming its file.
void terrain_texture_read_now(rw_texture* t);
