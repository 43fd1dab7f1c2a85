// The overlay interpreters through the panel compositor: random well-formed masks composited at
// each doubling with random redraw flags equal a pixel-by-pixel reference, and the cases the
// reference alone would not show (half pairs, the large-display shift, the flags' life).
#include "frame/memstack.h"
#include "frame/screen.h"
#include "platform/platform.h"
#include "support.h"
#include "view/overlay.h"
#include "view/panels.h"
#include "view/rle_mask.h"
#include "view/view.h"
#include "view/vo.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

constexpr int W = 640, HALF = 240;
constexpr int OWNER_3D = -1, OWNER_HUD = -2;

const int ELEMENT_COLOURS[] = {14, 16, 3, 184, 152, 2};

int flag_of(int colour) {
    for (const mask_colour_entry& e : mask_colour_table)
        if (e.colour == colour) return e.flag;
    return -100;
}

// A half mask of runs that start at even columns, even lengths but for element runs of odd
// length, which are followed by a plain panel run of odd length (the rules the compiler keeps).
std::vector<uint8_t> random_mask(std::mt19937& rng) {
    std::vector<uint8_t> m;
    m.reserve(W * HALF);
    for (int y = 0; y < HALF; ++y) {
        int x = 0;
        int last = -1;
        while (x < W) {
            int colour;
            do {
                const int pick = static_cast<int>(rng() % 10);
                colour = pick < 3 ? 0 : pick < 5 ? 66 : pick < 6 ? 160 : ELEMENT_COLOURS[rng() % 6];
            } while (colour == last);
            int length = 2 * (1 + static_cast<int>(rng() % 40));
            length = std::min(length, W - x);
            const bool odd_element = colour != 0 && colour != 66 && colour != 160 && length >= 4 && W - x - length >= 3 &&
                                     rng() % 2 == 0;
            if (odd_element) {
                m.insert(m.end(), static_cast<size_t>(length - 1), static_cast<uint8_t>(colour));
                m.insert(m.end(), 3, 66);
                x += length + 2;
                last = 66;
                continue;
            }
            m.insert(m.end(), static_cast<size_t>(length), static_cast<uint8_t>(colour));
            x += length;
            last = colour;
        }
    }
    return m;
}

// Who each pixel of a half belongs to: 3D, the head-up display, or a redraw flag, with the pixel
// a panel run lends to the element after it and the one an odd element borrows from the panel.
std::vector<int> owners(const std::vector<uint8_t>& mask) {
    std::vector<int> o(mask.size());
    for (int y = 0; y < HALF; ++y) {
        const uint8_t* row = &mask[static_cast<size_t>(y * W)];
        int* out = &o[static_cast<size_t>(y * W)];
        int x = 0, lent = 0, borrowed_by = -1;
        while (x < W) {
            const int c = row[x];
            int end = x;
            while (end < W && row[end] == c) ++end;
            for (int i = x; i < end; ++i) out[i] = c == 0 ? OWNER_3D : c == 160 ? OWNER_HUD : flag_of(c);
            if (borrowed_by >= 0) out[x] = borrowed_by;
            borrowed_by = -1;
            if (c == 66) {
                if (end < W && end % 2 != 0 && row[end] != 0 && row[end] != 160) {
                    out[end - 1] = flag_of(row[end]);
                    lent = 1;
                }
            } else if (c != 0 && c != 160) {
                if ((end - x + lent) % 2 != 0) borrowed_by = flag_of(c);
                lent = 0;
            }
            x = end;
        }
    }
    return o;
}

struct OverlayComposite : ::testing::Test {
    fatal_guard guard;
    std::vector<uint8_t> picture = std::vector<uint8_t>(static_cast<size_t>(CAMERA0_WIDTH) * CAMERA0_HEIGHT);
    std::mt19937 rng{12345};

    void SetUp() override {
        init_memstack();
        init_vesa();
        // Lists other tests left belong to memory managers that are gone.
        cockpit_upper_views = {};
        cockpit_lower_views = {};
        camera_pixels_table[0] = picture.data();
        cockpit_views_loaded = 1;
        cockpit_panel_index = 0;
        vo_view_mode = VIEW_COCKPIT;
        vo_display_detail = 0;
        for (auto& b : picture) b = static_cast<uint8_t>(rng());
        for (int i = 0; i < SCREEN_BUFFER_SIZE; ++i) screen_back_buffer[i] = static_cast<uint8_t>(rng() % 3 == 0 ? 0 : rng());
    }
    void TearDown() override {
        for (auto* views : {&cockpit_upper_views, &cockpit_lower_views})
            for (auto& v : *views)
                if (v.list.words != nullptr) v.list.words = mfree(v.list.words);
        cockpit_views_loaded = 0;
        camera_pixels_table[0] = nullptr;
    }
    void use_masks(const std::vector<uint8_t>& upper, const std::vector<uint8_t>& lower) {
        mask_mode_on();
        cockpit_upper_views[0].list = compile_rle_mask(upper.data(), 0, W, HALF, &cockpit_upper_extents[0]);
        cockpit_lower_views[0].list = compile_rle_mask(lower.data(), 0, W, HALF, &cockpit_lower_extents[0]);
    }
    uint8_t three_d(int x, int y, int sx, int sy) const {
        const int row = sy == 1 ? y : (y / HALF) * 120 + (y % HALF) / 2;
        return picture[static_cast<size_t>(row * W + (sx == 1 ? x : x / 2))];
    }
};

TEST_F(OverlayComposite, RandomMasksMatchTheReferenceAtEveryDoubling) {
    for (int round = 0; round < 8; ++round) {
        const std::vector<uint8_t> upper = random_mask(rng), lower = random_mask(rng);
        use_masks(upper, lower);
        const std::vector<int> own_upper = owners(upper), own_lower = owners(lower);
        for (int detail = 0; detail < 4; ++detail) {
            vo_display_detail = static_cast<uint8_t>(detail);
            const int sx = detail & 1 ? 2 : 1, sy = detail & 2 ? 2 : 1;
            std::vector<int32_t> flags(REDRAW_FLAG_COUNT);
            for (int f = 0; f < REDRAW_FLAG_COUNT; ++f) cockpit_redraw_flags[static_cast<size_t>(f)] = flags[static_cast<size_t>(f)] = static_cast<int32_t>(rng() % 2);
            uint8_t* screen = plat_display_memory();
            std::vector<uint8_t> before(static_cast<size_t>(W) * 480);
            for (auto& b : before) b = static_cast<uint8_t>(rng());
            std::copy(before.begin(), before.end(), screen);
            view_overlay_panel();
            long wrong = 0;
            int first_x = -1, first_y = -1;
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < W; ++x) {
                    const int owner = (y < HALF ? own_upper : own_lower)[static_cast<size_t>((y % HALF) * W + x)];
                    const size_t i = static_cast<size_t>(y * W + x);
                    uint8_t want;
                    if (owner == OWNER_3D) want = three_d(x, y, sx, sy);
                    else if (owner == OWNER_HUD)
                        want = (sx == 1 && sy == 1) || flags[0] == 0 ? three_d(x, y, sx, sy)
                               : screen_back_buffer[i] != 0       ? screen_back_buffer[i]
                                                                  : three_d(x, y, sx, sy);
                    else want = flags[static_cast<size_t>(owner)] != 0 ? screen_back_buffer[i] : before[i];
                    if (screen[i] != want && wrong++ == 0) first_x = x, first_y = y;
                }
            EXPECT_EQ(wrong, 0) << "round " << round << " detail " << detail << " first at " << first_x << ", " << first_y;
            for (int32_t f : cockpit_redraw_flags) EXPECT_EQ(f, 0) << "the composite clears the flags";
        }
        TearDown();
        SetUp();
    }
}

// A 3D run of 3 from an even column and another after it: a, a, b then b, c, c.
TEST_F(OverlayComposite, HalfPairIsFinishedByTheNextRun) {
    const std::vector<uint8_t> panel(static_cast<size_t>(W) * HALF, 66);
    use_masks(panel, panel);
    vo_display_detail = 1;
    picture[5] = 'a', picture[6] = 'b', picture[7] = 'c';
    // Two 3D runs in a row, as no mask compiles them: a one-row list made by hand.
    std::vector<uint16_t> words = {8, 0, 224, 2, 228, 0x5800, 4, 10, 0, 3, 0, 3, 4, 624, 12, 0, 16, 0x0ABB};
    mfree(cockpit_upper_views[0].list.words);
    cockpit_upper_views[0].list.words = static_cast<uint16_t*>(mmalloc(words.size() * 2));
    std::copy(words.begin(), words.end(), cockpit_upper_views[0].list.words);
    cockpit_upper_views[0].list.word_count = static_cast<int32_t>(words.size());
    clear_redraw_flags();
    view_overlay_panel();
    const uint8_t* s = plat_display_memory();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s + 10), 6), "aabbcc");
}

TEST_F(OverlayComposite, FlagsSetClearAndHalfPlacement) {
    set_redraw_flags();
    for (int32_t f : cockpit_redraw_flags) EXPECT_EQ(f, 1);
    clear_redraw_flags();
    for (int32_t f : cockpit_redraw_flags) EXPECT_EQ(f, 0);
    // A panel of plain pixels only: flag 50 copies the back buffer into both halves.
    std::vector<uint8_t> all_panel(static_cast<size_t>(W) * HALF, 66);
    use_masks(all_panel, all_panel);
    std::fill(plat_display_memory(), plat_display_memory() + W * 480, uint8_t{7});
    cockpit_redraw_flags[REDRAW_INSET] = 1;
    view_overlay_panel();
    EXPECT_EQ(std::count(plat_display_memory(), plat_display_memory() + W * 480, uint8_t{7}), W * 480) << "flag 49 copies nothing";
    cockpit_redraw_flags[REDRAW_PANEL] = 1;
    view_overlay_panel();
    EXPECT_TRUE(std::equal(screen_back_buffer, screen_back_buffer + W * 480, plat_display_memory()));
}

// In a large-display view the 3D picture is read 80 pixels to the right (40 when doubled); what
// lies before the picture reads as 0, never memory before it.
TEST_F(OverlayComposite, LargeDisplayViewShiftsThe3DPicture) {
    std::vector<uint8_t> all_key(static_cast<size_t>(W) * HALF, 0);
    use_masks(all_key, all_key);
    vo_view_mode = VIEW_MFD;
    for (int detail : {0, 1}) {
        vo_display_detail = static_cast<uint8_t>(detail);
        const int shift = detail == 0 ? 80 : 40;
        view_overlay_panel();
        const uint8_t* s = plat_display_memory();
        for (int y : {0, 239, 240, 479})
            for (int x = 0; x < W; ++x) {
                const int source_x = detail == 0 ? x - shift : x / 2 - shift;
                // Left of the display's face a row shows the end of the row before; before the
                // picture's first row there is nothing to read.
                if (source_x < 0 && y != 0) continue;
                const uint8_t want = source_x < 0 ? 0 : picture[static_cast<size_t>(y * W + source_x)];
                ASSERT_EQ(s[y * W + x], want) << "detail " << detail << " at " << x << ", " << y;
            }
    }
}

}  // namespace
