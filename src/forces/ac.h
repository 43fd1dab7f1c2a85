// The computer-flown aircraft module: the module's entry points and the air bases of the theater.
#pragma once

#include <cstdint>

constexpr int AIR_BASES_MAX = 20;
constexpr int RUNWAYS_MAX = 4;
constexpr int AIR_BASE_NAME_SIZE = 10;

struct ac_approach_point {
    double north;
    double east;
    float down;
};

struct runway_record {
    char name[AIR_BASE_NAME_SIZE];
    char second_name[AIR_BASE_NAME_SIZE];
    double north;   // the threshold
    double east;
    float down;
    float heading;   // degrees
    float runway_length;
    float runway_width;
    float taxi_along;
    float taxi_across;
    uint8_t runway_ils;
    float sin_heading;
    float cos_heading;
    ac_approach_point approach_far;
    ac_approach_point approach_near;
};

struct air_base_record {
    char name[AIR_BASE_NAME_SIZE];
    uint8_t air_base_side;
    double north;
    double east;
    float down;
    int32_t runway_count;
    runway_record runways[RUNWAYS_MAX];
};

struct air_base_table_record {
    int32_t count;
    air_base_record bases[AIR_BASES_MAX];
};

extern air_base_table_record air_base_table;

// What visual output reads of the computer-flown aircraft, in `ac_list` order.
constexpr int AC_MAX = 10;
struct ac_list_record {
    int32_t count;
    int32_t entity[AC_MAX];
};
extern ac_list_record ac_list;
extern uint8_t ac_engine_state_table[AC_MAX];   // 0, 1 or 2: drawn as the engine glow
extern uint8_t ac_gear_down_table[AC_MAX];      // drawn as the gear
// Nine arrays, one per element of each aircraft's body matrix; the first three are the nose axis.
extern float ac_body_axes_table[9][AC_MAX];

// Where the approach points lie: distances along the runway heading and to its right.
constexpr double APPROACH_FAR_ALONG = -60761.0;
constexpr double APPROACH_NEAR_ALONG = -38112.3;
constexpr float APPROACH_HEIGHT = -2000.0f;

// The point `along` ft down the runway's heading and `across` ft to its right.
struct ac_ground_point {
    double north;
    double east;
};
ac_ground_point ac_runway_point(const runway_record& runway, double along, double across);

// Clears the air base table and reads it from the file the main mission file names.
void ac_load_air_bases();
// Reads an air base file of that name into the table.
void ac_read_air_base_file(const char* name);

void ac_init();
void ac_restore();
void ac_save();
void ac_update();
void ac_handle_message(uint32_t code, const void* payload);
