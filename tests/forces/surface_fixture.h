// A small world for the surface entities' and the weapons' tests: the aircraft's fixture with a
// surface entity file built by the data generator's writer, the models the entities stand on,
// and every message the modules post kept whole, with the time it was delivered.
#pragma once

#include "fixture.h"
#include "forces/msl.h"
#include "forces/se.h"
#include "formats/sem_writer.h"

#include <cstring>
#include <vector>

constexpr int32_t TEST_SITE_MODEL = 406;
constexpr float TEST_SITE_HEIGHT = 12.0f;

struct delivered_message {
    int module;
    uint32_t code;
    uint8_t payload[MSG_PAYLOAD_SIZE];
    float at;   // the simulation time of the dispatch that delivered it

    int32_t i32(size_t offset) const {
        int32_t v;
        std::memcpy(&v, payload + offset, sizeof v);
        return v;
    }
    float f32(size_t offset) const {
        float v;
        std::memcpy(&v, payload + offset, sizeof v);
        return v;
    }
};

inline std::vector<delivered_message>& delivered() {
    static std::vector<delivered_message> all;
    return all;
}

template <int ID>
void keep_message(uint32_t code, const void* payload) {
    delivered_message m{ID, code, {}, world_tables.sim_time};
    std::memcpy(m.payload, payload, MSG_PAYLOAD_SIZE);
    delivered().push_back(m);
}

struct surface_fixture : aircraft_fixture {
    void SetUp() override {
        aircraft_fixture::SetUp();
        vm_record& m = world_tables.vm_records[2];
        m = {};
        m.id = TEST_SITE_MODEL;
        m.length = 22.0f;
        m.width = 11.0f;
        m.height = TEST_SITE_HEIGHT;
        world_tables.vm_index[TEST_SITE_MODEL] = 2;
        te_module_table[MODULE_SE] = {"SE", se_init, se_restore, se_save, se_update, se_handle_message};
        te_module_table[MODULE_MSL].handle_message = keep_message<MODULE_MSL>;
        te_module_table[MODULE_GUN].handle_message = keep_message<MODULE_GUN>;
        te_module_table[MODULE_BMB].handle_message = keep_message<MODULE_BMB>;
        te_module_table[MODULE_VO].handle_message = keep_message<MODULE_VO>;
        te_module_table[MODULE_SKP].handle_message = keep_message<MODULE_SKP>;
        te_module_table[MODULE_OS].handle_message = keep_message<MODULE_OS>;
        delivered().clear();
        msl_list = {};
        write_file(dir.file("test.acm"), acm_file_bytes({}));
        os_public.instrument.ecm_on = 0;
    }

    void start_surface(const sem_file& f) {
        write_file(dir.file("test.sem"), sem_file_bytes(f));
        se_init();
        delivered().clear();
    }
    void start_all(const std::vector<acm_aircraft>& aircraft, const sem_file& f) {
        start(aircraft);
        start_surface(f);
    }

    // One frame of the surface entities as the executive runs it: the update, then the clock,
    // then the dispatch.
    void surface_frame(float dt) {
        world_tables.sim_dt = dt;
        se_update();
        world_tables.sim_time += dt;
        msg_dispatch(world_tables.sim_time);
    }
    void run_surface(float seconds, float dt = 0.05f) {
        int frames = static_cast<int>(seconds / dt + 0.5f);
        for (int i = 0; i < frames; ++i) surface_frame(dt);
    }

    std::vector<delivered_message> to(int module, uint32_t code) const {
        std::vector<delivered_message> out;
        for (const auto& m : delivered())
            if (m.module == module && m.code == code) out.push_back(m);
        return out;
    }

    se_threat_site_record& site(int i = 0) { return se_threat_site_records[i]; }
};

// A site of the sample's kind 1 at (0, 0) searching for the ownship all round.
inline sem_site test_site(int32_t id = 11, int32_t cls = 9) {
    sem_site s;
    s.e = {.id = id, .model = TEST_SITE_MODEL, .side = 2};
    s.cls = cls;
    s.d = {.state = 2, .site_type = 1, .weapon_kind = 1, .rounds = 4, .targets = {0}};
    return s;
}
