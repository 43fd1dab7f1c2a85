// The aircraft's flight model and control laws flown in process: level flight of every class,
// sub-steps and frame rates, the Mach limit, the engine on the ground and with an empty tank,
// holds, the steering floor, terrain avoidance over a ridge, turns, formation, landing speeds,
// take-off and the crash.
#include "fixture.h"

#include "formats/mission_files.h"
#include "frame/memstack.h"
#include "sim/terrain.h"

#include <algorithm>

namespace {

using AircraftFlight = aircraft_fixture;

TEST_F(AircraftFlight, EveryClassHoldsItsAltitudeAndSpeedOnAStraightLeg) {
    // Each class at a speed it cruises at: altitude within 100 ft and speed within 10 ft/s of
    // the leg's for a minute, and always on the leg's heading.
    const struct {
        int32_t cls;
        float speed, altitude;
    } cases[] = {{0, 700.0f, 15000.0f}, {1, 600.0f, 10000.0f}, {2, 750.0f, 20000.0f}, {3, 450.0f, 25000.0f}};
    for (const auto& c : cases) {
        acm_aircraft a = test_fighter();
        a.cls = c.cls;
        a.speed = c.speed;
        a.altitude = c.altitude;
        a.heading = 45.0f;
        a.fuel = 8000.0f;
        a.route = {straight_on(a)};
        start({a});
        for (int i = 0; i < 60 * 20; ++i) {
            frame(0.05f);
            ASSERT_NEAR(rec().altitude, c.altitude, 100.0f) << "class " << c.cls << " at " << i * 0.05f << " s";
            ASSERT_NEAR(rec().true_airspeed, c.speed, 10.0f) << "class " << c.cls << " at " << i * 0.05f << " s";
            ASSERT_NEAR(rec().track_heading, 45.0f, 1.0f) << "class " << c.cls;
        }
        EXPECT_LT(rec().fuel, 8000.0f) << "class " << c.cls;
    }
}

TEST_F(AircraftFlight, FramesAreSplitIntoSubStepsOfAtMostATenthOfASecond) {
    const struct {
        float frame;
        int steps;
        float step;
    } cases[] = {{0.25f, 3, 0.25f / 3.0f}, {0.1f, 1, 0.1f}, {0.05f, 1, 0.05f}, {0.3f, 4, 0.075f}, {0.0f, 1, 0.0f}};
    for (const auto& c : cases) {
        EXPECT_EQ(ac_set_frame_time(c.frame), c.steps) << c.frame;
        EXPECT_FLOAT_EQ(ac_dt, c.step) << c.frame;
        EXPECT_FLOAT_EQ(ac_half_dt, c.step * 0.5f) << c.frame;
        EXPECT_FLOAT_EQ(ac_frame_dt, c.frame) << c.frame;
    }
}

TEST_F(AircraftFlight, FrameRatesAgree) {
    // A minute of a climbing turn flown at 20, 50 and 100 frames a second ends in the same place
    // within 100 ft, at the same speed within 3 ft/s and heading within 1 degree.
    struct end_state {
        double north, east;
        float altitude, speed, heading;
    };
    auto fly_at = [&](float dt) {
        acm_aircraft a = test_fighter();
        a.route = {{.speed = 650.0f, .north = 100000.0, .east = 150000.0, .altitude = 14000.0f}};
        start({a});
        world_tables.sim_time = 0.0f;
        fly(60.0f, dt);
        return end_state{rec().north, rec().east, rec().altitude, rec().true_airspeed, rec().track_heading};
    };
    end_state slow = fly_at(0.05f), mid = fly_at(0.02f), fast = fly_at(0.01f);
    for (const end_state& s : {slow, mid}) {
        EXPECT_NEAR(s.north, fast.north, 100.0);
        EXPECT_NEAR(s.east, fast.east, 100.0);
        EXPECT_NEAR(s.altitude, fast.altitude, 100.0f);
        EXPECT_NEAR(s.speed, fast.speed, 3.0f);
        EXPECT_NEAR(s.heading, fast.heading, 1.0f);
    }
    // The turn was flown: the aircraft heads east of north by now.
    EXPECT_GT(fast.heading, 45.0f);
}

TEST_F(AircraftFlight, SpeedIsPinnedAtTheMachLimit) {
    acm_aircraft a = test_fighter();
    a.altitude = 0.0f;
    a.speed = 1400.0f;   // above Mach 1.16 at sea level
    a.route = {straight_on(a)};
    a.route[0].speed = 2000.0f;
    start({a});
    frame(0.05f);
    EXPECT_NEAR(rec().true_airspeed / rec().speed_of_sound, 1.16f + 2.2225e-5f * rec().altitude, 1e-4f);
    EXPECT_FLOAT_EQ(rec().prev_speed_rate, 0.0f);
    // Higher up the limit rises 0.0222 a thousand feet, to at most Mach 2.05.
    a.altitude = 60000.0f;
    a.speed = 2500.0f;
    a.route = {straight_on(a)};
    a.route[0].speed = 3000.0f;
    start({a});
    frame(0.05f);
    EXPECT_NEAR(rec().true_airspeed / rec().speed_of_sound, 2.05f, 1e-4f);
}

TEST_F(AircraftFlight, EngineOffOnTheGroundThenStopped) {
    // Rolling on the runway with the speed command 0: no throttle and no fuel flow, the engine
    // still shown turning while the aircraft rolls, and stopped once it stands.
    acm_aircraft a = test_fighter();
    a.airborne = 0;
    a.speed = 80.0f;
    start({a});
    frame(0.05f);
    EXPECT_FLOAT_EQ(rec().speed_command, 0.0f);
    EXPECT_FLOAT_EQ(rec().throttle, 0.0f);
    EXPECT_FLOAT_EQ(rec().fuel_flow, 0.0f);
    EXPECT_EQ(ac_engine_state_table[0], 1);
    EXPECT_EQ(rec().wheel_brakes, 1);
    fly(30.0f);
    EXPECT_LT(rec().true_airspeed, 1.0f);
    EXPECT_EQ(ac_engine_state_table[0], 0);
    EXPECT_EQ(rec().airborne, 0);
    EXPECT_FLOAT_EQ(rec().altitude, TEST_GEAR_HEIGHT);
}

TEST_F(AircraftFlight, AnEmptyTankStillGivesThrustUntilTheEmptyWeight) {
    acm_aircraft a = test_fighter();
    a.fuel = 0.0f;
    a.stations = {{13, 20}};   // 4 lb of rounds above the empty weight
    a.route = {straight_on(a)};
    start({a});
    EXPECT_FLOAT_EQ(rec().gross_weight, 18504.0f);
    fly(1.0f);
    EXPECT_GT(rec().thrust, 0.0f);
    EXPECT_GT(rec().fuel_flow, 0.0f);
    EXPECT_FLOAT_EQ(rec().fuel, 0.0f);
    EXPECT_LT(rec().gross_weight, 18504.0f);
    fly(60.0f);
    EXPECT_FLOAT_EQ(rec().gross_weight, 18500.0f);
    EXPECT_NEAR(rec().true_airspeed, 600.0f, 10.0f);
}

TEST_F(AircraftFlight, AHoldCirclesRightAtItsLoadFactorAndKeepsItsAltitude) {
    const struct {
        const char* name;
        std::vector<acm_route_point> route;
        float start_time;
        float g;
    } cases[] = {
        {"waiting without a route: 3.5 g", {}, 0.0f, 3.5f},
        {"waiting for the start of a route: 3.5 g, not the plain point's 0 g",
         {{.speed = 600.0f, .north = 500000.0, .east = 100000.0, .altitude = 10000.0f}}, 1000.0f, 3.5f},
        {"a hold point of 2 g", {{.speed = 600.0f, .north = 100000.0, .east = 100000.0, .altitude = 10000.0f,
                                 .action = 1, .param1 = 2.0f}}, 0.0f, 2.0f},
    };
    for (const auto& c : cases) {
        acm_aircraft a = test_fighter();
        a.route = c.route;
        a.start_time = c.start_time;
        start({a});
        fly(40.0f);
        float heading = rec().track_heading;
        fly(2.0f);
        float turned = rec().track_heading - heading;
        if (turned < 0.0f) turned += 360.0f;
        EXPECT_GT(turned, 5.0f) << c.name;    // to the right
        EXPECT_LT(turned, 180.0f) << c.name;
        EXPECT_NEAR(rec().bank_angle, std::acos(1.0f / c.g) * 57.2958f, 3.0f) << c.name;
        EXPECT_NEAR(rec().altitude, 10000.0f, 60.0f) << c.name;
        if (std::fabs(rec().flight_path_angle) <= 0.5f) {
            EXPECT_FLOAT_EQ(rec().vel_down, 0.0f) << c.name;
        }
    }
}

TEST_F(AircraftFlight, ARoutePointBelowTheGroundIsNeverAimedAt) {
    // A point under the ground ahead of a low aircraft: it comes down to 50 ft above the
    // ground and stays there, never touching it.
    acm_aircraft a = test_fighter();
    a.altitude = 800.0f;
    a.speed = 500.0f;
    a.route = {{.speed = 500.0f, .north = 400000.0, .east = 100000.0, .altitude = -3000.0f}};
    start({a});
    float lowest = 1e9f;
    for (int i = 0; i < 90 * 20; ++i) {
        frame(0.05f);
        lowest = std::min(lowest, rec().altitude);
        ASSERT_EQ(rec().airborne, 1) << i * 0.05f;
    }
    EXPECT_GT(lowest, 25.0f);
    EXPECT_NEAR(rec().altitude, 50.0f, 20.0f);
}

TEST_F(AircraftFlight, HeadingErrorsWrapToTheShortWay) {
    start({test_fighter()});
    ac_record& a = current();
    const struct {
        float track;
        float bearing;
        float error;
    } cases[] = {{0.0f, 181.0f, -179.0f}, {0.0f, 179.0f, 179.0f}, {170.0f, -170.0f, 20.0f}, {-170.0f, 170.0f, -20.0f},
                 {90.0f, 90.0f, 0.0f}};
    for (const auto& c : cases) {
        a.track_heading = c.track;
        double b = c.bearing / 57.29577951308232;
        EXPECT_NEAR(ac_heading_error(10000.0 * std::cos(b), 10000.0 * std::sin(b)), c.error, 0.01f) << c.bearing;
    }
    a.track_heading = 30.0f;
    EXPECT_FLOAT_EQ(ac_heading_error(0.5, -0.5), -30.0f);   // a point within a foot: bearing 0

    // In flight a point 181 degrees round to the right is turned to on the left.
    acm_aircraft f = test_fighter();
    double b = 181.0 / 57.29577951308232;
    f.route = {{.speed = 600.0f, .north = 100000.0 + 50000.0 * std::cos(b), .east = 100000.0 + 50000.0 * std::sin(b),
                .altitude = 10000.0f}};
    start({f});
    fly(2.0f);
    EXPECT_LT(rec().bank_angle, -20.0f);
    EXPECT_LT(rec().track_heading, -2.0f);
}

TEST_F(AircraftFlight, AWingmanKeepsItsPlaceOffItsLeader) {
    acm_aircraft leader = test_fighter(1);
    leader.route = {straight_on(leader)};
    acm_aircraft wingman = test_fighter(2);
    wingman.north = leader.north - 4000.0;
    wingman.east = leader.east - 3000.0;
    wingman.altitude = 9500.0f;
    wingman.route = {{.speed = 600.0f, .north = wingman.north, .east = wingman.east, .altitude = 9500.0f, .action = 2,
                      .entity = 1, .param1 = -400.0f, .param2 = 500.0f, .param3 = -100.0f}};
    start({leader, wingman});
    fly(150.0f);
    EXPECT_EQ(rec(1).tactical_mode, AC_TACTICAL_FORMATION);
    const auto& lp = world_tables.entity_position[1];
    float h = world_tables.entity_attitude[1][0];
    double north = lp.north - 400.0 * std::cos(h) - 500.0 * std::sin(h);
    double east = lp.east - 400.0 * std::sin(h) + 500.0 * std::cos(h);
    float altitude = -lp.down + 100.0f;
    const auto& wp = world_tables.entity_position[2];
    double dn = wp.north - north, de = wp.east - east, dh = -wp.down - altitude;
    EXPECT_LT(std::sqrt(dn * dn + de * de + dh * dh), 300.0);
    // The station leads the leader by 6 s of its flight; a wingman in place never reaches it.
    EXPECT_GT(std::sqrt(std::pow(wp.north - (north + 6.0 * world_tables.entity_velocity[1][0]), 2) +
                        std::pow(wp.east - (east + 6.0 * world_tables.entity_velocity[1][1]), 2)),
              3000.0);
    EXPECT_NEAR(rec(1).true_airspeed, rec(0).true_airspeed, 15.0f);
}

TEST_F(AircraftFlight, LandingSpeedsByPhase) {
    acm_aircraft a = test_fighter();
    a.route = {{.action = 5, .entity = 0}};
    start({a});
    ac_record& r = current();
    r.control_mode = AC_CONTROL_TACTICAL;
    r.tactical_mode = AC_TACTICAL_LANDING;
    r.tactical_exit = AC_EXIT_ROUTE;
    ac_plan_landing(0, 0, 0);
    float stall = r.stall_speed * 1.6878f;
    const struct {
        int phase;
        float speed;
    } cases[] = {{0, 600.0f}, {1, 1.4f * stall}, {2, 1.2f * stall}, {3, 50.0f}, {4, 50.0f}, {5, 50.0f},
                 {6, 25.0f},  {7, 25.0f},        {8, 0.0f}};
    for (const auto& c : cases) {
        r.landing_phase = c.phase;
        ac_control_route();
        EXPECT_NEAR(r.speed_command, c.speed, 0.01f) << c.phase;
        EXPECT_EQ(r.gear_down, c.phase > 0 ? 1 : 0) << c.phase;
    }
}

TEST_F(AircraftFlight, TakeOffRotatesAboveStallSpeedAndClimbsToItsPoint) {
    acm_aircraft a = test_fighter();
    a.airborne = 0;
    a.speed = 0.0f;
    a.north = 1000.0;
    a.east = 200000.0;
    a.start_time = 5.0f;
    a.route = {{.speed = 450.0f, .north = 80000.0, .east = 200000.0, .altitude = 4000.0f}};
    start({a});
    float rotated_at = -1.0f, lifted_at = -1.0f, rotation_stall = 0.0f;
    for (int i = 0; i < 120 * 20 && lifted_at < 0.0f; ++i) {
        frame(0.05f);
        const ac_record& r = rec();
        if (world_tables.sim_time < 5.0f) {
            ASSERT_LT(r.true_airspeed, 1.0f) << "rolled before its start time";
        }
        if (rotated_at < 0.0f && r.pitch_input > 0.0f) {
            rotated_at = r.ias_knots;
            rotation_stall = r.stall_speed;
        }
        if (r.airborne) lifted_at = r.ias_knots;
    }
    ASSERT_GT(rotated_at, 0.0f);
    EXPECT_GE(rotated_at, 1.2f * rotation_stall);
    EXPECT_LT(rotated_at, 1.3f * rotation_stall);
    EXPECT_GT(lifted_at, rec().stall_speed);
    fly(60.0f);
    EXPECT_NEAR(rec().altitude, 4000.0f, 150.0f);
    EXPECT_EQ(rec().gear_down, 0);
    EXPECT_NEAR(rec().track_heading, 0.0f, 2.0f);
}

// Flat ground with one rounded ridge across the way north: it rises from north 110000 ft to
// 2000 ft at north 130000 ft and falls again by north 150000 ft (a cosine's hump, at most 8.9
// degrees steep), the whole width of its cell.
struct ridge_ground {
    static constexpr double PEAK_NORTH = 130000.0, HALF_WIDTH = 20000.0;
    static constexpr float PEAK = 2000.0f;
    static float height(double north) {
        double off = std::fabs(north - PEAK_NORTH);
        return off >= HALF_WIDTH ? 0.0f : static_cast<float>(PEAK * 0.5 * (1.0 + std::cos(3.141592653589793 * off / HALF_WIDTH)));
    }
    ridge_ground() {
        // Four by four cells; world cell (0, 0), grid column 1 and row 2, holds the ridge.
        constexpr int CELLS = 4, RIDGE_CELL = 2 * CELLS + 1, N = 255;
        height_field_desc f;
        f.columns = f.rows = CELLS;
        f.tile_groups.assign(CELLS * CELLS, 0);
        f.tile_params.assign(CELLS * CELLS, 0);
        f.cell_samples.assign(CELLS * CELLS, 0);
        f.cell_samples[RIDGE_CELL] = 1;
        f.samples.push_back({2, 2, {0, 0, 0, 0}, {}});
        height_samples_desc ridge{N, N, {}, {}};
        const double sub = TERRAIN_CELL / (N - 1);
        for (int b = 0; b < N; ++b)   // rows from the cell's north edge
            for (int a = 0; a < N; ++a) ridge.heights.push_back(static_cast<int16_t>(height(TERRAIN_CELL - b * sub)));
        f.samples.push_back(ridge);
        std::string bytes = height_field_bytes(f);
        char* image = static_cast<char*>(mmalloc(bytes.size() + 1));
        std::memcpy(image, bytes.data(), bytes.size());
        terrain_use_image(image, static_cast<int32_t>(bytes.size()), "ridge.grp");
    }
    ~ridge_ground() { terrain_free_height_field(); }
};

TEST_F(AircraftFlight, TerrainAvoidanceCarriesALowLegOverARidge) {
    ridge_ground ground;
    ASSERT_NEAR(terrain_ground_height(ridge_ground::PEAK_NORTH, 100000.0), ridge_ground::PEAK, 10.0f);
    ASSERT_EQ(terrain_ground_height(100000.0, 100000.0), 0.0f);
    // A leg flown 300 ft above the ground, north across the ridge.
    acm_aircraft a = test_fighter();
    a.north = 70000.0;
    a.altitude = 300.0f;
    a.route = {straight_on(a)};
    start({a});
    float lowest_clearance = 1e9f, highest = 0.0f, climb_early = -90.0f;
    while (rec().north < 170000.0) {
        frame(0.05f);
        const ac_record& r = rec();
        ASSERT_EQ(world_tables.entity_state[1], 1) << "at north " << r.north;
        ASSERT_EQ(r.airborne, 1) << "at north " << r.north;
        const float below = terrain_ground_height(r.north, r.east);
        lowest_clearance = std::min(lowest_clearance, r.altitude - below);
        highest = std::max(highest, r.altitude);
        if (climb_early < -45.0f && below >= 150.0f) climb_early = r.flight_path_angle;
    }
    // The ground 5 s ahead starts the climb while the ground below is still 150 ft down, well
    // before the leg's own floor of 50 ft above the ground below could; over the top without
    // touching it, and never into the far slope.
    EXPECT_GT(climb_early, 1.5f);
    EXPECT_GT(highest, ridge_ground::PEAK);
    EXPECT_GT(lowest_clearance, 0.0f);
    // Back down to the leg's 300 ft beyond it.
    fly(40.0f);
    EXPECT_NEAR(rec().altitude, 300.0f, 60.0f);
}

TEST_F(AircraftFlight, AWreckFallsUntilItHitsTheGroundAndIsRemoved) {
    acm_aircraft a = test_fighter();
    a.altitude = 3000.0f;
    a.route = {straight_on(a)};
    start({a});
    fly(1.0f);
    world_tables.entity_state[1] = 2;
    fly(0.05f);
    EXPECT_EQ(rec().tactical_mode, AC_TACTICAL_FALLING);
    EXPECT_EQ(rec().tactical_exit, AC_EXIT_LEAVE);
    module_calls().clear();
    float t = 0.0f;
    while (world_tables.entity_state[1] != 0 && t < 300.0f) {
        ASSERT_EQ(rec().tactical_mode, AC_TACTICAL_FALLING);
        frame(0.05f);
        t += 0.05f;
    }
    EXPECT_EQ(world_tables.entity_state[1], 0);
    EXPECT_LT(rec().altitude, 60.0f);
    // The wreck's posts, in this order: the explosion, its sound, the smoke off.
    std::vector<std::pair<int, uint32_t>> posts;
    for (const auto& c : module_calls())
        if (c.what == "message") posts.push_back({c.module, c.code});
    const std::vector<std::pair<int, uint32_t>> expected = {{MODULE_VO, 120}, {MODULE_AO, 10}, {MODULE_VO, 91}};
    EXPECT_EQ(posts, expected);
    EXPECT_EQ(posts_to(MODULE_AO)[0].second, 200);
    // Removed: no longer flown, held on the ground where it fell.
    double north = rec().north;
    fly(1.0f);
    EXPECT_DOUBLE_EQ(rec().north, north);
}

}  // namespace
