// The ownship's flight model: the steps of one sub-step, in the order os_fm_step runs them.
#pragma once

#include <cstdint>

// Realism option bytes of the settings block the flight model reads.
constexpr int REALISM_FUEL = 2;
constexpr int REALISM_CRASHES = 4;
constexpr int REALISM_LANDING_DAMAGE = 5;
constexpr int REALISM_FAILURES = 6;
constexpr int REALISM_G_EFFECTS = 7;
constexpr int REALISM_FLIGHT_MODEL = 8;
constexpr int REALISM_AVIONICS = 9;
constexpr int REALISM_LANDING = 12;

constexpr float OS_G = 32.174f;
constexpr float OS_DEG = 57.2958f;          // degrees per radian
constexpr float OS_RAD = 0.0174533f;        // radians per degree
constexpr float OS_EAS_FACTOR = 294.96f;    // dynamic pressure to equivalent airspeed squared, knots
constexpr float OS_KNOTS_PER_FPS = 0.59248f;

// One sub-step of the flight model.
void os_fm_step();

void os_fm_atmosphere();
void os_fm_limits();
void os_fm_controls();
void os_fm_alpha();
// The angle of attack (degrees) whose lift, with the thrust and the flaps, carries the weight,
// before the trim's limit cuts it.
float os_alpha_for_level_flight();
void os_fm_lift();
void os_fm_engine();
void os_fm_fuel_burn();
void os_fm_drag();
void os_fm_equations_of_motion();
void os_fm_load_factor();
void os_fm_integrate();
void os_fm_ground_contact();

void os_g_effects_update();

// The engine's thrust (lbf) at a power setting (0..3) in the present air data.
float os_engine_thrust(float power);
// The drag coefficient of the present flight state with the power lever at `throttle`.
float os_drag_coefficient(float throttle);

// 1 when the point lies on a runway of the nearest air base.
int os_runway_under_point(double north, double east);

// The ejection envelope: 1 the pilot survives an ejection now, 2 not.
uint8_t os_ejection_envelope();

// The realism level of an option byte; levels above 2 read as 2.
int os_realism(int option);
// A system of the damage record has failed.
bool os_damaged(int system);

// Builds the path quaternion from heading, path angle and bank (degrees).
void os_quaternion_from_angles(float heading, float pitch, float roll, float q[4]);

// The terrain under a point; the world's height field answers.
float os_terrain_height(double north, double east);
