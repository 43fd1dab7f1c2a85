// The game port: four axes as raw counts and four buttons, from the SDL joysticks present at start.
#include "platform/internal.h"
#include "platform/platform.h"

#include <SDL.h>

#include <vector>

using namespace plat_internal;

namespace {

std::vector<SDL_Joystick*> g_sticks;
int g_script_axes[4] = {0, 0, 0, 0};   // 0: not set by the script
int g_script_present = 0;
int g_script_buttons = 0;

// Axis order of the port's bits: 1 stick x, 2 stick y, 4 rudder, 8 throttle. SDL numbers a
// stick's axes x, y, throttle, twist; pedals and throttles on their own come after it.
int axis_index_of_bit(int i) {
    static constexpr int order[4] = {0, 1, 3, 2};
    return order[i];
}

bool sdl_axis(int n, int* count) {
    for (SDL_Joystick* stick : g_sticks) {
        int axes = SDL_JoystickNumAxes(stick);
        if (n < axes) {
            int v = SDL_JoystickGetAxis(stick, n);
            *count = 1 + static_cast<int>((static_cast<long>(v) + 32768L) * 1000L / 65535L);
            return true;
        }
        n -= axes;
    }
    return false;
}

}  // namespace

namespace plat_internal {

void joystick_open_all() {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        SDL_Joystick* stick = SDL_JoystickOpen(i);
        if (stick != nullptr) g_sticks.push_back(stick);
    }
}

void joystick_script_axis(int axis_bit, int count) {
    for (int i = 0; i < 4; ++i) {
        if (axis_bit == (1 << i)) {
            g_script_axes[i] = count;
            g_script_present |= axis_bit;
        }
    }
}

void joystick_script_button(int number, bool down) {
    int bit = 1 << (number - 1);
    if (down)
        g_script_buttons |= bit;
    else
        g_script_buttons &= ~bit;
}

}  // namespace plat_internal

int plat_joystick_read(int mask, int counts[4]) {
    poll_port();
    if (!g_sticks.empty()) SDL_JoystickUpdate();
    int answered = 0;
    for (int i = 0; i < 4; ++i) {
        int bit = 1 << i;
        if (!(mask & bit)) continue;
        counts[i] = 0;
        if (g_script_present & bit) {
            counts[i] = g_script_axes[i];
            answered |= bit;
        } else if (sdl_axis(axis_index_of_bit(i), &counts[i])) {
            answered |= bit;
        }
    }
    return answered;
}

int plat_joystick_buttons() {
    poll_port();
    if (!g_sticks.empty()) SDL_JoystickUpdate();
    int bits = g_script_buttons;
    int n = 0;
    for (SDL_Joystick* stick : g_sticks) {
        for (int b = 0; b < SDL_JoystickNumButtons(stick) && n < 4; ++b, ++n)
            if (SDL_JoystickGetButton(stick, b)) bits |= 1 << n;
    }
    return bits;
}
