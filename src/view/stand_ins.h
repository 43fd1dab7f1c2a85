// Routines of parts of the flight view that later work builds, as the frame calls them; until
// then they draw nothing (stand_ins.cpp holds every one of them, so each goes with one deletion).
#pragma once

#include "ownship/os_public.h"

#include <cstdint>

// World objects, animated objects and effects.
extern int32_t effect_glare_intensity;   // 0 to 99, read by the palette effects
int32_t world_assign_liveries();
void object_init(int32_t liveries);
void world_draw_objects(int camera_kind, int camera);
void object_frame(int camera_kind);
void effect_update();
void inset_draw();
void effect_clear_all();
void object_clear_all();
