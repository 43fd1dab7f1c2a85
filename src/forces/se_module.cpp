// The surface entity module: its saved tables, the mission start, hits and collisions, and the
// save section with the restore's checks.
#include "forces/se.h"

#include "forces/ac.h"
#include "frame/random.h"
#include "frame/settings.h"
#include "sim/bkp.h"
#include "sim/mission_file.h"
#include "sim/msg.h"
#include "sim/save.h"
#include "sim/te.h"

#include <cmath>
#include <cstring>
#include <string>

se_list_block_record se_list_block{};
se_record_block_record se_record_block{};

namespace {

constexpr const char* SE_SECTION = "SURFACE_ENTITY_SAVE";
constexpr float COLLISION_KILL_SPEED = 50.0f;   // ft/s of the ownship
constexpr uint8_t HIT_BY_FRACTION = 1;
constexpr int32_t CAUSE_DRAWN_KILL = 16;
constexpr int32_t CAUSE_NOT_ACTIVE = 17;

#pragma pack(push, 4)
// What the scorekeeper learns of a shot at a surface entity.
struct se_shot_result {
    uint8_t result;
    int32_t weapon_entity;
    int32_t cause;
    float value;
    float flight_time;
    float miss_distance;
};
#pragma pack(pop)
static_assert(sizeof(se_shot_result) == 24);

void fresh_site(se_threat_site_record& s) {
    std::memset(&s, 0, sizeof s);
    for (int32_t& e : s.linked_sites) e = -1;
    for (int32_t& e : s.target_list) e = -1;
    s.cue_time = s.jam_reset_time = s.acquire_time = s.launch_time = s.next_fire_time = -1.0f;
}

void clear_tables() {
    se_list.count = 0;
    for (int32_t& e : se_list.entity) e = -1;
    se_moving_list.count = 0;
    for (int32_t& e : se_moving_list.entity) e = -1;
    for (int slot = 0; slot < ENTITY_SLOTS; ++slot) {
        se_site_state_table[slot] = SE_VIEW_NONE;
        se_sector_bearing_table[slot] = se_sector_halfwidth_table[slot] = 0.0f;
        se_threshold_table[slot] = 0.0f;
        se_health_table[slot] = 1.0f;
        se_group_index_table[slot] = 0;
    }
    se_list_block.pad_2187 = 0;
    for (se_moving_target_record& m : se_moving_target_records) {
        std::memset(&m, 0, sizeof m);
        fresh_site(m.site);
    }
    for (se_threat_site_record& s : se_threat_site_records) fresh_site(s);
}

bool listed(int32_t entity) {
    for (int k = 0; k < se_list.count; ++k)
        if (se_list.entity[k] == entity) return true;
    return false;
}

void post_entity(uint8_t module, uint32_t code, int32_t entity) { msg_post(module, code, MSG_NOW, &entity, sizeof entity); }

// A surface entity leaves the world at once: there is no falling state on the ground.
void destroy(int32_t entity) {
    world_tables.entity_state[entity] = 0;
    se_site_state_table[entity] = SE_VIEW_NONE;
    post_entity(MODULE_VO, VO_MSG_KILL, entity);
}

void post_kill_score(int32_t entity) {
    uint8_t side = world_tables.entity_side[entity];
    msg_post(MODULE_SKP, SKP_MSG_SURFACE_KILL, MSG_NOW, &side, sizeof side);
}

void handle_hit(const hit_message& h) {
    int32_t e = h.entity_hit;
    if (e < 1 || e >= ENTITY_SLOTS || !listed(e)) return;
    bool was_active = world_tables.entity_state[e] == 1;
    int32_t cause = h.cause_code;
    bool killed = false;
    if (h.value > 0.0f) {
        if (h.hit_kind == HIT_BY_FRACTION) {
            se_health_table[e] *= 1.0f - h.value;
            killed = se_health_table[e] < se_threshold_table[e];
        } else if (random_uniform(&world_tables.random_seed) < h.value) {
            killed = true;
            cause = CAUSE_DRAWN_KILL;
        }
    }
    // A wreck hit again flashes again, but only a standing entity counts for the player.
    if (killed) {
        destroy(e);
        if (h.shooter == 0 && was_active) post_kill_score(e);
    }
    if (h.hit_kind != HIT_BY_FRACTION && h.entity_hit == h.aimed_at) {
        se_shot_result s{};
        s.result = h.hit_kind == 0 ? 0 : 2;
        s.weapon_entity = h.weapon_entity;
        s.cause = was_active ? cause : CAUSE_NOT_ACTIVE;
        s.value = h.value;
        s.flight_time = h.flight_time;
        s.miss_distance = h.miss_distance;
        msg_post(MODULE_SKP, SKP_MSG_SHOT_RESULT, MSG_NOW, &s, sizeof s);
    }
}

// The bookkeeper repeats a collision every frame the two touch: only the first one, on an
// entity still standing, counts.
void handle_collision(int32_t e) {
    if (e < 1 || e >= ENTITY_SLOTS || !listed(e) || world_tables.entity_state[e] != 1) return;
    const float* v = world_tables.entity_velocity[0];
    float speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (speed < COLLISION_KILL_SPEED) return;
    se_health_table[e] = 0.0f;
    destroy(e);
    post_kill_score(e);
}

// ---- the restore's checks --------------------------------------------------------------

bool in_range(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

bool floats_finite(const float* p, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(p[i])) return false;
    return true;
}

bool site_sound(const se_threat_site_record& s) {
    if (s.state > SE_STATE_FIRE || s.site_type > SE_SITE_TYPES || s.weapon_kind > SE_WEAPON_KINDS) return false;
    for (int32_t e : s.linked_sites)
        if (e >= ENTITY_SLOTS) return false;
    for (int32_t t : s.target_list)
        if (t >= ENTITY_SLOTS) return false;
    if (!in_range(s.track_target, -1, ENTITY_SLOTS - 1)) return false;
    const float times[] = {s.cue_time, s.jam_reset_time, s.acquire_time, s.launch_time, s.next_fire_time};
    return floats_finite(times, 5) && floats_finite(&s.se_terrain_mask_table[0][0], TERRAIN_MASK_SECTORS * TERRAIN_MASK_BANDS);
}

bool moving_sound(const se_moving_target_record& m) {
    // The route reads the point after the current one, and the last point always ends it.
    if (!site_sound(m.site) || !in_range(m.route_index, 0, SE_ROUTE_POINTS - 2) || !std::isfinite(m.route_start_time))
        return false;
    for (const se_route_point& p : m.se_route)
        if (!std::isfinite(p.north) || !std::isfinite(p.east) || !std::isfinite(p.down) || !std::isfinite(p.time))
            return false;
    return true;
}

bool lists_sound() {
    if (!in_range(se_list.count, 0, SE_MAX_ENTITIES) || !in_range(se_moving_list.count, 0, SE_MAX_MOVING_TARGETS) ||
        se_moving_list.count > se_list.count)
        return false;
    for (int k = 0; k < SE_MAX_ENTITIES; ++k)
        if (k < se_list.count ? !in_range(se_list.entity[k], 1, ENTITY_SLOTS - 1) : se_list.entity[k] != -1) return false;
    for (int k = 0; k < SE_MAX_MOVING_TARGETS; ++k)
        if (k < se_moving_list.count ? !in_range(se_moving_list.entity[k], 1, ENTITY_SLOTS - 1)
                                     : se_moving_list.entity[k] != -1)
            return false;
    for (int slot = 0; slot < ENTITY_SLOTS; ++slot)
        if (!in_range(se_group_index_table[slot], 0, SE_MAX_THREAT_SITES - 1) ||
            se_site_state_table[slot] > SE_VIEW_GUIDING)
            return false;
    return floats_finite(se_sector_bearing_table, ENTITY_SLOTS) && floats_finite(se_sector_halfwidth_table, ENTITY_SLOTS) &&
           floats_finite(se_threshold_table, ENTITY_SLOTS) && floats_finite(se_health_table, ENTITY_SLOTS);
}

}  // namespace

int se_ground_threat_skill() {
    constexpr int REALISM_GROUND_THREAT_SKILL = 14;
    uint8_t v = settings_block.realism_options[REALISM_GROUND_THREAT_SKILL];
    return v < SE_SKILLS ? v : 0;
}

se_threat_site_record* se_site_record_of(int32_t entity) {
    if (entity < 0 || entity >= ENTITY_SLOTS) return nullptr;
    int32_t g = se_group_index_table[entity];
    if (g < 0 || g >= SE_MAX_THREAT_SITES) return nullptr;
    uint8_t cls = world_tables.entity_class[entity];
    if (cls == ENTITY_MOVING_UNIT) return &se_moving_target_records[g].site;
    if (cls >= ENTITY_SITE_FIRST && cls <= ENTITY_SITE_LAST) return &se_threat_site_records[g];
    return nullptr;
}

void se_init() {
    se_build_tables();
    clear_tables();
    std::string name = mission_file_reader("SE").file_name(MISSION_SURFACE_FILE);
    se_read_mission_file(name.c_str());
}

void se_handle_message(uint32_t code, const void* payload) {
    switch (code) {
    case SE_MSG_HIT: {
        hit_message h;
        std::memcpy(&h, payload, sizeof h);
        handle_hit(h);
        break;
    }
    case SE_MSG_COLLISION: {
        int32_t entity;
        std::memcpy(&entity, payload, sizeof entity);
        handle_collision(entity);
        break;
    }
    default:
        break;
    }
}

void se_save() {
    save_write_section("SE", SE_SECTION,
                       {{&se_list_block, sizeof se_list_block}, {&se_record_block, sizeof se_record_block}});
}

// The restored images drive table lookups, list walks and the units' routes: anything out of
// its table or not finite is a damaged save.
void se_restore() {
    if (!save_read_section("SE", SE_SECTION,
                           {{&se_list_block, sizeof se_list_block}, {&se_record_block, sizeof se_record_block}}))
        return;
    if (!lists_sound()) save_damaged("SE");
    for (const se_threat_site_record& s : se_threat_site_records)
        if (!site_sound(s)) save_damaged("SE");
    for (const se_moving_target_record& m : se_moving_target_records)
        if (!moving_sound(m)) save_damaged("SE");
}
