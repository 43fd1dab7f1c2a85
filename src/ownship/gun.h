// The gun module: the module's entry points.
#pragma once

#include <cstdint>

void gun_init();
void gun_restore();
void gun_save();
void gun_update();
void gun_handle_message(uint32_t code, const void* payload);
