// The display frame's and the threat display's cost on the generated cockpit: a frame of both
// panel displays whose records did not change (budget 5 us), and the threat scope with every
// slot filled and every lamp lit (budget 20 us), medians on one core.
#include "cockpit/cockpit.h"
#include "cockpit/instruments.h"
#include "cockpit/mfd.h"
#include "cockpit/rwr_display.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/screen.h"
#include "view/overlay.h"
#include "view/panels.h"
#include "view/view.h"
#include "view/vo.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstring>

namespace {

struct frame_setup {
    bool ok = false;
    instrument_record instruments{};
    radar_record radar{};
    stores_record stores{};
    rwr_record rwr{};
    uint8_t left_page = MFD_PAGE_RADAR, right_page = MFD_PAGE_STORES;
    frame_setup() {
        if (chdir(TORVANE_GAME_DIR) != 0) return;
        init_memstack();
        image_reset_slots();
        init_vesa();
        mfd_register_draw_hooks();
        view_load_cockpit_views();
        init_cockpit();
        InitQuo();
        instruments.instruments_on = 1;
        std::memset(&radar, 0, sizeof radar);
        display_pointer_table.instrument = &instruments;
        display_pointer_table.radar = &radar;
        display_pointer_table.stores = &stores;
        display_pointer_table.rwr = &rwr;
        display_pointer_table.mfd_left_page = &left_page;
        display_pointer_table.mfd_right_page = &right_page;
        vo_view_mode = VIEW_COCKPIT;
        cockpit_layout = 1;
        for (int i = 0; i < RWR_OUTER_SECTORS; ++i) rwr.outer_sectors[i] = {static_cast<uint8_t>(i % 11 + 1), 1, 1};
        for (int i = 0; i < RWR_INNER_SECTORS; ++i) rwr.inner_sectors[i] = {static_cast<uint8_t>(i + 1), 1, 1};
        rwr.threat_present = 1;
        rwr.primary_outer = 1;
        rwr.primary_sector = 4;
        rwr.rwr_is_soi = rwr.launch_light = rwr.tone_mode = rwr.test_pattern = rwr.priority_mode = rwr.kind1_present = 1;
        draw_mfds();   // the first frame draws both; the ones measured find nothing changed
        ok = true;
    }
};

// The cockpit once a process; false (and the benchmark marked) when the game is not there.
bool ready(benchmark::State& state) {
    static frame_setup s;
    if (!s.ok) state.SkipWithError("no generated game");
    return s.ok;
}

void BM_DrawMfdsUnchanged(benchmark::State& state) {
    if (!ready(state)) return;
    for (auto _ : state) {
        draw_mfds();
        benchmark::DoNotOptimize(cockpit_redraw_flags.data());
    }
}
BENCHMARK(BM_DrawMfdsUnchanged);

void BM_RwrDisplayDraw(benchmark::State& state) {
    if (!ready(state)) return;
    for (auto _ : state) {
        rwr_display_draw();
        benchmark::DoNotOptimize(screen_back_buffer);
    }
}
BENCHMARK(BM_RwrDisplayDraw);

}  // namespace
