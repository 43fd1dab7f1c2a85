// Picture files as the program reads them: 8-bit and 24-bit BMPs (plain or run-length coded)
// and IFF pictures (chunky or planar, plain or ByteRun1).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct rgb8 {
    uint8_t r, g, b;
};
using palette_table = std::array<rgb8, 256>;

// Entry i is {i, i, i}: a picture's indices read back as their own grey levels.
palette_table grey_palette();

struct bmp8_options {
    bool rle8 = false;             // run-length coded body, rows ended and the picture closed
    uint32_t header_size = 40;     // 12 writes the OS/2 core header and 3-byte palette entries
    // The compression field as written, whatever the body is (a file that says more than it
    // holds); -1 writes what the body is.
    int32_t compression_field = -1;
};

// An 8-bit BMP: pixels hold one palette index each, the top row first; rows go bottom up,
// padded to four bytes.
std::string bmp8_bytes(int32_t width, int32_t height, const std::vector<uint8_t>& pixels, const palette_table& palette,
                       const bmp8_options& options = {});
// A 24-bit BMP of the pixels, the top row first.
std::string bmp24_bytes(int32_t width, int32_t height, const std::vector<rgb8>& pixels);

// The pixels f(x, y) gives, the top row first.
template <typename T, typename F>
std::vector<T> pixels_of(int32_t width, int32_t height, F f) {
    std::vector<T> out;
    out.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) out.push_back(static_cast<T>(f(x, y)));
    return out;
}

// An IFF picture of eight bit planes ("ILBM") or chunky pixels ("PBM "), ByteRun1 when asked.
std::string ilbm_bytes(int32_t width, int32_t height, const std::vector<uint8_t>& pixels, const palette_table& palette,
                       bool planar, bool byterun1);
