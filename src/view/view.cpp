// The flight view frame.
#include "view/view.h"

int32_t panel_refresh_mode = 32;
uint8_t effects_paused = 0;
int32_t palette_effect_counters[2] = {0, 0};

// Terrain, cameras, models, effects and the cockpit arrive with the world view; until then a
// frame draws nothing.
void view_load_cockpit_views() {}
void effect_clear_all() {}
void object_clear_all() {}
void group_select_needed() {}
void group_reset_tables() {}
void view_open() {}
void ground_lights_build() {}

void view_render_frame() {
    // Presenting a frame draws the whole cockpit panel when asked to.
    if (panel_refresh_mode == 3) panel_refresh_mode = 0;
}
