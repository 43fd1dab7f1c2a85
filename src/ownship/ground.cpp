// Ground contact: the wheels on the terrain, lift-off, wheel drag and brakes, the touchdown
// and its judgement, the crash, landing and gear-overspeed damage, and the runway test.
#include "ownship/constants.h"
#include "ownship/fm.h"
#include "ownship/os_internal.h"
#include "ownship/os.h"

#include "forces/ac.h"
#include "frame/random.h"
#include "frame/settings.h"
#include "sim/bkp.h"
#include "sim/msg.h"
#include "sim/pio.h"
#include "sim/terrain.h"
#include "sim/te.h"

#include <cmath>

namespace {

// Wheels are tested against the terrain only below 200 ft above ground; higher up the contact
// altitude is set to FAR_ABOVE so that no altitude reaches it.
constexpr float NEAR_GROUND = 200.0f;
constexpr float CONTACT_GAP = 0.2f;
constexpr float FAR_ABOVE = -1.0e15f;
constexpr float NOSE_STEERING_SPEED = 337.8f;   // 200 kt

// The failure table's row of each damage-record system.
constexpr int FAILURE_ROW_OF[DAMAGE_SYSTEMS] = {FAIL_AP,  FAIL_FCS, FAIL_LGR, FAIL_SPB, FAIL_ENG,
                                                FAIL_FUL, FAIL_OXG, FAIL_RDR, FAIL_WPN, FAIL_GUN,
                                                FAIL_ECM, FAIL_EXP, FAIL_IFF, FAIL_ILS, FAIL_RWR};

// Landing realism picks the test, levels above 2 reading as 2. Level 0 crashes only on a sink rate
// over 1000. Level 1 also crashes on true airspeed over 500, gear up or roll past 90°. The top
// level tightens these to 30, 425 and 45° and also needs a runway under the wheels.
bool crash_landing(const os_flight_state& f) {
    bool gear = os_public.instrument.gear_down != 0;
    float vs = f.vel_down;
    float roll = std::fabs(f.roll);
    switch (os_realism(REALISM_LANDING)) {
    case 0:
        return vs > 1000.0f;
    case 1:
        return vs > 100.0f || f.true_airspeed > 500.0f || !gear || roll > 90.0f;
    default:
        return vs > 30.0f || f.true_airspeed > 425.0f || !gear || roll > 45.0f || !f.on_runway;
    }
}

// Roll, then pitch, picks the systems at risk: inverted past 135°, banked past 45°, near level
// within 20° of pitch, nose up, and otherwise nose down.
void crash_damage(const os_flight_state& f) {
    bool at_risk[DAMAGE_SYSTEMS] = {};
    bool ecm = os_internal.selection.ecm_pod_carried != 0;
    float roll = std::fabs(f.roll);
    auto risk = [&](std::initializer_list<int> systems) {
        for (int s : systems) at_risk[s] = true;
    };
    if (roll > 135.0f) {
        risk({DMG_FUL, DMG_FCS, DMG_GUN, DMG_RWR, DMG_IFF});
    } else if (roll > 45.0f) {
        risk({DMG_FUL, DMG_FCS, DMG_WPN});
        if (ecm) risk({DMG_ECM});
    } else if (std::fabs(f.pitch) < 20.0f) {
        risk({DMG_FCS, DMG_LGR, DMG_EXP, DMG_RWR});
        if (ecm) risk({DMG_ECM});
    } else if (f.pitch >= 20.0f) {
        risk({DMG_FCS, DMG_OXG, DMG_LGR, DMG_RDR, DMG_AP});
    } else {
        risk({DMG_ENG, DMG_FCS, DMG_LGR, DMG_EXP, DMG_SPB});
    }
    float now = world_tables.sim_time;
    for (int s = 0; s < DAMAGE_SYSTEMS; ++s) {
        failure_row& row = os_internal.failures.failure_table[FAILURE_ROW_OF[s]];
        // A system whose failure is already timed is skipped. Each other system at risk fails with
        // even odds, at most 1.5 s later, since the delay is 3·r with r under 0.5.
        if (!at_risk[s] || row.failure_time >= 0.0f) continue;
        float r = random_uniform(&world_tables.random_seed);
        if (r >= 0.5f) continue;
        row.failure_time = now + 3.0f * r;
        if (s == DMG_ENG) {
            float r2 = random_uniform(&world_tables.random_seed);
            // A second draw sets the engine state: 2 with 50 % odds, 1 with 40 %, and 3 and 4 with
            // 5 % each.
            os_internal.engine.os_engine_state = r2 < 0.5f ? 2 : r2 < 0.9f ? 1 : r2 < 0.95f ? 3 : 4;
        }
    }
}

void gear_overspeed(const os_flight_state& f) {
    static constexpr float GROUND_LIMIT[3] = {760.0f, 500.0f, 425.0f};
    static constexpr float AIR_LIMIT[3] = {400.0f, 350.0f, 300.0f};
    failure_row& gear = os_internal.failures.failure_table[FAIL_LGR];
    // Only a lowered gear that has not yet failed is tested. Airborne, equivalent airspeed is
    // compared with a limit chosen by flight-model realism; on the ground, true airspeed is
    // compared with one chosen by landing realism. The failure starts at once.
    if (gear.failure_time >= 0.0f || !os_public.instrument.gear_down) return;
    bool over = f.airborne ? f.equivalent_airspeed > AIR_LIMIT[os_realism(REALISM_FLIGHT_MODEL)]
                           : f.true_airspeed > GROUND_LIMIT[os_realism(REALISM_LANDING)];
    if (over) gear.failure_time = world_tables.sim_time;
}

// A value-initialized record answers an entity model id or index out of range, so callers read
// zero fields rather than another entity's model.
const vm_record g_no_model{};

}  // namespace

const vm_record& os_model_record() {
    int id = world_tables.entity_vm_id[0];
    if (id < 0 || id >= VM_IDS) return g_no_model;
    int index = world_tables.vm_index[id];
    if (index < 0 || index >= VM_RECORDS) return g_no_model;
    return world_tables.vm_records[index];
}

void os_fm_ground_contact() {
    os_flight_state& f = os_fs();
    const aircraft_constants_block& c = aircraft_constants;
    const vm_record& model = os_model_record();
    bool gear_down = os_public.instrument.gear_down != 0;

    f.terrain_height = os_terrain_height(f.north, f.east);
    os_public.os_height_above_ground = f.altitude - f.terrain_height;
    if (os_public.os_height_above_ground < NEAR_GROUND) {
        // The lowest point is the gear when it is down and the aircraft is not past 90° of bank,
        // otherwise half the model's height.
        float z = gear_down && std::fabs(f.path_bank) <= 90.0f ? model.gear_height : model.height * 0.5f;
        const float* B = f.body_matrix;
        // Each test point is carried from body axes to north, east and altitude by the body
        // matrix, and it touches when it lies within 0.2 ft of the terrain there.
        auto touches = [&](float x, float y) {
            double n = f.north + x * B[0] + y * B[3] + z * B[6];
            double e = f.east + x * B[1] + y * B[4] + z * B[7];
            float altitude = f.altitude - (x * B[2] + y * B[5] + z * B[8]);
            return altitude < os_terrain_height(n, e) + CONTACT_GAP ? 1 : 0;
        };
        f.nose_contact = static_cast<uint8_t>(touches(model.nose_gear_position, 0.0f));
        f.right_contact = static_cast<uint8_t>(touches(model.main_gear_position, model.main_gear_half_track));
        f.left_contact = static_cast<uint8_t>(touches(model.main_gear_position, -model.main_gear_half_track));
        f.prev_wheels_in_contact = f.wheels_in_contact;
        f.wheels_in_contact = f.nose_contact + f.right_contact + f.left_contact;

        float bank = f.path_bank * OS_RAD;
        // The contact altitude blends the half track and z by bank: level it is terrain plus z, at
        // 90° terrain plus the half track. Altitude and down are both clamped to it so the
        // aircraft never sinks below.
        f.contact_altitude = std::fabs(std::sin(bank)) * model.main_gear_half_track + std::fabs(std::cos(bank)) * z +
                             f.terrain_height;
        if (f.altitude <= f.contact_altitude) {
            f.altitude = f.contact_altitude;
            f.down = -f.altitude;
        }
        f.on_runway = f.wheels_in_contact > 0 ? static_cast<uint8_t>(os_runway_under_point(f.north, f.east)) : 0;
        float per_wheel = c.rolling_drag + (f.wheel_brakes && gear_down ? c.brake_drag : 0.0f);
        f.ground_drag = static_cast<float>(f.wheels_in_contact) * per_wheel;
    } else {
        f.contact_altitude = FAR_ABOVE;
        f.nose_contact = f.left_contact = f.right_contact = 0;
        f.wheels_in_contact = f.prev_wheels_in_contact = 0;
        f.ground_drag = 0.0f;
        f.on_runway = 0;
    }

    if (f.wheels_in_contact == 0) f.wheel_brakes = 0;
    f.was_airborne = f.airborne;
    // With all three wheels down or at the contact altitude, the aircraft stays grounded unless
    // the path is no steeper than 5° down, the stick is back past 0.2 and equivalent airspeed is
    // above the stall speed.
    if (f.wheels_in_contact == 3 || f.altitude <= f.contact_altitude) {
        bool lift_off = f.path_angle > -5.0f && pilot_control.stick_y > 0.2f && f.equivalent_airspeed > f.stall_speed;
        f.airborne = lift_off ? 1 : 0;
    } else {
        f.airborne = 1;
    }
    os_public.os_airborne = f.airborne;

    f.nose_steering = gear_down && f.nose_contact && f.true_airspeed < NOSE_STEERING_SPEED ? 1 : 0;

    // Each rise in the number of wheels touching, with the gear down and roll under 90°, posts a
    // touchdown cue.
    if (gear_down && f.wheels_in_contact > f.prev_wheels_in_contact && std::fabs(f.roll) < 90.0f)
        msg_post(MODULE_AO, AO_MSG_TOUCHDOWN, MSG_NOW, nullptr, 0);

    bool crash = false;
    // The crash test, and the speed brake switch reset unless the speed brake is damaged, happen
    // only on the first contact after none.
    if (f.wheels_in_contact > 0 && f.prev_wheels_in_contact == 0) {
        if (!os_damaged(DMG_SPB)) f.speed_brake_switch = 0;
        crash = crash_landing(f);
    }

    uint8_t& state = world_tables.entity_state[0];
    // A wreck touching the ground, or a crash with the crash option set, sets the entity state to
    // 0 and posts destroyed, crash and smoke-off messages. Input is stopped only if the ownship's
    // fate was still flying.
    if ((state == 2 && f.wheels_in_contact > 0) || (settings_block.realism_options[REALISM_CRASHES] && crash)) {
        state = 0;
        int32_t slot = 0;
        msg_post(MODULE_VO, VO_MSG_DESTROYED, MSG_NOW, &slot, sizeof slot);
        msg_post(MODULE_AO, AO_MSG_CRASH, MSG_NOW, nullptr, 0);
        msg_post(MODULE_VO, VO_MSG_SMOKE_OFF, MSG_NOW, nullptr, 0);
        if (os_public.os_fate == OS_FATE_FLYING) msg_post(MODULE_PIO, PIO_MSG_STOP_INPUT, MSG_NOW, nullptr, 0);
    }

    if (settings_block.realism_options[REALISM_LANDING_DAMAGE]) {
        gear_overspeed(f);
        if (crash) crash_damage(f);
    }
}

// The nearest base is found by squared distance. Each of its runways is a rectangle starting at
// the runway's point and running along its heading, so a point counts only between 0 and the
// runway length ahead of it and within half the width to either side.
int os_runway_under_point(double north, double east) {
    int count = air_base_table.count < AIR_BASES_MAX ? air_base_table.count : AIR_BASES_MAX;
    int nearest = -1;
    double best = 0.0;
    for (int i = 0; i < count; ++i) {
        double dn = north - air_base_table.bases[i].north;
        double de = east - air_base_table.bases[i].east;
        double d = dn * dn + de * de;
        if (nearest < 0 || d < best) {
            nearest = i;
            best = d;
        }
    }
    if (nearest < 0) return 0;
    const air_base_record& base = air_base_table.bases[nearest];
    int runways = base.runway_count < RUNWAYS_MAX ? base.runway_count : RUNWAYS_MAX;
    for (int r = 0; r < runways; ++r) {
        const runway_record& rw = base.runways[r];
        double dn = north - rw.north;
        double de = east - rw.east;
        double psi = static_cast<double>(rw.heading) * OS_RAD;
        double along = std::sin(psi) * de + std::cos(psi) * dn;
        double across = std::cos(psi) * de - std::sin(psi) * dn;
        if (along > 0.0 && along < rw.runway_length && std::fabs(across) < rw.runway_width * 0.5) return 1;
    }
    return 0;
}

// The one place the ownship asks the world for the ground.
float os_terrain_height(double north, double east) { return terrain_ground_height(north, east); }
