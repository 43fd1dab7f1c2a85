// The master-mode class and weapon requests, the radar's power switch, and the missile and
// dogfight overrides with the cancel that puts the saved selection back.
#include "ownship/constants.h"
#include "ownship/fm.h"
#include "ownship/os.h"
#include "ownship/os_internal.h"
#include "ownship/os_sensors.h"
#include "ownship/os_weapons.h"
#include "ownship/systems.h"

namespace {

// With this as the limit, an ACM range scale above 10 comes down to 10; weapon_request passes 11
// instead, so there a scale of 11 is kept and only larger ones drop to 10.
constexpr int32_t ACM_MAX_SCALE = 10;

// The chosen type and cycle slot of a class (1 air-to-air, 2 air-to-ground).
uint8_t& class_type(int cls) { return cls == 1 ? os_wpn().aa_weapon_type : os_wpn().ag_weapon_type; }
int32_t& class_slot(int cls) { return cls == 1 ? os_wpn().aa_weapon_slot : os_wpn().ag_weapon_slot; }
uint8_t& class_saved_mode(int cls) {
    return cls == 1 ? os_internal.radar.radar_saved_aa_mode : os_internal.radar.radar_saved_ag_mode;
}
// The mode a class starts in when it has no saved mode: the air-to-air default comes from
// os_default_aa_mode, air-to-ground always starts in ground map.
uint8_t class_default_mode(int cls) { return cls == 1 ? os_default_aa_mode() : static_cast<uint8_t>(RADAR_GM); }

// Stores the station cycle's answer as the class's chosen type; the class's slot is handed to the
// cycle along with it.
void step_class(int cls, bool forward) {
    int32_t& slot = class_slot(cls);
    class_type(cls) = forward ? os_next_station(cls, slot, 0) : os_prev_station(cls, slot, 0);
}

// Selects the class's chosen type; when it is no longer carried, the next carried one.
void select_or_next(int cls) {
    if (os_select_store_type(class_type(cls)) == 0) class_type(cls) = os_next_station(cls, class_slot(cls), 1);
}

void limit_acm_scale(int32_t above) {
    radar_record& radar = os_public.radar;
    if (radar.radar_mode == RADAR_ACM && radar.range_scale > above) radar.range_scale = ACM_MAX_SCALE;
}

// Codes 5 to 8: the class a key asks for, and a step of its weapon cycle.
void weapon_request(uint32_t code) {
    // cls is 1 for the two air-to-air codes and 2 otherwise, so other is always the opposite class
    // (3 - 1 = 2, 3 - 2 = 1).
    os_weapons_state& w = os_wpn();
    auto& rc = os_internal.radar;
    radar_record& radar = os_public.radar;
    const int cls = code == OS_MSG_AA_WEAPON_NEXT || code == OS_MSG_AA_WEAPON_PREV ? 1 : 2;
    const int other = 3 - cls;
    const bool forward = code == OS_MSG_AA_WEAPON_NEXT || code == OS_MSG_AG_WEAPON_NEXT;

    // The master class follows the key even when the radar is off; radar_power reads it at the
    // next power-up to pick a class.
    w.os_master_class = static_cast<uint8_t>(cls);
    // Only a radar running the other class is switched here. With the radar off, or already in
    // this class, the key just steps the weapon cycle.
    if (rc.radar_class == other) {
        w.radar_prev_class = static_cast<uint8_t>(other);
        rc.radar_class = static_cast<uint8_t>(cls);
        rc.radar_mode_change_pending = 1;
        // The outgoing class's mode is kept before the record is switched, so a later return to
        // that class resumes it. The target is dropped because it belongs to the other class's
        // picture.
        class_saved_mode(other) = radar.radar_mode;
        os_switch_radar_record(true);
        os_reset_cues();
        os_internal.selection.os_toi = -1;
        // A saved mode of 0 means this class has never run, so it takes its default mode.
        if (class_saved_mode(cls) == 0) {
            radar.radar_mode = class_saved_mode(cls) = class_default_mode(cls);
        } else {
            radar.radar_mode = class_saved_mode(cls);
            if (cls == 1) limit_acm_scale(11);
            // A gun with no rounds left is stepped past at once, in the direction of the key.
            if (class_type(cls) == STORE_M61A1 && os_public.stores.gun_rounds == 0) step_class(cls, forward);
        }
        os_select_store_type(class_type(cls));
    } else {
        // The class change above does not step the weapon; the next press does.
        step_class(cls, forward);
    }
}

void radar_power() {
    os_weapons_state& w = os_wpn();
    auto& rc = os_internal.radar;
    radar_record& radar = os_public.radar;
    const uint8_t soi = os_internal.selection.os_soi;
    // With the seeker or warning receiver as sensor of interest, the switch does nothing; the
    // refusal message appears only when avionics realism is 0.
    if (soi != 0) {
        if (os_realism(REALISM_AVIONICS) == 0) {
            if (soi == 1) os_refuse("    WPN SYS MSG:   ", "  INVALID EO OPS   ", REQ_DENIED);
            if (soi == 2) os_refuse("    RWR SYS MSG:   ", "  INVALID RWR OPS  ", REQ_DENIED);
        }
        return;
    }
    // HUD mode 1 ignores the radar power switch.
    if (os_public.hud.hud_mode == 1) return;
    os_radar_reset_lock();

    // Powering down stores the class, its mode and its range scale for the next power-up, then
    // leaves class 0 with no target.
    if (rc.radar_class == 1 || rc.radar_class == 2) {
        const int cls = rc.radar_class;
        w.radar_prev_class = static_cast<uint8_t>(cls);
        class_saved_mode(cls) = radar.radar_mode;
        w.radar_saved_range = radar.range_scale;
        rc.radar_mode_change_pending = 1;
        os_switch_radar_record(false);
        rc.radar_class = 0;
        os_internal.selection.os_toi = -1;
        return;
    }

    // A failed radar still powers up; it only detects nothing.
    if (os_damaged(DMG_RDR)) os_refuse("    RDR SYS MSG:   ", " INIT TEST FAILURE ", "   > RDR INOP <    ");
    // An engaged missile override (2) or dogfight (3) brings the radar up air-to-air in the
    // override's mode. Dogfight also saves the range scale, which cancel_override restores.
    if (w.override_engaged && (w.override_state == 2 || w.override_state == 3)) {
        rc.radar_class = 1;
        rc.radar_mode_change_pending = 1;
        if (w.override_state == 2) {
            radar.radar_mode = rc.radar_saved_aa_mode = w.missile_override_mode;
        } else {
            radar.radar_mode = rc.radar_saved_aa_mode = w.dogfight_mode;
            w.radar_acm_saved_range = radar.range_scale;
            limit_acm_scale(ACM_MAX_SCALE);
        }
        return;
    }
    auto come_up_in = [&](int cls) {
        rc.radar_class = static_cast<uint8_t>(cls);
        radar.radar_mode = class_saved_mode(cls) = class_default_mode(cls);
        rc.radar_mode_change_pending = 1;
        os_select_store_type(class_type(cls));
    };
    // prev class 0 means the radar has never run. The class then follows the selected store: the
    // AGM_65 to B_61 range, or a gun chosen in air-to-ground, starts air-to-ground.
    if (w.radar_prev_class == 0) {
        const uint8_t kind = os_public.stores.selected_kind;
        int cls = 1;
        if (kind >= STORE_AGM_65 && kind <= STORE_B_61) cls = 2;
        if (kind == STORE_M61A1 && w.os_master_class == 2) cls = 2;
        come_up_in(cls);
    } else if ((w.radar_prev_class == 1 && w.os_master_class != 2) || (w.radar_prev_class == 2 && w.os_master_class != 1)) {
        const int cls = w.radar_prev_class;
        rc.radar_mode_change_pending = 1;
        os_switch_radar_record(false);
        radar.radar_mode = class_saved_mode(cls);
        radar.range_scale = w.radar_saved_range;
        rc.radar_class = static_cast<uint8_t>(cls);
        select_or_next(cls);
    } else {
        // The pilot chose the other class while the radar was off: that choice wins.
        come_up_in(w.os_master_class == 2 ? 2 : 1);
    }
}

// Override states: 2 is missile override, 3 is dogfight, and 5 - state names the opposite one.
void take_override(uint32_t code) {
    os_weapons_state& w = os_wpn();
    auto& rc = os_internal.radar;
    radar_record& radar = os_public.radar;
    const bool dogfight = code == OS_MSG_DOGFIGHT;
    const uint8_t type = dogfight ? w.dogfight_type : w.missile_override_type;
    const uint8_t mode = dogfight ? w.dogfight_mode : w.missile_override_mode;
    const uint8_t state = dogfight ? 3 : 2;
    auto select_type = [&] {
        if (os_select_store_type(type) == 0) w.aa_weapon_type = os_next_station(1, w.aa_weapon_slot, 1);
    };
    auto set_mode = [&] {
        if (dogfight) w.radar_acm_saved_range = radar.range_scale;
        os_switch_radar_record(false);
        radar.radar_mode = mode;
        if (dogfight) limit_acm_scale(ACM_MAX_SCALE);
    };

    if (w.override_state == state) return;
    // The selection saved when the first override was taken is left alone, so cancelling still
    // returns to what was chosen before any override.
    if (w.override_state == 5 - state) {
        // Straight from the other override: the selection saved before it stays saved.
        rc.radar_mode_change_pending = 1;
        if (rc.radar_class == 1 || rc.radar_class == 2) {
            w.radar_prev_class = rc.radar_class;
            class_saved_mode(rc.radar_class) = radar.radar_mode;
        }
        rc.radar_class = 1;
        set_mode();
        select_type();
        w.override_state = state;
        return;
    }

    const int cls = rc.radar_class;
    w.override_engaged = 1;
    w.saved_master_class = w.os_master_class;
    // With the radar off, the override only selects the missile type. The radar stays off, and
    // saved_radar_class 0 tells cancel_override that the radar was off.
    if (cls == 0) {
        w.saved_radar_class = 0;
        w.saved_toi = -1;
        w.saved_radar_mode = radar.radar_mode;
        if (w.os_master_class == 1 || w.os_master_class == 2) {
            const int m = w.os_master_class;
            (m == 1 ? w.saved_aa_slot : w.saved_ag_slot) = class_slot(m);
            w.saved_weapon_type = class_type(m);
        }
        w.os_master_class = 1;
        select_type();
    } else if (cls == 1 || cls == 2) {
        w.saved_toi = os_internal.selection.os_toi;
        // An air-to-ground target is dropped on entry; saved_toi still keeps it for the cancel.
        if (cls == 2) os_internal.selection.os_toi = -1;
        w.os_master_class = 1;
        rc.radar_mode_change_pending = 1;
        w.radar_prev_class = static_cast<uint8_t>(cls);
        class_saved_mode(cls) = radar.radar_mode;
        rc.radar_class = 1;
        w.saved_radar_class = static_cast<uint8_t>(cls);
        w.saved_radar_mode = radar.radar_mode;
        (cls == 1 ? w.saved_aa_slot : w.saved_ag_slot) = class_slot(cls);
        w.saved_weapon_type = class_type(cls);
        set_mode();
        select_type();
    }
    w.override_state = state;
}

// Puts back the saved selection of a class: its saved mode, slot and weapon.
void restore_class(int cls, bool with_mode = true) {
    os_weapons_state& w = os_wpn();
    // with_mode puts the saved radar mode back as this class's remembered mode, which radar_power
    // uses at the next power-up.
    if (with_mode) class_saved_mode(cls) = w.saved_radar_mode;
    class_slot(cls) = cls == 1 ? w.saved_aa_slot : w.saved_ag_slot;
    class_type(cls) = w.saved_weapon_type;
    select_or_next(cls);
}

void restore_master_class(bool with_mode) {
    os_weapons_state& w = os_wpn();
    w.os_master_class = w.saved_master_class;
    if (w.os_master_class == 1 || w.os_master_class == 2) {
        restore_class(w.os_master_class, with_mode);
    } else {
        // With no master class before the override, the air-to-air choice is cleared and no store
        // stays selected.
        os_internal.radar.radar_saved_aa_mode = 0;
        w.aa_weapon_slot = 0;
        w.aa_weapon_type = 0;
        os_select_store_type(STORE_NONE);
    }
}

void cancel_override() {
    os_weapons_state& w = os_wpn();
    auto& rc = os_internal.radar;
    radar_record& radar = os_public.radar;
    // State 1 is already normal. A state of 0, or an override never engaged, only becomes 1.
    if (w.override_state == 1) return;
    if (w.override_state == 0 || !w.override_engaged) {
        w.override_state = 1;
        return;
    }
    int32_t& toi = os_internal.selection.os_toi;
    toi = w.saved_toi;
    // The saved target comes back only when the radar returns to the class it was saved under.
    if (toi != -1 && rc.radar_class != w.saved_radar_class) toi = -1;
    rc.radar_mode_change_pending = 1;

    // The radar is on, so it goes back to the saved class, and back to 0 if it was off before the
    // override. It is also given the saved mode.
    if (rc.radar_class != 0) {
        rc.radar_class = w.saved_radar_class;
        if (rc.radar_class == 1 || rc.radar_class == 2) {
            w.os_master_class = rc.radar_class;
            restore_class(rc.radar_class);
        } else {
            restore_master_class(false);
        }
        os_switch_radar_record(false);
        radar.radar_mode = w.saved_radar_mode;
    } else {
        // The radar was switched off during the override. The saved class becomes the one
        // radar_power resumes, and the saved mode is stored for that power-up.
        w.radar_prev_class = w.saved_radar_class;
        if (w.saved_radar_class == 1 || w.saved_radar_class == 2) {
            w.os_master_class = w.saved_radar_class;
            restore_class(w.saved_radar_class);
        } else {
            restore_master_class(true);
        }
        os_switch_radar_record(false);
    }
    // Only a dogfight changed the range scale, so only a dogfight puts it back.
    if (w.override_state == 3) radar.range_scale = w.radar_acm_saved_range;
    w.override_state = 1;
}

}  // namespace

void os_request_master_mode(uint32_t code) {
    // Codes outside these seven are ignored.
    switch (code) {
    case OS_MSG_AA_WEAPON_NEXT:
    case OS_MSG_AA_WEAPON_PREV:
    case OS_MSG_AG_WEAPON_NEXT:
    case OS_MSG_AG_WEAPON_PREV:
        weapon_request(code);
        break;
    case OS_MSG_RADAR_POWER:
        radar_power();
        break;
    case OS_MSG_MISSILE_OVERRIDE:
    case OS_MSG_DOGFIGHT:
        take_override(code);
        break;
    case OS_MSG_MASTER_MODE:
        cancel_override();
        break;
    default:
        break;
    }
}
