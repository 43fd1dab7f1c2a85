// Texture image files: lookup by name, the BMP and Sun raster readers, and resampling to the texture size.
#pragma once

#include "kit3d/kit3d.h"

#include <cstdint>
#include <cstdio>

// Reading options: resample to the texture size (4); values 1 and 2 exclude each other.
constexpr int32_t TEXIMAGE_RESAMPLE = 4;
// Reader modes.
constexpr int32_t TEXIMAGE_MODE_RESAMPLE = 1, TEXIMAGE_MODE_FLIP = 2, TEXIMAGE_MODE_SWAP = 4;
// A BMP read only as far as telling whether it reads: a 24-bit image kept at its size (the rows
// read straight, as every texture of the data set is) is not read past its header, the file's
// length checked against its rows instead; the image then has its size and depth but no pixels.
constexpr int32_t TEXIMAGE_MODE_PROBE = 8;
constexpr int32_t TEXIMAGE_SIDE_MAX = 8192;

image_record* teximage_read_file(const char* name, int32_t options);
// Whether the image file reads as teximage_read_file reads it, with its width and height, at the
// least cost (TEXIMAGE_MODE_PROBE); false with the kit's error recorded.
bool teximage_probe_file(const char* name, int32_t options, int32_t* width, int32_t* height);
// The picture in an open stream (a BMP or a Sun raster, by its first bytes), as read_file reads it.
image_record* teximage_read_stream(FILE* file, int32_t options);
const char* teximage_find_file(const char* name);
// (width * 65536 + height) on success, 0 on failure.
int32_t teximage_read_bmp(FILE* file, image_record* image, int32_t mode);
int32_t teximage_read_sun_raster(FILE* file, image_record* image, int32_t mode);
bool teximage_unpack_row(uint8_t* row, int32_t width, int32_t bits, image_record* image, int32_t mode);
bool teximage_store_row(const uint8_t* row, int32_t width, int32_t height, int32_t index, image_record* image, int32_t mode);
bool teximage_convert_store_row(uint8_t* row, int32_t width, int32_t bits, int32_t height, int32_t index,
                                image_record* image, int32_t mode);
bool teximage_swap_bytes(void* data, size_t size, int32_t item_size);
bool teximage_read_swapped(FILE* file, void* data, size_t size, int32_t item_size);
bool teximage_write_swapped(FILE* file, void* data, size_t size, int32_t item_size);
