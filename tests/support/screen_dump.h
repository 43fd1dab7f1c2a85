// The screen dumps a headless run writes (TORVANE_DUMP_DIR): 640 by 480 8-bit BMPs, read back
// top row first.
#pragma once

#include "support.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

struct screen_dump {
    static constexpr int W = 640, H = 480;
    std::vector<uint8_t> px;   // top row first
    bool ok = false;
    uint8_t at(int x, int y) const { return px[static_cast<size_t>(y * W + x)]; }
};

inline screen_dump read_screen_dump(const std::string& path) {
    screen_dump p;
    const std::string b = read_file(path);
    if (b.size() < 54) return p;
    uint32_t offset;
    int32_t w, h;
    std::memcpy(&offset, b.data() + 10, 4);
    std::memcpy(&w, b.data() + 18, 4);
    std::memcpy(&h, b.data() + 22, 4);
    if (w != screen_dump::W || std::abs(h) != screen_dump::H || offset + static_cast<size_t>(w) * screen_dump::H > b.size())
        return p;
    p.px.resize(static_cast<size_t>(w) * screen_dump::H);
    for (int y = 0; y < screen_dump::H; ++y) {
        const int row = h > 0 ? screen_dump::H - 1 - y : y;
        std::memcpy(&p.px[static_cast<size_t>(y * w)], b.data() + offset + static_cast<size_t>(row) * w, static_cast<size_t>(w));
    }
    p.ok = true;
    return p;
}
