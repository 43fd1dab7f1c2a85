// The sound toolkit's filters, resampler, loop maker and 8-bit conversion.
#include "sound_dsp.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

// Each coefficient is divided by a0, so run() can use the difference equation with an implied a0
// of 1. Only b0 to a2 are written here. The history x1 to y2 is left as it is, which is what lets
// set_lowpass and set_bandpass retune a filter in the middle of a sweep without a click.
void set_coefficients(biquad& f, double b0, double b1, double b2, double a0, double a1, double a2) {
    f.b0 = b0 / a0;
    f.b1 = b1 / a0;
    f.b2 = b2 / a0;
    f.a1 = a1 / a0;
    f.a2 = a2 / a0;
}

// Keeps a cutoff between 5 Hz and just under half the rate, so w stays below pi and sin(w) stays
// positive. For example, 6000 Hz asked for at 11000 Hz becomes 5390 Hz.
double clamp_hz(double hz, double rate) { return std::clamp(hz, 5.0, rate * 0.49); }

// Reads `bytes` bytes starting at `at` as an unsigned little-endian number. For example, the bytes
// 0x11 0x2B give 0x2B11 = 11025. The caller must make sure that at + bytes does not pass the end
// of the string.
uint32_t le(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
    return v;
}

}  // namespace

// The gain at DC is 1: the numerator sums to 2(1-c) and the denominator sums to 2-2c.
void biquad::set_lowpass(double hz, double rate, double q) {
    double w = TWO_PI * clamp_hz(hz, rate) / rate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    set_coefficients(*this, (1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

// The numerator sums to zero at DC (b0+b1+b2) and also at Nyquist (b0-b1+b2), so only the band
// around hz passes.
void biquad::set_bandpass(double hz, double rate, double q) {
    double w = TWO_PI * clamp_hz(hz, rate) / rate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    set_coefficients(*this, alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

// A new filter has zero history, so its first outputs start from silence.
biquad biquad::lowpass(double hz, double rate, double q) {
    biquad f;
    f.set_lowpass(hz, rate, q);
    return f;
}

// The gain is 0 at DC because (1+c)/2 - (1+c) + (1+c)/2 = 0.
biquad biquad::highpass(double hz, double rate, double q) {
    biquad f;
    double w = TWO_PI * clamp_hz(hz, rate) / rate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
    set_coefficients(f, (1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
    return f;
}

biquad biquad::bandpass(double hz, double rate, double q) {
    biquad f;
    f.set_bandpass(hz, rate, q);
    return f;
}

// The length is truncated. For example, 0.1 s at 11025 Hz is 1102.5 samples, which becomes 1102.
wave silence(double seconds, int rate) { return wave(static_cast<size_t>(seconds * rate), 0.0f); }

namespace {

// The signal through `order` / 2 sections made by make().
template <typename Make>
wave through_sections(const wave& s, int order, Make make) {
    // Each pass builds a new section, so no state carries from one pass to the next. Order 4 gives
    // two passes and a steeper slope, order 3 also gives two, and an order of 0 or less returns
    // the input unchanged.
    wave out = s;
    for (int k = 0; k < order; k += 2) {
        biquad f = make();
        for (float& v : out) v = f.run(v);
    }
    return out;
}

}  // namespace

wave lowpass(const wave& s, double hz, int rate, int order) {
    return through_sections(s, order, [&] { return biquad::lowpass(hz, rate); });
}

wave highpass(const wave& s, double hz, int rate, int order) {
    return through_sections(s, order, [&] { return biquad::highpass(hz, rate); });
}

wave bandpass(const wave& s, double hz, double q, int rate) {
    // Order 2 gives a single section at the Q passed in.
    return through_sections(s, 2, [&] { return biquad::bandpass(hz, rate, q); });
}

// Each sample draws once from rng, so the caller's later sounds depend on this length.
wave brown_noise(double seconds, int rate, sound_rng& rng) {
    wave out(static_cast<size_t>(seconds * rate));
    double v = 0;
    for (float& x : out) {
        // The 0.995 leak keeps v from drifting the way a pure sum would: its level stays within
        // 0.1/(1-0.995) = 20.
        v = v * 0.995 + rng.noise() * 0.1;
        x = static_cast<float>(v);
    }
    // The 15 Hz highpass takes out the slow offset that is left.
    return highpass(out, 15.0, rate);
}

void mix_into(wave& a, const wave& b, double at_seconds, int rate, float gain) {
    // A negative offset counts as 0. The target grows with zeros, so b always fits, and b is added
    // to what is already there rather than replacing it.
    size_t at = static_cast<size_t>(std::max(0.0, at_seconds) * rate);
    if (a.size() < at + b.size()) a.resize(at + b.size(), 0.0f);
    for (size_t i = 0; i < b.size(); ++i) a[at + i] += b[i] * gain;
}

void fade(wave& s, int rate, double in_seconds, double out_seconds) {
    // Both lengths are capped at the wave's size, and a length of zero skips that fade.
    size_t in = std::min(s.size(), static_cast<size_t>(in_seconds * rate));
    size_t out = std::min(s.size(), static_cast<size_t>(out_seconds * rate));
    // Fade-in gains are i/in. With in = 4 they are 0, .25, .5 and .75.
    for (size_t i = 0; i < in; ++i) s[i] *= static_cast<float>(i) / static_cast<float>(in);
    // The fade-out counts from the end, so the last sample is multiplied by 0.
    for (size_t i = 0; i < out; ++i) s[s.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
}

void soft_clip(wave& s, float drive) {
    // Dividing by tanh(drive) keeps an input of 1 at 1 while it lifts quieter samples. With drive
    // 2.2, an input of 0.5 gives 0.800/0.976, about 0.82.
    const float norm = std::tanh(drive);
    for (float& v : s) v = std::tanh(v * drive) / norm;
}

float peak_of(const wave& s) {
    float p = 0.0f;
    for (float v : s) p = std::max(p, std::fabs(v));
    return p;
}

void normalize(wave& s, float peak) {
    float p = peak_of(s);
    // A silent or empty wave is left as it is, so there is no division by zero.
    if (p <= 0.0f) return;
    for (float& v : s) v *= peak / p;
}

void trim_tail(wave& s, int rate, float level) {
    size_t end = s.size();
    while (end > 0 && std::fabs(s[end - 1]) < level) --end;
    // 0.02 s is kept past the last loud sample, which is 220 samples at 11000 Hz. If every sample
    // is quiet, end is 0 and only that margin is kept.
    size_t keep = std::min(s.size(), end + static_cast<size_t>(0.02 * rate));
    s.resize(keep);
    // The last stretch fades to nothing, so the end is never a step.
    fade(s, rate, 0.0, std::min(0.25, 0.15 * static_cast<double>(keep) / rate));
}

// 64 samples before the first loud one are kept, so the onset is not cut. If every sample is
// quiet, only the last 64 remain.
void trim_head(wave& s, float level) {
    size_t start = 0;
    while (start < s.size() && std::fabs(s[start]) < level) ++start;
    start = start > 64 ? start - 64 : 0;
    s.erase(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(start));
}

wave make_loop(const wave& s, size_t length, size_t crossfade) {
    // The source needs `crossfade` samples past `length`, so the loop's continuation can be read.
    if (s.size() < length + crossfade) throw std::runtime_error("make_loop: source too short");
    wave out(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(length));
    // The samples that would follow the loop's end blend into its start: equal power.
    for (size_t i = 0; i < crossfade; ++i) {
        // t runs over sample centres inside (0, 1). Because a² + b² = 1 the power stays even: the
        // first sample is mostly s[length], which carries on from the loop's end, and the last one
        // is mostly the original.
        double t = (static_cast<double>(i) + 0.5) / static_cast<double>(crossfade);
        double a = std::sin(t * TWO_PI / 4), b = std::cos(t * TWO_PI / 4);
        out[i] = static_cast<float>(out[i] * a + s[length + i] * b);
    }
    return out;
}

wave resample(const wave& s, double from_rate, double to_rate) {
    constexpr int TAPS = 24;
    const double ratio = to_rate / from_rate;
    // When downsampling, the kernel is widened so the band stops below the output's Nyquist. The
    // factor 0.92 leaves room for the window's slope.
    const double cutoff = std::min(1.0, ratio) * 0.92;   // of the input's Nyquist
    // For example, 22050 samples going from 22050 Hz to 11000 Hz give n = 11000.
    const size_t n = static_cast<size_t>(static_cast<double>(s.size()) * ratio);
    wave out(n);
    for (size_t i = 0; i < n; ++i) {
        // This is the position of output sample i in input samples. At 22050 to 11000, i = 100
        // falls at 200.45.
        double centre = static_cast<double>(i) / ratio;
        // 2·TAPS = 48 input samples are taken around the centre, from floor−23 to floor+24.
        long first = static_cast<long>(std::floor(centre)) - TAPS + 1;
        double sum = 0.0, weight = 0.0;
        for (long k = first; k < first + 2 * TAPS; ++k) {
            double x = (static_cast<double>(k) - centre) * cutoff;
            double sinc = std::fabs(x) < 1e-9 ? 1.0 : std::sin(x * TWO_PI / 2) / (x * TWO_PI / 2);
            // The Hann window falls to 0 at ±TAPS input samples from the centre.
            double window = 0.5 + 0.5 * std::cos(TWO_PI / 2 * (static_cast<double>(k) - centre) / TAPS);
            double w = sinc * window;
            // Weights are added up even for taps outside the input, while the sum takes only taps
            // inside it. Near the ends this acts like zeros past the edges.
            weight += w;
            if (k >= 0 && k < static_cast<long>(s.size())) sum += w * s[static_cast<size_t>(k)];
        }
        out[i] = static_cast<float>(weight != 0.0 ? sum / weight : 0.0);
    }
    return out;
}

std::vector<int8_t> to_int8(const wave& s, uint32_t seed) {
    sound_rng rng(seed);
    std::vector<int8_t> out(s.size());
    // The dither stops where the sound has ended, so a tail fades to true silence.
    size_t end = s.size();
    while (end > 0 && std::fabs(s[end - 1]) * 127.0f < 0.5f) --end;
    for (size_t i = 0; i < s.size(); ++i) {
        // Dither runs from −0.5 up to 0.5 steps. Past `end` the samples are under half a step, so
        // they round to exactly 0.
        float d = i < end ? rng.uniform() - 0.5f : 0.0f;
        float v = std::round(s[i] * 127.0f + d);
        // The clamp stops at −127, so −128 is never written.
        out[i] = static_cast<int8_t>(std::clamp(v, -127.0f, 127.0f));
    }
    return out;
}

wave read_wav(const std::string& path, int* rate) {
    std::ifstream in(path, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The whole file is read at once. It must start with RIFF, and then WAVE at byte 8.
    if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0)
        throw std::runtime_error("not a WAV file: " + path);
    size_t at = 12;
    int channels = 0, bits = 0;
    wave out;
    while (at + 8 <= b.size()) {
        std::string id = b.substr(at, 4);
        // The chunk's size is read as little-endian. Its body starts 8 bytes after the chunk's id.
        uint32_t size = le(b, at + 4, 4);
        size_t body = at + 8;
        // espeak-ng streams to a file and may leave the data size open: take what is there.
        size_t end = std::min<size_t>(b.size(), size == 0 || size == 0xFFFFFFFFu ? b.size() : body + size);
        // The format fields are read at fixed offsets in its body: channels at +2, rate at +4,
        // bits at +14. *rate is set only when this chunk is seen.
        if (id == "fmt " && body + 16 <= b.size()) {
            channels = static_cast<int>(le(b, body + 2, 2));
            *rate = static_cast<int>(le(b, body + 4, 4));
            bits = static_cast<int>(le(b, body + 14, 2));
        } else if (id == "data") {
            // A data chunk that comes before any fmt chunk leaves channels at 0, so it is
            // rejected.
            if (channels != 1 || bits != 16) throw std::runtime_error("WAV not 16-bit mono: " + path);
            // Each pair of bytes is a signed 16-bit sample scaled into [−1, 1). An odd byte left
            // at the end is dropped.
            for (size_t i = body; i + 1 < end; i += 2)
                out.push_back(static_cast<float>(static_cast<int16_t>(le(b, i, 2))) / 32768.0f);
        }
        // The next chunk starts after the body, rounded up to an even length. For example, a body
        // of 7 bytes moves 8.
        at = body + ((end - body + 1) & ~static_cast<size_t>(1));
        // The loop stops once a chunk's body starts at or past the end of the file.
        if (end <= body) break;
    }
    if (out.empty()) throw std::runtime_error("WAV without samples: " + path);
    return out;
}
