// The surface entity mission file (.sem) as the game reads it: static targets, defence sites
// and moving units with their routes. Tests, fuzz targets and benchmarks build theirs here too.
#pragma once

#include "formats/byte_writer.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The fields every entity begins with.
struct sem_entity {
    int32_t id = 11;
    int32_t model = 401;   // visual-model id
    int32_t side = 2;
    double north = 0.0, east = 0.0;
    float down = 0.0f;      // the game sets the entity on the ground
    float heading = 0.0f;   // radians
    int32_t briefed = 1;    // shown on the briefing map; the simulation ignores it
};

// What a site or an armed unit senses and fires.
struct sem_defence {
    int32_t state = 2;
    int32_t site_type = 1;
    float sector_bearing = 0.0f;      // radians
    float sector_halfwidth = 3.2f;    // more than pi: all round
    int32_t weapon_kind = 1;
    int32_t rounds = 4;
    std::vector<int32_t> linked = {};
    std::vector<int32_t> targets = {0};
};

using sem_mask = std::array<float, 24>;   // sector 0 bands 0 to 2, then sector 1, ...

struct sem_static {
    sem_entity e;
    float threshold = 0.5f;
};

struct sem_site {
    sem_entity e;
    int32_t cls = 9;   // 8 and 9 fire, 10 is a radar
    sem_defence d;
    float threshold = 0.5f;
    sem_mask mask = {};
};

struct sem_route_point {
    float time;   // s of arrival
    double north, east;
    float down = 0.0f;
};

struct sem_unit {
    sem_entity e;
    float velocity[3] = {0.0f, 0.0f, 0.0f};
    sem_defence d = {.state = 0, .site_type = 0, .weapon_kind = 0, .rounds = 0, .targets = {}};
    float threshold = 0.5f;
    float route_start = 0.0f;
    int32_t route_loop = 1;
    std::vector<sem_route_point> route = {};
    sem_mask mask = {};
};

struct sem_file {
    std::vector<sem_static> statics = {};
    std::vector<sem_site> sites = {};
    std::vector<sem_unit> units = {};
};

inline void sem_write_entity(byte_writer& w, const sem_entity& e) {
    w.i32(e.id);
    w.i32(e.briefed);
    w.i32(e.model);
    w.i32(e.side);
    w.f64(e.north);
    w.f64(e.east);
    w.f32(e.down);
    w.f32(e.heading);
}

inline void sem_write_defence(byte_writer& w, const sem_defence& d, float threshold) {
    w.i32(d.state);
    w.i32(d.site_type);
    w.f32(d.sector_bearing);
    w.f32(d.sector_halfwidth);
    w.i32(d.weapon_kind);
    w.i32(d.rounds);
    w.i32(static_cast<int32_t>(d.linked.size()));
    for (int32_t e : d.linked) w.i32(e);
    w.i32(static_cast<int32_t>(d.targets.size()));
    for (int32_t t : d.targets) w.i32(t);
    w.f32(threshold);
}

inline std::string sem_file_bytes(const sem_file& f) {
    byte_writer w;
    w.i32(static_cast<int32_t>(f.statics.size()));
    for (const sem_static& s : f.statics) {
        sem_write_entity(w, s.e);
        w.f32(s.threshold);
    }
    w.i32(static_cast<int32_t>(f.sites.size()));
    for (const sem_site& s : f.sites) {
        sem_write_entity(w, s.e);
        w.i32(s.cls);
        sem_write_defence(w, s.d, s.threshold);
        for (float m : s.mask) w.f32(m);
    }
    w.i32(static_cast<int32_t>(f.units.size()));
    for (const sem_unit& u : f.units) {
        sem_write_entity(w, u.e);
        for (float v : u.velocity) w.f32(v);
        w.i32(6);
        sem_write_defence(w, u.d, u.threshold);
        w.f32(u.route_start);
        w.i32(u.route_loop);
        w.i32(static_cast<int32_t>(u.route.size()));
        for (const sem_route_point& p : u.route) {
            w.f32(p.time);
            w.f64(p.north);
            w.f64(p.east);
            w.f32(p.down);
        }
        for (float m : u.mask) w.f32(m);
    }
    return w.bytes;
}
