// The ownship module: the module's entry points.
#pragma once

#include <cstdint>

void os_init();
void os_restore();
void os_save();
void os_update();
void os_handle_message(uint32_t code, const void* payload);
