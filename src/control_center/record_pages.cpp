// The pilot record and mission summary pages: the career, each mission flown, the tabs and the browsing arrows.
#include "control_center/cc_navigation.h"
#include "control_center/pages.h"
#include "control_center/pilot_file.h"
#include "control_center/pilots.h"
#include "control_center/record_pages.h"
#include "frame/error.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/settings.h"
#include "sim/bkp.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Index into cc_pilot_file.entries of the mission the summary shows, or -1 when it shows none.
int32_t cc_record_entry = -1;
// Index into cc_pilot_file.theaters that the summary browses.
int32_t cc_record_theater = 0;
// The mission_kind the summary lists: the tabs set 1 for active, 0 for training and 2 for instant.
int32_t history_kind = 0;

namespace {

constexpr std::array<const char*, PILOT_RANKS> RANK_NAMES = {"Lieutenant", "Captain", "Major", "Lieutenant-Colonel",
                                                             "Colonel", "General"};
constexpr std::array<const char*, 4> STATE_NAMES = {"Training", "Active", "Deceased", "Retired"};
constexpr std::array<const char*, 3> AIRCRAFT_NAMES = {"Undamaged", "Damaged", "Destroyed"};
// Medal kind m (from 1 up) uses element m - 1 of this array and of MEDAL_PICTURES. Kind 0 is never
// shown.
constexpr std::array<const char*, 5> MEDAL_SHORT = {"PH ", "BS ", "DFC ", "SS ", "MH "};
constexpr std::array<const char*, 5> MEDAL_PICTURES = {"cd:bmps/medal1.bmp", "cd:bmps/medal2.bmp", "cd:bmps/medal3.bmp",
                                                       "cd:bmps/medal4.bmp", "cd:bmps/medal5.bmp"};

// The record page's labels, in the order the page holds them.
enum record_label : size_t {
    RECORD_NAME, RECORD_RANK, RECORD_STATE, RECORD_SUCCESSES, RECORD_AIR_KILLS, RECORD_SURFACE_KILLS, RECORD_FRIENDLY,
    RECORD_CALLSIGN, RECORD_DATE, RECORD_FLIGHT_TIME, RECORD_DIFFICULTY, RECORD_LOST, RECORD_MISSILES, RECORD_GUN,
    RECORD_BOMBS,
};
// The mission summary's labels, likewise.
enum summary_label : size_t {
    SUMMARY_THEATER, SUMMARY_DATE, SUMMARY_AIRCRAFT, SUMMARY_RESULT, SUMMARY_AIR_KILLS, SUMMARY_SURFACE_KILLS,
    SUMMARY_FRIENDLY, SUMMARY_TITLE, SUMMARY_FLIGHT_TIME, SUMMARY_MEDALS, SUMMARY_DIFFICULTY, SUMMARY_MISSILES,
    SUMMARY_GUN, SUMMARY_BOMBS, SUMMARY_LABELS,
};


void set_record(record_label i, const std::string& text) { cc_set_label(cc_pages.record_values[i], text); }

// The theater and the mission lines stand between their browsing arrows: a text is cut before
// it would run under the up arrow.
std::string fitted_between_arrows(summary_label i, const std::string& text) {
    // Only the theater label (up arrow 1) and the title label (up arrow 3) are fitted; other
    // labels pass through. Example: arrow at x 500 and a label at x 300 with offset 10 leaves 189
    // pixels. The text is first cut to the label's size, then letters come off the end until it
    // fits.
    const gui_text_label_record* label = cc_pages.summary_values[i];
    const gui_button_record* arrow = i == SUMMARY_THEATER ? cc_pages.summary_browse[1]
                                     : i == SUMMARY_TITLE ? cc_pages.summary_browse[3]
                                                          : nullptr;
    if (label == nullptr || arrow == nullptr) return text;
    const int room = arrow->x - 1 - (label->x + label->x_offset);
    std::string fitted = text.substr(0, GUI_LABEL_TEXT_SIZE - 1);
    while (!fitted.empty() && gui_text_width(fitted.c_str(), label->font) > room) fitted.pop_back();
    return fitted;
}

void set_summary(summary_label i, const std::string& text) {
    cc_set_label(cc_pages.summary_values[i], fitted_between_arrows(i, text));
}

void set_summary_all(const std::string& text) {
    for (size_t i = 0; i < SUMMARY_LABELS; ++i) set_summary(static_cast<summary_label>(i), text);
}

void set_box(gui_text_box_record* box, const std::string& text) {
    // Skips a missing box.
    if (box != nullptr) gui_set_box_text(box, text.c_str());
}

// The names of the pilot file's entries whose files were not found, each said once a run.
std::vector<std::string> g_unfound_names;

// The pilot file the record pages show.
std::string shown_pilot_file() {
    // Empty when no pilot is chosen, so the unfound-name notes then carry no file name.
    return pilot_roster.current >= 0
               ? PILOTS_DIRECTORY + std::string(pilot_roster.entries[static_cast<size_t>(pilot_roster.current)].file)
               : std::string();
}

// The first line (or the first word) of a whole text file a mission entry names. A name in a
// pilot file may name no file (a damaged entry, a theater since removed): it shows "NA", and the
// exit report says once which name of which pilot file it was.
std::string first_of_file(const std::string& name, const char* stops, const char* kind, const char* shown) {
    // Notes are keyed by pilot file and name, so the same missing name in two pilot files is
    // reported twice, but only once per run for each file. The result stops at the first character
    // in stops: a space cuts a mission file to its first word.
    char* text = read_whole_file(name.c_str());
    if (text == nullptr) {
        const std::string holder = shown_pilot_file();
        const std::string key = holder + "@" + name;
        if (std::find(g_unfound_names.begin(), g_unfound_names.end(), key) == g_unfound_names.end()) {
            g_unfound_names.push_back(key);
            const std::string note = std::string(kind) + " file \"" + name + "\" not found, its " + shown + " shown as NA";
            error_note_file(note.c_str(), holder.c_str());
        }
        return "NA";
    }
    std::string first(text, std::strcspn(text, stops));
    mfree(text);
    return first;
}

std::string theater_line(const std::string& theater) { return first_of_file(theater, "\r\n", "Theater", "name"); }

bool entry_shown(int i) {
    // A theater index out of range matches nothing. An entry must also have the tab's mission
    // kind.
    const cc_pilot_entry& e = cc_pilot_file.entries[static_cast<size_t>(i)];
    return e.result.mission_kind == history_kind && cc_record_theater >= 0 &&
           cc_record_theater < static_cast<int>(cc_pilot_file.theaters.size()) &&
           e.theater == cc_pilot_file.theaters[static_cast<size_t>(cc_record_theater)];
}

void show_entry(int i) {
    // Set first: cc_show_mission_summary reads cc_record_entry to pick the entry.
    cc_record_entry = i;
    cc_show_mission_summary();
    debrief_format_shot();
}

void clear_summary() {
    cc_record_entry = -1;
    set_summary_all("");
    set_box(cc_pages.shot_log_text, "");
    set_box(cc_pages.debrief_text, "");
}

// The first entry of the kind in the current theater; with none, the page is empty.
void show_first_entry() {
    // Shows the earliest matching entry in file order.
    for (int i = 0; i < static_cast<int>(cc_pilot_file.entries.size()); ++i)
        if (entry_shown(i)) return show_entry(i);
    // A file with no entries at all shows "NA" (or blanks when the file is absent) through
    // cc_show_mission_summary.
    if (cc_pilot_file.entries.empty()) {
        cc_record_entry = -1;
        cc_show_mission_summary();
        set_box(cc_pages.shot_log_text, "");
        return;
    }
    // Entries exist but none matches this kind and theater, so every field is blanked.
    clear_summary();
}

void step_theater(int step) {
    const int next = cc_record_theater + step;
    // No wrap-around: at the first or last theater the step does nothing.
    if (next < 0 || next >= static_cast<int>(cc_pilot_file.theaters.size())) return;
    cc_record_theater = next;
    show_first_entry();
    // A theater without a mission of this kind still names itself.
    if (cc_record_entry < 0) set_summary(SUMMARY_THEATER, theater_line(cc_pilot_file.theaters[static_cast<size_t>(next)]));
}

void step_entry(int step) {
    if (cc_record_entry < 0) return;
    // Searches from the current entry in the step's direction for the next shown one. When none is
    // found, the current entry stays.
    for (int i = cc_record_entry + step; i >= 0 && i < static_cast<int>(cc_pilot_file.entries.size()); i += step)
        if (entry_shown(i)) return show_entry(i);
}

void show_record_tab(gui_button_record* b, int event, int number, int bar_y1, int bar_y2, int kind) {
    if (!cc_button_released(b, event)) return;
    // A kind of -1 (the pilot record tab) keeps the summary's filter and entry as they are.
    if (kind >= 0) {
        history_kind = kind;
        show_first_entry();
    }
    // The tab's bar is set to run from bar_y1 to bar_y2 before the page is shown.
    gui_set_page_bar(gui_page_table[static_cast<size_t>(number)], 606, bar_y1, 606, bar_y2, 27);
    cc_show_page(number);
}

}  // namespace

std::string record_date_text(const plt_date& d) {
    static constexpr std::array<const char*, 12> months = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                           "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    // A month outside 1 to 12 shows as "NA", followed by the day and year as stored.
    const std::string month = d.month >= 1 && d.month <= 12 ? months[static_cast<size_t>(d.month - 1)] : "NA";
    return month + " " + std::to_string(d.day) + " " + std::to_string(d.year);
}

std::string record_time_text(float seconds) {
    // Whole hours, however many: a career runs past a day.
    const double s = seconds > 0.0f && seconds <= FLIGHT_TIME_MAX ? static_cast<double>(seconds) : 0.0;
    const auto whole = static_cast<int64_t>(s);
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(whole / 3600),
                  static_cast<long long>(whole / 60 % 60));
    return text;
}

std::string record_share_text(int32_t hits, int32_t misses) {
    if (hits == 0 && misses == 0) return "NA";
    // The sum is taken in 64 bits so large counts do not overflow. The percentage is rounded down:
    // 2 hits and 1 miss give "66%". A zero sum (hits equal to minus misses) also gives "NA".
    const int64_t sum = static_cast<int64_t>(hits) + misses;
    if (sum == 0) return "NA";
    return std::to_string(static_cast<int64_t>(hits) * 100 / sum) + "%";
}

void cc_show_pilot_record() {
    const pilot_roster_entry* entry =
        pilot_roster.current >= 0 ? &pilot_roster.entries[static_cast<size_t>(pilot_roster.current)] : nullptr;
    // Without a chosen pilot there is no file to read: the record shows a new career.
    cc_read_pilot_file(entry != nullptr ? (PILOTS_DIRECTORY + std::string(entry->file)).c_str() : "");
    // A new pilot starts at the first theater with no mission chosen.
    cc_record_theater = 0;
    cc_record_entry = -1;
    const pilot_career_block& c = cc_pilot_file.career;
    set_record(RECORD_NAME, cc_pilot_file.name);
    set_record(RECORD_RANK, cc_name_of(RANK_NAMES, c.rank));
    set_record(RECORD_STATE, cc_name_of(STATE_NAMES, c.pilot_state));
    set_record(RECORD_SUCCESSES, std::to_string(c.missions_completed));
    set_record(RECORD_AIR_KILLS, std::to_string(c.air_kills));
    set_record(RECORD_SURFACE_KILLS, std::to_string(c.surface_kills));
    set_record(RECORD_FRIENDLY, std::to_string(c.friendly_kills));
    set_record(RECORD_DIFFICULTY, std::to_string(c.average_difficulty));
    set_record(RECORD_DATE, record_date_text(c.rank_date));
    set_record(RECORD_FLIGHT_TIME, record_time_text(c.flight_time));
    set_record(RECORD_CALLSIGN, settings_text(settings_block.pilot_callsign));
    set_record(RECORD_LOST, std::to_string(c.aircraft_lost));
    set_record(RECORD_MISSILES, record_share_text(c.missile_hits, c.missile_misses));
    set_record(RECORD_GUN, record_share_text(c.gun_hits, c.gun_misses));
    set_record(RECORD_BOMBS, record_share_text(c.bomb_hits, c.bomb_misses));
    cc_clear_medals();
    int place = 0;
    // Medals fill consecutive places, one for each kind with a nonzero count, and the count is
    // passed along.
    for (int m = 1; m < MEDAL_KINDS; ++m)
        if (c.medals[m] != 0) cc_show_medal(place++, MEDAL_PICTURES[static_cast<size_t>(m - 1)], c.medals[m]);
    // The portrait is shown only for a chosen pilot whose entry names one.
    if (entry != nullptr && entry->picture[0] != '\0') cc_show_pilot_picture(entry->picture);
}

void cc_show_mission_summary() {
    if (cc_pilot_file.entries.empty() || cc_record_entry < 0 ||
        cc_record_entry >= static_cast<int>(cc_pilot_file.entries.size())) {
        // Without a valid entry, fields read "NA" if the pilot file was present and are blank
        // otherwise.
        const std::string text = cc_pilot_file.present ? "NA" : "";
        set_summary_all(text);
        set_box(cc_pages.debrief_text, text);
        return;
    }
    const cc_pilot_entry& e = cc_pilot_file.entries[static_cast<size_t>(cc_record_entry)];
    const mission_result_block& r = e.result;
    set_summary(SUMMARY_THEATER, theater_line(e.theater));
    set_summary(SUMMARY_TITLE, first_of_file(e.mission, " \r\n", "Mission", "title"));
    set_summary(SUMMARY_DATE, record_date_text(r.flight_date));
    set_summary(SUMMARY_AIRCRAFT, cc_name_of(AIRCRAFT_NAMES, r.aircraft));
    set_summary(SUMMARY_RESULT, r.success ? "Complete" : "Incomplete");
    set_summary(SUMMARY_AIR_KILLS, std::to_string(r.air_kills));
    set_summary(SUMMARY_SURFACE_KILLS, std::to_string(r.surface_kills));
    set_summary(SUMMARY_FRIENDLY, std::to_string(r.friendly_kills));
    set_summary(SUMMARY_FLIGHT_TIME, record_time_text(r.flight_time));
    std::string medals;
    for (int m = 1; m < MEDAL_KINDS; ++m)
        if (r.medals[m] != 0) medals += MEDAL_SHORT[static_cast<size_t>(m - 1)];
    set_summary(SUMMARY_MEDALS, medals.empty() ? "None" : medals);
    set_summary(SUMMARY_DIFFICULTY, std::to_string(r.difficulty));
    set_summary(SUMMARY_MISSILES, record_share_text(r.missile_hits, r.missile_misses));
    set_summary(SUMMARY_GUN, record_share_text(r.gun_hits, r.gun_misses));
    set_summary(SUMMARY_BOMBS, record_share_text(r.bomb_hits, r.bomb_misses));
    // strnlen bounds the debrief text to DEBRIEF_TEXT_SIZE, so a field filled to the end without a
    // terminator is still read safely.
    set_box(cc_pages.debrief_text, std::string(r.skp_debrief_text, strnlen(r.skp_debrief_text, DEBRIEF_TEXT_SIZE)));
}

// ---- the tabs and the browsing arrows ----------------------------------------------------------

void pilot_record_page_callback(gui_button_record* b, int event) { show_record_tab(b, event, CC_PAGE_PILOT_RECORD, 33, 112, -1); }
// Does the same as pilot_record_page_callback.
void record_tab_pilot_callback(gui_button_record* b, int event) { show_record_tab(b, event, CC_PAGE_PILOT_RECORD, 33, 112, -1); }
void record_tab_active_callback(gui_button_record* b, int event) {
    // Lists active missions (kind 1).
    show_record_tab(b, event, CC_PAGE_MISSION_SUMMARY, 112, 194, 1);
}
void record_tab_training_callback(gui_button_record* b, int event) {
    // Lists training missions (kind 0).
    show_record_tab(b, event, CC_PAGE_MISSION_SUMMARY, 194, 275, 0);
}
void record_tab_instant_callback(gui_button_record* b, int event) {
    // Lists instant missions (kind 2).
    show_record_tab(b, event, CC_PAGE_MISSION_SUMMARY, 275, 355, 2);
}

void record_browse_callback(gui_button_record* b, int event) {
    if (!cc_button_released(b, event)) return;
    const auto& arrows = cc_pages.summary_browse;
    // Down arrows step back, up arrows forward: the theater's pair, then the mission's.
    if (b == arrows[0]) step_theater(-1);
    // Each arrow is compared separately. The page is redrawn after any released button, even one
    // that is not an arrow.
    if (b == arrows[1]) step_theater(1);
    if (b == arrows[2]) step_entry(-1);
    if (b == arrows[3]) step_entry(1);
    cc_redraw_page();
}
