// The Control Center's GUI toolkit: pages, buttons, text labels and boxes, entries, lists, sliders and the event loop.
#pragma once

#include "frame/bmp.h"
#include "frame/image.h"

#include <array>
#include <cstdint>
#include <string>

constexpr int MAX_NUM_PAGES = 18;
constexpr int MAX_NUM_BUTTONS = 50;
constexpr int MAX_NUM_TEXT_LABELS = 21;
constexpr int MAX_NUM_TEXT_BOXES = 10;
constexpr int MAX_NUM_SLIDERS = 4;
constexpr int MAX_NUM_TEXT_ENTRIES = 2;
constexpr int MAX_NUM_LISTS = 4;
constexpr int GUI_BUTTON_PICTURES = 6;
constexpr int GUI_LABEL_TEXT_SIZE = 64;
constexpr int GUI_LIST_ROWS = 256;
constexpr int GUI_STRIP_WIDTH = 20;
constexpr int GUI_ARROW_WIDTH = 22;
constexpr int GUI_ARROW_HEIGHT = 24;
constexpr int GUI_WORD_MAX = 127;
constexpr int GUI_NO_BACKGROUND = -999;
// effect_ticks counts above this make a poll of a held press a repeat poll.
constexpr int32_t GUI_REPEAT_TICKS = 17;

// The fixed palette entries the toolkit draws with; every page picture's palette gives them a colour.
constexpr int GUI_CURSOR_COLOUR = 192;
constexpr int GUI_STRIP_COLOUR = 194;
constexpr int GUI_POINTER_KEY = 200;
constexpr int GUI_SELECTION_COLOUR = 202;
constexpr int GUI_BOX_FILL_COLOUR = 255;

constexpr const char* GUI_POINTER_PICTURE = "cd:bmps/pointer.bmp";
constexpr const char* GUI_UP_ARROW = "cd:bmps/up_arw.bmp";
constexpr const char* GUI_DOWN_ARROW = "cd:bmps/down_arw.bmp";
constexpr const char* GUI_UP_ARROW_CLEAR = "cd:bmps/up_arw2.bmp";
constexpr const char* GUI_DOWN_ARROW_CLEAR = "cd:bmps/down_ar3.bmp";

enum gui_event : int32_t { GUI_RELEASED = 0, GUI_PRESSED = 1, GUI_HELD = 2, GUI_REPEAT = 3, GUI_LEFT = 4 };
enum gui_button_type : int32_t { GUI_BUTTON_PLAIN = 0, GUI_BUTTON_TOGGLE = 1, GUI_BUTTON_HOLDER = 2, GUI_BUTTON_HIDDEN = 3 };
// Drawing modes of a button: the frames forwards, backwards, or the one picture at rest.
enum gui_draw_mode : int { GUI_DRAW_FORWARD = 0, GUI_DRAW_BACKWARD = 1, GUI_DRAW_REST = 3 };

struct gui_button_record;
using gui_button_callback = void (*)(gui_button_record* button, int event);

struct gui_button_record {
    int32_t type;
    int32_t width, height;
    int32_t x, y;
    int32_t state;
    int32_t picture_count;
    std::array<int32_t, GUI_BUTTON_PICTURES> pictures;
    int32_t toggle;
    int32_t key_colour;
    gui_button_callback callback;
};

struct gui_text_label_record {
    int8_t font;
    char text[GUI_LABEL_TEXT_SIZE];
    int32_t x, y;
    int32_t x_offset;
    int32_t field_width;
    int32_t left_flag;
    int32_t drawn_width;
};

struct gui_text_entry_record {
    gui_text_label_record label;
    int32_t box_x, box_y, box_width;
    int32_t background;
    int32_t frame_colour;
    int32_t frame_margin;
    int32_t cursor_x;
    int32_t digits_only;
};

struct gui_text_box_template {
    int8_t font;
    int32_t x, y, width, height;
    int32_t spacing;
    int32_t style;
};

struct gui_text_box_record {
    int8_t font;
    char* text;   // owned
    int32_t x, y, width, height;
    int32_t spacing;
    int32_t scroll;
    int32_t line_count;
    int32_t style;   // 0 opaque, 1 drawn over the page picture
    int32_t strip_width;
    gui_button_record up_arrow, down_arrow;
};

struct gui_list_record;
using gui_list_callback = void (*)(gui_list_record* list, int row);

struct gui_list_record {
    std::array<gui_text_label_record, GUI_LIST_ROWS> rows;
    int32_t border_colour;
    int32_t margin;
    int32_t fill_colour;
    int32_t x, y;
    int32_t selected;
    int32_t row_count;
    int32_t width, height;
    int32_t scroll;
    int32_t strip_width;
    int32_t spacing;
    gui_button_record up_arrow, down_arrow;
    gui_list_callback row_callback;
};

struct gui_slider_record;
using gui_slider_callback = void (*)(gui_slider_record* slider, int x);

struct gui_slider_record {
    bmp_record knob;
    uint8_t* save_under;   // owned
    int32_t knob_width, knob_height;
    double knob_x;         // the knob's centre
    int32_t track_length;
    int32_t track_height;
    int32_t track_x, track_y;
    int32_t track_colour;
    gui_slider_callback callback;
    double value;          // 0 to 1 along the track
};

struct gui_page_template {
    int32_t width, height;
};

struct gui_page_record {
    int32_t width, height;
    gui_button_record* buttons;
    int32_t button_count;
    int32_t drawable;
    gui_text_label_record* labels;
    int32_t label_count;
    gui_text_box_record* text_boxes;
    int32_t text_box_count;
    gui_slider_record* sliders;
    int32_t slider_count;
    gui_text_entry_record* text_entries;
    int32_t text_entry_count;
    gui_list_record* lists;
    int32_t list_count;
    int32_t bar_style;   // 0 none, 1 one line, 2 two lines
    int32_t bar_x1, bar_y1, bar_x2, bar_y2;
    int32_t bar_colour;
    int32_t page_number;
    int32_t fill_colour;
    int32_t background;
};

// ---- pages ----------------------------------------------------------------------------------

extern std::array<gui_page_record*, MAX_NUM_PAGES> gui_page_table;
extern int32_t gui_page_count;
extern gui_page_record* gcurrent_page_ptr;
extern int32_t gui_current_page_number;
extern int32_t gui_drawing_enabled;
extern int32_t gui_shown_background;
// Set by the calibration page's number; its live display runs while it is on.
extern int32_t gui_calibration_live;

void gui_page_table_init();
void gui_page_table_free();
void gui_create_page(const gui_page_template& page_template);
void set_page_data(const gui_page_template& page_template);
void gui_set_current_page(int n);
gui_page_record* gui_current_page();
int32_t gui_get_current_page_number();
int32_t gui_get_page_count();
void gui_set_page_bar(gui_page_record* page, int x1, int y1, int x2, int y2, int colour);
void gui_draw_page();

// ---- adding gadgets -------------------------------------------------------------------------

void gui_add_button(gui_page_record* page, const gui_button_record& button_template);
void gui_add_text_label(gui_page_record* page, const gui_text_label_record& label_template);
void gui_add_text_box(gui_page_record* page, const gui_text_box_template& box_template);
void gui_add_slider(gui_page_record* page);
void gui_add_text_entry(gui_page_record* page, const gui_text_entry_record& entry_template);
void gui_add_list(gui_page_record* page, const gui_list_record& list_template);
gui_button_record* gui_current_button();
gui_text_label_record* gui_current_label();
gui_text_box_record* gui_current_text_box();
gui_slider_record* gui_current_slider();
gui_text_entry_record* gui_current_text_entry();
gui_list_record* gui_current_list();

// ---- buttons --------------------------------------------------------------------------------

void gui_init_button(gui_button_record* b);
// A scroll arrow of a list or text box: a plain-callback button of the arrow size with its picture.
void gui_make_arrow(gui_button_record* arrow, int type, int x, int y, const char* picture);
void gui_set_button_type(gui_button_record* b, int type);
void gui_set_button_size(gui_button_record* b, int width, int height);
void gui_set_button_position(gui_button_record* b, int x, int y);
void gui_set_button_key_colour(gui_button_record* b, int key);
void gui_set_button_state(gui_button_record* b, int v);
void gui_set_button_toggle(gui_button_record* b, int v);
void gui_button_add_picture(gui_button_record* b, const char* file);
void gui_button_add_shared_picture(gui_button_record* b, int slot);
void gui_button_free_pictures(gui_button_record* b);
void gui_button_first_picture(gui_button_record* b, const char* file);
// A picture by file name, loaded and decoded once and kept while anything holds it: each load
// is one hold, given up by gui_release_picture (a button gives up its pictures' holds when
// they are freed). A slot loaded outside this count is simply unloaded on release.
int gui_load_shared_picture(const char* file);
int gui_hold_picture(int slot);
void gui_release_picture(int slot);
extern std::array<int32_t, IMAGE_SLOTS> gui_picture_holds;
bool gui_button_hit(const gui_button_record* b, int x, int y);
void gui_draw_button(gui_button_record* b, int mode, int update);
// The usual press-and-release animation; the action follows a release.
void gui_plain_button_callback(gui_button_record* b, int event);

// ---- text -----------------------------------------------------------------------------------

int gui_text_width(const char* text, int font);
int gui_font_height(const gui_text_label_record* label);
int gui_draw_text(int x, int y, const char* text, int font);

void gui_set_label_left(gui_text_label_record* label, int left_flag);
void gui_set_label_field_width(gui_text_label_record* label, int field_width);
void gui_set_label_font(gui_text_label_record* label, int font);
void gui_set_label_position(gui_text_label_record* label, int x, int y);
void gui_set_label_x_offset(gui_text_label_record* label, int x_offset);
void gui_set_label_text(gui_text_label_record* label, const char* text);
void gui_copy_label(gui_text_label_record* dst, const gui_text_label_record* src);
void gui_draw_label(gui_text_label_record* label);

void gui_make_text_entry(gui_text_entry_record* entry, const char* text, int font, int x, int y, int width,
                         int background, int frame_colour, int margin, int field_width, int digits_only);
void gui_draw_text_entry(gui_text_entry_record* entry);
bool gui_text_entry_hit(const gui_text_entry_record* entry, int x, int y);
void gui_place_cursor(gui_text_entry_record* entry);
void gui_edit_text_entry(gui_text_entry_record* entry);

void gui_make_text_box_template(gui_text_box_template* t, int x, int y, int width, int height, int font, int spacing,
                                int style);
void gui_set_box_text(gui_text_box_record* box, const char* text);
void gui_draw_text_box(gui_text_box_record* box);
bool gui_text_box_hit(const gui_text_box_record* box, int x, int y);
void gui_text_box_click(gui_text_box_record* box, int x, int y);
void gui_free_text_box(gui_text_box_record* box);

// ---- lists and sliders ----------------------------------------------------------------------

void gui_make_list_template(gui_list_record* list, int x, int y, int width, int height, int border_colour, int margin,
                            int fill_colour, int selected, int spacing);
void gui_list_add(gui_list_record* list, const gui_text_label_record* row);
void gui_list_remove(gui_list_record* list, int index);
void gui_list_clear(gui_list_record* list);
void gui_list_free_pictures(gui_list_record* list);
bool gui_list_hit(const gui_list_record* list, int x, int y);
void gui_list_click(gui_list_record* list, int x, int y, int repeat);
void gui_draw_list(gui_list_record* list);

void gui_make_slider(gui_slider_record* slider, int track_x, int track_y, int track_length, int track_height,
                     int track_colour);
void gui_load_slider_bitmap(gui_slider_record* slider, int position, const char* name);
void gui_set_slider_fraction(gui_slider_record* slider, double f);
void gui_grab_slider(gui_slider_record* slider);
void gui_draw_slider(gui_slider_record* slider);
bool gui_slider_hit(const gui_slider_record* slider, int x, int y);
void gui_drag_slider(gui_slider_record* slider);

// ---- the event loop -------------------------------------------------------------------------

extern uint8_t gui_quit_flag;
extern uint8_t gui_fly_flag;
extern int32_t gui_pointer_slot;
extern uint8_t* gui_pointer_save_under;
extern int16_t gui_mouse_x, gui_mouse_y, gui_mouse_left, gui_mouse_right;
extern int16_t gui_last_pointer_x, gui_last_pointer_y;
extern int32_t gui_last_click_x, gui_last_click_y;
extern gui_button_record* gui_armed_button;
extern gui_text_entry_record* gui_active_entry;
extern int32_t gui_last_key;

void gui_load_pointer();
void gui_free_pointer();
// Reads the mouse into gui_mouse_x, gui_mouse_y, gui_mouse_left and gui_mouse_right.
void gui_read_mouse();
// One frame of the pointer: drawn over the back buffer into the display copy, then taken away.
void gui_show_pointer();
void gui_event_loop();
// The message box for a refusal. While no page may be drawn (the Control Center setting itself
// up) the message waits for the event loop's first page: a box drawn before it would be painted
// over, and its saved background then put back over the page. The first message waits, as an
// open box drops the ones after it. `second`, when given, is the box's second line.
void gui_message_box(const char* message, const char* second = nullptr);
// The message waiting for the first page, empty when none does, and its second line.
extern std::string gui_waiting_message;
extern std::string gui_waiting_second;
void gui_mouse_press(int x, int y);
void gui_mouse_drag(int x, int y);
void gui_mouse_release(int x, int y);
