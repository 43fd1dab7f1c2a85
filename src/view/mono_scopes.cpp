// The monochrome monitor's scope pages: the radar and the JTIDS data link.
#include "view/mono_art.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// The same rectangle as the page frame; points are clamped into it, and full-height or full-width
// lines span it.
constexpr int SCOPE_LEFT = 36, SCOPE_TOP = 20, SCOPE_RIGHT = 683, SCOPE_BOTTOM = 327;
constexpr int TEXT_SIZE = 48;
// Converts attitude_roll from degrees for draw_horizon_bar.
constexpr double DEGREES_TO_RADIANS = 0.0174533;

// ---- JTIDS ----
constexpr int JTIDS_CX = 359, JTIDS_CY = 173;

// ---- radar ----
constexpr int RADAR_MODES = 11;
// Indexed by radar_mode; a mode at or beyond RADAR_MODES gets no title. Each name is padded to
// four characters.
constexpr const char* RADAR_MODE_NAME[RADAR_MODES] = {
    "STBY", "RWS ", "TWS ", "SAM ", "STT ", "ACM ", "AGR ", "GM  ", "FTT ", "GMTI", "GMTT",
};
constexpr int RADAR_APEX_X = 359, RADAR_APEX_Y = 327;   // the ownship: bottom centre
// The scan limits by width: below 15 degrees, below 35, and wider; the right-hand end point.
struct scan_limit {
    float a, r;
};
// End points in radar_point's units; the left-hand end is found by mirroring, e.g. entry 1 maps to
// x 683, y 61 and its mirror to x 36.
constexpr scan_limit SCAN_LIMIT[3] = {{0.35265f, 1.0f}, {1.0f, 0.866f}, {1.0f, 0.2887f}};
// How far above the bottom each range ring stops, by scan limit and ring, so the rings end
// at the scan limits' lines.
constexpr int RING_CUT_OFF[3][3] = {{75, 149, 224}, {60, 120, 182}, {28, 60, 65}};
// Fixed pixel positions of the tick marks, three on each side of the centre tick at 359 and at 173
// respectively.
constexpr int AZIMUTH_TICKS[6] = {197, 251, 305, 413, 467, 521};
constexpr int ELEVATION_TICKS[6] = {96, 122, 147, 199, 224, 250};
constexpr int ZONE_X = 664;
constexpr int STROBE_STEP = 8;

// Keeps computed points on the scope even when inputs go beyond -1 to 1.
mono_point clamp_to_scope(int x, int y) {
    return {std::clamp(x, SCOPE_LEFT, SCOPE_RIGHT), std::clamp(y, SCOPE_TOP, SCOPE_BOTTOM)};
}

// Map x, y from -1 to 1, y up.
mono_point jtids_point(float x, float y) {
    // x -1 maps to column 71 and 1 to 647; y 1 maps to row 20 and -1 to 327, all after truncation.
    return clamp_to_scope(mono_trunc(288.0 * x + 359.5), mono_trunc(173.5 - 153.5 * y));
}

// Azimuth -1 to 1 across, range 0 to 1 up from the bottom.
mono_point radar_point(float a, float r) {
    // a -1 maps to column 36 and 1 to 683; r 0 is the bottom row 327 and r 1 the top row 20.
    return clamp_to_scope(mono_trunc(359.5 + 323.5 * a), mono_trunc(327.0 - 307.0 * r));
}

// Computes the ellipse's points into one static buffer, then plots only those `keep` accepts,
// passing `limit` through to it; because the buffer is shared, calls must not overlap.
void plot_ellipse(int cx, int cy, int rx, int ry, int mode, bool (*keep)(const mono_point&, int), int limit) {
    static mono_ellipse points;
    const int n = mono_ellipse_points(points, cx, cy, rx, ry);
    for (int i = 0; i < n; ++i)
        if (keep(points[static_cast<size_t>(i)], limit)) mono_plot(points[static_cast<size_t>(i)].x, points[static_cast<size_t>(i)].y, mode);
}

// Accepts any point of the whole 720 by 348 monitor; the limit is ignored.
bool on_page(const mono_point& p, int) { return p.x >= 0 && p.x <= 719 && p.y >= 0 && p.y <= 347; }

// A ring's points stay inside the scope and below its cut-off row.
bool inside_ring(const mono_point& p, int lowest) { return p.x > 35 && p.x < 684 && p.y > 19 && p.y <= lowest; }

// Kinds 0 and 1 share the filled square; kinds above 6 have no symbol and their contacts are
// skipped.
const mono_symbol* radar_symbol(uint8_t kind) {
    switch (kind) {
    case 0:
    case 1: return &MONO_SQUARE_FILLED;
    case 2: return &MONO_DIAMOND_FILLED;
    case 3: return &MONO_EYE_DIAMOND;
    case 4: return &MONO_CIRCLE_CROSS;
    case 5: return &MONO_SQUARE_BAR;
    case 6: return &MONO_DIAMOND_BAR;
    default: return nullptr;
    }
}

// Side 0 is drawn hollow, side 2 as a star, and any other value as a filled square.
const mono_symbol& jtids_symbol(uint8_t kind) {
    if (kind == 0) return MONO_SQUARE_HOLLOW;
    if (kind == 2) return MONO_STAR;
    return MONO_SQUARE_FILLED;
}

// Keeps a count from a record inside its table; e.g. a negative count draws nothing.
int count_within(int32_t count, int limit) { return std::clamp(count, 0, limit); }

// INT32_MIN has no positive opposite, so it becomes INT32_MAX.
int32_t magnitude(int32_t v) { return v < 0 ? (v == INT32_MIN ? INT32_MAX : -v) : v; }

// Draws each readout only while its flag is set; the range scale and its arrows are left out in
// standby, radar_mode 0.
void draw_readouts(const radar_record& r, int mode) {
    char text[TEXT_SIZE];
    if (r.aspect_shown) {
        // A positive aspect reads R, zero or negative reads L, with the sign dropped; e.g. -3
        // prints " 3L".
        std::snprintf(text, sizeof text, r.aspect_tens > 0 ? "%2dR" : "%2dL", magnitude(r.aspect_tens));
        mono_text(155, 24, 0, text, mode);
    }
    if (r.heading_shown) {
        std::snprintf(text, sizeof text, "%3d@", r.heading_deg);
        mono_text(255, 24, 0, text, mode);
    }
    if (r.speed_shown) {
        std::snprintf(text, sizeof text, "%3d", r.speed_kt);
        mono_text(500, 24, 0, text, mode);
    }
    if (r.closing_shown) {
        // %+ always prints the sign; e.g. 5 prints " +5K".
        std::snprintf(text, sizeof text, "%+3dK", r.closing_kt);
        mono_text(600, 24, 0, text, mode);
    }
    if (r.radar_mode != 0) {
        if (r.range_up_allowed) mono_draw(MONO_ARROW_UP, 41, 85, mode);
        std::snprintf(text, sizeof text, "%d", r.range_scale);
        // Two-digit scales start 5 pixels further left so their digits stay in the same column.
        mono_text(r.range_scale > 9 ? 39 : 44, 104, 0, text, mode);
        if (r.range_down_allowed) mono_draw(MONO_ARROW_DOWN, 41, 115, mode);
    }
    if (r.scan_labels_shown) {
        std::snprintf(text, sizeof text, "A%1d  %1dB", r.width_label, r.bar_label);
        mono_text(41, 166, 1, text, mode);
    }
    if (r.range_shown) {
        std::snprintf(text, sizeof text, "%4.1f", static_cast<double>(r.range_nm));
        mono_text(616, 307, 0, text, mode);
    }
    if (r.objective_flag) mono_text(65, 307, 0, "P", mode);
}

// Under the cursor while it shows; else under the contact of the ownship's target, if listed.
void draw_target_altitude(const radar_record& r, int contacts, int mode) {
    if (!r.altitude_shown) return;
    mono_point at{};
    bool found = false;
    if (r.cursor_mode != 0) {
        at = radar_point(r.cursor_x, r.cursor_y);
        found = true;
    } else {
        // A negative target entity never matches, and only the first matching contact is used.
        for (int i = 0; i < contacts && !found; ++i)
            if (os_public.os_target_entity >= 0 && r.contacts[i].entity == os_public.os_target_entity) {
                at = radar_point(r.contacts[i].x, r.contacts[i].y);
                found = true;
            }
    }
    if (!found) return;
    char text[TEXT_SIZE];
    std::snprintf(text, sizeof text, "%-2d", r.altitude_kft);
    // The number is placed to the left of the point and 12 rows below it.
    mono_text(mono_trunc(at.x - 12.145 - 8.0), at.y + 12, 0, text, mode);
}

// Mode 1 draws a two-pixel-wide bracket 11 to 13 pixels either side of the cursor, plus the cover
// altitudes while azimuth limits show; mode 2 draws lines across the whole scope through it; other
// modes draw nothing.
void draw_cursor(const radar_record& r, int mode) {
    const mono_point c = radar_point(r.cursor_x, r.cursor_y);
    if (r.cursor_mode == 1) {
        for (int dx : {-12, -11, 12, 13}) mono_line(c.x + dx, c.y - 8, c.x + dx, c.y + 8, mode);
        if (r.az_limits_shown) {
            char text[TEXT_SIZE];
            std::snprintf(text, sizeof text, "%-2d", r.cover_top_kft);
            mono_text(c.x + 16, c.y - 12, 0, text, mode);
            std::snprintf(text, sizeof text, "%-2d", r.cover_bottom_kft);
            mono_text(c.x + 16, c.y + 4, 0, text, mode);
        }
    } else if (r.cursor_mode == 2) {
        mono_line(c.x, SCOPE_TOP, c.x, SCOPE_BOTTOM, mode);
        mono_line(SCOPE_LEFT, c.y, SCOPE_RIGHT, c.y, mode);
    }
}

// Only the first `contacts` entries, already clamped to the table, are drawn.
void draw_contacts(const radar_record& r, int contacts, int mode) {
    for (int i = 0; i < contacts; ++i) {
        const radar_contact_entry& c = r.contacts[i];
        const mono_symbol* s = radar_symbol(c.kind);
        if (s == nullptr) continue;
        const mono_point p = radar_point(c.x, c.y);
        mono_draw_centred(*s, p.x, p.y, mode);
        // Kinds 1 and 3 also carry a leader line set by the contact's value.
        if (c.kind == 1 || c.kind == 3) mono_leader_line(p.x, p.y, c.value, mode);
    }
}

// The scan limits' index by scan width; 0 while they are not shown.
int scan_index(const radar_record& r) {
    if (!r.ground_width_shown) return 0;
    if (r.ground_half_width_deg < 15) return 0;
    if (r.ground_half_width_deg < 35) return 1;
    return 2;
}

// Azimuth limits are vertical lines at the scan centre plus and minus the half width; ground scan
// limits run from the apex to the table's end point and to its mirror at 719 - x.
void draw_scan_lines(const radar_record& r, int mode) {
    if (r.az_limits_shown) {
        for (float a : {r.scan_centre + r.scan_half_width, r.scan_centre - r.scan_half_width}) {
            const int x = radar_point(a, 0.0f).x;
            mono_line(x, SCOPE_TOP, x, SCOPE_BOTTOM, mode);
        }
    }
    if (r.ground_width_shown) {
        const scan_limit& l = SCAN_LIMIT[scan_index(r)];
        const mono_point end = radar_point(l.a, l.r);
        mono_line(RADAR_APEX_X, RADAR_APEX_Y, end.x, end.y, mode);
        mono_line(RADAR_APEX_X, RADAR_APEX_Y, 719 - end.x, end.y, mode);
    }
}

void draw_scales(const radar_record& r, int mode) {
    if (r.az_caret_shown) {
        // Six short ticks 6 pixels high, then a longer centre tick of 11.
        for (int x : AZIMUTH_TICKS) mono_line(x, 327, x, 321, mode);
        mono_line(359, 327, 359, 316, mode);
        // The caret is drawn 7 pixels left of its point on the scale.
        mono_draw(MONO_CARET_AZIMUTH, radar_point(r.az_caret, 0.0f).x - 7, 312, mode);
    }
    if (r.el_caret_shown) {
        for (int y : ELEVATION_TICKS) mono_line(62, y, 72, y, mode);
        mono_line(62, 173, 82, 173, mode);
        mono_draw(MONO_CARET_ELEVATION, 64, radar_point(0.0f, r.el_caret).y - 7, mode);
    }
}

// Only for ground_class: rings 1 to 3 get vertical radii of 76, 153 and 230 and horizontal radii
// of 118, 238 and 358; with the narrowest limits ring 1 stops at row 327 - 75 = 252.
void draw_rings(const radar_record& r, int mode) {
    if (!r.ground_class) return;
    const int index = scan_index(r);
    for (int i = 1; i <= 3; ++i) {
        const int c = mono_trunc(i * 307 * 0.25);
        const int d = mono_trunc(c / 0.641);
        plot_ellipse(RADAR_APEX_X, RADAR_APEX_Y, d, c, mode, inside_ring, 327 - RING_CUT_OFF[index][i - 1]);
    }
}

// The bar is centred on the attitude point and rotated by attitude_roll; each half starts a
// seventh of its length out, leaving a gap in the middle, and ends in a 7-pixel tick. At zero roll
// the halves run from 25 to 179 pixels either side and the ticks point down.
void draw_horizon_bar(const radar_record& r, int mode) {
    const mono_point p = radar_point(r.attitude_x, r.attitude_y);
    const double bank = static_cast<double>(r.attitude_roll) * DEGREES_TO_RADIANS;
    const double s = std::sin(bank), c = std::cos(bank);
    const int d = mono_trunc(s * 179 * 0.641), f = mono_trunc(c * 179);
    const mono_point right{p.x + f, p.y - d}, left{p.x - f, p.y + d};
    mono_line(p.x + f / 7, p.y + (-d) / 7, right.x, right.y, mode);
    mono_line(p.x - f / 7, p.y - (-d) / 7, left.x, left.y, mode);
    for (const mono_point& end : {right, left})
        mono_line(end.x, end.y, mono_trunc(end.x + 7 * s), mono_trunc(end.y + 7 * c), mode);
}

}  // namespace

// Draws the range number and its cues, the two axes, an outer and a half-size ellipse centred on
// the scope, each track with its side's symbol and a course leader line, then each of the three
// markers whose flag is set.
void mono_page_jtids(const map_record& map, int mode) {
    if (!mono_card_present()) return;
    mono_page_frame("JTIDS", mode);
    char text[TEXT_SIZE];
    std::snprintf(text, sizeof text, "%d", map.map_range);
    // Two-digit ranges start 5 pixels further left.
    mono_text(map.map_range > 9 ? 41 : 46, 299, 0, text, mode);
    if (map.map_range_up_cue) mono_draw(MONO_ARROW_UP, 43, 280, mode);
    if (map.map_range_down_cue) mono_draw(MONO_ARROW_DOWN, 43, 310, mode);
    mono_line(SCOPE_LEFT, JTIDS_CY, SCOPE_RIGHT, JTIDS_CY, mode);
    mono_line(JTIDS_CX, SCOPE_TOP, JTIDS_CX, SCOPE_BOTTOM, mode);
    plot_ellipse(JTIDS_CX, JTIDS_CY, 288, 153, mode, on_page, 0);
    plot_ellipse(JTIDS_CX, JTIDS_CY, 144, 76, mode, on_page, 0);
    const int tracks = count_within(map.map_contact_count, MAP_CONTACTS_MAX);
    for (int i = 0; i < tracks; ++i) {
        const map_contact_entry& t = map.map_contacts[i];
        const mono_point p = jtids_point(t.contact_x, t.contact_y);
        mono_draw_centred(jtids_symbol(t.contact_side), p.x, p.y, mode);
        mono_leader_line(p.x, p.y, t.contact_course, mode);
    }
    // Holds a reference to its symbol; the markers exist only for the loop.
    struct marker {
        uint8_t shown;
        float x, y;
        const mono_symbol& symbol;
    };
    for (const marker& m : {marker{map.map_steer_on, map.map_steer_x, map.map_steer_y, MONO_POST},
                            marker{map.map_near_on, map.map_near_x, map.map_near_y, MONO_SHIELD},
                            marker{map.map_far_on, map.map_far_x, map.map_far_y, MONO_PENTAGON}}) {
        if (!m.shown) continue;
        const mono_point p = jtids_point(m.x, m.y);
        mono_draw_centred(m.symbol, p.x, p.y, mode);
    }
}

// The title comes from radar_mode, and the remaining items are drawn in a fixed order, all in the
// caller's mode.
void mono_page_radar(const radar_record& r, int mode) {
    if (!mono_card_present()) return;
    mono_page_frame(r.radar_mode < RADAR_MODES ? RADAR_MODE_NAME[r.radar_mode] : nullptr, mode);
    const int contacts = count_within(r.contact_count, RADAR_CONTACTS_MAX);
    draw_readouts(r, mode);
    draw_target_altitude(r, contacts, mode);
    draw_cursor(r, mode);
    // The zone cues sit in one column at ZONE_X, at the heights of cue_max, cue_min and cue_opt.
    if (r.cues_shown) {
        mono_draw(MONO_ZONE_MAX, ZONE_X, radar_point(0.0f, r.cue_max).y - 3, mode);
        mono_draw(MONO_ZONE_MIN, ZONE_X, radar_point(0.0f, r.cue_min).y - 4, mode);
        mono_draw(MONO_ZONE_MID, ZONE_X, radar_point(0.0f, r.cue_opt).y - 4, mode);
    }
    draw_contacts(r, contacts, mode);
    draw_scan_lines(r, mode);
    draw_scales(r, mode);
    draw_rings(r, mode);
    if (r.steer_shown) {
        const mono_point g = radar_point(r.steer_x, r.steer_y);
        mono_line(g.x - 10, g.y, g.x + 10, g.y, mode);
        mono_line(g.x, g.y - 5, g.x, g.y, mode);
    }
    draw_horizon_bar(r, mode);
    // Standby puts its symbol in the middle of the scope.
    if (r.radar_mode == 0) mono_draw(MONO_STANDBY, 344, 173, mode);
    const int strobes = count_within(r.strobe_count, RADAR_STROBES_MAX);
    for (int i = 0; i < strobes; ++i) {
        // The 16-pixel-wide block column is centred on the strobe's azimuth; its blocks start at
        // rows 20, 28 and so on up to 316, the last ending at 324.
        const int x = radar_point(r.strobes[i], 0.0f).x - 8;
        // Whole blocks only: the column stops short of the frame's bottom line.
        for (int y = SCOPE_TOP; y + STROBE_STEP <= SCOPE_BOTTOM; y += STROBE_STEP) mono_draw(MONO_BLOCK_16x8, x, y, mode);
    }
}
