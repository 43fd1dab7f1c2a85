// The gun module: its type table, the site list of automatic targets, messages and the save
// section.
#include "ownship/gun.h"

#include "sim/bkp.h"
#include "sim/save.h"
#include "sim/vmdb.h"

#include <cmath>
#include <cstring>

std::array<gun_type_record, GUN_TYPES + 1> gun_type_table{};
gun_published_block_record gun_published_block{};
gun_burst_record gun_bursts[GUN_BURSTS]{};
gun_target_site_list_record gun_target_site_list{};

namespace {

constexpr const char* GUN_SECTION = "GUN_SAVE";
constexpr int GUN_TARGET_FACTOR = 16;

constexpr gun_type_record TYPE_ROWS[GUN_TYPES] = {
    {2000.0f, 2.0f, 50.0f, {0.15f, 0.08f, 0.04f}},
    {3000.0f, 2.0f, 50.0f, {0.15f, 0.08f, 0.04f}},
    {4000.0f, 5.0f, 50.0f, {0.05f, 0.03f, 0.01f}},
};

bool valid_slot(int32_t s) { return s >= 0 && s < ENTITY_SLOTS; }

void clear_burst(gun_burst_record& b) {
    b = {};
    b.shooter = -1;
    b.target = -1;
}

bool finite_all(const float* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}

// Every count, index, slot, type and float of the restored blocks is checked before the
// module flies on them.
bool restored_in_range() {
    const gun_burst_list_record& l = gun_burst_list;
    if (l.count < 0 || l.count > GUN_BURSTS) return false;
    bool listed[GUN_BURSTS] = {};
    for (int k = 0; k < l.count; ++k) {
        int32_t b = l.burst[k];
        if (b < 0 || b >= GUN_BURSTS || listed[b]) return false;
        listed[b] = true;
    }
    for (int b = 0; b < GUN_BURSTS; ++b) {
        const gun_burst_record& r = gun_bursts[b];
        if (r.gun_type > GUN_TYPES || (r.gun_type != 0) != listed[b]) return false;
        if (!listed[b]) continue;
        int live = l.live_rounds[b];
        if (live < 1 || live > GUN_MAX_LIVE) return false;
        bool used[GUN_ROUNDS] = {};
        for (int i = 0; i < live; ++i) {
            int32_t s = l.live_slots[b][i];
            if (s < 0 || s >= GUN_ROUNDS || used[s]) return false;
            used[s] = true;
        }
        if (!valid_slot(r.shooter) || (r.target != -1 && !valid_slot(r.target)) || r.oldest_slot < 0 ||
            r.oldest_slot >= GUN_ROUNDS || r.next_slot < 0 || r.next_slot >= GUN_ROUNDS)
            return false;
        for (const gun_round_state& round : r.rounds)
            if (!finite_all(round.velocity, 3) || !std::isfinite(round.time) || round.bullets < 0 || round.disarmed < 0 ||
                round.disarmed > 1)
                return false;
    }
    for (const auto& burst : gun_round_table)
        for (const gun_round_position& p : burst)
            if (!std::isfinite(p.north) || !std::isfinite(p.east) || !std::isfinite(p.down)) return false;
    const gun_impact_point_record& i = gun_impact_point;
    if (i.valid > 1 || !std::isfinite(i.north) || !std::isfinite(i.east) || !std::isfinite(i.down)) return false;
    if (gun_target_site_list.count < 0 || gun_target_site_list.count > ENTITY_SLOTS) return false;
    for (int k = 0; k < gun_target_site_list.count; ++k)
        if (!valid_slot(gun_target_site_list.entity[k])) return false;
    return true;
}

}  // namespace

void gun_init() {
    gun_type_table[0] = {};
    for (int t = 1; t <= GUN_TYPES; ++t) gun_type_table[static_cast<size_t>(t)] = TYPE_ROWS[t - 1];
    for (gun_burst_record& b : gun_bursts) clear_burst(b);
    gun_published_block = {};
    gun_target_site_list = {};
    // The surface entities a round may pick as its target when the shooter names none.
    for (int32_t e = 1; e < ENTITY_SLOTS; ++e) {
        uint8_t cls = world_tables.entity_class[e];
        bool surface = cls == ENTITY_SURFACE_OTHER || (cls >= ENTITY_MOVING_UNIT && cls <= ENTITY_SITE_LAST);
        if (surface && vm_record_of_slot(e).vulnerability[GUN_TARGET_FACTOR] > 0.0f)
            gun_target_site_list.entity[gun_target_site_list.count++] = e;
    }
}

void gun_update() {
    for (int k = 0; k < gun_burst_list.count && k < GUN_BURSTS; ++k) gun_update_burst(gun_burst_list.burst[k], world_tables.sim_dt);
}

void gun_save() {
    save_write_section("GUN", GUN_SECTION,
                       {{&gun_published_block, sizeof gun_published_block},
                        {gun_bursts, sizeof gun_bursts},
                        {&gun_target_site_list.count, sizeof gun_target_site_list.count},
                        {gun_target_site_list.entity, sizeof gun_target_site_list.entity}});
}

void gun_restore() {
    if (!save_read_section("GUN", GUN_SECTION,
                           {{&gun_published_block, sizeof gun_published_block},
                            {gun_bursts, sizeof gun_bursts},
                            {&gun_target_site_list.count, sizeof gun_target_site_list.count},
                            {gun_target_site_list.entity, sizeof gun_target_site_list.entity}}))
        return;
    if (!restored_in_range()) save_damaged("GUN");
    for (gun_burst_record& b : gun_bursts) b.type_reference = b.gun_type;
}

void gun_handle_message(uint32_t code, const void* payload) {
    if (code == GUN_MSG_FIRE) {
        gun_fire_payload p;
        std::memcpy(&p, payload, sizeof p);
        gun_fire(p);
    } else if (code == GUN_MSG_ROUND_END) {
        int32_t at[2];
        std::memcpy(at, payload, sizeof at);
        gun_round_end(at[0], at[1]);
    }
}
