// Visual output: the module's state, its init, update, save and restore, and the display records.
#include "view/vo.h"
#include "view/vo_internal.h"

#include "forces/ac.h"
#include "forces/bmb.h"
#include "forces/msl.h"
#include "forces/se.h"
#include "frame/settings.h"
#include "ownship/gun.h"
#include "sim/mission_file.h"
#include "sim/save.h"
#include "sim/terrain.h"
#include "sim/vmdb.h"
#include "view/mono.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

// The display records' pointers are set by link_display_pointers. vo_mono_page, vo_display_detail
// and vo_screenshot_request are references into this table, so writes through them change what the
// saved state block holds.
display_pointer_table_record display_pointer_table{};
uint8_t& vo_mono_page = display_pointer_table.vo_mono_page;
uint8_t& vo_display_detail = display_pointer_table.vo_display_detail;
uint8_t& vo_screenshot_request = display_pointer_table.vo_screenshot_request;

int32_t vo_time_of_day = 0;
int32_t vo_layer_value = 0;
int32_t vo_mission_line7 = 0;
// vo_update takes the cockpit camera for modes up to VIEW_MFD, and the external camera for modes
// above that up to VIEW_RECON.
uint8_t vo_view_mode = VIEW_COCKPIT;
view_camera_record vo_view_camera{};
uint8_t vo_mfd_side = 0;
float vo_look_azimuth = 0.0f;
float vo_look_elevation = 0.0f;
int32_t vo_tracked_entity = 0;
// A nonzero value makes vo_external_camera put the camera at the tracked entity itself rather than
// orbiting it.
uint8_t vo_internal_view = 1;
int32_t vo_g_effect_level = 0;
int32_t vo_aircraft_count = 0;
// Record 0 always belongs to the ownship (entity 0). The aircraft records follow it in the order
// vo_init found them.
std::array<aircraft_display_record, VO_AIRCRAFT_MAX> vo_aircraft{};
int32_t vo_ground_site_count = 0;
std::array<ground_site_display_record, VO_GROUND_SITES_MAX> vo_ground_sites{};
int32_t vo_weapon_count = 0;
std::array<weapon_display_record, VO_WEAPONS_MAX> vo_weapons{};
tracer_table_record tracer_table{};

// vo_mono_state is a reference to the monochrome module's mono_state, so both work on one array;
// the assertion keeps their sizes equal.
static_assert(VO_MONO_WORDS == MONO_STATE_WORDS);
std::array<int32_t, VO_MONO_WORDS>& vo_mono_state = mono_state;
uint8_t vo_mono_view_info = 0;

namespace {

// Minus a quarter of pi, added to the roll of a single store that is not of an upright type.
constexpr float RACKED_ROLL = -0.7853982f;

bool valid_entity(int32_t e) { return e >= 0 && e < ENTITY_SLOTS; }

// An id the model database lacks gives a negative index and falls back to record 0.
const vm_record& vm_record_of_id(int32_t id) {
    const int index = vm_index_of(id);
    return world_tables.vm_records[static_cast<size_t>(index < 0 ? 0 : index)];
}

// Every pointer reaches a part of os_public. The saved blocks hold pointers as zero words, so this
// runs again after each restore.
void link_display_pointers() {
    display_pointer_table.instrument = &os_public.instrument;
    display_pointer_table.rwr = &os_public.rwr;
    display_pointer_table.hud = &os_public.hud;
    display_pointer_table.radar = &os_public.radar;
    display_pointer_table.mfd_left_page = &os_public.os_mfd_left_page;
    display_pointer_table.mfd_right_page = &os_public.os_mfd_right_page;
    display_pointer_table.stores = &os_public.stores;
    display_pointer_table.nav = &os_public.nav;
    display_pointer_table.map = &os_public.map;
    display_pointer_table.damage = &os_public.damage;
    display_pointer_table.seeker = &os_public.seeker;
    display_pointer_table.target_view = &os_public.target_view;
}

// A sample time of -1 makes the first move_trail take a history sample as soon as sim_time is
// above -1.
void reset_aircraft_record(aircraft_display_record& r, int32_t entity) {
    r = aircraft_display_record{};
    r.entity = entity;
    r.trail_sample_time = -1.0f;
}

// The position of the entity's nose direction times the offset behind it; false when the nose is unknown.
vo_trail_point point_behind(int32_t entity, const float* nose, float offset) {
    // A negative offset places the point behind the entity along its nose: nose (1, 0, 0) with
    // offset -5.2 gives a point 5.2 south of the position.
    const entity_position_record& p = vo_position(entity);
    return {p.north + nose[0] * offset, p.east + nose[1] * offset, p.down + nose[2] * offset};
}

// The missile's nose direction from the missile module's list, or null when it is not listed.
const float* missile_nose(int32_t entity) {
    // The count is clamped to 0 to MSL_MAX_IN_FLIGHT before the search, and the first row of the
    // matching attitude is returned.
    const int n = msl_list.count < 0 ? 0 : (msl_list.count > MSL_MAX_IN_FLIGHT ? MSL_MAX_IN_FLIGHT : msl_list.count);
    for (int i = 0; i < n; ++i)
        if (msl_list.entity[i] == entity) return msl_list.attitude[i][0];
    return nullptr;
}

// An aircraft record's nose direction: the ownship's matrix for record 0, the aircraft's body
// axes for the others (copied into `out`), or null when the aircraft is not listed.
const float* aircraft_nose(int record, float (&out)[3]) {
    // For the ownship the nose is the first row of its attitude matrix. Record r of any other
    // aircraft reads column r - 1 of the body axes table, copied into out because the table is
    // stored by axis.
    if (record == 0) return &os_public.os_attitude_matrix[0];
    const int k = record - 1;
    if (k < 0 || k >= AC_MAX_AIRCRAFT || k >= ac_list.count) return nullptr;
    for (int i = 0; i < 3; ++i) out[i] = ac_body_axes_table[i][k];
    return out;
}

// Moves a trail's history on once a second and puts its newest point behind the nose.
template <typename R>
void move_trail(R& r, const float* nose, float offset) {
    // A history sample is taken when sim_time passes the sample time. The sample time then moves
    // on by exactly one second rather than to sim_time, so after a gap it catches up one second
    // per call.
    if (world_tables.sim_time > r.trail_sample_time) {
        r.trail_sample_time += 1.0f;
        const int last = r.trail_count < 4 ? r.trail_count : 4;
        // With trail_count 3, points 2 and 1 move to 3 and 2 and the count becomes 4. At most
        // points 1 to 4 move.
        for (int n = last; n >= 2; --n) r.trail[n] = r.trail[n - 1];
        if (r.trail_count < VO_TRAIL_POINTS) ++r.trail_count;
    }
    // Every call replaces point 0 with the current position and keeps the previous one in point 1;
    // points 2 and up are the once-a-second history.
    r.trail[1] = r.trail[0];
    r.trail[0] = point_behind(r.entity, nose, offset);
}

void update_tracers() {
    // Counts and indices from the gun are clamped or skipped, so only burst and slot numbers
    // within GUN_BURSTS and GUN_ROUNDS are used.
    const int bursts = gun_burst_list.count < 0 ? 0 : (gun_burst_list.count > GUN_BURSTS ? GUN_BURSTS : gun_burst_list.count);
    tracer_table.burst_count = bursts;
    for (int k = 0; k < bursts; ++k) {
        auto& out = tracer_table.bursts[k];
        const int32_t b = gun_burst_list.burst[k];
        // An out-of-range burst still counts as a burst but shows no rounds.
        if (b < 0 || b >= GUN_BURSTS) {
            out.round_count = 0;
            continue;
        }
        int rounds = gun_burst_list.live_rounds[b];
        rounds = rounds < 0 ? 0 : (rounds > GUN_ROUNDS ? GUN_ROUNDS : rounds);
        out.round_count = 0;
        for (int i = 0; i < rounds; ++i) {
            const int32_t slot = gun_burst_list.live_slots[b][i];
            if (slot < 0 || slot >= GUN_ROUNDS) continue;
            // Rounds get a flat number: burst 2, slot 5 becomes 2 * GUN_ROUNDS + 5.
            out.round[out.round_count++] = b * GUN_ROUNDS + slot;
        }
    }
}

void update_stations() {
    for (int r = 0; r < vo_aircraft_count; ++r) {
        aircraft_display_record& a = vo_aircraft[static_cast<size_t>(r)];
        // Only records whose entity is 0 (the ownship) carry stores.
        if (a.entity != 0) continue;
        const vm_record& own = vm_record_of_slot(0);
        const float* m = os_public.os_attitude_matrix;
        const float* att = world_tables.entity_attitude[0];
        for (int k = 0; k < VO_STATIONS; ++k) {
            station_display_entry& s = a.stations[k];
            const os_station_entry& e = os_public.stores.stations[k];
            if (e.count < 1) {
                s.store_model = 0;
                s.count = 0;
                continue;
            }
            static constexpr int32_t MODEL_OF_TYPE[14] = {0, 200, 201, 204, 205, 206, 207, 208, 209, 210, 211, 0, 214, 215};
            const int t = e.type;
            // Types 14 and above get model 0.
            s.store_model = t < 14 ? MODEL_OF_TYPE[t] : 0;
            const bool upright = t == 0 || t == 12 || t == 13;
            s.count = e.count;
            float x = 0.0f, y = 0.0f, z = 0.0f;
            // Only the stations the model lists have a position.
            if (k < own.station_count && k < VM_STATIONS) {
                x = static_cast<float>(own.stations[k].longitudinal);
                y = static_cast<float>(own.stations[k].lateral);
                z = own.stations[k].vertical;
            }
            const vm_record& store = vm_record_of_id(s.store_model);
            // The outer stations 0 and 8 are pushed sideways by half the store's width, and every
            // other station is pushed along z by half its height.
            if (k == 0) y += 0.5f * store.width;
            else if (k == 8) y -= 0.5f * store.width;
            else z += 0.5f * store.height;
            // The body offset is turned into north, east and down by the attitude matrix, whose
            // rows are the body axes.
            s.offset_north = m[0] * x + m[3] * y + m[6] * z;
            s.offset_east = m[1] * x + m[4] * y + m[7] * z;
            s.offset_down = m[2] * x + m[5] * y + m[8] * z;
            s.heading = att[0];
            s.pitch = att[1];
            s.roll = att[2];
            // Types other than 0, 12 and 13 are rolled only while a single store hangs on the
            // station.
            if (!upright && e.count == 1) s.roll = vo_wrap_pi(s.roll + RACKED_ROLL);
        }
    }
}

// ---- The saved blocks, field by field ----

struct block_writer {
    // The writer copies each value in native byte order with no bounds check; callers keep the
    // fields within the block's size.
    uint8_t* out;
    size_t at = 0;
    template <typename T>
    void put(T v) {
        std::memcpy(out + at, &v, sizeof v);
        at += sizeof v;
    }
    // Pointers are saved as four zero bytes.
    void pointer() { put<int32_t>(0); }
    void pad(size_t n) {
        std::memset(out + at, 0, n);
        at += n;
    }
    // A byte followed by three zero bytes fills a four-byte slot.
    void byte_padded(uint8_t v) {
        put(v);
        pad(3);
    }
    void point(const vo_trail_point& p) {
        put(p.north);
        put(p.east);
        put(p.down);
    }
};

// Once ok turns false it stays false, and reading goes on so that the offsets stay aligned. A
// value outside its range is still returned and stored by the caller.
struct block_reader {
    const uint8_t* in;
    size_t at = 0;
    bool ok = true;
    template <typename T>
    T get() {
        T v;
        std::memcpy(&v, in + at, sizeof v);
        at += sizeof v;
        // Only floating values are checked for being finite; integers are checked where in_range
        // or flag is used.
        if constexpr (std::is_floating_point_v<T>) ok = ok && std::isfinite(v);
        return v;
    }
    void skip(size_t n) { at += n; }
    uint8_t byte_padded() {
        uint8_t v = get<uint8_t>();
        skip(3);
        return v;
    }
    int32_t in_range(int32_t lo, int32_t hi) {
        int32_t v = get<int32_t>();
        ok = ok && v >= lo && v <= hi;
        return v;
    }
    uint8_t flag() {
        uint8_t v = get<uint8_t>();
        ok = ok && v <= 1;
        return v;
    }
    // Reads a double, a double and a float, which must match the types point() writes, or every
    // later field shifts.
    vo_trail_point point() {
        vo_trail_point p;
        p.north = get<double>();
        p.east = get<double>();
        p.down = get<float>();
        return p;
    }
};

// Each record takes a fixed number of bytes. Writers pad up to the size and readers jump to it,
// whatever fields the record holds.
constexpr int AIRCRAFT_RECORD_SIZE = 504;
constexpr int WEAPON_RECORD_SIZE = 136;

void write_camera(block_writer& w, const view_camera_record& c) {
    w.put(c.north);
    w.put(c.east);
    w.put(c.down);
    w.put(c.heading);
    w.put(c.pitch);
    w.put(c.roll);
}

void write_aircraft(block_writer& w, const aircraft_display_record& r) {
    const size_t start = w.at;
    w.put(r.entity);
    for (int i = 0; i < 6; ++i) w.pointer();
    w.byte_padded(r.explosion_flash);
    w.put(r.trail_count);
    w.put(r.trail_sample_time);
    for (const auto& p : r.trail) w.point(p);
    w.put(r.chaff_flash);
    w.put(r.flare_flash);
    w.pad(2);
    for (const station_display_entry& s : r.stations) {
        w.put(s.store_model);
        w.put(s.count);
        w.put(s.offset_north);
        w.put(s.offset_east);
        w.put(s.offset_down);
        w.put(s.heading);
        w.put(s.pitch);
        w.put(s.roll);
    }
    w.pad(start + AIRCRAFT_RECORD_SIZE - w.at);
}

void write_weapon(block_writer& w, const weapon_display_record& r) {
    const size_t start = w.at;
    w.put(r.entity);
    w.put(r.launcher);
    for (int i = 0; i < 4; ++i) w.pointer();
    w.put(r.ended);
    w.put(r.at_ground);
    w.pad(2);
    w.put(r.trail_count);
    w.put(r.trail_sample_time);
    for (const auto& p : r.trail) w.point(p);
    w.pad(start + WEAPON_RECORD_SIZE - w.at);
}

bool read_aircraft(block_reader& r, aircraft_display_record& a) {
    const size_t start = r.at;
    a.entity = r.in_range(0, ENTITY_SLOTS - 1);
    // 24 bytes are the six pointer slots write_aircraft puts after the entity.
    r.skip(24);
    a.explosion_flash = r.flag();
    r.skip(3);
    a.trail_count = r.in_range(0, VO_TRAIL_POINTS);
    a.trail_sample_time = r.get<float>();
    for (auto& p : a.trail) p = r.point();
    a.chaff_flash = r.flag();
    a.flare_flash = r.flag();
    r.skip(2);
    for (station_display_entry& s : a.stations) {
        // Only the store model is range-checked; the count and offsets are taken as they are,
        // apart from the finite check on floats.
        s.store_model = r.in_range(0, VM_IDS - 1);
        s.count = r.get<int32_t>();
        s.offset_north = r.get<double>();
        s.offset_east = r.get<double>();
        s.offset_down = r.get<float>();
        s.heading = r.get<float>();
        s.pitch = r.get<float>();
        s.roll = r.get<float>();
    }
    // The reader moves to the next record even when this one failed, and the returned ok includes
    // failures from earlier fields.
    r.at = start + AIRCRAFT_RECORD_SIZE;
    return r.ok;
}

bool read_weapon(block_reader& r, weapon_display_record& w) {
    const size_t start = r.at;
    w.entity = r.in_range(0, ENTITY_SLOTS - 1);
    // -1 is accepted here as a launcher.
    w.launcher = r.in_range(-1, ENTITY_SLOTS - 1);
    // 16 bytes are the four pointer slots.
    r.skip(16);
    w.ended = r.flag();
    w.at_ground = r.flag();
    r.skip(2);
    w.trail_count = r.in_range(0, VO_TRAIL_POINTS);
    w.trail_sample_time = r.get<float>();
    for (auto& p : w.trail) p = r.point();
    r.at = start + WEAPON_RECORD_SIZE;
    return r.ok;
}

}  // namespace

// An invalid entity reads entity 0's tables rather than outside them; vo_attitude and vo_model_of
// do the same.
const entity_position_record& vo_position(int32_t entity) {
    return world_tables.entity_position[static_cast<size_t>(valid_entity(entity) ? entity : 0)];
}

const float* vo_attitude(int32_t entity) { return world_tables.entity_attitude[valid_entity(entity) ? entity : 0]; }

// Record 0 reads the ownship, and record k + 1 reads aircraft k. Any record outside the aircraft
// tables gives 0, and vo_gear_down does the same.
uint8_t vo_engine_glow(int record) {
    if (record == 0) return os_public.os_engine_glow;
    const int k = record - 1;
    return k >= 0 && k < AC_MAX_AIRCRAFT ? ac_engine_state_table[k] : 0;
}

uint8_t vo_gear_down(int record) {
    if (record == 0) return os_public.instrument.gear_down;
    const int k = record - 1;
    return k >= 0 && k < AC_MAX_AIRCRAFT ? ac_gear_down_table[k] : 0;
}

// Only an entity classed as a missile gives its motor phase; any other record, including an
// invalid entity, gets bmb_plume_byte.
uint8_t vo_weapon_plume(const weapon_display_record& w) {
    if (valid_entity(w.entity) && world_tables.entity_class[w.entity] == ENTITY_MISSILE)
        return msl_motor_phase_table[w.entity];
    return bmb_plume_byte;
}

const vm_record& vo_model_of(int32_t entity) { return vm_record_of_slot(valid_entity(entity) ? entity : 0); }

// The order of fields must mirror vo_read_state_block exactly. Every record slot is written,
// including those past the counts. The rest of the block after the model-used flags is zeroed.
void vo_write_state_block(uint8_t (&block)[VO_STATE_BLOCK_SIZE]) {
    block_writer w{block};
    w.put(vo_time_of_day);
    w.put(vo_layer_value);
    w.put(vo_mission_line7);
    w.byte_padded(vo_view_mode);
    write_camera(w, vo_view_camera);
    w.byte_padded(vo_mfd_side);
    w.put(vo_look_azimuth);
    w.put(vo_look_elevation);
    // The zoom is written here but skipped on reading; the view block's copy is the one restored.
    w.put(vo_zoom);
    w.put(vo_tracked_entity);
    w.byte_padded(vo_internal_view);
    w.put(vo_g_effect_level);
    // A zero word that the reader skips as four bytes.
    w.put<int32_t>(0);
    w.put(vo_aircraft_count);
    for (const auto& a : vo_aircraft) write_aircraft(w, a);
    w.put(vo_ground_site_count);
    for (const auto& g : vo_ground_sites) {
        w.put(g.entity);
        for (int i = 0; i < 4; ++i) w.pointer();
        w.byte_padded(g.kill_flash);
    }
    w.put(vo_weapon_count);
    for (const auto& x : vo_weapons) write_weapon(w, x);
    w.put(tracer_table.burst_count);
    for (const auto& b : tracer_table.bursts) {
        w.put(b.round_count);
        for (int i = 0; i < VO_TRACER_ROUNDS; ++i) w.pointer();
    }
    for (int i = 0; i < 6; ++i) w.pointer();
    w.byte_padded(display_pointer_table.vo_mono_page);
    for (int i = 0; i < 6; ++i) w.pointer();
    w.put(display_pointer_table.vo_display_detail);
    w.put(display_pointer_table.vo_screenshot_request);
    std::memcpy(block + w.at, vm_used_flags, VM_USED_FLAG_COUNT);
    w.at += VM_USED_FLAG_COUNT;
    w.pad(VO_STATE_BLOCK_SIZE - w.at);
}

void vo_write_view_block(uint8_t (&block)[VO_VIEW_BLOCK_SIZE]) {
    block_writer w{block};
    for (int32_t word : vo_mono_state) w.put(word);
    w.byte_padded(vo_mono_view_info);
    w.put(vo_azimuth_index);
    for (float a : vo_azimuth_table) w.put(a);
    w.put(vo_orbit_azimuth);
    w.put(vo_look_azimuth_cos);
    w.put(vo_look_azimuth_sin);
    w.put(vo_elevation_index);
    for (float e : vo_elevation_table) w.put(e);
    w.put(vo_orbit_elevation);
    w.put(vo_look_elevation_cos);
    w.put(vo_look_elevation_sin);
    w.put(vo_weapon_azimuth_index);
    w.put(vo_weapon_elevation_index);
    w.put(vo_chase_azimuth_index);
    w.put(vo_chase_elevation_index);
    w.put(vo_zoom_index);
    for (float z : vo_zoom_table) w.put(z);
    w.put(vo_zoom);
    w.put(vo_zoom_rate);
    for (int32_t i : vo_view_zoom_index) w.put(i);
    w.put<int32_t>(0);
    w.put<int32_t>(0);
}

// Fields are assigned as they are read, so a false result leaves the state partly overwritten.
// vo_restore then calls save_damaged.
bool vo_read_state_block(const uint8_t (&block)[VO_STATE_BLOCK_SIZE]) {
    block_reader r{block};
    // Times from 0 to 86400 inclusive are accepted.
    vo_time_of_day = r.in_range(0, 86400);
    vo_layer_value = r.get<int32_t>();
    vo_mission_line7 = r.get<int32_t>();
    vo_view_mode = r.get<uint8_t>();
    r.ok = r.ok && vo_view_mode <= VIEW_RECON;
    r.skip(3);
    vo_view_camera.north = r.get<double>();
    vo_view_camera.east = r.get<double>();
    vo_view_camera.down = r.get<float>();
    vo_view_camera.heading = r.get<float>();
    vo_view_camera.pitch = r.get<float>();
    vo_view_camera.roll = r.get<float>();
    vo_mfd_side = r.flag();
    r.skip(3);
    vo_look_azimuth = r.get<float>();
    vo_look_elevation = r.get<float>();
    r.get<float>();   // the copy of the zoom, kept in the view block
    vo_tracked_entity = r.in_range(0, ENTITY_SLOTS - 1);
    vo_internal_view = r.flag();
    r.skip(3);
    vo_g_effect_level = r.in_range(-100, 100);
    r.skip(4);
    vo_aircraft_count = r.in_range(0, VO_AIRCRAFT_MAX);
    // Every record slot is read whatever the count. Each record's result is ignored here because
    // its failures stay in r.ok.
    for (auto& a : vo_aircraft) read_aircraft(r, a);
    vo_ground_site_count = r.in_range(0, VO_GROUND_SITES_MAX);
    for (auto& g : vo_ground_sites) {
        g.entity = r.in_range(0, ENTITY_SLOTS - 1);
        r.skip(16);
        g.kill_flash = r.flag();
        r.skip(3);
    }
    vo_weapon_count = r.in_range(0, VO_WEAPONS_MAX);
    for (auto& x : vo_weapons) read_weapon(r, x);
    tracer_table.burst_count = r.in_range(0, VO_TRACER_BURSTS);
    for (auto& b : tracer_table.bursts) {
        b.round_count = r.in_range(0, VO_TRACER_ROUNDS);
        // Skips the zeroed pointer slot of each tracer round.
        r.skip(4 * VO_TRACER_ROUNDS);
    }
    // Skips the six pointer slots written before the mono page.
    r.skip(24);
    display_pointer_table.vo_mono_page = r.get<uint8_t>();
    r.ok = r.ok && display_pointer_table.vo_mono_page <= 5;
    // Skips the mono page's padding and the next six pointer slots.
    r.skip(3 + 24);
    display_pointer_table.vo_display_detail = r.get<uint8_t>();
    // Detail values above 3 are rejected, the same range view_horizontal_scale and
    // view_vertical_scale decode.
    r.ok = r.ok && display_pointer_table.vo_display_detail <= 3;
    display_pointer_table.vo_screenshot_request = r.flag();
    std::memcpy(vm_used_flags, block + r.at, VM_USED_FLAG_COUNT);
    return r.ok;
}

// The stored indices are range-checked, while the angle and zoom tables are only checked for being
// finite.
bool vo_read_view_block(const uint8_t (&block)[VO_VIEW_BLOCK_SIZE]) {
    block_reader r{block};
    for (int32_t& word : vo_mono_state) word = r.get<int32_t>();
    vo_mono_view_info = r.flag();
    r.skip(3);
    vo_azimuth_index = r.in_range(0, VO_AZIMUTH_STEPS - 1);
    for (float& a : vo_azimuth_table) a = r.get<float>();
    vo_orbit_azimuth = r.get<float>();
    vo_look_azimuth_cos = r.get<float>();
    vo_look_azimuth_sin = r.get<float>();
    vo_elevation_index = r.in_range(0, VO_ELEVATION_STEPS - 1);
    for (float& e : vo_elevation_table) e = r.get<float>();
    vo_orbit_elevation = r.get<float>();
    vo_look_elevation_cos = r.get<float>();
    vo_look_elevation_sin = r.get<float>();
    vo_weapon_azimuth_index = r.in_range(0, VO_AZIMUTH_STEPS - 1);
    vo_weapon_elevation_index = r.in_range(0, VO_ELEVATION_STEPS - 1);
    vo_chase_azimuth_index = r.in_range(0, VO_AZIMUTH_STEPS - 1);
    vo_chase_elevation_index = r.in_range(0, VO_ELEVATION_STEPS - 1);
    vo_zoom_index = r.in_range(0, VO_ZOOM_STEPS - 1);
    for (float& z : vo_zoom_table) z = r.get<float>();
    // The restored zoom is taken from this block, not the state block.
    vo_zoom = r.get<float>();
    vo_zoom_rate = r.get<float>();
    for (int32_t& i : vo_view_zoom_index) i = r.in_range(0, VO_ZOOM_STEPS - 1);
    return r.ok;
}

void vo_init() {
    vo_time_of_day = static_cast<int32_t>(world_tables.time_of_day);
    {
        mission_file_reader mission("VO");
        char line[MISSION_LINE_SIZE];
        vo_layer_value = vo_mission_line7 = 0;
        for (int n = 1; n <= 7 && mission.next(line); ++n) {
            if (n == 6) std::sscanf(line, "%d", &vo_layer_value);
            if (n == 7) std::sscanf(line, "%d", &vo_mission_line7);
        }
    }
    vo_reset_view_state();
    vo_g_effect_level = 0;

    vo_aircraft_count = 1;
    // Record 0 is always the ownship, entity 0.
    reset_aircraft_record(vo_aircraft[0], 0);
    const int aircraft = ac_list.count < 0 ? 0 : (ac_list.count > AC_MAX_AIRCRAFT ? AC_MAX_AIRCRAFT : ac_list.count);
    for (int k = 0; k < aircraft; ++k) {
        // An entity the world does not have gets no record.
        if (!valid_entity(ac_list.entity[k])) continue;
        reset_aircraft_record(vo_aircraft[static_cast<size_t>(vo_aircraft_count++)], ac_list.entity[k]);
    }
    vo_ground_site_count = 0;
    const int sites = se_list.count < 0 ? 0 : (se_list.count > SE_MAX_ENTITIES ? SE_MAX_ENTITIES : se_list.count);
    for (int k = 0; k < sites; ++k) {
        if (!valid_entity(se_list.entity[k])) continue;
        vo_ground_sites[static_cast<size_t>(vo_ground_site_count++)] = {se_list.entity[k], 0};
    }
    vo_weapon_count = 0;
    tracer_table.burst_count = 0;

    link_display_pointers();
    display_pointer_table.vo_mono_page = 0;
    // The display detail comes from the panel setting, so vo_display_detail holds it from the
    // start of a mission.
    display_pointer_table.vo_display_detail = static_cast<uint8_t>(settings_index(settings_block.panel_setting, 4));
    display_pointer_table.vo_screenshot_request = 0;

    vo_mono_state.fill(0);
    // The monitor starts on drawn page 1 with a full countdown before mono_init.
    vo_mono_state[MONO_DRAWN_PAGE] = 1;
    vo_mono_state[MONO_COUNTDOWN] = MONO_REFRESH_FRAMES;
    vo_mono_view_info = 0;
    mono_init();
}

void vo_restore() {
    // Static, so the two blocks are not held on the stack.
    static uint8_t state[VO_STATE_BLOCK_SIZE];
    static uint8_t view[VO_VIEW_BLOCK_SIZE];
    // A save without the section leaves the new mission's state.
    if (!save_read_section("VO", VO_SECTION, {{state, sizeof state}, {view, sizeof view}})) return;
    if (!vo_read_state_block(state) || !vo_read_view_block(view)) save_damaged("VO");
    // The ground sites are the surface entities' list again.
    const int sites = se_list.count < 0 ? 0 : (se_list.count > SE_MAX_ENTITIES ? SE_MAX_ENTITIES : se_list.count);
    vo_ground_site_count = 0;
    for (int k = 0; k < sites; ++k)
        if (valid_entity(se_list.entity[k])) vo_ground_sites[static_cast<size_t>(vo_ground_site_count++)].entity = se_list.entity[k];
    // The tracer rounds are taken from the gun again in the next update.
    tracer_table.burst_count = 0;
    link_display_pointers();
    // Zeroes every entry from MONO_PRESENT to MONO_DRAWN_PAGE, which assumes those indices are in
    // that order, then resets the page and countdown as vo_init does.
    for (int i = MONO_PRESENT; i <= MONO_DRAWN_PAGE; ++i) vo_mono_state[static_cast<size_t>(i)] = 0;
    vo_mono_state[MONO_DRAWN_PAGE] = 1;
    vo_mono_state[MONO_COUNTDOWN] = MONO_REFRESH_FRAMES;
    mono_init();
}

// Both blocks are filled completely before the section is written.
void vo_save() {
    static uint8_t state[VO_STATE_BLOCK_SIZE];
    static uint8_t view[VO_VIEW_BLOCK_SIZE];
    vo_write_state_block(state);
    vo_write_view_block(view);
    save_write_section("VO", VO_SECTION, {{state, sizeof state}, {view, sizeof view}});
}

void vo_update() {
    // 1. The camera.
    if (os_public.os_fate != OS_FATE_FLYING) {
        // Once the ownship is no longer flying, its eject view replaces every mode's camera.
        vo_view_camera = os_public.os_eject_view;
    } else if (vo_view_mode <= VIEW_MFD) {
        vo_cockpit_camera(0, vo_view_camera);
    } else if (vo_view_mode <= VIEW_RECON) {
        vo_external_camera(vo_view_mode, vo_tracked_entity, vo_view_camera);
        // The orbit angles are mirrored into the look angles in degrees, at 57.2958 per radian: an
        // orbit azimuth of pi/2 becomes 90.
        vo_look_azimuth = vo_orbit_azimuth * 57.2958f;
        vo_look_elevation = vo_orbit_elevation * 57.2958f;
    }
    // 2. Tracers.
    update_tracers();
    // 3. The monochrome monitor, every third frame.
    if (vo_mono_state[MONO_PRESENT] == 1 && vo_mono_state[MONO_SWITCHED_ON] == 1 && --vo_mono_state[MONO_COUNTDOWN] <= 0) {
        vo_mono_state[MONO_COUNTDOWN] = MONO_REFRESH_FRAMES;
        // The drawn page loses what it showed two refreshes ago, takes the page and is shown.
        mono_erase_dirty(vo_mono_state[MONO_DRAWN_PAGE]);
        const display_pointer_table_record& d = display_pointer_table;
        switch (d.vo_mono_page) {
        case MONO_PAGE_VIEW: mono_page_view(MONO_SET); break;
        // The pages dereference pointers set by link_display_pointers.
        case MONO_PAGE_RADAR: mono_page_radar(*d.radar, MONO_SET); break;
        case MONO_PAGE_JTIDS: mono_page_jtids(*d.map, MONO_SET); break;
        case MONO_PAGE_STORES: mono_page_stores(*d.stores, MONO_SET); break;
        case MONO_PAGE_NAV: mono_page_nav(*d.nav, MONO_SET); break;
        case MONO_PAGE_DAMAGE: mono_page_damage(*d.damage, MONO_SET); break;
        default: break;
        }
        mono_flip();
    }
    // 4. Missile trails. A missile its list does not hold keeps its trail where it is.
    for (int i = 0; i < vo_weapon_count; ++i) {
        weapon_display_record& w = vo_weapons[static_cast<size_t>(i)];
        // Only trails already started by vo_start_weapon_trail move on.
        if (w.trail_count <= 0 || !valid_entity(w.entity) || world_tables.entity_class[w.entity] != ENTITY_MISSILE) continue;
        const float* nose = missile_nose(w.entity);
        if (nose == nullptr) continue;
        // The trail starts behind the tail. A missile 10 ft long gives an offset of -5.2.
        move_trail(w, nose, vo_model_of(w.entity).length * -0.5f + VO_MISSILE_TRAIL_BACK);
    }
    // 5. Aircraft trails.
    for (int i = 0; i < vo_aircraft_count; ++i) {
        aircraft_display_record& a = vo_aircraft[static_cast<size_t>(i)];
        if (a.trail_count <= 0) continue;
        float axes[3];
        // The record index is passed as the record, so record 0 uses the ownship's matrix.
        const float* nose = aircraft_nose(i, axes);
        if (nose == nullptr) continue;
        move_trail(a, nose, vo_model_of(a.entity).length * -0.5f + VO_AIRCRAFT_TRAIL_BACK);
    }
    // 6. The clock and the G effects.
    vo_time_of_day = os_public.nav.nav_time_of_day;
    vo_g_effect_level = os_public.os_g_screen_level;
    // 7. The ownship's store stations.
    update_stations();
}

void vo_start_trail(aircraft_display_record& a, const float* nose, float offset) {
    // Three equal points give move_trail a history to shift from its first call, and with a count
    // of 3 the first sample fills point 3.
    a.trail_count = 3;
    const vo_trail_point p = point_behind(a.entity, nose, offset);
    a.trail[0] = a.trail[1] = a.trail[2] = p;
}

void vo_start_weapon_trail(weapon_display_record& w, const float* nose, float offset) {
    w.trail_count = 3;
    const vo_trail_point p = point_behind(w.entity, nose, offset);
    w.trail[0] = w.trail[1] = w.trail[2] = p;
}

// These expose the file-local nose lookups to the other parts of visual output.
const float* vo_missile_nose(int32_t entity) { return missile_nose(entity); }
const float* vo_aircraft_nose(int record, float (&out)[3]) { return aircraft_nose(record, out); }
