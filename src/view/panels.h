// The cockpit panels: the cockpit view file, each panel's pictures kept encoded, their compiled
// masks, the 3D windows and view offsets, the decode into the back buffer and the per-frame composite.
#pragma once

#include "view/overlay.h"
#include "view/rle_mask.h"

#include <array>
#include <cstdint>
#include <vector>

constexpr int COCKPIT_PANELS = 20;
constexpr int COCKPIT_NAME_SIZE = 128;
constexpr int COCKPIT_HALF_WIDTH = 640, COCKPIT_HALF_HEIGHT = 240;
constexpr const char* COCKPIT_VIEW_FILE = "hd:cockpit\\cockpit3.vew";

// One half (upper or lower) of one panel.
struct cockpit_view_entry {
    char picture_name[COCKPIT_NAME_SIZE];
    char mask_name[COCKPIT_NAME_SIZE];
    overlay_command_list list;   // owned, or shared with the panel that compiled it
    int32_t picture_slot;
    uint8_t picture_owned;
    uint8_t list_owned;
};

// The 3D window of a cockpit panel in screen pixels (rows 0 to 479).
struct panel_window {
    int32_t x, y, width, height;
};

extern std::array<cockpit_view_entry, COCKPIT_PANELS> cockpit_upper_views, cockpit_lower_views;
extern std::array<mask_extents, COCKPIT_PANELS> cockpit_upper_extents, cockpit_lower_extents;
extern std::array<panel_window, COCKPIT_PANELS> cockpit_panel_windows;
// After loading, each panel's vertical view offset.
extern std::array<float, COCKPIT_PANELS> cockpit_panel_values;
extern uint8_t cockpit_views_loaded;
// The view file read and every picture and mask it names found sound; the masks not yet compiled.
extern uint8_t cockpit_views_read;

// At start: the view file read, each panel's pictures taken (read from the disc when first
// drawn) and every mask file checked, so what is missing or damaged is reported at once.
void view_read_cockpit_views();
// When the flight opens: the masks compiled into their lists and the panels' windows and
// offsets worked out from them. Nothing before the view file is read, nothing twice.
void view_compile_cockpit_masks();
// Both at once.
void view_load_cockpit_views();
// Gives back every picture and list the panels own; the panels are then as before loading.
void view_free_cockpit_views();
void view_decode_panel(int panel);
void view_decode_current_panel();
void view_overlay_panel();
// The parts of camera 0's image that view_overlay_panel shows for the panel shown, the picture's
// doubling and the view, row by row: row y's columns are the intervals
// [spans[2k], spans[2k + 1]) for k from row_first[y] to row_first[y + 1] - 1. False, and nothing
// filled, before the view file is loaded or for a panel out of range.
bool view_panel_shown_parts(std::vector<int32_t>& row_first, std::vector<int16_t>& spans);

// Before the view file is loaded every panel is the whole screen with no offset.
panel_window view_panel_window(int panel);
float view_panel_value(int panel);

// The value's conversion by its whole part, from the 3D window's height.
float cockpit_panel_offset(float value, int32_t height);
// Whether the view can use the offset a panel's value gives. The conversions' offsets lie within
// a unit and a quarter; a value that is its own offset moves the view window, whose rows lie
// 1/320 of a unit apart on the kit's view plane, as far as the kit's single-precision arithmetic
// still places those rows within a tenth of a row: offsets below 4095 units. Beyond, and for
// what is no number at all, the rows of the picture come out misplaced or not at all.
bool cockpit_value_usable(float value);
// The largest vertical view offset the conversions give: type 3 for a window of the screen's
// height. With the whole screen's window it makes the widest view a panel of the program's own
// conversions can have.
float cockpit_largest_converted_offset();
// The 3D window of the two halves' extents.
panel_window cockpit_window_of(const mask_extents& upper, const mask_extents& lower);
