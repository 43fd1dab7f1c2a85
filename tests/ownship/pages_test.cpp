// The message window's pages, every text exact, and no line past its 19 characters whatever
// the ranges, the names or the theater.
#include "avionics_fixture.h"

#include "frame/random.h"

#include <cmath>
#include <cstring>

namespace {

// Tests the pages the ownship writes to its three-line message window: INS position, next
// waypoint, ILS approach and IFF, with each expected string exact and each worked number traced
// from the positions set here. Most tests move the theater onto the equator so that world feet
// convert straight to degrees, place the ownship, send a request, then read the window lines
// through the fixture. A last pair of tests feeds extreme ranges, names and theater latitudes and
// checks only that every line stays terminated and within 19 characters. FT_PER_DEGREE is a radius
// of 20988000 ft divided by 57.2958 degrees per radian, about 366300 ft per degree of arc.
constexpr double FT_PER_DEGREE = 20988000.0 / 57.2958;

struct pages : avionics_fixture {
    // A theater on the equator and the prime meridian, so that positions read as degrees.
    void start_on_the_equator(own_file_desc own = {}) {
        start_airborne(own);
        settings_block.theater_latitude = settings_block.theater_longitude = 0.0;
        settings_block.theater_north_offset = settings_block.theater_east_offset = 0.0;
        os_internal.nav.theater_cos_latitude = 1.0;
    }
    // Checks each message line has its terminator inside MESSAGE_LINE_SIZE bytes and at most 19
    // visible characters, streaming the line itself into any failure.
    void every_line_fits() {
        for (int i = 0; i < MESSAGE_LINES; ++i) {
            const char* l = os_public.instrument.message_window[i];
            EXPECT_NE(std::memchr(l, '\0', MESSAGE_LINE_SIZE), nullptr);
            EXPECT_LE(strnlen(l, MESSAGE_LINE_SIZE), 19u) << l;
        }
    }
};

// Minutes are truncated, not rounded: 35.26 degrees gives 0.26 * 60 = 15.6, shown as 15', and
// 117.51 gives 30.6, shown as 30'. A negative value prints its magnitude with S or W.
TEST_F(pages, InsPage) {
    const struct {
        const char* name;
        double lat, lon;
        const char *line2, *line3;
    } cases[] = {
        {"north-west", 35.26, -117.51, "  LAT  035@ 15' N", "  LON  117@ 30' W"},
        {"half a degree south: the letter follows the sign", -0.505, 0.51, "  LAT  000@ 30' S", "  LON  000@ 30' E"},
        {"a degree and a half south and west", -1.505, -1.255, "  LAT  001@ 30' S", "  LON  001@ 15' W"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start_on_the_equator();
        place(c.lat * FT_PER_DEGREE, c.lon * FT_PER_DEGREE);
        request(OS_MSG_INS);
        EXPECT_EQ(lines(), (std::vector<std::string>{" INS POSN", c.line2, c.line3}));
        // The INS page sets the window's timeout kind to 1.
        EXPECT_EQ(os_internal.window.window_timeout_kind, 1);
    }
}

// Range is in nautical miles and truncated: the waypoint sits 1.357 degrees away, about 497200 ft
// or 81.8 nm, shown as 081. Heading atan2(1.26, 0.505) is 68.2 degrees, and 248 for the mirror
// case. Time is minutes and seconds: 497200 / 600 is 828 s, or 13:48. At 50 ft/s the speed counts
// as 100, giving 4972 s, or 82:52.
TEST_F(pages, NavPage) {
    const struct {
        const char* name;
        double lat, lon;
        float speed;
        const char *line2, *line3;
    } cases[] = {
        {"north-east", 0.505, 1.26, 600.0f, " 00@30'N  001@15'E", "R 081 H 068 T 13:48"},
        {"south-west, slower than 100 ft/s counts as 100", -0.505, -1.26, 50.0f, " 00@30'S  001@15'W",
         "R 081 H 248 T 82:52"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        own_file_desc own;
        // Two waypoints, the first at the origin; the page reports waypoint 02 at the requested
        // latitude and longitude.
        own.route = {{100.0f, 0.0, 0.0, -5000.0f}, {200.0f, c.lat * FT_PER_DEGREE, c.lon * FT_PER_DEGREE, -5000.0f}};
        start_on_the_equator(own);
        place(0.0, 0.0);
        f().true_airspeed = c.speed;
        request(OS_MSG_WAYPOINT_NEXT);
        EXPECT_EQ(lines(), (std::vector<std::string>{" WP 02   TACAN OFF", c.line2, c.line3}));
    }
}

TEST_F(pages, IlsPage) {
    start_on_the_equator();
    place(0.0, 0.0);
    f().true_airspeed = 600.0f;
    // The runway lies south-east of the ownship, so its heading is 180 - 68.2 = 111.8, truncated
    // to 111, while range and time match the waypoint case.
    add_base(1, "AB", {{"09", -0.505 * FT_PER_DEGREE, 1.26 * FT_PER_DEGREE, 1}});
    request(OS_MSG_ILS_SELECT);
    EXPECT_EQ(lines(), (std::vector<std::string>{"   AB- 09    ILS", " 00@30'S  001@15'E", "R 081 H 111 T 13:48"}));
    // The page with what its caller gives.
    char l[3][MESSAGE_LINE_SIZE];
    // 12.5 nm of range truncates to 012, 359.9 degrees to 359 and 59.9 s to 00:59.
    os_page_ils(0, 0, 6076.1f * 12.5f, 359.9f, 59.9f, l[0], l[1], l[2]);
    EXPECT_STREQ(l[2], "R 012 H 359 T 00:59");
    // Range is clamped to 999, and a time of 5999 s or more shows dashes; 5998.9 s still shows
    // 99:58.
    os_page_ils(0, 0, 1.0e12f, 0.0f, 5999.0f, l[0], l[1], l[2]);
    EXPECT_STREQ(l[2], "R 999 H 000 T --:--");
    os_page_ils(0, 0, 0.0f, 0.0f, 5998.9f, l[0], l[1], l[2]);
    EXPECT_STREQ(l[2], "R 000 H 000 T 99:58");
    // A first argument of 3 replaces the position line with the no-airbase text, and a second
    // argument of 1 gives the no-runway text padded to 19 characters.
    os_page_ils(3, 0, 0.0f, 0.0f, 0.0f, l[0], l[1], l[2]);
    EXPECT_STREQ(l[1], "NO AIRBASE SELECTED");
    os_page_ils(0, 1, 0.0f, 0.0f, 0.0f, l[0], l[1], l[2]);
    EXPECT_STREQ(l[1], "NO RUNWAY SELECTED ");
}

// The M1 to M4 slot holding the code follows from position and time of day together. North with
// time past 43200 s gives M1, north before it M2, south after M3 and south before M4. Exactly
// 43200 s counts as before, and the north/south split lies between 1200000 and 1300000 ft.
TEST_F(pages, IffPageModeSlots) {
    const struct {
        const char* name;
        double north;
        float time_of_day;
        const char* first_line;
        const char *mode1, *mode2;   // %3d stands for the code
    } cases[] = {
        {"north in the afternoon", 1300000.0, 50000.0f, "IFF ON  POS 1 TIM 1", "M1 %3d M3 --- ", "M2 --- M4 --- "},
        {"north in the morning", 1300000.0, 30000.0f, "IFF ON  POS 1 TIM 2", "M1 --- M3 --- ", "M2 %3d M4 --- "},
        {"south in the afternoon", 1200000.0, 43200.5f, "IFF ON  POS 2 TIM 1", "M1 --- M3 %3d ", "M2 --- M4 --- "},
        {"south in the morning", 0.0, 43200.0f, "IFF ON  POS 2 TIM 2", "M1 --- M3 --- ", "M2 --- M4 %3d "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start_airborne();
        place(c.north, 0.0);
        world_tables.time_of_day = c.time_of_day;
        // Gives target 4 the side of entity 0; with that side the second line ends in ID and the
        // third in OK.
        world_tables.entity_side[4] = world_tables.entity_side[0];
        os_internal.selection.os_toi = 4;
        // The code is predicted by drawing once from seed -31 and truncating the draw times 999;
        // resetting the world seed to -31 makes the page draw the same value.
        int32_t seed = -31;
        int code = static_cast<int>(random_uniform(&seed) * 999.0f);
        world_tables.random_seed = -31;
        request(OS_MSG_IFF);
        char mode1[32], mode2[32];
        std::snprintf(mode1, sizeof mode1, c.mode1, code);
        std::snprintf(mode2, sizeof mode2, c.mode2, code);
        EXPECT_EQ(line(0), c.first_line);
        EXPECT_EQ(line(1), std::string(mode1) + "   ID");
        EXPECT_EQ(line(2), std::string(mode2) + "   OK");
    }
}

TEST_F(pages, NoLineOverflows) {
    own_file_desc own;
    // A single waypoint and a ground position billions of feet out push range, bearing and time
    // far outside their fields.
    own.route = {{100.0f, 4.0e9, -4.0e9, -5000.0f}};
    // Covers both poles, 3.0 radians (past the pole) and the equator, each with its own cosine.
    for (double latitude : {M_PI / 2.0, -M_PI / 2.0, 3.0, 0.0}) {
        SCOPED_TRACE(latitude);
        start_airborne(own);
        settings_block.theater_latitude = latitude;
        settings_block.theater_longitude = 3.0;
        os_internal.nav.theater_cos_latitude = std::cos(latitude);
        place(-4.0e9, 4.0e9);
        f().true_airspeed = 1.0e-3f;
        air_base_record& b = add_base(1, "", {{"", 4.0e9, 4.0e9, 1}});
        // Both names are filled to the end of their arrays with no terminator, so the pages can
        // only show them as cut: the base to 4 characters and the runway to 3.
        std::memset(b.name, 'N', sizeof b.name);
        std::memset(b.runways[0].name, 'R', sizeof b.runways[0].name);
        os_public.nav.nav_active_waypoint = 0;
        world_tables.time_of_day = 1.0e9f;
        // Target 2 is selected for the IFF page.
        os_internal.selection.os_toi = 2;
        for (uint32_t code : {OS_MSG_INS, OS_MSG_TACAN, OS_MSG_ILS_SELECT, OS_MSG_ILS, OS_MSG_IFF, OS_MSG_ILS_RUNWAY_NEXT}) {
            request(code);
            every_line_fits();
        }
        // The last request leaves the runway page in the window, its title built from the cut
        // names.
        EXPECT_EQ(line(0), " NNNN-RRR    ILS");
        world_tables.sim_time = 1.0f;
        os_nav_steering();
        // Steering copies the same cut name, with the base and runway joined by a dash.
        EXPECT_STREQ(os_public.nav.nav_steer_name, "NNNN-RRR");
        char l[3][MESSAGE_LINE_SIZE];
        // Infinite-scale inputs and negative heading and time still yield lines of at most 19
        // characters.
        os_page_ils(0, 0, 1.0e30f, -1.0e30f, -1.0e30f, l[0], l[1], l[2]);
        for (const auto& text : l) EXPECT_LE(strnlen(text, MESSAGE_LINE_SIZE), 19u) << text;
    }
}

TEST_F(pages, LatitudeNearThePoleStaysFinite) {
    start_airborne();
    settings_block.theater_latitude = M_PI / 2.0;
    // cos(pi/2) is about 6e-17 rather than zero, so the conversion divides by a tiny but nonzero
    // value and the longitude must still come out finite.
    os_internal.nav.theater_cos_latitude = std::cos(M_PI / 2.0);
    double lat = 0.0, lon = 0.0;
    os_world_to_degrees(0.0, 1000.0, &lat, &lon);
    EXPECT_TRUE(std::isfinite(lon));
    int32_t v[4];
    // Even coordinates of 1e300 ft must give minute fields in 0..59; the degree fields are not
    // checked.
    os_world_to_latlon(1.0e300, -1.0e300, &v[0], &v[1], &v[2], &v[3]);
    EXPECT_GE(v[1], 0);
    EXPECT_LE(v[1], 59);
    EXPECT_GE(v[3], 0);
    EXPECT_LE(v[3], 59);
}

}  // namespace
