// The audio-output module: the module's entry points.
#pragma once

#include <cstdint>

void ao_init();
void ao_restore();
void ao_save();
void ao_update();
void ao_handle_message(uint32_t code, const void* payload);
