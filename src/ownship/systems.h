// The ownship's systems around the flight model: avionics steps, the cockpit values, the
// message window and the families of pilot requests.
#pragma once

#include <cmath>
#include <cstdint>

struct air_base_record;
struct runway_record;

// A whole number truncated toward zero: a value beyond the limit reads as the end of the
// scale rather than overflowing, and NaN reads 0.
inline int32_t os_whole(double value, double limit = 2.0e9) {
    if (!(value == value)) return 0;
    return static_cast<int32_t>(std::fmax(-limit, std::fmin(limit, value)));
}

// Once per frame, after the flight model, in this order.
void os_radar_update();
void os_rwr_update();
void os_avionics_update();
void os_cockpit_update();
void os_hud_update();
void os_target_view_update();

// The avionics step's parts, in the order os_avionics_update runs them.
void os_selected_store_kind();
void os_nav_steering();
void os_map_contacts();
// The random failures, the damage record (a system has failed once the clock passed its time)
// and the immediate effects of a failure.
void os_failures_update();
void os_seeker_update();

// The air base and runway of the landing aid's selection, or null when the index is none or
// lies outside the air base table.
const air_base_record* os_air_base(int32_t base);
const runway_record* os_runway(int32_t base, int32_t runway);
// Horizontal range (ft) and true bearing (degrees -180..180; 0 within 1 ft in both axes) from
// the ownship to a point.
void os_range_bearing(double north, double east, double* range, double* bearing);

// Latitude and longitude of a world point: whole degrees (negative south and west) and
// minutes 0-59.
void os_world_to_latlon(double north, double east, int32_t* lat_deg, int32_t* lat_min, int32_t* lon_deg,
                        int32_t* lon_min);
// The same point's latitude and longitude in degrees, whose signs name the hemispheres.
void os_world_to_degrees(double north, double east, double* lat, double* lon);
// Keep the radar's and the map's pictures in place after a range change: factor = old range /
// new range.
void os_radar_rescale(float factor);
void os_map_rescale(float factor);

// The head-up display's mode: the element enables of a mode (the caller has set hud_mode), and
// the end of the landing aid's needles and steering.
void os_hud_set_mode(uint8_t mode);
void os_hud_reset_steering();

void os_message_window_timer();
// A page or a system message was written: the window shows it until the timeout kind's time
// (1 ten seconds, 2 five seconds) has passed.
void os_window_written(uint8_t timeout_kind);
// The message-window pages; each writes the three lines it is given (19 characters and a NUL).
void os_page_ins(char* line1, char* line2, char* line3);
void os_page_nav(char* line1, char* line2, char* line3);
void os_page_iff(char* line1, char* line2, char* line3);
// The landing aid's page for an air base and runway (-1 none) with the range (ft), bearing
// (degrees) and time (s) to the runway.
void os_page_ils(int32_t base, int32_t runway, float range, float heading, float time, char* line1, char* line2,
                 char* line3);

// The spoken warnings: whether warning 1-6 is due now (asking for the caution consumes its
// request), and the per-frame step that says them.
uint8_t os_voice_warning_due(int warning);
void os_voice_warnings();
// Indicated airspeed in knots for a Mach number at an altitude.
float os_indicated_airspeed(float mach, float altitude);
// a - b in -180..180 after both are brought into 0..360.
float os_wrap_angle(float a, float b);

// A refused request: the beep and the three lines of the message window.
void os_refuse(const char* line1, const char* line2, const char* line3);
extern const char* const REQ_DENIED;

// The machinery: gear, brakes, ejection, engine and autopilot requests.
void os_request_gear();
void os_request_speed_brake(uint32_t code);
void os_request_eject();
void os_request_engine_restart();
void os_request_engine_cutoff();
void os_request_autopilot();

// The other families of requests.
void os_request_master_mode(uint32_t code);
void os_request_weapons(uint32_t code);
void os_request_sensor(uint32_t code);
void os_request_navigation(uint32_t code);
void os_hit(const void* payload);
void os_collision(const void* payload);
void os_iff_reset(const void* payload);

// Stores bookkeeping of the mission start: flags and counts by store type.
void os_count_stores();
