// The second, monochrome monitor: its driver, and the six pages it can show.
#pragma once

#include "sim/os_public.h"

#include <array>
#include <cstdint>

constexpr int MONO_W = 720;
constexpr int MONO_H = 348;
constexpr int MONO_ROW_BYTES = 90;
constexpr int MONO_BANK_BYTES = 8192;
constexpr int MONO_PAGE_BYTES = 32768;
constexpr uint32_t MONO_PAGE_ADDRESS[2] = {0xB0000, 0xB8000};
constexpr uint16_t MONO_PORT_CRTC_INDEX = 0x3B4;
constexpr uint16_t MONO_PORT_CRTC_DATA = 0x3B5;
constexpr uint16_t MONO_PORT_MODE = 0x3B8;
constexpr uint16_t MONO_PORT_CONFIG = 0x3BF;
// The CRT controller's registers 0 to 15 for the 720 by 348 graphics mode.
constexpr uint8_t MONO_CRTC_GRAPHICS[16] = {0x38, 0x2D, 0x30, 0x08, 0x5A, 0x00, 0x57, 0x57,
                                            0x02, 0x03, 0, 0, 0, 0, 0, 0};
constexpr int MONO_CELL = 10;   // characters stand this many pixels apart
constexpr int MONO_REFRESH_FRAMES = 3;

// The driver's words, kept with visual output's saved view block. A page is named by its
// address (0xB0000 or 0xB8000) so the block holds numbers only.
constexpr int MONO_STATE_WORDS = 6;
enum mono_state_word : int {
    MONO_PRESENT = 0,        // 1 when the probe found the card
    MONO_SWITCHED_ON = 1,    // 1 when the probe found the card
    MONO_SHOWN_PAGE = 2,     // 0 or 1
    MONO_DRAWN_PAGE = 3,     // the other one
    MONO_DRAWN_ADDRESS = 4,  // the drawn page's address
    MONO_COUNTDOWN = 5,      // visual output's frames to the next refresh
};
extern std::array<int32_t, MONO_STATE_WORDS> mono_state;

// One byte for every byte of both pages: 1 when set-mode drawing put bits there since the last
// erase, so the next drawing on that page erases only those.
constexpr int MONO_DIRTY_BYTES = 2 * MONO_PAGE_BYTES;
extern std::array<uint8_t, MONO_DIRTY_BYTES> mono_dirty_map;

// Drawing modes. Only set mode flags what it draws for the next erase.
constexpr int MONO_CLEAR = 0;
constexpr int MONO_SET = 1;
constexpr int MONO_INVERT = -1;
constexpr int MONO_REPLACE = 2;   // bitmaps only: both page bytes take the bitmap's bits

// Entry k = 16384 sin(k x 90 / 256 degrees), rounded.
constexpr int MONO_SINE_ENTRIES = 257;
extern const std::array<int32_t, MONO_SINE_ENTRIES> mono_sine_table;

struct mono_point {
    int32_t x;
    int32_t y;
};
constexpr int MONO_ELLIPSE_POINTS_MAX = 1025;
using mono_ellipse = std::array<mono_point, MONO_ELLIPSE_POINTS_MAX>;

// Probes the card and, when it answers, sets the graphics mode with both pages cleared, page 0
// shown and page 1 drawn. Without it the present words are 0 and everything below does nothing.
void mono_init();
// Shows page p (0 or 1) and draws into the other.
void mono_select_page(int page);
void mono_flip();
// Zeroes page i (0 = 0xB0000, any other 0xB8000).
void mono_clear_page(int page);
// Zeroes the bytes of page i that set-mode drawing flagged, and their flags.
void mono_erase_dirty(int page);

// The primitives draw into the drawn page and clip to 720 by 348: nothing lands outside.
void mono_plot(int x, int y, int mode);
// Every pixel from one end to the other, both included.
void mono_line(int x0, int y0, int x1, int y1, int mode);
// A bitmap of `rows` rows of `width_bytes` bytes, leftmost pixel in the top bit, top-left at (x, y).
void mono_blit(int width_bytes, int rows, const uint8_t* bits, int x, int y, int mode);
// An 8 by 8 glyph at (x, y); set mode clears the cell first.
void mono_char(int x, int y, int mode, char c);
// Characters 10 pixels apart: to the right when direction is 0, downward when it is 1.
void mono_text(int x, int y, int direction, const char* text, int mode);
// Fills points with an ellipse around (cx, cy) and returns n; points 0 to n hold it, point n
// repeating point 0. n is a power of two from 32 to 1024 that grows with the radii.
int mono_ellipse_points(mono_ellipse& points, int cx, int cy, int rx, int ry);

// The glyph of a character, eight rows of eight pixels; an empty one for characters the font lacks.
const uint8_t* mono_glyph(char c);

// The pages, chosen by visual output's `vo_mono_page`. Each draws the whole page in the given
// mode (the refresh uses set mode so everything is erased next time) and returns at once
// without a card.
constexpr int MONO_PAGE_COUNT = 6;
enum mono_page_number : int {
    MONO_PAGE_VIEW = 0,
    MONO_PAGE_RADAR = 1,
    MONO_PAGE_JTIDS = 2,
    MONO_PAGE_STORES = 3,
    MONO_PAGE_NAV = 4,
    MONO_PAGE_DAMAGE = 5,
};
// VIEW: what the main view shows and the entity it follows, from visual output's view state;
// titled "OFF", and nothing more, while its information is switched off.
void mono_page_view(int mode);
void mono_page_stores(const stores_record& stores, int mode);
void mono_page_nav(const nav_record& nav, int mode);
void mono_page_damage(const damage_record& damage, int mode);
void mono_page_jtids(const map_record& map, int mode);
void mono_page_radar(const radar_record& radar, int mode);
