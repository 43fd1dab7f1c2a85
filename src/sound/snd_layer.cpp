// The sound layer: the device, the timer tick that paces the simulation and effects, the banks.
#include "sound/snd.h"

#include "frame/error.h"
#include "frame/memstack.h"
#include "platform/platform.h"
#include "sim/keyboard.h"
#include "sim/os_public.h"
#include "sim/vo_records.h"
#include "sound/sfx.h"

#include <cstdio>
#include <cstdlib>

plat_tick_count sound_ticks{0};
plat_tick_count smoke_ticks{0};
plat_tick_count spare_ticks{0};
plat_tick_count effect_ticks{0};
std::atomic<int32_t> snd_tick_compression{1};
int32_t sound_device = 0;

namespace {

constexpr int MIX_RATE_INDEX = 2;       // 16000 Hz
constexpr int BUFFERS_PER_SECOND = 35;
constexpr int TICK_HZ = 100;
constexpr int32_t DEVICE_SPEAKER = 1;

bool g_shutdown_registered = false;

bool open_device(int32_t device) {
    sound_device = device;
    if (plat_audio_open(device) == 0) return true;
    sound_device = 0;
    std::printf("Music Device Failed to Initalise\nWe Suggest You Quit at the GUI\n and install your sound card correctly!\n");
    std::fflush(stdout);
    wait_for_key();
    return false;
}

}  // namespace

void snd_register_report_hooks() {
    error_set_report_hooks({[] { return sound_device; }});
}

int snd_init() {
    snd_register_report_hooks();
    // The counters are touched from the timer: they stay where they are for its whole life.
    mem_lock(&frame_ticks, sizeof frame_ticks);
    mem_lock(&effect_ticks, sizeof effect_ticks);
    effect_ticks = 0;
    // Every device here is the software mixer, heard through SDL or rendered into memory.
    plat_audio_setup(MIX_RATE_INDEX, BUFFERS_PER_SECOND, SND_CHANNELS);
    if (!open_device(PLAT_AUDIO_DEVICE_MIX)) open_device(DEVICE_SPEAKER);
    // The mixer opens on any machine; a window run that found no device to play it through is a
    // machine without a sound card, its mix and its timer running on unheard.
    if (sound_device == PLAT_AUDIO_DEVICE_MIX && !plat_audio_heard()) sound_device = 0;
    for (int c = 0; c < SND_CHANNELS; ++c) plat_audio_bind(c, sound_device, c);
    frame_ticks = 1;
    sound_ticks = 1;
    snd_previous_ticks = 1;
    plat_audio_timer_start(snd_tick, TICK_HZ);
    if (!g_shutdown_registered) {
        g_shutdown_registered = true;
        std::atexit(snd_shutdown);
    }
    return sound_device != 0;
}

void snd_tick() {
    sound_ticks.fetch_add(1, std::memory_order_relaxed);
    frame_ticks.fetch_add(1, std::memory_order_relaxed);
    smoke_ticks.fetch_add(1, std::memory_order_relaxed);
    spare_ticks.fetch_add(1, std::memory_order_relaxed);
    effect_ticks.fetch_add(snd_tick_compression.load(std::memory_order_relaxed), std::memory_order_relaxed);
}

void snd_follow_time_compression() {
    const auto* hud = display_pointer_table.hud;
    if (hud == nullptr) return;   // no flight has published one yet: effects run at 1
    // A factor below 1 would stop the effects' clock altogether.
    int32_t factor = hud->compression_factor < 1 ? 1 : hud->compression_factor;
    snd_tick_compression.store(factor, std::memory_order_relaxed);
}

void snd_shutdown() {
    if (plat_audio_is_open()) plat_audio_close();
    plat_audio_timer_stop();
}

void snd_prepare_flight() {
    snd_load_banks();
    snd_reset_cue_player();
    sound_ticks = 1;
    snd_previous_ticks = 1;
    frame_ticks = 1;
}
