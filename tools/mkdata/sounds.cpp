// The sound banks: cockpit cues, weapon sounds, engine and warning tones synthesized from
// seeded noise and oscillators, the spoken warnings from the speech synthesizer.
#include "mkdata.h"
#include "formats/sfx_writer.h"
#include "sound_dsp.h"
#include "sound_voices.h"

#include "sound/sfx.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// One sample of a bank: its name, the rate it is played at, what it holds.
struct bank_sample {
    // The name also seeds this sample's dither in samples_of.
    std::string name;
    // The rate turns seconds into samples when sample() trims the tail.
    int rate;
    wave sound;
    // When set, write_bank gives a loop start of 0, so the whole sample loops.
    bool looped;
    bool packed;   // written as SPL2
};

// ---- building blocks ---------------------------------------------------------------------

double t_of(size_t i, int rate) { return static_cast<double>(i) / rate; }

// A sine whose frequency follows hz(t), amplitude amp(t).
template <typename F, typename A>
wave sweep(double seconds, int rate, F hz, A amp) {
    // The length is truncated, for example 0.8 s × 11000 = 8800 samples.
    wave out(static_cast<size_t>(seconds * rate));
    double phase = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        double t = t_of(i, rate);
        // Phase is added up sample by sample, so a changing hz(t) never jumps the waveform. The
        // first sample is already one step past phase 0.
        phase += TWO_PI * hz(t) / rate;
        out[i] = static_cast<float>(std::sin(phase) * amp(t));
    }
    return out;
}

wave sine(double seconds, int rate, double hz, float amp) {
    return sweep(seconds, rate, [hz](double) { return hz; }, [amp](double) { return amp; });
}

// A frequency with a whole number of cycles in `length` samples, so a loop of that length
// repeats the tone without a seam.
double loop_hz(double hz, size_t length, int rate) {
    // The cycles in the loop are rounded to a whole number, at least 1. For example, 1000 Hz over
    // 1000 samples at 11000 Hz is 90.9 cycles, which becomes 91, or 1001 Hz.
    double cycles = std::max(1.0, std::round(hz * static_cast<double>(length) / rate));
    return cycles * rate / static_cast<double>(length);
}

// A thud: a low sine falling in pitch with a fast decay, and a little of its noise.
wave thud(int rate, double hz, double decay, sound_rng& rng, float noise = 0.4f) {
    // Six decay constants, so the envelope ends near e^−6, about 0.25%.
    double seconds = decay * 6;
    // The pitch starts at hz and settles at 0.6·hz with a 30 ms time constant.
    wave body = sweep(seconds, rate, [hz](double t) { return hz * (0.6 + 0.4 * std::exp(-t / 0.03)); },
                      [decay](double t) { return attack_decay(t, 0.002, decay); });
    // The noise is coloured at six times the pitch and dies twice as fast as the body.
    wave n = swept_noise(seconds, rate, rng, [hz](double) { return hz * 6; });
    shape(n, rate, [decay](double t) { return attack_decay(t, 0.001, decay * 0.5); });
    mix_into(body, n, 0, rate, noise);
    return body;
}

// A metallic click or clunk: a short bright noise burst with a few ringing partials.
wave clank(int rate, double hz, double decay, sound_rng& rng) {
    wave n = swept_noise(decay * 5, rate, rng, [hz](double) { return hz * 3; });
    shape(n, rate, [decay](double t) { return attack_decay(t, 0.0005, decay * 0.4); });
    // The partials sit at 1, 2.76 and 5.4 times hz, each at 0.5/ratio. They are capped at
    // 0.45·rate: 5.4 × 2400 Hz at 11000 Hz becomes 4950 Hz.
    for (double ratio : {1.0, 2.76, 5.4}) {
        double f = std::min(hz * ratio, rate * 0.45);
        mix_into(n, sweep(decay * 5, rate, [f](double) { return f; },
                          [decay, ratio](double t) { return 0.5 / ratio * attack_decay(t, 0.0005, decay); }),
                 0, rate);
    }
    return n;
}

// A pulse train of windowed bursts of a carrier: the sound of a radar's pulses in a warning
// receiver. One pulse every `period` samples.
wave pulses(double seconds, int rate, int period, double carrier, double width_s, float amp = 0.8f) {
    wave out(static_cast<size_t>(seconds * rate), 0.0f);
    // Pulses are at least 4 samples wide.
    const size_t width = std::max<size_t>(4, static_cast<size_t>(width_s * rate));
    for (size_t start = 0; start < out.size(); start += static_cast<size_t>(period)) {
        for (size_t k = 0; k < width && start + k < out.size(); ++k) {
            // The raised-cosine window brings each pulse up from 0 and back. The carrier starts
            // again at k = 0 for every pulse, so all pulses are the same, and the last one is cut
            // at the end.
            double w = 0.5 - 0.5 * std::cos(TWO_PI * (static_cast<double>(k) + 0.5) / width);
            out[start + k] += static_cast<float>(amp * w * std::sin(TWO_PI * carrier * t_of(k, rate)));
        }
    }
    return out;
}

// An explosion heard from inside the cockpit: a crack, a boom falling in pitch, a body of noise
// that darkens as it dies away, and a rolling rumble.
struct blast {
    double seconds;
    // The crack's gain when mixed.
    double crack;          // level of the first crack
    // The boom falls from this pitch to 0.45 of it.
    double boom_hz;        // the boom's starting pitch
    double bright_hz;      // the body's first brightness
    double dark_hz;        // ... and its last
    // Also sets the boom's decay (0.35×) and how fast the body darkens (0.4×).
    double decay;          // seconds for the body to fall by e
    double rumble;         // level of the rumble
    // The rumble's decay constant in seconds.
    double rumble_decay;
};

wave explosion(int rate, const blast& b, sound_rng& rng) {
    // Every part below draws from rng in turn, so the order of these steps fixes the sound.
    wave out = silence(b.seconds, rate);
    wave crack = swept_noise(0.08, rate, rng, [](double) { return 5000.0; });
    shape(crack, rate, [](double t) { return attack_decay(t, 0.0005, 0.012); });
    mix_into(out, crack, 0, rate, static_cast<float>(b.crack));
    // The boom lasts at most 1.5 s.
    wave boom = sweep(std::min(b.seconds, 1.5), rate, [&](double t) { return b.boom_hz * (0.45 + 0.55 * std::exp(-t / 0.12)); },
                      [&](double t) { return attack_decay(t, 0.003, b.decay * 0.35); });
    mix_into(out, boom, 0, rate, 0.9f);
    wave body = swept_noise(b.seconds, rate, rng, [&](double t) {
        return b.dark_hz + (b.bright_hz - b.dark_hz) * std::exp(-t / (b.decay * 0.4));
    });
    shape(body, rate, [&](double t) { return attack_decay(t, 0.004, b.decay); });
    mix_into(out, body, 0, rate, 1.3f);
    // The rumble is normalized to 1 before its envelope, so b.rumble alone sets its level.
    wave rumble = lowpass(brown_noise(b.seconds, rate, rng), 160, rate, 4);
    normalize(rumble, 1.0f);
    // The rumble rolls: slow swells like echoes from the ground.
    wave roll = lowpass(brown_noise(b.seconds, rate, rng), 4, rate, 2);
    // The roll is normalized to ±1, so 0.7 + 0.3·roll swings the rumble between 0.4 and 1.0.
    normalize(roll, 1.0f);
    for (size_t i = 0; i < rumble.size(); ++i) {
        double t = t_of(i, rate);
        rumble[i] *= static_cast<float>(attack_decay(t, 0.05, b.rumble_decay) * (0.7 + 0.3 * roll[i]));
    }
    mix_into(out, rumble, 0, rate, static_cast<float>(b.rumble));
    // The soft clip tames the peaks where the crack, boom and body add up.
    soft_clip(out, 1.6f);
    return out;
}

// Debris: a scatter of small bright impacts.
wave debris(int rate, double seconds, int count, sound_rng& rng) {
    wave out = silence(seconds, rate);
    for (int i = 0; i < count; ++i) {
        // pow(u, 1.6) pushes impacts toward the start, within the first 70% of the length. Their
        // gain falls as exp(−2·at/seconds).
        double at = seconds * 0.7 * std::pow(rng.uniform(), 1.6);
        double hz = 900 + 2500 * rng.uniform();
        wave c = clank(rate, hz, 0.01 + 0.02 * rng.uniform(), rng);
        mix_into(out, c, at, rate, static_cast<float>(0.25 * std::exp(-at / seconds * 2)));
    }
    return out;
}

// A sound to loop: made longer than the loop, then folded onto itself.
wave loop_of(const wave& source, int rate, double loop_seconds, double crossfade_seconds) {
    // The source must be at least loop + crossfade long or make_loop throws. For the engine, 1.7 s
    // is 18700 samples, against 16500 + 1320.
    return make_loop(source, static_cast<size_t>(loop_seconds * rate), static_cast<size_t>(crossfade_seconds * rate));
}

// A slow random wobble from -1 to 1.
wave wobble(double seconds, int rate, double hz, sound_rng& rng) {
    wave w = swept_noise(seconds, rate, rng, [hz](double) { return hz; });
    // Noise filtered twice near hz, then normalized, gives a slow curve that reaches ±1 at its
    // peak.
    w = lowpass(w, hz, rate, 2);
    normalize(w, 1.0f);
    return w;
}

// ---- tones: engine, level tones, warning-receiver tones -----------------------------------

wave engine_tone(sound_rng& rng) {
    // Played at 11000 Hz at full military power and slower or faster with the engine: the
    // whine of the spools over the roar and the rumble of the exhaust.
    const int rate = 11000;
    // 16500 samples is 1.5 s at 11000 Hz. The 1.7 s source leaves 0.2 s for the 0.12 s crossfade.
    const size_t loop = 16500;
    const double seconds = 1.7;
    wave out = silence(seconds, rate);
    wave flutter = wobble(seconds, rate, 6, rng);
    struct partial {
        double hz;
        float amp;
    };
    for (partial p : {partial{1480, 0.30f}, partial{2960, 0.08f}, partial{2270, 0.14f}, partial{740, 0.05f},
                      partial{3700, 0.04f}}) {
        // Each partial is tuned to a whole number of cycles in the loop, for example 1480 Hz × 1.5
        // s = 2220 cycles. The flutter moves its level by ±12%.
        double hz = loop_hz(p.hz, loop, rate);
        wave s = sine(seconds, rate, hz, p.amp);
        for (size_t i = 0; i < s.size(); ++i) s[i] *= 1.0f + 0.12f * flutter[i];
        mix_into(out, s, 0, rate);
    }
    // The roar is noise kept between about 90 and 1700 Hz. It is not periodic, so the crossfade
    // hides its seam.
    wave roar = highpass(lowpass(swept_noise(seconds, rate, rng, [](double) { return 2200.0; }), 1700, rate, 2), 90, rate);
    mix_into(out, roar, 0, rate, 0.55f);
    wave hiss = bandpass(swept_noise(seconds, rate, rng, [](double) { return 5000.0; }), 3300, 1.2, rate);
    mix_into(out, hiss, 0, rate, 0.25f);
    wave rumble = lowpass(brown_noise(seconds, rate, rng), 220, rate, 4);
    normalize(rumble, 0.35f);
    mix_into(out, rumble, 0, rate);
    soft_clip(out, 1.5f);
    return loop_of(out, rate, static_cast<double>(loop) / rate, 0.12);
}

wave afterburner_thump(sound_rng& rng) {
    // Heard for one pass of the flight loop: the punch must come at once.
    const int rate = 11000;
    wave out = thud(rate, 95, 0.05, rng, 0.7f);
    wave flame = bandpass(swept_noise(0.2, rate, rng, [](double) { return 3000.0; }), 800, 0.8, rate);
    shape(flame, rate, [](double t) { return attack_decay(t, 0.002, 0.06); });
    mix_into(out, flame, 0, rate, 0.9f);
    soft_clip(out, 1.8f);
    // The thump is cut to 0.18 s (1980 samples), and the last 30 ms fade out.
    out.resize(static_cast<size_t>(0.18 * rate));
    fade(out, rate, 0.0, 0.03);
    return out;
}

wave lock_tone() {
    const int rate = 11000;
    // 2200 samples is 0.2 s, which holds 312, 624 and 936 whole cycles of the partials, so the
    // loop needs no crossfade.
    const size_t loop = 2200;
    wave out = silence(static_cast<double>(loop) / rate, rate);
    for (auto [hz, amp] : {std::pair{1560.0, 0.55f}, std::pair{3120.0, 0.10f}, std::pair{4680.0, 0.12f}})
        mix_into(out, sine(static_cast<double>(loop) / rate, rate, loop_hz(hz, loop, rate), amp), 0, rate);
    return out;
}

wave seeker_growl(sound_rng& rng) {
    // The seeker's search: a raspy low growl that never quite settles.
    const int rate = 11000;
    const double seconds = 0.8;
    wave out = silence(seconds, rate);
    wave jitter = wobble(seconds, rate, 9, rng);
    double phase = 0, am_phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        // The pitch wanders 400 ± 18 Hz and the level pulses at 27 ± 4 Hz, both following jitter.
        phase += TWO_PI * (400 + 18 * jitter[i]) / rate;
        am_phase += TWO_PI * (27 + 4 * jitter[i]) / rate;
        // tanh(3·sin) flattens the sine toward a square, for the rasp.
        double square = std::tanh(3 * std::sin(phase));
        out[i] = static_cast<float>(square * (0.55 + 0.45 * std::fabs(std::sin(am_phase))) * 0.5);
    }
    out = lowpass(out, 1800, rate, 2);
    wave grit = bandpass(swept_noise(seconds, rate, rng, [](double) { return 4000.0; }), 800, 2.0, rate);
    mix_into(out, grit, 0, rate, 0.5f);
    // 0.8 s of source covers the 0.6 s loop plus its 0.08 s crossfade.
    return loop_of(out, rate, 0.6, 0.08);
}

wave gun_burr(sound_rng& rng) {
    // A hundred rounds a second: each a crack and a knock of the mechanism, never two alike.
    const int rate = 11000;
    // 110 samples at 11000 Hz is 10 ms, so 100 shots a second. The loop holds 20 shots.
    const size_t shot = 110;
    const size_t loop = shot * 20;
    // Four extra shots give the one-shot crossfade something to read past the loop.
    wave out(loop + shot * 4, 0.0f);
    for (size_t start = 0; start < out.size(); start += shot) {
        // Each shot draws its level first and then its crack noise, and the knock is the same
        // every time.
        float level = 0.85f + 0.15f * rng.uniform();
        wave knock = sweep(0.02, rate, [](double) { return 190.0; }, [](double t) { return attack_decay(t, 0.0005, 0.004); });
        wave crack = swept_noise(0.012, rate, rng, [](double) { return 3500.0; });
        shape(crack, rate, [](double t) { return attack_decay(t, 0.0002, 0.0015); });
        for (size_t k = 0; k < knock.size() && start + k < out.size(); ++k) out[start + k] += level * 0.7f * knock[k];
        for (size_t k = 0; k < crack.size() && start + k < out.size(); ++k) out[start + k] += level * 0.6f * crack[k];
    }
    wave rumble = lowpass(brown_noise(static_cast<double>(out.size()) / rate, rate, rng), 250, rate, 2);
    normalize(rumble, 0.3f);
    mix_into(out, rumble, 0, rate);
    soft_clip(out, 1.4f);
    return make_loop(out, loop, shot);
}

wave stall_horn() {
    // Fast, insistent pips; the loop ends on silence, so its seam is inaudible.
    const int rate = 11000;
    // 2750 samples is 0.25 s. The tone fills the first 0.13 s and the rest is silence.
    const size_t loop = 2750;
    const double on = 0.13;
    wave out = silence(static_cast<double>(loop) / rate, rate);
    for (auto [hz, amp] : {std::pair{880.0, 0.5f}, std::pair{1760.0, 0.18f}, std::pair{2640.0, 0.1f}})
        mix_into(out, sine(on, rate, hz, amp), 0, rate);
    wave gate(out.size(), 0.0f);
    for (size_t i = 0; i < gate.size(); ++i) {
        double t = t_of(i, rate);
        // An 8 ms ramp at both ends of the tone. Past `on`, the term goes negative and clamps to
        // 0, which silences the gap.
        gate[i] = static_cast<float>(std::clamp(std::min(t, on - t) / 0.008, 0.0, 1.0));
    }
    for (size_t i = 0; i < out.size(); ++i) out[i] *= gate[i];
    return out;
}

wave speed_brake_buffet(sound_rng& rng) {
    const int rate = 11000;
    const double seconds = 1.4;
    wave air = highpass(lowpass(swept_noise(seconds, rate, rng, [](double) { return 900.0; }), 700, rate, 2), 60, rate);
    wave rumble = lowpass(brown_noise(seconds, rate, rng), 160, rate, 4);
    // Both layers are normalized before mixing, so the fixed gains set their balance. The buffet
    // swings the total between 0.4 and 1.0.
    normalize(rumble, 1.0f);
    normalize(air, 1.0f);
    wave buffet = wobble(seconds, rate, 7, rng);
    wave out(air.size());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = (0.55f * air[i] + 0.6f * rumble[i]) * (0.7f + 0.3f * buffet[i]);
    return loop_of(out, rate, 1.2, 0.15);
}

// Warning-receiver tones. Short ones are restarted by the sound layer at their interval; long
// ones loop while the threat holds.
wave rwr_burst(int rate, double seconds, int period, double carrier) {
    // Pulses are 60% of a period wide. For tws, a period of 31 samples gives about 355 pulses a
    // second, each 18 samples wide.
    wave out = pulses(seconds, rate, period, carrier, 0.6 * period / rate);
    // The beam sweeps across the aircraft: up and down again.
    shape(out, rate, [seconds](double t) { return std::pow(std::sin(TWO_PI / 2 * t / seconds), 1.5); });
    return lowpass(out, 4200, rate, 2);
}

wave rwr_loop(int rate, size_t loop, int period, double carrier, double width = 0.5) {
    // Pulses start at sample 0, and the loop is used as made, with no crossfade. eceptt's 4400
    // samples hold exactly 100 periods of 44.
    wave out = pulses(static_cast<double>(loop) / rate, rate, period, carrier, width * period / rate);
    return lowpass(out, rate * 0.4, rate, 2);
}

// A warble between two pulse carriers, switching every `step` samples.
wave rwr_warble(int rate, size_t loop, int period, double a, double b, size_t step) {
    wave out(loop, 0.0f);
    for (size_t at = 0; at < loop; at += step) {
        // Even steps use carrier a and odd steps use b. weoldsig's 5500 samples in steps of 1375
        // go a, b, a, b.
        wave part = pulses(static_cast<double>(step) / rate, rate, period, (at / step) % 2 == 0 ? a : b, 0.55 * period / rate);
        fade(part, rate, 0.003, 0.003);
        mix_into(out, part, t_of(at, rate), rate);
    }
    // The parts can run past the loop when mixed, so they are cut back to `loop`.
    out.resize(loop);
    return out;
}

wave jam_noise(int rate, double loop_seconds, sound_rng& rng, bool swept) {
    // 0.1 s more than the loop covers the 0.05 s crossfade.
    const double seconds = loop_seconds + 0.1;
    wave n = silence(seconds, rate);
    biquad f = biquad::bandpass(1500, rate, 1.5);
    for (size_t i = 0; i < n.size(); ++i) {
        double t = t_of(i, rate);
        // The swept form retunes every 8 samples. Its centre climbs from 900 to 2500 Hz five times
        // a second.
        if (swept && i % 8 == 0) f.set_bandpass(900 + 1600 * std::fmod(t * 5, 1.0), rate, 2.0);
        // A 60 Hz buzz moves the level between 0.2 and 1.0.
        double buzz = 0.6 + 0.4 * std::sin(TWO_PI * 60 * t);
        n[i] = static_cast<float>(f.run(rng.noise()) * buzz);
    }
    normalize(n, 0.8f);
    return loop_of(n, rate, loop_seconds, 0.05);
}

// ---- one-shot cues --------------------------------------------------------------------------

wave gear_cycle(sound_rng& rng) {
    // The lever, the doors unlocking, the hydraulic run, the legs locking home.
    const int rate = 11000;
    // Timeline: the lever clank at 0, the door thud at 0.08 s, the motor from 0.12 s, the wind
    // from 0.2 s, and the locks at 2.3 s and 2.37 s. The 85 Hz thud lasts 0.48 s, so mix_into
    // grows the wave past 2.7 s.
    wave out = silence(2.7, rate);
    mix_into(out, clank(rate, 2400, 0.006, rng), 0.0, rate, 0.5f);
    mix_into(out, thud(rate, 130, 0.05, rng), 0.08, rate, 0.6f);
    // The motor glides from 330 to 370 Hz over 0.4 s. It ramps in over 0.25 s and out over the
    // last 0.12 s, and motor2 doubles it at 0.3.
    wave motor = sweep(2.2, rate, [](double t) { return 330 + 40 * std::min(1.0, t / 0.4); },
                       [](double t) { return std::min(1.0, t / 0.25) * std::min(1.0, (2.2 - t) / 0.12); });
    wave motor2 = sweep(2.2, rate, [](double t) { return 2 * (330 + 40 * std::min(1.0, t / 0.4)); },
                        [](double t) { return 0.3 * std::min(1.0, t / 0.25) * std::min(1.0, (2.2 - t) / 0.12); });
    mix_into(motor, motor2, 0, rate);
    wave hiss = bandpass(swept_noise(2.2, rate, rng, [](double) { return 5000.0; }), 2800, 1.5, rate);
    shape(hiss, rate, [](double t) { return 0.5 * std::min(1.0, t / 0.3) * std::min(1.0, (2.2 - t) / 0.1); });
    mix_into(motor, hiss, 0, rate);
    mix_into(out, lowpass(motor, 2500, rate, 2), 0.12, rate, 0.35f);
    wave wind = lowpass(swept_noise(2.6, rate, rng, [](double) { return 500.0; }), 400, rate, 2);
    shape(wind, rate, [](double t) { return 0.6 * std::min(1.0, t / 1.5); });
    mix_into(out, wind, 0.2, rate, 0.5f);
    mix_into(out, thud(rate, 85, 0.08, rng, 0.6f), 2.3, rate, 0.9f);
    mix_into(out, clank(rate, 900, 0.03, rng), 2.3, rate, 0.5f);
    mix_into(out, thud(rate, 75, 0.07, rng, 0.6f), 2.37, rate, 0.8f);
    return out;
}

wave canopy_seal(sound_rng& rng) {
    const int rate = 8000;
    wave out = silence(1.0, rate);
    // At 8000 Hz every duration here is fewer samples than at 11000 Hz.
    mix_into(out, thud(rate, 110, 0.04, rng), 0.0, rate, 0.7f);
    wave hiss = highpass(swept_noise(0.9, rate, rng, [](double) { return 3500.0; }), 600, rate);
    shape(hiss, rate, [](double t) { return attack_decay(t, 0.05, 0.25); });
    mix_into(out, hiss, 0.05, rate, 0.5f);
    mix_into(out, clank(rate, 1300, 0.02, rng), 0.6, rate, 0.4f);
    return out;
}

wave ejection(sound_rng& rng) {
    // The canopy blown off, the catapult, the seat's rocket, then only the wind.
    const int rate = 8000;
    wave out = explosion(rate, {0.6, 0.9, 110, 3000, 400, 0.08, 0.4, 0.2}, rng);
    // The 0.6 s blast is padded with silence to 2.6 s, so the rocket and wind fit.
    out.resize(static_cast<size_t>(2.6 * rate), 0.0f);
    // The rocket's brightness falls from 1600 Hz to 700 Hz over its second.
    wave rocket = swept_noise(1.0, rate, rng, [](double t) { return 1600 - 900 * t; });
    shape(rocket, rate, [](double t) { return attack_decay(t, 0.03, 0.35); });
    mix_into(out, rocket, 0.18, rate, 1.2f);
    // The slipstream: a roar more than a hiss, dying away as the seat slows.
    wave wind = highpass(swept_noise(2.4, rate, rng, [](double t) { return 1200 - 300 * t; }), 150, rate);
    shape(wind, rate, [](double t) { return std::min(1.0, t / 0.3) * std::exp(-t / 0.9); });
    mix_into(out, wind, 0.2, rate, 0.8f);
    soft_clip(out, 1.3f);
    return out;
}

wave touchdown(sound_rng& rng) {
    // Two tyres spinning up a moment apart, the gear taking the weight.
    const int rate = 8000;
    wave out = silence(0.9, rate);
    // One tyre at 0 and the other 70 ms later. Each gets a chirp and a thud 10 ms after it.
    for (double at : {0.0, 0.07}) {
        wave chirp = silence(0.12, rate);
        biquad f = biquad::bandpass(1400, rate, 6);
        for (size_t i = 0; i < chirp.size(); ++i) {
            double t = t_of(i, rate);
            // The band is retuned every 8 samples and falls from 1500 to 1200 Hz over the 0.12 s
            // chirp.
            if (i % 8 == 0) f.set_bandpass(1500 - 2500 * t, rate, 6);
            chirp[i] = static_cast<float>(f.run(rng.noise()) * attack_decay(t, 0.004, 0.04) * 3);
        }
        mix_into(out, chirp, at, rate, 0.6f);
        mix_into(out, thud(rate, 70, 0.09, rng), at + 0.01, rate, 0.8f);
    }
    wave roll = lowpass(brown_noise(0.8, rate, rng), 200, rate, 2);
    normalize(roll, 0.3f);
    shape(roll, rate, [](double t) { return std::exp(-t / 0.4); });
    mix_into(out, roll, 0.05, rate);
    return out;
}

wave crash(sound_rng& rng) {
    const int rate = 11000;
    wave out = explosion(rate, {3.8, 1.0, 70, 4000, 180, 0.6, 1.0, 1.2}, rng);
    // 40 impacts are scattered over the first 1.75 s, starting 0.05 s in.
    mix_into(out, debris(rate, 2.5, 40, rng), 0.05, rate);
    // The airframe tearing: a harsh band that falls.
    wave tear = silence(0.9, rate);
    biquad f = biquad::bandpass(1200, rate, 3);
    for (size_t i = 0; i < tear.size(); ++i) {
        double t = t_of(i, rate);
        // The tearing band falls from 1400 Hz to 590 Hz over 0.9 s.
        if (i % 8 == 0) f.set_bandpass(1400 - 900 * t, rate, 3);
        tear[i] = static_cast<float>(f.run(rng.noise()) * attack_decay(t, 0.01, 0.3) * 2);
    }
    mix_into(out, tear, 0.02, rate, 0.5f);
    return out;
}

wave ground_bump(sound_rng& rng) {
    const int rate = 11000;
    wave out = thud(rate, 90, 0.07, rng);
    mix_into(out, debris(rate, 0.4, 6, rng), 0.02, rate, 0.6f);
    return out;
}

wave beeps(int rate, std::initializer_list<double> starts, double length, double hz, float amp) {
    // The length is the latest start + length + 20 ms. For {0, 0.09, 0.18} with 0.06 s that is
    // 0.26 s. At least one start is needed.
    wave out = silence(*std::max_element(starts.begin(), starts.end()) + length + 0.02, rate);
    for (double at : starts) {
        wave b = silence(length, rate);
        // Partials 1, 2 and 3 at levels 1, 0.22 and 0.12 of amp.
        for (auto [ratio, level] : {std::pair{1.0, 1.0}, std::pair{2.0, 0.22}, std::pair{3.0, 0.12}})
            mix_into(b, sine(length, rate, hz * ratio, static_cast<float>(level * amp)), 0, rate);
        fade(b, rate, 0.004, 0.015);
        mix_into(out, b, at, rate);
    }
    return out;
}

wave launch_warning() {
    // Two tones trading places eight times a second: it must cut through everything.
    const int rate = 11000;
    wave out = silence(1.5, rate);
    // 12 segments of 0.125 s fill the 1.5 s exactly, alternating 1350 and 1800 Hz with a third
    // harmonic.
    for (int k = 0; k < 12; ++k) {
        double hz = k % 2 == 0 ? 1350 : 1800;
        wave b = silence(0.125, rate);
        for (auto [ratio, level] : {std::pair{1.0, 0.6}, std::pair{3.0, 0.15}})
            mix_into(b, sine(0.125, rate, hz * ratio, static_cast<float>(level)), 0, rate);
        fade(b, rate, 0.004, 0.004);
        mix_into(out, b, k * 0.125, rate);
    }
    return out;
}

// Each note is (start in seconds, Hz). The 0.7 s wave grows when a note starts after 0.2 s.
wave chime(int rate, std::initializer_list<std::pair<double, double>> notes) {
    wave out = silence(0.7, rate);
    for (const auto& note : notes) {
        wave n = silence(0.5, rate);
        // The 2.01 ratio is slightly off 2, so the second partial beats gently against the first.
        for (const auto& partial : {std::pair{1.0, 0.6}, std::pair{2.01, 0.15}, std::pair{3.0, 0.06}}) {
            const double hz = note.second * partial.first, level = partial.second;
            mix_into(n, sweep(0.5, rate, [hz](double) { return hz; },
                              [level](double t) { return level * attack_decay(t, 0.005, 0.15); }),
                     0, rate);
        }
        mix_into(out, n, note.first, rate);
    }
    return out;
}

wave release_clunk(int rate, sound_rng& rng) {
    // The ejector cartridge, then the rack letting go.
    wave out = silence(0.6, rate);
    wave crack = swept_noise(0.05, rate, rng, [](double) { return 3000.0; });
    shape(crack, rate, [](double t) { return attack_decay(t, 0.0005, 0.008); });
    mix_into(out, crack, 0.0, rate, 0.8f);
    mix_into(out, thud(rate, 95, 0.06, rng), 0.005, rate, 0.9f);
    mix_into(out, clank(rate, 700, 0.04, rng), 0.02, rate, 0.45f);
    return out;
}

wave missile_away(sound_rng& rng, bool from_pylon) {
    // The motor lights and the round leaves: a roar that rises at once and falls away.
    const int rate = 11000;
    wave out = silence(2.4, rate);
    double at = 0.0;
    // Launched from a pylon, the rack's clunk comes first and the motor starts 0.12 s later.
    if (from_pylon) {
        mix_into(out, release_clunk(rate, rng), 0.0, rate, 0.8f);
        at = 0.12;
    }
    wave ignition = swept_noise(0.06, rate, rng, [](double) { return 4000.0; });
    shape(ignition, rate, [](double t) { return attack_decay(t, 0.001, 0.015); });
    mix_into(out, ignition, at, rate, 0.7f);
    // The roar darkens from 4400 Hz toward 900 Hz with a 0.5 s time constant.
    wave roar = swept_noise(2.2, rate, rng, [](double t) { return 900 + 3500 * std::exp(-t / 0.5); });
    shape(roar, rate, [](double t) { return attack_decay(t, 0.03, 0.55); });
    mix_into(out, roar, at, rate, 1.4f);
    wave buzz = sweep(2.0, rate, [](double t) { return 180 * (0.7 + 0.3 * std::exp(-t / 0.6)); },
                      [](double t) { return 0.25 * attack_decay(t, 0.03, 0.4); });
    mix_into(out, buzz, at, rate);
    soft_clip(out, 1.4f);
    return out;
}

wave jettison(int rate, sound_rng& rng, int stores) {
    // 0.4 s plus 0.12 s for each store, so the last release still fits.
    wave out = silence(0.4 + 0.12 * stores, rate);
    for (int k = 0; k < stores; ++k) {
        // Two draws, one statement apart: as arguments of one call the compiler would choose their order.
        const double at = k * 0.12 + 0.02 * rng.uniform();
        mix_into(out, release_clunk(rate, rng), at, rate, 0.8f);
    }
    wave rush = lowpass(swept_noise(0.6, rate, rng, [](double) { return 1200.0; }), 900, rate, 2);
    shape(rush, rate, [](double t) { return attack_decay(t, 0.05, 0.2); });
    mix_into(out, rush, 0.05, rate, 0.5f);
    return out;
}

wave hits_on_airframe(sound_rng& rng) {
    const int rate = 11000;
    wave out = silence(0.75, rate);
    // Six fixed times. Each hit draws its pitch before the clank's own draws.
    for (double at : {0.0, 0.07, 0.16, 0.21, 0.33, 0.45}) {
        mix_into(out, clank(rate, 1400 + 900 * rng.uniform(), 0.035, rng), at, rate, 0.8f);
        mix_into(out, thud(rate, 150, 0.03, rng), at, rate, 0.4f);
    }
    return out;
}

wave countermeasure(sound_rng& rng) {
    const int rate = 11000;
    wave out = thud(rate, 160, 0.025, rng, 0.8f);
    wave hiss = highpass(swept_noise(0.4, rate, rng, [](double) { return 4500.0; }), 900, rate);
    shape(hiss, rate, [](double t) { return attack_decay(t, 0.01, 0.09); });
    mix_into(out, hiss, 0.01, rate, 0.5f);
    return out;
}

wave cluster_ripple(sound_rng& rng) {
    const int rate = 11000;
    // A long low blast under 30 short pops.
    wave out = explosion(rate, {3.0, 0.4, 80, 1500, 150, 0.5, 0.8, 1.0}, rng);
    for (int k = 0; k < 30; ++k) {
        // Pops land between 0.15 and 1.45 s, each 0.25 s long, with a gain of 0.35 to 0.55.
        double at = 0.15 + 1.3 * rng.uniform();
        wave pop = explosion(rate, {0.25, 0.6, 140, 2500, 400, 0.04, 0.1, 0.05}, rng);
        mix_into(out, pop, at, rate, static_cast<float>(0.35 + 0.2 * rng.uniform()));
    }
    return out;
}

wave fuel_air(sound_rng& rng) {
    // The cloud catching, then the pressure wave.
    const int rate = 11000;
    // 4.0 s holds the 0.4 s whoosh and then the 3.6 s blast that starts where the whoosh ends.
    wave out = silence(4.0, rate);
    wave whoosh = swept_noise(0.4, rate, rng, [](double t) { return 400 + 2000 * t; });
    // The whoosh rises linearly to 0.5 while its brightness climbs from 400 to 1200 Hz.
    shape(whoosh, rate, [](double t) { return 0.5 * t / 0.4; });
    mix_into(out, whoosh, 0.0, rate);
    mix_into(out, explosion(rate, {3.6, 0.7, 50, 2200, 120, 0.9, 1.2, 1.6}, rng), 0.4, rate);
    return out;
}

wave nuclear(sound_rng& rng) {
    // Far off and enormous: it builds, then rolls on and on.
    const int rate = 11000;
    const double seconds = 6.5;
    wave out = lowpass(brown_noise(seconds, rate, rng), 120, rate, 4);
    normalize(out, 1.0f);
    wave roll = wobble(seconds, rate, 2.5, rng);
    wave body = swept_noise(seconds, rate, rng, [](double t) { return 150 + 1200 * std::exp(-t / 0.8); });
    normalize(body, 1.0f);
    for (size_t i = 0; i < out.size(); ++i) {
        double t = t_of(i, rate);
        // The level rises over 0.35 s, then decays with a 2.2 s time constant.
        double env = std::min(1.0, t / 0.35) * std::exp(-std::max(0.0, t - 0.35) / 2.2);
        out[i] = static_cast<float>((out[i] * 0.9 + body[i] * 0.5 * std::exp(-t / 1.5)) * env * (0.75 + 0.25 * roll[i]));
    }
    // The boom falls from 42 Hz toward 25.2 Hz and takes 0.3 s to reach full level.
    wave boom = sweep(2.5, rate, [](double t) { return 42 * (0.6 + 0.4 * std::exp(-t / 0.5)); },
                      [](double t) { return attack_decay(t, 0.3, 0.8); });
    mix_into(out, boom, 0.0, rate, 0.8f);
    soft_clip(out, 1.5f);
    return out;
}

wave sam_hit(sound_rng& rng) {
    const int rate = 11000;
    wave out = silence(2.4, rate);
    // The motor swells over 0.2 s, and the blast comes in at 0.22 s.
    wave motor = swept_noise(0.25, rate, rng, [](double) { return 3000.0; });
    shape(motor, rate, [](double t) { return 0.4 * std::min(1.0, t / 0.2); });
    mix_into(out, motor, 0.0, rate);
    mix_into(out, explosion(rate, {2.1, 0.9, 100, 3500, 250, 0.35, 0.6, 0.6}, rng), 0.22, rate);
    return out;
}

// ---- the banks ------------------------------------------------------------------------------

// Each sample's dither is seeded by its name, so a bank does not change when another sound does.
std::vector<int8_t> samples_of(const bank_sample& s) {
    // A multiply-and-xor hash of the name's bytes, so the dither depends only on the name.
    uint32_t seed = 2166136261u;
    for (char c : s.name) seed = (seed ^ static_cast<uint8_t>(c)) * 16777619u;
    return to_int8(s.sound, seed);
}

// Writes a bank and checks it fits its share of the sample memory.
void write_bank(const mkdata_context& ctx, const std::string& file, const std::vector<bank_sample>& samples, int32_t share) {
    byte_writer w;
    int64_t pool = 0;
    for (const bank_sample& s : samples) {
        std::vector<int8_t> data = samples_of(s);
        const auto length = static_cast<int32_t>(data.size());
        // A loop start equal to the length means the sample does not loop.
        const int32_t loop_start = s.looped ? 0 : length;
        // Packed samples are written as SPL2, the others as SMPL.
        if (s.packed) sfx_write_spl2(w, s.name, loop_start, data);
        else sfx_write_smpl(w, s.name, loop_start, data);
        // Each sample costs its 8-bit length plus a fixed overhead in the sample pool.
        pool += length + SFX_SAMPLE_OVERHEAD;
    }
    // The check runs before anything is written, so a bank that is too big leaves no file.
    if (pool > share)
        throw std::runtime_error("sound bank " + file + " needs " + std::to_string(pool) + " bytes of sample memory, its share is " +
                                 std::to_string(share));
    write_data_file(ctx, "sfx/" + file, w.bytes);
}

// The sound's level in the bank, peak of 1.
bank_sample sample(const std::string& name, int rate, wave s, float peak, bool looped = false, bool packed = false) {
    // A one-shot ends where it falls 40 dB below its peak: what lies beyond would be only the
    // hiss of eight bits, under the engine anyway.
    if (!looped) trim_tail(s, rate, peak_of(s) * 0.01f);
    // `peak` sets the sample's level in the bank, after the quiet tail is gone.
    normalize(s, peak);
    return {name, rate, std::move(s), looped, packed};
}

}  // namespace

void generate_sound_banks(const mkdata_context& ctx) {
    // One generator is shared by every sound below in list order, cues then tones. Adding,
    // removing or moving a sound changes every later sound, though not the dither, which is seeded
    // by name.
    sound_rng rng(19960615);
    // The rates are 8000, 11000 or 16000 Hz. Only 4_2_17b, fae and b61 are packed.
    std::vector<bank_sample> cues = {
        sample("4_2_02", 11000, gear_cycle(rng), 0.8f),
        sample("4_2_04", 8000, canopy_seal(rng), 0.7f),
        sample("4_2_05", 8000, ejection(rng), 0.95f),
        sample("4_2_06", 8000, touchdown(rng), 0.85f),
        sample("4_2_07", 11000, crash(rng), 0.97f),
        sample("minor", 11000, ground_bump(rng), 0.8f),
        sample("4_2_09", 11000, beeps(11000, {0.0, 0.09, 0.18}, 0.06, 1850, 0.6f), 0.6f),
        sample("4_2_10", 11000, launch_warning(), 0.7f),
        sample("4_2_11", 8000, chime(8000, {{0.0, 880.0}, {0.14, 1320.0}}), 0.55f),
        sample("4_2_12", 11000, release_clunk(11000, rng), 0.85f),
        sample("4_2_12d", 11000, missile_away(rng, false), 0.9f),
        sample("4_2_12e", 11000, missile_away(rng, true), 0.9f),
        sample("4_2_13", 11000, jettison(11000, rng, 1), 0.85f),
        sample("4_2_13_1", 8000, jettison(8000, rng, 5), 0.85f),
        sample("4_2_14", 8000, explosion(8000, {2.8, 1.0, 90, 3500, 200, 0.5, 0.9, 0.9}, rng), 0.97f),
        sample("4_2_15", 11000, hits_on_airframe(rng), 0.85f),
        sample("4_2_16", 11000, countermeasure(rng), 0.7f),
        sample("beep", 11000, beeps(11000, {0.0}, 0.11, 1175, 0.5f), 0.45f),
        sample("4_2_17a", 16000, explosion(16000, {2.2, 0.8, 110, 4500, 220, 0.35, 0.6, 0.7}, rng), 0.95f),
        sample("4_2_17b", 16000, explosion(16000, {3.2, 0.7, 65, 3000, 150, 0.55, 0.9, 1.1}, rng), 0.97f, false, true),
        sample("cluster", 11000, cluster_ripple(rng), 0.95f),
        sample("fae", 11000, fuel_air(rng), 0.97f, false, true),
        sample("b61", 11000, nuclear(rng), 0.97f, false, true),
        sample("sa9", 11000, sam_hit(rng), 0.95f),
    };
    write_bank(ctx, "cues.sfx", cues, SND_POOL_CUES);

    // Most tones loop. The short warning-receiver bursts and the afterburner thump are one-shots.
    std::vector<bank_sample> tones = {
        sample("4_3_02b", 11000, engine_tone(rng), 0.95f, true),
        sample("4_3_03", 11000, afterburner_thump(rng), 0.95f),
        sample("aim9lock", 11000, lock_tone(), 0.6f, true),
        sample("aim9on", 11000, seeker_growl(rng), 0.6f, true),
        sample("m60lped", 11000, gun_burr(rng), 0.85f, true),
        sample("4_3_1a", 11000, stall_horn(), 0.6f, true),
        sample("4_2_03", 11000, speed_brake_buffet(rng), 0.75f, true, true),
        sample("tws", 11000, rwr_burst(11000, 0.12, 31, 1400), 0.6f),
        sample("eceptt", 11000, rwr_loop(11000, 4400, 44, 1000), 0.55f, true),
        sample("weoldsig", 11000, rwr_warble(11000, 5500, 30, 1100, 1300, 1375), 0.55f, true),
        sample("jamold", 11000, jam_noise(11000, 0.8, rng, false), 0.5f, true),
        sample("enedop", 11000, rwr_burst(11000, 0.15, 14, 2200), 0.6f),
        sample("doppler", 11000, rwr_loop(11000, 4400, 11, 2400, 0.6), 0.5f, true),
        sample("wenewsig", 11000, rwr_warble(11000, 5500, 22, 1100, 1650, 1375 / 2), 0.55f, true),
        sample("jamnew", 11000, jam_noise(11000, 0.8, rng, true), 0.5f, true),
        sample("lssearch", 11000, rwr_burst(11000, 0.22, 61, 700), 0.6f),
        sample("mrsearch", 11000, rwr_burst(11000, 0.18, 31, 1100), 0.6f),
        sample("srsearch", 11000, rwr_burst(11000, 0.16, 18, 1500), 0.6f),
        sample("aaa", 5000, rwr_loop(5000, 2500, 40, 600), 0.55f, true),
        sample("zsu23", 8000, rwr_loop(8000, 4000, 32, 900), 0.55f, true),
        sample("sa8track", 8000, rwr_loop(8000, 4000, 20, 1100), 0.55f, true),
        sample("sa9track", 8000, rwr_warble(8000, 4000, 25, 1250, 1350, 500), 0.55f, true),
        sample("mact", 11000, rwr_warble(11000, 2750, 11, 1500, 2000, 1375 / 2), 0.6f, true),
    };
    write_bank(ctx, "tones.sfx", tones, SND_POOL_TONES);

    std::vector<bank_sample> voices;
    // The spoken lines skip sample(): speak() has already trimmed and normalized them. They go in
    // unlooped and unpacked.
    for (const spoken_line& line : spoken_warnings(ctx)) voices.push_back({line.name, line.rate, line.sound, false, false});
    write_bank(ctx, "voices.sfx", voices, SND_POOL_VOICES);
    std::vector<bank_sample> mirel;
    // The end line gets its own bank and its own share of the sample memory.
    for (const spoken_line& line : spoken_end_line(ctx)) mirel.push_back({line.name, line.rate, line.sound, false, false});
    write_bank(ctx, "mirel.sfx", mirel, SND_POOL_MIREL);
}
