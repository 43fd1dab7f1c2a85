// The ownship's systems around the flight model: avionics steps, the cockpit values, the
// message window and the families of pilot requests.
#pragma once

#include <cstdint>

// Once per frame, after the flight model, in this order.
void os_radar_update();
void os_rwr_update();
void os_avionics_update();
void os_cockpit_update();
void os_hud_update();
void os_target_view_update();

// The failure step's damage record: a system has failed once the clock passed its time.
void os_failures_update();
void os_message_window_timer();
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
