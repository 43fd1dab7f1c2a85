// The computer-flown aircraft's records: their saved records, the tables other modules read, the
// air bases of the theater, the built-in aircraft and store tables, and the codes others send.
// The aircraft module (forces/ac.h) is their only writer.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int AC_MAX_AIRCRAFT = 10;    // entity ids 1 to 10
constexpr int AC_STATIONS = 5;
constexpr int AC_ROUTE_POINTS = 10;
constexpr int AC_TARGETS = 10;
constexpr int AC_LANDING_POINTS = 9;
constexpr int AC_CLASSES = 4;          // flight-model classes 0 to 3
constexpr int AC_STORE_TYPES = 17;     // store types 0 to 16
constexpr int AC_INDEX_ENTRIES = AC_MAX_AIRCRAFT + 1;

constexpr int AIR_BASES_MAX = 20;
constexpr int RUNWAYS_MAX = 4;
constexpr int AIR_BASE_NAME_SIZE = 10;

// Messages the module handles.
constexpr uint32_t AC_MSG_HIT = 1;
constexpr uint32_t AC_MSG_COLLISION = 2;
constexpr uint32_t AC_MSG_WINGMAN_ENGAGE = 3;
constexpr uint32_t AC_MSG_WINGMAN_REJOIN = 4;

// Codes the module posts to the scorekeeper, and the sound a wreck makes on impact.
constexpr int32_t AO_SOUND_WRECK_IMPACT = 200;
constexpr uint32_t SKP_MSG_SHOT_RESULT = 2;
constexpr uint32_t SKP_MSG_AIRCRAFT_KILL = 6;

// Tactical modes, control modes and the ends of a tactical leg.
enum ac_control_mode : uint8_t { AC_CONTROL_WAIT = 0, AC_CONTROL_ROUTE = 1, AC_CONTROL_TACTICAL = 2 };
enum ac_tactical_mode : uint8_t {
    AC_TACTICAL_NONE = 0,
    AC_TACTICAL_HOLD = 1,
    AC_TACTICAL_FORMATION = 2,
    AC_TACTICAL_PATROL = 3,
    AC_TACTICAL_ATTACK = 4,
    AC_TACTICAL_LANDING = 5,
    AC_TACTICAL_AIR_COMBAT = 6,
    AC_TACTICAL_FALLING = 7,
};
enum ac_tactical_exit : uint8_t { AC_EXIT_NONE = 0, AC_EXIT_ROUTE = 1, AC_EXIT_LEAVE = 2, AC_EXIT_FORMATION = 3 };
// Target contact levels.
enum ac_contact : uint8_t {
    AC_CONTACT_NONE = 0,
    AC_CONTACT_SEEN = 1,
    AC_CONTACT_EMISSIONS = 2,
    AC_CONTACT_LOCK = 3,
    AC_CONTACT_SOLUTION = 4,
    AC_CONTACT_REMEMBERED = 5,
};
// Store kinds of `ac_store_table`.
enum ac_store_kind : uint8_t {
    AC_STORE_IR_MISSILE = 0,
    AC_STORE_RADAR_MISSILE = 1,
    AC_STORE_GUN = 2,
    AC_STORE_BOMB = 3,
    AC_STORE_GUIDED_BOMB = 4,
    AC_STORE_AG_MISSILE = 5,
    AC_STORE_NO_WEAPON = 6,
};
constexpr int AC_STORE_ECM_POD = 15;
constexpr int AC_STORE_FUEL_TANK = 16;

// The saved images are raw: doubles on 4-byte boundaries, every structure padded to 4.
#pragma pack(push, 4)

struct ac_point {
    double north;
    double east;
    float down;
};
using ac_approach_point = ac_point;

struct runway_record {
    char name[AIR_BASE_NAME_SIZE];
    char second_name[AIR_BASE_NAME_SIZE];
    double north;   // the threshold
    double east;
    float down;
    float heading;   // degrees
    float runway_length;
    float runway_width;
    float taxi_along;
    float taxi_across;
    uint8_t runway_ils;
    float sin_heading;
    float cos_heading;
    ac_approach_point approach_far;
    ac_approach_point approach_near;
};

struct air_base_record {
    char name[AIR_BASE_NAME_SIZE];
    uint8_t air_base_side;
    double north;
    double east;
    float down;
    int32_t runway_count;
    runway_record runways[RUNWAYS_MAX];
};

struct air_base_table_record {
    int32_t count;
    air_base_record bases[AIR_BASES_MAX];
};

struct ac_station {
    uint8_t store_type;
    int32_t quantity;          // rounds for a gun
    float min_launch_range;    // ft
    float max_launch_range;
};

struct route_point {
    float speed;   // ft/s
    double north;
    double east;
    float down;    // for an attack run, a height relative to the target
    uint8_t action;
    uint8_t dwell_flag;
    float dwell_time;
    int32_t entity;   // formation leader, attack target, or air base of a landing
    float param1;
    float param2;
    float param3;
};

struct ac_target_entry {
    int32_t entity;   // -1 when empty
    uint8_t contact;
    float lock_time;
    float memory_until;
    float contact_time;
    int32_t jam_count;
    float jam_reset_time;
    float seen_chaff_time;
    uint8_t engaged;
};

struct ac_record {
    // Stores and fuel.
    int32_t station_count;
    ac_station stations[AC_STATIONS];
    int32_t chaff;
    int32_t flares;
    uint8_t has_radar;
    uint8_t has_ecm_pod;
    float gross_weight;
    float fuel;
    ac_station loadout_copy[AC_STATIONS];
    int32_t initial_chaff;
    int32_t initial_flares;
    float initial_fuel;

    // Route.
    float start_time;
    int32_t route_count;
    int32_t route_index;
    route_point route[AC_ROUTE_POINTS];

    // Targets.
    int32_t target_count;
    ac_target_entry targets[AC_TARGETS];
    int32_t ownship_entry;

    // Decision state.
    uint8_t control_mode;
    uint8_t combat_phase;
    uint8_t tactical_mode;
    uint8_t tactical_exit;
    float leg_end_time;
    uint8_t leg_done;
    uint8_t alternate_point;
    int32_t landing_phase;
    uint8_t point_reached;
    uint8_t route_completed;
    ac_point landing_points[AC_LANDING_POINTS];

    // Damage and respawn.
    float kill_threshold;
    float health;
    float respawn_time;

    // Current target.
    uint8_t target_kind;   // 0 none, 1 airborne air target, 2 surface target
    int32_t target;
    int32_t target_entry;
    ac_point target_offset;
    ac_point gun_aim_offset;
    float target_range;
    float target_horizontal_range;
    float target_speed;
    float target_aspect_cos;
    float target_aspect_sin;
    float target_off_nose_cos;
    int32_t previous_target;
    float close_combat_time;
    uint8_t target_turning;
    int32_t attack_slot;
    int32_t last_engaged_target;

    // Engagement and weapons.
    uint8_t free_engage;
    uint8_t no_air_weapon;
    uint8_t weapon_away;
    uint8_t gun_firing;
    uint8_t selected_store;
    int32_t selected_station;
    float ir_lock_range;
    float next_shot_time;
    float burst_end_time;
    uint8_t ecm_will_jam;
    float ecm_start_time;
    float ecm_end_time;
    float next_chaff_time;
    float next_flare_time;
    uint8_t thrust_limited;

    // Air-combat manoeuvre state.
    uint8_t climb_out;
    float break_end_time;
    float break_bank;
    float low_time;

    // Flight state.
    uint8_t airborne;
    uint8_t prev_airborne;
    float roll_input;
    float pitch_input;
    float yaw_input;
    float steer_input;
    float speed_command;
    float throttle;
    uint8_t speed_brake;
    uint8_t gear_down;
    uint8_t wheel_brakes;
    uint8_t nose_steering;
    uint8_t hold_vertical;
    uint8_t nose_wheel_contact;
    uint8_t left_wheel_contact;
    uint8_t right_wheel_contact;
    float ground_floor;
    float ground_friction;
    float ground_elevation;
    uint8_t near_ground;
    float altitude;
    float density_ratio;
    float available_load_factor;
    float mach;
    float qS;
    float corner_speed;        // kn indicated
    float corner_speed_true;   // ft/s
    float ias_knots;
    float speed_of_sound;
    float stall_speed;         // kn indicated
    float true_airspeed;
    float lift_coefficient;
    float path_rate_from_lift;   // rad/s
    float path_rate_slope;       // per radian of angle of attack
    float gear_lift_increment;
    float thrust;
    float thrust_over_weight;
    float drag_over_weight;
    float aoa_frequency;
    float aoa_damping_ratio;
    float aoa_command;
    float aoa_rate;
    float trim_aoa;
    float aoa;
    float cos_aoa;
    float sin_aoa;
    float prev_aoa_accel;
    float prev_aoa_rate;
    float prev_aoa;
    float roll_rate_command;
    float roll_lag;
    float max_roll_rate;
    float sideslip_frequency;
    float sideslip_damping_ratio;
    float sideslip_command;
    float sideslip_rate;
    float sideslip;
    float cos_sideslip;
    float sin_sideslip;
    float prev_sideslip_accel;
    float prev_sideslip_rate;
    float prev_sideslip;
    float fuel_flow;
    float gear_position;
    float speed_brake_position;
    float pitch_accel;
    float roll_accel;
    float prev_roll_accel;
    float yaw_accel;
    float pitch_rate;
    float path_pitch_rate;
    float roll_rate;
    float roll_rate_copy;
    float prev_roll_rate;
    float sideslip_yaw_rate;
    float path_yaw_rate;
    float track_heading;   // degrees
    float heading;
    float cos_track_heading;
    float sin_track_heading;
    float flight_path_angle;
    float pitch;
    float cos_flight_path_angle;
    float sin_flight_path_angle;
    float bank_angle;
    float roll;
    float cos_bank_angle;
    float sin_bank_angle;
    float prev_speed_rate;
    float lateral_load_factor;
    float lift_load_factor;
    float load_factor;
    double north;
    double east;
    float down;
    float vel_north;
    float vel_east;
    float vel_down;
    float prev_vel_north;
    float prev_vel_east;
    float prev_vel_down;
    float path_quaternion[4];   // w, x, y, z
    float prev_path_quaternion[4];
    float prev_quaternion_rate[4];
    float body_matrix[9];   // column by column: nose, right wing, body down
    float path_matrix[9];   // column by column: velocity direction first
};

struct ac_list_record {
    int32_t count;
    int32_t entity[AC_MAX_AIRCRAFT];   // mission-file order: record index i belongs to entity[i]
};

struct ac_shared_block_record {
    ac_list_record ac_list;
    uint8_t ac_class_table[AC_MAX_AIRCRAFT];
    uint8_t ac_damaged_table[AC_MAX_AIRCRAFT];
    uint8_t ac_gear_down_table[AC_MAX_AIRCRAFT];
    uint8_t ac_engine_state_table[AC_MAX_AIRCRAFT];
    uint8_t ac_airborne_table[AC_MAX_AIRCRAFT];
    float ac_world_accel_table[AC_MAX_AIRCRAFT][3];   // ft/s^2 north, east, down, without gravity
    float ac_height_above_ground_table[AC_MAX_AIRCRAFT];
    float ac_attitude_matrix_table[9][AC_MAX_AIRCRAFT];   // the flight-path matrix, element by element
    float ac_body_axes_table[9][AC_MAX_AIRCRAFT];         // the body matrix; the first three the nose
    float ac_max_load_factor_table[AC_MAX_AIRCRAFT];
    int32_t ac_current_target_table[AC_MAX_AIRCRAFT];
    float ac_last_chaff_time_table[AC_MAX_AIRCRAFT];
    uint8_t ac_emitter_state_table[AC_MAX_AIRCRAFT];
    uint8_t ac_ecm_on_table[AC_MAX_AIRCRAFT];
    uint8_t ac_wingman_table[AC_MAX_AIRCRAFT];
    air_base_table_record air_base_table;
};

// The payload of a hit, the same for the aircraft, the surface entities and the ownship.
struct hit_message {
    int32_t entity_hit;
    int32_t aimed_at;
    int32_t shooter;      // 0 the ownship
    uint8_t hit_kind;     // 1 damage by fraction; 0 or 2 destruction by probability
    int32_t weapon_entity;
    float value;
    uint8_t cause_code;
    float flight_time;
    float miss_distance;
};

// The shot result the scorekeeper receives.
struct ac_shot_result {
    uint8_t result;
    int32_t weapon_entity;
    int32_t cause_code;
    float value;
    float flight_time;
    float miss_distance;
};

#pragma pack(pop)

static_assert(sizeof(runway_record) == 112);
static_assert(sizeof(air_base_record) == 484);
static_assert(sizeof(air_base_table_record) == 9684);
static_assert(sizeof(ac_station) == 16);
static_assert(sizeof(route_point) == 48);
static_assert(sizeof(ac_target_entry) == 36);
static_assert(sizeof(ac_record) == 1928);
static_assert(offsetof(ac_record, flight_path_angle) == 1716);
static_assert(offsetof(ac_record, north) == 1764);
static_assert(sizeof(ac_shared_block_record) == 10812);
static_assert(offsetof(ac_shared_block_record, air_base_table) == 1128);
static_assert(sizeof(hit_message) == 36);
static_assert(sizeof(ac_shot_result) == 24);

// The module's saved state: the shared block, the ten records and the index of entity ids.
extern ac_shared_block_record ac_shared_block;
extern ac_record ac_records[AC_MAX_AIRCRAFT];
extern int32_t ac_index_table[AC_INDEX_ENTRIES];   // record index of entity ids 0 to 10, -1 none
static_assert(sizeof ac_index_table == 44);

// The shared block's tables by their own names.
inline ac_list_record& ac_list = ac_shared_block.ac_list;
inline auto& ac_class_table = ac_shared_block.ac_class_table;
inline auto& ac_damaged_table = ac_shared_block.ac_damaged_table;
inline auto& ac_gear_down_table = ac_shared_block.ac_gear_down_table;
inline auto& ac_engine_state_table = ac_shared_block.ac_engine_state_table;
inline auto& ac_airborne_table = ac_shared_block.ac_airborne_table;
inline auto& ac_world_accel_table = ac_shared_block.ac_world_accel_table;
inline auto& ac_height_above_ground_table = ac_shared_block.ac_height_above_ground_table;
inline auto& ac_attitude_matrix_table = ac_shared_block.ac_attitude_matrix_table;
inline auto& ac_body_axes_table = ac_shared_block.ac_body_axes_table;
inline auto& ac_max_load_factor_table = ac_shared_block.ac_max_load_factor_table;
inline auto& ac_current_target_table = ac_shared_block.ac_current_target_table;
inline auto& ac_last_chaff_time_table = ac_shared_block.ac_last_chaff_time_table;
inline auto& ac_emitter_state_table = ac_shared_block.ac_emitter_state_table;
inline auto& ac_ecm_on_table = ac_shared_block.ac_ecm_on_table;
inline auto& ac_wingman_table = ac_shared_block.ac_wingman_table;
inline air_base_table_record& air_base_table = ac_shared_block.air_base_table;

// One flight-model class: the built-in values, then the terms derived from them.
struct ac_flight_model_record {
    float wing_area, empty_weight, tank_fuel;
    float aoa_break[3], cl_break[3];
    float side_force_slope;
    float drag_poly[6];
    float wave_drag, mach_drag_rise, mach_drag_peak, supersonic_drag_slope;
    float idle_thrust, military_thrust, afterburner_thrust, thrust_mach_factor;
    float idle_fuel_flow, military_fuel_flow[2], afterburner_fuel_flow[2];
    float aoa_per_input, max_aoa_command, min_aoa_command, max_trim_aoa;
    float g_per_input, g_limit, negative_g_limit;
    float max_mach_sea_level, max_mach, max_mach_per_ft;
    float max_route_aoa, max_turn_g, max_climb_sine;
    float yaw_per_heading_error, turn_g_per_degree, path_gain, path_damping, climb_rate_gain, steer_gain, roll_gain,
        speed_gain;
    float fast_roll_rate, slow_roll_rate, fast_roll_lag, slow_roll_lag;
    float aoa_freq_subsonic, aoa_freq_supersonic, min_aoa_freq, max_aoa_freq, aoa_damping;
    float sideslip_freq, sideslip_damping, fast_sideslip_per_input, slow_sideslip_per_input;
    float freq_mach_low, freq_mach_high;
    float fast_ias, slow_ias, blend_band, roll_aoa_low, roll_aoa_high, low_speed_aoa_limit;
    float gear_lift, gear_drag, gear_rate, speed_brake_drag, speed_brake_rate;
    float rolling_friction, rolling_friction_gear_up, brake_friction, nose_steer_rate;
    // Derived: each line a slope and an intercept through the two points it joins.
    float cl_slope[2], cl_slope_inverse[2];
    float wave_factor_slope, wave_factor_intercept;
    float aoa_freq_slope, aoa_freq_intercept;
    float roll_rate_ias_slope, roll_rate_ias_intercept;
    float roll_rate_aoa_slope, roll_rate_aoa_intercept;
    float roll_lag_ias_slope, roll_lag_ias_intercept;
    float roll_lag_aoa_slope, roll_lag_aoa_intercept;
    float sideslip_ias_slope, sideslip_ias_intercept;
    float stall_factor;
    float radar_signature, ir_signature, radar_range, radar_lock_range;
};

struct ac_store_record {
    uint8_t store_kind;
    float store_weight;   // lb; per round for guns
    float store_max_range;
    float min_range_time;
    float max_flight_time;
    float speed_low;
    float speed_high;
    float min_range_speed;
};

// Built at every init; not saved.
extern ac_flight_model_record ac_flight_model_table[AC_CLASSES];
extern ac_store_record ac_store_table[AC_STORE_TYPES];
