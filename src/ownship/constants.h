// The aircraft's fixed figures: mass, lift, drag, engine, limits, schedules and store tables.
#pragma once

#include <array>
#include <cstdint>

constexpr int STORE_TYPE_COUNT = 14;

// Store types.
enum store_type : int {
    STORE_NONE = 0,
    STORE_AIM_9 = 1,
    STORE_AIM_120 = 2,
    STORE_AGM_65 = 3,
    STORE_AGM_88 = 4,
    STORE_GBU_10 = 5,
    STORE_MK_82 = 6,
    STORE_MK_84 = 7,
    STORE_MK_20 = 8,
    STORE_CBU_72 = 9,
    STORE_B_61 = 10,
    STORE_M61A1 = 11,
    STORE_ECM_POD = 12,
    STORE_FUEL = 13,
};

struct store_type_row {
    int32_t code;   // the store's visual-model id
    float weight;   // pounds (per round for the gun)
    float drag;     // added to the drag coefficient per store carried
};

struct release_envelope_row {
    float mach_max;
    float altitude_max;
    float pitch_max;
    float pitch_min;
    float roll_max;
    float load_max;
    float load_min;
};

// A straight line between two breakpoints, held constant outside them.
struct os_schedule {
    float x0, y0, x1, y1;
    float slope, offset;
    float at(float x) const;
};

struct aircraft_constants_block {
    float wing_area;
    float empty_weight;
    float tank_fuel;

    float lift_alpha[3];   // breakpoints of the lift curve, degrees
    float lift_cl[3];
    float lift_slope[2];   // per degree
    float inverse_lift_slope[2];
    float side_force_slope;

    float zero_lift_drag;
    float polar[5];   // coefficients of c, c^2 ... c^5
    float mach_drag_rise;
    float mach_rise_start, mach_rise_end;
    float supersonic_drag_slope;

    float idle_thrust;
    float dry_thrust;
    float afterburner_thrust;
    float thrust_mach_factor;
    float idle_flow_factor;
    float dry_flow_mach, dry_flow_density;
    float afterburner_flow_mach, afterburner_flow_density;
    float spool_time_constant;
    float spool_up_limit[3];     // power below 1, 1 to 2, 2 and above
    float spool_down_limit[3];   // power 2 and above, 1 to 2, below 1

    float alpha_per_pitch;
    float alpha_max, alpha_max_deep_stall, alpha_min;
    float alpha_trim_max;
    float load_per_pitch;
    float load_max, load_min;
    float mach_limit_sea_level, mach_limit_per_ft, mach_limit_max;

    float ap_roll_gain, ap_pitch_gain, ap_sideslip_gain, ap_load_per_degree;

    os_schedule roll_rate_by_speed, roll_rate_by_alpha;
    os_schedule roll_time_by_speed, roll_time_by_alpha;
    float sideslip_coupling, sideslip_rate_coupling;
    os_schedule pitch_stiffness_by_mach;
    float pitch_freq_min, pitch_freq_max;
    float pitch_damping;
    float sideslip_freq, sideslip_damping;
    os_schedule sideslip_limit_by_speed;
    float corner_blend_band;

    float flap_time_constant;
    float flap_lift, flap_drag;
    os_schedule flap_by_speed;
    float speed_brake_time_constant;
    float speed_brake_drag;
    os_schedule speed_brake_by_speed;

    float rolling_drag;
    float brake_drag;
    float nose_steering_rate;

    float stall_factor_gear_up;     // turns weight into the stall speed squared
    float stall_factor_gear_down;
};

extern aircraft_constants_block aircraft_constants;
extern const std::array<store_type_row, STORE_TYPE_COUNT> store_type_table;
extern const std::array<release_envelope_row, STORE_TYPE_COUNT> release_envelope_table;
extern const std::array<int32_t, 9> station_search_order;
extern const std::array<uint8_t, 4> aa_store_cycle;
extern const std::array<uint8_t, 10> ag_store_cycle;

// Writes every figure and the values derived from them.
void os_set_constants();

// The lift coefficient at an angle of attack (degrees), without the flaps.
float os_lift_coefficient(float alpha);
// The angle of attack (degrees) that gives a lift coefficient.
float os_alpha_for_lift(float cl);

bool os_valid_store_type(int type);
