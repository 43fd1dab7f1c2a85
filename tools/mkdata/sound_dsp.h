// The data generator's sound toolkit: seeded noise, filters, envelopes, resampling, 8-bit output.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using wave = std::vector<float>;

constexpr double TWO_PI = 6.283185307179586;

// A small generator of our own, so the banks come out the same on every machine.
struct sound_rng {
    uint32_t state;
    explicit sound_rng(uint32_t seed) : state(seed ? seed : 0x9E3779B9u) {}
    uint32_t next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    float uniform() { return static_cast<float>(next() >> 8) / 16777216.0f; }   // [0, 1)
    float noise() { return uniform() * 2.0f - 1.0f; }                              // [-1, 1)
};

// A second-order section (the audio cookbook's forms).
struct biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    float run(float x) {
        double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return static_cast<float>(y);
    }
    static biquad lowpass(double hz, double rate, double q = 0.7071);
    static biquad highpass(double hz, double rate, double q = 0.7071);
    static biquad bandpass(double hz, double rate, double q);
    // Recomputes the coefficients in place, keeping the state (for sweeps).
    void set_lowpass(double hz, double rate, double q = 0.7071);
    void set_bandpass(double hz, double rate, double q);
};

wave silence(double seconds, int rate);
wave lowpass(const wave& s, double hz, int rate, int order = 2);
wave highpass(const wave& s, double hz, int rate, int order = 2);
wave bandpass(const wave& s, double hz, double q, int rate);
// Noise whose brightness follows cutoff(t) in Hz, t in seconds.
template <typename F>
wave swept_noise(double seconds, int rate, sound_rng& rng, F cutoff, double q = 0.7071) {
    wave out(static_cast<size_t>(seconds * rate));
    biquad f = biquad::lowpass(cutoff(0.0), rate, q);
    for (size_t i = 0; i < out.size(); ++i) {
        if (i % 16 == 0) f.set_lowpass(cutoff(static_cast<double>(i) / rate), rate, q);
        out[i] = f.run(rng.noise());
    }
    return out;
}
// Integrated (brown) noise, for rumble.
wave brown_noise(double seconds, int rate, sound_rng& rng);

// Envelopes, t in seconds.
inline float exp_decay(double t, double seconds) { return static_cast<float>(std::exp(-t / seconds)); }
inline float attack_decay(double t, double attack, double decay) {
    if (t < 0) return 0.0f;
    if (t < attack) return static_cast<float>(t / attack);
    return static_cast<float>(std::exp(-(t - attack) / decay));
}
// Multiplies by the envelope env(t).
template <typename F>
void shape(wave& s, int rate, F env) {
    for (size_t i = 0; i < s.size(); ++i) s[i] *= env(static_cast<double>(i) / rate);
}

// Adds b into a at the offset (seconds), scaled; a grows as needed.
void mix_into(wave& a, const wave& b, double at_seconds, int rate, float gain = 1.0f);
void fade(wave& s, int rate, double in_seconds, double out_seconds);
void soft_clip(wave& s, float drive);
void normalize(wave& s, float peak);
float peak_of(const wave& s);
// Drops the silent end (below the level) after a short fade.
void trim_tail(wave& s, int rate, float level);
void trim_head(wave& s, float level);

// A loop of `length` samples from a longer wave: its end is crossfaded into its start over
// `crossfade` samples, so the repeat has no seam.
wave make_loop(const wave& s, size_t length, size_t crossfade);

// Windowed-sinc resampling with the band limited to the lower of the two rates.
wave resample(const wave& s, double from_rate, double to_rate);

// Signed 8-bit samples, dithered by half a step; the silent end stays exactly 0.
std::vector<int8_t> to_int8(const wave& s, uint32_t seed);

// A 16-bit mono WAV file's samples as floats, and its rate (throws on another layout).
wave read_wav(const std::string& path, int* rate);
