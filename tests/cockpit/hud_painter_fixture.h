// The head-up display painters on the back buffer: the generated font and tape pictures loaded
// once, the window at its cockpit place, an empty record behind the display pointer table, and
// readers that tell which glyphs and pixels a painter left.
#pragma once

#include "cockpit/hud/hud_painters.h"
#include "cockpit_panels.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/screen.h"
#include "support.h"
#include "view/vo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

struct HudPainters : ::testing::Test {
    static constexpr int LEFT = HUD_WINDOW_LEFT, BOTTOM = HUD_COCKPIT_BOTTOM;
    static constexpr int CX = LEFT + 107, CY = BOTTOM - 90;
    static inline std::unique_ptr<scoped_chdir> in;
    hud_record record{};
    fatal_guard guard;

    static void SetUpTestSuite() {
        in = std::make_unique<scoped_chdir>(TORVANE_GAME_DIR);
        fatal_guard g;
        fresh_screen_open();
        for (int k : {HUD_PICTURE_FONT, HUD_PICTURE_VVI, HUD_PICTURE_TAPE}) {
            sprite_record& s = hud_pictures[static_cast<size_t>(k)];
            s = {};
            std::strncpy(s.name, hud_picture_names[static_cast<size_t>(k)], SPRITE_NAME_SIZE - 1);
            sprite_load(&s);
        }
        const sprite_record& f = hud_pictures[HUD_PICTURE_FONT];
        hud_font = {6, f.height, f.width, 0, f.pixels};
    }
    static void TearDownTestSuite() {
        image_unload_all();
        image_reset_slots();
        hud_pictures = {};
        hud_font = {};
        in.reset();
    }
    void SetUp() override {
        record = {};
        std::memset(screen_back_buffer, 0, SCREEN_BUFFER_SIZE);
        screen_draw_target = screen_back_buffer;
        hud_place_window(LEFT, BOTTOM);
        screen_clip_rect = hud_window_clip();
        display_pointer_table.hud = &record;
    }
    void TearDown() override {
        display_pointer_table.hud = nullptr;
        screen_clip_rect = {0, SCREEN_WIDTH - 1, 0, SCREEN_HEIGHT - 1};
    }

    static uint8_t pixel(int x, int y) { return screen_back_buffer[y * SCREEN_WIDTH + x]; }
    static bool lit(int x, int y) { return pixel(x, y) == HUD_COLOUR; }
    static int lit_in(int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) n += lit(x, y) ? 1 : 0;
        return n;
    }
    static int lit_total() { return lit_in(0, 0, SCREEN_WIDTH - 1, SCREEN_HEIGHT - 1); }

    // The character of a glyph number of the HUD font.
    static char character_of(int g) {
        if (g < 10) return static_cast<char>('0' + g);
        if (g < 36) return static_cast<char>('A' + g - 10);
        static const char signs[] = "-.@'\\:<>+   ?";
        return signs[g - 36];
    }
    // The glyph in the cell at (x, y): ' ' for an empty cell; else the largest glyph whose every
    // pixel is lit there (a line crossing the cell does not hide it); '#' when none fits.
    static char glyph_at(int x, int y) {
        const glyph_strip_font& f = hud_font;
        if (lit_in(x, y, x + f.glyph_width - 1, y + f.glyph_height - 1) == 0) return ' ';
        char best = '#';
        int best_ink = 0;
        for (int g = 0; g < 49; ++g) {
            int ink = 0;
            bool fits = true;
            for (int r = 0; r < f.glyph_height && fits; ++r)
                for (int c = 0; c < f.glyph_width && fits; ++c) {
                    if (f.pixels[r * f.strip_width + g * f.glyph_width + c] == 0) continue;
                    ++ink;
                    fits = lit(x + c, y + r);
                }
            if (fits && ink > best_ink) {
                best = character_of(g);
                best_ink = ink;
            }
        }
        return best;
    }
    static std::string text_at(int x, int y, int count) {
        std::string s;
        for (int k = 0; k < count; ++k) s += glyph_at(x + k * hud_font.glyph_width, y);
        return s;
    }
};
