// The mask compiler: key runs become dword-aligned 3D runs, element colours become element ops
// counted in pairs, and both screen placements get their bank changes at the exact 64 KB edges.
#include "view/rle_mask.h"

#include "frame/error.h"
#include "frame/memstack.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

const mask_colour_entry mask_colour_table[MASK_COLOUR_COUNT] = {
    {2, 1},    {3, 46},   {4, 2},    {5, 47},   {6, 48},   {9, 3},    {10, 4},   {14, 5},   {16, 6},
    {19, 7},   {24, 8},   {26, 9},   {29, 10},  {32, 11},  {36, 12},  {37, 13},  {38, 14},  {40, 15},
    {42, 16},  {44, 17},  {45, 18},  {46, 19},  {51, 22},  {53, 23},  {54, 24},  {55, 25},  {58, 26},
    {60, 27},  {62, 28},  {66, 50},  {69, 29},  {73, 30},  {78, 31},  {80, 32},  {83, 33},  {87, 34},
    {99, 35},  {102, 36}, {108, 37}, {111, 38}, {116, 39}, {121, 40}, {126, 41}, {131, 42}, {148, 43},
    {150, 44}, {152, 45}, {160, 0},  {184, 20}, {185, 21},
};

int32_t mask_translation_mode = 1;

void mask_mode_on() { mask_translation_mode = 1; }
void mask_mode_off() { mask_translation_mode = 0; }

uint16_t mask_flag_op(int flag) {
    if (flag == REDRAW_HUD) return OP_HUD_RUN;
    if (flag == REDRAW_PANEL) return OP_PANEL_RUN;
    if (flag >= 46 && flag <= 48) return static_cast<uint16_t>(OP_ELEMENT_46 + 4 * (flag - 46));
    return static_cast<uint16_t>(OP_ELEMENT_1 + 4 * (flag - 1));
}

namespace {

constexpr int32_t BANK_BYTES = 65536;

[[noreturn]] void mask_fault(const char* message, const char* text) { raise_quo_error(message, text, 299); }

// The colour's op, by bisection of the sorted table; an unknown colour is fatal.
uint16_t colour_op(int colour) {
    int lo = 0, hi = MASK_COLOUR_COUNT - 1;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = mask_colour_table[mid].colour;
        if (c == colour) return mask_flag_op(mask_colour_table[mid].flag);
        if (c < colour) lo = mid + 1;
        else hi = mid - 1;
    }
    error_value = colour;
    raise_quo_error("Val not found in table, so invalid colour in mask!", "", 207);
}

struct compiler {
    const uint8_t* pixels;
    int key, width, height;
    std::vector<uint16_t> words;
    int32_t top_count = 0, lower_count = LOWER_HALF_OFFSET;
    uint16_t top_bank = 0, lower_bank = LOWER_HALF_BANK;
    int left = 640, top = 480, right = 0, bottom = 0;
    // Pixels moved between neighbouring runs so that element runs cover whole pairs.
    int lent = 0, borrowed = 0;

    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // The room a run from x has: to the row's end and to the next bank edge, where it must stop
    // for the bank change.
    int room_from(int x) const { return std::min({width - x, BANK_BYTES - top_count, BANK_BYTES - lower_count}); }
    // The run of colour c from x, within its room; whole words at a time, as most runs are long.
    int same_run(int x, int y, uint8_t c) const {
        const int limit = room_from(x);
        const uint8_t* p = pixels + static_cast<size_t>(y) * width + x;
        const uint64_t pattern = c * 0x0101010101010101ull;
        int n = 0;
        if constexpr (std::endian::native == std::endian::little) {
            for (; n + 8 <= limit; n += 8) {
                uint64_t w;
                std::memcpy(&w, p + n, 8);
                if (const uint64_t differ = w ^ pattern) return n + std::countr_zero(differ) / 8;
            }
        }
        while (n < limit && p[n] == c) ++n;
        return n;
    }
    // The run of colours other than c from x, within its room.
    int other_run(int x, int y, uint8_t c) const {
        const int limit = room_from(x);
        if (limit <= 0) return 0;
        const uint8_t* p = pixels + static_cast<size_t>(y) * width + x;
        const void* found = std::memchr(p, c, static_cast<size_t>(limit));
        return found != nullptr ? static_cast<int>(static_cast<const uint8_t*>(found) - p) : limit;
    }
    void pair(uint16_t op, uint16_t count) {
        words.push_back(op);
        words.push_back(count);
    }
    void step(int& x, int& row_count, int n) {
        x += n;
        row_count += n;
        top_count += n;
        lower_count += n;
    }

    void key_run(int& x, int y, int& row_count) {
        // A pixel borrowed from a run that is not panel stays counted twice: the row check fails.
        borrowed = 0;
        const int start = x;
        int run = same_run(x, y, static_cast<uint8_t>(key));
        step(x, row_count, run);
        const int phase = start % 4;
        if (run == 640) {
            pair(OP_3D_ROW, 160);
        } else if ((phase != 0 && run <= 8 - phase) || (phase == 0 && run < 4)) {
            pair(OP_3D_RUN, static_cast<uint16_t>(run));
        } else {
            if (phase != 0) {
                pair(OP_3D_RUN, static_cast<uint16_t>(4 - phase));
                run -= 4 - phase;
            }
            if (run / 4 != 0) pair(OP_3D_DWORDS, static_cast<uint16_t>(run / 4));
            if (run % 4 != 0) pair(OP_3D_RUN, static_cast<uint16_t>(run % 4));
        }
        left = std::min(left, start);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }

    void plain_run(int& x, int y, int& row_count) {
        const int run = other_run(x, y, static_cast<uint8_t>(key));
        step(x, row_count, run);
        pair(OP_PANEL_RUN, static_cast<uint16_t>(run));
    }

    // A run of one element colour in the translating mode: the element's op, counted in pairs,
    // with the pixel a panel run lends or an odd element run borrows.
    void mask_translate_colours(int& x, int y, int& row_count) {
        const int c = at(x, y);
        const uint16_t op = colour_op(c);
        char text[64];
        if (c == MASK_HUD_COLOUR && x % 2 != 0) {
            std::snprintf(text, sizeof text, "Hud starts on %d", x);
            mask_fault(text, "");
        }
        words.push_back(op);
        int run = same_run(x, y, static_cast<uint8_t>(c));
        step(x, row_count, run);
        if (c == MASK_HUD_COLOUR && run % 2 != 0) {
            std::snprintf(text, sizeof text, "Hud runcount of:%d", run);
            mask_fault(text, "");
        }
        if (c == MASK_PANEL_COLOUR) {
            run -= borrowed;
            row_count -= borrowed;
            borrowed = 0;
            if (x < width && x % 2 != 0 && at(x, y) != key && at(x, y) != MASK_HUD_COLOUR) {
                --run;
                --row_count;
                lent = 1;
            }
            if (run <= 0) words.pop_back();
            else words.push_back(static_cast<uint16_t>(run));
            return;
        }
        run += lent;
        row_count += lent;
        lent = borrowed = 0;
        if (run % 2 != 0) {
            ++run;
            ++row_count;
            borrowed = 1;
        }
        words.push_back(static_cast<uint16_t>(run / 2));
    }

    void bank_edges() {
        if (top_count >= BANK_BYTES) {
            pair(OP_UPPER_BANK, ++top_bank);
            top_count = 0;
        }
        if (lower_count >= BANK_BYTES) {
            pair(OP_LOWER_BANK, ++lower_bank);
            lower_count = 0;
        }
    }

    void row(int y) {
        int x = 0, row_count = 0;
        lent = borrowed = 0;
        while (x < width) {
            if (at(x, y) == key) key_run(x, y, row_count);
            else if (mask_translation_mode == 0) plain_run(x, y, row_count);
            else mask_translate_colours(x, y, row_count);
            bank_edges();
        }
        pair(OP_ROW_END, static_cast<uint16_t>(y));
        if (row_count != width) {
            char text[64];
            std::snprintf(text, sizeof text, "Linecount=%d, i=%d", row_count, y);
            raise_quo_error("Quo debug error", text, 299);
        }
    }

    // The doubling interpreters finish the half pair that a 3D or panel run leaves when it ends at
    // an odd column with the next run, which must then be one of those two.
    void check_odd_runs() const {
        int row = 0, column = 0;
        bool pending = false;
        for (size_t i = 0; i + 1 < words.size(); i += 2) {
            const uint16_t op = words[i], n = words[i + 1];
            if (pending && op != OP_3D_RUN && op != OP_PANEL_RUN) {
                char text[64];
                std::snprintf(text, sizeof text, "row=%d, column=%d", row, column);
                mask_fault("Odd run not followed by a 3D or panel run", text);
            }
            if (op == OP_ROW_END) {
                ++row;
                column = 0;
            } else if (op == OP_3D_RUN || op == OP_PANEL_RUN) {
                column += n;
            } else if (op == OP_3D_DWORDS) {
                column += 4 * n;
            } else if (op == OP_3D_ROW) {
                column += 640;
            } else if (op == OP_HUD_RUN || (op >= OP_ELEMENT_1 && op < OP_LOWER_BANK) || op >= OP_ELEMENT_46) {
                column += 2 * n;
            }
            pending = (op == OP_3D_RUN || op == OP_PANEL_RUN) && column % 2 != 0;
        }
    }
};

}  // namespace

overlay_command_list compile_rle_mask(const uint8_t* pixels, int key, int width, int height, mask_extents* extents) {
    compiler c{pixels, key, width, height, {}};
    c.pair(OP_UPPER_BANK, 0);
    c.pair(OP_LOWER_BANK, LOWER_HALF_BANK);
    c.pair(OP_LOWER_START, LOWER_HALF_OFFSET);
    for (int y = 0; y < height; ++y) c.row(y);
    c.pair(OP_END, OVERLAY_END_MARK);
    c.check_odd_runs();

    overlay_command_list list{};
    list.word_count = static_cast<int32_t>(c.words.size());
    list.words = static_cast<uint16_t*>(mmalloc(c.words.size() * sizeof(uint16_t)));
    if (list.words == nullptr) raise_quo_error("Couldn't mmalloc destination ptr for rle mask", "", 201);
    std::memcpy(list.words, c.words.data(), c.words.size() * sizeof(uint16_t));
    if (extents != nullptr) {
        *extents = {static_cast<int16_t>(c.left), static_cast<int16_t>(c.top),
                    static_cast<int16_t>(std::max(c.right - c.left, 0)),
                    static_cast<int16_t>(std::max(c.bottom - c.top + 1, 0))};
    }
    return list;
}
