// A whole-program flight past the valley mission's long-range missile site, which fires its four
// rounds at the ownship in two salvos of two: the warning receiver shows a launch while any of
// its missiles homes on the ownship, the last salvo's too, and nothing once they have ended,
// read back from the trace and from mission saves made along the same flight.
#include "flight_trace.h"
#include "frame/settings.h"
#include "ownship/os_internal.h"
#include "sim/msl_records.h"
#include "sim/os_public.h"
#include "sim/se_records.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int REALISM_GROUND_THREAT_SKILL = 14;
constexpr int32_t SA6_SITE_MODEL = 406;
constexpr int32_t SA6_MISSILE_MODEL = 300;
constexpr int SA6_MISSILE_FACTOR = 12;   // the vulnerability factor the site's missiles read
const std::string SURFACE_SLOTS = "11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,33,34,35,36,37,38,39,40";
const std::string WEAPON_SLOTS = "161,162,163,164,165,166,167,168,169,170";
constexpr long PASS_TICKS = 10;

program_run fly_valley(const std::string& game, const std::string& script, const std::map<std::string, std::string>& env) {
    std::map<std::string, std::string> all = env;
    all["TORVANE_FLY"] = "1";
    all["TORVANE_TICKS_PER_PASS"] = std::to_string(PASS_TICKS);
    return run_program_headless({.working_dir = game, .script = OPENING_KEYS + in_flight(script), .env = all});
}

struct site_place {
    int32_t slot = -1;
    double north = 0.0, east = 0.0;
};

// The valley mission at skill 1 in a copy of the game, its missile site found from a first
// look at the world; the ownship starts at 15000 ft, 60000 ft south and 35000 ft west of it,
// flying north, so it stays within the site's reach for three minutes, and its missiles cannot
// destroy the ownship.
site_place prepare_valley(const std::string& game) {
    change_settings(game, [](settings_block_record& s) {
        std::memset(s.main_mission_file_name, 0, sizeof s.main_mission_file_name);
        std::strcpy(s.main_mission_file_name, "cd:theater\\tvx\\active1.mis");
        s.mission_kind = 1;
        s.realism_options[REALISM_GROUND_THREAT_SKILL] = 1;
    });
    set_vulnerability(game, SA6_MISSILE_FACTOR, 0.0f);
    temp_dir look;
    const program_run first = fly_valley(game, "100 close\n", {{"TORVANE_TRACE", look.file("trace.txt")},
                                                                {"TORVANE_TRACE_SLOTS", SURFACE_SLOTS}});
    EXPECT_EQ(first.exit_code, 0) << first.out << first.err;
    const std::vector<trace_line> t = read_trace(look.file("trace.txt"), 30);
    site_place site;
    if (t.empty()) return site;
    for (size_t i = 0; i < t[0].slots.size(); ++i)
        if (t[0].slots[i].vm == SA6_SITE_MODEL) site = {static_cast<int32_t>(11 + i), t[0].slots[i].north, t[0].slots[i].east};
    if (site.slot < 0) return site;
    const std::string own_path = game + "/theater/tvx/active1.own";
    std::string own = read_file(own_path);
    const int32_t airborne = 1;
    const float speed = 450.0f, altitude = 15000.0f, heading = 0.0f;
    const double north = site.north - 60000.0, east = site.east - 35000.0;
    std::memcpy(&own[8], &airborne, 4);
    std::memcpy(&own[12], &speed, 4);
    std::memcpy(&own[16], &altitude, 4);
    std::memcpy(&own[20], &north, 8);
    std::memcpy(&own[28], &east, 8);
    std::memcpy(&own[36], &heading, 4);
    write_file(own_path, own);
    return site;
}

// The autopilot on, then the flight for `ticks`.
std::string straight_on(long ticks) { return "100 key A\n" + pointer_moves_until(ticks); }

struct missile_flight {
    int slot;
    long launched, ended;   // the first and the last tick it is in the world
};

// What the mission save holds of the warning receiver, the site and the missile list.
struct saved_warning {
    ownship_public_block pub{};
    ownship_internal_block internal{};
    se_list_block_record se_lists{};
    se_record_block_record se_records{};
    msl_shared_block_record missiles{};
};

saved_warning save_at(const std::string& game, long tick) {
    const std::string script = straight_on(tick) + std::to_string(tick) + " key ESC\n" + std::to_string(tick + 40) +
                               " key DOWN\n" + std::to_string(tick + 80) + " key DOWN\n" + std::to_string(tick + 120) +
                               " key ENTER\n" + std::to_string(tick + 400) + " close\n";
    // One save in the folder at a time: the one this run makes.
    for (const auto& f : std::filesystem::directory_iterator(game + "/theater/tvx/saved"))
        if (f.path().extension() == ".sav") std::filesystem::remove(f.path());
    const program_run r = fly_valley(game, script, {});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    const std::string save = read_the_mission_save(game);
    saved_warning s;
    EXPECT_TRUE(read_save_section(save, "OWNSHIP_SAVE", {{&s.pub, sizeof s.pub}, {&s.internal, sizeof s.internal}}));
    EXPECT_TRUE(read_save_section(save, "SURFACE_ENTITY_SAVE",
                                  {{&s.se_lists, sizeof s.se_lists}, {&s.se_records, sizeof s.se_records}}));
    EXPECT_TRUE(read_save_section(save, "MISSILE_SAVE", {{&s.missiles, sizeof s.missiles}}));
    return s;
}

int guided_site_missiles(const saved_warning& s, int32_t site) {
    int n = 0;
    const msl_list_record& l = s.missiles.list;
    for (int i = 0; i < l.count && i < MSL_MAX_IN_FLIGHT; ++i)
        if (l.launcher[i] == site && l.target[i] == 0 && l.guidance_state[i] == MSL_GUIDED) ++n;
    return n;
}

bool receiver_shows_launch_from(const saved_warning& s, int32_t site) {
    const os_rwr_state& S = s.internal.rwr;
    for (int k = 0; k < S.rwr_threat_count && k < RWR_THREATS_MAX; ++k)
        if (S.threats[k].entity == site && S.threats[k].launching) return true;
    return false;
}

}  // namespace

TEST(SiteWarning, EveryMissileOfASiteShowsItsLaunchUntilItEndsTheLastSalvoToo) {
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    const site_place site = prepare_valley(game);
    ASSERT_GE(site.slot, 11) << "the valley's long-range missile site";

    // The whole flight, with the weapons' slots traced: the site's four missiles.
    constexpr long FLIGHT = 30000;
    const std::string trace = dir.file("trace.txt");
    const program_run whole = fly_valley(game, straight_on(FLIGHT) + std::to_string(FLIGHT) + " close\n",
                                         {{"TORVANE_TRACE", trace}, {"TORVANE_TRACE_SLOTS", WEAPON_SLOTS}});
    ASSERT_EQ(whole.exit_code, 0) << whole.out << whole.err;
    const std::vector<trace_line> t = read_trace(trace, 10);
    ASSERT_FALSE(t.empty());
    std::vector<missile_flight> missiles;
    std::vector<int> current(10, -1);   // the flight of each traced slot, while it lasts
    for (const trace_line& line : t) {
        EXPECT_EQ(line.entity_state, 1) << "the ownship flies on";
        for (size_t k = 0; k < line.slots.size(); ++k) {
            const slot_line& s = line.slots[k];
            const bool flying = s.cls == ENTITY_MISSILE && s.state == 1;
            if (flying && current[k] < 0) {
                EXPECT_EQ(s.side, 2);
                EXPECT_EQ(s.vm, SA6_MISSILE_MODEL) << "only the long-range site fires";
                current[k] = static_cast<int>(missiles.size());
                missiles.push_back({static_cast<int>(k), line.tick, line.tick});
            } else if (flying) {
                missiles[static_cast<size_t>(current[k])].ended = line.tick;
            } else {
                current[k] = -1;
            }
        }
    }
    // Two salvos of two, 10 s apart within a salvo and 45 s from the first salvo's second to
    // the next, each missile ending well inside the flight.
    ASSERT_EQ(missiles.size(), 4u);
    EXPECT_NEAR(missiles[1].launched - missiles[0].launched, 1000, 2 * PASS_TICKS);
    EXPECT_NEAR(missiles[2].launched - missiles[1].launched, 4500, 2 * PASS_TICKS);
    EXPECT_NEAR(missiles[3].launched - missiles[2].launched, 1000, 2 * PASS_TICKS);
    for (const missile_flight& m : missiles) {
        EXPECT_GT(m.ended, m.launched + 500);
        EXPECT_LT(m.ended, t.back().tick - 1000);
    }
    auto from_start = [&](long tick) { return tick - FLIGHT_START_TICK; };

    struct save_point {
        const char* name;
        long tick;   // counted from the flight's start
        int32_t rounds;
        bool launch;
    };
    const missile_flight& third = missiles[2];
    const missile_flight& last = missiles[3];
    const save_point points[] = {
        {"the first salvo in the air", from_start(missiles[1].launched) + 300, 2, true},
        // The last salvo's first missile flies, its second still to leave the rails.
        {"the last salvo's first missile", from_start(third.launched) + 300, 0, true},
        // Both missiles of the last salvo fly; the site has no round left.
        {"the last salvo in the air", from_start(last.launched) + 300, 0, true},
        // The last missile ended: nothing homes on the ownship any more.
        {"every missile ended", from_start(std::max(third.ended, last.ended)) + 300, 0, false},
    };
    for (const save_point& p : points) {
        SCOPED_TRACE(p.name);
        const saved_warning s = save_at(game, p.tick);
        const int32_t g = s.se_records.se_group_index_table[site.slot];
        ASSERT_GE(g, 0);
        ASSERT_LT(g, SE_MAX_THREAT_SITES);
        const se_threat_site_record& rec = s.se_records.sites[g];
        EXPECT_EQ(rec.rounds, p.rounds);
        EXPECT_EQ(s.pub.rwr.launch_light, p.launch ? 1 : 0);
        EXPECT_EQ(receiver_shows_launch_from(s, site.slot), p.launch);
        if (p.launch) {
            EXPECT_GE(guided_site_missiles(s, site.slot), 1);
            EXPECT_EQ(s.se_lists.se_site_state_table[site.slot], SE_VIEW_GUIDING);
            EXPECT_EQ(rec.state, SE_STATE_FIRE) << "guiding its missiles";
        } else {
            EXPECT_EQ(guided_site_missiles(s, site.slot), 0);
            EXPECT_EQ(s.se_lists.se_site_state_table[site.slot], SE_VIEW_NONE);
            EXPECT_EQ(rec.state, SE_STATE_IDLE) << "spent and guiding nothing";
        }
    }
}
