// The screen pointer's mouse: driver set-ups for the Control Center and the flight, polling, speed.
#pragma once

#include <cstdint>

struct mouse_reading {
    int16_t x, y;
    int16_t left;    // 1 while the left button is down
    int16_t right;   // 2 while the right button is down
};

struct mouse_state_record {
    int32_t x, y;
    uint8_t left, right;
};

// The driver's speed: mickeys per 8 pixels (function 0Fh) and speeds and threshold (1Ah).
struct mouse_speed_setting {
    int16_t mickeys_x, mickeys_y;
    int16_t speed_x, speed_y, double_threshold;
};

constexpr mouse_speed_setting mouse_sensitivity_normal{32, 16, 128, 64, 0};
constexpr mouse_speed_setting mouse_sensitivity_fine{96, 48, 42, 21, 0};
constexpr int MOUSE_RANGE_X = 632;
constexpr int MOUSE_RANGE_Y = 472;
constexpr int MOUSE_JOYSTICK_KIND = 1;

extern mouse_reading mouse_last;
extern uint8_t mouse_flight_flag;
extern int32_t mouse_last_right;
extern mouse_speed_setting mouse_speed;   // the speed the driver was last given

void mouse_register_exit_reset();
void mouse_reset();
void mouse_setup_gui(int sound_present);
void mouse_setup_flight();
void mouse_read();
void mouse_last_state(int16_t* x, int16_t* y, int16_t* left, int16_t* right);
mouse_state_record mouse_get_record();
void mouse_set_pointer(int x, int y);
void mouse_set_speed(const mouse_speed_setting& setting);
