// Target assessment: how well each aircraft knows each entry of its target list, the choice of
// its current target with the geometry to it, and what the ownship's warning receiver sees of it.
#include "forces/ac_internal.h"

#include "forces/msl.h"
#include "frame/error.h"
#include "frame/settings.h"
#include "sim/bkp.h"
#include "sim/os_public.h"

#include <cmath>

namespace {

// Indices into settings_block.realism_options. delays_of reads them through option_level to pick a
// row of the ownship or hostile delay table.
constexpr int REALISM_OWN_COUNTERMEASURES = 11;
constexpr int REALISM_ENEMY_COUNTERMEASURES = 16;
// Inside this slant range a live, airborne target counts as seen, whatever its aspect or
// emissions.
constexpr float SEEN_RANGE = 30000.0f;
// Seconds of sim time a target stays remembered after its last detection. Each frame with any
// contact restarts the count.
constexpr float MEMORY_TIME = 30.0f;
// close_combat_time grows only while the same target stays nearer than this in air combat mode.
constexpr float CLOSE_COMBAT_RANGE = 30000.0f;
// Jamming may push a lock back this many times. The last push arms the W timer, and the count
// clears when that timer runs out.
constexpr int JAM_PUSHES = 3;

// Each row belongs to one skill level from ac_skill(). radar_cone is the cosine that both cone
// terms must beat for a lock. reaction_time is the delay from the first lock to a firing solution.
// The two detection ranges are scaled by the target's nose term in assess_entry.
struct skill_values {
    float radar_cone, reaction_time, radar_detection, jammer_detection;
};
// Row 2 has the widest radar cone, the shortest reaction and the longest detection ranges; row 0
// has the reverse.
constexpr skill_values SKILLS[3] = {
    {0.866f, 30.0f, 182000.0f, 364000.0f},
    {0.707f, 15.0f, 304000.0f, 486000.0f},
    {0.5f, 5.0f, 425000.0f, 608000.0f},
};

// A target's countermeasure delays: W until jamming counts again, V per jamming push, U per chaff.
struct countermeasure_delays {
    float w, v, u;
};
// The hostile rows are the ownship rows in reverse order, so the two realism levels move their
// tables in opposite directions. At level 0 the ownship's jamming push is 30 s and a hostile's is
// 10 s.
constexpr countermeasure_delays OWNSHIP_DELAYS[3] = {{60, 30, 30}, {90, 20, 15}, {120, 10, 5}};
constexpr countermeasure_delays HOSTILE_DELAYS[3] = {{120, 10, 5}, {90, 20, 15}, {60, 30, 30}};
// The middle row, used for any aircraft not hostile to the ownship's side.
constexpr countermeasure_delays OTHER_DELAYS = {90, 20, 15};

// What a target shows of itself.
struct target_signals {
    // turning means a load factor above 2 together with more than 30 deg of roll or bank.
    // last_chaff is compared with the entry's seen_chaff_time to spot a new release.
    bool airborne, jamming, radar_on, turning;
    float last_chaff;
    // cls indexes ac_flight_model_table for the radar signature. It is 0 for the ownship and for
    // any class number outside the table.
    int cls;
    // The first two rows of the attitude or body matrix, giving the nose and right-wing axes in
    // world terms.
    float nose[3], right[3];
};

// Clamps a realism byte to 0..2 so it can index the three-row tables; a stored 5 reads as 2.
int option_level(int option) {
    uint8_t v = settings_block.realism_options[option];
    return v > 2 ? 2 : v;
}

// Entity 0 is the ownship here, as in signals_of. Hostility is tested against the ownship's side
// rather than the assessing aircraft's, so every aircraft applies the same delays to a given
// target.
countermeasure_delays delays_of(int32_t entity) {
    if (entity == 0) return OWNSHIP_DELAYS[option_level(REALISM_OWN_COUNTERMEASURES)];
    if (ac_sides_hostile(world_tables.entity_side[entity], world_tables.entity_side[0]))
        return HOSTILE_DELAYS[option_level(REALISM_ENEMY_COUNTERMEASURES)];
    return OTHER_DELAYS;
}

// Gathers the same signals from the ownship's public block or from the per-aircraft tables, so
// that assess_entry can treat both alike.
target_signals signals_of(int32_t entity) {
    target_signals s{};
    if (entity == 0) {
        const ownship_public_block& p = os_public;
        s.airborne = p.os_airborne != 0;
        s.jamming = p.instrument.ecm_on != 0;
        s.radar_on = p.radar.radar_mode > 0;
        s.last_chaff = p.os_last_chaff_time;
        s.cls = 0;
        for (int i = 0; i < 3; ++i) {
            s.nose[i] = p.os_attitude_matrix[i];
            s.right[i] = p.os_attitude_matrix[3 + i];
        }
        s.turning = p.hud.load_factor > 2.0f && std::fabs(p.instrument.roll) > 30.0f;
        return s;
    }
    // A slot holding none of our aircraft returns zeroed signals, marked not airborne, so
    // assess_entry drops it to no contact.
    int k = ac_record_index_of(entity);
    if (k < 0) return s;
    const ac_record& t = ac_records[k];
    s.airborne = t.airborne != 0;
    s.jamming = ac_ecm_on_table[k] != 0;
    s.radar_on = t.has_radar != 0;
    s.last_chaff = ac_last_chaff_time_table[k];
    s.cls = ac_class_table[k] < AC_CLASSES ? ac_class_table[k] : 0;
    for (int i = 0; i < 3; ++i) {
        s.nose[i] = t.body_matrix[i];
        s.right[i] = t.body_matrix[3 + i];
    }
    s.turning = t.load_factor > 2.0f && std::fabs(t.bank_angle) > 30.0f;
    return s;
}

// dn, de and dd are the offset from the current aircraft to an entity. r is the slant range, hr
// the horizontal range and vh the entity's horizontal speed. c and s are the cosine and sine of
// the angle between that speed and the horizontal line of sight from us to the entity, so c near 1
// means it flies straight away from us.
struct geometry {
    double dn, de;
    float dd;
    float r, hr, vh, c, s;
};

geometry geometry_to(int32_t entity) {
    const ac_record& a = ac_current();
    const auto& w = world_tables;
    const auto& p = w.entity_position[entity];
    geometry g{};
    // The differences are taken in double before squaring, so large world coordinates keep their
    // precision.
    g.dn = p.north - a.north;
    g.de = p.east - a.east;
    g.dd = p.down - a.down;
    double h2 = g.dn * g.dn + g.de * g.de;
    g.hr = static_cast<float>(std::sqrt(h2));
    g.r = static_cast<float>(std::sqrt(h2 + static_cast<double>(g.dd) * g.dd));
    const float* v = w.entity_velocity[entity];
    g.vh = math_sqrtf(v[0] * v[0] + v[1] * v[1]);
    // With either length under 1 the angle is undefined, so the flying-away values 1 and 0 stand.
    // For example, v = (300, 0) with dn = 1000 and de = 0 gives c = 1 and s = 0.
    g.c = 1.0f;
    g.s = 0.0f;
    if (g.hr > 1.0f && g.vh > 1.0f) {
        float c = static_cast<float>((v[0] * g.dn + v[1] * g.de) / (static_cast<double>(g.hr) * g.vh));
        // Rounding can push the ratio past ±1; the clamp keeps 1 - c*c from going negative under
        // the root.
        g.c = std::fmax(-1.0f, std::fmin(1.0f, c));
        g.s = math_sqrtf(1.0f - g.c * g.c);
    }
    return g;
}

// x along an axis pair's nose, y along its right wing: h, f = x / h and e = h / r.
void cone_terms(const float nose[3], const float right[3], double dn, double de, float dd, float r, float& f,
                float& e) {
    // f is the cosine of the angle off the nose measured in the nose-right plane, and e is the
    // cosine of the angle out of that plane. Both default to 1 when a length is under 1, so a
    // target on top of us passes any cone test.
    float x = static_cast<float>(nose[0] * dn + nose[1] * de) + nose[2] * dd;
    float y = static_cast<float>(right[0] * dn + right[1] * de) + right[2] * dd;
    float h = math_sqrtf(x * x + y * y);
    f = h > 1.0f ? x / h : 1.0f;
    e = r > 1.0f ? h / r : 1.0f;
}

// Updates one target entry each frame: its contact level, its lock and jamming timers and its
// memory. It counts the entry in candidates whenever any contact remains, remembered ones
// included.
void assess_entry(ac_target_entry& entry, int& candidates) {
    ac_record& a = ac_current();
    const auto& w = world_tables;
    float now = w.sim_time;
    int32_t t = entry.entity;
    // An invalid slot, a dead target or a landed target drops at once to no contact. These paths
    // return before the memory step, so such a target is never remembered.
    if (t < 0 || t >= ENTITY_SLOTS) {
        entry.contact = AC_CONTACT_NONE;
        entry.contact_time = 0.0f;
        return;
    }
    target_signals sig = signals_of(t);
    if (w.entity_state[t] != 1 || !sig.airborne) {
        entry.contact = AC_CONTACT_NONE;
        entry.contact_time = 0.0f;
        return;
    }
    const skill_values& skill = SKILLS[ac_skill()];
    geometry g = geometry_to(t);

    uint8_t contact = AC_CONTACT_NONE;
    if (g.r < SEEN_RANGE) {
        contact = AC_CONTACT_SEEN;
    } else {
        float f, e;
        // The cone terms use the target's own axes with the offset reversed, so they test whether
        // we lie in the target's nose. Within 60 deg of its nose and close to its wing plane, the
        // ranges scale by f. Otherwise the jammer range halves and the radar range falls to a
        // tenth. With row 1 and f = 0.8 a radar is heard out to 243200; outside the cone, only to
        // 30400.
        cone_terms(sig.nose, sig.right, -g.dn, -g.de, -g.dd, g.r, f, e);
        float rj, rr;
        if (f > 0.5f && e > 0.966f) {
            rj = std::fabs(f) * skill.jammer_detection;
            rr = std::fabs(f) * skill.radar_detection;
        } else {
            rj = 0.5f * skill.jammer_detection;
            rr = 0.1f * skill.radar_detection;
        }
        if ((sig.jamming && g.r < rj) || (sig.radar_on && g.r < rr)) contact = AC_CONTACT_EMISSIONS;
    }

    // The lock check runs only for aircraft with radar. The target must lie within radar_range
    // scaled by its class signature, then inside the skill cone on both terms, then within the
    // lock range scaled by signature, aspect and clutter.
    if (a.has_radar) {
        const ac_flight_model_record& own = ac_model();
        const ac_flight_model_record& theirs = ac_flight_model_table[sig.cls];
        bool in_cone = false, in_range = false, solution_possible = true;
        if (own.radar_range * theirs.radar_signature > g.r) {
            float f, e;
            cone_terms(a.body_matrix, a.body_matrix + 3, g.dn, g.de, g.dd, g.r, f, e);
            in_cone = f > skill.radar_cone && e > skill.radar_cone;
            // el is positive when the target is below us, since down grows downward.
            float el = g.r > 1.0f ? g.dd / g.r : 0.0f;
            float cross = std::fabs(g.vh * g.s);
            // The three shared conditions are a slow crossing speed, our altitude at or under
            // 15000 and a target at least 0.174 of its range below us. When they hold, a target
            // not flying away gets no solution, while one flying away has its lock range cut to
            // 0.35.
            solution_possible = !(cross <= 100.0f && a.altitude <= 15000.0f && el >= 0.174f && g.c <= 0.0f);
            float clutter = cross < 100.0f && a.altitude < 15000.0f && el > 0.174f && g.c > 0.0f ? 0.35f : 1.0f;
            if (in_cone) {
                float ac = std::fabs(g.c);
                // Lock range grows with aspect: ×3.16 when the target flies nearly along the line
                // of sight, ×5.67 when it nearly crosses it, and ×2.15 between. With a lock range
                // of 20000, signature 1, |c| = 0.98 and no clutter, the lock holds under 63200.
                float aspect = ac > 0.948f ? 3.16f : ac < 0.25f ? 5.67f : 2.15f;
                in_range = g.r < own.radar_lock_range * theirs.radar_signature * aspect * clutter;
            }
        }
        // Once the reset time passes the jam count clears, so jamming can push this lock back
        // again.
        if (entry.jam_reset_time > 0.0f && now > entry.jam_reset_time) {
            entry.jam_count = 0;
            entry.jam_reset_time = -1.0f;
        }
        if (in_cone && in_range) {
            contact = AC_CONTACT_LOCK;
            countermeasure_delays cm = delays_of(t);
            // A lock_time below zero means no lock is in progress, so the first locked frame
            // starts the reaction delay. With a reaction of 15 and a lock at t = 100, the earliest
            // solution comes after 115.
            if (entry.lock_time < 0.0f) entry.lock_time = now + skill.reaction_time;
            // A jamming push comes only after the delay has run out. It moves lock_time before the
            // solution test below, so that frame gets no solution. Chaff counts only when it is
            // newer than the last release this entry saw. For example, jamming at 115.1 with
            // OTHER_DELAYS moves lock_time to 135.1, and the third push arms a reset 90 later.
            if (now > entry.lock_time && sig.jamming && entry.jam_count < JAM_PUSHES) {
                entry.lock_time = now + cm.v;
                if (++entry.jam_count == JAM_PUSHES) entry.jam_reset_time = now + cm.w;
            } else if (sig.last_chaff > entry.seen_chaff_time) {
                entry.lock_time = now + cm.u;
            }
            if (solution_possible && now > entry.lock_time) contact = AC_CONTACT_SOLUTION;
        }
        // This is recorded on every radar frame, even without a lock, so one chaff release causes
        // at most one push.
        entry.seen_chaff_time = sig.last_chaff;
    }

    // Any contact refreshes the memory window. With none, the target stays remembered until the
    // window expires; then memory_until goes to -1 and the engaged flag clears.
    if (contact == AC_CONTACT_NONE) {
        if (now < entry.memory_until) {
            contact = AC_CONTACT_REMEMBERED;
        } else {
            entry.memory_until = -1.0f;
            entry.engaged = 0;
        }
    } else {
        entry.memory_until = now + MEMORY_TIME;
    }
    // Dropping below the lock level clears lock_time, so the next lock waits out the full reaction
    // delay again.
    if (contact < AC_CONTACT_LOCK) entry.lock_time = -1.0f;
    if (contact != AC_CONTACT_NONE) ++candidates;
    entry.contact = contact;
    // contact_time counts only frames with a live contact; remembered and lost targets restart it
    // from zero.
    if (contact == AC_CONTACT_NONE || contact == AC_CONTACT_REMEMBERED)
        entry.contact_time = 0.0f;
    else
        entry.contact_time += ac_frame_dt;
}

// Returns the squared slant distance. choose_target only compares these values, so no root is
// needed.
double distance2(int32_t entity) {
    const ac_record& a = ac_current();
    const auto& p = world_tables.entity_position[entity];
    double dn = p.north - a.north, de = p.east - a.east, dd = p.down - a.down;
    return dn * dn + de * de + dd * dd;
}

// The nearest candidate hostile to this aircraft, else the nearest neutral one, else the nearest.
int32_t choose_target() {
    const ac_record& a = ac_current();
    uint8_t own_side = world_tables.entity_side[ac_current_entity];
    int32_t best[3] = {-1, -1, -1};
    double best_d2[3] = {0.0, 0.0, 0.0};
    // Remembered entries compete too, since only no-contact entries are skipped. Group 0 is
    // hostile to this aircraft, group 1 is side 3 and group 2 is the rest. Ties keep the earlier
    // entry because the test is strict.
    for (int i = 0; i < a.target_count; ++i) {
        const ac_target_entry& entry = a.targets[i];
        if (entry.contact == AC_CONTACT_NONE || entry.entity < 0 || entry.entity >= ENTITY_SLOTS) continue;
        uint8_t side = world_tables.entity_side[entry.entity];
        int group = ac_sides_hostile(own_side, side) ? 0 : side == 3 ? 1 : 2;
        double d2 = distance2(entry.entity);
        if (best[group] < 0 || d2 < best_d2[group]) {
            best[group] = entry.entity;
            best_d2[group] = d2;
        }
    }
    // The first group with any candidate wins, so a distant hostile beats a near side-3 target.
    for (int32_t b : best)
        if (b >= 0) return b;
    return -1;
}

// These neutral values match geometry_to's defaults. An attack_slot of -1 lets ac_combat_attack
// pick a slot afresh.
void clear_target_geometry(ac_record& a) {
    a.target_kind = 0;
    a.target_offset = {0.0, 0.0, 0.0f};
    a.target_range = a.target_horizontal_range = a.target_speed = 0.0f;
    a.target_aspect_cos = 1.0f;
    a.target_aspect_sin = 0.0f;
    a.target_off_nose_cos = 1.0f;
    a.target_turning = 0;
    a.attack_slot = -1;
}

void target_geometry(ac_record& a) {
    int32_t t = a.target;
    geometry g = geometry_to(t);
    a.target_offset = {g.dn, g.de, g.dd};
    a.target_range = g.r;
    a.target_horizontal_range = g.hr;
    const float* v = world_tables.entity_velocity[t];
    a.target_speed = math_sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    a.target_aspect_cos = g.c;
    a.target_aspect_sin = g.s;
    const float* nose = a.body_matrix;
    // The cosine between the nose axis and the line of sight; it is 1 when the target lies within
    // 1 of us.
    a.target_off_nose_cos =
        g.r > 1.0f ? static_cast<float>(nose[0] * g.dn + nose[1] * g.de + nose[2] * g.dd) / g.r : 1.0f;
    a.target_turning = 0;
    uint8_t cls = world_tables.entity_class[t];
    // target_kind is 1 for an airborne aircraft, 2 for a surface or site class and 0 otherwise, a
    // landed aircraft included. Only aircraft report turning.
    if (cls == ENTITY_OWNSHIP || cls == ENTITY_AIRCRAFT) {
        target_signals sig = signals_of(t);
        a.target_kind = sig.airborne ? 1 : 0;
        a.target_turning = sig.turning ? 1 : 0;
    } else if (cls == ENTITY_SURFACE_OTHER || (cls >= ENTITY_MOVING_UNIT && cls <= ENTITY_SITE_LAST)) {
        a.target_kind = 2;
    } else {
        a.target_kind = 0;
    }
}

}  // namespace

// Every entry is assessed first, so candidates and contacts are fresh before a target is chosen.
// previous_target is kept for the close-combat timer.
void ac_assess_targets() {
    ac_record& a = ac_current();
    int candidates = 0;
    for (int i = 0; i < a.target_count; ++i) assess_entry(a.targets[i], candidates);

    a.previous_target = a.target;
    const route_point* p = a.route_count > 0 ? &a.route[a.route_index] : nullptr;
    // Attacking a route point overrides the contacts. The target becomes that point's entity, or
    // -1 when its slot is out of range, and no list entry is linked.
    if (a.tactical_mode == AC_TACTICAL_ATTACK && a.tactical_exit == AC_EXIT_ROUTE && p != nullptr) {
        a.target = p->entity >= 0 && p->entity < ENTITY_SLOTS ? p->entity : -1;
        a.target_entry = -1;
    } else if (candidates == 0) {
        a.target = -1;
        a.target_entry = -1;
    } else {
        a.target = choose_target();
        a.target_entry = -1;
        // target_entry is the first entry holding the chosen entity.
        for (int i = 0; i < a.target_count; ++i)
            if (a.targets[i].entity == a.target) {
                a.target_entry = i;
                break;
            }
    }
    // The geometry is filled before the timer below, which reads target_range.
    if (a.target != -1)
        target_geometry(a);
    else
        clear_target_geometry(a);

    int k = ac_current_index;
    ac_current_target_table[k] = a.target;
    if (a.target != -1 && a.target == a.previous_target && a.tactical_mode == AC_TACTICAL_AIR_COMBAT &&
        a.target_range < CLOSE_COMBAT_RANGE)
        a.close_combat_time += ac_frame_dt;
    else
        a.close_combat_time = 0.0f;

    // The emitter state is set by precedence, with later lines overriding earlier ones. It is 0
    // without radar, 1 with radar, and 2 or 3 for a lock or a solution on the ownship's entry.
    // Jamming makes it 5, and 4 wins whenever msl_guiding_at(0, ...) reports true.
    uint8_t emitter = 0;
    if (a.has_radar) {
        emitter = 1;
        if (a.ownship_entry >= 0 && a.ownship_entry < AC_TARGETS) {
            uint8_t c = a.targets[a.ownship_entry].contact;
            if (c == AC_CONTACT_LOCK) emitter = 2;
            if (c == AC_CONTACT_SOLUTION) emitter = 3;
        }
    }
    if (ac_ecm_on_table[k]) emitter = 5;
    if (msl_guiding_at(0, ac_current_entity)) emitter = 4;
    ac_emitter_state_table[k] = emitter;
}
