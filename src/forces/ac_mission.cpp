// The aircraft's mission start: the built-in aircraft and store tables, every starting value,
// the aircraft mission file with its checks, and the settling of each aircraft's flight model.
#include "forces/ac_internal.h"

#include "frame/error.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "sim/bkp.h"
#include "sim/mission_file.h"
#include "sim/terrain.h"
#include "sim/vmdb.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// Filled by ac_build_tables at each mission start and indexed by aircraft class.
ac_flight_model_record ac_flight_model_table[AC_CLASSES];
ac_store_record ac_store_table[AC_STORE_TYPES];

namespace {

// 500 passes of 0.05 s give each aircraft 25 s of simulated settling before its first frame.
constexpr int SETTLING_PASSES = 500;
constexpr float SETTLING_STEP = 0.05f;

// Bounds of a start state or a route point, far beyond any aircraft or theater (ft/s and ft),
// the same the ownship's file is held to.
constexpr float MAX_SPEED = 10000.0f;
// Also the bound on an aircraft's starting fuel in the file.
constexpr float MAX_ALTITUDE = 1.0e6f;
constexpr double MAX_DISTANCE = 1.0e9;
// The file may give route actions 0 to 5; a larger value ends the program through the reader.
constexpr int MAX_ACTION_IN_FILE = 5;   // modes 6 and 7 come only from the decision logic

// One field of the flight-model record: its byte offset and its value for each class, column c for
// class c. ac_build_tables copies the value in as a float, so every field named in the table must
// be a float.
struct fm_row {
    size_t offset;
    float v[AC_CLASSES];
};

#define FM(field) offsetof(ac_flight_model_record, field)
// Fields absent here start at zero and are either filled by derive or stay zero.
const fm_row FM_ROWS[] = {
    {FM(wing_area), {300, 250, 425, 2000}},
    {FM(empty_weight), {18500, 12880, 23600, 125000}},
    {FM(tank_fuel), {1950, 880, 2000, 15000}},
    {FM(aoa_break[0]), {-25, -28, -26, -15}},
    {FM(aoa_break[1]), {15, 15, 13.5f, 8}},
    {FM(aoa_break[2]), {25, 28, 26, 15}},
    {FM(cl_break[0]), {-1.64f, -1.565f, -1.853f, -1.73f}},
    {FM(cl_break[1]), {1.05f, 0.915f, 1.038f, 1}},
    {FM(cl_break[2]), {1.51f, 1.373f, 1.573f, 1.55f}},
    {FM(side_force_slope), {1.5f, 1.5f, 1.5f, 1.5f}},
    {FM(drag_poly[0]), {0.015f, 0.015f, 0.015f, 0.015f}},
    {FM(drag_poly[1]), {0.0063648f, 0.0063648f, 0.0063648f, 0.0063648f}},
    {FM(drag_poly[2]), {0.19187f, 0.19187f, 0.19187f, 0.19187f}},
    {FM(drag_poly[3]), {0.036419f, 0.036419f, 0.036419f, 0.036419f}},
    {FM(drag_poly[4]), {-0.018181f, -0.018181f, -0.018181f, -0.018181f}},
    {FM(drag_poly[5]), {0.02829f, 0.02829f, 0.02829f, 0.02829f}},
    {FM(wave_drag), {0.0475f, 0.0475f, 0.0475f, 0.0475f}},
    {FM(mach_drag_rise), {0.8f, 0.8f, 0.8f, 0.8f}},
    {FM(mach_drag_peak), {1, 1, 1, 1}},
    {FM(supersonic_drag_slope), {0.15f, 0.15f, 0.15f, 0.15f}},
    {FM(idle_thrust), {250, 150, 250, 500}},
    {FM(military_thrust), {16250, 9150, 20250, 80000}},
    {FM(afterburner_thrust), {11500, 5250, 10000, 5}},
    {FM(thrust_mach_factor), {0.346f, 0.346f, 0.346f, 0.346f}},
    {FM(idle_fuel_flow), {0.333f, 0.333f, 0.4f, 0.6f}},
    {FM(military_fuel_flow[0]), {0.868f, 0.866f, 0.868f, 0.868f}},
    {FM(military_fuel_flow[1]), {2.604f, 1.806f, 2.007f, 13.944f}},
    {FM(afterburner_fuel_flow[0]), {5.754f, 5.754f, 5.754f, 0.868f}},
    {FM(afterburner_fuel_flow[1]), {11.111f, 6.418f, 10.781f, 13.944f}},
    {FM(aoa_per_input), {25, 28, 26, 15}},
    {FM(max_aoa_command), {25, 28, 26, 15}},
    {FM(min_aoa_command), {-10, -10, -10, -10}},
    {FM(max_trim_aoa), {15, 18, 16, 10}},
    {FM(g_per_input), {9, 7, 9, 3.5f}},
    {FM(g_limit), {9, 7, 9, 3.5f}},
    {FM(negative_g_limit), {-3.5f, -3.5f, -3.5f, -3.5f}},
    {FM(max_mach_sea_level), {1.16f, 1.06f, 1.09f, 0.78f}},
    {FM(max_mach), {2.05f, 2.02f, 2.02f, 0.86f}},
    {FM(max_mach_per_ft), {2.2225e-05f, 2.4e-05f, 2.325e-05f, 2e-06f}},
    {FM(max_route_aoa), {20, 23, 21, 10}},
    {FM(max_turn_g), {3.5f, 3, 3.5f, 1.5f}},
    {FM(max_climb_sine), {0.5f, 0.25f, 0.5f, 0.25f}},
    {FM(yaw_per_heading_error), {0.5f, 0.5f, 0.5f, 0.5f}},
    {FM(turn_g_per_degree), {0.05f, 0.05f, 0.05f, 0.05f}},
    {FM(path_gain), {0.03f, 0.03f, 0.03f, 0.03f}},
    {FM(path_damping), {0.1f, 0.1f, 0.1f, 0.1f}},
    {FM(climb_rate_gain), {0.1f, 0.1f, 0.1f, 0.1f}},
    {FM(steer_gain), {0.1f, 0.1f, 0.1f, 0.1f}},
    {FM(roll_gain), {0.008f, 0.008f, 0.008f, 0.008f}},
    {FM(speed_gain), {0.2f, 0.2f, 0.2f, 0.2f}},
    {FM(fast_roll_rate), {230, 120, 160, 90}},
    {FM(slow_roll_rate), {60, 40, 40, 40}},
    {FM(fast_roll_lag), {0.3f, 0.4f, 0.4f, 0.5f}},
    {FM(slow_roll_lag), {0.9f, 1, 1, 1}},
    {FM(aoa_freq_subsonic), {0.4f, 0.4f, 0.4f, 0.4f}},
    {FM(aoa_freq_supersonic), {0.2f, 0.2f, 0.2f, 0.2f}},
    {FM(min_aoa_freq), {1, 1, 1, 0.8f}},
    {FM(max_aoa_freq), {4, 4, 4, 2.5f}},
    {FM(aoa_damping), {1.2f, 1.2f, 1.2f, 1.2f}},
    {FM(sideslip_freq), {2, 2, 2, 1}},
    {FM(sideslip_damping), {1, 1, 1, 1}},
    {FM(fast_sideslip_per_input), {2, 2, 2, 2}},
    {FM(slow_sideslip_per_input), {10, 10, 10, 10}},
    {FM(freq_mach_low), {0.9f, 0.9f, 0.9f, 0.9f}},
    {FM(freq_mach_high), {1.3f, 1.3f, 1.3f, 1.3f}},
    {FM(fast_ias), {350, 350, 350, 350}},
    {FM(slow_ias), {120, 120, 120, 120}},
    {FM(blend_band), {20, 20, 20, 20}},
    {FM(roll_aoa_low), {7.5f, 7.5f, 7.5f, 10}},
    {FM(roll_aoa_high), {22.5f, 25.5f, 23.5f, 15}},
    {FM(low_speed_aoa_limit), {6.5f, 6.5f, 6.5f, 3}},
    {FM(gear_lift), {0.25f, 0.25f, 0.25f, 0.25f}},
    {FM(gear_drag), {0.05f, 0.05f, 0.05f, 0.05f}},
    {FM(gear_rate), {0.5f, 0.5f, 0.5f, 0.5f}},
    {FM(speed_brake_drag), {0.15f, 0.15f, 0.15f, 0.15f}},
    {FM(speed_brake_rate), {0.5f, 0.5f, 0.5f, 0.5f}},
    {FM(rolling_friction), {1500, 1500, 1500, 5000}},
    {FM(rolling_friction_gear_up), {1500, 1500, 1500, 5000}},
    {FM(brake_friction), {3000, 3000, 3000, 10250}},
    {FM(nose_steer_rate), {30, 30, 30, 15}},
    {FM(radar_signature), {0.8f, 0.8f, 1, 1.4f}},
    {FM(ir_signature), {0.8f, 0.6f, 1, 0.6f}},
    {FM(radar_range), {381700.6f, 218071.2f, 381700.6f, 0}},
    {FM(radar_lock_range), {67323.2f, 38461.7f, 67323.2f, 0}},
};
#undef FM

// Indexed by store type; a row's first value is its store kind, and kinds up to AC_STORE_GUN count
// as air weapons. Row 0 is also the fallback in ac_repair_and_rearm.
const ac_store_record STORES[AC_STORE_TYPES] = {
    {AC_STORE_NO_WEAPON, 0, 0, 0, 0, 0, 0, 0},
    {AC_STORE_IR_MISSILE, 195, 91141.5f, 2, 30, 675, 750, 725},
    {AC_STORE_RADAR_MISSILE, 338, 182283, 2, 80, 400, 1000, 680},
    {AC_STORE_IR_MISSILE, 166, 60761, 1, 25, 480, 800, 690},
    {AC_STORE_RADAR_MISSILE, 338, 121522, 2, 60, 100, 400, 600},
    {AC_STORE_AG_MISSILE, 464, 0, 0, 0, 0, 0, 0},
    {AC_STORE_AG_MISSILE, 770, 0, 0, 0, 0, 0, 0},
    {AC_STORE_GUIDED_BOMB, 2052, 0, 0, 0, 0, 0, 0},
    {AC_STORE_BOMB, 510, 60761, 0, 0, 0, 0, 0},
    {AC_STORE_BOMB, 1970, 60761, 0, 0, 0, 0, 0},
    {AC_STORE_BOMB, 490, 60761, 0, 0, 0, 0, 0},
    {AC_STORE_BOMB, 500, 60761, 0, 0, 0, 0, 0},
    {AC_STORE_BOMB, 751, 60761, 0, 0, 0, 0, 0},
    {AC_STORE_GUN, 0.2f, 5000, 0.01f, 2, 2000, 2000, 2000},
    {AC_STORE_GUN, 0.2f, 5000, 0.01f, 2, 2000, 2000, 2000},
    {AC_STORE_NO_WEAPON, 138, 0, 0, 0, 0, 0, 0},
    {AC_STORE_NO_WEAPON, 383, 0, 0, 0, 0, 0, 0},
};

// A line through (x1, y1) and (x2, y2) as a slope and an intercept.
void line(float x1, float y1, float x2, float y2, float& slope, float& intercept) {
    // Example: the class 0 roll rate from 60 at 120 to 230 at 350 gives slope 170/230 ≈ 0.739 and
    // intercept 60 − 0.739 × 120 ≈ −28.7.
    slope = (y2 - y1) / (x2 - x1);
    intercept = y1 - slope * x1;
}

// Builds the slopes, inverses and line coefficients from the class's base values, so it runs only
// after all rows are written.
void derive(ac_flight_model_record& m) {
    // Lift slope per degree on each side of the middle break; for class 0, (1.05 + 1.64)/(15 + 25)
    // = 0.06725 below and (1.51 − 1.05)/10 = 0.046 above.
    m.cl_slope[0] = (m.cl_break[1] - m.cl_break[0]) / (m.aoa_break[1] - m.aoa_break[0]);
    m.cl_slope[1] = (m.cl_break[2] - m.cl_break[1]) / (m.aoa_break[2] - m.aoa_break[1]);
    m.cl_slope_inverse[0] = 1.0f / m.cl_slope[0];
    m.cl_slope_inverse[1] = 1.0f / m.cl_slope[1];
    // A line that is 0 at mach_drag_rise and 1 at mach_drag_peak: with 0.8 and 1 the slope is 5
    // and the intercept −4.
    m.wave_factor_slope = 1.0f / (m.mach_drag_peak - m.mach_drag_rise);
    m.wave_factor_intercept = 1.0f - m.wave_factor_slope * m.mach_drag_peak;
    line(m.freq_mach_low, m.aoa_freq_subsonic, m.freq_mach_high, m.aoa_freq_supersonic, m.aoa_freq_slope,
         m.aoa_freq_intercept);
    line(m.slow_ias, m.slow_roll_rate, m.fast_ias, m.fast_roll_rate, m.roll_rate_ias_slope, m.roll_rate_ias_intercept);
    // Roll rate and roll lag each get a line against indicated airspeed, slow to fast, and one
    // against angle of attack with the fast value at roll_aoa_low and the slow at roll_aoa_high;
    // class 0's rate falls 170 deg/s over 15 degrees, a slope of about −11.3.
    line(m.roll_aoa_low, m.fast_roll_rate, m.roll_aoa_high, m.slow_roll_rate, m.roll_rate_aoa_slope,
         m.roll_rate_aoa_intercept);
    line(m.slow_ias, m.slow_roll_lag, m.fast_ias, m.fast_roll_lag, m.roll_lag_ias_slope, m.roll_lag_ias_intercept);
    line(m.roll_aoa_low, m.fast_roll_lag, m.roll_aoa_high, m.slow_roll_lag, m.roll_lag_aoa_slope,
         m.roll_lag_aoa_intercept);
    line(m.slow_ias, m.slow_sideslip_per_input, m.fast_ias, m.fast_sideslip_per_input, m.sideslip_ias_slope,
         m.sideslip_ias_intercept);
    // For class 0, 294.96 / (1.51 × 300) ≈ 0.651.
    m.stall_factor = 294.96f / (m.cl_break[2] * m.wing_area);
}

// Caches sines and cosines of the starting track heading, flight-path angle and bank, all given in
// degrees.
void store_angles(ac_record& a) {
    a.cos_track_heading = std::cos(a.track_heading * AC_RAD);
    a.sin_track_heading = std::sin(a.track_heading * AC_RAD);
    a.cos_flight_path_angle = std::cos(a.flight_path_angle * AC_RAD);
    a.sin_flight_path_angle = std::sin(a.flight_path_angle * AC_RAD);
    a.cos_bank_angle = std::cos(a.bank_angle * AC_RAD);
    a.sin_bank_angle = std::sin(a.bank_angle * AC_RAD);
}

// The point's fields in file order; speed, position and action are range-checked, the rest need
// only be present and finite.
void read_route_point(ac_file_reader& r, route_point& p) {
    p.speed = r.f32_in(0.0f, MAX_SPEED);
    p.north = r.f64_in(-MAX_DISTANCE, MAX_DISTANCE);
    p.east = r.f64_in(-MAX_DISTANCE, MAX_DISTANCE);
    p.down = r.f32_in(-MAX_ALTITUDE, MAX_ALTITUDE);
    p.action = static_cast<uint8_t>(r.i32_in(0, MAX_ACTION_IN_FILE));
    p.dwell_flag = static_cast<uint8_t>(r.i32());
    p.dwell_time = r.f32();
    p.entity = r.i32();
    p.param1 = r.f32();
    p.param2 = r.f32();
    p.param3 = r.f32();
}

// One aircraft of the file into record index k.
void read_aircraft(ac_file_reader& r, int k) {
    // ac_select runs before this aircraft's entity id and class are read, so both are set again
    // below once known.
    ac_select(k);
    ac_record& a = ac_records[k];
    auto& w = world_tables;

    // Entity ids run from 1 to AC_MAX_AIRCRAFT; an id already in ac_index_table ends the program,
    // so each id is used once.
    int32_t id = r.i32_in(1, AC_MAX_AIRCRAFT);
    if (ac_index_table[id] != -1) r.bad();
    ac_list.entity[k] = id;
    ac_index_table[id] = k;
    ac_current_entity = id;
    w.entity_class[id] = ENTITY_AIRCRAFT;
    w.entity_state[id] = 1;
    // A field read past and not kept.
    r.i32();
    int32_t vm_id = r.i32_in(0, VM_IDS - 1);
    w.entity_vm_id[id] = vm_id;
    vm_used_flags[vm_id] = 1;
    int32_t cls = r.i32_in(0, AC_CLASSES - 1);
    ac_class_table[k] = static_cast<uint8_t>(cls);
    ac_current_class = cls;
    const ac_flight_model_record& m = ac_flight_model_table[cls];
    w.entity_side[id] = static_cast<uint8_t>(r.i32());
    a.free_engage = static_cast<uint8_t>(r.i32());
    a.kill_threshold = r.f32();

    uint8_t airborne = static_cast<uint8_t>(r.i32());
    // The airborne flag goes into the record, its previous value and the shared table together, so
    // the first step sees no takeoff or landing change.
    a.airborne = a.prev_airborne = ac_airborne_table[k] = airborne;
    if (!airborne) {
        // A ground start sits on its wheels with gear down, brakes on and nose-wheel steering
        // engaged.
        a.gear_down = a.wheel_brakes = a.nose_steering = 1;
        a.nose_wheel_contact = a.left_wheel_contact = a.right_wheel_contact = 1;
        ac_gear_down_table[k] = 1;
    }
    a.true_airspeed = a.speed_command = r.f32_in(0.0f, MAX_SPEED);
    a.altitude = r.f32_in(-MAX_ALTITUDE, MAX_ALTITUDE);
    a.down = -a.altitude;
    a.north = r.f64_in(-MAX_DISTANCE, MAX_DISTANCE);
    a.east = r.f64_in(-MAX_DISTANCE, MAX_DISTANCE);
    a.ground_elevation = terrain_ground_height(a.north, a.east);
    if (!airborne) {
        // A ground start ignores the file's altitude: ground at 1200 ft and a gear height of 7 ft
        // put it at 1207 ft, down −1207.
        a.altitude = a.ground_elevation + vm_record_of_slot(id).gear_height;
        a.down = -a.altitude;
    }
    ac_height_above_ground_table[k] = a.altitude - a.ground_elevation;
    w.entity_position[id] = {a.north, a.east, a.down};

    a.track_heading = r.f32();
    a.flight_path_angle = r.f32();
    a.bank_angle = r.f32();
    // The world slot takes the attitude in radians while the record keeps degrees.
    w.entity_attitude[id][0] = a.track_heading * AC_RAD;
    w.entity_attitude[id][1] = a.flight_path_angle * AC_RAD;
    w.entity_attitude[id][2] = a.bank_angle * AC_RAD;
    store_angles(a);
    ac_quaternion_from_angles(a.track_heading, a.flight_path_angle, a.bank_angle, a.path_quaternion);
    // The previous quaternion starts equal to the current one so the first step sees no turn.
    std::memcpy(a.prev_path_quaternion, a.path_quaternion, sizeof a.path_quaternion);

    a.station_count = r.i32_in(0, AC_STATIONS);
    a.gross_weight = m.empty_weight;
    // Gross weight builds up as empty weight plus each station's quantity times its store weight;
    // fuel is added once the tanks are counted.
    for (int s = 0; s < a.station_count; ++s) {
        ac_station& st = a.stations[s];
        st.store_type = static_cast<uint8_t>(r.i32_in(0, AC_STORE_TYPES - 1));
        st.quantity = r.i32_in(0, INT32_MAX);
        a.loadout_copy[s] = st;
        const ac_store_record& store = ac_store_table[st.store_type];
        a.gross_weight += static_cast<float>(st.quantity) * store.store_weight;
        st.max_launch_range = store.store_max_range;
        // no_air_weapon keeps the reset value of 1 unless a station holds an air weapon with a
        // quantity.
        if (store.store_kind <= AC_STORE_GUN && st.quantity > 0) a.no_air_weapon = 0;
        if (st.store_type == AC_STORE_ECM_POD) a.has_ecm_pod = 1;
        // A store with a visual model marks that model as used.
        if (int32_t vm = ac_store_vm_id(st.store_type); vm != 0) vm_used_flags[vm] = 1;
    }
    a.chaff = a.initial_chaff = r.i32_in(0, INT32_MAX);
    a.flares = a.initial_flares = r.i32_in(0, INT32_MAX);
    a.has_radar = static_cast<uint8_t>(r.i32());
    a.fuel = a.initial_fuel = r.f32_in(0.0f, MAX_ALTITUDE);
    for (int s = 0; s < a.station_count; ++s)
        if (a.stations[s].store_type == AC_STORE_FUEL_TANK) a.fuel += m.tank_fuel;
    a.gross_weight += a.fuel;
    a.start_time = r.f32();

    a.route_count = r.i32_in(0, AC_ROUTE_POINTS);
    for (int i = 0; i < a.route_count; ++i) {
        read_route_point(r, a.route[i]);
        // A formation point led by entity 0 marks this aircraft as a wingman in ac_wingman_table.
        if (a.route[i].action == AC_TACTICAL_FORMATION && a.route[i].entity == 0) ac_wingman_table[k] = 1;
    }
    a.target_count = r.i32_in(0, AC_TARGETS);
    for (int i = 0; i < a.target_count; ++i) {
        a.targets[i].entity = r.i32();
        // A target entity of 0 is recorded as the ownship's entry; with several such entries the
        // last one wins.
        if (a.targets[i].entity == 0) a.ownship_entry = i;
    }
}

// The flight-path and body matrices and the velocity of the settled starting condition, so
// the first frame's sensors and integration start from the aircraft's real attitude.
void set_start_motion(ac_record& a) {
    float* p = a.path_matrix;
    ac_path_matrix_from_quaternion(a.path_quaternion, p);
    // Velocity is the true airspeed along the path matrix's first column; a ground start gets no
    // vertical speed, and the previous velocities match so the first frame sees no acceleration.
    a.vel_north = a.prev_vel_north = a.true_airspeed * p[0];
    a.vel_east = a.prev_vel_east = a.true_airspeed * p[1];
    a.vel_down = a.prev_vel_down = a.airborne ? a.true_airspeed * p[2] : 0.0f;
    a.heading = a.track_heading;
    a.roll = a.bank_angle;
    // The per-aircraft attitude table takes the path matrix element by element before the body
    // axes and the world slot are filled.
    for (int e = 0; e < 9; ++e) ac_attitude_matrix_table[e][ac_current_index] = p[e];
    ac_body_axes();
    ac_copy_to_world();
}

}  // namespace

int32_t ac_store_vm_id(int store_type) {
    // Types 1 to 12 map to models 200 to 211, so type 3 gives 202; a type with no model gives 0,
    // which read_aircraft skips.
    if (store_type >= 1 && store_type <= 12) return 199 + store_type;
    if (store_type == AC_STORE_ECM_POD) return 214;
    if (store_type == AC_STORE_FUEL_TANK) return 215;
    return 0;
}

void ac_build_tables() {
    // Each class record is zeroed, given its FM_ROWS values and derived; the store table is a
    // plain copy. This runs before the mission file is read, which takes empty and store weights
    // from these tables.
    for (int c = 0; c < AC_CLASSES; ++c) {
        ac_flight_model_record& m = ac_flight_model_table[c];
        m = {};
        for (const fm_row& row : FM_ROWS) {
            float v = row.v[c];
            std::memcpy(reinterpret_cast<char*>(&m) + row.offset, &v, sizeof v);
        }
        derive(m);
    }
    std::memcpy(ac_store_table, STORES, sizeof STORES);
}

void ac_reset_record(ac_record& a) {
    // Zeroes the record, then sets -1 for every "none" index and every unset time, 1 for health
    // and the cosines of zero angles, no air weapon and no ground floor.
    std::memset(&a, 0, sizeof a);
    a.ownship_entry = a.target = a.previous_target = a.attack_slot = a.last_engaged_target = -1;
    a.selected_station = -1;
    for (ac_target_entry& t : a.targets) {
        t.entity = -1;
        t.lock_time = t.memory_until = t.jam_reset_time = t.seen_chaff_time = -1.0f;
    }
    for (route_point& p : a.route) p.entity = -1;
    a.leg_end_time = a.respawn_time = -1.0f;
    a.ir_lock_range = a.next_shot_time = a.burst_end_time = -1.0f;
    a.ecm_start_time = a.ecm_end_time = a.next_chaff_time = a.next_flare_time = -1.0f;
    a.break_end_time = -1.0f;
    a.health = a.target_aspect_cos = a.target_off_nose_cos = a.available_load_factor = 1.0f;
    a.cos_aoa = a.cos_sideslip = 1.0f;
    a.cos_track_heading = a.cos_flight_path_angle = a.cos_bank_angle = 1.0f;
    a.no_air_weapon = 1;
    a.ground_floor = AC_NO_FLOOR;
    a.target_entry = 0;
}

void ac_reset_state() {
    // ac_index_table at -1 is what read_aircraft's duplicate-id check relies on, so this reset
    // precedes every file read.
    for (int32_t& e : ac_index_table) e = -1;
    ac_current_index = ac_current_entity = ac_current_class = 0;
    ac_frame_dt = ac_frame_half_dt = ac_dt = ac_half_dt = 0.0f;
    for (ac_record& a : ac_records) ac_reset_record(a);
    for (int k = 0; k < AC_MAX_AIRCRAFT; ++k) ac_gun_reset(k);
    auto& w = world_tables;
    // Only world slots 1 to AC_MAX_AIRCRAFT are cleared, the same range read_aircraft accepts as
    // entity ids.
    for (int id = 1; id <= AC_MAX_AIRCRAFT; ++id) {
        w.entity_vm_id[id] = 0;
        w.entity_class[id] = w.entity_side[id] = w.entity_state[id] = 0;
        w.entity_position[id] = {0.0, 0.0, 0.0f};
        for (int i = 0; i < 3; ++i) w.entity_velocity[id][i] = w.entity_attitude[id][i] = 0.0f;
    }
    std::memset(&ac_shared_block, 0, sizeof ac_shared_block);
    for (int32_t& e : ac_list.entity) e = -1;
    for (int32_t& t : ac_current_target_table) t = -1;
    for (float& t : ac_last_chaff_time_table) t = -1.0f;
    for (auto& base : air_base_table.bases)
        for (auto& runway : base.runways) runway.cos_heading = 1.0f;
}

void ac_read_mission_file(const char* name) {
    std::string resolved = file_display_name(name);
    std::vector<uint8_t> image = ac_file_bytes(name, "AC", "Could not open aircraft mission file");

    ac_file_reader r{image.data(), image.size(), 0, resolved, "Bad aircraft mission file"};
    // ac_list.count grows before each record is read, so it always includes the record being
    // filled.
    int32_t count = r.i32_in(0, AC_MAX_AIRCRAFT);
    for (int k = 0; k < count; ++k) {
        ac_list.count = k + 1;
        read_aircraft(r, k);
    }
}

void ac_settle(int passes) {
    // The air is computed once, since the position is not integrated while settling; controls,
    // forces and attitude response then repeat at the current sub-step, with no fuel burn or
    // ground contact.
    ac_atmosphere();
    for (int i = 0; i < passes; ++i) {
        ac_control_gains();
        ac_attitude_commands();
        ac_lift();
        ac_drag();
        ac_engine_state();
        ac_attitude_response();
    }
}

void ac_settle_all() {
    for (int k = 0; k < ac_list.count; ++k) {
        ac_select(k);
        // Each aircraft in turn becomes current with a 0.05 s sub-step and a 0.025 s half step;
        // its start motion then comes from the settled attitude.
        ac_frame_dt = ac_dt = SETTLING_STEP;
        ac_frame_half_dt = ac_half_dt = SETTLING_STEP * 0.5f;
        ac_settle(SETTLING_PASSES);
        set_start_motion(ac_current());
    }
}

// New mission: the tables, the aircraft of the mission, the air bases, the settled start.
void ac_init() {
    // Order matters: tables before the file reads, the reset before reading so duplicate ids are
    // caught, both files before the reference check, and settling last on the checked aircraft.
    ac_build_tables();
    ac_reset_state();
    std::string aircraft = mission_file_reader("AC").file_name(MISSION_AIRCRAFT_FILE);
    ac_read_mission_file(aircraft.c_str());
    std::string bases = mission_file_reader("AC").file_name(MISSION_AIR_BASE_FILE);
    ac_read_air_base_file(bases.c_str());
    if (!ac_references_sound()) {
        // Aircraft that land at bases of an air base file that holds none: the report keeps its
        // words, and its line names the air base file.
        const std::string message = "FILE IO ERROR [AC]. Bad aircraft mission file, " + file_display_name(aircraft.c_str());
        // With no air bases loaded the error also names the air base file; the fatal error then
        // follows for every failed check.
        if (air_base_table.count == 0) raise_error_code(message.c_str(), file_display_name(bases.c_str()).c_str(), ERR_NONE);
        raise_fatal(message.c_str());
    }
    ac_settle_all();
}
