// Effect slots and their scheduler: four output channels for the most important effects.
#include "sound/snd.h"

#include "platform/platform.h"

#include <algorithm>

// Indexed by slot number. Slot 0 is never used, because slot_number_valid accepts only 1 to
// EFFECT_SLOTS-1. A slot whose index is 0 is idle, and snd_effects_update skips it.
std::array<effect_slot, EFFECT_SLOTS> effect_slots{};
// Entry c-1 holds the slot number that owns the 1-based channel c, or 0 while the channel is free.
// The same index is the logical channel passed to snd_library.
std::array<int16_t, SND_CHANNELS> channel_owner_table{};
// The sound_ticks value seen by the last snd_effects_update. The sound layer sets this and
// sound_ticks back to 1 together, so elapsed time is counted from that point.
int32_t snd_previous_ticks = 1;

// The scheduler reaches the platform audio only through this table. snd_library_reset puts these
// same entries back.
snd_library_ops snd_library = {plat_audio_play,     plat_audio_set_period, plat_audio_set_volume,
                               plat_audio_play_time_ms, plat_audio_lock,      plat_audio_unlock};

namespace {

// Each sound tick counts as 10 ms, which matches the 100 Hz timer the sound layer starts.
constexpr int32_t TICK_MS = 10;

bool slot_number_valid(int slot) { return slot >= 1 && slot < EFFECT_SLOTS; }

// Every value stored in a slot goes through this clamp, so an out-of-range argument saturates and
// does not wrap. For example, 40000 becomes 32767.
int16_t saturate16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// The channel's owner lets go of it; the channel goes on with what it plays.
void release_channel(effect_slot& s) {
    // Channels are 1-based, so channel 1 clears entry 0. A channel number outside 1..SND_CHANNELS
    // touches no entry, but the slot still ends up with no channel.
    if (s.channel >= 1 && s.channel <= SND_CHANNELS) channel_owner_table[static_cast<size_t>(s.channel - 1)] = 0;
    s.channel = 0;
}

}  // namespace

void snd_library_reset() {
    snd_library = {plat_audio_play, plat_audio_set_period, plat_audio_set_volume, plat_audio_play_time_ms,
                   plat_audio_lock, plat_audio_unlock};
}

// Returns 0 for zero or negative frequencies, so the clock is never divided by zero.
int32_t snd_period(int32_t hz) { return hz > 0 ? PLAT_AUDIO_PERIOD_CLOCK / hz : 0; }

// Only fills an idle slot. Nothing is heard until the next snd_effects_update finds the slot a
// channel. A sample of 0 leaves the slot idle.
void snd_effect_start(int slot, int priority, int sample, int period, int volume, int retrig_time, int duration) {
    if (!slot_number_valid(slot)) return;
    effect_slot& s = effect_slots[static_cast<size_t>(slot)];
    // A running slot keeps its current effect; snd_effect_stop must come first to replace it.
    if (s.index != 0) return;
    s = {saturate16(sample), 0, saturate16(period), saturate16(volume), 0, saturate16(retrig_time),
         0, saturate16(duration), saturate16(priority)};
}

void snd_effect_set_sound(int slot, int period, int volume) {
    if (!slot_number_valid(slot)) return;
    effect_slot& s = effect_slots[static_cast<size_t>(slot)];
    // The comparison uses the values as passed, before saturation. Every channel the table lists
    // for this slot receives the new pair between lock and unlock.
    if (s.index == 0 || (s.period == period && s.volume == volume)) return;
    snd_library.lock();
    s.period = saturate16(period);
    s.volume = saturate16(volume);
    for (int c = 0; c < SND_CHANNELS; ++c) {
        if (channel_owner_table[static_cast<size_t>(c)] != slot) continue;
        snd_library.set_period(c, s.period);
        snd_library.set_volume(c, s.volume);
    }
    snd_library.unlock();
}

// Giving up the channel without silencing it lets the next update claim a channel again and play
// the sample from the start. That channel is often the same one, because snd_find_channel takes
// the first free channel.
void snd_effect_retrigger(int slot) {
    if (!slot_number_valid(slot)) return;
    effect_slot& s = effect_slots[static_cast<size_t>(slot)];
    if (s.index != 0 && s.channel != 0) release_channel(s);
}

void snd_effect_stop(int slot) {
    if (!slot_number_valid(slot)) return;
    effect_slot& s = effect_slots[static_cast<size_t>(slot)];
    // The index is cleared first, so the slot is idle even when it had no channel.
    s.index = 0;
    if (s.channel == 0) return;
    // Taken before release_channel, which sets s.channel to 0.
    int logical = s.channel - 1;
    release_channel(s);
    // The channel that was let go is told to play sample 0 at volume 0 and period 0.
    snd_library.play(logical, 0, 0, 0);
}

// Returns a 1-based channel, or 0 when none can be had. The first free channel wins. Otherwise the
// first channel whose owner has a larger priority number is taken away from it. For example, a
// request at priority 2 takes a channel held at priority 3 but not one held at 1 or 2. Equal
// priorities never evict each other.
int snd_find_channel(int priority) {
    for (int c = 1; c <= SND_CHANNELS; ++c)
        if (channel_owner_table[static_cast<size_t>(c - 1)] == 0) return c;
    for (int c = 1; c <= SND_CHANNELS; ++c) {
        // Every entry is nonzero here, because the first loop found no free channel.
        effect_slot& owner = effect_slots[static_cast<size_t>(channel_owner_table[static_cast<size_t>(c - 1)])];
        if (owner.priority > priority) {
            // The loser keeps its slot and waits for a channel to come free.
            owner.channel = 0;
            channel_owner_table[static_cast<size_t>(c - 1)] = 0;
            return c;
        }
    }
    return 0;
}

void snd_effects_update() {
    snd_library.lock();
    const int32_t now = sound_ticks.load(std::memory_order_relaxed);
    // The tick count is read and stored under the lock. The difference is widened to 64 bits
    // before it is scaled.
    const int64_t ticks = static_cast<int64_t>(now) - snd_previous_ticks;
    snd_previous_ticks = now;
    snd_library.unlock();
    // Ticks become milliseconds. For example, 3 ticks give 30 ms. A negative difference, after the
    // ticks were set back to 1, gives 0. The result is capped at 32767.
    const int32_t elapsed = static_cast<int32_t>(std::clamp<int64_t>(ticks * TICK_MS, 0, INT16_MAX));
    for (int i = 1; i < EFFECT_SLOTS; ++i) {
        effect_slot& s = effect_slots[static_cast<size_t>(i)];
        if (s.index == 0) continue;
        // A duration of 0 means the effect runs until it is stopped. The time is checked before it
        // is added to, so with a duration of 25 and 10 ms updates the time goes 10, 20, 30 and the
        // slot stops on the fourth update.
        if (s.duration != 0) {
            if (s.time >= s.duration) {
                snd_effect_stop(i);
                continue;
            }
            s.time = saturate16(static_cast<int32_t>(s.time) + elapsed);
        }
        // The position carries its remainder over. With a retrig_time of 25, a position of 20 plus
        // 10 ms retriggers and leaves 5. The released channel is claimed again in the block below
        // during this same update.
        if (s.retrig_time > 0) {
            int32_t pos = s.retrig_pos + elapsed;
            if (pos >= s.retrig_time) snd_effect_retrigger(i);
            s.retrig_pos = static_cast<int16_t>(pos % s.retrig_time);
        }
        // Reached by new, retriggered and evicted slots alike. A slot that finds no channel tries
        // again on every update.
        if (s.channel == 0) {
            int c = snd_find_channel(s.priority);
            if (c == 0) continue;
            s.channel = static_cast<int16_t>(c);
            channel_owner_table[static_cast<size_t>(c - 1)] = static_cast<int16_t>(i);
            snd_library.play(c - 1, s.index, s.volume, s.period);
        }
    }
}

void snd_stop_effects() {
    for (int i = 1; i < EFFECT_SLOTS; ++i) snd_effect_stop(i);
}
