// BMP records (the font pictures, sliders, instruments) and screenshots written from a template.
#include "frame/bmp.h"

#include "frame/error.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/screen.h"
#include "platform/platform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int32_t FILE_HEADER = 14;
constexpr int32_t INFO_HEADER_MIN = 40;

int32_t le32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                                (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
}
int32_t le16(const uint8_t* p) { return p[0] | (p[1] << 8); }

// The layout fields of a BMP header, checked against the file's size.
struct bmp_layout {
    int32_t width, height;   // height positive; top_down says which way the rows run
    bool top_down;
    int32_t compression;
    int32_t palette_at, colours;
    int32_t data_at;
};

bool bmp_layout_of(const uint8_t* h, int64_t file_size, bmp_layout* out) {
    if (h[0] != 'B' || h[1] != 'M') return false;
    const int32_t info = le32(h + 14);
    const int32_t raw_height = le32(h + 22);
    bmp_layout l{};
    l.width = le32(h + 18);
    // The info header's size places the palette: it must lie inside the file before it is added to anything.
    if (info < INFO_HEADER_MIN || info > file_size - FILE_HEADER || raw_height == INT32_MIN) return false;
    l.height = raw_height < 0 ? -raw_height : raw_height;
    l.top_down = raw_height < 0;
    l.compression = le32(h + 30);
    l.colours = le32(h + 46);
    if (l.colours == 0) l.colours = 256;
    l.palette_at = FILE_HEADER + info;
    l.data_at = le32(h + 10);
    if (l.width <= 0 || l.height <= 0 || l.width > IMAGE_MAX_SIDE || l.height > IMAGE_MAX_SIDE) return false;
    if (l.colours < 0 || l.colours > 256) return false;
    if (static_cast<int64_t>(l.palette_at) + l.colours * 4 > file_size) return false;
    if (l.data_at < l.palette_at || l.data_at > file_size) return false;
    if (l.compression != 0 && (l.compression != 1 || l.top_down)) return false;
    *out = l;
    return true;
}

const char* g_reading = "";   // the file bmp_read is reading, for the report

int64_t stream_size(FILE* stream) {
    long here = std::ftell(stream);
    if (here < 0 || std::fseek(stream, 0, SEEK_END) != 0) return -1;
    long size = std::ftell(stream);
    std::fseek(stream, here, SEEK_SET);
    return size;
}

[[noreturn]] void bad_file(FILE* stream, const char* name) {
    if (stream != nullptr) file_close(stream);
    raise_dorun_error("Load corrupt", name, ERR_BMP);
}

std::string screenshot_name(int64_t number) { return std::string(SCREENSHOT_PREFIX) + std::to_string(number) + ".bmp"; }

bool screenshot_exists(const std::string& name) {
    FILE* f = file_open(name.c_str(), "rb");
    file_close(f);
    return f != nullptr;
}

}  // namespace

void read_src_BMP_headers(FILE* stream, bmp_record* record) {
    if (std::fread(record->header, 1, BMP_HEADER_BYTES, stream) != BMP_HEADER_BYTES) {
        file_close(stream);
        // Through the exit report with code 1, as every bad picture ends: an exit with 0 would tell
        // the launcher that all was well.
        raise_error_code(" Routine : read_src_BMP_headers()\n"
                         " Error   : Unable to read BitMapInfoHeader from source BMP file\n"
                         " Action  : leaving program",
                         g_reading, ERR_NONE);
    }
    if (le16(record->header + 28) != 8) {
        file_close(stream);
        raise_error_code("Incorrect Bitmap colour count!", g_reading, ERR_NONE);
    }
    const int64_t size = stream_size(stream);
    bmp_layout l{};
    if (!bmp_layout_of(record->header, size, &l)) bad_file(stream, g_reading);
    std::memset(record->palette, 0, BMP_PALETTE_BYTES);
    const auto palette_bytes = static_cast<size_t>(l.colours) * 4;
    if (std::fseek(stream, l.palette_at, SEEK_SET) != 0 ||
        std::fread(record->palette, 1, palette_bytes, stream) != palette_bytes)
        bad_file(stream, g_reading);
}

int bmp_read(const char* file_name, bmp_record* record) {
    g_reading = file_name;
    FILE* stream = file_open(file_name, "rb");
    // The report's message is the name alone; a name the file layer refuses is still named.
    if (stream == nullptr) raise_error_code(file_display_name(file_name).c_str(), file_name, ERR_NONE);
    record->pixels = nullptr;
    record->pixel_count = 0;
    record->palette = static_cast<uint8_t*>(cmalloc(BMP_PALETTE_BYTES));
    read_src_BMP_headers(stream, record);
    const int64_t size = stream_size(stream);
    bmp_layout l{};
    if (!bmp_layout_of(record->header, size, &l)) bad_file(stream, file_name);
    const int32_t width = l.width, height = l.height;
    record->pixel_count = width * height;
    record->pixels = static_cast<uint8_t*>(cmalloc(static_cast<size_t>(record->pixel_count)));
    const auto data_size = static_cast<int32_t>(size - l.data_at);
    auto* scratch = static_cast<uint8_t*>(mmalloc(static_cast<size_t>(data_size) + 1));
    if (std::fseek(stream, l.data_at, SEEK_SET) != 0 ||
        std::fread(scratch, 1, static_cast<size_t>(data_size), stream) != static_cast<size_t>(data_size))
        bad_file(stream, file_name);
    file_close(stream);
    if (l.compression == 1) {
        if (!bmp_decode_rle8(scratch, data_size, record->pixels, width, height))
            raise_dorun_error("Load corrupt", file_name, ERR_BMP);
    } else {
        // Rows are padded to four bytes and, unless the height is negative, stored bottom up.
        const int64_t stride = (static_cast<int64_t>(width) + 3) & ~int64_t{3};
        if (stride * height > data_size) raise_dorun_error("Load corrupt", file_name, ERR_BMP);
        for (int32_t row = 0; row < height; ++row) {
            const int32_t file_row = l.top_down ? row : height - 1 - row;
            std::memcpy(record->pixels + static_cast<ptrdiff_t>(row) * width, scratch + file_row * stride,
                        static_cast<size_t>(width));
        }
    }
    mfree_block(scratch);
    return 1;
}

void bmp_free(bmp_record* record) {
    if (record == nullptr) return;
    record->palette = static_cast<uint8_t*>(mfree(record->palette));
    record->pixels = static_cast<uint8_t*>(mfree(record->pixels));
}

int32_t bmp_width(const bmp_record* record) { return le32(record->header + 18); }

int32_t bmp_height(const bmp_record* record) {
    int32_t h = le32(record->header + 22);
    return h < 0 ? -h : h;
}

void bmp_draw(int x, int y, const bmp_record* record, int key) {
    if (record == nullptr || record->pixels == nullptr) return;
    screen_blit(x, y, record->pixels, 0, 0, bmp_width(record), bmp_height(record), bmp_width(record), key);
}

void dac_to_bmp_palette(const uint8_t* dac, uint8_t* destination) {
    for (int i = 0; i < 256; ++i) {
        destination[i * 4] = static_cast<uint8_t>(dac[i * 3 + 2] * 4);
        destination[i * 4 + 1] = static_cast<uint8_t>(dac[i * 3 + 1] * 4);
        destination[i * 4 + 2] = static_cast<uint8_t>(dac[i * 3] * 4);
        destination[i * 4 + 3] = 0;
    }
}

bool save_screenshot() {
    int32_t size = 0;
    char* shot = read_whole_file(SCREENSHOT_TEMPLATE, &size);
    if (shot == nullptr) raise_dorun_error("Demo Data Not Found", SCREENSHOT_TEMPLATE, ERR_FILE_NOT_FOUND);
    auto* bytes = reinterpret_cast<uint8_t*>(shot);
    // The template's header is used as it stands, so it must describe exactly this screen.
    bmp_layout l{};
    constexpr int32_t SCREEN_BYTES = SCREEN_WIDTH * SCREEN_HEIGHT;
    if (size < BMP_HEADER_BYTES || !bmp_layout_of(bytes, size, &l) || le16(bytes + 28) != 8 ||
        l.width != SCREEN_WIDTH || l.height != SCREEN_HEIGHT || l.compression != 0 || l.colours != 256 ||
        static_cast<int64_t>(l.data_at) + SCREEN_BYTES > size)
        raise_dorun_error("Load corrupt", SCREENSHOT_TEMPLATE, ERR_BMP);

    uint8_t dac[768];
    plat_dac_read(0, 256, dac);
    dac_to_bmp_palette(dac, bytes + l.palette_at);
    const uint8_t* display = plat_display_memory();
    for (int row = 0; row < SCREEN_HEIGHT; ++row) {
        const int file_row = l.top_down ? row : SCREEN_HEIGHT - 1 - row;
        std::memcpy(bytes + l.data_at + file_row * SCREEN_WIDTH, display + row * SCREEN_WIDTH, SCREEN_WIDTH);
    }

    char* counter = read_whole_file(SCREENSHOT_COUNTER);
    if (counter == nullptr) raise_dorun_error("Demo inf Not Found", SCREENSHOT_COUNTER, ERR_FILE_NOT_FOUND);
    constexpr int64_t NUMBER_MAX = 999999999;   // the next number must still fit
    int64_t number = 0;
    for (const char* p = counter; *p >= '0' && *p <= '9'; ++p) number = std::min(number * 10 + (*p - '0'), NUMBER_MAX);
    // A run killed between the picture and the counter leaves the counter one behind: the
    // picture it names is there already and is never written over.
    std::string name = screenshot_name(number);
    while (number < NUMBER_MAX && screenshot_exists(name)) name = screenshot_name(++number);
    bool written = false;
    if (!screenshot_exists(name)) {
        // The counter moves on only past a picture that is on the disc; one the disc could not
        // take is named on the exit report.
        if (write_whole_file(name.c_str(), bytes, size) == 1) {
            written = true;
            std::string next = std::to_string(number + 1);
            if (write_whole_file(SCREENSHOT_COUNTER, next.data(), static_cast<int32_t>(next.size())) != 1)
                error_note_file("Could not write screenshot counter", SCREENSHOT_COUNTER);
        } else {
            error_note_file("Could not write screenshot", name.c_str());
        }
    }
    mfree_block(counter);
    mfree_block(shot);
    return written;
}
