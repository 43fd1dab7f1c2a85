// The head-up display's ballistic symbols: the gun's lead-computing pipper, lead cross, 7-g
// tick, load ticks, impact circle and funnel rails; the bomb impact point with its release cue;
// the strafe impact point.
#include "ownship/os_hud.h"

#include "ownship/constants.h"
#include "ownship/fm.h"
#include "ownship/os_internal.h"
#include "ownship/os_sensors.h"
#include "ownship/systems.h"

#include "forces/ac.h"
#include "ownship/gun.h"
#include "sim/atmos.h"
#include "sim/bkp.h"
#include "sim/terrain.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float BULLET_SPEED = 2000.0f;   // ft/s over the aircraft's own forward speed
constexpr float FUNNEL_TIME_CONSTANTS[HUD_FUNNEL_POINTS] = {0.1f, 0.1f, 0.2f, 0.3f, 0.3f, 0.4f};
// The gun line: where the projection puts the body's x-axis, so the funnel turns about it and the
// lead symbols are measured from it (a target needing no lead then sits exactly on it). The load
// ticks and the funnel's roll take only a direction toward the fixed boresight height the other
// symbols share (HUD_BORESIGHT_Y), two pixels lower, and keep it.
constexpr float FUNNEL_PIVOT_Y = 0.54206096f;
constexpr int NO_TARGET_CLASS = 2;
constexpr float PIPPER_RANGE = 3000.0f;
constexpr float SEVEN_G = 225.218f;   // 7 g in ft/s^2

hud_record& hud() { return os_public.hud; }

float forward_speed() {
    const os_flight_state& f = os_fs();
    const float v[3] = {f.vel_north, f.vel_east, f.vel_down};
    return os_dot3(v, f.body_matrix);
}

// Where the target must appear for the rounds to meet it: the gun line (the boresight, which
// the funnel and the lead scale are drawn about) moved by the angle between the target and the
// aim point. Taking the difference alone would put a target needing no lead at the window's
// centre, half a window below the gun line.
void lead_position(const float target[2], const float aim[3], float* x, float* y) {
    float ax = 0.0f, ay = 0.0f;
    uint8_t limited = 0;
    os_hud_project_world(aim, &ax, &ay, &limited);
    *x = target[0] - ax;
    *y = target[1] - ay + FUNNEL_PIVOT_Y;
}

void lead_symbols_off(hud_record& h) { h.pipper_on = h.lead_cross_on = h.high_g_tick_on = h.load_ticks_on = 0; }

}  // namespace

void os_hud_gun_funnel(int target_class, int32_t target, float los_speed, float* funnel_roll) {
    hud_record& h = hud();
    const os_flight_state& f = os_fs();
    os_hud_state& s = os_internal.hud;
    const int cls = target_class >= 0 && target_class < HUD_FUNNEL_CLASSES ? target_class : NO_TARGET_CLASS;
    // A target running away at the bullets' speed would never be reached: hold the divisor.
    const float closing = target >= 0 ? std::max(BULLET_SPEED - los_speed, 1.0f) : BULLET_SPEED;
    const float a_y = os_public.os_body_accel[1];
    const float a_z = os_public.os_body_accel[2];
    const float dt = f.frame_time;
    float x = 0.0f, y = 0.0f;
    for (int i = 0; i < HUD_FUNNEL_POINTS; ++i) {
        const float range = 600.0f + 480.0f * static_cast<float>(i);
        const float t = range / closing;
        uint8_t limited = 0;
        os_hud_symbol_angles(range, -0.5f * a_y * t * t, -0.5f * (a_z + OS_G) * t * t, &x, &y, &limited);
        float& rate = s.funnel_roll_rate[i];
        rate += (-f.roll_rate - rate) * std::min(dt / FUNNEL_TIME_CONSTANTS[i], 1.0f);
        y -= f.pitch_rate * t / 15.0f;
        x += f.yaw_rate * t / 18.35f;
        const float theta = rate * t * OS_RAD;
        const float c = std::cos(theta);
        const float sn = std::sin(theta);
        const float dx = x;
        const float dy = y - FUNNEL_PIVOT_Y;
        x = dx * c - dy * sn;
        y = FUNNEL_PIVOT_Y + dx * sn + dy * c;
        const float w = s.funnel_width_table[i][cls];
        h.funnel_right[i] = {x + w * c, y + w * sn};
        h.funnel_left[i] = {x - w * c, y - w * sn};
    }
    if (h.gun_no_target) *funnel_roll = -std::atan2(x, HUD_BORESIGHT_Y - y) * OS_DEG;
}

void os_hud_load_ticks(float target_load) {
    hud_record& h = hud();
    const float px = h.lead_cross_x;
    const float py = h.lead_cross_y;
    const float length = std::sqrt(px * px + (HUD_BORESIGHT_Y - py) * (HUD_BORESIGHT_Y - py));
    float p = 1.0f;
    float q = 0.0f;
    if (length > 0.001f) {
        p = (HUD_BORESIGHT_Y - py) / length;
        q = px / length;
    }
    const float k = 0.6f * target_load / 9.0f;
    const float ticks[8] = {px - 0.1f * p, py - 0.1f * q, px - k * p, py - k * q,
                            px + 0.1f * p, py + 0.1f * q, px + k * p, py + k * q};
    std::copy(std::begin(ticks), std::end(ticks), h.load_ticks);
}

void os_hud_gun_symbols() {
    hud_record& h = hud();
    const auto& w = world_tables;
    const int32_t target = os_internal.selection.os_toi;
    if (!os_valid_slot(target)) {
        h.gun_no_target = 1;
        lead_symbols_off(h);
        h.impact_circle_on = 0;
        os_hud_gun_funnel(NO_TARGET_CLASS, -1, 0.0f, &h.funnel_roll);
        return;
    }

    h.gun_no_target = 0;
    h.funnel_roll = 0.0f;
    const int32_t index = os_hud_aircraft_index(target);
    int cls = index >= 0 ? ac_class_table[index] : NO_TARGET_CLASS;
    // Only the four funnel classes have a wingspan; anything else is taken for a fighter.
    const bool known = index >= 0 && cls < HUD_FUNNEL_CLASSES;
    if (!known) cls = NO_TARGET_CLASS;

    float rel[3];
    os_sensor_relative(target, rel);
    const float range = std::sqrt(os_dot3(rel, rel));
    float los[3] = {1.0f, 0.0f, 0.0f};
    if (range > 0.0f)
        for (int k = 0; k < 3; ++k) los[k] = rel[k] / range;
    float tx = 0.0f, ty = 0.0f;
    uint8_t limited = 0;
    os_hud_project_world(rel, &tx, &ty, &limited);
    const float target_pos[2] = {tx, ty};

    const float* v = w.entity_velocity[target];
    const float along = os_dot3(v, los);
    const float across[3] = {v[0] - along * los[0], v[1] - along * los[1], v[2] - along * los[2]};
    const float bullet = forward_speed() + BULLET_SPEED;
    const float h2 = bullet * bullet - os_dot3(across, across);
    const float hv = h2 > 0.0f ? std::sqrt(h2) : 0.0f;
    if (!(h2 > 0.0f) || !(hv > along)) {
        // The rounds cannot catch this target: no lead to show this frame.
        lead_symbols_off(h);
    } else {
        const float t = range / (hv - along);
        float aim[3];
        for (int k = 0; k < 3; ++k) aim[k] = hv * t * los[k] + across[k] * t;
        aim[2] -= std::min(0.5f * OS_G * t * t, 100.0f);

        const float tau = std::clamp(t, 0.0f, 2.0f);
        const float half_tau2 = 0.5f * tau * tau;
        float accelerating[3] = {aim[0], aim[1], aim[2]};
        float seven_g[3] = {aim[0], aim[1], aim[2]};
        if (known) {
            const float* a = ac_world_accel_table[index];
            const float accel[3] = {a[0], a[1], a[2] + OS_G};
            const float magnitude = std::max(std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]), 0.001f);
            for (int k = 0; k < 3; ++k) {
                accelerating[k] += accel[k] * half_tau2;
                seven_g[k] += accel[k] * SEVEN_G / magnitude * half_tau2;
            }
        }
        h.pipper_on = range < PIPPER_RANGE;
        if (h.pipper_on) lead_position(target_pos, accelerating, &h.pipper_x, &h.pipper_y);
        lead_position(target_pos, aim, &h.lead_cross_x, &h.lead_cross_y);
        h.lead_cross_on = 1;
        h.load_ticks_on = 1;
        lead_position(target_pos, seven_g, &h.high_g_x, &h.high_g_y);
        h.high_g_tick_on = 1;
    }

    h.impact_circle_on = gun_impact_point.valid != 0;
    if (h.impact_circle_on) {
        const entity_position_record& o = w.entity_position[0];
        const float impact[3] = {static_cast<float>(gun_impact_point.north - o.north),
                                 static_cast<float>(gun_impact_point.east - o.east), gun_impact_point.down - o.down};
        os_hud_project_world(impact, &h.impact_x, &h.impact_y, &limited);
    }

    float unused_roll = 0.0f;
    os_hud_gun_funnel(cls, target, along, &unused_roll);
    if (h.load_ticks_on) os_hud_load_ticks(known ? ac_records[index].load_factor : 1.0f);
}

void os_hud_bomb_symbols(bool target_designated) {
    hud_record& h = hud();
    const os_flight_state& f = os_fs();
    const int32_t target = os_internal.selection.os_toi;
    const uint8_t radar_mode = os_public.radar.radar_mode;
    const bool computed = os_valid_slot(target) && (radar_mode == RADAR_FTT || radar_mode == RADAR_GMTT);
    h.ccrp_on = computed;
    h.ccip_on = !computed;

    // The fall of the store on the selected station, and the shortest fall that arms it.
    const int32_t station = os_public.stores.selected_station;
    int kind = STORE_MK_82;
    float shortest = 1.5f;
    if (station >= 0 && station < OS_STATIONS) {
        const uint8_t type = os_public.stores.stations[station].type;
        kind = type >= STORE_MK_82 && type <= STORE_B_61 ? static_cast<int>(type) : static_cast<int>(STORE_MK_82);
        shortest = type == STORE_B_61 ? 20.0f : 5.0f;
    }

    const float height = f.altitude - terrain_ground_height(f.north, f.east);
    double fall_north = f.north;
    double fall_east = f.east;
    float fall_time = 0.0f;
    atmos_predict_weapon_drop(0, height, kind, &fall_north, &fall_east, &fall_time);
    const float to_fall[3] = {static_cast<float>(fall_north - f.north), static_cast<float>(fall_east - f.east), height};
    os_hud_project_world(to_fall, &h.ccip_x, &h.ccip_y, &h.ccip_limited);
    if (computed) {
        h.ccrp_x = h.ccip_x;
        h.ccrp_y = h.ccip_y;
        h.ccrp_limited = h.ccip_limited;
    }
    h.strafe_in_range = 0;

    if (target_designated) {
        if (!computed || !f.airborne) {
            os_hud_time_readout(fall_time - shortest);
        } else {
            const float* B = f.body_matrix;
            const float horizontal = std::sqrt(B[0] * B[0] + B[1] * B[1]);
            const auto& p = world_tables.entity_position[target];
            const float along = horizontal > 0.0f ? (static_cast<float>(p.north - fall_north) * B[0] +
                                                     static_cast<float>(p.east - fall_east) * B[1]) /
                                                        horizontal
                                                  : 0.0f;
            if (!(along > 0.0f) || !(f.true_airspeed > 0.0f))
                h.time_readout_on = h.time_readout = 0;
            else
                os_hud_time_readout(along / f.true_airspeed);
        }
    }

    if (h.release_cue_on) {
        const float share = std::clamp((fall_time - shortest) / shortest, -1.0f, 1.0f);
        h.release_cue_x = h.ccip_x;
        h.release_cue_y = h.ccip_y - share * (1.0f - std::fabs(h.ccip_y));
        uint8_t limited = 0;
        os_hud_clamp_symbol(&h.release_cue_x, &h.release_cue_y, &limited);
    }
}

void os_hud_strafe_symbols(bool target_designated) {
    hud_record& h = hud();
    const os_flight_state& f = os_fs();
    h.ccip_on = 1;
    h.ccrp_on = 0;
    // Where the rounds are two seconds after leaving the muzzle.
    const float a_y = os_public.os_body_accel[1];
    const float a_z = os_public.os_body_accel[2];
    const float body[3] = {2.0f * (forward_speed() + BULLET_SPEED), 2.0f * a_y, 2.0f * (a_z + 2.0f * OS_G)};
    os_hud_symbol_angles(body[0], body[1], body[2], &h.ccip_x, &h.ccip_y, &h.ccip_limited);
    const float* B = f.body_matrix;
    float world[3];
    for (int k = 0; k < 3; ++k) world[k] = B[k] * body[0] + B[3 + k] * body[1] + B[6 + k] * body[2];
    const float drop = world[2];
    const float above = f.altitude - terrain_ground_height(f.north + world[0], f.east + world[1]);

    if (above < drop) {
        h.strafe_in_range = drop > 0.0f && above > 0.0f;
        if (!h.strafe_in_range || target_designated) h.time_readout_on = h.time_readout = 0;
    } else {
        h.strafe_in_range = 0;
        if (target_designated && drop > 1.0f && above > 2.0f) os_hud_time_readout((above - drop) / (0.5f * drop));
    }
    uint8_t held = 0;
    os_hud_clamp_symbol(&h.ccip_x, &h.ccip_y, &held);
    h.ccip_limited = h.ccip_limited || held;
}
