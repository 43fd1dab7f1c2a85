// The sound library: four voices mixed in software, sample memory, SDL audio out or memory.
#include "platform/internal.h"
#include "platform/platform.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

using namespace plat_internal;

namespace {

constexpr int TIMER_HZ_DEFAULT = 100;
// Volume changes, starts and stops glide over this many samples, so that a sound cut in the
// middle of its wave does not click.
constexpr int RAMP_SAMPLES = 32;
constexpr int32_t GAIN_FULL = PLAT_AUDIO_VOLUME_MAX << 6;   // 4096
constexpr int32_t GAIN_STEP = GAIN_FULL / RAMP_SAMPLES;
// A full-scale sample at full volume reaches three quarters of the output's range: one voice
// alone is loud and clear, several together saturate rather than wrap.
constexpr int32_t VOICE_GAIN = 3;
constexpr int FRACTION_BITS = 16;
constexpr int MIX_CHUNK = 512;
constexpr int CAPTURE_HEADER_SIZE = 44;
// Silent for this many ticks, the timer and the device rest: the device has played out the
// last sound's tail by then, and a short gap (between two bursts of the gun) keeps them awake.
constexpr int REST_AFTER_SILENT_TICKS = 100;
// A device that would not open again after a rest is tried anew this long after, while sounds
// want it: soon enough that the game is heard again once the device is back, seldom enough that
// the tries (each probes the drivers on the main thread) cost a flight nothing noticeable.
constexpr int REOPEN_AFTER_TICKS = 200;
constexpr const char* NO_DEVICE_TEXT = "torvane: no sound device: the game runs silent";

struct voice_state {
    const plat_sample_record* sample = nullptr;   // nullptr: silent
    int64_t position = 0;                         // in 1/65536 of a sample
    int64_t step = 0;
    int32_t gain = 0;                             // 0 to GAIN_FULL
    int32_t target = 0;
    bool fading = false;                          // ends when its gain reaches 0
};

// A voice plays its sample; the voice it replaced fades out beside it for a few samples.
struct voice_pair {
    voice_state main;
    voice_state fading;
    int32_t period = 0;
};

std::recursive_mutex g_lock;
int g_rate_index = 2;
int g_buffers_per_second = 35;
int g_voice_count = PLAT_AUDIO_VOICES;
bool g_open = false;
bool g_memory = true;
bool g_heard = false;            // a device opened, or the memory stands for one
// SDL's calls on the device are the main thread's (the open and the close, audio_pump, and a
// sound's wake of a resting device); the fields are under g_lock.
SDL_AudioDeviceID g_device = 0;
std::thread::id g_main_thread;   // the thread that opened the mixer
bool g_device_resting = false;   // none open but one wanted: closed for the silence, or would not open
int64_t g_rest_tick = 0;         // when it closed
int64_t g_next_try_tick = 0;     // a device that would not open is tried again from this tick
// Set when audio_pump has a device to close or to open.
std::atomic<bool> g_device_call_due{false};
int g_silent_ticks = 0;
bool g_said_no_device = false;
std::array<voice_pair, PLAT_AUDIO_VOICES> g_voices;
// The voice of each logical channel, -1 while unbound.
std::array<int, PLAT_AUDIO_CHANNELS> g_channel_voice = [] {
    std::array<int, PLAT_AUDIO_CHANNELS> unbound{};
    unbound.fill(-1);
    return unbound;
}();

uint8_t* g_pool = nullptr;
size_t g_pool_size = 0;
size_t g_pool_used = 0;
struct tag_use {
    char tag[4];
    size_t bytes;
};
std::array<tag_use, 8> g_tag_use{};
std::array<plat_sample_record*, PLAT_AUDIO_SAMPLES_MAX + 1> g_samples{};

void (*g_timer_routine)() = nullptr;
int g_timer_hz = TIMER_HZ_DEFAULT;
int64_t g_timer_base_tick = 0;
int64_t g_timer_calls = 0;
int64_t g_rendered = 0;   // samples rendered into memory since the open

constexpr int RECENT_MAX = 44000;
std::array<int16_t, RECENT_MAX> g_recent{};
int64_t g_recent_total = 0;

FILE* g_capture = nullptr;
int64_t g_capture_samples = 0;
int64_t g_capture_last_header = 0;
bool g_exit_registered = false;

int rate() { return PLAT_AUDIO_RATES[g_rate_index]; }

int64_t step_for(int32_t period) {
    int64_t p = std::clamp<int64_t>(period, 1, 65535);
    return (static_cast<int64_t>(PLAT_AUDIO_PERIOD_CLOCK) << FRACTION_BITS) / (p * rate());
}

bool sample_loops(const plat_sample_record* s) { return s->loop_start < s->length; }

// The sample between two stored ones, times 256.
int32_t interpolated(const int8_t* data, int64_t position) {
    const int64_t at = position >> FRACTION_BITS;
    const auto frac = static_cast<int32_t>(position & 0xFFFF);
    const int32_t s0 = data[at];
    const int32_t s1 = data[at + 1];
    return (s0 << 8) + (((s1 - s0) * frac) >> 8);
}

// Mixes n samples of one voice into acc; the voice falls silent at the end of an unlooped
// sample, and a fading voice when it has faded.
void mix_voice(voice_state& v, int32_t* acc, int n) {
    if (v.sample == nullptr) return;
    const int8_t* data = v.sample->data();
    const int64_t end = static_cast<int64_t>(v.sample->length) << FRACTION_BITS;
    const int64_t loop_span = static_cast<int64_t>(v.sample->length - v.sample->loop_start) << FRACTION_BITS;
    int i = 0;
    while (i < n) {
        if (v.position >= end) {
            if (!sample_loops(v.sample)) {
                v.sample = nullptr;
                return;
            }
            v.position -= loop_span * ((v.position - end) / loop_span + 1);
        }
        // The samples before the end: within them the data (and its tail) is always there.
        const int64_t left = (end - v.position + v.step - 1) / v.step;
        const int run = static_cast<int>(std::min<int64_t>(left, n - i));
        if (v.gain == v.target) {
            if (v.gain == 0 && v.fading) {
                v.sample = nullptr;
                return;
            }
            const int32_t gain = v.gain * VOICE_GAIN;
            for (int k = 0; k < run; ++k, v.position += v.step) acc[i + k] += (interpolated(data, v.position) * gain) >> 14;
        } else {
            for (int k = 0; k < run; ++k, v.position += v.step) {
                v.gain = v.gain < v.target ? std::min(v.gain + GAIN_STEP, v.target) : std::max(v.gain - GAIN_STEP, v.target);
                acc[i + k] += (interpolated(data, v.position) * v.gain * VOICE_GAIN) >> 14;
            }
        }
        i += run;
    }
}

void remember(const int16_t* out, int n) {
    for (int i = 0; i < n; ++i) g_recent[static_cast<size_t>((g_recent_total + i) % RECENT_MAX)] = out[i];
    g_recent_total += n;
}

void remember_silence(int64_t n) {
    const int64_t kept = std::min<int64_t>(n, RECENT_MAX);
    for (int64_t i = n - kept; i < n; ++i) g_recent[static_cast<size_t>((g_recent_total + i) % RECENT_MAX)] = 0;
    g_recent_total += n;
}

bool anything_sounds() {
    for (const voice_pair& v : g_voices)
        if (v.main.sample != nullptr || v.fading.sample != nullptr) return true;
    return false;
}

void write_u32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void capture_write_header() {
    if (g_capture == nullptr) return;
    uint8_t h[CAPTURE_HEADER_SIZE] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                      16, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                      2, 0, 16, 0, 'd', 'a', 't', 'a', 0, 0, 0, 0};
    const uint32_t data_bytes = static_cast<uint32_t>(std::min<int64_t>(g_capture_samples * 2, 0x7FFFFFF0));
    write_u32(h + 4, 36 + data_bytes);
    write_u32(h + 24, static_cast<uint32_t>(rate()));
    write_u32(h + 28, static_cast<uint32_t>(rate() * 2));
    write_u32(h + 40, data_bytes);
    long at = std::ftell(g_capture);
    std::fseek(g_capture, 0, SEEK_SET);
    std::fwrite(h, 1, sizeof h, g_capture);
    std::fseek(g_capture, at < CAPTURE_HEADER_SIZE ? CAPTURE_HEADER_SIZE : at, SEEK_SET);
    std::fflush(g_capture);
    g_capture_last_header = g_capture_samples;
}

void capture_append(const int16_t* out, int n) {
    if (g_capture == nullptr || n <= 0) return;
    uint8_t bytes[2 * MIX_CHUNK];
    for (int done = 0; done < n;) {
        int k = std::min(n - done, MIX_CHUNK);
        for (int i = 0; i < k; ++i) {
            auto v = static_cast<uint16_t>(out[done + i]);
            bytes[2 * i] = static_cast<uint8_t>(v & 0xFF);
            bytes[2 * i + 1] = static_cast<uint8_t>(v >> 8);
        }
        std::fwrite(bytes, 2, static_cast<size_t>(k), g_capture);
        done += k;
    }
    g_capture_samples += n;
    // The header is kept nearly current, so even a run that dies leaves a file that plays.
    if (g_capture_samples - g_capture_last_header >= rate()) capture_write_header();
}

void capture_silence(int64_t n) {
    int16_t zeros[MIX_CHUNK] = {};
    while (n > 0) {
        int k = static_cast<int>(std::min<int64_t>(n, MIX_CHUNK));
        capture_append(zeros, k);
        n -= k;
    }
}

void capture_open(int64_t mix_start) {
    const char* name = std::getenv("TORVANE_AUDIO_CAPTURE");
    if (name == nullptr || *name == '\0' || g_capture != nullptr) return;
    g_capture = std::fopen(name, "wb");
    if (g_capture == nullptr) {
        std::fprintf(stderr, "torvane: cannot write the audio capture %s\n", name);
        return;
    }
    g_capture_samples = 0;
    capture_write_header();
    // The file's first sample lies at tick 0, before the mixer opened. The silence runs to the
    // sample the mix starts from, not to a fresh read of the clock: on a busy machine the clock
    // can turn between two reads and every sound of the file would lie that much late.
    capture_silence(mix_start);
}

void capture_close() {
    if (g_capture == nullptr) return;
    capture_write_header();
    std::fclose(g_capture);
    g_capture = nullptr;
}

// The mix of n samples; the caller holds the lock.
void mix(int16_t* out, int n) {
    int32_t acc[MIX_CHUNK];
    for (int done = 0; done < n;) {
        int k = std::min(n - done, MIX_CHUNK);
        std::fill(acc, acc + k, 0);
        for (int v = 0; v < g_voice_count; ++v) {
            mix_voice(g_voices[static_cast<size_t>(v)].main, acc, k);
            mix_voice(g_voices[static_cast<size_t>(v)].fading, acc, k);
        }
        for (int i = 0; i < k; ++i) out[done + i] = static_cast<int16_t>(std::clamp(acc[i], -32768, 32767));
        done += k;
    }
}

// Rendering into memory: the mix runs up to the end of the current timer period.
void render_memory_until(int64_t target) {
    if (g_rendered >= target) return;
    if (!anything_sounds()) {
        // Silent voices mix to zeros: after a rest that may be hours of them, written at once.
        remember_silence(target - g_rendered);
        capture_silence(target - g_rendered);
        g_rendered = target;
        return;
    }
    int16_t out[MIX_CHUNK];
    while (g_rendered < target) {
        int k = static_cast<int>(std::min<int64_t>(target - g_rendered, MIX_CHUNK));
        mix(out, k);
        remember(out, k);
        capture_append(out, k);
        g_rendered += k;
    }
}

void device_callback(void*, Uint8* stream, int length) {
    auto* out = reinterpret_cast<int16_t*>(stream);
    const int n = length / 2;
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (g_memory || !g_open) {
        std::memset(stream, 0, static_cast<size_t>(length));
        return;
    }
    mix(out, n);
    capture_append(out, n);
}

void timer_routine() {
    if (g_timer_routine != nullptr) g_timer_routine();
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    ++g_timer_calls;
    if (!g_open || !g_memory) return;
    const int64_t per_call = rate() / g_timer_hz;
    // Virtual ticks arrive in a burst after the clock has moved on: count them. Real ticks can
    // be dropped after a stall: follow the clock.
    const int64_t tick = plat_virtual_clock() ? g_timer_base_tick + g_timer_calls : plat_ticks();
    render_memory_until((tick + 1) * per_call);
}

void say_no_device() {
    if (g_said_no_device) return;
    g_said_no_device = true;
    std::fprintf(stderr, "%s\n", NO_DEVICE_TEXT);
}

// SDL's default output for the mix with a hold on SDL's audio, or 0 and no hold. On the main
// thread, without g_lock. What the libraries say as they look for a device stays off the terminal
// at every open, not only the first.
SDL_AudioDeviceID open_sdl_device() {
    library_stderr_muted muted;
    if (!sdl_audio_start()) return 0;
    SDL_AudioSpec want{};
    want.freq = rate();
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = static_cast<Uint16>(std::clamp(rate() / std::max(g_buffers_per_second, 1), 64, 8192));
    want.callback = device_callback;
    // SDL converts to what the hardware wants, so the mix is always what it was asked to be.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device == 0) sdl_audio_stop();
    return device;
}

void close_sdl_device(SDL_AudioDeviceID device) {
    if (device == 0) return;
    SDL_CloseAudioDevice(device);
    sdl_audio_stop();
}

// Asked by the timer's thread after each tick, and answered at once: once nothing has sounded
// for a while the timer rests, and the main thread's next pump closes the device (closing waits
// for SDL's audio thread, and ticks made late for that wait would let every count fall behind).
bool rest_if_silent() {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (anything_sounds()) {
        g_silent_ticks = 0;
        return false;
    }
    if (++g_silent_ticks < REST_AFTER_SILENT_TICKS) return false;
    if (g_device != 0) g_device_call_due.store(true);
    return true;
}

// The device opens again for a sound, and the capture, which follows the device, is given the
// silence it did not play. A device that will not open leaves the mix to memory, where the
// sounds run their course unheard, and is tried again a while later.
void wake_device() {
    const SDL_AudioDeviceID device = open_sdl_device();
    {
        std::lock_guard<std::recursive_mutex> hold(g_lock);
        const int64_t now = plat_ticks();
        if (!g_memory) capture_silence((now - g_rest_tick) * rate() / 100);
        if (device != 0) {
            g_device = device;
            g_device_resting = false;
            g_memory = false;
        } else {
            if (!g_memory) {
                g_memory = true;
                g_rendered = now * rate() / 100;
            }
            g_next_try_tick = now + REOPEN_AFTER_TICKS;
            g_device_call_due.store(true);
            say_no_device();
        }
    }
    if (device != 0) SDL_PauseAudioDevice(device, 0);
}

void silence_all() {
    for (voice_pair& v : g_voices) v = voice_pair{};
}

void at_exit() { plat_audio_close(); }

}  // namespace

namespace plat_internal {

void audio_pump() {
    if (!g_device_call_due.load()) return;
    SDL_AudioDeviceID closing = 0;
    {
        std::lock_guard<std::recursive_mutex> hold(g_lock);
        g_device_call_due.store(false);
        if (!g_open) return;
        if (g_device != 0) {
            // A sound since the timer's rest keeps the device.
            if (g_silent_ticks < REST_AFTER_SILENT_TICKS || anything_sounds()) return;
            closing = g_device;
            g_device = 0;
            g_device_resting = true;
            g_rest_tick = plat_ticks();
        } else if (!g_device_resting || !anything_sounds()) {
            return;
        } else if (plat_ticks() < g_next_try_tick) {
            g_device_call_due.store(true);
            return;
        }
    }
    // Closing waits for the callback, which takes the lock: so it happens outside it.
    if (closing != 0)
        close_sdl_device(closing);
    else
        wake_device();
}

}  // namespace plat_internal

void plat_audio_setup(int rate_index, int buffers_per_second, int voices) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    if (g_open) return;
    g_rate_index = std::clamp(rate_index, 0, 4);
    g_buffers_per_second = std::clamp(buffers_per_second, 1, 1000);
    g_voice_count = std::clamp(voices, 1, PLAT_AUDIO_VOICES);
}

int plat_audio_rate() { return rate(); }

int plat_audio_open(int mask) {
    // Only the software mixer exists here; every other device of the mask fails.
    const int failed = mask & ~PLAT_AUDIO_DEVICE_MIX;
    if ((mask & PLAT_AUDIO_DEVICE_MIX) == 0) return mask;
    if (g_open) return failed;
    // Headless the mix goes to memory whatever the device: none is opened, so SDL stays unloaded.
    const SDL_AudioDeviceID device = plat_headless() ? 0 : open_sdl_device();
    {
        std::lock_guard<std::recursive_mutex> hold(g_lock);
        g_device = device;
        g_device_resting = false;
        g_device_call_due.store(false);
        g_main_thread = std::this_thread::get_id();
        g_silent_ticks = 0;
        if (device == 0 && !plat_headless()) say_no_device();
        silence_all();
        g_channel_voice.fill(-1);
        g_memory = g_device == 0 || plat_headless() || plat_virtual_clock();
        const int64_t now = plat_ticks();
        g_rendered = now * rate() / 100;
        g_timer_base_tick = now;
        g_timer_calls = 0;
        g_open = true;
        capture_open(g_rendered);
        g_heard = device != 0 || plat_headless() || g_capture != nullptr;
    }
    if (device != 0) SDL_PauseAudioDevice(device, 0);
    if (!g_exit_registered) {
        g_exit_registered = true;
        std::atexit(at_exit);
    }
    return failed;
}

void plat_audio_close() {
    SDL_AudioDeviceID device = 0;
    {
        std::lock_guard<std::recursive_mutex> hold(g_lock);
        if (!g_open) return;
        g_open = false;
        silence_all();
        capture_close();
        device = g_device;
        g_device = 0;
        g_device_resting = false;
        g_device_call_due.store(false);
    }
    // Closing waits for the callback, which takes the lock: so it happens outside it.
    close_sdl_device(device);
}

bool plat_audio_is_open() { return g_open; }
bool plat_audio_renders_to_memory() { return g_open && g_memory; }
bool plat_audio_heard() { return g_open && g_heard; }

void plat_audio_bind(int channel, int device, int voice) {
    if (channel < 0 || channel >= PLAT_AUDIO_CHANNELS) return;
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    g_channel_voice[static_cast<size_t>(channel)] =
        (device == PLAT_AUDIO_DEVICE_MIX && voice >= 0 && voice < g_voice_count) ? voice : -1;
}

void plat_audio_timer_start(void (*routine)(), int hz) {
    plat_timer_stop();
    {
        std::lock_guard<std::recursive_mutex> hold(g_lock);
        g_timer_routine = routine;
        g_timer_hz = hz > 0 ? hz : TIMER_HZ_DEFAULT;
        g_timer_base_tick = plat_ticks();
        g_timer_calls = 0;
        g_silent_ticks = 0;
    }
    timer_start(timer_routine, g_timer_hz, rest_if_silent);
}

void plat_audio_timer_stop() {
    plat_timer_stop();
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    g_timer_routine = nullptr;
}

void plat_audio_play(int channel, int sample, int volume, int period) {
    if (channel < 0 || channel >= PLAT_AUDIO_CHANNELS) return;
    // A mix into memory that rested stands where it stopped: it is brought to now first, so the
    // sound starts now and not back then.
    plat_timer_catch_up();
    std::unique_lock<std::recursive_mutex> hold(g_lock);
    int v = g_channel_voice[static_cast<size_t>(channel)];
    if (v < 0) return;
    voice_pair& pair = g_voices[static_cast<size_t>(v)];
    if (pair.main.sample != nullptr && pair.main.gain > 0) {
        pair.fading = pair.main;
        pair.fading.target = 0;
        pair.fading.fading = true;
    }
    pair.main = voice_state{};
    pair.period = period;
    const plat_sample_record* s = plat_audio_sample(sample);
    if (s == nullptr || period <= 0) return;
    pair.main.sample = s;
    pair.main.step = step_for(period);
    pair.main.target = std::clamp(volume, 0, PLAT_AUDIO_VOLUME_MAX) << 6;
    pair.main.gain = 0;
    g_silent_ticks = 0;
    if (g_device_resting) g_device_call_due.store(true);
    const bool may_wake_device = g_device_resting && std::this_thread::get_id() == g_main_thread;
    hold.unlock();
    timer_wake();
    // A resting device opens as the sound is asked for, not at the next event pump: a stretch
    // without one (a texture read as the ground first shows it, a flight's load) would hold the
    // sound back by its length.
    if (may_wake_device) audio_pump();
}

void plat_audio_set_period(int channel, int period) {
    if (channel < 0 || channel >= PLAT_AUDIO_CHANNELS) return;
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    int v = g_channel_voice[static_cast<size_t>(channel)];
    if (v < 0) return;
    voice_pair& pair = g_voices[static_cast<size_t>(v)];
    pair.period = period;
    if (period > 0) pair.main.step = step_for(period);
}

void plat_audio_set_volume(int channel, int volume) {
    if (channel < 0 || channel >= PLAT_AUDIO_CHANNELS) return;
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    int v = g_channel_voice[static_cast<size_t>(channel)];
    if (v < 0) return;
    g_voices[static_cast<size_t>(v)].main.target = std::clamp(volume, 0, PLAT_AUDIO_VOLUME_MAX) << 6;
}

int32_t plat_audio_play_time_ms(int sample, int period) {
    const plat_sample_record* s = plat_audio_sample(sample);
    if (s == nullptr) return 0;
    const int64_t p = std::clamp<int64_t>(period, 1, 65535);
    const int64_t ms = static_cast<int64_t>(s->length) * p * 1000 / PLAT_AUDIO_PERIOD_CLOCK;
    return static_cast<int32_t>(std::min<int64_t>(ms, INT32_MAX));
}

void plat_audio_lock() { g_lock.lock(); }
void plat_audio_unlock() { g_lock.unlock(); }

void plat_audio_set_pool(void* memory, size_t size) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    silence_all();
    g_samples.fill(nullptr);
    g_tag_use = {};
    g_pool = static_cast<uint8_t*>(memory);
    g_pool_size = memory != nullptr ? size : 0;
    g_pool_used = 0;
}

void* plat_audio_pool_take(size_t size, const char* tag) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    const size_t start = (g_pool_used + 7) & ~static_cast<size_t>(7);
    if (g_pool == nullptr || size == 0 || start > g_pool_size || size > g_pool_size - start) return nullptr;
    g_pool_used = start + size;
    for (tag_use& t : g_tag_use) {
        if (t.bytes == 0 || std::memcmp(t.tag, tag, 4) == 0) {
            std::memcpy(t.tag, tag, 4);
            t.bytes += size;
            break;
        }
    }
    return g_pool + start;
}

size_t plat_audio_pool_size() { return g_pool_size; }

size_t plat_audio_pool_used(const char* tag) {
    if (tag == nullptr) return g_pool_used;
    for (const tag_use& t : g_tag_use)
        if (t.bytes != 0 && std::memcmp(t.tag, tag, 4) == 0) return t.bytes;
    return 0;
}

void plat_audio_set_sample(int number, plat_sample_record* record) {
    if (number < 1 || number > PLAT_AUDIO_SAMPLES_MAX) return;
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    g_samples[static_cast<size_t>(number)] = record;
}

const plat_sample_record* plat_audio_sample(int number) {
    if (number < 1 || number > PLAT_AUDIO_SAMPLES_MAX) return nullptr;
    return g_samples[static_cast<size_t>(number)];
}

void plat_audio_render(int16_t* out, int count) {
    if (out == nullptr || count <= 0) return;
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    mix(out, count);
}

int plat_audio_recent(int16_t* out, int count) {
    std::lock_guard<std::recursive_mutex> hold(g_lock);
    const int64_t have = std::min<int64_t>(g_recent_total, RECENT_MAX);
    const int n = static_cast<int>(std::min<int64_t>(count, have));
    for (int i = 0; i < n; ++i)
        out[i] = g_recent[static_cast<size_t>((g_recent_total - n + i) % RECENT_MAX)];
    return n;
}
