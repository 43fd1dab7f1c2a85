// The gun module in a small world: rounds, bursts and their limits, the closest-approach hit
// test and its damage, the automatic target choice and the rounds that run out of time.
#include "weapons_world.h"

namespace {

// Entity slot used as the target aircraft in most cases; tests bring it into the world with
// add_aircraft before firing.
constexpr int FIGHTER = 5;

// Each fire call posts one GUN_MSG_FIRE; the checks then read gun_burst_list and gun_bursts
// directly, or the messages the gun module sends on.
struct GunWorld : weapons_world_fixture {
    // The payload fields go in the order type, shooter, target, bullets. A target of -1 leaves the
    // choice to the gun, as ATargetAheadIsChosenOneBehindIsNot shows.
    void fire(int32_t type, int32_t shooter, int32_t target, int32_t bullets) {
        gun_fire_payload p{type, shooter, target, bullets};
        post(MODULE_GUN, GUN_MSG_FIRE, &p, sizeof p);
    }
    // Steps whole frames of dt until the float sum reaches seconds, so 2.5 s at 0.05 s runs about
    // 50 frames; rounding in the sum can shift the count by one.
    void fly(float seconds, float dt = 0.05f) {
        for (float t = 0.0f; t < seconds; t += dt) frame(dt);
    }
    // Indexed by burst slot, the value stored in gun_burst_list.burst[i], not by position in the
    // list.
    int live(int burst) const { return gun_burst_list.live_rounds[burst]; }
};

TEST_F(GunWorld, ARoundPassingAtTheLethalRadiusMissesAndOneAt25FtHits) {
    world_tables.vm_records[2].id = 90;
    world_tables.vm_index[90] = 2;
    world_tables.vm_records[2].vulnerability[16] = 10.0f;
    const struct {
        const char* name;
        double east;
        int32_t model;
        int hits;
        float damage;
    } cases[] = {
        {"50 ft to the side", 50.0, 0, 0, 0.0f},
        {"25 ft with 3 bullets, plain target", 25.0, 0, 1, 0.5f * 3.0f * 0.15f},
        {"25 ft with 3 bullets, soft target: at most 1", 25.0, 90, 1, 1.0f},
    };
    for (const auto& c : cases) {
        // SetUp is run again for every case so each starts from a fresh world, which is why model
        // 90's registration is repeated right after it.
        SetUp();
        world_tables.vm_records[2].id = 90;
        world_tables.vm_index[90] = 2;
        world_tables.vm_records[2].vulnerability[16] = 10.0f;
        add_aircraft(FIGHTER, 2000.0, c.east, 10000.0f, 0.0f, 0.0f);
        world_tables.entity_vm_id[FIGHTER] = c.model;
        fire(1, 0, FIGHTER, 3);
        // 2.5 s is past the round lifetime seen in RoundsThatRunOutOfTimeAreCountedAsMisses, so
        // every round has hit or expired by now and the burst list is expected to be empty.
        fly(2.5f);
        auto hits = messages_to(MODULE_AC, AC_MSG_HIT);
        ASSERT_EQ(static_cast<int>(hits.size()), c.hits) << c.name;
        if (c.hits) {
            // For the plain target the expected value is 0.5 x 3 x 0.15 = 0.225, which grows with
            // the bullet count; with model 90 the case expects the value held at 1.
            auto h = hits[0].as<hit_message>();
            EXPECT_EQ(h.entity_hit, FIGHTER);
            EXPECT_EQ(h.aimed_at, -1);
            EXPECT_EQ(h.shooter, 0);
            EXPECT_EQ(h.hit_kind, 1);
            EXPECT_EQ(h.weapon_entity, 0);
            EXPECT_NEAR(h.value, c.damage, 0.01f) << c.name;
            EXPECT_EQ(messages_to(MODULE_SKP, SKP_MSG_GUN_HITS).size(), 1u);
            EXPECT_EQ(messages_to(MODULE_SKP, SKP_MSG_GUN_MISSES).size(), 0u);
        } else {
            EXPECT_EQ(messages_to(MODULE_SKP, SKP_MSG_GUN_MISSES).size(), 1u) << c.name;
            // The miss report carries the bullet count of the burst as its first integer, here the
            // 3 that were fired.
            EXPECT_EQ(messages_to(MODULE_SKP, SKP_MSG_GUN_MISSES)[0].i32(0), 3);
        }
        EXPECT_EQ(gun_burst_list.count, 0) << c.name;
    }
}

TEST_F(GunWorld, TheOwnshipsRoundMarksWhereItPassedTheTarget) {
    add_aircraft(FIGHTER, 2000.0, 60.0, 10000.0f, 0.0f, 0.0f);
    fire(1, 0, FIGHTER, 6);
    bool seen = false;
    for (int i = 0; i < 20 && !seen; ++i) {
        frame(0.05f);
        // The impact point is valid only on the update that saw the round pass, so it is sampled
        // every frame, and the loop stops as soon as it appears.
        seen = gun_impact_point.valid == 1;
    }
    ASSERT_TRUE(seen);
    EXPECT_NEAR(gun_impact_point.north, 2000.0, 1.0);
    frame(0.05f);
    EXPECT_EQ(gun_impact_point.valid, 0) << "only the update that saw the pass shows it";
    EXPECT_EQ(gun_burst_list.count, 1) << "the missed round flies on";
}

TEST_F(GunWorld, ATargetAheadIsChosenOneBehindIsNot) {
    const struct {
        const char* name;
        double north;
        int32_t target;
    } cases[] = {{"3000 ft ahead", 3000.0, FIGHTER}, {"3000 ft behind", -3000.0, -1}, {"7000 ft ahead", 7000.0, -1}};
    for (const auto& c : cases) {
        SetUp();
        add_aircraft(FIGHTER, c.north, 0.0, 10000.0f, 600.0f, 0.0f);
        fire(1, 0, -1, 6);
        ASSERT_EQ(gun_burst_list.count, 1) << c.name;
        // The expected target sits 3000 ft ahead; the same aircraft 3000 ft behind or 7000 ft
        // ahead is not chosen, and without a target the first round comes out disarmed.
        EXPECT_EQ(gun_bursts[gun_burst_list.burst[0]].target, c.target) << c.name;
        EXPECT_EQ(gun_bursts[gun_burst_list.burst[0]].rounds[0].disarmed, c.target < 0 ? 1 : 0) << c.name;
    }
}

TEST_F(GunWorld, ALowShooterMayChooseAGunTarget) {
    world_tables.vm_records[2].id = 91;
    world_tables.vm_index[91] = 2;
    world_tables.vm_records[2].vulnerability[16] = 1.0f;
    place_ownship(0.0, 0.0, 1000.0f, 600.0f, 0.0f);
    add_surface(60, ENTITY_STATIC_OBJECT, 3000.0, 0.0);
    world_tables.entity_vm_id[60] = 91;
    world_tables.vm_records[4].id = 92;
    world_tables.vm_index[92] = 4;
    add_surface(61, ENTITY_STATIC_OBJECT, 2000.0, 0.0);   // no gun target: factor 16 is 0
    world_tables.entity_vm_id[61] = 92;
    // gun_init runs after both surfaces are placed, and the test expects its site list to hold
    // only entity 60, whose model has a nonzero factor 16.
    gun_init();
    ASSERT_EQ(gun_target_site_list.count, 1);
    EXPECT_EQ(gun_target_site_list.entity[0], 60);
    fire(1, 0, -1, 6);
    EXPECT_EQ(gun_bursts[gun_burst_list.burst[0]].target, 60);
}

TEST_F(GunWorld, TheFifthBurstAndThe40thRoundAreDropped) {
    for (int i = 0; i < 5; ++i) add_aircraft(1 + i, 50000.0 * (i + 1), 0.0, 10000.0f, 600.0f, 0.0f);
    // Four gun type 2 bursts from four different shooters fill the list; the fifth shooter's fire
    // is expected to leave no burst anywhere in gun_bursts.
    for (int i = 0; i < 4; ++i) fire(2, 1 + i, -1, 1);
    EXPECT_EQ(gun_burst_list.count, 4);
    fire(2, 5, -1, 1);
    EXPECT_EQ(gun_burst_list.count, 4);
    for (int b = 0; b < GUN_BURSTS; ++b) EXPECT_NE(gun_bursts[b].shooter, 5);

    SetUp();
    // All 45 single-bullet shots from the ownship in the same frame end up in one burst, whose
    // live rounds stop at GUN_MAX_LIVE.
    for (int i = 0; i < 45; ++i) fire(1, 0, -1, 1);
    ASSERT_EQ(gun_burst_list.count, 1);
    EXPECT_EQ(live(gun_burst_list.burst[0]), GUN_MAX_LIVE);
}

TEST_F(GunWorld, RoundsThatRunOutOfTimeAreCountedAsMisses) {
    fire(1, 0, -1, 4);
    frame(0.05f);
    fire(1, 0, -1, 5);
    // The first burst is 1.95 s old and the second 1.9 s old here with no miss yet; 0.3 s later
    // both have been reported, so the round lifetime lies between about 1.95 and 2.2 s.
    fly(1.9f);
    EXPECT_EQ(messages_to(MODULE_SKP, SKP_MSG_GUN_MISSES).size(), 0u);
    fly(0.3f);
    auto misses = messages_to(MODULE_SKP, SKP_MSG_GUN_MISSES);
    ASSERT_EQ(misses.size(), 2u);
    EXPECT_EQ(misses[0].i32(0), 4);
    EXPECT_EQ(misses[1].i32(0), 5);
    EXPECT_EQ(gun_burst_list.count, 0);
    // The freed slot 0 has its gun type cleared as well as leaving the list.
    EXPECT_EQ(gun_bursts[0].gun_type, 0);
    // Another shooter's rounds are nobody's misses.
    add_aircraft(FIGHTER, 90000.0, 0.0, 10000.0f, 600.0f, 0.0f);
    fire(1, FIGHTER, -1, 4);
    fly(2.5f);
    // The count stays at the earlier 2: expired rounds from shooter FIGHTER post no miss report.
    EXPECT_EQ(messages_to(MODULE_SKP, SKP_MSG_GUN_MISSES).size(), 2u);
}

TEST_F(GunWorld, AYoungerRoundsHitLeavesTheOlderFlying) {
    add_aircraft(FIGHTER, 1500.0, 0.0, 10000.0f, 0.0f, 0.0f);
    fire(1, 0, FIGHTER, 1);   // the older round misses high: its shooter climbs away
    const int burst = gun_burst_list.burst[0];
    // A negative down velocity sends the older round upward, so it passes above the stationary
    // target.
    gun_bursts[burst].rounds[0].velocity[2] = -400.0f;
    fire(1, 0, FIGHTER, 2);
    EXPECT_EQ(live(burst), 2);
    fly(1.0f);
    EXPECT_EQ(messages_to(MODULE_AC, AC_MSG_HIT).size(), 1u);
    // Each fire adds one round whatever its bullet count; after the younger round's hit, the first
    // live slot still lists round 0, the older one.
    EXPECT_EQ(live(burst), 1);
    EXPECT_EQ(gun_burst_list.live_slots[burst][0], 0);
}

TEST_F(GunWorld, SitesLeadTheirTarget) {
    add_surface(70, ENTITY_SITE_FIRST, 0.0, 6000.0);
    place_ownship(0.0, 0.0, 3000.0f, 600.0f, 0.0f);
    fire(3, 70, 0, 4);
    ASSERT_EQ(gun_burst_list.count, 1);
    const gun_round_state& r = gun_bursts[gun_burst_list.burst[0]].rounds[0];
    // Aimed ahead of the ownship, which flies north.
    EXPECT_GT(r.velocity[0], 0.0f);
    EXPECT_LT(r.velocity[1], 0.0f);
    EXPECT_NEAR(std::sqrt(r.velocity[0] * r.velocity[0] + r.velocity[1] * r.velocity[1] + r.velocity[2] * r.velocity[2]),
                4000.0f, 1.0f);
    // A site with no target fires nothing; neither does one on its own spot.
    fire(3, 70, -1, 4);
    EXPECT_EQ(gun_burst_list.count, 1);
    add_surface(71, ENTITY_SITE_FIRST, 0.0, 0.0);
    world_tables.entity_position[71] = world_tables.entity_position[0];
    fire(3, 71, 0, 4);
    EXPECT_EQ(gun_burst_list.count, 1);
}

TEST_F(GunWorld, BadMessagesAreDropped) {
    // Each payload has one field the gun module is expected to reject, so none of them may start a
    // burst.
    const gun_fire_payload cases[] = {{0, 0, -1, 1}, {4, 0, -1, 1}, {1, 171, -1, 1}, {1, 0, 171, 1}, {1, 0, -2, 1}, {1, 30, -1, 1}};
    for (const auto& c : cases) {
        post(MODULE_GUN, GUN_MSG_FIRE, &c, sizeof c);
        EXPECT_EQ(gun_burst_list.count, 0) << c.gun_type << " " << c.shooter << " " << c.target;
    }
    fire(1, 0, -1, 1);
    for (auto at : {std::array<int32_t, 2>{-1, 0}, {4, 0}, {0, 40}, {0, 5}, {1, 0}}) {
        // Each GUN_MSG_ROUND_END carries two int32 values (8 bytes); none of these pairs may
        // remove the one live burst.
        post(MODULE_GUN, GUN_MSG_ROUND_END, at.data(), 8);
        EXPECT_EQ(gun_burst_list.count, 1);
    }
}

}  // namespace
