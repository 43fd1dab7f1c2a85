// The pilot's requests that choose what the navigation and the displays show: TACAN, waypoint
// steps and the INS page, the landing aid's air base, runway and steering, IFF interrogation,
// the displays' pages, the map range, the head-up display's switches and the next view target.
#include "ownship/os.h"
#include "ownship/os_internal.h"
#include "ownship/systems.h"

#include "forces/ac.h"
#include "sim/bkp.h"
#include "sim/msg.h"
#include "sim/te.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The hud_mode value that ils_steering tests to switch steering off and writes to switch it on.
constexpr uint8_t HUD_MODE_ILS = 1;
// The highest page index of a display, so step_page keeps pages in 0 to 7.
constexpr uint8_t LAST_PAGE = 7;
// A floor on the speed that divides range into time, so a slow or stopped aircraft still gets a
// finite time: 6000 ft at 20 ft/s gives 60 s, not 300.
constexpr float SLOWEST_FOR_TIMES = 100.0f;   // ft/s
constexpr float TWO_PI = 6.2831853f;
// The start value for the nearest-gap searches in next_view_target. It is above any bearing
// difference, which stays under two pi.
constexpr float FARTHEST = 1.0e15f;

// The nav requests call this last, after changing TACAN, waypoint or ILS state. It sets the HSI's
// next refresh time to -1.
void refresh_hsi() { os_internal.cockpit.hsi_next_refresh = -1.0f; }

char* line(int i) { return os_public.instrument.message_window[i]; }

void page_nav() { os_page_nav(line(0), line(1), line(2)); }

// The ILS page for the selection, with range, bearing and time to the runway, or the page's
// own text when nothing (or no runway) is selected.
void page_ils() {
    const os_nav_state& ns = os_internal.nav;
    float range = 0.0f, bearing = 0.0f, time = 0.0f;
    // When os_runway gives null, range, bearing and time stay zero for os_page_ils.
    if (const runway_record* r = os_runway(ns.ils_base, ns.ils_runway)) {
        double d = 0.0, b = 0.0;
        os_range_bearing(r->north, r->east, &d, &b);
        // Puts the bearing into 0 to 360, so -30 becomes 330.
        if (b < 0.0) b += 360.0;
        float speed = os_fs().true_airspeed;
        range = static_cast<float>(d);
        bearing = static_cast<float>(b);
        // For example, 60000 ft at 500 ft/s gives 120 s, while at 50 ft/s the floor of 100 gives
        // 600 s.
        time = range / (speed > SLOWEST_FOR_TIMES ? speed : SLOWEST_FOR_TIMES);
    }
    os_page_ils(ns.ils_base, ns.ils_runway, range, bearing, time, line(0), line(1), line(2));
}

int air_base_count() { return std::clamp(air_base_table.count, 0, AIR_BASES_MAX); }

// The first runway with an ILS, else the first runway; -1 at a base without runways.
int32_t landing_runway(const air_base_record& base) {
    int count = std::clamp(base.runway_count, 0, RUNWAYS_MAX);
    for (int r = 0; r < count; ++r)
        if (base.runways[r].runway_ils) return r;
    return count > 0 ? 0 : -1;
}

// Codes 56 and 57: every air base looked at once, from the one after (or before) the present
// selection, for the first of the ownship's side.
void step_air_base(int direction) {
    os_nav_state& ns = os_internal.nav;
    int count = air_base_count();
    int found = -1;
    if (count > 0) {
        // With no selection (-1), +1 starts at base 0. A step of -1 gives -2, which the wrap below
        // turns into the last base.
        int b = ns.ils_base + direction;
        // The count steps look at each base once, with the present one last: with 5 bases, base 3
        // and +1, the order is 4, 0, 1, 2, 3.
        for (int looked = 0; looked < count; ++looked, b += direction) {
            if (b >= count) b = 0;
            if (b < 0) b = count - 1;
            // Slot 0 of the side table holds the ownship's side.
            if (air_base_table.bases[b].air_base_side == world_tables.entity_side[0]) {
                found = b;
                break;
            }
        }
    }
    // When no base of the ownship's side exists, both base and runway go back to -1.
    ns.ils_base = found;
    ns.ils_runway = found < 0 ? -1 : landing_runway(air_base_table.bases[found]);
    page_ils();
    refresh_hsi();
}

void next_runway() {
    os_nav_state& ns = os_internal.nav;
    const air_base_record* base = os_air_base(ns.ils_base);
    if (base == nullptr) {
        ns.ils_base = -1;
        ns.ils_runway = -1;
    } else {
        int count = std::clamp(base->runway_count, 0, RUNWAYS_MAX);
        // Steps to the next runway with wrap: with 3 runways, -1 gives 0, 0 gives 1 and 2 gives 0.
        // A stale index at or past count also restarts at 0.
        ns.ils_runway = count == 0 ? -1 : ns.ils_runway + 1 >= count || ns.ils_runway < 0 ? 0 : ns.ils_runway + 1;
    }
    page_ils();
    refresh_hsi();
}

void ils_steering() {
    os_nav_state& ns = os_internal.nav;
    hud_record& hud = os_public.hud;
    // The request toggles. Pressed in ILS mode, it restores the HUD mode saved when steering
    // began.
    if (hud.hud_mode == HUD_MODE_ILS) {
        hud.hud_mode = ns.ils_saved_hud_mode;
        os_hud_set_mode(hud.hud_mode);
        os_hud_reset_steering();
    } else if (os_public.damage.system[DMG_ILS]) {
        os_refuse("    ILS SYS MSG:   ", "  DAMAGE LOCK-OUT  ", REQ_DENIED);
    } else if (ns.ils_base == -1 || ns.ils_runway == -1) {
        // A half-made selection is cleared whole, so the page then reports no air base.
        ns.ils_base = ns.ils_runway = -1;
        page_ils();
    } else {
        const runway_record* runway = os_runway(ns.ils_base, ns.ils_runway);
        // Steering starts only at a runway with an ILS. Without one, the page still shows the
        // runway, marked NO ILS.
        if (runway != nullptr && runway->runway_ils) {
            // The mode is saved before it is overwritten, so the next press can restore it.
            ns.ils_saved_hud_mode = hud.hud_mode;
            hud.hud_mode = HUD_MODE_ILS;
            os_hud_set_mode(HUD_MODE_ILS);
        }
        page_ils();
    }
    refresh_hsi();
}

void step_waypoint(int direction) {
    nav_record& nav = os_public.nav;
    if (nav.nav_waypoint_count > 0) {
        int n = std::min(nav.nav_waypoint_count, OS_WAYPOINTS_MAX);
        // Adding n before the modulo keeps a backward step non-negative: with 4 waypoints, 0 steps
        // back to 3.
        nav.nav_active_waypoint = (nav.nav_active_waypoint + direction + n) % n;
        os_internal.voice.beacon_armed = 1;
    }
    page_nav();
    refresh_hsi();
}

void interrogate() {
    int32_t toi = os_internal.selection.os_toi;
    // No target, a slot outside the table or IFF damage only beeps. The IFF page is still written
    // below.
    if (toi < 0 || toi >= ENTITY_SLOTS || os_public.damage.system[DMG_IFF]) {
        msg_post(MODULE_AO, AO_MSG_REFUSAL_BEEP, MSG_NOW, nullptr, 0);
    } else {
        uint8_t side = world_tables.entity_side[toi];
        // The data-link page knows sides 0 to 3 only.
        os_internal.os_iff_side_table[toi] = side <= 3 ? side : 0;
        // Any side other than the ownship's lights the foe lamp and stamps its start time. The
        // same side gets the friend voice message instead.
        if (side != world_tables.entity_side[0]) {
            os_public.instrument.iff_foe_lamp = 1;
            os_internal.cockpit.iff_lamp_start = world_tables.sim_time;
        } else {
            msg_post(MODULE_AO, AO_MSG_IFF_FRIEND, MSG_NOW, nullptr, 0);
        }
    }
    os_page_iff(line(0), line(1), line(2));
}

// Codes 60 to 63: the two displays never show the same page, but both may be blank.
void step_page(uint8_t& page, uint8_t other, int direction) {
    // Steps one page and skips the other display's page, except that page 0 may be shared. Left 2
    // with right 3 stepping up gives 4; left 4 stepping down gives 2.
    int p = page + direction;
    if (direction > 0) {
        if (p == other) ++p;
        // Wrapping past 7 lands on 0 without a check, which holds the rule because 0 may be
        // shared.
        if (p > LAST_PAGE) p = 0;
    } else {
        if (p != 0 && p == other) --p;
        // Wrapping below 0 lands on 7, or on 6 when the other display shows 7.
        if (p < 0) p = other == LAST_PAGE ? LAST_PAGE - 1 : LAST_PAGE;
    }
    page = static_cast<uint8_t>(p);
}

void step_map_range(bool up) {
    map_record& map = os_public.map;
    float factor = 0.0f;
    if (up) {
        // Ranges run 5, 10, 20, 40, 80 and wrap at both ends. The factor is the inverse of the
        // range ratio, so 80 up to 5 gives 16 and 5 down to 80 gives 1/16.
        map.map_range *= 2;
        factor = 0.5f;
        if (map.map_range > 81) {
            map.map_range = 5;
            factor = 16.0f;
        }
    } else {
        map.map_range /= 2;
        factor = 2.0f;
        if (map.map_range < 4) {
            map.map_range = 80;
            factor = 0.0625f;
        }
    }
    os_map_rescale(factor);
    // Each step cue goes off at the range where a step in that direction would wrap.
    map.map_range_up_cue = map.map_range == 80 ? 0 : 1;
    map.map_range_down_cue = map.map_range == 5 ? 0 : 1;
}

// Code 202: the next candidate clockwise from the nose, after the last the first.
void next_view_target() {
    target_view_record& view = os_public.target_view;
    int count = std::clamp(view.candidate_count, 0, TARGET_VIEW_CANDIDATES_MAX);
    // With one candidate or none, there is nothing to cycle to.
    if (count <= 1) return;
    int current = -1;
    for (int i = 0; i < count; ++i)
        if (view.candidates[i].picked) {
            current = i;
            break;
        }
    if (current < 0) return;
    // Bearings are radians signed about the nose. This maps them to 0 to two pi clockwise, so -0.5
    // becomes about 5.78.
    auto clockwise = [](float bearing) { return bearing < 0.0f ? bearing + TWO_PI : bearing; };
    float c = clockwise(view.candidates[current].bearing);
    int32_t entity = view.candidates[current].entity;
    // The pick is cleared before the search and put back below if no other entity is found.
    view.candidates[current].picked = 0;
    float ahead = FARTHEST, behind = FARTHEST;
    int ahead_index = -1, behind_index = -1;
    for (int i = 0; i < count; ++i) {
        // Skips every entry of the current entity, including the current entry itself.
        if (view.candidates[i].entity == entity) continue;
        float d = clockwise(view.candidates[i].bearing) - c;
        // ahead keeps the smallest non-negative clockwise gap. behind keeps the most negative gap,
        // which is the lowest bearing past the nose. From 3.0, with others at 1.0 and 2.0, both
        // gaps are negative and 1.0 wins.
        if (d >= 0.0f && d < ahead) {
            ahead = d;
            ahead_index = i;
        } else if (d < 0.0f && d < behind) {
            behind = d;
            behind_index = i;
        }
    }
    // A candidate ahead wins. Only when none is ahead does the pick wrap past the nose.
    int winner = ahead_index >= 0 ? ahead_index : behind_index;
    if (winner < 0) {
        view.candidates[current].picked = 1;
        return;
    }
    target_view_candidate_entry& w = view.candidates[winner];
    w.picked = 1;
    os_target_view_state& tv = os_internal.target_view;
    // The internal target-view state records the winner's entity as both pick and last pick, along
    // with its bearing.
    tv.tv_pick = tv.tv_last_pick = w.entity;
    tv.tv_last_bearing = w.bearing;
}

}  // namespace

// Dispatches one pilot request code. Each case toggles a flag or calls a helper above.
void os_request_navigation(uint32_t code) {
    instrument_record& ins = os_public.instrument;
    hud_record& hud = os_public.hud;
    switch (code) {
    case OS_MSG_TACAN:
        // TACAN is toggled before the NAV page is written, so the page's first line shows the new
        // state.
        ins.tacan_on = !ins.tacan_on;
        page_nav();
        refresh_hsi();
        break;
    case OS_MSG_WAYPOINT_NEXT:
        step_waypoint(1);
        break;
    case OS_MSG_WAYPOINT_PREV:
        step_waypoint(-1);
        break;
    case OS_MSG_INS:
        os_page_ins(line(0), line(1), line(2));
        break;
    case OS_MSG_ILS_SELECT:
        step_air_base(1);
        break;
    case OS_MSG_ILS_BASE_PREV:
        step_air_base(-1);
        break;
    case OS_MSG_ILS_RUNWAY_NEXT:
        next_runway();
        break;
    case OS_MSG_ILS:
        ils_steering();
        break;
    case OS_MSG_IFF:
        interrogate();
        break;
    case OS_MSG_LEFT_MFD_NEXT:
        step_page(os_public.os_mfd_left_page, os_public.os_mfd_right_page, 1);
        break;
    case OS_MSG_LEFT_MFD_PREV:
        step_page(os_public.os_mfd_left_page, os_public.os_mfd_right_page, -1);
        break;
    case OS_MSG_RIGHT_MFD_NEXT:
        step_page(os_public.os_mfd_right_page, os_public.os_mfd_left_page, 1);
        break;
    case OS_MSG_RIGHT_MFD_PREV:
        step_page(os_public.os_mfd_right_page, os_public.os_mfd_left_page, -1);
        break;
    case OS_MSG_MAP_RANGE_UP:
        step_map_range(true);
        break;
    case OS_MSG_MAP_RANGE_DOWN:
        step_map_range(false);
        break;
    case OS_MSG_HUD_POWER:
        hud.hud_on = !hud.hud_on;
        break;
    case OS_MSG_HUD_DECLUTTER:
        os_internal.hud.hud_declutter = !os_internal.hud.hud_declutter;
        // The declutter flag takes effect by setting the current HUD mode again.
        os_hud_set_mode(hud.hud_mode);
        break;
    case OS_MSG_HUD_COLOUR_NEXT:
        // Colours cycle 0 to 3. A value above 3 goes to 0 forward and to 3 backward; 0 backward
        // also gives 3.
        hud.colour_type = hud.colour_type >= 3 ? 0 : hud.colour_type + 1;
        break;
    case OS_MSG_HUD_COLOUR_PREV:
        hud.colour_type = hud.colour_type == 0 || hud.colour_type > 3 ? 3 : hud.colour_type - 1;
        break;
    case OS_MSG_HUD_OPTION:
        hud.pitch_ladder_on = !hud.pitch_ladder_on;
        break;
    case OS_MSG_HUD_LETTER:
        hud.h_letter_on = !hud.h_letter_on;
        break;
    case OS_MSG_NEXT_VIEW_TARGET:
        next_view_target();
        break;
    default:
        // The model-view codes act only while the model-view switch is on, and nothing sets it.
        break;
    }
}

void os_iff_reset(const void* payload) {
    // The payload's first four bytes are the slot. memcpy copies them, so the pointer needs no
    // alignment. A slot outside the table is ignored.
    if (payload == nullptr) return;
    int32_t slot = -1;
    std::memcpy(&slot, payload, sizeof slot);
    // Zero is also what interrogate stores for a side the data-link page cannot show.
    if (slot >= 0 && slot < ENTITY_SLOTS) os_internal.os_iff_side_table[slot] = 0;
}
