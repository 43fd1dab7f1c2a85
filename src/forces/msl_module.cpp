// The missile module: the type table, launch, flare decoys, removal, the sites' guidance end
// and the save section.
#include "forces/msl.h"

#include "forces/weapon_hits.h"
#include "frame/random.h"
#include "frame/settings.h"
#include "sim/bkp.h"
#include "sim/msg.h"
#include "sim/os_public.h"
#include "sim/save.h"
#include "sim/te.h"

#include <cmath>
#include <cstring>

// Keeps the missile module's state for weapons in flight: a type table filled from constant rows,
// a list of live missiles kept packed in launch order, a record pool reached through
// msl_index_table by world slot, and a motor phase table. Messages drive it. A launch takes a free
// world slot and the first free record and appends to the list. Flares may turn infrared missiles
// toward a decoy point, a removal frees the slot and record and closes the list's gap, and a
// guidance end stops a launcher's missiles. msl_init must run before any message; msl_restore
// reads the two save blocks back, checks every index before use and re-posts pending removals.
std::array<msl_type_record, MSL_NUM_KINDS + 1> msl_type_table{};
// flare compares a uniform draw against whichever of these three rows it picks; msl_init sets all
// three to zero.
int32_t msl_decoy_resistance[3] = {};
msl_shared_block_record msl_shared_block{};
msl_record_block_record msl_record_block{};

namespace {

constexpr const char* MSL_SECTION = "MISSILE_SAVE";
// Realism option numbers passed to weapon_realism_index: the ownship's own flares use option 11,
// and flares of entities hostile to the ownship use option 16.
constexpr int REALISM_OWN_COUNTERMEASURES = 11;
constexpr int REALISM_ENEMY_COUNTERMEASURES = 16;
constexpr float RACKED_ROLL = 0.785398f;   // a store hangs 45 degrees off its rack
// Speed in ft/s along the line of sight, given at launch to kinds above 7.
constexpr float SITE_LAUNCH_SPEED = 300.0f;
// Gravity in ft/s squared, used for the bomb's free-fall time.
constexpr float MSL_G = 32.174f;

// msl_init copies row k-1 into msl_type_table[k], so kind k reads row k and entry 0 stays zeroed.
constexpr msl_type_record TYPE_ROWS[MSL_NUM_KINDS] = {
    {5, 4, 4, 0.114f, 0.17f, 0.22f, -0.0425f, 0.11f, 3000, 0, 0.77f, 800, 1, 4.7f, 4.7f, 30, 300, 2, 0.8f, 0.7f, 0.6f},
    {9.9f, 8.25f, 7.3f, 0.065f, 0.11f, 0.125f, -0.02f, 0.044f, 5500, 3000, 0.55f, 600, 1, 1.8f, 6.5f, 80, 300, 2, 0.9f,
     0.85f, 0.8f},
    {3.1f, 2.3f, 2.3f, 0.0334f, 0.0669f, 0.081f, -0.0000125f, 0.03f, 2150, 0, 0.707f, 350, 1, 2.5f, 2.5f, 25, 300, 1,
     0.6f, 0.5f, 0.4f},
    {14.8f, 12.5f, 12, 0.26f, 0.492f, 0.637f, -0.0000961f, 0.23f, 7605, 3800, 0.55f, 400, 1, 3.8f, 5.6f, 60, 300, 2,
     0.8f, 0.6f, 0.4f},
    {13.6f, 13, 12.3f, 0.1335f, 0.27475f, 0.157f, 0.00013f, 0.1f, 9500, 2100, 0.707f, 300, 1, 0.6f, 4.2f, 80, 200, 1,
     0.95f, 0.9f, 0.8f},
    {22.5f, 18, 15.9f, 0.0219f, 0.0438f, 0.0529f, -0.0000073f, 0.0243f, 8525, 670, 0.5f, 200, 1, 6, 21, 300, 100, 1,
     0.9f, 0.85f, 0.8f},
    {62.2f, 62.2f, 62.2f, 0.0219f, 0.0438f, 0.0529f, -0.0000073f, 0.0243f, 0, 0, 0.01f, 50, -1, 0, 0, 300, 0, 1, 0.9f,
     0.85f, 0.8f},
    {33.3f, 24, 21, 0.44f, 0.91f, 1.035f, -0.0001837f, 0.35f, 21000, 18000, 0.55f, 1500, 1, 4.1f, 28, 50, 500, 2, 0.7f,
     0.55f, 0.4f},
    {8.2f, 5.7f, 3.7f, 0.0783f, 0.121f, 0.175f, -0.0000448f, 0.04f, 2920, 1430, 0.55f, 800, 1, 5.4f, 17, 25, 300, 2,
     0.6f, 0.5f, 0.4f},
    {1.8f, 1.4f, 1.25f, 0.0243f, 0.0456f, 0.0329f, 0.000011f, 0.02f, 1830, 315, 0.707f, 800, 1, 2, 7.8f, 14, 300, 1,
     0.5f, 0.4f, 0.3f},
};

// World model id for each kind 1 to 10, read by msl_entity_type at index kind - 1.
constexpr int32_t ENTITY_TYPES[MSL_NUM_KINDS] = {200, 201, 202, 203, 204, 205, 206, 300, 301, 302};

bool valid_slot(int32_t s) { return s >= 0 && s < ENTITY_SLOTS; }
// Kinds 1, 3 and 10 are the only ones a flare can decoy.
bool infrared(int kind) { return kind == 1 || kind == 3 || kind == 10; }

// Every entity, target and launcher entry is set to -1, so an unused entry never names slot 0, the
// ownship.
void clear_list() {
    msl_list_record& l = msl_list;
    l = {};
    for (int i = 0; i < MSL_MAX_IN_FLIGHT; ++i) l.entity[i] = l.target[i] = l.launcher[i] = -1;
}

// The closing estimate starts at -1 and stays there when launch has no predicted impact time.
void clear_record(msl_record& r) {
    r = {};
    r.entity = r.launcher = r.target = -1;
    r.closing_estimate = -1.0f;
}

// Linear search over the packed list, returning -1 when the entity is not listed.
int list_position(int32_t entity) {
    for (int i = 0; i < msl_list.count && i < MSL_MAX_IN_FLIGHT; ++i)
        if (msl_list.entity[i] == entity) return i;
    return -1;
}

void launch(const msl_launch_payload& p) {
    const int kind = p.kind;
    // Returns before touching the list when the kind, launcher or target is out of range, the
    // launcher is inactive, the list is full, or no world slot or free record remains; a record is
    // free when its kind is 0.
    if (kind < 1 || kind > MSL_NUM_KINDS || !valid_slot(p.launcher) || (p.target != -1 && !valid_slot(p.target))) return;
    world_tables_record& w = world_tables;
    if (w.entity_state[p.launcher] == 0 || msl_list.count >= MSL_MAX_IN_FLIGHT) return;

    const int32_t m = weapon_free_slot();
    if (m < 0) return;
    int index = -1;
    for (int i = 0; i < MSL_MAX_IN_FLIGHT; ++i)
        if (msl_records[i].kind == 0) {
            index = i;
            break;
        }
    if (index < 0) return;

    msl_list_record& l = msl_list;
    // The new missile takes the next list entry. Its list guidance state is only settled at the
    // end, after the status and the bomb window.
    int at = l.count++;
    l.entity[at] = m;
    l.target[at] = p.target;
    l.launcher[at] = p.launcher;
    l.guidance_state[at] = 0;
    // Kind 7 is a bomb: it gets the bomb class and motor phase 0, while every other kind gets the
    // missile class and phase 2.
    w.entity_class[m] = kind == 7 ? ENTITY_BOMB : ENTITY_MISSILE;
    msl_index_table[m] = index;

    msl_record& r = msl_records[index];
    clear_record(r);
    r.entity = m;
    r.kind = static_cast<uint8_t>(kind);
    r.type = kind;
    r.target = p.target;
    r.launcher = p.launcher;
    msl_motor_phase_table[m] = kind == 7 ? 0 : 2;
    w.entity_side[m] = w.entity_side[p.launcher];
    w.entity_state[m] = 1;
    w.entity_vm_id[m] = msl_entity_type(kind);

    // A kind 2 shot from the ownship copies the radar mode and the in-range flag at launch into
    // its record.
    if (kind == 2 && p.launcher == 0) {
        r.launch_radar_mode = os_public.radar.radar_mode;
        r.seeker_active = os_public.os_aim120_in_range;
    }

    const int32_t shot[3] = {p.launcher, p.target, m};
    // The shot message carries the target as given, -1 included, because the record's target is
    // only replaced below.
    msg_post(MODULE_SKP, SKP_MSG_SHOT_OPEN, MSG_NOW, shot, sizeof shot);
    const int32_t shown[3] = {m, p.launcher, p.station};
    msg_post(MODULE_VO, VO_MSG_LAUNCH, MSG_NOW, shown, sizeof shown);
    if (p.launcher == 0)
        msg_post(MODULE_AO, kind == 7 ? AO_MSG_STORE_RELEASE : AO_MSG_MISSILE_LAUNCH, MSG_NOW, nullptr, 0);

    // From here a targetless launch measures range and the bomb window to slot 0, while the list
    // keeps -1.
    if (r.target == -1) r.target = 0;
    // Any status other than guided sets the guidance and end state together; a status not named
    // here becomes no solution.
    if (p.status != MSL_LAUNCH_GUIDED) {
        uint8_t state = p.status == MSL_LAUNCH_NO_TONE       ? MSL_NO_TONE
                        : p.status == MSL_LAUNCH_JAMMED      ? MSL_JAMMED
                        : p.status == MSL_LAUNCH_SILENT_SITE ? MSL_SILENT_SITE
                                                             : MSL_NO_SOLUTION;
        r.guidance_state = r.end_state = state;
    }

    const entity_position_record pos = weapon_release_point(p.launcher, p.station);
    w.entity_position[m] = pos;

    const entity_position_record& tp = w.entity_position[r.target];
    double dn = tp.north - pos.north, de = tp.east - pos.east;
    double dd = static_cast<double>(tp.down) - pos.down;
    r.range = static_cast<float>(std::sqrt(dn * dn + de * de + dd * dd));
    // Closing estimate for an ownship shot is range divided by the predicted impact time, with
    // times under 1 s treated as 1 s. For example, 12000 ft at 20 s gives 600.
    if (p.launcher == 0 && os_public.os_predicted_impact_time >= 0.0f) {
        float t = os_public.os_predicted_impact_time;
        r.closing_estimate = t < 1.0f ? r.range : r.range / t;
    }

    float* v = w.entity_velocity[m];
    // Kinds up to 7 inherit the launcher's velocity; higher kinds start at 300 along the line of
    // sight. For example, dn 3000, de 4000, dd 0 gives range 5000 and velocity (180, 240, 0). A
    // range of 1 or less falls back to the launcher's velocity rather than dividing by it.
    if (kind <= 7 || r.range <= 1.0f) {
        for (int i = 0; i < 3; ++i) v[i] = w.entity_velocity[p.launcher][i];
    } else {
        v[0] = static_cast<float>(dn / r.range) * SITE_LAUNCH_SPEED;
        v[1] = static_cast<float>(de / r.range) * SITE_LAUNCH_SPEED;
        v[2] = static_cast<float>(dd / r.range) * SITE_LAUNCH_SPEED;
    }

    float* att = w.entity_attitude[m];
    att[0] = w.entity_attitude[p.launcher][0];
    att[1] = w.entity_attitude[p.launcher][1];
    float roll = w.entity_attitude[p.launcher][2];
    uint8_t launcher_class = w.entity_class[p.launcher];
    // Ownship and aircraft launchers roll the store by plus 45 degrees on stations 0 to 4 and
    // minus 45 on the others, passed through weapon_wrap_pi; other launchers pass their roll
    // unchanged.
    if (launcher_class == ENTITY_OWNSHIP || launcher_class == ENTITY_AIRCRAFT)
        roll = weapon_wrap_pi(roll + (p.station >= 0 && p.station <= 4 ? RACKED_ROLL : -RACKED_ROLL));
    att[2] = roll;
    // Both calls use the finished attitude and velocity, so they must come after these are set.
    msl_attitude_rows(att[0], att[1], l.attitude[at]);
    msl_aim_ahead(r, pos, v);

    // A guided bomb glides only toward a target inside its release window.
    if (kind == 7 && r.guidance_state != MSL_NO_SOLUTION) {
        // fall is the free-fall time from the release height, with height taken as minus down and
        // clamped at 0. travel and cross are how far the horizontal velocity carries the bomb
        // toward and across the target in that time. along is the target offset projected on the
        // velocity. For example, height 1608.7 ft gives fall 10 s; at 500 ft/s north toward a
        // target 5000 ft north, travel and along are both 5000, inside 2500 to 7500. At 9000 ft
        // north, along exceeds 7500 and the state becomes no solution.
        float h = -pos.down;
        if (h < 0.0f) h = 0.0f;
        float fall = std::sqrt(2.0f * h / MSL_G);
        float hspeed = std::sqrt(v[0] * v[0] + v[1] * v[1]);
        float hrange = static_cast<float>(std::sqrt(dn * dn + de * de));
        float toward = 0.0f, across = 0.0f, along = 0.0f;
        if (hrange > 0.0f) {
            toward = static_cast<float>((v[0] * dn + v[1] * de) / hrange);
            across = std::fabs(static_cast<float>((v[0] * de - v[1] * dn) / hrange));
        }
        if (hspeed > 0.0f) along = static_cast<float>((v[0] * dn + v[1] * de) / hspeed);
        float travel = toward * fall;
        float cross = across * fall;
        if (!(0.5f * travel <= along && along <= 1.5f * travel && cross <= 0.2f * travel))
            r.guidance_state = MSL_NO_SOLUTION;
    }
    // Copied last so that the list carries the state after both the launch status and the bomb
    // window.
    l.guidance_state[at] = r.guidance_state;
}

void flare(int32_t e) {
    if (!valid_slot(e)) return;
    msg_post(MODULE_VO, VO_MSG_FLARE, MSG_NOW, &e, sizeof e);
    // Row 1 is used by default, the own-countermeasure realism row for the ownship, and 2 minus
    // the enemy row for entities hostile to the ownship.
    int index = 1;
    if (e == 0)
        index = weapon_realism_index(REALISM_OWN_COUNTERMEASURES);
    else if (weapon_hostile(world_tables.entity_side[e], world_tables.entity_side[0]))
        index = 2 - weapon_realism_index(REALISM_ENEMY_COUNTERMEASURES);
    const entity_position_record& at = world_tables.entity_position[e];
    for (int i = 0; i < msl_list.count && i < MSL_MAX_IN_FLIGHT; ++i) {
        if (msl_list.target[i] != e) continue;
        int32_t m = msl_list.entity[i];
        if (!valid_slot(m)) continue;
        msl_record& r = msl_records[msl_index_table[m]];
        // Only infrared missiles with under 4 s to go are affected; a NaN time to go fails this
        // test.
        if (!(r.time_to_go < 4.0f) || !infrared(r.kind)) continue;
        float resistance = static_cast<float>(msl_decoy_resistance[index]);
        // Each qualifying missile makes its own draw, so the shared seed advances once per
        // missile. A draw above the resistance fixes the decoy point at the flaring entity's
        // position at this moment.
        if (random_uniform(&world_tables.random_seed) > resistance) {
            r.decoy_north = at.north;
            r.decoy_east = at.east;
            r.decoy_down = at.down;
            r.guidance_state = MSL_DECOYED;
        }
    }
}

void remove_missile(int32_t m) {
    // Entities that are not listed are ignored, so a second removal of the same missile does
    // nothing.
    int at = list_position(m);
    if (at < 0) return;
    world_tables_record& w = world_tables;
    w.entity_class[m] = ENTITY_FREE;
    w.entity_side[m] = 0;
    w.entity_state[m] = 0;
    for (float& v : w.entity_velocity[m]) v = 0.0f;
    msl_record& r = msl_records[msl_index_table[m]];
    // Kind 0 marks the record free for launch's search; launch clears the rest with clear_record
    // when it reuses it.
    r.kind = 0;
    r.state_changes = 0;
    r.ended = 0;
    msl_motor_phase_table[m] = 0;
    msl_list_record& l = msl_list;
    // Later entries move down one so the list stays packed and in launch order, and the vacated
    // last entry is reset as clear_list leaves it.
    for (int i = at; i + 1 < l.count; ++i) {
        l.entity[i] = l.entity[i + 1];
        l.target[i] = l.target[i + 1];
        l.launcher[i] = l.launcher[i + 1];
        l.guidance_state[i] = l.guidance_state[i + 1];
        std::memcpy(l.attitude[i], l.attitude[i + 1], sizeof l.attitude[i]);
    }
    --l.count;
    l.entity[l.count] = l.target[l.count] = l.launcher[l.count] = -1;
    l.guidance_state[l.count] = 0;
    std::memset(l.attitude[l.count], 0, sizeof l.attitude[l.count]);
}

// Sets the guidance and end state of every listed missile from that launcher to stopped; entries
// whose slot is out of range are skipped.
void guidance_end(int32_t launcher) {
    for (int i = 0; i < msl_list.count && i < MSL_MAX_IN_FLIGHT; ++i) {
        if (msl_list.launcher[i] != launcher || !valid_slot(msl_list.entity[i])) continue;
        msl_record& r = msl_records[msl_index_table[msl_list.entity[i]]];
        r.guidance_state = r.end_state = MSL_SITE_STOPPED;
    }
}

// Returns false when any float the record flies on is NaN or infinite.
bool finite_record(const msl_record& r) {
    const float f[] = {r.flight_time, r.time_to_go, r.closing_estimate, r.aim_down, r.kill_probability, r.range, r.decoy_down};
    for (float v : f)
        if (!std::isfinite(v)) return false;
    return std::isfinite(r.aim_north) && std::isfinite(r.aim_east) && std::isfinite(r.decoy_north) &&
           std::isfinite(r.decoy_east);
}

// The restored blocks index the records, the world tables and the type table: every count,
// index, slot, kind, state and float is checked before the module flies on them.
bool restored_in_range() {
    const msl_list_record& l = msl_list;
    if (l.count < 0 || l.count > MSL_MAX_IN_FLIGHT || !std::isfinite(msl_time_to_impact)) return false;
    // Phases above 2 are rejected; launch itself sets only 0 and 2.
    for (uint8_t phase : msl_motor_phase_table)
        if (phase > 2) return false;
    // Every index entry must point into the record pool, whether listed or not; msl_init leaves
    // unlisted entries at 0.
    for (int32_t index : msl_index_table)
        if (index < 0 || index >= MSL_MAX_IN_FLIGHT) return false;
    for (int i = 0; i < MSL_MAX_IN_FLIGHT; ++i)
        for (int a = 0; a < 3; ++a)
            for (int b = 0; b < 3; ++b)
                if (!std::isfinite(l.attitude[i][a][b])) return false;
    // Marks the records reached from the list; a record reached twice means two list entries share
    // it, and the restore is rejected.
    bool listed[MSL_MAX_IN_FLIGHT] = {};
    for (int i = 0; i < l.count; ++i) {
        int32_t m = l.entity[i];
        // The list keeps a targetless launch's -1; the record holds 0 in its place.
        if (m < 1 || m >= ENTITY_SLOTS || (l.target[i] != -1 && !valid_slot(l.target[i])) || !valid_slot(l.launcher[i]) ||
            l.guidance_state[i] >= MSL_GUIDANCE_STATES)
            return false;
        int index = msl_index_table[m];
        if (listed[index]) return false;
        listed[index] = true;
        const msl_record& r = msl_records[index];
        // The record must hold the same kind in both kind and type and point back to the listed
        // entity, as launch writes them.
        if (r.kind < 1 || r.kind > MSL_NUM_KINDS || r.type != r.kind || r.entity != m || !valid_slot(r.target) ||
            !valid_slot(r.launcher))
            return false;
    }
    // A record in use must be reached from the list, keep its flags at 0 or 1 and hold only finite
    // floats.
    for (int i = 0; i < MSL_MAX_IN_FLIGHT; ++i) {
        const msl_record& r = msl_records[i];
        if (r.kind == 0) continue;
        if (!listed[i] || r.guidance_state >= MSL_GUIDANCE_STATES || r.end_state >= MSL_GUIDANCE_STATES || r.ended > 1 ||
            r.seeker_active > 1 || r.state_changes < 0 || !finite_record(r))
            return false;
    }
    return true;
}

}  // namespace

// Kind 1 gives 200 and kind 8 gives 300; a kind outside 1 to MSL_NUM_KINDS gives 0.
int32_t msl_entity_type(int kind) { return kind >= 1 && kind <= MSL_NUM_KINDS ? ENTITY_TYPES[kind - 1] : 0; }

// Row 0 of the type table stays zero. Every index entry starts at 0 and the time to impact at -1.
void msl_init() {
    msl_type_table[0] = {};
    for (int k = 1; k <= MSL_NUM_KINDS; ++k) msl_type_table[static_cast<size_t>(k)] = TYPE_ROWS[k - 1];
    for (int32_t& r : msl_decoy_resistance) r = 0;
    clear_list();
    for (msl_record& r : msl_records) clear_record(r);
    std::memset(msl_motor_phase_table, 0, sizeof msl_motor_phase_table);
    std::memset(msl_index_table, 0, sizeof msl_index_table);
    msl_time_to_impact = -1.0f;
}

void msl_save() {
    // The blocks are written in this order and size, and msl_restore reads them back the same way.
    save_write_section("MSL", MSL_SECTION,
                       {{&msl_shared_block, sizeof msl_shared_block}, {&msl_record_block, sizeof msl_record_block}});
}

void msl_restore() {
    if (!save_read_section("MSL", MSL_SECTION,
                           {{&msl_shared_block, sizeof msl_shared_block}, {&msl_record_block, sizeof msl_record_block}}))
        return;
    // When the section is not read, the module keeps its current state. The range check runs
    // before the loop below, which indexes msl_records through msl_index_table.
    if (!restored_in_range()) save_damaged("MSL");
    // A missile that ended before the save waited for its removal in the message queue, which
    // a save does not keep: ask for it again, so it goes in the first frame as it would have.
    for (int i = 0; i < msl_list.count; ++i) {
        int32_t m = msl_list.entity[i];
        if (msl_records[msl_index_table[m]].ended) msg_post(MODULE_MSL, MSL_MSG_REMOVE, MSG_NOW, &m, sizeof m);
    }
}

void msl_handle_message(uint32_t code, const void* payload) {
    switch (code) {
    case MSL_MSG_LAUNCH: {
        msl_launch_payload p;
        // Copying into a local makes no alignment demand on the payload, but the payload must hold
        // at least sizeof p bytes.
        std::memcpy(&p, payload, sizeof p);
        launch(p);
        break;
    }
    // The three messages addressed to one entity share a single int32 payload read; any other code
    // is ignored.
    case MSL_MSG_FLARE:
    case MSL_MSG_REMOVE:
    case MSL_MSG_GUIDANCE_END: {
        int32_t e;
        std::memcpy(&e, payload, sizeof e);
        if (code == MSL_MSG_FLARE)
            flare(e);
        else if (code == MSL_MSG_REMOVE)
            remove_missile(e);
        else
            guidance_end(e);
        break;
    }
    default:
        break;
    }
}

// Reads the list's guidance state, not the record's. A targetless missile keeps -1 in the list, so
// it matches only a target of -1.
bool msl_guiding_at(int32_t target, int32_t launcher) {
    for (int i = 0; i < msl_list.count && i < MSL_MAX_IN_FLIGHT; ++i)
        if (msl_list.target[i] == target && msl_list.launcher[i] == launcher && msl_list.guidance_state[i] == MSL_GUIDED)
            return true;
    return false;
}
