// The bombs' fall: a closed form in the time since release, so a bomb's path does not depend on
// the frame rate; and what happens where it meets the ground.
#include "forces/bmb.h"

#include "forces/ac.h"
#include "forces/msl.h"
#include "forces/weapon_hits.h"
#include "sim/bkp.h"
#include "sim/msg.h"
#include "sim/te.h"
#include "sim/terrain.h"

#include <algorithm>
#include <cmath>

namespace {

// HALF_G is half of G; the fall adds HALF_G t² to the down coordinate, so 2 s after release a bomb
// is 64.3 ft below its dragged line.
constexpr float HALF_G = 16.087f;
constexpr float G = 32.174f;
constexpr float PEAK_KT = 3.86f;   // where the dragged range stops growing
// The upper bound on any reported miss distance, and the distance reported when the bomb has no
// target.
constexpr float NO_TARGET_DISTANCE = 1000000.0f;
constexpr uint32_t SKP_MSG_SHOT_REPORT = 2;
constexpr uint8_t CAUSE_HIT = 7;
constexpr uint8_t CAUSE_UNARMED = 5;
constexpr uint8_t CAUSE_NO_TARGET = 8;
constexpr uint8_t CAUSE_MISSED = 9;

// A surface entity is class ENTITY_SURFACE_OTHER or any class from ENTITY_MOVING_UNIT through
// ENTITY_SITE_LAST; the module's target choice uses the same test.
bool surface_class(uint8_t cls) {
    return cls == ENTITY_SURFACE_OTHER || (cls >= ENTITY_MOVING_UNIT && cls <= ENTITY_SITE_LAST);
}

// Straight-line distance in ft between two entity slots; the differences are taken in double so
// large north/east coordinates keep their precision before the float result.
float distance(int32_t a, int32_t b) {
    const entity_position_record& p = world_tables.entity_position[a];
    const entity_position_record& q = world_tables.entity_position[b];
    double dn = q.north - p.north, de = q.east - p.east, dd = static_cast<double>(q.down) - p.down;
    return static_cast<float>(std::sqrt(dn * dn + de * de + dd * dd));
}

// A bomb with no target (target < 0) reports 1000000 ft, and any real distance is capped there
// too.
float target_distance(const bmb_record& r) {
    if (r.target < 0) return NO_TARGET_DISTANCE;
    return std::min(distance(r.entity, r.target), NO_TARGET_DISTANCE);
}

// Posts one shot report to the scorekeeper at once; value is 0 here because damage travels in
// blast's hit messages.
void report(const bmb_record& r, int32_t cause, float miss) {
    ac_shot_result s{};
    s.result = 2;
    s.weapon_entity = r.entity;
    s.cause_code = cause;
    s.value = 0.0f;
    s.flight_time = r.fall_time;
    s.miss_distance = miss;
    msg_post(MODULE_SKP, SKP_MSG_SHOT_REPORT, MSG_NOW, &s, sizeof s);
}

// Damages everything inside the blast; true when the bomb's own target got a message.
bool blast(const bmb_record& r) {
    const bmb_kind_record& kind = bmb_kind_table[r.kind];
    const int column = weapon_damage_column(r.releaser);
    int32_t model = world_tables.entity_vm_id[r.entity];
    // Models 207 through 211 read vulnerability factors 7 through 11 (model 209 reads 9); any
    // other model, such as a jettisoned store's, reads -1 and skips the vulnerability scaling.
    int factor = model >= 207 && model <= 211 ? 7 + (model - 207) : -1;
    bool told_target = false;
    auto hit = [&](int32_t e) {
        if (e == r.entity) return;
        float d = distance(r.entity, e);
        // The negated test also rejects a NaN distance. Damage then falls linearly from the full
        // table value at the burst to 0 at the radius: at half the radius a damage of 1.4 yields
        // 0.7.
        if (!(d < kind.blast_radius)) return;
        float value = kind.damage[column] * (1.0f - d / kind.blast_radius);
        if (factor >= 0) value *= weapon_vulnerability(e, factor);
        // Capped at 1 after the vulnerability scaling; a zero vulnerability leaves 0, and the
        // message then carries CAUSE_MISSED.
        value = std::min(value, 1.0f);
        hit_message m{};
        m.entity_hit = e;
        m.aimed_at = r.target;
        m.shooter = r.releaser;
        m.hit_kind = 2;
        m.weapon_entity = r.entity;
        m.value = value;
        m.cause_code = value > 0.0f ? CAUSE_HIT : CAUSE_MISSED;
        m.flight_time = r.fall_time;
        m.miss_distance = d;
        // Only a send that returns a non-negative result counts as having told the target.
        if (weapon_send_hit(m) >= 0 && e == r.target) told_target = true;
    };
    // Slot 0 is skipped here and taken only when it is the ownship; aircraft then come from
    // ac_list, each checked against the slot range.
    for (int32_t e = 1; e < ENTITY_SLOTS; ++e)
        if (surface_class(world_tables.entity_class[e])) hit(e);
    if (world_tables.entity_class[0] == ENTITY_OWNSHIP) hit(0);
    for (int k = 0; k < ac_list.count && k < AC_MAX_AIRCRAFT; ++k)
        if (ac_list.entity[k] > 0 && ac_list.entity[k] < ENTITY_SLOTS) hit(ac_list.entity[k]);
    return told_target;
}

void impact(bmb_record& r) {
    const int32_t b = r.entity;
    const int32_t shown[2] = {b, r.target};
    // A jettisoned store is never armed, and a bomb arms only after falling for at least its
    // kind's arming time.
    const bool armed = r.kind != BMB_JETTISONED && r.fall_time >= bmb_kind_table[r.kind].arming_time;
    if (armed) {
        // When blast returns true the target already had a hit message; otherwise one report tells
        // the scorekeeper there was no target or a miss, with the distance at impact.
        if (!blast(r)) report(r, r.target < 0 ? CAUSE_NO_TARGET : CAUSE_MISSED, target_distance(r));
        msg_post(MODULE_VO, VO_MSG_WEAPON_END, MSG_NOW, shown, sizeof shown);
        msg_post(MODULE_BMB, BMB_MSG_REMOVE, MSG_NOW, &b, sizeof b);
    } else {
        // An unarmed bomb deals no damage; a real bomb reports CAUSE_UNARMED, while a jettisoned
        // store reports nothing.
        if (r.kind != BMB_JETTISONED) report(r, CAUSE_UNARMED, target_distance(r));
        msg_post(MODULE_BMB, BMB_MSG_REMOVE, MSG_NOW, &b, sizeof b);
        msg_post(MODULE_VO, VO_MSG_WEAPON_GONE, MSG_NOW, shown, sizeof shown);
    }
}

void fall(bmb_record& r, float dt) {
    world_tables_record& w = world_tables;
    const int32_t b = r.entity;
    // fall_time is advanced first, so this frame's position is evaluated at the frame's end. The
    // position is recomputed from the release point every frame, never integrated.
    r.fall_time += dt;
    const float t = r.fall_time;
    const float k = r.drag_speed;
    // Distance along the release direction. With release_speed 800 ft/s, K 0.2 and t 2 s: k t =
    // 0.4 is below 0.591, the factor is 2 × (1 − 0.2) = 1.6, and the range is 1280 ft.
    const float range = r.release_speed * bmb_range_factor(k, t);
    entity_position_record& p = w.entity_position[b];
    p.north = r.release_north + static_cast<double>(range * r.dir_north);
    p.east = r.release_east + static_cast<double>(range * r.dir_east);
    p.down = r.release_down + range * r.dir_down + HALF_G * t * t;

    // Speed along the release direction decays as release_speed / (1 + K t), while gravity adds G
    // t to the down velocity.
    float s = r.release_speed / (1.0f + k * t);
    float* v = w.entity_velocity[b];
    v[0] = s * r.dir_north;
    v[1] = s * r.dir_east;
    v[2] = s * r.dir_down + G * t;

    float speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    float* att = w.entity_attitude[b];
    // Pitch is positive when climbing because down is positive; below 1 ft/s it is held at 0, and
    // the clamp keeps asin inside its domain.
    att[1] = speed > 1.0f ? std::asin(std::clamp(-v[2] / speed, -1.0f, 1.0f)) : 0.0f;
    att[2] = weapon_level_roll(att[2], dt);

    // Altitude is −down; once the bomb is below the terrain height it is set onto the ground and
    // impact runs in this same frame.
    float ground = terrain_ground_height(p.north, p.east);
    if (-p.down < ground) {
        p.down = -ground;
        impact(r);
    }
}

}  // namespace

float bmb_range_factor(float k, float t) {
    // Two branches meet at k t = 0.591: the low branch t(1 − 0.5kt) gives 0.7045 t there, and the
    // high branch t(0.76284 − 0.098765kt) also gives 0.7045 t, so the range has no jump.
    if (k * t >= 0.591f) {
        // Past k t = 3.86, t is pinned to 3.86 / K, so the factor holds at about 1.473 / K: with K
        // 0.5 it stays near 2.95 ft per ft/s of release speed.
        if (k * t > PEAK_KT) t = PEAK_KT / k;
        return t * (0.76284f - 0.098765f * k * t);
    }
    return t * (1.0f - 0.5f * k * t);
}

void bmb_update() {
    const float dt = world_tables.sim_dt;
    // The index bound keeps the loop inside the list arrays even if the stored count is larger.
    for (int i = 0; i < bmb_list.count && i < BMB_MAX_IN_FLIGHT; ++i) {
        int32_t b = bmb_list.entity[i];
        bmb_record& r = bmb_records[bmb_index_table[b]];
        // Slots without a bomb map to record 0 (bmb_init zeroes bmb_index_table). A freed record,
        // or one whose entity differs from the listed slot, is therefore skipped.
        if (r.kind == 0 || r.entity != b) continue;
        fall(r, dt);
    }
}
