// The GUI toolkit's text: font metrics, labels, one-line entries and word-wrapped text boxes.
#include "control_center/gui.h"

#include "frame/draw.h"
#include "frame/error.h"
#include "frame/font.h"
#include "frame/memstack.h"
#include "frame/screen.h"
#include "sim/keyboard.h"

#include <cstring>

void gui_build_text_box(gui_text_box_record* box, const gui_text_box_template& t);

namespace {

constexpr int KEY_RETURN = 13;
constexpr int KEY_BACKSPACE = 8;
// The first typed key takes away this many characters, so it replaces what the entry held.
constexpr int FIRST_KEY_ERASE = 32;

// Returns the font table's entry for an index, or null for one outside 0..count-1, so every caller
// checks for null instead of indexing past the table.
const font_record* font_at(int font) {
    if (font < 0 || font >= font_table.count) return nullptr;
    return &font_table.fonts[static_cast<size_t>(font)];
}

// A glyph's width in pixels is the span from its first to its last column in the font picture. A
// slot whose character field differs from the byte it is looked up by counts as no glyph and gives
// 0.
int glyph_width(const font_record& f, unsigned char c) {
    const font_glyph& g = f.glyphs[c];
    if (g.character != c) return 0;
    return g.last - g.first;
}

// Copies the glyph's columns, a full font height tall from the picture's top row, to the screen. A
// glyph of no width, or a font with no picture, draws nothing.
void draw_glyph(int x, int y, const font_record& f, int font, unsigned char c) {
    const int w = glyph_width(f, c);
    if (w <= 0 || f.picture.pixels == nullptr) return;
    screen_blit(x, y, f.picture.pixels, f.glyphs[c].first, 0, w, f.height, f.pitch, font_first_pixel(font));
}

// The current page's fill colour, used to clear a label's old pixels; -1 when no page is current.
int page_fill_colour() { return gcurrent_page_ptr != nullptr ? gcurrent_page_ptr->fill_colour : -1; }

int entry_font_height(const gui_text_entry_record* e) { return gui_font_height(&e->label); }

void strip_trailing_blanks(char* text) {
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
}

void update_entry_area(const gui_text_entry_record* e) {
    screen_update(e->box_x, e->box_y, e->box_width, entry_font_height(e));
}

// Draws the entry, then a cursor two pixels wide at cursor_x, running from one pixel below the
// box's top to one pixel above its bottom.
void draw_entry_with_cursor(gui_text_entry_record* e) {
    gui_draw_text_entry(e);
    const int h = entry_font_height(e);
    draw_line(e->cursor_x, e->box_y + 1, e->cursor_x, e->box_y + h - 1, GUI_CURSOR_COLOUR);
    draw_line(e->cursor_x + 1, e->box_y + 1, e->cursor_x + 1, e->box_y + h - 1, GUI_CURSOR_COLOUR);
}

// One poll of the mouse inside the edit loop: 0 the button is up, 1 pressed outside, 2 inside.
int edit_mouse_poll(gui_text_entry_record* e) {
    // The pointer position is recorded on every poll, pressed or not. A press inside moves the
    // cursor to the text's end, because gui_place_cursor looks only at the text and not at the
    // click's x.
    gui_read_mouse();
    gui_show_pointer();
    gui_last_pointer_x = gui_mouse_x;
    gui_last_pointer_y = gui_mouse_y;
    if (gui_mouse_left == 0) return 0;
    if (!gui_text_entry_hit(e, gui_mouse_x, gui_mouse_y)) return 1;
    gui_place_cursor(e);
    return 2;
}

// Takes the control codes out of a word: ^fNN changes the font, ^tNNN moves the pen.
void strip_codes(char* word, int* font, int* pen_x, int box_x) {
    // Rewrites the word in place; out never runs ahead of p because a code only drops bytes. For
    // example, "^f02Big" leaves "Big" and sets font 2, and "^t040x" leaves "x" with the pen at
    // box_x + 40.
    char* out = word;
    for (const char* p = word; *p != '\0';) {
        if (*p != '^') {
            *out++ = *p++;
            continue;
        }
        const char code = p[1];
        auto digits = [&](int count, int* value) {
            int v = 0;
            for (int i = 0; i < count; ++i) {
                const char c = p[2 + i];
                if (c < '0' || c > '9') return false;
                v = v * 10 + (c - '0');
            }
            *value = v;
            return true;
        };
        int value = 0;
        // A well-formed ^f is consumed whatever its number, but the font changes only when that
        // index is in the font table.
        if (code == 'f' && digits(2, &value)) {
            if (font_at(value) != nullptr) *font = value;
            p += 4;
        } else if (code == 't' && digits(3, &value)) {
            *pen_x = box_x + value;
            p += 5;
        } else {
            // A code letter without its full digits, or any other letter, drops just the '^' and
            // that letter, so "^fx1" leaves "x1". A '^' at the very end is dropped alone.
            p += code != '\0' ? 2 : 1;
        }
    }
    *out = '\0';
}

}  // namespace

// ---- font metrics ---------------------------------------------------------------------------

int gui_text_width(const char* text, int font) {
    // Blanks count the font's space width and every other byte its glyph width, which is 0 for a
    // byte with no glyph. An unknown font or null text measures 0.
    const font_record* f = font_at(font);
    if (f == nullptr || text == nullptr) return 0;
    int w = 0;
    for (const char* p = text; *p != '\0'; ++p)
        w += *p == ' ' ? f->space_width : glyph_width(*f, static_cast<unsigned char>(*p));
    return w;
}

int gui_font_height(const gui_text_label_record* label) {
    const font_record* f = font_at(label->font);
    return f != nullptr ? f->height : 0;
}

// Returns the number of bytes walked, not pixels: line ends, undrawable bytes and bytes under an
// unknown font all still count. '_' advances like a blank, and CR and LF do not move the pen.
int gui_draw_text(int x, int y, const char* text, int font) {
    const font_record* f = font_at(font);
    int n = 0;
    for (const char* p = text; *p != '\0'; ++p, ++n) {
        const auto c = static_cast<unsigned char>(*p);
        if (f == nullptr || c == '\n' || c == '\r') continue;
        if (c == ' ' || c == '_') {
            x += f->space_width;
        } else if (glyph_width(*f, c) > 0) {
            draw_glyph(x, y, *f, font, c);
            x += glyph_width(*f, c);
        }
    }
    return n;
}

// ---- labels ---------------------------------------------------------------------------------

void gui_set_label_left(gui_text_label_record* label, int left_flag) { label->left_flag = left_flag; }

// Clamps to 0..GUI_LABEL_TEXT_SIZE-1 so a padded text and its terminator fit the buffer. Also
// zeroes the drawn width that gui_draw_label uses to clear old pixels.
void gui_set_label_field_width(gui_text_label_record* label, int field_width) {
    label->field_width = field_width < 0 ? 0 : (field_width > GUI_LABEL_TEXT_SIZE - 1 ? GUI_LABEL_TEXT_SIZE - 1 : field_width);
    label->drawn_width = 0;
}

void gui_set_label_font(gui_text_label_record* label, int font) {
    // An index outside the table stops the program through raise_fatal instead of being stored.
    if (font < 0 || font >= font_table.count) raise_fatal("GUI: font index too high\n");
    label->font = static_cast<int8_t>(font);
}

void gui_set_label_position(gui_text_label_record* label, int x, int y) {
    label->x = x;
    label->y = y;
}

void gui_set_label_x_offset(gui_text_label_record* label, int x_offset) { label->x_offset = x_offset; }

void gui_set_label_text(gui_text_label_record* label, const char* text) {
    const size_t length = std::strlen(text);
    // A text that would not fit with its terminator ends the program instead of being cut.
    if (length >= GUI_LABEL_TEXT_SIZE) raise_fatal("GUI: Text string too long when trying to change string %s\n");
    std::memcpy(label->text, text, length + 1);
    // A right-aligned label (left_flag 0) is padded with leading blanks up to field_width: with
    // field_width 6, "42" becomes "    42". A text at or past the field width is kept as it is.
    if (label->left_flag == 0 && static_cast<int>(length) < label->field_width) {
        const auto pad = static_cast<size_t>(label->field_width) - length;
        std::memmove(label->text + pad, label->text, length + 1);
        std::memset(label->text, ' ', pad);
    }
}

void gui_copy_label(gui_text_label_record* dst, const gui_text_label_record* src) {
    if (dst == src) return;
    dst->font = src->font;
    dst->x = src->x;
    dst->y = src->y;
    dst->x_offset = src->x_offset;
    dst->field_width = src->field_width;
    dst->left_flag = src->left_flag;
    dst->drawn_width = src->drawn_width;
    // Only the first field_width characters are copied, clamped as the setter clamps: a source of
    // field_width 5 holding "ABCDEFG" gives "ABCDE". drawn_width is copied too, so the copy's
    // first draw clears the source's last drawn width at the copy's own position.
    int keep = src->field_width;
    if (keep < 0) keep = 0;
    if (keep > GUI_LABEL_TEXT_SIZE - 1) keep = GUI_LABEL_TEXT_SIZE - 1;
    const size_t n = strnlen(src->text, static_cast<size_t>(keep));
    std::memcpy(dst->text, src->text, n);
    dst->text[n] = '\0';
}

void gui_draw_label(gui_text_label_record* label) {
    // Nothing is drawn or cleared while drawing is off or the text is empty, so drawn_width is
    // kept for the next draw.
    if (!gui_drawing_enabled || label->text[0] == '\0') return;
    const font_record* f = font_at(label->font);
    const int height = f != nullptr ? f->height : 0;
    // Clears the strip the last draw covered, widened by x_offset, in the page's fill colour. It
    // then draws afresh and measures drawn_width again from zero.
    int x = label->x + label->x_offset;
    label->drawn_width += label->x_offset;
    if (label->drawn_width != 0) screen_fill(x, label->y, label->drawn_width, height, page_fill_colour());
    label->drawn_width = 0;
    if (f == nullptr) return;
    for (const char* p = label->text; *p != '\0' && p < label->text + GUI_LABEL_TEXT_SIZE; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        // Bytes outside 32..127 are skipped and add no width. A blank or '_' only moves the pen,
        // leaving the cleared background showing.
        if (c < 32 || c > 127) continue;
        int w = 0;
        if (c == ' ' || c == '_') {
            w = f->space_width;
        } else {
            w = glyph_width(*f, c);
            draw_glyph(x, label->y, *f, label->font, c);
        }
        x += w;
        label->drawn_width += w;
    }
}

// ---- text entries ---------------------------------------------------------------------------

void gui_make_text_entry(gui_text_entry_record* entry, const char* text, int font, int x, int y, int width,
                         int background, int frame_colour, int margin, int field_width, int digits_only) {
    *entry = {};
    // Entries are left-aligned. The text is copied directly rather than through
    // gui_set_label_text, so a starting text that is too long is cut to the field width instead of
    // ending the program. The field width must be set before the copy because the copy uses it.
    entry->label.left_flag = 1;
    gui_set_label_field_width(&entry->label, field_width);
    gui_set_label_font(&entry->label, font);
    std::strncpy(entry->label.text, text, static_cast<size_t>(entry->label.field_width));
    entry->label.text[entry->label.field_width] = '\0';
    // The label is drawn two pixels in from the box's left edge.
    entry->label.x_offset = 2;
    entry->label.x = x;
    entry->label.y = y;
    entry->box_x = x;
    entry->box_y = y;
    entry->box_width = width;
    entry->background = background;
    entry->frame_colour = frame_colour;
    entry->frame_margin = margin;
    entry->digits_only = digits_only;
    gui_place_cursor(entry);
}

void gui_draw_text_entry(gui_text_entry_record* entry) {
    const int h = entry_font_height(entry);
    const int m = entry->frame_margin;
    // The frame is a fill margin pixels larger on every side. The inside is then painted in the
    // background colour, leaving a border margin pixels wide.
    screen_fill(entry->box_x - m, entry->box_y - m, entry->box_width + 2 * m, h + 2 * m, entry->frame_colour);
    screen_fill(entry->box_x, entry->box_y, entry->box_width, h, entry->background);
    gui_draw_label(&entry->label);
}

bool gui_text_entry_hit(const gui_text_entry_record* entry, int x, int y) {
    // Inclusive on all four edges, unlike gui_text_box_hit.
    return x >= entry->box_x && x <= entry->box_x + entry->box_width && y >= entry->box_y &&
           y <= entry->box_y + entry_font_height(entry);
}

void gui_place_cursor(gui_text_entry_record* entry) {
    const gui_text_label_record& l = entry->label;
    // Puts the cursor on the text's last pixel column, or at the label's start when the text is
    // empty.
    if (l.text[0] == '\0')
        entry->cursor_x = l.x + l.x_offset;
    else
        entry->cursor_x = l.x + l.x_offset + gui_text_width(l.text, l.font) - 1;
}

void gui_edit_text_entry(gui_text_entry_record* entry) {
    char* text = entry->label.text;
    // Drops keys typed before editing began. The loop that follows runs until Return or a mouse
    // press outside the box.
    flush_keys();
    bool first = true;
    draw_entry_with_cursor(entry);
    update_entry_area(entry);
    for (;;) {
        const int key = read_key();
        // An arrow or function key is no character, though its scan code reads as one.
        if (key != 0 && read_key_extended) continue;
        if (key != 0) {
            size_t length = std::strlen(text);
            if (key == KEY_RETURN) {
                strip_trailing_blanks(text);
                gui_place_cursor(entry);
                gui_active_entry = nullptr;
                gui_draw_text_entry(entry);
                update_entry_area(entry);
                return;
            }
            // Backspace removes the last character and ends the first-key rule, so characters
            // typed afterwards are appended.
            if (key == KEY_BACKSPACE) {
                first = false;
                if (length > 0) text[length - 1] = '\0';
            } else if (font_has_char(key, entry->label.font, entry->digits_only) && !(entry->digits_only && key == '.')) {
                // The first accepted character replaces the whole old text when that text holds at
                // most 32 characters; a longer text keeps its start. An entry holding "ACE" that
                // is typed 'B' then holds "B". digits_only entries refuse '.'.
                if (first)
                    for (int i = 0; i < FIRST_KEY_ERASE && length > 0; ++i) text[--length] = '\0';
                first = false;
                const bool leading_blank = length == 0 && key == ' ';
                // A blank as the first character, and any character beyond field_width, are
                // dropped, though the entry is still redrawn.
                if (!leading_blank && static_cast<int>(length) < entry->label.field_width) {
                    text[length] = static_cast<char>(key);
                    text[length + 1] = '\0';
                }
            } else {
                // Keys the font cannot show are ignored with no redraw.
                continue;
            }
            gui_place_cursor(entry);
            draw_entry_with_cursor(entry);
            update_entry_area(entry);
            continue;
        }
        // One poll a pass: a press a second poll read would be taken from the driver and then
        // not acted on, and a quick click would be gone.
        const int mouse = edit_mouse_poll(entry);
        // A press outside ends editing with trailing blanks trimmed, as Return does, but
        // gui_active_entry is left as it is.
        if (mouse == 1) {
            strip_trailing_blanks(text);
            gui_place_cursor(entry);
            gui_draw_text_entry(entry);
            update_entry_area(entry);
            return;
        }
        // A press inside only redraws with the cursor, which gui_place_cursor has just put back at
        // the text's end.
        if (mouse == 2) {
            draw_entry_with_cursor(entry);
            update_entry_area(entry);
        }
    }
}

// ---- text boxes -----------------------------------------------------------------------------

void gui_make_text_box_template(gui_text_box_template* t, int x, int y, int width, int height, int font, int spacing,
                                int style) {
    *t = {static_cast<int8_t>(font), x, y, width, height, spacing, style};
}

// Copies the template and puts both arrows in the strip at the box's right edge: the up arrow at
// its top and the down arrow 22 pixels above its bottom. Style 0 uses the solid arrow pictures and
// any other style the clear ones.
void gui_build_text_box(gui_text_box_record* box, const gui_text_box_template& t) {
    *box = {};
    box->font = t.font;
    box->x = t.x;
    box->y = t.y;
    box->width = t.width;
    box->height = t.height;
    box->spacing = t.spacing;
    box->style = t.style;
    box->strip_width = GUI_STRIP_WIDTH;
    const bool opaque = t.style == 0;
    gui_make_arrow(&box->up_arrow, GUI_BUTTON_HOLDER, t.x + t.width, t.y, opaque ? GUI_UP_ARROW : GUI_UP_ARROW_CLEAR);
    gui_make_arrow(&box->down_arrow, GUI_BUTTON_PLAIN, t.x + t.width, t.y + t.height - 22,
               opaque ? GUI_DOWN_ARROW : GUI_DOWN_ARROW_CLEAR);
}

void gui_set_box_text(gui_text_box_record* box, const char* text) {
    // The old text is always released first. A null or empty text keeps no copy, and the scroll
    // returns to the top.
    box->text = mfree(box->text);
    if (text != nullptr && *text != '\0') {
        const size_t n = std::strlen(text);
        box->text = static_cast<char*>(mmalloc(n + 1));
        std::memcpy(box->text, text, n + 1);
    }
    box->scroll = 0;
}

void gui_draw_text_box(gui_text_box_record* box) {
    if (!gui_drawing_enabled) return;
    int pen_x = box->x + 1;
    int pen_y = box->y;
    if (box->style == 0) screen_fill(box->x, box->y, box->width + box->strip_width, box->height, GUI_BOX_FILL_COLOUR);
    // A text of two bytes or fewer draws no words and leaves line_count as it was.
    if (box->text != nullptr && std::strlen(box->text) > 2) {
        int font = box->font;
        const font_record* f = font_at(font);
        int line_height = f != nullptr ? f->height : 0;
        // Scrolled-off lines are laid out above the box and left undrawn: with line height 10,
        // spacing 2 and scroll 3, the first line sits 36 pixels above box->y.
        pen_y -= (line_height + box->spacing) * box->scroll;
        int line_count = 0;
        const char* p = box->text;
        char word[GUI_WORD_MAX + 1];
        while (*p != '\0') {
            int length = 0;
            // A word runs up to and including its blank or line end, or GUI_WORD_MAX bytes at
            // most. The kept blank is measured and drawn as part of the word.
            while (p[length] != '\0' && length < GUI_WORD_MAX) {
                const char c = p[length++];
                if (c == ' ' || c == '\n') break;
            }
            std::memcpy(word, p, static_cast<size_t>(length));
            word[length] = '\0';
            p += length;
            const bool ends_line = length > 0 && word[length - 1] == '\n';
            // Codes take effect before the word is measured, and a font change holds for every
            // later word.
            strip_codes(word, &font, &pen_x, box->x);
            f = font_at(font);
            line_height = f != nullptr ? f->height : 0;
            const int space = f != nullptr ? f->space_width : 0;
            const int w = gui_text_width(word, font);
            auto new_line = [&] {
                pen_y += line_height + box->spacing;
                pen_x = box->x + 1;
                ++line_count;
            };
            // Wraps when the word, less one blank's width, would pass the right edge. In a box at
            // x 0 and width 100, with pen_x 60, a 40-pixel word whose blank is 5 pixels ends at 96
            // and stays on the line.
            if (pen_x + 1 + w - space > box->x + box->width) new_line();
            // Only lines at or below the scroll and wholly above the box's bottom are drawn. Every
            // line is still counted, so line_count gives scrolling its limit.
            if (line_count >= box->scroll && pen_y + line_height < box->y + box->height)
                gui_draw_text(pen_x, pen_y, word, font);
            pen_x += w;
            if (ends_line) new_line();
        }
        box->line_count = line_count;
    }
    // Opaque boxes paint the arrow strip and then wait two retraces before returning.
    if (box->style == 0) screen_fill(box->x + box->width, box->y, box->strip_width, box->height, GUI_STRIP_COLOUR);
    gui_draw_button(&box->up_arrow, GUI_DRAW_REST, 0);
    gui_draw_button(&box->down_arrow, GUI_DRAW_REST, 0);
    if (box->style == 0) {
        wait_retrace();
        wait_retrace();
    }
}

bool gui_text_box_hit(const gui_text_box_record* box, int x, int y) {
    return x > box->x && x < box->x + box->width + box->strip_width && y > box->y && y < box->y + box->height;
}

void gui_text_box_click(gui_text_box_record* box, int x, int y) {
    // Scrolls only when the pointer is over an arrow that is also the armed button; up stops at 0
    // and down at line_count. The box is then redrawn, and a style 1 box also has the whole page
    // redrawn.
    if (gui_button_hit(&box->up_arrow, x, y) && gui_armed_button == &box->up_arrow) {
        box->scroll = box->scroll - 1 > 0 ? box->scroll - 1 : 0;
    } else if (gui_button_hit(&box->down_arrow, x, y) && gui_armed_button == &box->down_arrow) {
        box->scroll = box->scroll + 1 < box->line_count ? box->scroll + 1 : box->line_count;
    } else {
        return;
    }
    gui_draw_text_box(box);
    if (box->style == 1) gui_draw_page();
}

void gui_free_text_box(gui_text_box_record* box) {
    gui_button_free_pictures(&box->up_arrow);
    gui_button_free_pictures(&box->down_arrow);
    // Frees both arrows' pictures and the box's text.
    box->text = mfree(box->text);
}
