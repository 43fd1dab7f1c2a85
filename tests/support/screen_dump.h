// The screen dumps a headless run writes (TORVANE_DUMP_DIR): 640 by 480 8-bit BMPs, read back
// top row first.
#pragma once

#include "support.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// A dump's pixels as palette indices, 640 wide, with ok false when the file could not be read as
// such.
struct screen_dump {
    static constexpr int W = 640, H = 480;
    std::vector<uint8_t> px;   // top row first
    bool ok = false;
    // x must lie in 0..639 and y in 0..479, and px must be filled (ok true): there is no bounds
    // check.
    uint8_t at(int x, int y) const { return px[static_cast<size_t>(y * W + x)]; }
};

inline screen_dump read_screen_dump(const std::string& path) {
    screen_dump p;
    const std::string b = read_file(path);
    // 54 bytes is the 14-byte BMP file header plus the 40-byte info header.
    if (b.size() < 54) return p;
    uint32_t offset;
    int32_t w, h;
    std::memcpy(&offset, b.data() + 10, 4);
    std::memcpy(&w, b.data() + 18, 4);
    std::memcpy(&h, b.data() + 22, 4);
    // A negative height marks rows stored top row first. A width of exactly 640 is a multiple of
    // 4, so rows carry no padding.
    if (w != screen_dump::W || std::abs(h) != screen_dump::H || offset + static_cast<size_t>(w) * screen_dump::H > b.size())
        return p;
    p.px.resize(static_cast<size_t>(w) * screen_dump::H);
    for (int y = 0; y < screen_dump::H; ++y) {
        // With a positive height the file stores the bottom row first, so y = 0 reads file row
        // 479.
        const int row = h > 0 ? screen_dump::H - 1 - y : y;
        std::memcpy(&p.px[static_cast<size_t>(y * w)], b.data() + offset + static_cast<size_t>(row) * w, static_cast<size_t>(w));
    }
    p.ok = true;
    return p;
}

// The colours a dump's palette entries stand for.
struct screen_dump_palette {
    uint8_t rgb[256][3] = {};
};

inline screen_dump_palette read_screen_dump_palette(const std::string& path) {
    const std::string b = read_file(path);
    screen_dump_palette p;
    uint32_t header = 0, used = 0;
    if (b.size() < 54) return p;
    std::memcpy(&header, b.data() + 14, 4);
    std::memcpy(&used, b.data() + 46, 4);
    // In a BMP, zero colours used means the full 256.
    if (used == 0) used = 256;
    if (used > 256 || 14 + header + 4 * used > b.size()) return p;
    for (uint32_t i = 0; i < used; ++i)
        for (int c = 0; c < 3; ++c) p.rgb[i][c] = static_cast<uint8_t>(b[14 + header + 4 * i + 2 - static_cast<uint32_t>(c)]);
    return p;
}
