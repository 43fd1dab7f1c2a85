// The head-up display's painters and the drawing state they share with the display's frame: the
// window, its font and pictures, the symbol tables, and every flight, weapon and approach symbol.
// Each painter reads the ownship's hud_record through the display pointer table, draws in the
// head-up display colour into the current draw target, and leaves the clip rectangle as it was.
#pragma once

#include "cockpit/bitmap_text.h"
#include "frame/draw.h"
#include "frame/screen.h"
#include "frame/sprite.h"
#include "sim/os_public.h"

#include <array>
#include <cstdint>

constexpr int HUD_COLOUR = 223;
// The number the head-up display's fatal errors carry (class Quo).
constexpr int32_t HUD_ERROR_NUMBER = 202;
// The window's size in pixels; the frame clears (and the painters clip to) one column and one
// row less, so nothing is drawn where the next frame's clear would not reach.
constexpr int HUD_WINDOW_WIDTH = 217, HUD_WINDOW_HEIGHT = 181;
constexpr int HUD_CLEARED_WIDTH = 216, HUD_CLEARED_HEIGHT = 180;
// Where the window's lower-left corner sits: in the cockpit view, and lower in the HUD view.
constexpr int HUD_WINDOW_LEFT = 212;
constexpr int HUD_COCKPIT_BOTTOM = 225, HUD_VIEW_BOTTOM = 465;
constexpr int HUD_CENTRE_DX = 107, HUD_CENTRE_DY = 90;

constexpr float HUD_HEADING_SCALE = 3.3f;   // pixels per degree of heading
// Pixels per degree of pitch: the ladder's rungs stand where the flight view draws their
// elevations, whose scale near the boresight is the symbol projection's 3.5756 units (of 90
// pixels) per unit of tangent. Six pixels a degree put the 10-degree rungs 4 pixels off the world.
constexpr float HUD_PITCH_SCALE = 90.0f * 3.5756f * 3.14159265f / 180.0f;

constexpr int HUD_MODE_COUNT = 9;
constexpr int HUD_STORE_NAME_COUNT = 12;
constexpr int HUD_ROLL_TICKS = 11;
constexpr int HUD_NEEDLE_POINTS = 12;
constexpr int HUD_ARROW_POINTS = 3;
// A painter's own text buffer: the longest readout ("%#3.1f" of a huge range) fits with room.
constexpr int HUD_TEXT_SIZE = 64;

// The pictures loaded at the display's start, in this order.
enum hud_picture_index : int {
    HUD_PICTURE_FONT = 0,        // hudfnt8: the glyph strip, with the flight-path symbol
    HUD_PICTURE_VVI = 1,         // Hudvvtpg: the vertical-velocity scale
    HUD_PICTURE_TAPE = 2,        // hudsptpg: the strip of the speed and altitude tapes
    HUD_PICTURE_AOA_DOWN_LIT = 3,
    HUD_PICTURE_AOA_UP_LIT = 4,
    HUD_PICTURE_AOA_ZERO_LIT = 5,
    HUD_PICTURE_NWS_LIT = 6,
    HUD_PICTURE_AOA_DOWN_DARK = 7,
    HUD_PICTURE_AOA_UP_DARK = 8,
    HUD_PICTURE_AOA_ZERO_DARK = 9,
    HUD_PICTURE_NWS_DARK = 10,
    HUD_PICTURE_GEAR_WARNING = 11,
    HUD_PICTURE_COUNT = 12
};

// The flight-path symbol inside the font strip: columns 322 to 334, centred on its pixel (6, 5).
constexpr int HUD_FPM_COLUMN = 322, HUD_FPM_WIDTH = 13;
constexpr int HUD_FPM_CENTRE_X = 6, HUD_FPM_CENTRE_Y = 5;

// ---- State shared by the frame (which places the window, loads the pictures and fills the
// font at start) and the painters ----
extern int32_t hud_window_left, hud_window_bottom;
extern int32_t hud_centre_x, hud_centre_y;
extern float hud_heading_scale, hud_pitch_scale;
extern glyph_strip_font hud_font;
extern std::array<sprite_record, HUD_PICTURE_COUNT> hud_pictures;

// The picture file names in hud_pictures order.
extern const std::array<const char*, HUD_PICTURE_COUNT> hud_picture_names;

// ---- Tables ----
extern const std::array<const char*, HUD_MODE_COUNT> hud_mode_names;
extern const std::array<const char*, HUD_STORE_NAME_COUNT> hud_store_names;

// One tick of the bank scale: offsets from the scale's centre, inner end then outer end.
struct hud_roll_tick {
    int8_t inner_x, inner_y, outer_x, outer_y;
};
extern const std::array<hud_roll_tick, HUD_ROLL_TICKS> hud_roll_ticks;

// A needle: point 0 to point 1 is the needle, each further pair one of its cross ticks.
extern const std::array<hud_point, HUD_NEEDLE_POINTS> hud_glide_slope_needle;
extern const std::array<hud_point, HUD_NEEDLE_POINTS> hud_localizer_needle;
// The aspect arrow: its tip, then the two corners of its base.
extern const std::array<hud_point, HUD_ARROW_POINTS> hud_aspect_shape;

// Truncation toward zero of a coordinate, held to a range every line routine can take: a record
// value that is huge or not a number must not become an undefined conversion.
inline int hud_trunc(double v) {
    if (!(v == v)) return 0;
    return static_cast<int>(v < -1.0e8 ? -1.0e8 : (v > 1.0e8 ? 1.0e8 : v));
}

// ---- The window ----
struct hud_pixel {
    int32_t x, y;
};
// Puts the window's lower-left corner at (left, bottom) and its centre with it.
void hud_place_window(int left, int bottom);
// The area the frame clears and the painters may draw in, as a clip rectangle.
screen_rect hud_window_clip();
// The pixel of a point in HUD units (u right, v up, -1 to 1 across the window).
hud_pixel hud_point_pixel(float u, float v);
// The values every painter reads: the ownship's record behind the display pointer table.
const hud_record& hud_values();

// Text in the HUD font with its top-left corner at (x, y).
void hud_draw_text(int x, int y, const char* text);
// The box around a menu line (or any hud_text line) of width characters: one pixel outside the
// glyphs, for draw_thick_box.
void hud_menu_highlight(int width, int left, int bottom, const glyph_strip_font& font, const menu_line& line,
                        thick_box_record* box);

// ---- Flight symbols ----
void hud_heading_tape();
void hud_pitch_ladder();
void hud_rung_solid(int x1, int y1, int x2, int y2);
void hud_rung_dashed(int x1, int y1, int x2, int y2);
void hud_ladder_tips(float c, float n, int x1, int y1, int x2, int y2, int direction, int length, int colour);
void hud_flight_path_symbol();
void hud_roll_scale();
void hud_speed_tape();
void hud_alt_tape();
void hud_vvi_scale();
void hud_breakaway_cross();
void hud_readouts();
void hud_mode_name();
void hud_store_readout();
void hud_steer_readout();
void hud_time_readout();
void hud_range_readout();
void hud_closure_readout();
void hud_ground_elev_readout();
void hud_radar_alt_readout();

// ---- Weapon and approach symbols ----
void hud_designator();
void hud_ccip_pipper();
void hud_ils_needles();
void hud_launch_zone();
void hud_srm_reticle();
void hud_target_diamond();
void hud_eo_cross();
void hud_aspect_arrow(int dx, int dy, int radius);
// result = (x m0 + y m3 + m6, x m1 + y m4 + m7): a turn and a move in one matrix.
void hud_transform_point(const float matrix[8], const hud_point& point, hud_point* result);
