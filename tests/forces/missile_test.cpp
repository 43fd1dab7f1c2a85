// Missiles in a small world: launch and its messages, the list's limit, flares, the sites'
// guidance end, the states a flight ends in with their reports, and the flyout prediction.
#include "weapons_world.h"

#include "ownship/os.h"

#include <cmath>
#include <functional>
#include <vector>

namespace {

// Entity ids used throughout: a fighter at 5, and surface sites at 30 and 31.
constexpr int FIGHTER = 5;
constexpr int SITE = 30;

// newest reads the last list entry, where each launch appends. rec maps a missile entity through
// msl_index_table to its record.
struct MissileWorld : weapons_world_fixture {
    int32_t newest() const { return msl_list.entity[msl_list.count - 1]; }
    msl_record& rec(int32_t m) { return msl_records[msl_index_table[m]]; }
    // Flies until the missile ends (at most `seconds`); the flight time it ended at.
    void fly_until_ended(int32_t m, float seconds, float dt = 0.05f) {
        for (float t = 0.0f; t < seconds && !rec(m).ended; t += dt) {
            frame(dt);
            move_entities(dt);
        }
    }
    // Counts code-2 shot reports to SKP whose second 32-bit word is m, so a test can show a
    // missile is reported exactly once.
    int reports_for(int32_t m) {
        int n = 0;
        for (const auto& msg : messages_to(MODULE_SKP, 2))
            if (msg.i32(1) == m) ++n;
        return n;
    }
};

// Entity 170 is taken, so 169 is the highest free slot. The missile gets side 1, state 1, model
// 201 and motor phase 2, and its range starts near the 20000 ft to the fighter.
TEST_F(MissileWorld, LaunchTakesTheHighestFreeSlotAndTellsEveryone) {
    add_aircraft(FIGHTER, 20000.0, 0.0, 10000.0f, -600.0f, 0.0f);
    world_tables.entity_class[170] = ENTITY_STATIC_OBJECT;
    launch(2, 0, FIGHTER, 0, 3);
    ASSERT_EQ(msl_list.count, 1);
    const int32_t m = newest();
    EXPECT_EQ(m, 169);
    EXPECT_EQ(world_tables.entity_class[m], ENTITY_MISSILE);
    EXPECT_EQ(world_tables.entity_vm_id[m], 201);
    EXPECT_EQ(world_tables.entity_side[m], 1);
    EXPECT_EQ(world_tables.entity_state[m], 1);
    EXPECT_EQ(msl_motor_phase_table[m], 2);
    EXPECT_EQ(rec(m).kind, 2);
    EXPECT_EQ(rec(m).target, FIGHTER);
    EXPECT_EQ(rec(m).guidance_state, MSL_GUIDED);
    EXPECT_NEAR(rec(m).range, 20000.0f, 1.0f);

    // SKP code 1 carries launcher, target and missile. VO code 50 carries missile, launcher and
    // the launch's last argument 3. AO gets one code 50.
    auto skp = messages_to(MODULE_SKP, 1);
    ASSERT_EQ(skp.size(), 1u);
    EXPECT_EQ(skp[0].i32(0), 0);
    EXPECT_EQ(skp[0].i32(1), FIGHTER);
    EXPECT_EQ(skp[0].i32(2), m);
    auto vo = messages_to(MODULE_VO, 50);
    ASSERT_EQ(vo.size(), 1u);
    EXPECT_EQ(vo[0].i32(0), m);
    EXPECT_EQ(vo[0].i32(1), 0);
    EXPECT_EQ(vo[0].i32(2), 3);
    EXPECT_EQ(messages_to(MODULE_AO, 50).size(), 1u);

    // The guided bomb is a bomb in the world and sounds like a release.
    launch(7, 0, -1, 1);
    // Kind 7 becomes a bomb entity with motor phase 0, and AO gets code 52 instead of 50.
    EXPECT_EQ(world_tables.entity_class[newest()], ENTITY_BOMB);
    EXPECT_EQ(msl_motor_phase_table[newest()], 0);
    EXPECT_EQ(messages_to(MODULE_AO, 52).size(), 1u);
}

// The launcher's roll plus 0.785398 is wrapped into half a turn either way. For example, 3.0 +
// 0.785 = 3.785 is past pi and comes back as 3.785 − 2π = −2.498, and an infinite roll gives 0.
TEST_F(MissileWorld, ARackedRollOfAnySizeComesOutWithinHalfATurn) {
    constexpr float PI = 3.14159265f;
    const struct {
        const char* name;
        float launcher_roll;
        float roll;   // NAN: anything within half a turn
    } cases[] = {
        {"wings level, left rack", 0.0f, 0.785398f},
        {"past half a turn", 3.0f, 3.0f + 0.785398f - 2.0f * PI},
        {"a roll no flight reaches, from a damaged save", 1.0e30f, NAN},
        {"an infinite roll", INFINITY, 0.0f},
    };
    for (const auto& c : cases) {
        // There is no SetUp between cases: the missiles pile up, and newest picks the one just
        // launched.
        world_tables.entity_attitude[0][2] = c.launcher_roll;
        launch(2, 0, -1, 0);
        const float roll = world_tables.entity_attitude[newest()][2];
        // For a roll of 1e30, only this bound is checked.
        EXPECT_LE(std::fabs(roll), PI) << c.name;
        if (!std::isnan(c.roll)) {
            EXPECT_NEAR(roll, c.roll, 1e-5f) << c.name;
        }
    }
}

// Nine launches fill nine of ten entries; the tenth fits and the eleventh is dropped without an
// SKP code-1 message.
TEST_F(MissileWorld, TheEleventhMissileIsNotLaunched) {
    for (int i = 0; i < 9; ++i) launch(1, 0, -1, 1);
    ASSERT_EQ(msl_list.count, 9);
    launch(1, 0, -1, 1);
    EXPECT_EQ(msl_list.count, 10);
    launch(1, 0, -1, 1);
    EXPECT_EQ(msl_list.count, 10);
    EXPECT_EQ(messages_to(MODULE_SKP, 1).size(), 10u);
}

// All are refused: kinds 0 and 11, launchers and targets outside 0 to 170 (target -1 means none),
// and launcher 20, which this world never added.
TEST_F(MissileWorld, BadLaunchesAreDropped) {
    const struct {
        const char* name;
        uint8_t kind;
        int32_t launcher, target;
    } cases[] = {{"kind 0", 0, 0, -1},          {"kind 11", 11, 0, -1},      {"launcher 171", 1, 171, -1},
                 {"launcher -1", 1, -1, -1},    {"target 171", 1, 0, 171},  {"target -2", 1, 0, -2},
                 {"dead launcher", 1, 20, -1}};
    for (const auto& c : cases) {
        launch(c.kind, c.launcher, c.target, 1);
        EXPECT_EQ(msl_list.count, 0) << c.name;
    }
}

// Without a target the missile takes target 0 but reports -1 to SKP, and both states start at no
// solution.
TEST_F(MissileWorld, ALaunchWithoutTargetFallsBallisticallyAtTargetZero) {
    place_ownship(0.0, 0.0, 600.0f, 600.0f, 0.0f);
    launch(1, 0, -1, MSL_LAUNCH_NO_TARGET);
    const int32_t m = newest();
    EXPECT_EQ(rec(m).target, 0);
    EXPECT_EQ(rec(m).guidance_state, MSL_NO_SOLUTION);
    EXPECT_EQ(rec(m).end_state, MSL_NO_SOLUTION);
    EXPECT_EQ(messages_to(MODULE_SKP, 1)[0].i32(1), -1);

    // It falls to the ground at down 0 and makes one report: result 0, cause equal to its
    // no-solution launch state, miss distance 1000000. VO code 51 names no target (-1).
    fly_until_ended(m, 30.0f);
    EXPECT_EQ(rec(m).guidance_state, MSL_GROUND);
    EXPECT_FLOAT_EQ(world_tables.entity_position[m].down, 0.0f);
    auto reports = messages_to(MODULE_SKP, 2);
    ASSERT_EQ(reports.size(), 1u);
    auto r = reports[0].as<ac_shot_result>();
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.weapon_entity, m);
    EXPECT_EQ(r.cause_code, MSL_NO_SOLUTION);
    EXPECT_EQ(r.miss_distance, 1000000.0f);
    auto ends = messages_to(MODULE_VO, 51);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].i32(1), -1);
    // Drawn one more frame at its end point, then gone.
    EXPECT_EQ(world_tables.entity_class[m], ENTITY_MISSILE);
    // The ended missile stays a missile entity for one frame. The next frame frees it and empties
    // the list, and a further frame adds no second report.
    frame(0.05f);
    EXPECT_EQ(world_tables.entity_class[m], ENTITY_FREE);
    EXPECT_EQ(msl_list.count, 0);
    frame(0.05f);
    EXPECT_EQ(reports_for(m), 1);
}

// Statuses 0 to 4 each start their own state in both fields, and 9, outside them, starts no
// solution.
TEST_F(MissileWorld, LaunchStatusesStartTheirStates) {
    const struct {
        uint8_t status;
        uint8_t state;
    } cases[] = {{0, MSL_GUIDED}, {1, MSL_NO_SOLUTION}, {2, MSL_NO_TONE}, {3, MSL_JAMMED}, {4, MSL_SILENT_SITE}, {9, MSL_NO_SOLUTION}};
    // One fighter serves all cases; each launch adds a missile, six in all, under the limit of
    // ten.
    add_aircraft(FIGHTER, 20000.0, 0.0, 10000.0f, 0.0f, 0.0f);
    for (const auto& c : cases) {
        launch(2, 0, FIGHTER, c.status);
        EXPECT_EQ(rec(newest()).guidance_state, c.state) << int(c.status);
        EXPECT_EQ(rec(newest()).end_state, c.state) << int(c.status);
    }
}

// Option 10 is 0, which gives 0.9 below. The closing estimate is range over predicted impact time,
// 12000 / 6 = 2000 ft/s, and time to impact turns positive once a frame has run.
TEST_F(MissileWorld, AnInterceptHitsTheTargetsModuleOnce) {
    settings_block.realism_options[10] = 0;
    add_aircraft(FIGHTER, 12000.0, 0.0, 10000.0f, -600.0f, 0.0f);
    os_public.os_predicted_impact_time = 6.0f;
    launch(2, 0, FIGHTER);
    const int32_t m = newest();
    EXPECT_NEAR(rec(m).closing_estimate, 12000.0f / 6.0f, 1.0f);
    frame(0.05f);
    EXPECT_GT(msl_time_to_impact, 0.0f);
    fly_until_ended(m, 20.0f);
    EXPECT_EQ(rec(m).guidance_state, MSL_INTERCEPT);
    // An intercept sends exactly one hit to MODULE_AC: kind 0, value 0.9, cause intercept, after
    // more than 2 s of flight and within 100 ft. VO code 51 names the target.
    auto hits = messages_to(MODULE_AC, AC_MSG_HIT);
    ASSERT_EQ(hits.size(), 1u);
    auto h = hits[0].as<hit_message>();
    EXPECT_EQ(h.entity_hit, FIGHTER);
    EXPECT_EQ(h.aimed_at, FIGHTER);
    EXPECT_EQ(h.shooter, 0);
    EXPECT_EQ(h.hit_kind, 0);
    EXPECT_EQ(h.weapon_entity, m);
    EXPECT_FLOAT_EQ(h.value, 0.9f);
    EXPECT_EQ(h.cause_code, MSL_INTERCEPT);
    EXPECT_GT(h.flight_time, 2.0f);
    EXPECT_LT(h.miss_distance, 100.0f);
    auto ends = messages_to(MODULE_VO, 51);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].i32(1), FIGHTER);
    // The next frame removes the missile and resets time to impact to -1. A hit makes no SKP
    // report and no second hit.
    frame(0.05f);
    EXPECT_EQ(msl_list.count, 0);
    EXPECT_EQ(msl_time_to_impact, -1.0f);
    EXPECT_EQ(messages_to(MODULE_SKP, 2).size(), 0u);
    EXPECT_EQ(messages_to(MODULE_AC, AC_MSG_HIT).size(), 1u);
}

// Own missiles read option 10: 0 gives 0.9, 2 gives 0.8, and 7 reads as 0. A target of model 77
// with vulnerability[1] 0.5 halves the chance: 0.9 × 0.5 = 0.45.
TEST_F(MissileWorld, KillProbabilityFollowsTheOptionsAndTheVulnerability) {
    const struct {
        const char* name;
        int32_t launcher;
        uint8_t own_option, enemy_option;
        int32_t target_model;
        float probability;
    } cases[] = {
        {"own missile, option 0", 0, 0, 0, 0, 0.9f},
        {"own missile, option 2", 0, 2, 0, 0, 0.8f},
        {"own missile, out-of-range option reads 0", 0, 7, 0, 0, 0.9f},
        {"own missile at a half-vulnerable target", 0, 0, 0, 77, 0.45f},
    };
    for (const auto& c : cases) {
        // SetUp per case starts the world over.
        SetUp();
        // Model 77 is registered at vm_records[3] through vm_index, and only the last case points
        // the fighter at it.
        world_tables.vm_records[3].id = 77;
        world_tables.vm_index[77] = 3;
        world_tables.vm_records[3].vulnerability[1] = 0.5f;
        settings_block.realism_options[10] = c.own_option;
        settings_block.realism_options[15] = c.enemy_option;
        add_aircraft(FIGHTER, 12000.0, 0.0, 10000.0f, -600.0f, 0.0f);
        world_tables.entity_vm_id[FIGHTER] = c.target_model;
        launch(2, c.launcher, FIGHTER);
        fly_until_ended(newest(), 20.0f);
        auto hits = messages_to(MODULE_AC, AC_MSG_HIT);
        ASSERT_EQ(hits.size(), 1u) << c.name;
        EXPECT_FLOAT_EQ(hits[0].as<hit_message>().value, c.probability) << c.name;
    }
}

// The fighter fires kind 4 at the ownship. At load factor 4, a roll rate of 60 either way can
// defeat the missile; a rate of 45, or 90 at load factor 3.5, cannot, so merely reaching either
// limit is not enough.
TEST_F(MissileWorld, AHardBreakAtTheLastMomentMayDefeatAMissileAtTheOwnship) {
    const struct {
        const char* name;
        float load_factor, roll_rate;
        bool may_defeat;
    } cases[] = {
        {"pulling and rolling right", 4.0f, 60.0f, true},
        {"pulling and rolling left", 4.0f, -60.0f, true},
        {"pulling, rolling at the limit", 4.0f, 45.0f, false},
        {"rolling hard at the limit's load", 3.5f, 90.0f, false},
    };
    constexpr int SHOTS = 16;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // -1 marks that no undefeated hit has been seen yet; every later one must match the first.
        float plain = -1.0f;   // the chance of an undefeated hit, the same for every shot
        std::vector<float> lowered;
        for (int i = 0; i < SHOTS; ++i) {
            SetUp();
            // Seeds -1 to -16 give each shot its own draw.
            world_tables.random_seed = -(i + 1);
            add_aircraft(FIGHTER, 12000.0, 0.0, 10000.0f, -600.0f, 0.0f);
            os_public.hud.load_factor = c.load_factor;
            os_public.os_roll_rate = c.roll_rate;
            launch(4, FIGHTER, 0);
            const int32_t m = newest();
            fly_until_ended(m, 20.0f);
            auto hits = messages_to(MODULE_OS, OS_MSG_HIT);
            ASSERT_EQ(hits.size(), 1u) << i;
            const hit_message h = hits[0].as<hit_message>();
            // The hit's cause is the missile's end state, either defeated or intercept.
            EXPECT_EQ(h.cause_code, rec(m).end_state) << i;
            if (h.cause_code == MSL_DEFEATED) {
                lowered.push_back(h.value);
            } else {
                EXPECT_EQ(h.cause_code, MSL_INTERCEPT) << i;
                if (plain < 0.0f) plain = h.value;
                EXPECT_FLOAT_EQ(h.value, plain) << i;
            }
        }
        ASSERT_GT(plain, 0.0f);
        // A draw u above one half defeats the missile and leaves it 1 - u of its chance.
        for (float v : lowered) {
            EXPECT_GT(v, 0.0f);
            EXPECT_LT(v, 0.5f * plain);
        }
        // Of 16 shots, between 3 and 13 are expected to be defeated when a defeat is possible, and
        // none otherwise.
        if (c.may_defeat) {
            EXPECT_GT(lowered.size(), 2u);
            EXPECT_LT(lowered.size(), static_cast<size_t>(SHOTS - 2));
        } else {
            EXPECT_TRUE(lowered.empty());
        }
    }
}

// At 900 ft, kind 1 reaches the fighter in under 2 s, before arming. There is no hit message, only
// one SKP report with cause unarmed intercept.
TEST_F(MissileWorld, AnInterceptBeforeArmingEndsWithAReport) {
    add_aircraft(FIGHTER, 900.0, 0.0, 10000.0f, 0.0f, 0.0f);
    launch(1, 0, FIGHTER);
    const int32_t m = newest();
    fly_until_ended(m, 5.0f);
    EXPECT_EQ(rec(m).guidance_state, MSL_UNARMED_INTERCEPT);
    EXPECT_LT(rec(m).flight_time, 2.0f);
    EXPECT_EQ(messages_to(MODULE_AC, AC_MSG_HIT).size(), 0u);
    EXPECT_EQ(reports_for(m), 1);
    EXPECT_EQ(messages_to(MODULE_SKP, 2)[0].as<ac_shot_result>().cause_code, MSL_UNARMED_INTERCEPT);
}

TEST_F(MissileWorld, FlaresDecoyOnlyInfraredMissilesAtTheReleaserInTheirLastSeconds) {
    // A hostile fighter behind the ownship fires an infrared and a radar missile at it, and a
    // third infrared missile at a wingman.
    add_aircraft(FIGHTER, -6000.0, 0.0, 10000.0f, 600.0f, 0.0f);
    add_aircraft(6, 0.0, 3000.0, 10000.0f, 600.0f, 0.0f, 1);
    launch(1, FIGHTER, 0);
    const int32_t ir = newest();
    launch(2, FIGHTER, 0);
    const int32_t radar = newest();
    launch(1, FIGHTER, 6);
    const int32_t other = newest();
    const int32_t ownship = 0;
    // One frame and move, then a first flare while the time to go is still long; it decoys
    // nothing.
    frame(0.05f);
    move_entities(0.05f);
    post(MODULE_MSL, MSL_MSG_FLARE, &ownship, sizeof ownship);
    EXPECT_EQ(rec(ir).guidance_state, MSL_GUIDED) << "too early: the time to go is long";
    // Frames run until time to go drops under 4 s, or until 20 s of flight have passed.
    while (!(rec(ir).time_to_go < 4.0f) && rec(ir).flight_time < 20.0f) {
        frame(0.05f);
        move_entities(0.05f);
    }
    ASSERT_LT(rec(ir).time_to_go, 4.0f);
    // The ownship's position at the second flare, where the decoy point is expected.
    const entity_position_record at = world_tables.entity_position[0];
    // By now VO has had two code-53 posts. Only the infrared missile aimed at entity 0 is decoyed;
    // the radar missile and the infrared one at entity 6 are not.
    post(MODULE_MSL, MSL_MSG_FLARE, &ownship, sizeof ownship);
    EXPECT_EQ(messages_to(MODULE_VO, 53).size(), 2u);
    EXPECT_EQ(rec(ir).guidance_state, MSL_DECOYED);
    EXPECT_EQ(rec(ir).decoy_north, at.north);
    EXPECT_EQ(rec(radar).guidance_state, MSL_GUIDED);
    EXPECT_NE(rec(other).guidance_state, MSL_DECOYED);

    // The decoyed missile flies into the flare, far from the ownship: a hit worth nothing.
    fly_until_ended(ir, 10.0f);
    bool found = false;
    // Every OS code-100 message is scanned for the decoyed missile's hit: cause decoyed, value at
    // most 0.5, aimed at 0.
    for (const auto& msg : messages_to(MODULE_OS, 100)) {
        auto h = msg.as<hit_message>();
        if (h.weapon_entity != ir) continue;
        found = true;
        EXPECT_EQ(h.cause_code, MSL_DECOYED);
        EXPECT_LE(h.value, 0.5f);
        EXPECT_EQ(h.aimed_at, 0);
    }
    EXPECT_TRUE(found);
}

// Guidance end for site 30 sets site stopped on both of its missiles: the guided kind 8 and the
// kind 9 launched with status 1. Site 31's missile keeps guiding.
TEST_F(MissileWorld, ASitesGuidanceEndTurnsEveryOneOfItsMissiles) {
    add_surface(SITE, ENTITY_SITE_FIRST, 40000.0, 0.0);
    add_surface(SITE + 1, ENTITY_SITE_FIRST, 40000.0, 5000.0);
    launch(8, SITE, 0);
    const int32_t guided = newest();
    launch(9, SITE, 0, 1);
    const int32_t ballistic = newest();
    launch(8, SITE + 1, 0);
    const int32_t other = newest();
    frame(0.05f);
    const int32_t site = SITE;
    post(MODULE_MSL, MSL_MSG_GUIDANCE_END, &site, sizeof site);
    EXPECT_EQ(rec(guided).guidance_state, MSL_SITE_STOPPED);
    EXPECT_EQ(rec(guided).end_state, MSL_SITE_STOPPED);
    EXPECT_EQ(rec(ballistic).guidance_state, MSL_SITE_STOPPED);
    EXPECT_EQ(rec(other).guidance_state, MSL_GUIDED);
}

// After 20 frames every shot still guides. Destroying site 30 (state 0) sets lost support in both
// fields on its kinds 8 and 9, while its kind 10 and site 31's kind 9 keep guiding.
TEST_F(MissileWorld, ASitesRadarMissilesFallWhenTheSiteIsDestroyed) {
    // Two sites 20000 ft north of the ownship, which flies east across their fire.
    place_ownship(0.0, 0.0, 10000.0f, 0.0f, 600.0f);
    add_surface(SITE, ENTITY_SITE_FIRST + 1, 20000.0, 0.0);
    add_surface(SITE + 1, ENTITY_SITE_FIRST + 1, 20000.0, 3000.0);
    struct shot {
        const char* name;
        uint8_t kind;
        int32_t site;
        uint8_t state;   // after the site's destruction
        int32_t m = -1;
    };
    shot shots[] = {
        {"the long-range radar missile", 8, SITE, MSL_LOST_SUPPORT},
        {"the short-range radar missile", 9, SITE, MSL_LOST_SUPPORT},
        {"the infrared missile, which guides itself", 10, SITE, MSL_GUIDED},
        {"the other site's radar missile", 9, SITE + 1, MSL_GUIDED},
    };
    for (shot& s : shots) {
        launch(s.kind, s.site, 0);
        s.m = newest();
    }
    for (int i = 0; i < 20; ++i) {
        frame(0.05f);
        move_entities(0.05f);
    }
    for (const shot& s : shots) EXPECT_EQ(rec(s.m).guidance_state, MSL_GUIDED) << s.name;
    world_tables.entity_state[SITE] = 0;
    frame(0.05f);
    move_entities(0.05f);
    for (const shot& s : shots) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(rec(s.m).guidance_state, s.state);
        EXPECT_EQ(rec(s.m).end_state, s.state);
    }
    // The fallen site's missile flies on ballistic, keeping its heading; the other site's turns
    // after the ownship.
    const int32_t falling = shots[1].m, homing = shots[3].m;
    const float falling_heading = world_tables.entity_attitude[falling][0];
    const float homing_heading = world_tables.entity_attitude[homing][0];
    for (int i = 0; i < 20; ++i) {
        frame(0.05f);
        move_entities(0.05f);
    }
    EXPECT_EQ(rec(falling).guidance_state, MSL_LOST_SUPPORT);
    EXPECT_NEAR(world_tables.entity_attitude[falling][0], falling_heading, 1e-5f);
    EXPECT_GT(std::fabs(world_tables.entity_attitude[homing][0] - homing_heading), 0.01f);
    EXPECT_EQ(reports_for(falling), 0) << "losing its site is no miss to report";
}

// The launch radar mode is stored with the missile. Going from 2 to 4 or from 3 to 2 loses
// support, as does staying in 1; going from 2 to 5, or from 5 to 4 or 3, keeps guidance.
TEST_F(MissileWorld, AnOwnAim120LosesSupportWhenTheRadarLeavesItsLaunchMode) {
    const struct {
        uint8_t launch_mode, later_mode;
        uint8_t state;
    } cases[] = {{2, 4, MSL_LOST_SUPPORT}, {2, 5, MSL_GUIDED}, {5, 4, MSL_GUIDED}, {5, 3, MSL_GUIDED},
                 {3, 2, MSL_LOST_SUPPORT}, {1, 1, MSL_LOST_SUPPORT}};
    for (const auto& c : cases) {
        // SetUp per case, so each check is on a single missile.
        SetUp();
        add_aircraft(FIGHTER, 150000.0, 0.0, 10000.0f, 600.0f, 0.0f);
        os_public.radar.radar_mode = c.launch_mode;
        os_public.radar.contact_count = 1;
        os_public.radar.contacts[0].entity = FIGHTER;
        launch(2, 0, FIGHTER);
        const int32_t m = newest();
        EXPECT_EQ(rec(m).launch_radar_mode, c.launch_mode);
        os_public.radar.radar_mode = c.later_mode;
        frame(0.05f);
        EXPECT_EQ(rec(m).guidance_state, c.state) << int(c.launch_mode) << " then " << int(c.later_mode);
    }
    // A target that leaves the contact list leaves the missile on its own.
    os_public.radar.radar_mode = 5;
    os_public.radar.contact_count = 0;
    frame(0.05f);
    EXPECT_EQ(rec(newest()).guidance_state, MSL_LOST_SUPPORT);
    EXPECT_EQ(rec(newest()).end_state, MSL_LOST_SUPPORT);
}

// A predicted impact time of -1 gives a closing estimate of -1 at launch and a time to impact of
// -1 after a frame.
TEST_F(MissileWorld, TheTimeToImpactIsMinusOneWithoutAnEstimate) {
    add_aircraft(FIGHTER, 30000.0, 0.0, 10000.0f, -600.0f, 0.0f);
    os_public.os_predicted_impact_time = -1.0f;
    launch(2, 0, FIGHTER);
    frame(0.05f);
    EXPECT_EQ(msl_time_to_impact, -1.0f);
    EXPECT_EQ(rec(newest()).closing_estimate, -1.0f);
}

// Remove and guidance end for -1, the fighter id 5, 171 and 100000 change nothing, nor does remove
// on entity 0, which is no missile. Removing the missile itself empties the list and frees the
// entity at once, without the extra frame a finished flight gets.
TEST_F(MissileWorld, RemovalAndGuidanceEndForUnlistedEntitiesDoNothing) {
    launch(1, 0, -1, 1);
    const int32_t m = newest();
    for (int32_t e : {-1, 0, 5, 171, 100000}) post(MODULE_MSL, MSL_MSG_REMOVE, &e, sizeof e);
    for (int32_t e : {-1, 5, 171, 100000}) post(MODULE_MSL, MSL_MSG_GUIDANCE_END, &e, sizeof e);
    EXPECT_EQ(msl_list.count, 1);
    EXPECT_EQ(rec(m).guidance_state, MSL_NO_SOLUTION);
    post(MODULE_MSL, MSL_MSG_REMOVE, &m, sizeof m);
    EXPECT_EQ(msl_list.count, 0);
    EXPECT_EQ(world_tables.entity_class[m], ENTITY_FREE);
}

TEST_F(MissileWorld, ASiteMissileLeavesAt300FeetASecondTowardItsTarget) {
    // The site stands on the ground at the origin; the fighter is 30000 ft north, 40000 ft east
    // and 10000 ft up, 50990 ft away: the missile leaves along that line, whatever its kind.
    const double r = std::sqrt(30000.0 * 30000.0 + 40000.0 * 40000.0 + 10000.0 * 10000.0);
    const struct {
        const char* name;
        uint8_t kind;
        double north, east;   // of the target
        float altitude;
        float vel[3];
    } cases[] = {
        {"kind 8", 8, 30000.0, 40000.0, 10000.0f,
         {float(300.0 * 30000.0 / r), float(300.0 * 40000.0 / r), float(-300.0 * 10000.0 / r)}},
        {"kind 9", 9, 30000.0, 40000.0, 10000.0f,
         {float(300.0 * 30000.0 / r), float(300.0 * 40000.0 / r), float(-300.0 * 10000.0 / r)}},
        {"kind 10", 10, 30000.0, 40000.0, 10000.0f,
         {float(300.0 * 30000.0 / r), float(300.0 * 40000.0 / r), float(-300.0 * 10000.0 / r)}},
        {"kind 8 straight up", 8, 0.0, 0.0, 5000.0f, {0.0f, 0.0f, -300.0f}},
        // A target within a foot of the site gives no line: the site's own (zero) velocity.
        {"kind 8 at the site itself", 8, 0.5, 0.0, 0.0f, {0.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        SetUp();
        add_surface(SITE, ENTITY_SITE_FIRST, 0.0, 0.0);
        // A site roll of 0.3 lets the last check tell whether the launch keeps the site's roll.
        world_tables.entity_attitude[SITE][2] = 0.3f;
        add_aircraft(FIGHTER, c.north, c.east, c.altitude, -600.0f, 0.0f);
        launch(c.kind, SITE, FIGHTER, 0, -1);
        ASSERT_EQ(msl_list.count, 1) << c.name;
        const int32_t m = newest();
        const float* v = world_tables.entity_velocity[m];
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], c.vel[i], 0.01f) << c.name << " axis " << i;
        // Aimed straight at where the target is, and a site's missile is not racked.
        if (c.altitude > 0.0f) {
            EXPECT_NEAR(rec(m).aim_north, c.north, 0.5) << c.name;
            EXPECT_NEAR(rec(m).aim_east, c.east, 0.5) << c.name;
            EXPECT_NEAR(rec(m).aim_down, -c.altitude, 0.5f) << c.name;
        }
        EXPECT_FLOAT_EQ(world_tables.entity_attitude[m][2], 0.3f) << c.name;
    }
}

// With the ownship as target, kinds 1, 3 and 4 leave at exactly the fighter's 500 north and 200
// east.
TEST_F(MissileWorld, AnAircraftsMissileLeavesWithItsLaunchersVelocity) {
    // The same line from a fighter: kinds 1 to 7 keep the launcher's velocity, not 300 ft/s.
    add_aircraft(FIGHTER, 0.0, 0.0, 10000.0f, 500.0f, 200.0f);
    place_ownship(30000.0, 40000.0, 20000.0f, 600.0f, 0.0f);
    for (uint8_t kind : {1, 3, 4}) {
        launch(kind, FIGHTER, 0);
        const float* v = world_tables.entity_velocity[newest()];
        EXPECT_FLOAT_EQ(v[0], 500.0f) << int(kind);
        EXPECT_FLOAT_EQ(v[1], 200.0f) << int(kind);
        EXPECT_FLOAT_EQ(v[2], 0.0f) << int(kind);
    }
}

TEST_F(MissileWorld, AGuidedBombGlidesOnlyWhenReleasedInsideItsWindow) {
    // The ownship releases at 10000 ft, 600 ft/s north: a fall of sqrt(2 x 10000 / 32.174) =
    // 24.93 s carries it 14959 ft. The target must lie 0.5 to 1.5 of that ahead along the flight
    // path (7480 to 22438 ft), and the drift across the line to it within a fifth of it.
    const struct {
        const char* name;
        double north, east;
        uint8_t status;
        uint8_t state;
    } cases[] = {
        {"on the nose at the travel", 14959.0, 0.0, MSL_LAUNCH_GUIDED, MSL_GUIDED},
        {"short of half the travel", 7300.0, 0.0, MSL_LAUNCH_GUIDED, MSL_NO_SOLUTION},
        {"past half the travel", 7700.0, 0.0, MSL_LAUNCH_GUIDED, MSL_GUIDED},
        {"within one and a half", 22200.0, 0.0, MSL_LAUNCH_GUIDED, MSL_GUIDED},
        {"beyond one and a half", 22700.0, 0.0, MSL_LAUNCH_GUIDED, MSL_NO_SOLUTION},
        {"aside, drifting 1982 ft of 2965", 14959.0, 2000.0, MSL_LAUNCH_GUIDED, MSL_GUIDED},
        {"aside, drifting 3408 ft of 2913", 14959.0, 3500.0, MSL_LAUNCH_GUIDED, MSL_NO_SOLUTION},
        {"aside on the left", 14959.0, -3500.0, MSL_LAUNCH_GUIDED, MSL_NO_SOLUTION},
        {"behind", -14959.0, 0.0, MSL_LAUNCH_GUIDED, MSL_NO_SOLUTION},
        {"inside, but released without a solution", 14959.0, 0.0, MSL_LAUNCH_NO_TARGET, MSL_NO_SOLUTION},
    };
    // SetUp per case; a static target is placed at the given spot and the ownship releases kind 7
    // at it.
    for (const auto& c : cases) {
        SetUp();
        add_surface(SITE, ENTITY_STATIC_OBJECT, c.north, c.east);
        launch(7, 0, SITE, c.status, 8);
        const int32_t m = newest();
        // Outside the window the state falls to no solution, both in the record and in the list's
        // copy, while end_state in the check below follows only the launch status.
        EXPECT_EQ(rec(m).guidance_state, c.state) << c.name;
        EXPECT_EQ(msl_list.guidance_state[msl_list.count - 1], c.state) << c.name;
        // Outside the window the bomb only falls: the launch state is not kept for the report.
        EXPECT_EQ(rec(m).end_state, c.status == MSL_LAUNCH_GUIDED ? MSL_GUIDED : MSL_NO_SOLUTION) << c.name;
    }
}

// A target 14959 ft ahead lies inside the window and is hit; one 25000 ft ahead is beyond 22438,
// so the bomb only falls.
TEST_F(MissileWorld, AGuidedBombInsideItsWindowHitsOutsideItFallsAndIsReported) {
    const struct {
        const char* name;
        double north;
        bool hits;
    } cases[] = {{"inside", 14959.0, true}, {"outside", 25000.0, false}};
    for (const auto& c : cases) {
        SetUp();
        add_surface(SITE, ENTITY_STATIC_OBJECT, c.north, 0.0);
        launch(7, 0, SITE, MSL_LAUNCH_GUIDED, 8);
        const int32_t m = newest();
        fly_until_ended(m, 60.0f);
        ASSERT_EQ(rec(m).ended, 1) << c.name;
        // A hit on a surface target goes to MODULE_SE as code 1.
        auto hits = messages_to(MODULE_SE, 1);
        auto reports = messages_to(MODULE_SKP, 2);
        if (c.hits) {
            EXPECT_EQ(rec(m).guidance_state, MSL_INTERCEPT) << c.name;
            ASSERT_EQ(hits.size(), 1u) << c.name;
            const hit_message h = hits[0].as<hit_message>();
            EXPECT_EQ(h.entity_hit, SITE) << c.name;
            EXPECT_EQ(h.hit_kind, 2) << c.name;   // the guided bomb's value kind
            EXPECT_EQ(h.weapon_entity, m) << c.name;
            // A hit makes no shot report.
            EXPECT_EQ(reports.size(), 0u) << c.name;
        } else {
            EXPECT_EQ(rec(m).guidance_state, MSL_GROUND) << c.name;
            EXPECT_FLOAT_EQ(world_tables.entity_position[m].down, 0.0f) << c.name;
            EXPECT_TRUE(hits.empty()) << c.name;
            // The fall still makes its shot-log entry, as a bomb's that reached the ground.
            ASSERT_EQ(reports.size(), 1u) << c.name;
            const ac_shot_result r = reports[0].as<ac_shot_result>();
            EXPECT_EQ(r.result, 2) << c.name;
            EXPECT_EQ(r.weapon_entity, m) << c.name;
            EXPECT_EQ(r.cause_code, MSL_GROUND) << c.name;
            EXPECT_LT(r.miss_distance, 1000000.0f) << c.name;
        }
    }
}

// predict gathers the five outputs of msl_predict_flyout into a zeroed struct.
struct FlyoutWorld : MissileWorld {
    struct result {
        double north, east;
        float down, end_time, impact_time;
    };
    result predict(int32_t target, int kind) {
        result r{};
        msl_predict_flyout(target, kind, &r.north, &r.east, &r.down, &r.end_time, &r.impact_time);
        return r;
    }
};

// Each case must make the prediction return impact time -1 while its end time stays positive.
TEST_F(FlyoutWorld, ThePartsCasesPredictNoHit) {
    const struct {
        const char* name;
        double north, east;
        int kind;
    } cases[] = {
        {"outside the seeker cone", 0.0, 20000.0, 1},
        {"inside the arming time", 1500.0, 0.0, 1},
        {"far beyond reach", 300000.0, 0.0, 1},
    };
    for (const auto& c : cases) {
        SetUp();
        add_aircraft(FIGHTER, c.north, c.east, 10000.0f, 0.0f, 0.0f);
        result r = predict(FIGHTER, c.kind);
        EXPECT_EQ(r.impact_time, -1.0f) << c.name;
        EXPECT_GT(r.end_time, 0.0f) << c.name;
    }
}

// The lambda steps a bare record, entity -1, from the ownship's position at 600 ft/s north against
// a still target 10000 ft up. Steps are 0.067 s during boost and 0.333 s after, until the state
// leaves guided or 10000 steps pass.
TEST_F(FlyoutWorld, TheStateEachCaseEndsIn) {
    // The step the prediction makes, repeated by hand on a record of the same start.
    auto end_state = [&](double north, double east, int kind) {
        msl_record r{};
        r.entity = -1;
        r.target = FIGHTER;
        r.type = kind;
        entity_position_record missile = world_tables.entity_position[0];
        entity_position_record target = {north, east, -10000.0f};
        float v[3] = {600.0f, 0.0f, 0.0f};
        const float still[3] = {0.0f, 0.0f, 0.0f};
        r.range = static_cast<float>(std::hypot(north, east));
        r.aim_north = r.range;
        r.aim_down = -10000.0f;
        float h = 0, p = 0, roll = 0, lead = 0;
        uint8_t phase = 1;
        for (int n = 0; n < 10000 && r.guidance_state == MSL_GUIDED; ++n)
            msl_step_flight(missile, target, v, still, &h, &p, &roll, r,
                            r.flight_time < msl_type_table[static_cast<size_t>(kind)].boost_end ? 0.067f : 0.333f, &phase, &lead);
        return r.guidance_state;
    };
    // 20000 ft abeam leaves the seeker cone, 1500 ft ahead is reached before arming, and 300000 ft
    // ahead ends too slow, closing too slowly or timed out.
    EXPECT_EQ(end_state(0.0, 20000.0, 1), MSL_OUTSIDE_CONE);
    EXPECT_EQ(end_state(1500.0, 0.0, 1), MSL_UNARMED_INTERCEPT);
    uint8_t far = end_state(300000.0, 0.0, 1);
    EXPECT_TRUE(far == MSL_TOO_SLOW || far == MSL_CLOSING_TOO_SLOWLY || far == MSL_TIMED_OUT) << int(far);
}

// The prediction of a hit gives an impact time between 5 and 30 s; the second flight carries the
// end point north of the target and the end time past the impact.
TEST_F(FlyoutWorld, AHitGivesItsTimeAndTheReachBeyond) {
    add_aircraft(FIGHTER, 30000.0, 0.0, 10000.0f, -600.0f, 0.0f);
    result r = predict(FIGHTER, 2);
    EXPECT_GT(r.impact_time, 5.0f);
    EXPECT_LT(r.impact_time, 30.0f);
    // The second flight runs on toward a point far beyond the target.
    EXPECT_GT(r.north, 30000.0);
    EXPECT_GT(r.end_time, r.impact_time);
}

// Predictions for every kind, for targets -1 and 171, and for kinds 0 and 11 must leave the world
// and both missile blocks byte for byte as they were. The world copy is retaken after reseeding,
// so it holds seed -1, and the next draw must equal a fresh draw from seed -1.
TEST_F(FlyoutWorld, ThePredictionLeavesTheWorldTheListAndTheRandomStreamAlone) {
    add_aircraft(FIGHTER, 30000.0, 0.0, 10000.0f, -600.0f, 0.0f);
    launch(1, 0, FIGHTER);
    world_tables_record world = world_tables;
    msl_shared_block_record shared = msl_shared_block;
    msl_record_block_record records = msl_record_block;
    random_reset();
    world_tables.random_seed = -1;
    world = world_tables;
    for (int kind = 1; kind <= MSL_NUM_KINDS; ++kind) predict(FIGHTER, kind);
    predict(-1, 1);
    predict(171, 1);
    predict(FIGHTER, 0);
    predict(FIGHTER, 11);
    EXPECT_EQ(std::memcmp(&world, &world_tables, sizeof world), 0);
    EXPECT_EQ(std::memcmp(&shared, &msl_shared_block, sizeof shared), 0);
    EXPECT_EQ(std::memcmp(&records, &msl_record_block, sizeof records), 0);
    float after = random_uniform(&world_tables.random_seed);
    random_reset();
    world_tables.random_seed = -1;
    EXPECT_EQ(after, random_uniform(&world_tables.random_seed));
}

}  // namespace
