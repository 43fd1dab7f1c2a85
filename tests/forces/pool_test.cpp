// The continuous-enemy mission: which aircraft the pool keeps, how many it keeps in play, when
// it brings them back, and where and how a respawned aircraft starts.
#include "surface_fixture.h"

#include "frame/random.h"
#include "ownship/os.h"

#include <cmath>

namespace {

constexpr double NM = 6076.1;
constexpr double DEG = 57.29577951308232;
constexpr uint8_t INSTANT_ACTION = 2;

struct pool_fixture : surface_fixture {
    void SetUp() override {
        surface_fixture::SetUp();
        settings_block.mission_kind = INSTANT_ACTION;
        place_ownship(0.0, 0.0, 15000.0f, 800.0f, 0.0f);
    }
    // A hostile fighter against the ownship, `north` ft ahead of it.
    acm_aircraft pool_fighter(int32_t id, double north) {
        acm_aircraft a = test_fighter(id);
        a.north = north;
        a.east = 0.0;
        a.heading = 180.0f;
        a.altitude = 15000.0f;
        a.targets = {0};
        a.stations = {{3, 2}, {14, 200}};
        a.route = {straight_on(a)};
        return a;
    }
    uint8_t state(int32_t id) const { return world_tables.entity_state[id]; }
    void pool_frame() {
        ac_pool_step();
        msg_dispatch(world_tables.sim_time);
        world_tables.sim_time += 0.05f;
    }
};
using ContinuousEnemy = pool_fixture;

TEST_F(ContinuousEnemy, LimitZeroTakesEveryoneOutForGood) {
    settings_block.enemy_count_limit = 0;
    start({pool_fighter(1, 60000.0), pool_fighter(2, 70000.0)});
    pool_frame();
    EXPECT_EQ(state(1), 0);
    EXPECT_EQ(state(2), 0);
    for (int i = 0; i < 1200; ++i) pool_frame();
    EXPECT_EQ(state(1), 0);
    EXPECT_EQ(state(2), 0);
    EXPECT_FLOAT_EQ(rec(0).respawn_time, -1.0f);
    EXPECT_TRUE(delivered().empty());
}

TEST_F(ContinuousEnemy, FourFightersWithALimitOfTwo) {
    settings_block.enemy_count_limit = 2;
    start({pool_fighter(1, 60000.0), pool_fighter(2, 65000.0), pool_fighter(3, 70000.0), pool_fighter(4, 75000.0)});
    pool_frame();
    // The first two in list order leave play at once, without a word.
    EXPECT_EQ(state(1), 0);
    EXPECT_EQ(state(2), 0);
    EXPECT_EQ(state(3), 1);
    EXPECT_EQ(state(4), 1);
    EXPECT_TRUE(delivered().empty());
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(rec(k).respawn_time, -1.0f) << k;
    // One of the two in play crashes: the first idle one is scheduled 5 to 20 s ahead.
    world_tables.entity_state[3] = 0;
    float now = world_tables.sim_time;
    pool_frame();
    EXPECT_GE(rec(0).respawn_time, now + 5.0f);
    EXPECT_LE(rec(0).respawn_time, now + 20.0f);
    EXPECT_FLOAT_EQ(rec(1).respawn_time, -1.0f);
    EXPECT_FLOAT_EQ(rec(2).respawn_time, -1.0f);
    // And returns at that time, with its messages.
    float due = rec(0).respawn_time;
    while (world_tables.sim_time <= due) pool_frame();
    pool_frame();
    EXPECT_EQ(state(1), 1);
    EXPECT_FLOAT_EQ(rec(0).respawn_time, -1.0f);
    auto iff = to(MODULE_OS, OS_MSG_IFF_RESET);
    ASSERT_EQ(iff.size(), 1u);
    EXPECT_EQ(iff[0].i32(0), 1);
    auto smoke = to(MODULE_VO, VO_MSG_TRAIL_OFF);
    ASSERT_EQ(smoke.size(), 1u);
    EXPECT_EQ(smoke[0].i32(0), 1);
    EXPECT_EQ(state(2), 0);
}

TEST_F(ContinuousEnemy, TooFarIsOutOfPlayEvenWhileFalling) {
    settings_block.enemy_count_limit = 3;
    start({pool_fighter(1, 487000.0), pool_fighter(2, 485000.0)});
    world_tables.entity_state[1] = 2;
    pool_frame();
    EXPECT_EQ(state(1), 0);
    EXPECT_EQ(state(2), 1);
    EXPECT_GT(rec(0).respawn_time, 0.0f);
}

TEST_F(ContinuousEnemy, OthersAndOtherMissionKindsAreLeftAlone) {
    settings_block.enemy_count_limit = 0;
    acm_aircraft friendly = pool_fighter(1, 600000.0);
    friendly.side = 1;
    acm_aircraft reserved = pool_fighter(2, 600000.0);
    reserved.free_engage = 0;
    acm_aircraft blind = pool_fighter(3, 600000.0);
    blind.targets = {};
    start({friendly, reserved, blind});
    pool_frame();
    for (int32_t id : {1, 2, 3}) EXPECT_EQ(state(id), 1) << id;

    settings_block.mission_kind = 0;
    start({pool_fighter(1, 600000.0)});
    world_tables.sim_dt = 0.05f;
    ac_update();
    EXPECT_EQ(state(1), 1);
}

// The seven draws a negative seed gives, in order: the spawn re-seeds the same way.
struct draws {
    float r[8];
    explicit draws(int32_t seed) {
        int32_t s = seed;
        for (int i = 1; i <= 7; ++i) r[i] = random_uniform(&s);
    }
};

// The first negative seed whose draws satisfy the condition.
int32_t seed_where(bool (*fits)(const draws&)) {
    for (int32_t seed = -1; seed > -20000; --seed)
        if (fits(draws(seed))) return seed;
    ADD_FAILURE() << "no seed fits";
    return -1;
}

struct spawn_fixture : pool_fixture {
    // Respawns fighter 1 with its draws fixed by the seed; the ownship heads due east.
    const ac_record& spawn(int32_t seed, float own_altitude = 15000.0f) {
        settings_block.enemy_count_limit = 1;
        start({pool_fighter(1, 60000.0)});
        place_ownship(100000.0, 200000.0, own_altitude, 0.0f, 800.0f);
        world_tables.entity_attitude[0][0] = static_cast<float>(M_PI / 2);
        rec(0).stations[0].quantity = 0;
        rec(0).chaff = 0;
        world_tables.entity_state[1] = 0;
        world_tables.random_seed = seed;
        ac_spawn_hostile(1);
        return rec(0);
    }
    static double bearing_off_nose(const ac_record& r) {
        double b = std::atan2(r.east - 200000.0, r.north - 100000.0) * DEG - 90.0;
        return b;
    }
    static double range_nm(const ac_record& r) { return std::hypot(r.north - 100000.0, r.east - 200000.0) / NM; }
};
using Respawn = spawn_fixture;

TEST_F(Respawn, ACloseCrossingStartsThreeToSixMilesOffTheNose) {
    // Skill 1: a close crossing for r1 below 0.3; side +1 for r6 of 0.5 or more.
    int32_t seed = seed_where([](const draws& d) { return d.r[1] < 0.3f && d.r[6] >= 0.5f; });
    draws d(seed);
    const ac_record& r = spawn(seed);
    EXPECT_NEAR(range_nm(r), 3.0 + 3.0 * d.r[5], 1e-3);
    EXPECT_NEAR(bearing_off_nose(r), 30.0 + 15.0 * d.r[4], 1e-3);
    EXPECT_GE(range_nm(r), 3.0);
    EXPECT_LE(range_nm(r), 6.0);
    // Crossing ahead of the ownship, from its right to its left.
    EXPECT_NEAR(r.track_heading, 90.0 + 15.0 * d.r[3] - 90.0, 1e-3);
    EXPECT_NEAR(r.altitude, 15000.0 + (d.r[2] - 0.5) * 5000.0, 0.01);
    // An indicated 325 to 375 kn.
    float knots = 325.0f + 50.0f * d.r[7];
    EXPECT_NEAR(r.true_airspeed, knots * std::sqrt(1.0f / r.density_ratio) * 1.6878f, 0.5f);
    EXPECT_EQ(world_tables.entity_state[1], 1);
    EXPECT_NEAR(world_tables.entity_attitude[1][0], r.track_heading / DEG, 1e-5);
    // Stores, chaff and flares as loaded; everything of the last fight forgotten.
    EXPECT_EQ(r.stations[0].quantity, 2);
    EXPECT_EQ(r.chaff, 0 + rec(0).initial_chaff);
    EXPECT_FLOAT_EQ(r.stations[0].max_launch_range, 60761.0f);
    EXPECT_FLOAT_EQ(r.respawn_time, -1.0f);
    EXPECT_EQ(r.target_entry, 0);
    EXPECT_EQ(r.targets[0].entity, 0);
    EXPECT_EQ(r.targets[0].contact, 0);
    EXPECT_FLOAT_EQ(r.health, 1.0f);
    EXPECT_EQ(r.control_mode, AC_CONTROL_WAIT);
    EXPECT_EQ(r.airborne, 1);
    EXPECT_FLOAT_EQ(r.speed_command, r.true_airspeed);
}

TEST_F(Respawn, CeilingAndFloor) {
    // Head-on from afar (r1 of 0.3 to 0.7 at skill 1) with r2 high enough to climb past 35000 ft.
    int32_t high = seed_where([](const draws& d) { return d.r[1] >= 0.3f && d.r[1] < 0.7f && d.r[2] > 0.7f; });
    EXPECT_FLOAT_EQ(spawn(high, 34000.0f).altitude, 35000.0f);
    // Below the ownship at 1000 ft over flat ground: 1000 ft above the ground.
    int32_t low = seed_where([](const draws& d) { return d.r[2] < 0.4f; });
    EXPECT_FLOAT_EQ(spawn(low, 1000.0f).altitude, 1000.0f);
}

TEST_F(Respawn, TheBoxIsSevenMilesLongAndFiveWideAtLeast) {
    // A close crossing at 4 nm: r5 of a third.
    int32_t seed = seed_where([](const draws& d) { return d.r[1] < 0.3f && d.r[5] < 0.34f; });
    const ac_record& r = spawn(seed);
    ASSERT_LT(range_nm(r), 4.1);
    ASSERT_EQ(r.route_count, 4);
    double psi = r.track_heading / DEG;
    auto axes = [&](const route_point& p, double& ahead, double& right) {
        double dn = p.north - r.north, de = p.east - r.east;
        ahead = dn * std::cos(psi) + de * std::sin(psi);
        right = -dn * std::sin(psi) + de * std::cos(psi);
    };
    const double expected[4][3] = {{42532.7, 0.0, 0.0}, {42532.7, 30380.5, 5000.0}, {0.0, 30380.5, 0.0}, {0.0, 0.0, 5000.0}};
    for (int i = 0; i < 4; ++i) {
        double ahead, right;
        axes(r.route[i], ahead, right);
        EXPECT_NEAR(ahead, expected[i][0], 0.5) << i;
        EXPECT_NEAR(right, expected[i][1], 0.5) << i;
        EXPECT_NEAR(-r.route[i].down - r.altitude, expected[i][2], 0.5) << i;
        EXPECT_FLOAT_EQ(r.route[i].speed, r.true_airspeed) << i;
        EXPECT_EQ(r.route[i].action, 0) << i;
        EXPECT_EQ(r.route[i].entity, -1) << i;
    }
}

}  // namespace
