// The bomb module's records: the bombs and jettisoned stores in fall, their kinds and the release
// payload others send. The bomb module (forces/bmb.h) is their only writer.
#pragma once

#include "sim/bkp.h"

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int BMB_MAX_IN_FLIGHT = 10;
constexpr int BMB_NUM_KINDS = 6;
constexpr int BMB_JETTISONED = 6;   // the kind of a jettisoned store

// Messages the module handles.
constexpr uint32_t BMB_MSG_RELEASE = 1;
constexpr uint32_t BMB_MSG_REMOVE = 2;

struct bmb_kind_record {
    float drag_factor;
    float blast_radius;   // ft
    float arming_time;    // s
    float damage[3];      // by the realism column
};

// Fixed at init, not saved. Row 0 stands for "no kind".
extern std::array<bmb_kind_record, BMB_NUM_KINDS + 1> bmb_kind_table;

// Set to 0 by the module's init and never changed: the trail kind of a falling bomb.
extern uint8_t bmb_plume_byte;

#pragma pack(push, 4)

// BMB 1: kind 1..6, station, releaser, target (-1 none), entity type of the store.
struct bmb_release_payload {
    int32_t kind;
    int32_t station;
    int32_t releaser;
    int32_t target;
    int32_t entity_type;
};

struct bmb_record {
    uint8_t kind;   // 0: the record is free
    int32_t entity;
    int32_t target;
    int32_t releaser;
    double release_north;
    double release_east;
    float release_down;
    float dir_north, dir_east, dir_down;
    float drag;         // drag factor x air density at mid-fall height
    float drag_speed;   // drag x release speed
    float release_speed;
    float fall_time;
    uint8_t target_given;
};

struct bmb_list_record {
    int32_t count;
    int32_t entity[BMB_MAX_IN_FLIGHT];   // in release order
    int32_t spare;
};

#pragma pack(pop)

static_assert(sizeof(bmb_release_payload) == 20);
static_assert(sizeof(bmb_record) == 68);
static_assert(sizeof(bmb_record) * BMB_MAX_IN_FLIGHT == 680);
static_assert(sizeof(bmb_list_record) == 48);

extern bmb_list_record bmb_list;
extern bmb_record bmb_records[BMB_MAX_IN_FLIGHT];
extern int32_t bmb_index_table[ENTITY_SLOTS];
static_assert(sizeof bmb_index_table == 684);
