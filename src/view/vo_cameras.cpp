// The view cameras: the pilot's eye in the cockpit, and the external camera riding on or
// orbiting the tracked entity.
#include "view/vo.h"

#include "frame/settings.h"
#include "sim/terrain.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float PI = 3.14159265f;
constexpr float HALF_PI = 1.5707964f;
constexpr float ORBIT_TIME_CONSTANT = 0.4f;   // s
constexpr float ORBIT_RATE_MAX = 1.047f;      // rad/s
constexpr float GROUND_CLEARANCE = 5.0f;      // ft
constexpr float EYE_FORWARD = 15.0f, EYE_UP = 3.0f;
constexpr float RECON_DISTANCE = 25.0f;
// Five radii of the largest fireball (30 ft) away from where a weapon went off.
constexpr float IMPACT_VIEW_DISTANCE = 150.0f;

bool surface_class(uint8_t c) { return c == ENTITY_SURFACE_OTHER || (c >= ENTITY_MOVING_UNIT && c <= ENTITY_SITE_LAST); }

// Moves an angle towards its target at a rate that closes with the time constant, up to the limit.
float approach(float angle, float target, bool wrap, float dt) {
    float difference = target - angle;
    if (wrap) difference = vo_wrap_pi(difference);
    const float rate = std::clamp(difference / ORBIT_TIME_CONSTANT, -ORBIT_RATE_MAX, ORBIT_RATE_MAX);
    angle += rate * dt;
    return wrap ? vo_wrap_pi(angle) : angle;
}

void advance_zoom(float dt) {
    const float target = vo_zoom_table[static_cast<size_t>(std::clamp(vo_zoom_index, 0, VO_ZOOM_STEPS - 1))];
    vo_zoom += vo_zoom_rate * dt;
    if (vo_zoom_rate > 0.0f) vo_zoom = std::min(vo_zoom, target);
    else vo_zoom = std::max(vo_zoom, target);
}

float model_size(int32_t entity) {
    const vm_record& m = vo_model_of(entity);
    return std::max({m.length, m.width, m.height});
}

// A weapon followed to its end: its record says it went off, or its slot no longer holds a
// weapon (the record is dropped a frame after the end).
bool weapon_gone(int32_t entity) {
    if (entity < 0 || entity >= ENTITY_SLOTS) return false;
    const uint8_t c = world_tables.entity_class[entity];
    if (c != ENTITY_MISSILE && c != ENTITY_BOMB) return true;
    for (int i = 0; i < vo_weapon_count && i < VO_WEAPONS_MAX; ++i)
        if (vo_weapons[static_cast<size_t>(i)].entity == entity) return vo_weapons[static_cast<size_t>(i)].ended != 0;
    return false;
}

}  // namespace

float vo_wrap_pi(float a) {
    if (!std::isfinite(a)) return 0.0f;
    a = std::remainder(a, 2.0f * PI);
    if (a > PI) a -= 2.0f * PI;
    if (a < -PI) a += 2.0f * PI;
    return a;
}

void vo_cockpit_camera(int32_t entity, view_camera_record& camera) {
    const float* m = os_public.os_attitude_matrix;
    const entity_position_record& p = vo_position(entity);
    camera.north = p.north + EYE_FORWARD * m[0] - EYE_UP * m[6];
    camera.east = p.east + EYE_FORWARD * m[1] - EYE_UP * m[7];
    camera.down = p.down + EYE_FORWARD * m[2] - EYE_UP * m[8];
    // The look turns the body's x and y axes about its z axis; the look elevation changes the
    // panel and its view offset instead of the camera.
    const float c = vo_look_azimuth_cos, s = vo_look_azimuth_sin;
    const float w0[3] = {c * m[0] + s * m[3], c * m[1] + s * m[4], c * m[2] + s * m[5]};
    const float w1_down = -s * m[2] + c * m[5];
    const float w2_down = m[8];
    const float pitch = std::asin(std::clamp(-w0[2], -1.0f, 1.0f));
    camera.pitch = pitch;
    const float k = std::sqrt(std::max(0.0f, 1.0f - std::sin(pitch) * std::sin(pitch)));
    if (std::fabs(k) > 1e-6f) {
        camera.roll = std::atan2(w1_down / k, w2_down / k);
        camera.heading = std::atan2(w0[1] / k, w0[0] / k);
    }
}

void vo_external_camera(int view, int32_t e, view_camera_record& camera) {
    const entity_position_record& p = vo_position(e);
    const float* att = vo_attitude(e);
    const float dt = settings_block.frame_dt;
    if (vo_internal_view) {
        camera.north = p.north;
        camera.east = p.east;
        camera.down = p.down;
        const uint8_t c = e >= 0 && e < ENTITY_SLOTS ? world_tables.entity_class[e] : 0;
        if (surface_class(c)) {
            camera.down -= vo_model_of(e).height + GROUND_CLEARANCE;
        } else {
            const float floor = -(terrain_ground_height(p.north, p.east) + GROUND_CLEARANCE);
            camera.down = std::min(camera.down, floor);
        }
        camera.heading = att[0];
        camera.pitch = att[1];
        camera.roll = att[2];
    } else if (view != VIEW_RECON) {
        const int ai = std::clamp(vo_azimuth_index, 0, VO_AZIMUTH_STEPS - 1);
        const int ei = std::clamp(vo_elevation_index, 0, VO_ELEVATION_STEPS - 1);
        vo_orbit_azimuth = approach(vo_orbit_azimuth, vo_azimuth_table[static_cast<size_t>(ai)], true, dt);
        vo_orbit_elevation = approach(vo_orbit_elevation, vo_elevation_table[static_cast<size_t>(ei)], false, dt);
        advance_zoom(dt);
        float distance = model_size(e) * vo_zoom;
        // Where a followed weapon went off an orbit at its own small size would sit inside its
        // fireball and crater, showing only their inside: the explosion is watched from outside.
        if (view == VIEW_WEAPON && weapon_gone(e)) distance = std::max(distance, IMPACT_VIEW_DISTANCE);
        const float h = std::cos(vo_orbit_elevation) * distance;
        const float v = -std::sin(vo_orbit_elevation) * distance;
        const float bearing = att[0] + vo_orbit_azimuth;
        camera.north = p.north + std::cos(bearing) * h;
        camera.east = p.east + std::sin(bearing) * h;
        camera.down = p.down + v;
        camera.heading = bearing + PI;
        camera.pitch = -vo_orbit_elevation;
        camera.roll = 0.0f;
        const float ground = terrain_ground_height(camera.north, camera.east);
        if (ground + GROUND_CLEARANCE > -camera.down) {
            camera.down = -(ground + GROUND_CLEARANCE);
            if (h > 1.0f) camera.pitch = std::atan((camera.down - p.down) / h);
        }
    } else {
        advance_zoom(dt);
        const float distance = model_size(e) * vo_zoom * RECON_DISTANCE;
        camera.north = p.north;
        camera.east = p.east;
        camera.down = p.down - distance;
        camera.heading = att[0];
        camera.pitch = -vo_orbit_elevation;
        camera.roll = 0.0f;
    }
    camera.heading = vo_wrap_pi(camera.heading);
    camera.pitch = std::clamp(camera.pitch, -HALF_PI, HALF_PI);
}
