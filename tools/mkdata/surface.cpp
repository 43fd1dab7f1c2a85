// The sample missions' surface entity files (.sem): the buildings of every air base, the
// range targets, the armoured column on the valley road with the sites that cover it, the
// defences of Varn Pass and a patrol boat in the bay.
#include "mkdata.h"
#include "formats/sem_writer.h"

#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr double CELL = 151902.5;
constexpr double DEGREES = 57.29577951308232;
constexpr int32_t FIRST_ID = 11;   // slots 1 to 10 are the aircraft's
enum side : int32_t { OURS = 1, HOSTILE = 2 };
enum model : int32_t { BARRACKS = 401, HQ = 402, RADAR = 405, SA6_SITE = 406, GUN_SITE = 407, TARGET_BOARD = 408,
                       TOWER = 409, SHELTER = 411, AMMO = 413, FUEL_TANK = 418, T62 = 437, T72 = 439, APC = 440,
                       TRUCK = 443, PATROL_BOAT = 449, SA8_SITE = 454, SA9 = 455 };
enum site_class : int32_t { SITE = 9, RADAR_SITE = 10 };
enum weapon : int32_t { LONG_RANGE_SAM = 1, SHORT_RANGE_SAM = 2, IR_SAM = 3, GUNS = 4 };
enum sensor : int32_t { SA6_RADAR = 1, SA8_RADAR = 2, SA9_SEEKER = 3, GUN_RADAR = 4, SEARCH_RADAR = 5 };

struct point {
    double north, east;
};

point offset(const point& p, double north, double east) { return {p.north + north, p.east + east}; }
point along(const point& p, double heading_deg, double distance) {
    double h = heading_deg / DEGREES;
    return {p.north + std::cos(h) * distance, p.east + std::sin(h) * distance};
}
double distance(const point& a, const point& b) { return std::hypot(a.north - b.north, a.east - b.east); }

// The ids of one mission's file, handed out in file order.
struct id_source {
    int32_t next = FIRST_ID;
    int32_t take() { return next++; }
};

sem_static building(id_source& ids, int32_t model, int32_t side, const point& at, float heading_deg, float threshold = 0.5f) {
    return {{ids.take(), model, side, at.north, at.east, 0.0f, static_cast<float>(heading_deg / DEGREES)}, threshold};
}

// Every base's buildings, on the side of the runway away from its taxiway: a tower, a
// shelter, a fuel tank and barracks, in the theater's base order. The same slots in every file.
std::vector<sem_static> base_buildings(id_source& ids) {
    std::vector<sem_static> out;
    const auto& bases = theater_air_base_sites();
    for (size_t i = 0; i < bases.size(); ++i) {
        const theater_air_base_site& b = bases[i];
        theater_runway r = theater_runway_of(i, 0);
        point centre{b.north, b.east};
        point apron = along(centre, r.heading - 90.0, 1800.0);
        float h = static_cast<float>(r.heading);
        out.push_back(building(ids, TOWER, b.side, along(apron, r.heading, -1500.0), h));
        out.push_back(building(ids, SHELTER, b.side, along(apron, r.heading, -500.0), h));
        out.push_back(building(ids, FUEL_TANK, b.side, along(apron, r.heading, 800.0), h));
        out.push_back(building(ids, BARRACKS, b.side, along(along(apron, r.heading, 1800.0), r.heading - 90.0, 400.0), h));
    }
    return out;
}

constexpr size_t BUILDINGS_PER_BASE = 4;
int32_t base_building(size_t base, size_t k) { return FIRST_ID + static_cast<int32_t>(base * BUILDINGS_PER_BASE + k); }
std::vector<int32_t> base_buildings_of(size_t base) {
    std::vector<int32_t> ids;
    for (size_t k = 0; k < BUILDINGS_PER_BASE; ++k) ids.push_back(base_building(base, k));
    return ids;
}

// A site on the ground with its terrain mask left to the game, which builds it from the height field.
sem_site site(id_source& ids, int32_t model, int32_t cls, const point& at, sem_defence d, float threshold = 0.6f) {
    return {{ids.take(), model, HOSTILE, at.north, at.east, 0.0f, 0.0f}, cls, std::move(d), threshold, {}};
}

// A closed circuit of straight legs driven at one speed: the unit starts `behind` ft back from
// the first corner along the last leg, drives every corner in turn and ends where it started,
// so each loop repeats the last. Its times run from 0.
sem_unit circuit_unit(id_source& ids, int32_t model, const std::vector<point>& corners, double behind, float speed) {
    const point& last = corners.back();
    const point& first = corners.front();
    double leg = distance(last, first);
    point start{first.north + (last.north - first.north) * behind / leg, first.east + (last.east - first.east) * behind / leg};
    sem_unit u;
    u.e = {ids.take(), model, HOSTILE, start.north, start.east, 0.0f,
           static_cast<float>(std::atan2(first.east - start.east, first.north - start.north))};
    double t = 0.0;
    point at = start;
    for (const point& c : corners) {
        if (distance(at, c) < 1.0) continue;   // a unit that starts on a corner drives it last
        t += distance(at, c) / speed;
        u.route.push_back({static_cast<float>(t), c.north, c.east});
        at = c;
    }
    if (distance(at, start) >= 1.0) {
        t += distance(at, start) / speed;
        u.route.push_back({static_cast<float>(t), start.north, start.east});
    }
    double h = u.e.heading;
    u.velocity[0] = static_cast<float>(speed * std::cos(h));
    u.velocity[1] = static_cast<float>(speed * std::sin(h));
    u.route_loop = 1;
    return u;
}

// The valley floor across the Harrow valley's axis at `east` cells: the lowest ground.
point valley_floor(double east_cells) {
    double axis = 0.85 * east_cells + 2.2, best_north = axis * CELL, best = 1e9;
    for (double n = axis - 0.6; n <= axis + 0.6; n += 0.005) {
        double h = theater_ground_height(n * CELL, east_cells * CELL);
        if (h < best) {
            best = h;
            best_north = n * CELL;
        }
    }
    return {best_north, east_cells * CELL};
}

constexpr double ROAD_HEADING = 229.6;   // down the valley toward the coast
constexpr float COLUMN_SPEED = 25.0f;    // ft/s
constexpr double COLUMN_SPACING = 200.0;

sem_file training(bool range) {
    id_source ids;
    sem_file f;
    f.statics = base_buildings(ids);
    if (range) {
        const theater_air_base_site& skerry = theater_air_base_sites()[2];
        point field{skerry.north + 20000.0, skerry.east + 7500.0};
        f.statics.push_back(building(ids, TARGET_BOARD, HOSTILE, field, 90.0f, 0.3f));
        f.statics.push_back(building(ids, TARGET_BOARD, HOSTILE, offset(field, 1500.0, 1200.0), 90.0f, 0.3f));
        f.statics.push_back(building(ids, TRUCK, HOSTILE, offset(field, -900.0, 2200.0), 40.0f));
        f.statics.push_back(building(ids, TRUCK, HOSTILE, offset(field, -700.0, 2500.0), 55.0f));
        f.statics.push_back(building(ids, T62, HOSTILE, offset(field, 600.0, 3400.0), 120.0f, 0.4f));
    }
    return f;
}

// The column on the valley road with its escort, and the sites that cover the valley mouth.
sem_file valley_road() {
    id_source ids;
    sem_file f;
    f.statics = base_buildings(ids);
    point floor = valley_floor(5.4);
    // A loop along the road and back on the track beside it, every turn a right angle.
    point b = along(floor, ROAD_HEADING, 3000.0);
    point c = along(b, ROAD_HEADING + 90.0, 800.0);
    point d = along(c, ROAD_HEADING + 180.0, 4000.0);
    point a = along(d, ROAD_HEADING - 90.0, 800.0);
    std::vector<point> corners = {b, c, d, a};
    // The lead starts 1000 ft past corner A on the road, each vehicle behind it further back.
    const int32_t column[] = {T72, T72, APC, SA9, TRUCK, TRUCK};
    for (size_t i = 0; i < std::size(column); ++i) {
        // On the leg from A to B, so each vehicle's first corner is B.
        double behind = distance(a, b) - 1000.0 + COLUMN_SPACING * static_cast<double>(i);
        sem_unit u = circuit_unit(ids, column[i], corners, behind, COLUMN_SPEED);
        if (column[i] == SA9)
            u.d = {.state = 2, .site_type = SA9_SEEKER, .weapon_kind = IR_SAM, .rounds = 4, .targets = {0, 1}};
        f.units.push_back(u);
    }
    int32_t radar_id = ids.next;
    f.sites.push_back(site(ids, RADAR, RADAR_SITE, along(floor, ROAD_HEADING + 180.0, 25000.0),
                           {.state = 2, .site_type = SEARCH_RADAR, .weapon_kind = 0, .rounds = 0, .targets = {0, 1}}));
    point mouth = along(floor, ROAD_HEADING, 15000.0);
    f.sites.push_back(site(ids, SA6_SITE, SITE, along(mouth, ROAD_HEADING + 90.0, 14000.0),
                           {.state = 1, .site_type = SA6_RADAR, .weapon_kind = LONG_RANGE_SAM, .rounds = 4,
                            .linked = {radar_id}, .targets = {0, 1}}));
    f.sites.push_back(site(ids, SA8_SITE, SITE, along(mouth, ROAD_HEADING - 90.0, 12000.0),
                           {.state = 1, .site_type = SA8_RADAR, .weapon_kind = SHORT_RANGE_SAM, .rounds = 6,
                            .linked = {radar_id}, .targets = {0, 1}}));
    f.sites.push_back(site(ids, GUN_SITE, SITE, along(floor, ROAD_HEADING + 90.0, 2500.0),
                           {.state = 2, .site_type = GUN_RADAR, .weapon_kind = GUNS, .rounds = 600, .targets = {0, 1}}));
    return f;
}

// Varn Pass: its shelters and stores, a search radar cueing two missile sites on the ridges,
// and guns around the field.
sem_file varn_pass() {
    id_source ids;
    sem_file f;
    f.statics = base_buildings(ids);
    const theater_air_base_site& varn = theater_air_base_sites()[1];
    theater_runway r = theater_runway_of(1, 0);
    point centre{varn.north, varn.east};
    point apron = along(centre, r.heading - 90.0, 2600.0);
    float h = static_cast<float>(r.heading);
    f.statics.push_back(building(ids, SHELTER, HOSTILE, along(apron, r.heading, -2500.0), h));
    f.statics.push_back(building(ids, SHELTER, HOSTILE, along(apron, r.heading, 2500.0), h));
    f.statics.push_back(building(ids, AMMO, HOSTILE, along(along(apron, r.heading, 400.0), r.heading - 90.0, 900.0), h));
    f.statics.push_back(building(ids, HQ, HOSTILE, along(along(apron, r.heading, -800.0), r.heading - 90.0, 1200.0), h));
    const std::vector<int32_t> targets = {0, 1, 7};
    int32_t radar_id = ids.next;
    f.sites.push_back(site(ids, RADAR, RADAR_SITE, offset(centre, 9000.0, 6000.0),
                           {.state = 2, .site_type = SEARCH_RADAR, .weapon_kind = 0, .rounds = 0, .targets = targets}));
    f.sites.push_back(site(ids, SA6_SITE, SITE, offset(centre, -22000.0, -18000.0),
                           {.state = 1, .site_type = SA6_RADAR, .weapon_kind = LONG_RANGE_SAM, .rounds = 6,
                            .linked = {radar_id}, .targets = targets}));
    f.sites.push_back(site(ids, SA8_SITE, SITE, offset(centre, 14000.0, -20000.0),
                           {.state = 1, .site_type = SA8_RADAR, .weapon_kind = SHORT_RANGE_SAM, .rounds = 6,
                            .linked = {radar_id}, .targets = targets}));
    for (const point& at : {along(centre, r.heading, -6500.0), along(centre, r.heading, 6500.0),
                            along(apron, r.heading + 90.0, -1500.0)})
        f.sites.push_back(site(ids, GUN_SITE, SITE, at,
                               {.state = 2, .site_type = GUN_RADAR, .weapon_kind = GUNS, .rounds = 800, .targets = targets}));
    return f;
}

// Harrow Ford, high in the valley where the river is shallow enough to cross.
constexpr double FORD_EAST_CELLS = 6.6;

point harrow_ford() { return valley_floor(FORD_EAST_CELLS); }

// The crossing at Harrow Ford: armour and trucks massed on the north-west bank, a column
// driving across the ford and back for the next load, and the bridgehead already dug in on
// the south-east bank, with guns over the water. The massed force and the bridgehead are the
// strike's targets.
sem_file ford_crossing() {
    id_source ids;
    sem_file f;
    f.statics = base_buildings(ids);
    const point ford = harrow_ford();
    const double across = ROAD_HEADING + 90.0;   // to the north-west bank
    const point far_bank = along(ford, across, 2500.0);
    const point near_bank = along(ford, across, -2000.0);
    const float facing = static_cast<float>(across - 180.0);
    f.statics.push_back(building(ids, T62, HOSTILE, along(far_bank, ROAD_HEADING, 600.0), facing, 0.4f));
    f.statics.push_back(building(ids, T62, HOSTILE, along(far_bank, ROAD_HEADING, -600.0), facing, 0.4f));
    f.statics.push_back(building(ids, TRUCK, HOSTILE, along(along(far_bank, across, 900.0), ROAD_HEADING, 300.0), facing));
    f.statics.push_back(building(ids, TRUCK, HOSTILE, along(along(far_bank, across, 900.0), ROAD_HEADING, -300.0), facing));
    f.statics.push_back(building(ids, T72, HOSTILE, along(near_bank, ROAD_HEADING, 500.0), facing, 0.4f));
    f.statics.push_back(building(ids, APC, HOSTILE, along(near_bank, ROAD_HEADING, -500.0), facing, 0.4f));
    // Across the ford to the bridgehead and back upstream of it, every turn a right angle.
    const point a = along(ford, across, 1500.0);
    const point b = along(ford, across, -1500.0);
    const point c = along(b, ROAD_HEADING + 180.0, 600.0);
    const point d = along(a, ROAD_HEADING + 180.0, 600.0);
    const int32_t column[] = {T72, T72, APC, APC};
    for (size_t i = 0; i < std::size(column); ++i)
        f.units.push_back(circuit_unit(ids, column[i], {b, c, d, a}, 400.0 + COLUMN_SPACING * static_cast<double>(i),
                                       COLUMN_SPEED));
    f.sites.push_back(site(ids, GUN_SITE, SITE, along(far_bank, across, 2500.0),
                           {.state = 2, .site_type = GUN_RADAR, .weapon_kind = GUNS, .rounds = 600, .targets = {0, 1}}));
    return f;
}

// A gunboat on a slow loop in the bay, far below the fight.
sem_file bay_patrol() {
    id_source ids;
    sem_file f;
    f.statics = base_buildings(ids);
    point bay{2.5 * CELL, 4.2 * CELL};
    std::vector<point> corners = {offset(bay, 12000.0, 0.0), offset(bay, 12000.0, 12000.0), offset(bay, 0.0, 12000.0), bay};
    sem_unit boat = circuit_unit(ids, PATROL_BOAT, corners, 2000.0, 20.0f);
    boat.d = {.state = 2, .site_type = GUN_RADAR, .weapon_kind = GUNS, .rounds = 400, .targets = {0}};
    f.units.push_back(boat);
    return f;
}

// The air bases' buildings alone, for the missions that put nothing else on the ground.
sem_file bases_only() {
    id_source ids;
    sem_file f;
    f.statics = base_buildings(ids);
    return f;
}

const std::map<std::string, sem_file>& surface_files() {
    static const std::map<std::string, sem_file> files = {
        {"train1", training(false)}, {"train2", training(true)},     {"active1", valley_road()},
        {"active2", varn_pass()},    {"instant1", bay_patrol()},  {"solo", bases_only()},
        {"hammer", ford_crossing()},    {"lastlight", bases_only()},
    };
    return files;
}

}  // namespace

// A mission's own targets: what its file adds to the bases' buildings, sites apart.
std::vector<int32_t> surface_priority_targets(const std::string& mission) {
    std::vector<int32_t> ids;
    auto it = surface_files().find(mission);
    if (it == surface_files().end()) return ids;
    const int32_t first_own = base_building(theater_air_base_sites().size(), 0);
    for (const sem_static& s : it->second.statics)
        if (s.e.id >= first_own) ids.push_back(s.e.id);
    for (const sem_unit& u : it->second.units) ids.push_back(u.e.id);
    if (ids.size() > 10) ids.resize(10);
    return ids;
}

std::vector<int32_t> surface_protected(const std::string& mission) {
    if (mission == "instant1") return {};
    return base_buildings_of(0);
}

void surface_entity_position(const std::string& mission, int32_t id, double& north, double& east) {
    const sem_file& f = surface_files().at(mission);
    auto found = [&](const sem_entity& e) {
        if (e.id != id) return false;
        north = e.north;
        east = e.east;
        return true;
    };
    for (const sem_static& s : f.statics)
        if (found(s.e)) return;
    for (const sem_site& s : f.sites)
        if (found(s.e)) return;
    for (const sem_unit& u : f.units)
        if (found(u.e)) return;
    throw std::runtime_error("no surface entity " + std::to_string(id) + " in " + mission);
}

void surface_harrow_ford(double& north, double& east) {
    const point ford = harrow_ford();
    north = ford.north;
    east = ford.east;
}

void generate_surface(const mkdata_context& ctx) {
    for (const auto& [name, file] : surface_files())
        write_data_file(ctx, "theater/tvx/" + name + ".sem", sem_file_bytes(file));
}
