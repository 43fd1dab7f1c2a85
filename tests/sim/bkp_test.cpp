// The bookkeeper and the visual-model database: loading, the clock, keys, collisions, placing
// the world on the ground, and the bookkeeper's saved section.
#include "forces/ac.h"
#include "frame/misc.h"
#include "sim/bkp.h"
#include "sim/msg.h"
#include "sim/os_public.h"
#include "sim/save.h"
#include "sim/te.h"
#include "sim/terrain.h"
#include "sim/vmdb.h"
#include "world_fixture.h"

#include <cmath>

namespace {

// Builds one database record with the given sizes; every other field, the stations included,
// starts zeroed.
vm_model_desc record(int32_t id, const char* name, float length, float width, float height, float base,
                         float gear = 0.0f) {
    vm_model_desc r{};
    r.id = id;
    r.name = name;
    r.length = length;
    r.width = width;
    r.height = height;
    r.base_offset = base;
    r.gear_height = gear;
    return r;
}

struct bookkeeper_fixture : world_fixture {
    void SetUp() override {
        world_fixture::SetUp();
        world_tables = {};
        mission_start_time = 0.0f;
        // The mission start "6 30 0" becomes 6 × 3600 + 30 × 60 = 23400 s, the mission_start_time
        // the tests expect after bkp_init.
        write("mission.mis", mission_fixture_text("6 30 0", "cd:world.vmd"));
        auto ownship = record(1, "F16", 49.0f, 32.0f, 16.0f, 5.0f, 5.5f);
        ownship.stations = {{1, -15, 0}, {2, 0, 2}};
        // Records land at indices in file order: id 0 at 0, F16 at 1, T62 at 2, SA6 at 3, the air
        // base at 4.
        write("world.vmd", vm_database_bytes({record(0, "NOTGT", 1, 1, 1, 0), ownship, record(437, "T62", 22, 11, 8, 0),
                                             record(406, "SA6", 22, 11, 12, 0, 2.0f),
                                             record(416, "AIRBASE", 9000, 9000, 2, 0)}));
    }
    void TearDown() override {
        // Frees the height field some tests install before the base fixture tears down.
        terrain_free_height_field();
        world_fixture::TearDown();
    }
    // Runs bkp_init expecting a fatal_error with exactly this message; a normal return fails the
    // test.
    void expect_fatal(const std::string& message) {
        try {
            bkp_init();
            ADD_FAILURE() << message;
        } catch (const fatal_error& e) {
            EXPECT_EQ(e.message, message);
        }
    }
};
using Bookkeeper = bookkeeper_fixture;
using VmDatabase = bookkeeper_fixture;

TEST_F(VmDatabase, RecordsLandInTheTablesByIndexAndId) {
    bkp_init();
    const auto& w = world_tables;
    // vm_index maps a model id to its record index, so 437, the third record, is at index 2.
    EXPECT_EQ(w.vm_index[1], 1);
    EXPECT_EQ(w.vm_index[437], 2);
    EXPECT_EQ(w.vm_index[250], 0);   // absent: record 0
    const vm_record& f16 = w.vm_records[1];
    EXPECT_STREQ(f16.name, "F16");
    EXPECT_FLOAT_EQ(f16.gear_height, 5.5f);
    ASSERT_EQ(f16.station_count, 2);
    EXPECT_DOUBLE_EQ(f16.stations[0].lateral, -15.0);
    EXPECT_FLOAT_EQ(f16.stations[1].vertical, 2.0f);
    // Station slots past the count stay zero.
    EXPECT_DOUBLE_EQ(f16.stations[2].longitudinal, 0.0);
    EXPECT_TRUE(vm_record_exists(437));
    EXPECT_FALSE(vm_record_exists(438));
    EXPECT_FLOAT_EQ(w.time_compression, 1);
    EXPECT_FLOAT_EQ(mission_start_time, 23400.0f);
}

TEST_F(VmDatabase, FileLayout) {
    auto none = record(5, "A", 1, 1, 1, 0);
    auto nine = record(6, "B", 1, 1, 1, 0);
    nine.stations.assign(9, {1, 2, 3});
    nine.emitter_kind = 256 + 7;
    nine.vulnerability[16] = 0.5f;
    // The file is a 4-byte record count followed by records of 136 bytes plus 12 bytes a station,
    // so nine stations make 136 + 108 = 244.
    EXPECT_EQ(vm_database_bytes({none}).size(), 4u + 136u);
    EXPECT_EQ(vm_database_bytes({nine}).size(), 4u + 244u);
    auto again = record(5, "AGAIN", 1, 1, 1, 0);
    write("world.vmd", vm_database_bytes({none, nine, again}));
    bkp_init();
    EXPECT_EQ(world_tables.vm_index[5], 2);   // the later of two records with one id
    // Only the low byte of the emitter kind is kept, so 263 reads back as 7.
    EXPECT_EQ(world_tables.vm_records[1].emitter_kind, 7);
    EXPECT_FLOAT_EQ(world_tables.vm_records[1].vulnerability[16], 0.5f);
    EXPECT_FLOAT_EQ(world_tables.vm_records[1].stations[8].vertical, 3.0f);
}

TEST_F(VmDatabase, DamagedFilesAreRefused) {
    auto bad_stations = record(5, "A", 1, 1, 1, 0);
    bad_stations.stations.assign(10, {0, 0, 0});
    std::vector<vm_model_desc> many(151, record(3, "X", 1, 1, 1, 0));
    // More than 150 records, a negative count, an id of 500 or −1, ten stations, a count larger
    // than the records present, a cut file and an empty file all give the same message.
    const std::pair<const char*, std::string> cases[] = {
        {"more than 150 records", vm_database_bytes(many)},
        {"negative count", vm_database_bytes({}, -5)},
        {"id 500", vm_database_bytes({record(500, "A", 1, 1, 1, 0)})},
        {"negative id", vm_database_bytes({record(-1, "A", 1, 1, 1, 0)})},
        {"ten stations", vm_database_bytes({bad_stations})},
        {"count beyond the records", vm_database_bytes({record(5, "A", 1, 1, 1, 0)}, 2)},
        {"cut short", vm_database_bytes({record(5, "A", 1, 1, 1, 0)}).substr(0, 100)},
        {"empty", ""},
    };
    for (const auto& [name, bytes] : cases) {
        write("world.vmd", bytes);
        SCOPED_TRACE(name);
        expect_fatal("FILE IO ERROR [BKP]. Damaged VM database file, world.vmd");
    }
    // With both files gone the mission file's message comes out, so the mission is opened before
    // the database.
    std::remove(dir.file("world.vmd").c_str());
    expect_fatal("FILE IO ERROR [BKP]. Could not open VM database file, world.vmd");
    std::remove(dir.file("mission.mis").c_str());
    expect_fatal("FILE IO ERROR [BKP]. Could not open main mission file, mission.mis");
}

TEST_F(Bookkeeper, InitClearsTheWorld) {
    auto& w = world_tables;
    w.entity_class[7] = 6;
    w.entity_position[7] = {1, 2, 3};
    w.sim_time = 50;
    w.time_of_day_offset = 100;
    w.time_compression = 4;
    vm_used_flags[437] = 1;
    mission_start_time = 9;
    // bkp_init zeroes the entity tables, the time and the offset, clears the used flags, sets
    // compression to 1 and starts the clock at the mission start.
    bkp_init();
    EXPECT_EQ(w.entity_class[7], 0);
    EXPECT_EQ(w.entity_position[7].down, 0.0f);
    EXPECT_EQ(w.sim_time, 0.0f);
    EXPECT_EQ(w.time_of_day_offset, 0.0f);
    EXPECT_EQ(w.time_compression, 1);
    EXPECT_EQ(vm_used_flags[437], 0);
    EXPECT_FLOAT_EQ(mission_start_time, 23400.0f);
    EXPECT_FLOAT_EQ(w.time_of_day, 23400.0f) << "the clock reads the start before the first frame";
}

TEST_F(Bookkeeper, KeysChangeCompressionAndTimeOfDay) {
    struct row {
        const char* name;
        int32_t compression;
        float offset;
        uint32_t code;
        int32_t compression_after;
        float offset_after;
    };
    // Compression steps through 1 to 5 and wraps both ways. Time jumps are 10800 s and wrap at
    // 86400: 80000 + 10800 − 86400 = 4400, and −80000 − 10800 + 86400 = −4400. An unknown code
    // changes nothing.
    const row table[] = {
        {"up", 1, 0, BKP_MSG_COMPRESSION_UP, 2, 0},
        {"up from 5", 5, 0, BKP_MSG_COMPRESSION_UP, 1, 0},
        {"down", 3, 0, BKP_MSG_COMPRESSION_DOWN, 2, 0},
        {"down from 1", 1, 0, BKP_MSG_COMPRESSION_DOWN, 5, 0},
        {"forward", 1, 0, BKP_MSG_TIME_FORWARD, 1, 10800},
        {"forward past a day", 1, 80000, BKP_MSG_TIME_FORWARD, 1, 4400},
        {"back", 1, 0, BKP_MSG_TIME_BACK, 1, -10800},
        {"back past a day", 1, -80000, BKP_MSG_TIME_BACK, 1, -4400},
        {"unknown code", 2, 5, 9, 2, 5},
    };
    for (const auto& r : table) {
        world_tables.time_compression = r.compression;
        world_tables.time_of_day_offset = r.offset;
        bkp_handle_message(r.code, nullptr);
        EXPECT_EQ(world_tables.time_compression, r.compression_after) << r.name;
        EXPECT_FLOAT_EQ(world_tables.time_of_day_offset, r.offset_after) << r.name;
    }
}

TEST_F(Bookkeeper, ClockAdvancesWithCompression) {
    auto& w = world_tables;
    settings_block.frame_dt = 0.05f;
    mission_start_time = 86399.0f;
    w.time_compression = 1;
    // sim_dt is frame_dt times compression, and the time of day is the start plus sim_time, here
    // 86399 + 0.05.
    bkp_update();
    EXPECT_FLOAT_EQ(w.sim_dt, 0.05f);
    EXPECT_FLOAT_EQ(w.sim_time, 0.05f);
    EXPECT_FLOAT_EQ(w.time_of_day, 86399.05f);
    w.time_compression = 4;
    // Five frames of 0.2 s bring sim_time to 1.05 and the time of day to 86400.05, which wraps to
    // 0.05.
    for (int i = 0; i < 5; ++i) bkp_update();
    EXPECT_FLOAT_EQ(w.sim_dt, 0.2f);
    EXPECT_NEAR(w.sim_time, 1.05f, 1e-5f);
    EXPECT_NEAR(w.time_of_day, 0.05f, 0.01f);   // past midnight
    w.time_of_day_offset = -90000.0f;
    // Even an offset more than a day negative leaves the time of day at 0 or above.
    bkp_update();
    EXPECT_GE(w.time_of_day, 0.0f);
}

// One collision case: b's offset from a, both down coordinates, b's heading, model id and state,
// and the expected result.
struct collision_case {
    const char* name;
    double dn, de;          // b relative to a
    float a_down, b_down;
    float b_heading;
    int32_t b_id;
    uint8_t b_state;
    int touching;
};

TEST_F(Bookkeeper, CollisionTest) {
    // The database must be loaded so that both models' sizes are known.
    bkp_init();
    // a: the F16 (49 x 32, 16 high, base 5); b: the T62 (22 x 11, 8 high) or the air base.
    const collision_case table[] = {
        {"same place", 0, 0, -5, -0, 0, 437, 1, 1},
        {"far north", 2100, 0, -5, 0, 0, 437, 1, 0},
        {"far east", 0, -2001, -5, 0, 0, 437, 1, 0},
        {"within reach, apart", 60, 0, -5, 0, 0, 437, 1, 0},
        {"touching ahead", 40, 0, -5, 0, 0, 437, 1, 1},
        {"above it", 0, 0, -40, 0, 0, 437, 1, 0},
        {"air base standing", 0, 0, -5, 0, 0, 416, 1, 0},
        {"air base destroyed", 0, 0, -5, 0, 0, 416, 2, 1},
        {"id outside the tables", 0, 0, -5, 0, 0, 777, 1, 0},
        // Straight east (under a foot north) the bearing counts as 0: only b's heading turns it.
        {"east, target heading north", 0, 38, -5, 0, 0, 437, 1, 1},
        {"east, target heading east", 0, 38, -5, 0, 1.5707963f, 437, 1, 0},
        {"east, target heading east, closer", 0, 30, -5, 0, 1.5707963f, 437, 1, 1},
    };
    for (const auto& c : table) {
        auto& w = world_tables;
        w.entity_vm_id[0] = 1;
        w.entity_position[0] = {1000.0, 1000.0, c.a_down};
        w.entity_vm_id[5] = c.b_id;
        w.entity_state[5] = c.b_state;
        w.entity_position[5] = {1000.0 + c.dn, 1000.0 + c.de, c.b_down};
        w.entity_attitude[5][0] = c.b_heading;
        // 2100 ft north and 2001 ft east are out of reach, 60 ft ahead is apart, and 40 ft
        // touches. The air base only collides in state 2, and an unknown id never does.
        EXPECT_EQ(bkp_collision_test(0, 5), c.touching) << c.name;
    }
    // Slot 171 is past the entity slots, so the answer is 0.
    EXPECT_EQ(bkp_collision_test(0, 171), 0);
}

// A height field of a plain at `height` feet, 4 by 4 cells with 3 samples a side; with a slope
// every cell rises by `slope` feet from one sample column to the next, eastward.
std::string flat_field(int16_t height, int16_t slope = 0) {
    height_samples_desc plain{3, 3, {}, {}};
    // Nine samples in a 3 × 3 block, each raised by `slope` times its column index, i % 3.
    for (int i = 0; i < 9; ++i) plain.heights.push_back(static_cast<int16_t>(height + slope * (i % 3)));
    return height_field_bytes({4, 4, std::vector<uint16_t>(16, 7), std::vector<uint16_t>(16, 7), std::vector<int32_t>(16, 0), {plain}});
}

// Copies the bytes into a block from mmalloc and hands it to the terrain code as field.grp.
void use_field(const std::string& field) {
    char* image = static_cast<char*>(mmalloc(field.size()));
    std::memcpy(image, field.data(), field.size());
    terrain_use_image(image, static_cast<int32_t>(field.size()), "field.grp");
}

TEST_F(Bookkeeper, WorldStandsOnTheGround) {
    bkp_init();
    std::string field = flat_field(850);
    char* image = static_cast<char*>(mmalloc(field.size()));
    std::memcpy(image, field.data(), field.size());
    terrain_use_image(image, static_cast<int32_t>(field.size()), "flat.grp");
    auto& w = world_tables;
    auto put = [&](int slot, uint8_t cls, int32_t id) {
        w.entity_class[slot] = cls;
        w.entity_vm_id[slot] = id;
        w.entity_position[slot] = {50000.0, 60000.0, -3000.0f};
    };
    put(0, ENTITY_OWNSHIP, 1);
    put(12, ENTITY_MOVING_UNIT, 437);
    put(13, ENTITY_STATIC_OBJECT, 437);
    put(14, 9, 406);
    put(15, ENTITY_MISSILE, 437);
    put(16, ENTITY_SURFACE_OTHER, 406);
    os_public.os_airborne = 1;   // an airborne start keeps the ownship where its file put it
    te_reground_entities();
    EXPECT_FLOAT_EQ(w.entity_position[0].down, -3000.0f);
    os_public.os_airborne = 0;
    te_reground_entities();
    EXPECT_FLOAT_EQ(w.entity_position[0].down, -(850.0f + 5.5f));   // gear height
    EXPECT_FLOAT_EQ(os_public.os_height_above_ground, 5.5f);        // the ownship's own copy
    EXPECT_FLOAT_EQ(w.entity_position[12].down, -850.0f);           // base offset 0
    EXPECT_FLOAT_EQ(w.entity_position[13].down, -850.0f);
    EXPECT_FLOAT_EQ(w.entity_position[14].down, -852.0f);           // gear height 2
    EXPECT_FLOAT_EQ(w.entity_position[16].down, -852.0f);
    EXPECT_FLOAT_EQ(w.entity_position[15].down, -3000.0f);          // weapons stay where they are
    float mask[TERRAIN_MASK_SECTORS][TERRAIN_MASK_BANDS];
    // With the site level with the flat ground, every sector and band reads the floor value 0.01.
    bkp_build_terrain_mask(14, mask);
    for (auto& sector : mask)
        for (float m : sector) EXPECT_FLOAT_EQ(m, 0.01f);
    // A site in a pit: the ground around it stands above it.
    w.entity_position[14].down = -400.0f;
    bkp_build_terrain_mask(14, mask);
    // The site now stands 450 ft below the plain, and sector 3's first band reads that rise over
    // 6076 ft.
    EXPECT_NEAR(mask[3][0], (850.0f - 400.0f) / 6076.0f, 1e-4f);
}

TEST_F(Bookkeeper, AirBasesRunwaysAndApproachesStandOnTheirOwnGround) {
    bkp_init();
    use_field(flat_field(100, 300));   // 100 ft at a cell's west edge, 700 ft at its east edge
    air_base_table = {};
    air_base_table.count = 2;
    air_base_record& base = air_base_table.bases[0];
    base.north = 40000.0;
    base.east = TERRAIN_CELL * 0.5 + 10.0;   // 400 ft (whole feet inside the cell)
    base.down = -9999.0f;             // the file's elevation, replaced by the terrain's
    base.runway_count = 2;
    base.runways[0].north = 41000.0;
    base.runways[0].east = TERRAIN_CELL * 0.25 + 10.0;   // 250 ft
    base.runways[1].north = 42000.0;
    base.runways[1].east = TERRAIN_CELL * 0.75 + 10.0;   // 550 ft
    base.runways[2].down = -1.0f;                 // beyond the runway count: untouched
    for (auto& runway : base.runways) {
        runway.approach_far.down = -1.0f;
        runway.approach_near.down = -1.0f;
    }
    air_base_table.bases[1].east = TERRAIN_CELL * 0.5 + 10.0;
    air_base_table.bases[2].down = -1.0f;   // beyond the base count: untouched
    // Each base and each counted runway takes the terrain height at its east position: 250, 400
    // and 550 lie a quarter, a half and three quarters of the way from 100 to 700. Approaches go
    // 2000 ft above their runway, so 250 + 2000 = 2250.
    te_reground_entities();
    EXPECT_FLOAT_EQ(base.down, -400.0f);
    EXPECT_FLOAT_EQ(base.runways[0].down, -250.0f);
    EXPECT_FLOAT_EQ(base.runways[0].approach_far.down, -2250.0f);
    EXPECT_FLOAT_EQ(base.runways[0].approach_near.down, -2250.0f);
    EXPECT_FLOAT_EQ(base.runways[1].down, -550.0f);
    EXPECT_FLOAT_EQ(base.runways[1].approach_far.down, -2550.0f);
    EXPECT_FLOAT_EQ(base.runways[1].approach_near.down, -2550.0f);
    // Runway 2 and base 2 lie beyond their counts and keep −1.
    EXPECT_FLOAT_EQ(base.runways[2].down, -1.0f);
    EXPECT_FLOAT_EQ(base.runways[2].approach_far.down, -1.0f);
    EXPECT_FLOAT_EQ(air_base_table.bases[1].down, -400.0f);
    EXPECT_FLOAT_EQ(air_base_table.bases[2].down, -1.0f);
    // Clears the global table so no later test sees these bases.
    air_base_table = {};
}

TEST_F(Bookkeeper, SaveAndRestoreGiveTheTablesBack) {
    bkp_init();
    auto& w = world_tables;
    w.entity_class[3] = 2;
    w.entity_position[3] = {123456.789, 98765.4321, -4321.5f};
    w.entity_attitude[3][2] = 0.25f;
    w.sim_time = 77.5f;
    w.time_compression = 3;
    w.random_seed = 4242;
    mission_start_time = 23400.0f;
    // Snapshot of the whole record, compared byte for byte after the restore.
    world_tables_record saved = w;
    save_file_begin();
    bkp_save();
    save_file_commit();
    // A new init and a changed start time wipe the state, so the restore must supply all of it.
    bkp_init();
    mission_start_time = 1.0f;
    bkp_restore();
    EXPECT_EQ(std::memcmp(&w, &saved, sizeof saved), 0);
    EXPECT_FLOAT_EQ(mission_start_time, 23400.0f);
}

TEST_F(Bookkeeper, RestoreWithoutTheSectionKeepsTheNewMission) {
    // The save holds only an unrelated section, so the restore finds no bookkeeper section and
    // leaves the freshly initialised tables unchanged.
    save_file_begin();
    int32_t other = 1;
    save_write_section("AO", "AUDIO_OUTPUT_SAVE", {{&other, 4}});
    save_file_commit();
    bkp_init();
    world_tables_record fresh = world_tables;
    bkp_restore();
    EXPECT_EQ(std::memcmp(&world_tables, &fresh, sizeof fresh), 0);
}

TEST_F(Bookkeeper, DamagedSectionsAreRefused) {
    bkp_init();
    // Each case spoils one field of a valid record: compression above 5, an index past the 150
    // records, or more than nine stations.
    const std::pair<const char*, std::function<void(world_tables_record&)>> cases[] = {
        {"compression 9", [](world_tables_record& w) { w.time_compression = 9; }},
        {"index past the records", [](world_tables_record& w) { w.vm_index[10] = 150; }},
        {"station count 10", [](world_tables_record& w) { w.vm_records[4].station_count = 10; }},
    };
    for (const auto& [name, spoil] : cases) {
        world_tables_record bad = world_tables;
        spoil(bad);
        save_file_begin();
        // The section holds the whole world record followed by the 4-byte mission start time.
        save_write_section("BKP", "BOOKKEEPER_SAVE", {{&bad, sizeof bad}, {&mission_start_time, 4}});
        save_file_commit();
        try {
            bkp_restore();
            ADD_FAILURE() << name;
        } catch (const fatal_error& e) {
            EXPECT_EQ(e.message, "FILE IO ERROR [BKP]. Mission restore file is damaged, save.sav") << name;
        }
    }
    // Cut short: the marker is there but not the blocks.
    save_file_begin();
    // Only 1000 bytes of the record are written, so the section is too short to restore.
    save_write_section("BKP", "BOOKKEEPER_SAVE", {{&world_tables, 1000}});
    save_file_commit();
    try {
        bkp_restore();
        ADD_FAILURE();
    } catch (const fatal_error& e) {
        EXPECT_EQ(e.message, "FILE IO ERROR [BKP]. Mission restore file is damaged, save.sav");
    }
}

}  // namespace
