// Keys for the flight and the menus, the typematic command and the flight's mouse.
#include "platform/platform.h"
#include "sim/keyboard.h"
#include "sim/pio.h"

#include <gtest/gtest.h>

namespace {

// The expected codes show how pio_translate_key reduces a key word to one byte. A zero low byte
// with scan codes F1 and F10 gives the scan code's complement: 0x3B gives 0xC4 and 0x44 gives
// 0xBB. A low byte of 0xE0 gives the scan code with bit 7 set, so 0x48 gives 0xC8. Other keypad
// and extended words give the bare scan code, even under NumLock. Any other word gives its
// character byte.
TEST(TranslateKey, OneByteCodesOfKeyWords) {
    struct translate_case {
        int32_t word;
        int code;
    };
    const translate_case cases[] = {
        {0x3B00, 0xC4},   // F1: the complement of its scan code
        {0x4400, 0xBB},   // F10
        {0x48E0, 0xC8},   // grey up arrow: scan code with the top bit
        {0x4800, 0x48},   // keypad 8 without NumLock
        {0x4838, 0x48},   // keypad 8 with NumLock: the scan code, not the digit
        {0x0938, '8'},    // top-row 8
        {0x0B30, '0'},    // top-row 0
        {0x1E61, 'a'},
        {0x011B, 0x1B},
        {0x5200, 0x52},   // keypad Ins
        {0x8500, 0x85},   // F11: outside the complemented range
        {0x2D00, 0x2D},   // Alt+X
    };
    // Streaming the word in hex names the case that failed.
    for (const auto& c : cases) EXPECT_EQ(pio_translate_key(c.word), c.code) << std::hex << c.word;
}

// Each typed key must leave exactly the listed codes in the buffer. UP and keypad 8 both give 72.
// Alt+V gives 47, V's scan code 0x2F. F1 gives 59, its scan code 0x3B. Shift+H gives the letter
// itself.
TEST(ReadKey, MenuCodesOfTypedKeys) {
    struct menu_case {
        const char* key;
        int modifiers;
        std::vector<int> codes;
    };
    const menu_case cases[] = {
        {"UP", 0, {72}},
        {"DOWN", 0, {80}},
        {"ENTER", 0, {13}},
        {"KP8", 0, {72}},
        {"ESC", 0, {27}},
        {"H", PLAT_MOD_SHIFT, {'H'}},
        {"V", PLAT_MOD_ALT, {47}},
        {"F1", 0, {59}},
    };
    for (const auto& c : cases) {
        // Emptying the buffer first keeps a code left by the previous case out of this one.
        flush_keys();
        int id = plat_key_by_name(c.key);
        ASSERT_GE(id, 0) << c.key;
        plat_key_press(id, c.modifiers);
        std::vector<int> got;
        // read_key returns 0 once the buffer is empty, so the loop collects every code this one
        // key produced.
        for (int code; (code = read_key()) != 0;) got.push_back(code);
        plat_key_release(id);
        // The modifiers are released by name after every case, so one given with a key cannot
        // carry into the next case's codes.
        plat_key_release(plat_key_by_name("SHIFT"));
        plat_key_release(plat_key_by_name("ALT"));
        EXPECT_EQ(got, c.codes) << c.key;
    }
}

// pio_read_key_word keeps the whole word, 0xE0 grey byte included, where translated codes fold
// that byte into bit 7. Reading the word empties the buffer.
TEST(ReadKey, FlightWordsKeepTheGreyPrefix) {
    pio_flush_keys();
    plat_key_press(plat_key_by_name("UP"), 0);
    plat_key_release(plat_key_by_name("UP"));
    ASSERT_EQ(pio_key_waiting(), 1);
    EXPECT_EQ(pio_read_key_word(), 0x48E0);
    EXPECT_EQ(pio_key_waiting(), 0);
}

// pio_read_char splits an extended key across two reads: 0 first, then F2's scan code 0x3C. After
// both reads the buffer is empty, so read_key returns 0.
TEST(ReadKey, ConsoleReadGivesZeroThenTheScanCode) {
    pio_flush_keys();
    plat_key_press(plat_key_by_name("F2"), 0);
    plat_key_release(plat_key_by_name("F2"));
    EXPECT_EQ(pio_read_char(), 0);
    EXPECT_EQ(pio_read_char(), 0x3C);
    EXPECT_EQ(read_key(), 0);
}

// Every call must succeed and leave the keyboard command 0xF3 followed by its parameter byte. The
// expected bytes put the delay in bits 5–6 and the rate in bits 0–4, so (1, 8) gives 0x20 | 0x08 =
// 0x28. Out-of-range arguments keep only their low bits: (7, 40) gives 0x60 | 0x08 = 0x68.
TEST(Typematic, CommandBytes) {
    struct typematic_case {
        int delay, rate;
        uint8_t byte;
    };
    const typematic_case cases[] = {{1, 8, 0x28}, {1, 11, 0x2B}, {0, 0, 0x00}, {3, 31, 0x7F}, {7, 40, 0x68}};
    for (const auto& c : cases) {
        EXPECT_EQ(set_typematic(c.delay, c.rate), 1);
        EXPECT_EQ(kbc_last_command[0], 0xF3);
        EXPECT_EQ(kbc_last_command[1], c.byte);
    }
    // Rate index 8 is 15 repeats a second and delay index 1 is half a second, the two values
    // pilot_input_state_reset puts in the settings.
    EXPECT_FLOAT_EQ(TYPEMATIC_RATE_TABLE[4], 20.0f);
    EXPECT_FLOAT_EQ(TYPEMATIC_RATE_TABLE[8], 15.0f);
    EXPECT_FLOAT_EQ(TYPEMATIC_RATE_TABLE[11], 10.9f);
    EXPECT_FLOAT_EQ(TYPEMATIC_DELAY_TABLE[1], 0.5f);
}

// The record is seeded with nonzero values, so every field reading 0 shows that get_state
// overwrites them all when no driver is present.
TEST(PilotMouse, WithoutADriverEverythingIsZero) {
    pio_mouse_present = 0;
    EXPECT_EQ(pio_mouse_poll(), 0);
    pio_pointer_record r{1, 2, 3, 4, 5};
    pio_mouse_get_state(&r);
    EXPECT_EQ(r.buttons, 0);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right, 0);
}

// A poll raises pio_mouse_new_poll and get_state lowers it again. After init both button fields of
// the state read 1.
TEST(PilotMouse, InitCentresAndFillsTheAxes) {
    ASSERT_EQ(pio_mouse_init(), 1);
    EXPECT_EQ(pio_mouse_present, 3);
    EXPECT_EQ(pio_state.pointer_x_state.centre, 320);
    EXPECT_EQ(pio_state.pointer_x_state.max, 640);
    EXPECT_EQ(pio_state.pointer_y_state.centre, 240);
    EXPECT_EQ(pio_state.pointer_y_state.max, 480);
    ASSERT_EQ(pio_mouse_poll(), 1);
    EXPECT_EQ(pio_mouse_new_poll, 1);
    pio_pointer_record r{};
    pio_mouse_get_state(&r);
    EXPECT_EQ(pio_mouse_new_poll, 0);
    EXPECT_EQ(r.x, 320);
    EXPECT_EQ(r.y, 240);
    EXPECT_EQ(r.left, 1);
    EXPECT_EQ(r.right, 1);
    // set_position takes -1..1 on each axis. +1 across is the last column 639, +1 vertical is the
    // top row 0 and -1 vertical is the bottom row 479. The vertical sense is therefore flipped,
    // and the far ends stop one short of the axis maximum.
    pio_mouse_set_position(1.0f, 1.0f);   // right edge, top
    pio_mouse_poll();
    pio_mouse_get_state(&r);
    EXPECT_EQ(r.x, 639);
    EXPECT_EQ(r.y, 0);
    pio_mouse_set_position(-1.0f, -1.0f);
    pio_mouse_poll();
    pio_mouse_get_state(&r);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 479);
}

}  // namespace
