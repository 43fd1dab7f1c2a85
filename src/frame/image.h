// The picture store: 194 slots of BMP and IFF pictures with their palettes and pixels.
#pragma once

#include <array>
#include <cstdint>

constexpr int IMAGE_SLOTS = 194;
constexpr int IMAGE_NAME_SIZE = 81;
constexpr int IMAGE_PALETTE_SIZE = 768;
// Larger pictures than this are taken for corrupt files: the screen is 640 by 480.
constexpr int32_t IMAGE_MAX_SIDE = 8192;

enum image_type : int32_t { IMAGE_EMPTY = 0, IMAGE_IFF = 1, IMAGE_BMP = 3 };

enum image_unload_flags : int {
    IMAGE_FREE_ENCODED = 1,
    IMAGE_FREE_PIXELS = 2,
    IMAGE_FREE_SPARE = 4,
    IMAGE_FREE_HEADER = 8,
    IMAGE_FREE_PALETTE = 0x10,
    IMAGE_FREE_PIXELS_IF_ENCODED = 0x100,
    IMAGE_UNLOAD_ALL = 255,
    IMAGE_KEEP_ENCODED = 254,
    IMAGE_KEEP_PIXELS = 253,
    IMAGE_KEEP_PALETTE = 239,
};

struct image_slot {
    uint8_t* header;
    uint8_t* encoded;
    uint8_t* pixels;
    uint8_t* spare;
    uint8_t* palette;
    int32_t width, height;
    int32_t type;
    int32_t index;
    int32_t compression;
    int32_t file_size;
    int32_t encoded_size;
    int32_t pixel_count;
    char name[IMAGE_NAME_SIZE];
    // How the encoded data is laid out: IFF bodies in bit planes, and their plane count and
    // mask plane; BMP rows stored bottom up or top down.
    int32_t planes;
    int32_t masking;
    uint8_t planar;
    uint8_t top_down;
    // Taken with its pixels left on the disc until they are first asked for.
    uint8_t deferred;
};

extern std::array<image_slot, IMAGE_SLOTS> image_slot_table;
extern uint8_t image_store_ready;
// The most slots that have held a picture at once since the store was last reset: how close a
// run came to running out.
extern int32_t image_peak_slots;

void image_reset_slots();
void image_unload_all();
int image_load_image(const char* file_name);
// The same, but a sound BMP's pixels are read only when first asked for (decoded, drawn or
// fetched); its size and palette are there at once, and a damaged head is reported now.
int image_load_image_later(const char* file_name);
int image_slots_in_use();
void image_unload_image(int slot, int flags);
int image_decode(int slot);
void image_decode_to_buffer(int slot, uint8_t* buffer);

int32_t image_get_width(int slot);
int32_t image_get_height(int slot);
uint8_t* image_get_palette(int slot);
uint8_t* image_get_pixels(int slot);
uint8_t* image_get_data(int slot);

// Parses a picture held in memory into a slot (the loader's second half; tests feed it bytes).
void image_read_bmp(image_slot& slot, const uint8_t* data, int32_t size);
void image_read_lbm(image_slot& slot, const uint8_t* data, int32_t size);

// RLE8 as BMP files carry it, rows written from the bottom up into width x height bytes;
// false when a run would leave the picture or the data (the caller reports it).
bool bmp_decode_rle8(const uint8_t* data, int32_t size, uint8_t* pixels, int32_t width, int32_t height);

// Palettes are read into the store's {red, green, blue} form by image_set_palette (palette.h).
