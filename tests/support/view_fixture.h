// What the tests of the render and group layers share: the trail groups every group file needs,
// the render layer's teardown, and height fields of chosen terrain groups.
#pragma once

#include "view/devpal.h"
#include "view/render.h"

#include "formats/mission_files.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "sim/terrain.h"
#include "support.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

// The generated game's device file, palettes, models, textures and pictures in a test's folder.
inline void link_render_data(const temp_dir& dir) {
    for (const char* file : {"dosrw.ini", "pally.bmp", "lightest.bmp"})
        std::filesystem::copy_file(std::string(TORVANE_GAME_DIR) + "/" + file, dir.file(file));
    for (const char* folder : {"scripts", "textures", "theater", "bmps", "cockpit"})
        std::filesystem::create_directory_symlink(std::string(TORVANE_GAME_DIR) + "/" + folder, dir.file(folder));
}

// The render layer started afresh in the working folder, on a fresh memory manager.
inline void start_render_layer() {
    init_memstack();
    image_reset_slots();
    rw_kit_close();
    render_init();
}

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

// A height field of `side` by `side` flat cells, grid A holding the groups given row by row from
// the north-west, loaded as the theater's under the name given.
inline void use_terrain_groups(uint16_t side, const std::vector<uint16_t>& groups, const char* name) {
    height_field_desc field;
    field.columns = field.rows = side;
    field.tile_groups = groups;
    field.tile_params.assign(groups.size(), 0);
    field.cell_samples.assign(groups.size(), 0);
    field.samples.push_back({2, 2, {0, 0, 0, 0}, {}});
    const std::string bytes = height_field_bytes(field);
    char* image = static_cast<char*>(mmalloc(bytes.size()));
    std::memcpy(image, bytes.data(), bytes.size());
    terrain_use_image(image, static_cast<int32_t>(bytes.size()), name);
}
