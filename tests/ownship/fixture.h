// A small world for the ownship's tests: a main mission file, an .own file, the fighter's
// visual model and one air base with a runway, in a temporary folder.
#pragma once

#include "formats/mission_files.h"
#include "forces/ac.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/settings.h"
#include "ownship/constants.h"
#include "ownship/fm.h"
#include "ownship/os.h"
#include "ownship/os_internal.h"
#include "sim/bkp.h"
#include "sim/msg.h"
#include "sim/pio.h"
#include "sim/te.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

// One air base with one runway heading north from (north, east), 9000 by 150 ft.
inline std::string test_air_base_file(double north = 0.0, double east = 200000.0, float elevation = 0.0f) {
    return air_base_file_bytes(
        {{"HOMEBASE", 1, north + 4500.0, east, elevation, {{"36", "18", north, east, 0.0f, 9000.0f, 150.0f, 6000.0f, 300.0f, 1}}}});
}

// The fighter's visual model, as the database gives it.
inline void install_fighter_model() {
    vm_record& m = world_tables.vm_records[1];
    m = {};
    m.id = 1;
    std::strcpy(m.name, "F16");
    m.length = 49.3f;
    m.width = 32.7f;
    m.height = 16.7f;
    m.main_gear_position = -1.8f;
    m.main_gear_half_track = 3.9f;
    m.gear_height = 5.6f;
    m.nose_gear_position = 13.2f;
    m.station_count = 9;
    const float lateral[9] = {16.35f, 11.8f, 8.2f, 4.4f, 0.0f, -4.4f, -8.2f, -11.8f, -16.35f};
    for (int i = 0; i < 9; ++i) m.stations[i] = {1.0, lateral[i], i == 4 ? 2.2f : 1.2f};
    for (auto& v : world_tables.vm_index) v = -1;
    world_tables.vm_index[1] = 1;
}

struct ownship_fixture : sandbox_test {
    void SetUp() override {
        sandbox_test::SetUp();
        std::memset(&settings_block, 0, sizeof settings_block);
        std::strcpy(settings_block.main_mission_file_name, "cd:test.mis");
        std::strcpy(settings_block.save_file_path, "save0001.sav");
        settings_block.frame_dt = 0.05f;
        settings_block.typematic_rate = 15.0f;
        settings_block.typematic_delay = 0.5f;
        world_tables = {};
        world_tables.time_compression = 1;
        install_fighter_model();
        te_module_table_reset();
        msg_queue_init();
        pilot_control = {};
        write_file(dir.file("test.mis"), mission_text({.header = {"TEST", "T", "captain", "", "9 0 0", "0", "0"},
                                                       .briefing = {},
                                                       .summary = {"Training"},
                                                       .files = {"cd:test.own", "cd:test.acm", "cd:test.sem", "cd:test.abf",
                                                                 "cd:test.vmd"},
                                                       .line_end = "\n"}));
        write_file(dir.file("test.abf"), test_air_base_file());
    }

    void start(const own_file_desc& own) {
        write_file(dir.file("test.own"), own_file_bytes(own));
        ac_load_air_bases();
        os_init();
    }

    // Runs frames of dt seconds with the clock moving on, as the executive and bookkeeper do.
    void fly(float seconds, float dt = 0.05f) {
        int frames = static_cast<int>(seconds / dt + 0.5f);
        for (int i = 0; i < frames; ++i) {
            world_tables.sim_dt = dt;
            os_update();
            msg_dispatch(world_tables.sim_time);
            world_tables.sim_time += dt;
        }
    }

    os_flight_state& f() { return os_internal.flight; }
};
