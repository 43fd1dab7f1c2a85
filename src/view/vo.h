// Visual output: view modes, the display pointer table and the values the flight loop reads.
#pragma once

#include <cstdint>

constexpr int DISPLAY_POINTER_SLOTS = 12;
enum display_pointer_slot {
    DPT_INSTRUMENT = 0,
    DPT_RWR = 1,
    DPT_HUD = 2,
    DPT_RADAR = 3,
    DPT_MFD_LEFT_PAGE = 4,
    DPT_MFD_RIGHT_PAGE = 5,
    DPT_STORES = 6,
    DPT_NAV = 7,
    DPT_MAP = 8,
    DPT_DAMAGE = 9,
    DPT_SEEKER = 10,
    DPT_TARGET_VIEW = 11,
};

extern void* display_pointer_table[DISPLAY_POINTER_SLOTS];
extern uint8_t vo_view_mode;
extern float vo_look_azimuth;
extern int32_t vo_g_effect_level;
extern uint8_t vo_screenshot_request;
// The monochrome monitor's page: 0 view, 1 radar, 2 data link, 3 stores, 4 navigation, 5 damage.
extern uint8_t vo_mono_page;

void vo_init();
void vo_restore();
void vo_save();
void vo_update();
void vo_handle_message(uint32_t code, const void* payload);
