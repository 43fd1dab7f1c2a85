// The Control Center's pages: backgrounds, fonts, shared picture families, every gadget and the picture holders.
#include "control_center/pages.h"

#include "control_center/cc_navigation.h"
#include "control_center/loadout.h"
#include "control_center/theater.h"
#include "frame/bmp.h"
#include "frame/font.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/panel.h"
#include "sound/snd.h"

#include <cstdio>
#include <string>

// Each family lists its picture files, how many of those names are in use, and slots that
// cc_build_pages fills with shared-picture handles. add_family indexes this array by family
// number, so the row order must match the family constants such as CC_FLY and CC_P5. cc_free_pages
// releases the slots.
std::array<cc_picture_family, CC_FAMILIES> cc_families = {{
    {{"uu_0_0.bmp", "uu_0_2.bmp", "uu_0_4.bmp", "uu_0_5.bmp"}, 4, {}},
    {{"rg0000.bmp", "rg0003.bmp", "rg0005.bmp"}, 3, {}},
    {{"p8_0_0.bmp", "p8_2_0.bmp", "p8_4_0.bmp", "p8_5_0.bmp"}, 4, {}},
    {{"p8_0_1.bmp", "p8_2_1.bmp", "p8_4_1.bmp", "p8_5_1.bmp"}, 4, {}},
    {{"p5_0_0.bmp", "p5_2_0.bmp", "p5_4_0.bmp"}, 3, {}},
    {{"p1_0_10.bmp", "p1_2_10.bmp", "p1_4_10.bmp"}, 3, {}},
    {{"aim9.bmp", "aim120.bmp", "agm65.bmp", "agm88.bmp", "gbu10.bmp", "mk82.bmp", "mk84.bmp", "mk20.bmp", "mk77.bmp",
      "b61.bmp", "ecmpod.bmp", "fuel.bmp"},
     12,
     {}},
    {{"help0.bmp", "help2.bmp", "help4.bmp", "help5.bmp"}, 4, {}},
    {{"aa_0_0.bmp", "aa_2_0.bmp", "aa_4_0.bmp", "aa_5_0.bmp"}, 4, {}},
}};

// Holds the button, label, list and text-box pointers that other code reads to fill the pages. It
// is emptied at the start of cc_build_pages and at the end of cc_free_pages, so the show functions
// find null holders and do nothing when the pages are not built.
cc_page_handles cc_pages = {};

namespace {

// Prefix that bmps() puts before a bare file name; names that already carry it are passed on
// unchanged.
constexpr const char* BMPS = "cd:bmps/";
constexpr int STORE_ROW_WIDTH = 12;
// The F in names such as "p1_F_N.bmp". A button's pictures are added in this order, so picture 0
// is frame 0, picture 1 is frame 2, and so on. For example, add_p1 with n 3 loads p1_0_3, p1_2_3,
// p1_4_3 and p1_5_3.
constexpr std::array<int, 4> FRAME_NUMBERS = {0, 2, 4, 5};
constexpr gui_page_template PAGE_TEMPLATE = {640, 480};
// cc_build_pages shows each of these with a count of 1 once the pilot record page is built.
constexpr std::array<const char*, CC_MEDALS> MEDAL_FILES = {"cd:bmps/medal1.bmp", "cd:bmps/medal2.bmp",
                                                            "cd:bmps/medal3.bmp", "cd:bmps/medal4.bmp",
                                                            "cd:bmps/medal5.bmp"};

struct page_background {
    const char* file;   // null: the page only takes a number
    int32_t fill_colour;
};
// Indexed by page number, so the order must follow the page numbering. load_background does
// nothing for a null entry: that page gets no drawable flag, fill colour or background.
constexpr std::array<page_background, CC_PAGE_COUNT> PAGE_BACKGROUNDS = {{
    {"cd:bmps/main.bmp", 203},
    {"cd:bmps/pilot.bmp", 255},
    {nullptr, 0},
    {"cd:bmps/theatre.bmp", 255},
    {"cd:bmps/mission.bmp", 255},
    {"cd:bmps/loadout.bmp", 255},
    {"cd:bmps/diff1.bmp", 255},
    {nullptr, 0},
    {nullptr, 0},
    {nullptr, 0},
    {"cd:bmps/prefs1.bmp", 255},
    {"cd:bmps/prefs2.bmp", 203},
    {"cd:bmps/calib1.bmp", 255},
    {"cd:bmps/pilot2.bmp", 208},
    {"cd:bmps/summary.bmp", -1},
    {"cd:bmps/miss_sum.bmp", -1},
}};

// For example, "aim9.bmp" becomes "cd:bmps/aim9.bmp".
std::string bmps(const std::string& name) { return BMPS + name; }

// The page that gui_create_page last made current. Every add_ helper below adds to it, so they
// only work between one gui_create_page and the next.
gui_page_record* page() { return gui_current_page(); }

// The button is set up in a local record and handed to gui_add_button. The pointer returned comes
// from gui_current_button, not from the local, and that pointer is what callers keep in cc_pages.
gui_button_record* add_button(int type, int width, int height, int x, int y, gui_button_callback callback) {
    gui_button_record b;
    gui_init_button(&b);
    gui_set_button_type(&b, type);
    gui_set_button_size(&b, width, height);
    gui_set_button_position(&b, x, y);
    b.callback = callback;
    gui_add_button(page(), b);
    return gui_current_button();
}

// A holder has no pictures of its own; show_in_holder puts pictures into it later.
gui_button_record* add_holder(int width, int height, int x, int y) {
    return add_button(GUI_BUTTON_HOLDER, width, height, x, y, cc_plain_callback);
}

// A plain button with no pictures: a clickable area drawn only by the page background.
gui_button_record* add_hot_spot(int width, int height, int x, int y, gui_button_callback callback) {
    return add_button(GUI_BUTTON_PLAIN, width, height, x, y, callback);
}

// Frames are numbered from 1. For example, stem "add" with 3 frames loads add1.bmp, add2.bmp and
// add3.bmp.
gui_button_record* add_with_pictures(int width, int height, int x, int y, const std::string& stem, int frames,
                                     gui_button_callback callback) {
    gui_button_record* b = add_button(GUI_BUTTON_PLAIN, width, height, x, y, callback);
    for (int i = 1; i <= frames; ++i) gui_button_add_picture(b, bmps(stem + std::to_string(i) + ".bmp").c_str());
    return b;
}

// A main-page button: the four frames "p1_F_N.bmp".
gui_button_record* add_p1(int x, int y, int n, gui_button_callback callback) {
    // Every main-page button is 92 by 42, the same size add_framed uses.
    gui_button_record* b = add_button(GUI_BUTTON_PLAIN, 92, 42, x, y, callback);
    for (int f : FRAME_NUMBERS)
        gui_button_add_picture(b, bmps("p1_" + std::to_string(f) + "_" + std::to_string(n) + ".bmp").c_str());
    return b;
}

// A button of four frames named stem + "_F_0.bmp".
gui_button_record* add_framed(int x, int y, const std::string& stem, gui_button_callback callback) {
    gui_button_record* b = add_button(GUI_BUTTON_PLAIN, 92, 42, x, y, callback);
    for (int f : FRAME_NUMBERS) gui_button_add_picture(b, bmps(stem + "_" + std::to_string(f) + "_0.bmp").c_str());
    return b;
}

// Uses the pictures loaded at the start of cc_build_pages instead of reading the files again, so
// it must run after that loading. Each slot goes through gui_hold_picture before it is added as a
// shared picture. The toggle value is set before any picture is added.
gui_button_record* add_family(int family, int type, int width, int height, int x, int y, int toggle,
                              gui_button_callback callback) {
    gui_button_record* b = add_button(type, width, height, x, y, callback);
    gui_set_button_toggle(b, toggle);
    const cc_picture_family& f = cc_families[static_cast<size_t>(family)];
    for (int i = 0; i < f.count; ++i) gui_button_add_shared_picture(b, gui_hold_picture(f.slots[static_cast<size_t>(i)]));
    return b;
}

// The fly button keeps the same place and size on every page, with a different callback on each.
// The uu and help families below are fixed in the same way.
gui_button_record* add_fly_family(gui_button_callback callback) {
    return add_family(CC_FLY, GUI_BUTTON_PLAIN, 76, 66, 548, 406, 0, callback);
}
gui_button_record* add_check_box(int x, int y, gui_button_callback callback) {
    return add_family(CC_P5, GUI_BUTTON_TOGGLE, 20, 18, x, y, 1, callback);
}
gui_button_record* add_left_arrow(int x, int y, gui_button_callback callback) {
    return add_family(CC_P8_LEFT, GUI_BUTTON_PLAIN, 22, 22, x, y, 0, callback);
}
gui_button_record* add_right_arrow(int x, int y, gui_button_callback callback) {
    return add_family(CC_P8_RIGHT, GUI_BUTTON_PLAIN, 22, 22, x, y, 0, callback);
}
gui_button_record* add_help(gui_button_callback callback) {
    return add_family(CC_HELP, GUI_BUTTON_TOGGLE, 78, 23, 547, 348, 0, callback);
}
gui_button_record* add_uu(gui_button_callback callback) {
    return add_family(CC_UU, GUI_BUTTON_PLAIN, 76, 30, 548, 376, 0, callback);
}

// field_width, left_flag and x_offset go straight into the label record. Text defaults to empty
// for labels filled in later. The returned pointer is the page's label from gui_current_label.
gui_text_label_record* add_label(int x, int y, int font, int field_width, int left_flag, int x_offset,
                                 const char* text = "") {
    gui_text_label_record l{};
    gui_set_label_left(&l, left_flag);
    gui_set_label_field_width(&l, field_width);
    gui_set_label_font(&l, font);
    gui_set_label_position(&l, x, y);
    gui_set_label_x_offset(&l, x_offset);
    // The text goes in whole; the copy into the page cuts it to the field.
    std::snprintf(l.text, sizeof l.text, "%s", text);
    gui_add_text_label(page(), l);
    return gui_current_label();
}

// The template is freed right after gui_add_list, so the page holds its own list and the pointer
// comes from gui_current_list. The row callback is set on that page list because the template does
// not carry it.
gui_list_record* add_list(int x, int y, int width, int height, int border, int margin, int fill, int spacing,
                          gui_list_callback callback) {
    // A list record holds its 256 rows: too large for the stack.
    auto* t = static_cast<gui_list_record*>(mmalloc(sizeof(gui_list_record)));
    gui_make_list_template(t, x, y, width, height, border, margin, fill, -1, spacing);
    gui_add_list(page(), *t);
    mfree(t);
    gui_list_record* l = gui_current_list();
    l->row_callback = callback;
    return l;
}

gui_text_box_record* add_text_box(int x, int y, int width, int height, int font, int spacing, int style) {
    gui_text_box_template t;
    gui_make_text_box_template(&t, x, y, width, height, font, spacing, style);
    gui_add_text_box(page(), t);
    return gui_current_text_box();
}

// Fits the list's row callback to theater_row_callback, which takes only the row number.
void theater_list_row_chosen(gui_list_record*, int row) { theater_row_callback(row); }

// number indexes PAGE_BACKGROUNDS with no bound check, so it must be below CC_PAGE_COUNT. Only
// pages with a file are marked drawable, and cc_free_pages unloads a background only for drawable
// pages, which keeps loading and unloading paired.
void load_background(int number) {
    const page_background& b = PAGE_BACKGROUNDS[static_cast<size_t>(number)];
    if (b.file == nullptr) return;
    page()->drawable = 1;
    page()->fill_colour = b.fill_colour;
    // A page's background is read from the disc when the page is first shown: most are never
    // seen in a visit, and the whole set is most of what the Control Center would read at start.
    page()->background = image_load_image_later(b.file);
}

// Eight navigation buttons use picture numbers 0 to 6 and 9. The twelve status labels are added in
// the order of places, which is not top to bottom: entry 11 at y 453 sits above entry 10 at y 463.
// Code that fills status_labels relies on this index order.
void build_main() {
    add_p1(5, 352, 0, cc_pilot_page_callback);
    add_p1(5, 392, 1, cc_theater_page_callback);
    add_p1(5, 432, 2, cc_mission_page_callback);
    add_p1(260, 352, 3, loadout_page_callback);
    add_p1(260, 392, 4, cc_difficulty_page_callback);
    add_p1(260, 432, 5, cc_preferences_page_callback);
    add_p1(422, 352, 6, pilot_record_page_callback);
    add_p1(542, 352, 9, cc_leave_callback);
    cc_pages.fly_button = add_fly_family(cc_fly_callback);
    struct status_place {
        int x, y, field_width;
    };
    constexpr std::array<status_place, 12> places = {{{100, 363, 18},
                                                      {100, 373, 18},
                                                      {100, 383, 18},
                                                      {100, 405, 18},
                                                      {100, 443, 18},
                                                      {100, 453, 18},
                                                      {355, 365, 18},
                                                      {355, 403, 18},
                                                      {355, 413, 18},
                                                      {355, 443, 32},
                                                      {355, 463, 32},
                                                      {355, 453, 32}}};
    for (size_t i = 0; i < places.size(); ++i)
        cc_pages.status_labels[i] = add_label(places[i].x, places[i].y, 6, places[i].field_width, 1, 2);
}

// The help holder sits at 195,200, the same spot the pilot picture page uses. The two lists have
// the same size and sit side by side, 150 pixels apart.
void build_roster() {
    add_fly_family(cc_return_to_main);
    cc_pages.roster_help_button = add_help(pilot_help_callback);
    cc_pages.roster_help_holder = add_holder(78, 23, 195, 200);
    add_with_pictures(52, 12, 121, 452, "add", 3, pilot_add_callback);
    add_with_pictures(52, 12, 177, 452, "delete", 3, pilot_delete_callback);
    add_hot_spot(18, 10, 357, 166, pilot_restore_backup_callback);
    cc_pages.roster_name_label = add_label(122, 364, 0, 18, 1, 2);
    cc_pages.roster_callsign_label = add_label(122, 394, 0, 18, 1, 2);
    gui_text_entry_record e;
    gui_make_text_entry(&e, "", 0, 123, 425, 105, 255, 255, 0, 18, 0);
    gui_add_text_entry(page(), e);
    cc_pages.roster_name_entry = gui_current_text_entry();
    cc_pages.roster_list = add_list(242, 363, 105, 111, 194, 0, 255, 3, pilot_roster_row_callback);
    cc_pages.callsign_list = add_list(392, 363, 105, 111, 194, 0, 255, 3, pilot_callsign_row_callback);
}

// The holder covers the whole upper area, 640 by 337, where cc_show_theater_picture draws.
void build_theater() {
    cc_pages.theater_holder = add_holder(640, 337, 0, 0);
    add_fly_family(cc_return_to_main);
    cc_pages.theater_list = add_list(55, 374, 109, 100, 194, 0, 255, 4, theater_list_row_chosen);
    cc_pages.theater_text = add_text_box(206, 374, 293, 100, 0, 2, 0);
}

// The map and the mission picture each take half of the upper 640 by 337 area. The picture holder
// starts with toggle 1, which is also the state cc_show_mission_pictures restores.
void build_mission() {
    cc_pages.map_button = add_button(GUI_BUTTON_TOGGLE, 320, 337, 0, 0, briefing_map_drag_callback);
    cc_pages.mission_picture_holder = add_button(GUI_BUTTON_TOGGLE, 320, 337, 320, 0, cc_toggle_picture_callback);
    gui_set_button_toggle(cc_pages.mission_picture_holder, 1);
    add_fly_family(cc_mission_to_main);
    // Four check boxes, 20 pixels apart, at y 370, 390, 410 and 430.
    for (size_t i = 0; i < 4; ++i)
        cc_pages.mission_kind_boxes[i] = add_check_box(125, 370 + 20 * static_cast<int>(i), missions_choice_callback);
    cc_pages.mission_list = add_list(154, 363, 130, 111, 248, 0, 255, 5, missions_row_callback);
    cc_pages.mission_text = add_text_box(313, 363, 206, 111, 0, 2, 0);
    // This button takes the same place and size as the uu button on other pages, and is drawn from
    // dl_F_0.bmp frames.
    cc_pages.saved_delete_button = add_button(GUI_BUTTON_PLAIN, 76, 30, 548, 376, missions_delete_saved_callback);
    for (int f : FRAME_NUMBERS) gui_button_add_picture(cc_pages.saved_delete_button, bmps("dl_" + std::to_string(f) + "_0.bmp").c_str());
}

// The loadout: the stations across the wing (station 1 at the right wing tip) with their store
// pictures above them, the three store lists, the weight and radius, the store toggle and reset.
void build_loadout() {
    // Station s sits at x = 560 - 64(s-1): station 1 at 560, station 2 at 496. The 50-wide holder
    // starts 9 pixels left of the 32-wide button, so both are centred on x+16. Each station button
    // has two frames, such as st1_0.bmp and st1_1.bmp.
    for (size_t i = 0; i < cc_pages.loadout_stations.size(); ++i) {
        const int s = static_cast<int>(i) + 1;
        const int x = 560 - 64 * (s - 1);
        gui_button_record* holder = add_holder(50, 102, x - 9, 149);
        gui_set_button_key_colour(holder, 0);
        cc_pages.loadout_holders[i] = holder;
        gui_button_record* b = add_button(GUI_BUTTON_TOGGLE, 32, 16, x, 258, loadout_station_callback);
        for (int f = 0; f < 2; ++f)
            gui_button_add_picture(b, bmps("st" + std::to_string(s) + "_" + std::to_string(f) + ".bmp").c_str());
        cc_pages.loadout_stations[i] = b;
    }
    constexpr std::array<int, 3> list_x = {24, 190, 356};
    for (size_t n = 0; n < list_x.size(); ++n)
        cc_pages.store_lists[n] = add_list(list_x[n], 366, 120, 104, 194, 0, 255, 3, loadout_row_callback);
    // Each store choice becomes a row of the list its list field names, so that field must be 0, 1
    // or 2. The row record is built directly because it goes into a list rather than onto the
    // page.
    for (const store_choice& c : store_choices) {
        gui_text_label_record row{};
        row.font = 1;
        row.left_flag = 1;
        row.x_offset = 4;
        row.field_width = STORE_ROW_WIDTH;
        std::snprintf(row.text, sizeof row.text, "%s", c.name);
        gui_list_add(cc_pages.store_lists[static_cast<size_t>(c.list)], &row);
    }
    cc_pages.loadout_weight_label = add_label(148, 308, 6, 24, 1, 5);
    cc_pages.loadout_radius_label = add_label(470, 308, 6, 24, 1, 5);
    // The toggle uses frames lo_F_0 and the reset uses lo_F_1. The reset sits in the uu spot at
    // 548,376.
    cc_pages.store_toggle = add_button(GUI_BUTTON_TOGGLE, 76, 30, 548, 344, cc_store_mode_callback);
    for (int f : FRAME_NUMBERS) gui_button_add_picture(cc_pages.store_toggle, bmps("lo_" + std::to_string(f) + "_0.bmp").c_str());
    gui_button_record* reset = add_button(GUI_BUTTON_PLAIN, 76, 30, 548, 376, loadout_reset_callback);
    for (int f : FRAME_NUMBERS) gui_button_add_picture(reset, bmps("lo_" + std::to_string(f) + "_1.bmp").c_str());
    add_fly_family(cc_return_to_main);
}

// Option boxes are added column by column: indices 0 to 3 at x 69 and 4 to 7 at x 147.
void build_difficulty() {
    add_fly_family(cc_return_to_main);
    add_uu(difficulty_cancel_callback);
    size_t n = 0;
    for (int x : {69, 147})
        for (int y : {372, 392, 412, 432}) cc_pages.option_boxes[n++] = add_check_box(x, y, difficulty_option_callback);
    // Level boxes run row by row across three columns. The first block gives indices 0 to 14, and
    // the second block continues n from 15 to 26, so level_boxes needs 27 entries.
    n = 0;
    for (int y : {372, 392, 412, 432, 452})
        for (int x : {226, 249, 272}) cc_pages.level_boxes[n++] = add_check_box(x, y, difficulty_level_callback);
    for (int y : {372, 392, 412, 432})
        for (int x : {354, 377, 400}) cc_pages.level_boxes[n++] = add_check_box(x, y, difficulty_level_callback);
    n = 0;
    for (int y : {372, 392, 412, 432, 452}) cc_pages.preset_boxes[n++] = add_check_box(500, y, difficulty_preset_callback);
    // "LEVEL: 100" is only the starting text; gui_set_label_text can replace it.
    cc_pages.level_label = add_label(135, 13, 0, 10, 1, 2, "LEVEL: 100");
}

void build_preferences() {
    add_fly_family(cc_return_to_main);
    add_uu(preferences_cancel_callback);
    // The index order here is not spatial. For example, index 0 is at 377,372 while indices 2 to 6
    // form the column at x 85. preference_boxes users depend on this order.
    constexpr std::array<std::array<int, 2>, 12> boxes = {{{377, 372},
                                                           {377, 392},
                                                           {85, 372},
                                                           {85, 392},
                                                           {85, 412},
                                                           {85, 432},
                                                           {85, 452},
                                                           {231, 372},
                                                           {306, 433},
                                                           {377, 433},
                                                           {306, 453},
                                                           {377, 453}}};
    for (size_t i = 0; i < boxes.size(); ++i)
        cc_pages.preference_boxes[i] = add_check_box(boxes[i][0], boxes[i][1], preferences_box_callback);
    add_framed(133, 397, "pp", cc_calibration_page_callback);
    add_framed(133, 437, "ss", cc_sound_page_callback);
    // For each row y, the pair is stored left then right, so even indices are left arrows and odd
    // indices are right arrows. The value label at x 495 sits between the left arrow, which ends
    // at 494, and the right arrow at 517.
    size_t n = 0;
    for (int y : {379, 410, 441}) {
        cc_pages.preference_steppers[n++] = add_left_arrow(472, y, preferences_stepper_callback);
        cc_pages.preference_steppers[n++] = add_right_arrow(517, y, preferences_stepper_callback);
    }
    n = 0;
    for (int y : {384, 415, 446}) cc_pages.preference_values[n++] = add_label(495, y, 0, 1, 1, 5, "1");
}

void build_sound() {
    add_fly_family(cc_preferences_page_callback);
    cc_pages.sound_switches[0] = add_check_box(127, 383, sound_switch_callback);
    cc_pages.sound_switches[1] = add_check_box(127, 403, sound_switch_callback);
    constexpr std::array<gui_slider_callback, 3> callbacks = {sound_master_slider_callback, sound_tone_slider_callback,
                                                              sound_cue_slider_callback};
    constexpr std::array<int, 3> tracks = {390, 408, 430};
    // gui_add_slider must come before gui_current_slider and gui_make_slider, because the slider
    // is set up in place on the page. The callbacks and tracks arrays share their index.
    for (size_t i = 0; i < 3; ++i) {
        gui_add_slider(page());
        gui_slider_record* s = gui_current_slider();
        gui_make_slider(s, 316, tracks[i], 180, 10, 255);
        gui_load_slider_bitmap(s, 0, "slider.bmp");
        s->callback = callbacks[i];
        cc_pages.sound_sliders[i] = s;
    }
    // Shows the name for the current sound_device, or the default text when the value is not
    // listed.
    cc_pages.sound_card_label = add_label(48, 432, 6, 24, 1, 2, cc_sound_card_text(sound_device));
}

void build_calibration() {
    add_fly_family(cc_preferences_page_callback);
    // The four holders step 94 pixels left and 80 up from one to the next, giving a diagonal.
    constexpr std::array<std::array<int, 2>, 4> holders = {{{332, 254}, {238, 174}, {144, 94}, {50, 14}}};
    for (size_t i = 0; i < holders.size(); ++i)
        cc_pages.calibration_holders[i] = add_holder(258, 78, holders[i][0], holders[i][1]);
    cc_pages.calibration_help_button = add_help(calibration_help_callback);
    // Three rows times three left/right pairs fill 18 stepper entries, row by row with left before
    // right. The values then fill 12 labels, four rows of three.
    size_t n = 0;
    for (int y : {395, 419, 443})
        for (auto [left, right] : {std::array<int, 2>{261, 324}, {349, 412}, {438, 502}}) {
            cc_pages.calibration_steppers[n++] = add_left_arrow(left, y, calibration_stepper_callback);
            cc_pages.calibration_steppers[n++] = add_right_arrow(right, y, calibration_stepper_callback);
        }
    cc_pages.calibration_buttons[0] = add_with_pictures(54, 12, 122, 384, "mil", 3, calibration_mil_callback);
    cc_pages.calibration_buttons[1] = add_with_pictures(54, 12, 122, 402, "idle", 3, calibration_idle_callback);
    cc_pages.calibration_buttons[2] = add_with_pictures(54, 12, 122, 420, "reset", 3, calibration_reset_callback);
    cc_pages.calibration_buttons[3] = add_with_pictures(54, 12, 122, 438, "center", 3, calibration_center_callback);
    n = 0;
    for (int y : {375, 398, 421, 445})
        for (int x : {286, 373, 464}) cc_pages.calibration_values[n++] = add_label(x, y, 0, 3, 0, 5);
}

// The 100-wide holder at 390 lies between the left arrow, which ends at 388, and the right arrow
// at 492.
void build_pilot_picture() {
    add_fly_family(cc_picture_done_callback);
    add_left_arrow(366, 401, pilot_picture_previous_callback);
    add_right_arrow(492, 401, pilot_picture_next_callback);
    cc_pages.picture_holder = add_holder(100, 120, 390, 352);
    cc_pages.picture_help_holder = add_holder(78, 23, 195, 200);
}

// Four 32 by 80 tabs stacked at x 607. cc_build_pages adds them after build_page for both the
// pilot record and the mission summary; the mission summary also gets a pilot tab at y 21.
void add_summary_tabs() {
    add_hot_spot(32, 80, 607, 113, record_tab_active_callback);
    add_hot_spot(32, 80, 607, 195, record_tab_training_callback);
    add_hot_spot(32, 80, 607, 276, record_tab_instant_callback);
    add_hot_spot(32, 80, 607, 357, cc_return_to_main);
}

// The right column's values start at x 398 so that the longest of them, an enlistment date such
// as "DEC 13 2026" (11 characters of the 8-pixel courier, 88 pixels), ends at 486, short of the
// portrait frame at 492.
void build_pilot_record() {
    // Medal holder i starts at 70 + 90i. Its count label sits at 105 + 90i, 35 pixels into the
    // 80-wide holder, and at y 417, just below the holder's bottom at 407.
    for (size_t i = 0; i < CC_MEDALS; ++i) cc_pages.medal_holders[i] = add_holder(80, 92, 70 + 90 * static_cast<int>(i), 315);
    cc_pages.record_picture_holder = add_holder(100, 120, 492, 4);
    constexpr std::array<std::array<int, 2>, 15> values = {{{132, 76},
                                                            {132, 94},
                                                            {132, 112},
                                                            {224, 184},
                                                            {224, 202},
                                                            {224, 220},
                                                            {224, 238},
                                                            {398, 76},
                                                            {398, 94},
                                                            {398, 112},
                                                            {398, 130},
                                                            {382, 184},
                                                            {382, 202},
                                                            {382, 220},
                                                            {382, 238}}};
    for (size_t i = 0; i < values.size(); ++i) cc_pages.record_values[i] = add_label(values[i][0], values[i][1], 2, 0, 0, 0);
    for (size_t i = 0; i < CC_MEDALS; ++i) cc_pages.medal_counts[i] = add_label(105 + 90 * static_cast<int>(i), 417, 2, 0, 1, 0);
}

void build_mission_summary() {
    add_hot_spot(32, 80, 607, 21, record_tab_pilot_callback);
    // The theater's up arrow stands at 264, past the name between the arrows: from 156 in the
    // 8-pixel courier, "Kestrel Coast" (13 characters, 104 pixels) ends at 260.
    constexpr std::array<std::array<int, 2>, 4> arrows = {{{140, 33}, {264, 31}, {356, 33}, {560, 31}}};
    constexpr std::array<const char*, 4> pictures = {"cd:bmps/down_ar3.bmp", "cd:bmps/up_arw3.bmp", "cd:bmps/down_ar3.bmp",
                                                     "cd:bmps/up_arw3.bmp"};
    // The pictures point down, up, down, up, so each name sits between a down arrow on its left
    // and an up arrow on its right. Key colour 1 is set on each arrow.
    for (size_t i = 0; i < arrows.size(); ++i) {
        gui_button_record* b = add_button(GUI_BUTTON_PLAIN, 16, 18, arrows[i][0], arrows[i][1], record_browse_callback);
        gui_set_button_key_colour(b, 1);
        gui_button_add_picture(b, pictures[i]);
        cc_pages.summary_browse[i] = b;
    }
    constexpr std::array<std::array<int, 2>, 14> values = {{{156, 40},
                                                            {190, 58},
                                                            {190, 76},
                                                            {190, 94},
                                                            {228, 148},
                                                            {228, 166},
                                                            {228, 184},
                                                            {372, 40},
                                                            {372, 58},
                                                            {372, 76},
                                                            {372, 94},
                                                            {400, 148},
                                                            {400, 166},
                                                            {400, 184}}};
    for (size_t i = 0; i < values.size(); ++i) cc_pages.summary_values[i] = add_label(values[i][0], values[i][1], 2, 0, 1, 0);
    cc_pages.shot_log_text = add_text_box(69, 340, 512, 136, 2, 2, 1);
    cc_pages.debrief_text = add_text_box(69, 234, 512, 58, 2, 2, 1);
}

// Page numbers without a case get a page with no gadgets.
void build_page(int number) {
    switch (number) {
    case CC_PAGE_MAIN: build_main(); break;
    case CC_PAGE_ROSTER: build_roster(); break;
    case CC_PAGE_THEATER: build_theater(); break;
    case CC_PAGE_MISSION: build_mission(); break;
    case CC_PAGE_LOADOUT: build_loadout(); break;
    case CC_PAGE_DIFFICULTY: build_difficulty(); break;
    case CC_PAGE_PREFERENCES: build_preferences(); break;
    case CC_PAGE_SOUND: build_sound(); break;
    case CC_PAGE_CALIBRATION: build_calibration(); break;
    case CC_PAGE_PILOT_PICTURE: build_pilot_picture(); break;
    case CC_PAGE_PILOT_RECORD: build_pilot_record(); break;
    case CC_PAGE_MISSION_SUMMARY: build_mission_summary(); break;
    default: break;
    }
}

// Eleven page numbers advance the progress panel. With the two steps before the pages and the one
// after, cc_build_pages steps the panel 14 times.
bool steps_after(int number) {
    switch (number) {
    case 0: case 1: case 3: case 4: case 5: case 6: case 10: case 11: case 12: case 13: case 14: return true;
    default: return false;
    }
}

// Replaces a holder's pictures with one picture, or none.
void show_in_holder(gui_button_record* holder, const char* file) {
    if (holder == nullptr) return;
    gui_button_free_pictures(holder);
    if (file != nullptr && *file != '\0') gui_button_add_shared_picture(holder, gui_load_shared_picture(file));
}

}  // namespace

// Only the exact values listed map to names. Any other value, such as 3, gets the default text.
const char* cc_sound_card_text(int driver) {
    switch (driver) {
    case 0: return "No Sound Card Found";
    case 1: return "PC Speaker (disconnected";
    case 2: return "Sound card:- GUS";
    case 4: return "Sound card:- GUS MIX";
    case 8: return "Sound card:- SB FM";
    case 16: return "Sound card:- SB MIX";
    default: return "Sound Card String";
    }
}

// Order matters here. Family pictures load first because add_family uses them. Each page is
// created, given its background and then built. The main page is made current and drawn as soon as
// it exists. The medals and tabs come after build_page, because cc_show_medal needs medal_holders
// and medal_counts already set. Drawing is enabled again only after every page is built.
void cc_build_pages() {
    open_progress_panel("Control Center", CC_BUILD_STEPS);
    gui_shown_background = GUI_NO_BACKGROUND;
    gui_drawing_enabled = 0;
    // Clears any handles from an earlier build before new pages are added.
    cc_pages = {};
    for (cc_picture_family& f : cc_families)
        for (int i = 0; i < f.count; ++i)
            f.slots[static_cast<size_t>(i)] = gui_load_shared_picture(bmps(f.names[static_cast<size_t>(i)]).c_str());
    step_progress_panel();
    for (const char* name : cc_font_names) font_add(name);
    step_progress_panel();
    // Pages are created in page-number order, so page number n matches the nth gui_create_page.
    for (int number = 0; number < CC_PAGE_COUNT; ++number) {
        gui_create_page(PAGE_TEMPLATE);
        load_background(number);
        build_page(number);
        if (number == CC_PAGE_MAIN) {
            gui_set_current_page(CC_PAGE_MAIN);
            gui_draw_page();
        }
        if (number == CC_PAGE_PILOT_RECORD) {
            for (int i = 0; i < CC_MEDALS; ++i) cc_show_medal(i, MEDAL_FILES[static_cast<size_t>(i)], 1);
            add_summary_tabs();
        }
        if (number == CC_PAGE_MISSION_SUMMARY) add_summary_tabs();
        if (steps_after(number)) step_progress_panel();
    }
    gui_set_current_page(CC_PAGE_MAIN);
    gui_drawing_enabled = 1;
    step_progress_panel();
    close_progress_panel();
}

// For every page in gui_page_table, pictures and per-item storage are freed before the arrays that
// hold them. The counts are then set to zero so nothing walks freed arrays. Family pictures are
// released only after the buttons have dropped their shared copies.
void cc_free_pages() {
    for (int n = 0; n < gui_page_count; ++n) {
        gui_page_record* p = gui_page_table[static_cast<size_t>(n)];
        if (p->drawable) image_unload_image(p->background, IMAGE_UNLOAD_ALL);
        for (int i = 0; i < p->button_count; ++i) gui_button_free_pictures(&p->buttons[i]);
        p->buttons = mfree(p->buttons);
        p->labels = mfree(p->labels);
        for (int i = 0; i < p->slider_count; ++i) {
            p->sliders[i].save_under = mfree(p->sliders[i].save_under);
            bmp_free(&p->sliders[i].knob);
        }
        p->sliders = mfree(p->sliders);
        p->text_entries = mfree(p->text_entries);
        for (int i = 0; i < p->list_count; ++i) gui_list_free_pictures(&p->lists[i]);
        p->lists = mfree(p->lists);
        for (int i = 0; i < p->text_box_count; ++i) gui_free_text_box(&p->text_boxes[i]);
        p->text_boxes = mfree(p->text_boxes);
        p->button_count = p->label_count = p->slider_count = p->text_entry_count = p->list_count = p->text_box_count = 0;
    }
    for (cc_picture_family& f : cc_families)
        for (int i = 0; i < f.count; ++i) gui_release_picture(f.slots[static_cast<size_t>(i)]);
    font_free_all();
    // Clearing the handles makes the show functions return early until the next cc_build_pages.
    cc_pages = {};
}

void cc_show_theater_picture(const char* file) { show_in_holder(cc_pages.theater_holder, file); }

// Sets state 0 and toggle 1 so the holder starts on the same picture each time. Either file may be
// null, and is then left out. Empty strings are not checked here, unlike in show_in_holder.
void cc_show_mission_pictures(const char* first, const char* second) {
    gui_button_record* b = cc_pages.mission_picture_holder;
    if (b == nullptr) return;
    b->state = 0;
    b->toggle = 1;
    gui_button_free_pictures(b);
    if (first != nullptr) gui_button_add_shared_picture(b, gui_load_shared_picture(first));
    if (second != nullptr) gui_button_add_shared_picture(b, gui_load_shared_picture(second));
}

// The same portrait goes to the pilot record page and the pilot picture page, so both stay in
// step.
void cc_show_pilot_picture(const char* file) {
    show_in_holder(cc_pages.record_picture_holder, file);
    show_in_holder(cc_pages.picture_holder, file);
}

// An out-of-range i is ignored. The count is written as a decimal, so a count of 12 shows "12".
void cc_show_medal(int i, const char* file, int count) {
    if (i < 0 || i >= CC_MEDALS) return;
    show_in_holder(cc_pages.medal_holders[static_cast<size_t>(i)], file);
    if (cc_pages.medal_counts[static_cast<size_t>(i)] == nullptr) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", count);
    gui_set_label_text(cc_pages.medal_counts[static_cast<size_t>(i)], text);
}

// Empties each count label and removes the medal picture, leaving the holders in place for the
// next cc_show_medal.
void cc_clear_medals() {
    for (size_t i = 0; i < CC_MEDALS; ++i) {
        if (cc_pages.medal_counts[i] != nullptr) gui_set_label_text(cc_pages.medal_counts[i], "");
        show_in_holder(cc_pages.medal_holders[i], nullptr);
    }
}

// Release flips toggle and redraws at rest; press draws towards the other picture; leaving draws
// back. For example, with toggle 1, a press draws backward, and the release sets toggle to 0.
void cc_toggle_picture_callback(gui_button_record* b, int event) {
    if (event == GUI_RELEASED) {
        b->state = 0;
        b->toggle = b->toggle ? 0 : 1;
        gui_draw_button(b, GUI_DRAW_REST, 1);
    } else if (event == GUI_PRESSED) {
        gui_draw_button(b, b->toggle == 1 ? GUI_DRAW_BACKWARD : GUI_DRAW_FORWARD, 1);
        b->state = 1;
    } else if (event == GUI_LEFT) {
        gui_draw_button(b, b->toggle == 0 ? GUI_DRAW_BACKWARD : GUI_DRAW_FORWARD, 1);
        b->state = 0;
    }
}
