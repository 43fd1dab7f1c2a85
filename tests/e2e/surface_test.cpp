// Whole-program flights with the surface entities and the continuous-enemy mission: the valley
// column keeps its timed loop, and instant action brings a fighter back when one leaves play.
#include "acm_writer.h"
#include "forces/ac_internal.h"
#include "forces/se.h"
#include "flight_trace.h"

namespace {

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

TEST(SurfaceFlight, InstantActionBringsAFighterBack) {
    // Two pool fighters, one 100 nm out: with a limit of two the far one leaves play at once
    // and comes back near the ownship.
    auto prepare = [](const std::string& game) {
        const double north = 539254.0 + 30000.0, east = 805083.0 - 40000.0;   // instant1's start
        acm_aircraft near{.id = 1, .model = 103, .side = 2, .altitude = 15000.0f, .north = north + 120000.0,
                          .east = east, .heading = 180.0f, .stations = {{3, 2}, {14, 250}}, .targets = {0}};
        acm_aircraft far = near;
        far.id = 2;
        far.north = north + 100.0 * 6076.1;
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
    auto range_nm = [](const trace_line& t) {
        const slot_line& a = t.slots[1];
        return std::sqrt((a.north - t.north) * (a.north - t.north) + (a.east - t.east) * (a.east - t.east) +
                         (a.altitude - t.altitude) * (a.altitude - t.altitude)) /
               6076.1;
    };
    double start = range_nm(lines[back]);
    EXPECT_GE(start, 3.0 - 0.1);
    EXPECT_LE(start, 30.0 + 0.5);
    double nearest = start;
    for (size_t i = back; i < lines.size(); ++i) nearest = std::min(nearest, range_nm(lines[i]));
    EXPECT_LT(nearest, start * 0.6) << "it did not close in";
    EXPECT_EQ(lines.back().slots[1].state, 1);
}

}  // namespace
