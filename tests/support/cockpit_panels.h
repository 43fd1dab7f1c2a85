// The cockpit panels of the generated data as the program loads them: their 3D windows, view
// offsets and which screen pixels show the 3D picture, for checks that look at the world through
// a panel.
#pragma once

#include "cockpit/cockpit.h"
#include "cockpit/instruments.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/screen.h"
#include "support.h"
#include "view/panels.h"

#include <cstring>
#include <vector>

struct loaded_panel {
    panel_window window;
    float offset;
    // 640 x 480, 1 where the mask shows the 3D picture (its key colour or the head-up display's glass).
    std::vector<uint8_t> shows_3d;
    // 640 x 480: the panel's two pictures and its two masks, upper half on top.
    std::vector<uint8_t> picture, mask;
    bool sees(int x, int y) const { return shows_3d[static_cast<size_t>(y) * 640 + x] != 0; }
    uint8_t picture_at(int x, int y) const { return picture[static_cast<size_t>(y) * 640 + x]; }
    uint8_t mask_at(int x, int y) const { return mask[static_cast<size_t>(y) * 640 + x]; }
};

// A picture file's pixels as the picture store decodes them, with its size.
inline std::vector<uint8_t> decoded_pixels(const char* name, int* width = nullptr, int* height = nullptr) {
    const int slot = image_load_image(name);
    image_decode(slot);
    const uint8_t* px = image_get_pixels(slot);
    const int w = image_get_width(slot), h = image_get_height(slot);
    std::vector<uint8_t> out;
    if (px != nullptr) out.assign(px, px + static_cast<size_t>(w) * h);
    if (width != nullptr) *width = w;
    if (height != nullptr) *height = h;
    image_unload_image(slot, IMAGE_UNLOAD_ALL);
    return out;
}

// A picture of the generated game as the picture store decodes it, read with a fresh memory
// manager and picture store of this process.
inline std::vector<uint8_t> generated_picture(const char* name, int* width = nullptr, int* height = nullptr) {
    scoped_chdir in{TORVANE_GAME_DIR};
    fatal_guard guard;
    init_memstack();
    image_reset_slots();
    std::vector<uint8_t> px = decoded_pixels(name, width, height);
    image_reset_slots();
    return px;
}

// A fresh memory manager, picture store and screen in this process, for drawing on.
inline void fresh_screen_open() {
    init_memstack();
    image_reset_slots();
    init_vesa();
}

// The cockpit of the generated game opened in this process, as the flight view opens it: the
// view file, then every cockpit picture. The working directory must be the game's.
inline void generated_cockpit_open() {
    fresh_screen_open();
    view_load_cockpit_views();
    init_cockpit();
}

// Gives back what generated_cockpit_open took while its memory table still knows it, so a later
// open in a fresh table never frees a block the table has not seen.
inline void generated_cockpit_close() {
    fatal_guard guard;
    free_cockpit_instruments();
    image_reset_slots();
    cockpit_views_loaded = 0;
    cockpit_views_read = 0;
    cockpit_upper_views = {};
    cockpit_lower_views = {};
}

// Loads the view file of the generated game in this process and returns one panel as it loaded.
inline loaded_panel generated_panel(int panel) {
    scoped_chdir in{TORVANE_GAME_DIR};
    fatal_guard guard;
    init_memstack();
    image_reset_slots();
    view_load_cockpit_views();
    const size_t n = static_cast<size_t>(panel);
    loaded_panel p{cockpit_panel_windows[n], cockpit_panel_values[n], {}, {}, {}};
    const cockpit_view_entry* halves[2] = {&cockpit_upper_views[n], &cockpit_lower_views[n]};
    for (const cockpit_view_entry* e : halves) {
        const std::vector<uint8_t> mask = decoded_pixels(e->mask_name), picture = decoded_pixels(e->picture_name);
        const bool own_mask = std::strcmp(e->mask_name, e->picture_name) == 0;
        for (uint8_t m : mask) p.shows_3d.push_back(m == 0 || (!own_mask && m == 160));
        p.mask.insert(p.mask.end(), mask.begin(), mask.end());
        p.picture.insert(p.picture.end(), picture.begin(), picture.end());
    }
    view_free_cockpit_views();
    image_reset_slots();
    return p;
}
