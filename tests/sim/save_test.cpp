// The mission save file with the real bookkeeper: byte-for-byte round trips, missing and cut sections.
#include "frame/misc.h"
#include "sim/bkp.h"
#include "sim/msg.h"
#include "sim/save.h"
#include "sim/te.h"
#include "world_fixture.h"

namespace {

struct save_fixture : world_fixture {
    void SetUp() override {
        world_fixture::SetUp();
        te_module_table_reset();
        restore_saved_mission_flag = 0;
        std::strcpy(settings_block.save_file_path, "hd:saved\\m1.sav");
        // A flight always has its pilot and the day's date: the save carries his career, which
        // a blank name or callsign or a day 0 would make a damaged one.
        std::strcpy(settings_block.pilot_name, "Mira Holt");
        std::strcpy(settings_block.pilot_callsign, "Anvil");
        settings_block.flight_day = 15;
        settings_block.flight_month = 6;
        settings_block.flight_year = 1996;
        write("saved/.keep", "");
        write("mission.mis", mission_fixture_text("10 0 0", "cd:world.vmd"));
        vm_model_desc plane{};
        plane.id = 1;
        plane.name = "F16";
        plane.length = 49;
        plane.stations = {{1, 2, 3}};
        write("world.vmd", vm_database_bytes({plane}));
    }
    void TearDown() override {
        restore_saved_mission_flag = 0;
        world_fixture::TearDown();
    }
    // A flight in progress: the world and the executive's block hold values of their own.
    void fly_a_little() {
        sim_start();
        auto& w = world_tables;
        w.entity_vm_id[0] = 1;
        w.entity_class[0] = ENTITY_OWNSHIP;
        w.entity_state[0] = 1;
        w.entity_position[0] = {321987.125, 45678.5, -12000.25f};
        w.entity_velocity[0][0] = 700.0f;
        w.entity_attitude[0][1] = 0.1f;
        w.time_compression = 2;
        settings_block.frame_dt = 0.05f;
        for (int i = 0; i < 7; ++i) te_frame();
        te_block.te_last_key = 0x1071;
        te_block.skp_mission_success = 1;
        std::strcpy(te_block.skp_completion_text, "PRIMARY TARGET DESTROYED");
        te_reserved_word = 77;
    }
};
using SaveFile = save_fixture;

TEST_F(SaveFile, RestoreGivesTheWorldAndTheExecutiveBack) {
    fly_a_little();
    sim_save();
    world_tables_record world = world_tables;
    te_block_record block = te_block;
    float start = mission_start_time;
    // Saving twice to one name keeps only the second save.
    sim_save();
    std::string once = read_file(dir.file("saved/m1.sav"));
    EXPECT_EQ(once.find("BOOKKEEPER_SAVE"), once.rfind("BOOKKEEPER_SAVE"));
    EXPECT_NE(once.find("\nTE_EXEC_SAVE\n"), std::string::npos);

    restore_saved_mission_flag = 1;
    world_tables.entity_position[0].north = 0;
    te_block = {};
    sim_start();
    EXPECT_EQ(std::memcmp(&world_tables, &world, sizeof world), 0);
    EXPECT_EQ(std::memcmp(&te_block, &block, sizeof block), 0);
    EXPECT_EQ(te_reserved_word, 77);
    EXPECT_FLOAT_EQ(mission_start_time, start);
    EXPECT_FLOAT_EQ(world_tables.sim_time, 0.7f);
}

TEST_F(SaveFile, HeaderNamesAreNotReadBack) {
    fly_a_little();
    std::strcpy(settings_block.pilot_file_path, "hd:pilots\\one.plt");
    sim_save();
    std::string bytes = read_file(dir.file("saved/m1.sav"));
    // Another pilot's name of the same length in the header changes nothing restored.
    size_t at = bytes.find("one.plt");
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 3, "two");
    write("saved/m1.sav", bytes);
    world_tables_record world = world_tables;
    restore_saved_mission_flag = 1;
    sim_start();
    EXPECT_EQ(std::memcmp(&world_tables, &world, sizeof world), 0);
}

TEST_F(SaveFile, MissingSectionsLeaveTheNewMission) {
    fly_a_little();
    sim_save();
    std::string bytes = read_file(dir.file("saved/m1.sav"));
    size_t at = bytes.find("\nBOOKKEEPER_SAVE\n");
    ASSERT_NE(at, std::string::npos);
    bytes[at + 1] = 'X';   // the section's name no longer matches
    write("saved/m1.sav", bytes);
    restore_saved_mission_flag = 1;
    sim_start();
    EXPECT_EQ(world_tables.entity_class[0], 0);
    EXPECT_EQ(world_tables.sim_time, 0.0f);
    EXPECT_EQ(world_tables.time_compression, 1);
    EXPECT_EQ(world_tables.vm_records[0].station_count, 1);   // the database read by the init
    EXPECT_STREQ(te_block.skp_completion_text, "PRIMARY TARGET DESTROYED");   // the executive's own section still read

    // The executive's section after the header is what makes the file a save: without it the
    // restore ends naming the file, before any module is touched.
    bytes = read_file(dir.file("saved/m1.sav"));
    at = bytes.find("\nTE_EXEC_SAVE\n");
    bytes[at + 1] = 'X';
    write("saved/m1.sav", bytes);
    world_tables.sim_time = 42.0f;
    EXPECT_EQ(fatal_of([] { sim_start(); }).message, "FILE IO ERROR [TE]. Mission restore file is damaged, saved/m1.sav");
    EXPECT_EQ(world_tables.sim_time, 42.0f);
}

TEST_F(SaveFile, CutSectionsAreRefusedWithTheModulesMessage) {
    fly_a_little();
    sim_save();
    std::string bytes = read_file(dir.file("saved/m1.sav"));
    struct row {
        const char* section;
        const char* message;
    };
    const row table[] = {
        {"\nBOOKKEEPER_SAVE\n", "FILE IO ERROR [BKP]. Mission restore file is damaged, saved/m1.sav"},
        {"\nTE_EXEC_SAVE\n", "FILE IO ERROR [TE]. Mission restore file is damaged, saved/m1.sav"},
    };
    for (const auto& r : table) {
        size_t at = bytes.find(r.section);
        ASSERT_NE(at, std::string::npos);
        write("saved/m1.sav", bytes.substr(0, at + std::strlen(r.section) + 100));
        restore_saved_mission_flag = 1;
        try {
            sim_start();
            ADD_FAILURE() << r.section;
        } catch (const fatal_error& e) {
            EXPECT_EQ(e.message, r.message);
        }
        file_close_all();
    }
}

TEST_F(SaveFile, CompletionTextStaysInsideItsField) {
    fly_a_little();
    std::memset(te_block.skp_completion_text, 'A', sizeof te_block.skp_completion_text);
    sim_save();
    restore_saved_mission_flag = 1;
    sim_start();
    EXPECT_EQ(std::strlen(te_block.skp_completion_text), sizeof te_block.skp_completion_text - 1);
}

}  // namespace
