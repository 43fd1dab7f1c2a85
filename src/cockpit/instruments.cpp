// The instruments and lamps: pictures and their backgrounds taken from the decoded panels, the
// lamps, the digit readouts and the message window, each drawn only when its value changed.
#include "cockpit/instruments.h"

#include "cockpit/mfd.h"
#include "cockpit/rwr_display.h"
#include "frame/error.h"
#include "frame/font.h"
#include "frame/memstack.h"
#include "frame/image.h"
#include "frame/screen.h"
#include "frame/sprite.h"
#include "view/overlay.h"
#include "view/panels.h"
#include "view/view.h"
#include "view/vo.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Row half widths of the two attitude balls' circles, of radius 30 and 22, built by
// load_cockpit_instruments.
std::array<int32_t, ADI_LARGE_ROWS> adi_large_half_widths{};
std::array<int32_t, ADI_SMALL_ROWS> adi_small_half_widths{};
// How far up the shared elements are drawn: 0 in the cockpit view, INSTRUMENT_VIEW_SHIFT in the
// instrument view. draw_instruments sets it before drawing, and draw_mfd_view_lamps sets it to 0.
int32_t instrument_y_offset = 0;
bmp_record instrument_white10{}, instrument_white8{};
bmp_record rwr_symbol_picture{};
glyph_strip_font rwr_symbol_font{};
instrument_memory instrument_last{};
std::array<instrument_background, RECT_COUNT> instrument_rects{};
// Sprite slots of pictures drawn whole. They are -1 until loaded and again after
// free_cockpit_instruments.
int32_t aoa_tape_slot = -1, vvi_tape_slot = -1, adi_yellow_slot = -1, adi_blue_slot = -1;

namespace {

constexpr int WHITE10_W = 7, WHITE10_H = 10;
constexpr int RWR_GLYPH_WIDTH = 16;
constexpr int MESSAGE_MAX_CHARS = 19;

// Indexes LAMP_PLACES and g_lamps, so the enum's order must match LAMP_PLACES row for row.
enum lamp_id : int {
    LAMP_MFD_VIEW, LAMP_GEAR, LAMP_VIDEO, LAMP_MASTER, LAMP_STALL, LAMP_FIRE, LAMP_IFF, LAMP_AG, LAMP_AA,
    LAMP_LEFT_SOI, LAMP_RIGHT_SOI, LAMP_AUTO, LAMP_TACAN, LAMP_ECM, LAMP_LAUNCH, LAMP_RWR_SOI, LAMP_BRAKES,
    LAMP_COUNT
};

// flag is the cockpit redraw flag the lamp raises when drawn, or -1 for none, which set_flag
// ignores.
struct lamp_place {
    const char* file;
    int32_t x, y;
    int flag;
    bool lower = false;   // on the lower panel: drawn where it stands, never moved up
};

// Where each lamp sits in view 0 and the redraw flag its element sets.
constexpr lamp_place LAMP_PLACES[LAMP_COUNT] = {
    {"hd:cockpit\\mfdf_on.bmp", 40, 404, 47}, {"hd:cockpit\\gear.bmp", 7, 320, 43, true},
    {"hd:cockpit\\video.bmp", 589, 298, -1, true},  {"hd:cockpit\\master.bmp", 43, 255, 5},
    {"hd:cockpit\\stall.bmp", 1, 308, 7},     {"hd:cockpit\\fire.bmp", 20, 289, 6},
    {"hd:cockpit\\iff.bmp", 296, 243, 12},    {"hd:cockpit\\ag.bmp", 385, 243, 14},
    {"hd:cockpit\\aa.bmp", 355, 243, 13},     {"hd:cockpit\\mfd_soi.bmp", 29, 465, 8},
    {"hd:cockpit\\mfd_soi.bmp", 444, 465, 10}, {"hd:cockpit\\auto.bmp", 587, 277, 30},
    {"hd:cockpit\\tacan.bmp", 604, 293, 31},  {"hd:cockpit\\ecm.bmp", 619, 308, 32},
    {"hd:cockpit\\launch.bmp", 69, 291, -1},  {"hd:cockpit\\rwr_soi.bmp", 88, 268, -1},
    {"hd:cockpit\\brakes.bmp", 571, 261, 29},
};

struct rect_place {
    int32_t x, y, width, height;
};
// Indexed by instrument_rect, so the rows follow that enum's order. Each row is x, y, width,
// height in view 0.
constexpr rect_place RECT_PLACES[RECT_COUNT] = {
    {591, 378, 40, 40}, {4, 414, 47, 13},   {4, 442, 47, 13},    {268, 368, 29, 11}, {347, 368, 29, 11},
    {393, 388, 40, 40}, {417, 457, 25, 14}, {279, 383, 84, 84},  {439, 248, 124, 30}, {513, 305, 65, 17},
    {234, 402, 60, 60}, {345, 402, 60, 60}, {111, 243, 82, 82},
};

// A slot of -1 marks a lamp that is not loaded; show_lamp skips it.
std::array<instrument_picture, LAMP_COUNT> g_lamps{};

// Any flag outside 0 to REDRAW_FLAG_COUNT - 1, such as a lamp's -1, is dropped.
void set_flag(int flag) {
    if (flag >= 0 && flag < REDRAW_FLAG_COUNT) cockpit_redraw_flags[static_cast<size_t>(flag)] = 1;
}

// Any earlier picture in the record is freed before reading. A failed read, or one with no pixels,
// raises a file-not-found error naming the file.
void read_strip(const char* name, bmp_record* record) {
    bmp_free(record);
    if (bmp_read(name, record) == 0 || record->pixels == nullptr) raise_quo_error("Could not read the picture", name, ERR_FILE_NOT_FOUND);
}

// The two SOI lamps share one file, so the second finds the first one's slot here and reuses it
// instead of loading the picture again.
int load_picture_once(const char* file) {
    for (int i = 0; i < LAMP_COUNT; ++i)
        if (g_lamps[static_cast<size_t>(i)].slot >= 0 && std::strcmp(LAMP_PLACES[i].file, file) == 0)
            return g_lamps[static_cast<size_t>(i)].slot;
    return sprite_load_slot(file);
}

// The background is grabbed from whichever panel is on screen when this runs, so the load order
// against view_decode_panel decides what a dark lamp shows.
void load_lamp(lamp_id id) {
    instrument_picture& p = g_lamps[id];
    const lamp_place& place = LAMP_PLACES[id];
    if (p.background != nullptr) p.background = static_cast<uint8_t*>(mfree(p.background));
    p.slot = load_picture_once(place.file);
    p.x = place.x;
    p.y = place.y;
    p.background = sprite_alloc(p.slot);
    sprite_grab(p.x, p.y, p.background, p.slot);
}

// Saves the on-screen panel under the rectangle into a fresh buffer, freeing any earlier copy
// first.
void grab_rect(instrument_rect id) {
    instrument_background& r = instrument_rects[id];
    const rect_place& place = RECT_PLACES[id];
    if (r.pixels != nullptr) r.pixels = static_cast<uint8_t*>(mfree(r.pixels));
    r = {place.x, place.y, place.width, place.height, nullptr};
    r.pixels = static_cast<uint8_t*>(cmalloc(static_cast<size_t>(place.width) * place.height));
    screen_grab(r.x, r.y, r.pixels, 0, 0, r.width, r.height, r.width, -1);
}

// A lamp lit (its picture) or dark (the panel under it); the shared ones move up in the
// instrument view.
void show_lamp(lamp_id id, bool lit) {
    const instrument_picture& p = g_lamps[id];
    if (p.slot < 0) return;
    // Lower-panel lamps stay where view 0 puts them. Every other lamp is drawn instrument_y_offset
    // higher, so it follows the instrument view's shift.
    const int y = LAMP_PLACES[id].lower ? p.y : p.y - instrument_y_offset;
    if (lit) sprite_draw(p.x, y, p.slot);
    else if (p.background != nullptr) sprite_draw_buffer(p.x, y, p.slot, p.background);
}

// A freshly decoded panel has painted over every element, so each element draws whatever its
// memory holds.
bool redraw_all() { return panel_redrawn_flag != 0; }

// Any non-zero value lights the lamp, but last keeps the raw value, so a change from 1 to 2 also
// redraws it.
void draw_lamp(lamp_id id, uint8_t value, uint8_t& last) {
    if (!redraw_all() && value == last) return;
    last = value;
    show_lamp(id, value != 0);
    set_flag(LAMP_PLACES[id].flag);
}

// Mode 1 lights AA, 2 lights AG and 0 darkens both. A mode above 2 leaves both lamps as they stand
// but still records the mode and raises both flags.
void draw_master_mode(uint8_t mode) {
    if (!redraw_all() && mode == instrument_last.master_mode) return;
    instrument_last.master_mode = mode;
    if (mode <= 2) {
        show_lamp(LAMP_AA, mode == 1);
        show_lamp(LAMP_AG, mode == 2);
    }
    set_flag(LAMP_PLACES[LAMP_AA].flag);
    set_flag(LAMP_PLACES[LAMP_AG].flag);
}

// The four values are compared as one array, so a change in any of them redraws all four.
void draw_system_lamps(const instrument_record& r) {
    const std::array<uint8_t, 4> now{r.brake_lamp, r.autopilot_on, r.tacan_on, r.ecm_on};
    if (!redraw_all() && now == instrument_last.system) return;
    instrument_last.system = now;
    constexpr lamp_id ids[4] = {LAMP_BRAKES, LAMP_AUTO, LAMP_TACAN, LAMP_ECM};
    // Every dark lamp is painted before any lit one, so where these pictures overlap, a dark
    // background never covers a lit picture.
    for (int i = 0; i < 4; ++i)
        if (now[static_cast<size_t>(i)] == 0) show_lamp(ids[i], false);
    for (int i = 0; i < 4; ++i)
        if (now[static_cast<size_t>(i)] != 0) show_lamp(ids[i], true);
    for (lamp_id id : ids) set_flag(LAMP_PLACES[id].flag);
}

// Each digit is drawn by itself, spacing pixels after the previous one, with the strip's width as
// its row pitch. With no strip loaded, nothing is drawn.
void draw_strip_digits(const bmp_record& strip, int glyph_w, int glyph_h, int count, const int32_t* digits, int x, int y,
                       int spacing) {
    if (strip.pixels == nullptr) return;
    const int pitch = bmp_width(&strip);
    for (int i = 0; i < count; ++i) draw_digits(1, digits + i, x + i * spacing, y, strip.pixels, glyph_w, glyph_h, pitch, -1);
}

// A readout of `count` white10 cells, every digit shown: redrawn on a change.
void draw_readout(int32_t value, int32_t& last, int count, int max_value, instrument_rect rect, int x, int y, int flag,
                  bool shared) {
    // last keeps the unclamped value, while the shown value is clamped. For example, 123456 in 5
    // cells shows 99999 and -3 shows zeros. count must not exceed the 5 cells of digits.
    if (!redraw_all() && value == last) return;
    last = value;
    // A shared readout moves up as a whole: both the restored background and the digits.
    const int offset = shared ? instrument_y_offset : 0;
    restore_instrument_rect(rect, offset);
    int32_t digits[5];
    split_digits(std::clamp(value, 0, max_value), count, digits);
    draw_strip_digits(instrument_white10, WHITE10_W, WHITE10_H, count, digits, x, y - offset, WHITE10_W);
    set_flag(flag);
}

// Columns of the distance and bearing readouts, which share row 368.
constexpr int STEER_X[2] = {268, 348}, STEER_Y = 368;

void draw_steering(int which, int32_t value, const instrument_record& r) {
    // Drawing either readout sets the other's memory to -1, so the other draws on its next call
    // even if its value is unchanged.
    int32_t& last = which == 0 ? instrument_last.steer_dist : instrument_last.steer_bearing;
    int32_t& other = which == 0 ? instrument_last.steer_bearing : instrument_last.steer_dist;
    if (!redraw_all() && value == last) return;
    restore_instrument_rect(which == 0 ? RECT_STEER_DIST : RECT_STEER_BEARING, 0);
    // With the HSI off, both readouts are blanked together, both flags are raised, and last is
    // left as it was.
    if (r.hsi_on == 0) {
        const int32_t blanks[3] = {DIGIT_GLYPH_BLANK, DIGIT_GLYPH_BLANK, DIGIT_GLYPH_BLANK};
        for (int x : STEER_X) draw_strip_digits(instrument_white10, WHITE10_W, WHITE10_H, 3, blanks, x, STEER_Y, 10);
        set_flag(38);
        set_flag(39);
        return;
    }
    int32_t digits[3];
    split_digits(std::clamp(value, 0, 999), 3, digits);
    blank_leading_digits(2, digits);
    draw_strip_digits(instrument_white10, WHITE10_W, WHITE10_H, 3, digits, STEER_X[which], STEER_Y, 10);
    last = value;
    other = -1;
    set_flag(which == 0 ? 38 : 39);
}

// Redraws on the record's changed flag, not on a comparison. Each line is copied and cut to 19
// characters, so it is terminated even where the record's line is not.
void draw_message_window(const instrument_record& r) {
    if (!redraw_all() && r.message_window_changed == 0) return;
    restore_instrument_rect(RECT_MESSAGE, instrument_y_offset);
    char lines[MESSAGE_LINES][MESSAGE_MAX_CHARS + 1];
    text_item items[MESSAGE_LINES];
    for (int i = 0; i < MESSAGE_LINES; ++i) {
        const char* line = r.message_window[i];
        const size_t n = strnlen(line, MESSAGE_MAX_CHARS);
        std::memcpy(lines[i], line, n);
        lines[i][n] = '\0';
        // The lines are chained into one list, 8 pixels apart, starting at the message rectangle's
        // corner and moved up with the view.
        items[i] = {439, 248 + 8 * i - instrument_y_offset, lines[i], i + 1 < MESSAGE_LINES ? &items[i + 1] : nullptr};
    }
    text_list_draw(items, mfd_font_small);
    set_flag(15);
}

// Elements seen in both views. Each one applies instrument_y_offset itself.
void draw_shared(const instrument_record& r) {
    draw_lamp(LAMP_MASTER, r.master_caution, instrument_last.master_caution);
    draw_readout(r.fuel_flow, instrument_last.fuel_flow, 5, 99999, RECT_FUEL_FLOW, 528, 309, 17, true);
    draw_altimeter();
    draw_system_lamps(r);
    draw_lamp(LAMP_IFF, r.iff_foe_lamp, instrument_last.iff);
    draw_master_mode(r.master_mode_lamp);
    draw_airspeed_gauge();
    draw_adi();
    rwr_display_draw();
    draw_lamp(LAMP_LEFT_SOI, r.soi_left_mfd, instrument_last.left_soi);
    draw_lamp(LAMP_RIGHT_SOI, r.soi_right_mfd, instrument_last.right_soi);
    draw_message_window(r);
    draw_lamp(LAMP_FIRE, r.engine_out_lamp, instrument_last.fire);
    draw_lamp(LAMP_STALL, r.stall_lamp, instrument_last.stall);
}

// Lower-panel elements, seen only in the instrument view. draw_instruments calls this before
// draw_shared.
void draw_lower(const instrument_record& r) {
    draw_lamp(LAMP_GEAR, r.gear_down, instrument_last.gear);
    draw_fuel_gauge();
    draw_readout(r.afterburner_stage, instrument_last.stage, 1, 9, RECT_STAGE, 416, 457, 42, false);
    draw_readout(r.chaff_count, instrument_last.chaff, 5, 99999, RECT_CHAFF, 10, 416, 44, false);
    draw_readout(r.flare_count, instrument_last.flares, 5, 99999, RECT_FLARES, 10, 444, 45, false);
    draw_steering(0, r.hsi_range, r);
    // The bearing reads NaN and infinities as 0 and is truncated and held to -1 to 999 while still
    // a float, so the int cast always gets a value in range.
    draw_steering(1, static_cast<int32_t>(std::clamp(std::trunc(instrument_reading(r.hsi_bearing)), -1.0f, 999.0f)), r);
    draw_rpm_gauge();
    draw_hsi();
    draw_large_adi();
    draw_aoa_tape();
    draw_vvi_tape();
}

}  // namespace

// y_offset moves the saved rectangle up the screen. A rectangle that was never grabbed has no
// pixels and is skipped.
void restore_instrument_rect(instrument_rect rect, int y_offset) {
    const instrument_background& r = instrument_rects[rect];
    if (r.pixels != nullptr) screen_blit(r.x, r.y - y_offset, r.pixels, 0, 0, r.width, r.height, r.width, -1);
}

float instrument_reading(float value) { return std::isfinite(value) ? value : 0.0f; }

void instruments_reset_memory() {
    // Zeroing first leaves the lamps, the system array and mfd_view_side at 0 before the readouts
    // get their starting values.
    instrument_last = {};
    instrument_last.fuel = instrument_last.fuel_aux = -1;
    instrument_last.fuel_flow = instrument_last.altitude = 60001;
    instrument_last.chaff = instrument_last.flares = 31;
    instrument_last.steer_dist = 751;
    instrument_last.steer_bearing = 361;
    instrument_last.rpm = 101;
    instrument_last.stage = 7;
    instrument_last.aoa = 33.0f;
    instrument_last.vvi = 99001;
    instrument_last.hsi_heading = instrument_last.hsi_bearing = 361.0f;
    instrument_last.small_pitch = instrument_last.large_pitch = 91.0f;
    instrument_last.small_roll = instrument_last.large_roll = 181.0f;
    instrument_last.airspeed = 0;
}

void load_cockpit_instruments() {
    // Example: row 10 of the large ball gives trunc(sqrt(900 - 400)) = 22. Row 30 gives 30, and
    // rows 0 and 60 give 0.
    for (int i = 0; i < ADI_LARGE_ROWS; ++i)
        adi_large_half_widths[static_cast<size_t>(i)] = static_cast<int32_t>(std::trunc(std::sqrt(900.0 - (i - 30) * (i - 30))));
    for (int i = 0; i < ADI_SMALL_ROWS; ++i)
        adi_small_half_widths[static_cast<size_t>(i)] = static_cast<int32_t>(std::trunc(std::sqrt(484.0 - (i - 22) * (i - 22))));
    read_strip("hd:cockpit\\white10.bmp", &instrument_white10);
    read_strip("hd:cockpit\\white8.bmp", &instrument_white8);
    read_strip("hd:cockpit\\gr8rwr.bmp", &rwr_symbol_picture);
    // The RWR symbols are RWR_GLYPH_WIDTH-wide cells in one strip, with the picture's width as the
    // pitch.
    rwr_symbol_font = {RWR_GLYPH_WIDTH, bmp_height(&rwr_symbol_picture), bmp_width(&rwr_symbol_picture), 0,
                       rwr_symbol_picture.pixels};
    // Clearing the slots first means load_picture_once finds no match from an earlier load.
    for (auto& lamp : g_lamps) lamp.slot = -1;

    // Order matters: each lamp and rectangle grabs from the panel decoded just before it. Panel 3
    // serves the MFD view lamp, panel 2 the lower panel, and panel 0 the main panel.
    view_decode_panel(3);
    load_lamp(LAMP_MFD_VIEW);

    view_decode_panel(2);
    load_lamp(LAMP_GEAR);
    load_lamp(LAMP_VIDEO);
    for (instrument_rect r : {RECT_FUEL_GAUGE, RECT_CHAFF, RECT_FLARES, RECT_STEER_DIST, RECT_STEER_BEARING, RECT_RPM,
                              RECT_STAGE, RECT_HSI})
        grab_rect(r);

    view_decode_panel(0);
    for (lamp_id id : {LAMP_MASTER, LAMP_STALL, LAMP_FIRE, LAMP_IFF, LAMP_AG, LAMP_AA, LAMP_LEFT_SOI, LAMP_RIGHT_SOI})
        load_lamp(id);
    for (instrument_rect r : {RECT_MESSAGE, RECT_FUEL_FLOW, RECT_AIRSPEED, RECT_ALTIMETER}) grab_rect(r);
    for (lamp_id id : {LAMP_AUTO, LAMP_TACAN, LAMP_ECM, LAMP_LAUNCH}) load_lamp(id);
    grab_rect(RECT_RWR);
    load_lamp(LAMP_RWR_SOI);
    aoa_tape_slot = sprite_load_slot("hd:cockpit\\aoa_ind.bmp");
    vvi_tape_slot = sprite_load_slot("hd:cockpit\\vvi.bmp");
    load_lamp(LAMP_BRAKES);
    adi_yellow_slot = sprite_load_slot("hd:cockpit\\adiyelow.bmp");
    adi_blue_slot = sprite_load_slot("hd:cockpit\\adiblue.bmp");
    instruments_reset_memory();
}

// The slots go back to -1, so show_lamp and load_picture_once treat every lamp as unloaded until
// the next load.
void free_cockpit_instruments() {
    for (instrument_picture& p : g_lamps) {
        if (p.background != nullptr) p.background = static_cast<uint8_t*>(mfree(p.background));
        p.slot = -1;
    }
    for (instrument_background& r : instrument_rects)
        if (r.pixels != nullptr) r.pixels = static_cast<uint8_t*>(mfree(r.pixels));
    for (bmp_record* strip : {&instrument_white10, &instrument_white8, &rwr_symbol_picture}) bmp_free(strip);
    rwr_symbol_font = {};
    aoa_tape_slot = vvi_tape_slot = adi_yellow_slot = adi_blue_slot = -1;
}

// Only the cockpit and instrument views draw. Other views leave the memory as it was.
void draw_instruments() {
    const instrument_record* r = display_pointer_table.instrument;
    if (r == nullptr || r->instruments_on == 0) return;
    if (vo_view_mode == VIEW_COCKPIT) {
        instrument_y_offset = 0;
        draw_shared(*r);
    } else if (vo_view_mode == VIEW_INSTRUMENT) {
        instrument_y_offset = INSTRUMENT_VIEW_SHIFT;
        draw_lower(*r);
        draw_shared(*r);
    }
}

void draw_mfd_view_lamps() {
    const instrument_record* r = display_pointer_table.instrument;
    if (r == nullptr) return;
    // A non-zero vo_mfd_side is taken as the left display, and that side's SOI lights the one MFD
    // view lamp.
    const uint8_t side = vo_mfd_side != 0 ? 1 : 0;
    const uint8_t soi = side != 0 ? r->soi_left_mfd : r->soi_right_mfd;
    const uint8_t last_soi = side != 0 ? instrument_last.left_soi : instrument_last.right_soi;
    if (!redraw_all() && side == instrument_last.mfd_view_side && soi == last_soi) return;
    instrument_y_offset = 0;
    show_lamp(LAMP_MFD_VIEW, soi != 0);
    instrument_last.mfd_view_side = side;
    // This writes the same SOI memory that draw_lamp compares, so the cockpit's SOI lamps see this
    // update too.
    instrument_last.left_soi = r->soi_left_mfd;
    instrument_last.right_soi = r->soi_right_mfd;
    set_flag(LAMP_PLACES[LAMP_MFD_VIEW].flag);
}
