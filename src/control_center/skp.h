// The scorekeeper: the module's entry points, its message codes and what it publishes.
#pragma once

#include <cstdint>
#include <string>

// Removes the pilot files' temporary copies a killed run left in the pilots folder; the result
// is how many went.
int skp_remove_stale_temp_files();
void skp_init();
// Reads the scorekeeper's save section back. A save whose career or flight result breaks the
// pilot file's rules is a damaged file, refused before anything is written. The pilot file is
// put back as it was when the mission was saved only once the restored mission is flown
// (`flight_flown`): at once during a flight, else when skp_flight_begins is called.
void skp_restore();
// Called once by the top-level run as a flight begins. The pilot file is copied to its backup
// (the name up to its first '.', then ".bak") as it stands, so that restoring the backup undoes
// the whole flight; then a restored save's copy of the career replaces the pilot file.
void skp_flight_begins();
// Appends the save section: the scorekeeper's state and a copy of the pilot file.
void skp_save();
// Times every shot still in the air.
void skp_update();
void skp_handle_message(uint32_t code, const void* payload);

// The codes the scorekeeper handles. Each posting module names the codes it posts in its own
// header (SKP_MSG_...); these names stay apart from theirs so both can meet in one source file.
constexpr uint32_t SKP_CODE_SHOT = 1;            // int32 launcher, int32 target (-1 none), int32 weapon
constexpr uint32_t SKP_CODE_RESULT = 2;          // the 24-byte skp_shot_report
constexpr uint32_t SKP_CODE_GUN_HITS = 3;        // int32 rounds that hit
constexpr uint32_t SKP_CODE_END_MISSION = 4;     // no payload; called directly by the executive
constexpr uint32_t SKP_CODE_SURFACE_KILL = 5;    // uint8 side of the destroyed unit
constexpr uint32_t SKP_CODE_AIR_KILL = 6;        // uint8 side of the destroyed aircraft
constexpr uint32_t SKP_CODE_GUN_MISSES = 8;      // int32 rounds that missed
constexpr uint32_t SKP_CODE_EVALUATE_MISSION = 9;

#pragma pack(push, 4)
// The payload of SKP_CODE_RESULT.
struct skp_shot_report {
    uint8_t weapon_class;      // 0 missile, else a bomb or an unguided rocket
    uint8_t pad_1[3];
    int32_t weapon_entity;
    int32_t result;            // 0 to 16
    float damage;              // above 0 counts as a hit
    float time_of_flight;
    float miss_distance;       // ft
};
#pragma pack(pop)
static_assert(sizeof(skp_shot_report) == 24);

// The text after the first ':' of a name, the whole text when it has none: "hd:" and "cd:"
// forms of one file name compare equal.
std::string skp_strip_drive(const std::string& name);
