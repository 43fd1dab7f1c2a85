// The 640 by 480 256-colour display: display memory, the DAC palette, the retrace and the window.
#include "platform/internal.h"
#include "platform/platform.h"

#include <SDL.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace plat_internal;

namespace {

// The longest a still page sleeps between looks at its window when nothing is said to it.
constexpr int QUIET_WAIT_RETRACES = 9;

std::array<uint8_t, PLAT_SCREEN_W * PLAT_SCREEN_H> g_memory{};
std::array<uint8_t, 768> g_dac{};
// What the window shows: display memory and the palette as last presented. A still page then
// costs a comparison at each retrace, not a conversion and a present.
std::array<uint8_t, PLAT_SCREEN_W * PLAT_SCREEN_H> g_shown{};
std::array<uint8_t, 768> g_shown_dac{};
// Display memory has been handed out for writing since it was last compared with what is shown.
// A fade that changes only the palette then costs no comparison of the whole screen at each step.
bool g_memory_handed_out = true;
bool g_must_present = true;         // opened, exposed or resized: draw whatever memory holds
int64_t g_present_count = 0;
int64_t g_last_check_units = -1000;
bool g_retrace_waited = false;      // since the last end of a flight pass
bool g_open = false;
bool g_fullscreen = false;
bool g_covering = false;            // full screen as a frameless window covering the display
int g_window_scale = 1;             // the window's own size, in whole multiples of the screen
SDL_Window* g_window = nullptr;
display_fit_record g_fit{1, 0, 0};  // where the picture was last drawn
bool g_clear_borders = true;        // the surface is new or the picture moved: paint it black first
// For window surfaces that are not 32 bits a pixel: the picture converted here, then blitted.
SDL_Surface* g_shadow = nullptr;

void put_u16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}

void put_u32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Writes source rows [first_row, end_row) and columns [first_col, end_col) of display memory, each
// pixel `scale` by `scale`, into 32-bit pixels whose (0, 0) is the picture's top left corner.
void convert_scaled(const uint32_t* colours, int scale, int first_col, int end_col, int first_row, int end_row,
                    uint8_t* dest, int pitch, int dest_x0, int dest_y0) {
    const size_t row_bytes = static_cast<size_t>(end_col - first_col) * static_cast<size_t>(scale) * 4;
    for (int y = first_row; y < end_row; ++y) {
        const uint8_t* src = g_memory.data() + y * PLAT_SCREEN_W;
        uint8_t* line = dest + static_cast<ptrdiff_t>(dest_y0 + y * scale) * pitch;
        auto* out = reinterpret_cast<uint32_t*>(line) + dest_x0 + first_col * scale;
        if (scale == 1) {
            for (int x = first_col; x < end_col; ++x) *out++ = colours[src[x]];
        } else if (scale == 2) {
            for (int x = first_col; x < end_col; ++x) {
                uint32_t c = colours[src[x]];
                out[0] = c;
                out[1] = c;
                out += 2;
            }
        } else {
            for (int x = first_col; x < end_col; ++x) {
                uint32_t c = colours[src[x]];
                for (int i = 0; i < scale; ++i) *out++ = c;
            }
        }
        uint8_t* first = line + static_cast<ptrdiff_t>(dest_x0 + first_col * scale) * 4;
        for (int i = 1; i < scale; ++i) std::memcpy(first + static_cast<ptrdiff_t>(i) * pitch, first, row_bytes);
    }
}

// The whole-number window size that fits the desktop, at most 2.
int desktop_scale() {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 1;
    int scale = std::min(mode.w / PLAT_SCREEN_W, (mode.h - 80) / PLAT_SCREEN_H);
    return std::clamp(scale, 1, 2);
}

// The screen and the copy of what is shown are written whole at the first picture: their pages
// are taken in one step rather than one fault at a time (where the kernel cannot, nothing changes).
void take_screen_pages() {
    static bool taken = false;
    if (taken) return;
    taken = true;
    for (uint8_t* block : {g_memory.data(), g_shown.data()}) {
        const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
        const uintptr_t from = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
        const uintptr_t to = (reinterpret_cast<uintptr_t>(block) + g_memory.size()) & ~(page - 1);
        if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_POPULATE_WRITE);
    }
}

// The rows [*first, *end) of display memory that hold every difference from what is shown; an
// empty band when there is none. The rows outside it are compared, the rows inside it not all.
void changed_rows(int* first, int* end) {
    auto same_row = [](int y) {
        const size_t at = static_cast<size_t>(y) * PLAT_SCREEN_W;
        return std::memcmp(g_memory.data() + at, g_shown.data() + at, PLAT_SCREEN_W) == 0;
    };
    int from = 0, to = PLAT_SCREEN_H;
    while (from < to && same_row(from)) ++from;
    while (to > from && same_row(to - 1)) --to;
    *first = from;
    *end = to;
}

// Counted without a window too, so headless runs show what a window would have cost.
void present_if_changed(bool memory_unchanged = false) {
    g_last_check_units = plat_time_units();
    if (!g_open) return;
    mono_present_if_changed();
    const bool same_dac = g_dac == g_shown_dac;
    if (!g_must_present && same_dac && memory_unchanged) return;
    int first = 0, end = 0;
    if (g_memory_handed_out) changed_rows(&first, &end);
    g_memory_handed_out = false;
    const bool same_memory = first >= end;
    if (!g_must_present && same_dac && same_memory) return;
    // A fade changes only the palette: the copy of memory is then only read, not written again.
    if (!same_memory) {
        const size_t at = static_cast<size_t>(first) * PLAT_SCREEN_W;
        std::memcpy(g_shown.data() + at, g_memory.data() + at, static_cast<size_t>(end - first) * PLAT_SCREEN_W);
    }
    // A new palette, or a window to draw again, takes every row; otherwise the rows that changed
    // are all the window needs (a flight's pass changes the view's rows, not the cockpit's).
    if (g_must_present || !same_dac) first = 0, end = PLAT_SCREEN_H;
    g_shown_dac = g_dac;
    g_must_present = false;
    ++g_present_count;
    display_show_in_window(first, end);
}

}  // namespace

namespace plat_internal {

display_fit_record display_fit_for(int window_w, int window_h) {
    int scale = std::max(1, std::min(window_w / PLAT_SCREEN_W, window_h / PLAT_SCREEN_H));
    return {scale, (window_w - PLAT_SCREEN_W * scale) / 2, (window_h - PLAT_SCREEN_H * scale) / 2};
}

display_fit_record display_fit() { return g_window != nullptr ? g_fit : display_fit_record{1, 0, 0}; }

void display_window_to_screen(const display_fit_record& fit, int wx, int wy, int* x, int* y) {
    // Floor division: a window pixel left of the picture must not round onto its first column.
    auto to_screen = [&](int w, int origin, int last) {
        int d = w - origin;
        int s = d >= 0 ? d / fit.scale : -((-d + fit.scale - 1) / fit.scale);
        return std::clamp(s, 0, last);
    };
    *x = to_screen(wx, fit.x, PLAT_SCREEN_W - 1);
    *y = to_screen(wy, fit.y, PLAT_SCREEN_H - 1);
}

void display_screen_to_window(const display_fit_record& fit, int x, int y, int* wx, int* wy) {
    *wx = fit.x + x * fit.scale;
    *wy = fit.y + y * fit.scale;
}

bool display_open_window(int scale) {
    if (g_window != nullptr) return true;
    // The window's surface must stay a plain framebuffer: left to itself SDL may back it with an
    // accelerated renderer, which loads the system's whole OpenGL stack for a 2D copy.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    g_window_scale = std::max(1, scale);
    g_window = SDL_CreateWindow("Torvane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                PLAT_SCREEN_W * g_window_scale, PLAT_SCREEN_H * g_window_scale, SDL_WINDOW_RESIZABLE);
    if (g_window == nullptr) return false;
    g_fullscreen = g_covering = false;
    g_fit = display_fit_for(PLAT_SCREEN_W * g_window_scale, PLAT_SCREEN_H * g_window_scale);
    g_clear_borders = true;
    g_must_present = true;
    return true;
}

SDL_Window* display_window() { return g_window; }

void display_toggle_fullscreen() {
    if (g_window == nullptr) return;
    if (!g_fullscreen) {
        SDL_Rect bounds;
        int display = SDL_GetWindowDisplayIndex(g_window);
        if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) return;
        // A window manager that frames the window also makes it full screen. Without one, the
        // system's full screen only tells the program the window grew: it stays where and as
        // large as it was, showing a corner of the picture. There the window itself is made
        // to cover the display, without its frame.
        int top = 0, left = 0, bottom = 0, right = 0;
        bool framed = SDL_GetWindowBordersSize(g_window, &top, &left, &bottom, &right) == 0 &&
                      (top | left | bottom | right) != 0;
        if (framed) {
            if (SDL_SetWindowFullscreen(g_window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return;
        } else {
            SDL_SetWindowBordered(g_window, SDL_FALSE);
            SDL_SetWindowPosition(g_window, bounds.x, bounds.y);
            SDL_SetWindowSize(g_window, bounds.w, bounds.h);
        }
        g_fullscreen = true;
        g_covering = !framed;
    } else {
        if (g_covering)
            SDL_SetWindowBordered(g_window, SDL_TRUE);
        else if (SDL_SetWindowFullscreen(g_window, 0) != 0)
            return;
        g_fullscreen = g_covering = false;
        // Without a window manager nothing gives the window its own size and place back.
        SDL_SetWindowSize(g_window, PLAT_SCREEN_W * g_window_scale, PLAT_SCREEN_H * g_window_scale);
        SDL_SetWindowPosition(g_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    g_clear_borders = true;
    g_must_present = true;
}

void display_show_in_window(int changed_first, int changed_end) {
    if (g_window == nullptr) return;
    // The size is read from the surface itself, whatever the window manager (or its absence) did.
    SDL_Surface* surface = SDL_GetWindowSurface(g_window);
    if (surface == nullptr) return;
    display_fit_record fit = display_fit_for(surface->w, surface->h);
    if (!(fit == g_fit)) g_clear_borders = true;
    g_fit = fit;
    const bool direct = surface->format->BytesPerPixel == 4;
    // Borders painted black cover the picture too, and the shadow surface is blitted whole.
    if (g_clear_borders || !direct) changed_first = 0, changed_end = PLAT_SCREEN_H;
    // The visible part of the picture that changed: all of it unless the window is smaller than
    // the screen or only some rows changed.
    const int first_col = std::max(0, (-fit.x + fit.scale - 1) / fit.scale);
    const int end_col = std::min(PLAT_SCREEN_W, (surface->w - fit.x) / fit.scale);
    const int first_row = std::max(changed_first, (-fit.y + fit.scale - 1) / fit.scale);
    const int end_row = std::min(changed_end, (surface->h - fit.y) / fit.scale);
    if (end_col <= first_col || end_row <= first_row) return;
    const SDL_PixelFormat* format = direct ? surface->format : nullptr;
    if (!direct && g_shadow == nullptr) {
        g_shadow = SDL_CreateRGBSurfaceWithFormat(0, PLAT_SCREEN_W, PLAT_SCREEN_H, 32, SDL_PIXELFORMAT_XRGB8888);
        if (g_shadow == nullptr) return;
    }
    if (!direct) format = g_shadow->format;
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = SDL_MapRGB(format, static_cast<Uint8>(g_dac[i * 3] * 4), static_cast<Uint8>(g_dac[i * 3 + 1] * 4),
                                static_cast<Uint8>(g_dac[i * 3 + 2] * 4));
    if (g_clear_borders) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    if (direct) {
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
        convert_scaled(colours, fit.scale, first_col, end_col, first_row, end_row, static_cast<uint8_t*>(surface->pixels),
                       surface->pitch, fit.x, fit.y);
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    } else {
        convert_scaled(colours, 1, 0, PLAT_SCREEN_W, 0, PLAT_SCREEN_H, static_cast<uint8_t*>(g_shadow->pixels),
                       g_shadow->pitch, 0, 0);
        SDL_Rect to{fit.x, fit.y, PLAT_SCREEN_W * fit.scale, PLAT_SCREEN_H * fit.scale};
        SDL_BlitScaled(g_shadow, nullptr, surface, &to);
    }
    if (g_clear_borders) {
        SDL_UpdateWindowSurface(g_window);
    } else {
        SDL_Rect picture{fit.x + first_col * fit.scale, fit.y + first_row * fit.scale,
                         (end_col - first_col) * fit.scale, (end_row - first_row) * fit.scale};
        SDL_UpdateWindowSurfaceRects(g_window, &picture, 1);
    }
    g_clear_borders = false;
}

void display_event(const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN) {
        display_toggle_fullscreen();
        return;
    }
    if (event.type != SDL_WINDOWEVENT || mono_window_event(event)) return;
    switch (event.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
        // With the monitor's window open, closing this one brings no quit event of its own.
        request_close();
        break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
        g_clear_borders = true;
        g_must_present = true;
        break;
    default:
        break;
    }
}

// Loops that poll without waiting for the retrace still see their changes shown, once a retrace.
void display_present_if_due() {
    if (!g_open || plat_virtual_clock()) return;
    if (plat_time_units() - g_last_check_units >= UNITS_PER_RETRACE) present_if_changed();
}

void display_pass_end() {
    if (!plat_virtual_clock() && !g_retrace_waited) {
        plat_wait_retrace();
    } else {
        plat_pump();
        present_if_changed();
    }
    g_retrace_waited = false;
}

bool display_dump_named(const char* name) {
    const char* dir = std::getenv("TORVANE_DUMP_DIR");
    std::string path = (dir != nullptr && *dir != '\0') ? std::string(dir) + "/" : std::string();
    path += name;
    bool ok = plat_display_dump((path + ".bmp").c_str());
    if (plat_hook_mono()) ok = plat_mono_dump((path + "-mono.bmp").c_str()) && ok;
    return ok;
}

void destroy_window(SDL_Window*& window, SDL_Renderer*& renderer, SDL_Texture*& texture) {
    if (texture != nullptr) SDL_DestroyTexture(texture);
    if (renderer != nullptr) SDL_DestroyRenderer(renderer);
    if (window != nullptr) SDL_DestroyWindow(window);
    texture = nullptr;
    renderer = nullptr;
    window = nullptr;
}

bool write_bmp8(const char* path, int width, int height, const uint8_t* rgb, int colours, const uint8_t* pixels) {
    std::string head;
    const uint32_t row_size = (static_cast<uint32_t>(width) + 3u) & ~3u;
    const uint32_t data_offset = 14 + 40 + static_cast<uint32_t>(colours) * 4;
    const uint32_t image_size = row_size * static_cast<uint32_t>(height);
    head.reserve(data_offset);
    head += "BM";
    put_u32(head, data_offset + image_size);
    put_u32(head, 0);
    put_u32(head, data_offset);
    put_u32(head, 40);
    put_u32(head, static_cast<uint32_t>(width));
    put_u32(head, static_cast<uint32_t>(height));
    put_u16(head, 1);
    put_u16(head, 8);
    put_u32(head, 0);
    put_u32(head, image_size);
    put_u32(head, 2835);
    put_u32(head, 2835);
    put_u32(head, static_cast<uint32_t>(colours));
    put_u32(head, 0);
    for (int i = 0; i < colours; ++i) {
        head.push_back(static_cast<char>(rgb[i * 3 + 2]));
        head.push_back(static_cast<char>(rgb[i * 3 + 1]));
        head.push_back(static_cast<char>(rgb[i * 3]));
        head.push_back(0);
    }
    // The rows go out bottom row first straight from the picture, gathered into one write: a dump
    // taken in the middle of a run costs no copy of the screen.
    static const uint8_t padding[4] = {};
    std::vector<iovec> parts;
    parts.reserve(static_cast<size_t>(height) * 2 + 1);
    parts.push_back({head.data(), head.size()});
    for (int y = height - 1; y >= 0; --y) {
        parts.push_back({const_cast<uint8_t*>(pixels + static_cast<size_t>(y) * static_cast<size_t>(width)), static_cast<size_t>(width)});
        if (row_size > static_cast<uint32_t>(width)) parts.push_back({const_cast<uint8_t*>(padding), row_size - static_cast<uint32_t>(width)});
    }
    const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = true;
    for (size_t next = 0; ok && next < parts.size();) {
        const int count = static_cast<int>(std::min<size_t>(parts.size() - next, IOV_MAX));
        const ssize_t written = writev(fd, parts.data() + next, count);
        if (written <= 0) {
            ok = false;
            break;
        }
        // A short write leaves the rest of its parts, the first perhaps cut, for the next round.
        size_t left = static_cast<size_t>(written);
        while (next < parts.size() && left >= parts[next].iov_len) left -= parts[next++].iov_len;
        if (left > 0) {
            parts[next].iov_base = static_cast<uint8_t*>(parts[next].iov_base) + left;
            parts[next].iov_len -= left;
        }
    }
    return close(fd) == 0 && ok;
}

}  // namespace plat_internal

bool plat_display_open() {
    if (g_open) return true;
    g_open = true;
    g_must_present = true;
    take_screen_pages();
    if (plat_headless()) return true;
    if (!display_open_window(desktop_scale())) return true;  // no window: run on as headless
    SDL_ShowCursor(SDL_DISABLE);
    present_if_changed();
    return true;
}

void plat_display_close() {
    if (g_window != nullptr) SDL_DestroyWindow(g_window);
    if (g_shadow != nullptr) SDL_FreeSurface(g_shadow);
    g_window = nullptr;
    g_shadow = nullptr;
    g_open = false;
}

uint8_t* plat_display_memory() {
    g_memory_handed_out = true;
    return g_memory.data();
}

void plat_dac_write(int first, int count, const uint8_t* rgb6) {
    for (int i = 0; i < count && first + i < 256; ++i)
        for (int c = 0; c < 3; ++c) g_dac[(first + i) * 3 + c] = rgb6[i * 3 + c] & 0x3F;
}

void plat_dac_read(int first, int count, uint8_t* rgb6) {
    for (int i = 0; i < count && first + i < 256; ++i)
        for (int c = 0; c < 3; ++c) rgb6[i * 3 + c] = g_dac[(first + i) * 3 + c];
}

void plat_display_present() {
    g_must_present = true;
    present_if_changed();
}

int64_t plat_display_present_count() { return g_present_count; }

namespace {

void wait_retrace_then_present(bool memory_unchanged) {
    g_retrace_waited = true;
    int64_t now = plat_time_units();
    if (plat_virtual_clock()) {
        plat_clock_advance(UNITS_PER_RETRACE);
    } else {
        clock_sleep_until((now / UNITS_PER_RETRACE + 1) * UNITS_PER_RETRACE);
    }
    // The present below is this retrace's check: the pump must not make one of its own first.
    g_last_check_units = plat_time_units();
    plat_pump();
    present_if_changed(memory_unchanged);
}

}  // namespace

void plat_wait_retrace() { wait_retrace_then_present(false); }

void plat_wait_retrace_unchanged() {
    // A picture that stays as it is needs no retrace of its own: sleep until the window has
    // something to say (a key, the mouse, an expose) or a few retraces have passed, so a page
    // nobody touches costs next to nothing. A held key keeps the retrace's pace for its repeat.
    if (!plat_virtual_clock() && g_window != nullptr && !keyboard_repeating()) {
        int64_t now = plat_time_units();
        wait_for_event_until((now / UNITS_PER_RETRACE + QUIET_WAIT_RETRACES) * UNITS_PER_RETRACE);
    }
    wait_retrace_then_present(true);
}

bool plat_display_dump(const char* path) {
    uint8_t rgb[768];
    for (int i = 0; i < 768; ++i) rgb[i] = static_cast<uint8_t>(g_dac[static_cast<size_t>(i)] * 4);
    return write_bmp8(path, PLAT_SCREEN_W, PLAT_SCREEN_H, rgb, 256, g_memory.data());
}
