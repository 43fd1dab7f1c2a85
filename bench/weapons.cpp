// The cost of one frame of the three weapon modules with every table full: ten missiles, ten
// bombs and four bursts of 39 rounds in the air; and of one flyout prediction of the
// anti-radiation missile, which flies twice.
#include "forces/ac.h"
#include "forces/bmb.h"
#include "forces/msl.h"
#include "frame/settings.h"
#include "game/modules.h"
#include "ownship/gun.h"
#include "sim/bkp.h"
#include "sim/msg.h"
#include "sim/os_public.h"
#include "sim/te.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Simulated seconds per weapons frame; battle() stores it as sim_dt, so each timed update advances
// 0.02 s.
constexpr float FRAME = 0.02f;

// Fills one entity slot with state 1, down as minus the altitude and a purely northward velocity;
// any other column keeps whatever world() cleared it to.
void place(int slot, uint8_t cls, uint8_t side, double north, double east, float altitude, float vel_north) {
    world_tables_record& w = world_tables;
    w.entity_class[slot] = cls;
    w.entity_side[slot] = side;
    w.entity_state[slot] = 1;
    w.entity_position[slot] = {north, east, -altitude};
    w.entity_velocity[slot][0] = vel_north;
    w.entity_velocity[slot][1] = 0.0f;
    w.entity_velocity[slot][2] = 0.0f;
}

// The ownship heading north at 20000 ft; four fighters far ahead coming at it; three sites.
void world() {
    std::memset(&settings_block, 0, sizeof settings_block);
    world_tables = {};
    world_tables.time_compression = 1;
    for (float& v : world_tables.vm_records[0].vulnerability) v = 1.0f;
    os_public = {};
    os_public.os_attitude_matrix[0] = 1.0f;
    os_public.os_attitude_matrix[4] = 1.0f;
    os_public.os_attitude_matrix[8] = 1.0f;
    os_public.os_height_above_ground = 20000.0f;
    ac_shared_block = {};
    // Every slot starts mapped to no aircraft (-1); the loop below then maps slots 1 to 4 to
    // aircraft indices 0 to 3, e.g. slot 3 to index 2.
    for (int32_t& k : ac_index_table) k = -1;
    // Slot 0 is the ownship, side 1, flying north at 700; the fighters are side 2 and close at 600
    // from 60000 to 75000 ft north.
    place(0, ENTITY_OWNSHIP, 1, 0.0, 0.0, 20000.0f, 700.0f);
    for (int k = 0; k < 4; ++k) {
        int slot = k + 1;
        place(slot, ENTITY_AIRCRAFT, 2, 60000.0 + 5000.0 * k, 3000.0 * k, 20000.0f, -600.0f);
        ac_list.entity[ac_list.count++] = slot;
        ac_index_table[slot] = k;
        ac_body_axes_table[0][k] = -1.0f;
        ac_airborne_table[k] = 1;
        ac_height_above_ground_table[k] = 20000.0f;
    }
    // The sites take slots 20 to 22, one class each from ENTITY_SITE_FIRST upwards, 90000 ft north
    // on the ground.
    for (int s = 0; s < 3; ++s) place(20 + s, static_cast<uint8_t>(ENTITY_SITE_FIRST + s), 2, 90000.0, 10000.0 * s, 0.0f, 0.0f);
    register_modules();
    te_module_table_reset();
    msg_queue_init();
    msl_init();
    bmb_init();
    gun_init();
}

void launch(uint8_t kind, int32_t launcher, int32_t target) {
    msl_launch_payload p{};
    p.kind = kind;
    p.launcher = launcher;
    p.target = target;
    msl_handle_message(MSL_MSG_LAUNCH, &p);
}

// Everything in the air at once.
void battle() {
    world();
    // Ten launches in all: four kind-2 missiles from the ownship at fighters 1 to 4, then kind 3
    // from fighter 1 and kind 4 from fighters 2 and 3 at the ownship, then kinds 8, 9 and 10 from
    // the three sites.
    for (int k = 0; k < 4; ++k) launch(2, 0, k + 1);
    for (int k = 0; k < 3; ++k) launch(k == 0 ? 3 : 4, k + 1, 0);
    for (int s = 0; s < 3; ++s) launch(static_cast<uint8_t>(8 + s), 20 + s, 0);
    for (int b = 0; b < BMB_MAX_IN_FLIGHT; ++b) {
        // Payload fields cycle with the bomb number: bomb 7 gives {3, 7, 0, -1, 0}.
        bmb_release_payload p{1 + b % 5, b % 9, 0, -1, 0};
        bmb_handle_message(BMB_MSG_RELEASE, &p);
    }
    for (int shooter = 0; shooter < GUN_BURSTS; ++shooter)
        for (int r = 0; r < GUN_MAX_LIVE; ++r) {
            // Only shooter 0 fires with the third field set to 1.
            gun_fire_payload p{1, shooter, shooter == 0 ? 1 : 0, 4};
            gun_handle_message(GUN_MSG_FIRE, &p);
        }
    // The queue is reset after the launches, releases and rounds, so the timed frames begin with
    // an empty queue.
    msg_queue_init();
    world_tables.sim_dt = FRAME;
}

// Copies of the world and of the missile, bomb and gun tables; take() and put_back() copy the same
// members in opposite directions, so the snapshot restores exactly what it saved.
struct saved_battle {
    world_tables_record world;
    msl_shared_block_record shared;
    msl_record_block_record records;
    bmb_list_record bombs;
    bmb_record bomb_records[BMB_MAX_IN_FLIGHT];
    int32_t bomb_index[ENTITY_SLOTS];
    gun_published_block_record published;
    gun_burst_record bursts[GUN_BURSTS];

    void take() {
        world = world_tables;
        shared = msl_shared_block;
        records = msl_record_block;
        bombs = bmb_list;
        std::memcpy(bomb_records, bmb_records, sizeof bomb_records);
        std::memcpy(bomb_index, bmb_index_table, sizeof bomb_index);
        published = gun_published_block;
        std::memcpy(bursts, gun_bursts, sizeof bursts);
    }
    void put_back() const {
        world_tables = world;
        msl_shared_block = shared;
        msl_record_block = records;
        bmb_list = bombs;
        std::memcpy(bmb_records, bomb_records, sizeof bomb_records);
        std::memcpy(bmb_index_table, bomb_index, sizeof bomb_index);
        gun_published_block = published;
        std::memcpy(gun_bursts, bursts, sizeof bursts);
    }
};

void BM_WeaponsFrame(benchmark::State& state) {
    battle();
    auto saved = std::make_unique<saved_battle>();
    saved->take();
    // The battle counts as full only if all three in-flight counts reach their table capacities.
    if (msl_list.count != MSL_MAX_IN_FLIGHT || bmb_list.count != BMB_MAX_IN_FLIGHT || gun_burst_list.count != GUN_BURSTS)
        state.SkipWithError("the tables are not full");
    int frames = 0;
    for (auto _ : state) {
        // Every frame starts from the same full battle, so none of it lands or runs out.
        if (++frames == 50) {
            state.PauseTiming();
            saved->put_back();
            msg_queue_init();
            frames = 0;
            state.ResumeTiming();
        }
        // The modules step in a fixed order, missiles, then bombs, then guns, once per timed
        // frame.
        msl_update();
        bmb_update();
        gun_update();
        benchmark::DoNotOptimize(msl_list);
    }
}
BENCHMARK(BM_WeaponsFrame);

void BM_FlyoutAntiRadiation(benchmark::State& state) {
    world();
    // One site 100000 ft north of the ownship, on the ground in slot 30.
    place(30, ENTITY_SITE_FIRST, 2, 100000.0, 0.0, 0.0f, 0.0f);
    double n, e;
    // impact starts at -1, so a run with no passes also ends in the skip below.
    float d, end, impact = -1.0f;
    for (auto _ : state) {
        msl_predict_flyout(30, 6, &n, &e, &d, &end, &impact);
        benchmark::DoNotOptimize(impact);
    }
    // Only the last pass's impact is checked.
    if (impact <= 0.0f) state.SkipWithError("the prediction did not hit, so it flew once");
}
BENCHMARK(BM_FlyoutAntiRadiation)->Unit(benchmark::kMicrosecond);

}  // namespace
