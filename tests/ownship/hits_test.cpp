// Hits and collisions: the hull, destruction, the shot report, lethal and hit-zone failures,
// and the bump on the ground.
#include "fixture.h"

#include "ownship/systems.h"
#include "payload_recorder.h"

#include <cmath>
#include <functional>

namespace {

// Entity slot used as the shooter of every built hit, and as its weapon except for gun hits;
// hit_from places it where the hit comes from.
constexpr int32_t WEAPON = 150;

struct hits_fixture : ownship_fixture {
    // Starts a default ownship, sets its body matrix to the identity so body and world axes
    // coincide, and clears the payload log so each case sees only its own messages.
    void SetUp() override {
        ownship_fixture::SetUp();
        install_payload_recorders({MODULE_OS});
        start(own_file_desc{});
        // Level, nose north: body axes are the world's.
        float* B = f().body_matrix;
        // i % 4 == 0 picks indices 0, 4 and 8, the diagonal of a row-major 3x3 matrix.
        for (int i = 0; i < 9; ++i) B[i] = i % 4 == 0 ? 1.0f : 0.0f;
        payload_log().clear();
    }
    // A hit of this kind whose origin lies at azimuth and elevation (degrees) 1000 ft away.
    hit_message hit_from(uint8_t kind, float damage, float azimuth, float elevation, int32_t aimed_at = 0) {
        // Azimuth is measured from north toward east and elevation upward, since down falls by
        // 1000 sin e. Example: azimuth 90 and elevation 20 put the weapon 939.7 ft east and 342 ft
        // above the ownship.
        const double a = azimuth / 57.2958, e = elevation / 57.2958;
        const entity_position_record& own = world_tables.entity_position[0];
        world_tables.entity_position[WEAPON] = {own.north + 1000.0 * std::cos(e) * std::cos(a),
                                                own.east + 1000.0 * std::cos(e) * std::sin(a),
                                                own.down - static_cast<float>(1000.0 * std::sin(e))};
        // The weapon's velocity is cleared so its origin is exactly this point;
        // AMissilesOriginIsWhereItWasFiveSecondsBefore sets a velocity to move the origin back
        // along the track.
        for (float& v : world_tables.entity_velocity[WEAPON]) v = 0.0f;
        hit_message h{};
        h.entity_hit = 0;
        h.aimed_at = aimed_at;
        h.shooter = WEAPON;
        h.hit_kind = kind;
        // Gun hits name entity 2 as their weapon while others name WEAPON; shot reports are
        // checked against WEAPON, and the cases expect gun hits to report nothing.
        h.weapon_entity = kind == 1 ? 2 : WEAPON;
        h.value = damage;
        // cause_code, flight_time and miss_distance are expected to come back unchanged in the
        // shot report; only cause_code is replaced, by 16 or 17, in some cases.
        h.cause_code = 7;
        h.flight_time = 12.5f;
        h.miss_distance = 30.0f;
        return h;
    }
    void deliver(const hit_message& h) {
        // Posting for MSG_NOW and dispatching at the current sim time runs the handler before the
        // caller's checks.
        msg_post(MODULE_OS, OS_MSG_HIT, MSG_NOW, &h, sizeof h);
        msg_dispatch(world_tables.sim_time);
    }
    void collide() {
        msg_post(MODULE_OS, OS_MSG_COLLISION, MSG_NOW, nullptr, 0);
        msg_dispatch(world_tables.sim_time);
    }
    std::vector<int> failed_rows() {
        std::vector<int> rows;
        for (int r = 0; r < FAILURE_ROWS; ++r)
            if (os_internal.failures.failure_table[r].failure_time >= 0.0f) rows.push_back(r);
        return rows;
    }
};

TEST_F(hits_fixture, HitsWearTheHullAndReportTheShot) {
    const struct {
        const char* name;
        std::function<void(hits_fixture&)> run;
        // The hull starts at 1 and every expected value is the product of (1 - damage), with
        // damage capped at 1: two hits of 0.5 give 0.25, one of 0.2 gives 0.8, one of 3 gives 0.
        float hull;
        uint8_t state;
        std::vector<int32_t> causes;   // of the shot reports, in order
        std::vector<uint8_t> result_kinds;
    } cases[] = {
        {"two missile hits of 0.5 with threshold 0.3",
         [](hits_fixture& t) {
             settings_block.realism_options[REALISM_CRASHES] = 1;
             t.deliver(t.hit_from(0, 0.5f, 0.0f, 0.0f));
             t.deliver(t.hit_from(0, 0.5f, 0.0f, 0.0f));
         },
         0.25f, 2, {7, 16}, {0, 0}},
        {"without option 4 the aircraft survives",
         [](hits_fixture& t) {
             t.deliver(t.hit_from(0, 0.5f, 0.0f, 0.0f));
             t.deliver(t.hit_from(0, 0.5f, 0.0f, 0.0f));
         },
         0.25f, 1, {7, 7}, {0, 0}},
        {"a missile at an aircraft already destroyed",
         [](hits_fixture& t) {
             world_tables.entity_state[0] = 2;
             t.deliver(t.hit_from(0, 0.2f, 0.0f, 0.0f));
         },
         0.8f, 2, {17}, {0}},
        {"a gun hit reports nothing and is never 16",
         [](hits_fixture& t) {
             settings_block.realism_options[REALISM_CRASHES] = 1;
             t.deliver(t.hit_from(1, 0.9f, 0.0f, 0.0f));
         },
         0.1f, 2, {}, {}},
        {"a bomb aimed elsewhere reports nothing", [](hits_fixture& t) { t.deliver(t.hit_from(2, 0.5f, 0.0f, 0.0f, 33)); },
         0.5f, 1, {}, {}},
        {"a bomb on the ownship reports as a bomb", [](hits_fixture& t) { t.deliver(t.hit_from(2, 0.5f, 0.0f, 0.0f)); }, 0.5f,
         1, {7}, {2}},
        {"a hit after a crash leaves the wreck gone",
         [](hits_fixture& t) {
             settings_block.realism_options[REALISM_CRASHES] = 1;
             world_tables.entity_state[0] = 0;
             t.deliver(t.hit_from(0, 0.9f, 0.0f, 0.0f));
         },
         0.1f, 0, {17}, {0}},
        {"damage beyond 1 counts as 1", [](hits_fixture& t) { t.deliver(t.hit_from(0, 3.0f, 0.0f, 0.0f)); }, 0.0f, 1, {7}, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.run(*this);
        EXPECT_NEAR(os_public.os_hull, c.hull, 1e-5f);
        EXPECT_EQ(world_tables.entity_state[0], c.state);
        // Every shot report to SKP must echo the hit's weapon, flight time and miss distance; the
        // result kind is 2 only for a bomb on the ownship.
        auto reports = messages_to(MODULE_SKP, 2);
        ASSERT_EQ(reports.size(), c.causes.size());
        for (size_t i = 0; i < reports.size(); ++i) {
            auto r = reports[i].as<ac_shot_result>();
            EXPECT_EQ(r.cause_code, c.causes[i]);
            EXPECT_EQ(r.result, c.result_kinds[i]);
            EXPECT_EQ(r.weapon_entity, WEAPON);
            EXPECT_EQ(r.flight_time, 12.5f);
            EXPECT_EQ(r.miss_distance, 30.0f);
        }
        EXPECT_TRUE(failed_rows().empty()) << "option 5 is clear";
    }
}

TEST_F(hits_fixture, HitZonesFailTheSystemsFacingTheHit) {
    const struct {
        const char* name;
        uint8_t kind;
        float azimuth, elevation;
        std::vector<int> failed;
    } cases[] = {
        {"a missile from behind at 170 degrees", 0, 170.0f, 0.0f, {FAIL_ENG}},
        {"a missile from straight behind: the bounds are strict", 0, 180.0f, 0.0f, {}},
        {"a missile from below the wing", 0, 90.0f, -20.0f, {FAIL_WPN}},
        {"a missile from above the wing", 0, 90.0f, 20.0f, {FAIL_FUL}},
        {"a gun from ahead and above", 1, 15.0f, 60.0f, {FAIL_RDR}},
        {"a bomb from below behind", 2, 160.0f, -60.0f, {FAIL_SPB, FAIL_ENG, FAIL_EXP}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // Option 5 enables hit-zone failures; the cases leave REALISM_CRASHES clear, so even
        // damage 1.0 leaves the state at 1.
        settings_block.realism_options[5] = 1;
        world_tables.sim_time = 100.0f;
        deliver(hit_from(c.kind, 1.0f, c.azimuth, c.elevation, 7));
        EXPECT_EQ(failed_rows(), c.failed);
        for (int r : c.failed) {
            float t = os_internal.failures.failure_table[r].failure_time;
            EXPECT_GE(t, 100.0f);
            // Each failure is scheduled within six seconds of the hit at 100 s.
            EXPECT_LT(t, 106.0f);
        }
        EXPECT_EQ(world_tables.entity_state[0], 1);
    }
}

TEST_F(hits_fixture, AMissilesOriginIsWhereItWasFiveSecondsBefore) {
    settings_block.realism_options[5] = 1;
    // Arriving from straight ahead, but flying north and a little west: five seconds before it
    // was behind and to the right, at an azimuth of about 170 degrees.
    hit_message h = hit_from(0, 1.0f, 0.0f, 0.0f, 7);
    world_tables.entity_velocity[WEAPON][0] = 400.0f;
    world_tables.entity_velocity[WEAPON][1] = -35.0f;
    deliver(h);
    EXPECT_EQ(failed_rows(), std::vector<int>{FAIL_ENG});
}

TEST_F(hits_fixture, ALethalHitFailsTheVitalSystemsAndAboutHalfTheRest) {
    int others = 0;
    const int runs = 40;
    for (int run = 0; run < runs; ++run) {
        SetUp();
        settings_block.realism_options[REALISM_CRASHES] = 1;
        settings_block.realism_options[5] = 1;
        world_tables.sim_time = 50.0f;
        // 0.9 damage leaves a hull of 0.1, under the threshold, so with crashes on the aircraft is
        // destroyed, state 2.
        deliver(hit_from(0, 0.9f, 0.0f, 0.0f));
        ASSERT_EQ(world_tables.entity_state[0], 2);
        for (int r : {FAIL_AP, FAIL_ENG, FAIL_FUL, FAIL_FCS, FAIL_WPN}) {
            float t = os_internal.failures.failure_table[r].failure_time;
            EXPECT_GE(t, 50.0f);
            EXPECT_LT(t, 56.0f);
        }
        EXPECT_EQ(os_internal.engine.os_engine_state, 4);
        EXPECT_LT(os_internal.failures.failure_table[FAIL_ECM].failure_time, 0.0f) << "no pod, no ECM";
        // These nine rows fail at random, and never before 53 s, three seconds after the hit.
        for (int r : {FAIL_SPB, FAIL_EXP, FAIL_LGR, FAIL_GUN, FAIL_IFF, FAIL_ILS, FAIL_OXG, FAIL_RDR, FAIL_RWR}) {
            float t = os_internal.failures.failure_table[r].failure_time;
            if (t < 0.0f) continue;
            ++others;
            EXPECT_GE(t, 53.0f);
            EXPECT_LT(t, 56.0f);
        }
        // Once destroyed, the next hit does not fail everything again.
        f().alive = 2;
        const std::vector<int> before = failed_rows();
        deliver(hit_from(0, 0.1f, 0.0f, 0.0f));
        EXPECT_EQ(failed_rows(), before);
    }
    // 40 runs of nine rows give 360 draws; the count must lie strictly between a quarter, 90, and
    // three quarters, 270.
    EXPECT_GT(others, runs * 9 / 4);
    EXPECT_LT(others, runs * 9 * 3 / 4);
}

TEST_F(hits_fixture, CollisionsCrashOrBump) {
    const struct {
        const char* name;
        uint8_t airborne;
        float speed;
        uint8_t crashes;
        uint8_t state;
        uint32_t cue;
    } cases[] = {
        {"in the air with option 4", 1, 500.0f, 1, 2, AO_MSG_CRASH},
        {"in the air without option 4", 1, 500.0f, 0, 1, AO_MSG_CRASH},
        {"fast on the ground", 0, 40.0f, 1, 2, AO_MSG_CRASH},
        {"a slow bump", 0, 20.0f, 1, 1, 34},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        settings_block.realism_options[REALISM_CRASHES] = c.crashes;
        f().airborne = c.airborne;
        f().true_airspeed = c.speed;
        f().vel_north = c.speed;
        f().vel_east = 0.0f;
        f().vel_down = 0.0f;
        const double north = f().north;
        collide();
        EXPECT_EQ(world_tables.entity_state[0], c.state);
        EXPECT_EQ(messages_to(MODULE_AO, c.cue).size(), 1u);
        // A bump moves the aircraft 25 ft back along its velocity, copies the new position to
        // entity_position, and zeroes its speed and previous velocity.
        if (c.cue == 34) {
            EXPECT_NEAR(f().north, north - 25.0, 1e-3);
            EXPECT_EQ(world_tables.entity_position[0].north, f().north);
            EXPECT_EQ(f().true_airspeed, 0.0f);
            EXPECT_EQ(f().vel_north, 0.0f);
            EXPECT_EQ(f().prev_vel_north, 0.0f);
        }
        EXPECT_TRUE(failed_rows().empty());
    }
}

TEST_F(hits_fixture, ABumpAtRestMovesBackAlongTheNose) {
    f().airborne = 0;
    f().true_airspeed = 0.0f;
    // With cos 0 and sin 1 the nose points east, so the bump moves the aircraft 25 ft west.
    f().cos_heading = 0.0f;   // heading east
    f().sin_heading = 1.0f;
    f().cos_pitch = 1.0f;
    f().sin_pitch = 0.0f;
    const double east = f().east;
    settings_block.realism_options[5] = 1;
    collide();
    EXPECT_NEAR(f().east, east - 25.0, 1e-3);
    // With option 5 set, any failure a bump causes must come from these six rows.
    for (int r : failed_rows())
        EXPECT_TRUE(r == FAIL_AP || r == FAIL_GUN || r == FAIL_FCS || r == FAIL_IFF || r == FAIL_OXG || r == FAIL_RDR) << r;
}

TEST_F(hits_fixture, AHardCollisionNeverRevivesACrashedAircraft) {
    settings_block.realism_options[REALISM_CRASHES] = 1;
    settings_block.realism_options[5] = 1;
    // State 0 and alive 0 mark a crashed aircraft; with both crash and failure options set, a
    // collision must neither change the state nor fail any row.
    world_tables.entity_state[0] = 0;
    f().alive = 0;
    collide();
    EXPECT_EQ(world_tables.entity_state[0], 0);
    EXPECT_TRUE(failed_rows().empty());
}

TEST_F(hits_fixture, BadHitsAreIgnored) {
    hit_message h = hit_from(0, 0.5f, 0.0f, 0.0f);
    for (auto corrupt : std::vector<std::function<void(hit_message&)>>{[](hit_message& m) { m.entity_hit = 171; },
                                                                         [](hit_message& m) { m.hit_kind = 3; },
                                                                         [](hit_message& m) { m.value = NAN; }}) {
        // Each copy of h gets one bad field, so one bad field alone is enough for the hit to be
        // ignored; an accepted 0.5 hit would have dropped the hull to 0.5.
        hit_message bad = h;
        corrupt(bad);
        deliver(bad);
        EXPECT_EQ(os_public.os_hull, 1.0f);
    }
    settings_block.realism_options[5] = 1;
    // With weapon_entity 500 and option 5 set, the hit must fail no row.
    h.weapon_entity = 500;
    deliver(h);   // an origin out of the world fails nothing
    EXPECT_TRUE(failed_rows().empty());
}

}  // namespace
