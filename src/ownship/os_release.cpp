// The pilot's weapon keys: missile launch and bomb release, the gun trigger, flares, chaff,
// the jammer, and the jettison selection and jettison, with the stores bookkeeping behind them.
#include "ownship/constants.h"
#include "ownship/fm.h"
#include "ownship/gun.h"
#include "ownship/os.h"
#include "ownship/os_internal.h"
#include "ownship/os_sensors.h"
#include "ownship/os_weapons.h"
#include "ownship/systems.h"

#include "forces/bmb.h"
#include "forces/msl.h"
#include "forces/weapon_hits.h"
#include "frame/random.h"
#include "frame/settings.h"
#include "sim/bkp.h"
#include "sim/msg.h"
#include "sim/te.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int REALISM_STORES_USED = 0;
constexpr int REALISM_EXPENDABLES_USED = 1;
constexpr float ROUND_INTERVAL = 0.06f;   // s of trigger time behind one round
constexpr uint32_t AO_MSG_JETTISON = 54;
constexpr uint32_t AO_MSG_COUNTERMEASURE = 58;
constexpr uint32_t AO_MSG_GUN_FIRING = 80;
constexpr int ALL_STATIONS = 9;
constexpr uint8_t MFD_SEEKER_PAGE = 6;
constexpr float FUEL_FAILURE_CHANCE = 0.01f;

const char* const WPN = "    WPN SYS MSG:   ";
const char* const GUN = "    GUN SYS MSG:   ";
const char* const EXP = "    EXP SYS MSG:   ";
const char* const ECM = "    ECM SYS MSG:   ";
const char* const WHEELS = " WT ON WHEELS LOCK ";
const char* const DAMAGE = "  DAMAGE LOCK-OUT  ";

// An option counts as set only at the exact value 1.
bool option_set(int option) { return settings_block.realism_options[option] == 1; }
bool airborne() { return os_internal.flight.airborne != 0; }

float roll_arm(int station) {
    const vm_record& model = os_model_record();
    if (station < 0 || station >= VM_STATIONS) return 0.0f;
    // Station 4's roll arm is its vertical offset. Other stations use their lateral offset, and
    // out-of-range stations contribute nothing.
    return station == 4 ? std::fabs(model.stations[4].vertical) : std::fabs(static_cast<float>(model.stations[station].lateral));
}

float inertia_weight(int type) {
    // Fuel tanks add a full tank's fuel to their store weight for roll inertia, though not for
    // gross weight in `unload`.
    return store_type_table[static_cast<size_t>(type)].weight + (type == STORE_FUEL ? aircraft_constants.tank_fuel : 0.0f);
}

// Takes n stores of a type off a station's weight, drag and roll inertia.
void unload(int station, int type, int n) {
    os_flight_state& f = os_fs();
    float count = static_cast<float>(n);
    f.gross_weight -= count * store_type_table[static_cast<size_t>(type)].weight;
    f.stores_drag -= count * store_type_table[static_cast<size_t>(type)].drag;
    f.stores_inertia -= count * inertia_weight(type) * roll_arm(station);
    // The clamp keeps accumulated rounding from leaving a negative roll inertia after the last
    // store goes.
    if (f.stores_inertia < 0.0f) f.stores_inertia = 0.0f;
}

bool any_station_loaded() {
    for (const os_station_entry& e : os_public.stores.stations)
        if (e.count != 0) return true;
    return false;
}

bool loaded(int station) {
    const os_station_entry& e = os_public.stores.stations[station];
    // A station is loaded only with both a type and a non-zero count.
    return e.type != 0 && e.count != 0;
}

// After the last store of a type left: the next carried weapon of the master-mode class.
void type_gone(int type) {
    os_internal.selection.type_carried[type] = 0;
    os_reset_cues();
    os_weapons_state& w = os_wpn();
    // Only the cycle of the current master class is advanced. Another class keeps its stale weapon
    // type.
    if (w.os_master_class == 1) w.aa_weapon_type = os_next_station(1, w.aa_weapon_slot, 1);
    if (w.os_master_class == 2) w.ag_weapon_type = os_next_station(2, w.ag_weapon_slot, 1);
}

void clear_gun_selection() {
    os_selection_state& sel = os_internal.selection;
    os_weapons_state& w = os_wpn();
    hud_record& h = os_public.hud;
    sel.type_count[STORE_M61A1] = 0;
    sel.type_carried[STORE_M61A1] = 0;
    h.store_name = 0;
    h.store_count = 0;
    if (w.os_master_class == 1) {
        w.aa_weapon_type = 0;
        // The cycle slot is set to the last slot of its cycle, and the HUD drops to navigation
        // mode along with the gun selection.
        w.aa_weapon_slot = AA_CYCLE_SLOTS - 1;
    } else if (w.os_master_class == 2) {
        w.ag_weapon_type = 0;
        w.ag_weapon_slot = AG_CYCLE_SLOTS - 1;
    }
    h.hud_mode = HUD_MODE_NAV;
    os_hud_set_mode(HUD_MODE_NAV);
}

// The target of a missile launch by the radar mode: the target of interest in the modes that
// track one, in the ground-mapping modes only at the most forgiving avionics level.
int32_t radar_target() {
    const int32_t toi = os_internal.selection.os_toi;
    switch (os_public.radar.radar_mode) {
    case RADAR_TWS:
    case RADAR_SAM:
    case RADAR_STT:
    case RADAR_ACM:
    case RADAR_FTT:
    case RADAR_GMTT:
        return toi;
    case RADAR_GM:
    case RADAR_GMTI:
        return os_realism(REALISM_AVIONICS) == 0 ? toi : -1;
    default:
        return -1;
    }
}

void launch_missile(int type, int station) {
    int32_t target = radar_target();
    // Targets outside -1..ENTITY_SLOTS-1 become -1, so the launch goes out with no target.
    if (target < -1 || target >= ENTITY_SLOTS) target = -1;
    uint8_t status = target < 0 ? MSL_LAUNCH_NO_TARGET : MSL_LAUNCH_GUIDED;
    if (type == STORE_AIM_9) {
        // AIM-9 needs lock tone (2), AIM-120 refuses a designation of kind 4, and AGM-88 needs an
        // emitting site. Each downgrades only the status, keeping the target.
        if (target >= 0 && os_public.os_missile_tone != 2) status = MSL_LAUNCH_NO_TONE;
    } else if (type == STORE_AIM_120) {
        if (target >= 0 && os_radar_designated_kind() == 4) status = MSL_LAUNCH_JAMMED;
    } else if (type == STORE_AGM_88) {
        if (target >= 0 && os_site_state(target) == 0) status = MSL_LAUNCH_SILENT_SITE;
    } else {
        // Other guided types fire on the seeker's own target when the seeker is not already
        // guiding, holds this type, and a seeker page is on either display. Otherwise the seeker
        // is aimed at the radar target, which is dropped if the gimbal or lock range check fails.
        const bool video = os_public.os_mfd_left_page == MFD_SEEKER_PAGE || os_public.os_mfd_right_page == MFD_SEEKER_PAGE;
        if (!os_seeker_guiding() && os_seeker_store_type() == type && video) {
            target = os_seeker_target();
            status = os_public.seeker.seeker_locked ? MSL_LAUNCH_GUIDED : MSL_LAUNCH_NO_TARGET;
        } else if (target >= 0) {
            const entity_position_record& at = world_tables.entity_position[target];
            os_seeker_set_aim_point(at.north, at.east, at.down);
            if (os_seeker_gimbal(type, at.north, at.east, at.down) != 0 || !os_seeker_lock_range_ok(target)) {
                status = MSL_LAUNCH_NO_TARGET;
                target = -1;
            }
        }
    }
    // The table is indexed by store type, so `type` must lie in 0..STORE_GBU_10, which release's
    // range check ensures.
    static constexpr uint8_t KIND_OF_TYPE[STORE_GBU_10 + 1] = {0, 1, 2, 5, 6, 7};
    msl_launch_payload p{};
    p.kind = KIND_OF_TYPE[type];
    p.station = station;
    p.launcher = 0;
    p.target = target;
    p.status = status;
    msg_post(MODULE_MSL, MSL_MSG_LAUNCH, MSG_NOW, &p, sizeof p);
}

void release() {
    // Refusals run in order: on the ground, weapons damaged, then no store, then outside the
    // release envelope.
    if (!airborne()) return os_refuse(WPN, WHEELS, REQ_DENIED);
    if (os_damaged(DMG_WPN)) return os_refuse(WPN, DAMAGE, REQ_DENIED);
    stores_record& s = os_public.stores;
    const int station = s.selected_station;
    if (station < 0 || station >= OS_STATIONS) return;
    os_station_entry& e = s.stations[station];
    const int type = e.type;
    if (type == STORE_NONE || e.count == 0) return;
    if (!os_release_envelope_ok(type)) return os_refuse(WPN, "  INVALID LAUNCH   ", REQ_DENIED);

    if (type >= STORE_AIM_9 && type <= STORE_GBU_10) {
        launch_missile(type, station);
    } else if (type >= STORE_MK_82 && type <= STORE_B_61) {
        // Bomb kinds are the store type minus 5.
        bmb_release_payload p{type - 5, station, 0, os_internal.selection.os_toi, os_store_code(station)};
        msg_post(MODULE_BMB, BMB_MSG_RELEASE, MSG_NOW, &p, sizeof p);
    } else {
        return;   // the weapon cycles select stations only for types 1 to 10
    }

    // Without the stores-used option nothing is deducted, so the station keeps firing
    // indefinitely.
    if (!option_set(REALISM_STORES_USED)) return;
    os_selection_state& sel = os_internal.selection;
    --e.count;
    if (sel.type_count[type] > 0) --sel.type_count[type];
    unload(station, type, 1);
    if (e.count > 0) return;
    // When a station empties it is cleared, dropped from the jettison selection, and the next
    // store of the same type is selected if any remain.
    e.type = STORE_NONE;
    if (s.jettison_station == station) s.jettison_station = -1;
    if (!any_station_loaded()) os_wpn().jettison_exhausted = 1;
    if (sel.type_count[type] > 0)
        os_select_store_type(type);
    else
        type_gone(type);
}

void fire_gun() {
    if (!airborne()) return os_refuse(GUN, WHEELS, REQ_DENIED);
    if (os_damaged(DMG_GUN)) return os_refuse(GUN, DAMAGE, REQ_DENIED);
    stores_record& s = os_public.stores;
    // The trigger does nothing unless the gun is the selected store or the radar is in ACM.
    if (os_public.hud.store_name != STORE_M61A1 && os_public.radar.radar_mode != RADAR_ACM) return;
    if (s.gun_rounds <= 0) {
        clear_gun_selection();
        return os_refuse(GUN, "   NO GUN ROUNDS   ", REQ_DENIED);
    }
    msg_post(MODULE_AO, AO_MSG_GUN_FIRING, MSG_NOW, nullptr, 0);
    // Rounds follow the time the trigger is held, whatever the frame rate: each carries the
    // whole hundredths gathered, and the rest waits for the next one.
    // Cut from each frame's own time, a frame of 1/72 s would fire one bullet and a frame below
    // 0.01 s none while the rounds left still fell; 0.06 s is the shortest whole-hundredths gap
    // at which rounds of 2 s flight keep a burst under its 39 live rounds.
    float& gathered = os_wpn().gun_time_gathered;
    gathered += os_fs().frame_time;
    // The tolerances absorb float error: 0.06 gathered gives 6 rounds rather than 5. From 0.065
    // gathered, 6 rounds leave 0.005 for the next frame.
    if (gathered < ROUND_INTERVAL - 1e-5f) return;
    int32_t bullets = static_cast<int32_t>(gathered * 100.0f + 1e-3f);
    gathered = std::max(0.0f, gathered - static_cast<float>(bullets) * 0.01f);
    const bool used = option_set(REALISM_STORES_USED);
    // With the stores-used option, the burst is cut to the rounds left and the gun selection
    // clears at zero.
    if (used) bullets = std::min(bullets, s.gun_rounds);
    gun_fire_payload p{1, 0, os_internal.selection.os_toi, bullets};
    msg_post(MODULE_GUN, GUN_MSG_FIRE, MSG_NOW, &p, sizeof p);
    if (!used) return;
    s.gun_rounds -= bullets;
    if (s.gun_rounds <= 0) {
        s.gun_rounds = 0;
        clear_gun_selection();
        return;
    }
    os_internal.selection.type_count[STORE_M61A1] = s.gun_rounds;
    if (os_public.hud.store_name == STORE_M61A1) os_public.hud.store_count = s.gun_rounds;
}

void countermeasure(bool flare) {
    if (!airborne()) return os_refuse(EXP, WHEELS, REQ_DENIED);
    if (os_damaged(DMG_EXP)) return os_refuse(EXP, DAMAGE, REQ_DENIED);
    stores_record& s = os_public.stores;
    instrument_record& ins = os_public.instrument;
    const int32_t ownship = 0;
    if (flare) {
        if (s.flare_count == 0) return os_refuse(EXP, "     NO FLARES     ", REQ_DENIED);
        // Flares go to the missile module and chaff to VO, each with ownship slot 0. Both also
        // post the countermeasure sound to AO.
        msg_post(MODULE_MSL, MSL_MSG_FLARE, MSG_NOW, &ownship, sizeof ownship);
        msg_post(MODULE_AO, AO_MSG_COUNTERMEASURE, MSG_NOW, nullptr, 0);
        // Counts fall in both the stores record and the instrument record, and only under the
        // expendables option.
        if (option_set(REALISM_EXPENDABLES_USED)) {
            --s.flare_count;
            --ins.flare_count;
        }
        return;
    }
    if (s.chaff_count == 0) return os_refuse(EXP, "     NO CHAFF      ", REQ_DENIED);
    os_public.os_last_chaff_time = world_tables.sim_time;
    msg_post(MODULE_VO, VO_MSG_CHAFF, MSG_NOW, &ownship, sizeof ownship);
    msg_post(MODULE_AO, AO_MSG_COUNTERMEASURE, MSG_NOW, nullptr, 0);
    if (option_set(REALISM_EXPENDABLES_USED)) {
        --s.chaff_count;
        --ins.chaff_count;
    }
}

void jammer() {
    // The jammer toggles on each request, once the pod and damage checks pass.
    if (!os_internal.selection.ecm_pod_carried) return os_refuse(ECM, "    NO ECM POD     ", REQ_DENIED);
    if (os_damaged(DMG_ECM)) return os_refuse(ECM, DAMAGE, REQ_DENIED);
    os_public.instrument.ecm_on = !os_public.instrument.ecm_on;
}

void jettison_step(bool up) {
    os_weapons_state& w = os_wpn();
    if (w.jettison_exhausted) return;
    int32_t& sel = os_public.stores.jettison_station;
    const int32_t old = sel;
    const int step = up ? 1 : -1;
    // The selection cycles through -1 (none), stations 0..8 and 9 (all), wrapping at either end.
    auto advance = [&](int32_t v) {
        v += step;
        if (v > ALL_STATIONS) v = -1;
        if (v < -1) v = ALL_STATIONS;
        return v;
    };
    int32_t v = advance(old);
    // Every value is looked at once at most: the walk stops at "all" (9) and "none" (-1).
    for (int guard = 0; v >= 0 && v < ALL_STATIONS && !loaded(v) && guard < ALL_STATIONS + 2; ++guard) {
        v = advance(v);
        if (v == old) {
            v = -1;
            break;
        }
    }
    sel = v;
    // Stepping straight between none and all means no station held a store, so the jettison cycle
    // is marked exhausted.
    if ((up && old == -1 && v == ALL_STATIONS) || (!up && old == ALL_STATIONS && v == -1)) {
        w.jettison_exhausted = 1;
        sel = -1;
    }
}

// Drops a whole station; its tanks take their fuel with them.
void jettison_station(int station, bool fuel_failure_draw) {
    os_station_entry& e = os_public.stores.stations[station];
    const int type = e.type;
    const int n = e.count;
    // Jettisoned stores go to the bomb module with no target.
    bmb_release_payload p{BMB_JETTISONED, station, 0, -1, os_store_code(station)};
    msg_post(MODULE_BMB, BMB_MSG_RELEASE, MSG_NOW, &p, sizeof p);
    unload(station, type, n);
    if (type == STORE_FUEL) {
        os_flight_state& f = os_fs();
        // Each tank takes up to one tank's worth of external fuel, limited by what remains. Total
        // fuel never goes below 0.
        for (int i = 0; i < n; ++i) {
            float leaving = std::min(f.external_fuel, aircraft_constants.tank_fuel);
            f.fuel = std::max(0.0f, f.fuel - leaving);
            f.external_fuel -= leaving;
            f.gross_weight -= leaving;
        }
        // Only a jettison-all can draw the 1% fuel-system failure, and only under the
        // landing-damage option.
        if (fuel_failure_draw && settings_block.realism_options[REALISM_LANDING_DAMAGE] != 0 &&
            random_uniform(&world_tables.random_seed) < FUEL_FAILURE_CHANCE)
            os_internal.failures.failure_table[FAIL_FUL].failure_time = world_tables.sim_time;
    }
    os_selection_state& sel = os_internal.selection;
    if (os_valid_store_type(type)) {
        // The type count cannot go negative. At zero the type is no longer carried.
        sel.type_count[type] = std::max(0, sel.type_count[type] - n);
        if (sel.type_count[type] == 0) sel.type_carried[type] = 0;
    }
    e.count = 0;
    e.type = STORE_NONE;
}

void jettison() {
    if (!airborne()) return os_refuse(WPN, WHEELS, REQ_DENIED);
    stores_record& s = os_public.stores;
    os_weapons_state& w = os_wpn();
    int last_type = -1;
    if (s.jettison_station == -1) {
        os_refuse(WPN, " NO JETT STORE SEL ", REQ_DENIED);
    } else if (s.jettison_station == ALL_STATIONS) {
        // A jettison-all drops every loaded station and keeps the type of the last one, then ends
        // the jettison cycle.
        for (int station = 0; station < OS_STATIONS; ++station) {
            if (!loaded(station)) continue;
            last_type = s.stations[station].type;
            jettison_station(station, true);
        }
        s.jettison_station = -1;
        w.jettison_exhausted = 1;
    } else if (s.jettison_station >= 0 && s.jettison_station < OS_STATIONS) {
        const int station = s.jettison_station;
        if (s.stations[station].count == 0) {
            os_refuse(WPN, " NO JETT STORE SEL ", REQ_DENIED);
        } else {
            last_type = s.stations[station].type;
            jettison_station(station, false);
            s.jettison_station = -1;
            if (!any_station_loaded()) w.jettison_exhausted = 1;
        }
    }
    if (last_type >= 0) {
        msg_post(MODULE_AO, AO_MSG_JETTISON, MSG_NOW, nullptr, 0);
        const int selected = s.selected_station;
        // Reselection runs only when the selected station is now empty, going to another station
        // of the last dropped type or the next weapon.
        if (selected >= 0 && selected < OS_STATIONS && s.stations[selected].count == 0) {
            if (os_internal.selection.type_count[last_type] > 0)
                os_select_store_type(last_type);
            else
                type_gone(last_type);
        }
    }
    bool pod = false;
    // The pod flag is rebuilt from the stations. Losing the pod clears its damage, failure time
    // and jammer state.
    for (const os_station_entry& e : s.stations)
        if (e.type == STORE_ECM_POD && e.count > 0) pod = true;
    os_internal.selection.ecm_pod_carried = pod ? 1 : 0;
    if (!pod) {
        os_public.damage.system[DMG_ECM] = 0;
        os_internal.failures.failure_table[FAIL_ECM].failure_time = -1.0f;
        os_public.instrument.ecm_on = 0;
    }
}

}  // namespace

void os_request_weapons(uint32_t code) {
    // Requests other than these eight codes are ignored.
    switch (code) {
    case OS_MSG_RELEASE:
        release();
        break;
    case OS_MSG_FLARE:
        countermeasure(true);
        break;
    case OS_MSG_CHAFF:
        countermeasure(false);
        break;
    case OS_MSG_GUN_FIRE:
        fire_gun();
        break;
    case OS_MSG_ECM:
        jammer();
        break;
    case OS_MSG_JETT_NEXT:
        jettison_step(true);
        break;
    case OS_MSG_JETT_PREV:
        jettison_step(false);
        break;
    case OS_MSG_JETTISON:
        jettison();
        break;
    default:
        break;
    }
}
