// The engine's flame and the weapon view in whole flights: the afterburner's flame seen from the
// side starts behind the jet pipe, not inside the fuselage; the weapon view of a bomb ends
// watching its explosion and crater from outside them; a missile in the weapon view is a slender
// grey body in a haze of smoke, not a white wall.
#include "flight_trace.h"
#include "screen_dump.h"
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

// The palette entry the afterburner's flame is drawn in.
constexpr int FLAME = 240;

screen_dump fly_and_dump_one(const char* mission, const std::string& script, const std::string& name) {
    temp_dir dir;
    const std::string game = game_flying(dir, mission);
    const std::string dumps = dir.file("dumps"), trace = dir.file("trace.txt");
    program_run r = fly_dumping(game, script, trace, dumps);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    return read_screen_dump(dumps + "/" + name + ".bmp");
}

TEST(EngineFlame, TheAfterburnerFlameStartsBehindTheJetPipe) {
    // The chase view (F5) turned three steps to the side, then the afterburner lit (\ five times).
    std::string script = "100 key F5\n";
    for (int k = 0; k < 5; ++k) script += std::to_string(650 + 15 * k) + " key BACKSLASH\n";
    script += "760 key RIGHT\n780 key RIGHT\n800 key RIGHT\n1000 dump side\n1020 close\n";
    const screen_dump d = fly_and_dump_one("instant1", script, "side");
    ASSERT_TRUE(d.ok);
    // The orbit looks at the aircraft's reference point, in the middle of the picture. The jet
    // pipe ends 22 ft behind it and the lit flame reaches 22 ft further: seen from the side its
    // nearest pixel lies about half as far from the middle as its farthest. A flame that starts
    // inside the fuselage, 8 ft behind the point, comes to a fifth.
    double nearest = 1e9, farthest = 0.0;
    int pixels = 0;
    for (int y = 0; y < screen_dump::H; ++y)
        for (int x = 0; x < screen_dump::W; ++x)
            if (d.at(x, y) == FLAME) {
                const double r = std::hypot(x - 320.0, y - 240.0);
                nearest = std::min(nearest, r);
                farthest = std::max(farthest, r);
                ++pixels;
            }
    ASSERT_GT(pixels, 500) << "the flame is seen";
    EXPECT_GT(nearest / farthest, 0.4) << nearest << " of " << farthest;
}

// A flight of the instant-action mission with a MK_82 on every station, starting at `altitude`,
// read back as its trace (the ownship and the first weapon slot) and the named dumps.
struct weapon_flight {
    std::vector<trace_line> trace;
    std::map<long, screen_dump> dumps;
    std::map<long, std::string> files;
};

constexpr int WEAPON_SLOT = 170;

int count_if_in(const screen_dump& d, const std::function<bool(uint8_t)>& test) {
    return static_cast<int>(std::count_if(d.px.begin(), d.px.end(), test));
}

weapon_flight fly_weapon(const std::string& script, float altitude, long first, long last, long every,
                         const std::function<void(settings_block_record&)>& loadout,
                         const std::function<void(std::string&)>& place = nullptr) {
    temp_dir dir;
    const std::string game = game_flying(dir, "instant1", loadout);
    const std::string path = game + "/theater/tvx/instant1.own";
    std::string own = read_file(path);
    std::memcpy(&own[16], &altitude, 4);
    if (place) place(own);
    write_file(path, own);
    std::string full = script;
    for (long t = first; t <= last; t += every) full += std::to_string(t) + " dump d" + std::to_string(t) + "\n";
    full += std::to_string(last + 20) + " close\n";
    const std::string dumps = dir.file("dumps"), trace = dir.file("trace.txt");
    std::filesystem::create_directories(dumps);
    program_run r = run_program_headless({.working_dir = game,
                                          .script = OPENING_KEYS + in_flight(full),
                                          .env = {{"TORVANE_FLY", "1"},
                                                  {"TORVANE_TRACE", trace},
                                                  {"TORVANE_TRACE_SLOTS", "0," + std::to_string(WEAPON_SLOT)},
                                                  {"TORVANE_DUMP_DIR", dumps}},
                                          .timeout_seconds = 240});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    weapon_flight f;
    f.trace = read_trace(trace, 2);
    for (long t = first; t <= last; t += every) {
        f.dumps[t] = read_screen_dump(dumps + "/d" + std::to_string(t) + ".bmp");
        f.files[t] = read_file(dumps + "/d" + std::to_string(t) + ".bmp");
    }
    return f;
}

// How many pixels of a dump are near white in the palette it was shown with.
int near_white(const screen_dump& d, const std::string& bmp) {
    if (bmp.size() < 54 + 256 * 4) return -1;
    uint32_t header;
    std::memcpy(&header, bmp.data() + 14, 4);
    const size_t palette = 14 + header;
    if (palette + 256 * 4 > bmp.size()) return -1;
    bool white[256];
    for (int e = 0; e < 256; ++e) {
        const uint8_t b = static_cast<uint8_t>(bmp[palette + 4 * e]), g = static_cast<uint8_t>(bmp[palette + 4 * e + 1]),
                      r = static_cast<uint8_t>(bmp[palette + 4 * e + 2]);
        white[e] = std::min({r, g, b}) >= 215;
    }
    return count_if_in(d, [&](uint8_t v) { return white[v]; });
}

// Palette entries the explosions glow in (the display's ink excepted).
bool glows(uint8_t v) { return v >= 209 && v != 223; }

TEST(WeaponView, ABombsViewEndsWatchingItsExplosionFromOutside) {
    // Autopilot, the air-to-ground weapon, release at 3000 ft, then the weapon view (F6).
    const weapon_flight f = fly_weapon("100 key a\n300 key 4\n400 key ENTER\n420 key F6\n", 3000.0f, 1500, 2100, 10,
                                       [](settings_block_record& s) {
                                           s.loadout_changed = 1;
                                           for (store_station_entry& e : s.loadout_block) e = {6, 1};
                                       });
    ASSERT_GT(f.trace.size(), 100u);
    long impact = -1;
    bool falling = false;
    for (const trace_line& t : f.trace) {
        if (t.slots[1].cls == ENTITY_BOMB) falling = true;
        else if (falling) {
            impact = t.tick - FLIGHT_START_TICK;
            break;
        }
    }
    ASSERT_GT(impact, 1520) << "the bomb falls into the dumps' time";
    ASSERT_LT(impact, 1900);
    const long total = screen_dump::W * screen_dump::H;
    // While it falls: the bomb in the middle of the picture, little glowing.
    const screen_dump& falling_view = f.dumps.at(1500);
    ASSERT_TRUE(falling_view.ok);
    EXPECT_LT(count_if_in(falling_view, glows), total / 100);
    // Its explosion is seen whole: a fireball that glows over part of the picture, not all of it.
    int largest = 0;
    for (long t = (impact / 10 + 1) * 10; t <= impact + 100 && t <= 2100; t += 10) {
        ASSERT_TRUE(f.dumps.at(t).ok) << t;
        largest = std::max(largest, count_if_in(f.dumps.at(t), glows));
    }
    EXPECT_GT(largest, total / 100) << "the fireball is seen";
    EXPECT_LT(largest, total / 2) << "from outside it";
    // Afterwards the crater lies on the ground ahead, small: the picture is sky and ground.
    const screen_dump& after = f.dumps.at(2100);
    const std::set<uint8_t> before_colours(falling_view.px.begin(), falling_view.px.end());
    // The crater's dark earth covered half the picture when the camera sat in it.
    const int dark = count_if_in(after, [&](uint8_t v) { return before_colours.count(v) == 0; });
    EXPECT_LT(dark, total / 20) << "colours the fall never showed";
}

TEST(WeaponView, AMissileIsASlenderBodyInAHazeOfSmoke) {
    // 20000 ft south of the first enemy fighter and heading for it: r the radar, Shift+D the
    // dogfight mode that locks it, Enter the AIM-9, F6 the weapon view, two steps round to its side.
    const auto place = [](std::string& own) {
        const double north = 644253.875, east = 759083.25;
        std::memcpy(&own[20], &north, 8);
        std::memcpy(&own[28], &east, 8);
    };
    const weapon_flight f = fly_weapon("60 key r\n100 key SHIFT+D\n450 key ENTER\n460 key F6\n540 key LEFT\n545 key LEFT\n",
                                       20000.0f, 600, 620, 20, nullptr, place);
    ASSERT_FALSE(f.trace.empty());
    for (long t : {600L, 620L}) {
        SCOPED_TRACE(t);
        const trace_line* line = nullptr;
        for (const trace_line& l : f.trace)
            if (l.tick <= FLIGHT_START_TICK + t - 2) line = &l;
        ASSERT_NE(line, nullptr);
        ASSERT_EQ(line->slots[1].cls, ENTITY_MISSILE) << "the missile flies";
        ASSERT_TRUE(f.dumps.at(t).ok);
        // The body is grey and its smoke lets the world through: little of the picture is
        // white. A foot-thick white body in an opaque white trail made three to four percent.
        const int white = near_white(f.dumps.at(t), f.files.at(t));
        ASSERT_GE(white, 0);
        EXPECT_LT(white, screen_dump::W * screen_dump::H * 25 / 1000);
    }
}

}  // namespace
