// The cockpit's per-frame costs on the generated panels: the composite of the front panel at each
// pixel doubling with every element to copy and with none, and the cockpit frame with unchanged
// instruments and in the frame after a panel decode.
#include "cockpit/cockpit.h"
#include "cockpit/instruments.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/screen.h"
#include "view/overlay.h"
#include "view/panels.h"
#include "view/view.h"
#include "view/vo.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <vector>

namespace {

// Built once per process through setup(); ok stays false when the generated game's folder cannot
// be entered, and both benchmarks then skip.
struct cockpit_setup {
    bool ok = false;
    std::vector<uint8_t> picture = std::vector<uint8_t>(static_cast<size_t>(CAMERA0_WIDTH) * CAMERA0_HEIGHT);
    instrument_record record{};
    cockpit_setup() {
        // Every later step runs inside the generated game's folder; without it nothing else is set
        // up.
        if (chdir(TORVANE_GAME_DIR) != 0) return;
        init_memstack();
        image_reset_slots();
        init_vesa();
        view_load_cockpit_views();
        init_cockpit();
        // A fixed byte pattern i * 7 mod 256: pixel 37 gives 259 - 256 = 3.
        for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint8_t>(i * 7);
        camera_pixels_table[0] = picture.data();
        cockpit_panel_index = 0;
        view_decode_panel(0);
        record.instruments_on = 1;
        record.altitude = 12345;
        record.indicated_airspeed = 350;
        record.pitch = 5.0f;
        record.roll = 20.0f;
        // The record lives in the static setup, so this pointer stays valid for the whole process.
        display_pointer_table.instrument = &record;
        vo_view_mode = VIEW_COCKPIT;
        vo_look_azimuth = 0.0f;
        ok = true;
    }
};

// A function-local static: the first benchmark to call this builds the setup, later calls reuse
// it.
cockpit_setup& setup() {
    static cockpit_setup s;
    return s;
}

void BM_OverlayPanel(benchmark::State& state) {
    if (!setup().ok) {
        state.SkipWithError("no generated data");
        return;
    }
    // range(0) is the pixel doubling 0 to 3, range(1) whether every element is marked for copying;
    // ArgsProduct makes the 8 pairs.
    vo_display_detail = static_cast<uint8_t>(state.range(0));
    const bool all = state.range(1) != 0;
    for (auto _ : state) {
        if (all) set_redraw_flags();
        view_overlay_panel();
    }
    // Put back to 0 so the next benchmark starts at no doubling.
    vo_display_detail = 0;
}
BENCHMARK(BM_OverlayPanel)->ArgsProduct({{0, 1, 2, 3}, {0, 1}})->Unit(benchmark::kMicrosecond);

void BM_DrawCockpit(benchmark::State& state) {
    if (!setup().ok) {
        state.SkipWithError("no generated data");
        return;
    }
    const bool redraw = state.range(0) != 0;
    // One untimed draw after the reset, so the timed draws see unchanged instruments.
    instruments_reset_memory();
    draw_cockpit();
    for (auto _ : state) {
        panel_redrawn_flag = redraw ? 1 : 0;
        draw_cockpit();
        // Cleared each iteration, so every draw starts with only panel_redrawn_flag set as chosen.
        clear_redraw_flags();
    }
    panel_redrawn_flag = 0;
}
BENCHMARK(BM_DrawCockpit)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
