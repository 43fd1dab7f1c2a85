// The ownship's avionics under test: requests through the queue with every other module a
// recorder, air bases written straight into the table, and the message window's lines.
#pragma once

#include "fixture.h"

#include "ownship/systems.h"
#include "recorder.h"

#include <cstdio>
#include <string>
#include <vector>

struct test_runway {
    const char* name;
    double north, east;
    uint8_t ils;
};

struct avionics_fixture : ownship_fixture {
    void SetUp() override {
        ownship_fixture::SetUp();
        install_recorders(true);
        te_module_table[MODULE_OS] = {"OS", os_init, os_restore, os_save, os_update, os_handle_message};
        module_calls().clear();
    }

    // A mission start airborne at (100000, 200000), heading north at 600 ft/s, on side 1.
    void start_airborne(own_file_desc own = {}) {
        start(own);
        air_base_table = {};
        module_calls().clear();
    }

    air_base_record& add_base(uint8_t side, const char* name, std::vector<test_runway> runways = {{"36", 0.0, 0.0, 1}}) {
        air_base_record& b = air_base_table.bases[air_base_table.count++];
        b = {};
        std::snprintf(b.name, sizeof b.name, "%s", name);
        b.air_base_side = side;
        b.runway_count = static_cast<int32_t>(runways.size());
        for (size_t i = 0; i < runways.size(); ++i) {
            runway_record& r = b.runways[i];
            std::snprintf(r.name, sizeof r.name, "%s", runways[i].name);
            r.north = runways[i].north;
            r.east = runways[i].east;
            r.runway_ils = runways[i].ils;
        }
        return b;
    }

    int count(int module, uint32_t code) {
        int n = 0;
        for (const auto& c : module_calls())
            if (c.what == "message" && c.module == module && c.code == code) ++n;
        return n;
    }
    // The payloads of every post of a code, in order.
    std::vector<int32_t> payloads(int module, uint32_t code) {
        std::vector<int32_t> v;
        for (const auto& c : module_calls())
            if (c.what == "message" && c.module == module && c.code == code) v.push_back(c.payload);
        return v;
    }
    void request(uint32_t code) {
        msg_post(MODULE_OS, code, MSG_NOW, nullptr, 0);
        msg_dispatch(world_tables.sim_time);
    }
    void request(uint32_t code, int32_t payload) {
        msg_post(MODULE_OS, code, MSG_NOW, &payload, sizeof payload);
        msg_dispatch(world_tables.sim_time);
    }
    std::string line(int i) { return os_public.instrument.message_window[i]; }
    std::vector<std::string> lines() { return {line(0), line(1), line(2)}; }
    // Puts the ownship somewhere, in the world slot the avionics read and the flight state.
    void place(double north, double east, float altitude = 10000.0f) {
        world_tables.entity_position[0] = {north, east, -altitude};
        f().north = north;
        f().east = east;
        f().down = -altitude;
        f().altitude = altitude;
    }
};
