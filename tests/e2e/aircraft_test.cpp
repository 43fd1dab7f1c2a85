// Whole-program flights with the computer-flown aircraft, read back from the trace with their
// world slots: fighters that intercept the ownship, and training traffic that takes off and lands.
#include "flight_trace.h"
#include "forces/ac.h"
#include "sim/bkp.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>

namespace {

// Along and across a runway from its threshold.
void runway_axes(const runway_record& r, double north, double east, double& along, double& across) {
    double h = r.heading * M_PI / 180.0;
    along = std::cos(h) * (north - r.north) + std::sin(h) * (east - r.east);
    across = -std::sin(h) * (north - r.north) + std::cos(h) * (east - r.east);
}

TEST(AircraftFlight, FightersInterceptTheOwnshipOnAutopilot) {
    // The ownship flies level on the autopilot from the first seconds of the flight.
    std::vector<trace_line> lines = fly("instant1", "100 key a\n" + std::to_string(26000) + " close\n", "1,2,3,4", "5");
    ASSERT_GT(lines.size(), 1000u);
    sample_ground ground;
    const trace_line& first = lines.front();
    double closed_at = -1.0, held_from = -1.0, held = 0.0;
    for (const trace_line& t : lines) {
        double s = seconds(t, first);
        double nearest = 1e12;
        for (size_t k = 0; k < t.slots.size(); ++k) {
            const slot_line& a = t.slots[k];
            ASSERT_EQ(a.cls, ENTITY_AIRCRAFT) << k;
            ASSERT_EQ(a.side, 2) << k;
            if (a.state == 0) continue;
            ASSERT_GE(a.altitude, ground.height(a.north, a.east)) << "aircraft " << k + 1 << " at " << s << " s";
            double d = std::sqrt((a.north - t.north) * (a.north - t.north) + (a.east - t.east) * (a.east - t.east) +
                                 (a.altitude - t.altitude) * (a.altitude - t.altitude));
            nearest = std::min(nearest, d);
        }
        if (closed_at < 0.0 && nearest < 6000.0) closed_at = s;
        if (closed_at >= 0.0 && held < 30.0) {
            if (nearest < 10000.0) {
                if (held_from < 0.0) held_from = s;
                held = s - held_from;
            } else {
                held_from = -1.0;
                held = 0.0;
            }
        }
        ASSERT_GE(t.altitude, ground.height(t.north, t.east));
    }
    ASSERT_GE(closed_at, 0.0) << "no fighter came within 6000 ft";
    EXPECT_LE(closed_at, 180.0);
    EXPECT_GE(held, 30.0);
    // The ownship held its altitude on the autopilot all along.
    EXPECT_NEAR(lines.back().altitude, 15000.0, 300.0);
}

TEST(AircraftFlight, TrainingTrafficTakesOffAndLandsAtSkerry) {
    std::vector<trace_line> lines = fly("train1", "64000 close\n", "1,2", "10");
    ASSERT_GT(lines.size(), 1000u);
    sample_ground ground;
    ASSERT_GE(air_base_table.count, 3);
    const air_base_record& skerry = air_base_table.bases[2];
    const runway_record& runway = skerry.runways[0];
    const double elevation = -static_cast<double>(skerry.down);
    const trace_line& first = lines.front();

    // The jet waits for its start time at 20 s, rolls, and lifts off above its stall speed:
    // class 1, 15936 lb at the start: 117.0 kn indicated, 198.6 ft/s true at the base's height.
    const double stall = std::sqrt(294.96 / (1.373 * 250.0) * 15900.0) * 1.6878 / (1.0 - 1.4625e-5 * elevation);
    double rolled_at = -1.0, lifted_at = -1.0, lift_off_speed = 0.0, arrival_altitude = -1.0;
    const double ground_height = elevation + 4.389;   // the F5's gear
    // Its first point: 40000 ft out along the runway, 4000 ft above it.
    double h = runway.heading * M_PI / 180.0;
    double point_north = runway.north + 40000.0 * std::cos(h), point_east = runway.east + 40000.0 * std::sin(h);
    for (const trace_line& t : lines) {
        const slot_line& jet = t.slots[0];
        double s = seconds(t, first);
        if (rolled_at < 0.0 && jet.speed > 1.0) rolled_at = s;
        if (lifted_at < 0.0 && jet.altitude > ground_height + 3.0) {
            lifted_at = s;
            lift_off_speed = jet.speed;
        }
        if (arrival_altitude < 0.0 && std::hypot(jet.north - point_north, jet.east - point_east) < 2000.0)
            arrival_altitude = jet.altitude;
    }
    // The trace's ticks are the clock's; the simulation runs on its own frame time.
    EXPECT_GT(rolled_at, 15.0);
    EXPECT_LT(rolled_at, 23.0);
    ASSERT_GT(lifted_at, rolled_at);
    EXPECT_GT(lift_off_speed, stall);
    EXPECT_NEAR(arrival_altitude, elevation + 4000.0, 150.0);

    // The transport on its long final touches down on the runway at its gear height, and stops.
    const double transport_gear = 38.3 * 0.33;
    bool airborne = true;
    double touched_at = -1.0;
    for (size_t i = 1; i < lines.size(); ++i) {
        const slot_line& c = lines[i].slots[1];
        if (airborne && c.altitude < elevation + transport_gear + 0.5) {
            airborne = false;
            touched_at = seconds(lines[i], first);
            double along, across;
            runway_axes(runway, c.north, c.east, along, across);
            EXPECT_GT(along, 0.0);
            EXPECT_LT(along, runway.runway_length);
            EXPECT_LT(std::fabs(across), runway.runway_width / 2.0);
            EXPECT_NEAR(c.altitude, ground.height(c.north, c.east) + transport_gear, 0.5);
        }
    }
    ASSERT_GT(touched_at, 0.0) << "the transport never touched down";
    const slot_line& end = lines.back().slots[1];
    EXPECT_LT(end.speed, 1.0);
    EXPECT_EQ(end.state, 1);
    double along, across;
    runway_axes(runway, end.north, end.east, along, across);
    EXPECT_GT(along, 0.0);
    EXPECT_LT(std::fabs(across), runway.runway_width / 2.0);
    EXPECT_NEAR(end.altitude, elevation + transport_gear, 0.5);
}

// Seven minutes of each: patrols and holds keep their heights, the scrambles from Varn Pass
// take off, and nobody flies into the hills. One test a mission, so the two long flights run side by side.
class ActiveMission : public testing::TestWithParam<const char*> {};

TEST_P(ActiveMission, AircraftFlyAboveTheGround) {
    sample_ground ground;
    const char* mission = GetParam();
    std::vector<trace_line> lines = fly(mission, "42000 close\n", "1,2,3,4,5,6", "10");
    ASSERT_GT(lines.size(), 1000u) << mission;
    const trace_line& first = lines.front();
    std::vector<double> lowest(6, 1e9), fastest(6, 0.0);
    for (const trace_line& t : lines)
        for (size_t k = 0; k < t.slots.size(); ++k) {
            const slot_line& a = t.slots[k];
            if (a.state == 0) continue;
            ASSERT_GE(a.altitude, ground.height(a.north, a.east))
                << mission << " aircraft " << k + 1 << " at " << seconds(t, first) << " s";
            lowest[k] = std::min(lowest[k], a.altitude - ground.height(a.north, a.east));
            fastest[k] = std::max(fastest[k], a.speed);
        }
    // Every aircraft moved: the wingman excepted, whose leader, the ownship, stays put.
    for (size_t k = 1; k < 6; ++k) {
        if (lines.back().slots[k].state != 0) {
            EXPECT_GT(fastest[k], 300.0) << mission << " aircraft " << k + 1;
        }
    }
    // The airborne ones stayed well clear of the ground once up.
    EXPECT_GT(lowest[1], 1000.0) << mission;
    EXPECT_GT(lowest[2], 1000.0) << mission;
}

INSTANTIATE_TEST_SUITE_P(AircraftFlight, ActiveMission, testing::Values("active1", "active2"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(AircraftFlight, TraceSlotsAreCheckedAtStart) {
    // The parser's own test covers every form; these show the program refusing at start.
    for (const char* bad : {"1,,2", "171", "a"}) {
        temp_dir dir;
        program_run r = run_program_headless(
            {.script = "100 close\n", .env = {{"TORVANE_TRACE_SLOTS", bad}}});
        EXPECT_EQ(r.exit_code, 2) << bad;
        EXPECT_NE(r.err.find("TORVANE_TRACE_SLOTS"), std::string::npos) << bad;
        EXPECT_EQ(r.out, "") << bad;
    }
}

TEST(AircraftFlight, TraceLinesEndWithTheListedSlots) {
    std::vector<trace_line> lines = fly("train1", "300 close\n", "0,1,170,1");
    ASSERT_GT(lines.size(), 10u);
    const trace_line& t = lines.back();
    EXPECT_EQ(t.slots[0].cls, ENTITY_OWNSHIP);
    EXPECT_DOUBLE_EQ(t.slots[0].north, t.north);
    EXPECT_DOUBLE_EQ(t.slots[0].altitude, t.altitude);
    EXPECT_EQ(t.slots[1].cls, ENTITY_AIRCRAFT);
    EXPECT_EQ(t.slots[1].vm, 2);
    EXPECT_EQ(t.slots[2].cls, 0);
    EXPECT_EQ(t.slots[2].state, 0);
    EXPECT_DOUBLE_EQ(t.slots[3].east, t.slots[1].east);
    // Unset, each line holds only its own thirteen numbers.
    temp_dir dir;
    std::string trace = dir.file("trace.txt");
    program_run r = run_program_headless({.script = OPENING_KEYS + in_flight("100 close\n"),
                                          .env = {{"TORVANE_FLY", "1"}, {"TORVANE_TRACE", trace}}});
    EXPECT_EQ(r.exit_code, 0);
    std::istringstream first_line(read_file(trace).substr(0, read_file(trace).find('\n')));
    int words = 0;
    for (std::string w; first_line >> w;) ++words;
    EXPECT_EQ(words, 13);
}

}  // namespace
