// Screenshots: the template filled with the display and its palette, the counter, read back by netpbm.
#include "frame/bmp.h"
#include "frame/screen.h"
#include "platform/platform.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

// Each test copies the game's screenshot template into the sandbox; the counter file is left to
// each test.
struct Screenshot : sandbox_test {
    void SetUp() override {
        sandbox_test::SetUp();
        write_file(dir.file("shots/demo.dat"), read_file(std::string(TORVANE_GAME_DIR) + "/shots/demo.dat"));
        init_vesa();
    }
};

TEST_F(Screenshot, WritesTheDisplayWithItsPaletteAndCounts) {
    write_file(dir.file("shots/demo.inf"), "7\n");
    uint8_t dac[768];
    // The DAC values are masked to 6 bits; the picture holds each component times 4, so 63 becomes
    // 252.
    for (int i = 0; i < 768; ++i) dac[i] = static_cast<uint8_t>((i * 7) & 63);
    plat_dac_write(0, 256, dac);
    uint8_t* display = plat_display_memory();
    // Written straight into display memory, which is what the screenshot reads.
    for (int y = 0; y < SCREEN_HEIGHT; ++y)
        for (int x = 0; x < SCREEN_WIDTH; ++x) display[y * SCREEN_WIDTH + x] = static_cast<uint8_t>((x / 3 + y * 5) & 0xFF);
    // Drawn but never copied to the display: not in the picture.
    std::memset(screen_back_buffer, 77, SCREEN_BUFFER_SIZE);
    save_screenshot();
    // The counter is written back one higher and without a newline, and the picture is named after
    // the old value.
    EXPECT_EQ(read_file(dir.file("shots/demo.inf")), "8");
    ASSERT_TRUE(file_exists(dir.file("shots/shot7.bmp")));
    // netpbm's bmptopnm reads the file back; a nonzero exit means it is not a valid BMP.
    ASSERT_EQ(std::system(("bmptopnm " + dir.file("shots/shot7.bmp") + " > " + dir.file("shot.ppm") + " 2>/dev/null").c_str()), 0);
    std::string ppm = read_file(dir.file("shot.ppm"));
    // A binary PPM of 640 by 480 with maximum 255, then 3 bytes per pixel.
    const std::string header = "P6\n640 480\n255\n";
    ASSERT_EQ(ppm.substr(0, header.size()), header);
    const auto* rgb = reinterpret_cast<const uint8_t*>(ppm.data() + header.size());
    ASSERT_EQ(ppm.size(), header.size() + 640u * 480u * 3u);
    for (int i = 0; i < SCREEN_WIDTH * SCREEN_HEIGHT; ++i) {
        const int index = display[i];
        for (int c = 0; c < 3; ++c) ASSERT_EQ(rgb[i * 3 + c], dac[index * 3 + c] * 4) << "pixel " << i;
    }
}

TEST_F(Screenshot, CounterWithoutDigitsStartsAtZero) {
    write_file(dir.file("shots/demo.inf"), "none");
    save_screenshot();
    EXPECT_TRUE(file_exists(dir.file("shots/shot0.bmp")));
    EXPECT_EQ(read_file(dir.file("shots/demo.inf")), "1");
}

TEST_F(Screenshot, NeverWritesOverAnExistingPicture) {
    // A run killed between writing shot7 and the counter: the counter is one behind.
    struct counter_case {
        const char* counter;
        std::vector<int> present;
        int taken;
    };
    // With shots 6 and 8 present but 7 free, 7 is taken; a taken number is skipped upward until a
    // free one is found.
    const counter_case cases[] = {
        {"7", {7}, 8},
        {"7", {7, 8, 9}, 10},
        {"7", {6, 8}, 7},
        {"999999999", {999999999}, -1},   // no number left: nothing is written over
    };
    for (const auto& c : cases) {
        // The folder is rebuilt for each case so pictures from an earlier case do not count.
        std::filesystem::remove_all(dir.file("shots"));
        write_file(dir.file("shots/demo.dat"), read_file(std::string(TORVANE_GAME_DIR) + "/shots/demo.dat"));
        write_file(dir.file("shots/demo.inf"), c.counter);
        for (int n : c.present) write_file(dir.file("shots/shot" + std::to_string(n) + ".bmp"), "kept");
        save_screenshot();
        for (int n : c.present) EXPECT_EQ(read_file(dir.file("shots/shot" + std::to_string(n) + ".bmp")), "kept") << n;
        if (c.taken < 0) {
            EXPECT_EQ(read_file(dir.file("shots/demo.inf")), c.counter);
            continue;
        }
        const std::string taken = dir.file("shots/shot" + std::to_string(c.taken) + ".bmp");
        // A BMP starts with the bytes "BM".
        EXPECT_EQ(read_file(taken).substr(0, 2), "BM") << c.taken;
        EXPECT_EQ(read_file(dir.file("shots/demo.inf")), std::to_string(c.taken + 1));
    }
}

TEST_F(Screenshot, MissingOrBadFiles) {
    struct shot_case {
        const char* what;
        std::function<void()> arrange;
        std::string message;
        int number;
    };
    const std::string good = read_file(dir.file("shots/demo.dat"));
    // The cases build on each other and the counter file is never written, so the template errors
    // are raised before the missing counter is noticed.
    const shot_case cases[] = {
        {"no counter", [] {}, "Demo inf Not Found", 3},
        {"short template", [&] { write_file(dir.file("shots/demo.dat"), good.substr(0, 2000)); }, "Load corrupt", 15},
        {"template of another size",
         [&] {
             std::string t = good;
             // In a BMP header byte 18 starts the width field, so the template no longer matches
             // the screen's width.
             t[18] = 100;
             write_file(dir.file("shots/demo.dat"), t);
         },
         "Load corrupt", 15},
        {"no template", [&] { std::remove(dir.file("shots/demo.dat").c_str()); }, "Demo Data Not Found", 3},
    };
    for (const shot_case& c : cases) {
        c.arrange();
        try {
            save_screenshot();
            // Reached only when save_screenshot returns without raising a fatal_error.
            ADD_FAILURE() << c.what;
        } catch (const fatal_error& e) {
            EXPECT_EQ(e.message, c.message) << c.what;
            EXPECT_EQ(e.number, c.number) << c.what;
        }
    }
}

}  // namespace
