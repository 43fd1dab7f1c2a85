// The cockpit panels of the generated data as the program loads them: their 3D windows, view
// offsets and which screen pixels show the 3D picture, for checks that look at the world through
// a panel.
#pragma once

#include "frame/image.h"
#include "frame/memstack.h"
#include "support.h"
#include "view/panels.h"

#include <cstring>
#include <vector>

struct loaded_panel {
    panel_window window;
    float offset;
    // 640 x 480, 1 where the mask shows the 3D picture (its key colour or the head-up display's glass).
    std::vector<uint8_t> shows_3d;
    bool sees(int x, int y) const { return shows_3d[static_cast<size_t>(y) * 640 + x] != 0; }
};

// Loads the view file of the generated game in this process and returns one panel as it loaded.
inline loaded_panel generated_panel(int panel) {
    scoped_chdir in{TORVANE_GAME_DIR};
    fatal_guard guard;
    init_memstack();
    image_reset_slots();
    view_load_cockpit_views();
    const size_t n = static_cast<size_t>(panel);
    loaded_panel p{cockpit_panel_windows[n], cockpit_panel_values[n], std::vector<uint8_t>(640 * 480, 0)};
    const char* masks[2] = {cockpit_upper_views[n].mask_name, cockpit_lower_views[n].mask_name};
    for (int half = 0; half < 2; ++half) {
        const int slot = image_load_image(masks[half]);
        image_decode(slot);
        const uint8_t* px = image_get_pixels(slot);
        const bool own_mask = std::strcmp(masks[half], half == 0 ? cockpit_upper_views[n].picture_name
                                                                   : cockpit_lower_views[n].picture_name) == 0;
        for (int i = 0; px != nullptr && i < 640 * 240; ++i)
            p.shows_3d[static_cast<size_t>(half * 640 * 240 + i)] = px[i] == 0 || (!own_mask && px[i] == 160);
        image_unload_image(slot, IMAGE_UNLOAD_ALL);
    }
    image_reset_slots();
    return p;
}
