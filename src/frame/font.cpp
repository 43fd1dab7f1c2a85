// Fonts, digit strips and number text.
#include "frame/font.h"

#include "frame/error.h"
#include "frame/misc.h"
#include "frame/screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

font_table_record font_table{};

namespace {

// The stream is closed here because the raise does not return.
[[noreturn]] void bad_data(FILE* stream, const char* path) {
    if (stream != nullptr) file_close(stream);
    raise_error_code("Failure in reading font data\n", path, ERR_NONE);
}

}  // namespace

font_record* font_add(const char* name) {
    // The path must fit FONT_PATH_MAX characters and end in a dot with three characters after it.
    // For example, "small.bmp" becomes "cd:bmps/small.bmp" (17 characters). A longer result is
    // truncated by snprintf, but its reported length still exceeds the limit, so the raise catches
    // it.
    if (font_table.count >= FONT_MAX) raise_fatal("font - Trying to add too many fonts \n");
    char path[FONT_PATH_MAX + 1];
    const int length = std::snprintf(path, sizeof path, "cd:bmps/%s", name);
    const char* dot = std::strrchr(path, '.');
    if (length < 0 || length > FONT_PATH_MAX || dot == nullptr || std::strlen(dot) != 4)
        raise_error_code("font - Bad font file name\n", name, ERR_NONE);
    font_record& font = font_table.fonts[static_cast<size_t>(font_table.count)];
    bmp_read(path, &font.picture);
    font.height = bmp_height(&font.picture);
    font.pitch = bmp_width(&font.picture);
    char data_path[FONT_PATH_MAX + 1];
    // The whole buffer is copied, then the four bytes "dat" and its terminator overwrite what
    // follows the dot, so "cd:bmps/small.bmp" gives "cd:bmps/small.dat".
    std::memcpy(data_path, path, sizeof path);
    std::memcpy(data_path + (dot - path) + 1, "dat", 4);
    font_read_data(data_path, &font, path);
    // The slot is claimed only after the picture and the table have both been read, since a
    // failure raises before this point.
    ++font_table.count;
    return &font;
}

void font_read_data(const char* path, font_record* font, const char* picture_path) {
    FILE* stream = file_open(path, "r");
    if (stream == nullptr) raise_error_code("font - Could not open font data file\n", path, ERR_NONE);
    const bool have_picture = font->picture.pixels != nullptr;
    const int32_t width = have_picture ? bmp_width(&font->picture) : 0;
    char line[FONT_LINE_SIZE];
    int64_t sum = 0;
    int32_t lines = 0;
    while (read_line(stream, line, FONT_LINE_SIZE) == 1) {
        char c = 0;
        int first = 0, last = 0;
        if (std::sscanf(line, "%c %d %d", &c, &first, &last) < 3) bad_data(stream, path);
        // A glyph must lie inside the picture it is copied from.
        if (first < 0 || last < first) bad_data(stream, path);
        // last may equal the width, because a glyph covers the columns from first up to, but not
        // including, last.
        if (have_picture && last > width) bad_data(stream, picture_path != nullptr ? picture_path : path);
        // A glyph is kept at the index of its own character, which is how font_has_char finds it.
        // A repeated character overwrites the earlier entry, yet both entries still count toward
        // the average.
        font->glyphs[static_cast<uint8_t>(c)] = {static_cast<uint8_t>(c), first, last};
        sum += last - first;
        ++lines;
    }
    file_close(stream);
    // Without a glyph there is no average width for the blank: the file is of no use.
    if (lines == 0) bad_data(nullptr, path);
    // The blank is the mean glyph width rounded down, plus one. Widths 5, 6 and 8 sum to 19 over 3
    // lines, giving 6 + 1 = 7.
    font->space_width = static_cast<int32_t>(sum / lines) + 1;
}

int font_has_char(int character, int font_index, int digits_only) {
    if (character == ' ') return 1;
    // In digit mode the font is not consulted at all.
    if (digits_only) return (character >= '0' && character <= '9') || character == '.';
    if (font_index < 0 || font_index >= FONT_MAX || character < 0 || character > 255) return 0;
    const auto code = static_cast<size_t>(character);
    return font_table.fonts[static_cast<size_t>(font_index)].glyphs[code].character == character ? 1 : 0;
}

void font_free_all() {
    for (int i = 0; i < font_table.count; ++i) bmp_free(&font_table.fonts[static_cast<size_t>(i)].picture);
    // The glyph tables stay as they are; font_add overwrites them slot by slot.
    font_table.count = 0;
}

uint8_t font_first_pixel(int font_index) {
    if (font_index < 0 || font_index >= FONT_MAX) return 0;
    const uint8_t* pixels = font_table.fonts[static_cast<size_t>(font_index)].picture.pixels;
    return pixels != nullptr ? pixels[0] : 0;
}

// Digits are written lowest first and then reversed, so -205 is built as "502-" and turned into
// "-205". The most negative value needs 12 bytes. The returned pointer is at the terminator, so a
// caller can append from there.
char* int_to_text(char* buffer, int32_t value) {
    // Counted in 64 bits, so that the most negative value has a magnitude too.
    int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
    int n = 0;
    do {
        buffer[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) buffer[n++] = '-';
    buffer[n] = '\0';
    std::reverse(buffer, buffer + n);
    return buffer + n;
}

void split_digits(int32_t value, int count, int32_t* digits) {
    int32_t divisor = 1000000;
    // Counts 1 to 5 take 10^(count-1) as the first divisor; any other count starts at a million.
    // With 4072 and count 5, the divisor is 10000 and the digits are 0, 4, 0, 7, 2. A value too
    // large for its count leaves its excess in the first digit, so 123456 with count 5 gives 12
    // first.
    if (count >= 1 && count <= 5) {
        divisor = 1;
        for (int i = 1; i < count; ++i) divisor *= 10;
    }
    int64_t taken = 0;
    for (int i = 0; i < count; ++i) {
        // Past a million's seven places, the divisor has reached zero, and the remaining digits
        // are 0.
        const int64_t digit = divisor == 0 ? 0 : (value - taken) / divisor;
        digits[i] = static_cast<int32_t>(digit);
        taken += digit * divisor;
        divisor /= 10;
    }
}

void blank_leading_digits(int count, int32_t* digits) {
    // Blanking stops at the first nonzero digit, so a value of zero blanks every digit, the last
    // one included.
    for (int i = 0; i < count && digits[i] == 0; ++i) digits[i] = DIGIT_BLANK;
}

void draw_digits(int count, const int32_t* digits, int x, int y, const uint8_t* strip, int glyph_width,
                 int glyph_height, int strip_pitch, int key) {
    for (int i = 0; i < count; ++i) {
        const int digit = digits[i];
        // A digit beyond the strip (a value too large for its count) has no glyph to copy.
        if (digit >= 0 && (digit + 1) * glyph_width <= strip_pitch)
            screen_blit(x, y, strip, digit * glyph_width, 0, glyph_width, glyph_height, strip_pitch, key);
        // The pen advances even for a digit that was skipped, so the columns stay in place.
        x += glyph_width;
    }
}
