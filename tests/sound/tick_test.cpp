// The 100 Hz tick: what each counter gains, and the time compression the effects' clock follows.
#include "frame/memstack.h"
#include "platform/platform.h"
#include "platform/test_hooks.h"
#include "sim/os_public.h"
#include "sound/snd.h"
#include "support.h"
#include "view/vo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

struct counters {
    int32_t frame, sound, smoke, spare, effect;
};

counters read_counters() {
    return {frame_ticks.load(), sound_ticks.load(), smoke_ticks.load(), spare_ticks.load(), effect_ticks.load()};
}

TEST(SoundTick, EveryCounterGainsOneAndEffectsGainTheTimeCompression) {
    struct compression_case {
        bool published;        // a flight's head-up display record is in the pointer table
        int32_t factor;        // what it publishes
        int32_t effect_step;   // what effect_ticks gains a tick
    };
    const compression_case cases[] = {
        {false, 0, 1}, {true, 1, 1}, {true, 3, 3}, {true, 5, 5}, {true, 0, 1}, {true, -2, 1},
    };
    hud_record hud{};
    for (const auto& c : cases) {
        snd_tick_compression = 1;
        hud.compression_factor = c.factor;
        display_pointer_table.hud = c.published ? &hud : nullptr;
        snd_follow_time_compression();
        counters before = read_counters();
        for (int i = 0; i < 7; ++i) snd_tick();
        counters after = read_counters();
        EXPECT_EQ(after.frame - before.frame, 7);
        EXPECT_EQ(after.sound - before.sound, 7);
        EXPECT_EQ(after.smoke - before.smoke, 7);
        EXPECT_EQ(after.spare - before.spare, 7);
        EXPECT_EQ(after.effect - before.effect, 7 * c.effect_step) << c.published << " / " << c.factor;
    }
    display_pointer_table.hud = nullptr;
}

// Nothing sounds, so the timer rests (its thread asleep); the counters are read right all the
// same, and a value set is not overtaken by the ticks the rest owed.
TEST(SoundTick, TheCountersKeepToTheClockWhileTheTimerRests) {
    child_result r = run_in_child([] {
        real_clock();
        plat_internal::core_set_headless(true);
        snd_tick_compression = 1;
        init_memstack();
        snd_init();
        bool rests = false;
        for (int i = 0; i < 12000 && !(rests = plat_timer_resting()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Each reading between two reads of the clock, which a busy machine may stretch apart.
        const int64_t before_from = plat_ticks();
        const counters from = read_counters();
        const int64_t after_from = plat_ticks();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const int64_t before_to = plat_ticks();
        const counters to = read_counters();
        const int64_t after_to = plat_ticks();
        // The timer's ticks fall a fraction of a tick away from the clock's: one either way.
        auto kept = [&](int32_t gained) {
            return gained >= before_to - after_from - 1 && gained <= after_to - before_from + 1
                       ? std::string("kept")
                       : std::to_string(gained) + " in " + std::to_string(after_to - before_from) + " ticks";
        };
        std::printf("%s, sound %s, smoke %s, effect %s; ", rests ? "rests" : "never rests",
                    kept(to.sound - from.sound).c_str(), kept(to.smoke - from.smoke).c_str(),
                    kept(to.effect - from.effect).c_str());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // Read back, the value set gains the ticks the clock showed meanwhile, one more at most;
        // the 30 the rest owed from before the set would come on top.
        const int64_t before_set = plat_ticks();
        frame_ticks = 1;
        const int32_t read = frame_ticks.load();
        const int64_t after_read = plat_ticks();
        std::printf("frame_ticks set to 1 %s", read - 1 <= after_read - before_set + 1
                                                   ? "keeps to the clock"
                                                   : ("reads " + std::to_string(read) + " after " +
                                                      std::to_string(after_read - before_set) + " ticks").c_str());
        snd_shutdown();
    });
    EXPECT_EQ(r.out, "rests, sound kept, smoke kept, effect kept; frame_ticks set to 1 keeps to the clock") << r.err;
}

TEST(SoundTick, FlightPreparationRestartsTheFrameAndSoundCounters) {
    for (int i = 0; i < 5; ++i) snd_tick();
    snd_prepare_flight();
    EXPECT_EQ(frame_ticks.load(), 1);
    EXPECT_EQ(sound_ticks.load(), 1);
}

}  // namespace
