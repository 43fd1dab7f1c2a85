// The keyboard as the BIOS kept it: a 16-word buffer of key words, shift flags, typematic repeat.
#include "platform/internal.h"
#include "platform/platform.h"

#include <SDL.h>

#include <array>
#include <cctype>
#include <cstring>
#include <strings.h>
#include <thread>

using namespace plat_internal;

namespace {

// Shift-flag bits of the BIOS data area.
constexpr uint8_t FLAG_RSHIFT = 0x01, FLAG_LSHIFT = 0x02, FLAG_CTRL = 0x04, FLAG_ALT = 0x08;
// The lock and Insert bits are the ones kept in g_toggles; plat_key_press flips them, while the
// four above come from keys held at the moment plat_shift_flags is asked.
constexpr uint8_t FLAG_SCROLL = 0x10, FLAG_NUM = 0x20, FLAG_CAPS = 0x40, FLAG_INSERT = 0x80;

// Key ids are the keyboard's scan codes, with 0x100 added for the grey keys that share a code with
// a keypad key, so Right Ctrl is 0x11D beside Left Ctrl's 0x1D.
constexpr int KEY_LSHIFT = 0x2A, KEY_RSHIFT = 0x36, KEY_LCTRL = 0x1D, KEY_RCTRL = 0x11D;
constexpr int KEY_LALT = 0x38, KEY_RALT = 0x138, KEY_CAPS = 0x3A, KEY_NUM = 0x45, KEY_SCROLL = 0x46;

// One key's word in each state; plat_key_word picks Alt before Ctrl before Shift, and a zero word
// types nothing.
struct key_words {
    int id;
    uint16_t normal, shift, ctrl, alt;
};

// Words of the keys that are not letters (BIOS enhanced keyboard service).
constexpr key_words WORDS[] = {
    {0x01, 0x011B, 0x011B, 0x011B, 0x0100},
    {0x02, 0x0231, 0x0221, 0x0000, 0x7800}, {0x03, 0x0332, 0x0340, 0x0300, 0x7900},
    {0x04, 0x0433, 0x0423, 0x0000, 0x7A00}, {0x05, 0x0534, 0x0524, 0x0000, 0x7B00},
    {0x06, 0x0635, 0x0625, 0x0000, 0x7C00}, {0x07, 0x0736, 0x075E, 0x071E, 0x7D00},
    {0x08, 0x0837, 0x0826, 0x0000, 0x7E00}, {0x09, 0x0938, 0x092A, 0x0000, 0x7F00},
    {0x0A, 0x0A39, 0x0A28, 0x0000, 0x8000}, {0x0B, 0x0B30, 0x0B29, 0x0000, 0x8100},
    {0x0C, 0x0C2D, 0x0C5F, 0x0C1F, 0x8200}, {0x0D, 0x0D3D, 0x0D2B, 0x0000, 0x8300},
    {0x0E, 0x0E08, 0x0E08, 0x0E7F, 0x0E00}, {0x0F, 0x0F09, 0x0F00, 0x9400, 0xA500},
    {0x1A, 0x1A5B, 0x1A7B, 0x1A1B, 0x1A00}, {0x1B, 0x1B5D, 0x1B7D, 0x1B1D, 0x1B00},
    {0x1C, 0x1C0D, 0x1C0D, 0x1C0A, 0x1C00},
    {0x27, 0x273B, 0x273A, 0x0000, 0x2700}, {0x28, 0x2827, 0x2822, 0x0000, 0x2800},
    {0x29, 0x2960, 0x297E, 0x0000, 0x2900}, {0x2B, 0x2B5C, 0x2B7C, 0x2B1C, 0x2B00},
    {0x33, 0x332C, 0x333C, 0x0000, 0x3300}, {0x34, 0x342E, 0x343E, 0x0000, 0x3400},
    {0x35, 0x352F, 0x353F, 0x0000, 0x3500}, {0x37, 0x372A, 0x372A, 0x9600, 0x3700},
    {0x39, 0x3920, 0x3920, 0x3920, 0x3920},
    {0x57, 0x8500, 0x8700, 0x8900, 0x8B00}, {0x58, 0x8600, 0x8800, 0x8A00, 0x8C00},
    // The grey cursor block and the grey keys of the keypad.
    {0x147, 0x47E0, 0x47E0, 0x77E0, 0x9700}, {0x148, 0x48E0, 0x48E0, 0x8DE0, 0x9800},
    {0x149, 0x49E0, 0x49E0, 0x84E0, 0x9900}, {0x14B, 0x4BE0, 0x4BE0, 0x73E0, 0x9B00},
    {0x14D, 0x4DE0, 0x4DE0, 0x74E0, 0x9D00}, {0x14F, 0x4FE0, 0x4FE0, 0x75E0, 0x9F00},
    {0x150, 0x50E0, 0x50E0, 0x91E0, 0xA000}, {0x151, 0x51E0, 0x51E0, 0x76E0, 0xA100},
    {0x152, 0x52E0, 0x52E0, 0x92E0, 0xA200}, {0x153, 0x53E0, 0x53E0, 0x93E0, 0xA300},
    {0x135, 0xE02F, 0xE02F, 0x9500, 0xA400}, {0x11C, 0xE00D, 0xE00D, 0xE00A, 0xA600},
    {0x4A, 0x4A2D, 0x4A2D, 0x8E00, 0x4A00}, {0x4E, 0x4E2B, 0x4E2B, 0x9000, 0x4E00},
};

// The keypad's number keys: cursor word, digit word (NumLock xor Shift), Ctrl word.
struct keypad_words {
    // Ctrl and Alt take precedence over the cursor and digit words; Alt gives no word at all.
    int id;
    uint16_t cursor, digit, ctrl;
};
constexpr keypad_words KEYPAD[] = {
    {0x47, 0x4700, 0x4737, 0x7700}, {0x48, 0x4800, 0x4838, 0x8D00}, {0x49, 0x4900, 0x4939, 0x8400},
    {0x4B, 0x4B00, 0x4B34, 0x7300}, {0x4C, 0x4C00, 0x4C35, 0x8F00}, {0x4D, 0x4D00, 0x4D36, 0x7400},
    {0x4F, 0x4F00, 0x4F31, 0x7500}, {0x50, 0x5000, 0x5032, 0x9100}, {0x51, 0x5100, 0x5133, 0x7600},
    {0x52, 0x5200, 0x5230, 0x9200}, {0x53, 0x5300, 0x532E, 0x9300},
};

// Indexed by scan minus 0x10, with a zero byte where the scan is not a letter: scan 0x1E gives
// index 14, 'a'.
constexpr char LETTERS_BY_SCAN[] = "qwertyuiop\0\0\0\0asdfghjkl\0\0\0\0\0zxcvbnm";  // from scan 0x10

// The names plat_key_by_name accepts, compared without regard to case.
struct key_name {
    const char* name;
    int id;
};
constexpr key_name NAMES[] = {
    {"ESC", 0x01}, {"ENTER", 0x1C}, {"SPACE", 0x39}, {"TAB", 0x0F}, {"BACKSPACE", 0x0E},
    {"UP", 0x148}, {"DOWN", 0x150}, {"LEFT", 0x14B}, {"RIGHT", 0x14D}, {"INSERT", 0x152},
    {"DELETE", 0x153}, {"HOME", 0x147}, {"END", 0x14F}, {"PGUP", 0x149}, {"PGDN", 0x151},
    {"F1", 0x3B}, {"F2", 0x3C}, {"F3", 0x3D}, {"F4", 0x3E}, {"F5", 0x3F}, {"F6", 0x40},
    {"F7", 0x41}, {"F8", 0x42}, {"F9", 0x43}, {"F10", 0x44}, {"F11", 0x57}, {"F12", 0x58},
    {"KP0", 0x52}, {"KP1", 0x4F}, {"KP2", 0x50}, {"KP3", 0x51}, {"KP4", 0x4B}, {"KP5", 0x4C},
    {"KP6", 0x4D}, {"KP7", 0x47}, {"KP8", 0x48}, {"KP9", 0x49}, {"KPPLUS", 0x4E},
    {"KPMINUS", 0x4A}, {"KPSTAR", 0x37}, {"KPSLASH", 0x135}, {"KPENTER", 0x11C},
    {"KPPERIOD", 0x53}, {"MINUS", 0x0C}, {"EQUALS", 0x0D}, {"LBRACKET", 0x1A},
    {"RBRACKET", 0x1B}, {"SEMICOLON", 0x27}, {"APOSTROPHE", 0x28}, {"GRAVE", 0x29},
    {"BACKSLASH", 0x2B}, {"COMMA", 0x33}, {"PERIOD", 0x34}, {"SLASH", 0x35},
    {"NUMLOCK", 0x45}, {"CAPSLOCK", 0x3A}, {"SCROLLLOCK", 0x46},
    {"SHIFT", 0x2A}, {"RSHIFT", 0x36}, {"CTRL", 0x1D}, {"ALT", 0x38},
};

// A ring of key words: g_head is the oldest, g_count how many follow it, so the next free slot is
// (g_head + g_count) modulo the size.
std::array<uint16_t, PLAT_KEY_BUFFER_SIZE> g_buffer{};
int g_head = 0, g_count = 0;
// Held state by key id; 0x200 entries cover every id sdl_to_key or NAMES can give, grey keys
// included.
std::array<bool, 0x200> g_held{};
uint8_t g_toggles = 0;  // scroll, num, caps, insert bits

// The key that repeats, -1 for none; only the last non-modifier key pressed repeats, and its
// release stops it.
int g_repeat_key = -1;
int64_t g_repeat_next = 0;
// In clock units, 1800 a second: 900 is half a second and 120 gives 15 repeats a second.
int64_t g_repeat_delay_units = 900;   // 0.5 s
int64_t g_repeat_period_units = 120;  // 15 per second

// Shift, Ctrl, Alt and the three locks neither type a word nor start a repeat.
bool is_modifier(int id) {
    return id == KEY_LSHIFT || id == KEY_RSHIFT || id == KEY_LCTRL || id == KEY_RCTRL || id == KEY_LALT ||
           id == KEY_RALT || id == KEY_CAPS || id == KEY_NUM || id == KEY_SCROLL;
}

void buffer_put(uint16_t word) {
    // A zero word is a key with no word in this shift state, for example Alt with a keypad digit,
    // so nothing is stored for it.
    if (word == 0 || g_count == PLAT_KEY_BUFFER_SIZE) return;  // a full buffer drops the key
    g_buffer[(g_head + g_count) % PLAT_KEY_BUFFER_SIZE] = word;
    ++g_count;
}

// The word follows the shift state at the moment of typing, so a repeat made after Shift is
// released types the unshifted word.
void type_key(int id) { buffer_put(plat_key_word(id, plat_shift_flags())); }

// Maps SDL's scancode, which stays the same whatever the layout, to a key id; -1 for keys the
// keyboard has no place for, which keyboard_event drops.
int sdl_to_key(SDL_Scancode sc) {
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) {
        static constexpr uint8_t letter_scan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                                    0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                                    0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
        return letter_scan[sc - SDL_SCANCODE_A];
    }
    // SDL numbers 1 to 9 and then 0 in a row, so this gives 0x02 through 0x0B, with 0 at 0x0B.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_0) return 0x02 + (sc - SDL_SCANCODE_1);
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F10) return 0x3B + (sc - SDL_SCANCODE_F1);
    switch (sc) {
    case SDL_SCANCODE_RETURN: return 0x1C;
    case SDL_SCANCODE_ESCAPE: return 0x01;
    case SDL_SCANCODE_BACKSPACE: return 0x0E;
    case SDL_SCANCODE_TAB: return 0x0F;
    case SDL_SCANCODE_SPACE: return 0x39;
    case SDL_SCANCODE_MINUS: return 0x0C;
    case SDL_SCANCODE_EQUALS: return 0x0D;
    case SDL_SCANCODE_LEFTBRACKET: return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;
    case SDL_SCANCODE_BACKSLASH: return 0x2B;
    // The extra key of non-US keyboards acts as the backslash key.
    case SDL_SCANCODE_NONUSBACKSLASH: return 0x2B;
    case SDL_SCANCODE_SEMICOLON: return 0x27;
    case SDL_SCANCODE_APOSTROPHE: return 0x28;
    case SDL_SCANCODE_GRAVE: return 0x29;
    case SDL_SCANCODE_COMMA: return 0x33;
    case SDL_SCANCODE_PERIOD: return 0x34;
    case SDL_SCANCODE_SLASH: return 0x35;
    case SDL_SCANCODE_CAPSLOCK: return KEY_CAPS;
    case SDL_SCANCODE_F11: return 0x57;
    case SDL_SCANCODE_F12: return 0x58;
    case SDL_SCANCODE_SCROLLLOCK: return KEY_SCROLL;
    case SDL_SCANCODE_INSERT: return 0x152;
    case SDL_SCANCODE_HOME: return 0x147;
    case SDL_SCANCODE_PAGEUP: return 0x149;
    case SDL_SCANCODE_DELETE: return 0x153;
    case SDL_SCANCODE_END: return 0x14F;
    case SDL_SCANCODE_PAGEDOWN: return 0x151;
    case SDL_SCANCODE_RIGHT: return 0x14D;
    case SDL_SCANCODE_LEFT: return 0x14B;
    case SDL_SCANCODE_DOWN: return 0x150;
    case SDL_SCANCODE_UP: return 0x148;
    case SDL_SCANCODE_NUMLOCKCLEAR: return KEY_NUM;
    case SDL_SCANCODE_KP_DIVIDE: return 0x135;
    case SDL_SCANCODE_KP_MULTIPLY: return 0x37;
    case SDL_SCANCODE_KP_MINUS: return 0x4A;
    case SDL_SCANCODE_KP_PLUS: return 0x4E;
    case SDL_SCANCODE_KP_ENTER: return 0x11C;
    case SDL_SCANCODE_KP_1: return 0x4F;
    case SDL_SCANCODE_KP_2: return 0x50;
    case SDL_SCANCODE_KP_3: return 0x51;
    case SDL_SCANCODE_KP_4: return 0x4B;
    case SDL_SCANCODE_KP_5: return 0x4C;
    case SDL_SCANCODE_KP_6: return 0x4D;
    case SDL_SCANCODE_KP_7: return 0x47;
    case SDL_SCANCODE_KP_8: return 0x48;
    case SDL_SCANCODE_KP_9: return 0x49;
    case SDL_SCANCODE_KP_0: return 0x52;
    case SDL_SCANCODE_KP_PERIOD: return 0x53;
    case SDL_SCANCODE_LCTRL: return KEY_LCTRL;
    case SDL_SCANCODE_LSHIFT: return KEY_LSHIFT;
    case SDL_SCANCODE_LALT: return KEY_LALT;
    case SDL_SCANCODE_RCTRL: return KEY_RCTRL;
    case SDL_SCANCODE_RSHIFT: return KEY_RSHIFT;
    case SDL_SCANCODE_RALT: return KEY_RALT;
    default: return -1;
    }
}

}  // namespace

namespace plat_internal {

// Caps, Scroll and Insert start off, whatever the host's own lock lights show.
void keyboard_init_locks(bool num_lock) { g_toggles = num_lock ? FLAG_NUM : 0; }

void keyboard_event(const SDL_Event& event) {
    int id = sdl_to_key(event.key.keysym.scancode);
    if (id < 0) return;
    if (event.type == SDL_KEYDOWN) {
        // SDL's own auto-repeat is ignored because keyboard_typematic makes the repeats from
        // g_held and the clock.
        if (event.key.repeat) return;  // repeat is ours to make, at the typematic rate
        // Enter is pressed with Alt held: the key never reaches the buffer or g_held, though its
        // release still calls plat_key_release.
        if (id == 0x1C && (plat_shift_flags() & FLAG_ALT)) {
            display_event(event);      // Alt+Enter: full screen and back
            return;
        }
        plat_key_press(id, 0);
    } else {
        plat_key_release(id);
    }
}

// Types every repeat that has fallen due since the last call. Example: period 120, next due at
// 1000, now 1250: words at 1000, 1120 and 1240, next due 1360. At most one buffer's worth is typed
// per call; if the clock is still ahead after that, the next repeat is put one period after now
// instead of being caught up in a burst.
void keyboard_typematic() {
    if (g_repeat_key < 0 || !g_held[g_repeat_key]) return;
    int64_t now = plat_time_units();
    int guard = 0;
    while (now >= g_repeat_next && guard++ < PLAT_KEY_BUFFER_SIZE) {
        type_key(g_repeat_key);
        g_repeat_next += g_repeat_period_units;
    }
    if (now >= g_repeat_next) g_repeat_next = now + g_repeat_period_units;
}

bool keyboard_repeating() { return g_repeat_key >= 0 && g_held[g_repeat_key]; }

}  // namespace plat_internal

// Letters come first, with Caps and Shift cancelling each other: 0x1E gives 0x1E61, 0x1E41 with
// one of them, 0x1E01 with Ctrl and 0x1E00 with Alt.
uint16_t plat_key_word(int id, uint8_t flags) {
    bool shift = (flags & (FLAG_LSHIFT | FLAG_RSHIFT)) != 0;
    bool ctrl = (flags & FLAG_CTRL) != 0;
    bool alt = (flags & FLAG_ALT) != 0;
    if (id >= 0x10 && id <= 0x32) {
        char letter = LETTERS_BY_SCAN[id - 0x10];
        if (letter != '\0') {
            uint16_t scan = static_cast<uint16_t>(id << 8);
            if (alt) return scan;
            if (ctrl) return static_cast<uint16_t>(scan | (letter - 'a' + 1));
            bool upper = shift != ((flags & FLAG_CAPS) != 0);
            return static_cast<uint16_t>(scan | (upper ? std::toupper(letter) : letter));
        }
    }
    for (const auto& k : KEYPAD) {
        if (k.id != id) continue;
        if (alt) return 0;  // Alt with the keypad digits types a character code: not modelled
        if (ctrl) return k.ctrl;
        // NumLock and Shift cancel the same way: either alone gives the digit word, both give the
        // cursor word.
        bool digits = shift != ((flags & FLAG_NUM) != 0);
        return digits ? k.digit : k.cursor;
    }
    for (const auto& k : WORDS) {
        if (k.id != id) continue;
        if (alt) return k.alt;
        if (ctrl) return k.ctrl;
        return shift ? k.shift : k.normal;
    }
    // F1 to F10 are not in WORDS and are computed from the id: F1 (0x3B) gives 0x3B00, 0x5400 with
    // Shift, 0x5E00 with Ctrl and 0x6800 with Alt.
    if (id >= 0x3B && id <= 0x44) {
        int n = id;
        if (alt) return static_cast<uint16_t>((n + 0x2D) << 8);
        if (ctrl) return static_cast<uint16_t>((n + 0x23) << 8);
        if (shift) return static_cast<uint16_t>((n + 0x19) << 8);
        return static_cast<uint16_t>(n << 8);
    }
    return 0;
}

// A single character is a digit or letter in either case ("A" and "a" both give 0x1E); anything
// longer is looked up in NAMES without regard to case. A null or empty name, or one that matches
// nothing, gives -1.
int plat_key_by_name(const char* name) {
    if (name == nullptr || name[0] == '\0') return -1;
    if (name[1] == '\0') {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
        if (c >= '1' && c <= '9') return 0x02 + (c - '1');
        if (c == '0') return 0x0B;
        for (int i = 0; i < static_cast<int>(sizeof LETTERS_BY_SCAN - 1); ++i)
            if (LETTERS_BY_SCAN[i] == c && c != '\0') return 0x10 + i;
    }
    for (const auto& n : NAMES)
        if (strcasecmp(n.name, name) == 0) return n.id;
    return -1;
}

// Ids outside g_held are ignored. Modifiers in `modifiers` are marked as held through their left
// keys, and they stay held until those keys' own ids are released.
void plat_key_press(int id, int modifiers) {
    if (id < 0 || id >= static_cast<int>(g_held.size())) return;
    if (modifiers & PLAT_MOD_SHIFT) g_held[KEY_LSHIFT] = true;
    if (modifiers & PLAT_MOD_CTRL) g_held[KEY_LCTRL] = true;
    if (modifiers & PLAT_MOD_ALT) g_held[KEY_LALT] = true;
    bool was_held = g_held[id];
    g_held[id] = true;
    // A key already held does nothing more, so a lock toggles once per press and a second press
    // without a release types nothing.
    if (was_held) return;
    switch (id) {
    case KEY_CAPS: g_toggles ^= FLAG_CAPS; return;
    case KEY_NUM: g_toggles ^= FLAG_NUM; return;
    case KEY_SCROLL: g_toggles ^= FLAG_SCROLL; return;
    default: break;
    }
    if (is_modifier(id)) return;
    uint8_t flags = plat_shift_flags();
    // Insert toggles on the grey key, and on keypad 0 only while that key's word is the cursor
    // word 0x5200, not with a digit, Ctrl or Alt word.
    if (id == 0x152 || (id == 0x52 && plat_key_word(id, flags) == 0x5200)) g_toggles ^= FLAG_INSERT;
    type_key(id);
    g_repeat_key = id;
    // The first repeat comes one delay after the press; the later ones come a period apart.
    g_repeat_next = plat_time_units() + g_repeat_delay_units;
}

void plat_key_release(int id) {
    if (id < 0 || id >= static_cast<int>(g_held.size())) return;
    g_held[id] = false;
    // Releasing some other key leaves the repeat going.
    if (g_repeat_key == id) g_repeat_key = -1;
}

// The byte laid out as the BIOS shift flags: the toggled bits, then either Ctrl or Alt key, and
// each Shift key on its own bit.
uint8_t plat_shift_flags() {
    uint8_t f = g_toggles;
    if (g_held[KEY_RSHIFT]) f |= FLAG_RSHIFT;
    if (g_held[KEY_LSHIFT]) f |= FLAG_LSHIFT;
    if (g_held[KEY_LCTRL] || g_held[KEY_RCTRL]) f |= FLAG_CTRL;
    if (g_held[KEY_LALT] || g_held[KEY_RALT]) f |= FLAG_ALT;
    return f;
}

// A value of zero or less leaves that setting as it was. Example: 0.25 s and 30 a second give a
// delay of 450 units and a period of 60; a rate above 3600 a second would round to 0 and is held
// at 1.
void plat_key_set_typematic(float delay_seconds, float rate_per_second) {
    if (delay_seconds > 0.0f) g_repeat_delay_units = static_cast<int64_t>(delay_seconds * UNITS_PER_SECOND + 0.5f);
    if (rate_per_second > 0.0f) {
        g_repeat_period_units = static_cast<int64_t>(UNITS_PER_SECOND / rate_per_second + 0.5f);
        if (g_repeat_period_units < 1) g_repeat_period_units = 1;
    }
}

// Polling first lets pending keyboard events and due script events reach the buffer before its
// count is read.
bool plat_key_available() {
    plat_internal::poll_input();
    return g_count > 0;
}

bool plat_key_get(uint16_t* word) {
    if (!plat_key_available()) return false;
    *word = g_buffer[g_head];
    g_head = (g_head + 1) % PLAT_KEY_BUFFER_SIZE;
    --g_count;
    return true;
}

// Blocks until a word arrives, taking one step of wait_for_input after each empty read.
uint16_t plat_key_wait() {
    uint16_t word = 0;
    while (!plat_key_get(&word)) plat_internal::wait_for_input();
    return word;
}

void plat_key_flush() {
    // The poll comes first, so keys already pressed but not yet read are thrown away along with
    // the buffered ones; held keys and any running repeat stay as they are.
    plat_internal::poll_input();
    g_head = 0;
    g_count = 0;
}
