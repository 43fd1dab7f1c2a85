// A render layer on the generated models with a test's own group file, camera 0 begun and
// positioned, for checks of what the animated objects and the effects queue.
#pragma once

#include "frame/memstack.h"
#include "frame/panel.h"
#include "frame/settings.h"
#include "support.h"
#include "view_fixture.h"
#include "view/group.h"
#include "view/group_draw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

// A kit pose: x east, z minus north, y up.
inline render_pose kit_at(double north, float up, double east = 0.0) { return {east, -north, up, 0.0f, 0.0f, 0.0f}; }
// A pose's 64-bit coordinates by value: the packed pose leaves them unaligned for a reference.
inline double kit_x(const render_pose& p) { return p.x; }
inline double kit_z(const render_pose& p) { return p.z; }

struct scene_fixture {
    temp_dir dir;
    std::unique_ptr<scoped_chdir> in;
    int slot = 0;

    // `groups` are the group file's lines besides the fixed items and the trail strips; `numbers`
    // the groups they define.
    void open(const std::string& groups, std::initializer_list<int> numbers, const render_pose& eye) {
        link_render_data(dir);
        write_file(dir.file("test.grp"), "*Test\r\n" + groups + "603 = flash\r\n1001 = sky\r\n1002 = sun\r\n" + trail_group_lines());
        in = std::make_unique<scoped_chdir>(dir.path);
        start_render_layer();
        for (group_record& g : group_table) g.flags = 0;
        for (int g : numbers) group_set_flags(g, GROUP_ALWAYS);
        for (int g : {603, 700, 701, 1001, 1002}) group_set_flags(g, GROUP_ALWAYS);
        group_reset_tables();
        group_read_file("test.grp");
        close_progress_panel();
        std::memset(&settings_block, 0, sizeof settings_block);
        group_flash_flag = 0;
        slot = group_open_camera(640, 481, 0);
        group_set_viewport({0, 0, 640, 480, 1, 1, 0.0f, 0.0f, 1.0});
        group_begin_camera(slot, 0);
        group_position_camera(eye, 0);
    }
    void close() {
        if (group_camera_slot[0].render_slot != 0) group_end_camera(0);
        group_reset_drawing();
        render_layer_teardown();
        in.reset();
    }
};
