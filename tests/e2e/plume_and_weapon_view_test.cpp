// The engine's flame and the weapon view in whole flights: the afterburner's flame seen from the
// side starts behind the jet pipe, not inside the fuselage.
#include "flight_trace.h"
#include "screen_dump.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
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

}  // namespace
