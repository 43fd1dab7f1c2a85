// The flight view frame.
#include "view/view.h"

#include "frame/misc.h"
#include "frame/settings.h"
#include "sim/mission_file.h"
#include "view/group.h"

#include <string>

int32_t panel_refresh_mode = 32;
uint8_t effects_paused = 0;
int32_t palette_effect_counters[2] = {0, 0};

// Terrain, cameras, models, effects and the cockpit arrive with the world view; until then a
// frame draws nothing.
void view_load_cockpit_views() {}
void effect_clear_all() {}
void object_clear_all() {}

// Until the rest of the flight view stands, opening it reads the group file of the scenery
// detail level, so every model the flight needs is loaded before it starts.
void view_open() {
    const int32_t level = settings_block.detail_level;
    if (level < 0 || level > 3) return;
    std::string name;
    if (path_buffers[1 + 2 * level] != nullptr && path_buffers[1 + 2 * level][0] != '\0') {
        name = path_buffers[1 + 2 * level];
    } else {
        mission_file_reader mission("VO");
        name = mission.file_name(MISSION_GRP8 + 2 * level);
    }
    group_read_file(name.c_str());
}
void ground_lights_build() {}

void view_render_frame() {
    // Presenting a frame draws the whole cockpit panel when asked to.
    if (panel_refresh_mode == 3) panel_refresh_mode = 0;
}
