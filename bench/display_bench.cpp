// The screen layer's costs: copying the whole back buffer to the display, and one step of a full-screen fade.
#include "frame/palette.h"
#include "frame/screen.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

void BM_ScreenUpdateFull(benchmark::State& state) {
    init_vesa();
    for (int i = 0; i < SCREEN_BUFFER_SIZE; ++i) screen_back_buffer[i] = static_cast<uint8_t>(i * 7);
    for (auto _ : state) {
        screen_update(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ScreenUpdateFull);

void BM_FadeStep(benchmark::State& state) {
    for (size_t i = 0; i < palette_base.size(); ++i) palette_base[i] = static_cast<uint8_t>(i * 3);
    int percent = 0;
    for (auto _ : state) {
        palette_show_level(percent);
        percent = (percent + 1) % 101;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FadeStep);

}  // namespace
