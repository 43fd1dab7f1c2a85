// Effects: the flash-and-glare sequence's timeline, particle arcs and bursts, smoke columns by
// object type with their puffs, and trail strips bent along their points.
#include "scene_fixture.h"
#include "sim/os_public.h"
#include "sound/snd.h"
#include "view/effects.h"
#include "view/objects.h"
#include "view/vo.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// effect_ticks is stored through store(), so each test sets the clock the effect code reads before
// calling effect_update().
void set_ticks(int32_t t) { effect_ticks.store(t); }

// Every pool empty, no menu, no head-up display (time compression 1), the generator at its start.
struct Effects : ::testing::Test {
    // Held for the whole test; what it guards is defined in the scene fixture header.
    fatal_guard guard;
    // The effects read the menu state through effect_menu_flag, which SetUp points here, so a test
    // opens a menu by setting this to 1.
    int32_t menu = 0;
    // Only used once compression() hooks it into the display table; until then the hud pointer
    // stays null.
    hud_record hud{};
    // Order matters: objects are cleared and their animation table filled before the effect pools
    // are emptied, and the generator is seeded before smoke_reset(), which draws from it.
    void SetUp() override {
        set_ticks(0);
        effect_menu_flag = &menu;
        display_pointer_table.hud = nullptr;
        object_clear_all();
        object_animation_table = {};
        // The two animations the effects create objects with; the object tests compare each new
        // object's animation against these slots.
        object_animation_table[EFFECT_OBJECT_ANIMATION] = {0, 1, 1, FRAME_VARIANT};
        object_animation_table[PARTICLE_BURST_ANIMATION] = {1, 1, 10, FRAME_VARIANT};
        // Counts the frames the two entries above refer to.
        object_frame_total = 2;
        effect_clear_all();
        particle_clear_all();
        smoke_clear_all();
        // Reseeding here makes every draw in a test repeat from run to run, which the exact
        // emitter and lifetime values depend on.
        effect_seed_random(EFFECT_SEED);
        smoke_reset();
        trail_reset_counts();
    }
    // The fixture's menu and hud members die with it, so both global pointers are cleared here to
    // leave nothing pointing at them.
    void TearDown() override {
        effect_menu_flag = nullptr;
        display_pointer_table.hud = nullptr;
    }
    // Points the display table at the fixture's hud record so the next draw reads `factor` as its
    // time compression.
    void compression(int32_t factor) {
        hud.compression_factor = factor;
        display_pointer_table.hud = &hud;
    }
    // Linear search of the object table; returns the first record with that id, or nullptr when
    // none matches.
    static const object_record* object_with_id(int32_t id) {
        for (const object_record& r : object_table)
            if (r.id == id) return &r;
        return nullptr;
    }
};

// ---- Sequences ----

TEST_F(Effects, ASequenceFlashesGlaresFadesAndKeepsItsObject) {
    // The start pose carries angles 10, 20 and 30; the stored sequence pose keeps the position and
    // zeroes all three angles.
    effect_start(render_pose{100.0, -200.0, 300.0f, 10.0f, 20.0f, 30.0f});
    const effect_sequence_record& s = effect_sequence_table[0];
    EXPECT_EQ(s.pose.angle_x, 0.0f);
    EXPECT_EQ(s.pose.angle_y, 0.0f);
    EXPECT_EQ(s.pose.angle_z, 0.0f);
    // One glare sample per tick over 2400 ticks covers the flash, the steady glare and the whole
    // fade to zero.
    std::vector<int32_t> glare(2400);
    for (int32_t t = 0; t < 2400; ++t) {
        set_ticks(t);
        // Both are reset before every update, so each check sees only what that tick's update
        // wrote.
        group_flash_flag = 0;
        settings_block.weather = 4;
        effect_update();
        glare[static_cast<size_t>(t)] = effect_glare_intensity;
        // Ticks 0 to 9 flash the group and force the weather setting to 0; from tick 10 on,
        // neither is touched.
        if (t < 10) {
            EXPECT_EQ(group_flash_flag, 1) << t;
            EXPECT_EQ(settings_block.weather, 0) << t;
        } else {
            EXPECT_EQ(group_flash_flag, 0) << t;
            EXPECT_EQ(settings_block.weather, 4) << t;
        }
        // The lasting object exists from tick 310 on and never before it.
        EXPECT_EQ(object_with_id(EFFECT_OBJECT_ID) != nullptr, t >= 310) << t;
    }
    // Glare stays 0 during the flash; tick 10 is not checked here.
    for (int32_t t = 0; t < 10; ++t) EXPECT_EQ(glare[static_cast<size_t>(t)], 0) << t;
    // From tick 11 through 310 the glare holds at 99.
    for (int32_t t = 11; t <= 310; ++t) EXPECT_EQ(glare[static_cast<size_t>(t)], 99) << t;
    const struct {
        int32_t tick, glare;
    } fade[] = {{311, 99}, {1310, 50}, {1810, 25}, {2309, 1}, {2310, 0}, {2399, 0}};
    for (const auto& f : fade) EXPECT_EQ(glare[static_cast<size_t>(f.tick)], f.glare) << f.tick;
    // Each tick of the fade is no brighter than the tick before it.
    for (int32_t t = 311; t < 2400; ++t) EXPECT_LE(glare[static_cast<size_t>(t)], glare[static_cast<size_t>(t - 1)]) << t;

    const object_record* lasting = object_with_id(EFFECT_OBJECT_ID);
    ASSERT_NE(lasting, nullptr);
    // A held, lasting object with lifetime 0 does not expire by age; only the sequence's end
    // removes it.
    EXPECT_EQ(lasting->play_mode, OBJECT_HOLD);
    EXPECT_EQ(lasting->draw_kind, DRAW_KIND_LASTING);
    EXPECT_EQ(lasting->animation, EFFECT_OBJECT_ANIMATION);
    EXPECT_EQ(lasting->lifetime, 0);
    // The object takes the start position (x 100) but not its turn.
    EXPECT_EQ(kit_x(lasting->pose), 100.0);
    EXPECT_EQ(lasting->pose.angle_y, 0.0f);
    EXPECT_EQ(effect_object_count, 1);

    // The object stays through the long last stage, then goes with the sequence.
    set_ticks(2310 + 9999899);
    // One tick before the last stage runs out, the object and the sequence are still there.
    effect_update();
    EXPECT_NE(object_with_id(EFFECT_OBJECT_ID), nullptr);
    EXPECT_NE(s.stage, 0);
    set_ticks(2310 + 9999900);
    // At 9999900 ticks past the fade, the sequence returns to stage 0 and its object leaves the
    // table with it.
    effect_update();
    EXPECT_EQ(object_with_id(EFFECT_OBJECT_ID), nullptr);
    EXPECT_EQ(s.stage, 0);
}

TEST_F(Effects, AFullTableGivesUpTheSequenceStartedLastAndObjectsGetTheirOwnIds) {
    for (int i = 0; i < EFFECT_SEQUENCES; ++i) {
        // Slot 4 alone starts at tick 90, later than every other slot, so it is the one a new
        // start replaces once the table is full.
        set_ticks(i == 4 ? 90 : i);
        effect_start(render_pose{static_cast<double>(i), 0.0, 0.0f, 0.0f, 0.0f, 0.0f});
    }
    set_ticks(95);
    // With no free slot, this start overwrites slot 4 and records tick 95 as its first start,
    // while slot 5 keeps its own pose (x 5).
    effect_start(render_pose{77.0, 0.0, 0.0f, 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(kit_x(effect_sequence_table[4].pose), 77.0);
    EXPECT_EQ(effect_sequence_table[4].first_start, 95);
    EXPECT_EQ(kit_x(effect_sequence_table[5].pose), 5.0);

    // Two sequences reaching their object in one frame: 850 + sequence + count.
    effect_clear_all();
    set_ticks(0);
    effect_start(render_pose{});
    effect_start(render_pose{});
    // Ticks 0, 10 and 310 take both sequences through the flash and the glare to the stage where
    // each adds its object.
    for (int32_t t : {0, 10, 310}) {
        set_ticks(t);
        effect_update();
    }
    EXPECT_NE(object_with_id(EFFECT_OBJECT_ID + 0 + 0), nullptr);
    EXPECT_NE(object_with_id(EFFECT_OBJECT_ID + 1 + 1), nullptr);
    EXPECT_EQ(effect_object_count, 2);

    // Set beforehand so the check proves effect_clear_all() lowers the flag itself.
    group_flash_flag = 1;
    effect_clear_all();
    EXPECT_EQ(group_flash_flag, 0);
    EXPECT_EQ(effect_glare_intensity, 0);
    EXPECT_EQ(effect_object_count, 0);
    for (const effect_sequence_record& q : effect_sequence_table) EXPECT_EQ(q.stage, 0);
}

// ---- Particles ----

TEST_F(Effects, TheGeneratorRunsInTheDosRangeAndRepeats) {
    // Reseeding restarts the sequence, so the first three draws below repeat what SetUp's seed
    // gave.
    effect_seed_random(EFFECT_SEED);
    const int32_t first[3] = {effect_random(), effect_random(), effect_random()};
    EXPECT_EQ(first[0], 8932);
    EXPECT_EQ(first[1], 4962);
    EXPECT_EQ(first[2], 9381);
    // Over 100000 draws the values reach both ends, 0 and EFFECT_RAND_MAX, and no further.
    int32_t low = EFFECT_RAND_MAX, high = 0;
    for (int i = 0; i < 100000; ++i) {
        const int32_t r = effect_random();
        low = std::min(low, r);
        high = std::max(high, r);
    }
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, EFFECT_RAND_MAX);
}

TEST_F(Effects, AnEmitterTakesItsThrowFromThreeDraws) {
    effect_seed_random(EFFECT_SEED);   // draws 8932, 4962, 9381
    // Returns 1 when an emitter is taken; the three draws listed above are all it consumes.
    ASSERT_EQ(particle_spawn(41, render_pose{10.0, 20.0, 1000.0f, 0.0f, 0.0f, 0.0f}), 1);
    const particle_emitter_record& e = particle_emitter_table[0];
    EXPECT_EQ(e.key, 41);
    EXPECT_EQ(e.total, 5) << "(8932 + 4962) mod 15 is 4, at least 5";
    // 8932 mod 40 is 12, lifted to the minimum of 30.
    EXPECT_EQ(e.lifetime, 30) << "8932 mod 40 is 12, at least 30";
    // The spin comes from the sum of all three draws: 8932 + 4962 + 9381 = 23275, and 23275 mod 20
    // = 15.
    EXPECT_EQ(e.spin, 15) << "23275 mod 20, r1 even";
    // Azimuth 214, elevation 34 degrees.
    EXPECT_EQ(e.launch_vertical, 332);
    EXPECT_EQ(e.launch_a, -124);
    EXPECT_EQ(e.launch_b, -184);
    EXPECT_EQ(e.alive, 1);
    EXPECT_EQ(e.emitted, 1);
    const particle_record& p = particle_table[0];
    EXPECT_EQ(p.alive, 1);
    EXPECT_EQ(p.vertical_speed, 332);
    // The first particle turns the launch by the spin: cos 15° × -124 = -119.8 and sin 15° × -184
    // = -47.6, both cut toward zero.
    EXPECT_EQ(p.x_speed, -119) << "cos 15 x -124";
    EXPECT_EQ(p.z_speed, -47) << "sin 15 x -184";
    EXPECT_EQ(p.start_height, 1000.0f);

    // A key already running is refused with 0 and no second emitter.
    EXPECT_EQ(particle_spawn(41, render_pose{}), 0) << "the key runs already";
    // Fills every remaining emitter with new keys; the next spawn then finds none free.
    for (int key = 100; key < 100 + PARTICLE_EMITTERS - 1; ++key) EXPECT_EQ(particle_spawn(key, render_pose{}), 1) << key;
    EXPECT_EQ(particle_spawn(500, render_pose{}), 0) << "no emitter free";
    // Each emitter owns a fixed block of PARTICLES_PER_EMITTER particles, starting at its index
    // times that count.
    EXPECT_EQ(particle_emitter_table[26].block_base, 26 * PARTICLES_PER_EMITTER);
}

// One particle thrown straight up at 400 ft/s from `height`, living `lifetime` ticks.
particle_record& straight_up(int32_t key, float height, int32_t lifetime) {
    // Spawns through the normal path, then overwrites the random throw so heights and ages are
    // exact.
    particle_spawn(key, render_pose{0.0, 0.0, height, 0.0f, 0.0f, 0.0f});
    particle_emitter_record* e = nullptr;
    // No search result is checked: the callers use keys that spawn successfully.
    for (particle_emitter_record& r : particle_emitter_table)
        if (r.key == key) e = &r;
    // A total of 1 keeps the emitter from launching a second particle into the block.
    e->total = 1;
    e->lifetime = lifetime;
    particle_record& p = particle_table[static_cast<size_t>(e->block_base)];
    // With height 400 a - 5 a² by age a, the particle tops out at age 40 at 8000 ft and is back at
    // 0 at age 80.
    p.vertical_speed = 400;
    // Small horizontal speeds show that x and z advance by their speed on every draw.
    p.x_speed = 3;
    p.z_speed = -2;
    return p;
}

TEST_F(Effects, AParticleRisesFallsBackAndBurstsAtItsLifetime) {
    particle_record& p = straight_up(7, 20000.0f, 100);
    std::vector<float> height;   // by age
    // The height is sampled before each draw, so entry n holds the height after n draws.
    for (int draw = 0; draw < 99; ++draw) {
        height.push_back(p.height);
        particle_draw(CAMERA_MAIN);
    }
    height.push_back(p.height);
    // After n draws the particle is n old and stands where age n - 1 put it.
    for (int age = 1; age < 40; ++age) EXPECT_GT(height[static_cast<size_t>(age + 1)], height[static_cast<size_t>(age)]) << age;
    EXPECT_FLOAT_EQ(height[41], 8000.0f) << "the top at age 40";
    EXPECT_FLOAT_EQ(height[81], 0.0f) << "back at its start at age 80";
    // The pose height is the start height plus the particle's own height above it.
    EXPECT_FLOAT_EQ(p.pose.y, 20000.0f + p.height);
    // 99 draws at 3 ft and -2 ft per draw.
    EXPECT_DOUBLE_EQ(kit_x(p.pose), 99 * 3.0);
    EXPECT_DOUBLE_EQ(kit_z(p.pose), 99 * -2.0);
    EXPECT_EQ(object_with_id(PARTICLE_BURST_ID), nullptr);

    // At age 100, its lifetime, the particle dies and a one-shot debris object appears at its
    // height.
    particle_draw(CAMERA_MAIN);   // age 100: the burst takes its place
    EXPECT_EQ(p.alive, 0);
    // The burst id is PARTICLE_BURST_ID plus the particle's index in the particle table.
    const object_record* burst = object_with_id(PARTICLE_BURST_ID + 0);
    ASSERT_NE(burst, nullptr);
    EXPECT_EQ(burst->play_mode, OBJECT_ONCE);
    EXPECT_EQ(burst->draw_kind, DRAW_KIND_DEBRIS);
    EXPECT_EQ(burst->animation, PARTICLE_BURST_ANIMATION);
    EXPECT_EQ(burst->lifetime, 10);
    EXPECT_EQ(burst->pose.y, p.pose.y);
    EXPECT_EQ(particle_emitter_table[0].key, 7);
    // The emitter is freed on the draw after its last particle dies, not on the same draw.
    particle_draw(CAMERA_MAIN);
    EXPECT_EQ(particle_emitter_table[0].key, -1) << "no particle left: the emitter is free";
    EXPECT_EQ(particle_emitter_table[0].in_use, 0);
}

TEST_F(Effects, BurstsOfEveryBlockHaveTheirOwnIds) {
    // Two emitters take blocks 0 and 1, so their bursts come from particle indexes 0 and
    // PARTICLES_PER_EMITTER.
    straight_up(1, 20000.0f, 5);
    straight_up(2, 20000.0f, 5);
    for (int i = 0; i < 5; ++i) particle_draw(CAMERA_MAIN);
    EXPECT_NE(object_with_id(PARTICLE_BURST_ID + 0), nullptr);
    EXPECT_NE(object_with_id(PARTICLE_BURST_ID + PARTICLES_PER_EMITTER), nullptr);
}

TEST_F(Effects, AParticleThatFallsToTheGroundDiesWithoutABurst) {
    // From a start of 1000 ft, the fall to 200 ft comes long before the lifetime of 300.
    particle_record& p = straight_up(3, 1000.0f, 300);
    int draws = 0;
    while (p.alive && draws < 300) {
        particle_draw(CAMERA_MAIN);
        ++draws;
    }
    // Height 400 a - 5 a squared reaches -800 (200 ft above ground) first at age 82.
    EXPECT_EQ(draws, 83);
    // The particle ends at 1000 - 820 = 180 ft.
    EXPECT_LE(p.pose.y, 200.0f);
    // A ground death leaves every object id 0, so no burst was created.
    for (const object_record& r : object_table) EXPECT_EQ(r.id, 0);
}

TEST_F(Effects, AnEmitterLaunchesEverySecondStepUntilStopped) {
    ASSERT_EQ(particle_spawn(9, render_pose{0.0, 0.0, 50000.0f, 0.0f, 0.0f, 0.0f}), 1);
    particle_emitter_record& e = particle_emitter_table[0];
    e.total = 14;
    e.lifetime = 1000;
    const struct {
        int draws;
        int32_t emitted;
    } steps[] = {{1, 1}, {1, 2}, {1, 2}, {1, 3}, {4, 5}};
    for (const auto& s : steps) {
        for (int i = 0; i < s.draws; ++i) particle_draw(CAMERA_MAIN);
        EXPECT_EQ(e.emitted, s.emitted);
        EXPECT_EQ(e.alive, s.emitted);
    }
    // After the stop, ten more draws launch nothing, and the five live particles go on.
    particle_stop(9);
    for (int i = 0; i < 10; ++i) particle_draw(CAMERA_MAIN);
    EXPECT_EQ(e.emitted, 5);
    // last_emitted is the index of the newest particle, 4, one less than the count.
    EXPECT_EQ(e.last_emitted, 4);
    EXPECT_EQ(particle_table[4].alive, 1);
    EXPECT_EQ(particle_table[5].alive, 0);
}

TEST_F(Effects, ParticlesStandWhileAMenuIsOpenAndAgeByTheCompression) {
    particle_record& p = straight_up(4, 20000.0f, 300);
    particle_draw(CAMERA_MAIN);
    particle_draw(CAMERA_MAIN);
    const particle_record before = p;
    // The emitter's step counter also freezes while the menu is open, so launches pause with the
    // particles.
    const int32_t step = particle_emitter_table[0].step_counter;
    menu = 1;
    for (int i = 0; i < 5; ++i) particle_draw(CAMERA_MAIN);
    EXPECT_EQ(p.age, before.age);
    EXPECT_EQ(p.pose.y, before.pose.y);
    EXPECT_EQ(kit_x(p.pose), kit_x(before.pose));
    EXPECT_EQ(particle_emitter_table[0].step_counter, step);
    menu = 0;
    const struct {
        int32_t factor, grows_by;
    } rows[] = {{3, 3}, {1, 1}, {0, 1}, {-2, 1}};
    for (const auto& r : rows) {
        compression(r.factor);
        const int32_t age = p.age;
        particle_draw(CAMERA_MAIN);
        EXPECT_EQ(p.age, age + r.grows_by) << r.factor;
    }
}

// ---- Smoke ----

TEST_F(Effects, SmokeByObjectType) {
    const struct {
        int32_t type, factor, spacing, lifetime;
    } rows[] = {
        {1, 10, 50, 1800},    {15, 10, 50, 1800},   {100, 10, 50, 1800},  {109, 10, 50, 1800},  {401, 10, 50, 6000},
        {405, 10, 50, 6000},  {408, 10, 50, 6000},  {412, 10, 50, 6000},  {414, 10, 50, 6000},  {415, 10, 50, 6000},
        {406, 5, 70, 6680},   {407, 5, 70, 6680},   {446, 5, 70, 6680},   {447, 5, 70, 6680},   {454, 5, 70, 6680},
        {456, 5, 70, 6680},   {413, 8, 60, 9000},   {418, 8, 60, 9000},   {426, 8, 60, 9000},   {427, 12, 90, SMOKE_ENDLESS},
        {431, 15, 45, 5422},  {436, 15, 45, 5422},  {437, 8, 55, 2400},   {445, 8, 55, 2400},   {450, 8, 55, 2400},
        {451, 8, 55, 2400},   {448, 10, 60, 3600},  {449, 10, 60, 3600},  {452, 15, 27, 1800},  {453, 15, 27, 1800},
        {460, 15, 27, 1800},  {0, 5, 50, 1800},     {16, 5, 50, 1800},    {110, 5, 50, 1800},   {416, 5, 50, 1800},
        {428, 5, 50, 1800},   {457, 5, 50, 1800},   {2000, 5, 50, 1800},
    };
    // A new column has 3 puffs and growth 3, and its puff period is six times the factor, e.g. 10
    // × 6 = 60 for type 1.
    for (const auto& r : rows) {
        const smoke_kind k = smoke_kind_of(r.type);
        EXPECT_EQ(k.period_factor, r.factor) << r.type;
        EXPECT_EQ(k.spacing, r.spacing) << r.type;
        EXPECT_EQ(k.lifetime, r.lifetime) << r.type;
        smoke_clear_all();
        ASSERT_EQ(smoke_add(r.type, r.type, render_pose{1.0, 2.0, 3.0f, 0.0f, 0.0f, 0.0f}), 1);
        const smoke_column_record& c = smoke_column_table[0];
        EXPECT_EQ(c.puff_period, r.factor * 6) << r.type;
        EXPECT_EQ(c.puff_spacing, r.spacing) << r.type;
        EXPECT_EQ(c.puffs, 3);
        EXPECT_EQ(c.growth, 3);
        // Type 427 alone keeps SMOKE_ENDLESS; every other lifetime falls within a fifth of its
        // base, e.g. 1440 to 2160 for 1800.
        if (r.lifetime == SMOKE_ENDLESS) {
            EXPECT_EQ(c.lifetime, SMOKE_ENDLESS) << r.type;
        } else {
            EXPECT_GE(c.lifetime, r.lifetime - r.lifetime / 5) << r.type;
            EXPECT_LE(c.lifetime, r.lifetime + r.lifetime / 5) << r.type;
        }
    }
}

TEST_F(Effects, SmokeLifetimesSpreadBothWays) {
    int32_t shorter = 0, longer = 0;
    // 200 random lifetimes for type 1 stay strictly inside 1440 and 2160, and both shorter and
    // longer than 1800 occur.
    for (int i = 0; i < 200; ++i) {
        smoke_clear_all();
        smoke_add(i, 1, render_pose{});
        const int32_t l = smoke_column_table[0].lifetime;
        EXPECT_GT(l, 1800 - 360);
        EXPECT_LT(l, 1800 + 360);
        shorter += l < 1800;
        longer += l > 1800;
    }
    EXPECT_GT(shorter, 0);
    EXPECT_GT(longer, 0);
}

TEST_F(Effects, ColumnsRefuseTheirKeyTwiceAndAFullTable) {
    EXPECT_EQ(smoke_add(5, 1, render_pose{}), 1);
    // The key decides: a second add with key 5 is refused even with another type.
    EXPECT_EQ(smoke_add(5, 401, render_pose{}), 0);
    for (int key = 10; key < 10 + SMOKE_COLUMNS - 1; ++key) EXPECT_EQ(smoke_add(key, 1, render_pose{}), 1) << key;
    EXPECT_EQ(smoke_add(99, 1, render_pose{}), 0);
    // After a reset, both drift components are non-zero and at most 14 in size.
    smoke_reset();
    EXPECT_EQ(smoke_add(5, 1, render_pose{}), 1);
    EXPECT_NE(smoke_drift_x, 0);
    EXPECT_NE(smoke_drift_z, 0);
    EXPECT_LE(std::abs(smoke_drift_x), 14);
    EXPECT_LE(std::abs(smoke_drift_z), 14);
}

TEST_F(Effects, AColumnGrowsToItsFullHeightThenDecaysUnlessEndless) {
    // Type 427 is the endless column; type 1 burns out.
    smoke_add(1, 427, render_pose{});
    smoke_add(2, 1, render_pose{});
    smoke_column_record& endless = smoke_column_table[0];
    smoke_column_record& burning = smoke_column_table[1];
    // Overwriting the random lifetime makes the decay steps below exact.
    burning.lifetime = 1800;   // a puff every 8 steps once grown
    // Type 1 grows a puff every 60 steps, type 427 every 72.
    for (int i = 0; i < 59; ++i) smoke_draw(CAMERA_MAIN);
    EXPECT_EQ(burning.puffs, 3);
    smoke_draw(CAMERA_MAIN);
    EXPECT_EQ(burning.puffs, 4);
    for (int i = 0; i < 32 * 60 - 1; ++i) smoke_draw(CAMERA_MAIN);
    EXPECT_EQ(burning.growth, 35);
    // Step 1980 is 33 periods of 60, taking growth from 3 to its maximum.
    smoke_draw(CAMERA_MAIN);   // step 1980
    EXPECT_EQ(burning.growth, SMOKE_GROWTH_MAX);
    EXPECT_EQ(burning.puffs, SMOKE_GROWTH_MAX);
    // The step that completes the growth starts the decay count: a puff goes at step 1987.
    for (int i = 0; i < 6; ++i) smoke_draw(CAMERA_MAIN);
    EXPECT_EQ(burning.puffs, SMOKE_GROWTH_MAX);
    smoke_draw(CAMERA_MAIN);
    EXPECT_EQ(burning.puffs, SMOKE_GROWTH_MAX - 1);
    for (int i = 0; i < 8; ++i) smoke_draw(CAMERA_MAIN);
    EXPECT_EQ(burning.puffs, SMOKE_GROWTH_MAX - 2);
    EXPECT_EQ(burning.growth, SMOKE_GROWTH_MAX);
    // After 34 more puffs go every 8 steps, none is left, but the key holds until the next draw
    // frees the column.
    for (int i = 0; i < 34 * 8; ++i) smoke_draw(CAMERA_MAIN);
    EXPECT_EQ(burning.puffs, 0);
    EXPECT_EQ(burning.key, 2);
    smoke_draw(CAMERA_MAIN);
    EXPECT_EQ(burning.key, -1) << "no puffs left: the column is free";

    // The endless column stays full and keeps its key after 100000 more steps.
    for (int i = 0; i < 100000; ++i) smoke_draw(CAMERA_MAIN);
    EXPECT_EQ(endless.growth, SMOKE_GROWTH_MAX);
    EXPECT_EQ(endless.puffs, SMOKE_GROWTH_MAX);
    EXPECT_EQ(endless.key, 1);
}

TEST_F(Effects, ColumnsStandWhileAMenuIsOpen) {
    smoke_add(1, 1, render_pose{});
    smoke_column_record& c = smoke_column_table[0];
    for (int i = 0; i < 30; ++i) smoke_draw(CAMERA_MAIN);
    const smoke_column_record before = c;
    menu = 1;
    // While the menu is open, the puff timer and the puff count do not change.
    for (int i = 0; i < 500; ++i) smoke_draw(CAMERA_MAIN);
    EXPECT_EQ(c.puff_timer, before.puff_timer);
    EXPECT_EQ(c.puffs, before.puffs);
    menu = 0;
    compression(5);
    smoke_draw(CAMERA_MAIN);
    // With compression 5, one draw advances the puff timer by 5.
    EXPECT_EQ(c.puff_timer, before.puff_timer + 5);
}

TEST_F(Effects, PuffStagesFollowGrowingAndShrinking) {
    const struct {
        int32_t puffs, growth;
        std::vector<int32_t> stages;
    } rows[] = {
        {2, 2, {0, 1}},
        {3, 3, {0, 1, 2}},
        {9, 9, {0, 1, 2, 2, 2, 2, 2, 2, 3}},
        {22, 22, {0, 1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 5, 5}},
        {9, 36, {1, 2, 2, 2, 2, 2, 2, 3, 3}},
        {21, 36, {1, 2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 5, 5}},
        {7, 36, {1, 2, 2, 2, 2, 2, 2}},
        {6, 36, {5, 5, 5, 5, 5, 5}},
        {1, 36, {5}},
    };
    for (const auto& r : rows) {
        smoke_column_record c{};
        c.puffs = r.puffs;
        c.growth = r.growth;
        for (int32_t i = 0; i < r.puffs; ++i)
            EXPECT_EQ(smoke_puff_stage(c, i), r.stages[static_cast<size_t>(i)]) << r.puffs << "/" << r.growth << " puff " << i;
    }
}

// ---- Drawn through the group layer ----

struct EffectsDrawn : Effects {
    scene_fixture scene;
    void SetUp() override {
        Effects::SetUp();
        // The scene maps object types 602, 702 and 750 to the debris, smoke and trail models, with
        // the camera at kit_at(0.0, 1000.0f).
        scene.open("602 = debris\r\n702 = smoke\r\n750 = _trail\r\n", {602, 702, 750}, kit_at(0.0, 1000.0f));
    }
    void TearDown() override {
        scene.close();
        Effects::TearDown();
    }
    // Copies only the queued items, item_count of them, out of the group draw list.
    static std::vector<draw_item> queued() {
        return std::vector<draw_item>(group_draw_list.items.begin(), group_draw_list.items.begin() + group_draw_list.item_count);
    }
};

TEST_F(EffectsDrawn, DebrisIsDrawnFromFourHundredFeetUp) {
    const struct {
        float height;
        int drawn;
    } rows[] = {{399.0f, 0}, {400.0f, 1}, {3000.0f, 1}};
    for (const auto& r : rows) {
        particle_clear_all();
        group_draw_list.item_count = 0;
        particle_spawn(1, render_pose{0.0, -3000.0, 0.0f, 0.0f, 0.0f, 0.0f});
        particle_record& p = particle_table[0];
        // With no speed, one draw leaves the particle at its start height, so start_height alone
        // decides whether it is drawn.
        p.vertical_speed = 0;
        p.x_speed = p.z_speed = 0;
        p.start_height = r.height;
        particle_draw(CAMERA_MAIN);
        EXPECT_EQ(group_draw_list.item_count, r.drawn) << r.height;
        EXPECT_EQ(p.drawn, r.drawn) << r.height;
        if (r.drawn) {
            EXPECT_EQ(group_draw_list.items[0].kind, DRAW_KIND_DEBRIS);
            EXPECT_EQ(group_draw_list.items[0].texture_frame, 0);
            EXPECT_EQ(group_draw_list.items[0].clump_index, group_get_member(PARTICLE_GROUP, 0));
        }
    }
}

TEST_F(EffectsDrawn, PuffsStackByTheDriftWithoutJitterForAStepOfOne) {
    // A drift of 1 and -1 shifts each puff one foot in x and z per puff, small enough to check
    // exactly.
    smoke_drift_x = 1;
    smoke_drift_z = -1;
    smoke_add(1, 1, render_pose{500.0, -4000.0, 800.0f, 0.0f, 0.0f, 0.0f});
    // Forcing puffs and growth to 10 gives a growing column of ten without running the growth
    // steps.
    smoke_column_table[0].puffs = smoke_column_table[0].growth = 10;
    smoke_draw(CAMERA_MAIN);
    const std::vector<draw_item> items = queued();
    ASSERT_EQ(items.size(), 10u);
    // A growing column: puffs 0 and 1 at stages 0 and 1, the next six at 2, the last two at 3.
    const int32_t stages[10] = {0, 1, 2, 2, 2, 2, 2, 2, 3, 3};
    for (size_t i = 0; i < items.size(); ++i) {
        const render_pose& p = items[i].pose;
        EXPECT_EQ(items[i].kind, 5);
        EXPECT_EQ(items[i].texture_frame, stages[i]) << i;
        EXPECT_EQ(items[i].clump_index, group_get_member(SMOKE_GROUP, 0));
        const double spacing = 50.0 * static_cast<double>(i);
        if (i == 0) {
            // The bottom puff of a growing column trembles by up to 2 ft on every axis.
            EXPECT_NEAR(kit_x(p), 500.0, 2.0);
            EXPECT_NEAR(kit_z(p), -4000.0 + 25.0, 2.0);
            EXPECT_NEAR(p.y, 800.0, 2.0);
        } else {
            // Above the bottom puff, x and z lie exactly on the drift line plus a fixed 25 ft in
            // z, while the height may stray up to 25 ft from 50 ft per puff.
            EXPECT_DOUBLE_EQ(kit_x(p), 500.0 + static_cast<double>(i)) << i;
            EXPECT_DOUBLE_EQ(kit_z(p), -4000.0 - static_cast<double>(i) + 25.0) << i;
            EXPECT_NEAR(p.y, 800.0 + spacing, 25.0) << i;
        }
    }
}

TEST_F(EffectsDrawn, PuffsDoNotTrembleWhileAMenuIsOpen) {
    smoke_drift_x = 8;
    smoke_drift_z = 6;
    smoke_add(1, 1, render_pose{500.0, -4000.0, 800.0f, 0.0f, 0.0f, 0.0f});
    menu = 1;
    // With the menu open, every puff lies exactly on the drift line and at 50 ft spacing, with no
    // trembling at all.
    smoke_draw(CAMERA_MAIN);
    const std::vector<draw_item> items = queued();
    ASSERT_EQ(items.size(), 3u);
    for (size_t i = 0; i < items.size(); ++i) {
        const double n = static_cast<double>(i);
        EXPECT_DOUBLE_EQ(kit_x(items[i].pose), 500.0 + 8.0 * n) << i;
        EXPECT_DOUBLE_EQ(kit_z(items[i].pose), -4000.0 + 6.0 * n + 25.0) << i;
        EXPECT_FLOAT_EQ(items[i].pose.y, static_cast<float>(800.0 + 50.0 * n)) << i;
    }
}

// Trail points in the world: north, east, down.
std::vector<vo_trail_point> trail_points(int n) {
    std::vector<vo_trail_point> p;
    // Each point moves 40 ft south, 7 ft east and 5 ft up from the last one.
    for (int i = 0; i < n; ++i) p.push_back({3000.0 - 40.0 * i, 50.0 + 7.0 * i, -1000.0f - 5.0f * static_cast<float>(i)});
    return p;
}

// Reads a vertex position from the clump of the group's member `variant`; tests read only the
// members drawn through.
rw_vec3 vertex_of(int32_t group, int32_t variant, int32_t number) {
    return rw_clump_vertex(clump_table[static_cast<size_t>(group_get_member(group, variant))].clump, number)->position;
}

TEST_F(EffectsDrawn, TrailsTakeOneStripOfTheirGroupEachUpToTen) {
    const std::vector<vo_trail_point> points = trail_points(3);
    const render_pose owner = kit_at(3000.0, 1000.0f, 50.0);
    // Each draw in one group uses the next member, 0 to TRAILS_PER_GROUP - 1, and queues one item
    // of kind 6 with the texture frame passed in.
    for (int i = 0; i < TRAILS_PER_GROUP; ++i) {
        group_draw_list.item_count = 0;
        EXPECT_EQ(trail_draw(3, owner, points.data(), CAMERA_MAIN, TRAIL_GROUP_AIRCRAFT, 2), 1) << i;
        ASSERT_EQ(group_draw_list.item_count, 1);
        EXPECT_EQ(group_draw_list.items[0].clump_index, group_get_member(TRAIL_GROUP_AIRCRAFT, i)) << i;
        EXPECT_EQ(group_draw_list.items[0].kind, 6);
        EXPECT_EQ(group_draw_list.items[0].texture_frame, 2);
    }
    group_draw_list.item_count = 0;
    // Once every member of a group is used, a draw returns 0 and queues nothing.
    EXPECT_EQ(trail_draw(3, owner, points.data(), CAMERA_MAIN, TRAIL_GROUP_AIRCRAFT, 2), 0) << "the 11th";
    EXPECT_EQ(group_draw_list.item_count, 0);
    EXPECT_EQ(trail_draw(3, owner, points.data(), CAMERA_MAIN, TRAIL_GROUP_WEAPON, 0), 1) << "the other group counts apart";
    EXPECT_EQ(trail_counts[1], 1);
    // A count of zero points returns 0 and leaves the group's count as it was.
    EXPECT_EQ(trail_draw(0, owner, points.data(), CAMERA_MAIN, TRAIL_GROUP_WEAPON, 0), 0);
    EXPECT_EQ(trail_counts[1], 1) << "no points: nothing drawn, nothing counted";
    trail_reset_counts();
    EXPECT_EQ(trail_counts[0], 0);
    EXPECT_EQ(trail_counts[1], 0);
}

TEST_F(EffectsDrawn, StripWidthsGrowAlongThePointsAndSpareGroupsCollapse) {
    const struct {
        int32_t group;
        int points;
        // The expected half widths rise with the point each group follows: aircraft 3 + 4 per
        // point, type 750 1 + 32 per point.
        std::vector<float> half_widths;   // of vertex groups 0, 5, 10, ..., 30
    } rows[] = {
        {TRAIL_GROUP_AIRCRAFT, 3, {3, 7, 7, 11, 11, 11, 11}},
        {TRAIL_GROUP_AIRCRAFT, 5, {3, 7, 7, 11, 15, 15, 19}},
        {TRAIL_GROUP_WEAPON, 5, {2, 4, 4, 6, 8, 8, 9}},
        {750, 9, {1, 33, 33, 65, 97, 97, 129}},
    };
    for (const auto& r : rows) {
        trail_reset_counts();
        const std::vector<vo_trail_point> points = trail_points(r.points);
        const render_pose owner = kit_at(3000.0, 1000.0f, 50.0);
        trail_draw(r.points, owner, points.data(), CAMERA_MAIN, r.group, 0);
        // The point each vertex group follows: 0, 1, 1, 2, 3, 3, 4, the spare ones the last point.
        const int follows[7] = {0, 1, 1, 2, 3, 3, 4};
        for (int g = 0; g < 7; ++g) {
            const int first = g * 5 + 1;
            const rw_vec3 centre = vertex_of(r.group, 0, first);
            // Groups past the last point collapse onto the last point's centre and keep its width,
            // e.g. with three points, groups 3 to 6 follow point 2.
            const int point = std::min(follows[g], std::min(r.points, TRAIL_POINTS_MAX) - 1);
            const rw_vec3 own = vertex_of(r.group, 0, (point == 0 ? 0 : point == 1 ? 5 : point == 2 ? 15 : point == 3 ? 20 : 30) + 1);
            EXPECT_FLOAT_EQ(centre.x, own.x) << r.group << " group " << g;
            EXPECT_FLOAT_EQ(centre.y, own.y) << r.group << " group " << g;
            EXPECT_FLOAT_EQ(centre.z, own.z) << r.group << " group " << g;
            const float w = r.half_widths[static_cast<size_t>(g)];
            const rw_vec3 right = vertex_of(r.group, 0, first + 1), up = vertex_of(r.group, 0, first + 2);
            const rw_vec3 left = vertex_of(r.group, 0, first + 3), down = vertex_of(r.group, 0, first + 4);
            // Right and left sit the half width off the centre in x, up and down in y, and the
            // right vertex shares the centre's z.
            EXPECT_NEAR(right.x - centre.x, w, 1e-3) << r.group << " group " << g;
            EXPECT_NEAR(up.y - centre.y, w, 1e-3) << r.group << " group " << g;
            EXPECT_NEAR(centre.x - left.x, w, 1e-3) << r.group << " group " << g;
            EXPECT_NEAR(centre.y - down.y, w, 1e-3) << r.group << " group " << g;
            EXPECT_FLOAT_EQ(right.z, centre.z);
        }
    }
}

TEST_F(EffectsDrawn, ARenderedStripLiesOnItsWorldPoints) {
    const std::vector<vo_trail_point> points = trail_points(5);
    // The owner turned and banked, some way ahead of its trail.
    const render_pose owner{60.0, -3100.0, 1010.0f, 25.0f, -10.0f, 140.0f};
    ASSERT_EQ(trail_draw(5, owner, points.data(), CAMERA_MAIN, TRAIL_GROUP_WEAPON, 0), 1);
    draw_item& item = group_draw_list.items[0];
    EXPECT_FLOAT_EQ(item.scale, 1.0f);
    // Placing the item sets the clump's world matrix, which then carries the model vertices to
    // world space.
    render_place_instance(item);
    rw_matrix placed;
    rw_clump_world_matrix(item.clump, &placed);
    const render_pose origin = render_origin();
    const int first_of_point[5] = {0, 5, 15, 20, 30};
    for (int i = 0; i < 5; ++i) {
        const rw_vec3 v = rw_matrix_transform_point(&placed, vertex_of(TRAIL_GROUP_WEAPON, 0, first_of_point[i] + 1));
        const vo_trail_point& p = points[static_cast<size_t>(i)];
        // World east maps to x, down to minus y and north to minus z, each taken relative to the
        // render origin.
        EXPECT_NEAR(v.x, p.east - kit_x(origin), 0.1) << i;
        EXPECT_NEAR(v.y, -p.down - origin.y, 0.1) << i;
        EXPECT_NEAR(v.z, -p.north - kit_z(origin), 0.1) << i;
    }
}

}  // namespace
