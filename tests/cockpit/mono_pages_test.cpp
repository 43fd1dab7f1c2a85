// The monochrome text pages read back from the in-memory adapter: frame, damage, navigation and stores.
#include "mono_fixture.h"
#include "view/mono.h"
#include "view/vo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace {

// The fixture gives every page an instrument record, reached through
// display_pointer_table.instrument, so a test can set soi_mono before drawing.
struct MonoPages : mono_fixture {
    instrument_record instruments{};
    void SetUp() override {
        mono_fixture::SetUp();
        display_pointer_table.instrument = &instruments;
    }
    void TearDown() override {
        // The pointer is cleared before the fixture and its instruments record go away, so no
        // later test reads a record that no longer exists.
        display_pointer_table.instrument = nullptr;
        mono_fixture::TearDown();
    }
    // Text centred on the cell whose corner is at x, on row y.
    static std::string centred(int x, int y, int length) { return text(x - 5 * length + 48, y, length); }
    // Text of `length` characters that ends at `right`.
    static std::string right(int right, int y, int length) { return text(right - 10 * length, y, length); }
    // The frame is a one-pixel rectangle from (36, 20) to (683, 327). The four samples just
    // outside it must be unlit, so a thicker or shifted frame fails.
    static bool frame_drawn() {
        for (int x = 36; x <= 683; ++x)
            if (!lit(x, 20) || !lit(x, 327)) return false;
        for (int y = 20; y <= 327; ++y)
            if (!lit(36, y) || !lit(683, y)) return false;
        return !lit(35, 100) && !lit(684, 100) && !lit(100, 19) && !lit(100, 328);
    }
    // The eye's centre: lit when the radar is the sensor of interest.
    static bool eye_filled() { return lit(5 + 7, 310 + 7) && lit(5 + 8, 310 + 8); }
};

TEST_F(MonoPages, EveryPageHasTheFrameTitleAndEye) {
    struct page_case {
        const char* title;
        std::function<void()> draw;
    };
    static const stores_record stores{};
    static const nav_record nav{};
    static const damage_record damage{};
    static const map_record map{};
    // The radar record is static but not const, so its mode can be set here while the captureless
    // lambdas still reach it. Mode 2 gives the "TWS" title.
    static radar_record radar{};
    radar.radar_mode = 2;
    const page_case pages[] = {
        {"DMG  ", [] { mono_page_damage(damage, MONO_SET); }},
        {"NAV  ", [] { mono_page_nav(nav, MONO_SET); }},
        {"ARM  ", [] { mono_page_stores(stores, MONO_SET); }},
        {"JTIDS", [] { mono_page_jtids(map, MONO_SET); }},
        {"TWS  ", [] { mono_page_radar(radar, MONO_SET); }},
    };
    // Each page is drawn once with soi_mono off and once with it on. The eye's fill follows it,
    // while the outline stays either way.
    for (uint8_t soi : {0, 1}) {
        instruments.soi_mono = soi;
        for (const auto& p : pages) {
            wipe();
            p.draw();
            EXPECT_TRUE(frame_drawn()) << p.title;
            // The title is read as five characters at (42, 24), with shorter titles padded by
            // spaces.
            EXPECT_EQ(text(42, 24, 5), p.title);
            EXPECT_EQ(eye_filled(), soi == 1) << p.title;
            // The eye's outline either way.
            EXPECT_TRUE(lit(5, 317)) << p.title;
            EXPECT_TRUE(lit(20, 317)) << p.title;
        }
    }
}

TEST_F(MonoPages, DamageHighlightsTheFailedSystems) {
    damage_record damage{};
    // Values 1 and 7 both highlight their cell, so either counts as failed.
    damage.system[DMG_ENG] = 1;
    damage.system[DMG_GUN] = 7;
    damage.system[DMG_SPB] = 1;
    mono_page_damage(damage, MONO_SET);
    struct cell_case {
        const char* name;
        int x, y;
        bool failed;
    };
    // The cells form three columns, at x 150, 306 and 462, and five rows from y 80 down in steps
    // of 40. Each name is centred on its cell, 8 rows below the corner.
    const cell_case cells[] = {
        {"ENG", 150, 80, true},   {"FUL", 150, 120, false}, {"FCS", 150, 160, false}, {"OXG", 150, 200, false},
        {"LGR", 150, 240, false}, {"RDR", 306, 80, false},  {"WPN", 306, 120, false}, {"GUN", 306, 160, true},
        {"EXP", 306, 200, false}, {"RWR", 306, 240, false}, {"AP", 462, 80, false},   {"ECM", 462, 120, false},
        {"IFF", 462, 160, false}, {"ILS", 462, 200, false}, {"SPB", 462, 240, true},
    };
    for (const auto& c : cells) {
        const int n = static_cast<int>(std::strlen(c.name));
        EXPECT_EQ(centred(c.x, c.y + 8, n), c.name);
        // The name's own cell reads as inverted only inside a highlighted block.
        EXPECT_EQ(inverted(c.x - 5 * n + 48, c.y + 8), c.failed) << c.name;
        // A highlighted cell is a lit block of 96 by 25 from its corner.
        EXPECT_EQ(lit(c.x, c.y), c.failed) << c.name;
        EXPECT_EQ(lit(c.x + 95, c.y + 24), c.failed) << c.name;
        // The pixels just right of and just below the block are unlit, so the block stops at 96 by
        // 25.
        EXPECT_FALSE(lit(c.x + 96, c.y + 12)) << c.name;
        EXPECT_FALSE(lit(c.x + 12, c.y + 25)) << c.name;
    }
}

TEST_F(MonoPages, NavigationWithASteerPoint) {
    nav_record nav{};
    nav.nav_fuel_range = 412;
    // 3 h 7 min 9 s shows under TR as 03:07:09.
    nav.nav_endurance = 3 * 3600 + 7 * 60 + 9;
    nav.nav_time_of_day = 12 * 3600 + 34 * 60 + 56;
    // 125 seconds shows under ET as 00:02:05, while the time of day shows under MT.
    nav.nav_mission_time = 125;
    nav.nav_steering_valid = 1;
    // Waypoint index 2 shows as "3 WP", counted from one.
    nav.nav_active_waypoint = 2;
    nav.nav_steer_lat_deg = 36;
    nav.nav_steer_lat_min = 5;
    nav.nav_steer_lon_deg = -117;
    nav.nav_steer_lon_min = 42;
    nav.nav_steer_altitude = 15;
    nav.nav_steer_eta = 13 * 3600 + 2 * 60 + 3;
    nav.nav_steer_range = 7;
    nav.nav_relative_bearing = -35;
    nav.nav_commanded_speed = 450;
    mono_page_nav(nav, MONO_SET);
    struct text_case {
        const char* what;
        std::function<std::string()> read;
        std::string expected;
    };
    // Minutes take two characters with a leading space, as in "36@ 5' N". A negative longitude
    // drops its sign and shows W, while the bearing keeps its sign before the degree sign.
    const text_case cases[] = {
        {"range", [] { return centred(173, 68, 3); }, "412"},
        {"range label", [] { return text(274, 68, 2); }, "NM"},
        {"endurance", [] { return centred(173, 103, 8); }, "03:07:09"},
        {"endurance label", [] { return text(274, 103, 2); }, "TR"},
        {"mission time", [] { return centred(429, 68, 8); }, "12:34:56"},
        {"mission time label", [] { return text(530, 68, 2); }, "MT"},
        {"elapsed", [] { return centred(429, 103, 8); }, "00:02:05"},
        {"elapsed label", [] { return text(530, 103, 2); }, "ET"},
        {"waypoint", [] { return right(304, 173, 5); }, "3 WP "},
        {"distance", [] { return right(550, 173, 5); }, " 7 NM"},
        {"latitude", [] { return right(284, 208, 8); }, "36@ 5' N"},
        {"bearing", [] { return right(540, 208, 5); }, "-35 @"},
        {"longitude", [] { return right(284, 243, 9); }, "117@42' W"},
        {"speed", [] { return right(550, 243, 6); }, "450 KT"},
        {"altitude", [] { return right(284, 278, 4); }, "15 K"},
        {"arrival", [] { return right(520, 278, 8); }, "13:02:03"},
        {"arrival label", [] { return text(530, 278, 2); }, "AT"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.read(), c.expected) << c.what;
}

TEST_F(MonoPages, NavigationDashedFormsAndTheZeroHemisphere) {
    struct nav_case {
        const char* what;
        std::function<void(nav_record&)> set;
        int right, y, length;
        std::string expected;
    };
    // Without valid steering each field shows six dashes and its unit, with latitude N and
    // longitude E. With steering, zero latitude shows S and zero longitude W; negatives show S and
    // W, positives N and E.
    const nav_case cases[] = {
        {"no steering, waypoint", [](nav_record&) {}, 304, 173, 10, "------ WP "},
        {"no steering, distance", [](nav_record&) {}, 550, 173, 9, "------ NM"},
        {"no steering, latitude", [](nav_record&) {}, 284, 208, 8, "------ N"},
        {"no steering, bearing", [](nav_record&) {}, 540, 208, 8, "------ @"},
        {"no steering, longitude", [](nav_record&) {}, 284, 243, 8, "------ E"},
        {"no steering, speed", [](nav_record&) {}, 550, 243, 9, "------ KT"},
        {"no steering, altitude", [](nav_record&) {}, 284, 278, 8, "------ K"},
        {"no steering, arrival", [](nav_record&) {}, 520, 278, 6, "------"},
        {"ILS without waypoint steering",
         [](nav_record& n) {
             n.nav_ils = 1;
             // Nine bytes copy the eight characters and the terminating zero.
             std::memcpy(n.nav_steer_name, "BASE-09L", 9);
         },
         304, 173, 12, "BASE-09L ILS"},
        {"ILS name bounded by its field",
         [](nav_record& n) {
             n.nav_ils = 1;
             // Filling the whole field leaves no terminating zero, yet the page shows only eleven
             // characters before " ILS".
             std::memset(n.nav_steer_name, 'W', sizeof n.nav_steer_name);
         },
         304, 173, 15, "WWWWWWWWWWW ILS"},
        {"latitude 0 is south",
         [](nav_record& n) {
             n.nav_steering_valid = 1;
             n.nav_steer_lat_min = 30;
         },
         284, 208, 7, "0@30' S"},
        {"longitude 0 is west", [](nav_record& n) { n.nav_steering_valid = 1; }, 284, 243, 7, "0@ 0' W"},
        {"south", [](nav_record& n) {
             n.nav_steering_valid = 1;
             n.nav_steer_lat_deg = -12;
             n.nav_steer_lat_min = 9;
         },
         284, 208, 8, "12@ 9' S"},
        {"east", [](nav_record& n) {
             n.nav_steering_valid = 1;
             n.nav_steer_lon_deg = 8;
         },
         284, 243, 7, "8@ 0' E"},
        {"bearing right", [](nav_record& n) {
             n.nav_steering_valid = 1;
             n.nav_relative_bearing = 5;
         },
         540, 208, 4, " 5 @"},
    };
    // Each case starts from a zeroed record and a wiped page, so earlier cases leave nothing
    // behind.
    for (const auto& c : cases) {
        wipe();
        nav_record nav{};
        c.set(nav);
        mono_page_nav(nav, MONO_SET);
        EXPECT_EQ(right(c.right, c.y, c.length), c.expected) << c.what;
        // Nothing stands just before the right-aligned text.
        EXPECT_EQ(right(c.right - 10 * c.length, c.y, 1), " ") << c.what;
    }
}

TEST_F(MonoPages, StoresStationsInAV) {
    stores_record stores{};
    stores.gun_rounds = 511;
    stores.chaff_count = 30;
    stores.flare_count = 12;
    stores.selected_kind = 1;
    stores.selected_station = 8;
    stores.jettison_station = 3;
    // Each station is {kind, ..., count}.
    stores.stations[0] = {1, {}, 2};    // AIM_9: the font has no underscore, so it shows as a gap
    stores.stations[3] = {6, {}, 4};    // MK_82, to be jettisoned
    stores.stations[4] = {13, {}, 1};   // FUEL
    stores.stations[8] = {1, {}, 1};
    stores.stations[5] = {15, {}, 3};   // beyond the names: nothing loaded
    stores.stations[6] = {0, {}, 2};
    mono_page_stores(stores, MONO_SET);
    struct station_case {
        int station, x, y;
        std::string name, count;
        bool selected;
    };
    // The stations lie in a V: station 0 at the top right, 4 at the low centre and 8 at the top
    // left, 50 pixels apart across. The jettison station shows its count between ">> <<". Stations
    // of kind 0 or 15 show "----".
    const station_case cases[] = {
        {0, 559, 165, "AIM 9", "2", false},     {1, 509, 130, "", "", false},
        {2, 459, 95, "", "", false},            {3, 409, 60, "MK 82", ">> 4 <<", false},
        {4, 311, 147, "FUEL", "1", false},      {5, 213, 60, "", "", false},
        {6, 163, 95, "", "", false},            {7, 113, 130, "", "", false},
        {8, 63, 165, "AIM 9", "1", true},
    };
    for (const auto& c : cases) {
        const int name_length = static_cast<int>(c.name.size()), count_length = static_cast<int>(c.count.size());
        if (c.name.empty()) {
            EXPECT_EQ(centred(c.x, c.y + 8, 4), "----") << c.station;
        } else {
            EXPECT_EQ(centred(c.x, c.y + 2, name_length), c.name) << c.station;
            EXPECT_EQ(centred(c.x, c.y + 15, count_length), c.count) << c.station;
        }
        // Only the selected station has its corner lit and its text inverted.
        EXPECT_EQ(lit(c.x + 1, c.y + 1), c.selected) << c.station;
        if (c.name.empty()) EXPECT_EQ(inverted(c.x - 5 * 4 + 48, c.y + 8), c.selected) << c.station;
        else EXPECT_EQ(inverted(c.x - 5 * name_length + 48, c.y + 2), c.selected) << c.station;
    }
    EXPECT_EQ(centred(113, 243, 7), "GUN 511");
    // With a station selected, the gun cell is not highlighted.
    EXPECT_FALSE(inverted(113 - 35 + 48, 243));
    EXPECT_EQ(centred(113, 278, 8), "CHAFF 30");
    // Jettison station 3 shows as 4, counted from one.
    EXPECT_EQ(centred(509, 243, 6), "JETT 4");
    EXPECT_EQ(centred(509, 278, 8), "FLARE 12");
}

TEST_F(MonoPages, StoresJettisonAllAndTheGunCell) {
    struct jettison_case {
        int32_t jettison;
        std::string cell;
    };
    // -1 reads NONE and 9 reads ALL; 0 to 8 read as station numbers counted from one.
    const jettison_case cases[] = {{-1, "JETT NONE"}, {9, "JETT ALL"}, {0, "JETT 1"}, {8, "JETT 9"}};
    for (const auto& c : cases) {
        wipe();
        stores_record stores{};
        stores.selected_station = -1;
        stores.selected_kind = 11;
        stores.jettison_station = c.jettison;
        stores.stations[2] = {7, {}, 2};   // MK_84
        stores.stations[7] = {3, {}, 1};   // AGM_65
        mono_page_stores(stores, MONO_SET);
        const int n = static_cast<int>(c.cell.size());
        EXPECT_EQ(centred(509, 243, n), c.cell);
        const bool all = c.jettison == 9;
        // Only with ALL are the loaded stations 2 and 7 marked by ">> <<" around their counts.
        EXPECT_EQ(centred(459, 95 + 15, all ? 7 : 1), all ? ">> 2 <<" : "2") << c.jettison;
        EXPECT_EQ(centred(113, 130 + 15, all ? 7 : 1), all ? ">> 1 <<" : "1") << c.jettison;
        // No station selected and the gun chosen: the gun's cell is lit.
        EXPECT_EQ(centred(113, 243, 5), "GUN 0");
        EXPECT_TRUE(inverted(113 - 25 + 48, 243));
        EXPECT_TRUE(lit(113, 235));
    }
}

TEST_F(MonoPages, TheNextEraseTakesAwayAllAPageDrew) {
    damage_record damage{};
    damage.system[DMG_RDR] = 1;
    stores_record stores{};
    stores.selected_station = 2;
    nav_record nav{};
    const std::function<void(int)> pages[] = {
        [&](int mode) { mono_page_damage(damage, mode); },
        [&](int mode) { mono_page_stores(stores, mode); },
        [&](int mode) { mono_page_nav(nav, mode); },
    };
    for (const auto& page : pages) {
        wipe();
        page(MONO_SET);
        // The page drawn in set mode must leave some pixels lit, so the erase has something to
        // take away.
        EXPECT_FALSE(lit_pixels().empty());
        // What the refresh draws, the next erase of the same page takes away.
        mono_erase_dirty(mono_state[MONO_DRAWN_PAGE]);
        // No pixel stays lit after the erase, so none of these pages lights a byte without
        // flagging it.
        EXPECT_TRUE(lit_pixels().empty());
    }
}

}  // namespace
