// The monochrome scope pages: points clamped to the scope, leaders, rings and their cut-offs, standby, strobes.
#include "mono_fixture.h"
#include "view/mono.h"
#include "view/mono_art.h"
#include "view/vo.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace {

// Adds three static helpers to the shared picture kept by mono_fixture. Each one clears it with
// wipe, reads it back with lit or lit_pixels, or does both.
struct MonoScopes : mono_fixture {
    // A radar picture with nothing of its own but the horizon bar, which lies on the bottom edge.
    static radar_record quiet_radar(uint8_t mode) {
        // Value-initialised, so every count and every shown flag starts at zero. Range scale 20 is
        // what the standby case later reads back as "20" between the arrows.
        radar_record r{};
        r.radar_mode = mode;
        r.range_scale = 20;
        return r;
    }
    // Whether the symbol stands with its top-left pixel at (x, y): its lit pixels lit, its dark ones dark.
    static bool symbol_at(const mono_symbol& s, int x, int y) {
        for (int r = 0; r < s.rows; ++r)
            for (int c = 0; c < s.width_bytes * 8; ++c) {
                // Symbols are packed most significant bit first, width_bytes to a row. Column c
                // sits in byte c / 8 at bit 7 - c % 8, so column 9 of row 2 in a two-byte symbol
                // is byte 5, shifted right by 6.
                const bool on = (s.bits[r * s.width_bytes + c / 8] >> (7 - c % 8)) & 1;
                if (lit(x + c, y + r) != on) return false;
            }
        return true;
    }
    // Clears the picture before drawing, so the returned set holds only what draw lit. This lets
    // two drawings be compared as plain sets.
    static std::set<std::pair<int, int>> drawn_by(const std::function<void()>& draw) {
        wipe();
        draw();
        return lit_pixels();
    }
};

// Each case draws one contact whose first field picks the symbol. The expected centres fit x =
// trunc(359.5 + 324·u) and y = trunc(327 − 307·v), clamped to the frame. For example, (−0.5, 0.25)
// gives (197, 250), and (5.0, 2.0) stops at the corner (683, 20).
TEST_F(MonoScopes, RadarContactsAreClampedToTheScopeAndCarryTheirSymbols) {
    struct contact_case {
        const char* what;
        radar_contact_entry contact;
        const mono_symbol* symbol;
        int x, y;   // the symbol's centre
    };
    const contact_case cases[] = {
        {"centre, kind 0", {0, 0.0f, 0.5f, 3, 0}, &MONO_SQUARE_FILLED, 359, 173},
        {"beyond the right edge and the far range", {2, 5.0f, 2.0f, 3, 0}, &MONO_DIAMOND_FILLED, 683, 20},
        {"beyond the left edge, behind", {4, -3.0f, -1.0f, 3, 0}, &MONO_CIRCLE_CROSS, 36, 327},
        {"kind 5", {5, -0.5f, 0.25f, 3, 0}, &MONO_SQUARE_BAR, 197, 250},
        {"kind 6", {6, 0.5f, 0.75f, 3, 0}, &MONO_DIAMOND_BAR, 521, 96},
    };
    for (const auto& c : cases) {
        wipe();
        radar_record r = quiet_radar(1);
        r.contact_count = 1;
        r.contacts[0] = c.contact;
        mono_page_radar(r, MONO_SET);
        // Edge symbols are cut by the frame they straddle: look at the half inside it.
        bool found = true;
        const mono_symbol& s = *c.symbol;
        for (int row = 0; row < 16; ++row)
            for (int col = 0; col < 16; ++col) {
                const int x = c.x - 8 + col, y = c.y - 8 + row;
                // Skips the frame's border lines and anything beyond them, and the top-left block
                // where the mode title is drawn at (42, 24). The symbol's pixels are not expected
                // to show there.
                if (x <= 36 || x >= 683 || y <= 20 || y >= 327 || (y < 34 && x < 100)) continue;
                // These symbols are 16 pixels wide, so each row is two bytes.
                const bool on = (s.bits[row * 2 + col / 8] >> (7 - col % 8)) & 1;
                found = found && lit(x, y) == on;
            }
        EXPECT_TRUE(found) << c.what;
    }
}

// Kind 1 carries a leader and kind 0 does not. Comparing the two pictures shows that the end pixel
// belongs to the leader and not to the symbol. Codes 0, 8 and −1 all give the upward leader.
TEST_F(MonoScopes, LeaderLinesByHeadingCode) {
    struct leader_case {
        int32_t code;
        int end_x, end_y;   // from the point (359, 173)
    };
    // End points truncated: 359 + 21.57 is 380, 173 - 10.41 is 162.
    const leader_case cases[] = {
        {0, 359, 162}, {1, 380, 162}, {2, 380, 173}, {3, 380, 183}, {4, 359, 183},
        {5, 337, 183}, {6, 337, 173}, {7, 337, 162}, {8, 359, 162}, {-1, 359, 162},
    };
    for (const auto& c : cases) {
        const auto with = drawn_by([&] {
            radar_record r = quiet_radar(2);
            r.contact_count = 1;
            r.contacts[0] = {1, 0.0f, 0.5f, 9, c.code};
            mono_page_radar(r, MONO_SET);
        });
        const auto plain = drawn_by([&] {
            radar_record r = quiet_radar(2);
            r.contact_count = 1;
            r.contacts[0] = {0, 0.0f, 0.5f, 9, c.code};
            mono_page_radar(r, MONO_SET);
        });
        // The leader's far end, and nothing of it beyond.
        EXPECT_TRUE(with.count({c.end_x, c.end_y})) << c.code;
        // Without a leader the end pixel stays dark, so the lit pixel in the first picture cannot
        // come from the symbol.
        EXPECT_FALSE(plain.count({c.end_x, c.end_y})) << c.code;
        // One pixel further along the leader's own direction must be dark, which shows the leader
        // is no longer than expected.
        const int step_x = c.end_x > 359 ? 1 : (c.end_x < 359 ? -1 : 0), step_y = c.end_y > 173 ? 1 : (c.end_y < 173 ? -1 : 0);
        EXPECT_FALSE(with.count({c.end_x + step_x, c.end_y + step_y})) << c.code;
    }
    // Heading code 2: a level line of 21 pixels to the right of the point.
    wipe();
    radar_record r = quiet_radar(2);
    r.contact_count = 1;
    r.contacts[0] = {1, 0.0f, 0.5f, 9, 2};
    mono_page_radar(r, MONO_SET);
    for (int x = 359; x <= 380; ++x) EXPECT_TRUE(lit(x, 173)) << x;
    EXPECT_FALSE(lit(381, 173));
    // Rows 172 and 174 are checked only from x 368, past the columns the 16-pixel symbol centred
    // on 359 can cover. This proves the leader is one pixel thick.
    for (int x = 368; x <= 381; ++x) {
        EXPECT_FALSE(lit(x, 172)) << x;
        EXPECT_FALSE(lit(x, 174)) << x;
    }
}

// Rings appear only when ground_class is set. Drawing the same record with and without it isolates
// the ring pixels. The case's index picks the row of cut-offs that the scan-limit flag and width
// select.
TEST_F(MonoScopes, RangeRingsStopAtTheirCutOffs) {
    struct ring_case {
        const char* what;
        uint8_t scan_shown;
        int32_t width;
        int index;
    };
    const ring_case cases[] = {
        {"scan limits off: index 0 whatever the width", 0, 60, 0},
        {"narrow", 1, 10, 0},
        {"medium", 1, 30, 1},
        {"wide", 1, 60, 2},
    };
    // Rows are indexed by case, columns by ring. A value is the height above the bottom edge (y
    // 327) below which the ring is not drawn. Wide ring 1, for instance, is kept only at y ≤ 299.
    const int cut_off[3][3] = {{75, 149, 224}, {60, 120, 182}, {28, 60, 65}};
    for (const auto& c : cases) {
        radar_record r = quiet_radar(7);
        r.ground_width_shown = c.scan_shown;
        r.ground_half_width_deg = c.width;
        const auto without = drawn_by([&] { mono_page_radar(r, MONO_SET); });
        r.ground_class = 1;
        const auto with = drawn_by([&] { mono_page_radar(r, MONO_SET); });
        static mono_ellipse points;
        for (int i = 1; i <= 3; ++i) {
            // The rings are centred on the bottom middle (359, 327). The radii are ry 76, 153 and
            // 230, with rx = trunc(ry / 0.641), that is 118, 238 and 358.
            const int ry = i * 307 / 4, rx = static_cast<int>(ry / 0.641);
            const int n = mono_ellipse_points(points, 359, 327, rx, ry);
            const int lowest = 327 - cut_off[c.index][i - 1];
            int kept = 0;
            for (int k = 0; k < n; ++k) {
                const mono_point p = points[static_cast<size_t>(k)];
                // Drops points on or past the border, and points that the ring-less picture
                // already lights, since those say nothing about the ring.
                if (p.x <= 35 || p.x >= 684 || p.y <= 19 || p.y > 327 || without.count({p.x, p.y})) continue;
                // Every remaining point must be lit exactly when it lies at or above its cut-off
                // row.
                EXPECT_EQ(with.count({p.x, p.y}) == 1, p.y <= lowest) << c.what << " ring " << i << " at " << p.x << ", " << p.y;
                kept += p.y <= lowest ? 1 : 0;
            }
            // Makes sure each ring keeps at least one point above its cut-off inside the frame, so
            // the check above cannot pass with nothing tested.
            EXPECT_GT(kept, 0) << c.what << " ring " << i;
        }
    }
}

// Standby shows STBY and the chevron with its top-left corner 15 pixels left of the scope centre.
// The range-scale block (x 38–61, y 85–130) stays dark even with both range arrows allowed. RWS,
// drawn next, shows both arrows and the scale.
TEST_F(MonoScopes, StandbyShowsItsTitleAndChevronAndNoRangeScale) {
    radar_record r = quiet_radar(0);
    r.range_up_allowed = 1;
    r.range_down_allowed = 1;
    mono_page_radar(r, MONO_SET);
    EXPECT_EQ(text(42, 24, 4), "STBY");
    EXPECT_TRUE(symbol_at(MONO_STANDBY, 344, 173));
    for (int y = 85; y < 131; ++y)
        for (int x = 38; x < 62; ++x) EXPECT_FALSE(lit(x, y)) << x << ", " << y;
    wipe();
    r.radar_mode = 1;
    mono_page_radar(r, MONO_SET);
    EXPECT_EQ(text(42, 24, 4), "RWS ");
    EXPECT_EQ(text(39, 104, 2), "20");
    EXPECT_TRUE(symbol_at(MONO_ARROW_UP, 41, 85));
    EXPECT_TRUE(symbol_at(MONO_ARROW_DOWN, 41, 115));
    EXPECT_FALSE(lit(344 + 15, 173));
}

// Modes 0 to 10 each have a four-character title. Modes 11 and 12 leave the title cells blank.
TEST_F(MonoScopes, RadarTitlesByMode) {
    const char* titles[] = {"STBY", "RWS ", "TWS ", "SAM ", "STT ", "ACM ", "AGR ", "GM  ", "FTT ", "GMTI", "GMTT"};
    for (int mode = 0; mode <= 12; ++mode) {
        wipe();
        mono_page_radar(quiet_radar(static_cast<uint8_t>(mode)), MONO_SET);
        EXPECT_EQ(text(42, 24, 4), mode <= 10 ? titles[mode] : "    ") << mode;
    }
}

// A strobe at 7.0 is clamped to the right border at x 683. Each strobe fills a 16-pixel-wide
// column from y 20 down to 323.
TEST_F(MonoScopes, StrobeColumnsStopAboveTheFrame) {
    radar_record r = quiet_radar(1);
    r.strobe_count = 2;
    r.strobes[0] = 0.0f;    // x 359
    r.strobes[1] = 7.0f;    // beyond the right edge: the border
    mono_page_radar(r, MONO_SET);
    // The column's blocks stop short of the bottom rows. Only the border line at x 683 may be lit
    // in rows 324–326.
    for (int x : {359, 683}) {
        for (int y = 20; y < 324; ++y)
            for (int dx = -8; dx < 8; ++dx) ASSERT_TRUE(lit(x + dx, y) || x + dx > 719) << x + dx << ", " << y;
        // Blocks start at 20, 28, ... 316; none at 324.
        for (int y = 324; y < 327; ++y)
            for (int dx = -8; dx < 8; ++dx)
                if (x + dx != 683) {
                    EXPECT_FALSE(lit(x + dx, y)) << x + dx << ", " << y;
                }
    }
}

// Every optional readout is switched on at once, along with a cursor at the scope centre (359,
// 173) and scan limits. One picture is then checked field by field.
TEST_F(MonoScopes, RadarReadoutsAndCursor) {
    radar_record r = quiet_radar(2);
    r.aspect_shown = 1;
    r.aspect_tens = -12;
    r.heading_shown = 1;
    r.heading_deg = 45;
    r.speed_shown = 1;
    r.speed_kt = 420;
    r.closing_shown = 1;
    r.closing_kt = -30;
    r.range_shown = 1;
    r.range_nm = 23.44f;
    r.objective_flag = 1;
    r.scan_labels_shown = 1;
    r.width_label = 6;
    r.bar_label = 4;
    r.cursor_mode = 1;
    r.cursor_x = 0.0f;
    r.cursor_y = 0.5f;
    r.az_limits_shown = 1;
    r.scan_half_width = 0.4f;
    r.cover_top_kft = 25;
    r.cover_bottom_kft = 3;
    r.altitude_shown = 1;
    r.altitude_kft = 18;
    mono_page_radar(r, MONO_SET);
    struct text_case {
        int x, y, n, direction;
        std::string expected;
    };
    // Worked readings follow. Aspect −12 reads "12L", heading 45 is right-aligned with a trailing
    // "@", closing −30 gets "K", and range 23.44 shows one decimal. The scan labels run downward
    // (direction 1), and the coverage heights and altitude sit beside the cursor.
    const text_case cases[] = {
        {155, 24, 3, 0, "12L"},
        {255, 24, 4, 0, " 45@"},
        {500, 24, 3, 0, "420"},
        {600, 24, 4, 0, "-30K"},
        {616, 307, 4, 0, "23.4"},
        {65, 307, 1, 0, "P"},
        {41, 166, 6, 1, "A6  4B"},
        {359 + 16, 173 - 12, 2, 0, "25"},
        {359 + 16, 173 + 4, 2, 0, "3 "},
        {338, 173 + 12, 2, 0, "18"},   // trunc(359 - 12.145 - 8)
    };
    for (const auto& c : cases) EXPECT_EQ(text(c.x, c.y, c.n, c.direction), c.expected) << c.expected;
    // The lock box's four uprights and the scan gate's two lines.
    for (int dx : {-12, -11, 12, 13}) {
        EXPECT_TRUE(lit(359 + dx, 165)) << dx;
        EXPECT_TRUE(lit(359 + dx, 181)) << dx;
        EXPECT_FALSE(lit(359 + dx, 182)) << dx;
    }
    // The scan-gate lines for half width 0.4 reach from just below the top border to just above
    // the bottom one.
    for (int x : {488, 230}) EXPECT_TRUE(lit(x, 21) && lit(x, 326)) << x;
}

// With no cursor, the altitude readout is placed beside the contact whose fourth field matches
// os_target_entity (14). The other contact's place stays blank.
TEST_F(MonoScopes, TargetAltitudeFollowsTheTargetContactWithoutACursor) {
    os_public.os_target_entity = 14;
    radar_record r = quiet_radar(2);
    r.altitude_shown = 1;
    r.altitude_kft = 7;
    r.contact_count = 2;
    r.contacts[0] = {0, -0.5f, 0.25f, 3, 0};
    r.contacts[1] = {0, 0.5f, 0.75f, 14, 0};
    mono_page_radar(r, MONO_SET);
    // The second contact stands at (521, 96).
    EXPECT_EQ(text(mono_trunc(521 - 12.145 - 8.0), 96 + 12, 2), "7 ");
    EXPECT_EQ(text(mono_trunc(197 - 12.145 - 8.0), 250 + 12, 2), "  ");
    // No contact of the target: no altitude at all.
    os_public.os_target_entity = 99;
    const auto without = drawn_by([&] { mono_page_radar(r, MONO_SET); });
    r.altitude_shown = 0;
    EXPECT_EQ(without, drawn_by([&] { mono_page_radar(r, MONO_SET); }));
    os_public.os_target_entity = -1;
}

TEST_F(MonoScopes, CountsAreReadOnlyAsFarAsTheirLists) {
    // Every entry of each list in a place of its own, so that each one drawn shows.
    radar_record r = quiet_radar(1);
    // Contacts march diagonally in steps of 0.045 and 0.015, so none overlaps another and every
    // drawn entry changes the picture.
    for (int i = 0; i < RADAR_CONTACTS_MAX; ++i)
        r.contacts[i] = {0, -0.9f + 0.045f * static_cast<float>(i), 0.2f + 0.015f * static_cast<float>(i), 1, 0};
    for (int i = 0; i < RADAR_STROBES_MAX; ++i) r.strobes[i] = -0.9f + 0.18f * static_cast<float>(i);
    map_record m{};
    m.map_range = 40;
    for (int i = 0; i < MAP_CONTACTS_MAX; ++i)
        m.map_contacts[i] = {0, {}, -0.9f + 0.18f * static_cast<float>(i), 0.3f, 0};
    auto radar = [&](int32_t contacts, int32_t strobes) {
        radar_record with = r;
        with.contact_count = contacts;
        with.strobe_count = strobes;
        return drawn_by([&] { mono_page_radar(with, MONO_SET); });
    };
    auto jtids = [&](int32_t contacts) {
        map_record with = m;
        with.map_contact_count = contacts;
        return drawn_by([&] { mono_page_jtids(with, MONO_SET); });
    };
    // The last entry of each full list is drawn, so the counts are read inclusively up to the list
    // size.
    EXPECT_NE(radar(RADAR_CONTACTS_MAX, 0), radar(RADAR_CONTACTS_MAX - 1, 0)) << "the list's last contact draws";
    EXPECT_NE(radar(0, RADAR_STROBES_MAX), radar(0, RADAR_STROBES_MAX - 1)) << "the list's last strobe draws";
    EXPECT_NE(jtids(MAP_CONTACTS_MAX), jtids(MAP_CONTACTS_MAX - 1)) << "the list's last track draws";
    // Counts past a list's size are cut to its size, and negative counts draw nothing.
    EXPECT_EQ(radar(1000, 1000), radar(RADAR_CONTACTS_MAX, RADAR_STROBES_MAX)) << "a count past a list reads the whole list";
    EXPECT_EQ(jtids(1000), jtids(MAP_CONTACTS_MAX));
    EXPECT_EQ(radar(-5, -5), radar(0, 0)) << "a negative count reads nothing";
    EXPECT_EQ(jtids(-5), jtids(0));
    // And the sanitizer build catches any read past the lists.
}

// JTIDS positions fit x = trunc(288·u + 359.5) and y = trunc(173.5 − 153.5·v), clamped to the
// frame. Contact 1 at u 1.5 stops at the border x 683, where its star symbol is checked.
TEST_F(MonoScopes, JtidsPicture) {
    map_record m{};
    m.map_range = 40;
    m.map_range_up_cue = 1;
    m.map_contact_count = 3;
    m.map_contacts[0] = {0, {}, 0.0f, 0.0f, 2};     // (359, 173)
    m.map_contacts[1] = {2, {}, 1.5f, 0.5f, 0};     // beyond the right edge
    m.map_contacts[2] = {3, {}, -0.5f, -0.5f, 4};
    m.map_steer_on = 1;
    m.map_steer_x = 0.5f;
    m.map_steer_y = 0.5f;
    m.map_far_on = 1;
    m.map_far_x = -0.25f;
    m.map_far_y = 0.25f;
    mono_page_jtids(m, MONO_SET);
    EXPECT_EQ(text(42, 24, 5), "JTIDS");
    EXPECT_EQ(text(41, 299, 2), "40");
    EXPECT_TRUE(symbol_at(MONO_ARROW_UP, 43, 280));
    EXPECT_FALSE(lit(50, 318));   // no downward arrow
    // Cross-hairs, and every point of the two ellipses.
    EXPECT_TRUE(lit(40, 173) && lit(680, 173) && lit(359, 24) && lit(359, 325));
    static mono_ellipse points;
    for (const mono_point radii : {mono_point{288, 153}, mono_point{144, 76}}) {
        const int n = mono_ellipse_points(points, 359, 173, radii.x, radii.y);
        for (int k = 0; k < n; ++k) EXPECT_TRUE(lit(points[static_cast<size_t>(k)].x, points[static_cast<size_t>(k)].y)) << radii.x << " " << k;
    }
    // The hollow square at the centre; the star on the border.
    EXPECT_TRUE(lit(355, 169) && !lit(357, 171));
    // (0.5 gives y trunc(96.75) = 96, so the star's top-left is (675, 88).)
    const int star_x = 683 - 8, star_y = mono_trunc(173.5 - 153.5 * 0.5) - 8;
    EXPECT_TRUE(lit(star_x + 7, star_y + 1));
    // Filled square for kind 3, leader down.
    const int kx = mono_trunc(288.0 * -0.5 + 359.5), ky = mono_trunc(173.5 + 153.5 * 0.5);
    EXPECT_TRUE(lit(kx - 1, ky - 1) && lit(kx, ky + 10) && !lit(kx, ky + 11));
    // The steer point's post, the far point's pentagon; no shield.
    const int sx = mono_trunc(288.0 * 0.5 + 359.5), sy = mono_trunc(173.5 - 153.5 * 0.5);
    EXPECT_TRUE(symbol_at(MONO_POST, sx - 8, sy - 8));
    const int fx = mono_trunc(288.0 * -0.25 + 359.5), fy = mono_trunc(173.5 - 153.5 * 0.25);
    EXPECT_TRUE(symbol_at(MONO_PENTAGON, fx - 8, fy - 8));
}

}  // namespace
