// The aircraft mission file (.acm) as the game reads it: every aircraft of a mission with its
// start, stores, route and targets. Tests, fuzz targets and benchmarks build theirs here too.
#pragma once

#include "formats/byte_writer.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct acm_route_point {
    float speed = 600.0f;   // ft/s
    double north = 0.0, east = 0.0;
    float altitude = 10000.0f;   // written as down, its negative
    int32_t action = 0;
    int32_t dwell_flag = 0;
    float dwell_time = 0.0f;
    int32_t entity = -1;
    float param1 = 0.0f, param2 = 0.0f, param3 = 0.0f;
};

struct acm_aircraft {
    int32_t id = 1;
    int32_t model = 2;   // visual-model id
    int32_t cls = 0;     // flight-model class
    int32_t side = 2;
    int32_t free_engage = 1;
    float kill_threshold = 0.35f;
    int32_t airborne = 1;
    float speed = 600.0f;
    float altitude = 10000.0f;
    double north = 0.0, east = 0.0;
    float heading = 0.0f, pitch = 0.0f, roll = 0.0f;
    std::vector<std::pair<int32_t, int32_t>> stations;   // store type, quantity
    int32_t chaff = 0, flares = 0;
    int32_t radar = 1;
    float fuel = 5000.0f;
    float start_time = 0.0f;
    std::vector<acm_route_point> route;
    std::vector<int32_t> targets;
    int32_t briefed = 1;    // shown on the briefing map; the simulation ignores it
};

inline std::string acm_file_bytes(const std::vector<acm_aircraft>& all) {
    byte_writer w;
    w.i32(static_cast<int32_t>(all.size()));
    for (const acm_aircraft& a : all) {
        w.i32(a.id);
        w.i32(a.briefed);
        w.i32(a.model);
        w.i32(a.cls);
        w.i32(a.side);
        w.i32(a.free_engage);
        w.f32(a.kill_threshold);
        w.i32(a.airborne);
        w.f32(a.speed);
        w.f32(a.altitude);
        w.f64(a.north);
        w.f64(a.east);
        w.f32(a.heading);
        w.f32(a.pitch);
        w.f32(a.roll);
        w.i32(static_cast<int32_t>(a.stations.size()));
        for (const auto& [type, quantity] : a.stations) {
            w.i32(type);
            w.i32(quantity);
        }
        w.i32(a.chaff);
        w.i32(a.flares);
        w.i32(a.radar);
        w.f32(a.fuel);
        w.f32(a.start_time);
        w.i32(static_cast<int32_t>(a.route.size()));
        for (const acm_route_point& p : a.route) {
            w.f32(p.speed);
            w.f64(p.north);
            w.f64(p.east);
            w.f32(-p.altitude);
            w.i32(p.action);
            w.i32(p.dwell_flag);
            w.f32(p.dwell_time);
            w.i32(p.entity);
            w.f32(p.param1);
            w.f32(p.param2);
            w.f32(p.param3);
        }
        w.i32(static_cast<int32_t>(a.targets.size()));
        for (int32_t t : a.targets) w.i32(t);
    }
    return w.bytes;
}
