// The pilot's navigation, landing-aid, IFF and display requests: air base and runway choice,
// ILS steering on and off, bearings, display pages, map range, IFF replies, the next view
// target, the head-up display's switches and the IFF reset.
#include "avionics_fixture.h"

#include <cmath>
#include <functional>

namespace {

// Drives the ownship's handling of pilot requests through the fixture's request() and checks what
// each leaves in the public and internal ownship blocks, on the display lines and in the audio
// messages counted per module. Most tests run a table of cases, each after a fresh
// start_airborne() so that no row inherits state from the one before; add_base, place and f() set
// up the world before the request. A refusal shows as a three-line message page, and only the
// refusals that beep also set window timeout kind 2; the others keep kind 1.
struct nav_requests : avionics_fixture {};

TEST_F(nav_requests, AirBaseChoiceWalksTheOwnSidesBasesOnce) {
    const struct {
        const char* name;
        std::vector<uint8_t> sides;
        int32_t from;
        uint32_t code;
        // The ils_base expected after each press in turn; a second entry of -1 checks that a
        // refusal repeats the same way.
        std::vector<int32_t> bases;   // after each press
    } cases[] = {
        {"next from none over sides 2, 1, 1", {2, 1, 1}, -1, OS_MSG_ILS_SELECT, {1, 2, 1}},
        {"previous from base 1 over sides 1, 2, 1", {1, 2, 1}, 1, OS_MSG_ILS_BASE_PREV, {0, 2, 0}},
        {"previous with only base 0 of the own side", {1, 2, 2}, -1, OS_MSG_ILS_BASE_PREV, {0, 0, 0}},
        {"previous from none wraps to the last", {1, 1, 1}, -1, OS_MSG_ILS_BASE_PREV, {2, 1, 0}},
        {"next with no base of the own side", {2, 2, 3}, -1, OS_MSG_ILS_SELECT, {-1, -1}},
        {"previous with no base of the own side", {2, 0}, 1, OS_MSG_ILS_BASE_PREV, {-1}},
        {"next with no air base at all", {}, -1, OS_MSG_ILS_SELECT, {-1}},
    };
    // Only bases of side 1 are visited. Next walks upward and previous walks downward, both
    // wrapping, and each press puts the runway at 0, or at -1 when nothing is found. Example:
    // sides {2, 1, 1} from none gives 1, then 2, then wraps to 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start_airborne();
        for (uint8_t side : c.sides) add_base(side, "BASE");
        os_internal.nav.ils_base = c.from;
        // The runway starts out matching the base, so the first press begins from a consistent
        // pair.
        os_internal.nav.ils_runway = c.from < 0 ? -1 : 0;
        for (int32_t expected : c.bases) {
            request(c.code);
            EXPECT_EQ(os_internal.nav.ils_base, expected);
            EXPECT_EQ(os_internal.nav.ils_runway, expected < 0 ? -1 : 0);
        }
        // The denial page appears only when the last press found no base; it comes without a beep,
        // unlike the damage refusal.
        if (c.bases.back() < 0) {
            EXPECT_EQ(lines(), (std::vector<std::string>{"    ILS SYS MSG:   ", "NO AIRBASE SELECTED", "  > REQ DENIED <   "}));
        }
        EXPECT_EQ(os_internal.window.window_timeout_kind, 1);
        // Every press leaves hsi_next_refresh at -1, whether or not it found a base.
        EXPECT_FLOAT_EQ(os_internal.cockpit.hsi_next_refresh, -1.0f);
        EXPECT_EQ(count(MODULE_AO, AO_MSG_REFUSAL_BEEP), 0);
    }
}

TEST_F(nav_requests, TheBaseGivesItsFirstIlsRunway) {
    const struct {
        const char* name;
        std::vector<test_runway> runways;
        int32_t runway;
        std::vector<int32_t> next;   // runways after pressing code 58
    } cases[] = {
        {"only the second has the ILS", {{"09", 0.0, 0.0, 0}, {"27", 0.0, 0.0, 1}}, 1, {0, 1, 0}},
        {"none has the ILS", {{"09", 0.0, 0.0, 0}, {"27", 0.0, 0.0, 0}, {"36", 0.0, 0.0, 0}}, 0, {1, 2, 0}},
        {"no runways at all", {}, -1, {-1}},
    };
    // The ILS select takes the first runway whose last test_runway field is 1, else runway 0, else
    // -1. The runway step then cycles through all runways, with ILS or without, and wraps.
    // Example: {09 without, 27 with} selects 1, then steps to 0, 1, 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start_airborne();
        add_base(1, "HOME", c.runways);
        request(OS_MSG_ILS_SELECT);
        EXPECT_EQ(os_internal.nav.ils_base, 0);
        EXPECT_EQ(os_internal.nav.ils_runway, c.runway);
        // With no runways the base still counts as selected, but the page denies the runway.
        if (c.runway < 0) {
            EXPECT_EQ(lines(), (std::vector<std::string>{"    ILS SYS MSG:   ", "NO RUNWAY SELECTED ", "  > REQ DENIED <   "}));
        }
        for (int32_t expected : c.next) {
            request(OS_MSG_ILS_RUNWAY_NEXT);
            EXPECT_EQ(os_internal.nav.ils_runway, expected);
        }
    }
    // With no base selected, the runway step selects nothing.
    start_airborne();
    add_base(1, "HOME");
    request(OS_MSG_ILS_RUNWAY_NEXT);
    EXPECT_EQ(os_internal.nav.ils_runway, -1);
    EXPECT_EQ(line(1), "NO AIRBASE SELECTED");
}

TEST_F(nav_requests, RangeBearingAndTimeOnTheIlsPage) {
    const struct {
        const char* name;
        double north, east;   // of the runway, from the ownship at (100000, 200000)
        float speed;
        const char* range_line;
    } cases[] = {
        {"due east", 100000.0, 261000.0, 600.0f, "R 010 H 090 T 01:41"},
        {"due west", 100000.0, 139000.0, 600.0f, "R 010 H 270 T 01:41"},
        {"due south, slower than 100 ft/s counts as 100", 70000.0, 200000.0, 50.0f, "R 004 H 180 T 05:00"},
        {"within a foot", 100000.9, 200000.9, 600.0f, "R 000 H 000 T 00:00"},
        {"beyond 999 nm and 5999 s", 100000.0 + 7.0e6, 200000.0, 600.0f, "R 999 H 000 T --:--"},
    };
    // Range is truncated nautical miles, heading has three digits and time is range over true
    // airspeed as mm:ss. Due east: 61000 ft is 10.04 nm, giving R 010, and 61000 / 600 = 101.7 s
    // gives 01:41. Due south: 30000 ft is 4.94 nm, giving 004; the speed of 50 is raised to 100,
    // so 300 s gives 05:00. Beyond: 7e6 ft is capped at 999, and more than 5999 s shows --:--.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start_airborne();
        place(100000.0, 200000.0);
        // The speed feeds only the time field.
        f().true_airspeed = c.speed;
        add_base(1, "HOME", {{"36", c.north, c.east, 1}});
        request(OS_MSG_ILS_SELECT);
        EXPECT_EQ(line(2), c.range_line);
    }
}

TEST_F(nav_requests, IlsSteeringOnOffAndRefused) {
    start_airborne();
    place(100000.0, 200000.0);
    add_base(1, "HOMEBASE", {{"09R", 100000.0, 261000.0, 0}, {"27L", 100000.0, 261000.0, 1}});
    // Any mode other than 1 will do, so that saving and restoring it can be seen.
    os_public.hud.hud_mode = 3;

    // No selection yet: the page says so and nothing switches.
    request(OS_MSG_ILS);
    EXPECT_EQ(line(1), "NO AIRBASE SELECTED");
    EXPECT_EQ(os_public.hud.hud_mode, 3);

    // A runway without ILS: its page with the real range, and the mode stays.
    request(OS_MSG_ILS_SELECT);
    // The select chose 27L, the runway with the ILS, so runway 0 is forced here to reach the NO
    // ILS page.
    os_internal.nav.ils_runway = 0;
    request(OS_MSG_ILS);
    EXPECT_EQ(line(0), " HOME-09R  NO ILS");
    EXPECT_EQ(line(2), "R 010 H 090 T 01:41");
    EXPECT_EQ(os_public.hud.hud_mode, 3);

    // On, and off again to the mode it had.
    request(OS_MSG_ILS_RUNWAY_NEXT);
    request(OS_MSG_ILS);
    EXPECT_EQ(line(0), " HOME-27L    ILS");
    // Switching on sets mode 1 and keeps the previous mode so that switching off can restore it.
    EXPECT_EQ(os_public.hud.hud_mode, 1);
    EXPECT_EQ(os_internal.nav.ils_saved_hud_mode, 3);
    // A value other than -1 is set first so that the reset on switching off can be seen.
    os_internal.cockpit.hsi_next_refresh = 50.0f;
    request(OS_MSG_ILS);
    EXPECT_EQ(os_public.hud.hud_mode, 3);
    EXPECT_FLOAT_EQ(os_internal.cockpit.hsi_next_refresh, -1.0f);

    // A failed landing aid refuses switching on, but switching off still works.
    os_public.damage.system[DMG_ILS] = 1;
    request(OS_MSG_ILS);
    EXPECT_EQ(lines(), (std::vector<std::string>{"    ILS SYS MSG:   ", "  DAMAGE LOCK-OUT  ", "  > REQ DENIED <   "}));
    EXPECT_EQ(os_public.hud.hud_mode, 3);
    EXPECT_EQ(count(MODULE_AO, AO_MSG_REFUSAL_BEEP), 1);
    EXPECT_EQ(os_internal.window.window_timeout_kind, 2);
    // Mode 1 stands for ILS on. Switching off restores the saved 3 even though the aid is damaged.
    os_public.hud.hud_mode = 1;
    request(OS_MSG_ILS);
    EXPECT_EQ(os_public.hud.hud_mode, 3);
}

TEST_F(nav_requests, DisplayPagesNeverMeetButOnTheBlankPage) {
    const struct {
        const char* name;
        uint32_t code;
        uint8_t left, right;
        uint8_t left_after, right_after;
    } cases[] = {
        {"left next over the right's page", OS_MSG_LEFT_MFD_NEXT, 5, 6, 7, 6},
        {"left next past 7 to the blank page", OS_MSG_LEFT_MFD_NEXT, 7, 0, 0, 0},
        {"left previous below 0 with the right on 7", OS_MSG_LEFT_MFD_PREV, 0, 7, 6, 7},
        {"left previous below 0", OS_MSG_LEFT_MFD_PREV, 0, 3, 7, 3},
        {"left previous onto the blank page beside a blank right", OS_MSG_LEFT_MFD_PREV, 1, 0, 0, 0},
        {"right next over the left's page", OS_MSG_RIGHT_MFD_NEXT, 4, 3, 4, 5},
        {"right next from 6 over 7 to 0", OS_MSG_RIGHT_MFD_NEXT, 7, 6, 7, 0},
        {"right previous over the left's page", OS_MSG_RIGHT_MFD_PREV, 2, 3, 2, 1},
    };
    // Pages run from 0 to 7 and wrap, with 0 the blank page. A step skips the page the other
    // display shows, except 0, which both may show. Example: left next from 5 with the right on 6
    // skips to 7; left previous from 0 wraps to 7, but with the right on 7 it lands on 6.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start_airborne();
        os_public.os_mfd_left_page = c.left;
        os_public.os_mfd_right_page = c.right;
        request(c.code);
        EXPECT_EQ(os_public.os_mfd_left_page, c.left_after);
        EXPECT_EQ(os_public.os_mfd_right_page, c.right_after);
    }
}

TEST_F(nav_requests, MapRangeStepsWrapAndRescale) {
    const struct {
        const char* name;
        uint32_t code;
        int32_t from, to;
        uint8_t up_cue, down_cue;
        float contact_y;   // a contact at 0.6 ahead, after the step
    } cases[] = {
        {"up from 40", OS_MSG_MAP_RANGE_UP, 40, 80, 0, 1, 0.3f},
        {"up from 80 wraps to 5", OS_MSG_MAP_RANGE_UP, 80, 5, 1, 0, 0.99f},
        {"down from 10", OS_MSG_MAP_RANGE_DOWN, 10, 5, 1, 0, 0.99f},
        {"down from 5 wraps to 80", OS_MSG_MAP_RANGE_DOWN, 5, 80, 0, 1, 0.0375f},
        {"down from 80", OS_MSG_MAP_RANGE_DOWN, 80, 40, 1, 1, 0.99f},
    };
    // The range steps through values from 5 to 80 and wraps. Contacts scale by old over new range
    // and are clamped at 0.99. The up cue clears only at 80 and the down cue only at 5. Examples:
    // 40 to 80 gives 0.6 × 40 / 80 = 0.3; 5 to 80 gives 0.0375; 80 to 5 gives 9.6, clamped to
    // 0.99.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start_airborne();
        map_record& map = os_public.map;
        map.map_range = c.from;
        map.map_contact_count = 1;
        map.map_contacts[0].contact_y = 0.6f;
        request(c.code);
        EXPECT_EQ(map.map_range, c.to);
        EXPECT_EQ(map.map_range_up_cue, c.up_cue);
        EXPECT_EQ(map.map_range_down_cue, c.down_cue);
        EXPECT_FLOAT_EQ(map.map_contacts[0].contact_y, c.contact_y);
    }
}

TEST_F(nav_requests, IffRepliesLampAndCues) {
    const struct {
        const char* name;
        int32_t toi;
        uint8_t target_side;
        bool failed;
        uint8_t lamp;
        int friend_cues, beeps;
        uint8_t learned;
        const char *first_line, *reply1, *reply2;
        uint8_t timeout_kind;
    } cases[] = {
        {"a foe", 3, 2, false, 1, 0, 0, 2, "IFF ON  POS 2 TIM 2", "  NO ", " RESP", 1},
        {"a friend", 3, 1, false, 0, 1, 0, 1, "IFF ON  POS 2 TIM 2", "   ID", "   OK", 1},
        {"no target", -1, 2, false, 0, 0, 1, 0, "IFF ON  POS 2 TIM 2", "   NO", "  TOI", 2},
        {"a failed interrogator", 3, 2, true, 0, 0, 1, 0, "IFF OFF POS 2 TIM 2", "  IFF", "  DMG", 2},
        {"a side the data link does not know", 3, 7, false, 1, 0, 0, 0, "IFF ON  POS 2 TIM 2", "  NO ", " RESP", 1},
    };
    // Entity 0 is on side 1. A target on side 1 gives the friend cue and is learned as 1. Side 2
    // lights the foe lamp, stamped with sim_time, and is learned as 2. Side 7 lights the lamp but
    // is not learned. No target, or a failed interrogator, gives a beep, timeout kind 2 and
    // nothing learned.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start_airborne();
        world_tables.sim_time = 42.0f;
        world_tables.entity_side[0] = 1;
        world_tables.entity_side[3] = c.target_side;
        os_internal.selection.os_toi = c.toi;
        os_public.damage.system[DMG_IFF] = c.failed;
        request(OS_MSG_IFF);
        EXPECT_EQ(os_public.instrument.iff_foe_lamp, c.lamp);
        if (c.lamp) {
            EXPECT_FLOAT_EQ(os_internal.cockpit.iff_lamp_start, 42.0f);
        }
        EXPECT_EQ(count(MODULE_AO, AO_MSG_IFF_FRIEND), c.friend_cues);
        EXPECT_EQ(count(MODULE_AO, AO_MSG_REFUSAL_BEEP), c.beeps);
        EXPECT_EQ(os_internal.os_iff_side_table[3], c.learned);
        EXPECT_EQ(line(0), c.first_line);
        EXPECT_EQ(line(1).substr(14), c.reply1);
        EXPECT_EQ(line(2).substr(14), c.reply2);
        EXPECT_EQ(os_internal.window.window_timeout_kind, c.timeout_kind);
    }
}

TEST_F(nav_requests, IffResetForgetsOneSlot) {
    start_airborne();
    os_internal.os_iff_side_table[5] = 2;
    os_internal.os_iff_side_table[170] = 1;
    request(OS_MSG_IFF_RESET, 5);
    EXPECT_EQ(os_internal.os_iff_side_table[5], 0);
    ownship_internal_block before = os_internal;
    // Slots -1, 171 and 100000 are ignored, and a byte comparison of the whole internal block
    // proves it, so 170 is the highest slot accepted.
    for (int32_t slot : {-1, 171, 100000}) request(OS_MSG_IFF_RESET, slot);
    EXPECT_EQ(std::memcmp(&before, &os_internal, sizeof before), 0);
    // It passes the fate gate.
    os_public.os_fate = OS_FATE_SURVIVED;
    request(OS_MSG_IFF_RESET, 170);
    EXPECT_EQ(os_internal.os_iff_side_table[170], 0);
}

TEST_F(nav_requests, NextViewTargetGoesClockwiseAndWraps) {
    start_airborne();
    target_view_record& view = os_public.target_view;
    view.candidate_count = 3;
    // The third field is the bearing, as the check of tv_last_bearing shows, and the last is the
    // id.
    view.candidates[0] = {0, 0, -0.5f, 11};
    view.candidates[1] = {1, 0, 0.2f, 12};
    view.candidates[2] = {0, 0, 1.0f, 13};
    // Each press moves to the candidate with the next larger bearing and wraps from the largest
    // (13 at 1.0) to the smallest (11 at -0.5). Exactly one picked flag is set each time, and
    // tv_pick, tv_last_pick and tv_last_bearing follow the pick.
    for (int32_t expected : {13, 11, 12, 13}) {
        request(OS_MSG_NEXT_VIEW_TARGET);
        int picked = 0;
        for (int i = 0; i < 3; ++i) picked += view.candidates[i].picked;
        EXPECT_EQ(picked, 1);
        EXPECT_EQ(os_internal.target_view.tv_pick, expected);
        EXPECT_EQ(os_internal.target_view.tv_last_pick, expected);
        // Ids 11 to 13 sit in slots 0 to 2, so id − 11 gives the slot.
        EXPECT_FLOAT_EQ(os_internal.target_view.tv_last_bearing, view.candidates[expected - 11].bearing);
    }
    // One candidate: nothing to step to.
    view.candidate_count = 1;
    view.candidates[0].picked = 1;
    os_internal.target_view.tv_pick = 11;
    request(OS_MSG_NEXT_VIEW_TARGET);
    EXPECT_EQ(os_internal.target_view.tv_pick, 11);
    EXPECT_EQ(view.candidates[0].picked, 1);
}

TEST_F(nav_requests, HudSwitches) {
    const struct {
        const char* name;
        uint32_t code;
        std::function<void()> arrange;
        std::function<bool()> holds;
    } cases[] = {
        {"colour previous from 0", OS_MSG_HUD_COLOUR_PREV, [] { os_public.hud.colour_type = 0; },
         [] { return os_public.hud.colour_type == 3; }},
        {"colour next from 3", OS_MSG_HUD_COLOUR_NEXT, [] { os_public.hud.colour_type = 3; },
         [] { return os_public.hud.colour_type == 0; }},
        {"colour next from 1", OS_MSG_HUD_COLOUR_NEXT, [] { os_public.hud.colour_type = 1; },
         [] { return os_public.hud.colour_type == 2; }},
        {"power", OS_MSG_HUD_POWER, [] { os_public.hud.hud_on = 1; }, [] { return os_public.hud.hud_on == 0; }},
        {"declutter", OS_MSG_HUD_DECLUTTER, [] {}, [] { return os_internal.hud.hud_declutter == 1; }},
        {"pitch ladder", OS_MSG_HUD_OPTION, [] { os_public.hud.pitch_ladder_on = 1; },
         [] { return os_public.hud.pitch_ladder_on == 0; }},
        {"letter H", OS_MSG_HUD_LETTER, [] {}, [] { return os_public.hud.h_letter_on == 1; }},
    };
    // The colour wraps over 0 to 3 in both directions. Power and pitch ladder toggle from 1 to 0,
    // and declutter and the letter H end at 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start_airborne();
        c.arrange();
        request(c.code);
        EXPECT_TRUE(c.holds());
    }
}

TEST_F(nav_requests, ModelViewCodesDoNothing) {
    start_airborne();
    ownship_public_block before = os_public;
    ownship_internal_block inside = os_internal;
    // The three model-view codes must leave both blocks byte for byte unchanged.
    for (uint32_t code : {OS_MSG_MODEL_VIEW, OS_MSG_MODEL_NEXT, OS_MSG_MODEL_PREV}) request(code);
    EXPECT_EQ(std::memcmp(&before, &os_public, sizeof before), 0);
    EXPECT_EQ(std::memcmp(&inside, &os_internal, sizeof inside), 0);
}

TEST_F(nav_requests, TacanWaypointStepsAndInsPage) {
    own_file_desc own;
    // Route entries are scheduled time, north, east and down, as in steer_to. Waypoint 0 lies
    // 61000 ft due north, so the page matches the due-east ILS case with heading 000.
    own.route = {{100.0f, 161000.0, 200000.0, -5000.0f}, {200.0f, 100000.0, 261000.0, -5000.0f},
                 {300.0f, 0.0, 0.0, -5000.0f}};
    start_airborne(own);
    place(100000.0, 200000.0);
    request(OS_MSG_TACAN);
    EXPECT_EQ(os_public.instrument.tacan_on, 1);
    EXPECT_EQ(line(0), " WP 01   TACAN ON");
    EXPECT_EQ(line(2), "R 010 H 000 T 01:41");
    EXPECT_FLOAT_EQ(os_internal.cockpit.hsi_next_refresh, -1.0f);
    EXPECT_EQ(os_internal.window.window_timeout_kind, 1);

    os_internal.voice.beacon_armed = 0;
    // Next walks 1, 2, 0, wrapping over three waypoints, and each step arms the beacon again.
    for (int32_t expected : {1, 2, 0}) {
        request(OS_MSG_WAYPOINT_NEXT);
        EXPECT_EQ(os_public.nav.nav_active_waypoint, expected);
        EXPECT_EQ(os_internal.voice.beacon_armed, 1);
        os_internal.voice.beacon_armed = 0;
    }
    // Previous from 0 wraps to 2, and the page counts waypoints from 1, so it shows WP 03.
    request(OS_MSG_WAYPOINT_PREV);
    EXPECT_EQ(os_public.nav.nav_active_waypoint, 2);
    EXPECT_EQ(line(0), " WP 03   TACAN ON");
    // A second TACAN press switches it off and keeps the waypoint.
    request(OS_MSG_TACAN);
    EXPECT_EQ(line(0), " WP 03   TACAN OFF");

    request(OS_MSG_INS);
    EXPECT_EQ(line(0), " INS POSN");

    // Without a route the waypoint keys only say so.
    start_airborne();
    request(OS_MSG_WAYPOINT_NEXT);
    EXPECT_EQ(os_public.nav.nav_active_waypoint, 0);
    EXPECT_EQ(lines(), (std::vector<std::string>{"    NAV SYS MSG:   ", "NO WAYPOINTS LOADED", "  > REQ DENIED <   "}));
    EXPECT_EQ(count(MODULE_AO, AO_MSG_REFUSAL_BEEP), 0);
}

}  // namespace
