// Stores management: selection of store types and stations, the weapon cycles, store codes,
// release envelopes and the bomb release window.
#include "ownship/os_weapons.h"

#include "ownship/constants.h"
#include "ownship/fm.h"
#include "ownship/os_internal.h"
#include "ownship/os_sensors.h"
#include "ownship/systems.h"

#include "frame/error.h"
#include "sim/bkp.h"

#include <cmath>
#include <cstring>

namespace {

// Display mode for each store type, indexed by type; it has no entry for STORE_M61A1, because
// os_set_master_mode takes the gun's mode from gun_hud_mode instead.
constexpr uint8_t HUD_MODE_OF_TYPE[STORE_M61A1] = {0, 2, 3, 6, 7, 6, 5, 5, 5, 5, 5};
// Seeker model handed to os_seeker_take_store, indexed by type from STORE_NONE through STORE_M61A1
// inclusive, hence one entry more than the table above.
constexpr int32_t SEEKER_MODEL_OF_TYPE[STORE_M61A1 + 1] = {0, 0, 0, 204, 205, 206, 207, 207, 207, 207, 207, 212};

uint8_t gun_hud_mode() { return os_wpn().os_master_class == 1 ? HUD_MODE_EEGS : HUD_MODE_STRF; }

// Clears the selection and readout to navigation without calling os_set_master_mode, so the seeker
// is not told of the change, unlike os_select_store_type(STORE_NONE).
void select_nothing() {
    stores_record& s = os_public.stores;
    hud_record& h = os_public.hud;
    s.selected_station = -1;
    h.store_name = 0;
    h.store_count = 0;
    h.hud_mode = HUD_MODE_NAV;
    os_hud_set_mode(HUD_MODE_NAV);
}

// Class 1 is the air-to-air cycle and class 2 the air-to-ground cycle; any other class gets a null
// cycle and a length of 0.
const uint8_t* cycle_of(int cls, int* n) {
    if (cls == 1) {
        *n = AA_CYCLE_SLOTS;
        return aa_store_cycle.data();
    }
    if (cls == 2) {
        *n = AG_CYCLE_SLOTS;
        return ag_store_cycle.data();
    }
    *n = 0;
    return nullptr;
}

// Walks the cycle from `slot` in `direction` and stops at the first carried type; the n-th step
// lands back on the starting slot, so that slot is tried last. If nothing qualifies, result stays
// 0, `slot` is unchanged and the selection is cleared.
uint8_t step_cycle(int cls, int32_t& slot, int skip_none, int direction) {
    int n = 0;
    const uint8_t* cycle = cycle_of(cls, &n);
    if (cycle == nullptr) return 0;
    // The air-to-ground seeker lock is dropped even when the walk ends on the same type.
    if (cls == 2) os_seeker_clear_lock();
    // Double modulo keeps a negative slot in range: slot -1 with n 4 gives (-1 % 4 + 4) % 4 = 3.
    int at = ((slot % n) + n) % n;
    uint8_t result = 0;
    for (int i = 1; i <= n; ++i) {
        int s = ((at + direction * i) % n + n) % n;
        uint8_t type = cycle[s];
        if (!os_internal.selection.type_carried[type] || (skip_none && type == STORE_NONE)) continue;
        slot = s;
        result = type;
        break;
    }
    if (result == STORE_NONE)
        select_nothing();
    else
        os_select_store_type(result);
    return result;
}

}  // namespace

// Writes the display readout first. While the seeker is guiding it returns before the seeker is
// touched, so the readout can change without the seeker following.
void os_set_master_mode(int t) {
    hud_record& h = os_public.hud;
    if (t <= STORE_NONE || t > STORE_M61A1) {
        h.store_name = 0;
        h.store_count = 0;
        h.hud_mode = HUD_MODE_NAV;
    } else {
        h.store_count = os_internal.selection.type_count[t];
        h.store_name = static_cast<uint8_t>(t);
        h.hud_mode = t == STORE_M61A1 ? gun_hud_mode() : HUD_MODE_OF_TYPE[t];
    }
    if (os_seeker_guiding()) return;
    // The range starts at STORE_NONE, so clearing the selection also hands the seeker its "none"
    // model entry.
    if (t >= STORE_NONE && t <= STORE_M61A1) os_seeker_take_store(t, SEEKER_MODEL_OF_TYPE[t]);
    if (t == STORE_AGM_65 || t == STORE_GBU_10) {
        int32_t toi = os_internal.selection.os_toi;
        // A lock is tried on the target of interest only with radar class 2 and no lock already
        // held; otherwise the seeker is reset to the store type it holds.
        if (toi != -1 && os_internal.radar.radar_class == 2 && !os_public.seeker.seeker_locked)
            os_seeker_try_lock(t, toi);
        else
            os_seeker_reset(os_seeker_store_type());
    }
}

uint8_t os_select_store_type(int t) {
    stores_record& s = os_public.stores;
    hud_record& h = os_public.hud;
    // The gun readout and mode are written even with no rounds. The empty case then drops the
    // display to navigation and returns 0 but leaves the gun as the store name.
    if (t == STORE_M61A1) {
        s.selected_station = -1;
        h.store_name = STORE_M61A1;
        h.store_count = s.gun_rounds;
        h.hud_mode = gun_hud_mode();
        os_set_master_mode(STORE_M61A1);
        // os_set_master_mode only stores hud_mode, so the display's element enables are applied
        // here afterwards.
        os_hud_set_mode(h.hud_mode);
        if (s.gun_rounds <= 0) {
            h.hud_mode = HUD_MODE_NAV;
            os_hud_set_mode(HUD_MODE_NAV);
            return 0;
        }
        return 1;
    }
    if (t == STORE_NONE) {
        s.selected_station = -1;
        h.store_name = 0;
        h.store_count = 0;
        h.hud_mode = HUD_MODE_NAV;
        os_set_master_mode(STORE_NONE);
        os_hud_set_mode(HUD_MODE_NAV);
        return 1;
    }
    // Stations are tried in station_search_order and the first loaded station of the type wins;
    // when none is loaded, 0 is returned and the previous selection stands.
    for (int32_t station : station_search_order) {
        const os_station_entry& e = s.stations[station];
        if (e.type != t || e.count == 0) continue;
        s.selected_station = station;
        os_set_master_mode(t);
        os_hud_set_mode(h.hud_mode);
        return 1;
    }
    return 0;
}

uint8_t os_next_station(int cls, int32_t& slot, int skip_none) { return step_cycle(cls, slot, skip_none, 1); }
uint8_t os_prev_station(int cls, int32_t& slot, int skip_none) { return step_cycle(cls, slot, skip_none, -1); }

void os_selected_store_kind() {
    stores_record& s = os_public.stores;
    uint8_t hud_mode = os_public.hud.hud_mode;
    // A valid station gives its type. Without one, the gun counts as selected in a gun display
    // mode, or in ACM radar mode when rounds remain and an air-to-air weapon type is set.
    if (s.selected_station >= 0 && s.selected_station < OS_STATIONS)
        s.selected_kind = s.stations[s.selected_station].type;
    else if (hud_mode == HUD_MODE_EEGS || hud_mode == HUD_MODE_STRF ||
             (os_public.radar.radar_mode == RADAR_ACM && s.gun_rounds > 0 && os_wpn().aa_weapon_type != STORE_NONE))
        s.selected_kind = STORE_M61A1;
    else
        s.selected_kind = STORE_NONE;
}

int32_t os_store_code(int station) {
    if (station < 0 || station >= OS_STATIONS) return 0;
    const os_station_entry& e = os_public.stores.stations[station];
    // Only loaded stations whose type lies from STORE_AIM_9 to STORE_FUEL have a code, and the gun
    // is excluded even inside that range.
    if (e.count <= 0 || e.type < STORE_AIM_9 || e.type > STORE_FUEL || e.type == STORE_M61A1) return 0;
    return store_type_table[e.type].code;
}

uint8_t os_release_envelope_ok(int type) {
    if (type < STORE_AIM_9 || type > STORE_B_61) return 1;
    const release_envelope_row& r = release_envelope_table[static_cast<size_t>(type)];
    const os_flight_state& f = os_internal.flight;
    // All bounds are inclusive, and roll is compared by its magnitude, so the envelope is
    // symmetric in bank.
    bool ok = f.mach <= r.mach_max && f.altitude <= r.altitude_max && f.pitch >= r.pitch_min && f.pitch <= r.pitch_max &&
              std::fabs(f.roll) <= r.roll_max && f.load_factor >= r.load_min && f.load_factor <= r.load_max;
    return ok ? 1 : 0;
}

float os_release_window(double dn, double de, float dd) {
    const os_flight_state& f = os_internal.flight;
    float speed = std::sqrt(f.vel_north * f.vel_north + f.vel_east * f.vel_east + f.vel_down * f.vel_down);
    // A near-zero speed would make the division below meaningless, so such a state is always
    // outside the window.
    if (speed <= 1.0f) return -1.0f;
    // A target above the aircraft has a negative drop; its fall time is taken from the magnitude.
    float t = math_sqrtf(std::fabs(2.0f * dd / OS_G));
    // The bomb is taken to keep the aircraft's full speed for the whole fall time.
    float throw_distance = speed * t;
    float range2 = static_cast<float>(dn * dn + de * de);
    // The horizontal offset projected on the horizontal velocity, divided by the full three-axis
    // speed; across is the remaining horizontal miss by Pythagoras.
    float along = static_cast<float>(f.vel_north * dn + f.vel_east * de) / speed;
    float across = math_sqrtf(range2 - along * along);
    // The target must lie between half and one and a half throw distances ahead, within a fifth of
    // it sideways. With t 8 s at 500 ft/s, throw is 4000, so along must be 2000-6000 and across at
    // most 800.
    if (along > 1.5f * throw_distance || along < 0.5f * throw_distance || across > 0.2f * throw_distance) return -1.0f;
    return t;
}

float os_bomb_release_window() {
    double north, east;
    float down;
    // A negative target index means the seeker has nothing designated.
    if (os_seeker_target() < 0) return -1.0f;
    os_seeker_aim_point(&north, &east, &down);
    const os_flight_state& f = os_internal.flight;
    // Offsets are target minus ownship, so a positive down difference means the point lies below
    // the aircraft.
    return os_release_window(north - f.north, east - f.east, down - f.down);
}

void os_reset_cues() { os_radar_reset_lock(); }

uint8_t os_default_aa_mode() { return os_realism(REALISM_AVIONICS) == 0 ? RADAR_TWS : RADAR_RWS; }

// The whole public radar record is replaced by the template, and the range scale is restored
// afterwards only on request.
void os_switch_radar_record(bool keep_scale) {
    int32_t scale = os_public.radar.range_scale;
    os_public.radar = os_wpn().radar_record_template;
    if (keep_scale) os_public.radar.range_scale = scale;
}

void os_weapons_reset() {
    os_weapons_state& w = os_wpn();
    // Every field starts at zero; only the fields after this need another starting value.
    std::memset(&w, 0, sizeof w);
    w.radar_saved_range = 40;
    w.radar_acm_saved_range = 40;
    w.missile_override_type = STORE_AIM_120;
    w.dogfight_type = STORE_AIM_9;
    w.missile_override_mode = RADAR_TWS;
    w.dogfight_mode = RADAR_ACM;
    // -1 is the "no target" value, the same one os_set_master_mode tests os_toi against.
    w.saved_toi = -1;
    os_blank_radar_record(w.radar_record_template);
}

void os_blank_radar_record(radar_record& t) {
    // Byte for byte, padding included: the saved copy is compared with a fresh one.
    std::memset(&t, 0, sizeof t);
    t.radar_mode = RADAR_STBY;
    t.range_scale = 40;
    t.cursor_y = 0.75f;
}
