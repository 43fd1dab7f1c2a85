// The continuous-enemy mission: the pool of hostile aircraft kept in play around the ownship,
// and the respawn of one of them as a fresh aircraft on a new patrol box.
#include "forces/ac_internal.h"

#include "frame/random.h"
#include "frame/settings.h"
#include "sim/bkp.h"
#include "sim/msg.h"
#include "sim/os_public.h"
#include "sim/te.h"
#include "sim/terrain.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Beyond this horizontal range from the ownship, a pool aircraft is set to state 0 on every step.
// That sends it back through the respawn and idle branches below.
constexpr double OUT_OF_PLAY_RANGE = 486000.0;   // ft, about 80 nautical miles
// A scheduled respawn comes 5 s plus up to 15 s times a draw after the step that schedules it.
// Aircraft scheduled in the same step therefore appear at different times.
constexpr float RESPAWN_DELAY = 5.0f;
constexpr float RESPAWN_SPREAD = 15.0f;
constexpr double NAUTICAL_MILE = 6076.1;
constexpr float CEILING = 35000.0f;
constexpr float TERRAIN_CLEARANCE = 1000.0f;
constexpr double BOX_MIN_LENGTH = 42532.7;   // 7 nautical miles
constexpr double BOX_MIN_WIDTH = 30380.5;    // 5 nautical miles
// This height is added to the second and fourth box points, so the route alternates between the
// spawn altitude and 5,000 ft above it.
constexpr float BOX_CLIMB = 5000.0f;
constexpr int BOX_POINTS = 4;
constexpr int SETTLING_STEPS = 25;
constexpr float SPAWN_THROTTLE = 1.5f;

// The chances of the three start cases by skill: close crossing, head-on from afar; abeam the rest.
struct spawn_skill {
    float close, head_on;
};
constexpr spawn_skill SPAWN_SKILLS[3] = {{0.5f, 0.35f}, {0.3f, 0.4f}, {0.15f, 0.45f}};

// A start case: bearing, range (nm), heading offset for side +1 (side -1 mirrors it), altitude
// spread (ft) and speed (kn), each as a base plus a span times its draw.
struct start_case {
    float bearing_base, bearing_span;
    float range_base, range_span;
    float heading_offset;   // side +1: 15 r3 - offset; side -1: offset + 15 r3
    float altitude_spread;
    float speed_base;
};
constexpr start_case CLOSE_CROSSING = {30.0f, 15.0f, 3.0f, 3.0f, 90.0f, 5000.0f, 325.0f};
// Example: head-on with side +1 and draws r4 = 0.2, r5 = 0.5, r3 = 0 gives a bearing of 8.5°, a
// range of 19.5 nm (118,484 ft) and a heading offset of -180°. The aircraft starts almost ahead
// and flies back toward the ownship.
constexpr start_case HEAD_ON = {5.0f, 17.5f, 9.0f, 21.0f, 180.0f, 20000.0f, 450.0f};
constexpr start_case ABEAM = {90.0f, 20.0f, 6.0f, 9.0f, 70.0f, 10000.0f, 375.0f};

// Every draw advances world_tables.random_seed.
float draw() { return random_uniform(&world_tables.random_seed); }

// A pool aircraft is hostile to entity 0, has free_engage equal to 1 and has an ownship entry
// other than -1. The pool step skips every other aircraft.
bool pool_aircraft(int k) {
    const ac_record& a = ac_records[k];
    int32_t id = ac_list.entity[k];
    return ac_sides_hostile(world_tables.entity_side[id], world_tables.entity_side[0]) && a.free_engage == 1 &&
           a.ownship_entry != -1;
}

// Only north and east are used; the altitude difference is ignored, so the out-of-play test gives
// the same result at any height.
double horizontal_range_to_ownship(int32_t id) {
    const auto& p = world_tables.entity_position[id];
    const auto& o = world_tables.entity_position[0];
    double dn = p.north - o.north, de = p.east - o.east;
    return std::sqrt(dn * dn + de * de);
}

// Rebuilds the stores after a reset. Each station is copied back from loadout_copy, and its
// envelope is reset to run from 0 up to the store's maximum range. Each fuel tank station adds the
// model's tank fuel. Store types beyond the table read entry 0. no_air_weapon ends at 1 only if no
// station holds a store of kind at or below AC_STORE_GUN with a quantity left.
void restore_stores(ac_record& a) {
    const ac_flight_model_record& m = ac_model();
    a.fuel = a.initial_fuel;
    a.chaff = a.initial_chaff;
    a.flares = a.initial_flares;
    a.no_air_weapon = 1;
    float stores = 0.0f;
    for (int s = 0; s < a.station_count && s < AC_STATIONS; ++s) {
        ac_station& st = a.stations[s];
        st = a.loadout_copy[s];
        const ac_store_record& store = ac_store_table[st.store_type < AC_STORE_TYPES ? st.store_type : 0];
        st.min_launch_range = 0.0f;
        st.max_launch_range = store.store_max_range;
        stores += static_cast<float>(st.quantity) * store.store_weight;
        if (st.store_type == AC_STORE_FUEL_TANK) a.fuel += m.tank_fuel;
        if (store.store_kind <= AC_STORE_GUN && st.quantity > 0) a.no_air_weapon = 0;
    }
    // Gross weight is rebuilt from scratch: the empty weight, plus every station's quantity times
    // its store weight, plus the fuel including tank fuel.
    a.gross_weight = m.empty_weight + stores + a.fuel;
}

}  // namespace

// Classifies each pool aircraft, respawns those whose time has passed, then schedules or retires
// aircraft to hold the count at the settings limit. ac_select changes the current-aircraft
// globals, and ac_spawn_hostile selects again. The globals are therefore saved here and restored
// at the end.
void ac_pool_step() {
    const int32_t saved_index = ac_current_index, saved_entity = ac_current_entity, saved_class = ac_current_class;
    auto& w = world_tables;
    int active = 0, pending = 0;
    int active_list[AC_MAX_AIRCRAFT], idle_list[AC_MAX_AIRCRAFT];
    int idle = 0;
    for (int k = 0; k < ac_list.count; ++k) {
        ac_select(k);
        if (!pool_aircraft(k)) continue;
        int32_t id = ac_current_entity;
        ac_record& a = ac_records[k];
        // Setting state 0 here lets a far aircraft fall through to the respawn or idle branches in
        // the same pass.
        if (horizontal_range_to_ownship(id) > OUT_OF_PLAY_RANGE) w.entity_state[id] = 0;
        uint8_t state = w.entity_state[id];
        // States 1 and 2 count as active. State 0 with a respawn time is either due (respawned now
        // and counted as active) or pending. State 0 without a respawn time is idle.
        if (state == 1 || state == 2) {
            active_list[active++] = k;
        } else if (state == 0 && a.respawn_time > 0.0f) {
            if (w.sim_time > a.respawn_time) {
                active_list[active++] = k;
                ac_spawn_hostile(id);
            } else {
                ++pending;
            }
        } else if (state == 0) {
            idle_list[idle++] = k;
        }
    }
    int limit = settings_block.enemy_count_limit;
    // Example: limit 4, active 1, pending 1, idle 5 gives n = min(2, 5) = 2, so the first two idle
    // aircraft get respawn times. Pending aircraft count toward the limit, so no extra respawns
    // are scheduled while they wait.
    if (active + pending < limit) {
        int n = std::min(limit - (active + pending), idle);
        for (int i = 0; i < n; ++i) ac_records[idle_list[i]].respawn_time = w.sim_time + RESPAWN_DELAY + RESPAWN_SPREAD * draw();
    } else if (active > limit) {
        // When too many are active, the first active - limit aircraft in list order go to state 0.
        // A negative limit is treated as 0, which retires them all.
        for (int i = 0; i < active - std::max(limit, 0); ++i) w.entity_state[ac_list.entity[active_list[i]]] = 0;
    }
    ac_current_index = saved_index;
    ac_current_entity = saved_entity;
    ac_current_class = saved_class;
}

// Turns an aircraft record into a fresh hostile near the ownship. It draws a start case, resets
// the record while keeping its stores and target entities, and lays out a four-point patrol route
// from the spawn point. An entity without a record is ignored.
void ac_spawn_hostile(int32_t entity) {
    int k = ac_record_index_of(entity);
    if (k < 0) return;
    ac_select(k);
    ac_record& a = ac_records[k];
    auto& w = world_tables;

    float r[8];
    // Seven draws are taken in a fixed order, r[1] to r[7]; r[0] is unused. Reordering them
    // changes every spawn for a given seed.
    for (int i = 1; i <= 7; ++i) r[i] = draw();
    const spawn_skill& chances = SPAWN_SKILLS[ac_skill()];
    const start_case& c = r[1] < chances.close ? CLOSE_CROSSING : r[1] < chances.close + chances.head_on ? HEAD_ON : ABEAM;
    // side mirrors the bearing to the left or the right of the ownship's nose.
    float side = r[6] >= 0.5f ? 1.0f : -1.0f;
    float bearing = side * (c.bearing_base + c.bearing_span * r[4]);
    double range = (c.range_base + c.range_span * r[5]) * NAUTICAL_MILE;
    float heading_offset = side > 0.0f ? 15.0f * r[3] - c.heading_offset : c.heading_offset + 15.0f * r[3];
    // The offset lies within half the case's spread either way, for example ±10,000 ft for the
    // head-on case.
    float altitude_offset = (r[2] - 0.5f) * c.altitude_spread;
    float speed_knots = c.speed_base + 50.0f * r[7];

    const entity_position_record& own = w.entity_position[0];
    float own_heading = w.entity_attitude[0][0] * AC_DEG;
    double b = (own_heading + bearing) * AC_RAD;
    double north = own.north + range * std::cos(b), east = own.east + range * std::sin(b);
    float ground = terrain_ground_height(north, east);
    // Example: ownship at 30,000 ft, head-on with r2 = 0.9, gives +8,000 ft, so 38,000 ft is cut
    // to the 35,000 ft ceiling. The ceiling is tested first, so the terrain floor applies only
    // below the ceiling.
    float altitude = -own.down + altitude_offset;
    if (altitude > CEILING)
        altitude = CEILING;
    else if (altitude < ground + TERRAIN_CLEARANCE)
        altitude = ground + TERRAIN_CLEARANCE;
    float psi = own_heading + heading_offset;
    // A single wrap each way brings psi into -180..180 when the sum is within one turn of that
    // range.
    if (psi > 180.0f) psi -= 360.0f;
    if (psi < -180.0f) psi += 360.0f;

    // What the record keeps across a respawn: its stores and the entities of its target list.
    ac_station loadout[AC_STATIONS];
    // The kept fields go to locals because ac_reset_record clears the record. Of the targets, only
    // the entity ids survive, so their contact states start over.
    std::memcpy(loadout, a.loadout_copy, sizeof loadout);
    const int32_t stations = a.station_count, initial_chaff = a.initial_chaff, initial_flares = a.initial_flares;
    const float initial_fuel = a.initial_fuel, threshold = a.kill_threshold;
    const uint8_t radar = a.has_radar, pod = a.has_ecm_pod, free_engage = a.free_engage;
    const int32_t target_count = a.target_count, ownship_entry = a.ownship_entry;
    int32_t targets[AC_TARGETS];
    for (int i = 0; i < AC_TARGETS; ++i) targets[i] = a.targets[i].entity;

    ac_reset_record(a);
    // Clears the gun fire time this index had gathered, so the new aircraft starts with no rounds
    // pending.
    ac_gun_reset(k);
    std::memcpy(a.loadout_copy, loadout, sizeof loadout);
    a.station_count = stations;
    a.initial_chaff = initial_chaff;
    a.initial_flares = initial_flares;
    a.initial_fuel = initial_fuel;
    a.kill_threshold = threshold;
    a.has_radar = radar;
    a.has_ecm_pod = pod;
    a.free_engage = free_engage;
    a.target_count = target_count;
    a.ownship_entry = ownship_entry;
    for (int i = 0; i < AC_TARGETS; ++i) a.targets[i].entity = targets[i];
    restore_stores(a);

    // The speed is an indicated one: the true airspeed follows from the air at the new altitude.
    a.altitude = altitude;
    // The altitude must be set before ac_atmosphere, whose density_ratio is read just below for
    // the new height.
    a.true_airspeed = 0.0f;
    ac_atmosphere();
    float sigma = a.density_ratio;
    // True airspeed is the indicated speed over the square root of the density ratio. At or below
    // a ratio of 0.2, the factor is held at 2.24, close to 1/sqrt(0.2). Example: 400 kn at a ratio
    // of 0.5 gives about 566 kn true.
    float v = sigma > 0.2f ? speed_knots * std::sqrt(1.0f / sigma) * AC_KNOTS_TO_FPS : speed_knots * 2.24f * AC_KNOTS_TO_FPS;

    // A box flown clockwise from the spawn point: ahead, across to the right, back, and home.
    double along = std::max(range, BOX_MIN_LENGTH), across = std::max(range / 2.0, BOX_MIN_WIDTH);
    const double box[BOX_POINTS][3] = {{along, 0.0, 0.0}, {along, across, BOX_CLIMB}, {0.0, across, 0.0}, {0.0, 0.0, BOX_CLIMB}};
    double cp = std::cos(psi * AC_RAD), sp = std::sin(psi * AC_RAD);
    a.start_time = 0.0f;
    a.route_count = BOX_POINTS;
    a.route_index = 0;
    for (int i = 0; i < BOX_POINTS; ++i) {
        route_point& p = a.route[i];
        p = {};
        p.speed = v;
        // Each point is rotated from the aircraft's own frame (x ahead, y to the right) into north
        // and east by the heading psi.
        p.north = north + cp * box[i][0] - sp * box[i][1];
        p.east = east + cp * box[i][1] + sp * box[i][0];
        // down is negative height, so the climb points lie 5,000 ft above the spawn altitude.
        p.down = -(altitude + static_cast<float>(box[i][2]));
        p.entity = -1;
    }

    a.airborne = a.prev_airborne = 1;
    a.speed_command = v;
    a.throttle = SPAWN_THROTTLE;
    a.true_airspeed = v;
    a.track_heading = a.heading = psi;
    a.cos_track_heading = static_cast<float>(cp);
    a.sin_track_heading = static_cast<float>(sp);
    ac_quaternion_from_angles(psi, 0.0f, 0.0f, a.path_quaternion);
    // The previous and current path quaternions are made equal for the new level attitude on
    // heading psi.
    std::memcpy(a.prev_path_quaternion, a.path_quaternion, sizeof a.path_quaternion);
    a.north = north;
    a.east = east;
    a.altitude = altitude;
    a.down = -altitude;
    a.ground_elevation = ground;

    // State 1 puts the entity in play. The world tables take the heading in radians, zero pitch
    // and roll, and zero velocity.
    w.entity_state[entity] = 1;
    w.entity_position[entity] = {north, east, -altitude};
    for (int i = 0; i < 3; ++i) w.entity_velocity[entity][i] = 0.0f;
    w.entity_attitude[entity][0] = psi * AC_RAD;
    w.entity_attitude[entity][1] = w.entity_attitude[entity][2] = 0.0f;
    ac_damaged_table[k] = 0;
    ac_gear_down_table[k] = 0;
    ac_engine_state_table[k] = 1;
    ac_airborne_table[k] = 1;
    for (float& x : ac_world_accel_table[k]) x = 0.0f;
    ac_height_above_ground_table[k] = altitude - ground;
    for (int e = 0; e < 9; ++e) ac_attitude_matrix_table[e][k] = 0.0f;
    ac_max_load_factor_table[k] = 0.0f;
    ac_current_target_table[k] = -1;
    ac_emitter_state_table[k] = 0;
    ac_ecm_on_table[k] = 0;
    ac_last_chaff_time_table[k] = -1.0f;

    // ac_settle runs only after the record, the world tables and every per-aircraft table hold the
    // new state.
    ac_settle(SETTLING_STEPS);

    // Other aircraft drop this entity as their last engaged or previous target, since it is now a
    // different aircraft.
    for (int j = 0; j < ac_list.count; ++j) {
        if (j == k) continue;
        ac_record& other = ac_records[j];
        if (other.last_engaged_target == entity) other.last_engaged_target = -1;
        if (other.previous_target == entity) other.previous_target = -1;
    }
    // The entity id is passed by address with its size as each message's payload.
    msg_post(MODULE_OS, OS_MSG_IFF_RESET, MSG_NOW, &entity, sizeof entity);
    msg_post(MODULE_VO, VO_MSG_TRAIL_OFF, MSG_NOW, &entity, sizeof entity);
}
