// The mouse driver: pointer position in screen pixels, buttons, ranges and warping.
#include "platform/internal.h"
#include "platform/platform.h"

#include <SDL.h>

#include <algorithm>

using namespace plat_internal;

namespace {

int g_x = 320, g_y = 240;
int g_buttons = 0;
int g_min_x = 0, g_max_x = PLAT_SCREEN_W - 1;
int g_min_y = 0, g_max_y = PLAT_SCREEN_H - 1;

void clamp_position() {
    g_x = std::clamp(g_x, g_min_x, std::max(g_min_x, g_max_x));
    g_y = std::clamp(g_y, g_min_y, std::max(g_min_y, g_max_y));
}

int sdl_button_bit(Uint8 button) {
    if (button == SDL_BUTTON_LEFT) return 1;
    if (button == SDL_BUTTON_RIGHT) return 2;
    return 0;
}

}  // namespace

namespace plat_internal {

void mouse_event(const SDL_Event& event) {
    if (script_loaded()) return;  // a scripted run follows its script only
    switch (event.type) {
    case SDL_MOUSEMOTION:
        g_x = event.motion.x;
        g_y = event.motion.y;
        break;
    case SDL_MOUSEBUTTONDOWN:
        g_x = event.button.x;
        g_y = event.button.y;
        g_buttons |= sdl_button_bit(event.button.button);
        break;
    case SDL_MOUSEBUTTONUP:
        g_x = event.button.x;
        g_y = event.button.y;
        g_buttons &= ~sdl_button_bit(event.button.button);
        break;
    default:
        break;
    }
    clamp_position();
}

void mouse_script_move(int x, int y) {
    g_x = x;
    g_y = y;
    clamp_position();
}

void mouse_script_button(int button_bit, bool down) {
    if (down)
        g_buttons |= button_bit;
    else
        g_buttons &= ~button_bit;
}

}  // namespace plat_internal

bool plat_mouse_reset() {
    g_min_x = 0;
    g_max_x = PLAT_SCREEN_W - 1;
    g_min_y = 0;
    g_max_y = PLAT_SCREEN_H - 1;
    clamp_position();
    return true;
}

void plat_mouse_state(int* x, int* y, int* buttons) {
    poll_input();
    *x = g_x;
    *y = g_y;
    *buttons = g_buttons;
}

void plat_mouse_set_position(int x, int y) {
    g_x = x;
    g_y = y;
    clamp_position();
    SDL_Window* window = SDL_GetMouseFocus();
    SDL_Renderer* renderer = window != nullptr ? SDL_GetRenderer(window) : nullptr;
    if (renderer != nullptr && !script_loaded()) {
        int wx = 0, wy = 0;
        SDL_RenderLogicalToWindow(renderer, static_cast<float>(g_x), static_cast<float>(g_y), &wx, &wy);
        SDL_WarpMouseInWindow(window, wx, wy);
    }
}

void plat_mouse_set_range_x(int min, int max) {
    g_min_x = std::min(min, max);
    g_max_x = std::max(min, max);
    clamp_position();
}

void plat_mouse_set_range_y(int min, int max) {
    g_min_y = std::min(min, max);
    g_max_y = std::max(min, max);
    clamp_position();
}

void plat_mouse_show(bool visible) {
    // The program draws its own pointer; the system's stays hidden over the window.
    (void)visible;
    SDL_ShowCursor(SDL_DISABLE);
}
