// The cost of one whole simulation frame (te_frame) with every world slot in use: the ownship,
// ten aircraft in air combat, 140 surface entities with 20 sites and 20 moving units searching
// and firing, ten missiles, ten bombs and four gun bursts, at 50 frames a second.
#include "forces/ac.h"
#include "forces/bmb.h"
#include "forces/msl.h"
#include "forces/se.h"
#include "formats/acm_writer.h"
#include "formats/sem_writer.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/settings.h"
#include "game/modules.h"
#include "sim/bkp.h"
#include "sim/msg.h"
#include "sim/te.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Seconds per frame, stored in settings_block.frame_dt by start_world and again by frame before
// each te_frame; at this step the 2000 warm-up frames are 40 simulated seconds and the 3000 timed
// ones 60.
constexpr float FRAME = 0.02f;
constexpr int WARM_UP_FRAMES = 2000;      // the fight joined, the radars locked and their sites cued
constexpr int FRAMES_PER_START = 3000;    // then a minute of it before starting again
// instant1's ownship: over the bay at 15000 ft, heading north at 800 ft/s.
constexpr double OWN_NORTH = 539254.0 + 30000.0, OWN_EAST = 805083.0 - 40000.0;

// Binary mode writes the bytes unchanged, so the CR LF line ends of the mission text reach its
// reader as built here.
void write(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Reads a whole file from the game directory given by TORVANE_GAME_DIR, in binary, into a string.
std::string game_file(const std::string& relative) {
    std::ifstream in(fs::path(TORVANE_GAME_DIR) / relative, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Five against five around the ownship, everyone free to engage the other side.
std::vector<acm_aircraft> fighters() {
    // Ids 1 to 5 are side 1 and ids 6 to 10 side 2; cls cycles 0, 1, 2 over them.
    std::vector<acm_aircraft> all;
    for (int32_t id = 1; id <= 10; ++id) {
        bool ours = id <= 5;
        acm_aircraft a;
        a.id = id;
        a.model = ours ? 3 : 103;
        a.cls = (id - 1) % 3;
        a.side = ours ? 1 : 2;
        a.speed = 750.0f;
        // Heights follow id % 5, so id 1 and id 6 both fly at 14500 ft and 3000 ft east, and ids 5
        // and 10 at 14000 ft, east offset 0: each pair meets head on.
        a.altitude = 14000.0f + 500.0f * static_cast<float>(id % 5);
        // Side 1 starts 10000 ft south of the ownship heading north and side 2 40000 ft north
        // heading south, so they close from 50000 ft apart.
        a.north = OWN_NORTH + (ours ? -10000.0 : 40000.0);
        a.east = OWN_EAST + 3000.0 * static_cast<double>(id % 5);
        a.heading = ours ? 0.0f : 180.0f;
        a.stations = {{3, 2}, {4, 2}, {14, 300}};
        a.chaff = a.flares = 20;
        a.fuel = 8000.0f;
        a.route = {{.speed = 750.0f, .north = OWN_NORTH + 20000.0, .east = OWN_EAST, .altitude = 15000.0f}};
        // Only side 2 lists the ownship, slot 0, ahead of fighters 1 to 5; side 1 lists 6 to 10.
        if (!ours) a.targets.push_back(0);
        for (int32_t other = ours ? 6 : 1; other <= (ours ? 10 : 5); ++other) a.targets.push_back(other);
        all.push_back(a);
    }
    return all;
}

// 100 targets, 20 sites (a radar cueing every fourth) and 20 armed units on loops, within
// reach of the fight.
sem_file ground_forces() {
    sem_file f;
    // Ids go on from the fighters: targets take 11 to 110, sites 111 to 130, units 131 to 150.
    int32_t id = 11;
    for (int i = 0; i < 100; ++i, ++id)
        f.statics.push_back({{.id = id, .model = 401 + i % 30, .north = OWN_NORTH + 1500.0 * (i % 10),
                              .east = OWN_EAST - 20000.0 + 1500.0 * (i / 10)}});
    const std::vector<int32_t> targets = {0, 1, 2, 3, 4, 5};
    // Holds the id of the latest radar; since i = 0 is a radar, each weapon site links to the
    // radar opening its group of four, e.g. sites 112 to 114 link to 111.
    int32_t radar = 0;
    for (int i = 0; i < 20; ++i, ++id) {
        sem_site s;
        s.e = {.id = id, .model = i % 4 == 0 ? 405 : 406, .north = OWN_NORTH + 8000.0 * (i % 5),
               .east = OWN_EAST + 25000.0 + 6000.0 * (i / 5)};
        if (i % 4 == 0) {
            radar = id;
            s.cls = 10;
            s.d = {.state = 2, .site_type = 5, .weapon_kind = 0, .rounds = 0, .targets = targets};
        } else {
            // Odd i gives state 1 and even i state 2; site_type and weapon_kind run 2, 3, 4
            // between radars.
            s.d = {.state = i % 2 ? 1 : 2, .site_type = 1 + i % 4, .weapon_kind = 1 + i % 4, .rounds = 400,
                   .linked = {radar}, .targets = targets};
        }
        f.sites.push_back(s);
    }
    for (int i = 0; i < 20; ++i, ++id) {
        double n = OWN_NORTH - 15000.0 + 2000.0 * (i % 5), e = OWN_EAST - 10000.0 + 2000.0 * (i / 5);
        sem_unit u{.e = {.id = id, .model = 437 + i % 6, .north = n, .east = e}};
        u.d = {.state = 2, .site_type = 4, .weapon_kind = 4, .rounds = 5000, .targets = targets};
        // Four waypoints around a rectangle 1200 ft north by 1000 ft east, the last back at the
        // unit's start.
        u.route = {{60.0f, n + 1200.0, e}, {100.0f, n + 1200.0, e + 1000.0}, {160.0f, n, e + 1000.0}, {200.0f, n, e}};
        f.units.push_back(u);
    }
    return f;
}

// Ten missiles and ten bombs on their way, launched through the queue as the modules launch
// them: sites at the fighters, fighters at the ownship, bombs from fighters on the targets.
void launch_weapons() {
    for (int i = 0; i < 10; ++i) {
        msl_launch_payload m{};
        // The first five are launched by sites 112 to 116 at fighters 1 to 5 with kinds 8, 9, 10,
        // 8, 9; the other five by fighters 6 to 10 from station 4 at the ownship.
        m.kind = static_cast<uint8_t>(i < 5 ? 8 + i % 3 : 1 + i % 4);
        m.station = i < 5 ? -1 : 4;
        m.launcher = i < 5 ? 112 + i : 6 + i % 5;
        m.target = i < 5 ? 1 + i : 0;
        msg_post(MODULE_MSL, 1, MSG_NOW, &m, sizeof m);
        int32_t bomb[5] = {1 + i % 5, 4, 6 + i % 5, 11 + i, 207 + i % 5};
        msg_post(MODULE_BMB, 1, MSG_NOW, bomb, sizeof bomb);
    }
    // Delivers the queued launches now, so msl_list can be checked on the next line.
    msg_dispatch(world_tables.sim_time);
    // The stand-in missile module keeps no list: give its readers one to look through.
    if (msl_list.count == 0) {
        msl_list.count = MSL_MAX_IN_FLIGHT;
        for (int i = 0; i < MSL_MAX_IN_FLIGHT; ++i) {
            // Slots run down from 170, each missile placed 15000 ft south of its target with the
            // same launcher and target as the posted launches.
            int32_t slot = 170 - i;
            msl_list.entity[i] = slot;
            msl_list.target[i] = i < 5 ? 1 + i : 0;
            msl_list.launcher[i] = i < 5 ? 112 + i : 6 + i % 5;
            world_tables.entity_class[slot] = ENTITY_MISSILE;
            world_tables.entity_state[slot] = 1;
            world_tables.entity_vm_id[slot] = i < 5 ? 300 : 201;
            world_tables.entity_position[slot] = world_tables.entity_position[msl_list.target[i]];
            world_tables.entity_position[slot].north -= 15000.0;
        }
    }
}

void bursts() {
    // Four bursts every frame, fighters 1 to 4 firing at fighters 6 to 9.
    for (int32_t shooter = 1; shooter <= 4; ++shooter) {
        int32_t burst[4] = {1, shooter, shooter + 5, 2};
        msg_post(MODULE_GUN, 1, MSG_NOW, burst, sizeof burst);
    }
}

void frame() {
    settings_block.frame_dt = FRAME;
    bursts();
    te_frame();
}

void start_world() {
    // Every global the frame touches is reset here, before modules register, so a restart begins
    // from the same state as the first start.
    init_memstack();
    std::memset(&settings_block, 0, sizeof settings_block);
    std::strcpy(settings_block.main_mission_file_name, "cd:bench.mis");
    std::strcpy(settings_block.save_file_path, "bench.sav");
    settings_block.frame_dt = FRAME;
    settings_block.realism_options[13] = 2;
    settings_block.realism_options[14] = 2;
    settings_block.typematic_rate = 15.0f;
    settings_block.typematic_delay = 0.5f;
    world_tables = {};
    msl_list = {};
    register_modules();
    te_module_table_reset();
    restore_saved_mission_flag = 0;

    // The process id in the folder name keeps concurrent runs from writing over each other's
    // files.
    fs::path dir = fs::temp_directory_path() / ("torvane_world_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    write(dir / "bench.mis", "BENCH\r\nI\r\ncaptain\r\n\r\n12 0 0\r\n0\r\n0\r\n^\r\nBench\r\n#\r\ncd:bench.own\r\n"
                             "cd:bench.acm\r\ncd:bench.sem\r\ncd:bench.abf\r\ncd:bench.vmd\r\n");
    write(dir / "bench.own", game_file("theater/tvx/instant1.own"));
    write(dir / "bench.abf", game_file("theater/tvx/tvx.abf"));
    write(dir / "bench.vmd", game_file("theater/tvx/tvx.vmd"));
    write(dir / "bench.acm", acm_file_bytes(fighters()));
    write(dir / "bench.sem", sem_file_bytes(ground_forces()));
    fs::path previous = fs::current_path();
    // te_init_all reads the mission's files while the folder is current; all files are closed
    // before leaving the folder and removing it.
    fs::current_path(dir);
    te_init_all();
    file_close_all();
    fs::current_path(previous);
    fs::remove_all(dir);
    // Warm-up runs first so the timed frames see engaged fighters and cued sites, then the weapons
    // are put in flight.
    for (int i = 0; i < WARM_UP_FRAMES; ++i) frame();
    launch_weapons();
}

// Every 3000 frames the world is rebuilt with timing paused, so setup and warm-up are not counted
// and the timed frames always come from the same part of the fight.
void BM_WorldFrameAllSlots(benchmark::State& state) {
    start_world();
    int frames = 0;
    for (auto _ : state) {
        frame();
        benchmark::DoNotOptimize(world_tables.sim_time);
        if (++frames == FRAMES_PER_START) {
            state.PauseTiming();
            start_world();
            frames = 0;
            state.ResumeTiming();
        }
    }
    // The counters describe the world left after the last timed frame: slots with a class,
    // fighters in air combat, and sites at search state or above.
    int used = 0, fighting = 0, searching = 0;
    for (int slot = 0; slot < ENTITY_SLOTS; ++slot) used += world_tables.entity_class[slot] != 0;
    for (int k = 0; k < ac_list.count; ++k) fighting += ac_records[k].tactical_mode == AC_TACTICAL_AIR_COMBAT;
    for (const se_threat_site_record& s : se_threat_site_records) searching += s.state >= SE_STATE_SEARCH;
    state.counters["slots_used"] = used;
    state.counters["in_air_combat"] = fighting;
    state.counters["sites_searching_or_firing"] = searching;
}
BENCHMARK(BM_WorldFrameAllSlots)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
