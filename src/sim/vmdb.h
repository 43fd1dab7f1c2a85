// The visual-model database: the physical facts behind every visual-model id.
#pragma once

#include "sim/bkp.h"

#include <cstdint>
#include <string>

constexpr int VM_FILE_RECORD_BASE_SIZE = 136;   // a record without stations
constexpr int VM_FILE_STATION_SIZE = 12;
constexpr int VM_USED_FLAG_COUNT = 501;         // one per id 0 to 500
constexpr int32_t VM_ID_AIR_BASE = 416;

// One byte per visual-model id: the mission needs that model. Cleared at each new mission by
// the bookkeeper, set by the mission loaders; visual output keeps it with its saved state.
extern uint8_t vm_used_flags[VM_USED_FLAG_COUNT];

// Reads the database file into the world tables' records and index (zeroed first). A file
// that cannot be opened, or whose counts, ids or lengths break the tables, ends the program
// with the bookkeeper's message.
void vm_load_database(const std::string& name);
// Whether any of the records carries the id.
bool vm_record_exists(int32_t id);
// The record index of an id, -1 for an id outside 0 to 499.
int vm_index_of(int32_t id);
// The record of a slot's model (record 0 for an id the database does not carry).
const vm_record& vm_record_of_slot(int slot);
