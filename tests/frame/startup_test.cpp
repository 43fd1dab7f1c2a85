// The start-up checks: help switch, memory limits and class, swap-space rule and the title picture.
#include "frame/error.h"
#include "frame/startup.h"
#include "support.h"

#include <gtest/gtest.h>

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

// Below 8192 KB the check raises fatal 6. The class steps every 8192 KB: 8192 to 16383 is 0, 16384
// to 24575 is 1, 24576 to 32767 is 2, and 32768 is 3. The refused 8191 still reads as class 0.
TEST(Startup, MemoryLimitAndClassBoundaries) {
    struct memory_case {
        int32_t total_kb;
        bool refused;
        int32_t memory_class;
    };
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

// free_disk_bytes is compared only once new4g.vmc exists in the current folder. Without the file,
// one byte short passes. With it, one byte short raises fatal 9 and exactly REQUIRED_SWAP_SPACE
// passes.
TEST(Startup, SwapSpaceIsComparedOnlyWhenTheSwapFileExists) {
    temp_dir dir;
    scoped_chdir in(dir.path);
    fatal_guard guard;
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
    free_disk_bytes = REQUIRED_SWAP_SPACE;
    EXPECT_NO_THROW(check_swap_space());
}

// A remainder of 0 picks title_2 and 1 picks title_3; every other remainder picks title_4. The
// argument is already reduced, so each remainder is tried three times.
TEST(Startup, TitlePictureFollowsTheSecondsModuloTwenty) {
    for (int seconds = 0; seconds < 60; ++seconds) {
        std::string expected = seconds % 20 == 0   ? "cd:fmv\\title_2.bmp"
                               : seconds % 20 == 1 ? "cd:fmv\\title_3.bmp"
                                                   : "cd:fmv\\title_4.bmp";
        EXPECT_EQ(title_picture_for(seconds % 20), expected) << seconds;
    }
}

}  // namespace
