// Start-up and the top-level run: the checks, the Control Center, at most one flight, the exit.
#pragma once

#include <cstdint>

constexpr int64_t REQUIRED_SWAP_SPACE = 29360128;
constexpr const char* SWAP_FILE_NAME = "hd:new4g.vmc";
constexpr int32_t MINIMUM_MEMORY_KB = 8192;

extern int32_t memory_class;
extern char drive_prefix[2][3];
extern int64_t free_disk_bytes;
extern int32_t clock_hour, clock_minute;

// The program's entry: never returns.
[[noreturn]] void program_main(int argc, char** argv);

void check_help_switch(const char* argument);
void set_drive_letter(const char* argument);
void check_disk();
void check_swap_space();
int32_t read_cmos_memory();
int32_t memory_class_for(int32_t total_kb);
void check_memory(int32_t total_kb);
int read_clock();
const char* title_picture_for(int seconds_mod_20);

[[noreturn]] void run_program();
// Everything between the Control Center and the flight loop: the mission built, the sounds and
// the displays made ready, the flight view opened and the world set on its terrain. `intro` is
// the picture still shown, faded out on the way (-1 for none).
void prepare_flight(int intro);
[[noreturn]] void exit_after_flight();
[[noreturn]] void exit_without_flight();
[[noreturn]] void show_end_picture(int code);
