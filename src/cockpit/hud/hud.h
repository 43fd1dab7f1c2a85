// The head-up display's frame: the window's moves between the views, its colour, the in-flight
// menus shown in it, the dispatch to the mode painter and the shared symbols, the indexer lamps
// beside it, and the table of the mode painters.
#pragma once

#include "cockpit/hud/hud_painters.h"

#include <array>
#include <cstdint>

constexpr int HUD_LAMP_COUNT = 4;
constexpr int HUD_GLYPH_WIDTH = 6;
// The entry of cockpit_redraw_flags the window sets when it drew.
constexpr int HUD_REDRAW_FLAG = 0;
constexpr int HUD_MENU_WIDTH_PAUSE = 18, HUD_MENU_WIDTH_SHORT = 24;
constexpr int32_t HUD_QUO_ERROR = 202;

extern uint8_t hud_last_view;
extern int32_t hud_last_on;
extern int32_t hud_colour_type_shown;
extern std::array<uint8_t, HUD_LAMP_COUNT> hud_lamp_last;

using hud_painter = void (*)();
extern const std::array<hud_painter, HUD_MODE_COUNT> hud_mode_table;

// What the flight loop shows in the window: its state and its menus. The loop owns all of them
// and points these at its own when a flight begins; until then no menu is open.
struct hud_flight_menus {
    const int32_t* flight_state;
    int32_t* pause_shown;
    int32_t* dead_shown;
    const int32_t* cursor;
    const menu_line* pause;
    const menu_line* dead;
    const menu_line* ejected;
    const menu_line* notice;   // shown under the symbols while flying; null for none
};
extern hud_flight_menus hud_menus;
// The loop's state that is about to return to flying: the window is left alone for that pass.
constexpr int32_t HUD_FLIGHT_RESUMING = 1;

void hud_init();
// hud_reset_colours (cockpit.h) loads the colour type the record holds; this the one last taken.
void hud_set_colours();
void do_hud();
void hud_indexer_lamps();

// The mode painters, called only through hud_mode_table.
void hud_mode_nav();
void hud_mode_ils();
void hud_mode_aim9();
void hud_mode_aim120();
void hud_mode_gun_aa();
void hud_mode_bomb();
void hud_mode_agm();
void hud_mode_arm();
void hud_mode_gun_ag();
