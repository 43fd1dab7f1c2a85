// Joystick calibration: the game port's readings, the recorded ranges, centre, dead zone, curve and gain.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

enum calib_axis : int { CALIB_STICK_X, CALIB_STICK_Y, CALIB_RUDDER, CALIB_THROTTLE };
constexpr int CALIB_AXES = 3;   // the axes with a calibration record of their own
constexpr int CALIB_RAW_MAX = 1023;

// The four readings of the last port read: stick x, stick y, rudder, throttle.
extern std::array<int32_t, 4> calib_readings;

void calib_read_game_port();
// A reading label's text for the axis at the last port read: its count ("%3d"), or "NONE" when
// the axis did not answer, as none does on a game port with no stick.
void calib_reading_text(int axis, char* text, size_t size);
// One pass of the live display: reads the port, widens the recorded ranges to the readings
// and draws the stick box, the throttle and rudder bars, the response curves and the labels.
void calib_live_screen();
void calib_check_ranges();
void calib_reset();
void calib_centre();
void calib_set_idle();
void calib_set_detent();
void calib_show_curves();
void calib_help_close();
// The reading labels show "0" until the stick moves: the calibration page has just opened.
void calib_clear_readings();
// One stepper: row 0 dead zone, 1 curve, 2 gain; up or down.
void calib_step(int row, int axis, bool up);
