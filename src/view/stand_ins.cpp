// Stand-ins for the parts of the flight view still to come: they keep the frame's order of calls
// and draw nothing. Each block goes when its own work lands.
#include "view/stand_ins.h"

#include "platform/platform.h"
#include "view/view.h"

#include <cstring>

namespace {
constexpr int SCREEN_COLUMNS = 640, SCREEN_ROWS = 480;
}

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

// The cockpit: no panels are loaded, so every panel's 3D window is the whole screen with no
// view offset, decoding draws nothing and the composite shows camera 0's picture alone.
void init_cockpit() {}
void draw_cockpit() {}
void view_load_cockpit_views() {}
void view_decode_current_panel() {}
void set_redraw_flags() {}
panel_window view_panel_window(int) { return {0, 0, 640, 480}; }
float view_panel_value(int) { return 0.0f; }

// The moving map.
void load_MMD_TILES() {}
void map_flag_route_cells() {}

// The composite without a cockpit panel: camera 0's picture fills the screen, each of its pixels
// doubled across and down as the display detail asks.
void view_overlay_panel() {
    const uint8_t* picture = camera_pixels_table[0];
    uint8_t* screen = plat_display_memory();
    if (picture == nullptr || screen == nullptr) return;
    const int sx = view_horizontal_scale(), sy = view_vertical_scale();
    for (int y = 0; y < SCREEN_ROWS; ++y) {
        const uint8_t* row = picture + static_cast<size_t>(y / sy) * CAMERA0_WIDTH;
        uint8_t* out = screen + static_cast<size_t>(y) * SCREEN_COLUMNS;
        if (sx == 1) {
            std::memcpy(out, row, SCREEN_COLUMNS);
        } else {
            for (int x = 0; x < SCREEN_COLUMNS; ++x) out[x] = row[x / sx];
        }
    }
}
