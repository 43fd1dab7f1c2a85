// The start-up checks: help switch, memory limits and class, swap-space rule and the title picture.
#include "control_center/cc.h"
#include "frame/error.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/screen.h"
#include "game/startup.h"
#include "platform/platform.h"
#include "sim/te.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(Startup, HelpSwitchMatchesOnlyItsTwoFormsInAnyCase) {
    struct help_case {
        const char* argument;
        bool help;
    };
    const help_case cases[] = {{"-?", true}, {"/?", true}, {"-v", false}, {"?", false}, {"-??", false}, {"", false}};
    for (const auto& c : cases) {
        fatal_guard guard;
        bool raised = false;
        try {
            check_help_switch(c.argument);
        } catch (const fatal_error& e) {
            raised = true;
            EXPECT_EQ(e.number, 111) << c.argument;
            EXPECT_EQ(e.message, "") << c.argument;
        }
        EXPECT_EQ(raised, c.help) << c.argument;
    }
}

TEST(Startup, MemoryLimitAndClassBoundaries) {
    struct memory_case {
        int32_t total_kb;
        bool refused;
        int32_t memory_class;
    };
    // Totals under 8192 KB are refused with fatal 6. The class steps every 8192 KB: 8192 to 16383
    // gives 0, 16384 gives 1, 24576 gives 2 and 32768 gives 3. 8191 is refused yet still expected
    // to map to class 0, so memory_class_for is checked apart from the refusal.
    const memory_case cases[] = {
        {8191, true, 0},   {8192, false, 0},  {16383, false, 0}, {16384, false, 1},
        {24575, false, 1}, {24576, false, 2}, {32767, false, 2}, {32768, false, 3},
    };
    for (const auto& c : cases) {
        fatal_guard guard;
        bool refused = false;
        try {
            check_memory(c.total_kb);
        } catch (const fatal_error& e) {
            refused = true;
            EXPECT_EQ(e.number, 6);
            EXPECT_EQ(e.message, "You have less than 8 meg!\nYou have no chance of running this!!");
        }
        EXPECT_EQ(refused, c.refused) << c.total_kb;
        EXPECT_EQ(memory_class_for(c.total_kb), c.memory_class) << c.total_kb;
    }
}

TEST(Startup, SwapSpaceIsComparedOnlyWhenTheSwapFileExists) {
    temp_dir dir;
    scoped_chdir in(dir.path);
    fatal_guard guard;
    // One byte short passes while new4g.vmc is absent from the current directory. Once the file
    // exists, the same shortfall must stop with fatal 9.
    free_disk_bytes = REQUIRED_SWAP_SPACE - 1;
    EXPECT_NO_THROW(check_swap_space());
    write_file(dir.file("new4g.vmc"), "");
    try {
        check_swap_space();
        FAIL() << "too little space passed";
    } catch (const fatal_error& e) {
        EXPECT_EQ(e.number, 9);
        EXPECT_EQ(e.message, "Insufficient Hard Disc Space!");
    }
    // Exactly REQUIRED_SWAP_SPACE free passes, so the required amount itself is enough.
    free_disk_bytes = REQUIRED_SWAP_SPACE;
    EXPECT_NO_THROW(check_swap_space());
}

TEST(Startup, TitlePictureFollowsTheSecondsModuloTwenty) {
    for (int seconds = 0; seconds < 60; ++seconds) {
        // Only seconds % 20 reaches title_picture_for. A remainder of 0 picks title_2, 1 picks
        // title_3 and any other picks title_4. For example, 41 gives 1 and therefore title_3, and
        // 40 gives 0 and therefore title_2.
        std::string expected = seconds % 20 == 0   ? "cd:fmv\\title_2.bmp"
                               : seconds % 20 == 1 ? "cd:fmv\\title_3.bmp"
                                                   : "cd:fmv\\title_4.bmp";
        EXPECT_EQ(title_picture_for(seconds % 20), expected) << seconds;
    }
}

TEST(Startup, ExitCodesByFlightFinalMissionAndSuccess) {
    struct exit_case {
        bool flown;           // exit_after_flight, else exit_without_flight
        uint8_t final_mission;
        uint8_t success;
        int code;
        const char* printed;
    };
    // After a flight the exit code is 3 unless the final mission is selected, which gives 11 on
    // failure and 10 on success. Without a flight the code is 0 and the greeting is printed, or 41
    // and 40 for the final mission.
    const exit_case cases[] = {
        {true, 0, 0, 3, ""},   {true, 0, 1, 3, ""},   {true, 1, 0, 11, ""},  {true, 1, 1, 10, ""},
        {false, 0, 0, 0, "Have A Nice Day\n"}, {false, 0, 1, 0, "Have A Nice Day\n"},
        {false, 1, 0, 41, ""}, {false, 1, 1, 40, ""},
    };
    temp_dir dir;
    std::string game = copy_game_dir(dir);
    // Keys for the two closing pictures and the end picture; a wait jumps to the next one.
    write_file(dir.file("keys.txt"), "300 key ENTER\n600 key ENTER\n2500 key ENTER\n");
    for (const auto& c : cases) {
        // Each case runs in a child process so its exit code and printed output can be read apart
        // from the others. exit_without_flight runs only if exit_after_flight returns.
        child_result r = run_in_child([&] {
            scoped_chdir in(game);
            // The keys from tick 0 of this child, whatever the tests before it did to the clock.
            real_clock();
            plat_load_input_script(dir.file("keys.txt").c_str());
            init_memstack();
            image_reset_slots();
            init_vesa();
            final_mission_selected = c.final_mission;
            te_block.skp_mission_success = c.success;
            if (c.flown) exit_after_flight();
            exit_without_flight();
        });
        // The streamed flags name the failing case.
        EXPECT_EQ(r.exit_code, c.code) << c.flown << int(c.final_mission) << int(c.success);
        EXPECT_EQ(r.out, c.printed) << c.flown << int(c.final_mission) << int(c.success);
    }
}

}  // namespace
