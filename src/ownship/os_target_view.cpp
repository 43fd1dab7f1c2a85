// The target-lock view: one nearby aircraft held in view, its candidates, the off-view arrow and
// the camera point and angles that frame it.
#include "ownship/os_sensors.h"

#include "forces/ac.h"
#include "frame/error.h"
#include "ownship/fm.h"
#include "ownship/os_internal.h"
#include "ownship/systems.h"
#include "sim/bkp.h"
#include "sim/os_public.h"
#include "sim/vmdb.h"
#include "sim/vo_records.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float VIEW_RANGE = 60761.0f;
// The square of VIEW_RANGE (60761² ≈ 3.692e9), kept in double for the candidate range test.
constexpr double VIEW_RANGE_SQ = 3.692e9;

float sign_of(float v) { return v > 0.0f ? 1.0f : -1.0f; }   // exactly 0 counts as negative

// B holds the body axes as rows (forward, right, down) in world components, so each output is a
// dot product with one row.
void body_components(const float rel[3], const float* B, float& f, float& r, float& d) {
    f = rel[0] * B[0] + rel[1] * B[1] + rel[2] * B[2];
    r = rel[0] * B[3] + rel[1] * B[4] + rel[2] * B[5];
    d = rel[0] * B[6] + rel[1] * B[7] + rel[2] * B[8];
}

// Angle off the nose in -π..π, positive to the right; within 1 unit of the forward-right plane's
// origin it reads 0.
float bearing_of(float f, float r) {
    const float h = math_sqrtf(f * f + r * r);
    if (h <= 1.0f) return 0.0f;
    const float b = std::acos(std::clamp(f / h, -1.0f, 1.0f));
    return r < 0.0f ? -b : b;
}

}  // namespace

// Inside the unit square the point is left as is and not flagged. Outside, it is scaled along its
// ray onto the square's edge: x 3, y 1.5 becomes x 1, y 0.5.
void os_target_view_clamp(float* x, float* y, uint8_t* shown_out) {
    if (std::fabs(*x) <= 1.0f && std::fabs(*y) <= 1.0f) {
        *shown_out = 0;
        return;
    }
    *shown_out = 1;
    if (std::fabs(*y) >= std::fabs(*x)) {
        *x = *x / std::fabs(*y);
        *y = sign_of(*y);
    } else {
        *y = *y / std::fabs(*x);
        *x = sign_of(*x);
    }
}

void os_target_view_arrow(uint8_t view_mode, float forward, float right, float down, float bearing, float* x_out,
                          float* y_out, uint8_t* shown_out) {
    const float g = std::fabs(forward);
    // With the target almost abeam, the projection would blow up, so only the side is kept.
    if (g <= 1.0f) {
        *x_out = right <= 0.0f ? -1.0f : 1.0f;
        *y_out = 0.0f;
        *shown_out = 0;
        return;
    }
    // Vertical offset of the view centre, chosen by view mode, before the 1.3333 scale.
    const float k = view_mode == 0 ? 0.4781f : -0.2719f;
    float x = right / g * 1.3333f;
    float y = (-down / g + k) * 1.3333f;
    uint8_t shown = 0;
    os_target_view_clamp(&x, &y, &shown);
    // Behind the aircraft the arrow is always shown and pushed to the bearing's side.
    if (std::fabs(bearing) > PI / 2.0f) {
        shown = 1;
        x = std::copysign(std::fabs(x), bearing);
    }
    *x_out = x;
    *y_out = y;
    *shown_out = shown;
}

void os_target_view_update() {
    target_view_record& v = os_public.target_view;
    os_target_view_state& S = os_internal.target_view;
    v.arrow_shown = 0;
    v.candidate_count = 0;
    S.tv_pick = -1;
    // The view runs only with the H letter on, and either view mode 0 looking nearly straight
    // ahead or view mode 1; when off, the sticky pick is forgotten.
    const bool enabled = os_public.hud.h_letter_on &&
                         ((vo_view_mode == 0 && std::fabs(vo_look_azimuth) < 1.0f) || vo_view_mode == 1);
    if (!enabled) {
        S.tv_last_pick = -1;
        return;
    }
    const float* B = os_fs().body_matrix;
    const view_camera_record& eye = vo_view_camera;
    // The list count is clamped to the table, and candidates stop at the record's capacity. Range
    // is measured from the camera eye, not the aircraft.
    for (int i = 0; i < std::clamp(ac_list.count, 0, AC_MAX_AIRCRAFT) && v.candidate_count < TARGET_VIEW_CANDIDATES_MAX; ++i) {
        const int32_t e = ac_list.entity[i];
        if (e < 0 || e >= ENTITY_SLOTS || world_tables.entity_state[e] == 0) continue;
        const entity_position_record& p = world_tables.entity_position[e];
        const double dn = p.north - eye.north, de = p.east - eye.east, dd = static_cast<double>(p.down - eye.down);
        if (dn * dn + de * de + dd * dd >= VIEW_RANGE_SQ) continue;
        const float rel[3] = {static_cast<float>(dn), static_cast<float>(de), static_cast<float>(dd)};
        float f, r, d;
        body_components(rel, B, f, r, d);
        target_view_candidate_entry& c = v.candidates[v.candidate_count++];
        c.picked = 0;
        c.iff_side = os_internal.os_iff_side_table[e];
        c.bearing = bearing_of(f, r);
        c.entity = e;
    }
    if (v.candidate_count == 0) {
        S.tv_last_pick = -1;
        // With nothing in range, the next fresh pick starts from straight behind.
        S.tv_last_bearing = PI;
        return;
    }
    int pick = -1;
    // The entity picked last frame is kept if it is still a candidate.
    for (int i = 0; i < v.candidate_count; ++i)
        if (S.tv_last_pick >= 0 && v.candidates[i].entity == S.tv_last_pick) pick = i;
    if (pick < 0) {
        float best = 0.0f;
        for (int i = 0; i < v.candidate_count; ++i) {
            // Otherwise the candidate whose bearing is closest to last frame's is picked; bearings
            // are scaled by OS_DEG for os_wrap_angle's -180..180 difference, and on a tie the
            // first candidate wins.
            const float diff = std::fabs(os_wrap_angle(v.candidates[i].bearing * OS_DEG, S.tv_last_bearing * OS_DEG));
            if (pick < 0 || diff < best) {
                best = diff;
                pick = i;
            }
        }
    }
    target_view_candidate_entry& c = v.candidates[pick];
    c.picked = 1;
    S.tv_pick = c.entity;
    // If the entity is not in the view list, display_index keeps its old value.
    for (int i = 0; i < std::clamp(vo_aircraft_count, 0, static_cast<int32_t>(vo_aircraft.size())); ++i)
        if (vo_aircraft[i].entity == c.entity) v.display_index = i;

    const entity_position_record& p = world_tables.entity_position[c.entity];
    const float rel[3] = {static_cast<float>(p.north - eye.north), static_cast<float>(p.east - eye.east), p.down - eye.down};
    float f, r, d;
    body_components(rel, B, f, r, d);
    const float R = math_sqrtf(f * f + r * r + d * d);
    v.range_fraction = std::min(1.0f, R / VIEW_RANGE);
    const float b = bearing_of(f, r);
    float el = 0.0f;
    if (R > 1.0f) {
        el = std::acos(std::clamp(math_sqrtf(f * f + r * r) / R, -1.0f, 1.0f));
        // A positive down component puts the target below the horizontal, so elevation turns
        // negative.
        if (d > 0.0f) el = -el;
    }
    // When the target is near abeam, the arrow is not recomputed, so arrow_shown stays 0 from the
    // top of the frame.
    if (std::fabs(f) > 1.0f) os_target_view_arrow(vo_view_mode, f, r, d, b, &v.arrow_x, &v.arrow_y, &v.arrow_shown);
    if (R > 1.0f) {
        const float* tv = world_tables.entity_velocity[c.entity];
        const float* ov = world_tables.entity_velocity[0];
        // Relative velocity against slot 0's velocity, projected on the eye-to-target line, so a
        // positive value means the two are separating; it is scaled and clamped to ±1.
        const float relv = (tv[0] - ov[0]) * rel[0] + (tv[1] - ov[1]) * rel[1] + (tv[2] - ov[2]) * rel[2];
        v.closure = std::clamp(relv / R * 0.59248f / 200.0f, -1.0f, 1.0f);
    } else {
        v.closure = 0.0f;
    }

    // The view direction in body axes, then in world axes; its right axis stays body-horizontal.
    const float cb = std::cos(b), sb = std::sin(b), ce = std::cos(el), se = std::sin(el);
    const float body_dir[3] = {cb * ce, sb * ce, -se};
    const float body_right[3] = {-sb, cb, 0.0f};
    const float body_up[3] = {cb * se, sb * se, ce};   // the view's down axis
    float dir[3], right[3], up[3];
    // Multiplying by B's transpose takes each body vector back to world axes.
    for (int k = 0; k < 3; ++k) {
        dir[k] = body_dir[0] * B[k] + body_dir[1] * B[3 + k] + body_dir[2] * B[6 + k];
        right[k] = body_right[0] * B[k] + body_right[1] * B[3 + k] + body_right[2] * B[6 + k];
        up[k] = body_up[0] * B[k] + body_up[1] * B[3 + k] + body_up[2] * B[6 + k];
    }
    // Down is positive, so pitch is the arcsine of the negated down component.
    const float pitch = std::asin(std::clamp(-dir[2], -1.0f, 1.0f));
    v.view_pitch = pitch;
    // Straight up or down the heading and roll keep the previous frame's values.
    if (std::fabs(std::cos(pitch)) > 1e-6f) {
        v.view_heading = std::atan2(dir[1], dir[0]);
        v.view_roll = std::atan2(right[2], up[2]);
    }

    const vm_record& m = vm_record_of_slot(c.entity);
    const float s = std::max({m.length, m.width, m.height});
    // Camera distance grows linearly with range fraction, from near_d to far_d, both proportional
    // to the model's largest dimension. With s 50, near_d ≈ 141.8 and far_d ≈ 585.5; at fraction
    // 0.5 the distance is ≈ 363.6.
    const float near_d = 0.5f * s / 0.1763f, far_d = 0.5f * s / 0.0427f;
    const float dist = near_d + (far_d - near_d) * v.range_fraction;
    // The camera sits on the view line, dist short of the target; if dist exceeds R, it lands
    // behind the eye.
    v.camera_north = eye.north + static_cast<double>(dir[0] * (R - dist));
    v.camera_east = eye.east + static_cast<double>(dir[1] * (R - dist));
    v.camera_down = eye.down + dir[2] * (R - dist);

    // Saved for the sticky pick and the nearest-bearing search of the next frame.
    S.tv_last_pick = S.tv_pick;
    S.tv_last_bearing = c.bearing;
}
