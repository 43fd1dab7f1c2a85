// Whole-program flights seen through the flight view's dumps: the sky above and the ground below
// the horizon, the horizon where the trace's pitch and roll put it in the cockpit and the chase
// views, and the view keys.
#include "cockpit_panels.h"
#include "flight_trace.h"
#include "screen_dump.h"
#include "sky_pixels.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

constexpr double DEG = 3.14159265358979 / 180.0;
constexpr int W = 640, H = 480;

using picture = screen_dump;

struct trace_line {
    long tick;
    double altitude, heading, pitch, roll;
};

struct flight_run {
    std::string game;
    std::vector<trace_line> trace;
    std::map<std::string, picture> dumps;
    std::set<int> sky;
    bool is_sky(int entry) const { return sky.count(entry) != 0; }
    // The trace line of the pass before a dump: the frame a dump shows was drawn in it.
    const trace_line& before(long tick) const {
        const trace_line* found = &trace.front();
        for (const trace_line& t : trace)
            if (t.tick <= tick - 2) found = &t;
        return *found;
    }
    // The first row of a column below which the ground goes on for ten rows; -1 when none. With a
    // panel, only the pixels through which the panel shows the 3D picture count.
    int horizon_row(const picture& p, int x, const loaded_panel* panel = nullptr) const {
        for (int y = 0; y + 10 < H; ++y) {
            if (panel != nullptr && !panel->sees(x, y)) continue;
            bool ground = true;
            int seen = 0;
            for (int k = y; k < H && seen < 10 && ground; ++k) {
                if (panel != nullptr && !panel->sees(x, k)) continue;
                ground = !is_sky(p.at(x, k));
                ++seen;
            }
            if (ground && seen == 10) return y;
        }
        return -1;
    }
    int sky_pixels(const picture& p) const {
        int n = 0;
        for (uint8_t v : p.px) n += is_sky(v);
        return n;
    }
};

// Flies the sample interceptor mission over land, level at the given altitude and heading.
flight_run fly(const temp_dir& dir, const std::string& script, float altitude, float heading) {
    flight_run run;
    run.game = copy_game_dir(dir);
    std::string bytes = read_file(run.game + "/qm_exp.dat");
    const char* mission = "cd:theater\\tvx\\instant1.mis";
    std::memset(&bytes[84], 0, 80);
    std::memcpy(&bytes[84], mission, std::strlen(mission));
    write_file(run.game + "/qm_exp.dat", bytes);
    std::string own = read_file(run.game + "/theater/tvx/instant1.own");
    std::memcpy(&own[16], &altitude, 4);
    std::memcpy(&own[36], &heading, 4);
    write_file(run.game + "/theater/tvx/instant1.own", own);
    const std::string dumps = dir.file("dumps"), trace = dir.file("trace.txt");
    program_run r = fly_dumping(run.game, script, trace, dumps);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    std::istringstream lines(read_file(trace));
    for (std::string text; std::getline(lines, text);) {
        std::istringstream f(text);
        long pass, tick;
        int state, reason, over, entity_state;
        double north, east, speed;
        trace_line t{};
        f >> pass >> tick >> state >> reason >> over >> entity_state >> north >> east >> t.altitude >> speed >>
            t.heading >> t.pitch >> t.roll;
        t.tick = tick;
        if (f) run.trace.push_back(t);
    }
    for (const auto& entry : std::filesystem::directory_iterator(dumps))
        run.dumps[entry.path().stem().string()] = read_screen_dump(entry.path().string());
    run.sky = sky_entries(run.game);
    return run;
}

long dump_tick(const std::string& script, const std::string& name) {
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);)
        if (line.find(" dump " + name) != std::string::npos) return FLIGHT_START_TICK + std::stol(line);
    return 0;
}

// Sky above the horizon and ground below it, a band of rows around it left out.
void expect_sky_above_ground_below(const flight_run& run, const picture& p, double left_row, double right_row,
                                   const std::string& name, const loaded_panel* panel = nullptr) {
    long wrong = 0, checked = 0;
    for (int x = 0; x < W; ++x) {
        const double row = left_row + (right_row - left_row) * x / (W - 1);
        for (int y = 0; y < H; ++y) {
            if (std::fabs(y - row) < 12.0 || (panel != nullptr && !panel->sees(x, y))) continue;
            ++checked;
            if (run.is_sky(p.at(x, y)) != (y < row)) ++wrong;
        }
    }
    EXPECT_LT(wrong, checked / 100) << name << ": pixels on the wrong side of the horizon";
}

TEST(FlightView, CockpitHorizonFollowsPitchAndRoll) {
    temp_dir dir;
    const std::string script =
        "200 dump level\n"
        "210 down KP6\n290 up KP6\n291 key KP5\n390 dump banked\n"
        "400 down KP4\n480 up KP4\n481 key KP5\n"
        "600 down KP2\n690 dump pulling\n720 up KP2\n721 key KP5\n780 dump pulled\n"
        "800 close\n";
    flight_run run = fly(dir, script, 3000.0f, 0.0f);
    ASSERT_FALSE(run.trace.empty());
    // The front panel's 3D window: its rows are taken about the window's centre, moved by the
    // panel's view offset.
    const loaded_panel front = generated_panel(0);
    const double window_centre = front.window.y + front.window.height / 2.0 + 320.0 * front.offset;
    int banked = 0;
    double level_pitch = 0.0;
    for (const char* name : {"level", "banked", "pulling", "pulled"}) {
        ASSERT_TRUE(run.dumps[name].ok) << name;
        const picture& p = run.dumps[name];
        const trace_line& t = run.before(dump_tick(script, name));
        ASSERT_LT(std::fabs(t.roll), 30.0) << name;
        ASSERT_LT(t.altitude, 5000.0) << name;
        if (std::string(name) == "level") level_pitch = t.pitch;
        if (std::fabs(t.roll) > 10.0) ++banked;
        const double centre = window_centre + 320.0 * std::tan(t.pitch * DEG) / std::cos(t.roll * DEG);
        const double left = centre + 320.0 * std::tan(t.roll * DEG), right = centre - 320.0 * std::tan(t.roll * DEG);
        const int seen_left = run.horizon_row(p, 0, &front), seen_right = run.horizon_row(p, W - 1, &front);
        EXPECT_NEAR(seen_left, left, 8.0) << name << " pitch " << t.pitch << " roll " << t.roll;
        EXPECT_NEAR(seen_right, right, 8.0) << name << " pitch " << t.pitch << " roll " << t.roll;
        const double tilt = 640.0 * std::tan(t.roll * DEG);
        if (std::fabs(t.roll) > 5.0) {
            EXPECT_NEAR(seen_left - seen_right, tilt, std::fabs(tilt) * 0.1 + 2.0) << name;
        }
        expect_sky_above_ground_below(run, p, left, right, name, &front);
    }
    EXPECT_EQ(banked, 1) << "one dump is banked";
    const trace_line& pulled = run.before(dump_tick(script, "pulled"));
    EXPECT_GT(pulled.pitch, level_pitch + 5.0) << "the pull-up raised the nose, and the horizon followed";
}

TEST(FlightView, ChaseViewAndTheViewKeys) {
    temp_dir dir;
    const std::string script =
        "200 key F5\n260 dump chase\n"
        "270 down KP6\n350 up KP6\n351 key KP5\n420 dump chase_banked\n430 down KP4\n510 up KP4\n511 key KP5\n"
        "520 key F7\n530 key F8\n540 key F9\n580 dump chase_keys\n"
        "600 key UP\n760 dump chase_high\n"
        "800 key F10\n860 dump recon\n"
        "900 key F5\n920 key F5\n980 dump cockpit\n"
        "1000 key m\n1060 dump doubled\n1080 key SHIFT+M\n1140 dump single\n"
        "1180 close\n";
    flight_run run = fly(dir, script, 3000.0f, 0.0f);
    ASSERT_FALSE(run.trace.empty());
    const double chase_row = 240.0 - 320.0 * std::tan(15.0 * DEG);
    for (const char* name : {"chase", "chase_banked", "chase_keys"}) {
        const picture& p = run.dumps[name];
        ASSERT_TRUE(p.ok) << name;
        EXPECT_NEAR(run.horizon_row(p, 0), chase_row, 8.0) << name;
        EXPECT_NEAR(run.horizon_row(p, W - 1), chase_row, 8.0) << name << ": level whatever the bank";
        expect_sky_above_ground_below(run, p, chase_row, chase_row, name);
    }
    EXPECT_GT(std::fabs(run.before(dump_tick(script, "chase_banked")).roll), 5.0) << "the aircraft banked";
    const double high_row = 240.0 - 320.0 * std::tan(30.0 * DEG);
    EXPECT_NEAR(run.horizon_row(run.dumps["chase_high"], 0), high_row, 8.0) << "the orbit rose a step";
    EXPECT_NEAR(run.horizon_row(run.dumps["chase_high"], W - 1), high_row, 8.0);
    EXPECT_EQ(run.sky_pixels(run.dumps["recon"]), 0) << "looking straight down";
    const trace_line& t = run.before(dump_tick(script, "cockpit"));
    const loaded_panel front = generated_panel(0);
    const double cockpit_row =
        front.window.y + front.window.height / 2.0 + 320.0 * front.offset + 320.0 * std::tan(t.pitch * DEG);
    EXPECT_LT(std::fabs(t.roll), 5.0);
    EXPECT_NEAR(run.horizon_row(run.dumps["cockpit"], 320, &front), cockpit_row, 8.0) << "F5 again: the cockpit";
    // Every 3D pixel of the doubled picture repeats across; the panel around it is not doubled,
    // nor are the head-up display's symbols (colour 223) drawn over it.
    auto columns_doubled = [&front](const picture& p) {
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; x += 2)
                if (front.sees(x, y) && front.sees(x + 1, y) && p.at(x, y) != 223 && p.at(x + 1, y) != 223 &&
                    p.at(x, y) != p.at(x + 1, y))
                    return false;
        return true;
    };
    ASSERT_TRUE(run.dumps["doubled"].ok);
    EXPECT_TRUE(columns_doubled(run.dumps["doubled"]));
    EXPECT_FALSE(columns_doubled(run.dumps["single"]));
}

TEST(FlightView, TurningOrClimbingChangesTheGround) {
    const std::string script = "200 key F5\n300 dump view\n320 close\n";
    temp_dir a, b, c;
    flight_run ahead = fly(a, script, 3000.0f, 0.0f);
    flight_run turned = fly(b, script, 3000.0f, 90.0f);
    flight_run climbed = fly(c, script, 13000.0f, 0.0f);
    auto changed_share = [&](const picture& p, const picture& q) {
        long both = 0, differ = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (!ahead.is_sky(p.at(x, y)) && !ahead.is_sky(q.at(x, y))) {
                    ++both;
                    differ += p.at(x, y) != q.at(x, y);
                }
        return both > 0 ? static_cast<double>(differ) / both : 0.0;
    };
    ASSERT_TRUE(ahead.dumps["view"].ok && turned.dumps["view"].ok && climbed.dumps["view"].ok);
    EXPECT_GT(changed_share(ahead.dumps["view"], turned.dumps["view"]), 0.5) << "a 90 degree turn";
    EXPECT_GT(changed_share(ahead.dumps["view"], climbed.dumps["view"]), 0.5) << "10000 ft higher";
}

// A cockpit view file whose value gives an offset the view cannot use, far beyond the rows the kit
// can place or no number at all, is refused as the program starts, the player's line naming the
// file; 40.5 units, far off the view's axis but placed to a tenth of a row, is read.
TEST(FlightView, ACockpitViewFileWithAnOffsetTheViewCannotUseIsRefusedAtStart) {
    const struct {
        const char* value;
        bool refused;
    } cases[] = {{"1e6", true},   {"-4096", true}, {"4095.5", true}, {"3.5e38", true}, {"1e39", true},
                 {"inf", true},   {"nan", true},   {"40.5", false},  {"-40.5", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        temp_dir dir;
        const std::string game = copy_game_dir(dir);
        // The head-up display's view, the second record: its value, the record's last item.
        const std::string path = game + "/cockpit/cockpit3.vew";
        std::string text = read_file(path);
        const size_t second = text.find('\n') + 1, end = text.find('\r', second), value = text.rfind(' ', end) + 1;
        write_file(path, text.replace(value, end - value, c.value));
        const program_run r = run_program_headless({.working_dir = game, .script = OPENING_KEYS + CLOSING_KEYS});
        if (c.refused) {
            EXPECT_EQ(r.exit_code, 1);
            EXPECT_EQ(r.out, "Error in cockpit.vew file !\n");
            EXPECT_EQ(r.err, "torvane: Error in cockpit.vew file !: cockpit/cockpit3.vew\n");
        } else {
            EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
        }
    }
}

}  // namespace
