// A small world for the weapons' tests: the ownship in slot 0, aircraft and surface entities
// placed by hand, flat ground at 0 ft, and recorders in place of every module but the three
// weapon modules, which fly what they are sent.
#pragma once

#include "forces/ac.h"
#include "forces/bmb.h"
#include "forces/msl.h"
#include "frame/random.h"
#include "frame/settings.h"
#include "ownship/gun.h"
#include "ownship/os_internal.h"
#include "ownship_slot.h"
#include "payload_recorder.h"
#include "sim/bkp.h"
#include "sim/msg.h"
#include "sim/os_public.h"
#include "sim/te.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

struct weapons_world_fixture : sandbox_test {
    void SetUp() override {
        sandbox_test::SetUp();
        std::memset(&settings_block, 0, sizeof settings_block);
        std::strcpy(settings_block.save_file_path, "save0001.sav");
        world_tables = {};
        world_tables.time_compression = 1;
        world_tables.random_seed = -1;
        random_reset();
        os_public = {};
        std::memset(&os_internal, 0, sizeof os_internal);
        ac_shared_block = {};
        for (int32_t& k : ac_index_table) k = -1;
        for (float& v : world_tables.vm_records[0].vulnerability) v = 1.0f;
        install_payload_recorders({MODULE_MSL, MODULE_BMB, MODULE_GUN});
        msg_queue_init();
        place_ownship(0.0, 0.0, 10000.0, 600.0f, 0.0f);
        msl_init();
        bmb_init();
        gun_init();
        payload_log().clear();
    }

    // The ownship flying level on the heading of its velocity.
    void place_ownship(double north, double east, float altitude, float vel_north, float vel_east, uint8_t side = 1) {
        place_ownship_slot(north, east, altitude, vel_north, vel_east, side);
        world_tables.entity_attitude[0][0] = std::atan2(vel_east, vel_north);
        os_public.os_height_above_ground = altitude;
    }

    // A computer-flown aircraft in a slot, listed by the aircraft module.
    void add_aircraft(int slot, double north, double east, float altitude, float vel_north, float vel_east, uint8_t side = 2,
                      bool airborne = true) {
        auto& w = world_tables;
        w.entity_class[slot] = ENTITY_AIRCRAFT;
        w.entity_state[slot] = 1;
        w.entity_side[slot] = side;
        w.entity_position[slot] = {north, east, -altitude};
        w.entity_velocity[slot][0] = vel_north;
        w.entity_velocity[slot][1] = vel_east;
        w.entity_velocity[slot][2] = 0.0f;
        int k = ac_list.count++;
        ac_list.entity[k] = slot;
        if (slot >= 1 && slot <= AC_MAX_AIRCRAFT) ac_index_table[slot] = k;
        ac_airborne_table[k] = airborne ? 1 : 0;
        ac_height_above_ground_table[k] = altitude;
        float h = std::atan2(vel_east, vel_north);
        ac_body_axes_table[0][k] = std::cos(h);
        ac_body_axes_table[1][k] = std::sin(h);
        ac_body_axes_table[2][k] = 0.0f;
    }

    void add_surface(int slot, uint8_t cls, double north, double east, uint8_t side = 2) {
        auto& w = world_tables;
        w.entity_class[slot] = cls;
        w.entity_state[slot] = 1;
        w.entity_side[slot] = side;
        w.entity_position[slot] = {north, east, 0.0f};
    }

    // One frame of the three weapon modules, then the dispatch, as the executive runs them.
    void frame(float dt) {
        world_tables.sim_dt = dt;
        msl_update();
        bmb_update();
        gun_update();
        msg_dispatch(world_tables.sim_time);
        world_tables.sim_time += dt;
    }

    // Moves every aircraft and the ownship straight on by their velocities.
    void move_entities(float dt) {
        auto& w = world_tables;
        for (int s = 0; s < ENTITY_SLOTS; ++s) {
            uint8_t cls = w.entity_class[s];
            if (cls != ENTITY_OWNSHIP && cls != ENTITY_AIRCRAFT) continue;
            w.entity_position[s].north += w.entity_velocity[s][0] * dt;
            w.entity_position[s].east += w.entity_velocity[s][1] * dt;
            w.entity_position[s].down += w.entity_velocity[s][2] * dt;
        }
    }

    void post(int module, uint32_t code, const void* payload, int size) {
        msg_post(static_cast<uint8_t>(module), code, MSG_NOW, payload, size);
        msg_dispatch(world_tables.sim_time);
    }

    void launch(uint8_t kind, int32_t launcher, int32_t target, uint8_t status = 0, int32_t station = 0) {
        msl_launch_payload p{};
        p.kind = kind;
        p.station = station;
        p.launcher = launcher;
        p.target = target;
        p.status = status;
        post(MODULE_MSL, MSL_MSG_LAUNCH, &p, sizeof p);
    }

    void release(int32_t kind, int32_t releaser, int32_t target, int32_t station = 0, int32_t type = 0) {
        bmb_release_payload p{kind, station, releaser, target, type};
        post(MODULE_BMB, BMB_MSG_RELEASE, &p, sizeof p);
    }
};
