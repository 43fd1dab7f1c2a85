// The ownship's published block: its header, every display record the cockpit reads, and the
// requests and events the ownship handles. The ownship module (ownship/os.h) is its only writer.
#pragma once

#include <cstddef>
#include <cstdint>

// The message window is 3 lines of 20 bytes, 60 bytes in all inside instrument_record.
constexpr int MESSAGE_LINES = 3;
constexpr int MESSAGE_LINE_SIZE = 20;   // 19 characters and a NUL
constexpr int OS_STATIONS = 9;
constexpr int OS_WAYPOINTS_MAX = 10;
constexpr int OS_OBJECTIVES_MAX = 10;
constexpr int RADAR_CONTACTS_MAX = 40;
constexpr int RADAR_STROBES_MAX = 10;
constexpr int RWR_OUTER_SECTORS = 12;
constexpr int RWR_INNER_SECTORS = 8;
constexpr int MAP_CONTACTS_MAX = 10;
constexpr int TARGET_VIEW_CANDIDATES_MAX = 10;
// Equals the number of damage_system values, 0 through 14.
constexpr int DAMAGE_SYSTEMS = 15;

// The damage record's systems, in its order.
enum damage_system : int {
    // These values index damage_record.system; for example system[DMG_RWR] is byte 14, the last of
    // the 15.
    DMG_AP = 0,
    DMG_FCS = 1,
    DMG_LGR = 2,
    DMG_SPB = 3,
    DMG_ENG = 4,
    DMG_FUL = 5,
    DMG_OXG = 6,
    DMG_RDR = 7,
    DMG_WPN = 8,
    DMG_GUN = 9,
    DMG_ECM = 10,
    DMG_EXP = 11,
    DMG_IFF = 12,
    DMG_ILS = 13,
    DMG_RWR = 14,
};

// Saved raw in the mission save, so the layout is packed to 4 bytes like every saved record.
#pragma pack(push, 4)

// A viewpoint with the layout of the view camera: north, east, down, heading, pitch, roll.
struct os_camera_point {
    // 32 bytes: two 8-byte doubles and four 4-byte floats. Under pack 4 the doubles need only
    // 4-byte alignment, so in ownship_public_block this point begins at offset 4, right after
    // os_fate's padding.
    double north;
    double east;
    float down;
    float heading;
    float pitch;
    float roll;
};
static_assert(sizeof(os_camera_point) == 32);

// The 15 flag bytes take offsets 0 to 14 and the 60-byte message window ends at 75, so one padding
// byte puts total_fuel at offset 76.
struct instrument_record {
    uint8_t instruments_on;
    uint8_t master_caution;
    uint8_t engine_out_lamp;
    uint8_t stall_lamp;
    uint8_t gear_down;
    uint8_t brake_lamp;
    uint8_t autopilot_on;
    uint8_t tacan_on;
    uint8_t ecm_on;
    uint8_t iff_foe_lamp;
    uint8_t master_mode_lamp;
    uint8_t soi_right_mfd;
    uint8_t soi_left_mfd;
    uint8_t soi_mono;
    uint8_t message_window_changed;
    char message_window[MESSAGE_LINES][MESSAGE_LINE_SIZE];
    int32_t total_fuel;
    int32_t tank_fuel;
    int32_t fuel_flow;
    int32_t engine_percent;
    int32_t afterburner_stage;
    int32_t indicated_airspeed;
    float mach;
    int32_t altitude;
    int32_t chaff_count;
    int32_t flare_count;
    float angle_of_attack;
    int32_t vertical_speed;
    float pitch;
    float roll;
    uint8_t ils_needles_on;
    float localizer_needle;
    float glide_slope_needle;
    uint8_t hsi_on;
    int32_t hsi_range;
    float hsi_bearing;
    float hsi_deviation;
    float heading;
};

// Only bytes, so an entry is 3 bytes with no padding: 36 bytes for the 12 outer sectors and 24 for
// the 8 inner ones.
struct rwr_sector_entry {
    uint8_t symbol;
    uint8_t several;
    uint8_t highlight;
};

// Two flags, 2 padding bytes, primary_sector at 4, sectors from 8 to 67, then 6 flags end at 74;
// the struct rounds up to 76.
struct rwr_record {
    uint8_t threat_present;
    uint8_t primary_outer;
    int32_t primary_sector;
    rwr_sector_entry outer_sectors[RWR_OUTER_SECTORS];
    rwr_sector_entry inner_sectors[RWR_INNER_SECTORS];
    uint8_t rwr_is_soi;
    uint8_t launch_light;
    uint8_t tone_mode;
    uint8_t test_pattern;
    uint8_t priority_mode;
    uint8_t kind1_present;
};

// 8 bytes, so each six-point funnel side takes 48 bytes.
struct hud_point {
    float x;
    float y;
};

// Most one-byte flags are followed by a 4-byte value, which leaves 3 padding bytes after them:
// hud_on to speed_calibrated fill 0 to 4 and true_airspeed starts at 8. Adding or moving a field
// shifts every later offset and the total asserted below.
struct hud_record {
    uint8_t hud_on;
    uint8_t colour_type;
    uint8_t speed_tape_on;
    uint8_t speed_box_on;
    uint8_t speed_calibrated;
    int32_t true_airspeed;
    int32_t calibrated_airspeed;
    uint8_t speed_cue_on;
    int32_t speed_cue;
    uint8_t altitude_tape_on;
    uint8_t altitude_box_on;
    int32_t altitude;
    uint8_t height_box_on;
    int32_t height_above_ground;
    uint8_t ground_height_on;
    int32_t ground_height;
    uint8_t vertical_speed_on;
    int32_t vertical_speed;
    uint8_t heading_tape_on;
    uint8_t heading_tape_place;
    float heading;
    uint8_t steering_cue_on;
    float steering_heading;
    uint8_t velocity_vector_on;
    float velocity_vector_x, velocity_vector_y;
    uint8_t pitch_ladder_on;
    float ladder_pitch;
    float ladder_roll;
    uint8_t bank_scale_on;
    uint8_t breakaway_cue;
    uint8_t boresight_cross_on;
    uint8_t warning_symbol;
    uint8_t h_letter_on;
    uint8_t time_compression_on;
    int32_t compression_factor;
    uint8_t store_count_on;
    uint8_t store_name;
    int32_t store_count;
    uint8_t mach_on;
    float mach;
    uint8_t load_factor_on;
    float load_factor;
    uint8_t mode_name_on;
    uint8_t hud_mode;
    uint8_t combat_label_on;
    uint8_t combat_label;
    uint8_t target_range_on;
    float target_range;
    uint8_t closure_on;
    int32_t closure;
    int32_t time_readout_on;
    int32_t time_readout;
    uint8_t steer_point_on;
    int32_t steer_range;
    int32_t steer_point_index;
    char steer_base_name[5];
    uint8_t target_box;
    float target_box_x, target_box_y;
    uint8_t launch_zone_on;
    int32_t launch_zone_scale;
    float launch_zone_max;
    float launch_zone_min;
    float launch_zone_target;
    int32_t missile_time;
    uint8_t no_escape_on;
    float no_escape_max, no_escape_min;
    uint8_t ils_needles_on;
    float localizer_needle;
    float glide_slope_needle;
    float ils_roll;
    uint8_t aoa_bracket_on;
    uint8_t srm_circle_on;
    uint8_t mrm_circle_on;
    uint8_t range_arc_on;
    uint8_t aspect_caret_on;
    float aspect_caret_angle;
    uint8_t seeker_diamond_on;
    float seeker_diamond_x, seeker_diamond_y;
    uint8_t gun_funnel_on;
    hud_point funnel_left[6];
    hud_point funnel_right[6];
    uint8_t gun_no_target;
    float funnel_roll;
    uint8_t load_ticks_on;
    float load_ticks[8];
    uint8_t lead_cross_on;
    float lead_cross_x, lead_cross_y;
    uint8_t pipper_on;
    float pipper_x, pipper_y;
    uint8_t high_g_tick_on;
    float high_g_x, high_g_y;
    uint8_t impact_circle_on;
    float impact_x, impact_y;
    uint8_t ccip_on;
    float ccip_x, ccip_y;
    uint8_t ccip_limited;
    uint8_t strafe_in_range;
    uint8_t ccrp_on;
    float ccrp_x, ccrp_y;
    uint8_t ccrp_limited;
    uint8_t release_cue_on;
    float release_cue_x, release_cue_y;
    uint8_t seeker_cross_on;
    float seeker_cross_x, seeker_cross_y;
    uint8_t seeker_cross_limited;
    uint8_t emitter_bar;
    uint8_t aoa_fast;
    uint8_t aoa_on_speed;
    uint8_t aoa_slow;
    uint8_t nose_wheel_steering;
};

// kind, 3 padding bytes, then four 4-byte values: 20 bytes, so the 40 contacts take 800 of
// radar_record's 1020 bytes.
struct radar_contact_entry {
    uint8_t kind;
    float x;
    float y;
    int32_t entity;
    int32_t value;
};

struct radar_record {
    uint8_t radar_mode;
    int32_t range_scale;
    uint8_t range_up_allowed;
    uint8_t range_down_allowed;
    int32_t cover_top_kft;
    int32_t cover_bottom_kft;
    uint8_t az_limits_shown;
    float scan_half_width;
    float scan_centre;
    uint8_t ground_width_shown;
    int32_t ground_half_width_deg;
    uint8_t scan_labels_shown;
    int32_t width_label;
    int32_t bar_label;
    uint8_t ground_class;
    uint8_t az_caret_shown;
    float az_caret;
    uint8_t el_caret_shown;
    float el_caret;
    int32_t contact_count;
    radar_contact_entry contacts[RADAR_CONTACTS_MAX];
    int32_t strobe_count;
    float strobes[RADAR_STROBES_MAX];
    uint8_t aspect_shown;
    int32_t aspect_tens;
    uint8_t closing_shown;
    int32_t closing_kt;
    uint8_t altitude_shown;
    int32_t altitude_kft;
    uint8_t range_shown;
    float range_nm;
    uint8_t heading_shown;
    int32_t heading_deg;
    uint8_t speed_shown;
    int32_t speed_kt;
    uint8_t objective_flag;
    uint8_t cursor_mode;
    float cursor_x;
    float cursor_y;
    uint8_t cues_shown;
    float cue_max;
    float cue_min;
    float cue_opt;
    uint8_t page_valid;
    float attitude_x;
    float attitude_y;
    float attitude_roll;
    uint8_t steer_shown;
    float steer_x;
    float steer_y;
};

// The padding is written out, so an entry is 8 bytes and the 9 stations take 72.
struct os_station_entry {
    uint8_t type;
    uint8_t pad_1[3];
    int32_t count;
};

// Three counts fill 0 to 11 and selected_kind sits at 12; 3 padding bytes put selected_station at
// 16, jettison_station at 20 and the stations at 24 to 95, 96 bytes in all.
struct stores_record {
    int32_t gun_rounds;
    int32_t chaff_count;
    int32_t flare_count;
    uint8_t selected_kind;
    int32_t selected_station;
    int32_t jettison_station;
    os_station_entry stations[OS_STATIONS];
};

// 28 bytes: under pack 4 the doubles sit at 4 and 12 rather than 8 and 16, down at 20 and
// leg_bearing at 24, so ten waypoints take 280 bytes.
struct waypoint_entry {
    float scheduled_time;
    double north;
    double east;
    float down;
    int32_t leg_bearing;
};

// The pad's name is its offset: four counts fill 0 to 15, nav_steering_valid is at 16 and the pad
// fills 17 to 19. nav_ils at 24 and the 11-byte name at 25 to 35 leave the next int32 on 36 with
// no padding.
struct nav_record {
    int32_t nav_fuel_range;
    int32_t nav_endurance;
    int32_t nav_time_of_day;
    int32_t nav_mission_time;
    uint8_t nav_steering_valid;
    uint8_t pad_17[3];
    int32_t nav_active_waypoint;
    uint8_t nav_ils;
    char nav_steer_name[11];
    int32_t nav_steer_lat_deg, nav_steer_lat_min;
    int32_t nav_steer_lon_deg, nav_steer_lon_min;
    int32_t nav_steer_altitude;
    int32_t nav_steer_eta;
    int32_t nav_steer_range;
    int32_t nav_relative_bearing;
    int32_t nav_commanded_speed;
    int32_t nav_waypoint_count;
    waypoint_entry nav_waypoints[OS_WAYPOINTS_MAX];
};

// 16 bytes with the padding written out.
struct map_contact_entry {
    uint8_t contact_side;
    uint8_t pad_1[3];
    float contact_x, contact_y;
    int32_t contact_course;
};

// Each pad is named for its offset or for the flag it follows, and each brings the next value to a
// 4-byte boundary: map_range 0 to 3, the cues 4 and 5, pad_6 at 6 and 7, and the contact count at
// 8.
struct map_record {
    int32_t map_range;
    uint8_t map_range_up_cue;
    uint8_t map_range_down_cue;
    uint8_t pad_6[2];
    int32_t map_contact_count;
    map_contact_entry map_contacts[MAP_CONTACTS_MAX];
    uint8_t map_steer_on;
    uint8_t pad_steer[3];
    float map_steer_x, map_steer_y;
    uint8_t map_near_on;
    uint8_t pad_near[3];
    float map_near_x, map_near_y;
    uint8_t map_far_on;
    uint8_t pad_far[3];
    float map_far_x, map_far_y;
};

// Only bytes, so it needs no alignment and is exactly 15 bytes, as the assert below checks.
struct damage_record {
    uint8_t system[DAMAGE_SYSTEMS];
};

// Five flags fill 0 to 4, so camera_north starts at offset 8 after 3 padding bytes.
struct seeker_record {
    uint8_t seeker_kind;
    uint8_t seeker_on_station;
    uint8_t wide_field;
    uint8_t seeker_locked;
    uint8_t in_range;
    double camera_north, camera_east;
    float camera_down;
    float los_azimuth, los_elevation, los_roll;
    uint8_t gimbal_cross_on;
    float gimbal_cross_x, gimbal_cross_y;
    uint8_t seeker_box_on;
    float seeker_box_x, seeker_box_y;
    float seeker_box_half_width, seeker_box_half_height;
};

// 12 bytes: two flags, 2 padding bytes, bearing and entity; ten candidates take 120.
struct target_view_candidate_entry {
    uint8_t picked;
    uint8_t iff_side;
    float bearing;
    int32_t entity;
};

// camera_north lands at offset 12 here, not 16, because pack 4 aligns doubles only to 4 bytes.
struct target_view_record {
    uint8_t arrow_shown;
    float arrow_x;
    float arrow_y;
    double camera_north;
    double camera_east;
    float camera_down;
    float view_heading;
    float view_pitch;
    float view_roll;
    float range_fraction;
    float closure;
    int32_t display_index;
    int32_t candidate_count;
    target_view_candidate_entry candidates[TARGET_VIEW_CANDIDATES_MAX];
};

// A 4-byte count and ten entities: 44 bytes, 88 for the two lists.
struct os_objective_list {
    int32_t count;
    int32_t entity[OS_OBJECTIVES_MAX];
};

struct ownship_public_block {
    // The values are the OS_FATE_ constants below.
    uint8_t os_fate;   // 0 flying, 1 ejected and survived, 2 ejected and lost
    os_camera_point os_eject_view;
    int32_t os_g_screen_level;
    int32_t os_target_entity;
    float os_body_accel[3];
    uint8_t os_airborne;
    uint8_t os_speed_brake_out;
    uint8_t os_engine_glow;
    uint8_t os_stall_warning;
    float os_height_above_ground;
    float os_initial_throttle;
    float os_last_chaff_time;
    float os_hull;
    float os_attitude_matrix[9];
    float os_roll_rate;
    uint8_t os_missile_tone;
    uint8_t os_aim120_in_range;
    float os_predicted_impact_time;
    float os_hull_threshold;
    os_objective_list os_objective_lists[2];   // priority targets, protected forces
    float os_min_flight_time;
    uint8_t os_must_land;

    // The display records follow in order, and each size worked out above adds to the asserted
    // total.
    instrument_record instrument;
    rwr_record rwr;
    hud_record hud;
    radar_record radar;
    uint8_t os_mfd_left_page;
    uint8_t os_mfd_right_page;
    stores_record stores;
    nav_record nav;
    map_record map;
    damage_record damage;
    seeker_record seeker;
    target_view_record target_view;
    uint8_t os_model_view_mode;
    int32_t os_model_view_slot;
    // The save section's size is fixed; these bytes keep it.
    uint8_t spare[20];
};
#pragma pack(pop)

// These asserts stop the build when a field change alters the saved layout.
static_assert(sizeof(damage_record) == 15);
static_assert(sizeof(radar_record) == 1020);
static_assert(sizeof(ownship_public_block) == 2956);

// Declared extern, so every file that includes this header reads the same single block.
extern ownship_public_block os_public;

// Fate values.
constexpr uint8_t OS_FATE_FLYING = 0;
constexpr uint8_t OS_FATE_SURVIVED = 1;
constexpr uint8_t OS_FATE_LOST = 2;

// Requests and events the ownship handles.
constexpr uint32_t OS_MSG_TOI_NEXT = 1;
// Wherever a NEXT code has a matching PREV code, the PREV code is one higher, as with 1 and 2 here
// and 151 and 152 below.
constexpr uint32_t OS_MSG_TOI_PREV = 2;
constexpr uint32_t OS_MSG_SOI_MODE_NEXT = 3;
constexpr uint32_t OS_MSG_SOI_MODE_PREV = 4;
constexpr uint32_t OS_MSG_AA_WEAPON_NEXT = 5;
constexpr uint32_t OS_MSG_AA_WEAPON_PREV = 6;
constexpr uint32_t OS_MSG_AG_WEAPON_NEXT = 7;
constexpr uint32_t OS_MSG_AG_WEAPON_PREV = 8;
constexpr uint32_t OS_MSG_RELEASE = 9;
constexpr uint32_t OS_MSG_FLARE = 10;
constexpr uint32_t OS_MSG_CHAFF = 11;
constexpr uint32_t OS_MSG_GUN_FIRE = 12;
constexpr uint32_t OS_MSG_GEAR = 20;
constexpr uint32_t OS_MSG_SPEED_BRAKE = 21;
constexpr uint32_t OS_MSG_EJECT = 22;
constexpr uint32_t OS_MSG_ENGINE_RESTART = 23;
constexpr uint32_t OS_MSG_ENGINE_CUTOFF = 24;
constexpr uint32_t OS_MSG_ECM = 30;
constexpr uint32_t OS_MSG_JETT_NEXT = 31;
constexpr uint32_t OS_MSG_JETT_PREV = 32;
constexpr uint32_t OS_MSG_JETTISON = 33;
constexpr uint32_t OS_MSG_RADAR_POWER = 40;
constexpr uint32_t OS_MSG_RANGE_UP = 41;
constexpr uint32_t OS_MSG_RANGE_DOWN = 42;
constexpr uint32_t OS_MSG_BARS_NEXT = 43;
constexpr uint32_t OS_MSG_BARS_PREV = 44;
constexpr uint32_t OS_MSG_WIDTH_NEXT = 45;
constexpr uint32_t OS_MSG_WIDTH_PREV = 46;
constexpr uint32_t OS_MSG_TACAN = 50;
constexpr uint32_t OS_MSG_AUTOPILOT = 51;
constexpr uint32_t OS_MSG_ILS = 52;
constexpr uint32_t OS_MSG_IFF = 53;
constexpr uint32_t OS_MSG_WAYPOINT_NEXT = 54;
constexpr uint32_t OS_MSG_WAYPOINT_PREV = 55;
constexpr uint32_t OS_MSG_ILS_SELECT = 56;
constexpr uint32_t OS_MSG_ILS_BASE_PREV = 57;
constexpr uint32_t OS_MSG_ILS_RUNWAY_NEXT = 58;
constexpr uint32_t OS_MSG_LEFT_MFD_NEXT = 60;
constexpr uint32_t OS_MSG_LEFT_MFD_PREV = 61;
constexpr uint32_t OS_MSG_RIGHT_MFD_NEXT = 62;
constexpr uint32_t OS_MSG_RIGHT_MFD_PREV = 63;
constexpr uint32_t OS_MSG_MAP_RANGE_UP = 64;
constexpr uint32_t OS_MSG_MAP_RANGE_DOWN = 65;
constexpr uint32_t OS_MSG_HUD_POWER = 70;
constexpr uint32_t OS_MSG_HUD_DECLUTTER = 71;
constexpr uint32_t OS_MSG_HUD_COLOUR_NEXT = 72;
constexpr uint32_t OS_MSG_HUD_COLOUR_PREV = 73;
constexpr uint32_t OS_MSG_DESIGNATE = 74;
constexpr uint32_t OS_MSG_SLEW_UP = 80;
constexpr uint32_t OS_MSG_SLEW_DOWN = 81;
constexpr uint32_t OS_MSG_SLEW_RIGHT = 82;
constexpr uint32_t OS_MSG_SLEW_LEFT = 83;
constexpr uint32_t OS_MSG_BREAK_LOCK = 84;
constexpr uint32_t OS_MSG_MISSILE_OVERRIDE = 85;
constexpr uint32_t OS_MSG_DOGFIGHT = 86;
constexpr uint32_t OS_MSG_MASTER_MODE = 87;
constexpr uint32_t OS_MSG_SOI_NEXT = 88;
constexpr uint32_t OS_MSG_SOI_PREV = 89;
// Codes 100 to 102 sit apart from the request codes below 100.
constexpr uint32_t OS_MSG_HIT = 100;
constexpr uint32_t OS_MSG_COLLISION = 101;
constexpr uint32_t OS_MSG_IFF_RESET = 102;
constexpr uint32_t OS_MSG_MODEL_VIEW = 150;
constexpr uint32_t OS_MSG_MODEL_NEXT = 151;
constexpr uint32_t OS_MSG_MODEL_PREV = 152;
constexpr uint32_t OS_MSG_HUD_OPTION = 160;
constexpr uint32_t OS_MSG_HUD_LETTER = 201;
constexpr uint32_t OS_MSG_NEXT_VIEW_TARGET = 202;
constexpr uint32_t OS_MSG_INS = 203;
// These two codes are separate from OS_MSG_SPEED_BRAKE (21), so a sender picks among all three by
// code.
constexpr uint32_t OS_MSG_SPEED_BRAKE_OUT = 210;
constexpr uint32_t OS_MSG_SPEED_BRAKE_IN = 211;
constexpr uint32_t OS_MSG_SLEW_CENTRE = 220;
