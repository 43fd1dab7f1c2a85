// The flight view: opening it, the frame of up to three cameras, the panel choice, the cameras'
// viewports, day light, palette effects and presenting the picture.
#pragma once

// What the top-level run calls around the flight comes with it.
#include "view/effects.h"
#include "view/ground_lights.h"
#include "view/group.h"
#include "view/inset.h"
#include "view/objects.h"
#include "view/panels.h"
#include "view/world_objects.h"

#include <array>
#include <cstdint>

constexpr int VIEW_CAMERAS = 3;
constexpr int CAMERA0_WIDTH = 640, CAMERA0_HEIGHT = 481;
constexpr int CAMERA1_SIDE = 140, CAMERA2_SIDE = 64;
constexpr int PANEL_FORWARD = 0, PANEL_MISSION_END = 10, PANEL_LOOK_UP = 19;
constexpr int MFD_PAGE_TV = 6, MFD_PAGE_MAP = 7;
constexpr int DAY_BRIGHTNESS_MIN = 29;
constexpr int NIGHT_BRIGHTNESS = 80;

// Panel present states.
constexpr int32_t PANEL_COMPOSITE = 0, PANEL_DECODE = 3, PANEL_NOTHING = 32;

extern int32_t panel_present_state;
extern int32_t panel_redrawn_flag;
extern int8_t cockpit_panel_index;
// The displays the chosen panel shows, which the cockpit draws to: 0 none, 1 the two displays of
// the instrument panel, 2 one display filling the screen.
extern int32_t cockpit_layout;
extern int32_t view_last_panel_index;
extern float panel_view_offset;
extern std::array<uint8_t*, VIEW_CAMERAS> camera_pixels_table;
extern std::array<int32_t, VIEW_CAMERAS> view_camera_handle;
extern double view_last_zoom;
extern int32_t view_last_sun_angle;
extern int32_t day_brightness;
extern uint8_t night_flag;
// The smoothed percents of the palette effects: world colours, cockpit colours.
extern int32_t palette_effect_counters[2];
extern int32_t view_last_flash;
extern int32_t view_redout_percent;
extern uint8_t effects_paused;

// What the flight view asks of the maps and the cockpit above it. When the view opens: the moving
// map's picture and the terrain corridor of the route, before the groups are read so that the
// corridor's cells load with them, and the cockpit's pictures once the cameras exist. Once a
// frame: the cockpit's displays over the rendered world. The top-level run hands them down;
// until then the view draws the world alone.
struct view_cockpit_hooks {
    void (*open_maps)();
    void (*open_cockpit)();
    void (*draw_cockpit)();
};
void view_set_cockpit_hooks(const view_cockpit_hooks& hooks);

void view_open();
void view_render_frame();
int view_select_panel();
int view_choose_panel();
double view_set_camera(int panel, int camera, int camera_kind);
void view_present();
void view_palette_effects();
void view_set_day_light();
int view_horizontal_scale();
int view_vertical_scale();
