// The aircraft's control laws: the choice of controller, the shared steering laws, the hold,
// route, landing, formation and crash controllers and terrain avoidance.
#include "forces/ac_internal.h"

#include "frame/error.h"
#include "sim/bkp.h"
#include "sim/os_public.h"
#include "sim/terrain.h"

#include <algorithm>
#include <cmath>

namespace {

// Chooses a controller for the aircraft record returned by ac_current() and turns its route point,
// landing points, formation leader or target into pitch, roll, yaw and nose-wheel inputs, a speed
// command, and gear, brake and vertical-hold flags. ac_control_laws dispatches on control mode and
// then tactical mode. It then lets terrain avoidance overwrite pitch and roll, and clamps each
// input to [-1, 1]. The controllers share a few steering laws: a banked turn at a load factor,
// wings-level, and a flight-path-angle law capped below corner speed. They also advance the state
// other code reads: point_reached, landing_phase, alternate_point, leg_end_time and leg_done.
constexpr float TURN_THRESHOLD = 2.5f;            // deg of heading error before a turn
constexpr float GLIDE_TURN_THRESHOLD = 5.0f;      // on the final descent to touchdown
constexpr float BANK_CORRECTION_ERROR = 5.0f;
constexpr float STEERING_FLOOR = 50.0f;           // ft above the ground under the aircraft
constexpr float TERRAIN_AVOID_CEILING = 3500.0f;
constexpr float TERRAIN_AVOID_FLOOR = 50.0f;
constexpr float TERRAIN_LOOK_AHEAD = 5.0f;        // s
constexpr float GEAR_HEIGHT_ON_ROUTE = 25.0f;
constexpr float ROTATION_PATH_ANGLE = 15.0f;
constexpr float ROTATION_FACTOR = 1.2f;
constexpr float STATION_LEAD = 6.0f;              // s: formation and attack stations lead the leader
constexpr float FORMATION_CLOSE = 10000.0f;
constexpr float FORMATION_OFFSET_HEIGHT = 100.0f;

// Through std::fmin and std::fmax, a NaN v comes back as high.
float clampf(float v, float low, float high) { return std::fmax(low, std::fmin(high, v)); }

// One correction is enough here: a bearing and a track heading, each within [-180, 180], differ by
// at most 360. For example, 190 becomes -170.
float wrap180(float e) {
    if (e > 180.0f) e -= 360.0f;
    if (e < -180.0f) e += 360.0f;
    return e;
}

// Reads the height that ac_ground_contact stored for this aircraft on its last sub-step.
float height_above_ground() { return ac_height_above_ground_table[ac_current_index]; }

bool below_corner() {
    const ac_record& a = ac_current();
    return a.ias_knots < a.corner_speed;
}

// The pitch input held to the route's angle-of-attack cap below the corner speed.
void cap_route_aoa() {
    // Mirrors the angle-of-attack command that ac_attitude_commands builds below corner speed,
    // pitch_input × aoa_per_input + trim_aoa. Pitch is cut back so that sum equals max_route_aoa.
    // At or above corner speed the load-factor command is used instead, so no cap applies.
    ac_record& a = ac_current();
    const ac_flight_model_record& m = ac_model();
    if (below_corner() && a.pitch_input * m.aoa_per_input + a.trim_aoa > m.max_route_aoa)
        a.pitch_input = (m.max_route_aoa - a.trim_aoa) / m.aoa_per_input;
}

// The wanted flight-path angle (deg) toward a point dd ft lower.
float climb_angle(float dd) {
    const ac_record& a = ac_current();
    const ac_flight_model_record& m = ac_model();
    // Near zero airspeed the climb rate cannot become an angle, so the path is held level.
    if (a.true_airspeed <= 1.0f) return 0.0f;
    // The sine of the path angle is a climb rate over airspeed, limited to ±max_climb_sine. With a
    // gain of 1, a point 500 ft higher (dd = -500) at 1000 ft/s gives 0.5, a 30° climb.
    float s = clampf(-m.climb_rate_gain * dd / a.true_airspeed, -m.max_climb_sine, m.max_climb_sine);
    return std::asin(s) * AC_DEG;
}

float speed_of_entity(int32_t entity) {
    const float* v = world_tables.entity_velocity[entity];
    return math_sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

bool entity_airborne(int32_t entity) {
    // Entity 0 is the ownship, whose state lives in os_public. Any other entity counts as airborne
    // only if it has an aircraft record.
    if (entity == 0) return os_public.os_airborne != 0;
    int k = ac_record_index_of(entity);
    return k >= 0 && ac_airborne_table[k] != 0;
}

// The aircraft record of a leader entity, or none for the ownship or anything else.
const ac_record* aircraft_of(int32_t entity) {
    int k = ac_record_index_of(entity);
    return k >= 0 ? &ac_records[k] : nullptr;
}

const route_point* current_point(const ac_record& a) {
    // Returns null for an empty route or an index outside it, so every caller must handle a
    // missing point.
    if (a.route_count <= 0 || a.route_index < 0 || a.route_index >= a.route_count) return nullptr;
    return &a.route[a.route_index];
}

bool leg_timed_out(const ac_record& a) {
    float t = world_tables.sim_time;
    // A leg_end_time of zero or less means no end time is set.
    return a.tactical_mode != AC_TACTICAL_NONE && a.tactical_exit == AC_EXIT_ROUTE && a.leg_end_time > 0.0f &&
           a.leg_end_time < t;
}

float route_speed(const ac_record& a, const route_point* p) {
    float point_speed = p != nullptr ? p->speed : a.speed_command;
    // Outside landing, the point's speed is used, or the current command when there is no point.
    if (a.tactical_mode != AC_TACTICAL_LANDING) return point_speed;
    float stall = a.stall_speed * AC_KNOTS_TO_FPS;
    switch (a.landing_phase) {
    case 0:
        if (a.tactical_exit == AC_EXIT_FORMATION && p != nullptr) {
            const ac_record* leader = aircraft_of(p->entity);
            const route_point* lp = leader != nullptr ? current_point(*leader) : nullptr;
            // While joining a formation for landing, the aircraft flies 10% slower than the
            // leader's point.
            if (lp != nullptr) return 0.9f * lp->speed;
        }
        return point_speed;
    // Approach speeds step down by landing phase: 1.4 and then 1.2 times the stall speed
    // (stall_speed is in knots, so it is converted first), then fixed values for the later phases,
    // and zero past phase 7.
    case 1: return 1.4f * stall;
    case 2: return 1.2f * stall;
    case 3:
    case 4:
    case 5: return 50.0f;
    case 6:
    case 7: return 25.0f;
    default: return 0.0f;
    }
}

}  // namespace

float ac_heading_error(double north_offset, double east_offset) {
    const ac_record& a = ac_current();
    float bearing = 0.0f;
    // Within 1 ft on both axes the bearing stays 0, so the error becomes minus the track heading.
    // For example, a point due east (bearing 90) with a track of 80 gives +10, a right turn.
    if (std::fabs(north_offset) >= 1.0 || std::fabs(east_offset) >= 1.0)
        bearing = static_cast<float>(std::atan2(east_offset, north_offset)) * AC_DEG;
    return wrap180(bearing - a.track_heading);
}

void ac_turn_law(float n, float sign) {
    ac_record& a = ac_current();
    const ac_flight_model_record& m = ac_model();
    // A level coordinated turn needs cos(bank) = 1/n. For example, n = 2 gives 60°, and n ≤ 1
    // gives wings level. Only the sign of sign is used, to choose the side.
    float bank = n > 1.0f ? std::acos(clampf(1.0f / n, -1.0f, 1.0f)) * AC_DEG : 0.0f;
    bank *= sign < 0.0f ? -1.0f : 1.0f;
    a.roll_input = m.roll_gain * (bank - a.bank_angle);
    if (below_corner()) {
        // Below corner speed the load factor becomes an angle of attack through the lift curve.
        // Above it, load factor is commanded directly through g_per_input. Both add damping that
        // pulls the path angle toward zero.
        a.pitch_input = (ac_aoa_for_load_factor(n) - a.trim_aoa) / m.aoa_per_input + m.path_damping * -a.flight_path_angle;
        cap_route_aoa();
    } else {
        a.pitch_input = (n - 1.0f) / m.g_per_input + m.path_damping * -a.flight_path_angle;
    }
    // Holds off the pull until the aircraft has rolled most of the way into the bank.
    ac_bank_correction(bank - a.bank_angle);
}

void ac_level_law() {
    ac_record& a = ac_current();
    a.roll_input = ac_model().roll_gain * -a.bank_angle;
}

void ac_path_law(float wanted_path_angle) {
    ac_record& a = ac_current();
    a.pitch_input = ac_model().path_gain * (wanted_path_angle - a.flight_path_angle);
    cap_route_aoa();
}

void ac_climb_law(float down_offset) { ac_path_law(climb_angle(down_offset)); }

void ac_bank_correction(float bank_error) {
    ac_record& a = ac_current();
    // Scales the pull by the current bank. Rolling from wings level into a 60° bank gives sin 0 =
    // 0, so there is no pull until the roll is under way. At 30° the pull is halved.
    if (std::fabs(bank_error) > BANK_CORRECTION_ERROR) a.pitch_input *= std::fabs(a.sin_bank_angle);
}

// Used by the formation controller. It either turns, or flies wings-level toward the height offset
// with rudder for the remaining heading error.
void ac_steer(bool turning, float heading_error, float n, float down_offset) {
    ac_record& a = ac_current();
    if (turning) {
        ac_turn_law(n, heading_error);
        return;
    }
    ac_level_law();
    ac_climb_law(down_offset);
    // Rudder is used only when nearly wings level, so it does not fight a roll.
    if (std::fabs(a.bank_angle) < BANK_CORRECTION_ERROR) a.yaw_input = -ac_model().yaw_per_heading_error * heading_error;
    ac_bank_correction(-a.bank_angle);
}

void ac_ground_roll_law(float heading_error) {
    ac_record& a = ac_current();
    const ac_flight_model_record& m = ac_model();
    a.steer_input = m.steer_gain * heading_error;
    ac_level_law();
    // Rotation needs more than 1.2 times the stall speed. With a 130 kn stall speed, the aircraft
    // pitches toward a 15° path above 156 kn. ac_ground_contact lifts the aircraft off once
    // pitch_input is positive and airspeed is above stall.
    if (a.ias_knots >= a.stall_speed && a.tactical_mode != AC_TACTICAL_LANDING) {
        if (a.ias_knots > ROTATION_FACTOR * a.stall_speed) {
            a.hold_vertical = 0;
            a.pitch_input = m.path_gain * (ROTATION_PATH_ANGLE - a.flight_path_angle);
        }
    } else {
        a.hold_vertical = 1;
        a.pitch_input = 0.0f;
    }
    a.gear_down = 1;
    // The brakes are used for a zero speed command, or on a landing roll while more than 10 above
    // the commanded speed.
    bool braking = a.speed_command == 0.0f ||
                   (a.tactical_mode == AC_TACTICAL_LANDING && a.speed_command - a.true_airspeed < -10.0f);
    a.wheel_brakes = braking ? 1 : 0;
}

void ac_control_laws() {
    ac_record& a = ac_current();
    // Mode values not listed leave all inputs as they were before clamping.
    switch (a.control_mode) {
    case AC_CONTROL_WAIT: ac_control_hold(); break;
    case AC_CONTROL_ROUTE: ac_control_route(); break;
    case AC_CONTROL_TACTICAL:
        switch (a.tactical_mode) {
        case AC_TACTICAL_HOLD: ac_control_hold(); break;
        case AC_TACTICAL_FORMATION: ac_control_formation(); break;
        case AC_TACTICAL_PATROL:
        case AC_TACTICAL_ATTACK:
        case AC_TACTICAL_LANDING: ac_control_route(); break;
        case AC_TACTICAL_AIR_COMBAT: ac_control_air_combat(); break;
        case AC_TACTICAL_FALLING: ac_control_crash(); break;
        default: break;
        }
        break;
    default:
        break;
    }
    // Runs after the controller so it can overwrite pitch and roll. It is skipped on landing and
    // on a crash, where the aircraft is meant to reach the ground.
    if (a.airborne && height_above_ground() < TERRAIN_AVOID_CEILING && a.tactical_mode != AC_TACTICAL_LANDING &&
        a.tactical_mode != AC_TACTICAL_FALLING)
        ac_terrain_avoid();
    a.pitch_input = clampf(a.pitch_input, -1.0f, 1.0f);
    a.roll_input = clampf(a.roll_input, -1.0f, 1.0f);
    a.yaw_input = clampf(a.yaw_input, -1.0f, 1.0f);
    a.steer_input = clampf(a.steer_input, -1.0f, 1.0f);
}

void ac_control_hold() {
    ac_record& a = ac_current();
    const ac_flight_model_record& m = ac_model();
    const route_point* p = current_point(a);
    if (a.airborne) {
        // Without a point, an unset speed command takes the current airspeed, so the aircraft
        // holds its speed.
        if (p != nullptr) a.speed_command = p->speed;
        else if (a.speed_command < 1.0f) a.speed_command = a.true_airspeed;
    } else {
        a.speed_command = 0.0f;
    }
    a.yaw_input = 0.0f;
    a.steer_input = 0.0f;
    if (a.airborne) {
        // A point that gives no orbit load factor (below 1 g, as a plain point waiting for its
        // start time does) orbits at the class's route turn: below 1 g the aircraft would dive.
        float orbit = p != nullptr && p->param1 >= 1.0f ? p->param1 : m.max_turn_g;
        float n = std::fmin(orbit, a.available_load_factor);
        // A sign of +1 gives a right-hand orbit.
        ac_turn_law(n, 1.0f);
        // Vertical hold freezes vertical velocity in ac_integrate_motion, so it is set only once
        // the path is within 0.5° of level.
        a.hold_vertical = std::fabs(a.flight_path_angle) <= 0.5f ? 1 : 0;
        a.gear_down = 0;
        a.wheel_brakes = 0;
    } else {
        a.pitch_input = 0.0f;
        a.roll_input = 0.0f;
        a.hold_vertical = 1;
        a.gear_down = 1;
        a.wheel_brakes = 1;
    }
    // Unlike leg_timed_out, this does not require a tactical mode.
    if (a.tactical_exit == AC_EXIT_ROUTE && a.leg_end_time > 0.0f && a.leg_end_time < world_tables.sim_time)
        a.leg_done = 1;
}

void ac_control_route() {
    ac_record& a = ac_current();
    const ac_flight_model_record& m = ac_model();
    const route_point* p = current_point(a);
    a.speed_command = route_speed(a, p);
    a.yaw_input = 0.0f;
    bool landing = a.tactical_mode == AC_TACTICAL_LANDING;

    double north = a.north, east = a.east;
    float down = a.down;
    if (landing) {
        // The phase is clamped so it always picks one of the landing points.
        const ac_point& lp = a.landing_points[std::clamp(a.landing_phase, 0, AC_LANDING_POINTS - 1)];
        north = lp.north;
        east = lp.east;
        down = lp.down;
    } else if (p != nullptr) {
        north = p->north;
        east = p->east;
        down = p->down;
        // A patrol alternates between the point and a second point param1 away on bearing param2
        // (degrees), flipping alternate_point on each arrival.
        if (a.control_mode == AC_CONTROL_TACTICAL && a.tactical_mode == AC_TACTICAL_PATROL && a.alternate_point) {
            double bearing = p->param2 * AC_RAD;
            north += p->param1 * std::cos(bearing);
            east += p->param1 * std::sin(bearing);
        } else if (a.control_mode == AC_CONTROL_TACTICAL && a.tactical_mode == AC_TACTICAL_ATTACK) {
            // The leg is flown at a height relative to its target; an attack point without a
            // target steers at its own position.
            if (p->entity >= 0 && p->entity < ENTITY_SLOTS) {
                // On the alternate leg the aircraft steers at the target itself. On either leg its
                // height is the point's down offset from the target.
                const auto& target = world_tables.entity_position[p->entity];
                if (a.alternate_point) {
                    north = target.north;
                    east = target.east;
                }
                down = target.down + p->down;
            }
        }
    }
    double dn = north - a.north, de = east - a.east;
    float dd = down - a.down;
    // Limits the descent so the aim is never below STEERING_FLOOR over the ground now under the
    // aircraft. With 300 ft clearance and a point 1000 ft lower, dd becomes 250.
    if (!landing) dd = std::fmin(dd, height_above_ground() - STEERING_FLOOR);
    double d = std::sqrt(dn * dn + de * de);
    float e = ac_heading_error(dn, de);

    if (a.airborne) {
        float threshold = landing && a.landing_phase == 2 ? GLIDE_TURN_THRESHOLD : TURN_THRESHOLD;
        if (std::fabs(e) > threshold) {
            // The load factor grows with heading error. For example, a 0.05 g per degree gain and
            // a 30° error gives 2.5 g, capped by the available load factor and by the class's
            // route turn limit.
            float n = std::fmin(std::fmin(1.0f + m.turn_g_per_degree * std::fabs(e), a.available_load_factor), m.max_turn_g);
            ac_turn_law(n, e);
        } else {
            ac_level_law();
            float wanted;
            if (landing && (a.landing_phase == 2 || a.landing_phase == 3))
                wanted = d > 1.0 ? -std::atan(dd / static_cast<float>(d)) * AC_DEG : 0.0f;
            else
                wanted = climb_angle(dd);
            ac_path_law(wanted);
            a.yaw_input = -m.yaw_per_heading_error * e;
            ac_bank_correction(-a.bank_angle);
        }
        a.hold_vertical = 0;
        if (landing && a.landing_phase > 0)
            a.gear_down = 1;
        else
            a.gear_down = a.altitude - a.ground_elevation < GEAR_HEIGHT_ON_ROUTE ? 1 : 0;
        a.wheel_brakes = 0;
        a.steer_input = 0.0f;
    } else {
        ac_ground_roll_law(e);
    }

    // The capture radius is tight on the ground, wider on the approach and widest en route.
    float reach = !a.airborne ? 50.0f : landing ? 500.0f : 2000.0f;
    if (d < reach) {
        if (a.tactical_mode == AC_TACTICAL_NONE) {
            a.point_reached = 1;
        } else if (landing) {
            a.landing_phase = std::min(a.landing_phase + 1, AC_LANDING_POINTS - 1);
            // The dwell timer starts once, at the last landing phase. A negative leg_end_time
            // marks it as not yet started.
            if (p != nullptr && p->dwell_flag && a.landing_phase == AC_LANDING_POINTS - 1 && a.leg_end_time < 0.0f)
                a.leg_end_time = world_tables.sim_time + p->dwell_time;
        } else {
            // Reaching the target leg of an attack clears weapon_away for the next pass.
            if (a.tactical_mode == AC_TACTICAL_ATTACK && a.alternate_point) a.weapon_away = 0;
            a.alternate_point = a.alternate_point ? 0 : 1;
        }
    }

    if (leg_timed_out(a)) a.leg_done = 1;
    // An attack without a dwell ends when the target's entity state becomes 0.
    if (a.tactical_mode == AC_TACTICAL_ATTACK && a.tactical_exit == AC_EXIT_ROUTE && p != nullptr && !p->dwell_flag &&
        p->entity >= 0 && p->entity < ENTITY_SLOTS && world_tables.entity_state[p->entity] == 0)
        a.leg_done = 1;
    if (a.tactical_exit == AC_EXIT_FORMATION && p != nullptr && p->entity >= 0 && p->entity < ENTITY_SLOTS) {
        int32_t leader = p->entity;
        const ac_record* l = aircraft_of(leader);
        bool leader_landing = l != nullptr && l->tactical_mode == AC_TACTICAL_LANDING;
        // A formation leg ends when the leader's state is no longer 1, or when this aircraft is
        // landing while the leader is still airborne but not landing itself.
        if (world_tables.entity_state[leader] != 1 || (landing && !leader_landing && entity_airborne(leader)))
            a.leg_done = 1;
    }
}

void ac_control_formation() {
    ac_record& a = ac_current();
    const ac_flight_model_record& m = ac_model();
    const route_point* p = current_point(a);
    int32_t leader = p != nullptr ? p->entity : -1;
    if (leader < 0 || leader >= ENTITY_SLOTS) {
        a.leg_done = 1;
        return;
    }
    const auto& w = world_tables;
    const auto& lp = w.entity_position[leader];
    const float* lv = w.entity_velocity[leader];
    // The leader's heading goes straight into std::cos and std::sin, so it is taken in radians.
    float h = w.entity_attitude[leader][0];
    // Close to the ground the lateral and vertical offsets are dropped, so the aircraft takes off
    // and lands in line behind the leader.
    bool low = a.altitude - a.ground_elevation < FORMATION_OFFSET_HEIGHT;
    float ahead = p->param1, right = low ? 0.0f : p->param2, below = low ? 0.0f : p->param3;
    // The station is param1 ahead of the leader and param2 to its right, then advanced by 6 s of
    // the leader's velocity.
    double north = lp.north + ahead * std::cos(h) - right * std::sin(h) + STATION_LEAD * lv[0];
    double east = lp.east + ahead * std::sin(h) + right * std::cos(h) + STATION_LEAD * lv[1];
    float down = lp.down + below;
    const ac_record* l = aircraft_of(leader);
    // While the leader is airborne and this aircraft is not, it aims at the leader's route point.
    if (l != nullptr && l->airborne && !a.airborne) {
        if (const route_point* next = current_point(*l); next != nullptr) {
            north = next->north;
            east = next->east;
            down = next->down;
        }
    }
    double dn = north - a.north, de = east - a.east;
    double d = std::sqrt(dn * dn + de * de);
    float e = ac_heading_error(dn, de);
    a.yaw_input = 0.0f;
    float leader_speed = speed_of_entity(leader);
    float cap = (d < FORMATION_CLOSE ? 1.1f : 1.3f) * leader_speed;
    // Closes the gap in about STATION_LEAD seconds, capped by the leader's speed. For example,
    // 3000 ft behind a 600 ft/s leader gives 500, under the 660 cap.
    a.speed_command = std::fmin(static_cast<float>(d / STATION_LEAD), cap);

    if (a.airborne) {
        // Turns harder than on route (1.5 times the gain) so the aircraft keeps up with the
        // leader.
        float n = std::fmin(1.0f + 1.5f * m.turn_g_per_degree * std::fabs(e), a.available_load_factor);
        ac_steer(std::fabs(e) > TURN_THRESHOLD, e, n, down - a.down);
        a.hold_vertical = 0;
        a.gear_down = 0;
        a.wheel_brakes = 0;
        a.steer_input = 0.0f;
    } else {
        ac_ground_roll_law(e);
    }
    if (leg_timed_out(a) || w.entity_state[leader] != 1) a.leg_done = 1;
}

void ac_control_crash() {
    ac_record& a = ac_current();
    a.speed_command = 125.0f;
    a.yaw_input = 0.0f;
    a.steer_input = 0.0f;
    if (a.airborne) {
        a.hold_vertical = 0;
        // A fixed roll and pull while airborne sends the aircraft down in a spiral.
        a.roll_input = 0.5f;
        a.pitch_input = 0.25f;
    } else {
        a.hold_vertical = 1;
        a.roll_input = 0.0f;
        a.pitch_input = 0.0f;
    }
    // Any wheel touching the ground ends the fall.
    if (a.nose_wheel_contact || a.left_wheel_contact || a.right_wheel_contact) a.leg_done = 1;
}

void ac_terrain_avoid() {
    ac_record& a = ac_current();
    // Predicts the position TERRAIN_LOOK_AHEAD seconds ahead along the current velocity.
    double north = a.north + TERRAIN_LOOK_AHEAD * a.vel_north;
    double east = a.east + TERRAIN_LOOK_AHEAD * a.vel_east;
    float ahead_altitude = a.altitude - TERRAIN_LOOK_AHEAD * a.vel_down;
    float g5 = terrain_ground_height(north, east);
    // Acts only when the aircraft is already under the floor, or will be at the predicted point.
    if (!(height_above_ground() < TERRAIN_AVOID_FLOOR || ahead_altitude - g5 < TERRAIN_AVOID_FLOOR)) return;
    ac_level_law();
    float deficit = g5 + TERRAIN_AVOID_FLOOR - a.altitude;
    double dn = north - a.north, de = east - a.east;
    double distance = std::sqrt(dn * dn + de * de);
    // Climbs at the angle that clears the ground ahead by the floor. For example, ground 1000 ft
    // ahead at 2500 ft with an altitude of 1020 gives a 30 ft deficit, about 0.7°. Without a
    // deficit it flies level.
    float wanted = deficit > 0.0f && distance > 1.0 ? std::atan(deficit / static_cast<float>(distance)) * AC_DEG : 0.0f;
    ac_path_law(wanted);
}
