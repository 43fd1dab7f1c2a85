// The screen layer: one 8-bit back buffer, clipped block copies and the copy of armed rectangles to the display.
#include "frame/screen.h"

#include "frame/error.h"
#include "frame/memstack.h"
#include "platform/platform.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

// The 640 by 482 back buffer every primitive draws into by default; allocated and locked by the
// first init_vesa only, freed by close_vesa.
uint8_t* screen_back_buffer = nullptr;
uint8_t* screen_draw_target = nullptr;
int32_t screen_draw_shift = 0;
screen_rect screen_clip_rect{0, SCREEN_WIDTH - 1, 0, SCREEN_HEIGHT - 1};
std::array<screen_stack_entry, SCREEN_STACKS> screen_stacks{};
vesa_mode_info screen_mode_info{64, SCREEN_WIDTH, SCREEN_WIDTH, SCREEN_HEIGHT};
// -1 means no bank is recorded, so the next vesa_set_bank always takes effect.
int32_t screen_current_bank = -1;
int32_t screen_bank_step = 1;
// The strides the row routines read; each primitive sets them before calling one, so a routine
// called directly uses whatever the last primitive left.
int32_t screen_source_stride = SCREEN_WIDTH, screen_dest_stride = SCREEN_WIDTH;
uint8_t screen_mask_colour = SCREEN_MASK_COLOUR;
uint8_t screen_mode_set = 0;

namespace {

// The bank, and the offset within it, of each row's first byte at 640 bytes a row: row 102 starts
// at 65280 in bank 0, row 103 at 65920, which is bank 1 offset 384.
std::array<int32_t, SCREEN_HEIGHT> g_row_bank{};
std::array<int32_t, SCREEN_HEIGHT> g_row_offset{};
constexpr int32_t DISPLAY_BYTES = SCREEN_WIDTH * SCREEN_HEIGHT;

// The part of a rectangle inside the clip rectangle, and how far its start moved.
struct clipped_rect {
    int x, y, width, height;
    int skip_x, skip_y;
};

// Moves a start left of or above the clip edge onto it and records by how much, then trims the far
// side: x -10, width 30 against x0 0 gives x 0, width 20, skip_x 10. False when nothing is left.
bool clip_rect_to(const screen_rect& c, int x, int y, int width, int height, clipped_rect* out) {
    int skip_x = 0, skip_y = 0;
    if (x < c.x0) {
        skip_x = c.x0 - x;
        width -= skip_x;
        x = c.x0;
    }
    if (x + width - 1 > c.x1) width = c.x1 - x + 1;
    if (y < c.y0) {
        skip_y = c.y0 - y;
        height -= skip_y;
        y = c.y0;
    }
    if (y + height - 1 > c.y1) height = c.y1 - y + 1;
    if (width <= 0 || height <= 0) return false;
    *out = {x, y, width, height, skip_x, skip_y};
    return true;
}

bool clip_rect(int x, int y, int width, int height, clipped_rect* out) {
    return clip_rect_to(screen_clip_bounds(), x, y, width, height, out);
}

// A null draw target falls back to the back buffer.
uint8_t* target() { return screen_draw_target != nullptr ? screen_draw_target : screen_back_buffer; }

void fill_row_tables() {
    for (int row = 0; row < SCREEN_HEIGHT; ++row) {
        int32_t address = row * screen_mode_info.bytes_per_scan_line;
        g_row_bank[row] = address / DISPLAY_WINDOW_SIZE;
        g_row_offset[row] = address % DISPLAY_WINDOW_SIZE;
    }
}

}  // namespace

// On a display that fails to open, error_value is set to -1 and raise_dorun_error is called with
// ERR_VESA_INFO. Otherwise the mode, clip, strides and mask colour are reset on every call, while
// the back buffer is allocated only once.
void init_vesa() {
    // The platform's one way of failing the mode is a display that will not open: reported as
    // the controller refusing its information call.
    if (!plat_display_open()) {
        error_value = -1;
        raise_dorun_error("", "", ERR_VESA_INFO);
    }
    // The mode the platform gives is the one the program asks for: 640 by 480, one byte a
    // pixel, a 64 KB window stepping a whole bank at a time.
    screen_mode_info = {64, SCREEN_WIDTH, SCREEN_WIDTH, SCREEN_HEIGHT};
    screen_current_bank = -1;
    if (screen_back_buffer == nullptr) {
        screen_back_buffer = static_cast<uint8_t*>(cmalloc(SCREEN_BUFFER_SIZE));
        mem_lock(screen_back_buffer, SCREEN_BUFFER_SIZE);
    }
    screen_draw_target = screen_back_buffer;
    fill_row_tables();
    screen_clip_rect = {0, SCREEN_WIDTH - 1, 0, SCREEN_HEIGHT - 1};
    // A window granularity of 64 KB gives a bank step of 1.
    screen_bank_step = 64 / screen_mode_info.window_granularity_kb;
    screen_mask_colour = SCREEN_MASK_COLOUR;
    screen_source_stride = screen_dest_stride = SCREEN_WIDTH;
    screen_mode_set = 1;
}

// Reopens the display and forgets the recorded bank, so the next span selects it again.
void set_vesa_mode() {
    plat_display_open();
    screen_current_bank = -1;
}

// The draw target is dropped only when it was the back buffer; one pointed at another image is
// left as it is.
void close_vesa() {
    if (screen_back_buffer != nullptr) {
        if (screen_draw_target == screen_back_buffer) screen_draw_target = nullptr;
        screen_back_buffer = static_cast<uint8_t*>(mfree(screen_back_buffer));
    }
    screen_mode_set = 0;
    plat_display_close();
}

uint8_t* screen_get_back_buffer() { return screen_back_buffer; }

// With a draw shift of 80 the allowed columns are 80..719, which the primitives move to image
// columns 0..639 by subtracting the shift; rows run 0..481.
screen_rect screen_clip_bounds() {
    // Whatever a caller sets, nothing is written outside the 640 by 482 buffer.
    return {std::max(screen_clip_rect.x0, screen_draw_shift),
            std::min(screen_clip_rect.x1, SCREEN_WIDTH - 1 + screen_draw_shift),
            std::max(screen_clip_rect.y0, 0), std::min(screen_clip_rect.y1, SCREEN_BUFFER_ROWS - 1)};
}

// The source start moves by the clip's skips so the visible part lines up. Key -1 copies every
// pixel; any other key leaves the target unchanged where the source has that colour.
void screen_blit(int x, int y, const uint8_t* source, int source_x, int source_y, int width, int height,
                 int source_pitch, int key) {
    clipped_rect r;
    if (source == nullptr || target() == nullptr || !clip_rect(x, y, width, height, &r)) return;
    screen_source_stride = source_pitch;
    screen_dest_stride = SCREEN_WIDTH;
    const uint8_t* from = source + static_cast<ptrdiff_t>(source_y + r.skip_y) * source_pitch + source_x + r.skip_x;
    blit_rows_keyed(target() + r.y * SCREEN_WIDTH + (r.x - screen_draw_shift), from, r.width, r.height, key);
}

// The reverse copy, target into a caller's buffer at its own pitch; the key is compared with the
// target's pixels.
void screen_grab(int x, int y, uint8_t* destination, int dest_x, int dest_y, int width, int height, int dest_pitch,
                 int key) {
    clipped_rect r;
    if (destination == nullptr || target() == nullptr || !clip_rect(x, y, width, height, &r)) return;
    screen_source_stride = SCREEN_WIDTH;
    screen_dest_stride = dest_pitch;
    uint8_t* to = destination + static_cast<ptrdiff_t>(dest_y + r.skip_y) * dest_pitch + dest_x + r.skip_x;
    blit_rows_keyed(to, target() + r.y * SCREEN_WIDTH + (r.x - screen_draw_shift), r.width, r.height, key);
}

// A negative colour draws nothing.
void screen_fill(int x, int y, int width, int height, int colour) {
    clipped_rect r;
    if (colour < 0 || target() == nullptr || !clip_rect(x, y, width, height, &r)) return;
    screen_dest_stride = SCREEN_WIDTH;
    fill_rows_keyed(target() + r.y * SCREEN_WIDTH + (r.x - screen_draw_shift), nullptr, r.width, r.height, -1, colour);
}

// Key -1 fills with colour and needs no source; any other key is a keyed copy from source and
// colour is not used.
void screen_fill_blit(int x, int y, const uint8_t* source, int source_x, int source_y, int width, int height,
                      int source_pitch, int key, int colour) {
    clipped_rect r;
    if (target() == nullptr || !clip_rect(x, y, width, height, &r)) return;
    if (key != -1 && source == nullptr) return;
    screen_source_stride = source_pitch;
    screen_dest_stride = SCREEN_WIDTH;
    const uint8_t* from = source == nullptr ? nullptr
                                            : source + static_cast<ptrdiff_t>(source_y + r.skip_y) * source_pitch +
                                                  source_x + r.skip_x;
    fill_rows_keyed(target() + r.y * SCREEN_WIDTH + (r.x - screen_draw_shift), from, r.width, r.height, key, colour);
}

// Clips the sprite at its own x and y to the surface's rectangle, with the sprite's width as
// source pitch; source colour 0 is transparent.
void surface_blit(const sprite_record& sprite, const surface_record& surface, const uint8_t* pixels) {
    if (pixels == nullptr || surface.buffer == nullptr) return;
    clipped_rect r;
    if (!clip_rect_to({surface.x0, surface.x1, surface.y0, surface.y1}, sprite.x, sprite.y, sprite.width, sprite.height,
                      &r))
        return;
    blit_raw_keyed(surface.buffer + static_cast<ptrdiff_t>(r.y) * surface.pitch + r.x, sprite.width,
                   pixels + static_cast<ptrdiff_t>(r.skip_y) * sprite.width + r.skip_x, surface.pitch, r.width,
                   r.height);
}

// Uses the pitches it is given, not the shared strides, and skips source bytes of 0.
void blit_raw_keyed(uint8_t* destination, int source_pitch, const uint8_t* source, int destination_pitch, int width,
                    int height) {
    for (int row = 0; row < height; ++row) {
        const uint8_t* s = source + static_cast<ptrdiff_t>(row) * source_pitch;
        uint8_t* d = destination + static_cast<ptrdiff_t>(row) * destination_pitch;
        for (int i = 0; i < width; ++i)
            if (s[i] != 0) d[i] = s[i];
    }
}

void blit_rows_keyed(uint8_t* destination, const uint8_t* source, int width, int rows, int key) {
    for (int row = 0; row < rows; ++row) {
        const uint8_t* s = source + static_cast<ptrdiff_t>(row) * screen_source_stride;
        uint8_t* d = destination + static_cast<ptrdiff_t>(row) * screen_dest_stride;
        if (key == -1) {
            std::memcpy(d, s, static_cast<size_t>(width));
            continue;
        }
        const uint8_t k = static_cast<uint8_t>(key);
        // Written as a select rather than a skipped store, so the compiler can do whole rows at once.
        for (int i = 0; i < width; ++i) d[i] = s[i] != k ? s[i] : d[i];
    }
}

// Only the low byte of colour is written: 0x1E0 fills with 0xE0.
void fill_rows_keyed(uint8_t* destination, const uint8_t* source, int width, int rows, int key, int colour) {
    if (key == -1) {
        for (int row = 0; row < rows; ++row)
            std::memset(destination + static_cast<ptrdiff_t>(row) * screen_dest_stride, colour & 0xFF,
                        static_cast<size_t>(width));
        return;
    }
    blit_rows_keyed(destination, source, width, rows, key);
}

// The opposite of a keyed copy: only source pixels equal to the key are written, as the key.
void stamp_rows_key(uint8_t* destination, const uint8_t* source, int width, int rows, int key) {
    const uint8_t k = static_cast<uint8_t>(key);
    for (int row = 0; row < rows; ++row) {
        const uint8_t* s = source + static_cast<ptrdiff_t>(row) * screen_source_stride;
        uint8_t* d = destination + static_cast<ptrdiff_t>(row) * screen_dest_stride;
        for (int i = 0; i < width; ++i)
            if (s[i] == k) d[i] = k;
    }
}

// Only records the bank; vesa_window turns it into an address in display memory.
void vesa_set_bank(int32_t bank) {
    if (bank == screen_current_bank) return;
    screen_current_bank = bank;
}

// Display memory is 307200 bytes, so bank 4 has 45056 bytes in its window, and bank 5 or higher
// starts at the end with a length of 0.
uint8_t* vesa_window() {
    int32_t bank = std::max(screen_current_bank, 0);
    return plat_display_memory() + std::min(bank * DISPLAY_WINDOW_SIZE, DISPLAY_BYTES);
}

int32_t vesa_window_length() {
    int32_t start = std::max(screen_current_bank, 0) * DISPLAY_WINDOW_SIZE;
    return std::clamp(DISPLAY_BYTES - start, 0, DISPLAY_WINDOW_SIZE);
}

namespace {

// Writes a span into the window of one bank; what falls past the display memory is dropped.
template <typename Writer>
void window_span(int32_t bank, int32_t offset, int32_t length, const uint8_t* source, Writer write) {
    if (length <= 0) return;
    // An offset at or past the window size belongs to the next bank, and the span is then written
    // there in one piece.
    if (offset >= DISPLAY_WINDOW_SIZE) {
        vesa_set_bank(bank + 1);
        offset -= DISPLAY_WINDOW_SIZE;
        write(vesa_window(), vesa_window_length(), offset, length, source);
        return;
    }
    vesa_set_bank(bank);
    // Row 102 from column 0: offset 65280, so 256 bytes go to bank 0 and the other 384 to bank 1
    // at offset 0.
    int32_t first = std::min(length, DISPLAY_WINDOW_SIZE - offset);
    write(vesa_window(), vesa_window_length(), offset, first, source);
    if (first < length) {
        vesa_set_bank(bank + 1);
        write(vesa_window(), vesa_window_length(), 0, length - first, source + first);
    }
}

// Cut to the bytes the window has, so writes past display memory are dropped.
void copy_into_window(uint8_t* window, int32_t window_length, int32_t offset, int32_t length, const uint8_t* source) {
    int32_t n = std::min(length, window_length - offset);
    if (n > 0) std::memcpy(window + offset, source, static_cast<size_t>(n));
}

// Each nonzero source byte sets that display byte to the mask colour; zero bytes leave it.
void stamp_into_window(uint8_t* window, int32_t window_length, int32_t offset, int32_t length, const uint8_t* source) {
    int32_t n = std::min(length, window_length - offset);
    for (int32_t i = 0; i < n; ++i)
        if (source[i] != 0) window[offset + i] = screen_mask_colour;
}

}  // namespace

void display_copy_span(int32_t bank, int32_t offset, int32_t length, const uint8_t* source) {
    window_span(bank, offset, length, source, copy_into_window);
}

void display_stamp_span(int32_t bank, int32_t offset, int32_t length, const uint8_t* source) {
    window_span(bank, offset, length, source, stamp_into_window);
}

void pack_mask_bits(int a, int b, int width, const uint8_t* source, uint32_t* destination) {
    const int words = (width + 31) / 32;
    for (int row = 0; row < a * b; ++row) {
        const uint8_t* s = source + static_cast<ptrdiff_t>(row) * width;
        uint32_t* d = destination + static_cast<ptrdiff_t>(row) * words;
        for (int w = 0; w < words; ++w) {
            uint32_t bits = 0;
            for (int i = 0; i < 32; ++i) {
                int column = w * 32 + i;
                bool set = column >= width || s[column] == 0;
                if (set) bits |= 0x80000000u >> i;
            }
            d[w] = bits;
        }
    }
}

// Rows outside 0..479 are clamped to the nearest row.
int32_t screen_row_bank(int row) { return g_row_bank[static_cast<size_t>(std::clamp(row, 0, SCREEN_HEIGHT - 1))]; }
int32_t screen_row_offset(int row) {
    return g_row_offset[static_cast<size_t>(std::clamp(row, 0, SCREEN_HEIGHT - 1))];
}

// Clipped to the 480 visible rows, so the two spare rows never reach the display; each row goes
// out as one span, split at a bank boundary where needed.
void screen_flush_rect(int x, int y, int width, int height) {
    if (screen_back_buffer == nullptr) return;
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + width - 1, SCREEN_WIDTH - 1), y1 = std::min(y + height - 1, SCREEN_HEIGHT - 1);
    if (width <= 0 || height <= 0 || x1 < x0 || y1 < y0) return;
    // Filled tables give row 1 an offset of 640, never 0.
    if (g_row_offset[1] == 0) fill_row_tables();  // tables not yet filled: the mode was never set up
    for (int row = y0; row <= y1; ++row)
        display_copy_span(g_row_bank[row], g_row_offset[row] + x0, x1 - x0 + 1,
                          screen_back_buffer + row * SCREEN_WIDTH + x0);
}

// Arms the rectangle, reusing an armed entry with the same position and size or else a free one,
// then copies every armed entry to the display and counts it down. An entry left with count n is
// copied by n successive calls; all 60 in use is fatal.
void screen_update(int x, int y, int width, int height) {
    screen_stack_entry* slot = nullptr;
    for (auto& entry : screen_stacks) {
        if (entry.count > 0 && entry.x == x && entry.y == y && entry.width == width && entry.height == height) {
            entry.count = 1;
            slot = &entry;
            break;
        }
    }
    if (slot == nullptr) {
        for (auto& entry : screen_stacks) {
            if (entry.count == 0) {
                entry = {x, y, width, height, 1};
                slot = &entry;
                break;
            }
        }
    }
    if (slot == nullptr) raise_fatal("screen - num screen stacks exceeded");
    for (auto& entry : screen_stacks) {
        if (entry.count <= 0) continue;
        screen_flush_rect(entry.x, entry.y, entry.width, entry.height);
        --entry.count;
    }
}

void wait_retrace() { plat_wait_retrace(); }

void wait_retrace_unchanged() { plat_wait_retrace_unchanged(); }

// Clips against each edge in turn; when one end lies beyond an edge it moves onto it and the other
// coordinate is interpolated along the line.
int clip_line(int* x0, int* y0, int* x1, int* y1) {
    // One edge at a time: a coordinate c of the axis being clipped and the other coordinate o.
    auto clip_edge = [](int* ca, int* oa, int* cb, int* ob, int edge, bool beyond_is_less) -> bool {
        auto beyond = [&](int c) { return beyond_is_less ? c < edge : c > edge; };
        bool a_out = beyond(*ca), b_out = beyond(*cb);
        // Both ends beyond one edge means the line is outside, and the caller gets 1.
        if (a_out && b_out) return false;
        auto move = [&](int* c, int* o, int c_other, int o_other) {
            float d = static_cast<float>(*c) - static_cast<float>(c_other);
            float e = static_cast<float>(edge) - static_cast<float>(*c);
            float inv = 1.0f / d;
            // From (-10, 0) to (10, 20) against x 0: d is -20 and e is 10, so y becomes 0 - 20 *
            // (-0.05) * 10 = 10, giving (0, 10).
            float moved = static_cast<float>(*o) - (static_cast<float>(o_other) - static_cast<float>(*o)) * inv * e;
            *o = static_cast<int>(std::clamp(std::trunc(moved), -1.0e9f, 1.0e9f));
            *c = edge;
        };
        if (a_out) move(ca, oa, *cb, *ob);
        else if (b_out) move(cb, ob, *ca, *oa);
        return true;
    };
    const screen_rect c = screen_clip_bounds();
    // An empty clip rectangle leaves nothing to draw.
    if (c.x0 > c.x1 || c.y0 > c.y1) return 1;
    if (!clip_edge(x0, y0, x1, y1, c.x0, true)) return 1;
    if (!clip_edge(x0, y0, x1, y1, c.x1, false)) return 1;
    if (!clip_edge(y0, x0, y1, x1, c.y0, true)) return 1;
    if (!clip_edge(y0, x0, y1, x1, c.y1, false)) return 1;
    // A later edge can move an end a rounding step outside an earlier one: keep it in.
    *x0 = std::clamp(*x0, c.x0, c.x1);
    *x1 = std::clamp(*x1, c.x0, c.x1);
    *y0 = std::clamp(*y0, c.y0, c.y1);
    *y1 = std::clamp(*y1, c.y0, c.y1);
    return 0;
}
