// The Control Center's pages built from fixture pictures: every drawn page with its gadgets in place, and bad pictures.
#include "cc_fixture.h"

#include "control_center/cc_navigation.h"
#include "control_center/missions.h"
#include "control_center/pages.h"
#include "frame/image.h"
#include "frame/settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace cc_test;

// Fixture that writes the fixture pictures into the sandbox before each test.
struct Pages : gui_fixture {
    void SetUp() override {
        gui_fixture::SetUp();
        write_page_pictures(dir);
    }
    // A toggle that is on shows its last picture; every other button shows its first. For example,
    // a toggle with three pictures and toggle set to 1 shows picture 2. That picture's first pixel
    // is the colour expected where the button is drawn.
    static uint8_t rest_colour(const gui_button_record& b) {
        const int shown = b.type == GUI_BUTTON_TOGGLE && b.toggle == 1 ? b.picture_count - 1 : 0;
        return image_get_pixels(b.pictures[static_cast<size_t>(shown)])[0];
    }
};

TEST_F(Pages, EveryDrawnPageShowsItsBackgroundAndGadgets) {
    cc_build_pages();
    ASSERT_EQ(gui_get_page_count(), CC_PAGE_COUNT);
    EXPECT_EQ(font_table.count, CC_FONT_COUNT);
    EXPECT_EQ(gui_get_current_page_number(), CC_PAGE_MAIN);
    // Building the pages turns drawing on.
    EXPECT_EQ(gui_drawing_enabled, 1);
    // Page 5 is the loadout's; the others without a picture only take their numbers.
    const std::vector<int> drawn = {0, 1, 3, 4, 5, 6, 10, 11, 12, 13, 14, 15};
    // These four pages have no picture and are not drawable, so the loop leaves them out.
    for (int n : {2, 7, 8, 9}) EXPECT_EQ(gui_page_table[static_cast<size_t>(n)]->drawable, 0) << n;
    // Indexed by page number, not by position in drawn; entries for the pages that are not drawn
    // are never read.
    const std::vector<int> fills = {203, 255, 0, 255, 255, 255, 255, 0, 0, 0, 255, 203, 255, 208, -1, -1};
    for (int n : drawn) {
        gui_set_current_page(n);
        gui_draw_page();
        const gui_page_record& p = *gui_current_page();
        EXPECT_EQ(p.fill_colour, fills[static_cast<size_t>(n)]) << n;
        // Each drawn page's background is coloured 210 plus its position in drawn. Page 10 is at
        // position 6, so its centre pixel must be 216.
        EXPECT_EQ(pixel(320, 200), 210 + (std::find(drawn.begin(), drawn.end(), n) - drawn.begin())) << "background of " << n;
        for (int i = 0; i < p.button_count; ++i) {
            const gui_button_record& b = p.buttons[i];
            // Buttons with no picture or of hidden type draw nothing and are skipped.
            if (b.picture_count == 0 || b.type == GUI_BUTTON_HIDDEN) continue;
            // The last button drawn over the point is the one that shows there.
            const gui_button_record* top = &b;
            // Buttons are drawn in table order, so a later button whose first picture covers the
            // point one pixel in from b's corner hides b there.
            for (int j = i + 1; j < p.button_count; ++j) {
                const gui_button_record& o = p.buttons[j];
                if (o.picture_count > 0 && b.x + 1 >= o.x && b.x + 1 < o.x + image_get_width(o.pictures[0]) &&
                    b.y + 1 >= o.y && b.y + 1 < o.y + image_get_height(o.pictures[0]))
                    top = &o;
            }
            EXPECT_EQ(pixel(b.x + 1, b.y + 1), rest_colour(*top)) << "page " << n << " button at " << b.x << "," << b.y;
        }
        for (int i = 0; i < p.list_count; ++i) {
            const gui_list_record& l = p.lists[i];
            // A point just above the list's bottom edge shows the list fill, a point 10 pixels to
            // its right shows the strip colour, and the up arrow shows its picture's colour.
            EXPECT_EQ(pixel(l.x + 5, l.y + l.height - 2), l.fill_colour) << "page " << n;
            EXPECT_EQ(pixel(l.x + l.width + 10, l.y + l.height / 2), GUI_STRIP_COLOUR) << "page " << n;
            EXPECT_EQ(pixel(l.up_arrow.x + 1, l.up_arrow.y + 1), colour_of("up_arw", 22)) << "page " << n;
        }
        for (int i = 0; i < p.text_box_count; ++i) {
            const gui_text_box_record& t = p.text_boxes[i];
            // Only style-0 boxes are drawn with the box fill and the strip; other styles are not
            // checked.
            if (t.style != 0) continue;
            EXPECT_EQ(pixel(t.x + t.width - 3, t.y + t.height - 3), GUI_BOX_FILL_COLOUR) << "page " << n;
            EXPECT_EQ(pixel(t.x + t.width + 10, t.y + t.height / 2), GUI_STRIP_COLOUR) << "page " << n;
        }
        for (int i = 0; i < p.slider_count; ++i) {
            const gui_slider_record& s = p.sliders[i];
            EXPECT_EQ(pixel(s.track_x + 90, s.track_y + s.track_height / 2 - 1), s.track_colour) << "page " << n;
            EXPECT_EQ(pixel(static_cast<int>(s.knob_x), s.track_y + s.track_height / 2), colour_of("slider", 10));
        }
        for (int i = 0; i < p.label_count; ++i) {
            const gui_text_label_record& l = p.labels[i];
            // Empty labels are skipped; every other label must have been measured with a width
            // above zero.
            if (l.text[0] == '\0') continue;
            EXPECT_GT(l.drawn_width, 0) << "page " << n << " label " << l.text;
        }
    }
    cc_free_pages();
    // Freeing the pages also empties the font table.
    EXPECT_EQ(font_table.count, 0);
}

TEST_F(Pages, GadgetsTakeTheirPlacesAndTexts) {
    // The device is set only around the build and restored right after, so later tests see the
    // device they had. The build reads it into the sound-card label checked below.
    const int32_t device = sound_device;
    sound_device = 16;   // the mixer on an SDL device
    cc_build_pages();
    sound_device = device;
    const gui_page_record& main = *gui_page_table[CC_PAGE_MAIN];
    EXPECT_EQ(main.button_count, 9);
    EXPECT_EQ(main.buttons[7].x, 542);
    EXPECT_EQ(main.buttons[7].callback, &cc_leave_callback);
    EXPECT_EQ(main.buttons[1].callback, &cc_theater_page_callback) << "the button at (5, 392) opens the theater page";
    EXPECT_EQ(main.buttons[3].callback, &loadout_page_callback);
    EXPECT_EQ(main.label_count, 12);
    EXPECT_EQ(gui_page_table[CC_PAGE_DIFFICULTY]->button_count, 42) << "the largest page";
    EXPECT_STREQ(cc_pages.level_label->text, "LEVEL: 100");
    EXPECT_STREQ(cc_pages.sound_card_label->text, "Sound card:- SB MIX");
    // Device 4 gives its own mixer text, while 3 gives the placeholder string.
    EXPECT_STREQ(cc_sound_card_text(4), "Sound card:- GUS MIX");
    EXPECT_STREQ(cc_sound_card_text(3), "Sound Card String");
    // After the build each medal shows a count of "1" and holds one picture.
    for (int i = 0; i < CC_MEDALS; ++i) {
        EXPECT_STREQ(cc_pages.medal_counts[static_cast<size_t>(i)]->text, "1");
        EXPECT_EQ(cc_pages.medal_holders[static_cast<size_t>(i)]->picture_count, 1);
    }
    // The summary tabs on both record pages.
    for (int n : {CC_PAGE_PILOT_RECORD, CC_PAGE_MISSION_SUMMARY}) {
        const gui_page_record& p = *gui_page_table[static_cast<size_t>(n)];
        // On both record pages the last button sits at y 357 and returns to the main page.
        EXPECT_EQ(p.buttons[p.button_count - 1].y, 357);
        EXPECT_EQ(p.buttons[p.button_count - 1].callback, &cc_return_to_main);
    }
    // Clearing empties each count's text and drops every medal holder's picture.
    cc_clear_medals();
    EXPECT_STREQ(cc_pages.medal_counts[0]->text, "");
    EXPECT_EQ(cc_pages.medal_holders[0]->picture_count, 0);
    cc_show_theater_picture("cd:bmps/medal1.bmp");
    EXPECT_EQ(cc_pages.theater_holder->picture_count, 1);
    cc_show_mission_pictures("cd:bmps/medal2.bmp", "cd:bmps/medal3.bmp");
    EXPECT_EQ(cc_pages.mission_picture_holder->picture_count, 2);
    // With two mission pictures the holder's toggle is 1, so the second picture is the one shown.
    EXPECT_EQ(cc_pages.mission_picture_holder->toggle, 1);
    cc_free_pages();
}

TEST_F(Pages, LeavingAndPageButtonsChangeThePage) {
    cc_build_pages();
    // Cleared so that the check at the end sees only what the leave button did.
    gui_quit_flag = 0;
    // The way back to the main page wants a pilot and a mission chosen in the list.
    std::snprintf(settings_block.pilot_name, sizeof settings_block.pilot_name, "%s", "Mira Holt");
    // One row in the mission list, with training as the kind and row_training at 0, meets the
    // condition the way back to the main page checks.
    gui_text_label_record row{};
    std::snprintf(row.text, sizeof row.text, "%s", "A MISSION");
    gui_list_add(cc_pages.mission_list, &row);
    settings_block.mission_kind = MISSION_TRAINING;
    row_training = 0;
    struct nav_case {
        int from;
        int x, y;
        int to;
    };
    const std::vector<nav_case> cases = {
        {CC_PAGE_MAIN, 10, 360, CC_PAGE_ROSTER},   {CC_PAGE_ROSTER, 560, 420, CC_PAGE_MAIN},
        {CC_PAGE_MAIN, 10, 400, CC_PAGE_THEATER},  {CC_PAGE_MAIN, 265, 440, CC_PAGE_PREFERENCES},
        {CC_PAGE_PREFERENCES, 140, 440, CC_PAGE_SOUND}, {CC_PAGE_SOUND, 560, 420, CC_PAGE_PREFERENCES},
        {CC_PAGE_PREFERENCES, 140, 400, CC_PAGE_CALIBRATION}, {CC_PAGE_MAIN, 430, 360, CC_PAGE_PILOT_RECORD},
        {CC_PAGE_PILOT_RECORD, 610, 120, CC_PAGE_MISSION_SUMMARY}, {CC_PAGE_MISSION_SUMMARY, 610, 30, CC_PAGE_PILOT_RECORD},
        {CC_PAGE_MISSION_SUMMARY, 610, 360, CC_PAGE_MAIN},
    };
    // Press, drag and release at one point make a click inside the button's area.
    for (const auto& c : cases) {
        gui_set_current_page(c.from);
        gui_mouse_press(c.x, c.y);
        gui_mouse_drag(c.x, c.y);
        gui_mouse_release(c.x, c.y);
        EXPECT_EQ(gui_get_current_page_number(), c.to) << c.from << " at " << c.x << "," << c.y;
    }
    EXPECT_EQ(gui_calibration_live, 0);
    gui_set_current_page(CC_PAGE_MAIN);
    // This point lies in button 7, which starts at x 542 and calls cc_leave_callback; a press and
    // release there sets the quit flag.
    gui_mouse_press(550, 360);
    gui_mouse_release(550, 360);
    EXPECT_EQ(gui_quit_flag, 1);
    cc_free_pages();
}

TEST_F(Pages, MissingOrBadPicturesEndInTheReport) {
    struct bad_case {
        const char* what;
        std::function<void(const temp_dir&)> spoil;
        const char* named;   // the file the report names
    };
    const std::vector<bad_case> cases = {
        {"missing background", [](const temp_dir& d) { std::filesystem::remove(d.file("bmps/main.bmp")); }, "main.bmp"},
        {"truncated button", [](const temp_dir& d) { write_file(d.file("bmps/p1_0_3.bmp"), "BM\x10"); }, "p1_0_3.bmp"},
        {"missing family picture", [](const temp_dir& d) { std::filesystem::remove(d.file("bmps/p5_2_0.bmp")); }, "p5_2_0.bmp"},
        {"missing knob", [](const temp_dir& d) { std::filesystem::remove(d.file("bmps/slider.bmp")); }, "slider.bmp"},
        {"truncated knob", [](const temp_dir& d) { write_file(d.file("bmps/slider.bmp"), "BM\x10"); }, "slider.bmp"},
        {"missing medal", [](const temp_dir& d) { std::filesystem::remove(d.file("bmps/medal4.bmp")); }, "medal4.bmp"},
        {"missing list arrow", [](const temp_dir& d) { std::filesystem::remove(d.file("bmps/down_arw.bmp")); }, "down_arw.bmp"},
        {"missing station button", [](const temp_dir& d) { std::filesystem::remove(d.file("bmps/st7_1.bmp")); }, "st7_1.bmp"},
        {"missing loadout page", [](const temp_dir& d) { std::filesystem::remove(d.file("bmps/loadout.bmp")); }, "loadout.bmp"},
    };
    for (const auto& c : cases) {
        // All pictures are written again, so each case spoils only its own file on top of a full
        // set.
        write_page_pictures(dir);
        c.spoil(dir);
        // The page table, picture slots and font count are emptied so each build starts as the
        // first one would.
        gui_page_table_free();
        image_reset_slots();
        font_table.count = 0;
        gui_page_table_init();
        try {
            cc_build_pages();
            // Reaching this line means the build accepted the spoiled file.
            ADD_FAILURE() << c.what;
        } catch (const fatal_error& e) {
            // The file may be named in the message or in the error's file name, so both are
            // searched.
            EXPECT_NE((e.message + " " + e.file_name).find(c.named), std::string::npos) << c.what << ": " << e.message;
            // What the build got to is freed, as the exit would, so the cases do not fill the memory table.
            cc_free_pages();
        }
        // Closes any files the interrupted build left open before the next case.
        file_close_all();
    }
    // A font without its glyph table.
    std::filesystem::remove(dir.file("bmps/cour_red.dat"));
    gui_page_table_free();
    image_reset_slots();
    font_table.count = 0;
    gui_page_table_init();
    try {
        cc_build_pages();
        ADD_FAILURE() << "font";
    } catch (const fatal_error& e) {
        // The font error's message ends with a line feed, and the test expects it.
        EXPECT_EQ(e.message, "font - Could not open font data file\n");
    }
}

}  // namespace
