// The fuzz targets' shared frame: a private folder, the input written as a file, raises caught.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// Every target: one input through one of the program's readers. A raise is an expected end;
// a crash, a sanitizer report, a hang or a leak is a finding.
#define TORVANE_FUZZ_TARGETS(X) \
    X(image)                    \
    X(bmp)                      \
    X(screenshot)               \
    X(font)                     \
    X(settings)                 \
    X(misc)                     \
    X(script)                   \
    X(mission)                  \
    X(vmdb)                     \
    X(terrain)                  \
    X(save)                     \
    X(theater)                  \
    X(own)                      \
    X(air_base)                 \
    X(aircraft)                 \
    X(surface)                  \
    X(buttons)                  \
    X(teximage)                 \
    X(rwx)                      \
    X(device)                   \
    X(sfx)                      \
    X(roster)                   \
    X(pilot_file)               \
    X(skp_save)                 \
    X(group)                    \
    X(chain)                    \
    X(cc_mission)               \
    X(saved_list)               \
    X(briefing)                 \
    X(mask)                     \
    X(object_list)

#define TORVANE_FUZZ_DECLARE(name) void fuzz_##name(const uint8_t* data, size_t size);
TORVANE_FUZZ_TARGETS(TORVANE_FUZZ_DECLARE)
#undef TORVANE_FUZZ_DECLARE

// Makes a private temporary folder the working directory the first time (removed at exit),
// with a fresh memory manager and the raise handler that throws.
void fuzz_enter_sandbox();
// Writes a file of the sandbox (folders are made as needed).
void fuzz_write(const std::string& name, const uint8_t* data, size_t size);
void fuzz_write(const std::string& name, const std::string& bytes);

// Runs body with raises caught, then cleanup, then closes every file the file layer left open,
// frees every block the memory manager still records and clears the error state. When body
// returned without a raise and leak_check is set, a block still recorded after cleanup is a
// leak of the reader and ends the run as a finding.
void fuzz_run(const std::function<void()>& body, const std::function<void()>& cleanup = {}, bool leak_check = true);

// A target's one-time set-up (fixture files, a layer that stays open): what it allocates stays
// for every later input, and a raise is a finding, since the fixture itself is then broken.
void fuzz_setup(const std::function<void()>& body);

// A finding the sanitizers cannot see: printed, then the process aborts so the fuzzer keeps the input.
[[noreturn]] void fuzz_finding(const char* what);

// A small world beside the input, written once: a main mission file "fuzz.mis" naming "cd:m.own",
// "cd:m.acm", "cd:m.sem", "cd:m.abf" and "cd:m.vmd", those five files, and copies of them under the names the
// generated missions give; the settings block names the mission and "fuzz.sav".
void fuzz_world_fixture();
std::string fuzz_vm_database_bytes();
std::string fuzz_own_bytes();
std::string fuzz_air_base_bytes();
// Two aircraft: a hostile fighter airborne against the ownship and a friendly wingman on the ground.
std::string fuzz_acm_bytes();
// A surface entity file with a building, a radar cueing a missile site, and an armed unit on a loop.
std::string fuzz_sem_bytes();
std::string fuzz_mission_text(const std::string& own, const std::string& air_base, const std::string& database);
// An 8-bit uncompressed BMP of the given size with a grey palette and a pattern of indices.
std::string fuzz_bmp_bytes(int32_t width, int32_t height);

// The simulation's tables as a process's first flight finds them: nothing of an earlier input's
// flight is left.
void fuzz_fresh_flight();

// A mission save of the fixture world as the program writes it, for the save target's seeds.
std::string fuzz_save_seed();
// The scorekeeper's save section (without its line) after a flight of two shots, with the
// copy of a pilot file of one mission or of a new pilot's.
std::string fuzz_skp_save_seed(bool with_pilot);
// A whole chain of files as the chain target takes them, every link good, for its seeds.
std::string fuzz_chain_seed();
