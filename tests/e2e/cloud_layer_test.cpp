// The cloud layer of the bad-weather mission in whole-program dumps: broken cloud over the whole
// sky, seen from below the layer looking up and from above it looking down.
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
constexpr float LAYER = 12000.0f;   // the bad-weather mission's cloud height, ft
// The columns of the frame at the bottom of the head-up display view, and the first row below
// the horizon beside it when the nose is a little down.
constexpr int FRAME_LEFT = 148, FRAME_RIGHT = 492, SIDES_FIRST_ROW = 330;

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

// Rows of the picture above the frame that show sky or cloud, and those of them where cloud
// takes at least a quarter of the row's sky and cloud.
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
// Gullhaven at `altitude`, in the head-up display view, nose moved by the keypad `key`; the
// dump's count and the pitch it was taken at.
sky_count looking(uint8_t weather, float altitude, const char* key, long held_until, double* pitch,
                  long* below_the_horizon_cloud = nullptr, long* below_the_horizon = nullptr) {
    temp_dir dir;
    const std::string game = game_flying(dir, "active2", [&](settings_block_record& s) { s.weather = weather; });
    std::string own = read_file(game + "/theater/tvx/active2.own");
    const int32_t airborne = 1;
    const float speed = 700.0f;
    std::memcpy(&own[8], &airborne, 4);
    std::memcpy(&own[12], &speed, 4);
    std::memcpy(&own[16], &altitude, 4);
    write_file(game + "/theater/tvx/active2.own", own);
    const std::string dumps = dir.file("dumps"), trace = dir.file("trace.txt");
    const program_run r =
        fly_dumping(game, "100 key F2\n120 down " + std::string(key) + "\n" + std::to_string(held_until) + " up " + key +
                              "\n" + std::to_string(held_until + 40) + " dump seen\n" + std::to_string(held_until + 80) +
                              " close\n",
                    trace, dumps);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    const std::vector<trace_line> lines = read_trace(trace);
    if (lines.empty()) return {};
    EXPECT_EQ(lines.back().altitude < LAYER, altitude < LAYER) << "on the same side of the layer";
    *pitch = lines.back().pitch;
    const screen_dump seen = read_screen_dump(dumps + "/seen.bmp");
    EXPECT_TRUE(seen.ok);
    if (!seen.ok) return {};
    const std::array<rgb, 256> palette = dump_palette(dumps + "/seen.bmp");
    if (below_the_horizon != nullptr) {
        // Beside the head-up display's frame, under the horizon: the world seen downward.
        for (int y = SIDES_FIRST_ROW; y < screen_dump::H; ++y)
            for (int x = 0; x < screen_dump::W; ++x) {
                if (x >= FRAME_LEFT && x <= FRAME_RIGHT) continue;
                ++*below_the_horizon;
                *below_the_horizon_cloud += cloud_colour(palette[seen.at(x, y)]);
            }
    }
    return count_sky(seen, palette);
}

sky_count looking_up(uint8_t weather) {
    double pitch = 0.0;
    const sky_count n = looking(weather, LAYER - 1500.0f, "KP2", 260, &pitch);
    EXPECT_GT(pitch, 15.0) << "looking up";
    return n;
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

TEST(CloudLayer, FromAboveTheLayerBrokenCloudHidesAThirdOfTheGroundOrMore) {
    // 2500 ft above the layer, the nose pushed down: the layer lies between the eye and the
    // ground, and cloud takes a third or more of what the view shows; the ground alone has
    // next to none of the cloud's greys.
    for (uint8_t weather : {1, 0}) {
        double pitch = 0.0;
        long cloud = 0, seen = 0;
        looking(weather, LAYER + 2500.0f, "KP8", 320, &pitch, &cloud, &seen);
        EXPECT_LT(pitch, -5.0) << "looking down";
        ASSERT_GT(seen, 0);
        if (weather != 0) {
            EXPECT_GE(cloud * 3, seen) << cloud << " cloud pixels of " << seen;
        } else {
            EXPECT_LT(cloud * 20, seen) << cloud << " cloud-coloured pixels of " << seen << " with the weather off";
        }
    }
}
