// The missile module's records: every missile in flight, the type table, the published list and
// the codes and launch payload others send. The missile module (forces/msl.h) is their only writer.
#pragma once

#include "sim/bkp.h"

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int MSL_MAX_IN_FLIGHT = 10;
constexpr int MSL_NUM_KINDS = 10;
constexpr int MSL_SLOTS = ENTITY_SLOTS;

// Messages the module handles.
constexpr uint32_t MSL_MSG_LAUNCH = 1;
constexpr uint32_t MSL_MSG_FLARE = 2;
constexpr uint32_t MSL_MSG_REMOVE = 3;
constexpr uint32_t MSL_MSG_GUIDANCE_END = 4;

// Codes the module posts besides visual output's.
constexpr uint32_t AO_MSG_MISSILE_LAUNCH = 50;
constexpr uint32_t AO_MSG_STORE_RELEASE = 52;
constexpr uint32_t SKP_MSG_SHOT_OPEN = 1;

// Launch status of a launch message.
enum msl_launch_status : uint8_t {
    MSL_LAUNCH_GUIDED = 0,
    MSL_LAUNCH_NO_TARGET = 1,
    MSL_LAUNCH_NO_TONE = 2,
    MSL_LAUNCH_JAMMED = 3,
    MSL_LAUNCH_SILENT_SITE = 4,
};

// Guidance states (`guidance_state`, and `end_state`, which keeps one of them).
enum msl_guidance_state : uint8_t {
    MSL_GUIDED = 0,
    MSL_OUTSIDE_CONE = 1,
    MSL_TOO_SLOW = 2,
    MSL_CLOSING_TOO_SLOWLY = 3,
    MSL_TIMED_OUT = 4,
    MSL_UNARMED_INTERCEPT = 5,
    MSL_DECOYED = 6,
    MSL_INTERCEPT = 7,
    MSL_NO_SOLUTION = 8,
    MSL_GROUND = 9,
    MSL_LOST_SUPPORT = 10,
    MSL_NO_TONE = 11,
    MSL_JAMMED = 12,
    MSL_SILENT_SITE = 13,
    MSL_DEFEATED = 14,
    MSL_SITE_STOPPED = 15,
};
constexpr int MSL_GUIDANCE_STATES = 16;

// One row of the type table, by kind.
struct msl_type_record {
    float mass_boost, mass_sustain, mass_empty;
    float drag_subsonic, drag_transonic, drag_supersonic, drag_slope, drag_min;
    float thrust_boost, thrust_sustain;
    float seeker_cos;
    float min_speed;
    float launch_phase;
    float boost_end, sustain_end;
    float max_flight_time;
    float min_closing;
    float arming_time;
    float pk_high, pk_mid, pk_low;
};

// Built by msl_init, not saved. Row 0 stands for "no kind" and is never flown.
extern std::array<msl_type_record, MSL_NUM_KINDS + 1> msl_type_table;
extern int32_t msl_decoy_resistance[3];

// The saved images are raw: doubles on 4-byte boundaries, every structure padded to 4.
#pragma pack(push, 4)

// MSL 1: uint8 kind; int32 station; int32 launcher; int32 target (-1 none); uint8 status.
struct msl_launch_payload {
    uint8_t kind;
    uint8_t pad_1[3];
    int32_t station;
    int32_t launcher;
    int32_t target;
    uint8_t status;
    uint8_t pad_17[3];
};

struct msl_record {
    uint8_t kind;   // 0: the record is free
    uint8_t launch_radar_mode;
    int32_t entity;
    int32_t launcher;
    int32_t target;
    float flight_time;
    float time_to_go;
    float closing_estimate;
    uint8_t guidance_state;
    uint8_t end_state;
    int32_t state_changes;
    uint8_t ended;
    double aim_north;
    double aim_east;
    float aim_down;
    uint8_t seeker_active;
    float kill_probability;
    float range;
    double decoy_north;
    double decoy_east;
    float decoy_down;
    // The row of the type table, held as its kind so the record never holds a pointer.
    int32_t type;
};

struct msl_list_record {
    int32_t count;
    int32_t entity[MSL_MAX_IN_FLIGHT];
    int32_t target[MSL_MAX_IN_FLIGHT];
    int32_t launcher[MSL_MAX_IN_FLIGHT];
    uint8_t guidance_state[MSL_MAX_IN_FLIGHT];
    // Rows: the nose direction, then the two other body axes.
    float attitude[MSL_MAX_IN_FLIGHT][3][3];
};

// What the other modules read: the list, the motor phase of every slot (0 burnt out or none,
// 1 burning, 2 launch phase) and the longest time to impact of the ownship's missiles.
struct msl_shared_block_record {
    msl_list_record list;
    uint8_t motor_phase[MSL_SLOTS];
    float time_to_impact;
};

struct msl_record_block_record {
    msl_record records[MSL_MAX_IN_FLIGHT];
    int32_t index_table[MSL_SLOTS];   // record index of each slot holding a missile
};

#pragma pack(pop)

static_assert(sizeof(msl_launch_payload) == 20);
static_assert(sizeof(msl_record) == 96);
static_assert(offsetof(msl_record, aim_north) == 40);
static_assert(offsetof(msl_record, decoy_north) == 72);
static_assert(sizeof(msl_list_record) == 496);
static_assert(sizeof(msl_shared_block_record) == 672);
static_assert(sizeof(msl_record_block_record) == 1644);

extern msl_shared_block_record msl_shared_block;
extern msl_record_block_record msl_record_block;

inline msl_list_record& msl_list = msl_shared_block.list;
inline auto& msl_motor_phase_table = msl_shared_block.motor_phase;
inline float& msl_time_to_impact = msl_shared_block.time_to_impact;
inline auto& msl_records = msl_record_block.records;
inline auto& msl_index_table = msl_record_block.index_table;
