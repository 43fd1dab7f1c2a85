// The audio-output module: the module's entry points.
#include "sound/ao.h"

// Cue flags arrive with the sound.
void ao_init() {}
void ao_restore() {}
void ao_save() {}
void ao_update() {}
void ao_handle_message(uint32_t, const void*) {}
