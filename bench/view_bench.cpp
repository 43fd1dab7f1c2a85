// The flight view's costs on the sample theater: a whole frame at 1000 and 20000 ft, the work
// around the rasteriser (terrain drive, queue and sort), and visual output's update with full records.
#include "cockpit/cockpit.h"
#include "control_center/theater.h"
#include "forces/ac.h"
#include "forces/msl.h"
#include "forces/se.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/palette.h"
#include "frame/screen.h"
#include "frame/settings.h"
#include "game/modules.h"
#include "maps/map.h"
#include "ownship/gun.h"
#include "platform/platform.h"
#include "sim/bkp.h"
#include "sim/os_public.h"
#include "sim/terrain.h"
#include "sim/vmdb.h"
#include "view/effects.h"
#include "view/group.h"
#include "view/group_draw.h"
#include "view/objects.h"
#include "view/panels.h"
#include "view/render.h"
#include "view/terrain_draw.h"
#include "view/view.h"
#include "view/vo.h"
#include "view/world_objects.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <vector>

namespace {

// Over the coastal plain north-west of the home base, heading north-east.
constexpr double NORTH = 573000.0, EAST = 765000.0;
constexpr float HEADING = 0.7f;

struct view_setup {
    bool ok = false;
    view_setup() {
        if (chdir(TORVANE_GAME_DIR) != 0) return;
        // Headless, on a virtual clock: the retrace waits of the present step take no real time.
        setenv("TORVANE_HEADLESS", "1", 0);
        plat_init();
        const char* script = "/tmp/torvane_view_bench.script";
        if (FILE* f = std::fopen(script, "w")) {
            std::fputs("100000000 close\n", f);
            std::fclose(f);
        }
        plat_load_input_script(script);
        init_memstack();
        image_reset_slots();
        settings_load(0);
        settings_block.detail_level = 0;
        settings_block.weather = 0;
        std::snprintf(settings_block.main_mission_file_name, sizeof settings_block.main_mission_file_name, "%s",
                      "cd:theater\\tvx\\instant1.mis");
        alloc_path_buffers();
        std::snprintf(path_buffers[0], PATH_BUFFER_SIZE, "%s", "cd:theater\\tvx\\tvx.grp");
        std::snprintf(path_buffers[1], PATH_BUFFER_SIZE, "%s", "cd:theater\\tvx\\tiles0.grp");
        std::snprintf(object_list_file_name, sizeof object_list_file_name, "%s", "cd:theater\\tvx\\tvx.obj");
        init_vesa();
        // Loaded at start-up as the program does, so a frame composites the cockpit over the world.
        view_load_cockpit_views();
        init_cockpit();
        world_tables = {};
        world_tables.time_compression = 1;
        world_tables.entity_class[0] = ENTITY_OWNSHIP;
        world_tables.entity_state[0] = 1;
        os_public = {};
        os_public.nav.nav_time_of_day = 11 * 3600;
        place(1000.0f);
        vo_init();
        group_select_needed();
        render_init();
        group_reset_tables();
        // The moving map's tiles follow the ownship the mission plotted.
        map_reset();
        map_add_object({NORTH, EAST, 0.0f, MAP_KIND_OWNSHIP, 1, 0});
        // Every terrain cell loaded, as many as a route across the whole theater would flag.
        terrain_load_height_field();
        const terrain_grid_size grid = terrain_grid(0);
        for (int x = -1; x < grid.columns - 1; ++x)
            for (int y = -1; y < grid.rows - 1; ++y) group_flag_map_cell(x, y);
        // The view opens and draws the maps and the cockpit as a flight does, and the executive
        // steps the modules the top-level run hands it.
        register_modules();
        cockpit_register_view_hooks();
        view_open();
        ground_lights_build();
        image_set_palette(flight_palette_slot);
        vo_update();
        view_render_frame();
        view_render_frame();
        ok = true;
    }
    static void place(float altitude) {
        world_tables.entity_position[0] = {NORTH, EAST, -altitude};
        world_tables.entity_attitude[0][0] = HEADING;
        float* m = os_public.os_attitude_matrix;
        m[0] = std::cos(HEADING), m[1] = std::sin(HEADING), m[2] = 0.0f;
        m[3] = -std::sin(HEADING), m[4] = std::cos(HEADING), m[5] = 0.0f;
        m[6] = 0.0f, m[7] = 0.0f, m[8] = 1.0f;
    }
};

view_setup& setup() {
    static view_setup s;
    return s;
}

void BM_ViewRenderFrame(benchmark::State& state) {
    if (!setup().ok) {
        state.SkipWithError("the generated data set is missing");
        return;
    }
    view_setup::place(static_cast<float>(state.range(0)));
    vo_update();
    for (auto _ : state) {
        view_render_frame();
        benchmark::DoNotOptimize(camera_pixels_table[0][320 * 640]);
    }
    state.counters["queued"] = group_draw_list.item_count;
}
BENCHMARK(BM_ViewRenderFrame)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Camera 0's frame without the rasteriser: the terrain drive, the ground lights, the queue and
// the sorted flush order.
void BM_ViewQueueAndSort(benchmark::State& state) {
    if (!setup().ok) {
        state.SkipWithError("the generated data set is missing");
        return;
    }
    view_setup::place(static_cast<float>(state.range(0)));
    vo_update();
    static draw_item* order[GROUP_DRAW_ITEMS + 3];
    int drawn = 0;
    for (auto _ : state) {
        group_begin_camera(view_camera_handle[0], 0);
        view_set_camera(cockpit_panel_index, 0, CAMERA_MAIN);
        terrain_update(CAMERA_MAIN, 0, view_camera_handle[0]);
        ground_lights_draw(CAMERA_MAIN);
        drawn = group_flush_order(CAMERA_MAIN, order, GROUP_DRAW_ITEMS + 3);
        group_end_camera(0);
        benchmark::DoNotOptimize(order[0]);
    }
    state.counters["drawn"] = drawn;
}
BENCHMARK(BM_ViewQueueAndSort)->Arg(1000)->Arg(20000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Visual output's update with every record in use: eleven aircraft with trails, 140 ground
// sites, twenty weapons with trails and four bursts of forty rounds.
void BM_VoUpdateFull(benchmark::State& state) {
    if (!setup().ok) {
        state.SkipWithError("the generated data set is missing");
        return;
    }
    ac_list.count = AC_MAX_AIRCRAFT;
    for (int k = 0; k < AC_MAX_AIRCRAFT; ++k) ac_list.entity[k] = 1 + k;
    se_list.count = SE_MAX_ENTITIES;
    for (int k = 0; k < SE_MAX_ENTITIES; ++k) se_list.entity[k] = 11 + (k % 140);
    vo_init();
    world_tables.sim_time = 1.0f;
    for (int i = 0; i < VO_AIRCRAFT_MAX; ++i) {
        vo_aircraft[static_cast<size_t>(i)].trail_count = 5;
        vo_aircraft[static_cast<size_t>(i)].trail_sample_time = 0.0f;
    }
    msl_list.count = MSL_MAX_IN_FLIGHT;
    vo_weapon_count = VO_WEAPONS_MAX;
    for (int i = 0; i < VO_WEAPONS_MAX; ++i) {
        const int32_t entity = 151 + i;
        world_tables.entity_class[entity] = i < MSL_MAX_IN_FLIGHT ? ENTITY_MISSILE : ENTITY_BOMB;
        if (i < MSL_MAX_IN_FLIGHT) msl_list.entity[i] = entity;
        vo_weapons[static_cast<size_t>(i)] = {entity, 0, 0, 0, i < MSL_MAX_IN_FLIGHT ? 5 : 0, 0.0f, {}};
    }
    gun_burst_list.count = GUN_BURSTS;
    for (int b = 0; b < GUN_BURSTS; ++b) {
        gun_burst_list.burst[b] = b;
        gun_burst_list.live_rounds[b] = GUN_ROUNDS;
        for (int r = 0; r < GUN_ROUNDS; ++r) gun_burst_list.live_slots[b][r] = r;
    }
    for (int k = 0; k < 9; ++k) os_public.stores.stations[k] = {static_cast<uint8_t>(1 + k % 3), {}, 2};
    for (auto _ : state) {
        world_tables.sim_time += 0.02f;
        vo_update();
        benchmark::DoNotOptimize(vo_aircraft[1].trail[0]);
    }
    ac_list = {};
    se_list = {};
    msl_list = {};
    gun_burst_list = {};
    vo_init();
}
BENCHMARK(BM_VoUpdateFull)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A kit pose `ahead` feet in front of the eye at 1000 ft, `up` feet above it, `side` feet right.
render_pose ahead_of_eye(double ahead, float up, double side) {
    const double north = NORTH + ahead * std::cos(HEADING) - side * std::sin(HEADING);
    const double east = EAST + ahead * std::sin(HEADING) + side * std::cos(HEADING);
    return {east, -north, 1000.0f + up, 0.0f, 0.0f, 0.0f};
}

// Every emitter throwing from high up (so no particle lands for hundreds of steps) with all its
// particles in the air, and every column grown to its full height.
void fill_effect_pools() {
    particle_clear_all();
    for (int k = 0; k < PARTICLE_EMITTERS; ++k) {
        particle_spawn(k, ahead_of_eye(3000.0 + 100.0 * k, 1000000.0f, 50.0 * (k % 9)));
        particle_emitter_record& e = particle_emitter_table[static_cast<size_t>(k)];
        e.total = PARTICLES_PER_EMITTER - 1;
        e.lifetime = 1000000;
    }
    for (int step = 0; step < 2 * PARTICLES_PER_EMITTER; ++step) particle_draw(CAMERA_MAIN);
    smoke_clear_all();
    for (int k = 0; k < SMOKE_COLUMNS; ++k) {
        smoke_add(k, 427, ahead_of_eye(4000.0 + 150.0 * k, 0.0f, 200.0 * (k % 7) - 600.0));
        smoke_column_record& c = smoke_column_table[static_cast<size_t>(k)];
        c.puffs = c.growth = SMOKE_GROWTH_MAX;
    }
}

// The effects of one camera-0 frame with every pool full: 20 trail strips, 27 emitters of
// particles, 50 columns of 36 puffs and 128 animated objects stepped and queued (the queue
// keeps its first 300), then the sorted flush order.
void BM_EffectsFullPools(benchmark::State& state) {
    if (!setup().ok) {
        state.SkipWithError("the generated data set is missing");
        return;
    }
    view_setup::place(1000.0f);
    vo_update();
    fill_effect_pools();
    object_clear_all();
    for (int i = 0; i < OBJECT_MAX; ++i)
        object_add({OBJECT_LOOP, 3000 + i, 18, 0, 0, ahead_of_eye(2000.0 + 20.0 * i, 50.0f, 30.0 * (i % 11) - 150.0), nullptr, 0});
    vo_trail_point points[TRAIL_POINTS_MAX];
    for (int i = 0; i < TRAIL_POINTS_MAX; ++i) {
        const render_pose p = ahead_of_eye(2500.0 - 60.0 * i, 20.0f, 0.0);
        points[i] = {-p.z, p.x, -p.y};
    }
    const render_pose owner = ahead_of_eye(2560.0, 20.0f, 0.0);
    static draw_item* order[GROUP_DRAW_ITEMS + 3];
    int drawn = 0;
    for (auto _ : state) {
        if (particle_emitter_table[0].key == -1) fill_effect_pools();
        group_begin_camera(view_camera_handle[0], 0);
        view_set_camera(cockpit_panel_index, 0, CAMERA_MAIN);
        group_position_camera(world_entity_pose(0), 0);
        trail_reset_counts();
        for (int t = 0; t < TRAILS_PER_GROUP; ++t) {
            trail_draw(TRAIL_POINTS_MAX, owner, points, CAMERA_MAIN, TRAIL_GROUP_AIRCRAFT, 2);
            trail_draw(TRAIL_POINTS_MAX, owner, points, CAMERA_MAIN, TRAIL_GROUP_WEAPON, 0);
        }
        particle_draw(CAMERA_MAIN);
        smoke_draw(CAMERA_MAIN);
        object_frame(CAMERA_MAIN);
        drawn = group_flush_order(CAMERA_MAIN, order, GROUP_DRAW_ITEMS + 3);
        group_end_camera(0);
        benchmark::DoNotOptimize(order[0]);
    }
    state.counters["drawn"] = drawn;
    particle_clear_all();
    smoke_clear_all();
    object_clear_all();
}
BENCHMARK(BM_EffectsFullPools)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The models the mission's entities use, from first to last id of a range: the groups the view
// has loaded for them.
std::vector<int32_t> used_models(int32_t first, int32_t last) {
    std::vector<int32_t> ids;
    for (int32_t id = first; id <= last && id < VM_USED_FLAG_COUNT; ++id)
        if (vm_used_flags[id] != 0) ids.push_back(id);
    if (ids.empty()) ids.push_back(first);
    return ids;
}

// An entity of a model a little ahead of the camera, spread over a fan.
void place_entity(int32_t entity, int32_t model, int k, float altitude) {
    const double range = 200.0 + 90.0 * k, across = (k % 7 - 3) * 40.0;
    world_tables.entity_vm_id[entity] = model;
    world_tables.entity_state[entity] = 2;
    world_tables.entity_position[entity] = {NORTH + std::cos(HEADING) * range - std::sin(HEADING) * across,
                                            EAST + std::sin(HEADING) * range + std::cos(HEADING) * across, -altitude};
    world_tables.entity_attitude[entity][0] = HEADING;
}

// A full world about the camera at 1000 ft: eleven aircraft with stores and trails, 140
// ground sites, twenty weapons, four bursts of forty tracer rounds, 27 debris emitters, 50
// smoke columns and 128 animated objects.
void populate_full_world() {
    view_setup::place(1000.0f);
    const std::vector<int32_t> planes = used_models(1, 199), stores = used_models(200, 215),
                               sites = used_models(400, 499);
    vo_aircraft_count = VO_AIRCRAFT_MAX;
    for (int i = 0; i < VO_AIRCRAFT_MAX; ++i) {
        aircraft_display_record& r = vo_aircraft[static_cast<size_t>(i)];
        r = {};
        r.entity = i;
        if (i > 0) place_entity(i, planes[static_cast<size_t>(i) % planes.size()], i, 1100.0f);
        r.trail_count = 5;
        for (int p = 0; p < VO_TRAIL_POINTS; ++p) {
            const entity_position_record& at = world_tables.entity_position[i];
            r.trail[p] = {at.north - 60.0 * p, at.east, at.down};
        }
        for (int k = 0; k < VO_STATIONS; ++k)
            r.stations[static_cast<size_t>(k)] = {stores[static_cast<size_t>(k) % stores.size()], 1 + k % 3, 1.0 * k - 4.0, 0.0, 1.0f, 0, 0, 0};
    }
    vo_ground_site_count = VO_GROUND_SITES_MAX;
    for (int i = 0; i < VO_GROUND_SITES_MAX; ++i) {
        const int32_t entity = VO_AIRCRAFT_MAX + i;
        place_entity(entity, sites[static_cast<size_t>(i) % sites.size()], i, 0.0f);
        vo_ground_sites[static_cast<size_t>(i)] = {entity, 0};
    }
    vo_weapon_count = VO_WEAPONS_MAX;
    for (int i = 0; i < VO_WEAPONS_MAX; ++i) {
        const int32_t entity = VO_AIRCRAFT_MAX + VO_GROUND_SITES_MAX + i;
        place_entity(entity, stores[static_cast<size_t>(i) % stores.size()], i, 900.0f);
        vo_weapons[static_cast<size_t>(i)] = {entity, 0, 0, 0, 3, 0.0f, {}};
    }
    tracer_table.burst_count = VO_TRACER_BURSTS;
    for (int b = 0; b < VO_TRACER_BURSTS; ++b) {
        tracer_table.bursts[b].round_count = VO_TRACER_ROUNDS;
        for (int r = 0; r < VO_TRACER_ROUNDS; ++r) {
            tracer_table.bursts[b].round[r] = b * GUN_ROUNDS + r;
            gun_round_table[b][r] = {NORTH + 50.0 * r, EAST + 10.0 * b, -1000.0f};
        }
    }
    object_clear_all();
    particle_clear_all();
    smoke_clear_all();
    smoke_reset();
    const render_pose ahead = world_entity_pose(VO_AIRCRAFT_MAX);
    for (int k = 0; k < PARTICLE_EMITTERS; ++k) particle_spawn(1000 + k, ahead);
    for (int k = 0; k < SMOKE_COLUMNS; ++k) smoke_add(2000 + k, 401, world_entity_pose(VO_AIRCRAFT_MAX + k));
    for (int k = 0; k < OBJECT_MAX; ++k)
        object_add({OBJECT_LOOP, 3000 + k, 17, 8, 0, world_entity_pose(VO_AIRCRAFT_MAX + k % VO_GROUND_SITES_MAX), nullptr, 0});
}

// Queueing the full world for the main camera up to the flush. The pools are put back every
// pass, so every pass queues the same world.
void BM_WorldDrawFull(benchmark::State& state) {
    if (!setup().ok) {
        state.SkipWithError("the generated data set is missing");
        return;
    }
    populate_full_world();
    const auto emitters = particle_emitter_table;
    const auto particles = particle_table;
    const auto smoke = smoke_column_table;
    const auto objects = object_table;
    const auto queue_world = [&] {
        particle_emitter_table = emitters;
        particle_table = particles;
        smoke_column_table = smoke;
        object_table = objects;
        group_begin_camera(view_camera_handle[0], 0);
        view_set_camera(cockpit_panel_index, 0, CAMERA_MAIN);
        group_position_camera(world_entity_pose(0), 0);
        world_draw_objects(CAMERA_MAIN, 0);
        object_frame(CAMERA_MAIN);
        return group_draw_list.item_count;
    };
    for (auto _ : state) {
        benchmark::DoNotOptimize(queue_world());
        group_end_camera(0);
    }
    // One more pass, untimed, counts what the flush would draw: the queue on screen.
    const int queued = queue_world();
    static draw_item* order[GROUP_DRAW_ITEMS + 3];
    const int drawn = group_flush_order(CAMERA_MAIN, order, GROUP_DRAW_ITEMS + 3);
    group_end_camera(0);
    state.counters["queued"] = queued;
    state.counters["drawn"] = drawn;
    object_clear_all();
    particle_clear_all();
    smoke_clear_all();
    vo_init();
}
BENCHMARK(BM_WorldDrawFull)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
