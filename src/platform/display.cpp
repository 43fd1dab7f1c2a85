// The 640 by 480 256-colour display: display memory, the DAC palette, the retrace and the window.
#include "platform/internal.h"
#include "platform/platform.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace plat_internal;

namespace {

std::array<uint8_t, PLAT_SCREEN_W * PLAT_SCREEN_H> g_memory{};
std::array<uint8_t, 768> g_dac{};
// What the window shows: display memory and the palette as last presented. A still page then
// costs a comparison at each retrace, not a conversion and a present.
std::array<uint8_t, PLAT_SCREEN_W * PLAT_SCREEN_H> g_shown{};
std::array<uint8_t, 768> g_shown_dac{};
bool g_must_present = true;         // opened, exposed or resized: draw whatever memory holds
int64_t g_present_count = 0;
int64_t g_last_check_units = -1000;
bool g_retrace_waited = false;      // since the last end of a flight pass
bool g_open = false;
bool g_fullscreen = false;
SDL_Window* g_window = nullptr;
SDL_Renderer* g_renderer = nullptr;
SDL_Texture* g_texture = nullptr;

void put_u16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}

void put_u32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void toggle_fullscreen() {
    if (g_window == nullptr) return;
    g_fullscreen = !g_fullscreen;
    SDL_SetWindowFullscreen(g_window, g_fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    g_must_present = true;
}

// Converts display memory through the palette and shows it in the window.
void show_in_window() {
    if (g_texture == nullptr) return;
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i) {
        uint32_t r = g_dac[i * 3] * 4u, g = g_dac[i * 3 + 1] * 4u, b = g_dac[i * 3 + 2] * 4u;
        colours[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(g_texture, nullptr, &pixels, &pitch) == 0) {
        for (int y = 0; y < PLAT_SCREEN_H; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(pixels) + y * pitch);
            const uint8_t* src = g_memory.data() + y * PLAT_SCREEN_W;
            for (int x = 0; x < PLAT_SCREEN_W; ++x) row[x] = colours[src[x]];
        }
        SDL_UnlockTexture(g_texture);
    }
    SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);
    SDL_RenderClear(g_renderer);
    SDL_RenderCopy(g_renderer, g_texture, nullptr, nullptr);
    SDL_RenderPresent(g_renderer);
}

// Counted without a window too, so headless runs show what a window would have cost.
void present_if_changed() {
    g_last_check_units = plat_time_units();
    if (!g_open) return;
    mono_present_if_changed();
    if (!g_must_present && g_memory == g_shown && g_dac == g_shown_dac) return;
    g_shown = g_memory;
    g_shown_dac = g_dac;
    g_must_present = false;
    ++g_present_count;
    show_in_window();
}

// The largest whole multiple of 640 by 480 that fits the desktop, at most 2.
int window_scale() {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return 1;
    int scale = std::min(mode.w / PLAT_SCREEN_W, (mode.h - 80) / PLAT_SCREEN_H);
    return std::clamp(scale, 1, 2);
}

}  // namespace

namespace plat_internal {

void display_event(const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN) {
        toggle_fullscreen();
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
    std::string bmp;
    const uint32_t row_size = (static_cast<uint32_t>(width) + 3u) & ~3u;
    const uint32_t data_offset = 14 + 40 + static_cast<uint32_t>(colours) * 4;
    const uint32_t image_size = row_size * static_cast<uint32_t>(height);
    bmp += "BM";
    put_u32(bmp, data_offset + image_size);
    put_u32(bmp, 0);
    put_u32(bmp, data_offset);
    put_u32(bmp, 40);
    put_u32(bmp, static_cast<uint32_t>(width));
    put_u32(bmp, static_cast<uint32_t>(height));
    put_u16(bmp, 1);
    put_u16(bmp, 8);
    put_u32(bmp, 0);
    put_u32(bmp, image_size);
    put_u32(bmp, 2835);
    put_u32(bmp, 2835);
    put_u32(bmp, static_cast<uint32_t>(colours));
    put_u32(bmp, 0);
    for (int i = 0; i < colours; ++i) {
        bmp.push_back(static_cast<char>(rgb[i * 3 + 2]));
        bmp.push_back(static_cast<char>(rgb[i * 3 + 1]));
        bmp.push_back(static_cast<char>(rgb[i * 3]));
        bmp.push_back(0);
    }
    for (int y = height - 1; y >= 0; --y) {
        bmp.append(reinterpret_cast<const char*>(pixels + static_cast<size_t>(y) * static_cast<size_t>(width)),
                   static_cast<size_t>(width));
        bmp.append(row_size - static_cast<uint32_t>(width), '\0');
    }
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(bmp.data(), 1, bmp.size(), f) == bmp.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace plat_internal

bool plat_display_open() {
    if (g_open) return true;
    g_open = true;
    g_must_present = true;
    if (plat_headless()) return true;
    int scale = window_scale();
    g_window = SDL_CreateWindow("Torvane", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                PLAT_SCREEN_W * scale, PLAT_SCREEN_H * scale, SDL_WINDOW_RESIZABLE);
    if (g_window == nullptr) return true;  // no window: run on as headless
    g_renderer = SDL_CreateRenderer(g_window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (g_renderer == nullptr) g_renderer = SDL_CreateRenderer(g_window, -1, SDL_RENDERER_SOFTWARE);
    if (g_renderer != nullptr) {
        SDL_RenderSetLogicalSize(g_renderer, PLAT_SCREEN_W, PLAT_SCREEN_H);
        SDL_RenderSetIntegerScale(g_renderer, SDL_TRUE);
        g_texture = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                      PLAT_SCREEN_W, PLAT_SCREEN_H);
    }
    SDL_ShowCursor(SDL_DISABLE);
    present_if_changed();
    return true;
}

void plat_display_close() {
    destroy_window(g_window, g_renderer, g_texture);
    g_open = false;
}

bool plat_display_is_open() { return g_open; }

uint8_t* plat_display_memory() { return g_memory.data(); }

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

void plat_wait_retrace() {
    g_retrace_waited = true;
    int64_t now = plat_time_units();
    if (plat_virtual_clock()) {
        plat_clock_advance(UNITS_PER_RETRACE);
    } else {
        clock_sleep_until((now / UNITS_PER_RETRACE + 1) * UNITS_PER_RETRACE);
    }
    plat_pump();
    present_if_changed();
}

bool plat_display_dump(const char* path) {
    uint8_t rgb[768];
    for (int i = 0; i < 768; ++i) rgb[i] = static_cast<uint8_t>(g_dac[static_cast<size_t>(i)] * 4);
    return write_bmp8(path, PLAT_SCREEN_W, PLAT_SCREEN_H, rgb, 256, g_memory.data());
}
