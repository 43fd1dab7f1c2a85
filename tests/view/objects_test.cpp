// Animated objects: the object list file, the pool's advancing by play mode, object_add and its
// refusals, and the drawing of the three frame types.
#include "frame/error.h"
#include "scene_fixture.h"
#include "sound/snd.h"
#include "view/objects.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

render_pose at(double north, float up, double east = 0.0) { return kit_at(north, up, east); }

// Object ages are read from this clock: an object's age is the current tick minus its start tick,
// so the tests move time by storing into effect_ticks instead of waiting.
void set_ticks(int32_t t) { effect_ticks.store(t); }

// A fresh pool and a hand-made animation table: animation a has `frames` frames from `first`.
struct ObjectPool : ::testing::Test {
    fatal_guard guard;
    // Clears the clock, the pool and both tables. object_frame_total goes back to 0 because
    // animation() only ever raises it.
    void SetUp() override {
        set_ticks(0);
        object_clear_all();
        object_animation_table = {};
        object_frame_table = {};
        object_frame_total = 0;
    }
    // Writes entry a as {first, frames, ticks_per_frame, type} and raises object_frame_total to
    // cover the new frames; animation(1, 20, 4, 10) makes the total at least 24.
    static void animation(int32_t a, int32_t first, int32_t frames, int32_t ticks_per_frame, int32_t type = FRAME_VARIANT) {
        object_animation_table[static_cast<size_t>(a)] = {first, frames, ticks_per_frame, type};
        object_frame_total = std::max(object_frame_total, first + frames);
    }
    // Every object added here has draw kind 17, stands 1000 north and 500 up, and has handler
    // value 7, which the adding and end-handler tests check for. It returns object_add's slot, or
    // -1 when the add is refused.
    static int add(uint8_t mode, int32_t animation, int32_t lifetime = 0, int32_t id = 0,
                   object_end_handler handler = nullptr) {
        return object_add({mode, id, 17, animation, lifetime, at(1000.0, 500.0f), handler, 7});
    }
    // Reads the slot's record directly from object_table, including slots whose object has ended
    // (their id is then 0).
    static const object_record& rec(int slot) { return object_table[static_cast<size_t>(slot)]; }
};

// ---- The list file ----

struct ObjectList : ::testing::Test {
    temp_dir dir;
    // Declared after dir because members are built in order: the directory must exist before the
    // change into it. Members are destroyed in reverse, so the old directory is restored before
    // dir is removed.
    scoped_chdir in{dir.path};
    fatal_guard guard;
    // Each call overwrites test.obj and reads it again by its relative name.
    void read(const std::string& text) {
        write_file(dir.file("test.obj"), text);
        object_read_list_file("test.obj");
    }
};

// A line reads "animation, frame type, rate = frames". Frame numbers run through the file in
// order: animation 3 takes frames 0 to 2, animation 0 takes 3 to 6, and animation 15 takes 7 and
// 8, for a total of 9.
TEST_F(ObjectList, ReadsTheThreeFrameTypesWithRunningFrameNumbers) {
    // Comment lines, empty lines and lines of only spaces are skipped, and each line may end in CR
    // LF.
    read("# comment line\r\n"
         "\r\n"
         "3, 0, 10 = 600:0, 601:2, 602:1\r\n"
         "#\r\n"
         "0, 1, 25 = 700:4, 5, 6, 7\r\n"
         "   \r\n"
         "15, 2, 3 = 800:0.5, 2.0\r\n");
    const object_animation& a3 = object_animation_table[3];
    EXPECT_EQ(a3.first_frame, 0);
    EXPECT_EQ(a3.frame_count, 3);
    EXPECT_EQ(a3.ticks_per_frame, 10);
    EXPECT_EQ(a3.frame_type, FRAME_VARIANT);
    const object_animation& a0 = object_animation_table[0];
    // After "700:" each bare number is a further variant of group 700, so frames 3 to 6 are
    // variants 4, 5, 6 and 7.
    EXPECT_EQ(a0.first_frame, 3);
    EXPECT_EQ(a0.frame_count, 4);
    EXPECT_EQ(a0.ticks_per_frame, 4);
    EXPECT_EQ(a0.frame_type, FRAME_TEXTURE);
    // For scale frames, values after "800:" are scales of group 800's variant 0. Variant and
    // texture frames keep scale 1.0.
    const object_animation& a15 = object_animation_table[15];
    EXPECT_EQ(a15.first_frame, 7);
    EXPECT_EQ(a15.frame_count, 2);
    EXPECT_EQ(a15.ticks_per_frame, 33) << "100 / 3, integer division";
    EXPECT_EQ(a15.frame_type, FRAME_SCALE);
    EXPECT_EQ(object_frame_total, 9);
    // An animation the file never names keeps frame count 0.
    EXPECT_EQ(object_animation_table[1].frame_count, 0);

    const struct {
        int frame;
        int32_t group, variant;
        float scale;
    } frames[] = {{0, 600, 0, 1.0f}, {1, 601, 2, 1.0f}, {2, 602, 1, 1.0f}, {3, 700, 4, 1.0f}, {4, 700, 5, 1.0f},
                  {5, 700, 6, 1.0f}, {6, 700, 7, 1.0f}, {7, 800, 0, 0.5f}, {8, 800, 0, 2.0f}};
    for (const auto& f : frames) {
        const object_frame_entry& e = object_frame_table[static_cast<size_t>(f.frame)];
        EXPECT_EQ(e.group, f.group) << f.frame;
        EXPECT_EQ(e.variant, f.variant) << f.frame;
        EXPECT_FLOAT_EQ(e.scale, f.scale) << f.frame;
    }
}

TEST_F(ObjectList, FramesEndAtTheFirstValueWithoutAComma) {
    // "650:1, 2 3, 4" stops after "2" because no comma follows it, giving animation 2 two frames
    // (0 and 1). The second line stops after "651:1", so animation 4 has one frame, number 2.
    read("2, 1, 10 = 650:1, 2 3, 4\n4, 0, 10 = 651:1 651:2, 651:3\n");
    EXPECT_EQ(object_animation_table[2].frame_count, 2);
    EXPECT_EQ(object_frame_table[1].variant, 2);
    EXPECT_EQ(object_animation_table[4].frame_count, 1);
    EXPECT_EQ(object_frame_table[2].group, 651);
    EXPECT_EQ(object_frame_table[2].variant, 1);
}

// Ticks per frame come from 100 / rate with integer division: 10 gives 10, 7 gives 14, and 1 gives
// 100. Any result that would be below one is held at one.
TEST_F(ObjectList, TicksPerFrameIsAHundredOverTheRateAndAtLeastOne) {
    const struct {
        const char* header;
        int32_t ticks;
    } cases[] = {
        {"0, 0, 10", 10}, {"0, 0, 1", 100}, {"0, 0, 100", 1}, {"0, 0, 7", 14},
        {"0, 0, 0", 1},     // no rate would divide by zero
        {"0, 0", 1},        // missing
        {"0, 0, 250", 1},   // above 100 would give 0 ticks
        {"0, 0, -5", 1},
    };
    for (const auto& c : cases) {
        // The same animation 0 is defined on every pass without an "already defined" error, which
        // relies on each read starting afresh.
        read(std::string(c.header) + " = 600:0\r\n");
        EXPECT_EQ(object_animation_table[0].ticks_per_frame, c.ticks) << c.header;
        EXPECT_EQ(object_animation_table[0].frame_count, 1) << c.header;
    }
}

TEST_F(ObjectList, ReadingAgainStartsTheFramesAfresh) {
    read("5, 0, 10 = 600:0, 600:1\r\n");
    read("5, 0, 10 = 610:3\r\n");
    // The second read numbers frames from 0 again and overwrites frame 0 with group 610.
    EXPECT_EQ(object_animation_table[5].first_frame, 0);
    EXPECT_EQ(object_animation_table[5].frame_count, 1);
    EXPECT_EQ(object_frame_table[0].group, 610);
}

TEST_F(ObjectList, ErrorsAreFatalWithTheirTextsAndNumbers) {
    // The first line gives 1 + 400 = 401 frames. The second gives 400, and the "400 and one more"
    // case then adds one frame on another line. Both fail the same way, so the limit counts frames
    // across the whole file.
    std::string frames_401 = "0, 2, 10 = 600:1";
    for (int i = 1; i < 401; ++i) frames_401 += ", 1";
    std::string frames_400 = "0, 2, 10 = 600:1";
    for (int i = 1; i < 400; ++i) frames_400 += ", 1";
    const struct {
        const char* name;
        std::string text;
        const char* message;
        int32_t number;
        // Indexes 16 and -1 are both refused, so animation indexes run from 0 to 15. Only a
        // duplicate index sets error_value, to the index it repeats (3).
        int32_t value;   // the report's error value, -1 when not set
    } cases[] = {
        {"index 16", "16, 0, 10 = 600:0\r\n", "object - Increase object_list_max", 106, -1},
        {"negative index", "-1, 0, 10 = 600:0\r\n", "object - Increase object_list_max", 106, -1},
        {"index 3 twice", "3, 0, 10 = 600:0\r\n3, 0, 10 = 601:0\r\n", "Anim already defined", 106, 3},
        {"401 frames", frames_401 + "\r\n", "to many frames in object", 107, -1},
        {"400 and one more", frames_400 + "\r\n1, 0, 10 = 601:0\r\n", "to many frames in object", 107, -1},
    };
    for (const auto& c : cases) {
        // Reset before each case so a value left by the previous case is not taken for this one.
        error_value = -1;
        write_file(dir.file("bad.obj"), c.text);
        // The "cd:" name reaches bad.obj written in the working directory, so these cases reach
        // the parser's errors rather than an open failure. The report carries the name exactly as
        // it was passed.
        const fatal_error e = fatal_of([&] { object_read_list_file("cd:bad.obj"); });
        EXPECT_EQ(e.message, c.message) << c.name;
        EXPECT_EQ(e.number, c.number) << c.name;
        EXPECT_EQ(e.file_name, "cd:bad.obj") << c.name;
        if (c.value >= 0) {
            EXPECT_EQ(error_value, c.value) << c.name;
        }
        // Even a rejected file leaves the frame total within frame_max.
        EXPECT_LE(object_frame_total, frame_max) << c.name;
    }
    // A missing file is fatal too, with the not-found number and the name as passed.
    const fatal_error missing = fatal_of([&] { object_read_list_file("cd:none.obj"); });
    EXPECT_EQ(missing.message, "object - open object list failed");
    EXPECT_EQ(missing.number, ERR_FILE_NOT_FOUND);
    EXPECT_EQ(missing.file_name, "cd:none.obj");
}

// Reads the game's own list in its original form: lines end in CR LF and paths use backslashes.
TEST_F(ObjectList, TheGeneratedListHasEveryAnimationTheWorldStarts) {
    scoped_chdir game(TORVANE_GAME_DIR);
    object_read_list_file("cd:theater\\tvx\\tvx.obj");
    const std::string text = read_file(std::string(TORVANE_GAME_DIR) + "/theater/tvx/tvx.obj");
    EXPECT_NE(text.find("\r\n"), std::string::npos);
    // Animation 7 is not among those the list must define.
    for (int a : {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12}) {
        EXPECT_GT(object_animation_table[static_cast<size_t>(a)].frame_count, 0) << a;
        EXPECT_GE(object_animation_table[static_cast<size_t>(a)].ticks_per_frame, 1) << a;
    }
    // The crater comes from the groups loaded on demand; the lasting object from the effect groups.
    EXPECT_EQ(object_frame_table[static_cast<size_t>(object_animation_table[11].first_frame)].group, 2000);
    EXPECT_EQ(object_frame_table[static_cast<size_t>(object_animation_table[10].first_frame)].group, 506);
    EXPECT_EQ(object_frame_table[static_cast<size_t>(object_animation_table[12].first_frame)].group, 601);
    // Marks each frame type (0 variant, 1 texture, 2 scale) that some defined animation uses; the
    // bounds check keeps any other type from indexing past the array.
    bool types[3] = {};
    for (const object_animation& a : object_animation_table)
        if (a.frame_count > 0 && a.frame_type >= 0 && a.frame_type <= 2) types[a.frame_type] = true;
    EXPECT_TRUE(types[0] && types[1] && types[2]);
}

// ---- Advancing ----

TEST_F(ObjectPool, ModesAdvanceByAge) {
    animation(1, 20, 4, 10);   // 4 frames at 10 frames a second
    animation(2, 30, 5, 10);
    const struct {
        const char* name;
        uint8_t mode;
        int32_t animation, lifetime;
        // Loop: at age 40 the frame is (40 / 10) % 4 = 0, so 20; at age 95, 9 % 4 = 1, so 21. Once
        // ends when the age reaches frames × ticks, here 5 × 10 = 50. Hold stops on the last
        // frame. Loop or hold with a lifetime stays on the first frame and ends only once the age
        // passes the lifetime (101 > 100). Any other mode stays on the first frame.
        std::vector<std::pair<int32_t, int32_t>> age_frame;   // frame -1: ended
    } cases[] = {
        {"loop", OBJECT_LOOP, 1, 0, {{0, 20}, {10, 21}, {20, 22}, {30, 23}, {40, 20}, {50, 21}, {95, 21}}},
        {"once", OBJECT_ONCE, 2, 0, {{0, 30}, {9, 30}, {10, 31}, {49, 34}, {50, -1}}},
        {"once ignores a lifetime", OBJECT_ONCE, 2, 5, {{0, 30}, {20, 32}, {49, 34}, {50, -1}}},
        {"hold", OBJECT_HOLD, 2, 0, {{0, 30}, {40, 34}, {60, 34}, {5000, 34}}},
        {"hold with a lifetime", OBJECT_HOLD, 2, 300, {{0, 30}, {40, 30}, {300, 30}, {301, -1}}},
        {"loop with a lifetime", OBJECT_LOOP, 1, 100, {{0, 20}, {30, 20}, {100, 20}, {101, -1}}},
        {"another mode stands", 2, 1, 0, {{0, 20}, {30, 20}, {9999, 20}}},
    };
    for (const auto& c : cases) {
        // Every case starts at tick 1000, so a listed age is the tick minus 1000.
        object_clear_all();
        set_ticks(1000);
        const int slot = add(c.mode, c.animation, c.lifetime);
        ASSERT_GE(slot, 0) << c.name;
        for (auto [age, frame] : c.age_frame) {
            set_ticks(1000 + age);
            object_update(slot);
            if (frame < 0) {
                // An ended object leaves its slot with id 0.
                EXPECT_EQ(rec(slot).id, 0) << c.name << " at " << age;
            } else {
                EXPECT_NE(rec(slot).id, 0) << c.name << " at " << age;
                EXPECT_EQ(rec(slot).current_frame, frame) << c.name << " at " << age;
            }
        }
    }
}

// The handler lambda captures nothing, so it reports what it was given through these globals.
int g_ended_slot = -1;
int32_t g_ended_value = 0;

TEST_F(ObjectPool, TheEndHandlerDecidesWhatBecomesOfTheSlot) {
    animation(0, 0, 2, 10);
    // At tick 20 the two 10-tick frames are over and the once object ends. The handler gets the
    // slot and its record and, by changing the mode to hold, keeps the slot alive.
    const int slot = add(OBJECT_ONCE, 0, 0, 0, [](int s, object_record& r) {
        g_ended_slot = s;
        g_ended_value = r.handler_value;
        r.play_mode = OBJECT_HOLD;   // stays as something else
    });
    set_ticks(20);
    object_update(slot);
    EXPECT_EQ(g_ended_slot, slot);
    EXPECT_EQ(g_ended_value, 7);
    EXPECT_NE(rec(slot).id, 0) << "the handler kept the slot";
    EXPECT_EQ(rec(slot).play_mode, OBJECT_HOLD);
}

TEST_F(ObjectPool, AnAnimationWithoutFramesEndsAtTheFirstUpdate) {
    // Animation 7 was never defined, so its frame count is 0 and the object ends at its first
    // update even at age 0.
    const int slot = add(OBJECT_LOOP, 7);
    ASSERT_GE(slot, 0);
    object_update(slot);
    EXPECT_EQ(rec(slot).id, 0);
}

// ---- Adding ----

TEST_F(ObjectPool, AddingNamesRefusesAndReplaces) {
    animation(4, 12, 3, 5);
    // In an empty pool the first add takes slot 0. A second object with the same nonzero id is
    // refused, and a new object starts on its animation's first frame (12).
    const int first = add(OBJECT_ONCE, 4, 0, 42);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(add(OBJECT_ONCE, 4, 0, 42), -1) << "id 42 runs already";
    EXPECT_EQ(object_exists(42), 1);
    EXPECT_EQ(rec(first).current_frame, 12) << "the animation's first frame from the start";
    EXPECT_EQ(rec(first).draw_kind, 17);
    EXPECT_EQ(rec(first).handler_value, 7);

    // Id 0 is stored as OBJECT_UNNAMED_ID and never counts as running, so any number of unnamed
    // objects can coexist.
    const int a = add(OBJECT_ONCE, 4, 0, 0), b = add(OBJECT_ONCE, 4, 0, 0);
    EXPECT_EQ(rec(a).id, OBJECT_UNNAMED_ID);
    EXPECT_EQ(rec(b).id, OBJECT_UNNAMED_ID) << "id 0 never collides";
    EXPECT_EQ(object_exists(0), 0);

    // Animations 16 and -1 lie outside the table and are refused.
    EXPECT_EQ(add(OBJECT_ONCE, 16), -1);
    EXPECT_EQ(add(OBJECT_ONCE, -1), -1);

    object_remove(first);
    EXPECT_EQ(object_exists(42), 0);
    // Removing the object frees its id and its slot, and the next add takes the lowest free slot.
    EXPECT_EQ(add(OBJECT_ONCE, 4, 0, 42), first) << "the first free slot";
}

TEST_F(ObjectPool, TheObject129ReplacesTheOneStartedLast) {
    animation(0, 0, 1, 10);
    // Fills every slot, with ids 100 + i. Only slot 60 gets a start tick (5000) later than all the
    // others.
    for (int i = 0; i < OBJECT_MAX; ++i) {
        // Slot 60 starts last; the others start in order of their slot before it.
        set_ticks(i == 60 ? 5000 : i);
        ASSERT_EQ(add(OBJECT_HOLD, 0, 0, 100 + i), i);
    }
    set_ticks(6000);
    // With the pool full, the object that started last is replaced, so id 160 is gone. The
    // replacement starts at tick 6000 and becomes the latest start, so the next add replaces it
    // again.
    EXPECT_EQ(add(OBJECT_HOLD, 0, 0, 900), 60);
    EXPECT_EQ(object_exists(160), 0);
    EXPECT_EQ(rec(60).start_tick, 6000);
    EXPECT_EQ(add(OBJECT_HOLD, 0, 0, 901), 60) << "now the latest start again";
}

TEST_F(ObjectPool, SettersChangeOneSlot) {
    animation(2, 5, 2, 10);
    animation(11, 40, 1, 100);
    const int slot = add(OBJECT_ONCE, 2, 10, 50);
    set_ticks(777);
    // Restart takes the current tick (777) as the new start.
    object_restart(slot);
    object_set_id(slot, 2000);
    object_set_mode(slot, OBJECT_HOLD);
    object_set_lifetime(slot, 216000);
    // Changing the animation also moves the current frame to that animation's first frame, 40.
    object_set_animation(slot, 11);
    object_clear_end_handler(slot);
    const object_record& r = rec(slot);
    EXPECT_EQ(r.start_tick, 777);
    EXPECT_EQ(r.id, 2000);
    EXPECT_EQ(r.play_mode, OBJECT_HOLD);
    EXPECT_EQ(r.lifetime, 216000);
    EXPECT_EQ(r.animation, 11);
    EXPECT_EQ(r.current_frame, 40) << "the new animation's first frame, not frame-table entry 0";
    EXPECT_EQ(r.end_handler, nullptr);
    set_ticks(777 + 5000);
    // At age 5000, a held object with a lifetime of 216000 neither advances nor ends.
    object_update(slot);
    EXPECT_EQ(r.current_frame, 40) << "held with a lifetime: the frame stays";
    object_set_animation(slot, 16);
    EXPECT_EQ(r.animation, 11) << "no animation 16";
    object_clear_all();
    EXPECT_EQ(object_exists(2000), 0);
}

// ---- Drawing ----

struct ObjectDrawing : ObjectPool {
    scene_fixture scene;
    void SetUp() override {
        ObjectPool::SetUp();
        // Opens a scene in which group 5 holds fighter (variant 0) and wreck (variant 1), with the
        // eye 1000 ft up at north 0.
        scene.open("5 = fighter, wreck\r\n", {5}, at(0.0, 1000.0f));
    }
    void TearDown() override { scene.close(); }
};

TEST_F(ObjectDrawing, EachFrameTypeQueuesItsModel) {
    // Entries are {group, variant, scale}. For a texture frame the variant field is used as the
    // texture frame number, and a scale frame queues its model at the reciprocal of its scale (2.0
    // gives 0.5).
    object_frame_table[0] = {5, 1, 1.0f};   // type 0: the wreck
    object_frame_table[1] = {5, 3, 1.0f};   // type 1: texture frame 3 of variant 0
    object_frame_table[2] = {5, 0, 2.0f};   // type 2: twice the size
    object_frame_table[3] = {5, 0, 0.0f};   // type 2 with no scale: nothing
    animation(0, 0, 1, 10, FRAME_VARIANT);
    animation(1, 1, 1, 10, FRAME_TEXTURE);
    animation(2, 2, 1, 10, FRAME_SCALE);
    animation(3, 3, 1, 10, FRAME_SCALE);
    const render_pose pose = at(2000.0, 1000.0f, 300.0);
    const struct {
        int32_t animation;
        int count;
        int32_t variant;
        uint8_t texture_frame;
        float scale;
    } cases[] = {{0, 1, 1, DRAW_NO_FRAME, 1.0f}, {1, 1, 0, 3, 1.0f}, {2, 1, 0, DRAW_NO_FRAME, 0.5f}, {3, 0, 0, 0, 0.0f}};
    for (const auto& c : cases) {
        // Empties the draw list and the pool, so items[0] belongs to this case.
        group_draw_list.item_count = 0;
        object_clear_all();
        // Draw kind 13 should come through unchanged as the item's kind.
        const int s = object_add({OBJECT_HOLD, 0, 13, c.animation, 0, pose, nullptr, 0});
        object_frame(CAMERA_MAIN);
        ASSERT_EQ(group_draw_list.item_count, c.count) << c.animation;
        if (c.count == 0) continue;
        const draw_item& item = group_draw_list.items[0];
        EXPECT_EQ(item.clump_index, group_get_member(5, c.variant)) << c.animation;
        EXPECT_EQ(item.texture_frame, c.texture_frame) << c.animation;
        EXPECT_EQ(item.kind, 13) << c.animation;
        EXPECT_FLOAT_EQ(item.scale, c.scale) << c.animation;
        // Drawing a held object does not end it.
        EXPECT_NE(object_table[static_cast<size_t>(s)].id, 0);
    }
}

TEST_F(ObjectDrawing, AScaleOfTwoPlacesTheModelAtHalfItsDistance) {
    object_frame_table[0] = {5, 0, 2.0f};
    animation(0, 0, 1, 10, FRAME_SCALE);
    object_add({OBJECT_HOLD, 0, 0, 0, 0, at(3000.0, 1200.0f, 400.0), nullptr, 0});
    object_frame(CAMERA_MAIN);
    ASSERT_EQ(group_draw_list.item_count, 1);
    draw_item& item = group_draw_list.items[0];
    // Builds the clump's matrix from the queued item, so the model's origin can be read in eye
    // coordinates.
    render_place_instance(item);
    const rw_vec3 origin = rw_matrix_transform_point(rw_clump_matrix(item.clump), rw_vec3{0.0f, 0.0f, 0.0f});
    // The eye is at north 0, 1000 ft up: the model is 3000 north, 200 up and 400 east of it.
    EXPECT_NEAR(origin.x, 200.0, 0.01);
    EXPECT_NEAR(origin.y, 100.0, 0.01);
    EXPECT_NEAR(origin.z, -1500.0, 0.01);
}

// A growing fireball is queued as large as it is drawn: its screen area sets its texture detail
// and its sort distance is that of the enlarged model, so nearer objects do not paint over it.
TEST_F(ObjectDrawing, AScaleFrameIsQueuedAtTheSizeItIsDrawn) {
    // A 64-times frame at 32000 ft is drawn at 32000 / 64 = 500 ft, at 1/64 of its queued size.
    object_frame_table[0] = {5, 0, 64.0f};
    animation(0, 0, 1, 10, FRAME_SCALE);
    object_add({OBJECT_HOLD, 0, 0, 0, 0, at(32000.0, 1000.0f), nullptr, 0});
    object_frame(CAMERA_MAIN);
    ASSERT_EQ(group_draw_list.item_count, 1);
    const draw_item fireball = group_draw_list.items[0];
    // The same model itself where the scale draws it (a 64th of the way), and where it is.
    ASSERT_EQ(group_draw(5, 0, at(500.0, 1000.0f), 0, CAMERA_MAIN, DRAW_NO_FRAME, 0, nullptr, 0), 1);
    const draw_item enlarged = group_draw_list.items[1];
    ASSERT_EQ(group_draw(5, 0, at(32000.0, 1000.0f), 0, CAMERA_MAIN, DRAW_NO_FRAME, 0, nullptr, 0), 1);
    const draw_item small = group_draw_list.items[2];
    struct row {
        const char* name;
        const draw_item& item;
        float nearest, farthest;   // the sort distance lies between them
        uint16_t modes;
        uint8_t textured;
    };
    const uint16_t enlarged_modes = RW_TEXTURE_LIT | RW_TEXTURE_FORESHORTEN | RW_TEXTURE_FILTER;
    // The fireball gets the sort distance, texture modes and textured flag of a model at 500 ft,
    // and none of those of a model at 32000 ft.
    const row rows[] = {
        {"the fireball", fireball, 480.0f, 540.0f, enlarged_modes, DRAW_TEXTURED},
        {"the model where the fireball is drawn", enlarged, 480.0f, 540.0f, enlarged_modes, DRAW_TEXTURED},
        {"the model at the fireball's place", small, 31980.0f, 32040.0f, 0, 0},
    };
    for (const row& r : rows) {
        EXPECT_GT(r.item.distance, r.nearest) << r.name;
        EXPECT_LT(r.item.distance, r.farthest) << r.name;
        EXPECT_EQ(r.item.texture_modes, r.modes) << r.name;
        EXPECT_EQ(r.item.flags & DRAW_TEXTURED, r.textured) << r.name;
    }
    EXPECT_FLOAT_EQ(fireball.distance, enlarged.distance);
    EXPECT_FLOAT_EQ(fireball.scale, 1.0f / 64.0f);
    // A model 2000 ft away is farther than the fireball as drawn: the fireball is painted after it.
    group_draw_list.item_count = 0;
    group_begin_camera(scene.slot, 0);
    ASSERT_EQ(group_draw(5, 0, at(2000.0, 1000.0f, 20.0), 0, CAMERA_MAIN, DRAW_NO_FRAME, 0, nullptr, 0), 1);
    object_frame(CAMERA_MAIN);
    int16_t order[GROUP_DRAW_ITEMS];
    // The order lists items from far to near, so the 2000-ft model comes before the fireball,
    // which sorts at about 500 ft.
    ASSERT_EQ(group_list_items(0, order, GROUP_DRAW_ITEMS), 2);
    EXPECT_EQ(order[0], 0) << "the nearer model first";
    EXPECT_EQ(order[1], 1) << "the fireball last";
}

TEST_F(ObjectDrawing, AnObjectEndedByItsUpdateIsNotDrawn) {
    object_frame_table[0] = {5, 0, 1.0f};
    animation(0, 0, 1, 10);
    // A once object with one 10-tick frame ends at tick 10. object_frame advances it before
    // drawing, so nothing is queued and the slot is freed.
    object_add({OBJECT_ONCE, 0, 0, 0, 0, at(2000.0, 1000.0f), nullptr, 0});
    set_ticks(10);
    object_frame(CAMERA_MAIN);
    EXPECT_EQ(group_draw_list.item_count, 0);
    EXPECT_EQ(object_table[0].id, 0);
}

}  // namespace
