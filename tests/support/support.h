// Shared test helpers: fatal errors as exceptions, child processes and whole-program runs.
#pragma once

#include "frame/error.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// What a raise recorded, thrown by the handler tests install.
struct fatal_error : std::runtime_error {
    std::string message;
    std::string file_name;
    int32_t number;
    int32_t exit_code;
    fatal_error(const error_state_record& s)
        : std::runtime_error(s.message), message(s.message), file_name(s.file_name), number(s.error_number),
          exit_code(s.exit_code) {}
};

// The raise fn ends in (a test failure and an empty record when it returns instead).
fatal_error fatal_of(const std::function<void()>& fn);

// Installs the throwing handler for the life of the object and clears the error state.
struct fatal_guard {
    fatal_guard();
    ~fatal_guard();
};

// Runs fn in a forked child with its standard output and standard error captured.
struct child_result {
    int exit_code;      // -1 when the child died of a signal
    std::string out;
    std::string err;
};
child_result run_in_child(const std::function<void()>& fn);

// A temporary folder, removed with the object; the test may chdir into it. One in memory
// (/dev/shm, where the machine has it) costs no disc flush at each of the program's kept writes:
// for tests that write the player's files many thousand times.
struct temp_dir {
    std::string path;
    explicit temp_dir(bool in_memory = false);
    ~temp_dir();
    std::string file(const std::string& name) const { return path + "/" + name; }
};

// Changes the working directory for the life of the object.
struct scoped_chdir {
    std::string previous;
    explicit scoped_chdir(const std::string& dir);
    ~scoped_chdir();
};

void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);
bool file_exists(const std::string& path);

// Runs the real program (headless) and collects what it printed and its exit code.
struct program_run {
    int exit_code = -1;
    std::string out;
    std::string err;
};
struct program_options {
    std::string working_dir;                 // default: a fresh copy of the generated game
    std::vector<std::string> args;
    std::string script;                      // contents of the input script, empty for none
    std::map<std::string, std::string> env;  // extra environment
    std::vector<std::string> unset_env;      // taken away after `env` is set, headless included
    int timeout_seconds = 120;               // a hang guard, never a bound on speed: 60 at least
    std::function<void(int pid)> on_start;   // runs in the test once the program started
    long file_size_limit = 0;                // bytes a file may grow to, as a full disc; 0: none
};
program_run run_program_headless(const program_options& options);
// Keys that answer the two opening pictures and, after leaving the Control Center, the two closing ones.
// Each picture fades in over 2 s and out over 0.6 s, and the keyboard is flushed before each,
// so a key must come after the previous picture has gone.
inline const std::string OPENING_KEYS = "150 key ENTER\n420 key ENTER\n";
// The leave button of the Control Center's main page comes first; the main page is up by tick 800.
inline const std::string CLOSING_KEYS = "1000 click 550 360\n1400 key ENTER\n1700 key ENTER\n";
// With TORVANE_FLY a script that starts with OPENING_KEYS begins its flight soon after this tick
// (after the title, intro and information pictures, near tick 1260).
constexpr long FLIGHT_START_TICK = 1200;
// A script whose ticks count from FLIGHT_START_TICK, moved to count from the program's start.
std::string in_flight(const std::string& script);
// The window closed this many ticks into the flight.
inline std::string close_in_flight(int ticks) { return std::to_string(FLIGHT_START_TICK + ticks) + " close\n"; }
// A copy of the generated data set in a fresh temporary folder, for a test to change.
std::string copy_game_dir(const temp_dir& dir);
// The bytes of the one mission save in a game copy's saved folder (empty when there is none or
// more than one).
std::string read_the_mission_save(const std::string& game);

// A test run in its own empty folder, with a fresh memory manager and raises that throw.
// Files a test leaves open are closed when it ends.
struct sandbox_test : ::testing::Test {
    temp_dir dir;
    std::unique_ptr<scoped_chdir> in;
    fatal_guard guard;
    void SetUp() override;
    void TearDown() override;
};

// Puts the platform on its virtual clock once a process, with a script whose only event lies far
// in the future: waits, fades and tunes then take no real time.
void virtual_clock();
// Back on the real clock with no script left, no key held and the mouse driver reset, as at the
// start of a process: for tests of the platform's own input, and for children that load a script of their
// own from tick 0.
void real_clock();
