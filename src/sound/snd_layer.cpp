// The sound layer: the timer tick that paces the simulation, effects and the Control Center.
#include "sound/snd.h"

#include "frame/error.h"
#include "frame/memstack.h"
#include "ownship/os_public.h"
#include "platform/platform.h"
#include "view/vo.h"

#include <cstdlib>

std::atomic<int32_t> frame_ticks{0};
std::atomic<int32_t> sound_ticks{0};
std::atomic<int32_t> smoke_ticks{0};
std::atomic<int32_t> spare_ticks{0};
std::atomic<int32_t> effect_ticks{0};
std::atomic<int32_t> snd_tick_compression{1};
int32_t sound_device = 0;

namespace {
bool g_shutdown_registered = false;
}

void snd_register_report_hooks() {
    error_set_report_hooks({[] { return sound_device; }});
}

int snd_init() {
    // The counters are touched from the timer: they stay where they are for its whole life.
    mem_lock(&frame_ticks, sizeof frame_ticks);
    mem_lock(&effect_ticks, sizeof effect_ticks);
    effect_ticks = 0;
    frame_ticks = 1;
    sound_ticks = 1;
    plat_timer_start(snd_tick, 100);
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
    const auto* hud = static_cast<const hud_record*>(display_pointer_table[DPT_HUD]);
    if (hud == nullptr) return;   // no flight has published one yet: effects run at 1
    // A factor below 1 would stop the effects' clock altogether.
    int32_t factor = hud->compression_factor < 1 ? 1 : hud->compression_factor;
    snd_tick_compression.store(factor, std::memory_order_relaxed);
}

void snd_shutdown() { plat_timer_stop(); }

// The device, the banks and the cue player arrive with the sound; until then the flight is silent.
void snd_prepare_flight() {
    sound_ticks = 1;
    frame_ticks = 1;
}
void snd_play_cockpit_cues() {}
void snd_suspend_cues() {}
void snd_resume_cues() {}
void snd_clear_cues() {}
void snd_play_end_voice() {}
