// The 100 Hz tick: what each counter gains, and the time compression the effects' clock follows.
#include "sim/os_public.h"
#include "sound/snd.h"
#include "view/vo.h"

#include <gtest/gtest.h>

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

TEST(SoundTick, FlightPreparationRestartsTheFrameAndSoundCounters) {
    for (int i = 0; i < 5; ++i) snd_tick();
    snd_prepare_flight();
    EXPECT_EQ(frame_ticks.load(), 1);
    EXPECT_EQ(sound_ticks.load(), 1);
}

}  // namespace
