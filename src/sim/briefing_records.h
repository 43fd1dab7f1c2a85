// The briefing entity tables: the selected mission's entity files as the briefing map reads them,
// each record copied byte for byte from its file. The Control Center's mission choice fills them
// and the theater's choice names the object list; the maps and the flight only read them.
#pragma once

#include <array>
#include <cstdint>

constexpr int BRIEFING_STATIC_SIZE = 44;
constexpr int BRIEFING_SITE_SIZE = 232;
constexpr int BRIEFING_MOVING_SIZE = 496;
constexpr int BRIEFING_AIRCRAFT_SIZE = 700;
constexpr int BRIEFING_AIR_BASE_SIZE = 300;
constexpr int BRIEFING_OWNSHIP_SIZE = 424;
constexpr int BRIEFING_SURFACE_MAX = 166;   // a section may hold at most 165
constexpr int BRIEFING_AIRCRAFT_MAX = 10;
constexpr int BRIEFING_AIR_BASES_MAX = 20;
// Offsets into the ownship block.
constexpr int BRIEFING_OWN_WAYPOINT_COUNT = 136;
constexpr int BRIEFING_OWN_WAYPOINTS = 140;
constexpr int BRIEFING_OWN_WAYPOINT_SIZE = 24;
constexpr int BRIEFING_OWN_OBJECTIVE_COUNT = 380;
constexpr int BRIEFING_OWN_OBJECTIVES = 384;
constexpr int BRIEFING_LIST_MAX = 10;       // waypoints, objectives, routes and inner lists

template <int CAPACITY, int SIZE>
struct briefing_table {
    int32_t count;
    std::array<std::array<uint8_t, SIZE>, CAPACITY> records;
};

extern briefing_table<BRIEFING_SURFACE_MAX, BRIEFING_STATIC_SIZE> missions_static_targets;
extern briefing_table<BRIEFING_SURFACE_MAX, BRIEFING_SITE_SIZE> missions_threat_sites;
extern briefing_table<BRIEFING_SURFACE_MAX, BRIEFING_MOVING_SIZE> missions_moving_targets;
extern briefing_table<BRIEFING_AIRCRAFT_MAX, BRIEFING_AIRCRAFT_SIZE> missions_aircraft;
extern briefing_table<BRIEFING_AIR_BASES_MAX, BRIEFING_AIR_BASE_SIZE> missions_air_bases;
extern std::array<uint8_t, BRIEFING_OWNSHIP_SIZE> missions_ownship_block;

// The selected theater's object list, which the flight's objects are read from.
constexpr int OBJECT_LIST_NAME_SIZE = 80;
extern char object_list_file_name[OBJECT_LIST_NAME_SIZE];
