// Groups of models: the group table, its flags, the theater's group file and member lookups.
#pragma once

#include <array>
#include <cstdint>

constexpr int GROUP_MAX = 3200;
constexpr int GROUP_ON_DEMAND_FIRST = 2000;
constexpr int GROUP_SECTION_TITLE_SIZE = 84;   // at most 83 characters
constexpr int GROUP_NAME_SIZE = 81;             // names of at most 80 characters are read
constexpr int GROUP_TRAIL_MEMBERS_MIN = 10;

// Group flag bits.
constexpr uint8_t GROUP_ON_DEMAND = 0x01, GROUP_BRIEFING = 0x02, GROUP_ENTITY = 0x04, GROUP_MAP_CELL = 0x08,
                  GROUP_ALWAYS = 0x10, GROUP_LOADED_IN_FLIGHT = 0x20, GROUP_SEVERAL_NAMES = 0x40;

struct group_record {
    int16_t first_member;
    int16_t member_count;
    uint8_t flags;
};

extern std::array<group_record, GROUP_MAX> group_table;
extern int16_t group_clump_count;
extern char group_section_title[GROUP_SECTION_TITLE_SIZE];

void group_select_needed();
// Marks the groups of every cell of the terrain grid (the height field must be loaded) to be
// loaded on demand: a cell the view reaches away from the route, whose group the route did not
// flag, is read whole when it is first drawn. Before the group file is read.
void group_select_terrain_cells();
void group_reset_tables();
void group_read_file(const char* file_name);
// Reads, and lets go, every model the group file named that is read at its first lookup in
// flight (the terrain cells away from the route, the groups loaded on demand), as the lookup will
// read it: what could not be read ends the program now, naming its file, as it would then.
// After group_read_file, before the flight.
void group_check_waiting_names();
// A group below the on-demand range whose names were only recorded is read whole at its first
// lookup, which yields its entry at once.
int32_t group_get_member(int32_t group, int32_t variant);
void group_set_flags(int32_t group, uint8_t bits);
void group_clear_flags(uint8_t bits);
void group_flag_map_cell(int x, int y);
int group_map_cell_flagged(int x, int y);
void group_clear_map_flags();
const char* group_map_tile_name(int x, int y);
const char* group_mmd_tile_name(int x, int y);
// The ownship's elapsed mission time in seconds, as its navigation record shows it (0 before it has one).
int32_t vo_get_elapsed_time();
// Whether the n-th name (from 0) of a group is matched to the light palette entries.
bool group_name_uses_light_entries(int32_t group, int k);
