// Missile flight: the per-frame update of the list, the flight step with its guidance law and
// intercept, and the reports at the end of a flight.
#include "forces/msl.h"

#include "forces/ac.h"
#include "forces/weapon_hits.h"
#include "frame/error.h"
#include "frame/random.h"
#include "sim/atmos.h"
#include "sim/bkp.h"
#include "sim/msg.h"
#include "sim/os_public.h"
#include "sim/te.h"
#include "sim/terrain.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float MSL_G = 32.174f;
constexpr float SPIN_RATE = 2.0f;        // rad/s of the infrared missile's roll
// Upper bound in seconds on the lead time used to aim ahead of the target.
constexpr float MAX_LEAD_TIME = 10.0f;
constexpr float DECOY_REACH = 500.0f;    // ft within which a decoyed intercept still harms
// The miss distance reported for MSL_NO_SOLUTION.
constexpr float NO_TARGET_DISTANCE = 1000000.0f;
// The realism slot index passed to weapon_realism_index.
constexpr int REALISM_OWN_WEAPONS = 10;
constexpr uint32_t SKP_MSG_SHOT_REPORT = 2;

// The states whose first change is a miss the scorekeeper hears about.
bool reported_miss(uint8_t state) {
    // States not listed, such as MSL_INTERCEPT or MSL_LOST_SUPPORT, send no miss report through
    // msl_update.
    switch (state) {
    case MSL_OUTSIDE_CONE:
    case MSL_TOO_SLOW:
    case MSL_CLOSING_TOO_SLOWLY:
    case MSL_TIMED_OUT:
    case MSL_UNARMED_INTERCEPT:
    case MSL_NO_SOLUTION:
    case MSL_GROUND:
    case MSL_NO_TONE:
    case MSL_JAMMED:
    case MSL_SILENT_SITE:
        return true;
    default:
        return false;
    }
}

// The own AIM_120's acquisition range by the target's flight-model class.
float acquisition_range(int32_t target) {
    // Non-aircraft targets and unknown classes use 57722 ft.
    float a = 57722.0f;
    int k = ac_record_index_of(target);
    if (k >= 0 && k < AC_MAX_AIRCRAFT) {
        static constexpr float BY_CLASS[AC_CLASSES] = {46177.6f, 46177.6f, 57722.0f, 80810.8f};
        uint8_t cls = ac_class_table[k];
        if (cls < AC_CLASSES) a = BY_CLASS[cls];
    }
    int level = weapon_realism_index(REALISM_OWN_WEAPONS);
    // Level 0 multiplies by 1.6667 and level 1 by 1.3333; other levels leave the range as it is.
    // Class 3 at level 0 becomes about 134687 ft.
    if (level == 0) a *= 1.6667f;
    if (level == 1) a *= 1.3333f;
    return a;
}

// Whether the current radar mode still supports an AIM_120 launched in `launch_mode`.
bool radar_supports(uint8_t launch_mode, int32_t target) {
    const radar_record& radar = os_public.radar;
    bool listed = false;
    // The count is clamped so a bad value never reads past the contacts array.
    int n = std::clamp(radar.contact_count, 0, RADAR_CONTACTS_MAX);
    for (int i = 0; i < n; ++i)
        if (radar.contacts[i].entity == target) listed = true;
    // The target must still be a radar contact; otherwise support is lost whatever the mode.
    if (!listed) return false;
    uint8_t now = radar.radar_mode;
    switch (launch_mode) {
    case 2:   // TWS
        return now == 2 || now == 5;
    case 3:   // SAM
    case 4:   // STT
        return now == 3 || now == 4;
    case 5:   // ACM
        return now >= 2 && now <= 5;
    default:
        return false;
    }
}

// A surface-to-air radar missile (kinds 8 and 9) is guided by its site's radar: once the site no
// longer stands nothing guides it, and it must not home on with nobody to warn of it.
bool lost_its_site(const msl_record& r) {
    if (r.kind != 8 && r.kind != 9) return false;
    // A launcher slot out of range counts as lost; otherwise only state 1 counts as standing.
    if (r.launcher < 0 || r.launcher >= ENTITY_SLOTS) return true;
    return world_tables.entity_state[r.launcher] != 1;
}

// The vulnerability factor a missile's entity type reads: 200-206 read 0-6, 300-302 read 12-14.
int vulnerability_factor(int32_t entity_type) {
    if (entity_type >= 200 && entity_type <= 206) return entity_type - 200;
    if (entity_type >= 300 && entity_type <= 302) return entity_type - 300 + 12;
    return -1;
}

void intercept(entity_position_record& position, const entity_position_record& target_position, float velocity[3],
               msl_record& r, float range, float cosine, float speed, float* lead_time_out) {
    const msl_type_record& type = msl_type_table[static_cast<size_t>(r.type)];
    // t = R × cos / speed is the time along the present velocity to the point abeam the aim point.
    // The missile is moved there, and t is reported as the lead time.
    float t = speed > 1.0f ? range * cosine / speed : 0.0f;
    *lead_time_out = t;
    position.north += static_cast<double>(velocity[0] * t);
    position.east += static_cast<double>(velocity[1] * t);
    position.down += velocity[2] * t;
    // end_state keeps the state the missile was in, so a decoyed, lost-support or site-stopped
    // intercept carries that state into the kill probability below and into the reports.
    r.end_state = r.guidance_state == MSL_GUIDED ? static_cast<uint8_t>(MSL_INTERCEPT) : r.guidance_state;
    r.guidance_state = MSL_INTERCEPT;
    ++r.state_changes;

    const float column[3] = {type.pk_high, type.pk_mid, type.pk_low};
    // The probability column is chosen by the launcher's damage column, and the target's
    // vulnerability then scales it.
    float p = column[weapon_damage_column(r.launcher)];
    if (r.kind != 0) {
        int factor = vulnerability_factor(msl_entity_type(r.kind));
        if (factor >= 0) p *= weapon_vulnerability(r.target, factor);
    }
    float f = 1.0f;
    if (r.end_state == MSL_DECOYED) {
        float d = static_cast<float>(msl_distance(position, target_position));
        // At 200 ft from the true target: (1 − 0.4) × 0.5 = 0.3; beyond 500 ft the factor is zero.
        f = d > DECOY_REACH ? 0.0f : (1.0f - d / DECOY_REACH) * 0.5f;
    } else if (r.end_state == MSL_LOST_SUPPORT || r.end_state == MSL_SITE_STOPPED) {
        f = 0.5f;
    } else if (r.kind != 0 && r.target == 0 && os_public.hud.load_factor > 3.5f && std::fabs(os_public.os_roll_rate) > 45.0f) {
        // A hard break at the last moment may defeat the missile; the prediction never draws.
        float u = random_uniform(&world_tables.random_seed);
        // A draw above 0.5 gives f = 1 − u, below 0.5, so a defeated missile keeps a reduced
        // chance rather than none.
        if (u > 0.5f) {
            f = 1.0f - u;
            r.end_state = MSL_DEFEATED;
        }
    }
    r.kill_probability = std::min(1.0f, p * f);
}

}  // namespace

void msl_step_flight(entity_position_record& position, const entity_position_record& target_position, float velocity[3],
                     const float target_velocity[3], float* heading_out, float* pitch_out, float* roll_inout,
                     msl_record& r, float dt, uint8_t* motor_phase_out, float* lead_time_out) {
    // A type index out of range falls back to row 0.
    const msl_type_record& type = msl_type_table[static_cast<size_t>(r.type >= 0 && r.type <= MSL_NUM_KINDS ? r.type : 0)];
    const float t = r.flight_time;

    // Boost values apply until boost_end, sustain values until sustain_end, then empty mass with
    // no thrust. The phase is 1 while thrusting and 0 after burnout, and is forced to 2 before
    // launch_phase.
    float mass = type.mass_boost, thrust = type.thrust_boost;
    uint8_t phase = 1;
    if (t > type.sustain_end) {
        mass = type.mass_empty;
        thrust = 0.0f;
        phase = 0;
    } else if (t > type.boost_end) {
        mass = type.mass_sustain;
        thrust = type.thrust_sustain;
    }
    if (t < type.launch_phase) phase = 2;
    *motor_phase_out = phase;
    *lead_time_out = 0.0f;

    // The ground test comes first: a missile at or below the terrain is pinned to it and marked
    // MSL_GROUND, without moving or advancing flight_time.
    float ground = terrain_ground_height(position.north, position.east);
    if (position.down > -ground) {
        position.down = -ground;
        r.guidance_state = MSL_GROUND;
        ++r.state_changes;
        return;
    }

    float v = std::sqrt(velocity[0] * velocity[0] + velocity[1] * velocity[1] + velocity[2] * velocity[2]);
    float mach = 0.0f, rho = 0.0f, q = 0.0f;
    atmos_air_data(v, -position.down, &mach, &rho, &q);
    // The drag term has three bands: subsonic up to Mach 1.0, transonic from 1.0 to 1.2, and above
    // 1.2 rising linearly from drag_supersonic. It never drops below drag_min.
    float term = type.drag_subsonic;
    if (mach > 1.2f)
        term = type.drag_slope * (mach - 1.2f) + type.drag_supersonic;
    else if (mach > 1.0f)
        term = type.drag_transonic;
    term = std::max(term, type.drag_min);
    float drag = term * rho * v * v;
    // Euler step at the current mass; a mass of zero leaves the speed unchanged.
    float speed = mass > 0.0f ? v + (thrust - drag) * dt / mass : v;
    // A drag step longer than the speed it removes would turn the missile round.
    if (!(speed > 0.0f)) speed = 0.0f;

    // Only these three states steer; MSL_LOST_SUPPORT and the end states fly ballistic.
    bool guided = r.guidance_state == MSL_GUIDED || r.guidance_state == MSL_DECOYED || r.guidance_state == MSL_SITE_STOPPED;
    double dn = 0.0, de = 0.0, dd = 0.0, range = 0.0;
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    const float* aim_velocity = target_velocity;
    double aim_n = target_position.north, aim_e = target_position.east, aim_d = target_position.down;
    if (guided) {
        // A decoyed missile aims at the stored decoy point, treated as stationary.
        if (r.guidance_state == MSL_DECOYED) {
            aim_n = r.decoy_north;
            aim_e = r.decoy_east;
            aim_d = r.decoy_down;
            aim_velocity = zero;
        }
        dn = aim_n - position.north;
        de = aim_e - position.east;
        dd = aim_d - position.down;
        range = std::sqrt(dn * dn + de * de + dd * dd);

        // Applies to an ownship kind-2 missile before seeker activation. Inside acquisition range
        // the seeker turns on for good; outside it the radar must still support the launch mode,
        // or guidance is lost this frame.
        if (r.kind == 2 && r.launcher == 0 && !r.seeker_active && r.guidance_state != MSL_LOST_SUPPORT) {
            if (range < acquisition_range(r.target))
                r.seeker_active = 1;
            else if (!radar_supports(r.launch_radar_mode, r.target)) {
                r.guidance_state = r.end_state = MSL_LOST_SUPPORT;
                guided = false;
            }
        }
        // Checked only while MSL_GUIDED, so a decoyed or site-stopped missile keeps steering.
        if (r.guidance_state == MSL_GUIDED && lost_its_site(r)) {
            r.guidance_state = r.end_state = MSL_LOST_SUPPORT;
            guided = false;
        }
    }

    // Unguided flight keeps its direction at the new speed and adds gravity; range counts down but
    // never below 1.
    if (!guided) {
        if (v > 0.0f)
            for (int i = 0; i < 3; ++i) velocity[i] *= speed / v;
        velocity[2] += MSL_G * dt;
        r.range = std::max(1.0f, r.range - dt * speed);
    } else {
        const float R = static_cast<float>(range);
        float rel[3] = {aim_velocity[0] - velocity[0], aim_velocity[1] - velocity[1], aim_velocity[2] - velocity[2]};
        // c is the closing speed along the line of sight, positive while closing: R 10000 ft at
        // 2000 ft/s gives time_to_go 5 s. Below 1 ft/s of closing, time_to_go is set beyond
        // max_flight_time.
        float c = R > 1.0f ? -static_cast<float>((rel[0] * dn + rel[1] * de + rel[2] * dd) / range) : 0.0f;
        r.time_to_go = std::fabs(c) > 1.0f ? R / c : type.max_flight_time + 5.0f;
        r.range = R;
        float lead = r.time_to_go - dt;
        // A negative time_to_go (opening) leads by arming_time instead; any lead is capped at
        // MAX_LEAD_TIME.
        if (lead < 0.0f) lead = type.arming_time;
        lead = std::min(lead, MAX_LEAD_TIME);
        double pn = aim_n + aim_velocity[0] * lead, pe = aim_e + aim_velocity[1] * lead, pd = aim_d + aim_velocity[2] * lead;
        // During arming the aim blends from the launch aim point to the lead point: at half of
        // arming_time it is halfway between them.
        float k = type.arming_time > 0.0f ? r.flight_time / type.arming_time : 1.0f;
        if (k < 1.0f) {
            pn = (1.0f - k) * r.aim_north + k * pn;
            pe = (1.0f - k) * r.aim_east + k * pe;
            pd = (1.0f - k) * r.aim_down + k * pd;
        }
        double ln = pn - position.north, le = pe - position.east, ld = pd - position.down;
        double lead_distance = std::sqrt(ln * ln + le * le + ld * ld);
        // The velocity points straight at the blended point at the new speed, with no turn limit;
        // within 1 ft the old direction is kept.
        if (lead_distance > 1.0) {
            velocity[0] = static_cast<float>(ln / lead_distance) * speed;
            velocity[1] = static_cast<float>(le / lead_distance) * speed;
            velocity[2] = static_cast<float>(ld / lead_distance) * speed;
        }
        float vn = std::sqrt(velocity[0] * velocity[0] + velocity[1] * velocity[1] + velocity[2] * velocity[2]);
        float cosine = 1.0f;
        if (R > 1.0f && vn > 0.0f)
            cosine = static_cast<float>((velocity[0] * dn + velocity[1] * de + velocity[2] * dd) / (range * vn));

        uint8_t next = r.guidance_state;
        // The checks run in order and the first match wins; the cone test is skipped once
        // time_to_go is under 0.5 s.
        if (r.time_to_go >= 0.5f && cosine < type.seeker_cos)
            next = MSL_OUTSIDE_CONE;
        else if (phase == 0 && speed < type.min_speed)
            next = MSL_TOO_SLOW;
        else if (t > type.sustain_end && c < type.min_closing)
            next = MSL_CLOSING_TOO_SLOWLY;
        else if (t > type.max_flight_time)
            next = MSL_TIMED_OUT;
        else if ((r.time_to_go < 2.0f * dt || r.time_to_go < 0.5f) && c > type.min_closing) {
            if (t < type.arming_time) {
                next = MSL_UNARMED_INTERCEPT;
            } else {
                intercept(position, target_position, velocity, r, R, cosine, speed, lead_time_out);
                return;
            }
        }
        // state_changes counts state changes; msl_update reports a miss on the first one.
        if (next != r.guidance_state) {
            r.guidance_state = next;
            ++r.state_changes;
        }
        *lead_time_out = lead;
    }

    // flight_time advances only after the motor and guidance have used the previous value.
    r.flight_time += dt;
    position.north += static_cast<double>(velocity[0] * dt);
    position.east += static_cast<double>(velocity[1] * dt);
    position.down += velocity[2] * dt;
    // The heading updates only when either horizontal velocity component exceeds 1 ft/s, so a
    // vertical missile keeps its last heading.
    if (std::fabs(velocity[0]) > 1.0f || std::fabs(velocity[1]) > 1.0f) *heading_out = std::atan2(velocity[1], velocity[0]);
    // Dividing by max(speed, |vz|) keeps the ratio within [−1, 1], even after gravity has made
    // |vz| exceed the scalar speed.
    if (speed > 1.0f) *pitch_out = std::asin(std::clamp(-velocity[2] / std::max(speed, std::fabs(velocity[2])), -1.0f, 1.0f));
    // Kind 1 spins at SPIN_RATE, air-launched missiles roll toward level, and any other missile is
    // held at zero roll.
    uint8_t launcher_class = r.launcher >= 0 && r.launcher < ENTITY_SLOTS ? world_tables.entity_class[r.launcher] : 0;
    if (r.kind == 1) {
        *roll_inout = weapon_wrap_pi(*roll_inout + SPIN_RATE * dt);
    } else if (launcher_class == ENTITY_OWNSHIP || launcher_class == ENTITY_AIRCRAFT) {
        *roll_inout = weapon_level_roll(*roll_inout, dt);
    } else {
        *roll_inout = 0.0f;
    }
}

void msl_update() {
    world_tables_record& w = world_tables;
    // Reset each frame; it ends as the largest range / closing_estimate among the ownship's
    // missiles, or −1 when none qualify.
    msl_time_to_impact = -1.0f;
    for (int i = 0; i < msl_list.count && i < MSL_MAX_IN_FLIGHT; ++i) {
        int32_t m = msl_list.entity[i];
        msl_record& r = msl_records[msl_index_table[m]];
        // Ended missiles wait for their next-frame removal and are not stepped again.
        if (r.ended) continue;
        float lead = 0.0f;
        float* att = w.entity_attitude[m];
        // The target's position and velocity are read as the aim; the missile's position,
        // velocity, attitude and motor phase are written in place.
        msl_step_flight(w.entity_position[m], w.entity_position[r.target], w.entity_velocity[m], w.entity_velocity[r.target],
                        &att[0], &att[1], &att[2], r, w.sim_dt, &msl_motor_phase_table[m], &lead);

        msl_attitude_rows(att[0], att[1], msl_list.attitude[i]);

        // Counts only ownship missiles closing at over 1 ft/s with more than 5 ft to go.
        if (r.launcher == 0 && r.closing_estimate > 1.0f && r.range > 5.0f) {
            float t = r.range / r.closing_estimate;
            if (t > msl_time_to_impact) msl_time_to_impact = t;
        }
        msl_list.guidance_state[i] = r.guidance_state;
        const uint8_t value_kind = w.entity_class[m] == ENTITY_BOMB ? 2 : 0;
        const float miss = static_cast<float>(msl_distance(w.entity_position[m], w.entity_position[r.target]));

        // The hit message carries kill_probability as its value. ended stops further steps until
        // the removal posted for the next frame arrives.
        if (r.guidance_state == MSL_INTERCEPT) {
            const int32_t shown[2] = {m, r.target};
            msg_post(MODULE_VO, VO_MSG_WEAPON_END, MSG_NOW, shown, sizeof shown);
            hit_message hit{};
            hit.entity_hit = r.target;
            hit.aimed_at = r.target;
            hit.shooter = r.launcher;
            hit.hit_kind = value_kind;
            hit.weapon_entity = m;
            hit.value = r.kill_probability;
            hit.cause_code = r.end_state;
            hit.flight_time = r.flight_time;
            hit.miss_distance = miss;
            weapon_send_hit(hit);
            r.ended = 1;
            msg_post(MODULE_MSL, MSL_MSG_REMOVE, MSG_NEXT_FRAME, &m, sizeof m);
        }
        // A first state change into a miss state reports once, and setting 2 blocks repeats.
        // Because this runs before the end block, a missile that grounds or times out still
        // reports in its last frame.
        if (r.state_changes == 1 && reported_miss(r.guidance_state)) {
            r.state_changes = 2;
            ac_shot_result report{};
            report.result = value_kind;
            report.weapon_entity = m;
            report.cause_code = r.end_state != 0 ? r.end_state : r.guidance_state;
            report.value = r.kill_probability;
            report.flight_time = r.flight_time;
            report.miss_distance = report.cause_code == MSL_NO_SOLUTION ? NO_TARGET_DISTANCE : miss;
            msg_post(MODULE_SKP, SKP_MSG_SHOT_REPORT, MSG_NOW, &report, sizeof report);
        }
        // These three states end the flight without a hit; the WEAPON_END notice then names −1 as
        // the target.
        if (r.guidance_state == MSL_GROUND || r.guidance_state == MSL_TIMED_OUT ||
            r.guidance_state == MSL_UNARMED_INTERCEPT) {
            r.ended = 1;
            msg_post(MODULE_MSL, MSL_MSG_REMOVE, MSG_NEXT_FRAME, &m, sizeof m);
            const int32_t shown[2] = {m, -1};
            msg_post(MODULE_VO, VO_MSG_WEAPON_END, MSG_NOW, shown, sizeof shown);
        }
    }
}

void msl_attitude_rows(float heading, float pitch, float rows[3][3]) {
    float ch = std::cos(heading), sh = std::sin(heading), cp = std::cos(pitch), sp = std::sin(pitch);
    // Row-major: the nose row's down component is −sin(pitch) because down is positive, the second
    // row is the horizontal right axis, and the third is the body down axis.
    const float m[3][3] = {{ch * cp, sh * cp, -sp}, {-sh, ch, 0.0f}, {ch * sp, sh * sp, cp}};
    std::memcpy(rows, m, sizeof m);
}

void msl_aim_ahead(msl_record& r, const entity_position_record& position, const float velocity[3]) {
    float speed = std::sqrt(velocity[0] * velocity[0] + velocity[1] * velocity[1] + velocity[2] * velocity[2]);
    r.aim_north = position.north;
    r.aim_east = position.east;
    r.aim_down = position.down;
    if (speed > 1.0f) {
        // The aim point lies range ft along the unit velocity; msl_step_flight blends from it
        // toward the lead point during arming.
        r.aim_north += velocity[0] / speed * r.range;
        r.aim_east += velocity[1] / speed * r.range;
        r.aim_down += velocity[2] / speed * r.range;
    }
}
