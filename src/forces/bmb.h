// The bomb module: the module's entry points.
#pragma once

#include <cstdint>

void bmb_init();
void bmb_restore();
void bmb_save();
void bmb_update();
void bmb_handle_message(uint32_t code, const void* payload);
