// The screen layer: the back buffer, the clip rectangle, the screen stacks, the display window.
#pragma once

#include "frame/sprite.h"

#include <array>
#include <cstdint>

constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 480;
constexpr int SCREEN_BUFFER_ROWS = 482;   // two spare rows below the visible ones
constexpr int32_t SCREEN_BUFFER_SIZE = SCREEN_WIDTH * SCREEN_BUFFER_ROWS;
constexpr int SCREEN_STACKS = 60;
constexpr int VESA_MODE = 0x101;
constexpr int32_t DISPLAY_WINDOW_SIZE = 65536;
constexpr uint8_t SCREEN_MASK_COLOUR = 223;

struct screen_rect {
    int32_t x0, x1, y0, y1;   // inclusive
};

struct screen_stack_entry {
    int32_t x, y, width, height;
    int32_t count;            // 0 free; armed entries are copied to the display
};

// What the program keeps of the mode: the fields of the mode information it uses.
struct vesa_mode_info {
    int32_t window_granularity_kb;
    int32_t bytes_per_scan_line;
    int32_t width, height;
};

// A drawing surface other than the back buffer (a cockpit picture, a camera raster).
struct surface_record {
    uint8_t* buffer;
    int32_t x0, x1, y0, y1;
    int32_t pitch;
};

extern uint8_t* screen_back_buffer;
// The buffer every 2D primitive draws through: the back buffer unless a caller points it at
// another 640-wide image for a while (and puts it back).
extern uint8_t* screen_draw_target;
// Screen columns left of the target image's first column: a 480-pixel display drawn at x 80 into
// an image that starts at its own column 0. The clip keeps every write inside the image.
extern int32_t screen_draw_shift;
extern screen_rect screen_clip_rect;
extern std::array<screen_stack_entry, SCREEN_STACKS> screen_stacks;
extern vesa_mode_info screen_mode_info;
extern int32_t screen_current_bank;
extern int32_t screen_bank_step;
extern int32_t screen_source_stride, screen_dest_stride;
extern uint8_t screen_mask_colour;
extern uint8_t screen_mode_set;

void init_vesa();
void set_vesa_mode();
void close_vesa();
uint8_t* screen_get_back_buffer();
// The clip rectangle cut to the buffer: what the primitives actually draw into.
screen_rect screen_clip_bounds();

void screen_blit(int x, int y, const uint8_t* source, int source_x, int source_y, int width, int height,
                 int source_pitch, int key);
void screen_grab(int x, int y, uint8_t* destination, int dest_x, int dest_y, int width, int height, int dest_pitch,
                 int key);
void screen_fill(int x, int y, int width, int height, int colour);
void screen_fill_blit(int x, int y, const uint8_t* source, int source_x, int source_y, int width, int height,
                      int source_pitch, int key, int colour);
void surface_blit(const sprite_record& sprite, const surface_record& surface, const uint8_t* pixels);
void blit_raw_keyed(uint8_t* destination, int source_pitch, const uint8_t* source, int destination_pitch, int width,
                    int height);

void screen_update(int x, int y, int width, int height);
void screen_flush_rect(int x, int y, int width, int height);
void wait_retrace();
// For a loop that has drawn nothing since its last frame was shown: the same wait, without
// looking for changes in display memory.
void wait_retrace_unchanged();
void vesa_set_bank(int32_t bank);
// The display window of the bank last selected and how many of its bytes the display has.
uint8_t* vesa_window();
int32_t vesa_window_length();

// Row routines; the strides are screen_source_stride and screen_dest_stride.
void blit_rows_keyed(uint8_t* destination, const uint8_t* source, int width, int rows, int key);
void fill_rows_keyed(uint8_t* destination, const uint8_t* source, int width, int rows, int key, int colour);
void stamp_rows_key(uint8_t* destination, const uint8_t* source, int width, int rows, int key);
void display_copy_span(int32_t bank, int32_t offset, int32_t length, const uint8_t* source);
void display_stamp_span(int32_t bank, int32_t offset, int32_t length, const uint8_t* source);
void pack_mask_bits(int a, int b, int width, const uint8_t* source, uint32_t* destination);

// Clips a line to screen_clip_rect; 1 when nothing is left to draw, else 0.
int clip_line(int* x0, int* y0, int* x1, int* y1);

// The bank and offset of a screen row in the display window.
int32_t screen_row_bank(int row);
int32_t screen_row_offset(int row);
