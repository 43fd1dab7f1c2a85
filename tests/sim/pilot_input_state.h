// The settings, world and ownship a pilot-input test starts from: the keyboard's repeat, a
// centred joystick calibration, a real-time 50 Hz world and an ownship at its start throttle.
#pragma once

#include "frame/settings.h"
#include "sim/bkp.h"
#include "sim/os_public.h"

#include <cstring>

inline void pilot_input_state_reset() {
    std::memset(&settings_block, 0, sizeof settings_block);
    settings_block.frame_dt = 0.02f;
    settings_block.typematic_rate = 15.0f;
    settings_block.typematic_delay = 0.5f;
    for (auto& a : settings_block.joystick_calibration) a = {1, 1001, 501, 0, 0, 1.0f};
    world_tables = {};
    world_tables.time_compression = 1;
    world_tables.sim_dt = 0.02f;
    os_public = {};
    os_public.os_initial_throttle = 1.5f;
}
