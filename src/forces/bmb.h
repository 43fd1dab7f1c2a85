// The bomb module: free-fall bombs and jettisoned stores from release to the ground.
#pragma once

#include "sim/bkp.h"
#include "sim/bmb_records.h"

#include <array>
#include <cstddef>
#include <cstdint>

void bmb_init();
void bmb_restore();
void bmb_save();
void bmb_update();
void bmb_handle_message(uint32_t code, const void* payload);

// The horizontal distance a bomb with drag term K (drag x release speed) has travelled after t
// seconds, per foot per second of release speed. It holds at its peak instead of running back.
float bmb_range_factor(float drag_speed, float t);
