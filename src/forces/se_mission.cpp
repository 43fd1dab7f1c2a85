// The surface entity mission file: its three groups read field by field into the module's
// records and the world tables, with every count, id, kind, number and reference checked.
#include "forces/ac_internal.h"
#include "forces/se.h"

#include "frame/misc.h"
#include "sim/bkp.h"
#include "sim/mission_file.h"
#include "sim/terrain.h"
#include "sim/vmdb.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t FIRST_SITE_CLASS = ENTITY_SITE_FIRST;
constexpr int32_t LAST_SITE_CLASS = ENTITY_SITE_LAST;
constexpr int32_t SURFACE_MISSILE_MODEL = 300;   // weapon kinds 1 to 3 fire models 300 to 302

// What the reader keeps between the groups: which slots the file has taken, and which are sites.
struct file_state {
    ac_file_reader& r;
    bool taken[ENTITY_SLOTS] = {};
    bool site[ENTITY_SLOTS] = {};
};

// The fields every group begins with. The id must be a free slot of 1 to 170 that no aircraft
// holds; the file's down is read and dropped, since the entity is set on the ground.
int32_t read_entity(file_state& f, int group_index, uint8_t cls) {
    ac_file_reader& r = f.r;
    auto& w = world_tables;
    int32_t id = r.i32_in(1, ENTITY_SLOTS - 1);
    if (f.taken[id] || ac_record_index_of(id) >= 0) r.bad();
    f.taken[id] = true;
    r.i32();
    int32_t vm = r.i32_in(0, VM_IDS - 1);
    uint8_t side = static_cast<uint8_t>(r.i32());
    double north = r.f64();
    double east = r.f64();
    r.f32();
    float heading = r.f32();

    se_list.entity[se_list.count++] = id;
    se_group_index_table[id] = group_index;
    w.entity_vm_id[id] = vm;
    vm_used_flags[vm] = 1;
    w.entity_class[id] = cls;
    w.entity_side[id] = side;
    w.entity_state[id] = 1;
    for (int i = 0; i < 3; ++i) w.entity_velocity[id][i] = 0.0f;
    w.entity_attitude[id][0] = heading;
    w.entity_attitude[id][1] = w.entity_attitude[id][2] = 0.0f;
    const vm_record& model = vm_record_of_slot(id);
    float clearance = model.gear_height > 0.0f ? model.gear_height : model.base_offset;
    w.entity_position[id] = {north, east, -(terrain_ground_height(north, east) + clearance)};
    return id;
}

// The defence fields that sites and moving units share, up to the threshold.
void read_defence(file_state& f, int32_t id, se_threat_site_record& s) {
    ac_file_reader& r = f.r;
    s.state = static_cast<uint8_t>(r.i32_in(SE_STATE_IDLE, SE_STATE_FIRE));
    s.site_type = static_cast<uint8_t>(r.i32_in(0, SE_SITE_TYPES));
    se_sector_bearing_table[id] = r.f32();
    se_sector_halfwidth_table[id] = r.f32();
    s.weapon_kind = static_cast<uint8_t>(r.i32_in(0, SE_WEAPON_KINDS));
    s.rounds = r.i32();
    int32_t linked = r.i32_in(0, SE_LINKED_SITES);
    for (int i = 0; i < linked; ++i) s.linked_sites[i] = r.i32();
    int32_t targets = r.i32_in(0, SE_TARGETS);
    for (int i = 0; i < targets; ++i) s.target_list[i] = r.i32();
    se_threshold_table[id] = r.f32();
    if (s.weapon_kind >= 1 && s.weapon_kind <= 3 && s.rounds > 0)
        vm_used_flags[SURFACE_MISSILE_MODEL + s.weapon_kind - 1] = 1;
}

void read_mask(ac_file_reader& r, se_threat_site_record& s) {
    for (auto& sector : s.se_terrain_mask_table)
        for (float& band : sector) band = r.f32();
}

void read_static_target(file_state& f, int i) {
    int32_t id = read_entity(f, i, ENTITY_STATIC_OBJECT);
    se_threshold_table[id] = f.r.f32();
}

void read_site(file_state& f, int i) {
    ac_file_reader& r = f.r;
    se_threat_site_record& s = se_threat_site_records[i];
    int32_t id = read_entity(f, i, ENTITY_SITE_FIRST);
    world_tables.entity_class[id] = static_cast<uint8_t>(r.i32_in(FIRST_SITE_CLASS, LAST_SITE_CLASS));
    f.site[id] = true;
    read_defence(f, id, s);
    read_mask(r, s);
}

void read_moving_unit(file_state& f, int i) {
    ac_file_reader& r = f.r;
    se_moving_target_record& m = se_moving_target_records[i];
    int32_t id = read_entity(f, i, ENTITY_MOVING_UNIT);
    se_moving_list.entity[se_moving_list.count++] = id;
    for (int k = 0; k < 3; ++k) world_tables.entity_velocity[id][k] = r.f32();
    r.i32();
    read_defence(f, id, m.site);
    m.route_start_time = r.f32();
    m.route_loop = r.i32();
    int32_t points = r.i32_in(0, SE_FILE_ROUTE_POINTS);
    for (int k = 0; k < points; ++k) {
        se_route_point& p = m.se_route[k];
        p.time = r.f32();
        p.north = r.f64();
        p.east = r.f64();
        p.down = r.f32();
    }
    m.se_route[points].time = -1.0f;
    read_mask(r, m.site);
}

// Cues come only from the file's own sites, and targets are the ownship or listed aircraft.
void check_references(const file_state& f, const se_threat_site_record& s) {
    for (int32_t e : s.linked_sites) {
        if (e <= 0) break;
        if (e >= ENTITY_SLOTS || !f.site[e]) f.r.bad();
    }
    for (int32_t t : s.target_list) {
        if (t < 0) break;
        if (t != 0 && ac_record_index_of(t) < 0) f.r.bad();
    }
}

}  // namespace

void se_read_mission_file(const char* name) {
    std::vector<uint8_t> image = ac_file_bytes(name, "SE", "Could not open surface entity mission file");
    ac_file_reader r{image.data(), image.size(), 0, file_display_name(name), "Bad surface entity mission file", "SE"};
    file_state f{r};
    int32_t statics = r.i32_in(0, SE_MAX_ENTITIES);
    for (int i = 0; i < statics; ++i) read_static_target(f, i);
    int32_t sites = r.i32_in(0, std::min(SE_MAX_THREAT_SITES, SE_MAX_ENTITIES - se_list.count));
    for (int i = 0; i < sites; ++i) read_site(f, i);
    int32_t units = r.i32_in(0, std::min(SE_MAX_MOVING_TARGETS, SE_MAX_ENTITIES - se_list.count));
    for (int i = 0; i < units; ++i) read_moving_unit(f, i);
    for (int i = 0; i < sites; ++i) check_references(f, se_threat_site_records[i]);
    for (int i = 0; i < units; ++i) check_references(f, se_moving_target_records[i].site);
}
