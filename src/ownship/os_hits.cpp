// Hits and collisions: the hull's wear, destruction, the shot report to the scorekeeper, and
// the systems a hit or a crash fails, all of them or those facing the hit.
#include "ownship/fm.h"
#include "ownship/os.h"
#include "ownship/os_internal.h"
#include "ownship/systems.h"

#include "forces/ac.h"
#include "frame/error.h"
#include "frame/random.h"
#include "frame/settings.h"
#include "sim/bkp.h"
#include "sim/msg.h"
#include "sim/te.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int REALISM_SYSTEM_DAMAGE = 5;
constexpr uint8_t CAUSE_DESTROYED = 16;
constexpr uint8_t CAUSE_ALREADY_GONE = 17;
// Example: a draw of 0.5 fails the system 3 s after the hit.
constexpr float FAILURE_DELAY = 6.0f;   // s: a failing system goes within r x this
constexpr float BUMP_DISTANCE = 25.0f;  // ft the aircraft is pushed back
constexpr float HARD_COLLISION_SPEED = 30.0f;
constexpr uint32_t AO_MSG_BUMP = 34;

float draw() { return random_uniform(&world_tables.random_seed); }

failure_row& row(int r) { return os_internal.failures.failure_table[r]; }

// A negative failure time marks a system still working.
bool working(int r) { return row(r).failure_time < 0.0f; }

void fail(int r, float draw_value) { row(r).failure_time = world_tables.sim_time + FAILURE_DELAY * draw_value; }

// Core systems each fail within the delay, and the engine goes to state 4 at once. The others fail
// on draws above one half, so their delays fall between 3 and 6 s. The jammer counts only when its
// pod is carried.
void lethal_failures() {
    for (int r : {FAIL_AP, FAIL_ENG, FAIL_FUL, FAIL_FCS, FAIL_WPN}) {
        if (!working(r)) continue;
        fail(r, draw());
        if (r == FAIL_ENG) os_internal.engine.os_engine_state = 4;
    }
    for (int r : {FAIL_SPB, FAIL_ECM, FAIL_EXP, FAIL_LGR, FAIL_GUN, FAIL_IFF, FAIL_ILS, FAIL_OXG, FAIL_RDR, FAIL_RWR}) {
        if (!working(r) || (r == FAIL_ECM && !os_internal.selection.ecm_pod_carried)) continue;
        float d = draw();
        if (d > 0.5f) fail(r, d);
    }
}

bool valid_slot(int32_t s) { return s >= 0 && s < ENTITY_SLOTS; }

void hit_zone_failures(const hit_message& hit) {
    const world_tables_record& w = world_tables;
    entity_position_record origin{};
    // Kind 1 takes the shooter's position as the source, and the others take the weapon's. For
    // kind 0 the weapon is stepped back five seconds along its velocity.
    if (hit.hit_kind == 1) {
        if (!valid_slot(hit.shooter)) return;
        origin = w.entity_position[hit.shooter];
    } else {
        if (!valid_slot(hit.weapon_entity)) return;
        origin = w.entity_position[hit.weapon_entity];
        if (hit.hit_kind == 0) {
            // Where the missile was five seconds before it arrived.
            const float* v = w.entity_velocity[hit.weapon_entity];
            origin.north -= 5.0 * v[0];
            origin.east -= 5.0 * v[1];
            origin.down -= 5.0f * v[2];
        }
    }
    const entity_position_record& own = w.entity_position[0];
    const double d[3] = {origin.north - own.north, origin.east - own.east, static_cast<double>(origin.down) - own.down};
    const float* B = os_internal.flight.body_matrix;
    // The offset is turned into body axes. Azimuth is the angle off the nose, from 0 to 180 with
    // no left or right, and elevation is negative for positive z. Offsets under 1 ft count as dead
    // ahead, which also keeps the divisions off zero.
    const double x = B[0] * d[0] + B[1] * d[1] + B[2] * d[2];
    const double y = B[3] * d[0] + B[4] * d[1] + B[5] * d[2];
    const double z = B[6] * d[0] + B[7] * d[1] + B[8] * d[2];
    const double H = std::sqrt(x * x + y * y);
    const double R = std::sqrt(x * x + y * y + z * z);
    const float azimuth = static_cast<float>(std::acos(H > 1.0 ? std::clamp(x / H, -1.0, 1.0) : 1.0) * OS_DEG);
    float elevation = static_cast<float>(std::acos(R > 1.0 ? std::min(H / R, 1.0) : 1.0) * OS_DEG);
    if (z > 0.0) elevation = -elevation;

    // A working row fails when the source lies inside its angle window and the draw is below
    // hit_factor times damage. Example: factor 0.8 and damage 0.5 need a draw under 0.4.
    for (int r = 0; r < FAILURE_ROWS; ++r) {
        if (!working(r) || (r == FAIL_ECM && !os_internal.selection.ecm_pod_carried)) continue;
        const failure_row& f = row(r);
        float d_r = draw();
        if (f.hit_azimuth_min < azimuth && azimuth < f.hit_azimuth_max && f.hit_elevation_min < elevation &&
            elevation < f.hit_elevation_max && d_r < f.hit_factor * hit.value) {
            fail(r, d_r);
            if (r == FAIL_ENG) {
                float s = draw();
                os_internal.engine.os_engine_state = s < 0.5f ? 2 : s < 0.9f ? 1 : s < 0.95f ? 3 : 4;
            }
        }
    }
}

// Destroys the ownship when the crash option allows; a wreck already gone stays gone.
void destroy_when_allowed() {
    if (settings_block.realism_options[REALISM_CRASHES] == 1 && world_tables.entity_state[0] != 0)
        world_tables.entity_state[0] = 2;
}

}  // namespace

void os_hit(const void* payload) {
    hit_message hit;
    // Copied out, so the payload needs no alignment. Hits naming a bad slot, an unknown kind or a
    // non-finite value are dropped.
    std::memcpy(&hit, payload, sizeof hit);
    if (!valid_slot(hit.entity_hit) || hit.hit_kind > 2 || !std::isfinite(hit.value)) return;
    const float damage = std::clamp(hit.value, 0.0f, 1.0f);
    hit.value = damage;
    world_tables_record& w = world_tables;
    // Read before any destruction, so a hit that destroys still reports CAUSE_DESTROYED and not
    // CAUSE_ALREADY_GONE.
    const uint8_t prior = w.entity_state[hit.entity_hit];
    // Hull wear compounds. Example: two hits of 0.3 leave 1 x 0.7 x 0.7 = 0.49.
    os_public.os_hull *= 1.0f - damage;
    uint8_t result = hit.cause_code;
    if (settings_block.realism_options[REALISM_CRASHES] == 1 && os_public.os_hull < os_public.os_hull_threshold) {
        destroy_when_allowed();
        if (hit.hit_kind != 1) result = CAUSE_DESTROYED;
    }
    // Only weapon hits of kinds other than 1, and only on the entity they were aimed at, are
    // reported to the scorekeeper.
    if (hit.hit_kind != 1 && hit.entity_hit == hit.aimed_at) {
        if (prior != 1) result = CAUSE_ALREADY_GONE;
        ac_shot_result report{};
        report.result = hit.hit_kind;
        report.weapon_entity = hit.weapon_entity;
        report.cause_code = result;
        report.value = damage;
        report.flight_time = hit.flight_time;
        report.miss_distance = hit.miss_distance;
        msg_post(MODULE_SKP, SKP_MSG_SHOT_RESULT, MSG_NOW, &report, sizeof report);
    }
    if (settings_block.realism_options[REALISM_SYSTEM_DAMAGE] == 0) return;
    // alive holds the state at the start of this frame, so a hit that has just destroyed the
    // ownship brings the lethal failures; other hits fail systems by direction.
    if (w.entity_state[0] == 2 && os_internal.flight.alive != 2)
        lethal_failures();
    else
        hit_zone_failures(hit);
}

void os_collision(const void*) {
    os_flight_state& f = os_fs();
    world_tables_record& w = world_tables;
    const bool damage_option = settings_block.realism_options[REALISM_SYSTEM_DAMAGE] != 0;
    // In the air or above 30 ft/s a collision is a crash; slower ground contact only bumps the
    // aircraft back.
    if (f.airborne || f.true_airspeed > HARD_COLLISION_SPEED) {
        destroy_when_allowed();
        msg_post(MODULE_AO, AO_MSG_CRASH, MSG_NOW, nullptr, 0);
        if (w.entity_state[0] == 2 && f.alive != 2 && damage_option) lethal_failures();
        return;
    }
    float k = 1.0f;
    // The velocity's length is the true airspeed, so k x velocity is a 25 ft step back along the
    // path. Example: 10 ft/s gives k = 2.5. At rest, a 25 ft nose-pointing velocity with k = 1
    // moves the aircraft 25 ft backwards.
    if (f.true_airspeed > 0.0f) {
        k = BUMP_DISTANCE / f.true_airspeed;
    } else {
        f.vel_north = BUMP_DISTANCE * f.cos_pitch * f.cos_heading;
        f.vel_east = BUMP_DISTANCE * f.cos_pitch * f.sin_heading;
        f.vel_down = -BUMP_DISTANCE * f.sin_pitch;
    }
    f.north -= static_cast<double>(k * f.vel_north);
    f.east -= static_cast<double>(k * f.vel_east);
    f.down -= k * f.vel_down;
    w.entity_position[0] = {f.north, f.east, f.down};
    f.vel_north = f.vel_east = f.vel_down = 0.0f;
    // The previous velocities are cleared too, so the next trapezoid step starts from rest.
    f.prev_vel_north = f.prev_vel_east = f.prev_vel_down = 0.0f;
    for (float& v : w.entity_velocity[0]) v = 0.0f;
    f.true_airspeed = 0.0f;
    msg_post(MODULE_AO, AO_MSG_BUMP, MSG_NOW, nullptr, 0);
    if (!damage_option) return;
    // A ground bump fails each of these working systems on a draw under 0.15, within under a
    // second.
    for (int r : {FAIL_AP, FAIL_GUN, FAIL_FCS, FAIL_IFF, FAIL_OXG, FAIL_RDR}) {
        if (!working(r)) continue;
        float d = draw();
        if (d < 0.15f) fail(r, d);
    }
}
