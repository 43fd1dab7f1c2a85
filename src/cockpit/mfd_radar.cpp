// The radar page and the JTIDS page of the multi-function displays.
#include "cockpit/mfd.h"
#include "cockpit/mfd_pages.h"
#include "frame/draw.h"
#include "frame/error.h"
#include "frame/font.h"
#include "frame/screen.h"
#include "sim/os_public.h"
#include "view/vo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The count of radar_mode_names; draw_radar_mode checks a mode against it before indexing the
// table, so a mode from 0 to 10 is the only kind that reaches the table.
constexpr int RADAR_MODES = 11;
// Every name is four characters, padded with spaces, so each mode label covers the same four cells
// at the page's top left.
const char* const radar_mode_names[RADAR_MODES] = {"stby", "rws ", "tws ", "sam ", "stt ", "acm ",
                                                    "agr ", "gm  ", "ftt ", "gmti", "gmtt"};
// Modes above this one take the ground branch of draw_rings (arcs over the scan width) instead of
// the three range circles.
constexpr int LAST_AIR_MODE = 5;
// Track symbols are picked by index into this string; the chosen character then goes through
// glyph_index to find its cell in the JTIDS strip.
constexpr const char* JTIDS_SYMBOLS = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr int JTIDS_SYMBOL_COUNT = 36;
constexpr int JTIDS_KINDS = 4;
// The first symbol index for each contact side; the contact's course is added to it. For example,
// side 1 with course 3 gives index 11, the character 'B'. Sides 1 and 3 share base 8.
constexpr int jtids_symbol_base[JTIDS_KINDS] = {0, 8, 16, 8};

// Cells of the display fonts the radar page draws by number.
constexpr int CELL_A = 10, CELL_B = 11, CELL_K = 20, CELL_L = 21, CELL_P = 25, CELL_R = 27;
constexpr int CELL_MINUS = 36, CELL_POINT = 37, CELL_AT = 38, CELL_PLUS = 44;
constexpr int CELL_RANGE_UP = 46, CELL_RANGE_DOWN = 47, CELL_ELEVATION = 49, CELL_AZIMUTH = 50;
// The radar-strip cell used for the one designated contact (kind 2), which draw_contacts draws
// last.
constexpr int CONTACT_DESIGNATED_CELL = 9;

// The page's measures on the small (140-pixel) and the large (480-pixel) display.
struct radar_geometry {
    // S is the display's side in pixels and H half of it; the scope's centre lies H right of and H
    // below the display's origin.
    int S, H;
    int readout_x, readout_y;   // from the display's origin
    int c, m, o, t, n;
    int p_x, p_y;
    int strobe_half;            // lines each side of a strobe
    float h;                    // the MFD units' scale
};
// Each geometry has S equal to 2 H, which radar_pixel and the full-height lines rely on to span
// the face.
constexpr radar_geometry RADAR_SMALL{140, 70, 22, 2, 10, 8, 1, 4, 4, 10, 120, 2, MFD_SCALE_SMALL};
constexpr radar_geometry RADAR_LARGE{480, 240, 100, 17, 41, 20, 2, 10, 13, 20, 440, 3, MFD_SCALE_LARGE};

// Layout 1 selects the 140-pixel measures; any other layout value selects the 480-pixel ones.
bool small_display() { return cockpit_layout == 1; }

// Symbols placed by target positions (contacts past the range, the altitude under the cursor)
// stay below the header line of readouts, which they would otherwise write over.
struct below_header_clip {
    // The clip rectangle in force at construction; the destructor puts it back, so the narrowing
    // lasts only for the enclosing block. Copying is disabled so that only one object restores it.
    screen_rect saved = screen_clip_rect;
    below_header_clip(int y, const radar_geometry& g, const glyph_strip_font& fs) {
        // Raises the clip's top edge to just below the header text, never lowering it. For
        // example, on the small display at y = 0 with an 8-pixel font, the top becomes 10 unless
        // it already lies lower.
        screen_clip_rect.y0 = std::max(screen_clip_rect.y0, y + g.readout_y + fs.glyph_height);
    }
    ~below_header_clip() { screen_clip_rect = saved; }
    below_header_clip(const below_header_clip&) = delete;
    below_header_clip& operator=(const below_header_clip&) = delete;
};
// Picks the measures from cockpit_layout on each call, so a layout change takes effect on the next
// frame.
const radar_geometry& geometry() { return small_display() ? RADAR_SMALL : RADAR_LARGE; }

// Converts to int without undefined behaviour: NaN (the only value where v == v is false) gives 0,
// and the value is clamped to ±1e8 before truncation toward zero, so -0.7 gives 0, not -1.
int chop(double v) {
    if (!(v == v)) return 0;
    return static_cast<int>(std::trunc(std::clamp(v, -1.0e8, 1.0e8)));
}

struct pixel_point {
    int x, y;
};

// Radar units: u across from -1 to 1, v from 0 at the bottom to 1 at the top.
pixel_point radar_pixel(int y, const radar_geometry& g, int cx, float u, float v) {
    // u scales by H around cx; v is flipped so that 1 is the top row and 0 lies 2 H below it. For
    // example, on the small display u = 0.5 and v = 0.25 give (cx + 35, y + 105).
    return {chop(static_cast<double>(g.H) * u + cx), chop((1.0 - static_cast<double>(v)) * 2 * g.H + y)};
}

// A non-negative value right-aligned in n cells from x; with `from_x` the significant digits start
// at x itself. A leading digit too large for its cells has no glyph and is left out.
void draw_number(int32_t value, int n, int x, int y, const glyph_strip_font& f, bool from_x = false) {
    // Negative values are shown as 0.
    if (value < 0) value = 0;
    // b cells stay blank and count digits are drawn. For example, 7 in 3 cells gives b = 2 and one
    // digit, drawn at x + 2 glyph widths, or at x itself with from_x.
    const int b = leading_blank_count(value, n);
    const int count = n - b;
    int32_t digits[8] = {};
    split_digits(value, count, digits);
    for (int i = 0; i < count; ++i)
        if (digits[i] > 9) digits[i] = -1;
    draw_digits(count, digits, from_x ? x : x + b * f.glyph_width, y, f.pixels, f.glyph_width, f.glyph_height,
                f.strip_width, f.key);
}

void draw_strip_region(const glyph_strip_font& f, int column, int width, int height, int x, int y) {
    // The region is drawn only when it lies inside the strip's width and height; otherwise nothing
    // is drawn.
    if (column < 0 || column + width > f.strip_width || height > f.glyph_height) return;
    screen_blit(x, y, f.pixels, column, 0, width, height, f.strip_width, f.key);
}

void draw_range_scale(int x, int y, const radar_record& r, const radar_geometry& g, const glyph_strip_font& fs) {
    const int gw = fs.glyph_width, gh = fs.glyph_height;
    // The range number sits a quarter glyph in from the left edge and n glyph rows down.
    const int rx = x + gw / 4, ry = y + gh * g.n;
    draw_number(r.range_scale, 2, rx, ry, fs);
    // The up arrow sits one glyph row above the number and the down arrow one row below it, each
    // set n/2 pixels apart from it and centred by half a glyph width.
    const int up_y = ry - g.n / 2 - gh;
    mfd_draw_cell(fs, CELL_RANGE_UP, rx + gw / 2, up_y);
    mfd_draw_cell(fs, CELL_RANGE_DOWN, rx + gw / 2, up_y + gh * 2 + g.n);
}

// The cursor follows the target to the top of the scope, where its strokes would cut through
// the header's readouts ("175@" read as "175P"): it is drawn below the header line.
void draw_cursor(int x, int y, const radar_record& r, const radar_geometry& g, int cx, const glyph_strip_font& fs) {
    const pixel_point c = radar_pixel(y, g, cx, r.cursor_x, r.cursor_y);
    // The clip covers the whole cursor, including the cover altitudes printed next to it.
    const below_header_clip clip(y, g, fs);
    // In mode 1 the cursor is a box of side m whose left and right sides are o strokes thick,
    // thickened outwards. On the small display (m 8, o 1) there is one stroke at bx and one at bx
    // + 8.
    if (r.cursor_mode == 1) {
        const int bx = chop(c.x - g.m * 0.5), by = chop(c.y - g.m * 0.5);
        for (int k = 0; k < g.o; ++k) {
            draw_line(bx - k, by, bx - k, by + g.m, MFD_LINE_COLOUR);
            draw_line(bx + k + g.m, by, bx + k + g.m, by + g.m, MFD_LINE_COLOUR);
        }
        // The cover altitudes are printed from the box's right edge plus 2 pixels, the top value
        // above the bottom value, m pixels apart.
        if (r.az_limits_shown) {
            const int nx = c.x + g.m + 2, ny = chop(c.y - (fs.glyph_width + g.m) * 0.5);
            draw_number(r.cover_top_kft, 2, nx, ny, fs, true);
            draw_number(r.cover_bottom_kft, 2, nx, ny + g.m, fs, true);
        }
    } else if (r.cursor_mode == 2) {
        draw_line(c.x, y, c.x, y + 2 * g.H - 1, MFD_LINE_COLOUR);
        draw_line(x, c.y, x + 2 * g.H - 1, c.y, MFD_LINE_COLOUR);
    }
}

void draw_scan_lines(int y, const radar_record& r, const radar_geometry& g, int cx) {
    int dx = 0, dy = 0;
    // The scan lines run from the bottom-centre apex to the top (10 degrees) or to the face's
    // sides at dy below the top (30 and 60 degrees). Small display: 10 gives dx = chop(24.68) =
    // 24; 30 gives dx = 70 and dy = chop((80.83 - 70) / 80.83 × 140) = 18.
    switch (r.ground_half_width_deg) {
    case 10: dx = chop(g.H * 0.17632698 * 2); break;
    case 30:
    case 60: {
        const double t = r.ground_half_width_deg == 30 ? 0.577350269 : 1.732050808;
        dx = g.H;
        dy = chop((2 * g.H * t - g.H) / (2 * g.H * t) * g.H * 2);
        break;
    }
    default: return;   // the ownship publishes no other width
    }
    const int apex = y + 2 * g.H - 1;
    draw_line(cx, apex, cx - dx, y + dy, MFD_LINE_COLOUR);
    // The right line starts one pixel right of the apex, so the pair straddles the centre column.
    draw_line(cx + 1, apex, cx + dx, y + dy, MFD_LINE_COLOUR);
}

// The labels sit a quarter glyph in from the left edge: A one row above the centre, the width
// label at the centre, and the bar label 2 rows (small) or 5 rows (large) below, with B under it.
// Both labels are font cell numbers taken from the record.
void draw_bars(int x, const radar_record& r, int cy, const glyph_strip_font& fs) {
    const int gh = fs.glyph_height, bx = x + fs.glyph_width / 4;
    const int b_row = cy + gh * (small_display() ? 2 : 5);
    mfd_draw_cell(fs, CELL_A, bx, cy - gh);
    mfd_draw_cell(fs, r.width_label, bx, cy);
    mfd_draw_cell(fs, r.bar_label, bx, b_row);
    mfd_draw_cell(fs, CELL_B, bx, b_row + gh);
}

void draw_readouts(int x, int y, const radar_record& r, const radar_geometry& g, const glyph_strip_font& fs) {
    const int gw = fs.glyph_width, gh = fs.glyph_height;
    const int xr = x + g.readout_x, yr = y + g.readout_y;
    if (r.heading_shown) {
        // The heading is drawn 2.3 c right of the readout origin, and its @ is pulled 2 pixels
        // into the third digit's cell.
        const int hx = chop(g.c * 2.3 + xr);
        draw_number(r.heading_deg, 3, hx, yr, fs);
        mfd_draw_cell(fs, CELL_AT, hx + 3 * gw - 2, yr);
    }
    if (r.aspect_shown) {
        // The sign selects L or R, and the magnitude is printed. INT32_MIN maps to INT32_MAX
        // because its negation would overflow; zero shows as 0 with L. For example, -7 gives "
        // 7L".
        const int32_t shown = r.aspect_tens > 0 ? r.aspect_tens : (r.aspect_tens == INT32_MIN ? INT32_MAX : -r.aspect_tens);
        draw_number(shown, 2, xr, yr, fs);
        mfd_draw_cell(fs, r.aspect_tens <= 0 ? CELL_L : CELL_R, xr + 2 * gw, yr);
    }
    if (r.speed_shown) draw_number(r.speed_kt, 4, g.c * 5 + xr, yr, fs);
    if (r.closing_shown) {
        const int kx = chop(g.c * 8.0 + xr);
        // The sign cell goes just before the first significant digit. For example, -35 gives b =
        // 2: the minus at cell 2, 35 in cells 3 and 4, and K at cell 5. Zero gives b = 3, so "+0".
        const int32_t magnitude = r.closing_kt == INT32_MIN ? INT32_MAX : std::abs(r.closing_kt);
        const int b = leading_blank_count(magnitude, 4);
        mfd_draw_cell(fs, r.closing_kt < 0 ? CELL_MINUS : CELL_PLUS, kx + b * gw, yr);
        draw_number(magnitude, 4 - b, kx + (b + 1) * gw, yr, fs);
        mfd_draw_cell(fs, CELL_K, kx + 5 * gw, yr);
    }
    if (r.range_shown) {
        const float range = r.range_nm;
        // The negated test also catches NaN, so only a range from 0 to 99 inclusive is drawn;
        // anything else is fatal.
        if (!(range >= 0.0f && range <= 99.0f)) {
            char message[96];
            std::snprintf(message, sizeof message, "(MFD) Range to target out of range : %f\n", static_cast<double>(range));
            raise_fatal(message);
        }
        // The range sits near the bottom-right corner: 5 glyphs in from the right and 1.5 glyph
        // rows above the bottom.
        const int rx = x + 2 * g.H - gw * 5, ry = chop(y + 2 * g.H - gh * 1.5);
        // Adding 0.05 and truncating rounds to the nearest tenth: 12.37 becomes 12.42, giving 12
        // and tenths chop(4.2) = 4, so "12.4"; 12.96 becomes "13.0".
        const float shown = range + 0.05f;
        const int whole = chop(shown);
        draw_number(whole, 2, rx, ry, fs);
        mfd_draw_cell(fs, CELL_POINT, rx + 2 * gw, ry);
        int32_t tenths[1] = {chop((shown - static_cast<float>(whole)) * 10.0f)};
        draw_digits(1, tenths, rx + 3 * gw, ry, fs.pixels, gw, gh, fs.strip_width, fs.key);
    }
}

void draw_zone(int x, int y, const radar_record& r, const radar_geometry& g) {
    const int zx = x + 2 * g.H - g.t;
    // Maps a fraction from 0 (bottom row y + 2H - 1) to 1 (top). For example, 0.5 on the small
    // display gives row y + 69.
    auto row = [&](float f) { return chop(y + 2 * g.H - 1 - g.H * static_cast<double>(f) * 2.0); };
    const int top = row(r.cue_max), bottom = row(r.cue_min), mid = row(r.cue_opt);
    // The top and bottom marks each get a half-length tick pointing inward (down from the top, up
    // from the bottom); the middle mark is a single horizontal tick.
    draw_line(zx, top, zx - g.t, top, MFD_LINE_COLOUR);
    draw_line(zx, top, zx, top + g.t / 2, MFD_LINE_COLOUR);
    draw_line(zx, bottom, zx - g.t, bottom, MFD_LINE_COLOUR);
    draw_line(zx, bottom, zx, bottom - g.t / 2, MFD_LINE_COLOUR);
    draw_line(zx, mid, zx - g.t, mid, MFD_LINE_COLOUR);
}

// The attitude bar: two outer fifths of a line through the bar's centre, with end ticks.
void draw_attitude_bar(int y, const radar_record& r, const radar_geometry& g, int cx) {
    const pixel_point c = radar_pixel(y, g, cx, r.attitude_x, r.attitude_y);
    const double a = -static_cast<double>(r.attitude_roll) * 0.0174533;
    // Each half extends H/2 from the centre, so the whole bar spans H pixels along the negated
    // roll angle.
    const double ex = g.H * 0.5 * std::cos(a), ey = g.H * 0.5 * std::sin(a);
    const pixel_point near{c.x + chop(-(0.5 + ex)), c.y + chop(-(0.5 + ey))};
    const pixel_point far{c.x + chop(0.5 + ex), c.y + chop(0.5 + ey)};
    // Interpolates between the bar's ends with rounding; drawing only 0 to 0.4 and 0.6 to 1 leaves
    // the middle fifth open.
    auto at = [&](double k) {
        return pixel_point{chop(near.x + (far.x - near.x) * k + 0.5), chop(near.y + (far.y - near.y) * k + 0.5)};
    };
    const pixel_point p40 = at(0.4), p60 = at(0.6);
    draw_line(near.x, near.y, p40.x, p40.y, MFD_LINE_COLOUR);
    draw_line(p60.x, p60.y, far.x, far.y, MFD_LINE_COLOUR);
    // The ticks stand on the bar's lower side, as on a horizon line.
    const int tick = chop(g.H * 0.05);
    // The tick is perpendicular to the bar: chop(3.5) = 3 pixels on the small display and 12 on
    // the large.
    const int tx = chop(-std::sin(a) * tick), ty = chop(std::cos(a) * tick);
    draw_line(near.x, near.y, near.x + tx, near.y + ty, MFD_LINE_COLOUR);
    draw_line(far.x, far.y, far.x + tx, far.y + ty, MFD_LINE_COLOUR);
}

void draw_standby_sign(int cx, int cy, const glyph_strip_font& fs, const glyph_strip_font& fl) {
    // The standby sign is a fixed region of the font strip: 11 by 8 pixels from column 336 of the
    // small font, or 31 by 27 from column 864 of the large font, roughly centred on cx.
    if (small_display())
        draw_strip_region(fs, 336, 11, 8, cx - 5, cy);
    else
        draw_strip_region(fl, 864, 31, 27, cx - 15, cy - 2);
}

// Maps a contact kind to a radar-strip cell. The bounds on value keep the addition from
// overflowing. For example, kind 3 with value 2 gives cell 12. Kind 2 is handled by draw_contacts,
// and unknown kinds give -1.
int contact_cell(const radar_contact_entry& c) {
    switch (c.kind) {
    case 0: return 0;
    case 1: return c.value >= -1 && c.value < INT32_MAX ? c.value + 1 : -1;
    case 3: return c.value >= -10 && c.value < INT32_MAX - 10 ? c.value + 10 : -1;
    case 4: return 18;
    case 5: return 19;
    case 6: return 20;
    default: return -1;
    }
}

void draw_contacts(int y, const radar_record& r, const radar_geometry& g, int cx) {
    const glyph_strip_font& strip = radar_symbol_strip[small_display() ? 0 : 1];
    // The count is clamped to the contacts array, so a bad count can't read past it.
    const int count = std::clamp(r.contact_count, 0, RADAR_CONTACTS_MAX);
    auto put = [&](const radar_contact_entry& c, int cell) {
        const pixel_point p = radar_pixel(y, g, cx, c.x, c.y);
        // Each cell is centred on the contact's position.
        mfd_draw_cell(strip, cell, p.x - strip.glyph_width / 2, p.y - strip.glyph_height / 2);
    };
    const radar_contact_entry* designated = nullptr;
    for (int i = 0; i < count; ++i) {
        const radar_contact_entry& c = r.contacts[i];
        // Only the last designated contact is kept; drawing it after the loop puts it over every
        // other contact.
        if (c.kind == 2)
            designated = &c;
        else
            put(c, contact_cell(c));
    }
    // The designated target stands above everything else; one is shown.
    if (designated != nullptr) put(*designated, CONTACT_DESIGNATED_CELL);
}

void draw_rings(int x, int y, const radar_record& r, const radar_geometry& g, int cx) {
    if (r.radar_mode > LAST_AIR_MODE) {
        // The arc span is 270 ± w degrees, with w clamped to 0 to 180.
        const int w = std::clamp(r.ground_half_width_deg, 0, 180);
        for (double share : {0.75, 0.5, 0.25})
            draw_mfd_arc(x + 1, y, 0.0, -1.0, share * 2.0 - 1.0, MFD_LINE_COLOUR, 270 - w, 270 + w);
    } else {
        // The three circles are centred at the bottom-centre, with radii 0.49, 0.98 and 1.47 H. On
        // the small display that is chop-free radii of about 34.8, 69.1 and 103.4 pixels.
        for (int k = 1; k <= 3; ++k) draw_circle(cx, y + 2 * g.H - 1, g.H * k * 0.49f + 0.5f, MFD_LINE_COLOUR);
    }
}

void draw_strobes(int x, int y, const radar_record& r, const radar_geometry& g) {
    const int count = std::clamp(r.strobe_count, 0, RADAR_STROBES_MAX);
    for (int i = 0; i < count; ++i) {
        // A strobe's -1 to 1 position maps to a column (u + 1) h, rounded, from the display's left
        // edge.
        const int sx = chop((static_cast<double>(r.strobes[i]) + 1.0) * g.h + 0.5) + x;
        // The 5 or 7 vertical lines over the whole height are one filled band.
        screen_fill(sx - g.strobe_half, y, 2 * g.strobe_half + 1, g.S, MFD_LINE_COLOUR);
    }
}

}  // namespace

// Gives the count of leading blank cells when a value fills n cells. n ≤ 0 gives 0. Zero or less
// gives n - 1, so a lone 0 sits in the last cell. Digits are counted only up to n, so 42 in 4
// cells gives 2, and 12345 in 2 cells gives 0.
int leading_blank_count(int32_t value, int n) {
    if (n <= 0) return 0;
    if (value <= 0) return n - 1;
    int digits = 0;
    for (int32_t v = value; v > 0 && digits < n; v /= 10) ++digits;
    return n - digits;
}

void draw_radar_mode(int x, int y, const glyph_strip_font& small_font, int mode) {
    // The check runs before indexing radar_mode_names; raise_quo_error reports code 202.
    if (mode < 0 || mode >= RADAR_MODES) {
        char message[64];
        std::snprintf(message, sizeof message, "radar_mode out of range, range=%d", mode);
        raise_quo_error(message, "", 202);
    }
    // The label sits at a fixed MFD position near the top-left corner.
    const menu_line line{-0.8f, -0.9f, radar_mode_names[mode], nullptr};
    mfd_text(x, y, &line, small_font);
}

void draw_radar_scales(int x, int y, int cx, int cy, int tick_length, int size, const glyph_strip_font& small_font) {
    const radar_record* r = display_pointer_table.radar;
    if (r == nullptr) return;
    // f is the tick spacing (size / 12) and the centre tick is 1.5 times the others' length. On
    // the small display that gives f = 11, t = 4 and 6.
    const int f = size / 12, t = tick_length, long_tick = chop(tick_length * 1.5);
    const int gw = small_font.glyph_width, gh = small_font.glyph_height;
    // The elevation scale stands 14 pixels in from the left, with three ticks above and three
    // below the centre row cy - 1 and a longer tick at the centre.
    if (r->el_caret_shown) {
        const int left = x + 14;
        for (int k = 0; k < 3; ++k) {
            draw_line(left, cy - 3 * f - 1 + k * f, left + t - 1, cy - 3 * f - 1 + k * f, MFD_LINE_COLOUR);
            draw_line(left, cy + f - 1 + k * f, left + t - 1, cy + f - 1 + k * f, MFD_LINE_COLOUR);
        }
        draw_line(left, cy - 1, left + long_tick - 1, cy - 1, MFD_LINE_COLOUR);
        // el_caret runs from 1 at the top to 0 at the bottom; 0.5 on the small display puts the
        // caret's centre at y + 70.
        const int row = chop((1.0 - static_cast<double>(r->el_caret)) * size + y);
        mfd_draw_cell(small_font, CELL_ELEVATION, left + t - gw / 2 + 1, row - gh / 2);
    }
    // The azimuth ticks rise from t above the bottom edge. az_caret runs from -1 to 1 across cx ±
    // size/2, shifted one pixel left.
    if (r->az_caret_shown) {
        const int h0 = y + size - t;
        for (int k = 0; k < 3; ++k) {
            draw_line(cx - 3 * f - 1 + k * f, h0, cx - 3 * f - 1 + k * f, h0 - t + 1, MFD_LINE_COLOUR);
            draw_line(cx + f + k * f, h0, cx + f + k * f, h0 - t + 1, MFD_LINE_COLOUR);
        }
        draw_line(cx, h0, cx, h0 - long_tick + 1, MFD_LINE_COLOUR);
        const int column = chop(static_cast<double>(r->az_caret) * size / 2 + cx) - 1;
        mfd_draw_cell(small_font, CELL_AZIMUTH, column - gw / 2, h0 - t - gh / 2);
    }
}

// The parts are drawn in order, so later marks (contacts, rings, strobes and scales) overdraw
// earlier ones.
void draw_radar_mfd(int x, int y, const glyph_strip_font& small_font, const glyph_strip_font& large_font) {
    const radar_record* record = display_pointer_table.radar;
    if (record == nullptr) return;
    const radar_record& r = *record;
    const radar_geometry& g = geometry();
    const glyph_strip_font& fs = small_font;
    const int cx = x + g.H, cy = y + g.H;

    // The mode label is drawn first and is fatal for a mode outside the table.
    draw_radar_mode(x, y, fs, r.radar_mode);
    if (r.objective_flag) mfd_draw_cell(fs, CELL_P, x + g.p_x, y + g.p_y);
    if (r.radar_mode != 0) draw_range_scale(x, y, r, g, fs);
    if (r.az_limits_shown) {
        // A narrowed scan puts the limit lines through the readouts: they start below them.
        const below_header_clip clip(y, g, fs);
        draw_mfd_line(x, y, r.scan_centre + r.scan_half_width, -1.0f, r.scan_centre + r.scan_half_width, 1.0f);
        draw_mfd_line(x, y, r.scan_centre - r.scan_half_width, -1.0f, r.scan_centre - r.scan_half_width, 1.0f);
    }
    if (r.altitude_shown) {
        const below_header_clip clip(y, g, fs);
        // Under the target: the cursor's place, or the first contact's while the cursor is off.
        const bool at_cursor = r.cursor_mode != 0 || r.contact_count <= 0;
        // The contacts[0] branch is taken only when contact_count is positive, so the first entry
        // exists.
        const pixel_point p = at_cursor ? radar_pixel(y, g, cx, r.cursor_x, r.cursor_y)
                                        : radar_pixel(y, g, cx, r.contacts[0].x, r.contacts[0].y);
        // The altitude is centred about 1.5 glyphs left of the point and set m pixels below it.
        draw_number(r.altitude_kft, 2, chop(p.x - fs.glyph_width * 1.5), p.y + g.m, fs);
    }
    draw_cursor(x, y, r, g, cx, fs);
    if (r.ground_width_shown) draw_scan_lines(y, r, g, cx);
    if (r.scan_labels_shown) draw_bars(x, r, cy, fs);
    draw_readouts(x, y, r, g, fs);
    if (r.cues_shown == 1) draw_zone(x, y, r, g);
    draw_attitude_bar(y, r, g, cx);
    if (r.radar_mode == 0) draw_standby_sign(cx, cy, fs, large_font);
    if (r.steer_shown) {
        const pixel_point s = radar_pixel(y, g, cx, r.steer_x, r.steer_y);
        draw_line(s.x, s.y, s.x, s.y - g.t, MFD_LINE_COLOUR);
        draw_line(s.x - g.t, s.y, s.x + g.t, s.y, MFD_LINE_COLOUR);
    }
    {
        // The clip is scoped to the contacts alone; the rings, strobes and scales after it draw
        // over the header area.
        const below_header_clip clip(y, g, fs);
        draw_contacts(y, r, g, cx);
    }
    if (r.ground_class) draw_rings(x, y, r, g, cx);
    draw_strobes(x, y, r, g);
    // The scales get this page's tick length t and full side S.
    draw_radar_scales(x, y, cx, cy, g.t, g.S, fs);
}

void draw_jtids(int x, int y, const glyph_strip_font& small_font, const glyph_strip_font& large_font) {
    const map_record* record = display_pointer_table.map;
    if (record == nullptr) return;
    const map_record& m = *record;
    const bool small = small_display();
    // Both the title and the range number use the font that matches the display size; the track
    // symbols use the JTIDS strip.
    const glyph_strip_font& text_font = small ? small_font : large_font;
    const glyph_strip_font& strip = jtids_symbol_strip[small ? 0 : 1];

    // The crosshair and the rings at radius 1 and 0.5 are in MFD units around the face's centre.
    draw_mfd_line(x, y, 0.0f, 1.0f, 0.0f, -1.0f);
    draw_mfd_line(x, y, 1.0f, 0.0f, -1.0f, 0.0f);
    draw_mfd_circle(x, y, 0.0f, 0.0f, 1.0f);
    draw_mfd_circle(x, y, 0.0f, 0.0f, 0.5f);
    // Far enough in that the first letter clears the face's left edge in either display size;
    // on the large display a little further left, where the last letter clears the outer ring.
    const menu_line title{small_display() ? -0.7f : -0.72f, -0.9f, "jTIdS", nullptr};
    mfd_text(x, y, &title, text_font);

    // A count above the maximum is fatal; a negative count is treated as 0.
    if (m.map_contact_count > MAP_CONTACTS_MAX) raise_quo_error("draw_jtids,numtargets out of range!", "mfd", 202);
    const int count = std::max(m.map_contact_count, 0);
    // Every side is checked before any is used to index jtids_symbol_base below.
    for (int i = 0; i < count; ++i)
        if (m.map_contacts[i].contact_side >= JTIDS_KINDS) raise_quo_error("UNKNOWN jtids type", "", 207);
    // Without allocated workspaces there are no track texts to fill, so tracks are skipped.
    if (JTidsTargets[0].text != nullptr) {
        for (int i = 0; i < count; ++i) {
            const map_contact_entry& c = m.map_contacts[i];
            menu_line& line = JTidsTargets[static_cast<size_t>(i)];
            char* text = mfd_line_text(line);
            const int64_t symbol = static_cast<int64_t>(jtids_symbol_base[c.contact_side]) + c.contact_course;
            // The symbol is drawn only if its index is in the table and its glyph lies within the
            // strip; otherwise the text is empty and draws nothing.
            const bool known = symbol >= 0 && symbol < JTIDS_SYMBOL_COUNT &&
                               (glyph_index(JTIDS_SYMBOLS[symbol]) + 1) * strip.glyph_width <= strip.strip_width;
            text[0] = known ? JTIDS_SYMBOLS[symbol] : '\0';
            text[1] = '\0';
            line.x = c.contact_x;
            // The map's y is negated because MFD positions have y downwards.
            line.y = -c.contact_y;
            // The lines are chained through next, so a single mfd_text call draws every track.
            line.next = i + 1 < count ? &JTidsTargets[static_cast<size_t>(i) + 1] : nullptr;
        }
        if (count > 0)
            mfd_text(x, y, &JTidsTargets[0], strip);
        else
            mfd_line_text(JTidsTargets[0])[0] = '\0';
    }

    if (m.map_near_on) {
        const menu_line p{m.map_near_x, -m.map_near_y, "P", nullptr};
        mfd_text(x, y, &p, strip);
    }
    if (m.map_far_on) {
        const menu_line o{m.map_far_x, -m.map_far_y, "O", nullptr};
        mfd_text(x, y, &o, strip);
    }

    if (m.map_steer_on) {
        // d is half the display, e is one less, and t is the mark's tick length.
        const int d = small ? 70 : 240, e = small ? 69 : 239, t = small ? 4 : 10;
        const int sx = chop(static_cast<double>(d) * m.map_steer_x + x + e);
        const radar_record* radar = display_pointer_table.radar;
        // When the radar's steer point is at the top (steer_y above 0.99), the mark is pinned to
        // the display's top edge.
        if (radar != nullptr && radar->steer_y > 0.99f) {
            draw_line(sx, y, sx, y + t, MFD_LINE_COLOUR);
            draw_line(sx - t, y, sx + t, y, MFD_LINE_COLOUR);
        } else {
            // steer_y 0 puts the mark at the centre row y + d, and 1 puts it at the top row y.
            const int sy = chop(d + y - static_cast<double>(d) * m.map_steer_y);
            draw_line(sx, sy, sx, sy - t, MFD_LINE_COLOUR);
            draw_line(sx - t, sy, sx + t, sy, MFD_LINE_COLOUR);
        }
    }

    // The last workspace line holds the range number, rewritten on each draw.
    menu_line& range = JTidsTargets[MFD_JTIDS_LINES - 1];
    if (range.text != nullptr) {
        // The write is bounded by the workspace's line size.
        std::snprintf(mfd_line_text(range), MFD_WORKSPACE_TEXT_SIZE, "%d", m.map_range);
        range.x = -0.9f;
        range.y = 0.75f;
        range.next = nullptr;
        mfd_text(x, y, &range, text_font);
    }
    // The range arrows are at fixed pixel places for each display size.
    mfd_draw_cell(text_font, CELL_RANGE_UP, x + (small ? 3 : 11), y + (small ? 107 : 369));
    mfd_draw_cell(text_font, CELL_RANGE_DOWN, x + (small ? 3 : 11), y + (small ? 128 : 441));
}
