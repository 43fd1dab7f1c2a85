// Fuzz target of the cockpit's mask compiler: the input's bytes as mask pixels, compiled in both
// modes, and every list that compiles run by each interpreter for both screen halves.
#include "harness.h"

#include "frame/memstack.h"
#include "view/overlay.h"
#include "view/rle_mask.h"

#include <algorithm>
#include <vector>

void fuzz_mask(const uint8_t* data, size_t size) {
    fuzz_enter_sandbox();
    // A panel half's width when the input holds a whole row of it, else the inset's.
    int width = 640, height = static_cast<int>(std::min<size_t>(size / 640, 240));
    if (height == 0) {
        width = 64;
        height = static_cast<int>(std::min<size_t>(size / 64, 64));
    }
    if (height == 0) return;
    // Both images as big as the program's: a list must stay inside them whatever its mask.
    static std::vector<uint8_t> cockpit(640 * 240, 5), picture(640 * 481, 9);
    for (bool translate : {true, false}) {
        overlay_command_list list{};
        fuzz_run(
            [&] {
                if (translate) mask_mode_on();
                else mask_mode_off();
                mask_extents extents{};
                list = compile_rle_mask(data, 0, width, height, &extents);
                // A mask without a key pixel reports the compiler's fixed box, whatever its size.
                const bool no_key = extents.left == 640 && extents.top == 480 && extents.width == 0 && extents.height == 0;
                if (!no_key && (extents.width < 0 || extents.height < 0 || extents.left < 0 || extents.top < 0 ||
                                extents.left + extents.width > width ||
                                (extents.width > 0 && extents.top + extents.height > height)))
                    fuzz_finding("extents outside the mask");
                const overlay_source back{cockpit.data(), static_cast<int64_t>(cockpit.size()), 0};
                for (int banked : {0, 1})
                    for (int64_t start : {int64_t{0}, int64_t{153600}, int64_t{76800}, int64_t{-80}}) {
                        overlay_banked_flag = banked;
                        const overlay_source shown{picture.data(), static_cast<int64_t>(picture.size()), start};
                        set_redraw_flags();
                        overlay_copy(list, back, shown);
                        overlay_copy_resume(list, back, shown);
                        overlay_merge(list, back, shown);
                        overlay_merge_resume(list, back, shown);
                    }
            },
            [&] {
                if (list.words != nullptr) list.words = mfree(list.words);
            });
    }
}
