// The audio-output module: simulation messages become the cue record's bytes (sim/ao_records.h).
#pragma once

#include "sim/ao_records.h"

#include <cstdint>

void ao_init();
void ao_restore();
void ao_save();
void ao_update();
void ao_handle_message(uint32_t code, const void* payload);
