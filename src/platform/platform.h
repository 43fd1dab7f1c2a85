// The platform layer: the machine the program was written for, rebuilt on SDL2 and POSIX.
#pragma once

#include "platform/tick_count.h"

#include <cstddef>
#include <cstdint>

// ---- start-up, events and the hooks for tests -------------------------------------------

// Starts SDL (dummy drivers when TORVANE_HEADLESS=1) and loads the input script named by
// TORVANE_INPUT_SCRIPT. A script that cannot be read or is out of order ends the process.
// Without TORVANE_HEADLESS and without a display to show a window on, it prints
// PLAT_NO_DISPLAY_TEXT on standard error and ends the process with code 1. The line offers only
// what a player can use: headless, nothing answers the opening pictures but a script.
void plat_init();
bool plat_headless();
inline constexpr const char* PLAT_NO_DISPLAY_TEXT =
    "torvane: no display to open a window on: start it in a desktop session, or over ssh -X from one "
    "(TORVANE_HEADLESS=1 is only for tests and runs scripted with TORVANE_INPUT_SCRIPT)";
// Said once on standard error when a run without a window and without a script first waits for
// a key: nothing can press one there, and the run would otherwise sit silent.
inline constexpr const char* PLAT_HEADLESS_WAIT_TEXT =
    "torvane: waiting for a key, which without a window (TORVANE_HEADLESS=1) only an input script "
    "(TORVANE_INPUT_SCRIPT) can press: Ctrl+C ends the game";
// False for SDL's video drivers that show nothing to anyone (no driver at all, "dummy", "offscreen").
bool plat_video_driver_shows(const char* driver);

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
// TORVANE_TRACE_SLOTS, read once by plat_init (a list that does not parse, or that names a
// slot outside 0 to 170, ends the process there with code 2): the slots each trace line ends with.
int plat_hook_trace_slot_count();
const int* plat_hook_trace_slots();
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
// another thread when the clock is real, so it must only touch atomic counters. The sound
// library's timer rests while nothing sounds (plat_audio_timer_start): its thread sleeps, and the
// calls the clock owes it are made when a count it keeps is read (plat_timer_catch_up, through
// plat_tick_count) or when it wakes, so the counts never fall behind the clock.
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
// Each directory is read once and its names kept until its modification time changes.
// False when a directory's names show the path is not there, so no look at the file can find it.
bool plat_match_path_case(const char* path, char* out, size_t out_size);
// Directories read by plat_match_path_case since start (for tests and benchmarks).
int64_t plat_directory_reads();
// Between a hold and its release, plat_match_path_case looks at each directory once and takes it
// as it was for the rest of the hold: for a burst of reads (a flight's models and textures) from
// folders nothing writes to meanwhile. Holds nest.
void plat_hold_listings(bool hold);
// A hold for the life of the object.
struct plat_listings_held {
    plat_listings_held() { plat_hold_listings(true); }
    ~plat_listings_held() { plat_hold_listings(false); }
    plat_listings_held(const plat_listings_held&) = delete;
    plat_listings_held& operator=(const plat_listings_held&) = delete;
};

// ---- display ----------------------------------------------------------------------------

constexpr int PLAT_SCREEN_W = 640;
constexpr int PLAT_SCREEN_H = 480;

bool plat_display_open();          // the 640 by 480 256-colour mode
void plat_display_close();         // back to "text mode": the window closes
// 640 x 480 bytes, persistent. Each call hands the memory out for writing until the next
// retrace: the display compares with what it shows only memory handed out since it last looked,
// so a pointer kept across a retrace must be asked for again before it is written through.
uint8_t* plat_display_memory();
void plat_dac_write(int first, int count, const uint8_t* rgb6);
void plat_dac_read(int first, int count, uint8_t* rgb6);
// Sleeps to the next 1/72 s retrace boundary (virtual: advances 1/72 s) and presents the frame
// if display memory or the palette changed since the last present, or the window needs it.
void plat_wait_retrace();
// The same wait for a caller that has written nothing to display memory since the frame it last
// waited on was presented: the memory is not compared, the window is redrawn only when the palette
// changed or the window needs it.
void plat_wait_retrace_unchanged();
void plat_display_present();       // presents at once, changed or not
// Frames presented so far, counted without a window too.
int64_t plat_display_present_count();
// Writes the frame as presented, with its palette, as an 8-bit BMP.
bool plat_display_dump(const char* path);

// ---- monochrome adapter ------------------------------------------------------------------

// A Hercules-compatible card: index and data ports of its CRT controller (0x3B4, 0x3B5), mode
// control (0x3B8: bit 1 graphics, bit 3 video on, bit 7 shows page 1), configuration (0x3BF:
// bit 0 allows graphics, bit 1 the second page), and two pages of 720 by 348 pixels, one bit
// each, standing for the memory at 0xB0000 and 0xB8000. The card answers only when
// TORVANE_MONO=1; without it a port read gives 0xFF and nothing is ever shown. Once a probe
// has read back what it wrote to register 15, the shown page appears in a second window (none
// when headless), presented with the main window and only when it changed.
constexpr int PLAT_MONO_W = 720;
constexpr int PLAT_MONO_H = 348;
constexpr int PLAT_MONO_PAGE_BYTES = 32768;
constexpr uint32_t PLAT_MONO_PAGE_0 = 0xB0000;
constexpr uint32_t PLAT_MONO_PAGE_1 = 0xB8000;

void plat_port_out(uint16_t port, uint8_t value);
uint8_t plat_port_in(uint16_t port);
// The page at a physical address, PLAT_MONO_PAGE_BYTES long; nullptr for any other address.
uint8_t* plat_mono_page(uint32_t address);
int plat_mono_shown_page();        // 0 or 1
bool plat_mono_video_on();         // graphics mode with video on: a page is shown
bool plat_mono_found();            // a probe found the card
// Pictures presented so far, counted without a window too.
int64_t plat_mono_present_count();
// Writes what the monitor shows as an 8-bit BMP of 720 by 348 with two colours, 0 dark and 1 lit.
bool plat_mono_dump(const char* path);
// For tests: the port writes since the last reset, oldest first (the first 256 are kept).
int plat_port_writes(uint16_t* ports, uint8_t* values, int capacity);
// For tests: the card as at power-on, its pages zero and its port log empty.
void plat_mono_reset();

// ---- PC speaker ---------------------------------------------------------------------------

// Sounds a square wave of the frequency until the next call; 0 silences it.
void plat_speaker_tone(int hz);
int plat_speaker_frequency();      // what it sounds now, 0 for silence

// ---- sound library: samples mixed in software on four voices ----------------------------

constexpr int PLAT_AUDIO_VOICES = 4;
constexpr int PLAT_AUDIO_CHANNELS = 32;          // logical channels a program may bind
constexpr int PLAT_AUDIO_SAMPLES_MAX = 384;      // sample numbers 1 to 384
constexpr int PLAT_AUDIO_DEVICE_MIX = 16;        // the one device: the software mixer
constexpr int32_t PLAT_AUDIO_PERIOD_CLOCK = 3579968;   // pitch in Hz = clock / period
constexpr int PLAT_AUDIO_VOLUME_MAX = 64;
constexpr int PLAT_AUDIO_TAIL = 1024;            // bytes after a sample's data, see below
constexpr int PLAT_AUDIO_RATES[5] = {8000, 12000, 16000, 22000, 44000};

// A sample in the pool: this header, `length` signed 8-bit samples, then PLAT_AUDIO_TAIL bytes
// that repeat the loop (or the first sample), so the mixer reads past the end without checks.
struct plat_sample_record {
    char tag[4];
    int32_t length;
    int32_t loop_start;      // equal to length when the sample does not loop
    int32_t reserved[3];
    int8_t* data() { return reinterpret_cast<int8_t*>(this + 1); }
    const int8_t* data() const { return reinterpret_cast<const int8_t*>(this + 1); }
};
static_assert(sizeof(plat_sample_record) + PLAT_AUDIO_TAIL == 1048);

// The mixing rate by index (0 to 4: 8000 to 44000 Hz), the output buffers a second and the
// voices; takes effect at the next open.
void plat_audio_setup(int rate_index, int buffers_per_second, int voices);
int plat_audio_rate();
// Opens the devices of the mask; the result is the mask of those that failed (0: all open).
// The mixer always opens: through SDL audio, or rendering into memory when there is no device,
// when headless and whenever the clock is virtual (then TORVANE_AUDIO_CAPTURE repeats exactly).
int plat_audio_open(int mask);
void plat_audio_close();
bool plat_audio_is_open();
bool plat_audio_renders_to_memory();
// The open mixer is heard: through a sound device, or into memory that stands for one (headless,
// or with TORVANE_AUDIO_CAPTURE). False for a run in a window where no device opened: its mix
// runs on into memory that nobody hears.
bool plat_audio_heard();
// Binds a logical channel to a voice of an open device.
void plat_audio_bind(int channel, int device, int voice);
// Calls the routine `hz` times a second (the platform timer); when the mix renders into memory
// each call also mixes the time up to the next call.
void plat_audio_timer_start(void (*routine)(), int hz);
void plat_audio_timer_stop();
// Sample 0 is silence. Volume 0 to 64; pitch = PLAT_AUDIO_PERIOD_CLOCK / period Hz.
void plat_audio_play(int channel, int sample, int volume, int period);
void plat_audio_set_period(int channel, int period);
void plat_audio_set_volume(int channel, int volume);
// Milliseconds sample n plays once at the period (0 for a sample not loaded).
int32_t plat_audio_play_time_ms(int sample, int period);
// What the mixing thread reads changes only between lock and unlock (the library's
// "interrupts disabled"); the lock may be taken again by the thread holding it.
void plat_audio_lock();
void plat_audio_unlock();

// Sample memory: one block handed over, taken piece by piece and never returned piecemeal.
// Handing a new block over forgets every sample of the old one.
void plat_audio_set_pool(void* memory, size_t size);
void* plat_audio_pool_take(size_t size, const char* tag);   // nullptr when it does not fit
size_t plat_audio_pool_size();
size_t plat_audio_pool_used(const char* tag);               // nullptr: all tags
void plat_audio_set_sample(int number, plat_sample_record* record);
const plat_sample_record* plat_audio_sample(int number);

// Mixes the next count samples at the mixing rate into out, as the device would hear them.
void plat_audio_render(int16_t* out, int count);
// The last samples rendered into memory (at most a second), oldest first; the result is how
// many were copied.
int plat_audio_recent(int16_t* out, int count);

// ---- keyboard: the BIOS buffer ------------------------------------------------------------

constexpr int PLAT_KEY_BUFFER_SIZE = 16;

bool plat_key_available();         // polls; true when a key word waits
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
// Screen pixels the pointer moves for one pixel of the hand's motion, across and down. At 1 the
// pointer follows the system's; below it the pointer moves more slowly, for fine pointing.
void plat_mouse_set_speed(float scale_x, float scale_y);

// ---- game port --------------------------------------------------------------------------

enum plat_axis { PLAT_AXIS_STICK_X = 1, PLAT_AXIS_STICK_Y = 2, PLAT_AXIS_RUDDER = 4, PLAT_AXIS_THROTTLE = 8 };
// Reads the axes of the mask as raw counts 1..1001 into counts[0..3] (x, y, rudder,
// throttle); the result is the mask of the axes that answered.
int plat_joystick_read(int mask, int counts[4]);
int plat_joystick_buttons();       // bits 1..8 for buttons 1..4 held
