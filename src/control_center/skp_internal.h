// The scorekeeper's state and the routines its source files share.
#pragma once

#include "control_center/pilot_file.h"
#include "control_center/skp.h"

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int SKP_FAILURE_TEXT_SIZE = 600;
constexpr int SKP_COMPLETION_TEXT_SIZE = 200;
// The share of each objective list a mission needs, in hundredths.
constexpr int SKP_OBJECTIVE_SHARE_PERCENT = 48;
constexpr float SKP_NO_TARGET_MISS_DISTANCE = 1000000.0f;
constexpr int32_t SKP_RESULT_NO_TARGET = 8;
constexpr int32_t SKP_RESULT_KILL = 16;
constexpr int32_t SKP_GUIDED_BOMB_TYPE = 206;

// Everything the scorekeeper saves, in the order of its save section.
#pragma pack(push, 4)
struct skp_state_record {
    mission_result_block result;
    int32_t shot_count;
    int32_t priority_destroyed;   // as the last evaluation counted them
    int32_t protected_intact;
    shot_record shots[SHOT_LOG_MAX];
    uint8_t closed[SHOT_LOG_MAX];  // 1 once the shot's result has arrived
    shot_record spare;             // takes results that match no open shot
    char skp_failure_text[SKP_FAILURE_TEXT_SIZE];
};
#pragma pack(pop)
static_assert(sizeof(skp_state_record) == 8268);
static_assert(offsetof(skp_state_record, shot_count) == 688);
static_assert(offsetof(skp_state_record, shots) == 700);
static_assert(offsetof(skp_state_record, closed) == 7500);
static_assert(offsetof(skp_state_record, spare) == 7600);
static_assert(offsetof(skp_state_record, skp_failure_text) == 7668);

extern skp_state_record skp_state;

// What the flight has shown beyond the saved block. Whether the ownship has been in the air:
// only a return to the ground from the air is a landing, so an aircraft that never left the
// runway has not landed however long it waits there (saved in a section of its own). And the
// time flown when the pilot ejected, below 0 while he has not: the world runs on behind him
// until he leaves the ejection menu, and no save can follow.
struct skp_flight_record {
    uint8_t airborne_seen;
    float ejected_at;
};
extern skp_flight_record skp_flight;

// The time flown: the clock, or once the pilot has ejected, the time at which he did. The
// debrief's minutes and the result's flight time both read it.
float skp_time_flown();

// A free shot record: no entities, everything else 0.
shot_record skp_free_shot();

// Appends printf-formatted text to the NUL-terminated text of a field of `capacity` bytes,
// cutting what does not fit: no clause and no number can run past the field.
void skp_append(char* text, size_t capacity, const char* format, ...) __attribute__((format(printf, 3, 4)));
template <size_t N>
void skp_set(char (&text)[N], const char* value) {
    text[0] = '\0';
    skp_append(text, N, "%s", value);
}

// The messages.
void skp_shot_fired(const void* payload);
void skp_shot_result(const void* payload);
void skp_evaluate_mission();
void skp_end_mission();

// The priority targets a list of `listed` needs destroyed: the smallest whole number not
// below 0.48 of it, counted in whole numbers so no rounding moves the line.
int32_t skp_required_targets(int32_t listed);

// The world slot an entity number names, or false for a number outside the tables.
bool skp_entity_valid(int32_t entity);
// Whether an entity of `side` is the enemy of the ownship: sides 1 and 2 fight each other.
bool skp_hostile_to_ownship(uint8_t side);
// Whether the ownship stands within 30380 ft of a friendly air base, where an aircraft on the
// ground is safe in our hands.
bool skp_near_friendly_air_base();

// The pilot file of the settings: read it whole, or know it is not there. A damaged file ends
// a flight with its "PLT file corrupted" message and is left as it was; without a flight it
// reads as no file.
bool skp_read_pilot_file(plt_file_record& out);
// Whether the settings' pilot may have the settings' pilot file written: he is named, and no
// whole copy of the file (or of its backup where the file is missing or damaged) is stored under
// another name. Settings that name another pilot's file (a flight started straight from them)
// would otherwise give that pilot's career this one's flight. When `say`, a refusal is noted on
// the exit report with the file.
bool skp_pilot_file_ours(bool say);
// Copies the settings' pilot file, when it is whole, over its backup, through a temporary file;
// a copy the disc cannot take is named on the exit report and the old backup stays. A missing
// pilot file whose backup is whole ends the program, pointing at the restore, unless a new
// career may start in its place: the Control Center offered the restore, or a save's career
// will take the file's place.
void skp_backup_pilot_file(bool new_career_allowed);
// A career as a new pilot starts it: rank 0, state 0, the rank dated by the flight.
pilot_career_block skp_new_career();
// A name right-aligned in its field and cut to it, as "%20.20s" and "%80.80s" write it.
std::string skp_name_field(const std::string& name, int width);
// The entry of this flight's mission, named as the settings name it.
std::string skp_theater_field();
std::string skp_mission_field();
// Same mission: equal theaters, and equal missions after their drive prefixes.
bool skp_same_mission(const plt_mission_entry& a, const std::string& theater, const std::string& mission);
// Writes a whole pilot file under its "TMP" name and renames that over the old file, so
// the old career stays whole until the new one is complete.
void skp_commit_pilot_file(const std::string& bytes, bool restoring);
// A name as the scorekeeper's messages show it.
std::string skp_shown_name(const std::string& name);
// "FILE IO ERROR [SKP]. " + what + the name, through the raise path.
[[noreturn]] void skp_file_error(const char* what, const std::string& name);
