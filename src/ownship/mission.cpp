// The ownship's mission start: the constants, every starting value, the .own file named by the
// main mission file (aircraft, stations, fuel, route and objectives) and the settling passes.
#include "ownship/constants.h"
#include "ownship/fm.h"
#include "ownship/os.h"
#include "ownship/os_hud.h"
#include "ownship/os_internal.h"
#include "ownship/os_weapons.h"
#include "ownship/os_sensors.h"
#include "ownship/systems.h"

#include "forces/ac.h"
#include "frame/error.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/settings.h"
#include "sim/bkp.h"
#include "sim/mission_file.h"
#include "sim/vmdb.h"

#include <climits>
#include <cmath>
#include <numbers>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Starts the ownship for a mission through os_init, whose steps run in a fixed order. First come
// the aircraft constants, the internal block (which reads the aircraft module's list), the public
// block, the sensors and HUD, and world slot 0. Only then is the .own file read, the stores loaded
// and the settling passes run. The file is read whole into memory and parsed field by field by
// own_reader, which stops with the module's file error on any short read, non-finite number or
// out-of-range value. The stores then add their weight, drag and inertia, and 500 flight-model
// passes of 0.05 s let the state settle, with the throttle trimmed each pass for a start on final.
constexpr int SETTLING_PASSES = 500;
constexpr float SETTLING_STEP = 0.05f;

// This never returns, so each caller's next line runs only on good input.
[[noreturn]] void os_file_error(const char* what, const std::string& name) { mission_file_error("OS", what, name); }

// A bounds-checked little-endian reader over the file's bytes: a short or bad file ends the
// program with the module's file message.
struct own_reader {
    const uint8_t* data;
    int32_t size;
    int32_t at;
    std::string name;

    // Every read calls need before copying, so at never passes size.
    void need(int32_t n) {
        if (n < 0 || at + n > size) os_file_error("Bad ownship mission file", name);
    }
    int32_t i32() {
        need(4);
        int32_t v;
        // memcpy copies the bytes out, so the read position needs no alignment.
        std::memcpy(&v, data + at, 4);
        at += 4;
        return v;
    }
    float f32() {
        need(4);
        float v;
        std::memcpy(&v, data + at, 4);
        at += 4;
        // A NaN or infinity is rejected the same way as a short read.
        if (!std::isfinite(v)) os_file_error("Bad ownship mission file", name);
        return v;
    }
    double f64() {
        need(8);
        double v;
        std::memcpy(&v, data + at, 8);
        at += 8;
        if (!std::isfinite(v)) os_file_error("Bad ownship mission file", name);
        return v;
    }
    // A count outside 0..max stops the program. The callers pass their table sizes, so the loops
    // that follow stay inside their tables.
    int32_t count(int32_t max) {
        int32_t n = i32();
        if (n < 0 || n > max) os_file_error("Bad ownship mission file", name);
        return n;
    }
    void bad() { os_file_error("Bad ownship mission file", name); }
};


// Zeroes the whole public block, then sets each field whose start value is not zero. Here -1 marks
// no entity, station, sector or display index, and -1 times mean nothing has happened yet. The
// MFDs start on pages 1 and 3, page 1 being the radar page the instruments test for.
void reset_public_block() {
    ownship_public_block& p = os_public;
    std::memset(&p, 0, sizeof p);
    p.os_target_entity = -1;
    p.os_initial_throttle = 1.5f;
    p.os_last_chaff_time = -1.0f;
    p.os_hull = 1.0f;
    p.os_predicted_impact_time = -1.0f;
    p.os_min_flight_time = -1.0f;
    for (auto& list : p.os_objective_lists)
        for (auto& e : list.entity) e = -1;

    p.instrument.instruments_on = 1;
    p.hud.hud_on = 1;
    p.hud.pitch_ladder_on = 1;
    p.hud.compression_factor = 1;
    p.hud.launch_zone_scale = 40;
    p.hud.missile_time = -1;
    p.radar.range_scale = 40;
    p.radar.cursor_y = 0.75f;
    for (auto& c : p.radar.contacts) c.entity = -1;
    p.os_mfd_left_page = 1;
    p.os_mfd_right_page = 3;
    p.stores.selected_station = -1;
    p.stores.jettison_station = -1;
    p.nav.nav_time_of_day = static_cast<int32_t>(world_tables.time_of_day);
    p.rwr.primary_sector = -1;
    p.map.map_range = 40;
    p.map.map_range_up_cue = 1;
    p.map.map_range_down_cue = 1;
    p.seeker.seeker_on_station = 1;
    p.target_view.display_index = -1;
}

void reset_internal_block() {
    // Each row holds the azimuth minimum and maximum and the elevation minimum and maximum of one
    // failure row's hit zone, copied into the failure table below.
    static constexpr float HIT_ZONES[FAILURE_ROWS][4] = {
        {120, 180, -90, -30}, {0, 30, -30, 30},   {120, 150, -30, 30}, {150, 180, -90, 90}, {150, 180, -90, -30},
        {60, 120, 0, 60},     {30, 120, -90, -30}, {30, 60, 30, 90},    {0, 30, -90, -30},   {30, 60, -30, 30},
        {120, 150, 30, 90},   {30, 60, -30, 30},  {0, 30, 30, 90},     {120, 150, 30, 90},  {60, 120, -60, 0}};
    ownship_internal_block& b = os_internal;
    // Zeroing comes first, so every field not set afterwards starts at zero.
    std::memset(&b, 0, sizeof b);

    os_flight_state& f = b.flight;
    f.alive = 1;
    f.gross_weight = aircraft_constants.empty_weight;
    f.rollout_timer = -1.0f;
    f.touchdown_bank = -1.0f;
    f.contact_altitude = -1.0e15f;
    f.gear_transit_end = -1.0f;
    f.cos_alpha = f.cos_beta = 1.0f;
    f.cos_track_heading = f.cos_heading = f.cos_path_angle = f.cos_pitch = f.cos_path_bank = f.cos_roll = 1.0f;

    b.selection.os_toi = -1;
    b.selection.type_carried[STORE_NONE] = 1;
    for (auto& slot : b.selection.ac_index_map) slot = -1;
    // The aircraft module starts its mission first: its list places each aircraft, and the
    // ownship's wingmen are identified friends from the start.
    for (int k = 0; k < ac_list.count && k < AC_MAX_AIRCRAFT; ++k) {
        int32_t entity = ac_list.entity[k];
        if (entity < 0 || entity >= ENTITY_SLOTS) continue;
        b.selection.ac_index_map[entity] = k;
        if (ac_wingman_table[k]) b.os_iff_side_table[entity] = world_tables.entity_side[entity];
    }

    // This runs after the memset, so its settings are not wiped.
    os_weapons_reset();

    b.nav.ils_base = -1;
    b.nav.ils_runway = -1;
    b.nav.start_time_of_day = static_cast<int32_t>(world_tables.time_of_day);
    // The theater latitude goes to cos as it stands, so it is held in radians.
    b.nav.theater_cos_latitude = std::cos(settings_block.theater_latitude);

    for (int row = 0; row < FAILURE_ROWS; ++row) {
        failure_row& r = b.failures.failure_table[row];
        r.failure_time = -1.0f;
        r.hit_factor = 1.0f;
        r.hit_azimuth_min = HIT_ZONES[row][0];
        r.hit_azimuth_max = HIT_ZONES[row][1];
        r.hit_elevation_min = HIT_ZONES[row][2];
        r.hit_elevation_max = HIT_ZONES[row][3];
    }
    b.cockpit.hsi_next_refresh = -1.0f;
    b.voice.beacon_armed = 1;
    b.voice.next_repetition = -1.0f;
    for (float& t : b.voice.hold_off) t = -1.0f;
    b.rwr.rwr_next_rebuild = -1.0f;
    b.target_view.tv_pick = -1;
    b.target_view.tv_last_pick = -1;
    b.target_view.tv_last_bearing = 3.14159265f;

    // The first failure check is due at 300 simulation seconds.
    b.failures.next_failure_check = 300.0f;
    os_fcs_damage& d = b.failures.fcs_damage;
    // Every flight-control damage factor starts at 1, meaning no change.
    d.pitch_freq_factor = d.pitch_damping_factor = 1.0f;
    d.roll_rate_factor = d.roll_time_factor = 1.0f;
    d.sideslip_freq_factor = d.sideslip_damping_factor = 1.0f;
}

// The sensors' starting state: radar off, receiver before its self-test, no view target,
// the seeker caged with nothing to follow.
void reset_sensors() {
    os_radar_reset_state();
    os_rwr_reset_state();
    os_target_view_state& tv = os_internal.target_view;
    tv.tv_pick = -1;
    tv.tv_last_pick = -1;
    tv.tv_last_bearing = std::numbers::pi_v<float>;
    os_seeker_state& s = os_internal.seeker;
    // The seeker state is value-initialised before its -1 no-weapon, no-target and no-hold markers
    // are set.
    s = {};
    s.guided_weapon = -1;
    s.guided_target = -1;
    s.seeker_hold_time = -1.0f;
    os_seeker_record_reset();
    os_seeker_reset(0);
}

void clear_world_slot() {
    // Slot 0 is cleared before the file fills it, and os_init then gives it class 1 and state 1.
    world_tables.entity_vm_id[0] = 0;
    world_tables.entity_class[0] = 0;
    world_tables.entity_side[0] = 0;
    world_tables.entity_state[0] = 0;
    world_tables.entity_position[0] = {0.0, 0.0, 0.0f};
    for (int i = 0; i < 3; ++i) world_tables.entity_velocity[0][i] = world_tables.entity_attitude[0][i] = 0.0f;
}

int32_t leg_bearing(const waypoint_entry& from, const waypoint_entry& to) {
    double dn = to.north - from.north;
    double de = to.east - from.east;
    // Legs shorter than one unit on both axes get bearing 0. Otherwise the bearing is atan2(east,
    // north) truncated to whole degrees in 0..359. For example, a leg due west gives -90, which
    // becomes 270.
    if (std::fabs(de) < 1.0 && std::fabs(dn) < 1.0) return 0;
    int32_t b = static_cast<int32_t>(std::atan2(de, dn) * 57.2958);
    return b < 0 ? b + 360 : b;
}

// Bounds of a start state, far beyond any aircraft or theater (ft/s and ft).
constexpr float OWN_MAX_START_SPEED = 10000.0f;
constexpr float OWN_MAX_START_ALTITUDE = 1.0e6f;
constexpr double OWN_MAX_START_DISTANCE = 1.0e9;

// Reads the file's fields in order; true for a start on final.
bool read_own_file(own_reader& r) {
    os_flight_state& f = os_fs();
    ownship_public_block& p = os_public;

    // The fields are read in this order: model id, side, start type, speed, altitude, north, east,
    // heading, path angle, bank, gun rounds, chaff, flares, each station's type and count, fuel,
    // waypoints, objective lists, must-land flag, hull threshold and minimum flight time.
    int32_t vm_id = r.i32();
    if (vm_id < 0 || vm_id >= VM_IDS) r.bad();
    world_tables.entity_vm_id[0] = vm_id;
    vm_used_flags[vm_id] = 1;
    world_tables.entity_side[0] = static_cast<uint8_t>(r.i32());
    // A start on final is airborne like any air start; only its gear and its power differ.
    const uint8_t start = static_cast<uint8_t>(r.i32());
    const bool on_final = start == OWN_START_ON_FINAL;
    // Any start other than on final is taken as the airborne flag itself, with 0 meaning a ground
    // start.
    const uint8_t airborne = on_final ? 1 : start;
    p.os_airborne = f.airborne = f.was_airborne = airborne;
    p.os_initial_throttle = 1.5f;
    if (on_final) {
        f.gear_handle_down = 1;
        p.instrument.gear_down = 1;
    }
    // A ground start zeroes the throttle and cuts off the engine. It also puts all three wheels in
    // contact with nose steering on and the gear down.
    if (!airborne) {
        p.os_initial_throttle = 0.0f;
        os_internal.engine.os_engine_cutoff = 1;
        f.gear_handle_down = 1;
        p.instrument.gear_down = 1;
        f.nose_contact = f.left_contact = f.right_contact = 1;
        f.nose_steering = 1;
        f.wheels_in_contact = f.prev_wheels_in_contact = 3;
    }

    f.true_airspeed = r.f32();
    f.altitude = r.f32();
    f.north = r.f64();
    f.east = r.f64();
    // A start far outside anything that flies overflows the instruments' whole-number readings.
    if (f.true_airspeed < 0.0f || f.true_airspeed > OWN_MAX_START_SPEED || std::fabs(f.altitude) > OWN_MAX_START_ALTITUDE ||
        std::fabs(f.north) > OWN_MAX_START_DISTANCE || std::fabs(f.east) > OWN_MAX_START_DISTANCE)
        r.bad();
    // A ground start ignores the file's altitude and sits at gear height above the terrain under
    // its position.
    if (!airborne) {
        f.terrain_height = os_terrain_height(f.north, f.east);
        f.altitude = f.terrain_height + os_model_record().gear_height;
    }
    f.down = -f.altitude;
    world_tables.entity_position[0] = {f.north, f.east, f.down};

    f.track_heading = r.f32();
    f.path_angle = r.f32();
    f.path_bank = r.f32();
    world_tables.entity_attitude[0][0] = f.track_heading * OS_RAD;
    world_tables.entity_attitude[0][1] = f.path_angle * OS_RAD;
    world_tables.entity_attitude[0][2] = f.path_bank * OS_RAD;
    f.cos_track_heading = std::cos(f.track_heading * OS_RAD);
    f.sin_track_heading = std::sin(f.track_heading * OS_RAD);
    f.cos_path_angle = std::cos(f.path_angle * OS_RAD);
    f.sin_path_angle = std::sin(f.path_angle * OS_RAD);
    f.cos_path_bank = std::cos(f.path_bank * OS_RAD);
    f.sin_path_bank = std::sin(f.path_bank * OS_RAD);
    os_quaternion_from_angles(f.track_heading, f.path_angle, f.path_bank, f.quat);
    // The previous quaternion copies the starting one, so both are equal when the first step
    // begins.
    for (int i = 0; i < 4; ++i) f.prev_quat[i] = f.quat[i];

    p.stores.gun_rounds = r.i32();
    if (p.stores.gun_rounds < 0) r.bad();
    p.stores.chaff_count = p.instrument.chaff_count = r.i32();
    p.stores.flare_count = p.instrument.flare_count = r.i32();
    if (p.stores.chaff_count < 0 || p.stores.flare_count < 0) r.bad();
    for (auto& station : p.stores.stations) {
        // The type is cut to its low byte before the validity check.
        int type = static_cast<uint8_t>(r.i32());
        int32_t count = r.i32();
        // The stations' counts are summed per store type: no count may make that sum overflow.
        if (!os_valid_store_type(type) || count < 0 || count > INT32_MAX / OS_STATIONS) r.bad();
        station.type = static_cast<uint8_t>(type);
        station.count = count;
    }

    // A loadout changed in the settings replaces the file's stations. The file's station fields
    // were still read, which keeps the reader in step. Invalid types become empty, and so does any
    // station without a positive count.
    if (settings_block.loadout_changed) {
        for (int i = 0; i < OS_STATIONS; ++i) {
            const store_station_entry& entry = settings_block.loadout_block[i];
            int type = static_cast<uint8_t>(entry.store_type);
            os_station_entry& station = p.stores.stations[i];
            station.type = os_valid_store_type(type) ? static_cast<uint8_t>(type) : 0;
            station.count = station.type != 0 && entry.count > 0 ? entry.count : 0;
            if (station.count == 0) station.type = 0;
        }
    }

    f.fuel = r.f32();
    if (f.fuel < 0.0f) r.bad();

    nav_record& nav = p.nav;
    nav.nav_waypoint_count = r.count(OS_WAYPOINTS_MAX);
    for (int i = 0; i < nav.nav_waypoint_count; ++i) {
        waypoint_entry& w = nav.nav_waypoints[i];
        w.scheduled_time = r.f32();
        w.north = r.f64();
        w.east = r.f64();
        w.down = r.f32();
    }
    int n = nav.nav_waypoint_count;
    // Each waypoint's leg bearing runs from the waypoint before it, and the first takes the last
    // as its predecessor. For example, with 3 waypoints, waypoint 0 uses waypoint 2. A single
    // waypoint gets 0.
    for (int i = 0; i < n; ++i)
        nav.nav_waypoints[i].leg_bearing = n == 1 ? 0 : leg_bearing(nav.nav_waypoints[(i + n - 1) % n], nav.nav_waypoints[i]);

    for (auto& list : p.os_objective_lists) {
        list.count = r.count(OS_OBJECTIVES_MAX);
        for (int i = 0; i < list.count; ++i) {
            int32_t slot = r.i32();
            if (slot < 0 || slot >= ENTITY_SLOTS) r.bad();
            list.entity[i] = slot;
        }
    }
    p.os_must_land = static_cast<uint8_t>(r.i32());
    p.os_hull_threshold = r.f32();
    p.os_min_flight_time = r.f32();
    // The result tells settle whether to trim the throttle.
    return on_final;
}

// Weight, drag and roll inertia of what the stations carry, and the fuel of the tanks.
void load_stores() {
    os_flight_state& f = os_fs();
    const vm_record& model = os_model_record();
    const aircraft_constants_block& c = aircraft_constants;
    auto weight = [](int type) { return store_type_table[type].weight; };
    auto lateral = [&](int s) { return static_cast<float>(model.stations[s].lateral); };

    // The full-load inertia always assumes two AIM-120s on each of stations 0 and 1, two GBU-10s
    // on each of stations 2 and 3, and a full tank on station 4, whatever is actually carried.
    f.full_load_inertia = 2.0f * weight(STORE_AIM_120) * lateral(0) + 2.0f * weight(STORE_AIM_120) * lateral(1) +
                          2.0f * weight(STORE_GBU_10) * lateral(2) + 2.0f * weight(STORE_GBU_10) * lateral(3) +
                          (weight(STORE_FUEL) + c.tank_fuel) * model.stations[4].vertical;

    for (int s = 0; s < OS_STATIONS; ++s) {
        const os_station_entry& station = os_public.stores.stations[s];
        if (station.count <= 0) continue;
        int t = station.type;
        float count = static_cast<float>(station.count);
        float w = weight(t) + (t == STORE_FUEL ? c.tank_fuel : 0.0f);
        // Station 4 uses the absolute value of its vertical arm, the others that of their lateral
        // arm. A tank's inertia weight includes its fuel, but its gross weight gets the fuel only
        // through f.fuel below.
        float arm = s == 4 ? std::fabs(model.stations[4].vertical) : std::fabs(lateral(s));
        // The gun's rounds have no model of their own.
        if (t != STORE_NONE && t != STORE_M61A1) vm_used_flags[store_type_table[t].code] = 1;
        if (t == STORE_ECM_POD) os_internal.selection.ecm_pod_carried = 1;
        f.gross_weight += count * weight(t);
        f.stores_drag += count * store_type_table[t].drag;
        f.stores_inertia += count * w * arm;
    }
    os_count_stores();

    // Each tank station adds one tank's fuel whatever its count, and the total fuel joins the
    // gross weight only after this.
    for (const os_station_entry& station : os_public.stores.stations) {
        if (station.type == STORE_FUEL) {
            f.fuel += c.tank_fuel;
            f.external_fuel += c.tank_fuel;
        }
    }
    f.gross_weight += f.fuel;
}

// The dry-power lever, idle to full, at which the thrust balances the drag and the weight's pull
// along the flight path in the present state, so that the airspeed holds; the nearer end of the
// range when no lever in it does.
float trimmed_throttle() {
    const os_flight_state& f = os_fs();
    // The surplus is thrust along the path minus drag, ground drag and the weight's pull along the
    // path.
    auto surplus = [&](float lever) {
        return os_engine_thrust(lever) * f.cos_alpha * f.cos_beta - os_drag_coefficient(lever) * f.qs - f.ground_drag -
               f.gross_weight * std::sin(f.path_angle * OS_RAD);
    };
    float idle = 1.0f, full = 2.0f;
    // When idle already gives a surplus, idle is returned; when full power still falls short, full
    // is returned.
    if (surplus(idle) >= 0.0f) return idle;
    if (surplus(full) <= 0.0f) return full;
    // Bisection keeps the surplus sign change inside the bracket, and 24 halvings narrow the unit
    // range to about float precision.
    for (int i = 0; i < 24; ++i) {
        float mid = (idle + full) / 2.0f;
        (surplus(mid) < 0.0f ? idle : full) = mid;
    }
    return (idle + full) / 2.0f;
}

// The settling passes; on final the lever is trimmed in each, as the angle of attack, the flaps
// and the engine settle with it, and the pilot's throttle starts where it ends.
void settle(bool on_final) {
    os_flight_state& f = os_fs();
    // Frame and step times are both 0.05 s, so the 500 passes cover 25 s of flight.
    f.frame_time = f.step_dt = SETTLING_STEP;
    f.half_frame_time = f.half_step_dt = SETTLING_STEP * 0.5f;
    os_fm_atmosphere();
    for (int i = 0; i < SETTLING_PASSES; ++i) {
        os_fm_limits();
        os_fm_controls();
        os_fm_alpha();
        os_fm_lift();
        os_fm_drag();
        // On final the trim runs after drag and before the engine, so the engine uses this pass's
        // lever. The last pass's lever becomes the pilot's initial throttle.
        if (on_final) f.throttle_cmd = os_public.os_initial_throttle = trimmed_throttle();
        os_fm_engine();
        os_fm_equations_of_motion();
    }
}

}  // namespace

// Rebuilds the per-type carried flags and counts from the stations. STORE_NONE is always flagged
// as carried, and empty or invalid stations are skipped. The gun counts as carried while rounds
// remain, with the round count as its count.
void os_count_stores() {
    os_selection_state& sel = os_internal.selection;
    for (int t = 0; t < OS_STORE_TYPES; ++t) {
        sel.type_carried[t] = t == STORE_NONE ? 1 : 0;
        sel.type_count[t] = 0;
    }
    for (const os_station_entry& station : os_public.stores.stations) {
        if (station.count <= 0 || !os_valid_store_type(station.type)) continue;
        sel.type_carried[station.type] = 1;
        sel.type_count[station.type] += station.count;
    }
    if (os_public.stores.gun_rounds > 0) {
        sel.type_carried[STORE_M61A1] = 1;
        sel.type_count[STORE_M61A1] = os_public.stores.gun_rounds;
    }
}

void os_init() {
    os_set_constants();
    reset_internal_block();
    reset_public_block();
    reset_sensors();
    os_hud_reset_state();
    os_hud_set_mode(os_public.hud.hud_mode);
    clear_world_slot();

    std::string name = mission_file_reader("OS").file_name(MISSION_OWNSHIP_FILE);
    int32_t length = 0;
    char* bytes = read_whole_file(name.c_str(), &length);
    if (bytes == nullptr) os_file_error("Could not open ownship mission file", file_display_name(name.c_str()));
    // The file is copied into a vector and the buffer from read_whole_file is freed through mfree
    // before parsing begins.
    std::vector<uint8_t> image(bytes, bytes + length);
    bytes = mfree(bytes);
    world_tables.entity_class[0] = 1;
    world_tables.entity_state[0] = 1;

    // The reader starts at offset 0 and keeps the display name for its error messages.
    own_reader reader{image.data(), length, 0, file_display_name(name.c_str())};
    const bool on_final = read_own_file(reader);

    // Stores load after the file, so the station types and fuel are known. Settling comes last, so
    // it uses the final weight and drag.
    load_stores();
    settle(on_final);
}

// The bookkeeper sets a ground start on the terrain once the flight view has loaded it.
bool os_starts_airborne() { return os_public.os_airborne != 0; }

// Places a ground start at the given altitude and terrain height and keeps the down axis and the
// height above ground consistent with them.
void os_take_ground_start(float altitude, float terrain_height) {
    os_flight_state& f = os_fs();
    f.altitude = altitude;
    f.terrain_height = terrain_height;
    f.down = -altitude;
    os_public.os_height_above_ground = altitude - terrain_height;
}
