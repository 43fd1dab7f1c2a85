// The scorekeeper's mission evaluation: the objectives against the flight so far, in two texts.
#include "control_center/skp_internal.h"

#include "sim/bkp.h"
#include "sim/os_public.h"
#include "sim/te.h"

#include <algorithm>
#include <cmath>

namespace {

struct objective_count {
    int32_t listed;
    int32_t active;   // entities of the list still in the world and unhurt
};

objective_count count_objectives(const os_objective_list& list) {
    objective_count c{std::clamp(list.count, 0, OS_OBJECTIVES_MAX), 0};
    for (int i = 0; i < c.listed; ++i) {
        const int32_t e = list.entity[i];
        if (skp_entity_valid(e) && world_tables.entity_state[e] == 1) ++c.active;
    }
    return c;
}

// At least 48 hundredths of the list, counted in whole numbers so that no rounding of the
// share moves the line.
bool share_met(int32_t part, int32_t listed) {
    return listed == 0 || static_cast<int64_t>(part) * 100 >= static_cast<int64_t>(listed) * SKP_OBJECTIVE_SHARE_PERCENT;
}

// Where a flight that must land stands. Landed is back on the ground from the air, in an
// aircraft that is whole and still flown: one that never left the runway, a wreck on the
// ground, or an aircraft the pilot has left is not airborne either, yet none has landed. A
// landing counts only where our side keeps the aircraft; set down in the enemy's hands, it is
// lost, and the debrief says so in its own words.
enum class landing { none, home, captured };

landing ownship_landing() {
    if (os_public.os_airborne != 0 || skp_flight.airborne_seen == 0 || world_tables.entity_state[0] != 1 ||
        os_public.os_fate != 0)
        return landing::none;
    return skp_near_friendly_air_base() ? landing::home : landing::captured;
}

// Seconds as minutes in whole tenths (6 s each), the time flown cut down and the time required
// raised, so a flight short of its minimum never reads as long enough.
double minutes_down(float seconds) { return std::floor(seconds / 6.0) / 10.0; }
double minutes_up(float seconds) { return std::ceil(seconds / 6.0) / 10.0; }

}  // namespace

int32_t skp_required_targets(int32_t listed) {
    return static_cast<int32_t>((static_cast<int64_t>(listed) * SKP_OBJECTIVE_SHARE_PERCENT + 99) / 100);
}

void skp_evaluate_mission() {
    char* completion = te_block.skp_completion_text;
    constexpr size_t COMPLETION = sizeof te_block.skp_completion_text;
    char* failure = skp_state.skp_failure_text;
    constexpr size_t FAILURE = sizeof skp_state.skp_failure_text;
    bool success = true;
    skp_set(te_block.skp_completion_text, "THIS MISSION IS STILL INCOMPLETE. ");
    skp_set(skp_state.skp_failure_text, "YOUR MISSION FAILED. ");
    auto and_if_failed = [&] {
        if (!success) skp_append(completion, COMPLETION, "AND ");
    };

    const float flown = skp_time_flown();
    const float minimum = os_public.os_min_flight_time;
    if (flown < minimum) {
        success = false;
        const double required = minutes_up(minimum);
        skp_append(completion, COMPLETION, "YOU MUST FLY FOR AT LEAST %1.1f MINUTES ", required);
        skp_append(failure, FAILURE, "YOU ONLY FLEW FOR %1.1f MINUTES, AND %1.1f WERE REQUIRED. ", minutes_down(flown),
                   required);
    }

    const objective_count priority = count_objectives(os_public.os_objective_lists[0]);
    const int32_t destroyed = priority.listed - priority.active;
    skp_state.priority_destroyed = destroyed;
    if (!share_met(destroyed, priority.listed)) {
        const int32_t required = skp_required_targets(priority.listed);
        const int32_t missing = required - destroyed;
        and_if_failed();
        success = false;
        if (priority.listed == 1)
            skp_append(completion, COMPLETION, "YOU MUST DESTROY THE PRIORITY TARGET ");
        else if (missing == 1)
            skp_append(completion, COMPLETION, "YOU MUST DESTROY 1 MORE PRIORITY TARGET ");
        else
            skp_append(completion, COMPLETION, "YOU MUST DESTROY %d MORE PRIORITY TARGETS ", missing);
        if (destroyed > 0)
            skp_append(failure, FAILURE, "YOU ONLY DESTROYED %d OF THE %d PRIORITY TARGETS, WHEN %d WERE REQUIRED. ",
                       destroyed, priority.listed, required);
        else if (priority.listed == 1)
            skp_append(failure, FAILURE, "YOU DID NOT DESTROY THE PRIORITY TARGET. ");
        else
            skp_append(failure, FAILURE, "YOU DID NOT DESTROY ANY OF THE %d PRIORITY TARGETS. ", priority.listed);
    }

    const landing landed = ownship_landing();
    if (os_public.os_must_land && landed != landing::home) {
        and_if_failed();
        success = false;
        skp_append(completion, COMPLETION, "YOU MUST LAND ");
        if (landed == landing::none) skp_append(failure, FAILURE, "YOU DID NOT LAND YOUR AIRCRAFT. ");
    }
    skp_append(completion, COMPLETION, "TO COMPLETE THIS MISSION SUCCESSFULLY. ");

    const objective_count guarded = count_objectives(os_public.os_objective_lists[1]);
    skp_state.protected_intact = guarded.active;
    const bool protected_held = share_met(guarded.active, guarded.listed);
    if (!protected_held) {
        success = false;
        skp_set(te_block.skp_completion_text, "MISSION FAILED. PROTECTED FORCES REPORT TOO MANY CASUALITIES. ");
        skp_append(failure, FAILURE, "YOU ALLOWED TOO MANY OF THE FORCES UNDER YOUR PROTECTION TO BE DESTROYED. ");
    }

    const int32_t friendlies = skp_state.result.friendly_kills;
    if (friendlies > 0) {
        success = false;
        if (protected_held) skp_set(te_block.skp_completion_text, "MISSION FAILED. ");
        for (auto [text, size] : {std::pair{completion, COMPLETION}, std::pair{failure, FAILURE}}) {
            if (friendlies == 1)
                skp_append(text, size, "YOU DESTROYED A FRIENDLY. ");
            else
                skp_append(text, size, "YOU DESTROYED %d FRIENDLIES. ", friendlies);
        }
    }

    if (success) {
        skp_set(te_block.skp_completion_text, "MISSION COMPLETE. ");
        failure[0] = '\0';
    }
    if (os_public.os_fate == 1) skp_set(te_block.skp_completion_text, "SAFE EJECT. ");
    if (os_public.os_fate == 2) skp_set(te_block.skp_completion_text, "LETHAL EJECT. ");
    te_block.skp_mission_success = success ? 1 : 0;
}
