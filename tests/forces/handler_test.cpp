// The aircraft's messages: hits by fraction and by probability on active, falling and gone
// aircraft, collisions in the air and on the ground, and the wingman's engage and rejoin orders.
#include "fixture.h"

namespace {

// Each helper posts to MODULE_AC with MSG_NOW and dispatches at the current sim_time straight
// away, so the aircraft's reaction is visible as soon as the helper returns.
struct handler_fixture : aircraft_fixture {
    // Entity 3 is the only aircraft. The loops below call this once per case and expect exact post
    // lists, so each case relies on start beginning again from this single record.
    void start_target(int32_t airborne = 1, float kill_threshold = 0.3f) {
        acm_aircraft a = test_fighter(3);
        a.airborne = airborne;
        a.kill_threshold = kill_threshold;
        start({a});
    }
    void hit(const hit_message& h) {
        msg_post(MODULE_AC, AC_MSG_HIT, MSG_NOW, &h, sizeof h);
        msg_dispatch(world_tables.sim_time);
    }
    // A collision message carries nothing but the entity it concerns.
    void collide(int32_t entity) {
        msg_post(MODULE_AC, AC_MSG_COLLISION, MSG_NOW, &entity, sizeof entity);
        msg_dispatch(world_tables.sim_time);
    }
};
using AircraftMessages = handler_fixture;

// The fields in order are entity hit, aimed at, shooter, hit kind, weapon entity, value, cause
// code, flight time and miss distance. Kind 1 makes value a fraction of health to take away.
hit_message damage(float fraction, int32_t shooter = 0) {
    return {3, 3, shooter, 1, 150, fraction, 4, 2.5f, 12.0f};
}
// Kind 0 makes value a kill probability, and kind 2 is the bomb case below. aimed_at can differ
// from the entity hit.
hit_message chance(float probability, uint8_t kind = 0, int32_t aimed_at = 3) {
    return {3, aimed_at, 0, kind, 150, probability, 4, 2.5f, 12.0f};
}

using posts = std::vector<std::pair<uint32_t, int32_t>>;

// Health is multiplied by one minus the fraction, 1.0 to 0.5 to 0.25. Only the second hit kills
// (state 1 to 2), because 0.25 lies below the 0.3 threshold.
TEST_F(AircraftMessages, TwoHalfHitsKillAnAircraftWithThreshold0_3) {
    start_target();
    hit(damage(0.5f));
    EXPECT_FLOAT_EQ(rec().health, 0.5f);
    EXPECT_EQ(world_tables.entity_state[3], 1);
    EXPECT_EQ(ac_damaged_table[0], 1);
    EXPECT_EQ(posts_to(MODULE_VO), (posts{{90, 3}}));
    hit(damage(0.5f));
    EXPECT_FLOAT_EQ(rec().health, 0.25f);
    EXPECT_EQ(world_tables.entity_state[3], 2);
    // posts_to accumulates from the start: one {90, 3} for each hit, then {120, 3} for the kill.
    EXPECT_EQ(posts_to(MODULE_VO), (posts{{90, 3}, {90, 3}, {120, 3}}));
    // The ownship's kill of an active aircraft scores its side; a damage hit reports no shot.
    EXPECT_EQ(posts_to(MODULE_SKP), (posts{{6, 2}}));
}

TEST_F(AircraftMessages, ProbabilityHits) {
    const struct {
        const char* name;
        hit_message h;
        uint8_t state;
        posts skp;   // kill by the ownship (6, side) and shot result (2, result)
    } cases[] = {
        {"certain kill", chance(1.0f), 2, {{6, 2}, {2, 0}}},
        {"certain kill by a bomb", chance(1.0f, 2), 2, {{6, 2}, {2, 2}}},
        {"no chance: only the shot result", chance(0.0f), 1, {{2, 0}}},
        {"aimed elsewhere", chance(1.0f, 0, 5), 2, {{6, 2}}},
        {"by another aircraft", {3, 3, 4, 0, 150, 1.0f, 4, 2.5f, 12.0f}, 2, {{2, 0}}},
    };
    // Each case restarts the target, so the post lists compared are only that case's.
    for (const auto& c : cases) {
        start_target();
        hit(c.h);
        EXPECT_EQ(world_tables.entity_state[3], c.state) << c.name;
        EXPECT_EQ(posts_to(MODULE_SKP), c.skp) << c.name;
        // The damaged flag follows a positive probability, so only the no-chance case leaves it at
        // 0.
        EXPECT_EQ(ac_damaged_table[0], c.h.value > 0.0f ? 1 : 0) << c.name;
    }
}

// The SKP handler is replaced so the shot result's payload can be read field by field.
TEST_F(AircraftMessages, TheShotResultCarriesTheHitsFigures) {
    start_target();
    // It is static because a lambda that captures nothing can still write a static local.
    static ac_shot_result seen;
    te_module_table[MODULE_SKP].handle_message = [](uint32_t code, const void* payload) {
        if (code == 2) std::memcpy(&seen, payload, sizeof seen);
    };
    // Kind 2 gives result 2, as in the bomb case of ProbabilityHits.
    hit({3, 3, 0, 2, 150, 1.0f, 4, 2.5f, 12.0f});
    EXPECT_EQ(seen.result, 2);
    EXPECT_EQ(seen.weapon_entity, 150);
    // The cause code is 16 here and 17 below, where the aircraft is already falling.
    EXPECT_EQ(seen.cause_code, 16);
    EXPECT_FLOAT_EQ(seen.value, 1.0f);
    EXPECT_FLOAT_EQ(seen.flight_time, 2.5f);
    EXPECT_FLOAT_EQ(seen.miss_distance, 12.0f);
    // Falling now: killed again, no score, and the shot reported as on an aircraft not active.
    module_calls().clear();
    hit({3, 3, 0, 0, 151, 1.0f, 4, 1.5f, 3.0f});
    EXPECT_EQ(world_tables.entity_state[3], 2);
    EXPECT_EQ(seen.result, 0);
    EXPECT_EQ(seen.weapon_entity, 151);
    EXPECT_EQ(seen.cause_code, 17);
    // A falling aircraft still gets both the hit post and the kill post, while its state stays 2.
    EXPECT_EQ(posts_to(MODULE_VO), (posts{{90, 3}, {120, 3}}));
}

TEST_F(AircraftMessages, AGoneAircraftStaysGone) {
    start_target();
    // State 0 is set by hand, without any kill.
    world_tables.entity_state[3] = 0;
    static ac_shot_result seen;
    te_module_table[MODULE_SKP].handle_message = [](uint32_t code, const void* payload) {
        if (code == 2) std::memcpy(&seen, payload, sizeof seen);
    };
    // Neither the probability kill, the damage nor the collision brings the state back or posts
    // anything to VO.
    hit(chance(1.0f));
    hit(damage(0.9f));
    collide(3);
    EXPECT_EQ(world_tables.entity_state[3], 0);
    EXPECT_TRUE(posts_to(MODULE_VO).empty());
    EXPECT_EQ(ac_damaged_table[0], 0);
    // The damage still lowers health: 1.0 × (1 − 0.9) = 0.1, which is below 0.11.
    EXPECT_LT(rec().health, 0.11f);
    EXPECT_EQ(seen.cause_code, 17);
}

// The ids include 170 and -1. An empty module_calls means no module received any post at all.
TEST_F(AircraftMessages, MessagesForOtherEntitiesAreIgnored) {
    start_target();
    for (int32_t entity : {0, 1, 4, 10, 11, 170, -1}) {
        hit_message h = chance(1.0f);
        h.entity_hit = h.aimed_at = entity;
        hit(h);
        collide(entity);
    }
    EXPECT_EQ(world_tables.entity_state[3], 1);
    EXPECT_FLOAT_EQ(rec().health, 1.0f);
    EXPECT_TRUE(module_calls().empty());
}

// With threshold 0 the air collision can only damage, and with 1.0 any loss of health kills. On
// the ground the collision does no damage, but health already at 0.2, under the 0.3 threshold,
// still kills.
TEST_F(AircraftMessages, Collisions) {
    const struct {
        const char* name;
        int32_t airborne;
        float threshold;
        float health;
        uint8_t state;
        posts vo;
    } cases[] = {
        {"in the air, damaged", 1, 0.0f, 1.0f, 1, {{90, 3}}},
        {"in the air, killed", 1, 1.0f, 1.0f, 2, {{90, 3}, {120, 3}}},
        {"on the ground: nothing", 0, 0.3f, 1.0f, 1, {}},
        {"on the ground already below the threshold", 0, 0.3f, 0.2f, 2, {{120, 3}}},
    };
    for (const auto& c : cases) {
        start_target(c.airborne, c.threshold);
        // Health is set after start_target, which begins the record afresh.
        rec().health = c.health;
        collide(3);
        EXPECT_EQ(world_tables.entity_state[3], c.state) << c.name;
        EXPECT_EQ(posts_to(MODULE_VO), c.vo) << c.name;
        // No collision case scores or reports a shot.
        EXPECT_TRUE(posts_to(MODULE_SKP).empty()) << c.name;
        // Only an airborne collision lowers health.
        if (c.airborne) {
            EXPECT_LT(rec().health, c.health) << c.name;
        } else {
            EXPECT_FLOAT_EQ(rec().health, c.health) << c.name;
        }
    }
}

// Records 0 and 1 are aircraft 1 and 2 of side 1, each on a formation point (action 2) on entity
// 0. Aircraft 5 and 6 are side 2, and nobody starts free to engage.
struct wingmen_fixture : handler_fixture {
    // Aircraft 1 and 2 our wingmen in formation on the ownship, 5 and 6 hostile.
    void start_flight() {
        std::vector<acm_aircraft> all;
        for (int32_t id : {1, 2, 5, 6}) {
            acm_aircraft a = test_fighter(id);
            a.side = id < 5 ? 1 : 2;
            a.free_engage = 0;
            // param2 is 300 for aircraft 1 and 600 for aircraft 2.
            if (id < 5) a.route = {{.action = 2, .entity = 0, .param1 = -300.0f, .param2 = 300.0f * id}};
            all.push_back(a);
        }
        start(all);
        // The wingmen are put in formation directly rather than by running the mode logic to their
        // first point.
        for (int k = 0; k < 2; ++k) {
            rec(k).control_mode = AC_CONTROL_TACTICAL;
            rec(k).tactical_mode = AC_TACTICAL_FORMATION;
            rec(k).tactical_exit = AC_EXIT_ROUTE;
        }
    }
    // Orders carry no payload.
    void order(uint32_t code) {
        msg_post(MODULE_AC, code, MSG_NOW, nullptr, 0);
        msg_dispatch(world_tables.sim_time);
    }
};
using WingmanOrders = wingmen_fixture;

// Only the first wingman still in formation is sent. It gets the ownship's target 6 as its only
// target and leaves formation with exit formation, while record 1 stays as it was.
TEST_F(WingmanOrders, EngageSendsTheFirstWingmanAtTheOwnshipsTarget) {
    start_flight();
    os_public.os_target_entity = 6;
    order(AC_MSG_WINGMAN_ENGAGE);
    EXPECT_EQ(rec(0).free_engage, 1);
    EXPECT_EQ(rec(0).target_count, 1);
    EXPECT_EQ(rec(0).targets[0].entity, 6);
    EXPECT_EQ(rec(0).tactical_mode, AC_TACTICAL_NONE);
    EXPECT_EQ(rec(0).tactical_exit, AC_EXIT_FORMATION);
    EXPECT_EQ(rec(1).tactical_mode, AC_TACTICAL_FORMATION);
    EXPECT_EQ(rec(1).free_engage, 0);
}

// With no ownship target, the list holds the hostile aircraft, 5 then 6.
TEST_F(WingmanOrders, EngageWithoutATargetListsEveryHostileAircraft) {
    start_flight();
    os_public.os_target_entity = -1;
    order(AC_MSG_WINGMAN_ENGAGE);
    EXPECT_EQ(rec(0).target_count, 2);
    EXPECT_EQ(rec(0).targets[0].entity, 5);
    EXPECT_EQ(rec(0).targets[1].entity, 6);
    // The second order goes to the next wingman still in formation.
    order(AC_MSG_WINGMAN_ENGAGE);
    EXPECT_EQ(rec(1).tactical_exit, AC_EXIT_FORMATION);
    // No wingman left in formation: nothing happens.
    std::vector<ac_record> before(ac_records, ac_records + AC_MAX_AIRCRAFT);
    order(AC_MSG_WINGMAN_ENGAGE);
    EXPECT_EQ(std::memcmp(before.data(), ac_records, sizeof ac_records), 0);
}

// The lock, lock time, engaged flag, last target and combat mode are set by hand so the rejoin has
// something to clear.
TEST_F(WingmanOrders, RejoinClearsTheTargetsAndReturnsToFormation) {
    start_flight();
    os_public.os_target_entity = 5;
    order(AC_MSG_WINGMAN_ENGAGE);
    ac_record& w = rec(0);
    w.targets[0].contact = AC_CONTACT_LOCK;
    w.targets[0].lock_time = 30.0f;
    w.targets[0].engaged = 1;
    w.last_engaged_target = 5;
    w.tactical_mode = AC_TACTICAL_AIR_COMBAT;
    // Rejoin resets each entry to entity -1, contact 0, lock time -1 and not engaged, and sets
    // leg_done for the mode logic to act on.
    order(AC_MSG_WINGMAN_REJOIN);
    EXPECT_EQ(w.free_engage, 0);
    EXPECT_EQ(w.leg_done, 1);
    EXPECT_EQ(w.last_engaged_target, -1);
    EXPECT_EQ(w.target_count, 0);
    EXPECT_EQ(w.targets[0].entity, -1);
    EXPECT_EQ(w.targets[0].contact, 0);
    EXPECT_FLOAT_EQ(w.targets[0].lock_time, -1.0f);
    EXPECT_EQ(w.targets[0].engaged, 0);
    // ac_mode_logic takes no aircraft argument, so record 0 is made current first; its leg_done
    // then returns it to formation with exit route again.
    current(0);
    ac_mode_logic();
    EXPECT_EQ(w.tactical_mode, AC_TACTICAL_FORMATION);
    EXPECT_EQ(w.tactical_exit, AC_EXIT_ROUTE);
}

}  // namespace
