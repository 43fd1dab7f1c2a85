// The ownship module: the module's entry points, its request codes and the codes it posts.
#pragma once

#include <cstdint>

struct vm_record;

// Requests and events the ownship handles.
constexpr uint32_t OS_MSG_TOI_NEXT = 1;
constexpr uint32_t OS_MSG_TOI_PREV = 2;
constexpr uint32_t OS_MSG_SOI_MODE_NEXT = 3;
constexpr uint32_t OS_MSG_SOI_MODE_PREV = 4;
constexpr uint32_t OS_MSG_AA_WEAPON_NEXT = 5;
constexpr uint32_t OS_MSG_AA_WEAPON_PREV = 6;
constexpr uint32_t OS_MSG_AG_WEAPON_NEXT = 7;
constexpr uint32_t OS_MSG_AG_WEAPON_PREV = 8;
constexpr uint32_t OS_MSG_RELEASE = 9;
constexpr uint32_t OS_MSG_FLARE = 10;
constexpr uint32_t OS_MSG_CHAFF = 11;
constexpr uint32_t OS_MSG_GUN_FIRE = 12;
constexpr uint32_t OS_MSG_GEAR = 20;
constexpr uint32_t OS_MSG_SPEED_BRAKE = 21;
constexpr uint32_t OS_MSG_EJECT = 22;
constexpr uint32_t OS_MSG_ENGINE_RESTART = 23;
constexpr uint32_t OS_MSG_ENGINE_CUTOFF = 24;
constexpr uint32_t OS_MSG_ECM = 30;
constexpr uint32_t OS_MSG_JETT_NEXT = 31;
constexpr uint32_t OS_MSG_JETT_PREV = 32;
constexpr uint32_t OS_MSG_JETTISON = 33;
constexpr uint32_t OS_MSG_RADAR_POWER = 40;
constexpr uint32_t OS_MSG_RANGE_UP = 41;
constexpr uint32_t OS_MSG_RANGE_DOWN = 42;
constexpr uint32_t OS_MSG_BARS_NEXT = 43;
constexpr uint32_t OS_MSG_BARS_PREV = 44;
constexpr uint32_t OS_MSG_WIDTH_NEXT = 45;
constexpr uint32_t OS_MSG_WIDTH_PREV = 46;
constexpr uint32_t OS_MSG_TACAN = 50;
constexpr uint32_t OS_MSG_AUTOPILOT = 51;
constexpr uint32_t OS_MSG_ILS = 52;
constexpr uint32_t OS_MSG_IFF = 53;
constexpr uint32_t OS_MSG_WAYPOINT_NEXT = 54;
constexpr uint32_t OS_MSG_WAYPOINT_PREV = 55;
constexpr uint32_t OS_MSG_ILS_SELECT = 56;
constexpr uint32_t OS_MSG_ILS_BASE_PREV = 57;
constexpr uint32_t OS_MSG_ILS_RUNWAY_NEXT = 58;
constexpr uint32_t OS_MSG_LEFT_MFD_NEXT = 60;
constexpr uint32_t OS_MSG_LEFT_MFD_PREV = 61;
constexpr uint32_t OS_MSG_RIGHT_MFD_NEXT = 62;
constexpr uint32_t OS_MSG_RIGHT_MFD_PREV = 63;
constexpr uint32_t OS_MSG_MAP_RANGE_UP = 64;
constexpr uint32_t OS_MSG_MAP_RANGE_DOWN = 65;
constexpr uint32_t OS_MSG_HUD_POWER = 70;
constexpr uint32_t OS_MSG_HUD_DECLUTTER = 71;
constexpr uint32_t OS_MSG_HUD_COLOUR_NEXT = 72;
constexpr uint32_t OS_MSG_HUD_COLOUR_PREV = 73;
constexpr uint32_t OS_MSG_DESIGNATE = 74;
constexpr uint32_t OS_MSG_SLEW_UP = 80;
constexpr uint32_t OS_MSG_SLEW_DOWN = 81;
constexpr uint32_t OS_MSG_SLEW_RIGHT = 82;
constexpr uint32_t OS_MSG_SLEW_LEFT = 83;
constexpr uint32_t OS_MSG_BREAK_LOCK = 84;
constexpr uint32_t OS_MSG_MISSILE_OVERRIDE = 85;
constexpr uint32_t OS_MSG_DOGFIGHT = 86;
constexpr uint32_t OS_MSG_MASTER_MODE = 87;
constexpr uint32_t OS_MSG_SOI_NEXT = 88;
constexpr uint32_t OS_MSG_SOI_PREV = 89;
constexpr uint32_t OS_MSG_HIT = 100;
constexpr uint32_t OS_MSG_COLLISION = 101;
constexpr uint32_t OS_MSG_IFF_RESET = 102;
constexpr uint32_t OS_MSG_MODEL_VIEW = 150;
constexpr uint32_t OS_MSG_MODEL_NEXT = 151;
constexpr uint32_t OS_MSG_MODEL_PREV = 152;
constexpr uint32_t OS_MSG_HUD_OPTION = 160;
constexpr uint32_t OS_MSG_HUD_LETTER = 201;
constexpr uint32_t OS_MSG_NEXT_VIEW_TARGET = 202;
constexpr uint32_t OS_MSG_INS = 203;
constexpr uint32_t OS_MSG_SPEED_BRAKE_OUT = 210;
constexpr uint32_t OS_MSG_SPEED_BRAKE_IN = 211;
constexpr uint32_t OS_MSG_SLEW_CENTRE = 220;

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

// The ownship's visual-model record (an all-zero record when its id has none).
const vm_record& os_model_record();
