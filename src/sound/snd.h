// The sound layer: the 100 Hz tick and its counters, the device, effect slots and the cue player.
#pragma once

#include "platform/tick_count.h"
#include "sim/te.h"

#include <array>
#include <atomic>
#include <cstdint>

// Advanced by snd_tick, 100 times a second, from start-up to exit (frame_ticks too: sim/te.h).
// The timer rests while nothing sounds; each read brings the counts up to the clock first.
extern plat_tick_count sound_ticks;
extern plat_tick_count smoke_ticks;
extern plat_tick_count spare_ticks;
extern plat_tick_count effect_ticks;
// The time compression effect_ticks advances by: 1 until a flight publishes its own.
extern std::atomic<int32_t> snd_tick_compression;

extern int32_t sound_device;   // 0 none, 1 PC speaker, 2 GUS, 4 GUS MIX, 8 SB FM, 16 SB MIX

constexpr int EFFECT_SLOTS = 53;   // 0 is never used
constexpr int SND_CHANNELS = 4;

struct effect_slot {
    int16_t index;         // sample number, 0: the slot is free
    int16_t channel;       // 1 to 4 while playing, 0 waiting
    int16_t period;
    int16_t volume;        // 0 to 64
    int16_t retrig_pos;    // ms since the last restart
    int16_t retrig_time;   // restart interval in ms, 0 none
    int16_t time;          // ms played
    int16_t duration;      // ms, 0 until stopped
    int16_t priority;      // smaller numbers win a channel
};
static_assert(sizeof(effect_slot) == 18);

extern std::array<effect_slot, EFFECT_SLOTS> effect_slots;
extern std::array<int16_t, SND_CHANNELS> channel_owner_table;   // slot per channel, 0 free

// What the slots and the cue player ask of the sound library. Tests put recorders in.
struct snd_library_ops {
    void (*play)(int channel, int sample, int volume, int period);
    void (*set_period)(int channel, int period);
    void (*set_volume)(int channel, int volume);
    int32_t (*play_time_ms)(int sample, int period);
    void (*lock)();     // the library's "interrupts disabled"
    void (*unlock)();
};
extern snd_library_ops snd_library;
void snd_library_reset();

// Hands the exit report the sound device whose driver it names; snd_init does it first.
void snd_register_report_hooks();
int snd_init();
void snd_tick();
// Once a pass of the flight: takes the time compression the head-up display's record
// publishes for the tick, which must not read the record itself from the timer.
void snd_follow_time_compression();
void snd_shutdown();
void snd_prepare_flight();

// The cue player, once a flight-loop pass; does nothing without a device.
void snd_play_cockpit_cues();
void snd_suspend_cues();
void snd_resume_cues();
void snd_clear_cues();
void snd_play_end_voice();
// Forgets the cue player's state between passes (the start of a flight, tests).
void snd_reset_cue_player();

int32_t snd_period(int32_t hz);
void snd_effect_start(int slot, int priority, int sample, int period, int volume, int retrig_time, int duration);
void snd_effect_set_sound(int slot, int period, int volume);
void snd_effect_retrigger(int slot);
void snd_effect_stop(int slot);
int snd_find_channel(int priority);
void snd_effects_update();
// Stops every effect: when the flight is over its tones must not sound on over what follows.
void snd_stop_effects();
// The scheduler's sound_ticks at its previous run.
extern int32_t snd_previous_ticks;
