// Sound bank chunks (.sfx) on the byte writer: samples raw and packed, speaker tones, songs.
#pragma once

#include "formats/byte_writer.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

// The four-bit codes of a packed sample, each a step from the previous sample.
inline constexpr std::array<int, 16> SFX_SPL2_DELTAS = {-128, -64, -32, -16, -8, -4, -2, -1, 0, 1, 2, 4, 8, 16, 32, 64};

// A chunk with any tag: the tag, the size of the whole chunk, then the body.
inline void sfx_write_chunk(byte_writer& w, const char* tag, const std::string& body) {
    w.text(tag, 4);
    w.i32(static_cast<int32_t>(8 + body.size()));
    w.raw(body);
}

// An "SMPL" chunk: raw signed 8-bit samples. loop_start equal to the length: no loop.
inline void sfx_write_smpl(byte_writer& w, const std::string& name, int32_t loop_start, const std::vector<int8_t>& data) {
    byte_writer body;
    body.text(name, 32);
    body.i32(loop_start);
    body.i32(static_cast<int32_t>(data.size()));
    for (int8_t v : data) body.u8(static_cast<uint8_t>(v));
    sfx_write_chunk(w, "SMPL", body.bytes);
}

// An "SPL2" chunk from its packed bytes as they stand (length samples, (length + 1) / 2 bytes).
inline void sfx_write_spl2_packed(byte_writer& w, const std::string& name, int32_t loop_start, int32_t length,
                                  const std::string& packed) {
    byte_writer body;
    body.text(name, 32);
    body.i32(loop_start);
    body.i32(length);
    body.raw(packed);
    sfx_write_chunk(w, "SPL2", body.bytes);
}

// Packs samples into four-bit steps, choosing each code by what the reader will rebuild, so the
// error never accumulates. `rebuilt` receives the samples the reader will see.
inline std::string sfx_pack_spl2(const std::vector<int8_t>& data, std::vector<int8_t>* rebuilt = nullptr) {
    std::string packed((data.size() + 1) / 2, '\0');
    uint8_t value = 0;
    if (rebuilt != nullptr) rebuilt->clear();
    for (size_t i = 0; i < data.size(); ++i) {
        int best = 8;
        int best_error = 1 << 30;
        for (int code = 0; code < 16; ++code) {
            auto next = static_cast<int8_t>(static_cast<uint8_t>(value + SFX_SPL2_DELTAS[static_cast<size_t>(code)]));
            int error = std::abs(static_cast<int>(next) - static_cast<int>(data[i]));
            if (error < best_error) {
                best_error = error;
                best = code;
            }
        }
        value = static_cast<uint8_t>(value + SFX_SPL2_DELTAS[static_cast<size_t>(best)]);
        if (rebuilt != nullptr) rebuilt->push_back(static_cast<int8_t>(value));
        packed[i / 2] = static_cast<char>(static_cast<uint8_t>(packed[i / 2]) | (i % 2 == 0 ? best : best << 4));
    }
    return packed;
}

inline void sfx_write_spl2(byte_writer& w, const std::string& name, int32_t loop_start, const std::vector<int8_t>& data) {
    sfx_write_spl2_packed(w, name, loop_start, static_cast<int32_t>(data.size()), sfx_pack_spl2(data));
}

// A "BEEP" chunk: tone words for the PC speaker, the loop position a word index.
inline void sfx_write_beep(byte_writer& w, const std::string& name, int32_t value, int32_t loop,
                           const std::vector<int32_t>& words) {
    byte_writer body;
    body.text(name, 32);
    body.i32(value);
    body.i32(static_cast<int32_t>(words.size()));
    body.i32(loop);
    for (int32_t v : words) body.i32(v);
    sfx_write_chunk(w, "BEEP", body.bytes);
}

// A "SONG" chunk: the 1108-byte header with the channel count at 1096, then the pattern data.
inline void sfx_write_song(byte_writer& w, const std::string& name, int32_t channels, const std::string& patterns) {
    byte_writer body;
    body.text(name, 32);
    body.pad_to(1096 - 8);
    body.i32(channels);
    body.pad_to(1108 - 8);
    body.raw(patterns);
    sfx_write_chunk(w, "SONG", body.bytes);
}
