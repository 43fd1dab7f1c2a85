// Navigation steering and the map record: latitude and longitude, the steering fields, the
// commanded speed, the time of arrival, the data-link contacts and the rescaling of the radar
// and map pictures.
#include "avionics_fixture.h"

#include <cmath>
#include <cstring>

namespace {

// Calls the ownship navigation functions directly: os_world_to_latlon, os_nav_steering with its
// gate of at most one run every 0.01 s, os_map_contacts with a rebuild period set by the avionics
// level, the map and radar rescale functions and the combined os_avionics_update. The navigation
// fixture loads a one-waypoint route with TACAN on, so steering is valid at the next update;
// map_contacts adds setup of the aircraft list and world tables. Distances are in feet and
// expected ranges use 6076.1 ft to the nautical mile; map coordinates are fractions of a 40 nm
// picture. FT_PER_DEGREE is 20988000 ft per radian divided by 57.2958 degrees per radian.
constexpr double FT_PER_DEGREE = 20988000.0 / 57.2958;

struct navigation : avionics_fixture {
    // A route of one waypoint and TACAN on: the steering runs at the next update.
    void steer_to(double north, double east, float scheduled, float down = -5000.0f) {
        own_file_desc own;
        own.route = {{scheduled, north, east, down}};
        start_airborne(own);
        place(100000.0, 200000.0);
        os_public.instrument.tacan_on = 1;
        // A nonzero sim_time, so that waypoint times and the update gate have something to measure
        // against.
        world_tables.sim_time = 1.0f;
    }
    // One steering update now, whenever the last one ran.
    void steer() {
        // Putting the next update a second in the past opens the 0.01 s gate whatever ran before.
        os_internal.nav.nav_next_update = world_tables.sim_time - 1.0f;
        os_nav_steering();
    }
};

TEST_F(navigation, LatitudeAndLongitudeKeepTheMinutesPositive) {
    const struct {
        const char* name;
        double degrees_north, degrees_east;
        int32_t lat_deg, lat_min, lon_deg, lon_min;
    } cases[] = {
        {"south of the equator by 1.5 degrees", -1.505, 0.0, -1, 30, 0, 0},
        {"south by half a degree: 0 degrees, 30 minutes", -0.505, 0.0, 0, 30, 0, 0},
        {"west by a degree and a quarter", 0.0, -1.255, 0, 0, -1, 15},
        {"north-east", 35.26, 117.51, 35, 15, 117, 30},
    };
    // Degrees truncate toward zero and keep the sign, while minutes stay positive. Example:
    // -1.505° gives -1° and 0.505 × 60 = 30.3, so 30'; -0.505° gives 0° 30', and the sign is lost.
    // A cosine of 1 maps east feet straight to degrees.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start_airborne();
        os_internal.nav.theater_cos_latitude = 1.0;
        // The 9s show that every output is written.
        int32_t v[4] = {9, 9, 9, 9};
        os_world_to_latlon(c.degrees_north * FT_PER_DEGREE, c.degrees_east * FT_PER_DEGREE, &v[0], &v[1], &v[2], &v[3]);
        EXPECT_EQ(v[0], c.lat_deg);
        EXPECT_EQ(v[1], c.lat_min);
        EXPECT_EQ(v[2], c.lon_deg);
        EXPECT_EQ(v[3], c.lon_min);
    }
    // The theater's place and the scale of longitude with latitude.
    start_airborne();
    settings_block.theater_latitude = 60.0 / 57.2958;
    settings_block.theater_longitude = 10.0 / 57.2958;
    settings_block.theater_north_offset = 1000.0;
    settings_block.theater_east_offset = 2000.0;
    os_internal.nav.theater_cos_latitude = 0.5;
    int32_t v[4];
    os_world_to_latlon(1000.0 + 0.25 * FT_PER_DEGREE, 2000.0 + 1.1 * FT_PER_DEGREE, &v[0], &v[1], &v[2], &v[3]);
    EXPECT_EQ(v[0], 60);
    EXPECT_EQ(v[1], 15);
    EXPECT_EQ(v[2], 12);
    EXPECT_EQ(v[3], 12);
}

TEST_F(navigation, WaypointSteeringFields) {
    // 42426 ft north-east of the ownship, 8000 ft up, due at 61 s.
    steer_to(100000.0 + 30000.0, 200000.0 + 30000.0, 61.0f, -8000.0f);
    world_tables.time_of_day = 43200.5f;
    world_tables.time_of_day_offset = 100.0f;
    os_internal.nav.start_time_of_day = 43000;
    f().track_heading = 10.0f;
    f().true_airspeed = 600.0f;
    f().fuel = 6000.0f;
    f().fuel_flow = 2.0f;
    steer();
    const nav_record& nav = os_public.nav;
    // 30000 ft north and 30000 ft east is 42426 ft, or 6.98 nm, shown as 6. The bearing is 45, and
    // 45 minus the track of 10 gives 35. Due at 61 with sim_time 1 leaves 60 s, so 707.1 ft/s, or
    // 418.9 kn, gives 418. 8000 ft up is 8. The ETA is 43000 + 61 + 100. Endurance is 6000 / 2 =
    // 3000 s, and 3000 × 600 ft is 296.2 nm.
    EXPECT_EQ(nav.nav_steering_valid, 1);
    EXPECT_EQ(nav.nav_ils, 0);
    EXPECT_EQ(nav.nav_steer_range, 6);   // 6.98 nm, truncated
    EXPECT_NEAR(os_internal.nav.steer_bearing, 45.0f, 0.01f);
    EXPECT_EQ(nav.nav_relative_bearing, 35);
    EXPECT_EQ(nav.nav_commanded_speed, 418);   // 42426 ft in 60 s
    EXPECT_EQ(nav.nav_steer_altitude, 8);
    EXPECT_NEAR(os_internal.nav.steer_time_to_go, 42426.4f / 600.0f, 0.05f);
    EXPECT_EQ(nav.nav_steer_eta, 43000 + 61 + 100);
    EXPECT_EQ(nav.nav_endurance, 3000);
    EXPECT_EQ(nav.nav_fuel_range, 296);   // 3000 s at 600 ft/s
    EXPECT_EQ(nav.nav_time_of_day, 43200);
    EXPECT_EQ(nav.nav_mission_time, 1);
    EXPECT_STREQ(nav.nav_steer_name, "");

    // The steering runs at most every 0.01 s.
    f().true_airspeed = 300.0f;
    os_nav_steering();
    EXPECT_NEAR(os_internal.nav.steer_time_to_go, 42426.4f / 600.0f, 0.05f);
}

TEST_F(navigation, CommandedSpeed) {
    const struct {
        const char* name;
        double ahead;
        float due;
        int32_t before, speed;
    } cases[] = {
        {"60761 ft to fly in 60 s", 60761.0, 61.0f, 0, 599},
        {"due within a second", 60761.0, 2.0f, 0, 1500},
        {"already late", 60761.0, 0.5f, 0, 1500},
        {"faster than the limit", 600000.0, 11.0f, 0, 1500},
        {"inside a mile the value stays", 3000.0, 21.0f, 437, 437},
        {"inside a mile with a second to go", 3000.0, 1.9f, 437, 1500},
    };
    // The speed is distance over time left, in knots, and is limited to 1500. One second or less
    // left, or being late, gives 1500. Inside a mile (3000 ft) the previous value stays unless a
    // second or less is left. Example: 60761 ft in 60 s is 1012.7 ft/s, or 599.99 kn, shown as
    // 599.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        steer_to(100000.0 + c.ahead, 200000.0, c.due);
        os_public.nav.nav_commanded_speed = c.before;
        steer();
        EXPECT_EQ(os_public.nav.nav_commanded_speed, c.speed);
    }
}

TEST_F(navigation, EndurancesAreHeld) {
    steer_to(200000.0, 200000.0, 100.0f);
    f().fuel = 7000.0f;
    f().fuel_flow = 0.0f;   // counts as 0.05 lb/s
    f().true_airspeed = 900.0f;
    // 7000 / 0.05 = 140000 s is held at 21600, and 21600 × 900 ft = 3199 nm is held at 3000.
    steer();
    EXPECT_EQ(os_public.nav.nav_endurance, 21600);
    EXPECT_EQ(os_public.nav.nav_fuel_range, 3000);
}

TEST_F(navigation, InvalidSteeringEmptiesTheFields) {
    steer_to(200000.0, 200000.0, 100.0f);
    steer();
    nav_record& nav = os_public.nav;
    ASSERT_EQ(nav.nav_steering_valid, 1);
    std::strcpy(nav.nav_steer_name, "OLD");
    float bearing = os_internal.nav.steer_bearing;
    // With TACAN off the public steering fields go to zero and the name is emptied, but the
    // internal bearing keeps its last value.
    os_public.instrument.tacan_on = 0;
    steer();
    EXPECT_EQ(nav.nav_steering_valid, 0);
    EXPECT_EQ(nav.nav_steer_range, 0);
    EXPECT_EQ(nav.nav_steer_lat_deg, 0);
    EXPECT_EQ(nav.nav_steer_altitude, 0);
    EXPECT_EQ(nav.nav_commanded_speed, 0);
    EXPECT_EQ(nav.nav_steer_eta, 0);
    EXPECT_STREQ(nav.nav_steer_name, "");
    EXPECT_FLOAT_EQ(os_internal.nav.steer_bearing, bearing);
    // TACAN on without waypoints is no steering either.
    start_airborne();
    os_public.instrument.tacan_on = 1;
    world_tables.sim_time = 1.0f;
    steer();
    EXPECT_EQ(nav.nav_steering_valid, 0);
}

TEST_F(navigation, IlsSteeringNamesTheRunway) {
    const struct {
        const char* base;
        const char* runway;
        const char* name;
    } cases[] = {
        {"HOMEBASE", "36L", "HOME-36L"},
        {"AB", "09", "  AB- 09"},
        {"ABCDEFGHIJ", "RUNWAYNAME", "ABCD-RUN"},   // names that fill their fields
    };
    // The first four characters of the base and the first three of the runway are each
    // right-aligned and joined by '-'. 30000 ft is 4.94 nm, shown as 4, and a runway at -1500 down
    // gives altitude 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        start_airborne();
        place(100000.0, 200000.0);
        air_base_record& b = add_base(1, "", {{"", 130000.0, 200000.0, 1}});
        // Copying without a terminator lets the longest names fill their fields completely.
        std::memcpy(b.name, c.base, std::min(std::strlen(c.base), sizeof b.name));
        std::memcpy(b.runways[0].name, c.runway, std::min(std::strlen(c.runway), sizeof b.runways[0].name));
        b.runways[0].down = -1500.0f;
        os_internal.nav.ils_base = 0;
        os_internal.nav.ils_runway = 0;
        // With a base and runway selected, mode 1 makes the steering ILS steering even without a
        // route.
        os_public.hud.hud_mode = 1;
        world_tables.sim_time = 1.0f;
        os_nav_steering();
        EXPECT_EQ(os_public.nav.nav_ils, 1);
        EXPECT_STREQ(os_public.nav.nav_steer_name, c.name);
        EXPECT_EQ(os_public.nav.nav_steer_range, 4);
        EXPECT_EQ(os_public.nav.nav_steer_altitude, 1);
    }
}

TEST_F(navigation, IlsCommandedSpeedAndArrival) {
    start_airborne();
    place(100000.0, 200000.0);
    add_base(1, "HOME", {{"36", 130000.0, 200000.0, 1}});
    os_internal.nav.ils_base = 0;
    os_internal.nav.ils_runway = 0;
    os_public.hud.hud_mode = 1;
    f().gross_weight = 20000.0f;
    f().density_ratio = 0.25f;
    f().true_airspeed = 300.0f;
    os_internal.nav.start_time_of_day = 86000;
    world_tables.time_of_day_offset = 0.0f;
    os_public.instrument.gear_down = 1;
    // The runway is 30000 ft away at 300 ft/s, so 100 s to go, which feeds the arrival below.
    world_tables.sim_time = 500.0f;
    os_nav_steering();
    // sqrt(20000 x 294.96 / (300 x 1.15)) x sqrt(1 / 0.25)
    EXPECT_EQ(os_public.nav.nav_commanded_speed, static_cast<int32_t>(std::sqrt(20000.0f * 294.96f / 345.0f) * 2.0f));
    // 86000 + 100 s to go + 500 s: past midnight, 200 s into the next day.
    EXPECT_EQ(os_public.nav.nav_steer_eta, 200);
    // Far past any day the arrival still reads a time of day.
    os_internal.nav.start_time_of_day = 4 * 86400 + 50;
    // Each later call advances sim_time by 0.02 to pass the 0.01 s gate.
    world_tables.sim_time += 0.02f;
    os_nav_steering();
    EXPECT_GE(os_public.nav.nav_steer_eta, 0);
    EXPECT_LE(os_public.nav.nav_steer_eta, 86400);
    // 345600 + 50 + 100 + 500 = 346250, which is 650 after removing four days.
    EXPECT_NEAR(os_public.nav.nav_steer_eta, 650, 1);
    // Thin air and the gear up.
    f().density_ratio = 0.1f;
    os_public.instrument.gear_down = 0;
    world_tables.sim_time += 0.02f;
    os_nav_steering();
    // With the gear up the divisor changes from 345 to 270, and a density ratio of 0.1 is expected
    // to give a factor of 2.24, not sqrt(10) ≈ 3.16.
    EXPECT_EQ(os_public.nav.nav_commanded_speed, static_cast<int32_t>(std::sqrt(20000.0f * 294.96f / 270.0f) * 2.24f));
    // Standing still: no time to go and no arrival.
    f().true_airspeed = 0.5f;
    world_tables.sim_time += 0.02f;
    os_nav_steering();
    // 0.5 ft/s counts as standing still.
    EXPECT_FLOAT_EQ(os_internal.nav.steer_time_to_go, -1.0f);
    EXPECT_EQ(os_public.nav.nav_steer_eta, 0);
}

TEST_F(navigation, SteeringToABaseWithoutRunwayIsNoSteering) {
    start_airborne();
    add_base(1, "BARE", {});
    os_internal.nav.ils_base = 0;
    os_internal.nav.ils_runway = -1;
    os_public.hud.hud_mode = 1;
    world_tables.sim_time = 1.0f;
    os_nav_steering();
    // With runway -1 there is no steering target, so the map then shows neither a steer point nor
    // a near approach point.
    EXPECT_EQ(os_public.nav.nav_steering_valid, 0);
    os_map_contacts();
    EXPECT_EQ(os_public.map.map_steer_on, 0);
    EXPECT_EQ(os_public.map.map_near_on, 0);
}

struct map_contacts : navigation {
    // Aircraft 1 to n of the aircraft list, airborne and active.
    void aircraft(int n) {
        // Entries are entities k + 1, each marked airborne and in state 1.
        ac_list.count = n;
        for (int k = 0; k < n; ++k) {
            ac_list.entity[k] = k + 1;
            ac_airborne_table[k] = 1;
            world_tables.entity_state[k + 1] = 1;
        }
    }
    // An aircraft north and east of the ownship, which these tests put at the origin.
    void put(int entity, double north, double east, float vn = 0.0f, float ve = 0.0f) {
        world_tables.entity_position[entity] = {north, east, -10000.0f};
        world_tables.entity_velocity[entity][0] = vn;
        world_tables.entity_velocity[entity][1] = ve;
    }
    void rebuild() {
        // 5 s is longer than every rebuild period in the rate test, so each call rebuilds.
        world_tables.sim_time += 5.0f;
        os_map_contacts();
    }
};

TEST_F(map_contacts, ContactsPlacesAndCourses) {
    start_airborne();
    place(0.0, 0.0);
    f().heading = 0.0f;
    const double R = 40 * 6076.1;
    aircraft(6);
    put(1, R, 0.0, 500.0f, 0.0f);             // exactly R ahead, flying our heading
    put(2, 0.5 * R, -0.25 * R, -500.0f, 0.0f);  // the reciprocal
    put(3, -0.5 * R, 0.5 * R, 0.0f, 500.0f);   // crossing left to right
    put(4, R + 1.0, 0.0);                      // just beyond the picture
    put(5, 0.0, 0.1 * R);
    put(6, 0.0, -0.1 * R);
    ac_airborne_table[4] = 0;                  // aircraft 5 is on the ground
    world_tables.entity_state[6] = 0;          // aircraft 6 is gone
    os_internal.os_iff_side_table[2] = 2;
    // Positions are divided by R, with y ahead and x to the right. Exactly R is kept. Course is
    // counted in eighths: the reciprocal gives 4 and the eastbound crossing gives 2. Side comes
    // from os_iff_side_table, 0 if unknown. Aircraft 4 to 6 drop out, so 3 remain in list order.
    rebuild();
    const map_record& map = os_public.map;
    ASSERT_EQ(map.map_contact_count, 3);
    EXPECT_FLOAT_EQ(map.map_contacts[0].contact_y, 1.0f);
    EXPECT_EQ(map.map_contacts[0].contact_course, 0);
    EXPECT_FLOAT_EQ(map.map_contacts[1].contact_x, -0.25f);
    EXPECT_FLOAT_EQ(map.map_contacts[1].contact_y, 0.5f);
    EXPECT_EQ(map.map_contacts[1].contact_course, 4);
    EXPECT_EQ(map.map_contacts[1].contact_side, 2);
    EXPECT_EQ(map.map_contacts[2].contact_course, 2);
    EXPECT_EQ(map.map_contacts[2].contact_side, 0);

    // Heading east: what lay to the right now lies ahead.
    f().heading = 90.0f;
    aircraft(1);
    put(1, 0.0, 0.5 * R, 0.0f, 500.0f);
    rebuild();
    ASSERT_EQ(map.map_contact_count, 1);
    EXPECT_NEAR(map.map_contacts[0].contact_y, 0.5f, 1e-6f);
    EXPECT_NEAR(map.map_contacts[0].contact_x, 0.0f, 1e-6f);
    EXPECT_EQ(map.map_contacts[0].contact_course, 0);
}

TEST_F(map_contacts, TheSteerPointMustLieStrictlyInside) {
    const double R = 40 * 6076.1;
    const struct {
        const char* name;
        double ahead;
        uint8_t on;
    } cases[] = {
        {"exactly R ahead", R, 0},
        {"just inside", R - 1.0, 1},
    };
    // Unlike contacts, the steer point is shown only when strictly inside R.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        steer_to(c.ahead, 0.0, 500.0f);
        place(0.0, 0.0);
        f().heading = 0.0f;
        steer();
        rebuild();
        EXPECT_EQ(os_public.map.map_steer_on, c.on);
        EXPECT_FLOAT_EQ(os_public.map.map_steer_y, c.on ? static_cast<float>(c.ahead / R) : 0.0f);
    }
}

TEST_F(map_contacts, ApproachPointsInIlsMode) {
    start_airborne();
    place(100000.0, 200000.0);
    f().heading = 0.0f;
    air_base_record& b = add_base(1, "HOME", {{"36", 150000.0, 200000.0, 1}});
    b.runways[0].approach_near = {150000.0 - 38112.3, 200000.0, 0.0f};
    b.runways[0].approach_far = {150000.0 - 60761.0, 200000.0, 0.0f};
    os_internal.nav.ils_base = 0;
    os_internal.nav.ils_runway = 0;
    os_public.hud.hud_mode = 1;
    world_tables.sim_time = 1.0f;
    // The far point lies south of the ownship, behind it, yet still shows, with y = (50000 −
    // 60761) / R, which is negative.
    steer();
    rebuild();
    const map_record& map = os_public.map;
    const double R = 40 * 6076.1;
    EXPECT_EQ(map.map_steer_on, 1);
    EXPECT_FLOAT_EQ(map.map_steer_y, static_cast<float>(50000.0 / R));
    EXPECT_EQ(map.map_near_on, 1);
    EXPECT_NEAR(map.map_near_y, (50000.0 - 38112.3) / R, 1e-6);
    EXPECT_EQ(map.map_far_on, 1);
    EXPECT_NEAR(map.map_far_y, (50000.0 - 60761.0) / R, 1e-6);
    // Out of ILS mode the approach points go.
    os_public.hud.hud_mode = 0;
    rebuild();
    EXPECT_EQ(map.map_near_on, 0);
    EXPECT_EQ(map.map_far_on, 0);
    EXPECT_FLOAT_EQ(map.map_far_y, 0.0f);
}

TEST_F(map_contacts, RebuildRateFollowsTheAvionicsLevel) {
    const struct {
        uint8_t level;
        float period;
    } cases[] = {{0, 0.49f}, {1, 1.99f}, {2, 4.99f}, {7, 0.49f}};
    // Level 0 rebuilds every 0.5 s, level 1 every 2 s and level 2 every 5 s, and level 7 falls
    // back to 0.5 s. The moved aircraft shows only once the period plus 0.01 s has passed.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.level));
        start_airborne();
        place(0.0, 0.0);
        settings_block.realism_options[REALISM_AVIONICS] = c.level;
        aircraft(1);
        put(1, 1000.0, 0.0);
        world_tables.sim_time = 10.0f;
        os_map_contacts();
        float y = os_public.map.map_contacts[0].contact_y;
        put(1, 2000.0, 0.0);
        world_tables.sim_time = 10.0f + c.period;
        os_map_contacts();
        EXPECT_FLOAT_EQ(os_public.map.map_contacts[0].contact_y, y) << "the contacts stand still between rebuilds";
        world_tables.sim_time = 10.0f + c.period + 0.01f;
        os_map_contacts();
        EXPECT_GT(os_public.map.map_contacts[0].contact_y, y);
    }
}

TEST_F(navigation, MapRescale) {
    start_airborne();
    map_record& map = os_public.map;
    map.map_contact_count = 2;
    map.map_contacts[0].contact_x = 0.1f;
    map.map_contacts[0].contact_y = -0.5f;
    map.map_contacts[1].contact_x = 0.05f;
    map.map_contacts[1].contact_y = 0.01f;
    map.map_contacts[2].contact_y = 0.5f;   // beyond the count: untouched
    map.map_steer_on = 1;
    map.map_steer_x = -0.2f;
    map.map_far_on = 0;
    map.map_far_y = 0.5f;
    // Contacts up to the count and the shown steer point are multiplied and clamped to ±0.99, and
    // the hidden far point is left alone. Examples: 0.1 × 16 = 1.6 becomes 0.99; 0.05 × 16 = 0.8.
    os_map_rescale(16.0f);
    EXPECT_FLOAT_EQ(map.map_contacts[0].contact_x, 0.99f);
    EXPECT_FLOAT_EQ(map.map_contacts[0].contact_y, -0.99f);
    EXPECT_FLOAT_EQ(map.map_contacts[1].contact_x, 0.8f);
    EXPECT_FLOAT_EQ(map.map_contacts[1].contact_y, 0.16f);
    EXPECT_FLOAT_EQ(map.map_contacts[2].contact_y, 0.5f);
    EXPECT_FLOAT_EQ(map.map_steer_x, -0.99f);
    EXPECT_FLOAT_EQ(map.map_far_y, 0.5f);
    // Shrinking needs no limits.
    os_map_rescale(0.0625f);
    EXPECT_FLOAT_EQ(map.map_contacts[1].contact_x, 0.05f);
}

TEST_F(navigation, RadarRescale) {
    const struct {
        const char* name;
        uint8_t radar_class;
        float factor;
        float contact_x, contact_y, cursor_x, cursor_y, steer_x, steer_y;
    } cases[] = {
        {"air to air halves only y (the steer point both)", 1, 0.5f, 0.8f, 0.4f, 0.8f, 0.4f, 0.4f, 0.4f},
        {"air to air doubles y, limited above", 1, 2.0f, 0.8f, 0.99f, 0.8f, 0.99f, 0.99f, 0.99f},
        {"ground doubles both, limited", 2, 2.0f, 0.99f, 0.99f, 0.99f, 0.99f, 0.99f, 0.99f},
        {"ground halves both", 2, 0.5f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f},
    };
    // Class 1, air to air, scales only y for contacts and cursor but scales both axes of the steer
    // point. Class 2, ground, scales both. Results above 0.99 are clamped.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start_airborne();
        os_internal.radar.radar_class = c.radar_class;
        radar_record& r = os_public.radar;
        r.contact_count = 1;
        r.contacts[0].x = 0.8f;
        r.contacts[0].y = 0.8f;
        r.cursor_mode = 1;
        r.cursor_x = 0.8f;
        r.cursor_y = 0.8f;
        r.steer_shown = 1;
        r.steer_x = 0.8f;
        r.steer_y = 0.8f;
        os_radar_rescale(c.factor);
        EXPECT_FLOAT_EQ(r.contacts[0].x, c.contact_x);
        EXPECT_FLOAT_EQ(r.contacts[0].y, c.contact_y);
        EXPECT_FLOAT_EQ(r.cursor_x, c.cursor_x);
        EXPECT_FLOAT_EQ(r.cursor_y, c.cursor_y);
        EXPECT_FLOAT_EQ(r.steer_x, c.steer_x);
        EXPECT_FLOAT_EQ(r.steer_y, c.steer_y);
    }
    // Negative values: the ground class limits x below too, y only above; the steer point's y both ways.
    start_airborne();
    os_internal.radar.radar_class = 2;
    radar_record& r = os_public.radar;
    r.contact_count = 1;
    r.contacts[0] = {0, -0.8f, -0.8f, 0, 0};
    r.steer_shown = 1;
    r.steer_x = -0.8f;
    r.steer_y = -0.8f;
    // The contact's x goes from -1.6 to -0.99, while its y stays at -1.6; the steer point keeps x
    // at -1.6 and limits y to -0.99.
    os_radar_rescale(2.0f);
    EXPECT_FLOAT_EQ(r.contacts[0].x, -0.99f);
    EXPECT_FLOAT_EQ(r.contacts[0].y, -1.6f);
    EXPECT_FLOAT_EQ(r.steer_x, -1.6f);
    EXPECT_FLOAT_EQ(r.steer_y, -0.99f);
}

TEST_F(navigation, AvionicsStepRunsNavigationMapAndFailures) {
    steer_to(200000.0, 200000.0, 100.0f);
    os_internal.failures.failure_table[FAIL_RDR].failure_time = 0.5f;
    world_tables.sim_time = 1.0f;
    // One call runs steering, map and failures together. A failure time of 0.5 has passed by
    // sim_time 1, so radar damage is set in the same step.
    os_avionics_update();
    EXPECT_EQ(os_public.nav.nav_steering_valid, 1);
    EXPECT_EQ(os_public.map.map_steer_on, 1);
    EXPECT_EQ(os_public.damage.system[DMG_RDR], 1);
}

}  // namespace
