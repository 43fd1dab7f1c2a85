// What the gun, the missiles and the bombs share: damage columns, vulnerability, the hit
// message by the target's class, and the ownship's station offsets.
#include "forces/weapon_hits.h"

#include "frame/settings.h"
#include "sim/bkp.h"
#include "sim/msg.h"
#include "sim/os_public.h"
#include "sim/te.h"
#include "sim/vmdb.h"
#include "sim/vo_records.h"

#include <cmath>

// Shared steps for the gun, missile and bomb code: a weapon's damage-table column follows the
// realism options and the shooter's side, a hit becomes a message to the module that owns the
// target's class, and a release point is the launcher's position plus, for the ownship only, a
// station offset read from the visual-output records. Two angle helpers keep a released store's
// roll bounded and level it off.
constexpr int REALISM_OWN_WEAPONS = 10;
constexpr int REALISM_ENEMY_WEAPONS = 15;

int weapon_realism_index(int option) {
    int v = settings_block.realism_options[option];
    return v >= 0 && v <= 2 ? v : 0;
}

bool weapon_hostile(uint8_t a, uint8_t b) { return (a == 1 && b == 2) || (a == 2 && b == 1); }

int weapon_damage_column(int32_t shooter) {
    if (shooter == 0) return weapon_realism_index(REALISM_OWN_WEAPONS);
    if (shooter > 0 && shooter < ENTITY_SLOTS &&
        weapon_hostile(world_tables.entity_side[shooter], world_tables.entity_side[0]))
        return 2 - weapon_realism_index(REALISM_ENEMY_WEAPONS);
    return 1;
}

float weapon_vulnerability(int32_t target, int factor) {
    // A factor outside the record's table reads as 1 instead of indexing past it.
    if (factor < 0 || factor >= VM_VULNERABILITY_FACTORS) return 1.0f;
    return vm_record_of_slot(target).vulnerability[factor];
}

int weapon_send_hit(const hit_message& hit) {
    if (hit.entity_hit < 0 || hit.entity_hit >= ENTITY_SLOTS) return -1;
    uint8_t cls = world_tables.entity_class[hit.entity_hit];
    int module = -1;
    if (cls == ENTITY_OWNSHIP)
        module = MODULE_OS;
    else if (cls == ENTITY_AIRCRAFT)
        module = MODULE_AC;
    else if (cls == ENTITY_SURFACE_OTHER || (cls >= ENTITY_MOVING_UNIT && cls <= ENTITY_SITE_LAST))
        module = MODULE_SE;
    // A class outside those above posts nothing.
    if (module < 0) return -1;
    uint32_t code = module == MODULE_OS ? OS_MSG_HIT : module == MODULE_AC ? AC_MSG_HIT : SE_MSG_HIT;
    msg_post(static_cast<uint8_t>(module), code, MSG_NOW, &hit, sizeof hit);
    return module;
}

void weapon_station_offset(int32_t station, double* north, double* east, float* down) {
    *north = 0.0;
    *east = 0.0;
    *down = 0.0f;
    if (station < 0 || station >= VO_STATIONS) return;
    // Visual output keeps the world offset of every loaded station of the ownship's record.
    for (int r = 0; r < vo_aircraft_count && r < VO_AIRCRAFT_MAX; ++r) {
        const aircraft_display_record& a = vo_aircraft[static_cast<size_t>(r)];
        // Only the ownship's record (entity 0) is used; the first one found wins.
        if (a.entity != 0) continue;
        const station_display_entry& s = a.stations[station];
        *north = s.offset_north;
        *east = s.offset_east;
        *down = s.offset_down;
        return;
    }
}

int32_t weapon_free_slot() {
    // Searching from the top down hands new weapons the highest free slot.
    for (int32_t s = ENTITY_SLOTS - 1; s >= 1; --s)
        if (world_tables.entity_class[s] == ENTITY_FREE) return s;
    return -1;
}

entity_position_record weapon_release_point(int32_t launcher, int32_t station) {
    entity_position_record pos = world_tables.entity_position[launcher];
    if (launcher == 0) {
        double dn, de;
        float dd;
        weapon_station_offset(station, &dn, &de, &dd);
        // Other launchers release from their own position.
        pos.north += dn;
        pos.east += de;
        pos.down += dd;
    }
    return pos;
}

float weapon_wrap_pi(float a) {
    constexpr float PI = 3.14159265f;
    // One step whatever the angle: a roll read from a damaged save may be huge, where repeated
    // subtraction would never get below pi.
    if (!std::isfinite(a)) return 0.0f;
    // For example, 7.0 becomes 7.0 - 6.2832 = 0.7168; an infinite or NaN roll becomes 0.
    return std::remainder(a, 2.0f * PI);
}

float weapon_level_roll(float roll, float dt) {
    constexpr float LEVEL_RATE = 0.5236f;
    if (std::fabs(roll) <= 0.01f) return roll;
    float step = LEVEL_RATE * dt;
    // Roll 0.3 with dt 1 gives a step of 0.5236, so it snaps to 0; roll -1.0 with dt 0.5 gives
    // -0.7382.
    return std::fabs(roll) <= step ? 0.0f : roll - std::copysign(step, roll);
}
