// The BMP and IFF writers.
#include "formats/pictures.h"

#include "formats/byte_writer.h"

#include <algorithm>

palette_table grey_palette() {
    palette_table p{};
    for (int i = 0; i < 256; ++i) p[static_cast<size_t>(i)] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
    return p;
}

namespace {

// Fourteen bytes: the two-byte "BM" tag, then three 32-bit words for the file size, a reserved
// zero and the offset of the pixel data.
constexpr uint32_t BMP_FILE_HEADER = 14;
constexpr uint32_t BMP_PIXELS_PER_METRE = 2835;   // 72 dots an inch

// Pixels are packed with no row padding, top row first, so row y starts y * width bytes in.
const uint8_t* row_of(const std::vector<uint8_t>& pixels, int32_t width, int32_t y) {
    return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
}

// Rows are written from the last pixel row up, because a positive height in the header means
// bottom-up storage.
std::string plain_body(int32_t width, int32_t height, const std::vector<uint8_t>& pixels) {
    std::string data;
    // Each row is rounded up to a multiple of four bytes: width 5 gives (5 + 3) & ~3 = 8, so three
    // zero bytes follow each row.
    const int32_t stride = (width + 3) & ~3;
    for (int32_t y = height - 1; y >= 0; --y) {
        data.append(reinterpret_cast<const char*>(row_of(pixels, width, y)), static_cast<size_t>(width));
        data.append(static_cast<size_t>(stride - width), '\0');
    }
    return data;
}

// Runs of at most 255 pixels, each row ended by 0 0 and the picture by 0 1.
std::string rle8_body(int32_t width, int32_t height, const std::vector<uint8_t>& pixels) {
    std::string data;
    for (int32_t y = height - 1; y >= 0; --y) {
        const uint8_t* row = row_of(pixels, width, y);
        int32_t x = 0;
        while (x < width) {
            // Only encoded count/index pairs are written, never absolute runs, so a row with no
            // repeats costs two bytes a pixel; a row of 300 equal pixels becomes runs of 255 and
            // 45.
            int32_t run = 1;
            while (x + run < width && run < 255 && row[x + run] == row[x]) ++run;
            data.push_back(static_cast<char>(run));
            data.push_back(static_cast<char>(row[x]));
            x += run;
        }
        data.push_back(0);
        data.push_back(0);
    }
    data.push_back(0);
    data.push_back(1);
    return data;
}

// The size field is the whole file, pixel offset plus body length; the offset tells the reader
// where the body starts after the headers and palette.
void file_header(byte_writer& b, uint32_t offset, uint32_t data_size) {
    b.raw("BM");
    b.u32(offset + data_size);
    b.u32(0);
    b.u32(offset);
}

}  // namespace

std::string bmp8_bytes(int32_t width, int32_t height, const std::vector<uint8_t>& pixels, const palette_table& palette,
                       const bmp8_options& options) {
    const std::string data = options.rle8 ? rle8_body(width, height, pixels) : plain_body(width, height, pixels);
    // A 12-byte core header takes 3-byte palette entries, any other size 4-byte ones. The offset
    // is 14 + 40 + 1024 = 1078 by default, or 14 + 12 + 768 = 794 for the core header.
    const bool core = options.header_size == 12;
    const uint32_t offset = BMP_FILE_HEADER + options.header_size + 256 * (core ? 3 : 4);
    byte_writer b;
    file_header(b, offset, static_cast<uint32_t>(data.size()));
    b.u32(options.header_size);
    if (core) {
        // The core header stores width and height as 16-bit fields.
        b.u16(static_cast<uint16_t>(width));
        b.u16(static_cast<uint16_t>(height));
        b.u16(1);
        b.u16(8);
    } else {
        b.i32(width);
        b.i32(height);
        b.u16(1);
        b.u16(8);
        // The compression field is 1 (RLE8) or 0 (uncompressed) unless an explicit value overrides
        // it.
        b.i32(options.compression_field >= 0 ? options.compression_field : (options.rle8 ? 1 : 0));
        b.u32(static_cast<uint32_t>(data.size()));
        b.u32(BMP_PIXELS_PER_METRE);
        b.u32(BMP_PIXELS_PER_METRE);
        // 256 colours used; 0 important means all of them.
        b.u32(256);
        b.u32(0);
        // This brings a header declared larger than 40 bytes out to its full size, so the palette
        // lands where the offset says.
        b.pad_to(BMP_FILE_HEADER + options.header_size);
    }
    // Entries go blue, green, red, with a fourth zero byte only outside the core form.
    for (const rgb8& e : palette) {
        b.u8(e.b);
        b.u8(e.g);
        b.u8(e.r);
        if (!core) b.u8(0);
    }
    b.raw(data);
    return b.bytes;
}

std::string bmp24_bytes(int32_t width, int32_t height, const std::vector<rgb8>& pixels) {
    // Each row is 3 * width bytes rounded up to four: width 5 gives 15, then 16, so one pad byte.
    const int32_t stride = (3 * width + 3) & ~3;
    const uint32_t offset = BMP_FILE_HEADER + 40;
    byte_writer b;
    file_header(b, offset, static_cast<uint32_t>(stride * height));
    b.u32(40);
    b.i32(width);
    b.i32(height);
    b.u16(1);
    b.u16(24);
    // No compression and no palette, so the pixels start right after the 54 header bytes.
    b.u32(0);
    b.u32(static_cast<uint32_t>(stride * height));
    b.u32(BMP_PIXELS_PER_METRE);
    b.u32(BMP_PIXELS_PER_METRE);
    b.u32(0);
    b.u32(0);
    for (int32_t y = height - 1; y >= 0; --y) {
        for (int32_t x = 0; x < width; ++x) {
            const rgb8& c = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            b.u8(c.b);
            b.u8(c.g);
            b.u8(c.r);
        }
        for (int32_t x = 3 * width; x < stride; ++x) b.u8(0);
    }
    return b.bytes;
}

namespace {

// A run of 3 to 128 equal bytes is written as 257 - run (run 5 gives 252, read back as -4, meaning
// 5 copies) and then the byte. Everything else becomes literals of up to 128 bytes, written as
// length - 1 and the bytes. The literal scan stops where a run of three begins, leaving that run
// to the next pass.
std::string byterun1(const uint8_t* row, int n) {
    std::string out;
    int i = 0;
    while (i < n) {
        int run = 1;
        while (i + run < n && run < 128 && row[i + run] == row[i]) ++run;
        if (run >= 3) {
            out.push_back(static_cast<char>(257 - run));
            out.push_back(static_cast<char>(row[i]));
            i += run;
            continue;
        }
        int start = i, literal = 0;
        while (i < n && literal < 128) {
            int r = 1;
            while (i + r < n && r < 3 && row[i + r] == row[i]) ++r;
            if (r >= 3) break;
            ++i;
            ++literal;
        }
        out.push_back(static_cast<char>(literal - 1));
        out.append(reinterpret_cast<const char*>(row + start), static_cast<size_t>(literal));
    }
    return out;
}

// The tag, then the big-endian body size without the pad byte, then the body. An odd-sized body
// gets a zero byte so the next chunk starts on an even offset.
void chunk(byte_writer& form, const char* name, const std::string& body) {
    form.raw(std::string(name, 4));
    form.be32(static_cast<uint32_t>(body.size()));
    form.raw(body);
    if (body.size() & 1) form.u8(0);
}

}  // namespace

std::string ilbm_bytes(int32_t width, int32_t height, const std::vector<uint8_t>& pixels, const palette_table& palette,
                       bool planar, bool compress) {
    byte_writer bmhd;
    bmhd.be16(static_cast<uint16_t>(width));
    bmhd.be16(static_cast<uint16_t>(height));
    bmhd.be16(0);
    bmhd.be16(0);
    bmhd.u8(8);                    // planes
    bmhd.u8(0);                    // no mask
    bmhd.u8(compress ? 1 : 0);
    bmhd.u8(0);
    bmhd.be16(0);                  // transparent colour
    // Pixel aspect ratio of 10 to 11.
    bmhd.u8(10);
    bmhd.u8(11);
    bmhd.be16(static_cast<uint16_t>(width));
    bmhd.be16(static_cast<uint16_t>(height));
    byte_writer cmap;
    for (const rgb8& e : palette) {
        cmap.u8(e.r);
        cmap.u8(e.g);
        cmap.u8(e.b);
    }
    std::string body;
    // Chunky rows are padded to an even length. Each plane row fills whole 16-bit words: width 20
    // gives 2 words, 4 bytes. The buffer takes the larger size so either layout fits.
    const int even = (width + 1) & ~1;
    const int plane_bytes = ((width + 15) / 16) * 2;
    std::vector<uint8_t> row(static_cast<size_t>(std::max(even, plane_bytes)));
    // IFF bodies run top row first, unlike the BMP writers.
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* line = row_of(pixels, width, y);
        if (planar) {
            // Plane p holds bit p of each index, most significant bit first: pixel 10 sets mask
            // 0x20 in byte 1.
            for (int plane = 0; plane < 8; ++plane) {
                std::fill(row.begin(), row.end(), 0);
                for (int x = 0; x < width; ++x)
                    if (line[x] & (1 << plane)) row[static_cast<size_t>(x >> 3)] |= static_cast<uint8_t>(0x80 >> (x & 7));
                if (compress)
                    body += byterun1(row.data(), plane_bytes);
                else
                    body.append(reinterpret_cast<const char*>(row.data()), static_cast<size_t>(plane_bytes));
            }
        } else {
            std::fill(row.begin(), row.end(), 0);
            std::copy(line, line + width, row.begin());
            if (compress)
                body += byterun1(row.data(), even);
            else
                body.append(reinterpret_cast<const char*>(row.data()), static_cast<size_t>(even));
        }
    }
    byte_writer form;
    // The form type tells the reader the body's layout: bit planes are the ILBM format's own, chunky rows are PBM's.
    form.raw(planar ? "ILBM" : "PBM ");
    chunk(form, "BMHD", bmhd.bytes);
    chunk(form, "CMAP", cmap.bytes);
    chunk(form, "BODY", body);
    byte_writer file;
    file.raw("FORM");
    // The FORM size counts the form type and its chunks, not the FORM tag and this size word.
    file.be32(static_cast<uint32_t>(form.bytes.size()));
    file.raw(form.bytes);
    return file.bytes;
}
