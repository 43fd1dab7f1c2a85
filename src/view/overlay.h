// The cockpit overlay: the command lists compiled from panel masks, the four interpreters that
// composite the cockpit picture with the 3D image straight into display memory, and the redraw flags.
#pragma once

#include <array>
#include <cstdint>

// Op words: byte offsets into the interpreters' handler table.
enum overlay_op : uint16_t {
    OP_3D_RUN = 0,
    OP_PANEL_RUN = 4,
    OP_UPPER_BANK = 8,
    OP_ROW_END = 12,
    OP_END = 16,
    OP_3D_DWORDS = 20,
    OP_3D_ROW = 24,
    OP_3D_168 = 28,
    OP_3D_208 = 32,
    OP_3D_480 = 36,
    OP_HUD_RUN = 40,
    OP_ELEMENT_1 = 44,   // element k (1 to 45): 44 + 4 (k - 1)
    OP_LOWER_BANK = 224,
    OP_LOWER_START = 228,
    OP_ELEMENT_46 = 232,
    OP_ELEMENT_47 = 236,
    OP_ELEMENT_48 = 240,
};
constexpr uint16_t OVERLAY_END_MARK = 0x0ABB;

constexpr int REDRAW_FLAG_COUNT = 51;
constexpr int REDRAW_HUD = 0;
constexpr int REDRAW_PANEL = 50;
constexpr int REDRAW_INSET = 49;

// The half of the screen a list is run for, and where that half starts in display memory.
constexpr int32_t HALF_ROWS = 240;
constexpr int32_t HALF_BYTES = 640 * HALF_ROWS;   // 153600
constexpr int32_t LOWER_HALF_BANK = 2;
constexpr int32_t LOWER_HALF_OFFSET = 0x5800;

// A compiled list: {op, count} word pairs ending with the end op. The words live in one
// memory-manager block owned by whoever compiled the list.
struct overlay_command_list {
    uint16_t* words;
    int32_t word_count;
};

// Where an interpreter reads: `start` is the byte offset of the half's first pixel from `base`
// (negative when the image is read shifted), and nothing outside base[0, size) is ever read.
struct overlay_source {
    const uint8_t* base;
    int64_t size;
    int64_t start;
};

extern std::array<int32_t, REDRAW_FLAG_COUNT> cockpit_redraw_flags;
extern int32_t overlay_banked_flag;

void set_redraw_flags();
void clear_redraw_flags();

// Each runs one list to its end op (or to the end of its words), writing through
// vesa_set_bank/vesa_window: `cockpit` is the back buffer at the half's first row, `picture`
// camera 0's image at the row the half shows. Pixels of an image that lie outside its bounds read
// as 0, and no write leaves the display window.
void overlay_copy(const overlay_command_list& list, const overlay_source& cockpit, const overlay_source& picture);
void overlay_copy_resume(const overlay_command_list& list, const overlay_source& cockpit, const overlay_source& picture);
void overlay_merge(const overlay_command_list& list, const overlay_source& cockpit, const overlay_source& picture);
void overlay_merge_resume(const overlay_command_list& list, const overlay_source& cockpit, const overlay_source& picture);
// Runs the list as the interpreter for the doubling would (across: every 3D pixel doubled across,
// down: every 3D row shown twice), writing nothing: every byte of `picture` it would read is set
// to 1 in `reads` (picture.size bytes), so the caller learns which part of the image shows.
void overlay_mark_reads(const overlay_command_list& list, const overlay_source& picture, bool across, bool down,
                        uint8_t* reads);
