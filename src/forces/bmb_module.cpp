// The bomb module: the module's entry points.
#include "forces/bmb.h"

uint8_t bmb_plume_byte = 0;

// Bombs arrive with the other forces.
void bmb_init() {}
void bmb_restore() {}
void bmb_save() {}
void bmb_update() {}
void bmb_handle_message(uint32_t, const void*) {}
