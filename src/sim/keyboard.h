// Keyboard and mouse access for the flight and the menus: key words, menu keys, typematic.
#pragma once

#include <cstdint>

constexpr float TYPEMATIC_DELAY_TABLE[4] = {0.25f, 0.5f, 0.75f, 1.0f};
constexpr float TYPEMATIC_RATE_TABLE[32] = {30.0f, 26.7f, 24.0f, 21.8f, 20.0f, 18.5f, 17.1f, 16.0f,
                                            15.0f, 13.3f, 12.0f, 10.9f, 10.0f, 9.2f,  8.6f,  8.0f,
                                            7.5f,  6.7f,  6.0f,  5.5f,  5.0f,  4.6f,  4.3f,  4.0f,
                                            3.7f,  3.3f,  3.0f,  2.7f,  2.5f,  2.3f,  2.1f,  2.0f};

// Menu key codes that read_key gives.
constexpr int KEY_CODE_ENTER = 13;
constexpr int KEY_CODE_UP = 72;
constexpr int KEY_CODE_DOWN = 80;
constexpr int32_t KEY_WORD_ESC = 0x011B;

// Flight side: the BIOS key word service.
int pio_key_waiting();
int32_t pio_read_key_word();
int pio_shift_flags();
void pio_flush_keys();
int pio_read_char();
int pio_translate_key(int32_t key_word);

// Menu side: the DOS one-byte console service, where an extended key is 0 then its scan code.
int read_key();
// 1 when the last key read_key gave was an extended key's scan code (arrows, function keys),
// which is no character: an arrow's scan code reads as a letter.
extern uint8_t read_key_extended;
void flush_keys();
int read_shift_state();
// Waits for one key (a console read that waits) and consumes it whole.
void wait_for_key();

// The keyboard controller's repeat delay and rate: 1 when the keyboard acknowledged.
int set_typematic(int delay_code, int rate_code);
int kbc_send(uint8_t byte);
// The bytes the last set_typematic sent, for tests.
extern uint8_t kbc_last_command[2];

// The pilot input module's mouse.
struct pio_pointer_record {
    int32_t buttons;
    int32_t x;
    int32_t y;
    int32_t left;    // 2 pressed, 1 released
    int32_t right;
};

extern uint8_t pio_mouse_present;
extern uint8_t pio_mouse_new_poll;
extern float pio_pointer_centre_x, pio_pointer_centre_y;
extern pio_pointer_record pio_pointer;

int pio_mouse_init();
int pio_mouse_poll();
void pio_mouse_get_state(pio_pointer_record* out);
void pio_mouse_centre();
void pio_mouse_set_position(float fx, float fy);
