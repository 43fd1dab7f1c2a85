// Stand-ins for the parts of the flight view still to come: they keep the frame's order of calls
// and draw nothing. Each block goes when its own work lands.
#include "view/stand_ins.h"

// The moving map.
void load_MMD_TILES() {}
void map_flag_route_cells() {}

