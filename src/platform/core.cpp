// Platform start-up, the event pump, closing the window and the environment hooks.
#include "platform/internal.h"
#include "platform/platform.h"

#include <SDL.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace plat_internal;

namespace {

bool g_initialised = false;
void (*g_close_handler)() = nullptr;
bool g_close_requested = false;
bool g_closing = false;
volatile std::sig_atomic_t g_break_signal = 0;
constexpr int TRACE_SLOTS_MAX = 1024;
int g_trace_slots[TRACE_SLOTS_MAX];
int g_trace_slot_count = 0;

using steady = std::chrono::steady_clock;
steady::time_point g_last_pump{};
// Reading the window system's events costs calls into it; within one retrace of the last read a
// poll takes only what is queued already, so a loop that polls several times a pass (the Control
// Center's, the flight's) asks the window system once.
constexpr auto POLL_PUMP_INTERVAL = std::chrono::microseconds(1000000 / 72);

bool g_trace_read = false;
const char* g_trace = nullptr;

bool env_is_one(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && std::strcmp(v, "1") == 0;
}

// Headless, SDL is opened only if something calls it (a test's own events): until then it has
// nothing to say and is left unloaded.
bool sdl_in_use() { return !core_headless || sdl_open(); }

void drain_events() {
    if (!sdl_in_use()) return;
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) dispatch_event(event);
}

void pump_events_for_poll() {
    audio_pump();
    if (!g_initialised) return;
    if (steady::now() - g_last_pump < POLL_PUMP_INTERVAL) {
        drain_events();
        return;
    }
    pump_events();
}

extern "C" void on_break_signal(int) { g_break_signal = 1; }

}  // namespace

namespace plat_internal {

bool core_headless = false;

bool trace_slots_parse(const char* text, int* slots, int capacity, int* count) {
    *count = 0;
    if (text == nullptr || *text == '\0') return true;
    const char* p = text;
    for (;;) {
        if (*p < '0' || *p > '9') return false;
        int slot = 0;
        while (*p >= '0' && *p <= '9') {
            slot = slot * 10 + (*p - '0');
            if (slot > TRACE_SLOT_LAST) return false;
            ++p;
        }
        if (*count >= capacity) return false;
        slots[(*count)++] = slot;
        if (*p == '\0') return true;
        if (*p != ',') return false;
        ++p;
    }
}

void request_close() { g_close_requested = true; }

void run_close_if_requested() {
    if (g_break_signal) g_close_requested = true;
    if (!g_close_requested || g_closing) return;
    g_closing = true;
    if (g_close_handler != nullptr) g_close_handler();
    std::exit(0);
}

void dispatch_event(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT:
        request_close();
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        keyboard_event(event);
        break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // The pointer lives on the main screen; the monitor's window only shows.
        if (!mono_owns_window(event.type == SDL_MOUSEMOTION ? event.motion.windowID : event.button.windowID))
            mouse_event(event);
        break;
    case SDL_WINDOWEVENT:
        display_event(event);
        break;
    default:
        break;
    }
}

void pump_events() {
    audio_pump();
    if (!g_initialised || !sdl_in_use()) return;
    g_last_pump = steady::now();
    SDL_PumpEvents();
    drain_events();
}

void poll_input() {
    pump_events_for_poll();
    int delivered = script_deliver_due();
    keyboard_typematic();
    run_close_if_requested();
    display_present_if_due();
    if (delivered == 0) clock_poll_idle();
}

// The port delivers what is due like the other devices, but its reads are not the idle
// polls that move the clock on.
void poll_port() {
    pump_events_for_poll();
    script_deliver_due();
    run_close_if_requested();
}

void wait_for_input() {
    if (plat_virtual_clock()) {
        int64_t next = 0;
        if (!script_next_event_tick(&next)) script_exhausted();
        int64_t now = plat_ticks();
        // A held key repeats while we wait, so time moves in single ticks then.
        clock_jump_to_tick(next > now ? (keyboard_repeating() ? now + 1 : next) : now);
        return;
    }
    if (!g_initialised) {
        if (sdl_in_use())
            SDL_Delay(2);
        else
            clock_sleep_until(plat_time_units() + UNITS_PER_SECOND / 500);
        return;
    }
    static bool said_no_key_can_come = false;
    if (core_headless && !said_no_key_can_come) {
        std::fprintf(stderr, "%s\n", PLAT_HEADLESS_WAIT_TEXT);
        said_no_key_can_come = true;
    }
    // Sleep until the window has something to say, waking at each retrace so the picture and
    // a held key's repeat stay on time.
    int64_t units = plat_time_units();
    int64_t next_retrace = (units / UNITS_PER_RETRACE + 1) * UNITS_PER_RETRACE;
    int ms = static_cast<int>((next_retrace - units) * 1000 / UNITS_PER_SECOND) + 1;
    if (!sdl_in_use()) {
        clock_sleep_until(next_retrace);
        return;
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, ms)) dispatch_event(event);
    pump_events();
}

void wait_for_event_until(int64_t deadline_units) {
    int64_t units = plat_time_units();
    if (units >= deadline_units) return;
    SDL_Event event;
    int ms = static_cast<int>((deadline_units - units) * 1000 / UNITS_PER_SECOND) + 1;
    if (SDL_WaitEventTimeout(&event, ms)) dispatch_event(event);
}

}  // namespace plat_internal

void plat_init() {
    if (g_initialised) return;
    core_headless = env_is_one("TORVANE_HEADLESS");
    if (core_headless) {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    const char* slots = std::getenv("TORVANE_TRACE_SLOTS");
    if (!trace_slots_parse(slots, g_trace_slots, TRACE_SLOTS_MAX, &g_trace_slot_count)) {
        std::fprintf(stderr, "torvane: TORVANE_TRACE_SLOTS must list world slots 0 to %d, separated by commas: %s\n",
                     TRACE_SLOT_LAST, slots);
        std::exit(2);
    }
    clock_start();
    const char* script = std::getenv("TORVANE_INPUT_SCRIPT");
    bool scripted = script != nullptr && *script != '\0';
    if (scripted) {
        clock_set_virtual(true);
        if (!script_load(script)) std::exit(2);
    }
    // The hooks are read once, here, so a bad value is refused before anything is shown.
    clock_ticks_per_pass();
    plat_hook_trace();
    Uint32 systems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | (scripted ? 0 : SDL_INIT_JOYSTICK);
    // Without a display SDL starts anyway on a driver that draws nowhere, and the first picture
    // would then wait for a key nobody can press: end at once and say what is missing.
    // Headless nothing is shown or heard: SDL starts only if something calls it.
    bool started = true;
    if (core_headless) {
        sdl_start_when_needed(systems);
    } else {
        library_stderr_muted muted;
        started = SDL_Init(systems) == 0;
    }
    if (!core_headless && (!started || !plat_video_driver_shows(SDL_GetCurrentVideoDriver()))) {
        std::fprintf(stderr, "%s\n", PLAT_NO_DISPLAY_TEXT);
        std::exit(1);
    }
    if (!started) {
        std::fprintf(stderr, "torvane: SDL cannot start: %s\n", SDL_GetError());
        std::exit(1);
    }
    g_initialised = true;
    if (!scripted) joystick_open_all();
    keyboard_init_locks(!scripted && !core_headless && (SDL_GetModState() & KMOD_NUM) != 0);
}

bool plat_headless() { return core_headless; }

bool plat_video_driver_shows(const char* driver) {
    if (driver == nullptr || *driver == '\0') return false;
    return std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0;
}

void plat_set_close_handler(void (*handler)()) { g_close_handler = handler; }

void plat_catch_break_signals() {
    struct sigaction sa {};
    sa.sa_handler = on_break_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

void plat_pump() {
    pump_events();
    script_deliver_due();
    keyboard_typematic();
    run_close_if_requested();
    display_present_if_due();
}

bool plat_hook_fly() { return env_is_one("TORVANE_FLY"); }

bool plat_load_input_script(const char* path) {
    if (!script_loaded()) clock_set_virtual(true);
    return script_load(path);
}

const char* plat_hook_trace() {
    if (!g_trace_read) {
        g_trace_read = true;
        const char* v = std::getenv("TORVANE_TRACE");
        g_trace = v != nullptr && *v != '\0' ? v : nullptr;
    }
    return g_trace;
}

int plat_hook_trace_slot_count() { return g_trace_slot_count; }
const int* plat_hook_trace_slots() { return g_trace_slots; }

bool plat_hook_mono() { return env_is_one("TORVANE_MONO"); }
