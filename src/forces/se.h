// The surface entity module: the module's entry points.
#pragma once

#include <cstdint>

void se_init();
void se_restore();
void se_save();
void se_update();
void se_handle_message(uint32_t code, const void* payload);
