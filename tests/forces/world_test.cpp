// What the rest of the world does with the aircraft: the bookkeeper's collision sweep, setting
// them on the terrain, and the ownship's map of them and of its wingmen.
#include "fixture.h"
#include "../sim/world_fixture.h"

#include "ownship/os.h"
#include "ownship/os_internal.h"

namespace {

using AircraftInTheWorld = aircraft_fixture;

TEST_F(AircraftInTheWorld, TheBookkeeperReportsCollisionsWithTheOwnship) {
    acm_aircraft near = test_fighter(4), far = test_fighter(6);
    far.north += 50000.0;
    start({near, far});
    // The ownship's model overlapping aircraft 4.
    world_tables.entity_vm_id[0] = TEST_FIGHTER_MODEL;
    world_tables.entity_position[0] = world_tables.entity_position[4];
    world_tables.entity_position[0].north += 10.0;
    bkp_update();
    msg_dispatch(world_tables.sim_time);
    const posts_type expected_os = {{101, 0}};
    EXPECT_EQ(posts_to(MODULE_OS), expected_os);
    // The aircraft module took the collision itself: aircraft 4 damaged, 6 not.
    EXPECT_EQ(ac_damaged_table[0], 1);
    EXPECT_EQ(ac_damaged_table[1], 0);
}

TEST_F(AircraftInTheWorld, PlacingOnTheTerrainSetsGroundStartsOnTheirGear) {
    acm_aircraft parked = test_fighter(2), flying = test_fighter(3);
    parked.airborne = 0;
    start({parked, flying});
    rec(0).altitude = 900.0f;
    rec(0).down = -900.0f;
    world_tables.entity_position[2].down = -900.0f;
    rec(1).altitude = 7000.0f;
    te_reground_entities();
    EXPECT_FLOAT_EQ(rec(0).altitude, TEST_GEAR_HEIGHT);
    EXPECT_FLOAT_EQ(rec(0).down, -TEST_GEAR_HEIGHT);
    EXPECT_FLOAT_EQ(world_tables.entity_position[2].down, -TEST_GEAR_HEIGHT);
    EXPECT_FLOAT_EQ(ac_height_above_ground_table[0], TEST_GEAR_HEIGHT);
    EXPECT_FLOAT_EQ(rec(1).altitude, 7000.0f);
    EXPECT_FLOAT_EQ(world_tables.entity_position[3].down, -7000.0f);
    EXPECT_FLOAT_EQ(ac_height_above_ground_table[1], 7000.0f);
}

TEST_F(AircraftInTheWorld, TheOwnshipMapsTheAircraftAndKnowsItsWingmen) {
    acm_aircraft hostile = test_fighter(4), wingman = test_fighter(7);
    hostile.side = 2;
    wingman.side = 1;
    wingman.route = {{.action = 2, .entity = 0, .param1 = -300.0f}};
    start({hostile, wingman});
    // The ownship's own mission file: the fixture mission names it.
    write_file(dir.file("test.own"), own_fixture_bytes());
    os_init();
    const os_selection_state& s = os_internal.selection;
    for (int slot = 0; slot <= 10; ++slot) EXPECT_EQ(s.ac_index_map[slot], slot == 4 ? 0 : slot == 7 ? 1 : -1) << slot;
    EXPECT_EQ(os_internal.os_iff_side_table[7], 1);
    EXPECT_EQ(os_internal.os_iff_side_table[4], 0);
}

}  // namespace
