// Whole-program flights over the sample theater seen through the head-up display's view: from
// 2,000 to 40,000 ft and at headings all round, no sky shows through the ground below the horizon,
// neither between terrain cells drawn at different detail, nor where the theater's outermost
// cells meet the copies of themselves beyond its edge, nor between two triangles of the ground.
#include "cockpit_panels.h"
#include "flight_trace.h"
#include "screen_dump.h"
#include "sky_pixels.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>

namespace {

// A place and direction to look from: north and east (ft), altitude (ft), heading and the
// flight path's angle (degrees) the aircraft starts with.
struct ground_view {
    const char* name;
    double north, east;
    float altitude, heading, path_angle;
};

const ground_view views[] = {
    // Toward the theater's eastern edge over the hills, cells of every detail in sight.
    {"east_over_the_hills_20000", 1186738.0, 1602830.0, 20000.0f, 90.0f, -8.0f},
    {"east_over_the_hills_35000", 1186738.0, 1602830.0, 35000.0f, 90.0f, -12.0f},
    // North up the Harrow range.
    {"north_up_the_range_20000", 1450927.0, 1110787.0, 20000.0f, 0.0f, -8.0f},
    {"north_up_the_range_30000", 1450927.0, 1110787.0, 30000.0f, 0.0f, -10.0f},
    // South from the theater's northern margin.
    {"south_from_the_margin_20000", 1890927.0, 1110787.0, 20000.0f, 180.0f, -8.0f},
    // Low over the coastal plain toward the hills in the north-east, and high toward the grid's
    // north-eastern corner.
    {"north_east_low_2000", 600000.0, 900000.0, 2000.0f, 45.0f, -2.0f},
    {"north_east_corner_40000", 1650000.0, 1650000.0, 40000.0f, 45.0f, -12.0f},
    // From near a cell's north-eastern side, the view's left corner reaching five cells north.
    {"north_east_from_a_cells_side_40000", 600000.0, 1050000.0, 40000.0f, 40.0f, -8.0f},
    // West along the range, south-west over the coast to the sea, north-west to the grid's
    // corner and south-east along the coast.
    {"west_along_the_range_10000", 1500000.0, 1500000.0, 10000.0f, 270.0f, -5.0f},
    {"south_west_over_the_coast_15000", 1000000.0, 1000000.0, 15000.0f, 225.0f, -6.0f},
    {"north_west_corner_25000", 1550000.0, 500000.0, 25000.0f, 315.0f, -9.0f},
    {"south_east_along_the_coast_5000", 500000.0, 1200000.0, 5000.0f, 135.0f, -4.0f},
    // Away from the grid south and west of its origin, where the world goes on with the grid's
    // edge cells.
    {"south_from_south_of_the_grid_30000", -60000.0, 700000.0, 30000.0f, 200.0f, -10.0f},
    {"west_from_west_of_the_grid_35000", 700000.0, -60000.0, 35000.0f, 250.0f, -12.0f},
    {"south_west_from_beyond_the_corner_40000", -200000.0, -200000.0, 40000.0f, 225.0f, -12.0f},
};

// The ownship of instant1 flying at the view's place, with a route of one waypoint a cell east
// of it: the terrain cells loaded for the flight are those of the route's corridor, five cells
// about each leg, and with that leg every cell around the eye that the view draws is among them.
void start_there(const std::string& game, const ground_view& v) {
    start_ownship_flying_at(game, "instant1", v.north, v.east, v.altitude, v.heading, 700.0f, 3000.0f);
    const std::string path = game + "/theater/tvx/instant1.own";
    std::string own = read_file(path);
    int32_t waypoints = 0;
    ASSERT_GE(own.size(), 140u);
    std::memcpy(&waypoints, &own[136], 4);
    ASSERT_GE(waypoints, 1);
    ASSERT_GE(own.size(), 140u + 24u * static_cast<size_t>(waypoints));
    own.erase(164, 24 * static_cast<size_t>(waypoints - 1));
    waypoints = 1;
    const float arrival = 600.0f, down = -v.altitude;
    const double east = v.east + TERRAIN_CELL;
    std::memcpy(&own[40], &v.path_angle, 4);
    std::memcpy(&own[136], &waypoints, 4);
    std::memcpy(&own[140], &arrival, 4);
    std::memcpy(&own[144], &v.north, 8);
    std::memcpy(&own[152], &east, 8);
    std::memcpy(&own[160], &down, 4);
    write_file(path, own);
}

void PrintTo(const ground_view& v, std::ostream* out) { *out << v.name; }

struct GroundBelowTheHorizon : ::testing::TestWithParam<ground_view> {};

TEST_P(GroundBelowTheHorizon, ShowsNoSky) {
    const ground_view& v = GetParam();
    temp_dir dir;
    const std::string game = game_flying(dir, "instant1");
    start_there(game, v);
    const std::string dumps = dir.file("dumps"), trace = dir.file("trace.txt");
    // F2: the head-up display's own view, the world around its frame.
    const program_run r = fly_dumping(game, "100 key F2\n160 dump ground\n170 close\n", trace, dumps);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const screen_dump d = read_screen_dump(dumps + "/ground.bmp");
    ASSERT_TRUE(d.ok);
    const std::vector<trace_line> lines = read_trace(trace);
    ASSERT_FALSE(lines.empty());
    // The pass that drew the dumped frame.
    const trace_line* at = &lines.front();
    for (const trace_line& t : lines)
        if (t.tick <= FLIGHT_START_TICK + 158) at = &t;
    ASSERT_NEAR(at->altitude, v.altitude, 300.0);
    ASSERT_NEAR(std::remainder(at->heading - v.heading, 360.0), 0.0, 1.0);
    const loaded_panel view = generated_panel(1);
    long frame = 0, frame_kept = 0;
    for (int y = 0; y < screen_dump::H; ++y)
        for (int x = 0; x < screen_dump::W; ++x)
            if (!view.sees(x, y)) {
                ++frame;
                frame_kept += d.at(x, y) == view.picture_at(x, y);
            }
    ASSERT_GT(frame_kept * 10, frame * 9) << "the head-up display's view shows its frame";
    const sky_in_ground_band seen =
        sky_below_the_horizon(d, view, sky_entries(game, false), {at->altitude, at->pitch, at->roll});
    EXPECT_GT(seen.band, 40000) << "the ground fills much of the view";
    for (size_t i = 0; i < seen.sky.size() && i < 10; ++i)
        ADD_FAILURE() << "sky at " << seen.sky[i].first << "," << seen.sky[i].second;
    EXPECT_EQ(seen.sky.size(), 0u) << "sky-coloured pixels below the horizon, pitch " << at->pitch << " roll " << at->roll;
}

INSTANTIATE_TEST_SUITE_P(Views, GroundBelowTheHorizon, ::testing::ValuesIn(views),
                         [](const ::testing::TestParamInfo<ground_view>& info) { return std::string(info.param.name); });

}  // namespace
