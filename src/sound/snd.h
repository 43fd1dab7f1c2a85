// The sound layer: the 100 Hz tick and its counters, the device, the cue player.
#pragma once

#include <atomic>
#include <cstdint>

// Advanced by snd_tick, 100 times a second, from start-up to exit.
extern std::atomic<int32_t> frame_ticks;
extern std::atomic<int32_t> sound_ticks;
extern std::atomic<int32_t> smoke_ticks;
extern std::atomic<int32_t> spare_ticks;
extern std::atomic<int32_t> effect_ticks;
// The time compression effect_ticks advances by: 1 until a flight publishes its own.
extern std::atomic<int32_t> snd_tick_compression;

extern int32_t sound_device;   // 0 none, 1 PC speaker, 2 GUS, 4 GUS MIX, 8 SB FM, 16 SB MIX

// Hands the exit report the sound device whose driver it names.
void snd_register_report_hooks();
int snd_init();
void snd_tick();
// Once a pass of the flight: takes the time compression the head-up display's record
// publishes for the tick, which must not read the record itself from the timer.
void snd_follow_time_compression();
void snd_shutdown();
void snd_prepare_flight();
void snd_play_cockpit_cues();
void snd_suspend_cues();
void snd_resume_cues();
void snd_clear_cues();
void snd_play_end_voice();
