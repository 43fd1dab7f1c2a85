// Key words for the flight, one-byte keys for the menus, the repeat rate and the flight's mouse.
#include "sim/keyboard.h"

#include "platform/platform.h"
#include "sim/pio.h"

#include <algorithm>
#include <cmath>

uint8_t kbc_last_command[2] = {0, 0};
uint8_t pio_mouse_present = 0;
uint8_t pio_mouse_new_poll = 0;
// These are the halves of 640 by 480, so the centre is set before pio_mouse_init runs.
float pio_pointer_centre_x = 320.0f, pio_pointer_centre_y = 240.0f;
pio_pointer_record pio_pointer{};

namespace {

// The DOS console reads an extended key as two bytes: 0, then the scan code.
int g_pending_scan = -1;

// The controller's state between a command byte and its parameter.
bool g_kbc_expect_typematic = false;

// A low byte of 0 or 0xE0 marks an extended key, whose scan code sits in the high byte.
bool extended(uint16_t word) {
    uint8_t c = word & 0xFF;
    return c == 0 || c == 0xE0;
}

// The display mode the pointer centre depends on: this program only uses 640 by 480.
bool video_mode_is_320x200() { return false; }

}  // namespace

// A scan code held back by pio_read_char counts as a waiting key.
int pio_key_waiting() { return g_pending_scan >= 0 || plat_key_available() ? 1 : 0; }

int32_t pio_read_key_word() { return plat_key_wait(); }

int pio_shift_flags() { return plat_shift_flags(); }

void pio_flush_keys() {
    // Dropping the held-back scan code keeps a later read from returning half of a flushed key.
    g_pending_scan = -1;
    plat_key_flush();
}

// An extended key takes two calls. The up arrow's word 0x4800 gives 0 first, then 0x48.
int pio_read_char() {
    if (g_pending_scan >= 0) {
        int scan = g_pending_scan;
        g_pending_scan = -1;
        return scan;
    }
    uint16_t word = plat_key_wait();
    if (extended(word)) {
        g_pending_scan = word >> 8;
        return 0;
    }
    return word & 0xFF;
}

// An 0xE0-prefixed key gives its scan code with bit 7 set, so 0x48E0 becomes 0xC8. F1 to F10 give
// the complement byte, so F1 (0x3B) becomes 0xC4. Digits with a scan code above 0x0C give the scan
// code instead of the character.
int pio_translate_key(int32_t key_word) {
    int scan = (key_word >> 8) & 0xFF;
    int c = key_word & 0xFF;
    if (c == 0xE0) return scan | 0x80;
    if (c == 0) {
        if (scan >= 0x47 && scan <= 0x53) return scan;
        if (scan >= 0x3B && scan <= 0x44) return ~scan & 0xFF;
        return scan;
    }
    if (c >= '0' && c <= '9') return scan <= 0x0C ? c : scan;
    return c;
}

uint8_t read_key_extended = 0;

// Returns 0 when no key is available. An extended key gives its scan code in one call, with
// read_key_extended set to 1. A scan code held back by pio_read_char is returned the same way.
int read_key() {
    read_key_extended = 0;
    if (g_pending_scan >= 0) {
        int scan = g_pending_scan;
        g_pending_scan = -1;
        read_key_extended = 1;
        return scan;
    }
    uint16_t word = 0;
    if (!plat_key_get(&word)) return 0;
    // The second read of an extended key finds its scan code waiting at once.
    read_key_extended = extended(word) ? 1 : 0;
    return extended(word) ? (word >> 8) : (word & 0xFF);
}

// Stops at the first read with no key available. The held-back scan code is consumed along the
// way.
void flush_keys() {
    while (read_key() != 0) {
    }
}

int read_shift_state() { return plat_shift_flags(); }

void wait_for_key() {
    // When the first read gives 0, the second read takes the scan code so the key is consumed
    // whole.
    if (pio_read_char() == 0) pio_read_char();
}

// Byte 0xF3 arms the parameter; the next byte's bits 5 and 6 index the delay and bits 0 to 4 the
// rate. For example, 0x2C gives a delay of 0.5 s and a rate of 10.0. Every byte returns 1.
int kbc_send(uint8_t byte) {
    // Our keyboard acknowledges every byte; a repeat-rate parameter takes effect at once.
    if (g_kbc_expect_typematic) {
        g_kbc_expect_typematic = false;
        plat_key_set_typematic(TYPEMATIC_DELAY_TABLE[(byte >> 5) & 3], TYPEMATIC_RATE_TABLE[byte & 0x1F]);
    } else if (byte == 0xF3) {
        g_kbc_expect_typematic = true;
    }
    return 1;
}

int set_typematic(int delay_code, int rate_code) {
    // Delay code 1 and rate code 12 give ((1 << 5) | 12) = 0x2C; codes outside their ranges are
    // masked.
    uint8_t value = static_cast<uint8_t>(((delay_code & 3) << 5) | (rate_code & 0x1F));
    kbc_last_command[0] = 0xF3;
    kbc_last_command[1] = value;
    return kbc_send(0xF3) && kbc_send(value) ? 1 : 0;
}

// Each axis spans 0 to twice its centre, with raw at the centre and output 0 before any poll.
// pio_mouse_present becomes 3 only after a successful reset, and every other mouse function does
// nothing below 3.
int pio_mouse_init() {
    pio_pointer_centre_x = 320.0f;
    pio_pointer_centre_y = video_mode_is_320x200() ? 100.0f : 240.0f;
    auto fill = [](axis_state_record& axis, float centre) {
        axis.min = 0;
        axis.centre = static_cast<int32_t>(centre);
        axis.max = static_cast<int32_t>(2.0f * centre);
        axis.raw = static_cast<int32_t>(centre);
        axis.output = 0.0f;
    };
    fill(pio_state.pointer_x_state, pio_pointer_centre_x);
    fill(pio_state.pointer_y_state, pio_pointer_centre_y);
    pio_mouse_present = 0;
    if (!plat_mouse_reset()) return 0;
    pio_mouse_present = 3;
    pio_mouse_centre();
    return 1;
}

int pio_mouse_poll() {
    if (pio_mouse_present < 3) return 0;
    int x = 0, y = 0, buttons = 0;
    plat_mouse_state(&x, &y, &buttons);
    // Bit 0 is the left button and bit 1 the right; each reads 2 while pressed and 1 otherwise.
    pio_pointer = {buttons, x, y, (buttons & 1) ? 2 : 1, (buttons & 2) ? 2 : 1};
    pio_mouse_new_poll = 1;
    return 1;
}

void pio_mouse_get_state(pio_pointer_record* out) {
    if (pio_mouse_present < 3) {
        *out = {};
        return;
    }
    *out = pio_pointer;
    pio_mouse_new_poll = 0;
}

void pio_mouse_centre() {
    if (pio_mouse_present < 3) return;
    plat_mouse_set_position(static_cast<int>(pio_pointer_centre_x), static_cast<int>(pio_pointer_centre_y));
}

// With centre 320, 240: fx 0 gives x 320, and fy 1 gives y 0. fy 0.5 gives 240, and fy 0 gives
// 480, which is clamped to 479.
void pio_mouse_set_position(float fx, float fy) {
    if (pio_mouse_present < 3) return;
    float cx = pio_pointer_centre_x, cy = pio_pointer_centre_y;
    int x = static_cast<int>(cx + fx * cx);
    int y = static_cast<int>(2.0f * cy - 2.0f * cy * fy);
    x = std::clamp(x, 0, static_cast<int>(2.0f * cx) - 1);
    y = std::clamp(y, 0, static_cast<int>(2.0f * cy) - 1);
    plat_mouse_set_position(x, y);
}
