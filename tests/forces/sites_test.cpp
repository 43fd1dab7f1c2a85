// Defence sites and moving units: how far a site sees, masks and sectors, salvos and their
// timing, the reach against a receding target, jamming, cues, what the ownship is shown, and
// the timed routes of moving units.
#include "surface_fixture.h"

#include <cmath>

namespace {

constexpr double PI = 3.141592653589793;
constexpr int GROUND_THREAT_SKILL = 14;
constexpr int OWN_COUNTERMEASURES = 11;

struct site_fixture : surface_fixture {
    void skill(int s) { settings_block.realism_options[GROUND_THREAT_SKILL] = static_cast<uint8_t>(s); }
    // The ownship `range` ft due north of the site at (0, 0), 100 ft up, heading as given (radians).
    void ownship_north(double range, float heading, float speed = 0.0f) {
        place_ownship(range, 0.0, 100.0f, speed * std::cos(heading), speed * std::sin(heading));
        world_tables.entity_attitude[0][0] = heading;
    }
    int32_t engage(int32_t site_id = 11, float* delay = nullptr, int32_t* jamming = nullptr) {
        float d = 0.0f;
        int32_t j = 0;
        int32_t r = se_site_can_engage(site_id, 0, &d, &j);
        if (delay) *delay = d;
        if (jamming) *jamming = j;
        return r;
    }
    void start_one(const sem_site& s) {
        sem_file f;
        f.sites = {s};
        start_surface(f);
    }
};
using DefenceSites = site_fixture;

TEST_F(DefenceSites, DetectionRangeByAspectAndJamming) {
    const struct {
        const char* name;
        float heading;   // of the ownship, due north of the site
        bool jamming;
        double seen, unseen;
    } cases[] = {
        // 65970 ft x 0.8 (the ownship's size) x 3.16 (nose or tail on)
        {"flying at the site", static_cast<float>(PI), false, 166000.0, 167500.0},
        {"flying away", 0.0f, false, 166000.0, 167500.0},
        // x 5.67 when beaming
        {"beaming", static_cast<float>(PI / 2), false, 298500.0, 300000.0},
        // and 1.118 times farther with the jammer on
        {"at the site, jamming", static_cast<float>(PI), true, 186000.0, 187000.0},
        {"beaming, jamming", static_cast<float>(PI / 2), true, 334000.0, 335000.0},
    };
    start_one(test_site());
    for (const auto& c : cases) {
        os_public.instrument.ecm_on = c.jamming ? 1 : 0;
        ownship_north(c.seen, c.heading);
        float delay;
        int32_t jamming;
        EXPECT_EQ(engage(11, &delay, &jamming), 1) << c.name;
        EXPECT_EQ(jamming, c.jamming ? 1 : 0) << c.name;
        EXPECT_FLOAT_EQ(delay, c.jamming ? 60.0f : 0.0f) << c.name;
        ownship_north(c.unseen, c.heading);
        EXPECT_EQ(engage(), 0) << c.name;
    }
}

TEST_F(DefenceSites, TerrainMaskBySectorAndBand) {
    const struct {
        const char* name;
        double north, east;
        int sector, band;
    } cases[] = {
        {"190 degrees", -5000.0 * std::cos(10.0 * PI / 180.0), -5000.0 * std::sin(10.0 * PI / 180.0), 4, 0},
        {"350 degrees", 20000.0 * std::cos(10.0 * PI / 180.0), -20000.0 * std::sin(10.0 * PI / 180.0), 7, 1},
        {"due south", -5000.0, 0.0, 0, 0},
        {"due east", 0.0, 5000.0, 0, 0},
        {"45 degrees", 5000.0, 5000.0, 1, 0},
        {"beyond the last band", 300000.0 * std::cos(0.1), 300000.0 * std::sin(0.1), 0, 2},
    };
    for (const auto& c : cases) {
        sem_site s = test_site();
        s.d.site_type = 5;   // sees to 385000 ft
        s.mask[static_cast<size_t>(c.sector * 3 + c.band)] = 0.5f;
        start_one(s);
        place_ownship(c.north, c.east, 500.0f, 0.0f, 0.0f);
        float delay = 99.0f;
        int32_t jamming = 7;
        EXPECT_EQ(se_site_can_engage(11, 0, &delay, &jamming), 0) << c.name;
        EXPECT_FLOAT_EQ(delay, 99.0f) << c.name;
        EXPECT_EQ(jamming, 7) << c.name;
        // Any other cell of the mask leaves the target in sight.
        site().se_terrain_mask_table[c.sector][c.band] = 0.0f;
        site().se_terrain_mask_table[(c.sector + 1) % 8][c.band] = 0.5f;
        site().se_terrain_mask_table[c.sector][(c.band + 1) % 3] = 0.5f;
        EXPECT_EQ(se_site_can_engage(11, 0, &delay, &jamming), 1) << c.name;
        EXPECT_FLOAT_EQ(delay, 0.0f) << c.name;
    }
}

TEST_F(DefenceSites, CoverageSector) {
    sem_site s = test_site();
    s.d.sector_bearing = static_cast<float>(PI / 2);
    s.d.sector_halfwidth = 0.5f;
    start_one(s);
    place_ownship(1000.0, 20000.0, 500.0f, 0.0f, 0.0f);
    EXPECT_EQ(engage(), 1);
    place_ownship(20000.0, 1000.0, 500.0f, 0.0f, 0.0f);
    EXPECT_EQ(engage(), 0);
}

TEST_F(DefenceSites, ChaffInTheBeamDelaysBySkill) {
    sem_site s = test_site();
    start_one(s);
    ownship_north(20000.0, static_cast<float>(PI / 2));
    world_tables.sim_time = 100.0f;
    world_tables.sim_dt = 0.05f;
    settings_block.realism_options[OWN_COUNTERMEASURES] = 2;
    os_public.os_last_chaff_time = 99.98f;
    int delayed = 0;
    for (int i = 0; i < 1000; ++i) {
        float delay;
        ASSERT_EQ(engage(11, &delay), 1);
        if (delay > 0.0f) {
            EXPECT_FLOAT_EQ(delay, 20.0f);   // type 1's chaff delay at option 2
            ++delayed;
        }
    }
    EXPECT_NEAR(delayed, 300, 60);
    // Chaff from an earlier frame, or seen nose on, does nothing.
    os_public.os_last_chaff_time = 99.9f;
    float delay;
    engage(11, &delay);
    EXPECT_FLOAT_EQ(delay, 0.0f);
}

TEST_F(DefenceSites, KindOneSalvosAtSkillOne) {
    skill(1);
    sem_site s = test_site();
    s.d.state = 4;   // firing on the ownship (a fresh record tracks entity 0)
    start_one(s);
    ownship_north(20000.0, 0.0f);
    run_surface(120.0f);
    auto launches = to(MODULE_MSL, MSL_MSG_LAUNCH);
    ASSERT_EQ(launches.size(), 4u);
    const float gaps[] = {10.0f, 45.0f, 10.0f};
    // Within a frame or two of 0.05 s: a reload ends at the first frame that reaches it.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(launches[i + 1].at - launches[i].at, gaps[i], 0.11f) << i;
    for (const auto& m : launches) {
        EXPECT_EQ(m.payload[0], 8);
        EXPECT_EQ(m.i32(4), -1);
        EXPECT_EQ(m.i32(8), 11);
        EXPECT_EQ(m.i32(12), 0);
        EXPECT_EQ(m.payload[16], 0);
    }
    // Spent, and no missile of its own guiding: idle again.
    EXPECT_EQ(site().rounds, 0);
    EXPECT_EQ(site().state, SE_STATE_IDLE);
    EXPECT_FLOAT_EQ(site().next_fire_time, -1.0f);
}

TEST_F(DefenceSites, ASpentSiteStaysWhileARoundOfItsLastSalvoIsStillToLeaveOrGuidesOnTheOwnship) {
    // At skill 1 a kind-1 site fires its two missiles 10 s apart, and a gun site its ten bursts
    // 0.1 s apart; a salvo's rounds are counted off as the salvo is posted.
    const struct {
        const char* name;
        int32_t site_type, weapon_kind, rounds;
        bool waits;
    } cases[] = {
        {"missiles at the ownship", 1, 1, 2, true},
        {"gun bursts, which guide nothing", 4, 4, 10, false},
    };
    skill(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world_tables.sim_time = 0.0f;
        msl_list = {};
        sem_site s = test_site();
        s.d = {.state = 4, .site_type = c.site_type, .weapon_kind = c.weapon_kind, .rounds = c.rounds, .targets = {0}};
        start_one(s);
        ownship_north(3000.0, 0.0f);
        surface_frame(0.05f);
        EXPECT_EQ(site().rounds, 0);
        EXPECT_EQ(site().state, c.waits ? SE_STATE_FIRE : SE_STATE_IDLE);
        if (!c.waits) continue;
        // The second missile leaves at 10 s; the site stays until then.
        run_surface(9.9f);
        EXPECT_EQ(site().state, SE_STATE_FIRE);
        EXPECT_EQ(to(MODULE_MSL, MSL_MSG_LAUNCH).size(), 1u);
        // A missile of its own homing on the ownship keeps it after its last round has left.
        msl_list.count = 1;
        msl_list.entity[0] = 170;
        msl_list.launcher[0] = 11;
        msl_list.target[0] = 0;
        msl_list.guidance_state[0] = MSL_GUIDED;
        run_surface(0.3f);
        EXPECT_EQ(to(MODULE_MSL, MSL_MSG_LAUNCH).size(), 2u);
        EXPECT_EQ(site().state, SE_STATE_FIRE);
        msl_list.guidance_state[0] = MSL_INTERCEPT;
        surface_frame(0.05f);
        EXPECT_EQ(site().state, SE_STATE_IDLE);
        EXPECT_FLOAT_EQ(site().next_fire_time, -1.0f);
    }
}

TEST_F(DefenceSites, GunSalvosAtSkillTwo) {
    skill(2);
    sem_site s = test_site();
    s.d = {.state = 4, .site_type = 4, .weapon_kind = 4, .rounds = 1000, .targets = {0}};
    start_one(s);
    place_ownship(3000.0, 0.0, 500.0f, 0.0f, 0.0f);
    run_surface(3.5f, 0.01f);
    auto bursts = to(MODULE_GUN, 1);
    ASSERT_GE(bursts.size(), 21u);
    for (size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(bursts[i].i32(0), 3);
        EXPECT_EQ(bursts[i].i32(4), 11);
        EXPECT_EQ(bursts[i].i32(8), 0);
        EXPECT_EQ(bursts[i].i32(12), 20);
        if (i > 0) {
            EXPECT_NEAR(bursts[i].at - bursts[i - 1].at, 0.05f, 0.011f) << i;
        }
    }
    EXPECT_NEAR(bursts[20].at - bursts[19].at, 2.0f, 0.011f);
    // Every round of a salvo is counted when it is posted: two salvos so far.
    EXPECT_EQ(site().rounds, 1000 - 2 * 20);
}

TEST_F(DefenceSites, ReachShrinksAgainstARecedingTarget) {
    // 48608 - 0.8 x 500 x 31 = 36208 ft for a kind-1 site at skill 0.
    const struct {
        double range;
        bool fires;
    } cases[] = {{36100.0, true}, {36300.0, false}};
    for (const auto& c : cases) {
        sem_site s = test_site();
        s.d.state = 4;
        start_one(s);
        ownship_north(c.range, 0.0f, 500.0f);
        surface_frame(0.05f);
        EXPECT_EQ(to(MODULE_MSL, MSL_MSG_LAUNCH).size(), c.fires ? 1u : 0u) << c.range;
        EXPECT_EQ(site().rounds, c.fires ? 3 : 4) << c.range;
    }
}

TEST_F(DefenceSites, TwoJammedAcquisitionsThenNoMoreUntilTheReset) {
    sem_site s = test_site();
    s.d.rounds = 0;
    start_one(s);
    os_public.instrument.ecm_on = 1;
    ownship_north(30000.0, static_cast<float>(PI));
    surface_frame(0.05f);
    EXPECT_EQ(site().jam_count, 1);
    EXPECT_NEAR(site().acquire_time, 60.0f, 0.01f);
    // The delay runs out, the lock comes and the jammer holds it off once more.
    run_surface(60.1f);
    EXPECT_EQ(site().jam_count, 2);
    EXPECT_EQ(site().state, SE_STATE_SEARCH);
    float reset = site().jam_reset_time;
    EXPECT_NEAR(reset, 60.1f + 360.0f, 0.2f);
    // The third acquisition: lock and launch without another delay.
    run_surface(61.0f);
    EXPECT_EQ(site().jam_count, 2);
    EXPECT_EQ(site().state, SE_STATE_IDLE);   // no rounds: straight back to idle after its turn to fire
    while (world_tables.sim_time < reset + 0.1f) surface_frame(0.05f);
    EXPECT_EQ(site().jam_count, 0);
    EXPECT_FLOAT_EQ(site().jam_reset_time, -1.0f);
}

TEST_F(DefenceSites, WhatTheOwnshipIsShown) {
    const struct {
        const char* name;
        int32_t cls;
        double range;
        uint8_t shown;
    } cases[] = {
        {"a site searching, the ownship out of range", 9, 1.0e6, SE_VIEW_CONSIDERED},
        {"a site acquiring", 9, 20000.0, SE_VIEW_ACQUIRING},
        {"a radar searching, the ownship out of range", 10, 1.0e6, SE_VIEW_NONE},
        {"a radar acquiring", 10, 20000.0, SE_VIEW_CONSIDERED},
    };
    for (const auto& c : cases) {
        start_one(test_site(11, c.cls));
        ownship_north(c.range, 0.0f);
        surface_frame(0.05f);
        EXPECT_EQ(se_site_state_table[11], c.shown) << c.name;
    }
    // Locked after the acquisition time (30 s at skill 0 for type 1), guiding while its missile flies.
    start_one(test_site());
    ownship_north(20000.0, 0.0f);
    run_surface(40.1f);
    EXPECT_EQ(site().state, SE_STATE_LOCK);
    EXPECT_EQ(se_site_state_table[11], SE_VIEW_LOCKED);
    msl_list.count = 1;
    msl_list.entity[0] = 170;
    msl_list.launcher[0] = 11;
    msl_list.target[0] = 0;
    surface_frame(0.05f);
    EXPECT_EQ(se_site_state_table[11], SE_VIEW_GUIDING);
    // Losing the ownship while guiding tells the missile to stop, once the reload is over.
    run_surface(16.0f);
    ASSERT_EQ(site().state, SE_STATE_FIRE);
    ASSERT_EQ(to(MODULE_MSL, MSL_MSG_LAUNCH).size(), 1u);
    ownship_north(1.0e6, 0.0f);
    run_surface(61.0f);
    auto ends = to(MODULE_MSL, MSL_MSG_GUIDANCE_END);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].i32(0), 11);
    EXPECT_EQ(site().state, SE_STATE_SEARCH);
}

TEST_F(DefenceSites, ARadarThatLosesTheOwnshipWhileAcquiringShowsWhatItShowedUntilItSearchesAgain) {
    start_one(test_site(11, 10));
    ownship_north(20000.0, 0.0f);
    surface_frame(0.05f);
    ASSERT_GT(site().acquire_time, 0.0f);
    surface_frame(0.05f);
    EXPECT_EQ(se_site_state_table[11], SE_VIEW_CONSIDERED);
    // Lost: the acquisition ends and the table keeps its value for that frame.
    ownship_north(1.0e6, 0.0f);
    surface_frame(0.05f);
    EXPECT_FLOAT_EQ(site().acquire_time, -1.0f);
    EXPECT_EQ(site().track_target, -1);
    EXPECT_EQ(se_site_state_table[11], SE_VIEW_CONSIDERED);
    // The next search clears it before it tries the ownship, which it no longer sees.
    surface_frame(0.05f);
    EXPECT_EQ(se_site_state_table[11], SE_VIEW_NONE);
}

TEST_F(DefenceSites, ARadarAcquiringAnAircraftShowsTheOwnshipNothing) {
    acm_aircraft fighter = test_fighter(3);
    fighter.north = 20000.0;
    fighter.east = 0.0;
    fighter.altitude = 5000.0f;
    fighter.route = {straight_on(fighter)};
    sem_file f;
    sem_site radar = test_site(11, 10);
    radar.d.targets = {3};
    f.sites = {radar};
    start_all({fighter}, f);
    ownship_north(1.0e6, 0.0f);
    for (int i = 0; i < 4; ++i) {
        surface_frame(0.05f);
        EXPECT_EQ(se_site_state_table[11], SE_VIEW_NONE) << i;
    }
    EXPECT_EQ(site().track_target, 3);
    EXPECT_GT(site().acquire_time, world_tables.sim_time);
}

TEST_F(DefenceSites, ARadarLockCuesItsLinkedSite) {
    sem_file f;
    sem_site radar = test_site(11, 10);
    radar.d = {.state = 2, .site_type = 5, .weapon_kind = 0, .rounds = 0, .targets = {0}};
    sem_site waiting = test_site(12);
    waiting.d.state = 1;
    waiting.d.linked = {11};
    f.sites = {radar, waiting};
    start_surface(f);
    ownship_north(20000.0, 0.0f);
    // The radar acquires in 50 s at skill 0; the waiting site takes the cue in the same frame.
    while (site(0).state != SE_STATE_LOCK && world_tables.sim_time < 60.0f) surface_frame(0.05f);
    EXPECT_NEAR(world_tables.sim_time, 50.05f, 0.06f);
    float locked_at = world_tables.sim_time - 0.05f;
    surface_frame(0.05f);
    EXPECT_EQ(se_site_state_table[11], SE_VIEW_LOCKED);
    EXPECT_NEAR(site(1).cue_time, locked_at + 15.0f, 0.01f);   // the cue delay alone
    EXPECT_EQ(site(1).state, SE_STATE_WAITING);
    run_surface(15.1f);
    EXPECT_EQ(site(1).state, SE_STATE_SEARCH);
}

TEST_F(DefenceSites, AnUnarmedUnitNeverSearches) {
    sem_file f;
    sem_unit truck{.e = {.id = 11, .model = TEST_SITE_MODEL}};
    truck.d = {.state = 2, .site_type = 0, .weapon_kind = 0, .rounds = 100, .targets = {0}};
    truck.route = {{100.0f, 1000.0, 0.0}};
    f.units = {truck};
    start_surface(f);
    ownship_north(2000.0, 0.0f);
    run_surface(30.0f);
    EXPECT_EQ(se_site_state_table[11], SE_VIEW_NONE);
    EXPECT_FLOAT_EQ(se_moving_target_records[0].site.acquire_time, -1.0f);
    EXPECT_TRUE(delivered().empty());
}

using MovingUnits = site_fixture;

TEST_F(MovingUnits, HalfwayTurnOneSecondBeforeAPoint) {
    sem_file f;
    sem_unit u{.e = {.id = 11, .model = TEST_SITE_MODEL}};
    u.route = {{10.0f, 1000.0, 0.0}, {60.0f, 1000.0, 1000.0}};
    f.units = {u};
    start_surface(f);
    auto& w = world_tables;
    w.entity_position[11] = {970.0, 0.0, 0.0f};
    w.entity_velocity[11][0] = 30.0f;
    w.entity_velocity[11][1] = 0.0f;
    w.entity_attitude[11][0] = 0.0f;
    w.sim_time = 9.0f;
    w.sim_dt = 0.05f;
    se_follow_route(0);
    double bearing = std::atan2(1000.0, 30.0);
    EXPECT_NEAR(w.entity_attitude[11][0], 0.5 * bearing, 1e-5);
    EXPECT_NEAR(std::hypot(w.entity_velocity[11][0], w.entity_velocity[11][1]), 30.0, 1e-4);
    EXPECT_EQ(se_moving_target_records[0].route_index, 0);
}

TEST_F(MovingUnits, LegsTimedToArriveThenALoopShiftsTheTimes) {
    sem_file f;
    sem_unit u{.e = {.id = 11, .model = TEST_SITE_MODEL, .north = 0.0, .east = 0.0}};
    u.route = {{60.0f, 1200.0, 0.0}, {120.0f, 1200.0, 1200.0}, {180.0f, 0.0, 0.0}};
    f.units = {u};
    start_surface(f);
    const se_moving_target_record& m = se_moving_target_records[0];
    // The first leg is flown straight at its point to arrive on time: 20 ft/s north.
    surface_frame(0.5f);
    EXPECT_NEAR(world_tables.entity_velocity[11][0], 20.0f, 1e-3f);
    EXPECT_NEAR(world_tables.entity_velocity[11][1], 0.0f, 1e-3f);
    while (world_tables.sim_time <= 180.0f) surface_frame(0.5f);
    EXPECT_EQ(m.route_index, 2);
    surface_frame(0.5f);
    EXPECT_EQ(m.route_index, 0);
    EXPECT_FLOAT_EQ(m.route_start_time, 180.5f);
    EXPECT_FLOAT_EQ(m.se_route[0].time, 240.0f);
    EXPECT_FLOAT_EQ(m.se_route[1].time, 300.0f);
    EXPECT_FLOAT_EQ(m.se_route[2].time, 360.0f);
    EXPECT_FLOAT_EQ(m.se_route[3].time, -1.0f);
    // Without the loop a unit stops at its last point.
    f.units[0].route_loop = 0;
    start_surface(f);
    world_tables.sim_time = 0.0f;
    world_tables.entity_position[11] = {0.0, 0.0, 0.0f};
    while (world_tables.sim_time <= 200.0f) surface_frame(0.5f);
    EXPECT_FLOAT_EQ(world_tables.entity_velocity[11][0], 0.0f);
    EXPECT_FLOAT_EQ(world_tables.entity_velocity[11][1], 0.0f);
    EXPECT_NEAR(world_tables.entity_position[11].north, 0.0, 60.0);
}

// A route's times need not rise: a point due at the same time as the one before is reached in
// the frame that reaches that one, a point already past is passed over, and the unit drives on to
// the next point in time, never off the route's ground nor to a speed without bound.
TEST_F(MovingUnits, ARouteWhoseTimesDoNotRiseIsDrivenToItsEnd) {
    sem_file f;
    sem_unit u{.e = {.id = 11, .model = TEST_SITE_MODEL, .north = 0.0, .east = 0.0}};
    u.route_loop = 0;
    u.route = {{10.01f, 0.0, 600.0}, {10.01f, 600.0, 600.0}, {5.0f, 600.0, 0.0}, {40.0f, 0.0, 0.0}};
    f.units = {u};
    start_surface(f);
    const se_moving_target_record& m = se_moving_target_records[0];
    ASSERT_FLOAT_EQ(m.se_route[1].time, 10.01f) << "the file is read as it stands";
    ASSERT_FLOAT_EQ(m.se_route[2].time, 5.0f);
    auto& w = world_tables;
    w.sim_time = 0.0f;
    bool at_the_second_point = false;
    while (w.sim_time <= 45.0f) {
        surface_frame(0.05f);
        const double north = w.entity_position[11].north, east = w.entity_position[11].east;
        ASSERT_TRUE(std::isfinite(north) && std::isfinite(east)) << w.sim_time;
        // The route's ground: its points lie on the square from (0, 0) to (600, 600); the unit
        // stops at its last point in the first frame past its time, a frame's 1.5 ft on.
        ASSERT_GE(north, -2.0) << w.sim_time;
        ASSERT_LE(north, 602.0) << w.sim_time;
        ASSERT_GE(east, -2.0) << w.sim_time;
        ASSERT_LE(east, 602.0) << w.sim_time;
        if (m.route_index == 1) {
            // Due at the first point's time: reached in the frame that reached the first.
            EXPECT_NEAR(north, 600.0, 0.01) << w.sim_time;
            EXPECT_NEAR(east, 600.0, 0.01) << w.sim_time;
            at_the_second_point = true;
        }
    }
    EXPECT_TRUE(at_the_second_point);
    EXPECT_EQ(m.route_index, 3);
    const double north = w.entity_position[11].north, east = w.entity_position[11].east;
    EXPECT_NEAR(north, 0.0, 2.0) << "at the last point";
    EXPECT_NEAR(east, 0.0, 2.0);
    EXPECT_FLOAT_EQ(w.entity_velocity[11][0], 0.0f);
    EXPECT_FLOAT_EQ(w.entity_velocity[11][1], 0.0f);
}

TEST_F(MovingUnits, ALegWithNoTimeLeftStops) {
    sem_file f;
    sem_unit u{.e = {.id = 11, .model = TEST_SITE_MODEL}};
    u.velocity[0] = 15.0f;
    u.route = {{100.0f, 5000.0, 0.0}, {200.0f, 6000.0, 0.0}};
    f.units = {u};
    start_surface(f);
    world_tables.sim_time = 100.0f;
    se_moving_target_records[0].se_route[0].time = 101.5f;
    se_moving_target_records[0].se_route[1].time = 100.0f;   // a restored route gone stale
    world_tables.sim_dt = 2.0f;
    se_follow_route(0);
    EXPECT_EQ(se_moving_target_records[0].route_index, 1);
    EXPECT_FLOAT_EQ(world_tables.entity_velocity[11][0], 0.0f);
    EXPECT_TRUE(std::isfinite(world_tables.entity_position[11].north));
}

}  // namespace
