// 2D drawing primitives: integer outlines clipped to the clip rectangle, and their unit-coordinate variants.
#include "frame/draw.h"

#include "frame/error.h"
#include "frame/screen.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

namespace {

// Converts degrees to radians for draw_arc.
constexpr double ARC_PI = 3.141592654;

// Zero-initialised, so mfd_layout() reads 0 and every MFD variant except draw_mfd_circle draws
// nothing until draw_set_hooks supplies the cockpit's function.
draw_hooks g_hooks{};

int32_t mfd_layout() { return g_hooks.mfd_layout != nullptr ? g_hooks.mfd_layout() : 0; }

// Primitives draw into screen_draw_target when one is set and into the back buffer otherwise; each
// primitive returns early when both are null.
uint8_t* target() { return screen_draw_target != nullptr ? screen_draw_target : screen_back_buffer; }

// Float to int by truncation, kept far from the int range's ends so that later sums cannot overflow.
int chop(double v) {
    // Only NaN compares unequal to itself; it maps to 0 because clamping would pass NaN through
    // and casting it to int is undefined.
    if (!(v == v)) return 0;
    return static_cast<int>(std::trunc(std::clamp(v, -1.0e8, 1.0e8)));
}

void plot(uint8_t* buffer, int x, int y, int colour) {
    // Writes without a bounds check, so callers clip first; x is offset by screen_draw_shift, so
    // buffer column 0 is screen column screen_draw_shift.
    buffer[static_cast<ptrdiff_t>(y) * SCREEN_WIDTH + (x - screen_draw_shift)] = static_cast<uint8_t>(colour);
}

// The on/off pattern of the dashed primitives, started "on" at the first pixel.
struct dash_pattern {
    int on, off, counter;
    bool drawing;
    dash_pattern(int on_length, int off_length) : on(on_length), off(off_length), counter(on_length), drawing(true) {}
    // Returns the state of the current pixel, then counts down; with on 2 and off 1 the pixels run
    // on, on, off, on, on, off. An off length of 0 or less still leaves one gap pixel.
    bool next() {
        bool draw = drawing;
        if (--counter <= 0) {
            drawing = !drawing;
            counter = drawing ? on : off;
        }
        return draw;
    }
};

// The fixed-point stepping of a clipped line whose ends lie on different rows.
template <typename Plot>
void step_line(int x0, int y0, int x1, int y1, Plot plot_pixel) {
    // Lines are always stepped downward, so the dash pattern of draw_dashed_line starts at the
    // upper end whichever end was passed first.
    if (y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    const int x_step = x1 >= x0 ? 1 : -1;
    // Both counts include both ends, so a line from (0,0) to (3,1) has dx 4 and dy 2; equal counts
    // step along y.
    const int dx = std::abs(x1 - x0) + 1;
    const int dy = y1 - y0 + 1;
    const bool x_major = dy < dx;
    const int major = x_major ? dx : dy;
    const int minor = x_major ? dy : dx;
    // Minor-axis movement per major step in 15.17 fixed point; starting the accumulator half a
    // slope below one centres the minor steps. For (0,0) to (3,1): slope 0x10000, accumulator
    // 0x18000, which drops to 0x8000 and then -0x8000, so y steps after the second pixel, giving
    // (0,0), (1,0), (2,1), (3,1).
    const int32_t slope = static_cast<int32_t>(static_cast<int64_t>(minor) * LINE_ONE / major);
    int32_t accumulator = LINE_ONE - slope / 2;
    int x = x0, y = y0;
    for (int i = 0; i < major; ++i) {
        plot_pixel(x, y);
        if (x_major)
            x += x_step;
        else
            ++y;
        accumulator -= slope;
        if (accumulator <= 0) {
            accumulator += LINE_ONE;
            if (x_major)
                ++y;
            else
                x += x_step;
        }
    }
}

// Orders the ends, then rejects a row outside the clip rectangle or a span wholly beside it; the
// surviving span is trimmed to the inclusive bounds.
bool clip_span(int* x0, int* x1, int y) {
    const screen_rect c = screen_clip_bounds();
    if (y < c.y0 || y > c.y1) return false;
    if (*x0 > *x1) std::swap(*x0, *x1);
    if (*x1 < c.x0 || *x0 > c.x1) return false;
    *x0 = std::max(*x0, c.x0);
    *x1 = std::min(*x1, c.x1);
    return true;
}

// Layout 1 gets the small scale and any other value gets the large one.
float mfd_scale() { return mfd_layout() == 1 ? MFD_SCALE_SMALL : MFD_SCALE_LARGE; }

}  // namespace

// The hooks are copied here, and the function inside is called afresh on every MFD draw.
void draw_set_hooks(const draw_hooks& hooks) { g_hooks = hooks; }

void draw_hspan(int x0, int x1, int y, int colour) {
    uint8_t* buffer = target();
    if (buffer == nullptr || !clip_span(&x0, &x1, y)) return;
    // Both ends are inclusive, hence the count x1 - x0 + 1.
    std::fill_n(buffer + static_cast<ptrdiff_t>(y) * SCREEN_WIDTH + (x0 - screen_draw_shift), x1 - x0 + 1, static_cast<uint8_t>(colour));
}

void draw_dashed_hspan(int x0, int x1, int y, int colour, int on, int off) {
    uint8_t* buffer = target();
    // A non-positive on length draws nothing.
    if (buffer == nullptr || on <= 0 || !clip_span(&x0, &x1, y)) return;
    dash_pattern dash(on, off);
    for (int x = x0; x <= x1; ++x)
        if (dash.next()) plot(buffer, x, y, colour);
}

void draw_line(int x0, int y0, int x1, int y1, int colour) {
    uint8_t* buffer = target();
    // clip_line receives the ends by pointer, and any nonzero result means nothing is drawn.
    if (buffer == nullptr || clip_line(&x0, &y0, &x1, &y1) != 0) return;
    // A line on one row after clipping becomes a span fill.
    if (y0 == y1) {
        draw_hspan(x0, x1, y0, colour);
        return;
    }
    step_line(x0, y0, x1, y1, [&](int x, int y) { plot(buffer, x, y, colour); });
}

void draw_dashed_line(int x0, int y0, int x1, int y1, int colour, int on, int off) {
    uint8_t* buffer = target();
    if (buffer == nullptr || on <= 0 || clip_line(&x0, &y0, &x1, &y1) != 0) return;
    if (y0 == y1) {
        draw_dashed_hspan(x0, x1, y0, colour, on, off);
        return;
    }
    // One pattern runs along the whole line, so a dash may continue across a change of the minor
    // axis.
    dash_pattern dash(on, off);
    step_line(x0, y0, x1, y1, [&](int x, int y) {
        if (dash.next()) plot(buffer, x, y, colour);
    });
}

// Draws an outline, not a disc. Each row offset n, from the top down to 0, gets a half-width s of
// trunc(sqrt(r² - n²)), filled inward to one past the previous row's half-width so the outline
// stays connected. For radius 3 the rows at ±3 get the centre pixel, ±2 get cx-2..cx-1 and
// cx+1..cx+2, ±1 get cx±2, and row 0 gets cx±3.
void draw_circle(int cx, int cy, float radius, int colour) {
    const float r = std::fabs(radius);
    // Rejects NaN as well as huge radii, since a NaN fails the comparison.
    if (!(r < 1.0e6f)) return;
    const float rr = r * r;
    const int top = static_cast<int>(std::trunc(r));
    int previous = 0;
    for (int n = top; n >= 0; --n) {
        const float left_over = rr - static_cast<float>(n) * static_cast<float>(n);
        const int s = left_over == 0.0f ? 0 : static_cast<int>(std::trunc(math_sqrtf(left_over)));
        const int e = n == top ? 0 : std::min(s, previous + 1);
        for (int row : {cy - n, cy + n}) {
            draw_hspan(cx - s, cx - e, row, colour);
            draw_hspan(cx + e, cx + s, row, colour);
        }
        previous = s;
    }
}

// The rings grow outward from the rectangle widened by half the thickness: thickness 1 lies on the
// given edges, while thickness 3 puts its rings 1, 2 and 3 pixels outside them.
void draw_thick_box(const thick_box_record& b) {
    if (b.thickness <= 0) return;
    const int h = b.thickness / 2;
    for (int ring = 0; ring < b.thickness; ++ring) {
        const int x0 = b.x0 - h - ring, y0 = b.y0 - h - ring;
        const int x1 = b.x1 + h + ring, y1 = b.y1 + h + ring;
        draw_line(x0, y0, x1, y0, b.colour);
        draw_line(x1, y1, x1, y0, b.colour);
        draw_line(x0, y1, x1, y1, b.colour);
        draw_line(x0, y0, x0, y1, b.colour);
    }
}

// Joins the points at whole-degree steps from a0 toward a1 with straight lines. y grows with the
// row index, so larger angles turn clockwise on screen, and equal angles draw nothing.
void draw_arc(int ox, int oy, int cx, int cy, double radius, int colour, int a0, int a1) {
    const double X = static_cast<double>(ox) + cx, Y = static_cast<double>(oy) + cy;
    auto point = [&](int t, int* px, int* py) {
        // Adding 0.5 before truncation rounds positive coordinates to the nearest pixel, but
        // truncation still moves negative ones toward zero.
        const double angle = t * ARC_PI / 180.0;
        *px = chop(X + std::cos(angle) * radius + 0.5);
        *py = chop(Y + std::sin(angle) * radius + 0.5);
    };
    int px = 0, py = 0;
    point(a0, &px, &py);
    const int step = a0 <= a1 ? 1 : -1;
    for (int t = a0; t != a1; t += step) {
        int x = 0, y = 0;
        point(t, &x, &y);
        draw_line(px, py, x, y, colour);
        px = x;
        py = y;
    }
}

// Unit coordinates run from -1 to 1 with y flipped. In layout 1 (scale 69.5), x = -1 maps to 0 and
// x = 1 to 139, while y = 1 maps to chop(0.5) = 0 and y = -1 to 139: a 140-pixel square.
void draw_mfd_line(int ox, int oy, float x0, float y0, float x1, float y1) {
    if (mfd_layout() == 0) return;
    const float s = mfd_scale();
    // Lines along the side edges stay inside the display's frame.
    for (float band : {MFD_EDGE_BAND, -MFD_EDGE_BAND}) {
        // If either end reaches past ±0.925 in x, both ends' y values are clamped into ±0.925.
        bool touches = band > 0 ? (x0 >= band || x1 >= band) : (x0 <= band || x1 <= band);
        if (touches) {
            y0 = std::clamp(y0, -MFD_EDGE_BAND, MFD_EDGE_BAND);
            y1 = std::clamp(y1, -MFD_EDGE_BAND, MFD_EDGE_BAND);
        }
    }
    draw_line(chop((x0 + 1.0f) * s + static_cast<float>(ox)), chop((1.0f - y0) * s + 0.5f + static_cast<float>(oy)),
              chop((x1 + 1.0f) * s + static_cast<float>(ox)), chop((1.0f - y1) * s + 0.5f + static_cast<float>(oy)),
              MFD_LINE_COLOUR);
}

void draw_mfd_box(int ox, int oy, const mfd_box_record& r) {
    if (mfd_layout() == 0) return;
    const float s = mfd_scale();
    // Boxes are one pixel thick in layout 1 and three pixels thick otherwise.
    thick_box_record box{ox + chop((r.x0 + 1.0f) * s), oy + chop((1.0f - r.y0) * s + 0.5f), ox + chop((r.x1 + 1.0f) * s),
                         oy + chop((1.0f - r.y1) * s + 0.5f), mfd_layout() == 1 ? 1 : 3, MFD_LINE_COLOUR};
    draw_thick_box(box);
}

void draw_mfd_dashed_line(int ox, int oy, float x0, float y0, float x1, float y1, int colour, int on, int off) {
    if (mfd_layout() == 0) return;
    const float s = mfd_scale();
    draw_dashed_line(ox + chop((x0 + 1.0f) * s), oy + chop((1.0f - y0) * s + 0.5f), ox + chop((x1 + 1.0f) * s),
                     oy + chop((1.0f - y1) * s + 0.5f), colour, on, off);
}

void draw_mfd_arc(int ox, int oy, double cx, double cy, double r, int colour, int a0, int a1) {
    if (mfd_layout() == 0) return;
    const double s = mfd_scale();
    // The radius passed on is (r + 1) times the scale, in pixels.
    draw_arc(ox, oy, chop((cx + 1.0) * s), chop((1.0 - cy) * s + 0.5), (r + 1.0) * s, colour, a0, a1);
}

void draw_mfd_circle(int ox, int oy, float cx, float cy, float r) {
    const float s = mfd_scale();
    draw_circle(chop((cx + 1.0f) * s + static_cast<float>(ox)), chop((1.0f - cy) * s + 0.5f + static_cast<float>(oy)),
                r * s, MFD_LINE_COLOUR);
}

void draw_hud_line(int ox, int oy, float x0, float y0, float x1, float y1, int colour) {
    // Unlike the MFD variants, y is not flipped here: y = 1 lands at oy + 1 and y = -1 at oy -
    // 179. In x, -1 and 1 land at ox and ox + 214.
    draw_line(ox + chop((x0 + 1.0f) * HUD_SCALE_X + 0.5f), oy + chop((y0 - 1.0f) * HUD_SCALE_Y + 0.5f + 0.5f),
              ox + chop((x1 + 1.0f) * HUD_SCALE_X + 0.5f), oy + chop((y1 - 1.0f) * HUD_SCALE_Y + 0.5f + 0.5f), colour);
}

void draw_hud_box(int ox, int oy, const hud_box_record& r) {
    // The box is always one pixel thick, whatever the record's thickness field holds.
    thick_box_record box{ox + chop((r.x0 + 1.0f) * HUD_SCALE_X), oy + chop((r.y0 - 1.0f) * HUD_SCALE_Y + 0.5f),
                         ox + chop((r.x1 + 1.0f) * HUD_SCALE_X), oy + chop((r.y1 - 1.0f) * HUD_SCALE_Y + 0.5f), 1,
                         r.colour};
    draw_thick_box(box);
}

void draw_hud_circle(int ox, int oy, float cx, float cy, float r, int colour) {
    draw_circle(chop((cx + 1.0f) * HUD_SCALE_X + static_cast<float>(ox)),
                chop((cy - 1.0f) * HUD_SCALE_Y + 0.5f + static_cast<float>(oy)), r * HUD_SCALE_Y, colour);
}

void draw_box_line(const box_line_record& r) {
    // With the extra half pixel, -1 to 1 spans 0 to the full width after truncation; a width of 10
    // puts x = 1 at r.x + 10.
    const float w = static_cast<float>(r.width) + 0.5f, h = static_cast<float>(r.height) + 0.5f;
    draw_line(r.x + chop(w * 0.5f * (r.x0 + 1.0f)), r.y + chop(h * 0.5f * (r.y0 + 1.0f)),
              r.x + chop(w * 0.5f * (r.x1 + 1.0f)), r.y + chop(h * 0.5f * (r.y1 + 1.0f)), r.colour);
}
