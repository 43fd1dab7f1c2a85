// The standard atmosphere and the fall of a free-falling store.
#include "sim/atmos.h"

#include "frame/error.h"
#include "sim/bkp.h"

#include <cmath>

namespace {

constexpr double HALF_G = 16.087;   // half of 32.174 ft/s2

struct store_drag_entry {
    int ownship_type;
    int aircraft_type;
    float k;
};

constexpr store_drag_entry STORE_DRAG[] = {
    {6, 8, 0.004f}, {7, 9, 0.001f}, {8, 10, 0.05f}, {9, 11, 0.04f}, {10, 12, 0.06f},
};

// The positive root of A t^2 + B t + C = 0 as the fall uses it. A quadratic term that has
// vanished leaves the linear fall; a store that neither falls nor is pulled down lands at once.
double fall_root(double a, double b, double c) {
    if (std::fabs(a) < 1e-9) return std::fabs(b) > 1e-9 ? -c / b : 0.0;
    return (math_sqrt(std::fabs(b * b - 4.0 * a * c)) - b) / (2.0 * a);
}

}  // namespace

void atmos_air_data(float speed, float altitude, float* mach, float* density, float* dynamic_pressure) {
    if (speed <= 0.0f) speed = ATMOS_MIN_SPEED;
    float h = altitude;
    float a, s;
    if (h < ATMOS_TROPOPAUSE) {
        a = -0.0041111f * h + 1116.3655f;
        s = h * (5.5973e-11f * h - 1.4625e-05f) + 1.0f;
    } else {
        a = 968.465f;
        s = h * (1.19969e-10f * h - 2.154395e-05f) + 1.16625f;
    }
    float rho = s * s * ATMOS_SEA_LEVEL_DENSITY;
    *mach = speed / a;
    *density = rho;
    *dynamic_pressure = rho * 0.5f * speed * speed;
}

float atmos_store_drag(int slot, int store_type) {
    for (const auto& e : STORE_DRAG)
        if (store_type == (slot == 0 ? e.ownship_type : e.aircraft_type)) return e.k;
    return 0.0f;
}

void atmos_predict_weapon_drop(int slot, float height, int store_type, double* impact_north, double* impact_east,
                               float* fall_time) {
    if (slot < 0 || slot >= ENTITY_SLOTS) slot = 0;
    const float* v = world_tables.entity_velocity[slot];
    const auto& p = world_tables.entity_position[slot];
    double vn = v[0], ve = v[1], vd = v[2];
    double speed = math_sqrt(vn * vn + ve * ve + vd * vd);
    double un, ue;
    if (speed > 1.0) {
        un = vn / speed;
        ue = ve / speed;
    } else {
        un = speed;
        ue = 0.0;
    }
    float altitude = -p.down;
    float mach, rho, q_dyn;
    atmos_air_data(static_cast<float>(speed), altitude - 0.5f * height, &mach, &rho, &q_dyn);
    double q = static_cast<double>(atmos_store_drag(slot, store_type)) * rho;
    double w = q * speed;

    double t = fall_root(HALF_G - 0.098765 * w * vd, 0.76284 * vd, -static_cast<double>(height));
    double range;
    if (w * t < 0.591) {
        t = fall_root(HALF_G - 0.5 * w * vd, vd, -static_cast<double>(height));
        // Without drag (q = 0) the range formula's limit is the vacuum range V t.
        range = q > 0.0 ? (1.0 - 0.5 * w * t) * (w * t / q) : speed * t;
    } else {
        range = (0.76284 - 0.098765 * w * t) * (w * t / q);
    }
    *impact_north = p.north + range * un;
    *impact_east = p.east + range * ue;
    *fall_time = static_cast<float>(t);
}
