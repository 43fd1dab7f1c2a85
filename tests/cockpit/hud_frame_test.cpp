// The head-up display's frame: where the window goes with the view, the switch and the end of the
// flight, the in-flight menus and their boxes, the colour, the indexer lamps, the mode check, and
// the symbols only the mode painters draw.
#include "cockpit/cockpit.h"
#include "cockpit_panels.h"
#include "cockpit/hud/hud.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/palette.h"
#include "frame/screen.h"
#include "sim/te.h"
#include "support.h"
#include "view/overlay.h"
#include "view/view.h"
#include "view/vo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

namespace {

// Checks the head-up display's frame routine do_hud and its helpers against the shared screen
// globals. The fixture gives do_hud a zeroed hud_record, three menu lists, one-colour pictures, a
// block font and a window at the cockpit place. Each test sets record fields or menu counters,
// runs a frame or a helper, and reads back pixels, the window position, redraw flags or palette
// entries. SetUp and TearDown set and restore globals that point into the fixture, so every test
// relies on that pairing. Pixels are checked against HUD_COLOUR, which only the display itself
// draws in these tests.
constexpr int W = SCREEN_WIDTH;
// Lamp, font and background colours differ from HUD_COLOUR and from 0, the colour the window is
// cleared to, so every check can tell which of them drew a pixel.
constexpr int LAMP_LIT_COLOUR = 40, LAMP_DARK_COLOUR = 41, FONT_COLOUR = 90, BACKGROUND = 7;

// A sprite of one colour.
struct solid_picture {
    // px owns the pixels and record.pixels points into its buffer, so the record is only valid
    // while this vector holds that buffer.
    std::vector<uint8_t> px;
    sprite_record record{};
    // The int product w * h is cast to size_t, and every pixel gets the one colour.
    solid_picture(int w, int h, uint8_t colour) : px(static_cast<size_t>(w * h), colour) {
        record.width = w;
        record.height = h;
        record.pixels = px.data();
    }
};

struct hud_frame_fixture : ::testing::Test {
    fatal_guard guard;
    // Zeroed record that SetUp hands to display_pointer_table.hud, so do_hud reads whatever a test
    // writes here.
    hud_record rec{};
    // Camera 0's pixel rows at screen width, all zero. SetUp installs it in
    // camera_pixels_table[0], and frames drawn at full width land here instead of the back buffer.
    std::vector<uint8_t> image = std::vector<uint8_t>(static_cast<size_t>(W) * CAMERA0_HEIGHT, 0);
    // An 8-row font of 56 glyphs, every glyph a solid block.
    std::vector<uint8_t> strip = std::vector<uint8_t>(6 * 56 * 8, FONT_COLOUR);
    // Owns the pixels behind each hud_pictures record.
    std::vector<solid_picture> pictures;
    // hud_menus points at these four counters, so a test changes the menus by writing pause, dead,
    // ejected state or cursor here.
    int32_t state = 2, pause = 0, dead = 0, cursor = 0;
    // Each line holds an x and y in window units, its text and a next pointer. The y values fix
    // the rows that the menu tests expect.
    menu_line pause_lines[3] = {{0.0f, -0.9f, "PAUSE", nullptr},
                                {0.0f, -0.65f, "Continue MIssIon", nullptr},
                                {0.0f, -0.5f, "End Mission", nullptr}};
    menu_line dead_lines[2] = {{0.0f, -0.9f, "You are Dead", nullptr}, {0.0f, -0.65f, "Restart MIssiOn", nullptr}};
    menu_line eject_lines[2] = {{0.0f, -0.9f, "You Have Ejected", nullptr}, {0.0f, -0.5f, "Exit to dOS", nullptr}};
    // Copied when the fixture is built, so TearDown can put the global menus back.
    hud_flight_menus saved_menus = hud_menus;

    void SetUp() override {
        // The screen is set up before the back buffer is filled and the clip set to the whole
        // screen.
        init_vesa();
        std::memset(screen_back_buffer, BACKGROUND, SCREEN_BUFFER_SIZE);
        screen_clip_rect = {0, SCREEN_WIDTH - 1, 0, SCREEN_HEIGHT - 1};
        // Chains each list through next. The last line keeps nullptr, which ends the list.
        pause_lines[0].next = &pause_lines[1];
        pause_lines[1].next = &pause_lines[2];
        dead_lines[0].next = &dead_lines[1];
        eject_lines[0].next = &eject_lines[1];
        // The menus now point into this fixture, which is why TearDown restores them before the
        // fixture is destroyed.
        hud_menus = {&state, &pause, &dead, &cursor, pause_lines, dead_lines, eject_lines};
        rec.hud_on = 1;
        display_pointer_table.hud = &rec;
        // With detail 1 the frame draws into the back buffer. The full-width test shows that
        // detail 0 sends it to the camera image.
        vo_display_detail = 1;
        vo_view_mode = VIEW_COCKPIT;
        vo_look_azimuth = 0.0f;
        te_block.te_end_reason = 0;
        // In the composite state the window is cleared before drawing. PANEL_DECODE skips that
        // clear, as the full-width test checks.
        panel_present_state = PANEL_COMPOSITE;
        panel_redrawn_flag = 0;
        camera_pixels_table[0] = image.data();
        // Glyphs are 6 by 8 in a strip 336 pixels wide, with key 0 and the fixture's strip as
        // pixels.
        hud_font = {6, 8, 6 * 56, 0, strip.data()};
        // Space is reserved up front, so the pictures are never relocated while hud_pictures holds
        // records that point at their pixels.
        pictures.reserve(HUD_PICTURE_COUNT);
        for (int i = 0; i < HUD_PICTURE_COUNT; ++i) {
            // Pictures from AOA_DOWN_LIT to NWS_DARK are 4 by 3 lamps: lit ones up to NWS_LIT use
            // colour 40, the rest 41. Every other picture is 3 by 2 in its own colour, 60 + i.
            const bool lamp = i >= HUD_PICTURE_AOA_DOWN_LIT && i <= HUD_PICTURE_NWS_DARK;
            const bool lit = i <= HUD_PICTURE_NWS_LIT;
            pictures.emplace_back(lamp ? 4 : 3, lamp ? 3 : 2, lamp ? (lit ? LAMP_LIT_COLOUR : LAMP_DARK_COLOUR) : 60 + i);
            hud_pictures[static_cast<size_t>(i)] = pictures.back().record;
        }
        // These remembered view, switch, colour and lamp states are globals that outlive a test,
        // so each test starts from known values.
        hud_last_view = VIEW_COCKPIT;
        hud_last_on = 1;
        hud_colour_type_shown = 0;
        hud_lamp_last = {};
        // Puts the window at left 212 and bottom 225, the cockpit place used by most expectations
        // below.
        hud_place_window(HUD_WINDOW_LEFT, HUD_COCKPIT_BOTTOM);
        clear_redraw_flags();
    }
    // Clears every global that points into this fixture, so no later test reaches freed memory.
    void TearDown() override {
        hud_menus = saved_menus;
        display_pointer_table.hud = nullptr;
        camera_pixels_table[0] = nullptr;
        vo_display_detail = 0;
        hud_pictures = {};
        hud_font = {};
    }
    // Reads the back buffer by row stride W, with no bounds check.
    uint8_t at(int x, int y) const { return screen_back_buffer[y * W + x]; }
    uint8_t image_at(int x, int y) const { return image[static_cast<size_t>(y * W + x)]; }
    // The approach bracket left of the centre: the frame draws it itself, so it marks where the
    // window was drawn without any painter's help.
    bool bracket_at(int bottom, bool in_image = false) const {
        // Column 304 is 15 pixels left of the centre column 319 (212 + 107). The bracket must fill
        // all 31 rows from bottom - 70 to bottom - 40, for example rows 155 to 185 at bottom 225.
        const int x = HUD_WINDOW_LEFT + 107 - 15;
        for (int y = bottom - 70; y <= bottom - 40; ++y)
            if ((in_image ? image_at(x, y) : at(x, y)) != HUD_COLOUR) return false;
        return true;
    }
    // Counts pixels of one colour over the whole back buffer. A result of 0 for HUD_COLOUR means
    // the display drew nothing.
    int count_in_back_buffer(uint8_t colour) const {
        int n = 0;
        for (int i = 0; i < SCREEN_BUFFER_SIZE; ++i) n += screen_back_buffer[i] == colour;
        return n;
    }
};

using HudFrame = hud_frame_fixture;

TEST_F(HudFrame, WindowFollowsTheViewTheSwitchAndTheEndOfTheFlight) {
    // drawn_bottom is the expected window bottom when something is drawn. menu marks frames where
    // a menu replaces the symbols, so the bracket is absent. redraw_flag is the HUD redraw flag
    // expected after the frame.
    struct step {
        uint8_t view, on, ended;
        int32_t pause;
        int drawn_bottom;   // 0: nothing drawn
        bool menu;
        int32_t redraw_flag;
    };
    // One flight's worth of frames in order: each row follows on the one before.
    const step steps[] = {
        {VIEW_COCKPIT, 1, 0, 0, 225, false, 1},
        {VIEW_HUD, 1, 0, 0, 465, false, 1},          // moves in the same frame
        {VIEW_CHASE, 1, 0, 0, 0, false, 0},          // outside views draw nothing
        {VIEW_HUD, 1, 0, 0, 465, false, 1},
        {VIEW_HUD, 0, 0, 0, 0, false, 0},            // switched off: nothing, flag cleared
        {VIEW_COCKPIT, 0, 0, 0, 0, false, 0},        // the window moves all the same
        {VIEW_COCKPIT, 0, 0, 1, 225, true, 1},       // the pause menu shows with the display off
        {VIEW_CHASE, 0, 1, 0, 225, true, 1},         // ejected: in an outside view, cockpit place
        {VIEW_HUD, 1, 1, 0, 225, true, 1},           // and it stays at the cockpit place
    };
    // i is the step index that SCOPED_TRACE shows when an expectation fails.
    int i = 0;
    for (const step& s : steps) {
        SCOPED_TRACE(i++);
        std::memset(screen_back_buffer, BACKGROUND, SCREEN_BUFFER_SIZE);
        // The flag is preset to 5 so an untouched flag shows. Chase views leave it at 5, cockpit
        // and HUD views that draw nothing set it to 0, and drawn frames set it to 1.
        cockpit_redraw_flags[HUD_REDRAW_FLAG] = 5;
        vo_view_mode = s.view;
        rec.hud_on = s.on;
        // The bracket is switched on every step so it marks each frame where the symbols were
        // drawn.
        rec.aoa_bracket_on = 1;
        te_block.te_end_reason = s.ended;
        pause = s.pause;
        do_hud();
        // The remembered view and switch follow the current frame even when nothing is drawn.
        EXPECT_EQ(hud_last_view, s.view);
        EXPECT_EQ(hud_last_on, s.on);
        // With nothing drawn, no HUD_COLOUR pixel appears. For cockpit and HUD views the window is
        // still placed: 465 in VIEW_HUD and 225 otherwise. In the chase view the position is not
        // checked.
        if (s.drawn_bottom == 0) {
            EXPECT_EQ(count_in_back_buffer(HUD_COLOUR), 0);
            if (s.view != VIEW_CHASE) {
                EXPECT_EQ(hud_window_bottom, s.view == VIEW_HUD ? 465 : 225);
            }
            EXPECT_EQ(cockpit_redraw_flags[HUD_REDRAW_FLAG], s.view == VIEW_CHASE ? 5 : 0);
            continue;
        }
        EXPECT_EQ(hud_window_bottom, s.drawn_bottom);
        // The centre column stays at 319, and the centre row is 90 above the bottom: 135 at bottom
        // 225, 375 at bottom 465.
        EXPECT_EQ(hud_centre_x, 319);
        EXPECT_EQ(hud_centre_y, s.drawn_bottom - 90);
        EXPECT_EQ(bracket_at(s.drawn_bottom), !s.menu);
        EXPECT_EQ(cockpit_redraw_flags[HUD_REDRAW_FLAG], s.redraw_flag);
        // The window is cleared to the 3D image's colour before anything is drawn in it.
        EXPECT_EQ(at(HUD_WINDOW_LEFT, s.drawn_bottom), 0);
        EXPECT_EQ(at(HUD_WINDOW_LEFT + 215, s.drawn_bottom - 179), 0);
        EXPECT_EQ(at(HUD_WINDOW_LEFT + 216, s.drawn_bottom - 179), BACKGROUND);
        EXPECT_EQ(at(HUD_WINDOW_LEFT, s.drawn_bottom - 180), BACKGROUND);
        EXPECT_EQ(at(HUD_WINDOW_LEFT - 1, s.drawn_bottom), BACKGROUND);
    }
    // Switched off while going to view 1 and then on again in view 0: the window comes back.
    te_block.te_end_reason = 0;
    pause = 0;
    vo_view_mode = VIEW_COCKPIT;
    do_hud();
    EXPECT_EQ(hud_window_bottom, 225);
    // Turning the display off does not stop the window from moving to 465 with the view, and
    // turning it on in the cockpit view moves it back to 225.
    vo_view_mode = VIEW_HUD;
    rec.hud_on = 0;
    do_hud();
    EXPECT_EQ(hud_window_bottom, 465);
    vo_view_mode = VIEW_COCKPIT;
    rec.hud_on = 1;
    do_hud();
    EXPECT_EQ(hud_window_bottom, 225);
}

TEST_F(HudFrame, FullWidthDrawsIntoTheImageAndLeavesTheClipAndTarget) {
    rec.aoa_bracket_on = 1;
    vo_display_detail = 0;
    const screen_rect clip{3, 600, 4, 470};
    screen_clip_rect = clip;
    // The draw target and clip are captured so the test can check that do_hud hands both back
    // unchanged after drawing into the camera image.
    uint8_t* const target = screen_draw_target;
    do_hud();
    // At full width the bracket appears at the same coordinates in the camera image, and the back
    // buffer stays untouched.
    EXPECT_TRUE(bracket_at(225, true));
    EXPECT_FALSE(bracket_at(225));
    EXPECT_EQ(at(HUD_WINDOW_LEFT, 225), BACKGROUND) << "the back buffer is not cleared at full width";
    EXPECT_EQ(screen_draw_target, target);
    EXPECT_EQ(screen_clip_rect.x0, clip.x0);
    EXPECT_EQ(screen_clip_rect.x1, clip.x1);
    EXPECT_EQ(screen_clip_rect.y0, clip.y0);
    EXPECT_EQ(screen_clip_rect.y1, clip.y1);
    // Doubled, but with the panel pictures being decoded: drawn, not cleared.
    vo_display_detail = 1;
    panel_present_state = PANEL_DECODE;
    do_hud();
    EXPECT_TRUE(bracket_at(225));
    EXPECT_EQ(at(HUD_WINDOW_LEFT, 225), BACKGROUND);
}

TEST_F(HudFrame, ResumingPassDrawsNothing) {
    rec.aoa_bracket_on = 1;
    // In the resuming state nothing is drawn and the redraw flag is cleared, even with the bracket
    // on.
    state = HUD_FLIGHT_RESUMING;
    do_hud();
    EXPECT_EQ(count_in_back_buffer(HUD_COLOUR), 0);
    EXPECT_EQ(cockpit_redraw_flags[HUD_REDRAW_FLAG], 0);
}

// The box's edges: rows y1 (top) and y0 (bottom), columns x0 and x1.
void expect_box(const hud_frame_fixture& f, int x0, int x1, int top, int bottom) {
    // Both full rows and both full columns must be HUD_COLOUR. One pixel past the left, right, top
    // and bottom edges must not be, so the box stops exactly at the given edges.
    for (int x = x0; x <= x1; ++x) {
        EXPECT_EQ(f.at(x, top), HUD_COLOUR) << x;
        EXPECT_EQ(f.at(x, bottom), HUD_COLOUR) << x;
    }
    for (int y = top; y <= bottom; ++y) {
        EXPECT_EQ(f.at(x0, y), HUD_COLOUR) << y;
        EXPECT_EQ(f.at(x1, y), HUD_COLOUR) << y;
    }
    EXPECT_NE(f.at(x0 - 1, top), HUD_COLOUR);
    EXPECT_NE(f.at(x1 + 1, top), HUD_COLOUR);
    EXPECT_NE(f.at(x0, top - 1), HUD_COLOUR);
    EXPECT_NE(f.at(x0, bottom + 1), HUD_COLOUR);
}

TEST_F(HudFrame, MenusShowTheirListsAndBoxTheChoiceUnderTheCursor) {
    // pause, dead and ended feed the menu counters and the end reason, and cursor picks the
    // choice. The last four fields give the expected box, with top as the smaller row.
    struct menu_case {
        const char* name;
        int32_t pause, dead;
        uint8_t ended;
        int32_t cursor;
        int x0, x1, top, bottom;
    };
    // The lines hold v in single precision: -0.65 lands on row 80, where double arithmetic would
    // give 81.
    const menu_case cases[] = {
        {"pause, first choice", 1, 0, 0, 0, 264, 374, 72, 80},
        {"pause, second choice", 1, 0, 0, 1, 264, 374, 86, 94},
        {"dead", 0, 1, 0, 0, 246, 392, 72, 80},
        {"ejected, over the others", 1, 1, 2, 0, 246, 392, 86, 94},
    };
    // The cursor counts choices below the title. In the pause list, cursor 0 boxes the line at v
    // -0.65 (rows 72 to 80) and cursor 1 the line at -0.5 (rows 86 to 94). With ended set, the
    // eject list wins over pause and dead, and its first choice is its -0.5 line.
    for (const menu_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(screen_back_buffer, BACKGROUND, SCREEN_BUFFER_SIZE);
        rec.aoa_bracket_on = 1;
        pause = c.pause;
        dead = c.dead;
        te_block.te_end_reason = c.ended;
        cursor = c.cursor;
        do_hud();
        expect_box(*this, c.x0, c.x1, c.top, c.bottom);
        EXPECT_FALSE(bracket_at(225)) << "a menu replaces the symbols";
        // The title's text, centred on the window.
        const int length = c.ended ? 16 : c.dead ? 12 : 5;
        const int x = 319 - length * 6 / 2;
        EXPECT_EQ(at(x, 50), FONT_COLOUR);
        EXPECT_EQ(at(x + length * 6 - 1, 57), FONT_COLOUR);
        EXPECT_NE(at(x - 1, 50), FONT_COLOUR);
    }
}

TEST_F(HudFrame, CursorBeyondTheListBoxesNothing) {
    pause = 1;
    // The pause list has only three lines, so cursor 7 matches none: no box is drawn, but the text
    // still appears in the font colour.
    cursor = 7;
    do_hud();
    EXPECT_EQ(count_in_back_buffer(HUD_COLOUR), 0);
    EXPECT_GT(count_in_back_buffer(FONT_COLOUR), 0);
}

TEST(HudInit, LoadsTheTwelvePicturesAndTakesTheRecordsState) {
    // hud_init loads its pictures from the game directory, so this test runs from there on a
    // freshly opened screen.
    scoped_chdir in{TORVANE_GAME_DIR};
    fatal_guard guard;
    fresh_screen_open();
    hud_record rec{};
    rec.hud_on = 1;
    rec.colour_type = 3;
    display_pointer_table.hud = &rec;
    vo_view_mode = VIEW_HUD;
    int32_t pause = 1, dead = 1;
    const hud_flight_menus saved = hud_menus;
    // Only the pause and dead counters are given. hud_init sets both to 0, as checked below.
    hud_menus = {nullptr, &pause, &dead, nullptr, nullptr, nullptr, nullptr};
    // The lamp memory is set to ones and the window placed elsewhere, so the checks below show
    // that hud_init resets both.
    hud_lamp_last = {1, 1, 1, 1};
    hud_place_window(HUD_WINDOW_LEFT, HUD_VIEW_BOTTOM);
    hud_init();
    const char* const names[HUD_PICTURE_COUNT] = {
        "cd:cockpit\\hudfnt8.bmp", "cd:cockpit\\Hudvvtpg.bmp", "cd:cockpit\\hudsptpg.bmp", "cd:cockpit\\aoadown.lbm",
        "cd:cockpit\\aoaup.lbm",   "cd:cockpit\\aoazero.lbm",  "cd:cockpit\\nws.lbm",      "cd:cockpit\\maoadown.bmp",
        "cd:cockpit\\maoaup.bmp",  "cd:cockpit\\maoazero.bmp", "cd:cockpit\\mnws.bmp",     "cd:cockpit\\hudwarn.bmp"};
    // A set of slots is the same size as the picture count only if every picture got a different
    // slot.
    std::set<int32_t> slots;
    for (int i = 0; i < HUD_PICTURE_COUNT; ++i) {
        const sprite_record& p = hud_pictures[static_cast<size_t>(i)];
        EXPECT_STREQ(p.name, names[i]);
        EXPECT_GT(p.width, 0) << names[i];
        EXPECT_GT(p.height, 0) << names[i];
        EXPECT_NE(p.pixels, nullptr) << names[i];
        slots.insert(p.slot);
    }
    EXPECT_EQ(slots.size(), static_cast<size_t>(HUD_PICTURE_COUNT));
    // The font takes its height, strip width and pixels from the first picture, with glyph width 6
    // and key 0.
    const sprite_record& font = hud_pictures[HUD_PICTURE_FONT];
    EXPECT_EQ(hud_font.glyph_width, 6);
    EXPECT_EQ(hud_font.glyph_height, font.height);
    EXPECT_EQ(hud_font.strip_width, font.width);
    EXPECT_EQ(hud_font.key, 0);
    EXPECT_EQ(hud_font.pixels, font.pixels);
    // The heading scale is compared exactly as a float.
    EXPECT_EQ(hud_heading_scale, 3.3f);
    EXPECT_NEAR(hud_pitch_scale, 5.6165f, 1e-4f);   // 90 x 3.5756 pixels per unit of tangent
    EXPECT_EQ(hud_last_view, VIEW_HUD);
    EXPECT_EQ(hud_last_on, 1);
    EXPECT_EQ(hud_colour_type_shown, 3);
    // Whatever was placed before, hud_init leaves the window at left 212 and bottom 225.
    EXPECT_EQ(hud_window_left, 212);
    EXPECT_EQ(hud_window_bottom, 225);
    EXPECT_EQ(hud_lamp_last, (std::array<uint8_t, HUD_LAMP_COUNT>{}));
    EXPECT_EQ(pause, 0);
    EXPECT_EQ(dead, 0);
    hud_menus = saved;
    display_pointer_table.hud = nullptr;
    vo_view_mode = VIEW_COCKPIT;
    // Undoes what hud_init loaded and clears the pictures and font, so later tests start without
    // them.
    image_unload_all();
    image_reset_slots();
    hud_pictures = {};
    hud_font = {};
}

TEST(HudMenuHighlight, BoxAroundALine) {
    // The font has no pixels, which shows that the box needs only the glyph sizes.
    const glyph_strip_font font{6, 8, 6 * 56, 0, nullptr};
    const menu_line line{0.0f, -0.65f, "Continue MIssIon", nullptr};
    thick_box_record box{};
    // The box comes out as 264 to 374 over rows 72 to 80, one pixel thick in HUD_COLOUR. This is
    // the same box do_hud drew for the pause menu's first choice. y1 holds the top row and y0 the
    // bottom row.
    hud_menu_highlight(18, 212, 225, font, line, &box);
    EXPECT_EQ(box.x0, 264);
    EXPECT_EQ(box.x1, 374);
    EXPECT_EQ(box.y0, 80);
    EXPECT_EQ(box.y1, 72);
    EXPECT_EQ(box.thickness, 1);
    EXPECT_EQ(box.colour, HUD_COLOUR);
}

TEST_F(HudFrame, ColourTypesTintEntry223) {
    struct tint {
        int type;
        uint8_t r, g, b;
    };
    // Types 0 to 4 set entry 223 to green, white, black, red and blue. Type 200 is out of that
    // range and also comes out blue.
    const tint tints[] = {{0, 0, 255, 0}, {1, 255, 255, 255}, {2, 0, 0, 0}, {3, 255, 0, 0}, {4, 0, 0, 255}, {200, 0, 0, 255}};
    for (const tint& t : tints) {
        SCOPED_TRACE(t.type);
        // The palette is filled with 9 so any entry that changes shows. Entry 222 must keep 9, so
        // only entry 223 is written.
        palette_base.fill(9);
        rec.colour_type = static_cast<uint8_t>(t.type);
        hud_reset_colours();
        EXPECT_EQ(hud_colour_type_shown, t.type);
        EXPECT_EQ(palette_base[223 * 3], t.r);
        EXPECT_EQ(palette_base[223 * 3 + 1], t.g);
        EXPECT_EQ(palette_base[223 * 3 + 2], t.b);
        EXPECT_EQ(palette_base[222 * 3], 9);
    }
    // A change of type shows in the next drawn frame, and only a change loads the palette.
    rec.colour_type = 0;
    hud_reset_colours();
    rec.colour_type = 3;
    palette_update_request = 0;
    do_hud();
    EXPECT_EQ(hud_colour_type_shown, 3);
    EXPECT_EQ(palette_base[223 * 3], 255);
    EXPECT_EQ(palette_update_request, 1);
    palette_update_request = 0;
    do_hud();
    EXPECT_EQ(palette_update_request, 0);
}

TEST_F(HudFrame, LampsRedrawOnlyOnChangeOrAfterThePanelWasDecoded) {
    struct lamp {
        // Each row gives the record byte, the lamp's column, its height above the window bottom
        // and the redraw flag it sets. Columns 169 and 453 lie outside the window's columns 212 to
        // 427.
        uint8_t hud_record::*byte;
        int x, up, flag;
    };
    const lamp lamps[] = {{&hud_record::aoa_fast, 169, 20, 3},
                          {&hud_record::aoa_on_speed, 169, 42, 2},
                          {&hud_record::aoa_slow, 169, 61, 1},
                          {&hud_record::nose_wheel_steering, 453, 42, 4}};
    // Both window bottoms are run, so the lamps follow the window up and down.
    for (int bottom : {225, 465}) {
        hud_place_window(HUD_WINDOW_LEFT, bottom);
        for (const lamp& l : lamps) {
            SCOPED_TRACE(l.flag);
            hud_lamp_last = {};
            rec = {};
            // Runs one lamp pass on a fresh buffer with cleared flags and returns the lamp's
            // top-left pixel.
            auto frame = [&](uint8_t value, int32_t redrawn) {
                std::memset(screen_back_buffer, BACKGROUND, SCREEN_BUFFER_SIZE);
                clear_redraw_flags();
                rec.*l.byte = value;
                panel_redrawn_flag = redrawn;
                hud_indexer_lamps();
                return at(l.x, bottom - l.up);
            };
            // The sequence works as follows. Value 0 matches the cleared memory, so nothing is
            // drawn. A change to 1 draws the lit picture and sets the flag. Repeating 1 draws
            // nothing. A decoded panel redraws lit without a change. Going back to 0 draws the
            // dark picture.
            EXPECT_EQ(frame(0, 0), BACKGROUND) << "unchanged and not redrawn";
            EXPECT_EQ(cockpit_redraw_flags[static_cast<size_t>(l.flag)], 0);
            EXPECT_EQ(frame(1, 0), LAMP_LIT_COLOUR);
            EXPECT_EQ(cockpit_redraw_flags[static_cast<size_t>(l.flag)], 1);
            // The 4 by 3 lamp's far corner is lit as well.
            EXPECT_EQ(at(l.x + 3, bottom - l.up + 2), LAMP_LIT_COLOUR);
            EXPECT_EQ(frame(1, 0), BACKGROUND);
            EXPECT_EQ(cockpit_redraw_flags[static_cast<size_t>(l.flag)], 0);
            EXPECT_EQ(frame(1, 1), LAMP_LIT_COLOUR) << "the panel was decoded anew";
            EXPECT_EQ(frame(0, 0), LAMP_DARK_COLOUR);
            EXPECT_EQ(cockpit_redraw_flags[static_cast<size_t>(l.flag)], 1);
            // Only the changed lamp's flag may be set.
            int others = 0;
            for (const lamp& o : lamps) others += o.flag != l.flag && cockpit_redraw_flags[static_cast<size_t>(o.flag)];
            EXPECT_EQ(others, 0);
        }
    }
    panel_redrawn_flag = 0;
}

TEST_F(HudFrame, ModeOutOfRangeIsFatal) {
    // Modes 9 and 255 both raise error 202 with an empty file name. The message prints the mode as
    // a signed byte, so 255 shows as -1.
    for (auto [mode, text] : {std::pair<uint8_t, const char*>{9, "hud, do_hud(), mode out of range! 9\n"},
                              {255, "hud, do_hud(), mode out of range! -1\n"}}) {
        rec.hud_mode = mode;
        const fatal_error e = fatal_of([] { do_hud(); });
        EXPECT_EQ(e.message, text);
        EXPECT_EQ(e.file_name, "");
        EXPECT_EQ(e.number, 202);
    }
    // The menus do not look at the mode.
    rec.hud_mode = 9;
    pause = 1;
    do_hud();
    EXPECT_EQ(cockpit_redraw_flags[HUD_REDRAW_FLAG], 1);
}

// The symbols only the gun, bomb and medium-range modes draw, each case from a record of zeros
// but for the window being on and the fields it names.
struct mode_case {
    // set fills the zeroed record. lit lists pixels that must be HUD_COLOUR and dark lists pixels
    // that must not be.
    const char* name;
    void (*set)(hud_record&);
    std::vector<std::pair<int, int>> lit, dark;
};

TEST_F(HudFrame, ModeSymbols) {
    // With the window at bottom 225, one unit is about 54 columns per half unit across and 45 rows
    // per half unit up. For example, the funnel points at x ±0.5, y 0.5 land on columns 266 and
    // 373 and row 91. Target range is given as feet divided by 6076.1, and the gun arc grows with
    // range: a quarter at 3000 feet, whole at 12000 feet and beyond, and as at zero below zero.
    const mode_case cases[] = {
        {"gun range arc at 0 ft: one degree at the top with its tick",
         [](hud_record& r) { r.hud_mode = 4; r.target_box = 5; r.target_range = 0.0f; },
         {{337, 136}, {338, 136}, {319, 121}, {319, 126}}, {{335, 136}, {319, 152}, {303, 136}, {319, 127}}},
        {"gun range arc at 3000 ft: a quarter, the tick at its end",
         [](hud_record& r) { r.hud_mode = 4; r.target_box = 5; r.target_range = static_cast<float>(3000.0 / 6076.1); },
         {{335, 136}, {330, 136}}, {{319, 152}, {303, 136}, {329, 136}}},
        {"gun range arc at 12000 ft: the full circle",
         [](hud_record& r) { r.hud_mode = 4; r.target_box = 5; r.target_range = static_cast<float>(12000.0 / 6076.1); },
         {{335, 136}, {319, 152}, {303, 136}, {319, 121}, {319, 126}}, {}},
        {"gun range arc far beyond: still one circle",
         [](hud_record& r) { r.hud_mode = 4; r.target_box = 5; r.target_range = 1.0e30f; },
         {{335, 136}, {319, 152}, {303, 136}}, {}},
        {"gun range arc at a range below zero: as at zero",
         [](hud_record& r) { r.hud_mode = 4; r.target_box = 5; r.target_range = -3.0f; },
         {{319, 121}}, {{335, 136}, {303, 136}, {319, 152}}},
        {"lead scale level: five ticks, the middle one longer",
         [](hud_record& r) { r.hud_mode = 4; r.gun_no_target = 1; r.funnel_roll = 0.0f; },
         {{319, 211}, {319, 191}}, {{319, 190}, {319, 212}}},
        {"funnel rails",
         [](hud_record& r) {
             r.hud_mode = 4;
             r.gun_funnel_on = 1;
             for (int k = 0; k < 6; ++k) {
                 r.funnel_left[k] = {-0.5f, 0.1f * static_cast<float>(k)};
                 r.funnel_right[k] = {0.5f, 0.1f * static_cast<float>(k)};
             }
         },
         {{266, 136}, {266, 91}, {373, 136}, {373, 91}}, {{266, 90}, {266, 137}}},
        {"impact circle with its dot, pipper circle, lead cross and 7-g tick",
         [](hud_record& r) {
             r.hud_mode = 4;
             r.impact_circle_on = 1;
             r.pipper_on = 1;
             r.pipper_x = 0.5f;
             r.lead_cross_on = 1;
             r.lead_cross_x = -0.5f;
             r.high_g_tick_on = 1;
             r.high_g_y = 0.5f;
         },
         {{319, 136}, {329, 136}, {309, 136}, {378, 136}, {266, 134}, {264, 136}, {268, 136}, {317, 91}, {321, 91}},
         {{373, 136}, {266, 133}, {319, 90}, {319, 92}}},
        {"digital altitude box in mode 4, and no altitude tape",
         [](hud_record& r) { r.hud_mode = 4; r.altitude_tape_on = 1; r.altitude_box_on = 1; },
         {{393, 113}, {393, 109}, {427, 117}, {427, 109}}, {{382, 113}, {428, 117}}},
        {"the altitude tape in another mode",
         [](hud_record& r) { r.hud_mode = 0; r.altitude_tape_on = 1; },
         {{382, 113}}, {}},
        {"medium-range circle of 0.6 units",
         [](hud_record& r) { r.hud_mode = 3; r.mrm_circle_on = 1; },
         {{373, 135}, {265, 135}, {319, 81}, {319, 189}}, {{319, 135}, {374, 135}}},
        {"bomb pipper with its fall line from the flight-path symbol",
         [](hud_record& r) {
             r.hud_mode = 5;
             r.ccip_on = 1;
             r.ccip_y = -0.5f;
             r.velocity_vector_y = 0.2f;
         },
         {{319, 170}, {319, 140}, {319, 120}}, {{319, 110}}},
        {"computed release: a steering line through the window and its bar",
         [](hud_record& r) {
             r.hud_mode = 5;
             r.ccrp_on = 1;
             r.ccrp_x = 0.5f;
             r.ccrp_y = 0.5f;
         },
         {{373, 46}, {373, 225}, {370, 90}, {376, 92}, {376, 90}}, {{369, 91}, {377, 91}}},
        {"release cue: a bar with two ends turned up",
         [](hud_record& r) {
             r.hud_mode = 5;
             r.release_cue_on = 1;
             r.release_cue_y = -0.5f;
         },
         {{313, 181}, {325, 181}, {313, 178}, {325, 178}}, {{319, 180}, {313, 177}}},
    };
    for (const mode_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(screen_back_buffer, BACKGROUND, SCREEN_BUFFER_SIZE);
        // Each case starts from a zeroed record with only the display on, so earlier cases leave
        // nothing behind.
        rec = {};
        rec.hud_on = 1;
        c.set(rec);
        do_hud();
        for (auto [x, y] : c.lit) EXPECT_EQ(at(x, y), HUD_COLOUR) << x << ", " << y;
        for (auto [x, y] : c.dark) EXPECT_NE(at(x, y), HUD_COLOUR) << x << ", " << y;
    }
}

TEST_F(HudFrame, GunSymbolsNeedTheirExactEnables) {
    struct quiet_case {
        const char* name;
        void (*set)(hud_record&);
    };
    const quiet_case cases[] = {
        {"lead scale turned beyond its quarter", [](hud_record& r) { r.gun_no_target = 1; r.funnel_roll = 100.0f; }},
        {"funnel enable 2", [](hud_record& r) {
             r.gun_funnel_on = 2;
             for (int k = 0; k < 6; ++k) r.funnel_left[k] = {-0.5f, 0.1f * static_cast<float>(k)};
         }},
        {"impact circle enable 2", [](hud_record& r) { r.impact_circle_on = 2; }},
        {"fall line without the pipper", [](hud_record& r) { r.hud_mode = 5; r.velocity_vector_y = 0.2f; r.ccip_y = -0.5f; }},
        {"a heading tape placed nowhere", [](hud_record& r) { r.hud_mode = 0; r.heading_tape_on = 1; }},
    };
    for (const quiet_case& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(screen_back_buffer, BACKGROUND, SCREEN_BUFFER_SIZE);
        rec = {};
        rec.hud_on = 1;
        rec.hud_mode = 4;
        c.set(rec);
        do_hud();
        // A zero count shows that these enables and conditions draw nothing.
        EXPECT_EQ(count_in_back_buffer(HUD_COLOUR), 0);
    }
}

}  // namespace
