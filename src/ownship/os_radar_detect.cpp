// Radar detection: the air-to-air and air-to-ground passes, the contact lists, the display
// projection and the every-frame jamming pass.
#include "ownship/os_sensors.h"

#include "forces/ac.h"
#include "forces/se.h"
#include "frame/error.h"
#include "ownship/fm.h"
#include "ownship/os_internal.h"
#include "sim/bkp.h"
#include "sim/os_public.h"
#include "sim/terrain.h"
#include "sim/vmdb.h"

#include <algorithm>
#include <cmath>

namespace {

// Sentinel range stored for aircraft slots not measured this frame; it is far above the jamming
// pass's 30380 close-range test, so an unmeasured slot never counts as a close jammer.
constexpr float RANGE_NOT_MEASURED = 1.0e30f;

}  // namespace

// Offset of entity e from the record in slot 0, which every pass here treats as the viewer, in
// north, east, down order; north and east are subtracted before narrowing to float, and a target
// higher than the viewer gives a negative rel[2].
void os_sensor_relative(int32_t e, float rel[3]) {
    const entity_position_record& o = world_tables.entity_position[0];
    const entity_position_record& p = world_tables.entity_position[e];
    rel[0] = static_cast<float>(p.north - o.north);
    rel[1] = static_cast<float>(p.east - o.east);
    rel[2] = p.down - o.down;
}

namespace {

// Clamped so a negative or oversized shared count cannot run past the per-aircraft tables; a
// negative count gives no iterations.
int aircraft_count() { return std::clamp(ac_list.count, 0, AC_MAX_AIRCRAFT); }

// down grows downward, so -down is altitude, and the terrain height under the entity is taken off
// it.
float height_above_ground(int32_t e) {
    const entity_position_record& p = world_tables.entity_position[e];
    return -p.down - terrain_ground_height(p.north, p.east);
}

// The antenna volume test of the air pass; `strobe` keeps the elevation within 55 degrees of
// the pitch in every mode and never halves the elevation gate.
bool in_antenna_volume(const float rel[3], float r, bool strobe) {
    const os_radar_state& R = os_internal.radar;
    const os_flight_state& f = os_fs();
    const uint8_t mode = os_public.radar.radar_mode;
    // Boresight azimuth is heading plus antenna azimuth, wrapped into [-180, 180]; heading 170
    // with antenna 30 gives -160.
    float az = f.heading + R.radar_antenna_azimuth;
    while (az > 180.0f) az -= 360.0f;
    while (az < -180.0f) az += 360.0f;
    float el;
    // Only SAM without strobe treats the antenna elevation as an offset from pitch and leaves it
    // unclamped.
    if (mode == RADAR_SAM && !strobe) el = R.radar_antenna_elevation + f.pitch;
    else el = std::clamp(R.radar_antenna_elevation, f.pitch - 55.0f, f.pitch + 55.0f);
    // Elevations past vertical fold back, so 100 becomes 80 and -100 becomes -80, keeping el
    // within [-90, 90].
    if (el > 90.0f) el = 180.0f - el;
    if (el < -90.0f) el = -180.0f - el;
    const float ca = std::cos(az * OS_RAD), sa = std::sin(az * OS_RAD);
    const float ce = std::cos(el * OS_RAD), se = std::sin(el * OS_RAD);
    const float axis[3] = {ca * ce, sa * ce, -se};
    const float up[3] = {ca * se, sa * se, ce};   // across the axis in its vertical plane, upward
    // w is the distance along the boresight and v the vertical offset across it, so w / r is the
    // cosine of the off-boresight angle.
    const float w = os_dot3(rel, axis);
    const float v = os_dot3(rel, up);
    // ACM without strobe uses only a cone about the boresight and skips the elevation gate.
    if (mode == RADAR_ACM && !strobe) return w / r >= R.radar_acm_cone_cos;
    float gate = std::fabs(v);
    // Halving the measured offset lets targets through with up to twice the elevation sine limit
    // on range scales of 11 or less.
    if (!strobe && os_public.radar.range_scale <= 11) gate *= 0.5f;
    return w / r >= R.radar_scan_cos && gate / r <= R.radar_elevation_sine;
}

// Uses the first three body-matrix entries as the nose direction, and 0.5 as the cosine limit;
// zero range fails instead of dividing by zero.
bool within_nose_cone(const float rel[3], float r) {
    const float* B = os_fs().body_matrix;
    return r > 0.0f && os_dot3(rel, B) / r >= 0.5f;
}

bool contact_listed(int32_t entity) {
    const radar_record& r = os_public.radar;
    for (int i = 0; i < std::clamp(r.contact_count, 0, RADAR_CONTACTS_MAX); ++i)
        if (r.contacts[i].entity == entity) return true;
    return false;
}

}  // namespace

// Invalid slots read as 0, which the ground passes treat as not a site.
uint8_t os_site_state(int32_t e) { return os_valid_slot(e) ? se_site_state_table[e] : 0; }

// The model id maps through vm_index to a record whose cross section is scaled by avionics level:
// 1.5 at level 0, 1.25 at 1 and 1.0 at 2. A bad id or index returns 0, so the ground pass rejects
// that target at any nonzero range.
float os_radar_cross_section(int32_t vm_id) {
    static const float FACTOR[3] = {1.5f, 1.25f, 1.0f};
    if (vm_id < 0 || vm_id >= VM_IDS) return 0.0f;
    const int index = world_tables.vm_index[vm_id];
    if (index < 0 || index >= VM_RECORDS) return 0.0f;
    return world_tables.vm_records[index].radar_cross_section * FACTOR[os_avionics_level()];
}

// Besides the range, it stores the target speed and aspect cosine for aircraft slot index, which
// the jamming pass reads. a is the cosine between the target's velocity and the line from the
// target back to the viewer, so 1 means flying straight at the viewer. A range or speed of 1 or
// less gives a = 0.
float os_radar_detection_range(const float rel[3], const float target_velocity[3], int level, int fm_class, int index) {
    const float r = math_sqrtf(os_dot3(rel, rel));
    const float s = math_sqrtf(os_dot3(target_velocity, target_velocity));
    const float a = r <= 1.0f || s <= 1.0f ? 0.0f : -os_dot3(rel, target_velocity) / (r * s);
    if (index >= 0 && index < RADAR_AIRCRAFT_MAX) {
        os_internal.radar.radar_target_speed[index] = s;
        os_internal.radar.radar_aspect_cos[index] = a;
    }
    // Three aspect bands: |a| above 0.984808 gives 3.16, |a| below 0.258819 gives 5.67, otherwise
    // 2.15. For example, level 0, class 2 and a = 0.5 give 2.15 * 1.6667 * 67088.6 * 1.0, about
    // 240,400.
    float aspect = 2.15f;
    if (a > 0.984808f || a < -0.984808f) aspect = 3.16f;
    else if (a > -0.258819f && a < 0.258819f) aspect = 5.67f;
    float level_factor = level == 0 ? 1.6667f : level == 1 ? 1.3333f : 1.0f;
    // Levels outside 0..2 fall back to the level 0 factor.
    if (level < 0 || level > 2) level_factor = 1.6667f;
    // Any class other than 0..3 keeps size 0, so the range is 0 and the caller's r >= range test
    // always rejects the target.
    float size = 0.0f;
    if (fm_class == 0 || fm_class == 1) size = 0.8f;
    else if (fm_class == 2) size = 1.0f;
    else if (fm_class == 3) size = 1.4f;
    return aspect * level_factor * 67088.6f * size;
}

void os_radar_air_detection() {
    os_radar_state& R = os_internal.radar;
    const radar_record& rr = os_public.radar;
    const os_flight_state& f = os_fs();
    const int level = os_avionics_level();
    const uint8_t mode = rr.radar_mode;
    const float own_height = f.altitude - terrain_ground_height(f.north, f.east);
    // Every slot is reset, not just the current aircraft, so slots past the count read as
    // undetected and unmeasured in the jamming pass.
    for (int i = 0; i < RADAR_AIRCRAFT_MAX; ++i) {
        R.radar_air_detected[i] = 0;
        R.radar_candidate_range[i] = RANGE_NOT_MEASURED;
    }
    for (int i = 0; i < aircraft_count(); ++i) {
        const int32_t e = ac_list.entity[i];
        R.radar_air_detected[i] = 0;
        // -1 makes a slot that stops before the detection range call fail the jamming pass's
        // aspect > 0.5 test.
        R.radar_aspect_cos[i] = -1.0f;
        R.radar_candidate_entity[i] = e;
        if (!os_valid_slot(e)) continue;
        float rel[3];
        os_sensor_relative(e, rel);
        const float q = os_dot3(rel, rel);
        const float r = math_sqrtf(q);
        // Range is stored before the airborne and failure checks so the jamming pass sees it for
        // every valid aircraft.
        R.radar_candidate_range[i] = r;
        R.radar_candidate_range_sq[i] = q;
        if (!os_public.os_airborne || os_radar_failed() || world_tables.entity_state[e] == 0 || ac_airborne_table[i] == 0)
            continue;
        // A jammed target is tested further only if its jam is not marked broken. In TWS it must
        // already be listed; in SAM it must be os_toi.
        if (R.radar_jammed[i]) {
            const bool keep_tws = mode == RADAR_TWS && contact_listed(e) && !R.radar_jam_broken[i];
            const bool keep_sam = mode == RADAR_SAM && e == os_internal.selection.os_toi && !R.radar_jam_broken[i];
            if (!keep_tws && !keep_sam) continue;
        }
        if (!within_nose_cone(rel, r)) continue;
        // ACM uses a fixed squared-range cap. Other modes compare q against the squared
        // range-scale gate, avoiding a square root, and levels 1 and 2 add their own squared caps.
        if (mode == RADAR_ACM) {
            if (q > 3.69664e9f) continue;
        } else {
            const float u = static_cast<float>(rr.range_scale) * RADAR_GATE_NM;
            if (q > u * u) continue;
            if (level == 1 && q > 1.5e11f) continue;
            if (level == 2 && q > 9e10f) continue;
        }
        if (!in_antenna_volume(rel, r, false)) continue;
        // The horizon grows with the square root of both heights above ground added together.
        const float horizon = math_sqrtf(own_height + height_above_ground(e)) * RADAR_HORIZON_NM * RADAR_NM;
        if (r > horizon) continue;
        // Passing i lets the detection range call record speed and aspect for this aircraft slot.
        if (r >= os_radar_detection_range(rel, world_tables.entity_velocity[e], level, ac_class_table[i], i)) continue;
        R.radar_air_detected[i] = 1;
        R.radar_detected[i] = 1;
    }
}

void os_radar_air_contacts() {
    os_radar_clear_contacts();
    radar_record& r = os_public.radar;
    const os_radar_state& R = os_internal.radar;
    const bool tws = r.radar_mode == RADAR_TWS;
    int n = 0;
    // Contacts are filled in aircraft order, and detections past capacity are dropped.
    for (int i = 0; i < aircraft_count() && n < RADAR_CONTACTS_MAX; ++i) {
        if (!R.radar_air_detected[i]) continue;
        const int32_t e = ac_list.entity[i];
        radar_contact_entry& c = r.contacts[n++];
        float rel[3];
        os_sensor_relative(e, rel);
        c.entity = e;
        c.kind = tws ? CONTACT_TRACK : CONTACT_PLAIN;
        // TWS contacts carry the target's heading sector 0..7; plain contacts carry 0.
        c.value = tws ? os_radar_heading_sector(e) : 0;
        os_radar_project(rel[0], rel[1], &c.x, &c.y, r.range_scale);
    }
    r.contact_count = n;
    os_radar_sort_contacts();
    // Designation is looked up again after the sort so its index points at the contact's sorted
    // position.
    os_internal.radar.radar_designated = -1;
    if (os_internal.selection.os_toi >= 0) os_radar_find_designated();
}

// Class 1 gives a range-bearing display. y is horizontal range over span, and x is bearing in
// degrees over 60, so a target 45 degrees right gives x = 0.75. Class 2 gives a plan view with a
// half-span width each side. Other classes, or a zero span, leave the point at the origin.
// Clamping pins points behind the viewer to y = 0.
void os_radar_project(float d_north, float d_east, float* x_out, float* y_out, int32_t range_scale) {
    const os_flight_state& f = os_fs();
    const uint8_t cls = os_internal.radar.radar_class;
    const float fwd = d_north * f.cos_heading + d_east * f.sin_heading;
    const float rgt = d_east * f.cos_heading - d_north * f.sin_heading;
    const float l = math_sqrtf(fwd * fwd + rgt * rgt);
    const float span = static_cast<float>(range_scale) * RADAR_NM;
    float x = 0.0f, y = 0.0f;
    if (span > 0.0f) {
        if (cls == 1) {
            // A point straight above or below, like one outside the cone, sits at the origin.
            if (l > 0.0f && fwd / l > 0.5f) {
                y = l / span;
                x = std::asin(std::clamp(rgt / l, -1.0f, 1.0f)) * OS_DEG / 60.0f;
            }
        } else if (cls == 2) {
            y = fwd / span;
            x = rgt / (span * 0.5f);
        }
    }
    *y_out = std::clamp(y, 0.0f, 1.0f);
    *x_out = std::clamp(x, -1.0f, 1.0f);
}

// Compares squared display radius and returns index 0 with 0 when the list is empty or every
// contact sits at the origin.
int32_t os_radar_farthest_contact(float* max_out) {
    const radar_record& r = os_public.radar;
    int32_t best = 0;
    float best_d = 0.0f;
    for (int i = 0; i < std::clamp(r.contact_count, 0, RADAR_CONTACTS_MAX); ++i) {
        const float d = r.contacts[i].x * r.contacts[i].x + r.contacts[i].y * r.contacts[i].y;
        if (d > best_d) {
            best_d = d;
            best = i;
        }
    }
    *max_out = best_d;
    return best;
}

// atan2 of east over north gives the compass course. Adding 22.5 centres each 45-degree sector on
// a multiple of 45, so course 100 with heading 10 gives 112.5, sector 2. The clamp keeps a rounded
// 360 in sector 7.
int32_t os_radar_heading_sector(int32_t entity) {
    if (!os_valid_slot(entity)) return 0;
    const float* v = world_tables.entity_velocity[entity];
    const float course = std::atan2(v[1], v[0]) * OS_DEG;
    float rel = course - os_fs().heading + 22.5f;
    rel = std::fmod(rel, 360.0f);
    if (rel < 0.0f) rel += 360.0f;
    return std::clamp(static_cast<int32_t>(rel / 45.0f), 0, 7);
}

// Class 1 sorts by y and class 2 by squared display radius. The stable sort keeps aircraft or
// candidate order on ties, and the designation is found again because indices moved.
void os_radar_sort_contacts() {
    radar_record& r = os_public.radar;
    const uint8_t cls = os_internal.radar.radar_class;
    const int n = std::clamp(r.contact_count, 0, RADAR_CONTACTS_MAX);
    if (n < 1 || (cls != 1 && cls != 2)) return;
    auto key = [cls](const radar_contact_entry& c) { return cls == 1 ? c.y : c.x * c.x + c.y * c.y; };
    std::stable_sort(r.contacts, r.contacts + n,
                     [&](const radar_contact_entry& a, const radar_contact_entry& b) { return key(a) < key(b); });
    if (os_internal.selection.os_toi >= 0) os_radar_find_designated();
}

void os_radar_clear_contacts() {
    radar_record& r = os_public.radar;
    // Field order matches the entries built below, so each slot gets kind 0, origin and entity -1.
    for (radar_contact_entry& c : r.contacts) c = {0, 0.0f, 0.0f, -1, 0};
    r.contact_count = 0;
    os_internal.radar.radar_designated = -1;
}

int32_t os_radar_ground_visibility() {
    os_radar_state& R = os_internal.radar;
    const radar_record& rr = os_public.radar;
    const os_flight_state& f = os_fs();
    const bool gmti = rr.radar_mode == RADAR_GMTI;
    const float span = static_cast<float>(rr.range_scale) * RADAR_NM;
    // The width index is clamped to the three-entry tangent table.
    const float tan_limit = RADAR_GROUND_TAN[std::clamp(R.radar_ground_width_index, 0, 2)];
    // Squared ground distance to a display corner, half a span to the side and a full span ahead.
    const float corner = (span * 0.5f) * (span * 0.5f) + span * span;
    const float horizon = math_sqrtf(f.altitude - terrain_ground_height(f.north, f.east)) * RADAR_HORIZON_NM * RADAR_NM;
    // A pitch beyond 50 degrees blinds the whole pass, while each candidate still takes a slot.
    const bool can_see = os_public.os_airborne && !os_radar_failed() && std::fabs(f.pitch) <= 50.0f;

    int n = 0;
    auto consider = [&](int32_t e) {
        // A rejected candidate still takes a slot and the return value counts it, so it is the
        // number considered, up to capacity.
        if (n >= RADAR_CANDIDATES_MAX) return;
        const int i = n++;
        R.radar_detected[i] = 0;
        R.radar_candidate_entity[i] = e;
        if (!os_valid_slot(e) || !can_see || world_tables.entity_state[e] != 1) return;
        float rel[3];
        os_sensor_relative(e, rel);
        const float q = rel[0] * rel[0] + rel[1] * rel[1];
        R.radar_candidate_range_sq[i] = q;
        if (q > corner || q > horizon * horizon) return;
        const float cs = os_radar_cross_section(world_tables.entity_vm_id[e]);
        // The cross section works as a maximum ground range: the target is kept only while its
        // distance is at most cs.
        if (cs * cs < q) return;
        const float* v = world_tables.entity_velocity[e];
        const float u = q > 0.0f ? (v[0] * rel[0] + v[1] * rel[1]) / math_sqrtf(q) : 0.0f;
        // u is the horizontal closing speed along the line of sight; 225 is 15 squared, so GMTI
        // keeps movers with |u| of at least 15 and other modes keep targets at no more than 15.
        if (gmti ? u * u < 225.0f : u * u > 225.0f) return;
        const float fwd = rel[0] * f.cos_heading + rel[1] * f.sin_heading;
        const float rgt = rel[1] * f.cos_heading - rel[0] * f.sin_heading;
        // fwd below 1 drops targets behind or abeam and keeps rgt / fwd away from division by
        // zero.
        if (fwd < 1.0f || fwd > span || std::fabs(rgt) > span * 0.5f || std::fabs(rgt / fwd) > tan_limit) return;
        R.radar_detected[i] = 1;
    };
    if (gmti) {
        for (int k = 0; k < std::clamp(se_moving_list.count, 0, SE_MAX_MOVING_TARGETS); ++k) consider(se_moving_list.entity[k]);
    } else {
        for (int k = 0; k < std::clamp(se_list.count, 0, SE_MAX_ENTITIES); ++k) consider(se_list.entity[k]);
    }
    for (int k = 0; k < aircraft_count(); ++k)
        if (!ac_airborne_table[k]) consider(ac_list.entity[k]);
    // Slots past n are cleared so stale detections from a longer earlier list are not read as
    // contacts.
    for (int i = n; i < RADAR_CANDIDATES_MAX; ++i) R.radar_detected[i] = 0;
    return n;
}

void os_radar_ground_contacts() {
    os_radar_state& R = os_internal.radar;
    radar_record& r = os_public.radar;
    os_radar_clear_contacts();
    for (int i = 0; i < RADAR_CANDIDATES_MAX; ++i) {
        if (!R.radar_detected[i]) continue;
        const int32_t e = R.radar_candidate_entity[i];
        if (!os_valid_slot(e)) continue;
        float rel[3];
        os_sensor_relative(e, rel);
        float x, y;
        os_radar_project(rel[0], rel[1], &x, &y, r.range_scale);
        const uint8_t kind = os_site_state(e) ? CONTACT_SITE : CONTACT_PLAIN;
        // Once full, a new contact replaces the farthest one only if it sits nearer on the
        // display, so the list keeps the nearest contacts.
        if (r.contact_count < RADAR_CONTACTS_MAX) {
            r.contacts[r.contact_count++] = {kind, x, y, e, 0};
        } else {
            float far;
            const int32_t k = os_radar_farthest_contact(&far);
            if (x * x + y * y < far) r.contacts[k] = {kind, x, y, e, 0};
        }
    }
    // The nearest contact is designated when there is no os_toi or it is not listed.
    if (!(os_internal.selection.os_toi >= 0 && os_radar_find_designated())) os_radar_designate_nearest();
    if (R.radar_designated < 0) {
        os_radar_sort_contacts();
        return;
    }
    // The kind is set before sorting and moves with its entry.
    r.contacts[R.radar_designated].kind = os_site_state(os_internal.selection.os_toi) ? CONTACT_SITE_DESIGNATED : CONTACT_DESIGNATED;
    os_radar_sort_contacts();
}

void os_radar_jamming_update() {
    os_radar_state& R = os_internal.radar;
    radar_record& r = os_public.radar;
    const float now = world_tables.sim_time;
    const int count = aircraft_count();
    bool any_jammed = false, any_pod = false;
    for (int i = 0; i < count; ++i) {
        const float chaff = ac_last_chaff_time_table[i];
        // A pod jams while its ECM is on and the slot's stored aspect cosine exceeds 0.5 or its
        // range is under 30380. Chaff jams for 5 seconds after a positive last-chaff time.
        const bool pod = ac_ecm_on_table[i] == 1 && (R.radar_aspect_cos[i] > 0.5f || R.radar_candidate_range[i] < 30380.0f);
        R.radar_jammed[i] = (chaff > 0.0f && chaff > now - 5.0f) || pod;
        if (ac_ecm_on_table[i] == 1) any_pod = true;
        if (R.radar_jammed[i]) any_jammed = true;
        // The timer starts on the first frame the aircraft is detected while jammed; after 8.5
        // seconds the jam is marked broken, which ends the air pass's exceptions for it. Both
        // reset only once the jamming stops.
        if (R.radar_air_detected[i] && R.radar_jammed[i]) {
            if (R.radar_jam_timer[i] < 0.0f) R.radar_jam_timer[i] = now;
            else if (now - R.radar_jam_timer[i] > 8.5f) R.radar_jam_broken[i] = 1;
        } else if (!R.radar_jammed[i]) {
            R.radar_jam_timer[i] = -1.0f;
            R.radar_jam_broken[i] = 0;
        }
    }
    // Strobes exist only for radar class 1, with some jamming present and a working radar.
    if (os_internal.radar.radar_class != 1 || !any_jammed || os_radar_failed()) {
        r.strobe_count = 0;
        for (int i = 0; i < std::min(count, RADAR_STROBES_MAX); ++i) r.strobes[i] = 0.0f;
        return;
    }
    // Listed contacts of jammed aircraft are relabelled through ac_index_map.
    for (int c = 0; c < std::clamp(r.contact_count, 0, RADAR_CONTACTS_MAX); ++c) {
        const int32_t e = r.contacts[c].entity;
        if (!os_valid_slot(e)) continue;
        const int32_t i = os_internal.selection.ac_index_map[e];
        if (i >= 0 && i < count && R.radar_jammed[i]) r.contacts[c].kind = CONTACT_JAMMED;
    }
    r.strobe_count = 0;
    // Chaff alone marks contacts but produces no strobes.
    if (!any_pod) {
        for (int i = 0; i < std::min(count, RADAR_STROBES_MAX); ++i) r.strobes[i] = 0.0f;
        return;
    }
    for (int i = 0; i < count && r.strobe_count < RADAR_STROBES_MAX; ++i) {
        if (ac_ecm_on_table[i] != 1) continue;
        const int32_t e = ac_list.entity[i];
        if (!os_valid_slot(e) || !os_public.os_airborne || world_tables.entity_state[e] != 1 || !ac_airborne_table[i]) continue;
        float rel[3];
        os_sensor_relative(e, rel);
        const float range = math_sqrtf(os_dot3(rel, rel));
        if (range > 364560.0f || !within_nose_cone(rel, range)) continue;
        // The jammer points at the ownship when the ownship lies within 60 degrees of its nose.
        const float* a = world_tables.entity_attitude[e];
        const float nose[3] = {std::cos(a[0]) * std::cos(a[1]), std::sin(a[0]) * std::cos(a[1]), -std::sin(a[1])};
        // rel points from viewer to jammer, so the negated dot product measures the jammer's nose
        // toward the viewer.
        const bool pointing = -os_dot3(rel, nose) / range >= 0.5f;
        // A jammer closer than 30380 strobes even when it is not pointing at the viewer.
        if (!pointing && range > 30380.0f) continue;
        if (!in_antenna_volume(rel, range, true)) continue;
        float x, y;
        // Projected at a fixed scale and only x is kept. The class is 1 on this path, so each
        // strobe is a bearing over 60.
        os_radar_project(rel[0], rel[1], &x, &y, 80);
        r.strobes[r.strobe_count++] = x;
    }
}
