// The generated banks' engine and explosion samples as the cue player plays them: the engine's
// band stays clear of the output's top at its fastest, and every explosion lasts.
// They are kept in a binary of its own: the audio threads these start must not meet a test that forks.
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/panel.h"
#include "frame/screen.h"
#include "frame/settings.h"
#include "platform/platform.h"
#include "sound/sfx.h"
#include "sound/snd.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace {

struct GeneratedSounds : ::testing::Test {
    std::unique_ptr<scoped_chdir> in;
    fatal_guard guard;
    void SetUp() override {
        virtual_clock();
        in = std::make_unique<scoped_chdir>(TORVANE_GAME_DIR);
        init_memstack();
        image_reset_slots();
        init_vesa();
        message_box = {};
        settings_block.cue_volume = settings_block.tone_volume = settings_block.master_volume = 10;
        sound_device = PLAT_AUDIO_DEVICE_MIX;
        snd_load_banks();
    }
    void TearDown() override {
        snd_release_banks();
        message_box = {};
        sound_device = 0;
        settings_block.cue_volume = settings_block.tone_volume = settings_block.master_volume = 0;
    }
    static std::vector<double> samples_of(const char* name) {
        const plat_sample_record* r = plat_audio_sample(sfx_sample_number(name));
        std::vector<double> out;
        if (r == nullptr) return out;
        for (int32_t i = 0; i < r->length; ++i) out.push_back(r->data()[i]);
        return out;
    }
};

// The share of a sample's energy above `hz`, the sample stored at `rate`.
double share_above(const std::vector<double>& s, double rate, double hz) {
    constexpr size_t N = 1024;
    double total = 0, above = 0;
    for (size_t at = 0; at + N <= s.size(); at += N / 2) {
        std::vector<std::complex<double>> x(N);
        for (size_t k = 0; k < N; ++k) x[k] = s[at + k] * (0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(k) / N));
        // A plain transform: the samples are short and this runs once.
        for (size_t f = 1; f < N / 2; ++f) {
            std::complex<double> sum = 0;
            for (size_t k = 0; k < N; ++k) sum += x[k] * std::polar(1.0, -2.0 * M_PI * static_cast<double>(f * k % N) / N);
            const double p = std::norm(sum);
            total += p;
            if (static_cast<double>(f) * rate / N > hz) above += p;
        }
        at += N * 3;   // every fourth block is enough to see the spectrum
    }
    return total > 0 ? above / total : 0.0;
}

TEST_F(GeneratedSounds, TheEngineStaysBelowSevenKilohertzAtItsFastest) {
    // Stored at 11000 Hz; the cue player plays it at up to 160 % (100 % and five afterburner
    // stages of 12): 160 * 60 + 5000 Hz.
    constexpr double STORED = 11000, FASTEST = 160 * 60 + 5000;
    const std::vector<double> engine = samples_of("4_3_02b");
    ASSERT_GT(engine.size(), 11000u);
    EXPECT_LT(share_above(engine, STORED, 7000.0 * STORED / FASTEST), 0.01);
}

TEST_F(GeneratedSounds, TheAfterburnerStepStartsWithoutAStep) {
    const std::vector<double> thump = samples_of("4_3_03");
    ASSERT_GT(thump.size(), 100u);
    // The first sample follows silence: it and the rise after it stay small steps.
    EXPECT_LE(std::abs(thump[0]), 8.0);
    for (size_t i = 1; i < 20; ++i) EXPECT_LE(std::abs(thump[i] - thump[i - 1]), 40.0) << i;
}

// How long a sample played at `rate` stays within 40 dB of its loudest 10 ms.
double seconds_within_40db(const std::vector<double>& s, double rate) {
    const size_t window = static_cast<size_t>(rate / 100);
    std::vector<double> level;
    for (size_t at = 0; at + window <= s.size(); at += window) {
        double sum = 0;
        for (size_t k = at; k < at + window; ++k) sum += s[k] * s[k];
        level.push_back(std::sqrt(sum / static_cast<double>(window)));
    }
    if (level.empty()) return 0;
    const size_t peak = static_cast<size_t>(std::max_element(level.begin(), level.end()) - level.begin());
    size_t last = peak;
    while (last + 1 < level.size() && level[last + 1] >= level[peak] / 100.0) ++last;
    return static_cast<double>(last - peak) * 0.01;
}

TEST_F(GeneratedSounds, EveryExplosionLastsAtEveryRateItIsPlayed) {
    struct played {
        const char* sample;
        std::vector<double> rates;
    };
    // The rates the cue player asks for by the weapon that ended (near and far, large and small).
    const played cases[] = {
        {"4_2_17a", {22000, 19000, 16000, 13000, 11000}},
        {"4_2_17b", {22000, 16000, 15000, 12000, 10000}},
        {"4_2_14", {8000}},
        {"cluster", {11000}},
        {"fae", {11000}},
        {"b61", {11000}},
    };
    for (const played& c : cases) {
        const std::vector<double> s = samples_of(c.sample);
        ASSERT_FALSE(s.empty()) << c.sample;
        for (double rate : c.rates) EXPECT_GE(seconds_within_40db(s, rate), 0.8) << c.sample << " at " << rate << " Hz";
    }
}

}  // namespace
