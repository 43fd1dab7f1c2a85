// The display pages drawn into the back buffer on the generated fonts and symbol pictures: the
// radar and JTIDS pages' readouts, symbols and fatal texts, and the stores, navigation, damage
// and TV pages' texts and frames, on the 140-pixel and the 480-pixel display.
#include "cockpit/mfd.h"
#include "cockpit_panels.h"
#include "cockpit/mfd_pages.h"
#include "display_pages.h"
#include "frame/draw.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/screen.h"
#include "glyph_reader.h"
#include "support.h"
#include "view/view.h"
#include "view/vo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Checks the multifunction display pages by drawing each one into the screen back buffer and
// reading pixels and glyph cells back. The fixture switches between the 140-pixel layout (1) and
// the 480-pixel layout (2). Before each page call it fills the whole screen with a face colour and
// clips drawing to the display's square, then compares glyph text read with read_glyph_text, or
// single pixels, against expected values. Each test clears and fills the page records (radar, map,
// stores, nav, damage, seeker) the pages read, and checks the text lists the pages fill (Stores,
// NavWorkSpace, JTidsTargets) directly. Fonts are loaded once per suite, and workspaces are
// allocated again before every test.
constexpr int FACE = 215;
// Every line, frame and lit pixel is compared against this colour, and unlit pixels against FACE
// (or 0 on the TV page).
constexpr int INK = MFD_LINE_COLOUR;
// Origins are absolute screen coordinates, so the small display's square covers columns 42 to 181
// and rows 340 to 479.
constexpr int SMALL_X = 42, SMALL_Y = 340;   // the left display in the front view
constexpr int LARGE_X = 80, LARGE_Y = 0;     // the display view

// Row-major read with a stride of SCREEN_WIDTH; callers keep x and y inside the screen.
uint8_t pixel(int x, int y) { return screen_back_buffer[y * SCREEN_WIDTH + x]; }

// The fixture is also a display_page_records, and the page records and text lists are reached
// unqualified in every test.
struct MfdPages : ::testing::Test, display_page_records {
    // Held for the whole suite so that the font and picture loads in SetUpTestSuite resolve
    // against the game directory; reset last in TearDownTestSuite.
    static inline std::unique_ptr<scoped_chdir> in;
    // The 18 by 27 font, loaded once and shared. fl() and one_font() return it only on the
    // 480-pixel layout.
    static inline glyph_strip_font f27{};
    fatal_guard guard;
    // Display origin used by every helper; set again by small() and large().
    int ox = SMALL_X, oy = SMALL_Y;

    static void SetUpTestSuite() {
        in = std::make_unique<scoped_chdir>(TORVANE_GAME_DIR);
        // The screen must be open before load_display_strips runs, and the large font is copied
        // into the static f27 so later tests can use it without reloading.
        fatal_guard g;
        fresh_screen_open();
        f27 = load_display_strips();
        // Allocated here and again in each SetUp, because one test frees the workspaces and the
        // following test must still find them.
        mfd_workspaces_alloc();
    }
    static void TearDownTestSuite() {
        mfd_workspaces_free();
        // Undone in reverse order. cockpit_layout goes back to 0 so that code outside this suite
        // sees neither test layout.
        image_reset_slots();
        cockpit_layout = 0;
        in.reset();
    }
    void SetUp() override {
        // Allocating again restores the workspaces after PagesWithoutWorkspacesDrawNoText frees
        // them; every test then starts on the small display.
        mfd_workspaces_alloc();
        small();
    }
    void small() {
        // Layout 1 selects the 140-pixel size, the 69.5 scale and the small fonts in every helper
        // below.
        cockpit_layout = 1;
        ox = SMALL_X;
        oy = SMALL_Y;
    }
    void large() {
        // Layout 2 selects the 480-pixel size, the 239.5 scale, the medium font and f27.
        cockpit_layout = 2;
        ox = LARGE_X;
        oy = LARGE_Y;
    }
    int size() const { return cockpit_layout == 1 ? 140 : 480; }
    // Half of one less than the size, so MFD coordinates u or v from -1 to 1 land on pixel offsets
    // 0 to size-1: (0+1) x 69.5 = 69.5 truncates to column 69 of 0..139.
    float scale() const { return cockpit_layout == 1 ? 69.5f : 239.5f; }
    // The frame's part: a blank face and the clip rectangle on the display's square.
    void face(int colour = FACE) {
        // The clip is opened to the full screen first so the fill covers everything. It is then
        // narrowed so the page cannot draw outside its square; on the small display that is x
        // 42..181, y 340..479.
        screen_clip_rect = {0, SCREEN_WIDTH - 1, 0, SCREEN_HEIGHT - 1};
        screen_fill(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, colour);
        screen_clip_rect = {ox, ox + size() - 1, oy, oy + size() - 1};
    }
    // Two-font pages take fs() for readouts and fl() for larger text; on the small display fs() is
    // the 6 by 8 font.
    const glyph_strip_font& fs() const { return cockpit_layout == 1 ? mfd_font_small : mfd_font_medium; }
    const glyph_strip_font& fl() const { return cockpit_layout == 1 ? mfd_font_medium : f27; }
    // The stores, nav and damage pages draw with a single font: small on the 140-pixel display,
    // f27 on the 480-pixel one.
    const glyph_strip_font& one_font() const { return cockpit_layout == 1 ? mfd_font_small : f27; }
    void radar_page() {
        face();
        draw_radar_mfd(ox, oy, fs(), fl());
    }
    std::string cells(const glyph_strip_font& f, int x, int y, int n, int background = FACE) const {
        // Reads n glyphs left to right starting at the top-left corner (x, y). Pixels of the
        // background colour count as blank.
        return read_glyph_text(screen_back_buffer, f, x, y, n, background);
    }
    // The text of n glyphs centred on an MFD position (y down), as the text lists place it.
    std::string text_at(const glyph_strip_font& f, float u, float v, int n) const {
        // Worked example, small display, u = -0.8, four 6-pixel glyphs: trunc(42 + 0.2 x 69.5) =
        // trunc(55.9) = 55, then 55 - 12 = 43. For v = -0.9 the row is trunc(340 + 6.95) - 4 =
        // 342.
        const int x = static_cast<int>(std::trunc(static_cast<float>(ox) + (u + 1.0f) * scale())) - n * f.glyph_width / 2;
        const int y = static_cast<int>(std::trunc(static_cast<float>(oy) + (v + 1.0f) * scale())) - f.glyph_height / 2;
        return cells(f, x, y, n);
    }
    // True only if every pixel of the w by h rectangle has the colour; tests use it to show that
    // an element drew nothing.
    bool all_face(int x, int y, int w, int h, int colour = FACE) const {
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i)
                if (pixel(x + i, y + j) != colour) return false;
        return true;
    }
    std::string store(int line) const {
        // Line numbers run across both lists: indices below MFD_STORES_LINES come from Stores, the
        // rest from StoresB at line - MFD_STORES_LINES.
        const menu_line& l = line < MFD_STORES_LINES ? Stores[static_cast<size_t>(line)]
                                                     : StoresB[static_cast<size_t>(line - MFD_STORES_LINES)];
        return l.text;
    }
};

// ---- Radar page ----

TEST_F(MfdPages, LeadingBlanks) {
    struct row {
        int32_t value;
        int n, blanks;
    } rows[] = {{0, 2, 1}, {0, 4, 3}, {7, 2, 1}, {10, 2, 0}, {99, 2, 0}, {450, 4, 1}, {12345, 4, 0}, {25, 4, 2}, {5, 1, 0}};
    // Each row gives the blanks before the digits in an n-cell field: zero counts as one digit
    // ({0, 4} gives 3), 450 in 4 cells gives 1, and a value longer than its field, such as 12345
    // in 4, gives 0 rather than a negative count.
    for (const row& r : rows) EXPECT_EQ(leading_blank_count(r.value, r.n), r.blanks) << r.value << " in " << r.n;
}

TEST_F(MfdPages, RadarReadouts) {
    struct row {
        const char* name;
        void (*set)(radar_record&);
        int dx, dy_from_bottom;   // small display: cell row from the origin; dy < 0 means the readout row
        int n;
        const char* text;
    };
    // Readout row: x + 22, y + 2; c = 10. Range corner: x + 140 - 5 gw, trunc(y + 140 - 1.5 gh).
    const row rows[] = {
        {"range 9.96 rounds up past the point", [](radar_record& r) { r.range_shown = 1; r.range_nm = 9.96f; }, 110, 128, 4, "10.0"},
        {"range 0.04", [](radar_record& r) { r.range_shown = 1; r.range_nm = 0.04f; }, 110, 128, 4, " 0.0"},
        {"range 99", [](radar_record& r) { r.range_shown = 1; r.range_nm = 99.0f; }, 110, 128, 4, "99.0"},
        {"aspect 0 is 0 left", [](radar_record& r) { r.aspect_shown = 1; r.aspect_tens = 0; }, 22, 2, 3, " 0L"},
        {"aspect left", [](radar_record& r) { r.aspect_shown = 1; r.aspect_tens = -14; }, 22, 2, 3, "14L"},
        {"aspect right", [](radar_record& r) { r.aspect_shown = 1; r.aspect_tens = 3; }, 22, 2, 3, " 3R"},
        {"closure -25", [](radar_record& r) { r.closing_shown = 1; r.closing_kt = -25; }, 102, 2, 6, "  -25K"},
        {"closure 450", [](radar_record& r) { r.closing_shown = 1; r.closing_kt = 450; }, 102, 2, 6, " +450K"},
        {"closure 0", [](radar_record& r) { r.closing_shown = 1; r.closing_kt = 0; }, 102, 2, 6, "   +0K"},
        {"speed", [](radar_record& r) { r.speed_shown = 1; r.speed_kt = 480; }, 72, 2, 4, " 480"},
        {"heading", [](radar_record& r) { r.heading_shown = 1; r.heading_deg = 45; }, 45, 2, 2, " 4"},
        {"range scale", [](radar_record& r) { r.radar_mode = 1; r.range_scale = 20; }, 1, 32, 2, "20"},
        {"no range scale in standby", [](radar_record& r) { r.radar_mode = 0; r.range_scale = 20; }, 1, 32, 2, "  "},
    };
    for (const row& r : rows) {
        // Each row starts from a cleared record in mode 1, so only the row's own change can
        // differ; the standby row sets mode 0 itself and expects blanks where the scale would be.
        radar = {};
        radar.radar_mode = 1;
        r.set(radar);
        radar_page();
        EXPECT_EQ(cells(mfd_font_small, ox + r.dx, oy + r.dy_from_bottom, r.n), r.text) << r.name;
    }
}

// Symbols placed by where targets are leave the header line of readouts as the readouts alone
// draw it: contacts just past the range with the altitude under the first, and the cover numbers
// beside a cursor whose bracket is just below the header.
TEST_F(MfdPages, TargetSymbolsStayBelowTheHeader) {
    enum targets { NONE, CONTACTS, CURSOR };
    for (bool is_small : {true, false}) {
        if (is_small) small(); else large();
        // Draws the page with every header readout on, plus either contacts or a cursor, and
        // returns the header band's pixels across the whole display width.
        auto header = [&](targets t) {
            radar = {};
            radar.radar_mode = 2;
            radar.range_scale = 20;
            radar.aspect_shown = radar.heading_shown = radar.speed_shown = radar.closing_shown = 1;
            radar.az_limits_shown = 1;
            radar.aspect_tens = 17;
            radar.heading_deg = 175;
            radar.speed_kt = 350;
            radar.closing_kt = 450;
            if (t == CONTACTS) {
                radar.contact_count = 2;
                radar.contacts[0] = {0, 0.1f, 1.03f, 1, 0};
                radar.contacts[1] = {2, -0.3f, 0.99f, 2, 0};
                radar.altitude_shown = 1;
                radar.altitude_kft = 25;
            } else if (t == CURSOR) {
                radar.cursor_mode = 1;
                radar.cursor_x = -0.5f;
                // A different cursor v per layout puts the cursor's bracket just below the header
                // on each display.
                radar.cursor_y = is_small ? 0.895f : 0.92f;
                radar.cover_top_kft = 40;
                radar.cover_bottom_kft = 10;
            }
            radar_page();
            // Band height is the header's top offset plus one readout glyph: 2 + 8 = 10 rows on
            // the small display, 17 rows plus the medium font's height on the large one.
            const int rows = (is_small ? 2 : 17) + fs().glyph_height;
            std::vector<uint8_t> band;
            for (int y = oy; y < oy + rows; ++y)
                for (int x = ox; x < ox + size(); ++x) band.push_back(pixel(x, y));
            return band;
        };
        // The readouts alone form the reference; any symbol pixel reaching the band would make the
        // later comparisons fail.
        const std::vector<uint8_t> readouts = header(NONE);
        EXPECT_EQ(header(CONTACTS), readouts) << (is_small ? "small display, contacts" : "large display, contacts");
        EXPECT_EQ(header(CURSOR), readouts) << (is_small ? "small display, cursor" : "large display, cursor");
    }
}

TEST_F(MfdPages, RadarReadoutsLarge) {
    large();
    // Mode 4 is the STT mode, whose name the last check reads.
    radar.radar_mode = 4;
    radar.range_shown = 1;
    radar.range_nm = 9.96f;
    radar.closing_shown = 1;
    radar.closing_kt = -25;
    radar_page();
    // 480 pixels: fS is the 7-pixel font; the range corner at x + 480 - 35, trunc(y + 480 - 15).
    EXPECT_EQ(cells(mfd_font_medium, ox + 445, oy + 465, 4), "10.0");
    // On the large display the closure readout is read at x + 428, y + 17 in the 7-pixel font,
    // against x + 102, y + 2 on the small display.
    EXPECT_EQ(cells(mfd_font_medium, ox + 100 + 328, oy + 17, 6), "  -25K");
    EXPECT_EQ(text_at(mfd_font_medium, -0.8f, -0.9f, 4), "STT ");
}

TEST_F(MfdPages, RadarModeNames) {
    // The index is the radar mode, and each name is padded to the four cells that text_at reads.
    const char* names[] = {"STBY", "RWS ", "TWS ", "SAM ", "STT ", "ACM ", "AGR ", "GM  ", "FTT ", "GMTI", "GMTT"};
    // Modes 0 to 10 are all accepted; mode 11 is fatal, which RadarFatalTexts checks.
    for (int mode = 0; mode <= 10; ++mode) {
        radar = {};
        radar.radar_mode = static_cast<uint8_t>(mode);
        radar_page();
        EXPECT_EQ(text_at(mfd_font_small, -0.8f, -0.9f, 4), names[mode]) << mode;
    }
}

TEST_F(MfdPages, StandbySign) {
    radar.radar_mode = 0;
    radar_page();
    // Columns 336 to 346 of the small font, at (cx - 5, cy).
    const glyph_strip_font& f = mfd_font_small;
    bool same = true;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 11; ++c) {
            // Only the glyph's non-zero strip pixels are compared, since zero pixels leave the
            // face showing. The sign's left column lands at centre 70 minus 5, which is x + 65.
            const uint8_t s = f.pixels[r * f.strip_width + 336 + c];
            if (s != 0 && pixel(ox + 65 + c, oy + 70 + r) != s) same = false;
        }
    EXPECT_TRUE(same);
    radar.radar_mode = 1;
    radar_page();
    // The same 11 by 8 area must stay face colour once the mode is no longer standby.
    EXPECT_TRUE(all_face(ox + 65, oy + 70, 11, 8)) << "no sign out of standby";
}

TEST_F(MfdPages, RadarFatalTexts) {
    radar.radar_mode = 11;
    // fatal_of runs the call and returns the fatal_error it raised, so the message, file name and
    // number can be compared.
    fatal_error e = fatal_of([&] { radar_page(); });
    EXPECT_EQ(e.message, "radar_mode out of range, range=11");
    EXPECT_EQ(e.file_name, "");
    EXPECT_EQ(e.number, 202);
    radar.radar_mode = 1;
    radar.range_shown = 1;
    // 99 is accepted in RadarReadouts. 100, a negative range and NaN are fatal, and the expected
    // text is built with the same %f formatting the page uses, so NaN's spelling need not be
    // known.
    for (float bad : {100.0f, -0.5f, std::nanf("")}) {
        radar.range_nm = bad;
        e = fatal_of([&] { radar_page(); });
        char want[96];
        std::snprintf(want, sizeof want, "(MFD) Range to target out of range : %f\n", static_cast<double>(bad));
        EXPECT_EQ(e.message, want);
    }
}

TEST_F(MfdPages, TargetAltitudeUnderTheTarget) {
    radar.radar_mode = 1;
    radar.altitude_shown = 1;
    radar.altitude_kft = 7;
    radar.contact_count = 2;
    radar.contacts[0] = {0, 0.5f, 0.5f, 3, 0};
    radar.contacts[1] = {0, -0.5f, 0.25f, 4, 0};
    radar.cursor_x = -0.5f;
    radar.cursor_y = 0.5f;
    // Contact 0 at (112 + 35, 70) from the origin: digits from trunc(147 - 9), m = 8 below.
    radar_page();
    // Traced: contact 0 at u 0.5 sits at column 147 and its two digits start at trunc(147 - 9) =
    // 138, which is ox + 96; v 0.5 is row 70, and 70 + 8 = 78.
    EXPECT_EQ(cells(mfd_font_small, ox + 96, oy + 78, 2), " 7") << "under the first contact while the cursor is off";
    radar.cursor_mode = 1;
    radar_page();
    // With the cursor on, the altitude follows it: the cursor at u -0.5 is column 77, 77 - 9 = 68,
    // which is ox + 26. The contact's spot must then be clear.
    EXPECT_EQ(cells(mfd_font_small, ox + 26, oy + 78, 2), " 7") << "under the cursor";
    EXPECT_TRUE(all_face(ox + 96, oy + 78, 12, 8));
    radar.cursor_mode = 0;
    radar.contact_count = 0;
    radar_page();
    // With no contacts left, the altitude goes under the cursor even though the cursor mode is
    // off.
    EXPECT_EQ(cells(mfd_font_small, ox + 26, oy + 78, 2), " 7") << "under the cursor when no contact is left";
}

TEST_F(MfdPages, ContactSymbols) {
    const glyph_strip_font& strip = radar_symbol_strip[0];
    const int q = strip.glyph_width, r = strip.glyph_height;
    // (u, v) to the cell's top-left corner on the small display.
    auto corner = [&](float u, float v) {
        // Contacts map u with 70 rather than 69.5, and v points up: (0.25, 0.5) gives column
        // trunc(17.5 + 112) = 129 and row trunc(70 + 340) = 410, minus half the cell each way.
        return std::pair<int, int>{static_cast<int>(std::trunc(70.0f * u + ox + 70)) - q / 2,
                                   static_cast<int>(std::trunc((1.0f - v) * 140.0f + oy)) - r / 2};
    };
    struct row {
        uint8_t kind;
        int32_t value;
        int cell;   // -1: nothing drawn
    } rows[] = {{0, 0, 0}, {1, 0, 1}, {1, 7, 8}, {3, 2, 12}, {4, 0, 18}, {5, 0, 19}, {6, 0, 20}, {7, 0, -1}, {1, 40, -1}};
    for (const row& w : rows) {
        radar = {};
        radar.radar_mode = 1;
        radar.contact_count = 1;
        radar.contacts[0] = {w.kind, 0.25f, 0.5f, 1, w.value};
        radar_page();
        const auto [x, y] = corner(0.25f, 0.5f);
        if (w.cell < 0)
            EXPECT_TRUE(all_face(x, y, q, r)) << int(w.kind) << " " << w.value;
        else
            EXPECT_TRUE(glyph_cell_matches(screen_back_buffer, strip, w.cell, x, y, FACE)) << int(w.kind) << " " << w.value;
    }

    // Two designated targets: the later one alone, over a contact listed after it.
    radar = {};
    radar.radar_mode = 1;
    radar.contact_count = 3;
    // Kind 2 entries are designated targets drawn with cell 9. Only the later one at (0.5, 0.5) is
    // drawn, and it is drawn after contact 2, which shares its spot.
    radar.contacts[0] = {2, -0.5f, 0.5f, 1, 0};
    radar.contacts[1] = {2, 0.5f, 0.5f, 2, 0};
    radar.contacts[2] = {0, 0.5f, 0.5f, 3, 0};
    radar_page();
    const auto [fx, fy] = corner(-0.5f, 0.5f);
    const auto [lx, ly] = corner(0.5f, 0.5f);
    EXPECT_TRUE(all_face(fx, fy, q, r)) << "the first designated target is not drawn";
    EXPECT_TRUE(glyph_cell_inked(screen_back_buffer, strip, 9, lx, ly)) << "the last one is, on top";

    // The list is read no further than its 40 entries.
    radar.contact_count = 1000;
    // A count of 1000 is drawn the same as the first 40 entries; the cleared entries after the
    // third one are kind 0 at the centre and do not reach the checked cell.
    radar_page();
    EXPECT_TRUE(glyph_cell_inked(screen_back_buffer, strip, 9, lx, ly));
}

TEST_F(MfdPages, StrobeWidths) {
    struct row {
        bool large;
        int centre, half;
    } rows[] = {{false, SMALL_X + 35, 2}, {true, LARGE_X + 120, 3}};
    for (const row& w : rows) {
        w.large ? large() : small();
        radar = {};
        radar.radar_mode = 1;
        radar.strobe_count = 1;
        radar.strobes[0] = -0.5f;
        radar_page();
        const int row_y = oy + 20;
        // The scan reaches one pixel past each side of the strobe, so both the width and the face
        // on either edge are checked.
        for (int d = -w.half - 1; d <= w.half + 1; ++d)
            EXPECT_EQ(pixel(w.centre + d, row_y), std::abs(d) <= w.half ? INK : FACE) << w.large << " " << d;
        EXPECT_EQ(pixel(w.centre, oy), INK) << "over the whole height";
        EXPECT_EQ(pixel(w.centre, oy + size() - 1), INK);
    }
    small();
    // A count of 500 still draws the first strobe; the cleared strobes after it sit at u 0 and do
    // not touch column 77.
    radar.strobe_count = 500;   // read no further than the ten strobes
    radar_page();
    EXPECT_EQ(pixel(SMALL_X + 35, SMALL_Y + 20), INK);
}

// Lines of the radar page on the small display (origin (42, 340), centre (112, 410), bottom row 479):
// the pixels each element must light and the ones it must leave alone.
TEST_F(MfdPages, RadarLines) {
    struct row {
        const char* name;
        void (*set)(radar_record&);
        std::vector<std::pair<int, int>> lit, clear;
    };
    const row rows[] = {
        {"scan width 10 ends on the top edge", [](radar_record& r) { r.ground_width_shown = 1; r.ground_half_width_deg = 10; },
         {{112, 479}, {113, 479}, {88, 340}, {136, 340}}, {{87, 340}, {42, 340}}},
        {"scan width 30 ends on the side edges", [](radar_record& r) { r.ground_width_shown = 1; r.ground_half_width_deg = 30; },
         {{112, 479}, {42, 358}}, {{42, 357}, {88, 340}}},
        {"scan width 60", [](radar_record& r) { r.ground_width_shown = 1; r.ground_half_width_deg = 60; },
         {{112, 479}, {42, 439}}, {{42, 358}}},
        {"no other scan width", [](radar_record& r) { r.ground_width_shown = 1; r.ground_half_width_deg = 45; },
         {}, {{112, 479}, {113, 479}}},
        {"air-to-air rings are circles", [](radar_record& r) { r.ground_class = 1; },
         {{112, 445}, {112, 410}, {112, 376}, {43, 479}}, {{112, 444}}},
        {"air-to-ground rings are arcs about straight up",
         [](radar_record& r) {
             r.radar_mode = 7;
             r.ground_class = 1;
             r.ground_half_width_deg = 10;
         },
         {{112, 444}, {112, 410}, {112, 375}}, {{43, 479}, {112, 445}}},
        {"launch zone",
         [](radar_record& r) {
             r.cues_shown = 1;
             r.cue_max = 0.75f;
             r.cue_min = 0.25f;
             r.cue_opt = 0.5f;
         },
         {{174, 374}, {178, 374}, {178, 376}, {174, 444}, {178, 442}, {174, 409}, {178, 409}},
         {{178, 377}, {178, 441}, {178, 410}, {173, 374}}},
        {"attitude bar level", [](radar_record& r) { r.attitude_y = 0.5f; },
         {{77, 410}, {105, 410}, {119, 410}, {147, 410}, {77, 413}, {147, 413}},
         {{106, 410}, {112, 410}, {118, 410}, {77, 414}, {77, 407}, {148, 410}}},
        {"attitude bar rolled 90 degrees",
         [](radar_record& r) {
             r.attitude_y = 0.5f;
             r.attitude_roll = 90.0f;
         },
         {{112, 444}, {112, 376}, {112, 430}}, {{112, 410}, {77, 410}}},
        {"ground spot", [](radar_record& r) { r.steer_shown = 1; r.steer_x = 0.5f; r.steer_y = 0.5f; },
         {{147, 410}, {147, 406}, {143, 410}, {151, 410}}, {{147, 405}, {147, 411}}},
        // The limit lines and the cursor's strokes start below the header line of readouts (row 350).
        {"azimuth limits", [](radar_record& r) { r.az_limits_shown = 1; r.scan_half_width = 0.5f; r.scan_centre = 0.25f; },
         {{163, 400}, {94, 400}, {163, 350}, {163, 479}}, {{164, 400}, {112, 400}, {163, 349}}},
        {"bracket cursor",
         [](radar_record& r) {
             r.cursor_mode = 1;
             r.cursor_y = 0.5f;
         },
         {{108, 406}, {108, 414}, {116, 406}, {116, 414}}, {{107, 406}, {117, 406}, {112, 410}}},
        {"cross-hair cursor",
         [](radar_record& r) {
             r.cursor_mode = 2;
             r.cursor_x = 0.5f;
             r.cursor_y = 0.5f;
         },
         {{147, 350}, {147, 479}, {42, 410}, {181, 410}}, {{146, 350}, {147, 349}, {42, 409}}},
        {"elevation scale",
         [](radar_record& r) {
             r.el_caret_shown = 1;
             r.el_caret = 0.5f;
         },
         {{56, 376}, {59, 376}, {56, 387}, {56, 398}, {56, 409}, {61, 409}, {56, 420}, {56, 431}, {56, 442}},
         {{60, 376}, {62, 409}, {56, 377}}},
        {"azimuth scale",
         [](radar_record& r) {
             r.az_caret_shown = 1;
             r.az_caret = -0.8f;
         },
         {{78, 476}, {78, 473}, {89, 476}, {100, 476}, {112, 476}, {112, 471}, {123, 476}, {134, 476}, {145, 476}},
         {{78, 472}, {112, 470}, {78, 477}}},
    };
    // Each row starts in mode 1 and may change the mode itself, as the air-to-ground row does with
    // mode 7. The points are absolute screen coordinates on the small display.
    for (const row& r : rows) {
        radar = {};
        radar.radar_mode = 1;
        r.set(radar);
        radar_page();
        for (const auto& [x, y] : r.lit) EXPECT_EQ(pixel(x, y), INK) << r.name << " at " << x << "," << y;
        for (const auto& [x, y] : r.clear) EXPECT_EQ(pixel(x, y), FACE) << r.name << " at " << x << "," << y;
    }
}

// Glyphs the radar page places by number: the P sign, the bar column, the cursor's coverage
// numbers, the range arrows and the scale carets.
TEST_F(MfdPages, RadarGlyphs) {
    const glyph_strip_font& f = mfd_font_small;
    radar.radar_mode = 1;
    radar.range_scale = 40;
    radar.objective_flag = 1;
    radar.scan_labels_shown = 1;
    radar.width_label = 4;
    radar.bar_label = 2;
    radar.cursor_mode = 1;
    radar.cursor_y = 0.5f;
    radar.az_limits_shown = 1;
    radar.scan_half_width = 0.5f;
    radar.cover_top_kft = 35;
    radar.cover_bottom_kft = 5;
    radar.el_caret_shown = 1;
    radar.el_caret = 0.5f;
    radar.az_caret_shown = 1;
    radar.az_caret = -0.75f;
    radar_page();
    // Cell 25 of the small font is the P sign, placed at x + 10, y + 120, which is (52, 460).
    EXPECT_TRUE(glyph_cell_matches(screen_back_buffer, f, 25, 52, 460, FACE)) << "P at (x + 10, y + 120)";
    // The bar column is read at x 43, one pixel in from the left edge, with rows 8 apart. The
    // range scale at (43, 372) is the same x + 1, y + 32 place used in RadarReadouts.
    EXPECT_EQ(cells(f, 43, 402, 1), "A");
    EXPECT_EQ(cells(f, 43, 410, 1), "4");
    EXPECT_EQ(cells(f, 43, 426, 1), "2");
    EXPECT_EQ(cells(f, 43, 434, 1), "B");
    EXPECT_EQ(cells(f, 43, 372, 2), "40");
    EXPECT_TRUE(glyph_cell_inked(screen_back_buffer, f, 46, 46, 362)) << "the range-up arrow above the scale";
    EXPECT_TRUE(glyph_cell_inked(screen_back_buffer, f, 47, 46, 382)) << "the range-down arrow below it";
    EXPECT_EQ(cells(f, 122, 403, 2), "35") << "coverage top beside the cursor";
    // Both coverage numbers start at the same x, so a one-digit bottom value leaves the second
    // cell blank, unlike the right-aligned readouts.
    EXPECT_EQ(cells(f, 122, 411, 2), "5 ") << "coverage bottom m lower, from the same x";
    EXPECT_TRUE(glyph_cell_inked(screen_back_buffer, f, 49, 58, 406)) << "elevation caret";
    EXPECT_TRUE(glyph_cell_inked(screen_back_buffer, f, 50, 55, 468)) << "azimuth caret";
}

// ---- JTIDS page ----

TEST_F(MfdPages, JtidsTracks) {
    map.map_range = 40;
    // Contact 0 is kind 2 with index 3; the page flips map y, so (0.5, 0.5) draws at v -0.5.
    map.map_contact_count = 2;
    map.map_contacts[0] = {2, {}, 0.5f, 0.5f, 3};
    map.map_contacts[1] = {0, {}, -0.5f, -0.5f, 40};   // beyond the symbol string: nothing
    face();
    draw_jtids(ox, oy, fs(), fl());
    EXPECT_STREQ(JTidsTargets[0].text, "J");
    EXPECT_STREQ(JTidsTargets[1].text, "");
    const glyph_strip_font& strip = jtids_symbol_strip[0];
    // Centred on (0.5, -0.5) with y down: trunc(42 + 1.5 x 69.5) - 7, trunc(340 + 0.5 x 69.5) - 7.
    EXPECT_TRUE(glyph_cell_inked(screen_back_buffer, strip, 19, 139, 367));
    // The title whole inside the display: trunc(42 + 0.3 x 69.5) - 15.
    EXPECT_EQ(cells(mfd_font_small, 47, 342, 5), "JTIDS");
    EXPECT_EQ(text_at(mfd_font_small, -0.9f, 0.75f, 2), "40");
    // Contact 1 at map (-0.5, -0.5) flips to v 0.5: trunc(42 + 34.75) - 7 = 69 = ox + 27, and
    // trunc(340 + 104.25) - 7 = 437 = oy + 97.
    EXPECT_TRUE(all_face(ox + 27, oy + 97, 15, 15)) << "the unknown symbol draws nothing";

    // Kinds pick their row of symbols: friends from 0, hostiles (1 and 3) from 8, unknowns from 16.
    struct row {
        uint8_t kind;
        int32_t index;
        const char* text;
    } rows[] = {{0, 0, "0"}, {0, 7, "7"}, {1, 0, "8"}, {3, 2, "A"}, {2, 0, "G"}, {2, 7, "N"}, {0, -1, ""}};
    for (const row& w : rows) {
        map.map_contact_count = 1;
        map.map_contacts[0] = {w.kind, {}, 0.0f, 0.0f, w.index};
        face();
        draw_jtids(ox, oy, fs(), fl());
        EXPECT_STREQ(JTidsTargets[0].text, w.text) << int(w.kind) << " " << w.index;
    }
    map.map_contact_count = 0;
    face();
    draw_jtids(ox, oy, fs(), fl());
    // The first line is rewritten as empty rather than keeping the track text from the previous
    // draw.
    EXPECT_STREQ(JTidsTargets[0].text, "") << "no tracks empties the first line";
}

TEST_F(MfdPages, JtidsSigns) {
    const glyph_strip_font& strip = jtids_symbol_strip[0];
    map.map_near_on = 1;
    map.map_near_x = -0.5f;
    map.map_near_y = 0.5f;
    map.map_far_on = 1;
    map.map_far_x = 0.5f;
    map.map_far_y = -0.5f;
    map.map_steer_on = 1;
    map.map_steer_x = 0.5f;
    map.map_steer_y = 0.5f;
    face();
    draw_jtids(ox, oy, fs(), fl());
    // Map y is up, so near (-0.5, 0.5) is drawn at v -0.5 and far (0.5, -0.5) at v 0.5, with cells
    // 25 and 24 at the traced corners.
    EXPECT_TRUE(glyph_cell_inked(screen_back_buffer, strip, 25, 69, 367)) << "P at (-0.5, -0.5) y down";
    EXPECT_TRUE(glyph_cell_inked(screen_back_buffer, strip, 24, 139, 437)) << "O at (0.5, 0.5) y down";
    // The ground spot: column trunc(70 x 0.5 + 42 + 69) = 146, row trunc(70 + 340 - 35) = 375.
    EXPECT_EQ(pixel(146, 375), INK);
    EXPECT_EQ(pixel(146, 371), INK);
    EXPECT_EQ(pixel(142, 375), INK);
    EXPECT_EQ(pixel(150, 375), INK);
    EXPECT_EQ(pixel(146, 370), FACE);
    // The test expects that setting the radar record's steer_y to 1 moves the spot to the
    // display's top row while it stays in column 146; the old row 375 must be clear.
    radar.steer_y = 1.0f;   // the radar's spot at the top edge moves the sign there
    face();
    draw_jtids(ox, oy, fs(), fl());
    EXPECT_EQ(pixel(146, 375), FACE);
    EXPECT_EQ(pixel(146, oy), INK);
    EXPECT_EQ(pixel(146, oy + 4), INK);
    EXPECT_EQ(pixel(142, oy), INK);
}

TEST_F(MfdPages, JtidsFatalTexts) {
    // A track count of 11 is out of range; the fatal carries the file name "mfd", which the
    // unknown-side fatal below does not.
    map.map_contact_count = 11;
    fatal_error e = fatal_of([&] { draw_jtids(ox, oy, fs(), fl()); });
    EXPECT_EQ(e.message, "draw_jtids,numtargets out of range!");
    EXPECT_EQ(e.file_name, "mfd");
    EXPECT_EQ(e.number, 202);
    map.map_contact_count = 1;
    // A side value of 4 is not one of the kinds the track rows use, and gives number 207.
    map.map_contacts[0].contact_side = 4;
    e = fatal_of([&] { draw_jtids(ox, oy, fs(), fl()); });
    EXPECT_EQ(e.message, "UNKNOWN jtids type");
    EXPECT_EQ(e.file_name, "");
    EXPECT_EQ(e.number, 207);
}

// ---- Stores page ----

TEST_F(MfdPages, StoresLines) {
    struct row {
        const char* name;
        void (*set)(stores_record&);
        std::vector<std::pair<int, const char*>> lines;
    };
    const row rows[] = {
        {"empty", [](stores_record& s) { s.jettison_station = -1; },
         {{0, "----"}, {1, ""}, {16, "----"}, {17, ""}, {18, "JETT NONE"}, {19, "GUN 0"}, {20, "Chaff 0"}, {21, "Flare 0"}}},
        {"jettison station 4",
         [](stores_record& s) {
             s.stations[3] = {6, {}, 2};
             // The jettison index is shown one-based ("JETT 4"), and the count of the station it
             // names is framed as ">2<". Index 9 means all stations and -1 means none.
             s.jettison_station = 3;
         },
         {{6, "MK82"}, {7, ">2<"}, {18, "JETT 4"}}},
        {"jettison all",
         [](stores_record& s) {
             s.stations[0] = {1, {}, 1};
             s.stations[8] = {13, {}, 1};
             s.jettison_station = 9;
         },
         {{0, "AIM9"}, {1, ">1<"}, {16, "FUEL"}, {17, ">1<"}, {2, "----"}, {3, ""}, {18, "JETT ALL"}}},
        {"counts and consumables",
         [](stores_record& s) {
             s.stations[4] = {12, {}, 1};
             s.stations[1] = {2, {}, 0};
             s.gun_rounds = 511;
             s.chaff_count = 30;
             s.flare_count = 12;
             s.jettison_station = -1;
         },
         {{8, "ECMPOD"}, {9, "1"}, {2, "AIM120"}, {3, "0"}, {19, "GUN 511"}, {20, "Chaff 30"}, {21, "Flare 12"}}},
        {"a type outside the table is an empty station",
         [](stores_record& s) {
             // Types 14 and 255 both lie past the 14-entry name table, and each reads back as an
             // empty station.
             s.stations[2] = {14, {}, 3};
             s.stations[3] = {255, {}, 3};
             s.jettison_station = 9;
         },
         {{4, "----"}, {5, ""}, {6, "----"}, {7, ""}}},
    };
    for (const row& r : rows) {
        stores = {};
        r.set(stores);
        face();
        draw_stores_mfd(ox, oy, one_font());
        for (const auto& [line, text] : r.lines) EXPECT_EQ(store(line), text) << r.name << " line " << line;
    }
    EXPECT_EQ(text_at(mfd_font_small, -0.8f, -0.9f, 3), "ARM");
    // After the last row, station index 2 holds type 14, so its name line reads "----" at (0.5,
    // -0.4).
    EXPECT_EQ(text_at(mfd_font_small, 0.5f, -0.4f, 4), "----") << "station 3's name where the table puts it";
}

TEST_F(MfdPages, StoresNames) {
    const char* names[] = {"----", "AIM9", "AIM120", "AGM65", "AGM88", "GBU10", "MK82",
                           "MK84", "MK20", "CBU72",  "B61",   "M61A1", "ECMPOD", "FUEL"};
    // The index is the store type; type 0 is the empty-station name.
    for (int t = 0; t < MFD_STORE_TYPES; ++t) EXPECT_STREQ(mfd_store_type_names[t], names[t]);
}

TEST_F(MfdPages, JettisonOutsideItsValuesKeepsTheLine) {
    // The first draw writes "JETT ALL". Index 12 matches none of the accepted values, so the
    // second draw leaves that line as it was.
    stores.jettison_station = 9;
    face();
    draw_stores_mfd(ox, oy, one_font());
    stores.jettison_station = 12;
    face();
    draw_stores_mfd(ox, oy, one_font());
    EXPECT_EQ(store(MFD_STORE_LINE_JETTISON), "JETT ALL");
}

TEST_F(MfdPages, StoresFontWithoutLettersIsFatal) {
    glyph_strip_font digits_only = mfd_font_small;
    // Narrowing strip_width to ten glyphs leaves only the digit glyphs, so the first letter the
    // page writes cannot be found and the page raises a fatal.
    digits_only.strip_width = 10 * digits_only.glyph_width;   // the strip's pitch stays the picture's
    face();
    const fatal_error e = fatal_of([&] { draw_stores_mfd(ox, oy, digits_only); });
    EXPECT_EQ(e.message, "MFD draw_stores_mfd FAILED");
}

// The frame around a text: its corners from the text box (small display, 6 by 8 glyphs).
struct frame_case {
    const char* name;
    int selected_station;
    uint8_t kind;
    bool gun_framed, station_framed;
};

TEST_F(MfdPages, StoresSelectionFrame) {
    // "GUN 512" (7 glyphs) at (-0.6, 0.7): X = 27, Yb = 119, w = 42; corners (47, 463) and (91, 453).
    // Station 1's name "AIM9" at (0.7, 0.3): X = 118, Yb = 91, w = 24; corners (147, 435), (173, 425).
    const frame_case cases[] = {
        {"gun selected, no station", -1, MFD_STORE_KIND_GUN, true, false},
        {"station 1 selected", 0, MFD_STORE_KIND_GUN, false, true},
        {"nothing selected", -1, 1, false, false},
        {"a station beyond the nine frames nothing", 9, MFD_STORE_KIND_GUN, false, false},
    };
    // y0 is the bottom row and y1 the top row, as in thick_box_record; all four edges must be
    // fully inked.
    auto framed = [](int x0, int y0, int x1, int y1) {
        for (int x = x0; x <= x1; ++x)
            if (pixel(x, y0) != INK || pixel(x, y1) != INK) return false;
        for (int y = y1; y <= y0; ++y)
            if (pixel(x0, y) != INK || pixel(x1, y) != INK) return false;
        return true;
    };
    for (const frame_case& c : cases) {
        stores = {};
        // 512 rounds makes the gun text "GUN 512", seven glyphs, which the traced corners assume.
        stores.gun_rounds = 512;
        stores.stations[0] = {1, {}, 2};
        stores.selected_station = c.selected_station;
        stores.selected_kind = c.kind;
        face();
        draw_stores_mfd(ox, oy, one_font());
        // Selecting any station index at 0 or above hides the gun frame even when the kind is gun.
        // Index 9 is outside the nine station frames and frames nothing.
        EXPECT_EQ(framed(47, 463, 91, 453), c.gun_framed) << c.name;
        EXPECT_EQ(framed(147, 435, 173, 425), c.station_framed) << c.name;
    }
}

TEST_F(MfdPages, TextBoxCorners) {
    struct row {
        bool large;
        int length;
        float u, v;
        thick_box_record box;
    } rows[] = {
        {false, 7, -0.6f, 0.7f, {47, 463, 91, 453, 1, INK}},
        {false, 3, 0.0f, -0.6f, {101, 372, 121, 362, 1, INK}},
        // 480 pixels, 18 by 27 glyphs: X = 239, Yb = trunc(0.4 x 239.5 + 1) = 96; no "- 1", t = 2.
        {true, 3, 0.0f, -0.6f, {80 + 239 - 27 - 2, 96 + 13 + 2, 80 + 239 + 54 - 27 + 2, 96 + 13 - 27 - 2, 2, INK}},
    };
    for (const row& r : rows) {
        r.large ? large() : small();
        thick_box_record b{};
        mfd_text_box(r.length, ox, oy, one_font(), menu_line{r.u, r.v, nullptr, nullptr}, b);
        // Compared as vectors so a single failure message shows all six fields.
        EXPECT_EQ(std::vector<int>({b.x0, b.y0, b.x1, b.y1, b.thickness, b.colour}),
                  std::vector<int>({r.box.x0, r.box.y0, r.box.x1, r.box.y1, r.box.thickness, r.box.colour}))
            << r.large << " " << r.length;
    }
}

// ---- Navigation page ----

TEST_F(MfdPages, NavLines) {
    struct row {
        const char* name;
        void (*set)(nav_record&);
        std::vector<std::pair<int, const char*>> values;
        const char* point_label;
        float point_x, label_x;
    };
    const row rows[] = {
        {"no steering", [](nav_record& n) { n.nav_fuel_range = 420; n.nav_endurance = 3725; },
         {{0, "420"}, {1, "01:02:05"}, {4, "----"}, {5, "----"}, {6, "----"}, {7, "----"}, {8, "----"}, {9, "----"},
          {10, "----"}, {11, "----"}},
         "WP", -0.5f, -0.15f},
        {"waypoint steering",
         [](nav_record& n) {
             n.nav_steering_valid = 1;
             n.nav_active_waypoint = 2;
             n.nav_steer_lat_deg = 35;
             n.nav_steer_lat_min = 7;
             n.nav_steer_lon_deg = 5;
             n.nav_steer_lon_min = 40;
             n.nav_steer_altitude = 12;
             n.nav_steer_eta = 13 * 3600 + 5;
             n.nav_steer_range = 48;
             n.nav_relative_bearing = -35;
             n.nav_commanded_speed = 450;
         },
         {{4, "3"}, {5, "35@07'"}, {6, "05@40'"}, {7, "12"}, {8, "13:00:05"}, {9, "48"}, {10, " 35 L"}, {11, "450"}},
         "WP", -0.5f, -0.15f},
        {"airfield over waypoint",
         [](nav_record& n) {
             n.nav_steering_valid = 1;
             n.nav_ils = 1;
             n.nav_active_waypoint = 2;
             std::memcpy(n.nav_steer_name, "ALFA-09L", 9);
             n.nav_relative_bearing = 0;
         },
         {{4, "ALFA-09L"}, {10, "0"}}, "ilS", -0.6f, -0.05f},
        {"right bearing", [](nav_record& n) { n.nav_steering_valid = 1; n.nav_relative_bearing = 120; },
         {{10, "120 R"}}, "WP", -0.5f, -0.15f},
        {"an unterminated name stops at its field",
         [](nav_record& n) {
             n.nav_ils = 1;
             std::memset(n.nav_steer_name, 'X', sizeof n.nav_steer_name);
         },
         {{4, "XXXXXXXXXXX"}}, "", -0.6f, -0.05f},
    };
    for (const row& r : rows) {
        nav = {};
        r.set(nav);
        face();
        draw_nav_mfd(ox, oy, one_font());
        for (const auto& [line, text] : r.values)
            EXPECT_STREQ(NavWorkSpace[static_cast<size_t>(line)].text, text) << r.name << " value " << line;
        // The value's x shows whether the waypoint or the airfield placement was used.
        EXPECT_FLOAT_EQ(NavWorkSpace[4].x, r.point_x) << r.name;
        // The steering point's label is drawn at its x: read it back from the screen.
        const int n = static_cast<int>(std::strlen(r.point_label));
        std::string label = r.point_label;
        // The expected read-back is the label in upper case, since "ilS" reads back from the
        // screen as "ILS".
        for (char& c : label) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_EQ(text_at(mfd_font_small, r.label_x, -0.05f, n), label) << r.name;
    }
    EXPECT_EQ(text_at(mfd_font_small, -0.8f, -0.9f, 3), "NAV");
}

TEST_F(MfdPages, NavHemispheres) {
    struct row {
        int32_t lat, lon;
        const char *lat_label, *lon_label, *lat_text;
    } rows[] = {{35, 5, "N", "E", "35@07'"}, {-35, -5, "S", "W", "35@07'"}, {0, 0, "N", "E", "00@07'"}};
    for (const row& r : rows) {
        nav = {};
        nav.nav_steering_valid = 1;
        nav.nav_steer_lat_deg = r.lat;
        nav.nav_steer_lat_min = 7;
        nav.nav_steer_lon_deg = r.lon;
        face();
        draw_nav_mfd(ox, oy, one_font());
        EXPECT_STREQ(NavWorkSpace[5].text, r.lat_text);
        EXPECT_EQ(text_at(mfd_font_small, -0.15f, 0.2f, 1), r.lat_label) << r.lat;
        EXPECT_EQ(text_at(mfd_font_small, -0.15f, 0.45f, 1), r.lon_label) << r.lon;
    }
}

TEST_F(MfdPages, NavLeavingAirfieldSteering) {
    // The first draw leaves the airfield name and label in place; the second must replace both,
    // even though the name is still set.
    nav.nav_ils = 1;
    std::memcpy(nav.nav_steer_name, "ALFA-09L", 9);
    face();
    draw_nav_mfd(ox, oy, one_font());
    nav.nav_ils = 0;
    nav.nav_steering_valid = 1;
    nav.nav_active_waypoint = 0;
    face();
    draw_nav_mfd(ox, oy, one_font());
    // Waypoint 0 shows as "1", back at x -0.5 with the "WP" label.
    EXPECT_STREQ(NavWorkSpace[4].text, "1");
    EXPECT_FLOAT_EQ(NavWorkSpace[4].x, -0.5f);
    EXPECT_EQ(text_at(mfd_font_small, -0.15f, -0.05f, 2), "WP");
    EXPECT_EQ(text_at(mfd_font_small, -0.5f, -0.05f, 1), "1");
}

// ---- Damage page ----

TEST_F(MfdPages, DamageFramesTheFailedSystem) {
    struct name {
        const char* text;
        float u, v;
    };
    // Fifteen systems in three columns (u -0.8, 0, 0.8) of five rows (v -0.6 to 0.6 in steps of
    // 0.3).
    const name names[] = {{"ENG", -0.8f, -0.6f}, {"FUL", -0.8f, -0.3f}, {"FCS", -0.8f, 0.0f}, {"OXG", -0.8f, 0.3f},
                          {"LGR", -0.8f, 0.6f},  {"RDR", 0.0f, -0.6f},  {"WPN", 0.0f, -0.3f},  {"GUN", 0.0f, 0.0f},
                          {"EXP", 0.0f, 0.3f},   {"RWR", 0.0f, 0.6f},   {"AP", 0.8f, -0.6f},   {"ECM", 0.8f, -0.3f},
                          {"IFF", 0.8f, 0.0f},   {"ILS", 0.8f, 0.3f},   {"SPB", 0.8f, 0.6f}};
    // Rebuilds the frame each name would get from mfd_text_box and checks only its top and bottom
    // edges.
    auto framed = [&](const name& n) {
        thick_box_record b{};
        mfd_text_box(static_cast<int>(std::strlen(n.text)), ox, oy, mfd_font_small, menu_line{n.u, n.v, nullptr, nullptr}, b);
        for (int x = b.x0; x <= b.x1; ++x)
            if (pixel(x, b.y0) != INK || pixel(x, b.y1) != INK) return false;
        return true;
    };
    damage.system[DMG_RDR] = 1;
    face();
    draw_damage_mfd(ox, oy, mfd_font_small);
    EXPECT_EQ(text_at(mfd_font_small, -0.8f, -0.9f, 3), "DMG");
    for (const name& n : names) {
        EXPECT_EQ(text_at(mfd_font_small, n.u, n.v, static_cast<int>(std::strlen(n.text))), n.text);
        EXPECT_EQ(framed(n), std::string(n.text) == "RDR") << n.text;
    }
    damage = {};
    // Values 1 and 2 are both framed; systems left at 0 are not.
    damage.system[DMG_AP] = 2;
    damage.system[DMG_RWR] = 1;
    face();
    draw_damage_mfd(ox, oy, mfd_font_small);
    for (const name& n : names) EXPECT_EQ(framed(n), std::string(n.text) == "AP" || std::string(n.text) == "RWR") << n.text;
}

// ---- TV page ----

TEST_F(MfdPages, TvWords) {
    struct row {
        const char* name;
        uint8_t kind, onboard, wide, locked, in_range;
        // The order of words matches the offsets table below, relative to the display origin.
        const char* words[6];   // EO, seeker, source, wide, lock, in range
    };
    const row rows[] = {
        {"no seeker", 0, 0, 0, 0, 0, {"EO", "NO SRC", "", "", "", ""}},
        {"maverick on board, all up", 1, 1, 1, 1, 1, {"EO", "MAV", "ONB", "WIDE", "LOCK", "IN RNG"}},
        {"a value of 2 keeps each word", 7, 2, 2, 2, 2, {"EO", "MAV", "ONB", "WIDE", "LOCK", "IN RNG"}},
        {"laser bomb from outside", 2, 0, 0, 0, 0, {"EO", "LGB", "INF", "", "", ""}},
        {"no seeker again empties the four", 0, 1, 1, 1, 1, {"EO", "NO SRC", "", "", "", ""}},
    };
    const int offsets[6][2] = {{2, 2}, {2, 128}, {28, 128}, {20, 2}, {98, 128}, {96, 118}};
    for (const row& r : rows) {
        seeker = {};
        seeker.seeker_kind = r.kind;
        seeker.seeker_on_station = r.onboard;
        seeker.wide_field = r.wide;
        seeker.seeker_locked = r.locked;
        seeker.in_range = r.in_range;
        // The TV page's face is 0, and the reads treat 0 as blank.
        face(0);
        draw_tv_mfd(ox, oy, mfd_font_small);
        for (int i = 0; i < 6; ++i) {
            const int n = static_cast<int>(std::strlen(r.words[i]));
            const int x = ox + offsets[i][0], y = oy + offsets[i][1];
            // An empty place: its third and fourth cells are clear of the longer neighbours ("NO SRC").
            if (n == 0)
                EXPECT_EQ(cells(mfd_font_small, x + 12, y, 2, 0), "  ") << r.name << " word " << i;
            else
                EXPECT_EQ(cells(mfd_font_small, x, y, n, 0), r.words[i]) << r.name << " word " << i;
        }
    }
}

TEST_F(MfdPages, TvPicture) {
    std::vector<uint8_t> camera(140 * 140, 77);
    // Seeker kind 1 takes its picture from slot 1. The slot is cleared right after the draw so no
    // later draw reads the vector once it is gone.
    camera_pixels_table[1] = camera.data();
    seeker.seeker_kind = 1;
    face(0);
    draw_tv_mfd(ox, oy, mfd_font_small);
    camera_pixels_table[1] = nullptr;
    // Row 0 is copied only from column 4 to 135, and rows 0 to 3 lose their corner pixels
    // progressively: (1, 2) is copied while (0, 3) is not.
    EXPECT_EQ(pixel(ox + 3, oy), 0) << "a cut corner";
    EXPECT_EQ(pixel(ox + 4, oy), 77);
    EXPECT_EQ(pixel(ox + 135, oy), 77);
    EXPECT_EQ(pixel(ox + 136, oy), 0);
    EXPECT_EQ(pixel(ox + 1, oy + 2), 77);
    EXPECT_EQ(pixel(ox, oy + 3), 0);
    EXPECT_EQ(pixel(ox, oy + 4), 77);
    EXPECT_EQ(pixel(ox + 139, oy + 134), 77);
    EXPECT_EQ(pixel(ox + 2, oy + 138), 0);
    EXPECT_EQ(pixel(ox + 4, oy + 138), 77);
    // Rows up to 138 are copied, but row 139 keeps the face colour.
    EXPECT_EQ(pixel(ox + 70, oy + 139), 0) << "the last row is not copied";
    // The centre cross over the picture.
    EXPECT_EQ(pixel(ox + 69, oy + 30), INK);
    EXPECT_EQ(pixel(ox + 30, oy + 70), INK);
}

TEST_F(MfdPages, TvMarks) {
    seeker.seeker_kind = 1;
    seeker.gimbal_cross_on = 1;
    seeker.gimbal_cross_x = 0.5f;
    seeker.gimbal_cross_y = 0.5f;
    seeker.seeker_box_on = 1;
    seeker.seeker_box_x = -0.5f;
    seeker.seeker_box_y = -0.5f;
    seeker.seeker_box_half_width = 0.2f;
    seeker.seeker_box_half_height = 0.1f;
    face(0);
    draw_tv_mfd(ox, oy, mfd_font_small);
    // The cross about (0.5, 0.5), v up: pixel (trunc(1.5 x 69.5) + 42, trunc(0.5 x 69.5 + 0.5) + 340).
    EXPECT_EQ(pixel(146, 375), INK);
    EXPECT_EQ(pixel(143, 375), INK);
    EXPECT_EQ(pixel(146, 372), INK);
    // The box from u -0.7 to -0.3 and v -0.6 to -0.4: columns 62 to 90, rows 451 to 437.
    EXPECT_EQ(pixel(62, 444), INK);
    EXPECT_EQ(pixel(90, 444), INK);
    EXPECT_EQ(pixel(76, 437), INK);
    EXPECT_EQ(pixel(76, 451), INK);
    // The box is hollow: its centre keeps the face colour 0.
    EXPECT_EQ(pixel(76, 444), 0);
}

TEST_F(MfdPages, TvWordsLarge) {
    large();
    face(0);
    draw_tv_mfd(ox, oy, f27);
    // On the 480-pixel display the words sit 4 pixels in from the corner, and "NO SRC" is 440 rows
    // down.
    EXPECT_EQ(cells(f27, ox + 4, oy + 4, 2, 0), "EO");
    EXPECT_EQ(cells(f27, ox + 4, oy + 440, 6, 0), "NO SRC");
}

// The one-font pages on the 480-pixel display, in the 18 by 27 font.
TEST_F(MfdPages, TextPagesLarge) {
    large();
    stores.jettison_station = 3;
    stores.stations[3] = {6, {}, 2};
    face();
    draw_stores_mfd(ox, oy, f27);
    EXPECT_EQ(text_at(f27, -0.8f, -0.9f, 3), "ARM");
    EXPECT_EQ(text_at(f27, 0.5f, 0.7f, 6), "JETT 4");
    EXPECT_EQ(text_at(f27, 0.4f, -0.55f, 3), ">2<");
    nav.nav_steering_valid = 1;
    nav.nav_relative_bearing = -35;
    face();
    draw_nav_mfd(ox, oy, f27);
    EXPECT_EQ(text_at(f27, -0.8f, -0.9f, 3), "NAV");
    // The bearing keeps its five-cell form, " 35 L", in the large font.
    EXPECT_EQ(text_at(f27, 0.4f, 0.2f, 5), " 35 L");
    EXPECT_EQ(text_at(f27, 0.8f, 0.2f, 1), "@");
    damage.system[DMG_ILS] = 1;
    face();
    draw_damage_mfd(ox, oy, f27);
    EXPECT_EQ(text_at(f27, 0.8f, 0.3f, 3), "ILS");
    thick_box_record b{};
    // Recomputes the same box the page used for ILS on the large display, so the rings can be
    // checked from its corners.
    mfd_text_box(3, ox, oy, f27, menu_line{0.8f, 0.3f, nullptr, nullptr}, b);
    // Two rings outside the box's corners, none on the text.
    for (int ring : {1, 2}) {
        // With thickness 2, each ring lies one pixel further out than the last, outside the box's
        // corner coordinates.
        for (int x = b.x0 - ring; x <= b.x1 + ring; ++x) {
            EXPECT_EQ(pixel(x, b.y1 - ring), INK) << "top ring " << ring << " at " << x;
            EXPECT_EQ(pixel(x, b.y0 + ring), INK) << "bottom ring " << ring << " at " << x;
        }
        for (int y = b.y1 - ring; y <= b.y0 + ring; ++y) {
            EXPECT_EQ(pixel(b.x0 - ring, y), INK) << "left ring " << ring << " at " << y;
            EXPECT_EQ(pixel(b.x1 + ring, y), INK) << "right ring " << ring << " at " << y;
        }
    }
    EXPECT_EQ(text_at(f27, 0.8f, 0.3f, 3), "ILS") << "the frame leaves the text alone";
}

// ---- Workspaces ----

TEST_F(MfdPages, PagesWithoutWorkspacesDrawNoText) {
    // Freed here and allocated again by the next test's SetUp.
    mfd_workspaces_free();
    stores.gun_rounds = 5;
    nav.nav_fuel_range = 5;
    map.map_contact_count = 1;
    face();
    draw_stores_mfd(ox, oy, one_font());
    draw_nav_mfd(ox, oy, one_font());
    // Neither page draws anything into the square without workspaces, not even its title.
    EXPECT_TRUE(all_face(ox, oy, 140, 140));
    draw_jtids(ox, oy, fs(), fl());
    // The JTIDS list's first entry keeps a null text instead of being filled.
    EXPECT_EQ(JTidsTargets[0].text, nullptr);
}

}  // namespace
