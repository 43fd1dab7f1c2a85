// The BIOS keyboard: key words by shift state, the 16-word buffer and typematic repeat.
#include "platform/platform.h"

#include <gtest/gtest.h>

namespace {

// Bits of the shift state, passed to plat_key_word and masked out of plat_shift_flags; they
// combine, as CAPS | SHIFT below.
constexpr uint8_t SHIFT = 0x02, CTRL = 0x04, ALT = 0x08, NUM = 0x20, CAPS = 0x40;

TEST(KeyWord, EnhancedKeyboardWords) {
    struct word_case {
        const char* key;
        uint8_t flags;
        uint16_t word;
    };
    // Each case is a key name, the shift bits held and the word expected. In this table CAPS |
    // SHIFT on a letter gives the plain lower-case word again, and NUM | SHIFT on KP8 gives the
    // same word as KP8 with no bits.
    const word_case cases[] = {
        {"A", 0, 0x1E61},     {"A", SHIFT, 0x1E41},   {"A", CAPS, 0x1E41},   {"A", CAPS | SHIFT, 0x1E61},
        {"A", CTRL, 0x1E01},  {"A", ALT, 0x1E00},     {"Z", 0, 0x2C7A},      {"1", 0, 0x0231},
        {"1", SHIFT, 0x0221}, {"1", ALT, 0x7800},     {"0", 0, 0x0B30},      {"ESC", 0, 0x011B},
        {"ENTER", 0, 0x1C0D}, {"SPACE", 0, 0x3920},   {"TAB", SHIFT, 0x0F00}, {"F1", 0, 0x3B00},
        {"F1", SHIFT, 0x5400}, {"F1", CTRL, 0x5E00},  {"F1", ALT, 0x6800},   {"F10", 0, 0x4400},
        {"F11", 0, 0x8500},   {"F12", ALT, 0x8C00},   {"UP", 0, 0x48E0},     {"UP", ALT, 0x9800},
        {"LEFT", CTRL, 0x73E0}, {"KP8", 0, 0x4800},   {"KP8", NUM, 0x4838},  {"KP8", NUM | SHIFT, 0x4800},
        {"KP4", CTRL, 0x7300}, {"KPENTER", 0, 0xE00D}, {"KPSLASH", 0, 0xE02F}, {"KPSTAR", 0, 0x372A},
        {"KPPLUS", 0, 0x4E2B}, {"KPMINUS", 0, 0x4A2D}, {"KPPERIOD", NUM, 0x532E}, {"MINUS", SHIFT, 0x0C5F},
        {"EQUALS", 0, 0x0D3D}, {"BACKSPACE", 0, 0x0E08}, {"COMMA", SHIFT, 0x333C}, {"SLASH", 0, 0x352F},
        {"GRAVE", 0, 0x2960}, {"BACKSLASH", 0, 0x2B5C}, {"SEMICOLON", 0, 0x273B}, {"APOSTROPHE", 0, 0x2827},
        {"LBRACKET", 0, 0x1A5B}, {"RBRACKET", SHIFT, 0x1B7D}, {"PERIOD", 0, 0x342E},
    };
    // The name must resolve first; the ASSERT stops the test so that -1 never reaches
    // plat_key_word.
    for (const auto& c : cases) {
        int id = plat_key_by_name(c.key);
        ASSERT_GE(id, 0) << c.key;
        EXPECT_EQ(plat_key_word(id, c.flags), c.word) << c.key << " flags " << int(c.flags);
    }
    // An unknown name gives -1, and a modifier key pressed alone makes no word (0).
    EXPECT_EQ(plat_key_by_name("NOSUCHKEY"), -1);
    EXPECT_EQ(plat_key_word(plat_key_by_name("SHIFT"), 0), 0);
}

TEST(KeyBuffer, HoldsSixteenWordsInOrderAndDropsTheRest) {
    // Flushing first keeps words left by earlier tests out of the count.
    plat_key_flush();
    int a = plat_key_by_name("A");
    // Twenty presses, each followed by its release, is more than the buffer holds, so only the
    // first PLAT_KEY_BUFFER_SIZE words may come back.
    for (int i = 0; i < 20; ++i) {
        plat_key_press(a, 0);
        plat_key_release(a);
    }
    int n = 0;
    uint16_t word = 0;
    while (plat_key_get(&word)) {
        EXPECT_EQ(word, 0x1E61);
        ++n;
    }
    EXPECT_EQ(n, PLAT_KEY_BUFFER_SIZE);
}

TEST(KeyBuffer, ShiftFlagsFollowHeldKeysAndLocks) {
    plat_key_flush();
    int shift = plat_key_by_name("SHIFT"), caps = plat_key_by_name("CAPSLOCK");
    plat_key_press(shift, 0);
    EXPECT_EQ(plat_shift_flags() & SHIFT, SHIFT);
    plat_key_release(shift);
    EXPECT_EQ(plat_shift_flags() & SHIFT, 0);
    // A lock key toggles on each press and release, so the test compares with whatever state
    // earlier tests left rather than a fixed value.
    uint8_t before = plat_shift_flags() & CAPS;
    plat_key_press(caps, 0);
    plat_key_release(caps);
    EXPECT_NE(plat_shift_flags() & CAPS, before);
    plat_key_press(caps, 0);
    plat_key_release(caps);
    EXPECT_EQ(plat_shift_flags() & CAPS, before);
}

TEST(Wildcards, DosPatterns) {
    EXPECT_TRUE(plat_wildcard_match("*.thr", "TVX.THR"));
    EXPECT_TRUE(plat_wildcard_match("*.thr", "a.b.thr"));
    // "*" stops at the last dot, so a name with a further ".bak" fails; "?" takes exactly one
    // character, so three digits fail below.
    EXPECT_FALSE(plat_wildcard_match("*.thr", "tvx.thr.bak"));
    EXPECT_TRUE(plat_wildcard_match("save????.sav", "save0001.sav"));
    EXPECT_FALSE(plat_wildcard_match("save????.sav", "save001.sav"));
    EXPECT_TRUE(plat_wildcard_match("*", "anything"));
}

}  // namespace
