// Whole-program runs: the help switch, input scripts, closing the window and the flight trace.
#include "support.h"

#include "platform/platform.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

namespace {

// The process is the program already, not the test's fork of itself on its way there: until it
// starts, its standard error may still be the test's own (a pipe, which a read would wait on).
bool runs_the_program(int pid) {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", ec);
    return !ec && std::filesystem::equivalent(exe, TORVANE_BIN, ec);
}

TEST(Program, HelpSwitchPrintsOnlyTheVersion) {
    for (std::vector<std::string> args : {std::vector<std::string>{"-?"}, {"/?"}, {"-?", "extra"}, {"/?", "-v"}}) {
        program_run r = run_program_headless({.args = args});
        EXPECT_EQ(r.out, "Torvane v1.02d\n\n") << args[0];
        EXPECT_EQ(r.exit_code, 0);
    }
}

TEST(Program, ScriptThatRunsOutEndsWithCodeTwo) {
    program_run r = run_program_headless({.script = "10 key ENTER\n"});
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_NE(r.err.find("input script exhausted"), std::string::npos);
}

TEST(Program, ClosingTheWindowEndsInAnOrderlyWay) {
    program_run r = run_program_headless({.script = "10 key ENTER\n20 close\n"});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "Have A Nice Day\n");
}

TEST(Program, ScriptOutOfOrderOrMalformedIsRefusedAtStart) {
    for (std::string script : {"20 key ENTER\n10 key ENTER\n", "10 key NOSUCHKEY\n", "10 axis stickx 5000\n",
                               "x key ENTER\n", "10 dump ../escape\n", "10 jump\n"}) {
        program_run r = run_program_headless({.script = script});
        EXPECT_EQ(r.exit_code, 2) << script;
        EXPECT_NE(r.err.find("input script"), std::string::npos) << script;
        EXPECT_EQ(r.out, "") << script;
    }
}

// A pass of no ticks would never move the clock and a huge one would never end: only 1 to 1000.
TEST(Program, TicksPerPassOutsideItsRangeIsRefusedAtStart) {
    for (const char* value : {"0", "1001", "12345678901234567890", "9223372036854775807", "-2", "2x", " 2", "+2"}) {
        program_run r = run_program_headless({.script = OPENING_KEYS + close_in_flight(100),
                                              .env = {{"TORVANE_FLY", "1"}, {"TORVANE_TICKS_PER_PASS", value}}});
        EXPECT_EQ(r.exit_code, 2) << value;
        EXPECT_EQ(r.err, "TORVANE_TICKS_PER_PASS must be a whole number from 1 to 1000\n") << value;
        EXPECT_EQ(r.out, "") << value;
    }
    for (const char* value : {"1", "1000", "0005", ""}) {
        program_run r = run_program_headless({.script = OPENING_KEYS + close_in_flight(100),
                                              .env = {{"TORVANE_FLY", "1"}, {"TORVANE_TICKS_PER_PASS", value}}});
        EXPECT_EQ(r.exit_code, 0) << value << r.err;
        EXPECT_EQ(r.out, "Have A Nice Day\n") << value;
    }
}

TEST(Program, QuittingWithoutAFlightPassesTheClosingPictures) {
    program_run r = run_program_headless({.script = OPENING_KEYS + CLOSING_KEYS});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "Have A Nice Day\n");
}

TEST(Program, VerboseFlagChangesNothingButTheReport) {
    program_run r = run_program_headless({.args = {"-v"}, .script = OPENING_KEYS + CLOSING_KEYS});
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.out, "Have A Nice Day\n");
}

TEST(Program, FlightWritesOneTraceLinePerPass) {
    temp_dir dir;
    std::string trace = dir.file("trace.txt");
    program_run r = run_program_headless(
        {.script = OPENING_KEYS + close_in_flight(400), .env = {{"TORVANE_FLY", "1"}, {"TORVANE_TRACE", trace}}});
    EXPECT_EQ(r.exit_code, 0);
    std::istringstream lines(read_file(trace));
    std::string line;
    long previous_pass = 0, previous_tick = FLIGHT_START_TICK;
    int count = 0;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<double> v;
        for (double x; fields >> x;) v.push_back(x);
        ASSERT_EQ(v.size(), 13u) << line;
        EXPECT_EQ(static_cast<long>(v[0]), previous_pass + 1);
        EXPECT_GE(static_cast<long>(v[1]), previous_tick + 2) << "two ticks a pass";
        previous_pass = static_cast<long>(v[0]);
        previous_tick = static_cast<long>(v[1]);
        ++count;
    }
    EXPECT_GT(count, 100);
    EXPECT_LE(previous_tick, FLIGHT_START_TICK + 400);
}

TEST(Program, SameScriptTwiceGivesTheSameTrace) {
    temp_dir dir;
    std::string first = dir.file("a.txt"), second = dir.file("b.txt");
    for (const auto& trace : {first, second}) {
        program_run r = run_program_headless(
            {.script = OPENING_KEYS + close_in_flight(200), .env = {{"TORVANE_FLY", "1"}, {"TORVANE_TRACE", trace}}});
        ASSERT_EQ(r.exit_code, 0);
    }
    EXPECT_EQ(read_file(first), read_file(second));
    EXPECT_FALSE(read_file(first).empty());
}

// Without a script the program waits for a real key, which headless nothing can press: it says
// so once, and a break signal (Ctrl+C, or the one a service manager sends) ends it the way closing
// the window does. Each signal waits for the line, so it meets the wait and not a slow start; the
// wait gives up after a minute.
TEST(Program, AHeadlessRunWithoutAScriptSaysNoKeyCanComeAndEndsOnABreak) {
    for (const int signal : {SIGTERM, SIGINT}) {
        program_options options;
        options.on_start = [signal](int pid) {
            const std::string err = "/proc/" + std::to_string(pid) + "/fd/2";
            const auto waiting = [&] {
                return runs_the_program(pid) && read_file(err).find(PLAT_HEADLESS_WAIT_TEXT) != std::string::npos;
            };
            for (int i = 0; i < 6000 && !waiting(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            kill(pid, signal);
        };
        program_run r = run_program_headless(options);
        EXPECT_EQ(r.exit_code, 0) << signal;
        EXPECT_EQ(r.out, "Have A Nice Day\n") << signal;
        EXPECT_EQ(r.err, std::string(PLAT_HEADLESS_WAIT_TEXT) + "\n") << signal;
    }
}

}  // namespace
