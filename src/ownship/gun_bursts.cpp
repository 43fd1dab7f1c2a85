// Gun rounds: firing a round into its burst with the automatic target choice, moving the
// rounds, the closest-approach hit test, and the end of a round.
#include "ownship/gun.h"

#include "forces/ac.h"
#include "forces/weapon_hits.h"
#include "frame/error.h"
#include "sim/bkp.h"
#include "sim/msg.h"
#include "sim/os_public.h"
#include "sim/te.h"

#include <cmath>

namespace {

// Half of g in ft/s², for the drop term of a round's step.
constexpr float HALF_G = 16.087f;
constexpr double CHOICE_REACH = 6000.0;   // ft around the shooter where a target may be chosen
constexpr float LOW_SHOOTER = 6000.0f;    // ft above the ground below which sites are candidates

bool valid_slot(int32_t s) { return s >= 0 && s < ENTITY_SLOTS; }

struct vec3 {
    double n, e, d;
};

vec3 between(const entity_position_record& from, const entity_position_record& to) {
    return {to.north - from.north, to.east - from.east, static_cast<double>(to.down) - from.down};
}
double dot(const vec3& a, const vec3& b) { return a.n * b.n + a.e * b.e + a.d * b.d; }
vec3 of(const float* v) { return {v[0], v[1], v[2]}; }

// The smallest score among the candidates, where a later one needs a strictly smaller score.
struct candidate {
    // An entity of −1 means no candidate yet, so the first offer is always taken.
    int32_t entity = -1;
    double score = 0.0;
    void offer(int32_t e, double s) {
        if (entity < 0 || s < score) {
            entity = e;
            score = s;
        }
    }
};

// Picks the candidate the round passes closest to. For each live aircraft within 6000 ft, t is the
// time of nearest approach along the relative velocity, and the score is the squared range less
// the squared distance the muzzle speed covers in t. A target 3000 ft dead ahead, with closing and
// muzzle speeds both 3000 ft/s, scores 0.
int32_t choose_target(int32_t shooter, const vec3& round_velocity, float muzzle_speed, float height) {
    const world_tables_record& w = world_tables;
    const entity_position_record& from = w.entity_position[shooter];
    const double reach2 = CHOICE_REACH * CHOICE_REACH;
    candidate air;
    for (int k = 0; k < ac_list.count && k < AC_MAX_AIRCRAFT; ++k) {
        int32_t e = ac_list.entity[k];
        if (!valid_slot(e) || e == shooter || w.entity_state[e] == 0) continue;
        vec3 d = between(from, w.entity_position[e]);
        double d2 = dot(d, d);
        if (d2 > reach2) continue;
        vec3 cv = of(w.entity_velocity[e]);
        vec3 rel{round_velocity.n - cv.n, round_velocity.e - cv.e, round_velocity.d - cv.d};
        double w2 = dot(rel, rel);
        // Relative speeds of 1 ft/s or less give no closest approach and are skipped, and only
        // targets ahead (t > 0) are offered.
        if (w2 <= 1.0) continue;
        double t = dot(rel, d) / w2;
        if (t > 0.0) air.offer(e, d2 - (t * muzzle_speed) * (t * muzzle_speed));
    }
    candidate ground;
    double u2 = dot(round_velocity, round_velocity);
    // Sites are tried only when the shooter is under 6000 ft above the ground, with the round's
    // own velocity taken as the relative one.
    if (height < LOW_SHOOTER && u2 > 0.0) {
        for (int k = 0; k < gun_target_site_list.count && k < ENTITY_SLOTS; ++k) {
            int32_t e = gun_target_site_list.entity[k];
            if (!valid_slot(e) || e == shooter) continue;
            vec3 d = between(from, w.entity_position[e]);
            double d2 = dot(d, d);
            if (d2 > reach2) continue;
            double t = dot(round_velocity, d) / u2;
            if (t > 0.0) ground.offer(e, d2 - (t * muzzle_speed) * (t * muzzle_speed));
        }
    }
    // A site wins only on a strictly smaller score; with no candidate at all the result is −1.
    if (ground.entity >= 0 && (air.entity < 0 || ground.score < air.score)) return ground.entity;
    return air.entity;
}

// The muzzle velocity of a shooter that is not an aircraft: aimed where the target will be.
// False when no solution exists.
bool lead_solution(int32_t shooter, int32_t target, float speed, vec3* muzzle) {
    const world_tables_record& w = world_tables;
    vec3 d = between(w.entity_position[shooter], w.entity_position[target]);
    vec3 v = of(w.entity_velocity[target]);
    double D2 = dot(d, d);
    double D = std::sqrt(D2);
    double s = std::sqrt(dot(v, v));
    // r is the range to where the target will be after t: r² = D² + 2v·d·t + s²t², written through
    // a. A target under 1 ft/s drops the middle term.
    double a = s > 1.0 ? -2.0 * dot(v, d) / s : 0.0;
    double t = D / speed;
    double r = 0.0;
    // Eight rounds of averaging t with r/speed settle the flight time. The muzzle velocity then
    // points at the target's position at that time, at full muzzle speed.
    for (int i = 0; i < 8; ++i) {
        r = math_sqrt((s * t - a) * s * t + D2);
        t = (t + r / speed) * 0.5;
    }
    r = math_sqrt((s * t - a) * s * t + D2);
    // A range that is not positive, such as a target on the shooter, gives no solution.
    if (!(r > 0.0)) return false;
    *muzzle = {speed * (d.n + v.n * t) / r, speed * (d.e + v.e * t) / r, speed * (d.d + v.d * t) / r};
    return true;
}

bool live(int burst, int slot) {
    for (int i = 0; i < gun_burst_list.live_rounds[burst]; ++i)
        if (gun_burst_list.live_slots[burst][i] == slot) return true;
    return false;
}

// Whether the round after position i of the burst's live list is armed.
bool next_armed(int burst, int i) {
    if (i + 1 >= gun_burst_list.live_rounds[burst]) return false;
    return gun_bursts[burst].rounds[gun_burst_list.live_slots[burst][i + 1]].disarmed == 0;
}

void post_round_end(int burst, int slot) {
    const int32_t at[2] = {burst, slot};
    msg_post(MODULE_GUN, GUN_MSG_ROUND_END, MSG_NOW, at, sizeof at);
}

// Damage falls linearly from the round's bullet count at zero miss to nothing at the lethal
// radius, so 4 bullets at half the radius give 2. It then scales by the shooter's damage column
// and the target's vulnerability (column 15 for gun type 3, 16 otherwise) and is capped at 1.
void hit(const gun_burst_record& b, int burst, const gun_round_state& round, float dist) {
    const gun_type_record& type = gun_type_table[b.gun_type];
    float damage = (1.0f - dist / type.lethal_radius) * static_cast<float>(round.bullets);
    damage *= type.damage[weapon_damage_column(b.shooter)];
    damage *= weapon_vulnerability(b.target, b.gun_type == 3 ? 15 : 16);
    if (damage > 1.0f) damage = 1.0f;
    hit_message m{};
    m.entity_hit = b.target;
    m.aimed_at = -1;
    m.shooter = b.shooter;
    m.hit_kind = 1;
    uint8_t cls = world_tables.entity_class[b.target];
    // The burst is named as the weapon only for ownship and aircraft targets.
    m.weapon_entity = cls == ENTITY_OWNSHIP || cls == ENTITY_AIRCRAFT ? burst : 0;
    m.value = damage;
    // An ownship burst adds its bullets to the hit tally, and a hit whose send returns the ownship
    // module posts a hit cue.
    if (b.shooter == 0) msg_post(MODULE_SKP, SKP_MSG_GUN_HITS, MSG_NOW, &round.bullets, sizeof round.bullets);
    if (weapon_send_hit(m) == MODULE_OS) msg_post(MODULE_AO, AO_MSG_HIT_CUE, MSG_NOW, &m.entity_hit, sizeof m.entity_hit);
}

}  // namespace

void gun_fire(const gun_fire_payload& p) {
    if (p.gun_type < 1 || p.gun_type > GUN_TYPES || !valid_slot(p.shooter) || (p.target != -1 && !valid_slot(p.target)) ||
        p.bullets < 0)
        return;
    const world_tables_record& w = world_tables;
    if (w.entity_state[p.shooter] == 0) return;
    const gun_type_record& type = gun_type_table[static_cast<size_t>(p.gun_type)];
    const float V = type.muzzle_speed;

    vec3 muzzle{};
    float height = 0.0f;
    uint8_t cls = w.entity_class[p.shooter];
    int k = ac_record_index_of(p.shooter);
    // The ownship fires along the first three entries of its attitude matrix and other aircraft
    // along their first body axis. Any other shooter needs a target and a lead solution, or
    // nothing is fired.
    if (cls == ENTITY_OWNSHIP) {
        const float* m = os_public.os_attitude_matrix;
        muzzle = {V * m[0], V * m[1], V * m[2]};
        height = os_public.os_height_above_ground;
    } else if (cls == ENTITY_AIRCRAFT && k >= 0 && k < AC_MAX_AIRCRAFT) {
        muzzle = {V * ac_body_axes_table[0][k], V * ac_body_axes_table[1][k], V * ac_body_axes_table[2][k]};
        height = ac_height_above_ground_table[k];
    } else if (p.target < 0 || !lead_solution(p.shooter, p.target, V, &muzzle)) {
        return;
    }
    vec3 sv = of(w.entity_velocity[p.shooter]);
    // The round's velocity adds the shooter's own velocity to the muzzle velocity.
    vec3 velocity{muzzle.n + sv.n, muzzle.e + sv.e, muzzle.d + sv.d};

    int32_t target = p.target;
    if (target == -1) target = choose_target(p.shooter, velocity, V, height);

    // A round joins the live burst of the same gun type, shooter and target. Otherwise a free
    // burst is set up, unless all GUN_BURSTS are in use, in which case the round is dropped.
    int burst = -1, active = 0;
    for (int b = 0; b < GUN_BURSTS; ++b) {
        const gun_burst_record& r = gun_bursts[b];
        if (r.gun_type == 0) continue;
        ++active;
        if (r.gun_type == p.gun_type && r.shooter == p.shooter && r.target == target) burst = b;
    }
    if (burst < 0) {
        if (active >= GUN_BURSTS) return;
        for (int b = 0; b < GUN_BURSTS && burst < 0; ++b)
            if (gun_bursts[b].gun_type == 0) burst = b;
        gun_burst_record& r = gun_bursts[burst];
        r = {};
        r.gun_type = static_cast<uint8_t>(p.gun_type);
        r.type_reference = p.gun_type;
        r.shooter = p.shooter;
        r.target = target;
        gun_burst_list.live_rounds[burst] = 0;
        gun_burst_list.burst[gun_burst_list.count++] = burst;
    }
    gun_burst_record& r = gun_bursts[burst];
    int32_t& live_count = gun_burst_list.live_rounds[burst];
    // A burst already at GUN_MAX_LIVE rounds drops the new one. The slot is the next in the ring
    // after the last one used, stepping past slots still live.
    if (live_count >= GUN_MAX_LIVE) return;
    int slot = r.next_slot;
    while (live(burst, slot)) slot = (slot + 1) % GUN_ROUNDS;
    r.next_slot = (slot + 1) % GUN_ROUNDS;
    gun_round_state& round = r.rounds[slot];
    round.velocity[0] = static_cast<float>(velocity.n);
    round.velocity[1] = static_cast<float>(velocity.e);
    round.velocity[2] = static_cast<float>(velocity.d);
    round.time = 0.0f;
    round.bullets = p.bullets;
    // A round without a target is disarmed from the start. Each round starts at the shooter's
    // position, and the first live round becomes the burst's oldest.
    round.disarmed = target < 0 ? 1 : 0;
    const entity_position_record& from = w.entity_position[p.shooter];
    gun_round_table[burst][slot] = {from.north, from.east, from.down};
    gun_burst_list.live_slots[burst][live_count++] = slot;
    if (live_count == 1) r.oldest_slot = slot;
}

void gun_update_burst(int burst, float dt) {
    if (burst < 0 || burst >= GUN_BURSTS) return;
    gun_burst_record& b = gun_bursts[burst];
    if (b.gun_type == 0) return;
    const gun_type_record& type = gun_type_table[b.gun_type];
    const world_tables_record& w = world_tables;
    const int live_count = gun_burst_list.live_rounds[burst];
    const bool own = b.shooter == 0;
    bool impact_set = false;
    // An armed round always sets tracking. A disarmed one is tested only while tracking carries
    // over from the round before it. Tracking is cleared after a miss and set from the next
    // round's state after a round ends.
    bool tracking = live_count > 0 && b.rounds[gun_burst_list.live_slots[burst][0]].disarmed == 0;

    for (int i = 0; i < live_count; ++i) {
        const int slot = gun_burst_list.live_slots[burst][i];
        gun_round_state& round = b.rounds[slot];
        gun_round_position& pos = gun_round_table[burst][slot];
        if (round.disarmed == 0) tracking = true;
        round.time += dt;
        pos.north += static_cast<double>(round.velocity[0] * dt);
        pos.east += static_cast<double>(round.velocity[1] * dt);
        // Down also gains HALF_G·dt² on each step.
        pos.down += round.velocity[2] * dt + HALF_G * dt * dt;

        // Rounds past the type's longest flight end, and the ownship's count as misses.
        if (round.time > type.longest_flight) {
            post_round_end(burst, slot);
            if (own) msg_post(MODULE_SKP, SKP_MSG_GUN_MISSES, MSG_NOW, &round.bullets, sizeof round.bullets);
            tracking = next_armed(burst, i);
            continue;
        }
        if (!tracking || b.target < 0) continue;
        const entity_position_record& tp = w.entity_position[b.target];
        const float* tv = w.entity_velocity[b.target];
        vec3 p{tp.north - pos.north, tp.east - pos.east, static_cast<double>(tp.down) - pos.down};
        vec3 rel{tv[0] - round.velocity[0], tv[1] - round.velocity[1], tv[2] - round.velocity[2]};
        double w2 = dot(rel, rel);
        // t is when the separation is least, counted from now. A negative t means the round has
        // just passed its closest approach; a relative speed of 1 ft/s or less gives t = 0 and no
        // test.
        double t = w2 > 1.0 ? -dot(p, rel) / w2 : 0.0;
        if (!(t < 0.0)) continue;
        // The closest approach has just been passed: put the round back to it.
        pos.north += round.velocity[0] * t;
        pos.east += round.velocity[1] * t;
        pos.down += static_cast<float>(round.velocity[2] * t);
        // The target is not moved back, so the miss is measured from its present position.
        vec3 miss{tp.north - pos.north, tp.east - pos.east, static_cast<double>(tp.down) - pos.down};
        float dist = static_cast<float>(std::sqrt(dot(miss, miss)));
        if (own) {
            gun_impact_point = {1, pos.north, pos.east, pos.down};
            impact_set = true;
        }
        // Within the lethal radius the round ends and hits; outside it the round is disarmed.
        if (dist < type.lethal_radius) {
            post_round_end(burst, slot);
            tracking = next_armed(burst, i);
            hit(b, burst, round, dist);
        } else {
            round.disarmed = 1;
            tracking = false;
        }
    }
    // The head-up display shows only where this update's ownship rounds passed the target; a
    // burst of another shooter leaves the ownship's point alone.
    if (own && !impact_set) gun_impact_point = {};
}

// Bad indices, a free burst, or a slot not in the live list change nothing. Otherwise the list
// closes up over the slot and its head becomes the oldest; the last round frees the burst and
// removes it from the burst list.
void gun_round_end(int burst, int slot) {
    if (burst < 0 || burst >= GUN_BURSTS || slot < 0 || slot >= GUN_ROUNDS || gun_bursts[burst].gun_type == 0) return;
    int32_t& count = gun_burst_list.live_rounds[burst];
    int32_t* slots = gun_burst_list.live_slots[burst];
    int at = -1;
    for (int i = 0; i < count; ++i)
        if (slots[i] == slot) at = i;
    if (at < 0) return;
    gun_burst_record& b = gun_bursts[burst];
    b.rounds[slot].time = 0.0f;
    gun_round_table[burst][slot] = {};
    for (int i = at; i + 1 < count; ++i) slots[i] = slots[i + 1];
    slots[--count] = 0;
    if (count > 0) {
        b.oldest_slot = slots[0];
        return;
    }
    b.gun_type = 0;
    b.type_reference = 0;
    int k = 0;
    while (k < gun_burst_list.count && gun_burst_list.burst[k] != burst) ++k;
    for (; k + 1 < gun_burst_list.count; ++k) gun_burst_list.burst[k] = gun_burst_list.burst[k + 1];
    if (gun_burst_list.count > 0) gun_burst_list.burst[--gun_burst_list.count] = 0;
}
