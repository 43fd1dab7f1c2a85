// G effects: the pilot's dose of load factor and thin air, and the screen level it gives.
#include "ownship/fm.h"
#include "ownship/os_internal.h"

#include <algorithm>
#include <cmath>

void os_g_effects_update() {
    os_flight_state& f = os_fs();
    float n = f.load_factor;
    float dt = f.frame_time;
    float L = f.g_dose;

    if (os_damaged(DMG_OXG) && f.altitude > 18500.0f) L = std::min(L + 10.0f * dt, 130.0f);
    // Above 6.75 g the dose rises 2.5 per second plus 2.5 per 2.25 g of excess, 5 per second at 9
    // g; below −2 g it falls 10 per second plus 5 per 1.5 g, 15 at −3.5 g; both stop at ±130.
    if (n > 6.75f)
        L = std::min(L + (2.5f * (n - 6.75f) / 2.25f + 2.5f) * dt, 130.0f);
    else if (n < -2.0f)
        L = std::max(L - (5.0f * (n + 2.0f) / -1.5f + 10.0f) * dt, -130.0f);
    if (n > -1.5f && n < 5.6f) {
        if (L > 0.0f)
            L = std::max(L - 7.0f * dt, 0.0f);
        else if (L < 0.0f)
            L = std::min(L + 7.0f * dt, 0.0f);
    }

    int s = 0;
    // Past 70 the dose maps linearly to a screen level that reaches 100 at a dose of 100, signed
    // as the dose.
    if (std::fabs(L) > 70.0f) {
        s = std::clamp(static_cast<int>((std::fabs(L) - 70.0f) * 100.0f / 30.0f), 0, 100);
        if (L < 0.0f) s = -s;
    }
    os_public.os_g_screen_level = s;
    f.g_dose = L;
}
