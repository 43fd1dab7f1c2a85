// Saved missions: the per-pilot list file (.pts) that names each saved flight, new saves and their deletion.
#include "control_center/missions.h"

#include "cockpit/bitmap_text.h"
#include "control_center/cc.h"
#include "control_center/cc_navigation.h"
#include "control_center/list_file.h"
#include "control_center/pages.h"
#include "control_center/pilots.h"
#include "control_center/theater.h"
#include "frame/error.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/mouse.h"
#include "frame/settings.h"
#include "sim/te.h"
#include "view/group.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

saved_mission_list_record saved_mission_list = {};

namespace {

constexpr size_t SAVED_LIST_STEM = 8;
constexpr size_t PILOT_DIGITS_AT = 4;   // the four digits after "tvnp"
constexpr size_t PILOT_DIGITS = 4;
constexpr long SAVE_COUNTER_MAX = 9999999;   // what the counter's field holds
// A new pilot's list: the save counter and the end mark, nothing between.
constexpr char EMPTY_SAVED_LIST[] = "0000\r\n#";
constexpr std::array<const char*, 12> MONTHS = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// The list file last read into saved_mission_list, so a save knows whether the pilot's list is
// the one in memory.
std::string g_list_read;
// Lines of the list that offer no save: one whose theater, save or mission is not named whole,
// one naming a save not of the list's own pilot, one past the list's limit. They are written
// back as they were read, so a save such a line names is offered again once the line is mended;
// deleting an entry leaves them and their saves alone.
std::vector<std::string> g_kept_lines;
// Damaged lines of the list and entries the mission list could not offer, since it was read.
int g_damaged = 0;
// The list's counter line as it was read, when it holds no counter: it is written back so until
// a save replaces it, and the save takes its number from the lines.
std::optional<std::string> g_damaged_counter;
// The list began with an entry, its counter line lost: it is written with a counter that
// follows the saves the list names, and the save takes its number from the lines.
bool g_counter_lost = false;
// The list whose damage the player was told of: once a run.
std::string g_damage_told;

template <size_t N>
void copy_field(char (&field)[N], const std::string& text) {
    std::snprintf(field, N, "%.*s", static_cast<int>(N - 1), text.c_str());
}

template <size_t N>
bool fits(const char (&)[N], const std::string& text) {
    return text.size() < N;
}

// The pilot file's own name: what follows the last separator of its path.
std::string pilot_file_of_path(const std::string& path) {
    const size_t at = path.find_last_of("\\/:");
    return at == std::string::npos ? path : path.substr(at + 1);
}

bool all_digits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The four digits of a pilot's number ("tvnp" + digits), from his pilot file's name or his
// list's; empty when the name carries none.
std::string pilot_digits(const std::string& path) {
    const std::string name = pilot_file_of_path(path);
    if (name.size() < PILOT_DIGITS_AT + PILOT_DIGITS) return "";
    const std::string digits = name.substr(PILOT_DIGITS_AT, PILOT_DIGITS);
    return all_digits(digits) ? digits : "";
}

std::string current_pilot_file() {
    if (pilot_roster.current >= 0 && pilot_roster.current < PILOT_ROSTER_MAX)
        return pilot_roster.entries[static_cast<size_t>(pilot_roster.current)].file;
    return pilot_file_of_path(settings_text(settings_block.pilot_file_path));
}

// Only a file the program itself saved a flight in for this pilot belongs to his list: a name in
// the "hd:" tree, in a folder named "saved", of the pilot's four digits and the counter, ".sav".
// An entry naming any other file (a pilot file, the settings, another pilot's save) is none of
// his, and a deletion leaves that file alone.
bool is_save_file_name(const char* save_file, const std::string& pilot) {
    if (pilot.size() != PILOT_DIGITS || strncasecmp(save_file, "hd:", 3) != 0) return false;
    const std::string name = save_file + 3;
    const size_t last = name.find_last_of("\\/");
    if (last == std::string::npos || last == 0) return false;
    const size_t folder_at = name.find_last_of("\\/", last - 1);
    const std::string folder = name.substr(folder_at == std::string::npos ? 0 : folder_at + 1,
                                           folder_at == std::string::npos ? last : last - folder_at - 1);
    const std::string file = name.substr(last + 1);
    constexpr size_t DIGITS_MIN = PILOT_DIGITS + 4, DIGITS_MAX = PILOT_DIGITS + 7;
    const size_t digits = file.size() >= 4 ? file.size() - 4 : 0;
    if (strcasecmp(folder.c_str(), "saved") != 0 || digits < DIGITS_MIN || digits > DIGITS_MAX ||
        strcasecmp(file.c_str() + digits, ".sav") != 0 || file.compare(0, PILOT_DIGITS, pilot) != 0)
        return false;
    return all_digits(std::string_view(file).substr(0, digits));
}

// The number a save of the pilot carries after his four digits; -1 for a name not of his saves.
long save_number(const std::string& save_file, const std::string& pilot) {
    if (!is_save_file_name(save_file.c_str(), pilot)) return -1;
    return std::strtol(save_file.c_str() + save_file.find_last_of("\\/") + 1 + PILOT_DIGITS, nullptr, 10);
}

void remove_save_file(const char* save_file) {
    if (!is_save_file_name(save_file, pilot_digits(g_list_read))) return;
    const char* path = resolve_path(save_file);
    if (path[0] != '\0') std::remove(path);
}

// A save that is not there cannot be flown: its entry is not offered (a file removed by hand,
// or an entry cut short that names a folder), but kept, and offered again if the file comes back.
bool save_file_present(const char* save_file) {
    const char* path = resolve_path(save_file);
    std::error_code ec;
    return path[0] != '\0' && std::filesystem::is_regular_file(path, ec);
}

constexpr size_t ENTRY_FIELDS = 7;
enum entry_field : size_t { FIELD_THEATER, FIELD_SAVE, FIELD_MISSION };

// A line's fields: six end at an '@' of the line, the title takes the rest; missing ones are empty.
std::array<std::string, ENTRY_FIELDS> entry_fields(const std::string& line) {
    std::array<std::string, ENTRY_FIELDS> fields;
    size_t from = 0;
    for (size_t i = 0; i + 1 < ENTRY_FIELDS && from < line.size(); ++i) {
        const size_t at = line.find('@', from);
        fields[i] = line.substr(from, at == std::string::npos ? std::string::npos : at - from);
        from = at == std::string::npos ? line.size() : at + 1;
    }
    fields[ENTRY_FIELDS - 1] = line.substr(from);
    return fields;
}

// An entry the list may offer names its theater, save and mission whole, the save one of the
// list's own pilot: a cut name is another file's. The date, times and title only describe the
// flight, and are cut to their fields or left empty.
bool entry_whole(const std::array<std::string, ENTRY_FIELDS>& f, const std::string& pilot) {
    for (size_t i : {FIELD_THEATER, FIELD_SAVE, FIELD_MISSION})
        if (f[i].empty() || f[i].size() >= static_cast<size_t>(SAVED_NAME_SIZE) || !list_file_line_plain(f[i])) return false;
    return is_save_file_name(f[FIELD_SAVE].c_str(), pilot);
}

// An entry's line as the list holds it, without its line end.
std::string entry_line(const saved_mission_entry& e) {
    std::string line;
    for (const char* f : {e.theater, e.save_file, e.mission_file, e.date, e.start_time, e.time_flown}) line += std::string(f) + "@";
    return line + e.title;
}

// The highest number the list's entries give the pilot's saves, the lines it keeps included.
long highest_save_number(const std::string& pilot) {
    long highest = 0;
    for (int i = 0; i < saved_mission_list.count; ++i)
        highest = std::max(highest, save_number(saved_mission_list.entries[static_cast<size_t>(i)].save_file, pilot));
    for (const std::string& line : g_kept_lines)
        highest = std::max(highest, save_number(entry_fields(line)[FIELD_SAVE], pilot));
    return highest;
}

// A line that is no entry (an end mark's '#' at its start, a damaged byte or a cut in a name),
// or whose save is not there (removed by hand, or to come back), or past the list's limit: kept
// as it was read, and the list said damaged.
void keep_line(const std::string& line) {
    g_kept_lines.push_back(line);
    ++g_damaged;
}

void read_entries(const std::string& bytes) {
    const list_file_text t = list_file_lines(bytes);
    // A list without its end mark was cut short, or the mark itself is damaged.
    if (!t.ended || t.emptied > 0) ++g_damaged;
    const std::string pilot = pilot_digits(g_list_read);
    size_t first = 0;
    // The first line is the counter, unless it is an entry: the counter's line is lost, and
    // taking the entry for a damaged counter would let the next save write over it.
    if (!t.lines.empty() && !entry_whole(entry_fields(t.lines[0]), pilot)) {
        const std::string& counter = t.lines[first++];
        copy_field(saved_mission_list.save_counter_text, counter);
        // Up to the last number its field holds: a list the program wrote itself is never called
        // damaged for its counter.
        if (!list_file_counter_whole(counter, SAVE_COUNTER_SIZE)) {
            g_damaged_counter = counter;
            ++g_damaged;
        }
    } else {
        g_counter_lost = true;
        ++g_damaged;
    }
    for (size_t i = first; i < t.lines.size(); ++i) {
        const std::string& line = t.lines[i];
        const std::array<std::string, ENTRY_FIELDS> f = entry_fields(line);
        if (!entry_whole(f, pilot) || !save_file_present(f[FIELD_SAVE].c_str()) || saved_mission_list.count >= SAVED_MISSIONS_MAX) {
            keep_line(line);
            continue;
        }
        // A damaged byte in the date, the times or the title only describes the flight: the
        // entry is offered, and the list said damaged.
        if (!list_file_line_plain(line)) ++g_damaged;
        saved_mission_entry& e = saved_mission_list.entries[static_cast<size_t>(saved_mission_list.count++)];
        e = {};
        copy_field(e.theater, f[FIELD_THEATER]);
        copy_field(e.save_file, f[FIELD_SAVE]);
        copy_field(e.mission_file, f[FIELD_MISSION]);
        copy_field(e.date, f[3]);
        copy_field(e.start_time, f[4]);
        copy_field(e.time_flown, f[5]);
        copy_field(e.title, f[6]);
    }
    // A counter that follows the saves the list names takes the lost one's place when it is written.
    if (g_counter_lost) copy_field(saved_mission_list.save_counter_text, list_file_counter_text(highest_save_number(pilot)));
}

// The list the current pilot's changes are written to: the one read, or the pilot's own.
std::string list_to_write() {
    return g_list_read.empty() ? missions_saved_list_name(current_pilot_file().c_str()) : g_list_read;
}

std::string shown_list_name() { return list_file_shown_name(list_to_write()); }

// The name a save of the pilot takes in the theater's folder.
std::string save_name(long number, const std::string& digits) {
    return std::string(theater_saved_dir) + digits + list_file_counter_text(number) + ".sav";
}

// A number a line of the list names, in any theater's folder, or whose name something on the
// disc holds: a save there would be written over, or two lines would name one save. A kept
// line is searched for the save's own name too, since its fields may not part where they should.
bool save_number_taken(long number, const std::string& digits) {
    for (int i = 0; i < saved_mission_list.count; ++i)
        if (save_number(saved_mission_list.entries[static_cast<size_t>(i)].save_file, digits) == number) return true;
    const std::string file = digits + list_file_counter_text(number) + ".sav";
    for (const std::string& line : g_kept_lines)
        if (save_number(entry_fields(line)[FIELD_SAVE], digits) == number || list_file_line_names(line, file)) return true;
    const char* path = resolve_path(save_name(number, digits).c_str());
    std::error_code ec;
    return path[0] != '\0' && std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

// The number the next save takes, -1 when none is free. A whole counter only grows, so a save's
// name is never given twice. A damaged or lost one gives way to the numbers the lines name, and
// past the last number its field holds goes round to the first free one: the count it kept is
// gone, and refusing every save for it would lose the flights.
long next_save_number(const std::string& digits) {
    const bool counted = !g_damaged_counter && !g_counter_lost;
    const long from = counted ? std::strtol(saved_mission_list.save_counter_text, nullptr, 10) : highest_save_number(digits);
    for (long n = from + 1; n <= SAVE_COUNTER_MAX; ++n)
        if (!save_number_taken(n, digits)) return n;
    if (counted) return -1;
    for (long n = 1; n <= from; ++n)
        if (!save_number_taken(n, digits)) return n;
    return -1;
}

}  // namespace

std::string missions_saved_list_name(const char* pilot_file) {
    return PILOTS_DIRECTORY + std::string(pilot_file, strnlen(pilot_file, SAVED_LIST_STEM)) + ".pts";
}

bool missions_create_saved_pilot_file(const char* pilot_file) {
    return write_whole_file(missions_saved_list_name(pilot_file).c_str(), EMPTY_SAVED_LIST,
                            static_cast<int32_t>(sizeof EMPTY_SAVED_LIST - 1)) == 1;
}

bool missions_read_saved_list(const char* pts_name) {
    saved_mission_list.count = 0;
    copy_field(saved_mission_list.save_counter_text, "0000");
    g_list_read = pts_name;
    g_kept_lines.clear();
    g_damaged = 0;
    g_damaged_counter.reset();
    g_counter_lost = false;
    std::string bytes;
    if (list_file_read(pts_name, bytes) != list_file_status::read) return false;
    read_entries(bytes);
    return true;
}

void missions_clear_saved_list() {
    saved_mission_list.count = 0;
    copy_field(saved_mission_list.save_counter_text, "0000");
    g_list_read.clear();
    g_kept_lines.clear();
    g_damaged = 0;
    g_damaged_counter.reset();
    g_counter_lost = false;
    g_damage_told.clear();
}

void missions_read_saved_pilot_file() {
    const std::string name = missions_saved_list_name(current_pilot_file().c_str());
    if (!missions_read_saved_list(name.c_str())) raise_brosk_error("saved pilot file not found", name.c_str(), ERR_FILE_NOT_FOUND);
}

std::string missions_saved_list_text() {
    std::string text = g_damaged_counter.value_or(saved_mission_list.save_counter_text) + "\r\n";
    for (int i = 0; i < saved_mission_list.count; ++i) {
        const saved_mission_entry& e = saved_mission_list.entries[static_cast<size_t>(i)];
        if (!e.deleted) text += entry_line(e) + "\r\n";
    }
    for (const std::string& line : g_kept_lines) text += line + "\r\n";
    return text + "#";
}

bool missions_write_saved_pilot_file() {
    const std::string text = missions_saved_list_text();
    const std::string name = list_to_write();
    return write_whole_file(name.c_str(), text.data(), static_cast<int32_t>(text.size())) == 1;
}

bool missions_add_saved_entry(int32_t start_hour, int32_t start_minute, std::string* refusal) {
    auto refuse = [refusal](const std::string& why) {
        if (refusal != nullptr) *refusal = why;
        return false;
    };
    // Outside a Control Center run (a flight started straight away) the list in memory may be
    // another's or none: the pilot's own list is read first, so its entries are kept.
    const std::string pilot_file = pilot_file_of_path(settings_text(settings_block.pilot_file_path));
    const std::string pts = missions_saved_list_name(pilot_file.c_str());
    if (pts != g_list_read) missions_read_saved_list(pts.c_str());
    if (saved_mission_list.count >= SAVED_MISSIONS_MAX) return refuse(shown_list_name() + " IS FULL");

    const std::string digits = pilot_digits(pilot_file);
    const long number = next_save_number(digits);
    if (number < 1 || number > SAVE_COUNTER_MAX) return refuse("NO SAVE NUMBER LEFT");
    const std::string save_file = save_name(number, digits);
    const std::string theater = settings_text(settings_block.theater_file_name);
    const std::string mission = settings_text(settings_block.main_mission_file_name);

    saved_mission_entry e{};
    // A save the list cannot name whole, or would not offer as the pilot's, or that would land
    // outside the player's tree, is refused: a cut name could be another save's.
    if (!fits(e.theater, theater) || !fits(e.mission_file, mission) || !fits(e.save_file, save_file) ||
        !fits(settings_block.save_file_path, save_file) || !is_save_file_name(save_file.c_str(), digits) ||
        resolve_path(save_file.c_str())[0] == '\0')
        return refuse("NO NAME FOR THE SAVE");
    copy_field(e.theater, theater);
    copy_field(e.mission_file, mission);
    copy_field(e.save_file, save_file);
    const settings_block_record& s = settings_block;
    const std::string month = s.flight_month >= 1 && s.flight_month <= 12 ? MONTHS[static_cast<size_t>(s.flight_month - 1)] : "";
    char text[SAVED_TITLE_SIZE];
    std::snprintf(text, sizeof text, "%s %d %d", month.c_str(), s.flight_day, s.flight_year);
    copy_field(e.date, text);
    std::snprintf(text, sizeof text, "%02d:%02d", start_hour, start_minute);
    copy_field(e.start_time, text);
    char flown[TIME_TEXT_SIZE];
    format_time_text(flown, vo_get_elapsed_time());
    copy_field(e.time_flown, flown);
    copy_field(e.title, std::string(te_block.skp_completion_text, strnlen(te_block.skp_completion_text, sizeof te_block.skp_completion_text)));
    // A line the list would not read back as this entry (a name holding the field mark, a line
    // end or the end mark) would lose the save the moment it is written.
    const std::array<std::string, ENTRY_FIELDS> written = entry_fields(entry_line(e));
    if (!entry_whole(written, digits) || written[FIELD_THEATER] != theater || written[FIELD_MISSION] != mission ||
        !list_file_line_plain(entry_line(e)))
        return refuse("NO NAME FOR THE SAVE");

    // The save goes onto the disc whole first, then the list that names it: a crash between the
    // two leaves a save no entry names, never an entry without its save.
    char previous_path[sizeof settings_block.save_file_path];
    std::memcpy(previous_path, settings_block.save_file_path, sizeof previous_path);
    copy_field(settings_block.save_file_path, save_file);
    if (!sim_save()) {
        std::memcpy(settings_block.save_file_path, previous_path, sizeof previous_path);
        return refuse(list_file_shown_name(save_file) + " NOT WRITTEN");
    }
    char previous_counter[SAVE_COUNTER_SIZE];
    std::memcpy(previous_counter, saved_mission_list.save_counter_text, sizeof previous_counter);
    copy_field(saved_mission_list.save_counter_text, list_file_counter_text(number));
    const std::optional<std::string> damaged_counter = std::exchange(g_damaged_counter, std::nullopt);
    const bool counter_lost = std::exchange(g_counter_lost, false);
    saved_mission_list.entries[static_cast<size_t>(saved_mission_list.count++)] = e;
    if (!missions_write_saved_pilot_file()) {
        // The list could not name it: the save is refused whole, and its file goes.
        --saved_mission_list.count;
        std::memcpy(saved_mission_list.save_counter_text, previous_counter, sizeof previous_counter);
        g_damaged_counter = damaged_counter;
        g_counter_lost = counter_lost;
        std::remove(resolve_path(save_file.c_str()));
        std::memcpy(settings_block.save_file_path, previous_path, sizeof previous_path);
        return refuse(shown_list_name() + " NOT WRITTEN");
    }
    return true;
}

void missions_refill_saved_list() {
    if (mission_list.saved_mode) missions_fill_list_gadget();
}

void missions_remove_saved_files() {
    for (int i = 0; i < saved_mission_list.count; ++i)
        remove_save_file(saved_mission_list.entries[static_cast<size_t>(i)].save_file);
    // A kept line may still name a save of the pilot's whole.
    for (const std::string& line : g_kept_lines) remove_save_file(entry_fields(line)[FIELD_SAVE].c_str());
}

void missions_note_saved_entry_refused() { ++g_damaged; }

void missions_say_saved_list_damaged() {
    if (g_damaged == 0 || g_list_read.empty() || g_damage_told == g_list_read) return;
    g_damage_told = g_list_read;
    gui_message_box((shown_list_name() + " IS DAMAGED!").c_str());
}

const saved_mission_entry* missions_chosen_saved_entry() {
    if (!mission_list.saved_mode || !restore_saved_mission_flag) return nullptr;
    const int i = mission_list.selected_mission;
    if (i < 0 || i >= saved_mission_list.count) return nullptr;
    return &saved_mission_list.entries[static_cast<size_t>(i)];
}

void missions_take_saved_entry() {
    const saved_mission_entry* e = missions_chosen_saved_entry();
    if (e == nullptr) return;
    copy_field(settings_block.main_mission_file_name, e->mission_file);
    copy_field(settings_block.theater_file_name, e->theater);
    for (const mission_record* m : mission_list.slots) {
        if (m == nullptr) break;
        if (std::strcmp(m->file_name, e->mission_file) == 0) {
            settings_block.mission_kind = m->kind;
            break;
        }
    }
}

void missions_restore_and_end() {
    // The modules read the saved flight's own mission files while they restore it.
    missions_take_saved_entry();
    // The simulation takes the mouse for the flight; the pointer stays where the player left it.
    int16_t x = 0, y = 0, left = 0, right = 0;
    mouse_last_state(&x, &y, &left, &right);
    sim_start();
    sim_end();
    mouse_set_pointer(x, y);
}

void missions_delete_saved_callback(gui_button_record* b, int event) {
    if (!mission_list.saved_mode || row_saved == -1 || !restore_saved_mission_flag) return;
    if (!cc_button_released(b, event)) return;
    const int i = mission_list.selected_mission;
    if (i < 0 || i >= saved_mission_list.count) return;
    saved_mission_entry& e = saved_mission_list.entries[static_cast<size_t>(i)];
    e.deleted = 1;
    // The list is written first: an entry whose save is gone is never left behind.
    if (!missions_write_saved_pilot_file()) {
        e.deleted = 0;
        gui_message_box((shown_list_name() + " NOT WRITTEN!").c_str());
        return;
    }
    remove_save_file(e.save_file);
    missions_read_saved_list(g_list_read.c_str());
    missions_fill_list_gadget();
    row_saved = -1;
    restore_saved_mission_flag = 0;
    if (cc_pages.mission_picture_holder != nullptr) gui_button_free_pictures(cc_pages.mission_picture_holder);
    cc_update_status_panel();
    cc_redraw_page();
}
