// The cockpit overlay: four interpreters of the mask command lists, one per pixel doubling of the
// 3D image, writing the 3D window and the changed cockpit elements into display memory.
#include "view/overlay.h"

#include "frame/screen.h"

#include <algorithm>
#include <cstring>

std::array<int32_t, REDRAW_FLAG_COUNT> cockpit_redraw_flags{};
int32_t overlay_banked_flag = 0;

void set_redraw_flags() { cockpit_redraw_flags.fill(1); }
void clear_redraw_flags() { cockpit_redraw_flags.fill(0); }

namespace {

// One run of a list. ACROSS doubles every 3D pixel across, DOWN shows every 3D row twice. The 3D
// cursor counts destination pixels when ACROSS is off and half 3D pixels when it is on, so an odd
// run that ends inside a pair leaves the next run to finish it.
template <bool ACROSS, bool DOWN>
class overlay_run {
public:
    // With `reads`, nothing is written: each picture byte the run would read is marked there instead.
    overlay_run(const overlay_source& cockpit, const overlay_source& picture, uint8_t* reads = nullptr)
        : cockpit_(cockpit), picture_(picture), cb_(cockpit.start), pos_(ACROSS ? 2 * picture.start : picture.start),
          reads_(reads) {
        saved_ = pos_;
    }

    void run(const overlay_command_list& list) {
        if (list.words == nullptr) return;
        for (int32_t i = 0; i + 1 < list.word_count; i += 2) {
            const uint16_t op = list.words[i];
            const uint32_t n = list.words[i + 1];
            switch (op) {
            case OP_3D_RUN: copy_3d(n); break;
            case OP_PANEL_RUN: element(n, REDRAW_PANEL); break;
            case OP_UPPER_BANK:
                if (overlay_banked_flag == 0) select_bank(static_cast<int32_t>(n));
                break;
            case OP_ROW_END: row_end(); break;
            case OP_END: return;
            case OP_3D_DWORDS: copy_3d(4 * n); break;
            case OP_3D_ROW: copy_3d(640); break;
            case OP_3D_168: copy_3d(168); break;
            case OP_3D_208: copy_3d(208); break;
            case OP_3D_480: copy_3d(480); break;
            case OP_HUD_RUN:
                // At full width the head-up display lies in the 3D image itself.
                if ((ACROSS || DOWN) && cockpit_redraw_flags[REDRAW_HUD] != 0) merge_hud(2 * n);
                else copy_3d(2 * n);
                break;
            case OP_LOWER_BANK:
                if (overlay_banked_flag == 1) select_bank(static_cast<int32_t>(n));
                break;
            case OP_LOWER_START:
                if (overlay_banked_flag == 1) dest_ += n;
                break;
            case OP_ELEMENT_46: element(2 * n, 46); break;
            case OP_ELEMENT_47: element(2 * n, 47); break;
            case OP_ELEMENT_48: element(2 * n, 48); break;
            default:
                if (op >= OP_ELEMENT_1 && op < OP_LOWER_BANK && op % 4 == 0) {
                    element(2 * n, (op - OP_ELEMENT_1) / 4 + 1);
                    break;
                }
                return;   // not an op of the format: nothing more of this list can be trusted
            }
        }
    }

private:
    const overlay_source cockpit_, picture_;
    int64_t cb_;              // cockpit cursor, from cockpit_.base
    int64_t pos_;             // 3D cursor (half pixels when ACROSS)
    int64_t saved_;           // saved row start of the row-doubling variants
    bool has_saved_ = true;
    uint8_t* window_ = nullptr;
    int64_t window_length_ = 0;
    int64_t dest_ = 0;        // destination cursor in the window
    uint8_t* reads_;

    void select_bank(int32_t bank) {
        if (reads_ != nullptr) return;
        vesa_set_bank(bank);
        window_ = vesa_window();
        window_length_ = vesa_window_length();
        dest_ = 0;
    }

    // How many of the next n destination bytes the window holds (from its start).
    int64_t writable(int64_t n) const {
        if (window_ == nullptr || dest_ < 0 || dest_ >= window_length_) return 0;
        return dest_ + n <= window_length_ ? n : window_length_ - dest_;
    }

    static bool inside(const overlay_source& s, int64_t at, int64_t n) {
        return s.base != nullptr && at >= 0 && at + n <= s.size;
    }
    static uint8_t pixel(const overlay_source& s, int64_t at) {
        return s.base != nullptr && at >= 0 && at < s.size ? s.base[at] : 0;
    }
    int64_t source_at(int64_t pos) const { return ACROSS ? (pos >> 1) : pos; }

    // The picture bytes the next n destination pixels come from, marked.
    void mark_reads(int64_t n) {
        if (picture_.base == nullptr || n <= 0) return;
        const int64_t from = std::max<int64_t>(0, source_at(pos_)), to = std::min(picture_.size, source_at(pos_ + n - 1) + 1);
        if (from < to) std::memset(reads_ + from, 1, static_cast<size_t>(to - from));
    }

    void copy_3d(int64_t n) {
        if (reads_ != nullptr) {
            mark_reads(n);
            advance(n);
            return;
        }
        const int64_t m = writable(n);
        uint8_t* d = m > 0 ? window_ + dest_ : nullptr;
        if constexpr (!ACROSS) {
            if (m > 0) {
                if (inside(picture_, pos_, m)) std::memcpy(d, picture_.base + pos_, static_cast<size_t>(m));
                else
                    for (int64_t k = 0; k < m; ++k) d[k] = pixel(picture_, pos_ + k);
            }
        } else if (m > 0) {
            if ((pos_ & 1) == 0 && (m & 1) == 0 && inside(picture_, pos_ >> 1, m >> 1)) {
                const uint8_t* s = picture_.base + (pos_ >> 1);
                for (int64_t k = 0; k < m; k += 2) d[k] = d[k + 1] = s[k >> 1];
            } else {
                for (int64_t k = 0; k < m; ++k) d[k] = pixel(picture_, (pos_ + k) >> 1);
            }
        }
        advance(n);
    }

    void element(int64_t n, int flag) {
        if (cockpit_redraw_flags[static_cast<size_t>(flag)] != 0) {
            const int64_t m = writable(n);
            uint8_t* d = m > 0 ? window_ + dest_ : nullptr;
            if (m > 0) {
                if (inside(cockpit_, cb_, m)) std::memcpy(d, cockpit_.base + cb_, static_cast<size_t>(m));
                else
                    for (int64_t k = 0; k < m; ++k) d[k] = pixel(cockpit_, cb_ + k);
            }
        }
        advance(n);
    }

    // Head-up display symbols drawn into the back buffer: their pixels over the 3D image.
    void merge_hud(int64_t n) {
        if (reads_ != nullptr) {
            mark_reads(n);
            advance(n);
            return;
        }
        const int64_t m = writable(n);
        uint8_t* d = m > 0 ? window_ + dest_ : nullptr;
        for (int64_t k = 0; k < m; ++k) {
            const uint8_t c = pixel(cockpit_, cb_ + k);
            d[k] = c != 0 ? c : pixel(picture_, source_at(pos_ + k));
        }
        advance(n);
    }

    void advance(int64_t n) {
        dest_ += n;
        cb_ += n;
        pos_ += n;
    }

    void row_end() {
        if constexpr (DOWN) {
            if (has_saved_) {
                pos_ = saved_;
                has_saved_ = false;
                return;
            }
            if constexpr (ACROSS) pos_ += 640;
            saved_ = pos_;
            has_saved_ = true;
        } else if constexpr (ACROSS) {
            pos_ += 640;
        }
    }
};

}  // namespace

void overlay_copy(const overlay_command_list& list, const overlay_source& cockpit, const overlay_source& picture) {
    overlay_run<false, false>(cockpit, picture).run(list);
}

void overlay_copy_resume(const overlay_command_list& list, const overlay_source& cockpit, const overlay_source& picture) {
    overlay_run<false, true>(cockpit, picture).run(list);
}

void overlay_merge(const overlay_command_list& list, const overlay_source& cockpit, const overlay_source& picture) {
    overlay_run<true, false>(cockpit, picture).run(list);
}

void overlay_merge_resume(const overlay_command_list& list, const overlay_source& cockpit, const overlay_source& picture) {
    overlay_run<true, true>(cockpit, picture).run(list);
}

void overlay_mark_reads(const overlay_command_list& list, const overlay_source& picture, bool across, bool down,
                        uint8_t* reads) {
    const overlay_source none{nullptr, 0, 0};
    if (across && down) overlay_run<true, true>(none, picture, reads).run(list);
    else if (across) overlay_run<true, false>(none, picture, reads).run(list);
    else if (down) overlay_run<false, true>(none, picture, reads).run(list);
    else overlay_run<false, false>(none, picture, reads).run(list);
}
