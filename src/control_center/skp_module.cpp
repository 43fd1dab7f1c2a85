// The scorekeeper: its state, the five entry points, the counters and the save section.
#include "control_center/skp.h"

#include "control_center/skp_internal.h"
#include "frame/error.h"
#include "frame/settings.h"
#include "sim/bkp.h"
#include "sim/os_public.h"
#include "sim/save.h"
#include "sim/te.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

skp_state_record skp_state{};
skp_flight_record skp_flight{};

namespace {

constexpr const char* SKP_SECTION = "SCOREKEEPER_SAVE";
// Before the main section, which must be the file's last.
constexpr const char* SKP_FLIGHT_SECTION = "SCOREKEEPER_FLIGHT";

int32_t payload_i32(const void* payload) {
    int32_t v = 0;
    if (payload != nullptr) std::memcpy(&v, payload, sizeof v);
    return v;
}

uint8_t payload_side(const void* payload) { return payload != nullptr ? *static_cast<const uint8_t*>(payload) : 0; }

// A kill by the ownship's weapons: hostile when the victim's side is the enemy of the ownship's.
void count_kill(const void* payload, int32_t& hostile_count) {
    if (skp_hostile_to_ownship(payload_side(payload)))
        ++hostile_count;
    else
        ++skp_state.result.friendly_kills;
}

bool text_ends_within(const char* text, size_t size) { return std::memchr(text, '\0', size) != nullptr; }

// The career a restored save carries, until a flight makes it the pilot's again.
std::string g_restored_career;
bool g_career_waits = false;

void put_back_restored_career() {
    if (!g_career_waits) return;
    g_career_waits = false;
    // Only the pilot's own career goes back, over a file of his: the flight's end says why when
    // the file is another's.
    if (skp_pilot_file_ours(false)) skp_commit_pilot_file(g_restored_career, true);
    g_restored_career.clear();
}

}  // namespace

shot_record skp_free_shot() {
    shot_record s{};
    s.weapon_entity = -1;
    s.launcher_entity = -1;
    s.target_entity = -1;
    return s;
}

void skp_append(char* text, size_t capacity, const char* format, ...) {
    const size_t used = strnlen(text, capacity);
    if (used + 1 >= capacity) return;
    va_list args;
    va_start(args, format);
    std::vsnprintf(text + used, capacity - used, format, args);
    va_end(args);
}

bool skp_entity_valid(int32_t entity) { return entity >= 0 && entity < ENTITY_SLOTS; }

bool skp_hostile_to_ownship(uint8_t side) {
    const uint8_t own = world_tables.entity_side[0];
    return (own == 1 && side == 2) || (own == 2 && side == 1);
}

void skp_init() {
    g_restored_career.clear();
    g_career_waits = false;
    skp_state = {};
    for (shot_record& s : skp_state.shots) s = skp_free_shot();
    skp_state.spare = skp_free_shot();
    skp_flight = {};
    skp_flight.ejected_at = -1.0f;
}

float skp_time_flown() { return skp_flight.ejected_at >= 0.0f ? skp_flight.ejected_at : world_tables.sim_time; }

void skp_update() {
    if (os_public.os_airborne != 0) skp_flight.airborne_seen = 1;
    const float dt = world_tables.sim_dt;
    for (int i = 0; i < skp_state.shot_count; ++i)
        if (!skp_state.closed[i]) skp_state.shots[i].time_of_flight += dt;
}

void skp_handle_message(uint32_t code, const void* payload) {
    mission_result_block& r = skp_state.result;
    switch (code) {
    case SKP_CODE_SHOT:
        skp_shot_fired(payload);
        break;
    case SKP_CODE_RESULT:
        skp_shot_result(payload);
        break;
    case SKP_CODE_GUN_HITS:
        // Hits and misses, never rounds fired: the record page's hit share is hits / (hits + misses).
        r.gun_hits += payload_i32(payload);
        break;
    case SKP_CODE_END_MISSION:
        skp_end_mission();
        break;
    case SKP_CODE_SURFACE_KILL:
        count_kill(payload, r.surface_kills);
        break;
    case SKP_CODE_AIR_KILL:
        count_kill(payload, r.air_kills);
        break;
    case SKP_CODE_GUN_MISSES:
        r.gun_misses += payload_i32(payload);
        break;
    case SKP_CODE_EVALUATE_MISSION:
        // An ejection asks for the evaluation in its own frame: the time flown stops there.
        if (os_public.os_fate != 0 && skp_flight.ejected_at < 0.0f) skp_flight.ejected_at = world_tables.sim_time;
        skp_evaluate_mission();
        break;
    default:
        break;
    }
}

void skp_save() {
    // The pilot file as it stands travels with the save; a pilot who has not flown yet gets
    // the career a first flight would start.
    plt_file_record pilot;
    if (!skp_read_pilot_file(pilot)) {
        pilot.callsign = settings_text(settings_block.pilot_callsign);
        pilot.name = settings_text(settings_block.pilot_name);
        pilot.career = skp_new_career();
    }
    const std::string copy = plt_format(pilot);
    save_write_section("SKP", SKP_FLIGHT_SECTION, {{&skp_flight.airborne_seen, sizeof skp_flight.airborne_seen}});
    save_write_section("SKP", SKP_SECTION, {{&skp_state, sizeof skp_state}, {copy.data(), copy.size()}});
}

void skp_restore() {
    std::string bytes;
    if (!save_read_section_rest("SKP", SKP_SECTION, bytes)) return;
    if (bytes.size() < sizeof(skp_state_record)) save_damaged("SKP");
    skp_state_record state;
    std::memcpy(static_cast<void*>(&state), bytes.data(), sizeof state);
    // The flight's end adds the result to the career: a count the pilot file's reader refuses
    // would make the career one the program could not read again.
    if (state.shot_count < 0 || state.shot_count > SHOT_LOG_MAX || !plt_flight_result_valid(state.result) ||
        !text_ends_within(state.skp_failure_text, sizeof state.skp_failure_text) ||
        !text_ends_within(state.result.skp_debrief_text, sizeof state.result.skp_debrief_text))
        save_damaged("SKP");
    plt_file_record pilot;
    if (plt_parse(bytes.data() + sizeof state, bytes.size() - sizeof state, pilot) != PLT_READ_WHOLE)
        save_damaged("SKP");
    skp_state = state;
    // A save without the flight's own section cannot tell whether the aircraft has flown: a
    // landing it may hold is not taken from it.
    uint8_t airborne_seen = 1;
    save_read_section("SKP", SKP_FLIGHT_SECTION, {{&airborne_seen, sizeof airborne_seen}});
    skp_flight.airborne_seen = airborne_seen != 0 ? 1 : 0;
    // Only a flight takes the career back to the save's: starting a saved mission just to look
    // at it must not undo what the pilot has flown since. The restore comes before the flight
    // begins, so the career waits for it; a restart during a flight takes it back at once.
    // A copy stored under another name than the pilot's would make his file another's.
    if (const std::string name = settings_text(settings_block.pilot_name); plt_field_text(pilot.name) != name) {
        error_note_file(("Career in the save not put back, it is \"" + plt_field_text(pilot.name) + "\"'s, not \"" + name + "\"'s").c_str(),
                        settings_text(settings_block.save_file_path).c_str());
        return;
    }
    g_restored_career = plt_format(pilot);
    g_career_waits = true;
    if (flight_flown) put_back_restored_career();
}

void skp_flight_begins() {
    // The backup first: the career as it stood before the save's copy rolled it back.
    skp_backup_pilot_file(g_career_waits);
    put_back_restored_career();
}
