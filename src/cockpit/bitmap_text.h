// Cockpit bitmap text: lists of strings placed in the units of the head-up display and the
// multi-function displays, and the time text. The glyph strips themselves are the frame's.
#pragma once

#include "frame/glyph_text.h"

#include <cstdint>

constexpr int TIME_TEXT_SIZE = 64;

// Positioned in display units (-1 to 1, y down), the text centred on the point.
struct menu_line {
    float x, y;
    const char* text;
    menu_line* next;
};

int hud_text(int left, int bottom, const menu_line* list, const glyph_strip_font& font);
int mfd_text(int left, int top, const menu_line* list, const glyph_strip_font& font);
void format_time_text(char* text, int32_t seconds);
