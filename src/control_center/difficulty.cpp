// The difficulty page: the realism options, the presets, the level number and the undo button.
#include "control_center/difficulty.h"

#include "control_center/cc_navigation.h"
#include "control_center/pages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// One row per preset, in difficulty_preset order, seventeen bytes each. The first eight bytes are
// switches (0 or 1); the rest are levels 0 to 2.
const std::array<realism_option_set, DIFFICULTY_PRESETS> realism_presets = {{
    {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0},
    {1, 1, 1, 0, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 1, 1},
    {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2},
}};
// In the same order as the rows of realism_presets.
const std::array<const char*, DIFFICULTY_PRESETS> realism_preset_names = {"Training", "Rookie", "Intermediate",
                                                                          "Experienced", "Ace"};

namespace {

// Each of options 8 to 16 has three level boxes, one for each value 0, 1 and 2.
constexpr int LEVELS = 3;
// What each on/off option adds to the level when on, and takes away when off.
constexpr std::array<int, REALISM_SWITCHES> SWITCH_ON = {6, 6, 6, 5, 6, 6, 6, 5};
// Only switches 0 and 4 cost points when off; the others simply add nothing.
constexpr std::array<int, REALISM_SWITCHES> SWITCH_OFF = {-6, 0, 0, 0, -6, 0, 0, 0};

// The options are read and written in place in the settings block, so every change on this page is
// the live setting.
uint8_t* options() { return settings_block.realism_options; }

template <size_t N>
int index_of(const std::array<gui_button_record*, N>& buttons, const gui_button_record* b) {
    auto it = std::find(buttons.begin(), buttons.end(), b);
    // Gives -1 for a button not in the array, and the callbacks then ignore the event.
    return it == buttons.end() ? -1 : static_cast<int>(it - buttons.begin());
}

// Everything the page and the main page show of the options, after one changed.
void options_changed() {
    // The preset boxes are matched first, so the redraw at the end shows them with the new
    // options.
    difficulty_match_preset();
    cc_update_status_panel();
    difficulty_show_level();
    cc_redraw_page();
}

}  // namespace

int difficulty_level(realism_option_set o) {
    int level = 0;
    // Training's switches score 6+6+6+0-6+0+0+0 = 12. Ace's score 46, and its nine levels at 2 add
    // 54, for a total of 100.
    for (size_t i = 0; i < REALISM_SWITCHES; ++i) level += o[i] != 0 ? SWITCH_ON[i] : SWITCH_OFF[i];
    // A level counts 3 at 1 and 6 at 2; any other byte counts nothing.
    for (size_t i = REALISM_SWITCHES; i < o.size(); ++i) level += o[i] == 1 ? 3 : (o[i] == 2 ? 6 : 0);
    // All switches off with every level at 0 gives -12, which clamps to 0.
    return std::max(level, 0);
}

int difficulty_find_preset(const uint8_t* o) {
    for (size_t p = 0; p < realism_presets.size(); ++p)
        if (std::memcmp(o, realism_presets[p].data(), REALISM_OPTION_COUNT) == 0) return static_cast<int>(p);
    return -1;
}

realism_option_set difficulty_options_of(const settings_block_record& s) {
    realism_option_set o;
    std::memcpy(o.data(), s.realism_options, o.size());
    return o;
}

void difficulty_match_preset() {
    const int preset = difficulty_find_preset(options());
    // Every preset box goes off when the options match no preset.
    for (size_t p = 0; p < cc_pages.preset_boxes.size(); ++p)
        if (cc_pages.preset_boxes[p] != nullptr) cc_pages.preset_boxes[p]->toggle = static_cast<int>(p) == preset ? 1 : 0;
}

void difficulty_sync_page() {
    for (size_t i = 0; i < REALISM_SWITCHES; ++i)
        if (cc_pages.option_boxes[i] != nullptr) cc_pages.option_boxes[i]->toggle = options()[i] != 0 ? 1 : 0;
    for (size_t n = REALISM_SWITCHES; n < REALISM_OPTION_COUNT; ++n) {
        // Anything but the two ends is the middle level, and is written back as such.
        uint8_t& value = options()[n];
        // A stored 7, for example, becomes 1 both here and in the settings.
        if (value != 0 && value != 2) value = 1;
        for (int k = 0; k < LEVELS; ++k) {
            // Option n's boxes start at index (n - 8) × 3, so option 10's box for level 2 is index
            // 8.
            gui_button_record* b = cc_pages.level_boxes[(n - REALISM_SWITCHES) * LEVELS + static_cast<size_t>(k)];
            if (b != nullptr) b->toggle = k == value ? 1 : 0;
        }
    }
}

void difficulty_show_level() {
    if (cc_pages.level_label == nullptr) return;
    char text[GUI_LABEL_TEXT_SIZE];
    std::snprintf(text, sizeof text, "LEVEL: %d", difficulty_level(difficulty_options_of(settings_block)));
    gui_set_label_text(cc_pages.level_label, text);
}

void difficulty_option_callback(gui_button_record* b, int event) {
    if (!cc_toggle_released(b, event)) return;
    const int n = index_of(cc_pages.option_boxes, b);
    if (n < 0) return;
    // The toggle flips only on the release that acts, and the option byte takes the new value, 0
    // or 1.
    b->toggle = b->toggle ? 0 : 1;
    options()[n] = static_cast<uint8_t>(b->toggle);
    options_changed();
}

void difficulty_level_callback(gui_button_record* b, int event) {
    if (!cc_toggle_released(b, event)) return;
    const int i = index_of(cc_pages.level_boxes, b);
    if (i < 0) return;
    // Box 7, for example, is row 2 at level 1, which sets option 10 to 1.
    const int row = i / LEVELS, k = i % LEVELS;
    for (int j = 0; j < LEVELS; ++j) cc_pages.level_boxes[static_cast<size_t>(row * LEVELS + j)]->toggle = j == k ? 1 : 0;
    options()[REALISM_SWITCHES + row] = static_cast<uint8_t>(k);
    options_changed();
}

void difficulty_preset_callback(gui_button_record* b, int event) {
    if (!cc_toggle_released(b, event)) return;
    const int p = index_of(cc_pages.preset_boxes, b);
    if (p < 0) return;
    for (size_t j = 0; j < cc_pages.preset_boxes.size(); ++j) cc_pages.preset_boxes[j]->toggle = static_cast<int>(j) == p ? 1 : 0;
    // The preset replaces all seventeen options at once.
    std::memcpy(options(), realism_presets[static_cast<size_t>(p)].data(), REALISM_OPTION_COUNT);
    cc_update_status_panel();
    difficulty_show_level();
    // Drawing is turned off while the boxes are set, then restored to its earlier value rather
    // than forced on. The single redraw below shows all the boxes together.
    const int32_t drawing = gui_drawing_enabled;
    gui_drawing_enabled = 0;
    difficulty_sync_page();
    gui_drawing_enabled = drawing;
    cc_redraw_page();
}

void difficulty_cancel_callback(gui_button_record* b, int event) {
    if (!cc_button_released(b, event)) return;
    // Restores the options from cc_realism_backup, then sets the boxes from them before the usual
    // refresh.
    std::memcpy(options(), cc_realism_backup.data(), REALISM_OPTION_COUNT);
    difficulty_sync_page();
    options_changed();
}
