// The map page's per-frame costs on the generated moving map: the small display's window around a
// moving ownship, and the same window enlarged for the single large display.
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/screen.h"
#include "maps/map.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <vector>

namespace {

struct map_setup {
    bool ok = false;
    map_setup() {
        if (chdir(TORVANE_GAME_DIR) != 0) return;
        init_memstack();
        image_reset_slots();
        init_vesa();
        map_reset();
        // A route across several tiles, so the picture is of a mission's size.
        map_add_object({4.2 * MAP_CELL_FEET, 3.3 * MAP_CELL_FEET, 45.0f, MAP_KIND_OWNSHIP, 1, 0});
        map_add_object({7.6 * MAP_CELL_FEET, 8.1 * MAP_CELL_FEET, 0.0f, 406, 2, 1});
        load_MMD_TILES();
        ok = true;
    }
};

map_setup& setup() {
    static map_setup s;
    return s;
}

// The ownship moves a little every frame, as in flight.
struct track {
    double east = 3.3 * MAP_CELL_FEET, north = 4.2 * MAP_CELL_FEET;
    void step() {
        east += 900.0;
        north += 700.0;
        if (east > 8.0 * MAP_CELL_FEET) east = 3.3 * MAP_CELL_FEET;
        if (north > 8.0 * MAP_CELL_FEET) north = 4.2 * MAP_CELL_FEET;
    }
};

// The page's window every frame; the large display enlarges it into the back buffer too.
void map_page(benchmark::State& state, bool large) {
    if (!setup().ok) {
        state.SkipWithError("no generated data");
        return;
    }
    std::vector<uint8_t> window(MMD_SIDE * MMD_SIDE);
    track t;
    for (auto _ : state) {
        mmd_draw(window.data(), t.east, t.north);
        if (large) mmd_draw_large(window.data(), screen_back_buffer);
        t.step();
        benchmark::ClobberMemory();
    }
}

void BM_MapPageSmall(benchmark::State& state) { map_page(state, false); }
BENCHMARK(BM_MapPageSmall);

void BM_MapPageLarge(benchmark::State& state) { map_page(state, true); }
BENCHMARK(BM_MapPageLarge);

}  // namespace
