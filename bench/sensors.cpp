// The cost of the sensors' frame (radar, warning receiver, target-lock view, seeker) with all
// 171 slots active: an ordinary frame, and a frame that ends a scan and rebuilds the threats.
#include "forces/ac.h"
#include "forces/se.h"
#include "frame/settings.h"
#include "ownship/fm.h"
#include "ownship/os_internal.h"
#include "ownship/os_sensors.h"
#include "sim/bkp.h"
#include "sim/msg.h"
#include "sim/os_public.h"
#include "view/vo.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// The ownship level at 15000 ft heading north; ten hostile fighters ahead with their radars
// tracking it; every other slot a hostile defence site, half of them emitting.
void crowded_world() {
    std::memset(&settings_block, 0, sizeof settings_block);
    world_tables = {};
    world_tables.time_compression = 1;
    std::memset(&os_internal, 0, sizeof os_internal);
    std::memset(&os_public, 0, sizeof os_public);
    msg_queue_init();
    os_radar_reset_state();
    os_rwr_reset_state();
    os_internal.target_view = {-1, -1, 3.14159f};
    os_internal.seeker.seeker_target = -1;
    os_flight_state& f = os_fs();
    f.altitude = 15000.0f;
    f.down = -15000.0f;
    f.cos_heading = f.cos_pitch = 1.0f;
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    std::memcpy(f.body_matrix, identity, sizeof identity);
    f.frame_time = 0.02f;
    os_public.os_airborne = 1;
    os_public.hud.h_letter_on = 1;
    vo_view_mode = 1;
    vo_view_camera = {0.0, 0.0, -15000.0f, 0, 0, 0};
    for (auto& v : world_tables.vm_index) v = -1;
    world_tables.vm_records[1] = {};
    world_tables.vm_records[1].length = 56.0f;
    world_tables.vm_records[1].radar_cross_section = 48000.0f;
    world_tables.vm_records[1].emitter_kind = 11;
    world_tables.vm_index[103] = 1;
    world_tables.vm_records[2] = {};
    world_tables.vm_records[2].length = 22.0f;
    world_tables.vm_records[2].radar_cross_section = 30000.0f;
    world_tables.vm_records[2].emitter_kind = 7;
    world_tables.vm_index[406] = 2;
    world_tables.entity_class[0] = 1;
    world_tables.entity_state[0] = 1;
    world_tables.entity_side[0] = 1;
    ac_shared_block = {};
    ac_list.count = AC_MAX_AIRCRAFT;
    se_list.count = 0;
    for (int e = 1; e < ENTITY_SLOTS; ++e) {
        world_tables.entity_state[e] = 1;
        world_tables.entity_side[e] = 2;
        if (e <= AC_MAX_AIRCRAFT) {
            const int i = e - 1;
            ac_list.entity[i] = e;
            ac_airborne_table[i] = 1;
            ac_class_table[i] = 2;
            ac_emitter_state_table[i] = 2;
            os_internal.selection.ac_index_map[e] = i;
            world_tables.entity_class[e] = 2;
            world_tables.entity_vm_id[e] = 103;
            world_tables.entity_position[e] = {20000.0 + 3000.0 * i, -9000.0 + 2000.0 * i, -15000.0f};
            world_tables.entity_velocity[e][0] = -500.0f;
        } else {
            world_tables.entity_class[e] = 8;
            world_tables.entity_vm_id[e] = 406;
            world_tables.entity_position[e] = {10000.0 * (e % 13), 8000.0 * (e % 7) - 24000.0, 0.0f};
            se_site_state_table[e] = e % 2 ? 2 : 0;
            se_sector_halfwidth_table[e] = 3.14159f;
            if (se_list.count < SE_MAX_ENTITIES) se_list.entity[se_list.count++] = e;
        }
    }
    os_internal.radar.radar_class = 1;
    os_public.radar.radar_mode = RADAR_TWS;
    os_public.radar.range_scale = 20;
    os_internal.radar.radar_mode_change_pending = 1;
}

// Cues the sensors post are left in the queue; once its pool is full further posts are dropped,
// which costs no more than a post.
void sensors_frame() {
    os_radar_update();
    os_rwr_update();
    os_seeker_update();
    os_target_view_update();
}

// Frames between scans: the frame end and the rebuild lie far ahead.
void BM_SensorsFrame(benchmark::State& state) {
    crowded_world();
    world_tables.sim_time = 6.0f;
    sensors_frame();
    os_internal.rwr.rwr_test_end = 1.0f;   // the self-test is over
    sensors_frame();
    for (auto _ : state) {
        os_internal.radar.radar_next_frame_time = 1.0e9f;
        os_internal.radar.radar_next_cue_time = 1.0e9f;
        os_internal.rwr.rwr_next_rebuild = 1.0e9f;
        sensors_frame();
    }
}
BENCHMARK(BM_SensorsFrame);

// Every frame ends a scan and rebuilds the threat table.
void BM_SensorsScanAndRebuild(benchmark::State& state) {
    crowded_world();
    world_tables.sim_time = 6.0f;
    sensors_frame();
    os_internal.rwr.rwr_test_end = 1.0f;   // the self-test is over
    sensors_frame();
    for (auto _ : state) {
        os_internal.radar.radar_next_frame_time = 0.0f;
        os_internal.rwr.rwr_next_rebuild = 0.0f;
        sensors_frame();
    }
}
BENCHMARK(BM_SensorsScanAndRebuild);

}  // namespace
