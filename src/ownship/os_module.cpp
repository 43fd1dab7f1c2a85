// The ownship module: its two blocks, the frame's order of work, and the save section.
#include "ownship/os.h"

#include "ownship/constants.h"
#include "ownship/fm.h"
#include "ownship/os_hud.h"
#include "ownship/os_internal.h"
#include "ownship/os_sensors.h"
#include "ownship/os_weapons.h"
#include "ownship/systems.h"

#include "forces/ac.h"
#include "frame/settings.h"
#include "sim/bkp.h"
#include "sim/msg.h"
#include "sim/save.h"
#include "sim/te.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

// Everything the ownship keeps between frames lives in these two blocks; os_save writes them and
// os_restore reads them back as raw bytes, so their layout is the save format.
ownship_public_block os_public{};
ownship_internal_block os_internal{};

namespace {

// Name of the save section that holds both blocks, written and read under the owner tag "OS".
constexpr const char* OS_SECTION = "OWNSHIP_SAVE";
// Longest flight-model step, in seconds; a longer frame is cut into equal sub-steps no longer than
// this.
constexpr float MAX_SUB_STEP = 0.1f;

// Publishes the flight state into world slot 0, the ownship's slot, whose position
// os_range_bearing and the map read; the angles go in after scaling by OS_RAD.
void copy_to_world_slot() {
    const os_flight_state& f = os_fs();
    world_tables.entity_position[0] = {f.north, f.east, f.down};
    world_tables.entity_velocity[0][0] = f.vel_north;
    world_tables.entity_velocity[0][1] = f.vel_east;
    world_tables.entity_velocity[0][2] = f.vel_down;
    world_tables.entity_attitude[0][0] = f.heading * OS_RAD;
    world_tables.entity_attitude[0][1] = f.pitch * OS_RAD;
    world_tables.entity_attitude[0][2] = f.roll * OS_RAD;
}

// Engine states 2 and 4 are the ones that show smoke; crossing between them and the other states
// drives the smoke messages in os_update.
bool smoking(uint8_t state) { return state == 2 || state == 4; }

}  // namespace

// Runs one frame: the flight in sub-steps, then G effects, then radar, warning receiver, avionics,
// cockpit, HUD and target view in that order, and last the smoke edge. The avionics read slot 0,
// so the flight must come first.
void os_update() {
    os_flight_state& f = os_fs();
    float frame = world_tables.sim_dt;
    if (!(frame >= 0.0f)) frame = 0.0f;   // never let a bad clock put NaN into the flight
    f.frame_time = frame;
    f.half_frame_time = frame * 0.5f;
    // Example: a 0.25 s frame gives steps = int(2.5) + 1 = 3 and a step of 0.0833 s; a frame of
    // 0.1 s or less takes one step of the whole frame. Because steps exceeds frame / 0.1, no
    // sub-step is longer than 0.1 s.
    int steps = 1;
    float step = frame;
    if (frame > MAX_SUB_STEP) {
        steps = static_cast<int>(frame / MAX_SUB_STEP) + 1;
        step = frame / static_cast<float>(steps);
    }
    f.step_dt = step;
    f.half_step_dt = step * 0.5f;
    // alive holds the slot state as the frame began, before any sub-step can change it.
    f.alive = world_tables.entity_state[0];

    for (int i = 0; i < steps; ++i) {
        // Once the ownship's slot goes to 0, the remaining sub-steps are skipped and the world
        // slot keeps the last copied state.
        if (world_tables.entity_state[0] == 0) break;
        os_fm_step();
        // Copied after every sub-step, so slot 0 matches the flight state whichever sub-step turns
        // out to be the last.
        copy_to_world_slot();
    }

    // With G effects off, the dose is held at 0 and the screen level cleared, so turning the
    // option back on starts from no dose.
    if (settings_block.realism_options[REALISM_G_EFFECTS]) {
        os_g_effects_update();
    } else {
        f.g_dose = 0.0f;
        os_public.os_g_screen_level = 0;
    }

    os_radar_update();
    os_rwr_update();
    os_avionics_update();
    os_cockpit_update();
    os_hud_update();
    os_target_view_update();

    // Messages go out only on a change: 1 to 2 posts smoke on, 2 to 4 posts nothing, 4 to 0 posts
    // smoke off. prev_engine_state is updated every frame and is saved in the block, so each
    // change is reported once.
    os_engine_block& e = os_internal.engine;
    if (smoking(e.os_engine_state) && !smoking(e.prev_engine_state))
        msg_post(MODULE_VO, VO_MSG_SMOKE_ON, MSG_NOW, nullptr, 0);
    else if (!smoking(e.os_engine_state) && smoking(e.prev_engine_state))
        msg_post(MODULE_VO, VO_MSG_SMOKE_OFF, MSG_NOW, nullptr, 0);
    e.prev_engine_state = e.os_engine_state;
}

// Both blocks go out whole; os_restore reads the same two spans, in the same order and with the
// same sizes.
void os_save() {
    save_write_section("OS", OS_SECTION, {{&os_public, sizeof os_public}, {&os_internal, sizeof os_internal}});
}

namespace {

// MFD pages run from 0 to this value.
constexpr uint8_t MFD_LAST_PAGE = 7;

bool in_range(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }
// An entity slot, or -1 for none.
bool slot_or_none(int32_t v) { return in_range(v, -1, ENTITY_SLOTS - 1); }
// False at the first NaN or infinity among the n floats.
bool finite_all(const float* v, int n) {
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}
// True when a terminator lies within size bytes, so a string copy from the buffer stops inside it.
bool terminated(const char* text, size_t size) { return std::memchr(text, '\0', size) != nullptr; }

// The blank radar record is never changed after the mission start; the radar takes it whole at
// every switch, so anything else in it would come back as the radar's state.
bool template_is_blank(const radar_record& t) {
    // Builds a fresh blank record and compares the two byte for byte; any difference counts as
    // damage.
    radar_record blank;
    os_blank_radar_record(blank);
    return std::memcmp(&t, &blank, sizeof t) == 0;
}

// The weapon choices index the store tables and the cycles; the saved selection comes back
// into them at a cancel.
bool weapons_in_range(const os_weapons_state& w) {
    // Besides w, this reads the radar's class and saved modes from os_internal.radar. Classes run
    // 0 to 2, the override state 0 to 3, the flags 0 or 1, the modes up to RADAR_GMTT, and
    // gun_time_gathered must lie in [0, 1).
    auto type_ok = [](uint8_t t) { return os_valid_store_type(t); };
    const os_radar_state& rc = os_internal.radar;
    return w.os_master_class <= 2 && type_ok(w.aa_weapon_type) && type_ok(w.ag_weapon_type) &&
           type_ok(w.saved_weapon_type) && type_ok(w.missile_override_type) && type_ok(w.dogfight_type) &&
           in_range(w.aa_weapon_slot, 0, AA_CYCLE_SLOTS - 1) && in_range(w.ag_weapon_slot, 0, AG_CYCLE_SLOTS - 1) &&
           in_range(w.saved_aa_slot, 0, AA_CYCLE_SLOTS - 1) && in_range(w.saved_ag_slot, 0, AG_CYCLE_SLOTS - 1) &&
           w.radar_prev_class <= 2 && w.saved_master_class <= 2 && w.saved_radar_class <= 2 && rc.radar_class <= 2 &&
           w.override_state <= 3 && w.override_engaged <= 1 && w.jettison_exhausted <= 1 && slot_or_none(w.saved_toi) &&
           rc.radar_saved_aa_mode <= RADAR_GMTT && rc.radar_saved_ag_mode <= RADAR_GMTT &&
           w.saved_radar_mode <= RADAR_GMTT && w.missile_override_mode <= RADAR_GMTT && w.dogfight_mode <= RADAR_GMTT &&
           std::isfinite(w.gun_time_gathered) && w.gun_time_gathered >= 0.0f && w.gun_time_gathered < 1.0f &&
           template_is_blank(w.radar_record_template);
}

// The sensors' saved state indexes the contact, threat and candidate tables and the world slots.
bool sensors_in_range() {
    const ownship_public_block& p = os_public;
    const os_radar_state& R = os_internal.radar;
    // radar_designated is -1 or a listed contact. contact_count was already bounded by
    // restored_blocks_in_range before this runs, so this range and the contact loop below stay
    // inside the table.
    if (p.radar.radar_mode >= RADAR_MODES || R.radar_class > 2 || R.radar_saved_aa_mode >= RADAR_MODES ||
        R.radar_saved_ag_mode >= RADAR_MODES || !in_range(R.radar_designated, -1, p.radar.contact_count - 1) ||
        !in_range(R.radar_width_index, 0, 2) || !in_range(R.radar_bars_index, 0, 2) ||
        !in_range(R.radar_ground_width_index, 0, 2) || !in_range(R.radar_current_bar, 1, 6) ||
        !in_range(R.radar_bar_total, 1, 6) || !in_range(p.radar.range_scale, 1, 160))
        return false;
    for (int32_t e : R.radar_candidate_entity)
        if (!slot_or_none(e)) return false;
    const float radar_floats[] = {R.radar_antenna_azimuth, R.radar_antenna_elevation, R.radar_azimuth_limit,
                                  R.radar_scan_cos,        R.radar_scan_half_width,   R.radar_elevation_sine,
                                  R.radar_next_frame_time, R.radar_next_cue_time,     R.radar_track_frame_time,
                                  R.radar_max_range,       R.radar_min_range,         p.radar.cursor_x,
                                  p.radar.cursor_y,        p.radar.az_caret,          p.radar.el_caret};
    // The jam timers are checked for every aircraft slot, not only for the listed contacts.
    if (!finite_all(radar_floats, static_cast<int>(std::size(radar_floats))) || !finite_all(R.radar_jam_timer, RADAR_AIRCRAFT_MAX))
        return false;
    for (int i = 0; i < p.radar.contact_count; ++i)
        if (!std::isfinite(p.radar.contacts[i].x) || !std::isfinite(p.radar.contacts[i].y)) return false;

    const os_rwr_state& S = os_internal.rwr;
    // rwr_selected is -1 or a listed threat; with a threat count of 0, only -1 passes.
    if (!in_range(S.rwr_threat_count, 0, RWR_THREATS_MAX) || !in_range(S.rwr_previous_count, 0, RWR_THREATS_MAX) ||
        !in_range(S.rwr_selected, -1, S.rwr_threat_count - 1) || !in_range(S.rwr_priority_row, 0, 1) ||
        !std::isfinite(S.rwr_test_end) || !std::isfinite(S.rwr_next_rebuild))
        return false;
    // The first threat_count order entries must each hold an index from 0 to RWR_THREATS_MAX - 1
    // and the rest must be -1. With a count of 2, entries 0 and 1 hold indices and every later
    // entry holds -1.
    for (int k = 0; k < RWR_THREATS_MAX; ++k)
        if (!in_range(S.rwr_order[k], k < S.rwr_threat_count ? 0 : -1, k < S.rwr_threat_count ? RWR_THREATS_MAX - 1 : -1))
            return false;
    for (int k = 0; k < S.rwr_threat_count; ++k) {
        const rwr_threat_entry& t = S.threats[k];
        // The sector range follows the ring: an inner threat indexes the inner sectors, an outer
        // one the outer sectors.
        if (!slot_or_none(t.entity) || !in_range(t.sector, 0, (t.inner ? RWR_INNER_SECTORS : RWR_OUTER_SECTORS) - 1) ||
            !std::isfinite(t.blink_time) || !std::isfinite(t.range))
            return false;
    }
    for (int k = 0; k < S.rwr_previous_count; ++k)
        if (!slot_or_none(S.previous[k].entity)) return false;

    const os_target_view_state& tv = os_internal.target_view;
    if (!slot_or_none(tv.tv_pick) || !slot_or_none(tv.tv_last_pick) || !std::isfinite(tv.tv_last_bearing)) return false;

    const os_seeker_state& s = os_internal.seeker;
    // Targets and guided weapons are -1 or a slot; the aim vector, the angles and the timers must
    // be finite.
    if (!slot_or_none(s.seeker_target) || !slot_or_none(s.guided_weapon) || !slot_or_none(s.guided_target) ||
        !std::isfinite(s.aim_north) || !std::isfinite(s.aim_east) || !std::isfinite(s.aim_down) ||
        !std::isfinite(s.azimuth) || !std::isfinite(s.elevation) || !std::isfinite(s.seeker_hold_time) ||
        !std::isfinite(s.seeker_refresh_time) || !std::isfinite(s.range_check_time))
        return false;
    return true;
}

// The restored blocks drive table indices, loop bounds, string copies and the flight's
// integration: a value out of its table, an unterminated text or a non-finite state is a
// damaged save, never something to fly on.
bool restored_blocks_in_range() {
    const ownship_public_block& p = os_public;
    // The public block comes first: fate up to OS_FATE_LOST, target and model-view entities -1 or
    // a slot, G screen level from -100 to 100.
    if (p.os_fate > OS_FATE_LOST || !slot_or_none(p.os_target_entity) || !in_range(p.os_g_screen_level, -100, 100) ||
        !slot_or_none(p.os_model_view_slot) || !std::isfinite(p.os_initial_throttle) || !std::isfinite(p.os_hull))
        return false;
    // Objective entries must be real slots; unlike most entity fields, -1 is not accepted here.
    for (const os_objective_list& list : p.os_objective_lists) {
        if (!in_range(list.count, 0, OS_OBJECTIVES_MAX)) return false;
        for (int i = 0; i < list.count; ++i)
            if (!in_range(list.entity[i], 0, ENTITY_SLOTS - 1)) return false;
    }
    for (const auto& line : p.instrument.message_window)
        if (!terminated(line, sizeof line)) return false;
    if (!terminated(p.hud.steer_base_name, sizeof p.hud.steer_base_name) ||
        !terminated(p.nav.nav_steer_name, sizeof p.nav.nav_steer_name))
        return false;
    // -1: no primary threat, as the receiver starts and as a failure of it leaves the display.
    if (!in_range(p.rwr.primary_sector, -1, (p.rwr.primary_outer ? RWR_OUTER_SECTORS : RWR_INNER_SECTORS) - 1))
        return false;
    if (p.os_mfd_left_page > MFD_LAST_PAGE || p.os_mfd_right_page > MFD_LAST_PAGE) return false;

    const radar_record& radar = p.radar;
    // Counts are bounded first, because the loop below and sensors_in_range both walk the contacts
    // up to contact_count.
    if (!in_range(radar.contact_count, 0, RADAR_CONTACTS_MAX) || !in_range(radar.strobe_count, 0, RADAR_STROBES_MAX))
        return false;
    for (int i = 0; i < radar.contact_count; ++i)
        if (!slot_or_none(radar.contacts[i].entity)) return false;

    // The same limits the mission start puts on the .own file's stores.
    const stores_record& stores = p.stores;
    // The jettison selection's 9 stands for all stations.
    if (!in_range(stores.selected_station, -1, OS_STATIONS - 1) || !in_range(stores.jettison_station, -1, OS_STATIONS) ||
        stores.gun_rounds < 0 || stores.chaff_count < 0 || stores.flare_count < 0)
        return false;
    for (const os_station_entry& station : stores.stations)
        if (!os_valid_store_type(station.type) || !in_range(station.count, 0, INT32_MAX / OS_STATIONS)) return false;

    const nav_record& nav = p.nav;
    // The active waypoint must index the list. With no waypoints the upper bound falls to 0, so it
    // must be 0: a count of 0 gives 0..0, a count of 3 gives 0..2.
    if (!in_range(nav.nav_waypoint_count, 0, OS_WAYPOINTS_MAX) ||
        !in_range(nav.nav_active_waypoint, 0, (nav.nav_waypoint_count > 0 ? nav.nav_waypoint_count : 1) - 1))
        return false;
    if (!in_range(p.map.map_contact_count, 0, MAP_CONTACTS_MAX)) return false;
    const int32_t range = p.map.map_range;
    // os_map_contacts multiplies the map range by feet per nautical mile, and it must be one of
    // the five scales.
    if (range != 5 && range != 10 && range != 20 && range != 40 && range != 80) return false;

    const target_view_record& view = p.target_view;
    if (!in_range(view.candidate_count, 0, TARGET_VIEW_CANDIDATES_MAX) || !slot_or_none(view.display_index)) return false;
    for (int i = 0; i < view.candidate_count; ++i)
        if (!slot_or_none(view.candidates[i].entity)) return false;

    const ownship_internal_block& b = os_internal;
    const os_flight_state& f = b.flight;
    // North and east are checked apart from the float list below. Every other flight value listed
    // must be finite, and so must both quaternions, the quaternion rate and both matrices.
    if (!std::isfinite(f.north) || !std::isfinite(f.east)) return false;
    const float integrated[] = {f.down,          f.vel_north,      f.vel_east,      f.vel_down,  f.prev_vel_north,
                                f.prev_vel_east, f.prev_vel_down,  f.gross_weight,  f.fuel,      f.external_fuel,
                                f.throttle_cmd,  f.true_airspeed,  f.altitude,      f.heading,   f.pitch,
                                f.roll,          f.track_heading,  f.path_angle,    f.path_bank, f.alpha,
                                f.beta,          f.rpm_fraction,   f.g_dose,        f.step_dt,   f.frame_time};
    if (!finite_all(integrated, static_cast<int>(std::size(integrated))) || !finite_all(f.quat, 4) ||
        !finite_all(f.prev_quat, 4) || !finite_all(f.prev_quat_rate, 4) || !finite_all(f.body_matrix, 9) ||
        !finite_all(f.path_matrix, 9))
        return false;
    // Fuel may be zero but not negative; weight must be strictly positive.
    if (f.fuel < 0.0f || f.external_fuel < 0.0f || !(f.gross_weight > 0.0f)) return false;

    const os_selection_state& sel = b.selection;
    // The SOI runs up to 2, type counts must not be negative, and every AC index map entry is -1
    // or a slot.
    if (sel.os_soi > 2 || !slot_or_none(sel.os_toi)) return false;
    for (int32_t count : sel.type_count)
        if (count < 0) return false;
    for (int32_t place : sel.ac_index_map)
        if (!slot_or_none(place)) return false;

    if (b.window.window_timeout_kind > 2 || !std::isfinite(b.window.window_expiry)) return false;
    // Base and runway are -1 or within the table sizes, and a runway without a base fails. Whether
    // they name loaded entries is checked by os_restore_references.
    if (!in_range(b.nav.ils_base, -1, AIR_BASES_MAX - 1) || !in_range(b.nav.ils_runway, -1, RUNWAYS_MAX - 1) ||
        (b.nav.ils_base == -1 && b.nav.ils_runway != -1))
        return false;
    // The data-link page knows sides 0 to 3 only.
    for (uint8_t side : b.os_iff_side_table)
        if (side > 3) return false;
    const os_voice_state& voice = b.voice;
    for (uint8_t state : voice.state)
        if (state >= VOICE_STATES) return false;
    if (voice.speaking >= VOICE_WARNINGS) return false;
    for (const failure_row& row : b.failures.failure_table)
        if (!std::isfinite(row.failure_time)) return false;
    // fcs_damage is read by its bytes as nine floats; the static_assert stops the build if its
    // size differs from that.
    float fcs[9];
    static_assert(sizeof fcs == sizeof b.failures.fcs_damage);
    std::memcpy(fcs, &b.failures.fcs_damage, sizeof fcs);
    if (!finite_all(fcs, 9)) return false;
    // Engine states run from 0 to 4, the values smoking() and the smoke edge in os_update read.
    if (b.engine.os_engine_state > 4 || b.engine.prev_engine_state > 4) return false;
    // sensors_in_range relies on the contact count checked above, so it runs after those checks.
    return weapons_in_range(b.weapons) && sensors_in_range() && os_hud_restored_in_range();
}

}  // namespace

// Checks that a restored ILS selection names a loaded air base and, when its runway is not -1, a
// loaded runway of that base. A base of -1 means no selection and passes.
void os_restore_references() {
    const os_nav_state& ns = os_internal.nav;
    if (ns.ils_base == -1) return;
    // An air base may have no runways: its runway is then -1.
    if (os_air_base(ns.ils_base) == nullptr ||
        (ns.ils_runway != -1 && os_runway(ns.ils_base, ns.ils_runway) == nullptr))
        save_damaged("OS");
}

// When the section is not read, nothing is checked. After a read, any value outside its range
// marks the "OS" section damaged through save_damaged.
void os_restore() {
    if (!save_read_section("OS", OS_SECTION, {{&os_public, sizeof os_public}, {&os_internal, sizeof os_internal}}))
        return;
    if (!restored_blocks_in_range()) save_damaged("OS");
}
