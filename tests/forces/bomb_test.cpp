// Bombs in a small world: release and its target choice, the closed-form fall at any frame
// rate, armed impacts and their blast, duds, jettisoned stores and the list's limit.
#include "weapons_world.h"

#include <cmath>
#include <functional>
#include <vector>

namespace {

// Entity number the surface targets are placed at; several cases put a second target at TARGET +
// 1.
constexpr int TARGET = 40;

struct BombWorld : weapons_world_fixture {
    // Releases append to the end of the list, so the last entry is the bomb the latest release
    // made; this needs at least one bomb listed.
    int32_t newest() const { return bmb_list.entity[bmb_list.count - 1]; }
    // Maps a bomb's entity number to its record through the index table, so the reference follows
    // the record rather than the list slot.
    bmb_record& rec(int32_t b) { return bmb_records[bmb_index_table[b]]; }
    // Flies until the bomb leaves the list; the fall time it reached the ground at.
    float fly_until_gone(int32_t b, float seconds, float dt = 0.05f) {
        // Stays -1 if the bomb is still listed after `seconds`, so a caller can tell a bomb that
        // never landed from one that did.
        float fall = -1.0f;
        for (float t = 0.0f; t < seconds; t += dt) {
            // Read before the frame runs: fall_time + dt is the time this frame will reach, so the
            // value left when the entity is freed is the fall time of the frame that removed it.
            if (rec(b).kind != 0) fall = rec(b).fall_time + dt;
            frame(dt);
            // A freed entity class marks the bomb as gone from the world, which is the test's sign
            // of impact.
            if (world_tables.entity_class[b] == ENTITY_FREE) return fall;
        }
        return -1.0f;
    }
};

TEST_F(BombWorld, ALevelReleaseAt2000FtFallsAbout11SecondsAndExplodes) {
    place_ownship(0.0, 0.0, 2000.0f, 600.0f, 0.0f);
    // The near target lies close to the predicted impact point (600 ft/s over about 11 s, less
    // drag); the far one at 30000 ft must lose the choice.
    add_surface(TARGET, ENTITY_STATIC_OBJECT, 6500.0, 0.0);
    add_surface(TARGET + 1, ENTITY_STATIC_OBJECT, 30000.0, 0.0);
    // Target -1 gives no target, so the bomb picks its own and target_given stays 0.
    release(1, 0, -1, 2);
    const int32_t b = newest();
    EXPECT_EQ(world_tables.entity_class[b], ENTITY_BOMB);
    EXPECT_EQ(world_tables.entity_vm_id[b], 207);
    EXPECT_EQ(rec(b).target, TARGET);
    EXPECT_EQ(rec(b).target_given, 0);
    auto shot = messages_to(MODULE_SKP, 1);
    ASSERT_EQ(shot.size(), 1u);
    EXPECT_EQ(shot[0].i32(1), TARGET);
    EXPECT_EQ(messages_to(MODULE_AO, 52).size(), 1u);
    EXPECT_EQ(messages_to(MODULE_VO, 50)[0].i32(2), 2);

    float fall = fly_until_gone(b, 20.0f);
    // A drop of 16.087 t² ft from 2000 ft gives t = sqrt(2000 / 16.087) = 11.15 s.
    EXPECT_NEAR(fall, std::sqrt(2000.0f / 16.087f), 0.1f);
    auto hits = messages_to(MODULE_SE, 1);
    ASSERT_EQ(hits.size(), 1u);
    auto h = hits[0].as<hit_message>();
    EXPECT_EQ(h.entity_hit, TARGET);
    EXPECT_EQ(h.aimed_at, TARGET);
    EXPECT_EQ(h.hit_kind, 2);
    EXPECT_EQ(h.weapon_entity, b);
    EXPECT_GT(h.value, 0.0f);
    EXPECT_EQ(h.cause_code, 7);
    EXPECT_LT(h.miss_distance, 300.0f);
    EXPECT_EQ(messages_to(MODULE_VO, 51).size(), 1u);
    EXPECT_EQ(messages_to(MODULE_VO, 56).size(), 0u);
    EXPECT_EQ(messages_to(MODULE_SKP, 2).size(), 0u) << "the target heard of it: no miss report";
    EXPECT_EQ(bmb_list.count, 0);
}

TEST_F(BombWorld, ALowReleaseIsADud) {
    // From 300 ft the fall is sqrt(300 / 16.087) = 4.32 s, the 4.3 s checked below.
    place_ownship(0.0, 0.0, 300.0f, 600.0f, 0.0f);
    release(1, 0, -1);
    const int32_t b = newest();
    EXPECT_EQ(rec(b).target, -1);
    float fall = fly_until_gone(b, 10.0f);
    EXPECT_NEAR(fall, 4.3f, 0.1f);
    auto reports = messages_to(MODULE_SKP, 2);
    ASSERT_EQ(reports.size(), 1u);
    auto r = reports[0].as<ac_shot_result>();
    EXPECT_EQ(r.result, 2);
    EXPECT_EQ(r.weapon_entity, b);
    EXPECT_EQ(r.cause_code, 5);
    EXPECT_EQ(r.value, 0.0f);
    EXPECT_EQ(r.miss_distance, 1000000.0f);
    auto dud = messages_to(MODULE_VO, 56);
    ASSERT_EQ(dud.size(), 1u);
    EXPECT_EQ(dud[0].i32(0), b);
    EXPECT_EQ(messages_to(MODULE_VO, 51).size(), 0u);
}

TEST_F(BombWorld, ANuclearBombArmsAfter20Seconds) {
    const struct {
        float altitude;
        bool armed;
    } cases[] = {{2000.0f, false}, {7000.0f, true}};
    for (const auto& c : cases) {
        // SetUp runs again so each case starts from an empty world; the per-case counts of exactly
        // one message rely on it.
        SetUp();
        // From 2000 ft the fall of 11.15 s ends before 20 s, so the bomb is a dud; from 7000 ft it
        // takes sqrt(7000 / 16.087) = 20.86 s and is armed at impact.
        place_ownship(0.0, 0.0, c.altitude, 600.0f, 0.0f);
        release(5, 0, -1);
        fly_until_gone(newest(), 40.0f);
        EXPECT_EQ(messages_to(MODULE_VO, 51).size(), c.armed ? 1u : 0u) << c.altitude;
        EXPECT_EQ(messages_to(MODULE_VO, 56).size(), c.armed ? 0u : 1u) << c.altitude;
    }
    // The armed one's blast reaches the ownship above it.
    EXPECT_EQ(messages_to(MODULE_OS, 100).size(), 1u);
    // Checked after the loop, so these read the messages left by the last case, the armed 7000 ft
    // release.
    EXPECT_EQ(messages_to(MODULE_SKP, 2)[0].as<ac_shot_result>().cause_code, 8);
}

TEST_F(BombWorld, AJettisonedStoreReportsNothing) {
    place_ownship(0.0, 0.0, 3000.0f, 600.0f, 0.0f);
    add_surface(TARGET, ENTITY_STATIC_OBJECT, 8000.0, 0.0);
    // The model number is passed in and is expected on the entity unchanged.
    release(BMB_JETTISONED, 0, -1, 4, 215);
    const int32_t b = newest();
    EXPECT_EQ(world_tables.entity_vm_id[b], 215);
    EXPECT_FLOAT_EQ(world_tables.entity_attitude[b][2], 0.0f) << "a tank falls upright";
    fly_until_gone(b, 30.0f);
    EXPECT_EQ(messages_to(MODULE_SKP, 1).size(), 0u);
    EXPECT_EQ(messages_to(MODULE_SKP, 2).size(), 0u);
    EXPECT_EQ(messages_to(MODULE_SE, 1).size(), 0u);
    EXPECT_EQ(messages_to(MODULE_VO, 56).size(), 1u);
}

TEST_F(BombWorld, TheEleventhReleaseIsIgnored) {
    for (int i = 0; i < 10; ++i) release(1, 0, -1);
    ASSERT_EQ(bmb_list.count, 10);
    release(1, 0, -1);
    EXPECT_EQ(bmb_list.count, 10);
    const struct {
        const char* name;
        int32_t kind, releaser, target;
    } bad[] = {{"kind 0", 0, 0, -1}, {"kind 7", 7, 0, -1}, {"releaser 171", 1, 171, -1}, {"target -5", 1, 0, -5}};
    // Empties the list again, so any of the bad releases that was accepted would show as a count
    // of 1.
    bmb_init();
    for (const auto& c : bad) {
        release(c.kind, c.releaser, c.target);
        EXPECT_EQ(bmb_list.count, 0) << c.name;
    }
}

TEST_F(BombWorld, TheFallIsTheSameAtEveryFrameRate) {
    struct sample {
        float fall;
        double north;
    };
    std::vector<sample> runs;
    for (float dt : {0.05f, 0.02f, 0.01f}) {
        SetUp();
        place_ownship(0.0, 0.0, 5000.0f, 800.0f, 0.0f);
        release(2, 0, -1);
        const int32_t b = newest();
        while (rec(b).fall_time < 5.0f - 0.001f) frame(dt);
        double north_at_5 = world_tables.entity_position[b].north;
        // The closed form at five seconds. Mid-fall at 2500 ft the density root is
        // 2500 x (5.5973e-11 x 2500 - 1.4625e-5) + 1 = 0.963787, the density 0.963787^2 x 0.0023769
        // = 0.00220787; K = 0.001 x 0.00220787 x 800 = 0.00176630, K t = 0.0088315 < 0.591, so the
        // range is 800 x 5 x (1 - 0.5 x 0.0088315) = 3982.34 ft; the drop 16.087 x 25 = 402.18 ft.
        EXPECT_NEAR(rec(b).drag_speed, 0.0017663f, 1e-7f) << dt;
        EXPECT_NEAR(north_at_5, 3982.34, 0.5) << dt;
        // Released at 5000 ft, the drop of 402.18 ft leaves 5000 - 402.18 = 4597.82 ft.
        EXPECT_NEAR(-world_tables.entity_position[b].down, 4597.82f, 0.5f) << dt;
        runs.push_back({fly_until_gone(b, 30.0f, dt), north_at_5});
    }
    for (const sample& s : runs) {
        // Landing times may differ by about one step of the coarsest rate, 0.05 s, since the
        // impact is only seen on a frame.
        EXPECT_NEAR(s.fall, runs[0].fall, 0.051f);
        EXPECT_NEAR(s.north, runs[0].north, 0.5);
    }
}

TEST_F(BombWorld, TheRangeHoldsAtItsPeak) {
    const float k = 1.0f;
    // With k = 1 the second argument is K t itself.
    float peak = bmb_range_factor(k, 3.86f);
    // Past the peak the factor is held, so the predicted range never shrinks as the fall goes on.
    EXPECT_FLOAT_EQ(bmb_range_factor(k, 10.0f), peak);
    EXPECT_GT(peak, bmb_range_factor(k, 2.0f));
    // The dragged law peaks at K t = 3.86: 3.86 x (0.76284 - 0.098765 x 3.86) = 1.47293.
    EXPECT_NEAR(peak, 1.47293f, 1e-4f);
    // Both laws meet where they hand over: 0.5909 x (1 - 0.5 x 0.5909) = 0.416319 below K t = 0.591,
    // 0.5911 x (0.76284 - 0.098765 x 0.5911) = 0.416406 from it on.
    EXPECT_NEAR(bmb_range_factor(1.0f, 0.5909f), 0.416319f, 1e-5f);
    EXPECT_NEAR(bmb_range_factor(1.0f, 0.5911f), 0.416406f, 1e-5f);
    EXPECT_NEAR(bmb_range_factor(1.0f, 0.5909f), bmb_range_factor(1.0f, 0.5911f), 1e-3f);
}

TEST_F(BombWorld, TheNearestTargetToTheImpactPointIsChosen) {
    place_ownship(0.0, 0.0, 2000.0f, 600.0f, 0.0f);
    const struct {
        const char* name;
        std::function<void(BombWorld&)> arrange;
        int32_t target;
    } cases[] = {
        {"nothing there", [](BombWorld&) {}, -1},
        {"the nearer of two sites", [](BombWorld& t) {
             // The moving unit at 6000 ft north, 300 ft east lies nearer the impact point than the
             // site at 9000 ft and is expected to win.
             t.add_surface(TARGET, ENTITY_SITE_FIRST, 9000.0, 0.0);
             t.add_surface(TARGET + 1, ENTITY_MOVING_UNIT, 6000.0, 300.0);
         }, TARGET + 1},
        {"a parked aircraft nearer than the site", [](BombWorld& t) {
             t.add_surface(TARGET, ENTITY_SITE_FIRST, 9000.0, 0.0);
             // The parked aircraft stands still on the ground and so counts as a candidate.
             t.add_aircraft(7, 6500.0, 0.0, 0.0f, 0.0f, 0.0f, 2, false);
         }, 7},
        {"a flying aircraft is no candidate", [](BombWorld& t) {
             t.add_surface(TARGET, ENTITY_SITE_FIRST, 9000.0, 0.0);
             // The same aircraft given a speed is flying and is skipped, leaving the site.
             t.add_aircraft(7, 6500.0, 0.0, 100.0f, 0.0f, 0.0f);
         }, TARGET},
        {"a site beyond 50 blast radii is none", [](BombWorld& t) { t.add_surface(TARGET, ENTITY_SITE_FIRST, 30000.0, 0.0); }, -1},
    };
    for (const auto& c : cases) {
        SetUp();
        place_ownship(0.0, 0.0, 2000.0f, 600.0f, 0.0f);
        c.arrange(*this);
        release(1, 0, -1);
        EXPECT_EQ(rec(newest()).target, c.target) << c.name;
        EXPECT_EQ(messages_to(MODULE_SKP, 1)[0].i32(1), c.target) << c.name;
    }
}

TEST_F(BombWorld, ASteepDiveTakesTheDragFreeFallForItsPrediction) {
    // Diving at 1300 ft/s the dragged quadratic no longer opens upward (a <= 0): the impact is
    // predicted with the drag-free fall time, about 4.38 s, which puts it near 1530 ft north.
    place_ownship(0.0, 0.0, 6000.0f, 500.0f, 0.0f);
    // Positions keep down with altitude as its negative, so a positive third velocity component is
    // a descent; 1300 ft/s makes the release a steep dive.
    world_tables.entity_velocity[0][2] = 1300.0f;
    // The second target at 1890 ft must lose to the one near the drag-free prediction of about
    // 1530 ft.
    add_surface(TARGET, ENTITY_STATIC_OBJECT, 1530.0, 0.0);
    add_surface(TARGET + 1, ENTITY_STATIC_OBJECT, 1890.0, 0.0);
    release(3, 0, -1);
    const bmb_record& r = rec(newest());
    // The guard makes sure the drag term outgrows 16.087, the case the test is meant to reach.
    ASSERT_GT(r.drag_speed * 1300.0f * 0.098765f, 16.087f) << "the case needs a quadratic that opens downward";
    EXPECT_EQ(r.target, TARGET);
}

TEST_F(BombWorld, TwoBombsOnOneTargetReportTheirOwnHits) {
    place_ownship(0.0, 0.0, 2000.0f, 600.0f, 0.0f);
    add_surface(TARGET, ENTITY_STATIC_OBJECT, 6500.0, 0.0);
    // Both bombs are given the target, so neither searches for one and each must report its own
    // hit.
    release(1, 0, TARGET, 0);
    const int32_t first = newest();
    release(1, 0, TARGET, 8);
    const int32_t second = newest();
    EXPECT_EQ(rec(first).target_given, 1);
    // The first bomb was released earlier and lands first, so flying until the second is gone
    // covers both impacts, in release order.
    fly_until_gone(second, 20.0f);
    auto hits = messages_to(MODULE_SE, 1);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].as<hit_message>().weapon_entity, first);
    EXPECT_EQ(hits[1].as<hit_message>().weapon_entity, second);
}

TEST_F(BombWorld, ARemovalOfAnUnlistedEntityDoesNothing) {
    release(1, 0, -1);
    // None of these entities is a listed bomb, so each removal leaves the single bomb in place.
    for (int32_t e : {-1, 0, 3, 171}) {
        post(MODULE_BMB, BMB_MSG_REMOVE, &e, sizeof e);
        EXPECT_EQ(bmb_list.count, 1);
    }
}

}  // namespace
