// The mouse driver: pointer position in screen pixels, buttons, ranges and warping.
#include "platform/internal.h"
#include "platform/platform.h"

#include <SDL.h>

#include <algorithm>
#include <array>

using namespace plat_internal;

namespace {

int g_x = 320, g_y = 240;
int g_buttons = 0;

// Button changes since the last poll, each with the pointer's place when it happened. A driver
// counts presses and releases between two reads; this keeps them in order, so a click that
// begins and ends between two polls is still seen pressed, then released, where it was made.
struct button_change {
    int x, y, buttons;   // the buttons after the change
};
constexpr int MAX_BUTTON_CHANGES = 32;
std::array<button_change, MAX_BUTTON_CHANGES> g_changes{};
int g_change_head = 0, g_change_count = 0;
int g_polled_buttons = 0;   // the buttons the last poll reported
int g_min_x = 0, g_max_x = PLAT_SCREEN_W - 1;
int g_min_y = 0, g_max_y = PLAT_SCREEN_H - 1;
float g_scale_x = 1.0f, g_scale_y = 1.0f;
float g_rest_x = 0.0f, g_rest_y = 0.0f;   // fractions of a pixel carried to the next motion

bool follows_system_pointer() { return g_scale_x == 1.0f && g_scale_y == 1.0f; }

// Moves by a scaled motion, keeping what falls short of a whole pixel for the next one.
void move_scaled(float dx, float dy) {
    g_rest_x += dx * g_scale_x;
    g_rest_y += dy * g_scale_y;
    int whole_x = static_cast<int>(g_rest_x), whole_y = static_cast<int>(g_rest_y);
    g_rest_x -= static_cast<float>(whole_x);
    g_rest_y -= static_cast<float>(whole_y);
    g_x += whole_x;
    g_y += whole_y;
}

void clamp_position() {
    g_x = std::clamp(g_x, g_min_x, std::max(g_min_x, g_max_x));
    g_y = std::clamp(g_y, g_min_y, std::max(g_min_y, g_max_y));
}

void set_buttons(int buttons) {
    if (buttons == g_buttons) return;
    g_buttons = buttons;
    // A full queue means nobody polls; the buttons as they are still reach the next poll.
    if (g_change_count == MAX_BUTTON_CHANGES) return;
    g_changes[static_cast<size_t>((g_change_head + g_change_count) % MAX_BUTTON_CHANGES)] = {g_x, g_y, buttons};
    ++g_change_count;
}

// What one poll reports: the changes in order, as many as can be told apart in one reading, at
// the place of the last one taken; a button that changes a second time waits for the next poll.
// With no change waiting, the buttons and the pointer as they are now.
void take_changes(int* x, int* y, int* buttons) {
    if (g_change_count == 0) {
        g_polled_buttons = g_buttons;
        *x = g_x;
        *y = g_y;
        *buttons = g_buttons;
        return;
    }
    int state = g_polled_buttons, changed = 0;
    while (g_change_count > 0) {
        const button_change& c = g_changes[static_cast<size_t>(g_change_head)];
        int diff = c.buttons ^ state;
        if ((diff & changed) != 0) break;
        changed |= diff;
        state = c.buttons;
        *x = c.x;
        *y = c.y;
        g_change_head = (g_change_head + 1) % MAX_BUTTON_CHANGES;
        --g_change_count;
    }
    g_polled_buttons = state;
    *buttons = state;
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
        if (follows_system_pointer()) {
            display_window_to_screen(display_fit(), event.motion.x, event.motion.y, &g_x, &g_y);
        } else {
            // The hand's motion in window pixels, a screen pixel being `scale` of them.
            float scale = static_cast<float>(display_fit().scale);
            move_scaled(static_cast<float>(event.motion.xrel) / scale, static_cast<float>(event.motion.yrel) / scale);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (follows_system_pointer()) display_window_to_screen(display_fit(), event.button.x, event.button.y, &g_x, &g_y);
        clamp_position();
        if (event.type == SDL_MOUSEBUTTONDOWN)
            set_buttons(g_buttons | sdl_button_bit(event.button.button));
        else
            set_buttons(g_buttons & ~sdl_button_bit(event.button.button));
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

void mouse_script_button(int button_bit, bool down) { set_buttons(down ? g_buttons | button_bit : g_buttons & ~button_bit); }

}  // namespace plat_internal

bool plat_mouse_reset() {
    // The driver's reset forgets the presses and releases it counted.
    g_change_head = g_change_count = 0;
    g_polled_buttons = g_buttons;
    g_min_x = 0;
    g_max_x = PLAT_SCREEN_W - 1;
    g_min_y = 0;
    g_max_y = PLAT_SCREEN_H - 1;
    clamp_position();
    return true;
}

void plat_mouse_state(int* x, int* y, int* buttons) {
    poll_input();
    take_changes(x, y, buttons);
}

void plat_mouse_set_position(int x, int y) {
    g_x = x;
    g_y = y;
    clamp_position();
    SDL_Window* window = display_window();
    if (window != nullptr && SDL_GetMouseFocus() == window && !script_loaded()) {
        int wx = 0, wy = 0;
        display_screen_to_window(display_fit(), g_x, g_y, &wx, &wy);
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

void plat_mouse_set_speed(float scale_x, float scale_y) {
    bool was_following = follows_system_pointer();
    g_scale_x = scale_x > 0.0f ? scale_x : 1.0f;
    g_scale_y = scale_y > 0.0f ? scale_y : 1.0f;
    g_rest_x = g_rest_y = 0.0f;
    if (script_loaded()) return;
    // Slow pointing needs the hand's motion, not the system pointer, which would stop at the
    // window's edge; back at full speed the system pointer is put where ours is, so it does not jump.
    SDL_SetRelativeMouseMode(follows_system_pointer() ? SDL_FALSE : SDL_TRUE);
    if (follows_system_pointer() && !was_following) plat_mouse_set_position(g_x, g_y);
}

