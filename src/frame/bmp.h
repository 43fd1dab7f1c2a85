// BMP records for the pictures read outside the picture store, and numbered screenshots.
#pragma once

#include <cstdint>
#include <cstdio>

constexpr int BMP_HEADER_BYTES = 54;
constexpr int BMP_PALETTE_BYTES = 1024;
constexpr const char* SCREENSHOT_TEMPLATE = "cd:shots\\demo.dat";
constexpr const char* SCREENSHOT_COUNTER = "hd:shots\\demo.inf";
constexpr const char* SCREENSHOT_PREFIX = "hd:shots\\shot";

struct bmp_record {
    uint8_t header[BMP_HEADER_BYTES];   // the file's first 54 bytes as they are
    uint8_t* palette;                   // 256 x {blue, green, red, 0}
    uint8_t* pixels;                    // width x height, top row first
    int32_t pixel_count;
};

int bmp_read(const char* file_name, bmp_record* record);
void read_src_BMP_headers(FILE* stream, bmp_record* record);
void bmp_free(bmp_record* record);
void bmp_draw(int x, int y, const bmp_record* record, int key);
int32_t bmp_width(const bmp_record* record);
int32_t bmp_height(const bmp_record* record);

// False when the picture could not be written (the disc refused it, or every number is taken).
bool save_screenshot();
void dac_to_bmp_palette(const uint8_t* dac, uint8_t* destination);
