// System failures: the random check's times and its pick, the damage bytes from the failure
// table, and the immediate effect of each failure that has one.
#include "avionics_fixture.h"

#include "frame/random.h"

#include <functional>
#include <map>

namespace {

// The damage record's systems and the failure table's rows that hold them.
constexpr std::pair<int, int> ROW_OF_SYSTEM[] = {
    {DMG_AP, FAIL_AP},   {DMG_FCS, FAIL_FCS}, {DMG_LGR, FAIL_LGR}, {DMG_SPB, FAIL_SPB}, {DMG_ENG, FAIL_ENG},
    {DMG_FUL, FAIL_FUL}, {DMG_OXG, FAIL_OXG}, {DMG_RDR, FAIL_RDR}, {DMG_WPN, FAIL_WPN}, {DMG_GUN, FAIL_GUN},
    {DMG_ECM, FAIL_ECM}, {DMG_EXP, FAIL_EXP}, {DMG_IFF, FAIL_IFF}, {DMG_ILS, FAIL_ILS}, {DMG_RWR, FAIL_RWR},
};

// The first draws of the shared source after seeding it with -seed, for seeds 1 to n.
struct seeded_draws {
    // The seed as it stands, a value from 1 to 200000; the draws were made from its negative, as
    // the tests later set world_tables.random_seed to -seed.
    int32_t seed;
    float first, second;
};
// Built once on first use and kept for the whole run, so every test that searches it pays for the
// 200000 seedings only once.
const std::vector<seeded_draws>& draws_by_seed() {
    static const std::vector<seeded_draws> draws = [] {
        std::vector<seeded_draws> v;
        for (int32_t s = 1; s <= 200000; ++s) {
            int32_t state = -s;
            // Two draws in order from the same state, so first and second are exactly the first
            // two numbers a fresh -s seeding yields.
            float a = random_uniform(&state);
            float b = random_uniform(&state);
            v.push_back({s, a, b});
        }
        return v;
    }();
    return draws;
}

// Steps only the failure logic at a set clock time, without the rest of the ownship update, so the
// tests see just what the failures change.
struct failures : avionics_fixture {
    void frame(float t) {
        world_tables.sim_time = t;
        os_failures_update();
    }
    int failed_count() {
        int n = 0;
        // Damage bytes are 0 or 1 in these tests, so the sum is the number of failed systems.
        for (uint8_t b : os_public.damage.system) n += b;
        return n;
    }
};

TEST_F(failures, RandomChecksStartAt300SecondsAndCome60Apart) {
    // Runs the same clock once with failures on and once off; start_airborne comes after the
    // option loop begins, so each pass starts from a fresh mission.
    for (uint8_t option : {1, 0}) {
        SCOPED_TRACE(static_cast<int>(option));
        start_airborne();
        settings_block.realism_options[REALISM_FAILURES] = option;
        world_tables.random_seed = -12345;
        std::vector<float> checks;
        float last = os_internal.failures.next_failure_check;
        for (int i = 0; i <= 10000; ++i) {
            // Times go 0, 0.1, ... 1000 s; a check is taken to have run on the frame where
            // next_failure_check changes value.
            frame(i * 0.1f);
            float next = os_internal.failures.next_failure_check;
            if (next != last) checks.push_back(world_tables.sim_time);
            last = next;
        }
        if (option == 0) {
            EXPECT_TRUE(checks.empty());
            continue;
        }
        ASSERT_GE(checks.size(), 11u);
        // The first check falls on the first frame past 300 s: 300.1 s, up to float error in i *
        // 0.1f.
        EXPECT_GT(checks[0], 300.0f);
        EXPECT_LT(checks[0], 300.11f);
        // Steps of 0.1 s make each gap land on a frame edge, so 60.05 ± 0.06 takes gaps from 59.99
        // to 60.11 s.
        for (size_t i = 1; i < checks.size(); ++i) EXPECT_NEAR(checks[i] - checks[i - 1], 60.05f, 0.06f);
    }
}

TEST_F(failures, ARandomPickFailsTheSystemTheDamageRecordNumbers) {
    std::map<int, int32_t> seed_of_system;
    for (const seeded_draws& d : draws_by_seed()) {
        // The first draw times 15 truncated gives an index 0 to 14, e.g. 0.52 gives 7; the test
        // takes it as the damage-record system the pick fails, and a second draw under 0.005 as
        // the one that makes a failure happen.
        int k = static_cast<int>(d.first * 15.0f);
        // Keeps the lowest seed for each index, as the vector runs in seed order.
        if (d.second < 0.005f && !seed_of_system.count(k)) seed_of_system[k] = d.seed;
    }
    // All 15 systems must have a seed among the 200000, or the per-system loop below would use a
    // missing seed of 0.
    ASSERT_EQ(seed_of_system.size(), 15u);
    for (auto [system, row] : ROW_OF_SYSTEM) {
        SCOPED_TRACE(system);
        start_airborne();
        settings_block.realism_options[REALISM_FAILURES] = 1;
        world_tables.random_seed = -seed_of_system[system];
        // 300.5 s is past the first check at 300 s, so this frame runs the check and its draws.
        frame(300.5f);
        EXPECT_FLOAT_EQ(os_internal.failures.failure_table[row].failure_time, 300.5f);
        EXPECT_EQ(failed_count(), 0) << "not in the frame of the draw";
        // The byte shows one frame later, in line with the rule below that a failure shows only
        // once the clock is past its time.
        frame(300.55f);
        EXPECT_EQ(os_public.damage.system[system], 1);
        EXPECT_EQ(failed_count(), 1);
    }
    // A system that has already failed keeps its time.
    start_airborne();
    settings_block.realism_options[REALISM_FAILURES] = 1;
    // A time already in the row before the draw: the row for the gun's seed must keep it.
    os_internal.failures.failure_table[FAIL_GUN].failure_time = 12.0f;
    world_tables.random_seed = -seed_of_system[DMG_GUN];
    frame(300.5f);
    EXPECT_FLOAT_EQ(os_internal.failures.failure_table[FAIL_GUN].failure_time, 12.0f);
}

TEST_F(failures, AFailureShowsOnlyOnceItsTimeHasPassed) {
    start_airborne();
    // Row times are compared against sim_time set by frame, so 14.0 is still not a failure and
    // 14.01 is.
    os_internal.failures.failure_table[FAIL_OXG].failure_time = 14.0f;   // a hit's failure, 4 s ahead
    frame(10.0f);
    EXPECT_EQ(os_public.damage.system[DMG_OXG], 0);
    frame(14.0f);
    EXPECT_EQ(os_public.damage.system[DMG_OXG], 0);
    frame(14.01f);
    EXPECT_EQ(os_public.damage.system[DMG_OXG], 1);
    // The engine recovery gives the row back.
    os_internal.failures.failure_table[FAIL_OXG].failure_time = -1.0f;
    frame(15.0f);
    EXPECT_EQ(os_public.damage.system[DMG_OXG], 0);
}

TEST_F(failures, ImmediateEffects) {
    using check = std::function<void(failures&)>;
    const struct {
        const char* name;
        int row;
        check arrange, expect;
    } cases[] = {
        {"autopilot off", FAIL_AP, [](failures&) { os_public.instrument.autopilot_on = 1; },
         [](failures&) { EXPECT_EQ(os_public.instrument.autopilot_on, 0); }},
        {"jammer off", FAIL_ECM, [](failures&) { os_public.instrument.ecm_on = 1; },
         [](failures&) { EXPECT_EQ(os_public.instrument.ecm_on, 0); }},
        {"a leak starts", FAIL_FUL, [](failures& t) { t.f().fuel_leak = 0.005f; },
         [](failures& t) {
             // Starting from 0.005 lb/s, the test accepts a rate 1.5 to 3.5 lb/s higher.
             EXPECT_GE(t.f().fuel_leak, 1.505f);
             EXPECT_LE(t.f().fuel_leak, 3.505f);
         }},
        {"a leak above 0.01 lb/s gets nothing more", FAIL_FUL, [](failures& t) { t.f().fuel_leak = 0.02f; },
         [](failures& t) { EXPECT_FLOAT_EQ(t.f().fuel_leak, 0.02f); }},
        {"the landing aid leaves ILS steering for the saved mode", FAIL_ILS,
         [](failures&) {
             os_public.hud.hud_mode = 1;
             os_internal.nav.ils_saved_hud_mode = 3;
         },
         [](failures&) { EXPECT_EQ(os_public.hud.hud_mode, 3); }},
        {"in another HUD mode only the byte changes", FAIL_ILS, [](failures&) { os_public.hud.hud_mode = 2; },
         [](failures&) { EXPECT_EQ(os_public.hud.hud_mode, 2); }},
        {"an engine already out is not drawn again", FAIL_ENG, [](failures&) { os_internal.engine.os_engine_state = 1; },
         [](failures&) { EXPECT_EQ(os_internal.engine.os_engine_state, 1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start_airborne();
        c.arrange(*this);
        // A failure time 1 s before the frame, so the one frame at 6 s is past it and applies the
        // effect.
        os_internal.failures.failure_table[c.row].failure_time = 5.0f;
        frame(6.0f);
        c.expect(*this);
    }
}

TEST_F(failures, FlightControlDamageIsDrawnOnce) {
    start_airborne();
    os_public.instrument.autopilot_on = 1;
    os_internal.failures.failure_table[FAIL_FCS].failure_time = 5.0f;
    // A fixed seed makes the damage drawn the same on every run.
    world_tables.random_seed = -77;
    frame(6.0f);
    EXPECT_EQ(os_internal.failures.fcs_damage_drawn, 1);
    EXPECT_EQ(os_public.instrument.autopilot_on, 0);
    const os_fcs_damage& d = os_internal.failures.fcs_damage;
    // One axis is damaged: a bias of 0.1 to 0.7 and two factors away from 1.
    const float biases[] = {d.pitch_bias, d.roll_bias, d.sideslip_bias};
    int damaged = 0;
    for (float b : biases)
        if (b != 0.0f) {
            ++damaged;
            // The damaged axis's bias may have either sign; only its size is held to 0.1 to 0.7.
            EXPECT_GE(std::fabs(b), 0.1f);
            EXPECT_LE(std::fabs(b), 0.7f);
        }
    EXPECT_EQ(damaged, 1);
    // A byte copy of the drawn damage and the seed, to show the next frame changes neither and
    // draws no new numbers.
    os_fcs_damage drawn = d;
    int32_t seed = world_tables.random_seed;
    os_public.instrument.autopilot_on = 1;
    frame(7.0f);
    EXPECT_EQ(std::memcmp(&drawn, &d, sizeof drawn), 0);
    EXPECT_EQ(world_tables.random_seed, seed) << "no further draws";
    // The autopilot is switched back on by hand; a second frame must not turn it off again.
    EXPECT_EQ(os_public.instrument.autopilot_on, 1);
}

TEST_F(failures, EngineStateByTheDraw) {
    const struct {
        float from, to;
        uint8_t state;
    } bands[] = {
        {0.499f, 0.5f, 2}, {0.5f, 0.501f, 1}, {0.899f, 0.9f, 1}, {0.9f, 0.901f, 3},
        {0.949f, 0.95f, 3}, {0.95f, 0.951f, 4}, {0.0f, 0.01f, 2},
    };
    for (const auto& b : bands) {
        SCOPED_TRACE(b.from);
        int32_t seed = 0;
        for (const seeded_draws& d : draws_by_seed())
            if (d.first >= b.from && d.first < b.to) {
                seed = d.seed;
                break;
            }
        ASSERT_NE(seed, 0);
        start_airborne();
        os_internal.failures.failure_table[FAIL_ENG].failure_time = 5.0f;
        world_tables.random_seed = -seed;
        frame(6.0f);
        // E.g. a first draw in [0.9, 0.901) is expected to set state 3, and one in [0.0, 0.01)
        // state 2.
        EXPECT_EQ(os_internal.engine.os_engine_state, b.state);
        frame(7.0f);
        EXPECT_EQ(os_internal.engine.os_engine_state, b.state) << "drawn once";
    }
}

TEST_F(failures, TheWarningReceiverClearsOnce) {
    start_airborne();
    rwr_record& r = os_public.rwr;
    r.threat_present = 1;
    r.primary_outer = 1;
    r.primary_sector = 4;
    r.outer_sectors[4] = {3, 1, 1};
    r.inner_sectors[7] = {2, 0, 1};
    r.launch_light = 1;
    r.test_pattern = 1;
    r.kind1_present = 1;
    r.tone_mode = 2;
    // A pending rebuild time marks the receiver as having run; the clear is expected to set it to
    // -1.
    os_internal.rwr.rwr_next_rebuild = 20.0f;
    os_internal.failures.failure_table[FAIL_RWR].failure_time = 5.0f;
    frame(6.0f);
    // Delivers what the failure posted, so the recorders see the tone-off message.
    msg_dispatch(world_tables.sim_time);
    EXPECT_EQ(r.threat_present, 0);
    EXPECT_EQ(r.primary_outer, 0);
    EXPECT_EQ(r.primary_sector, -1);
    EXPECT_EQ(r.outer_sectors[4].symbol, 0);
    EXPECT_EQ(r.outer_sectors[4].highlight, 0);
    EXPECT_EQ(r.inner_sectors[7].symbol, 0);
    EXPECT_EQ(r.launch_light, 0);
    EXPECT_EQ(r.test_pattern, 0);
    EXPECT_EQ(r.kind1_present, 0);
    // The tone mode is expected to stay as it was.
    EXPECT_EQ(r.tone_mode, 2);
    EXPECT_FLOAT_EQ(os_internal.rwr.rwr_next_rebuild, -1.0f);
    // Three more frames past the failure: exactly one tone-off message in all shows the clear runs
    // once.
    for (float t : {7.0f, 8.0f, 9.0f}) {
        frame(t);
        msg_dispatch(t);
    }
    EXPECT_EQ(count(MODULE_AO, AO_MSG_THREAT_TONE_OFF), 1);
    // A receiver that never ran has nothing to clear.
    start_airborne();
    // rwr_next_rebuild is not set here, unlike above, so the receiver counts as never having run.
    os_internal.failures.failure_table[FAIL_RWR].failure_time = 5.0f;
    r.threat_present = 1;
    frame(6.0f);
    msg_dispatch(6.0f);
    EXPECT_EQ(r.threat_present, 1);
    EXPECT_EQ(count(MODULE_AO, AO_MSG_THREAT_TONE_OFF), 0);
}

TEST_F(failures, WithoutTheOptionHitsStillShow) {
    start_airborne();
    settings_block.realism_options[REALISM_FAILURES] = 0;
    world_tables.random_seed = -3;
    os_internal.failures.failure_table[FAIL_WPN].failure_time = 400.0f;
    // 200 frames from 300 s to 499 s cover three random checks' times and the hit's time at 400 s.
    for (int i = 0; i < 200; ++i) frame(300.0f + i * 1.0f);
    EXPECT_EQ(failed_count(), 1);
    EXPECT_EQ(os_public.damage.system[DMG_WPN], 1);
    // With the option off no random check runs, so the seed is unchanged.
    EXPECT_EQ(world_tables.random_seed, -3) << "no draws at all";
}

TEST_F(failures, TheTableStartsAsTabled) {
    start_airborne();
    // Rows in the table's own order: azimuth min, max, elevation min, max. The weapons' zone
    // runs from -60 up to 0: the other way round it would match no hit at all.
    const float zones[FAILURE_ROWS][4] = {
        {120, 180, -90, -30}, {0, 30, -30, 30},    {120, 150, -30, 30}, {150, 180, -90, 90}, {150, 180, -90, -30},
        {60, 120, 0, 60},     {30, 120, -90, -30}, {30, 60, 30, 90},    {0, 30, -90, -30},   {30, 60, -30, 30},
        {120, 150, 30, 90},   {30, 60, -30, 30},   {0, 30, 30, 90},     {120, 150, 30, 90},  {60, 120, -60, 0}};
    // The table's row numbers, which the zones above are listed in.
    EXPECT_EQ(FAIL_SPB, 0);
    EXPECT_EQ(FAIL_AP, 1);
    EXPECT_EQ(FAIL_WPN, 14);
    const os_failure_state& s = os_internal.failures;
    for (int row = 0; row < FAILURE_ROWS; ++row) {
        SCOPED_TRACE(row);
        EXPECT_FLOAT_EQ(s.failure_table[row].failure_time, -1.0f);
        EXPECT_FLOAT_EQ(s.failure_table[row].hit_factor, 1.0f);
        EXPECT_FLOAT_EQ(s.failure_table[row].hit_azimuth_min, zones[row][0]);
        EXPECT_FLOAT_EQ(s.failure_table[row].hit_azimuth_max, zones[row][1]);
        EXPECT_FLOAT_EQ(s.failure_table[row].hit_elevation_min, zones[row][2]);
        EXPECT_FLOAT_EQ(s.failure_table[row].hit_elevation_max, zones[row][3]);
    }
    // The first random check is expected at 300 s, matching the test of the checks' times.
    EXPECT_FLOAT_EQ(s.next_failure_check, 300.0f);
    EXPECT_EQ(s.fcs_damage_drawn, 0);
    EXPECT_FLOAT_EQ(s.fcs_damage.roll_time_factor, 1.0f);
    EXPECT_FLOAT_EQ(s.fcs_damage.pitch_bias, 0.0f);
}

}  // namespace
