// The scorekeeper's frame: timing every shot still in the air, with a full log of 100.
#include "control_center/skp.h"
#include "control_center/skp_internal.h"
#include "sim/bkp.h"

#include <benchmark/benchmark.h>

namespace {

void BM_SkpUpdateFullLog(benchmark::State& state) {
    world_tables = {};
    world_tables.sim_dt = 0.02f;
    skp_init();
    for (int i = 0; i < SHOT_LOG_MAX; ++i) {
        const int32_t shot[3] = {0, 5, 150};
        skp_handle_message(SKP_CODE_SHOT, shot);
    }
    for (auto _ : state) {
        skp_update();
        benchmark::DoNotOptimize(skp_state.shots[SHOT_LOG_MAX - 1].time_of_flight);
    }
}
BENCHMARK(BM_SkpUpdateFullLog)->Repetitions(9)->ReportAggregatesOnly(true);

}  // namespace
