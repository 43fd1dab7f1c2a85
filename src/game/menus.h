// The in-flight menus: pause, "You are Dead" and "You Have Ejected", drawn by the head-up display.
#pragma once

#include "cockpit/bitmap_text.h"

#include <cstdint>
#include <string>

constexpr int PAUSE_MENU_CHOICES = 5;
constexpr int SHORT_MENU_CHOICES = 3;
constexpr uint8_t PAUSE_MENU_RESULTS[PAUSE_MENU_CHOICES] = {1, 13, 11, 25, 15};
constexpr uint8_t SHORT_MENU_RESULTS[SHORT_MENU_CHOICES] = {13, 25, 15};

// The three lists (the title first) and the line a restart appends.
extern menu_line* const pause_menu_list;
extern menu_line* const dead_menu_list;
extern menu_line* const eject_menu_list;
extern menu_line* const restarting_menu_line;

extern int32_t menu_cursor;
extern int32_t flight_menu_pause_shown;
extern int32_t flight_menu_dead_shown;
extern int32_t flight_menu_open;          // non-zero while any menu is open
extern uint8_t menu_restarting_shown;
extern uint8_t menu_saved_pages[2];

void open_flight_menu();
int pause_menu_key(int key);
int menu_key(int key);
int dead_menu_key(int key);
int eject_menu_key(int key);
void close_flight_menu();
// The pause menu's note that the state asked for was not saved, and the line below it that says
// why (none for an empty reason; a reason holding a line end takes two lines); gone when the menu closes.
void menu_show_save_refused(const std::string& why);
// Takes the note away again: a save made after a refused one, in the same pause, is no refusal.
void menu_hide_save_refused();
extern uint8_t menu_save_refused_shown;
// The head-up display's note, while flying, that the screenshot asked for was not saved.
extern const menu_line* const screenshot_refused_line;
