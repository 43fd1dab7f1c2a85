// The surface entity module's records: static targets, defence sites and moving units, their
// saved tables, the sensor and weapon tables of the sites, and the codes others send. The surface
// entity module (forces/se.h) is their only writer.
#pragma once

#include "sim/bkp.h"

#include <cstddef>
#include <cstdint>

constexpr int SE_MAX_ENTITIES = 140;
constexpr int SE_MAX_THREAT_SITES = 20;
constexpr int SE_MAX_MOVING_TARGETS = 20;
constexpr int SE_LINKED_SITES = 4;
constexpr int SE_TARGETS = 10;
constexpr int SE_ROUTE_POINTS = 10;                     // the last always ends the route
constexpr int SE_FILE_ROUTE_POINTS = SE_ROUTE_POINTS - 1;
constexpr int SE_SITE_TYPES = 5;                        // 1 to 5; 0 is an unarmed unit
constexpr int SE_WEAPON_KINDS = 4;                      // 1 to 4; 0 is an unarmed unit
constexpr int SE_SKILLS = 3;

// Messages the module handles.
constexpr uint32_t SE_MSG_HIT = 1;
constexpr uint32_t SE_MSG_COLLISION = 2;

// Codes the module posts besides visual output's.
constexpr uint32_t SKP_MSG_SURFACE_KILL = 5;

// What a site shows the ownship's warning receiver and radar (`se_site_state_table`).
enum se_site_view : uint8_t {
    SE_VIEW_NONE = 0,
    SE_VIEW_CONSIDERED = 1,
    SE_VIEW_ACQUIRING = 2,
    SE_VIEW_LOCKED = 3,
    SE_VIEW_GUIDING = 4,
};
// A site's or armed unit's state.
enum se_site_state : uint8_t {
    SE_STATE_IDLE = 0,
    SE_STATE_WAITING = 1,
    SE_STATE_SEARCH = 2,
    SE_STATE_LOCK = 3,
    SE_STATE_FIRE = 4,
};

// The saved images are raw: doubles on 4-byte boundaries, every structure padded to 4.
#pragma pack(push, 4)

struct se_list_record {
    int32_t count;
    int32_t entity[SE_MAX_ENTITIES];   // file order: static targets, sites, moving units; -1 beyond the count
};

struct se_moving_list_record {
    int32_t count;
    int32_t entity[SE_MAX_MOVING_TARGETS];
};

struct se_threat_site_record {
    uint8_t state;
    uint8_t site_type;
    uint8_t weapon_kind;
    uint8_t pad_3;
    int32_t rounds;
    int32_t linked_sites[SE_LINKED_SITES];   // ends at the first entry of 0 or less
    int32_t target_list[SE_TARGETS];         // 0 the ownship; ends at the first negative entry
    float cue_time;
    int32_t cm_delay_active;
    int32_t jam_count;
    float jam_reset_time;
    float acquire_time;
    float launch_time;
    float next_fire_time;
    int32_t track_target;
    float se_terrain_mask_table[TERRAIN_MASK_SECTORS][TERRAIN_MASK_BANDS];
};

struct se_route_point {
    double north;
    double east;
    float down;
    float time;   // of arrival; -1 after the last point
};

struct se_moving_target_record {
    se_threat_site_record site;
    float route_start_time;
    int32_t route_loop;
    se_route_point se_route[SE_ROUTE_POINTS];
    int32_t route_index;
};

// The first saved block: the lists and the per-slot tables of the site sectors and states.
struct se_list_block_record {
    se_list_record se_list;
    se_moving_list_record se_moving_list;
    float se_sector_bearing_table[ENTITY_SLOTS];     // radians
    float se_sector_halfwidth_table[ENTITY_SLOTS];   // radians
    uint8_t se_site_state_table[ENTITY_SLOTS];
    uint8_t pad_2187;
};

// The second: per-slot damage and group indices, then every moving and site record.
struct se_record_block_record {
    float se_threshold_table[ENTITY_SLOTS];
    float se_health_table[ENTITY_SLOTS];
    int32_t se_group_index_table[ENTITY_SLOTS];
    se_moving_target_record moving[SE_MAX_MOVING_TARGETS];
    se_threat_site_record sites[SE_MAX_THREAT_SITES];
};

#pragma pack(pop)

static_assert(sizeof(se_list_record) == 564);
static_assert(sizeof(se_moving_list_record) == 84);
static_assert(sizeof(se_threat_site_record) == 192);
static_assert(offsetof(se_threat_site_record, target_list) == 24);
static_assert(offsetof(se_threat_site_record, cue_time) == 64);
static_assert(offsetof(se_threat_site_record, track_target) == 92);
static_assert(offsetof(se_threat_site_record, se_terrain_mask_table) == 96);
static_assert(sizeof(se_route_point) == 24);
static_assert(sizeof(se_moving_target_record) == 444);
static_assert(offsetof(se_moving_target_record, route_start_time) == 192);
static_assert(offsetof(se_moving_target_record, se_route) == 200);
static_assert(offsetof(se_moving_target_record, route_index) == 440);
static_assert(sizeof(se_list_block_record) == 2188);
static_assert(sizeof(se_record_block_record) == 14772);

extern se_list_block_record se_list_block;
extern se_record_block_record se_record_block;

// The saved tables by their own names.
inline se_list_record& se_list = se_list_block.se_list;
inline se_moving_list_record& se_moving_list = se_list_block.se_moving_list;
inline auto& se_sector_bearing_table = se_list_block.se_sector_bearing_table;
inline auto& se_sector_halfwidth_table = se_list_block.se_sector_halfwidth_table;
inline auto& se_site_state_table = se_list_block.se_site_state_table;
inline auto& se_threshold_table = se_record_block.se_threshold_table;
inline auto& se_health_table = se_record_block.se_health_table;
inline auto& se_group_index_table = se_record_block.se_group_index_table;
inline auto& se_moving_target_records = se_record_block.moving;
inline auto& se_threat_site_records = se_record_block.sites;

// One row of the sensor table: a site type at one skill level.
struct se_site_sensor_entry {
    double range_squared;   // ft^2
    float acquisition_time;
    float launch_delay;
    float jamming_delay;
    float chaff_delay;
    float extra_cue_delay;
    float cue_delay;
};

// One row of the weapon table: a weapon kind at one skill level.
struct se_site_weapon_entry {
    double max_range;       // ft
    float flight_time;      // s
    float max_height;       // ft of the target above the site
    int32_t rounds_per_salvo;
    float reload_time;      // s
    float interval;         // s between the rounds of a salvo
};

// Built by se_init; not saved. Row 0 of each stands for the unarmed unit and is never used.
extern se_site_sensor_entry se_site_sensor_table[SE_SITE_TYPES + 1][SE_SKILLS];
extern se_site_weapon_entry se_site_weapon_table[SE_WEAPON_KINDS + 1][SE_SKILLS];
extern float se_mask_range_bands[TERRAIN_MASK_BANDS];
