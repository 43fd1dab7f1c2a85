// Palettes and fades: percentages, lightening, keep flags and the retrace-paced fades on the virtual clock.
#include "frame/image.h"
#include "frame/palette.h"
#include "frame/screen.h"
#include "platform/platform.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace {


struct Palette : ::testing::Test {
    fatal_guard guard;
    void SetUp() override {
        palette_base.fill(0);
        palette_working.fill(0);
        palette_update_request = 0;
        palette_keep_menu_colour = palette_keep_mfd_colour = 0;
    }
};

TEST_F(Palette, ColourPercentScalesTo256ths) {
    palette_set_colour_percent(5, 100, 50, 0);
    EXPECT_EQ(palette_base[15], 255);
    EXPECT_EQ(palette_base[16], 128);
    EXPECT_EQ(palette_base[17], 0);
    EXPECT_EQ(palette_update_request, 1);
}

TEST_F(Palette, ScaleAndWhiten) {
    palette_base.fill(128);
    palette_scale_range(0, 256, 100, 100, 100);
    EXPECT_EQ(palette_working[0], 128);
    palette_whiten(0, 0, 0);
    EXPECT_EQ(palette_dac[0], 32);
    palette_whiten(100, 100, 100);
    for (uint8_t v : palette_dac) ASSERT_EQ(v, 63);
    palette_scale_range(10, 1, 0, 100, 50);
    EXPECT_EQ(palette_working[30], 0);
    EXPECT_EQ(palette_working[31], 128);
    EXPECT_EQ(palette_working[32], 64);
    EXPECT_EQ(palette_working[33], 128) << "entries outside the range keep their values";
}

TEST_F(Palette, KeepFlagsOfTheTwoTextColours) {
    struct keep_case {
        int colour;
        uint8_t menu, mfd;
    };
    for (keep_case c : {keep_case{223, 1, 0}, {210, 0, 1}, {5, 0, 0}, {224, 0, 0}}) {
        palette_keep_menu_colour = palette_keep_mfd_colour = palette_update_request = 0;
        palette_keep_colour(c.colour);
        EXPECT_EQ(palette_keep_menu_colour, c.menu) << c.colour;
        EXPECT_EQ(palette_keep_mfd_colour, c.mfd) << c.colour;
        EXPECT_EQ(palette_update_request, 1) << c.colour;
    }
}

TEST_F(Palette, FadeStepsPerRetrace) {
    virtual_clock();
    init_vesa();
    for (size_t i = 0; i < palette_base.size(); ++i) palette_base[i] = static_cast<uint8_t>(i);
    struct fade_case {
        float seconds;
        int retraces;
    };
    // 72 retraces a second; a fade of 0 s is whole after one.
    for (fade_case c : {fade_case{0.0f, 1}, {0.5f, 36}, {1.0f, 72}, {2.0f, 144}}) {
        int64_t before = plat_time_units();
        fade_in(-1, c.seconds);
        int retraces = static_cast<int>((plat_time_units() - before) / 25);
        EXPECT_NEAR(retraces, c.retraces, 1) << c.seconds;
        uint8_t dac[768];
        plat_dac_read(0, 256, dac);
        EXPECT_EQ(dac[300], palette_base[300] >> 2) << "full brightness at the end";
        before = plat_time_units();
        fade_out(-1, c.seconds);
        EXPECT_NEAR(static_cast<int>((plat_time_units() - before) / 25), c.retraces, 1) << c.seconds;
        plat_dac_read(0, 256, dac);
        for (uint8_t v : dac) ASSERT_EQ(v, 0) << "black at the end of a fade out";
    }
}

// The window is drawn only when display memory or the palette changed: a still screen copied to
// the display at every retrace presents nothing, while every step of a fade is presented once.
TEST_F(Palette, OnlyChangesArePresented) {
    virtual_clock();
    init_vesa();
    std::memset(screen_get_back_buffer(), 7, SCREEN_WIDTH * SCREEN_HEIGHT);
    palette_base.fill(255);   // every 3 % of a fade changes every colour of the display
    palette_show_level(0);
    screen_update(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    wait_retrace();

    int64_t presents = plat_display_present_count();
    for (int i = 0; i < 300; ++i) {
        wait_retrace();
        screen_update(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    }
    EXPECT_LE(plat_display_present_count() - presents, 1) << "a still screen over 300 retraces";

    wait_retrace();
    presents = plat_display_present_count();
    const int64_t before = plat_time_units();
    fade_in(-1, 0.5f);
    wait_retrace();   // shows the last step
    const int64_t retraces = (plat_time_units() - before) / 25;
    EXPECT_NEAR(retraces, 37, 1);
    // The fade's first retrace has nothing new yet; each after it shows the step before it.
    EXPECT_EQ(plat_display_present_count() - presents, retraces - 1);

    presents = plat_display_present_count();
    screen_fill(10, 10, 5, 5, 9);
    screen_update(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    wait_retrace();
    wait_retrace();
    EXPECT_EQ(plat_display_present_count() - presents, 1) << "a changed pixel is presented once";
}

TEST_F(Palette, HalfWayThroughAFadeIsHalfBright) {
    palette_base.fill(200);
    palette_show_level(50);
    uint8_t dac[768];
    plat_dac_read(0, 256, dac);
    EXPECT_EQ(dac[0], ((200 * 128) >> 8) >> 2);
}

}  // namespace
