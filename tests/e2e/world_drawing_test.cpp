// The world's objects in whole-program flights, seen in the screen dumps: the ownship's
// afterburner plume in the chase view, and the abandoned aircraft's crash seen from the
// ejection viewpoint, its explosion in the glowing colours and the wreck it leaves.
#include "cockpit_panels.h"
#include "flight_trace.h"
#include "screen_dump.h"
#include "sim/vmdb.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace {

constexpr double DEG = 3.14159265358979 / 180.0;
// Palette entries only engines, effects, racks of three and the sun are drawn in.
constexpr int GLOW_FIRST = 209;
constexpr int HUD_INK = 223;

struct drawn_flight {
    std::vector<trace_line> trace;
    std::map<long, screen_dump> dumps;   // by flight tick
};

// Flies the sample interceptor mission from the given altitude; `script` counts from the
// flight's start, and a dump is taken every `every` ticks from `first` to `last`.
drawn_flight fly_and_dump(float altitude, std::string script, long first, long last, long every) {
    temp_dir dir;
    const std::string game = game_flying(dir, "instant1");
    std::string own = read_file(game + "/theater/tvx/instant1.own");
    std::memcpy(&own[16], &altitude, 4);
    write_file(game + "/theater/tvx/instant1.own", own);
    for (long t = first; t <= last; t += every) script += std::to_string(t) + " dump d" + std::to_string(t) + "\n";
    script += std::to_string(last + 20) + " close\n";
    // The script's lines in the order of their ticks.
    std::vector<std::pair<long, std::string>> lines;
    std::istringstream in(script);
    for (std::string line; std::getline(in, line);) lines.push_back({std::stol(line), line});
    std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    script.clear();
    for (const auto& l : lines) script += l.second + "\n";
    const std::string dumps = dir.file("dumps"), trace = dir.file("trace.txt");
    program_run r = fly_dumping(game, script, trace, dumps);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    drawn_flight f;
    f.trace = read_trace(trace);
    for (long t = first; t <= last; t += every) f.dumps[t] = read_screen_dump(dumps + "/d" + std::to_string(t) + ".bmp");
    return f;
}

// The head-up display's ink (its menus stay up after an ejection) is not a glow of the world.
int glowing(const screen_dump& p, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = std::max(y0, 0); y <= std::min(y1, screen_dump::H - 1); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, screen_dump::W - 1); ++x)
            n += p.at(x, y) >= GLOW_FIRST && p.at(x, y) != HUD_INK;
    return n;
}

TEST(WorldDrawing, TheAfterburnerPlumeGlowsBehindTheOwnship) {
    std::string script = "100 key F5\n";
    for (int k = 0; k < 10; ++k) script += std::to_string(110 + 5 * k) + " key MINUS\n";
    for (int k = 0; k < 5; ++k) script += std::to_string(650 + 15 * k) + " key BACKSLASH\n";
    const drawn_flight f = fly_and_dump(15000.0f, script, 600, 1200, 600);
    const screen_dump& idle = f.dumps.at(600);
    const screen_dump& burner = f.dumps.at(1200);
    ASSERT_TRUE(idle.ok);
    ASSERT_TRUE(burner.ok);
    // The chase view keeps the ownship in the middle; the sun is far from it, high in the sky.
    const int at_idle = glowing(idle, 220, 140, 420, 380), with_burner = glowing(burner, 220, 140, 420, 380);
    EXPECT_GT(at_idle, 50) << "the engine glows at idle too";
    EXPECT_GT(with_burner, at_idle + 600) << "the afterburner's plume";
    // The plume trails below the aircraft's centre in the picture.
    EXPECT_GT(glowing(burner, 280, 300, 360, 380), glowing(idle, 280, 300, 360, 380) + 100);
}

TEST(WorldDrawing, TheAbandonedAircraftExplodesWhereItCrashesAndLeavesItsWreck) {
    // Ejected low in the chase view: the view goes to the ejection viewpoint, which stays put,
    // and the empty aircraft flies on into the ground ahead, in a dive steep enough that its
    // wreck is seen as more than a sliver of a row.
    const drawn_flight f = fly_and_dump(600.0f, "100 key F5\n120 down KP8\n180 up KP8\n190 key ALT+E\n", 200, 900, 10);
    ASSERT_FALSE(f.trace.empty());
    const trace_line* eject = nullptr;
    const trace_line* crash = nullptr;
    for (const trace_line& t : f.trace) {
        if (eject == nullptr && t.end_reason != 0) eject = &t;
        if (eject != nullptr && crash == nullptr && t.entity_state == 0) crash = &t;
    }
    ASSERT_NE(eject, nullptr);
    ASSERT_NE(crash, nullptr) << "the aircraft reached the ground";
    const long crash_tick = crash->tick - FLIGHT_START_TICK;
    ASSERT_GT(crash_tick, 220);
    ASSERT_LT(crash_tick, 650);

    // The crash point seen from the ejection point: ahead along the heading, right, and below.
    const double dn = crash->north - eject->north, de = crash->east - eject->east;
    const double h = eject->heading * DEG;
    const double ahead = dn * std::cos(h) + de * std::sin(h), right = de * std::cos(h) - dn * std::sin(h);
    const double below = eject->altitude - crash->altitude;
    ASSERT_GT(ahead, 500.0);
    const loaded_panel front = generated_panel(0);
    const int px = static_cast<int>(std::lround(320.0 + 320.0 * right / ahead));
    const int py = static_cast<int>(std::lround(front.window.y + front.window.height / 2.0 + 320.0 * front.offset +
                                                320.0 * std::tan(eject->pitch * DEG) + 320.0 * below / ahead));
    const auto explosion = [&](long tick) { return glowing(f.dumps.at(tick), px - 14, py - 14, px + 14, py + 14); };

    long before = 200, after = 0;
    for (const auto& [tick, dump] : f.dumps) {
        ASSERT_TRUE(dump.ok) << tick;
        if (tick < crash_tick - 20) before = tick;
        if (after == 0 && tick >= crash_tick) after = tick;
    }
    EXPECT_LE(explosion(before), 3) << "nothing glows there before the crash";
    int largest = 0;
    for (long t = after; t <= after + 60; t += 10) largest = std::max(largest, explosion(t));
    EXPECT_GE(explosion(after + 10), 10) << "the explosion at once, at (" << px << ", " << py << ")";
    EXPECT_GE(largest, 60);
    for (long t = after + 110; t <= 900; t += 10) EXPECT_LE(explosion(t), 2) << "gone at " << t;

    // The wreck stays where the aircraft came down.
    const screen_dump& reference = f.dumps.at(200);
    int changed = 0;
    for (int y = py - 6; y <= py + 6; ++y)
        for (int x = px - 6; x <= px + 6; ++x) {
            changed += f.dumps.at(900).at(x, y) != reference.at(x, y);
            EXPECT_EQ(f.dumps.at(900).at(x, y), f.dumps.at(crash_tick / 10 * 10 + 200).at(x, y)) << x << "," << y;
        }
    EXPECT_GE(changed, 2) << "the wreck";
}

// The generated group file's line of a group: its names in variant order, empty when unlisted.
std::vector<std::string> group_names(const std::string& text, int group) {
    std::istringstream in(text);
    const std::string start = std::to_string(group) + " = ";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(start, 0) != 0) continue;
        std::vector<std::string> names;
        std::istringstream list(line.substr(start.size()));
        for (std::string name; std::getline(list, name, ',');) {
            name.erase(0, name.find_first_not_of(' '));
            while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.pop_back();
            names.push_back(name);
        }
        return names;
    }
    return {};
}

// Every aircraft model has its six variants, every store its racks of two and three, and the
// ammunition dump its wreck and its model record.
TEST(WorldDrawing, TheGroupFileGivesTheVariantsTheDrawingAsksFor) {
    scoped_chdir in(TORVANE_GAME_DIR);
    fatal_guard guard;
    init_memstack();
    vm_load_database("theater/tvx/tvx.vmd");
    for (int level = 0; level < 4; ++level) {
        const std::string text = read_file("theater/tvx/tiles" + std::to_string(level) + ".grp");
        int aircraft = 0;
        for (int id = 1; id < 200; ++id) {
            if (!vm_record_exists(id)) continue;
            const std::vector<std::string> names = group_names(text, id);
            ASSERT_EQ(names.size(), 6u) << id;
            // The engine variants are the shared scripts or an airframe's own copies of them, named
            // with one prefix.
            const std::string& nozzle = names[2];
            ASSERT_GE(nozzle.size(), 6u) << id;
            const std::string prefix = nozzle.substr(0, nozzle.size() - 6);
            EXPECT_EQ(std::vector<std::string>(names.begin() + 1, names.end()),
                      (std::vector<std::string>{"wreck", prefix + "nozzle", prefix + "burner1", prefix + "burner2", "gear"}))
                << id;
            for (size_t k = 2; k <= 4; ++k) EXPECT_TRUE(file_exists("scripts/" + names[k] + ".rwx")) << names[k];
            ++aircraft;
        }
        EXPECT_GT(aircraft, 20);
        for (int id = 200; id <= 215; ++id) {
            const std::vector<std::string> names = group_names(text, id);
            ASSERT_EQ(names.size(), 3u) << id;
            EXPECT_EQ(names[1], names[0] + "2") << id;
            EXPECT_EQ(names[2], names[0] + "3") << id;
            EXPECT_TRUE(file_exists("scripts/" + names[2] + ".rwx")) << names[2];
            // The rack of three is read into the glowing colours: painted near-white, which they hold.
            EXPECT_NE(read_file("scripts/" + names[2] + ".rwx").find("color 1 1 0.94"), std::string::npos) << names[2];
        }
        EXPECT_EQ(group_names(text, 456).size(), 2u);
        EXPECT_EQ(group_names(text, 504), (std::vector<std::string>{"explode"}));
    }
    EXPECT_TRUE(vm_record_exists(456));
}

}  // namespace
