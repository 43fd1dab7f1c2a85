// The flight-path model: air data, the angle-of-attack, sideslip and roll responses, and the
// integration of the path quaternion into attitude and position.
#include "ownship/constants.h"
#include "ownship/fm.h"
#include "ownship/os_internal.h"

#include "frame/error.h"
#include "frame/settings.h"
#include "sim/pio.h"

#include <algorithm>
#include <cmath>

namespace {

// Altitude in feet at which the atmosphere switches from the sloping speed-of-sound and density
// fits to the branch with a fixed speed of sound.
constexpr float TROPOPAUSE = 36089.0f;
// Density at a ratio of one; dynamic pressure is this times the density ratio times half the
// square of the true airspeed.
constexpr float SEA_LEVEL_DENSITY = 0.0023769f;
// Example: a path rate of 10 deg/s at 500 ft/s gives 10 x 500 x 0.000542466, about 2.71 g.
constexpr float LOAD_PER_RATE = 0.000542466f;   // degrees to radians over g
constexpr float HALF_DEGREE = 0.00872665f;       // half a degree in radians
// Rates and angles smaller than this are flushed to zero, so a response at rest comes to exactly
// zero and stays there.
constexpr float TINY = 1e-7f;

float zero_tiny(float v) { return std::fabs(v) < TINY ? 0.0f : v; }

// The second-order response of the angle of attack and the sideslip angle.
struct response_result {
    float acc;
};

// Spring-damper pull toward cmd from last step's angle and rate, integrated by the trapezoid rule
// with h2 as half the step. Each call stores this step's values in the prev_ references for the
// next one. Example: freq 2, damping 0.5, cmd 10, all prior values 0, h2 0.05 gives acc 40, rate 0
// + 40 x 0.05 = 2, and angle 0 + (2 + 0) x 0.05 = 0.1.
response_result second_order(float freq, float damping, float cmd, float& rate, float& angle, float& prev_acc,
                             float& prev_rate, float& prev_angle, float h2) {
    float acc = freq * freq * (cmd - prev_angle) - 2.0f * damping * freq * prev_rate;
    rate = zero_tiny(prev_rate + (acc + prev_acc) * h2);
    angle = zero_tiny(prev_angle + (rate + prev_rate) * h2);
    prev_acc = acc;
    prev_rate = rate;
    prev_angle = angle;
    return {acc};
}

// Path or body angles (degrees) from the rows of an attitude matrix; with the path straight
// up or down the bank and the heading keep their values.
void angles_from_matrix(const float m[9], float& heading, float& pitch, float& roll) {
    // Clamped so rounding just past plus or minus one can't make asin return NaN; pitch stays
    // within plus or minus 90 and the atan2 angles within plus or minus 180.
    float s = std::clamp(-m[2], -1.0f, 1.0f);
    pitch = std::asin(s) * OS_DEG;
    float c = math_sqrtf(1.0f - s * s);
    if (c != 0.0f) {
        roll = std::atan2(m[5] / c, m[8] / c) * OS_DEG;
        heading = std::atan2(m[1] / c, m[0] / c) * OS_DEG;
    }
}

}  // namespace

// Heading, pitch and roll in degrees; HALF_DEGREE turns each one into half its angle in radians,
// as the half-angle products need. Example: heading 90, pitch 0, roll 0 gives c1 = s1 = 0.7071 and
// q = (0.7071, 0, 0, 0.7071).
void os_quaternion_from_angles(float heading, float pitch, float roll, float q[4]) {
    float c1 = std::cos(heading * HALF_DEGREE), s1 = std::sin(heading * HALF_DEGREE);
    float c2 = std::cos(pitch * HALF_DEGREE), s2 = std::sin(pitch * HALF_DEGREE);
    float c3 = std::cos(roll * HALF_DEGREE), s3 = std::sin(roll * HALF_DEGREE);
    q[0] = c1 * c2 * c3 + s1 * s2 * s3;
    q[1] = c1 * c2 * s3 - s1 * s2 * c3;
    q[2] = c1 * s2 * c3 + s1 * c2 * s3;
    q[3] = s1 * c2 * c3 - c1 * s2 * s3;
}

// The order matters: the atmosphere fills qs and mach before later steps, and the equations of
// motion set the alpha and beta rates and their sines and cosines before os_fm_integrate reads
// them.
void os_fm_step() {
    os_fm_atmosphere();
    os_fm_limits();
    os_fm_controls();
    os_fm_alpha();
    os_fm_lift();
    os_fm_engine();
    os_fm_fuel_burn();
    os_fm_drag();
    os_fm_equations_of_motion();
    os_fm_load_factor();
    os_fm_integrate();
    os_fm_ground_contact();
}

void os_fm_atmosphere() {
    os_flight_state& f = os_fs();
    // Negative altitudes take the sea-level values. s is the square root of the density ratio, so
    // it is squared below. Example: h 0 and 500 ft/s give speed of sound 1116.37, ratio 1, q =
    // 0.0023769 x 250000 / 2, about 297.1, and mach about 0.448.
    float h = std::max(f.altitude, 0.0f);
    float s;
    if (h < TROPOPAUSE) {
        f.speed_of_sound = 1116.3655f - 0.0041111f * h;
        s = 1.0f + h * (-0.000014625f + 5.5973e-11f * h);
    } else {
        f.speed_of_sound = 968.465f;
        s = 1.16625f + h * (-0.00002154395f + 1.19969e-10f * h);
    }
    f.density_ratio = s * s;
    float q = SEA_LEVEL_DENSITY * f.density_ratio * f.true_airspeed * f.true_airspeed / 2.0f;
    f.qs = aircraft_constants.wing_area * q;
    f.mach = f.true_airspeed / f.speed_of_sound;
    f.equivalent_airspeed = math_sqrtf(OS_EAS_FACTOR * q);
}

void os_fm_equations_of_motion() {
    os_flight_state& f = os_fs();
    float h2 = f.half_step_dt;
    float V = f.true_airspeed;

    float alpha_acc = second_order(f.alpha_freq, f.alpha_damping, f.alpha_cmd, f.alpha_rate, f.alpha,
                                   f.prev_alpha_acc, f.prev_alpha_rate, f.prev_alpha, h2)
                          .acc;
    f.cos_alpha = std::cos(f.alpha * OS_RAD);
    f.sin_alpha = std::sin(f.alpha * OS_RAD);
    // A deep stall shows a fixed 32 while the real alpha keeps its response.
    f.alpha_shown = f.deep_stall ? 32.0f : f.alpha;

    // pitch_rate minus alpha_rate is only the lift path rate in degrees, so normal_load scales the
    // path's own turn rate by speed.
    f.pitch_acc = f.lift_path_slope * f.alpha_rate + alpha_acc;
    f.pitch_rate = f.lift_path_rate * OS_DEG + f.alpha_rate;
    f.normal_load = (f.pitch_rate - f.alpha_rate) * V * LOAD_PER_RATE;

    float beta_acc = second_order(f.beta_freq, f.beta_damping, f.beta_cmd, f.beta_rate, f.beta, f.prev_beta_acc,
                                  f.prev_beta_rate, f.prev_beta, h2)
                         .acc;
    f.cos_beta = std::cos(f.beta * OS_RAD);
    f.sin_beta = std::sin(f.beta * OS_RAD);

    // Stays zero at zero speed or with no weight, so the division is never made in those cases and
    // the yaw terms come from the beta rate alone.
    float k = 0.0f;
    if (V != 0.0f && f.gross_weight > 0.0f)
        k = -aircraft_constants.side_force_slope * f.qs * OS_G / (f.gross_weight * V);
    f.yaw_acc = k * f.beta_rate - beta_acc;
    f.yaw_rate = k * f.beta - f.beta_rate;
    f.lateral_load = (f.yaw_rate + f.beta_rate) * V * LOAD_PER_RATE;

    // First-order lag of the roll rate toward its command; a time constant that is not positive
    // falls back to the table's first value, which also keeps the division off zero.
    float roll_time = f.roll_time_const > 0.0f ? f.roll_time_const : aircraft_constants.roll_time_by_alpha.y0;
    f.roll_acc = (f.roll_rate_cmd - f.prev_roll_rate) / roll_time;
    f.roll_rate = zero_tiny(f.prev_roll_rate + (f.roll_acc + f.prev_roll_acc) * h2);
    f.prev_roll_acc = f.roll_acc;
    f.prev_roll_rate = f.roll_rate;
}

void os_fm_integrate() {
    os_flight_state& f = os_fs();
    float h2 = f.half_step_dt;
    float P = f.path_roll_rate;
    // Path-frame body rates in degrees per second: the alpha rate, scaled by cos beta, is taken
    // out of pitch, and the beta rate is added to yaw.
    float Q = f.path_pitch_rate - f.alpha_rate * f.cos_beta;
    float R = f.path_yaw_rate + f.beta_rate;

    // On the ground the path pitch is driven back to level (Q = -path_angle) and the load is held
    // at 1 g.
    if (!f.airborne) {
        if (f.nose_steering) {
            float k = aircraft_constants.nose_steering_rate;
            // Nose steering fades in with speed and halves above 100. Example: at 10 ft/s k is
            // scaled by 0.4.
            if (f.true_airspeed < 25.0f)
                k *= f.true_airspeed / 25.0f;
            else if (f.true_airspeed > 100.0f)
                k *= 0.5f;
            R += k * (settings_block.pedals_fitted ? -pilot_control.rudder : pilot_control.stick_x);
        }
        Q = -f.path_angle;
        f.load_factor = 1.0f;
        f.path_pitch_rate = 0.0f;
        // Leaving the air resets the quaternion to level at the current track and bank, and clears
        // the previous rate so the trapezoid carries no airborne rotation.
        if (f.was_airborne) {
            f.path_angle = 0.0f;
            Q = 0.0f;
            os_quaternion_from_angles(f.track_heading, 0.0f, f.path_bank, f.quat);
            for (int i = 0; i < 4; ++i) {
                f.prev_quat[i] = f.quat[i];
                f.prev_quat_rate[i] = 0.0f;
            }
        }
    }

    const float* q = f.prev_quat;
    // Quaternion rate from P, Q and R; HALF_DEGREE folds together the half of the quaternion
    // kinematics and the degree-to-radian factor.
    float rate[4] = {
        -HALF_DEGREE * (q[1] * P + q[2] * Q + q[3] * R),
        HALF_DEGREE * (q[0] * P - q[3] * Q + q[2] * R),
        HALF_DEGREE * (q[3] * P + q[0] * Q - q[1] * R),
        HALF_DEGREE * (-q[2] * P + q[1] * Q + q[0] * R),
    };
    float n[4];
    float length2 = 0.0f;
    for (int i = 0; i < 4; ++i) {
        n[i] = q[i] + (rate[i] + f.prev_quat_rate[i]) * h2;
        length2 += n[i] * n[i];
    }
    // Renormalised each step so rounding in the trapezoid never lets the matrix stop being a
    // rotation; a zero length falls back to the identity.
    float length = math_sqrtf(length2);
    if (length == 0.0f) {
        n[0] = 1.0f;
        n[1] = n[2] = n[3] = 0.0f;
        length = 1.0f;
    }
    for (int i = 0; i < 4; ++i) {
        f.quat[i] = n[i] / length;
        f.prev_quat[i] = f.quat[i];
        f.prev_quat_rate[i] = rate[i];
    }

    const float* u = f.quat;
    float* M = f.path_matrix;
    // Direction-cosine matrix of the unit quaternion; row 0 is the path's forward direction in
    // north, east and down, so velocity is true airspeed times that row.
    M[0] = u[0] * u[0] + u[1] * u[1] - u[2] * u[2] - u[3] * u[3];
    M[1] = 2.0f * (u[1] * u[2] + u[0] * u[3]);
    M[2] = 2.0f * (u[1] * u[3] - u[0] * u[2]);
    M[3] = 2.0f * (u[1] * u[2] - u[0] * u[3]);
    M[4] = u[0] * u[0] - u[1] * u[1] + u[2] * u[2] - u[3] * u[3];
    M[5] = 2.0f * (u[2] * u[3] + u[0] * u[1]);
    M[6] = 2.0f * (u[0] * u[2] + u[1] * u[3]);
    M[7] = 2.0f * (u[2] * u[3] - u[0] * u[1]);
    M[8] = u[0] * u[0] - u[1] * u[1] - u[2] * u[2] + u[3] * u[3];

    float vn = f.true_airspeed * M[0];
    float ve = f.true_airspeed * M[1];
    float vd = f.true_airspeed * M[2];
    // Trapezoid on the velocity; north and east are doubles. Altitude hold freezes down and
    // altitude while north and east still move.
    f.north += static_cast<double>((vn + f.prev_vel_north) * h2);
    f.east += static_cast<double>((ve + f.prev_vel_east) * h2);
    if (!f.altitude_hold) {
        f.down += (vd + f.prev_vel_down) * h2;
        f.altitude = -f.down;
    }
    f.vel_north = f.prev_vel_north = vn;
    f.vel_east = f.prev_vel_east = ve;
    f.vel_down = f.prev_vel_down = vd;

    angles_from_matrix(M, f.track_heading, f.path_angle, f.path_bank);
    f.cos_path_angle = std::cos(f.path_angle * OS_RAD);
    f.sin_path_angle = std::sin(f.path_angle * OS_RAD);
    f.cos_path_bank = std::cos(f.path_bank * OS_RAD);
    f.sin_path_bank = std::sin(f.path_bank * OS_RAD);
    f.cos_track_heading = std::cos(f.track_heading * OS_RAD);
    f.sin_track_heading = std::sin(f.track_heading * OS_RAD);

    float ca = f.cos_alpha, sa = f.sin_alpha, cb = f.cos_beta, sb = f.sin_beta;
    // Turns the path frame into the body frame by alpha and beta; B = A x M is published and gives
    // the body angles.
    const float A[9] = {ca * cb, -ca * sb, -sa, sb, cb, 0.0f, sa * cb, -sa * sb, ca};
    float* B = f.body_matrix;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            B[r * 3 + c] = A[r * 3] * M[c] + A[r * 3 + 1] * M[3 + c] + A[r * 3 + 2] * M[6 + c];
    for (int i = 0; i < 9; ++i) os_public.os_attitude_matrix[i] = B[i];
    angles_from_matrix(B, f.heading, f.pitch, f.roll);
    f.cos_heading = std::cos(f.heading * OS_RAD);
    f.sin_heading = std::sin(f.heading * OS_RAD);
    f.cos_pitch = std::cos(f.pitch * OS_RAD);
    f.sin_pitch = std::sin(f.pitch * OS_RAD);
    f.cos_roll = std::cos(f.roll * OS_RAD);
    f.sin_roll = std::sin(f.roll * OS_RAD);
}
