// Stand-ins the sensors call until their owners arrive: the head-up display's mode set-up (its
// element enables come with the display), the range change's rescaling of the radar display and
// the glide bomb's release window of stores management. Each owner replaces its entry here.
#include "ownship/os_sensors.h"

#include "ownship/os_internal.h"
#include "ownship/os_public.h"

#include <algorithm>

void os_hud_set_mode(uint8_t) {}

void os_radar_rescale(float factor) {
    radar_record& r = os_public.radar;
    for (int i = 0; i < std::clamp(r.contact_count, 0, RADAR_CONTACTS_MAX); ++i) {
        r.contacts[i].y *= factor;
        if (os_internal.radar.radar_class == 2) r.contacts[i].x *= factor;
    }
    r.cursor_y *= factor;
    if (os_internal.radar.radar_class == 2) r.cursor_x *= factor;
}

// No glide-bomb window without the stores management's release prediction: never in range.
float os_bomb_release_window() { return -1.0f; }
