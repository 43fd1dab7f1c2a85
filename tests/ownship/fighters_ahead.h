// Four hostile fighters ahead of the ownship, held level heading north at 15000 ft, for the
// sensors' tests: the fighters' model and lists, and steps of the sensors with the world standing still.
#pragma once

#include "fixture.h"

#include "forces/se.h"
#include "ownship/os_sensors.h"
#include "recorder.h"
#include "sensor_level_flight.h"

constexpr int FIGHTERS = 4;

struct world_fixture : ownship_fixture {
    void SetUp() override {
        ownship_fixture::SetUp();
        install_recorders(true);
        te_module_table[MODULE_OS] = {"OS", os_init, os_restore, os_save, os_update, os_handle_message};
        start(own_file_desc{});
        world_tables.entity_side[0] = 1;
        level_north(15000.0f);
        // Four fighters ahead, flying south toward the ownship, 20000 to 50000 ft out.
        vm_record& m = world_tables.vm_records[20];
        m = {};
        m.id = 103;
        m.length = 56.8f;
        m.width = 37.3f;
        m.height = 15.5f;
        m.radar_cross_section = 48000.0f;
        m.emitter_kind = 11;
        world_tables.vm_index[103] = 20;
        ac_shared_block = {};
        se_list_block = {};
        ac_list.count = FIGHTERS;
        const double place[FIGHTERS][2] = {{50000, 3000}, {20000, -2000}, {35000, 6000}, {42000, -8000}};
        for (int i = 0; i < FIGHTERS; ++i) {
            const int e = i + 1;
            ac_list.entity[i] = e;
            ac_airborne_table[i] = 1;
            ac_class_table[i] = 2;
            ac_engine_state_table[i] = 1;
            os_internal.selection.ac_index_map[e] = i;
            world_tables.entity_vm_id[e] = 103;
            world_tables.entity_class[e] = 2;
            world_tables.entity_side[e] = 2;
            world_tables.entity_state[e] = 1;
            world_tables.entity_position[e] = {place[i][0], place[i][1], -15000.0f};
            world_tables.entity_velocity[e][0] = -500.0f;
            world_tables.entity_attitude[e][0] = 3.14159f;
        }
    }
    void level_north(float altitude) {
        sensor_level_north(0.0, 0.0, altitude);
        world_tables.entity_velocity[0][0] = 800.0f;
    }
    // Steps the sensors only, the world standing still, for a time.
    void step(float seconds, float dt = 0.05f) {
        for (int i = 0; i < static_cast<int>(seconds / dt + 0.5f); ++i) {
            os_fs().frame_time = dt;
            os_radar_update();
            os_rwr_update();
            os_target_view_update();
            msg_dispatch(world_tables.sim_time);
            world_tables.sim_time += dt;
        }
    }
    void radar(uint8_t cls, uint8_t mode) {
        os_internal.radar.radar_class = cls;
        os_public.radar.radar_mode = mode;
        os_internal.radar.radar_mode_change_pending = 1;
    }
    void select_store(uint8_t type) {
        os_public.stores.stations[0] = {type, {}, 1};
        os_public.stores.selected_station = 0;
    }
    // An enemy unit standing on the ground with the cross-section of a tank, 40000 ft.
    void ground_unit(int slot, double north, double east) {
        world_tables.vm_records[21] = {};
        world_tables.vm_records[21].id = 439;
        world_tables.vm_records[21].radar_cross_section = 40000.0f;
        world_tables.vm_index[439] = 21;
        world_tables.entity_vm_id[slot] = 439;
        world_tables.entity_class[slot] = 6;
        world_tables.entity_side[slot] = 2;
        world_tables.entity_state[slot] = 1;
        world_tables.entity_position[slot] = {north, east, 0.0f};
    }
    void request(uint32_t code) {
        msg_post(MODULE_OS, code, MSG_NOW, nullptr, 0);
        msg_dispatch(world_tables.sim_time);
    }
    int posted(int module, uint32_t code) {
        int n = 0;
        for (const auto& c : module_calls())
            if (c.what == "message" && c.module == module && c.code == code) ++n;
        return n;
    }
};
