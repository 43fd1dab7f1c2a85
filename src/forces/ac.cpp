// The computer-flown aircraft module: the module's entry points.
#include "forces/ac.h"

// The aircraft arrive with the other forces.
void ac_init() {}
void ac_restore() {}
void ac_save() {}
void ac_update() {}
void ac_handle_message(uint32_t, const void*) {}
