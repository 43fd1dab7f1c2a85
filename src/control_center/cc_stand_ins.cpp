// Stand-ins for what the briefing map still has to build: the briefing entity readers and the
// map's picture and scrolling. Each is called where the Control Center needs it and does nothing
// yet; the map never moves, so its drag stays put.
#include "cockpit/cockpit.h"
#include "control_center/cc_navigation.h"
#include "control_center/missions.h"

int32_t map_rebuild_flag = 0;
void map_assemble() {}
void map_scroll(int32_t& dx, int32_t& dy) { dx = dy = 0; }
void map_free_clean_copy() {}

void missions_load_briefing_entities() {}
void missions_read_surface_entities(const char*) {}
void missions_read_ownship_file(const char*) {}
void missions_read_aircraft_file(const char*) {}
void missions_read_airbase_file(const char*) {}
