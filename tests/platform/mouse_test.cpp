// The pointer's speed: at full speed it follows the system pointer, slower it moves by a share
// of the hand's motion, carrying fractions of a pixel, and never jumps on the way back.
#include "frame/mouse.h"
#include "frame/settings.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "support.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <tuple>

namespace {

void motion(int x, int y, int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    SDL_PushEvent(&e);
}

void button(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

std::pair<int, int> pointer() {
    int x = 0, y = 0, buttons = 0;
    plat_mouse_state(&x, &y, &buttons);
    return {x, y};
}

struct PointerSpeed : ::testing::Test {
    void SetUp() override {
        real_clock();   // the pointer follows the system's, not a script's
        plat_mouse_reset();
        plat_mouse_set_speed(1.0f, 1.0f);
        plat_mouse_set_position(100, 100);
    }
    void TearDown() override {
        plat_mouse_set_speed(1.0f, 1.0f);
        plat_mouse_reset();
    }
};

TEST_F(PointerSpeed, FullSpeedFollowsTheSystemPointer) {
    motion(300, 200, 5, 5);
    EXPECT_EQ(pointer(), std::make_pair(300, 200));
}

TEST_F(PointerSpeed, SlowSpeedMovesAShareOfTheMotionAndKeepsTheFractions) {
    plat_mouse_set_speed(1.0f / 3.0f, 0.5f);
    motion(600, 400, 9, 4);
    EXPECT_EQ(pointer(), std::make_pair(103, 102)) << "the system pointer's place is not taken";
    for (int i = 0; i < 3; ++i) motion(0, 0, 1, 1);
    EXPECT_EQ(pointer(), std::make_pair(104, 103)) << "three thirds make a pixel";
    motion(0, 0, -3000, -3000);
    EXPECT_EQ(pointer(), std::make_pair(0, 0)) << "the range still holds";
}

// A touchpad tap reaches the program as a press and a release before it polls again.
TEST_F(PointerSpeed, ClickBetweenTwoPollsIsSeenPressedThenReleased) {
    button(SDL_MOUSEBUTTONDOWN, 50, 410);
    button(SDL_MOUSEBUTTONUP, 52, 411);
    motion(400, 300, 0, 0);
    int x = 0, y = 0, buttons = 0;
    plat_mouse_state(&x, &y, &buttons);
    EXPECT_EQ(std::make_tuple(x, y, buttons), std::make_tuple(50, 410, 1));
    plat_mouse_state(&x, &y, &buttons);
    EXPECT_EQ(std::make_tuple(x, y, buttons), std::make_tuple(52, 411, 0));
    plat_mouse_state(&x, &y, &buttons);
    EXPECT_EQ(std::make_tuple(x, y, buttons), std::make_tuple(400, 300, 0));
}

TEST_F(PointerSpeed, FlightMouseRightButtonChoosesFineOrNormalSpeed) {
    settings_block.joystick_kind = MOUSE_JOYSTICK_KIND;
    mouse_setup_flight();
    mouse_read();   // right button up: fine
    int16_t x = 0, y = 0, left = 0, right = 0;
    mouse_last_state(&x, &y, &left, &right);
    motion(0, 0, 30, 30);
    mouse_read();
    int16_t fine_x = 0, fine_y = 0;
    mouse_last_state(&fine_x, &fine_y, &left, &right);
    EXPECT_EQ(fine_x - x, 10);
    EXPECT_EQ(fine_y - y, 10);
    mouse_set_speed(mouse_sensitivity_normal);
    motion(50, 60, 30, 30);
    mouse_read();
    mouse_last_state(&x, &y, &left, &right);
    EXPECT_EQ(x, 50);
    EXPECT_EQ(y, 60);
    settings_block.joystick_kind = 0;
}

}  // namespace
