// The head-up display's weapon and approach symbols: designator box, impact pipper, ILS needles,
// launch-zone scale, short-range missile reticle with its range ring and aspect arrow, seeker
// diamond and cross.
#include "cockpit/hud/hud_painters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double ARC_DEGREES = 3.141592654 / 180.0;
constexpr double NEEDLE_DEGREES = 0.01745329252222222;
// The range ring runs 30 degrees per 1000 ft from the top. Only the arc stops at a full turn:
// beyond it the arc would draw over itself, and a wild range must not walk it for millions of
// steps; the tick goes on round.
constexpr double RING_START = -90.0, RING_END = 270.0;

void line(int x0, int y0, int x1, int y1) { draw_line(x0, y0, x1, y1, HUD_COLOUR); }

// snprintf cuts a formatted value at HUD_TEXT_SIZE - 1 characters and terminates it, so a wide
// number cannot run past the buffer handed to hud_draw_text.
void text_at(int x, int y, const char* format, int32_t value) {
    char text[HUD_TEXT_SIZE];
    std::snprintf(text, sizeof text, format, value);
    hud_draw_text(x, y, text);
}

// The turn by angle (radians) and the move to (x, y) as one transform.
void turn_matrix(double angle, double x, double y, float matrix[8]) {
    const float c = static_cast<float>(std::cos(angle)), s = static_cast<float>(std::sin(angle));
    // The layout hud_transform_point reads: [0] and [1] carry x into x and y, [3] and [4] carry y,
    // and [6] and [7] add the move. [2] and [5] are not read there. For example, angle 0 gives c =
    // 1 and s = 0, so a point is only moved by (x, y).
    matrix[0] = c;
    matrix[1] = s;
    matrix[2] = 0.0f;
    matrix[3] = -s;
    matrix[4] = c;
    matrix[5] = 0.0f;
    matrix[6] = static_cast<float>(x);
    matrix[7] = static_cast<float>(y);
}

}  // namespace

// Turn first, then move. With angle a, (1, 0) lands at (cos a, sin a) and (0, 1) at (-sin a, cos
// a), each then offset by (matrix[6], matrix[7]).
void hud_transform_point(const float matrix[8], const hud_point& point, hud_point* result) {
    result->x = point.y * matrix[3] + point.x * matrix[0] + matrix[6];
    result->y = point.y * matrix[4] + point.x * matrix[1] + matrix[7];
}

// Any non-zero kind draws a square with 4-pixel half sides around the box point. Kind 3 adds a dot
// and, if emitter_bar is set, a bar 6 pixels above the square. Kinds 2, 4 and 6 add both
// diagonals. Any other kind keeps the bare square.
void hud_designator() {
    const hud_record& r = hud_values();
    const int kind = r.target_box;
    if (kind == 0) return;
    const hud_pixel p = hud_point_pixel(r.target_box_x, r.target_box_y);
    const int x = p.x, y = p.y;
    line(x - 4, y - 4, x + 4, y - 4);
    line(x + 4, y - 4, x + 4, y + 4);
    line(x + 4, y + 4, x - 4, y + 4);
    line(x - 4, y + 4, x - 4, y - 4);
    if (kind == 3) {
        // Start and end are the same point, so only the centre is marked.
        line(x, y, x, y);
        if (r.emitter_bar != 0) line(x - 4, y - 10, x + 4, y - 10);
    } else if (kind == 2 || kind == 4 || kind == 6) {
        line(x - 4, y - 4, x + 4, y + 4);
        line(x + 4, y - 4, x - 4, y + 4);
    }
}

// A circle of radius 4 at the impact point. ccip_limited adds an X across the circle's 8-pixel
// box, and strafe_in_range adds a bar along that box's top edge; the two can show together.
void hud_ccip_pipper() {
    const hud_record& r = hud_values();
    const hud_pixel p = hud_point_pixel(r.ccip_x, r.ccip_y);
    const int x = p.x, y = p.y;
    draw_circle(x, y, 4.0f, HUD_COLOUR);
    if (r.ccip_limited != 0) {
        line(x - 4, y - 4, x + 4, y + 4);
        line(x + 4, y - 4, x - 4, y + 4);
    }
    if (r.strafe_in_range != 0) line(x - 4, y - 4, x + 4, y - 4);
}

void hud_ils_needles() {
    const hud_record& r = hud_values();
    const float u = r.localizer_needle, v = r.glide_slope_needle;
    const hud_pixel pivot = hud_point_pixel(u, v);
    // c and d put the needles on a 214-wide, 180-tall scale. u = 0 gives c = 107, and v = 0 gives
    // d = -89.5.
    const float c = (u + 1.0f) * 107.0f;
    const float d = -(v + 1.0f) * 90.0f + 0.5f;
    // The localizer's middle halfway between the pivot row and the window's glide-slope row, the
    // glide slope's middle halfway between the pivot column and the centre column.
    const float down = (-54.724f + 0.5f - d + 0.5f) * 0.5f;
    // Worked: u = 0 gives right = -(107.5 - 107) * 0.5 = -0.25. v = 0 gives down = (-54.724 + 1 +
    // 89.5) * 0.5 = 17.888.
    const float right = -(c + 0.5f - 107.0f) * 0.5f;
    // cos and sin of a NaN or infinite roll would fill the matrix with NaN, so such a roll reads
    // as level.
    const float roll = std::isfinite(r.ils_roll) ? r.ils_roll : 0.0f;
    float matrix[8];
    // The pivot pixel is the matrix's move, so both needles turn about the same point by the
    // negated roll.
    turn_matrix(-roll * NEEDLE_DEGREES, pivot.x, pivot.y, matrix);
    // The (mx, my) shift is added in the needle's own frame before the turn, so it rotates with
    // the roll. The turned points are truncated to pixels and joined in pairs 0-1, 2-3 and so on,
    // so HUD_NEEDLE_POINTS must be even.
    auto draw_needle = [&](const std::array<hud_point, HUD_NEEDLE_POINTS>& shape, float mx, float my) {
        std::array<hud_pixel, HUD_NEEDLE_POINTS> at{};
        for (int k = 0; k < HUD_NEEDLE_POINTS; ++k) {
            hud_point turned{};
            hud_transform_point(matrix, {shape[k].x + mx, shape[k].y + my}, &turned);
            at[k] = {hud_trunc(turned.x), hud_trunc(turned.y)};
        }
        for (int k = 0; k < HUD_NEEDLE_POINTS; k += 2) line(at[k].x, at[k].y, at[k + 1].x, at[k + 1].y);
    };
    // The localizer needle is shifted only down and the glide slope only right, by the offsets
    // worked out above.
    draw_needle(hud_localizer_needle, 0.0f, down);
    draw_needle(hud_glide_slope_needle, right, 0.0f);
}

// The scale is b pixels tall: 30 in mode 3, with its column and top moved to suit, and 50
// otherwise. The launch_zone fractions are heights measured up from foot.
void hud_launch_zone() {
    const hud_record& r = hud_values();
    const bool medium = r.hud_mode == 3;
    const int w = hud_font.glyph_width, h = hud_font.glyph_height;
    const int c = hud_window_left + (medium ? 127 : 147);
    const int b = medium ? 30 : 50;
    const int top = hud_window_bottom + (medium ? 20 : 0) - 137, foot = top + b;
    // Rounded to the nearest pixel. With b = 50, a max of 0.8 gives e = trunc(40.5) = 40, so the
    // mark sits 40 pixels above foot.
    const int e = hud_trunc(b * r.launch_zone_max + 0.5f), g = hud_trunc(b * r.launch_zone_min + 0.5f);
    // A vertical bar runs between min and max. Ticks two glyphs wide mark max, min, top and foot.
    line(c, foot - e, c, foot - g);
    for (int y : {foot - e, foot - g, top, foot}) line(c, y, c + 2 * w, y);
    // The target caret is a chevron with its tip one pixel left of the scale at the target height
    // and arms 4 pixels up and down to the left.
    const float l = static_cast<float>(b) * r.launch_zone_target + 0.5f;
    const float caret = static_cast<float>(foot) - l;
    line(c - 1, hud_trunc(caret), c - 5, hud_trunc(caret - 4.0f));
    line(c - 1, hud_trunc(caret), c - 5, hud_trunc(caret + 4.0f));
    // The scale number sits one glyph height above the top. A missile_time of -1 hides the number
    // under the foot.
    text_at(c, top - h, "%02d", r.launch_zone_scale);
    if (r.missile_time != -1) text_at(c, foot, "%3d", r.missile_time);
    // The no-escape bracket is a one-glyph-wide line at each bound, joined on its right. These
    // heights are truncated without the half-pixel added to e and g.
    if (r.no_escape_on == 0) return;
    const int far = hud_trunc(static_cast<float>(foot) - b * r.no_escape_max);
    const int near = hud_trunc(static_cast<float>(foot) - b * r.no_escape_min);
    line(c, far, c + w, far);
    line(c, near, c + w, near);
    line(c + w, far, c + w, near);
}

// A circle of radius 20 at the display centre, with 5-pixel ticks outward at its four points. The
// radius-16 range ring is added only when range_arc_on is set and the range is a number.
void hud_srm_reticle() {
    const hud_record& r = hud_values();
    const int cx = hud_centre_x, cy = hud_centre_y;
    draw_circle(cx, cy, 20.0f, HUD_COLOUR);
    line(cx, cy + 20, cx, cy + 25);
    line(cx + 20, cy, cx + 25, cy);
    line(cx, cy - 20, cx, cy - 25);
    line(cx - 20, cy, cx - 25, cy);
    if (r.range_arc_on != 0 && !std::isnan(r.target_range)) {
        const double range = r.target_range;
        // A negative range has no ring: it stays at the top like a range of 0.
        const double e = std::max(range * 6076.1 / 1000.0 * 30.0 - 90.0, RING_START);
        // The end is held to RING_END, so a long range draws one full circle. draw_arc receives
        // whole degrees.
        draw_arc(cx, cy, 0, 0, 16.0, HUD_COLOUR, static_cast<int>(RING_START), hud_trunc(std::min(e, RING_END)));
        // A fixed tick at the ring's start, bridging radius 16 to the reticle circle.
        line(cx, cy - 16, cx, cy - 20);
        // An infinite range has no angle to put the tick at.
        const double a = e * ARC_DEGREES;
        // The tick takes the unclamped e. For example, e = 300 puts it where -60 would, while the
        // arc stops at 270.
        if (std::isfinite(a)) {
            line(hud_trunc(16.0 * std::cos(a) + cx), hud_trunc(16.0 * std::sin(a) + cy),
                 hud_trunc(20.0 * std::cos(a) + cx), hud_trunc(20.0 * std::sin(a) + cy));
        }
    }
    // The aspect arrow rides on the reticle's own radius-20 circle about the display centre.
    if (r.aspect_caret_on != 0) hud_aspect_arrow(0, 0, 20);
}

// A diamond with 4-pixel half diagonals around the seeker point.
void hud_target_diamond() {
    const hud_record& r = hud_values();
    const hud_pixel p = hud_point_pixel(r.seeker_diamond_x, r.seeker_diamond_y);
    const int x = p.x, y = p.y;
    line(x, y - 4, x + 4, y);
    line(x + 4, y, x, y + 4);
    line(x, y + 4, x - 4, y);
    line(x - 4, y, x, y - 4);
}

void hud_eo_cross() {
    const hud_record& r = hud_values();
    const hud_pixel p = hud_point_pixel(r.seeker_cross_x, r.seeker_cross_y);
    // arm is 4 when limited and 8 otherwise. Each arm starts 2 pixels out, so the centre stays
    // open.
    const int x = p.x, y = p.y, arm = 2 + (r.seeker_cross_limited != 0 ? 2 : 6);
    line(x, y - 2, x, y - arm);
    line(x, y + 2, x, y + arm);
    line(x - 2, y, x - arm, y);
    line(x + 2, y, x + arm, y);
}

// The caret angle in degrees, plus 90, places the arrow on a circle of the given radius about the
// display centre moved by (dx, dy). The same angle turns the shape, so its outline keeps the same
// facing toward the centre. For example, an angle of 0 gives 90 degrees, and the shape is centred
// at (centre x + dx, centre y + dy + radius).
void hud_aspect_arrow(int dx, int dy, int radius) {
    const hud_record& r = hud_values();
    const double angle = (std::isfinite(r.aspect_caret_angle) ? r.aspect_caret_angle : 0.0f) + 90.0;
    const double theta = angle * ARC_DEGREES;
    float matrix[8];
    turn_matrix(theta, hud_centre_x + dx + radius * std::cos(theta), hud_centre_y + dy + radius * std::sin(theta),
                matrix);
    std::array<hud_pixel, HUD_ARROW_POINTS> at{};
    for (int k = 0; k < HUD_ARROW_POINTS; ++k) {
        hud_point turned{};
        hud_transform_point(matrix, hud_aspect_shape[k], &turned);
        // Rounded by adding half a pixel before truncating, unlike the ILS needles, which only
        // truncate.
        at[k] = {hud_trunc(turned.x + 0.5f), hud_trunc(turned.y + 0.5f)};
    }
    // A closed outline: the modulo joins the last point back to the first.
    for (int k = 0; k < HUD_ARROW_POINTS; ++k) {
        const hud_pixel& a = at[k];
        const hud_pixel& b = at[(k + 1) % HUD_ARROW_POINTS];
        line(a.x, a.y, b.x, b.y);
    }
}
