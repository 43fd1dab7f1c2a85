// Restarting a mission from the in-flight menus in whole-program runs, read back from the trace:
// the real modules rebuild the world as the mission starts, and the flight goes on from there.
#include "flight_trace.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr size_t SLOTS = 4;   // the ownship and the mission's first three aircraft

double distance(const trace_line& a, const trace_line& b) { return std::hypot(b.north - a.north, b.east - a.east); }

TEST(Restart, TheRestartedMissionFliesAgainFromItsStart) {
    const struct {
        const char* name;
        std::string keys;   // ticks from the flight's start
        int end_reason;     // before the restart
        int ownship_state;
    } cases[] = {
        // Esc, then down three lines to "Restart MIssiOn".
        {"from the pause menu", "600 key ESC\n700 key DOWN\n740 key DOWN\n780 key DOWN\n820 key ENTER\n", 0, 1},
        // Ejected: down one line of the ejection menu to "Restart MIssiOn".
        {"after an ejection", "450 key ALT+E\n700 key DOWN\n760 key ENTER\n", 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        const std::string trace = dir.file("trace.txt");
        const std::string game = game_flying(dir, "instant1");
        program_run r = run_program_headless({.working_dir = game,
                                              .script = OPENING_KEYS + in_flight(c.keys + "1600 close\n"),
                                              .env = {{"TORVANE_FLY", "1"},
                                                      {"TORVANE_TRACE", trace},
                                                      {"TORVANE_TRACE_SLOTS", "0,1,2,3"}}});
        ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
        const std::vector<trace_line> t = read_trace(trace, SLOTS);
        ASSERT_FALSE(t.empty());

        // The restart pass, then the resume, then flying again.
        size_t restart = 0;
        while (restart < t.size() && t[restart].flight_state != 25) ++restart;
        ASSERT_LT(restart + 2, t.size()) << "no restart";
        const trace_line& before = t[restart];
        EXPECT_EQ(before.end_reason, c.end_reason);
        EXPECT_EQ(before.entity_state, c.ownship_state);
        EXPECT_GT(distance(t[0], before), 3000.0) << "the ownship had flown on before the restart";
        EXPECT_EQ(t[restart + 1].flight_state, 1);
        EXPECT_EQ(t[restart + 2].flight_state, 2);

        // Its first frame is the mission's first frame again: the ownship and the aircraft
        // where and as they were when the flight began.
        const size_t first = restart + 3;
        const trace_line& again = t[first];
        const trace_line& then = t[0];
        EXPECT_EQ(again.entity_state, 1);
        EXPECT_EQ(again.end_reason, 0);
        EXPECT_EQ(again.flight_over, 0);
        EXPECT_NEAR(again.north, then.north, 0.5);
        EXPECT_NEAR(again.east, then.east, 0.5);
        EXPECT_NEAR(again.altitude, then.altitude, 0.5);
        EXPECT_NEAR(again.speed, then.speed, 0.5);
        EXPECT_NEAR(again.heading, then.heading, 0.01);
        EXPECT_NEAR(again.pitch, then.pitch, 0.01);
        EXPECT_NEAR(again.roll, then.roll, 0.01);
        for (size_t s = 1; s < SLOTS; ++s) {
            EXPECT_EQ(again.slots[s].cls, then.slots[s].cls) << "slot " << s;
            EXPECT_EQ(again.slots[s].state, then.slots[s].state) << "slot " << s;
            EXPECT_NEAR(again.slots[s].north, then.slots[s].north, 0.5) << "slot " << s;
            EXPECT_NEAR(again.slots[s].east, then.slots[s].east, 0.5) << "slot " << s;
            EXPECT_NEAR(again.slots[s].altitude, then.slots[s].altitude, 0.5) << "slot " << s;
            EXPECT_NEAR(again.slots[s].speed, then.slots[s].speed, 0.5) << "slot " << s;
        }
        // The first frame after it is the tenth of a second a start takes, as it was then.
        EXPECT_NEAR(distance(again, t[first + 1]), distance(then, t[1]), 0.5);
        for (size_t k = first; k < t.size(); ++k) {
            ASSERT_EQ(t[k].flight_state, 2) << "pass " << t[k].pass;
            ASSERT_EQ(t[k].entity_state, 1) << "pass " << t[k].pass;
            ASSERT_EQ(t[k].end_reason, 0) << "pass " << t[k].pass;
        }
        // And it flies on until the window closes.
        const trace_line& last = t.back();
        EXPECT_EQ(last.flight_state, 2);
        EXPECT_EQ(last.entity_state, 1);
        EXPECT_GT(distance(t[first], last), 3000.0);
    }
}

}  // namespace
