// The progress panel and the message box on the generated pictures.
#include "frame/image.h"
#include "frame/panel.h"
#include "frame/screen.h"
#include "platform/platform.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {


struct Panels : ::testing::Test {
    std::unique_ptr<scoped_chdir> in;
    fatal_guard guard;
    void SetUp() override {
        virtual_clock();
        in = std::make_unique<scoped_chdir>(TORVANE_GAME_DIR);
        image_reset_slots();
        init_vesa();
        std::memset(screen_back_buffer, 7, SCREEN_BUFFER_SIZE);
        message_box = {};
    }
    int bar_length() const {
        int n = 0;
        while (screen_back_buffer[407 * SCREEN_WIDTH + 234 + n] == PROGRESS_COLOUR) ++n;
        return n;
    }
};

TEST_F(Panels, ProgressBarGrowsAStepAtATime) {
    char title[] = "Control Center";
    open_progress_panel(title, 14);
    EXPECT_STREQ(progress_panel.title, "CONTROL CENTER");
    EXPECT_STREQ(title, "Control Center") << "the caller's text is left as it was";
    EXPECT_EQ(screen_back_buffer[360 * SCREEN_WIDTH + 230], 7) << "nothing is drawn on opening";
    const int expected[] = {13, 26, 39, 51, 64, 77, 90, 103, 116, 129, 141, 154, 167, 180, 180};
    for (int want : expected) {
        step_progress_panel();
        EXPECT_EQ(bar_length(), want);
    }
    // The ticks and the title text: CONTROL CENTER starts at 320 - 14 x 6 / 2 = 278.
    EXPECT_EQ(screen_back_buffer[401 * SCREEN_WIDTH + 323], PROGRESS_COLOUR);
    bool lettered = false;
    for (int y = 373; y < 381; ++y)
        for (int x = 278; x < 284; ++x) lettered |= screen_back_buffer[y * SCREEN_WIDTH + x] == 210;
    EXPECT_TRUE(lettered);
    EXPECT_EQ(plat_display_memory()[407 * SCREEN_WIDTH + 240], PROGRESS_COLOUR) << "each step is shown";
    close_progress_panel();
    for (int y = 357; y < 429; ++y)
        for (int x = 224; x < 416; ++x) ASSERT_EQ(screen_back_buffer[y * SCREEN_WIDTH + x], 7) << "background back";
    for (const auto& slot : image_slot_table) ASSERT_EQ(slot.type, IMAGE_EMPTY) << "every picture unloaded";
}

TEST_F(Panels, MessageBoxClicksAndTune) {
    struct click {
        int x, y, left;
        bool open_after;
    };
    struct click_case {
        const char* what;
        std::vector<click> clicks;
    };
    const click_case cases[] = {
        {"press and release inside", {{320, 410, 1, true}, {320, 410, 0, false}}},
        {"press outside, release inside", {{100, 410, 1, true}, {320, 410, 0, true}}},
        {"press inside, release outside, then up inside",
         {{320, 410, 1, true}, {100, 100, 0, true}, {301, 419, 0, false}}},
    };
    for (const click_case& c : cases) {
        std::memset(screen_back_buffer, 7, SCREEN_BUFFER_SIZE);
        const int64_t time_before = plat_time_units();
        show_message_box("NO PILOT IS SELECTED!");
        ASSERT_EQ(message_box.open, 1) << c.what;
        EXPECT_EQ(plat_speaker_frequency(), 0) << "the tune has ended";
        EXPECT_EQ(plat_time_units() - time_before, 750 * 18 / 10) << "five notes, 750 ms in all";
        EXPECT_NE(screen_back_buffer[330 * SCREEN_WIDTH + 230], 7) << "the box is drawn";
        for (const click& k : c.clicks) {
            message_box_click(k.x, k.y, k.left, 0);
            EXPECT_EQ(message_box.open, k.open_after ? 1 : 0) << c.what;
        }
        if (message_box.open) {
            message_box_click(320, 410, 1, 0);
            message_box_click(320, 410, 0, 0);
            ASSERT_EQ(message_box.open, 0) << c.what;
        }
        EXPECT_EQ(screen_back_buffer[330 * SCREEN_WIDTH + 230], 7) << "background put back: " << c.what;
    }
}

TEST_F(Panels, SecondMessageWhileOpenIsDropped) {
    show_message_box("FIRST");
    std::vector<uint8_t> before(screen_back_buffer, screen_back_buffer + SCREEN_BUFFER_SIZE);
    int64_t time_before = plat_time_units();
    show_message_box("SECOND");
    EXPECT_STREQ(message_box.message, "FIRST");
    EXPECT_EQ(std::memcmp(before.data(), screen_back_buffer, SCREEN_BUFFER_SIZE), 0);
    EXPECT_EQ(plat_time_units() - time_before, 0) << "no tune";
}

// A message box over the progress panel leaves the panel its pictures, its text and its background.
TEST_F(Panels, MessageBoxWhileTheProgressPanelIsUp) {
    char title[] = "Scenery";
    open_progress_panel(title, 4);
    step_progress_panel();
    show_message_box("NO THEATER FILES");
    ASSERT_EQ(message_box.open, 1);
    message_box_click(320, 410, 1, 0);
    message_box_click(320, 410, 0, 0);
    ASSERT_EQ(message_box.open, 0);
    for (int y = 328; y < 357; ++y)
        for (int x = 224; x < 416; ++x) ASSERT_EQ(screen_back_buffer[y * SCREEN_WIDTH + x], 7) << "box gone above the panel";
    step_progress_panel();
    EXPECT_EQ(bar_length(), 90);
    bool lettered = false;
    for (int y = 373; y < 381; ++y)
        for (int x = 224; x < 416; ++x) lettered |= screen_back_buffer[y * SCREEN_WIDTH + x] == 210;
    EXPECT_TRUE(lettered) << "the panel still has its font";
    close_progress_panel();
    for (int y = 328; y < 480; ++y)
        for (int x = 224; x < 416; ++x) ASSERT_EQ(screen_back_buffer[y * SCREEN_WIDTH + x], 7) << x << "," << y;
    for (const auto& slot : image_slot_table) ASSERT_EQ(slot.type, IMAGE_EMPTY) << "every picture unloaded";
}

// ---- The pictures the progress panel is shown over ----

// Pixels of a row that letter it, as these pictures letter text, light on a darker ground: each
// at least 60 levels brighter than the darkest pixel within four columns of it, in runs of at most
// four (a glyph's stroke; a lit edge, a frame or a patch of sky runs on longer).
int stroke_pixels(const std::vector<float>& luma, int y, int x0, int x1) {
    constexpr float CONTRAST = 60.0f;
    constexpr int REACH = 4, LONGEST_STROKE = 4;
    const float* row = luma.data() + static_cast<size_t>(y) * SCREEN_WIDTH;
    auto lit = [&](int x) {
        const float darkest = *std::min_element(row + std::max(0, x - REACH), row + std::min(SCREEN_WIDTH, x + REACH + 1));
        return row[x] - darkest >= CONTRAST;
    };
    int count = 0;
    for (int x = x0; x < x1;) {
        if (!lit(x)) {
            ++x;
            continue;
        }
        const int start = x;
        while (x < x1 && lit(x)) ++x;
        if (x - start <= LONGEST_STROKE) count += x - start;
    }
    return count;
}

// A row through a line of these pictures' text has at least this many.
constexpr int TEXT_STROKE_PIXELS = 20;

// The titles while the cockpit views are read and the Control Center's pages are built, the
// pre-flight checks while the flight's scenery loads, the mission page while its briefing map is
// put together: the panel, drawn where the program draws it, hides no row of their text.
TEST_F(Panels, NoLineOfTextLiesUnderTheProgressPanel) {
    const char* pictures[] = {"cd:fmv\\title_2.bmp", "cd:fmv\\title_3.bmp", "cd:fmv\\title_4.bmp",
                              "cd:fmv\\vqe_info.bmp", "cd:bmps\\mission.bmp"};
    for (const char* name : pictures) {
        SCOPED_TRACE(name);
        const int slot = image_load_image(name);
        ASSERT_EQ(image_get_width(slot), SCREEN_WIDTH);
        ASSERT_EQ(image_get_height(slot), 480);
        image_decode_to_buffer(slot, screen_back_buffer);
        const std::vector<uint8_t> shown(screen_back_buffer, screen_back_buffer + SCREEN_WIDTH * 480);
        const uint8_t* palette = image_get_palette(slot);
        std::vector<float> luma(shown.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            const uint8_t* rgb = palette + 3 * shown[i];
            luma[i] = 0.299f * rgb[0] + 0.587f * rgb[1] + 0.114f * rgb[2];
        }

        char title[] = "Loading";
        open_progress_panel(title, 1);
        step_progress_panel();
        int left = SCREEN_WIDTH, right = -1, top = 480, bottom = -1;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < SCREEN_WIDTH; ++x)
                if (screen_back_buffer[y * SCREEN_WIDTH + x] != shown[static_cast<size_t>(y * SCREEN_WIDTH + x)]) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        close_progress_panel();
        image_unload_image(slot, IMAGE_UNLOAD_ALL);
        ASSERT_LE(left, right) << "the panel was drawn";

        int lettered = 0;
        for (int y = 0; y < 480; ++y) lettered += stroke_pixels(luma, y, 0, SCREEN_WIDTH) >= TEXT_STROKE_PIXELS;
        EXPECT_GT(lettered, 0) << "the count finds the picture's text";
        for (int y = top; y <= bottom; ++y)
            EXPECT_LT(stroke_pixels(luma, y, left, right + 1), TEXT_STROKE_PIXELS) << "row " << y << " under the panel";
    }
}

// What the speaker sounded at each 100 Hz tick of the tune.
std::vector<int> g_heard;
void hear_speaker() { g_heard.push_back(plat_speaker_frequency()); }

TEST_F(Panels, AlertTuneNotesAndTheLowNoteThatKeepsTheToneBeforeIt) {
    struct note_row {
        int hz, ticks;
    };
    // 760 Hz for 200 ms, 639 Hz for 100 ms, 1033 Hz for 300 ms, then the 0 Hz note: too low to
    // change the tone, it keeps 1033 Hz sounding for its 100 ms; last 760 Hz for 50 ms.
    const note_row heard[] = {{760, 20}, {639, 10}, {1033, 30}, {1033, 10}, {760, 5}};
    plat_speaker_tone(0);
    g_heard.clear();
    plat_timer_start(hear_speaker, 100);
    play_alert_tune();
    plat_timer_stop();
    std::vector<int> expected;
    for (const note_row& n : heard) expected.insert(expected.end(), static_cast<size_t>(n.ticks), n.hz);
    EXPECT_EQ(g_heard, expected);
    EXPECT_EQ(plat_speaker_frequency(), 0) << "silent after the last note";
}

TEST_F(Panels, ClosingAPanelThatWasNeverOpenedUnloadsNothing) {
    const int slot = image_load_image("cd:bmps\\loadbox.bmp");
    ASSERT_EQ(slot, 0);
    close_progress_panel();
    EXPECT_NE(image_get_pixels(slot), nullptr) << "someone else's picture in slot 0 stays";
    image_unload_image(slot, IMAGE_UNLOAD_ALL);
}

}  // namespace
