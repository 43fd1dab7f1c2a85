// The fire-control radar's per-frame state machine: mode set-ups, mode steps, the radar
// record's scan values, coverage, steerpoint and range flags, and the antenna carets.
#include "ownship/os_sensors.h"

#include "forces/ac.h"
#include "frame/error.h"
#include "frame/settings.h"
#include "ownship/constants.h"
#include "ownship/fm.h"
#include "ownship/os_internal.h"
#include "ownship/os_weapons.h"
#include "ownship/systems.h"
#include "sim/bkp.h"
#include "sim/os_public.h"

#include <algorithm>
#include <cmath>
#include <cstring>

void os_hud_set_mode(uint8_t mode);

// Each row holds a half width in degrees, its cosine (10, 30 and 60° give 0.984808, 0.866025 and
// 0.5) and a centre limit of 60 minus the half width. A scan centred at its limit therefore
// reaches exactly 60°.
const radar_width_row RADAR_WIDTH_TABLE[3] = {{10.0f, 0.984808f, 50.0f}, {30.0f, 0.866025f, 30.0f}, {60.0f, 0.5f, 0.0f}};
// Elevation sines for the 1, 2 and 4 bar settings, indexed by radar_bars_index. bar_offset repeats
// the 2- and 4-bar values as literals.
const float RADAR_BARS_SINE[3] = {0.041004f, 0.060177f, 0.098451f};
const int32_t RADAR_BARS_COUNT[3] = {1, 2, 4};
// Indexed [width][bars]. The frame time grows with both: 10° with 1 bar gives 0.5 s, and 60° with
// 4 bars gives 10 s.
const float RADAR_RWS_FRAME_TIME[3][3] = {{0.5f, 1.0f, 1.8f}, {1.25f, 2.5f, 5.0f}, {2.5f, 5.0f, 10.0f}};
// One TWS row per avionics level. Level 0 scans 60° with 6 bars. Levels 1 and 2 differ only in
// frame time, 0.3 s against 2.0 s.
const radar_scan_row RADAR_TWS_TABLE[3] = {{60.0f, 0.5f, 0.0f, 0.156434f, 6, 0.3f},
                                           {25.0f, 0.906308f, 35.0f, 0.078459f, 3, 0.3f},
                                           {25.0f, 0.906308f, 35.0f, 0.078459f, 3, 2.0f}};
const radar_scan_row RADAR_SAM_ROW = {25.0f, 0.906308f, 35.0f, 0.078459f, 3, 3.0f};
// Indexed by avionics level. These are the cosines of 30, 20 and 10°, so the ACM cone narrows as
// the level rises.
const float RADAR_ACM_CONE_COS[3] = {0.866025f, 0.939693f, 0.984808f};
const float RADAR_GROUND_TAN[3] = {0.17633f, 0.57735f, 1.73205f};
// Indexed [avionics level][ground width], unlike the RWS table.
const float RADAR_GROUND_FRAME_TIME[3][3] = {{0.2f, 0.5f, 1.0f}, {1.0f, 3.0f, 5.0f}, {2.0f, 5.0f, 10.0f}};

namespace {

// Elevation bar offsets in degrees, top bar first.
float asin_deg(float s) { return std::asin(std::clamp(s, -1.0f, 1.0f)) * OS_DEG; }

// Returns the degree offset of one bar. b is zero-based and clamped, so an out-of-range bar takes
// the nearest end bar. For RWS with 2 bars, this gives about ±3.45°. With 4 bars, it gives about
// 5.65° scaled by 1, 1/3, -1/3 and -1.
float bar_offset(uint8_t mode, int bar_setting, int level, int bar) {
    const int b = bar - 1;
    if (mode == RADAR_RWS) {
        if (bar_setting == 2) {
            float a2 = asin_deg(0.060177f);
            return b == 0 ? a2 : -a2;
        }
        if (bar_setting == 4) {
            float a4 = asin_deg(0.098451f);
            const float f[4] = {1.0f, 0.333f, -0.333f, -1.0f};
            return a4 * f[std::clamp(b, 0, 3)];
        }
        return 0.0f;
    }
    if (mode == RADAR_TWS && level == 0) {
        float t = asin_deg(0.156434f);
        const float f[6] = {1.0f, 0.6f, 0.2f, -0.2f, -0.6f, -1.0f};
        return t * f[std::clamp(b, 0, 5)];
    }
    if (mode == RADAR_TWS || mode == RADAR_SAM) {
        float s = asin_deg(0.078459f);
        const float f[3] = {1.0f, 0.0f, -1.0f};
        return s * f[std::clamp(b, 0, 2)];
    }
    if (mode == RADAR_ACM) {
        static const float ACM[3][4] = {{30, 10, -10, -30}, {20, 6.7f, -6.7f, -20}, {10, 3.3f, -3.3f, -10}};
        // The ACM table is in degrees directly. level comes from os_avionics_level, which stays in
        // 0 to 2.
        return ACM[level][std::clamp(b, 0, 3)];
    }
    return 0.0f;
}

void set_track_enables(radar_record& r, uint8_t v) {
    r.aspect_shown = r.closing_shown = r.altitude_shown = r.range_shown = r.heading_shown = r.speed_shown = v;
}

// Elevation of the designated target above the ownship's horizon, degrees.
float target_elevation(int32_t t) {
    const entity_position_record& o = world_tables.entity_position[0];
    const entity_position_record& p = world_tables.entity_position[t];
    double dn = p.north - o.north, de = p.east - o.east;
    float dd = p.down - o.down;
    float h = static_cast<float>(std::sqrt(dn * dn + de * de));
    // Within 1 ft both ways, the angle is taken as 0, because the sight line is too short to give
    // one.
    if (h < 1.0f && std::fabs(dd) < 1.0f) return 0.0f;
    // Down is positive, so -dd is height above: 1000 ft up at 1000 ft across gives 45°.
    return std::atan2(-dd, h) * OS_DEG;
}

// Elevation above the ownship's wing plane: the acos of the in-plane fraction of the sight line.
float wing_plane_elevation(int32_t t) {
    const float* B = os_fs().body_matrix;
    const entity_position_record& o = world_tables.entity_position[0];
    const entity_position_record& p = world_tables.entity_position[t];
    float rel[3] = {static_cast<float>(p.north - o.north), static_cast<float>(p.east - o.east), p.down - o.down};
    // Rows 0 to 2, 3 to 5 and 6 to 8 of the body matrix turn the world offset into forward, right
    // and down.
    float fwd = rel[0] * B[0] + rel[1] * B[1] + rel[2] * B[2];
    float rgt = rel[0] * B[3] + rel[1] * B[4] + rel[2] * B[5];
    float dwn = rel[0] * B[6] + rel[1] * B[7] + rel[2] * B[8];
    float r = math_sqrtf(fwd * fwd + rgt * rgt + dwn * dwn);
    if (r <= 1.0f) return 0.0f;
    // acos only gives 0 to 90°, so the sign comes from dwn. Forward 1000 and down -1000 give a
    // ratio of 0.707, which is 45° above.
    float e = std::acos(std::clamp(math_sqrtf(fwd * fwd + rgt * rgt) / r, -1.0f, 1.0f)) * OS_DEG;
    return dwn > 0.0f ? -e : e;
}

// The display enables a mode sets up: azimuth limits, scan labels, track data, cues, cursor.
void set_enables(radar_record& r, uint8_t az_limits, uint8_t labels, uint8_t track, uint8_t cues, uint8_t cursor) {
    r.az_limits_shown = az_limits;
    r.scan_labels_shown = labels;
    set_track_enables(r, track);
    r.cues_shown = cues;
    r.cursor_mode = cursor;
}

// Sets up RWS from the width and bar indexes, with the antenna centred and contacts, lock and
// cursor reset.
void setup_rws(os_radar_state& R, radar_record& r) {
    R.radar_scan_valid = 0;
    os_radar_reset_lock();
    const int w = std::clamp(R.radar_width_index, 0, 2), b = std::clamp(R.radar_bars_index, 0, 2);
    R.radar_scan_cos = RADAR_WIDTH_TABLE[w].cos;
    R.radar_azimuth_limit = RADAR_WIDTH_TABLE[w].centre_limit;
    R.radar_scan_half_width = RADAR_WIDTH_TABLE[w].half_width;
    R.radar_elevation_sine = RADAR_BARS_SINE[b];
    // Index 0 gives 1 bar, 1 gives 2 and 2 gives 4, matching RADAR_BARS_COUNT.
    R.radar_bar_setting = b + 1 >= 3 ? 4 : b + 1;
    R.radar_antenna_azimuth = 0.0f;
    R.radar_antenna_elevation = 0.0f;
    // The first scan frame completes one frame time after the set-up.
    R.radar_next_frame_time = world_tables.sim_time + RADAR_RWS_FRAME_TIME[w][b];
    os_radar_clear_contacts();
    os_radar_cursor_home();
    (void)r;
}

void setup_scan_row(os_radar_state& R, const radar_scan_row& row) {
    R.radar_scan_cos = row.cos;
    R.radar_scan_half_width = row.half_width;
    R.radar_azimuth_limit = row.centre_limit;
    R.radar_elevation_sine = row.elevation_sine;
    R.radar_bar_setting = row.bars;
    R.radar_track_frame_time = row.frame_time;
    R.radar_next_frame_time = world_tables.sim_time + row.frame_time;
}

void setup_tws_like(os_radar_state& R, radar_record& r, const radar_scan_row& row) {
    R.radar_scan_valid = 0;
    set_track_enables(r, 0);
    r.cues_shown = 0;
    setup_scan_row(R, row);
    R.radar_next_cue_time = world_tables.sim_time + 1.0f;
    os_radar_clear_contacts();
    // The antenna azimuth is kept inside the new mode's centre limit. Only a searching ACM start
    // recentres it.
    R.radar_antenna_azimuth = std::clamp(R.radar_antenna_azimuth, -R.radar_azimuth_limit, R.radar_azimuth_limit);
    if (R.radar_saved_aa_mode == RADAR_ACM && R.radar_acm_searching) {
        R.radar_antenna_azimuth = 0.0f;
        R.radar_antenna_elevation = 0.0f;
    }
    os_radar_reset_lock();
    os_radar_cursor_home();
}

void setup_ground_search(os_radar_state& R) {
    os_radar_reset_lock();
    const int w = std::clamp(R.radar_ground_width_index, 0, 2);
    R.radar_scan_cos = RADAR_WIDTH_TABLE[w].cos;
    R.radar_scan_half_width = RADAR_WIDTH_TABLE[w].half_width;
    R.radar_antenna_azimuth = 0.0f;
    R.radar_antenna_elevation = 0.0f;
    R.radar_scan_valid = 0;
    // The ground frame table is indexed by avionics level first, then width.
    R.radar_next_frame_time = world_tables.sim_time + RADAR_GROUND_FRAME_TIME[os_avionics_level()][w];
    os_radar_clear_contacts();
    os_radar_cursor_home();
    R.radar_cursor_slaved = 0;
}

uint8_t selected_store_type() {
    const stores_record& s = os_public.stores;
    if (s.selected_station < 0 || s.selected_station >= OS_STATIONS) return STORE_NONE;
    return s.stations[s.selected_station].type;
}

void setup_ground_track(os_radar_state& R) {
    os_radar_reset_lock();
    R.radar_next_cue_time = world_tables.sim_time + 1.0f;
    os_radar_clear_contacts();
    const int32_t toi = os_internal.selection.os_toi;
    // The cursor is homed only when no target exists. With a target it stays slaved to the track.
    if (toi < 0) os_radar_cursor_home();
    R.radar_cursor_slaved = 1;
    R.radar_scan_valid = 1;
    const uint8_t type = selected_store_type();
    // With the seeker unlocked and a target held, an AGM-65 or GBU-10 selection makes the seeker
    // try to lock on that target.
    if (os_public.seeker.seeker_locked == 0 && toi >= 0 && (type == STORE_AGM_65 || type == STORE_GBU_10)) {
        os_seeker_state& s = os_internal.seeker;
        s.seeker_store_type = type;
        s.seeker_model_code = type == STORE_AGM_65 ? 204 : 206;
        os_seeker_try_lock(type, toi);
    }
}

// Carries out a pending mode change: the new mode's display enables and scan set-up.
// Under the dogfight override the close-in fight wants the heat-seeker at hand: ACM picks the
// AIM-9 when one is carried and another store (or the gun) is selected.
void dogfight_takes_aim9() {
    os_weapons_state& w = os_wpn();
    const stores_record& s = os_public.stores;
    const bool holds_aim9 = s.selected_station >= 0 && s.selected_station < OS_STATIONS &&
                            s.stations[s.selected_station].type == STORE_AIM_9;
    // Returns when the AIM-9 is already selected, override_state is other than 3, or no AIM-9 is
    // carried. The weapon type and slot change only if os_select_store_type succeeds.
    if (holds_aim9 || w.override_state != 3 || !os_internal.selection.type_carried[STORE_AIM_9]) return;
    if (!os_select_store_type(STORE_AIM_9)) return;
    w.aa_weapon_type = STORE_AIM_9;
    w.aa_weapon_slot = 1;
}

// Carries out a pending mode change. It clears the pending and SAM dwell state, sets the display
// enables by class, runs the mode's set-up, and then applies the current HUD mode again.
void mode_setup() {
    os_radar_state& R = os_internal.radar;
    radar_record& r = os_public.radar;
    R.radar_mode_change_pending = 0;
    R.radar_sam_dwell = 0;
    R.radar_sam_dwell_count = 0;
    const uint8_t mode = r.radar_mode;
    // radar_class 1 takes the air enables; any other class takes the ground enables.
    if (R.radar_class == 1) {
        r.ground_class = 0;
        r.ground_width_shown = 0;
        if (mode == RADAR_RWS) set_enables(r, 1, 1, 0, 0, 1);
        else if (mode == RADAR_TWS || mode == RADAR_SAM) set_enables(r, 1, 1, 1, 1, 1);
        else if (mode == RADAR_STT || mode == RADAR_ACM) set_enables(r, 0, 0, 1, 1, 0);
        else set_enables(r, 0, 0, 0, 0, 0);
    } else {
        r.ground_class = 1;
        r.ground_width_shown = 1;
        r.az_limits_shown = 0;
        r.aspect_shown = r.closing_shown = r.altitude_shown = r.heading_shown = r.speed_shown = 0;
        const bool search = mode == RADAR_GM || mode == RADAR_GMTI, track = mode == RADAR_FTT || mode == RADAR_GMTT;
        r.scan_labels_shown = search;
        r.cursor_mode = track ? 2 : 0;
        r.cues_shown = track;
        r.range_shown = track;
    }
    r.page_valid = 1;
    const int level = os_avionics_level();
    switch (mode) {
    case RADAR_RWS:
        setup_rws(R, r);
        break;
    case RADAR_TWS:
        setup_tws_like(R, r, RADAR_TWS_TABLE[level]);
        break;
    case RADAR_SAM:
        // SAM builds on the TWS set-up, then points the antenna at the target, clears contacts
        // again and slaves the cursor.
        setup_tws_like(R, r, RADAR_SAM_ROW);
        os_radar_point_antenna();
        os_radar_clear_contacts();
        os_radar_cursor_home();
        R.radar_cursor_slaved = 1;
        break;
    case RADAR_STT:
        os_radar_reset_lock();
        R.radar_next_cue_time = world_tables.sim_time + 1.0f;
        os_radar_clear_contacts();
        // STT reuses the track frame time left by the last TWS or SAM set-up, which is 0 after a
        // reset.
        R.radar_next_frame_time = world_tables.sim_time + R.radar_track_frame_time;
        R.radar_scan_valid = 1;
        R.radar_azimuth_limit = RADAR_TWS_TABLE[level].centre_limit;
        os_radar_cursor_home();
        break;
    case RADAR_ACM:
        R.radar_scan_valid = 0;
        set_track_enables(r, 0);
        r.cues_shown = 0;
        R.radar_acm_cone_cos = RADAR_ACM_CONE_COS[level];
        R.radar_next_frame_time = world_tables.sim_time + 2.0f;
        R.radar_antenna_azimuth = 0.0f;
        // The ACM search starts level with the aircraft's pitch.
        R.radar_antenna_elevation = os_fs().pitch;
        R.radar_acm_searching = 1;
        os_radar_clear_contacts();
        os_radar_cursor_home();
        os_radar_reset_lock();
        dogfight_takes_aim9();
        break;
    case RADAR_GM:
    case RADAR_GMTI:
        setup_ground_search(R);
        break;
    case RADAR_FTT:
    case RADAR_GMTT:
        setup_ground_track(R);
        break;
    default:
        break;
    }
    os_hud_set_mode(os_public.hud.hud_mode);
}

// Drops the track and asks for the fallback mode's set-up in the next frame.
void fall_back(uint8_t saved_into_aa, uint8_t new_mode) {
    os_radar_state& R = os_internal.radar;
    os_radar_clear_contacts();
    os_radar_reset_lock();
    R.radar_mode_change_pending = 1;
    if (saved_into_aa) R.radar_saved_aa_mode = os_public.radar.radar_mode;
    else R.radar_saved_ag_mode = os_public.radar.radar_mode;
    os_public.radar.radar_mode = new_mode;
}

bool frame_due(os_radar_state& R) { return world_tables.sim_time >= R.radar_next_frame_time; }

void clear_target() {
    os_internal.selection.os_toi = -1;
    os_internal.radar.radar_designated = -1;
}

// Needs both a selected target and a successful os_radar_find_designated.
bool target_listed() { return os_internal.selection.os_toi >= 0 && os_radar_find_designated(); }

// On each due frame, RWS detects and rebuilds contacts. It then keeps the listed target or
// designates the nearest. Between frames it only moves the cursor, and only once a frame has made
// the scan valid.
void step_rws(os_radar_state& R, radar_record& r) {
    if (frame_due(R)) {
        R.radar_scan_valid = 1;
        R.radar_next_frame_time = world_tables.sim_time +
                                  RADAR_RWS_FRAME_TIME[std::clamp(R.radar_width_index, 0, 2)][std::clamp(R.radar_bars_index, 0, 2)];
        os_radar_air_detection();
        os_radar_air_contacts();
        if (r.contact_count == 0) {
            clear_target();
            R.radar_cursor_slaved = 0;
            os_radar_reset_lock();
        } else {
            if (!target_listed()) os_radar_designate_nearest();
            if (R.radar_designated >= 0) r.contacts[R.radar_designated].kind = CONTACT_DESIGNATED;
        }
    } else if (R.radar_scan_valid) {
        os_radar_cursor_step();
    }
}

void step_tws(os_radar_state& R, radar_record& r) {
    const float now = world_tables.sim_time;
    if (frame_due(R)) {
        R.radar_scan_valid = 1;
        R.radar_next_frame_time = now + R.radar_track_frame_time;
        os_radar_air_detection();
        os_radar_air_contacts();
        if (r.contact_count == 0) {
            clear_target();
            os_radar_reset_lock();
            R.radar_cursor_slaved = 0;
            os_radar_clear_contacts();
        } else {
            set_track_enables(r, 1);
            r.cues_shown = 1;
            if (!target_listed()) os_radar_designate_nearest();
            else if (R.radar_cursor_slaved) os_radar_cursor_to_lock();
            if (R.radar_designated >= 0) r.contacts[R.radar_designated].kind = CONTACT_DESIGNATED_TRACK;
        }
        // Track data runs on every due frame, even with no target.
        os_radar_track_data(os_internal.selection.os_toi);
    }
    // Launch cues refresh once a second.
    if (now >= R.radar_next_cue_time) {
        R.radar_next_cue_time = now + 1.0f;
        os_radar_launch_cues();
    }
    // Before the first valid frame, the cue time keeps moving forward, so cues start a second
    // after the scan becomes valid.
    if (!R.radar_scan_valid) R.radar_next_cue_time = now + 1.0f;
    else os_radar_cursor_step();
}

void step_sam(os_radar_state& R, radar_record& r) {
    const float now = world_tables.sim_time;
    if (frame_due(R)) {
        R.radar_scan_valid = 1;
        set_track_enables(r, os_internal.selection.os_toi >= 0 ? 1 : 0);
        R.radar_next_frame_time = now + RADAR_SAM_ROW.frame_time;
        os_radar_point_antenna();
        os_radar_air_detection();
        os_radar_air_contacts();
        if (r.contact_count == 0) {
            clear_target();
            os_radar_reset_lock();
            os_radar_clear_contacts();
        } else if (os_internal.selection.os_toi >= 0) {
            // Unlike RWS and TWS, SAM never designates the nearest contact. A target missing from
            // the list is dropped.
            if (target_listed()) {
                r.contacts[R.radar_designated].kind = CONTACT_DESIGNATED_TRACK;
            } else {
                clear_target();
                os_radar_reset_lock();
            }
        }
    }
    if (R.radar_scan_valid && now >= R.radar_next_cue_time) {
        R.radar_next_cue_time = now + 1.0f;
        os_radar_launch_cues();
    }
    if (R.radar_scan_valid) os_radar_track_data(os_internal.selection.os_toi);
    const int32_t toi = os_internal.selection.os_toi;
    // The designated contact is projected again on every call, so its position follows the target
    // between frames.
    if (toi >= 0 && R.radar_scan_valid && R.radar_designated >= 0 && R.radar_designated < r.contact_count) {
        os_radar_point_antenna();
        const entity_position_record& o = world_tables.entity_position[0];
        const entity_position_record& p = world_tables.entity_position[toi];
        radar_contact_entry& c = r.contacts[R.radar_designated];
        os_radar_project(static_cast<float>(p.north - o.north), static_cast<float>(p.east - o.east), &c.x, &c.y,
                         r.range_scale);
        c.kind = CONTACT_DESIGNATED_TRACK;
        c.value = os_radar_heading_sector(toi);
    }
    if (R.radar_scan_valid) os_radar_cursor_step();
}

// Returns false when the track was lost and the call must end at once.
bool step_stt(os_radar_state& R, radar_record& r) {
    const float now = world_tables.sim_time;
    if (frame_due(R)) {
        R.radar_next_frame_time = now + R.radar_track_frame_time;
        os_radar_point_antenna();
    }
    if (now >= R.radar_next_cue_time) {
        R.radar_next_cue_time = now + 1.0f;
        os_radar_launch_cues();
    }
    os_radar_track_data(os_internal.selection.os_toi);
    if (os_internal.selection.os_toi >= 0) {
        os_radar_single_contact();
        return true;
    }
    // Losing the track falls back to RWS, or to TWS at avionics level 0.
    fall_back(1, os_avionics_level() != 0 ? RADAR_RWS : RADAR_TWS);
    (void)r;
    return false;
}

void step_acm(os_radar_state& R, radar_record& r) {
    const float now = world_tables.sim_time;
    if (R.radar_acm_searching) {
        if (frame_due(R)) {
            R.radar_next_frame_time = now + 2.0f;
            R.radar_antenna_azimuth = 0.0f;
            R.radar_antenna_elevation = os_fs().pitch;
            os_radar_air_detection();
            int32_t best = -1;
            float best_range = 1.0e9f;
            // radar_air_detected and radar_candidate_range run in step with ac_list.entity,
            // bounded by both count and array size.
            for (int i = 0; i < std::min(ac_list.count, AC_MAX_AIRCRAFT); ++i)
                if (R.radar_air_detected[i] && R.radar_candidate_range[i] < best_range) {
                    best_range = R.radar_candidate_range[i];
                    best = ac_list.entity[i];
                }
            os_radar_reset_lock();
            // Finding nothing keeps ACM searching with an empty contact list.
            if (best < 0) {
                os_radar_clear_contacts();
                clear_target();
                R.radar_acm_searching = 1;
                r.contact_count = 0;
            } else {
                // The nearest detected aircraft becomes the target and the search stops.
                os_internal.selection.os_toi = best;
                R.radar_acm_searching = 0;
                R.radar_next_cue_time = now + 1.0f;
                os_radar_single_contact();
                os_radar_reset_lock();
                os_radar_track_data(best);
            }
        }
    } else {
        set_track_enables(r, 1);
        r.cues_shown = 1;
        R.radar_scan_valid = 1;
        os_radar_track_data(os_internal.selection.os_toi);
        // os_radar_track_data runs before the flag is read again, so any change it makes to
        // radar_acm_searching takes effect in this call.
        if (R.radar_acm_searching) {
            R.radar_scan_valid = 0;
            os_radar_clear_contacts();
            os_radar_reset_lock();
        } else {
            os_radar_single_contact();
        }
    }
    if (R.radar_scan_valid && now >= R.radar_next_cue_time) {
        R.radar_next_cue_time = now + 1.0f;
        os_radar_launch_cues();
    }
}

bool step_ground_track(os_radar_state& R) {
    const float now = world_tables.sim_time;
    if (now >= R.radar_next_cue_time) {
        R.radar_next_cue_time = now + 1.0f;
        os_radar_ground_cues();
    }
    // os_radar_track_target may drop the target. The check below then returns FTT to GM and GMTT
    // to GMTI, saving the old mode in the air-to-ground slot.
    os_radar_track_target();
    if (os_internal.selection.os_toi < 0) {
        R.radar_cursor_slaved = 0;
        const uint8_t mode = os_public.radar.radar_mode;
        fall_back(0, mode == RADAR_FTT ? RADAR_GM : RADAR_GMTI);
        return false;
    }
    os_radar_single_contact();
    R.radar_cursor_slaved = 1;
    return true;
}

void step_ground_search(os_radar_state& R, radar_record& r) {
    if (frame_due(R)) {
        R.radar_scan_valid = 1;
        R.radar_next_frame_time =
            world_tables.sim_time + RADAR_GROUND_FRAME_TIME[os_avionics_level()][std::clamp(R.radar_ground_width_index, 0, 2)];
        const int32_t before = os_internal.selection.os_toi;
        os_radar_ground_visibility();
        os_radar_ground_contacts();
        if (r.contact_count == 0) {
            clear_target();
            R.radar_cursor_slaved = 0;
            os_radar_reset_lock();
        } else if (os_internal.selection.os_toi != before) {
            // A dropped-out target gave way to the nearest contact, not the pilot's choice: free the cursor.
            R.radar_cursor_slaved = 0;
        }
    } else {
        os_radar_cursor_step();
    }
}

// The current mode's step; false when a lost track ended the call.
bool mode_step() {
    os_radar_state& R = os_internal.radar;
    radar_record& r = os_public.radar;
    switch (r.radar_mode) {
    case RADAR_RWS:
        step_rws(R, r);
        return true;
    case RADAR_TWS:
        step_tws(R, r);
        return true;
    case RADAR_SAM:
        step_sam(R, r);
        return true;
    case RADAR_STT:
        return step_stt(R, r);
    case RADAR_ACM:
        step_acm(R, r);
        return true;
    case RADAR_FTT:
    case RADAR_GMTT:
        return step_ground_track(R);
    case RADAR_GM:
    case RADAR_GMTI:
        step_ground_search(R, r);
        return true;
    // STBY, AGR and any other mode do nothing here and return true.
    default:
        return true;
    }
}

void scan_display_values(os_radar_state& R, radar_record& r) {
    if (R.radar_class == 1) {
        // Degrees are scaled so 60° is 1.0: a 30° half width becomes 0.5.
        r.scan_half_width = R.radar_scan_half_width / 60.0f;
        if (r.az_limits_shown) {
            r.scan_centre = R.radar_antenna_azimuth / 60.0f;
            // When the scan would pass 60°, the centre is pinned at the signed limit. At azimuth
            // 45° with half width 30°, 75° exceeds 60, so the centre becomes 30/60 = 0.5.
            if (std::fabs(R.radar_antenna_azimuth) + R.radar_scan_half_width > 60.0f)
                r.scan_centre = std::copysign(R.radar_azimuth_limit / 60.0f, R.radar_antenna_azimuth);
        } else {
            r.scan_centre = 0.0f;
        }
    }
    if (r.scan_labels_shown) {
        // Labels show the half width in tens of degrees, so 30° shows 3. Ground modes always show
        // one bar.
        r.width_label = static_cast<int32_t>(R.radar_scan_half_width / 10.0f);
        r.bar_label = R.radar_class == 1 ? R.radar_bar_setting : 1;
    }
}

void altitude_coverage(os_radar_state& R, radar_record& r) {
    // Coverage is computed only in cursor mode 1, which mode_setup sets for RWS, TWS and SAM.
    if (r.cursor_mode != 1) return;
    const float range = r.cursor_y * RADAR_NM * static_cast<float>(r.range_scale);
    // h is the half height of the beam at cursor range. A range of 60000 with sine 0.041004 gives
    // about 2460, doubled at scales up to 11.
    float h = range * R.radar_elevation_sine;
    if (r.range_scale <= 11) h *= 2.0f;
    float elevation = R.radar_antenna_elevation;
    if (r.radar_mode == RADAR_SAM) elevation += os_fs().pitch;
    const float c = range * std::sin(elevation * OS_RAD) + os_fs().altitude;
    // The inner clamp keeps the float-to-int cast in range; the result is then held to 0 to 80
    // thousand feet.
    auto kft = [](float v) { return std::clamp(static_cast<int32_t>(std::clamp(v / 1000.0f, -1.0e6f, 1.0e6f)), 0, 80); };
    r.cover_top_kft = kft(c + h);
    r.cover_bottom_kft = kft(c - h);
}

void steerpoint(radar_record& r) {
    const nav_record& nav = os_public.nav;
    r.steer_shown = 0;
    if (!nav.nav_steering_valid) return;
    double north, east;
    const os_nav_state& ns = os_internal.nav;
    // An ILS steerpoint needs both indexes inside the tables; otherwise the active waypoint is
    // used.
    if (nav.nav_ils && ns.ils_base >= 0 && ns.ils_base < AIR_BASES_MAX && ns.ils_runway >= 0 && ns.ils_runway < RUNWAYS_MAX) {
        const runway_record& rw = air_base_table.bases[ns.ils_base].runways[ns.ils_runway];
        north = rw.north;
        east = rw.east;
    } else {
        int w = nav.nav_active_waypoint;
        if (w < 0 || w >= std::min(nav.nav_waypoint_count, OS_WAYPOINTS_MAX)) return;
        north = nav.nav_waypoints[w].north;
        east = nav.nav_waypoints[w].east;
    }
    const entity_position_record& o = world_tables.entity_position[0];
    float x, y;
    os_radar_project(static_cast<float>(north - o.north), static_cast<float>(east - o.east), &x, &y, r.range_scale);
    r.steer_x = x;
    r.steer_y = y;
    // The steerpoint shows only inside the display box: |x| ≤ 0.99 and y in 0.01 to 0.99.
    r.steer_shown = std::fabs(x) <= 0.99f && y >= 0.01f && y <= 0.99f;
}

void carets(os_radar_state& R, radar_record& r) {
    const uint8_t mode = r.radar_mode;
    const int level = os_avionics_level();
    const int32_t toi = os_internal.selection.os_toi;
    switch (mode) {
    case RADAR_RWS: R.radar_bar_total = R.radar_bar_setting; break;
    case RADAR_TWS: R.radar_bar_total = RADAR_TWS_TABLE[level].bars; break;
    case RADAR_SAM: R.radar_bar_total = 3; break;
    case RADAR_ACM: R.radar_bar_total = 4; break;
    default: R.radar_bar_total = 1; break;
    }
    if (R.radar_bar_total < 1) R.radar_bar_total = 1;
    // The current bar is kept in 1 to bar_total, so bar_offset always gets a valid bar.
    if (R.radar_current_bar > R.radar_bar_total) R.radar_current_bar = R.radar_bar_total;
    if (R.radar_current_bar < 1) R.radar_current_bar = 1;

    float offset = bar_offset(mode, R.radar_bar_setting, level, R.radar_current_bar);
    if (r.range_scale <= 10) offset *= 2.0f;
    float el = 0.5f;
    switch (mode) {
    case RADAR_RWS:
    // Elevation maps ±60° onto 0 to 1: 0° gives 0.5 and +30° gives 0.75.
    case RADAR_TWS: el = (offset + R.radar_antenna_elevation) / 120.0f + 0.5f; break;
    case RADAR_SAM: el = (offset + (toi >= 0 ? target_elevation(toi) : 0.0f)) / 120.0f + 0.5f; break;
    case RADAR_STT: el = toi >= 0 ? wing_plane_elevation(toi) / 120.0f + 0.5f : 0.5f; break;
    case RADAR_ACM:
        if (R.radar_acm_searching) el = offset / 120.0f + 0.5f;
        else el = toi >= 0 ? wing_plane_elevation(toi) / 120.0f + 0.5f : 0.5f;
        break;
    case RADAR_GM:
    case RADAR_FTT:
    case RADAR_GMTI:
    case RADAR_GMTT:
        if (toi >= 0) {
            el = target_elevation(toi) / 120.0f + 0.5f;
        } else {
            const float range = r.cursor_y * static_cast<float>(r.range_scale) * RADAR_NM;
            // Without a target, the caret shows the depression to the cursor's ground point.
            // Altitude and range both at 6000 give 45° and el 0.125. A range of 1 or less gives
            // 90°, which clamps to 0.
            const float depression = range > 1.0f ? std::atan2(os_fs().altitude, range) * OS_DEG : 90.0f;
            el = -depression / 120.0f + 0.5f;
        }
        break;
    case RADAR_AGR: el = 0.0f; break;
    default: break;
    }
    r.el_caret = std::clamp(el, 0.0f, 1.0f);

    bool sweep = false;
    float centre = 0.0f, half = 0.0f, rate = 1.0f;
    bool fixed = false;
    float fixed_x = 0.0f;
    auto designated_x = [&]() {
        return R.radar_designated >= 0 && R.radar_designated < r.contact_count ? r.contacts[R.radar_designated].x : 0.0f;
    };
    switch (mode) {
    case RADAR_RWS:
    case RADAR_TWS:
        sweep = true;
        centre = r.scan_centre;
        half = r.scan_half_width;
        break;
    case RADAR_SAM:
        sweep = true;
        centre = r.scan_centre;
        half = r.scan_half_width;
        if (toi >= 0 && R.radar_scan_valid) {
            const float tx = designated_x();
            // The SAM dwell starts on bar 2 when the caret is within 0.05 of the target and no
            // dwell has run on this bar. The dwell then narrows the sweep to ±0.05 around the
            // target at 0.6 rate.
            if (!R.radar_sam_dwell && R.radar_current_bar == 2 && std::fabs(r.az_caret - tx) <= 0.05f &&
                R.radar_sam_dwell_count == 0)
                R.radar_sam_dwell = 1;
            if (R.radar_sam_dwell) {
                centre = tx;
                half = 0.05f;
                rate = 0.6f;
            }
        }
        break;
    case RADAR_STT:
    case RADAR_FTT:
    case RADAR_GMTT:
        fixed = true;
        fixed_x = designated_x();
        break;
    case RADAR_ACM:
        if (R.radar_acm_searching) {
            sweep = true;
            const float spans[3] = {0.5f, 0.333f, 0.167f};
            half = spans[level];
        } else {
            fixed = true;
            fixed_x = designated_x();
        }
        break;
    case RADAR_GM:
    case RADAR_GMTI:
        sweep = true;
        half = R.radar_scan_half_width / 60.0f;
        break;
    default: break;
    }
    if (fixed) r.az_caret = fixed_x;
    if (sweep) {
        // The caret moves frame_time times rate per call, so at rate 1 it crosses one display unit
        // per second.
        const float step = os_fs().frame_time * rate;
        const float low = centre - half, high = centre + half;
        bool passed = false;
        if (R.radar_sweep_up) {
            r.az_caret += step;
            if (r.az_caret >= high) {
                r.az_caret = high;
                R.radar_sweep_up = 0;
                passed = true;
            }
        } else {
            r.az_caret -= step;
            if (r.az_caret <= low) {
                r.az_caret = low;
                R.radar_sweep_up = 1;
                passed = true;
            }
        }
        // Each end reached advances the bar, wrapping to 1 after bar_total, unless a dwell is
        // counting. After four ends of dwell, the count becomes -1, which blocks a new dwell until
        // the next bar change resets it to 0.
        if (passed) {
            if (R.radar_sam_dwell) {
                if (++R.radar_sam_dwell_count >= 4) {
                    R.radar_sam_dwell = 0;
                    R.radar_sam_dwell_count = -1;
                }
            } else {
                R.radar_current_bar = R.radar_current_bar >= R.radar_bar_total ? 1 : R.radar_current_bar + 1;
                R.radar_sam_dwell_count = 0;
            }
        }
    }
    r.az_caret = std::clamp(r.az_caret, -1.0f, 1.0f);
}

}  // namespace

int os_avionics_level() {
    const uint8_t level = settings_block.realism_options[REALISM_AVIONICS];
    // Any setting above 2 counts as level 0.
    return level <= 2 ? level : 0;
}

bool os_radar_failed() { return os_public.damage.system[DMG_RDR] != 0; }

void os_radar_mode_setup() { mode_setup(); }

void os_radar_reset_state() {
    os_radar_state& R = os_internal.radar;
    // Zeroes the whole state, then sets the non-zero defaults. These include widest width indexes,
    // bar 1, cosines of 1, -1 times and no designation. Candidate ranges start at 1e30, so any
    // real range is smaller.
    std::memset(&R, 0, sizeof R);
    R.radar_width_index = 2;
    R.radar_ground_width_index = 2;
    R.radar_current_bar = 1;
    R.radar_bar_total = 1;
    R.radar_scan_cos = 1.0f;
    R.radar_acm_cone_cos = 1.0f;
    R.radar_predicted_flight_time = -1.0f;
    R.radar_predicted_impact_time = -1.0f;
    R.radar_designated = -1;
    os_wpn().radar_acm_saved_range = 40;
    for (int i = 0; i < RADAR_AIRCRAFT_MAX; ++i) {
        R.radar_aspect_cos[i] = -1.0f;
        R.radar_jam_timer[i] = -1.0f;
    }
    for (auto& e : R.radar_candidate_entity) e = -1;
    for (auto& v : R.radar_candidate_range) v = 1.0e30f;
}

void os_radar_update() {
    os_radar_state& R = os_internal.radar;
    radar_record& r = os_public.radar;
    const os_flight_state& f = os_fs();
    // A pending set-up runs first, so the display values below use the new mode.
    if (R.radar_class != 0 && R.radar_mode_change_pending) mode_setup();

    r.attitude_x = std::clamp(f.beta / 60.0f, -1.0f, 1.0f);
    // Zero alpha sits mid-display, and each 120° of alpha shown spans the full height.
    r.attitude_y = std::clamp(0.5f - f.alpha_shown / 120.0f, 0.0f, 1.0f);
    r.attitude_roll = f.path_bank;

    if (R.radar_class != 0) {
        scan_display_values(R, r);
        altitude_coverage(R, r);
        steerpoint(r);
        if (r.ground_width_shown)
            r.ground_half_width_deg =
                r.radar_mode == RADAR_GM || r.radar_mode == RADAR_GMTI ? static_cast<int32_t>(R.radar_scan_half_width) : 60;
        // A lost track ends the update here, before the target entity is published and before
        // jamming, range flags and carets.
        if (!mode_step()) return;
        os_public.os_target_entity = os_internal.selection.os_toi;
    }

    os_radar_jamming_update();

    if (R.radar_designated >= 0 && R.radar_designated < r.contact_count &&
        (r.contacts[R.radar_designated].kind == CONTACT_JAMMED || r.strobe_count > 0)) {
        // Jamming on the designated contact, or any strobe, hides these track fields. Altitude and
        // range stay as they are.
        r.aspect_shown = r.heading_shown = r.speed_shown = r.closing_shown = 0;
        r.cues_shown = 0;
    }

    r.range_up_allowed = r.range_down_allowed = 0;
    if (r.radar_mode == RADAR_ACM) {
        // ACM offers only the 5 and 10 scales, so up is allowed at 5 and down at 10.
        r.range_up_allowed = r.range_scale == 5;
        r.range_down_allowed = r.range_scale == 10;
    } else if (R.radar_class != 0) {
        r.range_up_allowed = r.range_scale != 80;
        r.range_down_allowed = r.range_scale != 5;
    }

    r.objective_flag = 0;
    const int32_t toi = os_internal.selection.os_toi;
    // In class 2, the flag rises when the target appears in the first objective list.
    if (R.radar_class == 2 && toi >= 0) {
        const os_objective_list& list = os_public.os_objective_lists[0];
        for (int i = 0; i < std::clamp(list.count, 0, OS_OBJECTIVES_MAX); ++i)
            if (list.entity[i] == toi) r.objective_flag = 1;
    }

    if (r.radar_mode == RADAR_STBY) {
        // STBY hides both carets and skips their update, though jamming and the flags above still
        // ran.
        r.az_caret_shown = r.el_caret_shown = 0;
        return;
    }
    r.az_caret_shown = r.el_caret_shown = 1;
    carets(R, r);
}
