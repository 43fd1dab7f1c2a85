// The surface entity module: static targets, defence sites and moving units; the module's entry
// points and routines. Its tables and records are in sim/se_records.h.
#pragma once

#include "sim/bkp.h"
#include "sim/se_records.h"

#include <cstddef>
#include <cstdint>

void se_init();
void se_restore();
void se_save();
void se_update();
void se_handle_message(uint32_t code, const void* payload);

// Reads a surface entity mission file of that name into the module and the world tables. A
// file that ends short, breaks a limit, names a slot twice or refers to nothing ends the
// program with the module's message.
void se_read_mission_file(const char* name);
// Builds the sensor, weapon and range-band tables.
void se_build_tables();
// The site or moving-unit record behind a slot of class 6 or 8 to 10, else null.
se_threat_site_record* se_site_record_of(int32_t entity);

// Moves moving unit i (its index in the file) along its timed route for one frame.
void se_follow_route(int unit);
// 1 when the site sees the target within its sector, else 0. The countermeasure delay the
// target imposes now and whether it jams go to the outputs, except when the terrain masks the
// target: then neither is written. A target that is neither the ownship nor an aircraft of the
// module's list, or is gone from the world, is never seen.
int32_t se_site_can_engage(int32_t site, int32_t target, float* delay, int32_t* jamming);
// The ground-threat skill row (realism option 14), 0 when the setting is out of range.
int se_ground_threat_skill();
