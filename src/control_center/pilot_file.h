// The pilot file's records (career, mission results, shots) and the Control Center's copy of a pilot's career.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr int SHOT_LOG_MAX = 100;
constexpr int MEDAL_KINDS = 6;            // index 0 is never awarded
constexpr int DEBRIEF_TEXT_SIZE = 602;
constexpr int PLT_SHORT_FIELD = 20;       // callsign and second name, right-aligned
constexpr int PLT_LONG_FIELD = 80;        // theater and mission file names, right-aligned
constexpr int PILOT_RANKS = 6;
constexpr int PILOT_STATES = 4;           // training, active, deceased, retired
constexpr int AIRCRAFT_STATES = 3;        // undamaged, damaged, lost
constexpr int32_t PLT_YEAR_MAX = 9999;    // a flight date's year, with or without its century

// These three records are stored byte for byte in pilot files and mission saves.
#pragma pack(push, 4)

struct plt_date {
    int32_t day, month, year;
};

struct shot_record {
    int32_t weapon_entity;     // -1 in a free record
    int32_t launcher_entity;   // 0 is the ownship
    int32_t target_entity;     // -1 none
    float launch_time;
    int32_t weapon_type;       // visual-model id
    uint8_t launcher_side;
    uint8_t pad_21[3];
    int32_t launcher_type;
    float launcher_mach;
    float launcher_altitude;
    uint8_t target_side;
    uint8_t pad_37[3];
    int32_t target_type;
    float range;               // ft
    float aspect;              // radians, 0 to pi
    float time_of_flight;
    int32_t result;            // 0 to 16
    float damage;
    float miss_distance;       // ft
};

struct mission_result_block {
    int32_t mission_kind;
    plt_date flight_date;
    float flight_time;         // s
    int32_t air_kills;
    int32_t surface_kills;
    int32_t friendly_kills;
    int32_t missile_hits, missile_misses;
    int32_t gun_hits, gun_misses;   // rounds that hit and rounds that missed, not fired and hit
    int32_t bomb_hits, bomb_misses;
    int32_t difficulty;
    int32_t medals[MEDAL_KINDS];
    uint8_t aircraft;          // 0 undamaged, 1 damaged, 2 lost
    uint8_t success;
    char skp_debrief_text[DEBRIEF_TEXT_SIZE];
};

struct pilot_career_block {
    uint8_t rank;              // 0 lieutenant to 5 general
    uint8_t pilot_state;       // 0 training, 1 active, 2 deceased, 3 retired
    uint8_t pad_2[2];
    plt_date rank_date;
    float flight_time;         // s
    int32_t missions_completed;
    int32_t air_kills;
    int32_t surface_kills;
    int32_t friendly_kills;
    int32_t aircraft_lost;
    int32_t missile_hits, missile_misses;
    int32_t gun_hits, gun_misses;   // rounds that hit and rounds that missed, as the flight's result
    int32_t bomb_hits, bomb_misses;
    int32_t average_difficulty;
    int32_t medals[MEDAL_KINDS];
};

#pragma pack(pop)

static_assert(sizeof(shot_record) == 68);
static_assert(offsetof(shot_record, launcher_side) == 20);
static_assert(offsetof(shot_record, target_side) == 36);
static_assert(offsetof(shot_record, miss_distance) == 64);
static_assert(sizeof(mission_result_block) == 688);
static_assert(offsetof(mission_result_block, gun_hits) == 40);
static_assert(offsetof(mission_result_block, gun_misses) == 44);
static_assert(offsetof(mission_result_block, difficulty) == 56);
static_assert(offsetof(mission_result_block, aircraft) == 84);
static_assert(offsetof(mission_result_block, skp_debrief_text) == 86);
static_assert(sizeof(pilot_career_block) == 92);
static_assert(offsetof(pilot_career_block, flight_time) == 16);
static_assert(offsetof(pilot_career_block, missile_hits) == 40);
static_assert(offsetof(pilot_career_block, average_difficulty) == 64);
static_assert(offsetof(pilot_career_block, medals) == 68);

// The bytes a pilot file gives each part: the header, and one mission entry before its shots.
constexpr size_t PLT_HEADER_SIZE = 2 * PLT_SHORT_FIELD + sizeof(pilot_career_block) + 4;
constexpr size_t PLT_ENTRY_SIZE = 2 * PLT_LONG_FIELD + sizeof(mission_result_block) + 4;

// A pilot file as stored: the names' fields as they stand (up to a NUL inside the field), so the
// scorekeeper can compare and write them back unchanged.
struct plt_mission_entry {
    std::string theater;       // at most 80 characters, right-aligned
    std::string mission;
    mission_result_block result;
    std::vector<shot_record> shots;   // at most 100
};
struct plt_file_record {
    std::string callsign;      // at most 20 characters, right-aligned
    std::string name;          // the "second name", likewise
    pilot_career_block career;
    std::vector<plt_mission_entry> entries;   // newest first
};

// The step of the reading that found a pilot file short or a field out of range, as the
// "FILE IO ERROR [SKP.n]. PLT file corrupted" messages number them.
enum plt_read_step : int {
    PLT_UNREADABLE = -2,       // the name is there, yet gives no file to read (a folder)
    PLT_MISSING = -1,          // no file of the name
    PLT_READ_WHOLE = 0,
    PLT_READ_CAREER = 1,
    PLT_READ_COUNT = 2,
    PLT_READ_RESULT = 3,
    PLT_READ_SHOT_COUNT = 4,
    PLT_READ_SHOTS = 5,
};
// Parses a pilot file's bytes into out; PLT_READ_WHOLE when they hold it all, else the step
// that failed (out then holds what came before). A count larger than the file ends at the first
// entry it lacks, so no count makes it allocate more than the bytes can hold; bytes after the
// last counted entry fail at the count, as a count that lost entries. A field no career can hold
// is refused at the step that reads it, as a file cut short is: a blank callsign or name, or one
// with a NUL or a byte outside printable ASCII in its field, a rank, pilot state, aircraft state
// or success flag past its last value, a date with no such day or month, a negative count or
// medal, a flight time below 0 or past FLIGHT_TIME_MAX. The program writes none of them, so a
// file of zeros or of 0xFF is caught, and a name damaged so is not read as another pilot's.
plt_read_step plt_parse(const char* data, size_t size, plt_file_record& out);
// A result's fields but its date, by the rules plt_parse holds a stored result to: what a
// flight's result in a mission save must meet, since the flight's end adds it to the career.
bool plt_flight_result_valid(const mission_result_block& r);
// Reads a pilot file whole and parses it: PLT_MISSING when there is none, PLT_UNREADABLE when
// the name is there but cannot be read. `bytes`, when given, takes the file as it stands.
plt_read_step plt_read_file(const char* path, plt_file_record& out, std::string* bytes = nullptr);
// The bytes of a pilot file: names written cut to their fields, right-aligned ("%20.20s",
// "%80.80s"), so no name can shift the records after it.
std::string plt_format(const plt_file_record& file);
// A right-aligned name field without its left padding.
std::string plt_field_text(const std::string& field);
// One entry's bytes, as plt_format writes them.
void plt_format_entry(std::string& out, const plt_mission_entry& entry);
// The backup of a pilot file (the name up to its first '.', then ".bak"), empty when the name
// leaves it no room; and whether that backup holds a whole career.
std::string plt_backup_name(const std::string& path);
bool plt_backup_whole(const std::string& path);
// The name a pilot's career is stored under (the second name, its padding dropped): the pilot
// file's, or where that is missing, damaged or cannot be read, its backup's; none when neither
// holds a whole career. Only a pilot of that name may have either written or deleted: a roster
// line whose number was damaged into another pilot's, or settings naming another pilot's file,
// would otherwise give one pilot's career to another.
std::optional<std::string> plt_stored_name(const std::string& path);
// The Control Center told the player that the pilot file is gone and its backup can be
// restored; only then may a flight start a new career in its place (this run only).
void plt_offer_backup(const std::string& path);
bool plt_backup_offered(const std::string& path);
// Ends the program for a pilot file the step could not read, named as messages show it (path is
// as the settings hold it): "FILE IO ERROR [SKP.n]. PLT file corrupted. Delete " and the name,
// or, when its backup is whole, "... Restore from backup <backup> over <name>", since a deleted
// file would give way to a new career; for a missing one (only ever said when its backup is
// whole) "FILE IO ERROR [SKP]. PLT file not found. Restore from backup ..."; for a name that
// cannot be read, "FILE IO ERROR [SKP]. Could not open pilot scoring file, ".
[[noreturn]] void plt_raise_corrupt(plt_read_step step, const std::string& path);

// One mission of the Control Center's copy, its names with every blank removed.
struct cc_pilot_entry {
    std::string theater;
    std::string mission;
    mission_result_block result;
    std::vector<shot_record> shots;
};

struct cc_pilot_file_record {
    int32_t present;           // 0 when the pilot has no file yet
    std::string callsign;      // at most 20 characters, the left padding dropped
    std::string name;          // the "second name", likewise
    pilot_career_block career;
    std::vector<cc_pilot_entry> entries;   // as many as the file holds, newest first
    std::vector<std::string> theaters;     // the distinct theaters of the entries, first seen first
};
extern cc_pilot_file_record cc_pilot_file;

// Reads a pilot file whole into cc_pilot_file. A missing file gives an empty career with the
// settings' callsign and name; a damaged file (plt_parse refuses it) ends the program through
// plt_raise_corrupt. The roster looks at a pilot's file with plt_read_file before it chooses
// him, so a damaged one is named instead.
void cc_read_pilot_file(const char* path);
// The distinct theaters of cc_pilot_file's entries, in the order they first appear.
void cc_build_theater_list();

// The record pages' current mission entry of cc_pilot_file, -1 for none.
extern int32_t cc_record_entry;
// The shot log of that entry, as the debrief's table, into the mission summary's shot log box.
void debrief_format_shot();
