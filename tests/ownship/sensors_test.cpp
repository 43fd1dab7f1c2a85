// The ownship's sensors: the sensor requests and their refusals, radar mode stepping, range and
// scan wraps, detection ranges and projection, the warning receiver's ranking and sectors, the
// target-lock view's arrow, and the seeker's gimbal, lock range and slew.
#include "fixture.h"

#include "forces/se.h"
#include "ownship/os_sensors.h"
#include "ownship/systems.h"
#include "recorder.h"
#include "sensor_level_flight.h"

#include <cmath>
#include <functional>

namespace {

struct sensor_fixture : ownship_fixture {
    void SetUp() override {
        ownship_fixture::SetUp();
        install_recorders(true);
        // The OS module's handlers are registered so that messages posted to MODULE_OS reach
        // os_handle_message through msg_dispatch.
        te_module_table[MODULE_OS] = {"OS", os_init, os_restore, os_save, os_update, os_handle_message};
        start(own_file_desc{});
        // Level flight heading north at 5000 ft from the origin gives the radar and seeker tests a
        // fixed geometry.
        level_north(0.0, 0.0, 5000.0f);
    }
    void level_north(double north, double east, float altitude) { sensor_level_north(north, east, altitude); }
    // Posts with MSG_NOW and dispatches at the current sim time, so the handler has run before
    // request returns and the test can check state right away.
    void request(uint32_t code) {
        msg_post(MODULE_OS, code, MSG_NOW, nullptr, 0);
        msg_dispatch(world_tables.sim_time);
    }
    // Reads window row i up to its first NUL, so a row whose first character is cleared reads as
    // "".
    std::string line(int i) { return os_public.instrument.message_window[i]; }
    // Clearing only the first character of each row is enough for line() to read the row as empty.
    void clear_window() {
        for (auto& l : os_public.instrument.message_window) l[0] = '\0';
    }
    // Fills n plain contacts at x 0 with y stepping by 0.2 and entities from 10. For example,
    // contacts(4) gives entities 10 to 13 at y 0.2, 0.4, 0.6 and 0.8.
    void contacts(int n) {
        radar_record& r = os_public.radar;
        os_radar_clear_contacts();
        for (int i = 0; i < n; ++i) r.contacts[i] = {CONTACT_PLAIN, 0.0f, 0.2f * static_cast<float>(i + 1), 10 + i, 0};
        r.contact_count = n;
    }
    // Sets the radar class and mode directly, without requests; these tests pair class 1 with air
    // modes and class 2 with ground modes.
    void radar_on(uint8_t cls, uint8_t mode) {
        os_internal.radar.radar_class = cls;
        os_public.radar.radar_mode = mode;
    }
    // A world slot with a model of the given size at a place.
    void place(int slot, int vm_id, float length, float width, float height, double north, double east, float down) {
        // Fills the model record at its own id and maps the id to itself in vm_index. It then
        // links the slot to it, marks the slot with state 1 and class 7, and places it at the
        // given north, east and down.
        vm_record& m = world_tables.vm_records[vm_id];
        m = {};
        m.id = vm_id;
        m.length = length;
        m.width = width;
        m.height = height;
        world_tables.vm_index[vm_id] = vm_id;
        world_tables.entity_vm_id[slot] = vm_id;
        world_tables.entity_state[slot] = 1;
        world_tables.entity_class[slot] = 7;
        world_tables.entity_position[slot] = {north, east, down};
    }
};

// With the receiver damaged, the sensor steps 0, 1, 2 and back to 0. Only step 2 makes the
// receiver the sensor of interest and shows the three-line inoperative message; leaving it clears
// rwr_is_soi.
TEST_F(sensor_fixture, ChoosingTheSensorStepsAndReportsAFailedReceiver) {
    os_public.damage.system[DMG_RWR] = 1;
    request(OS_MSG_SOI_NEXT);
    EXPECT_EQ(os_internal.selection.os_soi, 1);
    EXPECT_EQ(line(1), "");
    request(OS_MSG_SOI_NEXT);
    EXPECT_EQ(os_internal.selection.os_soi, 2);
    EXPECT_EQ(os_public.rwr.rwr_is_soi, 1);
    EXPECT_EQ(line(0), "    RWR SYS MSG:   ");
    EXPECT_EQ(line(1), "    BAD SOI SEL ");
    EXPECT_EQ(line(2), "   > RWR INOP <    ");
    request(OS_MSG_SOI_NEXT);
    EXPECT_EQ(os_internal.selection.os_soi, 0);
    EXPECT_EQ(os_public.rwr.rwr_is_soi, 0);
}

TEST_F(sensor_fixture, RefusalsShowAtLevelZeroOnly) {
    const struct {
        const char* name;
        uint8_t level;
        std::function<void()> arrange;
        uint32_t code;
        const char *line1, *line2;
    } cases[] = {
        {"mode step in standby", 0, [] {}, OS_MSG_SOI_MODE_PREV, "    RDR SYS MSG:   ", "     STBY MODE     "},
        {"mode step in standby, strict", 1, [] {}, OS_MSG_SOI_MODE_PREV, "", ""},
        {"no target before the mode test", 0, [] {}, OS_MSG_TOI_NEXT, "    RDR SYS MSG:   ", "    NO TOI SEL     "},
        {"no target, level 1", 1, [] {}, OS_MSG_TOI_NEXT, "", ""},
        {"seeker target step", 0, [] { os_internal.selection.os_soi = 1; }, OS_MSG_TOI_NEXT, "    WPN SYS MSG:   ",
         "  INVALID EO OPS   "},
        {"receiver range", 0, [] { os_internal.selection.os_soi = 2; }, OS_MSG_RANGE_UP, "    RWR SYS MSG:   ",
         "  INVALID RWR OPS  "},
        {"receiver tone with no threats", 0, [] { os_internal.selection.os_soi = 2; }, OS_MSG_SOI_MODE_NEXT,
         "    RWR SYS MSG:   ", "  INVALID RWR OPS  "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The sensor and the window are reset on every pass because arrange may change the sensor
        // and earlier cases write lines.
        os_internal.selection.os_soi = 0;
        clear_window();
        settings_block.realism_options[REALISM_AVIONICS] = c.level;
        c.arrange();
        request(c.code);
        EXPECT_EQ(line(0), c.line1);
        EXPECT_EQ(line(1), c.line2);
        if (c.line1[0]) {
            EXPECT_EQ(line(2), "  > REQ DENIED <   ");
        }
    }
    // The receiver tone request made with no threats left tone_mode at 0.
    EXPECT_EQ(os_public.rwr.tone_mode, 0);
}

// Four contacts hold entities 10 to 13, and 13 is the last. Stepping on wraps to 10, moves the
// designation from contact 3 to contact 0, slaves the cursor and puts it at contact 0's y of 0.2.
TEST_F(sensor_fixture, TargetStepWrapsToTheFirstContact) {
    radar_on(1, RADAR_RWS);
    contacts(4);
    os_public.radar.contacts[3].kind = CONTACT_DESIGNATED;
    os_internal.selection.os_toi = 13;
    request(OS_MSG_TOI_NEXT);
    EXPECT_EQ(os_internal.selection.os_toi, 10);
    EXPECT_EQ(os_public.radar.contacts[0].kind, CONTACT_DESIGNATED);
    EXPECT_EQ(os_public.radar.contacts[3].kind, CONTACT_PLAIN);
    EXPECT_EQ(os_internal.radar.radar_cursor_slaved, 1);
    EXPECT_FLOAT_EQ(os_public.radar.cursor_y, 0.2f);
}

// Each row gives class, mode, request, avionics level, whether a target is held, the expected mode
// and whether the target is dropped. For example, TWS stepping forward goes to STT with a target
// and to ACM without one, but at level 1 it goes to RWS and drops the target.
TEST_F(sensor_fixture, ModeStepTable) {
    const struct {
        uint8_t cls, mode;
        uint32_t code;
        uint8_t level;
        bool target;
        uint8_t expected;
        bool dropped;
    } cases[] = {
        {1, RADAR_RWS, OS_MSG_SOI_MODE_NEXT, 0, false, RADAR_SAM, false},
        {1, RADAR_RWS, OS_MSG_SOI_MODE_PREV, 0, false, RADAR_TWS, false},
        {1, RADAR_TWS, OS_MSG_SOI_MODE_NEXT, 0, true, RADAR_STT, false},
        {1, RADAR_TWS, OS_MSG_SOI_MODE_NEXT, 0, false, RADAR_ACM, false},
        {1, RADAR_TWS, OS_MSG_SOI_MODE_NEXT, 1, true, RADAR_RWS, true},
        {1, RADAR_TWS, OS_MSG_SOI_MODE_PREV, 0, true, RADAR_ACM, false},
        {1, RADAR_SAM, OS_MSG_SOI_MODE_NEXT, 0, true, RADAR_STT, false},
        {1, RADAR_SAM, OS_MSG_SOI_MODE_PREV, 0, true, RADAR_RWS, true},
        {1, RADAR_STT, OS_MSG_SOI_MODE_NEXT, 0, true, RADAR_ACM, false},
        {1, RADAR_STT, OS_MSG_SOI_MODE_PREV, 0, true, RADAR_TWS, false},
        {1, RADAR_STT, OS_MSG_SOI_MODE_PREV, 2, true, RADAR_SAM, false},
        {1, RADAR_ACM, OS_MSG_SOI_MODE_NEXT, 0, true, RADAR_TWS, false},
        {1, RADAR_ACM, OS_MSG_SOI_MODE_PREV, 0, true, RADAR_STT, false},
        {1, RADAR_ACM, OS_MSG_SOI_MODE_PREV, 1, false, RADAR_SAM, false},
        {2, RADAR_AGR, OS_MSG_SOI_MODE_NEXT, 0, true, RADAR_GM, false},
        {2, RADAR_AGR, OS_MSG_SOI_MODE_PREV, 0, true, RADAR_GMTI, true},
        {2, RADAR_GM, OS_MSG_SOI_MODE_NEXT, 0, true, RADAR_FTT, false},
        {2, RADAR_GM, OS_MSG_SOI_MODE_NEXT, 0, false, RADAR_GMTI, false},
        {2, RADAR_FTT, OS_MSG_SOI_MODE_NEXT, 0, true, RADAR_GMTI, true},
        {2, RADAR_FTT, OS_MSG_SOI_MODE_PREV, 0, true, RADAR_GM, false},
        {2, RADAR_GMTI, OS_MSG_SOI_MODE_NEXT, 0, true, RADAR_GMTT, false},
        {2, RADAR_GMTI, OS_MSG_SOI_MODE_PREV, 0, true, RADAR_GM, true},
        {2, RADAR_GMTT, OS_MSG_SOI_MODE_NEXT, 0, true, RADAR_GM, true},
        {2, RADAR_GMTT, OS_MSG_SOI_MODE_PREV, 0, true, RADAR_GMTI, false},
        {2, RADAR_RWS, OS_MSG_SOI_MODE_NEXT, 0, true, RADAR_RWS, false},   // outside the class
    };
    // Every row, including the class-2 RWS row whose mode stays put, expects the pending
    // mode-change flag to be set.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.cls) << " " << int(c.mode) << " " << c.code << " level " << int(c.level));
        settings_block.realism_options[REALISM_AVIONICS] = c.level;
        radar_on(c.cls, c.mode);
        // The flag is cleared first, so the later check proves the request set it.
        os_internal.radar.radar_mode_change_pending = 0;
        // 12 stands for a held target and -1 for none; the check below expects -1 whenever the row
        // drops the target or held none.
        os_internal.selection.os_toi = c.target ? 12 : -1;
        request(c.code);
        EXPECT_EQ(os_public.radar.radar_mode, c.expected);
        EXPECT_EQ(os_internal.radar.radar_mode_change_pending, 1);
        EXPECT_EQ(os_internal.selection.os_toi, c.dropped || !c.target ? -1 : 12);
    }
}

// Entering ACM from TWS at scale 40 sets the scale to 10 and stores 40 in radar_acm_saved_range.
// The next forward step, with no target, goes back to TWS and puts 40 back.
TEST_F(sensor_fixture, AcmEntryAndExitKeepTheRangeScale) {
    radar_on(1, RADAR_TWS);
    os_public.radar.range_scale = 40;
    request(OS_MSG_SOI_MODE_NEXT);
    EXPECT_EQ(os_public.radar.radar_mode, RADAR_ACM);
    EXPECT_EQ(os_public.radar.range_scale, 10);
    EXPECT_EQ(os_internal.weapons.radar_acm_saved_range, 40);
    request(OS_MSG_SOI_MODE_NEXT);
    EXPECT_EQ(os_public.radar.radar_mode, RADAR_TWS);
    EXPECT_EQ(os_public.radar.range_scale, 40);
}

// In RWS the scale doubles going up and halves going down, wrapping between 5 and 80; in ACM it
// toggles between 5 and 10. A contact's y is scaled by old over new: 40 to 80 gives 0.5 × 40/80 =
// 0.25, and 5 to 80 gives 0.03125.
TEST_F(sensor_fixture, RangeStepsWrapAtBothEnds) {
    const struct {
        uint8_t mode;
        int32_t scale;
        uint32_t code;
        int32_t expected;
        // Going from 80 to 5 would put the contact at 0.5 × 80/5 = 8, so it stops at 0.99. The
        // 20-to-10 and 10-to-5 steps land exactly on 1.0.
        float contact_y;   // a contact at 0.5 after the rescale; one pushed past the top stops at its edge
    } cases[] = {
        {RADAR_RWS, 40, OS_MSG_RANGE_UP, 80, 0.25f},  {RADAR_RWS, 80, OS_MSG_RANGE_UP, 5, 0.99f},
        {RADAR_RWS, 5, OS_MSG_RANGE_DOWN, 80, 0.03125f}, {RADAR_RWS, 20, OS_MSG_RANGE_DOWN, 10, 1.0f},
        {RADAR_ACM, 10, OS_MSG_RANGE_UP, 5, 1.0f},    {RADAR_ACM, 5, OS_MSG_RANGE_UP, 10, 0.25f},
        {RADAR_ACM, 5, OS_MSG_RANGE_DOWN, 10, 0.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " " << c.scale << " " << c.code);
        radar_on(1, c.mode);
        os_public.radar.range_scale = c.scale;
        contacts(1);
        // The contact is moved to 0.5 after contacts(1) placed it at 0.2, so each case rescales
        // the same starting y.
        os_public.radar.contacts[0].y = 0.5f;
        request(c.code);
        EXPECT_EQ(os_public.radar.range_scale, c.expected);
        EXPECT_FLOAT_EQ(os_public.radar.contacts[0].y, c.contact_y);
    }
}

// Stepping the width from index 2 wraps to 0, with half width 10 and azimuth limit 50, so the
// 30-degree antenna azimuth is kept. Stepping back wraps to 2, where the limit is 0, and the
// antenna is brought back to 0.
TEST_F(sensor_fixture, WidthWrapsWithItsAntennaLimit) {
    radar_on(1, RADAR_RWS);
    os_internal.radar.radar_width_index = 2;
    os_internal.radar.radar_antenna_azimuth = 30.0f;
    request(OS_MSG_WIDTH_NEXT);
    EXPECT_EQ(os_internal.radar.radar_width_index, 0);
    EXPECT_FLOAT_EQ(os_internal.radar.radar_scan_half_width, 10.0f);
    EXPECT_FLOAT_EQ(os_internal.radar.radar_azimuth_limit, 50.0f);
    EXPECT_FLOAT_EQ(os_internal.radar.radar_antenna_azimuth, 30.0f);
    request(OS_MSG_WIDTH_PREV);
    EXPECT_EQ(os_internal.radar.radar_width_index, 2);
    EXPECT_FLOAT_EQ(os_internal.radar.radar_azimuth_limit, 0.0f);
    EXPECT_FLOAT_EQ(os_internal.radar.radar_antenna_azimuth, 0.0f);
}

// Twenty-five slew-up requests stop the antenna elevation at 55 and leave its azimuth unchanged.
TEST_F(sensor_fixture, AntennaElevationStopsAtItsLimit) {
    radar_on(1, RADAR_TWS);
    os_internal.radar.radar_antenna_azimuth = 5.0f;
    for (int i = 0; i < 25; ++i) request(OS_MSG_SLEW_UP);
    EXPECT_FLOAT_EQ(os_internal.radar.radar_antenna_elevation, 55.0f);
    EXPECT_FLOAT_EQ(os_internal.radar.radar_antenna_azimuth, 5.0f);
}

// An AGM_65 seeker shown on the left display, looking down the nose.
struct seeker_fixture : sensor_fixture {
    // Makes the seeker the sensor of interest with an AGM_65 store, shows it on the left display
    // page 6 and resets the seeker for that store.
    void SetUp() override {
        sensor_fixture::SetUp();
        os_internal.selection.os_soi = 1;
        os_internal.seeker.seeker_store_type = STORE_AGM_65;
        os_public.os_mfd_left_page = 6;
        os_seeker_reset(STORE_AGM_65);
    }
    // Sets the seeker angles and calls os_seeker_angles_changed, so state derived from the angles
    // follows them.
    void look(float azimuth, float elevation) {
        os_internal.seeker.azimuth = azimuth;
        os_internal.seeker.elevation = elevation;
        os_seeker_angles_changed();
    }
};

// A sight line only 0.2 below the nose is refused with the geometry reason at level 0. At level 1
// the same refusal leaves the window empty.
TEST_F(seeker_fixture, DesignationNeedsTheSightLineBelowTheHorizon) {
    look(0.0f, -0.2f);
    request(OS_MSG_DESIGNATE);
    EXPECT_EQ(line(1), "  INVALID EO GEOM  ");
    EXPECT_EQ(os_public.seeker.seeker_locked, 0);
    clear_window();
    settings_block.realism_options[REALISM_AVIONICS] = 1;
    request(OS_MSG_DESIGNATE);
    EXPECT_EQ(line(1), "");
}

TEST_F(seeker_fixture, DesignationFindsTheGroundAndSnapsToAnObject) {
    look(0.0f, -10.0f);
    // 0.0174533 converts degrees to radians. At 5000 ft and 10 degrees down, the ground point lies
    // 5000/tan(10°), about 28356 ft ahead.
    const double along = 5000.0 / std::tan(10.0 * 0.0174533);
    // A building half a degree off to the side is too far off; one a quarter degree off is taken.
    place(20, 40, 60.0f, 40.0f, 30.0f, along, along * std::tan(0.6 * 0.0174533), 0.0f);
    // Both models stand at the ground point's range. Their east offsets are about 297 ft (0.6°)
    // and 124 ft (0.25°), and only slot 21 is taken.
    place(21, 41, 60.0f, 40.0f, 30.0f, along, along * std::tan(0.25 * 0.0174533), 0.0f);
    // se_list holds the candidate entities that the designation searches.
    se_list.count = 2;
    se_list.entity[0] = 20;
    se_list.entity[1] = 21;
    request(OS_MSG_DESIGNATE);
    EXPECT_EQ(os_public.seeker.seeker_locked, 1);
    EXPECT_EQ(os_internal.seeker.seeker_target, 21);
    // With no candidates and the lock cleared, the designation lands on the ground. The slant is
    // about 5000/sin(10°), roughly 28794 ft, and aim_north about 28356 ft, each within 10 ft.
    se_list.count = 0;
    os_seeker_clear_lock();
    look(0.0f, -10.0f);
    request(OS_MSG_DESIGNATE);
    EXPECT_EQ(os_internal.seeker.seeker_target, -1);
    const double slant = std::hypot(os_internal.seeker.aim_north, 5000.0);
    EXPECT_NEAR(slant, 5000.0 / std::sin(10.0 * 0.0174533), 10.0);
    EXPECT_NEAR(os_internal.seeker.aim_north, along, 10.0);
    // Designating again while locked breaks the lock in the same dispatch.
    request(OS_MSG_DESIGNATE);
    EXPECT_EQ(os_public.seeker.seeker_locked, 0);
    EXPECT_EQ(os_internal.seeker.aim_north, 0.0);
}

// The target sits at the ownship's altitude straight ahead, and each pair of rows brackets its
// size's lock limit. A 20×10×30 model locks at 45454 ft but not 45460; a 150×10×10 model locks at
// 151900 but not 151910; at 5 ft no lock is made.
TEST_F(seeker_fixture, LockRangeFollowsTheModelSize) {
    const struct {
        float length, width, height;
        double distance;
        uint8_t expected;
    } cases[] = {
        {20, 10, 30, 45454.0, 1},   {20, 10, 30, 45460.0, 0}, {150, 10, 10, 151900.0, 1},
        {150, 10, 10, 151910.0, 0}, {20, 10, 30, 5.0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        place(30, 50, c.length, c.width, c.height, c.distance, 0.0, -5000.0f);
        EXPECT_EQ(os_seeker_lock_range_ok(30), c.expected);
    }
}

// The same model 20000 ft behind cannot be locked and leaves the target at -1; 20000 ft ahead it
// locks on slot 30.
TEST_F(seeker_fixture, TargetBehindCannotBeLocked) {
    place(30, 50, 40, 20, 10, -20000.0, 0.0, 0.0f);
    os_seeker_try_lock(STORE_AGM_65, 30);
    EXPECT_EQ(os_public.seeker.seeker_locked, 0);
    EXPECT_EQ(os_internal.seeker.seeker_target, -1);
    place(30, 50, 40, 20, 10, 20000.0, 0.0, 0.0f);
    os_seeker_try_lock(STORE_AGM_65, 30);
    EXPECT_EQ(os_public.seeker.seeker_locked, 1);
    EXPECT_EQ(os_internal.seeker.seeker_target, 30);
}

// Full upward pointer travel over one 0.05 s update stops the elevation at 23 and shows the gimbal
// cross at the top, y 1.0.
TEST_F(seeker_fixture, SlewUpStopsAtTheLimitAndPutsTheCrossAtTheTop) {
    pilot_control.pointer_dy = 1.0f;
    world_tables.sim_dt = 0.05f;
    os_seeker_update();
    EXPECT_FLOAT_EQ(os_internal.seeker.elevation, 23.0f);
    EXPECT_EQ(os_public.seeker.gimbal_cross_on, 1);
    EXPECT_FLOAT_EQ(os_public.seeker.gimbal_cross_y, 1.0f);
}

// A target 10000 ft north moves at 400 ft/s with the given aspect cosine, and the expected range
// is factor × 67088.6. The pairs 0.9848/0.98482 and 0.2588/0.25882 sit either side of cos 10° and
// cos 75°, where the factor changes.
TEST(radar_detection, AspectFactors) {
    const struct {
        float aspect_cos;
        float factor;
    } cases[] = {{1.0f, 3.16f}, {0.9848f, 2.15f}, {0.98482f, 3.16f}, {-0.985f, 3.16f},
                 {0.0f, 5.67f}, {0.2588f, 5.67f},   {0.25882f, 2.15f}, {0.5f, 2.15f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.aspect_cos);
        // The target at 10000 ft north flying toward the ownship at the given aspect.
        const float rel[3] = {10000.0f, 0.0f, 0.0f};
        // s is the matching sine, so the velocity's magnitude is always 400.
        const float s = std::sqrt(1.0f - c.aspect_cos * c.aspect_cos);
        // The negative north part points the target back toward the ownship, which lies south of
        // it.
        const float v[3] = {-400.0f * c.aspect_cos, 400.0f * s, 0.0f};
        EXPECT_NEAR(os_radar_detection_range(rel, v, 2, 2, 0), c.factor * 67088.6f, 1.0f);
    }
    const float rel[3] = {10000.0f, 0.0f, 0.0f}, v[3] = {0.0f, 400.0f, 0.0f};
    // With the other arguments 0 and 3, the beam range grows by 1.6667 × 1.4; with 0 and 7 it
    // drops to zero.
    EXPECT_NEAR(os_radar_detection_range(rel, v, 0, 3, 0), 5.67f * 1.6667f * 67088.6f * 1.4f, 2.0f);
    EXPECT_EQ(os_radar_detection_range(rel, v, 0, 7, 0), 0.0f);
}

// In RWS at scale 10, a point 30380.5 ft ahead projects to y 0.5, so full scale is 60761 ft, ten
// nautical miles of 6076.1 ft.
TEST_F(sensor_fixture, ProjectionPutsPointsOffTheConeAtTheOrigin) {
    radar_on(1, RADAR_RWS);
    os_public.radar.range_scale = 10;
    float x, y;
    os_radar_project(30380.5f, 0.0f, &x, &y, 10);
    EXPECT_NEAR(y, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(x, 0.0f);
    // atan2(2000, 1000) is about 63.4 degrees, outside the cone, so the point goes to the origin;
    // the origin point itself also projects to (0, 0).
    os_radar_project(1000.0f, 2000.0f, &x, &y, 10);   // 63 degrees off the nose
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    os_radar_project(0.0f, 0.0f, &x, &y, 10);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    radar_on(2, RADAR_GM);
    // In ground map, x reaches 0.5 at 15190.25 ft east, half the distance that y needs to reach
    // 0.5.
    os_radar_project(30380.5f, 15190.25f, &x, &y, 10);
    EXPECT_NEAR(x, 0.5f, 1e-4f);
    EXPECT_NEAR(y, 0.5f, 1e-4f);
}

// Forty-one detected candidates are placed: slots 20 to 59 at 20100 to 24000 ft, and slot 60 at
// 20000 ft. The list stops at RADAR_CONTACTS_MAX, keeps the nearest (60) and drops the farthest
// (59).
TEST_F(sensor_fixture, TheFortyFirstNearerContactReplacesTheFarthest) {
    radar_on(2, RADAR_GM);
    os_public.radar.range_scale = 10;
    for (int i = 0; i < 41; ++i) {
        os_internal.radar.radar_detected[i] = 1;
        const int slot = 20 + i;
        place(slot, 60, 30, 20, 10, 20000.0 + (i == 40 ? 0.0 : 100.0 * (i + 1)), 0.0, 0.0f);
        os_internal.radar.radar_candidate_entity[i] = slot;
    }
    os_radar_ground_contacts();
    EXPECT_EQ(os_public.radar.contact_count, RADAR_CONTACTS_MAX);
    bool nearest_in = false, farthest_in = false;
    for (const auto& c : os_public.radar.contacts) {
        nearest_in |= c.entity == 60;
        farthest_in |= c.entity == 59;
    }
    EXPECT_TRUE(nearest_in);
    EXPECT_FALSE(farthest_in);
}

// Two contacts at y 0.5 and 0.505 both sit under a cursor at (0, 0.5), so designating picks 10, 11
// and then 10 again.
TEST_F(sensor_fixture, PicksAlternateBetweenTwoContactsUnderTheCursor) {
    radar_on(1, RADAR_RWS);
    contacts(2);
    os_public.radar.contacts[0].y = 0.5f;
    os_public.radar.contacts[1].y = 0.505f;
    os_public.radar.cursor_x = 0.0f;
    os_public.radar.cursor_y = 0.5f;
    request(OS_MSG_DESIGNATE);
    EXPECT_EQ(os_internal.selection.os_toi, 10);
    // The cursor is put back before each designation, since a designation can slave the cursor to
    // the picked contact.
    os_public.radar.cursor_x = 0.0f;
    os_public.radar.cursor_y = 0.5f;
    request(OS_MSG_DESIGNATE);
    EXPECT_EQ(os_internal.selection.os_toi, 11);
    os_public.radar.cursor_x = 0.0f;
    os_public.radar.cursor_y = 0.5f;
    request(OS_MSG_DESIGNATE);
    EXPECT_EQ(os_internal.selection.os_toi, 10);
}

// In RWS at scale 20, a cursor at 0.99 pushed up by 0.05 doubles the scale to 40 and lands at
// 0.75. At 80 the scale cannot double, so the cursor stops at 1.0.
TEST_F(sensor_fixture, CursorDraggedPastTheTopDoublesTheScale) {
    radar_on(1, RADAR_RWS);
    os_public.radar.range_scale = 20;
    os_public.radar.cursor_y = 0.99f;
    os_public.radar.scan_half_width = 1.0f;
    pilot_control.pointer_dy = 0.05f;
    os_radar_cursor_step();
    EXPECT_EQ(os_public.radar.range_scale, 40);
    EXPECT_FLOAT_EQ(os_public.radar.cursor_y, 0.75f);
    os_public.radar.range_scale = 80;
    os_public.radar.cursor_y = 0.99f;
    os_radar_cursor_step();
    EXPECT_EQ(os_public.radar.range_scale, 80);
    EXPECT_FLOAT_EQ(os_public.radar.cursor_y, 1.0f);
}

// Single-target track with no target falls back to TWS at level 0 or RWS at level 1. It sets the
// pending flag and records STT as the saved air mode; the next update clears the flag and marks
// the page valid.
TEST_F(sensor_fixture, SttLossFallsBackInTheNextFrame) {
    const struct {
        uint8_t level, fallback;
    } cases[] = {{0, RADAR_TWS}, {1, RADAR_RWS}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.level));
        settings_block.realism_options[REALISM_AVIONICS] = c.level;
        radar_on(1, RADAR_STT);
        os_internal.radar.radar_mode_change_pending = 0;
        os_internal.selection.os_toi = -1;
        os_radar_update();
        EXPECT_EQ(os_public.radar.radar_mode, c.fallback);
        EXPECT_EQ(os_internal.radar.radar_mode_change_pending, 1);
        EXPECT_EQ(os_internal.radar.radar_saved_aa_mode, RADAR_STT);
        os_radar_update();
        EXPECT_EQ(os_internal.radar.radar_mode_change_pending, 0);
        EXPECT_EQ(os_public.radar.page_valid, 1);
    }
}

// At RWS scale 5 only range-up is allowed, at 80 only range-down, and at 20 both. In ACM, 5 allows
// only up and 10 only down. The coverage top reads 80 kft in each case.
TEST_F(sensor_fixture, RangeFlagsAndCoverageLimits) {
    const struct {
        uint8_t mode;
        int32_t scale;
        uint8_t up, down;
    } cases[] = {{RADAR_RWS, 5, 1, 0}, {RADAR_RWS, 80, 0, 1}, {RADAR_RWS, 20, 1, 1}, {RADAR_ACM, 5, 1, 0}, {RADAR_ACM, 10, 0, 1}};
    for (const auto& c : cases) {
        radar_on(1, c.mode);
        os_internal.radar.radar_mode_change_pending = 0;
        os_public.radar.range_scale = c.scale;
        os_public.radar.cursor_mode = 1;
        os_internal.radar.radar_elevation_sine = 0.1f;
        os_internal.radar.radar_next_frame_time = 1e9f;
        f().altitude = 200000.0f;
        os_radar_update();
        EXPECT_EQ(os_public.radar.range_up_allowed, c.up) << int(c.mode) << " " << c.scale;
        EXPECT_EQ(os_public.radar.range_down_allowed, c.down) << int(c.mode) << " " << c.scale;
        EXPECT_EQ(os_public.radar.cover_top_kft, 80);
    }
}

// Fills every threat slot with the second argument rising from 10. A newcomer at 5 ranks below
// them all and is refused with -1. One at 100 takes the slot of the lowest-ranked threat (entity
// 20), ranks first, leaves the count full and sets rwr_new_launch.
TEST(rwr_ranking, SeventeenthThreatDisplacesTheLowestOrIsRejected) {
    os_internal.rwr = {};
    // Order entries start at -1 before any threat is added.
    for (auto& o : os_internal.rwr.rwr_order) o = -1;
    for (int i = 0; i < RWR_THREATS_MAX; ++i) EXPECT_EQ(os_rwr_add_threat(20 + i, 10 + i, 1000.0f, 0, 5, 1, 0), i);
    EXPECT_EQ(os_rwr_add_threat(50, 5, 1000.0f, 0, 5, 1, 0), -1);
    const int32_t lowest = os_internal.rwr.rwr_order[RWR_THREATS_MAX - 1];
    EXPECT_EQ(os_internal.rwr.threats[lowest].entity, 20);
    EXPECT_EQ(os_rwr_add_threat(51, 100, 1000.0f, 0, 5, 4, 0), lowest);
    EXPECT_EQ(os_internal.rwr.threats[os_internal.rwr.rwr_order[0]].entity, 51);
    EXPECT_EQ(os_internal.rwr.rwr_threat_count, RWR_THREATS_MAX);
    EXPECT_EQ(os_internal.rwr.rwr_new_launch, 1);
}

// With the identity body matrix, each outer sector spans 30 degrees centred on the nose, so 14
// degrees is sector 0 and 16 degrees is sector 1. Inner sectors span 45 degrees: 90 gives 2, 180
// gives 4 and -90 gives 6. Sight lines at up 0.6 or -0.99 fall outside both and give -1.
TEST(rwr_sectors, BoundariesAndElevationLimits) {
    const float body[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    const struct {
        float bearing_deg, up;
        int32_t outer, inner;
    } cases[] = {{0, 0, 0, 0},     {14, 0, 0, 0},     {16, 0, 1, 0},      {90, 0, 3, 2},
                 {-90, 0, 9, 6},   {180, 0, 6, 4},    {0, 0.6f, -1, -1},  {0, -0.99f, -1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bearing_deg);
        const float h = std::sqrt(1.0f - c.up * c.up);
        const float rel[3] = {h * std::cos(c.bearing_deg * 0.0174533f) * 1000.0f, h * std::sin(c.bearing_deg * 0.0174533f) * 1000.0f,
                              -c.up * 1000.0f};
        EXPECT_EQ(os_rwr_sector12(rel, 1000.0f, body), c.outer);
        EXPECT_EQ(os_rwr_sector8(rel, 1000.0f, body), c.inner);
    }
}

// A target behind shows the arrow, and x takes the side of the lateral offset. One ahead is not
// flagged and projects to x = 100/5000 × 1.3333 and y = -0.2719 × 1.3333. A distance of 0.5 gives
// no arrow and x at -1. Clamping pulls a point at y 3 to 1 and flags it, and pulls x 4 to 1.
TEST(target_view, ArrowAndClamp) {
    float x, y;
    uint8_t shown;
    os_target_view_arrow(0, -5000.0f, 100.0f, 0.0f, 3.1f, &x, &y, &shown);   // behind, a little right
    EXPECT_EQ(shown, 1);
    EXPECT_GT(x, 0.0f);
    os_target_view_arrow(0, -5000.0f, -100.0f, 0.0f, -3.1f, &x, &y, &shown);
    EXPECT_EQ(shown, 1);
    EXPECT_LT(x, 0.0f);
    os_target_view_arrow(1, 5000.0f, 100.0f, 0.0f, 0.02f, &x, &y, &shown);
    EXPECT_EQ(shown, 0);
    EXPECT_NEAR(x, 100.0f / 5000.0f * 1.3333f, 1e-5f);
    EXPECT_NEAR(y, -0.2719f * 1.3333f, 1e-5f);
    os_target_view_arrow(0, 0.5f, 0.0f, 0.0f, 0.0f, &x, &y, &shown);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(x, -1.0f);
    x = 0.0f;
    y = 3.0f;
    os_target_view_clamp(&x, &y, &shown);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(y, 1.0f);
    x = 4.0f;
    y = 0.0f;
    os_target_view_clamp(&x, &y, &shown);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, 0.0f);
}

}  // namespace
