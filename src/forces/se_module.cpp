// The surface entity module: the module's entry points.
#include "forces/se.h"

se_list_record se_list{};
se_moving_list_record se_moving_list{};
uint8_t se_site_state_table[ENTITY_SLOTS]{};
float se_sector_bearing_table[ENTITY_SLOTS]{};
float se_sector_halfwidth_table[ENTITY_SLOTS]{};

// Targets, sites and moving units arrive with the other forces.
void se_init() {}
void se_restore() {}
void se_save() {}
void se_update() {}
void se_handle_message(uint32_t, const void*) {}
