// A small world for the aircraft's tests: a main mission file, an aircraft mission file built
// with the data generator's writer, two air bases, the models the aircraft fly, flat ground at
// 0 ft and recorders in place of every module the aircraft post to.
#pragma once

#include "forces/ac.h"
#include "forces/ac_internal.h"
#include "formats/acm_writer.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/settings.h"
#include "ownship_slot.h"
#include "recorder.h"
#include "sim/bkp.h"
#include "sim/msg.h"
#include "sim/os_public.h"
#include "sim/te.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

constexpr int32_t TEST_FIGHTER_MODEL = 2;
constexpr float TEST_GEAR_HEIGHT = 4.4f;
constexpr int REALISM_ENEMY_SKILL_OPTION = 13;

// Two bases: HOMEBASE with runway "36" heading north from (0, 200000), and EASTFIELD with
// runway "09" heading east from (100000, 300000), both 9000 by 150 ft at sea level.
inline std::string aircraft_test_air_bases() {
    byte_writer w;
    w.i32(2);
    const struct {
        const char* name;
        double north, east;
        const char* runway;
        const char* reverse;
        float heading;
    } bases[] = {{"HOMEBASE", 0.0, 200000.0, "36", "18", 0.0f}, {"EASTFIELD", 100000.0, 300000.0, "09", "27", 90.0f}};
    for (const auto& b : bases) {
        w.text(b.name, 10);
        w.i32(0);
        w.i32(1);
        w.f64(b.north);
        w.f64(b.east);
        w.f32(0.0f);
        w.i32(1);
        w.text(b.runway, 10);
        w.text(b.reverse, 10);
        w.f64(b.north);
        w.f64(b.east);
        w.f32(b.heading);
        w.f32(9000.0f);
        w.f32(150.0f);
        w.f32(6000.0f);
        w.f32(300.0f);
        w.i32(1);
        w.i32(0);
    }
    return w.bytes;
}

// The computer-flown fighter's model, as the database gives it.
inline void install_aircraft_models() {
    for (auto& v : world_tables.vm_index) v = 0;
    vm_record& m = world_tables.vm_records[1];
    m = {};
    m.id = TEST_FIGHTER_MODEL;
    std::strcpy(m.name, "F5");
    m.length = 47.4f;
    m.width = 26.7f;
    m.height = 13.3f;
    m.base_offset = 4.2f;
    m.main_gear_position = -2.4f;
    m.main_gear_half_track = 4.7f;
    m.gear_height = TEST_GEAR_HEIGHT;
    m.nose_gear_position = 14.2f;
    world_tables.vm_index[TEST_FIGHTER_MODEL] = 1;
}

// An airborne fighter of flight-model class 0, 10000 ft up at 600 ft/s heading north.
inline acm_aircraft test_fighter(int32_t id = 1) {
    acm_aircraft a;
    a.id = id;
    a.model = TEST_FIGHTER_MODEL;
    a.north = 100000.0;
    a.east = 100000.0;
    return a;
}

// A plain route point far ahead on the aircraft's heading, at its altitude and speed.
inline acm_route_point straight_on(const acm_aircraft& a, double distance = 2.0e6) {
    double h = a.heading / 57.29577951308232;
    acm_route_point p;
    p.speed = a.speed;
    p.north = a.north + distance * std::cos(h);
    p.east = a.east + distance * std::sin(h);
    p.altitude = a.altitude;
    return p;
}

struct aircraft_fixture : sandbox_test {
    void SetUp() override {
        sandbox_test::SetUp();
        std::memset(&settings_block, 0, sizeof settings_block);
        std::strcpy(settings_block.main_mission_file_name, "cd:test.mis");
        std::strcpy(settings_block.save_file_path, "save0001.sav");
        settings_block.frame_dt = 0.05f;
        settings_block.realism_options[REALISM_ENEMY_SKILL_OPTION] = 1;
        world_tables = {};
        world_tables.time_compression = 1;
        os_public = {};
        install_aircraft_models();
        install_recorders();
        te_module_table[MODULE_AC] = {"AC", ac_init, ac_restore, ac_save, ac_update, ac_handle_message};
        msg_queue_init();
        write_file(dir.file("test.mis"), "TEST\nT\ncaptain\n\n9 0 0\n0\n0\n^\nTraining\n#\ncd:test.own\ncd:test.acm\n"
                                         "cd:test.sem\ncd:test.abf\ncd:test.vmd\n");
        write_file(dir.file("test.abf"), aircraft_test_air_bases());
        place_ownship(0.0, 0.0, 30000.0, 0.0f, 0.0f);
    }

    // The ownship as the aircraft see it: its world slot and the published fields they read.
    void place_ownship(double north, double east, float altitude, float vel_north, float vel_east, uint8_t side = 1) {
        place_ownship_slot(north, east, altitude, vel_north, vel_east, side);
        os_public.os_airborne = 1;
        os_public.os_last_chaff_time = -1.0f;
    }

    void start(const std::vector<acm_aircraft>& aircraft) {
        write_file(dir.file("test.acm"), acm_file_bytes(aircraft));
        ac_init();
        module_calls().clear();
    }

    // One frame as the executive and the bookkeeper run it.
    void frame(float dt) {
        world_tables.sim_dt = dt;
        ac_update();
        msg_dispatch(world_tables.sim_time);
        world_tables.sim_time += dt;
    }

    void fly(float seconds, float dt = 0.05f) {
        int frames = static_cast<int>(seconds / dt + 0.5f);
        for (int i = 0; i < frames; ++i) frame(dt);
    }

    ac_record& rec(int k = 0) { return ac_records[k]; }

    // Makes record k current, as the module update does before each of its steps.
    ac_record& current(int k = 0) {
        ac_select(k);
        return ac_records[k];
    }

    // The messages the aircraft posted to one module, in order: code and first int32 of the payload.
    using posts_type = std::vector<std::pair<uint32_t, int32_t>>;
    posts_type posts_to(int module) const {
        std::vector<std::pair<uint32_t, int32_t>> out;
        for (const auto& c : module_calls())
            if (c.what == "message" && c.module == module) out.push_back({c.code, c.payload});
        return out;
    }
};
