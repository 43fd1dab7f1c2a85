// The audio cue record the simulation writes and the sound layer plays, and the sound codes the
// modules post to audio output (sound/ao.h), which owns them.
#pragma once

#include <cstddef>
#include <cstdint>

// Saved raw in the mission save; the sound layer clears and saves its two runs as blocks of
// bytes, so every offset below is part of the contract.
struct audio_cue_record {
    uint8_t sound_on;
    // The one-shot run: bytes 1 to 28.
    uint8_t cue_20;
    uint8_t cue_22;
    uint8_t cue_24;
    uint8_t cue_26;
    uint8_t cue_28;
    uint8_t cue_30;
    uint8_t cue_32;
    uint8_t cue_34;
    uint8_t cue_40;
    uint8_t cue_44;
    uint8_t cue_46;
    uint8_t cue_50;
    uint8_t cue_52;
    uint8_t cue_54;
    uint8_t cue_12;
    uint8_t cue_56;
    uint8_t cue_58;
    uint8_t pad_18[2];
    int32_t weapon_sound;     // 200 to 211, 300 to 302; 0 none
    uint8_t beep;
    uint8_t warning;          // 1 caution, 2 pull up, 3 speed low, 4 bingo, 5 gear up, 6 beacon
    uint8_t pad_26[3];
    // The level run: bytes 29 to 48.
    uint8_t missile_tone;
    uint8_t missile_lock_tone;
    uint8_t pad_31;
    int32_t engine_percentage;   // 0 to 100
    int32_t engine_stage;        // 0 to 5
    uint8_t gun_firing;
    uint8_t stall;
    uint8_t speed_brake;
    uint8_t threat_tone_on;
    uint8_t threat_type;         // 2 to 11
    uint8_t threat_kind;         // 1 to 5
    uint8_t pad_46[6];
};
static_assert(sizeof(audio_cue_record) == 52);
static_assert(offsetof(audio_cue_record, cue_20) == 1);
static_assert(offsetof(audio_cue_record, missile_tone) == 29);

constexpr size_t AO_ONE_SHOT_RUN = 1;
constexpr size_t AO_ONE_SHOT_SIZE = 28;
constexpr size_t AO_LEVEL_RUN = 29;
constexpr size_t AO_LEVEL_SIZE = 20;
constexpr int STORE_MODEL_FLAGS = 15;

// The record and the store model flags that lie behind it: the module's save section.
struct ao_save_block {
    audio_cue_record cues;
    uint8_t store_model_flags[STORE_MODEL_FLAGS];
    uint8_t spare;
};
static_assert(sizeof(ao_save_block) == 68);

extern ao_save_block ao_block;
inline audio_cue_record& audio_cues = ao_block.cues;
// The word after the 68 bytes in the save; nothing reads it.
extern int32_t ao_spare_word;

// AO codes; a one-shot's clear code is its code plus 1.
constexpr uint32_t AO_MSG_WEAPON_SOUND = 10;
constexpr uint32_t AO_MSG_OWNSHIP_HIT = 12;
constexpr uint32_t AO_MSG_BEEP = 60;
constexpr uint32_t AO_MSG_WARNING = 62;
constexpr uint32_t AO_MSG_GUN_ON = 80;
constexpr uint32_t AO_MSG_GUN_OFF = 81;
constexpr uint32_t AO_MSG_THREAT_ON = 90;
constexpr uint32_t AO_MSG_THREAT_OFF = 91;
constexpr uint32_t AO_MSG_THREAT_TONE = 92;
constexpr uint32_t AO_MSG_SOUND_KEY = 100;
