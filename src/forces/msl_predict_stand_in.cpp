// Stand-in for the missile flyout prediction until the missile module's own flight step
// arrives: a missile of the kind's mean speed flown straight to the intercept point of a target
// moving straight on, for at most the kind's flight time. The missile module replaces this file.
#include "forces/msl.h"

#include "frame/error.h"
#include "sim/bkp.h"

#include <cmath>

namespace {

struct predicted_kind {
    float mean_speed;    // ft/s
    float flight_time;   // s
};
// By missile kind 0-6: none, AIM_9, AIM_120, (none), (none), AGM_65, AGM_88.
constexpr predicted_kind KINDS[7] = {{0, 0}, {2200, 20}, {2600, 40}, {0, 0}, {0, 0}, {1000, 30}, {1800, 40}};

}  // namespace

void msl_predict_flyout(int32_t target, int kind, double* end_north_out, double* end_east_out, float* end_down_out,
                        float* end_time_out, float* impact_time_out) {
    const entity_position_record& own = world_tables.entity_position[0];
    *end_north_out = own.north;
    *end_east_out = own.east;
    *end_down_out = own.down;
    *end_time_out = 0.0f;
    *impact_time_out = -1.0f;
    if (kind < 1 || kind > 6 || target < 0 || target >= ENTITY_SLOTS || KINDS[kind].mean_speed <= 0.0f) return;
    const predicted_kind& k = KINDS[kind];
    const entity_position_record& p = world_tables.entity_position[target];
    const float* v = world_tables.entity_velocity[target];
    const double r[3] = {p.north - own.north, p.east - own.east, static_cast<double>(p.down - own.down)};
    const double range = math_sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    // |r + v t| = s t: (v.v - s^2) t^2 + 2 (r.v) t + r.r = 0, the smallest positive root.
    const double s = k.mean_speed;
    const double a = v[0] * v[0] + v[1] * v[1] + v[2] * v[2] - s * s;
    const double b = 2.0 * (r[0] * v[0] + r[1] * v[1] + r[2] * v[2]);
    const double c = range * range;
    double t = -1.0;
    const double disc = b * b - 4.0 * a * c;
    if (std::fabs(a) > 1e-9 && disc >= 0.0) {
        const double q = math_sqrt(disc);
        const double t1 = (-b - q) / (2.0 * a), t2 = (-b + q) / (2.0 * a);
        t = t1 > 0.0 && (t2 <= 0.0 || t1 < t2) ? t1 : t2;
    }
    if (t > 0.0 && t <= k.flight_time) *impact_time_out = static_cast<float>(t);
    // The reach: the whole flight along the line of sight, carried with the target's motion,
    // so that the end point less the target's travel lies one full flight away.
    const double u = range > 0.0 ? 1.0 / range : 0.0;
    const double reach = s * k.flight_time;
    *end_north_out = own.north + r[0] * u * reach + v[0] * k.flight_time;
    *end_east_out = own.east + r[1] * u * reach + v[1] * k.flight_time;
    *end_down_out = static_cast<float>(own.down + r[2] * u * reach + v[2] * k.flight_time);
    *end_time_out = k.flight_time;
}
