// The bomb module: the kind table, release with its target choice, removal and the save section.
#include "forces/bmb.h"

#include "forces/ac.h"
#include "forces/msl.h"
#include "forces/weapon_hits.h"
#include "frame/error.h"
#include "sim/atmos.h"
#include "sim/bkp.h"
#include "sim/msg.h"
#include "sim/os_public.h"
#include "sim/save.h"
#include "sim/te.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Indexed by kind. Row 0 stays zero, so kind 0 in a record marks it free; kinds 1..BMB_NUM_KINDS
// are copied from KIND_ROWS.
std::array<bmb_kind_record, BMB_NUM_KINDS + 1> bmb_kind_table{};
uint8_t bmb_plume_byte = 0;
// Entity slots of the bombs in flight in release order, packed from 0 to count; remove_bomb shifts
// later entries down and sets the vacated tail to −1.
bmb_list_record bmb_list{};
bmb_record bmb_records[BMB_MAX_IN_FLIGHT]{};
// Maps an entity slot to its record in bmb_records.
int32_t bmb_index_table[ENTITY_SLOTS]{};

namespace {

// The save and restore sections share this name, with the three blocks in the same order.
constexpr const char* BMB_SECTION = "BOMB_SAVE";
// π/4 rad, the roll offset given to a store released from a rack station.
constexpr float RACKED_ROLL = 0.785398f;
// Kind 1's model; kind n uses 207 + n − 1.
constexpr int32_t FIRST_BOMB_TYPE = 207;
constexpr int32_t ECM_POD_MODEL = 214;
constexpr int32_t FUEL_TANK_MODEL = 215;
constexpr float HALF_G = 16.087f;
// A target chosen by the module further than this many blast radii from the impact point is none.
constexpr float TARGET_REACH_RADII = 50.0f;

// One row per kind 1..BMB_NUM_KINDS; bmb_init copies row n − 1 into bmb_kind_table[n].
constexpr bmb_kind_record KIND_ROWS[BMB_NUM_KINDS] = {
    {0.004f, 300.0f, 5.0f, {1.0f, 0.7f, 0.4f}},      {0.001f, 1200.0f, 5.0f, {2.0f, 1.4f, 0.8f}},
    {0.05f, 750.0f, 5.0f, {1.0f, 0.85f, 0.7f}},      {0.04f, 1000.0f, 5.0f, {1.0f, 0.9f, 0.8f}},
    {0.06f, 60000.0f, 20.0f, {6.0f, 4.0f, 2.0f}},    {0.004f, 1.0f, 500.0f, {0.01f, 0.01f, 0.01f}},
};

bool valid_slot(int32_t s) { return s >= 0 && s < ENTITY_SLOTS; }

bool surface_class(uint8_t cls) {
    return cls == ENTITY_SURFACE_OTHER || (cls >= ENTITY_MOVING_UNIT && cls <= ENTITY_SITE_LAST);
}

// Zeroing sets kind 0, which marks the record free; an entity of −1 keeps it from matching any
// slot in the update and restore checks.
void free_record(bmb_record& r) {
    r = {};
    r.entity = r.target = r.releaser = -1;
}

// The fall time of the closed-form fall a t^2 + b t = h from height h with the releaser's
// down velocity v; a quadratic that no longer opens upward is the drag-free fall.
float fall_time(float a, float b, float h, float v) {
    // The negated test also catches a NaN a. For the drag-free case with a 16.087, b 0 and h 1000:
    // sqrt(64348) / 32.174 = 7.88 s.
    if (!(a > 0.0f)) {
        a = HALF_G;
        b = v;
    }
    return (-b + math_sqrtf(b * b + 4.0f * a * h)) / (2.0f * a);
}

// Where a bomb released now would land, and the nearest target to it: a surface entity, or
// an aircraft on the ground when one is nearer.
int32_t choose_target(const bmb_record& r, float h, float down_velocity, double* impact_n, double* impact_e) {
    float k = r.drag_speed;
    float v = down_velocity;
    // The coefficients follow fall's drop on the dragged branch. Range times dir_down is v
    // t(0.76284 − 0.098765 K t), plus HALF_G t², giving a = HALF_G − 0.098765 K v and b = 0.76284
    // v. The peak clamp of bmb_range_factor is not applied here.
    float t = fall_time(HALF_G - 0.098765f * k * v, 0.76284f * v, h, v);
    float range = r.release_speed * t * (0.76284f - 0.098765f * k * t);
    // When the dragged solution lands with k t below 0.591, the fall is solved again on the
    // low-drag branch, matching the switch in bmb_range_factor.
    if (k * t < 0.591f) {
        t = fall_time(HALF_G - 0.5f * k * v, v, h, v);
        range = r.release_speed * t * (1.0f - 0.5f * k * t);
    }
    *impact_n = r.release_north + static_cast<double>(range * r.dir_north);
    *impact_e = r.release_east + static_cast<double>(range * r.dir_east);

    // Squared horizontal distance only; the down coordinate is ignored.
    auto distance2 = [&](int32_t e) {
        double dn = world_tables.entity_position[e].north - *impact_n;
        double de = world_tables.entity_position[e].east - *impact_e;
        return dn * dn + de * de;
    };
    int32_t surface = -1;
    double surface_d = 1e20;
    for (int32_t e = 0; e < ENTITY_SLOTS; ++e) {
        if (!surface_class(world_tables.entity_class[e])) continue;
        double d = distance2(e);
        if (d < surface_d) {
            surface_d = d;
            surface = e;
        }
    }
    int32_t aircraft = -1;
    // The aircraft start value of 2e20 is above the surface start of 1e20. An aircraft therefore
    // wins only when strictly nearer than the best surface entity, and with no surface entity it
    // wins at any distance under 1e20.
    double aircraft_d = 2e20;
    for (int k2 = 0; k2 < ac_list.count && k2 < AC_MAX_AIRCRAFT; ++k2) {
        int32_t e = ac_list.entity[k2];
        // Only aircraft not flagged airborne are candidates.
        if (!valid_slot(e) || ac_airborne_table[k2]) continue;
        double d = distance2(e);
        if (d < aircraft_d) {
            aircraft_d = d;
            aircraft = e;
        }
    }
    if (aircraft >= 0 && aircraft_d < surface_d) return aircraft;
    return surface;
}

void release(const bmb_release_payload& p) {
    // Rejects kinds outside 1..BMB_NUM_KINDS and releaser or target slots out of range; a target
    // of −1 asks the module to choose one.
    if (p.kind < 1 || p.kind > BMB_NUM_KINDS || !valid_slot(p.releaser) || (p.target != -1 && !valid_slot(p.target)))
        return;
    world_tables_record& w = world_tables;
    // A releaser whose state is 0 releases nothing. A release needs both a free entity slot and a
    // free record, found in that order.
    if (w.entity_state[p.releaser] == 0 || bmb_list.count >= BMB_MAX_IN_FLIGHT) return;
    const int32_t b = weapon_free_slot();
    if (b < 0) return;
    int index = -1;
    for (int i = 0; i < BMB_MAX_IN_FLIGHT; ++i)
        if (bmb_records[i].kind == 0) {
            index = i;
            break;
        }
    if (index < 0) return;

    // The bomb is listed and its world entries are set before its record is filled.
    bmb_list.entity[bmb_list.count++] = b;
    w.entity_class[b] = ENTITY_BOMB;
    w.entity_side[b] = w.entity_side[p.releaser];
    w.entity_state[b] = 1;
    bmb_index_table[b] = index;

    bmb_record& r = bmb_records[index];
    free_record(r);
    r.kind = static_cast<uint8_t>(p.kind);
    r.entity = b;
    r.releaser = p.releaser;
    r.target = p.target;
    // A jettisoned store shows the type given in the payload, and a bomb shows its kind's model; a
    // model out of range shows as 0.
    int32_t model = p.kind == BMB_JETTISONED ? p.entity_type : FIRST_BOMB_TYPE + p.kind - 1;
    w.entity_vm_id[b] = model >= 0 && model < VM_IDS ? model : 0;

    const int32_t shown[3] = {b, p.releaser, p.station};
    msg_post(MODULE_VO, VO_MSG_LAUNCH, MSG_NOW, shown, sizeof shown);
    // Only an ownship release also notifies MODULE_AO.
    if (p.releaser == 0) msg_post(MODULE_AO, AO_MSG_STORE_RELEASE, MSG_NOW, nullptr, 0);

    // The release point goes into both the world position and the record; fall recomputes every
    // frame from the record's copy.
    const entity_position_record pos = weapon_release_point(p.releaser, p.station);
    w.entity_position[b] = pos;
    r.release_north = pos.north;
    r.release_east = pos.east;
    r.release_down = pos.down;

    float* att = w.entity_attitude[b];
    att[0] = w.entity_attitude[p.releaser][0];
    att[1] = w.entity_attitude[p.releaser][1];
    float roll = w.entity_attitude[p.releaser][2];
    // Stations 4 and below roll +π/4 and higher stations −π/4, while the ECM pod and fuel tank
    // types keep the releaser's roll; the result is wrapped by weapon_wrap_pi.
    if (p.entity_type != ECM_POD_MODEL && p.entity_type != FUEL_TANK_MODEL) roll += p.station <= 4 ? RACKED_ROLL : -RACKED_ROLL;
    att[2] = weapon_wrap_pi(roll);

    const float* v = w.entity_velocity[p.releaser];
    for (int i = 0; i < 3; ++i) w.entity_velocity[b][i] = v[i];
    r.release_speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // At 1 ft/s or less the direction defaults to due north; east and down stay 0 from
    // free_record.
    if (r.release_speed > 1.0f) {
        r.dir_north = v[0] / r.release_speed;
        r.dir_east = v[1] / r.release_speed;
        r.dir_down = v[2] / r.release_speed;
    } else {
        r.dir_north = 1.0f;
    }

    // Height above ground comes from os_public for the ownship and from the aircraft table when
    // the releaser is found there; otherwise it is the altitude (−down).
    float h = -w.entity_position[p.releaser].down;
    if (p.releaser == 0) {
        h = os_public.os_height_above_ground;
    } else {
        int k = ac_record_index_of(p.releaser);
        if (k >= 0 && k < AC_MAX_AIRCRAFT) h = ac_height_above_ground_table[k];
    }
    float mach = 0.0f, rho = 0.0f, q = 0.0f;
    // Air data is read midway between the release altitude and the ground: a release at 5000 ft
    // with h 4000 reads density at 3000 ft.
    atmos_air_data(r.release_speed, -pos.down - 0.5f * h, &mach, &rho, &q);
    r.drag = bmb_kind_table[static_cast<size_t>(p.kind)].drag_factor * rho;
    // K, the drag term shared by fall and choose_target, must be set before choose_target runs
    // below.
    r.drag_speed = r.drag * r.release_speed;

    double impact_n = 0.0, impact_e = 0.0;
    bool chosen = p.target == -1;
    if (chosen) {
        r.target_given = 0;
        // choose_target reads the release point, speed, direction and drag_speed filled in above.
        r.target = choose_target(r, h, v[2], &impact_n, &impact_e);
    } else {
        r.target_given = 1;
    }

    // Jettisoned stores open no shot with the scorekeeper, and any target chosen for them is kept.
    if (p.kind != BMB_JETTISONED) {
        if (chosen && r.target >= 0) {
            double dn = w.entity_position[r.target].north - impact_n;
            double de = w.entity_position[r.target].east - impact_e;
            double reach = TARGET_REACH_RADII * bmb_kind_table[static_cast<size_t>(p.kind)].blast_radius;
            // A chosen target too far from the predicted impact is dropped: a blast radius of 300
            // ft gives a reach of 15000 ft.
            if (dn * dn + de * de >= reach * reach) r.target = -1;
        }
        const int32_t shot[3] = {p.releaser, r.target, b};
        msg_post(MODULE_SKP, SKP_MSG_SHOT_OPEN, MSG_NOW, shot, sizeof shot);
    }
}

void remove_bomb(int32_t b) {
    int at = -1;
    // There is no break, so the last match is used; a slot that is not listed is ignored.
    for (int i = 0; i < bmb_list.count && i < BMB_MAX_IN_FLIGHT; ++i)
        if (bmb_list.entity[i] == b) at = i;
    if (at < 0) return;
    world_tables_record& w = world_tables;
    w.entity_class[b] = ENTITY_FREE;
    w.entity_side[b] = 0;
    w.entity_state[b] = 0;
    for (float& v : w.entity_velocity[b]) v = 0.0f;
    // The record is freed, but bmb_index_table[b] keeps its old index.
    free_record(bmb_records[bmb_index_table[b]]);
    // The shift preserves the list's order and packing; the vacated last entry becomes −1.
    for (int i = at; i + 1 < bmb_list.count; ++i) bmb_list.entity[i] = bmb_list.entity[i + 1];
    bmb_list.entity[--bmb_list.count] = -1;
}

// Every count, index, slot, kind and float of the restored blocks is checked before the
// module flies on them.
bool restored_in_range() {
    if (bmb_list.count < 0 || bmb_list.count > BMB_MAX_IN_FLIGHT) return false;
    // Every index-table entry, used or not, must name a record, because bmb_update indexes through
    // them.
    for (int32_t index : bmb_index_table)
        if (index < 0 || index >= BMB_MAX_IN_FLIGHT) return false;
    bool listed[BMB_MAX_IN_FLIGHT] = {};
    // Each listed slot must lie in 1..ENTITY_SLOTS − 1 and point at a distinct record that names
    // the slot back.
    for (int i = 0; i < bmb_list.count; ++i) {
        int32_t b = bmb_list.entity[i];
        if (b < 1 || b >= ENTITY_SLOTS) return false;
        int index = bmb_index_table[b];
        if (listed[index] || bmb_records[index].entity != b) return false;
        listed[index] = true;
    }
    for (int i = 0; i < BMB_MAX_IN_FLIGHT; ++i) {
        const bmb_record& r = bmb_records[i];
        if (r.kind == 0) continue;
        // All float fields must be finite; the double release coordinates are checked in the test
        // below.
        const float f[] = {r.release_down, r.dir_north, r.dir_east, r.dir_down, r.drag,
                           r.drag_speed,   r.release_speed, r.fall_time};
        for (float v : f)
            if (!std::isfinite(v)) return false;
        // Every live record must be listed, with an in-range kind, releaser and target, a 0/1
        // target_given and a non-negative fall time.
        if (!listed[i] || r.kind > BMB_NUM_KINDS || !valid_slot(r.releaser) || (r.target != -1 && !valid_slot(r.target)) ||
            r.target_given > 1 || !std::isfinite(r.release_north) || !std::isfinite(r.release_east) || r.fall_time < 0.0f)
            return false;
    }
    // The reverse also holds: a listed record must be live.
    for (int i = 0; i < BMB_MAX_IN_FLIGHT; ++i)
        if (listed[i] && bmb_records[i].kind == 0) return false;
    return true;
}

}  // namespace

void bmb_init() {
    bmb_kind_table[0] = {};
    for (int k = 1; k <= BMB_NUM_KINDS; ++k) bmb_kind_table[static_cast<size_t>(k)] = KIND_ROWS[k - 1];
    bmb_plume_byte = 0;
    for (bmb_record& r : bmb_records) free_record(r);
    bmb_list = {};
    for (int32_t& e : bmb_list.entity) e = -1;
    // Every slot points at record 0 until a release assigns it one.
    std::memset(bmb_index_table, 0, sizeof bmb_index_table);
}

void bmb_save() {
    save_write_section("BMB", BMB_SECTION,
                       {{&bmb_list, sizeof bmb_list}, {bmb_records, sizeof bmb_records}, {bmb_index_table, sizeof bmb_index_table}});
}

void bmb_restore() {
    // A section that cannot be read returns with the blocks as they are; restored data failing the
    // checks is handed to save_damaged.
    if (!save_read_section("BMB", BMB_SECTION,
                           {{&bmb_list, sizeof bmb_list}, {bmb_records, sizeof bmb_records}, {bmb_index_table, sizeof bmb_index_table}}))
        return;
    if (!restored_in_range()) save_damaged("BMB");
}

void bmb_handle_message(uint32_t code, const void* payload) {
    if (code == BMB_MSG_RELEASE) {
        bmb_release_payload p;
        // The payload is copied into a local first, so the read does not rely on its alignment;
        // codes other than release and remove are ignored.
        std::memcpy(&p, payload, sizeof p);
        release(p);
    } else if (code == BMB_MSG_REMOVE) {
        int32_t b;
        std::memcpy(&b, payload, sizeof b);
        remove_bomb(b);
    }
}
