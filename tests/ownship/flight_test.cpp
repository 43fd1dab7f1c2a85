// The flight model flown through the ownship's frame: cruise, climb, stall, load limit, fuel,
// the engine's spool and thrust, frame-rate independence and save and restore in flight.
#include "fixture.h"

#include "ownship/systems.h"

#include "sim/save.h"
#include "sim/vmdb.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Air data at an altitude below the tropopause, from the standard atmosphere's two formulas.
struct air {
    float sigma, sound;
};
air air_at(float h) {
    float s = 1.0f + h * (-0.000014625f + 5.5973e-11f * h);
    return {s * s, 1116.3655f - 0.0041111f * h};
}

float polar(float c) {
    return 0.0063648f * c + 0.19187f * c * c + 0.036419f * c * c * c - 0.018181f * c * c * c * c +
           0.02829f * c * c * c * c * c;
}

// The dry-power lever that balances drag in level flight at 1 g (flight-model level 0).
float trim_throttle(float weight, float speed, float altitude) {
    air a = air_at(altitude);
    float qs = 300.0f * 0.0023769f * a.sigma * speed * speed / 2.0f;
    float mach = speed / a.sound;
    float cl = weight / qs;
    float lo = 1.0f, hi = 2.0f;
    for (int i = 0; i < 40; ++i) {
        float t = (lo + hi) / 2.0f;
        float drag = (0.01f + 0.8f * polar(cl) + 0.075f * std::pow(2.0f - t, 3.0f)) * qs;
        float thrust = (250.0f + 16250.0f * (t - 1.0f)) * a.sigma / (1.0f - 0.346f * mach);
        (thrust > drag ? hi : lo) = t;
    }
    return (lo + hi) / 2.0f;
}

}  // namespace

TEST_F(ownship_fixture, MissionStartSetsTheAircraftUpAndSettlesIt) {
    own_file_desc own;
    own.stations[0] = {STORE_AIM_9, 1};
    own.stations[4] = {STORE_FUEL, 1};
    own.stations[5] = {STORE_MK_82, 0};
    std::memset(vm_used_flags, 0, sizeof vm_used_flags);
    start(own);
    // The models the mission needs: the aircraft and what its stations carry, not the gun's
    // rounds and not an empty station's type.
    EXPECT_EQ(vm_used_flags[1], 1);
    EXPECT_EQ(vm_used_flags[200], 1);
    EXPECT_EQ(vm_used_flags[215], 1);
    EXPECT_EQ(vm_used_flags[207], 0);
    EXPECT_EQ(vm_used_flags[212], 0);
    EXPECT_EQ(world_tables.entity_class[0], 1);
    EXPECT_EQ(world_tables.entity_state[0], 1);
    EXPECT_FLOAT_EQ(f().fuel, 7000.0f + 1950.0f);
    EXPECT_FLOAT_EQ(f().external_fuel, 1950.0f);
    EXPECT_FLOAT_EQ(f().gross_weight, 18500.0f + 195.0f + 383.0f + 8950.0f);
    EXPECT_NEAR(f().stores_drag, 0.0033f + 0.00825f, 1e-7f);
    // The lateral arm of station 0 and the vertical arm of the tank's station 4.
    EXPECT_NEAR(f().stores_inertia, 195.0f * 16.35f + (383.0f + 1950.0f) * 2.2f, 0.05f);
    EXPECT_FLOAT_EQ(os_public.os_initial_throttle, 1.5f);
    // After the settling passes the angle of attack holds 1 g and the engine runs at the lever.
    EXPECT_NEAR(f().alpha, f().alpha_1g, 0.01f);
    EXPECT_NEAR(f().engine_power, 1.5f, 0.01f);
    EXPECT_EQ(os_internal.selection.type_carried[STORE_M61A1], 1);
    EXPECT_EQ(os_internal.selection.type_count[STORE_M61A1], 510);
}

TEST_F(ownship_fixture, GroundStartStandsOnTheTerrainWithTheEngineOff) {
    own_file_desc own;
    own.airborne = 0;
    own.altitude = 3000.0f;
    own.speed = 0.0f;
    start(own);
    EXPECT_FLOAT_EQ(f().altitude, 5.6f);   // terrain 0 plus the gear height
    EXPECT_EQ(os_internal.engine.os_engine_cutoff, 1);
    EXPECT_EQ(os_public.instrument.gear_down, 1);
    EXPECT_EQ(f().wheels_in_contact, 3);
    EXPECT_FLOAT_EQ(os_public.os_initial_throttle, 0.0f);
    pilot_control.throttle = 1.0f;
    fly(3.0f);
    EXPECT_EQ(f().airborne, 0);
    EXPECT_FLOAT_EQ(f().altitude, 5.6f);
    EXPECT_FLOAT_EQ(f().engine_power, 0.0f);
    EXPECT_FLOAT_EQ(f().true_airspeed, 0.0f);
    // With the gear down the flaps' 0.25 joins the maximum lift coefficient of the stall speed:
    // 18500 lb empty and 7000 lb of fuel, sqrt(294.96 / ((1.51 + 0.25) x 300) x 25500) = 119.353 kt.
    EXPECT_FLOAT_EQ(f().gross_weight, 25500.0f);
    EXPECT_NEAR(f().stall_speed, std::sqrt(294.96f / ((1.51f + 0.25f) * 300.0f) * f().gross_weight), 0.01f);
    EXPECT_NEAR(f().stall_speed, 119.353f, 0.01f);
}

// The start the file's airborne field asks for (its low byte): the engine off on the ground,
// cruise power and the gear up in the air, and on final in the air with the gear down and locked
// and the power lever trimmed to hold the speed down the path. Any other value is the air
// start too.
TEST_F(ownship_fixture, TheAirborneFieldStartsOnTheGroundInTheAirOrOnFinal) {
    struct start_case {
        const char* name;
        int32_t airborne;
        uint8_t airborne_byte;   // os_airborne and the flight state's copies
        uint8_t gear_down;       // lever and indicator
        bool trimmed;            // the lever trimmed, else the air start's 1.5
    };
    const start_case cases[] = {
        {"in the air", 1, 1, 0, false},
        {"on final", 2, 1, 1, true},
        {"on final by the low byte", 0x102, 1, 1, true},
        {"an unknown value, in the air as before", 3, 3, 0, false},
    };
    for (const start_case& c : cases) {
        SCOPED_TRACE(c.name);
        own_file_desc own;
        own.airborne = c.airborne;
        own.speed = 320.0f;
        own.altitude = 1450.0f;
        own.pitch = -3.0f;
        own.fuel = 3000.0f;
        world_tables.sim_time = 0.0f;
        start(own);
        EXPECT_EQ(os_public.os_airborne, c.airborne_byte);
        EXPECT_EQ(f().airborne, c.airborne_byte);
        EXPECT_EQ(f().was_airborne, c.airborne_byte);
        EXPECT_EQ(f().gear_handle_down, c.gear_down);
        EXPECT_EQ(os_public.instrument.gear_down, c.gear_down);
        EXPECT_FLOAT_EQ(f().gear_transit_end, -1.0f) << "no gear moving";
        EXPECT_EQ(f().wheels_in_contact, 0);
        EXPECT_EQ(os_internal.engine.os_engine_cutoff, 0);
        EXPECT_FLOAT_EQ(f().altitude, 1450.0f);
        EXPECT_FLOAT_EQ(f().true_airspeed, 320.0f);
        // With the gear lever down the flaps have run out to the schedule's 0.946 at 185.5 kt.
        EXPECT_NEAR(f().flap_pos, c.gear_down ? 0.946f : 0.0f, 0.001f);
        const float lever = os_public.os_initial_throttle;
        if (c.trimmed) {
            EXPECT_NEAR(lever, 1.2362f, 0.0005f);
        } else {
            EXPECT_FLOAT_EQ(lever, 1.5f);
        }
        EXPECT_NEAR(f().engine_power, lever, 0.001f) << "the engine settled at the lever";
    }
}

// Started on final and left alone at the trimmed lever, the aircraft holds its speed and
// descends steadily, its path flattening by about a tenth of a degree each 10 s.
TEST_F(ownship_fixture, OnFinalTheTrimmedLeverHoldsTheSpeedDownThePath) {
    own_file_desc own;
    own.airborne = 2;
    own.speed = 320.0f;
    own.altitude = 1450.0f;
    own.pitch = -3.0f;
    own.fuel = 3000.0f;
    start(own);
    const float lever = os_public.os_initial_throttle;
    EXPECT_GT(lever, 1.0f);
    EXPECT_LT(lever, 2.0f);
    pilot_control.throttle = lever;
    float altitude = f().altitude;
    for (int second = 1; second <= 40; ++second) {
        fly(1.0f);
        EXPECT_NEAR(f().true_airspeed, 320.0f, 0.5f) << second;
        EXPECT_LT(f().path_angle, -2.5f) << second;
        EXPECT_GT(f().path_angle, -3.05f) << second;
        EXPECT_NEAR(altitude - f().altitude, 15.9f, 1.5f) << "sink in second " << second;
        EXPECT_LT(f().alpha, 6.0f) << "well below the greatest trimmed angle of attack";
        altitude = f().altitude;
    }
    EXPECT_FLOAT_EQ(pilot_control.throttle, lever);
    EXPECT_NEAR(f().engine_power, lever, 0.001f);

    // A keyboard step of power less does not hold it: the trim is finer than the airspeed's
    // dead band could hide.
    world_tables.sim_time = 0.0f;
    start(own);
    pilot_control.throttle = lever - 0.04f;
    fly(20.0f);
    EXPECT_LT(f().true_airspeed, 317.0f);
}

struct flight_case {
    const char* name;
    float speed, altitude, fuel;
    std::function<void(ownship_fixture&)> fly;
};

TEST_F(ownship_fixture, FlightCases) {
    const flight_case cases[] = {
        {"level cruise at the trimmed throttle holds altitude and speed", 600.0f, 10000.0f, 7000.0f,
         [](ownship_fixture& t) {
             pilot_control.throttle = trim_throttle(t.f().gross_weight, 600.0f, 10000.0f);
             for (int i = 0; i < 6; ++i) {
                 t.fly(10.0f);
                 EXPECT_NEAR(t.f().altitude, 10000.0f, 50.0f);
                 EXPECT_NEAR(t.f().true_airspeed, 600.0f, 6.0f);
             }
         }},
        {"full afterburner climb gains speed and height at the engine's thrust", 700.0f, 5000.0f, 7000.0f,
         [](ownship_fixture& t) {
             pilot_control.throttle = 3.0f;
             pilot_control.stick_y = 0.1f;
             t.fly(3.0f);
             pilot_control.stick_y = 0.0f;
             t.fly(17.0f);
             EXPECT_GT(t.f().path_angle, 5.0f);
             EXPECT_GT(t.f().altitude, 6500.0f);
             EXPECT_FLOAT_EQ(t.f().engine_power, 3.0f);
             air a = air_at(t.f().altitude);
             float mach = t.f().true_airspeed / a.sound;
             EXPECT_NEAR(t.f().thrust, 28000.0f * t.f().density_ratio / (1.0f - 0.346f * t.f().mach), 1.0f);
             EXPECT_NEAR(t.f().mach, mach, 0.002f);
         }},
        {"a full pull at low speed stops at the maximum angle of attack and sinks", 300.0f, 10000.0f, 7000.0f,
         [](ownship_fixture& t) {
             pilot_control.throttle = 1.0f;
             pilot_control.stick_y = 1.0f;
             float most = 0.0f;
             for (int i = 0; i < 300; ++i) {
                 t.fly(0.05f);
                 most = std::max(most, t.f().alpha);
                 EXPECT_LE(t.f().alpha_cmd, 25.0f);
             }
             EXPECT_NEAR(t.f().alpha_cmd, 25.0f, 1e-4f);
             EXPECT_LT(most, 25.5f);
             EXPECT_GT(most, 24.5f);
             EXPECT_LT(t.f().equivalent_airspeed, t.f().stall_speed * 1.1f);
             EXPECT_LT(t.f().path_angle, 0.0f);
             EXPECT_NEAR(t.f().stall_speed, std::sqrt(294.96f / (1.51f * 300.0f) * t.f().gross_weight), 0.01f);
             // No fuel burnt: 25500 lb, sqrt(294.96 / (1.51 x 300) x 25500) = 128.855 kt.
             EXPECT_FLOAT_EQ(t.f().gross_weight, 25500.0f);
             EXPECT_NEAR(t.f().stall_speed, 128.855f, 0.01f);
         }},
        {"a full pull above the corner speed stops at 9 g", 1300.0f, 10000.0f, 7000.0f,
         [](ownship_fixture& t) {
             pilot_control.throttle = 3.0f;
             pilot_control.stick_y = 1.0f;
             float most = 0.0f;
             for (int i = 0; i < 60; ++i) {
                 t.fly(0.05f);
                 most = std::max(most, t.f().load_factor);
             }
             EXPECT_GT(t.f().equivalent_airspeed, t.f().corner_speed);
             EXPECT_GT(most, 8.7f);
             EXPECT_LT(most, 9.1f);
         }},
        {"a sustained level turn at the 9 g limit turns at g sqrt(n^2 - 1) / V", 1000.0f, 10000.0f, 7000.0f,
         [](ownship_fixture& t) {
             // The test pilot rolls to the bank of a level 9 g turn, acos(1 / 9) = 83.6 degrees,
             // trimming it against the flight-path angle, and pulls the stick fully back. Above
             // the corner speed the stick commands 9 g of lift; the lift curve's wind-axis
             // factor makes the path's normal load 9 cos(alpha), thrust adds T/W sin(alpha), and
             // the drag of the turn takes a little off the load the pilot feels. The speed bleeds
             // in the turn, so the angle of attack trails its rising command by the response's
             // lag, a few percent of the lift.
             pilot_control.throttle = 3.0f;
             const float level_bank = std::acos(1.0f / 9.0f) * 57.2958f;
             auto pilot = [&] {
                 float bank = level_bank + 2.0f * t.f().path_angle;
                 pilot_control.stick_x = std::clamp(0.05f * (bank - t.f().path_bank), -1.0f, 1.0f);
                 pilot_control.stick_y = t.f().path_bank > 60.0f ? 1.0f : 0.0f;
             };
             for (int i = 0; i < 60; ++i) {
                 pilot();
                 t.fly(0.05f);
             }
             for (int i = 0; i < 60; ++i) {
                 pilot();
                 float heading = t.f().track_heading;
                 t.fly(0.05f);
                 const os_flight_state& s = t.f();
                 ASSERT_GT(s.equivalent_airspeed, s.corner_speed) << "the load-factor command decides";
                 EXPECT_NEAR(s.pitch_cmd, 1.0f, 1e-6f);
                 EXPECT_NEAR(s.normal_load, 9.0f * s.cos_alpha, 0.4f);
                 EXPECT_LE(s.normal_load, 9.0f * s.cos_alpha);
                 EXPECT_GT(s.load_factor, 8.5f);
                 EXPECT_LT(s.load_factor, 9.0f);
                 EXPECT_NEAR(s.path_angle, 0.0f, 3.0f);
                 float n = s.normal_load + s.thrust_to_weight * s.sin_alpha;
                 float rate = std::fabs(os_wrap_angle(s.track_heading, heading)) / 0.05f;
                 float expected = 57.2958f * 32.174f * std::sqrt(n * n - 1.0f) / s.true_airspeed;
                 EXPECT_NEAR(rate, expected, 0.05f * expected);
             }
         }},
        {"fuel running out spools the engine down to nothing", 600.0f, 10000.0f, 40.0f,
         [](ownship_fixture& t) {
             // Every frame burns the engine's flow for the frame's time off the fuel and the
             // weight; in full afterburner the flow is (5.754 M + 11.111 sigma) sqrt(sigma).
             settings_block.realism_options[REALISM_FUEL] = 1;
             pilot_control.throttle = 3.0f;
             float seconds = 0.0f;
             bool saw_full_burner = false;
             while (t.f().fuel > 0.0f && seconds < 20.0f) {
                 float fuel = t.f().fuel, weight = t.f().gross_weight;
                 t.fly(0.05f);
                 seconds += 0.05f;
                 const os_flight_state& s = t.f();
                 if (s.fuel > 0.0f) {
                     EXPECT_NEAR(fuel - s.fuel, s.fuel_flow * 0.05f, 1e-3f);
                     EXPECT_NEAR(weight - s.gross_weight, s.fuel_flow * 0.05f, 2e-3f);
                 }
                 if (s.engine_power > 2.999f && s.fuel > 0.0f) {
                     saw_full_burner = true;
                     float sigma = s.density_ratio;
                     EXPECT_NEAR(s.fuel_flow, (5.754f * s.mach + 11.111f * sigma) * std::sqrt(sigma), 0.01f);
                 }
             }
             EXPECT_TRUE(saw_full_burner);
             EXPECT_LT(seconds, 10.0f);
             EXPECT_FLOAT_EQ(t.f().fuel, 0.0f);
             EXPECT_FLOAT_EQ(t.f().gross_weight, 18500.0f);
             // Below 1 lb the lever counts as 0: the engine winds down at the rate limits, from
             // full afterburner to idle in 1 / 1.0 + 1 / 0.6 s, down the idle range in 5 s, the
             // last hundredths fading with the 0.3 s lag until they fall below 1E-7.
             t.fly(0.05f);
             EXPECT_LT(t.f().engine_power, 3.0f);
             t.fly(3.0f);
             EXPECT_LT(t.f().engine_power, 1.0f);
             EXPECT_GT(t.f().engine_power, 0.0f);
             t.fly(12.0f);
             EXPECT_FLOAT_EQ(t.f().engine_power, 0.0f);
             EXPECT_FLOAT_EQ(t.f().thrust, 0.0f);
             EXPECT_FLOAT_EQ(t.f().fuel_flow, 0.0f);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings_block.realism_options[REALISM_FUEL] = 0;
        world_tables.sim_time = 0.0f;
        pilot_control = {};
        own_file_desc own;
        own.speed = c.speed;
        own.altitude = c.altitude;
        own.fuel = c.fuel;
        start(own);
        c.fly(*this);
    }
}

TEST_F(ownship_fixture, EngineSpoolsWithinItsRateLimits) {
    own_file_desc own;
    start(own);
    os_flight_state& s = f();
    s.engine_power = 0.0f;
    s.prev_spool_rate = 0.0f;
    s.throttle_cmd = 3.0f;
    s.altitude = 0.0f;
    s.true_airspeed = 0.0f;
    os_fm_atmosphere();
    world_tables.sim_time = 1.0f;   // past the airborne start's throttle
    s.step_dt = 0.01f;
    s.half_step_dt = 0.005f;
    auto time_to = [&](float power) {
        int steps = 0;
        while (s.engine_power < power && steps < 100000) {
            s.throttle_cmd = 3.0f;
            os_fm_engine();
            ++steps;
        }
        return static_cast<float>(steps) * 0.01f;
    };
    EXPECT_NEAR(time_to(1.0f), 5.0f, 0.02f);
    EXPECT_NEAR(time_to(2.0f), 1.0f / 0.6f, 0.03f);
    EXPECT_NEAR(s.thrust, 250.0f + 16250.0f, 30.0f);
    EXPECT_NEAR(s.fuel_flow, 2.604f, 0.01f);
    time_to(2.9999f);
    EXPECT_NEAR(s.thrust, 28000.0f, 2.0f);
    EXPECT_NEAR(s.fuel_flow, 11.111f, 0.01f);
    EXPECT_EQ(os_public.os_engine_glow, 2);
}

TEST_F(ownship_fixture, SameInputsAtTwentyFiftyAndHundredFramesASecondAgree) {
    // The trapezoid rule's error shrinks with the square of the step, and frames above 0.1 s
    // are cut into sub-steps: after 20 s of climbing turn the three runs stay within 0.5 % of
    // the distance flown, half a degree of heading, and a few feet of height.
    struct result {
        double north, east;
        float altitude, heading, speed;
    };
    auto run = [&](float dt) {
        world_tables.sim_time = 0.0f;
        pilot_control = {};
        own_file_desc own;
        start(own);
        pilot_control.throttle = 2.0f;
        pilot_control.stick_x = 0.3f;
        fly(1.0f, dt);
        pilot_control.stick_x = 0.0f;
        pilot_control.stick_y = 0.3f;
        fly(19.0f, dt);
        return result{f().north, f().east, f().altitude, f().track_heading, f().true_airspeed};
    };
    result a = run(0.05f), b = run(0.02f), c = run(0.01f);
    double distance = std::hypot(c.north - 100000.0, c.east - 200000.0);
    for (const result& r : {a, b}) {
        EXPECT_NEAR(r.north, c.north, 0.005 * distance);
        EXPECT_NEAR(r.east, c.east, 0.005 * distance);
        EXPECT_NEAR(r.altitude, c.altitude, 20.0f);
        EXPECT_NEAR(r.heading, c.heading, 0.5f);
        EXPECT_NEAR(r.speed, c.speed, 1.0f);
    }
}

TEST_F(ownship_fixture, SubStepsFollowTheFrameTime) {
    own_file_desc own;
    start(own);
    const struct {
        float frame, step;
    } cases[] = {{0.08f, 0.08f}, {0.25f, 0.25f / 3.0f}, {0.0f, 0.0f}, {0.1f, 0.1f}, {0.3f, 0.075f}};
    for (auto c : cases) {
        world_tables.sim_dt = c.frame;
        os_update();
        EXPECT_NEAR(f().step_dt, c.step, 1e-6f) << c.frame;
    }
}

TEST_F(ownship_fixture, SaveAndRestoreInFlightContinueIdentically) {
    own_file_desc own;
    start(own);
    pilot_control.throttle = 2.5f;
    pilot_control.stick_x = 0.2f;
    pilot_control.stick_y = 0.2f;
    fly(5.0f);
    save_file_begin();
    os_save();
    save_file_commit();
    world_tables_record world = world_tables;
    fly(5.0f);
    ownship_internal_block after = os_internal;
    ownship_public_block after_public = os_public;

    os_init();
    world_tables = world;
    os_restore();
    fly(5.0f);
    EXPECT_EQ(std::memcmp(&after, &os_internal, sizeof after), 0);
    EXPECT_EQ(std::memcmp(&after_public, &os_public, sizeof after_public), 0);
}

TEST_F(ownship_fixture, AltitudeHoldKeepsTheAltitudeExactly) {
    own_file_desc own;
    start(own);
    pilot_control.throttle = 1.5f;
    os_public.instrument.autopilot_on = 1;
    fly(1.0f);
    float altitude = f().altitude;
    double north = f().north;
    fly(10.0f);
    EXPECT_EQ(f().altitude_hold, 1);
    EXPECT_FLOAT_EQ(f().altitude, altitude);
    EXPECT_GT(f().north, north + 5000.0);
}

TEST_F(ownship_fixture, QuaternionStaysOfUnitLength) {
    own_file_desc own;
    start(own);
    pilot_control.throttle = 2.0f;
    pilot_control.stick_x = 0.7f;
    pilot_control.stick_y = 0.5f;
    for (int i = 0; i < 200; ++i) {
        fly(0.05f);
        const float* q = f().quat;
        ASSERT_NEAR(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3], 1.0f, 1e-5f);
    }
}

TEST_F(ownship_fixture, ReadingsBeyondTheirRangeShowTheEndOfTheScale) {
    own_file_desc own;
    own.fuel = 1.0e20f;
    start(own);
    fly(0.1f);
    EXPECT_EQ(os_public.instrument.total_fuel, 2000000000);
    EXPECT_GT(os_public.instrument.altitude, 0);
}
