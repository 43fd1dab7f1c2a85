// SDL, opened when the program first calls it rather than by the loader before main: a run
// without a window (headless) then never maps SDL and the fifty-odd libraries it brings.
// Every SDL entry the platform layer calls is defined here and hands the call on to SDL's own.
#include "platform/internal.h"

#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// Null until the first SDL call opens the library; sdl_open reports this state.
void* g_library = nullptr;
// Makes open_library run one time even when SDL calls begin on several threads.
std::once_flag g_opened;
uint32_t g_pending_systems = 0;   // a start put off until SDL is first needed
bool g_start_pending = false;
// Kept open for the life of the process so the quiet handler stays installed.
void* g_alsa = nullptr;

void SDLCALL discard_sdl_log(void*, int, SDL_LogPriority, const char*) {}

// Has the variadic signature ALSA's error handler takes, so it can be passed to
// snd_lib_error_set_handler.
extern "C" void discard_alsa_error(const char*, int, const char*, int, const char*, ...) {}

// ALSA reports each card and configuration it misses through its own error handler, which
// prints; SDL loads it by name when it looks for a sound device. Loaded first and kept loaded,
// the library keeps the handler set here whenever SDL loads it again.
void quiet_alsa() {
    // Runs at most once per process. Without the ALSA library, or without that symbol, it does
    // nothing and ALSA's own handler stays.
    if (g_alsa != nullptr) return;
    g_alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (g_alsa == nullptr) return;
    using set_handler = int (*)(void (*)(const char*, int, const char*, int, const char*, ...));
    if (auto set = reinterpret_cast<set_handler>(dlsym(g_alsa, "snd_lib_error_set_handler"))) set(discard_alsa_error);
}

void open_library() {
    // Tries the versioned library name first, then the unversioned one.
    for (const char* name : {"libSDL2-2.0.so.0", "libSDL2.so"}) {
        g_library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (g_library != nullptr) break;
    }
    // When no name opens, the process exits with status 1, giving dlerror's text.
    if (g_library == nullptr) {
        std::fprintf(stderr, "torvane: SDL cannot start: %s\n", dlerror());
        std::exit(1);
    }
    // SDL's log speaks to developers (its drivers' warnings); the player reads the program's own lines.
    using set_output = void (*)(SDL_LogOutputFunction, void*);
    if (auto set = reinterpret_cast<set_output>(dlsym(g_library, "SDL_LogSetOutputFunction"))) set(discard_sdl_log, nullptr);
    // A start recorded by sdl_start_when_needed runs here with its saved flags, and its result is
    // not checked. SDL_Init is looked up directly because calling the SDL_Init entry from here
    // would enter call_once again on the flag being run.
    if (g_start_pending) {
        g_start_pending = false;
        auto start = reinterpret_cast<int (*)(Uint32)>(dlsym(g_library, "SDL_Init"));
        if (start != nullptr) start(g_pending_systems);
    }
}

// Every SDL entry resolves its target through here. The first call opens the library, and a
// missing symbol ends the process with status 1.
void* entry(const char* name) {
    std::call_once(g_opened, open_library);
    void* f = dlsym(g_library, name);
    if (f == nullptr) {
        std::fprintf(stderr, "torvane: SDL cannot start: %s is missing\n", name);
        std::exit(1);
    }
    return f;
}

}  // namespace

namespace plat_internal {

// Only records the flags. If SDL is already open, open_library has run and the recorded start
// never happens.
void sdl_start_when_needed(uint32_t systems) {
    g_pending_systems = systems;
    g_start_pending = true;
}

// Does not open SDL itself; it is true only after some SDL call has opened it.
bool sdl_open() { return g_library != nullptr; }

// Flushes first so buffered messages still reach the real stderr, then points descriptor 2 at
// /dev/null for the object's lifetime. If either dup or open fails, stderr is left as it was.
library_stderr_muted::library_stderr_muted() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && sink >= 0) dup2(sink, STDERR_FILENO);
    if (sink >= 0) close(sink);
}

library_stderr_muted::~library_stderr_muted() {
    // Restores only when the saved copy was made, then closes that copy.
    if (saved_ < 0) return;
    dup2(saved_, STDERR_FILENO);
    close(saved_);
}

// ALSA is quieted before SDL's audio init, because that init is where SDL loads it. Returns true
// when SDL_InitSubSystem returns 0.
bool sdl_audio_start() {
    quiet_alsa();
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

void sdl_audio_stop() { SDL_QuitSubSystem(SDL_INIT_AUDIO); }

}  // namespace plat_internal

// Each entry looks its target up once.
#define SDL_ENTRY(ret, name, params, args)                                              \
    extern "C" ret name params {                                                        \
        static const auto target = reinterpret_cast<ret(SDLCALL*) params>(entry(#name)); \
        return target args;                                                             \
    }

// Each wrapper is a C function with SDL's own name, so the platform's SDL calls bind here instead
// of to the library. The static target is resolved on the first call of that wrapper, and any
// first wrapper call opens SDL through entry.
SDL_ENTRY(int, SDL_Init, (Uint32 flags), (flags))
SDL_ENTRY(int, SDL_InitSubSystem, (Uint32 flags), (flags))
SDL_ENTRY(void, SDL_QuitSubSystem, (Uint32 flags), (flags))
SDL_ENTRY(Uint32, SDL_WasInit, (Uint32 flags), (flags))
SDL_ENTRY(const char*, SDL_GetError, (void), ())
SDL_ENTRY(SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value))
SDL_ENTRY(void, SDL_Delay, (Uint32 ms), (ms))
SDL_ENTRY(const char*, SDL_GetCurrentVideoDriver, (void), ())
SDL_ENTRY(int, SDL_GetNumVideoDisplays, (void), ())
SDL_ENTRY(int, SDL_GetDesktopDisplayMode, (int display, SDL_DisplayMode* mode), (display, mode))
SDL_ENTRY(int, SDL_GetDisplayBounds, (int display, SDL_Rect* rect), (display, rect))
SDL_ENTRY(SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),
          (title, x, y, w, h, flags))
SDL_ENTRY(void, SDL_DestroyWindow, (SDL_Window* window), (window))
SDL_ENTRY(Uint32, SDL_GetWindowID, (SDL_Window* window), (window))
SDL_ENTRY(int, SDL_GetWindowDisplayIndex, (SDL_Window* window), (window))
SDL_ENTRY(int, SDL_GetWindowBordersSize, (SDL_Window* window, int* top, int* left, int* bottom, int* right),
          (window, top, left, bottom, right))
SDL_ENTRY(void, SDL_SetWindowSize, (SDL_Window* window, int w, int h), (window, w, h))
SDL_ENTRY(void, SDL_SetWindowPosition, (SDL_Window* window, int x, int y), (window, x, y))
SDL_ENTRY(int, SDL_SetWindowFullscreen, (SDL_Window* window, Uint32 flags), (window, flags))
SDL_ENTRY(void, SDL_SetWindowBordered, (SDL_Window* window, SDL_bool bordered), (window, bordered))
SDL_ENTRY(void, SDL_RaiseWindow, (SDL_Window* window), (window))
SDL_ENTRY(SDL_Surface*, SDL_GetWindowSurface, (SDL_Window* window), (window))
SDL_ENTRY(int, SDL_UpdateWindowSurface, (SDL_Window* window), (window))
SDL_ENTRY(int, SDL_UpdateWindowSurfaceRects, (SDL_Window* window, const SDL_Rect* rects, int count),
          (window, rects, count))
SDL_ENTRY(SDL_Window*, SDL_GetKeyboardFocus, (void), ())
SDL_ENTRY(SDL_Window*, SDL_GetMouseFocus, (void), ())
SDL_ENTRY(SDL_Keymod, SDL_GetModState, (void), ())
SDL_ENTRY(void, SDL_WarpMouseInWindow, (SDL_Window* window, int x, int y), (window, x, y))
SDL_ENTRY(int, SDL_SetRelativeMouseMode, (SDL_bool enabled), (enabled))
SDL_ENTRY(int, SDL_ShowCursor, (int toggle), (toggle))
SDL_ENTRY(void, SDL_PumpEvents, (void), ())
SDL_ENTRY(int, SDL_PeepEvents, (SDL_Event* events, int count, SDL_eventaction action, Uint32 first, Uint32 last),
          (events, count, action, first, last))
SDL_ENTRY(int, SDL_PushEvent, (SDL_Event* event), (event))
SDL_ENTRY(int, SDL_WaitEventTimeout, (SDL_Event* event, int timeout), (event, timeout))
SDL_ENTRY(Uint32, SDL_MapRGB, (const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b), (format, r, g, b))
SDL_ENTRY(int, SDL_FillRect, (SDL_Surface* dst, const SDL_Rect* rect, Uint32 color), (dst, rect, color))
SDL_ENTRY(int, SDL_LockSurface, (SDL_Surface* surface), (surface))
SDL_ENTRY(void, SDL_UnlockSurface, (SDL_Surface* surface), (surface))
SDL_ENTRY(void, SDL_FreeSurface, (SDL_Surface* surface), (surface))
SDL_ENTRY(SDL_Surface*, SDL_CreateRGBSurfaceWithFormat, (Uint32 flags, int width, int height, int depth, Uint32 format),
          (flags, width, height, depth, format))
SDL_ENTRY(int, SDL_UpperBlitScaled, (SDL_Surface* src, const SDL_Rect* srcrect, SDL_Surface* dst, SDL_Rect* dstrect),
          (src, srcrect, dst, dstrect))
SDL_ENTRY(SDL_Renderer*, SDL_CreateRenderer, (SDL_Window* window, int index, Uint32 flags), (window, index, flags))
SDL_ENTRY(void, SDL_DestroyRenderer, (SDL_Renderer* renderer), (renderer))
SDL_ENTRY(int, SDL_RenderSetLogicalSize, (SDL_Renderer* renderer, int w, int h), (renderer, w, h))
SDL_ENTRY(int, SDL_SetRenderDrawColor, (SDL_Renderer* renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a), (renderer, r, g, b, a))
SDL_ENTRY(int, SDL_RenderClear, (SDL_Renderer* renderer), (renderer))
SDL_ENTRY(int, SDL_RenderCopy, (SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* srcrect, const SDL_Rect* dstrect),
          (renderer, texture, srcrect, dstrect))
SDL_ENTRY(void, SDL_RenderPresent, (SDL_Renderer* renderer), (renderer))
SDL_ENTRY(SDL_Texture*, SDL_CreateTexture, (SDL_Renderer* renderer, Uint32 format, int access, int w, int h),
          (renderer, format, access, w, h))
SDL_ENTRY(void, SDL_DestroyTexture, (SDL_Texture* texture), (texture))
SDL_ENTRY(int, SDL_SetTextureScaleMode, (SDL_Texture* texture, SDL_ScaleMode mode), (texture, mode))
SDL_ENTRY(int, SDL_LockTexture, (SDL_Texture* texture, const SDL_Rect* rect, void** pixels, int* pitch),
          (texture, rect, pixels, pitch))
SDL_ENTRY(void, SDL_UnlockTexture, (SDL_Texture* texture), (texture))
SDL_ENTRY(SDL_AudioDeviceID, SDL_OpenAudioDevice,
          (const char* device, int iscapture, const SDL_AudioSpec* desired, SDL_AudioSpec* obtained, int allowed_changes),
          (device, iscapture, desired, obtained, allowed_changes))
SDL_ENTRY(void, SDL_PauseAudioDevice, (SDL_AudioDeviceID dev, int pause_on), (dev, pause_on))
SDL_ENTRY(void, SDL_CloseAudioDevice, (SDL_AudioDeviceID dev), (dev))
SDL_ENTRY(int, SDL_NumJoysticks, (void), ())
SDL_ENTRY(SDL_Joystick*, SDL_JoystickOpen, (int device_index), (device_index))
SDL_ENTRY(void, SDL_JoystickUpdate, (void), ())
SDL_ENTRY(int, SDL_JoystickNumAxes, (SDL_Joystick* joystick), (joystick))
SDL_ENTRY(int, SDL_JoystickNumButtons, (SDL_Joystick* joystick), (joystick))
SDL_ENTRY(Sint16, SDL_JoystickGetAxis, (SDL_Joystick* joystick, int axis), (joystick, axis))
SDL_ENTRY(Uint8, SDL_JoystickGetButton, (SDL_Joystick* joystick, int button), (joystick, button))
