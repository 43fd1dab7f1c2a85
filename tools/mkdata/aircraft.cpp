// The sample missions' aircraft mission files (.acm): who else flies, where from, along which
// route, with what stores and against whom.
#include "formats/acm_writer.h"
#include "mkdata.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr double DEGREES = 57.29577951308232;
constexpr double CELL = 151902.5;

enum base_index : size_t { GULLHAVEN = 0, VARN_PASS = 1, SKERRY = 2 };
enum side : int32_t { OURS = 1, HOSTILE = 2 };
enum flight_class : int32_t { FIGHTER = 0, LIGHT = 1, HEAVY = 2, LARGE = 3 };
enum action : int32_t { GO_ON = 0, HOLD = 1, FORMATION = 2, PATROL = 3, ATTACK = 4, LANDING = 5 };
enum store : int32_t { IR_MISSILE = 1, RADAR_MISSILE = 2, SHORT_IR_MISSILE = 3, SHORT_RADAR_MISSILE = 4,
                       BOMB = 8, GUN = 13, CANNON = 14, ECM_POD = 15, FUEL_TANK = 16 };
// Visual models of the database.
enum model : int32_t { F5 = 2, F15 = 3, F18 = 4, F111 = 5, KC10 = 14, C130 = 15, MIG21 = 100, MIG23 = 101, MIG29 = 103,
                       SU24 = 106, SU27 = 107, TU16 = 108 };

struct point {
    double north, east;
};

struct route_point {
    float speed;   // ft/s
    point at;
    float altitude;
    int32_t action = GO_ON;
    int32_t dwell_flag = 0;
    float dwell_time = 0.0f;
    int32_t entity = -1;
    float param1 = 0.0f, param2 = 0.0f, param3 = 0.0f;
};

struct aircraft {
    int32_t id;
    int32_t model;
    int32_t cls;
    int32_t side;
    bool free_engage;
    bool airborne;
    float speed;
    float altitude;
    point at;
    float heading;
    std::vector<std::pair<int32_t, int32_t>> stations;
    int32_t chaff, flares;
    bool radar;
    float fuel;
    float start_time;
    std::vector<route_point> route;
    std::vector<int32_t> targets;
    float kill_threshold = 0.35f;
};

std::string acm_file(const std::vector<aircraft>& all) {
    std::vector<acm_aircraft> out;
    for (const aircraft& a : all) {
        acm_aircraft f{a.id, a.model, a.cls, a.side, a.free_engage ? 1 : 0, a.kill_threshold, a.airborne ? 1 : 0,
                       a.speed, a.altitude, a.at.north, a.at.east, a.heading, 0.0f, 0.0f, a.stations, a.chaff,
                       a.flares, a.radar ? 1 : 0, a.fuel, a.start_time, {}, a.targets};
        for (const route_point& p : a.route)
            f.route.push_back({p.speed, p.at.north, p.at.east, p.altitude, p.action, p.dwell_flag, p.dwell_time,
                               p.entity, p.param1, p.param2, p.param3});
        out.push_back(f);
    }
    return acm_file_bytes(out);
}

// A point `along` ft down a runway's heading from its threshold and `across` ft to its right.
point on_runway(size_t base, double along, double across = 0.0) {
    theater_runway r = theater_runway_of(base, 0);
    double h = r.heading / DEGREES;
    return {r.north + std::cos(h) * along - std::sin(h) * across, r.east + std::sin(h) * along + std::cos(h) * across};
}

float runway_heading(size_t base) { return static_cast<float>(theater_runway_of(base, 0).heading); }

float base_elevation(size_t base) { return static_cast<float>(theater_air_base_sites()[base].elevation); }

// A height above the highest ground within a mile or so of the point.
float clear_of_ground(const point& p, float above) {
    double highest = 0.0;
    for (int i = -2; i <= 2; ++i)
        for (int j = -2; j <= 2; ++j)
            highest = std::max(highest, theater_ground_height(p.north + i * 2500.0, p.east + j * 2500.0));
    return static_cast<float>(highest) + above;
}

point offset(const point& p, double north, double east) { return {p.north + north, p.east + east}; }

const std::vector<std::pair<int32_t, int32_t>> FIGHTER_LOAD = {{SHORT_IR_MISSILE, 2}, {SHORT_RADAR_MISSILE, 2},
                                                               {CANNON, 250}};
const std::vector<std::pair<int32_t, int32_t>> STRIKE_LOAD = {{SHORT_IR_MISSILE, 2}, {BOMB, 4}, {CANNON, 250}};
const std::vector<std::pair<int32_t, int32_t>> WINGMAN_LOAD = {{IR_MISSILE, 2}, {RADAR_MISSILE, 2}, {GUN, 510},
                                                               {FUEL_TANK, 1}, {ECM_POD, 1}};

// Where the ownship's missions start on the ground: lined up on Gullhaven's main runway 600 ft in.
constexpr double OWNSHIP_LINED_UP = 600.0;
// Its wingman 500 ft behind on the runway, in trail until both are off the ground.
aircraft ground_wingman(int32_t id, int32_t model, int32_t cls, const std::vector<int32_t>& hostiles) {
    point at = on_runway(GULLHAVEN, OWNSHIP_LINED_UP - 500.0);
    route_point formation{600.0f, at, base_elevation(GULLHAVEN), FORMATION, 0, 0.0f, 0, -400.0f, 500.0f, 0.0f};
    return {id, model, cls, OURS, false, false, 0.0f, base_elevation(GULLHAVEN), at, runway_heading(GULLHAVEN),
            WINGMAN_LOAD, 30, 30, true, 6000.0f, 0.0f, {formation}, hostiles};
}

// A Varn Pass fighter on its runway, `along` ft in from the threshold.
aircraft varn_pass_ground(int32_t id, int32_t model, int32_t cls, double along, float start_time) {
    return {id, model, cls, HOSTILE, true, false, 0.0f, base_elevation(VARN_PASS), on_runway(VARN_PASS, along),
            runway_heading(VARN_PASS), FIGHTER_LOAD, 20, 20, true, 5000.0f, start_time, {}, {0, 1}};
}

// Instant action over the bay. The mission's goal is a strike of four fighter-bombers that runs
// in from 33 to 38 nm north toward the coast and back: they are in play from the start and leave
// it only when shot down, so the evaluation counts exactly the ones destroyed. Their escort, four
// fighters 16 to 21 nm north coming south at the ownship with radar on and free to engage, is
// the continuous-enemy pool: taken out of play and sent again as waves, it is never counted.
std::vector<aircraft> instant_action() {
    const theater_air_base_site& home = theater_air_base_sites()[GULLHAVEN];
    point ownship{home.north + 30000.0, home.east - 40000.0};
    point coast = offset(ownship, 20000.0, 0.0);
    point patrol = offset(ownship, 70000.0, -20000.0);
    auto fighter = [&](int32_t id, int32_t model, int32_t cls, double north, double east, float altitude) {
        aircraft a{id, model, cls, HOSTILE, true, true, 820.0f, altitude, offset(ownship, north, east), 180.0f,
                   FIGHTER_LOAD, 20, 20, true, 6000.0f, 0.0f, {}, {0}};
        a.route = {{820.0f, coast, 15000.0f},
                   {700.0f, patrol, 20000.0f, PATROL, 0, 0.0f, -1, 40000.0f, 90.0f}};
        return a;
    };
    // Not free to engage, so never part of the pool; the ownship stays in their target list,
    // so they track it and the warning receiver shows them.
    auto striker = [&](int32_t id, int32_t model, int32_t cls, double north, double east, float altitude) {
        const point start = offset(ownship, north, east);
        const point run_in = offset(coast, -10000.0, east);
        altitude = std::max({altitude, clear_of_ground(start, 4000.0f), clear_of_ground(run_in, 4000.0f)});
        aircraft a{id, model, cls, HOSTILE, false, true, 700.0f, altitude, start, 180.0f, STRIKE_LOAD, 30, 30, true,
                   8000.0f, 0.0f, {}, {0}};
        a.route = {{700.0f, run_in, altitude}, {700.0f, start, altitude}};
        return a;
    };
    return {fighter(1, MIG29, FIGHTER, 95000.0, -6000.0, 20000.0f), fighter(2, MIG29, FIGHTER, 99000.0, 6000.0, 20000.0f),
            fighter(3, MIG23, LIGHT, 120000.0, -12000.0, 18000.0f), fighter(4, SU27, HEAVY, 128000.0, 12000.0, 22000.0f),
            striker(5, SU24, HEAVY, 200000.0, -30000.0, 9000.0f), striker(6, SU24, HEAVY, 203000.0, -27000.0, 9000.0f),
            striker(7, MIG23, LIGHT, 228000.0, 28000.0, 11000.0f), striker(8, MIG23, LIGHT, 231000.0, 31000.0, 11000.0f)};
}

// Skerry's training traffic, clear of the ownship's runway at Gullhaven: one jet that takes
// off at 20 s and flies a circuit back to Skerry, and a transport on a long final that lands.
std::vector<aircraft> training_circuit() {
    float elevation = base_elevation(SKERRY);
    float heading = runway_heading(SKERRY);
    route_point landing{450.0f, on_runway(SKERRY, -100000.0), elevation + 2000.0f, LANDING, 1, 90.0f,
                        static_cast<int32_t>(SKERRY), 0.0f};
    aircraft trainer{1, F5, LIGHT, OURS, false, false, 0.0f, elevation, on_runway(SKERRY, 100.0), heading,
                     {{GUN, 280}}, 0, 0, false, 3000.0f, 20.0f, {}, {}};
    trainer.route = {{450.0f, on_runway(SKERRY, 40000.0), elevation + 4000.0f},
                     {500.0f, on_runway(SKERRY, 60000.0, -40000.0), elevation + 6000.0f},
                     {500.0f, on_runway(SKERRY, -40000.0, -45000.0), elevation + 5000.0f},
                     landing};
    route_point final_landing = landing;
    final_landing.at = on_runway(SKERRY, -62000.0);
    final_landing.dwell_flag = 0;
    final_landing.dwell_time = 0.0f;
    aircraft transport{2, C130, LARGE, OURS, false, true, 300.0f, elevation + 2000.0f, on_runway(SKERRY, -63500.0),
                       heading, {}, 0, 0, false, 12000.0f, 0.0f, {final_landing}, {}};
    return {trainer, transport};
}

// The valley road: a wingman on the ownship, a MiG-29 patrol pair over the valley, a MiG-21
// that scrambles from Varn Pass, holds and lands again, and a bomber holding over the range.
std::vector<aircraft> valley_road() {
    const theater_air_base_site& varn = theater_air_base_sites()[VARN_PASS];
    point valley{7.6 * CELL, 6.9 * CELL};
    aircraft wingman = ground_wingman(1, F18, FIGHTER, {2, 3, 4});

    float patrol_height = clear_of_ground(valley, 9000.0f);
    aircraft lead{2, MIG29, FIGHTER, HOSTILE, true, true, 750.0f, patrol_height, valley, 225.0f, FIGHTER_LOAD, 20, 20,
                  true, 6000.0f, 0.0f, {}, {0, 1}};
    lead.route = {{750.0f, offset(valley, -10000.0, -10000.0), patrol_height, PATROL, 1, 600.0f, -1, 60000.0f, 45.0f},
                  {700.0f, offset(valley, 40000.0, 40000.0), patrol_height}};
    aircraft second = lead;
    second.id = 3;
    second.at = offset(valley, 1500.0, 1500.0);
    second.route = {{750.0f, second.at, patrol_height, FORMATION, 0, 0.0f, 2, -600.0f, 600.0f, 0.0f}};

    aircraft scramble = varn_pass_ground(4, MIG21, LIGHT, 100.0, 240.0f);
    float climb = clear_of_ground(on_runway(VARN_PASS, 40000.0), 6000.0f);
    scramble.route = {{650.0f, on_runway(VARN_PASS, 40000.0), climb},
                      {650.0f, offset({varn.north, varn.east}, -60000.0, -50000.0), climb + 4000.0f, HOLD, 1, 240.0f,
                       -1, 2.5f},
                      {500.0f, on_runway(VARN_PASS, -100000.0), base_elevation(VARN_PASS) + 2000.0f, LANDING, 1, 120.0f,
                       static_cast<int32_t>(VARN_PASS), 0.0f}};

    // The bomber holds over the range for five minutes, then runs in on Gullhaven's shelter
    // from the north 4000 ft above it.
    point range{8.4 * CELL, 8.2 * CELL};
    float high = clear_of_ground(range, 16000.0f);
    int32_t shelter = surface_protected("active1").at(1);
    point target;
    surface_entity_position("active1", shelter, target.north, target.east);
    aircraft bomber{5, TU16, LARGE, HOSTILE, false, true, 600.0f, high, range, 90.0f, {{BOMB, 12}}, 0, 0, false,
                    30000.0f, 0.0f, {}, {}};
    // The hold point lies on its way east, far enough ahead for a heavy aircraft's wide turns.
    bomber.route = {{600.0f, offset(range, 0.0, 20000.0), high, HOLD, 1, 300.0f, -1, 1.3f},
                    {650.0f, offset(target, 60000.0, 0.0), 4000.0f, ATTACK, 0, 0.0f, shelter, static_cast<float>(BOMB)},
                    {600.0f, range, high}};
    return {wingman, lead, second, scramble, bomber};
}

// The strike on Varn Pass: a wingman on the ownship, a Su-24 patrolling over the field, a
// MiG-29 holding over the range between its legs, a MiG-23 pair that takes off together, and
// our own tanker orbiting over the bay.
std::vector<aircraft> airfield_strike() {
    const theater_air_base_site& varn = theater_air_base_sites()[VARN_PASS];
    const theater_air_base_site& home = theater_air_base_sites()[GULLHAVEN];
    point field{varn.north, varn.east};
    aircraft wingman = ground_wingman(1, F15, HEAVY, {2, 3, 4, 5});

    float over_field = clear_of_ground(field, 7000.0f);
    aircraft patrol{2, SU24, HEAVY, HOSTILE, true, true, 700.0f, over_field, offset(field, -20000.0, 0.0), 0.0f,
                    FIGHTER_LOAD, 30, 30, true, 8000.0f, 0.0f, {}, {0, 1}};
    patrol.route = {{700.0f, offset(field, -15000.0, -5000.0), over_field, PATROL, 0, 0.0f, -1, 50000.0f, 270.0f}};

    point ridge{8.3 * CELL, 7.4 * CELL};
    float ridge_height = clear_of_ground(ridge, 10000.0f);
    aircraft holder{3, MIG29, FIGHTER, HOSTILE, true, true, 700.0f, ridge_height, ridge, 270.0f, FIGHTER_LOAD, 20, 20,
                    true, 6000.0f, 0.0f, {}, {0, 1}};
    holder.route = {{650.0f, offset(ridge, 0.0, -5000.0), ridge_height, HOLD, 1, 300.0f, -1, 3.0f},
                    {700.0f, offset(ridge, 50000.0, 30000.0), ridge_height}};

    aircraft leader = varn_pass_ground(4, MIG23, LIGHT, 600.0, 200.0f);
    float climb = clear_of_ground(on_runway(VARN_PASS, 45000.0), 7000.0f);
    leader.route = {{700.0f, on_runway(VARN_PASS, 45000.0), climb},
                    {700.0f, offset(field, -70000.0, -60000.0), climb, PATROL, 0, 0.0f, -1, 60000.0f, 0.0f}};
    aircraft follower = varn_pass_ground(5, MIG21, LIGHT, 100.0, 200.0f);
    follower.route = {{700.0f, follower.at, base_elevation(VARN_PASS), FORMATION, 0, 0.0f, 4, -500.0f, 500.0f, 0.0f}};

    point bay{home.north - 40000.0, home.east - 90000.0};
    aircraft tanker{6, KC10, LARGE, OURS, false, true, 500.0f, 18000.0f, bay, 90.0f, {}, 0, 0, false, 20000.0f, 0.0f,
                    {{500.0f, offset(bay, 0.0, 5000.0), 18000.0f, HOLD, 0, 0.0f, -1, 1.2f}}, {}};

    // Our own strike on the field's first shelter: an F-111 from the south-west with heavy bombs,
    // home to Gullhaven afterwards.
    int32_t shelter = surface_priority_targets("active2").at(0);
    point target;
    surface_entity_position("active2", shelter, target.north, target.east);
    point entry = offset(target, -150000.0, -120000.0);
    float cruise = clear_of_ground(entry, 18000.0f);
    aircraft striker{7, F111, HEAVY, OURS, false, true, 750.0f, cruise, offset(entry, -60000.0, -40000.0), 40.0f,
                     {{9, 4}}, 30, 30, true, 9000.0f, 60.0f, {}, {}};
    striker.route = {{750.0f, entry, cruise},
                     {800.0f, offset(target, -40000.0, -30000.0), 3000.0f, ATTACK, 0, 0.0f, shelter, 9.0f},
                     {500.0f, on_runway(GULLHAVEN, -100000.0), base_elevation(GULLHAVEN) + 2000.0f, LANDING, 1, 120.0f,
                      static_cast<int32_t>(GULLHAVEN), 0.0f}};
    return {wingman, patrol, holder, leader, follower, tanker, striker};
}

// The special weapon's run up the valley: a wingman as escort and a MiG-29 pair over the ford.
std::vector<aircraft> ford_strike() {
    point ford;
    surface_harrow_ford(ford.north, ford.east);
    aircraft wingman = ground_wingman(1, F15, HEAVY, {2, 3});
    float patrol_height = clear_of_ground(ford, 8000.0f);
    aircraft lead{2, MIG29, FIGHTER, HOSTILE, true, true, 750.0f, patrol_height, ford, 200.0f, FIGHTER_LOAD, 20, 20,
                  true, 6000.0f, 0.0f, {}, {0, 1}};
    lead.route = {{750.0f, offset(ford, -20000.0, -5000.0), patrol_height, PATROL, 0, 0.0f, -1, 50000.0f, 225.0f}};
    aircraft second = lead;
    second.id = 3;
    second.at = offset(ford, 1500.0, 1500.0);
    second.route = {{750.0f, second.at, patrol_height, FORMATION, 0, 0.0f, 2, -600.0f, 600.0f, 0.0f}};
    return {wingman, lead, second};
}

// The last battle over Varn Pass: a wingman, and the enemy's last five fighters, all airborne
// over the pass and free to engage.
std::vector<aircraft> last_battle() {
    const theater_air_base_site& varn = theater_air_base_sites()[VARN_PASS];
    point pass{varn.north, varn.east};
    aircraft wingman = ground_wingman(1, F15, HEAVY, {2, 3, 4, 5, 6});
    float high = clear_of_ground(pass, 12000.0f);
    auto fighter = [&](int32_t id, int32_t model, int32_t cls, double north, double east, float heading) {
        aircraft a{id, model, cls, HOSTILE, true, true, 750.0f, high, offset(pass, north, east), heading, FIGHTER_LOAD,
                   20, 20, true, 7000.0f, 0.0f, {}, {0, 1}};
        a.route = {{750.0f, offset(pass, north - 30000.0, east - 30000.0), high, PATROL, 0, 0.0f, -1, 60000.0f, 225.0f}};
        return a;
    };
    return {wingman,
            fighter(2, SU27, HEAVY, -10000.0, -10000.0, 225.0f),
            fighter(3, SU27, HEAVY, -12000.0, -8000.0, 225.0f),
            fighter(4, MIG29, FIGHTER, 8000.0, -15000.0, 240.0f),
            fighter(5, MIG29, FIGHTER, 10000.0, -12000.0, 240.0f),
            fighter(6, MIG23, LIGHT, 20000.0, 5000.0, 200.0f)};
}

}  // namespace

void generate_aircraft(const mkdata_context& ctx) {
    write_data_file(ctx, "theater/tvx/instant1.acm", acm_file(instant_action()));
    write_data_file(ctx, "theater/tvx/train1.acm", acm_file(training_circuit()));
    write_data_file(ctx, "theater/tvx/train2.acm", acm_file({}));
    write_data_file(ctx, "theater/tvx/active1.acm", acm_file(valley_road()));
    write_data_file(ctx, "theater/tvx/active2.acm", acm_file(airfield_strike()));
    // The first solo is flown alone.
    write_data_file(ctx, "theater/tvx/solo.acm", acm_file({}));
    write_data_file(ctx, "theater/tvx/hammer.acm", acm_file(ford_strike()));
    write_data_file(ctx, "theater/tvx/lastlight.acm", acm_file(last_battle()));
}
