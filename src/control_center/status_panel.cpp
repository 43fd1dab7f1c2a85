// The main page's status panel: pilot, theater, mission, mode, loadout, difficulty and preferences at a glance.
#include "control_center/cc_navigation.h"
#include "control_center/difficulty.h"
#include "control_center/missions.h"
#include "control_center/pages.h"
#include "control_center/pilot_file.h"
#include "control_center/preferences.h"
#include "control_center/theater.h"
#include "frame/settings.h"

#include <array>
#include <string>

namespace {

// Each short name ends with a blank, so the pilot's name follows it directly: index 2 gives "Maj "
// and then the name.
constexpr std::array<const char*, PILOT_RANKS> RANK_SHORT = {"Lt ", "Capt ", "Maj ", "Lt-Col ", "Col ", "Gen "};
// Picked by the settings' mission kind, unless a restored saved mission shows "(Restored)"
// instead.
constexpr std::array<const char*, 3> KIND_NAMES = {"Training", "Active Duty", "Instant Action"};
// The trailing blanks let the pieces be joined as they stand, e.g. "Joystick " plus "Pedals" gives
// "Joystick Pedals".
constexpr std::array<const char*, 5> CONTROL_NAMES = {"Keyboard ", "Mouse ", "Joystick ", "F16 FLCS ", "FCS WCS "};
constexpr std::array<const char*, 4> DETAIL_NAMES = {"Low Detail ", "Medium Detail ", "Medium/High Detail ",
                                                     "High Detail "};
// Each value indexes both the text array and cc_pages.status_labels, so the order here decides
// which label shows which text.
enum status_label : size_t {
    STATUS_PILOT, STATUS_CALLSIGN, STATUS_FATE, STATUS_THEATER, STATUS_MISSION, STATUS_MODE,
    STATUS_LOADOUT, STATUS_PRESET, STATUS_LEVEL, STATUS_CONTROLS, STATUS_THROTTLE, STATUS_DISPLAY,
};


// Null when no theater is chosen (selected_theater starts at -1) or the index is out of range; the
// slot itself may also be empty.
const theater_record* selected_theater_record() {
    if (selected_theater < 0 || selected_theater >= THEATER_MAX) return nullptr;
    return theater_list[static_cast<size_t>(selected_theater)];
}

}  // namespace

// Only builds the texts; a text stays empty when there is nothing to show, such as a living
// pilot's fate or a missing analog throttle.
std::array<std::string, STATUS_LABELS> cc_status_texts() {
    const settings_block_record& s = settings_block;
    std::array<std::string, STATUS_LABELS> t;
    // With no pilot chosen there is no rank to show either.
    const std::string pilot = settings_text(s.pilot_name);
    t[STATUS_PILOT] = pilot.empty() ? "" : cc_name_of(RANK_SHORT, cc_pilot_file.career.rank) + pilot;
    t[STATUS_CALLSIGN] = settings_text(s.pilot_callsign);
    const int state = cc_pilot_file.career.pilot_state;
    t[STATUS_FATE] = state == 2 ? "(Deceased)" : (state == 3 ? "(Retired)" : "");
    if (const theater_record* th = selected_theater_record(); th != nullptr && th->text != nullptr) t[STATUS_THEATER] = th->text;
    t[STATUS_MISSION] = missions_status_title();
    t[STATUS_MODE] = restore_saved_mission_flag ? "(Restored)" : cc_name_of(KIND_NAMES, s.mission_kind);
    t[STATUS_LEVEL] = "Level " + std::to_string(difficulty_level(difficulty_options_of(s)));
    t[STATUS_LOADOUT] = s.loadout_changed ? "Custom" : "Default";
    // A negative index means the realism options match no named preset.
    const int preset = difficulty_find_preset(s.realism_options);
    t[STATUS_PRESET] = preset < 0 ? "Custom " : realism_preset_names[static_cast<size_t>(preset)];
    t[STATUS_THROTTLE] = s.analog_throttle_fitted ? "Analog Throttle" : "";
    t[STATUS_CONTROLS] = cc_name_of(CONTROL_NAMES, s.joystick_kind) + (s.pedals_fitted ? "Pedals" : "");
    // e.g. a nonzero panel setting, high detail and weather give "PLM High Detail Weather ".
    t[STATUS_DISPLAY] = std::string(s.panel_setting != 0 ? "PLM " : "") + cc_name_of(DETAIL_NAMES, s.detail_level) +
                        (s.weather ? "Weather " : "");
    return t;
}

// theater_choose and cc_refresh_mission_page call this after they change the theater, so the panel
// follows the choice.
void cc_update_status_panel() {
    const auto texts = cc_status_texts();
    for (size_t i = 0; i < STATUS_LABELS; ++i) {
        gui_text_label_record* label = cc_pages.status_labels[i];
        if (label == nullptr) continue;
        // A label takes no more than its text field; the panel shows what fits.
        gui_set_label_text(label, texts[i].substr(0, GUI_LABEL_TEXT_SIZE - 1).c_str());
    }
    const theater_record* th = selected_theater_record();
    if (cc_pages.theater_text != nullptr)
        gui_set_box_text(cc_pages.theater_text, th != nullptr && th->description != nullptr ? th->description : "");
}
