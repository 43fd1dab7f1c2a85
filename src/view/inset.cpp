// The target inset: camera 2's picture framed and pasted into camera 0's picture.
#include "view/inset.h"

#include "frame/error.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/screen.h"
#include "sim/te.h"
#include "view/rle_mask.h"
#include "view/view.h"
#include "view/vo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

// Filled by inset_open and emptied by inset_close; draw_symbol returns early while its pixels are
// null, so a frame drawn before opening shows no symbols.
sprite_record inset_symbol_sheet{};
// Compiled from the ring picture by inset_open; walk_mask reads its words as pairs, a command and
// then a count.
overlay_command_list inset_mask{};

namespace {

constexpr int PIXELS = INSET_SIDE * INSET_SIDE;
constexpr int LOWEST_ROW_COCKPIT = 160, LOWEST_ROW_HUD = 414;
// Holds the inset's 64 columns, plus one column more, inside camera 0's row.
constexpr int RIGHTMOST_COLUMN = CAMERA0_WIDTH - INSET_SIDE - 1;
constexpr float RING_RADIUS = 24.0f;
// The ring's centre in the inset picture. Candidate symbols sit on a circle of RING_RADIUS around
// it.
constexpr int RING_COLUMN = 36, RING_ROW = 32;
// The last top row at which the 7-row cursor still fits whole: 64 - 7 = 57.
constexpr int CURSOR_LAST_ROW = INSET_SIDE - INSET_SYMBOL_SIDE;
constexpr int BAR_COLUMN = 4, TICK_WIDTH = 4;
constexpr int TICK_ROWS[] = {16, 32, 48};
// The sheet must hold the five symbols side by side.
constexpr int SHEET_MIN_WIDTH = INSET_CURSOR_COLUMN + INSET_SYMBOL_SIDE;

// Float to int toward zero, held inside the int's range (NaN reads as 0).
int trunc_int(float v) {
    // Only NaN compares unequal to itself.
    if (!(v == v)) return 0;
    // 2147483520 is the largest float below 2^31, so anything larger would overflow the cast.
    if (v >= 2147483520.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return INT32_MIN;
    return static_cast<int>(v);
}

void paint(uint8_t* picture, int x, int y) {
    // Points off the 64 by 64 picture are dropped, so the box and the ticks may run past the
    // edges.
    if (x >= 0 && x < INSET_SIDE && y >= 0 && y < INSET_SIDE) picture[y * INSET_SIDE + x] = INSET_COLOUR;
}

// Symbols are placed where they fit whole; a place outside the picture would draw past it.
void draw_symbol(uint8_t* picture, int sheet_column, int x, int y) {
    if (inset_symbol_sheet.pixels == nullptr) return;
    x = std::clamp(x, 0, INSET_SIDE - INSET_SYMBOL_SIDE);
    y = std::clamp(y, 0, INSET_SIDE - INSET_SYMBOL_SIDE);
    // blit_rows_keyed takes its strides from these globals. They are saved and then restored so
    // other drawing keeps its own strides.
    const int32_t source_stride = screen_source_stride, dest_stride = screen_dest_stride;
    screen_source_stride = inset_symbol_sheet.width;
    screen_dest_stride = INSET_SIDE;
    blit_rows_keyed(picture + y * INSET_SIDE + x, inset_symbol_sheet.pixels + sheet_column, INSET_SYMBOL_SIDE,
                    INSET_SYMBOL_SIDE, 0);
    screen_source_stride = source_stride;
    screen_dest_stride = dest_stride;
}

void walk_mask(uint8_t* picture) {
    if (inset_mask.words == nullptr) return;
    int at = 0;
    for (int32_t i = 0; i + 1 < inset_mask.word_count && at < PIXELS; i += 2) {
        const uint16_t op = inset_mask.words[i], n = inset_mask.words[i + 1];
        if (op == OP_END) break;
        // Run and dword commands skip pixels, leaving camera 2's picture visible; a dword command
        // skips 4 pixels for each count.
        if (op == OP_3D_RUN) at += n;
        else if (op == OP_3D_DWORDS) at += 4 * n;
        else if (op == OP_PANEL_RUN) {
            // A panel run is painted in the inset colour and cut at the picture's end.
            const int end = std::min(at + static_cast<int>(n), PIXELS);
            std::memset(picture + at, INSET_COLOUR, static_cast<size_t>(std::max(end - at, 0)));
            at = end;
        }
    }
}

void range_bar(uint8_t* picture, float fraction) {
    // Example: a fraction of 0.5 gives n = 32. The bar fills column 4 from row 63 up to row 32,
    // and a tick marks row 32, its top.
    const int n = trunc_int(std::clamp(fraction, 0.0f, 1.0f) * INSET_SIDE);
    for (int k = 0; k < n; ++k) paint(picture, BAR_COLUMN, INSET_SIDE - 1 - k);
    if (n > 0)
        for (int c = 0; c < TICK_WIDTH; ++c) paint(picture, c, INSET_SIDE - n);
    for (int row : TICK_ROWS)
        for (int c = 0; c < TICK_WIDTH; ++c) paint(picture, c, row);
}

void box(uint8_t* picture, int cx, int cy) {
    // A 10 by 10 outline around the 7 by 7 symbol whose top left is (cx, cy), one pixel clear of
    // it.
    for (int c = cx - 1; c <= cx + 6; ++c) paint(picture, c, cy - 2), paint(picture, c, cy + 7);
    for (int r = cy - 2; r <= cy + 7; ++r) paint(picture, cx - 2, r), paint(picture, cx + 7, r);
}

// Draws a candidate's kind symbol on the ring at its bearing; where it went.
inset_place draw_candidate(uint8_t* picture, const target_view_candidate_entry& c) {
    // A bearing of 0 gives cx = 36 - 4 = 32 and cy = 8 - 4 = 4, the top of the ring. A bearing of
    // pi/2 gives (56, 28), the right side. The - 4 centres the 7-pixel symbol.
    const float angle = std::numbers::pi_v<float> / 2.0f - c.bearing;
    const int cx = trunc_int(std::cos(angle) * RING_RADIUS + RING_COLUMN + 0.5f) - 4;
    const int cy = trunc_int(-std::sin(angle) * RING_RADIUS + RING_ROW + 0.5f) - 4;
    // A kind the sheet has no symbol for shows nothing rather than another kind's symbol.
    if (c.iff_side < INSET_KINDS) draw_symbol(picture, inset_kind_column[c.iff_side], cx, cy);
    return {cx, cy};
}

}  // namespace

// inset_draw checks this only for -1; the returned rows go unused here.
int inset_window_top() {
    if (vo_view_mode == VIEW_COCKPIT) return 240;
    if (vo_view_mode == VIEW_HUD) return 0;
    return -1;
}

inset_place inset_position(float target_x, float target_y, int lowest_row) {
    // Maps screen coordinates from -1 to 1 onto 640 by 480 with y pointing up. For example, (0, 0)
    // gives (320, 240), then (288, 208) once centred, and 160 after the cockpit's limit.
    int x = trunc_int((target_x + 1.0f) * 320.0f);
    int y = trunc_int((1.0f - target_y) * 240.0f);
    // Clamping before subtracting half the side keeps INT32_MIN from overflowing.
    x = std::clamp(x, INT32_MIN + INSET_SIDE / 2, INT32_MAX) - INSET_SIDE / 2;
    y = std::clamp(y, INT32_MIN + INSET_SIDE / 2, INT32_MAX) - INSET_SIDE / 2;
    x = std::clamp(x, 1, RIGHTMOST_COLUMN);
    y = std::max(y, 1);
    // This has the same effect as min(y, lowest_row).
    if (y > lowest_row - 1) y = lowest_row;
    return {x, y};
}

void inset_frame(uint8_t* picture, const target_view_record& target) {
    walk_mask(picture);
    range_bar(picture, target.range_fraction);
    const float closure = std::clamp(target.closure, -2.0f, 2.0f);
    // A closure of 0 gives row 28. A closure of 2 gives 92, held to 57. A closure of -2 truncates
    // to -35, held to 0.
    const int cursor = std::clamp(trunc_int(closure * 32.0f + 28.0f + 0.5f), 0, CURSOR_LAST_ROW);
    draw_symbol(picture, INSET_CURSOR_COLUMN, 0, cursor);

    const int count = std::clamp(target.candidate_count, 0, TARGET_VIEW_CANDIDATES_MAX);
    int selected = -1;
    // If several candidates are picked, the last one wins. It is drawn after the others so its
    // symbol and box lie on top.
    for (int i = 0; i < count; ++i)
        if (target.candidates[i].picked != 0) selected = i;
    for (int i = 0; i < count; ++i)
        if (i != selected) draw_candidate(picture, target.candidates[i]);
    if (selected >= 0) {
        const inset_place at = draw_candidate(picture, target.candidates[selected]);
        box(picture, at.x, at.y);
    }
}

void inset_open() {
    std::snprintf(inset_symbol_sheet.name, SPRITE_NAME_SIZE, "%s", INSET_SHEET_NAME);
    sprite_load(&inset_symbol_sheet);
    if (inset_symbol_sheet.pixels == nullptr || inset_symbol_sheet.width < SHEET_MIN_WIDTH ||
        inset_symbol_sheet.height < INSET_SYMBOL_SIDE)
        raise_quo_error("Target inset symbols picture is too small", INSET_SHEET_NAME, ERR_PICTURE);

    const int ring = sprite_load_slot(INSET_RING_NAME);
    const uint8_t* pixels = image_get_pixels(ring);
    if (pixels == nullptr || image_get_width(ring) != INSET_SIDE || image_get_height(ring) != INSET_SIDE)
        raise_quo_error("Target inset ring picture is not 64 by 64", INSET_RING_NAME, ERR_PICTURE);
    mask_mode_off();
    {
        const error_file_scope compiling(INSET_RING_NAME);
        inset_mask = compile_rle_mask(pixels, 0, INSET_SIDE, INSET_SIDE, nullptr);
    }
    // Only the compiled mask is kept; the ring picture itself is released.
    image_unload_image(ring, IMAGE_UNLOAD_ALL);
}

void inset_close() {
    if (inset_symbol_sheet.pixels != nullptr) image_unload_image(inset_symbol_sheet.slot, IMAGE_UNLOAD_ALL);
    // Resetting to empty makes a second close, or a draw after closing, see null pointers.
    inset_symbol_sheet = {};
    if (inset_mask.words != nullptr) mfree(inset_mask.words);
    inset_mask = {};
}

void inset_draw() {
    const target_view_record* target = display_pointer_table.target_view;
    const int top = inset_window_top();
    if (target == nullptr || target->arrow_shown == 0 || vo_display_detail != 0 || te_block.te_end_reason != 0 || top == -1)
        return;
    // The framing is drawn straight into camera 2's picture, which is then copied row by row.
    uint8_t* picture = camera_pixels_table[2];
    uint8_t* main = camera_pixels_table[0];
    if (picture == nullptr || main == nullptr) return;
    inset_frame(picture, *target);
    const inset_place at = inset_position(target->arrow_x, target->arrow_y,
                                          vo_view_mode == VIEW_COCKPIT ? LOWEST_ROW_COCKPIT : LOWEST_ROW_HUD);
    // The bounds come from inset_position: x stays between 1 and RIGHTMOST_COLUMN, and y between 1
    // and the view's lowest row.
    for (int r = 0; r < INSET_SIDE; ++r)
        std::memcpy(main + static_cast<ptrdiff_t>(at.y + r) * CAMERA0_WIDTH + at.x, picture + r * INSET_SIDE, INSET_SIDE);
}
