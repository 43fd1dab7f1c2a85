// The picture store: BMP (plain and RLE8) and IFF (planar ILBM and chunky PBM, plain and ByteRun1) pictures by slot.
#include "frame/image.h"

#include "frame/error.h"
#include "frame/memstack.h"
#include "frame/misc.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

std::array<image_slot, IMAGE_SLOTS> image_slot_table{};
uint8_t image_store_ready = 0;
int32_t image_peak_slots = 0;

namespace {

constexpr int32_t BMP_FILE_HEADER_SIZE = 14;
constexpr int32_t BMP_INFO_HEADER_MIN = 40;
constexpr int32_t IFF_BMHD_SIZE = 20;

uint32_t le16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | (p[1] << 8)); }
int32_t le32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}
uint32_t be16(const uint8_t* p) { return static_cast<uint32_t>((p[0] << 8) | p[1]); }
uint32_t be32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

[[noreturn]] void corrupt(const image_slot& slot) { raise_dorun_error("Load corrupt", slot.name, ERR_BMP); }

image_slot& slot_at(int slot, const char* range_message) {
    if (slot < 0 || slot >= IMAGE_SLOTS) raise_fatal(range_message);
    return image_slot_table[static_cast<size_t>(slot)];
}

bool slot_free(const image_slot& s) {
    return s.header == nullptr && s.encoded == nullptr && s.pixels == nullptr && s.spare == nullptr &&
           s.palette == nullptr;
}

uint8_t* copy_block(const uint8_t* data, int32_t size) {
    auto* block = static_cast<uint8_t*>(mmalloc(static_cast<size_t>(std::max(size, 1))));
    if (size > 0) std::memcpy(block, data, static_cast<size_t>(size));
    return block;
}

void check_size(const image_slot& slot, int64_t width, int64_t height) {
    if (width <= 0 || height <= 0 || width > IMAGE_MAX_SIDE || height > IMAGE_MAX_SIDE) corrupt(slot);
}

int64_t bmp_stride(int64_t width) { return (width + 3) & ~int64_t{3}; }

image_type type_from_name(const char* name) {
    const char* dot = std::strrchr(name, '.');
    const char* slash = std::strrchr(name, '\\');
    const char* fwd = std::strrchr(name, '/');
    if (dot == nullptr || (slash != nullptr && slash > dot) || (fwd != nullptr && fwd > dot)) return IMAGE_EMPTY;
    for (const char* ext : {".lbm", ".bbm", ".ldw"})
        if (strcasecmp(dot, ext) == 0) return IMAGE_IFF;
    for (const char* ext : {".bmp", ".bdw"})
        if (strcasecmp(dot, ext) == 0) return IMAGE_BMP;
    return IMAGE_EMPTY;
}

// ByteRun1 into exactly `count` bytes; false when the data runs out or a run passes the end.
bool byterun1_row(const uint8_t*& p, const uint8_t* end, uint8_t* out, int32_t count) {
    int32_t done = 0;
    while (done < count) {
        if (p >= end) return false;
        int c = *p++;
        if (c < 128) {
            int n = c + 1;
            if (end - p < n || done + n > count) return false;
            std::memcpy(out + done, p, static_cast<size_t>(n));
            p += n;
            done += n;
        } else if (c > 128) {
            int n = 257 - c;
            if (p >= end || done + n > count) return false;
            std::memset(out + done, *p++, static_cast<size_t>(n));
            done += n;
        }
    }
    return true;
}

int32_t plane_row_bytes(int32_t width) { return ((width + 15) / 16) * 2; }

// One row of bit planes (first byte's top bit the leftmost pixel) into one byte a pixel.
void planes_to_chunky(const uint8_t* planes, int32_t row_bytes, int32_t plane_count, int32_t width, uint8_t* out) {
    std::memset(out, 0, static_cast<size_t>(width));
    for (int32_t plane = 0; plane < plane_count; ++plane) {
        const uint8_t* bits = planes + static_cast<ptrdiff_t>(plane) * row_bytes;
        const uint8_t value = static_cast<uint8_t>(1u << plane);
        for (int32_t x = 0; x < width; ++x)
            if (bits[x >> 3] & (0x80 >> (x & 7))) out[x] |= value;
    }
}

// Decodes an IFF body (ByteRun1 when compressed) into width x height bytes; false on bad data.
bool iff_decode(const image_slot& s, const uint8_t* data, int32_t size, uint8_t* pixels, bool compressed) {
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    if (s.planar) {
        const int32_t row_bytes = plane_row_bytes(s.width);
        const int32_t stored_planes = s.planes + (s.masking == 1 ? 1 : 0);
        uint8_t row[IMAGE_MAX_SIDE / 8 * 9 + 16];
        for (int32_t y = 0; y < s.height; ++y) {
            for (int32_t plane = 0; plane < stored_planes; ++plane) {
                uint8_t* out = row + static_cast<ptrdiff_t>(plane) * row_bytes;
                if (compressed) {
                    if (!byterun1_row(p, end, out, row_bytes)) return false;
                } else {
                    if (end - p < row_bytes) return false;
                    std::memcpy(out, p, static_cast<size_t>(row_bytes));
                    p += row_bytes;
                }
            }
            planes_to_chunky(row, row_bytes, s.planes, s.width, pixels + static_cast<ptrdiff_t>(y) * s.width);
        }
        return true;
    }
    // Chunky rows are decoded at an even width and kept at the picture's width.
    const int32_t even = (s.width + 1) & ~1;
    uint8_t row[IMAGE_MAX_SIDE + 2];
    for (int32_t y = 0; y < s.height; ++y) {
        if (compressed) {
            if (!byterun1_row(p, end, row, even)) return false;
        } else {
            int32_t stride = size >= static_cast<int64_t>(even) * s.height ? even : s.width;
            if (end - p < stride) return false;
            std::memcpy(row, p, static_cast<size_t>(s.width));
            p += stride;
        }
        std::memcpy(pixels + static_cast<ptrdiff_t>(y) * s.width, row, static_cast<size_t>(s.width));
    }
    return true;
}

void decode_into(image_slot& s, uint8_t* buffer) {
    if (s.type == IMAGE_BMP) {
        std::memset(buffer, 0, static_cast<size_t>(s.pixel_count));
        if (s.compression != 1) raise_dorun_error("image - Unknown BMP Compression", s.name, ERR_GENERAL);
        if (!bmp_decode_rle8(s.encoded, s.encoded_size, buffer, s.width, s.height)) corrupt(s);
        return;
    }
    if (!iff_decode(s, s.encoded, s.encoded_size, buffer, true)) corrupt(s);
}

// n bytes of one value: the pictures' runs are mostly a few pixels long, and a library call for
// each costs more than the filling. Short runs are written as two overlapping stores.
inline void fill_run(uint8_t* p, uint8_t value, size_t n) {
    if (n >= 16) {
        std::memset(p, value, n);
        return;
    }
    const uint64_t v8 = value * 0x0101010101010101ull;
    if (n >= 8) {
        std::memcpy(p, &v8, 8);
        std::memcpy(p + n - 8, &v8, 8);
    } else if (n >= 4) {
        const uint32_t v4 = static_cast<uint32_t>(v8);
        std::memcpy(p, &v4, 4);
        std::memcpy(p + n - 4, &v4, 4);
    } else if (n >= 2) {
        const uint16_t v2 = static_cast<uint16_t>(v8);
        std::memcpy(p, &v2, 2);
        std::memcpy(p + n - 2, &v2, 2);
    } else if (n == 1) {
        *p = value;
    }
}

}  // namespace

bool bmp_decode_rle8(const uint8_t* data, int32_t size, uint8_t* pixels, int32_t width, int32_t height) {
    int32_t x = 0, row = height - 1;   // rows are written from the bottom of the picture up
    int32_t i = 0;
    // The part of the next n pixels of the row that lies inside the picture, as [from, to) of x;
    // the rest of a run is dropped.
    auto inside = [&](int32_t n, int32_t& from, int32_t& to) {
        from = std::max(x, 0), to = std::min(x + n, width);
        return row >= 0 && row < height && from < to;
    };
    while (i + 1 < size) {
        int n = data[i], value = data[i + 1];
        i += 2;
        if (n > 0) {
            int32_t from, to;
            if (inside(n, from, to)) fill_run(pixels + static_cast<ptrdiff_t>(row) * width + from, static_cast<uint8_t>(value), static_cast<size_t>(to - from));
            x += n;
            continue;
        }
        switch (value) {
        case 0:
            x = 0;
            --row;
            break;
        case 1:
            return true;
        case 2:
            if (i + 1 >= size) return false;
            x += data[i];
            row -= data[i + 1];
            i += 2;
            break;
        default: {
            if (size - i < value) return false;
            int32_t from, to;
            if (inside(value, from, to))
                std::memcpy(pixels + static_cast<ptrdiff_t>(row) * width + from, data + i + (from - x), static_cast<size_t>(to - from));
            x += value;
            i += value + (value & 1);
            break;
        }
        }
    }
    // Data that stops without the end-of-picture code is a cut-off file.
    return false;
}

void image_reset_slots() {
    for (int i = 0; i < IMAGE_SLOTS; ++i) {
        image_slot_table[static_cast<size_t>(i)] = image_slot{};
        image_slot_table[static_cast<size_t>(i)].index = i;
    }
    image_store_ready = 1;
    image_peak_slots = 0;
}

int image_slots_in_use() {
    int used = 0;
    for (const image_slot& s : image_slot_table) used += slot_free(s) ? 0 : 1;
    return used;
}

void image_unload_all() {
    if (!image_store_ready) return;
    for (int i = 0; i < IMAGE_SLOTS; ++i) image_unload_image(i, IMAGE_UNLOAD_ALL);
}

namespace {

// The file and info headers and the palette: everything before the pixel data. Returns where
// the pixel data starts.
int32_t read_bmp_head(image_slot& s, const uint8_t* data, int32_t size) {
    if (size < BMP_FILE_HEADER_SIZE + BMP_INFO_HEADER_MIN || data[0] != 'B' || data[1] != 'M') corrupt(s);
    s.header = copy_block(data, BMP_FILE_HEADER_SIZE);
    if (le16(data + 28) != 8) raise_dorun_error("Incorrect Bitmap colour count!", s.name, ERR_BMP);
    const int32_t info_size = le32(data + 14);
    const int32_t width = le32(data + 18);
    const int32_t raw_height = le32(data + 22);
    const int32_t compression = le32(data + 30);
    int32_t colours = le32(data + 46);
    const int32_t offset = le32(data + 10);
    if (info_size < BMP_INFO_HEADER_MIN || info_size > size - BMP_FILE_HEADER_SIZE) corrupt(s);
    if (raw_height == INT32_MIN) corrupt(s);
    const int32_t height = raw_height < 0 ? -raw_height : raw_height;
    check_size(s, width, height);
    if (colours == 0) colours = 256;
    if (colours < 0 || colours > 256) corrupt(s);
    const int32_t palette_at = BMP_FILE_HEADER_SIZE + info_size;
    if (static_cast<int64_t>(palette_at) + colours * 4 > size) corrupt(s);
    if (offset < palette_at || offset > size) corrupt(s);

    s.width = width;
    s.height = height;
    s.compression = compression;
    s.pixel_count = width * height;
    s.top_down = raw_height < 0;
    s.palette = static_cast<uint8_t*>(cmalloc(IMAGE_PALETTE_SIZE));
    for (int32_t i = 0; i < colours; ++i) {
        const uint8_t* q = data + palette_at + i * 4;
        s.palette[i * 3] = q[2];
        s.palette[i * 3 + 1] = q[1];
        s.palette[i * 3 + 2] = q[0];
    }
    if (compression != 0 && s.top_down) corrupt(s);
    // Rows are padded to a multiple of four bytes and stored bottom row first.
    if (compression == 0 && offset + bmp_stride(width) * height > size) corrupt(s);
    return offset;
}

// What read_bmp_head would find in a file's first `got` bytes, without raising: the pixel
// data's offset when the header is whole, sound, and held in those bytes; -1 otherwise.
int32_t sound_bmp_head(const uint8_t* data, int32_t got, int32_t size) {
    if (got < BMP_FILE_HEADER_SIZE + BMP_INFO_HEADER_MIN || data[0] != 'B' || data[1] != 'M' || le16(data + 28) != 8)
        return -1;
    const int32_t info_size = le32(data + 14);
    const int32_t width = le32(data + 18);
    const int32_t raw_height = le32(data + 22);
    const int32_t compression = le32(data + 30);
    int32_t colours = le32(data + 46);
    const int32_t offset = le32(data + 10);
    if (info_size < BMP_INFO_HEADER_MIN || info_size > size - BMP_FILE_HEADER_SIZE || raw_height == INT32_MIN) return -1;
    const int32_t height = raw_height < 0 ? -raw_height : raw_height;
    if (width <= 0 || height <= 0 || width > IMAGE_MAX_SIDE || height > IMAGE_MAX_SIDE) return -1;
    if (colours == 0) colours = 256;
    if (colours < 0 || colours > 256) return -1;
    const int64_t palette_at = BMP_FILE_HEADER_SIZE + info_size;
    if (palette_at + colours * 4 > got || offset < palette_at || offset > size) return -1;
    if (compression != 0 && raw_height < 0) return -1;
    if (compression == 0 && offset + bmp_stride(width) * height > size) return -1;
    return offset;
}

// A BMP file whose head read_bmp_head takes without a word, opened and its head read. The file
// is read by position, past the stream's buffer: most of the store's pictures are smaller than
// the head read, and the rest go straight into the block that keeps them.
struct bmp_file {
    static constexpr int32_t HEAD_BYTES = 16384;
    FILE* file = nullptr;
    int32_t size = 0;
    int32_t offset = -1;  // of the pixel data; -1 when the head is not sound or the file not there
    int32_t got = 0;
    uint8_t head[HEAD_BYTES];
    ~bmp_file() {
        if (file != nullptr) file_close(file);
    }
    // n bytes from position at: from the head when it holds them.
    bool read_at(uint8_t* to, int64_t n, int64_t at) const {
        if (at + n <= got) {
            std::memcpy(to, head + at, static_cast<size_t>(n));
            return true;
        }
        while (n > 0) {
            const ssize_t r = pread(fileno(file), to, static_cast<size_t>(n), at);
            if (r <= 0) return false;
            to += r;
            at += r;
            n -= r;
        }
        return true;
    }
};

bool open_bmp(bmp_file& b, const char* file_name) {
    b.file = file_open(file_name, "rb");
    if (b.file == nullptr) return false;
    struct stat st {};
    if (fstat(fileno(b.file), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > INT32_MAX - 64) return false;
    b.size = static_cast<int32_t>(st.st_size);
    const int32_t want = std::min(b.size, bmp_file::HEAD_BYTES);
    const ssize_t r = pread(fileno(b.file), b.head, static_cast<size_t>(want), 0);
    b.got = r > 0 ? static_cast<int32_t>(r) : 0;
    b.offset = sound_bmp_head(b.head, b.got, b.size);
    return b.offset >= 0;
}

// The pixel data of a file whose head is sound, into the block that keeps it. False when it
// could not be read.
bool read_bmp_pixels(image_slot& s, const bmp_file& b) {
    const int32_t width = le32(b.head + 18), raw_height = le32(b.head + 22);
    const int32_t height = raw_height < 0 ? -raw_height : raw_height;
    const bool encoded = le32(b.head + 30) != 0;
    const int32_t data_size = b.size - b.offset;
    uint8_t* block = static_cast<uint8_t*>(mmalloc(static_cast<size_t>(encoded ? std::max(data_size, 1) : width * height)));
    bool read = true;
    const int64_t stride = bmp_stride(width);
    if (encoded) {
        read = b.read_at(block, data_size, b.offset);
    } else if (stride == width) {
        read = b.read_at(block, static_cast<int64_t>(width) * height, b.offset);
        if (read && raw_height > 0) {
            // Stored bottom row first: turned over where it lies.
            uint8_t swap[IMAGE_MAX_SIDE];
            for (int32_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
                uint8_t* t = block + static_cast<ptrdiff_t>(top) * width;
                uint8_t* u = block + static_cast<ptrdiff_t>(bottom) * width;
                std::memcpy(swap, t, static_cast<size_t>(width));
                std::memcpy(t, u, static_cast<size_t>(width));
                std::memcpy(u, swap, static_cast<size_t>(width));
            }
        }
    } else {
        // Padded rows, read whole when the head does not hold them: each row in the order the
        // file holds them, into its place on the screen.
        const int64_t rows_size = stride * height;
        const bool in_head = b.offset + rows_size <= b.got;
        uint8_t* rows = in_head ? nullptr : static_cast<uint8_t*>(mmalloc(static_cast<size_t>(rows_size)));
        const uint8_t* from = in_head ? b.head + b.offset : rows;
        read = in_head || b.read_at(rows, rows_size, b.offset);
        for (int32_t row = 0; read && row < height; ++row)
            std::memcpy(block + static_cast<ptrdiff_t>(raw_height < 0 ? row : height - 1 - row) * width,
                        from + row * stride, static_cast<size_t>(width));
        if (rows != nullptr) mfree_block(rows);
    }
    if (!read) {
        mfree_block(block);
        return false;
    }
    if (encoded) {
        s.encoded_size = data_size;
        s.encoded = block;
    } else {
        s.pixels = block;
    }
    return true;
}

// The BMP read in two parts, its header and then its pixel data. False when the file's header
// is not one read_bmp_head takes without a word (the whole file is then read the plain way,
// which reports what is wrong) or the file could not be read.
bool load_bmp_in_place(image_slot& s, const char* file_name) {
    bmp_file b;
    if (!open_bmp(b, file_name) || !read_bmp_pixels(s, b)) return false;
    s.file_size = b.size;
    read_bmp_head(s, b.head, b.size);
    return true;
}

// A picture taken with its pixels left on the disc is read whole the first time they are asked
// for. The file was sound when it was taken; one that has changed since is reported as damaged.
void bring_in(image_slot& s) {
    if (s.deferred == 0) return;
    s.deferred = 0;
    bmp_file b;
    if (!open_bmp(b, s.name)) {
        if (b.file == nullptr) raise_dorun_error("image file not found", s.name, ERR_FILE_NOT_FOUND);
        corrupt(s);
    }
    if (b.size != s.file_size || std::memcmp(b.head, s.header, BMP_FILE_HEADER_SIZE) != 0 || !read_bmp_pixels(s, b))
        corrupt(s);
}

}  // namespace

void image_read_bmp(image_slot& s, const uint8_t* data, int32_t size) {
    const int32_t offset = read_bmp_head(s, data, size);
    if (s.compression != 0) {
        s.encoded_size = size - offset;
        s.encoded = copy_block(data + offset, s.encoded_size);
        return;
    }
    const int64_t stride = bmp_stride(s.width);
    s.pixels = static_cast<uint8_t*>(mmalloc(static_cast<size_t>(s.pixel_count)));
    for (int32_t row = 0; row < s.height; ++row) {
        int32_t file_row = s.top_down ? row : s.height - 1 - row;
        std::memcpy(s.pixels + static_cast<ptrdiff_t>(row) * s.width, data + offset + file_row * stride,
                    static_cast<size_t>(s.width));
    }
}

void image_read_lbm(image_slot& s, const uint8_t* data, int32_t size) {
    if (size < 12 || std::memcmp(data, "FORM", 4) != 0)
        raise_dorun_error("image .LBM not a suitable file", s.name, ERR_PICTURE);
    // The ILBM format stores its body as bit planes: taken as one byte a pixel, an ordinary ILBM comes out scrambled.
    s.planar = std::memcmp(data + 8, "ILBM", 4) == 0;
    int32_t at = 12;
    bool have_header = false;
    while (at + 8 <= size) {
        const uint8_t* chunk = data + at;
        uint32_t length = be32(chunk + 4);
        if (length > static_cast<uint32_t>(size - at - 8)) corrupt(s);
        const uint8_t* body = chunk + 8;
        const auto n = static_cast<int32_t>(length);
        if (std::memcmp(chunk, "BMHD", 4) == 0) {
            if (n < IFF_BMHD_SIZE || have_header) corrupt(s);
            s.header = copy_block(body, IFF_BMHD_SIZE);
            s.width = static_cast<int32_t>(be16(body));
            s.height = static_cast<int32_t>(be16(body + 2));
            s.planes = body[8];
            s.masking = body[9];
            s.compression = body[10];
            have_header = true;
        } else if (std::memcmp(chunk, "CMAP", 4) == 0) {
            if (s.palette == nullptr) s.palette = static_cast<uint8_t*>(cmalloc(IMAGE_PALETTE_SIZE));
            std::memcpy(s.palette, body, static_cast<size_t>(std::min(n / 3, 256) * 3));
        } else if (std::memcmp(chunk, "BODY", 4) == 0) {
            if (!have_header) corrupt(s);
            if (s.width == 0 || s.height == 0) raise_dorun_error("image - Load corrupt pw", s.name, ERR_BMP);
            check_size(s, s.width, s.height);
            if (s.compression > 1) corrupt(s);
            if (s.planar && (s.planes < 1 || s.planes > 8)) corrupt(s);
            s.pixel_count = s.width * s.height;
            if (s.palette == nullptr) s.palette = static_cast<uint8_t*>(cmalloc(IMAGE_PALETTE_SIZE));
            if (s.compression != 0) {
                s.encoded_size = n;
                s.encoded = copy_block(body, n);
                return;
            }
            s.pixels = static_cast<uint8_t*>(mmalloc(static_cast<size_t>(s.pixel_count)));
            if (!iff_decode(s, body, n, s.pixels, false)) corrupt(s);
            return;
        }
        at += 8 + n + (n & 1);
    }
    if (have_header && (s.width == 0 || s.height == 0))
        raise_dorun_error("image - Load corrupt pw", s.name, ERR_BMP);
    corrupt(s);
}

namespace {

int take_free_slot(const char* file_name, image_type* type) {
    int found = -1;
    for (int i = 0; i < IMAGE_SLOTS; ++i) {
        if (slot_free(image_slot_table[static_cast<size_t>(i)])) {
            found = i;
            break;
        }
    }
    if (found < 0) raise_fatal("image - Get free slot failure");
    image_slot& s = image_slot_table[static_cast<size_t>(found)];
    s = image_slot{};
    s.index = found;
    *type = type_from_name(file_name);
    // No error number: the plain report prints the message itself, the verbose part names the file.
    if (*type == IMAGE_EMPTY) raise_error_code("image - Unrecognised file type", file_name, ERR_NONE);
    std::strncpy(s.name, file_name, IMAGE_NAME_SIZE - 1);
    s.name[IMAGE_NAME_SIZE - 1] = '\0';
    return found;
}

}  // namespace

int image_load_image_later(const char* file_name) {
    image_type type = IMAGE_EMPTY;
    const int found = take_free_slot(file_name, &type);
    image_slot& s = image_slot_table[static_cast<size_t>(found)];
    bmp_file b;
    // Only a whole, sound BMP file whose name fits the slot waits: it can be found again by
    // name and nothing about it is left to report. Everything else is read now.
    if (type != IMAGE_BMP || std::strlen(file_name) >= IMAGE_NAME_SIZE || !open_bmp(b, file_name))
        return image_load_image(file_name);
    s.type = type;
    s.file_size = b.size;
    read_bmp_head(s, b.head, b.size);
    s.deferred = 1;
    image_peak_slots = std::max(image_peak_slots, static_cast<int32_t>(image_slots_in_use()));
    return found;
}

int image_load_image(const char* file_name) {
    image_type type = IMAGE_EMPTY;
    const int found = take_free_slot(file_name, &type);
    image_slot& s = image_slot_table[static_cast<size_t>(found)];
    if (type == IMAGE_BMP && load_bmp_in_place(s, file_name)) {
        s.type = type;
        image_peak_slots = std::max(image_peak_slots, static_cast<int32_t>(image_slots_in_use()));
        return found;
    }
    // What the first way could not take whole starts again from a clean slot.
    s = image_slot{};
    s.index = found;
    std::strncpy(s.name, file_name, IMAGE_NAME_SIZE - 1);
    s.name[IMAGE_NAME_SIZE - 1] = '\0';
    int32_t size = 0;
    char* buffer = read_whole_file(file_name, &size);
    if (buffer == nullptr) raise_dorun_error("image file not found", file_name, ERR_FILE_NOT_FOUND);
    s.type = type;
    s.file_size = size;
    const auto* data = reinterpret_cast<const uint8_t*>(buffer);
    if (type == IMAGE_BMP)
        image_read_bmp(s, data, size);
    else
        image_read_lbm(s, data, size);
    mfree_block(buffer);
    image_peak_slots = std::max(image_peak_slots, static_cast<int32_t>(image_slots_in_use()));
    return found;
}

void image_unload_image(int slot, int flags) {
    if (slot < 0 || slot >= IMAGE_SLOTS) {
        // Nothing was loaded under a negative number: callers pass -1 for "no picture".
        if (slot < 0) return;
        raise_fatal("image - image_unload_image range");
    }
    image_slot& s = image_slot_table[static_cast<size_t>(slot)];
    // Pixels still on the disc are let go like pixels in memory.
    if (flags & (IMAGE_FREE_ENCODED | IMAGE_FREE_PIXELS)) s.deferred = 0;
    if (flags & IMAGE_FREE_ENCODED) {
        s.encoded = static_cast<uint8_t*>(mfree(s.encoded));
        s.encoded_size = 0;
    }
    if ((flags & IMAGE_FREE_PIXELS) || ((flags & IMAGE_FREE_PIXELS_IF_ENCODED) && s.encoded != nullptr))
        s.pixels = static_cast<uint8_t*>(mfree(s.pixels));
    if (flags & IMAGE_FREE_HEADER) s.header = static_cast<uint8_t*>(mfree(s.header));
    if (flags & IMAGE_FREE_SPARE) s.spare = static_cast<uint8_t*>(mfree(s.spare));
    if (flags & IMAGE_FREE_PALETTE) s.palette = static_cast<uint8_t*>(mfree(s.palette));
    if (flags == IMAGE_UNLOAD_ALL) {
        s.type = IMAGE_EMPTY;
        s.width = s.height = 0;
    }
}

int image_decode(int slot) {
    image_slot& s = slot_at(slot, "image - image_decode range");
    if (s.type == IMAGE_EMPTY) return 0;
    bring_in(s);
    if (s.encoded == nullptr) return s.pixels != nullptr;
    if (s.pixels == nullptr) s.pixels = static_cast<uint8_t*>(mmalloc(static_cast<size_t>(s.pixel_count)));
    decode_into(s, s.pixels);
    return 1;
}

void image_decode_to_buffer(int slot, uint8_t* buffer) {
    image_slot& s = slot_at(slot, "image - image_decode range");
    if (s.type == IMAGE_EMPTY || buffer == nullptr) return;
    bring_in(s);
    if (s.encoded != nullptr) {
        decode_into(s, buffer);
        return;
    }
    if (s.pixels != nullptr) std::memcpy(buffer, s.pixels, static_cast<size_t>(s.pixel_count));
}

int32_t image_get_width(int slot) { return slot_at(slot, "image - image_get_width range").width; }
int32_t image_get_height(int slot) { return slot_at(slot, "image - image_get_height range").height; }
uint8_t* image_get_palette(int slot) { return slot_at(slot, "image - image_get_palette range").palette; }
uint8_t* image_get_pixels(int slot) {
    image_slot& s = slot_at(slot, "image - image_get_pixels range");
    bring_in(s);
    return s.pixels;
}
uint8_t* image_get_data(int slot) {
    image_slot& s = slot_at(slot, "image - image_get_data range");
    bring_in(s);
    return s.encoded;
}
