// The audio-output module through the real message queue: cue bytes for one frame, levels,
// the per-frame copies from the ownship, and the save section.
#include "frame/settings.h"
#include "sim/msg.h"
#include "sim/os_public.h"
#include "sim/save.h"
#include "sim/te.h"
#include "sound/ao.h"
#include "support.h"
#include "view/vo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// Raw bytes of a save block, so whole blocks, padding included, compare exactly.
std::string bytes_of(const ao_save_block& b) { return std::string(reinterpret_cast<const char*>(&b), sizeof b); }

// SetUp resets the module table, then the message queue, then the module; TearDown clears the
// instrument pointer that EachFrameCopiesTheOwnshipsLevels sets.
struct AudioOutput : sandbox_test {
    void SetUp() override {
        sandbox_test::SetUp();
        te_module_table_reset();
        msg_queue_init();
        ao_init();
    }
    void TearDown() override {
        display_pointer_table.instrument = nullptr;
        sandbox_test::TearDown();
    }
    // The payload goes into four zeroed bytes, so bytes not given read as 0, and is posted to the
    // audio module for immediate delivery.
    static void post(uint32_t code, std::initializer_list<uint8_t> payload = {}) {
        uint8_t bytes[4] = {};
        std::copy(payload.begin(), payload.end(), bytes);
        msg_post(MODULE_AO, code, MSG_NOW, bytes, 4);
    }
    // One frame: dispatches the queued messages at time 0.
    static void frame() { msg_dispatch(0.0f); }
};

TEST_F(AudioOutput, OneShotsLastOneFrame) {
    struct one_shot_case {
        uint32_t code;
        std::function<int32_t()> field;
        int32_t value;
        std::initializer_list<uint8_t> payload = {};
    };
    // A reference to audio_cues, so each lambda reads the field as it stands after the frame.
    const audio_cue_record& r = audio_cues;
    // Most codes set their field to 1; code 10 copies payload byte 205 into weapon_sound, and code
    // 62 copies the first byte, 3, into warning while the second byte, 9, has no effect.
    const one_shot_case cases[] = {
        {10, [&] { return r.weapon_sound; }, 205, {205}},
        {12, [&] { return r.cue_12; }, 1},   {20, [&] { return r.cue_20; }, 1},  {22, [&] { return r.cue_22; }, 1},
        {24, [&] { return r.cue_24; }, 1},   {26, [&] { return r.cue_26; }, 1},  {28, [&] { return r.cue_28; }, 1},
        {30, [&] { return r.cue_30; }, 1},   {32, [&] { return r.cue_32; }, 1},  {34, [&] { return r.cue_34; }, 1},
        {40, [&] { return r.cue_40; }, 1},   {44, [&] { return r.cue_44; }, 1},  {46, [&] { return r.cue_46; }, 1},
        {50, [&] { return r.cue_50; }, 1},   {52, [&] { return r.cue_52; }, 1},  {54, [&] { return r.cue_54; }, 1},
        {56, [&] { return r.cue_56; }, 1},   {58, [&] { return r.cue_58; }, 1},  {60, [&] { return r.beep; }, 1},
        {62, [&] { return r.warning; }, 3, {3, 9}},
    };
    for (const one_shot_case& c : cases) {
        // A fresh module per case, so earlier cases leave no cues behind.
        ao_init();
        post(c.code, c.payload);
        frame();
        EXPECT_EQ(c.field(), c.value) << "code " << c.code << " in its frame";
        // The following frame clears the one-shot with no further message.
        frame();
        EXPECT_EQ(c.field(), 0) << "code " << c.code << " the frame after";
        // A clear code alone only clears.
        post(c.code + 1);
        frame();
        EXPECT_EQ(c.field(), 0) << "code " << c.code + 1;
    }
}

TEST_F(AudioOutput, LevelsStayUntilTheirNextCode) {
    const audio_cue_record& r = audio_cues;
    struct level_case {
        const char* what;
        std::vector<std::pair<uint32_t, std::vector<uint8_t>>> codes;
        uint8_t gun, threat_on, type, kind, sound_on;
        bool nothing_changes = false;
    };
    // Code 92 takes kind then type from the payload; kind 0 turns the tone off yet still stores
    // type 9. Code 100 toggles sound_on, which starts at 1 after ao_init.
    const level_case cases[] = {
        {"gun on", {{80, {}}}, 1, 0, 0, 0, 1},
        {"gun on, then off", {{80, {}}, {81, {}}}, 0, 0, 0, 0, 1},
        {"threat tone on", {{90, {}}}, 0, 1, 0, 0, 1},
        {"threat tone on and off", {{90, {}}, {91, {}}}, 0, 0, 0, 0, 1},
        {"42 and 43 the same", {{42, {}}, {43, {}}, {42, {}}}, 0, 1, 0, 0, 1},
        {"92 sets kind, type and the tone", {{92, {3, 7}}}, 0, 1, 7, 3, 1},
        {"92 with kind 0 is off whatever the type", {{92, {3, 7}}, {92, {0, 9}}}, 0, 0, 9, 0, 1},
        {"the sound key toggles", {{100, {}}}, 0, 0, 0, 0, 0},
        {"the sound key twice is on", {{100, {}}, {100, {}}}, 0, 0, 0, 0, 1},
        {"codes outside 10 to 100 and unknown codes change nothing", {{9, {1}}, {101, {1}}, {14, {1}}, {70, {1}}},
         0, 0, 0, 0, 1, true},
    };
    for (const level_case& c : cases) {
        ao_init();
        // Snapshot after init, for the byte-for-byte check of the last case.
        const ao_save_block before = ao_block;
        for (const auto& [code, payload] : c.codes) {
            uint8_t bytes[4] = {};
            std::copy(payload.begin(), payload.end(), bytes);
            msg_post(MODULE_AO, code, MSG_NOW, bytes, 4);
        }
        // Two frames, so any one-shot has already cleared and only levels remain.
        frame();
        frame();
        EXPECT_EQ(r.gun_firing, c.gun) << c.what;
        EXPECT_EQ(r.threat_tone_on, c.threat_on) << c.what;
        EXPECT_EQ(r.threat_type, c.type) << c.what;
        EXPECT_EQ(r.threat_kind, c.kind) << c.what;
        EXPECT_EQ(r.sound_on, c.sound_on) << c.what;
        if (c.nothing_changes) {
            EXPECT_EQ(bytes_of(ao_block), bytes_of(before));
        }
    }
}

TEST_F(AudioOutput, EachFrameCopiesTheOwnshipsLevels) {
    const audio_cue_record& r = audio_cues;
    struct copy_case {
        int32_t percent, stage;
        uint8_t tone, brake, stall;
        int32_t want_percent, want_stage;
        uint8_t want_search, want_lock;
    };
    // Percent is held to 0..100 and stage to 0..5, so 120 and 7 read 100 and 5 while -5 and -1
    // read 0; tone 1 sets the search tone, 2 the lock tone, 0 and 3 neither; brake and stall copy
    // through unchanged.
    const copy_case cases[] = {
        {64, 0, 0, 0, 0, 64, 0, 0, 0},  {100, 5, 1, 1, 0, 100, 5, 1, 0}, {120, 7, 2, 0, 1, 100, 5, 0, 1},
        {-5, -1, 3, 1, 1, 0, 0, 0, 0},
    };
    // ao_update reads the instrument through this pointer, which TearDown resets.
    display_pointer_table.instrument = &os_public.instrument;
    for (const copy_case& c : cases) {
        os_public.instrument.engine_percent = c.percent;
        os_public.instrument.afterburner_stage = c.stage;
        os_public.os_missile_tone = c.tone;
        os_public.os_speed_brake_out = c.brake;
        os_public.os_stall_warning = c.stall;
        ao_update();
        EXPECT_EQ(r.engine_percentage, c.want_percent) << c.percent;
        EXPECT_EQ(r.engine_stage, c.want_stage) << c.stage;
        EXPECT_EQ(r.missile_tone, c.want_search) << int(c.tone);
        EXPECT_EQ(r.missile_lock_tone, c.want_lock) << int(c.tone);
        EXPECT_EQ(r.speed_brake, c.brake);
        EXPECT_EQ(r.stall, c.stall);
    }
    // Clears the shared ownship state for later tests.
    os_public = {};
}

TEST_F(AudioOutput, TheSectionSavesAndRestoresSixtyEightBytesAndAWord) {
    std::strcpy(settings_block.save_file_path, "ao.sav");
    ao_init();
    audio_cues.weapon_sound = 301;
    audio_cues.engine_percentage = 77;
    audio_cues.threat_kind = 4;
    audio_cues.sound_on = 0;
    ao_block.store_model_flags[14] = 9;
    ao_block.spare = 3;
    ao_spare_word = 0x12345678;
    const ao_save_block saved = ao_block;
    save_file_begin();
    save_write_header("HEAD", 4);
    ao_save();
    save_file_commit();
    std::string file = read_file(dir.file("ao.sav"));
    // 4 header bytes + 19 for the section name line + 68 for the block + 4 for the spare word =
    // 95.
    ASSERT_EQ(file.size(), 4u + 19u + 68u + 4u);
    EXPECT_EQ(file.substr(4, 19), "\nAUDIO_OUTPUT_SAVE\n");
    EXPECT_EQ(file.substr(23, 68), bytes_of(saved));

    ao_init();
    ao_spare_word = 0;
    // Restoring through MODULE_AO's table entry brings back both the block and the spare word.
    te_module_table[MODULE_AO].restore();
    EXPECT_EQ(bytes_of(ao_block), bytes_of(saved));
    EXPECT_EQ(ao_spare_word, 0x12345678);

    // No section: what ao_init left stands.
    write_file(dir.file("ao.sav"), "HEAD\nOTHER_SAVE\nxxxx");
    // With only another section present, restore leaves the block as ao_init set it, sound_on at 1
    // included.
    ao_init();
    const ao_save_block fresh = ao_block;
    ao_restore();
    EXPECT_EQ(bytes_of(ao_block), bytes_of(fresh));
    EXPECT_EQ(audio_cues.sound_on, 1);

    // A section cut short is a damaged save.
    write_file(dir.file("ao.sav"), file.substr(0, file.size() - 10));
    // Ten bytes short leaves the section name but not a whole block, which restore reports as
    // damaged.
    fatal_error e = fatal_of([] { ao_restore(); });
    EXPECT_EQ(e.message, "FILE IO ERROR [AO]. Mission restore file is damaged, ao.sav");
    std::remove(dir.file("ao.sav").c_str());
    // With the file gone the message changes to cannot open.
    e = fatal_of([] { ao_restore(); });
    EXPECT_EQ(e.message, "FILE IO ERROR [AO]. Could not open mission restore file, ao.sav");
}

}  // namespace
