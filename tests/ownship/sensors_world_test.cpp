// The sensors against a small world of four hostile fighters ahead: radar detection and track,
// jamming, the missile tone, the SAM dwell, the ground map's Doppler gate, the warning receiver's
// cycle and cues, the target-lock view's pick and the seeker's hold after a weapon.
#include "fixture.h"

#include "forces/msl.h"
#include "forces/se.h"
#include "ownship/os_sensors.h"
#include "recorder.h"
#include "sensor_level_flight.h"
#include "view/vo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int FIGHTERS = 4;

struct world_fixture : ownship_fixture {
    void SetUp() override {
        ownship_fixture::SetUp();
        install_recorders(true);
        te_module_table[MODULE_OS] = {"OS", os_init, os_restore, os_save, os_update, os_handle_message};
        start(own_file_desc{});
        world_tables.entity_side[0] = 1;
        level_north(15000.0f);
        // Four fighters ahead, flying south toward the ownship, 20000 to 50000 ft out.
        vm_record& m = world_tables.vm_records[20];
        m = {};
        m.id = 103;
        m.length = 56.8f;
        m.width = 37.3f;
        m.height = 15.5f;
        m.radar_cross_section = 48000.0f;
        m.emitter_kind = 11;
        world_tables.vm_index[103] = 20;
        ac_shared_block = {};
        ac_list.count = FIGHTERS;
        const double place[FIGHTERS][2] = {{50000, 3000}, {20000, -2000}, {35000, 6000}, {42000, -8000}};
        for (int i = 0; i < FIGHTERS; ++i) {
            const int e = i + 1;
            ac_list.entity[i] = e;
            ac_airborne_table[i] = 1;
            ac_class_table[i] = 2;
            ac_engine_state_table[i] = 1;
            os_internal.selection.ac_index_map[e] = i;
            world_tables.entity_vm_id[e] = 103;
            world_tables.entity_class[e] = 2;
            world_tables.entity_side[e] = 2;
            world_tables.entity_state[e] = 1;
            world_tables.entity_position[e] = {place[i][0], place[i][1], -15000.0f};
            world_tables.entity_velocity[e][0] = -500.0f;
            world_tables.entity_attitude[e][0] = 3.14159f;
        }
    }
    void level_north(float altitude) {
        sensor_level_north(0.0, 0.0, altitude);
        world_tables.entity_velocity[0][0] = 800.0f;
    }
    // Steps the sensors only, the world standing still, for a time.
    void step(float seconds, float dt = 0.05f) {
        for (int i = 0; i < static_cast<int>(seconds / dt + 0.5f); ++i) {
            os_fs().frame_time = dt;
            os_radar_update();
            os_rwr_update();
            os_target_view_update();
            msg_dispatch(world_tables.sim_time);
            world_tables.sim_time += dt;
        }
    }
    void radar(uint8_t cls, uint8_t mode) {
        os_internal.radar.radar_class = cls;
        os_public.radar.radar_mode = mode;
        os_internal.radar.radar_mode_change_pending = 1;
    }
    void select_store(uint8_t type) {
        os_public.stores.stations[0] = {type, {}, 1};
        os_public.stores.selected_station = 0;
    }
    int posted(int module, uint32_t code) {
        int n = 0;
        for (const auto& c : module_calls())
            if (c.what == "message" && c.module == module && c.code == code) ++n;
        return n;
    }
};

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
    world_tables.vm_records[21] = {};
    world_tables.vm_records[21].id = 439;
    world_tables.vm_records[21].radar_cross_section = 40000.0f;
    world_tables.vm_index[439] = 21;
    for (int e : {30, 31}) {
        world_tables.entity_vm_id[e] = 439;
        world_tables.entity_class[e] = 6;
        world_tables.entity_side[e] = 2;
        world_tables.entity_state[e] = 1;
    }
    world_tables.entity_position[30] = {30000.0, 1000.0, 0.0f};
    world_tables.entity_position[31] = {32000.0, -1000.0, 0.0f};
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
