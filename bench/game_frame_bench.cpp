// Whole game frames in the front cockpit view at the game's own detail level, presented into a
// window surface at twice the size: the frame drawn and shown, and the whole pass of the flight
// loop around it. Each writes the scene's last frame as a BMP beside its output (TORVANE_DUMP_DIR,
// or the folder it was started in) and names it in its label.
#include "game_frame.h"

#include "frame/settings.h"
#include "view/view.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct game_frame_setup {
    bool ok = false;
    std::string error, dumps, folder;
    game_frame_setup() {
        const char* dir = std::getenv("TORVANE_DUMP_DIR");
        dumps = dir != nullptr && *dir != '\0' ? dir : std::filesystem::current_path().string();
        folder = (std::filesystem::temp_directory_path() / ("torvane_game_frame_" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(folder);
        ok = game_frame_open(folder, &error);
    }
    ~game_frame_setup() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

game_frame_setup& setup() {
    static game_frame_setup s;
    return s;
}

// Five repetitions, reported as their median and range (besides the mean and spread).
void median_and_range(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
    b->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
    b->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

// Runs `pass` once an iteration from the scene's start, restarting the scene (untimed) every
// GAME_FRAME_SCENE_PASSES passes, then dumps the scene's last frame.
template <typename Pass>
void run_scene(benchmark::State& state, const char* name, Pass pass) {
    game_frame_setup& s = setup();
    if (!s.ok) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    game_frame_restart();
    int passes = 0;
    for (auto _ : state) {
        if (passes == GAME_FRAME_SCENE_PASSES) {
            state.PauseTiming();
            game_frame_restart();
            passes = 0;
            state.ResumeTiming();
        }
        pass(state);
        ++passes;
    }
    // The dump shows the scene's last pass, the frame the test of these benchmarks checks.
    for (; passes < GAME_FRAME_SCENE_PASSES; ++passes) flight_pass();
    const std::string dump = s.dumps + "/" + name + ".bmp";
    state.SetLabel(plat_display_dump(dump.c_str()) ? "last frame " + dump : "no dump written to " + dump);
    state.counters["detail"] = settings_block.detail_level;
}

// The frame of a pass: the world the simulation has just stepped, drawn through the cockpit (the
// 3D view, the head-up display, both displays and the instruments) and presented. The rest of the
// pass runs untimed.
void BM_ViewRenderFrameFullWorld(benchmark::State& state) {
    run_scene(state, "BM_ViewRenderFrameFullWorld", [](benchmark::State& st) {
        st.PauseTiming();
        flight_state_step(0);
        st.ResumeTiming();
        view_render_frame();
        plat_pass_hook();
    });
}
BENCHMARK(BM_ViewRenderFrameFullWorld)->Apply(median_and_range);

// The whole pass of the flight loop: the simulation step of every module, the cockpit's sounds,
// the frame and its presentation.
void BM_ViewRenderFrameFullWorldInCockpit(benchmark::State& state) {
    run_scene(state, "BM_ViewRenderFrameFullWorldInCockpit", [](benchmark::State&) { flight_pass(); });
}
BENCHMARK(BM_ViewRenderFrameFullWorldInCockpit)->Apply(median_and_range);

}  // namespace
