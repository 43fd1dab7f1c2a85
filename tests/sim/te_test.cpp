// The executive: module orders, its messages, the frame and the clock wrappers, the save frame.
#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/settings.h"
#include "platform/platform.h"
#include "recorder.h"
#include "sim/bkp.h"
#include "sim/keyboard.h"
#include "sim/msg.h"
#include "sim/save.h"
#include "sound/snd.h"
#include "support.h"
#include "view/vo.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>

namespace {

// Module ids by tag, in the orders the executive must call them.
constexpr int BKP = MODULE_BKP, AC = MODULE_AC, SE = MODULE_SE, OS = MODULE_OS, PIO = MODULE_PIO,
              MSL = MODULE_MSL, BMB = MODULE_BMB, GUN = MODULE_GUN, AO = MODULE_AO, VO = MODULE_VO,
              SKP = MODULE_SKP;

// Each test starts from a zeroed settings block, a save path, a new mission, an empty world and
// executive block, and recorders that log each module call. TearDown resets the module table
// because some tests replace entries in it (OS check_references, the SKP save).
struct executive_fixture : sandbox_test {
    void SetUp() override {
        sandbox_test::SetUp();
        install_recorders();
        std::memset(&settings_block, 0, sizeof settings_block);
        // The backslash path is the one the messages and file reads below give as
        // saved/save0001.sav.
        std::strcpy(settings_block.save_file_path, "saved\\save0001.sav");
        restore_saved_mission_flag = 0;
        world_tables = {};
        te_block = {};
    }
    void TearDown() override {
        te_module_table_reset();
        restore_saved_mission_flag = 0;
        sandbox_test::TearDown();
    }
};

using Executive = executive_fixture;

// Every field set here is nonzero beforehand, so each expectation shows the block, and the word
// outside it, were cleared by te_init_all; init runs with BKP first and SKP last.
TEST_F(Executive, NewMissionInitsInOrderAfterClearingItsBlock) {
    te_block.te_paused = 1;
    te_block.te_last_key = 0x011B;
    te_block.te_flight_over = 1;
    te_block.skp_mission_success = 1;
    std::strcpy(te_block.skp_completion_text, "OLD");
    te_block.te_end_reason = 2;
    te_reserved_word = 9;
    te_init_all();
    EXPECT_EQ(modules_called("init"), (std::vector<int>{BKP, AC, SE, OS, PIO, MSL, BMB, GUN, AO, VO, SKP}));
    EXPECT_EQ(te_block.te_paused, 0);
    EXPECT_EQ(te_block.te_last_key, 0);
    EXPECT_EQ(te_block.te_flight_over, 0);
    EXPECT_EQ(te_block.skp_mission_success, 0);
    EXPECT_EQ(te_block.skp_completion_text[0], '\0');
    EXPECT_EQ(te_block.te_end_reason, 0);
    EXPECT_EQ(te_reserved_word, 0);
}

TEST_F(Executive, FrameUpdatesInOrderThenDispatches) {
    world_tables.entity_state[0] = 1;
    msg_queue_init();
    msg_post(MODULE_OS, 77, MSG_NOW, nullptr, 0);
    te_frame();
    // The update order differs from the init order: AC leads and BKP comes last.
    const std::vector<int> order{AC, PIO, OS, SE, MSL, BMB, GUN, AO, VO, SKP, BKP};
    EXPECT_EQ(modules_called("update"), order);
    // One call beyond the updates means the MSG_NOW message was dispatched exactly once, after
    // every update.
    ASSERT_EQ(module_calls().size(), order.size() + 1);
    EXPECT_EQ(module_calls().back(), (module_call{"message", OS, 77, 0}));
}

// te_flight_over is set on the first frame where entity 0's state is 0, and a later state of 1
// does not clear it.
TEST_F(Executive, FlightOverOnceTheOwnshipIsGoneAndForEver) {
    msg_queue_init();
    world_tables.entity_state[0] = 1;
    te_frame();
    EXPECT_EQ(te_block.te_flight_over, 0);
    world_tables.entity_state[0] = 0;
    te_frame();
    EXPECT_EQ(te_block.te_flight_over, 1);
    world_tables.entity_state[0] = 1;
    te_frame();
    EXPECT_EQ(te_block.te_flight_over, 1);
}

// One scenario: messages fed to te_handle_message in order, then the paused flag, key word and end
// reason expected afterwards.
struct te_message_case {
    const char* name;
    std::vector<std::pair<uint32_t, int32_t>> messages;
    uint8_t paused;
    int32_t last_key;
    uint8_t end_reason;
};

TEST_F(Executive, ItsOwnMessages) {
    const te_message_case cases[] = {
        {"pause toggles", {{TE_MSG_PAUSE, 0}}, 1, 0, 0},
        {"two pauses cancel", {{TE_MSG_PAUSE, 0}, {TE_MSG_PAUSE, 0}}, 0, 0, 0},
        {"key word kept", {{TE_MSG_KEY, 0x011B}}, 0, 0x011B, 0},
        {"upper bits set: ignored", {{TE_MSG_KEY, 0x011B}, {TE_MSG_KEY, 0x10000 | 0x1C0D}}, 0, 0x011B, 0},
        {"negative word ignored", {{TE_MSG_KEY, -1}}, 0, 0, 0},
        {"end reason", {{TE_MSG_END_REASON, 3}}, 0, 0, 3},
        {"unknown code", {{99, 5}}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // The block is cleared per case, so no case inherits another's pause or key.
        te_block = {};
        for (const auto& [code, value] : c.messages) te_handle_message(code, &value);
        EXPECT_EQ(te_block.te_paused, c.paused) << c.name;
        EXPECT_EQ(te_block.te_last_key, c.last_key) << c.name;
        EXPECT_EQ(te_block.te_end_reason, c.end_reason) << c.name;
    }
}

// The frame is the clock's time since the previous step, in units of 1/1800 s; a clock that did
// not move is waited on for one unit, so no frame is ever empty.
TEST_F(Executive, StepTakesTheFrameTimeFromTheClock) {
    // With the virtual clock, time moves only through plat_clock_advance and the step's own wait.
    virtual_clock();
    msg_queue_init();
    world_tables.entity_state[0] = 1;
    struct step_case {
        const char* name;
        int64_t units_before;   // the clock's advance before the step
        bool restart;           // sim_restart_frame_clock before the step
        float frame_dt;
        int64_t units_waited;   // what the step itself added to the clock
    };
    // Worked numbers: 36 units / 1800 = 0.02 s; 1800 units = 1.0 s; after a restart the step gives
    // 0.1 s whatever the clock did, even 5000 units.
    const step_case cases[] = {
        {"after a restart: a tenth of a second", 5000, true, 0.1f, 0},
        {"two ticks", 36, false, 0.02f, 0},
        {"one retrace", 25, false, 25.0f / 1800.0f, 0},
        {"a clock that did not move: one unit", 0, false, 1.0f / 1800.0f, 1},
        {"a long stall is all simulated", 1800, false, 1.0f, 0},
        {"a restart counts anew from its own reading", 36, true, 0.1f, 0},
        {"and the next step from there", 36, false, 0.02f, 0},
    };
    // A restart and a first step fix the reading that the first case measures from.
    sim_restart_frame_clock();
    sim_step();
    for (const auto& c : cases) {
        // Each case advances the clock, optionally restarts, then steps; the step measures from
        // the previous step or restart.
        plat_clock_advance(c.units_before);
        if (c.restart) sim_restart_frame_clock();
        const int64_t before = plat_time_units();
        sim_step();
        EXPECT_FLOAT_EQ(settings_block.frame_dt, c.frame_dt) << c.name;
        // Only the stalled case may advance the clock itself, by one unit, which keeps frame_dt
        // above zero.
        EXPECT_EQ(plat_time_units() - before, c.units_waited) << c.name;
        EXPECT_GT(settings_block.frame_dt, 0.0f) << c.name;
    }
    // After a step frame_ticks reads 1, whatever it held before.
    frame_ticks = 7;
    sim_step();
    EXPECT_EQ(frame_ticks.load(), 1) << "the tick counter still restarts for its other readers";
    // A view mode of 255 is put back to 0 by the step, while 4 is kept; the mode is left at 0
    // afterwards.
    vo_view_mode = 255;
    sim_step();
    EXPECT_EQ(vo_view_mode, 0);
    vo_view_mode = 4;
    sim_step();
    EXPECT_EQ(vo_view_mode, 4);
    vo_view_mode = 0;
}

// The second keyboard byte packs the delay code in bits 5 and up and the rate code below: 1 << 5 |
// 8 = 0x28 at start, and 1 << 5 | 11 = 0x2B after the flight.
TEST_F(Executive, StartSetsTheKeyboardAndTheFrameTime) {
    sim_start();
    EXPECT_EQ(kbc_last_command[0], 0xF3);
    EXPECT_EQ(kbc_last_command[1], 0x28);   // delay code 1, rate code 8
    EXPECT_FLOAT_EQ(settings_block.typematic_rate, 15.0f);
    EXPECT_FLOAT_EQ(settings_block.typematic_delay, 0.5f);
    // 1 / 18.4 is about 0.0543 s.
    EXPECT_FLOAT_EQ(settings_block.frame_dt, 1.0f / 18.4f);
    EXPECT_EQ(modules_called("init").size(), 11u);
    module_calls().clear();
    sim_end();
    EXPECT_EQ(kbc_last_command[1], 0x2B);   // rate code 11 after the flight
    // The end of the mission goes straight to the scorekeeper, without a payload.
    EXPECT_EQ(module_calls(), (std::vector<module_call>{{"message", SKP, 4, 0}}));
}

// Every field of the block and the word after it holds a distinct value, so the round trip is
// checked byte by byte with memcmp.
TEST_F(Executive, SaveAndRestoreOrdersAndTheExecutiveBlock) {
    te_block.te_paused = 1;
    te_block.te_last_key = 0x3920;
    te_block.te_flight_over = 1;
    te_block.skp_mission_success = 1;
    std::strcpy(te_block.skp_completion_text, "MISSION COMPLETE. ");
    te_block.te_end_reason = 4;
    te_reserved_word = 0x12345678;
    std::strcpy(settings_block.pilot_file_path, "hd:pilots\\tvnp0001.plt");
    world_tables.sim_time = 12.5f;
    write_file(dir.file("saved/.keep"), "");
    sim_save();
    // The save order is not the init order: PIO and OS lead, and BKP sits between GUN and AO.
    const std::vector<int> save_order{PIO, OS, AC, SE, MSL, BMB, GUN, BKP, AO, VO, SKP};
    EXPECT_EQ(modules_called("save"), save_order);
    // A successful save leaves no .tmp file beside the save.
    EXPECT_FALSE(file_exists(dir.file("saved/save0001.sav.tmp")));
    std::string file = read_file(dir.file("saved/save0001.sav"));
    // The header: three names with their NULs, the date and the clock, then the section.
    size_t header = std::strlen("hd:pilots\\tvnp0001.plt") + 1 + 1 + 1 + 12 + 4;
    // Worked size: the 22-character path plus its NUL, two empty names of one NUL each, 12 date
    // bytes and 4 clock bytes give 41; the section's 14-byte name and 216 bytes of data follow,
    // 271 bytes in all.
    ASSERT_EQ(file.size(), header + 14 + 212 + 4);   // the recording modules write nothing
    EXPECT_EQ(file.substr(header, 14), "\nTE_EXEC_SAVE\n");
    te_block_record saved = te_block;
    te_block = {};
    te_reserved_word = 0;
    module_calls().clear();
    restore_saved_mission_flag = 1;
    sim_start();
    EXPECT_EQ(std::memcmp(&te_block, &saved, sizeof saved), 0);
    EXPECT_EQ(te_reserved_word, 0x12345678);
    std::vector<module_call> expected;
    // On restore each module is initialized and then restored before the next one, in the save
    // order.
    for (int id : save_order) {
        expected.push_back({"init", id, 0, 0});
        expected.push_back({"restore", id, 0, 0});
    }
    EXPECT_EQ(module_calls(), expected);
}

TEST_F(Executive, ReferencesAreCheckedOnceEverySectionIsBack) {
    std::strcpy(settings_block.pilot_file_path, "hd:pilots\\tvnp0001.plt");
    write_file(dir.file("saved/.keep"), "");
    sim_save();
    // Only OS gets a check_references, so any "check" entry comes from it.
    te_module_table[OS].check_references = [] { module_calls().push_back({"check", OS, 0, 0}); };
    module_calls().clear();
    restore_saved_mission_flag = 1;
    sim_start();
    ASSERT_FALSE(module_calls().empty());
    EXPECT_EQ(module_calls().back(), (module_call{"check", OS, 0, 0}));
    // The check comes right after SKP's restore, the last section, so references are checked only
    // once every module is back.
    EXPECT_EQ(module_calls()[module_calls().size() - 2], (module_call{"restore", SKP, 0, 0}));
    // A new mission has nothing to check.
    module_calls().clear();
    restore_saved_mission_flag = 0;
    sim_start();
    for (const module_call& c : module_calls()) EXPECT_NE(c.what, "check");
}

// A file that is absent gives the "Could not open" message, not the "damaged" one.
TEST_F(Executive, RestoreOfAMissingFileIsFatal) {
    restore_saved_mission_flag = 1;
    try {
        sim_start();
        FAIL();
    } catch (const fatal_error& e) {
        EXPECT_EQ(e.message, "FILE IO ERROR [TE]. Could not open mission restore file, saved/save0001.sav");
    }
}

TEST_F(Executive, SaveThatCannotBeWrittenIsRefusedAndTheOldFileKept) {
    // With no saved folder the save fails, and no file handle is left open.
    EXPECT_FALSE(sim_save());   // the folder does not exist
    EXPECT_EQ(file_open_count(), 0);

    // A disc that takes only the first bytes: the save is refused, the old one stays whole and
    // no temporary file is left.
    write_file(dir.file("saved/save0001.sav"), "the old save");
    // In a child process files may grow to only 100 bytes, and SIGXFSZ is ignored so an oversized
    // write fails instead of killing the process. The 4096-byte SKP section cannot fit, and the
    // exit code, 10 or 20, carries sim_save's result.
    const child_result r = run_in_child([] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit small{100, 100};
        setrlimit(RLIMIT_FSIZE, &small);
        te_module_table[MODULE_SKP].save = [] {
            static char big[4096];
            save_write_section("SKP", "SCOREKEEPER_SAVE", {{big, sizeof big}});
        };
        std::_Exit(sim_save() ? 10 : 20);
    });
    EXPECT_EQ(r.exit_code, 20);
    EXPECT_EQ(read_file(dir.file("saved/save0001.sav")), "the old save");
    // The folder still holds only the old save, so the temporary file was removed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.file("saved")), {}), 1);
    // With room again it saves.
    EXPECT_TRUE(sim_save());
}

TEST_F(Executive, ARestoreOfAFileThatIsNoSaveEndsBeforeAnyModule) {
    struct damaged_case {
        const char* what;
        std::function<void(const std::string& path)> make;
    };
    // 216 zero bytes match the size of the executive section's data.
    const std::string te_only = "\nTE_EXEC_SAVE\n" + std::string(216, '\0');
    const damaged_case cases[] = {
        {"empty", [](const std::string& p) { write_file(p, ""); }},
        {"one byte", [](const std::string& p) { write_file(p, "x"); }},
        {"all zero", [](const std::string& p) { write_file(p, std::string(4096, '\0')); }},
        {"all 0xFF", [](const std::string& p) { write_file(p, std::string(4096, '\xff')); }},
        {"a picture", [](const std::string& p) { write_file(p, "BM" + std::string(1078, '\0')); }},
        {"a folder", [](const std::string& p) { std::filesystem::create_directories(p); }},
        {"the section without the header", [&](const std::string& p) { write_file(p, te_only); }},
        {"names without their ends", [&](const std::string& p) { write_file(p, std::string(300, 'n') + te_only); }},
        {"the header cut before the section",
         [&](const std::string& p) { write_file(p, std::string("a\0b\0c\0", 6) + std::string(10, '\0')); }},
    };
    // Every case must end with TE's damaged message before any module is called and with no file
    // left open.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The whole folder is removed so a directory made by the "a folder" case does not remain
        // in the next case's path.
        std::filesystem::remove_all(dir.file("saved"));
        c.make(dir.file("saved/save0001.sav"));
        module_calls().clear();
        restore_saved_mission_flag = 1;
        const fatal_error e = fatal_of([] { sim_start(); });
        EXPECT_EQ(e.message, "FILE IO ERROR [TE]. Mission restore file is damaged, saved/save0001.sav");
        EXPECT_TRUE(module_calls().empty());
        EXPECT_EQ(file_open_count(), 0);
    }
}

// Two AO sections are written; the read returns the first (11) because the search starts at the
// file's start.
TEST_F(Executive, SectionsAreFoundFromTheStartAndCutSectionsRefused) {
    write_file(dir.file("saved/.keep"), "");
    save_file_begin();
    int32_t first = 11, second = 22;
    save_write_section("AO", "AUDIO_OUTPUT_SAVE", {{&first, sizeof first}});
    save_write_section("AO", "AUDIO_OUTPUT_SAVE", {{&second, sizeof second}});
    save_write_section("VO", "VISUAL_OUTPUT_SAVE", {{&first, 2}});
    save_file_commit();
    int32_t value = 0;
    EXPECT_TRUE(save_read_section("AO", "AUDIO_OUTPUT_SAVE", {{&value, sizeof value}}));
    EXPECT_EQ(value, 11);
    // An absent section returns false rather than ending the restore.
    EXPECT_FALSE(save_read_section("SKP", "SCOREKEEPER_SAVE", {{&value, sizeof value}}));
    try {
        // The VO section holds 2 bytes but 4 are requested, so the cut section is fatal with VO's
        // tag in the message.
        save_read_section("VO", "VISUAL_OUTPUT_SAVE", {{&value, sizeof value}});
        FAIL();
    } catch (const fatal_error& e) {
        EXPECT_EQ(e.message, "FILE IO ERROR [VO]. Mission restore file is damaged, saved/save0001.sav");
    }
}

}  // namespace
