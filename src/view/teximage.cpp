// Texture image files: BMP and Sun raster readers, row unpacking and area-averaging resampling.
#include "view/teximage.h"

#include "view/searchpath.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Deleter for the unique_ptr that owns each opened stream, so the file is closed on every return
// path of the functions that open it.
struct file_closer {
    void operator()(FILE* f) const { std::fclose(f); }
};

// Size of the static stdio buffer that teximage_read_file gives each stream, so the first read
// brings the whole file in.
constexpr size_t IMAGE_READ_BLOCK = 96 * 1024;   // above the largest texture image, 72 kB

// The resampling state of the image being read.
struct resample_state {
    // Source size and output height in pixels; src_w also bounds the source columns resample_row
    // reads, and out_h caps the number of rows written.
    int32_t src_w, src_h, out_h;
    // Fixed-point 16.16 values: x_step and y_step are source pixels per output pixel and row,
    // y_scale is output rows per source row, and area is the share of an output pixel one source
    // pixel covers (512 to 256 gives x_scale and y_scale 0.5, area 0.25 = 16384).
    int32_t x_step, y_step, y_scale, area;
    // Rows stored so far, which is also the next output row; writes past out_h are dropped.
    int32_t rows_written;
    // The 16.16 part of the current output row that the rows already in acc have covered.
    int32_t covered;
    // A source as wide as the texture and as high as its frames: every output pixel is its one
    // source pixel, whole, so the rows are taken as they are.
    bool same_size;
    std::vector<int64_t> acc;   // 3 channels by S columns; wide, so large reductions cannot overflow
    // The latest source row summed across, per output column and channel: byte times source-pixel
    // weight in 16.16.
    std::vector<int64_t> column;
};

// One resampling at a time: start_resampling resets this state when an image's first row is
// stored, and each later row of that image continues it.
resample_state g_rs;
// The palette in force while rows are unpacked.
uint8_t g_palette[768];

// True only when all n bytes arrived; a short read at the end of the file counts as failure.
bool read_bytes(FILE* f, void* data, size_t n) { return std::fread(data, 1, n, f) == n; }

// Moves the stream to `to` from its start. Ahead of where it stands, the bytes between are read
// past: a seek drops the stream's buffer, and with it the whole image its first read brought in.
bool seek_to(FILE* f, long to) {
    const long here = std::ftell(f);
    // An unknown position or a target behind the stream needs a real seek.
    if (here < 0 || to < here) return std::fseek(f, to, SEEK_SET) == 0;
    uint8_t skipped[256];
    for (long left = to - here; left > 0;) {
        const size_t n = static_cast<size_t>(std::min<long>(left, sizeof skipped));
        // A read that ends early falls back to fseek, so the failure shows at the next read.
        if (std::fread(skipped, 1, n, f) != n) return std::fseek(f, to, SEEK_SET) == 0;
        left -= static_cast<long>(n);
    }
    return true;
}

// The top byte is widened to unsigned before its shift, so a byte of 0x80 or more does not shift
// into the sign bit of int.
uint32_t le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Both sides must be from 1 to 8192 and the area at most 2^26 pixels, computed in 64 bits so large
// header values cannot overflow.
bool plausible(int64_t w, int64_t h) {
    return w >= 1 && h >= 1 && w <= TEXIMAGE_SIDE_MAX && h <= TEXIMAGE_SIDE_MAX && w * h <= (int64_t{1} << 26);
}

// Turns one accumulated row into bytes: acc (byte × source pixels × source rows, 16.16) cut to
// 8.8, times area in 8.8, shifted by 16. Halving 512 to 256 with every byte 100 gives acc
// 100·4·65536 = 26,214,400; 102,400 × 64 >> 16 = 100.
void write_output_row(image_record* image, int32_t mode) {
    const int32_t s = rw_texture_size();
    int32_t r = g_rs.rows_written;
    if (r >= g_rs.out_h) return;
    // With FLIP the first row produced goes to the bottom of the image.
    int32_t index = (mode & TEXIMAGE_MODE_FLIP) ? g_rs.out_h - 1 - r : r;
    uint8_t* out = image->pixels + static_cast<size_t>(index) * image->stride;
    int64_t area = (g_rs.area + 128) >> 8;
    for (int32_t k = 0; k < s; ++k)
        for (int c = 0; c < 3; ++c) {
            int64_t v = (((g_rs.acc[static_cast<size_t>(3 * k + c)] + 128) >> 8) * area) >> 16;
            out[3 * k + c] = static_cast<uint8_t>(std::clamp<int64_t>(v, 0, 255));
        }
    ++g_rs.rows_written;
}

// The frame count is the source's height over its width, from outside input: beyond this a
// narrow strip would ask for a texture of thousands of frames, so it is taken as one picture.
constexpr int64_t FRAMES_MAX = 64;

// The height a source is resampled to: whole frames when it is a strip of square pictures.
int32_t resampled_height(int32_t w, int32_t h) {
    const int32_t s = rw_texture_size();
    // The height-to-width ratio in 16.16. For 64×256, q is 4<<16, giving four frames and out_h =
    // 4·s. For 64×100 the fraction is not zero, and a square source gives 1, so either keeps out_h
    // = s.
    int64_t q = (static_cast<int64_t>(h) << 16) / w;
    int32_t out_h = s;
    if ((q & 0xffff) == 0 && (q >> 16) >= 2 && (q >> 16) <= FRAMES_MAX) out_h = s * static_cast<int32_t>(q >> 16);
    return out_h;
}

bool start_resampling(image_record* image, int32_t w, int32_t h) {
    const int32_t s = rw_texture_size();
    const int32_t out_h = resampled_height(w, h);
    // The output is always 24-bit, since averaging palette indices has no meaning.
    if (!rw_image_allocate(image, s, out_h, 24)) {
        rw_error_set(3);
        return false;
    }
    g_rs.src_w = w, g_rs.src_h = h, g_rs.out_h = out_h;
    g_rs.x_step = static_cast<int32_t>((static_cast<int64_t>(w) << 16) / s);
    g_rs.y_step = static_cast<int32_t>((static_cast<int64_t>(h) << 16) / out_h);
    g_rs.y_scale = static_cast<int32_t>((static_cast<int64_t>(out_h) << 16) / h);
    // Computed through a double and truncated to an integer before the division by w.
    int64_t x_scale = static_cast<int64_t>(s * 65536.0) / w;
    // Both scales are cut to 8.8 before multiplying, so area is their product in 16.16.
    g_rs.area = static_cast<int32_t>(((x_scale + 128) >> 8) * ((static_cast<int64_t>(g_rs.y_scale) + 128) >> 8));
    g_rs.rows_written = 0;
    g_rs.covered = 0;
    // A source already at the texture's width and frame height takes the memcpy path in
    // resample_row.
    g_rs.same_size = w == s && h == out_h;
    g_rs.acc.assign(static_cast<size_t>(3 * s), 0);
    g_rs.column.assign(static_cast<size_t>(3 * s), 0);
    return true;
}

void resample_row(const uint8_t* rgb, image_record* image, int32_t mode) {
    const int32_t s = rw_texture_size();
    const int32_t w = g_rs.src_w;
    // Rows are taken in the order they arrive; the row index a reader passes is not used here.
    if (g_rs.same_size) {
        if (g_rs.rows_written >= g_rs.out_h) return;
        const int32_t r = g_rs.rows_written++;
        const int32_t index = (mode & TEXIMAGE_MODE_FLIP) ? g_rs.out_h - 1 - r : r;
        std::memcpy(image->pixels + static_cast<size_t>(index) * image->stride, rgb, static_cast<size_t>(3 * s));
        return;
    }
    for (int32_t k = 0; k < s; ++k) {
        // Output column k spans source [x0, x1) in 16.16. With w = 384 and s = 256, x_step is
        // 98304; for k = 1, pixel 1 weighs 32768, pixel 2 weighs 65536 and nothing of pixel 3 is
        // taken, summing to x_step.
        int64_t x0 = static_cast<int64_t>(k) * g_rs.x_step, x1 = x0 + g_rs.x_step;
        int64_t p0 = x0 >> 16, f0 = x0 & 0xffff, p1 = x1 >> 16, f1 = x1 & 0xffff;
        int64_t sum[3] = {0, 0, 0};
        auto add = [&](int64_t p, int64_t weight) {
            // Rounding can put an edge one pixel past the row, so out-of-range pixels and zero
            // weights add nothing.
            if (p < 0 || p >= w || weight == 0) return;
            for (int c = 0; c < 3; ++c) sum[c] += rgb[3 * p + c] * weight;
        };
        // When enlarging, the whole span can lie inside one source pixel, which then weighs only
        // the span's width.
        if (p0 == p1) add(p0, f1 - f0);
        else {
            int64_t start = p0;
            if (f0 != 0) add(p0, 65536 - f0), start = p0 + 1;
            for (int64_t p = start; p < p1; ++p) add(p, 65536);
            if (f1 != 0) add(p1, f1);
        }
        for (int c = 0; c < 3; ++c) g_rs.column[static_cast<size_t>(3 * k + c)] = sum[c];
    }
    const size_t n = g_rs.acc.size();
    const int64_t ys = (static_cast<int64_t>(g_rs.y_step) + 128) >> 8;
    // The source row ends inside the current output row: it adds at full weight (one source row)
    // and the row stays open.
    if (g_rs.covered + g_rs.y_scale < 65536) {
        for (size_t i = 0; i < n; ++i) g_rs.acc[i] += g_rs.column[i];
        g_rs.covered += g_rs.y_scale;
        return;
    }
    // The source row finishes the output row. Its share is rem in output rows, times ys (source
    // rows per output row), which gives a 16.16 source-row weight added before the row is written.
    int64_t rem = 65536 - g_rs.covered;
    int64_t wt = ys * ((rem + 128) >> 8);
    if (wt != 0)
        for (size_t i = 0; i < n; ++i) g_rs.acc[i] += ((g_rs.column[i] + 128) >> 8) * ((wt + 128) >> 8);
    write_output_row(image, mode);
    int64_t left = g_rs.y_scale - rem;
    // When enlarging, one source row can fill whole further output rows. Each gets the same acc,
    // so it is set once and written repeatedly; going 64 rows to 256, each source row yields four
    // rows weighted 0.25.
    if (left >= 65536) {
        for (size_t i = 0; i < n; ++i) g_rs.acc[i] = ((g_rs.column[i] + 128) >> 8) * ys;
        while (left >= 65536) {
            write_output_row(image, mode);
            left -= 65536;
        }
    }
    // What the source row reaches into the next output row starts that row's sum, or clears it
    // when nothing is left over.
    int64_t w2 = ((left + 128) >> 8) * ys;
    for (size_t i = 0; i < n; ++i) g_rs.acc[i] = w2 != 0 ? ((g_rs.column[i] + 128) >> 8) * ((w2 + 128) >> 8) : 0;
    g_rs.covered = static_cast<int32_t>(left);
}

void finish_resampling(image_record* image, int32_t mode) {
    // Rounding can leave the last output row accumulated but not written. Only one more row is
    // written here, scaled as if whole.
    if (g_rs.rows_written < g_rs.out_h) write_output_row(image, mode);
}

bool is_texture_sized(int32_t bits, int32_t w, int32_t h) {
    const int32_t s = rw_texture_size();
    // An 8-bit strip of texture-wide square frames is kept as it is: the readers then drop
    // RESAMPLE, and the rows stay palette indices.
    return bits == 8 && w == s && h % s == 0;
}

}  // namespace

// ---- Byte order -------------------------------------------------------------------------------

bool teximage_swap_bytes(void* data, size_t size, int32_t item_size) {
    auto* p = static_cast<uint8_t*>(data);
    // Single bytes have no order to change.
    if (item_size == 1) return true;
    if (item_size != 2 && item_size != 4) {
        rw_error_set(105);
        return false;
    }
    // Each whole item is reversed in place; trailing bytes short of an item stay as they are.
    for (size_t i = 0; i + static_cast<size_t>(item_size) <= size; i += static_cast<size_t>(item_size))
        std::reverse(p + i, p + i + item_size);
    return true;
}

bool teximage_read_swapped(FILE* file, void* data, size_t size, int32_t item_size) {
    if (!read_bytes(file, data, size)) {
        rw_error_set(10);
        return false;
    }
    // The data is swapped in place, so the caller's buffer holds the converted values.
    return teximage_swap_bytes(data, size, item_size);
}

bool teximage_write_swapped(FILE* file, void* data, size_t size, int32_t item_size) {
    if (!teximage_swap_bytes(data, size, item_size)) return false;
    bool ok = std::fwrite(data, 1, size, file) == size;
    // Swapped back, so the caller's buffer is as it was even when the write failed; this cannot
    // fail, since item_size was already checked.
    teximage_swap_bytes(data, size, item_size);
    if (!ok) rw_error_set(12);
    return ok;
}

// ---- Rows -------------------------------------------------------------------------------------

bool teximage_unpack_row(uint8_t* row, int32_t width, int32_t bits, image_record* image, int32_t mode) {
    // Chosen from the first row and then kept for the image's other rows: resampling always works
    // in 24-bit, palette depths stay 8-bit indices, and direct colour is 24-bit.
    if (image->depth == 0)
        image->depth = (mode & TEXIMAGE_MODE_RESAMPLE) ? 24 : (bits == 1 || bits == 4 || bits == 8) ? 8 : 24;
    auto index_at = [&](int32_t x) -> uint8_t {
        // 1-bit pixels take the most significant bit first, and 4-bit pixels the high nibble
        // first.
        if (bits == 1) return (row[x >> 3] >> (7 - (x & 7))) & 1;
        if (bits == 4) return (x & 1) ? (row[x >> 1] & 0x0f) : (row[x >> 1] >> 4);
        return row[x];
    };
    if (image->depth == 8) {
        // Direct-colour rows cannot be stored as indices.
        if (bits == 24 || bits == 32) return false;
        if (bits == 1 || bits == 4) {
            // Backwards, so the expansion never overwrites bytes it still needs.
            for (int32_t x = width - 1; x >= 0; --x) row[x] = index_at(x);
        }
        return true;
    }
    if (bits == 1 || bits == 4 || bits == 8) {
        // Backwards, since each index byte grows to three bytes in the same buffer. The readers
        // size it to at least 4 bytes per pixel of the width rounded up to 8.
        for (int32_t x = width - 1; x >= 0; --x) {
            uint8_t i = index_at(x);
            std::memcpy(row + 3 * x, g_palette + 3 * i, 3);
        }
    } else if (bits == 32) {
        // Drops the first byte of each 4-byte pixel. It runs forwards because the output is
        // shorter, so it never overwrites input still to be read.
        for (int32_t x = 0; x < width; ++x) std::memmove(row + 3 * x, row + 4 * x + 1, 3);
    }
    // Exchanges the first and third bytes of each direct-colour pixel; palette rows already took
    // their order from the palette.
    if ((bits == 24 || bits == 32) && (mode & TEXIMAGE_MODE_SWAP))
        for (int32_t x = 0; x < width; ++x) std::swap(row[3 * x], row[3 * x + 2]);
    return true;
}

bool teximage_store_row(const uint8_t* row, int32_t width, int32_t height, int32_t index, image_record* image, int32_t mode) {
    if (mode & TEXIMAGE_MODE_RESAMPLE) {
        // A null pixel pointer marks the image's first row; the resampled image is sized from the
        // source only then.
        if (image->pixels == nullptr && !start_resampling(image, width, height)) return false;
        resample_row(row, image, mode);
        return true;
    }
    if (image->pixels == nullptr) {
        int32_t depth = image->depth;
        // Allocated at the size of the source and the depth teximage_unpack_row chose.
        if (!rw_image_allocate(image, width, height, depth)) {
            rw_error_set(3);
            return false;
        }
    }
    // An out-of-range row fails without recording an error.
    if (index < 0 || index >= height) return false;
    int32_t target = (mode & TEXIMAGE_MODE_FLIP) ? height - 1 - index : index;
    std::memcpy(image->pixels + static_cast<size_t>(target) * image->stride, row,
                static_cast<size_t>(width) * (image->depth / 8));
    return true;
}

bool teximage_convert_store_row(uint8_t* row, int32_t width, int32_t bits, int32_t height, int32_t index,
                                image_record* image, int32_t mode) {
    // The row is stored only when unpacking succeeded.
    return teximage_unpack_row(row, width, bits, image, mode) && teximage_store_row(row, width, height, index, image, mode);
}

// ---- BMP --------------------------------------------------------------------------------------

int32_t teximage_read_bmp(FILE* f, image_record* image, int32_t mode) {
    // The file header, then the info header whole: its size field and the rest it gives.
    constexpr uint32_t INFO_SIZE_MAX = 1022;
    // The caller has already read the two-byte mark, so reading from header + 2 puts each field at
    // its offset in the file: the data offset at 10, the info size at 14.
    uint8_t header[14 + INFO_SIZE_MAX];
    if (!read_bytes(f, header + 2, 12) || !read_bytes(f, header + 14, 4)) {
        rw_error_set(10);
        return 0;
    }
    uint32_t data_offset = le32(header + 10);
    uint32_t info_size = le32(header + 14);
    // The rest of the info header is read whole, so the stream ends up at the palette.
    if (info_size < 12 || info_size > INFO_SIZE_MAX || !read_bytes(f, header + 18, info_size - 4)) {
        rw_error_set(10);
        return 0;
    }
    int64_t width, height;
    int32_t bits, compression = 0;
    uint32_t colours_used = 0;
    if (info_size == 12) {
        // The 12-byte header holds 16-bit sizes, so they cannot be negative.
        width = le16(header + 18), height = le16(header + 20), bits = le16(header + 24);
    } else {
        if (info_size < 16) {
            rw_error_set(10);
            return 0;
        }
        // Later headers hold signed 32-bit sizes, so a negative height reaches the top-down check
        // below.
        width = static_cast<int32_t>(le32(header + 18)), height = static_cast<int32_t>(le32(header + 22));
        bits = le16(header + 28);
        // Fields beyond the header's length stay 0: no compression, and the full palette size.
        if (info_size >= 20) compression = static_cast<int32_t>(le32(header + 30));
        if (info_size >= 36) colours_used = le32(header + 46);
    }
    if (compression == 2) {
        rw_error_set(10);
        return 0;
    }
    // Rows stored top-down carry a negative height.
    if (height < 0) height = -height, mode &= ~TEXIMAGE_MODE_FLIP;
    // A 32-bit BMP is refused here, though teximage_unpack_row handles 32-bit rows.
    if (!plausible(width, height) || (bits != 1 && bits != 4 && bits != 8 && bits != 24)) {
        rw_error_set(10);
        return 0;
    }
    // Cleared so indices past the stored entries show as zero bytes.
    std::memset(g_palette, 0, sizeof g_palette);
    if (bits != 24) {
        uint32_t full = 1u << bits;
        // A colours-used count of 0, or one above 2^bits, means the full palette.
        uint32_t count = colours_used >= 1 && colours_used <= full ? colours_used : full;
        // Palette entries are 3 bytes after a 12-byte header and 4 bytes after a 40-byte one. Any
        // other header size is refused when a palette is needed.
        int entry_size = info_size == 12 ? 3 : info_size == 40 ? 4 : 0;
        if (entry_size == 0) {
            rw_error_set(70);
            return 0;
        }
        uint8_t entries[256 * 4];
        if (!read_bytes(f, entries, count * static_cast<uint32_t>(entry_size))) {
            rw_error_set(10);
            return 0;
        }
        for (uint32_t i = 0; i < count; ++i) {
            // The first three bytes of each entry are taken in reverse order; the fourth byte, if
            // any, is skipped.
            g_palette[3 * i + 0] = entries[i * entry_size + 2];
            g_palette[3 * i + 1] = entries[i * entry_size + 1];
            g_palette[3 * i + 2] = entries[i * entry_size + 0];
        }
        std::memcpy(image->palette, g_palette, 768);
    }
    // The pixel data may lie after the palette, and going forward reads past the gap so that the
    // stream's buffer is kept.
    if (!seek_to(f, static_cast<long>(data_offset))) {
        rw_error_set(10);
        return 0;
    }
    const int32_t w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
    if (is_texture_sized(bits, w, h)) mode &= ~TEXIMAGE_MODE_RESAMPLE;
    // Rows are padded to 4 bytes: 100 pixels at 4 bits is 50 bytes, stored as 52.
    const size_t file_row = ((static_cast<size_t>(bits) * w + 7) / 8 + 3) & ~size_t{3};
    // A 24-bit image kept at its size (every texture of the data set, a resampling that would
    // copy each row as it is) is read straight into its rows.
    if (bits == 24 && (!(mode & TEXIMAGE_MODE_RESAMPLE) || (w == rw_texture_size() && resampled_height(w, h) == h))) {
        // Checks that the file is long enough for every row without reading them, and returns as a
        // full read would.
        if (mode & TEXIMAGE_MODE_PROBE) {
            struct stat info {};
            if (fstat(fileno(f), &info) != 0 ||
                static_cast<uint64_t>(info.st_size) < data_offset + static_cast<uint64_t>(h) * file_row) {
                rw_error_set(10);
                return 0;
            }
            image->width = w, image->height = h, image->depth = 24;
            // The width and height packed into one value: 256×1024 gives 16,778,240. With sides at
            // most 8192 it cannot overflow.
            return w * 65536 + h;
        }
        if (!rw_image_allocate(image, w, h, 24)) {
            rw_error_set(3);
            return 0;
        }
        for (int32_t i = 0; i < h; ++i) {
            const int32_t target = (mode & TEXIMAGE_MODE_FLIP) ? h - 1 - i : i;
            uint8_t* row = image->pixels + static_cast<size_t>(target) * image->stride;
            if (!read_bytes(f, row, file_row)) {
                rw_error_set(10);
                return 0;
            }
            // The file's pixels are stored in the reverse byte order to the one the images keep.
            for (int32_t x = 0; x < w; ++x) std::swap(row[3 * x], row[3 * x + 2]);
        }
        return w * 65536 + h;
    }
    // Large enough for one padded file row and for the row expanded to 3 bytes per pixel, with
    // slack.
    std::vector<uint8_t> row(std::max(file_row, static_cast<size_t>((w + 7) & ~7) * 4) + 8);
    for (int32_t i = 0; i < h; ++i) {
        // Compression is ignored for 24-bit images.
        if (compression == 0 || bits == 24) {
            if (!read_bytes(f, row.data(), file_row)) {
                rw_error_set(10);
                return 0;
            }
            if (!teximage_convert_store_row(row.data(), w, bits, h, i, image, mode | TEXIMAGE_MODE_SWAP)) return 0;
            continue;
        }
        // Compression 1 on 8-bit images is the only packed form decoded; anything else fails
        // without recording an error.
        if (compression != 1 || bits != 8) return 0;
        // Cleared so pixels a row's codes never reach stay index 0.
        std::memset(row.data(), 0, row.size());
        int32_t x = 0;
        bool end_of_image = false;
        for (;;) {
            uint8_t pair[2];
            if (!read_bytes(f, pair, 2)) {
                rw_error_set(10);
                return 0;
            }
            if (pair[0] > 0) {
                // Common writers also encode a row's pad bytes, so a run may reach the padded row's
                // end (what lies past the width is never stored); one that crosses it is a broken file.
                if (x + pair[0] > static_cast<int32_t>(file_row)) {
                    rw_error_set(10);
                    return 0;
                }
                std::memset(row.data() + x, pair[1], pair[0]);
                x += pair[0];
                continue;
            }
            // (0,0) ends the row and (0,1) ends the image: rows after it are never stored. (0,2)
            // is refused.
            if (pair[1] == 0) break;
            if (pair[1] == 1) {
                end_of_image = true;
                break;
            }
            if (pair[1] == 2) {
                rw_error_set(10);
                return 0;
            }
            int32_t n = pair[1];
            uint8_t literal[256];
            // A literal of n bytes is padded to an even count: n = 3 reads 4 bytes and keeps 3.
            if (x + n > static_cast<int32_t>(file_row) || !read_bytes(f, literal, static_cast<size_t>(n + (n & 1)))) {
                rw_error_set(10);
                return 0;
            }
            std::memcpy(row.data() + x, literal, static_cast<size_t>(n));
            x += n;
        }
        // No SWAP needed: these rows are palette indices.
        if (!teximage_convert_store_row(row.data(), w, bits, h, i, image, mode)) return 0;
        if (end_of_image) break;
    }
    if (mode & TEXIMAGE_MODE_RESAMPLE) finish_resampling(image, mode);
    return w * 65536 + h;
}

// ---- Sun raster --------------------------------------------------------------------------------

int32_t teximage_read_sun_raster(FILE* f, image_record* image, int32_t mode) {
    uint32_t words[7];
    // Seven header words follow the four-byte mark the caller consumed; each word has its byte
    // order reversed before use.
    if (!teximage_read_swapped(f, words, sizeof words, 4)) return 0;
    int64_t width = static_cast<int32_t>(words[0]), height = static_cast<int32_t>(words[1]);
    int32_t depth = static_cast<int32_t>(words[2]);
    int32_t type = static_cast<int32_t>(words[4]), map_type = static_cast<int32_t>(words[5]);
    uint32_t map_length = words[6];
    // 4-bit Sun rasters are refused.
    if (!plausible(width, height) || (depth != 1 && depth != 8 && depth != 24 && depth != 32)) {
        rw_error_set(10);
        return 0;
    }
    std::memset(g_palette, 0, sizeof g_palette);
    // Map type 1 stores the palette as three planes of n bytes, which are interleaved here into
    // triples.
    if (map_type == 1) {
        if (map_length % 3 != 0 || map_length > 768) {
            rw_error_set(70);
            return 0;
        }
        uint8_t map[768];
        if (!read_bytes(f, map, map_length)) {
            rw_error_set(10);
            return 0;
        }
        uint32_t n = map_length / 3;
        for (uint32_t i = 0; i < n; ++i) {
            g_palette[3 * i + 0] = map[i];
            g_palette[3 * i + 1] = map[n + i];
            g_palette[3 * i + 2] = map[2 * n + i];
        }
    } else if (map_type == 2) {
        if (map_length > 256) {
            rw_error_set(70);
            return 0;
        }
        uint8_t map[256];
        if (!read_bytes(f, map, map_length)) {
            rw_error_set(10);
            return 0;
        }
        for (uint32_t i = 0; i < map_length; ++i) g_palette[3 * i] = g_palette[3 * i + 1] = g_palette[3 * i + 2] = map[i];
    }
    // With no map, a 1-bit image gets index 0 as zeros and index 1 as 255s, and an 8-bit image
    // gets a grey ramp.
    if (map_length == 0) {
        if (depth == 1) g_palette[3] = g_palette[4] = g_palette[5] = 255;
        if (depth == 8)
            for (int i = 0; i < 256; ++i) g_palette[3 * i] = g_palette[3 * i + 1] = g_palette[3 * i + 2] = static_cast<uint8_t>(i);
    }
    std::memcpy(image->palette, g_palette, 768);
    const int32_t w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
    if (is_texture_sized(depth, w, h)) mode &= ~TEXIMAGE_MODE_RESAMPLE;
    // Type 3 keeps direct-colour bytes in the order they are stored.
    if (type == 3) mode &= ~TEXIMAGE_MODE_SWAP;
    // Any other type fails without recording an error; by then the palette has already been copied
    // into the image.
    if (type != 0 && type != 1 && type != 2 && type != 3) return 0;
    // Rows are padded to an even byte count: 25 one-bit pixels take 4 bytes, and 3 pixels of 24
    // bits take 10.
    const size_t file_row = ((static_cast<size_t>(w) * depth + 7) / 8 + 1) & ~size_t{1};
    std::vector<uint8_t> row(std::max(file_row, static_cast<size_t>((w + 7) & ~7) * 4) + 8);
    // Type 2 is run-length coded as one byte stream that crosses row boundaries.
    if (type != 2) {
        for (int32_t i = 0; i < h; ++i) {
            if (!read_bytes(f, row.data(), file_row)) {
                rw_error_set(10);
                return 0;
            }
            if (!teximage_convert_store_row(row.data(), w, depth, h, i, image, mode)) return 0;
        }
    } else {
        size_t filled = 0;
        int32_t index = 0;
        // Gathers bytes into a padded row and stores it once full; index counts the rows stored.
        auto put = [&](uint8_t b) -> bool {
            row[filled++] = b;
            if (filled < file_row) return true;
            filled = 0;
            return teximage_convert_store_row(row.data(), w, depth, h, index++, image, mode);
        };
        while (index < h) {
            int c = std::fgetc(f);
            if (c == EOF) {
                rw_error_set(10);
                return 0;
            }
            if (c != 0x80) {
                if (!put(static_cast<uint8_t>(c))) return 0;
                continue;
            }
            int n = std::fgetc(f);
            if (n == EOF) {
                rw_error_set(10);
                return 0;
            }
            // 0x80 followed by 0 stands for a single 0x80 byte.
            if (n == 0) {
                if (!put(0x80)) return 0;
                continue;
            }
            int v = std::fgetc(f);
            if (v == EOF) {
                rw_error_set(10);
                return 0;
            }
            // 0x80, n, v gives n+1 copies of v: 0x80 0x04 0x07 yields five 7s. The copies stop
            // once every row is stored.
            for (int k = 0; k <= n && index < h; ++k)
                if (!put(static_cast<uint8_t>(v))) return 0;
        }
    }
    if (mode & TEXIMAGE_MODE_RESAMPLE) finish_resampling(image, mode);
    return w * 65536 + h;
}

// ---- Lookup and reading -----------------------------------------------------------------------

const char* teximage_find_file(const char* name) {
    // The name is tried as given, then with each extension in this order. The first found wins; a
    // candidate that cannot be built stops the search.
    if (name == nullptr) return nullptr;
    if (const char* found = searchpath_find(name)) return found;
    static const char* const extensions[] = {".ras", ".tex", ".env", ".bmp", ".rle"};
    char candidate[SEARCHPATH_FOUND_SIZE];
    for (const char* ext : extensions) {
        if (searchpath_add_extension(name, ext, candidate) == nullptr) return nullptr;
        if (const char* found = searchpath_find(candidate)) return found;
    }
    return nullptr;
}

image_record* teximage_read_file(const char* name, int32_t options) {
    if (name == nullptr) {
        rw_error_set(1);
        return nullptr;
    }
    // Options 1 and 2 together, or any bit above 63, are refused before any lookup.
    if (((options & 1) && (options & 2)) || (options & ~63)) {
        rw_error_set(61);
        return nullptr;
    }
    const char* found = teximage_find_file(name);
    if (found == nullptr) {
        rw_error_set(43);
        return nullptr;
    }
    // A texture's image in one read, not a disc block at a time. One image is read at a time; a
    // block taken from the heap for each would leave the heap's top higher than it need be.
    static char block[IMAGE_READ_BLOCK];
    // The stream is closed when this function returns, after teximage_read_stream has finished
    // with it. The static buffer outlives the stream.
    std::unique_ptr<FILE, file_closer> file(std::fopen(searchpath_host_name(found), "rb"));
    if (!file) {
        rw_error_set(14);
        return nullptr;
    }
    // setvbuf must come before the first read of the stream.
    std::setvbuf(file.get(), block, _IOFBF, IMAGE_READ_BLOCK);
    return teximage_read_stream(file.get(), options);
}

bool teximage_probe_file(const char* name, int32_t options, int32_t* width, int32_t* height) {
    // The same option checks as teximage_read_file, with error 1 for a null name.
    if (name == nullptr || ((options & 1) && (options & 2)) || (options & ~63)) {
        rw_error_set(name == nullptr ? 1 : 61);
        return false;
    }
    const char* found = teximage_find_file(name);
    if (found == nullptr) {
        rw_error_set(43);
        return false;
    }
    std::unique_ptr<FILE, file_closer> file(std::fopen(searchpath_host_name(found), "rb"));
    if (!file) {
        rw_error_set(14);
        return false;
    }
    // A scratch record used only for its size and depth, destroyed before returning.
    image_record* image = rw_image_create();
    if (image == nullptr) return false;
    const int32_t resample = (options & TEXIMAGE_RESAMPLE) ? TEXIMAGE_MODE_RESAMPLE : 0;
    uint8_t magic[4];
    int32_t result = 0;
    if (read_bytes(file.get(), magic, 2)) {
        if (magic[0] == 'B' && magic[1] == 'M')
            result = teximage_read_bmp(file.get(), image, TEXIMAGE_MODE_FLIP | TEXIMAGE_MODE_PROBE | resample);
        else if (read_bytes(file.get(), magic + 2, 2) && magic[0] == 0x59 && magic[1] == 0xa6 && magic[2] == 0x6a &&
                 magic[3] == 0x95)
            result = teximage_read_sun_raster(file.get(), image, TEXIMAGE_MODE_SWAP | resample);
    }
    // The width and height are written even when this is false.
    const bool read = result != 0 && image->depth != 0;
    *width = image->width, *height = image->height;
    rw_image_destroy(image);
    return read;
}

image_record* teximage_read_stream(FILE* file, int32_t options) {
    // The caller keeps the stream. The record comes back to the caller only on success, and is
    // destroyed here on failure.
    image_record* image = rw_image_create();
    if (image == nullptr) return nullptr;
    const int32_t resample = (options & TEXIMAGE_RESAMPLE) ? TEXIMAGE_MODE_RESAMPLE : 0;
    uint8_t magic[4];
    int32_t result = 0;
    // The first two bytes pick BMP; otherwise two more are read and compared with the four-byte
    // mark that the Sun raster reader expects.
    if (read_bytes(file, magic, 2)) {
        if (magic[0] == 'B' && magic[1] == 'M') result = teximage_read_bmp(file, image, TEXIMAGE_MODE_FLIP | resample);
        else if (read_bytes(file, magic + 2, 2) && magic[0] == 0x59 && magic[1] == 0xa6 && magic[2] == 0x6a &&
                 magic[3] == 0x95)
            result = teximage_read_sun_raster(file, image, TEXIMAGE_MODE_SWAP | resample);
    }
    // Also needs pixels. An image whose rows were never stored, such as a run-length image that
    // ends at once, is refused.
    if (result == 0 || image->depth == 0 || image->pixels == nullptr) {
        rw_image_destroy(image);
        return nullptr;
    }
    return image;
}
