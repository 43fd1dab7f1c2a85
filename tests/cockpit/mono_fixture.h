// A monochrome card on the in-memory adapter, set up by the driver, with its pages read back.
#pragma once

#include "mono_reader.h"
#include "platform/platform.h"
#include "view/mono.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <utility>

// The card answers (TORVANE_MONO=1) and mono_init has run: page 0 shown, page 1 drawn, both clear.
struct mono_fixture : ::testing::Test {
    void SetUp() override { start(true); }
    void TearDown() override { unsetenv("TORVANE_MONO"); }

    static void start(bool card) {
        if (card) setenv("TORVANE_MONO", "1", 1);
        else unsetenv("TORVANE_MONO");
        plat_mono_reset();
        mono_state.fill(0);
        mono_dirty_map.fill(0);
        mono_init();
    }
    static const uint8_t* page(int i) { return plat_mono_page(MONO_PAGE_ADDRESS[i]); }
    static const uint8_t* drawn() { return page(mono_state[MONO_DRAWN_PAGE]); }
    static int byte_of(int x, int y) { return (y / 4) * 90 + (y % 4) * 8192 + x / 8; }
    static bool lit_in(const uint8_t* p, int x, int y) {
        if (x < 0 || x >= MONO_W || y < 0 || y >= MONO_H) return false;
        return (p[byte_of(x, y)] >> (7 - x % 8)) & 1;
    }
    static bool lit(int x, int y) { return lit_in(drawn(), x, y); }
    static mono_pixel_source drawn_pixels() { return [](int x, int y) { return lit(x, y); }; }
    static std::string text(int x, int y, int count, int direction = 0) {
        return mono_read_text(drawn_pixels(), x, y, count, direction);
    }
    static bool inverted(int x, int y) { return mono_cell_inverted(drawn_pixels(), x, y); }
    // Every lit pixel of the drawn page.
    static std::set<std::pair<int, int>> lit_pixels() {
        std::set<std::pair<int, int>> s;
        for (int y = 0; y < MONO_H; ++y)
            for (int x = 0; x < MONO_W; ++x)
                if (lit(x, y)) s.insert({x, y});
        return s;
    }
    // Starts the drawn page afresh: every byte and flag zero.
    static void wipe() {
        for (int i = 0; i < 2; ++i) {
            uint8_t* p = plat_mono_page(MONO_PAGE_ADDRESS[i]);
            for (int b = 0; b < MONO_PAGE_BYTES; ++b) p[b] = 0;
        }
        mono_dirty_map.fill(0);
    }
};
