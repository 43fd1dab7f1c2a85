// Cockpit bitmap text: strings placed in display units, and the time text.
#include "cockpit/bitmap_text.h"

#include "cockpit/mfd.h"

#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstring>

namespace {

// A display unit of 1 is this many pixels, so x from -1 to 1 spans left to left + 214, and y = 1
// lands on the bottom row with y = -1 sitting 180 rows above it.
constexpr float HUD_TEXT_SCALE_X = 107.0f;
constexpr float HUD_TEXT_SCALE_Y = 90.0f;

// NaN gives 0, and the clamp to ±1e8 keeps the truncated value inside int before the cast;
// truncation is toward zero, so -3.7 becomes -3.
int chop(float v) {
    if (!(v == v)) return 0;
    return static_cast<int>(std::trunc(v < -1.0e8f ? -1.0e8f : (v > 1.0e8f ? 1.0e8f : v)));
}

// Half the text's pixel width, taken off x to centre it: 5 characters of an 8-pixel font give 20;
// a null text gives 0.
int centred_width(const char* text, const glyph_strip_font& font) {
    return text == nullptr ? 0 : static_cast<int>(std::strlen(text)) * font.glyph_width / 2;
}

}  // namespace

// Returns 0 when no font is loaded or every item was drawn, and -1 at the first item
// glyph_text_draw fails on, leaving the rest undrawn.
int hud_text(int left, int bottom, const menu_line* list, const glyph_strip_font& font) {
    if (font.pixels == nullptr) return 0;
    for (const menu_line* item = list; item != nullptr; item = item->next) {
        const int x = chop(static_cast<float>(left) + (item->x + 1.0f) * HUD_TEXT_SCALE_X) - centred_width(item->text, font);
        // The added 0.5 rounds positive positions to the nearest row before the half glyph height
        // centres the text vertically.
        const int y = chop(static_cast<float>(bottom) + (item->y - 1.0f) * HUD_TEXT_SCALE_Y + 0.5f) - font.glyph_height / 2;
        if (!glyph_text_draw(item->text, x, y, x, font)) return -1;
    }
    return 0;
}

int mfd_text(int left, int top, const menu_line* list, const glyph_strip_font& font) {
    if (font.pixels == nullptr) return 0;
    // Half the display's size in pixels for the layout: x = 1 lands 139 pixels right of left on
    // layout 1 and 479 on the others.
    const float s = cockpit_layout == 1 ? 69.5f : 239.5f;
    for (const menu_line* item = list; item != nullptr; item = item->next) {
        const int x = chop(static_cast<float>(left) + (item->x + 1.0f) * s) - centred_width(item->text, font);
        const int y = chop(static_cast<float>(top) + (item->y + 1.0f) * s) - font.glyph_height / 2;
        if (!glyph_text_draw(item->text, x, y, x, font)) return -1;
    }
    return 0;
}

void format_time_text(char* text, int32_t seconds) {
    // No caller counts backwards; a negative count shows as midnight rather than as garbage.
    if (seconds < 0) seconds = 0;
    // Hours wrap at a day: 90061 seconds gives 25 hours, shown as "01:01:01"; text must hold
    // TIME_TEXT_SIZE bytes.
    std::snprintf(text, TIME_TEXT_SIZE, "%02d:%02d:%02d", (seconds / 3600) % 24, (seconds / 60) % 60, seconds % 60);
}
