// The generated Control Center pictures read back through the picture store with the sizes and frames the pages use.
#include "control_center/gui.h"
#include "control_center/pages.h"
#include "frame/font.h"
#include "frame/image.h"
#include "support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One picture, or the frames of one animated button (first frame first), all of one size.
struct picture_case {
    std::vector<std::string> files;   // under the game directory
    int w, h;
};

std::vector<std::string> frames(const std::string& prefix, const std::vector<std::string>& numbers, const std::string& suffix) {
    std::vector<std::string> out;
    for (const std::string& n : numbers) out.push_back(prefix + n + suffix);
    return out;
}

std::vector<picture_case> control_center_pictures() {
    std::vector<picture_case> cases;
    for (const char* page : {"main", "pilot", "theatre", "mission", "loadout", "diff1", "prefs1", "prefs2", "calib1", "pilot2",
                             "summary", "miss_sum"})
        cases.push_back({{std::string("bmps/") + page + ".bmp"}, 640, 480});
    const std::vector<std::string> four = {"0", "2", "4", "5"};
    for (const char* n : {"0", "1", "2", "3", "4", "5", "6", "9"})
        cases.push_back({frames("bmps/p1_", {"0_", "2_", "4_", "5_"}, std::string(n) + ".bmp"), 92, 42});
    cases.push_back({frames("bmps/p1_", {"0", "2", "4"}, "_10.bmp"), 76, 66});
    cases.push_back({frames("bmps/pp_", four, "_0.bmp"), 92, 42});
    cases.push_back({frames("bmps/ss_", four, "_0.bmp"), 92, 42});
    cases.push_back({frames("bmps/uu_0_", {"0", "2", "4", "5"}, ".bmp"), 76, 30});
    cases.push_back({frames("bmps/aa_", four, "_0.bmp"), 76, 30});
    cases.push_back({frames("bmps/rg000", {"0", "3", "5"}, ".bmp"), 76, 30});
    cases.push_back({frames("bmps/help", four, ".bmp"), 78, 23});
    cases.push_back({frames("bmps/p8_", four, "_0.bmp"), 22, 22});
    cases.push_back({frames("bmps/p8_", four, "_1.bmp"), 22, 22});
    cases.push_back({frames("bmps/p5_", {"0", "2", "4"}, "_0.bmp"), 20, 18});
    for (const char* b : {"add", "delete"}) cases.push_back({frames(std::string("bmps/") + b, {"1", "2", "3"}, ".bmp"), 52, 12});
    for (const char* b : {"mil", "idle", "reset", "center"})
        cases.push_back({frames(std::string("bmps/") + b, {"1", "2", "3"}, ".bmp"), 54, 12});
    cases.push_back({{"bmps/up_arw.bmp"}, 22, 24});
    cases.push_back({{"bmps/down_arw.bmp"}, 22, 24});
    for (const char* a : {"up_arw2", "up_arw3", "down_ar3"}) cases.push_back({{std::string("bmps/") + a + ".bmp"}, 16, 18});
    cases.push_back({{"bmps/slider.bmp"}, 12, 16});
    for (int i = 1; i <= 5; ++i) cases.push_back({{"bmps/medal" + std::to_string(i) + ".bmp"}, 80, 92});
    for (const char* h : {"calibrat", "stick", "pedals", "throttle"}) cases.push_back({{std::string("bmps/") + h + ".bmp"}, 258, 78});
    cases.push_back({{"bmps/plthelp.bmp"}, 250, 112});
    for (const char* s : {"aim9", "aim120", "agm65x1", "agm65x2", "agm65", "agm88", "gbu10", "mk82x1", "mk82x2", "mk82", "mk84",
                          "mk20x1", "mk20", "mk77", "cbu72x1", "cbu72", "b61", "ecmpod", "fuel"})
        cases.push_back({{std::string("bmps/") + s + ".bmp"}, 48, 100});
    cases.push_back({frames("bmps/lo_", four, "_0.bmp"), 76, 30});
    cases.push_back({frames("bmps/lo_", four, "_1.bmp"), 76, 30});
    cases.push_back({frames("bmps/dl_", four, "_0.bmp"), 76, 30});
    for (int s = 1; s <= 9; ++s) cases.push_back({frames("bmps/st" + std::to_string(s) + "_", {"0", "1"}, ".bmp"), 32, 16});
    for (int p = 1; p <= 4; ++p) cases.push_back({{"pilots/pilot" + std::to_string(p) + ".bmp"}, 100, 120});
    // The theater page shows the theater's picture in the page's palette.
    cases.push_back({{"theater/tvx/tvx.bmp"}, 640, 337});
    // Each mission's two briefing pictures: its target area's photograph and its leg.
    for (const char* m : {"solo", "train1", "train2", "approach", "active1", "active2", "hammer", "lastlight", "instant1"})
        for (const char* n : {"1", "2"}) cases.push_back({{std::string("theater/tvx/") + m + n + ".bmp"}, 320, 337});
    return cases;
}

// A picture as the store holds it once decoded.
struct loaded_picture {
    int w = 0, h = 0;
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> palette;
    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y * w + x)]; }
};

struct ControlCenterPictures : ::testing::Test {
    scoped_chdir in{TORVANE_GAME_DIR};
    fatal_guard guard;
    void SetUp() override { image_reset_slots(); }

    loaded_picture load(const std::string& file) {
        loaded_picture p;
        int slot = image_load_image(("cd:" + file).c_str());
        p.w = image_get_width(slot);
        p.h = image_get_height(slot);
        EXPECT_TRUE(image_decode(slot)) << file;
        const uint8_t* px = image_get_pixels(slot);
        const uint8_t* pal = image_get_palette(slot);
        if (px != nullptr) p.pixels.assign(px, px + static_cast<size_t>(p.w) * p.h);
        if (pal != nullptr) p.palette.assign(pal, pal + IMAGE_PALETTE_SIZE);
        image_unload_image(slot, IMAGE_UNLOAD_ALL);
        return p;
    }
};

TEST_F(ControlCenterPictures, EveryPictureReadsWithItsSizeAndTheOnePalette) {
    const std::vector<uint8_t> palette = load("bmps/main.bmp").palette;
    ASSERT_EQ(palette.size(), static_cast<size_t>(IMAGE_PALETTE_SIZE));
    for (const picture_case& c : control_center_pictures())
        for (const std::string& file : c.files) {
            ASSERT_TRUE(file_exists(file)) << file;
            loaded_picture p = load(file);
            EXPECT_EQ(p.w, c.w) << file;
            EXPECT_EQ(p.h, c.h) << file;
            ASSERT_EQ(p.pixels.size(), static_cast<size_t>(c.w) * c.h) << file;
            // The toolkit shows a page's pictures in its background's palette.
            EXPECT_EQ(p.palette, palette) << file;
        }
}

TEST_F(ControlCenterPictures, FramesOfAButtonDifferFromOneToTheNext) {
    for (const picture_case& c : control_center_pictures()) {
        if (c.files.size() < 2) continue;
        std::vector<loaded_picture> shown;
        for (const std::string& file : c.files) shown.push_back(load(file));
        for (size_t i = 1; i < shown.size(); ++i) {
            size_t changed = 0;
            for (size_t k = 0; k < shown[i].pixels.size(); ++k) changed += shown[i].pixels[k] != shown[i - 1].pixels[k];
            // A press must be seen: at least a twentieth of the button changes between frames.
            EXPECT_GT(changed * 20, shown[i].pixels.size()) << c.files[i - 1] << " to " << c.files[i];
        }
    }
}

// Labels erase their old text with the page's fill colour, so the picture under each label must
// be that colour or every change of a label would leave a patch.
TEST_F(ControlCenterPictures, LabelAreasHoldThePageFillColour) {
    struct label_area {
        const char* page;
        int fill;
        int x, y, w, h;
    };
    const label_area areas[] = {
        {"main", 203, 102, 363, 100, 38},  {"main", 203, 102, 405, 100, 19},  {"main", 203, 102, 443, 100, 35},
        {"main", 203, 357, 365, 55, 19},   {"main", 203, 357, 403, 100, 29},  {"main", 203, 357, 443, 150, 35},
        {"pilot", 255, 124, 364, 110, 19}, {"pilot", 255, 124, 394, 110, 19}, {"pilot", 255, 123, 425, 105, 19},
        {"diff1", 255, 137, 13, 120, 19},  {"prefs1", 255, 500, 384, 15, 19}, {"prefs1", 255, 500, 415, 15, 19},
        {"prefs1", 255, 500, 446, 15, 19}, {"prefs2", 203, 50, 432, 140, 19},
        {"calib1", 255, 291, 375, 28, 19}, {"calib1", 255, 378, 398, 28, 19}, {"calib1", 255, 469, 445, 28, 19},
        {"loadout", 255, 150, 303, 140, 19}, {"loadout", 255, 472, 303, 140, 19},
    };
    for (const label_area& a : areas) {
        loaded_picture p = load(std::string("bmps/") + a.page + ".bmp");
        int wrong = 0;
        for (int y = a.y; y < a.y + a.h; ++y)
            for (int x = a.x; x < a.x + a.w; ++x) wrong += p.at(x, y) != a.fill;
        EXPECT_EQ(wrong, 0) << a.page << " at " << a.x << ", " << a.y;
    }
}

// The loadout's station buttons: the label stays inside the plate's frame, whose side columns keep
// one colour from top to bottom (the frame's light left and dark right edges).
TEST_F(ControlCenterPictures, StationLabelsStayInsideTheirButtons) {
    for (int s = 1; s <= 9; ++s)
        for (int f = 0; f < 2; ++f) {
            const std::string name = "bmps/st" + std::to_string(s) + "_" + std::to_string(f) + ".bmp";
            loaded_picture p = load(name);
            ASSERT_EQ(p.w, 32) << name;
            ASSERT_EQ(p.h, 16) << name;
            for (int x : {1, 30})
                for (int y = 2; y <= 13; ++y) EXPECT_EQ(p.at(x, y), p.at(x, 7)) << name << " column " << x << " row " << y;
        }
}

// Pictures drawn with a key colour: the surround is the key, the drawing never is.
TEST_F(ControlCenterPictures, KeyedPicturesKeepTheirKeyToTheSurround) {
    struct keyed_case {
        const char* file;
        int key;
        int inside_x, inside_y;
    };
    const keyed_case cases[] = {
        {"bmps/slider.bmp", 0, 6, 8},    {"bmps/up_arw3.bmp", 1, 8, 9}, {"bmps/down_ar3.bmp", 1, 8, 9},
        {"bmps/up_arw2.bmp", 1, 8, 9},   {"bmps/aim9.bmp", 0, 24, 60},  {"bmps/fuel.bmp", 0, 24, 50},
        {"bmps/mk82.bmp", 0, 24, 80},
    };
    for (const keyed_case& c : cases) {
        loaded_picture p = load(c.file);
        EXPECT_EQ(p.at(0, 0), c.key) << c.file;
        EXPECT_EQ(p.at(p.w - 1, 0), c.key) << c.file;
        EXPECT_NE(p.at(c.inside_x, c.inside_y), c.key) << c.file;
    }
}


// The pages place labels by fixed pixel rows: each font must fit the rows it is used in.
TEST_F(ControlCenterPictures, FontsFitTheRowsOfTheirLabels) {
    font_table.count = 0;
    for (const char* name : cc_font_names) font_add(name);
    ASSERT_EQ(font_table.count, CC_FONT_COUNT);
    struct fit_case {
        const char* what;
        int font;
        int rows_apart;   // the nearest two labels of this font on one page
        const char* text;
        int width;        // the room for the text, offset included
    };
    const fit_case cases[] = {
        {"status panel, left column", 6, 10, "Lieutenant-Colonel", 150},
        {"status panel, right column", 6, 10, "Keyboard  Analog throttle", 190},
        {"theater list row", 0, 100 / 5, "Kestrel Coast", 109 - 2},
        {"calibration values", 0, 23, "100", 30},
        {"record values", 2, 18, "Lieutenant-Colonel", 170},
        {"sound card", 6, 480 - 432, "Sound card:- GUS MIX", 210},
    };
    for (const fit_case& c : cases) {
        gui_text_label_record l{};
        l.font = static_cast<int8_t>(c.font);
        EXPECT_LE(gui_font_height(&l), c.rows_apart) << c.what;
        EXPECT_GT(gui_font_height(&l), 6) << c.what << ": still legible";
        EXPECT_LE(gui_text_width(c.text, c.font), c.width) << c.what;
    }
    font_free_all();
}

}  // namespace
