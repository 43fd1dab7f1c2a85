// The sound bank reader: chunks good and bad, packed samples, the name tables, the pool by
// the volume settings, and the generated banks.
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/panel.h"
#include "frame/screen.h"
#include "frame/settings.h"
#include "formats/sfx_writer.h"
#include "platform/platform.h"
#include "sound/sfx.h"
#include "sound/snd.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>

namespace {

// With no loop start given the loop start is the data length, which
// TheTailRepeatsTheLoopOrTheFirstSample shows means no loop.
std::string smpl(const std::string& name, std::vector<int8_t> data, int32_t loop_start = -1) {
    byte_writer w;
    sfx_write_smpl(w, name, loop_start < 0 ? static_cast<int32_t>(data.size()) : loop_start, data);
    return w.bytes;
}

// A chunk written field by field, for the headers the writer would never make.
std::string raw_chunk(const char* tag, int32_t size, const std::string& name, int32_t a, int32_t b,
                      const std::string& rest = "") {
    byte_writer w;
    w.text(tag, 4);
    w.i32(size);
    w.text(name, 32);
    w.i32(a);
    w.i32(b);
    w.raw(rest);
    return w.bytes;
}

// Gives the same value for both length fields.
std::string spl2(const std::string& name, int32_t length, const std::string& packed) {
    byte_writer w;
    sfx_write_spl2_packed(w, name, length, length, packed);
    return w.bytes;
}

// Writes 7 as the chunk's value, which SpeakerTonesAreReadOnlyForTheSpeaker reads back from the
// tone table, and a loop position counted in words.
std::string beep(const std::string& name, int32_t loop, std::vector<int32_t> words) {
    byte_writer w;
    sfx_write_beep(w, name, 7, loop, words);
    return w.bytes;
}

std::string song(const std::string& name, int32_t channels) {
    byte_writer w;
    sfx_write_song(w, name, channels, "patterns");
    return w.bytes;
}

// The unpacked bytes stored under a name, or empty when that name has no sample.
std::vector<int8_t> data_of(const char* name) {
    const plat_sample_record* r = plat_audio_sample(sfx_sample_number(name));
    if (r == nullptr) return {};
    return std::vector<int8_t>(r->data(), r->data() + r->length);
}

// Each test gets a 64 KiB pool and the mixing device, under which sample chunks load; TearDown
// detaches the pool before resetting.
struct Banks : sandbox_test {
    std::vector<uint8_t> pool = std::vector<uint8_t>(1 << 16);
    void SetUp() override {
        sandbox_test::SetUp();
        sound_device = PLAT_AUDIO_DEVICE_MIX;
        sfx_reset();
        plat_audio_set_pool(pool.data(), pool.size());
    }
    void TearDown() override {
        plat_audio_set_pool(nullptr, 0);
        sfx_reset();
        sound_device = 0;
        sandbox_test::TearDown();
    }
    // Writes the bank into the sandbox folder, loads it by that bare name and returns the loader's
    // code.
    int load(const std::string& bytes, const char* file = "bank.sfx") {
        write_file(dir.file(file), bytes);
        return sfx_load_bank(file);
    }
};

TEST_F(Banks, ChunksEndTheBankWithTheirResult) {
    const std::string a = smpl("a", {1, 2, 3});
    struct bank_case {
        const char* what;
        std::string bytes;
        int result;
        std::vector<const char*> loaded;   // names with a sample afterwards
    };
    // A bad chunk ends the bank with SFX_BAD_CHUNK: chunks before it stay loaded and the sample
    // after it is never read. The 70000-byte sample exceeds the 65536-byte pool, and a song takes
    // at most 32 channels.
    const bank_case cases[] = {
        {"ends exactly after a chunk", a, SFX_OK, {"a"}},
        {"ends two bytes into a tag", a + "SM", SFX_BAD_CHUNK, {"a"}},
        {"ends inside a size", a + "SMPL\x10", SFX_BAD_CHUNK, {"a"}},
        {"a size of 0", a + raw_chunk("SMPL", 0, "b", 1, 1, "x"), SFX_BAD_CHUNK, {"a"}},
        {"a size below the tag and size", a + raw_chunk("ABCD", 4, "b", 0, 0), SFX_BAD_CHUNK, {"a"}},
        {"a size past the end", a + raw_chunk("SMPL", 100, "b", 1, 1, "x"), SFX_BAD_CHUNK, {"a"}},
        {"a sample's size below its header", raw_chunk("SMPL", 40, "b", 0, 0) + a, SFX_BAD_CHUNK, {}},
        {"a negative length", raw_chunk("SMPL", 49, "b", 0, -1, "x") + a, SFX_BAD_CHUNK, {}},
        {"a loop start past the length", raw_chunk("SMPL", 49, "b", 2, 1, "x") + a, SFX_BAD_CHUNK, {}},
        {"a negative loop start", raw_chunk("SMPL", 49, "b", -1, 1, "x") + a, SFX_BAD_CHUNK, {}},
        {"data past the chunk", raw_chunk("SMPL", 49, "b", 4, 4, "xxxx") + a, SFX_BAD_CHUNK, {}},
        {"packed data past the chunk", raw_chunk("SPL2", 49, "b", 4, 4, "xx") + a, SFX_BAD_CHUNK, {}},
        {"a sample larger than the pool", smpl("big", std::vector<int8_t>(70000, 1)) + a, SFX_POOL_FULL, {}},
        {"a song of 33 channels", song("s", 33) + a, SFX_BAD_CHUNK, {}},
        {"a song of 32 channels", song("s", 32) + a, SFX_OK, {"a"}},
        {"a song under its header", raw_chunk("SONG", 1000, "s", 0, 0, std::string(1000 - 48, '\0')) + a,
         SFX_BAD_CHUNK, {}},
        {"a speaker chunk, passed over by the mixer", beep("t", 0, {1, 2}) + a, SFX_OK, {"a"}},
        {"an empty file", "", SFX_OK, {}},
    };
    for (const bank_case& c : cases) {
        // Reset and reattach the pool so each case counts only its own samples.
        sfx_reset();
        plat_audio_set_pool(pool.data(), pool.size());
        EXPECT_EQ(load(c.bytes), c.result) << c.what;
        for (const char* name : c.loaded) EXPECT_GT(sfx_sample_number(name), 0) << c.what << ": " << name;
        int with_sample = 0;
        // Counts the name numbers 1 to sample_name_count that have a sample, so a name registered
        // without data adds nothing.
        for (int n = 1; n <= sample_name_count; ++n) with_sample += plat_audio_sample(n) != nullptr;
        EXPECT_EQ(with_sample, static_cast<int>(c.loaded.size())) << c.what;
    }
    // A file that can't be opened has its own code.
    EXPECT_EQ(sfx_load_bank("missing.sfx"), SFX_CANNOT_OPEN);
}

TEST_F(Banks, AnUnknownChunkIsNamedAndPassedOver) {
    byte_writer w;
    sfx_write_chunk(w, "TEXT", "made by hand");
    // The loader prints one line naming the skipped tag and goes on to the next chunk.
    testing::internal::CaptureStdout();
    int result = load(w.bytes + smpl("after", {5}));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "skip 'TEXT'\n");
    EXPECT_EQ(result, SFX_OK);
    EXPECT_EQ(data_of("after"), std::vector<int8_t>{5});
    // The line shows the tag's four bytes, whatever they are.
    std::string odd = std::string("A\0B", 3) + "C";
    byte_writer v;
    sfx_write_chunk(v, "XXXX", "");
    // The odd tag replaces the first four bytes of an otherwise well-formed chunk.
    std::string bytes = odd + v.bytes.substr(4);
    testing::internal::CaptureStdout();
    EXPECT_EQ(load(bytes), SFX_OK);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "skip '" + odd + "'\n");
}

TEST_F(Banks, TheFirstBankToNameASampleKeepsIt) {
    // The second bank's copy of twice is ignored while its new name, other, is still added;
    // numbers follow registration order from 1.
    ASSERT_EQ(load(smpl("twice", {1, 2, 3}), "one.sfx"), SFX_OK);
    ASSERT_EQ(load(smpl("twice", {9, 9, 9, 9}) + smpl("other", {4}), "two.sfx"), SFX_OK);
    EXPECT_EQ(data_of("twice"), (std::vector<int8_t>{1, 2, 3}));
    EXPECT_EQ(data_of("other"), std::vector<int8_t>{4});
    EXPECT_EQ(sfx_sample_number("twice"), 1);
    EXPECT_EQ(sfx_sample_number("other"), 2);
}

TEST_F(Banks, PackedSamplesUnpackByTheirSteps) {
    struct packed_case {
        const char* what;
        int32_t length;
        std::string packed;
        std::vector<int8_t> samples;
    };
    // Each byte holds two 4-bit codes, low half first, stepping a running 8-bit value that starts
    // at 0: code 8 leaves it, 0x79 gives 1 then 0, and an odd length leaves the last high half
    // unused; steps wrap, so 64 + 64 reads -128.
    const packed_case cases[] = {
        {"code 8 throughout is silence", 6, "\x88\x88\x88", {0, 0, 0, 0, 0, 0}},
        {"9 then 7: up one, back", 2, "\x79", {1, 0}},
        {"low half first", 2, "\xC9", {1, 9}},
        {"odd length: the last high half unused", 3, "\xAA\xFA", {2, 4, 6}},
        {"steps wrap in eight bits, up", 3, "\xFF\x0F", {64, -128, -64}},
        {"steps wrap in eight bits, down", 2, std::string(1, '\0'), {-128, 0}},
    };
    for (const packed_case& c : cases) {
        sfx_reset();
        plat_audio_set_pool(pool.data(), pool.size());
        ASSERT_EQ(load(spl2("p", c.length, c.packed)), SFX_OK) << c.what;
        EXPECT_EQ(data_of("p"), c.samples) << c.what;
    }
}

TEST_F(Banks, TheTailRepeatsTheLoopOrTheFirstSample) {
    // looped repeats from index 2; once has no loop.
    ASSERT_EQ(load(smpl("looped", {10, 20, 30, 40}, 2) + smpl("once", {7, 8, 9})), SFX_OK);
    const plat_sample_record* looped = plat_audio_sample(sfx_sample_number("looped"));
    const plat_sample_record* once = plat_audio_sample(sfx_sample_number("once"));
    ASSERT_NE(looped, nullptr);
    ASSERT_NE(once, nullptr);
    EXPECT_EQ(looped->loop_start, 2);
    // With no loop the loop start equals the length, 3.
    EXPECT_EQ(once->loop_start, 3);
    // The PLAT_AUDIO_TAIL bytes after the data repeat the loop, 30, 40, 30 and so on, or for a
    // sample without a loop its first value, 7.
    for (int k = 0; k < PLAT_AUDIO_TAIL; ++k) {
        ASSERT_EQ(looped->data()[4 + k], k % 2 == 0 ? 30 : 40) << k;
        ASSERT_EQ(once->data()[3 + k], 7) << k;
    }
    // Pool use is both data lengths plus SFX_SAMPLE_OVERHEAD for each sample.
    EXPECT_EQ(plat_audio_pool_used("SMPL"), 4u + 3u + 2u * SFX_SAMPLE_OVERHEAD);
}

TEST_F(Banks, TablesFillToTheirLimits) {
    auto numbered = [](char letter, int i) {
        std::string name(1, letter);
        name += std::to_string(i);
        return name;
    };
    // Registration returns slot indices from 0 up to SAMPLE_NAMES_MAX - 1.
    for (int i = 0; i < SAMPLE_NAMES_MAX; ++i) ASSERT_EQ(sfx_register_sample_name(numbered('n', i).c_str()), i);
    EXPECT_EQ(sfx_register_sample_name("n7"), 7) << "a known name keeps its place";
    // A full table refuses new names, and a bank bringing a new sample name fails the same way.
    EXPECT_EQ(sfx_register_sample_name("one too many"), SFX_NAMES_FULL);
    EXPECT_EQ(load(smpl("new", {1})), SFX_NAMES_FULL);
    EXPECT_EQ(sfx_find_sample_name("absent"), SFX_NOT_FOUND);
    EXPECT_EQ(sfx_sample_number("absent"), SFX_NOT_FOUND);
    // Sample numbers are slot index + 1: n383 sits at index 383 and is number 384.
    EXPECT_EQ(sfx_sample_number("n383"), 384);

    for (int i = 0; i < SONG_NAMES_MAX; ++i) ASSERT_EQ(sfx_register_song_name(numbered('s', i).c_str()), i);
    EXPECT_EQ(load(song("new song", 4)), SFX_SONGS_FULL);
    // A song name registered again points at its newest copy.
    EXPECT_EQ(load(song("s3", 4) + song("s3", 5)), SFX_OK);
    ASSERT_NE(sfx_song_table[3], nullptr);
    int32_t channels = 0;
    // The channel count is read from the stored song at SFX_SONG_CHANNELS_AT.
    std::memcpy(&channels, sfx_song_table[3] + SFX_SONG_CHANNELS_AT, 4);
    EXPECT_EQ(channels, 5);
}

TEST_F(Banks, NamesAreCutAtTheirFieldAndCompareExactly) {
    std::string long_name(40, 'x');
    byte_writer w;
    // A 32-character name fills its field exactly and still matches in full.
    sfx_write_smpl(w, std::string(32, 'y'), 1, {3});
    ASSERT_EQ(load(w.bytes + smpl("Beep", {1})), SFX_OK);
    EXPECT_EQ(sfx_sample_number(std::string(32, 'y').c_str()), 1) << "a name that fills its field";
    EXPECT_EQ(sfx_sample_number(long_name.c_str()), SFX_NOT_FOUND);
    EXPECT_EQ(sfx_sample_number("beep"), SFX_NOT_FOUND) << "letter case counts";
    // The 40-character name is cut to 32 characters on registration, so it takes slot 2 and is
    // found under its first 32 characters.
    EXPECT_EQ(sfx_register_sample_name(long_name.c_str()), 2);
    EXPECT_EQ(sfx_find_sample_name(std::string(32, 'x').c_str()), 2);
}

TEST_F(Banks, ThePoolRunsOut) {
    // Room for the overhead plus exactly 100 bytes: the first sample fits, the second fails with
    // SFX_POOL_FULL and the first stays loaded.
    std::vector<uint8_t> small(SFX_SAMPLE_OVERHEAD + 100);
    plat_audio_set_pool(small.data(), small.size());
    EXPECT_EQ(load(smpl("fits", std::vector<int8_t>(100, 1)) + smpl("no room", {1})), SFX_POOL_FULL);
    EXPECT_GT(sfx_sample_number("fits"), 0);
    EXPECT_EQ(plat_audio_sample(sfx_sample_number("no room")), nullptr);
}

TEST_F(Banks, SpeakerTonesAreReadOnlyForTheSpeaker) {
    // Device 1 is the speaker: BEEP chunks fill the tone table and sample chunks are passed over
    // without registering their names.
    sound_device = 1;
    ASSERT_EQ(load(beep("tune", 1, {100, 200, 300}) + smpl("mixed", {1})), SFX_OK);
    // Tone entries are indexed by the sample-name slot of the tone's name.
    const sfx_tone_entry& e = sfx_tone_table[static_cast<size_t>(sfx_find_sample_name("tune"))];
    ASSERT_NE(e.data, nullptr);
    EXPECT_EQ(e.data[2], 300);
    // loop points loop words into the data and end one past the last word; a loop equal to the
    // word count is accepted below.
    EXPECT_EQ(e.loop, e.data + 1);
    EXPECT_EQ(e.end, e.data + 3);
    EXPECT_EQ(e.value, 7);
    EXPECT_EQ(sfx_sample_number("mixed"), SFX_NOT_FOUND) << "samples pass by the speaker";
    struct tone_case {
        const char* what;
        std::string bytes;
        int result;
    };
    // A declared 5 words in a 56-byte chunk holding only 8 bytes after its header is refused,
    // while 20000 words that don't fit are passed over with SFX_OK.
    const tone_case cases[] = {
        {"a loop position past the words", beep("t", 3, {1, 2}), SFX_BAD_CHUNK},
        {"a negative loop position", beep("t", -1, {1, 2}), SFX_BAD_CHUNK},
        {"the loop at the end", beep("t", 2, {1, 2}), SFX_OK},
        {"more words than the chunk", raw_chunk("BEEP", 56, "t", 0, 5, std::string(8, '\0')), SFX_BAD_CHUNK},
        {"no room for the words: passed over", beep("huge", 0, std::vector<int32_t>(20000, 1)), SFX_OK},
    };
    for (const tone_case& c : cases) {
        sfx_reset();
        plat_audio_set_pool(pool.data(), pool.size());
        EXPECT_EQ(load(c.bytes), c.result) << c.what;
    }
}

// The pool and the banks by the volume settings, on the generated data.
struct BankVolumes : ::testing::Test {
    std::unique_ptr<scoped_chdir> in;
    fatal_guard guard;
    // Runs in the game folder on a virtual clock with memory stack, image slots and screen
    // prepared; TearDown releases the banks and zeroes the three volumes.
    void SetUp() override {
        virtual_clock();
        in = std::make_unique<scoped_chdir>(TORVANE_GAME_DIR);
        init_memstack();
        image_reset_slots();
        init_vesa();
        message_box = {};
    }
    void TearDown() override {
        snd_release_banks();
        message_box = {};
        sound_device = 0;
        settings_block.cue_volume = settings_block.tone_volume = settings_block.master_volume = 0;
    }
    // Sets the three volumes, selects the mixing device and loads all banks.
    void load_with(int32_t cue, int32_t tone, int32_t master) {
        settings_block.cue_volume = cue;
        settings_block.tone_volume = tone;
        settings_block.master_volume = master;
        sound_device = PLAT_AUDIO_DEVICE_MIX;
        snd_load_banks();
    }
};

// The 54 sample names a full load must register.
constexpr const char* ALL_SAMPLES[] = {
    "4_2_02", "4_2_04", "4_2_05", "4_2_06", "4_2_07", "minor", "4_2_09", "4_2_10", "4_2_11", "4_2_12", "4_2_12d",
    "4_2_12e", "4_2_13", "4_2_13_1", "4_2_14", "4_2_15", "4_2_16", "beep", "4_2_17a", "4_2_17b", "cluster", "fae",
    "b61", "sa9", "caution", "pullup", "speedlow", "bingo", "gearup", "beacon", "4_3_02b", "4_3_03", "aim9lock",
    "m60lped", "4_3_1a", "4_2_03", "aim9on", "tws", "eceptt", "weoldsig", "jamold", "enedop", "doppler", "wenewsig",
    "jamnew", "lssearch", "mrsearch", "srsearch", "aaa", "zsu23", "sa8track", "sa9track", "mact", "mirel",
};
static_assert(std::size(ALL_SAMPLES) == 54);

TEST_F(BankVolumes, ThePoolIsSizedByTheVolumes) {
    struct volume_case {
        int32_t cue, tone, master;
        size_t pool;
        std::vector<const char*> present, absent;
        int32_t device;
    };
    // The pool sums four shares, 880640, 317440, 112640 and 51200; cue and tone at 0 leave 112640
    // + 51200 = 163840 without beep or 4_3_02b, cue 3 alone adds 880640 and beep, and master 0
    // gives pool 0, no samples and device 0.
    const volume_case cases[] = {
        {10, 10, 10, 880640 + 317440 + 112640 + 51200, {"beep", "4_3_02b", "caution", "mirel"}, {}, 16},
        {0, 0, 5, 112640 + 51200, {"caution", "mirel"}, {"beep", "4_3_02b"}, 16},
        {3, 0, 5, 880640 + 112640 + 51200, {"beep", "caution", "mirel"}, {"4_3_02b"}, 16},
        {10, 10, 0, 0, {}, {"beep", "caution", "mirel"}, 0},
    };
    for (const volume_case& c : cases) {
        load_with(c.cue, c.tone, c.master);
        EXPECT_EQ(plat_audio_pool_size(), c.pool) << c.cue << c.tone << c.master;
        EXPECT_EQ(sound_device, c.device) << c.cue << c.tone << c.master;
        for (const char* name : c.present) EXPECT_GT(sfx_sample_number(name), 0) << name;
        for (const char* name : c.absent) EXPECT_EQ(sfx_sample_number(name), SFX_NOT_FOUND) << name;
        // No case raises the failure message box.
        EXPECT_EQ(message_box.open, 0);
    }
}

TEST_F(BankVolumes, TheGeneratedBanksHoldEverySampleTheCuesName) {
    load_with(10, 10, 10);
    EXPECT_EQ(message_box.open, 0) << message_box.message;
    for (const char* name : ALL_SAMPLES) EXPECT_GT(sfx_sample_number(name), 0) << name;
    // Exactly the 54 names, no more.
    EXPECT_EQ(sample_name_count, 54);
    // The shares: what each bank takes stays inside what the sizing gives it.
    EXPECT_LE(plat_audio_pool_used("SMPL"), plat_audio_pool_size());
    // Both sample forms occur, so the packed reader is used by the game, not only by tests.
    std::set<std::string> tags;
    // Walks each bank chunk by chunk using the size at offset 4, collecting tags; requiring a size
    // of at least 8 keeps the walk moving forward.
    for (const char* bank : {"sfx/cues.sfx", "sfx/tones.sfx", "sfx/voices.sfx", "sfx/mirel.sfx"}) {
        std::string b = read_file(bank);
        // Stops when fewer than a tag and a size remain.
        for (size_t at = 0; at + 8 <= b.size();) {
            tags.insert(b.substr(at, 4));
            int32_t size = 0;
            std::memcpy(&size, b.data() + at + 4, 4);
            ASSERT_GE(size, 8);
            at += static_cast<size_t>(size);
        }
    }
    // Only the two sample forms appear, and each appears at least once.
    EXPECT_EQ(tags, (std::set<std::string>{"SMPL", "SPL2"}));
}

// Tones loop while their cue holds: the step from the end back to the loop start must be no
// sharper than the sound's own, or every repeat clicks. One-shots play once and end in silence.
TEST_F(BankVolumes, TheGeneratedTonesLoopWithoutASeam) {
    load_with(10, 10, 10);
    const char* looped[] = {"4_3_02b", "aim9lock", "aim9on", "m60lped", "4_3_1a", "4_2_03", "eceptt", "weoldsig",
                            "jamold", "doppler", "wenewsig", "jamnew", "aaa", "zsu23", "sa8track", "sa9track", "mact"};
    for (const char* name : looped) {
        const plat_sample_record* r = plat_audio_sample(sfx_sample_number(name));
        ASSERT_NE(r, nullptr) << name;
        // A loop start before the end, so these samples do loop.
        ASSERT_LT(r->loop_start, r->length) << name;
        const int8_t* d = r->data();
        // The second difference |d[a] - 2 d[b] + d[c]|: how sharply the wave turns at b.
        auto bend = [&](int32_t a, int32_t b, int32_t c) { return std::abs(d[a] - 2 * d[b] + d[c]); };
        int sharpest = 0;
        // The sharpest bend inside the sample sets the limit both seam bends must keep.
        for (int32_t i = 1; i + 1 < r->length; ++i) sharpest = std::max(sharpest, bend(i - 1, i, i + 1));
        // The tail repeats the loop, so d[length] is d[loop_start] and d[length + 1] the one after.
        EXPECT_LE(bend(r->length - 2, r->length - 1, r->length), sharpest) << name;
        EXPECT_LE(bend(r->length - 1, r->length, r->length + 1), sharpest) << name;
    }
    // One-shots: the loop start equals the length and the last sample lies within 2 of zero.
    for (const char* name : {"beep", "4_2_07", "caution", "mirel", "4_3_03", "tws", "b61"}) {
        const plat_sample_record* r = plat_audio_sample(sfx_sample_number(name));
        ASSERT_NE(r, nullptr) << name;
        EXPECT_EQ(r->loop_start, r->length) << name;
        EXPECT_LE(std::abs(r->data()[r->length - 1]), 2) << name << " ends in silence";
    }
}

TEST_F(BankVolumes, AFailedBankIsReportedAndTheRestLoad) {
    temp_dir dir;
    // Works on a copy of the game folder so one bank can be deleted.
    std::string game = copy_game_dir(dir);
    std::filesystem::remove(game + "/sfx/tones.sfx");
    scoped_chdir there(game);
    load_with(10, 10, 10);
    // The failed bank opens the message box, the other banks still load, and 4_3_02b, from the
    // removed file, is absent.
    EXPECT_EQ(message_box.open, 1);
    EXPECT_STREQ(message_box.message, "Failed to load Audio Tones");
    EXPECT_GT(sfx_sample_number("mirel"), 0) << "loading went on";
    EXPECT_EQ(sfx_sample_number("4_3_02b"), SFX_NOT_FOUND);
}

}  // namespace
