// Cockpit bitmap text: the character-to-glyph map and the three ways of placing a list of strings.
#include "cockpit/bitmap_text.h"

#include "cockpit/mfd.h"
#include "frame/screen.h"

#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstring>

namespace {

constexpr float HUD_TEXT_SCALE_X = 107.0f;
constexpr float HUD_TEXT_SCALE_Y = 90.0f;

// Draws one text from (x, y); a line break goes back to line_x. False when a glyph lies
// beyond the strip, which ends the drawing of the whole list.
bool draw_text(const char* text, int x, int y, int line_x, const glyph_strip_font& font) {
    if (text == nullptr) return true;
    for (const char* p = text; *p != '\0'; ++p) {
        const int g = glyph_index(static_cast<unsigned char>(*p));
        if (g == GLYPH_LINE_BREAK) {
            x = line_x;
            y += font.glyph_height;
            continue;
        }
        if (g == GLYPH_SPACE || g == GLYPH_NONE) {
            x += font.glyph_width;
            continue;
        }
        // The whole glyph must lie in the strip, not only its first column.
        if ((g + 1) * font.glyph_width > font.strip_width) return false;
        screen_blit(x, y, font.pixels, g * font.glyph_width, 0, font.glyph_width, font.glyph_height, font.strip_width,
                    font.key);
        x += font.glyph_width;
    }
    return true;
}

int chop(float v) {
    if (!(v == v)) return 0;
    return static_cast<int>(std::trunc(v < -1.0e8f ? -1.0e8f : (v > 1.0e8f ? 1.0e8f : v)));
}

int centred_width(const char* text, const glyph_strip_font& font) {
    return text == nullptr ? 0 : static_cast<int>(std::strlen(text)) * font.glyph_width / 2;
}

}  // namespace

int glyph_index(int c) {
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= '0' && c <= '9') return c - '0';
    switch (c) {
    case 13: return GLYPH_LINE_BREAK;
    case ' ': return GLYPH_SPACE;
    case '-': return 36;
    case '.': return 37;
    case '@': return 38;
    case '\'': return 39;
    case '\\':
    case 7: return 40;
    case ':': return 41;
    case '<':
    case '_': return 42;
    case '>': return 43;
    case '+': return 44;
    case '?': return 48;
    default: return GLYPH_NONE;
    }
}

int text_list_draw(const text_item* list, const glyph_strip_font& font) {
    if (list == nullptr || font.pixels == nullptr) return 0;
    const int line_x = list->x;
    for (const text_item* item = list; item != nullptr; item = item->next)
        if (!draw_text(item->text, item->x, item->y, line_x, font)) return -1;
    return 0;
}

int hud_text(int left, int bottom, const menu_line* list, const glyph_strip_font& font) {
    if (font.pixels == nullptr) return 0;
    for (const menu_line* item = list; item != nullptr; item = item->next) {
        const int x = chop(static_cast<float>(left) + (item->x + 1.0f) * HUD_TEXT_SCALE_X) - centred_width(item->text, font);
        const int y = chop(static_cast<float>(bottom) + (item->y - 1.0f) * HUD_TEXT_SCALE_Y + 0.5f) - font.glyph_height / 2;
        if (!draw_text(item->text, x, y, x, font)) return -1;
    }
    return 0;
}

int mfd_text(int left, int top, const menu_line* list, const glyph_strip_font& font) {
    if (font.pixels == nullptr) return 0;
    const float s = cockpit_layout == 1 ? 69.5f : 239.5f;
    for (const menu_line* item = list; item != nullptr; item = item->next) {
        const int x = chop(static_cast<float>(left) + (item->x + 1.0f) * s) - centred_width(item->text, font);
        const int y = chop(static_cast<float>(top) + (item->y + 1.0f) * s) - font.glyph_height / 2;
        if (!draw_text(item->text, x, y, x, font)) return -1;
    }
    return 0;
}

void format_time_text(char* text, int32_t seconds) {
    // No caller counts backwards; a negative count shows as midnight rather than as garbage.
    if (seconds < 0) seconds = 0;
    std::snprintf(text, TIME_TEXT_SIZE, "%02d:%02d:%02d", (seconds / 3600) % 24, (seconds / 60) % 60, seconds % 60);
}
