// Farmland from the reconnaissance view of a whole-program flight: the fields' texture does not
// repeat as one picture laid like wallpaper, so the picture does not line up with itself when
// shifted by a texture's width on the ground or two.
#include "flight_trace.h"
#include "screen_dump.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// One field picture laid like wallpaper measures about 0.83 here; fields of differing stretches
// stay near 0.2.
constexpr double REPEAT_BOUND = 0.45;

TEST(Ground, FieldsSeenFromTheReconnaissanceViewDoNotRepeatLikeWallpaper) {
    // Heading north: the view's rows run east and west.
    const placed_dump d =
        fly_placed_and_dump("instant1", NORTH, EAST, ALTITUDE, 0.0f, "60 key F10\n100 dump fields\n110 close\n", "fields");
    ASSERT_TRUE(d.picture.ok);
    grey_dump g;
    int fields = 0;
    for (int y = 0; y < screen_dump::H; ++y)
        for (int x = 0; x < screen_dump::W; ++x) {
            const uint8_t* c = d.palette.rgb[d.picture.at(x, y)];
            fields += field_colour(c);
            g.px.push_back(0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2]);
        }
    ASSERT_GT(fields, screen_dump::W * screen_dump::H * 9 / 10) << "the view looks down on fields";
    EXPECT_LT(worst_repeat(g), REPEAT_BOUND);
}

}  // namespace
