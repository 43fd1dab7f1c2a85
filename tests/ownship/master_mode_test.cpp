// The master-mode class, weapon and radar power requests and the combat overrides, as tables
// of loadouts and key sequences; and stores management: station order, the weapon cycles,
// store codes, release envelopes and the bomb release window.
#include "fixture.h"

#include "ownship/os_sensors.h"
#include "ownship/os_weapons.h"
#include "ownship/systems.h"
#include "payload_recorder.h"

#include <cmath>
#include <functional>

namespace {

// Recorders are installed on MODULE_OS so that payload_log and messages_to can read what the tests
// cause to be posted.
struct master_fixture : ownship_fixture {
    void SetUp() override {
        ownship_fixture::SetUp();
        install_payload_recorders({MODULE_OS});
    }
    // Every key as the pilot input posts it, then the avionics' refresh of the selected kind.
    void keys(std::initializer_list<uint32_t> codes) {
        for (uint32_t code : codes) {
            // Each key is dispatched at once at the current sim time and then refreshes the
            // selected kind, so the next key in the list sees the state the previous one left.
            msg_post(MODULE_OS, code, MSG_NOW, nullptr, 0);
            msg_dispatch(world_tables.sim_time);
            os_selected_store_kind();
        }
    }
    // AIM_9 on the wing tips, AIM_120 next to them, MK_82 pairs inboard, the gun loaded.
    own_file_desc mixed_loadout() {
        // Stations 2, 4 and 6 stay empty and the gun is not on any station. The MK_82 stations
        // carry two rounds each.
        own_file_desc own;
        own.stations[0] = {STORE_AIM_9, 1};
        own.stations[8] = {STORE_AIM_9, 1};
        own.stations[1] = {STORE_AIM_120, 1};
        own.stations[7] = {STORE_AIM_120, 1};
        own.stations[3] = {STORE_MK_82, 2};
        own.stations[5] = {STORE_MK_82, 2};
        return own;
    }
    radar_record& radar() { return os_public.radar; }
    // The air-to-air choice and the override as given, then the ACM set-up.
    void acm_setup_after(uint8_t aa_type, int32_t aa_slot, uint8_t override_state) {
        os_wpn().aa_weapon_type = aa_type;
        os_wpn().aa_weapon_slot = aa_slot;
        os_wpn().override_state = override_state;
        // The set-up is entered with radar class 1 and mode ACM already set.
        os_internal.radar.radar_class = 1;
        radar().radar_mode = RADAR_ACM;
        os_radar_mode_setup();
    }
};

// The fields the table checks after each key sequence. A station or target of −1 means none. The
// store is compared with the HUD's store name.
struct expected_selection {
    uint8_t radar_class;
    uint8_t mode;
    int32_t scale;
    int32_t station;
    uint8_t store;
    uint8_t hud_mode;
    int32_t toi;
    uint8_t override_state;
};

// Each row starts from the mixed loadout at the row's avionics realism, runs its keys and compares
// the full selection. In the names, "key 3" and "key 4" are OS_MSG_AA_WEAPON_NEXT and
// OS_MSG_AG_WEAPON_NEXT.
TEST_F(master_fixture, KeySequencesSetClassModeScaleAndWeapon) {
    const struct {
        const char* name;
        uint8_t avionics;
        std::function<void(master_fixture&)> run;
        expected_selection want;
    } cases[] = {
        {"first power-on with AIM_9 selected", 0, [](master_fixture& t) { t.keys({OS_MSG_AA_WEAPON_NEXT, OS_MSG_RADAR_POWER}); },
         {1, RADAR_TWS, 40, 0, STORE_AIM_9, 2, -1, 0}},
        {"first power-on with AIM_9 selected, avionics 1", 1,
         [](master_fixture& t) { t.keys({OS_MSG_AA_WEAPON_NEXT, OS_MSG_RADAR_POWER}); }, {1, RADAR_RWS, 40, 0, STORE_AIM_9, 2, -1, 0}},
        {"first power-on with MK_82 selected", 0, [](master_fixture& t) { t.keys({OS_MSG_AG_WEAPON_NEXT, OS_MSG_RADAR_POWER}); },
         {2, RADAR_GM, 40, 3, STORE_MK_82, 5, -1, 0}},
        {"first power-on with nothing selected", 0, [](master_fixture& t) { t.keys({OS_MSG_RADAR_POWER}); },
         {1, RADAR_TWS, 40, -1, 0, 0, -1, 0}},
        {"TWS, off, key 4, on: the changed class wins with the blank scale", 0,
         [](master_fixture& t) {
             t.keys({OS_MSG_AA_WEAPON_NEXT, OS_MSG_RADAR_POWER});
             t.radar().range_scale = 20;
             // The radar is switched off in TWS at 20, the ground weapon is picked while it is
             // off, and power-on then comes up in GM at 40 rather than restoring 20.
             t.keys({OS_MSG_RADAR_POWER, OS_MSG_AG_WEAPON_NEXT, OS_MSG_RADAR_POWER});
         },
         {2, RADAR_GM, 40, 3, STORE_MK_82, 5, -1, 0}},
        {"TWS at 20, off and on again: the mode and scale come back", 0,
         [](master_fixture& t) {
             t.keys({OS_MSG_AA_WEAPON_NEXT, OS_MSG_RADAR_POWER});
             t.radar().range_scale = 20;
             // With no class change in between, power off and on brings back TWS with the scale of
             // 20.
             t.keys({OS_MSG_RADAR_POWER, OS_MSG_RADAR_POWER});
         },
         {1, RADAR_TWS, 20, 0, STORE_AIM_9, 2, -1, 0}},
        {"RWS, key 4: the ground class in GM at the same scale", 1,
         [](master_fixture& t) { t.keys({OS_MSG_AA_WEAPON_NEXT, OS_MSG_RADAR_POWER, OS_MSG_AG_WEAPON_NEXT}); },
         {2, RADAR_GM, 40, -1, 0, 0, -1, 0}},
        {"RWS, key 4 twice: the second press picks the weapon", 1,
         [](master_fixture& t) {
             // At avionics 1 the first AG press only changes the class, leaving station −1 as the
             // row above shows. The second press selects the MK_82 on station 3.
             t.keys({OS_MSG_AA_WEAPON_NEXT, OS_MSG_RADAR_POWER, OS_MSG_AG_WEAPON_NEXT, OS_MSG_AG_WEAPON_NEXT});
         },
         {2, RADAR_GM, 40, 3, STORE_MK_82, 5, -1, 0}},
        {"RWS, key 4, key 3: back to RWS", 1,
         [](master_fixture& t) {
             t.keys({OS_MSG_AA_WEAPON_NEXT, OS_MSG_RADAR_POWER, OS_MSG_AG_WEAPON_NEXT, OS_MSG_AA_WEAPON_NEXT});
         },
         {1, RADAR_RWS, 40, 0, STORE_AIM_9, 2, -1, 0}},
        {"a second key 3 steps the weapon", 1,
         [](master_fixture& t) { t.keys({OS_MSG_AA_WEAPON_NEXT, OS_MSG_RADAR_POWER, OS_MSG_AA_WEAPON_NEXT}); },
         {1, RADAR_RWS, 40, 1, STORE_AIM_120, 3, -1, 0}},
        {"back to a saved ACM at 20: the scale is held to 10", 0,
         [](master_fixture& t) {
             t.keys({OS_MSG_AA_WEAPON_NEXT, OS_MSG_RADAR_POWER});
             // ACM at 20 is saved by leaving for the ground class; returning with the AA key
             // restores ACM, but the expected scale is 10.
             t.radar().radar_mode = RADAR_ACM;
             t.radar().range_scale = 20;
             t.keys({OS_MSG_AG_WEAPON_NEXT, OS_MSG_AA_WEAPON_NEXT});
         },
         {1, RADAR_ACM, 10, 0, STORE_AIM_9, 2, -1, 0}},
        {"dogfight from GM with a target", 0,
         [](master_fixture& t) {
             t.keys({OS_MSG_AG_WEAPON_NEXT, OS_MSG_RADAR_POWER});
             // The dogfight override clears the target (toi −1), selects the AIM_9 and records
             // state 3.
             os_internal.selection.os_toi = 45;
             t.keys({OS_MSG_DOGFIGHT});
         },
         {1, RADAR_ACM, 10, 0, STORE_AIM_9, 2, -1, 3}},
        {"dogfight from GM with a target, cancelled", 0,
         [](master_fixture& t) {
             t.keys({OS_MSG_AG_WEAPON_NEXT, OS_MSG_RADAR_POWER});
             t.radar().range_scale = 20;
             os_internal.selection.os_toi = 45;
             // Cancelling with the master-mode key returns to GM at the scale of 20 with the
             // MK_82, and the state becomes 1.
             t.keys({OS_MSG_DOGFIGHT, OS_MSG_MASTER_MODE});
         },
         {2, RADAR_GM, 20, 3, STORE_MK_82, 5, -1, 1}},
        {"missile override from TWS keeps the target", 0,
         [](master_fixture& t) {
             t.keys({OS_MSG_AA_WEAPON_NEXT, OS_MSG_RADAR_POWER});
             os_internal.selection.os_toi = 45;
             // Unlike the dogfight, the missile override keeps target 45 and steps to the AIM_120
             // on station 1, with state 2.
             t.keys({OS_MSG_MISSILE_OVERRIDE});
         },
         {1, RADAR_TWS, 40, 1, STORE_AIM_120, 3, 45, 2}},
        {"85, 86, 87 restores the selection saved at 85", 0,
         [](master_fixture& t) {
             t.keys({OS_MSG_AA_WEAPON_NEXT, OS_MSG_RADAR_POWER});
             t.radar().radar_mode = RADAR_RWS;
             os_internal.selection.os_toi = 45;
             // The RWS mode set before the missile override is what comes back after the
             // master-mode key, with target 45 kept.
             t.keys({OS_MSG_MISSILE_OVERRIDE, OS_MSG_DOGFIGHT, OS_MSG_MASTER_MODE});
         },
         {1, RADAR_RWS, 40, 0, STORE_AIM_9, 2, 45, 1}},
        {"87 before any override", 0, [](master_fixture& t) { t.keys({OS_MSG_MASTER_MODE}); }, {0, 0, 40, -1, 0, 0, -1, 1}},
        {"dogfight with the radar off, then power on", 0,
         [](master_fixture& t) { t.keys({OS_MSG_DOGFIGHT, OS_MSG_RADAR_POWER}); }, {1, RADAR_ACM, 10, 0, STORE_AIM_9, 2, -1, 3}},
        {"dogfight, power on at 80: the ACM limit", 0,
         [](master_fixture& t) {
             // Even though 80 is set before power-on, ACM comes up at 10.
             t.keys({OS_MSG_DOGFIGHT});
             t.radar().range_scale = 80;
             t.keys({OS_MSG_RADAR_POWER});
         },
         {1, RADAR_ACM, 10, 0, STORE_AIM_9, 2, -1, 3}},
        {"dogfight with the radar off, cancelled", 0,
         [](master_fixture& t) { t.keys({OS_MSG_AG_WEAPON_NEXT, OS_MSG_DOGFIGHT, OS_MSG_MASTER_MODE}); },
         {0, 0, 40, 3, STORE_MK_82, 5, -1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start(mixed_loadout());
        settings_block.realism_options[REALISM_AVIONICS] = c.avionics;
        c.run(*this);
        EXPECT_EQ(os_internal.radar.radar_class, c.want.radar_class);
        EXPECT_EQ(radar().radar_mode, c.want.mode);
        EXPECT_EQ(radar().range_scale, c.want.scale);
        EXPECT_EQ(os_public.stores.selected_station, c.want.station);
        EXPECT_EQ(os_public.hud.store_name, c.want.store);
        EXPECT_EQ(os_public.hud.hud_mode, c.want.hud_mode);
        EXPECT_EQ(os_internal.selection.os_toi, c.want.toi);
        EXPECT_EQ(os_wpn().override_state, c.want.override_state);
    }
}

// At avionics 1 the class change saves both modes and leaves a mode change pending. The next power
// key records class 2 as the previous class and puts the radar in STBY.
TEST_F(master_fixture, AClassChangeRemembersTheOtherClasssMode) {
    start(mixed_loadout());
    settings_block.realism_options[REALISM_AVIONICS] = 1;
    keys({OS_MSG_AA_WEAPON_NEXT, OS_MSG_RADAR_POWER, OS_MSG_AG_WEAPON_NEXT});
    EXPECT_EQ(os_internal.radar.radar_saved_aa_mode, RADAR_RWS);
    EXPECT_EQ(os_internal.radar.radar_saved_ag_mode, RADAR_GM);
    EXPECT_EQ(os_wpn().os_master_class, 2);
    EXPECT_EQ(os_internal.radar.radar_mode_change_pending, 1);
    keys({OS_MSG_RADAR_POWER});
    EXPECT_EQ(os_wpn().radar_prev_class, 2);
    EXPECT_EQ(radar().radar_mode, RADAR_STBY);
}

// In every row the power key leaves the radar class at 0. At avionics 0, SOI 1 or 2 shows its
// line-2 text and posts exactly one message to MODULE_AO with code 60. The other rows show a blank
// line and post nothing. The log is cleared after start so the count covers only the key.
TEST_F(master_fixture, ThePowerKeyWithAnotherSensorOfInterest) {
    const struct {
        uint8_t soi, avionics;
        const char* line2;
    } cases[] = {{1, 0, "  INVALID EO OPS   "}, {2, 0, "  INVALID RWR OPS  "}, {1, 2, ""}, {2, 1, ""}};
    for (const auto& c : cases) {
        start(mixed_loadout());
        payload_log().clear();
        settings_block.realism_options[REALISM_AVIONICS] = c.avionics;
        os_internal.selection.os_soi = c.soi;
        keys({OS_MSG_RADAR_POWER});
        EXPECT_EQ(os_internal.radar.radar_class, 0);
        EXPECT_STREQ(os_public.instrument.message_window[1], c.line2);
        EXPECT_EQ(messages_to(MODULE_AO, 60).size(), c.line2[0] ? 1u : 0u);
    }
}

// A failed radar still reaches class 1, and the three lines of the window carry the failure text.
TEST_F(master_fixture, AFailedRadarWarnsAndComesUpAllTheSame) {
    start(mixed_loadout());
    os_public.damage.system[DMG_RDR] = 1;
    keys({OS_MSG_RADAR_POWER});
    EXPECT_EQ(os_internal.radar.radar_class, 1);
    EXPECT_STREQ(os_public.instrument.message_window[0], "    RDR SYS MSG:   ");
    EXPECT_STREQ(os_public.instrument.message_window[1], " INIT TEST FAILURE ");
    EXPECT_STREQ(os_public.instrument.message_window[2], "   > RDR INOP <    ");
}

// The first loaded station in index order wins. Emptying station 0 moves the choice to 8. A type
// with no rounds anywhere returns 0 and leaves station 8 selected.
TEST_F(master_fixture, StoresAreFoundInStationOrder) {
    own_file_desc own;
    own.stations[0] = {STORE_MK_82, 1};
    own.stations[8] = {STORE_MK_82, 1};
    start(own);
    EXPECT_EQ(os_select_store_type(STORE_MK_82), 1);
    EXPECT_EQ(os_public.stores.selected_station, 0);
    os_public.stores.stations[0].count = 0;
    EXPECT_EQ(os_select_store_type(STORE_MK_82), 1);
    EXPECT_EQ(os_public.stores.selected_station, 8);
    EXPECT_EQ(os_select_store_type(STORE_AIM_9), 0) << "nothing loaded: nothing changes";
    EXPECT_EQ(os_public.stores.selected_station, 8);
}

// Only the gun is loaded and the rows run one after another without a restart, so the HUD mode
// carries over. That is why the last row, whose call changes nothing, still expects EEGS from the
// row before.
TEST_F(master_fixture, TheWeaponCyclesWithAndWithoutSkipNone) {
    own_file_desc own;   // only the gun
    start(own);
    os_wpn().os_master_class = 1;
    const struct {
        const char* name;
        int cls;
        int32_t from;
        int skip;
        bool forward;
        uint8_t type;
        int32_t slot;
        uint8_t hud_mode;
    } cases[] = {
        {"gun only, from the gun with skip-none", 1, 3, 1, true, STORE_M61A1, 3, HUD_MODE_EEGS},
        {"gun only, from the gun without skip-none", 1, 3, 0, true, STORE_NONE, 0, HUD_MODE_NAV},
        {"gun only, backward from slot 0", 1, 0, 0, false, STORE_M61A1, 3, HUD_MODE_EEGS},
        {"ground cycle: the gun is its last slot", 2, 0, 1, true, STORE_M61A1, 9, HUD_MODE_EEGS},
        {"another class changes nothing", 3, 2, 1, true, STORE_NONE, 2, HUD_MODE_EEGS},
    };
    for (const auto& c : cases) {
        int32_t slot = c.from;
        // The slot is passed by reference and comes back as the new position; the return value is
        // the store type found there.
        uint8_t type = c.forward ? os_next_station(c.cls, slot, c.skip) : os_prev_station(c.cls, slot, c.skip);
        EXPECT_EQ(type, c.type) << c.name;
        EXPECT_EQ(slot, c.slot) << c.name;
        EXPECT_EQ(os_public.hud.hud_mode, c.hud_mode) << c.name;
    }
    // A gun without rounds sets its mode, then falls back to mode 0.
    os_public.stores.gun_rounds = 0;
    EXPECT_EQ(os_select_store_type(STORE_M61A1), 0);
    EXPECT_EQ(os_public.hud.hud_mode, HUD_MODE_NAV);
    EXPECT_EQ(os_public.hud.store_name, STORE_M61A1);
}

TEST_F(master_fixture, TheSelectedKindFollowsStationGunAndRadar) {
    start(mixed_loadout());
    // The first AA press picks the AIM_9, two more reach the gun, and a fourth passes beyond it to
    // none.
    keys({OS_MSG_AA_WEAPON_NEXT});
    EXPECT_EQ(os_public.stores.selected_kind, STORE_AIM_9);
    keys({OS_MSG_AA_WEAPON_NEXT, OS_MSG_AA_WEAPON_NEXT});
    EXPECT_EQ(os_public.stores.selected_kind, STORE_M61A1);
    keys({OS_MSG_AA_WEAPON_NEXT});
    EXPECT_EQ(os_public.stores.selected_kind, STORE_NONE);
    os_wpn().aa_weapon_type = STORE_AIM_9;
    // In ACM, with rounds and an air-to-air choice, the selected kind becomes the gun whatever the
    // choice holds.
    radar().radar_mode = RADAR_ACM;
    os_selected_store_kind();
    EXPECT_EQ(os_public.stores.selected_kind, STORE_M61A1) << "ACM with rounds and an air-to-air choice";
}

TEST_F(master_fixture, StoreCodes) {
    own_file_desc own;
    own.stations[0] = {STORE_AIM_9, 1};
    own.stations[1] = {STORE_M61A1, 1};
    own.stations[2] = {STORE_ECM_POD, 1};
    own.stations[3] = {STORE_FUEL, 1};
    own.stations[4] = {STORE_B_61, 1};
    start(own);
    // Station 1 holds a gun yet codes 0, the same as the empty stations. Indices −1 and 9 also
    // give 0.
    const int32_t want[OS_STATIONS] = {200, 0, 214, 215, 211, 0, 0, 0, 0};
    for (int s = 0; s < OS_STATIONS; ++s) EXPECT_EQ(os_store_code(s), want[s]) << s;
    EXPECT_EQ(os_store_code(-1), 0);
    EXPECT_EQ(os_store_code(9), 0);
}

// Values on a bound pass. The AGM_65 passes at 0.95, 45000 ft, pitch 15, roll 45 and load 1.5, and
// also at the lower bounds (pitch −60, roll −45, load 0.5). It fails at load 0.4, roll −45.5 or
// 45001 ft. The gun, no store and a tank pass at any values.
TEST_F(master_fixture, ReleaseEnvelopeBoundsAreInclusive) {
    start(own_file_desc{});
    const struct {
        const char* name;
        int type;
        float mach, altitude, pitch, roll, load;
        uint8_t ok;
    } cases[] = {
        {"AGM_65 on every bound", STORE_AGM_65, 0.95f, 45000.0f, 15.0f, 45.0f, 1.5f, 1},
        {"AGM_65 at load 0.4", STORE_AGM_65, 0.95f, 45000.0f, 15.0f, 45.0f, 0.4f, 0},
        {"AGM_65 at the lowest pitch and load", STORE_AGM_65, 0.5f, 1000.0f, -60.0f, -45.0f, 0.5f, 1},
        {"AGM_65 rolled past 45", STORE_AGM_65, 0.5f, 1000.0f, 0.0f, -45.5f, 1.0f, 0},
        {"AGM_65 too high", STORE_AGM_65, 0.5f, 45001.0f, 0.0f, 0.0f, 1.0f, 0},
        {"AIM_9 at Mach 1.6", STORE_AIM_9, 1.6f, 30000.0f, 80.0f, 170.0f, 6.5f, 1},
        {"AIM_9 at Mach 1.61", STORE_AIM_9, 1.61f, 30000.0f, 0.0f, 0.0f, 1.0f, 0},
        {"MK_20 needs load 0.5", STORE_MK_20, 0.5f, 1000.0f, 0.0f, 0.0f, 0.49f, 0},
        {"B_61 pitched down 30", STORE_B_61, 1.2f, 1000.0f, -30.0f, 0.0f, 1.0f, 1},
        {"the gun has no envelope", STORE_M61A1, 5.0f, 1e6f, 90.0f, 180.0f, 20.0f, 1},
        {"no store has no envelope", STORE_NONE, 5.0f, 1e6f, 90.0f, 180.0f, 20.0f, 1},
        {"a tank has no envelope", STORE_FUEL, 5.0f, 1e6f, 90.0f, 180.0f, 20.0f, 1},
    };
    for (const auto& c : cases) {
        f().mach = c.mach;
        f().altitude = c.altitude;
        f().pitch = c.pitch;
        f().roll = c.roll;
        f().load_factor = c.load;
        EXPECT_EQ(os_release_envelope_ok(c.type), c.ok) << c.name;
    }
}

TEST_F(master_fixture, TheBombReleaseWindow) {
    start(own_file_desc{});
    f().vel_north = 600.0f;
    f().vel_east = 0.0f;
    f().vel_down = 0.0f;
    // A drop of 1000 ft falls for sqrt(2 × 1000 / 32.174) = 7.88 s, so at 600 ft/s a bomb travels
    // about 4729 ft. The window rows match half to 1.5 times that (2364 to 7093 ft) along the
    // track, and 0.2 times it (946 ft) across.
    const float t = std::sqrt(2000.0f / 32.174f);
    EXPECT_NEAR(t, 7.88f, 0.01f);
    const struct {
        const char* name;
        double along, across;
        bool inside;
    } cases[] = {
        {"the middle", 4700.0, 0.0, true},  {"just inside the near edge", 2370.0, 0.0, true},
        {"short", 2350.0, 0.0, false},      {"just inside the far edge", 7090.0, 0.0, true},
        {"long", 7110.0, 0.0, false},       {"across within 946", 4700.0, 940.0, true},
        {"across beyond 946", 4700.0, 960.0, false},
    };
    for (const auto& c : cases) {
        // Inside the window the result is the fall time; outside it is −1.
        float got = os_release_window(c.along, c.across, 1000.0f);
        if (c.inside)
            EXPECT_NEAR(got, t, 0.01f) << c.name;
        else
            EXPECT_EQ(got, -1.0f) << c.name;
    }
    // At 1 ft/s the throw is under 8 ft, so a target 4700 ft ahead is far outside the window.
    f().vel_north = 1.0f;
    EXPECT_EQ(os_release_window(4700.0, 0.0, 1000.0f), -1.0f) << "too slow to throw anything";
    EXPECT_EQ(os_bomb_release_window(), -1.0f) << "no seeker target";
}

TEST_F(master_fixture, ATargetAboveTheAircraftFallsAsFarAsOneBelowIt) {
    start(own_file_desc{});
    f().vel_north = 600.0f;
    f().vel_east = 0.0f;
    f().vel_down = 0.0f;
    // sqrt(1000 / 32.174) = 5.57 s is the fall through 500 ft, so at 600 ft/s the throw is about
    // 3344 ft. A target 500 ft above must give the same finite time.
    const float t = std::sqrt(1000.0f / 32.174f);   // 500 ft either way
    for (float down : {-500.0f, 500.0f}) {
        SCOPED_TRACE(down);
        const float got = os_release_window(600.0 * t, 0.0, down);
        EXPECT_TRUE(std::isfinite(got));
        EXPECT_NEAR(got, t, 0.01f);
        EXPECT_EQ(os_release_window(0.4 * 600.0 * t, 0.0, down), -1.0f) << "short of the window";
    }
}

}  // namespace

// Under the dogfight override (3), with an AIM_9 aboard, the set-up moves the selection to station
// 0 and the air-to-air choice to AIM_9 slot 1, whether the AIM_120 or the gun was selected before.
// Under states 1 and 2, or with no AIM_9 loaded, the AIM_120 stays on station 1 at slot 2. Every
// row ends with the ACM search on.
TEST_F(master_fixture, AcmSetUpTakesTheAim9UnderTheDogfightOverride) {
    const struct {
        const char* name;
        uint8_t override_state;
        uint8_t before;   // the store selected before the set-up; STORE_M61A1 is the gun
        bool aim9_loaded;
        int32_t want_station;
        uint8_t want_aa_type;
        int32_t want_aa_slot;
    } cases[] = {
        {"dogfight, AIM-120 selected", 3, STORE_AIM_120, true, 0, STORE_AIM_9, 1},
        {"dogfight, gun selected", 3, STORE_M61A1, true, 0, STORE_AIM_9, 1},
        {"normal: the choice stands", 1, STORE_AIM_120, true, 1, STORE_AIM_120, 2},
        {"missile override: the choice stands", 2, STORE_AIM_120, true, 1, STORE_AIM_120, 2},
        {"dogfight without an AIM-9 aboard", 3, STORE_AIM_120, false, 1, STORE_AIM_120, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        own_file_desc own = mixed_loadout();
        // Clearing both tips leaves the AIM_120 as the nearest air-to-air store.
        if (!c.aim9_loaded) own.stations[0] = own.stations[8] = {STORE_NONE, 0};
        start(own);
        os_select_store_type(c.before);
        acm_setup_after(STORE_AIM_120, 2, c.override_state);
        EXPECT_EQ(os_public.stores.selected_station, c.want_station);
        EXPECT_EQ(os_wpn().aa_weapon_type, c.want_aa_type);
        EXPECT_EQ(os_wpn().aa_weapon_slot, c.want_aa_slot);
        EXPECT_EQ(os_internal.radar.radar_acm_searching, 1);
    }
}

TEST_F(master_fixture, AcmSetUpKeepsAnAim9AlreadySelectedOrAFailedSelection) {
    // An AIM-9 on the second tip stays chosen: the set-up does not go back to the first.
    start(mixed_loadout());
    os_public.stores.selected_station = 8;
    acm_setup_after(STORE_AIM_9, 1, 3);
    EXPECT_EQ(os_public.stores.selected_station, 8);

    // Carried by the books but no round left on any station: the choice is left alone.
    own_file_desc own = mixed_loadout();
    own.stations[0] = own.stations[8] = {STORE_AIM_9, 0};
    start(own);
    // The type is marked carried by hand while both tip counts are zero, so the set-up finds the
    // type listed but no station to select.
    os_internal.selection.type_carried[STORE_AIM_9] = 1;
    os_select_store_type(STORE_AIM_120);
    acm_setup_after(STORE_AIM_120, 2, 3);
    EXPECT_EQ(os_public.stores.selected_station, 1);
    EXPECT_EQ(os_wpn().aa_weapon_type, STORE_AIM_120);
    EXPECT_EQ(os_wpn().aa_weapon_slot, 2);
}
