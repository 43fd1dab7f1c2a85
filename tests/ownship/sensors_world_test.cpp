// The sensors against a small world of four hostile fighters ahead: radar detection and track,
// jamming, the missile tone, the SAM dwell, the ground map's Doppler gate, the warning receiver's
// cycle and cues, the target-lock view's pick and the seeker's hold after a weapon.
#include "fighters_ahead.h"

#include "forces/msl.h"
#include "ownship/fm.h"
#include "view/vo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr int MISSILE_RANGE_OPTION = 10;   // the realism byte of the missiles' range

TEST_F(world_fixture, RangeWhileSearchListsTheFightersWhereTheyAre) {
    radar(1, RADAR_RWS);
    os_public.radar.range_scale = 20;
    step(3.0f);
    const radar_record& r = os_public.radar;
    ASSERT_EQ(r.contact_count, FIGHTERS);
    for (int i = 0; i < r.contact_count; ++i) {
        const radar_contact_entry& c = r.contacts[i];
        SCOPED_TRACE(c.entity);
        const entity_position_record& p = world_tables.entity_position[c.entity];
        const double l = std::hypot(p.north, p.east);
        EXPECT_NEAR(c.y, l / (20 * 6076.1), 0.05);
        EXPECT_NEAR(c.x, std::asin(p.east / l) * 57.2958 / 60.0, 0.05);
        if (i > 0) {
            EXPECT_LE(r.contacts[i - 1].y, c.y);
        }
    }
    EXPECT_EQ(os_internal.selection.os_toi, 2);   // the nearest
    EXPECT_EQ(r.contacts[0].kind, CONTACT_DESIGNATED);
    EXPECT_EQ(os_public.os_target_entity, 2);
    EXPECT_EQ(r.az_caret_shown, 1);
    EXPECT_EQ(r.scan_labels_shown, 1);
}

// One fighter, beaming the ownship dead ahead of it, tried by the air-to-air pass alone.
struct gate_fixture : world_fixture {
    void SetUp() override {
        world_fixture::SetUp();
        for (int e = 2; e <= FIGHTERS; ++e) world_tables.entity_position[e] = {-90000.0, 0.0, -15000.0f};
        world_tables.entity_velocity[1][0] = 0.0f;
        world_tables.entity_velocity[1][1] = 500.0f;
    }
    // Whether fighter 1 at (north, altitude) is detected in a mode at a range scale and level,
    // with the antenna straight ahead.
    bool detects(uint8_t mode, int32_t scale, uint8_t level, double north, float altitude) {
        radar(1, mode);
        step(0.05f);
        settings_block.realism_options[REALISM_AVIONICS] = level;
        os_public.radar.range_scale = scale;
        os_internal.radar.radar_antenna_azimuth = 0.0f;
        os_internal.radar.radar_antenna_elevation = 0.0f;
        world_tables.entity_position[1] = {north, 0.0, -altitude};
        os_radar_air_detection();
        return os_internal.radar.radar_air_detected[0] != 0;
    }
};

TEST_F(gate_fixture, RangeGatesByModeScaleAndRealism) {
    const struct {
        const char* name;
        uint8_t mode;
        int32_t scale;
        uint8_t level;
        double range;
        bool seen;
    } cases[] = {
        // ACM gates at 60800 ft whatever the scale.
        {"ACM inside its gate", RADAR_ACM, 5, 0, 60700.0, true},
        {"ACM past its gate", RADAR_ACM, 5, 0, 60900.0, false},
        // Elsewhere the scale gates, at 6080 ft a mile: 243200 ft at 40.
        {"RWS within scale 40", RADAR_RWS, 40, 0, 243100.0, true},
        {"RWS past scale 40", RADAR_RWS, 40, 0, 243300.0, false},
        {"realism 0: no cap", RADAR_RWS, 80, 0, 480000.0, true},
        // Realism 1 caps at 387298 ft, realism 2 at 300000 ft, inside the beam's detection ranges.
        {"realism 1 under its cap", RADAR_RWS, 80, 1, 387000.0, true},
        {"realism 1 over its cap", RADAR_RWS, 80, 1, 387600.0, false},
        {"realism 2 under its cap", RADAR_RWS, 80, 2, 299700.0, true},
        {"realism 2 over its cap", RADAR_RWS, 80, 2, 300300.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(detects(c.mode, c.scale, c.level, c.range, 15000.0f), c.seen);
    }
}

TEST_F(gate_fixture, TheRadarHorizonFollowsBothHeights) {
    // sqrt(500 + 500) x 1.2289 x 6076.1 = 236125 ft, and farther as either climbs.
    const struct {
        float own, target;
        double range;
        bool seen;
    } cases[] = {
        {500.0f, 500.0f, 235500.0, true},
        {500.0f, 500.0f, 236800.0, false},
        {500.0f, 1500.0f, 236800.0, true},   // sqrt(2000): 333928 ft
        {1500.0f, 500.0f, 236800.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.own << " " << c.target << " " << c.range);
        level_north(c.own);
        const bool seen = detects(RADAR_RWS, 80, 0, c.range, c.target);
        EXPECT_EQ(seen, c.seen);
    }
}

TEST_F(gate_fixture, TheElevationGateOpensTwiceAsWideAtShortScales) {
    radar(1, RADAR_RWS);
    step(0.05f);
    const float sine = os_internal.radar.radar_elevation_sine;
    ASSERT_GT(sine, 0.0f);
    ASSERT_LT(sine, 0.4f);
    // 40000 ft out, raised to 1.5 times the gate's sine: inside only where the gate is halved.
    const double range = 40000.0;
    const double above = range * 1.5 * sine;
    const double ahead = std::sqrt(range * range - above * above);
    const struct {
        int32_t scale;
        bool seen;
    } cases[] = {{10, true}, {11, true}, {20, false}, {40, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scale);
        EXPECT_EQ(detects(RADAR_RWS, c.scale, 0, ahead, 15000.0f + static_cast<float>(above)), c.seen);
    }
}

TEST_F(world_fixture, AFailedRadarOrAGroundedOwnshipSeesNothing) {
    const struct {
        const char* name;
        void (*arrange)();
    } cases[] = {
        {"failed radar", [] { os_public.damage.system[DMG_RDR] = 1; }},
        {"on the ground", [] { os_public.os_airborne = 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        os_public.damage.system[DMG_RDR] = 0;
        os_public.os_airborne = 1;
        c.arrange();
        radar(1, RADAR_RWS);
        step(3.0f);
        EXPECT_EQ(os_public.radar.contact_count, 0);
        EXPECT_EQ(os_internal.selection.os_toi, -1);
    }
}

TEST_F(world_fixture, JammedTrackStaysEightAndAHalfSecondsThenIsLost) {
    radar(1, RADAR_TWS);
    step(1.0f);
    ASSERT_EQ(os_public.radar.contact_count, FIGHTERS);
    ac_ecm_on_table[1] = 1;   // the nearest fighter, 20000 ft out, turns its pod on
    step(1.0f);
    auto kind_of = [](int32_t e) {
        for (int i = 0; i < os_public.radar.contact_count; ++i)
            if (os_public.radar.contacts[i].entity == e) return static_cast<int>(os_public.radar.contacts[i].kind);
        return -1;
    };
    EXPECT_EQ(kind_of(2), CONTACT_JAMMED);
    EXPECT_GT(os_public.radar.strobe_count, 0);
    step(6.5f);
    EXPECT_EQ(kind_of(2), CONTACT_JAMMED);
    step(2.0f);
    EXPECT_EQ(kind_of(2), -1);
}

TEST_F(world_fixture, MissileToneNeedsRangeAndAngle) {
    const struct {
        double angle_deg;
        uint8_t tone;
    } cases[] = {{24.0, 2}, {26.0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle_deg);
        // One fighter 6000 ft out at the angle, the others far behind.
        for (int e = 1; e <= FIGHTERS; ++e) world_tables.entity_position[e] = {-90000.0, 0.0, -15000.0f};
        const double a = c.angle_deg * 0.0174533;
        world_tables.entity_position[2] = {6000.0 * std::cos(a), 6000.0 * std::sin(a), -15000.0f};
        select_store(STORE_AIM_9);
        radar(1, RADAR_RWS);
        os_radar_update();
        os_internal.radar.radar_next_frame_time = 0.0f;
        step(0.1f);
        os_internal.selection.os_toi = 2;
        os_radar_launch_cues();
        EXPECT_EQ(os_public.os_missile_tone, c.tone);
        EXPECT_EQ(os_internal.radar.radar_cue_valid, 1);
        EXPECT_GE(os_internal.radar.radar_min_range, 1000.0f);
        EXPECT_GT(os_internal.radar.radar_max_range, os_internal.radar.radar_min_range);
    }
}

TEST_F(world_fixture, SamDwellsFourSweepsOncePerVisitToTheSecondBar) {
    radar(1, RADAR_SAM);
    os_internal.selection.os_toi = 2;
    step(3.5f);
    int dwells = 0, max_count = 0;
    uint8_t was = 0;
    for (int i = 0; i < 600; ++i) {
        step(0.05f);
        const os_radar_state& R = os_internal.radar;
        if (R.radar_sam_dwell && !was) ++dwells;
        if (R.radar_sam_dwell) {
            EXPECT_EQ(R.radar_current_bar, 2);
            EXPECT_NEAR(os_public.radar.az_caret, os_public.radar.contacts[R.radar_designated].x, 0.051);
        }
        max_count = std::max(max_count, R.radar_sam_dwell_count);
        was = R.radar_sam_dwell;
    }
    EXPECT_GE(dwells, 1);
    EXPECT_LE(max_count, 4);
}

TEST_F(world_fixture, TheFreeCursorMovesOnceAFrameInEveryAirSearchMode) {
    const struct {
        const char* name;
        uint8_t mode;
        int32_t target;   // held before the cursor moves, -1 none
    } cases[] = {
        {"RWS", RADAR_RWS, -1},
        {"TWS with a target", RADAR_TWS, 2},
        {"SAM with a target", RADAR_SAM, 2},
    };
    constexpr int FRAMES = 100;
    constexpr float DY = 0.002f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pilot_control = {};
        radar(1, c.mode);
        if (c.target >= 0) os_internal.selection.os_toi = c.target;
        step(3.5f);
        if (c.target >= 0) {
            ASSERT_EQ(os_internal.selection.os_toi, c.target);
        }
        // RWS leaves the cursor alone in its scan frames: keep them out of the count.
        if (c.mode == RADAR_RWS) os_internal.radar.radar_next_frame_time = world_tables.sim_time + 60.0f;
        os_internal.selection.os_soi = 0;
        os_internal.radar.radar_cursor_slaved = 0;
        os_public.radar.cursor_x = 0.0f;
        os_public.radar.cursor_y = 0.3f;
        pilot_control.pointer_dy = DY;
        for (int i = 0; i < FRAMES; ++i) step(0.05f);
        EXPECT_NEAR(os_public.radar.cursor_y - 0.3f, FRAMES * DY, 1e-4f);
        EXPECT_FLOAT_EQ(os_public.radar.cursor_x, 0.0f);
        if (c.target >= 0) {
            EXPECT_EQ(os_internal.selection.os_toi, c.target) << "the target is held throughout";
        }
    }
    pilot_control = {};
}

TEST_F(world_fixture, GroundMapDopplerGate) {
    // Two moving units on the ground ahead: one running along the sight line, one parked.
    ground_unit(30, 30000.0, 1000.0);
    ground_unit(31, 32000.0, -1000.0);
    world_tables.entity_velocity[30][0] = -30.0f;
    se_list.count = 2;
    se_list.entity[0] = 30;
    se_list.entity[1] = 31;
    se_moving_list.count = 2;
    se_moving_list.entity[0] = 30;
    se_moving_list.entity[1] = 31;
    for (int i = 0; i < FIGHTERS; ++i) ac_airborne_table[i] = 1;
    const struct {
        uint8_t mode;
        int32_t seen;
    } cases[] = {{RADAR_GM, 31}, {RADAR_GMTI, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        os_internal.selection.os_toi = -1;
        radar(2, c.mode);
        os_public.radar.range_scale = 10;
        step(1.5f);
        ASSERT_EQ(os_public.radar.contact_count, 1);
        EXPECT_EQ(os_public.radar.contacts[0].entity, c.seen);
        EXPECT_EQ(os_public.radar.contacts[0].kind, CONTACT_DESIGNATED);
    }
    se_list.count = 0;
    se_moving_list.count = 0;
}

TEST_F(world_fixture, ReceiverTestsFirstThenShowsTheFighters) {
    for (int i = 0; i < FIGHTERS; ++i) ac_emitter_state_table[i] = 2;
    step(0.05f);
    EXPECT_EQ(os_public.rwr.test_pattern, 1);
    EXPECT_EQ(os_public.rwr.outer_sectors[0].symbol, 1);
    step(4.5f);
    EXPECT_EQ(os_public.rwr.test_pattern, 1);
    EXPECT_EQ(os_internal.rwr.rwr_threat_count, 0);
    step(1.0f);
    EXPECT_EQ(os_public.rwr.test_pattern, 0);
    EXPECT_EQ(os_public.rwr.threat_present, 1);
    EXPECT_EQ(os_internal.rwr.rwr_threat_count, FIGHTERS);
    EXPECT_EQ(posted(MODULE_AO, AO_MSG_NEW_THREAT), 1);
    // Nearest first among equals; the 20000 ft fighter is inside the 50000 ft ring.
    const rwr_threat_entry& top = os_internal.rwr.threats[os_internal.rwr.rwr_order[0]];
    EXPECT_EQ(top.entity, 2);
    EXPECT_EQ(top.inner, 1);
    EXPECT_EQ(os_public.rwr.inner_sectors[0].symbol, 11);
}

TEST_F(world_fixture, AnEmitterOnTheRingBoundaryIsInTheOuterRing) {
    for (int i = 0; i < FIGHTERS; ++i) ac_emitter_state_table[i] = 2;
    world_tables.entity_position[1] = {50000.0, 0.0, -15000.0f};   // kind 11: boundary 50000 ft
    world_tables.entity_position[2] = {49990.0, 0.0, -15000.0f};
    step(5.2f);
    const os_rwr_state& S = os_internal.rwr;
    for (int k = 0; k < S.rwr_threat_count; ++k) {
        const rwr_threat_entry& t = S.threats[S.rwr_order[k]];
        EXPECT_EQ(t.inner, t.entity == 1 ? 0 : 1) << t.entity;
    }
    EXPECT_EQ(os_public.rwr.outer_sectors[0].symbol, 11);
    EXPECT_EQ(os_public.rwr.inner_sectors[0].symbol, 11);
}

TEST_F(world_fixture, AFailedReceiverChangesNothing) {
    for (int i = 0; i < FIGHTERS; ++i) ac_emitter_state_table[i] = 2;
    step(5.2f);
    const rwr_record before = os_public.rwr;
    os_public.damage.system[DMG_RWR] = 1;
    ac_emitter_state_table[1] = 4;
    module_calls().clear();
    step(3.0f);
    EXPECT_EQ(std::memcmp(&before, &os_public.rwr, sizeof before), 0);
    EXPECT_EQ(posted(MODULE_AO, AO_MSG_LAUNCH_WARNING), 0);
}

TEST_F(world_fixture, GuidingThreatRanksFirstBlinksAndCuesOncePerLaunch) {
    for (int i = 0; i < FIGHTERS; ++i) ac_emitter_state_table[i] = 2;
    ac_emitter_state_table[0] = 4;   // the farthest fighter guides a missile
    for (int compression : {1, 4}) {
        SCOPED_TRACE(compression);
        world_tables.time_compression = compression;
        os_rwr_reset_state();
        module_calls().clear();
        step(5.2f);
        const os_rwr_state& S = os_internal.rwr;
        const rwr_threat_entry& top = S.threats[S.rwr_order[0]];
        EXPECT_EQ(top.entity, 1);
        EXPECT_EQ(top.priority, RWR_EMITTER_TABLE[11].outer_priority[0] + 36);
        EXPECT_EQ(os_public.rwr.launch_light, 1);
        int toggles = 0;
        uint8_t last = top.blink_on;
        for (int i = 0; i < 60; ++i) {
            step(0.05f);
            if (S.threats[S.rwr_order[0]].blink_on != last) ++toggles;
            last = S.threats[S.rwr_order[0]].blink_on;
        }
        // Lit 0.2 s and dark 0.1 s of real time: about 10 changes in 3 s, slower when compressed.
        EXPECT_NEAR(toggles, 20 / compression, 3);
        EXPECT_EQ(posted(MODULE_AO, AO_MSG_LAUNCH_WARNING), 1);
    }
}

// A defence site 20000 ft ahead, firing its last round at the ownship, with the receiver and
// the site logic run together frame by frame.
struct site_warning_fixture : world_fixture {
    static constexpr int32_t SITE = 11;
    static constexpr int32_t MISSILE = 60;
    void SetUp() override {
        world_fixture::SetUp();
        clear_sites();
        se_build_tables();
        vm_record& m = world_tables.vm_records[21];
        m = {};
        m.id = 406;
        m.emitter_kind = 5;
        world_tables.vm_index[406] = 21;
        world_tables.entity_vm_id[SITE] = 406;
        world_tables.entity_class[SITE] = ENTITY_SITE_FIRST + 1;
        world_tables.entity_side[SITE] = 2;
        world_tables.entity_state[SITE] = 1;
        world_tables.entity_position[SITE] = {20000.0, 0.0, 0.0f};
        se_list.count = 1;
        se_list.entity[0] = SITE;
        for (int32_t& g : se_group_index_table) g = -1;
        se_group_index_table[SITE] = 0;
        se_sector_halfwidth_table[SITE] = 3.2f;
        se_threat_site_record& r = se_threat_site_records[0];
        r = {};
        r.state = SE_STATE_FIRE;
        r.site_type = 1;
        r.weapon_kind = 1;
        r.rounds = 1;
        r.linked_sites[0] = -1;
        r.target_list[0] = 0;
        r.target_list[1] = -1;
        r.cue_time = r.acquire_time = r.launch_time = r.next_fire_time = r.jam_reset_time = -1.0f;
        r.track_target = 0;
        msl_list = {};
        os_public.instrument.ecm_on = 0;
    }
    void TearDown() override {
        clear_sites();
        msl_list = {};
        world_fixture::TearDown();
    }
    static void clear_sites() {
        std::memset(&se_list_block, 0, sizeof se_list_block);
        std::memset(&se_record_block, 0, sizeof se_record_block);
    }
    // The sites, then the receiver, then the dispatch, as the executive orders them.
    void run(float seconds, float dt = 0.05f) {
        for (int i = 0; i < static_cast<int>(seconds / dt + 0.5f); ++i) {
            world_tables.sim_dt = dt;
            os_fs().frame_time = dt;
            se_update();
            os_rwr_update();
            msg_dispatch(world_tables.sim_time);
            world_tables.sim_time += dt;
        }
    }
    // A missile of the site's in list position k, guiding on the ownship.
    static void guide(int k, int32_t missile) {
        msl_list.count = k + 1;
        msl_list.entity[k] = missile;
        msl_list.launcher[k] = SITE;
        msl_list.target[k] = 0;
        msl_list.guidance_state[k] = MSL_GUIDED;
    }
    bool any_sector_launching() const {
        const os_rwr_state& S = os_internal.rwr;
        for (int k = 0; k < S.rwr_threat_count; ++k)
            if (S.threats[S.rwr_order[k]].launching) return true;
        return false;
    }
};

TEST_F(site_warning_fixture, TheLaunchLightGoesOutWhenTheSpentSitesLastMissileEnds) {
    // An earlier missile guides on the ownship while the site fires its last round, so the
    // spent site stays to guide.
    guide(0, MISSILE);
    se_site_state_table[SITE] = SE_VIEW_GUIDING;
    run(0.05f);
    ASSERT_EQ(se_threat_site_records[0].rounds, 0) << "the last round is fired";
    ASSERT_EQ(se_threat_site_records[0].state, SE_STATE_FIRE);
    guide(1, MISSILE + 1);
    run(6.0f);   // past the receiver's self-test and through one rebuild
    EXPECT_EQ(se_site_state_table[SITE], SE_VIEW_GUIDING);
    EXPECT_EQ(os_public.rwr.launch_light, 1);
    EXPECT_TRUE(any_sector_launching());
    // Both missiles hit and are taken off the list a frame later.
    msl_list.guidance_state[0] = msl_list.guidance_state[1] = MSL_INTERCEPT;
    run(0.05f);
    EXPECT_NE(se_site_state_table[SITE], SE_VIEW_GUIDING) << "an ended missile guides nothing";
    msl_list = {};
    run(1.2f);   // one rebuild of the receiver
    EXPECT_EQ(se_site_state_table[SITE], SE_VIEW_NONE) << "spent and guiding nothing: idle";
    EXPECT_EQ(se_threat_site_records[0].state, SE_STATE_IDLE);
    EXPECT_EQ(os_public.rwr.launch_light, 0);
    EXPECT_FALSE(any_sector_launching());
}

TEST_F(site_warning_fixture, AMissileThatStopsHomingLeavesTheSiteShowingItsLock) {
    se_threat_site_records[0].rounds = 2;
    run(0.05f);
    ASSERT_EQ(se_threat_site_records[0].rounds, 1);
    guide(0, MISSILE);
    run(0.05f);
    EXPECT_EQ(se_site_state_table[SITE], SE_VIEW_GUIDING);
    // Flying on outside its seeker's cone: the site still holds the ownship but guides nothing.
    msl_list.guidance_state[0] = MSL_OUTSIDE_CONE;
    run(0.05f);
    EXPECT_EQ(se_site_state_table[SITE], SE_VIEW_LOCKED);
    EXPECT_EQ(se_threat_site_records[0].state, SE_STATE_FIRE) << "a round left: it waits out its reload";
}

TEST_F(site_warning_fixture, ASiteGuidingAMissileIsHeardBeyondItsKindsRangeTheHorizonAndTheElevationLimits) {
    // The short-range site's emitter kind, heard out to 25500 ft while it only tracks.
    world_tables.vm_records[21].emitter_kind = 6;
    const float LEVEL[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const float ROLLED_LEFT[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};   // the right wing up, the belly east
    const struct {
        const char* name;
        double north, east;
        float altitude;
        const float* body;
        uint8_t state;
        bool shown;
        int32_t sector;   // in the outer ring
    } cases[] = {
        {"locked inside the kind's range", 20000.0, 0.0, 15000.0f, LEVEL, SE_VIEW_LOCKED, true, 0},
        {"locked beyond the kind's range", 30000.0, 0.0, 15000.0f, LEVEL, SE_VIEW_LOCKED, false, -1},
        {"guiding beyond the kind's range", 30000.0, 0.0, 15000.0f, LEVEL, SE_VIEW_GUIDING, true, 0},
        {"guiding far beyond it", 45000.0, 0.0, 15000.0f, LEVEL, SE_VIEW_GUIDING, true, 0},
        // 5 ft above the ground the horizon lies 16700 ft away.
        {"locked beyond the horizon", 20000.0, 0.0, 5.0f, LEVEL, SE_VIEW_LOCKED, false, -1},
        {"guiding beyond the horizon", 20000.0, 0.0, 5.0f, LEVEL, SE_VIEW_GUIDING, true, 0},
        // Banked hard away, the site 39 degrees above the wing plane, 324 degrees off the nose.
        {"locked above the wing plane", 14000.0, -14000.0, 10000.0f, ROLLED_LEFT, SE_VIEW_LOCKED, false, -1},
        {"guiding above the wing plane", 14000.0, -14000.0, 10000.0f, ROLLED_LEFT, SE_VIEW_GUIDING, true, 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        os_rwr_reset_state();
        os_public.rwr = {};
        os_public.rwr.primary_sector = -1;
        os_public.rwr.tone_mode = 1;
        module_calls().clear();
        level_north(c.altitude);
        std::memcpy(os_fs().body_matrix, c.body, sizeof LEVEL);
        world_tables.entity_position[SITE] = {c.north, c.east, 0.0f};
        se_site_state_table[SITE] = c.state;
        step(6.0f);   // the self-test, then a rebuild
        const os_rwr_state& S = os_internal.rwr;
        ASSERT_EQ(S.rwr_threat_count, c.shown ? 1 : 0);
        EXPECT_EQ(os_public.rwr.launch_light, c.shown && c.state == SE_VIEW_GUIDING ? 1 : 0);
        if (!c.shown) continue;
        const rwr_threat_entry& t = S.threats[S.rwr_order[0]];
        EXPECT_EQ(t.entity, SITE);
        EXPECT_EQ(t.kind, 6);
        EXPECT_EQ(t.inner, 0);
        EXPECT_EQ(t.sector, c.sector);
        EXPECT_EQ(os_public.rwr.outer_sectors[c.sector].symbol, 6);
        // Its own tone, and the launch cue when it guides.
        int32_t tone = -1;
        for (const auto& call : module_calls())
            if (call.what == "message" && call.module == MODULE_AO && call.code == AO_MSG_THREAT_TONE)
                tone = call.payload & 0xFFFF;
        EXPECT_EQ(tone, c.state | 6 << 8);
        EXPECT_EQ(posted(MODULE_AO, AO_MSG_LAUNCH_WARNING), c.state == SE_VIEW_GUIDING ? 1 : 0);
    }
}

TEST_F(site_warning_fixture, ADestroyedSiteGuidesNothing) {
    se_threat_site_records[0].rounds = 2;
    run(0.05f);
    guide(0, MISSILE);
    run(6.0f);   // past the receiver's self-test and through one rebuild
    ASSERT_EQ(se_site_state_table[SITE], SE_VIEW_GUIDING);
    ASSERT_EQ(os_public.rwr.launch_light, 1);
    // Destroyed as a hit destroys it, its missile not yet told.
    world_tables.entity_state[SITE] = 0;
    se_site_state_table[SITE] = SE_VIEW_NONE;
    run(1.2f);
    EXPECT_EQ(se_site_state_table[SITE], SE_VIEW_NONE);
    EXPECT_EQ(os_public.rwr.launch_light, 0);
    EXPECT_EQ(os_internal.rwr.rwr_threat_count, 0);
}

// The same site firing real missiles: the missile module flies what the site launches, and the
// frame runs the modules in the executive's order, the clock moving before the dispatch.
struct site_salvo_fixture : site_warning_fixture {
    void SetUp() override {
        site_warning_fixture::SetUp();
        te_module_table[MODULE_MSL] = {"MSL", msl_init, msl_restore, msl_save, msl_update, msl_handle_message};
        msl_init();
        os_public.rwr.tone_mode = 1;
    }
    void TearDown() override {
        msl_init();
        site_warning_fixture::TearDown();
    }
    void frame(float dt) {
        world_tables.sim_dt = dt;
        os_fs().frame_time = dt;
        os_rwr_update();
        se_update();
        msl_update();
        world_tables.sim_time += dt;
        msg_dispatch(world_tables.sim_time);
    }
    // A missile of the site's is in the air homing on the ownship.
    static bool site_missile_guiding() {
        for (int i = 0; i < msl_list.count; ++i)
            if (msl_list.launcher[i] == SITE && msl_list.target[i] == 0 && msl_list.guidance_state[i] == MSL_GUIDED)
                return true;
        return false;
    }
};

TEST_F(site_salvo_fixture, TheLaunchLightShowsEverySiteMissileHomingOnTheOwnshipUntilItEnds) {
    constexpr int REALISM_GROUND_THREAT_SKILL = 14;
    struct salvo_case {
        const char* name;
        uint8_t skill;
        int32_t rounds;
        uint8_t state;   // firing with its reload running out, or locked with the launch ahead
        int launches;
    };
    // A kind-1 site fires one missile a salvo at skill 0 and two, 10 s apart, at skill 1.
    const salvo_case cases[] = {
        {"the last salvo, nothing in flight", 0, 1, SE_STATE_FIRE, 1},
        {"every round in one salvo", 1, 2, SE_STATE_LOCK, 2},
    };
    constexpr float DT = 0.05f, START = 6.0f;   // the receiver's self-test is over by the launch
    constexpr float REBUILD = 1.1f + 2 * DT;    // the receiver's cycle and the site's frame
    for (const salvo_case& c : cases) {
        SCOPED_TRACE(c.name);
        world_tables.sim_time = 0.0f;
        msl_init();
        msg_queue_init();
        os_rwr_reset_state();
        module_calls().clear();
        settings_block.realism_options[REALISM_GROUND_THREAT_SKILL] = c.skill;
        std::memset(se_site_state_table, 0, sizeof se_site_state_table);
        se_threat_site_record& r = se_threat_site_records[0];
        r.state = c.state;
        r.rounds = c.rounds;
        r.next_fire_time = c.state == SE_STATE_FIRE ? START : -1.0f;
        r.launch_time = c.state == SE_STATE_LOCK ? START : -1.0f;

        float first_guided = -1.0f, last_guided = -1.0f;
        std::vector<std::pair<float, bool>> lights;   // the time and the launch light, a frame each
        int launched = 0;
        bool sector_launching = false;
        for (float t = 0.0f; t < 60.0f; t += DT) {
            const int before = msl_list.count;
            frame(DT);
            if (msl_list.count > before) launched += msl_list.count - before;
            const float now = world_tables.sim_time;
            if (site_missile_guiding()) {
                if (first_guided < 0.0f) first_guided = now;
                last_guided = now;
            }
            lights.push_back({now, os_public.rwr.launch_light != 0});
            sector_launching = sector_launching || any_sector_launching();
        }
        ASSERT_EQ(launched, c.launches);
        ASSERT_GT(first_guided, START);
        ASSERT_GT(last_guided, first_guided + 5.0f) << "the missiles fly for a while";
        ASSERT_LT(last_guided, 50.0f) << "and end within the run";
        for (const auto& [now, light] : lights) {
            if (now < first_guided || now > last_guided + REBUILD) {
                EXPECT_FALSE(light) << now << " s: no missile of the site homes on the ownship";
            } else if (now > first_guided + REBUILD && now <= last_guided) {
                EXPECT_TRUE(light) << now << " s: a missile of the site homes on the ownship";
            }
        }
        EXPECT_TRUE(sector_launching) << "the site's sector blinks";
        EXPECT_EQ(posted(MODULE_AO, AO_MSG_LAUNCH_WARNING), 1) << "one launch cue for one unbroken launch";
        bool launch_tone = false;
        for (const auto& call : module_calls())
            if (call.what == "message" && call.module == MODULE_AO && call.code == AO_MSG_THREAT_TONE &&
                (call.payload & 0xFF) == SE_VIEW_GUIDING)
                launch_tone = true;
        EXPECT_TRUE(launch_tone) << "the threat tone plays the launch";
        EXPECT_EQ(r.rounds, 0);
        EXPECT_EQ(r.state, SE_STATE_IDLE) << "spent and guiding nothing";
        EXPECT_EQ(se_site_state_table[SITE], SE_VIEW_NONE);
    }
}

TEST_F(world_fixture, WithTheToneOnTheSelectedThreatShowsInASharedSector) {
    // Fighter 1 (kind 11) and fighter 3 (kind 10) almost dead ahead, both in the outer ring's
    // first sector; kind 11 ranks first.
    vm_record& m = world_tables.vm_records[22];
    m = world_tables.vm_records[20];
    m.id = 104;
    m.emitter_kind = 10;
    world_tables.vm_index[104] = 22;
    world_tables.entity_vm_id[3] = 104;
    world_tables.entity_position[1] = {60000.0, 0.0, -15000.0f};
    world_tables.entity_position[3] = {70000.0, 1000.0, -15000.0f};
    for (int e : {2, 4}) world_tables.entity_position[e] = {-90000.0, 0.0, -15000.0f};
    ac_emitter_state_table[0] = ac_emitter_state_table[2] = 2;
    os_public.rwr.tone_mode = 1;
    os_internal.selection.os_soi = 2;
    auto tone = [] {
        int32_t last = -1;
        for (const auto& c : module_calls())
            if (c.what == "message" && c.module == MODULE_AO && c.code == AO_MSG_THREAT_TONE) last = c.payload & 0xFFFF;
        return last;
    };
    const rwr_sector_entry& shared = os_public.rwr.outer_sectors[0];
    module_calls().clear();
    step(5.2f);
    ASSERT_EQ(os_internal.rwr.rwr_threat_count, 2);
    EXPECT_EQ(shared.symbol, 11) << "the top-ranked threat takes the tone and the sector";
    EXPECT_EQ(shared.several, 1);
    EXPECT_EQ(tone(), 2 | 11 << 8);
    // The pilot steps the tone to the other threat: it shows at once and keeps the sector at
    // every rebuild, though it ranks second.
    module_calls().clear();
    os_handle_message(OS_MSG_TOI_PREV, nullptr);
    msg_dispatch(world_tables.sim_time);
    EXPECT_EQ(shared.symbol, 10);
    EXPECT_EQ(tone(), 2 | 10 << 8);
    module_calls().clear();
    step(1.2f);
    EXPECT_EQ(shared.symbol, 10);
    EXPECT_EQ(shared.several, 1);
    EXPECT_EQ(posted(MODULE_AO, AO_MSG_THREAT_TONE), 0) << "the tone already plays this threat";
    const os_rwr_state& S = os_internal.rwr;
    EXPECT_EQ(S.threats[S.rwr_order[S.rwr_selected]].kind, 10);
    // Without the tone the top-ranked threat shows again.
    os_public.rwr.tone_mode = 0;
    step(1.2f);
    EXPECT_EQ(shared.symbol, 11);
    EXPECT_EQ(shared.several, 1);
}

TEST_F(world_fixture, TargetViewKeepsItsTargetAndJumpsToTheNearestBearing) {
    os_public.hud.h_letter_on = 1;
    vo_view_mode = 1;
    vo_view_camera = {0.0, 0.0, -15000.0f, 0, 0, 0};
    step(0.05f);
    // The first pick starts from behind (pi): the fighter farthest off the nose, 10.8 degrees left.
    EXPECT_EQ(os_internal.target_view.tv_pick, 4);
    const int32_t first = os_internal.target_view.tv_pick;
    // A closer aircraft does not steal the view.
    world_tables.entity_position[3] = {5000.0, 100.0, -15000.0f};
    step(0.05f);
    EXPECT_EQ(os_internal.target_view.tv_pick, first);
    // The target leaves: the candidate nearest in bearing to where it was takes over.
    const float bearing = os_internal.target_view.tv_last_bearing;
    world_tables.entity_state[first] = 0;
    step(0.05f);
    const target_view_record& v = os_public.target_view;
    float best = 10.0f;
    int32_t expected = -1;
    for (int i = 0; i < v.candidate_count; ++i)
        if (std::fabs(v.candidates[i].bearing - bearing) < best) {
            best = std::fabs(v.candidates[i].bearing - bearing);
            expected = v.candidates[i].entity;
        }
    EXPECT_EQ(os_internal.target_view.tv_pick, expected);
    // A target behind shows its arrow on the side of its bearing.
    world_tables.entity_position[expected] = {-9000.0, 300.0, -15000.0f};
    step(0.05f);
    EXPECT_EQ(os_public.target_view.arrow_shown, 1);
    EXPECT_GT(os_public.target_view.arrow_x, 0.0f);
    vo_view_mode = 0;
    vo_look_azimuth = 0.0f;
}

TEST_F(world_fixture, SeekerHoldsThreeSecondsAfterItsWeaponThenCages) {
    select_store(STORE_AGM_65);
    os_seeker_state& s = os_internal.seeker;
    s.seeker_store_type = STORE_AGM_65;
    os_public.os_mfd_left_page = 6;
    // A launched AGM_65 in flight, then gone.
    world_tables.entity_vm_id[40] = 204;
    world_tables.entity_state[40] = 1;
    msl_list.count = 1;
    msl_list.entity[0] = 40;
    msl_list.target[0] = 30;
    msl_list.launcher[0] = 0;
    os_seeker_update();
    EXPECT_EQ(s.seeker_guiding, 1);
    EXPECT_EQ(os_public.seeker.seeker_on_station, 0);
    msl_list.count = 0;
    os_public.os_mfd_left_page = 1;
    world_tables.sim_time = 100.0f;
    os_seeker_update();
    EXPECT_EQ(s.seeker_guiding, 0);
    EXPECT_FLOAT_EQ(s.seeker_hold_time, 103.0f);
    world_tables.sim_time = 102.9f;
    os_seeker_update();
    EXPECT_EQ(s.seeker_store_type, 0);
    world_tables.sim_time = 103.1f;
    os_seeker_update();
    EXPECT_EQ(s.seeker_store_type, STORE_AGM_65);
    EXPECT_FLOAT_EQ(s.elevation, -17.0f);
    EXPECT_EQ(s.seeker_hold_time, -1.0f);
}

TEST_F(world_fixture, TheAim120GuidesItselfInsideFourTenthsOfTheDetectionRangeByTheMissileRangeOption) {
    // Nose on, D = 3.16 x the level factor x 67088.6 ft; the level factor is divided out again,
    // so A = 84800 ft times 1.6667, 1.3333 or 1 by the missile-range option.
    const struct {
        uint8_t level, option;
        double range;
        uint8_t in_range;
    } cases[] = {
        {0, 2, 84400.0, 1},  {0, 2, 85200.0, 0},  {2, 0, 140800.0, 1}, {2, 0, 141800.0, 0},
        {1, 1, 112700.0, 1}, {1, 1, 113500.0, 0}, {2, 2, 84400.0, 1},  {1, 0, 141800.0, 0},
    };
    for (int e = 2; e <= FIGHTERS; ++e) world_tables.entity_position[e] = {-90000.0, 0.0, -15000.0f};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.level) << " " << int(c.option) << " " << c.range);
        settings_block.realism_options[REALISM_AVIONICS] = c.level;
        settings_block.realism_options[MISSILE_RANGE_OPTION] = c.option;
        world_tables.entity_position[1] = {c.range, 0.0, -15000.0f};
        // A held track with valid cues keeps the byte (without them the lock is reset).
        select_store(STORE_AIM_120);
        os_public.os_aim120_in_range = 7;
        os_internal.radar.radar_cue_valid = 1;
        os_radar_track_data(1);
        EXPECT_EQ(os_public.radar.range_shown, 1);
        EXPECT_EQ(os_public.os_aim120_in_range, c.in_range);
        // Any other store leaves it clear.
        select_store(STORE_AIM_9);
        os_public.os_aim120_in_range = 7;
        os_internal.radar.radar_cue_valid = 1;
        os_radar_track_data(1);
        EXPECT_EQ(os_public.os_aim120_in_range, 0);
    }
}

TEST_F(world_fixture, TheGuidedBombsReleaseCircleAndItsWindow) {
    constexpr int32_t TARGET = 30;
    world_tables.entity_class[TARGET] = 6;
    world_tables.entity_state[TARGET] = 1;
    os_internal.flight.vel_north = 800.0f;
    os_internal.flight.vel_east = 0.0f;
    os_internal.flight.vel_down = 0.0f;
    os_public.radar.range_scale = 10;
    select_store(STORE_GBU_10);
    os_internal.selection.os_toi = TARGET;
    // 15000 ft below: T = sqrt(30000 / 32.174) s and D = 800 T ft.
    const float t = std::sqrt(30000.0f / 32.174f);
    const float d = 800.0f * t;
    const struct {
        const char* name;
        float along, across;
        bool inside;
    } cases[] = {
        {"short of the circle", 0.45f, 0.0f, false}, {"at its near edge", 0.52f, 0.0f, true},
        {"in the middle", 1.0f, 0.0f, true},         {"at its far edge", 1.48f, 0.0f, true},
        {"beyond it", 1.55f, 0.0f, false},           {"off to the right", 1.0f, 0.19f, true},
        {"too far right", 1.0f, 0.21f, false},       {"too far left", 1.0f, -0.21f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world_tables.entity_position[TARGET] = {c.along * d, c.across * d, 0.0f};
        os_radar_ground_cues();
        const os_radar_state& R = os_internal.radar;
        EXPECT_EQ(R.radar_cue_valid, 1);
        EXPECT_NEAR(R.radar_max_range, 1.5f * d, 1.0f);
        EXPECT_NEAR(R.radar_min_range, 0.5f * d, 1.0f);
        EXPECT_EQ(os_public.radar.az_limits_shown, 1);
        EXPECT_FLOAT_EQ(os_public.radar.scan_centre, 0.0f);
        EXPECT_NEAR(os_public.radar.scan_half_width, 0.2f * d / (10.0f * 6076.1f / 2.0f), 1e-4f);
        if (c.inside)
            EXPECT_NEAR(R.radar_predicted_impact_time, t, 0.01f);
        else
            EXPECT_FLOAT_EQ(R.radar_predicted_impact_time, -1.0f);
    }
    // A target above the aircraft falls no differently.
    world_tables.entity_position[TARGET] = {d, 0.0, -30000.0f};
    os_radar_ground_cues();
    EXPECT_NEAR(os_internal.radar.radar_predicted_impact_time, t, 0.01f);
    os_internal.selection.os_toi = -1;
}

// The launch cues from the real flyout prediction: the minimum range's floor and the AGM_88's
// ceiling, and a maximum that never falls under the minimum.
struct cue_fixture : world_fixture {
    struct cue {
        float min_range, max_range;
    };
    // The cues for a store aimed at slot `target`, placed at (north, east, altitude), standing still.
    cue cues_for(uint8_t store, int32_t target, double north, double east, float altitude) {
        msl_init();
        for (int e = 1; e <= FIGHTERS; ++e) world_tables.entity_position[e] = {-90000.0, 0.0, -15000.0f};
        world_tables.entity_state[target] = 1;
        world_tables.entity_position[target] = {north, east, -altitude};
        for (float& v : world_tables.entity_velocity[target]) v = 0.0f;
        select_store(store);
        os_internal.selection.os_toi = target;
        if (store == STORE_AGM_65 || store == STORE_AGM_88)
            os_radar_ground_cues();
        else
            os_radar_launch_cues();
        EXPECT_EQ(os_internal.radar.radar_cue_valid, 1);
        return {os_internal.radar.radar_min_range, os_internal.radar.radar_max_range};
    }
};

TEST_F(cue_fixture, AReachUnderAThousandFeetGivesAMaximumJustAboveTheMinimum) {
    const struct {
        const char* name;
        uint8_t store;
        double north, east;
    } cases[] = {
        {"AIM_9 at a fighter abeam, outside the seeker cone", STORE_AIM_9, 0.0, 20000.0},
        {"AIM_120 at a fighter abeam", STORE_AIM_120, 0.0, 20000.0},
        {"AIM_9 at a fighter too close to arm", STORE_AIM_9, 600.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const cue got = cues_for(c.store, 2, c.north, c.east, 15000.0f);
        EXPECT_EQ(got.min_range, 1000.0f);
        EXPECT_EQ(got.max_range, 1001.0f);
    }
}

TEST_F(cue_fixture, AReachableFighterGetsATenthOfTheReachAsItsMinimum) {
    const cue got = cues_for(STORE_AIM_120, 2, 30000.0, 0.0, 15000.0f);
    const float reach = got.max_range / 0.98f;
    ASSERT_GT(reach, 30000.0f);
    EXPECT_NEAR(got.min_range, 0.1f * reach, 1.0f);
}

TEST_F(cue_fixture, TheAgm88MinimumStopsAtTenThousandFeet) {
    constexpr int32_t SITE = 30;
    world_tables.entity_class[SITE] = 6;
    world_tables.entity_side[SITE] = 2;
    const struct {
        const char* name;
        uint8_t store;
        double north, east;
        bool capped;
    } cases[] = {
        {"AGM_88, a far site", STORE_AGM_88, 60000.0, 0.0, true},
        {"AGM_65, the same site: a tenth of its reach", STORE_AGM_65, 60000.0, 0.0, false},
        {"AGM_88, a site abeam: the floor, not the ceiling", STORE_AGM_88, 0.0, 20000.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const cue got = cues_for(c.store, SITE, c.north, c.east, 0.0f);
        const float reach = got.max_range / 0.98f;
        if (c.capped) {
            EXPECT_GT(0.1f * reach, 10000.0f);
            EXPECT_EQ(got.min_range, 10000.0f);
        } else {
            EXPECT_NEAR(got.min_range, std::max(0.1f * reach, 1000.0f), 1.0f);
        }
    }
}

}  // namespace
