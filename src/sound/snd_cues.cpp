// The cue player: the audio cue record becomes one-shots, engine, level and threat tones.
#include "sound/ao.h"
#include "sound/sfx.h"
#include "sound/snd.h"

#include "frame/settings.h"
#include "sim/os_public.h"
#include "sim/vo_records.h"

#include <algorithm>
#include <cstring>

namespace {

// Turns the audio cue record into sound once per flight-loop pass: one-shots, the engine and stage
// tones, level tones and a threat tone, each in a fixed effect slot with a fixed priority.
// snd_play_cockpit_cues works out the cue and tone volumes, runs the four players in order and
// then snd_effects_update. One-shots stop and restart their slot, while tones started in a busy
// slot keep playing. Suspend and resume save and zero the record's level bytes; g_active tracks
// whether sound was on at the previous pass.
constexpr int SLOT_ENGINE = 2;
constexpr int SLOT_ENGINE_STAGE = 3;
constexpr int SLOT_WARNING_FIRST = 35;
constexpr int SLOT_WARNING_LAST = 40;
constexpr int SLOT_THREAT_FIRST = 45;
constexpr int SLOT_THREAT_LAST = 49;
constexpr int SLOT_END_VOICE = 52;
constexpr int PRIORITY_ENGINE = 48;
constexpr int PRIORITY_ENGINE_STAGE = 13;
constexpr int PRIORITY_END_VOICE = 47;
constexpr int32_t TONE_HZ = 11000;
constexpr int32_t END_VOICE_HZ = 11025;
constexpr int32_t STAGE_PERCENT = 12;   // the engine tone rises this much with each stage

// A sample by name, the rate it plays at in Hz, its effect slot and its priority (smaller wins a
// channel).
struct cue_sound {
    const char* sample;
    int32_t hz;
    int slot;
    int priority;
};

struct one_shot_cue {
    uint8_t audio_cue_record::*cue;
    cue_sound sound;
};
// Cues 20 and 24 have no sound; 50 and 54 choose theirs by station, below.
constexpr one_shot_cue ONE_SHOT_CUES[] = {
    {&audio_cue_record::cue_22, {"4_2_02", 11000, 4, 41}},  {&audio_cue_record::cue_26, {"4_2_04", 8000, 6, 44}},
    {&audio_cue_record::cue_28, {"4_2_05", 8000, 7, 1}},    {&audio_cue_record::cue_30, {"4_2_06", 8000, 8, 45}},
    {&audio_cue_record::cue_32, {"4_2_07", 11000, 9, 0}},   {&audio_cue_record::cue_34, {"minor", 11000, 10, 46}},
    {&audio_cue_record::cue_40, {"4_2_09", 11000, 11, 20}}, {&audio_cue_record::cue_44, {"4_2_10", 11000, 12, 19}},
    {&audio_cue_record::cue_46, {"4_2_11", 8000, 13, 21}},  {&audio_cue_record::cue_52, {"4_2_12", 11000, 14, 23}},
    {&audio_cue_record::cue_12, {"4_2_14", 8000, 17, 2}},   {&audio_cue_record::cue_56, {"4_2_15", 11000, 18, 3}},
    {&audio_cue_record::cue_58, {"4_2_16", 11000, 19, 40}}, {&audio_cue_record::beep, {"beep", 11000, 51, 50}},
};

struct valued_cue {
    int32_t value;
    cue_sound sound;
};
// Matched against weapon_sound; entries that share a sample play it at different rates, each in
// its own slot.
constexpr valued_cue WEAPON_CUES[] = {
    {200, {"4_2_17a", 22000, 20, 24}}, {201, {"4_2_17a", 16000, 21, 25}}, {202, {"4_2_17a", 13000, 22, 26}},
    {203, {"4_2_17a", 19000, 23, 27}}, {204, {"4_2_17b", 22000, 24, 28}}, {205, {"4_2_17b", 16000, 25, 29}},
    {206, {"4_2_17b", 15000, 26, 30}}, {207, {"4_2_17b", 12000, 27, 31}}, {208, {"4_2_17b", 10000, 28, 32}},
    {209, {"cluster", 11000, 29, 33}}, {210, {"fae", 11000, 30, 34}},     {211, {"b61", 11000, 31, 35}},
    {300, {"4_2_17a", 11000, 32, 36}}, {301, {"4_2_17b", 16000, 33, 37}}, {302, {"sa9", 11000, 34, 38}},
};
constexpr valued_cue WARNING_CUES[] = {
    {1, {"caution", 11000, 35, 4}}, {2, {"pullup", 11000, 36, 5}}, {3, {"speedlow", 16000, 37, 6}},
    {4, {"bingo", 11000, 38, 7}},   {5, {"gearup", 11000, 39, 8}}, {6, {"beacon", 11000, 40, 9}},
};

struct level_tone {
    uint8_t audio_cue_record::*level;
    const char* sample;
    int slot;
    int priority;
};
// Each byte of the record that is non-zero keeps its tone playing; zero stops it.
constexpr level_tone LEVEL_TONES[] = {
    {&audio_cue_record::missile_lock_tone, "aim9lock", 41, 12}, {&audio_cue_record::gun_firing, "m60lped", 42, 11},
    {&audio_cue_record::stall, "4_3_1a", 43, 10},               {&audio_cue_record::speed_brake, "4_2_03", 44, 42},
    {&audio_cue_record::missile_tone, "aim9on", 50, 49},
};

// The slot and priority of each threat kind 1 to 5.
constexpr std::array<int, 6> THREAT_SLOT = {0, 46, 47, 48, 49, 45};
// Indexed by kind; entry 0 is unused.
constexpr std::array<int, 6> THREAT_PRIORITY = {0, 15, 16, 17, 18, 14};

struct threat_tone {
    uint8_t type;
    uint8_t kind;
    const char* sample;
    int32_t hz;
    int32_t retrig_ms;
};
// Found by threat type and kind; retrig_ms restarts the tone at that interval, 0 lets it play
// without restarts.
constexpr threat_tone THREAT_TONES[] = {
    {2, 1, "tws", 11000, 2500},        {2, 2, "tws", 11000, 300},         {2, 3, "eceptt", 11000, 0},
    {2, 4, "weoldsig", 11000, 0},      {2, 5, "jamold", 11000, 0},        {3, 1, "enedop", 11000, 2000},
    {3, 2, "enedop", 11000, 300},      {3, 3, "doppler", 11000, 0},       {3, 4, "wenewsig", 11000, 0},
    {3, 5, "jamnew", 11000, 0},        {4, 1, "lssearch", 11000, 10000},  {4, 2, "lssearch", 11000, 10000},
    {4, 3, "lssearch", 11000, 10000},  {5, 1, "mrsearch", 9500, 6000},    {5, 2, "mrsearch", 9500, 6000},
    {5, 3, "mrsearch", 9500, 6000},    {6, 1, "srsearch", 11000, 3000},   {6, 2, "srsearch", 11000, 300},
    {6, 3, "aaa", 5000, 0},            {6, 4, "aaa", 5000, 0},            {7, 1, "lssearch", 11000, 6000},
    {7, 2, "lssearch", 11000, 300},    {7, 3, "zsu23", 8000, 0},          {7, 4, "mact", 11000, 0},
    {8, 1, "mrsearch", 11000, 4000},   {8, 2, "mrsearch", 11000, 300},    {8, 3, "sa8track", 8000, 0},
    {8, 4, "mact", 11000, 0},          {9, 1, "srsearch", 11000, 4000},   {9, 2, "srsearch", 11000, 300},
    {9, 3, "sa9track", 8000, 0},       {9, 4, "mact", 11000, 0},          {10, 1, "tws", 11000, 6000},
    {10, 2, "tws", 11000, 6000},       {10, 3, "tws", 11000, 6000},       {11, 1, "tws", 11000, 2500},
    {11, 2, "tws", 11000, 2500},       {11, 3, "tws", 11000, 2500},
};

// Slots that a tone plays in, started at the tone volume.
constexpr int TONE_SLOTS[] = {SLOT_ENGINE, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50};

// True once a pass has run with sound on; cleared when sound goes off, on suspend and on resume,
// so the next pass restarts silent tones.
bool g_active = false;
bool g_suspended = false;
// The engine stage at the previous pass, so a stage tone sounds only when the stage rises.
int32_t g_previous_stage = 0;
// Holds the level bytes while cues are suspended.
uint8_t g_level_copy[AO_LEVEL_SIZE] = {};

uint8_t* cue_bytes() { return reinterpret_cast<uint8_t*>(&audio_cues); }

// Durations from the library are cut to the slot's 16-bit field.
int16_t clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

void stop_slots(int first, int last) {
    for (int s = first; s <= last; ++s) snd_effect_stop(s);
}

void play_one_shot(const cue_sound& c, int volume) {
    const int sample = sfx_sample_number(c.sample);
    // A name not loaded gives a negative number and no sound.
    if (sample <= 0) return;
    const int32_t period = snd_period(c.hz);
    int16_t duration = clamp16(snd_library.play_time_ms(sample, period));
    // A duration of 0 would hold its channel for good: a one-shot always ends.
    if (duration == 0) duration = 1;
    // Stopping first makes a repeated cue start again from the beginning.
    snd_effect_stop(c.slot);
    snd_effect_start(c.slot, c.priority, sample, period, volume, 0, duration);
}

// Tones play until stopped; a busy slot is left playing.
void start_tone(int slot, int priority, const char* name, int32_t period, int volume, int32_t retrig_ms) {
    const int sample = sfx_sample_number(name);
    // Duration 0 makes the tone play until stopped.
    if (sample > 0) snd_effect_start(slot, priority, sample, period, volume, retrig_ms, 0);
}

// Cues 50 and 54 sound from the station they leave: the wingtip rails (0 and 8) or a pylon.
bool from_rail(int32_t stores_record::*station) {
    const auto* stores = display_pointer_table.stores;
    // Without a stores record the station reads -1, which counts as a pylon.
    const int32_t at = stores != nullptr ? stores->*station : -1;
    return at == 0 || at == 8;
}

void play_one_shots(int volume) {
    const audio_cue_record& r = audio_cues;
    for (const one_shot_cue& c : ONE_SHOT_CUES)
        if (r.*c.cue) play_one_shot(c.sound, volume);
    if (r.cue_50)
        play_one_shot({from_rail(&stores_record::selected_station) ? "4_2_12d" : "4_2_12e", 11000, 15, 22}, volume);
    if (r.cue_54)
        play_one_shot(from_rail(&stores_record::jettison_station) ? cue_sound{"4_2_13", 11000, 16, 39}
                                                                  : cue_sound{"4_2_13_1", 8000, 16, 39},
                      volume);
    // A weapon_sound of 0 or any value not listed plays nothing.
    for (const valued_cue& c : WEAPON_CUES)
        if (r.weapon_sound == c.value) play_one_shot(c.sound, volume);
    // With voice warnings off the warning slots are stopped every pass, but weapon cues above
    // still play.
    if (!settings_block.voice_warnings) {
        stop_slots(SLOT_WARNING_FIRST, SLOT_WARNING_LAST);
        return;
    }
    for (const valued_cue& c : WARNING_CUES)
        if (r.warning == c.value) play_one_shot(c.sound, volume);
}

void play_engine(int32_t stage, int32_t percent, int volume) {
    if (!settings_block.engine_sound) {
        snd_effect_stop(SLOT_ENGINE);
        return;
    }
    // The stage tone sounds only on a pass where the stage rose and is stopped on the next pass
    // where it did not.
    if (stage != 0) start_tone(SLOT_ENGINE_STAGE, PRIORITY_ENGINE_STAGE, "4_3_03", snd_period(TONE_HZ), volume, 0);
    else snd_effect_stop(SLOT_ENGINE_STAGE);
    // On a rising-stage pass the engine tone is stopped so the stage tone sounds alone; a
    // percentage of 0 or less silences it.
    if (stage != 0 || percent <= 0) {
        snd_effect_stop(SLOT_ENGINE);
        return;
    }
    // Rate runs from 5000 Hz at 0 percent to 11000 Hz at 100; 100 percent at stage 2 gives 124
    // percent and 12440 Hz.
    const int32_t period = snd_period(percent * 6000 / 100 + 5000);
    start_tone(SLOT_ENGINE, PRIORITY_ENGINE, "4_3_02b", period, volume, 0);
    // Follows start_tone so a tone already playing takes the new rate, at half the tone volume.
    snd_effect_set_sound(SLOT_ENGINE, period, volume / 2);
}

void play_level_tones(int volume) {
    for (const level_tone& t : LEVEL_TONES) {
        if (audio_cues.*t.level) start_tone(t.slot, t.priority, t.sample, snd_period(TONE_HZ), volume, 0);
        else snd_effect_stop(t.slot);
    }
}

void play_threat(int volume) {
    const audio_cue_record& r = audio_cues;
    // Threat off stops every threat slot, slots 45 to 49.
    if (!r.threat_tone_on) {
        stop_slots(SLOT_THREAT_FIRST, SLOT_THREAT_LAST);
        return;
    }
    const int kind = r.threat_kind;
    for (const threat_tone& t : THREAT_TONES) {
        // Only a matching entry indexes THREAT_SLOT, and every entry's kind is 1 to 5.
        if (t.type == r.threat_type && t.kind == kind) {
            start_tone(THREAT_SLOT[static_cast<size_t>(kind)], THREAT_PRIORITY[static_cast<size_t>(kind)], t.sample,
                       snd_period(t.hz), volume, t.retrig_ms);
            break;
        }
    }
    // Stops the other kinds' slots, so only one threat tone sounds; a kind of 0 stops all five.
    for (int k = 1; k <= 5; ++k)
        if (k != kind) snd_effect_stop(THREAT_SLOT[static_cast<size_t>(k)]);
}

}  // namespace

void snd_reset_cue_player() {
    g_active = false;
    g_suspended = false;
    g_previous_stage = 0;
}

void snd_play_cockpit_cues() {
    if (sound_device == 0) return;
    const audio_cue_record& r = audio_cues;
    const int32_t raw_stage = r.engine_stage;
    // The stage counts only on the pass where it rises; a steady or falling stage gives 0.
    int32_t stage = raw_stage > g_previous_stage ? raw_stage : 0;
    // Each afterburner stage raises the engine figure by 12: 80 percent at stage 3 gives 116.
    const int32_t percent = r.engine_percentage + STAGE_PERCENT * raw_stage;
    // Updated before sound-on is checked, so a stage change while sound is off is not replayed
    // later.
    g_previous_stage = raw_stage;
    int cue_volume = 0;
    int tone_volume = 0;
    if (r.sound_on) {
        const int32_t master = settings_block.master_volume;
        // With sound off both volumes stay 0 and the players still run, so tones keep their slots
        // silently.
        cue_volume = settings_block.cue_volume * master * 64 / 100;
        tone_volume = settings_block.tone_volume * master * 64 / 100;
        if (!g_active) {
            g_active = true;
            // On the pass sound comes on no stage tone sounds, and the engine tone plays at its
            // current rate.
            stage = 0;
            // Tones started while the sound was off play at volume 0: start them again at the
            // tone volume, or a threat would stay silent until it changed.
            for (int slot : TONE_SLOTS)
                if (effect_slots[static_cast<size_t>(slot)].index != 0 && effect_slots[static_cast<size_t>(slot)].volume == 0)
                    snd_effect_stop(slot);
        }
    } else if (g_active) {
        // One-shots and level tones are left to the players, which run at volume 0.
        stop_slots(SLOT_THREAT_FIRST, SLOT_THREAT_LAST);
        stop_slots(SLOT_WARNING_FIRST, SLOT_WARNING_LAST);
        snd_effect_stop(SLOT_ENGINE);
        g_active = false;
    }
    play_one_shots(cue_volume);
    play_engine(stage, percent, tone_volume);
    play_level_tones(tone_volume);
    play_threat(tone_volume);
    snd_effects_update();
}

void snd_suspend_cues() {
    if (g_suspended) return;
    // A second suspend returns at once, so the saved bytes are not replaced by zeros.
    std::memcpy(g_level_copy, cue_bytes() + AO_LEVEL_RUN, AO_LEVEL_SIZE);
    // Zeroed level bytes make the next pass stop those tones.
    std::memset(cue_bytes() + AO_LEVEL_RUN, 0, AO_LEVEL_SIZE);
    g_suspended = true;
    g_active = false;
}

void snd_resume_cues() {
    if (!g_suspended) return;
    // The next pass starts the restored tones again, with g_active false so silent ones are
    // restarted.
    std::memcpy(cue_bytes() + AO_LEVEL_RUN, g_level_copy, AO_LEVEL_SIZE);
    g_suspended = false;
    g_active = false;
}

// Clears every one-shot byte at once, so no cue set for this frame sounds.
void snd_clear_cues() { std::memset(cue_bytes() + AO_ONE_SHOT_RUN, 0, AO_ONE_SHOT_SIZE); }

void snd_play_end_voice() {
    const int sample = sfx_sample_number("mirel");
    if (sample <= 0) return;
    const int32_t period = snd_period(END_VOICE_HZ);
    snd_effect_stop(SLOT_END_VOICE);
    // Played at full volume 64, and the effects update runs here rather than waiting for the next
    // cue-player pass.
    snd_effect_start(SLOT_END_VOICE, PRIORITY_END_VOICE, sample, period, 64, 0,
                     clamp16(snd_library.play_time_ms(sample, period)));
    snd_effects_update();
}
