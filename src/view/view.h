// The flight view: cameras, the frame, effects, objects, groups and ground lights.
#pragma once

#include <cstdint>

// 32 while no flight is shown, 3 to redraw the whole cockpit panel, 0 in normal flight.
extern int32_t panel_refresh_mode;
extern uint8_t effects_paused;
extern int32_t palette_effect_counters[2];

void view_load_cockpit_views();
void effect_clear_all();
void object_clear_all();
void group_select_needed();
void group_reset_tables();
void view_open();
void ground_lights_build();
void view_render_frame();
