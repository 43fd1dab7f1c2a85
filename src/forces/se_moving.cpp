// Moving units: timed routes from point to point, the turn toward the next leg in the last
// seconds before a point, and the loop back to the first point.
#include "forces/se.h"

#include "sim/bkp.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float TURN_LEAD = 2.0f;   // s before a point in which the unit turns toward the next leg
constexpr double TWO_PI = 6.283185307179586;
constexpr double PI = 3.141592653589793;

// Straight at the point, to arrive at its time. A route's times need not rise, so a leg can
// have no time left: the unit then stops rather than being sent off at an unbounded speed. A
// leg with less than this frame's time left is driven in this frame, so the unit arrives at
// its point instead of going past it by as many times its length as the frame outlasts the leg.
void aim_at(int32_t id, const se_route_point& p, float now, float dt) {
    auto& w = world_tables;
    float* v = w.entity_velocity[id];
    const entity_position_record& at = w.entity_position[id];
    float left = p.time - now;
    if (!(left > 0.0f)) {
        v[0] = v[1] = 0.0f;
        return;
    }
    left = std::max(left, dt);
    v[0] = static_cast<float>((p.north - at.north) / left);
    v[1] = static_cast<float>((p.east - at.east) / left);
    w.entity_attitude[id][0] = std::atan2(v[1], v[0]);
}

void turn_toward(int32_t id, const se_route_point& p, const se_route_point& q, float now) {
    auto& w = world_tables;
    float* v = w.entity_velocity[id];
    const entity_position_record& at = w.entity_position[id];
    double h = w.entity_attitude[id][0];
    double b = std::atan2(q.east - at.east, q.north - at.north);
    // Within pi of the heading, which is never wrapped and may have gone round many times.
    b += TWO_PI * std::round((h - b) / TWO_PI);
    if (b - h > PI) b -= TWO_PI;
    if (b - h < -PI) b += TWO_PI;
    h += (1.0 - 0.5 * static_cast<double>(p.time - now)) * (b - h);
    float speed = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    v[0] = speed * static_cast<float>(std::cos(h));
    v[1] = speed * static_cast<float>(std::sin(h));
    w.entity_attitude[id][0] = static_cast<float>(h);
}

}  // namespace

void se_follow_route(int unit) {
    if (unit < 0 || unit >= se_moving_list.count) return;
    int32_t id = se_moving_list.entity[unit];
    if (id < 1 || id >= ENTITY_SLOTS) return;
    se_moving_target_record& m = se_moving_target_records[unit];
    if (m.route_index < 0 || m.route_index > SE_ROUTE_POINTS - 2) return;
    auto& w = world_tables;
    float now = w.sim_time, dt = w.sim_dt;
    const se_route_point& p = m.se_route[m.route_index];
    const se_route_point& q = m.se_route[m.route_index + 1];

    if (now > p.time - TURN_LEAD) {
        if (q.time > 0.0f) {
            if (p.time - now < dt) {
                ++m.route_index;
                aim_at(id, q, now, dt);
            } else {
                turn_toward(id, p, q, now);
            }
        } else if (now > p.time) {
            if (m.route_loop) {
                float shift = p.time - m.route_start_time;
                for (se_route_point& r : m.se_route) {
                    if (r.time < 0.0f) break;
                    r.time += shift;
                }
                m.route_start_time = now;
                m.route_index = 0;
            } else {
                w.entity_velocity[id][0] = w.entity_velocity[id][1] = 0.0f;
            }
        }
    } else if (m.route_index == 0) {
        aim_at(id, p, now, dt);
    }
    entity_position_record& at = w.entity_position[id];
    at.north += static_cast<double>(w.entity_velocity[id][0]) * dt;
    at.east += static_cast<double>(w.entity_velocity[id][1]) * dt;
}
