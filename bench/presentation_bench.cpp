// Showing a frame in the window: palette lookup, whole-number scaling and the window's update,
// into a window surface on SDL's dummy driver (memory, as an offscreen window's).
#include "platform/internal.h"
#include "platform/platform.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace plat_internal;

namespace {

bool open_offscreen_window(int scale) {
    setenv("TORVANE_HEADLESS", "1", 0);
    plat_init();
    plat_display_close();
    if (!display_open_window(scale)) return false;
    plat_display_open();
    uint8_t* memory = plat_display_memory();
    for (int i = 0; i < PLAT_SCREEN_W * PLAT_SCREEN_H; ++i) memory[i] = static_cast<uint8_t>(i * 7 + i / 640);
    uint8_t rgb6[768];
    for (int i = 0; i < 768; ++i) rgb6[i] = static_cast<uint8_t>(i % 64);
    plat_dac_write(0, 256, rgb6);
    return true;
}

// The conversion, the scaling and the update of the window's surface.
void BM_PresentToWindowSurface(benchmark::State& state) {
    if (!open_offscreen_window(static_cast<int>(state.range(0)))) {
        state.SkipWithError("no window on the dummy driver");
        return;
    }
    display_show_in_window(0, PLAT_SCREEN_H);
    for (auto _ : state) display_show_in_window(0, PLAT_SCREEN_H);
    plat_display_close();
}
BENCHMARK(BM_PresentToWindowSurface)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A whole present as a retrace makes it when the frame changed: the comparison with what is
// shown, the copy kept of it, then the window.
void BM_PresentChangedFrame(benchmark::State& state) {
    if (!open_offscreen_window(2)) {
        state.SkipWithError("no window on the dummy driver");
        return;
    }
    uint8_t* memory = plat_display_memory();
    uint8_t n = 0;
    for (auto _ : state) {
        memory[320 * 640 + 320] = ++n;
        plat_display_present();
    }
    plat_display_close();
}
BENCHMARK(BM_PresentChangedFrame)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
