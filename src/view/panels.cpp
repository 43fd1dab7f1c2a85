// The cockpit panels: the view file's 20 records, pictures and masks loaded once by name, the
// windows and offsets derived from the masks, and the composite of each frame.
#include "view/panels.h"

#include "frame/error.h"
#include "frame/image.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/panel.h"
#include "frame/screen.h"
#include "view/view.h"
#include "view/vo.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

std::array<cockpit_view_entry, COCKPIT_PANELS> cockpit_upper_views{}, cockpit_lower_views{};
std::array<mask_extents, COCKPIT_PANELS> cockpit_upper_extents{}, cockpit_lower_extents{};
std::array<panel_window, COCKPIT_PANELS> cockpit_panel_windows{};
std::array<float, COCKPIT_PANELS> cockpit_panel_values{};
uint8_t cockpit_views_loaded = 0;
uint8_t cockpit_views_read = 0;

namespace {

constexpr int RECORD_ITEMS = 5;
constexpr int32_t LARGE_DISPLAY_SHIFT = 80;
// The view window's half height at zoom 1 for a window of the screen's height, and the distance
// between two of its rows, on the kit's view plane one unit before the eye.
constexpr float WINDOW_HALF_HEIGHT = 0.75f;
constexpr float ROW_SPACING = 1.0f / 320.0f;

// The messages name the file "cockpit.vew", as their fixed texts do; the report's line names the
// file as it is.
[[noreturn]] void view_file_error(const char* message) {
    raise_error_code(message, file_display_name(COCKPIT_VIEW_FILE).c_str(), ERR_NONE);
}

// The next white-space separated item of the file; false at the end.
bool next_item(const char*& p, const char* end, const char** start, size_t* length) {
    while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
    if (p >= end) return false;
    *start = p;
    while (p < end && !std::isspace(static_cast<unsigned char>(*p))) ++p;
    *length = static_cast<size_t>(p - *start);
    return true;
}

struct view_record {
    char names[4][COCKPIT_NAME_SIZE];
    float value;
};

// Reads one record; the number of its items read, -1 when the file ended before the first.
int read_record(const char*& p, const char* end, view_record* record) {
    for (int item = 0; item < RECORD_ITEMS; ++item) {
        const char* start = nullptr;
        size_t length = 0;
        if (!next_item(p, end, &start, &length)) return item == 0 ? -1 : item;
        if (item < 4) {
            // A name the record cannot hold is a broken file, not something to cut.
            if (length >= COCKPIT_NAME_SIZE) view_file_error("Error in cockpit.vew file !");
            std::memcpy(record->names[item], start, length);
            record->names[item][length] = '\0';
            continue;
        }
        char text[64];
        if (length >= sizeof text) return item;
        std::memcpy(text, start, length);
        text[length] = '\0';
        char* after = nullptr;
        const float v = std::strtof(text, &after);
        if (after == text || *after != '\0') return item;
        // An offset the view cannot use would misplace the picture's rows, and the terrain would
        // look for ground as far off as the offset points the view.
        if (!cockpit_value_usable(v)) view_file_error("Error in cockpit.vew file !");
        record->value = v;
    }
    return RECORD_ITEMS;
}

void check_half_size(int slot, const char* name) {
    if (image_get_width(slot) != COCKPIT_HALF_WIDTH || image_get_height(slot) != COCKPIT_HALF_HEIGHT)
        raise_quo_error("Cockpit panel picture is not 640 by 240", name, ERR_PICTURE);
}

overlay_command_list compile_mask(const char* mask_name, const char* picture_name, mask_extents* extents) {
    const int slot = image_load_image(mask_name);
    check_half_size(slot, mask_name);
    image_decode(slot);
    image_unload_image(slot, IMAGE_KEEP_PIXELS);
    // A picture that is its own mask shows the 3D image through its colour 0 and panel elsewhere.
    if (std::strcmp(mask_name, picture_name) == 0) mask_mode_off();
    else mask_mode_on();
    const uint8_t* pixels = image_get_pixels(slot);
    if (pixels == nullptr) raise_quo_error("Cockpit panel mask could not be decoded", mask_name, ERR_PICTURE);
    // The compiler's faults are the mask's, but its messages name no file.
    const error_file_scope compiling(mask_name);
    overlay_command_list list = compile_rle_mask(pixels, 0, COCKPIT_HALF_WIDTH, COCKPIT_HALF_HEIGHT, extents);
    image_unload_image(slot, IMAGE_UNLOAD_ALL);
    return list;
}

using view_name = char (cockpit_view_entry::*)[COCKPIT_NAME_SIZE];

cockpit_view_entry& half(int n, bool upper) { return (upper ? cockpit_upper_views : cockpit_lower_views)[static_cast<size_t>(n)]; }
mask_extents& half_extents(int n, bool upper) { return (upper ? cockpit_upper_extents : cockpit_lower_extents)[static_cast<size_t>(n)]; }

struct earlier_half {
    int panel = -1;
    bool upper = false;
};

// The first half before this one that names the same file. An upper half looks at the panels
// before its own, each upper then lower; a lower half at every upper half up to its own panel's,
// then at the lower halves before it.
earlier_half find_earlier(int n, bool upper, view_name name) {
    const char* wanted = half(n, upper).*name;
    auto names = [&](int m, bool u) { return std::strcmp(half(m, u).*name, wanted) == 0; };
    for (int m = 0; m < n; ++m) {
        if (names(m, true)) return {m, true};
        if (upper && names(m, false)) return {m, false};
    }
    if (upper) return {};
    if (names(n, true)) return {n, true};
    for (int m = 0; m < n; ++m)
        if (names(m, false)) return {m, false};
    return {};
}

// A picture named before is shared; a new one is taken with its size checked, and its data
// read when the flight opens.
void take_picture(int n, bool upper) {
    cockpit_view_entry& e = half(n, upper);
    const earlier_half from = find_earlier(n, upper, &cockpit_view_entry::picture_name);
    if (from.panel >= 0) {
        e.picture_slot = half(from.panel, from.upper).picture_slot;
        e.picture_owned = 0;
        return;
    }
    e.picture_slot = image_load_image_later(e.picture_name);
    check_half_size(e.picture_slot, e.picture_name);
    e.picture_owned = 1;
}

// Each distinct mask's file is looked at when the view file is read, so a missing or damaged
// one is reported at start; it is compiled when the flight opens.
void check_mask(int n, bool upper) {
    if (find_earlier(n, upper, &cockpit_view_entry::mask_name).panel >= 0) return;
    const char* name = half(n, upper).mask_name;
    const int slot = image_load_image_later(name);
    check_half_size(slot, name);
    image_unload_image(slot, IMAGE_UNLOAD_ALL);
}

// A mask named before shares its list and extents; a new one is compiled.
void compile_mask_of(int n, bool upper) {
    cockpit_view_entry& e = half(n, upper);
    const earlier_half from = find_earlier(n, upper, &cockpit_view_entry::mask_name);
    if (from.panel >= 0) {
        e.list = half(from.panel, from.upper).list;
        e.list_owned = 0;
        half_extents(n, upper) = half_extents(from.panel, from.upper);
        return;
    }
    e.list = compile_mask(e.mask_name, e.picture_name, &half_extents(n, upper));
    e.list_owned = 1;
}

}  // namespace

panel_window cockpit_window_of(const mask_extents& u, const mask_extents& l) {
    panel_window w{};
    // A half without 3D pixels reports its extents as {640, 480, 0, 0}; its left edge of 640 would
    // stretch the other half's window to the screen's right edge, so only the halves that have
    // 3D pixels count across (when neither has, the window is the empty upper one).
    const bool lower_counts = l.width != 0 || u.width == 0;
    const bool upper_counts = u.width != 0 || l.width == 0;
    if (lower_counts && upper_counts) {
        w.x = l.left < u.left ? l.left : u.left;
        const int32_t right = l.left + l.width > u.left + u.width ? l.left + l.width : u.left + u.width;
        w.width = right - w.x;
    } else {
        const mask_extents& e = lower_counts ? l : u;
        w.x = e.left;
        w.width = e.width;
    }
    if (l.width != 0 && u.width != 0) {
        w.y = u.top;
        w.height = COCKPIT_HALF_HEIGHT + l.top + l.height - u.top;
    } else if (l.width != 0) {
        w.y = COCKPIT_HALF_HEIGHT + l.top;
        w.height = l.height;
    } else {
        w.y = u.top;
        w.height = u.height;
    }
    return w;
}

float cockpit_panel_offset(float value, int32_t height) {
    const float h = static_cast<float>(height) * 0.5f;
    // Whole parts 1 to 3 name a conversion; any other value, however large, is the offset.
    switch (value >= 1.0f && value < 4.0f ? static_cast<int>(value) : 0) {
    case 1: return (h - 327.0f) / 320.0f;
    case 2: return (h - 87.0f) / 320.0f;
    case 3: return (h + 153.0f) / 320.0f;
    default: return value;
    }
}

bool cockpit_value_usable(float value) {
    if (!std::isfinite(value)) return false;
    if (value >= 1.0f && value < 4.0f) return true;   // converted from the window's height
    const float edge = std::fabs(value) + WINDOW_HALF_HEIGHT;
    return std::nextafter(edge, INFINITY) - edge <= ROW_SPACING / 10.0f;
}

float cockpit_largest_converted_offset() { return cockpit_panel_offset(3.0f, 2 * COCKPIT_HALF_HEIGHT); }

void view_read_cockpit_views() {
    int32_t size = 0;
    char* text = read_whole_file(COCKPIT_VIEW_FILE, &size);
    if (text == nullptr) view_file_error("Failed to load the cockpit.vew file !");
    open_progress_panel("Visuals", COCKPIT_PANELS);
    const char* p = text;
    const char* end = text + size;
    for (int n = 0; n < COCKPIT_PANELS; ++n) {
        view_record r{};
        const int items = read_record(p, end, &r);
        if (items < 0) {
            mfree(text);
            view_file_error("Error in num items in cockpit.vew file !");
        }
        if (items != RECORD_ITEMS) {
            mfree(text);
            view_file_error("Error in cockpit.vew file !");
        }
        cockpit_view_entry& up = cockpit_upper_views[static_cast<size_t>(n)];
        cockpit_view_entry& low = cockpit_lower_views[static_cast<size_t>(n)];
        up = cockpit_view_entry{};
        low = cockpit_view_entry{};
        std::memcpy(up.picture_name, r.names[0], COCKPIT_NAME_SIZE);
        std::memcpy(low.picture_name, r.names[1], COCKPIT_NAME_SIZE);
        std::memcpy(up.mask_name, r.names[2], COCKPIT_NAME_SIZE);
        std::memcpy(low.mask_name, r.names[3], COCKPIT_NAME_SIZE);
        cockpit_panel_values[static_cast<size_t>(n)] = r.value;
        for (const char* name : r.names) error_note_name_origin(name, COCKPIT_VIEW_FILE);
    }
    mfree(text);
    for (int n = 0; n < COCKPIT_PANELS; ++n) {
        step_progress_panel();
        take_picture(n, true);
        check_mask(n, true);
        take_picture(n, false);
        check_mask(n, false);
    }
    close_progress_panel();
    cockpit_views_read = 1;
}

void view_compile_cockpit_masks() {
    if (cockpit_views_read == 0 || cockpit_views_loaded != 0) return;
    for (int n = 0; n < COCKPIT_PANELS; ++n) {
        compile_mask_of(n, true);
        compile_mask_of(n, false);
    }
    // The panels' pictures are read now too, so turning the head in flight never waits on the disc.
    for (auto* views : {&cockpit_upper_views, &cockpit_lower_views})
        for (const cockpit_view_entry& e : *views)
            if (e.picture_owned != 0) image_get_data(e.picture_slot);
    for (int n = 0; n < COCKPIT_PANELS; ++n) {
        const size_t i = static_cast<size_t>(n);
        cockpit_panel_windows[i] = cockpit_window_of(cockpit_upper_extents[i], cockpit_lower_extents[i]);
        cockpit_panel_values[i] = cockpit_panel_offset(cockpit_panel_values[i], cockpit_panel_windows[i].height);
    }
    cockpit_views_loaded = 1;
}

void view_load_cockpit_views() {
    view_read_cockpit_views();
    view_compile_cockpit_masks();
}

void view_free_cockpit_views() {
    for (auto* views : {&cockpit_upper_views, &cockpit_lower_views})
        for (cockpit_view_entry& e : *views) {
            if (e.picture_owned != 0) image_unload_image(e.picture_slot, IMAGE_UNLOAD_ALL);
            if (e.list_owned != 0 && e.list.words != nullptr) mfree(e.list.words);
            e = cockpit_view_entry{};
        }
    cockpit_views_loaded = 0;
    cockpit_views_read = 0;
}

panel_window view_panel_window(int panel) {
    if (!cockpit_views_loaded || panel < 0 || panel >= COCKPIT_PANELS) return {0, 0, 640, 480};
    return cockpit_panel_windows[static_cast<size_t>(panel)];
}

float view_panel_value(int panel) {
    if (!cockpit_views_loaded || panel < 0 || panel >= COCKPIT_PANELS) return 0.0f;
    return cockpit_panel_values[static_cast<size_t>(panel)];
}

void view_decode_panel(int panel) {
    if (!cockpit_views_loaded || panel < 0 || panel >= COCKPIT_PANELS || screen_back_buffer == nullptr) return;
    image_decode_to_buffer(cockpit_upper_views[static_cast<size_t>(panel)].picture_slot, screen_back_buffer);
    image_decode_to_buffer(cockpit_lower_views[static_cast<size_t>(panel)].picture_slot, screen_back_buffer + HALF_BYTES);
}

void view_decode_current_panel() { view_decode_panel(cockpit_panel_index); }

bool view_panel_shown_parts(std::vector<int32_t>& row_first, std::vector<int16_t>& spans) {
    const int panel = cockpit_panel_index;
    if (!cockpit_views_loaded || panel < 0 || panel >= COCKPIT_PANELS) return false;
    // The lists run as view_overlay_panel runs them, marking what they would read.
    const int sx = view_horizontal_scale(), sy = view_vertical_scale();
    const int64_t shift = vo_view_mode == VIEW_MFD ? LARGE_DISPLAY_SHIFT / sx : 0;
    const int64_t picture_size = static_cast<int64_t>(CAMERA0_WIDTH) * CAMERA0_HEIGHT;
    std::vector<uint8_t> reads(static_cast<size_t>(picture_size), 0);
    const overlay_source upper{reads.data(), picture_size, -shift};
    const overlay_source lower{reads.data(), picture_size, (sy == 2 ? HALF_BYTES / 2 : HALF_BYTES) - shift};
    overlay_mark_reads(cockpit_upper_views[static_cast<size_t>(panel)].list, upper, sx == 2, sy == 2, reads.data());
    overlay_mark_reads(cockpit_lower_views[static_cast<size_t>(panel)].list, lower, sx == 2, sy == 2, reads.data());
    row_first.assign(1, 0);
    spans.clear();
    for (int y = 0; y < CAMERA0_HEIGHT; ++y) {
        const uint8_t* row = reads.data() + static_cast<ptrdiff_t>(y) * CAMERA0_WIDTH;
        for (int x = 0; x < CAMERA0_WIDTH;) {
            if (row[x] == 0) {
                ++x;
                continue;
            }
            const int from = x;
            while (x < CAMERA0_WIDTH && row[x] != 0) ++x;
            spans.push_back(static_cast<int16_t>(from));
            spans.push_back(static_cast<int16_t>(x));
        }
        row_first.push_back(static_cast<int32_t>(spans.size() / 2));
    }
    return true;
}

void view_overlay_panel() {
    const int panel = cockpit_panel_index;
    if (!cockpit_views_loaded || panel < 0 || panel >= COCKPIT_PANELS || screen_back_buffer == nullptr) return;
    const int sx = view_horizontal_scale(), sy = view_vertical_scale();
    // The large-display views show the 3D image moved right, so its first column lands on the display's.
    const int64_t shift = vo_view_mode == VIEW_MFD ? LARGE_DISPLAY_SHIFT / sx : 0;
    const int64_t picture_size = static_cast<int64_t>(CAMERA0_WIDTH) * CAMERA0_HEIGHT;
    const overlay_source upper_cockpit{screen_back_buffer, SCREEN_BUFFER_SIZE, 0};
    const overlay_source lower_cockpit{screen_back_buffer, SCREEN_BUFFER_SIZE, HALF_BYTES};
    const overlay_source upper_picture{camera_pixels_table[0], picture_size, -shift};
    const overlay_source lower_picture{camera_pixels_table[0], picture_size, (sy == 2 ? HALF_BYTES / 2 : HALF_BYTES) - shift};
    auto run = sx == 1 ? (sy == 1 ? overlay_copy : overlay_copy_resume) : (sy == 1 ? overlay_merge : overlay_merge_resume);
    overlay_banked_flag = 0;
    run(cockpit_upper_views[static_cast<size_t>(panel)].list, upper_cockpit, upper_picture);
    overlay_banked_flag = 1;
    run(cockpit_lower_views[static_cast<size_t>(panel)].list, lower_cockpit, lower_picture);
    clear_redraw_flags();
}
