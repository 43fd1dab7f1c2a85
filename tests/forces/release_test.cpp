// The aircraft's weapon release and countermeasures: launch envelopes, the store chosen, the
// shot window, stores never released, gun bursts at any frame rate, bombs, chaff, flares, the
// ECM pod's cycle and the ace's thrust limit, and when a fighter first shoots at the ownship.
#include "surface_fixture.h"

#include "forces/bmb.h"
#include "ownship/gun.h"
#include "sim/atmos.h"
#include "sim/pio.h"

#include <cmath>

namespace {

struct release_fixture : surface_fixture {
    void set_skill(int skill) { settings_block.realism_options[REALISM_ENEMY_SKILL_OPTION] = static_cast<uint8_t>(skill); }

    // A hostile fighter with the stations given, the ownship its target at `range` ft dead ahead,
    // seen with a firing solution: every condition of a shot holds but the one a test changes.
    ac_record& armed(const std::vector<std::pair<int32_t, int32_t>>& stations, float range) {
        acm_aircraft a = test_fighter(1);
        a.stations = stations;
        a.targets = {0};
        start({a});
        delivered().clear();
        ac_record& r = current(0);
        r.target = 0;
        r.target_kind = 1;
        r.target_entry = 0;
        r.targets[0].contact = AC_CONTACT_SOLUTION;
        r.target_range = range;
        r.target_offset = {range, 0.0, 0.0f};
        r.target_speed = 0.0f;
        r.target_aspect_cos = 1.0f;
        r.target_aspect_sin = 0.0f;
        r.target_off_nose_cos = 1.0f;
        r.altitude = 10000.0f;
        r.mach = 0.8f;
        r.true_airspeed = 800.0f;
        r.body_matrix[0] = 1.0f;
        r.body_matrix[1] = r.body_matrix[2] = 0.0f;
        r.tactical_mode = AC_TACTICAL_AIR_COMBAT;
        place_ownship(r.north + range, r.east, r.altitude, 0.0f, 0.0f);
        pilot_control.throttle = 3.0f;
        return r;
    }
    // The same fighter on the target leg of an attack run at a building `north` ft up the map,
    // the store its route point names `wanted`.
    ac_record& attack_run(const std::vector<std::pair<int32_t, int32_t>>& stations, double north, int32_t wanted) {
        ac_record& r = armed(stations, 10000.0f);
        sem_file f;
        f.statics = {{{.id = 11, .model = TEST_SITE_MODEL, .side = 1, .north = north, .east = 100000.0}}};
        start_surface(f);
        r.target = 11;
        r.target_kind = 2;
        r.target_entry = -1;
        r.tactical_mode = AC_TACTICAL_ATTACK;
        r.tactical_exit = AC_EXIT_ROUTE;
        r.alternate_point = 1;
        r.route_count = 1;
        r.route[0].param1 = static_cast<float>(wanted);
        return r;
    }
    // One frame of the release step alone, at frame time dt.
    void release_frame(float dt) {
        ac_select(0);
        ac_frame_dt = dt;
        ac_release_weapons();
        msg_dispatch(world_tables.sim_time);
        world_tables.sim_time += dt;
    }
    void countermeasure_frame(float dt) {
        ac_select(0);
        ac_frame_dt = dt;
        world_tables.sim_dt = dt;
        ac_countermeasures();
        msg_dispatch(world_tables.sim_time);
        world_tables.sim_time += dt;
    }
    int32_t rounds_sent() const {
        int32_t n = 0;
        for (const auto& m : to(MODULE_GUN, 1)) n += m.i32(12);
        return n;
    }
};
using WeaponRelease = release_fixture;

TEST_F(WeaponRelease, TailOnAndHeadOnEnvelopes) {
    const struct {
        const char* name;
        float aspect_cos;
        float max_range, min_range;
    } cases[] = {
        // 20000 ft, Mach 0.9, 800 ft/s against a target at 700 ft/s: Vc 1950 ft/s, t 15.657 s.
        {"tail on", 1.0f, 19571.0f, 1650.0f},
        // Vc 1800 ft/s, t 25.677 s.
        {"head on", -1.0f, 64192.0f, 4450.0f},
    };
    for (const auto& c : cases) {
        ac_record& r = armed({{1, 2}}, 100000.0f);
        r.altitude = 20000.0f;
        r.mach = 0.9f;
        r.target_speed = 700.0f;
        r.target_aspect_cos = c.aspect_cos;
        release_frame(0.05f);
        EXPECT_NEAR(r.stations[0].max_launch_range, c.max_range, 2.0f) << c.name;
        EXPECT_NEAR(r.stations[0].min_launch_range, c.min_range, 0.5f) << c.name;
    }
}

TEST_F(WeaponRelease, TheShotWindowRunsToThreeQuartersOfTheReach) {
    const struct {
        float range;
        bool fires;
    } cases[] = {{1600.0f, false}, {1700.0f, true}, {14600.0f, true}, {14700.0f, false}};
    for (const auto& c : cases) {
        ac_record& r = armed({{1, 2}}, c.range);
        r.altitude = 20000.0f;
        r.mach = 0.9f;
        r.target_speed = 700.0f;
        release_frame(0.05f);
        auto launches = to(MODULE_MSL, MSL_MSG_LAUNCH);
        ASSERT_EQ(launches.size(), c.fires ? 1u : 0u) << c.range;
        if (!c.fires) continue;
        EXPECT_EQ(launches[0].payload[0], 1);
        EXPECT_EQ(launches[0].i32(4), 4);
        EXPECT_EQ(launches[0].i32(8), 1);
        EXPECT_EQ(launches[0].i32(12), 0);
        EXPECT_EQ(launches[0].payload[16], 0);
        EXPECT_EQ(r.stations[0].quantity, 1);
        EXPECT_EQ(r.weapon_away, 1);
        EXPECT_FLOAT_EQ(r.next_shot_time, world_tables.sim_time - 0.05f + 30.0f);
        // The infrared lock range: (1 + 2.333) x 7500 x 0.8 x 2 at full afterburner.
        EXPECT_NEAR(r.ir_lock_range, 39996.0f, 1.0f);
    }
}

TEST_F(WeaponRelease, ShotConditions) {
    const struct {
        const char* name;
        void (*change)(ac_record&);
    } cases[] = {
        {"outside the launch cone", [](ac_record& r) { r.target_off_nose_cos = 0.9f; }},
        {"no firing solution", [](ac_record& r) { r.targets[0].contact = AC_CONTACT_LOCK; }},
        {"an attack-run target without an entry", [](ac_record& r) { r.target_entry = -1; }},
        {"before the launch interval ends", [](ac_record& r) { r.next_shot_time = 10.0f; }},
        {"not slot 0 in the attack phase", [](ac_record& r) {
             r.combat_phase = 3;
             r.attack_slot = 1;
         }},
        {"beyond the infrared lock at idle", [](ac_record&) { pilot_control.throttle = 0.2f; }},
        {"ten missiles in flight", [](ac_record&) { msl_list.count = MSL_MAX_IN_FLIGHT; }},
    };
    for (const auto& c : cases) {
        ac_record& r = armed({{1, 2}}, 9000.0f);
        msl_list.count = 0;
        c.change(r);
        release_frame(0.05f);
        EXPECT_TRUE(to(MODULE_MSL, MSL_MSG_LAUNCH).empty()) << c.name;
        EXPECT_EQ(r.stations[0].quantity, 2) << c.name;
    }
    msl_list.count = 0;
}

TEST_F(WeaponRelease, NoNewMissileWhileOneOfItsOwnStillGuides) {
    ac_record& r = armed({{2, 2}}, 9000.0f);
    msl_list.count = 1;
    msl_list.launcher[0] = 1;
    msl_list.guidance_state[0] = 0;
    release_frame(0.05f);
    EXPECT_TRUE(to(MODULE_MSL, MSL_MSG_LAUNCH).empty());
    EXPECT_EQ(r.weapon_away, 1);
    msl_list.guidance_state[0] = 6;   // decoyed: no longer guided by its launcher
    release_frame(0.05f);
    EXPECT_EQ(to(MODULE_MSL, MSL_MSG_LAUNCH).size(), 1u);
    EXPECT_FLOAT_EQ(r.ir_lock_range, -1.0f);
    msl_list.count = 0;
}

TEST_F(WeaponRelease, TheShortestReachThatCoversTheTargetWins) {
    ac_record& r = armed({{2, 1}, {1, 1}, {13, 100}}, 50000.0f);
    r.altitude = 20000.0f;
    r.mach = 0.9f;
    r.target_speed = 700.0f;
    r.target_aspect_cos = -1.0f;
    release_frame(0.05f);
    EXPECT_EQ(r.selected_store, 1);
    EXPECT_EQ(r.selected_station, 1);
    // Beyond the type-1 reach only the type 2 covers it.
    armed({{2, 1}, {1, 1}}, 70000.0f);
    ac_record& far = current(0);
    far.altitude = 20000.0f;
    far.mach = 0.9f;
    far.target_speed = 700.0f;
    far.target_aspect_cos = -1.0f;
    far.targets[0].contact = AC_CONTACT_LOCK;   // chosen, not yet fired
    release_frame(0.05f);
    EXPECT_EQ(far.selected_store, 2);
    EXPECT_EQ(far.selected_station, 0);
}

TEST_F(WeaponRelease, GuidedBombsAirToGroundMissilesAndPodsStay) {
    for (int32_t type : {5, 7, 15}) {
        ac_record& r = attack_run({{type, 2}, {8, 2}}, 110000.0, type);
        for (int i = 0; i < 100; ++i) release_frame(0.05f);
        EXPECT_EQ(r.selected_station, -1) << type;
        EXPECT_EQ(r.stations[0].quantity, 2) << type;
        EXPECT_TRUE(delivered().empty()) << type;
    }
}

TEST_F(WeaponRelease, ABombLeavesWhenItWouldFallJustBeyondTheTarget) {
    ac_record& r = attack_run({{8, 2}}, 130000.0, 8);
    auto& w = world_tables;
    ac_height_above_ground_table[0] = 3000.0f;
    w.entity_velocity[1][0] = 600.0f;
    double released_at = -1.0;
    for (double north = 100000.0; north < 130000.0 && released_at < 0.0; north += 30.0) {
        w.entity_position[1] = {north, 100000.0, -3000.0f};
        r.target_offset = {130000.0 - north, 0.0, 3000.0f};
        r.target_horizontal_range = static_cast<float>(130000.0 - north);
        release_frame(0.05f);
        if (!to(MODULE_BMB, BMB_MSG_RELEASE).empty()) released_at = north;
    }
    ASSERT_GT(released_at, 0.0);
    double n, e;
    float t;
    atmos_predict_weapon_drop(1, 3000.0f, 8, &n, &e, &t);
    EXPECT_GT(n, 130000.0);
    EXPECT_LT(n, 131000.0);
    auto bombs = to(MODULE_BMB, BMB_MSG_RELEASE);
    ASSERT_EQ(bombs.size(), 1u);
    const int32_t expected[5] = {1, 4, 1, 11, 207};   // kind, station, releaser, target, the bomb's model
    for (int i = 0; i < 5; ++i) EXPECT_EQ(bombs[0].i32(4 * static_cast<size_t>(i)), expected[i]) << i;
    EXPECT_EQ(r.stations[0].quantity, 1);
    // Not another until this one's pass is over.
    release_frame(0.05f);
    EXPECT_EQ(to(MODULE_BMB, BMB_MSG_RELEASE).size(), 1u);
}

TEST_F(WeaponRelease, ASkillZeroBurstLastsHalfASecondThenFifteenQuiet) {
    set_skill(0);
    ac_record& r = armed({{13, 5000}}, 1000.0f);
    r.targets[0].contact = AC_CONTACT_SEEN;
    std::vector<float> firing;
    for (int i = 0; i < 20 * 20; ++i) {
        float now = world_tables.sim_time;
        release_frame(0.05f);
        if (r.gun_firing) firing.push_back(now);
    }
    ASSERT_FALSE(firing.empty());
    float first = firing.front();
    size_t k = 0;
    while (k < firing.size() && firing[k] < first + 0.5f + 1e-3f) ++k;
    // The burst's last frame, within a frame of its end.
    EXPECT_GE(firing[k - 1] - first, 0.45f - 1e-3f);
    EXPECT_LE(firing[k - 1] - first, 0.5f + 1e-3f);
    ASSERT_LT(k, firing.size());
    EXPECT_GT(firing[k] - (first + 0.5f), 15.0f);        // then at least 15 s without a round
    EXPECT_LT(firing[k] - (first + 0.5f), 15.2f);
    for (const auto& m : to(MODULE_GUN, 1)) {
        EXPECT_EQ(m.i32(0), 1);
        EXPECT_EQ(m.i32(4), 1);
        EXPECT_EQ(m.i32(8), 0);
    }
}

TEST_F(WeaponRelease, HundredRoundsASecondAtAnyFrameRate) {
    // At 250 frames a second a message every 15 frames, six rounds each.
    ac_record& r = armed({{14, 5000}}, 1000.0f);
    for (int i = 0; i < 45; ++i) release_frame(0.004f);
    auto bursts = to(MODULE_GUN, 1);
    ASSERT_EQ(bursts.size(), 3u);
    for (const auto& m : bursts) {
        EXPECT_EQ(m.i32(0), 2);
        EXPECT_EQ(m.i32(12), 6);
    }
    EXPECT_EQ(r.stations[0].quantity, 5000 - 18);

    // At 72 frames a second, one second of fire: what was sent and what waits make 100.
    ac_record& s = armed({{13, 5000}}, 1000.0f);
    for (int i = 0; i < 72; ++i) release_frame(1.0f / 72.0f);
    EXPECT_NEAR(rounds_sent() + ac_gun_gathered(0) * 100.0f, 100.0f, 1.0f);
    EXPECT_EQ(s.stations[0].quantity, 5000 - rounds_sent());
    EXPECT_NEAR(s.gross_weight, 18500.0f + 5000.0f * 0.2f + 5000.0f - rounds_sent() * 0.2f, 0.5f);
}

TEST_F(WeaponRelease, ASkillTwoBurstLosesNoRound) {
    set_skill(2);
    ac_record& r = armed({{13, 5000}}, 1000.0f);
    // Two bursts of 1.5 s with their 5 s pause, at 72 frames a second: every frame of fire is
    // a round sent or still waiting to go with the next.
    int firing = 0;
    for (int i = 0; i < 72 * 9; ++i) {
        release_frame(1.0f / 72.0f);
        firing += r.gun_firing;
    }
    EXPECT_NEAR(firing, 2 * 108, 2);
    EXPECT_NEAR(rounds_sent() + ac_gun_gathered(0) * 100.0f, firing * 100.0f / 72.0f, 0.05f);
    EXPECT_EQ(r.stations[0].quantity, 5000 - rounds_sent());
}

TEST_F(WeaponRelease, AGunEmptiedClearsTheSelection) {
    ac_record& r = armed({{13, 10}}, 1000.0f);
    for (int i = 0; i < 40; ++i) release_frame(0.05f);
    EXPECT_EQ(r.stations[0].quantity, 0);
    EXPECT_EQ(r.selected_store, 0);
    EXPECT_EQ(r.no_air_weapon, 1);
}

using Countermeasures = release_fixture;

TEST_F(Countermeasures, ChaffAndFlaresAgainstNearMissiles) {
    const struct {
        const char* name;
        int32_t missile_model;
        int32_t chaff, flares;
        size_t chaff_posts, flare_posts;   // at least / exactly 0
    } cases[] = {
        {"radar missile, no chaff", 201, 0, 10, 0, 0},
        {"radar missile", 300, 10, 10, 1, 0},
        {"infrared missile, no flares", 302, 10, 0, 0, 0},
        {"infrared missile", 200, 10, 10, 0, 1},
        {"another model", 206, 10, 10, 0, 0},
    };
    set_skill(2);
    for (const auto& c : cases) {
        acm_aircraft a = test_fighter(1);
        a.chaff = c.chaff;
        a.flares = c.flares;
        start({a});
        ac_record& r = current(0);
        world_tables.entity_vm_id[170] = c.missile_model;
        world_tables.entity_position[170] = {r.north + 20000.0, r.east, r.down};
        msl_list.count = 1;
        msl_list.entity[0] = 170;
        msl_list.target[0] = 1;
        for (int i = 0; i < 600; ++i) countermeasure_frame(0.05f);
        size_t chaff = to(MODULE_VO, VO_MSG_CHAFF).size(), flares = to(MODULE_MSL, MSL_MSG_FLARE).size();
        if (c.chaff_posts) {
            EXPECT_GE(chaff, c.chaff_posts) << c.name;
            EXPECT_EQ(r.chaff, c.chaff - static_cast<int32_t>(chaff)) << c.name;
            EXPECT_GT(ac_last_chaff_time_table[0], 0.0f) << c.name;
        } else {
            EXPECT_EQ(chaff, 0u) << c.name;
        }
        if (c.flare_posts) {
            EXPECT_GE(flares, c.flare_posts) << c.name;
            EXPECT_EQ(to(MODULE_MSL, MSL_MSG_FLARE)[0].i32(0), 1) << c.name;
        } else {
            EXPECT_EQ(flares, 0u) << c.name;
        }
        if (c.chaff == 0) {
            EXPECT_FLOAT_EQ(r.next_chaff_time, -1.0f) << c.name;
        }
        delivered().clear();
    }
    msl_list.count = 0;
}

TEST_F(Countermeasures, TheSkillZeroPodJamsFiveSecondsInForFour) {
    set_skill(0);
    acm_aircraft a = test_fighter(1);
    a.stations = {{15, 1}};
    a.targets = {0};
    start({a});
    ac_record& r = current(0);
    // Not threatened: a silent pod.
    countermeasure_frame(0.05f);
    EXPECT_EQ(ac_ecm_on_table[0], 0);
    EXPECT_FLOAT_EQ(r.ecm_start_time, -1.0f);
    EXPECT_FLOAT_EQ(r.ecm_end_time, -1.0f);
    // The ownship's radar locks it.
    os_public.os_target_entity = 1;
    os_public.radar.radar_mode = 2;
    os_public.radar.contact_count = 2;
    os_public.radar.contacts[0] = {3, 0.0f, 0.0f, 1, 0};
    os_public.radar.contacts[1] = {1, 0.0f, 0.0f, 1, 0};
    float threat = world_tables.sim_time;
    countermeasure_frame(0.05f);
    EXPECT_FLOAT_EQ(r.ecm_start_time, threat + 5.0f);
    EXPECT_FLOAT_EQ(r.ecm_end_time, threat + 9.0f);
    r.ecm_will_jam = 1;
    while (world_tables.sim_time < threat + 12.0f) {
        float now = world_tables.sim_time;
        countermeasure_frame(0.05f);
        bool jamming = now > threat + 5.0f && now < threat + 9.0f;
        ASSERT_EQ(ac_ecm_on_table[0], jamming ? 1 : 0) << now - threat;
    }
    // The next period waits out the 16 s pause.
    EXPECT_NEAR(r.ecm_start_time, threat + 9.0f + 16.0f, 0.06f);
    // The threat gone, the times clear.
    os_public.radar.radar_mode = 0;
    countermeasure_frame(0.05f);
    EXPECT_FLOAT_EQ(r.ecm_start_time, -1.0f);
}

TEST_F(Countermeasures, AHostileRadarLockThreatensToo) {
    acm_aircraft prey = test_fighter(1);
    prey.side = 1;
    prey.stations = {{15, 1}};
    acm_aircraft hunter = test_fighter(2);
    hunter.targets = {1};
    start({prey, hunter});
    ac_current_target_table[1] = 1;
    ac_records[1].targets[0].contact = AC_CONTACT_LOCK;
    countermeasure_frame(0.05f);
    EXPECT_GT(current(0).ecm_start_time, 0.0f);
    ac_records[1].has_radar = 0;
    countermeasure_frame(0.05f);
    EXPECT_FLOAT_EQ(current(0).ecm_start_time, -1.0f);
}

TEST_F(Countermeasures, OnlyAnAceLimitsItsThrustAgainstAnInfraredMissile) {
    for (int skill : {1, 2}) {
        set_skill(skill);
        start({test_fighter(1)});
        ac_record& r = current(0);
        r.corner_speed_true = 700.0f;
        r.true_airspeed = 600.0f;
        world_tables.entity_vm_id[170] = 202;
        world_tables.entity_position[170] = {r.north + 10000.0, r.east, r.down};
        msl_list.count = 1;
        msl_list.entity[0] = 170;
        msl_list.target[0] = 1;
        countermeasure_frame(0.05f);
        EXPECT_EQ(r.thrust_limited, skill == 2 ? 1 : 0) << skill;
        r.true_airspeed = 570.0f;   // more than 75 kn below the corner speed
        countermeasure_frame(0.05f);
        EXPECT_EQ(r.thrust_limited, 0) << skill;
    }
    msl_list.count = 0;
}

// The ownship flies north at 15000 ft and 800 ft/s; a fighter of the instant-action kind, with
// short-range missiles and a cannon, starts at the given place and heading at its height and speed.
struct in_flight_fixture : release_fixture {
    void start_fighter(double north, double east, float heading, int32_t radar = 1) {
        place_ownship(0.0, 0.0, 15000.0f, 800.0f, 0.0f);
        acm_aircraft a = test_fighter(1);
        a.north = north;
        a.east = east;
        a.altitude = 15000.0f;
        a.speed = 800.0f;
        a.heading = heading;
        a.radar = radar;
        a.stations = {{3, 2}, {4, 2}, {14, 250}};
        a.targets = {0};
        a.route = {straight_on(a)};
        start({a});
        delivered().clear();
    }
    // One frame with the ownship flying straight on.
    void ownship_frame() {
        world_tables.entity_position[0].north += world_tables.entity_velocity[0][0] * 0.05f;
        frame(0.05f);
    }
};
using WeaponReleaseInFlight = in_flight_fixture;

TEST_F(WeaponReleaseInFlight, AFighterClosingOnTheOwnshipLaunchesItsMissilesApart) {
    // The fighter comes at the ownship from 20 nm ahead, and chooses, aims and shoots by itself.
    set_skill(1);
    start_fighter(120000.0, 0.0, 180.0f);
    for (int i = 0; i < 120 * 20; ++i) ownship_frame();
    auto launches = to(MODULE_MSL, MSL_MSG_LAUNCH);
    ASSERT_GE(launches.size(), 2u);
    for (const auto& m : launches) {
        EXPECT_TRUE(m.payload[0] == 3 || m.payload[0] == 4) << int(m.payload[0]);
        EXPECT_EQ(m.i32(8), 1);
        EXPECT_EQ(m.i32(12), 0);
    }
    // No two missiles closer together than skill 1's launch interval of 30 s.
    for (size_t i = 1; i < launches.size(); ++i) EXPECT_GE(launches[i].at - launches[i - 1].at, 30.0f - 0.06f);
}

TEST_F(WeaponReleaseInFlight, TheFirstShotFromBehindWaitsForTheEntryAndTheLockOfTheSkill) {
    // The fighter starts behind the ownship on its heading and speed. It enters air combat after
    // the skill's contact time (15, 10, 5 s) and has a firing solution only after the skill's
    // reaction time (30, 15, 5 s). A radar contact still locking is neither seen nor solved, so a
    // fighter with radar holds its gun until the solution, while one without radar guns the
    // target it sees as soon as it engages. The novice's solution at 2 nm finds the target beyond
    // three quarters of its infrared missile's reach, so its shot waits for the range to close as
    // well. The gun's first rounds leave once 0.06 s of fire have gathered.
    const struct {
        const char* name;
        int skill;
        int32_t radar;
        double behind;
        int module;
        float not_before, by;
    } cases[] = {
        {"novice, radar, 2 nm", 0, 1, 12152.0, MODULE_MSL, 36.0f, 38.0f},
        {"skill 1, radar, 2 nm", 1, 1, 12152.0, MODULE_MSL, 15.0f, 15.06f},
        {"ace, radar, 2 nm", 2, 1, 12152.0, MODULE_MSL, 5.0f, 5.06f},
        {"novice, radar, 2000 ft", 0, 1, 2000.0, MODULE_GUN, 30.05f, 30.11f},
        {"novice, no radar, 2000 ft", 0, 0, 2000.0, MODULE_GUN, 14.95f, 15.01f},
    };
    for (const auto& c : cases) {
        world_tables.sim_time = 0.0f;
        set_skill(c.skill);
        start_fighter(-c.behind, 0.0, 0.0f, c.radar);
        pilot_control.throttle = 2.0f;
        float first = -1.0f;
        int module = -1;
        for (int i = 0; i < 40 * 20 && first < 0.0f; ++i) {
            ownship_frame();
            for (const auto& m : delivered())
                if ((m.module == MODULE_MSL && m.code == MSL_MSG_LAUNCH) ||
                    (m.module == MODULE_GUN && m.code == GUN_MSG_FIRE)) {
                    first = m.at;
                    module = m.module;
                    break;
                }
        }
        EXPECT_EQ(module, c.module) << c.name;
        EXPECT_GE(first, c.not_before) << c.name;
        EXPECT_LE(first, c.by) << c.name;
    }
}

TEST_F(WeaponReleaseInFlight, AHeadOnPassFromOneMileIsOverBeforeTheFighterEngages) {
    // Closing at 1600 ft/s from 1 nm, the pair pass in under 4 s: far short of the 10 s of
    // contact a skill-1 fighter needs to engage, so it neither fights nor shoots on the pass.
    set_skill(1);
    start_fighter(6076.1, 300.0, 180.0f);
    pilot_control.throttle = 2.0f;
    bool passed = false;
    for (int i = 0; i < 6 * 20; ++i) {
        ownship_frame();
        EXPECT_NE(rec(0).tactical_mode, AC_TACTICAL_AIR_COMBAT) << world_tables.sim_time;
        passed = passed || rec(0).north < world_tables.entity_position[0].north;
    }
    EXPECT_TRUE(passed);
    EXPECT_TRUE(to(MODULE_MSL, MSL_MSG_LAUNCH).empty());
    EXPECT_TRUE(to(MODULE_GUN, GUN_MSG_FIRE).empty());
}

}  // namespace
