// The flight model at its edges: the deep stall's entry, oscillation, thrust and recovery, the
// flap and speed-brake schedules and lags, the Mach drag rise and the Mach limit, the gear
// overspeed failure and the fuel leak with its wave.
#include "fixture.h"

#include "ownship/systems.h"

#include <algorithm>
#include <cmath>

namespace {

// The same 0.05 s as the fixture's frame_dt and fly's default frame, so one fly(STEP) is one
// frame.
constexpr float STEP = 0.05f;

struct regimes : ownship_fixture {
    // One sub-step's length for the steps called on their own.
    void sub_step(float h = STEP) {
        f().step_dt = h;
        // Functions such as os_fm_alpha, called here without fly, read their step from these two
        // fields.
        f().half_step_dt = h / 2.0f;
    }
    // Climbing steeply and slowly at 30000 ft, where nothing but the stall cue stops a deep stall.
    void start_nose_high() {
        // Flight-model level 2, the only level where the cases below enter the deep stall.
        settings_block.realism_options[REALISM_FLIGHT_MODEL] = 2;
        own_file_desc own;
        own.speed = 300.0f;
        own.altitude = 30000.0f;
        own.pitch = 60.0f;
        start(own);
        // Throttle 1.5 is held through the stall tests that fly frames.
        pilot_control.throttle = 1.5f;
    }
};

TEST_F(regimes, DeepStallEntryNeedsCrossedControlsNoseHighWithTheStallCue) {
    const struct {
        const char* name;
        uint8_t level, cue;
        float pitch, stick_x, stick_y, rudder, beta;
        bool enters;
    } cases[] = {
        {"full aileron", 2, 1, 60, 1.0f, 0, 0, 0.5f, true},
        {"aileron 0.95 is not enough", 2, 1, 60, 0.95f, 0, 0, 0, false},
        {"a pull with half aileron", 2, 1, 60, -0.6f, 0.8f, 0, -0.5f, true},
        {"a pull alone", 2, 1, 60, 0, 1.0f, 0, 0, false},
        {"aileron against rudder", 2, 1, 60, 0.8f, 0, -0.6f, 0, true},
        {"a push with rudder", 2, 1, 60, 0, -0.8f, 0.6f, 0, true},
        {"at 50 degrees of pitch", 2, 1, 50, 1.0f, 0, 0, 0, false},
        {"at 75 degrees of pitch", 2, 1, 75, 1.0f, 0, 0, 0, false},
        {"without the stall cue", 2, 0, 60, 1.0f, 0, 0, 0, false},
        {"at flight-model level 1", 1, 1, 60, 1.0f, 0, 0, 0, false},
    };
    // One start for all cases; each case rewrites the fields it depends on instead of starting
    // again.
    start(own_file_desc{});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings_block.realism_options[REALISM_FLIGHT_MODEL] = c.level;
        os_flight_state& s = f();
        s.deep_stall = 0;
        // Non-zero oscillation state before the call, so an entry is seen to reset it all to zero.
        s.alpha_osc = 3.0f;
        s.beta_osc = -2.0f;
        s.recovery_count = 4;
        s.recovery_phase = 0;
        s.alpha_osc_rising = 1;
        s.alpha = 5.0f;
        s.alpha_rate = 0.0f;
        s.pitch = c.pitch;
        s.beta = c.beta;
        os_public.os_stall_warning = c.cue;
        pilot_control.stick_x = c.stick_x;
        pilot_control.stick_y = c.stick_y;
        pilot_control.rudder = c.rudder;
        sub_step();
        os_fm_alpha();
        // Aileron 1.0 enters and 0.95 does not; pitch 60 enters while 50 and 75 do not; no cue or
        // level 1 stops it.
        EXPECT_EQ(s.deep_stall, c.enters ? 1 : 0);
        if (c.enters) {
            EXPECT_EQ(s.alpha_osc, 0.0f);
            EXPECT_EQ(s.beta_osc, 0.0f);
            EXPECT_EQ(s.recovery_count, 0);
            EXPECT_EQ(s.recovery_phase, 1);
            EXPECT_EQ(s.alpha_osc_rising, 0);
            // The sideslip swing starts rising for a sideslip of 0 or more: 0.5 gives 1, -0.5
            // gives 0.
            EXPECT_EQ(s.beta_osc_rising, c.beta >= 0.0f ? 1 : 0);
        }
    }
}

// Crossed controls in the nose-high stall: from the next frame on the angle of attack and the
// sideslip swing between their bounds, the readouts show 32 degrees and the engine gives a
// fifth of its thrust.
TEST_F(regimes, TheDeepStallSwingsAtHalfAuthorityOnAFifthOfTheThrust) {
    start_nose_high();
    pilot_control.stick_x = 1.0f;
    // Four frames of full aileron, nose high at low speed, to get into the stall.
    fly(0.2f);
    ASSERT_EQ(f().deep_stall, 1);
    pilot_control.stick_x = 0.0f;
    // Aileron centred and a steady 0.4 pull, which the recovery does not count as rocking.
    pilot_control.stick_y = 0.4f;
    float alpha_low = 0.0f, alpha_high = 0.0f, beta_low = 0.0f, beta_high = 0.0f;
    // At most 240 frames, 12 s, and only while the stall lasts.
    for (int i = 0; i < 240 && f().deep_stall; ++i) {
        const float osc = f().alpha_osc;
        const uint8_t rising = f().alpha_osc_rising;
        fly(STEP);
        const os_flight_state& s = f();
        ASSERT_EQ(s.deep_stall, 1) << "nobody rocks the stick";
        alpha_low = std::min(alpha_low, s.alpha_osc);
        alpha_high = std::max(alpha_high, s.alpha_osc);
        beta_low = std::min(beta_low, s.beta_osc);
        beta_high = std::max(beta_high, s.beta_osc);
        // Each frame moves the swing by 15 degrees a second times 0.05 s: 0.75 degrees, up or
        // down.
        EXPECT_NEAR(std::fabs(s.alpha_osc - osc), 15.0f * STEP, 1e-4f);
        if (rising == s.alpha_osc_rising) {
            // While the direction flag holds, the step is +0.75 when rising and -0.75 when
            // falling.
            EXPECT_NEAR(s.alpha_osc - osc, (rising ? 15.0f : -15.0f) * STEP, 1e-4f);
        }
        // Half the stick's authority below the corner speed, the swing on top.
        ASSERT_LT(s.equivalent_airspeed, s.corner_speed - 20.0f);
        // The 0.4 pull gives 25 × 0.4 = 10 degrees, halved to 5, plus the 1 g angle and the swing,
        // held to -10 to 40.
        EXPECT_NEAR(s.alpha_cmd, std::clamp(25.0f * 0.4f * 0.5f + s.alpha_1g + s.alpha_osc, -10.0f, 40.0f), 1e-3f);
        EXPECT_EQ(s.alpha_shown, 32.0f);
        EXPECT_EQ(s.alpha_freq, 2.5f);
        const float sigma = s.density_ratio;
        const float p = s.engine_power;
        ASSERT_GT(p, 1.0f);
        ASSERT_LT(p, 2.0f);
        // E.g. power 1.5: 250 + 16250 × 0.5 = 8375, a fifth 1675, then scaled by density ratio and
        // divided by 1 - 0.346 Mach.
        EXPECT_NEAR(s.thrust, 0.2f * (250.0f + 16250.0f * (p - 1.0f)) * sigma / (1.0f - 0.346f * s.mach), 0.5f);
        EXPECT_EQ(os_public.instrument.stall_lamp, 1);
    }
    // From 0 down past -9, up past 36, each swing 15 degrees a second; the sideslip within 7.5.
    EXPECT_LT(alpha_low, -9.0f);
    // The turn comes one step past the bound at most: down to -9.75 degrees, up to 36.75.
    EXPECT_GE(alpha_low, -9.0f - 15.0f * STEP);
    EXPECT_GT(alpha_high, 36.0f);
    EXPECT_LE(alpha_high, 36.0f + 15.0f * STEP);
    EXPECT_LT(beta_low, -7.5f);
    EXPECT_GT(beta_high, 7.5f);
    // The sideslip swings 5 degrees a second, so it overshoots 7.5 by at most 0.25.
    EXPECT_LE(std::max(-beta_low, beta_high), 7.5f + 5.0f * STEP);
}

TEST_F(regimes, DeepStallRollsTowardWingsLevelAtHalfTheRollRate) {
    start_nose_high();
    os_flight_state& s = f();
    s.beta = s.beta_rate = 0.0f;
    s.path_bank = 30.0f;
    s.roll_cmd = 1.0f;
    sub_step();
    os_fm_alpha();
    // Out of the stall, a full roll command with no sideslip gives the whole maximum rate.
    const float normal = s.roll_rate_cmd;
    EXPECT_FLOAT_EQ(normal, s.max_roll_rate);
    s.deep_stall = 1;
    os_fm_alpha();
    // E.g. a maximum of 200 degrees a second gives 0.5 × 200 - 3 = 97.
    EXPECT_FLOAT_EQ(s.roll_rate_cmd, 0.5f * s.max_roll_rate - 3.0f);
}

// Each counted input must come in step with the swing, a pull then a push; the stall ends
// with more than five of them once the speed exceeds one and a half times the stall speed,
// or at the first wheel contact.
TEST_F(regimes, DeepStallRecoveryCountsInputsInStepAndEnds) {
    start_nose_high();
    const struct {
        const char* name;
        uint8_t phase;
        float alpha, alpha_rate, stick_y;
        int32_t count;
        // 1.6 means 1.6 times the stall speed os_fm_alpha worked out from the weight.
        float speed_factor;   // the equivalent airspeed in stall speeds
        int wheels;
        int32_t want_count;
        uint8_t want_phase, want_stall;
    } cases[] = {
        {"a pull on the rise counts", 1, 25, 5, 0.8f, 0, 1.0f, 0, 1, 0, 1},
        {"a pull below 20 degrees does not", 1, 19, 5, 0.8f, 0, 1.0f, 0, 0, 1, 1},
        {"a pull on the fall does not", 1, 25, -5, 0.8f, 0, 1.0f, 0, 0, 1, 1},
        {"a push when a pull is due does not", 1, 25, -5, -0.8f, 0, 1.0f, 0, 0, 1, 1},
        {"a push on the fall counts", 0, 10, -5, -0.8f, 3, 1.0f, 0, 4, 1, 1},
        {"a pull when a push is due does not", 0, 25, 5, 0.8f, 3, 1.0f, 0, 3, 0, 1},
        {"five inputs at speed are not enough", 0, 10, 5, 0.0f, 5, 1.6f, 0, 5, 0, 1},
        {"the sixth at speed ends it", 0, 10, -5, -0.8f, 5, 1.6f, 0, 6, 1, 0},
        {"six inputs too slow", 0, 10, 5, 0.0f, 6, 1.4f, 0, 6, 0, 1},
        {"a wheel on the ground ends it", 1, 10, 5, 0.0f, 0, 1.0f, 1, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        os_flight_state& s = f();
        s.deep_stall = 1;
        s.recovery_phase = c.phase;
        s.recovery_count = c.count;
        s.alpha = c.alpha;
        s.alpha_rate = c.alpha_rate;
        s.wheels_in_contact = c.wheels;
        os_public.os_stall_warning = 0;
        pilot_control = {};
        pilot_control.stick_y = c.stick_y;
        sub_step();
        os_fm_alpha();   // sets the stall speed from the weight
        // The first call may have changed these, so the case's values are put back before the call
        // that is tested.
        s.deep_stall = 1;
        s.recovery_phase = c.phase;
        s.recovery_count = c.count;
        // The stall speed is known only after the first call, so the speed is set from it here.
        s.equivalent_airspeed = c.speed_factor * s.stall_speed;
        os_fm_alpha();
        // Phase 1 wants a pull above 20 degrees with the nose rising, phase 0 a push with it
        // falling; a counted input flips the phase.
        EXPECT_EQ(s.recovery_count, c.want_count);
        EXPECT_EQ(s.recovery_phase, c.want_phase);
        EXPECT_EQ(s.deep_stall, c.want_stall);
    }
    // Puts the wheel contact of the last case back to none.
    f().wheels_in_contact = 0;
}

// A pilot who pulls while the nose rises and pushes while it falls flies out of it.
TEST_F(regimes, RockingTheStickInStepFliesOutOfTheDeepStall) {
    start_nose_high();
    pilot_control.stick_x = 1.0f;
    fly(0.2f);
    ASSERT_EQ(f().deep_stall, 1);
    pilot_control = {};
    pilot_control.throttle = 1.5f;
    float seconds = 0.0f;
    // 120 s is 2400 frames at the most.
    while (f().deep_stall && seconds < 120.0f) {
        const os_flight_state& s = f();
        // Pulls exactly when a pull is counted, pushes when a push is, and is hands-off otherwise.
        if (s.recovery_phase == 1 && s.alpha_rate > 0.0f && s.alpha > 20.0f) pilot_control.stick_y = 1.0f;
        else if (s.recovery_phase == 0 && s.alpha_rate < 0.0f) pilot_control.stick_y = -1.0f;
        else pilot_control.stick_y = 0.0f;
        fly(STEP);
        seconds += STEP;
    }
    ASSERT_EQ(f().deep_stall, 0) << "still in it after " << seconds << " s";
    EXPECT_GT(f().recovery_count, 5);
    // The stall ends only with more than five inputs at over one and a half stall speeds, as the
    // case table above expects.
    EXPECT_GT(f().equivalent_airspeed, 1.5f * f().stall_speed);
    EXPECT_EQ(world_tables.entity_state[0], 1);
    fly(STEP);
    // One frame after the exit the readouts follow the angle of attack instead of the stall's 32
    // degrees.
    EXPECT_EQ(f().alpha_shown, f().alpha) << "the readouts are the angle of attack again";
}

TEST_F(regimes, FlapsFollowTheirScheduleWithAOneSecondLag) {
    start(own_file_desc{});
    const struct {
        const char* name;
        uint8_t handle, failed;
        float speed;   // equivalent airspeed, kt
        float target;
    } cases[] = {
        {"gear down, slow", 1, 0, 150.0f, 1.0f},       {"gear down, at 175 kt", 1, 0, 175.0f, 1.0f},
        {"gear down, half way", 1, 0, 262.5f, 0.55f},  {"gear down, at 350 kt", 1, 0, 350.0f, 0.1f},
        {"gear down, fast", 1, 0, 500.0f, 0.1f},       {"gear up", 0, 0, 150.0f, 0.0f},
        {"gear down, landing gear failed", 1, 1, 150.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        os_flight_state& s = f();
        s.flap_pos = s.prev_flap_pos = s.prev_flap_rate = 0.0f;
        s.gear_handle_down = c.handle;
        os_public.damage.system[DMG_LGR] = c.failed;
        s.equivalent_airspeed = c.speed;
        sub_step();
        // 20 steps of 0.05 s are 1 s, one time constant: e.g. a target of 1.0 gives 0.632.
        for (int i = 0; i < 20; ++i) os_fm_lift();
        // A first-order lag reaches 1 - 1/e of its way in one time constant.
        EXPECT_NEAR(s.flap_pos, c.target * (1.0f - std::exp(-1.0f)), 0.02f);
        // 220 steps in all are 11 s, eleven time constants, close enough to the target for 1e-3.
        for (int i = 0; i < 200; ++i) os_fm_lift();
        EXPECT_NEAR(s.flap_pos, c.target, 1e-3f);
        EXPECT_FLOAT_EQ(s.flap_lift, 0.25f * s.flap_pos);
    }
    // Clears the failed gear so it does not carry into later steps of the test.
    os_public.damage.system[DMG_LGR] = 0;
}

TEST_F(regimes, SpeedBrakeFollowsItsBlowBackWithAHalfSecondLag) {
    start(own_file_desc{});
    const struct {
        const char* name;
        uint8_t switched;
        float speed, target;
        uint8_t out;   // what the sound hears
    } cases[] = {
        {"out, slow", 1, 300.0f, 1.0f, 1},  {"out, at 345 kt", 1, 345.0f, 1.0f, 1}, {"out, half way", 1, 465.0f, 0.625f, 1},
        {"out, at 585 kt", 1, 585.0f, 0.25f, 1}, {"out, fast", 1, 700.0f, 0.25f, 1},
        {"out, below 100 kt: silent", 1, 90.0f, 1.0f, 0}, {"in", 0, 300.0f, 0.0f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        os_flight_state& s = f();
        s.speed_brake_pos = s.prev_speed_brake_rate = 0.0f;
        s.speed_brake_switch = c.switched;
        s.equivalent_airspeed = c.speed;
        sub_step();
        // 10 steps of 0.05 s are 0.5 s, the brake's time constant.
        for (int i = 0; i < 10; ++i) os_fm_drag();
        EXPECT_NEAR(s.speed_brake_pos, c.target * (1.0f - std::exp(-1.0f)), 0.02f);
        const float position = s.speed_brake_pos, drag = s.drag_coeff;
        for (int i = 0; i < 100; ++i) os_fm_drag();
        EXPECT_NEAR(s.speed_brake_pos, c.target, 1e-3f);
        // The drag coefficient moves by 0.1 for each unit of brake travel over the remaining
        // steps.
        EXPECT_NEAR(s.drag_coeff - drag, 0.1f * (s.speed_brake_pos - position), 1e-5f);
        // The sound's flag is on only with the switch out and the speed not as low as 90 kt.
        EXPECT_EQ(os_public.os_speed_brake_out, c.out);
    }
}

TEST_F(regimes, MachDragRisesFromEightTenthsAndGrowsSlowlyBeyondOne) {
    start(own_file_desc{});
    settings_block.realism_options[REALISM_FLIGHT_MODEL] = 0;
    const struct {
        float mach, rise;
    } cases[] = {{0.5f, 0.0f}, {0.8f, 0.0f}, {0.9f, 0.5f}, {1.0f, 1.0f}, {1.5f, 1.075f}, {2.0f, 1.15f}};
    os_flight_state& s = f();
    // No lift, stores, flaps or brake, so the drag coefficient is a base of 0.01 plus the Mach
    // rise.
    s.lift_coeff_wind = 0.0f;
    s.stores_drag = 0.0f;
    s.flap_pos = 0.0f;
    s.speed_brake_switch = 0;
    s.speed_brake_pos = s.prev_speed_brake_rate = 0.0f;
    s.throttle_cmd = 2.5f;
    sub_step();
    for (const auto& c : cases) {
        s.mach = c.mach;
        os_fm_drag();
        // The rise goes 0 to 1 from Mach 0.8 to 1.0, then 0.15 per Mach: at 1.5, 1 + 0.075 =
        // 1.075, giving 0.01 + 0.0475 × 1.075.
        EXPECT_NEAR(s.drag_coeff, 0.01f + 0.0475f * c.rise, 1e-6f) << c.mach;
    }
}

TEST_F(regimes, TheSpeedStopsAtTheMachLimitOfItsAltitude) {
    start(own_file_desc{});
    const struct {
        float altitude, limit;
    } cases[] = {{0.0f, 1.16f}, {20000.0f, 1.605f}, {40000.0f, 2.05f}, {60000.0f, 2.05f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.altitude);
        os_flight_state& s = f();
        s.altitude = c.altitude;
        // A speed of sound of 1000 ft/s makes the limit in ft/s 1000 times its Mach number.
        s.speed_of_sound = 1000.0f;
        s.thrust_to_weight = 1.0f;
        s.drag_to_weight = 0.0f;
        s.path_angle = 0.0f;
        s.prev_speed_rate = 30.0f;
        sub_step();
        // One ft/s short with the last rate 30 ft/s², so a step would carry past the limit.
        s.true_airspeed = 1000.0f * c.limit - 1.0f;
        os_fm_load_factor();
        EXPECT_FLOAT_EQ(s.true_airspeed, 1000.0f * c.limit);
        // Held on the limit, the speed rate is zeroed as well.
        EXPECT_EQ(s.prev_speed_rate, 0.0f);
        // Below the limit the speed grows as it should.
        s.true_airspeed = 1000.0f * c.limit - 100.0f;
        s.prev_speed_rate = 30.0f;
        os_fm_load_factor();
        EXPECT_GT(s.true_airspeed, 1000.0f * c.limit - 100.0f);
        EXPECT_LT(s.true_airspeed, 1000.0f * c.limit);
        EXPECT_GT(s.prev_speed_rate, 0.0f);
    }
}

// Full afterburner at sea level runs into the limit and stays on it.
TEST_F(regimes, FullAfterburnerLowDownHoldsMachOnePointOneSix) {
    own_file_desc own;
    own.speed = 1200.0f;
    own.altitude = 1000.0f;
    start(own);
    pilot_control.throttle = 3.0f;
    // The autopilot keeps the altitude near 1000 ft while full afterburner accelerates the
    // aircraft.
    os_public.instrument.autopilot_on = 1;   // held level
    fly(30.0f);
    // At 1000 ft: 1.16 + 0.02225 = 1.18225.
    EXPECT_NEAR(f().true_airspeed / f().speed_of_sound, 1.16f + 0.00002225f * f().altitude, 1e-3f);
}

TEST_F(regimes, GearOverspeedFailsTheLandingGear) {
    const struct {
        const char* name;
        uint8_t airborne, fm_level, landing_level, gear, option;
        float speed;   // equivalent airspeed in kt in the air, true airspeed in ft/s on the ground
        bool fails;
    } cases[] = {
        {"level 0, 399 kt", 1, 0, 0, 1, 1, 399.0f, false}, {"level 0, 401 kt", 1, 0, 0, 1, 1, 401.0f, true},
        {"level 1, 349 kt", 1, 1, 0, 1, 1, 349.0f, false}, {"level 1, 360 kt", 1, 1, 0, 1, 1, 360.0f, true},
        {"level 2, 299 kt", 1, 2, 0, 1, 1, 299.0f, false}, {"level 2, 301 kt", 1, 2, 0, 1, 1, 301.0f, true},
        {"gear up", 1, 2, 0, 0, 1, 450.0f, false},         {"option off", 1, 2, 0, 1, 0, 450.0f, false},
        {"rolling, landing level 0, 759 ft/s", 0, 2, 0, 1, 1, 759.0f, false},
        {"rolling, landing level 0, 761 ft/s", 0, 2, 0, 1, 1, 761.0f, true},
        {"rolling, landing level 1, 499 ft/s", 0, 2, 1, 1, 1, 499.0f, false},
        {"rolling, landing level 1, 501 ft/s", 0, 2, 1, 1, 1, 501.0f, true},
        {"rolling, landing level 2, 426 ft/s", 0, 0, 2, 1, 1, 426.0f, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        own_file_desc own;
        own.airborne = c.airborne;
        start(own);
        settings_block.realism_options[REALISM_FLIGHT_MODEL] = c.fm_level;
        settings_block.realism_options[REALISM_LANDING] = c.landing_level;
        settings_block.realism_options[REALISM_LANDING_DAMAGE] = c.option;
        os_public.instrument.gear_down = c.gear;
        // The failure time is the clock at the overspeed, so a failing case must record 42.
        world_tables.sim_time = 42.0f;
        os_flight_state& s = f();
        if (c.airborne) s.equivalent_airspeed = c.speed;
        else s.true_airspeed = c.speed;
        sub_step();
        os_fm_ground_contact();
        // The start must have set the intended branch, air or ground, or the case would test the
        // other limit.
        ASSERT_EQ(s.airborne, c.airborne);
        EXPECT_EQ(os_internal.failures.failure_table[FAIL_LGR].failure_time, c.fails ? 42.0f : -1.0f);
    }
}

// In flight: the byte shows from the next frame, and the flaps then stay in.
TEST_F(regimes, AnOverspeedGearFailureShowsAndKeepsTheFlapsIn) {
    settings_block.realism_options[REALISM_FLIGHT_MODEL] = 1;
    settings_block.realism_options[REALISM_LANDING_DAMAGE] = 1;
    own_file_desc own;
    // 750 at level 1, past its 350 kt limit on the first frame.
    own.speed = 750.0f;
    start(own);
    pilot_control.throttle = 2.0f;
    world_tables.sim_time = 10.0f;
    os_public.instrument.gear_down = 1;
    f().gear_handle_down = 1;
    fly(STEP);
    ASSERT_GT(f().equivalent_airspeed, 350.0f);
    // The first frame records the overspeed at the clock time of 10 s.
    EXPECT_FLOAT_EQ(os_internal.failures.failure_table[FAIL_LGR].failure_time, 10.0f);
    fly(STEP);
    // The damage byte follows one frame later, once the clock is past that time.
    EXPECT_EQ(os_public.damage.system[DMG_LGR], 1);
    fly(4.0f);
    EXPECT_LT(f().flap_pos, 0.001f) << "with the gear sound they would be 0.1 out";
}

// The leak adds to the engine's own flow with a wave of 0.15 lb/s on the cosine of the time.
TEST_F(regimes, AFuelLeakFlowsWithItsWave) {
    start(own_file_desc{});
    const float PI = 3.14159265f;
    const struct {
        const char* name;
        float time, fuel;
        uint8_t failed;
        float extra;
    } cases[] = {
        {"at 0 s the wave is at its top", 0.0f, 5000.0f, 1, 2.0f + 0.15f},
        {"at pi / 2 it is 0", PI / 2.0f, 5000.0f, 1, 2.0f},
        {"at pi it is at its bottom", PI, 5000.0f, 1, 2.0f - 0.15f},
        {"at 2 pi at the top again", 2.0f * PI, 5000.0f, 1, 2.0f + 0.15f},
        {"no leak with a pound of fuel left", 100.0f, 1.0f, 1, 0.0f},
        {"no leak from a sound fuel system", 100.0f, 5000.0f, 0, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 10π is five whole periods, so the cosine of the wave is that of c.time.
        world_tables.sim_time = c.time + 10.0f * PI;   // clear of the airborne start's throttle
        os_flight_state& s = f();
        s.fuel = c.fuel;
        s.fuel_leak = 2.0f;
        s.throttle_cmd = 1.5f;
        sub_step();
        // The same state is run twice, sound and failed, so the difference in flow is the leak
        // alone.
        const os_flight_state before = s;
        os_public.damage.system[DMG_FUL] = 0;
        os_fm_engine();
        const float sound = s.fuel_flow;
        s = before;
        os_public.damage.system[DMG_FUL] = c.failed;
        os_fm_engine();
        // E.g. at time π: a leak of 2.0 plus 0.15 × cos π = 1.85 lb/s more.
        EXPECT_NEAR(s.fuel_flow - sound, c.extra, 1e-3f);
    }
    os_public.damage.system[DMG_FUL] = 0;
}

// Over one period of the wave the leak burns its rate times the period on top of the engine's
// flow, only with the fuel option on.
TEST_F(regimes, ALeakingFuelSystemEmptiesTheTanksFaster) {
    const float PERIOD = 2.0f * 3.14159265f;
    // Each run starts a new mission with the clock at 0, so both runs see the same wave.
    auto burned = [&](bool failed, uint8_t option) {
        world_tables.sim_time = 0.0f;
        settings_block.realism_options[REALISM_FUEL] = option;
        start(own_file_desc{});
        pilot_control.throttle = 1.5f;
        if (failed) {
            // A failure time just after the start, so the fuel system fails on the first frames.
            os_internal.failures.failure_table[FAIL_FUL].failure_time = 0.01f;
            f().fuel_leak = 2.0f;   // above 0.01: the failure draws no other rate
        }
        const float fuel = f().fuel;
        // 628 frames of 0.01 s, 6.28 s, one period of the wave.
        fly(PERIOD, 0.01f);
        return fuel - f().fuel;
    };
    const float sound = burned(false, 1), leaking = burned(true, 1);
    EXPECT_GT(sound, 0.0f);
    // The cosine adds nothing over a whole period, leaving 2 lb/s × 2π s, about 12.57 lb.
    EXPECT_NEAR(leaking - sound, 2.0f * PERIOD, 0.1f);
    // With the fuel option off the tanks do not go down at all, leak or not.
    EXPECT_EQ(burned(true, 0), 0.0f);
}

}  // namespace
