// The ownship module: the module's entry points and the codes it posts. The requests it handles
// are with its published block in sim/os_public.h.
#pragma once

#include "sim/os_public.h"

#include <cstdint>

struct vm_record;

// The ownship mission file's start (its airborne field): on the ground with the engine off; in
// the air with the gear up and the engine at cruise power; or in the air on a final approach,
// gear down and the power trimmed to hold the file's speed down its flight path.
constexpr int32_t OWN_START_ON_GROUND = 0;
constexpr int32_t OWN_START_AIRBORNE = 1;
constexpr int32_t OWN_START_ON_FINAL = 2;

// Codes the ownship posts to other modules.
constexpr uint32_t AO_MSG_ENGINE_RESTART = 20;
constexpr uint32_t AO_MSG_GEAR = 22;
constexpr uint32_t AO_MSG_SPEED_BRAKE = 24;
constexpr uint32_t AO_MSG_EJECT = 28;
constexpr uint32_t AO_MSG_TOUCHDOWN = 30;
constexpr uint32_t AO_MSG_CRASH = 32;
constexpr uint32_t AO_MSG_IFF_FRIEND = 46;
constexpr uint32_t AO_MSG_REFUSAL_BEEP = 60;
constexpr uint32_t AO_MSG_VOICE_WARNING = 62;   // payload: int32 warning 1-6
constexpr uint32_t AO_MSG_THREAT_TONE_OFF = 91;
constexpr uint32_t VO_MSG_SMOKE_ON = 92;
constexpr uint32_t VO_MSG_SMOKE_OFF = 93;
constexpr uint32_t VO_MSG_DESTROYED = 120;
constexpr uint32_t SKP_MSG_EVALUATE = 9;

void os_init();
void os_restore();
void os_save();
void os_update();
void os_handle_message(uint32_t code, const void* payload);
// Once every section of a restore is back: the ownship's selections that index the tables of
// other modules (the air bases of the landing aid) must lie inside them, or the save is damaged.
void os_restore_references();

// What setting the world on the terrain needs of the ownship: whether the mission starts it in
// the air, and its own copy of the altitude, terrain height and down it gets.
bool os_starts_airborne();
void os_take_ground_start(float altitude, float terrain_height);

// The ownship's visual-model record (an all-zero record when its id has none).
const vm_record& os_model_record();
