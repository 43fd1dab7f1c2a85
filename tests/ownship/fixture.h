// A small world for the ownship's tests: a main mission file, an .own file, the fighter's
// visual model and one air base with a runway, in a temporary folder.
#pragma once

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

// Little-endian fields of a binary file.
struct test_bytes {
    std::string b;
    void i32(int32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); }
    void f32(float v) { b.append(reinterpret_cast<const char*>(&v), 4); }
    void f64(double v) { b.append(reinterpret_cast<const char*>(&v), 8); }
    void text(const std::string& s, size_t n) {
        std::string t = s.substr(0, n);
        t.resize(n, '\0');
        b += t;
    }
};

struct test_waypoint {
    float time;
    double north, east;
    float down;
};

// The fields of an .own file.
struct own_spec {
    int32_t vm_id = 1;
    int32_t side = 1;
    int32_t airborne = 1;
    float speed = 600.0f;
    float altitude = 10000.0f;
    double north = 100000.0, east = 200000.0;
    float heading = 0.0f, pitch = 0.0f, roll = 0.0f;
    int32_t gun = 510, chaff = 30, flares = 30;
    std::vector<std::pair<int32_t, int32_t>> stations = std::vector<std::pair<int32_t, int32_t>>(9, {0, 0});
    float fuel = 7000.0f;
    std::vector<test_waypoint> route;
    std::vector<int32_t> priority, protect;
    int32_t must_land = 0;
    float hull_threshold = 0.3f;
    float min_time = 600.0f;

    std::string bytes() const {
        test_bytes w;
        w.i32(vm_id);
        w.i32(side);
        w.i32(airborne);
        w.f32(speed);
        w.f32(altitude);
        w.f64(north);
        w.f64(east);
        w.f32(heading);
        w.f32(pitch);
        w.f32(roll);
        w.i32(gun);
        w.i32(chaff);
        w.i32(flares);
        for (auto [type, count] : stations) {
            w.i32(type);
            w.i32(count);
        }
        w.f32(fuel);
        w.i32(static_cast<int32_t>(route.size()));
        for (const auto& p : route) {
            w.f32(p.time);
            w.f64(p.north);
            w.f64(p.east);
            w.f32(p.down);
        }
        w.i32(static_cast<int32_t>(priority.size()));
        for (int32_t e : priority) w.i32(e);
        w.i32(static_cast<int32_t>(protect.size()));
        for (int32_t e : protect) w.i32(e);
        w.i32(must_land);
        w.f32(hull_threshold);
        w.f32(min_time);
        return w.b;
    }
};

// One air base with one runway heading north from (north, east), 9000 by 150 ft.
inline std::string test_air_base_file(double north = 0.0, double east = 200000.0, float elevation = 0.0f) {
    test_bytes w;
    w.i32(1);
    w.text("HOMEBASE", 10);
    w.i32(0);
    w.i32(1);
    w.f64(north + 4500.0);
    w.f64(east);
    w.f32(elevation);
    w.i32(1);
    w.text("36", 10);
    w.text("18", 10);
    w.f64(north);
    w.f64(east);
    w.f32(0.0f);
    w.f32(9000.0f);
    w.f32(150.0f);
    w.f32(6000.0f);
    w.f32(300.0f);
    w.i32(1);
    w.i32(0);
    return w.b;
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
        write_file(dir.file("test.mis"), "TEST\nT\ncaptain\n\n9 0 0\n0\n0\n^\nTraining\n#\ncd:test.own\ncd:test.acm\n"
                                         "cd:test.sem\ncd:test.abf\ncd:test.vmd\n");
        write_file(dir.file("test.abf"), test_air_base_file());
    }

    void start(const own_spec& own) {
        write_file(dir.file("test.own"), own.bytes());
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
