// Whole-program flights over the sample theater seen through the head-up display's view: from
// 2,000 to 40,000 ft, level and in steep dives, at headings all round, no sky shows through the
// ground below the horizon, neither between terrain cells drawn at different detail, nor where the
// theater's outermost cells meet the copies of themselves beyond its edge, nor between two
// triangles of the ground, nor in a cell away from the mission's route.
#include "cockpit_panels.h"
#include "flight_trace.h"
#include "screen_dump.h"
#include "sky_pixels.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

// A place and direction to look from: north and east (ft), altitude (ft), heading and the
// flight path's angle (degrees) the aircraft starts with.
struct ground_view {
    const char* name;
    double north, east;
    float altitude, heading, path_angle;
    int detail = -1;   // the scenery detail level flown at; -1: the view's own by its place in the list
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

// The mission's ownship flying at the view's place and heading at 700 ft/s, down the view's
// flight path.
void start_at(const std::string& game, const char* mission, const ground_view& v) {
    start_ownship_flying_at(game, mission, v.north, v.east, v.altitude, v.heading, 700.0f, 3000.0f);
    const std::string path = game + "/theater/tvx/" + mission + ".own";
    std::string own = read_file(path);
    std::memcpy(&own[40], &v.path_angle, 4);
    write_file(path, own);
}

// The ownship of instant1 flying at the view's place, with a route of one waypoint a cell east
// of it: the terrain cells loaded for the flight are those of the route's corridor, five cells
// about each leg, and with that leg every cell around the eye that the view draws is among them.
void start_there(const std::string& game, const ground_view& v) {
    start_at(game, "instant1", v);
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
    std::memcpy(&own[136], &waypoints, 4);
    std::memcpy(&own[140], &arrival, 4);
    std::memcpy(&own[144], &v.north, 8);
    std::memcpy(&own[152], &east, 8);
    std::memcpy(&own[160], &down, 4);
    write_file(path, own);
}

void PrintTo(const ground_view& v, std::ostream* out) { *out << v.name; }

// The game copy flown from the view's start with the head-up display's view, dumped 1.6 s in:
// the sky-coloured pixels of the ground band, and the trace line of the pass that drew them.
void look(const std::string& game, const ground_view& v, const temp_dir& dir, sky_in_ground_band* seen,
          trace_line* drawn) {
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
    // Down the flight path at the speed flown since the start.
    const double fallen = -std::sin(v.path_angle * M_PI / 180.0) * at->speed * seconds(*at, lines.front());
    ASSERT_NEAR(at->altitude, v.altitude - fallen, 300.0);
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
    *seen = sky_below_the_horizon(d, view, sky_entries(game, false), {at->altitude, at->pitch, at->roll});
    *drawn = *at;
}

// The view looked at as above, where the ground must fill much of it: sky-coloured pixels in its
// ground band are a failure, and `sky` counts them.
void count_sky(const std::string& game, const ground_view& v, const temp_dir& dir, long* sky) {
    sky_in_ground_band seen;
    trace_line at{};
    ASSERT_NO_FATAL_FAILURE(look(game, v, dir, &seen, &at));
    EXPECT_GT(seen.band, 40000) << "the ground fills much of the view";
    if (!seen.sky.empty())
        ADD_FAILURE() << seen.sky.size() << " sky-coloured pixels below the horizon, the first at " << seen.sky[0].first
                      << "," << seen.sky[0].second << ", pitch " << at.pitch << " roll " << at.roll;
    *sky = static_cast<long>(seen.sky.size());
}

struct GroundBelowTheHorizon : ::testing::TestWithParam<ground_view> {};

TEST_P(GroundBelowTheHorizon, ShowsNoSky) {
    const ground_view& v = GetParam();
    temp_dir dir;
    const std::string game = game_flying(dir, "instant1");
    start_there(game, v);
    long sky = 0;
    ASSERT_NO_FATAL_FAILURE(count_sky(game, v, dir, &sky));
}

INSTANTIATE_TEST_SUITE_P(Views, GroundBelowTheHorizon, ::testing::ValuesIn(views),
                         [](const ::testing::TestParamInfo<ground_view>& info) { return std::string(info.param.name); });

// The missions mkdata generates, each flown with the route its briefing plots.
const char* const missions[] = {"solo",    "train1",  "train2", "approach", "active1",
                                "active2", "hammer", "lastlight", "instant1"};
constexpr int MISSIONS = static_cast<int>(std::size(missions));

TEST(GroundAlongTheRoute, TheMissionsAreEveryOneTheDataSetHolds) {
    std::set<std::string> generated;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(TORVANE_GAME_DIR) + "/theater/tvx"))
        if (entry.path().extension() == ".mis") generated.insert(entry.path().stem().string());
    EXPECT_EQ(generated, std::set<std::string>(std::begin(missions), std::end(missions)));
}

// The k-th number (from 1) of the van der Corput sequence in a base: places from it fill a range
// evenly however many are taken.
double corput(int k, int base) {
    double v = 0.0, unit = 1.0 / base;
    for (; k > 0; k /= base, unit /= base) v += (k % base) * unit;
    return v;
}

enum class attitude { level, dive };
constexpr int VIEWS_PER_ATTITUDE = 6;

// Views that showed the sky through the ground before every cell the view reaches was drawn, each
// with its mission.
struct known_view {
    const char* mission;
    attitude how;
    ground_view view;
};
const known_view known_views[] = {
    {"solo", attitude::level, {"the north-west at 20,000 ft", 1433556.0, 588912.0, 20000.0f, 148.0f, -14.0f}},
    {"approach", attitude::level, {"the middle at 30,000 ft", 1061541.0, 973080.0, 30000.0f, 147.0f, -10.0f}},
    {"lastlight", attitude::level, {"the south-east at 40,000 ft", 409402.0, 1183444.0, 40000.0f, 104.0f, -12.0f}},
    {"instant1", attitude::dive, {"south-west of the grid's origin", -21213.0, -21213.0, 37791.0f, 139.0f, -49.0f}},
    // One pixel of the horizon row showed the sky between the open sea and a cell of land beside
    // it: 7,055 ft diving 39.6 degrees as the frame is drawn, pixel (454, 78).
    {"hammer", attitude::dive, {"west of the grid over the sea", 1247006.0, -227826.0, 7560.0f, 207.0f, -42.62f, 3}},
};

// A mission's views: places over the theater's grid and a cell beyond it all round, from the
// sequences of bases 2 and 3 numbered on from one mission and attitude to the next, so that all
// the views together cover the theater evenly; at altitudes from 3,000 ft above the ground (9,000
// in a dive) to 40,000 ft, headings all round and every detail level; nearly level or in a dive
// of 38 to 54 degrees. Then the known views of the mission.
std::vector<ground_view> views_of(int mission, attitude how, const sample_ground& ground) {
    std::vector<ground_view> out;
    // Grid A's columns and rows hold the theater's cells and a margin of one cell around them.
    const terrain_grid_size grid = terrain_grid(0);
    const double low = -2.0 * TERRAIN_CELL, span_north = (grid.rows + 2) * TERRAIN_CELL,
                 span_east = (grid.columns + 2) * TERRAIN_CELL;
    const bool dive = how == attitude::dive;
    for (int n = 0; n < VIEWS_PER_ATTITUDE; ++n) {
        const int k = (2 * mission + (dive ? 1 : 0)) * VIEWS_PER_ATTITUDE + n + 1;
        const double north = low + span_north * corput(k, 2), east = low + span_east * corput(k, 3);
        const double floor = ground.height(north, east) + (dive ? 9000.0 : 3000.0);
        const float altitude = static_cast<float>(std::round(floor + (40000.0 - floor) * corput(k, 5)));
        const float heading = static_cast<float>(std::round(360.0 * corput(k, 7)));
        const float path = static_cast<float>(dive ? -38.0 - 16.0 * corput(k, 11) : -4.0 - 10.0 * corput(k, 11));
        out.push_back({"", north, east, altitude, heading, path});
    }
    for (const known_view& v : known_views)
        if (std::string(v.mission) == missions[mission] && v.how == how) out.push_back(v.view);
    return out;
}

struct GroundAlongTheRoute : ::testing::TestWithParam<std::tuple<int, attitude>> {};

// Each mission flown from places across the theater with the route its briefing plots: the
// terrain cells drawn are every one the view reaches, wherever the route runs.
TEST_P(GroundAlongTheRoute, ShowsNoSkyWhereverTheAircraftFlies) {
    const auto [mission, how] = GetParam();
    std::vector<ground_view> views;
    {
        const sample_ground ground;
        views = views_of(mission, how, ground);
    }
    long sky = 0;
    for (size_t n = 0; n < views.size(); ++n) {
        const ground_view& v = views[n];
        const int detail = v.detail >= 0 ? v.detail : static_cast<int>((static_cast<size_t>(mission) + n) % 4);
        SCOPED_TRACE(::testing::Message() << missions[mission] << " " << v.name << " north " << v.north << " east "
                                          << v.east << " at " << v.altitude << " ft heading " << v.heading << " path "
                                          << v.path_angle << " detail " << detail);
        temp_dir dir;
        const std::string game =
            game_flying(dir, missions[mission], [&](settings_block_record& s) { s.detail_level = detail; });
        start_at(game, missions[mission], v);
        long seen = 0;
        ASSERT_NO_FATAL_FAILURE(count_sky(game, v, dir, &seen));
        sky += seen;
    }
    EXPECT_EQ(sky, 0);
}

INSTANTIATE_TEST_SUITE_P(Missions, GroundAlongTheRoute,
                         ::testing::Combine(::testing::Range(0, MISSIONS),
                                            ::testing::Values(attitude::level, attitude::dive)),
                         [](const ::testing::TestParamInfo<std::tuple<int, attitude>>& info) {
                             return std::string(missions[std::get<0>(info.param)]) +
                                    (std::get<1>(info.param) == attitude::dive ? "_dive" : "_level");
                         });

// The dives and heights about the view where the horizon row showed one pixel of the sky: the open
// sea's one edge met the sixteen of the land beside it, and along that edge, lying nearly level on
// the screen, the ends of the two sides rounded apart by a thousandth of a pixel and a pixel's
// centre between them was drawn by neither. The sea now meets the land vertex for vertex.
TEST(GroundAlongTheRoute, TheHorizonRowShowsNoSkyAboutASteepDiveOverTheSea) {
    long sky = 0, views = 0;
    for (float altitude : {6560.0f, 7060.0f, 7560.0f, 8060.0f, 8560.0f})
        for (float path : {-38.62f, -40.62f, -42.62f, -44.62f, -46.62f}) {
            const ground_view v{"", 1247006.0, -227826.0, altitude, 207.0f, path};
            SCOPED_TRACE(::testing::Message() << "at " << altitude << " ft, path " << path);
            temp_dir dir;
            const std::string game = game_flying(dir, "hammer", [](settings_block_record& s) { s.detail_level = 3; });
            start_at(game, "hammer", v);
            long seen = 0;
            ASSERT_NO_FATAL_FAILURE(count_sky(game, v, dir, &seen));
            sky += seen;
            ++views;
        }
    EXPECT_EQ(views, 25);
    EXPECT_EQ(sky, 0);
}

}  // namespace
