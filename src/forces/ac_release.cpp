// Weapon release and countermeasures of the computer-flown aircraft: the store for the target
// with its launch envelope, the shot decision and the release messages, then the threat test,
// the ECM pod cycle, chaff, flares and the thrust limit against infrared missiles.
#include "forces/ac_internal.h"

#include "forces/bmb.h"
#include "forces/msl.h"
#include "frame/error.h"
#include "frame/random.h"
#include "sim/atmos.h"
#include "sim/bkp.h"
#include "sim/gun_records.h"
#include "sim/msg.h"
#include "sim/os_public.h"
#include "sim/pio.h"
#include "sim/te.h"

#include <algorithm>
#include <cmath>

namespace {

// One row per skill index, read through ac_skill().
struct weapon_skill {
    float launch_cone;      // cosine of the off-nose angle
    float launch_interval;  // T1, s between missiles
    float burst_pause;      // T2, s after a burst
    float burst_length;     // F, s
};
// By row, the launch cone is about 10°, 20° and 30° off the nose. Missiles are 45, 30 and 15 s
// apart, gun pauses last 15, 10 and 5 s, and bursts last 0.5, 1 and 1.5 s.
constexpr weapon_skill WEAPON_SKILLS[3] = {
    {0.9848f, 45.0f, 15.0f, 0.5f},
    {0.9397f, 30.0f, 10.0f, 1.0f},
    {0.866f, 15.0f, 5.0f, 1.5f},
};

// Each chance is tested as a draw above 1 - chance. The delay, period and pause drive the ECM
// cycle in ac_countermeasures, in units of sim_time.
struct countermeasure_skill {
    float jam_chance;
    float first_delay;
    float jam_period;
    float jam_pause;
    float chaff_chance;
    float flare_chance;
};
constexpr countermeasure_skill COUNTERMEASURE_SKILLS[3] = {
    {0.1f, 5.0f, 4.0f, 16.0f, 0.1f, 0.1f},
    {0.3f, 3.5f, 7.0f, 13.0f, 0.3f, 0.3f},
    {0.6f, 2.0f, 10.0f, 10.0f, 0.6f, 0.6f},
};

// Every launch and bomb release reports this station number, whichever station the store came
// from.
constexpr int32_t RELEASE_STATION = 4;
// Gun and bomb store types go out as 1-based numbers counted from these first types; for example,
// store type 14 is sent as gun 2.
constexpr int FIRST_GUN_TYPE = 13;
constexpr int FIRST_BOMB_TYPE = 8;
// A bomb's model number is this base plus its store type.
constexpr int32_t STORE_MODEL_BASE = 199;
// Missiles are launched only inside three quarters of the computed maximum range.
constexpr float MISSILE_RANGE_FRACTION = 0.75f;
// The gun fires only when the aim point is within about 5° of the nose.
constexpr float GUN_AIM_COS = 0.9962f;
constexpr float ROUND_SECONDS = 0.01f;          // a round every hundredth of a second
constexpr float ROUNDS_GATHERED = 0.06f;        // s of fire gathered before the rounds are sent
// A bomb goes only when its predicted impact lies within 1,000 ft of the target.
constexpr double BOMB_RELEASE_RADIUS2 = 1.0e6;  // ft^2 around the target
constexpr float IR_LOCK_FACTOR = 7500.0f;
// These are squared distances: about 30,300 ft for infrared missiles and 60,800 ft for radar
// missiles.
constexpr float IR_NEAR2 = 920000000.0f;        // ft^2
constexpr float RADAR_NEAR2 = 3700000000.0f;
constexpr float CHAFF_INTERVAL = 4.0f;
constexpr float FLARE_INTERVAL = 2.0f;
constexpr float THRUST_LIMIT_MARGIN = 126.585f;   // 75 kn below corner speed, in ft/s

// The time of fire each aircraft has gathered toward its next rounds: a burst sends whole
// hundredths only, so the rest waits for the next frame or the next burst, and no round is
// lost at any frame rate. Working state of the gun, not saved.
float g_gun_gathered[AC_MAX_AIRCRAFT] = {};

// Store types at or beyond the table size read entry 0.
const ac_store_record& store_of(int type) { return ac_store_table[type < AC_STORE_TYPES ? type : 0]; }

// The launch envelope of station k against the current target (its maximum and minimum ranges).
void launch_envelope(ac_record& a, ac_station& st) {
    const ac_store_record& s = store_of(st.store_type);
    float c = a.target_aspect_cos, sn = a.target_aspect_sin;
    float aspect = std::acos(std::clamp(c, -1.0f, 1.0f)) * AC_DEG;
    float h = a.altitude, m = a.mach, ts = a.target_speed;
    float vc0, t;
    // Store types 1 to 4 have their own fits of closing speed vc0 and flight time t against
    // altitude, Mach and aspect cosine, with added time past 120° of aspect. Every other type
    // takes the gun branch.
    switch (st.store_type) {
    case 1:
        vc0 = 75.0f * c + 925.0f + 0.015f * (h - 10000.0f);
        t = (1.0f - 0.418f * (m - 0.8f)) * (0.000467f * h + 7.0f);
        if (aspect > 120.0f) t += 0.167f * (aspect - 120.0f);
        break;
    case 2:
        vc0 = 1100.0f - 150.0f * c;
        t = (1.0f - 0.785f * (m - 0.8f)) * (0.002333f * h + 10.0f);
        t += aspect > 120.0f ? 1.733f * (aspect - 120.0f) - 2.75f : -5.5f * c;
        break;
    case 3: {
        float k1 = aspect <= 90.0f ? 100.0f : 450.0f, k2 = aspect <= 90.0f ? 0.00625f : 0.015f;
        vc0 = 800.0f + k2 * (h - 10000.0f) + k1 * c;
        t = (1.0f - 1.035f * (m - 0.8f)) * (0.000397f * h + 5.2f);
        if (aspect > 120.0f) t += 0.333f * (aspect - 120.0f);
        break;
    }
    case 4: {
        float k1 = aspect <= 90.0f ? 200.0f : 400.0f, k2 = aspect <= 90.0f ? 0.0075f : 0.075f;
        vc0 = 800.0f + k2 * (h - 10000.0f) + k1 * c;
        t = (1.0f - 0.7085f * (m - 0.8f)) * (0.0010867f * h + 11.5f);
        float b = 0.00029f * (h - 10000.0f) + 5.5f, d = 1.0f - 1.035f * (m - 0.8f);
        t += aspect > 120.0f ? -0.5f * b * d + 0.567f * (aspect - 120.0f) : -b * d * c;
        break;
    }
    default:   // the guns
        // Gun speed is interpolated linearly between 15,000 and 40,000 ft; at 27,500 ft it lies
        // halfway between speed_low and speed_high.
        vc0 = h < 15000.0f   ? s.speed_low
              : h > 40000.0f ? s.speed_high
                             : s.speed_low + (s.speed_high - s.speed_low) * (h - 15000.0f) / 25000.0f;
        t = s.max_flight_time;
        break;
    }
    // The fitted flight times of types 1 to 4 never exceed the store's maximum flight time.
    if (st.store_type >= 1 && st.store_type <= 4) t = std::min(t, s.max_flight_time);
    float across = ts * sn;
    float vc = vc0 + a.true_airspeed;
    // Reach is (sqrt(vc² - across²) - ts·c) · t, with a negative root argument taken as 0, and it
    // is capped at the store's maximum range below. Example: vc 2,000 ft/s against a 600 ft/s
    // target gives about 1,908 ft/s at c = 0, or 1,400 ft/s at c = 1.
    float reach = (-ts * c + math_sqrtf(std::max(0.0f, vc * vc - across * across))) * t;
    st.max_launch_range = std::min(reach, s.store_max_range);
    float v_min = s.min_range_speed + a.true_airspeed;
    // The minimum range uses the same formula with the store's minimum-range speed and time.
    st.min_launch_range = (-ts * c + math_sqrtf(std::max(0.0f, v_min * v_min - across * across))) * s.min_range_time;
}

// For an air target (kind 1), every air station with rounds gets its envelope refreshed. The
// station whose store maximum range is smallest while the target is still inside its envelope
// wins, so the shortest-reaching adequate weapon is used. A ground target (kind 2) takes a bomb
// only on the route exit.
void select_weapon(ac_record& a) {
    if (a.target_kind == 1) {
        a.selected_store = 0;
        a.selected_station = -1;
        float best = 1.0e15f;
        for (int k = 0; k < a.station_count && k < AC_STATIONS; ++k) {
            ac_station& st = a.stations[k];
            const ac_store_record& s = store_of(st.store_type);
            if (s.store_kind > AC_STORE_GUN || st.quantity <= 0) continue;
            launch_envelope(a, st);
            if (a.target_range < st.max_launch_range && s.store_max_range < best) {
                best = s.store_max_range;
                a.selected_store = st.store_type;
                a.selected_station = k;
            }
        }
    } else if (a.target_kind == 2) {
        if (a.tactical_exit != AC_EXIT_ROUTE) {
            a.selected_store = 0;
            a.selected_station = -1;
            return;
        }
        // The route point's param1 is compared, truncated, with each station's store type, so 9.7
        // matches type 9. The first bomb station with a quantity left wins.
        float wanted = a.route_count > 0 ? a.route[a.route_index].param1 : 0.0f;
        for (int k = 0; k < a.station_count && k < AC_STATIONS; ++k) {
            const ac_station& st = a.stations[k];
            if (static_cast<float>(st.store_type) == std::trunc(wanted) && st.quantity > 0 &&
                store_of(st.store_type).store_kind == AC_STORE_BOMB) {
                a.selected_store = st.store_type;
                a.selected_station = k;
                return;
            }
        }
    } else {
        a.selected_store = 0;
        a.selected_station = -1;
    }
}

// The contact of the current target's entry; an attack-run target has no entry and no contact.
uint8_t target_contact(const ac_record& a) {
    return a.target_entry >= 0 && a.target_entry < AC_TARGETS ? a.targets[a.target_entry].contact
                                                            : static_cast<uint8_t>(AC_CONTACT_NONE);
}

// Returns true while any missile launched by the current aircraft has guidance state 0. Only the
// first MSL_MAX_IN_FLIGHT list entries are examined.
bool missile_of_mine_guided() {
    int n = std::min(msl_list.count, MSL_MAX_IN_FLIGHT);
    for (int i = 0; i < n; ++i)
        if (msl_list.launcher[i] == ac_current_entity && msl_list.guidance_state[i] == 0) return true;
    return false;
}

// The target's engine as an infrared seeker sees it.
float engine_factor(int32_t target) {
    float throttle = 0.0f;
    if (target == 0) {
        throttle = pilot_control.throttle;
    } else {
        int k = ac_record_index_of(target);
        if (k >= 0) throttle = ac_records[k].throttle;
    }
    // Example: throttle 1.5 gives 0.75, 0.2 gives the floor of 0.25, and anything above 2 gives 2.
    // A target without a record reads throttle 0 and so 0.25.
    return throttle > 2.0f ? 2.0f : std::max(0.25f, throttle * 0.5f);
}

// The ownship, and any aircraft without a record or with an out-of-range class, use flight model
// class 0.
int target_class(int32_t target) {
    if (target == 0) return 0;
    int k = ac_record_index_of(target);
    return k >= 0 && ac_class_table[k] < AC_CLASSES ? ac_class_table[k] : 0;
}

// In combat phase 3, only the aircraft in attack slot 0 may shoot.
bool slot_may_shoot(const ac_record& a) { return !(a.combat_phase == 3 && a.attack_slot != 0); }

// Every test is evaluated on each call, so ir_lock_range and weapon_away are refreshed even when
// the shot is refused.
bool missile_shot_good(ac_record& a, const ac_station& st, uint8_t kind, const weapon_skill& skill) {
    float now = world_tables.sim_time, r = a.target_range;
    bool in_range = st.min_launch_range < r && r < MISSILE_RANGE_FRACTION * st.max_launch_range;
    bool in_cone = a.target_off_nose_cos > skill.launch_cone;
    bool solution = target_contact(a) == AC_CONTACT_SOLUTION;
    bool seeker = true;
    if (kind == AC_STORE_IR_MISSILE) {
        // Example: aspect cosine 1, signature 1 and engine factor 1 give 3.333 × 7,500 = 25,000
        // ft. At aspect cosine -1 the range drops to 10,000 ft.
        a.ir_lock_range = (a.target_aspect_cos + 2.333f) * IR_LOCK_FACTOR *
                          ac_flight_model_table[target_class(a.target)].ir_signature * engine_factor(a.target);
        seeker = r < a.ir_lock_range;
    } else {
        a.ir_lock_range = -1.0f;
    }
    bool timing = false;
    // Once the interval has passed, a shot is allowed only while no earlier missile of this
    // aircraft is still in guidance state 0, so missiles go one at a time.
    if (now > a.next_shot_time) {
        a.weapon_away = missile_of_mine_guided() ? 1 : 0;
        timing = a.weapon_away == 0;
    }
    // A missile test clears any gun burst in progress.
    a.burst_end_time = -1.0f;
    return in_range && in_cone && solution && seeker && timing && slot_may_shoot(a);
}

bool gun_fires(ac_record& a, const ac_station& st, const weapon_skill& skill) {
    float now = world_tables.sim_time, r = a.target_range;
    bool in_range = st.min_launch_range < r && r < st.max_launch_range;
    // The saved record packs its doubles on 4-byte boundaries: the solution goes through locals.
    double north = 0.0, east = 0.0;
    float down = 0.0f;
    ac_gun_solution(&north, &east, &down);
    ac_point& aim = a.gun_aim_offset;
    aim = {north, east, down};
    float length = static_cast<float>(std::sqrt(aim.north * aim.north + aim.east * aim.east +
                                                static_cast<double>(aim.down) * aim.down));
    float aim_cos = 1.0f;
    // For an aim offset of 1 ft or less, aim_cos stays 1, which counts as aimed.
    if (length > 1.0f) {
        const float* nose = a.body_matrix;
        // The first row of body_matrix serves as the nose direction in north, east and down.
        aim_cos = static_cast<float>(nose[0] * aim.north + nose[1] * aim.east + nose[2] * aim.down) / length;
    }
    bool aimed = aim_cos > GUN_AIM_COS;
    uint8_t contact = target_contact(a);
    bool seen = contact == AC_CONTACT_SEEN || contact == AC_CONTACT_SOLUTION;
    // An expired burst is closed and the skill's pause starts. While a burst runs, the gun keeps
    // firing regardless of the other tests, so each burst lasts its full length.
    if (a.burst_end_time > 0.0f && now > a.burst_end_time) {
        a.burst_end_time = -1.0f;
        a.next_shot_time = now + skill.burst_pause;
    }
    bool ready = now > a.next_shot_time;
    return (in_range && aimed && seen && ready && slot_may_shoot(a)) || now < a.burst_end_time;
}

bool bomb_released(ac_record& a, const ac_station& st) {
    a.burst_end_time = -1.0f;
    // No release while a weapon is away, without an alternate point, or when the target's
    // horizontal range is at or beyond the store's maximum range.
    if (a.weapon_away != 0 || !a.alternate_point || a.target_horizontal_range >= store_of(st.store_type).store_max_range)
        return false;
    double north, east;
    float fall_time;
    atmos_predict_weapon_drop(ac_current_entity, ac_height_above_ground_table[ac_current_index], st.store_type, &north,
                              &east, &fall_time);
    const auto& tp = world_tables.entity_position[a.target];
    double dn = north - tp.north, de = east - tp.east;
    // The bomb goes when the predicted impact lies past the target along target_offset (a positive
    // dot product) and within 1,000 ft of it.
    return dn * a.target_offset.north + de * a.target_offset.east > 0.0 && dn * dn + de * de < BOMB_RELEASE_RADIUS2;
}

void post_launch(const ac_record& a, uint8_t store_type) {
    msl_launch_payload p{};
    p.kind = store_type;
    p.station = RELEASE_STATION;
    p.launcher = ac_current_entity;
    p.target = a.target;
    msg_post(MODULE_MSL, MSL_MSG_LAUNCH, MSG_NOW, &p, sizeof p);
}

// The rounds of this frame: 100 a second, sent in whole hundredths once 0.06 s have gathered.
int32_t gather_rounds() {
    float& gathered = g_gun_gathered[ac_current_index];
    gathered += ac_frame_dt;
    // Frames of 1/250 s gather 0.06 s in 15 steps, however the float sum rounds.
    if (gathered < ROUNDS_GATHERED - 1.0e-5f) return 0;
    // The 1e-3 guards the truncation, so 5.99999 hundredths count as 6. Example at 60 frames a
    // second: three frames gather 0.05 s and send nothing. The fourth gathers 0.0667 s, sends 6
    // rounds and keeps 0.0067 s.
    int32_t n = static_cast<int32_t>(gathered / ROUND_SECONDS + 1.0e-3f);
    gathered = std::max(0.0f, gathered - static_cast<float>(n) * ROUND_SECONDS);
    return n;
}

bool air_weapon_left(const ac_record& a) {
    for (int k = 0; k < a.station_count && k < AC_STATIONS; ++k)
        if (store_of(a.stations[k].store_type).store_kind <= AC_STORE_GUN && a.stations[k].quantity > 0) return true;
    return false;
}

// Threatened: locked by the ownship's radar, or by the radar of a hostile aircraft that targets it.
bool threatened() {
    const auto& w = world_tables;
    int32_t self = ac_current_entity;
    const radar_record& radar = os_public.radar;
    // For the ownship's radar, this aircraft must be its target in modes 2 to 5. Only the first
    // contact entry for it counts, and it must be of kind 3 or 4.
    if (ac_sides_hostile(w.entity_side[self], w.entity_side[0]) && os_public.os_target_entity == self &&
        radar.radar_mode >= 2 && radar.radar_mode <= 5) {
        int n = std::clamp(radar.contact_count, 0, RADAR_CONTACTS_MAX);
        for (int i = 0; i < n; ++i)
            if (radar.contacts[i].entity == self) {
                uint8_t kind = radar.contacts[i].kind;
                if (kind == 3 || kind == 4) return true;
                break;
            }
    }
    // Another aircraft threatens when it targets this one, carries radar, is hostile to it, and
    // has its entry for this aircraft at lock or solution. Only the first entry for this aircraft
    // is checked.
    for (int j = 0; j < ac_list.count; ++j) {
        int32_t other = ac_list.entity[j];
        const ac_record& o = ac_records[j];
        if (ac_current_target_table[j] != self || !o.has_radar ||
            !ac_sides_hostile(w.entity_side[other], w.entity_side[self]))
            continue;
        for (int i = 0; i < o.target_count && i < AC_TARGETS; ++i)
            if (o.targets[i].entity == self) {
                if (o.targets[i].contact == AC_CONTACT_LOCK || o.targets[i].contact == AC_CONTACT_SOLUTION) return true;
                break;
            }
    }
    return false;
}

// Finds the nearest infrared and the nearest radar missile aimed at the current aircraft, by
// squared distance and grouped by entity_vm_id. A value of -1 means none was found.
void nearest_missiles(const ac_record& a, bool& infrared_near, bool& radar_near) {
    const auto& w = world_tables;
    float ir = -1.0f, rd = -1.0f;
    int n = std::min(msl_list.count, MSL_MAX_IN_FLIGHT);
    for (int i = 0; i < n; ++i) {
        int32_t m = msl_list.entity[i];
        if (msl_list.target[i] != ac_current_entity || m < 0 || m >= ENTITY_SLOTS) continue;
        const auto& p = w.entity_position[m];
        double dn = p.north - a.north, de = p.east - a.east, dd = static_cast<double>(p.down) - a.down;
        float d2 = static_cast<float>(dn * dn + de * de + dd * dd);
        switch (w.entity_vm_id[m]) {
        case 200:
        case 202:
        case 302:
            if (ir < 0.0f || d2 < ir) ir = d2;
            break;
        case 201:
        case 203:
        case 300:
        case 301:
            if (rd < 0.0f || d2 < rd) rd = d2;
            break;
        default:
            break;
        }
    }
    infrared_near = ir >= 0.0f && ir < IR_NEAR2;
    radar_near = rd >= 0.0f && rd < RADAR_NEAR2;
}

float draw() { return random_uniform(&world_tables.random_seed); }

// One dispenser (chaff or flares): a draw every interval while a missile of its kind is near.
template <typename Release>
void dispense(bool near, int32_t& stock, float& next_time, float interval, float chance, Release release) {
    float now = world_tables.sim_time;
    if (!near || stock <= 0) {
        next_time = -1.0f;
        return;
    }
    if (next_time < 0.0f) {
        next_time = now + interval;
        return;
    }
    if (now > next_time) {
        // Example: a chance of 0.3 releases on draws above 0.7.
        if (draw() > 1.0f - chance) {
            release();
            --stock;
        }
        next_time = now + interval;
    }
}

}  // namespace

// Zeroes one aircraft's gathered gun time; indexes outside the pool are ignored.
void ac_gun_reset(int index) {
    if (index >= 0 && index < AC_MAX_AIRCRAFT) g_gun_gathered[index] = 0.0f;
}

float ac_gun_gathered(int index) { return index >= 0 && index < AC_MAX_AIRCRAFT ? g_gun_gathered[index] : 0.0f; }

// Picks a weapon for the current aircraft and fires it when its test passes: missiles by launch
// message, guns by rounds gathered over frames, bombs by release message. gun_firing is cleared
// first, so it is 1 only on frames where the gun test passes.
void ac_release_weapons() {
    ac_record& a = ac_current();
    const weapon_skill& skill = WEAPON_SKILLS[ac_skill()];
    select_weapon(a);
    bool has_station = a.selected_station >= 0 && a.selected_station < AC_STATIONS;
    uint8_t kind = has_station ? store_of(a.selected_store).store_kind : static_cast<uint8_t>(AC_STORE_NO_WEAPON);
    a.gun_firing = 0;
    if (kind > AC_STORE_BOMB) return;   // guided bombs, air-to-ground missiles and empty stations stay
    ac_station& st = a.stations[a.selected_station];
    const ac_store_record& store = store_of(st.store_type);
    float now = world_tables.sim_time;
    bool good = false;
    switch (kind) {
    case AC_STORE_IR_MISSILE:
    case AC_STORE_RADAR_MISSILE:
        good = missile_shot_good(a, st, kind, skill);
        // A good shot with a full missile list sends nothing and keeps the store; the test is
        // repeated on later frames.
        if (good && msl_list.count < MSL_MAX_IN_FLIGHT) {
            post_launch(a, st.store_type);
            a.weapon_away = 1;
            --st.quantity;
            a.gross_weight -= store.store_weight;
            a.next_shot_time = now + skill.launch_interval;
        }
        break;
    case AC_STORE_GUN:
        good = gun_fires(a, st, skill);
        if (good) {
            // The burst end is set on the first good frame only, and gun_fires keeps the gun
            // firing until that time passes.
            if (a.burst_end_time < 0.0f) a.burst_end_time = now + skill.burst_length;
            if (int32_t n = gather_rounds(); n > 0) {
                // Payload: gun number, shooter, target and round count.
                int32_t burst[4] = {st.store_type - FIRST_GUN_TYPE + 1, ac_current_entity, a.target, n};
                msg_post(MODULE_GUN, GUN_MSG_FIRE, MSG_NOW, burst, sizeof burst);
                // The quantity can go below zero when n exceeds the rounds left; it is clamped to
                // zero below.
                st.quantity -= n;
                a.gross_weight -= static_cast<float>(n) * store.store_weight;
            }
            a.gun_firing = 1;
        }
        break;
    case AC_STORE_BOMB:
        good = bomb_released(a, st);
        if (good && bmb_list.count < BMB_MAX_IN_FLIGHT) {
            // Payload: bomb number, release station, shooter, target and model number.
            int32_t release[5] = {st.store_type - FIRST_BOMB_TYPE + 1, RELEASE_STATION, ac_current_entity, a.target,
                                  STORE_MODEL_BASE + st.store_type};
            msg_post(MODULE_BMB, BMB_MSG_RELEASE, MSG_NOW, release, sizeof release);
            a.weapon_away = 1;
            --st.quantity;
            a.gross_weight -= store.store_weight;
        }
        break;
    default:
        break;
    }
    // When a store runs out, the selection is cleared. no_air_weapon is set once no gun or
    // air-to-air store has rounds left.
    if (good && st.quantity <= 0) {
        st.quantity = 0;
        a.selected_store = 0;
        if (!air_weapon_left(a)) a.no_air_weapon = 1;
    }
}

void ac_countermeasures() {
    ac_record& a = ac_current();
    int k = ac_current_index;
    int skill_row = ac_skill();
    const countermeasure_skill& skill = COUNTERMEASURE_SKILLS[skill_row];
    float now = world_tables.sim_time;
    bool threat = threatened();
    bool infrared_near, radar_near;
    nearest_missiles(a, infrared_near, radar_near);

    ac_ecm_on_table[k] = 0;
    if (threat && a.has_ecm_pod) {
        // The first frame of a threat schedules a jamming window that opens after first_delay and
        // lasts jam_period, and decides once whether that window jams. With row 1, a threat at 100
        // s may jam from 103.5 to 110.5 s. The next window opens 13 s after the end is noticed.
        if (a.ecm_start_time < 0.0f) {
            a.ecm_start_time = now + skill.first_delay;
            a.ecm_end_time = a.ecm_start_time + skill.jam_period;
            a.ecm_will_jam = draw() > 1.0f - skill.jam_chance ? 1 : 0;
        }
        if (now > a.ecm_start_time) {
            if (now < a.ecm_end_time) {
                ac_ecm_on_table[k] = a.ecm_will_jam;
            } else {
                a.ecm_start_time = now + skill.jam_pause;
                a.ecm_end_time = a.ecm_start_time + skill.jam_period;
                a.ecm_will_jam = draw() > 1.0f - skill.jam_chance ? 1 : 0;
            }
        }
    } else {
        // Without a threat or a pod, the cycle resets, so the next threat waits first_delay again.
        a.ecm_start_time = a.ecm_end_time = -1.0f;
    }

    int32_t self = ac_current_entity;
    // Chaff answers radar missiles every 4 s and records its release time; flares answer infrared
    // missiles every 2 s.
    dispense(radar_near, a.chaff, a.next_chaff_time, CHAFF_INTERVAL, skill.chaff_chance, [&] {
        msg_post(MODULE_VO, VO_MSG_CHAFF, MSG_NOW, &self, sizeof self);
        ac_last_chaff_time_table[k] = now;
    });
    dispense(infrared_near, a.flares, a.next_flare_time, FLARE_INTERVAL, skill.flare_chance,
             [&] { msg_post(MODULE_MSL, MSL_MSG_FLARE, MSG_NOW, &self, sizeof self); });

    // Only skill row 2 limits thrust. The limit applies while an infrared missile is near and the
    // aircraft is faster than 75 kn below its corner speed.
    a.thrust_limited =
        infrared_near && skill_row == 2 && a.true_airspeed > a.corner_speed_true - THRUST_LIMIT_MARGIN ? 1 : 0;
}
