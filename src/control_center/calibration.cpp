// The calibration page: the live display of the game port, its buttons, steppers and help pictures.
#include "control_center/calibration.h"

#include "control_center/cc_navigation.h"
#include "control_center/pages.h"
#include "frame/draw.h"
#include "frame/screen.h"
#include "frame/settings.h"
#include "sim/joystick.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// Shows the game port live on the calibration page and keeps the stick, rudder and throttle
// calibration in the settings block. calib_read_game_port fills calib_readings and silent_axes,
// and everything that shows or records a reading uses those two, so each caller reads the port
// first. calib_live_screen runs one pass: it only ever widens the recorded ranges, rewrites the
// value labels and redraws the stick box and bars. The reset, centre, idle and detent buttons copy
// the current reading into the records, the steppers change dead zone, curve and gain with
// wrap-around, and calib_check_ranges pulls every stored value back into range.
std::array<int32_t, 4> calib_readings = {};

namespace {

// The live display's places on the page: the stick box and the bars beside and below it.
constexpr int BOX_X = 18, BOX_Y = 351, BOX_SIZE = 100;
// The throttle bar stands left of the stick box, with the same top and height; the rudder bar runs
// under the box, with the same left and width.
constexpr int THROTTLE_X = 4, THROTTLE_WIDTH = 10;
constexpr int RUDDER_Y = 457, RUDDER_HEIGHT = 10;
constexpr int COLOUR_FIELD = 255, COLOUR_RANGE = 232, COLOUR_READING = 194, COLOUR_IDLE = 195, COLOUR_DETENT = 197;
constexpr int COLOUR_CURVE = 251, COLOUR_CENTRE = 202;
// Dead zone is a percentage of full deflection; the stepper wraps from 100 to 0 and from 0 to 100.
constexpr int DEAD_ZONE_MAX = 100;
// Curve values run 0 to 2, and response raises the input to the power curve + 1, so 1 to 3.
constexpr int CURVES = 3;
// Past either end the stepper wraps to the other end, and calib_check_ranges sets a gain outside
// this range to 1.0.
constexpr float GAIN_STEP = 0.1f, GAIN_MIN = 0.2f, GAIN_MAX = 2.0f;
// Rows of the page's value labels.
enum label_row : size_t { ROW_READING, ROW_DEAD_ZONE, ROW_CURVE, ROW_GAIN };
// The help pictures, each with the holder it shows in.
enum help_holder : size_t { HOLDER_PEDALS, HOLDER_THROTTLE, HOLDER_STICK, HOLDER_CALIBRATION };

// The readings the reading labels last showed: a label changes only on a move of more than 1.
std::array<int32_t, CALIB_AXES> shown_readings = {-100, -100, -100};
// What a reading label holds for an axis that did not answer: far from any count, so the
// label changes as soon as the axis answers again.
constexpr int32_t NO_READING = -10000;
// The port's axes that timed out at the last read (bits 1 x, 2 y, 4 rudder, 8 throttle): an
// empty game port answers on none of them.
int silent_axes = 0;
constexpr const char* NO_STICK_TEXT = "NONE";

// Only the stick and rudder have a record here, so a must be below CALIB_AXES; the throttle has
// its own record.
axis_calibration_record& axis(int a) { return settings_block.joystick_calibration[a]; }
throttle_calibration_record& throttle() { return settings_block.throttle_calibration; }
bool pedals() { return settings_block.pedals_fitted != 0; }

// The labels are stored row by row, CALIB_AXES to a row. Row 2 (curve), axis 1 (stick y) is entry
// 2 * 3 + 1 = 7. An entry may be null.
gui_text_label_record* value_label(size_t row, int a) {
    return cc_pages.calibration_values[row * CALIB_AXES + static_cast<size_t>(a)];
}

// The text is always stored but drawn only while the calibration page is current, so a write made
// from another page shows when that page is next drawn.
void write_label(size_t row, int a, const char* text) {
    gui_text_label_record* label = value_label(row, a);
    if (label == nullptr) return;
    gui_set_label_text(label, text);
    if (gui_get_current_page_number() == CC_PAGE_CALIBRATION) gui_draw_label(label);
}

// "%3d" pads to three places: 5 becomes "  5".
void write_number(size_t row, int a, int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%3d", value);
    write_label(row, a, text);
}

// The gain is shown to two decimals, so 1.0 becomes "1.00".
void write_gain(int a) {
    char text[16];
    std::snprintf(text, sizeof text, "%4.2f", static_cast<double>(axis(a).gain));
    write_label(ROW_GAIN, a, text);
}

// The rudder's curve label stays blank while no pedals are fitted.
void write_curve(int a) {
    if (a == CALIB_RUDDER && !pedals()) {
        write_label(ROW_CURVE, a, "");
        return;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%d", axis(a).curve);
    write_label(ROW_CURVE, a, text);
}

// The range only ever grows. calib_reset is the only way to narrow it again.
void widen(axis_calibration_record& r, int32_t reading) {
    if (reading > r.maximum) r.maximum = reading;
    if (reading < r.minimum) r.minimum = reading;
}

// A one-count change leaves the label as it is: shown 500, read 501 draws nothing, read 502
// redraws it. A silent axis compares as NO_READING, so the label changes to "NONE" at once, and
// back to a count as soon as the axis answers.
void show_reading(int a) {
    const bool none = (silent_axes & (1 << a)) != 0;
    const int32_t reading = none ? NO_READING : calib_readings[static_cast<size_t>(a)];
    if (std::abs(reading - shown_readings[static_cast<size_t>(a)]) <= 1) return;
    shown_readings[static_cast<size_t>(a)] = reading;
    char text[16];
    calib_reading_text(a, text, sizeof text);
    write_label(ROW_READING, a, text);
}

// The response of an axis to input v (-1 to 1), as pilot input shapes it.
float response(const axis_calibration_record& r, float v) {
    // The dead zone is taken off the magnitude before the curve is applied. With dead zone 2,
    // curve 1, gain 1 and v = 0.5: beyond is 0.48 and the response is 0.48² = 0.2304. Only the
    // magnitude is returned; draw_curve puts the sign back.
    const float beyond = std::fabs(v) - static_cast<float>(r.dead_zone_percent) / 100.0f;
    if (beyond <= 0.0f) return 0.0f;
    return std::pow(beyond, static_cast<float>(r.curve + 1)) * r.gain;
}

// The curve is drawn as joined segments. The stick x curve puts the input across the box and the
// negated response down it; the stick y curve swaps the two.
void draw_curve(int a) {
    const axis_calibration_record& r = axis(a);
    // Curve 1 is sampled at 0.02 steps and the other curves at 0.05.
    const float step = r.curve == 1 ? 0.02f : 0.05f;
    box_line_record line{BOX_X, BOX_Y, BOX_SIZE, BOX_SIZE, 0, 0, 0, 0, COLOUR_CURVE};
    bool first = true;
    // The sweep runs a little past -1 and 1. draw_live_display's clip rectangle cuts off whatever
    // falls outside the box.
    for (float v = -1.15f; v <= 1.2f; v += step) {
        const float f = std::copysign(response(r, v), v);
        const float px = a == CALIB_STICK_X ? v : f;
        const float py = a == CALIB_STICK_X ? -f : v;
        // Each new point becomes the far end of the segment, and the previous point becomes its
        // near end.
        line.x0 = line.x1;
        line.y0 = line.y1;
        line.x1 = px;
        line.y1 = py;
        // The first point only seeds the segment, so nothing is drawn from the zero start values.
        if (!first) draw_box_line(line);
        first = false;
    }
}

// Two 7-pixel strokes cross at (x, y).
void draw_cross(int x, int y, int colour) {
    draw_line(x - 3, y, x + 3, y, colour);
    draw_line(x, y - 3, x, y + 3, colour);
}

// One pixel at the centre, ringed by four 3-pixel strokes two pixels out.
void draw_centre_mark(int x, int y) {
    draw_line(x, y, x, y, COLOUR_CENTRE);
    draw_line(x - 1, y - 2, x + 1, y - 2, COLOUR_CENTRE);
    draw_line(x - 1, y + 2, x + 1, y + 2, COLOUR_CENTRE);
    draw_line(x - 2, y - 1, x - 2, y + 1, COLOUR_CENTRE);
    draw_line(x + 2, y - 1, x + 2, y + 1, COLOUR_CENTRE);
}

// Raw counts become pixels by dividing by 10. For example, a stick x reading of 500 sits 50 pixels
// in, at 18 + 50 = 68.
void draw_live_display() {
    const axis_calibration_record& x = axis(CALIB_STICK_X);
    const axis_calibration_record& y = axis(CALIB_STICK_Y);
    const axis_calibration_record& rudder = axis(CALIB_RUDDER);
    const throttle_calibration_record& t = throttle();
    screen_fill(BOX_X, BOX_Y, BOX_SIZE, BOX_SIZE, COLOUR_FIELD);
    // The recorded range is shaded inside the field. With x minimum 300 and maximum 700, the
    // shading starts at 18 + 30 = 48 and is 40 pixels wide.
    screen_fill(x.minimum * 100 / 1000 + BOX_X, y.minimum * 100 / 1000 + BOX_Y, (x.maximum - x.minimum) * 100 / 1000,
                (y.maximum - y.minimum) * 100 / 1000, COLOUR_RANGE);
    if (settings_block.analog_throttle_fitted) {
        screen_fill(THROTTLE_X, BOX_Y, THROTTLE_WIDTH, BOX_SIZE, COLOUR_FIELD);
        // The band runs from full, the lowest throttle reading seen, down to reference, the
        // highest.
        screen_fill(THROTTLE_X, t.full / 10 + BOX_Y, THROTTLE_WIDTH, (t.reference - t.full) / 10, COLOUR_RANGE);
        const int right = THROTTLE_X + THROTTLE_WIDTH - 1;
        // The three lines across the throttle bar mark the current reading, idle and detent, each
        // at its count / 10 below the top.
        draw_line(THROTTLE_X, calib_readings[CALIB_THROTTLE] / 10 + BOX_Y, right, calib_readings[CALIB_THROTTLE] / 10 + BOX_Y,
                  COLOUR_READING);
        draw_line(THROTTLE_X, t.idle / 10 + BOX_Y, right, t.idle / 10 + BOX_Y, COLOUR_IDLE);
        draw_line(THROTTLE_X, t.detent / 10 + BOX_Y, right, t.detent / 10 + BOX_Y, COLOUR_DETENT);
    }
    // The rudder field is always cleared; its range and marks are drawn only when pedals are
    // fitted.
    screen_fill(BOX_X, RUDDER_Y, BOX_SIZE, RUDDER_HEIGHT, COLOUR_FIELD);
    if (pedals()) {
        screen_fill(rudder.minimum / 10 + BOX_X, RUDDER_Y, (rudder.maximum - rudder.minimum) / 10, RUDDER_HEIGHT, COLOUR_RANGE);
        const int bottom = RUDDER_Y + RUDDER_HEIGHT - 1;
        const int now = calib_readings[CALIB_RUDDER] / 10 + BOX_X, centre = rudder.centre / 10 + BOX_X;
        draw_line(now, RUDDER_Y, now, bottom, COLOUR_READING);
        draw_line(centre, RUDDER_Y, centre, bottom, COLOUR_CENTRE);
    }
    // The curves and the stick's marks stay inside the stick box.
    const screen_rect saved = screen_clip_rect;
    // The clip rectangle covers exactly the stick box, edges included. The previous clip is put
    // back afterwards, so later drawing is not cut.
    screen_clip_rect = {BOX_X, BOX_X + BOX_SIZE - 1, BOX_Y, BOX_Y + BOX_SIZE - 1};
    draw_curve(CALIB_STICK_X);
    draw_curve(CALIB_STICK_Y);
    draw_cross(calib_readings[CALIB_STICK_X] / 10 + BOX_X, calib_readings[CALIB_STICK_Y] / 10 + BOX_Y, COLOUR_READING);
    draw_centre_mark(x.centre / 10 + BOX_X, y.centre / 10 + BOX_Y);
    screen_clip_rect = saved;
}

// Raw counts are held to 0..CALIB_RAW_MAX (1023).
void clamp_raw(int32_t& v) { v = std::clamp(v, 0, CALIB_RAW_MAX); }

// The four help pictures in their holders, or none.
void show_help(bool on) {
    // Every holder's pictures are freed first, so switching help off, or a change in the fitted
    // hardware, leaves no old picture behind.
    for (gui_button_record* holder : cc_pages.calibration_holders)
        if (holder != nullptr) gui_button_free_pictures(holder);
    if (!on) return;
    const auto show = [](help_holder h, const char* file) {
        if (cc_pages.calibration_holders[h] != nullptr) gui_button_first_picture(cc_pages.calibration_holders[h], file);
    };
    if (pedals()) show(HOLDER_PEDALS, "cd:bmps\\pedals.bmp");
    if (settings_block.joystick_kind >= 2) {
        show(HOLDER_CALIBRATION, "cd:bmps\\calibrat.bmp");
        show(HOLDER_STICK, "cd:bmps\\stick.bmp");
    }
    if (settings_block.analog_throttle_fitted) show(HOLDER_THROTTLE, "cd:bmps\\throttle.bmp");
}

}  // namespace

// A set bit in the returned status means the axis timed out. Only the four axis bits are kept, and
// calib_readings takes whatever four values the read produced.
void calib_read_game_port() {
    int32_t x = 0, y = 0, rudder = 0, t = 0;
    const int status = pio_read_joystick_axes(GAME_PORT, AXIS_X | AXIS_Y | AXIS_RUDDER | AXIS_THROTTLE, &x, &y, &rudder, &t);
    silent_axes = status & (AXIS_X | AXIS_Y | AXIS_RUDDER | AXIS_THROTTLE);
    calib_readings = {x, y, rudder, t};
}

// An empty buffer is left untouched, and an axis outside 0..CALIB_THROTTLE gives an empty string.
// Unlike the other helpers, this one also accepts the throttle.
void calib_reading_text(int axis, char* text, size_t size) {
    if (size == 0) return;
    if (axis < 0 || axis > CALIB_THROTTLE) {
        text[0] = '\0';
        return;
    }
    if (silent_axes & (1 << axis))
        std::snprintf(text, size, "%s", NO_STICK_TEXT);
    else
        std::snprintf(text, size, "%3d", calib_readings[static_cast<size_t>(axis)]);
}

// The order matters: the port is read first, so the widening, the labels and the drawing all use
// this pass's readings.
void calib_live_screen() {
    calib_read_game_port();
    for (int a : {CALIB_STICK_X, CALIB_STICK_Y, CALIB_RUDDER}) widen(axis(a), calib_readings[static_cast<size_t>(a)]);
    throttle_calibration_record& t = throttle();
    // Reference tracks the highest throttle reading seen and full the lowest, just as widen does
    // for the other axes.
    t.reference = std::max(t.reference, calib_readings[CALIB_THROTTLE]);
    t.full = std::min(t.full, calib_readings[CALIB_THROTTLE]);
    // The dead zone and gain labels are rewritten on every pass. Without pedals, the rudder's
    // labels are blanked instead.
    for (int a : {CALIB_STICK_X, CALIB_STICK_Y, CALIB_RUDDER}) {
        show_reading(a);
        if (a == CALIB_RUDDER && !pedals()) {
            write_label(ROW_DEAD_ZONE, a, "");
            write_label(ROW_GAIN, a, "");
        } else {
            write_number(ROW_DEAD_ZONE, a, axis(a).dead_zone_percent);
            write_gain(a);
        }
    }
    // Only the rudder's curve label is refreshed each pass, so it blanks or returns as pedals come
    // and go. The stick curves are written by calib_show_curves and by the steppers.
    write_curve(CALIB_RUDDER);
    draw_live_display();
}

// Out-of-range dead zones and curves are reset to 0, not clamped to the nearest end. Centre,
// minimum and maximum are clamped to 0..1023.
void calib_check_ranges() {
    for (axis_calibration_record& r : settings_block.joystick_calibration) {
        clamp_raw(r.minimum);
        clamp_raw(r.maximum);
        clamp_raw(r.centre);
        if (r.dead_zone_percent < 0 || r.dead_zone_percent > DEAD_ZONE_MAX) r.dead_zone_percent = 0;
        if (r.curve < 0 || r.curve >= CURVES) r.curve = 0;
        // NaN fails both tests and is as bad as any other gain out of range.
        if (!(r.gain >= GAIN_MIN && r.gain <= GAIN_MAX)) r.gain = 1.0f;
    }
    throttle_calibration_record& t = throttle();
    // Every throttle count is clamped the same way.
    for (int32_t* v : {&t.reference, &t.idle, &t.detent, &t.full}) clamp_raw(*v);
}

// Each axis range starts 4 counts wide around the current reading: 512 gives 510 to 514. The
// closing calib_check_ranges pulls an edge such as 0 - 2 back to 0. Curve and centre are left as
// they were.
void calib_reset() {
    calib_read_game_port();
    for (int a : {CALIB_STICK_X, CALIB_STICK_Y, CALIB_RUDDER}) {
        axis_calibration_record& r = axis(a);
        r.minimum = calib_readings[static_cast<size_t>(a)] - 2;
        r.maximum = calib_readings[static_cast<size_t>(a)] + 2;
        r.gain = 1.0f;
        r.dead_zone_percent = 2;
    }
    throttle_calibration_record& t = throttle();
    t.reference = calib_readings[CALIB_THROTTLE] + 2;
    // Idle, detent and full all start two counts below the current throttle, and reference two
    // above.
    t.idle = t.detent = t.full = calib_readings[CALIB_THROTTLE] - 2;
    calib_check_ranges();
}

// The centre comes straight from the current readings and is not clamped.
void calib_centre() {
    calib_read_game_port();
    for (int a : {CALIB_STICK_X, CALIB_STICK_Y, CALIB_RUDDER}) axis(a).centre = calib_readings[static_cast<size_t>(a)];
}

void calib_set_idle() {
    calib_read_game_port();
    throttle().idle = calib_readings[CALIB_THROTTLE];
}

void calib_set_detent() {
    calib_read_game_port();
    throttle().detent = calib_readings[CALIB_THROTTLE];
}

void calib_show_curves() {
    for (int a : {CALIB_STICK_X, CALIB_STICK_Y, CALIB_RUDDER}) write_curve(a);
}

// Stepper rows differ from label rows: stepper row 0 updates ROW_DEAD_ZONE. A bad axis, an unknown
// row, or the rudder without pedals changes nothing. Every value wraps: curve 2 up gives 0, and
// gain 2.0 + 0.1 = 2.1 becomes 0.2.
void calib_step(int row, int a, bool up) {
    if (a < 0 || a >= CALIB_AXES || (a == CALIB_RUDDER && !pedals())) return;
    axis_calibration_record& r = axis(a);
    switch (row) {
    case 0:
        r.dead_zone_percent += up ? 1 : -1;
        if (r.dead_zone_percent > DEAD_ZONE_MAX) r.dead_zone_percent = 0;
        if (r.dead_zone_percent < 0) r.dead_zone_percent = DEAD_ZONE_MAX;
        write_number(ROW_DEAD_ZONE, a, r.dead_zone_percent);
        break;
    case 1:
        r.curve = up ? (r.curve + 1) % CURVES : (r.curve == 0 ? CURVES - 1 : r.curve - 1);
        write_curve(a);
        break;
    case 2:
        r.gain += up ? GAIN_STEP : -GAIN_STEP;
        if (r.gain > GAIN_MAX) r.gain = GAIN_MIN;
        if (r.gain < GAIN_MIN) r.gain = GAIN_MAX;
        write_gain(a);
        break;
    default:
        break;
    }
}

// Setting shown_readings to 0 makes the next reading more than 1 count away replace the "0". The
// throttle has no reading label here.
void calib_clear_readings() {
    for (int a : {CALIB_STICK_X, CALIB_STICK_Y, CALIB_RUDDER}) {
        shown_readings[static_cast<size_t>(a)] = 0;
        write_label(ROW_READING, a, "0");
    }
}

// Turns the help button's toggle off and frees the help pictures. The button itself is not redrawn
// here.
void calib_help_close() {
    if (cc_pages.calibration_help_button != nullptr) cc_pages.calibration_help_button->toggle = 0;
    show_help(false);
}

// ---- the page's buttons ---------------------------------------------------------------------

void calibration_help_callback(gui_button_record* b, int event) {
    // Acts only on release. The toggle flips, the pictures follow it, and the whole page is
    // redrawn.
    if (!cc_toggle_released(b, event)) return;
    b->toggle = b->toggle ? 0 : 1;
    show_help(b->toggle == 1);
    cc_redraw_page();
}

// The steppers are ordered six to a row, two to an axis, down then up. Button 9 is row 9 / 6 = 1
// (curve), axis (9 % 6) / 2 = 1 (stick y), and up because 9 is odd. A button not in the list does
// nothing.
void calibration_stepper_callback(gui_button_record* b, int event) {
    if (!cc_button_released(b, event)) return;
    const auto& steppers = cc_pages.calibration_steppers;
    const auto it = std::find(steppers.begin(), steppers.end(), b);
    if (it == steppers.end()) return;
    const int i = static_cast<int>(it - steppers.begin());
    calib_step(i / 6, i % 6 / 2, i % 2 == 1);
}

// The mil button records the current throttle as the detent.
void calibration_mil_callback(gui_button_record* b, int event) {
    if (cc_button_released(b, event)) calib_set_detent();
}
void calibration_idle_callback(gui_button_record* b, int event) {
    if (cc_button_released(b, event)) calib_set_idle();
}
void calibration_reset_callback(gui_button_record* b, int event) {
    if (cc_button_released(b, event)) calib_reset();
}
void calibration_center_callback(gui_button_record* b, int event) {
    if (cc_button_released(b, event)) calib_centre();
}

