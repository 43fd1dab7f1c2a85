// The sound banks: chunks read into the sound library's sample memory, samples found by name.
#pragma once

#include <array>
#include <cstdint>

constexpr int SAMPLE_NAMES_MAX = 384;
constexpr int SONG_NAMES_MAX = 48;
constexpr int SFX_NAME_SIZE = 32;
constexpr int SONG_CHANNELS_MAX = 32;

// Chunk headers: tag and size, then the chunk's own fields.
constexpr int SFX_CHUNK_HEADER = 8;
constexpr int SFX_SAMPLE_HEADER = 48;
constexpr int SFX_BEEP_HEADER = 52;
constexpr int SFX_SONG_HEADER = 1108;
constexpr int SFX_SONG_CHANNELS_AT = 1096;
// What a sample takes of the pool besides its data: the library's record and the loop tail.
constexpr int32_t SFX_SAMPLE_OVERHEAD = 1048;

// The pool's shares, by the bank that fills them.
constexpr int32_t SND_POOL_CUES = 880640;
constexpr int32_t SND_POOL_TONES = 317440;
constexpr int32_t SND_POOL_VOICES = 112640;
constexpr int32_t SND_POOL_MIREL = 51200;

// Results of sfx_load_bank and the name tables.
enum sfx_result : int {
    SFX_OK = 0,
    SFX_CANNOT_OPEN = -2,
    SFX_BAD_CHUNK = -3,
    SFX_POOL_FULL = -4,
    SFX_CARD_FULL = -5,
    SFX_NAMES_FULL = -6,
    SFX_SONGS_FULL = -7,
    SFX_NOT_FOUND = -8,
};

using sfx_name = std::array<char, SFX_NAME_SIZE>;
extern std::array<sfx_name, SAMPLE_NAMES_MAX> sample_name_table;
extern int sample_name_count;
extern std::array<sfx_name, SONG_NAMES_MAX> song_name_table;
extern int song_name_count;

// A tone sequence for the PC speaker, by sample number - 1.
struct sfx_tone_entry {
    const int32_t* data;
    const int32_t* loop;
    const int32_t* end;
    int32_t value;
};
extern std::array<sfx_tone_entry, SAMPLE_NAMES_MAX> sfx_tone_table;
// The newest copy of each song chunk, by song number - 1. Songs are loaded, never played.
extern std::array<const uint8_t*, SONG_NAMES_MAX> sfx_song_table;

// Forgets every name, tone and song (the samples go with the pool).
void sfx_reset();
int sfx_load_bank(const char* file_name);
int sfx_register_sample_name(const char* name);
int sfx_find_sample_name(const char* name);
int sfx_sample_number(const char* name);
int sfx_register_song_name(const char* name);

// The pool by the volume settings, then the four banks; a bank that fails shows a message box.
void snd_load_banks();
// Gives the pool back to the memory manager and forgets every sample (tests, before the
// memory manager starts again).
void snd_release_banks();
