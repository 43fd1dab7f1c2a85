// A game port with no stick on it, in a fresh child each: the port answers as an empty DOS game
// port does, the calibration page says there is none, and pilot input keeps the controls centred.
#include "control_center/calibration.h"
#include "frame/settings.h"
#include "platform/platform.h"
#include "sim/bkp.h"
#include "sim/joystick.h"
#include "sim/msg.h"
#include "sim/os_public.h"
#include "sim/pio.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

constexpr int CHILD_DONE = 99;   // how a child ends when its work returns

// A child with no input script, so no axis is scripted, and no stick found at start.
child_result without_a_stick(const std::function<void()>& driver) {
    return run_in_child(driver);
}

// Pilot input set up as a flight with the Joystick chosen starts it, in a folder with the
// button file, with the calibration the data set ships.
void joystick_flight(const temp_dir& dir, bool throttle_fitted) {
    write_file(dir.file("config.btn"), "3920 1\r\n");
    if (chdir(dir.path.c_str()) != 0) std::printf("no folder\n");
    std::memset(&settings_block, 0, sizeof settings_block);
    settings_block.joystick_kind = 2;
    settings_block.analog_throttle_fitted = throttle_fitted ? 1 : 0;
    settings_block.frame_dt = 0.02f;
    settings_block.typematic_rate = 15.0f;
    settings_block.typematic_delay = 0.5f;
    for (auto& axis : settings_block.joystick_calibration) axis = {1, 1001, 501, 5, 0, 1.0f};
    settings_block.throttle_calibration = {1, 1, 700, 1001};
    world_tables = {};
    world_tables.time_compression = 1;
    world_tables.sim_dt = 0.02f;
    os_public = {};
    os_public.os_initial_throttle = 1.5f;
    msg_queue_init();
    pio_init();
}

}  // namespace

TEST(GamePort, WithNoStickEveryAxisTimesOutAndNoButtonIsPressed) {
    const child_result r = without_a_stick([] {
        int counts[4] = {-1, -1, -1, -1};
        const int answered = plat_joystick_read(15, counts);
        int32_t x = 0, y = 0, rudder = 0, throttle = 0;
        const int status = pio_read_joystick_axes(GAME_PORT, 15, &x, &y, &rudder, &throttle);
        std::printf("%d %d,%d,%d,%d %02X %d %d", answered, x, y, rudder, throttle, status, pio_read_joystick_buttons(),
                    plat_joystick_buttons());
    });
    ASSERT_EQ(r.exit_code, CHILD_DONE) << r.err;
    // Nothing answers; the timing loop's maximum on every axis; the status byte of an empty
    // port, every axis bit still set and every button bit high (not pressed).
    EXPECT_EQ(r.out, "0 1001,1001,1001,1001 FF 0 0");
}

TEST(GamePort, TheCalibrationPageSaysThereIsNoStick) {
    const child_result r = without_a_stick([] {
        calib_read_game_port();
        for (int a : {CALIB_STICK_X, CALIB_STICK_Y, CALIB_RUDDER, CALIB_THROTTLE}) {
            char text[16];
            calib_reading_text(a, text, sizeof text);
            std::printf("[%s]", text);
        }
    });
    ASSERT_EQ(r.exit_code, CHILD_DONE) << r.err;
    EXPECT_EQ(r.out, "[NONE][NONE][NONE][NONE]");
}

TEST(GamePort, AStickThatAnswersShowsItsReadings) {
    temp_dir dir;
    const std::string script = dir.file("script.txt");
    write_file(script, "0 axis stickx 480\n0 axis sticky 17\n");
    const child_result r = run_in_child([&] {
        if (!plat_load_input_script(script.c_str())) return;
        int x, y, b;
        plat_mouse_state(&x, &y, &b);   // a poll delivers what is due
        calib_read_game_port();
        for (int a : {CALIB_STICK_X, CALIB_STICK_Y, CALIB_RUDDER}) {
            char text[16];
            calib_reading_text(a, text, sizeof text);
            std::printf("[%s]", text);
        }
    });
    ASSERT_EQ(r.exit_code, CHILD_DONE) << r.err;
    EXPECT_EQ(r.out, "[480][ 17][NONE]");
}

TEST(GamePort, AFlightWithTheJoystickChosenAndNoStickKeepsTheControlsCentred) {
    struct centred_case {
        const char* what;
        bool throttle_fitted;
        bool pedals;
    };
    const centred_case cases[] = {{"stick alone", false, false}, {"with pedals and throttle", true, true}};
    for (const auto& c : cases) {
        temp_dir dir;
        const child_result r = without_a_stick([&] {
            joystick_flight(dir, c.throttle_fitted);
            settings_block.pedals_fitted = c.pedals ? 1 : 0;
            for (int frame = 0; frame < 50; ++frame) {
                pio_update();
                msg_dispatch(world_tables.sim_time);
                world_tables.sim_time += world_tables.sim_dt;
            }
            std::printf("%.3f %.3f %.3f %.3f", static_cast<double>(pilot_control.stick_x),
                        static_cast<double>(pilot_control.stick_y), static_cast<double>(pilot_control.rudder) + 0.0,
                        static_cast<double>(pilot_control.throttle));
        });
        ASSERT_EQ(r.exit_code, CHILD_DONE) << c.what << r.err;
        // A throttle that is not there stays where the flight started it: 1.5 airborne.
        EXPECT_EQ(r.out, "0.000 0.000 0.000 1.500") << c.what;
    }
}
