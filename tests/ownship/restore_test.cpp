// The ownship's restore: a save whose counts, indices, texts or flight state are out of range
// ends as a damaged file; a good save reads back exactly.
#include "fixture.h"

#include "ownship/os_weapons.h"
#include "ownship/os_sensors.h"
#include "sim/save.h"

#include <cmath>
#include <functional>
#include <limits>

namespace {

// A quiet NaN and an infinity are used to corrupt float fields, so the cases below expect
// non-finite values to be rejected, not only finite values past a limit.
constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
constexpr float INFINITE = std::numeric_limits<float>::infinity();

// Keeps a known-good copy of both ownship blocks, so every case starts from the same valid state
// and changes only the fields it names.
struct restore_fixture : ownship_fixture {
    // Snapshot of os_public taken at the end of SetUp; save_with restores it and the limits test
    // builds its expected blocks from it.
    ownship_public_block good_public{};
    ownship_internal_block good_internal{};

    // A flight a few seconds on, with a route, objectives and stores, as the blocks to save.
    void SetUp() override {
        // The base fixture's setup runs first, then a flight is started and flown on top of it.
        ownship_fixture::SetUp();
        own_file_desc own;
        // One station, a two-point route and two objective priorities are given, so the saved
        // blocks hold non-empty store, route and objective data to corrupt.
        own.stations[0] = {5, 2};
        own.route = {{60.0f, 110000.0, 200000.0, -8000.0f}, {120.0f, 120000.0, 210000.0, -8000.0f}};
        own.priority = {3, 4};
        start(own);
        pilot_control.throttle = 2.2f;
        // Two seconds of flight under the set throttle move the flight state on from its start
        // before the blocks are copied as the good save.
        fly(2.0f);
        good_public = os_public;
        good_internal = os_internal;
    }

    // Writes a save made from the good blocks with one corruption applied. The steps run in order:
    // reset, corrupt, save_file_begin, os_save, save_file_commit, then put the good blocks back.
    void save_with(const std::function<void(ownship_public_block&, ownship_internal_block&)>& corrupt) {
        os_public = good_public;
        os_internal = good_internal;
        corrupt(os_public, os_internal);
        // os_save runs between save_file_begin and save_file_commit, so the corrupted blocks land
        // in the committed file that a later os_restore reads.
        save_file_begin();
        os_save();
        save_file_commit();
        // Putting the good blocks back in memory means a later os_restore can meet the corruption
        // only through the file. A rejection therefore comes from what was saved, not from what
        // was left in memory.
        os_public = good_public;
        os_internal = good_internal;
    }
};

// Each case pushes one field, or a pair of fields that depend on each other, just past its table.
// It then expects os_restore to throw fatal_error with the damaged-file text.
TEST_F(restore_fixture, FieldsOutOfTheirTablesAreADamagedSave) {
    using P = ownship_public_block;
    using I = ownship_internal_block;
    // Each case has a name for SCOPED_TRACE and a lambda that edits either the public or the
    // internal block.
    const struct {
        const char* name;
        std::function<void(P&, I&)> corrupt;
    } cases[] = {
        {"fate", [](P& p, I&) { p.os_fate = 3; }},
        {"target entity", [](P& p, I&) { p.os_target_entity = ENTITY_SLOTS; }},
        {"g screen level", [](P& p, I&) { p.os_g_screen_level = 101; }},
        {"model view slot", [](P& p, I&) { p.os_model_view_slot = -2; }},
        {"initial throttle", [](P& p, I&) { p.os_initial_throttle = NOT_A_NUMBER; }},
        {"objective count", [](P& p, I&) { p.os_objective_lists[0].count = OS_OBJECTIVES_MAX + 1; }},
        {"negative objective count", [](P& p, I&) { p.os_objective_lists[1].count = -1; }},
        {"objective entity", [](P& p, I&) { p.os_objective_lists[0].entity[1] = ENTITY_SLOTS; }},
        {"message line unterminated",
         [](P& p, I&) { std::memset(p.instrument.message_window[2], 'A', MESSAGE_LINE_SIZE); }},
        {"steer base name unterminated", [](P& p, I&) { std::memset(p.hud.steer_base_name, 'B', 5); }},
        {"steer name unterminated", [](P& p, I&) { std::memset(p.nav.nav_steer_name, 'C', 11); }},
        {"warning sector", [](P& p, I&) { p.rwr.primary_sector = RWR_INNER_SECTORS; }},
        {"radar contacts", [](P& p, I&) { p.radar.contact_count = RADAR_CONTACTS_MAX + 1; }},
        {"radar strobes", [](P& p, I&) { p.radar.strobe_count = -1; }},
        {"radar contact entity",
         [](P& p, I&) {
             // The contact count is set to 1 so contact 0 lies inside the counted contacts, and
             // its entity is the only fault in the case.
             p.radar.contact_count = 1;
             p.radar.contacts[0].entity = ENTITY_SLOTS;
         }},
        {"selected station", [](P& p, I&) { p.stores.selected_station = OS_STATIONS; }},
        {"jettison station", [](P& p, I&) { p.stores.jettison_station = -2; }},
        {"jettison station beyond all stations", [](P& p, I&) { p.stores.jettison_station = OS_STATIONS + 1; }},
        {"master-mode class", [](P&, I& b) { b.weapons.os_master_class = 3; }},
        {"air-to-air type", [](P&, I& b) { b.weapons.aa_weapon_type = 14; }},
        {"air-to-air slot", [](P&, I& b) { b.weapons.aa_weapon_slot = 4; }},
        {"air-to-ground slot", [](P&, I& b) { b.weapons.ag_weapon_slot = -1; }},
        {"saved air-to-ground slot", [](P&, I& b) { b.weapons.saved_ag_slot = 10; }},
        {"saved weapon type", [](P&, I& b) { b.weapons.saved_weapon_type = 200; }},
        {"override state", [](P&, I& b) { b.weapons.override_state = 4; }},
        {"saved target", [](P&, I& b) { b.weapons.saved_toi = ENTITY_SLOTS; }},
        {"radar class", [](P&, I& b) { b.radar.radar_class = 3; }},
        {"saved air-to-air mode", [](P&, I& b) { b.radar.radar_saved_aa_mode = 11; }},
        {"dogfight mode", [](P&, I& b) { b.weapons.dogfight_mode = 11; }},
        {"gathered trigger time", [](P&, I& b) { b.weapons.gun_time_gathered = NOT_A_NUMBER; }},
        {"jettison exhausted", [](P&, I& b) { b.weapons.jettison_exhausted = 2; }},
        {"blank radar record", [](P&, I& b) { b.weapons.radar_record_template.contact_count = 1000; }},
        {"station store type", [](P& p, I&) { p.stores.stations[3].type = 200; }},
        {"station count", [](P& p, I&) { p.stores.stations[0].count = -5; }},
        {"gun rounds", [](P& p, I&) { p.stores.gun_rounds = -1; }},
        {"waypoint count", [](P& p, I&) { p.nav.nav_waypoint_count = OS_WAYPOINTS_MAX + 1; }},
        {"active waypoint beyond the route", [](P& p, I&) { p.nav.nav_active_waypoint = 2; }},
        {"map contacts", [](P& p, I&) { p.map.map_contact_count = MAP_CONTACTS_MAX + 1; }},
        {"target view candidates", [](P& p, I&) { p.target_view.candidate_count = TARGET_VIEW_CANDIDATES_MAX + 1; }},
        {"target view index", [](P& p, I&) { p.target_view.display_index = ENTITY_SLOTS; }},
        {"north", [](P&, I& b) { b.flight.north = std::numeric_limits<double>::infinity(); }},
        {"down", [](P&, I& b) { b.flight.down = NOT_A_NUMBER; }},
        {"velocity", [](P&, I& b) { b.flight.vel_east = INFINITE; }},
        {"quaternion", [](P&, I& b) { b.flight.quat[2] = NOT_A_NUMBER; }},
        {"previous quaternion rate", [](P&, I& b) { b.flight.prev_quat_rate[0] = -INFINITE; }},
        {"body matrix", [](P&, I& b) { b.flight.body_matrix[4] = NOT_A_NUMBER; }},
        {"fuel", [](P&, I& b) { b.flight.fuel = NOT_A_NUMBER; }},
        {"negative fuel", [](P&, I& b) { b.flight.fuel = -10.0f; }},
        {"weight", [](P&, I& b) { b.flight.gross_weight = 0.0f; }},
        {"throttle command", [](P&, I& b) { b.flight.throttle_cmd = INFINITE; }},
        {"sensor of interest", [](P&, I& b) { b.selection.os_soi = 3; }},
        {"target of interest", [](P&, I& b) { b.selection.os_toi = ENTITY_SLOTS; }},
        {"store type count", [](P&, I& b) { b.selection.type_count[5] = -1; }},
        {"aircraft index map", [](P&, I& b) { b.selection.ac_index_map[7] = -7; }},
        {"message window timeout", [](P&, I& b) { b.window.window_timeout_kind = 3; }},
        {"ILS base", [](P&, I& b) { b.nav.ils_base = AIR_BASES_MAX; }},
        {"ILS runway", [](P&, I& b) { b.nav.ils_runway = RUNWAYS_MAX; }},
        {"ILS runway without a base",
         [](P&, I& b) {
             // Each value alone is in range (-1 for the base, 0 for the runway), but together they
             // name a runway at no base; TheLandingAidsSelectionMustLieInsideTheAirBases checks
             // this rule directly.
             b.nav.ils_base = -1;
             b.nav.ils_runway = 0;
         }},
        {"HUD mode", [](P& p, I&) { p.hud.hud_mode = 9; }},
        {"heading tape place", [](P& p, I&) { p.hud.heading_tape_place = 5; }},
        {"HUD store name", [](P& p, I&) { p.hud.store_name = 12; }},
        {"launch-zone scale off its steps", [](P& p, I&) { p.hud.launch_zone_scale = 30; }},
        {"launch-zone scale zero", [](P& p, I&) { p.hud.launch_zone_scale = 0; }},
        {"HUD declutter", [](P&, I& b) { b.hud.hud_declutter = 2; }},
        {"velocity vector", [](P& p, I&) { p.hud.velocity_vector_y = NOT_A_NUMBER; }},
        {"funnel rail", [](P& p, I&) { p.hud.funnel_left[5].x = INFINITE; }},
        {"load ticks", [](P& p, I&) { p.hud.load_ticks[7] = NOT_A_NUMBER; }},
        {"funnel roll filter", [](P&, I& b) { b.hud.funnel_roll_rate[2] = -INFINITE; }},
        {"funnel width", [](P&, I& b) { b.hud.funnel_width_table[3][1] = NOT_A_NUMBER; }},
        {"seeker wander", [](P&, I& b) { b.hud.wander_next_change = INFINITE; }},
        {"left display page", [](P& p, I&) { p.os_mfd_left_page = 8; }},
        {"right display page", [](P& p, I&) { p.os_mfd_right_page = 101; }},
        {"map range", [](P& p, I&) { p.map.map_range = 0; }},
        {"map range off its steps", [](P& p, I&) { p.map.map_range = 33; }},
        {"learned side", [](P&, I& b) { b.os_iff_side_table[170] = 4; }},
        {"voice state", [](P&, I& b) { b.voice.state[VOICE_BEACON] = VOICE_STATES; }},
        {"spoken warning", [](P&, I& b) { b.voice.speaking = VOICE_WARNINGS; }},
        {"failure time", [](P&, I& b) { b.failures.failure_table[FAIL_ENG].failure_time = NOT_A_NUMBER; }},
        {"flight control damage", [](P&, I& b) { b.failures.fcs_damage.roll_rate_factor = INFINITE; }},
        {"engine state", [](P&, I& b) { b.engine.os_engine_state = 5; }},
        {"previous engine state", [](P&, I& b) { b.engine.prev_engine_state = 9; }},
        {"radar mode", [](P& p, I&) { p.radar.radar_mode = RADAR_MODES; }},
        {"radar class", [](P&, I& b) { b.radar.radar_class = 3; }},
        {"designated index beyond the contacts", [](P& p, I& b) {
             // With two contacts the valid designated indices are 0 and 1, so 2 is the first value
             // past the end.
             p.radar.contact_count = 2;
             b.radar.radar_designated = 2;
         }},
        {"radar width index", [](P&, I& b) { b.radar.radar_width_index = 3; }},
        {"radar candidate entity", [](P&, I& b) { b.radar.radar_candidate_entity[149] = ENTITY_SLOTS; }},
        {"antenna azimuth", [](P&, I& b) { b.radar.radar_antenna_azimuth = NOT_A_NUMBER; }},
        {"contact position", [](P& p, I&) {
             // As with the contact entity case, the count of 1 makes contact 0 a counted contact,
             // so its infinite y is checked.
             p.radar.contact_count = 1;
             p.radar.contacts[0].y = INFINITE;
         }},
        {"threat count", [](P&, I& b) { b.rwr.rwr_threat_count = RWR_THREATS_MAX + 1; }},
        {"selected threat", [](P&, I& b) { b.rwr.rwr_selected = 0; }},
        {"threat order", [](P&, I& b) {
             // One counted threat whose order entry is RWR_THREATS_MAX, the first index past the
             // threat slots.
             b.rwr.rwr_threat_count = 1;
             b.rwr.rwr_order[0] = RWR_THREATS_MAX;
         }},
        {"threat sector", [](P&, I& b) {
             // The threat is zeroed and then filled with a plausible entity and inner flag, so the
             // only bad value is a sector of RWR_INNER_SECTORS, one past the last inner sector.
             b.rwr.rwr_threat_count = 1;
             b.rwr.rwr_order[0] = 0;
             b.rwr.threats[0] = {};
             b.rwr.threats[0].entity = 3;
             b.rwr.threats[0].inner = 1;
             b.rwr.threats[0].sector = RWR_INNER_SECTORS;
         }},
        {"view pick", [](P&, I& b) { b.target_view.tv_pick = -2; }},
        {"view bearing", [](P&, I& b) { b.target_view.tv_last_bearing = NOT_A_NUMBER; }},
        {"seeker target", [](P&, I& b) { b.seeker.seeker_target = ENTITY_SLOTS; }},
        {"seeker aim point", [](P&, I& b) { b.seeker.aim_north = INFINITE; }},
    };
    // save_with rebuilds the file from the good blocks on every pass, so each file carries only
    // that case's corruption.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        save_with(c.corrupt);
        try {
            // If os_restore returns, the case was accepted; ADD_FAILURE records this without
            // leaving the loop, so the remaining cases still run.
            os_restore();
            ADD_FAILURE() << "accepted";
        } catch (const fatal_error& e) {
            // Only fatal_error is caught, so any other exception ends the test. The message must
            // match the damaged-file text exactly.
            EXPECT_EQ(e.message, "FILE IO ERROR [OS]. Mission restore file is damaged, save0001.sav");
        }
    }
}

// Saves values at the last good step of each limit and expects both blocks, restored into zeroed
// memory, to match the expected blocks byte for byte.
TEST_F(restore_fixture, AGoodSaveRestoresIdenticallyAtTheLimits) {
    // Values at the very ends of their tables are still good.
    save_with([](ownship_public_block& p, ownship_internal_block& b) {
        // With the two-point route this is waypoint 1, while the damaged-save cases reject 2.
        p.nav.nav_active_waypoint = p.nav.nav_waypoint_count - 1;
        p.stores.selected_station = OS_STATIONS - 1;
        // jettison_station accepts OS_STATIONS and rejects OS_STATIONS + 1 and -2, while
        // selected_station rejects OS_STATIONS. The jettison range therefore reaches one value
        // further than the selection range.
        p.stores.jettison_station = OS_STATIONS;
        p.os_objective_lists[1].count = OS_OBJECTIVES_MAX;
        for (auto& e : p.os_objective_lists[1].entity) e = ENTITY_SLOTS - 1;
        b.nav.ils_base = AIR_BASES_MAX - 1;
        // -1 is accepted as the target of interest, while ENTITY_SLOTS is rejected.
        b.selection.os_toi = -1;
        b.weapons.ag_weapon_slot = AG_CYCLE_SLOTS - 1;
        // -1 is accepted for the primary warning sector, while RWR_INNER_SECTORS is rejected.
        p.rwr.primary_sector = -1;
        p.os_mfd_left_page = 7;
        b.os_iff_side_table[3] = 3;
        b.voice.state[VOICE_BINGO] = VOICE_HOLDING;
        b.voice.speaking = VOICE_BEACON;
        // Each HUD value is one below its rejected case: mode 8 against 9, tape place 4 against 5,
        // store name 11 against 12. Scale 80 is accepted, while 30 and 0 are rejected.
        p.hud.hud_mode = 8;
        p.hud.heading_tape_place = 4;
        p.hud.store_name = 11;
        p.hud.launch_zone_scale = 80;
        b.hud.hud_declutter = 1;
    });
    // The expected blocks repeat every edit made in the lambda on copies of the good blocks. The
    // two lists must change together, or the memcmp checks fail.
    ownship_public_block saved_public = good_public;
    saved_public.nav.nav_active_waypoint = saved_public.nav.nav_waypoint_count - 1;
    saved_public.stores.selected_station = OS_STATIONS - 1;
    saved_public.stores.jettison_station = OS_STATIONS;
    saved_public.os_objective_lists[1].count = OS_OBJECTIVES_MAX;
    for (auto& e : saved_public.os_objective_lists[1].entity) e = ENTITY_SLOTS - 1;
    ownship_internal_block saved_internal = good_internal;
    saved_internal.nav.ils_base = AIR_BASES_MAX - 1;
    saved_internal.selection.os_toi = -1;
    saved_internal.weapons.ag_weapon_slot = AG_CYCLE_SLOTS - 1;
    saved_public.rwr.primary_sector = -1;
    saved_public.os_mfd_left_page = 7;
    saved_internal.os_iff_side_table[3] = 3;
    saved_internal.voice.state[VOICE_BINGO] = VOICE_HOLDING;
    saved_public.hud.hud_mode = 8;
    saved_public.hud.heading_tape_place = 4;
    saved_public.hud.store_name = 11;
    saved_public.hud.launch_zone_scale = 80;
    saved_internal.hud.hud_declutter = 1;
    saved_internal.voice.speaking = VOICE_BEACON;

    // Zeroing both blocks first means every byte compared afterwards must have come from the file.
    os_public = {};
    os_internal = {};
    os_restore();
    // memcmp compares the whole block, so any field the restore changes, or leaves unread, makes
    // the check fail.
    EXPECT_EQ(std::memcmp(&saved_public, &os_public, sizeof os_public), 0);
    EXPECT_EQ(std::memcmp(&saved_internal, &os_internal, sizeof os_internal), 0);
}

// Calls os_restore_references directly against a two-base air-base table. Base 0 has one runway
// and base 1 has none, so the ILS selection is checked against live table counts, not a saved
// file.
TEST_F(restore_fixture, TheLandingAidsSelectionMustLieInsideTheAirBases) {
    // Runway -1 means no runway and passes at any base that exists. For example, base 0 with
    // runway 1 fails because base 0's runway_count of 1 allows only runway 0.
    const struct {
        const char* name;
        int32_t base, runway;
        bool damaged;
    } cases[] = {
        {"nothing selected", -1, -1, false},
        {"the base's only runway", 0, 0, false},
        {"a base without runways", 1, -1, false},
        {"a runway the base lacks", 0, 1, true},
        {"a runway at a base without runways", 1, 0, true},
        {"a base beyond the table", 2, -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is rebuilt on every pass so that no case inherits another's bases.
        air_base_table = {};
        air_base_table.count = 2;
        air_base_table.bases[0].runway_count = 1;
        air_base_table.bases[1].runway_count = 0;
        os_internal.nav.ils_base = c.base;
        os_internal.nav.ils_runway = c.runway;
        try {
            // No file is read here; the check uses the os_internal values set just above against
            // air_base_table.
            os_restore_references();
            EXPECT_FALSE(c.damaged);
        } catch (const fatal_error& e) {
            EXPECT_TRUE(c.damaged);
            EXPECT_EQ(e.message, "FILE IO ERROR [OS]. Mission restore file is damaged, save0001.sav");
        }
    }
}

}  // namespace
