// The picture writers: what they write reads back pixel for pixel, in the program's readers and in netpbm's.
#include "formats/pictures.h"
#include "frame/image.h"
#include "support.h"
#include "view/teximage.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A palette far from grey, so a swapped channel shows.
palette_table colour_palette() {
    palette_table p{};
    // Entry i gets red i, green 255 − i and blue (7·i) & 0xFF, so i = 40 gives (40, 215, 24); no
    // two channels of an entry follow each other, and a writer that swaps red and blue reads back
    // wrong.
    for (int i = 0; i < 256; ++i)
        p[static_cast<size_t>(i)] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>((i * 7) & 0xFF)};
    return p;
}

// Runs of one index and single pixels, so a run-length coder uses both kinds of code.
std::vector<uint8_t> test_pixels(int w, int h) {
    // Columns 0–4 all hold index 9, one run; from column 5 on, (13x + 7y) & 0xFF changes at every
    // step (65 at (5,0), 78 at (6,0)), so each later pixel differs from its neighbour.
    return pixels_of<uint8_t>(w, h, [](int x, int y) { return x < 5 ? 9 : (x * 13 + y * 7) & 0xFF; });
}

// The picture as netpbm's bmptopnm reads it: one RGB triple a pixel, the top row first.
std::string netpbm_rgb(const std::string& file, int w, int h) {
    const std::string out = file + ".ppm";
    // A failed or absent bmptopnm gives an empty string, which never equals the expected pixels,
    // so the check fails instead of being skipped.
    if (std::system(("bmptopnm '" + file + "' > '" + out + "' 2>/dev/null").c_str()) != 0) return {};
    const std::string ppm = read_file(out);
    // Only the last 3·w·h bytes are kept, the raster of a binary PPM, so the text header is
    // dropped without parsing; for 37×5 that is 555 bytes, and shorter output yields an empty
    // string.
    return ppm.size() >= static_cast<size_t>(3 * w * h) ? ppm.substr(ppm.size() - static_cast<size_t>(3 * w * h)) : std::string();
}

struct Pictures : sandbox_test {
    void SetUp() override {
        sandbox_test::SetUp();
        // Each test begins with no picture slots held over from an earlier one.
        image_reset_slots();
    }
    // The picture store's pixels as palette colours.
    std::string store_rgb(const std::string& name) {
        const int slot = image_load_image(name.c_str());
        EXPECT_TRUE(image_decode(slot));
        const int n = image_get_width(slot) * image_get_height(slot);
        std::string out;
        // Each decoded pixel is an index into a palette of packed triples, so entry i starts at
        // byte 3·i.
        for (int i = 0; i < n; ++i) out.append(reinterpret_cast<const char*>(image_get_palette(slot) + 3 * image_get_pixels(slot)[i]), 3);
        // The slot is freed in full, so the next case can load under the same file name.
        image_unload_image(slot, IMAGE_UNLOAD_ALL);
        return out;
    }
};

// Built from the pixel vector in order, top row first, so it matches both the store's decode and
// netpbm's output.
std::string expected_rgb(const std::vector<uint8_t>& pixels, const palette_table& palette) {
    std::string out;
    for (uint8_t i : pixels) out += std::string{static_cast<char>(palette[i].r), static_cast<char>(palette[i].g), static_cast<char>(palette[i].b)};
    return out;
}

TEST_F(Pictures, EightBitBmpsReadBack) {
    const struct {
        int w, h;
        bool rle8;
    } cases[] = {{1, 1, false}, {37, 5, false}, {64, 3, false}, {37, 5, true}, {300, 2, true}};
    const palette_table palette = colour_palette();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + (c.rle8 ? " rle8" : " plain"));
        const std::vector<uint8_t> pixels = test_pixels(c.w, c.h);
        const std::string bytes = bmp8_bytes(c.w, c.h, pixels, palette, {.rle8 = c.rle8});
        // Each case overwrites the same file, so a slot left over from the previous case would
        // hold stale pixels.
        write_file(dir.file("p.bmp"), bytes);
        EXPECT_EQ(store_rgb("p.bmp"), expected_rgb(pixels, palette));
        EXPECT_EQ(netpbm_rgb(dir.file("p.bmp"), c.w, c.h), expected_rgb(pixels, palette));
    }
}

TEST_F(Pictures, TheOs2HeaderAndTheCompressionFieldAreWrittenAsAsked) {
    const std::string core = bmp8_bytes(3, 2, test_pixels(3, 2), grey_palette(), {.header_size = 12});
    // 14 bytes of file header, a 12-byte core header, 256 entries of 3 bytes, then two rows of 3
    // pixels each padded to 4 bytes.
    EXPECT_EQ(core.size(), 14u + 12u + 768u + 2u * 4u);
    uint32_t offset = 0;
    // Bytes 10–13 of the file header hold where the pixels start, which must skip the shorter
    // header and the 3-byte palette.
    std::memcpy(&offset, &core[10], 4);
    EXPECT_EQ(offset, 14u + 12u + 768u);
    const std::string says_rle = bmp8_bytes(3, 2, test_pixels(3, 2), grey_palette(), {.compression_field = 1});
    // Byte 30 is 16 bytes into the 40-byte info header, the compression field; the palette there
    // is 256 entries of 4 bytes.
    EXPECT_EQ(says_rle[30], 1);
    EXPECT_EQ(says_rle.size(), 14u + 40u + 1024u + 2u * 4u) << "the body stays plain";
}

TEST_F(Pictures, TwentyFourBitBmpsReadBack) {
    const int w = 7, h = 3;
    const std::vector<rgb8> pixels = pixels_of<rgb8>(w, h, [](int x, int y) {
        // Red 30·x, green 80·y, blue x + y, so (2,1) is (60, 80, 3) and a channel swap shows.
        return rgb8{static_cast<uint8_t>(30 * x), static_cast<uint8_t>(80 * y), static_cast<uint8_t>(x + y)};
    });
    write_file(dir.file("t.bmp"), bmp24_bytes(w, h, pixels));
    std::string want;
    for (const rgb8& c : pixels) want += std::string{static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
    EXPECT_EQ(netpbm_rgb(dir.file("t.bmp"), w, h), want);
    FILE* file = std::fopen(dir.file("t.bmp").c_str(), "rb");
    ASSERT_NE(file, nullptr);
    image_record* image = teximage_read_stream(file, 0);
    // The stream is closed before the image is checked, so the reader has to have taken everything
    // it needs before returning.
    std::fclose(file);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->depth, 24);
    std::string got;
    // Copies 3·w bytes from each row at the image's stride, dropping any row padding the reader
    // keeps.
    for (int y = 0; y < h; ++y) got.append(reinterpret_cast<const char*>(image->pixels + y * image->stride), static_cast<size_t>(3 * w));
    EXPECT_EQ(got, want);
    rw_image_destroy(image);
}

TEST_F(Pictures, IffPicturesReadBack) {
    const palette_table palette = colour_palette();
    for (bool planar : {false, true})
        for (bool packed : {false, true}) {
            SCOPED_TRACE(std::string(planar ? "planar" : "chunky") + (packed ? " ByteRun1" : " plain"));
            const std::vector<uint8_t> pixels = test_pixels(37, 4);
            write_file(dir.file("p.lbm"), ilbm_bytes(37, 4, pixels, palette, planar, packed));
            EXPECT_EQ(store_rgb("p.lbm"), expected_rgb(pixels, palette));
        }
}

}  // namespace
