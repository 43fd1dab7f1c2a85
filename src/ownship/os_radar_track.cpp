// Radar lock and track: the designated target, antenna pointing, track data and track tests,
// launch cues with the missile tone, and the radar cursor.
#include "ownship/os_sensors.h"

#include "forces/ac.h"
#include "forces/msl.h"
#include "forces/se.h"
#include "frame/error.h"
#include "frame/settings.h"
#include "ownship/constants.h"
#include "ownship/fm.h"
#include "ownship/os_internal.h"
#include "ownship/systems.h"
#include "sim/atmos.h"
#include "sim/bkp.h"
#include "sim/os_public.h"
#include "sim/pio.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int REALISM_MISSILE_RANGE = 10;

// The aircraft index of a world slot, -1 when the slot holds no aircraft.
int32_t aircraft_index(int32_t e) {
    if (!os_valid_slot(e)) return -1;
    const int32_t i = os_internal.selection.ac_index_map[e];
    return i >= 0 && i < std::min(ac_list.count, AC_MAX_AIRCRAFT) && ac_list.entity[i] == e ? i : -1;
}

uint8_t selected_store_type() {
    const stores_record& s = os_public.stores;
    if (s.selected_station < 0 || s.selected_station >= OS_STATIONS) return STORE_NONE;
    return s.stations[s.selected_station].type;
}

uint8_t site_state(int32_t e) { return os_valid_slot(e) ? se_site_state_table[e] : 0; }

void set_cue_fields() {
    const os_radar_state& R = os_internal.radar;
    radar_record& r = os_public.radar;
    // Without a valid cue the whole lock state is cleared, so the tone and AIM-120 flags drop in
    // the same frame as the marks.
    if (!R.radar_cue_valid) {
        r.cues_shown = 0;
        os_radar_reset_lock();
        return;
    }
    // The cue marks are fractions of the displayed span: with the minimum range at 0.2 of the span
    // and the maximum at 0.8, the optimum sits at 0.2 + 0.65 × 0.6 = 0.59. Each value is clamped
    // to 0..1 so an out-of-scale range pins to the edge of the display.
    const float span = static_cast<float>(r.range_scale) * RADAR_NM;
    const float mx = R.radar_max_range / span, mn = R.radar_min_range / span;
    r.cues_shown = 1;
    r.cue_opt = std::clamp(mn + 0.65f * (mx - mn), 0.0f, 1.0f);
    r.cue_max = std::clamp(mx, 0.0f, 1.0f);
    r.cue_min = std::clamp(mn, 0.0f, 1.0f);
}

// The flyout prediction and the launch ranges it gives; `cap` limits the minimum range.
void missile_ranges(int kind, float cap) {
    os_radar_state& R = os_internal.radar;
    const int32_t toi = os_internal.selection.os_toi;
    double n, e;
    float d, end_time, impact;
    // The cue is marked valid before the prediction, so every caller that reaches here shows cues
    // even when the reach comes out short.
    R.radar_cue_valid = 1;
    msl_predict_flyout(toi, kind, &n, &e, &d, &end_time, &impact);
    R.radar_predicted_flight_time = end_time;
    R.radar_predicted_impact_time = impact;
    const float reach = os_radar_cue_max_range(toi, end_time, n, e, d);
    // The minimum range is 10% of the reach with a floor of 1000 and a ceiling of `cap`, and the
    // maximum is 98% of the reach. For a reach of 20000 that gives 2000..19600. For a reach of 800
    // the minimum of 1000 exceeds 784, so the maximum becomes 1001 to keep the minimum below the
    // maximum.
    R.radar_min_range = std::min(std::max(0.1f * reach, 1000.0f), cap);
    R.radar_max_range = 0.98f * reach;
    if (R.radar_min_range > R.radar_max_range) R.radar_max_range = R.radar_min_range + 1.0f;
}

void cursor_onto(int32_t index) {
    radar_record& r = os_public.radar;
    // An index outside the contact list parks the cursor at the home position but leaves
    // cursor_mode unchanged, unlike os_radar_cursor_home.
    if (index >= 0 && index < r.contact_count) {
        r.cursor_x = r.contacts[index].x;
        r.cursor_y = r.contacts[index].y;
    } else {
        r.cursor_x = 0.0f;
        r.cursor_y = 0.75f;
    }
}

void altitude_readout(int32_t entity) {
    radar_record& r = os_public.radar;
    if (os_valid_slot(entity)) {
        r.altitude_shown = 1;
        // The down axis is positive downward, so negating it gives altitude, shown in thousands.
        // The clamp keeps the float-to-int conversion within range.
        r.altitude_kft = static_cast<int32_t>(std::clamp(-world_tables.entity_position[entity].down / 1000.0f, -1.0e6f, 1.0e6f));
    } else {
        r.altitude_shown = 0;
    }
}

}  // namespace

void os_radar_reset_lock() {
    os_radar_state& R = os_internal.radar;
    // Both predicted times use -1 as "no prediction", and ground cues test the impact time against
    // that value.
    R.radar_cue_valid = 0;
    R.radar_predicted_flight_time = -1.0f;
    R.radar_predicted_impact_time = -1.0f;
    R.radar_max_range = 0.0f;
    R.radar_min_range = 0.0f;
    os_public.radar.cues_shown = 0;
    os_public.os_aim120_in_range = 0;
    os_public.os_missile_tone = 0;
}

bool os_radar_find_designated() {
    const radar_record& r = os_public.radar;
    const int32_t toi = os_internal.selection.os_toi;
    int32_t found = -1;
    // Every contact is scanned without a break, so if the target appears more than once the last
    // match wins. A target of -1 never matches, which leaves the index at -1.
    for (int i = 0; i < std::clamp(r.contact_count, 0, RADAR_CONTACTS_MAX); ++i)
        if (toi >= 0 && r.contacts[i].entity == toi) found = i;
    os_internal.radar.radar_designated = found;
    return found >= 0;
}

void os_radar_designate_nearest() {
    const radar_record& r = os_public.radar;
    const int n = std::clamp(r.contact_count, 0, RADAR_CONTACTS_MAX);
    if (n == 0) return;
    // Ground class (2) picks the contact nearest the display origin by squared screen distance.
    // Other classes pick the lowest y. The strict less-than keeps the earliest contact on ties.
    const bool ground = os_internal.radar.radar_class == 2;
    int32_t best = 0;
    float best_key = 0.0f;
    for (int i = 0; i < n; ++i) {
        const radar_contact_entry& c = r.contacts[i];
        const float key = ground ? c.x * c.x + c.y * c.y : c.y;
        if (i == 0 || key < best_key) {
            best = i;
            best_key = key;
        }
    }
    os_internal.selection.os_toi = r.contacts[best].entity;
    os_internal.radar.radar_designated = best;
}

void os_radar_single_contact() {
    radar_record& r = os_public.radar;
    const int32_t toi = os_internal.selection.os_toi;
    os_radar_clear_contacts();
    // With no valid target the list is left as os_radar_clear_contacts leaves it, and the
    // designated index is not touched.
    if (!os_valid_slot(toi)) return;
    float rel[3];
    os_sensor_relative(toi, rel);
    radar_contact_entry& c = r.contacts[0];
    c.entity = toi;
    os_radar_project(rel[0], rel[1], &c.x, &c.y, r.range_scale);
    if (os_internal.radar.radar_class == 2) {
        c.kind = site_state(toi) ? CONTACT_SITE_DESIGNATED : CONTACT_DESIGNATED;
        // Ground designations carry no heading value. Air tracks carry the target's heading sector
        // in `value`.
        c.value = 0;
    } else {
        c.kind = CONTACT_DESIGNATED_TRACK;
        c.value = os_radar_heading_sector(toi);
    }
    r.contact_count = 1;
    os_internal.radar.radar_designated = 0;
}

void os_radar_point_antenna() {
    os_radar_state& R = os_internal.radar;
    const os_flight_state& f = os_fs();
    const int32_t toi = os_internal.selection.os_toi;
    if (!os_valid_slot(toi)) {
        R.radar_antenna_azimuth = 0.0f;
        R.radar_antenna_elevation = 0.0f;
        return;
    }
    float rel[3];
    os_sensor_relative(toi, rel);
    // The relative vector is turned by heading into forward and cross components, then by pitch
    // into e (along the nose) and k (normal to it). Azimuth and elevation are read from these
    // body-aligned components.
    const float fwd = rel[0] * f.cos_heading + rel[1] * f.sin_heading;
    const float c = rel[1] * f.cos_heading - rel[0] * f.sin_heading;
    const float e = fwd * f.cos_pitch - rel[2] * f.sin_pitch;
    const float k = fwd * f.sin_pitch + rel[2] * f.cos_pitch;
    const float range = math_sqrtf(os_dot3(rel, rel));
    // When both components are under 1 unit the target is effectively dead ahead or overhead, so
    // azimuth is forced to 0 rather than taking atan2 of near-zero values.
    float az = std::fabs(c) < 1.0f && std::fabs(e) < 1.0f ? 0.0f : std::atan2(c, e) * OS_DEG;
    R.radar_antenna_azimuth = std::clamp(az, -R.radar_azimuth_limit, R.radar_azimuth_limit);
    // Elevation comes from asin of the normal component over range, clamped to the asin domain
    // against rounding. It is then held to the ±55° gimbal, while azimuth uses the mode's own
    // limit.
    const float el = range < 1.0f ? 0.0f : std::asin(std::clamp(-k / range, -1.0f, 1.0f)) * OS_DEG;
    R.radar_antenna_elevation = std::clamp(el, -55.0f, 55.0f);
}

void os_radar_track_data(int32_t t) {
    os_radar_state& R = os_internal.radar;
    radar_record& r = os_public.radar;
    const uint8_t mode = r.radar_mode;
    // The AIM-120 flag is cleared first, so it is only set below when an AIM-120 is selected and
    // the target is valid.
    os_public.os_aim120_in_range = 0;
    if (!os_valid_slot(t)) {
        r.aspect_shown = r.closing_shown = r.altitude_shown = r.range_shown = r.heading_shown = r.speed_shown = 0;
        r.cues_shown = 0;
        // TWS and SAM keep their cursor where the pilot left it. The other modes snap it home when
        // there is no target.
        if (mode != RADAR_TWS && mode != RADAR_SAM) os_radar_cursor_home();
        return;
    }
    const entity_position_record& p = world_tables.entity_position[t];
    r.altitude_shown = 1;
    r.altitude_kft = static_cast<int32_t>(std::clamp(-p.down / 1000.0f, -1.0e6f, 1.0e6f));
    r.aspect_shown = r.closing_shown = r.range_shown = r.heading_shown = r.speed_shown = 1;

    float rel[3];
    os_sensor_relative(t, rel);
    const float range = math_sqrtf(os_dot3(rel, rel));
    const int32_t q = aircraft_index(t);
    const float* tv = world_tables.entity_velocity[t];
    const int level = os_avionics_level();
    const float detect = q >= 0 ? os_radar_detection_range(rel, tv, level, ac_class_table[q], q) : 0.0f;

    if (selected_store_type() == STORE_AIM_120) {
        // The AIM-120 shot range starts at 40% of detection range, is cut at avionics levels 0 and
        // 1, then stretched by the missile-range realism option. Detection 50000 at level 0 with
        // option 0 gives 20000 / 1.6667 × 1.6667 ≈ 20000.
        float a = 0.4f * detect;
        if (level == 0) a /= 1.6667f;
        else if (level == 1) a /= 1.3333f;
        const uint8_t missile_range = settings_block.realism_options[REALISM_MISSILE_RANGE];
        if (missile_range == 0) a *= 1.6667f;
        else if (missile_range == 1) a *= 1.3333f;
        os_public.os_aim120_in_range = range < a;
    }

    // The track holds while the target is within 60° of the axis in the first row of body_matrix
    // (cosine 0.5) and inside detection range. It also needs the target to be in state 1, to be an
    // aircraft that is neither jam-broken nor grounded, a working radar, and ownship airborne.
    const bool holds = range > 0.0f && os_dot3(rel, os_fs().body_matrix) / range >= 0.5f && range <= detect &&
                       world_tables.entity_state[t] == 1 && q >= 0 && !R.radar_jam_broken[q] && !os_radar_failed() &&
                       ac_airborne_table[q] && os_public.os_airborne;
    if (holds) {
        r.range_nm = range / RADAR_NM;
        // Slot 0 is ownship, so relv is the target's velocity relative to ownship. Closing speed
        // is minus its component along the line of sight.
        const float* ov = world_tables.entity_velocity[0];
        const float relv[3] = {tv[0] - ov[0], tv[1] - ov[1], tv[2] - ov[2]};
        r.closing_kt = static_cast<int32_t>(std::clamp(-os_dot3(relv, rel) / range * 0.59248f, -1.0e6f, 1.0e6f));
        const float speed = math_sqrtf(os_dot3(tv, tv));
        float aspect = 0.0f;
        // Aspect is the angle between the line of sight and the target's velocity, skipped at
        // under 1 unit of range or speed where the direction is meaningless. It is made negative
        // when the line of sight points to the target's right side.
        if (range > 1.0f && speed > 1.0f)
            aspect = std::acos(std::clamp(os_dot3(rel, tv) / (range * speed), -1.0f, 1.0f)) * OS_DEG;
        const float heading = world_tables.entity_attitude[t][0];
        const float target_right[3] = {-std::sin(heading), std::cos(heading), 0.0f};
        if (os_dot3(rel, target_right) > 0.0f) aspect = -aspect;
        R.radar_aspect_angle = aspect;
        // Aspect is rounded to the nearest ten before integer truncation toward zero: 47° gives
        // (52)/10 = 5, and -47° gives (-52)/10 = -5.
        r.aspect_tens = aspect > 0.0f ? static_cast<int32_t>(aspect + 5.0f) / 10 : static_cast<int32_t>(aspect - 5.0f) / 10;
        int32_t hd = static_cast<int32_t>(heading * OS_DEG);
        // Heading is wrapped into 0..359 so a heading of -90° reads 270.
        if (hd < 0) hd += 360;
        r.heading_deg = hd;
        float mach, density, dynamic;
        atmos_air_data(speed, -p.down, &mach, &density, &dynamic);
        r.speed_kt = static_cast<int32_t>(std::clamp(os_indicated_airspeed(mach, -p.down), -1.0e6f, 1.0e6f));
        // TWS and SAM move the cursor at the end of their own step; a second step here would
        // add the pilot's mouse movement twice in one frame.
        if (mode == RADAR_ACM || mode == RADAR_STT) os_radar_cursor_home();
        else if (mode != RADAR_TWS && mode != RADAR_SAM) os_radar_cursor_step();
        set_cue_fields();
        return;
    }
    // On losing the track the target of interest is dropped. ACM returns to searching, and TWS/SAM
    // release the cursor slave instead of homing it.
    os_internal.selection.os_toi = -1;
    R.radar_designated = -1;
    if (mode == RADAR_ACM) R.radar_acm_searching = 1;
    r.aspect_shown = r.closing_shown = r.altitude_shown = r.range_shown = 0;
    r.cues_shown = 0;
    if (mode == RADAR_TWS || mode == RADAR_SAM) R.radar_cursor_slaved = 0;
    else os_radar_cursor_home();
    os_radar_reset_lock();
}

void os_radar_track_target() {
    os_radar_state& R = os_internal.radar;
    radar_record& r = os_public.radar;
    const os_flight_state& f = os_fs();
    const int32_t t = os_internal.selection.os_toi;
    if (!os_valid_slot(t)) {
        r.range_shown = 0;
        r.cues_shown = 0;
        os_radar_cursor_step();
        return;
    }
    float rel[3];
    os_sensor_relative(t, rel);
    const float fwd = rel[0] * f.cos_heading + rel[1] * f.sin_heading;
    const float g = rel[1] * f.cos_heading - rel[0] * f.sin_heading;
    const float d = os_dot3(rel, f.body_matrix + 6);
    const float span = static_cast<float>(r.range_scale) * RADAR_NM;
    const int32_t q = aircraft_index(t);
    // The track is lost when the target is closer than 1 unit or beyond the displayed span ahead,
    // or outside half the span to either side.
    bool lost = fwd < 1.0f || fwd > span || std::fabs(g) > span * 0.5f;
    // 1.73205 is tan 60°, so a target more than 60° off the nose horizontally, or off the axis in
    // the third row of body_matrix, also breaks the track.
    if (!lost && fwd > 1.0f && (std::fabs(g / fwd) > 1.73205f || std::fabs(d / fwd) > 1.73205f)) lost = true;
    if (os_radar_failed() || world_tables.entity_state[t] != 1 || (q >= 0 && ac_airborne_table[q]) || !os_public.os_airborne)
        lost = true;
    if (lost) {
        os_internal.selection.os_toi = -1;
        R.radar_designated = -1;
        r.range_shown = 0;
        r.cues_shown = 0;
        R.radar_cursor_slaved = 0;
        os_radar_reset_lock();
    } else {
        r.range_shown = 1;
        // The displayed range uses only the horizontal forward and cross components, not the full
        // slant range.
        r.range_nm = math_sqrtf(fwd * fwd + g * g) / RADAR_NM;
        set_cue_fields();
    }
    // The cursor steps every frame, whether or not the track survived.
    os_radar_cursor_step();
}

void os_radar_launch_cues() {
    os_radar_state& R = os_internal.radar;
    const int32_t toi = os_internal.selection.os_toi;
    const uint8_t type = selected_store_type();
    if (!os_valid_slot(toi) || type == STORE_NONE) {
        os_radar_reset_lock();
        return;
    }
    if (type != STORE_AIM_9 && type != STORE_AIM_120) {
        os_radar_reset_lock();
        return;
    }
    // AIM-9 uses flyout kind 1 and AIM-120 kind 2, with no cap on the minimum range. Only AIM-9
    // goes on to compute the tone.
    missile_ranges(type == STORE_AIM_9 ? 1 : 2, 3.0e38f);
    if (type != STORE_AIM_9) return;
    const int32_t i = aircraft_index(toi);
    // Tone 0 is silence when the target is not an aircraft or has not been air-detected, 1 is the
    // search tone, and 2 means the seeker has a lock.
    if (i < 0 || !R.radar_air_detected[i]) {
        os_public.os_missile_tone = 0;
        return;
    }
    static const float ENGINE[3] = {0.25f, 1.0f, 2.0f};
    const uint8_t cls = ac_class_table[i];
    const float class_factor = cls == 1 ? 0.6f : cls == 2 ? 1.0f : 0.8f;
    const uint8_t stage = ac_engine_state_table[i];
    const float engine = stage <= 2 ? ENGINE[stage] : 0.25f;
    // The lock range grows as the aspect cosine falls. At a cosine of 1 it is 1.333 × 7500 =
    // 10000, and at -1 it is 3.333 × 7500 = 25000, before class (0.6, 1.0 or 0.8) and engine
    // (0.25, 1.0, 2.0; stages past 2 take 0.25) factors.
    const float lock = (2.333f - R.radar_aspect_cos[i]) * 7500.0f * class_factor * engine;
    float rel[3];
    os_sensor_relative(toi, rel);
    const float range = math_sqrtf(os_dot3(rel, rel));
    // 0.906307 is cos 25°, so lock tone needs the target within 25° of the first body axis and
    // inside the lock range.
    const bool in_cone = range > 0.0f && os_dot3(rel, os_fs().body_matrix) / range >= 0.906307f;
    os_public.os_missile_tone = range < lock && in_cone ? 2 : 1;
}

void os_radar_ground_cues() {
    os_radar_state& R = os_internal.radar;
    radar_record& r = os_public.radar;
    const os_flight_state& f = os_fs();
    const int32_t toi = os_internal.selection.os_toi;
    const uint8_t type = selected_store_type();
    if (!os_valid_slot(toi) || type == STORE_NONE) {
        os_radar_reset_lock();
        return;
    }
    // The azimuth limit marks are shown only for GBU-10 and are cleared for every other store that
    // gets this far.
    r.az_limits_shown = 0;
    if (type == STORE_AGM_65 || type == STORE_AGM_88) {
        // AGM-65 uses flyout kind 5 and AGM-88 kind 6. Only AGM-88 caps its minimum range at
        // 10000.
        missile_ranges(type == STORE_AGM_65 ? 5 : 6, type == STORE_AGM_88 ? 10000.0f : 3.0e38f);
        return;
    }
    if (type != STORE_GBU_10) {
        os_radar_reset_lock();
        return;
    }
    float rel[3];
    os_sensor_relative(toi, rel);
    R.radar_cue_valid = 1;
    // The fall time is taken from height alone, sqrt(2h/g). The throw is full ground speed times
    // that time, so with a fall of 20 and speed 250 the throw is 5000, giving ranges of
    // 2500..7500.
    const float fall = math_sqrtf(std::fabs(2.0f * rel[2] / OS_G));
    const float speed = math_sqrtf(f.vel_north * f.vel_north + f.vel_east * f.vel_east + f.vel_down * f.vel_down);
    const float throw_d = speed * fall;
    R.radar_max_range = 1.5f * throw_d;
    R.radar_min_range = 0.5f * throw_d;
    r.az_limits_shown = 1;
    r.scan_centre = 0.0f;
    const float half_span = static_cast<float>(r.range_scale) * RADAR_NM * 0.5f;
    // The azimuth half-width is 0.2 of the throw, expressed as a fraction of half the displayed
    // span.
    r.scan_half_width = 0.2f * throw_d / half_span;
    const float hs = math_sqrtf(f.vel_north * f.vel_north + f.vel_east * f.vel_east);
    float along = 0.0f, across = 0.0f;
    // Along and across are the target's offsets along and perpendicular to the horizontal
    // velocity. Without horizontal speed both stay 0.
    if (hs > 0.0f) {
        along = (rel[0] * f.vel_north + rel[1] * f.vel_east) / hs;
        across = std::fabs(rel[1] * f.vel_north - rel[0] * f.vel_east) / hs;
    }
    // The impact time is set to the fall time only while the target sits inside the release box
    // (0.5..1.5 throws along, 0.2 throw across), otherwise -1.
    R.radar_predicted_impact_time =
        along >= 0.5f * throw_d && along <= 1.5f * throw_d && across <= 0.2f * throw_d ? fall : -1.0f;
}

float os_radar_cue_max_range(int32_t target, float end_time, double end_north, double end_east, float end_down) {
    if (!os_valid_slot(target)) return 0.0f;
    const float* v = world_tables.entity_velocity[target];
    const entity_position_record& o = world_tables.entity_position[0];
    // The result is the distance from slot 0's position to the flyout end point shifted back by
    // the target's travel over end_time. Sums are in double to keep precision on large world
    // coordinates.
    const double dn = end_north - static_cast<double>(v[0] * end_time) - o.north;
    const double de = end_east - static_cast<double>(v[1] * end_time) - o.east;
    const double dd = static_cast<double>(end_down - v[2] * end_time - o.down);
    return static_cast<float>(math_sqrt(dn * dn + de * de + dd * dd));
}

void os_radar_cursor_home() {
    radar_record& r = os_public.radar;
    r.cursor_x = 0.0f;
    r.cursor_y = 0.75f;
    r.cursor_mode = 0;
}

void os_radar_cursor_to_lock() {
    radar_record& r = os_public.radar;
    // The cursor mode becomes 1 for air class and 2 for every other class. The designated index is
    // refreshed before the cursor is placed on it.
    r.cursor_mode = os_internal.radar.radar_class == 1 ? 1 : 2;
    if (os_internal.selection.os_toi >= 0) os_radar_find_designated();
    cursor_onto(os_internal.selection.os_toi >= 0 ? os_internal.radar.radar_designated : -1);
}

int32_t os_radar_pick_contact() {
    const radar_record& r = os_public.radar;
    const int n = std::clamp(r.contact_count, 0, RADAR_CONTACTS_MAX);
    const int32_t designated = os_internal.radar.radar_designated;
    float d[RADAR_CONTACTS_MAX];
    int candidates = 0;
    for (int i = 0; i < n; ++i) {
        const float dx = r.contacts[i].x - r.cursor_x, dy = r.contacts[i].y - r.cursor_y;
        // Only contacts within ±0.025 horizontally and ±0.02 vertically of the cursor are
        // candidates, ranked by squared distance. Every other contact gets -1.
        d[i] = std::fabs(dx) < 0.025f && std::fabs(dy) < 0.02f ? dx * dx + dy * dy : -1.0f;
        if (d[i] >= 0.0f) ++candidates;
    }
    auto best_of = [&]() {
        int32_t best = -1;
        for (int i = 0; i < n; ++i)
            if (d[i] >= 0.0f && (best < 0 || d[i] < d[best])) best = i;
        return best;
    };
    int32_t best = best_of();
    // Repeated picks cycle off the current designation. If another candidate is in the window, the
    // designated one's distance becomes 2.0, above any in-window value (at most about 0.001), so
    // the next nearest wins. A lone designated contact is still returned.
    if (candidates > 1 && best == designated) {
        d[best] = 2.0f;
        best = best_of();
    }
    return best;
}

void os_radar_cursor_step() {
    os_radar_state& R = os_internal.radar;
    radar_record& r = os_public.radar;
    const uint8_t mode = r.radar_mode;
    const bool ground = R.radar_class == 2;
    const bool radar_soi = os_internal.selection.os_soi == 0;
    // A slaved cursor follows the lock and ignores pointer motion. Pointer input applies only when
    // the radar is the sensor of interest (soi 0).
    if (R.radar_cursor_slaved) {
        os_radar_cursor_to_lock();
        if (!ground) altitude_readout(os_internal.selection.os_toi);
    } else if (radar_soi) {
        r.cursor_x += pilot_control.pointer_dx;
        r.cursor_y += pilot_control.pointer_dy;
        r.cursor_mode = ground ? 2 : 1;
        // Pushing past the top doubles the range scale up to 80 and puts the cursor back at 0.75
        // on the new scale. At 40 it goes to 80, and at 80 it clamps. Ground and ACM modes simply
        // clamp.
        if (r.cursor_y > 1.0f) {
            if (ground || mode == RADAR_ACM) {
                r.cursor_y = 1.0f;
            } else if (r.range_scale * 2 > 80) {
                r.cursor_y = 1.0f;
            } else {
                r.range_scale *= 2;
                os_radar_rescale(0.5f);
                r.cursor_y = 0.75f;
            }
        } else if (r.cursor_y < 0.0f) {
            if (ground || mode == RADAR_ACM) {
                r.cursor_y = 0.0f;
            } else if (r.range_scale / 2 < 4) {
                r.range_scale = 5;
                r.cursor_y = 0.0f;
            } else {
                r.range_scale /= 2;
                os_radar_rescale(2.0f);
                r.cursor_y = 0.25f;
            }
        }
        float low, high;
        if (ground) {
            // In ground modes the allowed horizontal span is a wedge that widens with cursor
            // height, by the tangent of the selected width. Air modes use the scan sector.
            const float w = RADAR_GROUND_TAN[std::clamp(R.radar_ground_width_index, 0, 2)] * 2.0f * r.cursor_y;
            low = -w;
            high = w;
        } else {
            low = r.scan_centre - r.scan_half_width;
            high = r.scan_centre + r.scan_half_width;
        }
        low = std::max(low, -1.0f);
        high = std::min(high, 1.0f);
        const bool follow = mode == RADAR_RWS || mode == RADAR_TWS;
        const float limit = mode == RADAR_RWS ? RADAR_WIDTH_TABLE[std::clamp(R.radar_width_index, 0, 2)].centre_limit
                                              : R.radar_azimuth_limit;
        // In RWS and TWS, holding the cursor against a sector edge slews the antenna 10° per frame
        // toward that side, up to the mode's centre limit.
        if (r.cursor_x > high) {
            r.cursor_x = high;
            if (follow) R.radar_antenna_azimuth = std::min(R.radar_antenna_azimuth + 10.0f, limit);
        } else if (r.cursor_x < low) {
            r.cursor_x = low;
            if (follow) R.radar_antenna_azimuth = std::max(R.radar_antenna_azimuth - 10.0f, -limit);
        }
        if (!ground) {
            const int32_t c = os_radar_pick_contact();
            altitude_readout(c >= 0 ? r.contacts[c].entity : -1);
        }
    }
    // Deliberate pointer motion beyond the thresholds releases a slaved cursor, except in FTT and
    // GMTT, which keep it slaved.
    if (radar_soi && (std::fabs(pilot_control.pointer_dx) > 0.02f || std::fabs(pilot_control.pointer_dy) > 0.01f) &&
        mode != RADAR_FTT && mode != RADAR_GMTT)
        R.radar_cursor_slaved = 0;
}

uint8_t os_radar_designated_kind() {
    const radar_record& r = os_public.radar;
    const int32_t toi = os_internal.selection.os_toi;
    uint8_t kind = 0;
    // The result is 0 when the target of interest is not among the contacts. With duplicates, the
    // last match's kind is returned.
    for (int i = 0; i < std::clamp(r.contact_count, 0, RADAR_CONTACTS_MAX); ++i)
        if (toi >= 0 && r.contacts[i].entity == toi) kind = r.contacts[i].kind;
    return kind;
}
