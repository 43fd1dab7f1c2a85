// Farmland from the reconnaissance view of a whole-program flight: the fields' texture no longer
// repeats as one picture laid like wallpaper, so the picture does not line up with itself when
// shifted by a texture's width on the ground or two.
#include "flight_trace.h"
#include "screen_dump.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Over the fields east of Gullhaven, where the view straight down shows fields from edge to edge.
constexpr double NORTH = 434188.0, EAST = 1000025.0;
constexpr float ALTITUDE = 3000.0f;

// Luminance of every pixel of a dump.
struct grey_dump {
    std::vector<double> px;
    double at(int x, int y) const { return px[static_cast<size_t>(y * screen_dump::W + x)]; }
};

// The largest normalised autocorrelation over every shift of 8 to 40 pixels (across or down):
// from the view's height a texture of the ground spans 13 pixels where it repeated every 2500
// ft, 24 where it covers 4700 ft; the same picture laid again and again lines up with itself at
// its width and its multiples, fields that differ from one stretch to the next do not.
double worst_repeat(const grey_dump& g) {
    constexpr int SHORTEST = 8, LONGEST = 40;
    double mean = 0.0;
    for (double v : g.px) mean += v;
    mean /= static_cast<double>(g.px.size());
    double variance = 0.0;
    for (double v : g.px) variance += (v - mean) * (v - mean);
    variance /= static_cast<double>(g.px.size());
    if (variance <= 0.0) return 1.0;
    double worst = -1.0;
    for (int dy = 0; dy <= LONGEST; ++dy)
        for (int dx = -LONGEST; dx <= LONGEST; ++dx) {
            if (std::max(std::abs(dx), dy) < SHORTEST) continue;
            double sum = 0.0;
            long n = 0;
            for (int y = 0; y + dy < screen_dump::H; y += 2)
                for (int x = std::max(0, -dx); x < screen_dump::W && x + dx < screen_dump::W; x += 2, ++n)
                    sum += (g.at(x, y) - mean) * (g.at(x + dx, y + dy) - mean);
            worst = std::max(worst, sum / static_cast<double>(n) / variance);
        }
    return worst;
}

// Fields: green crops or brown ploughland, never the sky's blue or a cockpit's grey.
bool field_colour(const uint8_t* c) { return (c[1] > c[0] + 8 && c[1] > c[2] + 8) || (c[0] > c[1] + 8 && c[1] > c[2] + 8); }

// The earlier ground measured 0.83 here; fields of differing stretches stay near 0.2.
constexpr double REPEAT_BOUND = 0.45;

TEST(Ground, FieldsSeenFromTheReconnaissanceViewDoNotRepeatLikeWallpaper) {
    temp_dir dir;
    const std::string game = game_flying(dir, "instant1");
    std::string own = read_file(game + "/theater/tvx/instant1.own");
    const double north = NORTH, east = EAST;
    const float zero = 0.0f, altitude = ALTITUDE;
    std::memcpy(&own[16], &altitude, 4);
    std::memcpy(&own[20], &north, 8);
    std::memcpy(&own[28], &east, 8);
    std::memcpy(&own[36], &zero, 4);   // heading north: the view's rows run east and west
    std::memcpy(&own[40], &zero, 4);
    std::memcpy(&own[44], &zero, 4);
    write_file(game + "/theater/tvx/instant1.own", own);
    const std::string dumps = dir.file("dumps"), trace = dir.file("trace.txt");
    const program_run r = fly_dumping(game, "60 key F10\n100 dump fields\n110 close\n", trace, dumps);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const screen_dump picture = read_screen_dump(dumps + "/fields.bmp");
    ASSERT_TRUE(picture.ok);
    const screen_dump_palette palette = read_screen_dump_palette(dumps + "/fields.bmp");
    grey_dump g;
    int fields = 0;
    for (int y = 0; y < screen_dump::H; ++y)
        for (int x = 0; x < screen_dump::W; ++x) {
            const uint8_t* c = palette.rgb[picture.at(x, y)];
            fields += field_colour(c);
            g.px.push_back(0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]);
        }
    ASSERT_GT(fields, screen_dump::W * screen_dump::H * 9 / 10) << "the view looks down on fields";
    EXPECT_LT(worst_repeat(g), REPEAT_BOUND);
}

}  // namespace
