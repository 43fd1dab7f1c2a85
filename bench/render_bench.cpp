// Renders the two measured scenes: a full view of textured ground with a dozen models, and a
// crowd of small models from near to far.
#include "render_scenes.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

namespace {

struct scenes {
    bench_scene ground, crowd;
    scenes() {
        if (chdir(TORVANE_GAME_DIR) != 0 || !bench_scenes_open()) return;
        ground = bench_scene_ground();
        crowd = bench_scene_crowd();
    }
};

const scenes& the_scenes() {
    static scenes s;
    return s;
}

// Share of the frame that differs from the cleared background.
double drawn_share(const bench_scene& s) {
    const uint8_t* p = rw_raster_pixels(rw_camera_raster(s.camera));
    // The clear colour is the device's black; whatever differs was drawn.
    const uint8_t background = rw_device_match(0, 0, 0);
    int drawn = 0;
    for (int i = 0; i < 640 * 480; ++i) drawn += p[i] != background;
    return drawn / (640.0 * 480.0);
}

void run(benchmark::State& state, const bench_scene& s) {
    if (!s.ok) {
        state.SkipWithError("the generated data set is missing");
        return;
    }
    for (auto _ : state) {
        bench_scene_draw(s);
        benchmark::DoNotOptimize(rw_raster_pixels(rw_camera_raster(s.camera))[1000]);
    }
    double share = drawn_share(s);
    state.counters["drawn_share"] = share;
    state.counters["drawn_pixels_per_second"] =
        benchmark::Counter(share * 640.0 * 480.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["polygons"] = s.polygons;
    state.counters["polygons_per_second"] =
        benchmark::Counter(static_cast<double>(s.polygons) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void BM_RenderFrame(benchmark::State& state) { run(state, the_scenes().ground); }
void BM_RenderCrowd(benchmark::State& state) { run(state, the_scenes().crowd); }

BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RenderCrowd)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
