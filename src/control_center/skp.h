// The scorekeeper: the module's entry points.
#pragma once

#include <cstdint>

void skp_init();
void skp_restore();
void skp_save();
void skp_update();
void skp_handle_message(uint32_t code, const void* payload);
