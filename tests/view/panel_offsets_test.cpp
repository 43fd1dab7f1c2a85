// The vertical view offsets of the cockpit view file's values: which the view can use, and how
// far the conversions reach.
#include "view/panels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(PanelOffsets, TheViewUsesOffsetsWhoseRowsItCanStillPlace) {
    constexpr float inf = std::numeric_limits<float>::infinity();
    const struct {
        float value;
        bool usable;
    } rows[] = {
        {0.0f, true},          {-0.189063f, true},  {0.99f, true},     {-1.5f, true},
        // Whole parts 1 to 3 name a conversion from the window's height, whatever follows.
        {1.0f, true},          {2.75f, true},       {3.99f, true},     {4.0f, true},
        // Values of their own far off the view's axis: the rows still lie within a tenth of a row.
        {40.5f, true},         {-40.5f, true},      {400.5f, true},    {4095.0f, true},
        {-4095.0f, true},
        // From 4095.25 on, the kit's floats put the rows of the picture 1/2048 apart or more,
        // over a sixth of a row: refused, as are the numbers no view can use at all.
        {4095.5f, false},      {-4096.0f, false},   {1.0e6f, false},   {-1.0e6f, false},
        {3.0e38f, false},      {inf, false},        {-inf, false},     {std::nanf(""), false},
    };
    for (const auto& r : rows) EXPECT_EQ(cockpit_value_usable(r.value), r.usable) << r.value;
}

TEST(PanelOffsets, TheConversionsReachAUnitAndAQuarterAtMost) {
    EXPECT_FLOAT_EQ(cockpit_largest_converted_offset(), 393.0f / 320.0f);
    for (float value : {1.0f, 2.0f, 3.0f})
        for (int32_t height = 0; height <= 480; height += 16) {
            const float offset = cockpit_panel_offset(value, height);
            EXPECT_LE(std::fabs(offset), cockpit_largest_converted_offset()) << value << " " << height;
        }
    // Any other value is the offset itself, however large: the file's reading refuses those the
    // view cannot use before they get here.
    EXPECT_FLOAT_EQ(cockpit_panel_offset(40.5f, 300), 40.5f);
    EXPECT_FLOAT_EQ(cockpit_panel_offset(3.0e38f, 300), 3.0e38f);
    EXPECT_FLOAT_EQ(cockpit_panel_offset(-2.5f, 300), -2.5f);
}

}  // namespace
