// The sound library's mixer, rendered into memory: pitch by period, linear volume, loops,
// saturation, and the sample memory.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// frequency() treats a render of RATE samples as one second of output, so the count of rises it
// makes is the tone in cycles a second.
constexpr int RATE = 16000;

// The samples of the test, built in the pool the way the bank reader builds them.
struct Mixer : ::testing::Test {
    // 1 << 18 is 262144 bytes; each sample added takes its length plus 1048 bytes, so the pool
    // holds every sample these tests add.
    std::vector<uint8_t> pool = std::vector<uint8_t>(1 << 18);
    int next_number = 1;

    void SetUp() override {
        plat_audio_setup(2, 35, PLAT_AUDIO_VOICES);
        plat_audio_set_pool(pool.data(), pool.size());
        // Channel c is bound to voice c of the mix, so the channel each play call names is the
        // voice that sounds.
        for (int c = 0; c < PLAT_AUDIO_VOICES; ++c) plat_audio_bind(c, PLAT_AUDIO_DEVICE_MIX, c);
    }
    void TearDown() override { plat_audio_set_pool(nullptr, 0); }

    // Adds a sample under the next number and returns it; numbers start at 1 because sample 0 is
    // what the tests play to silence a voice and what plat_audio_sample(0) refuses.
    int add(const std::vector<int8_t>& data, int32_t loop_start) {
        auto length = static_cast<int32_t>(data.size());
        auto* r = static_cast<plat_sample_record*>(plat_audio_pool_take(data.size() + 1048, "SMPL"));
        *r = {{'S', 'M', 'P', 'L'}, length, loop_start, {}};
        std::memcpy(r->data(), data.data(), data.size());
        // Past its length the record carries PLAT_AUDIO_TAIL bytes that carry on the loop: with
        // length 400 and loop start 200, tail byte k is data[200 + k % 200]. A sample whose loop
        // start is not below its length gets data[0] throughout.
        for (int k = 0; k < PLAT_AUDIO_TAIL; ++k)
            r->data()[length + k] = loop_start < length ? data[static_cast<size_t>(loop_start + k % (length - loop_start))] : data[0];
        plat_audio_set_sample(next_number, r);
        return next_number++;
    }
    // A looped sine of `cycles` whole cycles in `length` samples.
    int sine(int length, int cycles, double amplitude = 100) {
        std::vector<int8_t> d(static_cast<size_t>(length));
        for (int i = 0; i < length; ++i)
            d[static_cast<size_t>(i)] = static_cast<int8_t>(std::lround(amplitude * std::sin(6.283185307179586 * cycles * i / length)));
        return add(d, 0);
    }
    static std::vector<int16_t> render(int n) {
        std::vector<int16_t> out(static_cast<size_t>(n));
        plat_audio_render(out.data(), n);
        return out;
    }
    static double rms(const std::vector<int16_t>& s, size_t from) {
        double sum = 0;
        for (size_t i = from; i < s.size(); ++i) sum += static_cast<double>(s[i]) * s[i];
        // from must be below s.size(); the first from samples are left out of the mean.
        return std::sqrt(sum / static_cast<double>(s.size() - from));
    }
    static double frequency(const std::vector<int16_t>& s) {
        int rises = 0;
        // Counts rises from below zero to zero or above, then scales them by RATE over the length.
        // At 3579968 / 224 ≈ 15982 samples a second, the tone is a fortieth of that, about 400
        // rises in RATE samples.
        for (size_t i = 1; i < s.size(); ++i) rises += s[i - 1] < 0 && s[i] >= 0;
        return rises * static_cast<double>(RATE) / static_cast<double>(s.size());
    }
};

TEST_F(Mixer, ASamplePlaysTheClockOverItsPeriodSamplesASecond) {
    // 25 cycles in 1000 samples: the tone is 1/40 of the rate at which the sample is played.
    const int s = sine(1000, 25);
    for (int period : {163, 224, 325, 447, 716, 1000}) {
        plat_audio_play(0, s, 64, period);
        const double played = static_cast<double>(PLAT_AUDIO_PERIOD_CLOCK) / period;
        EXPECT_NEAR(frequency(render(RATE)), played / 40, played / 40 * 0.01) << "period " << period;
    }
    // The period changes while the voice plays.
    plat_audio_play(0, s, 64, 447);
    render(100);
    plat_audio_set_period(0, 224);
    EXPECT_NEAR(frequency(render(RATE)), 3579968.0 / 224 / 40, 3579968.0 / 224 / 40 * 0.01);
    // 1000 samples at period 447 take 447000000 / 3579968 ≈ 124.86 ms, which integer division
    // makes 124.
    EXPECT_EQ(plat_audio_play_time_ms(s, 447), 1000LL * 447 * 1000 / 3579968);
    plat_audio_play(0, 0, 0, 0);
}

TEST_F(Mixer, VolumeIsLinear) {
    const int s = sine(1000, 25);
    double full = 0;
    for (int volume : {64, 48, 32, 16, 1, 0}) {
        plat_audio_play(1, s, volume, 325);
        double level = rms(render(4000), 200);
        if (volume == 64) full = level;
        // The slack is a hundredth of the full level plus one unit, so volume 0 must come out
        // within one unit of silence.
        EXPECT_NEAR(level, full * volume / 64, full * 0.01 + 1.0) << "volume " << volume;
    }
    // Full scale at full volume is three quarters of the output's range.
    EXPECT_NEAR(full, 100 * 256 * 0.75 / std::sqrt(2.0) * 1.0, 300);
    plat_audio_set_volume(1, 32);
    // Like the first 200 samples skipped above, these 200 are left out of the measure.
    render(200);
    EXPECT_NEAR(rms(render(4000), 0), full / 2, full * 0.01 + 1.0) << "set while playing";
    plat_audio_play(1, 0, 0, 0);
    render(200);
    EXPECT_EQ(rms(render(1000), 0), 0.0) << "silence after sample 0";
}

TEST_F(Mixer, ALoopedSampleRepeatsFromItsLoopStartAnUnloopedOneStops) {
    // 200 samples of a high plateau, then a loop of alternating +-40 blocks of 20.
    std::vector<int8_t> d(400);
    for (size_t i = 0; i < 200; ++i) d[i] = 120;
    for (size_t i = 200; i < 400; ++i) d[i] = ((i - 200) / 20) % 2 == 0 ? 40 : -40;
    const int looped = add(d, 200);
    const int once = add(d, 400);
    // A period of the clock over RATE plays about one sample of the source for each sample
    // rendered, so output index i stands near source index i.
    const int period = PLAT_AUDIO_PERIOD_CLOCK / RATE;   // about one sample a sample
    plat_audio_play(0, looped, 64, period);
    std::vector<int16_t> out = render(RATE);
    // 120 · 64 · 3 = 23040, the same as 120 · 256 · 0.75.
    const int plateau = 120 * 64 * 3;   // 120 at full volume
    int high_after = 0, quiet_run = 0, longest_quiet = 0;
    // From sample 300 on, the 200-sample plateau lies well behind.
    for (size_t i = 300; i < out.size(); ++i) {
        high_after += out[i] > plateau / 2;
        quiet_run = out[i] == 0 ? quiet_run + 1 : 0;
        longest_quiet = std::max(longest_quiet, quiet_run);
    }
    EXPECT_GT(out[100], plateau / 2) << "the start plays";
    EXPECT_EQ(high_after, 0) << "the loop never goes back to the start";
    EXPECT_LT(longest_quiet, 10) << "and never stops";
    // A square wave of ±40 has rms 40 · 192 = 7680, and the bound asks for 90% of it.
    EXPECT_GT(rms(out, RATE - 1000), 40 * 64 * 3 * 0.9);

    plat_audio_play(0, once, 64, period);
    out = render(RATE);
    EXPECT_GT(out[100], plateau / 2);
    // The 400 source samples end near output 400, so from 450 on every sample must be exactly 0.
    for (size_t i = 450; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << i;
}

TEST_F(Mixer, FourFullScaleVoicesSaturateNeverWrap) {
    const int up = add(std::vector<int8_t>(2000, 127), 0);
    const int down = add(std::vector<int8_t>(2000, -128), 0);
    // One full voice gives 127 · 192 = 24384 or -128 · 192 = -24576. Four together would reach
    // about ±97500, so the output must hold at the int16 limits and never wrap.
    for (auto [sample, limit] : {std::pair{up, 32767}, std::pair{down, -32768}}) {
        for (int c = 0; c < 4; ++c) plat_audio_play(c, sample, 64, 224);
        std::vector<int16_t> out = render(4000);
        for (size_t i = 100; i < out.size(); ++i) ASSERT_EQ(out[i], limit) << i;
        // One voice alone stays inside the range.
        for (int c = 1; c < 4; ++c) plat_audio_play(c, 0, 0, 0);
        out = render(4000);
        EXPECT_NEAR(out.back(), limit * 3 / 4, 200);
        plat_audio_play(0, 0, 0, 0);
        render(100);
    }
}

TEST_F(Mixer, TheSampleMemoryIsTakenPieceByPiece) {
    std::vector<uint8_t> small(100);
    plat_audio_set_pool(small.data(), small.size());
    EXPECT_EQ(plat_audio_pool_size(), 100u);
    void* a = plat_audio_pool_take(40, "BEEP");
    void* b = plat_audio_pool_take(40, "SONG");
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    // Two takes of 40 leave 20 of the 100 bytes, too few for a third.
    EXPECT_EQ(plat_audio_pool_take(40, "BEEP"), nullptr) << "no room left";
    EXPECT_EQ(plat_audio_pool_used("BEEP"), 40u);
    EXPECT_EQ(plat_audio_pool_used("SONG"), 40u);
    EXPECT_EQ(plat_audio_pool_take(0, "BEEP"), nullptr);
    EXPECT_EQ(plat_audio_sample(0), nullptr);
    EXPECT_EQ(plat_audio_sample(PLAT_AUDIO_SAMPLES_MAX + 1), nullptr);
    // A new pool forgets the old one's samples.
    plat_audio_set_pool(pool.data(), pool.size());
    EXPECT_EQ(plat_audio_sample(1), nullptr);
    EXPECT_EQ(plat_audio_pool_used(nullptr), 0u);
}

}  // namespace
