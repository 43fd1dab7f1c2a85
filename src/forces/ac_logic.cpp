// The aircraft's decision logic: waiting, the route and its tactical legs, entering and ending
// air combat, falling after destruction, the landing plan, and repair and re-arming.
#include "forces/ac_internal.h"

#include "sim/bkp.h"
#include "sim/msg.h"
#include "sim/te.h"
#include "sim/vmdb.h"

#include <cmath>

namespace {

// Combat starts only with more than this fuel and ends once fuel drops below it, so at exactly 100
// lb an aircraft already fighting goes on but none enters.
constexpr float FUEL_FOR_COMBAT = 100.0f;   // lb

// One row per skill from ac_skill(), 0 to 2. A novice needs more than 15 s of contact and enters
// only when no other aircraft engages the target (0 < 1), while skill 2 needs 5 s and allows up to
// three others.
struct logic_skill {
    float contact_time;      // s of contact before entering air combat
    int attackers_allowed;   // entry while fewer other aircraft engage the target
    float close_combat;      // s of close combat at most
};
constexpr logic_skill SKILLS[3] = {{15.0f, 1, 150.0f}, {10.0f, 2, 300.0f}, {5.0f, 4, 600.0f}};

// Posts at once a message whose payload is the current aircraft's entity id.
void post_entity(uint8_t module, uint32_t code) {
    int32_t entity = ac_current_entity;
    msg_post(module, code, MSG_NOW, &entity, sizeof entity);
}

// A novice aircraft hostile to the ownship that has been hit keeps out of air combat.
bool damaged_novice() { return ac_skill() == 0 && ac_damaged_table[ac_current_index] != 0; }

// Past the last point the index wraps to 0 and route_completed is set; route_step repairs and
// re-arms at the next reached point and clears the flag.
void next_route_point(ac_record& a) {
    if (++a.route_index >= a.route_count) {
        a.route_completed = 1;
        a.route_index = 0;
    }
}

// Null for an empty route or an index out of range, so every caller checks before reading a point.
const route_point* current_point(const ac_record& a) {
    if (a.route_count <= 0 || a.route_index < 0 || a.route_index >= a.route_count) return nullptr;
    return &a.route[a.route_index];
}

// Acts only once point_reached is set, and clears it at the end so each reached point is handled
// once. A point with an action starts a tactical leg that returns to the route when done; a point
// without one just advances.
void route_step(ac_record& a) {
    if (!a.point_reached) return;
    if (a.route_completed) {
        ac_repair_and_rearm();
        a.route_completed = 0;
    }
    const route_point* p = current_point(a);
    if (p != nullptr && p->action != 0) {
        a.control_mode = AC_CONTROL_TACTICAL;
        a.tactical_mode = p->action;
        a.tactical_exit = AC_EXIT_ROUTE;
        a.leg_done = 0;
        // A timed leg ends dwell_time seconds from now; -1 marks a leg with no time limit, which a
        // landing always is.
        a.leg_end_time = p->dwell_flag && p->action != AC_TACTICAL_LANDING ? world_tables.sim_time + p->dwell_time : -1.0f;
        if (p->action == AC_TACTICAL_PATROL || p->action == AC_TACTICAL_ATTACK) a.alternate_point = 1;
        if (p->action == AC_TACTICAL_LANDING) {
            // The point's entity is taken as the air base and param1 as the runway index; with
            // follower 0 the touchdown point lies 100 ft along.
            ac_plan_landing(p->entity, static_cast<int32_t>(p->param1), 0);
            a.landing_phase = 0;
            a.leg_end_time = -1.0f;
        }
    } else {
        next_route_point(a);
    }
    // Since ac_threat_detected refuses last_engaged_target, clearing it here lets a target left
    // earlier be engaged again after this point.
    a.last_engaged_target = -1;
    a.point_reached = 0;
}

// Runs once the active leg has set leg_done, choosing by tactical_exit: back to the route at the
// next point, out of air combat, the end of a fall with its explosion, sound and trail messages,
// or back to formation with the route as the next exit.
void leg_end(ac_record& a) {
    switch (a.tactical_exit) {
    case AC_EXIT_ROUTE:
        a.control_mode = AC_CONTROL_ROUTE;
        a.tactical_mode = AC_TACTICAL_NONE;
        a.tactical_exit = AC_EXIT_NONE;
        a.leg_end_time = -1.0f;
        next_route_point(a);
        break;
    case AC_EXIT_LEAVE:
        if (a.tactical_mode == AC_TACTICAL_AIR_COMBAT) {
            if (a.target_entry >= 0 && a.target_entry < AC_TARGETS) a.targets[a.target_entry].engaged = 0;
            bool started = world_tables.sim_time >= a.start_time && a.route_count > 0;
            // Leaving air combat returns to the route only if the start time has passed and a
            // route exists, else to waiting.
            a.control_mode = started ? AC_CONTROL_ROUTE : AC_CONTROL_WAIT;
            a.tactical_mode = AC_TACTICAL_NONE;
            a.combat_phase = 0;
            a.tactical_exit = AC_EXIT_NONE;
            a.leg_end_time = -1.0f;
        } else if (a.tactical_mode == AC_TACTICAL_FALLING) {
            // Entity state 0 after the fall; the threat and combat checks treat only state 1 as
            // live.
            world_tables.entity_state[ac_current_entity] = 0;
            post_entity(MODULE_VO, VO_MSG_EXPLOSION);
            int32_t sound = AO_SOUND_WRECK_IMPACT;
            msg_post(MODULE_AO, AO_MSG_WEAPON_SOUND, MSG_NOW, &sound, sizeof sound);
            post_entity(MODULE_VO, VO_MSG_TRAIL_OFF);
        }
        break;
    case AC_EXIT_FORMATION:
        a.tactical_mode = AC_TACTICAL_FORMATION;
        a.tactical_exit = AC_EXIT_ROUTE;
        break;
    default:
        break;
    }
    a.leg_done = 0;
}

// A wingman whose leader starts landing lands behind it.
void follow_landing_leader(ac_record& a) {
    // A route entity of 0 is not looked up, so only a listed aircraft can be followed here.
    const route_point* p = current_point(a);
    if (p == nullptr || p->entity == 0) return;
    int k = ac_record_index_of(p->entity);
    if (k < 0) return;
    const ac_record& leader = ac_records[k];
    if (leader.tactical_mode != AC_TACTICAL_LANDING) return;
    const route_point* lp = current_point(leader);
    if (lp == nullptr) return;
    a.tactical_mode = AC_TACTICAL_LANDING;
    // The formation exit makes leg_end return the wingman to formation once its landing leg is
    // done, and follower 1 puts its touchdown point at 50 ft along instead of 100.
    a.tactical_exit = AC_EXIT_FORMATION;
    ac_plan_landing(lp->entity, static_cast<int32_t>(lp->param1), 1);
    a.landing_phase = 0;
}

}  // namespace

// Checks in priority order, each returning at once: a destroyed aircraft (entity state 2) starts
// falling, then a detected threat starts air combat, and only then does the control mode advance.
void ac_mode_logic() {
    ac_record& a = ac_current();
    if (world_tables.entity_state[ac_current_entity] == 2 && a.tactical_mode != AC_TACTICAL_FALLING) {
        a.control_mode = AC_CONTROL_TACTICAL;
        a.tactical_mode = AC_TACTICAL_FALLING;
        a.tactical_exit = AC_EXIT_LEAVE;
        a.leg_end_time = -1.0f;
        a.leg_done = 0;
        return;
    }
    if (a.tactical_mode != AC_TACTICAL_AIR_COMBAT && a.tactical_mode != AC_TACTICAL_FORMATION && ac_threat_detected()) {
        a.control_mode = AC_CONTROL_TACTICAL;
        a.tactical_mode = AC_TACTICAL_AIR_COMBAT;
        a.combat_phase = 1;
        // A wingman keeps its formation exit so leg_end sends it back to formation after the fight
        // instead of to the route.
        if (a.tactical_exit != AC_EXIT_FORMATION) a.tactical_exit = AC_EXIT_LEAVE;
        a.leg_end_time = -1.0f;
        a.leg_done = 0;
        // ac_threat_detected returns 1 only with target_entry in range, so this index is valid;
        // the flag counts toward other aircraft's attacker limits.
        a.targets[a.target_entry].engaged = 1;
        return;
    }
    switch (a.control_mode) {
    case AC_CONTROL_WAIT:
        if (world_tables.sim_time >= a.start_time && a.route_count > 0) a.control_mode = AC_CONTROL_ROUTE;
        break;
    case AC_CONTROL_ROUTE:
        route_step(a);
        break;
    case AC_CONTROL_TACTICAL:
        // The leg end is handled before the leader check, so a wingman just returned to formation
        // can follow a landing leader in the same call.
        if (a.leg_done) leg_end(a);
        if (a.tactical_mode == AC_TACTICAL_FORMATION) follow_landing_leader(a);
        break;
    default:
        break;
    }
}

// Every gate must pass: a live airborne aircraft that is not a damaged novice, a target of kind 1
// other than the last one engaged, free to engage, armed for air, fueled, and in contact longer
// than its skill needs. Other aircraft engaging the same target are then counted once each; at
// skill 1, one other gives 1 < 2 and entry, two refuse it.
uint8_t ac_threat_detected() {
    const ac_record& a = ac_current();
    const logic_skill& skill = SKILLS[ac_skill()];
    if (damaged_novice()) return 0;
    if (a.target == -1 || a.target_entry < 0 || a.target_entry >= AC_TARGETS) return 0;
    if (world_tables.entity_state[ac_current_entity] != 1 || !a.airborne || a.target_kind != 1) return 0;
    if (a.target == a.last_engaged_target || !a.free_engage || a.no_air_weapon || !(a.fuel > FUEL_FOR_COMBAT)) return 0;
    // Written as a negation so a NaN contact time also refuses entry.
    if (!(a.targets[a.target_entry].contact_time > skill.contact_time)) return 0;
    int others = 0;
    for (int k = 0; k < ac_list.count; ++k) {
        if (k == ac_current_index) continue;
        const ac_record& o = ac_records[k];
        for (int i = 0; i < o.target_count; ++i)
            if (o.targets[i].entity == a.target && o.targets[i].engaged) {
                ++others;
                break;
            }
    }
    return others < skill.attackers_allowed ? 1 : 0;
}

// Returns 1 as soon as any reason to fight lapses: no target, a damaged novice, no air weapon,
// fuel below 100 lb, a target not of kind 1, close combat beyond the skill's limit, or a target
// whose entity state is no longer 1.
uint8_t ac_combat_should_end() {
    const ac_record& a = ac_current();
    const logic_skill& skill = SKILLS[ac_skill()];
    bool go_on = a.target != -1 && a.target_entry >= 0 && !damaged_novice() && !a.no_air_weapon &&
                 a.fuel >= FUEL_FOR_COMBAT && a.target_kind == 1 && a.close_combat_time <= skill.close_combat &&
                 world_tables.entity_state[a.target] == 1;
    return go_on ? 0 : 1;
}

// An air base or runway outside the tables leaves the previous landing points as they were.
// Otherwise nine points given as distance along and offset across the runway become north and east
// through ac_runway_point; the two approach points are offset in the down axis by APPROACH_HEIGHT.
void ac_plan_landing(int32_t air_base, int32_t runway, int32_t follower) {
    if (air_base < 0 || air_base >= air_base_table.count || air_base >= AIR_BASES_MAX) return;
    const air_base_record& base = air_base_table.bases[air_base];
    if (runway < 0 || runway >= base.runway_count || runway >= RUNWAYS_MAX) return;
    const runway_record& r = base.runways[runway];
    const struct {
        double along, across;
        float dh;
    } plan[AC_LANDING_POINTS] = {
        {APPROACH_FAR_ALONG, 0.0, APPROACH_HEIGHT},
        {APPROACH_NEAR_ALONG, 0.0, APPROACH_HEIGHT},
        {50.0, 0.0, 0.0f},
        {r.taxi_along, 0.0, 0.0f},
        {r.taxi_along, r.taxi_across, 0.0f},
        {0.0, r.taxi_across, 0.0f},
        {0.0, 0.0, 0.0f},
        {follower ? 50.0 : 100.0, 0.0, 0.0f},
        {r.runway_length, 0.0, 0.0f},
    };
    ac_record& a = ac_current();
    // The points on the runway and the taxiway are where the aircraft's reference point stands
    // on its wheels: a glide aimed at the runway's surface itself puts the wheels down short of
    // the threshold.
    float wheels = vm_record_of_slot(ac_current_entity).gear_height;
    for (int i = 0; i < AC_LANDING_POINTS; ++i) {
        ac_ground_point g = ac_runway_point(r, plan[i].along, plan[i].across);
        // Only the ground points (dh 0) are raised by the wheel height: a runway at down -500 with
        // a gear height of 6 ft gives down -506.
        float down = r.down + plan[i].dh - (plan[i].dh == 0.0f ? wheels : 0.0f);
        a.landing_points[i] = {g.north, g.east, down};
    }
}

// Returns the current aircraft to its starting state: damage cleared, full health, its initial
// chaff, flares and fuel, and its loadout from loadout_copy, with gross weight rebuilt as empty
// weight plus stores plus fuel.
void ac_repair_and_rearm() {
    ac_record& a = ac_current();
    const ac_flight_model_record& m = ac_model();
    ac_damaged_table[ac_current_index] = 0;
    a.health = 1.0f;
    post_entity(MODULE_VO, VO_MSG_TRAIL_OFF);
    a.chaff = a.initial_chaff;
    a.flares = a.initial_flares;
    a.fuel = a.initial_fuel;
    a.gross_weight = m.empty_weight;
    a.no_air_weapon = 1;
    for (int s = 0; s < a.station_count && s < AC_STATIONS; ++s) {
        ac_station& st = a.stations[s];
        st.store_type = a.loadout_copy[s].store_type;
        st.quantity = a.loadout_copy[s].quantity;
        // A store type beyond the table falls back to row 0 for weight, range and kind.
        const ac_store_record& store = ac_store_table[st.store_type < AC_STORE_TYPES ? st.store_type : 0];
        a.gross_weight += static_cast<float>(st.quantity) * store.store_weight;
        if (st.store_type == AC_STORE_FUEL_TANK) a.fuel += m.tank_fuel;
        st.max_launch_range = store.store_max_range;
        // no_air_weapon was set above and is cleared only by a station still holding an air
        // weapon, a kind up to AC_STORE_GUN with a quantity.
        if (store.store_kind <= AC_STORE_GUN && st.quantity > 0) a.no_air_weapon = 0;
    }
    a.gross_weight += a.fuel;
}
