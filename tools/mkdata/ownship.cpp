// The sample missions' ownship files, the theater's air base file and the default joystick
// button file.
#include "formats/mission_files.h"
#include "mkdata.h"
#include "ownship/os.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr int32_t FIGHTER_MODEL = 1;
constexpr float FIGHTER_GEAR_HEIGHT = 5.6f;
constexpr double RUNWAY_LENGTH = THEATER_RUNWAY_LENGTH;
constexpr double RUNWAY_WIDTH = THEATER_RUNWAY_WIDTH;
constexpr double DEGREES = 57.29577951308232;

enum store : int32_t { NONE = 0, AIM_9 = 1, AIM_120 = 2, AGM_65 = 3, GBU_10 = 5, MK_82 = 6, MK_84 = 7, MK_20 = 8,
                       B_61 = 10,
                       ECM_POD = 12, FUEL = 13 };

struct runway_plan {
    const char* name;
    const char* reverse_name;
    double heading;   // degrees; the strip runs through the base's centre
    int32_t ils;
};

// Each base's strip, by the theater's base order: both ends usable, the main end with an ILS.
const std::vector<std::vector<runway_plan>> RUNWAYS = {
    {{"36", "18", 0.0, 1}, {"18", "36", 180.0, 0}},
    {{"09", "27", 90.0, 1}, {"27", "09", 270.0, 0}},
    {{"32", "14", 320.0, 1}, {"14", "32", 140.0, 0}},
};

}  // namespace

double theater_main_runway_heading(size_t base) { return RUNWAYS[base % RUNWAYS.size()][0].heading; }

namespace {

struct point {
    double north, east;
};

// The threshold of a runway: half a strip back from the base's centre along its heading.
point threshold(const theater_air_base_site& base, const runway_plan& r) {
    double h = r.heading / DEGREES;
    return {base.north - std::cos(h) * RUNWAY_LENGTH / 2.0, base.east - std::sin(h) * RUNWAY_LENGTH / 2.0};
}

point along(const point& p, double heading, double distance) {
    double h = heading / DEGREES;
    return {p.north + std::cos(h) * distance, p.east + std::sin(h) * distance};
}

std::string air_base_file() {
    std::vector<air_base_desc> out;
    const auto& bases = theater_air_base_sites();
    for (size_t i = 0; i < bases.size(); ++i) {
        const theater_air_base_site& b = bases[i];
        air_base_desc base{b.name, b.side, b.north, b.east, static_cast<float>(b.elevation), {}};
        for (const runway_plan& r : RUNWAYS[i % RUNWAYS.size()]) {
            point t = threshold(b, r);
            // The turn-off to the taxiway at 6500 ft; the taxiway 450 ft to the right of the runway.
            base.runways.push_back({r.name, r.reverse_name, t.north, t.east, static_cast<float>(r.heading),
                                    static_cast<float>(RUNWAY_LENGTH), static_cast<float>(RUNWAY_WIDTH), 6500.0f, 450.0f,
                                    r.ils});
        }
        out.push_back(base);
    }
    return air_base_file_bytes(out);
}

struct waypoint {
    float time;
    point at;
    float altitude;
};

struct own_mission {
    const char* file;
    int32_t start;   // on the ground, in the air, or on final (OWN_START_*)
    float speed, altitude;
    point at;
    float heading;
    int32_t gun, chaff, flares;
    std::vector<std::pair<int32_t, int32_t>> stations;   // nine, by station
    float fuel;
    std::vector<waypoint> route;
    int32_t must_land;
    float hull_threshold, minimum_time;
    float path_angle = 0.0f;   // degrees, negative descending
    std::vector<int32_t> priority = {};   // the entity slots of the priority targets
    std::vector<int32_t> protect = {};    // and of the forces to protect
};

std::string own_file(const own_mission& m) {
    own_file_desc f;
    f.vm_id = FIGHTER_MODEL;
    f.side = 1;
    f.airborne = m.start;
    f.speed = m.speed;
    f.altitude = m.altitude;
    f.north = m.at.north;
    f.east = m.at.east;
    f.heading = m.heading;
    f.pitch = m.path_angle;
    f.roll = 0.0f;
    f.gun = m.gun;
    f.chaff = m.chaff;
    f.flares = m.flares;
    f.stations = m.stations;
    f.fuel = m.fuel;
    for (const waypoint& p : m.route) f.route.push_back({p.time, p.at.north, p.at.east, -p.altitude});
    f.priority = m.priority;
    f.protect = m.protect;
    f.must_land = m.must_land;
    f.hull_threshold = m.hull_threshold;
    f.min_time = m.minimum_time;
    return own_file_bytes(f);
}

using stations = std::vector<std::pair<int32_t, int32_t>>;

// The time a training flight must last: its briefed route from the start, flown at the start's
// speed, in whole minutes cut down, so the pilot who flies the route at a training pace has
// flown it; at least a minute.
float route_minutes(const own_mission& m) {
    double length = 0.0;
    point from = m.at;
    for (const waypoint& p : m.route) {
        length += std::hypot(p.at.north - from.north, p.at.east - from.east);
        from = p.at;
    }
    const double minutes = std::floor(length / m.speed / 60.0);
    return static_cast<float>(std::max(minutes, 1.0) * 60.0);
}

std::vector<own_mission> missions() {
    const auto& bases = theater_air_base_sites();
    const theater_air_base_site& home = bases[0];
    const theater_air_base_site& hostile = bases[1];
    const theater_air_base_site& range = bases[2];
    const runway_plan& main = RUNWAYS[0][0];
    point runway = threshold(home, main);
    // Lined up on the main runway, a little way in from the threshold.
    point lined_up = along(runway, main.heading, 600.0);
    float ground = static_cast<float>(home.elevation) + FIGHTER_GEAR_HEIGHT;
    point final_approach = along(runway, main.heading, -40000.0);

    own_mission circuit{"train1", OWN_START_ON_GROUND, 0.0f, ground, lined_up, static_cast<float>(main.heading),
                        510, 30, 30, stations(9, {NONE, 0}), 6000.0f,
                        {{240.0f, along(runway, main.heading, 60000.0), 6000.0f},
                         {420.0f, {runway.north + 60000.0, runway.east + 50000.0}, 6000.0f},
                         {660.0f, final_approach, 2000.0f}},
                        1, 0.3f, 300.0f};

    own_mission range_day = circuit;
    range_day.file = "train2";
    range_day.stations = {{AIM_9, 1}, {NONE, 0}, {MK_82, 2}, {MK_82, 2}, {FUEL, 1},
                          {MK_82, 2}, {MK_82, 2}, {NONE, 0}, {AIM_9, 1}};
    range_day.route = {{300.0f, {range.north + 20000.0, range.east}, 3000.0f},
                       {420.0f, {range.north + 20000.0, range.east + 15000.0}, 1500.0f},
                       {780.0f, final_approach, 2000.0f}};
    range_day.minimum_time = 600.0f;

    own_mission valley = circuit;
    valley.file = "active1";
    valley.stations = {{AIM_9, 1}, {ECM_POD, 1}, {MK_20, 2}, {AGM_65, 1}, {FUEL, 1},
                       {AGM_65, 1}, {MK_20, 2}, {NONE, 0}, {AIM_9, 1}};
    // North up the coast to the valley mouth, then up the valley road to the column.
    point column;
    surface_entity_position("active1", surface_priority_targets("active1").front(), column.north, column.east);
    valley.route = {{180.0f, {home.north + 50000.0, home.east + 10000.0}, 1500.0f},
                    {900.0f, {column.north - 60000.0, column.east}, 2500.0f},
                    {1040.0f, column, 2500.0f},
                    {2000.0f, final_approach, 2000.0f}};
    valley.hull_threshold = 0.25f;
    valley.minimum_time = 600.0f;

    own_mission strike = circuit;
    strike.file = "active2";
    strike.stations = {{AIM_9, 1}, {AIM_120, 1}, {MK_84, 1}, {MK_84, 1}, {FUEL, 1},
                       {MK_84, 1}, {MK_84, 1}, {AIM_120, 1}, {AIM_9, 1}};
    strike.fuel = 7000.0f;
    strike.route = {{300.0f, {hostile.north - 60000.0, hostile.east - 40000.0}, 18000.0f},
                    {480.0f, {hostile.north, hostile.east}, 4000.0f},
                    {700.0f, {hostile.north - 60000.0, hostile.east - 90000.0}, 20000.0f},
                    {1100.0f, final_approach, 2000.0f}};
    strike.hull_threshold = 0.25f;
    strike.minimum_time = 900.0f;

    // Airborne over the bay, heading north toward the threat.
    own_mission furball{"instant1", OWN_START_AIRBORNE, 800.0f, 15000.0f,
                        {home.north + 30000.0, home.east - 40000.0}, 0.0f, 510, 45, 45,
                        {{AIM_9, 1}, {AIM_120, 1}, {AIM_120, 1}, {NONE, 0}, {FUEL, 1},
                         {NONE, 0}, {AIM_120, 1}, {AIM_120, 1}, {AIM_9, 1}},
                        5500.0f,
                        {{120.0f, {home.north + 120000.0, home.east - 40000.0}, 15000.0f},
                         {600.0f, final_approach, 2000.0f}},
                        0, 0.3f, -1.0f};
    furball.priority = {5, 6, 7, 8};   // the strike of the aircraft mission file, not its escort pool
    // Final to the main runway where a final approach starts: three miles out on the 3 degree
    // slope aimed 1000 ft past the threshold, about 1000 ft above the field, gear down and the
    // power trimmed to hold the speed down the slope. The speed is one at which, with the flaps
    // out, the aircraft is trimmed for 1 g well below its greatest trimmed angle of attack (about
    // 4.9 of 6.5 degrees here, 5.4 on a final as high as Varn Pass); slower, a small loss of
    // speed would reach that limit and the aircraft would sink below the slope. Hands off it holds
    // its speed down the slope, flattening by about a tenth of a degree every 10 s, and puts its
    // wheels on the runway some 67 s later, 3300 ft past the threshold.
    constexpr double GLIDE_SLOPE = 3.0;
    constexpr double FINAL_DISTANCE = 3.0 * 6076.1;
    constexpr double AIM_PAST_THRESHOLD = 1000.0;
    constexpr float APPROACH_SPEED = 320.0f;   // ft/s, 190 kt
    double glide_height = (FINAL_DISTANCE + AIM_PAST_THRESHOLD) * std::tan(GLIDE_SLOPE / DEGREES);
    // No landing from three miles takes less than half a minute.
    constexpr float APPROACH_MINIMUM_TIME = 30.0f;
    own_mission approach{"approach", OWN_START_ON_FINAL, APPROACH_SPEED,
                         ground - FIGHTER_GEAR_HEIGHT + static_cast<float>(glide_height),
                         along(runway, main.heading, -FINAL_DISTANCE), static_cast<float>(main.heading), 510, 30, 30,
                         stations(9, {NONE, 0}), 3000.0f, {{120.0f, along(runway, main.heading, 4500.0), 0.0f}},
                         1, 0.3f, APPROACH_MINIMUM_TIME, static_cast<float>(-GLIDE_SLOPE)};
    approach.route[0].altitude = static_cast<float>(home.elevation);

    // The first solo: airborne and low over the bay, heading out to sea, with nothing to destroy
    // and no landing: the time the flight out to the buoy and back toward the coast takes
    // completes it, and its briefing names those minutes.
    point bay{home.north - 150000.0, home.east - 150000.0};
    constexpr double LOW = 1500.0;
    auto low_over = [](const point& p) {
        double highest = 0.0;
        for (int i = -2; i <= 2; ++i)
            for (int j = -2; j <= 2; ++j)
                highest = std::max(highest, theater_ground_height(p.north + i * 3000.0, p.east + j * 3000.0));
        return static_cast<float>(highest + LOW);
    };
    point buoy = along(bay, 225.0, 40000.0);
    point coast = along(bay, 45.0, 60000.0);
    own_mission solo{"solo", OWN_START_AIRBORNE, 450.0f, low_over(bay), bay, 225.0f, 510, 30, 30,
                     stations(9, {NONE, 0}), 4000.0f, {{90.0f, buoy, low_over(buoy)}, {300.0f, coast, low_over(coast)}},
                     0, 0.3f, 0.0f};
    solo.minimum_time = route_minutes(solo);

    // The special weapon on the centreline, tanks beside it, a missile on each wing tip. North
    // over the hills into the Harrow valley, low up the valley to the river bend below the ford,
    // the toss from there, a hard turn away south and home.
    own_mission hammer = circuit;
    hammer.file = "hammer";
    hammer.stations = {{AIM_9, 1}, {NONE, 0}, {NONE, 0}, {FUEL, 1}, {B_61, 1},
                       {FUEL, 1}, {NONE, 0}, {NONE, 0}, {AIM_9, 1}};
    point ford;
    surface_harrow_ford(ford.north, ford.east);
    constexpr double VALLEY_UP = 49.6;   // the valley's heading up toward the ford
    constexpr double TRANSIT = 800.0;    // ft/s
    const point bend = along(ford, VALLEY_UP, -25000.0);
    const point valley_entry = along(ford, VALLEY_UP, -150000.0);
    const point turn_away = along(bend, VALLEY_UP + 140.0, 60000.0);
    auto valley_low = [](const point& p) { return static_cast<float>(theater_ground_height(p.north, p.east) + 800.0); };
    const point legs[] = {{home.north + 50000.0, home.east + 10000.0}, valley_entry, bend, turn_away, final_approach};
    const float heights[] = {3000.0f, valley_low(valley_entry), valley_low(bend), 6000.0f, 2000.0f};
    point from = lined_up;
    double flown = 0.0;
    hammer.route.clear();
    for (size_t i = 0; i < std::size(legs); ++i) {
        flown += std::hypot(legs[i].north - from.north, legs[i].east - from.east);
        hammer.route.push_back({static_cast<float>(std::round(flown / TRANSIT)), legs[i], heights[i]});
        from = legs[i];
    }
    hammer.hull_threshold = 0.25f;
    hammer.minimum_time = 600.0f;

    // The last battle: every air-to-air missile the wing has, against the fighters over the pass.
    own_mission last_light = strike;
    last_light.file = "lastlight";
    last_light.stations = {{AIM_9, 1}, {AIM_120, 1}, {AIM_120, 1}, {NONE, 0}, {FUEL, 1},
                           {NONE, 0}, {AIM_120, 1}, {AIM_120, 1}, {AIM_9, 1}};
    last_light.route = {{300.0f, {hostile.north - 60000.0, hostile.east - 40000.0}, 20000.0f},
                        {520.0f, {hostile.north, hostile.east}, 20000.0f},
                        {1000.0f, final_approach, 2000.0f}};
    last_light.priority = {2, 3, 4, 5, 6};   // the enemy's last fighters of its aircraft mission file
    last_light.minimum_time = 0.0f;
    std::vector<own_mission> all = {circuit, range_day, valley, strike, furball, approach, solo, hammer, last_light};
    for (own_mission& m : all) {
        // Instant action's and the last battle's targets are aircraft of their aircraft files.
        if (std::string(m.file) != "instant1" && std::string(m.file) != "lastlight")
            m.priority = surface_priority_targets(m.file);
        m.protect = surface_protected(m.file);
    }
    return all;
}

std::string crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

}  // namespace

theater_runway theater_runway_of(size_t base, size_t runway) {
    const runway_plan& r = RUNWAYS[base % RUNWAYS.size()][runway];
    point t = threshold(theater_air_base_sites()[base], r);
    return {t.north, t.east, r.heading};
}

void generate_ownship(const mkdata_context& ctx) {
    write_data_file(ctx, "theater/tvx/tvx.abf", air_base_file());
    for (const own_mission& m : missions())
        write_data_file(ctx, std::string("theater/tvx/") + m.file + ".own", own_file(m));
    write_player_file(ctx, "config.btn",
                      crlf("REM Joystick buttons: the key word (hexadecimal) each button value gives.\n"
                           "REM Button values: button 1 = 1, 2 = 2, 3 = 4, 4 = 8; held together they add.\n"
                           "REM Button 1 fires the gun while held, button 2 releases the selected store.\n"
                           "3920 1\n"
                           "E00D 2\n"
                           "REM Button 3 drops a flare, button 4 chaff, 3 and 4 together step the target.\n"
                           "2166 4\n"
                           "2E63 8\n"
                           "0231 12\n"
                           "REM Buttons 1 and 4 together: speed brake.\n"
                           "3062 9\n"));
}
