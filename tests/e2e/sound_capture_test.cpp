// The generated banks heard through the audio capture: an engine spooled up to full afterburner
// stays below 7 kHz and steps without clicks; a missile kill is heard as an explosion that lasts.
#include "flight_trace.h"
#include "ownship/fm.h"
#include "sim/bkp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>

namespace {

constexpr int RATE = 16000;
constexpr long SAMPLES_PER_TICK = 160;

std::vector<double> read_capture(const std::string& path) {
    const std::string b = read_file(path);
    std::vector<double> out;
    if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0 || b.compare(36, 4, "data") != 0) return out;
    out.resize((b.size() - 44) / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        int16_t v = 0;
        std::memcpy(&v, b.data() + 44 + 2 * i, 2);
        out[i] = v;
    }
    return out;
}

void fft(std::vector<std::complex<double>>& a) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2.0 * M_PI / static_cast<double>(len));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> wn = 1.0;
            for (size_t k = 0; k < len / 2; ++k, wn *= w) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wn;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// The share of the energy above `hz` in [from, to) samples, over Hann-windowed blocks.
double share_above(const std::vector<double>& s, size_t from, size_t to, double hz) {
    constexpr size_t N = 1024;
    double total = 0, above = 0;
    for (size_t at = from; at + N <= std::min(to, s.size()); at += N / 2) {
        std::vector<std::complex<double>> block(N);
        for (size_t k = 0; k < N; ++k)
            block[k] = s[at + k] * (0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(k) / N));
        fft(block);
        for (size_t k = 1; k < N / 2; ++k) {
            const double p = std::norm(block[k]);
            total += p;
            if (static_cast<double>(k) * RATE / N > hz) above += p;
        }
    }
    return total > 0 ? above / total : 0.0;
}

// The engine started, opened up step by step and then through the five afterburner stages.
std::string spool_up_script() {
    std::string s = "200 key 9\n";
    long t = 500;
    for (int i = 0; i < 16; ++i, t += 40) s += std::to_string(t) + " key KPPLUS\n";
    t = 1400;
    for (int i = 0; i < 5; ++i, t += 150) s += std::to_string(t) + " key BACKSLASH\n";
    return s + "2400 close\n";
}

TEST(SoundCapture, TheSpoolUpStaysBelowSevenKilohertzAndStepsWithoutClicks) {
    temp_dir dir;
    const std::string wav = dir.file("capture.wav");
    program_run r = run_program_headless({.script = OPENING_KEYS + in_flight(spool_up_script()),
                                          .env = {{"TORVANE_FLY", "1"}, {"TORVANE_AUDIO_CAPTURE", wav}}});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const std::vector<double> s = read_capture(wav);
    const size_t start = static_cast<size_t>(FLIGHT_START_TICK + 240) * SAMPLES_PER_TICK;
    const size_t end = static_cast<size_t>(FLIGHT_START_TICK + 2380) * SAMPLES_PER_TICK;
    ASSERT_GT(s.size(), end);
    EXPECT_LT(share_above(s, start, end, 7000.0), 0.01) << "the whole spool-up";
    // A click is a burst of high frequencies: no quarter second has more of them than the rest,
    // at the afterburner's steps or anywhere else.
    for (size_t at = start; at + RATE / 4 <= end; at += RATE / 8)
        EXPECT_LT(share_above(s, at, at + RATE / 4, 7000.0), 0.01) << "at tick " << at / SAMPLES_PER_TICK;
}

constexpr int REALISM_OWN_WEAPONS = 10;

// An AIM-120 fired head-on at the instant-action fighters, with the engine's sound off so that
// the explosion is heard alone: from its peak it stays above -40 dB for at least 0.8 s.
TEST(SoundCapture, AMissileKillSoundsAsAnExplosionThatLasts) {
    temp_dir dir;
    const std::string wav = dir.file("capture.wav"), trace = dir.file("trace.txt");
    const std::string game = game_flying(dir, "instant1", [](settings_block_record& s) {
        s.realism_options[REALISM_AVIONICS] = 0;
        s.realism_options[REALISM_OWN_WEAPONS] = 0;
        s.engine_sound = 0;
        s.voice_warnings = 0;
    });
    set_vulnerability(game, 1, 1.2f);
    constexpr int WEAPON_SLOT = 170;
    program_run r = run_program_headless(
        {.working_dir = game,
         .script = OPENING_KEYS +
                   in_flight("100 key a\n200 key r\n1200 key 1\n1250 key 3\n1300 key 3\n1500 key ENTER\n9000 close\n"),
         .env = {{"TORVANE_FLY", "1"},
                 {"TORVANE_TRACE", trace},
                 {"TORVANE_TRACE_SLOTS", std::to_string(WEAPON_SLOT)},
                 {"TORVANE_AUDIO_CAPTURE", wav}},
         .timeout_seconds = 300});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const std::vector<trace_line> lines = read_trace(trace, 1);
    size_t launched = 0;
    while (launched < lines.size() && lines[launched].slots[0].cls != ENTITY_MISSILE) ++launched;
    size_t ended = launched;
    while (ended < lines.size() && lines[ended].slots[0].cls == ENTITY_MISSILE) ++ended;
    ASSERT_LT(ended, lines.size()) << "the missile flew and ended";
    const std::vector<double> s = read_capture(wav);
    // The loudest 10 ms within a second of the missile's end, and how long the sound stays
    // within 40 dB of it.
    constexpr size_t WINDOW = RATE / 100;
    auto level = [&](size_t at) {
        double sum = 0;
        for (size_t k = at; k < at + WINDOW && k < s.size(); ++k) sum += s[k] * s[k];
        return std::sqrt(sum / WINDOW);
    };
    const size_t end_sample = static_cast<size_t>(lines[ended].tick) * SAMPLES_PER_TICK;
    ASSERT_GT(s.size(), end_sample + 3 * RATE);
    size_t peak_at = end_sample;
    for (size_t at = end_sample; at < end_sample + RATE; at += WINDOW)
        if (level(at) > level(peak_at)) peak_at = at;
    const double peak = level(peak_at);
    ASSERT_GT(peak, 1000.0) << "the kill is heard";
    size_t last = peak_at;
    while (last + WINDOW < s.size() && level(last + WINDOW) >= peak / 100.0) last += WINDOW;
    EXPECT_GE(static_cast<double>(last - peak_at) / RATE, 0.8);
}

// A flight through the sounds a player hears most (the engine started and opened up, the gun,
// the pause menu and back, the afterburner, a missile away), pinned to the byte. The timer and
// the device rest while nothing sounds; that, and any other change to the mixer or the timer,
// must leave a flight sounding as it did. A change meant to change the sounds pins its own bytes.
TEST(SoundCapture, AScriptedFlightSoundsToTheByteAsItDid) {
    temp_dir dir;
    const std::string wav = dir.file("capture.wav");
    std::string script = "200 key 9\n";
    for (long t = 500; t < 900; t += 40) script += std::to_string(t) + " key KPPLUS\n";
    script += "1000 down SPACE\n1100 up SPACE\n1300 key ESC\n1600 key ENTER\n2000 key BACKSLASH\n2200 key 3\n"
              "2300 key ENTER\n2700 close\n";
    program_run r = run_program_headless({.script = OPENING_KEYS + in_flight(script),
                                          .env = {{"TORVANE_FLY", "1"}, {"TORVANE_AUDIO_CAPTURE", wav}}});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    const std::string bytes = read_file(wav);
    uint64_t digest = 14695981039346656037ull;   // FNV-1a
    for (unsigned char b : bytes) digest = (digest ^ b) * 1099511628211ull;
    EXPECT_EQ(bytes.size(), 1248364u);
    EXPECT_EQ(digest, 0x8539eb37a008310eull);
}

}  // namespace
