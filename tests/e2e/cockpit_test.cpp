// The cockpit in a whole flight: the front panel around the 3D window with a live altimeter, the
// instrument view with the lower panel and the landing aid's needles on its attitude indicator,
// and the doubled 3D picture inside the panel.
#include "cockpit_panels.h"
#include "flight_trace.h"
#include "screen_dump.h"
#include "support.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int W = 640, H = 480;

using dump = screen_dump;

// A picture of the generated game as the picture store decodes it.
struct strip {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
};

strip game_picture(const char* name) {
    strip s;
    s.px = generated_picture(name, &s.w, &s.h);
    return s;
}

// The digit of a glyph cell of the strip (glyph width gw, height gh) at (x, y); -1 for no digit
// (a blank cell or a cell that matches no glyph).
int read_digit(const dump& d, const strip& s, int gw, int gh, int x, int y) {
    for (int g = 0; g < 10; ++g) {
        bool same = true;
        for (int row = 0; row < gh && same; ++row)
            for (int col = 0; col < gw && same; ++col) {
                const uint8_t ink = s.px[static_cast<size_t>(row * s.w + g * gw + col)];
                same = ink == 0 || d.at(x + col, y + row) == ink;
            }
        if (same) return g;
    }
    return -1;
}

// The gear lamp of the instrument view's lower panel: lit, its picture; dark, the panel's own
// picture under it, which differs from the lamp's.
void expect_gear_lamp(const dump& instruments, bool lit) {
    const strip lamp = game_picture("cd:cockpit\\gear.bmp");
    const loaded_panel panel2 = generated_panel(2);
    ASSERT_GT(lamp.w * lamp.h, 0);
    long unlike_lamp = 0;
    for (int y = 0; y < lamp.h; ++y)
        for (int x = 0; x < lamp.w; ++x) {
            const uint8_t ink = lamp.px[static_cast<size_t>(y * lamp.w + x)];
            if (ink == 0) continue;
            const uint8_t seen = instruments.at(7 + x, 320 + y);
            ASSERT_EQ(seen, lit ? ink : panel2.picture_at(7 + x, 320 + y)) << x << ", " << y;
            if (seen != ink) ++unlike_lamp;
        }
    if (!lit) {
        EXPECT_GT(unlike_lamp, 0) << "the dark lamp looks like the lit one";
    }
}

TEST(CockpitInFlight, PanelsInstrumentsAndDoubling) {
    temp_dir dir;
    const std::string game = copy_game_dir(dir);
    const std::string dumps = dir.file("dumps"), trace = dir.file("trace.txt");
    std::filesystem::create_directories(dumps);
    const std::string script =
        "200 dump front\n"
        "210 key F3\n260 dump instruments\n"
        "270 key F1\n280 key m\n330 dump doubled\n"
        "340 close\n";
    program_run r = fly_dumping(game, script, trace, dumps);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const dump front = read_screen_dump(dumps + "/front.bmp"), instruments = read_screen_dump(dumps + "/instruments.bmp"),
               doubled = read_screen_dump(dumps + "/doubled.bmp");
    ASSERT_TRUE(front.ok && instruments.ok && doubled.ok);
    const loaded_panel panel0 = generated_panel(0), panel2 = generated_panel(2);

    // Every plain panel pixel shows the panel's picture.
    auto plain_panel_differs = [](const dump& d, const loaded_panel& p) {
        long n = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (p.mask_at(x, y) == 66 && d.at(x, y) != p.picture_at(x, y)) {
                    if (n++ == 0) ADD_FAILURE() << "first plain panel pixel that differs: " << x << ", " << y;
                }
        return n;
    };
    EXPECT_EQ(plain_panel_differs(front, panel0), 0);
    EXPECT_EQ(plain_panel_differs(instruments, panel2), 0);

    // The altimeter shows the traced altitude in hundreds of feet.
    double altitude = -1.0;
    {
        std::istringstream lines(read_file(trace));
        for (std::string text; std::getline(lines, text);) {
            std::istringstream f(text);
            long pass, tick;
            int state, reason, over, entity_state;
            double north, east, alt;
            f >> pass >> tick >> state >> reason >> over >> entity_state >> north >> east >> alt;
            if (f && tick <= FLIGHT_START_TICK + 198) altitude = alt;
        }
    }
    ASSERT_GE(altitude, 0.0);
    const strip white8 = game_picture("cd:cockpit\\white8.bmp");
    ASSERT_EQ(white8.h, 8);
    int shown = 0, digits = 0;
    for (int i = 0; i < 5; ++i) {
        const int g = read_digit(front, white8, 6, 8, 355 + 6 * i, 429);
        if (g < 0 && digits == 0 && i < 3) continue;   // a blanked leading zero
        ASSERT_GE(g, 0) << "altimeter cell " << i;
        shown = shown * 10 + g;
        ++digits;
    }
    EXPECT_NEAR(shown, altitude, 100.0);

    // The instrument view: the gear lamp lit on the lower panel, the shared lamps 240 rows up.
    expect_gear_lamp(instruments, true);
    for (auto [x, y, w, h] : {std::array<int, 4>{43, 255, 20, 8}, {20, 289, 20, 8}, {1, 308, 20, 8}, {296, 243, 20, 8}})
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) ASSERT_EQ(instruments.at(x + i, y + j - 240), front.at(x + i, y + j)) << x << ", " << y;

    // Doubled across: every 3D pixel repeats (the head-up display's symbols in colour 223 are drawn
    // over it undoubled), and the panel around it is still the panel.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; x += 2)
            if (panel0.sees(x, y) && panel0.sees(x + 1, y) && doubled.at(x, y) != 223 && doubled.at(x + 1, y) != 223) {
                ASSERT_EQ(doubled.at(x, y), doubled.at(x + 1, y)) << x << ", " << y;
            }
    EXPECT_EQ(plain_panel_differs(doubled, panel0), 0);
}

// On the final approach to the home runway with the landing aid selected, the instrument view's
// large attitude indicator draws both needles across its ball (radius 30 about 320, 303): the
// localiser on the centreline, and the glide slope above the aircraft symbol's row below the path
// (fly up) and under it above the path, the cue of the head-up display's needles.
TEST(CockpitInFlight, TheLargeAttitudeIndicatorShowsTheLandingAidsNeedles) {
    constexpr int NEEDLE = 212, CX = 320, CY = 303, R = 30, CHORD = 40;
    struct approach_case {
        const char* name;
        double height;   // ft above the runway, 18000 ft short of the threshold: the path is 943 ft up
        bool landing_aid;
        int side;        // the glide-slope needle's row against the symbol's: -1 above, 1 under
    };
    const approach_case cases[] = {
        {"below the path", 500.0, true, -1},
        {"above the path", 1500.0, true, 1},
        {"the landing aid not on", 500.0, false, 0},
    };
    for (const approach_case& c : cases) {
        SCOPED_TRACE(c.name);
        temp_dir dir;
        const std::string game = game_flying(dir, "train1");
        const runway_geometry runway = home_runway(game);
        start_ownship_flying_at(game, "train1", runway.north - 18000.0, runway.east,
                                static_cast<float>(runway.elevation + c.height), 0.0f, 290.0f, 3000.0f);
        const std::string dumps = dir.file("dumps"), trace = dir.file("trace.txt");
        const std::string script = std::string("100 key Y\n") + (c.landing_aid ? "130 key L\n" : "") +
                                   "170 key F3\n300 dump instruments\n320 close\n";
        const program_run r = fly_dumping(game, script, trace, dumps);
        ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
        const dump d = read_screen_dump(dumps + "/instruments.bmp");
        ASSERT_TRUE(d.ok);

        // Where the aircraft was: on the centreline, a degree and more off the 3 degree path.
        const std::vector<trace_line> t = read_trace(trace);
        const trace_line* at = nullptr;
        for (const trace_line& x : t)
            if (x.tick <= FLIGHT_START_TICK + 300) at = &x;
        ASSERT_NE(at, nullptr);
        EXPECT_NEAR(at->east, runway.east, 10.0);
        const double elevation = std::atan2(at->altitude - runway.elevation, runway.north - at->north) * 57.2958;
        if (c.side < 0) {
            EXPECT_LT(elevation, 2.0);
        } else if (c.side > 0) {
            EXPECT_GT(elevation, 4.0);
        }

        // The needles: the rows and columns of the ball with a chord of the needle's colour (the
        // ball's own ladder lines are shorter).
        std::vector<int> rows, columns;
        for (int y = CY - R; y <= CY + R; ++y) {
            int n = 0;
            for (int x = CX - R; x <= CX + R; ++x) n += d.at(x, y) == NEEDLE;
            if (n >= CHORD) rows.push_back(y);
        }
        for (int x = CX - R; x <= CX + R; ++x) {
            int n = 0;
            for (int y = CY - R; y <= CY + R; ++y) n += d.at(x, y) == NEEDLE;
            if (n >= CHORD) columns.push_back(x);
        }
        if (c.side == 0) {
            EXPECT_EQ(rows, std::vector<int>{});
            EXPECT_EQ(columns, std::vector<int>{});
            continue;
        }
        EXPECT_EQ(columns, std::vector<int>{CX}) << "the localiser on the centreline";
        ASSERT_EQ(rows.size(), 1u);
        if (c.side < 0) {
            EXPECT_LE(rows[0], CY - 5) << "fly up";
        } else {
            EXPECT_GE(rows[0], CY + 5) << "fly down";
        }
    }
}

// The final approach starts with the gear down and locked: the gear lamp is lit from the first
// frames, and goes out once the gear key has raised the gear.
TEST(CockpitInFlight, TheFinalApproachStartsWithTheGearLampLit) {
    temp_dir dir;
    const std::string game = game_flying(dir, "approach");
    const std::string dumps = dir.file("dumps"), trace = dir.file("trace.txt");
    const program_run r =
        fly_dumping(game, "150 key F3\n250 dump down\n300 key G\n550 dump up\n570 close\n", trace, dumps);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const dump down = read_screen_dump(dumps + "/down.bmp"), up = read_screen_dump(dumps + "/up.bmp");
    ASSERT_TRUE(down.ok && up.ok);
    expect_gear_lamp(down, true);
    expect_gear_lamp(up, false);
}

}  // namespace
