// The target inset: a magnified 64 by 64 picture of the target, framed by a ring, a range bar, a
// closure cursor and the candidate symbols, pasted into the main 3D picture beside the target.
#pragma once

#include "frame/sprite.h"
#include "sim/os_public.h"
#include "view/overlay.h"

#include <cstdint>

constexpr int INSET_SIDE = 64;
constexpr uint8_t INSET_COLOUR = 210;
constexpr int INSET_SYMBOL_SIDE = 7;
constexpr int INSET_CURSOR_COLUMN = 33;
constexpr int INSET_KINDS = 4;
// Where each candidate kind's symbol starts in the sheet's first rows.
constexpr int inset_kind_column[INSET_KINDS] = {17, 25, 9, 1};
constexpr const char* INSET_SHEET_NAME = "cd:cockpit\\heyeicon.bmp";
constexpr const char* INSET_RING_NAME = "cd:cockpit\\heyering.bmp";

extern sprite_record inset_symbol_sheet;
extern overlay_command_list inset_mask;

void inset_open();
void inset_close();
void inset_draw();
// The top of the inset's window in the current view, or -1 where the view has none.
int inset_window_top();
// Where the inset's top left lands in camera 0's picture for a target at (x, y) on the screen.
struct inset_place {
    int x, y;
};
inset_place inset_position(float target_x, float target_y, int lowest_row);
// Frames camera 2's picture with the ring, the bar, the cursor and the candidates.
void inset_frame(uint8_t* picture, const target_view_record& target);
