// The aircraft's save section: the three images written and read back bit for bit, a restored
// flight that flies on exactly as the saved one, and damaged or cut sections refused.
#include "fixture.h"

#include "sim/save.h"

#include <functional>
#include <limits>

namespace {

// A quiet NaN, written into float fields that the restore must refuse.
constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
// The whole fatal message that every refused restore must raise. Each test compares it in full, so
// any change to its wording breaks them.
const char* const DAMAGED = "FILE IO ERROR [AC]. Mission restore file is damaged, save0001.sav";

// A snapshot of the three aircraft images (shared block, records and index table), held by value.
// Later flying or corruption of the globals can be compared with it or reset from it.
struct saved_state {
    ac_shared_block_record block;
    std::vector<ac_record> records;
    std::vector<int32_t> index;
    // Copies exactly AC_MAX_AIRCRAFT records and AC_INDEX_ENTRIES entries. same_as_now and the
    // resets in DamagedImagesAreRefused use the globals' full sizeof, so the vectors must hold
    // exactly that many elements.
    void take() {
        block = ac_shared_block;
        records.assign(ac_records, ac_records + AC_MAX_AIRCRAFT);
        index.assign(ac_index_table, ac_index_table + AC_INDEX_ENTRIES);
    }
    bool same_as_now() const {
        // A byte-for-byte comparison, so padding bytes and exact float bit patterns count as well
        // as the field values.
        return std::memcmp(&block, &ac_shared_block, sizeof block) == 0 &&
               std::memcmp(records.data(), ac_records, sizeof ac_records) == 0 &&
               std::memcmp(index.data(), ac_index_table, sizeof ac_index_table) == 0;
    }
};

struct save_fixture : aircraft_fixture {
    // A copy of world_tables taken at the save. It is put back before restoring, so the restored
    // aircraft resume in the world they were saved in.
    world_tables_record world{};
    saved_state saved;

    // A mission in full swing: a fight, a wingman in formation, one on the ground waiting, with
    // everything flown for a while.
    void SetUp() override {
        // The base fixture must set up first, since place_ownship and start rely on it.
        aircraft_fixture::SetUp();
        place_ownship(150000.0, 100000.0, 12000.0f, 650.0f, 0.0f);
        acm_aircraft hunter = test_fighter(2);
        // Targeting entity 0, the ownship, is what leaves record 0 in AC_TACTICAL_AIR_COMBAT after
        // the restore.
        hunter.targets = {0};
        hunter.stations = {{3, 2}, {14, 100}};
        hunter.route = {straight_on(hunter)};
        acm_aircraft wingman = test_fighter(5);
        wingman.side = 1;
        wingman.east = 103000.0;
        // A single point with action 2 on entity 2. This is what leaves record 1 in
        // AC_TACTICAL_FORMATION.
        wingman.route = {{.north = 100000.0, .east = 103000.0, .action = 2, .entity = 2, .param1 = -500.0f,
                          .param2 = 500.0f}};
        acm_aircraft parked = test_fighter(9);
        // On the ground with a start time of 1000 s. The 20 s flown here and the 30 s in the
        // restore test never reach it, so it stays waiting.
        parked.airborne = 0;
        parked.start_time = 1000.0f;
        parked.route = {{.north = 300000.0, .altitude = 5000.0f}};
        start({hunter, wingman, parked});
        // Twenty seconds of flight, so the saved images hold a mission in progress rather than the
        // freshly started one.
        fly(20.0f);
    }
    void save() {
        // The aircraft section is written between the begin and the commit of the save file.
        save_file_begin();
        ac_save();
        save_file_commit();
    }
};
using AircraftSave = save_fixture;

TEST_F(AircraftSave, TheSectionHoldsTheThreeImages) {
    save();
    // The section is the 21-byte marker followed by the three raw images in order, with no
    // padding: 10812 bytes of shared block, 19280 of records and 44 of index table, 30157 bytes in
    // all.
    std::string bytes = read_file(dir.file("save0001.sav"));
    const std::string marker = "\nVUDOR_AIRCRAFT_SAVE\n";
    ASSERT_EQ(bytes.compare(0, marker.size(), marker), 0);
    ASSERT_EQ(bytes.size(), marker.size() + 10812u + 19280u + 44u);
    EXPECT_EQ(std::memcmp(bytes.data() + marker.size(), &ac_shared_block, 10812), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + marker.size() + 10812, ac_records, 19280), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + marker.size() + 10812 + 19280, ac_index_table, 44), 0);
}

TEST_F(AircraftSave, ARestoredFlightFliesOnExactly) {
    save();
    saved.take();
    // The world is copied only after the save, so it matches the images taken on the line before.
    world = world_tables;
    fly(30.0f);
    saved_state flown;
    flown.take();
    // Proves that 30 s of flight changes the images, so the later matches mean something.
    ASSERT_FALSE(saved.same_as_now());

    world_tables = world;
    // Reinitialising first means the restore must rebuild the saved state over a fresh start, not
    // over the flown one.
    ac_init();
    ac_restore();
    EXPECT_TRUE(saved.same_as_now());
    // Clears messages queued during the first 30 s, so the second flight starts as the first one
    // did after the save.
    msg_queue_init();
    fly(30.0f);
    // The second flight must give the same bytes as the first: flying on is deterministic from the
    // restored state.
    EXPECT_TRUE(flown.same_as_now());
    EXPECT_EQ(rec(0).tactical_mode, AC_TACTICAL_AIR_COMBAT);
    EXPECT_EQ(rec(1).tactical_mode, AC_TACTICAL_FORMATION);
}

TEST_F(AircraftSave, WithoutTheSectionTheNewMissionStays) {
    // A save file holding only another section's marker. The restore must find no aircraft section
    // and change nothing, without raising a fatal error.
    write_file(dir.file("save0001.sav"), "\nOWNSHIP_SAVE\nxxxx");
    ac_init();
    saved.take();
    ac_restore();
    EXPECT_TRUE(saved.same_as_now());
}

TEST_F(AircraftSave, DamagedImagesAreRefused) {
    const struct {
        const char* name;
        std::function<void()> corrupt;
    } cases[] = {
        {"list count 11", [] { ac_list.count = 11; }},
        {"list count -1", [] { ac_list.count = -1; }},
        {"listed id 11", [] { ac_list.entity[0] = 11; }},
        {"index not matching the list", [] { ac_index_table[2] = 1; }},
        {"index for entity 0", [] { ac_index_table[0] = 0; }},
        {"index beyond the list", [] { ac_index_table[4] = 7; }},
        {"class 4", [] { ac_class_table[1] = 4; }},
        {"engine stage 3", [] { ac_engine_state_table[0] = 3; }},
        {"emitter state 6", [] { ac_emitter_state_table[0] = 6; }},
        {"current target 171", [] { ac_current_target_table[0] = 171; }},
        {"accelerations", [] { ac_world_accel_table[0][1] = NOT_A_NUMBER; }},
        {"body axes", [] { ac_body_axes_table[4][2] = NOT_A_NUMBER; }},
        {"air base count", [] { air_base_table.count = 21; }},
        {"runway count", [] { air_base_table.bases[0].runway_count = 5; }},
        {"air base name", [] { std::memset(air_base_table.bases[0].name, 'A', AIR_BASE_NAME_SIZE); }},
        {"runway name", [] { std::memset(air_base_table.bases[1].runways[0].second_name, 'B', AIR_BASE_NAME_SIZE); }},
        {"runway heading", [] { air_base_table.bases[1].runways[0].cos_heading = NOT_A_NUMBER; }},
        {"station count", [] { ac_records[0].station_count = 6; }},
        {"store type", [] { ac_records[0].stations[1].store_type = 17; }},
        {"loadout store type", [] { ac_records[0].loadout_copy[4].store_type = 200; }},
        {"negative quantity", [] { ac_records[0].stations[0].quantity = -1; }},
        {"route count", [] { ac_records[0].route_count = 11; }},
        {"route index", [] { ac_records[0].route_index = 10; }},
        {"route action", [] { ac_records[0].route[0].action = 8; }},
        {"formation leader", [] { ac_records[1].route[0].entity = 7; }},
        {"target count", [] { ac_records[0].target_count = 11; }},
        {"target not listed", [] { ac_records[0].targets[0].entity = 3; }},
        {"target entry entity", [] { ac_records[0].targets[6].entity = 171; }},
        {"contact 6", [] { ac_records[0].targets[0].contact = 6; }},
        {"ownship entry", [] { ac_records[0].ownship_entry = 10; }},
        {"control mode", [] { ac_records[0].control_mode = 3; }},
        {"tactical mode", [] { ac_records[0].tactical_mode = 8; }},
        {"tactical exit", [] { ac_records[0].tactical_exit = 4; }},
        {"combat phase", [] { ac_records[0].combat_phase = 5; }},
        {"landing phase", [] { ac_records[0].landing_phase = 9; }},
        {"target", [] { ac_records[0].target = -2; }},
        {"target entry", [] { ac_records[0].target_entry = 10; }},
        {"attack slot", [] { ac_records[0].attack_slot = 10; }},
        {"selected station", [] { ac_records[0].selected_station = 5; }},
        {"selected store", [] { ac_records[0].selected_store = 17; }},
        {"north", [] { ac_records[0].north = std::numeric_limits<double>::infinity(); }},
        {"altitude", [] { ac_records[1].altitude = NOT_A_NUMBER; }},
        {"quaternion", [] { ac_records[1].path_quaternion[2] = NOT_A_NUMBER; }},
        {"path matrix", [] { ac_records[0].path_matrix[8] = NOT_A_NUMBER; }},
        {"landing point", [] { ac_records[2].landing_points[3].east = NOT_A_NUMBER; }},
        {"target offset", [] { ac_records[0].target_offset.north = NOT_A_NUMBER; }},
        {"lock time", [] { ac_records[0].targets[0].lock_time = NOT_A_NUMBER; }},
        {"aoa", [] { ac_records[0].aoa = NOT_A_NUMBER; }},
        {"gross weight of a listed aircraft", [] { ac_records[2].gross_weight = 0.0f; }},
        {"negative fuel", [] { ac_records[0].fuel = -5.0f; }},
        {"negative speed", [] { ac_records[0].true_airspeed = -5.0f; }},
        {"health", [] { ac_records[0].health = NOT_A_NUMBER; }},
        {"break bank", [] { ac_records[0].break_bank = NOT_A_NUMBER; }},
    };
    // Taken once; each case corrupts the live globals and then resets them from this snapshot.
    saved.take();
    for (const auto& c : cases) {
        c.corrupt();
        save();
        // Puts the good images back before the restore, so the corruption exists only in the file
        // and a restore that read nothing would be caught.
        std::memcpy(&ac_shared_block, &saved.block, sizeof ac_shared_block);
        std::memcpy(ac_records, saved.records.data(), sizeof ac_records);
        std::memcpy(ac_index_table, saved.index.data(), sizeof ac_index_table);
        fatal_error e = fatal_of([] { ac_restore(); });
        EXPECT_EQ(e.message, DAMAGED) << c.name;
        // Resets again, since the refused restore may have loaded part of the bad images before it
        // stopped.
        std::memcpy(&ac_shared_block, &saved.block, sizeof ac_shared_block);
        std::memcpy(ac_records, saved.records.data(), sizeof ac_records);
        std::memcpy(ac_index_table, saved.index.data(), sizeof ac_index_table);
    }
    // The good images read back without complaint.
    save();
    ac_restore();
    EXPECT_TRUE(saved.same_as_now());
}

TEST_F(AircraftSave, ACutSectionIsRefused) {
    save();
    std::string bytes = read_file(dir.file("save0001.sav"));
    // Cuts the file at three points: after the marker alone, after the shared block, and one byte
    // short of the whole section.
    for (size_t keep : {size_t{21}, size_t{21 + 10812}, bytes.size() - 1}) {
        write_file(dir.file("save0001.sav"), bytes.substr(0, keep));
        fatal_error e = fatal_of([] { ac_restore(); });
        EXPECT_EQ(e.message, DAMAGED) << keep;
    }
}

}  // namespace
