// The monochrome adapter: its ports, its two bit pages, and the second window that shows one of them.
#include "platform/internal.h"
#include "platform/platform.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>

using namespace plat_internal;

namespace {

constexpr uint16_t PORT_CRTC_INDEX = 0x3B4;
constexpr uint16_t PORT_CRTC_DATA = 0x3B5;
constexpr uint16_t PORT_MODE = 0x3B8;
constexpr uint16_t PORT_CONFIG = 0x3BF;
constexpr uint8_t MODE_GRAPHICS = 0x02;
constexpr uint8_t MODE_VIDEO_ON = 0x08;
constexpr uint8_t MODE_PAGE_1 = 0x80;
constexpr uint8_t CONFIG_GRAPHICS = 0x01;
constexpr uint8_t CONFIG_PAGE_1 = 0x02;
constexpr int CRTC_REGISTERS = 18;
constexpr int PORT_LOG_SIZE = 256;
constexpr int ROW_BYTES = PLAT_MONO_W / 8;
// The monitor is 4:3; its 348 lines are drawn taller than they are wide.
constexpr int WINDOW_W = 720;
constexpr int WINDOW_H = 540;
// P39-like phosphor: what a lit pixel looks like, in the window and in a dump.
constexpr uint8_t PHOSPHOR[3] = {64, 255, 96};

std::array<std::array<uint8_t, PLAT_MONO_PAGE_BYTES>, 2> g_pages{};
std::array<uint8_t, CRTC_REGISTERS> g_crtc{};
uint8_t g_crtc_index = 0;
uint8_t g_mode = 0;
uint8_t g_config = 0;
bool g_found = false;               // a probe found the card: the monitor is in use

struct port_write {
    uint16_t port;
    uint8_t value;
};
std::array<port_write, PORT_LOG_SIZE> g_log{};
int g_log_count = 0;

// What was presented last: a present is due only when the shown picture can have changed.
std::array<uint8_t, PLAT_MONO_PAGE_BYTES> g_shown{};
bool g_mode_written = true;
int64_t g_present_count = 0;
bool g_closed = false;              // the player closed the window: it stays away
SDL_Window* g_window = nullptr;
SDL_Renderer* g_renderer = nullptr;
SDL_Texture* g_texture = nullptr;

bool card_answers() { return plat_hook_mono(); }

bool video_on() {
    return (g_mode & MODE_VIDEO_ON) != 0 && (g_mode & MODE_GRAPHICS) != 0 && (g_config & CONFIG_GRAPHICS) != 0;
}

int shown_page() { return (g_mode & MODE_PAGE_1) != 0 && (g_config & CONFIG_PAGE_1) != 0 ? 1 : 0; }

// The byte of pixel (x, y) in a page: four interleaved banks of 87 lines.
int byte_of(int x, int y) { return (y / 4) * ROW_BYTES + (y % 4) * 8192 + x / 8; }

// The shown picture as one byte a pixel, 0 dark and 1 lit, top row first.
void expand_shown(uint8_t* out) {
    if (!video_on()) {
        std::memset(out, 0, static_cast<size_t>(PLAT_MONO_W) * PLAT_MONO_H);
        return;
    }
    const uint8_t* page = g_pages[static_cast<size_t>(shown_page())].data();
    for (int y = 0; y < PLAT_MONO_H; ++y) {
        const uint8_t* row = page + byte_of(0, y);
        uint8_t* dst = out + static_cast<size_t>(y) * PLAT_MONO_W;
        for (int b = 0; b < ROW_BYTES; ++b)
            for (int bit = 0; bit < 8; ++bit) dst[b * 8 + bit] = static_cast<uint8_t>((row[b] >> (7 - bit)) & 1);
    }
}

// The largest whole multiple of 720 by 540 that fits the monitor's display (room left for the
// window's frame). A second display, when there is one, is where a second monitor belongs.
void open_window() {
    int display = SDL_GetNumVideoDisplays() > 1 ? 1 : 0;
    int scale = 1;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(display, &mode) == 0)
        scale = std::max(1, std::min(mode.w / WINDOW_W, (mode.h - 80) / WINDOW_H));
    int where = display == 1 ? static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(1)) : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
    // The main window keeps the keyboard: the monitor is only looked at.
    SDL_Window* main_window = SDL_GetKeyboardFocus();
    g_window = SDL_CreateWindow("Torvane - monochrome", where, where, WINDOW_W * scale, WINDOW_H * scale,
                                SDL_WINDOW_RESIZABLE);
    if (g_window == nullptr) {
        g_closed = true;
        return;
    }
    g_renderer = SDL_CreateRenderer(g_window, -1, 0);
    if (g_renderer == nullptr) g_renderer = SDL_CreateRenderer(g_window, -1, SDL_RENDERER_SOFTWARE);
    if (g_renderer != nullptr) {
        SDL_RenderSetLogicalSize(g_renderer, WINDOW_W, WINDOW_H);
        g_texture = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                      PLAT_MONO_W, PLAT_MONO_H);
        // 348 lines stretched to 540: blending neighbouring lines reads better than uneven ones.
        if (g_texture != nullptr) SDL_SetTextureScaleMode(g_texture, SDL_ScaleModeLinear);
    }
    if (main_window != nullptr) SDL_RaiseWindow(main_window);
}

void show_in_window() {
    if (g_closed || plat_headless()) return;
    if (g_window == nullptr) open_window();
    if (g_texture == nullptr) return;
    static std::array<uint8_t, static_cast<size_t>(PLAT_MONO_W) * PLAT_MONO_H> lit;
    expand_shown(lit.data());
    const uint32_t on = 0xFF000000u | (uint32_t{PHOSPHOR[0]} << 16) | (uint32_t{PHOSPHOR[1]} << 8) | PHOSPHOR[2];
    const uint32_t off = 0xFF000000u;
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(g_texture, nullptr, &pixels, &pitch) == 0) {
        for (int y = 0; y < PLAT_MONO_H; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
            const uint8_t* src = lit.data() + static_cast<size_t>(y) * PLAT_MONO_W;
            for (int x = 0; x < PLAT_MONO_W; ++x) row[x] = src[x] ? on : off;
        }
        SDL_UnlockTexture(g_texture);
    }
    SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
    SDL_RenderClear(g_renderer);
    SDL_RenderCopy(g_renderer, g_texture, nullptr, nullptr);
    SDL_RenderPresent(g_renderer);
}

}  // namespace

namespace plat_internal {

bool mono_window_event(const SDL_Event& event) {
    if (g_window == nullptr || event.type != SDL_WINDOWEVENT || event.window.windowID != SDL_GetWindowID(g_window))
        return false;
    switch (event.window.event) {
    case SDL_WINDOWEVENT_CLOSE:
        // Only the main window ends the program; this one goes away for the rest of the run.
        destroy_window(g_window, g_renderer, g_texture);
        g_closed = true;
        break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
        g_mode_written = true;
        break;
    default:
        break;
    }
    return true;
}

bool mono_owns_window(uint32_t window_id) { return g_window != nullptr && window_id == SDL_GetWindowID(g_window); }

void mono_present_if_changed() {
    if (!g_found) return;
    const auto& page = g_pages[static_cast<size_t>(shown_page())];
    if (!g_mode_written && (!video_on() || page == g_shown)) return;
    g_shown = page;
    g_mode_written = false;
    ++g_present_count;
    show_in_window();
}

}  // namespace plat_internal

void plat_port_out(uint16_t port, uint8_t value) {
    if (g_log_count < PORT_LOG_SIZE) g_log[static_cast<size_t>(g_log_count++)] = {port, value};
    switch (port) {
    case PORT_CRTC_INDEX:
        g_crtc_index = value;
        break;
    case PORT_CRTC_DATA:
        if (g_crtc_index < CRTC_REGISTERS) g_crtc[g_crtc_index] = value;
        break;
    case PORT_MODE:
        g_mode = value;
        g_mode_written = true;
        break;
    case PORT_CONFIG:
        g_config = value;
        g_mode_written = true;
        break;
    default:
        break;
    }
}

// Without the card nothing drives the bus, and a read gives all ones.
uint8_t plat_port_in(uint16_t port) {
    if (!card_answers()) return 0xFF;
    if (port == PORT_CRTC_DATA) {
        uint8_t value = g_crtc_index < CRTC_REGISTERS ? g_crtc[g_crtc_index] : 0xFF;
        if (g_crtc_index == 15 && value == 1) g_found = true;
        return value;
    }
    return 0xFF;
}

uint8_t* plat_mono_page(uint32_t address) {
    if (address == PLAT_MONO_PAGE_0) return g_pages[0].data();
    if (address == PLAT_MONO_PAGE_1) return g_pages[1].data();
    return nullptr;
}

int plat_mono_shown_page() { return shown_page(); }
bool plat_mono_video_on() { return video_on(); }
bool plat_mono_found() { return g_found; }
int64_t plat_mono_present_count() { return g_present_count; }

int plat_port_writes(uint16_t* ports, uint8_t* values, int capacity) {
    int n = std::min(capacity, g_log_count);
    for (int i = 0; i < n; ++i) {
        ports[i] = g_log[static_cast<size_t>(i)].port;
        values[i] = g_log[static_cast<size_t>(i)].value;
    }
    return n;
}

void plat_mono_reset() {
    for (auto& page : g_pages) page.fill(0);
    g_crtc.fill(0);
    g_crtc_index = 0;
    g_mode = 0;
    g_config = 0;
    g_found = false;
    g_log_count = 0;
    g_shown.fill(0);
    g_mode_written = true;
}

bool plat_mono_dump(const char* path) {
    static std::array<uint8_t, static_cast<size_t>(PLAT_MONO_W) * PLAT_MONO_H> lit;
    expand_shown(lit.data());
    const uint8_t palette[6] = {0, 0, 0, PHOSPHOR[0], PHOSPHOR[1], PHOSPHOR[2]};
    return write_bmp8(path, PLAT_MONO_W, PLAT_MONO_H, palette, 2, lit.data());
}
