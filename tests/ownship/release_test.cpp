// The weapon keys: the launch status by radar mode and store with the payloads sent, the stores
// bookkeeping with and without realism option 0, the gun's rounds at every frame rate and time
// compression, countermeasures, the jammer, the jettison walk and jettison, and every refusal.
#include "fixture.h"

#include "forces/bmb.h"
#include "forces/msl.h"
#include "ownship/gun.h"
#include "ownship/os_weapons.h"
#include "ownship/systems.h"
#include "payload_recorder.h"
#include "sensor_level_flight.h"

#include <cmath>
#include <functional>

namespace {

constexpr int32_t TARGET = 45;

// Fixture for the weapon keys; it records payloads posted by the ownship module, so each test can
// read launches, releases, bursts and sounds back through payload_log and messages_to.
struct release_fixture : ownship_fixture {
    void SetUp() override {
        ownship_fixture::SetUp();
        // Only MODULE_OS is recorded here; the gun test adds MODULE_GUN itself after its own
        // start.
        install_payload_recorders({MODULE_OS});
    }
    // Posts the code to the ownship module for immediate delivery and dispatches at the current
    // sim time, so the state and payloads read right after a key already reflect it.
    void key(uint32_t code) {
        msg_post(MODULE_OS, code, MSG_NOW, nullptr, 0);
        msg_dispatch(world_tables.sim_time);
    }
    // One store type on station 0 and selected, flying inside every envelope.
    void carry(int type, int count = 1) {
        own_file_desc own;
        own.stations[0] = {type, count};
        start(own);
        settle_in_envelope();
        os_select_store_type(type);
        // Clearing after the selection keeps messages posted by start and os_select_store_type out
        // of the counts that the tests assert on.
        payload_log().clear();
    }
    // Mach 0.8 at 10000 ft, wings level at 1 g; the refusal test breaks this envelope by raising
    // the load factor to 7.
    void settle_in_envelope() {
        f().mach = 0.8f;
        f().altitude = 10000.0f;
        f().pitch = 0.0f;
        f().roll = 0.0f;
        f().load_factor = 1.0f;
    }
    // Copies the window row into a std::string, so EXPECT_EQ compares text rather than pointers.
    std::string line(int i) { return os_public.instrument.message_window[i]; }
    // Level and heading north, the target 15000 ft ahead and 3000 ft below, a fighter-sized
    // model: inside the seekers' gimbals and their lock range.
    void target_ahead_below() {
        sensor_level_north(f().north, f().east, f().altitude);
        // Down grows downward, so adding 3000 to down puts the target 3000 ft below the ownship,
        // and north adds the 15000 ft lead.
        world_tables.entity_position[TARGET] = {f().north + 15000.0, f().east, f().down + 3000.0f};
        world_tables.entity_vm_id[TARGET] = 1;
    }
};

// Each row gives the store, radar mode, avionics realism level and extra setup, then the missile
// kind, target and status expected in the single launch payload; statuses are compared as raw
// numbers.
TEST_F(release_fixture, LaunchStatusByRadarModeAndStore) {
    const struct {
        const char* name;
        int type;
        uint8_t mode;
        uint8_t avionics;
        std::function<void()> arrange;
        uint8_t kind;
        int32_t target;
        uint8_t status;
    } cases[] = {
        {"AIM_9 in TWS with the lock tone", STORE_AIM_9, RADAR_TWS, 0, [] { os_public.os_missile_tone = 2; }, 1, TARGET, 0},
        {"AIM_9 in TWS without the lock tone", STORE_AIM_9, RADAR_TWS, 0, [] { os_public.os_missile_tone = 1; }, 1, TARGET, 2},
        {"AIM_9 in RWS: no target", STORE_AIM_9, RADAR_RWS, 0, [] {}, 1, -1, 1},
        {"AIM_9 in STBY: no target", STORE_AIM_9, RADAR_STBY, 0, [] {}, 1, -1, 1},
        {"AIM_120 in STT", STORE_AIM_120, RADAR_STT, 0, [] {}, 2, TARGET, 0},
        {"AIM_120 at a jammed contact", STORE_AIM_120, RADAR_TWS, 0,
         [] {
             // A single radar contact whose entity is TARGET, so the launch meets this contact's
             // record; the case expects status 3 where the plain TWS lock gives 0.
             os_public.radar.contact_count = 1;
             os_public.radar.contacts[0] = {4, 0.1f, 0.5f, TARGET, 0};
         },
         2, TARGET, 3},
        {"AIM_120 in ACM", STORE_AIM_120, RADAR_ACM, 0, [] {}, 2, TARGET, 0},
        {"AIM_120 without a target", STORE_AIM_120, RADAR_TWS, 0, [] { os_internal.selection.os_toi = -1; }, 2, -1, 1},
        {"AGM_88 at a silent site", STORE_AGM_88, RADAR_GM, 0, [] {}, 6, TARGET, 4},
        {"AGM_88 in GM at avionics 1: no target", STORE_AGM_88, RADAR_GM, 1, [] {}, 6, -1, 1},
        {"AGM_65 in FTT", STORE_AGM_65, RADAR_FTT, 0, [] {}, 5, TARGET, 0},
        {"AGM_65 in GMTI at avionics 2: no target", STORE_AGM_65, RADAR_GMTI, 2, [] {}, 5, -1, 1},
        {"GBU_10 in GMTT", STORE_GBU_10, RADAR_GMTT, 0, [] {}, 7, TARGET, 0},
        {"GBU_10 in AGR: no target", STORE_GBU_10, RADAR_AGR, 0, [] {}, 7, -1, 1},
        {"AIM_9 in SAM", STORE_AIM_9, RADAR_SAM, 0, [] { os_public.os_missile_tone = 2; }, 1, TARGET, 0},
    };
    // Every row restarts through carry, so no selection, mode or tone leaks from one row to the
    // next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        carry(c.type);
        settings_block.realism_options[REALISM_AVIONICS] = c.avionics;
        os_public.radar.radar_mode = c.mode;
        // Set before arrange, so rows such as "without a target" can overwrite the selection with
        // -1 afterwards.
        os_internal.selection.os_toi = TARGET;
        target_ahead_below();
        c.arrange();
        key(OS_MSG_RELEASE);
        // Every row must produce exactly one launch, on station 0 and launcher 0, and no bomb
        // release.
        auto launches = messages_to(MODULE_MSL, MSL_MSG_LAUNCH);
        ASSERT_EQ(launches.size(), 1u);
        auto p = launches[0].as<msl_launch_payload>();
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.station, 0);
        EXPECT_EQ(p.launcher, 0);
        EXPECT_EQ(p.target, c.target);
        EXPECT_EQ(p.status, c.status);
        EXPECT_EQ(messages_to(MODULE_BMB, BMB_MSG_RELEASE).size(), 0u);
    }
}

// Each bomb type must produce one release to the bomb module with the kind and entity type code
// listed beside it; 207 reappears in the jettison test as the code of dropped MK_82s.
TEST_F(release_fixture, BombsGoToTheBombModuleWithTheirStoreCode) {
    const struct {
        int type;
        int32_t kind, code;
    } cases[] = {{STORE_MK_82, 1, 207}, {STORE_MK_84, 2, 208}, {STORE_MK_20, 3, 209}, {STORE_CBU_72, 4, 210}, {STORE_B_61, 5, 211}};
    for (const auto& c : cases) {
        carry(c.type);
        // Bombs need no radar mode here; only the target selection is set, and the payload echoes
        // it back.
        os_internal.selection.os_toi = TARGET;
        key(OS_MSG_RELEASE);
        auto releases = messages_to(MODULE_BMB, BMB_MSG_RELEASE);
        ASSERT_EQ(releases.size(), 1u) << c.type;
        auto p = releases[0].as<bmb_release_payload>();
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.station, 0);
        EXPECT_EQ(p.releaser, 0);
        EXPECT_EQ(p.target, TARGET);
        EXPECT_EQ(p.entity_type, c.code);
    }
}

// With option 0 a release leaves the count, weight, drag, inertia and selection untouched. With
// option 1 each release takes a store off and moves the selection to the next carrier, then to the
// next weapon type.
TEST_F(release_fixture, StoresAreCountedOnlyWithOptionZero) {
    for (uint8_t option : {0, 1}) {
        SCOPED_TRACE(int(option));
        own_file_desc own;
        // Two MK_82 stations and one MK_84 let the test watch the selection move within a type
        // (station 0 to 8) and then across types (MK_82 to MK_84).
        own.stations[0] = {STORE_MK_82, 1};
        own.stations[8] = {STORE_MK_82, 1};
        own.stations[1] = {STORE_MK_84, 1};
        start(own);
        settle_in_envelope();
        settings_block.realism_options[0] = option;
        key(OS_MSG_AG_WEAPON_NEXT);
        ASSERT_EQ(os_public.stores.selected_station, 0);
        // Snapshot taken before the release; the option 1 expectations are deltas from these
        // values.
        const float weight = f().gross_weight, drag = f().stores_drag, inertia = f().stores_inertia;
        key(OS_MSG_RELEASE);
        if (option == 0) {
            EXPECT_EQ(os_public.stores.stations[0].count, 1);
            EXPECT_EQ(f().gross_weight, weight);
            EXPECT_EQ(f().stores_drag, drag);
            EXPECT_EQ(f().stores_inertia, inertia);
            EXPECT_EQ(os_public.stores.selected_station, 0);
            continue;
        }
        EXPECT_EQ(os_public.stores.stations[0].count, 0);
        EXPECT_EQ(os_public.stores.stations[0].type, STORE_NONE);
        EXPECT_EQ(os_internal.selection.type_count[STORE_MK_82], 1);
        // One MK_82 is worth 510 lb of weight, 0.00429 of drag and 510 × 16.35 = 8338.5 of
        // inertia, the last checked within 0.5.
        EXPECT_NEAR(f().gross_weight, weight - 510.0f, 0.01f);
        EXPECT_NEAR(f().stores_drag, drag - 0.00429f, 1e-6f);
        EXPECT_NEAR(f().stores_inertia, inertia - 510.0f * 16.35f, 0.5f);
        EXPECT_EQ(os_public.stores.selected_station, 8) << "the last MK_82 of station 0 moves to station 8";
        // The second release empties the other MK_82 station, so the type is no longer carried and
        // the air-to-ground selection moves on to the MK_84 on station 1.
        key(OS_MSG_RELEASE);
        EXPECT_EQ(os_internal.selection.type_carried[STORE_MK_82], 0);
        EXPECT_EQ(os_wpn().ag_weapon_type, STORE_MK_84) << "the next carried weapon of the cycle";
        EXPECT_EQ(os_public.stores.selected_station, 1);
        // The third release drops the MK_84; with no bomb left the air-to-ground type reads
        // STORE_M61A1 and jettison_exhausted reads 1.
        key(OS_MSG_RELEASE);
        EXPECT_EQ(os_wpn().ag_weapon_type, STORE_M61A1);
        EXPECT_EQ(os_wpn().jettison_exhausted, 1);
    }
}

// For 20 to 100 passes and compressions 1 to 5, the rounds sent plus the fraction still gathered
// must come to 100 per elapsed second within one round. The counter must fall by what was sent,
// and no burst list may fill.
TEST_F(release_fixture, TheGunFiresByElapsedTimeAtEveryRateAndCompression) {
    for (int passes : {20, 50, 72, 100}) {
        for (int compression = 1; compression <= 5; ++compression) {
            SCOPED_TRACE(std::to_string(passes) + " passes, compression " + std::to_string(compression));
            own_file_desc own;
            own.gun = 5000;
            start(own);
            // Installed again after start with the gun module added, so bursts sent to it are
            // recorded; gun_init prepares the burst lists that gun_update advances.
            install_payload_recorders({MODULE_OS, MODULE_GUN});
            gun_init();
            // Option 0 at 1 makes firing take rounds off the counter, which the rounds assertion
            // below relies on.
            settings_block.realism_options[0] = 1;
            key(OS_MSG_AA_WEAPON_PREV);
            ASSERT_EQ(os_public.hud.store_name, STORE_M61A1);
            // Spreads compression seconds over passes frames: at 20 passes and compression 3, each
            // frame is 0.15 s, the run covers 3 s, and the expected total is 300 rounds.
            const float dt = static_cast<float>(compression) / static_cast<float>(passes);
            int most_live = 0;
            for (int pass = 0; pass < passes; ++pass) {
                // Both time sources are set each pass before the key, so the fire request and
                // gun_update see the same step.
                f().frame_time = dt;
                world_tables.sim_dt = dt;
                key(OS_MSG_GUN_FIRE);
                gun_update();
                msg_dispatch(world_tables.sim_time);
                world_tables.sim_time += dt;
                // Peak live rounds over all bursts and passes; staying below GUN_MAX_LIVE is what
                // the assertion reads as no dropped round.
                for (int b = 0; b < GUN_BURSTS; ++b) most_live = std::max(most_live, int(gun_burst_list.live_rounds[b]));
            }
            int sent = 0;
            for (const auto& m : messages_to(MODULE_GUN, GUN_MSG_FIRE)) sent += m.as<gun_fire_payload>().bullets;
            // The leftover time not yet turned into rounds, scaled by the same 100 per second, so
            // a partial round counts toward the total.
            const float gathered = os_wpn().gun_time_gathered * 100.0f;
            EXPECT_NEAR(static_cast<float>(sent) + gathered, 100.0f * compression, 1.0f);
            EXPECT_EQ(os_public.stores.gun_rounds, 5000 - sent);
            EXPECT_LT(most_live, GUN_MAX_LIVE) << "the gun never drops a round";
            // One MODULE_AO message with code 80 is expected per pass.
            EXPECT_EQ(messages_to(MODULE_AO, 80).size(), static_cast<size_t>(passes));
        }
    }
}

// Three rounds and a 0.06 s frame: at 100 rounds per second the frame would ask for 6, but the one
// burst carries only the 3 left, with target -1.
TEST_F(release_fixture, TheLastRoundsAndAnEmptyGun) {
    own_file_desc own;
    own.gun = 3;
    start(own);
    settings_block.realism_options[0] = 1;
    key(OS_MSG_AA_WEAPON_PREV);
    f().frame_time = 0.06f;
    key(OS_MSG_GUN_FIRE);
    auto bursts = messages_to(MODULE_GUN, GUN_MSG_FIRE);
    ASSERT_EQ(bursts.size(), 1u);
    auto p = bursts[0].as<gun_fire_payload>();
    EXPECT_EQ(p.gun_type, 1);
    EXPECT_EQ(p.shooter, 0);
    EXPECT_EQ(p.target, -1);
    EXPECT_EQ(p.bullets, 3);
    EXPECT_EQ(os_public.stores.gun_rounds, 0);
    // Running dry clears the HUD store name, returns the HUD to NAV mode, marks the gun as not
    // carried and leaves the air-to-air slot at 3.
    EXPECT_EQ(os_public.hud.store_name, 0);
    EXPECT_EQ(os_public.hud.hud_mode, HUD_MODE_NAV);
    EXPECT_EQ(os_internal.selection.type_carried[STORE_M61A1], 0);
    EXPECT_EQ(os_wpn().aa_weapon_slot, 3);
    EXPECT_STREQ(os_public.instrument.message_window[1], "") << "running dry shows nothing";
    // A second pull with nothing left sends no burst and no MODULE_AO code 60 message.
    key(OS_MSG_GUN_FIRE);
    EXPECT_EQ(messages_to(MODULE_GUN, GUN_MSG_FIRE).size(), 1u);
    EXPECT_EQ(messages_to(MODULE_AO, 60).size(), 0u);
    // Only in ACM does the empty gun write the NO GUN ROUNDS line, and it still sends no burst.
    os_public.radar.radar_mode = RADAR_ACM;
    key(OS_MSG_GUN_FIRE);
    EXPECT_EQ(line(1), "   NO GUN ROUNDS   ");
    EXPECT_EQ(messages_to(MODULE_GUN, GUN_MSG_FIRE).size(), 1u);

    // Without option 0 the gun never runs dry.
    start(own);
    // With option 0, 50 frames of 0.05 s give 2.5 s of firing, yet the counter must stay at 3.
    settings_block.realism_options[0] = 0;
    key(OS_MSG_AA_WEAPON_PREV);
    for (int i = 0; i < 50; ++i) {
        f().frame_time = 0.05f;
        key(OS_MSG_GUN_FIRE);
    }
    EXPECT_EQ(os_public.stores.gun_rounds, 3);
}

// Each key sends its payload with a first integer of 0, and the two keys together post two
// MODULE_AO code 58 messages. Only with realism option 1 nonzero do the stored and displayed
// counts fall from 2 to 1.
TEST_F(release_fixture, FlaresAndChaff) {
    for (uint8_t option : {0, 1}) {
        own_file_desc own;
        own.flares = 2;
        own.chaff = 2;
        start(own);
        payload_log().clear();
        settings_block.realism_options[1] = option;
        // A nonzero time, so the check on os_last_chaff_time shows that it takes the current sim
        // time.
        world_tables.sim_time = 12.5f;
        key(OS_MSG_FLARE);
        key(OS_MSG_CHAFF);
        auto flares = messages_to(MODULE_MSL, MSL_MSG_FLARE);
        ASSERT_EQ(flares.size(), 1u);
        EXPECT_EQ(flares[0].i32(0), 0);
        auto chaff = messages_to(MODULE_VO, 54);
        ASSERT_EQ(chaff.size(), 1u);
        EXPECT_EQ(chaff[0].i32(0), 0);
        EXPECT_EQ(messages_to(MODULE_AO, 58).size(), 2u);
        EXPECT_EQ(os_public.os_last_chaff_time, 12.5f);
        EXPECT_EQ(os_public.stores.flare_count, option ? 1 : 2);
        EXPECT_EQ(os_public.instrument.flare_count, option ? 1 : 2);
        EXPECT_EQ(os_public.stores.chaff_count, option ? 1 : 2);
        EXPECT_EQ(os_public.instrument.chaff_count, option ? 1 : 2);
    }
}

// Each row sets up one refused key and gives the exact padded text of the first two window lines.
// Every refusal also writes REQ DENIED on the third line, posts one MODULE_AO code 60 message and
// sends no launch, release or burst.
TEST_F(release_fixture, RefusalsShowTheirThreeLines) {
    const struct {
        const char* name;
        own_file_desc own;
        std::function<void(release_fixture&)> arrange;
        uint32_t code;
        const char *line1, *line2;
    } cases[] = {
        {"release on the ground", {}, [](release_fixture& t) { t.f().airborne = 0; }, OS_MSG_RELEASE, "    WPN SYS MSG:   ",
         " WT ON WHEELS LOCK "},
        {"release with the weapons failed", {}, [](release_fixture&) { os_public.damage.system[DMG_WPN] = 1; }, OS_MSG_RELEASE,
         "    WPN SYS MSG:   ", "  DAMAGE LOCK-OUT  "},
        {"release outside the envelope", {},
         [](release_fixture& t) {
             // 7 g breaks the envelope set by settle_in_envelope; the AIM_9 is selected so the
             // release gets as far as the envelope check.
             t.f().load_factor = 7.0f;
             os_select_store_type(STORE_AIM_9);
         },
         OS_MSG_RELEASE, "    WPN SYS MSG:   ", "  INVALID LAUNCH   "},
        {"gun on the ground", {}, [](release_fixture& t) { t.f().airborne = 0; }, OS_MSG_GUN_FIRE, "    GUN SYS MSG:   ",
         " WT ON WHEELS LOCK "},
        {"gun failed", {}, [](release_fixture&) { os_public.damage.system[DMG_GUN] = 1; }, OS_MSG_GUN_FIRE,
         "    GUN SYS MSG:   ", "  DAMAGE LOCK-OUT  "},
        {"flare on the ground", {}, [](release_fixture& t) { t.f().airborne = 0; }, OS_MSG_FLARE, "    EXP SYS MSG:   ",
         " WT ON WHEELS LOCK "},
        {"chaff with the expendables failed", {}, [](release_fixture&) { os_public.damage.system[DMG_EXP] = 1; }, OS_MSG_CHAFF,
         "    EXP SYS MSG:   ", "  DAMAGE LOCK-OUT  "},
        {"no flares", {.flares = 0}, [](release_fixture&) {}, OS_MSG_FLARE, "    EXP SYS MSG:   ", "     NO FLARES     "},
        {"no chaff", {.chaff = 0}, [](release_fixture&) {}, OS_MSG_CHAFF, "    EXP SYS MSG:   ", "     NO CHAFF      "},
        {"jammer without a pod", {}, [](release_fixture&) {}, OS_MSG_ECM, "    ECM SYS MSG:   ", "    NO ECM POD     "},
        {"jammer failed", {}, [](release_fixture&) {
             // Builds a pod on station 2 by hand and marks it carried, so the refusal comes from
             // the damage and not from a missing pod.
             os_public.stores.stations[2] = {STORE_ECM_POD, {}, 1};
             os_internal.selection.ecm_pod_carried = 1;
             os_public.damage.system[DMG_ECM] = 1;
         },
         OS_MSG_ECM, "    ECM SYS MSG:   ", "  DAMAGE LOCK-OUT  "},
        {"jettison on the ground", {}, [](release_fixture& t) { t.f().airborne = 0; }, OS_MSG_JETTISON, "    WPN SYS MSG:   ",
         " WT ON WHEELS LOCK "},
        {"jettison with nothing selected", {}, [](release_fixture&) {}, OS_MSG_JETTISON, "    WPN SYS MSG:   ",
         " NO JETT STORE SEL "},
        {"jettison of an empty station", {}, [](release_fixture&) { os_public.stores.jettison_station = 0; }, OS_MSG_JETTISON,
         "    WPN SYS MSG:   ", " NO JETT STORE SEL "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, so the row's flare and chaff counts survive while station 0 gets one AIM_9 for
        // every row.
        own_file_desc own = c.own;
        own.stations[0] = {STORE_AIM_9, 1};
        start(own);
        settle_in_envelope();
        // Only the jettison row whose name contains "empty" gets a count of 0; the match depends
        // on that word, so renaming the row changes its setup.
        os_public.stores.stations[0].count = c.code == OS_MSG_JETTISON && std::string(c.name).find("empty") != std::string::npos ? 0 : 1;
        // Cleared after start, so only messages from the refused key are counted.
        payload_log().clear();
        c.arrange(*this);
        key(c.code);
        EXPECT_EQ(line(0), c.line1);
        EXPECT_EQ(line(1), c.line2);
        EXPECT_EQ(line(2), "  > REQ DENIED <   ");
        EXPECT_EQ(messages_to(MODULE_AO, 60).size(), 1u);
        EXPECT_EQ(messages_to(MODULE_MSL, MSL_MSG_LAUNCH).size() + messages_to(MODULE_BMB, BMB_MSG_RELEASE).size() +
                      messages_to(MODULE_GUN, GUN_MSG_FIRE).size(),
                  0u);
    }
}

// With a pod carried, the ECM key toggles ecm_on between 1 and 0, even with airborne at 0.
TEST_F(release_fixture, TheJammerTogglesWithAPod) {
    own_file_desc own;
    own.stations[4] = {STORE_ECM_POD, 1};
    start(own);
    EXPECT_EQ(os_internal.selection.ecm_pod_carried, 1);
    f().airborne = 0;   // the jammer works on the ground too
    key(OS_MSG_ECM);
    EXPECT_EQ(os_public.instrument.ecm_on, 1);
    key(OS_MSG_ECM);
    EXPECT_EQ(os_public.instrument.ecm_on, 0);
}

// Each row loads MK_82s on the listed stations and checks the jettison selection after every key.
// Forward steps visit loaded stations in order, then 9, then -1; backward starts at 9. With
// nothing loaded, jettison_exhausted ends at 1.
TEST_F(release_fixture, TheJettisonWalk) {
    const struct {
        const char* name;
        std::vector<int> loaded;
        std::vector<uint32_t> keys;
        std::vector<int32_t> selections;
        uint8_t exhausted;
    } cases[] = {
        {"only station 6, forward", {6}, {OS_MSG_JETT_NEXT, OS_MSG_JETT_NEXT, OS_MSG_JETT_NEXT}, {6, 9, -1}, 0},
        {"only station 6, backward", {6}, {OS_MSG_JETT_PREV, OS_MSG_JETT_PREV, OS_MSG_JETT_PREV}, {9, 6, -1}, 0},
        {"stations 1 and 7", {1, 7}, {OS_MSG_JETT_NEXT, OS_MSG_JETT_NEXT, OS_MSG_JETT_NEXT, OS_MSG_JETT_PREV}, {1, 7, 9, 7}, 0},
        {"nothing loaded, forward", {}, {OS_MSG_JETT_NEXT, OS_MSG_JETT_NEXT}, {-1, -1}, 1},
        {"nothing loaded, backward", {}, {OS_MSG_JETT_PREV, OS_MSG_JETT_PREV}, {9, -1}, 1},
    };
    for (const auto& c : cases) {
        own_file_desc own;
        for (int s : c.loaded) own.stations[static_cast<size_t>(s)] = {STORE_MK_82, 1};
        start(own);
        for (size_t i = 0; i < c.keys.size(); ++i) {
            key(c.keys[i]);
            EXPECT_EQ(os_public.stores.jettison_station, c.selections[i]) << c.name << " key " << i;
        }
        EXPECT_EQ(os_wpn().jettison_exhausted, c.exhausted) << c.name;
    }
}

// A single-station jettison of station 3 comes first, then an all-stations jettison (station 9)
// that drops the rest, including the tank's fuel and the pod.
TEST_F(release_fixture, JettisonDropsStoresWithTheirWeightAndFuel) {
    own_file_desc own;
    own.stations[0] = {STORE_AIM_9, 1};
    own.stations[3] = {STORE_MK_82, 2};
    own.stations[4] = {STORE_FUEL, 1};
    own.stations[6] = {STORE_ECM_POD, 1};
    start(own);
    // Option 5 at 0 keeps this jettison from setting the fuel failure, which the next test draws
    // with option 1.
    settings_block.realism_options[5] = 0;
    os_select_store_type(STORE_MK_82);
    const float weight = f().gross_weight, fuel = f().fuel;
    // This 1950 of external fuel is what the all-stations jettison must take out of both fuel and
    // weight.
    ASSERT_EQ(f().external_fuel, 1950.0f);

    // One station: the two MK_82 of station 3.
    os_public.stores.jettison_station = 3;
    key(OS_MSG_JETTISON);
    auto drops = messages_to(MODULE_BMB, BMB_MSG_RELEASE);
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].as<bmb_release_payload>().kind, BMB_JETTISONED);
    EXPECT_EQ(drops[0].as<bmb_release_payload>().station, 3);
    EXPECT_EQ(drops[0].as<bmb_release_payload>().target, -1);
    // The same 207 code as a normal MK_82 release. The jettison also resets the selection to -1,
    // leaves the MK_82 not carried, posts one MODULE_AO code 54 message and keeps
    // jettison_exhausted at 0 while stores remain.
    EXPECT_EQ(drops[0].as<bmb_release_payload>().entity_type, 207);
    EXPECT_NEAR(f().gross_weight, weight - 2 * 510.0f, 0.01f);
    EXPECT_EQ(os_public.stores.jettison_station, -1);
    EXPECT_EQ(os_internal.selection.type_carried[STORE_MK_82], 0);
    EXPECT_EQ(messages_to(MODULE_AO, 54).size(), 1u);
    EXPECT_EQ(os_wpn().jettison_exhausted, 0);

    // All stations: the missile, the tank with its fuel and the pod, which takes the jammer.
    os_public.instrument.ecm_on = 1;
    os_public.damage.system[DMG_ECM] = 1;
    os_internal.failures.failure_table[FAIL_ECM].failure_time = 3.0f;
    os_public.stores.jettison_station = 9;
    key(OS_MSG_JETTISON);
    drops = messages_to(MODULE_BMB, BMB_MSG_RELEASE);
    // Four drops in all: the earlier MK_82 release at index 0, then three from this jettison,
    // starting with station 0.
    ASSERT_EQ(drops.size(), 4u);
    EXPECT_EQ(drops[1].as<bmb_release_payload>().station, 0);
    EXPECT_EQ(drops[2].as<bmb_release_payload>().entity_type, 215);
    EXPECT_EQ(drops[3].as<bmb_release_payload>().entity_type, 214);
    EXPECT_NEAR(f().fuel, fuel - 1950.0f, 0.01f);
    EXPECT_EQ(f().external_fuel, 0.0f);
    // Weight falls by both MK_82s (1020), the 1950 of fuel and the three other store weights;
    // inertia must end within 1 of zero.
    EXPECT_NEAR(f().gross_weight, weight - 2 * 510.0f - 195.0f - 383.0f - 1950.0f - 138.0f, 0.05f);
    EXPECT_NEAR(f().stores_inertia, 0.0f, 1.0f);
    EXPECT_EQ(os_wpn().jettison_exhausted, 1);
    EXPECT_EQ(os_internal.selection.ecm_pod_carried, 0);
    EXPECT_EQ(os_public.instrument.ecm_on, 0);
    EXPECT_EQ(os_public.damage.system[DMG_ECM], 0);
    EXPECT_EQ(os_internal.failures.failure_table[FAIL_ECM].failure_time, -1.0f);
    // With every station empty, stepping finds nothing and the selection stays at -1.
    key(OS_MSG_JETT_NEXT);
    EXPECT_EQ(os_public.stores.jettison_station, -1) << "nothing left to step through";
}

// With option 5 on, an all-stations jettison of a tank sometimes fails the fuel system at the
// current sim time, but a one-station jettison never does. Fewer than 20 draws in 400 runs passes;
// about 4 are expected at one in a hundred.
TEST_F(release_fixture, AllStationsJettisonMayFailTheFuelSystem) {
    int failures = 0;
    for (int run = 0; run < 400; ++run) {
        own_file_desc own;
        own.stations[4] = {STORE_FUEL, 1};
        start(own);
        settings_block.realism_options[5] = 1;
        world_tables.sim_time = 7.0f;
        os_public.stores.jettison_station = 9;
        key(OS_MSG_JETTISON);
        float t = os_internal.failures.failure_table[FAIL_FUL].failure_time;
        // A negative failure time means no failure was drawn; a drawn failure must carry the sim
        // time of 7.
        if (t >= 0.0f) {
            EXPECT_EQ(t, 7.0f);
            ++failures;
        }
        // A single station never draws.
        start(own);
        settings_block.realism_options[5] = 1;
        os_public.stores.jettison_station = 4;
        key(OS_MSG_JETTISON);
        EXPECT_LT(os_internal.failures.failure_table[FAIL_FUL].failure_time, 0.0f);
    }
    EXPECT_LT(failures, 20) << "about one in a hundred";
}

}  // namespace
