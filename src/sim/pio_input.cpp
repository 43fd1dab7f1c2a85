// The pilot input module: keys, mouse and game port into the pilot control record and the
// command messages of the pilot's key table.
#include "sim/pio.h"

#include "frame/settings.h"
#include "sim/bkp.h"
#include "sim/joystick.h"
#include "sim/keyboard.h"
#include "sim/msg.h"
#include "sim/save.h"
#include "sim/te.h"

#include "sim/os_public.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

// Flight control values from the pilot: the stick, rudder and throttle are copied in by pio_update
// only while os_fate is OS_FATE_FLYING. pio_save and pio_restore save and restore it as raw bytes
// together with pio_state.
pilot_control_record pilot_control{};
// Every piece of input state that outlives one call. pio_init zeroes it, and it is written and
// read back as a single raw block, so its layout is the save format.
pio_state_block pio_state{};

namespace {

// Both pio_save and pio_restore use this name, so restore finds the section only while the two
// agree.
constexpr const char* PIO_SECTION = "PILOT_IO_SAVE";
// Lies far in the past, so the release test in keyboard_axis (sim_time - key_time >= release)
// passes at once and a centred axis is free to settle.
constexpr float NO_KEY_TIME = -1000000.0f;
// The keyboard stick and rudder raw values stay within ±1000. restored_blocks_in_range rejects
// anything outside it.
constexpr int KEYBOARD_AXIS_RANGE = 1000;
// If any bit of this mask is set in pio_shift_flags(), a PIO_KEY_SHIFTED entry posts its
// shifted_code instead of its code.
constexpr int SHIFT_OR_NUMLOCK = 0x23;
// These two are the lowest and highest words in pio_key_table, so any word outside them is
// rejected before the linear search.
constexpr int32_t KEY_WORD_FIRST = 0x011B;
constexpr int32_t KEY_WORD_LAST = 0xE02F;

// The values of settings_block.joystick_kind. Kinds 2 to 4 all read the game port.
enum joystick_kind_value { KIND_KEYBOARD = 0, KIND_MOUSE = 1, KIND_JOYSTICK = 2, KIND_FLCS = 3, KIND_WCS = 4 };

// A plain entry that posts one code to one module. Its shifted code is 0 and is never read.
constexpr pio_key_entry post(uint16_t word, uint8_t destination, uint32_t code) {
    return {word, PIO_KEY_POST, destination, code, 0};
}

constexpr uint8_t OS = MODULE_OS, VO = MODULE_VO, AO = MODULE_AO, BKP = MODULE_BKP, AC = MODULE_AC;

}  // namespace

// key_table_action scans this table in order and uses the first entry whose word matches. An
// entry's action chooses between posting its code, choosing between code and shifted code,
// engaging the autopilot, arming the trigger, or freezing input.
const std::array<pio_key_entry, PIO_KEY_TABLE_SIZE> pio_key_table = {{
    {0xE02F, PIO_KEY_SHIFTED, OS, 1, 2},
    post(0xE00D, OS, 9),
    post(0x7E00, VO, 83),
    post(0x7800, OS, 202),
    post(0x53E0, VO, 27),
    post(0x532E, OS, 10),
    post(0x5300, OS, 10),
    post(0x52E0, VO, 26),
    post(0x5230, OS, 11),
    post(0x5200, OS, 11),
    post(0x51E0, VO, 25),
    post(0x50E0, VO, 23),
    post(0x4FE0, VO, 29),
    post(0x4DE0, VO, 20),
    post(0x4BE0, VO, 21),
    post(0x49E0, VO, 24),
    post(0x4939, OS, 8),
    post(0x4900, OS, 7),
    post(0x48E0, VO, 22),
    post(0x47E0, VO, 28),
    post(0x4737, OS, 6),
    post(0x4700, OS, 5),
    post(0x3B00, VO, 10),
    post(0x3C00, VO, 11),
    post(0x3D00, VO, 12),
    post(0x3E00, VO, 13),
    post(0x3F00, VO, 14),
    post(0x4000, VO, 15),
    post(0x4100, VO, 16),
    post(0x4200, VO, 17),
    post(0x4300, VO, 18),
    post(0x4400, VO, 19),
    {0x3920, PIO_KEY_TRIGGER, OS, 0, 0},
    {0x372A, PIO_KEY_SHIFTED, OS, 3, 4},
    post(0x3500, VO, 110),
    post(0x326D, VO, 100),
    post(0x324D, VO, 101),
    post(0x316E, BKP, 3),
    post(0x314E, BKP, 4),
    post(0x3062, OS, 21),
    post(0x3042, OS, 210),
    post(0x3000, OS, 211),
    post(0x2F76, OS, 151),
    post(0x2F56, OS, 152),
    post(0x2F00, OS, 150),
    post(0x2E63, OS, 11),
    post(0x2D00, OS, 33),
    post(0x2C7A, OS, 31),
    post(0x2C5A, OS, 32),
    post(0x2C00, VO, 23),
    post(0x297E, OS, 84),
    post(0x2960, OS, 74),
    post(0x2827, OS, 82),
    post(0x2822, OS, 83),
    post(0x273B, OS, 80),
    post(0x273A, OS, 81),
    post(0x2700, OS, 220),
    post(0x266C, OS, 52),
    post(0x256B, AC, 3),
    post(0x254B, AC, 4),
    post(0x246A, OS, 30),
    post(0x2368, OS, 70),
    post(0x2348, OS, 72),
    post(0x2300, OS, 73),
    post(0x2267, OS, 20),
    post(0x2166, OS, 10),
    post(0x2100, VO, 20),
    post(0x2064, OS, 87),
    post(0x2044, OS, 86),
    post(0x2000, OS, 85),
    post(0x1F73, AO, 100),
    post(0x1F53, AO, 100),
    {0x1E61, PIO_KEY_AUTOPILOT, OS, 51, 0},
    post(0x1E00, VO, 21),
    post(0x1C0D, OS, 9),
    post(0x1B7D, OS, 46),
    post(0x1B5D, OS, 45),
    post(0x1A7B, OS, 44),
    post(0x1A5B, OS, 43),
    post(0x1970, OS, 41),
    post(0x1950, OS, 42),
    post(0x186F, OS, 64),
    post(0x184F, OS, 65),
    post(0x1769, OS, 53),
    post(0x1675, OS, 71),
    post(0x1655, OS, 160),
    post(0x1600, OS, 201),
    post(0x1579, OS, 56),
    post(0x1559, OS, 57),
    post(0x1500, OS, 58),
    post(0x1474, OS, 50),
    post(0x1454, OS, 203),
    post(0x1372, OS, 40),
    post(0x1200, OS, 22),
    post(0x1177, OS, 54),
    post(0x1157, OS, 55),
    post(0x1100, VO, 22),
    post(0x1071, BKP, 1),
    post(0x1051, BKP, 2),
    post(0x0938, OS, 88),
    post(0x092A, OS, 89),
    post(0x0837, VO, 81),
    post(0x0826, VO, 82),
    post(0x075E, OS, 63),
    post(0x0736, OS, 62),
    post(0x0635, OS, 60),
    post(0x0625, OS, 61),
    post(0x0534, OS, 7),
    post(0x0524, OS, 8),
    post(0x0433, OS, 5),
    post(0x0423, OS, 6),
    post(0x0340, OS, 4),
    post(0x0332, OS, 3),
    post(0x0231, OS, 1),
    post(0x0221, OS, 2),
    {0x011B, PIO_KEY_FREEZE, 0, 0, 0},
}};

namespace {

// Codes posted besides the key table's.
constexpr uint32_t OS_ENGINE_CUTOFF = 24;
constexpr uint32_t OS_ENGINE_RESTART = 23;
constexpr uint32_t OS_GUN_FIRE = 12;
constexpr uint32_t OS_DESIGNATE = 74;
constexpr uint32_t AO_GUN_SOUND_OFF = 81;
constexpr uint32_t SKP_EVALUATE = 9;
constexpr uint32_t VO_COCKPIT_VIEW = 10;

// The kinds that read the game port.
bool game_port_kind(int kind) { return kind == KIND_JOYSTICK || kind == KIND_FLCS || kind == KIND_WCS; }

// Keyboard axes start at rest in the middle of a ±1000 span, the same span that keyboard_axis
// clamps to.
void keyboard_axis_state(axis_state_record& axis) {
    axis = {-KEYBOARD_AXIS_RANGE, 0, KEYBOARD_AXIS_RANGE, 0, 0.0f};
}

// Once input_frozen is set, pio_handle_key drops every key. In this file only pio_init clears it
// again. The executive's pause is posted for the next frame and the other two messages for now.
void freeze_input() {
    pilot_control.input_frozen = 1;
    msg_post(MODULE_SKP, SKP_EVALUATE, MSG_NOW, nullptr, 0);
    msg_post(MODULE_VO, VO_COCKPIT_VIEW, MSG_NOW, nullptr, 0);
    msg_post(MODULE_TE, TE_MSG_PAUSE, MSG_NEXT_FRAME, nullptr, 0);
}

// Used only when no analogue throttle is fitted. The dry range is 1 + step/steps, running from 1
// to 2, and afterburner is 2 + step/steps, running from 2 to 3. With kbd_throttle_steps at 10,
// step 4 gives 1.4.
void update_keyboard_throttle(int32_t word) {
    pio_state_block& s = pio_state;
    int character = word & 0xFF;
    // Raises the dry step even while afterburner is on, but the value stays in the afterburner
    // range until afterburner ends.
    if (word == 0x4E2B || word == 0x0D3D) {
        s.kbd_throttle_step = std::min(s.kbd_throttle_step + 1, s.kbd_throttle_steps);
    } else if (word == 0x4A2D || word == 0x0C2D) {
        // With afterburner on, a step down takes afterburner off first. With afterburner_step at 1
        // it drops to 0 and afterburner ends, leaving the dry step as it was. After the
        // full-afterburner key that step is the maximum, so the throttle becomes 2.0.
        if (!s.afterburner_on) {
            s.kbd_throttle_step = std::max(s.kbd_throttle_step - 1, 0);
        } else if (--s.afterburner_step <= 0) {
            s.afterburner_step = 0;
            s.afterburner_on = 0;
        }
    } else if (word == 0x2B5C || character == '\\') {
        s.kbd_throttle_step = s.kbd_throttle_steps;
        s.afterburner_on = 1;
        s.afterburner_step = std::min(s.afterburner_step + 1, s.afterburner_steps);
    } else if (word == 0x2B7C || character == '|') {
        if (s.afterburner_on) --s.afterburner_step;
        if (s.afterburner_step <= 0) {
            s.afterburner_step = 0;
            s.afterburner_on = 0;
        }
    } else {
        // Only a throttle key moves the lever: a start trimmed between the keyboard's steps keeps
        // its power through every other key (a view, a radar mode) until the player moves it.
        return;
    }
    s.throttle_value = s.afterburner_on ? 2.0f + static_cast<float>(s.afterburner_step) / s.afterburner_steps
                                        : 1.0f + static_cast<float>(s.kbd_throttle_step) / s.kbd_throttle_steps;
}

// Turns one key word into its table action. pio_handle_key calls it last, after the throttle and
// axis counts have seen the word.
void key_table_action(int32_t word) {
    if (word < KEY_WORD_FIRST || word > KEY_WORD_LAST) return;
    const pio_key_entry* entry = nullptr;
    for (const pio_key_entry& e : pio_key_table) {
        if (e.word == word) {
            entry = &e;
            break;
        }
    }
    if (entry == nullptr) return;
    pio_state_block& s = pio_state;
    int kind = settings_block.joystick_kind;
    switch (entry->action) {
    case PIO_KEY_POST:
        msg_post(entry->destination, entry->code, MSG_NOW, nullptr, 0);
        break;
    case PIO_KEY_SHIFTED:
        // The shift state is read when the key is handled, not when it was typed.
        msg_post(entry->destination, (pio_shift_flags() & SHIFT_OR_NUMLOCK) ? entry->shifted_code : entry->code,
                 MSG_NOW, nullptr, 0);
        break;
    // Keyboard and mouse sticks have no physical position, so they are centred at once to the same
    // values pio_update would write. A game-port stick keeps its reading. A keyboard rudder is
    // centred whenever no pedals are fitted.
    case PIO_KEY_AUTOPILOT:
        msg_post(entry->destination, entry->code, MSG_NOW, nullptr, 0);
        if (kind == KIND_KEYBOARD || kind == KIND_MOUSE) {
            s.kbd_x_state.raw = s.kbd_y_state.raw = 0;
            s.kbd_x_state.output = s.kbd_y_state.output = 0.0f;
            s.pointer_x_state.output = s.pointer_y_state.output = 0.0f;
            pilot_control.stick_x = pilot_control.stick_y = 0.0f;
        }
        if (kind == KIND_MOUSE) pio_mouse_centre();
        if (!settings_block.pedals_fitted) {
            s.kbd_rudder_state.raw = 0;
            s.kbd_rudder_state.output = 0.0f;
            pilot_control.rudder = 0.0f;
        }
        break;
    // The first press sets trigger_time to the typematic delay. Each later repeat adds one sim_dt,
    // at most once a frame because space_seen is cleared in pio_update, and pio_update takes one
    // sim_dt off each frame. A held key therefore keeps firing, and a released one stops after the
    // delay. With a delay of 0.5 and sim_dt of 0.05, a single press fires for about ten frames.
    case PIO_KEY_TRIGGER:
        if (!s.trigger_held) {
            s.trigger_time = settings_block.typematic_delay;
            s.trigger_held = 1;
        } else if (!s.space_seen) {
            s.trigger_time += world_tables.sim_dt;
            s.space_seen = 1;
        }
        break;
    case PIO_KEY_FREEZE:
        freeze_input();
        break;
    }
}

}  // namespace

// Called for every keyboard word and for any word mapped from a joystick button. Every check below
// runs on each word, and one word can do several things. For example, the centring word resets
// both the stick and the keyboard rudder.
void pio_handle_key(int32_t word) {
    pio_state_block& s = pio_state;
    if (pilot_control.input_frozen) return;
    s.last_key = word;
    // The executive receives every key before any other handling, except while input is frozen.
    msg_post(MODULE_TE, TE_MSG_KEY, MSG_NOW, &word, sizeof word);

    if (!settings_block.analog_throttle_fitted) update_keyboard_throttle(word);
    if (word == 0x0B30) msg_post(MODULE_OS, OS_ENGINE_CUTOFF, MSG_NOW, nullptr, 0);
    if (word == 0x0A39) msg_post(MODULE_OS, OS_ENGINE_RESTART, MSG_NOW, nullptr, 0);

    float now = world_tables.sim_time;
    // Presses are counted per frame, since pio_update zeroes the counts first. The time of the
    // latest press starts keyboard_axis's release interval.
    if (settings_block.joystick_kind == KIND_KEYBOARD) {
        if (word == 0x4D36 || word == 0x4D00) {
            ++s.right_keys;
            s.x_key_time = now;
        } else if (word == 0x4B34 || word == 0x4B00) {
            ++s.left_keys;
            s.x_key_time = now;
        } else if (word == 0x5032 || word == 0x5000) {
            ++s.down_keys;
            s.y_key_time = now;
        } else if (word == 0x4838 || word == 0x4800) {
            ++s.up_keys;
            s.y_key_time = now;
        } else if (word == 0x4C35 || word == 0x4C00) {
            // Centring sets raw to 0 and pushes the key times into the past, so no return movement
            // follows.
            s.kbd_x_state.raw = s.kbd_y_state.raw = 0;
            s.right_keys = s.left_keys = s.down_keys = s.up_keys = 0;
            s.x_key_time = s.y_key_time = NO_KEY_TIME;
        }
    }
    if (!settings_block.pedals_fitted) {
        if (word == 0x5133 || word == 0x5100 || word == 0x342E) {
            ++s.rudder_right_keys;
            s.rudder_key_time = now;
        } else if (word == 0x4F31 || word == 0x4F00 || word == 0x332C) {
            ++s.rudder_left_keys;
            s.rudder_key_time = now;
        } else if (word == 0x4C35 || word == 0x4C00) {
            s.kbd_rudder_state.raw = 0;
            s.rudder_right_keys = s.rudder_left_keys = 0;
            s.rudder_key_time = NO_KEY_TIME;
        }
    }
    key_table_action(word);
}

namespace {

// A keyboard axis that returns to its centre once its keys have been let go long enough.
void keyboard_axis(axis_state_record& axis, int count, float key_time, float step, float release) {
    // Net presses move the axis by count × 1000 × step. With step 0.05, one press moves it 50
    // units, clamped to ±1000. Once no press has come within the release interval, the axis moves
    // back by step × 4000 a frame (200 at step 0.05) and stops at 0 without overshooting.
    if (count != 0) {
        axis.raw += static_cast<int32_t>(static_cast<float>(count) * KEYBOARD_AXIS_RANGE * step);
        axis.raw = std::clamp(axis.raw, -KEYBOARD_AXIS_RANGE, KEYBOARD_AXIS_RANGE);
    } else if (world_tables.sim_time - key_time >= release && axis.raw != 0) {
        int32_t back = static_cast<int32_t>(step * 4000.0f);
        axis.raw = axis.raw > 0 ? std::max(axis.raw - back, 0) : std::min(axis.raw + back, 0);
    }
}

// Does nothing when pio_mouse_poll reports no reading. With the mouse kind, the mouse is the
// stick. With every other kind, it is a pointer whose offset from the centre is measured and then
// re-centred, so each frame's reading is a fresh movement.
void mouse_step(float& stick_x, float& stick_y) {
    pio_state_block& s = pio_state;
    int kind = settings_block.joystick_kind;
    if (!pio_mouse_poll()) return;
    pio_pointer_record p{};
    pio_mouse_get_state(&p);
    if (kind == KIND_MOUSE) {
        // A left value of 2 centres the stick instead of shaping the reading.
        if (p.left == 2) {
            stick_x = stick_y = 0.0f;
            s.pointer_x_state.output = s.pointer_y_state.output = 0.0f;
            pio_mouse_centre();
        } else {
            s.pointer_x_state.raw = p.x;
            s.pointer_y_state.raw = p.y;
            axis_shape(settings_block.joystick_calibration[0], s.pointer_x_state);
            axis_shape(settings_block.joystick_calibration[1], s.pointer_y_state);
            stick_x = s.pointer_x_state.output;
            stick_y = s.pointer_y_state.output;
        }
        return;
    }
    // The latch posts one designation per press. That frame returns early, without a pointer
    // update or re-centring.
    if (p.left == 2 && !s.pointer_button_latch) {
        msg_post(MODULE_OS, OS_DESIGNATE, MSG_NOW, nullptr, 0);
        s.pointer_button_latch = 1;
        return;
    }
    if (p.left != 2) s.pointer_button_latch = 0;
    if (os_public.os_fate == OS_FATE_FLYING) {
        float cx = pio_pointer_centre_x, cy = pio_pointer_centre_y;
        float scale = p.right == 2 ? 0.25f : 1.0f;
        // x is scaled to ±1 across the span 0 to 2·cx, and y is inverted and halved. With cx =
        // 160, x = 240 gives 0.5. A right value of 2 divides both by four.
        pilot_control.pointer_dx = (static_cast<float>(p.x) - cx) / cx * scale;
        pilot_control.pointer_dy = (cy - static_cast<float>(p.y)) / (2.0f * cy) * scale;
    }
    pio_mouse_centre();
}

}  // namespace

// Call this before any pio_update. Game-port axes start at their calibrated centre. A positive
// initial throttle sets both the value and the nearest dry step below it, truncated. An initial
// throttle of zero or less means 1.0, the bottom of the dry range.
void pio_init() {
    pio_state_block& s = pio_state;
    std::memset(&s, 0, sizeof s);
    const auto& cal = settings_block.joystick_calibration;
    axis_state_record* game_axes[3] = {&s.stick_x_state, &s.stick_y_state, &s.rudder_state};
    for (int i = 0; i < 3; ++i) *game_axes[i] = {cal[i].minimum, cal[i].centre, cal[i].maximum, cal[i].centre, 0.0f};
    const throttle_calibration_record& t = settings_block.throttle_calibration;
    s.throttle_state = {t.reference, t.full, t.full, t.reference, 0.0f};

    s.kbd_throttle_steps = KEYBOARD_THROTTLE_STEPS;
    s.afterburner_steps = AFTERBURNER_STEPS;
    float initial = os_public.os_initial_throttle;
    if (initial <= 0.0f) {
        s.kbd_throttle_step = 0;
        s.throttle_value = 1.0f;
    } else {
        s.kbd_throttle_step = static_cast<int32_t>((initial - 1.0f) * KEYBOARD_THROTTLE_STEPS);
        s.throttle_value = initial;
        pilot_control.throttle = initial;
    }
    s.afterburner_step = 0;
    s.afterburner_on = 0;

    // Mouse set-up comes before the keyboard axes, and buffered keys are flushed, so nothing typed
    // earlier reaches the first frame.
    pio_mouse_init();
    keyboard_axis_state(s.kbd_x_state);
    keyboard_axis_state(s.kbd_y_state);
    keyboard_axis_state(s.kbd_rudder_state);
    s.x_key_time = s.y_key_time = s.rudder_key_time = NO_KEY_TIME;
    s.trigger_held = s.space_seen = 0;
    s.trigger_time = 0.0f;
    // Only the joystick kind maps buttons to words. For every other kind the table is all zero.
    if (settings_block.joystick_kind == KIND_JOYSTICK)
        pio_read_button_config();
    else
        for (auto& entry : s.joystick_button_table) entry = 0;
    s.last_key = 0;
    pio_flush_keys();
    s.pointer_button_latch = 0;
    pilot_control.stick_x = pilot_control.stick_y = pilot_control.rudder = 0.0f;
    pilot_control.pointer_dx = pilot_control.pointer_dy = 0.0f;
    pilot_control.input_frozen = 0;
}

// Runs once a frame in this order: clear the per-frame counts, read the game port, drain all
// pending words, advance the keyboard axes, apply the mouse, publish to pilot_control while
// flying, then run the trigger countdown.
void pio_update() {
    pio_state_block& s = pio_state;
    const settings_block_record& set = settings_block;
    int kind = set.joystick_kind;

    if (kind == KIND_KEYBOARD) s.right_keys = s.left_keys = s.down_keys = s.up_keys = 0;
    if (!set.pedals_fitted) s.rudder_right_keys = s.rudder_left_keys = 0;
    // Lets the next repeated trigger key extend the firing time once more this frame.
    s.space_seen = 0;

    float stick_x = 0.0f, stick_y = 0.0f;
    int32_t pending = 0;
    if (game_port_kind(kind)) {
        // Only fitted axes are requested.
        int mask = AXIS_X | AXIS_Y | (set.pedals_fitted ? AXIS_RUDDER : 0) | (set.analog_throttle_fitted ? AXIS_THROTTLE : 0);
        const int status = pio_read_joystick_axes(GAME_PORT, mask, &s.stick_x_state.raw, &s.stick_y_state.raw,
                                                  &s.rudder_state.raw, &s.throttle_state.raw);
        // An axis that never answered has no stick behind it (an empty port times out on every
        // axis): it rests at its centre instead of reading as full deflection, and a missing
        // throttle stays where it was.
        const std::pair<axis_state_record*, int> stick_axes[] = {
            {&s.stick_x_state, AXIS_X}, {&s.stick_y_state, AXIS_Y}, {&s.rudder_state, AXIS_RUDDER}};
        // A set status bit marks an axis that gave no reading.
        for (const auto& [axis, bit] : stick_axes)
            if (status & bit) axis->raw = axis->centre;
        axis_shape(set.joystick_calibration[0], s.stick_x_state);
        axis_shape(set.joystick_calibration[1], s.stick_y_state);
        if (set.pedals_fitted) axis_shape(set.joystick_calibration[2], s.rudder_state);
        // A throttle that did not answer keeps the last throttle_value.
        if (set.analog_throttle_fitted && !(status & AXIS_THROTTLE)) {
            axis_map_throttle(set.throttle_calibration, s.throttle_state);
            s.throttle_value = s.throttle_state.output;
        }
        if (kind == KIND_JOYSTICK) {
            int value = pio_read_joystick_buttons();
            // A button value of 1 is taken every frame it is read, and any other positive value
            // only on the frame it first appears. The result is queued as a key word ahead of the
            // keyboard buffer.
            if (value == 1 || (value != s.last_button_value && value > 0)) pending = s.joystick_button_table[value];
            s.last_button_value = value;
        }
    }

    // The keyboard buffer is drained completely, so the counts cover every press made this frame.
    for (;;) {
        int32_t word;
        if (pending != 0) {
            word = pending;
            pending = 0;
        } else if (pio_key_waiting()) {
            word = pio_read_key_word();
        } else {
            break;
        }
        pio_handle_key(word);
    }

    // The step is the longer of frame_dt and the typematic interval. The release interval exceeds
    // both the repeat gap and the typematic delay, so a held key never starts the return. With a
    // rate of 20 and a delay of 0.25, release = max(0.05 × 2.05, 0.2625) = 0.2625 s at compression
    // 1. It is multiplied by the compression because sim_time advances faster.
    float r = set.typematic_rate;
    float step = set.frame_dt;
    if (r > 0.0f && 1.0f / r > step) step = 1.0f / r;
    float release = r > 0.0f ? 1.0f / r : 0.01f;
    release = std::max(release, set.frame_dt) * 2.05f;
    release = std::max(release, 1.05f * set.typematic_delay) * static_cast<float>(world_tables.time_compression);

    if (kind == KIND_KEYBOARD) {
        keyboard_axis(s.kbd_x_state, s.right_keys - s.left_keys, s.x_key_time, step, release);
        axis_shape(set.joystick_calibration[0], s.kbd_x_state);
        // Pitch keys only move and clamp the axis. Unlike roll and rudder, pitch stays where the
        // keys leave it.
        s.kbd_y_state.raw += static_cast<int32_t>(static_cast<float>(s.down_keys - s.up_keys) * KEYBOARD_AXIS_RANGE * step);
        s.kbd_y_state.raw = std::clamp(s.kbd_y_state.raw, -KEYBOARD_AXIS_RANGE, KEYBOARD_AXIS_RANGE);
        axis_shape(set.joystick_calibration[1], s.kbd_y_state);
        stick_x = s.kbd_x_state.output;
        stick_y = s.kbd_y_state.output;
    } else if (kind == KIND_MOUSE) {
        stick_x = s.pointer_x_state.output;
        stick_y = s.pointer_y_state.output;
    } else {
        stick_x = s.stick_x_state.output;
        stick_y = s.stick_y_state.output;
    }
    float rudder = s.rudder_state.output;
    if (!set.pedals_fitted) {
        keyboard_axis(s.kbd_rudder_state, s.rudder_right_keys - s.rudder_left_keys, s.rudder_key_time, step, release);
        axis_shape(set.joystick_calibration[2], s.kbd_rudder_state);
        rudder = s.kbd_rudder_state.output;
    }

    // In mouse kind, a fresh mouse reading replaces the pointer outputs taken above.
    mouse_step(stick_x, stick_y);

    if (os_public.os_fate == OS_FATE_FLYING) {
        pilot_control.throttle = s.throttle_value;
        pilot_control.stick_x = stick_x;
        pilot_control.stick_y = stick_y;
        // The rudder is handed over with its sign reversed.
        pilot_control.rudder = -rudder;
    }

    if (s.trigger_held) {
        s.trigger_time -= world_tables.sim_dt;
        if (s.trigger_time < 0.0f) {
            s.trigger_held = 0;
            msg_post(MODULE_AO, AO_GUN_SOUND_OFF, MSG_NOW, nullptr, 0);
        } else if (os_public.os_fate == OS_FATE_FLYING) {
            msg_post(MODULE_OS, OS_GUN_FIRE, MSG_NOW, nullptr, 0);
        }
    }
}

// Only the stop code is handled, and the payload is ignored.
void pio_handle_message(uint32_t code, const void*) {
    if (code == PIO_MSG_STOP_INPUT) freeze_input();
}

// The two blocks are written raw, in the same order and sizes that pio_restore reads.
void pio_save() {
    save_write_section("PIO", PIO_SECTION, {{&pilot_control, sizeof pilot_control}, {&pio_state, sizeof pio_state}});
}

namespace {

// The game port and the mouse deliver 16-bit counts: anything wider would overflow the axis
// arithmetic that takes differences of these values.
constexpr int32_t AXIS_VALUE_LIMIT = 65535;
// More presses of one key than a frame's key buffer could hold.
constexpr int32_t KEY_COUNT_LIMIT = 1000;

// The limit applies to every integer field, and the shaped output must be a finite number.
bool axis_in_range(const axis_state_record& a) {
    for (int32_t v : {a.min, a.centre, a.max, a.raw})
        if (v < -AXIS_VALUE_LIMIT || v > AXIS_VALUE_LIMIT) return false;
    return std::isfinite(a.output);
}

bool keyboard_axis_in_range(const axis_state_record& a) {
    return axis_in_range(a) && a.raw >= -KEYBOARD_AXIS_RANGE && a.raw <= KEYBOARD_AXIS_RANGE;
}

// The throttle steps divide and bound the throttle, the key counts scale the keyboard axes and
// the controls go straight into the flight: out of range or non-finite is a damaged save.
bool restored_blocks_in_range() {
    // The stick, rudder and pointer values only have to be finite numbers. The throttle, which
    // runs from 1 to 3 in use, is checked against 0 to 3.
    const pilot_control_record& c = pilot_control;
    for (float v : {c.stick_x, c.stick_y, c.rudder, c.pointer_dx, c.pointer_dy})
        if (!std::isfinite(v)) return false;
    if (!(c.throttle >= 0.0f && c.throttle <= 3.0f)) return false;

    const pio_state_block& s = pio_state;
    // The step counts are divisors in update_keyboard_throttle, so a count of 0 would divide by
    // zero.
    if (s.kbd_throttle_steps < 1 || s.kbd_throttle_steps > KEYBOARD_THROTTLE_STEPS || s.afterburner_steps < 1 ||
        s.afterburner_steps > AFTERBURNER_STEPS)
        return false;
    if (s.kbd_throttle_step < 0 || s.kbd_throttle_step > s.kbd_throttle_steps || s.afterburner_step < 0 ||
        s.afterburner_step > s.afterburner_steps)
        return false;
    if (!(s.throttle_value >= 0.0f && s.throttle_value <= 3.0f)) return false;
    for (const axis_state_record* a : {&s.stick_x_state, &s.stick_y_state, &s.rudder_state, &s.throttle_state,
                                       &s.pointer_x_state, &s.pointer_y_state})
        if (!axis_in_range(*a)) return false;
    for (const axis_state_record* a : {&s.kbd_x_state, &s.kbd_y_state, &s.kbd_rudder_state})
        if (!keyboard_axis_in_range(*a)) return false;
    for (int32_t n : {s.right_keys, s.left_keys, s.down_keys, s.up_keys, s.rudder_right_keys, s.rudder_left_keys})
        if (n < 0 || n > KEY_COUNT_LIMIT) return false;
    for (float t : {s.x_key_time, s.y_key_time, s.rudder_key_time, s.trigger_time})
        if (!std::isfinite(t)) return false;
    return true;
}

}  // namespace

// With no PIO section, both blocks keep their pio_init values. A section that reads in is already
// copied into the globals before the check, and a value out of range ends the program through
// save_damaged.
void pio_restore() {
    if (!save_read_section("PIO", PIO_SECTION, {{&pilot_control, sizeof pilot_control}, {&pio_state, sizeof pio_state}}))
        return;
    if (!restored_blocks_in_range()) save_damaged("PIO");
}
