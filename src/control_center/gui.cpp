// The GUI toolkit's pages and buttons, and the event loop that drives the current page.
#include "control_center/gui.h"

#include "control_center/calibration.h"
#include "control_center/cc_navigation.h"
#include "frame/bmp.h"
#include "frame/draw.h"
#include "frame/error.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/mouse.h"
#include "frame/palette.h"
#include "frame/panel.h"
#include "frame/screen.h"
#include "sim/keyboard.h"
#include "sound/snd.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Every page record is allocated once by gui_page_table_init. gui_create_page hands them out in
// order, and gui_page_count says how many are in use.
std::array<gui_page_record*, MAX_NUM_PAGES> gui_page_table = {};
int32_t gui_page_count = 0;
// The page that drawing and the mouse handlers work on, and during building the page that
// set_page_data fills.
gui_page_record* gcurrent_page_ptr = nullptr;
int32_t gui_current_page_number = 0;
// While 0, gui_draw_page and gui_draw_button draw nothing, and gui_message_box holds its message
// back for the event loop.
int32_t gui_drawing_enabled = 0;
// The background whose palette is on screen. A page with a different background fades out and back
// in.
int32_t gui_shown_background = GUI_NO_BACKGROUND;
// 1 only while the calibration page is current; set by gui_set_current_page.
int32_t gui_calibration_live = 0;

uint8_t gui_quit_flag = 0;
uint8_t gui_fly_flag = 0;
// -1 while no pointer picture is loaded, in which case gui_show_pointer draws no pointer.
int32_t gui_pointer_slot = -1;
// The screen pixels under the pointer, put back after each full screen update.
uint8_t* gui_pointer_save_under = nullptr;
int16_t gui_mouse_x = 0, gui_mouse_y = 0, gui_mouse_left = 0, gui_mouse_right = 0;
int16_t gui_last_pointer_x = 0, gui_last_pointer_y = 0;
int32_t gui_last_click_x = 0, gui_last_click_y = 0;
// The button a press landed on. Only a release over that same button calls its callback with
// GUI_RELEASED.
gui_button_record* gui_armed_button = nullptr;
// The text entry a press landed on; a release over that same entry starts its edit.
gui_text_entry_record* gui_active_entry = nullptr;
int32_t gui_last_key = 0;
// For each image slot, how many buttons and holders share a picture loaded through
// gui_load_shared_picture. 0 means the toolkit holds no count for that slot.
std::array<int32_t, IMAGE_SLOTS> gui_picture_holds = {};

// Set by the adding routines; the builders read them back to keep handles.
gui_button_record* g_current_button = nullptr;
gui_text_label_record* g_current_label = nullptr;
gui_text_box_record* g_current_text_box = nullptr;
gui_slider_record* g_current_slider = nullptr;
gui_text_entry_record* g_current_text_entry = nullptr;
gui_list_record* g_current_list = nullptr;

// Kept with the text gadgets; declared here for the adding routine.
void gui_build_text_box(gui_text_box_record* box, const gui_text_box_template& t);

namespace {

// The length of each fade when the page's background changes.
constexpr float GUI_FADE_SECONDS = 0.1f;
// The calibration page's number. While it is current, the loop runs the live calibration screen on
// every pass.
constexpr int CALIBRATION_PAGE = 12;
// The bit of read_shift_state that stands for Alt.
constexpr int ALT_SHIFT_BIT = 8;
// The key that, with Alt held, asks for a screenshot.
constexpr int KEY_SCAN_V = 47;

// A table that refuses a further entry: the line for standard error, then the fatal message.
[[noreturn]] void table_full(const char* line, int capacity, const char* message) {
    // The line takes the capacity as its %d. Callers that pass no line (text boxes) go straight to
    // the fatal message.
    if (line != nullptr) std::fprintf(stderr, line, capacity);
    raise_fatal(message);
}

// The next slot of a page's table of one kind: the whole table on the first add.
template <typename T>
T* add_slot(T*& array, int32_t& count, int capacity, const char* line, const char* message) {
    // A full table is fatal, so an add never returns a slot past the capacity.
    if (count >= capacity) table_full(line, capacity, message);
    if (count == 0) {
        // The whole capacity is allocated at once, so later adds only move the count and pointers
        // to earlier slots stay valid.
        array = static_cast<T*>(cmalloc(sizeof(T) * static_cast<size_t>(capacity)));
        count = 1;
    } else {
        ++count;
    }
    return &array[count - 1];
}

// Button pictures are loaded undecoded; the first drawing decodes them.
const uint8_t* picture_pixels(int slot) {
    // A slot with no pixels is decoded on demand; if it still has none, draw_picture draws
    // nothing.
    if (image_get_pixels(slot) == nullptr) image_decode(slot);
    return image_get_pixels(slot);
}

void draw_picture(const gui_button_record* b, int slot, int width, int height, int update) {
    const uint8_t* pixels = picture_pixels(slot);
    if (pixels == nullptr) return;
    // Every frame is drawn at the button's corner with the first frame's size, using this frame's
    // own width as the row stride.
    screen_blit(b->x, b->y, pixels, 0, 0, width, height, image_get_width(slot), b->key_colour);
    if (update) {
        // Two retraces before each frame reaches the screen pace an animated press, so each frame
        // stays visible.
        wait_retrace();
        wait_retrace();
        screen_update(b->x, b->y, width, height);
    }
}

}  // namespace

// ---- pages ----------------------------------------------------------------------------------

void gui_page_table_init() {
    // All MAX_NUM_PAGES records exist from here until gui_page_table_free, so page pointers kept
    // while building stay valid.
    for (auto& page : gui_page_table) page = static_cast<gui_page_record*>(cmalloc(sizeof(gui_page_record)));
    gui_page_count = 0;
    gcurrent_page_ptr = nullptr;
    gui_current_page_number = 0;
    // No picture is held at the start of a run.
    gui_picture_holds.fill(0);
}

void gui_page_table_free() {
    // Each entry takes whatever mfree returns.
    for (auto& page : gui_page_table) page = mfree(page);
    gui_page_count = 0;
    gcurrent_page_ptr = nullptr;
}

void gui_create_page(const gui_page_template& page_template) {
    if (gui_page_count >= MAX_NUM_PAGES) table_full("Too many pages: MAX %d\n", MAX_NUM_PAGES, "GUI: increase MAX_NUM_PAGES");
    gui_page_record* page = gui_page_table[static_cast<size_t>(gui_page_count)];
    *page = {};
    // The new page becomes current, so set_page_data and the builders fill it; its number is its
    // index in the table.
    gcurrent_page_ptr = page;
    page->page_number = gui_page_count;
    set_page_data(page_template);
    ++gui_page_count;
}

void set_page_data(const gui_page_template& page_template) {
    if (gcurrent_page_ptr == nullptr) {
        std::fputs("set_page_data: gcurrent_page_ptr is not set\n ", stderr);
        return;
    }
    gcurrent_page_ptr->width = page_template.width;
    gcurrent_page_ptr->height = page_template.height;
}

void gui_set_current_page(int n) {
    gui_current_page_number = n;
    // Any page other than calibration turns the live calibration off.
    gui_calibration_live = n == CALIBRATION_PAGE ? 1 : 0;
    // An out-of-range number is still stored but leaves the current page pointer as it was.
    if (n >= 0 && n < MAX_NUM_PAGES) gcurrent_page_ptr = gui_page_table[static_cast<size_t>(n)];
}

gui_page_record* gui_current_page() { return gcurrent_page_ptr; }
int32_t gui_get_current_page_number() { return gui_current_page_number; }
int32_t gui_get_page_count() { return gui_page_count; }

void gui_set_page_bar(gui_page_record* page, int x1, int y1, int x2, int y2, int colour) {
    // Style 2 draws the bar as two lines; style 1 draws it as one.
    page->bar_style = 2;
    page->bar_x1 = x1;
    page->bar_y1 = y1;
    page->bar_x2 = x2;
    page->bar_y2 = y2;
    page->bar_colour = colour;
}

void gui_draw_page() {
    gui_page_record* page = gcurrent_page_ptr;
    // Nothing is drawn while drawing is off, or for a page not marked drawable.
    if (!gui_drawing_enabled || page == nullptr || !page->drawable) return;
    // Only a change of background fades: the screen fades out before the new palette is set and
    // fades in after everything is drawn.
    const bool new_background = page->background != gui_shown_background;
    if (new_background) {
        fade_out(-1, GUI_FADE_SECONDS);
        image_set_palette(page->background);
    }
    // The page is built up in the back buffer. Buttons are drawn with no update, so a caller such
    // as cc_draw_page follows with a full screen_update.
    image_decode_to_buffer(page->background, screen_back_buffer);
    for (int i = 0; i < page->button_count; ++i) gui_draw_button(&page->buttons[i], GUI_DRAW_REST, 0);
    for (int i = 0; i < page->label_count; ++i) gui_draw_label(&page->labels[i]);
    for (int i = 0; i < page->slider_count; ++i) {
        gui_grab_slider(&page->sliders[i]);
        gui_draw_slider(&page->sliders[i]);
    }
    for (int i = 0; i < page->list_count; ++i) gui_draw_list(&page->lists[i]);
    for (int i = 0; i < page->text_entry_count; ++i) gui_draw_text_entry(&page->text_entries[i]);
    for (int i = 0; i < page->text_box_count; ++i) gui_draw_text_box(&page->text_boxes[i]);
    // Later kinds of gadget are drawn over earlier ones, and the bar goes over all of them.
    if (page->bar_style == 1 || page->bar_style == 2)
        draw_line(page->bar_x1, page->bar_y1, page->bar_x2, page->bar_y2, page->bar_colour);
    // Style 2's second line starts one pixel right and down, and ends one pixel right and up.
    if (page->bar_style == 2)
        draw_line(page->bar_x1 + 1, page->bar_y1 + 1, page->bar_x2 + 1, page->bar_y2 - 1, page->bar_colour);
    // Page 4 gets the briefing map drawn over its gadgets.
    if (page->page_number == 4) briefing_map_page_hook();
    if (new_background) {
        fade_in(page->background, GUI_FADE_SECONDS);
        // Recorded only after the fade-in, so the next page is compared against what is actually
        // on screen.
        gui_shown_background = page->background;
    }
}

// ---- adding gadgets -------------------------------------------------------------------------

void gui_add_button(gui_page_record* page, const gui_button_record& button_template) {
    gui_button_record* b = add_slot(page->buttons, page->button_count, MAX_NUM_BUTTONS, "Too many buttons: MAX %d\n",
                                    "GUI: increase MAX_NUM_BUTTONS");
    *b = button_template;
    // Kept so the builder can fetch the new button through gui_current_button.
    g_current_button = b;
}

void gui_add_text_label(gui_page_record* page, const gui_text_label_record& label_template) {
    gui_text_label_record* l = add_slot(page->labels, page->label_count, MAX_NUM_TEXT_LABELS,
                                        "Too many text labels: MAX %d\n", "GUI: increase MAX_NUM_TEXT_LABELS");
    // Labels are copied through gui_copy_label, not with a plain assignment.
    gui_copy_label(l, &label_template);
    g_current_label = l;
}

void gui_add_text_box(gui_page_record* page, const gui_text_box_template& box_template) {
    gui_text_box_record* box =
        add_slot(page->text_boxes, page->text_box_count, MAX_NUM_TEXT_BOXES, nullptr, "GUI: increase MAX_NUM_TEXT_BOXES");
    gui_build_text_box(box, box_template);
    g_current_text_box = box;
}

void gui_add_slider(gui_page_record* page) {
    g_current_slider = add_slot(page->sliders, page->slider_count, MAX_NUM_SLIDERS, "Too many sliders: MAX %d\n",
                                "GUI: increase MAX_NUM_SLIDERS");
}

void gui_add_text_entry(gui_page_record* page, const gui_text_entry_record& entry_template) {
    gui_text_entry_record* e = add_slot(page->text_entries, page->text_entry_count, MAX_NUM_TEXT_ENTRIES,
                                        "Too many text entry gadgets: MAX %d\n", "GUI: increase MAX_NUM_TEXT_ENTRIES");
    *e = entry_template;
    g_current_text_entry = e;
}

void gui_add_list(gui_page_record* page, const gui_list_record& list_template) {
    gui_list_record* l =
        add_slot(page->lists, page->list_count, MAX_NUM_LISTS, "Too many lists: MAX %d\n", "GUI: increase MAX_NUM_LISTS");
    // The whole list is copied byte for byte, then its first rows (at most GUI_LIST_ROWS) are
    // copied again as labels.
    std::memcpy(static_cast<void*>(l), &list_template, sizeof(gui_list_record));
    for (int i = 0; i < list_template.row_count && i < GUI_LIST_ROWS; ++i)
        gui_copy_label(&l->rows[static_cast<size_t>(i)], &list_template.rows[static_cast<size_t>(i)]);
    g_current_list = l;
}

gui_button_record* gui_current_button() { return g_current_button; }

gui_text_label_record* gui_current_label() {
    if (g_current_label == nullptr) {
        std::fputs("current_text_label_ptr is not set\n", stderr);
        // Asking for the current label before any label was added ends the program.
        exit_with_code(1);
    }
    return g_current_label;
}

gui_text_box_record* gui_current_text_box() { return g_current_text_box; }
gui_slider_record* gui_current_slider() { return g_current_slider; }
gui_text_entry_record* gui_current_text_entry() { return g_current_text_entry; }
gui_list_record* gui_current_list() { return g_current_list; }

// ---- buttons --------------------------------------------------------------------------------

void gui_init_button(gui_button_record* b) {
    *b = {};
    // Every field is zeroed except the key colour, which starts at -1 instead of 0.
    b->key_colour = -1;
}

void gui_make_arrow(gui_button_record* arrow, int type, int x, int y, const char* picture) {
    gui_init_button(arrow);
    arrow->type = type;
    arrow->width = GUI_ARROW_WIDTH;
    arrow->height = GUI_ARROW_HEIGHT;
    arrow->x = x;
    arrow->y = y;
    // Arrows get the plain press animation and one picture, shared with any other arrow that uses
    // the same file.
    arrow->callback = gui_plain_button_callback;
    gui_button_add_picture(arrow, picture);
}

void gui_set_button_type(gui_button_record* b, int type) { b->type = type; }
void gui_set_button_size(gui_button_record* b, int width, int height) {
    b->width = width;
    b->height = height;
}
void gui_set_button_position(gui_button_record* b, int x, int y) {
    b->x = x;
    b->y = y;
}
void gui_set_button_key_colour(gui_button_record* b, int key) { b->key_colour = key; }
void gui_set_button_state(gui_button_record* b, int v) { b->state = v; }
void gui_set_button_toggle(gui_button_record* b, int v) { b->toggle = v; }

void gui_button_add_picture(gui_button_record* b, const char* file) {
    gui_button_add_shared_picture(b, gui_load_shared_picture(file));
}

void gui_button_add_shared_picture(gui_button_record* b, int slot) {
    // More frames than a button holds would run past its table: the extra ones are not kept,
    // and neither is the hold that came with them.
    if (b->picture_count >= GUI_BUTTON_PICTURES) {
        gui_release_picture(slot);
        return;
    }
    // Frames are kept in the order added: frame 0 is the rest look, and the last frame is a
    // toggle's other look.
    b->pictures[static_cast<size_t>(b->picture_count++)] = slot;
}

void gui_button_free_pictures(gui_button_record* b) {
    // Each frame's hold is given back, so a picture shared with other buttons stays loaded until
    // its last user lets go of it.
    for (int i = 0; i < b->picture_count; ++i) gui_release_picture(b->pictures[static_cast<size_t>(i)]);
    b->picture_count = 0;
}

void gui_button_first_picture(gui_button_record* b, const char* file) {
    // Only a button with no picture yet takes this one; otherwise the call does nothing.
    if (b->picture_count != 0) return;
    gui_button_add_shared_picture(b, gui_load_shared_picture(file));
}

int gui_load_shared_picture(const char* file) {
    // The same picture on many buttons and holders (scroll arrows, a store on several stations,
    // the portrait on two pages) takes one slot: the store has too few for a copy each.
    if (std::strlen(file) < IMAGE_NAME_SIZE)
        for (int i = 0; i < IMAGE_SLOTS; ++i) {
            const image_slot& s = image_slot_table[static_cast<size_t>(i)];
            // A slot is reused only while the toolkit holds it, it is loaded and its name equals
            // the file, ignoring case. For example, the portrait added on a second page returns
            // the same slot with a hold of 2.
            if (gui_picture_holds[static_cast<size_t>(i)] > 0 && s.type != IMAGE_EMPTY && strcasecmp(s.name, file) == 0)
                return gui_hold_picture(i);
        }
    // Otherwise a fresh slot is loaded and decoded, its file data is dropped while its pixels are
    // kept, and its hold starts at 1.
    const int slot = image_load_image(file);
    image_decode(slot);
    image_unload_image(slot, IMAGE_KEEP_PIXELS);
    gui_picture_holds[static_cast<size_t>(slot)] = 1;
    return slot;
}

int gui_hold_picture(int slot) {
    // Only a slot that is already held gains a hold; any other slot is returned unchanged.
    if (slot >= 0 && slot < IMAGE_SLOTS && gui_picture_holds[static_cast<size_t>(slot)] > 0)
        ++gui_picture_holds[static_cast<size_t>(slot)];
    return slot;
}

void gui_release_picture(int slot) {
    if (slot >= 0 && slot < IMAGE_SLOTS && gui_picture_holds[static_cast<size_t>(slot)] > 0) {
        // The picture is unloaded only when its last hold goes; a slot the toolkit never held is
        // unloaded at once.
        if (--gui_picture_holds[static_cast<size_t>(slot)] > 0) return;
    }
    image_unload_image(slot, IMAGE_UNLOAD_ALL);
}

bool gui_button_hit(const gui_button_record* b, int x, int y) {
    // Edges are inclusive, so a button 40 wide at x 100 takes x 100 to 140. Hidden buttons never
    // take a click.
    return b->type != GUI_BUTTON_HIDDEN && x >= b->x && x <= b->x + b->width && y >= b->y && y <= b->y + b->height;
}

void gui_draw_button(gui_button_record* b, int mode, int update) {
    // A button with no pictures, or a hidden one, draws nothing, as does any button while drawing
    // is off.
    if (!gui_drawing_enabled || b->picture_count < 1 || b->type == GUI_BUTTON_HIDDEN) return;
    const int first = b->pictures[0];
    const int width = image_get_width(first), height = image_get_height(first);
    const int last = b->picture_count - 1;
    switch (mode) {
    case GUI_DRAW_FORWARD:
        for (int i = 0; i <= last; ++i) draw_picture(b, b->pictures[static_cast<size_t>(i)], width, height, update);
        break;
    case GUI_DRAW_BACKWARD:
        for (int i = last; i >= 0; --i) draw_picture(b, b->pictures[static_cast<size_t>(i)], width, height, update);
        break;
    case GUI_DRAW_REST: {
        // At rest, a toggle button that is on shows its last frame and every other button shows
        // its first. A toggle with four frames that is on shows frame 3.
        const int shown = b->type == GUI_BUTTON_TOGGLE && b->toggle == 1 ? last : 0;
        draw_picture(b, b->pictures[static_cast<size_t>(shown)], width, height, update);
        break;
    }
    default:
        break;
    }
}

void gui_plain_button_callback(gui_button_record* b, int event) {
    if (event == GUI_PRESSED) {
        // State 1 marks the button as pressed, so gui_mouse_drag sends GUI_LEFT when the pointer
        // leaves it.
        b->state = 1;
        gui_draw_button(b, GUI_DRAW_FORWARD, 1);
    } else if (event == GUI_LEFT || event == GUI_RELEASED) {
        b->state = 0;
        // Leaving and releasing both play the frames back to the rest look.
        gui_draw_button(b, GUI_DRAW_BACKWARD, 1);
    }
}

// ---- the event loop -------------------------------------------------------------------------

void gui_load_pointer() {
    gui_pointer_slot = image_load_image(GUI_POINTER_PICTURE);
    const size_t size = static_cast<size_t>(image_get_width(gui_pointer_slot)) *
                        static_cast<size_t>(image_get_height(gui_pointer_slot));
    // One byte per pointer pixel, and at least one byte, so an empty picture still gets a buffer.
    gui_pointer_save_under = static_cast<uint8_t*>(cmalloc(size == 0 ? 1 : size));
    image_decode(gui_pointer_slot);
    image_unload_image(gui_pointer_slot, IMAGE_KEEP_PIXELS);
}

void gui_free_pointer() {
    gui_pointer_save_under = mfree(gui_pointer_save_under);
    if (gui_pointer_slot >= 0) image_unload_image(gui_pointer_slot, IMAGE_UNLOAD_ALL);
    gui_pointer_slot = -1;
    // Ending the GUI also lets go of the briefing map's clean copy.
    map_free_clean_copy();
}

void gui_read_mouse() {
    mouse_read();
    mouse_last_state(&gui_mouse_x, &gui_mouse_y, &gui_mouse_left, &gui_mouse_right);
}

void gui_show_pointer() {
    const bool pointer = gui_pointer_slot >= 0 && gui_pointer_save_under != nullptr;
    const int w = pointer ? image_get_width(gui_pointer_slot) : 0;
    const int h = pointer ? image_get_height(gui_pointer_slot) : 0;
    if (pointer) {
        // The pixels under the pointer are saved before the pointer is drawn into the back buffer.
        screen_grab(gui_mouse_x, gui_mouse_y, gui_pointer_save_under, 0, 0, w, h, w, -1);
        screen_blit(gui_mouse_x, gui_mouse_y, image_get_pixels(gui_pointer_slot), 0, 0, w, h, w, GUI_POINTER_KEY);
    }
    wait_retrace();
    screen_update(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    // The saved pixels go back, so the back buffer holds no pointer when the page next draws into
    // it.
    if (pointer) screen_blit(gui_mouse_x, gui_mouse_y, gui_pointer_save_under, 0, 0, w, h, w, -1);
}

// A message asked for while drawing was off; the event loop shows it after its first page draw.
std::string gui_waiting_message;
std::string gui_waiting_second;

void gui_message_box(const char* message, const char* second) {
    if (gui_drawing_enabled) {
        show_message_box(message, second);
        return;
    }
    // Only the first waiting message is kept; later ones are dropped until it has been shown.
    if (!gui_waiting_message.empty()) return;
    gui_waiting_message = message;
    gui_waiting_second = second != nullptr ? second : "";
}

void gui_event_loop() {
    // Both flags are cleared so that a quit or fly left over from an earlier loop does not end
    // this one at once.
    gui_quit_flag = 0;
    gui_fly_flag = 0;
    bool held = false;
    // A press read by a modal loop that a release ran (an entry's edit ends on it) is this loop's
    // next press: reading over it would lose a click that is already let go.
    bool press_carried = false;
    // Passes in a row in which nothing was drawn, the pointer stayed and no key came. The second
    // such pass has shown what the first one flushed, so from then on the screen already holds
    // this very picture and a pass only waits for the retrace.
    int quiet_passes = 0;
    gui_draw_page();
    // The waiting message is shown only once the page is drawn, so it appears over that page.
    if (!gui_waiting_message.empty()) {
        show_message_box(gui_waiting_message.c_str(), gui_waiting_second.c_str());
        gui_waiting_message.clear();
        gui_waiting_second.clear();
    }
    gui_read_mouse();
    while (!gui_quit_flag && !gui_fly_flag) {
        // Calibration, an open message box and a held button all keep each pass drawing the
        // pointer.
        bool active = gui_current_page_number == CALIBRATION_PAGE || message_box.open || held;
        if (gui_current_page_number == CALIBRATION_PAGE) calib_live_screen();
        if (message_box.open) {
            // An open message box takes the button states, which are then cleared so the page does
            // not act on them too.
            message_box_click(gui_mouse_x, gui_mouse_y, gui_mouse_left, gui_mouse_right);
            gui_mouse_left = 0;
            gui_mouse_right = 0;
        }
        // Where the pointer was shown this pass, used below to tell whether it moved.
        const int16_t shown_x = gui_mouse_x, shown_y = gui_mouse_y;
        // On a still screen, the pointer is then not grabbed and redrawn on every pass.
        if (quiet_passes >= 2 && !active) wait_retrace_unchanged();
        else gui_show_pointer();
        // A carried press is the state already read; reading again would replace it.
        if (!press_carried) gui_read_mouse();
        press_carried = false;
        if (!message_box.open) {
            // A press may run a modal loop (a slider, an entry) that reads the mouse itself; each
            // test takes the state as last read, so a button let go inside it is released here.
            if (gui_mouse_left == 1 && !held) {
                // A press acts once: held stays true until the button is seen up.
                held = true;
                active = true;
                gui_mouse_press(gui_mouse_x, gui_mouse_y);
            }
            // The press may have read the mouse inside a modal loop, so the last state is taken
            // again before the drag and again before the release test.
            mouse_last_state(&gui_mouse_x, &gui_mouse_y, &gui_mouse_left, &gui_mouse_right);
            if (held) gui_mouse_drag(gui_mouse_x, gui_mouse_y);
            mouse_last_state(&gui_mouse_x, &gui_mouse_y, &gui_mouse_left, &gui_mouse_right);
            if (gui_mouse_left == 0 && held) {
                held = false;
                active = true;
                gui_mouse_release(gui_mouse_x, gui_mouse_y);
                // If the button is already down again after the release, that press is handled on
                // the next pass without a fresh read.
                press_carried = gui_mouse_left == 1 && !message_box.open;
            }
        }
        gui_last_pointer_x = gui_mouse_x;
        gui_last_pointer_y = gui_mouse_y;
        const int key = read_key();
        // gui_last_key keeps the latest key across passes, so a V pressed before Alt still counts
        // when Alt comes, and any pass with Alt held clears it.
        if (key != 0) gui_last_key = key;
        if (read_shift_state() & ALT_SHIFT_BIT) {
            // A picture the disc cannot take is told as the Control Center's other refusals are.
            if (gui_last_key == KEY_SCAN_V && !save_screenshot()) show_message_box("SCREENSHOT NOT SAVED");
            gui_last_key = 0;
        }
        // Keys are flushed on every pass; only gui_last_key carries a key over.
        flush_keys();
        active = active || key != 0 || press_carried || message_box.open || held || gui_mouse_x != shown_x ||
                 gui_mouse_y != shown_y || gui_mouse_left != 0 || gui_mouse_right != 0;
        // Any key, movement, button or open box resets the quiet count; otherwise it grows by one.
        quiet_passes = active ? 0 : quiet_passes + 1;
    }
}

void gui_mouse_press(int x, int y) {
    gui_page_record* page = gcurrent_page_ptr;
    gui_last_click_x = x;
    gui_last_click_y = y;
    if (page == nullptr) return;
    // Text entries are tested before everything else and take the press for themselves.
    for (int i = 0; i < page->text_entry_count; ++i) {
        gui_text_entry_record* e = &page->text_entries[i];
        if (gui_text_entry_hit(e, x, y)) {
            gui_active_entry = e;
            gui_place_cursor(e);
            return;
        }
    }
    // A press anywhere other than an entry ends the active entry, which is redrawn and dropped.
    if (gui_active_entry != nullptr) {
        gui_draw_text_entry(gui_active_entry);
        gui_active_entry = nullptr;
    }
    for (int i = 0; i < page->button_count; ++i) {
        gui_button_record* b = &page->buttons[i];
        if (gui_button_hit(b, x, y)) {
            // The button is armed first, then told of the press; the first button hit in table
            // order wins.
            gui_armed_button = b;
            if (b->callback != nullptr) b->callback(b, GUI_PRESSED);
            return;
        }
    }
    for (int i = 0; i < page->slider_count; ++i) {
        if (gui_slider_hit(&page->sliders[i], x, y)) {
            // A slider press runs its drag straight away.
            gui_drag_slider(&page->sliders[i]);
            return;
        }
    }
    for (int i = 0; i < page->list_count; ++i) {
        gui_list_record* l = &page->lists[i];
        if (gui_list_hit(l, x, y)) {
            // On a list or text box, only a scroll arrow is armed; rows and scrolling act while
            // the button is held and on release.
            if (gui_button_hit(&l->up_arrow, x, y))
                gui_armed_button = &l->up_arrow;
            else if (gui_button_hit(&l->down_arrow, x, y))
                gui_armed_button = &l->down_arrow;
            return;
        }
    }
    for (int i = 0; i < page->text_box_count; ++i) {
        gui_text_box_record* box = &page->text_boxes[i];
        if (gui_text_box_hit(box, x, y)) {
            if (gui_button_hit(&box->up_arrow, x, y))
                gui_armed_button = &box->up_arrow;
            else if (gui_button_hit(&box->down_arrow, x, y))
                gui_armed_button = &box->down_arrow;
            return;
        }
    }
}

void gui_mouse_drag(int x, int y) {
    gui_page_record* page = gcurrent_page_ptr;
    gui_last_click_x = x;
    gui_last_click_y = y;
    if (page == nullptr) return;
    // A repeat comes once the effect ticks pass GUI_REPEAT_TICKS and restarts the count, so held
    // buttons and arrows step at that pace.
    const bool repeat = effect_ticks.load() > GUI_REPEAT_TICKS;
    if (repeat) effect_ticks.store(0);
    for (int i = 0; i < page->button_count; ++i) {
        gui_button_record* b = &page->buttons[i];
        // Every button under the pointer hears GUI_HELD or GUI_REPEAT, whether armed or not.
        if (gui_button_hit(b, x, y)) {
            if (b->callback != nullptr) b->callback(b, repeat ? GUI_REPEAT : GUI_HELD);
        } else if (b->state == 1) {
            if (b->callback != nullptr) b->callback(b, GUI_LEFT);
            gui_armed_button = nullptr;
        }
    }
    // Lists and text boxes scroll only on repeat passes.
    if (!repeat) return;
    for (int i = 0; i < page->list_count; ++i) {
        if (gui_list_hit(&page->lists[i], x, y)) {
            gui_list_click(&page->lists[i], x, y, 1);
            return;
        }
    }
    for (int i = 0; i < page->text_box_count; ++i) {
        if (gui_text_box_hit(&page->text_boxes[i], x, y)) {
            gui_text_box_click(&page->text_boxes[i], x, y);
            return;
        }
    }
}

void gui_mouse_release(int x, int y) {
    gui_page_record* page = gcurrent_page_ptr;
    gui_last_click_x = x;
    gui_last_click_y = y;
    if (page == nullptr) return;
    for (int i = 0; i < page->button_count; ++i) {
        gui_button_record* b = &page->buttons[i];
        // Pressing one button and releasing over another calls neither button's release.
        if (gui_button_hit(b, x, y) && b == gui_armed_button) {
            gui_armed_button = nullptr;
            if (b->callback != nullptr) b->callback(b, GUI_RELEASED);
            return;
        }
    }
    for (int i = 0; i < page->list_count; ++i) {
        if (gui_list_hit(&page->lists[i], x, y)) {
            gui_list_click(&page->lists[i], x, y, 0);
            return;
        }
    }
    for (int i = 0; i < page->text_box_count; ++i) {
        if (gui_text_box_hit(&page->text_boxes[i], x, y)) {
            gui_text_box_click(&page->text_boxes[i], x, y);
            return;
        }
    }
    for (int i = 0; i < page->text_entry_count; ++i) {
        gui_text_entry_record* e = &page->text_entries[i];
        // An entry is edited only on a release over the same entry the press made active.
        if (gui_text_entry_hit(e, x, y) && e == gui_active_entry) {
            gui_edit_text_entry(e);
            return;
        }
    }
    // A release that lands on none of the gadgets above clears the active entry.
    gui_active_entry = nullptr;
}
