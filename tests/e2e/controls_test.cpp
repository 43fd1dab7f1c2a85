// Whole-program flights with the Joystick chosen in the preferences and no stick on the game
// port: the controls stay centred and the aircraft flies on as it was trimmed.
#include "flight_trace.h"

#include <gtest/gtest.h>

#include <cmath>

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
