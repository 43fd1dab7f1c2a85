// The surface entity module: what its mission file sets up, the files it refuses, hits and
// collisions with what they post, and the save section read back or refused.
#include "surface_fixture.h"

#include "ownship/os.h"
#include "sim/save.h"
#include "sim/vmdb.h"

#include <functional>
#include <limits>

namespace {

using SurfaceEntities = surface_fixture;

// A quiet NaN that the cases below plant in positions, headings, masks, speeds and saved floats;
// each such case expects the file or image to be refused.
constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
// The exact fatal text se_init is expected to raise for every malformed mission file in
// BadFilesAreRefused, naming the file the fixture writes.
const char* const BAD_FILE = "FILE IO ERROR [SE]. Bad surface entity mission file, test.sem";
// The exact fatal text se_restore is expected to raise for a damaged or cut surface entity section
// of the save file.
const char* const DAMAGED = "FILE IO ERROR [SE]. Mission restore file is damaged, save0001.sav";

// Three targets, a radar cueing a kind-2 site without rounds, and an armed unit on a loop.
sem_file three_two_one() {
    // Builds the sample mission for the table and save tests: ids 11 to 13 are static targets, 14
    // the radar, 15 the cued site and 16 the moving unit, in the order the lists are expected to
    // hold them.
    sem_file f;
    // Three statics at north 0, 1000 and 2000, east 500, each with threshold 0.4, which the table
    // test reads back for id 12.
    for (int32_t i = 0; i < 3; ++i)
        f.statics.push_back({{.id = 11 + i, .model = TEST_SITE_MODEL, .north = 1000.0 * i, .east = 500.0}, 0.4f});
    // The radar has class 10 and targets aircraft slots 0 and 1, with no weapon and no rounds.
    sem_site radar = test_site(14, 10);
    radar.d = {.state = 2, .site_type = 5, .weapon_kind = 0, .rounds = 0, .targets = {0, 1}};
    sem_site site = test_site(15);
    // Site 15 starts in state 1 and lists 14 as its one linked site; with weapon kind 2 but zero
    // rounds it is expected to leave missile model 301 unmarked.
    site.d = {.state = 1, .site_type = 2, .weapon_kind = 2, .rounds = 0, .linked = {14}, .targets = {0}};
    // The flat mask is read three bands to a sector, so index 5 lands in sector 1, band 2 of
    // se_terrain_mask_table, where the table test looks for 0.25.
    site.mask[5] = 0.25f;
    f.sites = {radar, site};
    // The unit's north velocity of 10 is copied into the world velocity table; its three route
    // points, the last back at its start, are expected to load with the loop flag set and an end
    // marker of time -1 after the third.
    sem_unit unit{.e = {.id = 16, .model = TEST_SITE_MODEL, .north = 5000.0, .east = 5000.0}};
    unit.velocity[0] = 10.0f;
    unit.d = {.state = 2, .site_type = 3, .weapon_kind = 3, .rounds = 2, .targets = {0}};
    unit.route = {{60.0f, 5600.0, 5000.0}, {120.0f, 5600.0, 5600.0}, {180.0f, 5000.0, 5000.0}};
    f.units = {unit};
    return f;
}

// Loads the sample with an aircraft in slot 1, which the radar's target list refers to, and checks
// the lists, world tables, site records and model flags that se_init fills.
TEST_F(SurfaceEntities, ThreeTargetsTwoSitesAndAUnitFillTheirTables) {
    start_all({test_fighter(1)}, three_two_one());
    // Statics come first, then sites, then units, and the slot after the last listed id holds -1;
    // the moving list holds only the unit.
    ASSERT_EQ(se_list.count, 6);
    const int32_t order[] = {11, 12, 13, 14, 15, 16};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(se_list.entity[k], order[k]);
    EXPECT_EQ(se_list.entity[6], -1);
    ASSERT_EQ(se_moving_list.count, 1);
    EXPECT_EQ(se_moving_list.entity[0], 16);
    EXPECT_EQ(se_moving_list.entity[1], -1);

    const auto& w = world_tables;
    // Statics get class 7, sites keep their class from the file (10 for the radar, 9 for the site)
    // and the unit gets 6; the group index is the position within its own group, so the radar is
    // site 0 and the unit moving record 0.
    const uint8_t classes[] = {7, 7, 7, 10, 9, 6};
    const int32_t groups[] = {0, 1, 2, 0, 1, 0};
    for (int k = 0; k < 6; ++k) {
        int32_t id = order[k];
        EXPECT_EQ(w.entity_class[id], classes[k]) << id;
        EXPECT_EQ(w.entity_state[id], 1) << id;
        EXPECT_EQ(w.entity_vm_id[id], TEST_SITE_MODEL) << id;
        EXPECT_EQ(se_group_index_table[id], groups[k]) << id;
        // Every entity starts at full health and in state 1, with its model id recorded.
        EXPECT_FLOAT_EQ(se_health_table[id], 1.0f) << id;
        // On flat ground at sea level, the model's base on it.
        EXPECT_FLOAT_EQ(w.entity_position[id].down, 0.0f) << id;
    }
    // Only statics carry a threshold from the file, and only the unit has a velocity.
    EXPECT_FLOAT_EQ(se_threshold_table[12], 0.4f);
    EXPECT_FLOAT_EQ(w.entity_velocity[16][0], 10.0f);
    EXPECT_FLOAT_EQ(w.entity_velocity[11][0], 0.0f);

    // Site records are filled in file order; the first unused record is left with state 0, an
    // empty target list and an acquire time of -1.
    EXPECT_EQ(site(0).state, 2);
    EXPECT_EQ(site(0).site_type, 5);
    EXPECT_EQ(site(1).state, 1);
    EXPECT_EQ(site(1).linked_sites[0], 14);
    EXPECT_EQ(site(1).linked_sites[1], -1);
    EXPECT_EQ(site(1).target_list[0], 0);
    EXPECT_EQ(site(1).target_list[1], -1);
    EXPECT_FLOAT_EQ(site(1).se_terrain_mask_table[1][2], 0.25f);
    EXPECT_EQ(site(2).state, 0);
    EXPECT_EQ(site(2).target_list[0], -1);
    EXPECT_FLOAT_EQ(site(2).acquire_time, -1.0f);

    // The unit's site data lives inside its moving record; the unused record after it is cleared
    // like the unused site records.
    const se_moving_target_record& m = se_moving_target_records[0];
    EXPECT_EQ(m.site.weapon_kind, 3);
    EXPECT_EQ(m.route_loop, 1);
    EXPECT_FLOAT_EQ(m.se_route[2].time, 180.0f);
    EXPECT_FLOAT_EQ(m.se_route[3].time, -1.0f);
    EXPECT_EQ(se_moving_target_records[1].site.state, 0);
    EXPECT_EQ(se_moving_target_records[1].site.linked_sites[0], -1);

    // A unit firing kind 3 with rounds needs missile model 302; a kind-2 site with none needs no 301.
    EXPECT_EQ(vm_used_flags[302], 1);
    EXPECT_EQ(vm_used_flags[301], 0);
    // The entities' own model is marked used as well.
    EXPECT_EQ(vm_used_flags[TEST_SITE_MODEL], 1);
}

// Each case is a whole file that se_init must refuse with BAD_FILE; the lambdas build files that
// are valid apart from the one change named.
TEST_F(SurfaceEntities, BadFilesAreRefused) {
    // n statics with ids counting up from 11, so 141 of them run to id 151.
    auto many_statics = [](int n) {
        sem_file f;
        for (int i = 0; i < n; ++i) f.statics.push_back({{.id = 11 + i, .model = TEST_SITE_MODEL}});
        return f;
    };
    // One default test_site, changed by the given callback.
    auto with_site = [](const std::function<void(sem_site&)>& change) {
        sem_file f;
        f.sites = {test_site()};
        change(f.sites[0]);
        return f;
    };
    // A unit with id 20 and two route points at increasing times, changed by the given callback.
    auto with_unit = [](const std::function<void(sem_unit&)>& change) {
        sem_file f;
        sem_unit u{.e = {.id = 20, .model = TEST_SITE_MODEL}};
        u.route = {{10.0f, 100.0, 0.0}, {20.0f, 200.0, 0.0}};
        change(u);
        f.units = {u};
        return f;
    };
    // Refused counts here are 141 targets, 21 sites or units, 141 entities in all, 5 links, 11
    // targets and 10 route points; "ends before the last group" keeps 4 + 44 + 4 = 52 bytes of the
    // one-target file.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"no counts", ""},
        {"ends inside a record", sem_file_bytes(many_statics(2)).substr(0, 60)},
        {"ends before the last group", sem_file_bytes(many_statics(1)).substr(0, 4 + 44 + 4)},
        {"141 targets", sem_file_bytes(many_statics(141))},
        {"21 sites", [] {
             // 21 sites with ids 11 to 31.
             sem_file f;
             for (int i = 0; i < 21; ++i) f.sites.push_back(test_site(11 + i));
             return sem_file_bytes(f);
         }()},
        {"21 units", [] {
             sem_file f;
             for (int i = 0; i < 21; ++i) f.units.push_back({.e = {.id = 11 + i, .model = TEST_SITE_MODEL}});
             return sem_file_bytes(f);
         }()},
        {"141 entities in all", [&] {
             // 130 targets and 11 sites each stay within their own group's limit but add up to
             // 141, so only the total is exceeded; the site ids run on from 141 to 151 after the
             // statics' 11 to 140.
             sem_file f = many_statics(130);
             for (int i = 0; i < 11; ++i) f.sites.push_back(test_site(141 + i));
             return sem_file_bytes(f);
         }()},
        {"5 linked sites", sem_file_bytes(with_site([](sem_site& s) { s.d.linked = {1, 1, 1, 1, 1}; }))},
        {"11 targets", sem_file_bytes(with_site([](sem_site& s) { s.d.targets.assign(11, 0); }))},
        {"10 route points", sem_file_bytes(with_unit([](sem_unit& u) {
             // Ten points at times 10 to 100, still increasing, so only their count is wrong.
             u.route.clear();
             for (int i = 0; i < 10; ++i) u.route.push_back({10.0f * (i + 1), 0.0, 0.0});
         }))},
        {"id 0", sem_file_bytes(with_site([](sem_site& s) { s.e.id = 0; }))},
        {"id 171", sem_file_bytes(with_site([](sem_site& s) { s.e.id = 171; }))},
        {"an aircraft's slot", sem_file_bytes(with_site([](sem_site& s) { s.e.id = 1; }))},
        {"an id twice", [] {
             // The same id 30 used once as a static and once as a site.
             sem_file f;
             f.statics = {{{.id = 30, .model = TEST_SITE_MODEL}}};
             f.sites = {test_site(30)};
             return sem_file_bytes(f);
         }()},
        {"model 500", sem_file_bytes(with_site([](sem_site& s) { s.e.model = 500; }))},
        {"site class 7", sem_file_bytes(with_site([](sem_site& s) { s.cls = 7; }))},
        {"site class 11", sem_file_bytes(with_site([](sem_site& s) { s.cls = 11; }))},
        {"state 5", sem_file_bytes(with_site([](sem_site& s) { s.d.state = 5; }))},
        {"site type 6", sem_file_bytes(with_site([](sem_site& s) { s.d.site_type = 6; }))},
        {"site type -1", sem_file_bytes(with_site([](sem_site& s) { s.d.site_type = -1; }))},
        {"weapon kind 5", sem_file_bytes(with_site([](sem_site& s) { s.d.weapon_kind = 5; }))},
        {"north not a number", sem_file_bytes(with_site([](sem_site& s) { s.e.north = NOT_A_NUMBER; }))},
        {"heading not a number", sem_file_bytes(with_site([](sem_site& s) { s.e.heading = NOT_A_NUMBER; }))},
        {"mask not a number", sem_file_bytes(with_site([](sem_site& s) { s.mask[23] = NOT_A_NUMBER; }))},
        {"unit speed not a number", sem_file_bytes(with_unit([](sem_unit& u) { u.velocity[1] = NOT_A_NUMBER; }))},
        {"linked to a target", [] {
             // The link names id 30, which exists but is a static target rather than a site.
             sem_file f;
             f.statics = {{{.id = 30, .model = TEST_SITE_MODEL}}};
             f.sites = {test_site()};
             f.sites[0].d.linked = {30};
             return sem_file_bytes(f);
         }()},
        {"linked to nothing", sem_file_bytes(with_site([](sem_site& s) { s.d.linked = {50}; }))},
        {"targets a slot with no aircraft", sem_file_bytes(with_site([](sem_site& s) { s.d.targets = {0, 2}; }))},
        {"unit targets a surface entity",
         sem_file_bytes(with_unit([](sem_unit& u) { u.d = {.site_type = 1, .weapon_kind = 1, .targets = {20}}; }))},
    };
    // The fighter in slot 1 makes id 1 an aircraft's slot and leaves slot 2 without an aircraft,
    // as two of the cases need.
    start({test_fighter(1)});
    for (const auto& c : cases) {
        write_file(dir.file("test.sem"), c.bytes);
        // fatal_of returns the fatal error se_init raises, so each case's message can be compared;
        // the file is rewritten before each attempt.
        fatal_error e = fatal_of([] { se_init(); });
        EXPECT_EQ(e.message, BAD_FILE) << c.name;
    }
    // References are checked once all groups are in: a site may be cued by one listed after it,
    // and lists end at their end markers whatever follows.
    sem_file late;
    // Site 11 links to 12, which is listed after it; its links end at the 0, so 99 is never looked
    // up, and site 12's targets end at the -1, so 77 is never looked up either.
    late.sites = {test_site(11), test_site(12)};
    late.sites[0].d.linked = {12, 0, 99};
    late.sites[1].d.targets = {1, -1, 77};
    write_file(dir.file("test.sem"), sem_file_bytes(late));
    // Loads without a fatal error, giving both sites.
    se_init();
    EXPECT_EQ(se_list.count, 2);
}

// SetUp writes only test.acm, so no test.sem exists; se_init cannot open it and names the file.
TEST_F(SurfaceEntities, AMissingFileIsNamed) {
    start({});
    fatal_error e = fatal_of([] { se_init(); });
    EXPECT_EQ(e.message, "FILE IO ERROR [SE]. Could not open surface entity mission file, test.sem");
}

// Weapon entity 160, cause code 7, flight time 12.5 and miss distance 30 are fixed so the
// shot-result payload can be checked field by field.
hit_message hit(int32_t entity, uint8_t kind, float value, int32_t shooter = 0) {
    hit_message h{};
    h.entity_hit = entity;
    h.aimed_at = entity;
    h.shooter = shooter;
    h.hit_kind = kind;
    h.weapon_entity = 160;
    h.value = value;
    h.cause_code = 7;
    h.flight_time = 12.5f;
    h.miss_distance = 30.0f;
    return h;
}

TEST_F(SurfaceEntities, HitsDamageKillAndReport) {
    // Per these cases, damage is taken off health and the entity is destroyed once health is below
    // its threshold: 1.0 - 0.25 = 0.75 is below 0.8 but not below 0.7. Kind 2 with value 1
    // destroys without touching health; value 0 and kind 0 only report a shot result with the
    // hit's own cause 7, while kills report 16 and any hit on a wreck reports 17.
    const struct {
        const char* name;
        float threshold;
        hit_message h;
        bool dead_before;
        float health;         // afterwards
        bool destroyed;
        bool scored;          // SKP 5
        int32_t cause;        // of SKP 2, -1 for none
    } cases[] = {
        {"a quarter off, threshold 0.8", 0.8f, hit(11, 1, 0.25f), false, 0.75f, true, true, -1},
        {"a quarter off, threshold 0.7", 0.7f, hit(11, 1, 0.25f), false, 0.75f, false, false, -1},
        {"a drawn kill of value 0", 0.7f, hit(11, 2, 0.0f), false, 1.0f, false, false, 7},
        {"a near miss of kind 0", 0.7f, hit(11, 0, 0.0f), false, 1.0f, false, false, 7},
        {"a sure kill", 0.7f, hit(11, 2, 1.0f), false, 1.0f, true, true, 16},
        {"a sure kill by an aircraft", 0.7f, hit(11, 2, 1.0f, 3), false, 1.0f, true, false, 16},
        {"a hit on a wreck", 0.7f, hit(11, 2, 1.0f), true, 1.0f, true, false, 17},
        {"a miss on a wreck", 0.7f, hit(11, 0, 0.0f), true, 1.0f, false, false, 17},
    };
    // Each case reloads the one-static mission with an aircraft in slot 3, so health, state and
    // the kept messages start fresh.
    for (const auto& c : cases) {
        sem_file f;
        f.statics = {{{.id = 11, .model = TEST_SITE_MODEL, .side = 2}, c.threshold}};
        start_all({test_fighter(3)}, f);
        // A wreck is made by setting the world state to 0 directly.
        if (c.dead_before) world_tables.entity_state[11] = 0;
        // The handler posts its reports, and the dispatch delivers them to the modules kept by
        // keep_message.
        se_handle_message(SE_MSG_HIT, &c.h);
        msg_dispatch(0.0f);
        EXPECT_FLOAT_EQ(se_health_table[11], c.health) << c.name;
        EXPECT_EQ(world_tables.entity_state[11], c.destroyed || c.dead_before ? 0 : 1) << c.name;
        // A VO kill follows the destroyed column, which includes the hit on an existing wreck.
        EXPECT_EQ(to(MODULE_VO, VO_MSG_KILL).size(), c.destroyed ? 1u : 0u) << c.name;
        auto kills = to(MODULE_SKP, SKP_MSG_SURFACE_KILL);
        // Shooter 0 is scored and shooter 3 is not, and a wreck is not scored again.
        ASSERT_EQ(kills.size(), c.scored ? 1u : 0u) << c.name;
        if (c.scored) {
            EXPECT_EQ(kills[0].payload[0], 2) << c.name;
        }
        auto shots = to(MODULE_SKP, SKP_MSG_SHOT_RESULT);
        ASSERT_EQ(shots.size(), c.cause >= 0 ? 1u : 0u) << c.name;
        if (c.cause >= 0) {
            // Shot-result payload as read here: byte 0 is 0 for a kind-0 miss and 2 otherwise,
            // then the weapon entity at offset 4, cause at 8, hit value at 12, flight time at 16
            // and miss distance at 20.
            EXPECT_EQ(shots[0].payload[0], c.h.hit_kind == 0 ? 0 : 2) << c.name;
            EXPECT_EQ(shots[0].i32(4), 160) << c.name;
            EXPECT_EQ(shots[0].i32(8), c.cause) << c.name;
            EXPECT_FLOAT_EQ(shots[0].f32(12), c.h.value) << c.name;
            EXPECT_FLOAT_EQ(shots[0].f32(16), 12.5f) << c.name;
            EXPECT_FLOAT_EQ(shots[0].f32(20), 30.0f) << c.name;
        }
    }
}

// Each message names something se does not own or a code it does not handle: a hit on aircraft
// slot 3, collisions with slot 3 and with id 200, and code 9.
TEST_F(SurfaceEntities, MessagesForOthersAreIgnored) {
    sem_file f;
    f.statics = {{{.id = 11, .model = TEST_SITE_MODEL}}};
    start_all({test_fighter(3)}, f);
    hit_message h = hit(3, 2, 1.0f);
    se_handle_message(SE_MSG_HIT, &h);
    int32_t aircraft = 3, outside = 200;
    se_handle_message(SE_MSG_COLLISION, &aircraft);
    se_handle_message(SE_MSG_COLLISION, &outside);
    se_handle_message(9, &aircraft);
    msg_dispatch(0.0f);
    // Nothing is posted, and the aircraft's state is untouched.
    EXPECT_TRUE(delivered().empty());
    EXPECT_EQ(world_tables.entity_state[3], 1);
}

// The ownship's north speed decides the outcome: 49 leaves the static whole, while 50 destroys it
// and sets its health to 0, unlike a hit kill, which leaves health at 1.
TEST_F(SurfaceEntities, CollisionsDestroyOnlyAtSpeedAndOnlyOnce) {
    const struct {
        float speed;
        bool destroyed;
    } cases[] = {{49.0f, false}, {50.0f, true}};
    for (const auto& c : cases) {
        sem_file f;
        f.statics = {{{.id = 11, .model = TEST_SITE_MODEL, .side = 2}}};
        start_all({}, f);
        // Slot 0's velocity is the speed the collision handler compares.
        world_tables.entity_velocity[0][0] = c.speed;
        int32_t e = 11;
        se_handle_message(SE_MSG_COLLISION, &e);
        msg_dispatch(0.0f);
        EXPECT_EQ(world_tables.entity_state[11], c.destroyed ? 0 : 1) << c.speed;
        EXPECT_FLOAT_EQ(se_health_table[11], c.destroyed ? 0.0f : 1.0f) << c.speed;
        EXPECT_EQ(to(MODULE_VO, VO_MSG_KILL).size(), c.destroyed ? 1u : 0u) << c.speed;
        EXPECT_EQ(to(MODULE_SKP, SKP_MSG_SURFACE_KILL).size(), c.destroyed ? 1u : 0u) << c.speed;
        // The bookkeeper reports the wreck again next frame: it is not scored twice.
        se_handle_message(SE_MSG_COLLISION, &e);
        msg_dispatch(0.0f);
        EXPECT_EQ(to(MODULE_SKP, SKP_MSG_SURFACE_KILL).size(), c.destroyed ? 1u : 0u) << c.speed;
    }
}

// Holds raw byte copies of the surface list and record blocks, so a restore can be compared byte
// for byte with what was saved.
struct surface_save_fixture : surface_fixture {
    std::vector<uint8_t> lists, records;
    void take() {
        // The range from each block to one past it covers exactly sizeof the block.
        lists.assign(reinterpret_cast<uint8_t*>(&se_list_block), reinterpret_cast<uint8_t*>(&se_list_block + 1));
        records.assign(reinterpret_cast<uint8_t*>(&se_record_block), reinterpret_cast<uint8_t*>(&se_record_block + 1));
    }
    // Returns memory to the taken image, overwriting whatever a restore or a corruption left.
    void put_back() {
        std::memcpy(&se_list_block, lists.data(), lists.size());
        std::memcpy(&se_record_block, records.data(), records.size());
    }
    bool same_as_now() const {
        return std::memcmp(lists.data(), &se_list_block, lists.size()) == 0 &&
               std::memcmp(records.data(), &se_record_block, records.size()) == 0;
    }
    // Writes a save file holding only the surface section, which the size check in the next test
    // relies on.
    void save() {
        save_file_begin();
        se_save();
        save_file_commit();
    }
};
using SurfaceSave = surface_save_fixture;

// Flies the sample for 70 s, past the unit's first route time of 60, saves, then checks that the
// section is the marker followed directly by the list block image (2188 bytes) and the record
// block image (14772 bytes).
TEST_F(SurfaceSave, TheSectionHoldsBothImagesAndReadsBack) {
    start_all({test_fighter(1)}, three_two_one());
    place_ownship(20000.0, 0.0, 3000.0f, -300.0f, 0.0f);
    // 70 / 0.05 rounds to 1400 frames.
    run_surface(70.0f);
    save();
    std::string bytes = read_file(dir.file("save0001.sav"));
    const std::string marker = "\nSURFACE_ENTITY_SAVE\n";
    ASSERT_EQ(bytes.compare(0, marker.size(), marker), 0);
    ASSERT_EQ(bytes.size(), marker.size() + 2188u + 14772u);
    EXPECT_EQ(std::memcmp(bytes.data() + marker.size(), &se_list_block, 2188), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + marker.size() + 2188, &se_record_block, 14772), 0);

    // se_init reloads the file's mission, which must differ from the flown state or the restore
    // check proves nothing; se_restore must then bring back every byte.
    take();
    se_init();
    ASSERT_FALSE(same_as_now());
    se_restore();
    EXPECT_TRUE(same_as_now());
}

// A save file with only an ownship section gives se_restore nothing to read, so the state from
// se_init stays as it is.
TEST_F(SurfaceSave, WithoutTheSectionTheNewMissionStays) {
    start_all({test_fighter(1)}, three_two_one());
    write_file(dir.file("save0001.sav"), "\nOWNSHIP_SAVE\nxxxx");
    take();
    se_restore();
    EXPECT_TRUE(same_as_now());
}

TEST_F(SurfaceSave, DamagedImagesAreRefused) {
    start_all({test_fighter(1)}, three_two_one());
    // Each case breaks one value in the live tables; some hit unused slots past the list ends or
    // records no entity uses, showing the restore checks those too.
    const struct {
        const char* name;
        std::function<void()> corrupt;
    } cases[] = {
        {"list count 141", [] { se_list.count = 141; }},
        {"list count -1", [] { se_list.count = -1; }},
        {"listed id 171", [] { se_list.entity[2] = 171; }},
        {"listed id 0", [] { se_list.entity[0] = 0; }},
        {"an id beyond the count", [] { se_list.entity[7] = 20; }},
        {"moving count 21", [] { se_moving_list.count = 21; }},
        {"more units than entities", [] { se_list.count = 0; }},
        {"moving id -1", [] { se_moving_list.entity[0] = -1; }},
        {"group index 20", [] { se_group_index_table[40] = 20; }},
        {"group index -1", [] { se_group_index_table[15] = -1; }},
        {"shown state 5", [] { se_site_state_table[15] = 5; }},
        {"sector bearing", [] { se_sector_bearing_table[14] = NOT_A_NUMBER; }},
        {"health", [] { se_health_table[11] = NOT_A_NUMBER; }},
        {"threshold", [] { se_threshold_table[11] = std::numeric_limits<float>::infinity(); }},
        {"site state 5", [] { se_threat_site_records[0].state = 5; }},
        {"site type 6", [] { se_threat_site_records[1].site_type = 6; }},
        {"weapon kind 5", [] { se_threat_site_records[1].weapon_kind = 5; }},
        {"linked site 171", [] { se_threat_site_records[1].linked_sites[0] = 171; }},
        {"target 171", [] { se_threat_site_records[0].target_list[1] = 171; }},
        {"tracked 171", [] { se_threat_site_records[0].track_target = 171; }},
        {"tracked -2", [] { se_threat_site_records[0].track_target = -2; }},
        {"cue time", [] { se_threat_site_records[1].cue_time = NOT_A_NUMBER; }},
        {"mask", [] { se_threat_site_records[19].se_terrain_mask_table[7][2] = NOT_A_NUMBER; }},
        {"unit state 5", [] { se_moving_target_records[0].site.state = 5; }},
        {"route index 9", [] { se_moving_target_records[0].route_index = 9; }},
        {"route index -1", [] { se_moving_target_records[3].route_index = -1; }},
        {"route point", [] { se_moving_target_records[0].se_route[1].north = NOT_A_NUMBER; }},
        {"route time", [] { se_moving_target_records[0].se_route[4].time = NOT_A_NUMBER; }},
        {"route start", [] { se_moving_target_records[0].route_start_time = NOT_A_NUMBER; }},
    };
    // The clean image is taken once, and every case starts from it.
    take();
    for (const auto& c : cases) {
        // The corrupted tables are saved, memory is put back to the clean image, and only then is
        // the file restored, so the refusal comes from the file's content.
        c.corrupt();
        save();
        put_back();
        fatal_error e = fatal_of([] { se_restore(); });
        EXPECT_EQ(e.message, DAMAGED) << c.name;
        // Puts back the clean image again, so the next case starts from it whatever the refused
        // restore left behind.
        put_back();
    }
    save();
    std::string bytes = read_file(dir.file("save0001.sav"));
    // The cuts keep 21 bytes (the marker alone), then the marker plus the 2188-byte list image
    // without the records, then all but the last byte.
    for (size_t keep : {size_t{21}, size_t{21 + 2188}, bytes.size() - 1}) {
        write_file(dir.file("save0001.sav"), bytes.substr(0, keep));
        fatal_error e = fatal_of([] { se_restore(); });
        EXPECT_EQ(e.message, DAMAGED) << keep;
    }
}

}  // namespace

namespace {

using SurfaceWorld = surface_fixture;

// After te_reground_entities the two sites' masks are rebuilt from the flat ground, overwriting
// the planted 0.7, while the unit keeps the 0.3 that its file mask put at sector 1, band 1 (index
// 4, at three bands to a sector).
TEST_F(SurfaceWorld, SitesTakeTheirMaskFromTheGroundUnitsKeepTheFiles) {
    sem_file f = three_two_one();
    f.units[0].mask[4] = 0.3f;
    start_all({test_fighter(1)}, f);
    site(0).se_terrain_mask_table[2][1] = 0.7f;
    world_tables.entity_class[0] = ENTITY_FREE;   // the ownship's own placement is not under test
    te_reground_entities();
    // Flat ground: the floor value in every cell of both sites' masks.
    for (int i = 0; i < 2; ++i)
        for (const auto& sector : site(i).se_terrain_mask_table)
            for (float band : sector) EXPECT_FLOAT_EQ(band, 0.01f) << i;
    EXPECT_FLOAT_EQ(se_moving_target_records[0].site.se_terrain_mask_table[1][1], 0.3f);
    // The unit is set on the flat ground at height 0 as well.
    EXPECT_FLOAT_EQ(world_tables.entity_position[16].down, 0.0f);
}

// The ownship, given the fighter model and placed 6 up near the static at the origin, is reported
// to both SE and OS at 999 ft above ground but not at 1000.
TEST_F(SurfaceWorld, TheBookkeeperReportsGroundCollisionsBelowAThousandFeet) {
    sem_file f;
    f.statics = {{{.id = 11, .model = TEST_SITE_MODEL, .north = 0.0, .east = 0.0}}};
    start_all({}, f);
    world_tables.entity_vm_id[0] = TEST_FIGHTER_MODEL;
    world_tables.entity_position[0] = {10.0, 5.0, -6.0f};
    const struct {
        float height_above_ground;
        size_t reports;
    } cases[] = {{999.0f, 1}, {1000.0f, 0}};
    // SE's handler is replaced by keep_message, so the report is recorded instead of acted on.
    te_module_table[MODULE_SE].handle_message = keep_message<MODULE_SE>;
    for (const auto& c : cases) {
        delivered().clear();
        os_public.os_height_above_ground = c.height_above_ground;
        bkp_update();
        msg_dispatch(world_tables.sim_time);
        auto surface = to(MODULE_SE, SE_MSG_COLLISION);
        ASSERT_EQ(surface.size(), c.reports) << c.height_above_ground;
        if (c.reports) {
            // The collision payload holds the entity id in its first four bytes.
            EXPECT_EQ(surface[0].i32(0), 11);
        }
        EXPECT_EQ(to(MODULE_OS, OS_MSG_COLLISION).size(), c.reports) << c.height_above_ground;
    }
}

}  // namespace
