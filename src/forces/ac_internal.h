// The aircraft module's working state and step routines: every step works on the current
// aircraft that the module update (or the mission start) has chosen, and takes no arguments.
#pragma once

#include "forces/ac.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The aircraft being processed, and the frame and sub-step times. Rebuilt every frame; not saved.
extern int32_t ac_current_index;
extern int32_t ac_current_entity;
extern int32_t ac_current_class;
extern float ac_frame_dt;
extern float ac_frame_half_dt;
extern float ac_dt;
extern float ac_half_dt;

constexpr float AC_G = 32.174f;
constexpr float AC_RAD = 0.0174533f;        // degrees to radians, as the world tables take them
constexpr float AC_DEG = 57.2958f;          // radians to degrees
constexpr float AC_KNOTS_TO_FPS = 1.6878f;
constexpr float AC_MAX_SUB_STEP = 0.1f;
constexpr float AC_NO_FLOOR = -1.0e15f;

inline ac_record& ac_current() { return ac_records[ac_current_index]; }
inline const ac_flight_model_record& ac_model() { return ac_flight_model_table[ac_current_class]; }
// Makes the aircraft of record index i the current one.
void ac_select(int index);
// Sets the frame time and splits it into sub-steps of at most 0.1 s; the result is their number.
int ac_set_frame_time(float frame_dt);

// Side and skill: sides 1 and 2 are hostile to each other.
bool ac_sides_hostile(uint8_t a, uint8_t b);
bool ac_sides_friendly(uint8_t a, uint8_t b);
// The enemy skill 0 to 2 that applies to the current aircraft: the settings' value for an
// aircraft hostile to the ownship (a value other than 0 or 2 reads as 1), else 1.
int ac_skill();

// The flight model's operations (one sub-step is all eleven in this order).
void ac_flight_step();
void ac_atmosphere();
void ac_control_gains();
void ac_attitude_commands();
void ac_lift();
void ac_engine_state();
void ac_fuel_burn();
void ac_drag();
void ac_attitude_response();
void ac_world_accel();
void ac_integrate_motion();
void ac_ground_contact();
// The angle of attack (deg) at which the current aircraft's lift gives load factor n.
float ac_aoa_for_load_factor(float n);
// The flight-path matrix of a unit quaternion, column by column.
void ac_path_matrix_from_quaternion(const float q[4], float m[9]);
// The body axes from the flight-path axes turned by the angle of attack and the sideslip, into
// the shared table, and the body's heading, pitch and roll from them.
void ac_body_axes();
// The flight-path quaternion of heading, pitch and roll in degrees.
void ac_quaternion_from_angles(float heading, float pitch, float roll, float q[4]);
// A value on the line through (x1, a) and (x2, b), held at a and b beyond the ends.
float ac_linear(float slope, float intercept, float x, float x1, float a, float x2, float b);

// The control laws and their controllers.
void ac_control_laws();
void ac_control_hold();
void ac_control_route();
void ac_control_formation();
void ac_control_crash();
void ac_terrain_avoid();
// The shared steering laws.
float ac_heading_error(double north_offset, double east_offset);
void ac_turn_law(float n, float sign);
void ac_level_law();
void ac_climb_law(float down_offset);
void ac_bank_correction(float bank_error);
void ac_ground_roll_law(float heading_error);
// Toward a station or an aiming point: the turn law at load factor n signed like the heading
// error, or else level wings, the climb law on the down offset and the rudder on the bearing
// while the wings are within 5 degrees of level, then the bank correction.
void ac_steer(bool turning, float heading_error, float n, float down_offset);
// The pitch input for a wanted flight-path angle, with the angle cap below the corner speed.
void ac_path_law(float wanted_path_angle);

// The air-combat controllers.
void ac_control_air_combat();
void ac_combat_intercept();
void ac_combat_manoeuvre();
void ac_combat_attack();
void ac_gun_solution(double* north, double* east, float* down);

// The decision logic and target assessment.
void ac_mode_logic();
uint8_t ac_threat_detected();
uint8_t ac_combat_should_end();
void ac_plan_landing(int32_t air_base, int32_t runway, int32_t follower);
void ac_repair_and_rearm();
void ac_assess_targets();

// Weapon release, countermeasures and the continuous-enemy pool.
void ac_release_weapons();
void ac_countermeasures();
// The fire an aircraft's gun has gathered toward its next rounds (s), and its clearing at a
// mission start or a respawn.
float ac_gun_gathered(int index);
void ac_gun_reset(int index);
// Keeps the mission's limit of hostile aircraft in play around the ownship (instant action).
void ac_pool_step();
// Brings a pool aircraft back as a fresh aircraft near the ownship; it becomes the current one.
void ac_spawn_hostile(int32_t entity);

// A bounds-checked little-endian reader over a file's bytes: anything short, out of range or
// not finite ends the program with the module's message `what` + ", " + the file's name. The
// surface entities read their own file with it under their tag.
struct ac_file_reader {
    const uint8_t* data;
    size_t size;
    size_t at;
    std::string name;
    const char* what;
    const char* tag = "AC";

    [[noreturn]] void bad() const;
    const uint8_t* take(size_t n);
    int32_t i32();
    int32_t i32_in(int32_t low, int32_t high);
    float f32();
    float f32_in(float low, float high);
    double f64();
    double f64_in(double low, double high);
    // A name field of ten bytes: at most nine characters and a NUL, whatever the file holds.
    void text(char (&out)[AIR_BASE_NAME_SIZE]);
};

// A whole data file of the forces' modules; one that cannot be read ends the program with
// "FILE IO ERROR [tag]. " + could_not_open + ", " + its name.
std::vector<uint8_t> ac_file_bytes(const char* name, const char* tag, const char* could_not_open);

// The mission start: the built-in tables, starting values, the aircraft mission file and the
// settling of every aircraft's flight model.
void ac_build_tables();
void ac_reset_state();
void ac_read_mission_file(const char* name);
// The current aircraft's air, then its controls, forces and attitude run `passes` times at the
// sub-step time it has, so it starts in balance.
void ac_settle(int passes);
void ac_settle_all();
// The starting values of one record.
void ac_reset_record(ac_record& a);
// Whether the routes' leaders, attack targets and runways and the target lists name things
// that exist: formation leaders and targets the ownship or listed aircraft, attack targets
// entity slots or -1, landings an air base and runway of the table.
bool ac_references_sound();
// Copies the current aircraft's position, velocity and attitude into its world slot.
void ac_copy_to_world();
