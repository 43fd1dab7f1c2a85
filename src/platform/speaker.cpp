// The PC speaker: one square-wave tone, played through its own small SDL audio device.
#include "platform/internal.h"
#include "platform/platform.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>

using namespace plat_internal;

namespace {

constexpr int SPEAKER_RATE = 22050;
constexpr int16_t SPEAKER_LEVEL = 2400;

std::atomic<int> g_frequency{0};
SDL_AudioDeviceID g_device = 0;
int g_drain_ms = 0;         // what the device holds queued: the tone's last stretch
bool g_failed = false;      // no device opened: later tones are not tried again
double g_phase = 0.0;

void fill(void*, Uint8* stream, int length) {
    auto* out = reinterpret_cast<int16_t*>(stream);
    const int samples = length / 2;
    const int hz = g_frequency.load(std::memory_order_relaxed);
    for (int i = 0; i < samples; ++i) {
        if (hz <= 0) {
            out[i] = 0;
            continue;
        }
        g_phase += static_cast<double>(hz) / SPEAKER_RATE;
        if (g_phase >= 1.0) g_phase -= 1.0;
        out[i] = g_phase < 0.5 ? SPEAKER_LEVEL : static_cast<int16_t>(-SPEAKER_LEVEL);
    }
}

void open_device() {
    library_stderr_muted muted;
    if (!sdl_audio_start()) {
        g_failed = true;
        return;
    }
    SDL_AudioSpec want{};
    want.freq = SPEAKER_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = fill;
    SDL_AudioSpec have{};
    g_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (g_device == 0) {
        sdl_audio_stop();
        g_failed = true;
        return;
    }
    // Two of its buffers: the one playing and the one queued behind it.
    g_drain_ms = 2 * have.samples * 1000 / std::max(have.freq, 1) + 1;
    SDL_PauseAudioDevice(g_device, 0);
}

// Silent, the speaker gives its device back (its thread would otherwise run for the rest of the
// program), once the tone's last stretch has played.
void close_device() {
    SDL_Delay(static_cast<Uint32>(g_drain_ms));
    SDL_CloseAudioDevice(g_device);
    sdl_audio_stop();
    g_device = 0;
}

}  // namespace

void plat_speaker_tone(int hz) {
    // Headless the tone is only recorded.
    if (hz > 0 && g_device == 0 && !g_failed && !plat_headless()) open_device();
    g_frequency.store(hz > 0 ? hz : 0, std::memory_order_relaxed);
    if (hz <= 0 && g_device != 0) close_device();
}

int plat_speaker_frequency() { return g_frequency.load(std::memory_order_relaxed); }
