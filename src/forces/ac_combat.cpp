// Air combat: the phase transitions, the intercept, manoeuvre and attack controllers, and the
// gun aim point against a moving, accelerating target.
#include "forces/ac_internal.h"

#include "frame/error.h"
#include "frame/random.h"
#include "sim/bkp.h"
#include "sim/os_public.h"
#include "sim/terrain.h"

#include <algorithm>
#include <cmath>

namespace {

// The two ranges give hysteresis. Manoeuvring starts inside 60000, but intercept resumes only
// beyond 90000, so a target near either range does not flip phases every frame.
constexpr float MANOEUVRE_RANGE = 60000.0f;   // phase 1 to 2
constexpr float INTERCEPT_RANGE = 90000.0f;   // phase 2 back to 1
constexpr float TAIL_ASPECT = 0.866f;         // within 30 deg of the target's tail
constexpr float SAME_HEADING = 60.0f;
// The intercept climbs to 7500 above the target, but never above 35000.
constexpr float INTERCEPT_HEIGHT_ABOVE = 7500.0f;
constexpr float INTERCEPT_CEILING = 35000.0f;
// Degrees of error beyond which the intercept, manoeuvre and attack controllers turn or roll
// rather than fine-tune.
constexpr float TURN_THRESHOLD = 2.5f;
// A break starts when a target inside 7000 is almost on the nose and the headings differ by over
// 160 deg. It lasts BREAK_TIME, with the bank BREAK_BANK away from the current bank.
constexpr float HEAD_ON_RANGE = 7000.0f;
constexpr float HEAD_ON_NOSE_COS = 0.996f;
constexpr float HEAD_ON_HEADINGS = 160.0f;
constexpr float BREAK_TIME = 4.0f;
constexpr float BREAK_BANK = 80.0f;
// Staying under 750 for longer than the skill's low_time starts a climb-out at 1.5 g, which ends
// above 3000.
constexpr float LOW_HEIGHT = 750.0f;
constexpr float CLIMB_OUT_END = 3000.0f;
constexpr float CLIMB_OUT_G = 1.5f;
// The height, now or 5 s ahead, under which the manoeuvre overrides roll to bank away from the
// terrain.
constexpr float TERRAIN_WARNING = 250.0f;
// Seconds of target velocity by which the attack station leads. It is also the time over which the
// speed command closes the gap.
constexpr float STATION_LEAD = 6.0f;
// Inside this range the attack station moves 500 above the target and the speed command halves.
constexpr float CLOSE_RANGE = 300.0f;
// Added to own true airspeed to give the bullets' speed in the gun solution.
constexpr float BULLET_SPEED = 2000.0f;
constexpr float MAX_DROP = 100.0f;
constexpr float MAX_LEAD_TIME = 2.0f;

// Each row belongs to one skill level. stern_cos and stern_sin are the cosine and sine of one
// angle used by the stern intercept, and g_limit caps the manoeuvre load factor.
struct combat_skill {
    float stern_cos, stern_sin;
    float speed_offset;   // kn from the corner speed
    float g_limit;
    float low_time;       // s allowed below 750 ft
};
// Row 2 takes the widest stern angle, flies above corner speed, pulls the most g and tolerates the
// longest time low.
constexpr combat_skill SKILLS[3] = {
    {0.906f, 0.423f, -60.0f, 3.5f, 40.0f},
    {0.766f, 0.643f, -30.0f, 5.0f, 42.5f},
    {0.573f, 0.819f, 10.0f, 6.5f, 45.0f},
};

// The yaw attitude scaled by AC_DEG. Callers take plain differences of two of these.
float heading_degrees(int32_t entity) { return world_tables.entity_attitude[entity][0] * AC_DEG; }

// Checks the index before the table lookup, so an out-of-range selection reads as not a gun.
bool selected_gun(const ac_record& a) {
    return a.selected_store < AC_STORE_TYPES && ac_store_table[a.selected_store].store_kind == AC_STORE_GUN;
}

float horizontal_speed(int32_t entity) {
    const float* v = world_tables.entity_velocity[entity];
    return math_sqrtf(v[0] * v[0] + v[1] * v[1]);
}

// The combat controllers call this every frame, so gear, brakes, steering and vertical hold stay
// off throughout combat.
void configuration_clean(ac_record& a) {
    a.hold_vertical = 0;
    a.gear_down = 0;
    a.wheel_brakes = 0;
    a.steer_input = 0.0f;
}

}  // namespace

void ac_control_air_combat() {
    ac_record& a = ac_current();
    // Phase transitions are decided first, and then the controller of the resulting phase runs in
    // the same frame. No transition leaves phase 4, which only runs the attack controller.
    if (a.target >= 0 && a.target < ENTITY_SLOTS) {
        switch (a.combat_phase) {
        case 1:
            if (a.target_range < MANOEUVRE_RANGE) {
                a.combat_phase = 2;
                a.last_engaged_target = a.target;
            }
            break;
        case 2:
            // Phase 3 needs a non-turning target, with us within 30 deg of its tail and the
            // headings within 60 deg. Only when that fails can a range beyond 90000 return us to
            // intercept.
            if (!a.target_turning && a.target_aspect_cos > TAIL_ASPECT) {
                float difference = std::fabs(heading_degrees(ac_current_entity) - heading_degrees(a.target));
                if (difference < SAME_HEADING) a.combat_phase = 3;
            } else if (a.target_range > INTERCEPT_RANGE) {
                a.combat_phase = 1;
            }
            break;
        case 3:
            // A turning target that also leaves the tail cone sends us back to manoeuvre and frees
            // the attack slot.
            if (a.target_turning && a.target_aspect_cos < TAIL_ASPECT) {
                a.combat_phase = 2;
                a.attack_slot = -1;
            }
            break;
        default:
            break;
        }
    }
    switch (a.combat_phase) {
    case 1: ac_combat_intercept(); break;
    case 2: ac_combat_manoeuvre(); break;
    case 3:
    case 4: ac_combat_attack(); break;
    default: break;
    }
    // On ending combat the leg is marked done, and the weapon, gun, break and low-altitude state
    // are reset. A value of -1 marks each timer as unset.
    if (ac_combat_should_end()) {
        a.leg_done = 1;
        a.selected_store = 0;
        a.selected_station = -1;
        a.next_shot_time = -1.0f;
        a.burst_end_time = -1.0f;
        a.gun_firing = 0;
        a.break_end_time = -1.0f;
        a.break_bank = 0.0f;
        a.low_time = 0.0f;
        a.climb_out = 0;
    }
}

void ac_combat_intercept() {
    ac_record& a = ac_current();
    const ac_flight_model_record& m = ac_model();
    const combat_skill& skill = SKILLS[ac_skill()];
    configuration_clean(a);
    a.yaw_input = 0.0f;
    if (a.target < 0 || a.target >= ENTITY_SLOTS) return;
    const auto& w = world_tables;
    const auto& tp = w.entity_position[a.target];
    const float* tv = w.entity_velocity[a.target];
    double aim_north = tp.north, aim_east = tp.east;

    if (!a.target_turning) {
        float ca = a.target_aspect_cos, sa = a.target_aspect_sin, rh = a.target_horizontal_range;
        float vt = horizontal_speed(a.target), v = a.true_airspeed;
        // q = sin(a - θ), for the target's aspect angle a and the skill's stern angle θ. The law
        // of sines on the triangle of us, target and aim point gives t, the target's time to the
        // point, and d, our distance to it. Example: a = 90 deg, row 1, rh = 10000 and vt = 600
        // give q = 0.766, t ≈ 14.0 s and d ≈ 13055. At v = 800 we cover 11190 < d, so we aim at
        // the target's position 14 s ahead.
        float q = sa * skill.stern_cos - ca * skill.stern_sin;
        // The huge t makes the test below fail when no triangle exists.
        float t = 1e15f, d = 0.0f;
        if (vt > 0.0f && q > 0.0f) {
            t = rh * skill.stern_sin / (vt * q);
            d = rh * sa / q;
        }
        if (q > 0.0f && v * t < d) {
            aim_north = tp.north + t * tv[0];
            aim_east = tp.east + t * tv[1];
        } else if (rh > 1.0f) {
            // Otherwise the aim follows a collision course. u is the target's speed along the line
            // of sight, positive when receding, and t2 = rh / (root - u) solves |offset + target
            // velocity·t| = v·t. For example, v = 800, vt = 600 and u = 0 give root ≈ 529, so rh =
            // 10000 gives t2 ≈ 18.9 s. With no positive solution the aim stays on the target.
            float u = static_cast<float>((tv[0] * a.target_offset.north + tv[1] * a.target_offset.east) / rh);
            float disc = v * v + u * u - vt * vt;
            if (disc > 1.0f) {
                float root = math_sqrtf(disc);
                if (root - u > 1.0f) {
                    float t2 = rh / (root - u);
                    if (t2 > 1.0f) {
                        aim_north = tp.north + t2 * tv[0];
                        aim_east = tp.east + t2 * tv[1];
                    }
                }
            }
        }
    }

    // Minus down is height, so the wanted altitude is 7500 above the target, capped at the
    // ceiling.
    float wanted = std::fmin(-tp.down + INTERCEPT_HEIGHT_ABOVE, INTERCEPT_CEILING);
    float altitude_error = wanted - a.altitude;
    float e = ac_heading_error(aim_north - a.north, aim_east - a.east);
    // When the aspect cosine is under 0.5 we fly at 0.95 of the speed of sound. Otherwise we fly
    // the model's altitude-dependent maximum Mach.
    if (a.target_aspect_cos < 0.5f)
        a.speed_command = 0.95f * a.speed_of_sound;
    else
        a.speed_command = a.speed_of_sound * (m.max_mach_sea_level + m.max_mach_per_ft * a.altitude);

    // We turn for errors over 2.5 deg only while within 1000 of the wanted altitude. The load
    // factor grows with the heading error, up to what is available.
    ac_steer(std::fabs(e) > TURN_THRESHOLD && std::fabs(altitude_error) < 1000.0f, e,
             std::fmin(1.0f + m.turn_g_per_degree * std::fabs(e), a.available_load_factor), -altitude_error);
}

void ac_combat_manoeuvre() {
    ac_record& a = ac_current();
    const ac_flight_model_record& m = ac_model();
    const combat_skill& skill = SKILLS[ac_skill()];
    float now = world_tables.sim_time;
    const ac_point& aim = selected_gun(a) ? a.gun_aim_offset : a.target_offset;
    const float* b = a.body_matrix;
    // The aim offset in body axes: x along the nose, y along the right wing and z along the third
    // row. rho is the roll that puts the aim in the lift plane, and theta is its angle above the
    // nose. Each is 0 when both of its components are under 1.
    float x = static_cast<float>(b[0] * aim.north + b[1] * aim.east) + b[2] * aim.down;
    float y = static_cast<float>(b[3] * aim.north + b[4] * aim.east) + b[5] * aim.down;
    float z = static_cast<float>(b[6] * aim.north + b[7] * aim.east) + b[8] * aim.down;
    float rho = std::fabs(y) < 1.0f && std::fabs(z) < 1.0f ? 0.0f : std::atan2(y, -z) * AC_DEG;
    float theta = std::fabs(z) < 1.0f && std::fabs(x) < 1.0f ? 0.0f : std::atan2(-z, x) * AC_DEG;

    a.speed_command = a.corner_speed_true + skill.speed_offset * AC_KNOTS_TO_FPS;

    // A finished break clears, and a new one is tested only when none is active. The bank
    // direction is random, 80 deg either side of the current bank.
    if (a.break_end_time > 0.0f && now > a.break_end_time) {
        a.break_end_time = -1.0f;
        a.break_bank = 0.0f;
    } else if (a.break_end_time <= 0.0f && a.target >= 0 && a.target < ENTITY_SLOTS) {
        float difference = std::fabs(heading_degrees(ac_current_entity) - heading_degrees(a.target));
        if (a.target_range < HEAD_ON_RANGE && a.target_off_nose_cos > HEAD_ON_NOSE_COS && difference > HEAD_ON_HEADINGS) {
            a.break_end_time = now + BREAK_TIME;
            a.break_bank = random_uniform(&world_tables.random_seed) > 0.5f ? a.bank_angle - BREAK_BANK
                                                                            : a.bank_angle + BREAK_BANK;
        }
    }
    bool breaking = a.break_end_time > 0.0f;

    float height = ac_height_above_ground_table[ac_current_index];
    // The low timer runs only while we are low and not climbing out; passing the skill's limit
    // starts a climb-out. The timer resets whenever we climb out or are high, and the climb-out
    // ends above 3000.
    if (!a.climb_out && height < LOW_HEIGHT) {
        a.low_time += ac_dt;
        if (a.low_time > skill.low_time) {
            a.climb_out = 1;
            a.low_time = 0.0f;
        }
    }
    if (a.climb_out || height >= LOW_HEIGHT) a.low_time = 0.0f;
    if (height > CLIMB_OUT_END) a.climb_out = 0;

    a.yaw_input = 0.0f;
    // Roll follows a precedence: the break bank first, then level flight while climbing out, then
    // rolling onto the aim, and within 2.5 deg only yaw.
    if (breaking) {
        a.roll_input = m.roll_gain * (a.break_bank - a.bank_angle);
    } else if (a.climb_out) {
        ac_level_law();
    } else if (std::fabs(rho) > TURN_THRESHOLD) {
        a.roll_input = m.roll_gain * rho;
    } else {
        a.yaw_input = -m.yaw_per_heading_error * rho;
        a.roll_input = 0.0f;
    }

    // For example, path_gain 0.01, theta 20 and g_limit 5 give 1.75 g. The skill limit caps the
    // value first, then the available load factor. The -1.5 floor applies only when the available
    // cap did not.
    float n;
    if (breaking) n = skill.g_limit;
    else if (a.climb_out) n = CLIMB_OUT_G;
    else n = 1.0f + 0.75f * m.path_gain * theta * skill.g_limit;
    n = std::fmin(n, skill.g_limit);
    if (n > a.available_load_factor) n = a.available_load_factor;
    else n = std::fmax(n, -1.5f);

    // Below corner speed, pitch goes through the angle of attack. Its limit rises linearly from
    // low_speed_aoa_limit at 200 kn under corner speed to aoa_break[2] at corner speed. At a
    // corner speed of 400 and 350 kn, the limit is three quarters of the way.
    if (a.ias_knots < a.corner_speed) {
        float low = a.corner_speed - 200.0f;
        float limit;
        if (a.ias_knots <= low) limit = m.low_speed_aoa_limit;
        else limit = m.low_speed_aoa_limit + (a.ias_knots - low) * (m.aoa_break[2] - m.low_speed_aoa_limit) / 200.0f;
        float alpha = std::fmin(ac_aoa_for_load_factor(n), limit);
        a.pitch_input = (alpha - a.trim_aoa) / m.aoa_per_input;
    } else {
        a.pitch_input = (n - 1.0f) / m.g_per_input;
    }
    configuration_clean(a);

    // Looks 5 s ahead along the velocity: the altitude after 5 s of descent, minus the ground
    // height there.
    double ahead_north = a.north + 5.0 * a.vel_north, ahead_east = a.east + 5.0 * a.vel_east;
    float ahead_height = a.altitude - 5.0f * a.vel_down - terrain_ground_height(ahead_north, ahead_east);
    if (height < TERRAIN_WARNING || ahead_height < TERRAIN_WARNING) {
        float e = ac_heading_error(aim.north, aim.east);
        // Banks toward the aim at acos(1/n) less 10 deg. At acos(1/n) the load factor just holds 1
        // g vertical, and the 10 deg margin makes the aircraft climb; n = 2 gives 50 deg. This
        // overrides the roll chosen above.
        float bank = n > 1.0f ? std::acos(1.0f / n) * AC_DEG - 10.0f : 0.0f;
        if (e < 0.0f) bank = -bank;
        a.roll_input = m.roll_gain * (bank - a.bank_angle);
    }
}

void ac_combat_attack() {
    ac_record& a = ac_current();
    const ac_flight_model_record& m = ac_model();
    configuration_clean(a);
    a.yaw_input = 0.0f;
    if (a.target < 0 || a.target >= ENTITY_SLOTS) return;

    // The slots of other aircraft in phase 3 on the same target are marked. Each frame this
    // aircraft takes the lowest free slot, or the last slot when all are taken.
    bool used[AC_MAX_AIRCRAFT] = {};
    for (int k = 0; k < ac_list.count; ++k) {
        if (k == ac_current_index) continue;
        const ac_record& o = ac_records[k];
        if (o.target == a.target && o.control_mode == AC_CONTROL_TACTICAL && o.tactical_mode == AC_TACTICAL_AIR_COMBAT &&
            o.combat_phase == 3 && o.attack_slot >= 0 && o.attack_slot < AC_MAX_AIRCRAFT)
            used[o.attack_slot] = true;
    }
    a.attack_slot = -1;
    for (int s = 0; s < AC_MAX_AIRCRAFT && a.attack_slot < 0; ++s)
        if (!used[s]) a.attack_slot = s;
    if (a.attack_slot < 0) a.attack_slot = AC_MAX_AIRCRAFT - 1;

    float ahead, right, below;
    // The station offsets lie in the target's heading frame. Slot 0 sits 500 behind, or, for store
    // kinds up to the gun with a station selected, 1.1 times that station's minimum launch range
    // behind but never closer than 300. Slots 1 and 2 flank 750 behind, 325 right or left and 250
    // above. Slot 3 and higher sit farther out.
    switch (a.attack_slot) {
    case 0: {
        ahead = -500.0f;
        const ac_store_record& store = ac_store_table[a.selected_store < AC_STORE_TYPES ? a.selected_store : 0];
        if (store.store_kind <= AC_STORE_GUN && a.selected_station >= 0 && a.selected_station < AC_STATIONS) {
            float range = a.stations[a.selected_station].min_launch_range;
            ahead = range <= 300.0f ? -300.0f : -1.1f * range;
        }
        right = 0.0f;
        below = selected_gun(a) ? a.gun_aim_offset.down : -50.0f;
        break;
    }
    case 1: ahead = -750.0f; right = 325.0f; below = -250.0f; break;
    case 2: ahead = -750.0f; right = -325.0f; below = -250.0f; break;
    case 3: ahead = -1500.0f; right = -750.0f; below = -500.0f; break;
    default: ahead = -1500.0f; right = 750.0f; below = -500.0f; break;
    }
    float f = 1.0f;
    if (a.target_range < CLOSE_RANGE) {
        below = -500.0f;
        f = 0.5f;
    }
    const auto& w = world_tables;
    const auto& tp = w.entity_position[a.target];
    const float* tv = w.entity_velocity[a.target];
    float h = w.entity_attitude[a.target][0];
    // The heading h rotates the offsets into north and east, and then 6 s of target velocity leads
    // the station.
    double north = tp.north + ahead * std::cos(h) - right * std::sin(h) + STATION_LEAD * tv[0];
    double east = tp.east + ahead * std::sin(h) + right * std::cos(h) + STATION_LEAD * tv[1];
    float down = tp.down + below;

    double dn = north - a.north, de = east - a.east;
    float d = static_cast<float>(std::sqrt(dn * dn + de * de));
    float e = ac_heading_error(dn, de);
    // The speed command covers the gap in 6 s, capped at 1.1, 1.25 or 1.5 times the target's speed
    // as range grows. Example: a gap of 1200, a range of 5000 and a target speed of 700 give
    // min(200, 875) = 200.
    float factor = a.target_range < 3000.0f ? 1.1f : a.target_range < 10000.0f ? 1.25f : 1.5f;
    a.speed_command = std::fmin(d / STATION_LEAD, factor * a.target_speed) * f;
    // This turns harder than the intercept, at 1.5 times the g per degree. The last argument is
    // the height error to the station.
    ac_steer(std::fabs(e) > TURN_THRESHOLD, e,
             std::fmin(1.0f + 1.5f * m.turn_g_per_degree * std::fabs(e), a.available_load_factor), down - a.down);
}

// Writes the aim point as an offset from this aircraft. With no usable target, or a range under 1,
// it is the target offset unchanged.
void ac_gun_solution(double* north, double* east, float* down) {
    const ac_record& a = ac_current();
    const ac_point& r = a.target_offset;
    float range = a.target_range;
    if (range <= 1.0f || a.target < 0 || a.target >= ENTITY_SLOTS) {
        *north = r.north;
        *east = r.east;
        *down = r.down;
        return;
    }
    const float* v = world_tables.entity_velocity[a.target];
    float b = a.true_airspeed + BULLET_SPEED;
    // u is the target's speed along the line of sight, positive when receding. t solves |offset +
    // velocity·t| = bullet speed·t.
    float u = static_cast<float>((v[0] * r.north + v[1] * r.east) + v[2] * r.down) / range;
    float v2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    float c = math_sqrtf(b * b - v2 + u * u);
    // A target the bullets can barely catch is given the longest lead the sight allows.
    float t = c - u > 1.0f ? range / (c - u) : MAX_LEAD_TIME;

    double n = r.north + v[0] * t, e = r.east + v[1] * t;
    // The gravity drop of 16.087 t², half of 32.174 ft/s² times t², raises the aim point, capped
    // at 100.
    float d = r.down + v[2] * t - std::fmin(16.087f * t * t, MAX_DROP);

    // The ownship's acceleration is rotated from body to world axes with the transposed attitude
    // matrix. Gravity is added on the down axis for both aircraft cases, and other classes get no
    // acceleration.
    float accel[3] = {0.0f, 0.0f, 0.0f};
    uint8_t cls = world_tables.entity_class[a.target];
    if (cls == ENTITY_OWNSHIP) {
        const float* m = os_public.os_attitude_matrix;
        const float* ab = os_public.os_body_accel;
        for (int i = 0; i < 3; ++i) accel[i] = ab[0] * m[i] + ab[1] * m[3 + i] + ab[2] * m[6 + i];
        accel[2] += AC_G;
    } else if (cls == ENTITY_AIRCRAFT) {
        int k = ac_record_index_of(a.target);
        if (k >= 0)
            for (int i = 0; i < 3; ++i) accel[i] = ac_world_accel_table[k][i];
        accel[2] += AC_G;
    }
    // The acceleration term uses t clamped to 0..2, while the velocity term uses the full t; t = 3
    // gives half_t2 = 2.
    float tc = std::clamp(t, 0.0f, MAX_LEAD_TIME);
    float half_t2 = 0.5f * tc * tc;
    *north = n + accel[0] * half_t2;
    *east = e + accel[1] * half_t2;
    *down = d + accel[2] * half_t2;
}
