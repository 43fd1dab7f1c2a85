// The surface entity module: the module's entry points.
#include "forces/se.h"

se_list_record se_list{};

// Targets, sites and moving units arrive with the other forces.
void se_init() {}
void se_restore() {}
void se_save() {}
void se_update() {}
void se_handle_message(uint32_t, const void*) {}
