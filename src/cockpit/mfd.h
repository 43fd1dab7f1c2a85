// The multi-function displays: workspaces, change-detection copies, fonts and the text page.
#pragma once

#include <cstdint>

// The glyph-strip record (frame/glyph_text.h), named here only.
struct glyph_strip_font;

constexpr int MFD_PAGE_COPY_COUNT = 6;
// Bytes of each page's change-detection copy, by page number (0 has none).
constexpr int MFD_PAGE_COPY_SIZE[MFD_PAGE_COPY_COUNT] = {0, 1020, 208, 96, 356, 15};
constexpr uint8_t MFD_PAGE_BLANK = 100;
constexpr uint8_t MFD_PAGE_TEXT = 101;

extern uint8_t* mfd_page_copies[MFD_PAGE_COPY_COUNT];
extern int32_t mfd_force_redraw;
extern int32_t cockpit_layout;
extern glyph_strip_font mfd_font_small, mfd_font_medium, mfd_font_large;

// Hands the frame's drawing the display layout its MFD variants read.
void mfd_register_draw_hooks();

void InitQuo();
void mfd_free_workspaces();
void write_mfd_text(const char* text, int side);
// The display fonts and pictures, loaded when the cockpit opens.
void mfd_load_fonts();
void mfd_load_pictures();
