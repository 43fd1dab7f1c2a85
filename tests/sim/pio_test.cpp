// Pilot input: the key table's commands with their Shift and NumLock variants, the keyboard
// throttle and stick, the autopilot key's resets, the trigger, the freeze, the mouse as stick and
// as sensor slew, the joystick buttons' repeat, axis shaping and throttle mapping, and the
// joystick button file.
#include "frame/memstack.h"
#include "frame/settings.h"
#include "pilot_input_state.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "recorder.h"
#include "sim/bkp.h"
#include "sim/joystick.h"
#include "sim/msg.h"
#include "sim/os_public.h"
#include "sim/pio.h"
#include "sim/save.h"
#include "support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace {

// Each test starts with a new sandbox, recorded modules, an empty queue and the settings from
// pilot_input_state_reset. pio_init comes last because it reads those settings and the ownship's
// start throttle.
struct pio_fixture : sandbox_test {
    void SetUp() override {
        sandbox_test::SetUp();
        install_recorders(true);
        msg_queue_init();
        pilot_input_state_reset();
        pilot_control = {};
        pio_init();
    }
    void TearDown() override {
        // The devices as a player leaves them: nothing held, the pointer at rest.
        plat_internal::mouse_script_button(1, false);
        plat_internal::mouse_script_button(2, false);
        plat_internal::mouse_script_move(320, 240);
        // All four joystick buttons are released too, so a later test does not start with a button
        // down.
        for (int n = 1; n <= 4; ++n) plat_internal::joystick_script_button(n, false);
        te_module_table_reset();
        sandbox_test::TearDown();
    }
    // Starts the module afresh for another control device.
    void use_device(int kind, bool pedals = false) {
        settings_block.joystick_kind = static_cast<uint8_t>(kind);
        settings_block.pedals_fitted = pedals ? 1 : 0;
        // Device kind and pedals are read by pio_init, so it runs again. Clearing the recorded
        // calls keeps anything init posts out of the test's counts.
        pio_init();
        module_calls().clear();
    }
    // pointer reads the platform's pointer position, which pio moves when it recentres the mouse.
    // The buttons are read and dropped.
    static std::pair<int, int> pointer() {
        int x = 0, y = 0, buttons = 0;
        plat_mouse_state(&x, &y, &buttons);
        return {x, y};
    }
    // The commands one module was sent, in order.
    static std::vector<uint32_t> codes_to(int module) {
        std::vector<uint32_t> out;
        for (const auto& c : module_calls())
            if (c.what == "message" && c.module == module) out.push_back(c.code);
        return out;
    }
    // Types a key into the keyboard buffer, as the player would.
    void type(const char* name, int modifiers = 0) {
        plat_key_press(plat_key_by_name(name), modifiers);
        plat_key_release(plat_key_by_name(name));
    }

    // key handles one key word and dispatches at the current sim_time, so messages posted for now
    // are delivered. It returns the message calls minus the executive's key echo that every key
    // posts, leaving only the command.
    std::vector<module_call> key(int32_t word) {
        module_calls().clear();
        pio_handle_key(word);
        msg_dispatch(world_tables.sim_time);
        std::vector<module_call> calls;
        for (const auto& c : module_calls())
            if (c.what == "message" && !(c.module == MODULE_TE && c.code == TE_MSG_KEY)) calls.push_back(c);
        return calls;
    }
    // Each frame updates pio, dispatches at the frame's time, and only then advances sim_time by
    // sim_dt, 0.02 s. Frame n therefore runs at time 0.02 n.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            pio_update();
            msg_dispatch(world_tables.sim_time);
            world_tables.sim_time += world_tables.sim_dt;
        }
    }
};

// A key word paired with the module and command code it must post.
struct key_case {
    int32_t word;
    int module;
    uint32_t code;
};

}  // namespace

// Each word must post exactly one command besides its echo. Shifted and unshifted letters share a
// scan code but differ in the low byte. Keypad keys appear in their grey 0xE0 form, NumLock digit
// form and bare scan code form. Each word is therefore its own entry.
TEST_F(pio_fixture, EveryKeyOfTheTablePostsItsCommand) {
    const key_case cases[] = {
        {0xE02F, MODULE_OS, 1},   {0xE00D, MODULE_OS, 9},   {0x7E00, MODULE_VO, 83},  {0x7800, MODULE_OS, 202},
        {0x53E0, MODULE_VO, 27},  {0x532E, MODULE_OS, 10},  {0x5300, MODULE_OS, 10},  {0x52E0, MODULE_VO, 26},
        {0x5230, MODULE_OS, 11},  {0x5200, MODULE_OS, 11},  {0x51E0, MODULE_VO, 25},  {0x50E0, MODULE_VO, 23},
        {0x4FE0, MODULE_VO, 29},  {0x4DE0, MODULE_VO, 20},  {0x4BE0, MODULE_VO, 21},  {0x49E0, MODULE_VO, 24},
        {0x4939, MODULE_OS, 8},   {0x4900, MODULE_OS, 7},   {0x48E0, MODULE_VO, 22},  {0x47E0, MODULE_VO, 28},
        {0x4737, MODULE_OS, 6},   {0x4700, MODULE_OS, 5},   {0x3B00, MODULE_VO, 10},  {0x3C00, MODULE_VO, 11},
        {0x3D00, MODULE_VO, 12},  {0x3E00, MODULE_VO, 13},  {0x3F00, MODULE_VO, 14},  {0x4000, MODULE_VO, 15},
        {0x4100, MODULE_VO, 16},  {0x4200, MODULE_VO, 17},  {0x4300, MODULE_VO, 18},  {0x4400, MODULE_VO, 19},
        {0x372A, MODULE_OS, 3},   {0x3500, MODULE_VO, 110}, {0x326D, MODULE_VO, 100}, {0x324D, MODULE_VO, 101},
        {0x316E, MODULE_BKP, 3},  {0x314E, MODULE_BKP, 4},  {0x3062, MODULE_OS, 21},  {0x3042, MODULE_OS, 210},
        {0x3000, MODULE_OS, 211}, {0x2F76, MODULE_OS, 151}, {0x2F56, MODULE_OS, 152}, {0x2F00, MODULE_OS, 150},
        {0x2E63, MODULE_OS, 11},  {0x2D00, MODULE_OS, 33},  {0x2C7A, MODULE_OS, 31},  {0x2C5A, MODULE_OS, 32},
        {0x2C00, MODULE_VO, 23},  {0x297E, MODULE_OS, 84},  {0x2960, MODULE_OS, 74},  {0x2827, MODULE_OS, 82},
        {0x2822, MODULE_OS, 83},  {0x273B, MODULE_OS, 80},  {0x273A, MODULE_OS, 81},  {0x2700, MODULE_OS, 220},
        {0x266C, MODULE_OS, 52},  {0x256B, MODULE_AC, 3},   {0x254B, MODULE_AC, 4},   {0x246A, MODULE_OS, 30},
        {0x2368, MODULE_OS, 70},  {0x2348, MODULE_OS, 72},  {0x2300, MODULE_OS, 73},  {0x2267, MODULE_OS, 20},
        {0x2166, MODULE_OS, 10},  {0x2100, MODULE_VO, 20},  {0x2064, MODULE_OS, 87},  {0x2044, MODULE_OS, 86},
        {0x2000, MODULE_OS, 85},  {0x1F73, MODULE_AO, 100}, {0x1F53, MODULE_AO, 100}, {0x1E61, MODULE_OS, 51},
        {0x1E00, MODULE_VO, 21},  {0x1C0D, MODULE_OS, 9},   {0x1B7D, MODULE_OS, 46},  {0x1B5D, MODULE_OS, 45},
        {0x1A7B, MODULE_OS, 44},  {0x1A5B, MODULE_OS, 43},  {0x1970, MODULE_OS, 41},  {0x1950, MODULE_OS, 42},
        {0x186F, MODULE_OS, 64},  {0x184F, MODULE_OS, 65},  {0x1769, MODULE_OS, 53},  {0x1675, MODULE_OS, 71},
        {0x1655, MODULE_OS, 160}, {0x1600, MODULE_OS, 201}, {0x1579, MODULE_OS, 56},  {0x1559, MODULE_OS, 57},
        {0x1500, MODULE_OS, 58},  {0x1474, MODULE_OS, 50},  {0x1454, MODULE_OS, 203}, {0x1372, MODULE_OS, 40},
        {0x1200, MODULE_OS, 22},  {0x1177, MODULE_OS, 54},  {0x1157, MODULE_OS, 55},  {0x1100, MODULE_VO, 22},
        {0x1071, MODULE_BKP, 1},  {0x1051, MODULE_BKP, 2},  {0x0938, MODULE_OS, 88},  {0x092A, MODULE_OS, 89},
        {0x0837, MODULE_VO, 81},  {0x0826, MODULE_VO, 82},  {0x075E, MODULE_OS, 63},  {0x0736, MODULE_OS, 62},
        {0x0635, MODULE_OS, 60},  {0x0625, MODULE_OS, 61},  {0x0534, MODULE_OS, 7},   {0x0524, MODULE_OS, 8},
        {0x0433, MODULE_OS, 5},   {0x0423, MODULE_OS, 6},   {0x0340, MODULE_OS, 4},   {0x0332, MODULE_OS, 3},
        {0x0231, MODULE_OS, 1},   {0x0221, MODULE_OS, 2},   {0x0B30, MODULE_OS, 24},  {0x0A39, MODULE_OS, 23},
    };
    for (const auto& c : cases) {
        auto calls = key(c.word);
        ASSERT_EQ(calls.size(), 1u) << std::hex << c.word;
        EXPECT_EQ(calls[0].module, c.module) << std::hex << c.word;
        EXPECT_EQ(calls[0].code, c.code) << std::hex << c.word;
    }
    // Keys outside the table, and inside its range but not in it, post only the key itself.
    for (int32_t word : {0x0000, 0x011A, 0xE030, 0x1E41, 0x5678}) EXPECT_TRUE(key(word).empty()) << word;
}

// The executive's echo is the first message delivered, carrying the full key word as payload, and
// pio_state.last_key keeps the same word.
TEST_F(pio_fixture, EveryKeyPostsItselfToTheExecutive) {
    module_calls().clear();
    pio_handle_key(0x2267);
    msg_dispatch(0.0f);
    ASSERT_GE(module_calls().size(), 1u);
    EXPECT_EQ(module_calls()[0].module, MODULE_TE);
    EXPECT_EQ(module_calls()[0].code, TE_MSG_KEY);
    EXPECT_EQ(module_calls()[0].payload, 0x2267);
    EXPECT_EQ(pio_state.last_key, 0x2267);
}

// Esc and g come in the same frame. The expected list holds Esc's echo, SKP 9 and VO 10, then the
// pause in the second dispatch. It has no echo or command for g, so once Esc freezes input the
// keys after it are swallowed.
TEST_F(pio_fixture, EscFreezesAndSwallowsTheKeysAfterIt) {
    module_calls().clear();
    pio_handle_key(0x011B);
    pio_handle_key(0x2267);
    msg_dispatch(0.0f);
    EXPECT_EQ(pilot_control.input_frozen, 1);
    msg_dispatch(0.0f);   // the pause request comes with the next frame
    std::vector<std::pair<int, uint32_t>> got;
    for (const auto& c : module_calls()) got.push_back({c.module, c.code});
    std::vector<std::pair<int, uint32_t>> want = {
        {MODULE_TE, TE_MSG_KEY}, {MODULE_SKP, 9}, {MODULE_VO, 10}, {MODULE_TE, TE_MSG_PAUSE}};
    EXPECT_EQ(got, want);
}

// After this dispatch, the one message still queued is the pause request.
TEST_F(pio_fixture, StopInputMessageFreezesAsEscDoes) {
    module_calls().clear();
    pio_handle_message(PIO_MSG_STOP_INPUT, nullptr);
    msg_dispatch(0.0f);
    EXPECT_EQ(pilot_control.input_frozen, 1);
    EXPECT_EQ(msg_count_current(), 1);   // the pause request, moved up for the next frame
}

// The expected values fit a lever with idle at 1.0 and 2.0 at the top of keyboard steps of 0.04,
// with afterburner steps of 0.2 above that. 1.5 is step 12.5, held at 12. Backslash goes into
// afterburner and climbs: 2.2, then 2.4. Minus steps down, and "|" drops back to 2.0 and stays
// there. Below 2.0, minus gives 1.96, and neither keypad plus nor "=" goes past 2.0.
TEST_F(pio_fixture, KeyboardThrottleSteps) {
    EXPECT_EQ(pio_state.kbd_throttle_step, 12);   // the airborne start's 1.5
    const struct {
        int32_t word;
        float throttle;
    } steps[] = {{0x2B5C, 2.2f}, {0x2B5C, 2.4f}, {0x0C2D, 2.2f}, {0x2B7C, 2.0f}, {0x2B7C, 2.0f}, {0x0C2D, 1.96f},
                 {0x4E2B, 2.0f}, {0x0D3D, 2.0f}};
    for (auto s : steps) {
        pio_handle_key(s.word);
        EXPECT_NEAR(pio_state.throttle_value, s.throttle, 1e-5f) << std::hex << s.word;
    }
    // With an analogue throttle fitted, backslash leaves the lever at 2.0.
    settings_block.analog_throttle_fitted = 1;
    pio_handle_key(0x2B5C);
    EXPECT_NEAR(pio_state.throttle_value, 2.0f, 1e-5f);
}

// An initial throttle of 0 gives step 0 and a lever of 1.0, idle.
TEST_F(pio_fixture, GroundStartThrottleIsIdle) {
    os_public.os_initial_throttle = 0.0f;
    pio_init();
    EXPECT_EQ(pio_state.kbd_throttle_step, 0);
    EXPECT_FLOAT_EQ(pio_state.throttle_value, 1.0f);
}

// A start on final trims the lever between the keyboard's steps: the controls start at that
// lever, and the keys step from the step below it.
TEST_F(pio_fixture, ATrimmedStartThrottleIsWhereTheKeysStart) {
    // 1.2491 lies between step 6 (1.24) and step 7 (1.28). The step index rounds down while the
    // lever keeps the exact value.
    os_public.os_initial_throttle = 1.2491f;
    pio_init();
    EXPECT_EQ(pio_state.kbd_throttle_step, 6);
    EXPECT_FLOAT_EQ(pio_state.throttle_value, 1.2491f);
    EXPECT_FLOAT_EQ(pilot_control.throttle, 1.2491f);
    pio_update();
    EXPECT_FLOAT_EQ(pilot_control.throttle, 1.2491f) << "held until a key moves it";
    for (int32_t word : {0x3D00, 0x3B00, 0x1E61, 0x2267, 0x4C35}) {   // F3, F1, a, g, keypad 5
        pio_handle_key(word);
        EXPECT_FLOAT_EQ(pio_state.throttle_value, 1.2491f) << std::hex << word << ": not a throttle key";
    }
    // Counting from step 6, keypad minus gives step 5 (1.20) and two keypad plus presses give step
    // 7 (1.28). The first throttle key therefore drops the trim.
    pio_handle_key(0x4A2D);   // keypad minus
    EXPECT_NEAR(pio_state.throttle_value, 1.20f, 1e-5f);
    pio_handle_key(0x4E2B);   // keypad plus
    pio_handle_key(0x4E2B);
    EXPECT_NEAR(pio_state.throttle_value, 1.28f, 1e-5f);
}

// At a typematic rate of 15, one key press moves the roll axis trunc(1000 / 15) = 66, and the
// stick output is raw over 1000.
TEST_F(pio_fixture, KeyboardStickMovesAndReturns) {
    type("KP6");   // keypad right
    frames(1);
    EXPECT_EQ(pio_state.kbd_x_state.raw, 66);
    EXPECT_NEAR(pilot_control.stick_x, 66.0f / 1000.0f, 1e-6f);
    // About 0.525 s after the key the axis falls back by trunc(4000 x step time) a frame.
    frames(25);
    EXPECT_EQ(pio_state.kbd_x_state.raw, 66);
    // 4000 × 0.02 = 80 exceeds 66, so a single frame of return takes the raw value straight to 0.
    frames(2);
    EXPECT_EQ(pio_state.kbd_x_state.raw, 0);
    // The pitch axis stays where the keys put it.
    type("KP2");
    type("KP2");
    // 40 frames, 0.8 s, with no fall back show that the pitch axis does not return by itself.
    frames(40);
    EXPECT_EQ(pio_state.kbd_y_state.raw, 133);   // two presses in one frame: trunc(2000 x 1/15)
    // Keypad 2 pushes stick_y positive.
    EXPECT_GT(pilot_control.stick_y, 0.0f);
    type("KP5");   // keypad 5 centres
    frames(1);
    EXPECT_EQ(pio_state.kbd_y_state.raw, 0);
}

// The space key word starts the trigger. Each frame inside the 0.5 s repeat delay posts fire (OS
// 12), and then one AO 81 ends it. The loop steps 0.02 s, as frames() does.
TEST_F(pio_fixture, TriggerFiresForTheRepeatDelay) {
    module_calls().clear();
    pio_handle_key(0x3920);
    for (int i = 0; i < 30; ++i) {
        pio_update();
        msg_dispatch(world_tables.sim_time);
        world_tables.sim_time += 0.02f;
    }
    int fire = 0, off = 0;
    for (const auto& c : module_calls()) {
        if (c.module == MODULE_OS && c.code == 12) ++fire;
        if (c.module == MODULE_AO && c.code == 81) ++off;
    }
    EXPECT_EQ(fire, 24);   // 0.5 s of frames of 0.02 s, the last partial one included
    EXPECT_EQ(off, 1);
}

// With the ownship's fate OS_FATE_SURVIVED, two keypad-left presses, backslash and three frames
// leave stick_x and the throttle at the values read just before.
TEST_F(pio_fixture, AfterEjectionTheControlsKeepTheirValues) {
    type("KP6");
    frames(1);
    float x = pilot_control.stick_x;
    float throttle = pilot_control.throttle;
    os_public.os_fate = OS_FATE_SURVIVED;
    pio_handle_key(0x4B00);
    pio_handle_key(0x4B00);
    pio_handle_key(0x2B5C);
    frames(3);
    EXPECT_FLOAT_EQ(pilot_control.stick_x, x);
    EXPECT_FLOAT_EQ(pilot_control.throttle, throttle);
}

// Each case calibrates 0..1000 about 500. The dead zone is subtracted, not rescaled: 1000 at 10 %
// gives 1 - 0.1 = 0.9, 560 gives 0.12 - 0.1 = 0.02, and 550 lands on 0. Gain multiplies after
// that, so 551 gives (0.102 - 0.1) × 2 = 0.004. Curve 1 squares and curve 2 cubes the magnitude,
// keeping its sign: 250 gives -0.25 and -0.125. The result clamps to ±1, whether the raw value or
// the gain takes it past.
TEST(AxisShape, DeadZoneCurveGainAndEnds) {
    const struct {
        int32_t raw;
        int dead_zone, curve;
        float gain, out;
    } cases[] = {
        {1000, 10, 0, 1.0f, 0.9f}, {0, 10, 0, 1.0f, -0.9f},   {549, 10, 0, 1.0f, 0.0f},  {550, 10, 0, 1.0f, 0.0f},
        {560, 10, 0, 1.0f, 0.02f}, {551, 10, 0, 2.0f, 0.004f}, {250, 0, 1, 1.0f, -0.25f}, {750, 0, 1, 1.0f, 0.25f},
        {250, 0, 2, 1.0f, -0.125f}, {1000, 0, 0, 1.0f, 1.0f},  {1200, 0, 0, 1.0f, 1.0f},  {1000, 10, 0, 2.0f, 1.0f},
        {-50, 0, 0, 1.0f, -1.0f},
    };
    for (auto c : cases) {
        axis_calibration_record cal{0, 1000, 500, c.dead_zone, c.curve, c.gain};
        axis_state_record state{0, 500, 1000, c.raw, 0.0f};
        axis_shape(cal, state);
        EXPECT_NEAR(state.output, c.out, 1e-5f) << c.raw << " dz " << c.dead_zone << " curve " << c.curve;
    }
}

// Calibrations with no span on one or both sides of the centre, and a NaN gain, must still give a
// number within ±1. With no span at all, or with a NaN gain, the output is exactly 0.
TEST(AxisShape, DegenerateCalibrationGivesTheCentreNotNaN) {
    const axis_state_record states[] = {{500, 500, 500, 500, 0.0f}, {0, 0, 1000, 0, 0.0f}, {0, 1000, 1000, 1000, 0.0f},
                                        {0, 1000, 1000, 400, 0.0f}};
    for (auto s : states) {
        axis_calibration_record cal{s.min, s.max, s.centre, 10, 1, 1.0f};
        axis_shape(cal, s);
        EXPECT_FALSE(std::isnan(s.output));
        EXPECT_GE(s.output, -1.0f);
        EXPECT_LE(s.output, 1.0f);
    }
    axis_state_record s{500, 500, 500, 500, 0.0f};
    axis_shape({500, 500, 500, 0, 0, 1.0f}, s);
    EXPECT_FLOAT_EQ(s.output, 0.0f);
    axis_state_record nan_gain{0, 500, 1000, 900, 0.0f};
    axis_shape({0, 1000, 500, 0, 0, std::nanf("")}, nan_gain);
    EXPECT_FLOAT_EQ(nan_gain.output, 0.0f);
}

// With idle at 100, 2.0 at 600 and full at 900, 100..600 maps onto 1..2 and 600..900 onto 2..3. So
// 350 gives 1.5, 601 gives 2 + 1/300, and 950 clamps to 3. The rows running from 900 down to 100
// map the same way reversed: 650 gives 1.5 and 250 gives 2.5. Calibrations with spans of zero
// length give 1.0 at the tested points, not NaN.
TEST(AxisMapThrottle, DetentAndDirection) {
    const struct {
        throttle_calibration_record cal;
        int32_t raw;
        float out;
    } cases[] = {
        {{100, 100, 600, 900}, 100, 1.0f},   {{100, 100, 600, 900}, 350, 1.5f},  {{100, 100, 600, 900}, 600, 2.0f},
        {{100, 100, 600, 900}, 601, 2.0f + 1.0f / 300.0f}, {{100, 100, 600, 900}, 900, 3.0f},
        {{100, 100, 600, 900}, 950, 3.0f},   {{900, 900, 400, 100}, 900, 1.0f},  {{900, 900, 400, 100}, 650, 1.5f},
        {{900, 900, 400, 100}, 100, 3.0f},   {{900, 900, 400, 100}, 250, 2.5f},  {{500, 500, 500, 500}, 500, 1.0f},
        {{100, 600, 600, 900}, 600, 1.0f},   {{900, 400, 400, 100}, 400, 1.0f},
    };
    for (auto c : cases) {
        axis_state_record s{c.cal.reference, c.cal.full, c.cal.full, c.raw, 0.0f};
        axis_map_throttle(c.cal, s);
        EXPECT_NEAR(s.output, c.out, 1e-4f) << c.raw;
        EXPECT_FALSE(std::isnan(s.output));
    }
}

// Lines beginning with REM in either case, even run into other text, are skipped, and so are blank
// lines. Other lines give a hex key word and a button value, separated by spaces, tabs or "|",
// with any words after them ignored. A later line for the same value replaces an earlier one, and
// the last line needs no line end.
TEST_F(pio_fixture, ButtonFileReadsKeysByButtonValue) {
    write_file(dir.file("config.btn"),
               "REMX anything here\r\n\r\n3b00 1\r\n0010 2\r\n2267|4 trailing words\r\n\t1e61\t8\r\nrem last\r\n4400 4");
    pio_read_button_config();
    EXPECT_EQ(pio_state.joystick_button_table[1], 0x3B00);
    EXPECT_EQ(pio_state.joystick_button_table[2], 0);
    EXPECT_EQ(pio_state.joystick_button_table[4], 0x4400);   // a later line replaces an earlier one
    EXPECT_EQ(pio_state.joystick_button_table[8], 0x1E61);
}

TEST_F(pio_fixture, ButtonFileFaultsEndWithTheirLine) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"3b00\n", "Expecting scan code index on line 1 in config.btn\n"},
        {"3b00 16\n", "Invalid scan code index on line 1 in config.btn\n"},
        {"REM\n\nzz 1\n", "Expecting scan code on line 3 in config.btn\n"},
        {"3b00 0\n", "Invalid scan code index on line 1 in config.btn\n"},
        {"3b00 x\n", "Expecting scan code index on line 1 in config.btn\n"},
    };
    for (auto c : cases) {
        write_file(dir.file("config.btn"), c.text);
        try {
            pio_read_button_config();
            ADD_FAILURE() << c.text;
        } catch (const fatal_error& e) {
            EXPECT_EQ(e.message, c.message);
        }
    }
    // With the file removed, opening it fails with the PIO file-error message instead of a line
    // message.
    std::remove(dir.file("config.btn").c_str());
    try {
        pio_read_button_config();
        ADD_FAILURE() << "no file";
    } catch (const fatal_error& e) {
        EXPECT_EQ(e.message, "FILE IO ERROR [PIO]. Could not open joystick button config, config.btn");
    }
}

// The spaces after "1" are ignored. What follows the lost character is parsed as a line of its
// own, so this one long line sets two buttons.
TEST_F(pio_fixture, LongButtonFileLinesSpillIntoTheNextLine) {
    std::string long_line = "3b00 1" + std::string(112, ' ') + "X4400 2\n";   // 118 kept, X lost
    write_file(dir.file("config.btn"), long_line);
    pio_read_button_config();
    EXPECT_EQ(pio_state.joystick_button_table[1], 0x3B00);
    EXPECT_EQ(pio_state.joystick_button_table[2], 0x4400);
}

// The throttle goes into afterburner and keypad down is pressed, and one frame applies both.
// pio_init between save and restore resets the blocks, so equal bytes afterwards show that restore
// brings back all of pio_state and pilot_control.
TEST_F(pio_fixture, SaveAndRestoreKeepTheKeyboardAxesAndThrottle) {
    std::strcpy(settings_block.save_file_path, "save.sav");
    pio_handle_key(0x2B5C);
    pio_handle_key(0x5000);
    frames(1);
    pio_state_block state = pio_state;
    pilot_control_record control = pilot_control;
    save_file_begin();
    pio_save();
    save_file_commit();
    pio_init();
    pio_restore();
    EXPECT_EQ(std::memcmp(&state, &pio_state, sizeof state), 0);
    EXPECT_EQ(std::memcmp(&control, &pilot_control, sizeof control), 0);
}

// Each case saves blocks with one field broken, and pio_restore must refuse them with the
// damaged-save message. The cases set the limits. Control values must be finite, and the throttle
// may not be 4.0. Step counts may not be 0, and steps lie between 0 and their count. Keyboard raw
// values stay within ±1000, and key counts may be neither negative nor INT32_MAX. Key and trigger
// times must be finite.
TEST_F(pio_fixture, RestoredValuesOutOfRangeAreADamagedSave) {
    std::strcpy(settings_block.save_file_path, "save.sav");
    pio_handle_key(0x2B5C);
    pio_handle_key(0x5000);
    frames(1);
    const pio_state_block good_state = pio_state;
    const pilot_control_record good_control = pilot_control;
    constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
    constexpr float INFINITE = std::numeric_limits<float>::infinity();
    using C = pilot_control_record;
    using S = pio_state_block;
    const struct {
        const char* name;
        std::function<void(C&, S&)> corrupt;
    } cases[] = {
        {"throttle", [](C& c, S&) { c.throttle = NOT_A_NUMBER; }},
        {"throttle beyond afterburner", [](C& c, S&) { c.throttle = 4.0f; }},
        {"stick", [](C& c, S&) { c.stick_y = INFINITE; }},
        {"rudder", [](C& c, S&) { c.rudder = NOT_A_NUMBER; }},
        {"pointer", [](C& c, S&) { c.pointer_dx = -INFINITE; }},
        {"no throttle steps", [](C&, S& s) { s.kbd_throttle_steps = 0; }},
        {"afterburner steps", [](C&, S& s) { s.afterburner_steps = AFTERBURNER_STEPS + 1; }},
        {"throttle step", [](C&, S& s) { s.kbd_throttle_step = KEYBOARD_THROTTLE_STEPS + 1; }},
        {"afterburner step", [](C&, S& s) { s.afterburner_step = -1; }},
        {"throttle value", [](C&, S& s) { s.throttle_value = INFINITE; }},
        {"stick axis raw", [](C&, S& s) { s.stick_x_state.raw = INT32_MAX; }},
        {"throttle axis centre", [](C&, S& s) { s.throttle_state.centre = INT32_MIN; }},
        {"pointer axis output", [](C&, S& s) { s.pointer_y_state.output = NOT_A_NUMBER; }},
        {"keyboard axis raw", [](C&, S& s) { s.kbd_y_state.raw = 1001; }},
        {"keyboard rudder raw", [](C&, S& s) { s.kbd_rudder_state.raw = -1001; }},
        {"key count", [](C&, S& s) { s.right_keys = INT32_MAX; }},
        {"negative key count", [](C&, S& s) { s.rudder_left_keys = -1; }},
        {"key time", [](C&, S& s) { s.y_key_time = NOT_A_NUMBER; }},
        {"trigger time", [](C&, S& s) { s.trigger_time = INFINITE; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts again from the good blocks, so only its one field differs.
        pilot_control = good_control;
        pio_state = good_state;
        c.corrupt(pilot_control, pio_state);
        save_file_begin();
        pio_save();
        save_file_commit();
        pio_init();
        try {
            pio_restore();
            ADD_FAILURE() << "accepted";
        } catch (const fatal_error& e) {
            EXPECT_EQ(e.message, "FILE IO ERROR [PIO]. Mission restore file is damaged, save.sav");
        }
    }
    // The limits themselves restore unchanged.
    pilot_control = good_control;
    pio_state = good_state;
    // A step equal to its count, a raw value of -1000 and a throttle of 3.0 lie inside the limits
    // and must come back unchanged.
    pio_state.kbd_throttle_step = pio_state.kbd_throttle_steps;
    pio_state.afterburner_step = pio_state.afterburner_steps;
    pio_state.kbd_x_state.raw = -1000;
    pilot_control.throttle = 3.0f;
    const pio_state_block edge_state = pio_state;
    const pilot_control_record edge_control = pilot_control;
    save_file_begin();
    pio_save();
    save_file_commit();
    pio_init();
    pio_restore();
    EXPECT_EQ(std::memcmp(&edge_state, &pio_state, sizeof pio_state), 0);
    EXPECT_EQ(std::memcmp(&edge_control, &pilot_control, sizeof pilot_control), 0);
}

namespace {

// The device kinds are the values use_device stores in settings_block.joystick_kind. The button
// numbers are those mouse_script_button takes.
constexpr int KIND_KEYBOARD = 0, KIND_MOUSE = 1, KIND_JOYSTICK = 2;
constexpr int LEFT_BUTTON = 1, RIGHT_BUTTON = 2;

}  // namespace

TEST_F(pio_fixture, TheMouseAsTheStick) {
    // The pointer's place on its axes of 0..640 and 0..480 about (320, 240), shaped with the
    // stick's calibration: up the screen is the stick forward.
    const struct {
        // For (480, 120), 160 right of 320 over a half span of 320 gives 0.5, and 120 above 240
        // over 240 gives -0.5. A 10 % dead zone takes 32 and 24 off those offsets.
        const char* name;
        int x, y;
        int32_t dead_zone;
        float stick_x, stick_y;
    } cases[] = {
        {"at the centre", 320, 240, 0, 0.0f, 0.0f},
        {"right and up", 480, 120, 0, 0.5f, -0.5f},
        {"left and down", 80, 420, 0, -0.75f, 0.75f},
        {"at the last pixels", 639, 479, 0, 319.0f / 320.0f, 239.0f / 240.0f},
        {"right and up with a 10 % dead zone", 480, 120, 10, (160.0f - 32.0f) / 320.0f, -(120.0f - 24.0f) / 240.0f},
    };
    for (const auto& c : cases) {
        // Calibration entries 0 and 1 get the case's dead zone before use_device runs pio_init
        // again.
        settings_block.joystick_calibration[0].dead_zone_percent = c.dead_zone;
        settings_block.joystick_calibration[1].dead_zone_percent = c.dead_zone;
        use_device(KIND_MOUSE);
        plat_internal::mouse_script_move(c.x, c.y);
        type("KP6");   // the keyboard stick is not the stick now
        frames(1);
        EXPECT_NEAR(pilot_control.stick_x, c.stick_x, 1e-6f) << c.name;
        EXPECT_NEAR(pilot_control.stick_y, c.stick_y, 1e-6f) << c.name;
        EXPECT_EQ(pio_state.pointer_x_state.raw, c.x) << c.name;
        EXPECT_EQ(pio_state.pointer_y_state.raw, c.y) << c.name;
        EXPECT_EQ(pointer(), std::make_pair(c.x, c.y)) << c.name << ": the pointer stays where the hand put it";
    }
}

// The left button puts the pointer back at (320, 240), so the stick reads centre in that frame and
// stays there after release.
TEST_F(pio_fixture, TheLeftButtonCentresTheMouseStick) {
    use_device(KIND_MOUSE);
    plat_internal::mouse_script_move(480, 120);
    frames(1);
    ASSERT_NEAR(pilot_control.stick_x, 0.5f, 1e-6f);
    plat_internal::mouse_script_button(LEFT_BUTTON, true);
    frames(1);
    EXPECT_FLOAT_EQ(pilot_control.stick_x, 0.0f);
    EXPECT_FLOAT_EQ(pilot_control.stick_y, 0.0f);
    EXPECT_EQ(pointer(), std::make_pair(320, 240));
    plat_internal::mouse_script_button(LEFT_BUTTON, false);
    frames(1);
    EXPECT_FLOAT_EQ(pilot_control.stick_x, 0.0f);
    // The mouse is the stick, so its button designates nothing.
    EXPECT_TRUE(codes_to(MODULE_OS).empty());
}

// Pointer (400, 180) gives (400 - 320) / 320 = 0.25 across and (240 - 180) / 480 = 0.125 up. With
// the right button held these drop to a quarter: 0.0625 and 0.03125.
TEST_F(pio_fixture, TheMouseSlewsTheSensorsByItsMotionEachFrame) {
    // With any other device the pointer's offset from (320, 240) is the frame's motion: across
    // over 320, up over 480, a quarter of it while the right button is held; the pointer goes
    // back to the centre every frame. After an ejection the values keep what they were.
    const struct {
        const char* name;
        int kind;
        int x, y;
        bool right;
        uint8_t fate;
        float dx, dy;
    } cases[] = {
        {"right and up", KIND_KEYBOARD, 400, 180, false, OS_FATE_FLYING, 0.25f, 0.125f},
        {"left and down", KIND_KEYBOARD, 160, 420, false, OS_FATE_FLYING, -0.5f, -0.375f},
        {"with the right button", KIND_KEYBOARD, 400, 180, true, OS_FATE_FLYING, 0.0625f, 0.03125f},
        {"joystick flying", KIND_JOYSTICK, 400, 180, false, OS_FATE_FLYING, 0.25f, 0.125f},
        {"after an ejection", KIND_KEYBOARD, 400, 180, false, OS_FATE_SURVIVED, 9.0f, 9.0f},
    };
    // The joystick case is given an empty button file.
    write_file(dir.file("config.btn"), "");
    for (const auto& c : cases) {
        use_device(c.kind);
        os_public.os_fate = c.fate;
        // Seeding 9.0 lets a frame that leaves the fields alone show through.
        pilot_control.pointer_dx = pilot_control.pointer_dy = 9.0f;
        plat_internal::mouse_script_move(c.x, c.y);
        if (c.right) plat_internal::mouse_script_button(RIGHT_BUTTON, true);
        frames(1);
        EXPECT_FLOAT_EQ(pilot_control.pointer_dx, c.dx) << c.name;
        EXPECT_FLOAT_EQ(pilot_control.pointer_dy, c.dy) << c.name;
        EXPECT_EQ(pointer(), std::make_pair(320, 240)) << c.name;
        EXPECT_FLOAT_EQ(pilot_control.stick_x, 0.0f) << c.name;
        // No motion in the next frame: nothing to slew.
        frames(1);
        EXPECT_FLOAT_EQ(pilot_control.pointer_dx, c.fate == OS_FATE_FLYING ? 0.0f : 9.0f) << c.name;
        EXPECT_FLOAT_EQ(pilot_control.pointer_dy, c.fate == OS_FATE_FLYING ? 0.0f : 9.0f) << c.name;
        // The button is released and the fate restored, so the next case starts flying with no
        // button held.
        plat_internal::mouse_script_button(RIGHT_BUTTON, false);
        os_public.os_fate = OS_FATE_FLYING;
    }
}

// Designation, OS 74, is sent when the button goes down, not on every frame it stays down.
// pointer_button_latch ends equal to the last frame's button. The total of OS messages equals the
// designations, so nothing else reaches OS.
TEST_F(pio_fixture, TheLeftButtonDesignatesOncePerPress) {
    const uint32_t DESIGNATE = 74;
    const struct {
        const char* name;
        std::vector<bool> held;   // the left button in each frame
        size_t designations;
    } cases[] = {
        {"one press held four frames", {true, true, true, true}, 1},
        {"two presses", {true, false, true, false}, 2},
        {"pressed, let go, held again", {true, true, false, true, true}, 2},
        {"never pressed", {false, false}, 0},
    };
    for (const auto& c : cases) {
        use_device(KIND_KEYBOARD);
        for (bool down : c.held) {
            plat_internal::mouse_script_button(LEFT_BUTTON, down);
            frames(1);
        }
        std::vector<uint32_t> os = codes_to(MODULE_OS);
        EXPECT_EQ(static_cast<size_t>(std::count(os.begin(), os.end(), DESIGNATE)), c.designations) << c.name;
        EXPECT_EQ(os.size(), c.designations) << c.name;
        EXPECT_EQ(pio_state.pointer_button_latch, c.held.back() ? 1 : 0) << c.name;
        plat_internal::mouse_script_button(LEFT_BUTTON, false);
    }
}

TEST_F(pio_fixture, JoystickButtonsRepeatOnlyTheFirstButtonAlone) {
    // Button value 1 (button 1 alone) gives its key every frame it is held; any other value
    // gives its key once, when the buttons change to it.
    write_file(dir.file("config.btn"), "3b00 1\n3c00 3\n2368 4\n2267 5\n");
    constexpr int32_t F1 = 0x3B00, F2 = 0x3C00, H = 0x2368, G = 0x2267;
    const struct {
        const char* name;
        std::vector<int> values;   // the button value of each frame
        std::vector<int32_t> keys;
    } cases[] = {
        {"value 1 held", {1, 1, 1}, {F1, F1, F1}},
        {"value 5 held", {5, 5, 5}, {G}},
        {"value 5 pressed twice", {5, 0, 5}, {G, G}},
        {"from 5 to 4", {5, 4, 4}, {G, H}},
        {"from 1 to 3 and back", {1, 3, 3, 1}, {F1, F2, F1}},
        {"a value without a key", {2, 2, 6}, {}},
        {"nothing pressed", {0, 0}, {}},
    };
    for (const auto& c : cases) {
        use_device(KIND_JOYSTICK);
        for (int value : c.values) {
            // Bit n - 1 of the value holds button n down, so value 5 presses buttons 1 and 3.
            for (int n = 1; n <= 4; ++n) plat_internal::joystick_script_button(n, (value >> (n - 1)) & 1);
            frames(1);
        }
        std::vector<int32_t> keys;
        // The joystick's keys are read back from the executive's key messages, with the key word
        // as payload.
        for (const auto& call : module_calls())
            if (call.what == "message" && call.module == MODULE_TE && call.code == TE_MSG_KEY) keys.push_back(call.payload);
        EXPECT_EQ(keys, c.keys) << c.name;
        for (int n = 1; n <= 4; ++n) plat_internal::joystick_script_button(n, false);
    }
}

TEST_F(pio_fixture, KeypadSlashAndStarStepBackWithShiftOrNumLock) {
    // The key words are the same with and without Shift; the shift flags (0x23: either Shift or
    // NumLock) choose the step's direction when the key is handled.
    const bool num_lock_at_start = (plat_shift_flags() & 0x20) != 0;
    // NumLock toggles, so set_num_lock presses it only when its flag differs from the state
    // wanted. The state found at the start is put back after the cases.
    auto set_num_lock = [](bool on) {
        if (((plat_shift_flags() & 0x20) != 0) != on) {
            plat_key_press(plat_key_by_name("NUMLOCK"), 0);
            plat_key_release(plat_key_by_name("NUMLOCK"));
        }
    };
    const struct {
        const char* name;
        const char* key;
        const char* held;      // a modifier held while typing, or nullptr
        bool num_lock;
        uint32_t code;
    } cases[] = {
        {"keypad /", "KPSLASH", nullptr, false, 1},
        {"keypad / with Shift", "KPSLASH", "SHIFT", false, 2},
        {"keypad / with the right Shift", "KPSLASH", "RSHIFT", false, 2},
        {"keypad / with NumLock", "KPSLASH", nullptr, true, 2},
        {"keypad / with CapsLock", "KPSLASH", "CAPSLOCK", false, 1},
        {"keypad *", "KPSTAR", nullptr, false, 3},
        {"keypad * with Shift", "KPSTAR", "SHIFT", false, 4},
        {"keypad * with NumLock", "KPSTAR", nullptr, true, 4},
        {"keypad * with Shift and NumLock", "KPSTAR", "SHIFT", true, 4},
    };
    for (const auto& c : cases) {
        use_device(KIND_KEYBOARD);
        set_num_lock(c.num_lock);
        const int modifier = c.held != nullptr ? plat_key_by_name(c.held) : -1;
        // The modifier is pressed without a release, so it stays down through the typed key and
        // the frame. CapsLock is outside the 0x23 mask, so keypad / keeps its forward step.
        if (modifier >= 0) plat_key_press(modifier, 0);
        type(c.key);
        frames(1);
        if (modifier >= 0) plat_key_release(modifier);
        if (c.held != nullptr && std::strcmp(c.held, "CAPSLOCK") == 0) {
            plat_key_press(modifier, 0);   // CapsLock toggles: put it back off
            plat_key_release(modifier);
        }
        std::vector<uint32_t> expected = {c.code};
        EXPECT_EQ(codes_to(MODULE_OS), expected) << c.name;
    }
    set_num_lock(num_lock_at_start);
}

TEST_F(pio_fixture, TheAutopilotKeyCentresTheKeyboardAndMouseControls) {
    // The key posts the autopilot request, then centres what the keyboard and the mouse hold:
    // the stick with Keyboard or Mouse (and the pointer with Mouse), the rudder without pedals.
    const struct {
        const char* name;
        int kind;
        bool pedals;
        bool stick_centred, rudder_centred, pointer_centred;
    } cases[] = {
        {"keyboard", KIND_KEYBOARD, false, true, true, false},
        {"keyboard with pedals", KIND_KEYBOARD, true, true, false, false},
        {"mouse", KIND_MOUSE, false, true, true, true},
        {"joystick", KIND_JOYSTICK, false, false, true, false},
        {"joystick with pedals", KIND_JOYSTICK, true, false, false, false},
    };
    write_file(dir.file("config.btn"), "");
    for (const auto& c : cases) {
        use_device(c.kind, c.pedals);
        // Each value set here would show unchanged if the key skipped it. The pointer is moved off
        // centre, so only a recentre brings it back to (320, 240).
        pilot_control.stick_x = 0.3f;
        pilot_control.stick_y = -0.2f;
        pilot_control.rudder = 0.4f;
        pio_state.kbd_x_state.raw = 300;
        pio_state.kbd_y_state.raw = -200;
        pio_state.kbd_rudder_state.raw = 400;
        plat_internal::mouse_script_move(480, 120);
        // 0x1E61 is the autopilot key. Its only command must be OS 51 with any device.
        auto calls = key(0x1E61);
        ASSERT_EQ(calls.size(), 1u) << c.name;
        EXPECT_EQ(calls[0].module, MODULE_OS) << c.name;
        EXPECT_EQ(calls[0].code, 51u) << c.name;
        EXPECT_FLOAT_EQ(pilot_control.stick_x, c.stick_centred ? 0.0f : 0.3f) << c.name;
        EXPECT_FLOAT_EQ(pilot_control.stick_y, c.stick_centred ? 0.0f : -0.2f) << c.name;
        EXPECT_EQ(pio_state.kbd_x_state.raw, c.stick_centred ? 0 : 300) << c.name;
        EXPECT_EQ(pio_state.kbd_y_state.raw, c.stick_centred ? 0 : -200) << c.name;
        EXPECT_FLOAT_EQ(pilot_control.rudder, c.rudder_centred ? 0.0f : 0.4f) << c.name;
        EXPECT_EQ(pio_state.kbd_rudder_state.raw, c.rudder_centred ? 0 : 400) << c.name;
        EXPECT_EQ(pointer(), c.pointer_centred ? std::make_pair(320, 240) : std::make_pair(480, 120)) << c.name;
    }
}
