// The bookkeeper: the world tables of every entity, the clock and the visual-model database.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int ENTITY_SLOTS = 171;
constexpr int VM_RECORDS = 150;
constexpr int VM_IDS = 500;
constexpr int VM_STATIONS = 9;
constexpr int VM_VULNERABILITY_FACTORS = 17;

#pragma pack(push, 4)
struct entity_position_record {
    double north;
    double east;
    float down;
};

struct vm_station_record {
    double longitudinal;
    double lateral;
    float vertical;
};

struct vm_record {
    int32_t id;
    char name[20];
    float length;
    float width;
    float height;
    float base_offset;
    float main_gear_position;
    float main_gear_half_track;
    float gear_height;
    float nose_gear_position;
    float radar_cross_section;
    uint8_t emitter_kind;
    uint8_t pad_61[3];
    int32_t station_count;
    vm_station_record stations[VM_STATIONS];
    float vulnerability[VM_VULNERABILITY_FACTORS];
};

struct world_tables_record {
    int32_t entity_vm_id[ENTITY_SLOTS];
    uint8_t entity_class[ENTITY_SLOTS];
    uint8_t entity_side[ENTITY_SLOTS];
    uint8_t entity_state[ENTITY_SLOTS];
    uint8_t pad_1197[3];
    entity_position_record entity_position[ENTITY_SLOTS];
    float entity_velocity[ENTITY_SLOTS][3];
    float entity_attitude[ENTITY_SLOTS][3];   // heading, pitch, roll (radians)
    float sim_time;
    float time_of_day;
    float time_of_day_offset;
    float sim_dt;
    int32_t time_compression;
    int32_t vm_index[VM_IDS];
    int32_t reserved_10744;
    vm_record vm_records[VM_RECORDS];
    int32_t random_seed;
};
#pragma pack(pop)

static_assert(sizeof(entity_position_record) == 20);
static_assert(sizeof(vm_station_record) == 20);
static_assert(sizeof(vm_record) == 316);
static_assert(offsetof(vm_record, emitter_kind) == 60);
static_assert(offsetof(vm_record, station_count) == 64);
static_assert(offsetof(vm_record, vulnerability) == 248);
static_assert(sizeof(world_tables_record) == 58152);
static_assert(offsetof(world_tables_record, entity_class) == 684);
static_assert(offsetof(world_tables_record, entity_side) == 855);
static_assert(offsetof(world_tables_record, entity_state) == 1026);
static_assert(offsetof(world_tables_record, entity_position) == 1200);
static_assert(offsetof(world_tables_record, entity_velocity) == 4620);
static_assert(offsetof(world_tables_record, entity_attitude) == 6672);
static_assert(offsetof(world_tables_record, sim_time) == 8724);
static_assert(offsetof(world_tables_record, time_compression) == 8740);
static_assert(offsetof(world_tables_record, vm_index) == 8744);
static_assert(offsetof(world_tables_record, vm_records) == 10748);
static_assert(offsetof(world_tables_record, random_seed) == 58148);

extern world_tables_record world_tables;
extern float mission_start_time;

// Entity classes of `entity_class`.
enum entity_class_value : uint8_t {
    ENTITY_FREE = 0,
    ENTITY_OWNSHIP = 1,
    ENTITY_AIRCRAFT = 2,
    ENTITY_SURFACE_OTHER = 3,
    ENTITY_MISSILE = 4,
    ENTITY_BOMB = 5,
    ENTITY_MOVING_UNIT = 6,
    ENTITY_STATIC_OBJECT = 7,
    ENTITY_SITE_FIRST = 8,
    ENTITY_SITE_LAST = 10,
};

// BKP message codes.
constexpr uint32_t BKP_MSG_COMPRESSION_UP = 1;
constexpr uint32_t BKP_MSG_COMPRESSION_DOWN = 2;
constexpr uint32_t BKP_MSG_TIME_FORWARD = 3;
constexpr uint32_t BKP_MSG_TIME_BACK = 4;

constexpr int TIME_COMPRESSION_MAX = 5;
constexpr float SECONDS_PER_DAY = 86400.0f;
constexpr float TIME_SHIFT_SECONDS = 10800.0f;
// The most seconds a flight's clock counts, and so the most flight time a pilot file holds, for a
// flight and for a career: the time of day the clock makes, a day's start and the pilot's shift
// added, still has whole seconds in an int32.
constexpr float FLIGHT_TIME_MAX = 2.0e9f;
constexpr double COLLISION_REACH = 2000.0;            // ft: no test beyond this in north or east
constexpr float SURFACE_COLLISION_HEIGHT = 1000.0f;  // ft above the ground
constexpr float RUNWAY_APPROACH_HEIGHT = 2000.0f;    // ft above the runway's ground

// A defence site's terrain mask: per 45-degree sector and range band, the tangent of the
// highest terrain elevation the site sees.
constexpr int TERRAIN_MASK_SECTORS = 8;
constexpr int TERRAIN_MASK_BANDS = 3;
constexpr float TERRAIN_MASK_BAND_LIMITS[TERRAIN_MASK_BANDS] = {11000.0f, 50000.0f, 400000.0f};
constexpr float TERRAIN_MASK_FLOOR = 0.01f;
constexpr float TERRAIN_MASK_RANGE_STEP = 6076.0f;
constexpr float TERRAIN_MASK_BEARING_STEP = 0.08726f;

void bkp_init();
void bkp_restore();
void bkp_save();
void bkp_update();
void bkp_handle_message(uint32_t code, const void* payload);

// 1 when the ownship (slot a) touches slot b, else 0.
int bkp_collision_test(int a, int b);
// The terrain mask of the site in the slot, from the ground around it.
void bkp_build_terrain_mask(int slot, float mask[TERRAIN_MASK_SECTORS][TERRAIN_MASK_BANDS]);
