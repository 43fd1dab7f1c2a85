// Ground contact: lift-off, touchdown judgement at the three landing levels, the crash, the
// runway test and the brakes; and the roll-out, autopilot and wreck commands of the controls.
#include "fixture.h"

#include "recorder.h"

#include <cmath>

namespace {

struct ground_fixture : ownship_fixture {
    void SetUp() override {
        ownship_fixture::SetUp();
        install_recorders();
        te_module_table[MODULE_OS] = {"OS", os_init, os_restore, os_save, os_update, os_handle_message};
    }
    // Level, heading north, a few tenths of a foot above the wheels' reach: the next ground
    // step finds the three wheels on the ground.
    void touch_down(float vertical_speed, float speed, float roll, bool gear, double east = 200000.0) {
        own_file_desc own;
        own.speed = speed;
        own.altitude = 100.0f;
        own.north = 3000.0;
        own.east = east;
        start(own);
        os_flight_state& s = f();
        os_public.instrument.gear_down = gear ? 1 : 0;
        s.airborne = 1;
        s.wheels_in_contact = 0;
        s.altitude = gear ? 5.5f : 8.0f;
        s.down = -s.altitude;
        s.vel_down = vertical_speed;
        s.roll = roll;
        s.path_bank = 0.0f;
        const float level[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        for (int i = 0; i < 9; ++i) s.body_matrix[i] = level[i];
        module_calls().clear();
        os_fm_ground_contact();
        msg_dispatch(world_tables.sim_time);
    }
    bool posted(int module, uint32_t code) {
        for (const auto& c : module_calls())
            if (c.what == "message" && c.module == module && c.code == code) return true;
        return false;
    }
};

}  // namespace

TEST_F(ground_fixture, TouchdownsAreJudgedByTheLandingLevel) {
    const struct {
        const char* name;
        int level;
        float vertical, speed, roll;
        bool gear;
        double east;
        bool crash;
    } cases[] = {
        {"level 2, 29 ft/s, 400 ft/s on the runway", 2, 29.0f, 400.0f, 0.0f, true, 200000.0, false},
        {"level 2, the same a foot beside the runway", 2, 29.0f, 400.0f, 0.0f, true, 200076.0, true},
        {"level 2, 31 ft/s", 2, 31.0f, 400.0f, 0.0f, true, 200000.0, true},
        {"level 2, 50 degrees of roll", 2, 10.0f, 300.0f, 50.0f, true, 200000.0, true},
        {"level 1, 99 ft/s off the runway", 1, 99.0f, 400.0f, 0.0f, true, 250000.0, false},
        {"level 1, 501 ft/s", 1, 10.0f, 501.0f, 0.0f, true, 200000.0, true},
        {"level 1, gear up", 1, 10.0f, 300.0f, 0.0f, false, 200000.0, true},
        {"level 0, gear up and hard", 0, 900.0f, 300.0f, 0.0f, false, 200000.0, false},
        {"level 0, above 1000 ft/s", 0, 1001.0f, 300.0f, 0.0f, true, 200000.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings_block.realism_options[REALISM_CRASHES] = 1;
        settings_block.realism_options[REALISM_LANDING] = static_cast<uint8_t>(c.level);
        touch_down(c.vertical, c.speed, c.roll, c.gear, c.east);
        EXPECT_GT(f().wheels_in_contact, 0);
        EXPECT_EQ(world_tables.entity_state[0], c.crash ? 0 : 1);
        EXPECT_EQ(posted(MODULE_AO, AO_MSG_CRASH), c.crash);
        EXPECT_EQ(posted(MODULE_VO, VO_MSG_DESTROYED), c.crash);
        EXPECT_EQ(posted(MODULE_PIO, PIO_MSG_STOP_INPUT), c.crash);
        EXPECT_EQ(posted(MODULE_AO, AO_MSG_TOUCHDOWN), c.gear);
    }
}

TEST_F(ground_fixture, CrashWithTheOptionOffLeavesTheAircraftRolling) {
    settings_block.realism_options[REALISM_CRASHES] = 0;
    settings_block.realism_options[REALISM_LANDING] = 2;
    touch_down(60.0f, 400.0f, 0.0f, true);
    EXPECT_EQ(world_tables.entity_state[0], 1);
    EXPECT_FALSE(posted(MODULE_AO, AO_MSG_CRASH));
}

TEST_F(ground_fixture, CrashDamageFailsSystemsAtRisk) {
    settings_block.realism_options[REALISM_LANDING_DAMAGE] = 1;
    settings_block.realism_options[REALISM_LANDING] = 1;
    world_tables.random_seed = -7;
    touch_down(10.0f, 300.0f, 0.0f, false);   // a belly landing: level pitch puts FCS LGR EXP RWR at risk
    int failed = 0;
    for (int row = 0; row < FAILURE_ROWS; ++row) {
        float t = os_internal.failures.failure_table[row].failure_time;
        bool at_risk = row == FAIL_FCS || row == FAIL_LGR || row == FAIL_EXP || row == FAIL_RWR;
        if (!at_risk) {
            EXPECT_LT(t, 0.0f) << row;
        }
        if (t >= 0.0f) {
            ++failed;
            EXPECT_LT(t, world_tables.sim_time + 1.5f);
        }
    }
    EXPECT_GT(failed, 0);
}

TEST_F(ground_fixture, AWreckIsRemovedAtItsFirstContactWhateverTheOptions) {
    touch_down(0.0f, 300.0f, 0.0f, true);
    EXPECT_EQ(world_tables.entity_state[0], 1);
    own_file_desc own;
    start(own);
    world_tables.entity_state[0] = 2;
    os_public.os_fate = OS_FATE_SURVIVED;
    f().altitude = 3.0f;
    f().down = -3.0f;
    const float level[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) f().body_matrix[i] = level[i];
    module_calls().clear();
    os_fm_ground_contact();
    msg_dispatch(0.0f);
    EXPECT_EQ(world_tables.entity_state[0], 0);
    EXPECT_TRUE(posted(MODULE_VO, VO_MSG_DESTROYED));
    EXPECT_FALSE(posted(MODULE_PIO, PIO_MSG_STOP_INPUT));   // the pilot is no longer aboard
}

TEST_F(ground_fixture, WheelsAreTestedBelow200FeetOnly) {
    own_file_desc own;
    start(own);
    for (float height : {199.0f, 200.0f}) {
        f().altitude = height;
        f().down = -height;
        os_fm_ground_contact();
        EXPECT_EQ(f().contact_altitude == -1.0e15f, height >= 200.0f) << height;
    }
}

TEST_F(ground_fixture, TakeOffRollLiftsOffAboveTheStallSpeedWithTheStickBack) {
    settings_block.realism_options[REALISM_CRASHES] = 1;
    own_file_desc own;
    own.airborne = 0;
    own.speed = 0.0f;
    own.north = 1000.0;
    start(own);
    os_handle_message(OS_MSG_ENGINE_RESTART, nullptr);
    EXPECT_EQ(os_internal.engine.os_engine_cutoff, 0);
    pilot_control.throttle = 3.0f;
    pilot_control.stick_y = 1.0f;
    float lift_off_speed = -1.0f, stall = 0.0f;
    for (int i = 0; i < 2400 && lift_off_speed < 0.0f; ++i) {
        fly(0.05f);
        if (f().airborne) {
            lift_off_speed = f().equivalent_airspeed;
            stall = f().stall_speed;
        }
        EXPECT_EQ(world_tables.entity_state[0], 1);
    }
    ASSERT_GT(lift_off_speed, 0.0f);
    EXPECT_NEAR(stall, std::sqrt(294.96f / (1.76f * 300.0f) * f().gross_weight), 0.01f);   // gear down
    // No fuel burnt: 25500 lb, sqrt(294.96 / (1.76 x 300) x 25500) = 119.353 kt.
    EXPECT_FLOAT_EQ(f().gross_weight, 25500.0f);
    EXPECT_NEAR(stall, 119.353f, 0.01f);
    EXPECT_GT(lift_off_speed, stall);
    EXPECT_LT(lift_off_speed, stall + 3.0f);
    fly(10.0f);
    EXPECT_GT(f().altitude, 300.0f);
    EXPECT_EQ(f().wheels_in_contact, 0);
}

TEST_F(ground_fixture, RunwayTestUsesTheNearestBase) {
    ac_load_air_bases();
    EXPECT_EQ(os_runway_under_point(10.0, 200000.0), 1);
    EXPECT_EQ(os_runway_under_point(8999.0, 200074.0), 1);
    EXPECT_EQ(os_runway_under_point(-10.0, 200000.0), 0);
    EXPECT_EQ(os_runway_under_point(9001.0, 200000.0), 0);
    EXPECT_EQ(os_runway_under_point(100.0, 200076.0), 0);
    air_base_table.count = 0;
    EXPECT_EQ(os_runway_under_point(10.0, 200000.0), 0);
}

TEST_F(ground_fixture, AirBaseFileGivesApproachPointsOnTheExtendedCentreline) {
    write_file(dir.file("test.abf"), test_air_base_file(0.0, 200000.0, 250.0f));
    ac_load_air_bases();
    ASSERT_EQ(air_base_table.count, 1);
    const runway_record& rw = air_base_table.bases[0].runways[0];
    EXPECT_STREQ(air_base_table.bases[0].name, "HOMEBASE");
    EXPECT_FLOAT_EQ(air_base_table.bases[0].down, -250.0f);
    EXPECT_FLOAT_EQ(rw.down, -250.0f);
    EXPECT_NEAR(rw.approach_far.north, -60761.0, 0.01);
    EXPECT_NEAR(rw.approach_far.east, 200000.0, 0.01);
    EXPECT_FLOAT_EQ(rw.approach_far.down, -2250.0f);
    EXPECT_NEAR(rw.approach_near.north, -38112.3, 0.01);
    EXPECT_EQ(rw.runway_ils, 1);
}

TEST_F(ground_fixture, BadAirBaseFilesEndWithTheModulesMessage) {
    std::string good = test_air_base_file();
    std::string too_many = good;
    too_many[0] = 21;
    std::string runways = good;
    runways[42] = 5;   // the runway count of the first base
    for (const std::string& bytes : {good.substr(0, 30), too_many, runways}) {
        write_file(dir.file("test.abf"), bytes);
        try {
            ac_load_air_bases();
            ADD_FAILURE() << "accepted";
        } catch (const fatal_error& e) {
            EXPECT_EQ(e.message, "FILE IO ERROR [AC]. Bad air base file, test.abf");
        }
    }
    std::remove(dir.file("test.abf").c_str());
    try {
        ac_load_air_bases();
        ADD_FAILURE() << "accepted";
    } catch (const fatal_error& e) {
        EXPECT_EQ(e.message, "FILE IO ERROR [AC]. Could not open air base file, test.abf");
    }
}

TEST_F(ground_fixture, ControlModes) {
    own_file_desc own;
    own.speed = 900.0f;
    own.route = {{0.0f, 100000.0 + 100000.0 * std::cos(30.0 / 57.2958), 200000.0 + 100000.0 * std::sin(30.0 / 57.2958),
                  -10000.0f}};
    start(own);
    os_flight_state& s = f();
    // Navigation: a waypoint 30 degrees off the track above the corner speed.
    os_public.instrument.autopilot_on = 1;
    os_public.nav.nav_steering_valid = 1;
    os_fm_atmosphere();
    os_fm_limits();
    os_fm_alpha();
    ASSERT_GT(s.equivalent_airspeed, s.corner_speed);
    ASSERT_GT(1.51f * s.qs / s.gross_weight, 2.5f);
    os_fm_controls();
    float wanted_bank = std::acos(1.0f / 2.5f) * 57.2958f;
    EXPECT_NEAR(wanted_bank, 66.4f, 0.05f);
    EXPECT_NEAR(s.roll_cmd, 0.008f * wanted_bank, 1e-4f);
    EXPECT_FLOAT_EQ(s.pitch_cmd, 0.0f);   // the bank error is still above 5 degrees
    // Level mode holds the altitude while the path is within 1.5 degrees.
    os_public.nav.nav_steering_valid = 0;
    s.path_bank = 3.0f;
    s.path_angle = 1.0f;
    os_fm_controls();
    EXPECT_FLOAT_EQ(s.roll_cmd, 0.008f * -3.0f);
    EXPECT_FLOAT_EQ(s.pitch_cmd, 0.03f * -1.0f);
    EXPECT_EQ(s.altitude_hold, 1);
    // A falling wreck.
    world_tables.entity_state[0] = 2;
    pilot_control.stick_x = -1.0f;
    pilot_control.throttle = 3.0f;
    os_fm_controls();
    EXPECT_FLOAT_EQ(s.roll_cmd, 0.5f);
    EXPECT_FLOAT_EQ(s.pitch_cmd, 0.25f);
    EXPECT_FLOAT_EQ(s.sideslip_cmd, 0.0f);
    EXPECT_FLOAT_EQ(s.throttle_cmd, 0.0f);
    // The autopilot lets go at the first wheel contact.
    world_tables.entity_state[0] = 1;
    s.left_contact = 1;
    os_fm_controls();
    EXPECT_EQ(os_public.instrument.autopilot_on, 0);
}

// At approach speed the trim stops at 6.5 degrees, short of 1 g. With the weight equal to q·S
// (a lift coefficient of 1 carries it, at 14.2565 degrees: -25 + 2.64 / 0.06725), no thrust and
// no flaps, the autopilot flies the rest of the angle itself (0.31026 of pitch), banks only as far
// as its highest angle (16.5 degrees, a lift coefficient of 1.05 + 1.5 x 0.046 = 1.119) holds the
// turn level, holds the bank it has while it rolls, and keeps the lift a sink needs: its path
// correction asks for 0.27 g a degree, the 0.03 of pitch a degree above the corner speed.
TEST_F(ground_fixture, AutopilotAtApproachSpeedBanksOnlyAsFarAsItCanHoldLevel) {
    struct approach_case {
        const char* name;
        bool steering;
        float path_angle, path_bank;
        float roll_cmd, pitch_cmd;
    };
    const approach_case cases[] = {
        // 1.119 g: a bank of acos(1 / 1.119) = 26.664 degrees, rolled into holding 1 g.
        {"a turn of 90 degrees", true, 0.0f, 0.0f, 0.008f * 26.664f, 0.31026f},
        // Rolling through 10 degrees: 1 / cos 10 = 1.01543 g, at 14.4859 degrees.
        {"rolling in", true, 0.0f, 10.0f, 0.008f * 16.664f, 0.31944f},
        // Sinking at 4 degrees the path correction wants 1.08 g, more than the 0.119 g to spare,
        // so the wings go only to the least bank, 10 degrees, and the nose comes up to the
        // highest angle, (16.5 - 6.5) / 25.
        {"sinking", true, -4.0f, 0.0f, 0.008f * 10.0f, 0.4f},
        // Level mode sinking at a quarter of a degree: 1.0675 g, at 15 + 0.0175 / 0.046 =
        // 15.38043 degrees, the rest of 1 g and 1.12393 degrees more, 0.31026 + 0.04496.
        {"level mode", false, -0.25f, 0.0f, 0.0f, 0.35522f},
    };
    for (const approach_case& c : cases) {
        SCOPED_TRACE(c.name);
        own_file_desc own;
        own.speed = 250.0f;
        own.altitude = 2000.0f;
        own.route = {{0.0f, 100000.0, 300000.0, -2000.0f}};   // due east of the start
        start(own);
        os_flight_state& s = f();
        os_public.instrument.autopilot_on = 1;
        os_public.nav.nav_steering_valid = c.steering ? 1 : 0;
        s.gross_weight = 21500.0f;
        s.qs = 21500.0f;
        s.thrust = 0.0f;
        s.sin_alpha = 0.0f;
        s.cos_alpha = 1.0f;
        s.flap_lift = 0.0f;
        s.alpha_1g = 6.5f;
        s.equivalent_airspeed = 150.0f;
        s.corner_speed = 355.0f;
        s.track_heading = 0.0f;
        s.path_angle = c.path_angle;
        s.path_bank = c.path_bank;
        os_fm_controls();
        EXPECT_NEAR(s.roll_cmd, c.roll_cmd, 1e-4f);
        EXPECT_NEAR(s.pitch_cmd, c.pitch_cmd, 1e-4f);
    }
}

TEST_F(ground_fixture, RollOutStepsTheBankTowardLevel) {
    own_file_desc own;
    start(own);
    os_flight_state& s = f();
    s.left_contact = 1;
    s.airborne = 0;
    s.was_airborne = 1;
    s.path_bank = 40.0f;
    s.step_dt = 0.05f;
    os_fm_controls();
    EXPECT_FLOAT_EQ(s.touchdown_bank, 40.0f);
    EXPECT_NEAR(s.rollout_target, 26.667f, 0.001f);
    s.was_airborne = 0;
    s.path_bank = 26.667f;
    for (int i = 0; i < 42; ++i) os_fm_controls();   // the next step once the 2 s have run out
    EXPECT_NEAR(s.rollout_target, 13.333f, 0.001f);
    s.was_airborne = 1;
    s.path_bank = 140.0f;
    os_fm_controls();
    EXPECT_FLOAT_EQ(s.rollout_target, 0.0f);
}

// The smoke trail follows the engine: a burning or damaged engine (states 2 and 4) starts it, a
// change between those two keeps it, and leaving them stops it. The posts go out once per change.
TEST_F(ground_fixture, EngineSmokeStartsAndStopsWithTheSmokingStates) {
    const struct {
        const char* name;
        uint8_t before, after;
        bool on, off;
    } cases[] = {
        {"running to burning", 0, 2, true, false},     {"running to damaged", 0, 4, true, false},
        {"damaged to burning", 4, 2, false, false},    {"burning to damaged", 2, 4, false, false},
        {"damaged to seized", 4, 3, false, true},      {"burning to running", 2, 0, false, true},
        {"flamed out to seized", 1, 3, false, false},  {"damaged stays damaged", 4, 4, false, false},
    };
    for (const auto& c : cases) {
        own_file_desc own;
        own.altitude = 8000.0f;
        own.speed = 600.0f;
        start(own);
        pilot_control.throttle = 2.0f;
        world_tables.sim_dt = 0.05f;
        os_internal.engine.prev_engine_state = c.before;
        os_internal.engine.os_engine_state = c.after;
        module_calls().clear();
        os_update();
        msg_dispatch(world_tables.sim_time);
        ASSERT_EQ(os_internal.engine.os_engine_state, c.after) << c.name << ": the step left the engine's state alone";
        EXPECT_EQ(posted(MODULE_VO, VO_MSG_SMOKE_ON), c.on) << c.name;
        EXPECT_EQ(posted(MODULE_VO, VO_MSG_SMOKE_OFF), c.off) << c.name;
        EXPECT_EQ(os_internal.engine.prev_engine_state, c.after) << c.name;

        // The next frame in the same state posts nothing.
        module_calls().clear();
        os_update();
        msg_dispatch(world_tables.sim_time);
        EXPECT_FALSE(posted(MODULE_VO, VO_MSG_SMOKE_ON) || posted(MODULE_VO, VO_MSG_SMOKE_OFF)) << c.name;
    }
}
