// The radar warning receiver: self-test, the threat table rebuilt every 1.1 s from the world's
// emitters, the two rings of sectors, launch blinking and the receiver's sound cues.
#include "ownship/os_sensors.h"

#include "forces/ac.h"
#include "forces/se.h"
#include "frame/error.h"
#include "frame/settings.h"
#include "ownship/fm.h"
#include "ownship/os_internal.h"
#include "sim/ao_records.h"
#include "sim/bkp.h"
#include "sim/msg.h"
#include "sim/os_public.h"
#include "sim/te.h"
#include "sim/terrain.h"
#include "sim/vmdb.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Rows are indexed by emitter kind 1 to 11; row 0 is never read because kind 0 is skipped before
// lookup. For each kind, the row gives an outer-ring and an inner-ring priority pair (the column
// is chosen by rwr_priority_row), the range at which the emitter moves from the inner ring to the
// outer ring, and the maximum range at which it is heard.
const rwr_emitter_row RWR_EMITTER_TABLE[12] = {
    {{0, 0}, {0, 0}, 0.0f, 0.0f},           {{9, 7}, {9, 8}, 10.0f, 10.0f},
    {{10, 5}, {10, 5}, 50000.0f, 200000.0f}, {{11, 11}, {11, 9}, 100000.0f, 400000.0f},
    {{3, 3}, {3, 3}, 10.0f, 1000000.0f},    {{4, 4}, {4, 4}, 27018.0f, 60000.0f},
    {{5, 9}, {5, 11}, 8125.0f, 25500.0f},   {{8, 8}, {8, 7}, 78740.0f, 183000.0f},
    {{7, 10}, {7, 10}, 39370.0f, 100000.0f}, {{6, 6}, {6, 6}, 27018.0f, 60000.0f},
    {{1, 1}, {1, 1}, 10.0f, 400000.0f},     {{2, 2}, {2, 2}, 50000.0f, 200000.0f},
};

namespace {

// Index into settings_block.realism_options of the enemy skill level, which picks the column of
// the look-angle tables below.
constexpr int REALISM_ENEMY_SKILL = 13;

// Airborne kinds get a radar horizon that adds the emitter's own height. They are also tested for
// looking at the ownship by aircraft attitude, but only when the entity is also found in ac_list.
bool airborne_kind(uint8_t k) { return k == 2 || k == 3 || k == 10 || k == 11; }

// B is taken as three rows of world-frame unit vectors: forward, right and down. Each output is
// the dot product of rel with one row, which turns a north-east-down offset into body axes.
void body_components(const float rel[3], const float* B, float& fwd, float& rgt, float& dwn) {
    fwd = rel[0] * B[0] + rel[1] * B[1] + rel[2] * B[2];
    rgt = rel[0] * B[3] + rel[1] * B[4] + rel[2] * B[5];
    dwn = rel[0] * B[6] + rel[1] * B[7] + rel[2] * B[8];
}

// Outside the elevation limits: more than 30 degrees above the wing plane or about 80 below.
bool outside_elevation(float dwn, float range) { return -dwn > 0.5f * range || dwn > 0.98481f * range; }

// The sector of `sectors` around the ring that holds the emitter's bearing from the nose,
// whatever its elevation; -1 outside the elevation limits when they apply.
int32_t ring_sector(const float rel[3], float range, const float* body, int sectors, bool elevation_limits) {
    float fwd, rgt, dwn;
    body_components(rel, body, fwd, rgt, dwn);
    if (elevation_limits && outside_elevation(dwn, range)) return -1;
    // Sector 0 is centred on the nose. With 12 sectors the width is 30, so sector 0 spans -15 to
    // +15 degrees.
    const float width = 360.0f / static_cast<float>(sectors);
    float b = std::atan2(rgt, fwd) * OS_DEG;
    // atan2 yields -180 to 180 degrees, so negative bearings are folded into 0 to 360 before
    // binning.
    if (b < 0.0f) b += 360.0f;
    // Adding half a width centres the bins, and the modulo wraps the top bin back to 0. For
    // example, with 12 sectors, bearing 350 gives (350+15)/30 = 12.17, which truncates to 12 and
    // wraps to sector 0; bearing 20 gives 35/30, which is sector 1.
    return static_cast<int32_t>((b + 0.5f * width) / width) % sectors;
}

// The payload is two bytes, state first and then kind. A (0, 0) payload is sent when there is
// nothing to sound.
void post_tone(uint8_t state, uint8_t kind) {
    const uint8_t payload[2] = {state, kind};
    msg_post(MODULE_AO, AO_MSG_THREAT_TONE, MSG_NOW, payload, 2);
}

// The caller draws threats in rank order and passes only_mark_several for every threat that is not
// tone-selected. The highest-ranked threat in a sector therefore keeps the symbol, unless a later
// tone-selected threat overwrites it. An out-of-range sector is ignored.
void show_threat(const rwr_threat_entry& t, bool only_mark_several) {
    rwr_record& r = os_public.rwr;
    const int limit = t.inner ? RWR_INNER_SECTORS : RWR_OUTER_SECTORS;
    if (t.sector < 0 || t.sector >= limit) return;
    rwr_sector_entry& s = t.inner ? r.inner_sectors[t.sector] : r.outer_sectors[t.sector];
    if (s.symbol != 0 && only_mark_several) {
        s.several = 1;
        return;
    }
    if (s.symbol != 0) s.several = 1;
    s.symbol = t.kind;
    // State 3 is always highlighted. A launching threat (state 4) is highlighted only in the on
    // phase of its blink, which the blink loop in os_rwr_update keeps toggling.
    s.highlight = t.state == 3 || (t.state == 4 && t.blink_on == 1);
}

// Whether a searching airborne emitter points at the ownship, by enemy_skill.
bool aircraft_looks_at_ownship(int32_t e, const float rel_to_own[3], float range) {
    // TAN holds the tangents, and SINE the sines, of 30, 45 and 60 degrees, one per skill level 0
    // to 2.
    static const float TAN[3] = {0.57735f, 1.0f, 1.732f};
    static const float SINE[3] = {0.5f, 0.7071f, 0.866f};
    const uint8_t skill = settings_block.realism_options[REALISM_ENEMY_SKILL];
    // Any skill above 2 means a searching aircraft never counts as looking at the ownship.
    if (skill > 2) return false;
    const float* a = world_tables.entity_attitude[e];
    // Attitude element 0 is used as heading and element 1 as pitch. The nose vector is built in
    // north-east-down, with pitch up giving a negative down component.
    const float ch = std::cos(a[0]), sh = std::sin(a[0]), cp = std::cos(a[1]), sp = std::sin(a[1]);
    const float nose[3] = {ch * cp, sh * cp, -sp};
    const float right[3] = {-sh, ch, 0.0f};
    const float f = rel_to_own[0] * nose[0] + rel_to_own[1] * nose[1] + rel_to_own[2] * nose[2];
    // f/range is the cosine of the angle between the emitter's nose and the ownship, so anything
    // more than 60 degrees off the nose fails at every skill level. Zero range is rejected before
    // the division.
    if (range <= 0.0f || f / range < 0.5f) return false;
    const float rr = rel_to_own[0] * right[0] + rel_to_own[1] * right[1];
    // The horizontal sideways offset must stay within TAN[skill] times the forward distance. For
    // example, at skill 0 that means within 30 degrees either side of the nose.
    if (std::fabs(rr) > TAN[skill] * f) return false;
    // Elevation from the emitter's horizontal plane.
    return std::fabs(rel_to_own[2]) / range <= SINE[skill];
}

// The site's bearing to the ownship is compared with its search sector's centre, both in degrees.
// The difference is wrapped to [-180, 180): bearing 350 against a centre of 10 gives 340, then
// fmod(520, 360) = 160, then -20, which passes if the half-width is at least 20 degrees.
bool site_looks_at_ownship(int32_t e, const float rel_to_own[3]) {
    const float bearing = std::atan2(rel_to_own[1], rel_to_own[0]) * OS_DEG;
    float diff = bearing - se_sector_bearing_table[e] * OS_DEG;
    diff = std::fmod(diff + 180.0f, 360.0f);
    if (diff < 0.0f) diff += 360.0f;
    diff -= 180.0f;
    return std::fabs(diff) <= se_sector_halfwidth_table[e] * OS_DEG;
}

}  // namespace

// After the zero fill, rwr_test_end = -1 makes the next update start the self-test.
// rwr_next_rebuild = -1 makes the first rebuild happen as soon as the test ends. The -1 order
// slots mark empty ranks.
void os_rwr_reset_state() {
    os_rwr_state& S = os_internal.rwr;
    std::memset(&S, 0, sizeof S);
    S.rwr_test_end = -1.0f;
    S.rwr_next_rebuild = -1.0f;
    S.rwr_selected = -1;
    for (auto& o : S.rwr_order) o = -1;
    os_public.rwr.primary_sector = -1;
}

// Every sector of both rings gets a fixed symbol with no highlight or several mark. test_pattern
// stays set until the first rebuild clears it.
void os_rwr_test_pattern() {
    static const uint8_t OUTER[RWR_OUTER_SECTORS] = {1, 4, 3, 7, 2, 5, 8, 5, 11, 9, 10, 6};
    static const uint8_t INNER[RWR_INNER_SECTORS] = {3, 4, 7, 2, 8, 11, 9, 6};
    rwr_record& r = os_public.rwr;
    for (int i = 0; i < RWR_OUTER_SECTORS; ++i) r.outer_sectors[i] = {OUTER[i], 0, 0};
    for (int i = 0; i < RWR_INNER_SECTORS; ++i) r.inner_sectors[i] = {INNER[i], 0, 0};
    r.test_pattern = 1;
}

int32_t os_rwr_sector12(const float rel[3], float range, const float* body) {
    return ring_sector(rel, range, body, RWR_OUTER_SECTORS, true);
}

int32_t os_rwr_sector8(const float rel[3], float range, const float* body) {
    return ring_sector(rel, range, body, RWR_INNER_SECTORS, true);
}

// rwr_order holds threat slot indices by rank: higher priority first, and among equal priorities
// nearer first. A new entry goes ahead of equals at the same or greater range. This function only
// picks the slot and reorders; the caller raises rwr_threat_count.
int32_t os_rwr_insert_threat(int32_t priority, float range) {
    os_rwr_state& S = os_internal.rwr;
    const int n = std::clamp(S.rwr_threat_count, 0, RWR_THREATS_MAX);
    int at = n;
    for (int k = 0; k < n; ++k) {
        const rwr_threat_entry& t = S.threats[S.rwr_order[k]];
        // For example, with ranks (40), (12 at 2000) and (12 at 5000), a new 12 at 3000 stops at k
        // = 2. The third rank shifts down, order[2] becomes slot 3, and 3 is returned.
        if (t.priority < priority || (t.priority == priority && t.range >= range)) {
            at = k;
            break;
        }
    }
    // When the table is full, a newcomer that would rank last is refused with -1. Otherwise the
    // slot of the lowest-ranked threat is evicted and reused at the new rank, so the count does
    // not change.
    if (n >= RWR_THREATS_MAX) {
        if (at >= RWR_THREATS_MAX) return -1;
        const int32_t reused = S.rwr_order[RWR_THREATS_MAX - 1];
        for (int k = RWR_THREATS_MAX - 1; k > at; --k) S.rwr_order[k] = S.rwr_order[k - 1];
        S.rwr_order[at] = reused;
        return reused;
    }
    for (int k = n; k > at; --k) S.rwr_order[k] = S.rwr_order[k - 1];
    S.rwr_order[at] = n;
    return n;
}

int32_t os_rwr_add_threat(int32_t entity, int32_t priority, float range, int32_t sector, uint8_t kind, uint8_t state,
                          uint8_t inner) {
    os_rwr_state& S = os_internal.rwr;
    const rwr_threat_entry* old = nullptr;
    // Looks up the entity in the previous rebuild's list. If the entity appears more than once,
    // the last match wins. That entry supplies the carried tone selection and blink phase.
    for (int k = 0; k < std::clamp(S.rwr_previous_count, 0, RWR_THREATS_MAX); ++k)
        if (S.previous[k].entity == entity) old = &S.previous[k];
    // Fullness must be read before the insert. A reused slot replaces a threat, so only a fresh
    // slot raises the count.
    const bool full = S.rwr_threat_count >= RWR_THREATS_MAX;
    const int32_t index = os_rwr_insert_threat(priority, range);
    if (index < 0) return -1;
    if (!full) ++S.rwr_threat_count;
    rwr_threat_entry& t = S.threats[index];
    t = {};
    t.priority = priority;
    t.sector = sector;
    t.inner = inner;
    t.entity = entity;
    t.kind = kind;
    t.state = state;
    t.range = range;
    t.is_new = old == nullptr;
    // The tone selection follows an entity across rebuilds only while tone_mode is 1; in any other
    // mode it starts cleared.
    t.tone_selected = old && os_public.rwr.tone_mode == 1 ? old->tone_selected : 0;
    if (state == 4) {
        t.launching = 1;
        // A launch that is new, or that was not launching last rebuild, raises rwr_new_launch once
        // and starts with the symbol off. The first toggle comes 0.1 s later, scaled by time
        // compression. A launch already running keeps its blink phase and next toggle time.
        if (!old || !old->launching) {
            S.rwr_new_launch = 1;
            t.blink_time = world_tables.sim_time + 0.1f * static_cast<float>(world_tables.time_compression);
            t.blink_on = 0;
        } else {
            t.blink_time = old->blink_time;
            t.blink_on = old->blink_on;
        }
    } else {
        t.launching = 0;
        t.blink_time = -1.0f;
        t.blink_on = 0;
    }
    return index;
}

void os_rwr_collect_threats() {
    os_rwr_state& S = os_internal.rwr;
    const os_flight_state& f = os_fs();
    // The current list is saved as previous before being emptied, so os_rwr_add_threat can carry
    // over is_new, tone selection and blink state for each entity.
    std::memcpy(S.previous, S.threats, sizeof S.threats);
    S.rwr_previous_count = S.rwr_threat_count;
    S.rwr_threat_count = 0;
    for (auto& o : S.rwr_order) o = -1;
    const float own_height = f.altitude - terrain_ground_height(f.north, f.east);
    // Horizon range for ground emitters, from the ownship's height above the terrain only.
    // Airborne emitters use the sum of both heights instead.
    const float h0 = math_sqrtf(own_height) * RADAR_HORIZON_NM * RADAR_NM;
    const uint8_t own_side = world_tables.entity_side[0];
    const int row = S.rwr_priority_row == 1 ? 1 : 0;
    // Slot 0 is the ownship, whose side is own_side, so the scan starts at 1.
    for (int e = 1; e < ENTITY_SLOTS; ++e) {
        const uint8_t cls = world_tables.entity_class[e];
        if (world_tables.entity_state[e] != 1 || cls == 0 || cls == 1 || cls == 4 || cls == 5) continue;
        if (world_tables.entity_side[e] == own_side) continue;
        const uint8_t k = vm_record_of_slot(e).emitter_kind;
        // A kind beyond the tables emits nothing the receiver knows.
        if (k == 0 || k > 11) continue;
        uint8_t s = 0;
        const int32_t ai = os_internal.selection.ac_index_map[e];
        // An entity counts as an aircraft only if its ac_index_map entry is within the list and
        // maps back to the same entity.
        const bool is_aircraft = ai >= 0 && ai < std::min(ac_list.count, AC_MAX_AIRCRAFT) && ac_list.entity[ai] == e;
        // An airborne kind on a confirmed aircraft takes the aircraft's emitter state and must be
        // airborne. Every other emitter, including an airborne kind not found in ac_list, takes
        // the site state table; state 0 is silent.
        if (airborne_kind(k) && is_aircraft) {
            s = ac_emitter_state_table[ai];
            if (s == 0 || !ac_airborne_table[ai]) continue;
        } else {
            s = se_site_state_table[e];
            if (s == 0) continue;
        }
        const entity_position_record& p = world_tables.entity_position[e];
        // rel points from the ownship to the emitter, in north-east-down.
        const float rel[3] = {static_cast<float>(p.north - f.north), static_cast<float>(p.east - f.east), p.down - f.down};
        const float range = math_sqrtf(rel[0] * rel[0] + rel[1] * rel[1] + rel[2] * rel[2]);
        const rwr_emitter_row& er = RWR_EMITTER_TABLE[k];
        // An emitter guiding a missile at the ownship is heard until the missile ends: its
        // missile outranges some kinds' listed ranges, and a warning that went out with the
        // horizon or a steep bank would leave the missile homing unannounced.
        const bool guiding = s == 4;
        if (!guiding) {
            if (airborne_kind(k)) {
                const float emitter_height = -p.down - terrain_ground_height(p.north, p.east);
                if (range > math_sqrtf(own_height + emitter_height) * RADAR_HORIZON_NM * RADAR_NM) continue;
            } else if (range > h0) {
                continue;
            }
            if (range > er.max_range) continue;
        }
        // Only state 1, searching, needs the emitter to be pointing at the ownship. Higher states
        // are heard in any direction.
        if (s == 1) {
            const float to_own[3] = {-rel[0], -rel[1], -rel[2]};
            if (airborne_kind(k) && is_aircraft ? !aircraft_looks_at_ownship(e, to_own, range) : !site_looks_at_ownship(e, to_own))
                continue;
        }
        int32_t priority, sector;
        uint8_t inner;
        // Emitters at or beyond the kind's ring boundary go on the outer ring. The bonus there is
        // +36 for guiding and +12 for state 3; on the inner ring it is +48 and +24. So a guiding
        // emitter with base priority p ranks at p+48 when close.
        if (range >= er.ring_boundary) {
            priority = er.outer_priority[row] + (s == 4 ? 36 : s == 3 ? 12 : 0);
            // Guiding emitters skip the elevation limits, so they always get a sector.
            sector = ring_sector(rel, range, f.body_matrix, RWR_OUTER_SECTORS, !guiding);
            inner = 0;
        } else {
            priority = er.inner_priority[row] + (s == 4 ? 48 : s == 3 ? 24 : 0);
            sector = ring_sector(rel, range, f.body_matrix, RWR_INNER_SECTORS, !guiding);
            inner = 1;
        }
        if (sector < 0) continue;
        // The index is not needed here. A threat refused by a full table simply does not appear.
        os_rwr_add_threat(e, priority, range, sector, k, s, inner);
    }
}

void os_rwr_update() {
    os_rwr_state& S = os_internal.rwr;
    rwr_record& r = os_public.rwr;
    const float now = world_tables.sim_time;
    // The first call after a reset shows the test pattern for 5 s of sim time and does nothing
    // else.
    if (S.rwr_test_end < 0.0f) {
        os_rwr_test_pattern();
        S.rwr_test_end = now + 5.0f;
        return;
    }
    // During the test or while the receiver is damaged, nothing is rebuilt or blinked, so the
    // sectors and lights keep their last values.
    if (now < S.rwr_test_end || os_public.damage.system[DMG_RWR]) return;

    // The rebuild runs at most every 1.1 s of sim time. Both rings are cleared first, so only
    // threats found in this pass are drawn.
    if (now > S.rwr_next_rebuild) {
        for (auto& s : r.outer_sectors) s = {};
        for (auto& s : r.inner_sectors) s = {};
        r.test_pattern = 0;
        os_rwr_collect_threats();
        S.rwr_next_rebuild = now + 1.1f;
        const int n = std::clamp(S.rwr_threat_count, 0, RWR_THREATS_MAX);
        if (n == 0) {
            r.threat_present = 0;
            S.rwr_selected = -1;
            S.rwr_tone_state = S.rwr_tone_kind = 0;
            // In tone mode 1, silence is posted on every rebuild that finds no threats, not only
            // on the first.
            if (r.tone_mode == 1) post_tone(0, 0);
        } else {
            // rwr_selected is a rank in rwr_order, not a slot. In tone mode 1, the first-ranked
            // threat still carrying tone_selected stays selected. If none does, the top threat is
            // selected and its tone is posted.
            if (r.tone_mode == 1) {
                S.rwr_selected = -1;
                for (int k = 0; k < n; ++k)
                    if (S.threats[S.rwr_order[k]].tone_selected) {
                        S.rwr_selected = k;
                        break;
                    }
                if (S.rwr_selected < 0) {
                    S.rwr_selected = 0;
                    rwr_threat_entry& t = S.threats[S.rwr_order[0]];
                    t.tone_selected = 1;
                    S.rwr_tone_state = t.state;
                    S.rwr_tone_kind = t.kind;
                    post_tone(t.state, t.kind);
                } else {
                    const rwr_threat_entry& t = S.threats[S.rwr_order[S.rwr_selected]];
                    // The tone is reposted only when the selected threat's state or kind differs
                    // from the last one sent.
                    if (t.state != S.rwr_tone_state || t.kind != S.rwr_tone_kind) {
                        S.rwr_tone_state = t.state;
                        S.rwr_tone_kind = t.kind;
                        post_tone(t.state, t.kind);
                    }
                }
            } else {
                S.rwr_selected = 0;
            }
            r.threat_present = 1;
            const rwr_threat_entry& sel = S.threats[S.rwr_order[S.rwr_selected]];
            // primary_outer is 1 when the selected threat sits on the outer ring.
            r.primary_outer = 1 - sel.inner;
            r.primary_sector = sel.sector;
            bool any_new = false;
            for (int k = 0; k < n; ++k) any_new = any_new || S.threats[S.rwr_order[k]].is_new;
            // One new-threat message per rebuild, however many threats are new.
            if (any_new) msg_post(MODULE_AO, AO_MSG_NEW_THREAT, MSG_NOW, nullptr, 0);
            for (int k = 0; k < n; ++k) {
                const rwr_threat_entry& t = S.threats[S.rwr_order[k]];
                show_threat(t, !t.tone_selected);
            }
        }
    }

    // Blinking runs on every call, not only on rebuilds. It walks slots directly, because rank
    // order does not matter here.
    const int n = std::clamp(S.rwr_threat_count, 0, RWR_THREATS_MAX);
    const float compression = static_cast<float>(world_tables.time_compression);
    bool launching = false;
    for (int k = 0; k < n; ++k) {
        rwr_threat_entry& t = S.threats[k];
        if (!t.launching) continue;
        launching = true;
        if (now >= t.blink_time) {
            // The on phase lasts 0.1 s and the off phase 0.2 s, both multiplied by time
            // compression. For example, at compression 2 the phases are 0.2 s and 0.4 s.
            t.blink_time = now + (t.blink_on ? 0.1f : 0.2f) * compression;
            t.blink_on = !t.blink_on;
            const int limit = t.inner ? RWR_INNER_SECTORS : RWR_OUTER_SECTORS;
            if (t.sector >= 0 && t.sector < limit) {
                rwr_sector_entry& s = t.inner ? r.inner_sectors[t.sector] : r.outer_sectors[t.sector];
                // The highlight changes only while the sector still shows this threat's kind, so
                // it never blinks another threat's symbol.
                if (s.symbol == t.kind) s.highlight = t.blink_on;
            }
        }
    }
    r.launch_light = launching;
    r.kind1_present = 0;
    // kind1_present is set when any sector in either ring shows symbol 1.
    for (const auto& s : r.outer_sectors) r.kind1_present |= s.symbol == 1;
    for (const auto& s : r.inner_sectors) r.kind1_present |= s.symbol == 1;
    // The launch warning is posted once for each rebuild that saw a new launch, then the flag is
    // cleared.
    if (S.rwr_new_launch) {
        S.rwr_new_launch = 0;
        msg_post(MODULE_AO, AO_MSG_LAUNCH_WARNING, MSG_NOW, nullptr, 0);
    }
}
