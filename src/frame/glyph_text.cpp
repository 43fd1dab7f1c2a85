// Glyph-strip text: the character-to-glyph map and lists of strings drawn into the back buffer.
#include "frame/glyph_text.h"

#include "frame/screen.h"

#include <algorithm>
#include <cstddef>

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

namespace {

// The character a glyph's cell shows in the panels' and displays' fonts; 0 for a cell that shows
// a symbol (the degree ring at 38) or that no character reaches.
int glyph_shows(int g) {
    if (g >= 0 && g <= 9) return '0' + g;
    if (g >= 10 && g <= 35) return 'A' + g - 10;
    switch (g) {
    case 36: return '-';
    case 37: return '.';
    case 39: return '\'';
    case 40: return '\\';
    case 41: return ':';
    case 42: return '<';
    case 43: return '>';
    case 44: return '+';
    case 48: return '?';
    case GLYPH_EXCLAMATION: return '!';
    default: return 0;
    }
}

constexpr int DEGREE_GLYPH = 38;

int upper_case(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// The bytes one UTF-8 character takes from `at`, or 0 when they are not one.
size_t utf8_length(std::string_view text, size_t at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    const size_t length = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3 : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    if (length == 0 || at + length > text.size()) return 0;
    for (size_t i = at + 1; i < at + length; ++i)
        if ((byte(i) & 0xC0) != 0x80) return 0;
    return length;
}

}  // namespace

bool glyph_draws_itself(int c) {
    if (c == ' ') return true;
    const int g = glyph_index(c);
    return g >= 0 && glyph_shows(g) == upper_case(c);
}

bool glyph_text_faithful(std::string_view text) {
    for (char c : text)
        if (!glyph_draws_itself(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string glyph_text_as_drawn(std::string_view text) {
    std::string drawn;
    for (char c : text) {
        const int g = glyph_index(static_cast<unsigned char>(c));
        if (g == GLYPH_LINE_BREAK) drawn += '|';
        else if (g == DEGREE_GLYPH) drawn += "\u00B0";
        else if (g < 0 || glyph_shows(g) == 0) drawn += ' ';
        else drawn += static_cast<char>(glyph_shows(g));
    }
    return drawn;
}

std::string glyph_text_of_system(std::string text) {
    std::replace(text.begin(), text.end(), '/', '-');
    return glyph_text_of_players(text);
}

std::string glyph_text_of_players(std::string_view text) {
    std::string shown;
    for (size_t i = 0; i < text.size();) {
        const size_t length = utf8_length(text, i);
        if (length > 0) {
            shown += '?';
            i += length;
            continue;
        }
        shown += glyph_draws_itself(static_cast<unsigned char>(text[i])) ? text[i] : '?';
        ++i;
    }
    return shown;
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
