// The cloud layer of the bad-weather mission in whole-program dumps: broken cloud over the whole
// sky, seen from below the layer looking up.
#include "flight_trace.h"
#include "screen_dump.h"
#include "support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace {

// The rows of the head-up display view above its frame: the world alone.
constexpr int ROWS_ABOVE_THE_FRAME = 260;

struct rgb {
    int r, g, b;
};

// The palette of a dump as its BMP carries it.
std::array<rgb, 256> dump_palette(const std::string& path) {
    std::array<rgb, 256> palette{};
    const std::string b = read_file(path);
    uint32_t header = 0;
    if (b.size() < 54) return palette;
    std::memcpy(&header, b.data() + 14, 4);
    const size_t at = 14 + header;
    for (size_t i = 0; i < 256 && at + i * 4 + 3 < b.size(); ++i)
        palette[i] = {static_cast<uint8_t>(b[at + i * 4 + 2]), static_cast<uint8_t>(b[at + i * 4 + 1]),
                      static_cast<uint8_t>(b[at + i * 4])};
    return palette;
}

// The cloud is a neutral grey in every light; the sky's colours are blues.
bool cloud_colour(const rgb& c) {
    return c.r > 40 && std::abs(c.g - c.r) < 12 && std::abs(c.b - c.r) < 12;
}
bool sky_colour(const rgb& c) { return c.b - c.r >= 20 && c.b > c.g; }

struct sky_count {
    int sky_rows = 0, cloud_rows = 0;
    long sky = 0, cloud = 0;
};

// Rows of the picture that show sky or cloud, and those of them where cloud takes at least a
// quarter of the row's sky and cloud.
sky_count count_sky(const screen_dump& d, const std::array<rgb, 256>& palette) {
    sky_count n;
    for (int y = 0; y < ROWS_ABOVE_THE_FRAME; ++y) {
        int sky = 0, cloud = 0;
        for (int x = 0; x < screen_dump::W; ++x) {
            const rgb& c = palette[d.at(x, y)];
            if (cloud_colour(c)) ++cloud;
            else if (sky_colour(c)) ++sky;
        }
        if (sky + cloud < screen_dump::W / 2) continue;
        ++n.sky_rows;
        if (cloud * 4 >= sky + cloud) ++n.cloud_rows;
        n.sky += sky;
        n.cloud += cloud;
    }
    return n;
}

// The strike on Varn Pass flies in bad weather with its layer at 12000 ft: here airborne over
// Gullhaven 1500 ft below it, in the head-up display view, nose pulled up; the dump's count.
sky_count looking_up(uint8_t weather) {
    temp_dir dir;
    const std::string game = game_flying(dir, "active2", [&](settings_block_record& s) { s.weather = weather; });
    std::string own = read_file(game + "/theater/tvx/active2.own");
    const int32_t airborne = 1;
    const float speed = 700.0f, altitude = 10500.0f;
    std::memcpy(&own[8], &airborne, 4);
    std::memcpy(&own[12], &speed, 4);
    std::memcpy(&own[16], &altitude, 4);
    write_file(game + "/theater/tvx/active2.own", own);
    const std::string dumps = dir.file("dumps"), trace = dir.file("trace.txt");
    const program_run r =
        fly_dumping(game, "100 key F2\n120 down KP2\n260 up KP2\n300 dump below\n340 close\n", trace, dumps);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    const std::vector<trace_line> lines = read_trace(trace);
    if (lines.empty()) return {};
    EXPECT_LT(lines.back().altitude, 12000.0) << "still below the layer";
    EXPECT_GT(lines.back().pitch, 15.0) << "looking up";
    const screen_dump below = read_screen_dump(dumps + "/below.bmp");
    EXPECT_TRUE(below.ok);
    if (!below.ok) return {};
    return count_sky(below, dump_palette(dumps + "/below.bmp"));
}

}  // namespace

TEST(CloudLayer, FromBelowTheLayerBrokenCloudCoversAThirdOfTheSkyOrMore) {
    const sky_count n = looking_up(1);
    ASSERT_GT(n.sky_rows, 200) << "the view shows the sky";
    EXPECT_GE(n.cloud_rows * 3, n.sky_rows) << n.cloud_rows << " of " << n.sky_rows << " sky rows hold cloud";
    EXPECT_GE(n.cloud * 3, n.sky + n.cloud) << n.cloud << " cloud pixels, " << n.sky << " sky";
}

TEST(CloudLayer, WithTheWeatherOffTheSkyIsClear) {
    const sky_count n = looking_up(0);
    ASSERT_GT(n.sky_rows, 200) << "the view shows the sky";
    EXPECT_EQ(n.cloud_rows, 0);
    EXPECT_LT(n.cloud * 100, n.sky) << n.cloud << " cloud-coloured pixels";
}
