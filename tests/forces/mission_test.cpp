// The aircraft's mission start: what the aircraft mission file and the air base file set up, the
// settling, and the files refused for a broken limit, a bad number or a reference to nothing.
#include "fixture.h"

#include "formats/mission_files.h"
#include "sim/vmdb.h"

#include <functional>
#include <limits>

namespace {

using AircraftMission = aircraft_fixture;

// A quiet NaN, kept as a constant so that both a field that is not a number and a route point's
// speed or dwell time can be set to one inside the table of broken files.
constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
// Every refusal of a readable but broken aircraft file ends with this one message, so the cases
// below are told apart only by the name streamed after each check.
const char* const BAD_FILE = "FILE IO ERROR [AC]. Bad aircraft mission file, test.acm";

TEST_F(AircraftMission, StoresFuelAndWeight) {
    acm_aircraft a = test_fighter();
    a.stations = {{1, 2}, {16, 1}};
    a.fuel = 5000.0f;
    start({a});
    const ac_record& r = rec();
    // The aircraft's fuel is the file's 5000 plus 1950 for the single store of type 16 (5000 +
    // 1950 = 6950), while initial_fuel keeps the file's figure without the 1950.
    EXPECT_FLOAT_EQ(r.fuel, 6950.0f);
    EXPECT_FLOAT_EQ(r.initial_fuel, 5000.0f);
    // Gross weight is the 18500 of the test model, then 390 for the two type 1 stores, 383 for the
    // type 16 store, and the fuel after the 1950 is added.
    EXPECT_FLOAT_EQ(r.gross_weight, 18500.0f + 390.0f + 383.0f + 6950.0f);
    EXPECT_FLOAT_EQ(r.gross_weight, 26223.0f);
    EXPECT_EQ(r.no_air_weapon, 0);
    EXPECT_EQ(r.has_ecm_pod, 0);
    EXPECT_FLOAT_EQ(r.stations[0].max_launch_range, 91141.5f);
    EXPECT_EQ(r.loadout_copy[1].store_type, 16);
    EXPECT_EQ(r.loadout_copy[0].quantity, 2);
    // Loading the mission sets the used flags at 200 and 215 in the visual model table.
    EXPECT_EQ(vm_used_flags[200], 1);
    EXPECT_EQ(vm_used_flags[215], 1);
}

// Each row names its stations and the flag values it should give; the expected gross weight is
// 18500 plus the row's store weight, the file's 1000 of fuel and 1950 for each type 16 station.
TEST_F(AircraftMission, WeaponsPodsAndTanks) {
    const struct {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> stations;
        uint8_t no_air_weapon;
        uint8_t has_ecm_pod;
        float stores_weight;
    } cases[] = {
        {"bombs, pod and tank", {{8, 2}, {15, 1}, {16, 1}}, 1, 1, 1020.0f + 138.0f + 383.0f},
        {"two pods", {{15, 2}}, 1, 1, 276.0f},
        {"gun with rounds", {{13, 500}}, 0, 0, 100.0f},
        {"gun without rounds", {{13, 0}}, 1, 0, 0.0f},
        {"radar missiles", {{4, 1}}, 0, 0, 338.0f},
        {"air-to-ground missiles", {{5, 2}}, 1, 0, 928.0f},
        {"nothing", {}, 1, 0, 0.0f},
    };
    for (const auto& c : cases) {
        acm_aircraft a = test_fighter();
        a.stations = c.stations;
        a.fuel = 1000.0f;
        start({a});
        EXPECT_EQ(rec().no_air_weapon, c.no_air_weapon) << c.name;
        EXPECT_EQ(rec().has_ecm_pod, c.has_ecm_pod) << c.name;
        float tanks = 0.0f;
        for (const auto& s : c.stations)
            if (s.first == 16) tanks += 1950.0f;
        EXPECT_FLOAT_EQ(rec().gross_weight, 18500.0f + c.stores_weight + 1000.0f + tanks) << c.name;
    }
}

TEST_F(AircraftMission, GroundStartStandsOnItsGear) {
    acm_aircraft a = test_fighter();
    a.airborne = 0;
    a.speed = 0.0f;
    // The file's altitude of 7777 is ignored for a ground start: the aircraft is put at gear
    // height, and down, both in its record and in world slot 1, is the negative of that height.
    a.altitude = 7777.0f;
    start({a});
    const ac_record& r = rec();
    EXPECT_FLOAT_EQ(r.altitude, TEST_GEAR_HEIGHT);
    EXPECT_FLOAT_EQ(r.down, -TEST_GEAR_HEIGHT);
    EXPECT_FLOAT_EQ(world_tables.entity_position[1].down, -TEST_GEAR_HEIGHT);
    EXPECT_EQ(r.gear_down, 1);
    EXPECT_EQ(r.wheel_brakes, 1);
    EXPECT_EQ(r.nose_steering, 1);
    EXPECT_EQ(r.nose_wheel_contact + r.left_wheel_contact + r.right_wheel_contact, 3);
    EXPECT_EQ(ac_gear_down_table[0], 1);
    EXPECT_EQ(ac_airborne_table[0], 0);
    EXPECT_FLOAT_EQ(ac_height_above_ground_table[0], TEST_GEAR_HEIGHT);
}

// The list keeps the file's order, not the ids' order, so id 7 is at position 0 and id 3 at
// position 1, and ac_index_table maps each id back to its position.
TEST_F(AircraftMission, ListIndexWorldSlotsAndOwnshipEntry) {
    acm_aircraft first = test_fighter(7);
    first.side = 2;
    first.targets = {3, 0, 0};
    acm_aircraft second = test_fighter(3);
    second.side = 1;
    second.targets = {7};
    second.route = {{.action = 2, .entity = 0, .param1 = -300.0f, .param2 = 400.0f}};
    start({first, second});
    EXPECT_EQ(ac_list.count, 2);
    EXPECT_EQ(ac_list.entity[0], 7);
    EXPECT_EQ(ac_list.entity[1], 3);
    // The list entry after the last used one holds -1.
    EXPECT_EQ(ac_list.entity[2], -1);
    EXPECT_EQ(ac_index_table[7], 0);
    EXPECT_EQ(ac_index_table[3], 1);
    EXPECT_EQ(rec(0).ownship_entry, 2);   // the last entry naming the ownship
    EXPECT_EQ(rec(1).ownship_entry, -1);
    // The second aircraft has a route point with action 2 naming entity 0 and gets 1 in the
    // wingman table, while the first, with no route, gets 0.
    EXPECT_EQ(ac_wingman_table[0], 0);
    EXPECT_EQ(ac_wingman_table[1], 1);
    EXPECT_EQ(world_tables.entity_side[7], 2);
    EXPECT_EQ(world_tables.entity_class[3], ENTITY_AIRCRAFT);
    EXPECT_EQ(world_tables.entity_state[3], 1);
    EXPECT_EQ(world_tables.entity_vm_id[7], TEST_FIGHTER_MODEL);
    // Ids the file does not use keep their slots free.
    for (int id : {1, 2, 4, 5, 6, 8, 9, 10}) {
        EXPECT_EQ(world_tables.entity_class[id], 0) << id;
        EXPECT_EQ(world_tables.entity_state[id], 0) << id;
        EXPECT_EQ(ac_index_table[id], -1) << id;
    }
    EXPECT_EQ(ac_index_table[0], -1);
    // Table entries at positions past the list's count of 2 still hold their cleared -1 values.
    EXPECT_EQ(ac_current_target_table[2], -1);
    EXPECT_FLOAT_EQ(ac_last_chaff_time_table[5], -1.0f);
}

TEST_F(AircraftMission, StartingValuesOfTheRecords) {
    start({test_fighter()});
    // Record 5 lies beyond the one loaded aircraft, so checking it alongside record 0 shows that
    // unused records get the same starting values as used ones.
    for (int k : {0, 5}) {
        const ac_record& r = rec(k);
        EXPECT_EQ(r.target, -1);
        EXPECT_EQ(r.previous_target, -1);
        EXPECT_EQ(r.attack_slot, -1);
        EXPECT_EQ(r.last_engaged_target, -1);
        EXPECT_EQ(r.selected_station, -1);
        EXPECT_EQ(r.target_entry, 0);
        EXPECT_EQ(r.targets[4].entity, -1);
        EXPECT_FLOAT_EQ(r.targets[4].lock_time, -1.0f);
        EXPECT_EQ(r.route[9].entity, -1);
        EXPECT_FLOAT_EQ(r.leg_end_time, -1.0f);
        EXPECT_FLOAT_EQ(r.respawn_time, -1.0f);
        EXPECT_FLOAT_EQ(r.break_end_time, -1.0f);
        EXPECT_FLOAT_EQ(r.health, 1.0f);
        EXPECT_FLOAT_EQ(r.target_off_nose_cos, 1.0f);
    }
    // A record that no aircraft fills keeps a ground floor of -1.0e15 and no_air_weapon set to 1.
    EXPECT_FLOAT_EQ(rec(5).ground_floor, -1.0e15f);
    EXPECT_EQ(rec(5).no_air_weapon, 1);
}

// The fixture's air base at index 1 has an eastbound runway, so both approach points keep the
// threshold's north and lie west of its east of 300000, at 60761 ft and 38112.3 ft, 2000 ft above
// a runway at down 0.
TEST_F(AircraftMission, ApproachPointsOfARunwayHeadingEast) {
    start({});
    const runway_record& r = air_base_table.bases[1].runways[0];
    EXPECT_NEAR(r.approach_far.north, 100000.0, 0.5);
    EXPECT_NEAR(r.approach_far.east, 300000.0 - 60761.0, 0.5);
    EXPECT_FLOAT_EQ(r.approach_far.down, -2000.0f);
    EXPECT_NEAR(r.approach_near.east, 300000.0 - 38112.3, 0.5);
    EXPECT_NEAR(r.approach_near.north, 100000.0, 0.5);
    EXPECT_FLOAT_EQ(r.approach_near.down, -2000.0f);
}

TEST_F(AircraftMission, TheAirBaseFileAsTheDataGeneratorWritesIt) {
    // Every field of a runway, from the writer the data set is made with.
    const runway_desc main{"04L", "22R", 51000.0, 61000.0, 40.0f, 9500.0f, 160.0f, 7200.0f, -350.0f, 1};
    const runway_desc cross{"13", "31", 49000.0, 59500.0, 130.0f, 6100.0f, 100.0f, 3000.0f, 250.0f, 0};
    // NORTHPORT has an elevation of 120, and the test expects a down of -120 for the base and for
    // each of its runways; SKERRY has no runways and ends with an extra 0.
    write_file(dir.file("test.abf"), air_base_file_bytes({{"NORTHPORT", 2, 50000.0, 60000.0, 120.0f, {main, cross}},
                                                          {"SKERRY", 1, -20000.0, 5000.0, 0.0f, {}, 0}}));
    start({});
    ASSERT_EQ(air_base_table.count, 2);
    const air_base_record& b = air_base_table.bases[0];
    EXPECT_STREQ(b.name, "NORTHPORT");
    EXPECT_EQ(b.air_base_side, 2);
    EXPECT_DOUBLE_EQ(b.north, 50000.0);
    EXPECT_DOUBLE_EQ(b.east, 60000.0);
    EXPECT_FLOAT_EQ(b.down, -120.0f);
    ASSERT_EQ(b.runway_count, 2);
    const runway_desc* written[2] = {&main, &cross};
    for (int k = 0; k < 2; ++k) {
        const runway_desc& w = *written[k];
        const runway_record& r = b.runways[k];
        EXPECT_STREQ(r.name, w.name.c_str()) << k;
        EXPECT_STREQ(r.second_name, w.reverse_name.c_str()) << k;
        EXPECT_DOUBLE_EQ(r.north, w.north) << k;
        EXPECT_DOUBLE_EQ(r.east, w.east) << k;
        EXPECT_FLOAT_EQ(r.down, -120.0f) << k;
        EXPECT_FLOAT_EQ(r.heading, w.heading) << k;
        EXPECT_FLOAT_EQ(r.runway_length, w.length) << k;
        EXPECT_FLOAT_EQ(r.runway_width, w.width) << k;
        EXPECT_FLOAT_EQ(r.taxi_along, w.taxi_along) << k;
        EXPECT_FLOAT_EQ(r.taxi_across, w.taxi_across) << k;
        EXPECT_EQ(r.runway_ils, w.ils) << k;
        // The heading in degrees is turned into radians. For the main runway, 40 degrees gives a
        // far point at about 51000 - 60761 × 0.766 ≈ 4457 north and 61000 - 60761 × 0.643 ≈ 21944
        // east.
        const double h = w.heading * 0.0174533;
        EXPECT_NEAR(r.sin_heading, std::sin(h), 1e-6) << k;
        EXPECT_NEAR(r.cos_heading, std::cos(h), 1e-6) << k;
        // 60761 ft before the threshold on the centreline, 2000 ft above the runway.
        EXPECT_NEAR(r.approach_far.north, w.north - 60761.0 * std::cos(h), 0.5) << k;
        EXPECT_NEAR(r.approach_far.east, w.east - 60761.0 * std::sin(h), 0.5) << k;
        // Down is -2120, which is 2000 ft above the base's down of -120.
        EXPECT_FLOAT_EQ(r.approach_far.down, -2120.0f) << k;
        EXPECT_NEAR(r.approach_near.north, w.north - 38112.3 * std::cos(h), 0.5) << k;
        EXPECT_NEAR(r.approach_near.east, w.east - 38112.3 * std::sin(h), 0.5) << k;
    }
    // The runways the file does not fill keep their cleared values.
    EXPECT_FLOAT_EQ(b.runways[2].runway_length, 0.0f);
    EXPECT_FLOAT_EQ(b.runways[2].cos_heading, 1.0f);
    const air_base_record& empty = air_base_table.bases[1];
    EXPECT_STREQ(empty.name, "SKERRY");
    EXPECT_EQ(empty.air_base_side, 1);
    EXPECT_EQ(empty.runway_count, 0);
}

TEST_F(AircraftMission, SettlingLeavesPositionSpeedAndFuelAndTrimsTheFlight) {
    acm_aircraft a = test_fighter();
    a.speed = 700.0f;
    a.altitude = 15000.0f;
    a.heading = 30.0f;
    a.fuel = 4000.0f;
    start({a});
    const ac_record& r = rec();
    // Settling leaves the file's position, altitude, speed and fuel unchanged, and the speed
    // command starts at the file's speed.
    EXPECT_DOUBLE_EQ(r.north, a.north);
    EXPECT_DOUBLE_EQ(r.east, a.east);
    EXPECT_FLOAT_EQ(r.altitude, 15000.0f);
    EXPECT_FLOAT_EQ(r.true_airspeed, 700.0f);
    EXPECT_FLOAT_EQ(r.speed_command, 700.0f);
    EXPECT_FLOAT_EQ(r.fuel, 4000.0f);
    // Trimmed: the angle of attack at its trim, lift carrying the weight, thrust holding the speed.
    EXPECT_NEAR(r.aoa, r.trim_aoa, 0.01f);
    EXPECT_GT(r.aoa, 0.0f);
    // Lift coefficient times qS, divided by gross weight, comes within 2% of 1, so at the settled
    // angle of attack the lift equals the weight.
    EXPECT_NEAR(r.lift_coefficient * r.qS / r.gross_weight, 1.0f, 0.02f);
    EXPECT_GT(r.thrust, 0.0f);
    EXPECT_GT(r.throttle, 1.0f);
    // The world slot and the first frame's velocity already have the file's heading.
    EXPECT_NEAR(r.vel_north, 700.0f * std::cos(30.0f / 57.2958f), 0.5f);
    EXPECT_NEAR(world_tables.entity_attitude[1][0], 30.0f / 57.2958f, 0.01f);
}

// A file with one aircraft whose fields a row changes, and the refusal each change earns.
TEST_F(AircraftMission, BrokenFilesAreRefused) {
    const struct {
        const char* name;
        std::function<void(std::vector<acm_aircraft>&)> change;
    } cases[] = {
        {"id 0", [](auto& v) { v[0].id = 0; }},
        {"id 11", [](auto& v) { v[0].id = 11; }},
        {"repeated id", [](auto& v) { v.push_back(v[0]); }},
        {"class 4", [](auto& v) { v[0].cls = 4; }},
        {"class -1", [](auto& v) { v[0].cls = -1; }},
        {"visual model 500", [](auto& v) { v[0].model = 500; }},
        {"visual model -1", [](auto& v) { v[0].model = -1; }},
        {"six stations", [](auto& v) { v[0].stations = std::vector<std::pair<int32_t, int32_t>>(6, {1, 1}); }},
        {"store type 17", [](auto& v) { v[0].stations = {{17, 1}}; }},
        {"store type -1", [](auto& v) { v[0].stations = {{-1, 1}}; }},
        {"negative quantity", [](auto& v) { v[0].stations = {{1, -1}}; }},
        {"negative chaff", [](auto& v) { v[0].chaff = -1; }},
        {"eleven route points", [](auto& v) { v[0].route = std::vector<acm_route_point>(11); }},
        {"eleven targets", [](auto& v) { v[0].targets = std::vector<int32_t>(11, 0); }},
        {"action 6", [](auto& v) { v[0].route = {{.action = 6}}; }},
        {"action -1", [](auto& v) { v[0].route = {{.action = -1}}; }},
        {"speed not a number", [](auto& v) { v[0].speed = NOT_A_NUMBER; }},
        {"heading infinite", [](auto& v) { v[0].heading = std::numeric_limits<float>::infinity(); }},
        {"speed beyond any aircraft", [](auto& v) { v[0].speed = 10001.0f; }},
        {"negative speed", [](auto& v) { v[0].speed = -1.0f; }},
        {"altitude beyond the sky", [](auto& v) { v[0].altitude = 1.1e6f; }},
        {"north beyond the map", [](auto& v) { v[0].north = 2.0e9; }},
        {"negative fuel", [](auto& v) { v[0].fuel = -1.0f; }},
        {"route point far away", [](auto& v) { v[0].route = {{.east = -2.0e9}}; }},
        {"route point speed not a number", [](auto& v) { v[0].route = {{.speed = NOT_A_NUMBER}}; }},
        {"dwell time not a number", [](auto& v) { v[0].route = {{.dwell_time = NOT_A_NUMBER}}; }},
        {"leader not listed", [](auto& v) { v[0].route = {{.action = 2, .entity = 5}}; }},
        {"leader a surface slot", [](auto& v) { v[0].route = {{.action = 2, .entity = 40}}; }},
        {"attack target beyond the slots", [](auto& v) { v[0].route = {{.action = 4, .entity = 171}}; }},
        {"attack target -2", [](auto& v) { v[0].route = {{.action = 4, .entity = -2}}; }},
        {"landing at base 2", [](auto& v) { v[0].route = {{.action = 5, .entity = 2}}; }},
        {"landing at base -1", [](auto& v) { v[0].route = {{.action = 5, .entity = -1}}; }},
        {"landing on runway 1", [](auto& v) { v[0].route = {{.action = 5, .entity = 0, .param1 = 1.0f}}; }},
        {"landing on runway -1", [](auto& v) { v[0].route = {{.action = 5, .entity = 0, .param1 = -1.0f}}; }},
        {"target not listed", [](auto& v) { v[0].targets = {4}; }},
        {"target -1", [](auto& v) { v[0].targets = {-1}; }},
    };
    for (const auto& c : cases) {
        std::vector<acm_aircraft> v = {test_fighter()};
        c.change(v);
        write_file(dir.file("test.acm"), acm_file_bytes(v));
        // ac_init is run directly, not through start, so that the fatal error it raises can be
        // caught and its message compared.
        fatal_error e = fatal_of([] { ac_init(); });
        EXPECT_EQ(e.message, BAD_FILE) << c.name;
    }
}

TEST_F(AircraftMission, CountsAndShortFilesAreRefused) {
    // whole holds a count followed by two records of the same size, so its length is 4 + 2R.
    std::string whole = acm_file_bytes({test_fighter(), test_fighter(2)});
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"count cut", whole.substr(0, 3)},
        {"an aircraft cut", whole.substr(0, whole.size() - 1)},
        {"the second aircraft missing", whole.substr(0, whole.size() / 2 + 2)},
        {"count -1", std::string("\xff\xff\xff\xff", 4)},
        {"count 11", acm_file_bytes(std::vector<acm_aircraft>(11, test_fighter()))},
    };
    for (const auto& c : cases) {
        write_file(dir.file("test.acm"), c.bytes);
        fatal_error e = fatal_of([] { ac_init(); });
        EXPECT_EQ(e.message, BAD_FILE) << c.name;
    }
}

TEST_F(AircraftMission, ReferencesThatExistAreAccepted) {
    acm_aircraft a = test_fighter(4);
    acm_aircraft b = test_fighter(9);
    // Every reference here points at something that exists: leader 9 and leader 0, attack entity
    // -1 and the last slot 170, and a landing at base 1 with param1 0.9.
    a.route = {{.action = 2, .entity = 9}, {.action = 2, .entity = 0}, {.action = 4, .entity = -1},
               {.action = 4, .entity = 170}, {.action = 5, .entity = 1, .param1 = 0.9f}};
    // Each aircraft may name itself and the other as targets, and entity 0 is accepted as well.
    a.targets = {0, 9, 4};
    b.targets = {4};
    start({a, b});
    EXPECT_EQ(ac_list.count, 2);
    // All five route points are kept in route_count.
    EXPECT_EQ(rec(0).route_count, 5);
}

TEST_F(AircraftMission, MissingFilesEndWithTheirMessages) {
    // With no aircraft mission file written, ac_init stops with the message for the aircraft file.
    fatal_error e = fatal_of([] { ac_init(); });
    EXPECT_EQ(e.message, "FILE IO ERROR [AC]. Could not open aircraft mission file, test.acm");
    // A file with zero aircraft is accepted. After test.abf is removed, the next failure is the
    // air base file's own open message.
    write_file(dir.file("test.acm"), acm_file_bytes({}));
    std::remove(dir.file("test.abf").c_str());
    e = fatal_of([] { ac_init(); });
    EXPECT_EQ(e.message, "FILE IO ERROR [AC]. Could not open air base file, test.abf");
}

}  // namespace
