// The missile module: the module's entry points.
#include "forces/msl.h"

msl_list_record msl_list{};
uint8_t msl_motor_phase_table[MSL_SLOTS] = {};

// Missiles in flight arrive with the other forces.
void msl_init() {}
void msl_restore() {}
void msl_save() {}
void msl_update() {}
void msl_handle_message(uint32_t, const void*) {}
// No missile flies until the missile list arrives with the missiles themselves.
bool msl_guiding_at(int32_t, int32_t) { return false; }
