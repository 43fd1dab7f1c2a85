// Air combat: the phases, the attack slots behind a target, the intercept's ceiling, the head-on
// break, the skill's speed and load factor, headings either side of 180, and the gun aim point.
#include "fixture.h"

namespace {

struct combat_fixture : aircraft_fixture {
    void set_skill(int skill) { settings_block.realism_options[REALISM_ENEMY_SKILL_OPTION] = static_cast<uint8_t>(skill); }
    // Aircraft in air combat with the ownship, with missiles and a gun.
    void start_fighters(std::vector<acm_aircraft> all) {
        for (auto& a : all) {
            a.targets = {0};
            a.stations = {{3, 2}, {14, 200}};
            a.fuel = 6000.0f;
        }
        start(all);
        for (int k = 0; k < ac_list.count; ++k) {
            ac_record& r = rec(k);
            r.control_mode = AC_CONTROL_TACTICAL;
            r.tactical_mode = AC_TACTICAL_AIR_COMBAT;
            r.tactical_exit = AC_EXIT_LEAVE;
            r.combat_phase = 1;
            r.targets[0].engaged = 1;
        }
    }
    // The ownship flies straight and level: its slot moves on with its velocity.
    void fly_with_ownship(float seconds, float dt = 0.05f) {
        int frames = static_cast<int>(seconds / dt + 0.5f);
        for (int i = 0; i < frames; ++i) {
            auto& p = world_tables.entity_position[0];
            p.north += world_tables.entity_velocity[0][0] * dt;
            p.east += world_tables.entity_velocity[0][1] * dt;
            frame(dt);
        }
    }
    // Where aircraft k sits in the ownship's axes: ahead, right, below.
    void in_ownship_axes(int k, double& ahead, double& right, double& below) {
        const auto& o = world_tables.entity_position[0];
        double h = world_tables.entity_attitude[0][0];
        double dn = rec(k).north - o.north, de = rec(k).east - o.east;
        ahead = dn * std::cos(h) + de * std::sin(h);
        right = -dn * std::sin(h) + de * std::cos(h);
        below = static_cast<double>(rec(k).down) - o.down;
    }
};
using AircraftCombat = combat_fixture;

TEST_F(AircraftCombat, TwoAttackersTakeSlotsZeroAndOneBehindTheTarget) {
    place_ownship(200000.0, 100000.0, 15000.0f, 700.0f, 0.0f);
    acm_aircraft first = test_fighter(1), second = test_fighter(2);
    for (acm_aircraft* a : {&first, &second}) {
        a->north = 197000.0;
        a->altitude = 15000.0f;
        a->speed = 700.0f;
    }
    first.east = 99000.0;
    second.east = 101000.0;
    start_fighters({first, second});
    // Both fly the slots with nothing left to select: a selected store would move slot 0.
    for (int k = 0; k < 2; ++k) {
        rec(k).combat_phase = 3;
        for (ac_station& s : rec(k).stations) s.quantity = 0;
    }
    fly_with_ownship(0.05f);
    EXPECT_EQ(rec(0).attack_slot, 0);
    EXPECT_EQ(rec(1).attack_slot, 1);
    fly_with_ownship(150.0f);
    ASSERT_EQ(rec(0).combat_phase, 3);
    ASSERT_EQ(rec(1).combat_phase, 3);
    double ahead, right, below;
    // Slot 1: 750 ft behind, 325 ft right and 250 ft above the target.
    in_ownship_axes(1, ahead, right, below);
    EXPECT_NEAR(ahead, -750.0, 300.0);
    EXPECT_NEAR(right, 325.0, 300.0);
    EXPECT_NEAR(below, -250.0, 150.0);
    // Slot 0 with no store selected: 500 ft behind, 50 ft above.
    in_ownship_axes(0, ahead, right, below);
    EXPECT_NEAR(ahead, -500.0, 300.0);
    EXPECT_NEAR(right, 0.0, 300.0);
    EXPECT_NEAR(below, -50.0, 150.0);
}

TEST_F(AircraftCombat, PhasesFollowTheRangeAndTheGeometry) {
    place_ownship(300000.0, 100000.0, 15000.0f, 700.0f, 0.0f);
    acm_aircraft a = test_fighter();
    a.altitude = 15000.0f;
    a.speed = 800.0f;
    start_fighters({a});
    ac_record& r = current();
    ac_assess_targets();
    ac_control_air_combat();
    EXPECT_EQ(r.combat_phase, 1);   // 200000 ft away
    place_ownship(150000.0, 100000.0, 15000.0f, 700.0f, 0.0f);
    ac_assess_targets();
    ac_control_air_combat();
    EXPECT_EQ(r.combat_phase, 2);
    EXPECT_EQ(r.last_engaged_target, 0);
    // Behind the target and on its heading: the attack.
    world_tables.entity_attitude[0][0] = 0.0f;
    world_tables.entity_attitude[1][0] = 0.0f;
    ac_assess_targets();
    ac_control_air_combat();
    EXPECT_EQ(r.combat_phase, 3);
    // The target turns hard with the aircraft off its tail: back to manoeuvring.
    place_ownship(150000.0, 100000.0, 15000.0f, 0.0f, 700.0f);
    os_public.hud.load_factor = 4.0f;
    os_public.instrument.roll = 60.0f;
    r.attack_slot = 2;
    ac_assess_targets();
    ac_control_air_combat();
    EXPECT_EQ(r.combat_phase, 2);
    EXPECT_EQ(r.attack_slot, -1);
    // Turning and far away: the intercept again.
    place_ownship(250000.0, 100000.0, 15000.0f, 0.0f, 700.0f);
    ac_assess_targets();
    ac_control_air_combat();
    EXPECT_EQ(r.combat_phase, 1);
}

TEST_F(AircraftCombat, HeadingsEitherSideOfSouthAreFarApart) {
    // 179 and -179 degrees count as 358 apart: no attack phase, and a break as for a head-on pass.
    place_ownship(103000.0, 100000.0, 10000.0f, -700.0f, 1.0f);
    acm_aircraft a = test_fighter();
    a.heading = 0.0f;
    start_fighters({a});
    ac_record& r = current();
    r.combat_phase = 2;
    ac_assess_targets();
    world_tables.entity_attitude[1][0] = 179.0f / 57.2958f;
    world_tables.entity_attitude[0][0] = -179.0f / 57.2958f;
    r.target_aspect_cos = 0.95f;
    r.target_turning = 0;
    ac_control_air_combat();
    EXPECT_EQ(r.combat_phase, 2);
    EXPECT_GT(r.break_end_time, 0.0f);
}

TEST_F(AircraftCombat, AHeadOnPassBreaksEightyDegreesForFourSeconds) {
    int left = 0, right = 0;
    for (int run = 0; run < 12; ++run) {
        place_ownship(105000.0, 100000.0, 10000.0f, -700.0f, 0.0f);
        world_tables.entity_attitude[0][0] = 3.14159f;
        acm_aircraft a = test_fighter();
        start_fighters({a});
        ac_record& r = current();
        r.combat_phase = 2;
        world_tables.sim_time = 10.0f;
        ac_assess_targets();
        ASSERT_GT(r.target_off_nose_cos, 0.996f);
        float bank = r.bank_angle;
        ac_combat_manoeuvre();
        EXPECT_FLOAT_EQ(r.break_end_time, 14.0f);
        EXPECT_NEAR(std::fabs(r.break_bank - bank), 80.0f, 1e-3f);
        (r.break_bank < bank ? left : right) += 1;
        world_tables.sim_time = 14.1f;
        ac_combat_manoeuvre();
        EXPECT_FLOAT_EQ(r.break_end_time, -1.0f);
        EXPECT_FLOAT_EQ(r.break_bank, 0.0f);
    }
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
}

TEST_F(AircraftCombat, SkillSetsTheFightingSpeedAndLoadFactor) {
    const struct {
        int skill;
        float speed_offset;   // kn from the corner speed
        float g;
    } cases[] = {{0, -60.0f, 3.5f}, {1, -30.0f, 5.0f}, {2, 10.0f, 6.5f}, {3, -30.0f, 5.0f}};
    for (const auto& c : cases) {
        set_skill(c.skill);
        // The target high above: the pull wanted is the skill's limit.
        place_ownship(101000.0, 100000.0, 30000.0f, 700.0f, 0.0f);
        acm_aircraft a = test_fighter();
        a.speed = 900.0f;
        start_fighters({a});
        ac_record& r = current();
        r.combat_phase = 2;
        ac_assess_targets();
        ac_combat_manoeuvre();
        ASSERT_GE(r.ias_knots, r.corner_speed);
        EXPECT_NEAR(r.speed_command, r.corner_speed_true + c.speed_offset * 1.6878f, 0.01f) << c.skill;
        EXPECT_NEAR(r.pitch_input, (c.g - 1.0f) / 9.0f, 1e-4f) << c.skill;
    }
}

TEST_F(AircraftCombat, LowDownTooLongTheFighterClimbsOutUntil3000Feet) {
    const struct {
        int skill;
        float allowed;   // s below 750 ft
    } cases[] = {{0, 40.0f}, {1, 42.5f}, {2, 45.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skill);
        set_skill(c.skill);
        place_ownship(101000.0, 100000.0, 10000.0f, 700.0f, 0.0f);
        acm_aircraft a = test_fighter();
        a.speed = 900.0f;
        start_fighters({a});
        ac_record& r = current();
        r.combat_phase = 2;
        ac_assess_targets();
        float& height = ac_height_above_ground_table[0];
        ac_dt = 0.5f;
        auto steps = [&](float at, float seconds) {
            height = at;
            for (int i = 0; i < static_cast<int>(seconds / ac_dt + 0.5f); ++i) ac_combat_manoeuvre();
        };
        // Climbing above 750 ft before the time is up starts the count again.
        steps(600.0f, c.allowed - 1.0f);
        EXPECT_FLOAT_EQ(r.low_time, c.allowed - 1.0f);
        steps(750.0f, 0.5f);
        EXPECT_FLOAT_EQ(r.low_time, 0.0f);
        steps(600.0f, c.allowed);
        EXPECT_EQ(r.climb_out, 0) << "the time allowed, not more";
        steps(600.0f, 0.5f);
        EXPECT_EQ(r.climb_out, 1);
        EXPECT_FLOAT_EQ(r.low_time, 0.0f);
        // The climb-out pulls 1.5 g wings level, whatever the target does.
        ASSERT_GE(r.ias_knots, r.corner_speed);
        EXPECT_NEAR(r.pitch_input, 0.5f / 9.0f, 1e-4f);
        steps(600.0f, 5.0f);
        EXPECT_FLOAT_EQ(r.low_time, 0.0f) << "no count while climbing out";
        steps(3000.0f, 0.5f);
        EXPECT_EQ(r.climb_out, 1) << "kept up to 3000 ft";
        steps(3001.0f, 0.5f);
        EXPECT_EQ(r.climb_out, 0);
        EXPECT_NE(r.pitch_input, 0.5f / 9.0f) << "the pull follows the target again";
    }
}

TEST_F(AircraftCombat, TheInterceptClimbsNoHigherThan35000Feet) {
    place_ownship(260000.0, 100000.0, 40000.0f, 700.0f, 0.0f);
    acm_aircraft a = test_fighter();
    a.altitude = 45000.0f;
    a.speed = 800.0f;
    start_fighters({a});
    fly_with_ownship(30.0f);
    EXPECT_EQ(rec().combat_phase, 1);
    EXPECT_LT(rec().altitude, 43000.0f);   // heading for 35000 ft, not 47500
    fly_with_ownship(20.0f);
    EXPECT_EQ(rec().combat_phase, 1);
    EXPECT_NEAR(rec().altitude, 35000.0f, 1500.0f);
}

TEST_F(AircraftCombat, GunAimPoint) {
    place_ownship(0.0, 0.0, 10000.0f, 0.0f, 0.0f);
    acm_aircraft a = test_fighter();
    a.speed = 600.0f;
    start_fighters({a});
    ac_record& r = current();
    world_tables.entity_class[40] = ENTITY_STATIC_OBJECT;
    world_tables.entity_state[40] = 1;
    r.target = 40;
    double north, east;
    float down;
    const struct {
        const char* name;
        double range;   // straight ahead, level
        float target_speed;   // straight away
        float drop;
    } cases[] = {
        {"near", 2600.0, 0.0f, 16.087f},            // 1 s of flight
        {"far: the drop held to 100 ft", 9000.0, 0.0f, 100.0f},
        {"a target the rounds barely catch: 2 s", 5000.0, 2700.0f, 64.348f},
    };
    for (const auto& c : cases) {
        r.target_offset = {c.range, 0.0, 0.0f};
        r.target_range = static_cast<float>(c.range);
        world_tables.entity_velocity[40][0] = c.target_speed;
        ac_gun_solution(&north, &east, &down);
        float t = c.target_speed > 0.0f ? 2.0f : static_cast<float>(c.range) / 2600.0f;
        EXPECT_NEAR(north, c.range + c.target_speed * t, 0.5) << c.name;
        EXPECT_NEAR(east, 0.0, 1e-6) << c.name;
        EXPECT_NEAR(down, -c.drop, 0.01f) << c.name;
    }
    // On top of the target: aim at it.
    r.target_offset = {0.5, 0.25, -0.5f};
    r.target_range = 0.75f;
    ac_gun_solution(&north, &east, &down);
    EXPECT_DOUBLE_EQ(north, 0.5);
    EXPECT_DOUBLE_EQ(east, 0.25);
    EXPECT_FLOAT_EQ(down, -0.5f);
    // An aircraft target adds half its acceleration, gravity included, over the flight time.
    acm_aircraft shooter = test_fighter(1), target = test_fighter(2);
    target.north += 2600.0;
    start_fighters({shooter, target});
    ac_record& s = current(0);
    s.target = 2;
    s.target_offset = {2600.0, 0.0, 0.0f};
    s.target_range = 2600.0f;
    for (int i = 0; i < 3; ++i) world_tables.entity_velocity[2][i] = 0.0f;
    ac_world_accel_table[1][1] = 10.0f;
    ac_world_accel_table[1][2] = -32.174f;   // a 1 g pull: no net fall
    ac_gun_solution(&north, &east, &down);
    EXPECT_NEAR(east, 5.0, 1e-3);
    EXPECT_NEAR(down, -16.087f, 1e-3f);
}

}  // namespace
