// The head-up display's mode painters: for each of the nine modes the symbols of its kind of
// attack in their order, each drawn only when the ownship enabled it, and the gun symbols of
// air-to-air gunnery and the release cues of bombing that only one mode draws.
#include "cockpit/hud/hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

const std::array<hud_painter, HUD_MODE_COUNT> hud_mode_table{hud_mode_nav,    hud_mode_ils,  hud_mode_aim9,
                                                             hud_mode_aim120, hud_mode_gun_aa, hud_mode_bomb,
                                                             hud_mode_agm,    hud_mode_arm,  hud_mode_gun_ag};

namespace {

constexpr double HUD_PI = 3.141592654;
constexpr int DESIGNATOR_RANGE_ARC = 5, DESIGNATOR_HELD = 6;
// The range arc closes to a full circle at this range, 30 degrees per 1000 ft.
constexpr double RANGE_ARC_FULL_FEET = 12000.0;
constexpr double FEET_PER_NM = 6076.1;
constexpr int LEAD_SCALE_TICKS = 5;

const hud_record& rec() { return hud_values(); }

void line(int x0, int y0, int x1, int y1) { draw_line(x0, y0, x1, y1, HUD_COLOUR); }

void heading_tape() {
    const hud_record& h = rec();
    if (h.heading_tape_on && h.heading_tape_place != 0) hud_heading_tape();
}
void designator() {
    if (rec().target_box != 0) hud_designator();
}
void time_readout() {
    if (rec().time_readout_on != 0) hud_time_readout();
}
void range_readout() {
    if (rec().target_range_on) hud_range_readout();
}
void closure_readout() {
    if (rec().closure_on) hud_closure_readout();
}
void launch_zone() {
    if (rec().launch_zone_on) hud_launch_zone();
}
void steer_readout() {
    if (rec().steer_point_on) hud_steer_readout();
}
void target_diamond() {
    if (rec().seeker_diamond_on) hud_target_diamond();
}

// A line between two HUD points, v passed downward as the line routine takes it.
void hud_points_line(const hud_point& a, const hud_point& b) {
    draw_hud_line(hud_window_left, hud_window_bottom, a.x, -a.y, b.x, -b.y, HUD_COLOUR);
}

// The range arc of the gun's designator: clockwise from the top, 30 degrees per 1000 ft, a full
// circle from 12000 ft on, with a tick at its end.
void gun_range_arc(const hud_record& h) {
    const hud_pixel c = hud_point_pixel(h.target_box_x, h.target_box_y);
    line(c.x + 18, c.y, c.x + 19, c.y);
    // A range that is no number or below zero shows as zero: the arc never walks backwards
    // through millions of degrees.
    double feet = static_cast<double>(h.target_range) * FEET_PER_NM;
    feet = feet > 0.0 ? std::min(feet, RANGE_ARC_FULL_FEET) : 0.0;
    const double e = feet / 1000.0 * 30.0 - 90.0 + 0.5;
    draw_arc(c.x, c.y, 0, 0, 16.0, HUD_COLOUR, -90, hud_trunc(e));
    const double a = e * HUD_PI / 180.0;
    line(c.x + hud_trunc(16.0 * std::cos(a) + 0.5), c.y + hud_trunc(16.0 * std::sin(a) + 0.5),
         c.x + hud_trunc(11.0 * std::cos(a) + 0.5), c.y + hud_trunc(11.0 * std::sin(a) + 0.5));
}

// The lead scale: five ticks 7.5 degrees apart about a point below the centre, the middle one
// longer, only those within the scale's quarter circle.
void lead_scale(const hud_record& h) {
    struct tick {
        int x0, y0, x1, y1;
    };
    tick ticks[LEAD_SCALE_TICKS];
    int count = 0;
    const double c = static_cast<double>(h.funnel_roll) - 90.0;
    const double ox = hud_centre_x, oy = hud_centre_y - 49;
    for (int k = -2; k <= 2; ++k) {
        const double f = c + 7.5 * k;
        if (!(f >= -135.0 && f <= -45.0)) continue;
        const double r = k == 0 ? -105.0 : -110.0;
        const double a = f * HUD_PI / 180.0;
        ticks[count++] = {hud_trunc(-125.0 * std::cos(a) + ox), hud_trunc(-125.0 * std::sin(a) + oy),
                          hud_trunc(r * std::cos(a) + ox), hud_trunc(r * std::sin(a) + oy)};
    }
    for (int i = 0; i < count; ++i) line(ticks[i].x0, ticks[i].y0, ticks[i].x1, ticks[i].y1);
}

void digital_altitude(const hud_record& h) {
    const int l = hud_window_left, b = hud_window_bottom;
    char text[HUD_TEXT_SIZE];
    std::snprintf(text, sizeof text, "%d", h.altitude);
    hud_draw_text(l + 182, b - 116, text);
    line(l + 181, b - 108, l + 181, b - 116);
    line(l + 181, b - 116, l + 224, b - 116);
    line(l + 181, b - 108, l + 224, b - 108);
    line(l + 217, b - 116, l + 217, b - 108);
}

void gun_symbols(const hud_record& h) {
    if (h.impact_circle_on == 1) {
        const hud_pixel p = hud_point_pixel(h.impact_x, h.impact_y);
        draw_circle(p.x, p.y, 10.0f, HUD_COLOUR);
        line(p.x, p.y, p.x, p.y);
    }
    if (h.altitude_tape_on && h.altitude_box_on) digital_altitude(h);
    if (h.target_box == DESIGNATOR_RANGE_ARC) gun_range_arc(h);
    if (h.target_box == DESIGNATOR_HELD) hud_designator();
    if (h.gun_no_target) lead_scale(h);
    if (h.gun_funnel_on == 1)
        for (int k = 0; k < 5; ++k) {
            hud_points_line(h.funnel_left[k], h.funnel_left[k + 1]);
            hud_points_line(h.funnel_right[k], h.funnel_right[k + 1]);
        }
    if (h.load_ticks_on) {
        hud_points_line({h.load_ticks[0], h.load_ticks[1]}, {h.load_ticks[2], h.load_ticks[3]});
        hud_points_line({h.load_ticks[4], h.load_ticks[5]}, {h.load_ticks[6], h.load_ticks[7]});
    }
    if (h.lead_cross_on) {
        const hud_pixel p = hud_point_pixel(h.lead_cross_x, h.lead_cross_y);
        line(p.x - 2, p.y, p.x + 2, p.y);
        line(p.x, p.y - 2, p.x, p.y + 2);
    }
    if (h.pipper_on) {
        const hud_pixel p = hud_point_pixel(h.pipper_x, h.pipper_y);
        draw_circle(p.x, p.y, 5.0f, HUD_COLOUR);
    }
    if (h.high_g_tick_on) {
        const hud_pixel p = hud_point_pixel(h.high_g_x, h.high_g_y);
        line(p.x - 2, p.y, p.x + 2, p.y);
    }
}

void bomb_pipper_and_fall_line(const hud_record& h) {
    if (!h.ccip_on) return;
    hud_ccip_pipper();
    const hud_pixel from = hud_point_pixel(h.velocity_vector_x, h.velocity_vector_y);
    const hud_pixel to = hud_point_pixel(h.ccip_x, h.ccip_y);
    line(from.x, from.y, to.x, to.y);
}

// The computed release: a steering line through the whole window with a bar at the release point.
void release_cue(const hud_record& h) {
    if (!h.ccrp_on) return;
    draw_hud_line(hud_window_left, hud_window_bottom, h.ccrp_x, -1.0f, h.ccrp_x, 1.0f, HUD_COLOUR);
    const hud_pixel p = hud_point_pixel(h.ccrp_x, h.ccrp_y);
    for (int dy = -1; dy <= 1; ++dy) line(p.x - 3, p.y + dy, p.x + 3, p.y + dy);
}

void target_cue(const hud_record& h) {
    if (!h.release_cue_on) return;
    const hud_pixel p = hud_point_pixel(h.release_cue_x, h.release_cue_y);
    line(p.x - 6, p.y, p.x + 6, p.y);
    line(p.x - 6, p.y, p.x - 6, p.y - 3);
    line(p.x + 6, p.y, p.x + 6, p.y - 3);
}

}  // namespace

void hud_mode_nav() {
    const hud_record& h = rec();
    heading_tape();
    time_readout();
    if (h.vertical_speed_on) hud_vvi_scale();
    if (h.bank_scale_on) hud_roll_scale();
}

void hud_mode_ils() {
    const hud_record& h = rec();
    heading_tape();
    if (h.ils_needles_on) hud_ils_needles();
    time_readout();
    if (h.vertical_speed_on) hud_vvi_scale();
}

void hud_mode_aim9() {
    heading_tape();
    designator();
    range_readout();
    closure_readout();
    launch_zone();
    if (rec().srm_circle_on) hud_srm_reticle();
    target_diamond();
}

void hud_mode_aim120() {
    const hud_record& h = rec();
    heading_tape();
    designator();
    closure_readout();
    launch_zone();
    target_diamond();
    if (h.mrm_circle_on) draw_hud_circle(hud_window_left, hud_window_bottom, 0.0f, 0.0f, 0.6f, HUD_COLOUR);
    if (h.aspect_caret_on) hud_aspect_arrow(0, 0, 54);
    range_readout();
    steer_readout();
}

void hud_mode_gun_aa() {
    closure_readout();
    steer_readout();
    range_readout();
    gun_symbols(rec());
}

void hud_mode_bomb() {
    const hud_record& h = rec();
    heading_tape();
    bomb_pipper_and_fall_line(h);
    designator();
    time_readout();
    range_readout();
    release_cue(h);
    target_cue(h);
}

void hud_mode_agm() {
    heading_tape();
    designator();
    time_readout();
    range_readout();
    launch_zone();
    if (rec().seeker_cross_on) hud_eo_cross();
}

void hud_mode_arm() {
    heading_tape();
    designator();
    time_readout();
    range_readout();
    launch_zone();
}

void hud_mode_gun_ag() {
    heading_tape();
    designator();
    time_readout();
    range_readout();
    if (rec().ccip_on) hud_ccip_pipper();
}
