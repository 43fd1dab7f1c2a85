// The instruments and lamps below the head-up display: their pictures and backgrounds, the lamps,
// digit readouts and message window, and the dials, tapes, attitude balls and situation indicator.
#pragma once

#include "cockpit/bitmap_text.h"
#include "frame/bmp.h"

#include <array>
#include <cstdint>

constexpr int ADI_LARGE_ROWS = 61, ADI_SMALL_ROWS = 45;
constexpr int INSTRUMENT_VIEW_SHIFT = 240;
constexpr int DIGIT_GLYPH_BLANK = 45;

// Colours of the drawn instruments.
constexpr int NEEDLE_COLOUR = 212, AIRCRAFT_SYMBOL_COLOUR = 213, AUX_NEEDLE_COLOUR = 221;
constexpr int BALL_GROUND_COLOUR = 85, BALL_SKY_COLOUR = 117;

extern std::array<int32_t, ADI_LARGE_ROWS> adi_large_half_widths;
extern std::array<int32_t, ADI_SMALL_ROWS> adi_small_half_widths;
extern int32_t instrument_y_offset;
extern bmp_record instrument_white10, instrument_white8;
extern bmp_record rwr_symbol_picture;
extern glyph_strip_font rwr_symbol_font;

// The picture and background of one lamp (or of a picture drawn whole, such as a tape).
struct instrument_picture {
    int32_t slot;
    int32_t x, y;            // view-0 position
    uint8_t* background;     // grabbed under the picture, or null
};

// A rectangle of panel saved for a readout or dial to restore before it draws.
struct instrument_background {
    int32_t x, y, width, height;
    uint8_t* pixels;
};

// What each element last drew: it draws again only when its inputs differ or the panel was
// decoded anew.
struct instrument_memory {
    uint8_t master_caution, fire, stall, gear, iff, master_mode;
    uint8_t left_soi, right_soi;
    std::array<uint8_t, 4> system;   // brakes, autopilot, tacan, ecm
    uint8_t mfd_view_side;
    int32_t fuel, fuel_aux, fuel_flow, altitude, chaff, flares, steer_dist, steer_bearing, rpm, stage;
    float aoa;
    int32_t vvi;
    float hsi_heading, hsi_bearing;
    float small_pitch, small_roll, large_pitch, large_roll;
    int32_t airspeed;
};
extern instrument_memory instrument_last;

// Every last value at its start (outside the range of its input, so each element draws once).
void instruments_reset_memory();
void load_cockpit_instruments();
// Gives back what load_cockpit_instruments took, so a later load starts from nothing.
void free_cockpit_instruments();
void draw_instruments();
void draw_mfd_view_lamps();

// The dials and indicators (each checks its own inputs against instrument_last).
void draw_needle(int cx, int cy, int length, double angle, int colour);
void rotate_point(int* x, int* y, double angle);
double airspeed_needle_angle(int32_t knots);
void draw_airspeed_gauge();
void draw_altimeter();
void draw_fuel_gauge();
void draw_rpm_gauge();
void draw_aoa_tape();
void draw_vvi_tape();
void draw_hsi();
// The card's letters turned by the card angle (radians), and the course arrow with its deviation bar.
void draw_hsi_letter_n(double card);
void draw_hsi_letter_e(double card);
void draw_hsi_letter_s(double card);
void draw_hsi_letter_w(double card);
void draw_hsi_course(float bearing, double card, float deviation);
void draw_adi();
void draw_large_adi();
void draw_ils_needles();
// The ILS needles as the instrument draws them, from -1 to 1, out of the head-up display's scale.
float ils_localizer_deflection(float needle);
float ils_glide_slope_deflection(float needle);
// A reading as the instruments take it: NaN and infinities read 0.
float instrument_reading(float value);

// Pictures the gauges draw from, and the backgrounds they restore (filled by load_cockpit_instruments).
enum instrument_rect : int {
    RECT_FUEL_GAUGE, RECT_CHAFF, RECT_FLARES, RECT_STEER_DIST, RECT_STEER_BEARING, RECT_RPM, RECT_STAGE, RECT_HSI,
    RECT_MESSAGE, RECT_FUEL_FLOW, RECT_AIRSPEED, RECT_ALTIMETER, RECT_RWR, RECT_COUNT
};
extern std::array<instrument_background, RECT_COUNT> instrument_rects;
extern int32_t aoa_tape_slot, vvi_tape_slot, adi_yellow_slot, adi_blue_slot;
void restore_instrument_rect(instrument_rect rect, int y_offset);
