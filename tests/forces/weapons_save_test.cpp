// The missile, bomb and gun save sections: their images written and read back, a restored
// battle that flies on exactly as the saved one (also with a missile between its end and its
// removal), and damaged or cut sections refused.
#include "weapons_world.h"

#include "sim/save.h"

#include <functional>
#include <limits>

namespace {

// A quiet NaN planted in missile, bomb and gun floats by the damaged-image cases.
constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
// The aircraft slot given to the second aircraft and passed to the launch and fire calls.
constexpr int FIGHTER = 5;

// Copies of every block that the three save sections hold, taken and put back as a whole so a
// restore can be compared with the saved state and a corruption undone.
struct weapons_image {
    msl_shared_block_record shared;
    msl_record_block_record records;
    bmb_list_record bombs;
    std::vector<bmb_record> bomb_records;
    std::vector<int32_t> bomb_index;
    gun_published_block_record published;
    std::vector<gun_burst_record> bursts;
    gun_target_site_list_record sites;

    void take() {
        shared = msl_shared_block;
        records = msl_record_block;
        bombs = bmb_list;
        // The arrays are copied at their full sizes: BMB_MAX_IN_FLIGHT records, ENTITY_SLOTS
        // indexes and GUN_BURSTS bursts.
        bomb_records.assign(bmb_records, bmb_records + BMB_MAX_IN_FLIGHT);
        bomb_index.assign(bmb_index_table, bmb_index_table + ENTITY_SLOTS);
        published = gun_published_block;
        bursts.assign(gun_bursts, gun_bursts + GUN_BURSTS);
        sites = gun_target_site_list;
    }
    void put_back() const {
        msl_shared_block = shared;
        msl_record_block = records;
        bmb_list = bombs;
        std::copy(bomb_records.begin(), bomb_records.end(), bmb_records);
        std::copy(bomb_index.begin(), bomb_index.end(), bmb_index_table);
        gun_published_block = published;
        std::copy(bursts.begin(), bursts.end(), gun_bursts);
        gun_target_site_list = sites;
    }
    // The comparison is bytewise over whole blocks, padding included, so a restore must write back
    // exactly the bytes saved.
    bool same_as_now() const {
        return std::memcmp(&shared, &msl_shared_block, sizeof shared) == 0 &&
               std::memcmp(&records, &msl_record_block, sizeof records) == 0 && std::memcmp(&bombs, &bmb_list, sizeof bombs) == 0 &&
               std::memcmp(bomb_records.data(), bmb_records, sizeof bmb_records) == 0 &&
               std::memcmp(bomb_index.data(), bmb_index_table, sizeof bmb_index_table) == 0 &&
               std::memcmp(&published, &gun_published_block, sizeof published) == 0 &&
               std::memcmp(bursts.data(), gun_bursts, sizeof gun_bursts) == 0 &&
               std::memcmp(&sites, &gun_target_site_list, sizeof sites) == 0;
    }
};

// SetUp leaves a battle in the air, and the helpers save, restore and compare against the saved
// image.
struct WeaponsSave : weapons_world_fixture {
    weapons_image saved;
    // The world tables at the moment of the save, put back before the restore so both flights
    // start from the same world.
    world_tables_record world{};

    // A battle in full swing: missiles both ways, bombs falling, bursts of rounds in the air.
    void SetUp() override {
        // Places the ownship, two more aircraft and one static, launches three missiles and
        // releases two bombs, one of them jettisoned; the section test right after SetUp expects 3
        // missiles and 2 bombs still listed.
        weapons_world_fixture::SetUp();
        place_ownship(0.0, 0.0, 4000.0f, 600.0f, 0.0f);
        add_aircraft(FIGHTER, 25000.0, 0.0, 4000.0f, -500.0f, 0.0f);
        add_aircraft(6, -8000.0, 500.0, 4000.0f, 600.0f, 0.0f);
        add_surface(40, ENTITY_STATIC_OBJECT, 9000.0, 0.0);
        launch(2, 0, FIGHTER);
        launch(1, 6, 0);
        launch(1, 0, -1, 1);
        release(1, 0, -1, 2);
        release(BMB_JETTISONED, 0, -1, 4, 215);
        // Two seconds of flight (40 frames of 0.05 s) before the guns open.
        for (int i = 0; i < 40; ++i) step(0.05f);
        // For six frames both sides post a fire message to GUN, which leaves two bursts listed.
        for (int i = 0; i < 6; ++i) {
            gun_fire_payload own{1, 0, FIGHTER, 6}, theirs{1, 6, 0, 4};
            post(MODULE_GUN, GUN_MSG_FIRE, &own, sizeof own);
            post(MODULE_GUN, GUN_MSG_FIRE, &theirs, sizeof theirs);
            step(0.05f);
        }
    }
    // Each step runs a frame and then moves the entities by the same dt.
    void step(float dt) {
        frame(dt);
        move_entities(dt);
    }
    // The sections are written in this order, which TheSectionsHoldTheirImages checks by walking
    // the file.
    void save() {
        save_file_begin();
        msl_save();
        bmb_save();
        gun_save();
        save_file_commit();
    }
    // Each module is initialised before its restore, so the restore lands on a fresh module rather
    // than on the flown state.
    void restore() {
        msl_init();
        msl_restore();
        bmb_init();
        bmb_restore();
        gun_init();
        gun_restore();
    }
    // Saves now, flies on, then restores into fresh modules and flies the same again.
    void expect_identical_continuation(int frames) {
        // Takes the saved image and world at the save, flies on and records the result, then puts
        // the world back, restores and flies the same frames, expecting the same bytes everywhere.
        save();
        saved.take();
        world = world_tables;
        for (int i = 0; i < frames; ++i) step(0.05f);
        weapons_image flown;
        flown.take();
        world_tables_record flown_world = world_tables;
        auto flown_log = payload_log().size();

        world_tables = world;
        // Messages queued during the first flight are dropped so they cannot leak into the second
        // one.
        msg_queue_init();
        restore();
        // The restore alone must reproduce the saved image before any frame is flown.
        EXPECT_TRUE(saved.same_as_now());
        payload_log().clear();
        for (int i = 0; i < frames; ++i) step(0.05f);
        EXPECT_TRUE(flown.same_as_now());
        EXPECT_EQ(std::memcmp(&flown_world, &world_tables, sizeof world_tables), 0);
        // The first flight's log must not be empty, so a battle that posts nothing cannot pass as
        // identical.
        EXPECT_GT(flown_log, 0u);
    }
};

// Walks the file: each marker is followed directly by its blocks, missile 672 + 1644 bytes, bomb
// 48 + 680 + 684, and gun 3900 + 3936 followed by the site list's count (4) and entities (684),
// with nothing after.
TEST_F(WeaponsSave, TheSectionsHoldTheirImages) {
    save();
    std::string bytes = read_file(dir.file("save0001.sav"));
    const std::string msl = "\nMISSILE_SAVE\n", bmb = "\nBOMB_SAVE\n", gun = "\nGUN_SAVE\n";
    size_t at = 0;
    ASSERT_EQ(bytes.compare(at, msl.size(), msl), 0);
    at += msl.size();
    EXPECT_EQ(std::memcmp(bytes.data() + at, &msl_shared_block, 672), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + at + 672, &msl_record_block, 1644), 0);
    at += 672 + 1644;
    ASSERT_EQ(bytes.compare(at, bmb.size(), bmb), 0);
    at += bmb.size();
    EXPECT_EQ(std::memcmp(bytes.data() + at, &bmb_list, 48), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + at + 48, bmb_records, 680), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + at + 728, bmb_index_table, 684), 0);
    at += 48 + 680 + 684;
    ASSERT_EQ(bytes.compare(at, gun.size(), gun), 0);
    at += gun.size();
    EXPECT_EQ(std::memcmp(bytes.data() + at, &gun_published_block, 3900), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + at + 3900, gun_bursts, 3936), 0);
    // The site list is compared as its count and its entity array separately.
    EXPECT_EQ(std::memcmp(bytes.data() + at + 7836, &gun_target_site_list.count, 4), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + at + 7840, gun_target_site_list.entity, 684), 0);
    EXPECT_EQ(bytes.size(), at + 7840 + 684);
    // The battle is really in the air.
    EXPECT_EQ(msl_list.count, 3);
    EXPECT_EQ(bmb_list.count, 2);
    EXPECT_EQ(gun_burst_list.count, 2);
}

TEST_F(WeaponsSave, ARestoredBattleFliesOnExactly) { expect_identical_continuation(200); }

TEST_F(WeaponsSave, AMissileBetweenItsEndAndItsRemoval) {
    // Fly until one missile has ended and waits for its removal in the next frame.
    int32_t waiting = -1;
    // Up to 400 frames (20 s), until some record in use has ended but not yet been removed.
    for (int i = 0; i < 400 && waiting < 0; ++i) {
        step(0.05f);
        for (const msl_record& r : msl_records)
            if (r.kind != 0 && r.ended) waiting = r.entity;
    }
    ASSERT_GE(waiting, 0);
    // Only 3 frames, so the continuation covers the frame that removes it.
    expect_identical_continuation(3);
    EXPECT_EQ(world_tables.entity_class[waiting], ENTITY_FREE) << "the removal the save could not keep came all the same";
}

// A save with only an ownship section must leave the freshly initialised modules untouched.
TEST_F(WeaponsSave, WithoutTheSectionsTheNewMissionStays) {
    write_file(dir.file("save0001.sav"), "\nOWNSHIP_SAVE\nxxxx");
    msl_init();
    bmb_init();
    gun_init();
    saved.take();
    msl_restore();
    bmb_restore();
    gun_restore();
    EXPECT_TRUE(saved.same_as_now());
}

TEST_F(WeaponsSave, DamagedImagesAreRefused) {
    // Reads the first listed missile's entity when a case runs, so the cases that reach a record
    // through msl_index_table follow the live list.
    auto m0 = [] { return msl_list.entity[0]; };
    // Each case also names the module whose restore must refuse the file, and only that module's
    // restore is run.
    const struct {
        const char* name;
        const char* module;
        std::function<void()> corrupt;
    } cases[] = {
        {"missile count 11", "MSL", [] { msl_list.count = 11; }},
        {"missile count -1", "MSL", [] { msl_list.count = -1; }},
        {"listed missile in slot 0", "MSL", [] { msl_list.entity[0] = 0; }},
        {"listed missile in slot 171", "MSL", [] { msl_list.entity[1] = 171; }},
        {"listed target -2", "MSL", [] { msl_list.target[0] = -2; }},
        {"listed launcher 200", "MSL", [] { msl_list.launcher[2] = 200; }},
        {"list state 16", "MSL", [] { msl_list.guidance_state[0] = 16; }},
        {"attitude", "MSL", [] { msl_list.attitude[0][1][2] = NOT_A_NUMBER; }},
        {"motor phase 3", "MSL", [] { msl_motor_phase_table[40] = 3; }},
        {"time to impact", "MSL", [] { msl_time_to_impact = NOT_A_NUMBER; }},
        {"index 10", "MSL", [] { msl_index_table[7] = 10; }},
        {"two entries on one record", "MSL", [=] { msl_index_table[msl_list.entity[1]] = msl_index_table[m0()]; }},
        {"record kind 11", "MSL", [=] { msl_records[msl_index_table[m0()]].kind = 11; }},
        {"record kind 0 while listed", "MSL", [=] { msl_records[msl_index_table[m0()]].kind = 0; }},
        {"type not the kind", "MSL", [=] { msl_records[msl_index_table[m0()]].type = 1; }},
        {"record entity", "MSL", [=] { msl_records[msl_index_table[m0()]].entity = 3; }},
        {"record target 171", "MSL", [=] { msl_records[msl_index_table[m0()]].target = 171; }},
        {"guidance state 16", "MSL", [=] { msl_records[msl_index_table[m0()]].guidance_state = 16; }},
        {"end state 200", "MSL", [=] { msl_records[msl_index_table[m0()]].end_state = 200; }},
        {"ended 2", "MSL", [=] { msl_records[msl_index_table[m0()]].ended = 2; }},
        {"range", "MSL", [=] { msl_records[msl_index_table[m0()]].range = NOT_A_NUMBER; }},
        {"aim point", "MSL", [=] { msl_records[msl_index_table[m0()]].aim_north = std::numeric_limits<double>::infinity(); }},
        {"an unlisted record in use", "MSL", [] { msl_records[9].kind = 1; }},
        {"bomb count 11", "BMB", [] { bmb_list.count = 11; }},
        {"bomb in slot 0", "BMB", [] { bmb_list.entity[0] = 0; }},
        {"bomb index -1", "BMB", [] { bmb_index_table[3] = -1; }},
        {"bomb record entity", "BMB", [] { bmb_records[bmb_index_table[bmb_list.entity[0]]].entity = 7; }},
        {"bomb kind 7", "BMB", [] { bmb_records[bmb_index_table[bmb_list.entity[0]]].kind = 7; }},
        {"bomb kind 0 while listed", "BMB", [] { bmb_records[bmb_index_table[bmb_list.entity[0]]].kind = 0; }},
        {"bomb target 171", "BMB", [] { bmb_records[bmb_index_table[bmb_list.entity[0]]].target = 171; }},
        {"bomb releaser -1", "BMB", [] { bmb_records[bmb_index_table[bmb_list.entity[0]]].releaser = -1; }},
        {"bomb fall time", "BMB", [] { bmb_records[bmb_index_table[bmb_list.entity[1]]].fall_time = NOT_A_NUMBER; }},
        {"bomb drag", "BMB", [] { bmb_records[bmb_index_table[bmb_list.entity[1]]].drag_speed = NOT_A_NUMBER; }},
        {"an unlisted bomb record in use", "BMB", [] { bmb_records[9].kind = 2; }},
        {"burst count 5", "GUN", [] { gun_burst_list.count = 5; }},
        {"burst index 4", "GUN", [] { gun_burst_list.burst[0] = 4; }},
        {"a burst listed twice", "GUN", [] { gun_burst_list.burst[1] = gun_burst_list.burst[0]; }},
        {"live rounds 40", "GUN", [] { gun_burst_list.live_rounds[gun_burst_list.burst[0]] = 40; }},
        {"live slot 40", "GUN", [] { gun_burst_list.live_slots[gun_burst_list.burst[0]][0] = 40; }},
        {"a live slot twice", "GUN", [] {
             int b = gun_burst_list.burst[0];
             gun_burst_list.live_slots[b][1] = gun_burst_list.live_slots[b][0];
         }},
        {"gun type 4", "GUN", [] { gun_bursts[gun_burst_list.burst[0]].gun_type = 4; }},
        {"an unlisted burst in use", "GUN", [] { gun_bursts[3].gun_type = 1; }},
        {"burst shooter 171", "GUN", [] { gun_bursts[gun_burst_list.burst[0]].shooter = 171; }},
        {"next slot 40", "GUN", [] { gun_bursts[gun_burst_list.burst[0]].next_slot = 40; }},
        {"round velocity", "GUN", [] { gun_bursts[gun_burst_list.burst[0]].rounds[2].velocity[1] = NOT_A_NUMBER; }},
        {"disarmed 2", "GUN", [] { gun_bursts[gun_burst_list.burst[0]].rounds[2].disarmed = 2; }},
        {"round position", "GUN", [] { gun_round_table[1][5].down = NOT_A_NUMBER; }},
        {"impact point", "GUN", [] { gun_impact_point.north = std::numeric_limits<double>::quiet_NaN(); }},
        {"site count 172", "GUN", [] { gun_target_site_list.count = 172; }},
        {"site entity -1", "GUN", [] {
             gun_target_site_list.count = 1;
             gun_target_site_list.entity[0] = -1;
         }},
    };
    // The clean image is taken once, and each case is saved corrupted, put back and restored, as
    // in the surface test.
    saved.take();
    for (const auto& c : cases) {
        c.corrupt();
        save();
        saved.put_back();
        fatal_error e = fatal_of([&] {
            if (std::string(c.module) == "MSL") msl_restore();
            if (std::string(c.module) == "BMB") bmb_restore();
            if (std::string(c.module) == "GUN") gun_restore();
        });
        EXPECT_EQ(e.message, std::string("FILE IO ERROR [") + c.module + "]. Mission restore file is damaged, save0001.sav")
            << c.name;
        saved.put_back();
    }
    // After all cases, a clean save and a full restore must match the clean image, showing the
    // put_backs left nothing behind.
    save();
    restore();
    EXPECT_TRUE(saved.same_as_now());
}

// The cuts: 14 + 100 ends inside the missile images; 14 + 2316 + 11 + 700 keeps the whole missile
// section and the bomb marker but stops 700 bytes into the 1412 bytes of bomb images; the last
// keeps all but the final gun byte.
TEST_F(WeaponsSave, ACutSectionIsRefused) {
    save();
    std::string bytes = read_file(dir.file("save0001.sav"));
    const struct {
        const char* module;
        size_t keep;
        std::function<void()> restore;
    } cases[] = {
        {"MSL", 14 + 100, [] { msl_restore(); }},
        {"BMB", 14 + 2316 + 11 + 700, [] { bmb_restore(); }},
        {"GUN", bytes.size() - 1, [] { gun_restore(); }},
    };
    for (const auto& c : cases) {
        write_file(dir.file("save0001.sav"), bytes.substr(0, c.keep));
        // Each module's restore is run alone on its cut file.
        fatal_error e = fatal_of(c.restore);
        EXPECT_EQ(e.message, std::string("FILE IO ERROR [") + c.module + "]. Mission restore file is damaged, save0001.sav");
    }
}

}  // namespace
