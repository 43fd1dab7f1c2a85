// Target assessment: radar ranges by aspect and ground clutter, the lock, its delays by jamming
// and chaff and the firing solution, the memory of a lost contact, the choice of the current
// target and what the warning receiver sees.
#include "fixture.h"

#include <cmath>

namespace {

struct assess_fixture : aircraft_fixture {
    // Aircraft 1, hostile to the ownship, 20000 ft up heading north with its radar on, the
    // ownship its only target.
    void start_hunter(std::vector<acm_aircraft> others = {}) {
        acm_aircraft a = test_fighter();
        a.altitude = 20000.0f;
        a.targets = {0};
        std::vector<acm_aircraft> all = {a};
        all.insert(all.end(), others.begin(), others.end());
        start(all);
    }
    // The ownship `range` ft due north of aircraft 1 at its altitude, flying the given way.
    void ownship_ahead(double range, float vel_north, float vel_east) {
        place_ownship(rec().north + range, rec().east, rec().altitude, vel_north, vel_east);
    }
    const ac_target_entry& assess(float time) {
        world_tables.sim_time = time;
        current();
        ac_set_frame_time(0.1f);
        ac_assess_targets();
        return rec().targets[0];
    }
};
using AircraftAssessment = assess_fixture;

TEST_F(AircraftAssessment, RadarLockRangeByAspect) {
    // A class-0 radar against the ownship's class-0 signature: detection 381700.6 x 0.8 =
    // 305360 ft; lock head-on 67323.2 x 0.8 x 3.16 = 170193 ft, at an angle x 2.15 = 115796 ft,
    // on the beam x 5.67 = 305378 ft, held inside the detection range.
    const struct {
        const char* name;
        double range;
        float vel_north, vel_east;
        uint8_t contact;
    } cases[] = {
        {"head-on inside", 170000.0, -600.0f, 0.0f, AC_CONTACT_LOCK},
        {"head-on outside", 170400.0, -600.0f, 0.0f, AC_CONTACT_NONE},
        {"going away inside", 170000.0, 600.0f, 0.0f, AC_CONTACT_LOCK},
        {"at an angle inside", 115600.0, -424.0f, 424.0f, AC_CONTACT_LOCK},
        {"at an angle outside", 116000.0, -424.0f, 424.0f, AC_CONTACT_NONE},
        {"beam inside", 305300.0, 0.0f, 600.0f, AC_CONTACT_LOCK},
        {"beam beyond detection", 305370.0, 0.0f, 600.0f, AC_CONTACT_NONE},
        {"seen close by", 29000.0, 0.0f, 600.0f, AC_CONTACT_LOCK},
    };
    for (const auto& c : cases) {
        start_hunter();
        ownship_ahead(c.range, c.vel_north, c.vel_east);
        EXPECT_EQ(assess(1.0f).contact, c.contact) << c.name;
    }
}

// Aircraft 1 at `hunter_altitude` heading north, the ownship `range` ft from it (straight
// line) due north and lower, at `altitude`, flying the given way.
struct look_down_case {
    const char* name;
    float hunter_altitude, altitude;
    double range;
    float vel_north, vel_east;
    uint8_t contact;
};

struct look_down_fixture : assess_fixture {
    void place(const look_down_case& c) {
        acm_aircraft a = test_fighter();
        a.altitude = c.hunter_altitude;
        a.targets = {0};
        start({a});
        const double drop = c.hunter_altitude - c.altitude;
        place_ownship(rec().north + std::sqrt(c.range * c.range - drop * drop), rec().east, c.altitude, c.vel_north,
                      c.vel_east);
    }
};
using AircraftLookDown = look_down_fixture;

TEST_F(AircraftLookDown, GroundClutterShortensTheLockOnATargetGoingAwayBelow) {
    // Below 15000 ft, looking down more than 0.174 at a target that goes away with less than
    // 100 ft/s across the line: the head-on lock range of 170193 ft shrinks by 0.35 to 59568 ft.
    const look_down_case cases[] = {
        {"going away below, inside", 14000.0f, 1000.0f, 59000.0, 600.0f, 0.0f, AC_CONTACT_LOCK},
        {"going away below, outside", 14000.0f, 1000.0f, 60200.0, 600.0f, 0.0f, AC_CONTACT_NONE},
        {"from 15000 ft", 15000.0f, 1000.0f, 60200.0, 600.0f, 0.0f, AC_CONTACT_LOCK},
        {"looking down shallowly", 14000.0f, 9000.0f, 60200.0, 600.0f, 0.0f, AC_CONTACT_LOCK},
        {"crossing at 150 ft/s", 14000.0f, 1000.0f, 60200.0, 600.0f, 150.0f, AC_CONTACT_LOCK},
        {"coming closer below", 14000.0f, 1000.0f, 60200.0, -600.0f, 0.0f, AC_CONTACT_LOCK},
        {"coming closer, beyond the head-on range", 14000.0f, 1000.0f, 170400.0, -600.0f, 0.0f, AC_CONTACT_NONE},
    };
    for (const auto& c : cases) {
        place(c);
        EXPECT_EQ(assess(1.0f).contact, c.contact) << c.name;
    }
}

TEST_F(AircraftLookDown, NoFiringSolutionLookingDownAtATargetComingCloser) {
    // The lock is held past the reaction time, but at or below 15000 ft, looking down at least
    // 0.174 at a target that comes closer with no more than 100 ft/s across, it never becomes a
    // firing solution.
    const look_down_case cases[] = {
        {"coming closer below", 14000.0f, 1000.0f, 59000.0, -600.0f, 0.0f, AC_CONTACT_LOCK},
        {"coming closer below, from 15000 ft", 15000.0f, 1000.0f, 59000.0, -600.0f, 0.0f, AC_CONTACT_LOCK},
        {"coming closer below, from 15100 ft", 15100.0f, 1000.0f, 59000.0, -600.0f, 0.0f, AC_CONTACT_SOLUTION},
        {"coming closer, crossing at 150 ft/s", 14000.0f, 1000.0f, 59000.0, -600.0f, 150.0f, AC_CONTACT_SOLUTION},
        {"coming closer, looking down shallowly", 14000.0f, 9000.0f, 59000.0, -600.0f, 0.0f, AC_CONTACT_SOLUTION},
        {"going away below", 14000.0f, 1000.0f, 59000.0, 600.0f, 0.0f, AC_CONTACT_SOLUTION},
    };
    for (const auto& c : cases) {
        place(c);
        ASSERT_EQ(assess(0.5f).contact, AC_CONTACT_LOCK) << c.name;
        EXPECT_EQ(assess(20.0f).contact, c.contact) << c.name;
        EXPECT_EQ(ac_emitter_state_table[0], c.contact == AC_CONTACT_SOLUTION ? 3 : 2) << c.name;
    }
}

TEST_F(AircraftAssessment, SeenWithoutRadarAndDetectedByEmissions) {
    const struct {
        const char* name;
        double range;
        bool radar_on, jamming;
        uint8_t contact;
    } cases[] = {
        {"seen inside 30000 ft", 29000.0, false, false, AC_CONTACT_SEEN},
        {"nothing beyond", 31000.0, false, false, AC_CONTACT_NONE},
        // The ownship flies away from the aircraft, which is off its nose: 0.1 and 0.5 of the ranges.
        {"radar inside 30400 ft", 30300.0, true, false, AC_CONTACT_EMISSIONS},
        {"radar beyond", 30500.0, true, false, AC_CONTACT_NONE},
        {"jammer inside 243000 ft", 242000.0, false, true, AC_CONTACT_EMISSIONS},
        {"jammer beyond", 244000.0, false, true, AC_CONTACT_NONE},
    };
    for (const auto& c : cases) {
        acm_aircraft a = test_fighter();
        a.altitude = 20000.0f;
        a.radar = 0;
        a.targets = {0};
        start({a});
        ownship_ahead(c.range, 600.0f, 0.0f);
        os_public.radar.radar_mode = c.radar_on ? 1 : 0;
        os_public.instrument.ecm_on = c.jamming ? 1 : 0;
        EXPECT_EQ(assess(1.0f).contact, c.contact) << c.name;
    }
}

TEST_F(AircraftAssessment, LockBecomesAFiringSolutionAfterTheReactionTime) {
    const struct {
        const char* name;
        bool jamming;
        float chaff_at;
        float solution_from;   // s: first firing solution
        float lost_at;         // s: back to a plain lock, or -1
    } cases[] = {
        {"clean", false, -1.0f, 15.0f, -1.0f},
        // Pushed back 30 s three times; the count resets 60 s after the third push.
        {"jamming", true, -1.0f, 105.4f, 135.4f},
        // A chaff release seen during the lock pushes it back 30 s.
        {"chaff", false, 5.0f, 35.0f, -1.0f},
    };
    for (const auto& c : cases) {
        start_hunter();
        ownship_ahead(100000.0, -600.0f, 0.0f);
        os_public.instrument.ecm_on = c.jamming ? 1 : 0;
        float first_solution = -1.0f, lost = -1.0f;
        for (int i = 0; i <= 1600; ++i) {
            float t = 0.1f * static_cast<float>(i);
            if (c.chaff_at >= 0.0f && t >= c.chaff_at) os_public.os_last_chaff_time = c.chaff_at;
            const ac_target_entry& e = assess(t);
            if (e.contact == AC_CONTACT_SOLUTION && first_solution < 0.0f) first_solution = t;
            if (first_solution >= 0.0f && e.contact == AC_CONTACT_LOCK && lost < 0.0f) lost = t;
            ASSERT_GE(e.contact, AC_CONTACT_LOCK) << c.name << " at " << t;
        }
        EXPECT_NEAR(first_solution, c.solution_from, 0.25f) << c.name;
        EXPECT_NEAR(lost, c.lost_at, 0.25f) << c.name;
    }
}

TEST_F(AircraftAssessment, ALostContactIsRememberedForThirtySeconds) {
    start_hunter();
    ownship_ahead(20000.0, 0.0f, 600.0f);
    assess(1.0f);
    EXPECT_GT(rec().targets[0].contact_time, 0.0f);
    rec().targets[0].engaged = 1;
    ownship_ahead(-400000.0, 0.0f, 600.0f);   // far behind: nothing sees it
    const ac_target_entry& e = assess(2.0f);
    EXPECT_EQ(e.contact, AC_CONTACT_REMEMBERED);
    EXPECT_FLOAT_EQ(e.contact_time, 0.0f);
    EXPECT_EQ(rec().target, 0);   // still a candidate
    EXPECT_EQ(assess(30.9f).contact, AC_CONTACT_REMEMBERED);
    EXPECT_EQ(e.engaged, 1);
    EXPECT_EQ(assess(31.1f).contact, AC_CONTACT_NONE);
    EXPECT_EQ(e.engaged, 0);
    EXPECT_FLOAT_EQ(e.memory_until, -1.0f);
    EXPECT_EQ(rec().target, -1);
}

TEST_F(AircraftAssessment, DestroyedOrLandedTargetsAreNoCandidates) {
    for (int which = 0; which < 2; ++which) {
        start_hunter();
        ownship_ahead(20000.0, 0.0f, 600.0f);
        assess(1.0f);
        rec().targets[0].engaged = 1;
        if (which == 0) world_tables.entity_state[0] = 2;
        else os_public.os_airborne = 0;
        const ac_target_entry& e = assess(2.0f);
        EXPECT_EQ(e.contact, AC_CONTACT_NONE) << which;
        EXPECT_EQ(e.engaged, 1) << which;
        EXPECT_FLOAT_EQ(e.memory_until, 31.0f) << which;
        EXPECT_EQ(rec().target, -1) << which;
        EXPECT_EQ(rec().target_kind, 0) << which;
        EXPECT_EQ(rec().attack_slot, -1) << which;
    }
}

TEST_F(AircraftAssessment, TheNearestHostileIsChosen) {
    // Aircraft 1 (side 2) sees two of our aircraft at 40000 and 20000 ft and a friend at 5000 ft.
    auto other = [](int32_t id, int32_t side, double ahead) {
        acm_aircraft a = test_fighter(id);
        a.side = side;
        a.altitude = 20000.0f;
        a.north += ahead;
        a.route = {straight_on(a)};
        return a;
    };
    acm_aircraft hunter = test_fighter();
    hunter.altitude = 20000.0f;
    hunter.targets = {2, 3, 4};
    start({hunter, other(2, 1, 40000.0), other(3, 1, 20000.0), other(4, 2, 5000.0)});
    assess(1.0f);
    EXPECT_EQ(rec().targets[0].contact, AC_CONTACT_LOCK);
    EXPECT_EQ(rec().target, 3);
    EXPECT_EQ(rec().target_entry, 1);
    EXPECT_EQ(rec().target_kind, 1);
    EXPECT_NEAR(rec().target_range, 20000.0f, 1.0f);
    EXPECT_NEAR(rec().target_off_nose_cos, 1.0f, 0.01f);
    EXPECT_FLOAT_EQ(rec().target_aspect_cos, 1.0f);   // it flies away: we are behind it
    EXPECT_EQ(ac_current_target_table[0], 3);
}

TEST_F(AircraftAssessment, AnAttackRunTakesItsPointsEntity) {
    acm_aircraft a = test_fighter();
    a.route = {{.action = 4, .entity = 42}};
    start({a});
    world_tables.entity_class[42] = ENTITY_STATIC_OBJECT;
    world_tables.entity_state[42] = 1;
    world_tables.entity_position[42] = {150000.0, 100000.0, 0.0f};
    ac_record& r = current();
    r.control_mode = AC_CONTROL_TACTICAL;
    r.tactical_mode = AC_TACTICAL_ATTACK;
    r.tactical_exit = AC_EXIT_ROUTE;
    ac_assess_targets();
    EXPECT_EQ(r.target, 42);
    EXPECT_EQ(r.target_entry, -1);
    EXPECT_EQ(r.target_kind, 2);
    EXPECT_NEAR(r.target_horizontal_range, 50000.0f, 1.0f);
}

TEST_F(AircraftAssessment, WhatTheWarningReceiverSees) {
    const struct {
        const char* name;
        int32_t radar;
        double range;
        float time;
        uint8_t ecm;
        uint8_t emitter;
    } cases[] = {
        {"no radar", 0, 100000.0, 1.0f, 0, 0},
        {"radar on", 1, 250000.0, 1.0f, 0, 1},
        {"tracking the ownship", 1, 100000.0, 1.0f, 0, 2},
        {"firing solution", 1, 100000.0, 20.0f, 0, 3},
        {"jamming", 1, 100000.0, 20.0f, 1, 5},
        {"jamming without radar", 0, 100000.0, 1.0f, 1, 5},
    };
    for (const auto& c : cases) {
        acm_aircraft a = test_fighter();
        a.altitude = 20000.0f;
        a.radar = c.radar;
        a.targets = {0};
        start({a});
        ownship_ahead(c.range, -600.0f, 0.0f);
        ac_ecm_on_table[0] = c.ecm;
        assess(0.5f);
        assess(c.time);
        EXPECT_EQ(ac_emitter_state_table[0], c.emitter) << c.name;
    }
}

TEST_F(AircraftAssessment, CloseCombatClockRunsOnlyOnTheSameTargetInAirCombat) {
    start_hunter();
    ownship_ahead(20000.0, 0.0f, 600.0f);
    rec().tactical_mode = AC_TACTICAL_AIR_COMBAT;
    assess(1.0f);   // a new target: the clock starts at 0
    EXPECT_FLOAT_EQ(rec().close_combat_time, 0.0f);
    assess(1.1f);
    assess(1.2f);
    EXPECT_FLOAT_EQ(rec().close_combat_time, 0.2f);
    ownship_ahead(40000.0, 0.0f, 600.0f);
    assess(1.3f);
    EXPECT_FLOAT_EQ(rec().close_combat_time, 0.0f);
}

}  // namespace
