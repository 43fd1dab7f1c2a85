// The ownship's private block: the flight state and the working state of its systems.
#pragma once

#include "sim/bkp.h"
#include "sim/os_public.h"

#include <cstdint>

constexpr int OS_STORE_TYPES = 14;
// The save section's size is fixed: the spare bytes shrink as later state takes its place.
constexpr int SPARE_BYTES = 232;

// The flight model's state. Angles and angular rates in degrees, speeds in ft/s, weights and
// forces in pounds; "prev" fields are the previous sub-step's values for the trapezoid rule.
struct os_flight_state {
    float frame_time;
    float half_frame_time;
    float step_dt;
    float half_step_dt;
    uint8_t alive;
    uint8_t airborne;
    uint8_t was_airborne;
    uint8_t speed_brake_switch;
    float gross_weight;
    float fuel;
    float external_fuel;
    uint8_t deep_stall;
    uint8_t alpha_osc_rising, beta_osc_rising;
    float alpha_osc, beta_osc;
    int32_t recovery_count;
    uint8_t recovery_phase;
    float roll_cmd, pitch_cmd, sideslip_cmd, throttle_cmd;
    float rollout_target, rollout_timer, touchdown_bank;
    uint8_t altitude_hold;
    uint8_t gear_handle_down;
    uint8_t nose_contact, left_contact, right_contact;
    uint8_t nose_steering;
    uint8_t wheel_brakes;
    uint8_t on_runway;
    float terrain_height;
    float contact_altitude;
    float ground_drag;
    int32_t wheels_in_contact, prev_wheels_in_contact;
    float gear_transit_end;
    float altitude;
    float density_ratio;
    float mach;
    float qs;
    float corner_speed;
    float equivalent_airspeed;
    float speed_of_sound;
    float stall_speed;
    float true_airspeed;
    float lift_coeff_wind;
    float lift_path_rate;
    float lift_path_slope;
    float flap_lift;
    float thrust, thrust_to_weight;
    float stores_drag;
    float drag_coeff, drag_to_weight;
    float alpha_freq, alpha_damping;
    float alpha_cmd;
    float alpha_rate;
    float alpha_1g;
    float alpha;
    float cos_alpha, sin_alpha;
    float alpha_shown;
    float prev_alpha_acc, prev_alpha_rate, prev_alpha;
    float roll_rate_cmd, roll_time_const, max_roll_rate;
    float full_load_inertia, stores_inertia;
    float beta_freq, beta_damping;
    float beta_cmd;
    float beta_rate;
    float beta;
    float cos_beta, sin_beta;
    float prev_beta_acc, prev_beta_rate, prev_beta;
    float rpm_fraction, fuel_flow, fuel_leak, engine_power, prev_spool_rate;
    float speed_brake_pos, prev_speed_brake_rate;
    float flap_pos, prev_flap_pos, prev_flap_rate;
    float pitch_acc;
    float roll_acc, prev_roll_acc;
    float yaw_acc;
    float pitch_rate;
    float path_pitch_rate;
    float roll_rate;
    float path_roll_rate;
    float prev_roll_rate;
    float yaw_rate;
    float path_yaw_rate;
    float track_heading, cos_track_heading, sin_track_heading;
    float heading, cos_heading, sin_heading;
    float path_angle, cos_path_angle, sin_path_angle;
    float pitch, cos_pitch, sin_pitch;
    float path_bank, cos_path_bank, sin_path_bank;
    float roll, cos_roll, sin_roll;
    float prev_speed_rate;
    float lateral_load, normal_load;
    float load_factor;
    float g_dose;
    double north, east;
    float down;
    float vel_north, vel_east, vel_down;
    float prev_vel_north, prev_vel_east, prev_vel_down;
    float quat[4];
    float prev_quat[4];
    float prev_quat_rate[4];
    float body_matrix[9];
    float path_matrix[9];
};

// The sensor of interest, the target of interest and the stores' private bookkeeping.
struct os_selection_state {
    uint8_t os_soi;   // 0 radar, 1 electro-optical seeker, 2 warning receiver
    int32_t os_toi;
    uint8_t type_carried[OS_STORE_TYPES];
    int32_t type_count[OS_STORE_TYPES];
    uint8_t ecm_pod_carried;
    int32_t ac_index_map[ENTITY_SLOTS];   // entity slot of an aircraft to its place in the list
};

// The message window's timer: which timeout runs, when it expires, the two-update pulse.
struct os_message_window_state {
    uint8_t window_timeout_kind;   // 0 none, 1 ten seconds, 2 five seconds
    uint8_t window_pulse;
    float window_expiry;
    float stall_toggle_time;   // the stall lamp's next change
};

// ILS selection and the navigation computer's working values.
struct os_nav_state {
    int32_t ils_base;     // index into the air base table, -1 none
    int32_t ils_runway;   // runway of that air base, -1 none
    uint8_t ils_saved_hud_mode;
    float steer_bearing;
    float steer_time_to_go;
    int32_t start_time_of_day;
    double theater_cos_latitude;
    float nav_next_update;
    float map_next_update;
};

struct failure_row {
    float failure_time;   // -1 while the system works
    float hit_factor;
    float hit_azimuth_min, hit_azimuth_max;
    float hit_elevation_min, hit_elevation_max;
};

// The failure table's rows stand in this order, unlike the damage record.
enum failure_row_index : int {
    FAIL_SPB = 0,
    FAIL_AP,
    FAIL_ECM,
    FAIL_ENG,
    FAIL_EXP,
    FAIL_FUL,
    FAIL_LGR,
    FAIL_GUN,
    FAIL_FCS,
    FAIL_IFF,
    FAIL_ILS,
    FAIL_OXG,
    FAIL_RDR,
    FAIL_RWR,
    FAIL_WPN,
    FAILURE_ROWS
};

// What a flight-control failure does to the responses: biases 0 and factors 1 when intact.
struct os_fcs_damage {
    float pitch_bias, pitch_freq_factor, pitch_damping_factor;
    float roll_bias, roll_rate_factor, roll_time_factor;
    float sideslip_bias, sideslip_freq_factor, sideslip_damping_factor;
};

struct os_failure_state {
    failure_row failure_table[FAILURE_ROWS];
    float next_failure_check;
    uint8_t fcs_damage_drawn;
    os_fcs_damage fcs_damage;
};

struct os_engine_block {
    uint8_t os_engine_state;   // 0 normal, 1 flamed out, 2 damaged and running, 3 failed, 4 burning
    uint8_t prev_engine_state;
    uint8_t os_engine_cutoff;
};

constexpr int RADAR_CANDIDATES_MAX = 150;
constexpr int RADAR_AIRCRAFT_MAX = 10;
constexpr int RWR_THREATS_MAX = 16;

// The radar: class and mode bookkeeping, scan pattern, launch cues, detection arrays (by
// aircraft in the air pass, by candidate in the ground pass) and the jamming state by aircraft.
struct os_radar_state {
    uint8_t radar_class;   // 0 off, 1 air-to-air, 2 air-to-ground
    uint8_t radar_mode_change_pending;
    uint8_t radar_saved_aa_mode;
    uint8_t radar_saved_ag_mode;
    uint8_t radar_scan_valid;
    uint8_t radar_cursor_slaved;
    uint8_t radar_acm_searching;
    uint8_t radar_sam_dwell;
    uint8_t radar_sweep_up;
    uint8_t radar_cue_valid;
    float radar_antenna_azimuth;
    float radar_antenna_elevation;
    float radar_azimuth_limit;
    float radar_scan_cos;
    float radar_scan_half_width;
    float radar_elevation_sine;
    float radar_acm_cone_cos;
    int32_t radar_bar_setting;
    float radar_max_range;
    float radar_min_range;
    float radar_predicted_flight_time;
    float radar_predicted_impact_time;
    float radar_next_cue_time;
    float radar_next_frame_time;
    float radar_track_frame_time;
    int32_t radar_width_index;
    int32_t radar_bars_index;
    int32_t radar_ground_width_index;
    int32_t radar_current_bar;
    int32_t radar_bar_total;
    int32_t radar_sam_dwell_count;
    int32_t radar_designated;   // contact entry of os_toi, -1 none
    float radar_aspect_angle;   // degrees, signed, of the designated target
    float radar_aspect_cos[RADAR_AIRCRAFT_MAX];
    float radar_target_speed[RADAR_AIRCRAFT_MAX];
    // The air pass's result by aircraft, kept apart from the ground pass's candidates, which
    // the every-frame jamming pass must not read as aircraft.
    uint8_t radar_air_detected[RADAR_AIRCRAFT_MAX];
    uint8_t radar_detected[RADAR_CANDIDATES_MAX];
    float radar_candidate_range[RADAR_CANDIDATES_MAX];
    float radar_candidate_range_sq[RADAR_CANDIDATES_MAX];
    int32_t radar_candidate_entity[RADAR_CANDIDATES_MAX];
    uint8_t radar_jammed[RADAR_AIRCRAFT_MAX];
    uint8_t radar_jam_broken[RADAR_AIRCRAFT_MAX];
    float radar_jam_timer[RADAR_AIRCRAFT_MAX];
};

struct rwr_threat_entry {
    int32_t priority;
    int32_t sector;
    uint8_t inner;
    int32_t entity;
    uint8_t launching;
    uint8_t kind;
    uint8_t state;
    float blink_time;
    uint8_t blink_on;
    float range;
    uint8_t is_new;
    uint8_t tone_selected;
};

struct os_rwr_state {
    float rwr_next_rebuild;   // -1 while the receiver has not run
    float rwr_test_end;
    int32_t rwr_priority_row;
    int32_t rwr_threat_count;
    int32_t rwr_previous_count;
    int32_t rwr_selected;
    uint8_t rwr_tone_state;
    uint8_t rwr_tone_kind;
    uint8_t rwr_new_launch;
    rwr_threat_entry threats[RWR_THREATS_MAX];
    rwr_threat_entry previous[RWR_THREATS_MAX];
    int32_t rwr_order[RWR_THREATS_MAX];
};

// Master-mode class, each class's weapon choice, the radar power's memory and the combat
// overrides with the selection they saved; the release bookkeeping.
struct os_weapons_state {
    uint8_t os_master_class;   // 0 none yet, 1 air-to-air, 2 air-to-ground
    uint8_t aa_weapon_type;
    uint8_t ag_weapon_type;
    uint8_t radar_prev_class;
    int32_t aa_weapon_slot;
    int32_t ag_weapon_slot;
    int32_t radar_saved_range;
    int32_t radar_acm_saved_range;
    uint8_t override_state;   // 0 none yet, 1 normal, 2 missile override, 3 dogfight
    uint8_t override_engaged;
    uint8_t missile_override_type;
    uint8_t dogfight_type;
    uint8_t missile_override_mode;
    uint8_t dogfight_mode;
    uint8_t saved_master_class;
    uint8_t saved_radar_class;
    uint8_t saved_radar_mode;
    uint8_t saved_weapon_type;
    int32_t saved_toi;
    int32_t saved_aa_slot;
    int32_t saved_ag_slot;
    uint8_t jettison_exhausted;
    // Trigger time not yet fired: a round leaves once 0.06 s has gathered and carries its
    // whole hundredths of a second as bullets.
    float gun_time_gathered;
    radar_record radar_record_template;
};

// The cockpit's lamps and readouts that keep state between frames.
struct os_cockpit_state {
    int32_t caution_seen_count;   // failed systems the master caution last counted
    float caution_hold_until;     // the caution cannot be cancelled before this time
    uint8_t caution_voice_request;
    float hsi_next_refresh;       // -1: at the next update
    float hsi_last_bearing;
    float iff_lamp_start;
};

// The spoken warnings, by the numbers the audio output knows them.
enum voice_warning : uint8_t {
    VOICE_NONE = 0,
    VOICE_CAUTION = 1,
    VOICE_PULLUP = 2,
    VOICE_SPEEDLOW = 3,
    VOICE_BINGO = 4,
    VOICE_GEARUP = 5,
    VOICE_BEACON = 6,
    VOICE_WARNINGS
};
enum voice_state : uint8_t {
    VOICE_IDLE = 0,
    VOICE_DUE = 1,
    VOICE_SPEAKING = 2,
    VOICE_SPOKEN = 3,     // waiting for its condition to clear
    VOICE_HOLDING = 4,    // waiting for its hold-off time
    VOICE_STATES
};

struct os_voice_state {
    uint8_t state[VOICE_WARNINGS];
    float hold_off[VOICE_WARNINGS];
    uint8_t speaking;
    uint8_t say_now;
    uint8_t sequence_active;
    int32_t repetitions;
    float next_repetition;
    int32_t bingo_stage;
    uint8_t beacon_armed;
};

struct os_target_view_state {
    int32_t tv_pick;
    int32_t tv_last_pick;
    float tv_last_bearing;
};

constexpr int HUD_FUNNEL_POINTS = 6;
constexpr int HUD_FUNNEL_CLASSES = 4;

// The head-up display's element flags (which values the update computes), the designator
// code of the mode, the seeker diamond's wander and the gun funnel's filter and widths.
struct os_hud_state {
    uint8_t hud_declutter;
    uint8_t show_speed_cue;
    uint8_t show_steering;
    uint8_t show_velocity_vector;
    uint8_t show_breakaway;
    uint8_t show_warning;
    uint8_t show_time_compression;
    uint8_t show_target_range;
    uint8_t show_closure;
    uint8_t show_time_readout;
    uint8_t show_steer_point;
    uint8_t show_ils;
    uint8_t show_target_box;
    uint8_t show_launch_zone;
    uint8_t show_no_escape;
    uint8_t show_aoa_bracket;
    uint8_t show_range_arc;
    uint8_t show_aspect_caret;
    uint8_t show_emitter;
    uint8_t target_symbol_code;   // 0, 1, 3 or 5
    float wander_offset_x, wander_offset_y;
    float wander_rate_x, wander_rate_y;
    float wander_next_change;
    float funnel_roll_rate[HUD_FUNNEL_POINTS];   // filtered, degrees per second
    float funnel_width_table[HUD_FUNNEL_POINTS][HUD_FUNNEL_CLASSES];
};
static_assert(sizeof(os_hud_state) == 160);

struct os_seeker_state {
    uint8_t seeker_store_type;   // 0, 3 or 5
    int32_t seeker_model_code;
    uint8_t seeker_guiding;
    int32_t guided_weapon;
    int32_t guided_target;
    int32_t seeker_target;
    double aim_north, aim_east;
    float aim_down;
    float azimuth;   // degrees
    double azimuth_cos, azimuth_sin;
    float elevation;
    double elevation_cos, elevation_sin;
    uint8_t range_check_done;
    float range_check_time;   // -1 none
    float range_predicted_time;   // -1 no hit
    float seeker_hold_time;
    float seeker_refresh_time;
};

struct ownship_internal_block {
    os_flight_state flight;
    os_selection_state selection;
    os_message_window_state window;
    os_nav_state nav;
    uint8_t os_iff_side_table[ENTITY_SLOTS];
    os_failure_state failures;
    os_engine_block engine;
    os_weapons_state weapons;
    os_cockpit_state cockpit;
    os_voice_state voice;
    os_radar_state radar;
    os_rwr_state rwr;
    os_target_view_state target_view;
    os_seeker_state seeker;
    os_hud_state hud;
    uint8_t spare[SPARE_BYTES];
};
static_assert(sizeof(ownship_internal_block) == 7160);

extern ownship_internal_block os_internal;

// Short names for the parts of the blocks the flight model works on.
inline os_flight_state& os_fs() { return os_internal.flight; }
inline os_weapons_state& os_wpn() { return os_internal.weapons; }
