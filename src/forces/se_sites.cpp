// Defence sites and armed units: the sensor and weapon tables, what a site can see, the states
// from idle to firing with their cues, countermeasure delays and salvos, the search radars, and
// the frame's update of every surface entity.
#include "forces/se.h"

#include "forces/ac_internal.h"
#include "forces/msl.h"
#include "frame/random.h"
#include "frame/settings.h"
#include "sim/bkp.h"
#include "sim/gun_records.h"
#include "sim/msg.h"
#include "sim/os_public.h"
#include "sim/te.h"

#include <cmath>
#include <cstring>

se_site_sensor_entry se_site_sensor_table[SE_SITE_TYPES + 1][SE_SKILLS];
se_site_weapon_entry se_site_weapon_table[SE_WEAPON_KINDS + 1][SE_SKILLS];
float se_mask_range_bands[TERRAIN_MASK_BANDS];

namespace {

constexpr int REALISM_OWN_COUNTERMEASURES = 11;
constexpr int REALISM_ENEMY_COUNTERMEASURES = 16;
constexpr double PI = 3.141592653589793;
constexpr double TWO_PI = 2.0 * PI;
constexpr double SECTOR_WIDTH = PI / 4.0;
constexpr int JAM_PUSHES = 2;
constexpr float JAM_RESET_TIME[SE_SKILLS] = {360.0f, 240.0f, 120.0f};
constexpr float CHAFF_CHANCE[SE_SKILLS] = {0.1f, 0.2f, 0.3f};
constexpr float NEUTRAL_CHAFF_CHANCE = 0.2f;
constexpr float CHAFF_BEAM_COS = 0.707f;
constexpr float OWNSHIP_SIZE = 0.8f;
constexpr float JAMMING_RANGE_FACTOR = 1.25f;   // on the range squared
constexpr float REACH_SPEED_FACTOR = 0.8f;
constexpr int32_t SITE_GUN_TYPE = 3;
constexpr uint8_t FIRST_SURFACE_MISSILE_KIND = 8;   // weapon kinds 1 to 3 fire missile kinds 8 to 10

const se_site_sensor_entry SENSORS[SE_SITE_TYPES][SE_SKILLS] = {
    {{4.352e9, 40, 15, 60, 45, 45, 15}, {4.352e9, 30, 10, 45, 30, 30, 15}, {4.352e9, 20, 5, 30, 20, 20, 10}},
    {{5.77e8, 30, 15, 45, 60, 30, 20}, {5.77e8, 25, 10, 30, 45, 30, 15}, {5.77e8, 20, 5, 25, 30, 20, 10}},
    {{8.996e7, 20, 9, 0, 0, 20, 20}, {8.996e7, 15, 5, 0, 0, 20, 15}, {8.996e7, 10, 3, 0, 0, 20, 10}},
    {{4.61e8, 30, 5, 30, 20, 15, 10}, {4.61e8, 25, 5, 25, 15, 12, 7}, {4.61e8, 20, 1, 20, 20, 10, 5}},
    {{1.48e11, 50, 1e9f, 75, 60, 60, 45}, {1.48e11, 40, 1e9f, 60, 45, 45, 30}, {1.48e11, 30, 1e9f, 45, 30, 30, 20}},
};

const se_site_weapon_entry WEAPONS[SE_WEAPON_KINDS][SE_SKILLS] = {
    {{48608, 31, 20000, 1, 60, 15}, {60760, 31, 25000, 2, 45, 10}, {72960, 31, 35000, 2, 30, 5}},
    {{24304, 22, 15000, 1, 30, 15}, {30380, 22, 18000, 2, 45, 10}, {40736, 22, 22000, 3, 30, 5}},
    {{7898, 11, 9000, 1, 30, 12}, {9721, 11, 12000, 1, 25, 8}, {11544, 11, 18000, 2, 20, 5}},
    {{4250, 0, 5000, 5, 10, 0.2f}, {6100, 0, 8000, 10, 5, 0.1f}, {7900, 0, 10000, 20, 2, 0.05f}},
};

int option_level(int option) {
    uint8_t v = settings_block.realism_options[option];
    return v < SE_SKILLS ? v : 0;
}

// The countermeasure option that rules a target: the player's own for the ownship.
int target_option(int32_t target) {
    return option_level(target == 0 ? REALISM_OWN_COUNTERMEASURES : REALISM_ENEMY_COUNTERMEASURES);
}

// What the site learns of one target this frame.
struct sighting {
    bool seen;
    float delay;
    int32_t jamming;
};

sighting look(int32_t site, int32_t target) {
    sighting s{false, 0.0f, 0};
    s.seen = se_site_can_engage(site, target, &s.delay, &s.jamming) != 0;
    return s;
}

bool countermeasures_hold(const se_threat_site_record& rec, const sighting& s) {
    return s.delay > world_tables.sim_dt && rec.cm_delay_active == 0 && (s.jamming == 0 || rec.jam_count < JAM_PUSHES);
}

void hold_site(se_threat_site_record& rec, int32_t target, const sighting& s) {
    float now = world_tables.sim_time;
    rec.cm_delay_active = 1;
    rec.track_target = target;
    rec.acquire_time = now + s.delay;
    if (s.jamming != 0 && ++rec.jam_count == JAM_PUSHES) rec.jam_reset_time = now + JAM_RESET_TIME[target_option(target)];
}

void forget_jamming(se_threat_site_record& rec) {
    if (rec.jam_reset_time > 0.0f && rec.jam_reset_time < world_tables.sim_time) {
        rec.jam_reset_time = -1.0f;
        rec.jam_count = 0;
    }
}

// Idle and waiting sites are cued by a linked site that locks or fires.
void take_cue(se_threat_site_record& rec, float delay) {
    float now = world_tables.sim_time;
    if (rec.cue_time < 0.0f) {
        for (int32_t e : rec.linked_sites) {
            if (e <= 0) break;
            if (e >= ENTITY_SLOTS) continue;
            uint8_t cls = world_tables.entity_class[e];
            if (cls < ENTITY_SITE_FIRST || cls > ENTITY_SITE_LAST) continue;
            const se_threat_site_record* linked = se_site_record_of(e);
            if (linked != nullptr && (linked->state == SE_STATE_LOCK || linked->state == SE_STATE_FIRE))
                rec.cue_time = now + delay;
        }
    }
    if (rec.cue_time >= 0.0f && rec.cue_time <= now) rec.state = SE_STATE_SEARCH;
}

// Idle (state 0) and waiting (state 1): nothing shown; a cue, when it may come, starts the
// search after the cue delay, an idle site's after the extra cue delay as well.
void wait_for_cue(se_threat_site_record& rec, uint8_t& view, const se_site_sensor_entry& sensor, bool may_be_cued) {
    view = SE_VIEW_NONE;
    if (!may_be_cued) return;
    float delay = rec.state == SE_STATE_IDLE ? sensor.extra_cue_delay + sensor.cue_delay : sensor.cue_delay;
    take_cue(rec, delay);
}

// Every target of the list in turn: its countermeasures hold the site, or an acquisition
// starts; the last one seen wins. What the ownship is shown follows `trying_ownship` before the
// ownship's try and `started` after a normal start on any target.
template <typename Trying, typename Started>
void search(int32_t id, se_threat_site_record& rec, float acquisition_time, Trying trying_ownship, Started started) {
    for (int32_t t : rec.target_list) {
        if (t < 0) break;
        if (t == 0) trying_ownship();
        sighting s = look(id, t);
        if (!s.seen) continue;
        if (countermeasures_hold(rec, s)) {
            hold_site(rec, t, s);
        } else {
            rec.cm_delay_active = 0;
            rec.track_target = t;
            rec.acquire_time = world_tables.sim_time + acquisition_time;
            started(t);
        }
    }
}

void post_guidance_end(int32_t site) {
    if (se_site_state_table[site] == SE_VIEW_GUIDING) msg_post(MODULE_MSL, MSL_MSG_GUIDANCE_END, MSG_NOW, &site, sizeof site);
}

// A salvo when the target is within reach: every round a message timed one interval after the last.
void fire_salvo(int32_t site, se_threat_site_record& rec, const se_site_weapon_entry& weapon) {
    const auto& w = world_tables;
    int32_t target = rec.track_target;
    const auto& sp = w.entity_position[site];
    const auto& tp = w.entity_position[target];
    double dn = tp.north - sp.north, de = tp.east - sp.east;
    double range = std::sqrt(dn * dn + de * de);
    const float* v = w.entity_velocity[target];
    double receding = range > 1.0 ? (v[0] * dn + v[1] * de) / range : std::sqrt(v[0] * v[0] + v[1] * v[1]);
    double reach = weapon.max_range - REACH_SPEED_FACTOR * receding * weapon.flight_time;
    if (!(range <= reach && sp.down - tp.down < weapon.max_height)) return;

    float now = w.sim_time;
    float last = now;
    for (int k = 0; rec.rounds > 0 && k < weapon.rounds_per_salvo; ++k) {
        float at = now + static_cast<float>(k) * weapon.interval;
        if (rec.weapon_kind == SE_WEAPON_KINDS) {
            int32_t burst[4] = {SITE_GUN_TYPE, site, target, weapon.rounds_per_salvo};
            msg_post(MODULE_GUN, GUN_MSG_FIRE, at, burst, sizeof burst);
        } else {
            msl_launch_payload launch{};
            launch.kind = static_cast<uint8_t>(FIRST_SURFACE_MISSILE_KIND + rec.weapon_kind - 1);
            launch.station = -1;
            launch.launcher = site;
            launch.target = target;
            msg_post(MODULE_MSL, MSL_MSG_LAUNCH, at, &launch, sizeof launch);
        }
        --rec.rounds;
        last = at;
    }
    rec.next_fire_time = last + weapon.reload_time;
}

// Out of rounds with nothing left to guide on the ownship. A salvo's missiles reach the
// missile list only in the dispatch after this step, its later rounds one interval apart, so a
// round still to leave the rails for the ownship counts as guiding: a site that went idle with
// its last salvo would never show the warning receiver the launch it is guiding.
bool spent(int32_t site, const se_threat_site_record& rec, const se_site_weapon_entry& weapon) {
    if (rec.rounds > 0) return false;
    if (msl_guiding_at(0, site)) return false;
    if (rec.track_target != 0 || rec.weapon_kind == SE_WEAPON_KINDS) return true;
    // The salvo's last round is due one reload before the next salvo; a frame's grace keeps
    // the rounding of that difference from letting the site go in the frame of its launch.
    const float last_round = rec.next_fire_time - weapon.reload_time;
    return world_tables.sim_time >= last_round + world_tables.sim_dt;
}

void go_idle(se_threat_site_record& rec) {
    rec.state = SE_STATE_IDLE;
    rec.next_fire_time = rec.launch_time = -1.0f;
}

// The states of a site or armed unit (classes 6, 8 and 9).
void site_logic(int32_t id, se_threat_site_record& rec) {
    uint8_t& view = se_site_state_table[id];
    if (rec.site_type == 0 || rec.weapon_kind == 0 || rec.site_type > SE_SITE_TYPES || rec.weapon_kind > SE_WEAPON_KINDS) {
        view = SE_VIEW_NONE;   // an unarmed unit never searches or fires
        return;
    }
    forget_jamming(rec);
    float now = world_tables.sim_time;
    int skill = se_ground_threat_skill();
    const se_site_sensor_entry& sensor = se_site_sensor_table[rec.site_type][skill];
    const se_site_weapon_entry& weapon = se_site_weapon_table[rec.weapon_kind][skill];
    // Kind-3 sites carry infrared missiles the warning receiver cannot see coming.
    auto for_ownship = [&](int32_t t) { return t == 0 && rec.weapon_kind != 3; };

    switch (rec.state) {
    case SE_STATE_IDLE:
    case SE_STATE_WAITING:
        // An idle site without rounds is never cued again.
        wait_for_cue(rec, view, sensor, rec.state == SE_STATE_WAITING || rec.rounds > 0);
        break;
    case SE_STATE_SEARCH:
        if (rec.acquire_time < 0.0f) {
            search(id, rec, sensor.acquisition_time, [&] { view = SE_VIEW_CONSIDERED; },
                   [&](int32_t t) {
                       if (for_ownship(t)) view = SE_VIEW_ACQUIRING;
                   });
        } else if (rec.acquire_time <= now) {
            rec.state = SE_STATE_LOCK;
            rec.cm_delay_active = 0;
            if (for_ownship(rec.track_target)) view = SE_VIEW_LOCKED;
        } else {
            sighting s = look(id, rec.track_target);
            if (!s.seen) {
                if (rec.track_target == 0) view = SE_VIEW_NONE;
                rec.cm_delay_active = 0;
                rec.track_target = -1;
                rec.acquire_time = -1.0f;
            } else if (countermeasures_hold(rec, s)) {
                hold_site(rec, rec.track_target, s);
                if (for_ownship(rec.track_target)) view = SE_VIEW_CONSIDERED;
            }
        }
        break;
    case SE_STATE_LOCK: {
        if (for_ownship(rec.track_target)) view = SE_VIEW_LOCKED;
        if (rec.launch_time < 0.0f) rec.launch_time = now + sensor.launch_delay;
        sighting s = look(id, rec.track_target);
        if (!s.seen) {
            rec.acquire_time = -1.0f;
            rec.track_target = -1;
            rec.state = SE_STATE_SEARCH;
        } else if (countermeasures_hold(rec, s)) {
            hold_site(rec, rec.track_target, s);
            rec.state = SE_STATE_SEARCH;
        } else if (rec.launch_time <= now) {
            rec.state = SE_STATE_FIRE;
            rec.cm_delay_active = 0;
        }
        break;
    }
    case SE_STATE_FIRE: {
        if (rec.next_fire_time > now) {
            // A spent site with nothing left guiding need not sit out its reload.
            if (spent(id, rec, weapon)) go_idle(rec);
            break;
        }
        sighting s = look(id, rec.track_target);
        if (!s.seen) {
            rec.acquire_time = rec.launch_time = -1.0f;
            rec.track_target = -1;
            rec.state = SE_STATE_SEARCH;
            post_guidance_end(id);
            break;
        }
        if (countermeasures_hold(rec, s)) {
            hold_site(rec, rec.track_target, s);
            rec.state = SE_STATE_SEARCH;
            rec.launch_time = -1.0f;
            post_guidance_end(id);
            break;
        }
        fire_salvo(id, rec, weapon);
        if (spent(id, rec, weapon)) go_idle(rec);
        break;
    }
    default:
        break;
    }
}

// A search radar (class 10): it searches, tracks and cues the sites linked to it, never fires.
void radar_logic(int32_t id, se_threat_site_record& rec) {
    uint8_t& view = se_site_state_table[id];
    if (rec.site_type == 0 || rec.site_type > SE_SITE_TYPES) {
        view = SE_VIEW_NONE;
        return;
    }
    float now = world_tables.sim_time, dt = world_tables.sim_dt;
    const se_site_sensor_entry& sensor = se_site_sensor_table[rec.site_type][se_ground_threat_skill()];
    switch (rec.state) {
    case SE_STATE_IDLE:
    case SE_STATE_WAITING:
        wait_for_cue(rec, view, sensor, true);
        break;
    case SE_STATE_SEARCH:
        forget_jamming(rec);
        if (rec.acquire_time < 0.0f) {
            search(id, rec, sensor.acquisition_time, [&] { view = SE_VIEW_NONE; },
                   [&](int32_t t) {
                       if (t == 0) view = SE_VIEW_CONSIDERED;
                   });
        } else if (rec.acquire_time <= now) {
            rec.state = SE_STATE_LOCK;
            rec.cm_delay_active = 0;
            if (rec.track_target == 0) view = SE_VIEW_LOCKED;
        } else {
            // A lost target leaves what the ownship is shown as it was; the ownship kept, delayed
            // or not, is shown being considered.
            sighting s = look(id, rec.track_target);
            if (!s.seen) {
                rec.cm_delay_active = 0;
                rec.track_target = -1;
                rec.acquire_time = -1.0f;
            } else {
                if (s.delay > dt && rec.cm_delay_active == 0) {
                    rec.cm_delay_active = 1;
                    rec.acquire_time = now + s.delay;
                }
                if (rec.track_target == 0) view = SE_VIEW_CONSIDERED;
            }
        }
        break;
    case SE_STATE_LOCK: {
        sighting s = look(id, rec.track_target);
        if (!s.seen) {
            rec.cm_delay_active = 1;
            rec.acquire_time = -1.0f;
            rec.track_target = -1;
            rec.state = SE_STATE_SEARCH;
        } else if (s.delay > dt && rec.cm_delay_active == 0) {
            rec.cm_delay_active = 1;
            rec.acquire_time = now + s.delay;
            rec.state = SE_STATE_SEARCH;
        } else if (rec.track_target == 0) {
            view = SE_VIEW_LOCKED;
        }
        break;
    }
    default:
        break;
    }
}

}  // namespace

void se_build_tables() {
    std::memset(se_site_sensor_table, 0, sizeof se_site_sensor_table);
    std::memset(se_site_weapon_table, 0, sizeof se_site_weapon_table);
    for (int type = 1; type <= SE_SITE_TYPES; ++type)
        for (int skill = 0; skill < SE_SKILLS; ++skill) se_site_sensor_table[type][skill] = SENSORS[type - 1][skill];
    for (int kind = 1; kind <= SE_WEAPON_KINDS; ++kind)
        for (int skill = 0; skill < SE_SKILLS; ++skill) se_site_weapon_table[kind][skill] = WEAPONS[kind - 1][skill];
    for (int band = 0; band < TERRAIN_MASK_BANDS; ++band) se_mask_range_bands[band] = TERRAIN_MASK_BAND_LIMITS[band];
}

int32_t se_site_can_engage(int32_t site, int32_t target, float* delay, int32_t* jamming) {
    const se_threat_site_record* rec = se_site_record_of(site);
    if (rec == nullptr || rec->site_type == 0 || rec->site_type > SE_SITE_TYPES) return 0;
    if (target < 0 || target >= ENTITY_SLOTS) return 0;
    int k = target == 0 ? -1 : ac_record_index_of(target);
    if (target != 0 && k < 0) return 0;
    const auto& w = world_tables;
    if (w.entity_state[target] == 0) return 0;

    const auto& sp = w.entity_position[site];
    const auto& tp = w.entity_position[target];
    double dn = tp.north - sp.north, de = tp.east - sp.east, dd = static_cast<double>(tp.down) - sp.down;
    double r = std::sqrt(dn * dn + de * de + dd * dd);
    double b = dn == 0.0 || de == 0.0 ? 0.0 : std::atan2(de, dn);
    if (b < 0.0) b += TWO_PI;

    int sector = static_cast<int>(b / SECTOR_WIDTH);
    if (sector > TERRAIN_MASK_SECTORS - 1) sector = TERRAIN_MASK_SECTORS - 1;
    // Beyond the last band the last band's mask still holds.
    int band = TERRAIN_MASK_BANDS - 1;
    for (int i = 0; i < TERRAIN_MASK_BANDS; ++i)
        if (se_mask_range_bands[i] > r) {
            band = i;
            break;
        }
    if (r > 1.0 && rec->se_terrain_mask_table[sector][band] > -dd / r) return 0;

    *delay = 0.0f;
    *jamming = 0;
    float c = static_cast<float>(std::fabs(std::cos(w.entity_attitude[target][0] - b)));
    const se_site_sensor_entry& sensor = se_site_sensor_table[rec->site_type][se_ground_threat_skill()];
    float size;
    bool ecm;
    float last_chaff, chaff_chance;
    int option;
    if (target == 0) {
        size = OWNSHIP_SIZE;
        option = option_level(REALISM_OWN_COUNTERMEASURES);
        ecm = os_public.instrument.ecm_on != 0;
        last_chaff = os_public.os_last_chaff_time;
        chaff_chance = CHAFF_CHANCE[option];
    } else {
        uint8_t cls = ac_class_table[k];
        size = cls == 2 ? 1.0f : cls == 3 ? 1.4f : 0.8f;
        option = option_level(REALISM_ENEMY_COUNTERMEASURES);
        ecm = ac_ecm_on_table[k] != 0;
        last_chaff = ac_last_chaff_time_table[k];
        chaff_chance = ac_sides_hostile(w.entity_side[target], w.entity_side[0]) ? CHAFF_CHANCE[option] : NEUTRAL_CHAFF_CHANCE;
    }
    const se_site_sensor_entry& at_option = se_site_sensor_table[rec->site_type][option];
    if (ecm) {
        *jamming = 1;
        *delay = at_option.jamming_delay;
    } else if (last_chaff > 0.0f && w.sim_time - last_chaff < 1.5f * w.sim_dt && c < CHAFF_BEAM_COS) {
        if (random_uniform(&world_tables.random_seed) < chaff_chance) *delay = at_option.chaff_delay;
    }

    float aspect = c > 0.948f ? 3.16f : c < 0.25f ? 5.67f : 2.15f;
    double limit = sensor.range_squared * size * size * aspect * aspect;
    if (*jamming) limit *= JAMMING_RANGE_FACTOR;
    double e = std::fabs(se_sector_bearing_table[site] - b);
    if (e > PI) e -= TWO_PI;
    return r * r < limit && std::fabs(e) < se_sector_halfwidth_table[site] ? 1 : 0;
}

void se_update() {
    const auto& w = world_tables;
    int count = se_list.count < SE_MAX_ENTITIES ? se_list.count : SE_MAX_ENTITIES;
    for (int k = 0; k < count; ++k) {
        int32_t id = se_list.entity[k];
        if (id < 1 || id >= ENTITY_SLOTS || w.entity_state[id] != 1) continue;
        int32_t g = se_group_index_table[id];
        switch (w.entity_class[id]) {
        case ENTITY_MOVING_UNIT: {
            se_moving_target_record& m = se_moving_target_records[g];
            if (w.sim_time >= m.route_start_time) se_follow_route(g);
            site_logic(id, m.site);
            break;
        }
        case ENTITY_SITE_FIRST:
        case ENTITY_SITE_FIRST + 1:
            site_logic(id, se_threat_site_records[g]);
            break;
        case ENTITY_SITE_LAST:
            radar_logic(id, se_threat_site_records[g]);
            break;
        default:
            break;
        }
    }
    // Missiles still guided on the ownship from a locked or firing site or unit. Nothing else
    // clears the guiding entry, so it is rebuilt here: a site whose missiles have all ended or
    // stopped homing shows its lock again, or nothing once it no longer holds the ownship. A
    // destroyed site guides and holds nothing: its missiles stop homing with it.
    bool guiding[ENTITY_SLOTS] = {};
    int missiles = msl_list.count < MSL_MAX_IN_FLIGHT ? msl_list.count : MSL_MAX_IN_FLIGHT;
    for (int i = 0; i < missiles; ++i) {
        int32_t launcher = msl_list.launcher[i];
        if (msl_list.target[i] != 0 || launcher < 1 || launcher >= ENTITY_SLOTS) continue;
        if (msl_list.guidance_state[i] != MSL_GUIDED || w.entity_state[launcher] != 1) continue;
        uint8_t cls = w.entity_class[launcher];
        if (cls != ENTITY_MOVING_UNIT && cls != ENTITY_SITE_FIRST + 1) continue;
        const se_threat_site_record* rec = se_site_record_of(launcher);
        if (rec != nullptr && (rec->state == SE_STATE_LOCK || rec->state == SE_STATE_FIRE)) guiding[launcher] = true;
    }
    for (int32_t e = 1; e < ENTITY_SLOTS; ++e) {
        if (guiding[e]) {
            se_site_state_table[e] = SE_VIEW_GUIDING;
        } else if (se_site_state_table[e] == SE_VIEW_GUIDING) {
            const se_threat_site_record* rec = se_site_record_of(e);
            bool holds = rec != nullptr && w.entity_state[e] == 1 &&
                         (rec->state == SE_STATE_LOCK || rec->state == SE_STATE_FIRE) && rec->track_target == 0 &&
                         rec->weapon_kind != 3;
            se_site_state_table[e] = holds ? SE_VIEW_LOCKED : SE_VIEW_NONE;
        }
    }
}
