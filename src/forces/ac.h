// The computer-flown aircraft module: the module's entry points.
#pragma once

#include <cstdint>

void ac_init();
void ac_restore();
void ac_save();
void ac_update();
void ac_handle_message(uint32_t code, const void* payload);
