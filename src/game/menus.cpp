// The in-flight menus: texts, cursor, keys, results and the displays' pages around them.
#include "game/menus.h"

#include "cockpit/mfd.h"
#include "frame/glyph_text.h"
#include "sim/keyboard.h"
#include "sim/te.h"
#include "view/vo.h"

#include <cstring>
#include <string>

namespace {

// The texts exactly as stored: the head-up display's font gives the mixed cases their look.
menu_line g_pause[] = {
    {0.0f, -0.9f, "PAUSE", nullptr},
    {0.0f, -0.65f, "Continue MIssIon", nullptr},
    {0.0f, -0.5f, "End Mission", nullptr},
    {0.0f, -0.35f, "Save CURRent State", nullptr},
    {0.0f, -0.2f, "Restart MIssiOn", nullptr},
    {0.0f, -0.05f, "Exit to DOs", nullptr},
};
menu_line g_dead[] = {
    {0.0f, -0.9f, "You are Dead", nullptr},
    {0.0f, -0.65f, "Return to Control Center", nullptr},
    {0.0f, -0.5f, "Restart MIssiOn", nullptr},
    {0.0f, -0.35f, "Exit to dOS", nullptr},
};
menu_line g_eject[] = {
    {0.0f, -0.9f, "You Have Ejected", nullptr},
    {0.0f, -0.65f, "Return TO CoNtRoL Center", nullptr},
    {0.0f, -0.5f, "Restart MIssiOn", nullptr},
    {0.0f, -0.35f, "Exit to dOS", nullptr},
};
menu_line g_restarting = {0.0f, 0.35f, "ReSTarTing", nullptr};
menu_line g_save_refused = {0.0f, 0.2f, "STATE NOT SAVED", nullptr};
// Why, below it: the player can then mend what stands in the way, or knows that nothing will.
// A reason of two lines (a file, then the system's words for what is wrong with it) takes two.
std::string g_save_refusal_text, g_save_refusal_more;
menu_line g_save_refusal = {0.0f, 0.35f, "", nullptr};
menu_line g_save_refusal_second = {0.0f, 0.5f, "", nullptr};
const menu_line g_screenshot_refused = {0.0f, 0.2f, "SCREENSHOT NOT SAVED", nullptr};

template <size_t N>
menu_line* link(menu_line (&lines)[N]) {
    for (size_t i = 0; i + 1 < N; ++i) lines[i].next = &lines[i + 1];
    return lines;
}

template <size_t N>
menu_line* last(menu_line (&lines)[N]) {
    return &lines[N - 1];
}

uint8_t* page_byte(int side) {
    return side == 0 ? display_pointer_table.mfd_left_page : display_pointer_table.mfd_right_page;
}

void append_restarting(menu_line* last_line) {
    last_line->next = &g_restarting;
    g_restarting.next = nullptr;
    menu_restarting_shown = 1;
}

void restore_pages() {
    for (int side = 0; side < 2; ++side)
        if (uint8_t* page = page_byte(side)) *page = menu_saved_pages[side];
}

int move_cursor(int key, int choices) {
    if (key == KEY_CODE_DOWN) menu_cursor = menu_cursor + 1 >= choices ? 0 : menu_cursor + 1;
    if (key == KEY_CODE_UP) menu_cursor = menu_cursor - 1 < 0 ? choices - 1 : menu_cursor - 1;
    return menu_cursor;
}

}  // namespace

menu_line* const pause_menu_list = link(g_pause);
menu_line* const dead_menu_list = link(g_dead);
menu_line* const eject_menu_list = link(g_eject);
menu_line* const restarting_menu_line = &g_restarting;
const menu_line* const screenshot_refused_line = &g_screenshot_refused;

int32_t menu_cursor = 0;
int32_t flight_menu_pause_shown = 0;
int32_t flight_menu_dead_shown = 0;
int32_t flight_menu_open = 0;
uint8_t menu_restarting_shown = 0;
uint8_t menu_save_refused_shown = 0;
uint8_t menu_saved_pages[2] = {0, 0};

void open_flight_menu() {
    if (te_block.te_end_reason == 0) {
        if (te_block.te_flight_over)
            flight_menu_dead_shown = 1;
        else
            flight_menu_pause_shown = 1;
    }
    flight_menu_open = 1;
    menu_restarting_shown = 0;
    menu_cursor = 0;
    for (int side = 0; side < 2; ++side) {
        uint8_t* page = page_byte(side);
        if (page == nullptr) continue;
        menu_saved_pages[side] = *page;
        *page = MFD_PAGE_MENU;
        // The page comes back redrawn in full when the menu closes.
        int shown = menu_saved_pages[side];
        if (shown >= 1 && shown < MFD_RECORD_COPY_COUNT && mfd_record_copy[shown] != nullptr)
            std::memset(mfd_record_copy[shown], 0, static_cast<size_t>(MFD_RECORD_COPY_SIZE[shown]));
    }
}

int pause_menu_key(int key) {
    int result = 5;
    if (key == KEY_CODE_ENTER) {
        restore_pages();
        result = PAUSE_MENU_RESULTS[menu_cursor];
    } else {
        move_cursor(key, PAUSE_MENU_CHOICES);
    }
    if (result == 25) append_restarting(last(g_pause));
    return result;
}

int menu_key(int key) {
    if (key == KEY_CODE_ENTER) return SHORT_MENU_RESULTS[menu_cursor];
    move_cursor(key, SHORT_MENU_CHOICES);
    return -1;
}

int dead_menu_key(int key) {
    int result = menu_key(key);
    if (result == -1) return 8;
    if (result == 25) append_restarting(last(g_dead));
    return result;
}

int eject_menu_key(int key) {
    int result = menu_key(key);
    if (result == -1) return 24;
    if (result == 25) append_restarting(last(g_eject));
    return result;
}

void close_flight_menu() {
    flight_menu_pause_shown = 0;
    flight_menu_dead_shown = 0;
    flight_menu_open = 0;
    mfd_redraw_request = 1;
    restore_pages();
    last(g_dead)->next = nullptr;
    last(g_eject)->next = nullptr;
    g_restarting.next = nullptr;
    menu_hide_save_refused();
}

void menu_show_save_refused(const std::string& why) {
    // The system's words for a disc's fault, or a file named by a hand-edited settings file, may
    // hold any character: shown as "?" where the font has none of its own, not as a blank or another sign.
    const size_t line_end = why.find('\n');
    g_save_refusal_text = glyph_text_of_system(why.substr(0, line_end));
    g_save_refusal_more = line_end == std::string::npos ? "" : glyph_text_of_system(why.substr(line_end + 1));
    g_save_refusal.text = g_save_refusal_text.c_str();
    g_save_refusal_second.text = g_save_refusal_more.c_str();
    last(g_pause)->next = &g_save_refused;
    g_save_refused.next = why.empty() ? nullptr : &g_save_refusal;
    g_save_refusal.next = g_save_refusal_more.empty() ? nullptr : &g_save_refusal_second;
    g_save_refusal_second.next = nullptr;
    menu_save_refused_shown = 1;
}

void menu_hide_save_refused() {
    last(g_pause)->next = nullptr;
    g_save_refused.next = nullptr;
    g_save_refusal.next = nullptr;
    g_save_refusal_second.next = nullptr;
    menu_save_refused_shown = 0;
}
