// The missile module: the module's entry points.
#pragma once

#include <cstdint>

void msl_init();
void msl_restore();
void msl_save();
void msl_update();
void msl_handle_message(uint32_t code, const void* payload);

// Whether a missile in flight guides at the target from the launcher (guidance state 0).
bool msl_guiding_at(int32_t target, int32_t launcher);
