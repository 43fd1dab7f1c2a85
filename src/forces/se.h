// The surface entity module: the module's entry points.
#pragma once

#include "sim/bkp.h"

#include <cstdint>

constexpr int SE_MAX_ENTITIES = 140;
// The surface entities in file order: static targets, then sites, then moving units.
struct se_list_record {
    int32_t count;
    int32_t entity[SE_MAX_ENTITIES];
};
extern se_list_record se_list;

constexpr int SE_MAX_MOVING_TARGETS = 20;
struct se_moving_list_record {
    int32_t count;
    int32_t entity[SE_MAX_MOVING_TARGETS];
};
// The moving units, and by world slot what each defence site does toward the ownship (0
// nothing, 1 considered, 2 acquiring, 3 locked, 4 guiding a missile) and the sector it
// searches (radians). All zero until the surface entities fill them.
extern se_moving_list_record se_moving_list;
extern uint8_t se_site_state_table[ENTITY_SLOTS];
extern float se_sector_bearing_table[ENTITY_SLOTS];
extern float se_sector_halfwidth_table[ENTITY_SLOTS];

void se_init();
void se_restore();
void se_save();
void se_update();
void se_handle_message(uint32_t code, const void* payload);
