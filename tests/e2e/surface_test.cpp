// Whole-program flights with the surface entities and the other forces' weapons: the valley
// column keeps its timed loop, instant action brings a fighter back when one leaves play, a
// defence site shoots the ownship down, and a fighter fires at it.
#include "formats/acm_writer.h"
#include "forces/ac_internal.h"
#include "forces/se.h"
#include "flight_trace.h"
#include "formats/sem_writer.h"

namespace {

// Where instant action starts the ownship, level at 15000 ft heading north.
constexpr double INSTANT_NORTH = 539254.0 + 30000.0, INSTANT_EAST = 805083.0 - 40000.0;
constexpr double FT_PER_NM = 6076.1;

double range_between(const trace_line& t, const slot_line& a) {
    return std::sqrt((a.north - t.north) * (a.north - t.north) + (a.east - t.east) * (a.east - t.east) +
                     (a.altitude - t.altitude) * (a.altitude - t.altitude));
}

// A sample mission's surface entities as the game reads them, with its aircraft first.
void read_sample(const char* mission) {
    std::snprintf(settings_block.main_mission_file_name, sizeof settings_block.main_mission_file_name,
                  "cd:theater\\tvx\\%s.mis", mission);
    ac_build_tables();
    ac_reset_state();
    ac_read_mission_file((std::string("cd:theater\\tvx\\") + mission + ".acm").c_str());
    se_init();
}

// The first moving unit of a sample mission's surface file, as the game reads it.
struct lead_route {
    int32_t id = -1;
    std::vector<se_route_point> points;
};

lead_route first_unit_of(const char* mission) {
    sample_ground ground;
    read_sample(mission);
    lead_route r;
    if (se_moving_list.count < 1) return r;
    r.id = se_moving_list.entity[0];
    const se_moving_target_record& m = se_moving_target_records[0];
    for (const se_route_point& p : m.se_route) {
        if (p.time < 0.0f) break;
        r.points.push_back(p);
    }
    return r;
}

int count_sites(int32_t cls, int32_t model, uint8_t weapon_kind) {
    int n = 0;
    for (int k = 0; k < se_list.count; ++k) {
        int32_t id = se_list.entity[k];
        const se_threat_site_record* s = se_site_record_of(id);
        if (world_tables.entity_class[id] == cls && world_tables.entity_vm_id[id] == model && s != nullptr &&
            s->weapon_kind == weapon_kind)
            ++n;
    }
    return n;
}

TEST(SurfaceSamples, EveryMissionReadsItsSurfaceFileAndItsDefencesAreCued) {
    sample_ground ground;
    const struct {
        const char* mission;
        int min_statics;   // of class 7
        int moving;
    } cases[] = {
        {"train1", 1, 0}, {"train2", 2, 0}, {"active1", 1, 6}, {"active2", 1, 0}, {"instant1", 1, 1},
    };
    int train1_statics = 0;
    for (const auto& c : cases) {
        read_sample(c.mission);
        int statics = 0;
        for (int k = 0; k < se_list.count; ++k) {
            int32_t id = se_list.entity[k];
            EXPECT_GE(id, 11) << c.mission;
            EXPECT_EQ(world_tables.entity_state[id], 1) << c.mission;
            if (world_tables.entity_class[id] == ENTITY_STATIC_OBJECT) ++statics;
            // Every cue comes from a search radar of the same file.
            if (const se_threat_site_record* s = se_site_record_of(id))
                for (int32_t e : s->linked_sites) {
                    if (e <= 0) break;
                    EXPECT_EQ(world_tables.entity_class[e], ENTITY_SITE_LAST) << c.mission << " site " << id;
                }
        }
        EXPECT_GE(statics, c.min_statics) << c.mission;
        EXPECT_EQ(se_moving_list.count, c.moving) << c.mission;
        if (std::string(c.mission) == "train1") train1_statics = statics;
        if (std::string(c.mission) == "train2") {
            EXPECT_GT(statics, train1_statics) << "the range targets";
        }
    }
    // The valley: a radar cueing the two missile sites, and a gun site by the road.
    read_sample("active1");
    EXPECT_EQ(count_sites(ENTITY_SITE_LAST, 405, 0), 1);
    EXPECT_EQ(count_sites(ENTITY_SITE_FIRST + 1, 406, 1), 1);
    EXPECT_EQ(count_sites(ENTITY_SITE_FIRST + 1, 454, 2), 1);
    EXPECT_EQ(count_sites(ENTITY_SITE_FIRST + 1, 407, 4), 1);
    // Varn Pass has its own radar and missile sites.
    read_sample("active2");
    EXPECT_EQ(count_sites(ENTITY_SITE_LAST, 405, 0), 1);
    EXPECT_GE(count_sites(ENTITY_SITE_FIRST + 1, 406, 1) + count_sites(ENTITY_SITE_FIRST + 1, 454, 2), 2);
}

TEST(SurfaceFlight, TheColumnDrivesItsLoopOnTime) {
    lead_route lead = first_unit_of("active1");
    ASSERT_GE(lead.id, 11);
    ASSERT_GE(lead.points.size(), 4u);
    const float cycle = lead.points.back().time;   // its route starts at 0 and ends where it began
    // 0.1 s frames: the simulation's time is the trace's plus the first frame's.
    std::vector<trace_line> lines = fly("active1", "52000 close\n", std::to_string(lead.id), "10");
    ASSERT_GT(lines.size(), 4000u);
    const trace_line& first = lines.front();
    auto at_time = [&](double t) -> const trace_line& {
        size_t best = 0;
        for (size_t i = 0; i < lines.size(); ++i)
            if (std::fabs(seconds(lines[i], first) + 0.1 - t) < std::fabs(seconds(lines[best], first) + 0.1 - t)) best = i;
        return lines[best];
    };
    int checked = 0;
    for (int loop = 0; loop < 2; ++loop)
        for (const se_route_point& p : lead.points) {
            double t = p.time + loop * cycle;
            if (t > seconds(lines.back(), first)) continue;
            const slot_line& u = at_time(t).slots[0];
            // A point's corner is cut in its last 2 s: at 25 ft/s about 60 ft.
            EXPECT_LT(std::hypot(u.north - p.north, u.east - p.east), 100.0) << "point at " << t << " s";
            ++checked;
        }
    EXPECT_GE(checked, lead.points.size() + 1);
    for (const trace_line& t : lines) {
        ASSERT_EQ(t.slots[0].cls, ENTITY_MOVING_UNIT);
        ASSERT_EQ(t.slots[0].state, 1);
        ASSERT_LE(t.slots[0].speed, 30.0) << seconds(t, first);
    }
}

// A unit whose route's times do not rise: the second point is due with the first, the third is
// already past, the last 40 s from the start; the route loops. The file is flown, the unit keeps
// to its route's ground and reaches its last point on time.
TEST(SurfaceFlight, ARouteWhoseTimesDoNotRiseIsDriven) {
    constexpr int32_t UNIT = 11;
    const double north = INSTANT_NORTH + 30000.0, east = INSTANT_EAST;
    auto prepare = [&](const std::string& game) {
        const std::string tvx = game + "/theater/tvx/";
        write_file(tvx + "instant1.acm", acm_file_bytes({}));
        sem_unit unit{.e = {.id = UNIT, .model = 406, .side = 2, .north = north, .east = east}};
        unit.route = {{10.01f, north, east + 600.0},
                      {10.01f, north + 600.0, east + 600.0},
                      {5.0f, north + 600.0, east},
                      {40.0f, north, east}};
        write_file(tvx + "instant1.sem", sem_file_bytes({.units = {unit}}));
    };
    std::vector<trace_line> lines =
        fly_prepared("instant1", "100 key a\n6000 close\n", "0," + std::to_string(UNIT), "5", prepare);
    ASSERT_GT(lines.size(), 1000u);
    const trace_line& first = lines.front();
    const trace_line* last_point = nullptr;
    for (size_t i = 0; i < lines.size(); ++i) {
        const trace_line& t = lines[i];
        // A number the trace cannot read (not finite) would drop its line.
        ASSERT_EQ(t.pass, first.pass + static_cast<long>(i)) << "a line of the trace is not numbers";
        const slot_line& u = t.slots[1];
        ASSERT_EQ(u.cls, ENTITY_MOVING_UNIT);
        ASSERT_EQ(u.state, 1);
        // Within a frame's travel (under 2 ft) of the square its points lie on: it stops at its
        // last point in the first frame past the point's time.
        ASSERT_GE(u.north, north - 2.0) << seconds(t, first);
        ASSERT_LE(u.north, north + 602.0) << seconds(t, first);
        ASSERT_GE(u.east, east - 2.0) << seconds(t, first);
        ASSERT_LE(u.east, east + 602.0) << seconds(t, first);
        // The simulation's time is the trace's plus the first frame's 0.1 s.
        if (seconds(t, first) + 0.1 <= 39.95) last_point = &t;
    }
    ASSERT_NE(last_point, nullptr);
    EXPECT_LT(std::hypot(last_point->slots[1].north - north, last_point->slots[1].east - east), 10.0)
        << "at the last point on time";
}

TEST(SurfaceFlight, InstantActionBringsAFighterBack) {
    // Two pool fighters, one 100 nm out: with a limit of two the far one leaves play at once
    // and comes back near the ownship.
    auto prepare = [](const std::string& game) {
        const double north = INSTANT_NORTH, east = INSTANT_EAST;
        acm_aircraft near{.id = 1, .model = 103, .side = 2, .altitude = 15000.0f, .north = north + 120000.0,
                          .east = east, .heading = 180.0f, .stations = {{3, 2}, {14, 250}}, .targets = {0}};
        acm_aircraft far = near;
        far.id = 2;
        far.north = north + 100.0 * FT_PER_NM;
        near.route = {{.north = north, .east = east, .altitude = 15000.0f}};
        far.route = near.route;
        write_file(game + "/theater/tvx/instant1.acm", acm_file_bytes({near, far}));
        change_settings(game, [](settings_block_record& s) {
            s.mission_kind = 2;
            s.enemy_count_limit = 2;
        });
    };
    std::vector<trace_line> lines = fly_prepared("instant1", "100 key a\n12000 close\n", "1,2", "5", prepare);
    ASSERT_GT(lines.size(), 1000u);
    const trace_line& first = lines.front();
    EXPECT_EQ(first.slots[1].state, 0);
    size_t back = 0;
    for (size_t i = 1; i < lines.size() && back == 0; ++i)
        if (lines[i].slots[1].state == 1) back = i;
    ASSERT_GT(back, 0u) << "the far fighter never came back";
    double returned = seconds(lines[back], first);
    EXPECT_GE(returned, 5.0 - 0.2);
    EXPECT_LE(returned, 20.0 + 0.2);
    auto range_nm = [](const trace_line& t) { return range_between(t, t.slots[1]) / FT_PER_NM; };
    double start = range_nm(lines[back]);
    EXPECT_GE(start, 3.0 - 0.1);
    EXPECT_LE(start, 30.0 + 0.5);
    double nearest = start;
    for (size_t i = back; i < lines.size(); ++i) nearest = std::min(nearest, range_nm(lines[i]));
    EXPECT_LT(nearest, start * 0.6) << "it did not close in";
    EXPECT_EQ(lines.back().slots[1].state, 1);
}

constexpr int32_t SAM_SITE = 11;

// The first line where the slot (by its place in the trace) is a missile.
size_t first_missile(const std::vector<trace_line>& lines, size_t place) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].slots[place].cls == ENTITY_MISSILE) return i;
    return lines.size();
}

TEST(SurfaceFlight, ADefenceSiteShootsTheOwnshipDown) {
    // No aircraft; one missile site 10 nm ahead searching for the ownship; crashes on, and a
    // hull threshold so close to whole that one hit is lethal.
    auto prepare = [](const std::string& game) {
        const std::string tvx = game + "/theater/tvx/";
        write_file(tvx + "instant1.acm", acm_file_bytes({}));
        sem_site site;
        site.e = {.id = SAM_SITE, .model = 406, .side = 2, .north = INSTANT_NORTH + 10.0 * FT_PER_NM,
                  .east = INSTANT_EAST};
        site.cls = ENTITY_SITE_FIRST + 1;
        site.d = {.state = 2, .site_type = 1, .weapon_kind = 1, .rounds = 4, .targets = {0}};
        write_file(tvx + "instant1.sem", sem_file_bytes({.sites = {site}}));
        std::string own = read_file(tvx + "instant1.own");
        // The .own file ends with the must-land flag, the hull threshold and the minimum time.
        const float lethal = 0.999f;
        std::memcpy(&own[own.size() - 8], &lethal, 4);
        write_file(tvx + "instant1.own", own);
        change_settings(game, [](settings_block_record& s) {
            s.realism_options[4] = 1;
            s.realism_options[14] = 1;
            s.realism_options[15] = 2;
        });
    };
    std::vector<trace_line> lines =
        fly_prepared("instant1", "100 key a\n9000 close\n", "0," + std::to_string(SAM_SITE) + ",170,169", "5", prepare);
    ASSERT_GT(lines.size(), 100u);
    const trace_line& first = lines.front();
    ASSERT_EQ(first.slots[1].cls, ENTITY_SITE_FIRST + 1);
    ASSERT_EQ(first.slots[1].state, 1);

    const size_t launch = first_missile(lines, 2);
    ASSERT_LT(launch, lines.size()) << "the site never fired";
    const trace_line& at = lines[launch];
    const slot_line& site = at.slots[1];
    EXPECT_GT(seconds(at, first), 1.0) << "acquisition and launch delay come first";
    EXPECT_EQ(at.slots[2].vm, 300);
    EXPECT_EQ(at.slots[2].side, site.side);
    EXPECT_LT(std::hypot(at.slots[2].north - site.north, at.slots[2].east - site.east), 100.0) << "launched at the site";

    // It closes on the ownship while it flies.
    double nearest = range_between(at, at.slots[2]);
    for (size_t i = launch; i < lines.size() && lines[i].slots[2].cls == ENTITY_MISSILE; ++i)
        nearest = std::min(nearest, range_between(lines[i], lines[i].slots[2]));
    EXPECT_LT(nearest, 1000.0) << "the missile never reached the ownship";

    // A second missile 10 s after the first, in the next free slot.
    const size_t second = first_missile(lines, 3);
    ASSERT_LT(second, lines.size()) << "no second missile";
    EXPECT_EQ(lines[second].slots[3].vm, 300);
    EXPECT_NEAR(seconds(lines[second], at), 10.0, 0.2);

    // Hit: the ownship goes down, then out of play, and the flight ends.
    size_t down = 0;
    for (size_t k = launch; k < lines.size() && down == 0; ++k)
        if (lines[k].slots[0].state == 2) down = k;
    ASSERT_GT(down, 0u) << "the ownship was never hit";
    size_t gone = 0;
    for (size_t k = down; k < lines.size() && gone == 0; ++k)
        if (lines[k].slots[0].state == 0) gone = k;
    ASSERT_GT(gone, 0u) << "the wreck stayed in play";
    EXPECT_EQ(lines[gone].flight_over, 1) << "the flight ends with the wreck";
}

TEST(SurfaceFlight, AFighterFiresAMissileAtTheOwnship) {
    // A fighter with instant action's missiles and cannon 2 nm behind the ownship, chasing it
    // north.
    auto prepare = [](const std::string& game) {
        acm_aircraft f{.id = 1, .model = 103, .side = 2, .speed = 900.0f, .altitude = 15000.0f,
                       .north = INSTANT_NORTH - 2.0 * FT_PER_NM, .east = INSTANT_EAST, .heading = 0.0f,
                       .stations = {{3, 2}, {4, 2}, {14, 250}}, .chaff = 20, .flares = 20, .fuel = 6000.0f,
                       .targets = {0}};
        f.route = {{.speed = 900.0f, .north = INSTANT_NORTH + 50.0 * FT_PER_NM, .east = INSTANT_EAST, .altitude = 15000.0f}};
        write_file(game + "/theater/tvx/instant1.acm", acm_file_bytes({f}));
    };
    std::vector<trace_line> lines = fly_prepared("instant1", "100 key a\n4500 close\n", "0,1,170", "5", prepare);
    ASSERT_GT(lines.size(), 100u);
    const size_t launch = first_missile(lines, 2);
    ASSERT_LT(launch, lines.size()) << "the fighter never fired";
    const trace_line& at = lines[launch];
    const slot_line& fighter = at.slots[1];
    EXPECT_EQ(fighter.cls, ENTITY_AIRCRAFT);
    EXPECT_GE(at.slots[2].vm, 200);
    EXPECT_LE(at.slots[2].vm, 203);
    EXPECT_EQ(at.slots[2].side, fighter.side);
    EXPECT_LT(std::hypot(at.slots[2].north - fighter.north, at.slots[2].east - fighter.east), 100.0)
        << "launched at the fighter";
    double start = range_between(at, at.slots[2]);
    double nearest = start;
    for (size_t i = launch; i < lines.size() && lines[i].slots[2].cls == ENTITY_MISSILE; ++i)
        nearest = std::min(nearest, range_between(lines[i], lines[i].slots[2]));
    EXPECT_LT(nearest, std::min(start * 0.2, 2000.0)) << "it did not close on the ownship";
}

}  // namespace
