// The flight view frame: opening the view, rendering up to three cameras a frame, choosing the
// cockpit panel, setting each camera's viewport, day light, palette effects and presenting.
#include "view/view.h"

#include "frame/misc.h"
#include "frame/palette.h"
#include "frame/screen.h"
#include "frame/settings.h"
#include "platform/platform.h"
#include "sim/mission_file.h"
#include "sim/te.h"
#include "sim/terrain.h"
#include "view/group.h"
#include "view/group_draw.h"
#include "view/terrain_draw.h"
#include "view/vo.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

// Each presented frame moves this state on. It starts at PANEL_NOTHING, and view_select_panel sets
// PANEL_DECODE whenever the chosen panel index changes. view_present then decodes the panel and
// moves to PANEL_COMPOSITE, after which each frame only overlays it.
int32_t panel_present_state = PANEL_NOTHING;
// Set to 1 on the frame the panel is decoded and back to 0 on the next overlay frame.
int32_t panel_redrawn_flag = 0;
int8_t cockpit_panel_index = 0;
int32_t cockpit_layout = 0;
// Starts at -1 so that the first view_select_panel call counts as a panel change and sets
// PANEL_DECODE.
int32_t view_last_panel_index = -1;
float panel_view_offset = 0.0f;
std::array<uint8_t*, VIEW_CAMERAS> camera_pixels_table{};
std::array<int32_t, VIEW_CAMERAS> view_camera_handle{};
double view_last_zoom = 1.0;
int32_t view_last_sun_angle = -1;
int32_t day_brightness = 100;
uint8_t night_flag = 0;
// Entry 0 holds the world level now shown and entry 1 the cockpit level. Both start at 0 and move
// at most PALETTE_STEP towards their targets per call, so reaching 100 from 0 takes 25 calls of
// view_palette_effects.
int32_t palette_effect_counters[2] = {0, 0};
// The glare intensity of the last palette update; a change forces a new palette even when both
// levels sit at their targets.
int32_t view_last_flash = 0;
int32_t view_redout_percent = 0;
uint8_t effects_paused = 0;

namespace {

// view_set_camera picks the wide or narrow value by the seeker's wide_field byte, and camera 1
// multiplies it by SEEKER_DISPLAY_ZOOM.
constexpr float SEEKER_WIDE_ZOOM = 0.0437f, SEEKER_NARROW_ZOOM = 0.0175f;
constexpr double SEEKER_DISPLAY_ZOOM = 3.42857;
constexpr int PALETTE_STEP = 4;
// Colour indices 0 to 208 are scaled by the world level. The 47 indices 209 to 255 are scaled by
// the cockpit level.
constexpr int WORLD_LAST = 208;
constexpr int HUD_RED = 3;

view_cockpit_hooks g_cockpit_hooks{};

// Steps by at most PALETTE_STEP without passing the target: 50 towards 100 gives 54, 98 towards
// 100 gives 100, and a value equal to the target is returned unchanged.
int move_towards(int value, int target) {
    if (value < target) return std::min(value + PALETTE_STEP, target);
    return std::max(value - PALETTE_STEP, target);
}

// A null page never matches; passing the same page number as a and b tests for a single page.
bool shows_page(const uint8_t* page, int a, int b) { return page != nullptr && (*page == a || *page == b); }

// The group file of the scenery detail level: the mission choice fills its path buffer; a
// flight started without the Control Center takes it from the main mission file.
std::string group_file_name(int level) {
    // Detail levels 0 to 3 use path buffers 1, 3, 5 and 7. strnlen stops the name at
    // PATH_BUFFER_SIZE even when the buffer has no terminator.
    const char* buffer = path_buffers[static_cast<size_t>(1 + 2 * level)];
    if (buffer != nullptr && buffer[0] != '\0') return std::string(buffer, strnlen(buffer, PATH_BUFFER_SIZE));
    mission_file_reader mission("VO");
    // The mission file's entries follow the same stride of two from MISSION_GRP8.
    return mission.file_name(MISSION_GRP8 + 2 * level);
}

// Camera 0 alone records its zoom in view_last_zoom. The other cameras' zooms are used only for
// their own viewports. The lights and the object frame are drawn only when asked, before the lists
// are flushed and the camera is closed.
void render_camera(int camera, int kind, int panel, bool lights_and_objects) {
    camera_pixels_table[static_cast<size_t>(camera)] = group_begin_camera(view_camera_handle[static_cast<size_t>(camera)], camera);
    group_clear_camera(camera);
    const double zoom = view_set_camera(panel, camera, kind);
    if (camera == 0) view_last_zoom = zoom;
    terrain_update(kind, camera, view_camera_handle[static_cast<size_t>(camera)]);
    world_draw_objects(kind, camera);
    if (lights_and_objects) {
        ground_lights_draw(kind);
        object_frame(kind);
    }
    group_flush_lists(kind);
    group_end_camera(camera);
}

// Camera 0 draws only what the panel shows of its picture, worked out again whenever what the
// compositor reads may have changed: the panel or its lists, the picture's doubling, the view.
void show_camera0_parts() {
    // Holds every input the shown parts depend on; the defaulted == lets one comparison decide
    // whether they must be worked out again.
    struct reading {
        int panel, across, down, mode, nothing;
        const uint16_t *upper, *lower;
        bool operator==(const reading&) const = default;
    };
    static reading last{-2, 0, 0, 0, 0, nullptr, nullptr};
    // Static, so the row and span buffers handed to render_set_shown_parts keep their storage
    // between recomputations.
    static std::vector<int32_t> row_first;
    static std::vector<int16_t> spans;
    const int panel = cockpit_panel_index;
    // The panel's view lists are read only when cockpit views are loaded and the index lies in 0
    // to COCKPIT_PANELS - 1. Otherwise the reading holds null for both lists.
    const bool listed = cockpit_views_loaded != 0 && panel >= 0 && panel < COCKPIT_PANELS;
    const reading now{panel, view_horizontal_scale(), view_vertical_scale(), vo_view_mode == VIEW_MFD,
                      panel_present_state == PANEL_NOTHING,
                      listed ? cockpit_upper_views[static_cast<size_t>(panel)].list.words : nullptr,
                      listed ? cockpit_lower_views[static_cast<size_t>(panel)].list.words : nullptr};
    if (now == last) return;
    last = now;
    // Before the flight's first frame the view presents nothing: all of the picture is drawn.
    const bool parts = panel_present_state != PANEL_NOTHING && view_panel_shown_parts(row_first, spans);
    // Null pointers give the renderer no parts, so camera 0 draws its whole picture.
    render_set_shown_parts(view_camera_handle[0], parts ? row_first.data() : nullptr, parts ? spans.data() : nullptr,
                           CAMERA0_HEIGHT);
}

}  // namespace

void view_set_cockpit_hooks(const view_cockpit_hooks& hooks) { g_cockpit_hooks = hooks; }

// vo_display_detail 1 doubles across, 2 doubles down, 3 doubles both, and 0 neither.
int view_horizontal_scale() { return vo_display_detail == 1 || vo_display_detail == 3 ? 2 : 1; }
int view_vertical_scale() { return vo_display_detail == 2 || vo_display_detail == 3 ? 2 : 1; }

// A detail level outside 0 to 3 skips the group file and its checks. The panel is selected before
// object_init. Because view_last_panel_index is still -1 at that point, the first panel is always
// marked for decoding.
void view_open() {
    terrain_load_height_field();
    if (g_cockpit_hooks.open_maps != nullptr) g_cockpit_hooks.open_maps();
    view_camera_handle[0] = group_open_camera(CAMERA0_WIDTH, CAMERA0_HEIGHT, 0);
    view_camera_handle[1] = group_open_camera(CAMERA1_SIDE, CAMERA1_SIDE, 1);
    view_camera_handle[2] = group_open_camera(CAMERA2_SIDE, CAMERA2_SIDE, 2);
    const int32_t level = settings_block.detail_level;
    if (level >= 0 && level <= 3) {
        // The terrain cells away from the route are read when the view first reaches them.
        group_select_terrain_cells();
        // Hundreds of models and textures are looked for in a few folders nothing writes to while
        // they are read: each folder is looked at once, not once a name.
        plat_listings_held held;
        // held lives to the end of this block, so it covers both the read and the check of waiting
        // names.
        group_read_file(group_file_name(level).c_str());
        // What the view reads in flight at a model's first lookup is read now and let go: a
        // file missing or damaged ends the program before the flight, not where the view first
        // reaches it.
        group_check_waiting_names();
    }
    vo_view_mode = VIEW_COCKPIT;
    cockpit_panel_index = 0;
    view_select_panel();
    object_init(world_assign_liveries());
    if (g_cockpit_hooks.open_cockpit != nullptr) g_cockpit_hooks.open_cockpit();
}

void view_render_frame() {
    // Before the view has opened its cameras there is nothing to draw into.
    if (view_camera_handle[0] == 0) return;
    view_set_day_light();
    // The panel is chosen before show_camera0_parts, because the parts depend on
    // cockpit_panel_index.
    const int kind = view_select_panel();
    show_camera0_parts();
    render_camera(0, kind, cockpit_panel_index, true);

    const seeker_record* seeker = display_pointer_table.seeker;
    // The seeker camera is drawn only in layout 1 (the forward cockpit or instrument view), with a
    // seeker of nonzero kind, and only while either display shows the TV page.
    if (cockpit_layout == 1 && seeker != nullptr && seeker->seeker_kind != 0 &&
        (shows_page(display_pointer_table.mfd_left_page, MFD_PAGE_TV, MFD_PAGE_TV) ||
         shows_page(display_pointer_table.mfd_right_page, MFD_PAGE_TV, MFD_PAGE_TV)))
        render_camera(1, CAMERA_SEEKER, 3, true);

    const target_view_record* inset = display_pointer_table.target_view;
    // The target inset is drawn only without pixel doubling and while its arrow is shown; it skips
    // ground lights and the object frame.
    if (vo_display_detail == 0 && inset != nullptr && inset->arrow_shown != 0) {
        render_camera(2, CAMERA_INSET, 0, false);
        inset_draw();
    }
    // The cockpit hook draws after all cameras. Effects are updated and the frame presented last.
    if (g_cockpit_hooks.draw_cockpit != nullptr) g_cockpit_hooks.draw_cockpit();
    effect_update();
    view_present();
}

// Returns the camera kind and sets cockpit_panel_index and cockpit_layout. Only the MFD mode
// returns CAMERA_SEEKER. Only the forward cockpit and instrument views use layout 1, and the MFD
// mode uses layout 2.
int view_choose_panel() {
    int kind = CAMERA_MAIN;
    cockpit_layout = 0;
    int panel = vo_view_mode;
    switch (vo_view_mode) {
    case VIEW_COCKPIT: {
        const int azimuth = static_cast<int>(std::trunc(vo_look_azimuth));
        // The azimuth is truncated first, so 0.7 counts as forward, -90 is side 1, 90 is side 2,
        // and any other angle such as 180 or 45 is side 3.
        const int side = azimuth == 0 ? 0 : azimuth == -90 ? 1 : azimuth == 90 ? 2 : 3;
        // Only an elevation of exactly 90 selects the look-up panel. A forward look at any other
        // elevation still selects the forward panel.
        if (vo_look_elevation == 90.0f) {
            panel = PANEL_LOOK_UP;
        } else if (side == 0) {
            panel = PANEL_FORWARD;
            cockpit_layout = 1;
        } else {
            // For example, azimuth -90 at elevation 0 gives panel 11, while azimuth 180 at
            // elevation 30 gives 16.
            panel = (vo_look_elevation != 0.0f ? 13 : 10) + side;
        }
        break;
    }
    case VIEW_HUD: panel = 1; break;
    case VIEW_INSTRUMENT:
        panel = 2;
        cockpit_layout = 1;
        break;
    case VIEW_MFD: {
        // A nonzero vo_mfd_side reads the left page; a TV or map page there selects panel 17 for
        // the left side or 18 for the right side, and any other page selects panel 3.
        const uint8_t* page = vo_mfd_side ? display_pointer_table.mfd_left_page : display_pointer_table.mfd_right_page;
        panel = shows_page(page, MFD_PAGE_TV, MFD_PAGE_MAP) ? (vo_mfd_side ? 17 : 18) : 3;
        cockpit_layout = 2;
        kind = CAMERA_SEEKER;
        break;
    }
    default: break;
    }
    // A mission end replaces the panel in every mode but leaves the kind and layout already
    // chosen.
    if (te_block.te_end_reason != 0) panel = PANEL_MISSION_END;
    cockpit_panel_index = static_cast<int8_t>(panel);
    return kind;
}

int view_select_panel() {
    const int kind = view_choose_panel();
    // The panel offset is looked up only when the index changes.
    if (cockpit_panel_index != view_last_panel_index) {
        // The large-display views show the seeker's picture without the panel's offset.
        panel_view_offset = vo_view_mode == VIEW_MFD ? 0.0f : view_panel_value(cockpit_panel_index);
        panel_present_state = PANEL_DECODE;
        view_last_panel_index = cockpit_panel_index;
    }
    // Applied every frame, so the MFD mode has no offset even when its panel index equals the
    // previous one.
    if (vo_view_mode == VIEW_MFD) panel_view_offset = 0.0f;
    return kind;
}

// The returned zoom is the seeker or unit zoom, before camera 1's display factor. For example, a
// wide seeker gives camera 1 a viewport zoom of 0.0437 * 3.42857, about 0.1498, while 0.0437 is
// returned.
double view_set_camera(int panel, int camera, int kind) {
    double zoom = 1.0;
    if (kind == CAMERA_SEEKER) {
        const seeker_record* s = display_pointer_table.seeker;
        zoom = s != nullptr && s->wide_field != 0 ? SEEKER_WIDE_ZOOM : SEEKER_NARROW_ZOOM;
    }
    viewport_record v{};
    if (camera == 0) {
        const panel_window w = view_panel_window(panel);
        v = {w.x, w.y, w.width, w.height, view_horizontal_scale(), view_vertical_scale(), panel_view_offset, 0.0f, zoom};
    } else if (camera == 1) {
        v = {0, 0, CAMERA1_SIDE, CAMERA1_SIDE, 1, 1, 0.0f, 0.0f, zoom * SEEKER_DISPLAY_ZOOM};
    } else {
        v = {0, 0, CAMERA2_SIDE, CAMERA2_SIDE, 1, 1, 0.0f, 0.0f, zoom};
    }
    group_set_viewport(v);
    return zoom;
}

void view_present() {
    wait_retrace();
    // Before the first panel is chosen, neither palette effects nor panel work run.
    if (panel_present_state != PANEL_NOTHING) view_palette_effects();
    // The decode frame sets redraw flags and moves to compositing. Every later frame overlays the
    // decoded panel until the panel changes again.
    if (panel_present_state == PANEL_DECODE) {
        panel_redrawn_flag = 1;
        view_decode_current_panel();
        set_redraw_flags();
        panel_present_state = PANEL_COMPOSITE;
    } else if (panel_present_state == PANEL_COMPOSITE) {
        view_overlay_panel();
        panel_redrawn_flag = 0;
    }
}

// With vo_time_of_day in 0 to 86400, the sun angle runs from -180 at 0, through 0 at 43200, to 180
// at 86400. The light is reset only when that angle changes.
void view_set_day_light() {
    const int32_t t = vo_time_of_day;
    const int32_t sun = t / 240 - 180;
    if (sun != view_last_sun_angle) {
        group_set_light_angle(sun);
        view_last_sun_angle = sun;
    }
    // d is 0 at t = 21600, peaks at 21600 when t is 43200, and is 0 again at 64800. For example, t
    // = 22500 gives d = 900, so the brightness is DAY_BRIGHTNESS_MIN + 30 unless that reaches 100.
    // Negative d is clamped up to the minimum.
    const int32_t d = t < 43200 ? t - 21600 : 64800 - t;
    day_brightness = std::clamp(d / 30 + DAY_BRIGHTNESS_MIN, DAY_BRIGHTNESS_MIN, 100);
    night_flag = day_brightness < NIGHT_BRIGHTNESS ? 1 : 0;
}

void view_palette_effects() {
    int g = vo_g_effect_level;
    int cockpit = 100, red = 0;
    // A positive level darkens the cockpit towards 0 at 100 and above. A negative level reddens
    // it, capped at 99: a level of -30 gives red 30 and a cockpit level of 70.
    if (g > 0) {
        g = std::min(g, 100);
        cockpit = 100 - g;
    } else if (g < 0) {
        red = std::min(-g, 99);
        cockpit = 100 - red;
    }
    view_redout_percent = red;
    // The world is also dimmed by daylight: a cockpit level of 70 at brightness 50 gives 35.
    const int world = day_brightness == 100 ? cockpit : cockpit * day_brightness / 100;
    const int flash = effect_glare_intensity;
    int& world_now = palette_effect_counters[0];
    int& cockpit_now = palette_effect_counters[1];
    // Returns early only when both counters have reached their targets, the flash is unchanged and
    // no update is requested. While the counters are still stepping, the palette is reloaded on
    // every call.
    if (cockpit_now == cockpit && world_now == world && flash == view_last_flash && !palette_update_request) return;
    view_last_flash = flash;
    cockpit_now = move_towards(cockpit_now, cockpit);
    world_now = move_towards(world_now, world);
    palette_scale_range(0, WORLD_LAST + 1, world_now, world_now, world_now);
    palette_scale_range(WORLD_LAST + 1, 255 - WORLD_LAST, cockpit_now, cockpit_now, cockpit_now);
    // A glare flash whitens evenly and replaces the red tint for that frame.
    if (flash != 0) palette_whiten(flash, flash, flash);
    else palette_whiten(red, 0, 0);
    if (palette_keep_menu_colour) {
        // The menu colour is restored from its base value shifted right by two, then the flag is
        // cleared so this happens once per request.
        for (int c = 0; c < 3; ++c) palette_dac[PALETTE_MENU_COLOUR * 3 + c] = palette_base[PALETTE_MENU_COLOUR * 3 + c] >> 2;
        palette_keep_menu_colour = 0;
    }
    const hud_record* hud = display_pointer_table.hud;
    // This comes after the restore above, so with red above 20 and a HUD of colour type HUD_RED
    // the menu colour ends as (0, 63, 0) whatever the restore wrote.
    if (red > 20 && hud != nullptr && hud->colour_type == HUD_RED) {
        palette_dac[PALETTE_MENU_COLOUR * 3] = 0;
        palette_dac[PALETTE_MENU_COLOUR * 3 + 1] = 63;
        palette_dac[PALETTE_MENU_COLOUR * 3 + 2] = 0;
    }
    if (palette_keep_mfd_colour) {
        for (int c = 0; c < 3; ++c) palette_dac[PALETTE_MFD_COLOUR * 3 + c] = palette_base[PALETTE_MFD_COLOUR * 3 + c] >> 2;
        palette_keep_mfd_colour = 0;
    }
    palette_load_dac();
    // Cleared only after the load, so a request made earlier always reaches the DAC.
    palette_update_request = 0;
}
