// The screen pointer's mouse: the driver's ranges, speed and position, and the last reading for the GUI.
#include "frame/mouse.h"

#include "frame/settings.h"
#include "platform/platform.h"

#include <cstdlib>

// Keeps the last pointer reading in mouse_last and sets the platform mouse up for either the
// Control Center or the flight. mouse_read polls the platform and, in flight with the mouse as the
// joystick, switches between normal and fine speed whenever the right button changes. Speeds are
// given as mickey counts and become scale factors relative to the normal setting.
mouse_reading mouse_last{};
uint8_t mouse_flight_flag = 0;
int32_t mouse_last_right = -1;
mouse_speed_setting mouse_speed = mouse_sensitivity_normal;

namespace {

// Stops mouse_reset from being registered with atexit more than once.
bool g_exit_reset_registered = false;

void mouse_setup(int x, int y) {
    // Cleared first, so mouse_last_state reports zeros until the next poll, not the position set
    // below.
    mouse_last = {};
    mouse_reset();
    mouse_set_speed(mouse_sensitivity_normal);
    plat_mouse_set_range_x(0, MOUSE_RANGE_X);
    plat_mouse_set_range_y(0, MOUSE_RANGE_Y);
    plat_mouse_set_position(x, y);
}

}  // namespace

void mouse_register_exit_reset() {
    if (g_exit_reset_registered) return;
    g_exit_reset_registered = true;
    std::atexit(mouse_reset);
}

void mouse_reset() { plat_mouse_reset(); }

void mouse_set_speed(const mouse_speed_setting& setting) {
    mouse_speed = setting;
    // The normal speed is the system pointer's own; more mickeys a pixel move the pointer less.
    auto scale = [](int normal, int mickeys) { return mickeys > 0 ? static_cast<float>(normal) / mickeys : 1.0f; };
    plat_mouse_set_speed(scale(mouse_sensitivity_normal.mickeys_x, setting.mickeys_x),
                         scale(mouse_sensitivity_normal.mickeys_y, setting.mickeys_y));
}

void mouse_setup_gui(int sound_present) {
    mouse_setup(576, sound_present ? 432 : 384);
    mouse_flight_flag = 0;
}

void mouse_setup_flight() {
    mouse_setup(320, 240);
    mouse_flight_flag = 1;
    // -1 matches no reading, so the first poll in flight always sets a speed to suit the right
    // button.
    mouse_last_right = -1;
}

void mouse_read() {
    int x = 0, y = 0, buttons = 0;
    plat_mouse_state(&x, &y, &buttons);
    mouse_last.x = static_cast<int16_t>(x);
    mouse_last.y = static_cast<int16_t>(y);
    mouse_last.left = static_cast<int16_t>(buttons & 1);
    mouse_last.right = static_cast<int16_t>(buttons & 2);
    if (settings_block.joystick_kind == MOUSE_JOYSTICK_KIND && mouse_flight_flag &&
        mouse_last.right != mouse_last_right) {
        mouse_last_right = mouse_last.right;
        mouse_set_speed(mouse_last.right ? mouse_sensitivity_normal : mouse_sensitivity_fine);
    }
}

void mouse_last_state(int16_t* x, int16_t* y, int16_t* left, int16_t* right) {
    *x = mouse_last.x;
    *y = mouse_last.y;
    *left = mouse_last.left;
    *right = mouse_last.right;
}

mouse_state_record mouse_get_record() {
    return {mouse_last.x, mouse_last.y, static_cast<uint8_t>(mouse_last.left), static_cast<uint8_t>(mouse_last.right)};
}

void mouse_set_pointer(int x, int y) {
    plat_mouse_set_position(x, y);
    mouse_last.x = static_cast<int16_t>(x);
    mouse_last.y = static_cast<int16_t>(y);
}
