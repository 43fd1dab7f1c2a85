// Filling the briefing entity tables (sim/briefing_records.h) from the selected mission's entity
// files.
#pragma once

#include "sim/briefing_records.h"

struct mission_record;

// What selecting a mission does with that mission's record: its group and model names into the
// path buffers, its four entity files into the tables, and the briefing flag on the groups they use.
void missions_load_briefing_entities_of(const mission_record& record);
