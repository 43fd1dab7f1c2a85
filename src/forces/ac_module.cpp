// The computer-flown aircraft module: its saved state, the frame's order of work, the message
// handler, the save section and the air base table it loads.
#include "forces/ac_internal.h"

#include "frame/error.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/random.h"
#include "frame/settings.h"
#include "sim/bkp.h"
#include "sim/mission_file.h"
#include "sim/msg.h"
#include "sim/os_public.h"
#include "sim/save.h"
#include "sim/te.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

// The shared block, the record array and the index table are the three images that ac_save writes
// and ac_restore reads back, in that order, so all saved aircraft state lives in them.
ac_shared_block_record ac_shared_block{};
ac_record ac_records[AC_MAX_AIRCRAFT]{};
// Maps an entity id to its slot in ac_records, with -1 for none; ac_record_index_of ignores entry
// 0, and shared_block_sound rejects a restore that gives entry 0 anything other than -1.
int32_t ac_index_table[AC_INDEX_ENTRIES] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// ac_select sets these before each aircraft's work in ac_update, and ac_skill and ac_copy_to_world
// read ac_current_entity from them.
int32_t ac_current_index = 0;
int32_t ac_current_entity = 0;
int32_t ac_current_class = 0;
// ac_set_frame_time sets these: the frame values hold the whole frame's time, and ac_dt and
// ac_half_dt hold the sub-step the flight integrates with.
float ac_frame_dt = 0.0f;
float ac_frame_half_dt = 0.0f;
float ac_dt = 0.0f;
float ac_half_dt = 0.0f;

namespace {

constexpr const char* AC_SECTION = "VUDOR_AIRCRAFT_SAVE";
// Index into settings_block.realism_options that ac_skill reads for hostile aircraft.
constexpr int REALISM_ENEMY_SKILL = 13;
constexpr uint8_t MISSION_KIND_CONTINUOUS = 2;
// Cause codes that handle_hit writes into a shot result in place of the one the hit carried.
constexpr uint8_t CAUSE_DRAWN_KILL = 16;
constexpr uint8_t CAUSE_NOT_ACTIVE = 17;


// Zeroes the whole table, then sets each runway's cos_heading to 1, so an unloaded runway's
// heading basis is (cos 1, sin 0) and ac_runway_point maps along to north and across to east.
void clear_air_bases() {
    std::memset(&air_base_table, 0, sizeof air_base_table);
    for (auto& base : air_base_table.bases)
        for (auto& runway : base.runways) runway.cos_heading = 1.0f;
}

// Posts the entity id as the payload, for immediate delivery.
void post_entity(uint8_t module, uint32_t code, int32_t entity) { msg_post(module, code, MSG_NOW, &entity, sizeof entity); }

// Friendship is judged against entity 0's side; wingman_engage and wingman_rejoin only touch
// aircraft that pass this test.
bool world_friend_of_ownship(int32_t entity) {
    return ac_sides_friendly(world_tables.entity_side[entity], world_tables.entity_side[0]);
}

// State 1 is active, 0 is gone and 2 is set here on a kill. A kind-1 hit scales health, so health
// 1.0 hit twice with value 0.3 falls to 0.7 and then to 0.49, and the kill comes once it is under
// kill_threshold. Any other kind kills with probability value by a random draw, and only while the
// entity is not gone.
void handle_hit(const hit_message& h) {
    int k = ac_record_index_of(h.entity_hit);
    // Hits on an entity without a listed record are dropped, and no shot result is posted for
    // them.
    if (k < 0) return;
    ac_record& a = ac_records[k];
    uint8_t& state = world_tables.entity_state[h.entity_hit];
    // Read before state can become 2, so the kill credit and the not-active cause see the state at
    // the time of the hit.
    bool was_active = state == 1;
    bool gone = state == 0;
    uint8_t cause = h.cause_code;
    bool killed = false;
    // A value of zero or less does no damage, but the shot report further down is still posted.
    if (h.value > 0.0f) {
        if (h.hit_kind == 1) {
            a.health *= 1.0f - h.value;
            killed = a.health < a.kill_threshold;
        } else if (!gone) {
            float r = random_uniform(&world_tables.random_seed);
            killed = r < h.value;
            if (killed) cause = CAUSE_DRAWN_KILL;
        }
        // A wreck that has already come to rest stays where it is: its health is all that changes.
        if (!gone) {
            ac_damaged_table[k] = 1;
            post_entity(MODULE_VO, VO_MSG_TRAIL_ON, h.entity_hit);
        }
    }
    // A wreck (state 0) is never killed twice, so the explosion and the kill credit happen once
    // per aircraft.
    if (killed && !gone) {
        state = 2;
        post_entity(MODULE_VO, VO_MSG_EXPLOSION, h.entity_hit);
        // Only kills by shooter 0 of an aircraft that was active are reported to SKP.
        if (h.shooter == 0 && was_active) {
            uint8_t side = world_tables.entity_side[h.entity_hit];
            msg_post(MODULE_SKP, SKP_MSG_AIRCRAFT_KILL, MSG_NOW, &side, sizeof side);
        }
    }
    // Kind-1 hits and hits on an entity other than the one aimed at post no result. A target that
    // was not active overrides the cause, even a drawn kill.
    if (h.hit_kind != 1 && h.entity_hit == h.aimed_at) {
        if (!was_active) cause = CAUSE_NOT_ACTIVE;
        ac_shot_result s{};
        // Kind 0 reports result 0, and every other non-1 kind reports 2.
        s.result = h.hit_kind == 0 ? 0 : 2;
        s.weapon_entity = h.weapon_entity;
        s.cause_code = cause;
        s.value = h.value;
        s.flight_time = h.flight_time;
        s.miss_distance = h.miss_distance;
        msg_post(MODULE_SKP, SKP_MSG_SHOT_RESULT, MSG_NOW, &s, sizeof s);
    }
}

// Entity ids below 1, and any entity without a record, are ignored.
void handle_collision(int32_t entity) {
    if (entity < 1) return;
    int k = ac_record_index_of(entity);
    if (k < 0) return;
    ac_record& a = ac_records[k];
    uint8_t& state = world_tables.entity_state[entity];
    bool gone = state == 0;
    // Only an airborne aircraft takes damage, scaled by one random draw. The kill test below still
    // runs on the ground, using whatever health it already had.
    if (a.airborne) {
        if (!gone) {
            ac_damaged_table[k] = 1;
            post_entity(MODULE_VO, VO_MSG_TRAIL_ON, entity);
        }
        a.health *= random_uniform(&world_tables.random_seed);
    }
    if (a.health < a.kill_threshold && !gone) {
        state = 2;
        post_entity(MODULE_VO, VO_MSG_EXPLOSION, entity);
    }
}

// A target from os_public counts only if it is an aircraft inside the entity range, and otherwise
// t becomes -1. Just the first matching wingman in list order is released per message, because of
// the return below.
void wingman_engage() {
    int32_t t = os_public.os_target_entity;
    if (!(t > 0 && t < ENTITY_SLOTS && world_tables.entity_class[t] == ENTITY_AIRCRAFT)) t = -1;
    for (int k = 0; k < ac_list.count; ++k) {
        ac_record& a = ac_records[k];
        int32_t id = ac_list.entity[k];
        if (!world_friend_of_ownship(id) || a.tactical_mode != AC_TACTICAL_FORMATION) continue;
        // The route_count guard keeps an empty route from being indexed. Only a wingman whose
        // current route point names entity 0 is eligible.
        if (a.route_count <= 0 || a.route[a.route_index].entity != 0) continue;
        a.free_engage = 1;
        if (t > 0) {
            a.targets[0].entity = t;
            a.target_count = 1;
        } else {
            int n = 0;
            // Without a given target, every listed aircraft hostile to this wingman is taken, up
            // to AC_TARGETS, and the rest are dropped.
            for (int j = 0; j < ac_list.count && n < AC_TARGETS; ++j) {
                int32_t other = ac_list.entity[j];
                if (ac_sides_hostile(world_tables.entity_side[other], world_tables.entity_side[id]))
                    a.targets[n++].entity = other;
            }
            a.target_count = n;
        }
        // Setting tactical_exit to formation marks this aircraft for wingman_rejoin, which looks
        // for that value.
        a.tactical_mode = AC_TACTICAL_NONE;
        a.tactical_exit = AC_EXIT_FORMATION;
        return;
    }
}

// Rejoins the first friendly aircraft that wingman_engage released, as long as its current route
// point is a formation point naming entity 0. Every target entry up to target_count is reset to
// its empty values, and tactical_exit is left as it was.
void wingman_rejoin() {
    for (int k = 0; k < ac_list.count; ++k) {
        ac_record& a = ac_records[k];
        if (!world_friend_of_ownship(ac_list.entity[k]) || a.tactical_exit != AC_EXIT_FORMATION) continue;
        if (a.route_count <= 0) continue;
        const route_point& p = a.route[a.route_index];
        if (p.action != AC_TACTICAL_FORMATION || p.entity != 0) continue;
        a.free_engage = 0;
        a.leg_done = 1;
        a.last_engaged_target = -1;
        for (int i = 0; i < a.target_count; ++i) {
            ac_target_entry& e = a.targets[i];
            e.entity = -1;
            e.contact = AC_CONTACT_NONE;
            e.lock_time = e.memory_until = -1.0f;
            e.contact_time = 0.0f;
            e.jam_count = 0;
            e.jam_reset_time = e.seen_chaff_time = -1.0f;
            e.engaged = 0;
        }
        a.target_count = 0;
        return;
    }
}

// ---- the restore's checks --------------------------------------------------------------

bool in_range(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }
// Accepts -1, meaning none, or any entity slot index.
bool entity_or_none(int32_t v) { return in_range(v, -1, ENTITY_SLOTS - 1); }

// Every 32-bit float of a run of the record (a run holds nothing else).
bool floats_finite(const void* start, size_t bytes) {
    // Steps in 4-byte words, so 12 bytes checks the offsets 0, 4 and 8, and a tail shorter than 4
    // bytes is never looked at.
    const char* p = static_cast<const char*>(start);
    for (size_t i = 0; i + 4 <= bytes; i += 4) {
        float v;
        std::memcpy(&v, p + i, 4);
        if (!std::isfinite(v)) return false;
    }
    return true;
}

bool point_finite(const ac_point& p) { return std::isfinite(p.north) && std::isfinite(p.east) && std::isfinite(p.down); }

// Covers first up to but not including end, so &a + 1 as the end reaches the last byte of the
// record.
bool floats_between(const void* first, const void* end) {
    return floats_finite(first, static_cast<size_t>(static_cast<const char*>(end) - static_cast<const char*>(first)));
}

// Store types must index the store tables, and launch ranges must be finite.
bool station_sound(const ac_station& s) {
    return s.store_type < AC_STORE_TYPES && s.quantity >= 0 && std::isfinite(s.min_launch_range) &&
           std::isfinite(s.max_launch_range);
}

// flying is true for slots below ac_list.count. Unused slots are checked too, but the weight rule
// only binds listed aircraft.
bool record_sound(const ac_record& a, bool flying) {
    if (!in_range(a.station_count, 0, AC_STATIONS) || a.chaff < 0 || a.flares < 0 || a.initial_chaff < 0 ||
        a.initial_flares < 0)
        return false;
    for (int s = 0; s < AC_STATIONS; ++s)
        if (!station_sound(a.stations[s]) || !station_sound(a.loadout_copy[s])) return false;
    // route_index is bounded even when route_count is 0, since the wingman handlers read
    // route[route_index] once route_count is positive.
    if (!in_range(a.route_count, 0, AC_ROUTE_POINTS) || !in_range(a.route_index, 0, AC_ROUTE_POINTS - 1))
        return false;
    // All AC_ROUTE_POINTS entries are checked, not only those below route_count.
    for (const route_point& p : a.route)
        if (p.action > AC_TACTICAL_LANDING || !std::isfinite(p.speed) || !std::isfinite(p.north) ||
            !std::isfinite(p.east) || !floats_finite(&p.down, 4) || !floats_finite(&p.dwell_time, 4) ||
            !floats_finite(&p.param1, 12))
            return false;
    if (!in_range(a.target_count, 0, AC_TARGETS) || !in_range(a.ownship_entry, -1, AC_TARGETS - 1)) return false;
    for (const ac_target_entry& t : a.targets)
        if (!entity_or_none(t.entity) || t.contact > AC_CONTACT_REMEMBERED || !in_range(t.jam_count, 0, 3) ||
            !floats_finite(&t.lock_time, 12) || !floats_finite(&t.jam_reset_time, 8))
            return false;
    // landing_phase indexes landing_points, so it must lie within that array.
    if (a.control_mode > AC_CONTROL_TACTICAL || a.combat_phase > 4 || a.tactical_mode > AC_TACTICAL_FALLING ||
        a.tactical_exit > AC_EXIT_FORMATION || !in_range(a.landing_phase, 0, AC_LANDING_POINTS - 1))
        return false;
    for (const ac_point& p : a.landing_points)
        if (!point_finite(p)) return false;
    if (a.target_kind > 2 || !entity_or_none(a.target) || !in_range(a.target_entry, -1, AC_TARGETS - 1) ||
        !entity_or_none(a.previous_target) || !in_range(a.attack_slot, -1, AC_MAX_AIRCRAFT - 1) ||
        !entity_or_none(a.last_engaged_target) || a.selected_store >= AC_STORE_TYPES ||
        !in_range(a.selected_station, -1, AC_STATIONS - 1))
        return false;
    if (!point_finite(a.target_offset) || !point_finite(a.gun_aim_offset) || !std::isfinite(a.north) ||
        !std::isfinite(a.east))
        return false;
    // The float runs of the record, field group by field group.
    if (!floats_finite(&a.gross_weight, 8) || !floats_finite(&a.initial_fuel, 4) || !floats_finite(&a.start_time, 4) ||
        !floats_finite(&a.leg_end_time, 4) || !floats_finite(&a.kill_threshold, 12) ||
        !floats_finite(&a.target_range, 24) || !floats_finite(&a.close_combat_time, 4) ||
        !floats_finite(&a.ir_lock_range, 12) || !floats_finite(&a.ecm_start_time, 16) ||
        !floats_finite(&a.break_end_time, 12) || !floats_finite(&a.roll_input, 24) ||
        !floats_finite(&a.ground_floor, 12) || !floats_between(&a.altitude, &a.north) ||
        !floats_between(&a.down, &a + 1))
        return false;
    // The flight divides by the weight of every aircraft it flies.
    return a.fuel >= 0.0f && a.true_airspeed >= 0.0f && (!flying || a.gross_weight > 0.0f);
}

// Checks every entry up to AIR_BASES_MAX, not only the first count. A name counts as sound only if
// a terminator lies inside its array.
bool air_bases_sound() {
    const air_base_table_record& t = air_base_table;
    if (!in_range(t.count, 0, AIR_BASES_MAX)) return false;
    for (const air_base_record& b : t.bases) {
        if (std::memchr(b.name, '\0', sizeof b.name) == nullptr || !in_range(b.runway_count, 0, RUNWAYS_MAX) ||
            !std::isfinite(b.north) || !std::isfinite(b.east) || !std::isfinite(b.down))
            return false;
        for (const runway_record& r : b.runways) {
            if (std::memchr(r.name, '\0', sizeof r.name) == nullptr ||
                std::memchr(r.second_name, '\0', sizeof r.second_name) == nullptr || !std::isfinite(r.north) ||
                !std::isfinite(r.east) || !floats_finite(&r.down, 24) || !floats_finite(&r.sin_heading, 8) ||
                !point_finite(r.approach_far) || !point_finite(r.approach_near))
                return false;
        }
    }
    return true;
}

// The two loops together make the index table and ac_list agree both ways: each used index entry
// points at a slot that lists that id, and each listed id maps back to its own slot.
bool shared_block_sound() {
    const ac_shared_block_record& s = ac_shared_block;
    if (!in_range(ac_list.count, 0, AC_MAX_AIRCRAFT)) return false;
    for (int id = 0; id < AC_INDEX_ENTRIES; ++id) {
        int32_t k = ac_index_table[id];
        if (k == -1) continue;
        if (id == 0 || !in_range(k, 0, ac_list.count - 1) || ac_list.entity[k] != id) return false;
    }
    for (int k = 0; k < ac_list.count; ++k) {
        int32_t id = ac_list.entity[k];
        if (!in_range(id, 1, AC_MAX_AIRCRAFT) || ac_index_table[id] != k) return false;
    }
    for (int k = 0; k < AC_MAX_AIRCRAFT; ++k) {
        // Every slot's class, engine state, emitter state and current target must fit the ranges
        // other code indexes or switches on.
        if (s.ac_class_table[k] >= AC_CLASSES || s.ac_engine_state_table[k] > 2 || s.ac_emitter_state_table[k] > 5 ||
            !entity_or_none(s.ac_current_target_table[k]))
            return false;
    }
    if (!floats_finite(&s.ac_world_accel_table, sizeof s.ac_world_accel_table) ||
        !floats_finite(&s.ac_height_above_ground_table, sizeof s.ac_height_above_ground_table) ||
        !floats_finite(&s.ac_attitude_matrix_table, sizeof s.ac_attitude_matrix_table) ||
        !floats_finite(&s.ac_body_axes_table, sizeof s.ac_body_axes_table) ||
        !floats_finite(&s.ac_max_load_factor_table, sizeof s.ac_max_load_factor_table) ||
        !floats_finite(&s.ac_last_chaff_time_table, sizeof s.ac_last_chaff_time_table))
        return false;
    // The air base table is judged here as well, because the landing references below index into
    // it.
    return air_bases_sound();
}

// True only for ids 1..AC_MAX_AIRCRAFT that have an index entry.
bool listed(int32_t entity) { return in_range(entity, 1, AC_MAX_AIRCRAFT) && ac_index_table[entity] >= 0; }

}  // namespace

// Checks links between records. Formation points naming an aircraft need it listed, and attack
// points need an entity or -1. Landing points need a loaded base and a runway index in [0,
// runway_count), so with 2 runways 1.5 passes and 2.0 fails, while the negated >= test also
// rejects NaN. Live target entries must be 0 or listed.
bool ac_references_sound() {
    for (int k = 0; k < ac_list.count; ++k) {
        const ac_record& a = ac_records[k];
        for (int i = 0; i < a.route_count; ++i) {
            const route_point& p = a.route[i];
            if (p.action == AC_TACTICAL_FORMATION && p.entity != 0 && !listed(p.entity)) return false;
            if (p.action == AC_TACTICAL_ATTACK && !entity_or_none(p.entity)) return false;
            if (p.action == AC_TACTICAL_LANDING &&
                (!in_range(p.entity, 0, air_base_table.count - 1) || !(p.param1 >= 0.0f) ||
                 p.param1 >= static_cast<float>(air_base_table.bases[p.entity].runway_count)))
                return false;
        }
        for (int i = 0; i < a.target_count; ++i)
            if (a.targets[i].entity != 0 && !listed(a.targets[i].entity)) return false;
    }
    return true;
}

// A class outside AC_CLASSES falls back to 0, so class-indexed tables are never read out of range.
void ac_select(int index) {
    ac_current_index = index;
    ac_current_entity = ac_list.entity[index];
    ac_current_class = ac_class_table[index] < AC_CLASSES ? ac_class_table[index] : 0;
}

int ac_set_frame_time(float frame_dt) {
    if (!(frame_dt >= 0.0f)) frame_dt = 0.0f;   // never let a bad clock put NaN into the flight
    ac_frame_dt = frame_dt;
    ac_frame_half_dt = frame_dt * 0.5f;
    int n = 1;
    ac_dt = frame_dt;
    if (frame_dt > AC_MAX_SUB_STEP) {
        n = static_cast<int>(frame_dt / AC_MAX_SUB_STEP) + 1;
        ac_dt = frame_dt / static_cast<float>(n);
    }
    ac_half_dt = ac_dt * 0.5f;
    return n;
}

// Only sides 1 and 2 mean anything here: any other value is neither hostile nor friendly, even
// toward itself.
bool ac_sides_hostile(uint8_t a, uint8_t b) { return (a == 1 && b == 2) || (a == 2 && b == 1); }
bool ac_sides_friendly(uint8_t a, uint8_t b) { return (a == 1 && b == 1) || (a == 2 && b == 2); }

// Aircraft not hostile to entity 0 always get skill 1. Hostile ones take the realism setting when
// it is 0 or 2, and 1 for any other value.
int ac_skill() {
    if (!ac_sides_hostile(world_tables.entity_side[ac_current_entity], world_tables.entity_side[0])) return 1;
    uint8_t skill = settings_block.realism_options[REALISM_ENEMY_SKILL];
    return skill == 0 || skill == 2 ? skill : 1;
}

// Requires the index entry and ac_list to agree, so a stale index entry yields -1 rather than the
// wrong record.
int ac_record_index_of(int32_t entity) {
    if (entity < 1 || entity > AC_MAX_AIRCRAFT) return -1;
    int32_t k = ac_index_table[entity];
    return k >= 0 && k < ac_list.count && ac_list.entity[k] == entity ? k : -1;
}

// Called after every sub-step, so the world tables hold each step's position, velocity and
// attitude. Angles are scaled by AC_RAD.
void ac_copy_to_world() {
    const ac_record& a = ac_current();
    int id = ac_current_entity;
    auto& w = world_tables;
    w.entity_position[id] = {a.north, a.east, a.down};
    w.entity_velocity[id][0] = a.vel_north;
    w.entity_velocity[id][1] = a.vel_east;
    w.entity_velocity[id][2] = a.vel_down;
    w.entity_attitude[id][0] = a.heading * AC_RAD;
    w.entity_attitude[id][1] = a.pitch * AC_RAD;
    w.entity_attitude[id][2] = a.roll * AC_RAD;
}

// Copies the file into an owned vector and releases the raw buffer through mfree, so callers only
// hold the vector.
std::vector<uint8_t> ac_file_bytes(const char* name, const char* tag, const char* could_not_open) {
    int32_t length = 0;
    char* bytes = read_whole_file(name, &length);
    if (bytes == nullptr) mission_file_error(tag, could_not_open, file_display_name(name));
    std::vector<uint8_t> image(bytes, bytes + length);
    bytes = mfree(bytes);
    return image;
}

void ac_file_reader::bad() const { mission_file_error(tag, what, name); }

// Comparing with size - at avoids overflowing at + n. With size 10 and at 8, take(4) compares 4 >
// 2 and reports a bad file.
const uint8_t* ac_file_reader::take(size_t n) {
    if (n > size - at) bad();
    const uint8_t* p = data + at;
    at += n;
    return p;
}

// Reads in the machine's own byte order through memcpy, so the image needs no alignment.
int32_t ac_file_reader::i32() {
    int32_t v;
    std::memcpy(&v, take(4), 4);
    return v;
}

int32_t ac_file_reader::i32_in(int32_t low, int32_t high) {
    int32_t v = i32();
    if (v < low || v > high) bad();
    return v;
}

// Non-finite floats are treated as a bad file, just like out-of-range values.
float ac_file_reader::f32() {
    float v;
    std::memcpy(&v, take(4), 4);
    if (!std::isfinite(v)) bad();
    return v;
}

float ac_file_reader::f32_in(float low, float high) {
    float v = f32();
    if (v < low || v > high) bad();
    return v;
}

double ac_file_reader::f64() {
    double v;
    std::memcpy(&v, take(8), 8);
    if (!std::isfinite(v)) bad();
    return v;
}

double ac_file_reader::f64_in(double low, double high) {
    double v = f64();
    if (v < low || v > high) bad();
    return v;
}

// Takes a fixed AIR_BASE_NAME_SIZE field and forces its last byte to a terminator, which is the
// property air_bases_sound later requires.
void ac_file_reader::text(char (&out)[AIR_BASE_NAME_SIZE]) {
    std::memcpy(out, take(AIR_BASE_NAME_SIZE), AIR_BASE_NAME_SIZE);
    out[AIR_BASE_NAME_SIZE - 1] = '\0';
}

// Rotates the along and across offsets by the runway heading. At heading 0, along adds to north
// and across to east; at 90, along adds to east and across subtracts from north.
ac_ground_point ac_runway_point(const runway_record& runway, double along, double across) {
    double c = runway.cos_heading, s = runway.sin_heading;
    return {runway.north + c * along - s * across, runway.east + c * across + s * along};
}

// Per base, the file holds a name, an unused word, the side, f64 north and east, an f32 height and
// the runway count. Per runway, it holds two names, f64 north and east, five f32 values, the ILS
// word and an unused word. Sines, cosines and both approach points are derived as each runway is
// read.
void ac_read_air_base_file(const char* name) {
    clear_air_bases();
    std::vector<uint8_t> image = ac_file_bytes(name, "AC", "Could not open air base file");

    ac_file_reader r{image.data(), image.size(), 0, file_display_name(name), "Bad air base file"};
    int32_t count = r.i32_in(0, AIR_BASES_MAX);
    for (int i = 0; i < count; ++i) {
        air_base_record& base = air_base_table.bases[i];
        r.text(base.name);
        r.i32();
        base.air_base_side = static_cast<uint8_t>(r.i32());
        base.north = r.f64();
        base.east = r.f64();
        // The file stores height upward, and the table keeps it as down.
        base.down = -r.f32();
        int32_t runways = r.i32_in(0, RUNWAYS_MAX);
        base.runway_count = runways;
        for (int k = 0; k < runways; ++k) {
            runway_record& rw = base.runways[k];
            r.text(rw.name);
            r.text(rw.second_name);
            rw.north = r.f64();
            rw.east = r.f64();
            rw.heading = r.f32();
            rw.runway_length = r.f32();
            rw.runway_width = r.f32();
            rw.taxi_along = r.f32();
            rw.taxi_across = r.f32();
            rw.runway_ils = static_cast<uint8_t>(r.i32());
            r.i32();
            rw.down = base.down;
            rw.sin_heading = static_cast<float>(std::sin(rw.heading * AC_RAD));
            rw.cos_heading = static_cast<float>(std::cos(rw.heading * AC_RAD));
            ac_ground_point far = ac_runway_point(rw, APPROACH_FAR_ALONG, 0.0);
            rw.approach_far = {far.north, far.east, rw.down + APPROACH_HEIGHT};
            ac_ground_point near = ac_runway_point(rw, APPROACH_NEAR_ALONG, 0.0);
            rw.approach_near = {near.north, near.east, rw.down + APPROACH_HEIGHT};
        }
        // count grows only once a base has been read in full.
        air_base_table.count = i + 1;
    }
}

// Clears the table before the file name is even looked up.
void ac_load_air_bases() {
    clear_air_bases();
    std::string name = mission_file_reader("AC").file_name(MISSION_AIR_BASE_FILE);
    ac_read_air_base_file(name.c_str());
}

// Target assessment and mode logic run once per frame, while control, flight and the world copy
// run once per sub-step. Only state-0 entities are skipped, so a killed (state 2) aircraft keeps
// flying. A grounded aircraft gets its ECM flag cleared instead of countermeasures.
void ac_update() {
    if (settings_block.mission_kind == MISSION_KIND_CONTINUOUS) ac_pool_step();
    int steps = ac_set_frame_time(world_tables.sim_dt);
    for (int k = 0; k < ac_list.count; ++k) {
        ac_select(k);
        int id = ac_current_entity;
        if (world_tables.entity_class[id] != ENTITY_AIRCRAFT || world_tables.entity_state[id] == 0) continue;
        ac_record& a = ac_current();
        ac_assess_targets();
        ac_mode_logic();
        for (int i = 0; i < steps; ++i) {
            ac_control_laws();
            ac_flight_step();
            ac_copy_to_world();
        }
        if (a.airborne)
            ac_countermeasures();
        else
            ac_ecm_on_table[k] = 0;
        // Weapons are released only with stations, a target and an attack or air-combat mode.
        if (a.station_count > 0 && a.target != -1 &&
            (a.tactical_mode == AC_TACTICAL_ATTACK || a.tactical_mode == AC_TACTICAL_AIR_COMBAT))
            ac_release_weapons();
    }
}

// Payloads are copied into locals before use, and unknown codes are ignored.
void ac_handle_message(uint32_t code, const void* payload) {
    switch (code) {
    case AC_MSG_HIT: {
        hit_message h;
        std::memcpy(&h, payload, sizeof h);
        handle_hit(h);
        break;
    }
    case AC_MSG_COLLISION: {
        int32_t entity;
        std::memcpy(&entity, payload, sizeof entity);
        handle_collision(entity);
        break;
    }
    case AC_MSG_WINGMAN_ENGAGE:
        wingman_engage();
        break;
    case AC_MSG_WINGMAN_REJOIN:
        wingman_rejoin();
        break;
    default:
        break;
    }
}

// ac_restore must name the same three blocks in the same order and sizes.
void ac_save() {
    save_write_section("AC", AC_SECTION,
                       {{&ac_shared_block, sizeof ac_shared_block}, {ac_records, sizeof ac_records},
                        {ac_index_table, sizeof ac_index_table}});
}

// The restored images drive table indices, loop bounds, string copies and the flight's
// integration: anything out of its table, an unterminated name or a non-finite state is a
// damaged save, never something to fly on.
void ac_restore() {
    if (!save_read_section("AC", AC_SECTION,
                           {{&ac_shared_block, sizeof ac_shared_block}, {ac_records, sizeof ac_records},
                            {ac_index_table, sizeof ac_index_table}}))
        return;
    // Links are checked before the records, and every record slot is checked, with flying set for
    // those below ac_list.count.
    if (!shared_block_sound() || !ac_references_sound()) save_damaged("AC");
    for (int k = 0; k < AC_MAX_AIRCRAFT; ++k)
        if (!record_sound(ac_records[k], k < ac_list.count)) save_damaged("AC");
}
