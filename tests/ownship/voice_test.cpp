// The spoken warnings: when each is due, the priorities, at most three sayings 1.75 s apart,
// the 10 s hold-off, the bingo stages and the beacon that the waypoint step re-arms.
#include "avionics_fixture.h"

#include <functional>

namespace {

// One warning that reached the audio output, stamped with the simulated time of the frame in which
// it was posted.
struct saying {
    float time;
    int32_t warning;
};

// The fixture's state carries over between run calls. It keeps the list of said warnings and the
// clock now, and start_quiet resets both, so each scenario begins at time zero with nothing said.
struct voice : avionics_fixture {
    std::vector<saying> said;
    float now = 0.0f;

    // Level at 5000 ft over flat ground, fast, gear up, plenty of fuel: nothing is due.
    void start_quiet(const own_file_desc& own = {}) {
        start_airborne(own);
        said.clear();
        now = 0.0f;
        place(0.0, 0.0, 5000.0f);
        f().vel_north = 600.0f;
        f().vel_east = f().vel_down = 0.0f;
        f().equivalent_airspeed = 400.0f;
        // At 0.9 of this stall speed the speedlow limit is 108, far below the 400 set above.
        f().stall_speed = 120.0f;
        // 5000 lb is well above the first bingo threshold of 1000 lb.
        f().fuel = 5000.0f;
        os_public.os_height_above_ground = 5000.0f;
        os_public.instrument.gear_down = 0;
    }
    // Frames of 0.05 s of the step; each warning posted to the audio output is noted with its time.
    void run(float seconds, void (*step)() = os_voice_warnings) {
        // Adding 0.5 before truncating rounds to the nearest whole frame. For example, 9.9 s gives
        // 198.5, which becomes 198 frames, so float error in the division cannot drop a frame.
        int frames = static_cast<int>(seconds / 0.05f + 0.5f);
        for (int i = 0; i < frames; ++i) {
            now += 0.05f;
            world_tables.sim_time = now;
            // The count is taken before the step and read again after dispatch. Only warnings
            // posted during this frame are appended, each stamped with this frame's time.
            size_t before = payloads(MODULE_AO, AO_MSG_VOICE_WARNING).size();
            step();
            msg_dispatch(now);
            auto all = payloads(MODULE_AO, AO_MSG_VOICE_WARNING);
            for (size_t k = before; k < all.size(); ++k) said.push_back({now, all[k]});
        }
    }
    // Drops the times so a test can compare the order of warnings as one vector.
    std::vector<int32_t> warnings() {
        std::vector<int32_t> v;
        for (const saying& s : said) v.push_back(s.warning);
        return v;
    }
    // At 500 ft sinking 100 ft/s: 7 s ahead lies 200 ft under the ground.
    void diving() {
        f().down = -500.0f;
        f().vel_down = 100.0f;
    }
    // A negative down velocity is a climb, which clears the pullup condition.
    void climbing() { f().vel_down = -50.0f; }
};

TEST_F(voice, WhenEachWarningIsDue) {
    using arrange = std::function<void(voice&)>;
    const struct {
        const char* name;
        int warning;
        arrange set;
        uint8_t due;
    } cases[] = {
        {"nothing in level flight", VOICE_PULLUP, [](voice&) {}, 0},
        {"pullup diving at the ground", VOICE_PULLUP, [](voice& t) { t.diving(); }, 1},
        {"no pullup with the gear down", VOICE_PULLUP,
         [](voice& t) {
             t.diving();
             // The gear being down suppresses pullup even though the dive alone would make it due.
             os_public.instrument.gear_down = 1;
         },
         0},
        {"speedlow below 0.9 of the stall speed", VOICE_SPEEDLOW, [](voice& t) { t.f().equivalent_airspeed = 107.0f; }, 1},
        {"no speedlow at 0.9 of it", VOICE_SPEEDLOW, [](voice& t) { t.f().equivalent_airspeed = 108.5f; }, 0},
        {"bingo under 1000 lb", VOICE_BINGO, [](voice& t) { t.f().fuel = 999.0f; }, 1},
        {"bingo's second stage waits for 500 lb", VOICE_BINGO,
         [](voice& t) {
             t.f().fuel = 600.0f;
             // Stage 1 means the first bingo has already been spoken. At 600 lb nothing is due
             // until fuel falls under 500.
             os_internal.voice.bingo_stage = 1;
         },
         0},
        {"no bingo after the third", VOICE_BINGO,
         [](voice& t) {
             t.f().fuel = 10.0f;
             // Stage 3 means every stage is spent, so even 10 lb gives nothing.
             os_internal.voice.bingo_stage = 3;
         },
         0},
        {"gearup low and slow on the landing aid", VOICE_GEARUP,
         [](voice& t) {
             os_public.os_height_above_ground = 1500.0f;
             t.f().equivalent_airspeed = 200.0f;
             // hud_mode 1 is the landing aid. The case without it, with the same height and speed,
             // expects no gearup.
             os_public.hud.hud_mode = 1;
         },
         1},
        {"no gearup off the landing aid", VOICE_GEARUP,
         [](voice& t) {
             os_public.os_height_above_ground = 1500.0f;
             t.f().equivalent_airspeed = 200.0f;
         },
         0},
        {"the caution when asked for", VOICE_CAUTION, [](voice&) { os_internal.cockpit.caution_voice_request = 1; }, 1},
        {"nothing numbered 0", VOICE_NONE, [](voice& t) { t.diving(); }, 0},
        {"nothing numbered 7", 7, [](voice& t) { t.diving(); }, 0},
        {"nothing once the pilot is out", VOICE_PULLUP,
         [](voice& t) {
             t.diving();
             // Once the pilot is out, no warning is due, even in the dive.
             os_public.os_fate = OS_FATE_SURVIVED;
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case restarts quietly so that bingo_stage or a caution request set by one case
        // cannot leak into the next.
        start_quiet();
        c.set(*this);
        EXPECT_EQ(os_voice_warning_due(c.warning), c.due);
    }
    // Asking for the caution uses the request up.
    start_quiet();
    os_internal.cockpit.caution_voice_request = 1;
    EXPECT_EQ(os_voice_warning_due(VOICE_CAUTION), 1);
    // The second call returns 0 because the first call cleared the request.
    EXPECT_EQ(os_voice_warning_due(VOICE_CAUTION), 0);
}

// Flying north at 600, a waypoint 3000 ft ahead is reached in 5 s and one 6600 ft ahead in 11 s.
// At compression 1 the 11 s case is not due, but at compression 2 it is, so the look-ahead widens
// with time compression. The abeam limit lies between 12000 and 12200 ft.
TEST_F(voice, TheBeaconWatchesTheClosestApproach) {
    const struct {
        const char* name;
        double north, east;
        int32_t compression;
        uint8_t armed, valid, due;
    } cases[] = {
        {"dead ahead in 5 s", 3000.0, 0.0, 1, 1, 1, 1},
        {"passing 12000 ft abeam", 3000.0, 12000.0, 1, 1, 1, 1},
        {"passing 12200 ft abeam", 3000.0, 12200.0, 1, 1, 1, 0},
        {"behind", -3000.0, 0.0, 1, 1, 1, 0},
        {"11 s ahead", 6600.0, 0.0, 1, 1, 1, 0},
        {"11 s ahead at compression 2", 6600.0, 0.0, 2, 1, 1, 1},
        {"not armed", 3000.0, 0.0, 1, 0, 1, 0},
        {"no steering", 3000.0, 0.0, 1, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        own_file_desc own;
        own.route = {{100.0f, c.north, c.east, -5000.0f}};
        start_quiet(own);
        world_tables.time_compression = c.compression;
        os_internal.voice.beacon_armed = c.armed;
        os_public.nav.nav_steering_valid = c.valid;
        EXPECT_EQ(os_voice_warning_due(VOICE_BEACON), c.due);
    }
}

TEST_F(voice, AtMostThreeSayingsAndTenSecondsBeforeTheNext) {
    start_quiet();
    diving();
    // 9.9 s is 198 frames, which is enough for three sayings about 1.8 s apart but short of the 10
    // s hold-off.
    run(9.9f);
    ASSERT_EQ(warnings(), (std::vector<int32_t>{VOICE_PULLUP, VOICE_PULLUP, VOICE_PULLUP}));
    for (size_t i = 1; i < said.size(); ++i) {
        EXPECT_GT(said[i].time - said[i - 1].time, 1.75f);
        EXPECT_LT(said[i].time - said[i - 1].time, 1.9f);
    }
    run(0.5f);
    ASSERT_EQ(said.size(), 4u) << "due again once the hold-off has passed";
    // The fourth saying comes only once 10 s have passed since the first.
    EXPECT_GT(said[3].time, said[0].time + 9.9f);
}

TEST_F(voice, PullupComesBeforeBingo) {
    start_quiet();
    diving();
    // Fuel is already under 1000 lb, so bingo is due throughout the dive. It waits until pullup
    // has had its three sayings and the climb has cleared it.
    f().fuel = 900.0f;
    run(5.0f);
    climbing();
    run(10.0f);
    EXPECT_EQ(warnings(), (std::vector<int32_t>{VOICE_PULLUP, VOICE_PULLUP, VOICE_PULLUP, VOICE_BINGO, VOICE_BINGO,
                                                VOICE_BINGO}));
}

TEST_F(voice, BingoAtItsThreeThresholds) {
    start_quiet();
    const struct {
        float fuel;
        size_t sayings;   // in all, after 30 s at this fuel
    } steps[] = {{1001.0f, 0}, {999.0f, 3}, {600.0f, 3}, {499.0f, 6}, {150.0f, 6}, {99.0f, 9}, {5.0f, 9}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.fuel);
        f().fuel = s.fuel;
        run(30.0f);
        EXPECT_EQ(said.size(), s.sayings);
        for (const saying& x : said) EXPECT_EQ(x.warning, VOICE_BINGO);
    }
    EXPECT_EQ(os_internal.voice.bingo_stage, 3);
}

TEST_F(voice, TheWaypointStepRearmsTheBeacon) {
    own_file_desc own;
    own.route = {{100.0f, 3000.0, 0.0, -5000.0f}, {200.0f, 4000.0, 100.0, -5000.0f}};
    start_quiet(own);
    os_public.nav.nav_steering_valid = 1;
    // The beacon is spoken three times and then disarms itself.
    run(30.0f);
    EXPECT_EQ(warnings(), (std::vector<int32_t>{VOICE_BEACON, VOICE_BEACON, VOICE_BEACON}));
    EXPECT_EQ(os_internal.voice.beacon_armed, 0);
    // The waypoint step re-arms the beacon at once, and the second waypoint 4000 ft north falls
    // within the window, giving three more sayings.
    request(OS_MSG_WAYPOINT_NEXT);
    EXPECT_EQ(os_internal.voice.beacon_armed, 1);
    run(10.0f);
    EXPECT_EQ(said.size(), 6u);
}

TEST_F(voice, ANewFailureIsSpokenOnceThroughTheCaution) {
    start_quiet();
    os_public.damage.system[DMG_RWR] = 1;
    // The cockpit update is the step here. It notices the new RWR failure, lights the master
    // caution and asks for the caution once, and because the request is used up the caution is
    // spoken only once.
    run(10.0f, os_cockpit_update);
    EXPECT_EQ(warnings(), (std::vector<int32_t>{VOICE_CAUTION}));
    EXPECT_EQ(os_public.instrument.master_caution, 1);
}

}  // namespace
