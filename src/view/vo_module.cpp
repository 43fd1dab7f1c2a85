// Visual output: the module's entry points and the values it shares with the flight loop.
#include "view/vo.h"

#include "ownship/os_public.h"

void* display_pointer_table[DISPLAY_POINTER_SLOTS] = {};
uint8_t vo_view_mode = 0;
float vo_look_azimuth = 0.0f;
int32_t vo_g_effect_level = 0;
uint8_t vo_screenshot_request = 0;
uint8_t vo_mono_page = 0;

// Views, cameras and the display records arrive with the world view; until then the table
// holds the ownship's records that the sound reads.
void vo_init() {
    display_pointer_table[DPT_INSTRUMENT] = &os_public.instrument;
    display_pointer_table[DPT_STORES] = &os_public.stores;
}
void vo_restore() {}
void vo_save() {}
void vo_update() {}
void vo_handle_message(uint32_t, const void*) {}
