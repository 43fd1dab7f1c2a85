// Whole-program flights of the sample missions, read back from the trace: the take-off roll,
// lift-off, climb and turn with the gear key's refusal and acceptance, the final approach left
// alone, a landing from it that stops on the runway, a crash into the terrain and an ejection.
#include "flight_trace.h"
#include "frame/settings.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

namespace {

// Realism options 4 and 12 at 1: crashes destroy the aircraft, and landings are judged strictly.
void crashes_and_strict_landings(settings_block_record& s) {
    s.realism_options[4] = 1;
    s.realism_options[12] = 1;
}

// The states of two flights at the ticks both traced.
struct trace_pair {
    const trace_line* a;
    const trace_line* b;
};
std::vector<trace_pair> same_ticks(const std::vector<trace_line>& a, const std::vector<trace_line>& b) {
    std::vector<trace_pair> pairs;
    size_t j = 0;
    for (const trace_line& x : a) {
        while (j < b.size() && b[j].tick < x.tick) ++j;
        if (j < b.size() && b[j].tick == x.tick) pairs.push_back({&x, &b[j]});
    }
    return pairs;
}

constexpr double GEAR_HEIGHT = 5.6;   // the fighter's model: reference point above its wheels

}  // namespace

TEST(Flight, TakeOffFromTheRunwayClimbAndTurn) {
    // Gear key on the ground (refused while the wheels carry the weight), engine start, full
    // afterburner, the stick a quarter back early in the roll, gear up in the climb, the stick
    // centred, then a roll into a turn.
    const std::string take_off =
        "300 key 9\n"
        "375 key BACKSLASH\n390 key BACKSLASH\n405 key BACKSLASH\n420 key BACKSLASH\n435 key BACKSLASH\n"
        "1050 down KP2\n1140 up KP2\n";
    const std::string turn = "2400 key KP5\n3900 down KP6\n3980 up KP6\n6000 close\n";
    const long gear_up_tick = FLIGHT_START_TICK + 2250;
    auto t = fly("150 key G\n" + take_off + "2250 key G\n" + turn);
    ASSERT_GT(t.size(), 2250u);
    const double ground = t[0].altitude;
    const runway_geometry runway = home_runway(TORVANE_GAME_DIR);
    EXPECT_NEAR(ground, runway.elevation + GEAR_HEIGHT, 0.01) << "on its wheels at the runway's height";
    EXPECT_TRUE(on_runway(runway, t[0].north, t[0].east));
    // Until the engine has spooled and the speed built, the aircraft stands and rolls on its gear.
    size_t lift = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].altitude > ground + 0.005) {
            lift = i;
            break;
        }
        EXPECT_NEAR(t[i].altitude, ground, 0.01) << "pass " << t[i].pass;
        EXPECT_NEAR(t[i].heading, 0.0, 0.01);
        EXPECT_TRUE(on_runway(runway, t[i].north, t[i].east)) << "pass " << t[i].pass;
    }
    ASSERT_GT(lift, 0u);
    EXPECT_EQ(t[225].speed, 0.0) << "the engine starts from cold";
    EXPECT_GT(t[lift].tick, FLIGHT_START_TICK + 1275);
    EXPECT_LT(t[lift].tick, gear_up_tick) << "airborne before the gear comes up";
    // The wheels may leave from the stall speed with the gear down, sqrt(294.96 / (1.76 x 300) x
    // 24500 lb) = 117 kt equivalent or 198.7 ft/s true at the runway's height; with a quarter of
    // the stick the angle of attack of about 12 degrees (lift coefficient 1.1 with the flaps)
    // carries the weight from sqrt(1.76 / 1.1) = 1.27 times that, reached a second or two later.
    EXPECT_GT(t[lift].speed, 198.7);
    EXPECT_LT(t[lift].speed, 1.6 * 198.7);
    const trace_line& last = t.back();
    EXPECT_GT(last.altitude, ground + 2000.0);
    EXPECT_GT(std::fabs(last.heading), 20.0);
    EXPECT_EQ(last.entity_state, 1);
    EXPECT_EQ(last.flight_state, 2);

    // The gear key's road, from the same flight without one key or the other: on the ground it
    // is refused and changes nothing at all; in the air the lever comes up, the flaps follow it
    // in and their drag goes, so from then on the aircraft outruns one that keeps its gear down.
    auto no_ground_key = fly(take_off + "2250 key G\n" + turn);
    auto no_gear_keys = fly(take_off + turn);
    size_t compared = 0;
    for (const trace_pair& p : same_ticks(t, no_ground_key)) {
        ++compared;
        EXPECT_EQ(p.a->altitude, p.b->altitude) << "tick " << p.a->tick;
        EXPECT_EQ(p.a->speed, p.b->speed) << "tick " << p.a->tick;
        EXPECT_EQ(p.a->north, p.b->north) << "tick " << p.a->tick;
    }
    EXPECT_GT(compared, 1000u);
    const trace_line* gear_down_end = nullptr;
    for (const trace_pair& p : same_ticks(t, no_gear_keys)) {
        if (p.a->tick <= gear_up_tick) {
            EXPECT_EQ(p.a->speed, p.b->speed) << "tick " << p.a->tick;
            EXPECT_EQ(p.a->altitude, p.b->altitude) << "tick " << p.a->tick;
        }
        gear_down_end = p.b;
    }
    ASSERT_NE(gear_down_end, nullptr);
    EXPECT_GT(last.speed, gear_down_end->speed + 50.0) << "the clean aircraft is the faster";
}

// The final approach starts where one starts: three miles short of the threshold on the
// runway's line, on the 3 degree slope aimed 1000 ft past it, about 1000 ft above the field, at
// 320 ft/s with the gear down and the power trimmed. Left alone, with crashes destroying the
// aircraft, it holds its speed and sinks steadily down a path of about 3 degrees, flattening a
// little, for the 45 s it is watched, alive all the way.
TEST(Flight, TheFinalApproachStartsThreeMilesOutAndLeftAloneDescendsAndLives) {
    temp_dir dir;
    std::string game = game_flying(dir, "approach", intermediate_realism);
    const runway_geometry runway = home_runway(game);
    auto t = fly("4600 close\n", game);
    ASSERT_GT(t.size(), 2000u);
    const trace_line& start = t[0];
    const double h = runway.heading * M_PI / 180.0;
    const double dn = start.north - runway.north, de = start.east - runway.east;
    EXPECT_NEAR(std::sin(h) * de + std::cos(h) * dn, -18228.3, 1.0) << "three nautical miles short";
    EXPECT_NEAR(std::cos(h) * de - std::sin(h) * dn, 0.0, 1.0) << "on the centre line";
    // (18228.3 + 1000) ft x tan 3 degrees above the field.
    EXPECT_NEAR(start.altitude - runway.elevation, 1007.7, 1.0);
    EXPECT_EQ(start.speed, 320.0);

    auto at_second = [&](int s) -> const trace_line* {
        for (const trace_line& x : t)
            if (seconds(x, start) >= s) return &x;
        return nullptr;
    };
    const trace_line* twenty = at_second(20);
    ASSERT_NE(twenty, nullptr);
    EXPECT_EQ(twenty->entity_state, 1) << "alive 20 s on";
    // Second by second from the second one on (the first pass flies the first frame's 0.1 s):
    // the speed held, about 16.6 ft/s of sink at first and 14.2 after 45 s, down a path of 3
    // degrees at first and 2.55 after 45 s.
    for (int s = 2; s <= 45; ++s) {
        const trace_line* now = at_second(s);
        const trace_line* before = at_second(s - 1);
        ASSERT_NE(now, nullptr);
        SCOPED_TRACE("second " + std::to_string(s));
        const double span = seconds(*now, *before);
        const double sink = before->altitude - now->altitude;
        const double flown = std::hypot(now->north - before->north, now->east - before->east);
        EXPECT_NEAR(now->speed, 320.0, 0.5);
        EXPECT_GT(sink / span, 13.5);
        EXPECT_LT(sink / span, 17.5);
        EXPECT_GT(std::atan2(sink, flown) * 180.0 / M_PI, 2.4);
        EXPECT_LT(std::atan2(sink, flown) * 180.0 / M_PI, 3.1);
    }
    for (const trace_line& x : t) {
        EXPECT_EQ(x.entity_state, 1) << "pass " << x.pass;
        EXPECT_GT(x.altitude, runway.elevation + 250.0) << "pass " << x.pass;
    }
    EXPECT_GT(seconds(t.back(), start), 45.0);
}

// The trimmed power is the lever's until a throttle key moves it: looking at the instruments and
// back, asking for the position, stepping the radar, the approach holds its 320 ft/s.
TEST(Flight, TheFinalApproachKeepsItsTrimmedPowerThroughKeysThatAreNotTheThrottle) {
    temp_dir dir;
    std::string game = game_flying(dir, "approach", intermediate_realism);
    auto t = fly("200 key F3\n600 key F1\n900 key T\n1200 key 2\n3200 close\n", game);
    ASSERT_GT(t.size(), 1400u);
    const trace_line& start = t[0];
    for (const trace_line& x : t) {
        if (seconds(x, start) > 30.0) break;
        EXPECT_NEAR(x.speed, 320.0, 0.5) << "pass " << x.pass;
    }
    EXPECT_GT(seconds(t.back(), start), 30.0);
}

TEST(Flight, LandingOnTheRunwayStopsWithTheBrakes) {
    temp_dir dir;
    std::string game = game_flying(dir, "approach", intermediate_realism);
    const runway_geometry runway = home_runway(game);
    const double ground = runway.elevation + GEAR_HEIGHT;
    // Three miles out on the slope, gear down and trimmed: the stick left alone down the slope,
    // the throttle closed and the nose raised a little just before the runway; after the
    // touchdown the engine is cut and the brakes set.
    const long brake_tick = FLIGHT_START_TICK + FINAL_APPROACH_BRAKES;
    auto t = fly(final_approach_keys() + "10800 close\n", game);
    ASSERT_GT(t.size(), 4000u);
    EXPECT_GT(t[0].altitude, ground + 150.0);
    EXPECT_FALSE(on_runway(runway, t[0].north, t[0].east)) << "the start is short of the threshold";

    size_t touchdown = 0;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].altitude <= ground + 0.01) {
            touchdown = i;
            break;
        }
    }
    ASSERT_GT(touchdown, 0u);
    const trace_line& td = t[touchdown];
    EXPECT_LT(td.tick, brake_tick - 30) << "down before the engine is cut";
    EXPECT_TRUE(on_runway(runway, td.north, td.east));
    // Above the stall speed with the gear and flaps down, sqrt(0.5586 x 21500 lb) = 109.6 kt
    // equivalent (186 ft/s true at the runway's height), and far below the normal level's 500 ft/s.
    EXPECT_GT(td.speed, 186.0);
    EXPECT_LT(td.speed, 400.0);

    // From there on it rolls on its wheels at the runway's height, slowing all the time; with
    // the brakes on the three wheels drag at least 3 x 4500 lbf, 0.63 g on 21500 lb.
    const trace_line* braked = nullptr;
    for (size_t i = touchdown; i < t.size(); ++i) {
        EXPECT_NEAR(t[i].altitude, ground, 0.01) << "pass " << t[i].pass;
        EXPECT_EQ(t[i].entity_state, 1);
        EXPECT_TRUE(on_runway(runway, t[i].north, t[i].east)) << "pass " << t[i].pass;
        if (i > touchdown) {
            EXPECT_LE(t[i].speed, t[i - 1].speed) << "pass " << t[i].pass;
        }
        if (braked == nullptr && t[i].tick >= brake_tick + 10) braked = &t[i];
    }
    ASSERT_NE(braked, nullptr);
    const trace_line* second_later = nullptr;
    for (const trace_line& x : t)
        if (x.tick >= braked->tick + 100) {
            second_later = &x;
            break;
        }
    ASSERT_NE(second_later, nullptr);
    double seconds = (second_later->tick - braked->tick) * 0.01;
    EXPECT_GT((braked->speed - second_later->speed) / seconds, 3.0 * 4500.0 / 21500.0 * 32.174);
    const trace_line& last = t.back();
    EXPECT_EQ(last.speed, 0.0);
    EXPECT_EQ(last.entity_state, 1);
    EXPECT_EQ(last.flight_over, 0);
    EXPECT_EQ(last.flight_state, 2);
    size_t stopped = 0;
    while (stopped < t.size() && t[stopped].speed != 0.0) ++stopped;
    for (size_t i = stopped; i < t.size(); ++i) {
        EXPECT_EQ(t[i].speed, 0.0);
        EXPECT_EQ(t[i].north, last.north);
    }

    // The same approach with the gear raised at the start: the belly meets the ground and at the
    // normal landing level a touchdown with the gear up is a crash.
    auto belly = fly(final_approach_keys(true) + "10800 close\n", game);
    ASSERT_FALSE(belly.empty());
    size_t contact = 0;
    while (contact < belly.size() && belly[contact].entity_state == 1) ++contact;
    ASSERT_LT(contact, belly.size());
    EXPECT_EQ(belly[contact].flight_over, 1);
    EXPECT_LT(belly[contact].altitude, ground + 16.7 / 2.0);
    EXPECT_EQ(belly.back().entity_state, 0);
}

TEST(Flight, DiveIntoTheTerrainEndsTheFlight) {
    temp_dir dir;
    std::string game = game_flying(dir, "instant1", crashes_and_strict_landings);
    // A push into a steady dive of about 16 degrees, the stick then centred; crashes destroy,
    // and at the normal landing level a touchdown above 500 ft/s is a crash.
    auto t = fly("150 down KP8\n300 up KP8\n450 key KP5\n10500 close\n", game);
    ASSERT_FALSE(t.empty());
    EXPECT_GT(t[0].altitude, 14000.0);
    const trace_line& last = t.back();
    EXPECT_EQ(last.entity_state, 0);
    EXPECT_EQ(last.flight_over, 1);
    EXPECT_GE(last.flight_state, 6);   // the dead states
    EXPECT_LE(last.flight_state, 8);
    EXPECT_LT(last.altitude, 3000.0);
}

TEST(Flight, EjectionEndsTheFlightWithTheEjectionMenu) {
    temp_dir dir;
    std::string game = game_flying(dir, "instant1");
    auto t = fly("450 key ALT+E\n900 close\n", game);
    ASSERT_FALSE(t.empty());
    const trace_line& last = t.back();
    EXPECT_EQ(last.end_reason, 1);   // survived: high, slow and wings level
    EXPECT_GE(last.flight_state, 23);
    EXPECT_EQ(last.entity_state, 2);   // the empty aircraft falls on
}

// The flight keeps the clock's pace however many ticks a pass takes: a cruise closed at one tick
// has flown as far at one, two or five ticks a pass, and every hundred passes of two ticks are two
// seconds of flight.
TEST(Flight, RunsInRealTimeWhateverTheTicksPerPass) {
    temp_dir dir;
    std::string game = game_flying(dir, "instant1");
    const long close_tick = FLIGHT_START_TICK + 3000;
    auto distance = [](const trace_line& a, const trace_line& b) { return std::hypot(b.north - a.north, b.east - a.east); };
    const auto reference = fly("3000 close\n", game, 2);
    ASSERT_GT(reference.size(), 1000u);
    const double reference_distance = distance(reference.front(), reference.back());
    for (int ticks_per_pass : {1, 2, 5}) {
        const auto t = ticks_per_pass == 2 ? reference : fly("3000 close\n", game, ticks_per_pass);
        ASSERT_FALSE(t.empty()) << ticks_per_pass;
        EXPECT_EQ(t.back().entity_state, 1) << ticks_per_pass;
        EXPECT_EQ(t.back().flight_state, 2) << ticks_per_pass;
        EXPECT_LE(t.back().tick, close_tick) << ticks_per_pass;
        EXPECT_GT(t.back().tick, close_tick - 5) << ticks_per_pass << " ticks a pass: within one pass of the close";
        EXPECT_NEAR(distance(t.front(), t.back()), reference_distance, 0.01 * reference_distance) << ticks_per_pass;
    }
    // From the second pass on: the first one is the entry's tenth of a second.
    for (size_t i = 1; i + 100 < reference.size(); ++i) {
        const trace_line& a = reference[i];
        const trace_line& b = reference[i + 100];
        ASSERT_EQ(b.tick - a.tick, 200) << "pass " << a.pass;
        const double expected = (a.speed + b.speed) / 2.0 * 2.0;
        ASSERT_NEAR(distance(a, b), expected, 0.01 * expected) << "passes " << a.pass << " to " << b.pass;
    }
}
