// The electro-optical seeker of the AGM_65 and GBU_10: gimbal, lock range, lock attempts, the
// video carrier, the line of sight and the TV page's cross, box and in-range cue.
#include "ownship/os_sensors.h"

#include "forces/msl.h"
#include "frame/error.h"
#include "ownship/constants.h"
#include "ownship/fm.h"
#include "ownship/os_internal.h"
#include "sim/bkp.h"
#include "sim/os_public.h"
#include "sim/pio.h"
#include "sim/terrain.h"
#include "sim/vmdb.h"

#include <algorithm>
#include <cmath>

// For the GBU_10, os_seeker_track stores this value as the predicted time; a positive value means
// in range.
float os_bomb_release_window();

// Row 0 serves the AGM_65 and row 1 the GBU_10, as chosen by os_seeker_row. The rows give the slew
// rate, the azimuth limit and its cosine, the elevation bounds and the caged elevation.
const seeker_gimbal_row SEEKER_GIMBAL_TABLE[2] = {{40.0f, 0.766044f, 23.0f, -57.0f, -17.0f, 40.0f},
                                                   {20.0f, 0.939693f, 5.0f, -35.0f, -15.0f, 20.0f}};

namespace {

constexpr int32_t MODEL_AGM_65 = 204;
constexpr int32_t MODEL_GBU_10 = 206;

os_seeker_state& S() { return os_internal.seeker; }

// True only for a valid slot whose model id is one of the two electro-optical weapons.
bool eo_model(int32_t slot) {
    if (slot < 0 || slot >= ENTITY_SLOTS) return false;
    const int32_t id = world_tables.entity_vm_id[slot];
    return id == MODEL_AGM_65 || id == MODEL_GBU_10;
}

// range_check_time = -1 makes the next os_seeker_track call restart the one-second delay before
// the first in-range check.
void clear_range_check() {
    S().range_check_done = 0;
    S().range_check_time = -1.0f;
    S().range_predicted_time = -1.0f;
}

// The model's size for lock range and box: its length, or its width or height when larger.
float model_size(int32_t target) {
    const vm_record& m = vm_record_of_slot(target);
    float s = m.length;
    if (s < m.width) s = m.width;
    else if (s < m.height) s = m.height;
    return s;
}

// Switches the seeker to show missile k's video. Any lock is dropped, and the store type and model
// code are taken from the missile's own model.
void follow_missile(int k) {
    os_seeker_state& s = S();
    s.seeker_guiding = 1;
    s.guided_weapon = msl_list.entity[k];
    s.guided_target = msl_list.target[k];
    os_public.seeker.seeker_locked = 0;
    clear_range_check();
    const bool agm = world_tables.entity_vm_id[s.guided_weapon] == MODEL_AGM_65;
    s.seeker_store_type = agm ? STORE_AGM_65 : STORE_GBU_10;
    s.seeker_model_code = agm ? MODEL_AGM_65 : MODEL_GBU_10;
}

// Returns the first in-flight missile whose launcher is slot 0 and whose model is electro-optical,
// or -1 if there is none.
int first_own_eo_missile() {
    for (int k = 0; k < std::clamp(msl_list.count, 0, MSL_MAX_IN_FLIGHT); ++k)
        if (msl_list.launcher[k] == 0 && eo_model(msl_list.entity[k])) return k;
    return -1;
}

// STORE_NONE when no valid station is selected.
uint8_t selected_store_type() {
    const stores_record& st = os_public.stores;
    if (st.selected_station < 0 || st.selected_station >= OS_STATIONS) return STORE_NONE;
    return st.stations[st.selected_station].type;
}

// The seeker is on screen when page 6 is on either MFD or the HUD is in mode 6.
bool seeker_shown() {
    return os_public.os_mfd_left_page == 6 || os_public.os_mfd_right_page == 6 || os_public.hud.hud_mode == 6;
}

void slew() {
    os_seeker_state& s = S();
    const seeker_gimbal_row* row = os_seeker_row(s.seeker_store_type);
    if (!row) return;
    // Pointer motion is scaled by the row's slew rate and clamped to the gimbal limits. The sines
    // and cosines are then refreshed to match.
    s.azimuth = std::clamp(s.azimuth + pilot_control.pointer_dx * row->slew, -row->azimuth_limit, row->azimuth_limit);
    s.elevation = std::clamp(s.elevation + pilot_control.pointer_dy * row->slew, row->elevation_min, row->elevation_max);
    os_seeker_angles_changed();
}

// The video state is checked first because it may start or end guiding, which decides whether
// slewing is allowed. Slewing needs no guiding, no lock, os_soi 1 and an electro-optical store.
// The line of sight is then updated before the page symbols that depend on it.
void run_seeker(bool with_slew) {
    const int32_t carrier = os_seeker_video_state();
    const os_seeker_state& s = S();
    if (with_slew && !s.seeker_guiding && !os_public.seeker.seeker_locked && os_internal.selection.os_soi == 1 &&
        (s.seeker_store_type == STORE_AGM_65 || s.seeker_store_type == STORE_GBU_10))
        slew();
    os_seeker_line_of_sight(carrier);
    os_seeker_track();
}

}  // namespace

// Callers treat a null row as having no gimbal: no slew, no cross, and every gimbal check fails.
const seeker_gimbal_row* os_seeker_row(int type) {
    if (type == STORE_AGM_65) return &SEEKER_GIMBAL_TABLE[0];
    if (type == STORE_GBU_10) return &SEEKER_GIMBAL_TABLE[1];
    return nullptr;
}

// 0.0174533 converts degrees to radians. The results are kept as doubles for the line-of-sight
// transform.
void os_seeker_angles_changed() {
    os_seeker_state& s = S();
    s.azimuth_cos = std::cos(static_cast<double>(s.azimuth) * 0.0174533);
    s.azimuth_sin = std::sin(static_cast<double>(s.azimuth) * 0.0174533);
    s.elevation_cos = std::cos(static_cast<double>(s.elevation) * 0.0174533);
    s.elevation_sin = std::sin(static_cast<double>(s.elevation) * 0.0174533);
}

// Cages the seeker: azimuth 0 and the row's caged elevation (0 with no row). The lock, target,
// range check and aim point are cleared.
void os_seeker_reset(int type) {
    os_seeker_state& s = S();
    s.seeker_target = -1;
    os_public.seeker.seeker_locked = 0;
    clear_range_check();
    s.aim_north = s.aim_east = 0.0;
    s.aim_down = 0.0f;
    s.azimuth = 0.0f;
    const seeker_gimbal_row* row = os_seeker_row(type);
    s.elevation = row ? row->caged_elevation : 0.0f;
    os_seeker_angles_changed();
}

// Clears the whole public record but leaves it showing on station. The aim point and target are
// cleared, while the gimbal angles are kept.
void os_seeker_record_reset() {
    os_public.seeker = {};
    os_public.seeker.seeker_on_station = 1;
    clear_range_check();
    S().seeker_target = -1;
    S().aim_north = S().aim_east = 0.0;
    S().aim_down = 0.0f;
}

// Points the seeker at a world point and returns 0 when it lies within the gimbal limits. It
// returns 1 when the point is out of reach, when the seeker is pinned at a limit, or when no aim
// point is set.
uint8_t os_seeker_gimbal(int type, double north, double east, float down) {
    os_seeker_state& s = S();
    // An aim point within 0.5 of the origin on all three axes counts as unset, which is how
    // os_seeker_clear_lock and os_seeker_reset leave it.
    if (std::fabs(north) < 0.5 && std::fabs(east) < 0.5 && std::fabs(down) < 0.5f) return 1;
    const seeker_gimbal_row* row = os_seeker_row(type);
    const os_flight_state& f = os_fs();
    const float rel[3] = {static_cast<float>(north - f.north), static_cast<float>(east - f.east), down - f.down};
    const float* B = f.body_matrix;
    const float bx = rel[0] * B[0] + rel[1] * B[1] + rel[2] * B[2];
    const float by = rel[0] * B[3] + rel[1] * B[4] + rel[2] * B[5];
    const float bz = rel[0] * B[6] + rel[1] * B[7] + rel[2] * B[8];
    const float R = math_sqrtf(bx * bx + by * by + bz * bz);
    const float H = math_sqrtf(bx * bx + by * by);
    // A point straight above or below cannot be looked at: there is no azimuth to point to.
    if (!row || H <= 0.0f || R <= 0.0f) return 1;
    s.azimuth_cos = bx / H;
    s.azimuth_sin = by / H;
    // asin gives only -90 to 90 degrees, so a point behind the aircraft is caught by its negative
    // azimuth cosine in the limit check below.
    s.azimuth = std::asin(std::clamp(by / H, -1.0f, 1.0f)) * OS_DEG;
    s.elevation_cos = H / R;
    s.elevation_sin = -bz / R;
    s.elevation = std::asin(std::clamp(-bz / R, -1.0f, 1.0f)) * OS_DEG;
    // Beyond the azimuth limit, the seeker is pinned at the limit on the target's side while
    // keeping the computed elevation.
    if (s.azimuth_cos < row->azimuth_cos) {
        s.azimuth = by < 0.0f ? -row->azimuth_limit : row->azimuth_limit;
        os_seeker_angles_changed();
        return 1;
    }
    // An elevation outside the bounds is clamped, keeping the computed azimuth, and the call still
    // reports failure.
    if (s.elevation > row->elevation_max || s.elevation < row->elevation_min) {
        s.elevation = std::clamp(s.elevation, row->elevation_min, row->elevation_max);
        os_seeker_angles_changed();
        return 1;
    }
    return 0;
}

uint8_t os_seeker_lock_range_ok(int32_t target) {
    if (target < 0 || target >= ENTITY_SLOTS) return 0;
    // The lock range grows with target size and is capped at 151900. For example, a size of 10
    // gives 10 / 0.00066 ≈ 15152, while a size of 120 would give 181818 and so takes the cap.
    const float range = std::min(model_size(target) / 0.00066f, 151900.0f);
    const entity_position_record& p = world_tables.entity_position[target];
    const os_flight_state& f = os_fs();
    const double dn = p.north - f.north, de = p.east - f.east, dd = static_cast<double>(p.down - f.down);
    const double d = math_sqrt(dn * dn + de * de + dd * dd);
    // Targets closer than 10 cannot be locked either.
    return d <= range && d >= 10.0;
}

void os_seeker_try_lock(int type, int32_t target) {
    os_seeker_state& s = S();
    if (target < 0 || target >= ENTITY_SLOTS) {
        s.seeker_target = -1;
        os_seeker_reset(type);
        return;
    }
    const entity_position_record& p = world_tables.entity_position[target];
    // The aim point is set to the target's position before the gimbal test. On success it stays at
    // that position, and os_seeker_line_of_sight later rechecks the gimbal against it; on failure
    // os_seeker_reset zeroes it.
    s.aim_north = p.north;
    s.aim_east = p.east;
    s.aim_down = p.down;
    if (os_seeker_gimbal(type, p.north, p.east, p.down) == 0 && os_seeker_lock_range_ok(target)) {
        s.seeker_target = target;
        os_public.seeker.seeker_locked = 1;
        clear_range_check();
    } else {
        s.seeker_target = -1;
        os_seeker_reset(type);
        os_public.seeker.seeker_locked = 0;
    }
}

// Unlike os_seeker_reset, this keeps the gimbal angles where they are.
void os_seeker_clear_lock() {
    S().seeker_target = -1;
    os_public.seeker.seeker_locked = 0;
    S().aim_north = S().aim_east = 0.0;
    S().aim_down = 0.0f;
}

// Returns the slot of the missile whose video is shown, or 0 for the aircraft's own seeker. The
// guided weapon stays the carrier while it remains in msl_list with the same target.
int32_t os_seeker_video_state() {
    os_seeker_state& s = S();
    if (s.seeker_guiding) {
        for (int k = 0; k < std::clamp(msl_list.count, 0, MSL_MAX_IN_FLIGHT); ++k)
            if (msl_list.entity[k] == s.guided_weapon && msl_list.target[k] == s.guided_target && msl_list.launcher[k] == 0 &&
                eo_model(msl_list.entity[k]))
                return s.guided_weapon;
        // Once the missile is gone, guiding ends and the store type is cleared. A 3 s hold starts,
        // after which os_seeker_update may pick up another missile or the selected store.
        s.seeker_guiding = 0;
        s.guided_target = -1;
        s.seeker_target = -1;
        s.seeker_store_type = 0;
        s.seeker_hold_time = world_tables.sim_time + 3.0f;
        clear_range_check();
        os_seeker_record_reset();
        return 0;
    }
    // When not guiding, the seeker takes up the first own electro-optical missile it finds in
    // flight.
    const int k = first_own_eo_missile();
    if (k < 0) return 0;
    follow_missile(k);
    return s.guided_weapon;
}

void os_seeker_line_of_sight(int32_t carrier) {
    os_seeker_state& s = S();
    seeker_record& r = os_public.seeker;
    const os_flight_state& f = os_fs();
    r.los_roll = 0.0f;
    // Without a carrier, the camera sits 25 ahead along the body's forward axis.
    if (carrier <= 0 || carrier >= ENTITY_SLOTS) {
        const float* B = f.body_matrix;
        r.camera_north = f.north + static_cast<double>(25.0f * B[0]);
        r.camera_east = f.east + static_cast<double>(25.0f * B[1]);
        r.camera_down = f.down + 25.0f * B[2];
        // A lock is lost as soon as the gimbal can no longer reach the stored aim point.
        if (r.seeker_locked && os_seeker_gimbal(s.seeker_store_type, s.aim_north, s.aim_east, s.aim_down) == 1) {
            r.seeker_locked = 0;
            s.seeker_target = -1;
        }
        // b is the seeker direction in body axes. The loop applies the transpose of the body
        // matrix to turn it into north-east-down.
        const float b[3] = {static_cast<float>(s.elevation_cos * s.azimuth_cos), static_cast<float>(s.elevation_cos * s.azimuth_sin),
                            static_cast<float>(-s.elevation_sin)};
        float w[3];
        for (int k = 0; k < 3; ++k) w[k] = b[0] * B[k] + b[1] * B[3 + k] + b[2] * B[6 + k];
        r.los_elevation = std::asin(std::clamp(-w[2], -1.0f, 1.0f));
        // When looking straight up or down, azimuth is undefined, so the last azimuth is kept.
        if (math_sqrtf(w[0] * w[0] + w[1] * w[1]) >= 1e-6f) r.los_azimuth = std::atan2(w[1], w[0]);
        return;
    }
    const entity_position_record& p = world_tables.entity_position[carrier];
    const float* v = world_tables.entity_velocity[carrier];
    // The camera leads the missile by one frame plus 0.05 s of its velocity. It is held at least 1
    // above the terrain, because down is negative height.
    const float lead = f.frame_time + 0.05f;
    r.camera_north = p.north + static_cast<double>(v[0] * lead);
    r.camera_east = p.east + static_cast<double>(v[1] * lead);
    const float ground = terrain_ground_height(r.camera_north, r.camera_east);
    r.camera_down = std::min(p.down + v[2] * lead, -(ground + 1.0f));
    const int32_t t = s.guided_target;
    if (t >= 0 && t < ENTITY_SLOTS) {
        const entity_position_record& q = world_tables.entity_position[t];
        const double dn = q.north - p.north, de = q.east - p.east;
        const float dd = q.down - p.down;
        // With less than 1 of horizontal offset to the target, azimuth is set to 0 rather than
        // taken from atan2 of near-zero values.
        r.los_azimuth = std::fabs(dn) < 1.0 && std::fabs(de) < 1.0 ? 0.0f : static_cast<float>(std::atan2(de, dn));
        const float dist = static_cast<float>(math_sqrt(dn * dn + de * de + static_cast<double>(dd * dd)));
        r.los_elevation = dist < 1.0f ? 0.0f : -std::asin(std::clamp(dd / dist, -1.0f, 1.0f));
    } else {
        // With no valid target, the missile's own heading and pitch serve as the line of sight.
        r.los_azimuth = world_tables.entity_attitude[carrier][0];
        r.los_elevation = world_tables.entity_attitude[carrier][1];
    }
}

void os_seeker_track() {
    os_seeker_state& s = S();
    seeker_record& r = os_public.seeker;
    const float now = world_tables.sim_time;
    // seeker_kind is 1 for the AGM_65, 2 for the GBU_10 and 0 otherwise.
    r.seeker_kind = s.seeker_store_type == STORE_AGM_65 ? 1 : s.seeker_store_type == STORE_GBU_10 ? 2 : 0;
    auto clear_box = [] {
        seeker_record& box = os_public.seeker;
        box.seeker_box_on = 0;
        box.seeker_box_x = box.seeker_box_y = 0.0f;
        box.seeker_box_half_width = box.seeker_box_half_height = 0.0f;
    };
    if (s.seeker_guiding) {
        r.seeker_on_station = 0;
        r.in_range = 0;
        clear_box();
    } else if (s.seeker_target >= 0 && s.seeker_target < ENTITY_SLOTS) {
        r.seeker_on_station = 1;
        // After a new lock the first in-range check waits 1 s, and checks then repeat every 1 s.
        // In between, in_range shows the last result.
        if (s.range_check_time < 0.0f) {
            s.range_check_time = now + 1.0f;
            r.in_range = 0;
        } else if (now >= s.range_check_time) {
            s.range_check_time = now + 1.0f;
            if (s.seeker_store_type == STORE_AGM_65) {
                double n, e;
                float d, end_time, impact;
                // Only the impact value of the flyout prediction is used; a positive value counts
                // as in range.
                msl_predict_flyout(s.seeker_target, 5, &n, &e, &d, &end_time, &impact);
                s.range_predicted_time = impact;
                s.range_check_done = 1;
            } else if (s.seeker_store_type == STORE_GBU_10) {
                s.range_predicted_time = os_bomb_release_window();
                s.range_check_done = 1;
            } else {
                clear_range_check();
            }
        }
        r.in_range = s.range_check_done && s.range_predicted_time > 0.0f;
        const entity_position_record& p = world_tables.entity_position[s.seeker_target];
        const os_flight_state& f = os_fs();
        const double dn = p.north - f.north, de = p.east - f.east, dd = static_cast<double>(p.down - f.down);
        const float dist = static_cast<float>(math_sqrt(dn * dn + de * de + dd * dd));
        r.seeker_box_on = 1;
        r.seeker_box_x = r.seeker_box_y = 0.0f;
        // At distance 0 the box is as large as it may be.
        const float a = dist > 0.0f ? model_size(s.seeker_target) * 1.1f * 0.5f / dist * OS_DEG : 1.0e6f;
        // The wide field shrinks the box and the narrow field enlarges it, clamped to 0.1–0.95.
        // The example above becomes 0.21 in the narrow field and 0.105 in the wide field.
        const float half = std::clamp(r.wide_field ? a / 1.5f : a / 0.75f, 0.1f, 0.95f);
        r.seeker_box_half_width = r.seeker_box_half_height = half;
    } else {
        r.seeker_on_station = 1;
        r.in_range = 0;
        clear_box();
    }
    const seeker_gimbal_row* row = os_seeker_row(s.seeker_store_type);
    if (s.seeker_guiding || !row) {
        r.gimbal_cross_on = 0;
        return;
    }
    r.gimbal_cross_on = 1;
    // Both cross axes are divided by the azimuth limit. The y axis is measured from the caged
    // elevation, so a caged seeker shows the cross at the centre.
    r.gimbal_cross_x = std::clamp(s.azimuth / row->azimuth_limit, -1.0f, 1.0f);
    r.gimbal_cross_y = std::clamp((s.elevation - row->caged_elevation) / row->azimuth_limit, -1.0f, 1.0f);
}

void os_seeker_update() {
    os_seeker_state& s = S();
    const float now = world_tables.sim_time;
    const bool hud_seeker = os_public.hud.hud_mode == 6;
    // The HUD seeker alone keeps the seeker active only while no hold is pending. An
    // electro-optical store type, guiding, or page 6 on either MFD keeps it active regardless.
    const bool active = s.seeker_store_type == STORE_AGM_65 || s.seeker_store_type == STORE_GBU_10 ||
                        (hud_seeker && !(s.seeker_hold_time > 0.0f)) || s.seeker_guiding ||
                        os_public.os_mfd_left_page == 6 || os_public.os_mfd_right_page == 6;
    if (active) {
        // On screen, the seeker runs every call with slewing. Off screen, it runs without slewing
        // once every 4.9 s.
        if (seeker_shown()) {
            run_seeker(true);
        } else if (now >= s.seeker_refresh_time) {
            s.seeker_refresh_time += 4.9f;
            // If the seeker has fallen more than one period behind, the schedule restarts from now
            // instead of catching up. For example, with refresh 10 and now 20, 14.9 is still
            // behind, so the next refresh is at 24.9.
            if (s.seeker_refresh_time < now) s.seeker_refresh_time = now + 4.9f;
            run_seeker(false);
        }
        return;
    }
    // When the hold expires, an own missile in flight is followed first. Otherwise a selected
    // electro-optical store is taken up: it locks onto the radar's target of interest in class 2
    // FTT mode if not already locked, and is caged otherwise.
    if (s.seeker_hold_time > 0.0f && now >= s.seeker_hold_time) {
        s.seeker_hold_time = -1.0f;
        const int k = first_own_eo_missile();
        if (k >= 0) {
            follow_missile(k);
            return;
        }
        const uint8_t type = selected_store_type();
        if (type == STORE_AGM_65 || type == STORE_GBU_10) {
            s.seeker_store_type = type;
            s.seeker_model_code = type == STORE_AGM_65 ? MODEL_AGM_65 : MODEL_GBU_10;
            const int32_t toi = os_internal.selection.os_toi;
            if (toi >= 0 && os_internal.radar.radar_class == 2 && os_public.radar.radar_mode == RADAR_FTT &&
                !os_public.seeker.seeker_locked)
                os_seeker_try_lock(type, toi);
            else
                os_seeker_reset(type);
        }
        return;
    }
    // An inactive seeker with no hold pending has its public record reset on every call.
    os_seeker_record_reset();
}

uint8_t os_seeker_guiding() { return S().seeker_guiding; }
uint8_t os_seeker_store_type() { return S().seeker_store_type; }
int32_t os_seeker_target() { return S().seeker_target; }

// Only stores the point. The gimbal is rechecked against it on the next line-of-sight update while
// locked.
void os_seeker_set_aim_point(double north, double east, float down) {
    os_seeker_state& s = S();
    s.aim_north = north;
    s.aim_east = east;
    s.aim_down = down;
}

// All three pointers are written through, so none may be null.
void os_seeker_aim_point(double* north, double* east, float* down) {
    const os_seeker_state& s = S();
    *north = s.aim_north;
    *east = s.aim_east;
    *down = s.aim_down;
}

// Changes the store type and model code without recaging the gimbal or touching the lock.
void os_seeker_take_store(int type, int32_t model_code) {
    os_seeker_state& s = S();
    s.seeker_store_type = static_cast<uint8_t>(type);
    s.seeker_model_code = model_code;
}
