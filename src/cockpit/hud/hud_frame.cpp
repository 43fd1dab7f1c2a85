// The head-up display's frame: the window, its colour, the in-flight menus drawn in it, the
// dispatch to the mode painter and the shared symbols, and the indexer lamps beside it.
#include "cockpit/hud/hud.h"

#include "cockpit/cockpit.h"
#include "frame/error.h"
#include "frame/palette.h"
#include "frame/screen.h"
#include "sim/te.h"
#include "view/overlay.h"
#include "view/view.h"
#include "view/vo.h"

#include <cstdio>

// The view seen on the previous do_hud call; do_hud re-places the window when the view differs
// from it, and hud_last_on plays the same part for the record's hud_on.
uint8_t hud_last_view = 0;
int32_t hud_last_on = 0;
// The colour type the HUD palette entry holds now; do_hud reloads the palette only when the
// record's colour_type differs from it.
int32_t hud_colour_type_shown = 0;
// Each lamp's byte as it was last drawn; hud_init zeroes it, so only lamps with a nonzero byte are
// drawn until the panel is redrawn.
std::array<uint8_t, HUD_LAMP_COUNT> hud_lamp_last{};
hud_flight_menus hud_menus{};

namespace {

// Where one indexer lamp sits, the pictures for its two states, and the index into
// cockpit_redraw_flags that is set after it is drawn.
struct lamp_place {
    int x, up;   // up: rows above the window's bottom
    hud_picture_index lit, dark;
    int redraw_flag;
};
// Entry i pairs with case i of lamp_byte: 0 aoa_fast on the up pictures, 1 aoa_on_speed on the
// zero pictures, 2 aoa_slow on the down pictures, 3 nose-wheel steering.
constexpr lamp_place LAMPS[HUD_LAMP_COUNT] = {
    {169, 20, HUD_PICTURE_AOA_UP_LIT, HUD_PICTURE_AOA_UP_DARK, 3},
    {169, 42, HUD_PICTURE_AOA_ZERO_LIT, HUD_PICTURE_AOA_ZERO_DARK, 2},
    {169, 61, HUD_PICTURE_AOA_DOWN_LIT, HUD_PICTURE_AOA_DOWN_DARK, 1},
    {453, 42, HUD_PICTURE_NWS_LIT, HUD_PICTURE_NWS_DARK, 4},
};

// Any lamp number other than 0, 1 or 2 reads nose_wheel_steering.
uint8_t lamp_byte(const hud_record& h, int lamp) {
    switch (lamp) {
    case 0: return h.aoa_fast;
    case 1: return h.aoa_on_speed;
    case 2: return h.aoa_slow;
    default: return h.nose_wheel_steering;
    }
}

struct rgb_percent {
    int red, green, blue;
};
// Green, white, black and red; any other type shows blue.
constexpr rgb_percent HUD_TINTS[5] = {{0, 100, 0}, {100, 100, 100}, {0, 0, 0}, {100, 0, 0}, {0, 0, 100}};

// The head-up display view shows the window lower on the screen; after the flight ended the
// menu stays at the cockpit place whatever the view.
void place_window(uint8_t view, bool ended) {
    // For example, VIEW_HUD before the flight ended gives bottom 465; every other case, and
    // VIEW_HUD after the end, gives 225.
    hud_place_window(HUD_WINDOW_LEFT, view == VIEW_HUD && !ended ? HUD_VIEW_BOTTOM : HUD_COCKPIT_BOTTOM);
}

// A missing flag counts as not shown, and only the exact value 1 counts as shown.
bool flag_set(const int32_t* flag) { return flag != nullptr && *flag == 1; }

// All lines are drawn as text first; the highlight box then goes round the line the cursor names,
// found by walking cursor + 1 links from the title. A missing cursor counts as 0, which boxes the
// first line after the title.
void draw_menu(const menu_line* list, int width) {
    if (list == nullptr) return;
    hud_text(hud_window_left, hud_window_bottom, list, hud_font);
    const int cursor = hud_menus.cursor != nullptr ? *hud_menus.cursor : 0;
    // The title is line 0; a cursor beyond the list boxes nothing.
    const menu_line* line = list;
    for (int i = 0; line != nullptr && i < cursor + 1; ++i) line = line->next;
    // A negative cursor never enters the loop, so it leaves line at the title; this check keeps
    // the title from being boxed.
    if (line == nullptr || cursor < 0) return;
    thick_box_record box{};
    hud_menu_highlight(width, hud_window_left, hud_window_bottom, hud_font, *line, &box);
    draw_thick_box(box);
}

// A vertical bar 15 pixels left of the centre, 40 to 70 rows above the window's bottom, with
// 6-pixel ticks pointing right at both ends.
void draw_bracket() {
    const int x = hud_centre_x - 15, b = hud_window_bottom;
    draw_line(x, b - 40, x, b - 70, HUD_COLOUR);
    draw_line(x, b - 70, x + 6, b - 70, HUD_COLOUR);
    draw_line(x, b - 40, x + 6, b - 40, HUD_COLOUR);
}

void draw_gear_warning() {
    const sprite_record& p = hud_pictures[HUD_PICTURE_GEAR_WARNING];
    // A picture that failed to load has no pixels and is skipped.
    if (p.pixels == nullptr) return;
    screen_blit(hud_centre_x - 27, hud_centre_y - 16, p.pixels, 0, 0, p.width, p.height, p.width, 0);
}

void draw_symbols(const hud_record& h) {
    // The mode byte is read as signed, so a value such as 255 becomes -1 and is caught by the
    // range check.
    const int mode = static_cast<int8_t>(h.hud_mode);
    if (mode < 0 || mode >= HUD_MODE_COUNT) {
        char text[64];
        std::snprintf(text, sizeof text, "hud, do_hud(), mode out of range! %d\n", mode);
        raise_quo_error(text, "", HUD_QUO_ERROR);
    }
    // The mode painter draws first; the shared readouts and the symbols the record enables are
    // then drawn over it.
    hud_mode_table[static_cast<size_t>(mode)]();
    hud_readouts();
    if (h.aoa_bracket_on) draw_bracket();
    if (h.breakaway_cue) hud_breakaway_cross();
    if (h.pitch_ladder_on) hud_pitch_ladder();
    if (h.mode_name_on) hud_mode_name();
    if (h.speed_tape_on) hud_speed_tape();
    // Mode 4 is the air-to-air gun painter, whose gun symbols draw a boxed digital altitude when
    // the altitude tape is enabled.
    if (h.altitude_tape_on && mode != 4) hud_alt_tape();
    if (h.velocity_vector_on) hud_flight_path_symbol();
    if (h.store_count_on) hud_store_readout();
    if (h.steer_point_on) hud_steer_readout();
    if (h.ground_height_on) hud_ground_elev_readout();
    if (h.height_box_on) hud_radar_alt_readout();
    if (h.warning_symbol) draw_gear_warning();
}

}  // namespace

// The menu flags are cleared and the current view, hud_on and colour type are recorded. The next
// do_hud therefore re-places the window only if one of them has changed.
void hud_init() {
    const hud_record& h = hud_values();
    if (hud_menus.pause_shown != nullptr) *hud_menus.pause_shown = 0;
    if (hud_menus.dead_shown != nullptr) *hud_menus.dead_shown = 0;
    hud_heading_scale = HUD_HEADING_SCALE;
    hud_pitch_scale = HUD_PITCH_SCALE;
    hud_last_view = vo_view_mode;
    hud_last_on = h.hud_on;
    hud_colour_type_shown = h.colour_type;
    place_window(VIEW_COCKPIT, false);
    for (int i = 0; i < HUD_PICTURE_COUNT; ++i) {
        sprite_record& p = hud_pictures[static_cast<size_t>(i)];
        p = {};
        std::snprintf(p.name, sizeof p.name, "%s", hud_picture_names[static_cast<size_t>(i)]);
        // The record is emptied first so that no field from a previous load survives; snprintf
        // truncates a name that is too long for the name field.
        sprite_load(&p);
    }
    const sprite_record& font = hud_pictures[HUD_PICTURE_FONT];
    // The font is built after the loop because it takes its height, strip width and pixels from
    // the loaded font picture.
    hud_font = {HUD_GLYPH_WIDTH, font.height, font.width, 0, font.pixels};
    hud_lamp_last = {};
}

void hud_reset_colours() {
    hud_colour_type_shown = hud_values().colour_type;
    hud_set_colours();
}

void hud_set_colours() {
    // Types 0 to 3 pick their own tint; any other value, for example -1 or 7, picks entry 4, which
    // is blue.
    const int type = hud_colour_type_shown >= 0 && hud_colour_type_shown < 4 ? hud_colour_type_shown : 4;
    const rgb_percent& c = HUD_TINTS[type];
    palette_set_colour_percent(HUD_COLOUR, c.red, c.green, c.blue);
}

void hud_indexer_lamps() {
    const hud_record& h = hud_values();
    for (int i = 0; i < HUD_LAMP_COUNT; ++i) {
        const uint8_t lit = lamp_byte(h, i);
        // A lamp is redrawn only when its byte has changed or when panel_redrawn_flag asks for a
        // full redraw; any nonzero byte counts as lit.
        if (lit == hud_lamp_last[static_cast<size_t>(i)] && panel_redrawn_flag == 0) continue;
        const lamp_place& lamp = LAMPS[i];
        const sprite_record& p = hud_pictures[static_cast<size_t>(lit != 0 ? lamp.lit : lamp.dark)];
        if (p.pixels != nullptr)
            screen_blit(lamp.x, hud_window_bottom - lamp.up, p.pixels, 0, 0, p.width, p.height, p.width, 0);
        hud_lamp_last[static_cast<size_t>(i)] = lit;
        // Marks the panel area this lamp's blit touched.
        cockpit_redraw_flags[static_cast<size_t>(lamp.redraw_flag)] = 1;
    }
}

void do_hud() {
    const hud_record& h = hud_values();
    const uint8_t view = vo_view_mode;
    const uint8_t ended = te_block.te_end_reason;
    const bool in_window_view = view == VIEW_COCKPIT || view == VIEW_HUD;
    // While another view is on and the flight is still running, nothing is drawn. View and hud_on
    // are still tracked, so the window is placed again on return.
    if (!in_window_view && ended == 0) {
        hud_last_view = view;
        hud_last_on = h.hud_on;
        return;
    }
    if (hud_menus.flight_state != nullptr && *hud_menus.flight_state == HUD_FLIGHT_RESUMING) return;
    const bool pause = flag_set(hud_menus.pause_shown), dead = flag_set(hud_menus.dead_shown);
    // With the HUD off and no menu to show, nothing is drawn, but the window still follows the
    // view. The HUD's redraw flag is cleared.
    if (h.hud_on == 0 && !pause && !dead && ended == 0) {
        if (view != hud_last_view) place_window(view, false);
        hud_last_view = view;
        hud_last_on = h.hud_on;
        cockpit_redraw_flags[HUD_REDRAW_FLAG] = 0;
        return;
    }

    // The clip and draw target are restored before the lamps are drawn, so the lamps go to the
    // normal target without the window's clip.
    const screen_rect saved_clip = screen_clip_rect;
    uint8_t* const saved_target = screen_draw_target;
    // At full width the overlay takes the window from the 3D image, so the symbols go there.
    const bool into_image = vo_display_detail == 0 && camera_pixels_table[0] != nullptr;
    if (into_image) screen_draw_target = camera_pixels_table[0];

    // After the end of the flight this runs on every frame, and the ended flag pins the window to
    // the cockpit place.
    if (view != hud_last_view || h.hud_on != hud_last_on || ended != 0) {
        hud_last_view = view;
        hud_last_on = h.hud_on;
        place_window(view, ended != 0);
    }
    // Re-applying the current corner recomputes the centre from it, even when nothing has changed.
    hud_place_window(hud_window_left, hud_window_bottom);
    screen_clip_rect = hud_window_clip();
    const int left = hud_window_left, bottom = hud_window_bottom;

    if (h.colour_type != hud_colour_type_shown) {
        hud_colour_type_shown = h.colour_type;
        hud_set_colours();
    }
    // The cleared area is HUD_CLEARED_HEIGHT rows ending at the window's bottom row, so its top is
    // bottom - 179.
    if (vo_display_detail != 0 && panel_present_state == PANEL_COMPOSITE)
        screen_fill(left, bottom - (HUD_CLEARED_HEIGHT - 1), HUD_CLEARED_WIDTH, HUD_CLEARED_HEIGHT, 0);

    // The ejected menu takes precedence over the pause menu, the pause menu over the dead menu,
    // and any menu replaces the symbols.
    if (ended != 0) draw_menu(hud_menus.ejected, HUD_MENU_WIDTH_SHORT);
    else if (pause) draw_menu(hud_menus.pause, HUD_MENU_WIDTH_PAUSE);
    else if (dead) draw_menu(hud_menus.dead, HUD_MENU_WIDTH_SHORT);
    else {
        draw_symbols(h);
        if (hud_menus.notice != nullptr) hud_text(hud_window_left, hud_window_bottom, hud_menus.notice, hud_font);
    }

    screen_clip_rect = saved_clip;
    screen_draw_target = saved_target;
    hud_indexer_lamps();
    cockpit_redraw_flags[HUD_REDRAW_FLAG] = 1;
}
