// Whole-program flights with the Joystick chosen in the preferences and no stick on the game
// port: the controls stay centred and the aircraft flies on as it was trimmed; and presses of the
// keyboard stick, each a step of it, asking for their angle of attack.
#include "flight_trace.h"
#include "ownship/os_internal.h"
#include "sim/os_public.h"
#include "sim/pio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

TEST(JoystickControls, WithNoStickAttachedTheAircraftHoldsItsFlight) {
    constexpr uint8_t JOYSTICK = 2;
    struct device_case {
        const char* what;
        uint8_t pedals, throttle;
    };
    const device_case cases[] = {{"stick", 0, 0}, {"stick, pedals and throttle", 1, 1}};
    for (const auto& c : cases) {
        // Twelve seconds of the interceptor mission's airborne start with nothing touched.
        const std::vector<trace_line> lines = fly("instant1", "1200 close\n", "0", "2", [&](settings_block_record& s) {
            s.joystick_kind = JOYSTICK;
            s.pedals_fitted = c.pedals;
            s.analog_throttle_fitted = c.throttle;
        });
        ASSERT_GT(lines.size(), 300u) << c.what;
        const trace_line& first = lines.front();
        for (const trace_line& t : lines) {
            ASSERT_EQ(t.entity_state, 1) << c.what << " at " << seconds(t, first) << " s";
            EXPECT_LT(std::fabs(t.roll), 5.0) << c.what << " at " << seconds(t, first) << " s";
            EXPECT_LT(std::fabs(t.pitch), 10.0) << c.what << " at " << seconds(t, first) << " s";
            EXPECT_NEAR(t.altitude, first.altitude, 1500.0) << c.what << " at " << seconds(t, first) << " s";
            if (::testing::Test::HasFailure()) break;
        }
    }
}

// Keypad 2 pulls the keyboard stick back a step a press: a fifteenth of its travel at the
// keyboard's 15 repeats a second, less the 5 % dead zone, so three presses are 0.148 of the
// stick, five 0.28 and seven 0.412. Below the corner speed the stick asks for 25 degrees of angle
// of attack over the 1 g angle at full travel. The circuit mission's ownship starts in the air at
// 5000 ft and 520 ft/s, 285 kt equivalent; three seconds after the last press the flight is saved.
TEST(KeyboardControls, PressesOfKeypad2AskForTheirAngleOfAttack) {
    struct press_case {
        int presses;
        float stick, extra_alpha;   // degrees over the 1 g angle
        float pitch;                // degrees of the nose at the save, at least
    };
    const press_case cases[] = {{3, 0.148f, 3.7f, 10.0f}, {5, 0.28f, 7.0f, 20.0f}, {7, 0.412f, 10.3f, 30.0f}};
    for (const press_case& c : cases) {
        SCOPED_TRACE(c.presses);
        std::string keys;
        for (int i = 0; i < c.presses; ++i) keys += std::to_string(200 + 30 * i) + " key KP2\n";
        const long save_tick = 200 + 30 * (c.presses - 1) + 300;
        const std::string save = fly_and_save_mission("train1", keys, save_tick, nullptr, [](const std::string& game) {
            const runway_geometry runway = home_runway(game);
            start_ownship_flying_at(game, "train1", runway.north - 70000.0, runway.east, 5000.0f, 0.0f, 520.0f,
                                    3000.0f);
        });
        pilot_control_record pilot{};
        ownship_public_block pub{};
        ownship_internal_block internal{};
        ASSERT_TRUE(read_save_section(save, "PILOT_IO_SAVE", {{&pilot, sizeof pilot}}));
        ASSERT_TRUE(read_save_section(save, "OWNSHIP_SAVE", {{&pub, sizeof pub}, {&internal, sizeof internal}}));
        const os_flight_state& f = internal.flight;
        EXPECT_FLOAT_EQ(pilot.stick_y, c.stick);
        ASSERT_LT(f.equivalent_airspeed, f.corner_speed - 20.0f) << "the angle is commanded";
        EXPECT_NEAR(f.alpha_cmd - f.alpha_1g, c.extra_alpha, 0.001f);
        EXPECT_NEAR(f.alpha, f.alpha_cmd, 0.5f) << "reached";
        EXPECT_GT(f.pitch, c.pitch) << "the nose is up from its level 3 degrees";
    }
}
