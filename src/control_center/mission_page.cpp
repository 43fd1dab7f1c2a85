// The mission page's choice boxes, list rows and briefing map drag, and the fly button's checks.
#include "control_center/cc.h"
#include "control_center/cc_navigation.h"
#include "control_center/difficulty.h"
#include "control_center/missions.h"
#include "control_center/pages.h"
#include "control_center/pilot_file.h"
#include "frame/mouse.h"
#include "frame/panel.h"
#include "frame/settings.h"
#include "maps/map.h"
#include "sim/te.h"

#include <cstring>

namespace {

// The boxes from the top: instant action, training, active duty, saved missions.
enum choice_box : size_t { BOX_INSTANT, BOX_TRAINING, BOX_ACTIVE, BOX_SAVED, BOX_COUNT };
constexpr std::array<int, BOX_SAVED> KIND_OF_BOX = {MISSION_INSTANT, MISSION_TRAINING, MISSION_ACTIVE};

// Where the pointer was at the last step of a drag of the briefing map.
int32_t g_anchor_x = 0, g_anchor_y = 0;

const char* fly_refusal() {
    if (const char* refusal = cc_pilot_state_refusal()) return refusal;
    if (settings_block.pilot_name[0] == '\0') return "NO PILOT IS SELECTED!";
    if (restore_saved_mission_flag) missions_take_saved_entry();
    if (missions_final_selected() &&
        std::memcmp(settings_block.realism_options, realism_presets[PRESET_ACE].data(), REALISM_OPTION_COUNT) != 0)
        return "ACE DIFFICULTY NOT CHOSEN!";
    return nullptr;
}

}  // namespace

const char* cc_pilot_state_refusal() {
    const int state = cc_pilot_file.career.pilot_state;
    if (state == 2) return "CURRENT PILOT IS DEAD!";
    if (state == 3) return "CURRENT PILOT IS RETIRED!";
    return nullptr;
}

void missions_choice_callback(gui_button_record* b, int event) {
    if (!cc_toggle_released(b, event)) return;
    size_t chosen = BOX_COUNT;
    for (size_t i = 0; i < BOX_COUNT; ++i)
        if (cc_pages.mission_kind_boxes[i] == b) chosen = i;
    if (chosen == BOX_COUNT) return;
    map_clear_objects();
    gui_list_record* list = cc_pages.mission_list;
    if (list != nullptr) list->scroll = 0;
    for (size_t i = 0; i < BOX_COUNT; ++i) {
        gui_button_record* box = cc_pages.mission_kind_boxes[i];
        if (box != nullptr && i != chosen) cc_set_box(box, 0);
    }
    cc_set_box(b, 1);
    const uint8_t was_saved = mission_list.saved_mode;
    mission_list.saved_mode = chosen == BOX_SAVED ? 1 : 0;
    if (chosen != BOX_SAVED) settings_block.mission_kind = static_cast<uint8_t>(KIND_OF_BOX[chosen]);
    // The selection of the other mode means nothing in this one.
    if (was_saved != mission_list.saved_mode) mission_list.selected_mission = -1;
    missions_fill_list_gadget();
    missions_row_callback(list, missions_row_of_kind(settings_block.mission_kind));
}

void missions_row_callback(gui_list_record* list, int row) {
    map_clear_objects();
    if (list != nullptr) list->selected = row;
    if (row != -1) missions_show_summary(row);
    if (!mission_list.saved_mode) {
        missions_row_of_kind(settings_block.mission_kind) = row;
        restore_saved_mission_flag = 0;
    } else {
        row_saved = row;
        const bool listed = list != nullptr && list->row_count > 0;
        restore_saved_mission_flag = listed && row != -1 ? 1 : 0;
        if (const saved_mission_entry* e = missions_chosen_saved_entry(); e != nullptr)
            std::snprintf(settings_block.save_file_path, sizeof settings_block.save_file_path, "%s", e->save_file);
    }
    map_plot_entities();
    cc_update_status_panel();
    cc_redraw_page();
    // Over the page as drawn: a box drawn before would be drawn over.
    if (mission_list.saved_mode) missions_say_saved_list_damaged();
}

void briefing_map_drag_callback(gui_button_record*, int event) {
    if (event == GUI_PRESSED) {
        g_anchor_x = gui_mouse_x;
        g_anchor_y = gui_mouse_y;
        return;
    }
    if (event != GUI_HELD && event != GUI_REPEAT) return;
    const int32_t x = gui_mouse_x, y = gui_mouse_y;
    const int32_t offset_x = g_anchor_x - x, offset_y = g_anchor_y - y;
    int32_t moved_x = offset_x, moved_y = offset_y;
    map_scroll(moved_x, moved_y);
    // Where the map could not follow, the pointer stays on the point of the map it grabbed.
    const int32_t anchor_x = moved_x == offset_x ? x : g_anchor_x - moved_x;
    const int32_t anchor_y = moved_y == offset_y ? y : g_anchor_y - moved_y;
    if (moved_x != offset_x || moved_y != offset_y) mouse_set_pointer(anchor_x, anchor_y);
    g_anchor_x = anchor_x;
    g_anchor_y = anchor_y;
}

void briefing_map_page_hook() {
    if (!map_rebuild_flag) {
        // The page's background was drawn over the map: show the same window again.
        int32_t dx = 0, dy = 0;
        map_scroll(dx, dy);
        return;
    }
    map_assemble();
    map_rebuild_flag = 0;
}

void cc_fly_callback(gui_button_record* b, int event) {
    if (!cc_button_released(b, event)) return;
    if (const char* refusal = fly_refusal()) {
        show_message_box(refusal);
        gui_fly_flag = 0;
        return;
    }
    gui_fly_flag = 1;
}
