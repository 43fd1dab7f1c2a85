// Glyph-strip text: the character-to-glyph map and lists of strings drawn into the back buffer.
#include "frame/glyph_text.h"

#include "frame/screen.h"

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
    // The message box's warnings end in one ("RIGHT WING TOO HEAVY!").
    case '!': return GLYPH_EXCLAMATION;
    default: return GLYPH_NONE;
    }
}

bool glyph_text_draw(const char* text, int x, int y, int line_x, const glyph_strip_font& font) {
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
        if ((g + 1) * font.glyph_width > font.strip_width) {
            // A strip narrower than 52 glyphs has no cell for "!": the mark advances like a space
            // there, so a text that shouts is drawn whole instead of ending at its first "!".
            if (g == GLYPH_EXCLAMATION) {
                x += font.glyph_width;
                continue;
            }
            return false;
        }
        screen_blit(x, y, font.pixels, g * font.glyph_width, 0, font.glyph_width, font.glyph_height, font.strip_width,
                    font.key);
        x += font.glyph_width;
    }
    return true;
}

int text_list_draw(const text_item* list, const glyph_strip_font& font) {
    if (list == nullptr || font.pixels == nullptr) return 0;
    const int line_x = list->x;
    for (const text_item* item = list; item != nullptr; item = item->next)
        if (!glyph_text_draw(item->text, item->x, item->y, line_x, font)) return -1;
    return 0;
}
