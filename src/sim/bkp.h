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

void bkp_init();
void bkp_restore();
void bkp_save();
void bkp_update();
void bkp_handle_message(uint32_t code, const void* payload);
