// The audio-output module: simulation messages become cue bytes, engine and tone levels.
#include "sound/ao.h"

#include "sim/msg.h"
#include "sim/os_public.h"
#include "sim/save.h"
#include "sim/te.h"
#include "sim/vo_records.h"

#include <algorithm>
#include <cstring>

// Turns simulation messages into the bytes of the shared cue record and, once a frame, copies
// engine, stall, speed-brake and missile-tone levels into it. A one-shot cue is set by its code
// and cleared by its code plus one, which the module posts to itself for the next frame, so each
// lasts a single frame. ao_block and ao_spare_word are saved and restored together as one section;
// ao_init resets them and turns sound on.
ao_save_block ao_block{};
int32_t ao_spare_word = 0;

namespace {

constexpr const char* AO_SECTION = "AUDIO_OUTPUT_SAVE";

// The cue bytes that live one frame: the code sets the byte, the code plus 1 clears it.
struct one_shot_entry {
    uint32_t code;
    uint8_t audio_cue_record::*cue;
};
// The message loop tests each entry's code and then its code plus one, in table order, so no
// entry's code may equal another entry's code plus one.
constexpr one_shot_entry ONE_SHOTS[] = {
    {12, &audio_cue_record::cue_12}, {20, &audio_cue_record::cue_20}, {22, &audio_cue_record::cue_22},
    {24, &audio_cue_record::cue_24}, {26, &audio_cue_record::cue_26}, {28, &audio_cue_record::cue_28},
    {30, &audio_cue_record::cue_30}, {32, &audio_cue_record::cue_32}, {34, &audio_cue_record::cue_34},
    {40, &audio_cue_record::cue_40}, {44, &audio_cue_record::cue_44}, {46, &audio_cue_record::cue_46},
    {50, &audio_cue_record::cue_50}, {52, &audio_cue_record::cue_52}, {54, &audio_cue_record::cue_54},
    {56, &audio_cue_record::cue_56}, {58, &audio_cue_record::cue_58}, {60, &audio_cue_record::beep},
};

uint8_t payload_byte(const void* payload, int at) {
    // A null payload reads as 0, which clears a warning and turns a threat tone off.
    return payload != nullptr ? static_cast<const uint8_t*>(payload)[at] : 0;
}

// Queues the clearing message (code plus one) to this module for the next frame, with no payload.
void set_one_shot(uint32_t code) { msg_post(MODULE_AO, code + 1, MSG_NEXT_FRAME, nullptr, 0); }

}  // namespace

void ao_init() {
    ao_block = {};
    audio_cues.sound_on = 1;
    ao_spare_word = 0;
}

void ao_update() {
    audio_cue_record& r = audio_cues;
    r.speed_brake = os_public.os_speed_brake_out;
    r.stall = os_public.os_stall_warning;
    // Engine values are copied only while the instrument record exists; without it the previous
    // percentage and stage stay in the record.
    if (const auto* ins = display_pointer_table.instrument) {
        r.engine_percentage = std::clamp(ins->engine_percent, 0, 100);
        r.engine_stage = std::clamp(ins->afterburner_stage, 0, 5);
    }
    // The two tones exclude each other: 1 sounds the missile tone, 2 the lock tone, any other
    // value neither.
    r.missile_tone = os_public.os_missile_tone == 1;
    r.missile_lock_tone = os_public.os_missile_tone == 2;
}

void ao_handle_message(uint32_t code, const void* payload) {
    audio_cue_record& r = audio_cues;
    // Runs before the switch, so a table code or its successor is handled here even if a case
    // label has the same value.
    for (const one_shot_entry& e : ONE_SHOTS) {
        if (code == e.code) {
            r.*e.cue = 1;
            set_one_shot(code);
            return;
        }
        if (code == e.code + 1) {
            r.*e.cue = 0;
            return;
        }
    }
    switch (code) {
    case AO_MSG_WEAPON_SOUND: {
        int32_t sound = 0;
        // memcpy takes the 32-bit value without assuming the payload is aligned; a null payload
        // leaves the sound at 0.
        if (payload != nullptr) std::memcpy(&sound, payload, sizeof sound);
        r.weapon_sound = sound;
        set_one_shot(code);
        break;
    }
    case AO_MSG_WEAPON_SOUND + 1: r.weapon_sound = 0; break;
    case AO_MSG_WARNING:
        r.warning = payload_byte(payload, 0);
        set_one_shot(code);
        break;
    case AO_MSG_WARNING + 1: r.warning = 0; break;
    case AO_MSG_GUN_ON: r.gun_firing = 1; break;
    case AO_MSG_GUN_OFF: r.gun_firing = 0; break;
    // 42 and 43 fall between table codes 40 and 44, so the loop passes them through and they act
    // as extra threat on and off codes.
    case 42:
    case AO_MSG_THREAT_ON: r.threat_tone_on = 1; break;
    case 43:
    case AO_MSG_THREAT_OFF: r.threat_tone_on = 0; break;
    case AO_MSG_THREAT_TONE:
        r.threat_kind = payload_byte(payload, 0);
        r.threat_type = payload_byte(payload, 1);
        // A kind of 0 turns the threat tone off even though the message carried a type.
        r.threat_tone_on = r.threat_kind != 0;
        break;
    // Each sound-key message flips the setting, so two presses restore it.
    case AO_MSG_SOUND_KEY: r.sound_on = !r.sound_on; break;
    default: break;
    }
}

// The block and the spare word are written in this order; ao_restore reads them back with the same
// order and sizes.
void ao_save() { save_write_section("AO", AO_SECTION, {{&ao_block, sizeof ao_block}, {&ao_spare_word, sizeof ao_spare_word}}); }

// Every value of the record is looked up by the sound layer, never used as an index, so the
// bytes are taken as they stand.
void ao_restore() { save_read_section("AO", AO_SECTION, {{&ao_block, sizeof ao_block}, {&ao_spare_word, sizeof ao_spare_word}}); }
