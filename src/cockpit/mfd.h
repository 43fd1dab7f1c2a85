// The multi-function displays: the frame around the pages (where and at which size each display
// shows, whether a page must be drawn, the blank face), the change-detection copies, fonts and
// pictures, and the free text written onto a display.
#pragma once

#include "frame/glyph_text.h"
// The view's panel choice sets the display layout (cockpit_layout) the displays draw to.
#include "view/view.h"

#include <array>
#include <cstdint>

// Page bytes; the TV (6) and map (7) pages are named with the view (view/view.h).
constexpr uint8_t MFD_PAGE_BLANK = 0;
constexpr uint8_t MFD_PAGE_RADAR = 1;
constexpr uint8_t MFD_PAGE_JTIDS = 2;
constexpr uint8_t MFD_PAGE_STORES = 3;
constexpr uint8_t MFD_PAGE_NAV = 4;
constexpr uint8_t MFD_PAGE_DAMAGE = 5;
constexpr uint8_t MFD_PAGE_MENU = 100;
constexpr uint8_t MFD_PAGE_TEXT = 101;

constexpr int MFD_SMALL_SIDE = 140;
constexpr int MFD_LARGE_SIDE = 480;
constexpr int MFD_FACE_COLOUR = 215;
constexpr int MFD_LEFT = 0, MFD_RIGHT = 1, MFD_LARGE = 2;
constexpr int32_t MFD_LEFT_START_PAGE = 777, MFD_RIGHT_START_PAGE = 666, MFD_START_REDRAW = 666;
constexpr int32_t MFD_FORCED_PAGE = 999;
constexpr int MFD_LEFT_REDRAW_FLAG = 9, MFD_RIGHT_REDRAW_FLAG = 11, MFD_LARGE_REDRAW_FLAG = 46;

constexpr int MFD_RECORD_COPY_COUNT = 6;
// Bytes of each page's change-detection copy, by page number (0 has none): radar, map, stores,
// navigation, damage.
constexpr int MFD_RECORD_COPY_SIZE[MFD_RECORD_COPY_COUNT] = {0, 1020, 208, 96, 356, 15};

// The widest line write_mfd_text puts on a display.
constexpr int MFD_TEXT_LINE_CHARS = 20;

struct mfd_point {
    int32_t x, y;
};

extern std::array<mfd_point, 2> mfd_origin;
extern uint8_t mfd_last_view;
extern std::array<int32_t, 2> mfd_last_page;
extern int32_t mfd_last_layout;
extern int32_t mfd_redraw_request;
extern uint8_t* mfd_record_copy[MFD_RECORD_COPY_COUNT];
extern uint8_t* mfd_background;
extern uint8_t* mfd_map_picture;
extern glyph_strip_font mfd_font_small, mfd_font_medium, mfd_font_large;

// What the frame asks of the flight loop above it: the loop's state (1 resuming, 2 flying, 25
// restarting, ...), read at every call. Until it is handed down the state reads as flying.
struct mfd_hooks {
    int32_t (*flight_state)();
};
void mfd_set_hooks(const mfd_hooks& hooks);
// Hands the frame's drawing the display layout its MFD variants read.
void mfd_register_draw_hooks();

// The painters draw_mfd_page hands a page to, in a table so that a check can watch which runs
// with which fonts. The map page composes the 140-pixel picture around a position (feet) and
// scales it to 480 pixels into an image whose rows are 640 bytes apart.
struct mfd_page_painter_table {
    void (*radar)(int x, int y, const glyph_strip_font& small_font, const glyph_strip_font& large_font);
    void (*jtids)(int x, int y, const glyph_strip_font& small_font, const glyph_strip_font& large_font);
    void (*stores)(int x, int y, const glyph_strip_font& font);
    void (*nav)(int x, int y, const glyph_strip_font& font);
    void (*damage)(int x, int y, const glyph_strip_font& font);
    void (*tv)(int x, int y, const glyph_strip_font& font);
    void (*map_compose)(uint8_t* destination, double east, double north);
    void (*map_large)(const uint8_t* source, uint8_t* destination);
};
extern mfd_page_painter_table mfd_page_painters;

// Flight start, and again on every restart after mfd_free_workspaces.
void InitQuo();
void mfd_free_workspaces();
// The display fonts and pictures, loaded when the cockpit opens, right after the instruments
// have decoded the front panel (the blank display face is grabbed from it).
void mfd_load_fonts();
void mfd_load_pictures();

// Once a rendered frame, after the head-up display.
void draw_mfds();
// Draws one display at (x, y); non-zero when it drew, so that the caller sets the redraw flag.
int draw_mfd_page(int x, int y, int page, const glyph_strip_font& small_font, const glyph_strip_font& medium_font,
                  const glyph_strip_font& large_font);
// Sides 0 and 1 restore the blank small face, side 2 fills the large face; any other is fatal.
void clear_mfd_screens(int side, int colour);
// Shows a text on the left (0) or right (1) display, wrapped into lines of at most 20 characters.
void write_mfd_text(const char* text, int side);
