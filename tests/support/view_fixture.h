// What the tests of the render and group layers share: the trail groups every group file needs,
// and the render layer's teardown.
#pragma once

#include "view/devpal.h"
#include "view/render.h"

#include <string>

// Groups 700 and 701 with the ten trail strips each that a group file must give them.
inline std::string trail_group_lines() {
    std::string t;
    for (int g : {700, 701}) {
        t += std::to_string(g) + " = _trail";
        for (int i = 1; i < 10; ++i) t += ", _trail";
        t += "\r\n";
    }
    return t;
}

// Cameras, clumps, shade tables and the kit, so the next test starts the layer afresh.
inline void render_layer_teardown() {
    for (rw_camera*& c : render_camera_table) {
        if (c != nullptr) rw_camera_destroy(c);
        c = nullptr;
    }
    render_release_clumps();
    shade_free_tables();
    rw_kit_close();
}
