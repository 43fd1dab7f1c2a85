// Stand-ins for the parts of the flight view still to come: they keep the frame's order of calls
// and draw nothing. Each block goes when its own work lands.
#include "view/stand_ins.h"

// World objects, animated objects and effects.
int32_t effect_glare_intensity = 0;
int32_t world_assign_liveries() { return 0; }
void object_init(int32_t) {}
void world_draw_objects(int, int) {}
void object_frame(int) {}
void effect_update() {}
void inset_draw() {}
void effect_clear_all() {}
void object_clear_all() {}

