// The computer-flown aircraft module: its entry points, the air bases' approach geometry and the
// readers of the air base files. Its records and tables are in sim/ac_records.h.
#pragma once

#include "sim/ac_records.h"
#include "sim/ao_records.h"
#include "sim/vo_records.h"

#include <cstddef>
#include <cstdint>

// The visual-model id of a store type (0 for the guns and the empty station).
int32_t ac_store_vm_id(int store_type);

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

// The record index of a world slot's aircraft, -1 when the slot holds none of ours.
int ac_record_index_of(int32_t entity);
