// The mask compiler: a panel mask picture, row by row, into the command list the overlay runs.
#pragma once

#include "view/overlay.h"

#include <cstdint>

// The bounding box of a mask's key colour (the 3D window of one half); {640, 480, 0, 0} when the
// mask has no key pixel.
struct mask_extents {
    int16_t left, top, width, height;
};

constexpr int MASK_HUD_COLOUR = 160;
constexpr int MASK_PANEL_COLOUR = 66;

// The mask colours and the redraw flag each one's op copies under, in ascending colour order.
struct mask_colour_entry {
    uint8_t colour;
    uint8_t flag;
};
constexpr int MASK_COLOUR_COUNT = 50;
extern const mask_colour_entry mask_colour_table[MASK_COLOUR_COUNT];
// The op word of a redraw flag's runs.
uint16_t mask_flag_op(int flag);

extern int32_t mask_translation_mode;   // 1: colours name elements, 0: every non-key pixel is panel

void mask_mode_on();
void mask_mode_off();

// Compiles width x height mask pixels (rows back to back) into a new list in a memory-manager
// block the caller owns, and reports the key colour's extents. Faults of the mask are fatal
// (class Quo): an unknown colour (207), a head-up display run at an odd column or of odd length,
// a row whose runs do not add up to the width, and a run the doubling interpreters could not
// finish (299).
overlay_command_list compile_rle_mask(const uint8_t* pixels, int key, int width, int height, mask_extents* extents);
