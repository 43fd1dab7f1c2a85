// The monochrome monitor's refresh, run every third frame: erase, redraw a page, flip.
#include "busy_records.h"
#include "platform/platform.h"
#include "sim/bkp.h"
#include "view/mono.h"
#include "view/vo.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// The third argument of 1 overwrites any existing value. Every benchmark calls this before
// touching the monitor, so each one starts from a fresh mono_init.
void start_card() {
    setenv("TORVANE_MONO", "1", 1);
    setenv("TORVANE_HEADLESS", "1", 1);
    mono_init();
}

void BM_RefreshRadar(benchmark::State& state) {
    start_card();
    // Built once, outside the timed loop, so only the erase, draw and flip are measured.
    const radar_record radar = busy_radar();
    for (auto _ : state) {
        // Erases whatever the page recorded in mono_state[MONO_DRAWN_PAGE] left on the monitor,
        // before the next page is drawn.
        mono_erase_dirty(mono_state[MONO_DRAWN_PAGE]);
        mono_page_radar(radar, MONO_SET);
        mono_flip();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RefreshRadar)->Unit(benchmark::kMicrosecond);

void BM_RefreshStores(benchmark::State& state) {
    start_card();
    const stores_record stores = busy_stores();
    for (auto _ : state) {
        mono_erase_dirty(mono_state[MONO_DRAWN_PAGE]);
        mono_page_stores(stores, MONO_SET);
        mono_flip();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RefreshStores)->Unit(benchmark::kMicrosecond);

// The VIEW page following an aircraft other than the ownship: every line filled.
void BM_RefreshView(benchmark::State& state) {
    start_card();
    // Static, so the pointers stored in display_pointer_table below stay valid after this function
    // returns.
    static instrument_record instruments{};
    static hud_record hud{};
    hud.compression_factor = 2;
    display_pointer_table.instrument = &instruments;
    display_pointer_table.hud = &hud;
    vo_mono_view_info = 1;
    vo_view_mode = VIEW_CHASE;
    // Entity 4 is the tracked aircraft. It is given a side different from entity 0's, a position
    // and a forward speed, so the page has values to show.
    vo_tracked_entity = 4;
    world_tables.entity_side[4] = 2;
    world_tables.entity_side[0] = 1;
    world_tables.entity_position[4] = {52000.0, -31000.0, -12000.0f};
    world_tables.entity_velocity[4][0] = 700.0f;
    for (auto _ : state) {
        mono_erase_dirty(mono_state[MONO_DRAWN_PAGE]);
        mono_page_view(MONO_SET);
        mono_flip();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RefreshView)->Unit(benchmark::kMicrosecond);

}  // namespace
