// The radar's modes through the pilot's requests and the update: breaking a lock, the scan bars
// and the ground widths with their frame times, the ground map's replacement target, the ground
// tracks' fallbacks and the air-combat lock.
#include "fighters_ahead.h"

#include <cmath>
#include <cstring>
#include <set>

namespace {

// Tests how the pilot's requests and the per-frame update drive the radar: breaking a lock, the
// scan bars and ground widths with their frame times, the ground map's replacement target, the
// ground tracks' fallbacks and the air-combat lock. The world fixture supplies the ownship and the
// aircraft ahead. Ground units are added in slots from NEAR_UNIT up and listed on the surface
// list. Most tests set a radar class and mode, step the simulation past a frame, then send
// requests and step again. A contact normally appears only once the frame in which it came into
// view has ended. NEAR_UNIT is the first slot units_ahead fills and FAR_UNIT the second, so a
// two-place list puts the nearer unit in NEAR_UNIT only when it is given first.
constexpr int32_t NEAR_UNIT = 30, FAR_UNIT = 31;

struct radar_modes : world_fixture {
    void SetUp() override {
        world_fixture::SetUp();
        // Every test starts with sensor of interest 0.
        os_internal.selection.os_soi = 0;
    }
    std::string line(int i) { return os_public.instrument.message_window[i]; }
    // Ground units on the surface list, standing ahead.
    void units_ahead(std::initializer_list<std::pair<double, double>> places) {
        // Resets the surface list so each call replaces, rather than adds to, the units of an
        // earlier loop pass.
        se_list.count = 0;
        int slot = NEAR_UNIT;
        for (const auto& [north, east] : places) {
            ground_unit(slot, north, east);
            se_list.entity[se_list.count++] = slot++;
        }
    }
    // Returns the index of the entity's radar contact, or -1 when the radar does not list it.
    int contact_of(int32_t entity) {
        for (int i = 0; i < os_public.radar.contact_count; ++i)
            if (os_public.radar.contacts[i].entity == entity) return i;
        return -1;
    }
};

TEST_F(radar_modes, BreakingALockActsOnTheSensorOfInterest) {
    const struct {
        const char* name;
        uint8_t soi, cls, mode;
        bool seeker_locked, seeker_shown;
        uint8_t level;
        uint8_t want_pending;
        int32_t want_toi;
        bool want_seeker_locked;
        const char* want_line;
    } cases[] = {
        {"ACM: the target is dropped and the mode set up again", 0, 1, RADAR_ACM, false, false, 0, 1, -1, false, ""},
        {"RWS keeps its target", 0, 1, RADAR_RWS, false, false, 0, 0, 2, false, ""},
        {"standby: nothing, and no refusal", 0, 0, RADAR_STBY, false, false, 0, 0, 2, false, ""},
        {"the seeker shown and locked lets go", 1, 1, RADAR_RWS, true, true, 0, 0, 2, false, ""},
        {"the seeker locked but not shown keeps its lock", 1, 1, RADAR_RWS, true, false, 0, 0, 2, true, ""},
        {"the receiver refuses", 2, 1, RADAR_ACM, false, false, 0, 0, 2, false, "  INVALID RWR OPS  "},
        {"the receiver is silent above level 0", 2, 1, RADAR_ACM, false, false, 1, 0, 2, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (auto& l : os_public.instrument.message_window) l[0] = '\0';
        settings_block.realism_options[REALISM_AVIONICS] = c.level;
        os_internal.selection.os_soi = c.soi;
        os_internal.radar.radar_class = c.cls;
        os_public.radar.radar_mode = c.mode;
        os_internal.radar.radar_mode_change_pending = 0;
        os_internal.selection.os_toi = 2;
        os_internal.seeker.seeker_store_type = STORE_AGM_65;
        // Page 6 on the left display is what the cases treat as the seeker being shown; page 1
        // leaves it hidden.
        os_public.os_mfd_left_page = c.seeker_shown ? 6 : 1;
        os_public.seeker.seeker_locked = c.seeker_locked ? 1 : 0;
        os_internal.seeker.seeker_target = 31;
        os_internal.seeker.aim_north = 30000.0;
        os_internal.seeker.aim_east = 500.0;
        os_internal.seeker.aim_down = -10.0f;

        request(OS_MSG_BREAK_LOCK);
        EXPECT_EQ(os_internal.radar.radar_mode_change_pending, c.want_pending);
        EXPECT_EQ(os_internal.selection.os_toi, c.want_toi);
        EXPECT_EQ(os_public.seeker.seeker_locked, c.want_seeker_locked ? 1 : 0);
        EXPECT_EQ(line(1), c.want_line);
        // A released seeker forgets both its target and its aim point; a kept lock leaves target
        // 31 in place.
        if (c.seeker_locked && !c.want_seeker_locked) {
            EXPECT_EQ(os_internal.seeker.seeker_target, -1);
            EXPECT_EQ(os_internal.seeker.aim_north, 0.0);
            EXPECT_EQ(os_internal.seeker.aim_east, 0.0);
            EXPECT_EQ(os_internal.seeker.aim_down, 0.0f);
        } else {
            EXPECT_EQ(os_internal.seeker.seeker_target, 31);
        }
    }
}

// Designating with the seeker locked posts the break to the ownship itself, delivered in the same
// dispatch; the next press designates along the sight line again.
TEST_F(radar_modes, DesignatingWithTheSeekerLockedLetsGoThenLocksAgain) {
    os_internal.selection.os_soi = 1;
    os_internal.seeker.seeker_store_type = STORE_AGM_65;
    os_public.os_mfd_left_page = 6;
    os_seeker_reset(STORE_AGM_65);
    os_internal.seeker.elevation = -10.0f;
    // With the seeker angles set and updated before the lock, the second designate has a sight
    // line to follow.
    os_seeker_angles_changed();
    os_public.seeker.seeker_locked = 1;
    os_internal.seeker.seeker_target = 31;
    os_internal.seeker.aim_north = 30000.0;

    request(OS_MSG_DESIGNATE);
    EXPECT_EQ(os_public.seeker.seeker_locked, 0);
    EXPECT_EQ(os_internal.seeker.seeker_target, -1);
    EXPECT_EQ(os_internal.seeker.aim_north, 0.0);

    // The first press only released the lock, so this one designates again.
    request(OS_MSG_DESIGNATE);
    EXPECT_EQ(os_public.seeker.seeker_locked, 1);
    // 15000 ft over flat ground, 10 degrees down the nose.
    EXPECT_NEAR(os_internal.seeker.aim_north, 15000.0 / std::tan(10.0 * 0.0174533), 20.0);
}

// Bars index 0 to 2 selects a bar setting of 1, 2 or 4 bars. NEXT wraps from 2 to 0 and PREV from
// 0 to 2. The RWS frame time at width 1 is 1.25 s per bar: 1.25, 2.5 and 5.0 s.
TEST_F(radar_modes, ScanBarsStepAndWrapInRangeWhileSearch) {
    radar(1, RADAR_RWS);
    os_public.radar.range_scale = 20;
    os_internal.radar.radar_width_index = 1;
    os_internal.radar.radar_bars_index = 0;
    // One short step sets up the RWS mode before the bar requests.
    step(0.05f);
    const struct {
        uint32_t code;
        int32_t from, to;
        float sine;
        int32_t setting;
        float frame;   // the RWS frame time at width 1
    } cases[] = {
        {OS_MSG_BARS_NEXT, 0, 1, 0.060177f, 2, 2.5f}, {OS_MSG_BARS_NEXT, 1, 2, 0.098451f, 4, 5.0f},
        {OS_MSG_BARS_NEXT, 2, 0, 0.041004f, 1, 1.25f}, {OS_MSG_BARS_PREV, 0, 2, 0.098451f, 4, 5.0f},
        {OS_MSG_BARS_PREV, 2, 1, 0.060177f, 2, 2.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " from " << c.from);
        os_internal.radar.radar_bars_index = c.from;
        request(c.code);
        const os_radar_state& R = os_internal.radar;
        EXPECT_EQ(R.radar_bars_index, c.to);
        EXPECT_FLOAT_EQ(R.radar_elevation_sine, c.sine);
        EXPECT_EQ(R.radar_bar_setting, c.setting);
        EXPECT_FLOAT_EQ(R.radar_next_frame_time, world_tables.sim_time + c.frame);
        // The new frame time is set directly by the request, so no mode change is left pending.
        EXPECT_EQ(R.radar_mode_change_pending, 0) << "the new pattern starts with the next frame";
    }

    // Outside RWS the bars stay.
    for (uint8_t mode : {RADAR_TWS, RADAR_GM}) {
        // GM runs on class 2 and TWS on class 1, matching the classes the other tests use for
        // ground and air modes.
        os_internal.radar.radar_class = mode == RADAR_GM ? 2 : 1;
        os_public.radar.radar_mode = mode;
        os_internal.radar.radar_bars_index = 0;
        request(OS_MSG_BARS_NEXT);
        EXPECT_EQ(os_internal.radar.radar_bars_index, 0) << int(mode);
    }
}

// The widest bar setting sweeps four bars, a4 = asin(0.098451) apart in thirds, top bar first.
TEST_F(radar_modes, TheFourBarPatternSweepsEachBarInTurn) {
    radar(1, RADAR_RWS);
    os_public.radar.range_scale = 20;
    step(0.05f);
    os_internal.radar.radar_bars_index = 1;
    // From index 1, NEXT selects index 2, the four-bar setting.
    request(OS_MSG_BARS_NEXT);
    const float a4 = std::asin(0.098451f) * 57.2958f;
    // The bars lie at a4, a4/3, -a4/3 and -a4, which the caret shows as offset / 120 + 0.5.
    const float offsets[4] = {a4, a4 * 0.333f, -a4 * 0.333f, -a4};
    std::set<int32_t> bars;
    // 200 steps of 0.05 s cover 10 s, two full 5 s frames, so every one of the four bars is
    // visited.
    for (int i = 0; i < 200; ++i) {
        // The caret takes its bar's elevation before the sweep moves on to the next bar.
        const int32_t bar = os_internal.radar.radar_current_bar;
        step(0.05f);
        ASSERT_GE(bar, 1);
        ASSERT_LE(bar, 4);
        bars.insert(bar);
        EXPECT_NEAR(os_public.radar.el_caret, offsets[bar - 1] / 120.0f + 0.5f, 1e-5f) << "bar " << bar;
    }
    EXPECT_EQ(os_internal.radar.radar_bar_total, 4);
    EXPECT_EQ(os_public.radar.bar_label, 4);
    EXPECT_EQ(bars, (std::set<int32_t>{1, 2, 3, 4}));
}

// A unit 20 degrees off the nose: outside the 10-degree wedge, inside the 30-degree one, seen
// once the frame the new width starts has ended, which takes the level's time.
TEST_F(radar_modes, GroundWidthsAndTheirFrameTimesByAvionicsLevel) {
    // At 30000 ft and 20 degrees off the nose the unit lies outside the 10-degree half-width and
    // inside the 30-degree one.
    const double bearing = 20.0 * 0.0174533;
    units_ahead({{30000.0 * std::cos(bearing), 30000.0 * std::sin(bearing)}});
    // Frame times in seconds, a row for each avionics level and a column for each width index.
    const float frame[3][3] = {{0.2f, 0.5f, 1.0f}, {1.0f, 3.0f, 5.0f}, {2.0f, 5.0f, 10.0f}};
    for (uint8_t level = 0; level < 3; ++level) {
        SCOPED_TRACE(testing::Message() << "level " << int(level));
        settings_block.realism_options[REALISM_AVIONICS] = level;
        os_internal.radar.radar_ground_width_index = 0;
        radar(2, RADAR_GM);
        os_public.radar.range_scale = 10;
        os_internal.selection.os_toi = -1;
        // Steps 0.1 s past the narrow frame so that its empty result is shown.
        step(frame[level][0] + 0.1f);
        EXPECT_EQ(os_public.radar.contact_count, 0) << "outside the narrow wedge";
        EXPECT_EQ(os_public.radar.ground_half_width_deg, 10);

        request(OS_MSG_WIDTH_NEXT);
        const os_radar_state& R = os_internal.radar;
        EXPECT_EQ(R.radar_ground_width_index, 1);
        EXPECT_FLOAT_EQ(R.radar_scan_half_width, 30.0f);
        // The request stores the cosine of the new half-width: cos 30 = 0.866025, and cos 10 =
        // 0.984808 after wrapping.
        EXPECT_FLOAT_EQ(R.radar_scan_cos, 0.866025f);
        EXPECT_FLOAT_EQ(R.radar_next_frame_time, world_tables.sim_time + frame[level][1]);
        // Stops 0.1 s short of the wide frame's end, when the unit must not yet be listed; the
        // next 0.2 s crosses the end.
        step(frame[level][1] - 0.1f);
        EXPECT_EQ(os_public.radar.contact_count, 0) << "not before the frame ends";
        EXPECT_EQ(os_public.radar.ground_half_width_deg, 30);
        step(0.2f);
        ASSERT_EQ(os_public.radar.contact_count, 1);
        EXPECT_EQ(os_public.radar.contacts[0].entity, NEAR_UNIT);

        request(OS_MSG_WIDTH_NEXT);
        EXPECT_EQ(R.radar_ground_width_index, 2);
        EXPECT_FLOAT_EQ(R.radar_scan_half_width, 60.0f);
        EXPECT_FLOAT_EQ(R.radar_next_frame_time, world_tables.sim_time + frame[level][2]);
        request(OS_MSG_WIDTH_NEXT);
        EXPECT_EQ(R.radar_ground_width_index, 0);
        EXPECT_FLOAT_EQ(R.radar_scan_cos, 0.984808f);
        EXPECT_FLOAT_EQ(R.radar_next_frame_time, world_tables.sim_time + frame[level][0]);
        // PREV wraps from index 0 back to 2.
        request(OS_MSG_WIDTH_PREV);
        EXPECT_EQ(R.radar_ground_width_index, 2);
    }
    // A ground track keeps its width.
    radar(2, RADAR_FTT);
    step(0.05f);
    request(OS_MSG_WIDTH_NEXT);
    EXPECT_EQ(os_internal.radar.radar_ground_width_index, 2);
}

// The pilot designates the far unit, and the cursor follows it; when it drops out the ground
// map designates the nearest contact but lets the cursor go, so it stays where it was.
TEST_F(radar_modes, TheGroundMapReplacesALostTargetAndFreesTheCursor) {
    units_ahead({{30000.0, 0.0}, {40000.0, 2000.0}});
    radar(2, RADAR_GM);
    os_public.radar.range_scale = 10;
    os_internal.selection.os_toi = -1;
    // After 1.1 s the map lists both units and designates the nearer one itself, leaving the
    // cursor free.
    step(1.1f);
    ASSERT_EQ(os_public.radar.contact_count, 2);
    EXPECT_EQ(os_internal.selection.os_toi, NEAR_UNIT);
    EXPECT_EQ(os_internal.radar.radar_cursor_slaved, 0);

    const int far = contact_of(FAR_UNIT);
    ASSERT_GE(far, 0);
    // The cursor is moved onto the far contact, so the designate request picks FAR_UNIT and slaves
    // the cursor to it.
    os_public.radar.cursor_x = os_public.radar.contacts[far].x;
    os_public.radar.cursor_y = os_public.radar.contacts[far].y;
    request(OS_MSG_DESIGNATE);
    ASSERT_EQ(os_internal.selection.os_toi, FAR_UNIT);
    EXPECT_EQ(os_internal.radar.radar_cursor_slaved, 1);
    step(1.2f);
    EXPECT_EQ(os_internal.selection.os_toi, FAR_UNIT) << "a listed target is kept";
    EXPECT_EQ(os_internal.radar.radar_cursor_slaved, 1);

    const float cursor_x = os_public.radar.cursor_x, cursor_y = os_public.radar.cursor_y;
    // A state of 0 removes the far unit, so the next frame finds the designated target missing
    // from the list.
    world_tables.entity_state[FAR_UNIT] = 0;
    step(1.2f);
    EXPECT_EQ(os_internal.selection.os_toi, NEAR_UNIT);
    EXPECT_EQ(os_public.radar.contacts[contact_of(NEAR_UNIT)].kind, CONTACT_DESIGNATED);
    EXPECT_EQ(os_internal.radar.radar_cursor_slaved, 0);
    // The cursor keeps the position it had while slaved to the lost unit instead of moving to the
    // new target.
    EXPECT_FLOAT_EQ(os_public.radar.cursor_x, cursor_x);
    EXPECT_FLOAT_EQ(os_public.radar.cursor_y, cursor_y);
}

TEST_F(radar_modes, GroundTracksFallBackToTheirSearchModes) {
    const struct {
        const char* name;
        uint8_t mode, fallback;
        // Each case's function takes the target out of the track: destroyed, behind the ownship at
        // -500 ft north, or at 70000 ft, beyond the 10-nm scale.
        void (*lose)();
    } cases[] = {
        {"FTT, the target destroyed", RADAR_FTT, RADAR_GM, [] { world_tables.entity_state[NEAR_UNIT] = 0; }},
        {"GMTT, the target destroyed", RADAR_GMTT, RADAR_GMTI, [] { world_tables.entity_state[NEAR_UNIT] = 0; }},
        {"FTT, the target passed under the nose", RADAR_FTT, RADAR_GM,
         [] { world_tables.entity_position[NEAR_UNIT].north = -500.0; }},
        {"GMTT, the target beyond the range scale", RADAR_GMTT, RADAR_GMTI,
         [] { world_tables.entity_position[NEAR_UNIT].north = 70000.0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        units_ahead({{30000.0, 0.0}});
        radar(2, c.mode);
        os_public.radar.range_scale = 10;
        os_internal.selection.os_toi = NEAR_UNIT;
        step(0.1f);
        ASSERT_EQ(os_public.radar.radar_mode, c.mode);
        EXPECT_EQ(os_public.radar.contact_count, 1);
        EXPECT_EQ(os_public.radar.contacts[0].entity, NEAR_UNIT);
        EXPECT_EQ(os_public.radar.range_shown, 1);
        EXPECT_EQ(os_internal.radar.radar_cursor_slaved, 1);
        EXPECT_EQ(os_public.os_target_entity, NEAR_UNIT);

        // The first 0.1 s step tracks the unit with the cursor slaved; the loss is then applied
        // between steps.
        c.lose();
        step(0.05f);
        const os_radar_state& R = os_internal.radar;
        EXPECT_EQ(os_public.radar.radar_mode, c.fallback);
        EXPECT_EQ(R.radar_mode_change_pending, 1) << "the new mode is set up in the next frame";
        // The lost track mode is kept as the saved air-to-ground mode.
        EXPECT_EQ(R.radar_saved_ag_mode, c.mode);
        EXPECT_EQ(os_internal.selection.os_toi, -1);
        EXPECT_EQ(R.radar_cursor_slaved, 0);
        EXPECT_EQ(os_public.radar.contact_count, 0);
        // The public target entity still names the lost unit after the loss frame and is only
        // cleared by the next update.
        EXPECT_EQ(os_public.os_target_entity, NEAR_UNIT) << "the frame of the loss ends at once";

        // The second step sets up the fallback mode: scan labels return, range is hidden and the
        // cursor rests at (0, 0.75).
        step(0.05f);
        EXPECT_EQ(R.radar_mode_change_pending, 0);
        EXPECT_EQ(os_public.radar.scan_labels_shown, 1);
        EXPECT_EQ(os_public.radar.cursor_x, 0.0f) << "the cursor at rest, free";
        EXPECT_EQ(os_public.radar.cursor_y, 0.75f);
        EXPECT_EQ(os_public.radar.range_shown, 0);
        EXPECT_EQ(os_public.os_target_entity, -1);
    }
}

// ACM searches every 2 s and locks the nearest aircraft it detects; a lost lock, or the pilot
// breaking it, sends it searching again for the nearest one left.
TEST_F(radar_modes, AirCombatLocksTheNearestAndSearchesAgain) {
    radar(1, RADAR_ACM);
    os_public.radar.range_scale = 10;
    os_internal.selection.os_toi = -1;
    step(0.05f);
    EXPECT_EQ(os_internal.radar.radar_acm_searching, 1);
    // 0.05 + 1.8 = 1.85 s is still short of the first 2 s search; the 0.3 s step that follows
    // crosses it.
    step(1.8f);
    EXPECT_EQ(os_internal.selection.os_toi, -1) << "no search before the first 2 s";
    step(0.3f);
    const radar_record& r = os_public.radar;
    EXPECT_EQ(os_internal.selection.os_toi, 2) << "fighter 2 is the nearest";
    EXPECT_EQ(os_internal.radar.radar_acm_searching, 0);
    ASSERT_EQ(r.contact_count, 1);
    EXPECT_EQ(r.contacts[0].entity, 2);
    EXPECT_EQ(r.contacts[0].kind, CONTACT_DESIGNATED_TRACK);
    EXPECT_EQ(r.range_shown, 1);
    EXPECT_EQ(os_public.os_target_entity, 2);

    // Removing fighter 2 breaks the lock in the next frame, and the radar searches again after
    // another 2 s, finding fighter 3.
    world_tables.entity_state[2] = 0;
    step(0.05f);
    EXPECT_EQ(os_internal.radar.radar_acm_searching, 1);
    EXPECT_EQ(os_internal.selection.os_toi, -1);
    EXPECT_EQ(r.contact_count, 0);
    step(2.0f);
    EXPECT_EQ(os_internal.selection.os_toi, 3) << "the nearest left";
    EXPECT_EQ(os_internal.radar.radar_acm_searching, 0);

    // A pilot break also returns ACM to searching, and the next search finds fighter 3 again.
    request(OS_MSG_BREAK_LOCK);
    step(0.05f);
    EXPECT_EQ(os_internal.radar.radar_acm_searching, 1);
    EXPECT_EQ(os_internal.selection.os_toi, -1);
    step(2.1f);
    EXPECT_EQ(os_internal.selection.os_toi, 3);
    EXPECT_EQ(os_internal.radar.radar_acm_searching, 0);
}

}  // namespace
