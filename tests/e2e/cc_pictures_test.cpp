// The generated Control Center pictures read back through the picture store with the sizes and frames the pages use.
#include "cockpit_panels.h"
#include "control_center/gui.h"
#include "control_center/pages.h"
#include "frame/font.h"
#include "frame/image.h"
#include "frame/screen.h"
#include "generated_pages.h"
#include "screen_dump.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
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

// ---- Every text of every page in its place ----

// A rectangle of screen pixels, ends included.
struct box {
    int x0, y0, x1, y1;
    bool meets(const box& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
    bool within(const box& o) const { return x0 >= o.x0 && x1 <= o.x1 && y0 >= o.y0 && y1 <= o.y1; }
};
box box_of(int x, int y, int w, int h) { return {x, y, x + w - 1, y + h - 1}; }

// What the program puts on a page besides its labels: the buttons (the lists' and boxes' scroll
// arrows too), and the gadgets that lay their own ground under their texts.
struct page_layout {
    std::vector<box> buttons;
    std::vector<box> grounds;   // lists, text boxes, text entries
    int fill = -1;
};

// The pages as the program builds them from the generated data, in this process.
std::map<int, page_layout> built_page_layouts() {
    std::map<int, page_layout> layouts;
    const generated_pages built;
    auto button = [](const gui_button_record& b) { return box_of(b.x, b.y, b.width, b.height); };
    for (int n = 0; n < gui_page_count; ++n) {
        const gui_page_record& p = *gui_page_table[static_cast<size_t>(n)];
        page_layout& l = layouts[n];
        l.fill = p.fill_colour;
        for (int i = 0; i < p.button_count; ++i) l.buttons.push_back(button(p.buttons[i]));
        for (int i = 0; i < p.list_count; ++i) {
            const gui_list_record& g = p.lists[i];
            l.grounds.push_back(box_of(g.x, g.y, g.width, g.height));
            l.buttons.push_back(button(g.up_arrow));
            l.buttons.push_back(button(g.down_arrow));
        }
        for (int i = 0; i < p.text_box_count; ++i) {
            const gui_text_box_record& g = p.text_boxes[i];
            l.grounds.push_back(box_of(g.x, g.y, g.width, g.height));
            l.buttons.push_back(button(g.up_arrow));
            l.buttons.push_back(button(g.down_arrow));
        }
        for (int i = 0; i < p.text_entry_count; ++i) {
            const gui_text_entry_record& e = p.text_entries[i];
            l.grounds.push_back(box_of(e.box_x, e.box_y, e.box_width, gui_font_height(&e.label)));
        }
    }
    return layouts;
}

// The Control Center's fonts with every glyph's columns in one colour: drawn with them, each
// text shows as the rectangle it takes.
void fill_font_glyphs(const std::string& game, uint8_t colour) {
    for (const char* name : cc_font_names) {
        const std::string stem = game + "/bmps/" + std::string(name, std::strlen(name) - 4);
        std::string bmp = read_file(stem + ".bmp");
        ASSERT_GT(bmp.size(), 54u) << stem;
        uint32_t offset = 0;
        int32_t w = 0, h = 0;
        std::memcpy(&offset, bmp.data() + 10, 4);
        std::memcpy(&w, bmp.data() + 18, 4);
        std::memcpy(&h, bmp.data() + 22, 4);
        const size_t pitch = (static_cast<size_t>(w) + 3) / 4 * 4;
        ASSERT_LE(offset + pitch * static_cast<size_t>(std::abs(h)), bmp.size()) << stem;
        std::ifstream table(stem + ".dat");
        std::string line;
        int glyphs = 0;
        while (std::getline(table, line)) {
            char ch = 0;
            int first = 0, last = 0;
            if (std::sscanf(line.c_str(), "%c %d %d", &ch, &first, &last) != 3 || last <= first) continue;
            ++glyphs;
            for (int row = 0; row < std::abs(h); ++row)
                for (int x = std::max(first, 1); x < std::min(last, w); ++x) bmp[offset + pitch * static_cast<size_t>(row) + static_cast<size_t>(x)] = static_cast<char>(colour);
        }
        ASSERT_GT(glyphs, 30) << stem;
        write_file(stem + ".bmp", bmp);
    }
}

// A visit of every page a player sees, each dumped with the pointer in the screen's corner: the
// main page, roster, theaters, missions, loadout, difficulty, preferences, sound, calibration
// (no stick, then a stick at full travel), pilot record, the training and active-duty summaries
// and the portrait page of a pilot just enlisted. A dump's name starts with its page's number.
const std::string PAGE_VISIT = OPENING_KEYS + R"(900 mouse 639 479
950 dump page_00_main
1000 click 50 373
1100 mouse 639 479
1150 dump page_01_roster
1200 click 585 440
1300 click 50 413
1400 mouse 639 479
1450 dump page_03_theater
1500 click 585 440
1600 click 50 453
1700 mouse 639 479
1750 dump page_04_mission
1800 click 585 440
1900 click 305 373
2000 mouse 639 479
2050 dump page_05_loadout
2100 click 585 440
2200 click 305 413
2300 mouse 639 479
2350 dump page_06_difficulty
2400 click 585 440
2500 click 305 453
2600 mouse 639 479
2650 dump page_10_preferences
2700 click 178 458
2800 mouse 639 479
2850 dump page_11_sound
2900 click 585 440
3000 click 178 418
3100 mouse 639 479
3150 dump page_12_calibration_no_stick
3200 axis stickx 1000
3200 axis sticky 1000
3200 axis rudder 1000
3200 axis throttle 1000
3250 mouse 638 478
3260 mouse 639 479
3300 dump page_12_calibration_stick_out
3400 click 585 440
3500 click 585 440
3600 click 468 373
3700 mouse 639 479
3750 dump page_14_record
3800 click 620 230
3900 mouse 639 479
3950 dump page_15_training
4000 click 620 150
4100 mouse 639 479
4150 dump page_15_active
4200 click 620 390
4300 click 50 373
4400 click 130 430
4450 key SHIFT+K
4460 key A
4470 key T
4480 key E
4490 key ENTER
4500 click 147 458
4600 mouse 639 479
4650 dump page_13_portrait
4700 close
)";

std::vector<std::string> dumps_in(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        if (e.path().extension() == ".bmp") names.push_back(e.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The rectangles of one colour's pixels, joined where they touch (side or corner).
std::vector<box> patches_of(const screen_dump& d, uint8_t colour) {
    std::vector<box> out;
    std::vector<uint8_t> seen(static_cast<size_t>(screen_dump::W) * screen_dump::H, 0);
    for (int y = 0; y < screen_dump::H; ++y)
        for (int x = 0; x < screen_dump::W; ++x) {
            if (d.at(x, y) != colour || seen[static_cast<size_t>(y * screen_dump::W + x)]) continue;
            box b{x, y, x, y};
            std::vector<std::pair<int, int>> stack = {{x, y}};
            seen[static_cast<size_t>(y * screen_dump::W + x)] = 1;
            while (!stack.empty()) {
                const auto [px, py] = stack.back();
                stack.pop_back();
                b = {std::min(b.x0, px), std::min(b.y0, py), std::max(b.x1, px), std::max(b.y1, py)};
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = px + dx, ny = py + dy;
                        if (nx < 0 || ny < 0 || nx >= screen_dump::W || ny >= screen_dump::H) continue;
                        uint8_t& s = seen[static_cast<size_t>(ny * screen_dump::W + nx)];
                        if (s || d.at(nx, ny) != colour) continue;
                        s = 1;
                        stack.push_back({nx, ny});
                    }
            }
            out.push_back(b);
        }
    return out;
}

// Every page a player visits, with a career of one flight behind it: each text lies inside its
// well (on the page's fill colour) or on its list's, box's or entry's own ground, runs under no
// button it does not lie within, and keeps two pixels from the screen's edges.
TEST(ControlCenterTexts, EveryTextOfEveryPageStaysInItsPlace) {
    temp_dir dir;
    const std::string base = copy_game_dir(dir);
    const program_run flown = run_program_headless(
        {.working_dir = base, .script = OPENING_KEYS + "2000 key ESC\n2200 key DOWN\n2300 key ENTER\n", .env = {{"TORVANE_FLY", "1"}}});
    ASSERT_EQ(flown.exit_code, 3) << flown.out << flown.err;

    // The visit as it is, then with the texts filled in a colour none of its pictures holds.
    auto visit = [&](const std::string& name, const std::function<void(const std::string&)>& change) {
        const std::string game = dir.file(name), dumps = dir.file(name + "_dumps");
        std::filesystem::copy(base, game, std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(dumps);
        if (change) change(game);
        const program_run r = run_program_headless({.working_dir = game, .script = PAGE_VISIT, .env = {{"TORVANE_DUMP_DIR", dumps}}});
        EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        return dumps;
    };
    const std::string plain = visit("plain", nullptr);
    const std::vector<std::string> pages = dumps_in(plain);
    ASSERT_EQ(pages.size(), 14u);
    std::set<int> shown;
    for (const std::string& page : pages) {
        const screen_dump d = read_screen_dump(plain + "/" + page + ".bmp");
        ASSERT_TRUE(d.ok) << page;
        shown.insert(d.px.begin(), d.px.end());
    }
    int mark = 254;
    while (mark > 0 && shown.count(mark) != 0) --mark;
    ASSERT_GT(mark, 0) << "a colour no page shows";
    const std::string filled = visit("filled", [&](const std::string& game) { fill_font_glyphs(game, static_cast<uint8_t>(mark)); });
    ASSERT_EQ(dumps_in(filled), pages);

    const std::map<int, page_layout> layouts = built_page_layouts();
    const std::map<int, std::string> pictures = {{0, "main"},   {1, "pilot"},   {3, "theatre"}, {4, "mission"},
                                                 {5, "loadout"}, {6, "diff1"},   {10, "prefs1"}, {11, "prefs2"},
                                                 {12, "calib1"}, {13, "pilot2"}, {14, "summary"}, {15, "miss_sum"}};
    int text_count = 0;
    for (const std::string& page : pages) {
        const int number = std::stoi(page.substr(5, 2));
        ASSERT_TRUE(layouts.count(number) && pictures.count(number)) << page;
        const page_layout& layout = layouts.at(number);
        const screen_dump texts = read_screen_dump(filled + "/" + page + ".bmp");
        ASSERT_TRUE(texts.ok) << page;
        int w = 0, h = 0;
        std::vector<uint8_t> picture;
        {
            scoped_chdir in{TORVANE_GAME_DIR};
            fatal_guard guard;
            image_reset_slots();
            picture = decoded_pixels(("cd:bmps/" + pictures.at(number) + ".bmp").c_str(), &w, &h);
        }
        ASSERT_EQ(picture.size(), static_cast<size_t>(screen_dump::W) * screen_dump::H) << page;
        const std::vector<box> found = patches_of(texts, static_cast<uint8_t>(mark));
        text_count += static_cast<int>(found.size());
        for (const box& t : found) {
            const std::string where = page + ": the text at " + std::to_string(t.x0) + ", " + std::to_string(t.y0) + " to " +
                                      std::to_string(t.x1) + ", " + std::to_string(t.y1);
            EXPECT_TRUE(t.x0 >= 2 && t.y0 >= 2 && t.x1 <= screen_dump::W - 3 && t.y1 <= screen_dump::H - 3)
                << where << " runs to the screen's edge";
            bool own = false;
            for (const box& b : layout.buttons) {
                if (t.within(b)) own = true;
                else EXPECT_FALSE(t.meets(b)) << where << " runs under the button at " << b.x0 << ", " << b.y0;
            }
            for (const box& g : layout.grounds) own = own || t.within(g);
            if (own || layout.fill < 0) continue;
            int off = 0;
            for (int y = t.y0; y <= t.y1; ++y)
                for (int x = t.x0; x <= t.x1; ++x) off += picture[static_cast<size_t>(y * screen_dump::W + x)] != layout.fill;
            EXPECT_EQ(off, 0) << where << " runs out of its well";
        }
    }
    // The portrait page and an empty summary have none; the others hold a few hundred words.
    EXPECT_GT(text_count, 200) << "the texts were found";
}

}  // namespace
