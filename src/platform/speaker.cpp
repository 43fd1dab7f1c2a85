// The PC speaker: one square-wave tone, played through its own small SDL audio device.
#include "platform/platform.h"

#include <SDL.h>

#include <atomic>

namespace {

constexpr int SPEAKER_RATE = 22050;
constexpr int16_t SPEAKER_LEVEL = 2400;

std::atomic<int> g_frequency{0};
SDL_AudioDeviceID g_device = 0;
bool g_tried = false;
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
    g_tried = true;
    if (plat_headless()) return;   // headless, the tone is only recorded
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec want{};
    want.freq = SPEAKER_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = fill;
    g_device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (g_device != 0) SDL_PauseAudioDevice(g_device, 0);
}

}  // namespace

void plat_speaker_tone(int hz) {
    if (!g_tried && hz > 0) open_device();
    g_frequency.store(hz > 0 ? hz : 0, std::memory_order_relaxed);
}

int plat_speaker_frequency() { return g_frequency.load(std::memory_order_relaxed); }
