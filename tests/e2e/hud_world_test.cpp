// The head-up display on the world in whole flights: the horizon bar on the world's horizon on
// the runway in both views that show the display and at every pixel doubling, the flight-path
// symbol on the true horizontal in level flight, and a locked fighter inside its target box.
#include "cockpit_panels.h"
#include "flight_trace.h"
#include "screen_dump.h"
#include "sky_pixels.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int HUD = 223;
constexpr double DEG = 3.14159265358979 / 180.0;
// The display's centre column and its window's rows in the cockpit view (the view of the
// display has them 240 rows lower).
constexpr int HUD_CX = 319, HUD_TOP = 45, HUD_BOTTOM = 225, HUD_LEFT = 212, HUD_RIGHT = 428;
// Pixels per unit of tangent of the flight view at zoom 1, across and up.
constexpr double VIEW_SCALE = 320.0;

struct world_run {
    std::string game;
    std::map<std::string, screen_dump> dumps;
    std::vector<trace_line> trace;
    std::set<int> sky;

    // The trace line of the pass that drew the frame a dump at `tick` (flight ticks) shows.
    const trace_line& before(long tick) const {
        const long at = FLIGHT_START_TICK + tick - 2;
        const trace_line* found = &trace.front();
        for (const trace_line& t : trace)
            if (t.tick <= at) found = &t;
        return *found;
    }
};

// Flies a copy of the game through the script (ticks from the flight's start), after `prepare`
// changed the copy, and reads back its dumps and its trace with the listed slots.
world_run fly_world(const char* mission, const std::string& script, const std::vector<std::string>& names,
                    const std::string& slots = "0",
                    const std::function<void(const std::string&)>& prepare = nullptr) {
    temp_dir dir;
    world_run run;
    run.game = game_flying(dir, mission);
    if (prepare) prepare(run.game);
    const std::string dumps = dir.file("dumps"), trace = dir.file("trace.txt");
    std::filesystem::create_directories(dumps);
    program_run r = run_program_headless({.working_dir = run.game,
                                          .script = OPENING_KEYS + in_flight(script),
                                          .env = {{"TORVANE_FLY", "1"},
                                                  {"TORVANE_TRACE", trace},
                                                  {"TORVANE_TRACE_SLOTS", slots},
                                                  {"TORVANE_DUMP_DIR", dumps}},
                                          .timeout_seconds = 240});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    for (const std::string& name : names) {
        run.dumps[name] = read_screen_dump(dumps + "/" + name + ".bmp");
        EXPECT_TRUE(run.dumps[name].ok) << name;
    }
    run.trace = read_trace(trace, static_cast<size_t>(std::count(slots.begin(), slots.end(), ',') + 1));
    run.sky = sky_entries(run.game);
    return run;
}

// The screen row on which the panel's camera puts the body's x axis (rows as real numbers).
double boresight_row(const loaded_panel& p) { return p.window.y + p.window.height / 2.0 + VIEW_SCALE * p.offset; }
double boresight_column(const loaded_panel& p) { return p.window.x + p.window.width / 2.0; }

// The first row of a column below which the 3D picture shows ground for eight rows; -1 if none.
int world_horizon_row(const world_run& run, const screen_dump& d, const loaded_panel& p, int x) {
    for (int y = 0; y + 8 < screen_dump::H; ++y) {
        if (!p.sees(x, y) || run.sky.count(d.at(x, y)) != 0) continue;
        bool ground = true;
        for (int k = y; k < y + 8 && ground; ++k) ground = p.sees(x, k) && run.sky.count(d.at(x, k)) == 0;
        if (ground) return y;
    }
    return -1;
}

// The world's horizon beside the display: the middle of the rows found in columns on both sides.
int world_horizon(const world_run& run, const screen_dump& d, const loaded_panel& p) {
    std::vector<int> rows;
    for (int x : {30, 60, 90, 120, 150, 490, 520, 550, 580, 610}) {
        const int y = world_horizon_row(run, d, p, x);
        if (y >= 0) rows.push_back(y);
    }
    if (rows.size() < 6) return -1;
    std::sort(rows.begin(), rows.end());
    return rows[rows.size() / 2];
}

// The row of the display's horizon bar with the ladder level: the one rung 35 pixels each side of
// the flight-path symbol's column (the others reach 30), solid from its ends to the gap around
// the symbol, where no rung's number reads as a line; -1 if none.
int horizon_bar_row(const screen_dump& d, int top, int bottom, int cx) {
    auto line = [&](int y, int from, int to) {
        for (int x = from; x <= to; ++x)
            if (d.at(x, y) != HUD) return false;
        return true;
    };
    for (int y = top; y <= bottom; ++y)
        if (line(y, cx - 35, cx - 10) && line(y, cx + 10, cx + 35) && d.at(cx - 37, y) != HUD && d.at(cx + 37, y) != HUD)
            return y;
    return -1;
}

// How far below the true horizontal the world's horizon lies from this altitude, in pixels.
double dip_pixels(double altitude) {
    const double h = std::max(altitude, 5.0);
    const double distance = std::min(std::sqrt(h) * 7466.9, 486088.0);
    return VIEW_SCALE * h / distance;
}

TEST(HudOnTheWorld, HorizonBarOnTheWorldsHorizonOnTheRunway) {
    // F2 the display's own view, F1 the cockpit; m steps the pixel doubling 0, 1, 2, 3, 0.
    const std::string script =
        "200 dump cockpit_0\n202 key F2\n260 dump hud_0\n262 key m\n320 dump hud_1\n322 key m\n380 dump hud_2\n"
        "382 key m\n440 dump hud_3\n442 key F1\n500 dump cockpit_3\n502 key m\n514 key m\n560 dump cockpit_1\n"
        "562 key m\n620 dump cockpit_2\n622 close\n";
    const std::vector<std::string> names = {"cockpit_0", "cockpit_1", "cockpit_2", "cockpit_3",
                                            "hud_0",     "hud_1",     "hud_2",     "hud_3"};
    world_run run = fly_world("train1", script, names);
    ASSERT_FALSE(run.trace.empty());
    const loaded_panel cockpit = generated_panel(0), hud_view = generated_panel(1);
    const std::map<std::string, long> ticks = {{"cockpit_0", 200}, {"hud_0", 260},     {"hud_1", 320},
                                               {"hud_2", 380},     {"hud_3", 440},     {"cockpit_3", 500},
                                               {"cockpit_1", 560}, {"cockpit_2", 620}};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const bool low = name.rfind("hud", 0) == 0;
        const loaded_panel& panel = low ? hud_view : cockpit;
        const int shift = low ? 240 : 0;
        const trace_line& t = run.before(ticks.at(name));
        ASSERT_LT(std::fabs(t.pitch), 0.5) << "standing level on the runway";
        ASSERT_LT(std::fabs(t.roll), 0.5);
        const screen_dump& d = run.dumps[name];
        const int bar = horizon_bar_row(d, HUD_TOP + shift, HUD_BOTTOM + shift, HUD_CX);
        const int world = world_horizon(run, d, panel);
        ASSERT_GE(bar, 0);
        ASSERT_GE(world, 0);
        // The bar stands for the horizontal through the eye; the world's horizon lies the dip
        // below it (pitch 0 here).
        EXPECT_NEAR(world, bar, 2.0 + dip_pixels(t.altitude)) << "world " << world << ", bar " << bar;
        // And both where the camera of that view puts the level direction.
        EXPECT_NEAR(bar, boresight_row(panel) + VIEW_SCALE * std::tan(t.pitch * DEG), 2.0);
    }
}

// The flight-path symbol's centre in a dump: where every ink pixel of its glyph is lit; {-1, -1}
// when it is not drawn whole inside the display's window.
std::pair<int, int> flight_path_symbol(const screen_dump& d) {
    std::vector<uint8_t> strip;
    int w = 0, h = 0;
    {
        scoped_chdir in{TORVANE_GAME_DIR};
        fatal_guard guard;
        init_memstack();
        image_reset_slots();
        strip = decoded_pixels("cd:cockpit\\hudfnt8.bmp", &w, &h);
        image_reset_slots();
    }
    std::vector<std::pair<int, int>> ink;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < 13; ++x)
            if (strip[static_cast<size_t>(y * w + 322 + x)] != 0) ink.emplace_back(x, y);
    if (ink.empty()) return {-1, -1};
    std::pair<int, int> found{-1, -1};
    int matches = 0;
    for (int y = HUD_TOP; y + h <= HUD_BOTTOM; ++y)
        for (int x = HUD_LEFT; x + 13 <= HUD_RIGHT; ++x) {
            bool all = true;
            for (auto [ix, iy] : ink)
                if (d.at(x + ix, y + iy) != HUD) {
                    all = false;
                    break;
                }
            if (all) found = {x + 6, y + 5}, ++matches;
        }
    return matches == 1 ? found : std::pair<int, int>{-1, -1};
}

TEST(HudOnTheWorld, FlightPathSymbolOnTheHorizontalInLevelFlight) {
    world_run run = fly_world("instant1", "300 dump level\n302 close\n", {"level"});
    ASSERT_GT(run.trace.size(), 20u);
    const trace_line& t = run.before(300);
    // Level: the height changes by a foot or so over the last passes.
    const trace_line& earlier = run.before(260);
    const double climb = std::atan2(t.altitude - earlier.altitude, t.speed * seconds(t, earlier)) / DEG;
    ASSERT_LT(std::fabs(climb), 0.25);
    ASSERT_LT(std::fabs(t.roll), 0.5);
    ASSERT_GT(std::fabs(t.pitch), 1.0) << "the nose above the flight path, so the two differ";
    const loaded_panel cockpit = generated_panel(0);
    const auto [x, y] = flight_path_symbol(run.dumps["level"]);
    ASSERT_GE(y, 0);
    const double horizontal = boresight_row(cockpit) + VIEW_SCALE * std::tan(t.pitch * DEG);
    EXPECT_NEAR(y, horizontal, 2.0);
    EXPECT_NEAR(x, boresight_column(cockpit), 2.0);
    // The world's horizon lies its dip under it.
    const int world = world_horizon(run, run.dumps["level"], cockpit);
    ASSERT_GE(world, 0);
    EXPECT_NEAR(world, horizontal + dip_pixels(t.altitude), 3.0);
}

// The centre of the 9 by 9 target box in the display's window; {-1, -1} unless exactly one.
std::pair<int, int> target_box(const screen_dump& d, int shift) {
    std::pair<int, int> found{-1, -1};
    int count = 0;
    for (int y = HUD_TOP + shift; y + 8 <= HUD_BOTTOM + shift; ++y)
        for (int x = HUD_LEFT; x + 8 < HUD_RIGHT; ++x) {
            bool box = true;
            for (int i = 0; i < 9 && box; ++i)
                box = d.at(x + i, y) == HUD && d.at(x + i, y + 8) == HUD && d.at(x, y + i) == HUD && d.at(x + 8, y + i) == HUD;
            if (box) found = {x + 4, y + 4}, ++count;
        }
    return count == 1 ? found : std::pair<int, int>{-1, -1};
}

TEST(HudOnTheWorld, LockedFighterInsideItsTargetBox) {
    // The ownship 20000 ft south of the first enemy fighter, at its height, heading for it; r
    // powers the radar, Shift+D the dogfight mode, whose radar locks the fighter ahead.
    const auto place = [](const std::string& game) {
        const std::string path = game + "/theater/tvx/instant1.own";
        std::string own = read_file(path);
        const float altitude = 20000.0f, heading = 0.0f;
        const double north = 644253.875, east = 759083.25;
        std::memcpy(&own[16], &altitude, 4);
        std::memcpy(&own[20], &north, 8);
        std::memcpy(&own[28], &east, 8);
        std::memcpy(&own[36], &heading, 4);
        write_file(path, own);
    };
    // Then F2 the display's own view, and m three times: the image doubled both ways.
    const std::vector<long> ticks = {400, 500, 600, 660, 720};
    world_run run = fly_world("instant1",
                              "60 key r\n100 key SHIFT+D\n400 dump near\n500 dump nearer\n600 dump nearest\n"
                              "610 key F2\n660 dump hud_view\n662 key m\n674 key m\n686 key m\n720 dump hud_doubled\n"
                              "722 close\n",
                              {"near", "nearer", "nearest", "hud_view", "hud_doubled"}, "1", place);
    ASSERT_FALSE(run.trace.empty());
    const loaded_panel cockpit = generated_panel(0), hud_view = generated_panel(1);
    const char* names[] = {"near", "nearer", "nearest", "hud_view", "hud_doubled"};
    for (size_t i = 0; i < ticks.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const bool low = i >= 3;
        const loaded_panel& panel = low ? hud_view : cockpit;
        const trace_line& t = run.before(ticks[i]);
        ASSERT_EQ(t.slots.size(), 1u);
        const slot_line& f = t.slots[0];
        // The eye: 15 ft ahead of and 3 ft above the aircraft's reference point, along its axes.
        const double h = t.heading * DEG, p = t.pitch * DEG, r = t.roll * DEG;
        const double fwd[3] = {std::cos(p) * std::cos(h), std::cos(p) * std::sin(h), -std::sin(p)};
        const double right[3] = {std::sin(r) * std::sin(p) * std::cos(h) - std::cos(r) * std::sin(h),
                                 std::sin(r) * std::sin(p) * std::sin(h) + std::cos(r) * std::cos(h),
                                 std::sin(r) * std::cos(p)};
        const double down[3] = {std::cos(r) * std::sin(p) * std::cos(h) + std::sin(r) * std::sin(h),
                                std::cos(r) * std::sin(p) * std::sin(h) - std::sin(r) * std::cos(h),
                                std::cos(r) * std::cos(p)};
        const double eye[3] = {t.north + 15 * fwd[0] - 3 * down[0], t.east + 15 * fwd[1] - 3 * down[1],
                               -t.altitude + 15 * fwd[2] - 3 * down[2]};
        const double w[3] = {f.north - eye[0], f.east - eye[1], -f.altitude - eye[2]};
        const double along = w[0] * fwd[0] + w[1] * fwd[1] + w[2] * fwd[2];
        const double across = w[0] * right[0] + w[1] * right[1] + w[2] * right[2];
        const double below = w[0] * down[0] + w[1] * down[1] + w[2] * down[2];
        const double range_nm = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]) / 6076.1;
        EXPECT_GT(range_nm, 1.2);
        EXPECT_LT(range_nm, 3.0);
        ASSERT_GT(along, 1000.0);
        const double px = boresight_column(panel) + VIEW_SCALE * across / along;
        const double py = boresight_row(panel) + VIEW_SCALE * below / along;
        const auto [bx, by] = target_box(run.dumps[names[i]], low ? 240 : 0);
        ASSERT_GE(bx, 0) << "one target box";
        // Inside the box: within its four pixels each side of the centre.
        EXPECT_LE(std::fabs(px - bx), 4.0) << px << " " << bx;
        EXPECT_LE(std::fabs(py - by), 4.0) << py << " " << by;
    }
}

}  // namespace
