// The scorekeeper's shot log: a record opened at each weapon release and closed by its result.
#include "control_center/skp_internal.h"

#include "frame/random.h"
#include "sim/atmos.h"
#include "sim/bkp.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Below this distance or speed (ft, ft/s) the direction of either is noise: no aspect.
constexpr double ASPECT_MIN_LENGTH = 1.0;

double speed_of(int slot) {
    const float* v = world_tables.entity_velocity[slot];
    return std::sqrt(static_cast<double>(v[0]) * v[0] + static_cast<double>(v[1]) * v[1] +
                     static_cast<double>(v[2]) * v[2]);
}

float altitude_of(int slot) { return -world_tables.entity_position[slot].down; }

// The angle between the target's horizontal course and the line from the launcher to it:
// 0 seen from behind, pi head on.
float aspect_of(int launcher, int target) {
    const auto& a = world_tables.entity_position[launcher];
    const auto& b = world_tables.entity_position[target];
    const double dn = b.north - a.north, de = b.east - a.east;
    const double vn = world_tables.entity_velocity[target][0], ve = world_tables.entity_velocity[target][1];
    const double d = std::sqrt(dn * dn + de * de), v = std::sqrt(vn * vn + ve * ve);
    if (d <= ASPECT_MIN_LENGTH || v <= ASPECT_MIN_LENGTH) return 0.0f;
    const double c = std::clamp((vn * dn + ve * de) / (d * v), -1.0, 1.0);
    return static_cast<float>(std::fabs(std::acos(c)));
}

float range_of(int launcher, int target) {
    const auto& a = world_tables.entity_position[launcher];
    const auto& b = world_tables.entity_position[target];
    const double dn = b.north - a.north, de = b.east - a.east;
    const double dd = static_cast<double>(b.down) - a.down;
    return static_cast<float>(std::sqrt(dn * dn + de * de + dd * dd));
}

// The newest record of the weapon, when it still waits for its result.
shot_record* open_shot_of(int32_t weapon, uint8_t** closed) {
    for (int i = skp_state.shot_count - 1; i >= 0; --i) {
        if (skp_state.shots[i].weapon_entity != weapon) continue;
        if (skp_state.closed[i]) return nullptr;
        *closed = &skp_state.closed[i];
        return &skp_state.shots[i];
    }
    return nullptr;
}

}  // namespace

void skp_shot_fired(const void* payload) {
    if (skp_state.shot_count >= SHOT_LOG_MAX || payload == nullptr) return;
    int32_t ids[3];
    std::memcpy(ids, payload, sizeof ids);
    const int32_t launcher = ids[0], weapon = ids[2];
    int32_t target = ids[1];
    // The log describes the shot from the world tables: a shot they cannot describe is not kept.
    if (!skp_entity_valid(launcher) || !skp_entity_valid(weapon)) return;
    if (!skp_entity_valid(target)) target = -1;

    shot_record s = skp_free_shot();
    s.weapon_entity = weapon;
    s.launcher_entity = launcher;
    s.target_entity = target;
    s.launch_time = world_tables.sim_time;
    s.weapon_type = world_tables.entity_vm_id[weapon];
    s.launcher_side = world_tables.entity_side[launcher];
    s.launcher_type = world_tables.entity_vm_id[launcher];
    s.launcher_altitude = altitude_of(launcher);
    float density = 0.0f, pressure = 0.0f;
    atmos_air_data(static_cast<float>(speed_of(launcher)), s.launcher_altitude, &s.launcher_mach, &density, &pressure);
    if (target >= 0) {
        s.target_side = world_tables.entity_side[target];
        s.target_type = world_tables.entity_vm_id[target];
        s.range = range_of(launcher, target);
        s.aspect = aspect_of(launcher, target);
    }
    const int i = skp_state.shot_count++;
    skp_state.shots[i] = s;
    skp_state.closed[i] = 0;
}

void skp_shot_result(const void* payload) {
    if (payload == nullptr) return;
    skp_shot_report report;
    std::memcpy(&report, payload, sizeof report);
    uint8_t* closed = nullptr;
    shot_record* found = open_shot_of(report.weapon_entity, &closed);
    // A result for a shot not in the log, or one already closed, lands in the spare record,
    // whose launcher is nobody, so it counts for nothing.
    shot_record& s = found != nullptr ? *found : skp_state.spare;
    s.time_of_flight = report.time_of_flight;
    s.result = report.result;
    s.damage = report.damage;

    const bool missile = report.weapon_class == 0;
    if (missile || s.weapon_type == SKP_GUIDED_BOMB_TYPE) {
        if (report.result == SKP_RESULT_NO_TARGET) {
            s.miss_distance = SKP_NO_TARGET_MISS_DISTANCE;
        } else {
            // A guided weapon's report is where it ended; the log scatters it by how hard it hit.
            const float r = random_uniform(&world_tables.random_seed);
            s.miss_distance = report.miss_distance + 10.0f * r + 15.0f * (1.0f - report.damage);
            if (report.damage > 0.0f) s.miss_distance -= report.miss_distance;
        }
    } else {
        s.miss_distance = report.miss_distance;
    }

    if (s.launcher_entity == 0) {
        mission_result_block& r = skp_state.result;
        const bool hit = report.damage > 0.0f;
        if (missile)
            ++(hit ? r.missile_hits : r.missile_misses);
        else
            ++(hit ? r.bomb_hits : r.bomb_misses);
    }
    if (report.result == SKP_RESULT_NO_TARGET) {
        s.target_entity = -1;
        s.target_side = 0;
        s.target_type = 0;
        s.range = 0.0f;
        s.aspect = 0.0f;
    }
    if (closed != nullptr) *closed = 1;
}
