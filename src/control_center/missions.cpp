// Missions: the main mission files as the Control Center reads them, the theater's mission list, selection and summary.
#include "control_center/missions.h"

#include "control_center/cc.h"
#include "control_center/difficulty.h"
#include "control_center/loadout.h"
#include "control_center/pages.h"
#include "control_center/pilot_file.h"
#include "control_center/theater.h"
#include "frame/error.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/settings.h"
#include "maps/map.h"
#include "platform/platform.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string_view>

// Holds the theater's mission records, the saved-mission record, the summary text, the selection
// and the row map. Every function below reads or changes it.
mission_list_record mission_list = {};
// The selected row within each mission kind's list, with -1 for none. A row equals the mission's
// ordinal within its kind.
int32_t row_training = -1, row_active = -1, row_instant = -1, row_saved = -1;

namespace {

constexpr const char* NO_MISSION_FILE = "Mission file not found";
constexpr const char* SAVED_MISSIONS_TEXT = "PREVIOUSLY SAVED MISSIONS FOR CURRENT PILOT AND THEATER";
constexpr const char* TACTICAL_NUCLEAR = "Tactical Nuclear";
constexpr const char* FINAL_RANK = "general";
constexpr const char* FINAL_OFFICER = "Mirel";
constexpr int BRIEFING_LINES_BELOW_RANK = 5;

struct nuclear_pair {
    const char* rank;
    const char* officer;
};
// The officers who may approve the nuclear store, each for missions of one rank.
constexpr std::array<nuclear_pair, 6> NUCLEAR_PAIRS = {{{"captain", "Ismo"},
                                                        {"colonel", "Dorun"},
                                                        {"major", "Tarn"},
                                                        {"lieutenant", "Brosk"},
                                                        {"lt_colonel", "Quo"},
                                                        {"general", "Ulbrek"}}};

// Ordered like the labelled array in missions_read_mission_file; index i names the i-th label
// there.
constexpr std::array<const char*, MISSION_LABELS> LABEL_MESSAGES = {
    "BMP1 not found in mission file", "BMP2 not found in mission file", "GRP8 not found in mission file",
    "RWB0 not found in mission file", "GRP1 not found in mission file", "RWB1 not found in mission file",
    "GRP2 not found in mission file", "RWB2 not found in mission file", "GRP3 not found in mission file",
    "RWB3 not found in mission file"};

// The text of a mission file and the scans over it. Every scan stops at `end`, the first NUL
// of the file as read, so a file that ends early is never read past; the parser cuts fields
// only after every scan is done.
struct mission_text {
    char* begin;
    char* end;

    // Returns end when no character of `any` occurs. Chains of finds and next_line calls therefore
    // stay at end once the file runs out, rather than reading past it.
    char* find(char* p, const char* any) const {
        for (; p < end; ++p)
            if (std::strchr(any, *p) != nullptr) return p;
        return end;
    }
    // The start of the line after the one that holds p.
    char* next_line(char* p) const {
        // When the last line has no LF, this returns end, so every later field becomes empty.
        char* lf = find(p, "\n");
        return lf < end ? lf + 1 : end;
    }
    char* line_end(char* p) const { return find(p, "\r\n"); }
    // Searches the half-open range [from, to) as a string_view, so it neither needs nor stops at a
    // NUL.
    bool contains(char* from, char* to, const char* what) const {
        return std::string_view(from, static_cast<size_t>(to - from)).find(what) != std::string_view::npos;
    }
};

// A field from its start to its stop; cut once every scan is done.
struct mission_field {
    char** out;
    char* start;
    char* stop;
};

template <size_t N>
void copy_name(char (&field)[N], const char* text) {
    std::snprintf(field, N, "%s", text);
}

int32_t& counter_of(int kind, int32_t& training, int32_t& active, int32_t& instant) {
    // Any kind other than active or instant is counted as training.
    return kind == MISSION_ACTIVE ? active : (kind == MISSION_INSTANT ? instant : training);
}

const theater_record* selected_theater_record() {
    if (selected_theater < 0 || selected_theater >= THEATER_MAX) return nullptr;
    return theater_list[static_cast<size_t>(selected_theater)];
}

gui_text_label_record mission_row(const char* text) {
    gui_text_label_record row{};
    row.font = 0;
    row.left_flag = 1;
    row.x_offset = 2;
    row.field_width = MISSION_ROW_WIDTH;
    // Text longer than MISSION_ROW_WIDTH is cut to that many characters.
    std::snprintf(row.text, sizeof row.text, "%.*s", MISSION_ROW_WIDTH, text);
    return row;
}

void set_summary_box(const char* text) {
    if (cc_pages.mission_text != nullptr) gui_set_box_text(cc_pages.mission_text, text);
}

// A list row for a mission. The list takes no row without text, and a row left out would move
// every later row onto another mission (or another pilot's save, for a deletion): a file whose
// first line holds no title is listed under its own name.
gui_text_label_record mission_row(const std::string& title, const char* file_name) {
    if (!title.empty()) return mission_row(title.c_str());
    const char* name = file_name;
    // Keeps what follows the last backslash, slash or colon. For example, "data\m01.txt" is listed
    // as "m01.txt".
    for (const char* c = file_name; *c != '\0'; ++c)
        if (*c == '\\' || *c == '/' || *c == ':') name = c + 1;
    return mission_row(name);
}

const saved_mission_entry* saved_entry(int index) {
    // Checked against both the loaded count and the array size, so a damaged count cannot index
    // past the entries.
    if (index < 0 || index >= saved_mission_list.count || index >= SAVED_MISSIONS_MAX) return nullptr;
    return &saved_mission_list.entries[static_cast<size_t>(index)];
}

// The theater list holds a theater of that path.
bool listed_theater(const char* path) {
    for (const theater_record* t : theater_list)
        if (t != nullptr && strcasecmp(t->path, path) == 0) return true;
    return false;
}

// The theater's mission of that file name, or null.
const mission_record* listed_mission(const char* file_name) {
    for (const mission_record* m : mission_list.slots)
        if (m != nullptr && std::strcmp(m->file_name, file_name) == 0) return m;
    return nullptr;
}

// The record of the mission to be flown: the chosen saved mission's, else the selected one.
const mission_record* record_to_fly() {
    // A chosen saved mission takes precedence over the list selection. In saved mode
    // missions_selected_record returns null anyway.
    if (restore_saved_mission_flag) return mission_list.saved_mission_record;
    return missions_selected_record();
}

void replace_summary(const std::string& text) {
    // The old buffer is freed before the new one is made. The buffer stays in mission_list until
    // the next summary or until the list is loaded or freed.
    mission_list.summary_buffer = mfree(mission_list.summary_buffer);
    mission_list.summary_buffer = static_cast<char*>(mmalloc(text.size() + 1));
    std::memcpy(mission_list.summary_buffer, text.c_str(), text.size() + 1);
    set_summary_box(mission_list.summary_buffer);
}

void show_saved_summary(int row) {
    // selected_mission holds an entry index here, set through list_row_map by missions_select.
    const saved_mission_entry* e = saved_entry(mission_list.selected_mission);
    if (row == -1 || e == nullptr) {
        set_summary_box(SAVED_MISSIONS_TEXT);
        return;
    }
    const std::string text = std::string("DATE FLOWN : ") + e->date + "\r\nSTART TIME : " + e->start_time +
                             "\r\nTIME FLOWN : " + e->time_flown + "\r\n\r\n" + e->title;
    replace_summary(text);
    map_free_icons();
    map_reset();
    missions_free_record(mission_list.saved_mission_record);
    // Counters of its own: the list's ordinals stay as they are.
    int32_t training = 0, active = 0, instant = 0;
    mission_list.saved_mission_record = missions_read_mission_file(e->mission_file, training, active, instant);
    const mission_record* m = mission_list.saved_mission_record;
    // A mission file with no kind letter gives no record, and the summary text stays without the
    // map files.
    if (m == nullptr) return;
    missions_read_surface_entities(m->surface_file);
    missions_read_ownship_file(m->own_file);
    missions_read_aircraft_file(m->aircraft_file);
    missions_read_airbase_file(m->airbase_file);
    cc_show_mission_pictures(m->bmp1, m->bmp2);
}

void show_mission_summary() {
    const mission_record* m = missions_selected_record();
    if (m == nullptr) return;
    // The "C" or "Inc" prefix makes "Complete" or "Incomplete".
    replace_summary(std::string("Mission ") + (missions_selected_done() != 0 ? "C" : "Inc") + "omplete\nRank : " +
                    m->mission_rank + "\n" + m->summary_text);
    // A loadout the player changed and stored in the settings survives the start of the Control Center.
    if (!(mission_list.reload_loadout_pending == 1 && settings_block.loadout_changed)) loadout_read_own_file();
    mission_list.reload_loadout_pending = 0;
    map_free_icons();
    map_reset();
    cc_show_mission_pictures(m->bmp1, m->bmp2);
}

}  // namespace

// ---- one main mission file --------------------------------------------------------------------

mission_record* missions_read_mission_file(const char* file_name, int32_t& training, int32_t& active,
                                           int32_t& instant) {
    // A name longer than the record holds would be cut into the name of another file.
    char* text = strlen(file_name) < MISSION_FILE_NAME_SIZE ? read_whole_file(file_name) : nullptr;
    // The error is raised for a missing file, and also for a name too long for the record.
    if (text == nullptr) raise_brosk_error(NO_MISSION_FILE, file_name, ERR_FILE_NOT_FOUND);
    // End is the first NUL. A NUL inside the file cuts the text there.
    mission_text t{text, text + std::strlen(text)};

    // Kind: the first of T, A, I from the start of line 2, on whatever line it stands.
    char* line2 = t.next_line(t.begin);
    char* letter = t.find(line2, "TAI");
    // A file with no kind letter gives no record and does not advance any counter.
    if (line2 == t.end || letter == t.end) {
        mfree(text);
        return nullptr;
    }
    auto* m = static_cast<mission_record*>(cmalloc(sizeof(mission_record)));
    copy_name(m->file_name, file_name);
    m->text = text;
    m->kind = *letter == 'T' ? MISSION_TRAINING : (*letter == 'A' ? MISSION_ACTIVE : MISSION_INSTANT);
    int32_t& counter = counter_of(m->kind, training, active, instant);
    // Ordinals count from 0 per kind in file order. For example, the second training file read
    // gets ordinal 1.
    m->ordinal = counter++;

    // The scans below record 18 fields: title, rank, briefing, summary, four file names and ten
    // labels.
    std::array<mission_field, 19> fields{};
    size_t n = 0;
    auto field = [&](char** out, char* start, char* stop) { fields[n++] = {out, start, stop}; };
    // The title field is the first line up to its first space or line end, and it is what the list
    // shows.
    field(&m->text, t.begin, t.find(t.begin, " \r\n"));
    char* rank = t.next_line(letter);
    char* rank_stop = t.find(rank, " \r\n");
    field(&m->mission_rank, rank, rank_stop);
    char* briefing = rank;
    for (int i = 0; i < BRIEFING_LINES_BELOW_RANK; ++i) briefing = t.next_line(briefing);
    char* caret = t.find(briefing, "^");
    field(&m->briefing_text, briefing, caret);

    // The approvals look at everything from the briefing to the end of the file.
    const std::string_view rank_word(rank, static_cast<size_t>(rank_stop - rank));
    for (const nuclear_pair& p : NUCLEAR_PAIRS)
        if (rank_word.size() == std::strlen(p.rank) && strncasecmp(rank, p.rank, rank_word.size()) == 0 &&
            t.contains(briefing, t.end, p.officer))
            m->nuclear_approval_flag = 1;
    // Unlike the approval check, this compares the rank word case-sensitively.
    m->final_mission_flag = rank_word == FINAL_RANK && t.contains(briefing, t.end, FINAL_OFFICER) ? 1 : 0;

    char* summary = caret < t.end ? t.next_line(caret) : t.end;
    char* hash = t.find(summary, "#");
    field(&m->summary_text, summary, hash);
    // Line breaks inside the summary become spaces, so the summary shows as one run of text. Later
    // scans start at the '#' and never see these bytes.
    for (char* c = summary; c < hash; ++c)
        if (*c == '\r' || *c == '\n') *c = ' ';
    // The approval also requires the summary to contain TACTICAL_NUCLEAR exactly, case included.
    if (!t.contains(summary, hash, TACTICAL_NUCLEAR)) m->nuclear_approval_flag = 0;

    char* line = hash < t.end ? t.next_line(hash) : t.end;
    // The four lines after '#' name, in order, the ownship, aircraft, surface and airbase files.
    for (char** out : {&m->own_file, &m->aircraft_file, &m->surface_file, &m->airbase_file}) {
        field(out, line, t.line_end(line));
        line = t.next_line(line);
    }
    line = t.next_line(line);   // the visual-model database, the simulation's own
    char** const labelled[MISSION_LABELS] = {&m->bmp1, &m->bmp2, &m->grp8, &m->rwb0, &m->grp1,
                                             &m->rwb1, &m->grp2, &m->rwb2, &m->grp3, &m->rwb3};
    for (char** out : labelled) {
        field(out, line, t.line_end(line));
        line = t.next_line(line);
    }

    // The cuts are made only now because std::strchr counts the terminator of `any` as a match for
    // a NUL. An earlier cut would make every later find stop at it. A field ending at end
    // overwrites the existing NUL.
    for (size_t i = 0; i < n; ++i) {
        *fields[i].out = fields[i].start;
        *fields[i].stop = '\0';
    }
    for (const char* name : {m->own_file, m->aircraft_file, m->surface_file, m->airbase_file})
        error_note_name_origin(name, m->file_name);
    for (char** out : labelled) error_note_name_origin(*out, m->file_name);
    // Any empty label raises its message. The name is copied first because the record is freed
    // before the raise.
    for (size_t i = 0; i < MISSION_LABELS; ++i) {
        if (**labelled[i] != '\0') continue;
        const std::string name = m->file_name;
        missions_free_record(m);
        raise_brosk_error(LABEL_MESSAGES[i], name.c_str(), ERR_FILE_NOT_FOUND);
    }
    // The same picture named twice, ignoring case, is shown only once.
    if (strcasecmp(m->bmp1, m->bmp2) == 0) m->bmp2 = nullptr;
    return m;
}

// Takes one line and moves p past a CRLF, CR or LF. For example, "a\r\nb" returns "a" and leaves p
// on "b". At the end p stays on the NUL.
std::string missions_take_line(const char*& p) {
    const size_t length = std::strcspn(p, "\r\n");
    std::string line(p, length);
    p += length;
    if (*p == '\r') ++p;
    if (*p == '\n') ++p;
    return line;
}

void missions_free_record(mission_record* record) {
    if (record == nullptr) return;
    // Every field of the record points into text, so freeing text frees them all.
    record->text = mfree(record->text);
    mfree(record);
}

// ---- the list ---------------------------------------------------------------------------------

void missions_build_list() {
    mission_list.count_training = mission_list.count_active = mission_list.count_instant = 0;
    mission_list.count_total = 0;
    const theater_record* th = selected_theater_record();
    if (th == nullptr || th->mission_section == nullptr) return;
    for (const char* p = th->mission_section; *p != '\0';) {
        const std::string name = missions_take_line(p);
        // A blank line names no file.
        if (name.empty()) continue;
        error_note_name_origin(name.c_str(), th->path);
        mission_record* m = missions_read_mission_file(name.c_str(), mission_list.count_training,
                                                       mission_list.count_active, mission_list.count_instant);
        if (m == nullptr) continue;
        // The last slot always stays null, so at most MISSION_SLOTS - 1 missions are listed. One
        // more is fatal.
        if (mission_list.count_total == MISSION_SLOTS - 1) {
            missions_free_record(m);
            raise_fatal("missions - too many missions!");
        }
        mission_list.slots[static_cast<size_t>(mission_list.count_total++)] = m;
    }
}

void missions_load_theater_missions() {
    mission_list.selected_mission = -1;
    for (mission_record*& m : mission_list.slots) {
        missions_free_record(m);
        m = nullptr;
    }
    missions_build_list();
    const std::string wanted = settings_text(settings_block.main_mission_file_name);
    // The selection is found by exact file name. If no mission matches, it stays -1 unless the
    // fallback below applies.
    for (int i = 0; i < mission_list.count_total; ++i)
        if (wanted == mission_list.slots[static_cast<size_t>(i)]->file_name) {
            mission_list.selected_mission = i;
            break;
        }
    // A run that flies straight away flies the mission the settings name, or ends naming it:
    // another mission in its place would be flown and scored as if chosen.
    const bool flies_named = plat_hook_fly() && !wanted.empty();
    if (mission_list.selected_mission < 0 && mission_list.slots[0] != nullptr && !flies_named) {
        mission_list.selected_mission = 0;
        copy_name(settings_block.main_mission_file_name, mission_list.slots[0]->file_name);
    }
    mission_list.saved_mode = 0;
    missions_free_record(mission_list.saved_mission_record);
    mission_list.saved_mission_record = nullptr;
    mission_list.summary_buffer = mfree(mission_list.summary_buffer);
    // Lets the first summary keep a loadout that the settings store as changed.
    mission_list.reload_loadout_pending = 1;
    nuclear_store_refused = 0;
}

void missions_free_list() {
    // Computed before the records are freed, because the flag lives in the record to be flown.
    const mission_record* flown = record_to_fly();
    final_mission_selected = flown != nullptr && flown->final_mission_flag != 0 ? 1 : 0;
    for (mission_record*& m : mission_list.slots) {
        missions_free_record(m);
        m = nullptr;
    }
    missions_free_record(mission_list.saved_mission_record);
    mission_list.saved_mission_record = nullptr;
    mission_list.summary_buffer = mfree(mission_list.summary_buffer);
    mission_list.count_total = mission_list.count_training = mission_list.count_active = mission_list.count_instant = 0;
    mission_list.selected_mission = -1;
}

mission_record* missions_selected_record() {
    // There is no list record in saved mode; saved missions are reached through record_to_fly.
    if (mission_list.saved_mode || mission_list.selected_mission < 0 || mission_list.selected_mission >= MISSION_SLOTS)
        return nullptr;
    return mission_list.slots[static_cast<size_t>(mission_list.selected_mission)];
}

// ---- rows, selection and the summary ------------------------------------------------------------

int32_t& missions_row_of_kind(int kind) {
    // In saved mode every kind shares row_saved.
    if (mission_list.saved_mode) return row_saved;
    return kind == MISSION_ACTIVE ? row_active : (kind == MISSION_INSTANT ? row_instant : row_training);
}

void missions_reset_rows() {
    row_training = row_active = row_instant = row_saved = -1;
    const mission_record* first = mission_list.slots[0];
    if (first == nullptr) return;
    settings_block.mission_kind = first->kind;
    // Slot 0 always holds ordinal 0 of its kind, since it was the first of its kind counted, so
    // row 0 selects it.
    mission_list.selected_mission = 0;
    (first->kind == MISSION_ACTIVE ? row_active : (first->kind == MISSION_INSTANT ? row_instant : row_training)) = 0;
}

void missions_sync_rows() {
    row_training = row_active = row_instant = row_saved = -1;
    const mission_record* m = mission_list.selected_mission >= 0 && mission_list.selected_mission < MISSION_SLOTS
                                  ? mission_list.slots[static_cast<size_t>(mission_list.selected_mission)]
                                  : nullptr;
    if (m == nullptr) return;
    settings_block.mission_kind = m->kind;
    (m->kind == MISSION_ACTIVE ? row_active : (m->kind == MISSION_INSTANT ? row_instant : row_training)) = m->ordinal;
}

void missions_fill_list_gadget() {
    gui_list_record* list = cc_pages.mission_list;
    if (list != nullptr) gui_list_clear(list);
    set_summary_box("");
    if (mission_list.saved_mode) {
        const std::string theater = settings_text(settings_block.theater_file_name);
        int row = 0;
        // row_count rows are added in entry order. list_row_map maps each row back to its entry.
        // For example, if entry 0 is from another theater, row 0 maps to entry 1.
        for (int i = 0; i < saved_mission_list.count && i < SAVED_MISSIONS_MAX; ++i) {
            const saved_mission_entry& e = saved_mission_list.entries[static_cast<size_t>(i)];
            // Only a mission the theater lists can be shown and flown: an entry naming any other
            // theater or file (cut, or a byte of it damaged) is left out, and the list is said damaged.
            if (!listed_theater(e.theater)) {
                missions_note_saved_entry_refused(i, SAVED_THEATER_UNKNOWN);
                continue;
            }
            // Entries of other listed theaters belong to this pilot and are left out without any
            // refusal.
            if (strcasecmp(e.theater, theater.c_str()) != 0) continue;
            const mission_record* m = listed_mission(e.mission_file);
            if (m == nullptr) {
                missions_note_saved_entry_refused(i, SAVED_MISSION_UNKNOWN);
                continue;
            }
            const gui_text_label_record r = mission_row(m->text, m->file_name);
            if (list != nullptr) gui_list_add(list, &r);
            mission_list.list_row_map[static_cast<size_t>(row++)] = i;
        }
        set_summary_box(SAVED_MISSIONS_TEXT);
        return;
    }
    // Rows follow slot order within the kind, which is also ordinal order, so row r shows the
    // mission with ordinal r.
    for (const mission_record* m : mission_list.slots) {
        if (m == nullptr || m->kind != settings_block.mission_kind) continue;
        const gui_text_label_record r = mission_row(m->text, m->file_name);
        if (list != nullptr) gui_list_add(list, &r);
    }
}

void missions_select(int row) {
    if (mission_list.saved_mode) {
        // Only a row the list holds has its entry in the map.
        const gui_list_record* list = cc_pages.mission_list;
        const int rows = list != nullptr ? list->row_count : 0;
        // A row outside the list leaves the earlier selection in place.
        if (row >= 0 && row < rows && row < SAVED_MISSIONS_MAX)
            mission_list.selected_mission = mission_list.list_row_map[static_cast<size_t>(row)];
        return;
    }
    // With no slot matching the kind and row, for example row -1, slot 0 is selected.
    int chosen = 0;
    for (int i = 0; i < MISSION_SLOTS; ++i) {
        const mission_record* m = mission_list.slots[static_cast<size_t>(i)];
        if (m != nullptr && m->kind == settings_block.mission_kind && m->ordinal == row) {
            chosen = i;
            break;
        }
    }
    mission_list.selected_mission = chosen;
    const mission_record* m = mission_list.slots[static_cast<size_t>(chosen)];
    if (m == nullptr) return;
    // Choosing a mission also writes its name to the settings, which loadout_read_own_file and
    // theater loads rely on.
    copy_name(settings_block.main_mission_file_name, m->file_name);
    missions_load_briefing_entities();
}

void missions_show_summary(int row) {
    missions_select(row);
    if (mission_list.saved_mode) show_saved_summary(row);
    else show_mission_summary();
}

int missions_selected_done() {
    const mission_record* m = missions_selected_record();
    if (m == nullptr) return 0;
    // The first pilot entry naming this file decides the result.
    for (const cc_pilot_entry& e : cc_pilot_file.entries)
        if (e.mission == m->file_name) return e.result.success;
    return 0;
}

bool missions_all_active_done() {
    int done = 0;
    for (const cc_pilot_entry& e : cc_pilot_file.entries) {
        if (e.result.success == 0 || e.result.mission_kind != MISSION_ACTIVE) continue;
        for (const mission_record* m : mission_list.slots) {
            if (m == nullptr || e.mission != m->file_name) continue;
            if (m->final_mission_flag == 0) ++done;
            break;
        }
    }
    // Counts successful active flights of listed missions that are not final. The result is true
    // once that count is one short of the active missions, the final one being left out.
    return done == mission_list.count_active - 1;
}

// ---- what the other pages ask -------------------------------------------------------------------

bool missions_mission_chosen() {
    const gui_list_record* list = cc_pages.mission_list;
    if (list == nullptr || list->row_count == 0) return false;
    // Checks the stored row for the current kind, which in saved mode is row_saved.
    return missions_row_of_kind(settings_block.mission_kind) != -1;
}

bool missions_final_selected() {
    // Uses record_to_fly, so a saved mission counts as well as the selected one.
    const mission_record* m = record_to_fly();
    return m != nullptr && m->final_mission_flag != 0;
}

int32_t missions_selected_nuclear_approval() {
    // Reads the selected record only, so in saved mode this is always 0.
    const mission_record* m = missions_selected_record();
    return m != nullptr ? m->nuclear_approval_flag : 0;
}

std::string missions_status_title() {
    // Gives an empty title when no record exists.
    if (restore_saved_mission_flag)
        return mission_list.saved_mission_record != nullptr ? mission_list.saved_mission_record->text : "";
    const mission_record* m = missions_selected_record();
    return m != nullptr ? m->text : "";
}
