// The hooks that tests and benchmarks reach into the platform layer with stay out of the program.
#include "support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(PlatformHooks, TheProgramCarriesNoneOfTheHooksForTests) {
    const std::string program = read_file(TORVANE_BIN);
    // The program's routines are named in it: a name missing below is missing from the program,
    // not from a file without names.
    ASSERT_NE(program.find("plat_timer_catch_up"), std::string::npos);
    for (const char* hook : {"plat_timer_resting", "core_set_headless"})
        EXPECT_EQ(program.find(hook), std::string::npos) << hook;
}

}  // namespace
