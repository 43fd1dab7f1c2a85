// A whole-program flight past the valley mission's long-range missile site, which fires its four
// rounds at the ownship in two salvos of two: the warning receiver shows a launch while any of
// its missiles homes on the ownship, the last salvo's too, and nothing once they have ended,
// read back from the trace and from mission saves made along the same flight. Then the
// short-range site alone, whose missiles outrange its radar's listed reach: at every threat skill
// the launch lamp and the site's symbol show from each launch to the missile's end, and a site
// bombed while its missiles fly leaves them falling, read from the trace and the cockpit's dumps.
#include "cockpit_panels.h"
#include "flight_trace.h"
#include "formats/sem_writer.h"
#include "frame/settings.h"
#include "ownship/constants.h"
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
constexpr size_t WEAPON_SLOTS_COUNT = 10;
constexpr long PASS_TICKS = 10;

program_run fly_copy(const std::string& game, const std::string& script, const std::map<std::string, std::string>& env) {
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
    const program_run first = fly_copy(game, "100 close\n", {{"TORVANE_TRACE", look.file("trace.txt")},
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
    const program_run r = fly_copy(game, script, {});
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
    const program_run whole = fly_copy(game, straight_on(FLIGHT) + std::to_string(FLIGHT) + " close\n",
                                         {{"TORVANE_TRACE", trace}, {"TORVANE_TRACE_SLOTS", WEAPON_SLOTS}});
    ASSERT_EQ(whole.exit_code, 0) << whole.out << whole.err;
    const std::vector<trace_line> t = read_trace(trace, WEAPON_SLOTS_COUNT);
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

namespace {

constexpr int32_t SA8_MISSILE_MODEL = 301;
constexpr int SA8_MISSILE_FACTOR = 13;   // the vulnerability factor the short-range site's missiles read
constexpr int MK84_FACTOR = 8;
constexpr int32_t LONE_SITE = 11;
constexpr int32_t SA8_SITE_MODEL = 454;
constexpr double LONE_NORTH = 1010279.0, LONE_EAST = 816628.0;   // on the Harrow valley's floor
constexpr float SA8_RECEIVER_RANGE = 25500.0f;   // the receiver's range for the site's emitter kind (6)
// Ticks from a launch to the receiver's next rebuild, or from a missile's end to the rebuild that
// takes its warning down.
constexpr long LATENCY = 150;
constexpr float INTERCEPT_DISTANCE = 500.0f;   // a missile that ends this near the ownship met it
constexpr long DUMP_EVERY = 100;
// The cockpit view's threat scope: the launch lamp, and the kind-6 symbol (glyph 5 of the symbol
// strip, 16 pixels a glyph) dead ahead on the outer or the inner ring.
constexpr int LAMP_X = 68, LAMP_Y = 291;
constexpr int SYMBOL_GLYPH = 5, SYMBOL_WIDTH = 16;
constexpr int AHEAD_X = 144, OUTER_AHEAD_Y = 245, INNER_AHEAD_Y = 264;

// The first solo in a copy of the game with the short-range site as its only surface entity,
// searching from the start, and the ownship `south` ft south of it and `above` ft above its
// ground, flying north at 450 ft/s; the site's missiles cannot destroy the ownship.
void prepare_lone_site(const std::string& game, uint8_t skill, double south, float above,
                       const std::function<void(settings_block_record&)>& edit = nullptr) {
    change_settings(game, [&](settings_block_record& s) {
        std::memset(s.main_mission_file_name, 0, sizeof s.main_mission_file_name);
        std::strcpy(s.main_mission_file_name, "cd:theater\\tvx\\solo.mis");
        s.mission_kind = 0;
        s.realism_options[REALISM_GROUND_THREAT_SKILL] = skill;
        if (edit) edit(s);
    });
    sem_file f;
    f.sites.push_back({.e = {.id = LONE_SITE, .model = SA8_SITE_MODEL, .side = 2, .north = LONE_NORTH, .east = LONE_EAST},
                       .cls = ENTITY_SITE_FIRST + 1,
                       .d = {.state = 2, .site_type = 2, .weapon_kind = 2, .rounds = 6, .targets = {0}},
                       .threshold = 0.6f});
    write_file(game + "/theater/tvx/solo.sem", sem_file_bytes(f));
    double ground = 0.0;
    {
        sample_ground g;
        ground = g.height(LONE_NORTH, LONE_EAST);
    }
    start_ownship_at(game, "solo", LONE_NORTH - south, LONE_EAST, static_cast<float>(ground) + above, 0.0f);
    const std::string own_path = game + "/theater/tvx/solo.own";
    std::string own = read_file(own_path);
    const int32_t airborne = 1;
    const float speed = 450.0f;
    std::memcpy(&own[8], &airborne, 4);
    std::memcpy(&own[12], &speed, 4);
    write_file(own_path, own);
    set_vulnerability(game, SA8_MISSILE_FACTOR, 0.0f);
}

// The autopilot on, a dump every DUMP_EVERY ticks from 200 on, the keys given, and the window
// closed at `end`; ticks count from the flight's start.
std::string dumping_flight(long end, const std::vector<std::pair<long, std::string>>& keys = {}) {
    std::vector<std::pair<long, std::string>> events = {{100, "key A"}};
    for (long t = 200; t < end; t += DUMP_EVERY) events.push_back({t, "dump d" + std::to_string(t)});
    for (long t = 1000; t < end; t += 1000) events.push_back({t, "mouse 320 240"});
    events.insert(events.end(), keys.begin(), keys.end());
    events.push_back({end, "close"});
    std::stable_sort(events.begin(), events.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string script;
    for (const auto& [t, what] : events) script += std::to_string(t) + " " + what + "\n";
    return script;
}

double distance(double n0, double e0, double a0, double n1, double e1, double a1) {
    return std::sqrt((n1 - n0) * (n1 - n0) + (e1 - e0) * (e1 - e0) + (a1 - a0) * (a1 - a0));
}

// One missile of the short-range site, as the trace saw it.
struct sam_flight {
    long launched = 0, ended = 0;   // the first and the last tick it is in the world
    double site_range = 0.0;        // from the site to the ownship at the launch
    double end_distance = 0.0;      // from the missile to the ownship at its last tick
    bool met_the_ownship() const { return end_distance < INTERCEPT_DISTANCE; }
};

// The site's missiles from a trace whose first slot is the site's and the rest the weapons'.
std::vector<sam_flight> sam_flights(const std::vector<trace_line>& t) {
    std::vector<sam_flight> out;
    std::vector<int> current(WEAPON_SLOTS_COUNT + 1, -1);
    for (const trace_line& line : t) {
        for (size_t k = 1; k < line.slots.size(); ++k) {
            const slot_line& s = line.slots[k];
            const bool flying = s.cls == ENTITY_MISSILE && s.state == 1 && s.vm == SA8_MISSILE_MODEL;
            if (!flying) {
                current[k] = -1;
                continue;
            }
            if (current[k] < 0) {
                current[k] = static_cast<int>(out.size());
                const slot_line& site = line.slots[0];
                out.push_back({line.tick, line.tick,
                               distance(site.north, site.east, site.altitude, line.north, line.east, line.altitude)});
            }
            sam_flight& m = out[static_cast<size_t>(current[k])];
            m.ended = line.tick;
            m.end_distance = distance(s.north, s.east, s.altitude, line.north, line.east, line.altitude);
        }
    }
    return out;
}

// A picture of the generated game as the picture store decodes it.
struct game_picture {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    explicit game_picture(const char* name) { px = generated_picture(name, &w, &h); }
    // Whether the columns from `first`, `width` wide, stand with their top-left corner at (x, y):
    // every ink pixel there (key colour 0).
    bool shown_at(const screen_dump& d, int first, int width, int x, int y) const {
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < width; ++c) {
                const uint8_t ink = px[static_cast<size_t>(r * w + first + c)];
                if (ink != 0 && d.at(x + c, y + r) != ink) return false;
            }
        return true;
    }
};

struct scope_reading {
    bool lamp = false, symbol_ahead = false;
};

scope_reading read_scope(const screen_dump& d) {
    static const game_picture lamp("cd:cockpit\\msl_lch.bmp"), symbols("cd:cockpit\\gr8rwr.bmp");
    scope_reading r;
    r.lamp = lamp.w > 0 && lamp.shown_at(d, 0, lamp.w, LAMP_X, LAMP_Y);
    const int first = SYMBOL_GLYPH * SYMBOL_WIDTH;
    r.symbol_ahead = symbols.w >= first + SYMBOL_WIDTH &&
                     (symbols.shown_at(d, first, SYMBOL_WIDTH, AHEAD_X, OUTER_AHEAD_Y) ||
                      symbols.shown_at(d, first, SYMBOL_WIDTH, AHEAD_X, INNER_AHEAD_Y));
    return r;
}

struct lone_site_flight {
    std::vector<trace_line> trace;
    std::vector<sam_flight> missiles;
    std::map<long, scope_reading> scope;   // by the trace tick its dump was due at
};

lone_site_flight fly_lone_site(const std::string& game, const std::string& script, const std::string& dumps,
                               const std::string& trace) {
    lone_site_flight f;
    std::filesystem::create_directories(dumps);
    const program_run r = fly_copy(game, script,
                                   {{"TORVANE_TRACE", trace},
                                    {"TORVANE_TRACE_SLOTS", std::to_string(LONE_SITE) + "," + WEAPON_SLOTS},
                                    {"TORVANE_DUMP_DIR", dumps}});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    f.trace = read_trace(trace, WEAPON_SLOTS_COUNT + 1);
    f.missiles = sam_flights(f.trace);
    for (const auto& e : std::filesystem::directory_iterator(dumps)) {
        const std::string stem = e.path().stem().string();
        if (stem.size() < 2 || stem[0] != 'd') continue;
        const screen_dump d = read_screen_dump(e.path().string());
        EXPECT_TRUE(d.ok) << stem;
        if (d.ok) f.scope[FLIGHT_START_TICK + std::stol(stem.substr(1))] = read_scope(d);
    }
    return f;
}

// The ownship's line of the trace at or after a tick.
const trace_line* line_at(const std::vector<trace_line>& t, long tick) {
    for (const trace_line& l : t)
        if (l.tick >= tick) return &l;
    return nullptr;
}

}  // namespace

TEST(SiteWarning, TheShortRangeSitesMissilesShowFromLaunchToEndAtEverySkill) {
    struct skill_case {
        uint8_t skill;
        size_t meeting;   // missiles that home on until they meet the ownship, at least
    };
    // 70000 ft south and 8000 ft above the site, the ownship closes on it and passes over: the
    // site fires as soon as the ownship comes within its missiles' reach, beyond 25500 ft.
    const skill_case cases[] = {{0, 2}, {1, 2}, {2, 5}};
    for (const skill_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "threat skill " << int(c.skill));
        temp_dir dir;
        const std::string game = copy_game_dir(dir);
        prepare_lone_site(game, c.skill, 70000.0, 8000.0);
        const lone_site_flight f = fly_lone_site(game, dumping_flight(15000), dir.file("dumps"), dir.file("trace.txt"));
        ASSERT_FALSE(f.trace.empty());
        ASSERT_GT(f.scope.size(), 100u);
        EXPECT_EQ(f.trace.back().entity_state, 1) << "the ownship flies on";
        size_t meeting = 0;
        bool beyond_receiver_range = false;
        for (const sam_flight& m : f.missiles) {
            if (!m.met_the_ownship()) continue;   // a missile that stopped homing may go unannounced
            ++meeting;
            beyond_receiver_range = beyond_receiver_range || m.site_range > SA8_RECEIVER_RANGE;
        }
        EXPECT_GE(meeting, c.meeting);
        EXPECT_TRUE(beyond_receiver_range) << "a missile fired from beyond the receiver's range for the site's kind";
        int lit = 0;
        for (const auto& [tick, scope] : f.scope) {
            bool homing = false, flying = false;
            for (const sam_flight& m : f.missiles) {
                homing = homing || (m.met_the_ownship() && tick >= m.launched + LATENCY && tick <= m.ended);
                flying = flying || (tick >= m.launched && tick <= m.ended + LATENCY);
            }
            const trace_line* own = line_at(f.trace, tick);
            ASSERT_NE(own, nullptr);
            if (homing) {
                ++lit;
                EXPECT_TRUE(scope.lamp) << "tick " << tick << ": a missile homes on the ownship, the launch lamp dark";
                // Ahead of the ownship the site's symbol stands at the top of a ring.
                if (LONE_NORTH - own->north > 9000.0) {
                    EXPECT_TRUE(scope.symbol_ahead) << "tick " << tick << ": the site's symbol is missing";
                }
            } else if (!flying) {
                EXPECT_FALSE(scope.lamp) << "tick " << tick << ": no missile flies, the launch lamp lit";
            }
        }
        EXPECT_GT(lit, 10);
    }
}

TEST(SiteWarning, ASiteBombedWhileItsMissilesFlyLeavesThemFalling) {
    // At threat skill 2, 17640 ft south of the site and 15000 ft above it, the ownship drops a
    // 2000 lb bomb at once and flies on over the site; the site fires a salvo of three as the
    // bomb falls, and the bomb lands on the site while the salvo's missiles climb.
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    prepare_lone_site(game, 2, 17640.0, 15000.0, [](settings_block_record& s) {
        s.loadout_changed = 1;
        for (store_station_entry& e : s.loadout_block) e = {};
        s.loadout_block[0] = {STORE_MK_84, 1};
    });
    set_vulnerability(game, MK84_FACTOR, 10.0f);
    const std::string script = dumping_flight(8000, {{150, "key 4"}, {800, "key ENTER"}});
    const lone_site_flight f = fly_lone_site(game, script, dir.file("dumps"), dir.file("trace.txt"));
    ASSERT_FALSE(f.trace.empty());
    long destroyed = -1;
    for (const trace_line& l : f.trace)
        if (l.slots[0].state != 1) {
            destroyed = l.tick;
            break;
        }
    ASSERT_GT(destroyed, 0) << "the bomb destroys the site";
    std::vector<const sam_flight*> in_flight;
    for (const sam_flight& m : f.missiles)
        if (m.launched + LATENCY <= destroyed && m.ended > destroyed) in_flight.push_back(&m);
    ASSERT_FALSE(in_flight.empty()) << "a missile of the site's flies when it is destroyed";
    // Nothing guides them any more: none homes on to meet the ownship.
    for (const sam_flight* m : in_flight) {
        SCOPED_TRACE(testing::Message() << "the missile launched at tick " << m->launched);
        EXPECT_FALSE(m->met_the_ownship()) << "it ended " << m->end_distance << " ft from the ownship";
        EXPECT_GT(m->ended, destroyed + 1000) << "it flies on, ballistic";
    }
    // While the site stood and guided them, over the ownship's pass above it too, the launch
    // lamp was lit; once it is gone nothing is announced.
    int lit = 0;
    for (const auto& [tick, scope] : f.scope) {
        bool homing = false;
        for (const sam_flight& m : f.missiles)
            homing = homing || (tick >= m.launched + LATENCY && tick <= std::min(m.ended, destroyed));
        if (homing) {
            ++lit;
            EXPECT_TRUE(scope.lamp) << "tick " << tick << ": the site guides a missile, the launch lamp dark";
        } else if (tick >= destroyed + LATENCY) {
            EXPECT_FALSE(scope.lamp) << "tick " << tick << ": the site is gone, the launch lamp lit";
        }
    }
    EXPECT_GT(lit, 5);
}
