// The GUI toolkit's scrolling lists of text rows and its sliders with a dragged knob.
#include "control_center/gui.h"

#include "frame/draw.h"
#include "frame/error.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/screen.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The rectangle a slider restores from its save-under.
struct slider_strip {
    int x, y, width, height;
};

// Works out the rectangle under the track and knob that the save-under holds: the track widened by
// half a knob each side, knob-high and centred on the track's middle. E.g. track_x 100,
// track_length 200, knob 20 by 16, track_y 50, track_height 10 gives x 90, y 47, width 220, height
// 16.
slider_strip strip_of(const gui_slider_record* s) {
    return {s->track_x - s->knob_width / 2, s->track_y + s->track_height / 2 - s->knob_height / 2,
            s->track_length + s->knob_width, s->knob_height};
}

}  // namespace

// ---- lists ----------------------------------------------------------------------------------

void gui_make_list_template(gui_list_record* list, int x, int y, int width, int height, int border_colour, int margin,
                            int fill_colour, int selected, int spacing) {
    // Zeroing leaves row_count and scroll at 0 and row_callback null, so a fresh list is empty and
    // has no row action until one is set.
    std::memset(static_cast<void*>(list), 0, sizeof(gui_list_record));
    list->x = x;
    list->y = y;
    list->width = width;
    list->height = height;
    list->border_colour = border_colour;
    list->margin = margin;
    list->fill_colour = fill_colour;
    list->selected = selected;
    list->spacing = spacing;
    list->strip_width = GUI_STRIP_WIDTH;
    // Both arrows sit in the strip right of the list, past the margin: the up arrow at the top,
    // the down arrow 22 pixels above the bottom.
    gui_make_arrow(&list->up_arrow, GUI_BUTTON_HOLDER, x + width + margin, y - margin, GUI_UP_ARROW);
    gui_make_arrow(&list->down_arrow, GUI_BUTTON_PLAIN, x + width + margin, y + height + margin - 22, GUI_DOWN_ARROW);
}

void gui_list_add(gui_list_record* list, const gui_text_label_record* row) {
    // Rows past GUI_LIST_ROWS and rows with empty text are dropped without notice.
    if (list->row_count >= GUI_LIST_ROWS || row->text[0] == '\0') return;
    gui_copy_label(&list->rows[static_cast<size_t>(list->row_count++)], row);
}

void gui_list_remove(gui_list_record* list, int index) {
    if (index < 0 || index >= list->row_count) return;
    // Later rows shift down one place, so the indices after the removed row fall by one.
    for (int i = index; i + 1 < list->row_count; ++i) list->rows[static_cast<size_t>(i)] = list->rows[static_cast<size_t>(i + 1)];
    --list->row_count;
    // The selection is cleared, as its index may no longer name the same row.
    list->selected = -1;
}

void gui_list_clear(gui_list_record* list) {
    list->row_count = 0;
    list->selected = -1;
}

void gui_list_free_pictures(gui_list_record* list) {
    gui_button_free_pictures(&list->up_arrow);
    gui_button_free_pictures(&list->down_arrow);
}

bool gui_list_hit(const gui_list_record* list, int x, int y) {
    // The hit area covers the border margin on every side plus the arrow strip on the right; the
    // bounds are exclusive.
    const int m = list->margin;
    return x > list->x - m && x < list->x + list->width + 2 * m + list->strip_width && y > list->y - m &&
           y < list->y + list->height + m;
}

void gui_draw_list(gui_list_record* list) {
    if (!gui_drawing_enabled) return;
    const int m = list->margin;
    screen_fill(list->x - m, list->y - m, list->width + 2 * m, list->height + 2 * m, list->border_colour);
    screen_fill(list->x, list->y, list->width, list->height, list->fill_colour);
    // A negative scroll leaves only the border and fill: no rows, strip or arrows.
    if (list->scroll < 0) return;
    // Rows are laid out and drawn from the scroll row while their heights plus spacing fit. E.g.
    // height 30, spacing 4, rows 10 high: row 0 at y+2 (used 14), row 1 at y+16 (used 28), row 2
    // would reach 42 and stops the loop.
    int k = 0, used = 0;
    for (int i = list->scroll; i < list->row_count; ++i) {
        gui_text_label_record& row = list->rows[static_cast<size_t>(i)];
        const int h = gui_font_height(&row);
        row.x = list->x;
        row.y = list->y + list->spacing / 2 + k * (h + list->spacing);
        used += h + list->spacing;
        if (used > list->height) break;
        gui_draw_label(&row);
        ++k;
    }
    // A second pass frames the selected row if it is visible, using the row positions the first
    // pass just set.
    used = 0;
    for (int i = list->scroll; i < list->row_count; ++i) {
        const gui_text_label_record& row = list->rows[static_cast<size_t>(i)];
        const int h = gui_font_height(&row);
        used += h + list->spacing;
        if (used > list->height) break;
        if (i != list->selected) continue;
        const int top = row.y - list->spacing / 2;
        const int right = list->x + list->width - 1;
        const int bottom = top + h + list->spacing / 2;
        draw_line(list->x, top, right, top, GUI_SELECTION_COLOUR);
        draw_line(right, top, right, bottom, GUI_SELECTION_COLOUR);
        draw_line(right, bottom, list->x, bottom, GUI_SELECTION_COLOUR);
        draw_line(list->x, bottom, list->x, top, GUI_SELECTION_COLOUR);
    }
    screen_fill(list->x + list->width + m, list->y - m, list->strip_width, list->height + 2 * m, GUI_STRIP_COLOUR);
    gui_draw_button(&list->up_arrow, GUI_DRAW_REST, 0);
    gui_draw_button(&list->down_arrow, GUI_DRAW_REST, 0);
}

void gui_list_click(gui_list_record* list, int x, int y, int repeat) {
    if (list->row_count == 0) return;
    // An arrow scrolls only while it is the armed button, so a press that began elsewhere does not
    // scroll.
    if (gui_button_hit(&list->up_arrow, x, y) && gui_armed_button == &list->up_arrow) {
        list->scroll = list->scroll - 1 > 0 ? list->scroll - 1 : 0;
        gui_draw_list(list);
        return;
    }
    if (gui_button_hit(&list->down_arrow, x, y) && gui_armed_button == &list->down_arrow) {
        // Scroll is kept between 0 and row_count - 1, so the last row can still be shown at the
        // top.
        list->scroll = list->scroll + 1 < list->row_count - 1 ? list->scroll + 1 : list->row_count - 1;
        gui_draw_list(list);
        return;
    }
    // Repeat polls of a held press only scroll; they never pick a row.
    if (repeat) return;
    for (int i = list->scroll < 0 ? 0 : list->scroll; i < list->row_count; ++i) {
        const gui_text_label_record& row = list->rows[static_cast<size_t>(i)];
        // A row is hit on its left edge and its text height; its x and y come from the last
        // gui_draw_list.
        if (x >= row.x && y >= row.y && y <= row.y + gui_font_height(&row)) {
            gui_draw_list(list);
            gui_draw_page();
            list->selected = i;
            if (list->row_callback != nullptr) list->row_callback(list, i);
            return;
        }
    }
}

// ---- sliders --------------------------------------------------------------------------------

void gui_make_slider(gui_slider_record* slider, int track_x, int track_y, int track_length, int track_height,
                     int track_colour) {
    // save_under stays null until gui_load_slider_bitmap runs, so grabbing and drawing do nothing
    // before then.
    std::memset(static_cast<void*>(slider), 0, sizeof(gui_slider_record));
    slider->track_x = track_x;
    slider->track_y = track_y;
    slider->track_length = track_length;
    slider->track_height = track_height;
    slider->track_colour = track_colour;
}

void gui_load_slider_bitmap(gui_slider_record* slider, int position, const char* name) {
    const std::string path = std::string("cd:bmps") + "/" + name;
    // The file is opened first only to raise a not-found error naming it.
    FILE* probe = file_open(path.c_str(), "rb");
    if (probe == nullptr) raise_halvik_error("Cannot open bmp file", file_display_name(path.c_str()).c_str(), ERR_FILE_NOT_FOUND);
    file_close(probe);
    bmp_read(path.c_str(), &slider->knob);
    // position is a pixel offset from track_x; value is its share of the track, e.g. 50 of 200
    // gives 0.25.
    slider->knob_x = slider->track_x + position;
    slider->value = slider->track_length != 0 ? static_cast<double>(position) / slider->track_length : 0.0;
    slider->knob_width = bmp_width(&slider->knob);
    slider->knob_height = bmp_height(&slider->knob);
    const slider_strip r = strip_of(slider);
    const size_t size = static_cast<size_t>(r.width > 0 ? r.width : 0) * static_cast<size_t>(r.height > 0 ? r.height : 0);
    // The save-under holds one byte per pixel of the strip, at least one byte.
    slider->save_under = static_cast<uint8_t*>(cmalloc(size == 0 ? 1 : size));
}

void gui_set_slider_fraction(gui_slider_record* slider, double f) {
    // Only the knob moves; value is left as it was. E.g. track_x 100, length 200, f 0.25 puts the
    // knob's centre at 150.
    slider->knob_x = static_cast<int>(slider->track_length * f + slider->track_x);
}

void gui_grab_slider(gui_slider_record* slider) {
    if (slider->save_under == nullptr) return;
    const slider_strip r = strip_of(slider);
    // Takes the screen under the strip so later draws can restore it; it must run before the knob
    // is first drawn over that area.
    screen_grab(r.x, r.y, slider->save_under, 0, 0, r.width, r.height, r.width, -1);
}

void gui_draw_slider(gui_slider_record* slider) {
    if (slider->save_under == nullptr) return;
    const slider_strip r = strip_of(slider);
    // The saved strip is put back first, wiping the old knob, then a 2-pixel track line inset one
    // pixel at each end is drawn.
    screen_blit(r.x, r.y, slider->save_under, 0, 0, r.width, r.height, r.width, -1);
    screen_fill(slider->track_x + 1, slider->track_y + slider->track_height / 2 - 1, slider->track_length - 2, 2,
                slider->track_colour);
    if (slider->knob.pixels == nullptr) return;
    // The knob is drawn centred on knob_x, its top on the strip's top.
    screen_blit(static_cast<int>(slider->knob_x - slider->knob_width / 2), r.y, slider->knob.pixels, 0, 0,
                slider->knob_width, slider->knob_height, slider->knob_width, 0);
}

bool gui_slider_hit(const gui_slider_record* slider, int x, int y) {
    // The hit box is knob-sized, centred on knob_x and the track's middle, with exclusive bounds.
    const int cx = static_cast<int>(slider->knob_x);
    const int cy = slider->track_y + slider->track_height / 2;
    return x > cx - slider->knob_width / 2 && x < cx + slider->knob_width / 2 && y > cy - slider->knob_height / 2 &&
           y < cy + slider->knob_height / 2;
}

void gui_drag_slider(gui_slider_record* slider) {
    do {
        gui_read_mouse();
        // The pointer x is clamped to the track and written back, so gui_last_pointer_x holds the
        // clamped value too.
        int x = gui_mouse_x;
        if (x < slider->track_x) x = slider->track_x;
        if (x > slider->track_x + slider->track_length) x = slider->track_x + slider->track_length;
        gui_mouse_x = static_cast<int16_t>(x);
        // The callback runs only when the clamped x changes; this loop never moves knob_x itself,
        // so the knob is drawn wherever the callback leaves it.
        if (x != gui_last_pointer_x && slider->callback != nullptr) slider->callback(slider, x);
        gui_last_pointer_x = gui_mouse_x;
        gui_last_pointer_y = gui_mouse_y;
        gui_draw_slider(slider);
        screen_update(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    } while (gui_mouse_left != 0);
    gui_draw_slider(slider);
    screen_update(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
}
