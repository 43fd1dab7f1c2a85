// The cost of one frame of the ownship and pilot-input modules, in flight at 50 frames a second,
// and of its avionics, cockpit and head-up display steps alone.
#include "forces/ac.h"
#include "frame/memstack.h"
#include "frame/settings.h"
#include "game/modules.h"
#include "ownship/constants.h"
#include "ownship/fm.h"
#include "ownship/os.h"
#include "ownship/os_hud.h"
#include "ownship/os_internal.h"
#include "ownship/systems.h"
#include "sim/bkp.h"
#include "sim/msg.h"
#include "sim/pio.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

// An airborne fighter at 10000 ft and 600 ft/s, set up as the mission start leaves it.
void airborne_fighter() {
    // Rebuilds all shared state from scratch, so every benchmark that calls this starts from the
    // same frame regardless of what ran before.
    init_memstack();
    std::memset(&settings_block, 0, sizeof settings_block);
    // 0.02 s per frame is 50 frames a second. sim_dt below uses the same step, and the benchmark
    // loops advance sim_time by it.
    settings_block.frame_dt = 0.02f;
    settings_block.typematic_rate = 15.0f;
    settings_block.typematic_delay = 0.5f;
    world_tables = {};
    world_tables.time_compression = 1;
    world_tables.sim_dt = 0.02f;
    vm_record& m = world_tables.vm_records[1];
    m.gear_height = 5.6f;
    m.height = 16.7f;
    m.main_gear_half_track = 3.9f;
    // Every model slot is marked unused except index 1, and entity 0 reaches vm_records[1] through
    // entity_vm_id[0] = 1 and vm_index[1] = 1.
    for (auto& v : world_tables.vm_index) v = -1;
    world_tables.vm_index[1] = 1;
    world_tables.entity_vm_id[0] = 1;
    world_tables.entity_state[0] = 1;
    os_set_constants();
    std::memset(&os_internal, 0, sizeof os_internal);
    std::memset(&os_public, 0, sizeof os_public);
    os_flight_state& f = os_fs();
    f.airborne = 1;
    f.gross_weight = 25500.0f;
    f.fuel = 7000.0f;
    f.true_airspeed = 600.0f;
    f.altitude = 10000.0f;
    // down is the negated altitude: 10000 ft up gives -10000.
    f.down = -10000.0f;
    f.contact_altitude = -1.0e15f;
    f.cos_alpha = f.cos_beta = 1.0f;
    // A level attitude. The previous quaternion is copied from it, so the first frame starts with
    // equal current and previous attitude.
    os_quaternion_from_angles(0.0f, 0.0f, 0.0f, f.quat);
    for (int i = 0; i < 4; ++i) f.prev_quat[i] = f.quat[i];
    // Sets failure_time to -1 in every row of the failure table.
    for (auto& row : os_internal.failures.failure_table) row.failure_time = -1.0f;
    os_public.os_initial_throttle = 1.5f;
    // Registration and the message and input initialisation come after the flight state is in
    // place. The pilot's throttle then matches os_initial_throttle at 1.5.
    register_modules();
    msg_queue_init();
    pio_init();
    pilot_control.throttle = 1.5f;
    pilot_control.stick_x = 0.1f;
}

// One frame per iteration: the ownship update, then dispatch of the messages due at the current
// time, then a time step equal to sim_dt.
void BM_OwnshipFrame(benchmark::State& state) {
    airborne_fighter();
    for (auto _ : state) {
        os_update();
        msg_dispatch(world_tables.sim_time);
        world_tables.sim_time += 0.02f;
        benchmark::DoNotOptimize(os_fs().north);
    }
}
BENCHMARK(BM_OwnshipFrame)->Unit(benchmark::kNanosecond);

// On a route with TACAN on and ten aircraft around, so that the steering, the map's contacts,
// the horizontal situation and the voice warnings all have work.
void navigating_fighter() {
    // Starts from the airborne state and adds a two-waypoint route, TACAN, a map range and
    // AC_MAX_AIRCRAFT other aircraft.
    airborne_fighter();
    nav_record& nav = os_public.nav;
    nav.nav_waypoint_count = 2;
    nav.nav_waypoints[0] = {300.0f, 60000.0, 20000.0, -10000.0f, 18};
    nav.nav_waypoints[1] = {600.0f, 120000.0, 0.0, -10000.0f, 341};
    os_public.instrument.tacan_on = 1;
    os_public.map.map_range = 40;
    os_internal.nav.theater_cos_latitude = 0.8;
    os_internal.voice.beacon_armed = 1;
    ac_list.count = AC_MAX_AIRCRAFT;
    // Aircraft k is entity k + 1, so entity 0 stays the ownship. k = 0 sits 100000 from the origin
    // on the first axis and k = 5 sits at 0, with the second axis cycling through 0, 15000 and
    // 30000.
    for (int k = 0; k < AC_MAX_AIRCRAFT; ++k) {
        int e = k + 1;
        ac_list.entity[k] = e;
        ac_airborne_table[k] = 1;
        world_tables.entity_state[e] = 1;
        world_tables.entity_position[e] = {20000.0 * (k - 5), 15000.0 * (k % 3), -12000.0f};
        world_tables.entity_velocity[e][0] = 500.0f;
        world_tables.entity_velocity[e][1] = 100.0f * k;
    }
    // One update before timing, so the measured frames start from state already built from this
    // setup.
    os_update();
}

void avionics_and_cockpit_frames(benchmark::State& state, bool rebuild_map) {
    navigating_fighter();
    for (auto _ : state) {
        world_tables.sim_time += 0.02f;
        // When rebuild_map is set, the map's next-update time is reset to 0 before every frame.
        // That reset is the only difference between the two benchmark variants.
        if (rebuild_map) os_internal.nav.map_next_update = 0.0f;
        os_avionics_update();
        os_cockpit_update();
        msg_dispatch(world_tables.sim_time);
        benchmark::DoNotOptimize(os_public.nav.nav_steer_range);
    }
}

void BM_AvionicsAndCockpit(benchmark::State& state) { avionics_and_cockpit_frames(state, false); }
// Nine repetitions, reporting aggregates only, for both variants.
BENCHMARK(BM_AvionicsAndCockpit)->Unit(benchmark::kNanosecond)->Repetitions(9)->ReportAggregatesOnly(true);

void BM_AvionicsAndCockpitMapRebuild(benchmark::State& state) { avionics_and_cockpit_frames(state, true); }
BENCHMARK(BM_AvionicsAndCockpitMapRebuild)->Unit(benchmark::kNanosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The head-up display's frame in a mode with every element on, the ten aircraft as radar
// contacts and the nearest as the target of interest, the landing aid on a runway ahead.
void hud_frames(benchmark::State& state) {
    navigating_fighter();
    const uint8_t mode = static_cast<uint8_t>(state.range(0));
    hud_record& h = os_public.hud;
    h.hud_mode = mode;
    // The state is reset before the mode is applied. Every enable below is forced on after the
    // mode is set, so it is not left to the mode's own choice of elements.
    os_hud_reset_state();
    os_hud_set_mode(mode);
    for (uint8_t* on : {&h.speed_tape_on, &h.speed_box_on, &h.altitude_tape_on, &h.altitude_box_on, &h.height_box_on,
                        &h.ground_height_on, &h.vertical_speed_on, &h.heading_tape_on, &h.pitch_ladder_on,
                        &h.bank_scale_on, &h.boresight_cross_on, &h.store_count_on, &h.mach_on, &h.load_factor_on,
                        &h.mode_name_on, &h.combat_label_on, &h.srm_circle_on, &h.mrm_circle_on, &h.seeker_diamond_on,
                        &h.gun_funnel_on, &h.release_cue_on, &h.seeker_cross_on})
        *on = 1;
    os_hud_state& s = os_internal.hud;
    for (uint8_t* on : {&s.show_speed_cue, &s.show_steering, &s.show_velocity_vector, &s.show_breakaway, &s.show_warning,
                        &s.show_time_compression, &s.show_target_range, &s.show_closure, &s.show_time_readout,
                        &s.show_steer_point, &s.show_ils, &s.show_target_box, &s.show_launch_zone, &s.show_no_escape,
                        &s.show_aoa_bracket, &s.show_range_arc, &s.show_aspect_caret, &s.show_emitter})
        *on = 1;
    radar_record& radar = os_public.radar;
    radar.radar_mode = 2;
    // Contact k is entity k + 1, matching ac_list.entity[k]. ac_index_map maps each entity back to
    // its list index k.
    radar.contact_count = AC_MAX_AIRCRAFT;
    for (int k = 0; k < AC_MAX_AIRCRAFT; ++k) {
        radar.contacts[k].entity = k + 1;
        os_internal.selection.ac_index_map[k + 1] = k;
    }
    os_internal.radar.radar_class = 1;
    os_internal.radar.radar_cue_valid = 1;
    // The designated contact and the target of interest are the same entity, 6.
    os_internal.radar.radar_designated = 6;
    // 12 × 6076.1 = 72913.2.
    os_internal.radar.radar_max_range = 12.0f * 6076.1f;
    os_internal.selection.os_toi = 6;
    air_base_table.count = 1;
    air_base_record& base = air_base_table.bases[0];
    base.runway_count = 1;
    // A single base with one runway. The ILS base and runway indices below both select it.
    base.runways[0].north = 40000.0;
    base.runways[0].cos_heading = 1.0f;
    os_internal.nav.ils_base = 0;
    os_internal.nav.ils_runway = 0;
    for (auto _ : state) {
        world_tables.sim_time += 0.02f;
        os_hud_update();
        benchmark::DoNotOptimize(os_public.hud.velocity_vector_y);
    }
}

void BM_HudUpdate(benchmark::State& state) { hud_frames(state); }
// Runs in modes 0 and 4, passed through range(0) to hud_frames.
BENCHMARK(BM_HudUpdate)->Arg(0)->Arg(4)->Unit(benchmark::kNanosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// Only the pilot-input module and message dispatch run. sim_time is not advanced, so every
// dispatch uses the same time.
void BM_PilotInputFrame(benchmark::State& state) {
    airborne_fighter();
    for (auto _ : state) {
        pio_update();
        msg_dispatch(world_tables.sim_time);
        benchmark::DoNotOptimize(pilot_control.stick_x);
    }
}
BENCHMARK(BM_PilotInputFrame)->Unit(benchmark::kNanosecond);

}  // namespace
