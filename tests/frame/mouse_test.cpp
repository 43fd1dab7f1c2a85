// The screen pointer's mouse: set-ups, readings and the flight's speed switch on the right button.
#include "frame/mouse.h"
#include "frame/settings.h"
#include "platform/platform.h"

#include <gtest/gtest.h>

namespace {

// Only the four fields that make up a speed setting are compared.
bool same(const mouse_speed_setting& a, const mouse_speed_setting& b) {
    return a.mickeys_x == b.mickeys_x && a.mickeys_y == b.mickeys_y && a.speed_x == b.speed_x && a.speed_y == b.speed_y;
}

// Each set-up places the pointer at a point of its own, and only the flight set-up raises
// mouse_flight_flag. A position past the range is held at MOUSE_RANGE_X and MOUSE_RANGE_Y.
TEST(Mouse, SetUpsPlaceThePointer) {
    mouse_setup_gui(1);
    mouse_read();
    EXPECT_EQ(mouse_last.x, 576);
    EXPECT_EQ(mouse_last.y, 432);
    EXPECT_EQ(mouse_flight_flag, 0);
    mouse_setup_gui(0);
    mouse_read();
    EXPECT_EQ(mouse_last.y, 384);
    mouse_setup_flight();
    mouse_read();
    EXPECT_EQ(mouse_last.x, 320);
    EXPECT_EQ(mouse_last.y, 240);
    EXPECT_EQ(mouse_flight_flag, 1);
    // The ranges of the set-up hold the pointer.
    plat_mouse_set_position(900, 900);
    mouse_read();
    EXPECT_EQ(mouse_last.x, MOUSE_RANGE_X);
    EXPECT_EQ(mouse_last.y, MOUSE_RANGE_Y);
}

// mouse_set_pointer changes the last reading directly, and both mouse_last_state and
// mouse_get_record report it without a poll.
TEST(Mouse, SetPointerIsTheLastReadingWithoutAPoll) {
    mouse_set_pointer(100, 50);
    int16_t x = 0, y = 0, left = 9, right = 9;
    mouse_last_state(&x, &y, &left, &right);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 50);
    mouse_state_record r = mouse_get_record();
    EXPECT_EQ(r.x, 100);
    EXPECT_EQ(r.y, 50);
}

// With joystick_kind 1, the flight set-up picks the fine speed while the right button is up. Other
// kinds keep the normal speed.
TEST(Mouse, RightButtonSwitchesSpeedInFlightWithTheMouseOnly) {
    struct speed_case {
        uint8_t joystick_kind;
        bool switches;
    };
    for (speed_case c : {speed_case{1, true}, {2, false}, {0, false}}) {
        settings_block.joystick_kind = c.joystick_kind;
        mouse_setup_flight();
        mouse_read();   // right button up
        EXPECT_TRUE(same(mouse_speed, c.switches ? mouse_sensitivity_fine : mouse_sensitivity_normal)) << int(c.joystick_kind);
        // mouse_read switches speed only when the button changes, so a speed set by hand lasts
        // through readings while the button stays up.
        mouse_set_speed(mouse_sensitivity_fine);
        mouse_read();   // still up: nothing changes
        EXPECT_TRUE(same(mouse_speed, mouse_sensitivity_fine));
        mouse_set_speed(mouse_sensitivity_normal);
        mouse_read();
        EXPECT_TRUE(same(mouse_speed, mouse_sensitivity_normal)) << "the switch happens on a change only";
    }
    // Kind 1 is restored, and the GUI set-up shows that even this kind keeps the normal speed
    // outside flight.
    settings_block.joystick_kind = 1;
    mouse_setup_gui(1);
    mouse_read();
    EXPECT_TRUE(same(mouse_speed, mouse_sensitivity_normal)) << "the Control Center keeps the normal speed";
}

}  // namespace
