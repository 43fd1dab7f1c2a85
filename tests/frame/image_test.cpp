// The picture store and the BMP reader against pictures written by independent tools, and bad files.
#include "frame/bmp.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct rgb {
    uint8_t r, g, b;
    bool operator==(const rgb&) const = default;
};

// A picture of at most 60 colours with an odd width, as a binary PPM.
struct source_picture {
    int w, h;
    std::vector<rgb> px;
};

source_picture make_source(int w, int h, int seed) {
    std::array<rgb, 60> colours{};
    uint32_t s = static_cast<uint32_t>(seed) * 2654435761u + 1u;
    for (auto& c : colours) {
        s = s * 1664525u + 1013904223u;
        c = {static_cast<uint8_t>(s >> 24), static_cast<uint8_t>(s >> 16), static_cast<uint8_t>(s >> 8)};
    }
    source_picture p{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Long runs and single pixels both, so run-length coders use every kind of code.
            int i = x < w / 2 ? (y * 7) % 60 : (x * 3 + y * 11) % 60;
            p.px.push_back(colours[static_cast<size_t>(i)]);
        }
    return p;
}

void write_ppm(const std::string& path, const source_picture& p) {
    std::string bytes = "P6 " + std::to_string(p.w) + " " + std::to_string(p.h) + " 255\n";
    for (const rgb& c : p.px) bytes += std::string{static_cast<char>(c.r), static_cast<char>(c.g), static_cast<char>(c.b)};
    write_file(path, bytes);
}

int run(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()); }

struct Images : sandbox_test {
    void SetUp() override {
        sandbox_test::SetUp();
        image_reset_slots();
    }
    void expect_same(int slot, const source_picture& p, const std::string& what) {
        ASSERT_EQ(image_get_width(slot), p.w) << what;
        ASSERT_EQ(image_get_height(slot), p.h) << what;
        ASSERT_TRUE(image_decode(slot)) << what;
        const uint8_t* px = image_get_pixels(slot);
        const uint8_t* pal = image_get_palette(slot);
        for (int i = 0; i < p.w * p.h; ++i) {
            const uint8_t* e = pal + px[i] * 3;
            ASSERT_EQ((rgb{e[0], e[1], e[2]}), p.px[static_cast<size_t>(i)]) << what << " pixel " << i;
        }
    }
    fatal_error load_fails(const std::string& name) {
        try {
            image_load_image(name.c_str());
        } catch (const fatal_error& e) {
            return e;
        }
        ADD_FAILURE() << name << " loaded";
        return fatal_error(error_state_record{});
    }
};

TEST_F(Images, PicturesFromIndependentToolsReadPixelForPixel) {
    struct tool_case {
        const char* file;
        const char* command;   // %s is the source PPM
        int w, h;
    };
    const tool_case cases[] = {
        {"odd.bmp", "ppmtobmp -bpp 8 src.ppm > odd.bmp", 37, 23},
        {"even.bmp", "ppmtobmp -bpp 8 src.ppm > even.bmp", 64, 20},
        {"rle.bmp", "convert src.ppm -type Palette -compress RLE BMP3:rle.bmp", 37, 23},
        {"rle_wide.bmp", "convert src.ppm -type Palette -compress RLE BMP3:rle_wide.bmp", 300, 7},
        // Larger than the head the loader reads first: the rest comes from the file by position.
        {"big.bmp", "ppmtobmp -bpp 8 src.ppm > big.bmp", 160, 120},
        {"big_odd.bmp", "ppmtobmp -bpp 8 src.ppm > big_odd.bmp", 161, 121},
        {"big_rle.bmp", "convert src.ppm -type Palette -compress RLE BMP3:big_rle.bmp", 401, 150},
        {"planar.lbm", "ppmtoilbm -maxplanes 8 src.ppm > planar.lbm", 37, 23},
        {"planar_plain.lbm", "ppmtoilbm -maxplanes 8 -nocompress src.ppm > planar_plain.lbm", 41, 9},
    };
    for (const tool_case& c : cases) {
        source_picture p = make_source(c.w, c.h, c.w * 31 + c.h);
        write_ppm(dir.file("src.ppm"), p);
        ASSERT_EQ(run(c.command), 0) << c.command;
        int slot = image_load_image(c.file);
        expect_same(slot, p, c.file);
        // Taken with its pixels left on the disc, the picture reads the same when first asked for.
        const int later = image_load_image_later(c.file);
        expect_same(later, p, std::string(c.file) + " taken for later");
        image_unload_image(later, IMAGE_UNLOAD_ALL);
        if (std::string(c.file).ends_with(".bmp")) {
            // The stand-alone reader gives the same pixels and palette.
            bmp_record record{};
            bmp_read(c.file, &record);
            ASSERT_EQ(record.pixel_count, c.w * c.h);
            for (int i = 0; i < c.w * c.h; ++i) {
                const uint8_t* e = record.palette + record.pixels[i] * 4;
                ASSERT_EQ((rgb{e[2], e[1], e[0]}), p.px[static_cast<size_t>(i)]) << c.file << " pixel " << i;
            }
            bmp_free(&record);
            EXPECT_EQ(record.pixels, nullptr);
        }
        image_unload_image(slot, IMAGE_UNLOAD_ALL);
    }
}

// Chunky IFF bodies, plain and ByteRun1, built by hand: 3 by 2 pixels, rows kept at an even width.
TEST_F(Images, ChunkyIffBodies) {
    auto be32 = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
    };
    auto form = [&](char compression, const std::string& body) {
        std::string bmhd = std::string("\0\3\0\2\0\0\0\0\x08\0", 10) + compression + std::string(9, '\0');
        std::string cmap;
        for (int i = 0; i < 8; ++i) cmap += std::string{static_cast<char>(i * 10), static_cast<char>(i), 0};
        std::string f = "PBM BMHD" + be32(20) + bmhd + "CMAP" + be32(24) + cmap + "BODY" + be32(static_cast<uint32_t>(body.size())) + body;
        if (body.size() & 1) f += '\0';
        return "FORM" + be32(static_cast<uint32_t>(f.size())) + f;
    };
    write_file(dir.file("plain.lbm"), form(0, std::string("\1\2\3\0\4\5\6\0", 8)));
    // Row 1: a literal run of three and a pad; row 2: 4 repeated four times (257 - 253).
    write_file(dir.file("packed.lbm"), form(1, std::string("\3\1\2\3\0\xfd\4", 7)));
    for (const char* name : {"plain.lbm", "packed.lbm"}) {
        int slot = image_load_image(name);
        ASSERT_TRUE(image_decode(slot));
        const uint8_t* px = image_get_pixels(slot);
        std::vector<uint8_t> got(px, px + 6);
        std::vector<uint8_t> want = std::string(name) == "plain.lbm" ? std::vector<uint8_t>{1, 2, 3, 4, 5, 6}
                                                                      : std::vector<uint8_t>{1, 2, 3, 4, 4, 4};
        EXPECT_EQ(got, want) << name;
        EXPECT_EQ(image_get_palette(slot)[3 * 3], 30) << name;
    }
}

TEST_F(Images, TheGeneratedEndPictureReads) {
    scoped_chdir game(TORVANE_GAME_DIR);
    int slot = image_load_image("cd:fmv\\mirel.lbm");
    EXPECT_EQ(image_get_width(slot), 640);
    EXPECT_EQ(image_get_height(slot), 480);
    EXPECT_TRUE(image_decode(slot));
    EXPECT_NE(image_get_data(slot), nullptr) << "a compressed body is kept encoded";
}

TEST_F(Images, NamesTypesAndSlots) {
    write_ppm(dir.file("src.ppm"), make_source(8, 4, 1));
    ASSERT_EQ(run("ppmtobmp -bpp 8 src.ppm > title.bmp"), 0);
    EXPECT_GE(image_load_image("cd:TITLE.BMP"), 0) << "extension and name case do not matter";
    fatal_error unknown = load_fails("title.pcx");
    EXPECT_EQ(unknown.message, "image - Unrecognised file type");
    EXPECT_EQ(unknown.number, 0) << "the plain report prints the message";
    EXPECT_EQ(unknown.file_name, "title.pcx");
    fatal_error missing = load_fails("cd:fmv\\none.bmp");
    EXPECT_EQ(missing.message, "image file not found");
    EXPECT_EQ(missing.number, 3);
    EXPECT_EQ(missing.file_name, "cd:fmv\\none.bmp");
    for (int i = 1; i < IMAGE_SLOTS; ++i) image_load_image("title.bmp");
    EXPECT_EQ(load_fails("title.bmp").message, "image - Get free slot failure");
    try {
        image_unload_image(IMAGE_SLOTS, IMAGE_UNLOAD_ALL);
        ADD_FAILURE();
    } catch (const fatal_error& e) {
        EXPECT_EQ(e.message, "image - image_unload_image range");
    }
    // Unloading the decoded pixels "if encoded" keeps an uncompressed picture's pixels.
    image_unload_image(3, IMAGE_FREE_PIXELS_IF_ENCODED);
    EXPECT_NE(image_get_pixels(3), nullptr);
    image_unload_image(3, IMAGE_UNLOAD_ALL);
    EXPECT_EQ(image_get_width(3), 0);
    image_unload_image(3, IMAGE_UNLOAD_ALL);   // a second unload finds nothing to free
    EXPECT_EQ(image_load_image("title.bmp"), 3) << "the freed slot is the first free one";
}

TEST_F(Images, RunLengthPictureEndingEarlyLeavesTheRestBlack) {
    write_ppm(dir.file("src.ppm"), make_source(8, 4, 1));
    ASSERT_EQ(run("convert src.ppm -type Palette -compress RLE BMP3:r.bmp"), 0);
    std::string bytes = read_file(dir.file("r.bmp"));
    uint32_t offset = static_cast<uint8_t>(bytes[10]) | (static_cast<uint8_t>(bytes[11]) << 8);
    // Bottom row only: four pixels of 5, four of 6, then the end of the picture.
    bytes = bytes.substr(0, offset) + std::string("\4\5\4\6\0\1", 6);
    write_file(dir.file("r.bmp"), bytes);
    int slot = image_load_image("r.bmp");
    ASSERT_TRUE(image_decode(slot));
    const uint8_t* px = image_get_pixels(slot);
    EXPECT_EQ(px[24], 5);
    EXPECT_EQ(px[31], 6);
    for (int i = 0; i < 24; ++i) EXPECT_EQ(px[i], 0) << i;
}

// Cut-off and damaged files end in the report with their message, never in a crash.
TEST_F(Images, BadFilesEndInTheReport) {
    write_ppm(dir.file("src.ppm"), make_source(37, 23, 5));
    ASSERT_EQ(run("ppmtobmp -bpp 8 src.ppm > plain.bmp"), 0);
    ASSERT_EQ(run("convert src.ppm -type Palette -compress RLE BMP3:rle.bmp"), 0);
    ASSERT_EQ(run("ppmtoilbm -maxplanes 8 src.ppm > pic.lbm"), 0);
    const std::string plain = read_file(dir.file("plain.bmp"));
    const std::string rle = read_file(dir.file("rle.bmp"));
    const std::string lbm = read_file(dir.file("pic.lbm"));
    auto with = [](std::string s, size_t at, const std::string& bytes) { return s.replace(at, bytes.size(), bytes); };
    struct bad_case {
        const char* name;
        std::string bytes;
        const char* message;
        int number;
        bool at_decode;
    };
    const bad_case cases[] = {
        {"short.bmp", plain.substr(0, 30), "Load corrupt", 15, false},
        {"cut.bmp", plain.substr(0, plain.size() / 2), "Load corrupt", 15, false},
        {"fourbit.bmp", with(plain, 28, std::string("\4\0", 2)), "Incorrect Bitmap colour count!", 15, false},
        {"wide.bmp", with(plain, 18, std::string("\xff\xff\xff\x7f", 4)), "Load corrupt", 15, false},
        {"zero.bmp", with(plain, 22, std::string("\0\0\0\0", 4)), "Load corrupt", 15, false},
        {"offset.bmp", with(plain, 10, std::string("\xff\xff\xff\x00", 4)), "Load corrupt", 15, false},
        {"colours.bmp", with(plain, 46, std::string("\x01\x10\0\0", 4)), "Load corrupt", 15, false},
        {"info.bmp", with(plain, 14, std::string("\xff\xff\xff\x7f", 4)), "Load corrupt", 15, false},
        {"rlecut.bmp", rle.substr(0, rle.size() - 40), "Load corrupt", 15, true},
        {"rlebad.bmp", with(rle, 30, std::string("\7\0", 2)), "image - Unknown BMP Compression", 100, true},
        {"notform.lbm", "JUNK" + lbm.substr(4), "image .LBM not a suitable file", 16, false},
        {"cut.lbm", lbm.substr(0, lbm.size() - 200), "Load corrupt", 15, false},
        {"chunk.lbm", with(lbm, 16, std::string("\x7f\xff\xff\xff", 4)), "Load corrupt", 15, false},
        {"planes.lbm", with(lbm, 20 + 8, std::string("\x0c", 1)), "Load corrupt", 15, false},
        {"nosize.lbm", with(lbm, 20, std::string("\0\0", 2)), "image - Load corrupt pw", 15, false},
    };
    for (const bad_case& c : cases) {
        write_file(dir.file(c.name), c.bytes);
        // A picture taken for later is refused at once for what its head shows, like one read whole.
        for (int (*load)(const char*) : {image_load_image, image_load_image_later}) {
            image_reset_slots();
            try {
                int slot = load(c.name);
                if (c.at_decode) image_decode(slot);
                ADD_FAILURE() << c.name << " was accepted";
            } catch (const fatal_error& e) {
                EXPECT_EQ(e.message, c.message) << c.name;
                EXPECT_EQ(e.number, c.number) << c.name;
                EXPECT_EQ(e.file_name, c.name) << c.name;
            }
        }
    }
}

// A picture taken for later has its size and palette at once and reads its pixels from the
// disc only when they are first asked for; a file that changed or went in between is reported.
TEST_F(Images, PicturesTakenForLaterReadWhenFirstAskedFor) {
    const source_picture p = make_source(37, 23, 9);
    write_ppm(dir.file("src.ppm"), p);
    ASSERT_EQ(run("ppmtobmp -bpp 8 src.ppm > page.bmp"), 0);
    ASSERT_EQ(run("convert src.ppm -type Palette -compress RLE BMP3:packed.bmp"), 0);
    const std::string page = read_file(dir.file("page.bmp"));
    using ask = void (*)(int);
    const struct {
        const char* name;
        ask first_ask;
    } asks[] = {
        {"decode", [](int slot) { image_decode(slot); }},
        {"decode to a buffer", [](int slot) {
             std::vector<uint8_t> buffer(37 * 23);
             image_decode_to_buffer(slot, buffer.data());
         }},
        {"pixels", [](int slot) { image_get_pixels(slot); }},
        {"data", [](int slot) { image_get_data(slot); }},
    };
    for (const auto& a : asks) {
        image_reset_slots();
        write_file(dir.file("page.bmp"), page);
        const int slot = image_load_image_later("page.bmp");
        EXPECT_EQ(image_get_width(slot), 37) << a.name;
        EXPECT_EQ(image_get_height(slot), 23) << a.name;
        ASSERT_NE(image_get_palette(slot), nullptr) << a.name;
        EXPECT_EQ(image_slots_in_use(), 1) << a.name << ": the slot is taken";
        std::filesystem::remove(dir.file("page.bmp"));
        try {
            a.first_ask(slot);
            ADD_FAILURE() << a.name << ": the pixels were read when the picture was taken";
        } catch (const fatal_error& e) {
            EXPECT_EQ(e.message, "image file not found") << a.name;
            EXPECT_EQ(e.file_name, "page.bmp") << a.name;
        }
    }
    // Once read, the pixels stay: the file is not needed again.
    image_reset_slots();
    write_file(dir.file("page.bmp"), page);
    int slot = image_load_image_later("page.bmp");
    expect_same(slot, p, "first ask");
    std::filesystem::remove(dir.file("page.bmp"));
    expect_same(slot, p, "second ask");
    // A file replaced by another of the same name between the take and the first ask.
    write_file(dir.file("page.bmp"), page);
    slot = image_load_image_later("page.bmp");
    write_file(dir.file("page.bmp"), page.substr(0, page.size() - 37));
    try {
        image_decode(slot);
        ADD_FAILURE() << "a changed file was read";
    } catch (const fatal_error& e) {
        EXPECT_EQ(e.message, "Load corrupt");
        EXPECT_EQ(e.file_name, "page.bmp");
    }
    // Pixels let go before they were read are not read: nothing is asked of the disc.
    write_file(dir.file("page.bmp"), page);
    image_reset_slots();
    slot = image_load_image_later("page.bmp");
    const int encoded = image_load_image_later("packed.bmp");
    std::filesystem::remove(dir.file("page.bmp"));
    std::filesystem::remove(dir.file("packed.bmp"));
    image_unload_image(slot, IMAGE_KEEP_PALETTE);
    EXPECT_EQ(image_get_pixels(slot), nullptr);
    EXPECT_NE(image_get_palette(slot), nullptr);
    image_unload_image(encoded, IMAGE_UNLOAD_ALL);
    EXPECT_EQ(image_slots_in_use(), 1);
    write_file(dir.file("page.bmp"), page);
    EXPECT_EQ(image_load_image_later("page.bmp"), encoded) << "the freed slot is taken again";
}

TEST_F(Images, BmpReaderFailures) {
    write_ppm(dir.file("src.ppm"), make_source(9, 5, 2));
    ASSERT_EQ(run("ppmtobmp -bpp 8 src.ppm > ok.bmp"), 0);
    std::string ok = read_file(dir.file("ok.bmp"));
    write_file(dir.file("short.bmp"), ok.substr(0, 20));
    write_file(dir.file("cut.bmp"), ok.substr(0, ok.size() - 10));
    std::string four = ok;
    four[28] = 4;
    write_file(dir.file("four.bmp"), four);
    // An info header size near the int32 limit would carry the palette's offset past it.
    std::string info = ok;
    info.replace(14, 4, std::string("\xff\xff\xff\x7f", 4));
    write_file(dir.file("info.bmp"), info);
    std::string offset = ok;
    offset.replace(10, 4, std::string("\xff\xff\xff\x7f", 4));
    write_file(dir.file("offset.bmp"), offset);
    struct bmp_case {
        const char* name;
        std::string message;
    };
    const bmp_case cases[] = {
        {"missing.bmp", "missing.bmp"},
        {"short.bmp",
         " Routine : read_src_BMP_headers()\n Error   : Unable to read BitMapInfoHeader from source BMP file\n"
         " Action  : leaving program"},
        {"four.bmp", "Incorrect Bitmap colour count!"},
        {"cut.bmp", "Load corrupt"},
        {"info.bmp", "Load corrupt"},
        {"offset.bmp", "Load corrupt"},
    };
    for (const bmp_case& c : cases) {
        bmp_record record{};
        try {
            bmp_read(c.name, &record);
            ADD_FAILURE() << c.name;
        } catch (const fatal_error& e) {
            EXPECT_EQ(e.message, c.message) << c.name;
        }
    }
}

// Runs of every length from 1 to 40 pixels, after a run of another value and followed by nothing
// (the row's end of line, or the row's last pixel under a row decoded before): every pixel of a
// run takes its value and none beside it changes, however the fill writes short runs.
TEST(RleDecode, RunsOfEveryLengthFillExactlyTheirPixels) {
    constexpr int32_t WIDTH = 64;
    for (int n = 1; n <= 40; ++n)
        for (const int before : {3 + n % 5, WIDTH - n}) {
            // The first row of data is the picture's bottom row, here all 5.
            const std::vector<uint8_t> data = {static_cast<uint8_t>(WIDTH),  5,   0, 0, static_cast<uint8_t>(before), 7,
                                               static_cast<uint8_t>(n), 200, 0, 1};
            std::vector<uint8_t> pixels(2 * WIDTH, 0xEE);
            ASSERT_TRUE(bmp_decode_rle8(data.data(), static_cast<int32_t>(data.size()), pixels.data(), WIDTH, 2)) << n;
            for (int x = 0; x < WIDTH; ++x) {
                const uint8_t want = x < before ? 7 : x < before + n ? 200 : 0xEE;
                ASSERT_EQ(pixels[static_cast<size_t>(x)], want) << "run " << n << " after " << before << ", x " << x;
                ASSERT_EQ(pixels[static_cast<size_t>(WIDTH + x)], 5) << "run " << n << " after " << before << ", x " << x;
            }
        }
}

}  // namespace
