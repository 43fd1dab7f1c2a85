// The platform layer: the machine the program was written for, rebuilt on SDL2 and POSIX.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- start-up, events and the hooks for tests -------------------------------------------

// Starts SDL (dummy drivers when TORVANE_HEADLESS=1) and loads the input script named by
// TORVANE_INPUT_SCRIPT. A script that cannot be read or is out of order ends the process.
void plat_init();
bool plat_headless();

// The routine that runs when the window is closed, the script says `close`, or SIGINT or
// SIGTERM arrives. It is expected not to return (the game ends through its orderly exit).
void plat_set_close_handler(void (*handler)());
void plat_catch_break_signals();

// Handles window events, due script events and the keyboard's typematic repeat.
void plat_pump();

// Once per pass of the flight loop, at its end: under a script the virtual clock is brought to
// TORVANE_TICKS_PER_PASS ticks after the previous pass; on the real clock the pass ends with the
// retrace wait, unless it waited for a retrace already. Either way it reads the window's events,
// so the polls of the next pass find them queued and need not ask the window system again.
void plat_pass_hook();

bool plat_hook_fly();              // TORVANE_FLY=1
// Loads further timed input as TORVANE_INPUT_SCRIPT does, its ticks counted from program
// start; turns the virtual clock on when no script ran it yet (tests of modal loops).
bool plat_load_input_script(const char* path);
const char* plat_hook_trace();     // TORVANE_TRACE or nullptr, read once
bool plat_hook_mono();             // TORVANE_MONO=1

// ---- clock and timer --------------------------------------------------------------------

// Time since start in units of 1/1800 s: virtual under a script, real otherwise.
int64_t plat_time_units();
int64_t plat_ticks();              // 100 Hz ticks since start
bool plat_virtual_clock();
// Advances the virtual clock (nothing with the real clock).
void plat_clock_advance(int64_t units);
// Returns once plat_time_units() has reached `units`: sleeps on the real clock, advances the virtual one.
void plat_wait_until(int64_t units);
// Waits the given number of milliseconds (virtual time under a script).
void plat_delay_ms(int ms);

// Calls the routine `hz` times a second until plat_timer_stop; the routine may run on
// another thread when the clock is real, so it must only touch atomic counters.
void plat_timer_start(void (*routine)(), int hz);
void plat_timer_stop();

// ---- host services ----------------------------------------------------------------------

int64_t plat_disk_free_bytes(const char* directory);  // -1 when the query fails
int64_t plat_memory_kb();                             // installed memory
struct plat_date_time {
    int year, month, day, hour, minute, second, hundredths;
};
void plat_get_date_time(plat_date_time* out);
uint32_t plat_processor_clock();

// Directory search with DOS wildcards ('*', '?'), names compared without regard to case.
struct plat_find_state {
    void* dir;
    char directory[260];
    char pattern[128];
    char name[256];
};
bool plat_find_first(const char* path_pattern, plat_find_state* state);
bool plat_find_next(plat_find_state* state);
void plat_find_close(plat_find_state* state);
bool plat_wildcard_match(const char* pattern, const char* name);

// Finds the file a relative path names, matching every component without regard to case.
// Components that do not exist are kept as given, the last one in lower case.
void plat_match_path_case(const char* path, char* out, size_t out_size);

// ---- display ----------------------------------------------------------------------------

constexpr int PLAT_SCREEN_W = 640;
constexpr int PLAT_SCREEN_H = 480;

bool plat_display_open();          // the 640 by 480 256-colour mode
void plat_display_close();         // back to "text mode": the window closes
bool plat_display_is_open();
uint8_t* plat_display_memory();    // 640 x 480 bytes, persistent
void plat_dac_write(int first, int count, const uint8_t* rgb6);
void plat_dac_read(int first, int count, uint8_t* rgb6);
// Sleeps to the next 1/72 s retrace boundary (virtual: advances 1/72 s) and presents the frame
// if display memory or the palette changed since the last present, or the window needs it.
void plat_wait_retrace();
void plat_display_present();       // presents at once, changed or not
// Frames presented so far, counted without a window too.
int64_t plat_display_present_count();
// Writes the frame as presented, with its palette, as an 8-bit BMP.
bool plat_display_dump(const char* path);

// ---- PC speaker ---------------------------------------------------------------------------

// Sounds a square wave of the frequency until the next call; 0 silences it.
void plat_speaker_tone(int hz);
int plat_speaker_frequency();      // what it sounds now, 0 for silence

// ---- keyboard: the BIOS buffer ------------------------------------------------------------

constexpr int PLAT_KEY_BUFFER_SIZE = 16;

bool plat_key_available();         // polls; true when a key word waits
bool plat_key_peek(uint16_t* word);
bool plat_key_get(uint16_t* word); // takes a waiting word, false when none
uint16_t plat_key_wait();          // blocks until a key word is there and takes it
void plat_key_flush();
uint8_t plat_shift_flags();
void plat_key_set_typematic(float delay_seconds, float rate_per_second);
// Adds a key press as if typed (used by the script reader and tests).
void plat_key_press(int key_id, int modifiers);
void plat_key_release(int key_id);

// Key identities are PC set-1 scan codes; keys sent with the 0xE0 prefix add 0x100.
enum plat_modifier { PLAT_MOD_SHIFT = 1, PLAT_MOD_CTRL = 2, PLAT_MOD_ALT = 4 };
int plat_key_by_name(const char* name);   // -1 for an unknown name
// The BIOS enhanced key word of a key with the given shift flags (0 when it gives none).
uint16_t plat_key_word(int key_id, uint8_t shift_flags);

// ---- mouse ------------------------------------------------------------------------------

bool plat_mouse_reset();           // true: a mouse is present
void plat_mouse_state(int* x, int* y, int* buttons);   // polls; buttons: 1 left, 2 right
void plat_mouse_set_position(int x, int y);
void plat_mouse_set_range_x(int min, int max);
void plat_mouse_set_range_y(int min, int max);
void plat_mouse_show(bool visible);
// Screen pixels the pointer moves for one pixel of the hand's motion, across and down. At 1 the
// pointer follows the system's; below it the pointer moves more slowly, for fine pointing.
void plat_mouse_set_speed(float scale_x, float scale_y);

// ---- game port --------------------------------------------------------------------------

enum plat_axis { PLAT_AXIS_STICK_X = 1, PLAT_AXIS_STICK_Y = 2, PLAT_AXIS_RUDDER = 4, PLAT_AXIS_THROTTLE = 8 };
// Reads the axes of the mask as raw counts 1..1001 into counts[0..3] (x, y, rudder,
// throttle); the result is the mask of the axes that answered.
int plat_joystick_read(int mask, int counts[4]);
int plat_joystick_buttons();       // bits 1..8 for buttons 1..4 held
