// The flight's two palette pictures: the world palette and its lighter twin for glowing effects.
#include "picture.h"

#include <algorithm>

namespace {

constexpr int CELL_W = 20, CELL_H = 15;

// A chart of every entry, 16 by 16 cells framed in black, so the picture shows the palette it carries.
indexed_picture palette_chart() {
    indexed_picture p;
    p.w = 16 * CELL_W;
    p.h = 16 * CELL_H;
    p.px.assign(static_cast<size_t>(p.w) * p.h, 0);
    for (int e = 0; e < 256; ++e) {
        const int cx = (e % 16) * CELL_W, cy = (e / 16) * CELL_H;
        for (int y = 1; y < CELL_H - 1; ++y)
            for (int x = 1; x < CELL_W - 1; ++x) p.at(cx + x, cy + y) = static_cast<uint8_t>(e);
    }
    return p;
}

// Every colour moved a third of the way towards white; black stays black.
palette_table lightened(const palette_table& base) {
    palette_table out = base;
    for (size_t i = 1; i < out.size(); ++i) {
        auto up = [](uint8_t v) { return static_cast<uint8_t>(std::min(255, v + (255 - v) / 3)); };
        out[i] = {up(base[i].r), up(base[i].g), up(base[i].b)};
    }
    out[0] = {0, 0, 0};
    return out;
}

}  // namespace

void generate_flight_palettes(const mkdata_context& ctx) {
    const indexed_picture chart = palette_chart();
    write_data_file(ctx, "pally.bmp", bmp_bytes(chart, game_palette()));
    write_data_file(ctx, "lightest.bmp", bmp_bytes(chart, lightened(game_palette())));
}
