// The multi-function displays and the threat display in a whole flight: the left display stepped
// through its pages by key, the titles in the display font at their places, the threat scope, the
// moving map following the aircraft, and the right display filling the screen.
#include "cockpit_panels.h"
#include "flight_trace.h"
#include "glyph_reader.h"
#include "screen_dump.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A glyph strip of the generated game, kept with its pixels.
struct game_strip {
    std::vector<uint8_t> px;
    glyph_strip_font font{};
};

game_strip game_font(const char* name, int glyph_width) {
    scoped_chdir in{TORVANE_GAME_DIR};
    fatal_guard guard;
    init_memstack();
    image_reset_slots();
    game_strip s;
    int w = 0, h = 0;
    s.px = decoded_pixels(name, &w, &h);
    image_reset_slots();
    s.font = {glyph_width, h, w, 0, s.px.data()};
    return s;
}

// Every character of `text` stands in the font from (x, y) on; blanks are not looked at.
bool shows_text(const screen_dump& d, const glyph_strip_font& f, const std::string& text, int x, int y) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ') continue;
        if (!glyph_cell_inked(d.px.data(), f, glyph_index(text[i]), x + static_cast<int>(i) * f.glyph_width, y))
            return false;
    }
    return true;
}

// A title centred on the display position (-0.8, -0.9), as the displays place their texts.
// A title centred at `units` across the display (-1 its left edge), 0.2 from the left edge unless said.
int title_x(int origin_x, const std::string& text, const glyph_strip_font& f, double scale, double units = -0.8) {
    return origin_x + static_cast<int>((units + 1.0) * scale) - static_cast<int>(text.size()) * f.glyph_width / 2;
}
int title_y(int origin_y, const glyph_strip_font& f, double scale) {
    return origin_y + static_cast<int>(0.1 * scale) - f.glyph_height / 2;
}

struct DisplaysInFlight : ::testing::Test {
    static inline temp_dir* dir = nullptr;
    static inline std::string dumps, trace;
    static inline program_run run;

    // One flight of the airborne sample mission: the left display stepped from the radar through
    // every page, the right one on the stores page, then the large view of the right display.
    static void SetUpTestSuite() {
        dir = new temp_dir;
        const std::string game = game_flying(*dir, "instant1");
        dumps = dir->file("dumps");
        trace = dir->file("trace.txt");
        std::filesystem::create_directories(dumps);
        const std::string script =
            "200 dump radar\n"
            "210 key 5\n260 dump jtids\n"
            "270 key 5\n320 dump nav\n"
            "330 key 5\n380 dump damage\n"
            "390 key 5\n440 dump tv\n"
            "450 key 5\n500 dump map1\n"
            "1600 dump map2\n"
            "1610 key 5\n1660 dump off\n"
            "1670 key F4\n1720 dump large\n"
            "1730 close\n";
        run = fly_dumping(game, script, trace, dumps, 300);
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    static screen_dump shot(const char* name) { return read_screen_dump(dumps + "/" + name + ".bmp"); }
};

TEST_F(DisplaysInFlight, KeyFiveStepsTheLeftDisplayThroughItsPages) {
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    const game_strip small = game_font("cd:cockpit\\mfdfnt8.bmp", 6);
    const double s = 69.5;
    struct page_case {
        const char* dump;
        std::string title;   // the whole title, inside the display
        double units;        // its centre across the display
    };
    const page_case cases[] = {
        {"jtids", "JTIDS", -0.7}, {"nav", "NAV", -0.8}, {"damage", "DMG", -0.8}, {"off", "OFF", -0.8},
    };
    for (const auto& c : cases) {
        const screen_dump d = shot(c.dump);
        ASSERT_TRUE(d.ok) << c.dump;
        const int x = title_x(42, c.title, small.font, s, c.units);
        EXPECT_GE(x, 42) << c.dump << ": the title's first letter is inside the display";
        EXPECT_TRUE(shows_text(d, small.font, c.title, x, title_y(340, small.font, s))) << c.dump;
        EXPECT_TRUE(shows_text(d, small.font, "ARM", title_x(456, "ARM", small.font, s), title_y(340, small.font, s)))
            << "the right display keeps the stores page, " << c.dump;
    }
    // The pages differ from one another where the left display stands.
    const char* names[] = {"radar", "jtids", "nav", "damage", "tv", "map1", "off"};
    for (size_t i = 0; i + 1 < std::size(names); ++i) {
        const screen_dump a = shot(names[i]), b = shot(names[i + 1]);
        ASSERT_TRUE(a.ok && b.ok);
        long differ = 0;
        for (int y = 340; y < 480; ++y)
            for (int x = 42; x < 182; ++x) differ += a.at(x, y) != b.at(x, y);
        EXPECT_GT(differ, 20) << names[i] << " to " << names[i + 1];
    }
}

TEST_F(DisplaysInFlight, ThreatScopeFaceIsDrawn) {
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    int w = 0, h = 0;
    std::vector<uint8_t> face;
    {
        scoped_chdir in{TORVANE_GAME_DIR};
        fatal_guard guard;
        init_memstack();
        image_reset_slots();
        face = decoded_pixels("cd:cockpit\\rwrmask.bmp", &w, &h);
        image_reset_slots();
    }
    ASSERT_EQ(w * h, 80 * 80);
    for (const char* name : {"radar", "off"}) {
        const screen_dump d = shot(name);
        ASSERT_TRUE(d.ok);
        long ink = 0, same = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t want = face[static_cast<size_t>(y * w + x)];
                if (want == 0) continue;
                ++ink;
                same += d.at(112 + x, 244 + y) == want;
            }
        // Threat symbols stand on parts of it.
        EXPECT_GT(same * 10, ink * 7) << name;
    }
}

// The small left display's cross hairs (lines through its centre, a ring of radius 21), which
// stand still while the map moves under them.
bool on_cross_hairs(int x, int y) {
    const int cx = 42 + 69, cy = 340 + 70;
    return std::abs(x - cx) <= 1 || std::abs(y - cy) <= 1 || std::fabs(std::hypot(x - cx, y - cy) - 21.0) <= 2.0;
}

// The shift (dx, dy) that carries the first dump's map onto the second's, the one with the
// fewest differing pixels off the cross hairs.
struct shift {
    int dx, dy;
    long differ;
};
shift best_shift(const screen_dump& a, const screen_dump& b, int x0, int y0, int size, int reach) {
    shift best{0, 0, -1};
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
            long differ = 0;
            for (int y = y0 + reach; y < y0 + size - reach; ++y)
                for (int x = x0 + reach; x < x0 + size - reach; ++x)
                    if (!on_cross_hairs(x, y) && !on_cross_hairs(x + dx, y + dy))
                        differ += a.at(x, y) != b.at(x + dx, y + dy);
            if (best.differ < 0 || differ < best.differ) best = {dx, dy, differ};
        }
    return best;
}

TEST_F(DisplaysInFlight, MovingMapFollowsTheAircraft) {
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    const screen_dump a = shot("map1"), b = shot("map2");
    ASSERT_TRUE(a.ok && b.ok);
    const std::vector<trace_line> lines = read_trace(trace);
    auto at = [&](long tick) {
        trace_line last{};
        for (const trace_line& l : lines)
            if (l.tick <= FLIGHT_START_TICK + tick) last = l;
        return last;
    };
    const trace_line from = at(500), to = at(1600);
    ASSERT_GE(to.tick - from.tick, 1000) << "ten seconds apart";
    // A tile of 120 pixels covers 151902.5 feet; the map moves against the aircraft: east to the
    // left, north downwards.
    const double scale = 120.0 / 151902.5;
    const double want_dx = -(to.east - from.east) * scale, want_dy = (to.north - from.north) * scale;
    ASSERT_GT(std::hypot(want_dx, want_dy), 2.0) << "the aircraft moved far enough to see";
    const shift s = best_shift(a, b, 42 + 10, 340 + 10, 120, 12);
    EXPECT_NEAR(s.dx, want_dx, 1.0);
    EXPECT_NEAR(s.dy, want_dy, 1.0);
    // The cross hairs stand at the display's centre in both.
    for (const screen_dump* d : {&a, &b}) {
        EXPECT_EQ(d->at(42 + 69, 340 + 10), 210);
        EXPECT_EQ(d->at(42 + 10, 340 + 70), 210);
    }
}

TEST_F(DisplaysInFlight, LargeViewShowsTheRightDisplay) {
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    const game_strip large = game_font("cd:cockpit\\mfdfnt27.bmp", 18);
    const screen_dump d = shot("large");
    ASSERT_TRUE(d.ok);
    EXPECT_TRUE(shows_text(d, large.font, "ARM", title_x(80, "ARM", large.font, 239.5), title_y(0, large.font, 239.5)));
    // The face fills the 480-pixel square with its corners cut.
    EXPECT_EQ(d.at(80, 240), 215);
    EXPECT_EQ(d.at(559, 240), 215);
    EXPECT_NE(d.at(80, 0), 215);
}

}  // namespace
