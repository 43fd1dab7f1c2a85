// The head-up display's shared drawing state: the window, the font and pictures, the tables, and
// the small helpers every painter uses to place points and text.
#include "cockpit/hud/hud_painters.h"

#include "view/vo.h"

#include <cstring>

// The window starts at the cockpit place, so the centre starts at 212 + 107 = 319 and 225 - 90 =
// 135.
int32_t hud_window_left = HUD_WINDOW_LEFT, hud_window_bottom = HUD_COCKPIT_BOTTOM;
int32_t hud_centre_x = HUD_WINDOW_LEFT + HUD_CENTRE_DX, hud_centre_y = HUD_COCKPIT_BOTTOM - HUD_CENTRE_DY;
float hud_heading_scale = HUD_HEADING_SCALE, hud_pitch_scale = HUD_PITCH_SCALE;
glyph_strip_font hud_font{};
std::array<sprite_record, HUD_PICTURE_COUNT> hud_pictures{};

// Listed in hud_picture_index order; hud_init copies each name into the sprite record of the same
// index before loading it.
const std::array<const char*, HUD_PICTURE_COUNT> hud_picture_names{
    "cd:cockpit\\hudfnt8.bmp",  "cd:cockpit\\Hudvvtpg.bmp", "cd:cockpit\\hudsptpg.bmp", "cd:cockpit\\aoadown.lbm",
    "cd:cockpit\\aoaup.lbm",    "cd:cockpit\\aoazero.lbm",  "cd:cockpit\\nws.lbm",      "cd:cockpit\\maoadown.bmp",
    "cd:cockpit\\maoaup.bmp",   "cd:cockpit\\maoazero.bmp", "cd:cockpit\\mnws.bmp",     "cd:cockpit\\hudwarn.bmp"};

// Indexed by mode number, in the same order as hud_mode_table: entry 4 here matches the air-to-air
// gun painter.
const std::array<const char*, HUD_MODE_COUNT> hud_mode_names{"NAV", "ILS", "SRM", "MRM", "EEGS",
                                                             "CCIP", "EO", "ARM", "STRF"};
const std::array<const char*, HUD_STORE_NAME_COUNT> hud_store_names{
    "XXX", "A9", "A120", "AGM65", "AGM88", "GBU10", "MK82", "MK84", "MK20", "CBU72", "B61", "M61"};

// Every 15 degrees of bank from -75 to 75, from radius 20 to radius 25.
const std::array<hud_roll_tick, HUD_ROLL_TICKS> hud_roll_ticks{{{-19, 5, -24, 7},
                                                                 {-17, 10, -22, 13},
                                                                 {-14, 14, -18, 18},
                                                                 {-10, 17, -13, 22},
                                                                 {-5, 19, -7, 24},
                                                                 {0, 20, 0, 25},
                                                                 {5, 19, 7, 24},
                                                                 {10, 17, 13, 22},
                                                                 {14, 14, 18, 18},
                                                                 {17, 10, 22, 13},
                                                                 {19, 5, 24, 7}}};

// A horizontal needle 32 units long with five cross ticks at x = -16, -8, 0, 8 and 16. The end
// ticks span 8 units and the inner ones span 4.
const std::array<hud_point, HUD_NEEDLE_POINTS> hud_glide_slope_needle{{{-16, 0},
                                                                        {16, 0},
                                                                        {-16, -4},
                                                                        {-16, 4},
                                                                        {-8, -2},
                                                                        {-8, 2},
                                                                        {0, -2},
                                                                        {0, 2},
                                                                        {8, -2},
                                                                        {8, 2},
                                                                        {16, -4},
                                                                        {16, 4}}};
// The glide-slope needle turned upright: the same lengths, with the needle along y and the ticks
// across it.
const std::array<hud_point, HUD_NEEDLE_POINTS> hud_localizer_needle{{{0, -16},
                                                                      {0, 16},
                                                                      {-4, -16},
                                                                      {4, -16},
                                                                      {-2, -8},
                                                                      {2, -8},
                                                                      {-2, 0},
                                                                      {2, 0},
                                                                      {-2, 8},
                                                                      {2, 8},
                                                                      {-4, 16},
                                                                      {4, 16}}};
// The tip sits at the origin and the base lies 6 units to the right, spanning y = -4 to 4.
const std::array<hud_point, HUD_ARROW_POINTS> hud_aspect_shape{{{0, 0}, {6, 4}, {6, -4}}};

// Every painter reads the centre, so it must move with the corner; this is the only place where
// both change together.
void hud_place_window(int left, int bottom) {
    hud_window_left = left;
    hud_window_bottom = bottom;
    hud_centre_x = left + HUD_CENTRE_DX;
    hud_centre_y = bottom - HUD_CENTRE_DY;
}

// Columns left to left + 215 and rows bottom - 179 to bottom, inclusive. At the cockpit place this
// is columns 212 to 427 and rows 46 to 225.
screen_rect hud_window_clip() {
    return {hud_window_left, hud_window_left + HUD_CLEARED_WIDTH - 1, hud_window_bottom - HUD_CLEARED_HEIGHT + 1,
            hud_window_bottom};
}

// For u, -1 maps to column left and 1 maps to trunc(214.5) = left + 214. For v, 1 maps to
// trunc(-180 + 1.0) = bottom - 179, the top row of the clip, because the two 0.5 terms add a whole
// pixel before truncation.
hud_pixel hud_point_pixel(float u, float v) {
    return {hud_window_left + hud_trunc((u + 1.0f) * 107.0f + 0.5f),
            hud_window_bottom + hud_trunc(-(v + 1.0f) * 90.0f + 0.5f + 0.5f)};
}

const hud_record& hud_values() {
    // The painters run only while the flight view has its records; an empty record keeps a
    // stray call from reading through a null pointer.
    static const hud_record none{};
    return display_pointer_table.hud != nullptr ? *display_pointer_table.hud : none;
}

void hud_draw_text(int x, int y, const char* text) {
    // A one-item list: the null link ends text_list_draw after this text.
    const text_item item{x, y, text, nullptr};
    text_list_draw(&item, hud_font);
}

void hud_menu_highlight(int width, int left, int bottom, const glyph_strip_font& font, const menu_line& line,
                        thick_box_record* box) {
    const int w = font.glyph_width, h = font.glyph_height;
    // The line's x is turned into a column offset by the same 107-pixels-per-unit scale, and half
    // the text width is subtracted. For example, x 0 with width 10 gives 107 - 5w.
    const int p = hud_trunc((line.x + 1.0f) * 107.0f) - width * w / 2;
    // For example, y 0 gives trunc(-89.5) = -89, toward zero. Half a glyph height is then added,
    // so e is the row below the glyphs.
    const int e = hud_trunc((line.y - 1.0f) * 90.0f + 0.5f) + h / 2;
    box->x0 = left + p - 1;
    box->x1 = left + p + width * w + 1;
    // y0 lies one row above e and y1 lies a full glyph height above y0, so the box rises from y0
    // to y1 with one pixel to spare on the left and right.
    box->y0 = bottom + e - 1;
    box->y1 = bottom + e - h - 1;
    box->thickness = 1;
    box->colour = HUD_COLOUR;
}
