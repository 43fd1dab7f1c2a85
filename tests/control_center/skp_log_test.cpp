// The scorekeeper during a flight: the shot log, the counters by sides and the mission evaluation.
#include "control_center/skp_internal.h"
#include "sim/atmos.h"
#include "skp_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <cstring>
#include <string>

namespace {

using skp_test::skp_fixture;

// The world of the fixture, rebuilt with the ownship in flight, one hostile fighter and a missile,
// with the clock at 42.5 s.
struct ShotLog : skp_fixture {
    void SetUp() override {
        skp_fixture::SetUp();
        // The ownship at 10000 ft flying north at 600 ft/s; a hostile fighter 3000 ft north,
        // 4000 ft east and 1200 ft higher flying east at 200 ft/s; a missile in slot 150.
        place(0, ENTITY_OWNSHIP, 1, 0.0, 0.0, 10000.0f);
        // Component 0 of a velocity is north, component 1 is east.
        world_tables.entity_velocity[0][0] = 600.0f;
        place(5, ENTITY_AIRCRAFT, 2, 3000.0, 4000.0, 11200.0f, 103);
        world_tables.entity_velocity[5][1] = 200.0f;
        place(150, ENTITY_MISSILE, 1, 0.0, 0.0, 10000.0f, 200);
        world_tables.sim_time = 42.5f;
    }
};

TEST_F(ShotLog, AShotRecordsTheLaunchFromTheWorld) {
    shoot(0, 5, 150);
    ASSERT_EQ(skp_state.shot_count, 1);
    const shot_record& s = skp_state.shots[0];
    EXPECT_EQ(s.weapon_entity, 150);
    EXPECT_EQ(s.launcher_entity, 0);
    EXPECT_EQ(s.target_entity, 5);
    EXPECT_FLOAT_EQ(s.launch_time, 42.5f);
    EXPECT_EQ(s.weapon_type, 200);
    EXPECT_EQ(s.launcher_side, 1);
    EXPECT_EQ(s.launcher_type, 1);
    float mach = 0.0f, density = 0.0f, pressure = 0.0f;
    // The expected Mach comes from the same air-data routine, fed the launcher's 600 ft/s at 10000
    // ft. This shows the shot samples the launcher's speed and altitude at launch.
    atmos_air_data(600.0f, 10000.0f, &mach, &density, &pressure);
    EXPECT_FLOAT_EQ(s.launcher_mach, mach);
    EXPECT_GT(s.launcher_mach, 0.5f);
    EXPECT_FLOAT_EQ(s.launcher_altitude, 10000.0f);
    EXPECT_EQ(s.target_side, 2);
    EXPECT_EQ(s.target_type, 103);
    // The range is three-dimensional: sqrt(9e6 + 16e6 + 1.44e6), about 5142 ft.
    EXPECT_FLOAT_EQ(s.range, std::sqrt(3000.0f * 3000.0f + 4000.0f * 4000.0f + 1200.0f * 1200.0f));
    // The fighter's course (east) against the line of sight (3, 4): cos = 0.8.
    EXPECT_NEAR(s.aspect, std::acos(0.8), 1e-6);
    EXPECT_FLOAT_EQ(s.time_of_flight, 0.0f);
    EXPECT_EQ(s.result, 0);
    // A shot stays open until a result report closes it.
    EXPECT_EQ(skp_state.closed[0], 0);
}

// Flying straight away gives 0 and head on gives pi; without the clamp, a rounded cosine just past
// -1 would turn acos into NaN. A distance of exactly 1 ft or a speed of exactly 1 ft/s leaves the
// aspect at 0, while 1.01 ft/s east against a line of sight to the north gives pi/2.
TEST_F(ShotLog, TheAspectIsClampedAndNeedsADistanceAndASpeed) {
    struct aspect_case {
        const char* name;
        double north, east;
        float v_north, v_east;
        double aspect;
    };
    const aspect_case cases[] = {
        {"flying away along the line of sight", 30000.0, 40000.0, 0.3f * 700.0f, 0.4f * 700.0f, 0.0},
        {"head on", 30000.0, 40000.0, -0.3f * 700.0f, -0.4f * 700.0f, M_PI},
        {"target 1 ft away", 0.6, 0.8, 0.0f, 200.0f, 0.0},
        {"target at 1 ft/s", 3000.0, 4000.0, 0.6f, 0.8f, 0.0},
        {"target just over 1 ft/s", 3000.0, 0.0, 0.0f, 1.01f, M_PI / 2},
    };
    for (const auto& c : cases) {
        // Resetting the log each case keeps every shot in record 0. Slot 0 keeps its place from
        // the ShotLog setup.
        skp_init();
        place(5, ENTITY_AIRCRAFT, 2, c.north, c.east, 10000.0f, 103);
        world_tables.entity_velocity[5][0] = c.v_north;
        world_tables.entity_velocity[5][1] = c.v_east;
        shoot(0, 5, 150);
        EXPECT_FALSE(std::isnan(skp_state.shots[0].aspect)) << c.name;
        EXPECT_NEAR(skp_state.shots[0].aspect, c.aspect, 1e-5) << c.name;
    }
}

// A missing target leaves its side, type, range and aspect at zero. A target id of 9999 is stored
// as -1. A launcher or weapon outside the tables, or a null payload for either message, adds
// nothing.
TEST_F(ShotLog, AShotWithoutTargetAndShotsOutsideTheWorld) {
    shoot(0, -1, 150);
    ASSERT_EQ(skp_state.shot_count, 1);
    EXPECT_EQ(skp_state.shots[0].target_entity, -1);
    EXPECT_EQ(skp_state.shots[0].target_side, 0);
    EXPECT_EQ(skp_state.shots[0].target_type, 0);
    EXPECT_FLOAT_EQ(skp_state.shots[0].range, 0.0f);
    EXPECT_FLOAT_EQ(skp_state.shots[0].aspect, 0.0f);
    shoot(0, 9999, 150);
    EXPECT_EQ(skp_state.shots[1].target_entity, -1) << "a target outside the tables is no target";
    shoot(-3, 5, 150);
    shoot(0, 5, ENTITY_SLOTS);
    EXPECT_EQ(skp_state.shot_count, 2) << "a launcher or weapon outside the tables is not logged";
    skp_handle_message(SKP_CODE_SHOT, nullptr);
    skp_handle_message(SKP_CODE_RESULT, nullptr);
    EXPECT_EQ(skp_state.shot_count, 2);
}

// Only the first SHOT_LOG_MAX shots are kept. The result for weapon 150 closes the newest of them,
// the one at index SHOT_LOG_MAX - 1, and leaves the older shots open.
TEST_F(ShotLog, TheHundredAndFirstShotIsNotLogged) {
    for (int i = 0; i < SHOT_LOG_MAX + 1; ++i) shoot(0, 5, 150);
    EXPECT_EQ(skp_state.shot_count, SHOT_LOG_MAX);
    report(0, 150, 7, 0.0f, 3.0f, 80.0f);
    EXPECT_EQ(skp_state.closed[SHOT_LOG_MAX - 1], 1) << "the newest shot of the weapon closes";
    EXPECT_EQ(skp_state.closed[SHOT_LOG_MAX - 2], 0);
}

// With two weapons in the air, a result matches its record by weapon entity. Once a slot is
// reused, the match goes to its newest open shot.
TEST_F(ShotLog, AResultClosesTheNewestShotOfItsWeapon) {
    place(151, ENTITY_MISSILE, 1, 0.0, 0.0, 10000.0f, 200);
    shoot(0, 5, 150);
    shoot(0, 5, 151);
    report(0, 150, 7, 0.0f, 4.5f, 60.0f);
    EXPECT_EQ(skp_state.closed[0], 1);
    EXPECT_EQ(skp_state.closed[1], 0);
    EXPECT_FLOAT_EQ(skp_state.shots[0].time_of_flight, 4.5f);
    EXPECT_EQ(skp_state.shots[0].result, 7);
    // Result 7 with zero damage counts as a miss; result 16 with damage 0.9 counts as a hit.
    EXPECT_EQ(skp_state.result.missile_misses, 1);
    // The slot flies a new missile: its result goes to the new record.
    shoot(0, 5, 150);
    report(0, 150, 16, 0.9f, 2.0f, 0.0f);
    EXPECT_EQ(skp_state.closed[2], 1);
    EXPECT_EQ(skp_state.shots[2].result, 16);
    EXPECT_EQ(skp_state.result.missile_hits, 1);
    EXPECT_EQ(skp_state.shots[0].result, 7) << "the older shot keeps its result";
}

// A result for a closed shot or an unlogged weapon is written to the spare record, with launcher
// -1, and leaves both the log and every counter unchanged.
TEST_F(ShotLog, AClosedOrUnknownWeaponGoesToTheSpareRecordCountingNothing) {
    shoot(0, 5, 150);
    report(0, 150, 7, 0.0f, 4.5f, 60.0f);
    const mission_result_block before = skp_state.result;
    const shot_record closed_shot = skp_state.shots[0];
    report(0, 150, 16, 1.0f, 9.0f, 0.0f);   // a second result for the closed shot
    report(2, 77, 9, 0.0f, 11.0f, 300.0f);  // a bomb the log never saw
    // The byte compare shows that not even padding or unreported fields of the closed record were
    // touched.
    EXPECT_EQ(std::memcmp(&skp_state.shots[0], &closed_shot, sizeof closed_shot), 0);
    EXPECT_EQ(std::memcmp(&skp_state.result, &before, sizeof before), 0) << "nothing counted";
    EXPECT_EQ(skp_state.spare.launcher_entity, -1);
    EXPECT_EQ(skp_state.spare.result, 9);
    EXPECT_FLOAT_EQ(skp_state.spare.time_of_flight, 11.0f);
    EXPECT_FLOAT_EQ(skp_state.spare.miss_distance, 300.0f);
}

// The reported miss distance is replaced, added to or kept depending on the weapon and the result.
// Result 8 drops the target and sets the distance to 1000000 ft with no random part; this case
// covers a guided bomb that reported only 5 ft.
TEST_F(ShotLog, MissDistancesByWeaponAndResult) {
    struct miss_case {
        const char* name;
        int32_t weapon_type;
        uint8_t weapon_class;
        int32_t result;
        float damage, miss;
        // r comes from the same seed, -7, that the scorekeeper draws from.
        float random_scale;   // times r, the first draw of the seed
        float expected_base;  // plus this
        bool target_kept;
    };
    const miss_case cases[] = {
        {"missile hit: the random part only", 200, 0, 16, 0.6f, 40.0f, 10.0f, 15.0f * 0.4f, true},
        {"missile miss: the report and the random part", 200, 0, 4, 0.0f, 40.0f, 10.0f, 40.0f + 15.0f, true},
        {"missile without target", 200, 0, 8, 0.0f, 1000000.0f, 0.0f, 1000000.0f, false},
        {"guided bomb as a missile", 206, 2, 9, 0.0f, 120.0f, 10.0f, 120.0f + 15.0f, true},
        {"guided bomb without target", 206, 2, 8, 0.0f, 5.0f, 0.0f, 1000000.0f, false},
        {"free-fall bomb keeps the report", 207, 2, 9, 0.0f, 120.0f, 0.0f, 120.0f, true},
        {"free-fall bomb without target", 207, 2, 8, 0.0f, 1000000.0f, 0.0f, 1000000.0f, false},
    };
    for (const auto& c : cases) {
        skp_init();
        // Reseeded each case so the scorekeeper's single draw equals the test's own first draw r.
        // A missile hit then expects 6 + 10r, and a miss reported at 40 ft expects 55 + 10r.
        world_tables.random_seed = -7;
        world_tables.entity_vm_id[150] = c.weapon_type;
        shoot(0, 5, 150);
        int32_t seed = -7;
        const float r = random_uniform(&seed);
        report(c.weapon_class, 150, c.result, c.damage, 3.0f, c.miss);
        const shot_record& s = skp_state.shots[0];
        EXPECT_NEAR(s.miss_distance, c.expected_base + c.random_scale * r, 1e-3) << c.name;
        EXPECT_EQ(s.target_entity, c.target_kept ? 5 : -1) << c.name;
        if (!c.target_kept) {
            EXPECT_EQ(s.target_side, 0) << c.name;
            EXPECT_EQ(s.target_type, 0) << c.name;
            EXPECT_FLOAT_EQ(s.range, 0.0f) << c.name;
            EXPECT_FLOAT_EQ(s.aspect, 0.0f) << c.name;
        }
    }
}

// Only the ownship's shots count. Class 0 goes to the missile counters, and classes 1 and 2 to the
// bomb counters. Any damage above zero, even 0.01, is a hit.
TEST_F(ShotLog, TheOwnshipsShotsCountByWeaponAndHit) {
    struct count_case {
        const char* name;
        int32_t launcher;
        uint8_t weapon_class;
        float damage;
        // A member pointer naming the one counter expected to reach 1; null means no counter
        // moves.
        int32_t mission_result_block::*counter;
    };
    const count_case cases[] = {
        {"missile hit", 0, 0, 0.3f, &mission_result_block::missile_hits},
        {"missile miss", 0, 0, 0.0f, &mission_result_block::missile_misses},
        {"bomb hit", 0, 2, 0.01f, &mission_result_block::bomb_hits},
        {"rocket miss", 0, 1, 0.0f, &mission_result_block::bomb_misses},
        {"another launcher's hit", 5, 0, 1.0f, nullptr},
    };
    for (const auto& c : cases) {
        skp_init();
        shoot(c.launcher, 5, 150);
        report(c.weapon_class, 150, 9, c.damage, 2.0f, 10.0f);
        const mission_result_block& r = skp_state.result;
        const int32_t total = r.missile_hits + r.missile_misses + r.bomb_hits + r.bomb_misses;
        EXPECT_EQ(total, c.counter != nullptr ? 1 : 0) << c.name;
        if (c.counter != nullptr) {
            EXPECT_EQ(r.*c.counter, 1) << c.name;
        }
    }
}

// Each update adds sim_dt only to shots that are logged and still open: 2 x 0.25 gives 0.5 s for
// the second shot. The closed shot keeps its reported 4.0 s.
TEST_F(ShotLog, TheUpdateTimesOnlyShotsStillInTheAir) {
    place(151, ENTITY_MISSILE, 1, 0.0, 0.0, 10000.0f, 200);
    shoot(0, 5, 150);
    shoot(0, 5, 151);
    report(0, 150, 7, 0.0f, 4.0f, 60.0f);
    world_tables.sim_dt = 0.25f;
    skp_update();
    skp_update();
    EXPECT_FLOAT_EQ(skp_state.shots[0].time_of_flight, 4.0f);
    EXPECT_FLOAT_EQ(skp_state.shots[1].time_of_flight, 0.5f);
    EXPECT_FLOAT_EQ(skp_state.shots[2].time_of_flight, 0.0f) << "no record past the count";
}

TEST_F(ShotLog, GunRoundsAndKillsCountBySides) {
    // Gun rounds add up across messages: 12 + 3 = 15 hits.
    skp_handle_message(SKP_CODE_GUN_HITS, std::array<int32_t, 1>{12}.data());
    skp_handle_message(SKP_CODE_GUN_HITS, std::array<int32_t, 1>{3}.data());
    skp_handle_message(SKP_CODE_GUN_MISSES, std::array<int32_t, 1>{40}.data());
    EXPECT_EQ(skp_state.result.gun_hits, 15);
    EXPECT_EQ(skp_state.result.gun_misses, 40);

    struct kill_case {
        const char* name;
        uint8_t ownship_side;
        uint32_t code;
        uint8_t victim;
        int air, surface, friendly;
    };
    // A kill counts as air or surface only when the victim is on the other of sides 1 and 2 from
    // the ownship. A kill of its own side, side 0, side 3, or any kill while the ownship has side
    // 0 is counted as friendly.
    const kill_case cases[] = {
        {"enemy fighter", 1, SKP_CODE_AIR_KILL, 2, 1, 0, 0},
        {"enemy tank", 1, SKP_CODE_SURFACE_KILL, 2, 0, 1, 0},
        {"own side's fighter", 1, SKP_CODE_AIR_KILL, 1, 0, 0, 1},
        {"neutral building", 1, SKP_CODE_SURFACE_KILL, 0, 0, 0, 1},
        {"side 3", 1, SKP_CODE_SURFACE_KILL, 3, 0, 0, 1},
        {"flying for side 2", 2, SKP_CODE_AIR_KILL, 1, 1, 0, 0},
        {"side 2 hits side 2", 2, SKP_CODE_SURFACE_KILL, 2, 0, 0, 1},
        {"an ownship of no side", 0, SKP_CODE_AIR_KILL, 2, 0, 0, 1},
    };
    for (const auto& c : cases) {
        skp_init();
        // skp_init leaves the world tables alone, so the ownship's side is set again for each
        // case.
        world_tables.entity_side[0] = c.ownship_side;
        skp_handle_message(c.code, &c.victim);
        EXPECT_EQ(skp_state.result.air_kills, c.air) << c.name;
        EXPECT_EQ(skp_state.result.surface_kills, c.surface) << c.name;
        EXPECT_EQ(skp_state.result.friendly_kills, c.friendly) << c.name;
    }
}

// ---- the evaluation ----------------------------------------------------------------------------

struct evaluation_case {
    const char* name;
    int priority, destroyed;
    int guarded, lost;
    bool must_land, airborne;
    float minimum, flown;
    int friendlies;
    uint8_t fate;
    uint8_t success;
    std::string completion;
    std::string failure;
    uint8_t ownship_state = 1;   // `entity_state` of slot 0
    double base_distance = 0.0;  // ft from the ownship to the one air base, a friendly one
    bool has_flown = true;       // the ownship has been in the air during the flight
};

// Builds the objective lists, the one base and the ownship state from a case, over a reset
// scorekeeper.
struct Evaluation : skp_fixture {
    // Priority targets in slots 10 on, protected units in slots 40 on.
    void world_of(const evaluation_case& c) {
        skp_init();
        // The reset drops the fixture's hull and fuel values; each case sets the minimum flight
        // time itself.
        os_public = {};
        auto& p = os_public.os_objective_lists[0];
        auto& g = os_public.os_objective_lists[1];
        p.count = c.priority;
        for (int i = 0; i < c.priority; ++i) {
            p.entity[i] = 10 + i;
            place(10 + i, ENTITY_STATIC_OBJECT, 2, 0.0, 0.0, 0.0f);
            // Destroyed targets alternate between states 2 and 0, and both count as destroyed.
            world_tables.entity_state[10 + i] = i < c.destroyed ? (i % 2 ? 0 : 2) : 1;
        }
        g.count = c.guarded;
        for (int i = 0; i < c.guarded; ++i) {
            g.entity[i] = 40 + i;
            place(40 + i, ENTITY_MOVING_UNIT, 1, 0.0, 0.0, 0.0f);
            world_tables.entity_state[40 + i] = i < c.lost ? 0 : 1;
        }
        air_base_table = {};
        // The base sits at (0.6d, 0.8d), exactly d ft from the ownship at the origin; for example
        // 30000 ft puts it at (18000, 24000).
        add_air_base(1, 0.6 * c.base_distance, 0.8 * c.base_distance);
        os_public.os_must_land = c.must_land;
        os_public.os_airborne = c.airborne;
        os_public.os_min_flight_time = c.minimum;
        os_public.os_fate = c.fate;
        world_tables.entity_state[0] = c.ownship_state;
        world_tables.sim_time = c.flown;
        skp_state.result.friendly_kills = c.friendlies;
        // Sets whether the ownship has been seen airborne directly, rather than running frames.
        skp_flight.airborne_seen = c.has_flown;
    }
};

// The opening and closing phrases of an incomplete mission's completion text.
constexpr const char* STILL = "THIS MISSION IS STILL INCOMPLETE. ";
constexpr const char* TO_COMPLETE = "TO COMPLETE THIS MISSION SUCCESSFULLY. ";

// The targets required are the share from EvaluationShare: 5 of 10, and 2 of 3. Minutes are shown
// in tenths, 600 s as 10.0. Protected forces fail below half intact: 1 of 4 and 4 of 10 fail, 5 of
// 10 passes. Any friendly kill fails. Landing 30000 ft from the base passes, while 30400 ft fails
// with only the opening sentence.
TEST_F(Evaluation, TheObjectivesMakeTheTwoTexts) {
    const std::string still = STILL, to_complete = TO_COMPLETE, failed = "YOUR MISSION FAILED. ";
    const std::string casualties = "MISSION FAILED. PROTECTED FORCES REPORT TOO MANY CASUALITIES. ";
    const std::string allowed = "YOU ALLOWED TOO MANY OF THE FORCES UNDER YOUR PROTECTION TO BE DESTROYED. ";
    const evaluation_case cases[] = {
        {"nothing asked", 0, 0, 0, 0, false, false, -1.0f, 5.0f, 0, 0, 1, "MISSION COMPLETE. ", ""},
        {"5 of 10 targets", 10, 5, 0, 0, false, false, -1.0f, 5.0f, 0, 0, 1, "MISSION COMPLETE. ", ""},
        {"4 of 10 targets", 10, 4, 0, 0, false, false, -1.0f, 5.0f, 0, 0, 0,
         (still + "YOU MUST DESTROY 1 MORE PRIORITY TARGET " + to_complete),
         (failed + "YOU ONLY DESTROYED 4 OF THE 10 PRIORITY TARGETS, WHEN 5 WERE REQUIRED. ")},
        {"1 of 2 targets", 2, 1, 0, 0, false, false, -1.0f, 5.0f, 0, 0, 1, "MISSION COMPLETE. ", ""},
        {"1 of 3 targets", 3, 1, 0, 0, false, false, -1.0f, 5.0f, 0, 0, 0,
         (still + "YOU MUST DESTROY 1 MORE PRIORITY TARGET " + to_complete),
         (failed + "YOU ONLY DESTROYED 1 OF THE 3 PRIORITY TARGETS, WHEN 2 WERE REQUIRED. ")},
        {"the one target standing", 1, 0, 0, 0, false, false, -1.0f, 5.0f, 0, 0, 0,
         (still + "YOU MUST DESTROY THE PRIORITY TARGET " + to_complete),
         (failed + "YOU DID NOT DESTROY THE PRIORITY TARGET. ")},
        {"time and targets", 3, 0, 0, 0, false, false, 600.0f, 120.0f, 0, 0, 0,
         (still + "YOU MUST FLY FOR AT LEAST 10.0 MINUTES AND YOU MUST DESTROY 2 MORE PRIORITY TARGETS " + to_complete)
             ,
         (failed + "YOU ONLY FLEW FOR 2.0 MINUTES, AND 10.0 WERE REQUIRED. YOU DID NOT DESTROY ANY OF THE 3 PRIORITY "
                   "TARGETS. ")
             },
        {"must land, airborne", 0, 0, 0, 0, true, true, -1.0f, 5.0f, 0, 0, 0,
         (still + "YOU MUST LAND " + to_complete), (failed + "YOU DID NOT LAND YOUR AIRCRAFT. ")},
        {"must land, landed", 0, 0, 0, 0, true, false, -1.0f, 5.0f, 0, 0, 1, "MISSION COMPLETE. ", ""},
        {"must land, landed 30000 ft from a friendly base", 0, 0, 0, 0, true, false, -1.0f, 5.0f, 0, 0, 1,
         "MISSION COMPLETE. ", "", 1, 30000.0},
        // Landed where the enemy takes the aircraft: the debrief tells that in its own words.
        {"must land, landed 30400 ft from it", 0, 0, 0, 0, true, false, -1.0f, 5.0f, 0, 0, 0,
         (still + "YOU MUST LAND " + to_complete), failed, 1, 30400.0},
        {"must land, never off the ground", 0, 0, 0, 0, true, false, 300.0f, 301.0f, 0, 0, 0,
         (still + "YOU MUST LAND " + to_complete), (failed + "YOU DID NOT LAND YOUR AIRCRAFT. "), 1, 0.0, false},
        {"must land, never off the ground far from a base", 0, 0, 0, 0, true, false, -1.0f, 5.0f, 0, 0, 0,
         (still + "YOU MUST LAND " + to_complete), (failed + "YOU DID NOT LAND YOUR AIRCRAFT. "), 1, 30400.0, false},
        {"no landing asked, never off the ground", 0, 0, 0, 0, false, false, -1.0f, 5.0f, 0, 0, 1, "MISSION COMPLETE. ",
         "", 1, 0.0, false},
        {"must land, a wreck on the ground", 0, 0, 0, 0, true, false, 400.0f, 600.0f, 0, 0, 0,
         (still + "YOU MUST LAND " + to_complete), (failed + "YOU DID NOT LAND YOUR AIRCRAFT. "), 0},
        {"must land, a hit aircraft down and burning", 0, 0, 0, 0, true, false, -1.0f, 5.0f, 0, 0, 0,
         (still + "YOU MUST LAND " + to_complete), (failed + "YOU DID NOT LAND YOUR AIRCRAFT. "), 2},
        {"must land, the empty aircraft on the ground", 0, 0, 0, 0, true, false, -1.0f, 5.0f, 0, 1, 0, "SAFE EJECT. ",
         (failed + "YOU DID NOT LAND YOUR AIRCRAFT. "), 2},
        {"must land, the pilot lost with the aircraft on the ground", 0, 0, 0, 0, true, false, -1.0f, 5.0f, 0, 2, 0,
         "LETHAL EJECT. ", (failed + "YOU DID NOT LAND YOUR AIRCRAFT. "), 0},
        // Minutes in tenths: the time flown cut down, the time asked raised.
        {"57 s of 60", 0, 0, 0, 0, false, false, 60.0f, 57.0f, 0, 0, 0,
         (still + "YOU MUST FLY FOR AT LEAST 1.0 MINUTES " + to_complete),
         (failed + "YOU ONLY FLEW FOR 0.9 MINUTES, AND 1.0 WERE REQUIRED. ")},
        {"97.2 s of 98.4", 0, 0, 0, 0, false, false, 98.4f, 97.2f, 0, 0, 0,
         (still + "YOU MUST FLY FOR AT LEAST 1.7 MINUTES " + to_complete),
         (failed + "YOU ONLY FLEW FOR 1.6 MINUTES, AND 1.7 WERE REQUIRED. ")},
        {"59.99 s of 60", 0, 0, 0, 0, false, false, 60.0f, 59.99f, 0, 0, 0,
         (still + "YOU MUST FLY FOR AT LEAST 1.0 MINUTES " + to_complete),
         (failed + "YOU ONLY FLEW FOR 0.9 MINUTES, AND 1.0 WERE REQUIRED. ")},
        {"time and landing", 0, 0, 0, 0, true, true, 90.0f, 30.0f, 0, 0, 0,
         (still + "YOU MUST FLY FOR AT LEAST 1.5 MINUTES AND YOU MUST LAND " + to_complete),
         (failed + "YOU ONLY FLEW FOR 0.5 MINUTES, AND 1.5 WERE REQUIRED. YOU DID NOT LAND YOUR AIRCRAFT. ")},
        {"protected forces below the share", 0, 0, 4, 3, false, false, -1.0f, 5.0f, 0, 0, 0, casualties,
         (failed + allowed)},
        {"half the protected forces", 0, 0, 10, 5, false, false, -1.0f, 5.0f, 0, 0, 1, "MISSION COMPLETE. ", ""},
        {"4 of 10 protected forces", 0, 0, 10, 6, false, false, -1.0f, 5.0f, 0, 0, 0, casualties, (failed + allowed)},
        {"one friendly, protected intact", 0, 0, 2, 0, false, false, -1.0f, 5.0f, 1, 0, 0,
         "MISSION FAILED. YOU DESTROYED A FRIENDLY. ", (failed + "YOU DESTROYED A FRIENDLY. ")},
        {"two friendlies", 0, 0, 0, 0, false, false, -1.0f, 5.0f, 2, 0, 0, "MISSION FAILED. YOU DESTROYED 2 FRIENDLIES. ",
         (failed + "YOU DESTROYED 2 FRIENDLIES. ")},
        {"a friendly and protected forces lost", 0, 0, 2, 2, false, false, -1.0f, 5.0f, 1, 0, 0,
         (casualties + "YOU DESTROYED A FRIENDLY. "), (failed + allowed + "YOU DESTROYED A FRIENDLY. ")},
        {"safe ejection", 0, 0, 0, 0, false, false, -1.0f, 5.0f, 0, 1, 1, "SAFE EJECT. ", ""},
        {"lethal ejection of a failed flight", 1, 0, 0, 0, false, false, -1.0f, 5.0f, 0, 2, 0, "LETHAL EJECT. ",
         (failed + "YOU DID NOT DESTROY THE PRIORITY TARGET. ")},
    };
    for (const auto& c : cases) {
        world_of(c);
        // Seeding the flag with 7 shows that the evaluation writes it in every case.
        te_block.skp_mission_success = 7;
        skp_handle_message(SKP_CODE_EVALUATE_MISSION, nullptr);
        EXPECT_EQ(te_block.skp_mission_success, c.success) << c.name;
        EXPECT_EQ(std::string(te_block.skp_completion_text), c.completion) << c.name;
        EXPECT_EQ(std::string(skp_state.skp_failure_text), c.failure) << c.name;
        EXPECT_EQ(skp_state.priority_destroyed, c.destroyed) << c.name;
        EXPECT_EQ(skp_state.protected_intact, c.guarded - c.lost) << c.name;
    }
}

// A landing counts only after the ownship has been seen in the air. Each frame's skp_update
// records os_airborne, and each evaluation judges the state so far.
TEST_F(Evaluation, ALandingIsAReturnToTheGroundFromTheAir) {
    // A flight that must land, started on the runway of a friendly base: waiting there, the take-off
    // and the flight, and the aircraft back on the ground, each step a frame and an evaluation.
    world_of({"on the runway", 0, 0, 0, 0, true, false, -1.0f, 5.0f, 0, 0, 0, "", "", 1, 0.0, false});
    struct step_case {
        const char* name;
        uint8_t airborne;
        uint8_t success;
        const char* failure;
    };
    const step_case steps[] = {
        {"waiting on the runway", 0, 0, "YOUR MISSION FAILED. YOU DID NOT LAND YOUR AIRCRAFT. "},
        {"in the air", 1, 0, "YOUR MISSION FAILED. YOU DID NOT LAND YOUR AIRCRAFT. "},
        {"back on the runway", 0, 1, ""},
        {"in the air again", 1, 0, "YOUR MISSION FAILED. YOU DID NOT LAND YOUR AIRCRAFT. "},
        {"down again", 0, 1, ""},
    };
    for (const auto& c : steps) {
        os_public.os_airborne = c.airborne;
        skp_update();
        skp_handle_message(SKP_CODE_EVALUATE_MISSION, nullptr);
        EXPECT_EQ(te_block.skp_mission_success, c.success) << c.name;
        EXPECT_STREQ(skp_state.skp_failure_text, c.failure) << c.name;
    }
    // A new mission starts on the ground again.
    skp_init();
    os_public.os_airborne = 0;
    skp_handle_message(SKP_CODE_EVALUATE_MISSION, nullptr);
    // skp_init forgets the earlier flight in the air, so standing on the ground fails again.
    EXPECT_EQ(te_block.skp_mission_success, 0);
}

TEST(EvaluationShare, TheRequiredTargetsAreTheSmallestWholeNumberNotBelowTheShare) {
    struct required_case {
        int32_t listed, required;
    };
    // 25 is the edge: 0.48 x 25 is 12 exactly, which the Part's trunc + 1 would make 13.
    const required_case cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {10, 5}, {25, 12}, {26, 13}, {100, 48}};
    for (const auto& c : cases) EXPECT_EQ(skp_required_targets(c.listed), c.required) << c.listed;
}

// With a count of 25, only the ten listed entries are counted, giving 4 of 10 and 5 required. A
// count of -3 asks for nothing, so the mission succeeds.
TEST_F(Evaluation, AListLongerThanItsTableCountsItsTenEntries) {
    world_of({"ten", 10, 4, 0, 0, false, false, -1.0f, 5.0f, 0, 0, 0, "", ""});
    os_public.os_objective_lists[0].count = 25;
    skp_handle_message(SKP_CODE_EVALUATE_MISSION, nullptr);
    EXPECT_EQ(std::string(skp_state.skp_failure_text),
              "YOUR MISSION FAILED. YOU ONLY DESTROYED 4 OF THE 10 PRIORITY TARGETS, WHEN 5 WERE REQUIRED. ");
    os_public.os_objective_lists[0].count = -3;
    skp_handle_message(SKP_CODE_EVALUATE_MISSION, nullptr);
    EXPECT_EQ(te_block.skp_mission_success, 1);
}

// The minimum of 3e38 s is about 5e36 minutes and the time flown about 3.3e36 minutes, so the
// printed numbers run far past the text fields.
TEST_F(Evaluation, AnAbsurdMinimumTimeStaysInTheFields) {
    world_of({"absurd minimum", 10, 0, 0, 0, true, true, 3.0e38f, 2.0e38f, 0, 0, 0, "", ""});
    skp_handle_message(SKP_CODE_EVALUATE_MISSION, nullptr);
    const std::string completion = te_block.skp_completion_text, failure = skp_state.skp_failure_text;
    EXPECT_EQ(te_block.skp_mission_success, 0);
    // The clauses run past the completion's 200 characters: cut at its end, NUL and all.
    EXPECT_EQ(completion.size(), sizeof te_block.skp_completion_text - 1);
    EXPECT_EQ(completion.rfind(std::string(STILL) + "YOU MUST FLY FOR AT LEAST 5000000", 0), 0u);
    // The failure text either fits its field or is cut to it, and the landing clause must still
    // appear.
    EXPECT_LE(failure.size(), sizeof skp_state.skp_failure_text - 1);
    EXPECT_EQ(failure.rfind("YOUR MISSION FAILED. YOU ONLY FLEW FOR 3333333", 0), 0u);
    EXPECT_NE(failure.find("YOU DID NOT LAND YOUR AIRCRAFT. "), std::string::npos);
    // A flight that passes everything after a failed evaluation is complete again: the last stands.
    world_of({"all met", 0, 0, 0, 0, false, false, -1.0f, 5.0f, 0, 0, 1, "", ""});
    skp_handle_message(SKP_CODE_EVALUATE_MISSION, nullptr);
    EXPECT_STREQ(te_block.skp_completion_text, "MISSION COMPLETE. ");
    EXPECT_STREQ(skp_state.skp_failure_text, "");
}

}  // namespace
