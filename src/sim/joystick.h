// The game port: axis counts and buttons, axis shaping and throttle mapping, and the button file.
#pragma once

#include "frame/settings.h"
#include "sim/pio.h"

#include <cstdint>
#include <cstdio>

constexpr int GAME_PORT = 0x201;
constexpr int AXIS_COUNT_MAX = 1001;   // what an axis that never answers reads
constexpr int BUTTON_LINE_STORED = 118;
constexpr const char* BUTTON_FILE_NAME = "hd:config.btn";

// Axis mask bits: 1 stick x, 2 stick y, 4 rudder, 8 throttle.
enum game_port_axis { AXIS_X = 1, AXIS_Y = 2, AXIS_RUDDER = 4, AXIS_THROTTLE = 8 };

// Times the selected axes into their outputs (the others are left alone); the result is the
// port's last status byte: a bit still set for every axis that never answered, and the four
// button bits (0 when pressed) above them.
int pio_read_joystick_axes(int port, int mask, int32_t* x, int32_t* y, int32_t* rudder, int32_t* throttle);
// The buttons as one value 0..15 (button 1 = 1, 2 = 2, 3 = 4, 4 = 8).
int pio_read_joystick_buttons();

// Shapes the state's raw reading into its output, -1..+1.
void axis_shape(const axis_calibration_record& calibration, axis_state_record& state);
// Maps the state's raw reading onto the throttle's 1..3.
void axis_map_throttle(const throttle_calibration_record& calibration, axis_state_record& state);

// Fills the joystick button table from "hd:config.btn".
void pio_read_button_config();
// One line of the button file: at most 118 characters kept, the rest of a longer line is the
// next line. Always 1.
int pio_read_line(FILE* stream, char* buffer, int size);
