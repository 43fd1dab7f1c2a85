// The scorekeeper: the module's entry points.
#include "control_center/skp.h"

// Shot log, evaluation and debrief arrive with the pilot career.
void skp_init() {}
void skp_restore() {}
void skp_save() {}
void skp_update() {}
void skp_handle_message(uint32_t, const void*) {}
