// The end of a mission: the flight's result and debrief, the aircraft and the pilot, medals,
// promotion or retirement, and the pilot file written with this mission first.
#include "control_center/skp_internal.h"

#include "control_center/difficulty.h"
#include "forces/ac.h"
#include "forces/se.h"
#include "frame/misc.h"
#include "frame/random.h"
#include "frame/settings.h"
#include "sim/bkp.h"
#include "sim/os_public.h"
#include "sim/te.h"
#include "sim/vmdb.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr std::array<const char*, PILOT_RANKS> RANK_NAMES = {"LIEUTENANT", "CAPTAIN", "MAJOR",
                                                             "LT_COLONEL", "COLONEL", "GENERAL"};
constexpr int GENERAL = PILOT_RANKS - 1;
constexpr uint8_t PILOT_ACTIVE = 1, PILOT_DECEASED = 2, PILOT_RETIRED = 3;
constexpr uint8_t AIRCRAFT_DAMAGED = 1, AIRCRAFT_LOST = 2;
constexpr uint8_t MISSION_ACTIVE_DUTY = 1;
constexpr double CAPTURE_DISTANCE = 15000.0;          // ft from the ejected pilot to a surface unit
constexpr size_t MISSION_LINE_SIZE = 256;

// The realism options the medals look at.
constexpr int OPTION_STORES_USED = 0, OPTION_CRASH_DAMAGE = 5, OPTION_ENEMY_LETHALITY = 15;

constexpr size_t DEBRIEF = DEBRIEF_TEXT_SIZE;

// Career counts add without wrapping, however large a damaged or edited file made them.
int32_t add_count(int32_t total, int32_t more) {
    const int64_t sum = static_cast<int64_t>(total) + more;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max()));
}

void debrief(const char* text) { skp_append(skp_state.result.skp_debrief_text, DEBRIEF, "%s", text); }

// An enemy surface entity of the mission, gone or not, near the ownship's position: the ejected
// pilot is taken. Our own units near him are the ones who pick him up.
bool enemy_surface_unit_within(double distance) {
    const auto& own = world_tables.entity_position[0];
    const int count = std::clamp(se_list.count, 0, SE_MAX_ENTITIES);
    for (int i = 0; i < count; ++i) {
        const int32_t slot = se_list.entity[i];
        if (!skp_entity_valid(slot) || !skp_hostile_to_ownship(world_tables.entity_side[slot])) continue;
        const auto& p = world_tables.entity_position[slot];
        const double dn = p.north - own.north, de = p.east - own.east;
        if (dn * dn + de * de < distance * distance) return true;
    }
    return false;
}

std::string model_name(int32_t vm_id) {
    const int index = vm_index_of(vm_id);
    if (index < 0 || index >= VM_RECORDS) return {};
    const char* name = world_tables.vm_records[index].name;
    return std::string(name, strnlen(name, sizeof world_tables.vm_records[index].name));
}

void eject_texts() {
    const uint8_t fate = os_public.os_fate;
    if (fate == 2) debrief("YOU WERE KILLED WHILE ATTEMPTING TO EJECT UNDER UNSAFE CONDITIONS. ");
    if (fate != 1) return;
    debrief("YOU MANAGED TO EJECT SAFELY ");
    if (enemy_surface_unit_within(CAPTURE_DISTANCE)) {
        debrief("BUT WERE CAPTURED BY THE ENEMY ");
        const int days = static_cast<int>(10.0f * random_uniform(&world_tables.random_seed) + 2.0f);
        skp_append(skp_state.result.skp_debrief_text, DEBRIEF,
                   " AND SPENT %d DAYS IN INTERROGATION BEFORE WE OVERRAN THE COMPOUND. ", days);
    } else {
        debrief("AND WERE PICKED UP BY AIR/SEA RESCUE. ");
    }
}

void aircraft_texts(pilot_career_block& career) {
    mission_result_block& r = skp_state.result;
    const auto& damage = os_public.damage.system;
    r.aircraft = std::any_of(std::begin(damage), std::end(damage), [](uint8_t b) { return b != 0; }) ? AIRCRAFT_DAMAGED : 0;
    if (world_tables.entity_state[0] != 1) {
        r.aircraft = AIRCRAFT_LOST;
        career.aircraft_lost = add_count(career.aircraft_lost, 1);
        for (int i = 0; i < skp_state.shot_count; ++i) {
            const shot_record& s = skp_state.shots[i];
            if (s.target_entity == 0 && s.result == SKP_RESULT_KILL)
                skp_append(r.skp_debrief_text, DEBRIEF, "YOU WERE SHOT DOWN BY A %s. ", model_name(s.launcher_type).c_str());
        }
        if (os_public.instrument.total_fuel < 1) debrief("YOU RAN OUT OF FUEL. ");
        if (career.aircraft_lost <= 1)
            debrief("TOO BAD ABOUT LOSING YOUR PLANE. ");
        else
            debrief("THE OLD MAN IS GOING TO BE PISSED ABOUT YOU LOSING ANOTHER PLANE. ");
    } else if (os_public.os_airborne == 0 && !skp_near_friendly_air_base()) {
        r.aircraft = AIRCRAFT_LOST;
        career.aircraft_lost = add_count(career.aircraft_lost, 1);
        debrief("YOU LANDED OUTSIDE THE AREA CONTROLLED BY A FRIENDLY AIRBASE AND YOUR PLANE WAS CAPTURED. ");
    }
}

// What is left of the hull, as a share of what it can lose before it fails.
float hull_share() {
    const float hull = os_public.os_hull, threshold = os_public.os_hull_threshold;
    if (threshold < 1.0f) return std::clamp((hull - threshold) / (1.0f - threshold), 0.0f, 1.0f);
    return hull >= 1.0f ? 1.0f : 0.0f;
}

void award_medals(const pilot_career_block& career) {
    mission_result_block& r = skp_state.result;
    const uint8_t* options = settings_block.realism_options;
    if (!r.success || settings_block.mission_kind != MISSION_ACTIVE_DUTY || options[OPTION_CRASH_DAMAGE] == 0) return;
    const float h = hull_share();
    const bool every_objective = r.friendly_kills == 0 &&
                                 skp_state.priority_destroyed == std::clamp(os_public.os_objective_lists[0].count, 0, OS_OBJECTIVES_MAX) &&
                                 skp_state.protected_intact == std::clamp(os_public.os_objective_lists[1].count, 0, OS_OBJECTIVES_MAX);
    if (every_objective) {
        if (options[OPTION_STORES_USED] == 0)
            r.medals[2] = 1;
        else if (options[OPTION_ENEMY_LETHALITY] != 2)
            r.medals[3] = 1;
        else
            r.medals[h >= 0.1f ? 4 : 5] = 1;
    }
    if (h < 0.25f && career.pilot_state != PILOT_DECEASED) r.medals[1] = 1;
}

// The first word of a line, up to a blank.
std::string first_word(const char* line) {
    const char* start = line + std::strspn(line, " \t");
    return std::string(start, std::strcspn(start, " \t"));
}

// The rank word of a mission file: the first word of its third line.
std::string mission_rank_word(const char* mission) {
    FILE* f = file_open(mission, "rb");
    if (f == nullptr) skp_file_error("Could not open mission file, ", mission);
    char line[MISSION_LINE_SIZE];
    std::string word;
    for (int n = 0; n < 3; ++n) {
        if (read_line(f, line, sizeof line) != 1) break;
        if (n == 2) word = first_word(line);
    }
    file_close(f);
    return word;
}

// The theater's missions that belong to a rank: those whose rank word names it.
std::vector<std::string> missions_of_rank(const char* rank) {
    const std::string theater = settings_text(settings_block.theater_file_name);
    FILE* f = file_open(theater.c_str(), "rb");
    if (f == nullptr) skp_file_error("Could not open theater file, ", theater);
    char line[MISSION_LINE_SIZE];
    std::vector<std::string> names;
    bool in_list = false;
    while (read_line(f, line, sizeof line) == 1) {
        if (line[0] == '#') {
            if (in_list) break;
            in_list = true;
            continue;
        }
        // A blank line in the list names no mission.
        if (in_list && line[0] != '\0') names.emplace_back(line);
    }
    file_close(f);
    std::vector<std::string> of_rank;
    for (const std::string& name : names)
        if (strcasecmp(mission_rank_word(name.c_str()).c_str(), rank) == 0) of_rank.push_back(name);
    return of_rank;
}

void promote(pilot_career_block& career, const std::vector<std::string>& completed) {
    if (career.rank >= PILOT_RANKS) return;
    const std::vector<std::string> missions = missions_of_rank(RANK_NAMES[career.rank]);
    if (missions.empty()) return;
    // Compared as the entries store them, right-aligned in their field.
    for (const std::string& m : missions)
        if (std::find(completed.begin(), completed.end(), skp_name_field(m, PLT_LONG_FIELD)) == completed.end()) return;
    if (career.rank == GENERAL) {
        debrief("RETIREMENT APPROVED. ");
        career.pilot_state = PILOT_RETIRED;
        return;
    }
    ++career.rank;
    skp_append(skp_state.result.skp_debrief_text, DEBRIEF, "PROMOTION TO %s APPROVED. ", RANK_NAMES[career.rank]);
    career.rank_date = {settings_block.flight_day, settings_block.flight_month, settings_block.flight_year};
}

}  // namespace

bool skp_near_friendly_air_base() {
    constexpr double FRIENDLY_BASE_DISTANCE_SQUARED = 922944400.0;   // 30380 ft
    const auto& own = world_tables.entity_position[0];
    const int count = std::clamp(air_base_table.count, 0, AIR_BASES_MAX);
    for (int i = 0; i < count; ++i) {
        const air_base_record& b = air_base_table.bases[i];
        if (b.air_base_side != 1) continue;
        const double dn = b.north - own.north, de = b.east - own.east;
        if (dn * dn + de * de < FRIENDLY_BASE_DISTANCE_SQUARED) return true;
    }
    return false;
}

void skp_end_mission() {
    mission_result_block& r = skp_state.result;
    const bool success = te_block.skp_mission_success != 0;

    // 1, 2: the pilot file as it stands, and what the new one keeps of it. Another pilot's is
    // neither read nor written: the debrief is built as for a new career, and the flight is not
    // recorded.
    const bool ours = !flight_flown || skp_pilot_file_ours(true);
    plt_file_record file;
    const bool present = ours && skp_read_pilot_file(file);
    const std::string theater = skp_theater_field(), mission = skp_mission_field();
    if (!present) {
        file.callsign = settings_text(settings_block.pilot_callsign);
        file.career = skp_new_career();
    }
    file.name = settings_text(settings_block.pilot_name);
    pilot_career_block& career = file.career;
    std::vector<std::string> completed;
    if (success) completed.push_back(mission);
    std::vector<plt_mission_entry> kept;
    int64_t kept_difficulty = 0;
    for (plt_mission_entry& e : file.entries) {
        if (skp_same_mission(e, theater, mission)) continue;
        if (e.result.success) completed.push_back(skp_name_field(e.mission, PLT_LONG_FIELD));
        kept_difficulty += e.result.difficulty;
        kept.push_back(std::move(e));
    }
    // The count is what is written, so no duplicate in an old file can make it disagree.
    const int64_t new_count = static_cast<int64_t>(kept.size()) + 1;

    // 3, 4: this flight's result, and the career's totals.
    r.mission_kind = settings_block.mission_kind;
    r.flight_date = {settings_block.flight_day, settings_block.flight_month, settings_block.flight_year};
    r.flight_time = skp_time_flown();
    r.success = success ? 1 : 0;
    r.difficulty = difficulty_level(difficulty_options_of(settings_block));
    // Saturated as the counts are, at the most a pilot file holds.
    career.flight_time = std::min(career.flight_time + r.flight_time, FLIGHT_TIME_MAX);
    career.air_kills = add_count(career.air_kills, r.air_kills);
    career.surface_kills = add_count(career.surface_kills, r.surface_kills);
    career.friendly_kills = add_count(career.friendly_kills, r.friendly_kills);
    career.missile_hits = add_count(career.missile_hits, r.missile_hits);
    career.missile_misses = add_count(career.missile_misses, r.missile_misses);
    career.gun_hits = add_count(career.gun_hits, r.gun_hits);
    career.gun_misses = add_count(career.gun_misses, r.gun_misses);
    career.bomb_hits = add_count(career.bomb_hits, r.bomb_hits);
    career.bomb_misses = add_count(career.bomb_misses, r.bomb_misses);
    career.average_difficulty = static_cast<int32_t>((r.difficulty + kept_difficulty) / new_count);

    // 5 to 7: the debrief, the ejection and the aircraft.
    skp_set(r.skp_debrief_text, success ? "CONGRATULATIONS, YOUR MISSION WAS A SUCCESS! " : skp_state.skp_failure_text);
    eject_texts();
    aircraft_texts(career);

    // 8: the pilot.
    const bool killed = world_tables.entity_state[0] != 1 && (os_public.os_fate == 0 || os_public.os_fate == 2);
    if (killed)
        career.pilot_state = PILOT_DECEASED;
    else if (settings_block.mission_kind == MISSION_ACTIVE_DUTY)
        career.pilot_state = PILOT_ACTIVE;
    if (success) career.missions_completed = add_count(career.missions_completed, 1);

    // 9, 10: medals, then promotion or retirement.
    award_medals(career);
    for (int m = 0; m < MEDAL_KINDS; ++m) career.medals[m] = add_count(career.medals[m], r.medals[m]);
    promote(career, completed);

    // 11: the new pilot file, this mission first; only after a flight.
    if (!flight_flown || !ours) return;
    plt_mission_entry flown;
    flown.theater = theater;
    flown.mission = mission;
    flown.result = r;
    flown.shots.assign(skp_state.shots, skp_state.shots + skp_state.shot_count);
    kept.insert(kept.begin(), std::move(flown));
    file.entries = std::move(kept);
    skp_commit_pilot_file(plt_format(file), false);
}
