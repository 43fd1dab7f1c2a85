// The ownship's requests: refusals and their three lines, the fate gate, gear, brakes, engine,
// autopilot and ejection; the G effects; and the .own file's checks.
#include "fixture.h"

#include "ownship/systems.h"
#include "recorder.h"
#include "sim/save.h"

#include <cmath>

namespace {

// Records module calls and registers the ownship's init, restore, save, update and message entries
// in the module table, so posted requests reach os_handle_message and messages to other modules
// can be counted.
struct request_fixture : ownship_fixture {
    void SetUp() override {
        ownship_fixture::SetUp();
        install_recorders(true);
        te_module_table[MODULE_OS] = {"OS", os_init, os_restore, os_save, os_update, os_handle_message};
    }
    // Counts recorded message calls to one module with one code; calls of other kinds are skipped.
    int count(int module, uint32_t code) {
        int n = 0;
        for (const auto& c : module_calls())
            if (c.what == "message" && c.module == module && c.code == code) ++n;
        return n;
    }
    // Posts the code for immediate delivery and dispatches at the current sim time before the test
    // reads any state.
    void request(uint32_t code) {
        msg_post(MODULE_OS, code, MSG_NOW, nullptr, 0);
        msg_dispatch(world_tables.sim_time);
    }
    std::string line(int i) { return os_public.instrument.message_window[i]; }
};

}  // namespace

// Each row makes one request refused and gives the exact padded text of all three lines. Every
// refusal must also beep once, mark the window changed, set timeout kind 2 and leave the gear
// handle, speed brake switch and autopilot as they were.
TEST_F(request_fixture, RefusalsShowTheirThreeLinesAndBeep) {
    const struct {
        const char* name;
        std::function<void(request_fixture&)> arrange;
        uint32_t code;
        const char *line1, *line2, *line3;
    } cases[] = {
        {"gear with weight on wheels", [](request_fixture& t) { t.f().wheels_in_contact = 3; }, OS_MSG_GEAR,
         "    LGR SYS MSG:   ", " WT ON WHEELS LOCK ", "  > REQ DENIED <   "},
        {"gear on the ground with a failed gear still says weight on wheels",
         [](request_fixture& t) {
             // Ground contact comes first: with a wheel in contact and the gear failed, the line
             // still reads WT ON WHEELS LOCK.
             t.f().wheels_in_contact = 1;
             os_public.damage.system[DMG_LGR] = 1;
         },
         OS_MSG_GEAR, "    LGR SYS MSG:   ", " WT ON WHEELS LOCK ", "  > REQ DENIED <   "},
        {"gear failed in the air", [](request_fixture&) { os_public.damage.system[DMG_LGR] = 1; }, OS_MSG_GEAR,
         "    LGR SYS MSG:   ", "  DAMAGE LOCK-OUT  ", "  > REQ DENIED <   "},
        {"speed brake failed", [](request_fixture&) { os_public.damage.system[DMG_SPB] = 1; }, OS_MSG_SPEED_BRAKE,
         "    SPB SYS MSG:   ", "  DAMAGE LOCK-OUT  ", "  > REQ DENIED <   "},
        {"speed brake in with it out and failed",
         [](request_fixture& t) {
             t.f().speed_brake_switch = 1;
             os_public.damage.system[DMG_SPB] = 1;
         },
         OS_MSG_SPEED_BRAKE_IN, "    SPB SYS MSG:   ", "  DAMAGE LOCK-OUT  ", "  > REQ DENIED <   "},
        {"restart with the throttle open", [](request_fixture&) { pilot_control.throttle = 1.25f; },
         OS_MSG_ENGINE_RESTART, "    ENG SYS MSG:   ", "  RESTART LOCK-OUT ", "   > REQ DENIED <  "},
        {"restart of a failed engine", [](request_fixture&) { os_internal.engine.os_engine_state = 3; },
         OS_MSG_ENGINE_RESTART, "    ENG SYS MSG:   ", "  RESTART LOCK-OUT ", "   > REQ DENIED <  "},
        {"autopilot on the ground", [](request_fixture& t) { t.f().airborne = 0; }, OS_MSG_AUTOPILOT,
         "    AP SYS MSG:    ", " WT ON WHEELS LOCK ", "  > REQ DENIED <   "},
        {"autopilot in a deep stall with the autopilot failed",
         [](request_fixture& t) {
             // Deep stall is reported ahead of the autopilot damage when both hold.
             t.f().deep_stall = 1;
             os_public.damage.system[DMG_AP] = 1;
         },
         OS_MSG_AUTOPILOT, "    AP SYS MSG:    ", "  DEEP STALL LOCK  ", "  > REQ DENIED <   "},
        {"autopilot failed", [](request_fixture&) { os_public.damage.system[DMG_AP] = 1; }, OS_MSG_AUTOPILOT,
         "    AP SYS MSG:    ", "  DAMAGE LOCK-OUT  ", "  > REQ DENIED <   "},
        {"autopilot with the flight controls failed", [](request_fixture&) { os_public.damage.system[DMG_FCS] = 1; },
         OS_MSG_AUTOPILOT, "    AP SYS MSG:    ", " FCS DMG LOCK-OUT  ", "  > REQ DENIED <   "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        own_file_desc own;
        start(own);
        // The same throttle and engine power let the restart succeed in the engine test, so the
        // restart rows are refused only by what they change.
        pilot_control.throttle = 1.0f;
        f().engine_power = 0.3f;
        // Cleared after start, so the beep count covers only this request.
        module_calls().clear();
        c.arrange(*this);
        // Snapshot taken after arrange, so a row that sets the switch itself still expects no
        // change from the refusal.
        uint8_t gear = f().gear_handle_down, brake = f().speed_brake_switch, ap = os_public.instrument.autopilot_on;
        request(c.code);
        EXPECT_EQ(line(0), c.line1);
        EXPECT_EQ(line(1), c.line2);
        EXPECT_EQ(line(2), c.line3);
        EXPECT_EQ(count(MODULE_AO, AO_MSG_REFUSAL_BEEP), 1);
        EXPECT_EQ(os_public.instrument.message_window_changed, 1);
        EXPECT_EQ(os_internal.window.window_timeout_kind, 2);
        EXPECT_EQ(f().gear_handle_down, gear);
        EXPECT_EQ(f().speed_brake_switch, brake);
        EXPECT_EQ(os_public.instrument.autopilot_on, ap);
    }
}

// The lines stay until 5 s after the first timer update that follows the refusal: that update ran
// at 10, so they still show at 14.9 and are gone at 15.1.
TEST_F(request_fixture, RefusalClearsFiveSecondsLater) {
    own_file_desc own;
    start(own);
    f().wheels_in_contact = 3;
    request(OS_MSG_GEAR);
    f().wheels_in_contact = 0;
    world_tables.sim_time = 10.0f;
    os_message_window_timer();   // first update: the expiry is set
    world_tables.sim_time = 14.9f;
    os_message_window_timer();
    EXPECT_EQ(line(1), " WT ON WHEELS LOCK ");
    world_tables.sim_time = 15.1f;
    os_message_window_timer();
    EXPECT_EQ(line(0), "");
    EXPECT_EQ(line(1), "");
}

// The handle reads 1 after the press at 20 and 0 after the press at 21. The expected transit end,
// 22.5, is 1.5 s after the second press, and each press posts one AO_MSG_GEAR.
TEST_F(request_fixture, GearKeyTwiceOneSecondApart) {
    own_file_desc own;
    start(own);
    world_tables.sim_time = 20.0f;
    request(OS_MSG_GEAR);
    EXPECT_EQ(f().gear_handle_down, 1);
    world_tables.sim_time = 21.0f;
    request(OS_MSG_GEAR);
    EXPECT_EQ(f().gear_handle_down, 0);
    EXPECT_FLOAT_EQ(f().gear_transit_end, 22.5f);
    EXPECT_EQ(count(MODULE_AO, AO_MSG_GEAR), 2);
    // The indicator follows the lever once the travel has ended.
    os_public.instrument.gear_down = 1;
    world_tables.sim_time = 22.6f;
    os_cockpit_update();
    EXPECT_EQ(os_public.instrument.gear_down, 0);
}

// On the ground the speed brake keys drive the wheel brakes instead of the switch, with no speed
// brake sound or beep; with the gear indicator up, the key leaves the wheel brakes off.
TEST_F(request_fixture, BrakesOnTheGroundAreSilent) {
    own_file_desc own;
    own.airborne = 0;
    start(own);
    request(OS_MSG_SPEED_BRAKE);
    EXPECT_EQ(f().wheel_brakes, 1);
    EXPECT_EQ(f().speed_brake_switch, 0);
    request(OS_MSG_SPEED_BRAKE_IN);
    EXPECT_EQ(f().wheel_brakes, 0);
    EXPECT_EQ(count(MODULE_AO, AO_MSG_SPEED_BRAKE), 0);
    EXPECT_EQ(count(MODULE_AO, AO_MSG_REFUSAL_BEEP), 0);
    os_public.instrument.gear_down = 0;   // after a belly landing
    request(OS_MSG_SPEED_BRAKE);
    EXPECT_EQ(f().wheel_brakes, 0);
}

// An in request with the brake already in is ignored even with the brake damaged: no beep and no
// text. After repair, an out request sets the switch and posts one AO_MSG_SPEED_BRAKE.
TEST_F(request_fixture, SpeedBrakeAlreadyInDoesNothing) {
    own_file_desc own;
    start(own);
    os_public.damage.system[DMG_SPB] = 1;
    request(OS_MSG_SPEED_BRAKE_IN);
    EXPECT_EQ(count(MODULE_AO, AO_MSG_REFUSAL_BEEP), 0);
    EXPECT_EQ(line(0), "");
    os_public.damage.system[DMG_SPB] = 0;
    request(OS_MSG_SPEED_BRAKE_OUT);
    EXPECT_EQ(f().speed_brake_switch, 1);
    EXPECT_EQ(count(MODULE_AO, AO_MSG_SPEED_BRAKE), 1);
}

// Cutoff sets the cutoff flag. A restart then clears the engine state and the flag, cancels the
// pending engine failure by setting its time to -1, and posts one restart message.
TEST_F(request_fixture, EngineRestartAndCutoff) {
    own_file_desc own;
    start(own);
    pilot_control.throttle = 1.0f;
    f().engine_power = 0.3f;
    os_internal.engine.os_engine_state = 1;
    os_internal.failures.failure_table[FAIL_ENG].failure_time = 12.0f;
    request(OS_MSG_ENGINE_CUTOFF);
    EXPECT_EQ(os_internal.engine.os_engine_cutoff, 1);
    request(OS_MSG_ENGINE_RESTART);
    EXPECT_EQ(os_internal.engine.os_engine_state, 0);
    EXPECT_EQ(os_internal.engine.os_engine_cutoff, 0);
    EXPECT_FLOAT_EQ(os_internal.failures.failure_table[FAIL_ENG].failure_time, -1.0f);
    EXPECT_EQ(count(MODULE_AO, AO_MSG_ENGINE_RESTART), 1);
}

// Rows vary height, roll, sink rate and q to choose the fate. Each ejection, whatever the fate,
// sets entity state 2, posts one eject, one evaluate and one end reason, and copies the eject view
// from slot 0.
TEST_F(request_fixture, EjectionEnvelopeAndOutcome) {
    const struct {
        const char* name;
        float height, roll, vel_down, q;
        uint8_t fate;
    } cases[] = {
        {"wings level at 50 ft sinking slowly", 50.0f, 0.0f, 10.0f, 300.0f, OS_FATE_SURVIVED},
        {"inverted at 200 ft", 200.0f, 180.0f, 0.0f, 300.0f, OS_FATE_LOST},
        {"at 1300 lbf/ft2", 20000.0f, 0.0f, 0.0f, 1300.0f, OS_FATE_LOST},
        {"climbing low", 5.0f, 0.0f, -50.0f, 300.0f, OS_FATE_SURVIVED},
        {"sinking fast at 700 ft", 700.0f, 0.0f, 600.0f, 300.0f, OS_FATE_LOST},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        own_file_desc own;
        start(own);
        module_calls().clear();
        os_public.os_height_above_ground = c.height;
        f().roll = c.roll;
        f().vel_down = c.vel_down;
        // The row's q is multiplied by 300 before it is stored in qs, so the 1300 row writes
        // 390000.
        f().qs = c.q * 300.0f;
        // A distinctive value, so the eject view's heading is seen to copy slot 0's first attitude
        // entry.
        world_tables.entity_attitude[0][0] = 1.25f;
        request(OS_MSG_EJECT);
        EXPECT_EQ(os_public.os_fate, c.fate);
        EXPECT_EQ(world_tables.entity_state[0], 2);
        EXPECT_EQ(count(MODULE_AO, AO_MSG_EJECT), 1);
        EXPECT_EQ(count(MODULE_SKP, SKP_MSG_EVALUATE), 1);
        ASSERT_EQ(count(MODULE_TE, TE_MSG_END_REASON), 1);
        EXPECT_FLOAT_EQ(os_public.os_eject_view.heading, 1.25f);
        double eject_north = os_public.os_eject_view.north, slot_north = world_tables.entity_position[0].north;
        EXPECT_DOUBLE_EQ(eject_north, slot_north);
        // After the ejection every request is ignored.
        module_calls().clear();
        request(OS_MSG_GEAR);
        request(OS_MSG_EJECT);
        // Not a single module call is recorded, so after ejecting the ownship handles no request,
        // not even a second ejection.
        EXPECT_TRUE(module_calls().empty());
        EXPECT_EQ(f().gear_handle_down, 0);
    }
}

// Calls the handler directly with codes from 0 to 0xFFFFFFFF and a null payload; both blocks must
// compare byte for byte equal to their copies.
TEST_F(request_fixture, UnknownCodesChangeNothing) {
    own_file_desc own;
    start(own);
    ownship_public_block before = os_public;
    ownship_internal_block inside = os_internal;
    for (uint32_t code : {0u, 13u, 25u, 99u, 221u, 0xFFFFFFFFu}) os_handle_message(code, nullptr);
    EXPECT_EQ(std::memcmp(&before, &os_public, sizeof before), 0);
    EXPECT_EQ(std::memcmp(&inside, &os_internal, sizeof inside), 0);
}

// Each row steps at 0.01 s a frame. For example, 9 g takes the dose from 0 to 70 in 14 s, 5 per
// second, and to 100 at 20 s, where the screen reaches 100. At -3.5 g the dose reaches -30 in 2 s,
// and 1 g brings 50 down to 15 in 5 s.
TEST_F(request_fixture, GEffects) {
    const struct {
        const char* name;
        float load, altitude, dose, seconds;
        bool oxygen_failed;
        float dose_after;
        int screen;
    } cases[] = {
        {"9 g for 14 s", 9.0f, 1000.0f, 0.0f, 14.0f, false, 70.0f, 0},
        {"9 g for 20 s", 9.0f, 1000.0f, 0.0f, 20.0f, false, 100.0f, 100},
        {"6 g holds the dose", 6.0f, 1000.0f, 50.0f, 5.0f, false, 50.0f, 0},
        {"-3.5 g for 2 s", -3.5f, 1000.0f, 0.0f, 2.0f, false, -30.0f, 0},
        {"1 g recovers", 1.0f, 1000.0f, 50.0f, 5.0f, false, 15.0f, 0},
        {"hypoxia above 18500 ft", 1.0f, 20000.0f, 0.0f, 10.0f, true, 30.0f, 0},
        {"a dose of 100.5", 6.0f, 1000.0f, 100.5f, 0.0f, false, 100.5f, 100},
        {"red-out", 6.0f, 1000.0f, -85.0f, 0.0f, false, -85.0f, -50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        own_file_desc own;
        start(own);
        f().g_dose = c.dose;
        f().load_factor = c.load;
        f().altitude = c.altitude;
        f().frame_time = 0.01f;
        os_public.damage.system[DMG_OXG] = c.oxygen_failed;
        // A rounded frame count: 14 s gives 1400 frames, and the 0 s rows run no loop frames.
        int frames = static_cast<int>(c.seconds * 100.0f + 0.5f);
        // One update runs before the dose is reset to the row's value, so whatever that first call
        // does to the dose does not count.
        os_g_effects_update();
        f().g_dose = c.dose;
        for (int i = 0; i < frames; ++i) os_g_effects_update();
        // Rows with no duration still need one update, so the screen level is computed from the
        // given dose: 100.5 gives 100 and -85 gives -50.
        if (frames == 0) os_g_effects_update();
        EXPECT_NEAR(f().g_dose, c.dose_after, 0.05f);
        EXPECT_EQ(os_public.os_g_screen_level, c.screen);
    }
}

// With the G effects option at 0, a 0.05 s flight clears a dose of 120 to 0 and keeps the screen
// level at 0.
TEST_F(request_fixture, GEffectsOptionOffHoldsTheScreenClear) {
    own_file_desc own;
    start(own);
    f().g_dose = 120.0f;
    settings_block.realism_options[REALISM_G_EFFECTS] = 0;
    fly(0.05f);
    EXPECT_EQ(os_public.os_g_screen_level, 0);
    EXPECT_FLOAT_EQ(f().g_dose, 0.0f);
}

// The file is loaded while the settings carry a changed loadout. The loadout block replaces the
// file's stations, a count of 0 leaves a station empty, and a gun count of 0 leaves the M61A1 not
// carried.
TEST_F(request_fixture, OwnFileRouteObjectivesAndLoadout) {
    own_file_desc own;
    own.route = {{100.0f, 0.0, 0.0, -5000.0f}, {200.0f, 0.0, 10000.0, -6000.0f}};
    own.priority = {12, 13};
    own.protect = {4};
    own.must_land = 1;
    own.gun = 0;
    own.stations[2] = {STORE_MK_82, 4};
    settings_block.loadout_changed = 1;
    settings_block.loadout_block[0] = {STORE_AIM_9, 0};
    settings_block.loadout_block[1] = {STORE_AIM_120, 2};
    start(own);
    const nav_record& nav = os_public.nav;
    ASSERT_EQ(nav.nav_waypoint_count, 2);
    EXPECT_EQ(nav.nav_waypoints[0].leg_bearing, 270);
    EXPECT_EQ(nav.nav_waypoints[1].leg_bearing, 90);
    EXPECT_FLOAT_EQ(nav.nav_waypoints[1].down, -6000.0f);
    EXPECT_EQ(os_public.os_objective_lists[0].count, 2);
    EXPECT_EQ(os_public.os_objective_lists[0].entity[1], 13);
    EXPECT_EQ(os_public.os_objective_lists[1].entity[0], 4);
    // The protect list has one entry, so the slot after it reads -1.
    EXPECT_EQ(os_public.os_objective_lists[1].entity[1], -1);
    EXPECT_EQ(os_public.os_must_land, 1);
    EXPECT_FLOAT_EQ(os_public.os_hull_threshold, 0.3f);
    EXPECT_FLOAT_EQ(os_public.os_min_flight_time, 600.0f);
    EXPECT_EQ(os_public.stores.stations[0].type, 0);   // AIM_9 with count 0: empty
    EXPECT_EQ(os_public.stores.stations[1].type, STORE_AIM_120);
    EXPECT_EQ(os_public.stores.stations[2].type, 0);   // the file's stations are dropped
    EXPECT_EQ(os_internal.selection.type_carried[STORE_M61A1], 0);
}

// Each row spoils one field or cuts 10 bytes off the serialized file; os_init must throw
// fatal_error with the exact message, and returning normally counts as a failure.
TEST_F(request_fixture, BadOwnFilesEndWithTheModulesMessage) {
    const struct {
        const char* name;
        std::function<void(own_file_desc&)> spoil;
        size_t cut;
    } cases[] = {
        {"eleven waypoints", [](own_file_desc& o) { o.route.assign(11, {0.0f, 0.0, 0.0, 0.0f}); }, 0},
        {"store type 14", [](own_file_desc& o) { o.stations[3] = {14, 1}; }, 0},
        {"an entity slot beyond the world", [](own_file_desc& o) { o.priority = {171}; }, 0},
        {"a model id beyond the table", [](own_file_desc& o) { o.vm_id = 500; }, 0},
        {"negative gun rounds", [](own_file_desc& o) { o.gun = -1; }, 0},
        {"a negative start speed", [](own_file_desc& o) { o.speed = -1.0f; }, 0},
        {"a start altitude beyond any flight", [](own_file_desc& o) { o.altitude = 2.0e6f; }, 0},
        {"a start position beyond any theater", [](own_file_desc& o) { o.east = -2.0e9; }, 0},
        {"station counts whose sum overflows", [](own_file_desc& o) { o.stations[0] = o.stations[1] = {STORE_AIM_9, INT32_MAX / 2 + 1}; }, 0},
        {"cut short", [](own_file_desc&) {}, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        own_file_desc own;
        c.spoil(own);
        std::string bytes = own_file_bytes(own);
        // Only the last row is cut; the others write the whole serialized file.
        if (c.cut) bytes.resize(bytes.size() - c.cut);
        write_file(dir.file("test.own"), bytes);
        try {
            os_init();
            ADD_FAILURE() << "accepted";
        } catch (const fatal_error& e) {
            EXPECT_EQ(e.message, "FILE IO ERROR [OS]. Bad ownship mission file, test.own");
        }
    }
    // With the file removed, the message changes to Could not open, still naming test.own.
    std::remove(dir.file("test.own").c_str());
    try {
        os_init();
        ADD_FAILURE() << "accepted";
    } catch (const fatal_error& e) {
        EXPECT_EQ(e.message, "FILE IO ERROR [OS]. Could not open ownship mission file, test.own");
    }
    // The main mission name carries a cd: prefix, and the expected message names the file without
    // it.
    std::strcpy(settings_block.main_mission_file_name, "cd:none.mis");
    try {
        os_init();
        ADD_FAILURE() << "accepted";
    } catch (const fatal_error& e) {
        EXPECT_EQ(e.message, "FILE IO ERROR [OS]. Could not open main mission file, none.mis");
    }
}

// Restores with no save file must throw with their module's name. A save holding only the pilot
// input section leaves os_internal unchanged on restore. A save with both sections restores both
// blocks and the throttle.
TEST_F(request_fixture, SaveSectionFaultsAndAMissingSection) {
    own_file_desc own;
    start(own);
    pio_init();
    // No save file to read: the restore ends with the module's message.
    const struct {
        const char* name;
        void (*entry)();
        const char* message;
    } faults[] = {
        {"ownship restore", os_restore, "FILE IO ERROR [OS]. Could not open mission restore file, save0001.sav"},
        {"pilot input restore", pio_restore,
         "FILE IO ERROR [PIO]. Could not open mission restore file, save0001.sav"},
    };
    for (const auto& c : faults) {
        SCOPED_TRACE(c.name);
        try {
            c.entry();
            ADD_FAILURE() << "accepted";
        } catch (const fatal_error& e) {
            EXPECT_EQ(e.message, c.message);
        }
    }
    // A save without the ownship's section leaves both blocks as the mission start set them.
    save_file_begin();
    pio_save();
    save_file_commit();
    // Throttle 2 and a second of flight move os_internal away from the start; the snapshot is what
    // a restore without the ownship section must leave.
    pilot_control.throttle = 2.0f;
    fly(1.0f);
    ownship_internal_block flown = os_internal;
    os_restore();
    EXPECT_EQ(std::memcmp(&flown, &os_internal, sizeof flown), 0);
    // The section reads back whole, with the pilot input's section before it.
    save_file_begin();
    pio_save();
    os_save();
    save_file_commit();
    ownship_public_block published = os_public;
    fly(1.0f);
    pio_restore();
    os_restore();
    EXPECT_EQ(std::memcmp(&flown, &os_internal, sizeof flown), 0);
    EXPECT_EQ(std::memcmp(&published, &os_public, sizeof published), 0);
    EXPECT_FLOAT_EQ(pilot_control.throttle, 2.0f);
}
