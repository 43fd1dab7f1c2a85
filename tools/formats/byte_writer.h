// The fields of binary files: little-endian numbers, fixed text fields, and the big-endian
// numbers of the IFF and Sun raster headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

struct byte_writer {
    std::string bytes;
    void u8(uint8_t v) { bytes.push_back(static_cast<char>(v)); }
    void u16(uint16_t v) { for (int i = 0; i < 2; ++i) u8(static_cast<uint8_t>(v >> (8 * i))); }
    void u32(uint32_t v) { for (int i = 0; i < 4; ++i) u8(static_cast<uint8_t>(v >> (8 * i))); }
    void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void f32(float v) { uint32_t u; std::memcpy(&u, &v, 4); u32(u); }
    void f64(double v) { uint64_t u; std::memcpy(&u, &v, 8); for (int i = 0; i < 8; ++i) u8(static_cast<uint8_t>(u >> (8 * i))); }
    void be16(uint16_t v) { u8(static_cast<uint8_t>(v >> 8)); u8(static_cast<uint8_t>(v)); }
    void be32(uint32_t v) { for (int i = 3; i >= 0; --i) u8(static_cast<uint8_t>(v >> (8 * i))); }
    // A text field of `field` bytes: cut to fit, the rest NUL.
    void text(const std::string& s, size_t field) {
        for (size_t i = 0; i < field; ++i) u8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
    }
    void raw(const std::string& s) { bytes += s; }
    void pad_to(size_t size) { while (bytes.size() < size) u8(0); }
    // Fields whose values are known only once what follows them is written.
    void u16_at(size_t at, uint16_t v) { for (int i = 0; i < 2; ++i) bytes.at(at + i) = static_cast<char>(v >> (8 * i)); }
    void u32_at(size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) bytes.at(at + i) = static_cast<char>(v >> (8 * i)); }
};
