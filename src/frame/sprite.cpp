// Sprites: decoded pictures of the picture store stamped onto the back buffer, and the backgrounds under them.
#include "frame/sprite.h"

#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/screen.h"

#include <cstring>

int sprite_load(sprite_record* record) {
    record->name[SPRITE_NAME_SIZE - 1] = '\0';
    const int slot = sprite_load_slot(record->name);
    record->slot = slot;
    record->width = image_get_width(slot);
    record->height = image_get_height(slot);
    record->pixels = image_get_pixels(slot);
    return record->width;
}

int sprite_load_slot(const char* name) {
    const int slot = image_load_image(name);
    image_decode(slot);
    image_unload_image(slot, IMAGE_KEEP_PIXELS);
    return slot;
}

uint8_t* sprite_alloc(int slot) {
    return static_cast<uint8_t*>(cmalloc(static_cast<size_t>(image_get_width(slot)) * image_get_height(slot)));
}

// The background is grabbed and put back whole: with black as a key, black under a sprite
// would not be restored and the sprite would leave a trail over it.
void sprite_grab(int x, int y, uint8_t* buffer, int slot) {
    const int w = image_get_width(slot);
    screen_grab(x, y, buffer, 0, 0, w, image_get_height(slot), w, -1);
}

void sprite_draw(int x, int y, int slot) {
    const int w = image_get_width(slot);
    screen_blit(x, y, image_get_pixels(slot), 0, 0, w, image_get_height(slot), w, 0);
}

void sprite_draw_buffer(int x, int y, int slot, const uint8_t* buffer) {
    const int w = image_get_width(slot);
    screen_blit(x, y, buffer, 0, 0, w, image_get_height(slot), w, -1);
}
