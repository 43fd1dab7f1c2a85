// The window's picture: whole-number scaling centred in whatever size the window has, full screen
// and back, and the pointer mapped onto the picture the same way.
#include "platform/internal.h"
#include "platform/platform.h"
#include "support.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

using namespace plat_internal;

namespace {

TEST(DisplayFit, LargestWholeScaleCentred) {
    const struct {
        int w, h;
        display_fit_record fit;
    } cases[] = {
        {640, 480, {1, 0, 0}},        // the screen's own size
        {1280, 960, {2, 0, 0}},       // the window at twice the size
        {1600, 1200, {2, 160, 120}},  // a desktop a little larger than twice
        {1920, 1080, {2, 320, 60}},   // wide: the height limits the scale
        {1024, 768, {1, 192, 144}},   // below twice in both directions
        {2560, 1440, {3, 320, 0}},
        {1279, 959, {1, 319, 239}},   // one pixel short of twice
        {600, 400, {1, -20, -40}},    // too small: centred, cut on every side
        {0, 0, {1, -320, -240}},
    };
    for (const auto& c : cases) {
        display_fit_record fit = display_fit_for(c.w, c.h);
        EXPECT_EQ(fit.scale, c.fit.scale) << c.w << "x" << c.h;
        EXPECT_EQ(fit.x, c.fit.x) << c.w << "x" << c.h;
        EXPECT_EQ(fit.y, c.fit.y) << c.w << "x" << c.h;
    }
}

TEST(DisplayFit, WindowPixelsMapOntoTheScreenAndBack) {
    const display_fit_record fit{2, 160, 120};
    const struct {
        int wx, wy, x, y;
    } cases[] = {
        {160, 120, 0, 0},      // the picture's top left corner
        {161, 121, 0, 0},      // still the first pixel at twice the size
        {162, 123, 1, 1},
        {800, 600, 320, 240},  // the middle of the window
        {1439, 1079, 639, 479},// the picture's last pixel
        {159, 119, 0, 0},      // left of and above the picture: held on its edge
        {0, 0, 0, 0},
        {1440, 1080, 639, 479},// right of and below it
        {1599, 1199, 639, 479},
    };
    for (const auto& c : cases) {
        int x = -1, y = -1;
        display_window_to_screen(fit, c.wx, c.wy, &x, &y);
        EXPECT_EQ(x, c.x) << c.wx << "," << c.wy;
        EXPECT_EQ(y, c.y) << c.wx << "," << c.wy;
    }
    for (int x : {0, 1, 319, 639})
        for (int y : {0, 7, 479}) {
            int wx = 0, wy = 0, back_x = -1, back_y = -1;
            display_screen_to_window(fit, x, y, &wx, &wy);
            display_window_to_screen(fit, wx, wy, &back_x, &back_y);
            EXPECT_EQ(back_x, x);
            EXPECT_EQ(back_y, y);
        }
}

// A real window on SDL's dummy driver: its surface is memory the test can read.
struct WindowPicture : ::testing::Test {
    void SetUp() override {
        plat_init();
        plat_mouse_reset();
        plat_mouse_set_speed(1.0f, 1.0f);
        ASSERT_TRUE(display_open_window(2));
        plat_display_open();
        // A picture whose every pixel tells where it is: colour 1 at the top left corner, 2 at
        // the bottom right, 3 elsewhere, each a palette entry of its own.
        uint8_t* memory = plat_display_memory();
        std::memset(memory, 3, PLAT_SCREEN_W * PLAT_SCREEN_H);
        memory[0] = 1;
        memory[PLAT_SCREEN_W * PLAT_SCREEN_H - 1] = 2;
        const uint8_t rgb6[12] = {0, 0, 0, 63, 0, 0, 0, 63, 0, 0, 0, 63};
        plat_dac_write(0, 4, rgb6);
    }
    void TearDown() override {
        plat_display_close();
        plat_mouse_reset();
    }
    static uint32_t pixel(int x, int y) {
        SDL_Surface* s = SDL_GetWindowSurface(display_window());
        if (x < 0 || y < 0 || x >= s->w || y >= s->h) return 0xDEADBEEF;
        return *reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4);
    }
    static uint32_t colour(int r, int g, int b) {
        return SDL_MapRGB(SDL_GetWindowSurface(display_window())->format, static_cast<Uint8>(r), static_cast<Uint8>(g),
                          static_cast<Uint8>(b));
    }
    // The picture stands whole at the fit's place, everything around it black.
    void expect_whole_and_centred(const display_fit_record& fit) {
        SDL_Surface* s = SDL_GetWindowSurface(display_window());
        ASSERT_EQ(s->format->BytesPerPixel, 4);
        EXPECT_TRUE(display_fit() == fit) << display_fit().scale << " " << display_fit().x << " " << display_fit().y;
        const int right = fit.x + PLAT_SCREEN_W * fit.scale - 1, bottom = fit.y + PLAT_SCREEN_H * fit.scale - 1;
        EXPECT_EQ(pixel(fit.x, fit.y), colour(252, 0, 0));
        EXPECT_EQ(pixel(fit.x + fit.scale - 1, fit.y + fit.scale - 1), colour(252, 0, 0));
        EXPECT_EQ(pixel(fit.x + fit.scale, fit.y), colour(0, 0, 252));
        EXPECT_EQ(pixel(right, bottom), colour(0, 252, 0));
        EXPECT_EQ(pixel(right - fit.scale + 1, bottom - fit.scale + 1), colour(0, 252, 0));
        EXPECT_EQ(pixel(right - fit.scale, bottom), colour(0, 0, 252));
        if (fit.x > 0) {
            EXPECT_EQ(pixel(fit.x - 1, fit.y), colour(0, 0, 0));
            EXPECT_EQ(pixel(right + 1, bottom), colour(0, 0, 0));
        }
        if (fit.y > 0) {
            EXPECT_EQ(pixel(fit.x, fit.y - 1), colour(0, 0, 0));
            EXPECT_EQ(pixel(right, bottom + 1), colour(0, 0, 0));
        }
    }
    // In a child of its own: the system pointer is followed only when no input script runs, and
    // other tests of this process may have started one for good.
    static std::pair<int, int> pointer_after_motion(int wx, int wy) {
        child_result r = run_in_child([&] {
            script_unload();
            SDL_Event e{};
            e.type = SDL_MOUSEMOTION;
            e.motion.windowID = SDL_GetWindowID(display_window());
            e.motion.x = wx;
            e.motion.y = wy;
            SDL_PushEvent(&e);
            int x = -1, y = -1, buttons = 0;
            plat_mouse_state(&x, &y, &buttons);
            std::printf("%d %d", x, y);
        });
        int x = -1, y = -1;
        if (std::sscanf(r.out.c_str(), "%d %d", &x, &y) != 2) ADD_FAILURE() << r.out << r.err;
        return {x, y};
    }
};

TEST_F(WindowPicture, FullScreenAndBackDrawWholeAndCentredAndMapThePointer) {
    plat_display_present();
    expect_whole_and_centred({2, 0, 0});
    EXPECT_EQ(pointer_after_motion(21, 41), std::make_pair(10, 20));

    SDL_DisplayMode desktop;
    ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
    display_toggle_fullscreen();
    plat_display_present();
    SDL_Surface* s = SDL_GetWindowSurface(display_window());
    EXPECT_EQ(s->w, desktop.w);
    EXPECT_EQ(s->h, desktop.h);
    const display_fit_record full = display_fit_for(desktop.w, desktop.h);
    expect_whole_and_centred(full);
    EXPECT_EQ(pointer_after_motion(full.x + 10 * full.scale, full.y + 20 * full.scale), std::make_pair(10, 20));
    EXPECT_EQ(pointer_after_motion(0, 0), std::make_pair(0, 0));

    display_toggle_fullscreen();
    plat_display_present();
    s = SDL_GetWindowSurface(display_window());
    EXPECT_EQ(s->w, 2 * PLAT_SCREEN_W);
    EXPECT_EQ(s->h, 2 * PLAT_SCREEN_H);
    expect_whole_and_centred({2, 0, 0});
    EXPECT_EQ(pointer_after_motion(21, 41), std::make_pair(10, 20));
}

TEST_F(WindowPicture, AWindowResizedByHandKeepsThePictureWholeAndCentred) {
    SDL_SetWindowSize(display_window(), 1600, 1100);
    plat_display_present();
    expect_whole_and_centred({2, 160, 70});
    EXPECT_EQ(pointer_after_motion(160 + 2 * 639, 70 + 2 * 479 + 1), std::make_pair(639, 479));
    SDL_SetWindowSize(display_window(), 700, 500);
    plat_display_present();
    expect_whole_and_centred({1, 30, 10});
    EXPECT_EQ(pointer_after_motion(30, 10), std::make_pair(0, 0));
}

// A frame that changed some rows converts those rows alone: what the window shows of the rest
// stays as it was drawn, and a new palette draws every row again.
TEST_F(WindowPicture, AChangedFrameRedrawsOnlyTheRowsThatChanged) {
    plat_display_present();
    plat_wait_retrace();   // the window's opening events draw it whole once more
    expect_whole_and_centred({2, 0, 0});
    SDL_Surface* s = SDL_GetWindowSurface(display_window());
    // Window pixels the picture would paint over were its unchanged rows converted again.
    const uint32_t marker = colour(0, 252, 252);
    auto mark = [&](int x, int y) { *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4) = marker; };
    for (int y : {0, 199, 301, 959}) mark(40, y);
    uint8_t* memory = plat_display_memory();
    memory[100 * PLAT_SCREEN_W + 5] = 1;   // rows 100 and 150 change
    memory[150 * PLAT_SCREEN_W + 639] = 2;
    plat_wait_retrace();
    struct expected { int x, y; uint32_t pixel; const char* what; };
    const expected after_rows[] = {
        {40, 0, marker, "row 0 unchanged"},
        {40, 199, marker, "row 99 unchanged"},
        {40, 959, marker, "row 479 unchanged"},
        {40, 301, colour(0, 0, 252), "row 150, changed elsewhere in it"},
        {40, 200, colour(0, 0, 252), "row 100, changed elsewhere in it"},
        {41, 201, colour(0, 0, 252), "row 100, doubled"},
        {2 * 5 + 1, 2 * 100 + 1, colour(252, 0, 0), "the new pixel of row 100"},
        {2 * 639, 2 * 150, colour(0, 252, 0), "the new pixel of row 150"},
    };
    for (const expected& e : after_rows) EXPECT_EQ(pixel(e.x, e.y), e.pixel) << e.what;
    uint8_t rgb6[3] = {};   // an entry the picture does not use, changed from what it was
    plat_dac_read(4, 1, rgb6);
    rgb6[0] ^= 1;
    plat_dac_write(4, 1, rgb6);
    plat_wait_retrace();
    const expected after_palette[] = {
        {40, 0, colour(0, 0, 252), "row 0"},
        {40, 199, colour(0, 0, 252), "row 99"},
        {40, 959, colour(0, 0, 252), "row 479"},
        {0, 0, colour(252, 0, 0), "the top left corner"},
    };
    for (const expected& e : after_palette) EXPECT_EQ(pixel(e.x, e.y), e.pixel) << e.what;
}

}  // namespace

// The wait for a caller that drew nothing compares no memory, yet a palette change still shows.
// Presents are counted without a window, which keeps a window's own redraws out of the count.
TEST(DisplayPresent, AWaitWithNothingDrawnShowsPaletteChangesButComparesNoMemory) {
    plat_init();
    plat_display_close();
    ASSERT_TRUE(plat_display_open());
    plat_wait_retrace();
    const int64_t presents = plat_display_present_count();
    plat_display_memory()[0] ^= 1;
    plat_wait_retrace_unchanged();
    EXPECT_EQ(plat_display_present_count(), presents) << "memory changed behind the caller's word";
    uint8_t rgb6[3] = {};
    plat_dac_read(7, 1, rgb6);
    rgb6[0] ^= 1;
    plat_dac_write(7, 1, rgb6);
    plat_wait_retrace_unchanged();
    EXPECT_EQ(plat_display_present_count(), presents + 1) << "a palette change";
    plat_wait_retrace_unchanged();
    EXPECT_EQ(plat_display_present_count(), presents + 1) << "nothing new";
    plat_display_memory()[1] ^= 1;
    plat_wait_retrace();
    EXPECT_EQ(plat_display_present_count(), presents + 2) << "a plain wait compares memory";
    plat_display_close();
}
