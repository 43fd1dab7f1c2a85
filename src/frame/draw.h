// 2D drawing primitives into the back buffer: spans, lines, dashes, circles, arcs, boxes, and their
// variants in the display units of the multi-function displays, the head-up display and a box.
#pragma once

#include <cstdint>

constexpr float MFD_SCALE_SMALL = 69.5f;    // cockpit_layout 1: two 140-pixel displays
constexpr float MFD_SCALE_LARGE = 239.5f;   // cockpit_layout 2: one 480-pixel display
constexpr float MFD_EDGE_BAND = 0.925f;
constexpr int MFD_LINE_COLOUR = 210;
constexpr float HUD_SCALE_X = 107.0f;
constexpr float HUD_SCALE_Y = 90.0f;
constexpr int32_t LINE_ONE = 0x20000;       // 15.17 fixed point

struct thick_box_record {
    int32_t x0, y0, x1, y1;
    int32_t thickness;
    int32_t colour;
};

struct mfd_box_record {
    float x0, y0, x1, y1;
};

struct hud_box_record {
    float x0, y0, x1, y1;
    int32_t thickness;   // not used: the head-up display's boxes are one pixel wide
    int32_t colour;
};

struct box_line_record {
    int32_t x, y, width, height;
    float x0, y0, x1, y1;
    int32_t colour;
};

void draw_hspan(int x0, int x1, int y, int colour);
void draw_line(int x0, int y0, int x1, int y1, int colour);
void draw_dashed_line(int x0, int y0, int x1, int y1, int colour, int on, int off);
void draw_dashed_hspan(int x0, int x1, int y, int colour, int on, int off);
void draw_circle(int cx, int cy, float radius, int colour);
void draw_thick_box(const thick_box_record& record);
void draw_arc(int ox, int oy, int cx, int cy, double radius, int colour, int a0, int a1);

// What the MFD variants ask of the layer above: the cockpit's display layout (0 no display, 1
// the two displays of the instrument panel, 2 one display filling the screen), read at every
// call because the cockpit owns it and changes it. Until the cockpit hands it down it reads 0.
struct draw_hooks {
    int32_t (*mfd_layout)();
};
void draw_set_hooks(const draw_hooks& hooks);

void draw_mfd_line(int ox, int oy, float x0, float y0, float x1, float y1);
void draw_mfd_box(int ox, int oy, const mfd_box_record& record);
void draw_mfd_dashed_line(int ox, int oy, float x0, float y0, float x1, float y1, int colour, int on, int off);
void draw_mfd_arc(int ox, int oy, double cx, double cy, double r, int colour, int a0, int a1);
void draw_mfd_circle(int ox, int oy, float cx, float cy, float r);

void draw_hud_line(int ox, int oy, float x0, float y0, float x1, float y1, int colour);
void draw_hud_box(int ox, int oy, const hud_box_record& record);
void draw_hud_circle(int ox, int oy, float cx, float cy, float r, int colour);

void draw_box_line(const box_line_record& record);
