// Cockpit instruments: the air-data helpers, the lamps of the displays, the horizontal
// situation indicator, the IFF lamp, the master caution, the engine and stall lamps and the
// message window's timeouts.
#include "avionics_fixture.h"

#include "view/vo.h"

namespace {

struct instruments : avionics_fixture {
    void TearDown() override {
        vo_mono_page = 0;
        avionics_fixture::TearDown();
    }
    // Writing sim_time before the update matters, because every timer checked below compares
    // against it, so each call acts as one frame at time t.
    void at(float t) {
        world_tables.sim_time = t;
        os_cockpit_update();
    }
};

// Each row is checked to within 0.2 kt. At Mach 1 and 60000 ft the row expects 1/0.005 = 200 kt,
// and Mach 0 gives 0 at 30000 ft.
TEST(air_data, IndicatedAirspeed) {
    const struct {
        float mach, altitude, knots;
    } cases[] = {
        {1.0f, 0.0f, 654.5f},     {1.0f, 10000.0f, 568.2f}, {1.0f, 5000.0f, 608.3f},
        {0.5f, 20000.0f, 236.4f}, {2.0f, 50000.0f, 500.0f}, {1.0f, 60000.0f, 1.0f / 0.005f},
        {0.0f, 30000.0f, 0.0f},
    };
    for (const auto& c : cases) EXPECT_NEAR(os_indicated_airspeed(c.mach, c.altitude), c.knots, 0.2f) << c.altitude;
    // Far below sea level the expected result is exactly 0, not a large or negative speed.
    EXPECT_FLOAT_EQ(os_indicated_airspeed(1.0f, -1.0e6f), 0.0f) << "far below the sea the divisor turns";
}

// The expected values are a−b brought back by whole turns: 10−350 = −340 comes out as 20, 710−0 as
// −10 and −400 as −40. At exactly half a turn the sign follows the inputs: −90−90 = −180 gives
// 180, while 45−(−135) = 180 gives −180.
TEST(air_data, WrapAngle) {
    const struct {
        float a, b, difference;
    } cases[] = {
        {10.0f, 350.0f, 20.0f}, {-90.0f, 90.0f, 180.0f}, {350.0f, 10.0f, -20.0f}, {0.0f, 0.0f, 0.0f},
        {-170.0f, 170.0f, 20.0f}, {710.0f, 0.0f, -10.0f}, {-400.0f, 0.0f, -40.0f}, {45.0f, -135.0f, -180.0f},
    };
    for (const auto& c : cases) EXPECT_FLOAT_EQ(os_wrap_angle(c.a, c.b), c.difference) << c.a << " " << c.b;
}

// Each row restarts airborne, sets the store kind, master class, sensor of interest and the pages
// of both MFDs and the monochrome monitor, then runs one update. The SOI mark lands as follows:
// SOI 0 with pages 3, 1, 1 marks the right MFD and the monitor; SOI 1 with a left page of 6 marks
// only the left; SOI 2 with pages 1, 6, 1 marks none.
TEST_F(instruments, MasterModeAndSensorLamps) {
    const struct {
        const char* name;
        uint8_t selected_kind, master_class, soi, left, right, mono;
        uint8_t mode_lamp, soi_left, soi_right, soi_mono;
    } cases[] = {
        {"nothing selected", 0, 1, 0, 1, 3, 0, 0, 1, 0, 0},
        {"air to air, radar on the right and the monitor", 1, 1, 0, 3, 1, 1, 1, 0, 1, 1},
        {"air to ground, the seeker's video on the left", 3, 2, 1, 6, 1, 1, 2, 1, 0, 0},
        {"the warning receiver as sensor", 11, 2, 2, 1, 6, 1, 2, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start_airborne();
        os_public.stores.selected_kind = c.selected_kind;
        os_wpn().os_master_class = c.master_class;
        os_internal.selection.os_soi = c.soi;
        os_public.os_mfd_left_page = c.left;
        os_public.os_mfd_right_page = c.right;
        vo_mono_page = c.mono;
        at(1.0f);
        const instrument_record& ins = os_public.instrument;
        EXPECT_EQ(ins.master_mode_lamp, c.mode_lamp);
        EXPECT_EQ(ins.soi_left_mfd, c.soi_left);
        EXPECT_EQ(ins.soi_right_mfd, c.soi_right);
        EXPECT_EQ(ins.soi_mono, c.soi_mono);
    }
}

TEST_F(instruments, HorizontalSituation) {
    own_file_desc own;
    // Waypoint 1 lies 10000 north of waypoint 0 at the same height, which is why the leg toward it
    // runs north.
    own.route = {{100.0f, 0.0, 0.0, -5000.0f}, {200.0f, 10000.0, 0.0, -5000.0f}};
    start_airborne(own);
    instrument_record& ins = os_public.instrument;
    nav_record& nav = os_public.nav;
    nav.nav_steering_valid = 1;
    nav.nav_active_waypoint = 1;   // its leg runs north
    nav.nav_steer_range = 1200;
    nav.nav_relative_bearing = -30;
    f().track_heading = 10.0f;
    os_internal.nav.steer_bearing = -15.0f;
    at(1.0f);
    // A steer range of 1200 is expected as 999. The bearing is the relative bearing plus the
    // track: −30 + 10 = −20, shown as 340.
    EXPECT_EQ(ins.hsi_on, 1);
    EXPECT_EQ(ins.hsi_range, 999);
    EXPECT_FLOAT_EQ(ins.hsi_bearing, 340.0f);
    // A steer bearing of −15 comes out as +10, so its sign is flipped and its size limited.
    EXPECT_FLOAT_EQ(ins.hsi_deviation, 10.0f) << "15 degrees held to 10";

    // The bearing refreshes every 2 s, or at once when a request asks.
    nav.nav_relative_bearing = 20;
    // The last refresh was at 1.0, so the next one falls due at 3.0. At 2.9 the old 340 stays; at
    // 3.0 the new relative bearing gives 20 + 10 = 30.
    at(2.9f);
    EXPECT_FLOAT_EQ(ins.hsi_bearing, 340.0f);
    at(3.0f);
    EXPECT_FLOAT_EQ(ins.hsi_bearing, 30.0f);
    nav.nav_relative_bearing = 25;
    // A next-refresh time in the past forces a refresh on the following update: 25 + 10 = 35, only
    // 0.1 s after the last.
    os_internal.cockpit.hsi_next_refresh = -1.0f;
    at(3.1f);
    EXPECT_FLOAT_EQ(ins.hsi_bearing, 35.0f);

    // Flying against the leg reverses the deviation's sign.
    os_internal.nav.steer_bearing = 5.5f;
    // With the track at 170, against the northbound leg, the steer bearing keeps its sign (5.5
    // shown as 5). At 80, with the leg, it is negated to −5.
    f().track_heading = 170.0f;
    at(3.2f);
    EXPECT_FLOAT_EQ(ins.hsi_deviation, 5.0f);
    f().track_heading = 80.0f;
    at(3.3f);
    EXPECT_FLOAT_EQ(ins.hsi_deviation, -5.0f);

    // Without steering the indicator keeps the last bearing and nothing else.
    nav.nav_steering_valid = 0;
    // The needles are lit by hand so the next update can be seen clearing them when steering is
    // invalid outside ILS mode.
    ins.ils_needles_on = 1;
    at(3.4f);
    EXPECT_EQ(ins.hsi_on, 0);
    EXPECT_EQ(ins.hsi_range, 0);
    EXPECT_FLOAT_EQ(ins.hsi_deviation, 0.0f);
    EXPECT_FLOAT_EQ(ins.hsi_bearing, 35.0f);
    EXPECT_EQ(ins.ils_needles_on, 0);
    // In ILS mode without steering the HUD's needles show.
    os_public.hud.hud_mode = 1;
    os_public.hud.ils_needles_on = 1;
    os_public.hud.localizer_needle = 0.25f;
    os_public.hud.glide_slope_needle = -0.5f;
    at(3.5f);
    EXPECT_EQ(ins.ils_needles_on, 1);
    EXPECT_FLOAT_EQ(ins.localizer_needle, 0.25f);
    EXPECT_FLOAT_EQ(ins.glide_slope_needle, -0.5f);
    os_public.hud.ils_needles_on = 0;
    at(3.6f);
    EXPECT_EQ(ins.ils_needles_on, 0);
    EXPECT_FLOAT_EQ(ins.localizer_needle, 0.0f);
    // The landing mode makes steering valid, and the needles show with the indicator's steering.
    nav.nav_steering_valid = 1;
    os_public.hud.ils_needles_on = 1;
    at(3.7f);
    EXPECT_EQ(ins.hsi_on, 1);
    EXPECT_EQ(ins.ils_needles_on, 1);
    EXPECT_FLOAT_EQ(ins.localizer_needle, 0.25f);
    EXPECT_FLOAT_EQ(ins.glide_slope_needle, -0.5f);
    // Out of the landing mode they go, steering or not.
    os_public.hud.hud_mode = 0;
    at(3.8f);
    EXPECT_EQ(ins.ils_needles_on, 0);
    EXPECT_FLOAT_EQ(ins.localizer_needle, 0.0f);
    EXPECT_FLOAT_EQ(ins.glide_slope_needle, 0.0f);
}

TEST_F(instruments, IffLampGoesOutAfterTwoSecondsOfRealTime) {
    // The lamp span is two seconds times the compression, so at compression 4 it stays lit through
    // 8 s of sim time and is out 0.05 s later.
    for (int32_t compression : {1, 4}) {
        SCOPED_TRACE(compression);
        start_airborne();
        world_tables.time_compression = compression;
        // Entity 3, on side 2, is made the target of interest so the IFF request has something to
        // question; this target is expected to light the foe lamp.
        world_tables.entity_side[3] = 2;
        os_internal.selection.os_toi = 3;
        world_tables.sim_time = 10.0f;
        request(OS_MSG_IFF);
        float span = 2.0f * static_cast<float>(compression);
        at(10.0f + span);
        EXPECT_EQ(os_public.instrument.iff_foe_lamp, 1);
        at(10.0f + span + 0.05f);
        EXPECT_EQ(os_public.instrument.iff_foe_lamp, 0);
    }
}

// The hold after the damage page is shown is 3 s times the compression in sim time. The first half
// never shows the page, so the lamp is still lit ten seconds later. The second half restarts and
// shows the page on the right MFD at 10.
TEST_F(instruments, MasterCautionLightsAndWaitsForTheDamagePage) {
    for (int32_t compression : {1, 2}) {
        SCOPED_TRACE(compression);
        start_airborne();
        world_tables.time_compression = compression;
        const instrument_record& ins = os_public.instrument;
        float hold = 3.0f * static_cast<float>(compression);
        os_public.damage.system[DMG_GUN] = 1;
        at(10.0f);
        EXPECT_EQ(ins.master_caution, 1);
        // The failure also starts the caution voice, seen in the voice state right after the first
        // update.
        EXPECT_EQ(os_internal.voice.speaking, VOICE_CAUTION) << "the caution voice was asked for";
        at(20.0f);
        EXPECT_EQ(ins.master_caution, 1) << "lit until the damage page is looked at";
        start_airborne();
        world_tables.time_compression = compression;
        os_public.damage.system[DMG_GUN] = 1;
        at(10.0f);
        os_public.os_mfd_right_page = 5;
        at(10.0f + hold - 0.05f);
        EXPECT_EQ(ins.master_caution, 1);
        at(10.0f + hold + 0.05f);
        EXPECT_EQ(ins.master_caution, 0);
        // A second failure lights it again.
        os_public.os_mfd_right_page = 3;
        os_public.damage.system[DMG_RDR] = 1;
        at(14.0f + hold);
        EXPECT_EQ(ins.master_caution, 1);
        // The monochrome monitor's damage page serves as well.
        vo_mono_page = 5;
        at(15.0f + 2.0f * hold);
        EXPECT_EQ(ins.master_caution, 0);
        // A repaired system is counted down without a light.
        os_public.damage.system[DMG_RDR] = 0;
        at(16.0f + 2.0f * hold);
        EXPECT_EQ(ins.master_caution, 0);
        EXPECT_EQ(os_internal.cockpit.caution_seen_count, 1);
        vo_mono_page = 0;
    }
}

// Each row runs one update at 6 s, after a failure row time of 5 s. Damaged (2) or burning (4)
// with fuel lights the lamp. Only the damaged engine at power 0.05 recovers, to state 0, and its
// row time becomes −1. The burning engine at the same power does not recover. With 0.5 of fuel, or
// when flamed out (1), the lamp stays dark.
TEST_F(instruments, EngineLampAndRecovery) {
    const struct {
        const char* name;
        uint8_t state;
        float fuel, power;
        uint8_t lamp, state_after;
        float row_after;
    } cases[] = {
        {"damaged and running", 2, 5000.0f, 0.5f, 1, 2, 5.0f},
        {"damaged, throttled back: recovers", 2, 5000.0f, 0.05f, 1, 0, -1.0f},
        {"burning", 4, 5000.0f, 0.05f, 1, 4, 5.0f},
        {"damaged without fuel", 2, 0.5f, 0.5f, 0, 2, 5.0f},
        {"flamed out", 1, 5000.0f, 0.0f, 0, 1, 5.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start_airborne();
        os_internal.engine.os_engine_state = c.state;
        os_internal.failures.failure_table[FAIL_ENG].failure_time = 5.0f;
        f().fuel = c.fuel;
        f().engine_power = c.power;
        at(6.0f);
        EXPECT_EQ(os_public.instrument.engine_out_lamp, c.lamp);
        EXPECT_EQ(os_internal.engine.os_engine_state, c.state_after);
        EXPECT_FLOAT_EQ(os_internal.failures.failure_table[FAIL_ENG].failure_time, c.row_after);
    }
}

TEST_F(instruments, StallCueAndLamp) {
    start_airborne();
    instrument_record& ins = os_public.instrument;
    // Nose high and slow: the limit is 2.222 kt a degree of pitch.
    f().pitch = 60.0f;
    f().mach = 0.2f;
    f().altitude = 10000.0f;
    at(1.0f);
    EXPECT_EQ(os_public.os_stall_warning, 1);
    EXPECT_EQ(ins.stall_lamp, 1);
    // The samples follow a flash that is lit from 1.0 and dark after 0.4 s, then lit again by 1.6
    // after the dark 0.1 s.
    at(1.3f);
    EXPECT_EQ(ins.stall_lamp, 1) << "lit 0.4 s";
    at(1.45f);
    EXPECT_EQ(ins.stall_lamp, 0);
    at(1.5f);
    EXPECT_EQ(ins.stall_lamp, 0) << "dark 0.1 s";
    at(1.6f);
    EXPECT_EQ(ins.stall_lamp, 1);
    f().pitch = 10.0f;
    at(1.7f);
    EXPECT_EQ(os_public.os_stall_warning, 0);
    EXPECT_EQ(ins.stall_lamp, 0);
    // On the ILS approach with the gear down, by the angle-of-attack reading.
    os_public.hud.hud_mode = 1;
    // The gear lamp is set by hand; together with hud_mode 1 it moves the warning to the
    // angle-of-attack reading, where 17 warns.
    ins.gear_down = 1;
    f().true_airspeed = 200.0f;
    f().alpha_shown = 17.0f;
    at(2.0f);
    EXPECT_EQ(os_public.os_stall_warning, 1);
    f().true_airspeed = 80.0f;   // the reading shows 0 below 85 ft/s
    at(2.1f);
    EXPECT_EQ(os_public.os_stall_warning, 0);
    // A deep stall holds the lamp lit without the flash, even though the reading itself no longer
    // warns.
    f().deep_stall = 1;
    at(2.2f);
    EXPECT_EQ(ins.stall_lamp, 1) << "steady in a deep stall";
}

// The time shown is a base in real seconds times the compression: 10 s for a page, and 5 s for a
// system message or the IFF page without a target. message_window_changed pulses for one update
// when the text appears and again when it is cleared.
TEST_F(instruments, WindowTimeoutsCountRealTime) {
    const struct {
        const char* name;
        int32_t compression;
        uint32_t code;
        float shown;
    } cases[] = {
        {"a page at compression 1", 1, OS_MSG_INS, 10.0f},
        {"a page at compression 4", 4, OS_MSG_INS, 40.0f},
        {"a system message", 1, OS_MSG_GEAR, 5.0f},
        {"a system message at compression 2", 2, OS_MSG_GEAR, 10.0f},
        {"the IFF page without a target", 1, OS_MSG_IFF, 5.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start_airborne();
        world_tables.time_compression = c.compression;
        f().wheels_in_contact = 3;   // the gear request is refused
        // Setting the time before the request stamps the text at 100, yet the timer only starts at
        // the following update.
        world_tables.sim_time = 100.0f;
        request(c.code);
        ASSERT_NE(line(0), "");
        at(100.0f);   // the first update after the writing starts the time
        EXPECT_EQ(os_public.instrument.message_window_changed, 1);
        at(100.05f);
        EXPECT_EQ(os_public.instrument.message_window_changed, 0);
        at(100.0f + c.shown - 0.05f);
        EXPECT_NE(line(0), "");
        at(100.0f + c.shown + 0.05f);
        EXPECT_EQ(line(0), "");
        EXPECT_EQ(line(2), "");
        EXPECT_EQ(os_public.instrument.message_window_changed, 1);
        // Clearing the window also resets the timeout kind to 0, so no later update clears it
        // again.
        EXPECT_EQ(os_internal.window.window_timeout_kind, 0);
        at(100.0f + c.shown + 0.1f);
        EXPECT_EQ(os_public.instrument.message_window_changed, 0);
    }
}

}  // namespace
