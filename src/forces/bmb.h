// The bomb module: the module's entry points.
#pragma once

#include <cstdint>

// Set to 0 by the bomb module's init and never changed: the trail kind of a falling bomb.
extern uint8_t bmb_plume_byte;

void bmb_init();
void bmb_restore();
void bmb_save();
void bmb_update();
void bmb_handle_message(uint32_t code, const void* payload);
