// The GUI toolkit on pages built here: button events, tables, drawing, labels, entries, boxes, lists and sliders.
#include "cc_fixture.h"

#include "control_center/gui.h"
#include "frame/font.h"
#include "platform/platform.h"
#include "sound/snd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace cc_test;

// Event codes each button's callback received, in order, keyed by the address of the record the
// page holds. The map is global so the plain function callback can reach it, and SetUp and each
// looping case clear it. Keys from an earlier page table would otherwise collect stale entries.
std::map<const gui_button_record*, std::vector<int>> g_events;

// Records every event and keeps the state as the usual callback does.
void recording_callback(gui_button_record* b, int event) {
    g_events[b].push_back(event);
    // The press sets state to 1 and a leave or release sets it back to 0, as the page's own
    // callbacks do. Any button logic that reads state then sees the same values it would see in
    // the program.
    if (event == GUI_PRESSED) b->state = 1;
    if (event == GUI_LEFT || event == GUI_RELEASED) b->state = 0;
}

// Adds button building and a self-contained run of gui_event_loop to gui_fixture. Most tests call
// the gui_mouse_* functions directly instead of running the loop.
struct Gui : gui_fixture {
    // With the default 40 by 20 size, a button at (100, 100) is hit from 100 to 140 across and
    // from 100 to 120 down, both edges included. The edge cases in ButtonEventSequences check
    // exactly that. The pointer returned is the page's record, fetched through gui_current_button,
    // not the local b.
    gui_button_record* add(int type, int x, int y, int w = 40, int h = 20) {
        gui_button_record b;
        gui_init_button(&b);
        gui_set_button_type(&b, type);
        gui_set_button_size(&b, w, h);
        gui_set_button_position(&b, x, y);
        b.callback = recording_callback;
        gui_add_button(gui_current_page(), b);
        return gui_current_button();
    }
    // g_events outlives each test, so it starts empty here before any button exists.
    void SetUp() override {
        gui_fixture::SetUp();
        g_events.clear();
    }
    // Feeds the events and runs the loop itself on a fresh page with a 50 by 30 button at
    // (100, 100) and, with `quit`, one at (300, 300) whose release ends the loop.
    // With `entry`, the page also holds an empty entry at (123, 425) in font 0.
    void run_loop(gui_button_callback probe, bool quit, const std::vector<std::pair<int, std::string>>& events,
                  bool entry = false) {
        // A fresh page table makes the loop see only the page built below, whatever earlier tests
        // or cases created.
        gui_page_table_free();
        gui_page_table_init();
        // With drawing on, the page is drawn and faded in before input is read. The scripts start
        // well after that.
        gui_drawing_enabled = 1;
        gui_page_record* p = make_page();
        // One record serves both buttons. The second add reuses its 50 by 30 size and only changes
        // the position and callback.
        gui_button_record b;
        gui_init_button(&b);
        gui_set_button_size(&b, 50, 30);
        gui_set_button_position(&b, 100, 100);
        b.callback = probe;
        gui_add_button(p, b);
        if (quit) {
            gui_set_button_position(&b, 300, 300);
            // A lambda without captures converts to the plain callback pointer. Raising
            // gui_quit_flag on release is what lets gui_event_loop return, so every run needs some
            // callback that sets it.
            b.callback = [](gui_button_record*, int event) {
                if (event == GUI_RELEASED) gui_quit_flag = 1;
            };
            gui_add_button(p, b);
        }
        if (entry) {
            gui_text_entry_record e;
            // The entry's area covers (130, 430), where the editing scripts click to start an
            // edit.
            gui_make_text_entry(&e, "", 0, 123, 425, 105, 255, 255, 0, 18, 0);
            gui_add_text_entry(p, e);
        }
        // The scripted events are queued by feed before the loop starts, and the loop reads them
        // at their tick times. The pointer is loaded for the loop's run and freed afterwards.
        gui_load_pointer();
        feed(events);
        gui_event_loop();
        gui_free_pointer();
    }
};

// One scripted mouse action, run directly through gui_mouse_press, gui_mouse_drag or
// gui_mouse_release rather than through the event loop.
struct mouse_step {
    char op;       // p press, d drag (a poll while held), r release
    int x, y;
    int ticks;     // effect_ticks before the step
};
// A case names its step list and the exact event code lists each of the two buttons must end up
// with.
struct event_case {
    const char* what;
    std::vector<mouse_step> steps;
    std::vector<int> first, second;   // events of the button at (100, 100) and of the one at (300, 100)
};

// Trace of the repeat case: the first drag at 0 ticks gives a hold. Setting 18 ticks gives a
// repeat, and the repeat clears the counter. The drags at 5 and then 17 ticks give holds again. So
// 17 ticks are not enough for a repeat and 18 are. Dragging onto the second button gives it one
// hold and nothing else, while the first button still sees the leave.
TEST_F(Gui, ButtonEventSequences) {
    const std::vector<event_case> cases = {
        {"press and release over the button", {{'p', 110, 110, 0}, {'d', 110, 110, 0}, {'r', 110, 110, 0}}, {1, 2, 0}, {}},
        {"press, drag off, release elsewhere",
         {{'p', 110, 110, 0}, {'d', 110, 110, 0}, {'d', 200, 200, 0}, {'d', 210, 210, 0}, {'r', 210, 210, 0}},
         {1, 2, 4},
         {}},
        {"release over another button", {{'p', 110, 110, 0}, {'d', 110, 110, 0}, {'d', 310, 110, 0}, {'r', 310, 110, 0}},
         {1, 2, 4},
         {2}},
        {"held button repeats on the tick count",
         {{'p', 110, 110, 0}, {'d', 110, 110, 0}, {'d', 110, 110, 18}, {'d', 110, 110, 5}, {'d', 110, 110, 17}, {'r', 110, 110, 0}},
         {1, 2, 3, 2, 2, 0},
         {}},
        {"edges of the hit rectangle are inside", {{'p', 140, 120, 0}, {'r', 100, 100, 0}}, {1, 0}, {}},
        {"one pixel outside is not", {{'p', 141, 120, 0}, {'r', 141, 120, 0}}, {}, {}},
    };
    for (const auto& c : cases) {
        // Each case starts with its own page table and two buttons at (100, 100) and (300, 100),
        // so no case's state carries into the next.
        gui_page_table_free();
        gui_page_table_init();
        make_page();
        gui_button_record* a = add(GUI_BUTTON_PLAIN, 100, 100);
        gui_button_record* b = add(GUI_BUTTON_PLAIN, 300, 100);
        g_events.clear();
        // A button armed by the previous case's press would otherwise still count as pressed.
        gui_armed_button = nullptr;
        for (const auto& s : c.steps) {
            // Ticks are stored, not added, so each step sees exactly the count written in its
            // case.
            effect_ticks.store(s.ticks);
            if (s.op == 'p') gui_mouse_press(s.x, s.y);
            if (s.op == 'd') gui_mouse_drag(s.x, s.y);
            if (s.op == 'r') gui_mouse_release(s.x, s.y);
        }
        EXPECT_EQ(g_events[a], c.first) << c.what;
        EXPECT_EQ(g_events[b], c.second) << c.what;
    }
}

// A poll at 40 ticks fires a repeat and sets effect_ticks back to 0. A poll at 17 ticks fires none
// and leaves the count as it was. The held button keeps counting from where it stands.
TEST_F(Gui, RepeatPollResetsTheTickCount) {
    make_page();
    add(GUI_BUTTON_PLAIN, 100, 100);
    gui_mouse_press(110, 110);
    effect_ticks.store(40);
    gui_mouse_drag(110, 110);
    EXPECT_EQ(effect_ticks.load(), 0);
    effect_ticks.store(17);
    gui_mouse_drag(110, 110);
    EXPECT_EQ(effect_ticks.load(), 17);
}

// The hidden button at (100, 100) receives nothing from a full click inside it. A plain button
// with no pictures still gets its press and release, as if it were an invisible area.
TEST_F(Gui, HiddenButtonIsNeverHitAndABareButtonIsAHotSpot) {
    make_page();
    gui_button_record* hidden = add(GUI_BUTTON_HIDDEN, 100, 100);
    gui_button_record* spot = add(GUI_BUTTON_PLAIN, 300, 100);
    gui_mouse_press(110, 110);
    gui_mouse_release(110, 110);
    gui_mouse_press(310, 110);
    gui_mouse_release(310, 110);
    EXPECT_TRUE(g_events[hidden].empty());
    EXPECT_EQ(g_events[spot], (std::vector<int>{1, 0}));
}

// Each case fills one table of a fresh page up to its accepted count. The next add must throw
// fatal_error with the message naming that table's limit. An add that returns normally is reported
// as a failure.
TEST_F(Gui, FullTablesEndTheProgram) {
    struct table_case {
        const char* message;
        void (*fill)(gui_page_record*);
        int accepted;
    };
    const std::vector<table_case> cases = {
        {"GUI: increase MAX_NUM_BUTTONS", [](gui_page_record* p) { gui_add_button(p, gui_button_record{}); }, 50},
        {"GUI: increase MAX_NUM_TEXT_LABELS", [](gui_page_record* p) { gui_add_text_label(p, gui_text_label_record{}); }, 21},
        {"GUI: increase MAX_NUM_SLIDERS", [](gui_page_record* p) { gui_add_slider(p); }, 4},
        {"GUI: increase MAX_NUM_TEXT_ENTRIES", [](gui_page_record* p) { gui_add_text_entry(p, gui_text_entry_record{}); }, 2},
    };
    for (const auto& c : cases) {
        // A new page per case keeps each table empty at the start, so the accepted counts are
        // exact.
        gui_create_page({640, 480});
        gui_page_record* p = gui_current_page();
        for (int i = 0; i < c.accepted; ++i) c.fill(p);
        try {
            c.fill(p);
            ADD_FAILURE() << c.message;
        } catch (const fatal_error& e) {
            EXPECT_EQ(e.message, c.message);
        }
    }
    // The loop counts the pages the cases and the fixture already made, so exactly MAX_NUM_PAGES
    // exist before the one that must throw.
    for (int i = gui_get_page_count(); i < MAX_NUM_PAGES; ++i) gui_create_page({640, 480});
    EXPECT_EQ(gui_get_page_count(), MAX_NUM_PAGES);
    try {
        gui_create_page({640, 480});
        ADD_FAILURE() << "nineteenth page";
    } catch (const fatal_error& e) {
        EXPECT_EQ(e.message, "GUI: increase MAX_NUM_PAGES");
    }
}

TEST_F(Gui, ButtonDrawingByModeAndToggle) {
    // The three 30 by 10 pictures are solid 50, 51 and 52, so a pixel's value tells which picture
    // was drawn.
    for (int i = 0; i < 3; ++i) write_bmp(dir.file("bmps/f" + std::to_string(i) + ".bmp"), 30, 10, static_cast<uint8_t>(50 + i));
    make_page();
    gui_button_record* plain = add(GUI_BUTTON_PLAIN, 10, 10);
    gui_button_record* toggle = add(GUI_BUTTON_TOGGLE, 100, 10);
    for (auto* b : {plain, toggle})
        for (int i = 0; i < 3; ++i) gui_button_add_picture(b, ("cd:bmps/f" + std::to_string(i) + ".bmp").c_str());
    // Filling the back buffer with 7 makes any untouched pixel stand out. gui_drawing_enabled is
    // still off here, so neither call below may change it.
    std::memset(screen_back_buffer, 7, SCREEN_BUFFER_SIZE);
    gui_draw_page();
    gui_draw_button(plain, GUI_DRAW_FORWARD, 0);
    EXPECT_EQ(pixel(20, 15), 7) << "nothing is drawn while drawing is off";
    gui_drawing_enabled = 1;
    gui_set_button_toggle(toggle, 1);
    gui_draw_page();
    EXPECT_EQ(pixel(20, 15), 50);
    EXPECT_EQ(pixel(110, 15), 52) << "a toggle at 1 rests on its last picture";
    // Pixel 40 lies outside the 30-pixel picture that starts at x 10, though still inside the
    // 40-pixel hit rectangle. It keeps the page's own value.
    EXPECT_EQ(pixel(40, 15), 9) << "the first picture's size, not the hit rectangle";
    gui_set_button_toggle(toggle, 0);
    gui_draw_button(toggle, GUI_DRAW_REST, 0);
    EXPECT_EQ(pixel(110, 15), 50);
    // Drawing forward ends on the last picture (52). Drawing backward with 1 ends on the first
    // picture (50).
    gui_draw_button(plain, GUI_DRAW_FORWARD, 0);
    EXPECT_EQ(pixel(20, 15), 52);
    gui_draw_button(plain, GUI_DRAW_BACKWARD, 1);
    EXPECT_EQ(pixel(20, 15), 50);
    // A hidden button with a picture draws nothing, even when asked to draw at rest.
    gui_button_record* hidden = add(GUI_BUTTON_HIDDEN, 200, 10);
    gui_button_add_picture(hidden, "cd:bmps/f2.bmp");
    gui_draw_button(hidden, GUI_DRAW_REST, 0);
    EXPECT_EQ(pixel(210, 15), 9);
}

// Both pages share one background record, so switching pages only redraws. The unchanged
// plat_ticks shows no fade waited on the display.
TEST_F(Gui, PagesWithOneBackgroundSwitchWithoutAFade) {
    gui_drawing_enabled = 1;
    gui_page_record* first = make_page();
    gui_page_record* second = make_page();
    second->background = first->background;
    gui_set_current_page(0);
    gui_draw_page();
    EXPECT_EQ(gui_shown_background, first->background);
    const int64_t before = plat_ticks();
    gui_set_current_page(1);
    gui_draw_page();
    EXPECT_EQ(plat_ticks(), before) << "no fade waits out any retrace";
    EXPECT_EQ(gui_get_current_page_number(), 1);
}

TEST_F(Gui, LabelsJustifyCopyAndRefuse) {
    font_add("euro.bmp");
    gui_text_label_record l{};
    // With a field width of 4 and the right-aligned default, "7" is padded to "   7". After
    // gui_set_label_left, the same text stays "7".
    gui_set_label_field_width(&l, 4);
    gui_set_label_text(&l, "7");
    EXPECT_STREQ(l.text, "   7");
    gui_set_label_left(&l, 1);
    gui_set_label_text(&l, "7");
    EXPECT_STREQ(l.text, "7");
    // The label holds the full seven letters, but its copy is cut to the field width of 4, giving
    // "ABCD". A width of 0 gives an empty copy.
    gui_set_label_text(&l, "ABCDEFG");
    gui_text_label_record copy{};
    gui_copy_label(&copy, &l);
    EXPECT_STREQ(copy.text, "ABCD") << "the copy keeps the field width";
    gui_set_label_field_width(&l, 0);
    gui_copy_label(&copy, &l);
    EXPECT_STREQ(copy.text, "");
    try {
        // 64 characters is too long for the label's text and ends the program with the format
        // string as the message.
        gui_set_label_text(&l, std::string(64, 'x').c_str());
        ADD_FAILURE();
    } catch (const fatal_error& e) {
        EXPECT_EQ(e.message, "GUI: Text string too long when trying to change string %s\n");
    }
    try {
        // Only font 0 exists in this test, so index 1 is refused.
        gui_set_label_font(&l, 1);
        ADD_FAILURE();
    } catch (const fatal_error& e) {
        EXPECT_EQ(e.message, "GUI: font index too high\n");
    }
}

// drawn_width records the width of the text last drawn. The next draw fills only that many pixels
// with the page colour before drawing the new text.
TEST_F(Gui, LabelErasesOnlyWhatItDrew) {
    font_add("euro.bmp");
    gui_drawing_enabled = 1;
    make_page(77);
    gui_text_label_record t{};
    gui_set_label_field_width(&t, 10);
    gui_set_label_left(&t, 1);
    gui_set_label_position(&t, 50, 50);
    gui_set_label_x_offset(&t, 2);
    gui_set_label_text(&t, "WWWW");
    gui_add_text_label(gui_current_page(), t);
    gui_text_label_record* l = gui_current_label();
    gui_draw_page();
    const int wide = l->drawn_width;
    EXPECT_EQ(wide, gui_text_width("WWWW", 0));
    gui_set_label_text(l, "I");
    gui_draw_label(l);
    EXPECT_EQ(l->drawn_width, gui_text_width("I", 0));
    // The label's text starts at x 52, its position 50 plus the x offset 2. The last pixel of the
    // old "WWWW" gets fill 77, while a pixel beyond it is left alone.
    EXPECT_EQ(pixel(52 + wide - 1, 55), 77) << "the old text's place takes the page's fill colour";
    EXPECT_EQ(pixel(52 + wide + 3, 55), 9) << "nothing right of it";
}

// Gadgets placed so that their text or frame runs past the screen draw only what is on it.
TEST_F(Gui, GadgetsPastTheScreenEdgeDrawOnlyOnIt) {
    font_add("euro.bmp");
    font_add("eurogrey.bmp");
    gui_drawing_enabled = 1;
    gui_page_record* p = make_page(77);
    struct edge_label {
        int x, y, font;
    };
    // Each label starts near or beyond an edge of the 640 by 480 screen: right and bottom, bottom,
    // left and bottom, and right and top. Each holds 32 wide letters.
    const edge_label labels[] = {{600, 470, 1}, {355, 463, 1}, {-5, 475, 0}, {630, -3, 0}};
    for (const edge_label& e : labels) {
        gui_text_label_record t{};
        gui_set_label_field_width(&t, 32);
        gui_set_label_left(&t, 1);
        gui_set_label_font(&t, e.font);
        gui_set_label_position(&t, e.x, e.y);
        gui_set_label_x_offset(&t, 2);
        gui_set_label_text(&t, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
        gui_add_text_label(p, t);
    }
    gui_text_entry_record entry;
    gui_make_text_entry(&entry, "WWWWWWWWWWWWWWWWWW", 0, 600, 470, 105, 255, 255, 3, 18, 0);
    gui_add_text_entry(p, entry);
    // The back buffer has rows below the visible screen. Filling them with 0xAB shows any write
    // that spills below the last visible row.
    std::memset(screen_back_buffer + SCREEN_WIDTH * SCREEN_HEIGHT, 0xAB, SCREEN_WIDTH * (SCREEN_BUFFER_ROWS - SCREEN_HEIGHT));
    gui_draw_page();
    gui_draw_page();   // the second drawing erases what the first drew
    for (int y = SCREEN_HEIGHT; y < SCREEN_BUFFER_ROWS; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) ASSERT_EQ(pixel(x, y), 0xAB) << x << "," << y;
    // The entry at (600, 470) runs past the corner, yet its frame still reaches the visible pixel
    // (639, 475).
    EXPECT_NE(pixel(639, 475), 9) << "the entry's frame reaches the corner";
}

// The loop itself on scripted input: a click gives press, hold and release in order; Alt+V takes
// a screenshot and V alone does not; the quit flag ends the loop.
TEST_F(Gui, EventLoopDeliversClicksAndTakesScreenshots) {
    // Static so that the lambda passed as a callback needs no capture and still converts to a
    // plain function pointer.
    static std::vector<int> events;
    events.clear();
    // The demo files are copied into the temporary game directory's shots folder. Only files whose
    // names begin with "shot" count as screenshots below.
    for (const char* f : {"shots/demo.dat", "shots/demo.inf"})
        write_file(dir.file(f), read_file(std::string(TORVANE_GAME_DIR) + "/" + f));
    // Well after the page's fade-in, which polls nothing.
    run_loop([](gui_button_record*, int event) { events.push_back(event); }, true,
             {{200, "click 110 110"}, {260, "key V"}, {290, "key ALT+V"}, {330, "click 310 310"}});
    EXPECT_EQ(gui_quit_flag, 1);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0], GUI_PRESSED);
    EXPECT_TRUE(events[1] == GUI_HELD || events[1] == GUI_REPEAT);
    EXPECT_EQ(events.back(), GUI_RELEASED);
    EXPECT_EQ(std::count(events.begin(), events.end(), GUI_RELEASED), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), GUI_LEFT), 0);
    int shots = 0;
    for (const auto& f : std::filesystem::directory_iterator(dir.file("shots")))
        shots += f.path().filename().string().rfind("shot", 0) == 0;
    EXPECT_EQ(shots, 1) << "Alt+V takes one screenshot, V alone none";
}

// Quick clicks through the loop itself: a press and a release that both fall between two of its
// polls still give the button its press, hold and release, where they were made.
TEST_F(Gui, EventLoopSeesQuickClicksPressHoldAndRelease) {
    struct quick_case {
        const char* what;
        // Each pair is a tick time and a script command for feed.
        std::vector<std::pair<int, std::string>> events;   // ticks from now
        std::vector<int> button;   // the events of the button at (100, 100), runs of holds as one
    };
    const std::vector<quick_case> cases = {
        {"a tap", {{100, "tap 110 110"}}, {GUI_PRESSED, GUI_HELD, GUI_RELEASED}},
        {"two taps in one tick", {{100, "tap 110 110"}, {100, "tap 120 115"}},
         {GUI_PRESSED, GUI_HELD, GUI_RELEASED, GUI_PRESSED, GUI_HELD, GUI_RELEASED}},
        {"a click held for ten ticks", {{100, "click 110 110"}}, {GUI_PRESSED, GUI_HELD, GUI_RELEASED}},
        {"down and up in one tick", {{100, "mousedown 110 110"}, {100, "mouseup 112 112"}},
         {GUI_PRESSED, GUI_HELD, GUI_RELEASED}},
        {"down and up a little later", {{100, "mousedown 110 110"}, {103, "mouseup 112 112"}},
         {GUI_PRESSED, GUI_HELD, GUI_RELEASED}},
        {"the pointer moves on after a tap", {{100, "tap 110 110"}, {100, "mouse 400 400"}},
         {GUI_PRESSED, GUI_HELD, GUI_RELEASED}},
        {"released off the button in the same tick", {{100, "mousedown 110 110"}, {100, "mouseup 200 200"}},
         {GUI_PRESSED, GUI_HELD, GUI_LEFT}},
        {"a tap beside the button", {{100, "tap 200 200"}}, {}},
    };
    static std::vector<int> events;
    for (const auto& c : cases) {
        events.clear();
        auto script = c.events;
        // Every script ends with a click on the quit button at tick 200. Without it the loop would
        // never return.
        script.emplace_back(200, "click 310 310");
        run_loop(
            [](gui_button_record* button, int event) {
                // Runs of holds collapse into one entry. The expected lists then do not depend on
                // how many polls a hold lasts.
                if (event == GUI_HELD && !events.empty() && events.back() == GUI_HELD) return;
                events.push_back(event);
                if (event == GUI_PRESSED) button->state = 1;
                if (event == GUI_LEFT || event == GUI_RELEASED) button->state = 0;
            },
            true, script);
        EXPECT_EQ(gui_quit_flag, 1) << c.what;
        EXPECT_EQ(events, c.button) << c.what;
    }
}

// A click on a button while an entry is being edited ends the edit and still reaches the button,
// however quick: the edit loop's poll takes the press and the page's loop acts on it.
TEST_F(Gui, QuickClickWhileEditingReachesTheButton) {
    struct editing_case {
        const char* what;
        std::vector<std::pair<int, std::string>> click;   // on the button at (100, 100)
    };
    const std::vector<editing_case> cases = {
        {"a tap", {{200, "tap 110 110"}}},
        {"down and up in one tick", {{200, "mousedown 110 110"}, {200, "mouseup 112 112"}}},
        {"down and up a tick apart", {{200, "mousedown 110 110"}, {201, "mouseup 112 112"}}},
        {"a click held for ten ticks", {{200, "click 110 110"}}},
    };
    static std::vector<int> events;
    font_add("euro.bmp");
    for (const auto& c : cases) {
        events.clear();
        // The click at (130, 430) starts editing the entry, and key 5 types into it. The case's
        // click on the button then ends the edit, and the click at (310, 310) ends the loop.
        std::vector<std::pair<int, std::string>> script = {{100, "click 130 430"}, {150, "key 5"}};
        script.insert(script.end(), c.click.begin(), c.click.end());
        script.emplace_back(300, "click 310 310");
        run_loop(
            [](gui_button_record* button, int event) {
                if (event == GUI_HELD && !events.empty() && events.back() == GUI_HELD) return;
                events.push_back(event);
                if (event == GUI_PRESSED) button->state = 1;
                if (event == GUI_LEFT || event == GUI_RELEASED) button->state = 0;
            },
            true, script, true);
        EXPECT_EQ(gui_quit_flag, 1) << c.what;
        EXPECT_EQ(events, (std::vector<int>{GUI_PRESSED, GUI_HELD, GUI_RELEASED})) << c.what;
        // The typed "5" stays in the entry, and no entry remains active once the press elsewhere
        // has ended the edit.
        ASSERT_NE(gui_current_page()->text_entry_count, 0) << c.what;
        EXPECT_STREQ(gui_current_page()->text_entries[0].label.text, "5") << c.what;
        EXPECT_EQ(gui_active_entry, nullptr) << c.what << ": the press elsewhere leaves no entry active";
    }
}

// A page the player only looks at costs no presents: over 300 retraces of the loop between two
// taps at one place the window is drawn at most once (for the pointer the first tap moved).
TEST_F(Gui, StillPageIsNotPresentedAgain) {
    // Pairs of the display's present count and the clock, taken at each press. The second release
    // sets the quit flag, since no quit button is added here.
    static std::vector<std::pair<int64_t, int64_t>> presses;   // present count and clock at each press
    presses.clear();
    run_loop(
        [](gui_button_record*, int event) {
            if (event == GUI_PRESSED) presses.emplace_back(plat_display_present_count(), plat_time_units());
            if (event == GUI_RELEASED && presses.size() == 2) gui_quit_flag = 1;
        },
        false, {{100, "tap 110 110"}, {700, "tap 110 110"}});
    ASSERT_EQ(presses.size(), 2u);
    // The clock span between the presses must cover at least 300 retraces, so the check below
    // spans a long still stretch.
    EXPECT_GE((presses[1].second - presses[0].second) / 25, 300) << "retraces between the taps";
    // Between the two presses the window may be presented at most once.
    EXPECT_LE(presses[1].first - presses[0].first, 1);
}

// One typing case: starting text, field width, digits-only flag, key names fed in order, and the
// text expected after the closing Enter.
struct entry_case {
    const char* what;
    const char* initial;
    int field_width;
    int digits_only;
    std::vector<std::string> keys;
    const char* expected;
};

TEST_F(Gui, TypingAndEditingInAnEntry) {
    font_add("euro.bmp");
    gui_drawing_enabled = 1;
    const std::vector<entry_case> cases = {
        {"the first letter replaces the old text", "OLD", 18, 0, {"SHIFT+A", "SHIFT+B"}, "AB"},
        {"backspace first removes one character", "OLD", 18, 0, {"BACKSPACE", "SHIFT+X"}, "OLX"},
        {"a leading blank is ignored", "", 18, 0, {"SPACE", "SHIFT+Q"}, "Q"},
        {"digits only refuses letters", "", 18, 1, {"SHIFT+A", "4", "2"}, "42"},
        {"digits only refuses the decimal point", "", 18, 1, {"4", "PERIOD", "2"}, "42"},
        {"other entries take the decimal point", "", 18, 0, {"4", "PERIOD", "2"}, "4.2"},
        {"the field width is the most it takes", "", 3, 0, {"1", "2", "3", "4"}, "123"},
        {"return strips trailing blanks", "", 18, 0, {"7", "SPACE", "SPACE"}, "7"},
        {"arrow and function keys type nothing", "", 18, 0, {"1", "LEFT", "RIGHT", "F1", "HOME", "2"}, "12"},
    };
    for (const auto& c : cases) {
        gui_page_table_free();
        gui_page_table_init();
        make_page();
        gui_text_entry_record e;
        gui_make_text_entry(&e, c.initial, 0, 123, 425, 105, 255, 255, 0, c.field_width, c.digits_only);
        gui_add_text_entry(gui_current_page(), e);
        gui_text_entry_record* entry = gui_current_text_entry();
        std::vector<std::pair<int, std::string>> events;
        // Keys are queued 10 ticks apart from tick 15, with Enter last. gui_mouse_press on the
        // entry starts the edit, and the edit loop reads these keys until Enter ends it.
        int at = 5;
        for (const auto& k : c.keys) events.emplace_back(at += 10, "key " + k);
        events.emplace_back(at + 10, "key ENTER");
        feed(events);
        gui_mouse_press(130, 430);
        EXPECT_EQ(gui_active_entry, entry) << c.what;
        gui_mouse_release(130, 430);
        EXPECT_STREQ(entry->label.text, c.expected) << c.what;
        EXPECT_EQ(gui_active_entry, nullptr) << c.what;
        // The cursor ends one pixel left of x 125 plus the text width. For an empty text that
        // would be 124.
        EXPECT_EQ(entry->cursor_x, 125 + gui_text_width(c.expected, 0) - 1) << c.what;
    }
}

TEST_F(Gui, PressOutsideEndsTheEditLeavingTheEntryActive) {
    font_add("euro.bmp");
    gui_drawing_enabled = 1;
    make_page();
    gui_text_entry_record e;
    gui_make_text_entry(&e, "", 0, 123, 425, 105, 255, 255, 0, 18, 0);
    gui_add_text_entry(gui_current_page(), e);
    // The edit reads 5 and a space, then a press at (10, 10) outside the entry. That press ends
    // the edit, the trailing space is dropped, and the entry stays active.
    feed({{10, "key 5"}, {20, "key SPACE"}, {30, "mousedown 10 10"}, {40, "mouseup 10 10"}});
    gui_mouse_press(130, 430);
    gui_mouse_release(130, 430);
    EXPECT_STREQ(gui_current_text_entry()->label.text, "5");
    EXPECT_EQ(gui_active_entry, gui_current_text_entry());
    // Drain the script's release before the next test.
    for (int i = 0; i < 20; ++i) wait_retrace();
}

// A page with one list of ten rows, "ROW 0" to "ROW 9". Each chosen row is recorded in chosen.
struct Lists : gui_fixture {
    gui_list_record* list = nullptr;
    std::vector<int> chosen;
    // A static pointer to the running fixture lets the capture-free row callback reach chosen.
    static inline Lists* self = nullptr;
    void SetUp() override {
        gui_fixture::SetUp();
        self = this;
        font_add("euro.bmp");
        gui_drawing_enabled = 1;
        make_page();
        // The template lives only until the list is added. Afterwards the test uses the list
        // fetched through gui_current_list.
        auto* t = static_cast<gui_list_record*>(mmalloc(sizeof(gui_list_record)));
        gui_make_list_template(t, 100, 100, 120, 60, 40, 2, 60, -1, 3);
        gui_add_list(gui_current_page(), *t);
        mfree(t);
        list = gui_current_list();
        list->row_callback = [](gui_list_record*, int row) { self->chosen.push_back(row); };
        for (int i = 0; i < 10; ++i) {
            gui_text_label_record row{};
            row.field_width = 18;
            row.left_flag = 1;
            std::snprintf(row.text, sizeof row.text, "ROW %d", i);
            gui_list_add(list, &row);
        }
    }
    // Press and release at a point, with optional repeat polls of the held press between.
    void click(int x, int y, int repeats = 0) {
        gui_mouse_press(x, y);
        for (int i = 0; i < repeats; ++i) {
            // Setting the count past GUI_REPEAT_TICKS before each drag makes every one of these
            // polls fire a repeat.
            effect_ticks.store(GUI_REPEAT_TICKS + 1);
            gui_mouse_drag(x, y);
        }
        gui_mouse_release(x, y);
    }
    // Both arrows share the x used here. Each is hit 5 pixels inside its top left corner.
    int up_x() const { return list->up_arrow.x + 5; }
    int up_y() const { return list->up_arrow.y + 5; }
    int down_y() const { return list->down_arrow.y + 5; }
};

TEST_F(Lists, ScrollingStopsAtBothEnds) {
    struct scroll_case {
        const char* what;
        bool down;
        int clicks, repeats;
        int expected;
    };
    // The cases share one list, so scroll carries over. Down 1 gives 1. Then 4 repeats plus the
    // release step go from 1 to 6. Fifteen clicks stop at 9, the last of ten rows. Three up give
    // 6, and twenty up stop at 0.
    const std::vector<scroll_case> cases = {
        {"one step down", true, 1, 0, 1},
        {"held down repeats, then the release steps once more", true, 1, 4, 6},
        {"down to the last row at the top", true, 15, 0, 9},
        {"up from the bottom", false, 3, 0, 6},
        {"up stops at the first row", false, 20, 0, 0},
    };
    for (const auto& c : cases) {
        for (int i = 0; i < c.clicks; ++i) click(up_x(), c.down ? down_y() : up_y(), c.repeats);
        EXPECT_EQ(list->scroll, c.expected) << c.what;
    }
    EXPECT_TRUE(chosen.empty()) << "arrows choose no row";
}

TEST_F(Lists, ClickChoosesARowAndDrawsTheSelection) {
    gui_draw_page();
    // Border 40 and fill 60 are colours given to gui_make_list_template.
    EXPECT_EQ(pixel(99, 99), 40) << "border";
    EXPECT_EQ(pixel(150, 150), 60) << "fill";
    EXPECT_EQ(pixel(up_x() + 8, 130), GUI_STRIP_COLOUR);
    EXPECT_EQ(pixel(up_x(), up_y()), 31) << "the up arrow";
    const gui_text_label_record& row = list->rows[1];
    click(row.x + 10, row.y + 2);
    EXPECT_EQ(chosen, (std::vector<int>{1}));
    EXPECT_EQ(list->selected, 1);
    gui_draw_list(list);
    // The selection band reaches half the row spacing above the chosen row's y.
    EXPECT_EQ(pixel(150, row.y - list->spacing / 2), GUI_SELECTION_COLOUR);
    // A press outside both arrows ends only the press; the choice waits for the release.
    gui_mouse_press(row.x + 10, list->rows[0].y + 2);
    EXPECT_EQ(chosen.size(), 1u);
    gui_mouse_release(row.x + 10, list->rows[0].y + 2);
    EXPECT_EQ(chosen, (std::vector<int>{1, 0}));
}

TEST_F(Lists, RemoveClearAndLimits) {
    // Removing the selected row clears the selection to -1 and moves later rows up, so row 3 then
    // holds "ROW 4". Index -1 removes nothing.
    list->selected = 3;
    list->scroll = 2;
    gui_list_remove(list, 3);
    EXPECT_EQ(list->row_count, 9);
    EXPECT_EQ(list->selected, -1);
    EXPECT_STREQ(list->rows[3].text, "ROW 4");
    gui_list_remove(list, -1);
    EXPECT_EQ(list->row_count, 9);
    gui_list_clear(list);
    EXPECT_EQ(list->row_count, 0);
    EXPECT_EQ(list->scroll, 2) << "clearing keeps the scroll";
    click(up_x(), down_y());
    EXPECT_EQ(list->scroll, 2) << "an empty list ignores its arrows";
    gui_text_label_record row{};
    row.field_width = 18;
    // A row with empty text is refused. Non-empty rows are added only up to GUI_LIST_ROWS, and the
    // rest are dropped.
    gui_list_add(list, &row);
    EXPECT_EQ(list->row_count, 0) << "an empty row is not added";
    std::snprintf(row.text, sizeof row.text, "X");
    for (int i = 0; i < GUI_LIST_ROWS + 5; ++i) gui_list_add(list, &row);
    EXPECT_EQ(list->row_count, GUI_LIST_ROWS);
}

TEST_F(Gui, TextBoxWrapsScrollsAndReadsItsCodes) {
    font_add("euro.bmp");
    font_add("courier.bmp");
    gui_drawing_enabled = 1;
    make_page();
    gui_text_box_template t;
    gui_make_text_box_template(&t, 100, 100, 200, 100, 0, 2, 0);
    gui_add_text_box(gui_current_page(), t);
    gui_text_box_record* box = gui_current_text_box();
    // Text that fits on one line leaves line_count at 0, so line_count counts the lines beyond the
    // first.
    gui_set_box_text(box, "ab");
    gui_draw_page();
    EXPECT_EQ(pixel(150, 150), GUI_BOX_FILL_COLOUR) << "two characters draw only the background";
    EXPECT_EQ(pixel(305, 150), GUI_STRIP_COLOUR);
    EXPECT_EQ(box->line_count, 0);
    std::string text;
    for (int i = 0; i < 30; ++i) text += "WORD ";
    gui_set_box_text(box, text.c_str());
    gui_draw_text_box(box);
    // For example, if five "WORD " fit in the 200-pixel width, the 30 words need (30 - 1) / 5 = 5
    // lines beyond the first.
    const int per_line = 200 / gui_text_width("WORD ", 0);
    EXPECT_EQ(box->line_count, (30 - 1) / per_line);
    // Scrolling down stops at the line count, up at 0.
    for (int i = 0; i < 20; ++i) {
        gui_mouse_press(box->down_arrow.x + 5, box->down_arrow.y + 5);
        gui_mouse_release(box->down_arrow.x + 5, box->down_arrow.y + 5);
    }
    EXPECT_EQ(box->scroll, box->line_count);
    for (int i = 0; i < 20; ++i) {
        gui_mouse_press(box->up_arrow.x + 5, box->up_arrow.y + 5);
        gui_mouse_release(box->up_arrow.x + 5, box->up_arrow.y + 5);
    }
    EXPECT_EQ(box->scroll, 0);
    // ^f01 draws in the second font; ^t120 moves the pen.
    gui_set_box_text(box, "^f01MMM ^t120MMM");
    gui_draw_text_box(box);
    // Column 103, just inside the box's left edge, checks the first word. Column 222 checks the
    // word after the pen move.
    bool first_font = false, moved = false;
    for (int y = 100; y < 120; ++y) {
        first_font |= pixel(103, y) != GUI_BOX_FILL_COLOUR;
        moved |= pixel(222, y) != GUI_BOX_FILL_COLOUR;
    }
    EXPECT_TRUE(first_font);
    EXPECT_TRUE(moved);
    EXPECT_EQ(pixel(190, 105), GUI_BOX_FILL_COLOUR) << "nothing between the words";
}

struct Sliders : gui_fixture {
    // The callback has no captures, so the calls it sees and the pointer path live in static
    // members. SetUp resets them.
    static inline std::vector<int> seen;
    static inline std::vector<std::pair<int, int>> path;   // where the pointer goes next
    static inline size_t next = 0;
    gui_slider_record* slider = nullptr;
    void SetUp() override {
        gui_fixture::SetUp();
        seen.clear();
        next = 0;
        gui_drawing_enabled = 1;
        make_page();
        gui_add_slider(gui_current_page());
        slider = gui_current_slider();
        // The track starts at 316 and is 180 long, ending at 496. The callback's value is the
        // knob's fraction of it: x 406 gives 90 / 180 = 0.5.
        gui_make_slider(slider, 316, 390, 180, 10, 255);
        gui_load_slider_bitmap(slider, 0, "slider.bmp");
        // Moves the knob as the sound page's sliders do, then the pointer to its next place.
        slider->callback = [](gui_slider_record* s, int x) {
            seen.push_back(x);
            s->knob_x = x;
            s->value = static_cast<double>(x - s->track_x) / s->track_length;
            if (next < path.size()) {
                plat_mouse_set_position(path[next].first, path[next].second);
                ++next;
            }
        };
    }
};

TEST_F(Sliders, DraggingToBothEndsKeepsTheKnobOnTheTrack) {
    struct drag_case {
        const char* what;
        int start_x;
        std::vector<std::pair<int, int>> moves;
        int end_x;
        double value;
        // The counts fit one call at the knob's starting place, then one for each move that
        // changes the clamped place. In the right-end case, 639 clamps to 496, where 600 already
        // put the knob.
        size_t calls;   // one a move: a pointer that stands still calls nothing
    };
    const std::vector<drag_case> cases = {
        {"past the right end", 316, {{400, 395}, {600, 395}, {639, 395}}, 496, 1.0, 3},
        {"past the left end", 496, {{450, 395}, {0, 395}}, 316, 0.0, 3},
        {"to the middle", 316, {{406, 395}}, 406, 0.5, 2},
    };
    for (const auto& c : cases) {
        slider->knob_x = c.start_x;
        gui_draw_page();
        seen.clear();
        path = c.moves;
        next = 0;
        // The button goes down on the knob and up once the pointer has made its moves.
        plat_mouse_set_position(c.start_x, 395);
        // The button goes down at the start and comes up at tick 40. The drag inside
        // gui_mouse_press therefore runs until that release arrives.
        feed({{0, "mousedown " + std::to_string(c.start_x) + " 395"}, {40, "mouseup " + std::to_string(c.end_x) + " 395"}});
        wait_retrace();
        gui_last_pointer_x = -1;
        // This read takes the scripted press, so gui_mouse_left is 1 before the drag starts.
        gui_read_mouse();
        ASSERT_EQ(gui_mouse_left, 1) << c.what;
        gui_mouse_press(c.start_x, 395);
        EXPECT_EQ(gui_mouse_left, 0) << c.what;
        EXPECT_EQ(static_cast<int>(slider->knob_x), c.end_x) << c.what;
        EXPECT_DOUBLE_EQ(slider->value, c.value) << c.what;
        for (int x : seen) {
            EXPECT_GE(x, 316) << c.what;
            EXPECT_LE(x, 496) << c.what;
        }
        EXPECT_EQ(seen.size(), c.calls) << c.what;
        EXPECT_EQ(pixel(c.end_x, 395), 35) << "the knob is drawn where it ended";
    }
}

TEST_F(Sliders, OnlyAPressOnTheKnobStartsADrag) {
    // The knob (10 by 16) stands at x 316 on a track centred at y 395: inside means strictly inside.
    struct press_case {
        const char* what;
        int x, y;
        bool on_knob;
    };
    const press_case cases[] = {
        {"the knob's centre", 316, 395, true},    {"just inside its left edge", 312, 395, true},
        {"on its left edge", 311, 395, false},    {"just inside its right edge", 320, 395, true},
        {"on its right edge", 321, 395, false},   {"just inside its top", 316, 388, true},
        {"on its top", 316, 387, false},          {"the track beside it", 400, 395, false},
        {"the track's right end", 496, 395, false},
    };
    for (const auto& c : cases) {
        slider->knob_x = 316;
        slider->value = 0.0;
        gui_draw_page();
        EXPECT_EQ(gui_slider_hit(slider, c.x, c.y), c.on_knob) << c.what;
        seen.clear();
        path = {{c.x + 30, c.y}};
        next = 0;
        plat_mouse_set_position(c.x, c.y);
        feed({{0, "mousedown " + std::to_string(c.x) + " " + std::to_string(c.y)},
              {40, "mouseup " + std::to_string(c.x + 30) + " " + std::to_string(c.y)}});
        wait_retrace();
        gui_last_pointer_x = -1;
        gui_read_mouse();
        gui_mouse_press(c.x, c.y);
        if (c.on_knob) {
            EXPECT_EQ(seen.size(), 2U) << c.what;
            EXPECT_EQ(static_cast<int>(slider->knob_x), c.x + 30) << c.what;
        } else {
            EXPECT_TRUE(seen.empty()) << c.what;
            EXPECT_EQ(static_cast<int>(slider->knob_x), 316) << c.what << ": the knob does not jump";
            EXPECT_DOUBLE_EQ(slider->value, 0.0) << c.what;
        }
        // What is left of the press goes before the next case.
        while (gui_mouse_left != 0) gui_read_mouse();
    }
}

TEST_F(Sliders, MissingKnobPictureEndsTheProgram) {
    // The check needs a fresh slider without a knob picture, since SetUp's slider already has one.
    gui_add_slider(gui_current_page());
    try {
        gui_load_slider_bitmap(gui_current_slider(), 0, "nothere.bmp");
        ADD_FAILURE();
    } catch (const fatal_error& e) {
        EXPECT_EQ(e.message, "Cannot open bmp file");
        EXPECT_EQ(e.number, 3);
        EXPECT_NE(e.file_name.find("nothere.bmp"), std::string::npos);
    }
}

}  // namespace

namespace {

// The box's place on the back buffer, row by row.
std::vector<std::vector<uint8_t>> box_rows() {
    std::vector<std::vector<uint8_t>> rows;
    for (int y = MESSAGE_BOX_Y; y < MESSAGE_BOX_Y + message_box.height; ++y)
        rows.emplace_back(screen_back_buffer + y * SCREEN_WIDTH + PANEL_X, screen_back_buffer + y * SCREEN_WIDTH + PANEL_X + message_box.width);
    return rows;
}

// A press and then a release at (324, 410), where the box's button lies. This closes the box.
void close_box() {
    message_box_click(324, 410, 1, 0);
    message_box_click(324, 410, 0, 0);
}

}  // namespace

// The second line is drawn below the first, inside the box's frame and above its button; the
// title, the first line and the button are as they are without it, and the box closes alike.
TEST_F(Gui, AMessageBoxCarriesASecondLineBelowItsFirst) {
    // A cleared screen makes both drawings of the box start from the same pixels, so the rows can
    // be compared.
    std::memset(screen_back_buffer, 0, SCREEN_WIDTH * SCREEN_HEIGHT);
    show_message_box("PILOTS.LST IS DAMAGED!");
    const std::vector<std::vector<uint8_t>> one = box_rows();
    EXPECT_STREQ(message_box.second, "");
    close_box();
    ASSERT_EQ(message_box.open, 0);
    show_message_box("PILOTS.LST IS DAMAGED!", "MIRA HOLT: NAME ON TWO LINES");
    const std::vector<std::vector<uint8_t>> two = box_rows();
    EXPECT_STREQ(message_box.second, "MIRA HOLT: NAME ON TWO LINES");
    ASSERT_EQ(one.size(), two.size());
    // Only rows 30 to 37 of the box may differ between the one-line and two-line boxes.
    constexpr int SECOND_FROM = 30, SECOND_TO = 38;   // the second line's rows in the box: 358 to 365 on the screen
    for (int row = 0; row < static_cast<int>(one.size()); ++row) {
        const bool second = row >= SECOND_FROM && row < SECOND_TO;
        if (!second) {
            EXPECT_EQ(one[static_cast<size_t>(row)], two[static_cast<size_t>(row)]) << "row " << row;
            continue;
        }
        // Its glyphs lie inside the frame: the frame's three columns on each side are the box's own.
        const std::vector<uint8_t>& r = two[static_cast<size_t>(row)];
        EXPECT_TRUE(std::equal(r.begin(), r.begin() + 3, one[static_cast<size_t>(row)].begin())) << "row " << row;
        EXPECT_TRUE(std::equal(r.end() - 3, r.end(), one[static_cast<size_t>(row)].end() - 3)) << "row " << row;
    }
    EXPECT_NE(std::vector<std::vector<uint8_t>>(one.begin() + SECOND_FROM, one.begin() + SECOND_TO),
              std::vector<std::vector<uint8_t>>(two.begin() + SECOND_FROM, two.begin() + SECOND_TO))
        << "the second line is drawn";
    close_box();
    EXPECT_EQ(message_box.open, 0) << "the button closes the box with a second line too";
    // Before the first page the box waits with both lines; a second box does not replace it.
    gui_drawing_enabled = 0;
    gui_message_box("PILOTS.LST IS DAMAGED!", "LINE 3: BAD CHARACTER");
    gui_message_box("CALLSIGN.LST IS DAMAGED!", "END MARK MISSING");
    EXPECT_EQ(gui_waiting_message, "PILOTS.LST IS DAMAGED!");
    EXPECT_EQ(gui_waiting_second, "LINE 3: BAD CHARACTER");
    gui_waiting_message.clear();
    gui_waiting_second.clear();
    // A one-line call leaves the waiting second line empty.
    gui_message_box("NO PILOT IS SELECTED!");
    EXPECT_EQ(gui_waiting_second, "");
}
