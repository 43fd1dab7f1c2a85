// Sprites: pictures kept decoded in the picture store, stamped onto the back buffer and taken away again.
#pragma once

#include <cstdint>

constexpr int SPRITE_NAME_SIZE = 32;

struct sprite_record {
    int32_t slot;
    int32_t width, height;
    uint8_t* pixels;           // owned by the picture store's slot
    char name[SPRITE_NAME_SIZE];
    // Where surface_blit puts the sprite on another surface.
    int32_t x, y;
};

int sprite_load(sprite_record* record);
int sprite_load_slot(const char* name);
uint8_t* sprite_alloc(int slot);
void sprite_grab(int x, int y, uint8_t* buffer, int slot);
void sprite_draw(int x, int y, int slot);
void sprite_draw_buffer(int x, int y, int slot, const uint8_t* buffer);
