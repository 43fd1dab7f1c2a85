// The bookkeeper's module entries and the world tables.
#include "sim/bkp.h"

#include "sim/te.h"

world_tables_record world_tables{};
float mission_start_time = 0.0f;

// The bookkeeper's tables, clock and database loading come with the world.
void bkp_init() { world_tables.time_compression = 1; }
void bkp_restore() {}
void bkp_save() {}
void bkp_update() {}
void bkp_handle_message(uint32_t, const void*) {}

void te_reground_entities() {}
