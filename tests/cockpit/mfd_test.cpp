// The display frame on the generated cockpit: which display draws in which frame, where, with
// which fonts and redraw flags, the blank faces, the menus, the large display's camera image and
// the free text page.
#include "cockpit_panels.h"
#include "cockpit/cockpit.h"
#include "cockpit/mfd.h"
#include "cockpit/mfd_pages.h"
#include "display_pages.h"
#include "frame/draw.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/screen.h"
#include "support.h"
#include "sim/bkp.h"
#include "view/overlay.h"
#include "view/panels.h"
#include "view/view.h"
#include "view/vo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// The in-flight menus of the flight loop (game/menus.h, whose own menu_line the cockpit's
// text header also declares).
void open_flight_menu();
// Opening sets the left page to the menu page and closing brings back the radar page, as
// MenuBlanksAndItsCloseRedraws expects.
void close_flight_menu();

namespace {

// What a recording painter saw.
struct painter_call {
    // Name of the painter that made the call; the map painters use "map" and "map large".
    std::string page;
    int x, y;
    // Fonts are compared by address, so an expectation names the very mfd_font_* object the frame
    // handed over; unused slots are null.
    const glyph_strip_font* first;
    const glyph_strip_font* second;
    // The defaulted comparison checks every field, so a painter call matches only with the same
    // page, position and font addresses.
    bool operator==(const painter_call&) const = default;
};
// Each recording painter appends here; SetUp and frame() clear it, so after frame() it holds only
// that frame's calls in order.
std::vector<painter_call> g_calls;
// Returned by the hook SetUpTestSuite registers, so a test changes the flight state by assigning
// here; 2 is the state in which pages draw, and SetUp restores it.
int32_t g_flight_state = 2;
// Destination pointer the large map painter received, checked against the fixture's camera image.
uint8_t* g_camera_seen = nullptr;
double g_map_east = 0.0, g_map_north = 0.0;

// Each painter marks the display's top-left pixel in its own colour, so the test sees where and
// into which image it drew.
constexpr int MARK = 77;
// Besides recording, marks one pixel 10 right and 10 down of the origin; for the left display at
// (42, 340) that is (52, 350), which the tests read back.
void record_two(const char* page, int x, int y, const glyph_strip_font& a, const glyph_strip_font& b) {
    g_calls.push_back({page, x, y, &a, &b});
    draw_hspan(x + 10, x + 10, y + 10, MARK);
}
void record_one(const char* page, int x, int y, const glyph_strip_font& a) {
    g_calls.push_back({page, x, y, &a, nullptr});
    draw_hspan(x + 10, x + 10, y + 10, MARK);
}
// Filled by position, so the entries must follow the field order of mfd_page_painter_table: six
// page painters, then the small map painter, then the large map painter.
constexpr mfd_page_painter_table RECORDING = {
    [](int x, int y, const glyph_strip_font& a, const glyph_strip_font& b) { record_two("radar", x, y, a, b); },
    [](int x, int y, const glyph_strip_font& a, const glyph_strip_font& b) { record_two("jtids", x, y, a, b); },
    [](int x, int y, const glyph_strip_font& a) { record_one("stores", x, y, a); },
    [](int x, int y, const glyph_strip_font& a) { record_one("nav", x, y, a); },
    [](int x, int y, const glyph_strip_font& a) { record_one("damage", x, y, a); },
    [](int x, int y, const glyph_strip_font& a) { record_one("tv", x, y, a); },
    [](uint8_t* destination, double east, double north) {
        g_calls.push_back({"map", 0, 0, nullptr, nullptr});
        g_map_east = east;
        g_map_north = north;
        // Fills the whole 140 by 140 picture with 60, so MapPage can tell which of its bytes reach
        // the screen.
        std::memset(destination, 60, 140 * 140);
    },
    [](const uint8_t*, uint8_t* destination) {
        g_calls.push_back({"map large", 0, 0, nullptr, nullptr});
        // Only the destination is kept; this painter draws nothing.
        g_camera_seen = destination;
    },
};

struct Mfd : ::testing::Test, display_page_records {
    // Static, so the change of directory holds for the whole suite; it is released in
    // TearDownTestSuite after the cockpit is closed.
    static inline std::unique_ptr<scoped_chdir> in;
    // The record display_pointer_table.instrument points at; with instruments_on at 0 a frame
    // draws nothing.
    instrument_record instruments{};
    // The code under test reads and writes these through display_pointer_table: the menu and
    // write_mfd_text change them.
    uint8_t left_page = MFD_PAGE_RADAR, right_page = MFD_PAGE_STORES;
    // 640 by 481 bytes installed as camera_pixels_table[0]; the large display's TV and map pages
    // draw into it.
    std::vector<uint8_t> camera = std::vector<uint8_t>(640 * 481, 0);
    // Holds the real painters while RECORDING is installed, for TearDown to put back.
    mfd_page_painter_table saved_painters{};
    fatal_guard guard;

    // Loaded for each suite and given back after it: other suites start the memory table afresh.
    static void SetUpTestSuite() {
        in = std::make_unique<scoped_chdir>(TORVANE_GAME_DIR);
        fatal_guard g;
        generated_cockpit_open();
        mfd_register_draw_hooks();
        // Registered once for the suite; the lambda reads g_flight_state on each call, so per-test
        // changes take effect without registering again.
        mfd_set_hooks({[] { return g_flight_state; }});
    }
    static void TearDownTestSuite() {
        generated_cockpit_close();
        in.reset();
    }
    void SetUp() override {
        // Saved before replacing, so TearDown can give the suite's later tests the real painters.
        saved_painters = mfd_page_painters;
        mfd_page_painters = RECORDING;
        g_calls.clear();
        g_flight_state = 2;
        instruments.instruments_on = 1;
        // The pointer table is aimed at this fixture's members; TearDown empties it, so nothing is
        // left pointing into a destroyed fixture.
        display_pointer_table.instrument = &instruments;
        display_pointer_table.mfd_left_page = &left_page;
        display_pointer_table.mfd_right_page = &right_page;
        camera_pixels_table[0] = camera.data();
        vo_display_detail = 0;
        vo_mfd_side = 0;
        screen_clip_rect = {0, SCREEN_WIDTH - 1, 0, SCREEN_HEIGHT - 1};
        // Cockpit view: layout 1 and panel 0, the state in which both small displays draw.
        in_view(VIEW_COCKPIT);
        // Where the cockpit's opening leaves the displays.
        mfd_origin = {mfd_point{42, 340}, mfd_point{456, 340}};
        mfd_last_view = VIEW_COCKPIT;
        // After InitQuo the first frame draws both displays, as FirstFrameDrawsBothThenOnlyChanges
        // shows.
        InitQuo();
        // A set flag would redraw both displays in every frame.
        panel_redrawn_flag = 0;
    }
    // A restart of the flight: the frame's state back at its start values.
    static void restart() {
        // Workspaces freed and InitQuo run again, so each case of a looped test starts from the
        // first-frame state.
        mfd_free_workspaces();
        InitQuo();
    }
    void TearDown() override {
        mfd_free_workspaces();
        mfd_page_painters = saved_painters;
        // Emptied so no pointer into this fixture's members outlives it.
        display_pointer_table = {};
        camera_pixels_table[0] = nullptr;
        vo_view_mode = VIEW_COCKPIT;
        cockpit_layout = 0;
        panel_redrawn_flag = 0;
    }
    // The view and its layout as the flight view sets them, with the view's panel decoded.
    static void in_view(uint8_t view) {
        vo_view_mode = view;
        // Layout 2 for the large display view, 1 for the cockpit and instrument views, 0 for any
        // other view.
        cockpit_layout = view == VIEW_MFD ? 2 : view == VIEW_COCKPIT || view == VIEW_INSTRUMENT ? 1 : 0;
        // Panel 2 for the instrument view, 3 for the large display view, 0 otherwise.
        view_decode_panel(view == VIEW_INSTRUMENT ? 2 : view == VIEW_MFD ? 3 : 0);
    }
    // One frame of the displays: the redraw flags it set and the painters it called.
    std::vector<int> frame() {
        // Flags and calls are cleared first, so the result and g_calls reflect only this frame.
        clear_redraw_flags();
        g_calls.clear();
        draw_mfds();
        std::vector<int> f;
        // Collects the indices of the set flags; in these tests 9 is the left small display, 11
        // the right and 46 the large display.
        for (int i = 0; i < REDRAW_FLAG_COUNT; ++i)
            if (cockpit_redraw_flags[static_cast<size_t>(i)] != 0) f.push_back(i);
        return f;
    }
    // The back buffer is row-major with SCREEN_WIDTH bytes per row.
    static uint8_t pixel(int x, int y) { return screen_back_buffer[y * SCREEN_WIDTH + x]; }
    static std::vector<uint8_t> region(int x, int y, int w, int h) {
        std::vector<uint8_t> r;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) r.push_back(pixel(x + i, y + j));
        return r;
    }
    // The small display at (x, y) shows its blank face where the face is not the key colour.
    static bool shows_blank_face(int x, int y) {
        // Only pixels whose face value is nonzero must match; zero is the key colour and is
        // skipped.
        for (int j = 0; j < 140; ++j)
            for (int i = 0; i < 140; ++i) {
                const uint8_t want = mfd_background[j * 140 + i];
                if (want != 0 && pixel(x + i, y + j) != want) return false;
            }
        return true;
    }
};

TEST_F(Mfd, FirstFrameDrawsBothThenOnlyChanges) {
    // Nonzero records, so the first frame has content to compare against later.
    std::memset(&radar, 3, sizeof radar);
    std::memset(&stores, 5, sizeof stores);
    EXPECT_EQ(frame(), (std::vector<int>{9, 11})) << "the first frame after InitQuo draws both";
    EXPECT_EQ(g_calls, (std::vector<painter_call>{{"radar", 42, 340, &mfd_font_small, &mfd_font_medium},
                                                  {"stores", 456, 340, &mfd_font_small, nullptr}}));
    EXPECT_EQ(pixel(52, 350), MARK);
    EXPECT_EQ(frame(), (std::vector<int>{})) << "unchanged records draw nothing";
    EXPECT_TRUE(g_calls.empty());
    // Flips the record's last byte, so a redraw here shows the comparison reaches the end of the
    // record.
    reinterpret_cast<uint8_t*>(&stores)[sizeof stores - 1] ^= 1;
    EXPECT_EQ(frame(), (std::vector<int>{11})) << "one changed byte redraws its display";
    EXPECT_EQ(g_calls, (std::vector<painter_call>{{"stores", 456, 340, &mfd_font_small, nullptr}}));
    EXPECT_EQ(frame(), (std::vector<int>{}));
    panel_redrawn_flag = 1;
    // The records are unchanged; the flag alone forces both displays.
    EXPECT_EQ(frame(), (std::vector<int>{9, 11})) << "a panel decoded anew redraws both";
}

TEST_F(Mfd, EachPageItsPainterAndFonts) {
    struct page_case {
        uint8_t page;
        const char* painter;
        const glyph_strip_font* small_first;
        const glyph_strip_font* small_second;
        const glyph_strip_font* large_first;
        const glyph_strip_font* large_second;
    };
    const page_case cases[] = {
        {MFD_PAGE_RADAR, "radar", &mfd_font_small, &mfd_font_medium, &mfd_font_medium, &mfd_font_large},
        {MFD_PAGE_JTIDS, "jtids", &mfd_font_small, &mfd_font_medium, &mfd_font_medium, &mfd_font_large},
        {MFD_PAGE_STORES, "stores", &mfd_font_small, nullptr, &mfd_font_large, nullptr},
        {MFD_PAGE_NAV, "nav", &mfd_font_small, nullptr, &mfd_font_large, nullptr},
        {MFD_PAGE_DAMAGE, "damage", &mfd_font_small, nullptr, &mfd_font_large, nullptr},
        {MFD_PAGE_TV, "tv", &mfd_font_small, nullptr, &mfd_font_large, nullptr},
    };
    for (const auto& c : cases) {
        left_page = c.page;
        // A blank right page makes no painter call, so the only call expected is the left page's.
        right_page = MFD_PAGE_BLANK;
        in_view(VIEW_COCKPIT);
        frame();
        EXPECT_EQ(g_calls, (std::vector<painter_call>{{c.painter, 42, 340, c.small_first, c.small_second}}))
            << c.painter << " small";
        in_view(VIEW_MFD);
        // Side 1 puts the left page on the large display; side 0, the default, shows the right
        // page.
        vo_mfd_side = 1;
        EXPECT_EQ(frame(), (std::vector<int>{46})) << c.painter;
        // On the large display, which starts at x 80, each font steps up: small and medium become
        // medium and large, and a lone small font becomes large.
        EXPECT_EQ(g_calls, (std::vector<painter_call>{{c.painter, 80, 0, c.large_first, c.large_second}}))
            << c.painter << " large";
        // Reset so the next case's cockpit frame draws the small left display again.
        vo_mfd_side = 0;
        in_view(VIEW_COCKPIT);
    }
}

TEST_F(Mfd, MenuBlanksAndItsCloseRedraws) {
    std::memset(&radar, 3, sizeof radar);
    std::memset(&stores, 5, sizeof stores);
    // Uses up the draw-both first frame, so the flags that follow come from the menu alone.
    frame();
    open_flight_menu();
    EXPECT_EQ(left_page, MFD_PAGE_MENU);
    EXPECT_EQ(frame(), (std::vector<int>{9, 11})) << "the menu's blank faces";
    EXPECT_TRUE(g_calls.empty());
    EXPECT_TRUE(shows_blank_face(42, 340));
    EXPECT_TRUE(shows_blank_face(456, 340));
    EXPECT_EQ(frame(), (std::vector<int>{})) << "an open menu draws its faces once";
    close_flight_menu();
    EXPECT_EQ(left_page, MFD_PAGE_RADAR);
    EXPECT_EQ(frame(), (std::vector<int>{9, 11}));
    // The records did not change, yet both painters run again once the menu closes.
    EXPECT_EQ(g_calls.size(), 2u) << "both pages come back although their records did not change";
    EXPECT_EQ(frame(), (std::vector<int>{}));
}

TEST_F(Mfd, ViewsMoveTheDisplays) {
    frame();
    in_view(VIEW_INSTRUMENT);
    // Forces both displays to be drawn at their new place.
    panel_redrawn_flag = 1;
    EXPECT_EQ(frame(), (std::vector<int>{9, 11}));
    // The instrument view moves both origins from y 340 to y 100.
    EXPECT_EQ(g_calls, (std::vector<painter_call>{{"radar", 42, 100, &mfd_font_small, &mfd_font_medium},
                                                  {"stores", 456, 100, &mfd_font_small, nullptr}}))
        << "the instrument view moves both 240 pixels up";
    panel_redrawn_flag = 0;

    in_view(VIEW_MFD);
    EXPECT_EQ(frame(), (std::vector<int>{46}));
    EXPECT_EQ(g_calls, (std::vector<painter_call>{{"stores", 80, 0, &mfd_font_large, nullptr}}))
        << "the right display by default";
    EXPECT_EQ(frame(), (std::vector<int>{46})) << "the large display draws in every frame";
    EXPECT_EQ(g_calls.size(), 1u);
    // After a large frame the second slot holds MFD_FORCED_PAGE, and the return to the cockpit
    // view below draws both displays.
    EXPECT_EQ(mfd_last_page, (std::array<int32_t, 2>{MFD_PAGE_STORES, MFD_FORCED_PAGE}));

    in_view(VIEW_COCKPIT);
    EXPECT_EQ(frame(), (std::vector<int>{9, 11})) << "leaving the large view draws both again";
    EXPECT_EQ(g_calls[0].y, 340);
}

TEST_F(Mfd, WhenNothingIsDrawn) {
    struct quiet_case {
        const char* name;
        uint8_t view;
        int32_t layout;
        int32_t state;
        uint8_t instruments_on;
    };
    const quiet_case cases[] = {
        {"flight state 1", VIEW_COCKPIT, 1, 1, 1},
        {"layout 0", VIEW_COCKPIT, 0, 2, 1},
        {"view 1", 1, 1, 2, 1},
        {"view 4", 4, 1, 2, 1},
        {"view 9", 9, 1, 2, 1},
        {"instruments off", VIEW_COCKPIT, 1, 2, 0},
    };
    for (const auto& c : cases) {
        // Each case starts from the first-frame state, in which both displays would otherwise
        // draw.
        restart();
        vo_view_mode = c.view;
        cockpit_layout = c.layout;
        g_flight_state = c.state;
        instruments.instruments_on = c.instruments_on;
        // A back buffer filled with 9 shows any write at all, checked by the count below.
        std::memset(screen_back_buffer, 9, SCREEN_BUFFER_SIZE);
        EXPECT_EQ(frame(), (std::vector<int>{})) << c.name;
        EXPECT_TRUE(g_calls.empty()) << c.name;
        EXPECT_EQ(std::count(screen_back_buffer, screen_back_buffer + SCREEN_BUFFER_SIZE, 9), SCREEN_BUFFER_SIZE)
            << c.name;
    }
}

TEST_F(Mfd, PagesOutsideFlightLeaveTheDisplay) {
    // No page draws in state 5; the right nav page stays quiet too.
    g_flight_state = 5;   // the pause menu
    for (uint8_t page : {MFD_PAGE_RADAR, MFD_PAGE_DAMAGE, uint8_t{MFD_PAGE_TV}, uint8_t{MFD_PAGE_MAP}}) {
        restart();
        left_page = page;
        right_page = MFD_PAGE_NAV;
        std::memset(screen_back_buffer, 9, SCREEN_BUFFER_SIZE);
        EXPECT_EQ(frame(), (std::vector<int>{})) << int(page);
        EXPECT_TRUE(g_calls.empty()) << int(page);
        EXPECT_EQ(std::count(screen_back_buffer, screen_back_buffer + SCREEN_BUFFER_SIZE, 9), SCREEN_BUFFER_SIZE);
    }
    // The blank page shows "OFF" in every state but the resume.
    restart();
    left_page = MFD_PAGE_BLANK;
    std::memset(screen_back_buffer, 9, SCREEN_BUFFER_SIZE);
    EXPECT_EQ(frame(), (std::vector<int>{9}));
    EXPECT_TRUE(g_calls.empty());
    const std::vector<uint8_t> off = region(42, 340, 140, 140);
    // Fewer than half the bytes still 9 means the face was put back over the area.
    EXPECT_LT(std::count(off.begin(), off.end(), 9), 140 * 140 / 2) << "the face is restored";
    EXPECT_FALSE(shows_blank_face(42, 340)) << "and \"OFF\" written on it";
    EXPECT_EQ(frame(), (std::vector<int>{})) << "drawn again, but nothing new to copy";
    // The second frame sets no flag and leaves every byte of the first frame's result.
    EXPECT_EQ(region(42, 340, 140, 140), off);
}

TEST_F(Mfd, TvPageDrawsIntoTheCameraImageOnTheLargeDisplay) {
    left_page = MFD_PAGE_TV;
    right_page = MFD_PAGE_TEXT;
    // Kind 0 is the no-seeker case whose filled face is checked below.
    seeker.seeker_kind = 0;
    frame();
    EXPECT_EQ(pixel(52, 350), MARK) << "the small display draws into the back buffer";
    EXPECT_EQ(std::count(camera.begin(), camera.end(), MARK), 0);
    EXPECT_EQ(frame(), (std::vector<int>{9})) << "the TV page draws in every frame";

    in_view(VIEW_MFD);
    vo_mfd_side = 1;
    // Cleared, so a later zero at (90, 10) shows the large TV page left the back buffer alone.
    std::memset(screen_back_buffer, 0, SCREEN_BUFFER_SIZE);
    EXPECT_EQ(frame(), (std::vector<int>{46}));
    EXPECT_EQ(camera[10 * 640 + 10], MARK) << "x 80 of the display is the image's first column";
    // Row 14, column 0 is screen x 80, the first face pixel from row 14 in LargeFaceCorners; row 0
    // starts at 94, so camera[0] stays 0.
    EXPECT_EQ(camera[14 * 640], MFD_FACE_COLOUR) << "no seeker: the face is filled in the image";
    EXPECT_EQ(camera[0], 0) << "its cut corner";
    EXPECT_EQ(pixel(90, 10), 0) << "the back buffer keeps nothing of it";
    EXPECT_EQ(screen_draw_target, screen_back_buffer);
    EXPECT_EQ(screen_draw_shift, 0);

    // With detail 1 the painter's mark lands on the back buffer and none reaches the camera image.
    vo_display_detail = 1;   // a doubled picture keeps the page on the back buffer
    std::fill(camera.begin(), camera.end(), 0);
    frame();
    EXPECT_EQ(pixel(90, 10), MARK);
    EXPECT_EQ(std::count(camera.begin(), camera.end(), MARK), 0);
}

TEST_F(Mfd, MapPage) {
    vo_aircraft_count = 1;
    vo_aircraft[0].entity = 0;
    // The painter gets the second coordinate as east and the first as north: 6789.25 and 1234.5.
    world_tables.entity_position[0] = {1234.5, 6789.25, -500.0f};
    left_page = MFD_PAGE_MAP;
    right_page = MFD_PAGE_NAV;
    EXPECT_EQ(frame(), (std::vector<int>{9, 11}));
    EXPECT_EQ(g_calls.back().page, "nav");
    g_calls.pop_back();
    EXPECT_EQ(g_calls, (std::vector<painter_call>{{"map", 0, 0, nullptr, nullptr}}));
    EXPECT_EQ(g_map_east, 6789.25);
    EXPECT_EQ(g_map_north, 1234.5);
    // Row 0 of the small map is copied from column 4, so column 3 keeps the face; row 139 is not
    // copied.
    EXPECT_EQ(pixel(42 + 4, 340), 60) << "the picture's row 0 starts at column 4";
    EXPECT_NE(pixel(42 + 3, 340), 60);
    EXPECT_EQ(pixel(42 + 20, 340 + 20), 60);
    EXPECT_NE(pixel(42 + 20, 340 + 139), 60) << "row 139 is not copied";
    // Column 69 holds cross-hair pixels at row 2 but the painter's colour at row 60, so the lines
    // are open in the middle.
    EXPECT_EQ(pixel(42 + 69, 340 + 2), MFD_LINE_COLOUR) << "the cross hairs";
    EXPECT_EQ(pixel(42 + 69, 340 + 60), 60) << "open in the middle";
    EXPECT_EQ(frame(), (std::vector<int>{9})) << "the map draws in every frame";

    in_view(VIEW_MFD);
    vo_mfd_side = 1;
    EXPECT_EQ(frame(), (std::vector<int>{46}));
    // The large frame runs the small map painter, then the large one with the camera image as
    // destination.
    EXPECT_EQ(g_calls, (std::vector<painter_call>{{"map", 0, 0, nullptr, nullptr}, {"map large", 0, 0, nullptr, nullptr}}));
    EXPECT_EQ(g_camera_seen, camera.data());
    // Camera column 239 is screen x 319, as camera column 0 is x 80.
    EXPECT_EQ(camera[10 * 640 + 239], MFD_LINE_COLOUR) << "the cross hairs stand on the large map";
    EXPECT_EQ(screen_draw_target, screen_back_buffer);
    EXPECT_EQ(screen_draw_shift, 0);
    // Globals that TearDown does not reset, put back by hand.
    vo_aircraft_count = 0;
    world_tables.entity_position[0] = {};
}

TEST_F(Mfd, LargeFaceCorners) {
    const screen_rect saved = screen_clip_rect;
    std::memset(screen_back_buffer, 0, SCREEN_BUFFER_SIZE);
    // Fills the large display's face with 215 on a cleared buffer, so each row's edges show where
    // the corners are cut.
    clear_mfd_screens(MFD_LARGE, 215);
    struct row_case {
        int row, first, last;
    };
    const row_case rows[] = {{0, 94, 545}, {1, 92, 548}, {6, 85, 555}, {7, 84, 556}, {13, 81, 558}, {14, 80, 559},
                             {240, 80, 559}, {464, 80, 559}, {465, 81, 559}, {472, 84, 557}, {479, 94, 549}};
    for (const auto& r : rows) {
        EXPECT_EQ(pixel(r.first - 1, r.row), 0) << r.row;
        EXPECT_EQ(pixel(r.first, r.row), 215) << r.row;
        EXPECT_EQ(pixel(r.last, r.row), 215) << r.row;
        EXPECT_EQ(pixel(r.last + 1, r.row), 0) << r.row;
    }
    // The fill leaves the clip rectangle's left edge as it was.
    EXPECT_EQ(screen_clip_rect.x0, saved.x0);
}

TEST_F(Mfd, ClearingAnUnknownSideIsFatal) {
    // Each of these sides stops with the same fatal error, file "mfd" and number 205.
    for (int side : {3, -1, 100}) {
        const fatal_error e = fatal_of([&] { clear_mfd_screens(side, 215); });
        EXPECT_EQ(e.message, "mfd: clear_mfd_screens: out of range value passed");
        EXPECT_EQ(e.file_name, "mfd");
        EXPECT_EQ(e.number, 205);
    }
}

// write_mfd_text on a fixture font: glyph g filled with colour g + 1.
struct MfdText : Mfd {
    // One strip 8 rows high with 49 glyphs, each 6 pixels wide, side by side.
    std::vector<uint8_t> strip = std::vector<uint8_t>(6 * 49 * 8, 0);
    glyph_strip_font saved_font{};
    std::vector<uint8_t> saved_face;
    // A face of one colour outside the font's, so blanks read as blanks.
    static constexpr uint8_t FACE = 250;
    void SetUp() override {
        Mfd::SetUp();
        // The real face is saved and replaced by a plain one; TearDown copies it back.
        saved_face.assign(mfd_background, mfd_background + 140 * 140);
        std::memset(mfd_background, FACE, 140 * 140);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 6 * 49; ++x) strip[static_cast<size_t>(y * 6 * 49 + x)] = static_cast<uint8_t>(x / 6 + 1);
        saved_font = mfd_font_small;
        // The text page writes with mfd_font_small, so this strip replaces it; TearDown restores
        // the real font.
        mfd_font_small = {6, 8, 6 * 49, 0, strip.data()};
    }
    void TearDown() override {
        mfd_font_small = saved_font;
        std::copy(saved_face.begin(), saved_face.end(), mfd_background);
        Mfd::TearDown();
    }
    // The text of the line whose glyphs start at (x, y).
    static std::string line_at(int x, int y) {
        std::string s;
        for (int i = 0; i < 22; ++i) {
            // Reads the top row of 22 cells 6 pixels apart; colour 11 gives glyph 10, read as 'A',
            // glyphs 0 to 9 as digits, anything else, such as 0 or FACE, as a blank.
            const int g = pixel(x + 6 * i, y) - 1;
            if (g >= 10 && g < 36) s += static_cast<char>('A' + g - 10);
            else if (g >= 0 && g < 10) s += static_cast<char>('0' + g);
            else s += ' ';
        }
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    }
    std::vector<std::string> lines(int side) const {
        const int x = side == 0 ? 42 : 456;
        std::vector<std::string> out;
        // Five lines with tops 7, 16, 24, 33 and 42 rows into the display, each starting 6 pixels
        // in.
        for (int y : {347, 356, 364, 373, 382}) out.push_back(line_at(x + 6, y));
        return out;
    }
};

TEST_F(MfdText, WrapsIntoLinesOfTwentyCharacters) {
    struct wrap_case {
        const char* name;
        const char* text;
        std::vector<std::string> shown;
    };
    const wrap_case cases[] = {
        {"45 characters", "TARGETS DESTROYED 4 OF 6 MISSION INCOMPLETE X",
         {"TARGETS DESTROYED 4", "OF 6 MISSION", "INCOMPLETE X", "", ""}},
        {"a 25-character word ends it", "GO ABCDEFGHIJKLMNOPQRSTUVWXY",
         {"GO", "ABCDEFGHIJKLMNOPQRST", "UVWXY", "", ""}},
        {"leading and doubled blanks", "   ONE  TWO", {"ONE  TWO", "", "", "", ""}},
        {"exactly twenty, then a word", "ABCDEFGHIJ KLMNOPQRS TUV", {"ABCDEFGHIJ KLMNOPQRS", "TUV", "", "", ""}},
        {"empty", "", {"", "", "", "", ""}},
    };
    for (const auto& c : cases) {
        std::memset(screen_back_buffer, 0, SCREEN_BUFFER_SIZE);
        clear_redraw_flags();
        left_page = MFD_PAGE_RADAR;
        write_mfd_text(c.text, 0);
        EXPECT_EQ(lines(0), c.shown) << c.name;
        EXPECT_EQ(left_page, MFD_PAGE_TEXT) << c.name;
        EXPECT_EQ(cockpit_redraw_flags[9], 1) << c.name;
    }
    // Confirms the first case really has the 45 characters its name says.
    EXPECT_EQ(std::strlen(cases[0].text), 45u);
}

TEST_F(MfdText, SidesAndStates) {
    std::memset(screen_back_buffer, 0, SCREEN_BUFFER_SIZE);
    clear_redraw_flags();
    write_mfd_text("RIGHT SIDE", 1);
    EXPECT_EQ(lines(1)[0], "RIGHT SIDE");
    EXPECT_EQ(right_page, MFD_PAGE_TEXT);
    EXPECT_EQ(left_page, MFD_PAGE_RADAR);
    EXPECT_EQ(cockpit_redraw_flags[11], 1);
    const std::vector<uint8_t> left = region(42, 340, 140, 140);
    // Writing to side 1 touched none of the left display's 140 by 140 bytes.
    EXPECT_EQ(std::count(left.begin(), left.end(), 0), 140 * 140) << "the left display was not touched";

    // Any side but 0 or 1 writes nothing, leaves both pages and sets no flag.
    for (int side : {2, -1, 5}) {
        std::memset(screen_back_buffer, 4, SCREEN_BUFFER_SIZE);
        clear_redraw_flags();
        left_page = MFD_PAGE_RADAR;
        right_page = MFD_PAGE_STORES;
        write_mfd_text("NOTHING", side);
        EXPECT_EQ(std::count(screen_back_buffer, screen_back_buffer + SCREEN_BUFFER_SIZE, 4), SCREEN_BUFFER_SIZE)
            << side;
        EXPECT_EQ(left_page, MFD_PAGE_RADAR);
        EXPECT_EQ(right_page, MFD_PAGE_STORES);
        EXPECT_EQ(std::count(cockpit_redraw_flags.begin(), cockpit_redraw_flags.end(), 1), 0) << side;
    }

    // In states 1 and 25 the text is not shown and the face is cleared, yet the page still becomes
    // the text page.
    for (int32_t state : {1, 25}) {
        g_flight_state = state;
        std::memset(screen_back_buffer, 0, SCREEN_BUFFER_SIZE);
        write_mfd_text("HIDDEN", 0);
        EXPECT_EQ(lines(0)[0], "") << state;
        EXPECT_TRUE(shows_blank_face(42, 340)) << "cleared, state " << state;
        EXPECT_EQ(left_page, MFD_PAGE_TEXT);
    }
    g_flight_state = 2;
    write_mfd_text("KEPT", 0);
    // This first frame may still draw; the one after it must change nothing.
    frame();
    const std::vector<uint8_t> written = region(42, 340, 140, 140);
    EXPECT_EQ(frame(), (std::vector<int>{})) << "the text page keeps what was written";
    EXPECT_EQ(region(42, 340, 140, 140), written);
    EXPECT_EQ(lines(0)[0], "KEPT");
}

}  // namespace
