// The ownship's sensors: radar modes, detection, lock and cues, the warning receiver, the
// target-lock view and the electro-optical seeker, with the constants of their tables.
#pragma once

#include "sim/bkp.h"

#include <cstdint>

// Radar modes of the radar record.
enum os_radar_mode : uint8_t {
    RADAR_STBY = 0,
    RADAR_RWS = 1,
    RADAR_TWS = 2,
    RADAR_SAM = 3,
    RADAR_STT = 4,
    RADAR_ACM = 5,
    RADAR_AGR = 6,
    RADAR_GM = 7,
    RADAR_FTT = 8,
    RADAR_GMTI = 9,
    RADAR_GMTT = 10,
};
constexpr int RADAR_MODES = 11;

// Contact kinds of the radar record.
enum radar_contact_kind : uint8_t {
    CONTACT_PLAIN = 0,
    CONTACT_TRACK = 1,
    CONTACT_DESIGNATED = 2,
    CONTACT_DESIGNATED_TRACK = 3,
    CONTACT_JAMMED = 4,
    CONTACT_SITE = 5,
    CONTACT_SITE_DESIGNATED = 6,
};

constexpr float RADAR_NM = 6076.1f;        // feet per nautical mile on the display
constexpr float RADAR_GATE_NM = 6080.0f;   // feet per nautical mile of the air-to-air range gate
constexpr float RADAR_HORIZON_NM = 1.2289f;

// Codes the sensors post.
constexpr uint32_t AO_MSG_NEW_THREAT = 40;
constexpr uint32_t AO_MSG_LAUNCH_WARNING = 44;
constexpr uint32_t VO_MSG_TARGET_CHANGED = 130;

// The radar's scan tables: by width index, by bars index and by avionics level.
struct radar_width_row {
    float half_width, cos, centre_limit;
};
extern const radar_width_row RADAR_WIDTH_TABLE[3];
extern const float RADAR_BARS_SINE[3];
extern const int32_t RADAR_BARS_COUNT[3];
extern const float RADAR_RWS_FRAME_TIME[3][3];
struct radar_scan_row {
    float half_width, cos, centre_limit, elevation_sine;
    int32_t bars;
    float frame_time;
};
extern const radar_scan_row RADAR_TWS_TABLE[3];
extern const radar_scan_row RADAR_SAM_ROW;
extern const float RADAR_ACM_CONE_COS[3];
extern const float RADAR_GROUND_TAN[3];
extern const float RADAR_GROUND_FRAME_TIME[3][3];

// The vector from the ownship to a world slot (north, east, down), and small vector helpers.
void os_sensor_relative(int32_t entity, float rel[3]);
inline float os_dot3(const float a[3], const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline bool os_valid_slot(int32_t e) { return e >= 0 && e < ENTITY_SLOTS; }

// avionics_realism kept inside the three rows of the tables it picks (anything else reads 0).
int os_avionics_level();
// The radar has failed, by the damage record.
bool os_radar_failed();

// Radar modes and record.
void os_radar_update();
void os_radar_mode_setup();
void os_radar_reset_state();   // mission start

// Detection and contacts.
float os_radar_cross_section(int32_t vm_id);
void os_radar_air_detection();
float os_radar_detection_range(const float rel[3], const float target_velocity[3], int level, int fm_class, int index);
void os_radar_air_contacts();
int32_t os_radar_ground_visibility();
void os_radar_ground_contacts();
void os_radar_project(float d_north, float d_east, float* x_out, float* y_out, int32_t range_scale);
int32_t os_radar_farthest_contact(float* max_out);
int32_t os_radar_heading_sector(int32_t entity);
void os_radar_sort_contacts();
void os_radar_clear_contacts();
void os_radar_jamming_update();

// Lock, track, cursor and launch cues.
void os_radar_reset_lock();
bool os_radar_find_designated();
void os_radar_designate_nearest();
void os_radar_single_contact();
void os_radar_point_antenna();
void os_radar_track_data(int32_t entity);
void os_radar_track_target();
void os_radar_launch_cues();
void os_radar_ground_cues();
float os_radar_cue_max_range(int32_t target, float end_time, double end_north, double end_east, float end_down);
void os_radar_cursor_home();
void os_radar_cursor_to_lock();
int32_t os_radar_pick_contact();
void os_radar_cursor_step();
// The kind of the designated target's contact entry (4 jammed), 0 when it is not listed.
uint8_t os_radar_designated_kind();
// Multiplies the contacts' and the cursor's display positions after a range change.
void os_radar_rescale(float factor);

// Warning receiver.
void os_rwr_update();
void os_rwr_reset_state();   // mission start
void os_rwr_test_pattern();
void os_rwr_collect_threats();
int32_t os_rwr_add_threat(int32_t entity, int32_t priority, float range, int32_t sector, uint8_t kind, uint8_t state,
                          uint8_t inner);
int32_t os_rwr_insert_threat(int32_t priority, float range);
int32_t os_rwr_sector12(const float rel[3], float range, const float* body);
int32_t os_rwr_sector8(const float rel[3], float range, const float* body);
struct rwr_emitter_row {
    int32_t inner_priority[2];
    int32_t outer_priority[2];
    float ring_boundary;
    float max_range;
};
extern const rwr_emitter_row RWR_EMITTER_TABLE[12];

// Target-lock view.
void os_target_view_update();
void os_target_view_arrow(uint8_t view_mode, float forward, float right, float down, float bearing, float* x_out,
                          float* y_out, uint8_t* shown_out);
void os_target_view_clamp(float* x, float* y, uint8_t* shown_out);

// Electro-optical seeker.
void os_seeker_update();
void os_seeker_reset(int type);
void os_seeker_record_reset();
uint8_t os_seeker_gimbal(int type, double north, double east, float down);
uint8_t os_seeker_lock_range_ok(int32_t target);
int32_t os_seeker_video_state();
void os_seeker_line_of_sight(int32_t carrier);
void os_seeker_track();
// A lock attempt on a target: its position becomes the aim point; locked when the gimbal can
// look at it and it lies within lock range, else the seeker is caged.
void os_seeker_try_lock(int type, int32_t target);
void os_seeker_clear_lock();
// Whether a launched weapon is being followed, the store type the seeker serves and its locked
// target (-1 none); the point it is aimed at; the store it serves with its video model.
uint8_t os_seeker_guiding();
uint8_t os_seeker_store_type();
int32_t os_seeker_target();
void os_seeker_set_aim_point(double north, double east, float down);
void os_seeker_aim_point(double* north, double* east, float* down);
void os_seeker_take_store(int type, int32_t model_code);
// What a defence site does toward the ownship (0 idle, not emitting).
uint8_t os_site_state(int32_t entity);
// Recomputes the cosines and sines of the gimbal angles.
void os_seeker_angles_changed();
struct seeker_gimbal_row {
    float azimuth_limit, azimuth_cos, elevation_max, elevation_min, caged_elevation, slew;
};
// Row 0 for the AGM_65 (store type 3), row 1 for the GBU_10 (type 5).
extern const seeker_gimbal_row SEEKER_GIMBAL_TABLE[2];
const seeker_gimbal_row* os_seeker_row(int type);

// The sensor requests the message handler routes.
void os_request_sensor(uint32_t code);
