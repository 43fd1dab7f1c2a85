// The drawn instruments: needle dials, the two tapes, the attitude balls with the ILS needles and
// the horizontal situation indicator, each redrawn over its saved background when its inputs change.
#include "cockpit/instruments.h"

#include "frame/draw.h"
#include "frame/font.h"
#include "frame/image.h"
#include "frame/screen.h"
#include "view/overlay.h"
#include "view/view.h"
#include "view/vo.h"

#include <algorithm>
#include <cmath>

namespace {

// DEG is π/180 rounded to six figures, so angles from it differ slightly from those built on PI.
constexpr double PI = 3.14159265358979323846;
constexpr double DEG = 0.0174533;
// The rows of a tape window; a tape picture shorter than this shows all its rows.
constexpr int TAPE_ROWS = 70;
// A needle reading of ±0.15 is full deflection; the glide slope is centred on -0.3864, so a
// reading of -0.2364 deflects fully upward.
constexpr float ILS_FULL_SCALE = 0.15f, ILS_GLIDE_CENTRE = -0.3864f;

// Dereferences the display table's instrument pointer unchecked, so it must be set before any
// gauge draws.
const instrument_record& record() { return *display_pointer_table.instrument; }
// While the panel flag is set, every gauge draws even when its inputs match the last drawn values.
bool redraw_all() { return panel_redrawn_flag != 0; }
// Each gauge marks its own redraw flag index after drawing, e.g. 18 for the airspeed dial, 40 for
// the HSI.
void set_flag(int flag) { cockpit_redraw_flags[static_cast<size_t>(flag)] = 1; }

// The ±1e6 clamp keeps the truncated value inside int before the cast.
int chop(double v) { return static_cast<int>(std::trunc(std::clamp(v, -1.0e6, 1.0e6))); }

// The point at distance `length` along `angle` from (cx, cy), y up on the dial.
void polar(int cx, int cy, double length, double angle, int* x, int* y) {
    *x = cx + chop(length * std::cos(angle));
    *y = cy - chop(length * std::sin(angle));
}

// A tick or shaft along one angle, from radius `from` to radius `to` about the centre.
void radial_line(int cx, int cy, double from, double to, double angle, int colour) {
    int x0, y0, x1, y1;
    polar(cx, cy, from, angle, &x0, &y0);
    polar(cx, cy, to, angle, &x1, &y1);
    draw_line(x0, y0, x1, y1, colour);
}

// Points are relative to the HSI centre (321, 425) with y up; each is turned by the card angle and
// joined to the one before, so the first only starts the line.
void draw_polyline(const int (*points)[2], int count, double angle, int colour) {
    int px = 0, py = 0;
    for (int i = 0; i < count; ++i) {
        int x = points[i][0], y = points[i][1];
        rotate_point(&x, &y, angle);
        if (i > 0) draw_line(321 + px, 425 - py, 321 + x, 425 - y, colour);
        px = x;
        py = y;
    }
}

// Copies rows of a tape picture into its window, the first row kept inside the picture.
void draw_tape(int slot, int x, int y, int first_row) {
    // A missing or empty picture draws nothing; with a 500-row picture, a first row of 480 is
    // clamped to 430 so all 70 rows stay inside.
    const uint8_t* pixels = image_get_pixels(slot);
    const int w = image_get_width(slot), h = image_get_height(slot);
    if (pixels == nullptr || h <= 0) return;
    const int rows = std::min(TAPE_ROWS, h);
    first_row = std::clamp(first_row, 0, h - rows);
    screen_blit(x, y, pixels, 0, first_row, w, rows, w, -1);
}

// half_widths holds 2 × radius + 1 entries, the ball's half width on each row from the top.
struct ball_style {
    int centre_x, top, radius;
    const int32_t* half_widths;
    // Fills one span of a row (x0 to x1 inclusive) on the sky or the ground side.
    void (*span)(int x0, int x1, int y, int row, bool left_side, bool swap);
};

// The horizon across a ball of rows: the part left of the horizon line and the part right of it.
void fill_ball(const ball_style& b, float pitch_in, float roll, int y_offset) {
    // Rolls within 0.001 of 0 or ±180 snap there, so a nearly level horizon takes the level branch
    // rather than a huge cotangent slope.
    float r = roll;
    if ((r > 0.0f && r <= 0.001f) || (r < 0.0f && r >= -0.001f)) r = 0.0f;
    else if (r >= 179.999f && r < 180.0f) r = 180.0f;
    else if (r > -180.0f && r <= -179.999f) r = -180.0f;
    double p = pitch_in;
    // Past 90 degrees of roll the ball is upside down, so pitch moves the horizon the other way.
    if (r > 90.0f || r < -90.0f) p = -p;
    const double rr = r * DEG;
    const double s = std::sin(rr);
    // k is -cot(roll), the horizon's column shift per row; at roll 0 or 180 it is unused because
    // the level branch draws.
    const double k = s == 0.0 ? 0.0 : -std::cos(rr) / s;
    // The horizon's row offset from the centre: pitch 30 on the small ball of radius 22 gives 11.
    const int f = chop(std::sin(p * DEG) * b.radius);
    // Sky and ground trade sides of the horizon line for negative rolls and for 180.
    const bool swap = r < 0.0f || r >= 180.0f;
    const bool level = r == 0.0f || r == 180.0f || r == -180.0f;
    const int rows = 2 * b.radius + 1;
    for (int i = 0; i < rows; ++i) {
        const int w = b.half_widths[i];
        const int y = b.top + i - y_offset;
        const int x0 = b.centre_x - w, x1 = b.centre_x + w;
        if (level) {
            // With radius 22 and f = 11, rows 34 and down are below the horizon and take the right
            // side's colour, rows 0 to 33 the left side's.
            const bool below = b.top + b.radius + f < b.top + i;
            b.span(x0, x1, y, i, !below, swap);
            continue;
        }
        // The horizon's column on this row; wholly left of the row gives all right side, wholly
        // right gives all left side, otherwise the row splits at o, which both spans draw.
        const int o = chop(b.centre_x + (i - f - b.radius) * k);
        if (o < x0) b.span(x0, x1, y, i, false, swap);
        else if (o > x1) b.span(x0, x1, y, i, true, swap);
        else {
            b.span(x0, o, y, i, true, swap);
            b.span(o, x1, y, i, false, swap);
        }
    }
}

// Flat sky and ground colours for the small ball; the row index is not needed.
void small_span(int x0, int x1, int y, int, bool left_side, bool swap) {
    const int left = swap ? BALL_GROUND_COLOUR : BALL_SKY_COLOUR;
    const int right = swap ? BALL_SKY_COLOUR : BALL_GROUND_COLOUR;
    draw_hspan(x0, x1, y, left_side ? left : right);
}

// Copies one pixel row of the blue or yellow picture, whose left edge sits at x 290; an unloaded
// picture (negative slot) leaves the span undrawn.
void large_span(int x0, int x1, int y, int row, bool left_side, bool swap) {
    const int left = swap ? adi_yellow_slot : adi_blue_slot;
    const int right = swap ? adi_blue_slot : adi_yellow_slot;
    const int slot = left_side ? left : right;
    if (slot < 0) return;
    const uint8_t* pixels = image_get_pixels(slot);
    const int w = image_get_width(slot), h = image_get_height(slot);
    constexpr int PICTURE_X = 290;
    // The span keeps to the picture's columns and rows.
    const int a = std::max(x0, PICTURE_X), b = std::min(x1, PICTURE_X + w - 1);
    if (pixels == nullptr || a > b || row < 0 || row >= h) return;
    screen_blit(a, y, pixels, a - PICTURE_X, row, b - a + 1, 1, w, -1);
}

// Small aircraft symbol: two wing bars joined by a four-segment zigzag two rows deep.
void aircraft_symbol_small(int y) {
    draw_hspan(472, 477, y, AIRCRAFT_SYMBOL_COLOUR);
    const int zig[5][2] = {{477, y}, {480, y + 2}, {482, y}, {484, y + 2}, {487, y}};
    for (int i = 0; i < 4; ++i) draw_line(zig[i][0], zig[i][1], zig[i + 1][0], zig[i + 1][1], AIRCRAFT_SYMBOL_COLOUR);
    draw_hspan(487, 492, y, AIRCRAFT_SYMBOL_COLOUR);
}

// The large ball's symbol, fixed on row 303 through the large ball's centre column 320.
void aircraft_symbol_large() {
    draw_hspan(300, 310, 303, AIRCRAFT_SYMBOL_COLOUR);
    const int zig[5][2] = {{310, 303}, {315, 308}, {320, 303}, {325, 308}, {330, 303}};
    for (int i = 0; i < 4; ++i) draw_line(zig[i][0], zig[i][1], zig[i + 1][0], zig[i + 1][1], AIRCRAFT_SYMBOL_COLOUR);
    draw_hspan(330, 340, 303, AIRCRAFT_SYMBOL_COLOUR);
}

// The chord that a line through (px, py) with slope m cuts from the circle of radius 29 about the
// large ball's centre; a line that misses it is not drawn.
void draw_chord(double px, double py, double m) {
    // Substituting y into the circle gives a x² + b x + c = 0; a negative discriminant means the
    // line misses, and the two roots are the chord's ends.
    constexpr double CX = 320.0, CY = 303.0, R = 29.0;
    // Points (x, py + m (x - px)); solve |(x, y) - centre| = R.
    const double dy0 = py - m * px - CY;
    const double a = 1.0 + m * m, b = 2.0 * (m * dy0 - CX), c = CX * CX + dy0 * dy0 - R * R;
    const double disc = b * b - 4.0 * a * c;
    if (disc < 0.0) return;
    const double root = std::sqrt(disc);
    const double xa = (-b - root) / (2.0 * a), xb = (-b + root) / (2.0 * a);
    draw_line(chop(xa), chop(py + m * (xa - px)), chop(xb), chop(py + m * (xb - px)), NEEDLE_COLOUR);
}

// Uses radius 30, against 29 in draw_chord; columns more than 30 from 320 draw nothing, and dx =
// 18 gives a line from row 279 to 327.
void draw_vertical_chord(int x) {
    const int dx = x - 320;
    if (dx < -30 || dx > 30) return;
    const int h = chop(std::sqrt(900.0 - dx * dx));
    draw_line(x, 303 - h, x, 303 + h, NEEDLE_COLOUR);
}

// A needle of slope c / s. A level needle (wings level, the glide slope; rolled 90, the localiser)
// is drawn as its horizontal chord, not folded onto the other's vertical one, so both cues show.
void draw_ils_line(double px, double py, double s, double c, int vertical_x) {
    // A zero s makes the needle vertical; a slope of 30 or steeper is also drawn as the vertical
    // chord at vertical_x, avoiding a near-vertical quadratic.
    if (s == 0.0) {
        draw_vertical_chord(vertical_x);
        return;
    }
    const double m = c / s;
    if (std::fabs(m) >= 30.0) draw_vertical_chord(vertical_x);
    else draw_chord(px, py, m);
}

}  // namespace

// Lines from the hub and its four neighbours to one tip make the needle about three pixels wide at
// the hub, narrowing to the tip.
void draw_needle(int cx, int cy, int length, double angle, int colour) {
    int tx, ty;
    polar(cx, cy, length, angle, &tx, &ty);
    const int from[5][2] = {{cx, cy}, {cx - 1, cy}, {cx + 1, cy}, {cx, cy + 1}, {cx, cy - 1}};
    for (const auto& f : from) draw_line(f[0], f[1], tx, ty, colour);
}

// Rotates counterclockwise about the origin; adding 0.5 before truncation rounds positive results
// only, so -2.4 becomes -1.
void rotate_point(int* x, int* y, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    const double px = *x, py = *y;
    *x = chop(px * c - py * s + 0.5);
    *y = chop(px * s + py * c + 0.5);
}

// Angles on the dial, y up: 0 points straight up (π/2), 200 at -0.8727, 400 at -2.2689, 900
// reaches -3π/2, the same upward direction, and any value from 900 stays there.
double airspeed_needle_angle(int32_t v) {
    if (v < 200) return PI / 2 - v / 200.0 * 2.443461;
    if (v < 400) return -0.872665 - (v - 200) / 200.0 * 1.396263;
    if (v < 900) return -2.268928 - (v - 400) / 500.0 * 2.443461;
    return 1.5707964;
}

void draw_airspeed_gauge() {
    const instrument_record& r = record();
    // Negative airspeeds read as zero; unchanged readings skip the redraw unless the whole panel
    // is redrawn.
    const int32_t v = std::max(r.indicated_airspeed, 0);
    if (!redraw_all() && v == instrument_last.airspeed) return;
    instrument_last.airspeed = v;
    const int off = instrument_y_offset;
    restore_instrument_rect(RECT_AIRSPEED, off);
    int32_t digits[3];
    // Mach times 100, clamped to three digits: Mach 0.85 gives 85, split as 0, 8, 5, with the
    // first digit drawn apart from the other two.
    const float mach = std::clamp(instrument_reading(r.mach) * 100.0f, 0.0f, 999.0f);
    split_digits(static_cast<int32_t>(mach), 3, digits);
    blank_leading_digits(1, digits);
    if (instrument_white8.pixels != nullptr) {
        const int pitch = bmp_width(&instrument_white8);
        draw_digits(1, digits, 254, 442 - off, instrument_white8.pixels, 6, 8, pitch, 0);
        draw_digits(2, digits + 1, 264, 442 - off, instrument_white8.pixels, 6, 8, pitch, 0);
    }
    draw_needle(264, 432 - off, 30, airspeed_needle_angle(v), NEEDLE_COLOUR);
    set_flag(18);
}

void draw_altimeter() {
    const instrument_record& r = record();
    // Digits show whole hundreds (12345 shows 12300); the needle turns clockwise once per 1000, so
    // 12345 points 345/1000 of a turn round from the top.
    const int32_t alt = std::clamp(r.altitude, 0, 99999);
    if (!redraw_all() && alt == instrument_last.altitude) return;
    instrument_last.altitude = alt;
    const int off = instrument_y_offset;
    restore_instrument_rect(RECT_ALTIMETER, off);
    int32_t digits[5];
    split_digits(alt / 100 * 100, 5, digits);
    blank_leading_digits(3, digits);
    if (instrument_white8.pixels != nullptr)
        draw_digits(5, digits, 355, 429 - off, instrument_white8.pixels, 6, 8, bmp_width(&instrument_white8), 0);
    draw_needle(375, 432 - off, 30, PI / 2 - (alt % 1000) / 1000.0 * 2.0 * PI, NEEDLE_COLOUR);
    set_flag(19);
}

void draw_fuel_gauge() {
    const instrument_record& r = record();
    if (!redraw_all() && r.total_fuel == instrument_last.fuel && r.tank_fuel == instrument_last.fuel_aux) return;
    instrument_last.fuel = r.total_fuel;
    instrument_last.fuel_aux = r.tank_fuel;
    restore_instrument_rect(RECT_FUEL_GAUGE, 0);
    // Zero sits at 3.666 radians, 210 degrees, and 30000 is one clockwise turn; the tank needle is
    // drawn first, so the total needle lies on top.
    auto angle = [](int32_t q) { return 3.666239 - q / 30000.0 * 2.0 * PI; };
    draw_needle(611, 398, 20, angle(r.tank_fuel), AUX_NEEDLE_COLOUR);
    draw_needle(611, 398, 20, angle(r.total_fuel), NEEDLE_COLOUR);
    set_flag(34);
}

void draw_rpm_gauge() {
    const instrument_record& r = record();
    if (!redraw_all() && r.engine_percent == instrument_last.rpm) return;
    instrument_last.rpm = r.engine_percent;
    restore_instrument_rect(RECT_RPM, 0);
    // 120 percent is one full turn from the top; 60 percent points straight down.
    draw_needle(413, 408, 20, PI / 2 - r.engine_percent / 120.0 * 2.0 * PI, NEEDLE_COLOUR);
    set_flag(41);
}

void draw_aoa_tape() {
    const float aoa = std::clamp(instrument_reading(record().angle_of_attack), -1000.0f, 1000.0f);
    if (!redraw_all() && aoa == instrument_last.aoa) return;
    instrument_last.aoa = aoa;
    if (aoa_tape_slot < 0) return;
    // Five picture rows per unit of angle of attack, counted up from 156 rows above the picture's
    // bottom; draw_tape clamps the result into the picture.
    draw_tape(aoa_tape_slot, 222, 279, image_get_height(aoa_tape_slot) - static_cast<int>(std::trunc(aoa * 5.0f)) - 156);
    draw_hspan(222, 241, 315, NEEDLE_COLOUR);
    set_flag(35);
}

void draw_vvi_tape() {
    const int32_t v = std::clamp(record().vertical_speed, -99000, 99000);
    if (!redraw_all() && v == instrument_last.vvi) return;
    instrument_last.vvi = v;
    if (vvi_tape_slot < 0) return;
    // One row per 400 units of climb: 0 starts at row 265, 40000 at row 165.
    draw_tape(vvi_tape_slot, 404, 279, 265 - v / 400);
    draw_hspan(404, 423, 313, NEEDLE_COLOUR);
    set_flag(37);
}

void draw_hsi() {
    const instrument_record& r = record();
    const float heading = instrument_reading(r.heading), bearing = instrument_reading(r.hsi_bearing);
    if (!redraw_all() && heading == instrument_last.hsi_heading && bearing == instrument_last.hsi_bearing) return;
    instrument_last.hsi_heading = heading;
    instrument_last.hsi_bearing = bearing;
    const double d = heading * DEG;
    constexpr int CX = 321, CY = 425;
    restore_instrument_rect(RECT_HSI, 0);
    // The card's ticks reach one pixel past the saved background on the right and at the bottom;
    // drawn there, a tick would stay behind when the card turns.
    const instrument_background& back = instrument_rects[RECT_HSI];
    // The screen clip is swapped for the background rectangle while the card draws and put back
    // afterwards, so later drawing keeps the old clip.
    const screen_rect clip = screen_clip_rect;
    screen_clip_rect = {back.x, back.x + back.width - 1, back.y, back.y + back.height - 1};
    for (int k = 0; k < 6; ++k) {
        // Six steps of 30 degrees, each drawing a tick and its opposite, give twelve ticks that
        // turn with the heading.
        const double t = k * PI / 6 + d + PI / 2;
        radial_line(CX, CY, 38, 42, t, NEEDLE_COLOUR);
        radial_line(CX, CY, 38, 42, t + PI, NEEDLE_COLOUR);
    }
    draw_hsi_letter_n(d);
    draw_hsi_letter_e(d);
    draw_hsi_letter_s(d);
    draw_hsi_letter_w(d);
    draw_hsi_course(bearing, d, instrument_reading(r.hsi_deviation));
    screen_clip_rect = clip;
    set_flag(40);
}

void draw_hsi_letter_n(double card) {
    static const int N[4][2] = {{-3, 25}, {-3, 35}, {3, 25}, {3, 35}};
    draw_polyline(N, 4, card, NEEDLE_COLOUR);
}

void draw_hsi_letter_e(double card) {
    static const int E[4][2][2] = {{{25, -3}, {25, 3}}, {{25, 3}, {35, 3}}, {{30, 3}, {30, 0}}, {{35, 3}, {35, -3}}};
    for (const auto& segment : E) draw_polyline(segment, 2, card, NEEDLE_COLOUR);
}

void draw_hsi_letter_s(double card) {
    static const int S[12][2] = {{-3, -33}, {-1, -35}, {1, -35}, {3, -33}, {3, -31}, {1, -29},
                                 {-1, -29}, {-3, -27}, {-3, -25}, {-1, -23}, {1, -23}, {3, -25}};
    draw_polyline(S, 12, card, NEEDLE_COLOUR);
}

void draw_hsi_letter_w(double card) {
    static const int W[5][2] = {{-35, -5}, {-25, -2}, {-35, 0}, {-25, 2}, {-35, 5}};
    draw_polyline(W, 5, card, NEEDLE_COLOUR);
}

// The course arrow, its tail, the deviation bar and the deviation dots.
void draw_hsi_course(float bearing, double card, float deviation) {
    constexpr int CX = 321, CY = 425;
    // The course arrow's screen angle, y up: the bearing measured against the card; p is
    // perpendicular to it, across the arrow.
    const double a = PI / 2 - (bearing * DEG - card), p = a + PI / 2;
    radial_line(CX, CY, 25, 42, a, NEEDLE_COLOUR);
    int tx, ty;
    polar(CX, CY, 42, a, &tx, &ty);
    for (int side : {-1, 1}) {
        const int hx = CX + chop(35 * std::cos(a)) + chop(side * 4 * std::cos(p));
        const int hy = CY - chop(35 * std::sin(a)) - chop(side * 4 * std::sin(p));
        draw_line(tx, ty, hx, hy, NEEDLE_COLOUR);
    }
    radial_line(CX, CY, 25, 42, a + PI, NEEDLE_COLOUR);
    // Two pixels per unit of deviation, moving the bar across the arrow; the dots sit 10 and 20
    // pixels either side along p.
    const double dev = deviation * 2.0;
    const int ox = -chop(dev * std::cos(p)), oy = chop(dev * std::sin(p));
    int x0, y0, x1, y1;
    polar(CX, CY, -25, a, &x0, &y0);
    polar(CX, CY, 25, a, &x1, &y1);
    draw_line(x0 + ox, y0 + oy, x1 + ox, y1 + oy, NEEDLE_COLOUR);
    for (int k : {-20, -10, 10, 20}) {
        int x, y;
        polar(CX, CY, k, p, &x, &y);
        draw_hspan(x - 1, x + 1, y, NEEDLE_COLOUR);
        draw_line(x, y - 1, x, y + 1, NEEDLE_COLOUR);
    }
}

void draw_adi() {
    const instrument_record& r = record();
    const float pitch = std::clamp(instrument_reading(r.pitch), -90.0f, 90.0f), roll = instrument_reading(r.roll);
    if (!redraw_all() && pitch == instrument_last.small_pitch && roll == instrument_last.small_roll) return;
    instrument_last.small_pitch = pitch;
    instrument_last.small_roll = roll;
    // Small ball centred at column 482 from row 280, radius 22, its rows shifted up by the
    // instrument offset like the other gauges here.
    fill_ball({482, 280, 22, adi_small_half_widths.data(), small_span}, pitch, roll, instrument_y_offset);
    aircraft_symbol_small(302 - instrument_y_offset);
    set_flag(16);
}

void draw_large_adi() {
    const instrument_record& r = record();
    const float pitch = std::clamp(instrument_reading(r.pitch), -90.0f, 90.0f), roll = instrument_reading(r.roll);
    // With the ILS needles on, the large ball redraws every call, since the needle readings are
    // not among the compared inputs.
    if (!redraw_all() && r.ils_needles_on == 0 && pitch == instrument_last.large_pitch && roll == instrument_last.large_roll)
        return;
    instrument_last.large_pitch = pitch;
    instrument_last.large_roll = roll;
    fill_ball({320, 273, 30, adi_large_half_widths.data(), large_span}, pitch, roll, 0);
    aircraft_symbol_large();
    if (r.ils_needles_on != 0) draw_ils_needles();
    set_flag(36);
}

// A reading of 0.075 gives half deflection; anything past ±0.15 is held at full scale.
float ils_localizer_deflection(float needle) {
    return std::clamp(instrument_reading(needle) / ILS_FULL_SCALE, -1.0f, 1.0f);
}

float ils_glide_slope_deflection(float needle) {
    // The reading is taken relative to the glide-slope centre: -0.3864 gives 0, -0.3114 gives 0.5.
    return std::clamp((instrument_reading(needle) - ILS_GLIDE_CENTRE) / ILS_FULL_SCALE, -1.0f, 1.0f);
}

void draw_ils_needles() {
    const instrument_record& r = record();
    const float loc = ils_localizer_deflection(r.localizer_needle), gs = ils_glide_slope_deflection(r.glide_slope_needle);
    // The record's glide-slope value grows upward as the head-up display draws it (below the path
    // the needle rises: fly up); screen rows grow downward, so the offset is taken off the centre
    // row here and both needles give the same cue.
    const int px = 320 + chop(loc * 29.0), py = 303 - chop(gs * 29.0);
    // At roll 0 the first call has s = 0 and draws the localiser as a vertical chord at px, while
    // the second gets slope 0 and draws a horizontal chord through py; at roll 90 the two swap.
    const double roll = instrument_reading(r.roll) * DEG;
    const double s = std::sin(roll), c = std::cos(roll);
    // The localiser needle runs along the aircraft's vertical axis, the glide slope across it.
    draw_ils_line(px, py, s, c, px);
    draw_ils_line(px, py, c, -s, px);
}
