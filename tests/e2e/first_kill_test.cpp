// The README's walk-throughs of a first kill and of a first bomb's run-in, flown as a new pilot
// flies them: the key each numbered step begins with, in the README's order; what the step says to
// look for on the head-up display and the radar page; the lock, in a mission save made just
// before the launch or the release; and each hit scored from the trace and from the pilot file
// the debrief writes; which aircraft the radar tracks, and when it turns to another; the missiles
// left, counted down only with the STORES realism. Then what the README says of a shot that goes
// wrong: a launch after the radar key alone has a target only while the radar tracks; the shot
// log's "UNREC", "INFLT" and "RDRS" for missiles, "FLARE" for one fired at the ownship, and
// "NOTGT", "GRND" and "MINT" for bombs; and a release with the wings banked past the store's limit
// is refused. The walk-throughs from the runway and under many hands are walk_through_test's.
#include "walk_through.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// ---- The first kill: FURBALL, the missile override, a launch in range.

constexpr long RADAR_ON = 100, OVERRIDE = 200;
constexpr int FIGHTER_SLOTS = 10;

// The installed settings start the radar tracking while it scans, the presets above Training
// searching first. By the launch the radar has turned from the fighter it tracked first to a strike
// fighter, except at the installed settings' RADAR realism, LO, whose scan reaches higher.
struct kill_case {
    difficulty level;
    long in_range;        // a tick at which the target is in range
    const char* target;   // as the shot log names it
};
const kill_case KILL_DIFFICULTIES[] = {{{"installed", std::nullopt}, 2900, "SU27"},
                                       {{"rookie", PRESET_ROOKIE}, 4500, "SU24"}};

struct FirstKill : ::testing::TestWithParam<kill_case> {};

TEST_P(FirstKill, TheReadmesKeysLockAnAim120OnAFighterAndItsKillIsScored) {
    const std::vector<std::string> keys = {"r", "Alt+D", "Enter"};
    ASSERT_EQ(readme_steps("Your first kill"), keys);

    temp_dir dir;
    settings_block_record settings{};
    const std::string game = furball(dir, GetParam().level, &settings);
    // Every model takes the AIM-120 at 1.2: a hit always kills, so the kill scores the hit.
    set_vulnerability(game, AIM_120_FACTOR, 1.2f);
    const bool searches_first = settings.realism_options[REALISM_AVIONICS] != 0;
    const long in_range = GetParam().in_range, launch = in_range + SAVE_TICKS + 40;

    const std::vector<look> looks = {
        {"radar_on", RADAR_ON + 60, {"NAV"}, searches_first ? "RWS" : "TWS"},
        {"override", OVERRIDE + 60, {"MRM", "MSL", "A120"}, "TWS"},
        {"in_range", in_range - 10, {"MRM", "MSL", "A120"}, "TWS"},
    };
    const std::string script = press(RADAR_ON, keys[0]) + press(OVERRIDE, keys[1]) + save_and_continue(in_range) +
                               press(launch, keys[2]) + end_mission(launch + 7500);
    const flown f = fly_script(game, script, looks, FIGHTER_SLOTS);
    ASSERT_EQ(f.run.exit_code, 3) << f.run.out << f.run.err;
    expect_looks(f, looks);

    // Just before the launch: the radar in track-while-scan holds a fighter, its square is on the
    // head-up display and the caret of its range lies inside the launch zone.
    ASSERT_TRUE(f.was_saved);
    const hud_record& h = f.saved.hud;
    EXPECT_EQ(f.saved.radar.radar_mode, RADAR_TWS);
    const int32_t target = f.saved.os_target_entity;
    ASSERT_GE(target, 1);
    ASSERT_LE(target, FIGHTER_SLOTS);
    EXPECT_EQ(h.hud_mode, HUD_MODE_MRM);
    EXPECT_NE(h.target_box, 0);
    ASSERT_EQ(h.launch_zone_on, 1);
    EXPECT_GE(h.launch_zone_target, h.launch_zone_min);
    EXPECT_LE(h.launch_zone_target, h.launch_zone_max);

    // The missile leaves at the key; the fighter falls after it.
    const weapon_seen missile = first_weapon(f.trace, FIGHTER_SLOTS, AIM_120_MODEL);
    ASSERT_LT(missile.line, f.trace.size()) << "no missile was launched";
    EXPECT_EQ(f.trace[missile.line].tick, FLIGHT_START_TICK + launch + 1);
    const size_t k = static_cast<size_t>(target - 1);
    size_t falling = missile.line;
    while (falling < f.trace.size() && f.trace[falling].slots[k].state != 2) ++falling;
    ASSERT_LT(falling, f.trace.size()) << "the tracked fighter was not destroyed";

    // The debrief counts the shot at that fighter as a kill.
    expect_kill_scored(f, AIM_120_MODEL, target);
    EXPECT_STREQ(debrief_type_name(own_shots(f, AIM_120_MODEL)[0].target_type), GetParam().target);
    EXPECT_EQ(f.pilot.entries[0].result.air_kills, 1);
    EXPECT_EQ(f.pilot.entries[0].result.missile_hits, 1);
}

INSTANTIATE_TEST_SUITE_P(Difficulties, FirstKill, ::testing::ValuesIn(KILL_DIFFICULTIES),
                         [](const auto& info) { return std::string(info.param.level.name); });

// ---- What the radar tracks, and the stores it counts.

// Where a traced slot lies from the ownship: its range (nm) and its elevation above the
// horizon (degrees).
double range_nm(const trace_line& t, const slot_line& s) {
    return std::sqrt(std::pow(s.north - t.north, 2) + std::pow(s.east - t.east, 2) +
                     std::pow(s.altitude - t.altitude, 2)) /
           6076.1;
}
double elevation(const trace_line& t, const slot_line& s) {
    return std::atan2(s.altitude - t.altitude, std::hypot(s.north - t.north, s.east - t.east)) * 180.0 / M_PI;
}

constexpr long SAVES_FROM = 300, SAVE_EVERY = SAVE_TICKS + 160, SAVES = 32;

struct track_case {
    difficulty level;
    double scan_half_height;              // degrees above and below the horizon
    double climbed_out_nm, turned_to_nm;  // the README's figures for FURBALL
};

// FURBALL with the radar on and the missile override taken, saved every two seconds of flight for
// a minute: the radar tracks the nearest aircraft its scan finds, keeps it while every scan finds
// it and, once the fighter it tracks first has climbed out of the scan, tracks the nearest of the
// strike fighters that scan found. The scan is a band about the horizon, deeper with the RADAR
// realism at LO, as the installed settings have it, than at the presets above Training.
struct TheRadarsTrack : ::testing::TestWithParam<track_case> {};

TEST_P(TheRadarsTrack, IsKeptUntilAScanMissesItThenTheNearestFound) {
    const track_case& c = GetParam();
    temp_dir dir;
    settings_block_record settings{};
    const std::string game = furball(dir, c.level, &settings);
    EXPECT_EQ(settings.realism_options[REALISM_AVIONICS] == 0, c.scan_half_height > 5.0) << "LO reaches higher";
    std::string script = press(RADAR_ON, "r") + press(OVERRIDE, "Alt+D");
    for (long k = 0; k < SAVES; ++k) script += save_and_continue(SAVES_FROM + k * SAVE_EVERY);
    const flown f = fly_script(game, script + end_mission(SAVES_FROM + SAVES * SAVE_EVERY), {}, FIGHTER_SLOTS);
    ASSERT_EQ(f.run.exit_code, 3) << f.run.out << f.run.err;
    ASSERT_EQ(f.saves.size(), static_cast<size_t>(SAVES));

    constexpr int SU27 = 107, SU24 = 106;
    constexpr double MARGIN = 0.3;   // degrees the aircraft moves in a scan's time
    int32_t tracked = -1;
    int turns = 0;
    for (size_t k = 0; k < f.saves.size(); ++k) {
        SCOPED_TRACE("save " + std::to_string(k));
        const ownship_public_block& o = f.saves[k];
        const trace_line& t = line_at(f.trace, SAVES_FROM + static_cast<long>(k) * SAVE_EVERY + 120);
        ASSERT_EQ(o.radar.radar_mode, RADAR_TWS);
        std::vector<int32_t> found;
        for (int i = 0; i < std::clamp(o.radar.contact_count, 0, 40); ++i) found.push_back(o.radar.contacts[i].entity);
        const auto listed = [&](int32_t e) { return std::find(found.begin(), found.end(), e) != found.end(); };
        const auto slot = [&](int32_t e) { return t.slots[static_cast<size_t>(e - 1)]; };
        int32_t nearest = -1;
        for (int32_t e : found)
            if (e >= 1 && e <= FIGHTER_SLOTS && (nearest < 0 || range_nm(t, slot(e)) < range_nm(t, slot(nearest))))
                nearest = e;
        for (int32_t e : found) EXPECT_LE(std::fabs(elevation(t, slot(e))), c.scan_half_height + MARGIN) << e;
        const int32_t now = o.os_target_entity;
        ASSERT_GE(now, 1);
        ASSERT_LE(now, FIGHTER_SLOTS);
        EXPECT_TRUE(listed(now));
        if (k == 0) {
            EXPECT_EQ(now, nearest);
            EXPECT_EQ(slot(now).vm, SU27);
            EXPECT_NEAR(range_nm(t, slot(now)), 20.0, 1.0);
        } else if (now != tracked) {
            ++turns;
            const trace_line& before = line_at(f.trace, SAVES_FROM + static_cast<long>(k - 1) * SAVE_EVERY + 120);
            EXPECT_FALSE(listed(tracked)) << "dropped while a scan still found it";
            EXPECT_LT(elevation(before, before.slots[static_cast<size_t>(tracked - 1)]), c.scan_half_height + MARGIN);
            EXPECT_GT(elevation(t, slot(tracked)), c.scan_half_height - MARGIN) << "climbed out of the scan";
            EXPECT_NEAR(range_nm(t, slot(tracked)), c.climbed_out_nm, 1.0);
            EXPECT_EQ(now, nearest);
            EXPECT_EQ(slot(now).vm, SU24);
            EXPECT_NEAR(range_nm(t, slot(now)), c.turned_to_nm, 1.0);
        }
        tracked = now;
    }
    EXPECT_EQ(turns, 1);
}

const track_case TRACK_CASES[] = {{{"installed", std::nullopt}, 9.0, 6.0, 19.0},
                                  {{"rookie", PRESET_ROOKIE}, 4.5, 15.0, 27.0},
                                  {{"experienced", PRESET_EXPERIENCED}, 4.5, 15.0, 27.0}};

INSTANTIATE_TEST_SUITE_P(Difficulties, TheRadarsTrack, ::testing::ValuesIn(TRACK_CASES),
                         [](const auto& info) { return std::string(info.param.level.name); });

// AIM-120s launched at the tracked fighter, then the flight saved: with the STORES realism off, as
// the game is installed, the head-up display still reads all four after six have left; with it on,
// as at Rookie, two leave two.
struct stores_case {
    difficulty level;
    int launches;
    int32_t left;
};

struct TheStoresLeft : ::testing::TestWithParam<stores_case> {};

TEST_P(TheStoresLeft, AreCountedDownOnlyWithTheStoresRealism) {
    const stores_case& c = GetParam();
    temp_dir dir;
    settings_block_record settings{};
    const std::string game = furball(dir, c.level, &settings);
    constexpr int REALISM_STORES = 0;
    EXPECT_EQ(settings.realism_options[REALISM_STORES] != 0, c.left < 4);
    std::string script = press(RADAR_ON, "r") + press(OVERRIDE, "Alt+D");
    constexpr long FIRST_LAUNCH = 1500, LAUNCH_EVERY = 200;
    for (long k = 0; k < c.launches; ++k) script += press(FIRST_LAUNCH + k * LAUNCH_EVERY, "Enter");
    const long after = FIRST_LAUNCH + c.launches * LAUNCH_EVERY;
    const flown f = fly_script(game, script + save_and_continue(after) + end_mission(after + SAVE_TICKS + 100), {}, 0);
    ASSERT_EQ(f.run.exit_code, 3) << f.run.out << f.run.err;
    std::set<size_t> missiles;
    for (const trace_line& t : f.trace)
        for (size_t k = 0; k < t.slots.size(); ++k)
            if (t.slots[k].cls == ENTITY_MISSILE && t.slots[k].vm == AIM_120_MODEL && t.slots[k].side == 1) missiles.insert(k);
    EXPECT_EQ(missiles.size(), static_cast<size_t>(c.launches)) << "every launch left";
    ASSERT_TRUE(f.was_saved);
    EXPECT_EQ(f.saved.hud.store_name, STORE_AIM_120);
    EXPECT_EQ(f.saved.hud.store_count, c.left);
}

INSTANTIATE_TEST_SUITE_P(Difficulties, TheStoresLeft,
                         ::testing::Values(stores_case{{"installed", std::nullopt}, 6, 4},
                                           stores_case{{"rookie", PRESET_ROOKIE}, 2, 2}),
                         [](const auto& info) { return std::string(info.param.level.name); });

// ---- The first bomb: RANGE DAY, the ground map, fixed-target track, a release on the cue.

constexpr long BOMB = 100, GROUND_MAP = 200, TRACK = 2400, BOMB_SAVE = TRACK + 60;
// Coming in along the leg from waypoint 1 to waypoint 2 from this far before waypoint 1 (the
// first target stands 7,500 ft past it), as high above the ground as the README says and faster,
// at 400 knots: the cue and the release do not depend on the speed, and the falls below are pinned at it.
constexpr double RUN_IN = 20000.0;
constexpr float ABOVE_GROUND = 1500.0f, RUN_IN_SPEED = 675.0f, RUN_IN_FUEL = 3000.0f;

// RANGE DAY's ownship in the air on its run-in, `run_in` ft before waypoint 1 and `above_ground`
// ft up, in a game copy flying it at the difficulty.
std::string range_day_run_in(const temp_dir& dir, const difficulty& level, double run_in = RUN_IN,
                             float above_ground = ABOVE_GROUND) {
    const std::string game = game_flying(dir, "train2", [&](settings_block_record& s) { set_difficulty(level, s); });
    // Every model takes the MK-82 ten times over: a bomb on the target always destroys it.
    set_vulnerability(game, MK_82_FACTOR, 10.0f);
    const std::vector<waypoint> route = own_route(game, "train2");
    EXPECT_GE(route.size(), 2u);
    if (route.size() < 2) return game;
    const double leg = std::hypot(route[1].north - route[0].north, route[1].east - route[0].east);
    const double dn = (route[1].north - route[0].north) / leg, de = (route[1].east - route[0].east) / leg;
    const double north = route[0].north - run_in * dn, east = route[0].east - run_in * de;
    float ground_height = 0.0f;
    {
        sample_ground ground;
        ground_height = static_cast<float>(ground.height(north, east));
    }
    start_ownship_flying_at(game, "train2", north, east, ground_height + above_ground,
                            static_cast<float>(std::atan2(de, dn) * 180.0 / M_PI), RUN_IN_SPEED, RUN_IN_FUEL);
    return game;
}

// The walk-through's bombing steps: its keys from the air-to-ground weapon key on, without the
// waypoint step, which only steers (a run-in started on the leg flies it without steering).
std::vector<std::string> bombing_steps() {
    std::vector<std::string> keys = readme_steps("Your first bomb");
    const auto weapon = std::find(keys.begin(), keys.end(), "4");
    keys.erase(keys.begin(), weapon);
    keys.erase(std::remove(keys.begin(), keys.end(), "w"), keys.end());
    return keys;
}

const difficulty BOMB_DIFFICULTIES[] = {{"installed", std::nullopt}, {"rookie", PRESET_ROOKIE}, {"ace", PRESET_ACE}};

struct FirstBomb : ::testing::TestWithParam<difficulty> {};

TEST_P(FirstBomb, TheReadmesKeysTrackARangeTargetAndTheBombReleasedOnTheCueDestroysIt) {
    const std::vector<std::string> keys = {"4", "r", "2", "Enter"};
    ASSERT_EQ(bombing_steps(), keys);

    temp_dir dir;
    const std::string game = range_day_run_in(dir, GetParam());
    const std::vector<look> looks = {
        {"bomb", BOMB + 60, {"CCIP", "MK82"}, ""},
        {"ground_map", GROUND_MAP + 60, {"CCIP", "MK82"}, "GM"},
        {"designated", TRACK - 10, {"CCIP", "00:"}, "GM"},
        {"tracking", TRACK + 40, {"CCIP", "00:"}, "FTT"},
    };
    const std::string run_in =
        press(BOMB, keys[0]) + press(GROUND_MAP, keys[1]) + press(TRACK, keys[2]) + save_and_continue(BOMB_SAVE);

    // The run-in without the release, in a copy of the game copy, gives the moment of the cue.
    const std::string probe_game = game + "_probe";
    std::filesystem::copy(game, probe_game, std::filesystem::copy_options::recursive);
    const flown probe = fly_script(probe_game, run_in + end_mission(6000), looks, SURFACE_SLOTS);
    ASSERT_EQ(probe.run.exit_code, 3) << probe.run.out << probe.run.err;
    expect_looks(probe, looks);
    // After the track key: fixed-target track on a range target, its square on the head-up
    // display, the steering line and the time to the release.
    ASSERT_TRUE(probe.was_saved);
    const int32_t target = probe.saved.os_target_entity;
    EXPECT_EQ(probe.saved.radar.radar_mode, RADAR_FTT);
    ASSERT_GE(target, 1);
    ASSERT_LE(target, SURFACE_SLOTS);
    const hud_record& h = probe.saved.hud;
    EXPECT_EQ(h.hud_mode, HUD_MODE_CCIP);
    EXPECT_EQ(h.ccrp_on, 1);
    EXPECT_NE(h.target_box, 0);
    EXPECT_EQ(h.time_readout_on, 1);
    const long release = release_tick(probe.trace, static_cast<size_t>(target - 1), BOMB_SAVE + SAVE_TICKS);
    ASSERT_GT(release, 0) << "the fall never reached the target";

    // The same flight with the release on the cue: the time reads "00:00" just before it.
    std::vector<look> released = looks;
    released.push_back({"cue", release - 8, {"CCIP", "00:00"}, "FTT"});
    const flown f = fly_script(game, run_in + press(release, keys[3]) + end_mission(6000), released, SURFACE_SLOTS);
    ASSERT_EQ(f.run.exit_code, 3) << f.run.out << f.run.err;
    expect_looks(f, released);

    // The bomb falls onto the target, which is destroyed.
    const weapon_seen bomb = first_weapon(f.trace, SURFACE_SLOTS, MK_82_MODEL);
    ASSERT_LT(bomb.line, f.trace.size()) << "no bomb was released";
    size_t gone = bomb.line;
    while (gone < f.trace.size() && f.trace[gone].slots[bomb.slot].cls == ENTITY_BOMB) ++gone;
    ASSERT_LT(gone, f.trace.size()) << "the bomb never reached the ground";
    const slot_line& last = f.trace[gone - 1].slots[bomb.slot];
    const slot_line& aim = f.trace[bomb.line].slots[static_cast<size_t>(target - 1)];
    EXPECT_LT(std::hypot(last.north - aim.north, last.east - aim.east), 50.0);
    EXPECT_EQ(f.trace[gone].slots[static_cast<size_t>(target - 1)].state, 0) << "the target still stands";

    // The debrief counts the bomb's shot at the tracked target as a hit and a kill.
    expect_kill_scored(f, MK_82_MODEL, target);
    EXPECT_EQ(f.pilot.entries[0].result.bomb_hits, 1);
    EXPECT_EQ(f.pilot.entries[0].result.surface_kills, 1);
}

INSTANTIATE_TEST_SUITE_P(Difficulties, FirstBomb, ::testing::ValuesIn(BOMB_DIFFICULTIES),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- When a shot goes wrong.

// The radar key alone and the AIM-120 chosen with the air-to-air weapon key, as the key card alone
// would have it. As installed (the RADAR realism at LO) the radar tracks while it scans, and the
// missile goes with the fighter it tracks as its target; from ROOKIE on it searches, and the
// missile goes without a target.
struct radar_key_case {
    difficulty level;
    const char* radar_page;
    const char* target;   // as the shot log names it
};

struct AnAim120LaunchedAfterTheRadarKeyAlone : ::testing::TestWithParam<radar_key_case> {};

TEST_P(AnAim120LaunchedAfterTheRadarKeyAlone, HasATargetOnlyWhenTheRadarTracks) {
    const radar_key_case& c = GetParam();
    temp_dir dir;
    const std::string game = furball(dir, c.level);
    const std::vector<look> looks = {{"radar_on", 1500, {"MRM", "A120"}, c.radar_page}};
    const std::string script = press(100, "r") + press(300, "3") + press(350, "3") + press(1600, "Enter") +
                               end_mission(2000);
    const flown f = fly_script(game, script, looks, 0);
    ASSERT_EQ(f.run.exit_code, 3) << f.run.out << f.run.err;
    expect_looks(f, looks);
    ASSERT_LT(first_weapon(f.trace, 0, AIM_120_MODEL).line, f.trace.size()) << "no missile was launched";
    ASSERT_TRUE(f.scored);
    const std::vector<shot_record> shots = own_shots(f, AIM_120_MODEL);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_STREQ(debrief_type_name(shots[0].target_type), c.target);
    EXPECT_EQ(shots[0].target_entity == -1, std::string(c.target) == "NOTGT");
}

INSTANTIATE_TEST_SUITE_P(WhenAShotGoesWrong, AnAim120LaunchedAfterTheRadarKeyAlone,
                         ::testing::Values(radar_key_case{{"installed", std::nullopt}, "TWS", "SU27"},
                                           radar_key_case{{"rookie", PRESET_ROOKIE}, "RWS", "NOTGT"}),
                         [](const auto& info) { return std::string(info.param.level.name); });

// Two AIM-120s six seconds apart at the fighter the radar tracks first, at the installed settings
// (every hit kills): the first kills it and the second reaches it destroyed. A third, launched a
// second before the flight ends, is still on its way.
TEST(WhenAShotGoesWrong, TheShotLogSaysKillUnrecAndInflt) {
    temp_dir dir;
    const std::string game = furball(dir, {"installed", std::nullopt});
    set_vulnerability(game, AIM_120_FACTOR, 1.2f);
    constexpr long END = 9000;
    const std::string script = press(RADAR_ON, "r") + press(OVERRIDE, "Alt+D") + press(2000, "Enter") +
                               press(2600, "Enter") + press(END - 100, "Enter") + end_mission(END);
    const flown f = fly_script(game, script, {}, FIGHTER_SLOTS);
    ASSERT_EQ(f.run.exit_code, 3) << f.run.out << f.run.err;
    ASSERT_TRUE(f.scored);
    const std::vector<shot_record> shots = own_shots(f, AIM_120_MODEL);
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(shots[1].target_entity, shots[0].target_entity);
    EXPECT_STREQ(debrief_type_name(shots[0].target_type), "SU27");
    EXPECT_STREQ(debrief_result_name(shots[0].result), "KILL");
    EXPECT_STREQ(debrief_result_name(shots[1].result), "UNREC");
    EXPECT_STREQ(debrief_result_name(shots[2].result), "INFLT");
    // The second reached the fighter, after the first had destroyed it.
    EXPECT_LT(shots[1].miss_distance, 100.0f);
    EXPECT_GT(shots[1].launch_time + shots[1].time_of_flight, shots[0].launch_time + shots[0].time_of_flight);
    // The third still flies at the end, and its miss, never measured, reads 0; the first's is in feet.
    const auto miss_shown = [](const shot_record& s) {
        const std::string line = shot_line(s);
        return line.substr(line.rfind("^t464") + 5);
    };
    EXPECT_EQ(miss_shown(shots[2]), "0");
    EXPECT_EQ(miss_shown(shots[0]), std::to_string(static_cast<int>(std::lround(shots[0].miss_distance))));
    bool flying = false;
    for (const slot_line& w : f.trace.back().slots)
        flying |= w.cls == ENTITY_MISSILE && w.vm == AIM_120_MODEL && w.side == 1 && w.state == 1;
    EXPECT_TRUE(flying);
}

// At Rookie, an AIM-120 launched at the fighter the radar tracks first, 16 nm off: the fighter
// climbs out of the scan before the missile's own seeker finds it, the radar turns to a strike
// fighter, and the missile falls away unguided, its line logged as it reaches the ground.
TEST(WhenAShotGoesWrong, AnAim120ThatLosesTheRadarsTrackIsLoggedRdrs) {
    temp_dir dir;
    const std::string game = furball(dir, {"rookie", PRESET_ROOKIE});
    constexpr long LAUNCHED = 2000;
    const std::string script =
        press(RADAR_ON, "r") + press(OVERRIDE, "Alt+D") + press(LAUNCHED, "Enter") + end_mission(9000);
    const flown f = fly_script(game, script, {}, FIGHTER_SLOTS);
    ASSERT_EQ(f.run.exit_code, 3) << f.run.out << f.run.err;
    ASSERT_TRUE(f.scored);
    const std::vector<shot_record> shots = own_shots(f, AIM_120_MODEL);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_STREQ(debrief_type_name(shots[0].target_type), "SU27");
    EXPECT_NEAR(shots[0].range / 6076.1f, 16.0f, 1.0f);
    EXPECT_STREQ(debrief_result_name(shots[0].result), "RDRS");
    // The missile's last traced place lies on the ground, at the time its line was logged.
    const weapon_seen missile = first_weapon(f.trace, FIGHTER_SLOTS, AIM_120_MODEL);
    ASSERT_LT(missile.line, f.trace.size());
    size_t last = missile.line;
    while (last + 1 < f.trace.size() && f.trace[last + 1].slots[missile.slot].cls == ENTITY_MISSILE) ++last;
    ASSERT_LT(last + 1, f.trace.size()) << "the missile never came down";
    const slot_line& down = f.trace[last].slots[missile.slot];
    sample_ground ground;
    EXPECT_NEAR(down.altitude, ground.height(down.north, down.east), 100.0);
    EXPECT_NEAR(shots[0].time_of_flight, seconds(f.trace[last], f.trace[missile.line]), 1.0);
}

// How far the radar finds an aircraft of the flight-model class at the RADAR realism, from where a
// traced slot lies and where it moves (the velocity from the passes either side, which may stand
// still in a pause); 0 where the slot did not move.
double radar_reach_ft(const std::vector<trace_line>& t, size_t i, size_t slot, int realism, int fm_class) {
    size_t before = i, after = i;
    while (before > 0 && t[before].slots[slot].north == t[i].slots[slot].north) --before;
    while (after + 1 < t.size() && t[after].slots[slot].north == t[i].slots[slot].north) ++after;
    const double dt = static_cast<double>(t[after].tick - t[before].tick) / 100.0;
    if (before == after || dt <= 0.0) return 0.0;
    const slot_line &a = t[before].slots[slot], &b = t[after].slots[slot], &s = t[i].slots[slot];
    const float rel[3] = {static_cast<float>(s.north - t[i].north), static_cast<float>(s.east - t[i].east),
                          static_cast<float>(t[i].altitude - s.altitude)};
    const float v[3] = {static_cast<float>((b.north - a.north) / dt), static_cast<float>((b.east - a.east) / dt),
                        static_cast<float>(-(b.altitude - a.altitude) / dt)};
    return os_radar_detection_range(rel, v, realism, fm_class, -1);
}

// FURBALL at ACE (the RADAR realism at HI, a scan every 2 s): once the fighter tracked first has
// climbed out of the scan, the radar turns to a strike fighter some 27.5 nm off, flying almost
// straight at the ownship, and the head-up display puts its square on it, the caret of its range
// above the launch bracket. The radar finds a heavy aircraft that far only while it flies within
// 10 degrees of straight at the ownship (or side-on); from any other angle only within about 24 nm.
// Flying on beside the ownship's track, the strike fighter turns more than 10 degrees off it; the
// next scan finds neither it nor any other aircraft, and the track is gone. An AIM-120 launched
// after that scan leaves without a target and is logged "NOTGT". The scan's rule stands, and the
// README says it where it explains "NOTGT".
TEST(WhenAShotGoesWrong, AnAim120LaunchedAfterTheScanThatDroppedTheTrackHasNoTarget) {
    temp_dir dir;
    settings_block_record settings{};
    const std::string game = furball(dir, {"ace", PRESET_ACE}, &settings);
    const int realism = settings.realism_options[REALISM_AVIONICS];
    ASSERT_EQ(realism, 2) << "HI";
    constexpr int HEAVY = 2, SU24 = 106;
    constexpr long TRACKED = 2600, SCAN = 200;
    const std::string tracked = press(RADAR_ON, "r") + press(OVERRIDE, "Alt+D") + save_and_continue(TRACKED);

    // The flight without the launch: where the strike fighter turns more than 10 degrees off.
    const std::string probe_game = game + "_probe";
    std::filesystem::copy(game, probe_game, std::filesystem::copy_options::recursive);
    const flown probe = fly_script(probe_game, tracked + end_mission(5000), {}, FIGHTER_SLOTS);
    ASSERT_EQ(probe.run.exit_code, 3) << probe.run.out << probe.run.err;
    ASSERT_EQ(probe.saves.size(), 1u);
    const int32_t target = probe.saves[0].os_target_entity;
    ASSERT_GE(target, 1);
    ASSERT_LE(target, FIGHTER_SLOTS);
    const size_t k = static_cast<size_t>(target - 1);
    const auto seen = [&](const std::vector<trace_line>& t, size_t i) {
        return range_nm(t[i], t[i].slots[k]) * 6076.1 < radar_reach_ft(t, i, k, realism, HEAVY);
    };
    size_t turned = 0;
    while (turned < probe.trace.size() &&
           (probe.trace[turned].tick < FLIGHT_START_TICK + TRACKED + SAVE_TICKS || seen(probe.trace, turned)))
        ++turned;
    ASSERT_LT(turned, probe.trace.size()) << "the strike fighter stayed in reach";
    EXPECT_NEAR(range_nm(probe.trace[turned], probe.trace[turned].slots[k]), 26.0, 0.5) << "as the README says";
    // Launched after the next scan: the same flight up to the key.
    const long launch = probe.trace[turned].tick - FLIGHT_START_TICK + SCAN + 50;

    const std::vector<look> looks = {{"tracked", TRACKED - 20, {"MRM", "A120"}, "TWS"},
                                     {"launched", launch + 40, {"MRM", "A120"}, "TWS"}};
    const flown f = fly_script(game, tracked + press(launch, "Enter") + save_and_continue(launch + 100) +
                                         end_mission(launch + 6000),
                               looks, FIGHTER_SLOTS);
    ASSERT_EQ(f.run.exit_code, 3) << f.run.out << f.run.err;
    expect_looks(f, looks);
    ASSERT_EQ(f.saves.size(), 2u);

    // Tracked: the strike fighter, its square on the head-up display, beyond the launch bracket's
    // reach; found while it flies at the ownship, beyond the reach of any other angle.
    const ownship_public_block& before = f.saves[0];
    EXPECT_EQ(before.radar.radar_mode, RADAR_TWS);
    EXPECT_EQ(before.os_target_entity, target);
    EXPECT_NE(before.hud.target_box, 0);
    ASSERT_EQ(before.hud.launch_zone_on, 1);
    EXPECT_GT(before.hud.launch_zone_target, before.hud.launch_zone_max) << "the caret above the bracket";
    const size_t at_save = static_cast<size_t>(&line_at(f.trace, TRACKED + 120) - f.trace.data());
    const trace_line& s = f.trace[at_save];
    EXPECT_EQ(s.slots[k].vm, SU24);
    EXPECT_NEAR(range_nm(s, s.slots[k]), 27.5, 0.5);
    EXPECT_TRUE(seen(f.trace, at_save));

    // Launched: more than 10 degrees off, out of the radar's reach; no track, no square.
    const size_t at_launch = static_cast<size_t>(&line_at(f.trace, launch) - f.trace.data());
    EXPECT_FALSE(seen(f.trace, at_launch));
    const ownship_public_block& after = f.saves[1];
    EXPECT_EQ(after.radar.radar_mode, RADAR_TWS);
    EXPECT_EQ(after.os_target_entity, -1);
    EXPECT_EQ(after.hud.target_box, 0);
    EXPECT_EQ(after.radar.contact_count, 0) << "no other aircraft found";

    // The shot log: no target, and "NOTGT" as its result once the missile, unguided, has reached
    // the ground.
    ASSERT_TRUE(f.scored);
    const std::vector<shot_record> shots = own_shots(f, AIM_120_MODEL);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_STREQ(debrief_type_name(shots[0].target_type), "NOTGT");
    EXPECT_STREQ(debrief_result_name(shots[0].result), "NOTGT");

    // The README's figures: a heavy fighter found flying at the ownship out to about 35 nm, from
    // any other angle but side-on within about 24 nm.
    const float ahead[3] = {10000.0f, 0.0f, 0.0f}, coming[3] = {-700.0f, 0.0f, 0.0f}, across[3] = {-400.0f, 500.0f, 0.0f};
    const long nose_on = std::lround(os_radar_detection_range(ahead, coming, realism, HEAVY, -1) / 6076.1);
    const long other = std::lround(os_radar_detection_range(ahead, across, realism, HEAVY, -1) / 6076.1);
    const std::string readme = read_file(std::string(TORVANE_SOURCE_DIR) + "/README.md");
    const size_t section = readme.find("### When a shot goes wrong");
    const size_t bullet = readme.find("- \"NOTGT\" though the square", section);
    ASSERT_NE(bullet, std::string::npos);
    const std::string said = readme.substr(bullet, readme.find("\n- ", bullet) - bullet);
    EXPECT_NE(said.find("about " + std::to_string(nose_on) + " nm"), std::string::npos) << said;
    EXPECT_NE(said.find("about " + std::to_string(other) + " nm"), std::string::npos) << said;
}

// FURBALL at the installed settings, the radar on and a flare dropped every two seconds from the
// half minute on: the missile the fighter ahead fires at the ownship as it passes goes for a flare, and the
// shot log has it with the ownship as its target.
TEST(WhenAShotGoesWrong, AMissileAtTheOwnshipThatAFlareDrewOffIsLoggedFlare) {
    temp_dir dir;
    const std::string game = furball(dir, {"installed", std::nullopt});
    std::string script = press(RADAR_ON, "r");
    for (long t = 3050; t < 11000; t += 200) script += press(t, "f");
    const flown f = fly_script(game, script + end_mission(14000), {}, FIGHTER_SLOTS);
    ASSERT_EQ(f.run.exit_code, 3) << f.run.out << f.run.err;
    ASSERT_TRUE(f.scored);
    std::vector<shot_record> drawn_off;
    for (const shot_record& s : f.pilot.entries[0].shots)
        if (s.launcher_entity != 0 && s.target_entity == 0 && std::string(debrief_result_name(s.result)) == "FLARE")
            drawn_off.push_back(s);
    ASSERT_FALSE(drawn_off.empty());
    EXPECT_EQ(drawn_off[0].damage, 0.0f) << "no harm done";
    EXPECT_NE(shot_line(drawn_off[0]).find("F16*"), std::string::npos) << shot_line(drawn_off[0]);
}

// RANGE DAY's run-in at the installed settings, an MK-82 released at once, level at 675 ft/s:
// from 1,500 ft up it falls some 6,000 ft on, armed, short of the targets by a little less or a
// little more than 15,000 ft; from 300 ft up it lands in about 4 s, unexploded.
struct bomb_case {
    const char* name;
    double run_in;
    float above_ground;
    const char* target;   // as the shot log names them
    const char* result;
};

struct WhenABombGoesWrong : ::testing::TestWithParam<bomb_case> {};

TEST_P(WhenABombGoesWrong, TheShotLogSaysWhatBecameOfIt) {
    const bomb_case& c = GetParam();
    temp_dir dir;
    const std::string game = range_day_run_in(dir, {"installed", std::nullopt}, c.run_in, c.above_ground);
    const flown f = fly_script(game, press(100, "4") + press(200, "Enter") + end_mission(3000), {}, SURFACE_SLOTS);
    ASSERT_EQ(f.run.exit_code, 3) << f.run.out << f.run.err;
    ASSERT_TRUE(f.scored);
    const std::vector<shot_record> shots = own_shots(f, MK_82_MODEL);
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_STREQ(debrief_type_name(shots[0].target_type), c.target);
    EXPECT_STREQ(debrief_result_name(shots[0].result), c.result);
    EXPECT_TRUE(shot_line(shots[0]).ends_with("LRG")) << "missed by more than 9,999 ft, or no target";
    EXPECT_EQ(shots[0].time_of_flight < 5.0f, std::string(c.result) == "MINT") << "armed after 5 s of fall";

    // Where it fell, and how far from there the nearest target stood.
    const weapon_seen bomb = first_weapon(f.trace, SURFACE_SLOTS, MK_82_MODEL);
    ASSERT_LT(bomb.line, f.trace.size()) << "no bomb was released";
    size_t last = bomb.line;
    while (last + 1 < f.trace.size() && f.trace[last + 1].slots[bomb.slot].cls == ENTITY_BOMB) ++last;
    const slot_line& fell = f.trace[last].slots[bomb.slot];
    double nearest = 1.0e9;
    int32_t nearest_slot = -1;
    for (size_t k = 0; k < static_cast<size_t>(SURFACE_SLOTS); ++k) {
        const slot_line& s = f.trace[last].slots[k];
        const double d = std::hypot(s.north - fell.north, s.east - fell.east);
        if (s.cls >= ENTITY_MOVING_UNIT && s.cls <= ENTITY_SITE_LAST && s.state == 1 && d < nearest)
            nearest = d, nearest_slot = static_cast<int32_t>(k + 1);
    }
    constexpr double MK_82_TARGET_REACH = 15000.0;
    const bool named = std::string(c.target) != "NOTGT";
    EXPECT_EQ(nearest < MK_82_TARGET_REACH, named) << nearest << " ft";
    if (named) {
        EXPECT_EQ(shots[0].target_entity, nearest_slot);
    }
}

INSTANTIATE_TEST_SUITE_P(RangeDay, WhenABombGoesWrong,
                         ::testing::Values(bomb_case{"beyond_the_reach", 15300.0, 1500.0f, "NOTGT", "NOTGT"},
                                           bomb_case{"within_the_reach", 13800.0, 1500.0f, "TTGT", "GRND"},
                                           bomb_case{"released_low", RUN_IN, 300.0f, "NOTGT", "MINT"}),
                         [](const auto& info) { return std::string(info.param.name); });

// VALLEY ROAD at 5,800 ft and 480 knots: each of its air-to-ground stores is refused with the
// wings banked past its limit, with the message the README explains, and leaves once they are
// level again.
struct banked_release {
    const char* store;
    int presses;   // of the air-to-ground weapon key
    int model;
};

struct WhenAReleaseIsRefused : ::testing::TestWithParam<banked_release> {};

TEST_P(WhenAReleaseIsRefused, ItLeavesOnceTheWingsAreLevel) {
    const banked_release& c = GetParam();
    temp_dir dir;
    const std::string game = game_flying(dir, "active1");
    const std::vector<waypoint> route = own_route(game, "active1");
    ASSERT_GE(route.size(), 2u);
    constexpr float ALTITUDE = 5800.0f, SPEED = 810.0f, FUEL = 6000.0f;
    start_ownship_flying_at(game, "active1", route[1].north, route[1].east, ALTITUDE, 0.0f, SPEED, FUEL);
    // A second of stick to the left banks the aircraft beyond 60 degrees; as long to the right
    // levels it again.
    constexpr long BANK = 300, REFUSED = 500, LEVEL = 600, RELEASE = 900;
    std::string script;
    for (int k = 0; k < c.presses; ++k) script += press(100 + 50 * k, "4");
    const auto hold = [](long from, const char* key) {
        return std::to_string(from) + " down " + key + "\n" + std::to_string(from + 100) + " up " + key + "\n";
    };
    script += hold(BANK, "KP4") + press(REFUSED, "Enter") + hold(LEVEL, "KP6") + press(RELEASE, "Enter") +
              std::to_string(RELEASE + 300) + " close\n";
    const std::vector<std::string> message = {"WPN SYS MSG:", "INVALID LAUNCH", "> REQ DENIED <"};
    const std::vector<look> looks = {{"refused", REFUSED + 20, {}, "", message}};
    const flown f = fly_script(game, script, looks, 0);
    ASSERT_EQ(f.run.exit_code, 0) << f.run.out << f.run.err;
    expect_looks(f, looks);

    const weapon_seen left = first_weapon(f.trace, 0, c.model);
    ASSERT_LT(left.line, f.trace.size()) << c.store << " never left";
    EXPECT_EQ(f.trace[left.line].tick, FLIGHT_START_TICK + RELEASE + 1) << "it left at the first key";
    for (const trace_line& t : f.trace) {
        if (t.tick == FLIGHT_START_TICK + REFUSED + 1) {
            EXPECT_GT(std::fabs(t.roll), 60.0);
        }
        if (t.tick == FLIGHT_START_TICK + RELEASE + 1) {
            EXPECT_LT(std::fabs(t.roll), 10.0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ValleyRoad, WhenAReleaseIsRefused,
                         ::testing::Values(banked_release{"MK20", 1, MK_20_MODEL},
                                           banked_release{"AGM65", 2, AGM_65_MODEL}),
                         [](const auto& info) { return std::string(info.param.store); });

// ---- The key card's weapon keys.

// The order in which the card's row of a weapon key says it steps round the stores, by the names
// the head-up display gives them: "AIM-9" is "A9", "the gun" "M61", "none" nothing.
std::vector<std::string> card_weapon_order(const std::string& key) {
    const std::string readme = read_file(std::string(TORVANE_SOURCE_DIR) + "/README.md");
    const size_t row = readme.find("\n| `" + key + "`");
    const size_t from = readme.find("in the order ", row);
    const size_t to = readme.find(" (", from);
    std::vector<std::string> order;
    if (row == std::string::npos || from == std::string::npos || to == std::string::npos ||
        readme.find('\n', row + 1) < to)
        return order;
    std::istringstream list(readme.substr(from + 13, to - from - 13));
    std::string item;
    while (std::getline(list, item, ',')) {
        if (!item.empty() && item[0] == ' ') item.erase(0, 1);
        if (item == "the gun") item = "M61";
        if (item == "none") item.clear();
        if (item.rfind("AIM-", 0) == 0) item = "A" + item.substr(4);
        item.erase(std::remove(item.begin(), item.end(), '-'), item.end());
        order.push_back(item);
    }
    return order;
}

// The head-up display's mode for a store named as it names it, in the master mode of the key.
std::string hud_mode_of(const std::string& store, bool air_to_air) {
    if (store.empty()) return "NAV";
    if (store == "A9") return "SRM";
    if (store == "A120") return "MRM";
    if (store == "M61") return air_to_air ? "EEGS" : "STRF";
    if (store == "AGM65" || store == "GBU10") return "EO";
    if (store == "AGM88") return "ARM";
    return "CCIP";
}

// Presses of a weapon key from the flight's start on; what the head-up display reads after each
// follows the card's order over the stores the mission carries. With the radar on in the other
// master mode first, the first press shows the weapon chosen last in this one: none yet.
struct weapon_steps {
    const char* name;
    const char* mission;
    const char* key;
    std::vector<std::string> carried;
    bool radar_first;
};

struct WeaponKeys : ::testing::TestWithParam<weapon_steps> {};

TEST_P(WeaponKeys, StepRoundTheStoresInTheCardsOrder) {
    const weapon_steps& c = GetParam();
    const bool air_to_air = std::string(c.key) == "3";
    std::vector<std::string> cycle;
    for (const std::string& store : card_weapon_order(c.key))
        if (store.empty() || std::find(c.carried.begin(), c.carried.end(), store) != c.carried.end())
            cycle.push_back(store);
    ASSERT_EQ(cycle.size(), c.carried.size() + 1) << "the card's row of " << c.key << " names every store and none";
    std::vector<std::string> shown = c.radar_first ? std::vector<std::string>{""} : std::vector<std::string>{};
    for (size_t i = 0; i <= cycle.size(); ++i) shown.push_back(cycle[i % cycle.size()]);

    temp_dir dir;
    const std::string game = game_flying(dir, c.mission);
    std::string script = c.radar_first ? press(100, "r") : "";
    std::vector<std::string> names;
    for (size_t i = 0; i < shown.size(); ++i) names.push_back("press" + std::to_string(i + 1));
    std::vector<look> looks;
    for (size_t i = 0; i < shown.size(); ++i) {
        const long tick = 300 + 200 * static_cast<long>(i);
        script += press(tick, c.key);
        std::vector<std::string> hud = {hud_mode_of(shown[i], air_to_air)};
        if (!shown[i].empty()) hud.push_back(shown[i]);
        looks.push_back({names[i].c_str(), tick + 100, hud, ""});
    }
    script += std::to_string(300 + 200 * static_cast<long>(shown.size()) + 100) + " close\n";
    const flown f = fly_script(game, script, looks, 0);
    ASSERT_EQ(f.run.exit_code, 0) << f.run.out << f.run.err;
    expect_looks(f, looks);
}

INSTANTIATE_TEST_SUITE_P(
    Missions, WeaponKeys,
    ::testing::Values(weapon_steps{"furball_air_to_air", "instant1", "3", {"A9", "A120", "M61"}, false},
                      weapon_steps{"valley_road_air_to_ground", "active1", "4", {"MK20", "AGM65", "M61"}, false},
                      weapon_steps{"valley_road_radar_first", "active1", "4", {"MK20", "AGM65", "M61"}, true},
                      weapon_steps{"range_day_air_to_ground", "train2", "4", {"MK82", "M61"}, false},
                      weapon_steps{"varn_pass_air_to_ground", "active2", "4", {"MK84", "M61"}, false},
                      weapon_steps{"iron_hammer_air_to_ground", "hammer", "4", {"B61", "M61"}, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
