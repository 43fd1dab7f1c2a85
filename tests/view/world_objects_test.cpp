// World object drawing, recorded at the group layer's door: liveries, engine, gear and stores by
// distance, wrecks, the inside view, the inset camera, ground sites and parked aircraft, weapons
// and their impacts, tracer rounds, and the animated objects and effects the flashes start.
#include "forces/ac.h"
#include "frame/settings.h"
#include "ownship/gun.h"
#include "sim/terrain.h"
#include "sound/snd.h"
#include "support.h"
#include "view/effects.h"
#include "view/group_draw.h"
#include "view/objects.h"
#include "view/view.h"
#include "view/vo.h"
#include "view/world_objects.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// One captured call to the group-draw hook, keeping every argument so a test can check the group,
// variant, pose, kinds, magnify flag, texture and frame that the drawing code passed.
struct draw_call {
    int32_t group, variant;
    render_pose pose;
    int kind, camera_kind, texture_frame, magnify;
    rw_texture* texture;
    int32_t frame;
};

// Holds the calls of one drawing pass only, because SetUp and draw() both clear it first.
std::vector<draw_call> g_calls;
// SetUp sets this to -1, which matches no group, so by default every call reports its group as
// queued.
int32_t g_refused_group = -1;   // the group the recorder reports as not queued

// Replaces world_group_draw while a test runs. It appends the call and returns 0 only for
// g_refused_group, otherwise 1. This lets tests see what the drawing code skips when a body is not
// queued, such as its engine, flares and chaff.
int record_draw(int32_t group, int32_t variant, const render_pose& pose, int kind, int camera_kind, int texture_frame,
                int magnify, rw_texture* texture, int32_t frame) {
    g_calls.push_back({group, variant, pose, kind, camera_kind, texture_frame, magnify, texture, frame});
    return group == g_refused_group ? 0 : 1;
}

// Feet in a nautical mile, used to place aircraft 1 and 3 nm from the camera for the engine
// distance cut.
constexpr float NM = 6076.1f;

struct WorldObjects : ::testing::Test {
    fatal_guard guard;
    target_view_record target{};

    // Every table the drawing reads is global, so each test starts from zeroed aircraft, sites,
    // weapons, tracers, settings and engine and gear states. The target view points at the
    // fixture's record so inset tests can change display_index. Object, effect, particle and smoke
    // tables are emptied, and liveries are reassigned against the empty tables.
    void SetUp() override {
        g_calls.clear();
        g_refused_group = -1;
        // Every draw goes to record_draw until TearDown puts group_draw back; if it were not
        // restored, later tests in the binary would keep recording.
        world_group_draw = record_draw;
        world_tables = {};
        vo_aircraft_count = vo_ground_site_count = vo_weapon_count = 0;
        vo_aircraft = {};
        vo_ground_sites = {};
        vo_weapons = {};
        tracer_table = {};
        vo_tracked_entity = 0;
        vo_internal_view = 0;
        group_current_pose = {};
        display_pointer_table = {};
        display_pointer_table.target_view = &target;
        std::memset(&settings_block, 0, sizeof settings_block);
        os_public.os_engine_glow = 0;
        os_public.instrument.gear_down = 0;
        for (int i = 0; i < AC_MAX_AIRCRAFT; ++i) ac_engine_state_table[i] = ac_gear_down_table[i] = 0;
        effect_ticks.store(1000);
        object_clear_all();
        effect_clear_all();
        particle_clear_all();
        smoke_clear_all();
        smoke_reset();
        world_assign_liveries();
    }
    // Puts the real draw hook back and empties the shared object, effect, particle and smoke
    // tables, so nothing started here outlives the test.
    void TearDown() override {
        world_group_draw = group_draw;
        display_pointer_table = {};
        object_clear_all();
        effect_clear_all();
        particle_clear_all();
        smoke_clear_all();
    }

    // An entity of a model at a place north of the camera, flying or down.
    void entity(int32_t e, int32_t model, double north, float altitude = 1000.0f, uint8_t state = 2) {
        world_tables.entity_vm_id[e] = model;
        world_tables.entity_state[e] = state;
        // Positions are north, east, down, so altitude 1000 is stored as down -1000, and east is
        // always 0 here.
        world_tables.entity_position[e] = {north, 0.0, -altitude};
        // The three angles are distinct and nonzero, so PoseInKitAxes can tell which one lands in
        // which pose field.
        world_tables.entity_attitude[e][0] = 0.5f;   // heading
        world_tables.entity_attitude[e][1] = 0.1f;   // pitch
        world_tables.entity_attitude[e][2] = 0.2f;   // roll
    }
    // Appends a cleared record at vo_aircraft_count and returns it so the test can set stations or
    // flashes. Records keep the order in which they were added, and the livery and inset tests
    // depend on that order.
    aircraft_display_record& aircraft(int32_t e, int32_t model, double north, float altitude = 1000.0f) {
        entity(e, model, north, altitude);
        aircraft_display_record& r = vo_aircraft[static_cast<size_t>(vo_aircraft_count++)];
        r = {};
        r.entity = e;
        return r;
    }
    // Ground sites sit at altitude 0. A state of 0 marks the site destroyed, which the site test
    // uses to get its wreck.
    ground_site_display_record& site(int32_t e, int32_t model, double north, uint8_t state = 2) {
        entity(e, model, north, 0.0f, state);
        ground_site_display_record& g = vo_ground_sites[static_cast<size_t>(vo_ground_site_count++)];
        g = {e, 0};
        return g;
    }
    // The caller sets ended on the returned record to make the weapon start its impact.
    weapon_display_record& weapon(int32_t e, int32_t model, double north, float altitude) {
        entity(e, model, north, altitude);
        weapon_display_record& w = vo_weapons[static_cast<size_t>(vo_weapon_count++)];
        w = {};
        w.entity = e;
        return w;
    }
    // Runs exactly one pass for the given camera kind and index, and returns a copy so that later
    // passes cannot change it.
    std::vector<draw_call> draw(int camera_kind = CAMERA_MAIN, int camera = 0) {
        g_calls.clear();
        world_draw_objects(camera_kind, camera);
        return g_calls;
    }
    // Cuts calls down to (group, variant) pairs, the form most expectations compare.
    static std::vector<std::pair<int32_t, int32_t>> variants(const std::vector<draw_call>& calls) {
        std::vector<std::pair<int32_t, int32_t>> v;
        for (const draw_call& c : calls) v.push_back({c.group, c.variant});
        return v;
    }
    // Looks up a live object by id and returns nullptr if none has it. The tests show flash
    // objects take their entity's id plus one: entity 5 gives 6, site 61 gives 62.
    static const object_record* object(int32_t id) {
        for (const object_record& r : object_table)
            if (r.id == id) return &r;
        return nullptr;
    }
    // Id 0 marks a free slot, as the completion routines show by zeroing it.
    static int objects_in_use() {
        int n = 0;
        for (const object_record& r : object_table) n += r.id != 0;
        return n;
    }
};

using pairs = std::vector<std::pair<int32_t, int32_t>>;

TEST_F(WorldObjects, LiveriesGoToModelOneInRecordOrder) {
    // Seven model-1 aircraft at distinct distances; their indexes are expected to follow record
    // order, not distance.
    for (int i = 0; i < 7; ++i) aircraft(10 + i, 1, 1000.0 * i);
    aircraft(30, 3, 100.0);   // another model: not counted
    site(40, 1, 500.0);       // a parked model-1 aircraft comes after every flying one
    site(41, 401, 500.0);
    world_assign_liveries();
    // Indexes rise by one per model-1 record and stop at 5, so both the sixth and seventh records
    // get 5.
    const int want[7] = {0, 1, 2, 3, 4, 5, 5};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(livery_index_table[static_cast<size_t>(10 + i)], want[i]) << i;
    EXPECT_EQ(livery_index_table[30], 0);
    // The parked model-1 site is counted after all seven flying ones, so it would be the eighth;
    // it also stops at 5.
    EXPECT_EQ(livery_index_table[40], 5);
    EXPECT_EQ(livery_index_table[41], 0);

    // Entity 12 is now the only model-1 record, so reassignment gives it index 0. Its body is the
    // first call, drawn with the livery texture at frame 0 and texture_frame 255. The model-3 body
    // gets no texture.
    vo_aircraft_count = 0;
    vo_ground_site_count = 0;
    aircraft(12, 1, 3000.0);
    aircraft(30, 3, 3000.0);
    world_assign_liveries();
    const std::vector<draw_call> calls = draw();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].texture, world_livery_texture);
    EXPECT_EQ(calls[0].frame, 0);
    EXPECT_EQ(calls[0].texture_frame, 255);
    EXPECT_EQ(calls.back().group, 3);
    EXPECT_EQ(calls.back().texture, nullptr);
}

TEST_F(WorldObjects, EngineByGlowAndDistance) {
    struct row {
        const char* name;
        uint8_t glow;
        double north;
        pairs want;
        int engine_kind;
    };
    // Each row places one model-3 aircraft and sets the own-ship glow. Glow 0, 1 and 2 at 1 nm add
    // engine variants 2, 3 and 4. At 3 nm, or with glow 7, only the body (3,0) is drawn. The rows
    // place the distance cut somewhere between 1 and 3 nm.
    const row rows[] = {
        {"cold at 1 nm", 0, 1 * NM, {{3, 0}, {3, 2}}, 0},
        {"military at 1 nm", 1, 1 * NM, {{3, 0}, {3, 3}}, 4},
        {"afterburner at 1 nm", 2, 1 * NM, {{3, 0}, {3, 4}}, 4},
        {"afterburner at 3 nm", 2, 3 * NM, {{3, 0}}, 0},
        {"cold at 3 nm", 0, 3 * NM, {{3, 0}}, 0},
        {"an unknown glow", 7, 1 * NM, {{3, 0}}, 0},
    };
    for (const row& r : rows) {
        vo_aircraft_count = 0;
        aircraft(20, 3, r.north);
        os_public.os_engine_glow = r.glow;
        const std::vector<draw_call> calls = draw();
        EXPECT_EQ(variants(calls), r.want) << r.name;
        // The body always comes first, with kind 0 and no magnify; the engine follows it with
        // magnify set and no texture.
        EXPECT_EQ(calls[0].kind, 0) << r.name;
        EXPECT_EQ(calls[0].magnify, 0) << r.name;
        if (calls.size() == 2) {
            EXPECT_EQ(calls[1].kind, r.engine_kind) << r.name;
            EXPECT_EQ(calls[1].magnify, 1) << r.name;
            EXPECT_EQ(calls[1].texture, nullptr) << r.name;
        }
    }
    // The glow of a computer-flown aircraft is its own.
    os_public.os_engine_glow = 0;
    vo_aircraft_count = 0;
    aircraft(20, 3, 5000.0);
    aircraft(21, 3, 5000.0);
    // The first record follows the own-ship glow 0 and draws cold variant 2. The second reads
    // ac_engine_state_table[0] = 2 and draws afterburner variant 4.
    ac_engine_state_table[0] = 2;
    EXPECT_EQ(variants(draw()), (pairs{{3, 0}, {3, 2}, {3, 0}, {3, 4}}));
    // No engine when the body was not queued.
    g_refused_group = 3;
    EXPECT_EQ(variants(draw()), (pairs{{3, 0}, {3, 0}}));
}

TEST_F(WorldObjects, GearAndStoresOnlyWithin400Feet) {
    aircraft_display_record& r = aircraft(5, 3, 300.0, 100.0f);
    // A station's second field of 3 draws variant 2, and 1 draws variant 0. Store type 0, or a
    // second field of 0 or -2, draws nothing at stations 6 to 8.
    r.stations[0] = {200, 3, 1.0, 2.0, 0.5f, 0.0f, 0.0f, 0.0f};
    r.stations[4] = {214, 1, -1.0, 0.0, 2.0f, 0.3f, 0.0f, 0.0f};
    r.stations[6] = {204, 0, 0.0, 0.0, 0.0f, 0.0f, 0.0f, 0.0f};
    r.stations[7] = {0, 2, 0.0, 0.0, 0.0f, 0.0f, 0.0f, 0.0f};
    r.stations[8] = {204, -2, 0.0, 0.0, 0.0f, 0.0f, 0.0f, 0.0f};
    os_public.instrument.gear_down = 1;
    os_public.os_engine_glow = 0;
    std::vector<draw_call> calls = draw();
    // Order is body, cold engine, gear (3,5) while the gear is down, then stores by station.
    EXPECT_EQ(variants(calls), (pairs{{3, 0}, {3, 2}, {3, 5}, {200, 2}, {214, 0}}));
    const draw_call& rack = calls[3];
    EXPECT_EQ(rack.kind, 3);
    EXPECT_EQ(rack.magnify, 1);
    // The station offsets are added to the entity position without being turned by its 0.5
    // heading. North 300 + 1.0 gives z -301, east 0 + 2.0 gives x 2.0, and down -100 + 0.5 gives y
    // 99.5.
    EXPECT_DOUBLE_EQ(rack.pose.x, 2.0);     // east
    EXPECT_DOUBLE_EQ(rack.pose.z, -301.0);  // minus north
    EXPECT_FLOAT_EQ(rack.pose.y, 99.5f);    // minus down
    // The station's 0.3 radian angle becomes -17.19 degrees on angle_y.
    EXPECT_NEAR(calls[4].pose.angle_y, -0.3f * 57.29577951f, 1e-3);

    os_public.instrument.gear_down = 0;
    EXPECT_EQ(variants(draw()), (pairs{{3, 0}, {3, 2}, {200, 2}, {214, 0}}));

    // At 300 ft north and 100 ft up the aircraft is about 316 ft away; at 500 ft north it is about
    // 510 ft away, past 400 ft, so no stores are drawn.
    world_tables.entity_position[5].north = 500.0;
    EXPECT_EQ(variants(draw()), (pairs{{3, 0}, {3, 2}}));
}

TEST_F(WorldObjects, PoseInKitAxes) {
    aircraft(5, 3, 3000.0, 1200.0f);
    world_tables.entity_position[5].east = -40.0;
    // Pose mapping: x is east, z is minus north, y is minus down, and angles are in degrees.
    // angle_z is minus roll (0.2 rad gives -11.46), angle_x is pitch, and angle_y is minus heading
    // (0.5 rad gives -28.65).
    const render_pose p = draw()[0].pose;
    EXPECT_DOUBLE_EQ(p.x, -40.0);
    EXPECT_DOUBLE_EQ(p.z, -3000.0);
    EXPECT_FLOAT_EQ(p.y, 1200.0f);
    EXPECT_NEAR(p.angle_z, -0.2f * 57.29577951f, 1e-4);
    EXPECT_NEAR(p.angle_x, 0.1f * 57.29577951f, 1e-4);
    EXPECT_NEAR(p.angle_y, -0.5f * 57.29577951f, 1e-4);
}

TEST_F(WorldObjects, WreckOnlyWithoutARunningCrash) {
    aircraft(9, 3, 3000.0);
    world_tables.entity_state[9] = 0;
    std::vector<draw_call> calls = draw();
    // State 0 draws only the wreck variant 1, magnified, with roll and pitch zeroed and the
    // heading kept.
    ASSERT_EQ(variants(calls), (pairs{{3, 1}}));
    EXPECT_EQ(calls[0].pose.angle_z, 0.0f);
    EXPECT_EQ(calls[0].pose.angle_x, 0.0f);
    EXPECT_NEAR(calls[0].pose.angle_y, -0.5f * 57.29577951f, 1e-4);
    EXPECT_EQ(calls[0].magnify, 1);

    // Id 10 is entity 9 plus one, the id that entity's own flash object would take. While it
    // exists the wreck is not drawn at all.
    object_request crash{OBJECT_ONCE, 10, 17, 8, 10, {}, nullptr, 0};
    ASSERT_GE(object_add(crash), 0);
    EXPECT_TRUE(draw().empty());
}

TEST_F(WorldObjects, NothingFromInsideTheTrackedEntity) {
    aircraft(5, 3, 3000.0);
    site(60, 401, 2000.0);
    weapon(80, 200, 1000.0, 500.0f);
    // Each entity has a distinct north, so a call is matched to its entity through pose.z. From
    // inside, the tracked entity is left out; from outside, the same entity is drawn.
    for (int32_t tracked : {5, 60, 80}) {
        vo_tracked_entity = tracked;
        vo_internal_view = 1;
        for (const draw_call& c : draw()) EXPECT_NE(c.pose.z, -world_tables.entity_position[tracked].north) << tracked;
        vo_internal_view = 0;
        bool drawn = false;
        for (const draw_call& c : draw()) drawn |= c.pose.z == -world_tables.entity_position[tracked].north;
        EXPECT_TRUE(drawn) << tracked << " from outside";
    }
}

TEST_F(WorldObjects, InsetCameraDrawsOnlyItsAircraft) {
    aircraft(5, 3, 3000.0);
    aircraft(6, 4, 3000.0);
    aircraft(7, 2, 3000.0);
    site(60, 401, 2000.0);
    weapon(80, 200, 1000.0, 500.0f);
    // Index 1 picks the second aircraft record (entity 6, model 4). Every call is then group 4
    // with the inset camera kind, and sites and weapons are left out.
    target.display_index = 1;
    std::vector<draw_call> calls = draw(CAMERA_INSET, 2);
    ASSERT_FALSE(calls.empty());
    for (const draw_call& c : calls) {
        EXPECT_EQ(c.group, 4);
        EXPECT_EQ(c.camera_kind, CAMERA_INSET);
    }
    // With three aircraft records, index 3 is already past the end, and -1, 11 and 1000 also draw
    // nothing, as does a null target view.
    for (int32_t index : {-1, 3, 11, 1000}) {
        target.display_index = index;
        EXPECT_TRUE(draw(CAMERA_INSET, 2).empty()) << index;
    }
    display_pointer_table.target_view = nullptr;
    EXPECT_TRUE(draw(CAMERA_INSET, 2).empty());
}

TEST_F(WorldObjects, FlashesStartTheirObjectsOnceAndOnlyForTheMainCamera) {
    // At 3 ft up the aircraft counts as down on the terrain, which selects the crash handler
    // below.
    aircraft_display_record& r = aircraft(5, 3, 3000.0, 3.0f);   // on the ground
    r.explosion_flash = 1;
    draw(CAMERA_SEEKER, 1);
    EXPECT_EQ(objects_in_use(), 0) << "the seeker camera starts nothing";

    draw();
    // The explosion takes id 6, which is entity 5 plus one. Its handler_value is the model, 3.
    const object_record* boom = object(6);
    ASSERT_NE(boom, nullptr);
    EXPECT_EQ(boom->animation, ANIMATION_EXPLOSION);
    EXPECT_EQ(boom->draw_kind, 17);
    EXPECT_EQ(boom->lifetime, 10);
    EXPECT_EQ(boom->play_mode, OBJECT_ONCE);
    EXPECT_EQ(boom->handler_value, 3);
    EXPECT_EQ(boom->end_handler, world_crash_routine) << "down on the terrain it crashes";

    // While the simulation stands the flash stays set: the fireball is not started again.
    object_remove(static_cast<int>(boom - object_table.data()));
    // The flash is still 1 on both passes, so nothing new starts; only a change from 0 to 1 starts
    // the explosion again.
    draw();
    draw();
    EXPECT_EQ(objects_in_use(), 0);
    // A new setting starts it again.
    r.explosion_flash = 0;
    draw();
    r.explosion_flash = 1;
    draw();
    EXPECT_NE(object(6), nullptr);

    // High above the terrain there is no crash at its end.
    object_clear_all();
    // Down -3000 puts the aircraft 3000 ft up, so the restarted explosion has no end handler.
    world_tables.entity_position[5].down = -3000.0f;
    r.explosion_flash = 0;
    draw();
    r.explosion_flash = 1;
    draw();
    ASSERT_NE(object(6), nullptr);
    EXPECT_EQ(object(6)->end_handler, nullptr);
}

TEST_F(WorldObjects, FlareAndChaffOnlyWhenTheBodyIsQueued) {
    aircraft_display_record& r = aircraft(5, 3, 3000.0);
    r.flare_flash = 1;
    r.chaff_flash = 1;
    // While the body is refused, set flashes start nothing at all.
    g_refused_group = 3;
    draw();
    EXPECT_EQ(objects_in_use(), 0);
    g_refused_group = -1;
    draw();
    std::vector<int32_t> animations;
    for (const object_record& o : object_table)
        if (o.id != 0) {
            EXPECT_EQ(o.id, OBJECT_UNNAMED_ID);
            EXPECT_EQ(o.draw_kind, 17);
            animations.push_back(o.animation);
        }
    // The order of the two slots is not asserted, so the animations are sorted before being
    // compared.
    std::sort(animations.begin(), animations.end());
    EXPECT_EQ(animations, (std::vector<int32_t>{ANIMATION_FLARE, ANIMATION_CHAFF}));
}

TEST_F(WorldObjects, ImpactsByWeaponModel) {
    struct row {
        int32_t model;
        int32_t animation;   // -1: none; -2: an effect sequence
    };
    // Each weapon model maps to an impact animation. -2 means it starts effect sequence 0 instead,
    // and -1 means no impact at all.
    const row rows[] = {{200, 0}, {203, 0}, {300, 1}, {302, 1}, {209, 2}, {204, 3}, {208, 3},
                        {210, 4}, {211, -2}, {212, -1}, {215, -1}, {301, 1}};
    int32_t e = 80;
    for (const row& r : rows) {
        object_clear_all();
        effect_clear_all();
        vo_weapon_count = 0;
        // A fresh entity id per row gives each impact its own id, e + IMPACT_ID_OFFSET. The ended
        // weapon is still drawn once as group model with kind 3.
        weapon(++e, r.model, 2000.0, 3000.0f).ended = 1;
        std::vector<draw_call> calls = draw();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls[0].group, r.model);
        EXPECT_EQ(calls[0].kind, 3);
        const object_record* o = object(e + IMPACT_ID_OFFSET);
        // Effect sequence 0 becomes active only for the row marked -2 (model 211).
        EXPECT_EQ(effect_sequence_table[0].stage != 0, r.animation == -2) << r.model;
        if (r.animation < 0) {
            EXPECT_EQ(objects_in_use(), 0) << r.model;
            continue;
        }
        ASSERT_NE(o, nullptr) << r.model;
        EXPECT_EQ(o->animation, r.animation) << r.model;
        EXPECT_EQ(o->draw_kind, 18);
        EXPECT_EQ(o->lifetime, 10);
        EXPECT_EQ(o->end_handler, nullptr) << "it ended in the air";
    }
}

TEST_F(WorldObjects, ImpactEndsByHeightAndTheaterVariant) {
    // Expectations are built from the terrain height at the impact point, so they hold whatever
    // the terrain there is.
    const float ground = terrain_ground_height(2000.0, 0.0);
    struct row {
        const char* name;
        float altitude;
        uint8_t variant;
        object_end_handler want;
        bool started;
    };
    // Two feet above the ground gives a crater, or removal if that height is exactly 0. Altitude 0
    // gives removal when the ground is within 5 ft of 0. Fifty feet up gives no handler.
    // overlay_switch 4 starts no impact at all.
    const row rows[] = {
        {"on the ground above sea level", ground + 2.0f, 0, ground + 2.0f != 0.0f ? world_crater_routine : world_removal_routine, true},
        {"at altitude 0", 0.0f, 3, ground < 5.0f && ground > -5.0f ? world_removal_routine : nullptr, true},
        {"in the air", ground + 50.0f, 1, nullptr, true},
        {"theater variant 4", ground + 2.0f, 4, nullptr, false},
    };
    int32_t e = 80;
    for (const row& r : rows) {
        object_clear_all();
        vo_weapon_count = 0;
        settings_block.overlay_switch = r.variant;
        weapon(++e, 207, 2000.0, r.altitude).ended = 1;
        draw();
        const object_record* o = object(e + IMPACT_ID_OFFSET);
        ASSERT_EQ(o != nullptr, r.started) << r.name;
        if (o != nullptr) {
            EXPECT_EQ(o->end_handler, r.want) << r.name;
        }
    }
}

TEST_F(WorldObjects, CompletionRoutines) {
    // The last field is angle_y 45. The two angles before it are nonzero, so the crater's zeroing
    // of angle_z and angle_x can be seen.
    const render_pose at{10.0, -20.0, 30.0f, 15.0f, 5.0f, 45.0f};
    // Crash: a smoke column for the object's id and group, and the slot freed.
    int slot = object_add({OBJECT_ONCE, 12, 17, 8, 10, at, world_crash_routine, 104});
    ASSERT_GE(slot, 0);
    // The crash routine frees the slot and opens a smoke column keyed by the object id 12. The
    // column's object_type comes from handler value 104 and its x from the pose.
    world_crash_routine(slot, object_table[static_cast<size_t>(slot)]);
    EXPECT_EQ(object_table[static_cast<size_t>(slot)].id, 0);
    bool smoke = false;
    for (const smoke_column_record& c : smoke_column_table)
        if (c.in_use && c.key == 12) {
            smoke = true;
            EXPECT_EQ(c.object_type, 104);
            EXPECT_FLOAT_EQ(c.x, 10.0f);
        }
    EXPECT_TRUE(smoke);

    // Crater: held on the crater animation's first frame with a fresh id from 2000 up.
    effect_ticks.store(5000);
    // SetUp does not set the crater counter directly, so the test reads it instead of assuming its
    // start.
    const int32_t first_id = world_crater_counter;
    EXPECT_GE(first_id, CRATER_FIRST_ID);
    for (int k = 0; k < 2; ++k) {
        slot = object_add({OBJECT_ONCE, 600 + k, 18, 3, 10, at, world_crater_routine, 0});
        world_crater_routine(slot, object_table[static_cast<size_t>(slot)]);
        const object_record& c = object_table[static_cast<size_t>(slot)];
        // Each crater call takes the next counter value, so the second crater's id is first_id +
        // 1.
        EXPECT_EQ(c.id, first_id + k);
        EXPECT_EQ(c.play_mode, OBJECT_HOLD);
        EXPECT_EQ(c.animation, ANIMATION_CRATER);
        EXPECT_EQ(c.current_frame, object_animation_table[ANIMATION_CRATER].first_frame);
        EXPECT_EQ(c.lifetime, CRATER_LIFETIME);
        // The start tick is the current effect_ticks, 5000, not the tick at which the object was
        // added.
        EXPECT_EQ(c.start_tick, 5000);
        EXPECT_EQ(c.pose.angle_z, 0.0f);
        EXPECT_EQ(c.pose.angle_x, 0.0f);
        EXPECT_EQ(c.pose.angle_y, 45.0f);
    }

    // Removal: the slot is free.
    slot = object_add({OBJECT_ONCE, 700, 18, 3, 10, at, world_removal_routine, 0});
    world_removal_routine(slot, object_table[static_cast<size_t>(slot)]);
    EXPECT_EQ(object_table[static_cast<size_t>(slot)].id, 0);
}

TEST_F(WorldObjects, GroundSitesAndParkedAircraft) {
    site(60, 401, 2000.0);
    site(61, 456, 2500.0);
    // The parked model-3 site draws body, cold engine and gear (3,5) even though no gear flag is
    // set. At 200 ft it is inside the 400 ft cut.
    site(62, 3, 200.0);   // a parked aircraft
    std::vector<draw_call> calls = draw();
    EXPECT_EQ(variants(calls), (pairs{{401, 0}, {456, 0}, {3, 0}, {3, 2}, {3, 5}}));
    EXPECT_EQ(calls[0].kind, 2);
    EXPECT_EQ(calls[0].magnify, 0);
    bool emitter = false;
    for (const particle_emitter_record& e : particle_emitter_table) {
        emitter |= e.key == 61 && e.emitting;
    }
    EXPECT_TRUE(emitter) << "the ammunition dump throws debris";

    // Destroyed: the wreck on the ground; the kill flash stops the debris and starts the kill.
    world_tables.entity_state[61] = 0;
    // The destroyed site is raised to down -40, yet its wreck is later drawn at terrain height.
    world_tables.entity_position[61].down = -40.0f;
    vo_ground_sites[1].kill_flash = 1;
    calls = draw();
    // The kill object is site 61 plus one. It crashes at its end with handler_value 456, the
    // site's model.
    const object_record* kill = object(62);
    ASSERT_NE(kill, nullptr);
    EXPECT_EQ(kill->animation, ANIMATION_SITE_KILL);
    EXPECT_EQ(kill->end_handler, world_crash_routine);
    EXPECT_EQ(kill->handler_value, 456);
    for (const particle_emitter_record& e : particle_emitter_table)
        if (e.key == 61) {
            EXPECT_EQ(e.emitting, 0);
        }
    // The wreck waits for the kill to end.
    calls = draw();
    // While the kill object 62 exists, site 61 draws nothing. Once the objects are cleared, its
    // wreck appears as variant 1 with kind 2.
    EXPECT_EQ(variants(calls), (pairs{{401, 0}, {3, 0}, {3, 2}, {3, 5}}));
    object_clear_all();
    calls = draw();
    ASSERT_EQ(variants(calls), (pairs{{401, 0}, {456, 1}, {3, 0}, {3, 2}, {3, 5}}));
    EXPECT_FLOAT_EQ(calls[1].pose.y, terrain_ground_height(2500.0, 0.0));
    EXPECT_EQ(calls[1].kind, 2);

    // A parked aircraft's kill flash is its explosion.
    vo_ground_sites[2].kill_flash = 1;
    draw();
    // Parked entity 62 starts its explosion under id 63.
    ASSERT_NE(object(63), nullptr);
    EXPECT_EQ(object(63)->animation, ANIMATION_EXPLOSION);
}

TEST_F(WorldObjects, TracerRounds) {
    // Round entries hold north, east and down. A tracer index is row * GUN_ROUNDS + column, so 3
    // selects [0][3] and 2 * GUN_ROUNDS + 39 selects [2][39].
    gun_round_table[0][3] = {100.0, 20.0, -500.0f};
    gun_round_table[2][39] = {300.0, -20.0, -600.0f};
    tracer_table.burst_count = 2;
    tracer_table.bursts[0].round_count = 2;
    tracer_table.bursts[0].round[0] = 3;
    tracer_table.bursts[0].round[1] = 5000;   // no such round
    tracer_table.bursts[1].round_count = 1;
    tracer_table.bursts[1].round[0] = 2 * GUN_ROUNDS + 39;
    const std::vector<draw_call> calls = draw();
    // Index 5000 draws nothing. The two real rounds draw group 600 at x east 20, z -100 and y 500
    // (from down -500), with no heading.
    ASSERT_EQ(variants(calls), (pairs{{600, 0}, {600, 0}}));
    EXPECT_EQ(calls[0].kind, 18);
    EXPECT_EQ(calls[0].magnify, 1);
    EXPECT_DOUBLE_EQ(calls[0].pose.x, 20.0);
    EXPECT_DOUBLE_EQ(calls[0].pose.z, -100.0);
    EXPECT_FLOAT_EQ(calls[0].pose.y, 500.0f);
    EXPECT_EQ(calls[0].pose.angle_y, 0.0f);
    EXPECT_DOUBLE_EQ(calls[1].pose.z, -300.0);

    // With an oversized burst count and a negative round count in burst 0, only burst 1's single
    // round is drawn.
    tracer_table.burst_count = 99;
    tracer_table.bursts[0].round_count = -5;
    EXPECT_EQ(variants(draw()), (pairs{{600, 0}}));
}

}  // namespace
