// Visual output's records that the other modules read and write: the view state, the display
// records of everything drawn in 3D, the display pointer table and the view codes. Visual
// output (view/vo.h) owns them.
#pragma once

#include "sim/os_public.h"

#include <array>
#include <cstdint>

constexpr int VO_AIRCRAFT_MAX = 11;       // the ownship and ten computer-flown aircraft
constexpr int VO_GROUND_SITES_MAX = 140;
constexpr int VO_WEAPONS_MAX = 20;
constexpr int VO_TRAIL_POINTS = 5;
constexpr int VO_STATIONS = 9;
constexpr int VO_TRACER_BURSTS = 4;
constexpr int VO_TRACER_ROUNDS = 40;
constexpr int VO_VIEW_COUNT = 10;
constexpr int VO_AZIMUTH_STEPS = 12;
constexpr int VO_ELEVATION_STEPS = 13;
constexpr int VO_ZOOM_STEPS = 10;
constexpr int VO_MONO_WORDS = 6;

// View modes of `vo_view_mode`; the byte reads 255 for the -1 of a view being entered again.
enum vo_view : uint8_t {
    VIEW_COCKPIT = 0,
    VIEW_HUD = 1,
    VIEW_INSTRUMENT = 2,
    VIEW_MFD = 3,
    VIEW_CHASE = 4,
    VIEW_WEAPON = 5,
    VIEW_ALLIED = 6,
    VIEW_TARGET = 7,
    VIEW_GROUND_SITE = 8,
    VIEW_RECON = 9,
    VIEW_REENTER = 255,
};

// Message codes handled by visual output.
constexpr uint32_t VO_MSG_VIEW_FIRST = 10;   // 10 to 19 enter views 0 to 9
constexpr uint32_t VO_MSG_VIEW_LAST = 19;
constexpr uint32_t VO_MSG_LOOK_RIGHT = 20;
constexpr uint32_t VO_MSG_LOOK_LEFT = 21;
constexpr uint32_t VO_MSG_LOOK_UP = 22;
constexpr uint32_t VO_MSG_LOOK_DOWN = 23;
constexpr uint32_t VO_MSG_ZOOM_DOWN = 24;
constexpr uint32_t VO_MSG_ZOOM_UP = 25;
constexpr uint32_t VO_MSG_NEXT_ENTITY = 26;
constexpr uint32_t VO_MSG_PREVIOUS_ENTITY = 27;
constexpr uint32_t VO_MSG_REENTER = 28;
constexpr uint32_t VO_MSG_NEXT_VIEW = 29;
constexpr uint32_t VO_MSG_LAUNCH = 50;
constexpr uint32_t VO_MSG_WEAPON_END = 51;
constexpr uint32_t VO_MSG_WEAPON_REMOVE = 52;
constexpr uint32_t VO_MSG_FLARE = 53;
constexpr uint32_t VO_MSG_CHAFF = 54;
constexpr uint32_t VO_MSG_WEAPON_GONE = 56;
constexpr uint32_t VO_MSG_FLARE_END = 57;
constexpr uint32_t VO_MSG_CHAFF_END = 58;
constexpr uint32_t VO_MSG_MONO_CLEAR = 80;
constexpr uint32_t VO_MSG_MONO_NEXT = 81;
constexpr uint32_t VO_MSG_MONO_PREVIOUS = 82;
constexpr uint32_t VO_MSG_MONO_VIEW_INFO = 83;
constexpr uint32_t VO_MSG_TRAIL_ON = 90;
constexpr uint32_t VO_MSG_TRAIL_OFF = 91;
constexpr uint32_t VO_MSG_OWN_TRAIL_ON = 92;
constexpr uint32_t VO_MSG_OWN_TRAIL_OFF = 93;
constexpr uint32_t VO_MSG_DETAIL_UP = 100;
constexpr uint32_t VO_MSG_DETAIL_DOWN = 101;
constexpr uint32_t VO_MSG_SCREENSHOT = 110;
constexpr uint32_t VO_MSG_SCREENSHOT_END = 111;
constexpr uint32_t VO_MSG_EXPLOSION = 120;
constexpr uint32_t VO_MSG_EXPLOSION_END = 121;
constexpr uint32_t VO_MSG_KILL = 122;
constexpr uint32_t VO_MSG_KILL_END = 123;
constexpr uint32_t VO_MSG_RADAR_TARGET = 130;
constexpr uint32_t VO_MSG_FOLLOW_WEAPON = 131;

// A viewpoint: north, east, down (ft), heading, pitch, roll (radians); the ownship publishes
// its ejection viewpoint in the same record.
using view_camera_record = os_camera_point;

struct vo_trail_point {
    double north;
    double east;
    float down;
};

struct station_display_entry {
    int32_t store_model;   // VM id of the store's model, 0 draws nothing
    int32_t count;
    double offset_north;
    double offset_east;
    float offset_down;
    float heading, pitch, roll;
};

// The records hold entity slots; the world's tables behind them are reached by the accessors below.
struct aircraft_display_record {
    int32_t entity;
    uint8_t explosion_flash;
    int32_t trail_count;
    float trail_sample_time;
    vo_trail_point trail[VO_TRAIL_POINTS];
    uint8_t chaff_flash;
    uint8_t flare_flash;
    station_display_entry stations[VO_STATIONS];
};

struct ground_site_display_record {
    int32_t entity;
    uint8_t kill_flash;
};

struct weapon_display_record {
    int32_t entity;
    int32_t launcher;
    uint8_t ended;
    uint8_t at_ground;
    int32_t trail_count;
    float trail_sample_time;
    vo_trail_point trail[VO_TRAIL_POINTS];
};

// Each round is named by its place in the gun's round table: burst x 40 + round slot.
struct tracer_table_record {
    int32_t burst_count;
    struct {
        int32_t round_count;
        int32_t round[VO_TRACER_ROUNDS];
    } bursts[VO_TRACER_BURSTS];
};

// What every cockpit display reaches the ownship's records through; the pointers are set by
// vo_init and again by vo_restore (the save holds zeros in their place).
struct display_pointer_table_record {
    instrument_record* instrument;
    rwr_record* rwr;
    hud_record* hud;
    radar_record* radar;
    uint8_t* mfd_left_page;
    uint8_t* mfd_right_page;
    uint8_t vo_mono_page;   // 0 view information, 1 radar, 2 JTIDS, 3 stores, 4 navigation, 5 damage
    stores_record* stores;
    nav_record* nav;
    map_record* map;
    damage_record* damage;
    seeker_record* seeker;
    target_view_record* target_view;
    uint8_t vo_display_detail;       // bit 0 doubles the 3D image across, bit 1 down
    uint8_t vo_screenshot_request;   // 1 asks the flight loop for a screenshot
};
extern display_pointer_table_record display_pointer_table;
extern uint8_t& vo_mono_page;
extern uint8_t& vo_display_detail;
extern uint8_t& vo_screenshot_request;

// ---- The state block ----
extern int32_t vo_time_of_day;
extern int32_t vo_layer_value;      // the cloud layer's height in feet, 0 for none
extern int32_t vo_mission_line7;    // kept, read by nothing
extern uint8_t vo_view_mode;
extern view_camera_record vo_view_camera;   // the main view's viewpoint
extern uint8_t vo_mfd_side;         // non-zero: the large-display view shows the left display
extern float vo_look_azimuth;       // degrees
extern float vo_look_elevation;
extern int32_t vo_tracked_entity;
extern uint8_t vo_internal_view;    // 1 the camera sits at the tracked entity, 0 it orbits
extern int32_t vo_g_effect_level;   // -100 red-out to 100 blackout
extern int32_t vo_aircraft_count;
extern std::array<aircraft_display_record, VO_AIRCRAFT_MAX> vo_aircraft;
extern int32_t vo_ground_site_count;
extern std::array<ground_site_display_record, VO_GROUND_SITES_MAX> vo_ground_sites;
extern int32_t vo_weapon_count;
extern std::array<weapon_display_record, VO_WEAPONS_MAX> vo_weapons;
extern tracer_table_record tracer_table;

// ---- The view block ----
// The monochrome monitor's words are its driver's (cockpit/mono.h), kept here with the view.
extern std::array<int32_t, VO_MONO_WORDS>& vo_mono_state;
extern uint8_t vo_mono_view_info;
extern int32_t vo_azimuth_index;
extern std::array<float, VO_AZIMUTH_STEPS> vo_azimuth_table;
extern float vo_orbit_azimuth;               // radians, from the tracked entity's heading
extern float vo_look_azimuth_cos, vo_look_azimuth_sin;
extern int32_t vo_elevation_index;
extern std::array<float, VO_ELEVATION_STEPS> vo_elevation_table;
extern float vo_orbit_elevation;
extern float vo_look_elevation_cos, vo_look_elevation_sin;
extern int32_t vo_weapon_azimuth_index, vo_weapon_elevation_index;
extern int32_t vo_chase_azimuth_index, vo_chase_elevation_index;
extern int32_t vo_zoom_index;
extern std::array<float, VO_ZOOM_STEPS> vo_zoom_table;
extern float vo_zoom;
extern float vo_zoom_rate;
extern std::array<int32_t, VO_VIEW_COUNT> vo_view_zoom_index;
