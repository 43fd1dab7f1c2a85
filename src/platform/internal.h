// State the pieces of the platform layer share among themselves; nothing above includes it.
#pragma once

#include <atomic>
#include <cstdint>

union SDL_Event;
struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace plat_internal {

constexpr int64_t UNITS_PER_SECOND = 1800;
constexpr int64_t UNITS_PER_TICK = 18;
constexpr int64_t UNITS_PER_RETRACE = 25;

// script.cpp
bool script_loaded();
bool script_load(const char* path);        // false: the reason is on standard error
void script_unload();                      // forgets every event, as before the first load
int script_deliver_due();                  // delivers due events, returns how many
bool script_next_event_tick(int64_t* tick);
void script_check_exhausted(int64_t tick);
[[noreturn]] void script_exhausted();

// clock.cpp
// True while the sound library's timer rests: its thread sleeps until a sound wakes it, and the
// readers of its counts make the calls that fall due.
extern std::atomic<bool> clock_timer_resting;
void clock_start();
void clock_set_virtual(bool on);
void clock_poll_idle();                    // a poll that found nothing: one unit
void clock_jump_to_tick(int64_t tick);
// Sleeps (real clock) or advances (virtual clock) until the clock reads `units`.
void clock_sleep_until(int64_t units);
// TORVANE_TICKS_PER_PASS, read once; a value outside 1..1000 ends the process with code 2.
int64_t clock_ticks_per_pass();
// Forgets the value read, so the next read takes the environment again (a test's child process
// that sets its own value after its parent had read one).
void clock_forget_ticks_per_pass();
// The clock as the process found it: real time, no pass seen, the variable above unread. Tests
// that run many starts in one process begin each from here.
void clock_restart();
// plat_timer_start with a rest: on the real clock the timer's thread asks `may_rest` after each
// tick and, on a yes, sleeps until timer_wake; it then makes the calls owed. `may_rest` runs on
// the timer's thread and must answer at once: while it runs no tick is made and none is caught up.
// On the virtual clock the ticks come with the clock and it never rests.
void timer_start(void (*routine)(), int hz, bool (*may_rest)());
// Wakes a resting timer; asked while it runs, its next question whether to rest is answered anew.
void timer_wake();

// sdl_library.cpp
// SDL starts with these systems when the program first calls it, not now.
void sdl_start_when_needed(uint32_t systems);
bool sdl_open();                           // SDL has been called, so it holds events and state
// While one lives, what SDL and the libraries it loads write on standard error goes nowhere: as
// they look for a display or a sound device they complain of every one missing, and the player
// reads only the program's own lines. Only around calls of the main thread while no other thread
// of ours writes there.
class library_stderr_muted {
public:
    library_stderr_muted();
    ~library_stderr_muted();
    library_stderr_muted(const library_stderr_muted&) = delete;
    library_stderr_muted& operator=(const library_stderr_muted&) = delete;

private:
    int saved_;
};
// SDL's audio for one more user, each start matched by a stop; false when no driver starts. SDL
// keeps its drivers' threads (a hot-plug watch that wakes every second) while any user holds it.
// SDL counts its users without a lock: every start and stop, and every open and close of a
// device, is made on the main thread, where the program's other calls of SDL are made.
bool sdl_audio_start();
void sdl_audio_stop();

// audio.cpp
// At the main thread's event pump, and as that thread asks for a sound: the mixer's device closes
// once its timer rests for the silence, and opens again for the next sound (a device that would
// not open is tried again a while later). Nothing to do costs one atomic read.
void audio_pump();

// core.cpp
// TORVANE_HEADLESS as the platform's start read it: nothing is shown or heard.
extern bool core_headless;
void pump_events();                        // window events only, read from the window system
void dispatch_event(const SDL_Event& event);
void request_close();
void run_close_if_requested();
void poll_input();                         // a poll of the keyboard or the mouse
void poll_port();                          // a read of the game port: due events, no time
void wait_for_input();                     // one step of a blocking wait for input
void wait_for_event_until(int64_t deadline_units);   // the window says something, or the time is up
// TORVANE_TRACE_SLOTS: a comma-separated list of slots 0 to TRACE_SLOT_LAST; false when the
// text does not parse or a slot is out of range. An empty text is an empty list.
constexpr int TRACE_SLOT_LAST = 170;
bool trace_slots_parse(const char* text, int* slots, int capacity, int* count);

// keyboard.cpp
void keyboard_event(const SDL_Event& event);
void keyboard_typematic();
bool keyboard_repeating();
void keyboard_init_locks(bool num_lock);

// mouse.cpp
void mouse_event(const SDL_Event& event);
void mouse_script_move(int x, int y);
void mouse_script_button(int button_bit, bool down);

// joystick.cpp
void joystick_open_all();
void joystick_script_axis(int axis_bit, int count);
void joystick_script_button(int number, bool down);

// display.cpp
// Where the 640 by 480 picture stands in a window: the largest whole scale that fits (at least
// 1) and the window pixel of its top left corner, centred (negative in a window too small for it).
struct display_fit_record {
    int scale, x, y;
    bool operator==(const display_fit_record&) const = default;
};
display_fit_record display_fit_for(int window_w, int window_h);
// The picture's place in the main window as last presented; scale 1 at (0, 0) without a window.
display_fit_record display_fit();
// A window pixel as the screen pixel under it, kept on the screen, and back (its top left pixel).
void display_window_to_screen(const display_fit_record& fit, int wx, int wy, int* x, int* y);
void display_screen_to_window(const display_fit_record& fit, int x, int y, int* wx, int* wy);
// Opens the main window `scale` times 640 by 480, drawn through its own surface: no 3D driver stack
// is loaded for it. Headless runs open none; tests and benchmarks open one on SDL's dummy driver.
bool display_open_window(int scale);
SDL_Window* display_window();
// Alt+Enter: full screen on the desktop and back to the window's own size, centred.
void display_toggle_fullscreen();
// Converts display memory through the palette into the window's surface at the fit's scale, in
// one pass, and updates the window: rows [changed_first, changed_end) of the picture, or all of
// it when the surface is new, the picture moved or it goes through the shadow surface.
void display_show_in_window(int changed_first, int changed_end);
void display_event(const SDL_Event& event);
void display_present_if_due();
// The end of a pass of the flight loop: the retrace wait unless the pass waited for one already,
// then the frame presented if it changed.
void display_pass_end();
bool display_dump_named(const char* name);
// Destroys what is there of a window, its renderer and its texture, and forgets them.
void destroy_window(SDL_Window*& window, SDL_Renderer*& renderer, SDL_Texture*& texture);
// An 8-bit BMP from one byte a pixel, top row first, with `colours` palette entries (r, g, b).
bool write_bmp8(const char* path, int width, int height, const uint8_t* rgb, int colours, const uint8_t* pixels);

// mono.cpp
// True when the event is one of the monochrome window's own; it has then been handled.
bool mono_window_event(const SDL_Event& event);
bool mono_owns_window(uint32_t window_id);
// Presents the monitor's picture if a mode write or a change of the shown page came since the last.
void mono_present_if_changed();

}  // namespace plat_internal
