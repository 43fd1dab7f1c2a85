// The cost of one frame of the computer-flown aircraft module: ten aircraft in air combat, five
// against five, each frame one sub-step at 50 frames a second.
#include "forces/ac.h"
#include "formats/acm_writer.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/settings.h"
#include "game/modules.h"
#include "sim/bkp.h"
#include "sim/msg.h"
#include "sim/te.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// One frame at 50 frames a second, 1 / 50 = 0.02 s, used both as the simulation step and as the
// clock's advance after each frame.
constexpr float FRAME = 0.02f;

// Opens in binary mode, replacing any earlier file of that name; when the file cannot be opened
// nothing is written and nothing is reported.
void write(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Ten fighters in two groups of five, 20 nm apart and heading at each other, every one free
// to engage everyone on the other side; flown until all are in the fight.
void furball() {
    // Settings, world tables, modules and message queue are all set from scratch, since each of
    // the benchmark's five repetitions calls this again.
    init_memstack();
    std::memset(&settings_block, 0, sizeof settings_block);
    std::strcpy(settings_block.main_mission_file_name, "cd:bench.mis");
    settings_block.realism_options[13] = 2;
    world_tables = {};
    world_tables.time_compression = 1;
    for (auto& v : world_tables.vm_index) v = 0;
    vm_record& m = world_tables.vm_records[0];
    m.gear_height = 4.4f;
    m.height = 13.3f;
    m.main_gear_half_track = 4.7f;
    register_modules();
    te_module_table_reset();
    msg_queue_init();

    // The folder name carries the process id, so two benchmark processes running at once keep
    // their files apart.
    std::string dir = (std::filesystem::temp_directory_path() / ("torvane_bench_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    write(dir + "/bench.mis", "BENCH\nT\ncaptain\n\n9 0 0\n0\n0\n^\nBench\n#\ncd:bench.own\ncd:bench.acm\n"
                              "cd:bench.sem\ncd:bench.abf\ncd:bench.vmd\n");
    write(dir + "/bench.abf", std::string(4, '\0'));
    std::vector<acm_aircraft> all;
    // Ids 1 to 5 are side 1 at north 0 heading 0; ids 6 to 10 are side 2 at north 120000 heading
    // 180. For id 7: class 6 % 3 = 0, altitude 15000 + 500 * 2 = 16000, east 3000 * 2 = 6000.
    for (int32_t id = 1; id <= 10; ++id) {
        bool blue = id <= 5;
        acm_aircraft a;
        a.id = id;
        a.cls = (id - 1) % 3;
        a.side = blue ? 1 : 2;
        a.speed = 750.0f;
        a.altitude = 15000.0f + 500.0f * static_cast<float>(id % 5);
        a.north = blue ? 0.0 : 120000.0;
        a.east = 3000.0 * static_cast<double>(id % 5);
        a.heading = blue ? 0.0f : 180.0f;
        a.stations = {{3, 2}, {4, 2}, {14, 300}};
        a.fuel = 8000.0f;
        a.route = {{.speed = 750.0f, .north = 60000.0, .east = 6000.0, .altitude = 15000.0f}};
        // Blue aircraft list targets 6 to 10 and red ones 1 to 5, so each targets exactly the five
        // of the other side.
        for (int32_t other = blue ? 6 : 1; other <= (blue ? 10 : 5); ++other) a.targets.push_back(other);
        all.push_back(a);
    }
    write(dir + "/bench.acm", acm_file_bytes(all));
    // The working directory is the temporary folder only while ac_init runs, and the folder is
    // removed right after.
    std::string previous = std::filesystem::current_path().string();
    std::filesystem::current_path(dir);
    ac_init();
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(dir);
    // 3000 untimed frames of 0.02 s are 60 s of flight, stepped in the same order as the timed
    // loop: update, deliver messages due now, advance the clock.
    world_tables.sim_dt = FRAME;
    for (int i = 0; i < 3000; ++i) {
        ac_update();
        msg_dispatch(world_tables.sim_time);
        world_tables.sim_time += FRAME;
    }
}

void BM_AircraftFrameTenInAirCombat(benchmark::State& state) {
    furball();
    int fighting = 0;
    // Counted once after the warm-up and reported as a counter; below 10 means not all ten were
    // fighting at the snapshot.
    for (int k = 0; k < ac_list.count; ++k) fighting += ac_records[k].tactical_mode == AC_TACTICAL_AIR_COMBAT;
    // The state the timed loop changes, saved after the warm-up and put back every 3000 frames.
    const ac_shared_block_record block = ac_shared_block;
    std::vector<ac_record> records(ac_records, ac_records + AC_MAX_AIRCRAFT);
    const world_tables_record world = world_tables;
    int frames = 0;
    for (auto _ : state) {
        ac_update();
        msg_dispatch(world_tables.sim_time);
        world_tables.sim_time += FRAME;
        // Keeps the update's result observable so the compiler cannot drop the call.
        benchmark::DoNotOptimize(ac_records[0].north);
        // Every minute the fight starts again from the same moment, so it never drifts apart.
        if (++frames == 3000) {
            state.PauseTiming();
            ac_shared_block = block;
            std::memcpy(ac_records, records.data(), sizeof ac_records);
            world_tables = world;
            // The queue is restarted with the rest, since the restored clock goes back 60 s.
            msg_queue_init();
            frames = 0;
            state.ResumeTiming();
        }
    }
    state.counters["in_air_combat"] = fighting;
}
// Each of the five repetitions runs the warm-up afresh; only the mean, median and spread are
// reported.
BENCHMARK(BM_AircraftFrameTenInAirCombat)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
