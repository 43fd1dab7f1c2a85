// The pilot input module: keys, mouse and game port into pilot controls and commands.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct pilot_control_record {
    float throttle;       // 1 idle, 2 full dry power, 3 full afterburner
    float stick_x;
    float stick_y;
    float rudder;
    float pointer_dx;
    float pointer_dy;
    uint8_t input_frozen;
    uint8_t pad_25[3];
};
static_assert(sizeof(pilot_control_record) == 28);

struct axis_state_record {
    int32_t min;
    int32_t centre;
    int32_t max;
    int32_t raw;
    float output;
};
static_assert(sizeof(axis_state_record) == 20);

constexpr int KEYBOARD_THROTTLE_STEPS = 25;
constexpr int AFTERBURNER_STEPS = 5;
constexpr int JOYSTICK_BUTTON_VALUES = 16;

struct pio_state_block {
    axis_state_record stick_x_state;
    axis_state_record stick_y_state;
    axis_state_record rudder_state;
    axis_state_record throttle_state;
    int32_t kbd_throttle_step;
    int32_t kbd_throttle_steps;
    int32_t afterburner_step;
    int32_t afterburner_steps;
    float throttle_value;
    uint8_t afterburner_on;
    uint8_t pad_101[3];
    axis_state_record pointer_x_state;
    axis_state_record pointer_y_state;
    axis_state_record kbd_x_state;
    axis_state_record kbd_y_state;
    axis_state_record kbd_rudder_state;
    int32_t right_keys, left_keys;
    float x_key_time;
    int32_t down_keys, up_keys;
    float y_key_time;
    int32_t rudder_right_keys, rudder_left_keys;
    float rudder_key_time;
    int32_t joystick_button_table[JOYSTICK_BUTTON_VALUES];
    int32_t last_button_value;
    uint8_t trigger_held;
    uint8_t space_seen;
    uint8_t pad_310[2];
    float trigger_time;
    int32_t last_key;
    uint8_t pointer_button_latch;
    uint8_t pad_321[3];
};
static_assert(sizeof(pio_state_block) == 324);
static_assert(offsetof(pio_state_block, afterburner_on) == 100);
static_assert(offsetof(pio_state_block, joystick_button_table) == 240);
static_assert(offsetof(pio_state_block, trigger_held) == 308);
static_assert(offsetof(pio_state_block, pointer_button_latch) == 320);

// Stops pilot input as Esc does (the ownship's ground contact posts it at a crash).
constexpr uint32_t PIO_MSG_STOP_INPUT = 10;

// What a key of the pilot's key table does besides posting its message.
enum pio_key_action : uint8_t { PIO_KEY_POST, PIO_KEY_SHIFTED, PIO_KEY_AUTOPILOT, PIO_KEY_TRIGGER, PIO_KEY_FREEZE };

struct pio_key_entry {
    uint16_t word;
    pio_key_action action;
    uint8_t destination;
    uint32_t code;
    uint32_t shifted_code;   // PIO_KEY_SHIFTED: the code with Shift or NumLock on
};

constexpr int PIO_KEY_TABLE_SIZE = 116;
// The key words that post commands, each once. The throttle, engine, keyboard stick and rudder
// keys are handled before the table and are not in it.
extern const std::array<pio_key_entry, PIO_KEY_TABLE_SIZE> pio_key_table;

extern pilot_control_record pilot_control;
extern pio_state_block pio_state;

void pio_init();
void pio_restore();
void pio_save();
void pio_update();
void pio_handle_message(uint32_t code, const void* payload);

// Handles one key word as the frame's key loop does: the throttle and axis keys, the engine
// keys and the key table's command.
void pio_handle_key(int32_t word);
