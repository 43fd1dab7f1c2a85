// Texture images and the search path: BMP and Sun raster readers, resampling, lookup order and device start-up.
#include "formats/byte_writer.h"
#include "formats/pictures.h"
#include "support.h"
#include "view/device3d.h"
#include "view/searchpath.h"
#include "view/teximage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// An 8-bit BMP (40-byte header, or the 12-byte OS/2 one) with rows bottom-up; pixel (x, y) = f(x, y).
// The compression field says what it is given, whatever the body is.
template <typename F>
std::string bmp8(int w, int h, F f, int compression = 0, int info = 40) {
    // Each palette entry i is {i/2, 255-i, i}, so every channel is a different function of the
    // index; the tests read entry 10's third byte back as 10 and entry 7's second byte as 248 to
    // show the channels land in their places.
    palette_table palette{};
    for (int i = 0; i < 256; ++i) palette[static_cast<size_t>(i)] = {static_cast<uint8_t>(i / 2), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i)};
    // Only the header size and compression field are passed on; the body is always plain 8-bit
    // rows, so a nonzero compression gives a header that does not match its pixels.
    return bmp8_bytes(w, h, pixels_of<uint8_t>(w, h, f), palette,
                      {.header_size = static_cast<uint32_t>(info), .compression_field = compression});
}

// f returns a colour packed as 0xRRGGBB; the top byte becomes the first rgb8 component, which the
// tests then expect at byte 0 of each decoded pixel.
std::string bmp24(int w, int h, uint32_t (*f)(int, int)) {
    return bmp24_bytes(w, h, pixels_of<rgb8>(w, h, [f](int x, int y) {
        const uint32_t c = f(x, y);
        return rgb8{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
    }));
}

// Each test runs in its own temporary directory with a freshly opened kit, an 8-bit device whose
// textures are 16 pixels wide, and a search path of just ".".
struct Images : ::testing::Test {
    temp_dir dir;
    std::unique_ptr<scoped_chdir> in;
    void SetUp() override {
        in = std::make_unique<scoped_chdir>(dir.path);
        // Closing first means the open below always starts from a closed kit, whatever an earlier
        // test left behind.
        rw_kit_close();
        device3d_register_kit_hooks();
        ASSERT_TRUE(rw_kit_open());
        rw_device_requirement req{};
        req.depth = 8;
        req.texture_size = 4;   // S = 16
        // rw_device_choose returns 0 when a device meeting the requirement is chosen; any other
        // result stops the test before it runs.
        ASSERT_EQ(rw_device_choose(rw_device_names(), req, "DOS"), 0);
        searchpath_set(".", 1);
        // The result is dropped; the call clears any code left by set-up, so a test's first error
        // check sees only its own.
        rw_error_get();
    }
    void TearDown() override {
        rw_kit_close();
        in.reset();
    }
    // Writes the bytes under the given name, reads them back through the texture reader and
    // reports the error code the read left, clearing codes both before and after so one case's
    // code never leaks into the next.
    image_record* read(const std::string& name, const std::string& data, int options, int* error) {
        write_file(dir.file(name), data);
        rw_error_get();
        image_record* image = teximage_read_file(name.c_str(), options);
        *error = rw_error_last();
        rw_error_get();
        return image;
    }
    // Address of pixel (x, y): rows are stride bytes apart and each pixel takes depth/8 bytes, so
    // 1 byte (a palette index) at depth 8 and 3 bytes at depth 24.
    const uint8_t* px(image_record* i, int x, int y) { return i->pixels + y * i->stride + x * (i->depth / 8); }
};

TEST_F(Images, An8BitBmpOfTextureWidthKeepsItsIndicesAsFrames) {
    int error;
    // 16 wide and 64 high is already the texture width and four whole frames, so even with
    // resampling the 8-bit indices must come back unchanged.
    image_record* i = read("a.bmp", bmp8(16, 64, [](int x, int y) { return (x + 3 * y) & 0xff; }), TEXIMAGE_RESAMPLE, &error);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->depth, 8);
    EXPECT_EQ(i->width, 16);
    EXPECT_EQ(i->height, 64);
    // Row 0 here is the picture's top row although the file stores it last, so this also checks
    // the bottom-up row order.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(*px(i, x, y), (x + 3 * y) & 0xff);
    EXPECT_EQ(i->palette[3 * 10 + 2], 10);   // blue back in its place
    rw_image_destroy(i);
    // The OS/2 form with 3-byte palette entries reads the same.
    i = read("b.bmp", bmp8(16, 16, [](int x, int) { return x; }, 0, 12), TEXIMAGE_RESAMPLE, &error);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(*px(i, 5, 0), 5);
    EXPECT_EQ(i->palette[3 * 7 + 1], 255 - 7);
    rw_image_destroy(i);
}

// Writers may leave bytes between the header (or palette) and the pixels: the header's data offset
// says where the rows start.
TEST_F(Images, RowsAreReadFromTheDataOffsetPastAnyGap) {
    // Reads the data offset from bytes 10 and 11, inserts gap bytes of 0x5a there, then rewrites
    // the offset (bytes 10 to 13) and the file size (bytes 2 to 5); an 8-bit 16 by 16 file's rows
    // move from 1078 to 1378 with a gap of 300.
    auto gapped = [](std::string bmp, size_t gap) {
        const uint32_t at = static_cast<uint8_t>(bmp[10]) | static_cast<uint8_t>(bmp[11]) << 8;
        bmp.insert(at, std::string(gap, '\x5a'));
        const uint32_t moved = at + static_cast<uint32_t>(gap), size = static_cast<uint32_t>(bmp.size());
        for (int k = 0; k < 4; ++k) bmp[10 + k] = static_cast<char>(moved >> (8 * k)), bmp[2 + k] = static_cast<char>(size >> (8 * k));
        return bmp;
    };
    struct gap_case {
        const char* name;
        std::string data;
        int depth;
    };
    auto index = [](int x, int y) { return (5 * x + y) & 0xff; };
    // Red is x*16 and green y*16, so at most 240 each, and blue is a fixed 99: any shift by the
    // gap would show as a wrong channel.
    auto colour = [](int x, int y) -> uint32_t { return static_cast<uint32_t>(x * 16) << 16 | static_cast<uint32_t>(y * 16) << 8 | 99u; };
    const gap_case cases[] = {
        {"gap8.bmp", gapped(bmp8(16, 16, index), 300), 8},   // longer than one step of the skip
        {"gap24.bmp", gapped(bmp24(16, 16, colour), 3), 24},
        {"nogap8.bmp", bmp8(16, 16, index), 8},
    };
    for (const auto& c : cases) {
        int error;
        image_record* i = read(c.name, c.data, TEXIMAGE_RESAMPLE, &error);
        ASSERT_NE(i, nullptr) << c.name;
        ASSERT_EQ(i->depth, c.depth) << c.name;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                if (c.depth == 8) {
                    ASSERT_EQ(*px(i, x, y), index(x, y)) << c.name << " at " << x << "," << y;
                } else {
                    ASSERT_EQ(px(i, x, y)[0], x * 16) << c.name << " at " << x << "," << y;
                    ASSERT_EQ(px(i, x, y)[1], y * 16) << c.name << " at " << x << "," << y;
                    ASSERT_EQ(px(i, x, y)[2], 99) << c.name << " at " << x << "," << y;
                }
            }
        rw_image_destroy(i);
    }
}

TEST_F(Images, ResamplingAveragesAreasAndStacksFrames) {
    int error;
    // 32 by 64: height twice the width gives two frames of 16 by 16, each from 32 by 32 pixels.
    image_record* i = read("c.bmp", bmp24(32, 64, [](int x, int y) -> uint32_t { return ((x & 1) ? 200u : 100u) << 16 | (y < 32 ? 0u : 255u); }),
                       TEXIMAGE_RESAMPLE, &error);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->depth, 24);
    EXPECT_EQ(i->width, 16);
    EXPECT_EQ(i->height, 32);
    EXPECT_NEAR(px(i, 3, 5)[0], 150, 1);
    EXPECT_EQ(px(i, 3, 5)[2], 0);
    // Output row 20 lies in the second 16-row frame, made from source rows 32 to 63.
    EXPECT_NEAR(px(i, 3, 20)[2], 255, 1);
    rw_image_destroy(i);
    // 48 by 16 is squeezed to 16 by 16: three source columns per output pixel.
    i = read("d.bmp", bmp24(48, 16, [](int x, int) -> uint32_t { return (x % 3 == 0 ? 90u : 0u) << 8; }), TEXIMAGE_RESAMPLE, &error);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->height, 16);
    EXPECT_NEAR(px(i, 7, 9)[1], 30, 1);
    rw_image_destroy(i);
    // 4 by 4 is enlarged: each output pixel takes its share of one source pixel.
    i = read("e.bmp", bmp24(4, 4, [](int x, int y) -> uint32_t { return static_cast<uint32_t>(40 * x + 10 * y); }), TEXIMAGE_RESAMPLE, &error);
    ASSERT_NE(i, nullptr);
    EXPECT_NEAR(px(i, 9, 13)[2], 40 * 2 + 10 * 3, 1);
    rw_image_destroy(i);
}

// A picture already as wide as a texture and as high as whole frames covers each output pixel
// with exactly one source pixel: resampling gives every colour back in its place, whether the
// picture holds one frame or several.
TEST_F(Images, ResamplingATextureSizedPictureKeepsEveryPixel) {
    struct size_case {
        int height;
        const char* what;
    };
    // Heights 16 and 64 give one and four frames of 16 by 16; both must come through pixel for
    // pixel.
    for (const size_case& c : {size_case{16, "one frame"}, size_case{64, "four frames"}}) {
        int error;
        auto colour = [](int x, int y) -> uint32_t {
            // Each channel mixes x and y differently, so a pixel taken from the wrong row or
            // column, or a channel swap, shows up.
            return static_cast<uint32_t>((x * 37 + y * 11) & 0xff) << 16 | static_cast<uint32_t>((x * y + 5) & 0xff) << 8 |
                   static_cast<uint32_t>(255 - ((3 * x + 7 * y) & 0xff));
        };
        image_record* i = read("f.bmp", bmp24(16, c.height, colour), TEXIMAGE_RESAMPLE, &error);
        ASSERT_NE(i, nullptr) << c.what;
        EXPECT_EQ(i->depth, 24);
        EXPECT_EQ(i->width, 16);
        ASSERT_EQ(i->height, c.height) << c.what;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < 16; ++x) {
                const uint32_t want = colour(x, y);
                ASSERT_EQ(px(i, x, y)[0], want >> 16) << c.what << " at " << x << "," << y;
                ASSERT_EQ(px(i, x, y)[1], (want >> 8) & 0xff) << c.what << " at " << x << "," << y;
                ASSERT_EQ(px(i, x, y)[2], want & 0xff) << c.what << " at " << x << "," << y;
            }
        rw_image_destroy(i);
    }
}

TEST_F(Images, BadFilesGiveNoImageAndTheirNumber) {
    std::string good = bmp8(16, 16, [](int x, int) { return x; });
    std::string rle4 = good;
    // Byte 30 is the compression field; 2 names RLE4, which the reader refuses with 10.
    rle4[30] = 2;
    std::string delta = bmp8(16, 16, [](int, int) { return 0; }, 1);
    {   // an RLE8 body: a run, then a delta escape
        size_t offset = 14 + 40 + 1024;
        delta.resize(offset);
        // Under RLE8 this is a run of 4 of index 7, then a delta escape moving (1, 1), which the
        // reader refuses with 10.
        delta += std::string("\x04\x07\x00\x02\x01\x01", 6);
    }
    // A run of 32 pixels in a row only 16 wide.
    std::string overrun = delta.substr(0, 14 + 40 + 1024) + std::string("\x20\x07", 2);
    std::string big = good;
    // Bytes 18 to 21 hold the width, here far larger than any real picture.
    big[18] = '\xff', big[19] = '\xff', big[20] = '\x00', big[21] = '\x01';
    std::string info64 = good;
    // Byte 14 is the info header size; 64 is refused with 70 rather than the 10 of the other
    // damaged BMPs.
    info64[14] = 64;
    std::string depth16 = good;
    // Byte 28 is bits per pixel; 16 is refused.
    depth16[28] = 16;
    struct bad_case {
        const char* name;
        std::string data;
        int error;
    };
    byte_writer sun;
    // A Sun raster header: magic, width 16, height 16, depth 8, length 0, type 1, map type 1 and a
    // map length of 10, with no map or body following.
    sun.be32(0x59a66a95), sun.be32(16), sun.be32(16), sun.be32(8), sun.be32(0), sun.be32(1), sun.be32(1), sun.be32(10);
    // Every case gives no image; 10 marks a damaged or unsupported body, 70 a header value refused
    // outright, and 0 content not recognised as any format, empty files included.
    const bad_case cases[] = {
        {"short.bmp", good.substr(0, 20), 10},
        {"cut.bmp", good.substr(0, good.size() - 40), 10},
        {"rle4.bmp", rle4, 10},
        {"delta.bmp", delta, 10},
        {"overrun.bmp", overrun, 10},
        {"big.bmp", big, 10},
        {"info64.bmp", info64, 70},
        {"depth16.bmp", depth16, 10},
        {"offset.bmp", good.substr(0, 14 + 40 + 1024 - 2), 10},
        {"maplen.ras", sun.bytes, 70},
        {"sunshort.ras", sun.bytes.substr(0, 12), 10},
        {"other.bmp", "GIF89a....", 0},
        {"empty.bmp", "", 0},
    };
    for (const auto& c : cases) {
        int error = -1;
        image_record* i = read(c.name, c.data, TEXIMAGE_RESAMPLE, &error);
        EXPECT_EQ(i, nullptr) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        rw_image_destroy(i);
    }
    int error;
    // Option values 3 and 64 are refused with 61 before anything is read, while 4 is accepted by
    // other tests.
    EXPECT_EQ(read("x.bmp", good, 3, &error), nullptr);
    EXPECT_EQ(error, 61);
    EXPECT_EQ(read("y.bmp", good, 64, &error), nullptr);
    EXPECT_EQ(error, 61);
    EXPECT_EQ(teximage_read_file("absent", 4), nullptr);
    // A name that finds no file gives 43, read here with rw_error_get since read() is not used.
    EXPECT_EQ(rw_error_get(), 43);
}

TEST_F(Images, SunRasterByteEncodedRunsStopAtTheLastRow) {
    byte_writer d;
    // Width 16, height 2, depth 8, type 2 (byte-encoded) and no colour map.
    d.be32(0x59a66a95), d.be32(16), d.be32(2), d.be32(8), d.be32(0), d.be32(2), d.be32(0), d.be32(0);
    // 16 bytes of 7, then 0x80 0x00 (one 0x80 byte), then a run far past the end.
    d.u8(0x80), d.u8(15), d.u8(7);
    // 0x80 with count 0 stands for one literal 0x80 byte, the first pixel of row 1.
    d.u8(0x80), d.u8(0);
    // A run of 201 nines: only the 15 left in row 1 are kept, and the rest must not write past the
    // last row.
    d.u8(0x80), d.u8(200), d.u8(9);
    int error;
    image_record* i = read("r.ras", d.bytes, 0, &error);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->depth, 8);
    EXPECT_EQ(*px(i, 15, 0), 7);
    EXPECT_EQ(*px(i, 0, 1), 0x80);
    EXPECT_EQ(*px(i, 1, 1), 9);
    EXPECT_EQ(i->palette[3 * 200], 200);   // no colour map: a grey ramp
    rw_image_destroy(i);
}

TEST_F(Images, NetpbmFilesReadInPixelForPixel) {
    // Skips rather than fails when the netpbm tools are not installed.
    if (std::system("command -v ppmtobmp >/dev/null && command -v pnmtorast >/dev/null") != 0) GTEST_SKIP() << "netpbm missing";
    byte_writer ppm;
    std::string header = "P6\n20 12\n255\n";
    ppm.bytes = header;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x) ppm.u8(x * 12), ppm.u8(y * 20), ppm.u8((x * y) & 0xff);
    write_file(dir.file("p.ppm"), ppm.bytes);
    ASSERT_EQ(std::system("ppmtobmp -bpp 24 p.ppm > p.bmp 2>/dev/null"), 0);
    ASSERT_EQ(std::system("pnmtorast -standard p.ppm > p.ras 2>/dev/null"), 0);
    ASSERT_EQ(std::system("pnmtorast -rle p.ppm > q.ras 2>/dev/null"), 0);
    for (const char* name : {"p.bmp", "p.ras", "q.ras"}) {
        image_record* i = teximage_read_file(name, 0);
        ASSERT_NE(i, nullptr) << name;
        ASSERT_EQ(i->width, 20);
        ASSERT_EQ(i->height, 12);
        // netpbm writes the rasters with a colour map when the colours fit in one.
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 20; ++x) {
                // At depth 8 the stored value is an index, so the colour is read from the
                // palette's 3-byte entry; at depth 24 it is the pixel itself.
                const uint8_t* p = i->depth == 24 ? px(i, x, y) : i->palette + 3 * *px(i, x, y);
                const uint8_t* q = reinterpret_cast<const uint8_t*>(ppm.bytes.data()) + header.size() + 3 * (y * 20 + x);
                ASSERT_EQ(p[0], q[0]) << name << " " << x << "," << y;
                ASSERT_EQ(p[1], q[1]) << name;
                ASSERT_EQ(p[2], q[2]) << name;
            }
        rw_image_destroy(i);
    }
    // A few colours: an 8-bit palette image.
    write_file(dir.file("g.pgm"), "P5\n16 16\n255\n" + std::string(256, '\x40'));
    ASSERT_EQ(std::system("ppmtobmp -bpp 8 g.pgm > g.bmp 2>/dev/null"), 0);
    image_record* i = teximage_read_file("g.bmp", 4);
    ASSERT_NE(i, nullptr);
    EXPECT_EQ(i->depth, 8);
    EXPECT_EQ(i->palette[3 * *px(i, 3, 3)], 0x40);
    rw_image_destroy(i);
}

TEST_F(Images, ImageMagickRle8ReadsAsItsUncompressedTwin) {
    if (std::system("command -v convert >/dev/null") != 0) GTEST_SKIP() << "imagemagick missing";
    // ImageMagick encodes every row's pad bytes too: at width 37 each row runs on to 40 bytes.
    for (int w : {37, 64}) {
        SCOPED_TRACE(w);
        const int h = 12;
        byte_writer ppm;
        std::string header = "P6\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n";
        ppm.bytes = header;
        // Long runs of 20 colours broken by single pixels of 23 others: runs and literals, 8 bits.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // Most pixels take one of 20 colours that change every 5 columns, giving runs;
                // about one in eleven takes one of 23 others, giving literals, so at most 43
                // colours and no loss from the 256-colour reduction.
                int k = (x * 7 + y * 3) % 11 != 0 ? (x / 5 + y) % 20 : (x * y) % 23 + 20;
                ppm.u8(k * 37 % 256), ppm.u8(k * 91 % 256), ppm.u8(k * 53 % 256);
            }
        write_file(dir.file("p.ppm"), ppm.bytes);
        // The clone is written RLE8-compressed and dropped, then the original is written
        // uncompressed, so both files hold the same quantised picture.
        ASSERT_EQ(std::system("convert p.ppm +dither -colors 256 \\( +clone -compress RLE -write BMP3:rle.bmp +delete \\) "
                              "-compress None BMP3:plain.bmp"),
                  0);
        const std::string rle = read_file(dir.file("rle.bmp"));
        // The file must reach byte 30 before the header checks below read it.
        ASSERT_GT(rle.size(), 34u);
        ASSERT_EQ(rle[28], 8);   // bits per pixel
        ASSERT_EQ(rle[30], 1);   // RLE8
        // Both files are read plain and resampled; only the plain read can also be compared with
        // the source, since resampling averages colours.
        for (int options : {0, TEXIMAGE_RESAMPLE}) {
            SCOPED_TRACE(options);
            image_record* a = teximage_read_file("rle.bmp", options);
            image_record* b = teximage_read_file("plain.bmp", options);
            ASSERT_NE(a, nullptr) << "error " << rw_error_get();
            ASSERT_NE(b, nullptr);
            ASSERT_EQ(a->width, b->width);
            ASSERT_EQ(a->height, b->height);
            ASSERT_EQ(a->depth, b->depth);
            for (int y = 0; y < a->height; ++y)
                for (int x = 0; x < a->width; ++x) {
                    // Colours are compared rather than indices, so the two files may number their
                    // palettes differently.
                    const uint8_t* p = a->depth == 24 ? px(a, x, y) : a->palette + 3 * *px(a, x, y);
                    const uint8_t* q = b->depth == 24 ? px(b, x, y) : b->palette + 3 * *px(b, x, y);
                    ASSERT_EQ(std::memcmp(p, q, 3), 0) << x << "," << y;
                    if (options == 0) {   // unresampled: the source's own colours
                        ASSERT_EQ(std::memcmp(p, ppm.bytes.data() + header.size() + 3 * (y * w + x), 3), 0) << x << "," << y;
                    }
                }
            rw_image_destroy(a);
            rw_image_destroy(b);
        }
    }
}

TEST_F(Images, Rle8RunsMayFillTheRowsPadButNotCrossIt) {
    // Width 37: file rows of 40 bytes. Each body is one row of a picture two rows high.
    struct run_case {
        const char* name;
        std::string body;
        int error;   // 0: read
    };
    // Each body is RLE8 bytes: a count and index for a run, 00 n for a literal of n bytes padded
    // to even length, 00 00 for end of row and 00 01 for end of picture; a 37-wide row may use up
    // to 40 positions.
    const run_case cases[] = {
        {"pad.bmp", std::string("\x25\x07\x03\x09\x00\x00\x25\x08\x00\x01", 10), 0},
        {"padliteral.bmp", std::string("\x24\x07\x00\x04\x07\x05\x06\x08\x00\x01", 10), 0},
        {"crossrun.bmp", std::string("\x25\x07\x04\x09\x00\x01", 6), 10},
        {"crossliteral.bmp", std::string("\x26\x07\x00\x03\x01\x02\x03\x00\x00\x01", 10), 10},
    };
    for (const auto& c : cases) {
        // Compression 1 marks RLE8; the resize below drops the plain body bmp8 wrote, keeping
        // headers and palette, so the case's body follows the palette directly.
        std::string file = bmp8(37, 2, [](int, int) { return 0; }, 1);
        file.resize(14 + 40 + 1024);
        file += c.body;
        int error = -1;
        image_record* i = read(c.name, file, 0, &error);
        EXPECT_EQ(error, c.error) << c.name;
        if (c.error != 0) {
            EXPECT_EQ(i, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(i, nullptr) << c.name;
        EXPECT_EQ(i->width, 37);
        // The 37 sevens of the first run fill the bottom picture row up to its last pixel,
        // position 36.
        EXPECT_EQ(*px(i, 36, 1), 7) << c.name;   // the first file row is the picture's last
        rw_image_destroy(i);
    }
}

TEST_F(Images, TexturesAreFoundByNameInPathOrderAndExtensionOrder) {
    std::filesystem::create_directories(dir.file("TEXTURES"));
    std::filesystem::create_directories(dir.file("scripts"));
    // The two pictures differ only in their index, 1 or 2, so which one a lookup found can be told
    // apart.
    std::string a = bmp8(16, 16, [](int, int) { return 1; }), b = bmp8(16, 16, [](int, int) { return 2; });
    write_file(dir.file("scripts/sky.bmp"), a);
    write_file(dir.file("TEXTURES/Sky.Ras"), b);   // Sun magic is absent: content decides nothing here
    write_file(dir.file("scripts/sky.rle"), a);
    searchpath_set(".", 1);
    // Mode 2 puts the new item in front, so after these calls TEXTURES is searched first and "."
    // last.
    searchpath_set("SCRIPTS", 2);
    searchpath_set("TEXTURES", 2);
    char path[SEARCHPATH_SIZE];
    EXPECT_STREQ(searchpath_get(path), "TEXTURES;SCRIPTS;.");
    // Every directory is tried with one extension before the next extension.
    std::string found = teximage_find_file("sky");
    // The found path joins the path item and the asked name with a backslash and a lower-case
    // extension, not the file's own spelling "Sky.Ras"; SCRIPTS matches the directory "scripts"
    // regardless of case.
    EXPECT_EQ(found, "TEXTURES\\sky.ras");
    found = teximage_find_file("SKY");
    EXPECT_EQ(found, "TEXTURES\\SKY.ras");
    // A name that already has an extension is looked up with that extension only.
    found = teximage_find_file("sky.bmp");
    EXPECT_EQ(found, "SCRIPTS\\sky.bmp");
    EXPECT_EQ(teximage_find_file("cloud"), nullptr);
    char base[64];
    // The directory and the extension are both stripped, and so is a drive prefix below.
    searchpath_base_name("TEXTURES\\WALL.RAS", base);
    EXPECT_STREQ(base, "WALL");
    searchpath_base_name("c:wall.bmp", base);
    EXPECT_STREQ(base, "wall");
    EXPECT_EQ(searchpath_names_equal("Wall", "wall"), 1);
    char joined[SEARCHPATH_FOUND_SIZE];
    searchpath_join(joined, "C:\\ART", "sky");
    EXPECT_STREQ(joined, "C:\\ART\\sky");
    // A dot in a directory name does not count as an extension, so one is added and the output
    // buffer is returned; a name that already has one gives nullptr.
    EXPECT_EQ(searchpath_add_extension("dir.x\\sky", ".bmp", joined), joined);
    EXPECT_EQ(searchpath_add_extension("sky.bmp", ".ras", joined), nullptr);
    EXPECT_TRUE(searchpath_is_absolute("c:x"));
    EXPECT_FALSE(searchpath_is_absolute("models\\jet"));
}

TEST_F(Images, ThePathKeepsItsLimits) {
    char path[SEARCHPATH_SIZE];
    std::string long_text(1023, 'a');
    // A refused set returns 0, records 9 and leaves the path as it was.
    EXPECT_EQ(searchpath_set(long_text.c_str(), 1), 0);
    EXPECT_EQ(rw_error_get(), 9);
    EXPECT_STREQ(searchpath_get(path), ".");
    std::string fill(1022, 'b');
    // Mode 2 would give "." then ";" then 1022 characters, 1024 in all, and is refused the same
    // way.
    EXPECT_EQ(searchpath_set(fill.c_str(), 2), 0);   // ".", ";" and 1022 would reach 1024
    EXPECT_EQ(rw_error_get(), 9);
    EXPECT_STREQ(searchpath_get(path), ".");
    // One character shorter fits, and mode 3 is accepted, giving 1023 characters in all.
    EXPECT_EQ(searchpath_set(fill.substr(1).c_str(), 3), 1);
    EXPECT_EQ(std::strlen(searchpath_get(path)), 1023u);
    EXPECT_EQ(searchpath_set("x", 4), 0);
    // Mode 4 is refused with 2 and a null text with 1.
    EXPECT_EQ(rw_error_get(), 2);
    EXPECT_EQ(searchpath_set(nullptr, 1), 0);
    EXPECT_EQ(rw_error_get(), 1);
    // An empty item ends the search.
    write_file(dir.file("here.bmp"), "x");
    // With a leading empty item the search stops before "." is ever tried.
    searchpath_set(";.", 1);
    EXPECT_EQ(searchpath_find("here.bmp"), nullptr);
    searchpath_set(".;", 1);
    EXPECT_NE(searchpath_find("here.bmp"), nullptr);
}

TEST_F(Images, RwshapepathDirectoriesAreSearchedLast) {
    std::filesystem::create_directories(dir.file("A"));
    std::filesystem::create_directories(dir.file("B"));
    write_file(dir.file("B/only.bmp"), "x");
    rw_kit_close();
    // RWSHAPEPATH is read when the kit opens; removing it just after shows the directories are
    // kept from that moment.
    setenv("RWSHAPEPATH", "A;B", 1);
    ASSERT_TRUE(rw_kit_open());
    unsetenv("RWSHAPEPATH");
    searchpath_set(".", 2);
    searchpath_set("SCRIPTS", 2);
    searchpath_set("TEXTURES", 2);
    char path[SEARCHPATH_SIZE];
    // The items added with mode 2 go in front of A and B, so the environment's directories stay
    // last.
    EXPECT_STREQ(searchpath_get(path), "TEXTURES;SCRIPTS;.;A;B");
    EXPECT_STREQ(searchpath_find("only.bmp"), "B\\only.bmp");
}

// ---- Device start-up ----

TEST(Device3d, SettingsLinesFollowTheirRules) {
    temp_dir dir;
    scoped_chdir in(dir.path);
    struct settings_case {
        const char* text;
        int width, height, double_buffer;
        const char* printed;
    };
    // Defaults are 320 by 200 without double buffering; keys match in any case, section and ';'
    // lines are skipped, a value with a space before it is reported and ignored, and a control or
    // non-ASCII byte cuts the printed line at that byte.
    const settings_case cases[] = {
        {"", 320, 200, 0, ""},
        {"WIDTH=640\nHeight=480\n", 640, 480, 0, ""},
        {"[display]\n; comment\nwidthx=800\n", 800, 200, 0, ""},
        {"doublebuffer= yes\n", 320, 200, 0, "Parsing error \"doublebuffer= yes\" ignored.\n"},
        {"doublebuffer=yes\n", 320, 200, 1, ""},
        {"colour depth\x01 here\n", 320, 200, 0, "Parsing error \"colour depth\" ignored.\n"},
        {"width=1=640\n", 640, 200, 0, ""},
        {"rubbish\x7f tail\n", 320, 200, 0, "Parsing error \"rubbish\" ignored.\n"},
        {"fast\xe9 mode\n", 320, 200, 0, "Parsing error \"fast\" ignored.\n"},
    };
    for (const auto& c : cases) {
        write_file(dir.file("dosrw.ini"), c.text);
        // Each case runs in a child, which captures what the parser prints; stdout is flushed by
        // hand because _Exit does not flush it, and the exit code reports whether all three values
        // matched.
        child_result r = run_in_child([&] {
            device3d_settings s = device3d_read_settings("dosrw.ini");
            std::fflush(stdout);
            std::_Exit(s.width == c.width && s.height == c.height && s.double_buffer == c.double_buffer ? 0 : 1);
        });
        EXPECT_EQ(r.exit_code, 0) << c.text;
        EXPECT_EQ(r.out, c.printed) << c.text;
    }
}

TEST(Device3d, StartUpChoosesTheModeOrSaysWhy) {
    temp_dir dir;
    scoped_chdir in(dir.path);
    struct start_case {
        const char* text;
        int result;
        int texture_size;
    };
    const start_case cases[] = {
        {"", DEVICE3D_OK, RW_TEXTURE_SIZE_DEFAULT},
        {"width=640\nheight=480\ndoublebuffer=yes\ntexturesize=128\n", DEVICE3D_OK, 128},
        {"width=641\nheight=480\n", DEVICE3D_NO_MODE, 0},
        {"zbufferdepth=16\n", DEVICE3D_NO_DEVICE, 0},
        {"depth=16\n", DEVICE3D_NO_DEVICE, 0},
        {"texturesize=100\n", DEVICE3D_NO_DEVICE, 0},
    };
    for (const auto& c : cases) {
        write_file(dir.file("dosrw.ini"), c.text);
        // Closing first means device3d_start must open the kit itself for each case.
        rw_kit_close();
        int32_t status = -1;
        EXPECT_EQ(device3d_start("DOS", &status, "dosrw.ini"), c.result) << c.text;
        // A successful start leaves the kit open with the asked or default texture size and a
        // status of 0; any failure leaves it closed.
        if (c.result == DEVICE3D_OK) {
            EXPECT_TRUE(rw_kit_is_open());
            EXPECT_EQ(rw_texture_size(), c.texture_size);
            EXPECT_EQ(status, 0);
        } else {
            EXPECT_FALSE(rw_kit_is_open()) << c.text;
        }
    }
    // The last successful start would otherwise leave the kit open for the next test.
    rw_kit_close();
}

}  // namespace
