// The aircraft's decision logic: waiting, route points and their legs, entering and leaving air
// combat, the attacker limits and fuel and damage rules, repair, the landing plan, the follower.
#include "fixture.h"

#include <functional>

namespace {

// The functions under test take no aircraft argument, so the helpers make the record current
// before returning it.
struct logic_fixture : aircraft_fixture {
    // An aircraft whose route has the given points, made current.
    ac_record& with_route(std::vector<acm_route_point> route, float start_time = 0.0f) {
        // The stations, 12 chaff, 8 flares and 3000 lb of fuel are the loadout that the rearm
        // after a route loop brings back.
        acm_aircraft a = test_fighter();
        a.stations = {{1, 2}, {16, 1}, {15, 1}};
        a.chaff = 12;
        a.flares = 8;
        a.fuel = 3000.0f;
        a.start_time = start_time;
        a.route = route;
        start({a});
        return current();
    }
    // Ready to enter air combat against the ownship: every condition met.
    ac_record& ready_to_fight(int k = 0) {
        // Each field is one entry condition: a target at entry 0 that is the ownship, locked for
        // 20 s, of kind 1, with freedom to engage, an air weapon, 2000 lb of fuel and the aircraft
        // airborne.
        ac_record& r = current(k);
        r.target = 0;
        r.target_entry = 0;
        r.target_count = 1;
        r.targets[0].entity = 0;
        r.targets[0].contact = AC_CONTACT_LOCK;
        r.targets[0].contact_time = 20.0f;
        r.target_kind = 1;
        r.free_engage = 1;
        r.no_air_weapon = 0;
        r.fuel = 2000.0f;
        r.airborne = 1;
        return r;
    }
    // Enemy skill is a realism option byte; values outside the tested ones are probed with 7.
    void set_skill(int skill) { settings_block.realism_options[REALISM_ENEMY_SKILL_OPTION] = static_cast<uint8_t>(skill); }
};
using AircraftLogic = logic_fixture;

// The start time is inclusive: 119.9 s still waits and 120.0 s starts the route.
TEST_F(AircraftLogic, WaitingForTheStartTime) {
    ac_record& r = with_route({{.north = 500000.0}}, 120.0f);
    world_tables.sim_time = 119.9f;
    ac_mode_logic();
    EXPECT_EQ(r.control_mode, AC_CONTROL_WAIT);
    world_tables.sim_time = 120.0f;
    ac_mode_logic();
    EXPECT_EQ(r.control_mode, AC_CONTROL_ROUTE);
    // Without a route the aircraft waits for ever.
    ac_record& empty = with_route({}, 120.0f);
    world_tables.sim_time = 5000.0f;
    ac_mode_logic();
    EXPECT_EQ(empty.control_mode, AC_CONTROL_WAIT);
}

// Arrival at an action-0 point advances the route at once. Any other action starts a tactical leg
// on the same point with exit route, ended later by leg_done. A timed leg ends at arrival plus
// dwell: hold 50 + 60 = 110 and patrol 50 + 30 = 80. An untimed hold and the timed landing keep
// -1. Patrol and attack set alternate_point.
TEST_F(AircraftLogic, RoutePointsStartTheirLegs) {
    const struct {
        const char* name;
        acm_route_point point;
        uint8_t control, tactical;
        float leg_end;   // after arrival at sim_time 50
        uint8_t alternate;
    } cases[] = {
        {"plain", {.action = 0}, AC_CONTROL_ROUTE, AC_TACTICAL_NONE, -1.0f, 0},
        {"timed hold", {.action = 1, .dwell_flag = 1, .dwell_time = 60.0f}, AC_CONTROL_TACTICAL, AC_TACTICAL_HOLD,
         110.0f, 0},
        {"untimed hold", {.action = 1, .dwell_time = 60.0f}, AC_CONTROL_TACTICAL, AC_TACTICAL_HOLD, -1.0f, 0},
        {"formation", {.action = 2, .entity = 0}, AC_CONTROL_TACTICAL, AC_TACTICAL_FORMATION, -1.0f, 0},
        {"patrol", {.action = 3, .dwell_flag = 1, .dwell_time = 30.0f}, AC_CONTROL_TACTICAL, AC_TACTICAL_PATROL,
         80.0f, 1},
        {"attack", {.action = 4, .entity = 50}, AC_CONTROL_TACTICAL, AC_TACTICAL_ATTACK, -1.0f, 1},
        {"timed landing", {.action = 5, .dwell_flag = 1, .dwell_time = 30.0f, .entity = 0}, AC_CONTROL_TACTICAL,
         AC_TACTICAL_LANDING, -1.0f, 0},
    };
    for (const auto& c : cases) {
        // A far second point gives the route somewhere to go once the leg ends.
        ac_record& r = with_route({c.point, {.north = 9.0e5}});
        r.control_mode = AC_CONTROL_ROUTE;
        // point_reached stands for arrival, and last_engaged_target 5 lets the test show that
        // arrival clears it.
        r.point_reached = 1;
        r.last_engaged_target = 5;
        world_tables.sim_time = 50.0f;
        ac_mode_logic();
        EXPECT_EQ(r.control_mode, c.control) << c.name;
        EXPECT_EQ(r.tactical_mode, c.tactical) << c.name;
        EXPECT_FLOAT_EQ(r.leg_end_time, c.leg_end) << c.name;
        EXPECT_EQ(r.alternate_point, c.alternate) << c.name;
        EXPECT_EQ(r.route_index, c.point.action == 0 ? 1 : 0) << c.name;
        EXPECT_EQ(r.tactical_exit, c.point.action == 0 ? AC_EXIT_NONE : AC_EXIT_ROUTE) << c.name;
        EXPECT_EQ(r.point_reached, 0) << c.name;
        EXPECT_EQ(r.last_engaged_target, -1) << c.name;
        // The end of the leg goes on to the next point.
        if (c.point.action != 0) {
            // leg_done ends any kind of leg: back to route, index on to 1, flag cleared.
            r.leg_done = 1;
            ac_mode_logic();
            EXPECT_EQ(r.control_mode, AC_CONTROL_ROUTE) << c.name;
            EXPECT_EQ(r.tactical_mode, AC_TACTICAL_NONE) << c.name;
            EXPECT_EQ(r.route_index, 1) << c.name;
            EXPECT_EQ(r.leg_done, 0) << c.name;
        }
    }
}

// Three arrivals on a three-point route wrap route_index to 0 and set route_completed.
TEST_F(AircraftLogic, TheRouteLoopsAndTheNextArrivalRepairsAndRearms) {
    ac_record& r = with_route({{.north = 1.0}, {.north = 2.0}, {.north = 3.0}});
    r.control_mode = AC_CONTROL_ROUTE;
    for (int i = 0; i < 3; ++i) {
        r.point_reached = 1;
        ac_mode_logic();
    }
    EXPECT_EQ(r.route_index, 0);
    EXPECT_EQ(r.route_completed, 1);
    // Spent and damaged on the way round.
    r.stations[0].quantity = 0;
    r.stations[0].max_launch_range = 5.0f;
    r.no_air_weapon = 1;
    r.chaff = 0;
    r.flares = 1;
    r.fuel = 100.0f;
    r.gross_weight = 19000.0f;
    r.health = 0.4f;
    ac_damaged_table[0] = 1;
    module_calls().clear();
    r.point_reached = 1;
    // The arrival after a completed loop repairs to full health, clears the damaged flag, reloads
    // station 0, chaff and flares to the with_route loadout and refuels; the index moves on to 1.
    ac_mode_logic();
    EXPECT_EQ(r.route_completed, 0);
    EXPECT_EQ(r.route_index, 1);
    EXPECT_FLOAT_EQ(r.health, 1.0f);
    EXPECT_EQ(ac_damaged_table[0], 0);
    EXPECT_EQ(r.stations[0].quantity, 2);
    EXPECT_FLOAT_EQ(r.stations[0].max_launch_range, 91141.5f);
    EXPECT_EQ(r.no_air_weapon, 0);
    EXPECT_EQ(r.chaff, 12);
    EXPECT_EQ(r.flares, 8);
    // Fuel ends at 4950, and the same 4950 is the last term of the gross weight, 24361 in all.
    EXPECT_FLOAT_EQ(r.fuel, 3000.0f + 1950.0f);
    EXPECT_FLOAT_EQ(r.gross_weight, 18500.0f + 390.0f + 383.0f + 138.0f + 4950.0f);
    // The repair's posts are queued, and dispatching delivers them; among them is {91, 1} to VO
    // for aircraft 1.
    msg_dispatch(0.0f);
    const std::vector<std::pair<uint32_t, int32_t>> smoke_off = {{91, 1}};
    EXPECT_EQ(posts_to(MODULE_VO), smoke_off);
}

// ac_threat_detected returns 1 only when every condition holds, and each case breaks one. Fuel
// must be above 100 lb: 100.5 passes and 100 does not. Contact of 10 s is too short where 20 s
// passes. State 2 on entity 1 is the aircraft's own destruction.
TEST_F(AircraftLogic, EnteringAirCombat) {
    const struct {
        const char* name;
        std::function<void(ac_record&)> change;
        uint8_t enters;
    } cases[] = {
        {"every condition met", [](ac_record&) {}, 1},
        {"no target", [](ac_record& r) { r.target = -1; }, 0},
        {"no entry", [](ac_record& r) { r.target_entry = -1; }, 0},
        {"on the ground", [](ac_record& r) { r.airborne = 0; }, 0},
        {"a surface target", [](ac_record& r) { r.target_kind = 2; }, 0},
        {"the target just fought", [](ac_record& r) { r.last_engaged_target = 0; }, 0},
        {"not free to engage", [](ac_record& r) { r.free_engage = 0; }, 0},
        {"no air weapon", [](ac_record& r) { r.no_air_weapon = 1; }, 0},
        {"exactly 100 lb of fuel", [](ac_record& r) { r.fuel = 100.0f; }, 0},
        {"just over 100 lb", [](ac_record& r) { r.fuel = 100.5f; }, 1},
        {"contact 10 s only", [](ac_record& r) { r.targets[0].contact_time = 10.0f; }, 0},
        {"destroyed", [](ac_record&) { world_tables.entity_state[1] = 2; }, 0},
    };
    for (const auto& c : cases) {
        // A fresh aircraft per case, so one case's change never carries into the next.
        with_route({});
        ac_record& r = ready_to_fight();
        c.change(r);
        EXPECT_EQ(ac_threat_detected(), c.enters) << c.name;
    }
    // Entry itself: air combat, phase 1, the target's entry engaged.
    with_route({{.north = 500000.0}});
    ac_record& r = ready_to_fight();
    r.control_mode = AC_CONTROL_ROUTE;
    // Entering from the route gives tactical air combat, phase 1, exit leave, and the target's
    // entry marked engaged.
    ac_mode_logic();
    EXPECT_EQ(r.control_mode, AC_CONTROL_TACTICAL);
    EXPECT_EQ(r.tactical_mode, AC_TACTICAL_AIR_COMBAT);
    EXPECT_EQ(r.combat_phase, 1);
    EXPECT_EQ(r.tactical_exit, AC_EXIT_LEAVE);
    EXPECT_EQ(r.targets[0].engaged, 1);
    // A formation wingman never enters by itself; one sent to engage keeps its way back.
    ready_to_fight();
    r.tactical_mode = AC_TACTICAL_FORMATION;
    r.combat_phase = 0;
    // In formation the mode logic starts no combat. With tactical mode none and exit formation, as
    // an engage order leaves it, the aircraft enters and keeps exit formation instead of leave.
    ac_mode_logic();
    EXPECT_EQ(r.tactical_mode, AC_TACTICAL_FORMATION);
    r.tactical_mode = AC_TACTICAL_NONE;
    r.tactical_exit = AC_EXIT_FORMATION;
    ac_mode_logic();
    EXPECT_EQ(r.tactical_mode, AC_TACTICAL_AIR_COMBAT);
    EXPECT_EQ(r.tactical_exit, AC_EXIT_FORMATION);
}

TEST_F(AircraftLogic, AttackersAllowedOnOneTargetBySkill) {
    // Aircraft hostile to the ownship: skill 0 lets one attack it, 1 two, 2 four.
    const struct {
        int skill;
        int already_engaged;
        uint8_t enters;
    } cases[] = {{0, 0, 1}, {0, 1, 0}, {1, 1, 1}, {1, 2, 0}, {2, 3, 1}, {2, 4, 0}, {7, 1, 1}, {7, 2, 0}};
    // Skill 7 allows two attackers, as skill 1 does.
    for (const auto& c : cases) {
        set_skill(c.skill);
        std::vector<acm_aircraft> all;
        // All five aircraft list the ownship (entity 0) as target. Records 1 to already_engaged
        // are marked as engaging it, and record 0 asks to join.
        for (int id = 1; id <= 5; ++id) {
            acm_aircraft a = test_fighter(id);
            a.targets = {0};
            all.push_back(a);
        }
        start(all);
        for (int k = 1; k <= c.already_engaged; ++k) rec(k).targets[0].engaged = 1;
        ready_to_fight(0);
        EXPECT_EQ(ac_threat_detected(), c.enters) << "skill " << c.skill << ", " << c.already_engaged << " engaged";
    }
}

// Fuel must fall strictly below 100 lb to end combat. Close combat ends it only beyond 300 s.
// Losing the weapon, the target, the target's kind 1 or the target itself also ends it.
TEST_F(AircraftLogic, EndingAirCombat) {
    const struct {
        const char* name;
        std::function<void(ac_record&)> change;
        uint8_t ends;
    } cases[] = {
        {"going on", [](ac_record&) {}, 0},
        {"exactly 100 lb goes on", [](ac_record& r) { r.fuel = 100.0f; }, 0},
        {"below 100 lb", [](ac_record& r) { r.fuel = 99.9f; }, 1},
        {"no weapon left", [](ac_record& r) { r.no_air_weapon = 1; }, 1},
        {"target gone", [](ac_record& r) { r.target = -1; }, 1},
        {"target landed", [](ac_record& r) { r.target_kind = 0; }, 1},
        {"target destroyed", [](ac_record&) { world_tables.entity_state[0] = 2; }, 1},
        {"300 s of close combat", [](ac_record& r) { r.close_combat_time = 300.0f; }, 0},
        {"longer", [](ac_record& r) { r.close_combat_time = 300.1f; }, 1},
    };
    for (const auto& c : cases) {
        with_route({});
        // Entity 0 is set active before each case so only the destroyed case sees state 2.
        world_tables.entity_state[0] = 1;
        ac_record& r = ready_to_fight();
        c.change(r);
        EXPECT_EQ(ac_combat_should_end(), c.ends) << c.name;
    }
}

// Only a damaged side-2 aircraft under skill 0 stays out of combat and breaks off. At skill 2, or
// on side 1 with the same skill, the damage is ignored.
TEST_F(AircraftLogic, ADamagedNoviceKeepsOutOfAirCombat) {
    const struct {
        const char* name;
        int skill;
        uint8_t side;
        uint8_t enters, ends;
    } cases[] = {
        {"hostile novice", 0, 2, 0, 1},
        {"hostile ace", 2, 2, 1, 0},
        {"friendly aircraft with novice enemies", 0, 1, 1, 0},
    };
    for (const auto& c : cases) {
        set_skill(c.skill);
        with_route({});
        // Entity 1 is the current aircraft, so this sets its own side.
        world_tables.entity_side[1] = c.side;
        ready_to_fight();
        ac_damaged_table[0] = 1;
        EXPECT_EQ(ac_threat_detected(), c.enters) << c.name;
        EXPECT_EQ(ac_combat_should_end(), c.ends) << c.name;
    }
}

// leg_done ends the combat leg. Exit leave returns to the route, or to waiting when sim_time is
// before the 50 s start, and resets phase, engaged flag and exit. Exit formation returns to
// formation with exit route.
TEST_F(AircraftLogic, TheEndOfACombatGoesBackWhereItCameFrom) {
    const struct {
        const char* name;
        uint8_t exit;
        float time;
        uint8_t control, tactical;
    } cases[] = {
        {"back to the route", AC_EXIT_LEAVE, 100.0f, AC_CONTROL_ROUTE, AC_TACTICAL_NONE},
        {"back to waiting before the start", AC_EXIT_LEAVE, 10.0f, AC_CONTROL_WAIT, AC_TACTICAL_NONE},
        {"back to formation", AC_EXIT_FORMATION, 100.0f, AC_CONTROL_TACTICAL, AC_TACTICAL_FORMATION},
    };
    for (const auto& c : cases) {
        ac_record& r = with_route({{.north = 500000.0}}, 50.0f);
        r.control_mode = AC_CONTROL_TACTICAL;
        r.tactical_mode = AC_TACTICAL_AIR_COMBAT;
        r.combat_phase = 3;
        r.tactical_exit = c.exit;
        r.target_entry = 0;
        r.targets[0].engaged = 1;
        r.leg_done = 1;
        world_tables.sim_time = c.time;
        ac_mode_logic();
        EXPECT_EQ(r.control_mode, c.control) << c.name;
        EXPECT_EQ(r.tactical_mode, c.tactical) << c.name;
        EXPECT_EQ(r.leg_done, 0) << c.name;
        if (c.exit == AC_EXIT_LEAVE) {
            EXPECT_EQ(r.combat_phase, 0) << c.name;
            EXPECT_EQ(r.targets[0].engaged, 0) << c.name;
            EXPECT_EQ(r.tactical_exit, AC_EXIT_NONE) << c.name;
        } else {
            EXPECT_EQ(r.tactical_exit, AC_EXIT_ROUTE) << c.name;
        }
    }
}

// Nine points are laid out: 0 and 1 west of the threshold on the approach, 2 to 8 on the runway
// line except 4 and 5, which are 300 ft south. Leader and follower differ only in point 7, 100 ft
// past the threshold for the leader against 50 ft for the follower.
TEST_F(AircraftLogic, LandingPlanAlongTheRunway) {
    ac_record& r = with_route({});
    for (int follower = 0; follower < 2; ++follower) {
        ac_plan_landing(1, 0, follower);   // EASTFIELD 09: threshold (100000, 300000), heading east
        // Approach points 2000 ft above the runway; the rest where the aircraft stands on its wheels.
        constexpr float G = -TEST_GEAR_HEIGHT;
        const struct {
            int point;
            double north, east;
            float down;
        } cases[] = {
            {0, 100000.0, 300000.0 - 60761.0, -2000.0f}, {1, 100000.0, 300000.0 - 38112.3, -2000.0f},
            {2, 100000.0, 300050.0, G},                  {3, 100000.0, 306000.0, G},
            {4, 99700.0, 306000.0, G},                   {5, 99700.0, 300000.0, G},
            {6, 100000.0, 300000.0, G},                  {7, 100000.0, follower ? 300050.0 : 300100.0, G},
            {8, 100000.0, 309000.0, G},
        };
        for (const auto& c : cases) {
            EXPECT_NEAR(r.landing_points[c.point].north, c.north, 0.5) << c.point;
            EXPECT_NEAR(r.landing_points[c.point].east, c.east, 0.5) << c.point;
            EXPECT_FLOAT_EQ(r.landing_points[c.point].down, c.down) << c.point;
        }
    }
}

// The wingman's formation point is on entity 1, the leader in record 0, which is landing. The mode
// logic switches the wingman to landing as a follower, with exit formation and phase 0.
TEST_F(AircraftLogic, AWingmanLandsBehindItsLandingLeader) {
    acm_aircraft leader = test_fighter(1);
    leader.route = {{.action = 5, .entity = 1}};
    acm_aircraft wingman = test_fighter(2);
    wingman.route = {{.action = 2, .entity = 1, .param1 = -300.0f}};
    start({leader, wingman});
    rec(0).control_mode = AC_CONTROL_TACTICAL;
    rec(0).tactical_mode = AC_TACTICAL_LANDING;
    ac_record& w = current(1);
    w.control_mode = AC_CONTROL_TACTICAL;
    w.tactical_mode = AC_TACTICAL_FORMATION;
    w.tactical_exit = AC_EXIT_ROUTE;
    ac_mode_logic();
    EXPECT_EQ(w.tactical_mode, AC_TACTICAL_LANDING);
    EXPECT_EQ(w.tactical_exit, AC_EXIT_FORMATION);
    EXPECT_EQ(w.landing_phase, 0);
    EXPECT_NEAR(w.landing_points[7].east, 300050.0, 0.5);   // 50 ft past the threshold, not 100
    // The leader airborne again, the wingman not landing with it: back to formation.
    rec(0).tactical_mode = AC_TACTICAL_NONE;
    // On the current wingman, ac_control_route marks the leg done once the leader no longer lands;
    // the mode logic then returns the wingman to formation.
    ac_control_route();
    EXPECT_EQ(w.leg_done, 1);
    ac_mode_logic();
    EXPECT_EQ(w.tactical_mode, AC_TACTICAL_FORMATION);
    EXPECT_EQ(w.tactical_exit, AC_EXIT_ROUTE);
}

}  // namespace
