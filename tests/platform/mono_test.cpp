// The monochrome adapter: the probe, the mode port, what is presented and when, and its dumps.
#include "platform/platform.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

// Before each test: the virtual clock, an open display and a reset adapter. TearDown clears the
// variable and resets again, so the next test starts with no card found.
struct MonoAdapter : ::testing::Test {
    void SetUp() override {
        virtual_clock();
        plat_display_open();
        plat_mono_reset();
    }
    void TearDown() override {
        unsetenv("TORVANE_MONO");
        plat_mono_reset();
    }
    // The probe writes 1 to register 15 through the index port and reads it back. Only a card that
    // returns the value counts; with no card the port reads 0xFF.
    static bool probe() {
        plat_port_out(0x3B4, 15);
        plat_port_out(0x3B5, 1);
        return plat_port_in(0x3B5) == 1;
    }
    // The graphics mode with both pages allowed, page p shown.
    static void show(int p) {
        // Per the case table below, config 3 allows graphics and the second page; mode 0x0A shows
        // page 0 and 0x8A shows page 1.
        plat_port_out(0x3BF, 3);
        plat_port_out(0x3B8, p == 0 ? 0x0A : 0x8A);
    }
};

TEST_F(MonoAdapter, WithoutTheVariableNoCardAnswers) {
    unsetenv("TORVANE_MONO");
    EXPECT_FALSE(probe());
    EXPECT_EQ(plat_port_in(0x3B5), 0xFF);
    EXPECT_FALSE(plat_mono_found());
    show(0);
    // With no card, a page write and a retrace must present nothing.
    plat_mono_page(0xB0000)[0] = 0xFF;
    const int64_t presents = plat_mono_present_count();
    plat_wait_retrace();
    EXPECT_EQ(plat_mono_present_count(), presents);
    // The value "0" counts as no card, like an unset variable.
    setenv("TORVANE_MONO", "0", 1);
    EXPECT_FALSE(probe());
}

TEST_F(MonoAdapter, PagesStandAtTheirTwoAddresses) {
    EXPECT_NE(plat_mono_page(0xB0000), nullptr);
    EXPECT_NE(plat_mono_page(0xB8000), nullptr);
    EXPECT_NE(plat_mono_page(0xB0000), plat_mono_page(0xB8000));
    // Only the two exact base addresses give a page; any other address, even one byte off, gives
    // null.
    EXPECT_EQ(plat_mono_page(0), nullptr);
    EXPECT_EQ(plat_mono_page(0xB0001), nullptr);
    EXPECT_EQ(plat_mono_page(0xA0000), nullptr);
}

TEST_F(MonoAdapter, ModePortChoosesThePageAndVideo) {
    setenv("TORVANE_MONO", "1", 1);
    ASSERT_TRUE(probe());
    struct mode_case {
        uint8_t config, mode;
        bool video;
        int page;
    };
    const mode_case cases[] = {
        {3, 0x0A, true, 0},
        {3, 0x8A, true, 1},
        {3, 0x02, false, 0},   // video off
        {3, 0x88, false, 1},   // text mode
        {1, 0x8A, true, 0},    // the second page not allowed
        {0, 0x0A, false, 0},   // graphics not allowed
    };
    for (const auto& c : cases) {
        // Config is written before mode because, per the table, the config bits decide whether
        // graphics or the second page may be chosen.
        plat_port_out(0x3BF, c.config);
        plat_port_out(0x3B8, c.mode);
        EXPECT_EQ(plat_mono_video_on(), c.video) << int{c.config} << " " << int{c.mode};
        EXPECT_EQ(plat_mono_shown_page(), c.page) << int{c.config} << " " << int{c.mode};
    }
}

// Presented with the main window, and only after a mode write or a change of the shown page.
TEST_F(MonoAdapter, PresentsOnlyWhatChanged) {
    setenv("TORVANE_MONO", "1", 1);
    // The count runs on through the process; the tests before this one presented too.
    const int64_t at_start = plat_mono_present_count();
    show(0);
    plat_wait_retrace();
    // Setting the variable is not enough; nothing is presented until a probe finds the card.
    EXPECT_EQ(plat_mono_present_count() - at_start, 0) << "no probe has found the card yet";
    ASSERT_TRUE(probe());
    EXPECT_TRUE(plat_mono_found());
    struct step {
        const char* name;
        std::function<void()> act;
        int64_t presents;
    };
    // "found" expects one present with no action, from the retrace after the probe. Page 1 lives
    // at 0xB8000, so writing it while page 0 is shown presents nothing, and writing it again after
    // the flip presents once. Writing the same byte again presents nothing because nothing
    // changed.
    const step steps[] = {
        {"found", [] {}, 1},
        {"still", [] {}, 0},
        {"drawn page written", [] { plat_mono_page(0xB8000)[100] = 0xFF; }, 0},
        {"flip", [] { show(1); }, 1},
        {"shown page written", [] { plat_mono_page(0xB8000)[200] = 0x0F; }, 1},
        {"same bytes written again", [] { plat_mono_page(0xB8000)[200] = 0x0F; }, 0},
        {"mode written, same page", [] { show(1); }, 1},
        {"video off", [] { plat_port_out(0x3B8, 0x82); }, 1},
        {"page written with video off", [] { plat_mono_page(0xB8000)[300] = 0x0F; }, 0},
    };
    for (const auto& s : steps) {
        const int64_t before = plat_mono_present_count();
        s.act();
        // Two retraces per step let a present land on either one, and a second present would show
        // up as a count of 2.
        plat_wait_retrace();
        plat_wait_retrace();
        EXPECT_EQ(plat_mono_present_count() - before, s.presents) << s.name;
    }
}

TEST_F(MonoAdapter, DumpIsTheShownPageInTwoColours) {
    setenv("TORVANE_MONO", "1", 1);
    ASSERT_TRUE(probe());
    show(1);
    uint8_t* p = plat_mono_page(0xB8000);
    // Rows interleave over four banks of 8192 bytes, 90 bytes (720 pixels) per row, with the high
    // bit leftmost. Take (719, 347): bank 347 % 4 = 3, offset 86 * 90 from 347 / 4, byte 719 / 8 =
    // 89, bit 719 % 8 = 7, so 0x01.
    p[0] = 0x80;                              // (0, 0)
    p[3 * 8192 + 86 * 90 + 89] = 0x01;        // (719, 347)
    p[1 * 8192 + 2] = 0x20;                   // (18, 1)
    plat_mono_page(0xB0000)[5] = 0xFF;        // the page not shown
    temp_dir dir;
    ASSERT_TRUE(plat_mono_dump(dir.file("m.bmp").c_str()));
    const std::string bmp = read_file(dir.file("m.bmp"));
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        std::memcpy(&v, bmp.data() + at, 4);
        return v;
    };
    // A 14-byte file header, a 40-byte info header and two 4-byte palette entries, then one byte
    // per pixel.
    const uint32_t offset = 14 + 40 + 2 * 4;
    ASSERT_EQ(bmp.size(), offset + 720u * 348u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    // In the BMP header: the data offset is at 10, width at 18, height at 22, bits per pixel at 28
    // and colours used at 46.
    EXPECT_EQ(u32(10), offset);
    EXPECT_EQ(u32(18), 720u);
    EXPECT_EQ(u32(22), 348u);
    EXPECT_EQ(static_cast<uint8_t>(bmp[28]), 8);
    EXPECT_EQ(u32(46), 2u);
    EXPECT_EQ(u32(54), 0u) << "entry 0 is dark";
    EXPECT_NE(u32(58) & 0xFFFFFF, 0u) << "entry 1 is lit";
    // Rows bottom up.
    auto pixel = [&](int x, int y) { return static_cast<uint8_t>(bmp[offset + static_cast<size_t>((347 - y) * 720 + x)]); };
    int lit = 0;
    for (size_t i = offset; i < bmp.size(); ++i) lit += bmp[i] == 1 ? 1 : 0;
    // Exactly three lit bytes also shows that the byte written to the page not shown never reached
    // the dump.
    EXPECT_EQ(lit, 3);
    EXPECT_EQ(pixel(0, 0), 1);
    EXPECT_EQ(pixel(719, 347), 1);
    EXPECT_EQ(pixel(18, 1), 1);
    // With video off the monitor is dark.
    plat_port_out(0x3B8, 0x82);
    ASSERT_TRUE(plat_mono_dump(dir.file("off.bmp").c_str()));
    const std::string off = read_file(dir.file("off.bmp"));
    // With video off, no byte after the header may be lit.
    EXPECT_EQ(off.find('\1', offset), std::string::npos);
}

}  // namespace
