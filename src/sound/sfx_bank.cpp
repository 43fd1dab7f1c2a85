// The sound bank reader: samples, speaker tones and songs into the library's sample memory.
#include "sound/sfx.h"

#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/panel.h"
#include "frame/settings.h"
#include "platform/platform.h"
#include "sound/snd.h"

#include <cstdio>
#include <cstring>
#include <new>

// Reads sound bank files, which are runs of chunks, each a four-byte tag and a little-endian size
// that counts the header. read_chunks seeks to each chunk's start and hands it to a reader chosen
// by tag and sound device, and the readers place data in the pool that snd_load_banks takes from
// the memory manager and hands to the sound library. Names go into fixed tables whose index plus 1
// is the number used for samples, tones and songs. For samples and tones the first bank to load a
// name keeps it, while a later song of the same name replaces the table entry.
std::array<sfx_name, SAMPLE_NAMES_MAX> sample_name_table{};
int sample_name_count = 0;
std::array<sfx_name, SONG_NAMES_MAX> song_name_table{};
int song_name_count = 0;
std::array<sfx_tone_entry, SAMPLE_NAMES_MAX> sfx_tone_table{};
std::array<const uint8_t*, SONG_NAMES_MAX> sfx_song_table{};

namespace {

// Indexed by a four-bit code to give the step added to the running sample value.
constexpr int8_t SPL2_DELTAS[16] = {-128, -64, -32, -16, -8, -4, -2, -1, 0, 1, 2, 4, 8, 16, 32, 64};

void* g_pool = nullptr;

int32_t le32(const uint8_t* p) {
    // Assembled as unsigned so the top byte's shift cannot overflow a signed value; the bits then
    // become int32_t.
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// A request for zero bytes succeeds without calling fread.
bool read_exact(FILE* f, void* out, size_t n) { return n == 0 || std::fread(out, 1, n, f) == n; }

bool tag_is(const uint8_t* tag, const char* name) { return std::memcmp(tag, name, 4) == 0; }

// A name as the tables keep it: cut at its field, zero-filled.
sfx_name field_name(const char* text, size_t limit) {
    sfx_name n{};
    size_t length = 0;
    while (length < limit && length < n.size() && text[length] != '\0') ++length;
    std::memcpy(n.data(), text, length);
    return n;
}

bool name_equals(const sfx_name& entry, const char* name) {
    // strnlen stops at 33, so a name longer than a field never matches; a name of exactly 32 must
    // match a full field, a shorter one needs a zero right after it ("beep" matches "beep" but not
    // "beeper").
    size_t length = strnlen(name, SFX_NAME_SIZE + 1);
    if (length > SFX_NAME_SIZE) return false;
    return std::memcmp(entry.data(), name, length) == 0 && (length == SFX_NAME_SIZE || entry[length] == '\0');
}

template <size_t N>
int find_name(const std::array<sfx_name, N>& table, int count, const char* name) {
    for (int i = 0; i < count; ++i)
        if (name_equals(table[static_cast<size_t>(i)], name)) return i;
    return SFX_NOT_FOUND;
}

template <size_t N>
int register_name(std::array<sfx_name, N>& table, int& count, const sfx_name& name, int full) {
    // The 33-byte buffer gives a full 32-character field a terminator before it is searched.
    char text[SFX_NAME_SIZE + 1] = {};
    std::memcpy(text, name.data(), SFX_NAME_SIZE);
    int at = find_name(table, count, text);
    // A name already present returns its index, so a name registers only once.
    if (at >= 0) return at;
    if (count >= static_cast<int>(N)) return full;
    table[static_cast<size_t>(count)] = name;
    return count++;
}

// Packed samples: four-bit codes, low half first, each a step from the previous sample.
void unpack_spl2(int8_t* data, int32_t length, int32_t packed_bytes) {
    // The packed bytes sit at the end of the buffer; decoding forward writes at 2k and 2k+1, which
    // stay behind the next byte still to be read, so the buffer expands in place. Example: length
    // 5 gives 3 packed bytes at 2 to 4.
    const int32_t base = length - packed_bytes;
    uint8_t value = 0;
    for (int32_t k = 0; k < packed_bytes; ++k) {
        const uint8_t packed = static_cast<uint8_t>(data[base + k]);
        // The running value wraps as a byte, starting from 0 for each sample.
        value = static_cast<uint8_t>(value + SPL2_DELTAS[packed & 0x0F]);
        data[2 * k] = static_cast<int8_t>(value);
        // For an odd length the last byte's high half has no sample to fill.
        if (2 * k + 1 >= length) break;
        value = static_cast<uint8_t>(value + SPL2_DELTAS[packed >> 4]);
        data[2 * k + 1] = static_cast<int8_t>(value);
    }
}

// The tail lets the mixer run past the end: the loop once more, or the first sample held.
void fill_tail(int8_t* data, int32_t length, int32_t loop_start) {
    // Writes PLAT_AUDIO_TAIL bytes past the end. Example: length 100, loop start 90 repeats bytes
    // 90 to 99; loop start equal to the length holds byte 0; an empty sample gets zeros.
    const int32_t span = length - loop_start;
    for (int32_t k = 0; k < PLAT_AUDIO_TAIL; ++k) {
        int8_t v = 0;
        if (span > 0) v = data[loop_start + k % span];
        else if (length > 0) v = data[0];
        data[length + k] = v;
    }
}

int read_mixed_sample(FILE* f, int32_t size) {
    uint8_t h[SFX_SAMPLE_HEADER];
    if (size < SFX_SAMPLE_HEADER || !read_exact(f, h, sizeof h)) return SFX_BAD_CHUNK;
    const bool packed = tag_is(h, "SPL2");
    if (!packed && !tag_is(h, "SMPL")) return SFX_BAD_CHUNK;
    // Header offsets 40 and 44 hold the loop start and length; the loop start must lie within the
    // sample.
    const int32_t loop_start = le32(h + 40);
    const int32_t length = le32(h + 44);
    if (length < 0 || loop_start < 0 || loop_start > length) return SFX_BAD_CHUNK;
    // Packed data takes half the length, rounded up: 5 samples need 3 bytes.
    const int64_t data_bytes = packed ? (static_cast<int64_t>(length) + 1) / 2 : length;
    if (SFX_SAMPLE_HEADER + data_bytes > size) return SFX_BAD_CHUNK;
    // The name is registered before the sample is loaded, so a name claimed by an earlier bank
    // keeps its number and data.
    const int at = register_name(sample_name_table, sample_name_count,
                                 field_name(reinterpret_cast<const char*>(h + 8), SFX_NAME_SIZE), SFX_NAMES_FULL);
    if (at < 0) return at;
    if (plat_audio_sample(at + 1) != nullptr) return SFX_OK;   // the first bank keeps the name
    // The overhead covers the library record and the tail that fill_tail writes past the data.
    void* memory = plat_audio_pool_take(static_cast<size_t>(length) + SFX_SAMPLE_OVERHEAD, "SMPL");
    if (memory == nullptr) return SFX_POOL_FULL;
    auto* record = new (memory) plat_sample_record{{'S', 'M', 'P', 'L'}, length, loop_start, {}};
    int8_t* data = record->data();
    const auto n = static_cast<int32_t>(data_bytes);
    // Data is read into the end of the sample's buffer; unpacked data fills it exactly, packed
    // data leaves room for unpack_spl2 to expand.
    if (!read_exact(f, data + (length - n), static_cast<size_t>(n))) return SFX_BAD_CHUNK;
    if (packed) unpack_spl2(data, length, n);
    fill_tail(data, length, loop_start);
    // Sample numbers start at 1: table index plus 1.
    plat_audio_set_sample(at + 1, record);
    return SFX_OK;
}

int read_tone(FILE* f, int32_t size) {
    uint8_t h[SFX_BEEP_HEADER];
    if (size < SFX_BEEP_HEADER || !read_exact(f, h, sizeof h) || !tag_is(h, "BEEP")) return SFX_BAD_CHUNK;
    // Offsets 40, 44 and 48 hold the tone's value, its word count and the loop index, which may
    // equal the count.
    const int32_t value = le32(h + 40);
    const int32_t count = le32(h + 44);
    const int32_t loop = le32(h + 48);
    if (count < 0 || loop < 0 || loop > count || SFX_BEEP_HEADER + 4 * static_cast<int64_t>(count) > size)
        return SFX_BAD_CHUNK;
    const int at = register_name(sample_name_table, sample_name_count,
                                 field_name(reinterpret_cast<const char*>(h + 8), SFX_NAME_SIZE), SFX_NAMES_FULL);
    if (at < 0) return at;
    // Tones share the sample name table, so a name has one number whether it is a sample or a
    // tone.
    sfx_tone_entry& e = sfx_tone_table[static_cast<size_t>(at)];
    // A tone already loaded by an earlier bank is kept.
    if (e.data != nullptr) return SFX_OK;
    auto* words = static_cast<int32_t*>(plat_audio_pool_take(4 * static_cast<size_t>(count), "BEEP"));
    if (words == nullptr) return SFX_OK;   // no room: the speaker goes without this one
    for (int32_t i = 0; i < count; ++i) {
        uint8_t w[4];
        if (!read_exact(f, w, 4)) return SFX_BAD_CHUNK;
        words[i] = le32(w);
    }
    // The loop and end pointers mark words within the block just read.
    e = {words, words + loop, words + count, value};
    return SFX_OK;
}

int read_song(FILE* f, long start, int32_t size) {
    static uint8_t h[SFX_SONG_HEADER];
    // Only the header is read here to check it; the whole chunk, header included, is copied below.
    if (size < SFX_SONG_HEADER || !read_exact(f, h, sizeof h) || !tag_is(h, "SONG")) return SFX_BAD_CHUNK;
    const int32_t channels = le32(h + SFX_SONG_CHANNELS_AT);
    if (channels < 0 || channels > SONG_CHANNELS_MAX) return SFX_BAD_CHUNK;
    const int at = register_name(song_name_table, song_name_count,
                                 field_name(reinterpret_cast<const char*>(h + 8), SFX_NAME_SIZE), SFX_SONGS_FULL);
    if (at < 0) return at;
    auto* song = static_cast<uint8_t*>(plat_audio_pool_take(static_cast<size_t>(size), "SONG"));
    if (song == nullptr) return SFX_POOL_FULL;
    // Seeks back to the chunk's start so the stored copy begins with its tag.
    if (std::fseek(f, start, SEEK_SET) != 0 || !read_exact(f, song, static_cast<size_t>(size))) return SFX_POOL_FULL;
    // A later song of the same name replaces this pointer; the earlier copy stays in the pool.
    sfx_song_table[static_cast<size_t>(at)] = song;
    return SFX_OK;
}

// Sample chunks are read only for the devices that mix samples.
bool device_mixes() { return sound_device == 4 || sound_device == PLAT_AUDIO_DEVICE_MIX; }

int read_chunks(FILE* f) {
    if (std::fseek(f, 0, SEEK_END) != 0) return SFX_BAD_CHUNK;
    // Taken once so each chunk size can be checked against what remains of the file.
    const long file_size = std::ftell(f);
    long start = 0;
    for (;;) {
        if (std::fseek(f, start, SEEK_SET) != 0) return SFX_BAD_CHUNK;
        uint8_t tag[4];
        size_t got = std::fread(tag, 1, 4, f);
        // Nothing read at a chunk boundary is the normal end of the bank.
        if (got == 0) return SFX_OK;
        uint8_t size_bytes[4];
        if (got < 4 || !read_exact(f, size_bytes, 4)) return SFX_BAD_CHUNK;
        const int32_t size = le32(size_bytes);
        // A size that cannot move past its own header, or runs past the file, is a bad chunk:
        // the bank can neither loop on it nor read beyond its end.
        if (size < SFX_CHUNK_HEADER || size > file_size - start) return SFX_BAD_CHUNK;
        // Each reader starts at the tag, because its header layout includes the tag and size.
        if (std::fseek(f, start, SEEK_SET) != 0) return SFX_BAD_CHUNK;
        int result = SFX_OK;
        if (tag_is(tag, "SONG")) {
            result = read_song(f, start, size);
        } else if (tag_is(tag, "SMPL") || tag_is(tag, "SPL2")) {
            if (device_mixes()) result = read_mixed_sample(f, size);
        } else if (tag_is(tag, "BEEP")) {
            if (sound_device == 1) result = read_tone(f, size);
        } else {
            std::printf("skip '");
            std::fwrite(tag, 1, 4, stdout);
            std::printf("'\n");
        }
        // A failing chunk stops the bank; chunks already read stay loaded.
        if (result < 0) return result;
        start += size;
    }
}

}  // namespace

void sfx_reset() {
    // Only the tables are cleared; pool memory is released by snd_release_banks.
    sample_name_table = {};
    sample_name_count = 0;
    song_name_table = {};
    song_name_count = 0;
    sfx_tone_table = {};
    sfx_song_table = {};
}

int sfx_register_sample_name(const char* name) {
    return register_name(sample_name_table, sample_name_count, field_name(name, SFX_NAME_SIZE), SFX_NAMES_FULL);
}

int sfx_find_sample_name(const char* name) { return find_name(sample_name_table, sample_name_count, name); }

int sfx_sample_number(const char* name) {
    int at = sfx_find_sample_name(name);
    // Index 0 becomes sample 1, leaving 0 free to mean an empty effect slot.
    return at >= 0 ? at + 1 : SFX_NOT_FOUND;
}

int sfx_register_song_name(const char* name) {
    return register_name(song_name_table, song_name_count, field_name(name, SFX_NAME_SIZE), SFX_SONGS_FULL);
}

int sfx_load_bank(const char* file_name) {
    FILE* f = file_open(file_name, "rb");
    if (f == nullptr) return SFX_CANNOT_OPEN;
    int result = read_chunks(f);
    // The file is closed whether the chunks read cleanly or not.
    file_close(f);
    return result;
}

void snd_release_banks() {
    // The library drops the pool before its memory goes back to the memory manager.
    plat_audio_set_pool(nullptr, 0);
    if (g_pool != nullptr) g_pool = mfree(g_pool);
    sfx_reset();
}

void snd_load_banks() {
    const int32_t cue = settings_block.cue_volume;
    const int32_t tone = settings_block.tone_volume;
    const int32_t master = settings_block.master_volume;
    int32_t size = 0;
    // With every volume on, the pool is 880640 + 317440 + 112640 = 1310720 bytes plus 51200 for
    // the last bank; a cue volume of 0 leaves 430080 plus 51200.
    if (cue != 0 && master != 0) size += SND_POOL_CUES;
    if (tone != 0 && master != 0) size += SND_POOL_TONES;
    if (master != 0) size += SND_POOL_VOICES;
    // Runs before the size test, so the old pool and tables go even when no sound is wanted.
    snd_release_banks();
    if (size == 0) {
        // A master volume of 0 gives size 0: the device is set to none and no bank loads, the last
        // bank included.
        sound_device = 0;
        return;
    }
    const size_t pool_size = static_cast<size_t>(size) + SND_POOL_MIREL;
    g_pool = mmalloc(pool_size);
    plat_audio_set_pool(g_pool, pool_size);
    struct bank {
        const char* file;
        bool wanted;
        const char* failure;
    };
    const bank banks[] = {
        {"cd:sfx\\cues.sfx", cue != 0 && master != 0, "Failed to load Audio Cues"},
        {"cd:sfx\\tones.sfx", tone != 0 && master != 0, "Failed to load Audio Tones"},
        {"cd:sfx\\voices.sfx", master != 0, "Failed to load Audio Voices"},
        {"cd:sfx\\mirel.sfx", true, "Failed to load Audio Mirel"},
    };
    // A failed bank shows its message and loading goes on with the next.
    for (const bank& b : banks)
        if (b.wanted && sfx_load_bank(b.file) != SFX_OK) show_message_box(b.failure);
    // The tables were reset above, so slot sample numbers and channel owners from before no longer
    // refer to the loaded samples.
    channel_owner_table = {};
    for (effect_slot& s : effect_slots) {
        s.index = 0;
        s.channel = 0;
    }
}
