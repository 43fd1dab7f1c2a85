// The preferences page (controls, display, enemies, detail) and the sound page (switches and volumes).
#include "control_center/preferences.h"

#include "control_center/cc_navigation.h"
#include "control_center/pages.h"
#include "frame/settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The boxes of page 10 in the order the page holds them.
enum prefs_box : size_t {
    // The values index cc_pages.preference_boxes. Two runs of four boxes start at BOX_KEYBOARD and
    // at BOX_PIXELS. The box callback's default branch depends on the pixel boxes coming last.
    BOX_SPARE, BOX_WEATHER, BOX_KEYBOARD, BOX_MOUSE, BOX_JOYSTICK, BOX_FLCS, BOX_PEDALS, BOX_THROTTLE, BOX_PIXELS,
};
// The box at BOX_KEYBOARD + k stands for joystick_kind k. Choosing one of them unticks the other
// three.
constexpr int CONTROL_BOXES = 4;     // Keyboard, Mouse, Joystick, F16 FLCS: joystick_kind 0 to 3
constexpr int PIXEL_BOXES = 4;
// prefs_sync_page keeps a joystick_kind of 4 and resets anything above it to 0. With 4, none of
// the four control boxes is ticked.
constexpr uint8_t KIND_FCS_WCS = 4;  // has no box of its own and is kept

// The three steppers: the value each changes and its limits.
struct stepper_row {
    // Returns the address of the settings field on each call. low and high are both allowed
    // values.
    int32_t* (*value)();
    int32_t low, high;
};
// Row r matches preference_values[r]. It also matches the stepper pair at preference_steppers[2r]
// (down) and [2r+1] (up).
const std::array<stepper_row, 3> STEPPERS = {{
    {[] { return &settings_block.enemy_count_limit; }, 0, 3},
    {[] { return &settings_block.detail_level; }, 0, 3},
    {[] { return &settings_block.draw_range_setting; }, 1, 4},
}};

gui_button_record* box(size_t i) { return cc_pages.preference_boxes[i]; }

void set_box(size_t i, bool on) { cc_set_box(box(i), on ? 1 : 0); }

// A settings byte that only 0 and 1 may hold.
uint8_t& switch_byte(uint8_t& byte) {
    // The byte is repaired in place (7 becomes 0) and returned, so callers can copy it straight
    // into a box's toggle.
    if (byte != 1) byte = 0;
    return byte;
}

// Pedals and throttle may be fitted only with kind 2 or 3 (Joystick, F16 FLCS).
bool pedals_allowed() { return settings_block.joystick_kind == 2 || settings_block.joystick_kind == 3; }

// Only keyboard or mouse (kind 0 or 1) also changes the pedal and throttle boxes. In that case the
// whole page is redrawn, not just the status panel.
void choose_control(int kind) {
    settings_block.joystick_kind = static_cast<uint8_t>(kind);
    for (int k = 0; k < CONTROL_BOXES; ++k) set_box(BOX_KEYBOARD + static_cast<size_t>(k), k == kind);
    if (kind <= 1) {
        // Pedals and a throttle come only with a stick.
        settings_block.pedals_fitted = 0;
        settings_block.analog_throttle_fitted = 0;
        set_box(BOX_PEDALS, false);
        set_box(BOX_THROTTLE, false);
    }
    cc_update_status_panel();
    if (kind <= 1) cc_redraw_page();
}

void flip_device(uint8_t& byte, size_t i) {
    // Turning off always works. Turning on works only with a stick, so with a keyboard or mouse a
    // click on an unticked box leaves the byte at 0.
    byte = byte == 1 ? 0 : (pedals_allowed() ? 1 : 0);
    set_box(i, byte == 1);
    cc_update_status_panel();
}

// draw repaints the label at once. The sync functions pass false and leave drawing to the page. A
// missing label is skipped.
void show_stepper_value(size_t row, bool draw) {
    gui_text_label_record* label = cc_pages.preference_values[row];
    if (label == nullptr) return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", *STEPPERS[row].value());
    gui_set_label_text(label, text);
    if (draw) gui_draw_label(label);
}

void volume_from_knob(gui_slider_record* s, int x, int32_t& volume) {
    // The knob is clamped to the track and the volume truncated to 0..10. With track_x 100 and
    // length 200, x 250 gives value 0.75 and volume 7. A zero-length track gives 0.
    const int position = std::clamp(x, s->track_x, s->track_x + s->track_length);
    s->knob_x = position;
    s->value = s->track_length > 0 ? static_cast<double>(position - s->track_x) / s->track_length : 0.0;
    volume = static_cast<int32_t>(s->value * 10.0);
}

}  // namespace

// Values out of range are repaired before they are shown. A draw range of 0 becomes 1, and a
// panel_setting of 4 or more becomes 0. Toggles are set directly, without drawing.
void prefs_sync_page() {
    settings_block_record& s = settings_block;
    if (s.joystick_kind > KIND_FCS_WCS) s.joystick_kind = 0;
    for (int k = 0; k < CONTROL_BOXES; ++k) box(BOX_KEYBOARD + static_cast<size_t>(k))->toggle = k == s.joystick_kind ? 1 : 0;
    box(BOX_PEDALS)->toggle = switch_byte(s.pedals_fitted);
    box(BOX_THROTTLE)->toggle = switch_byte(s.analog_throttle_fitted);
    box(BOX_SPARE)->toggle = switch_byte(s.prefs_switch);
    box(BOX_WEATHER)->toggle = switch_byte(s.weather);
    for (size_t row = 0; row < STEPPERS.size(); ++row) {
        int32_t& v = *STEPPERS[row].value();
        if (v < STEPPERS[row].low || v > STEPPERS[row].high) v = STEPPERS[row].low;
        show_stepper_value(row, false);
    }
    if (s.panel_setting >= PIXEL_BOXES) s.panel_setting = 0;
    for (int k = 0; k < PIXEL_BOXES; ++k) box(BOX_PIXELS + static_cast<size_t>(k))->toggle = k == s.panel_setting ? 1 : 0;
}

void prefs_sync_sound_switches() {
    cc_pages.sound_switches[0]->toggle = switch_byte(settings_block.engine_sound);
    cc_pages.sound_switches[1]->toggle = switch_byte(settings_block.voice_warnings);
}

void preferences_refresh_steppers() {
    for (size_t row = 0; row < STEPPERS.size(); ++row) show_stepper_value(row, false);
}

// Only the first stepper's label is refreshed here. Each slider is placed at volume / 10, so a
// volume of 5 puts its knob halfway.
void cc_refresh_settings_values() {
    show_stepper_value(0, false);
    const std::array<int32_t, 3> volumes = {settings_block.master_volume, settings_block.tone_volume,
                                            settings_block.cue_volume};
    for (size_t i = 0; i < volumes.size(); ++i) {
        gui_slider_record* s = cc_pages.sound_sliders[i];
        if (s == nullptr) continue;
        gui_set_slider_fraction(s, volumes[i] / 10.0);
        s->value = volumes[i] / 10.0;
    }
}

void preferences_box_callback(gui_button_record* b, int event) {
    // Acts on a toggle's release only. The box's meaning comes from its position in
    // preference_boxes, and a button not in that list is ignored.
    if (!cc_toggle_released(b, event)) return;
    const auto it = std::find(cc_pages.preference_boxes.begin(), cc_pages.preference_boxes.end(), b);
    if (it == cc_pages.preference_boxes.end()) return;
    const auto i = static_cast<size_t>(it - cc_pages.preference_boxes.begin());
    settings_block_record& s = settings_block;
    switch (i) {
    case BOX_SPARE:
        s.prefs_switch = s.prefs_switch == 1 ? 0 : 1;
        set_box(i, s.prefs_switch == 1);
        break;
    case BOX_WEATHER:
        s.weather = s.weather == 1 ? 0 : 1;
        set_box(i, s.weather == 1);
        cc_update_status_panel();
        break;
    case BOX_KEYBOARD: case BOX_MOUSE: case BOX_JOYSTICK: case BOX_FLCS:
        choose_control(static_cast<int>(i - BOX_KEYBOARD));
        break;
    case BOX_PEDALS: flip_device(s.pedals_fitted, i); break;
    case BOX_THROTTLE: flip_device(s.analog_throttle_fitted, i); break;
    default:
        // The pixel boxes are numbered from BOX_PIXELS, so index BOX_PIXELS + 2 sets panel_setting
        // 2.
        s.panel_setting = static_cast<uint8_t>(i - BOX_PIXELS);
        for (int k = 0; k < PIXEL_BOXES; ++k) set_box(BOX_PIXELS + static_cast<size_t>(k), k == s.panel_setting);
        cc_update_status_panel();
        break;
    }
}

void preferences_stepper_callback(gui_button_record* b, int event) {
    if (!cc_button_released(b, event)) return;
    const auto it = std::find(cc_pages.preference_steppers.begin(), cc_pages.preference_steppers.end(), b);
    if (it == cc_pages.preference_steppers.end()) return;
    const auto i = static_cast<size_t>(it - cc_pages.preference_steppers.begin());
    // An even index steps down and an odd one steps up, so index 5 raises row 2. At a limit the
    // clamp leaves the value unchanged, but the label is still redrawn.
    const size_t row = i / 2;
    int32_t& v = *STEPPERS[row].value();
    v = std::clamp(v + (i % 2 == 0 ? -1 : 1), STEPPERS[row].low, STEPPERS[row].high);
    show_stepper_value(row, true);
    cc_update_status_panel();
}

void preferences_cancel_callback(gui_button_record* b, int event) {
    if (!cc_button_released(b, event)) return;
    // Restores the backup's bytes over the settings starting at joystick_kind. The field order
    // from there on must match what the backup holds. Every page is then resynced from the
    // restored values.
    std::memcpy(&settings_block.joystick_kind, cc_preferences_backup.data(), cc_preferences_backup.size());
    prefs_sync_page();
    // The sound page's switches and volumes are in the same area.
    prefs_sync_sound_switches();
    cc_refresh_settings_values();
    cc_update_status_panel();
    cc_redraw_page();
}

void sound_switch_callback(gui_button_record* b, int event) {
    if (!cc_toggle_released(b, event)) return;
    // Any button other than the first switch is taken as the voice warnings switch.
    uint8_t& byte = b == cc_pages.sound_switches[0] ? settings_block.engine_sound : settings_block.voice_warnings;
    byte = byte == 1 ? 0 : 1;
    cc_set_box(b, byte);
}

void sound_master_slider_callback(gui_slider_record* s, int x) { volume_from_knob(s, x, settings_block.master_volume); }
void sound_tone_slider_callback(gui_slider_record* s, int x) { volume_from_knob(s, x, settings_block.tone_volume); }
void sound_cue_slider_callback(gui_slider_record* s, int x) { volume_from_knob(s, x, settings_block.cue_volume); }
