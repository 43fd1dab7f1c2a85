// The cockpit view file: pictures and masks loaded once by name, the 3D windows and view offsets
// derived from the masks, the decode into the back buffer, and every refusal with its text.
#include "formats/pictures.h"
#include "frame/image.h"
#include "frame/screen.h"
#include "support.h"
#include "view/panels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

std::string bmp(int w, int h, const std::function<int(int, int)>& f) {
    return bmp8_bytes(w, h, pixels_of<uint8_t>(w, h, f), grey_palette());
}

std::string record(const std::string& up, const std::string& low, const std::string& up_mask, const std::string& low_mask,
                   const std::string& value) {
    return "hd:cockpit\\" + up + " hd:cockpit\\" + low + " hd:cockpit\\" + up_mask + " hd:cockpit\\" + low_mask + " " +
           value + "\r\n";
}

struct CockpitViewFile : sandbox_test {
    void SetUp() override {
        sandbox_test::SetUp();
        init_vesa();
        image_reset_slots();
        std::filesystem::create_directory("cockpit");
        // The progress panel's pictures.
        std::filesystem::create_directory("bmps");
        for (const char* file : {"cockpit/mfdfnt8.bmp", "bmps/loadbox.bmp", "bmps/errorbox.bmp"})
            std::filesystem::copy_file(std::string(TORVANE_GAME_DIR) + "/" + file, file);
        // Two pictures: a and b, each a half of one colour; two masks: the whole half a 3D window
        // (upper), and its first 100 rows (lower).
        write_file("cockpit/a.bmp", bmp(640, 240, [](int, int) { return 11; }));
        write_file("cockpit/b.bmp", bmp(640, 240, [](int x, int) { return x < 320 ? 12 : 13; }));
        write_file("cockpit/all3d.bmp", bmp(640, 240, [](int, int) { return 0; }));
        write_file("cockpit/top3d.bmp", bmp(640, 240, [](int, int y) { return y < 100 ? 0 : 66; }));
    }
    void TearDown() override {
        view_free_cockpit_views();
        image_reset_slots();
        sandbox_test::TearDown();
    }
    void write_view_file(const std::string& text) { write_file("cockpit/cockpit3.vew", text); }
};

TEST_F(CockpitViewFile, SharedPicturesAndMasksLoadOnce) {
    std::string text = record("a.bmp", "b.bmp", "all3d.bmp", "top3d.bmp", "2.0");
    for (int n = 1; n < 20; ++n)
        text += n % 2 ? record("b.bmp", "a.bmp", "top3d.bmp", "all3d.bmp", "0.25") : record("a.bmp", "b.bmp", "all3d.bmp", "top3d.bmp", "2");
    text += "this 21st record is never read\r\n";
    write_view_file(text);
    view_load_cockpit_views();
    int pictures = 0, lists = 0;
    std::set<int32_t> slots;
    std::set<const uint16_t*> words;
    for (int n = 0; n < 20; ++n)
        for (const cockpit_view_entry* e : {&cockpit_upper_views[static_cast<size_t>(n)], &cockpit_lower_views[static_cast<size_t>(n)]}) {
            pictures += e->picture_owned;
            lists += e->list_owned;
            slots.insert(e->picture_slot);
            words.insert(e->list.words);
        }
    EXPECT_EQ(pictures, 2);
    EXPECT_EQ(lists, 2);
    EXPECT_EQ(slots.size(), 2u);
    EXPECT_EQ(words.size(), 2u);
    // Panel 0: the whole upper half and 100 rows of the lower one: 340 rows, type 2.
    const panel_window w0 = view_panel_window(0);
    EXPECT_EQ((std::vector<int>{w0.x, w0.y, w0.width, w0.height}), (std::vector<int>{0, 0, 640, 340}));
    EXPECT_FLOAT_EQ(view_panel_value(0), 83.0f / 320.0f);
    EXPECT_FLOAT_EQ(view_panel_value(1), 0.25f) << "any other whole part is the offset itself";
    // Panel 1 borrowed the lists the other way round, and the extents with them.
    EXPECT_EQ(cockpit_upper_extents[1].height, 100);
    EXPECT_EQ(cockpit_lower_extents[1].height, 240);
    // The decode puts the upper picture in the first half of the back buffer, the lower in the second.
    view_decode_panel(1);
    EXPECT_EQ(screen_back_buffer[0], 12);
    EXPECT_EQ(screen_back_buffer[639], 13);
    EXPECT_EQ(screen_back_buffer[153600], 11);
    EXPECT_EQ(screen_back_buffer[640 * 480 - 1], 11);
    view_free_cockpit_views();
    EXPECT_EQ(view_panel_window(0).height, 480) << "freed, the panels are the whole screen again";
}

// At start the view file is read and its files checked; the masks are compiled and the pictures
// read when the flight opens, once, after which no panel needs its files.
TEST_F(CockpitViewFile, MasksCompileAndPicturesReadWhenTheFlightOpens) {
    std::string text;
    for (int n = 0; n < 20; ++n)
        text += n % 2 ? record("b.bmp", "a.bmp", "top3d.bmp", "all3d.bmp", "0.25") : record("a.bmp", "b.bmp", "all3d.bmp", "top3d.bmp", "2");
    write_view_file(text);
    view_read_cockpit_views();
    EXPECT_EQ(cockpit_views_loaded, 0);
    EXPECT_EQ(cockpit_upper_views[0].list.words, nullptr) << "no mask compiled at start";
    EXPECT_EQ(view_panel_window(0).height, 480) << "until the flight opens a panel is the whole screen";
    view_compile_cockpit_masks();
    const panel_window w0 = view_panel_window(0);
    EXPECT_EQ((std::vector<int>{w0.x, w0.y, w0.width, w0.height}), (std::vector<int>{0, 0, 640, 340}));
    EXPECT_FLOAT_EQ(view_panel_value(0), 83.0f / 320.0f);
    for (const char* file : {"cockpit/a.bmp", "cockpit/b.bmp", "cockpit/all3d.bmp", "cockpit/top3d.bmp"})
        std::filesystem::remove(file);
    view_compile_cockpit_masks();
    EXPECT_FLOAT_EQ(view_panel_value(0), 83.0f / 320.0f) << "a second open changes nothing";
    view_decode_panel(1);
    EXPECT_EQ(screen_back_buffer[0], 12);
    EXPECT_EQ(screen_back_buffer[639], 13);
    EXPECT_EQ(screen_back_buffer[640 * 480 - 1], 11);
}

TEST_F(CockpitViewFile, PictureThatIsItsOwnMaskCompilesPlain) {
    // Colour 7 names no element: only the plain mode takes it.
    write_file("cockpit/own.bmp", bmp(640, 240, [](int x, int) { return x < 64 ? 0 : 7; }));
    std::string text;
    for (int n = 0; n < 20; ++n) text += record("own.bmp", "own.bmp", "own.bmp", "own.bmp", "0");
    write_view_file(text);
    view_load_cockpit_views();
    const panel_window w = view_panel_window(7);
    EXPECT_EQ((std::vector<int>{w.x, w.y, w.width, w.height}), (std::vector<int>{0, 0, 64, 480}));
}

TEST_F(CockpitViewFile, RefusedFiles) {
    const std::string good = record("a.bmp", "b.bmp", "all3d.bmp", "top3d.bmp", "0");
    std::string twenty;
    for (int n = 0; n < 20; ++n) twenty += good;
    write_file("cockpit/small.bmp", bmp(640, 239, [](int, int) { return 0; }));
    const std::string long_name(124, 'x');
    // The messages name the file "cockpit.vew", as their fixed texts do; the raise names the file
    // as it is.
    const std::string VIEW_FILE = "cockpit/cockpit3.vew";
    const struct {
        const char* name;
        std::string text;   // empty: no file
        std::string message;
        std::string file_name;
    } cases[] = {
        {"no file", "", "Failed to load the cockpit.vew file !", VIEW_FILE},
        {"three records", good + good + good, "Error in num items in cockpit.vew file !", VIEW_FILE},
        {"a record of four items", good + "hd:cockpit\\a.bmp hd:cockpit\\b.bmp hd:cockpit\\all3d.bmp", "Error in cockpit.vew file !", VIEW_FILE},
        {"a value that is no number", good + record("a.bmp", "b.bmp", "all3d.bmp", "top3d.bmp", "high") + twenty,
         "Error in cockpit.vew file !", VIEW_FILE},
        {"a value that is not finite", record("a.bmp", "b.bmp", "all3d.bmp", "top3d.bmp", "inf") + twenty,
         "Error in cockpit.vew file !", VIEW_FILE},
        {"a name of 128 characters", record(long_name, "b.bmp", "all3d.bmp", "top3d.bmp", "0") + twenty,
         "Error in cockpit.vew file !", VIEW_FILE},
        {"a mask of 239 rows", record("a.bmp", "b.bmp", "small.bmp", "top3d.bmp", "0") + twenty,
         "Cockpit panel picture is not 640 by 240", "hd:cockpit\\small.bmp"},
        {"a picture of 239 rows", record("a.bmp", "small.bmp", "all3d.bmp", "top3d.bmp", "0") + twenty,
         "Cockpit panel picture is not 640 by 240", "hd:cockpit\\small.bmp"},
        {"a missing mask", good + record("a.bmp", "b.bmp", "all3d.bmp", "none.bmp", "0") + twenty,
         "image file not found", "hd:cockpit\\none.bmp"},
        {"a missing picture", good + record("none.bmp", "b.bmp", "all3d.bmp", "top3d.bmp", "0") + twenty,
         "image file not found", "hd:cockpit\\none.bmp"},
    };
    for (const auto& c : cases) {
        std::filesystem::remove("cockpit/cockpit3.vew");
        if (!c.text.empty()) write_view_file(c.text);
        view_free_cockpit_views();
        image_reset_slots();
        // Everything is refused when the view file is read at start, before any flight.
        const fatal_error e = fatal_of([] { view_read_cockpit_views(); });
        EXPECT_EQ(e.message, c.message) << c.name;
        EXPECT_EQ(e.file_name, c.file_name) << c.name;
    }
}

TEST(CockpitWindows, WindowOfTheTwoHalves) {
    const struct {
        const char* name;
        mask_extents upper, lower;
        panel_window expected;
    } cases[] = {
        {"both halves", {10, 20, 600, 220}, {0, 0, 640, 100}, {0, 20, 640, 320}},
        {"the whole upper half and 100 lower rows", {0, 0, 640, 240}, {0, 0, 640, 100}, {0, 0, 640, 340}},
        {"upper only", {100, 30, 400, 150}, {640, 480, 0, 0}, {100, 30, 400, 150}},
        {"lower only", {640, 480, 0, 0}, {80, 10, 480, 200}, {80, 250, 480, 200}},
        {"neither", {640, 480, 0, 0}, {640, 480, 0, 0}, {640, 480, 0, 0}},
    };
    for (const auto& c : cases) {
        const panel_window w = cockpit_window_of(c.upper, c.lower);
        EXPECT_EQ((std::vector<int>{w.x, w.y, w.width, w.height}),
                  (std::vector<int>{c.expected.x, c.expected.y, c.expected.width, c.expected.height}))
            << c.name;
    }
}

TEST(CockpitWindows, ValueByItsWholePart) {
    const struct {
        float value;
        int32_t height;
        float expected;
    } cases[] = {
        {1.0f, 480, (240.0f - 327.0f) / 320.0f}, {1.7f, 480, (240.0f - 327.0f) / 320.0f}, {2.0f, 340, 83.0f / 320.0f},
        {3.0f, 100, (50.0f + 153.0f) / 320.0f},  {0.4f, 480, 0.4f},                        {-0.5f, 480, -0.5f},
        {4.0f, 480, 4.0f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(cockpit_panel_offset(c.value, c.height), c.expected) << c.value;
}

}  // namespace
