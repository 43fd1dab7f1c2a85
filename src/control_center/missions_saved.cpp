// Saved missions: the per-pilot list file (.pts) that names each saved flight, new saves and their deletion.
#include "control_center/missions.h"

#include "cockpit/bitmap_text.h"
#include "control_center/cc.h"
#include "control_center/cc_navigation.h"
#include "control_center/list_file.h"
#include "control_center/pages.h"
#include "control_center/pilot_file.h"
#include "control_center/pilots.h"
#include "control_center/theater.h"
#include "frame/error.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/mouse.h"
#include "frame/panel.h"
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
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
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
constexpr size_t COUNTER_DIGITS_MIN = 4;     // "%04ld"
// A new pilot's list: the save counter and the end mark, nothing between.
constexpr char EMPTY_SAVED_LIST[] = "0000\r\n#";
constexpr std::array<const char*, 12> MONTHS = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
constexpr char FIELD_MARK = '@';
constexpr std::string_view SAVE_EXTENSION = ".sav";
constexpr std::string_view SAVED_FOLDER = "saved";
constexpr std::string_view PLAYER_TREE = "hd:";
constexpr int DAY_MAX = 31, YEAR_MAX = 9999, HOUR_MAX = 23, MINUTE_MAX = 59;

// The list file last read into saved_mission_list, so a save knows whether the pilot's list is
// the one in memory, and whether it could be read: a list that could not be is never written.
std::string g_list_read;
list_file_status g_list_status = list_file_status::missing;
std::string g_list_reason;
// Lines of the list that offer no save: any line not exactly as the program writes an entry, one
// whose save another line also names, one whose save is not there, one past the list's limit.
// They are written back as they were read, so a save such a line names is offered again once
// the line is mended; deleting an entry leaves them and their saves alone.
std::vector<std::string> g_kept_lines;
// The saves of kept lines that are the pilot's own all the same (written as the program writes
// them, their save named by no other line), left out only as missing or past the limit: they go
// with the pilot.
std::vector<std::string> g_own_kept_saves;
// What is wrong with a line of the list (or with the list, for its end mark): the line's number
// in the file, the box's second line, and the exit report's words.
struct saved_fault {
    int line;
    std::string box, note;
};
// Damaged lines of the list and entries the mission list could not offer, since it was read.
std::vector<saved_fault> g_faults;
// The line of the file each entry was read from.
std::vector<int> g_entry_lines;
// The list's counter line as it was read, when it holds no counter: it is written back so until
// a save replaces it, and the save takes its number from the lines.
std::optional<std::string> g_damaged_counter;
// The list began with an entry, its counter line lost: it is written with a counter that
// follows the saves the list names, and the save takes its number from the lines.
bool g_counter_lost = false;
// The list whose damage the player was told of: once a run; and the list that could not be
// read noted on the exit report.
std::string g_damage_told;
std::string g_unreadable_noted;

// The text up to its first NUL, cut to the field.
template <size_t N>
void copy_field(char (&field)[N], std::string_view text) {
    const auto end = std::find(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(std::min(text.size(), N - 1)), '\0');
    const size_t n = static_cast<size_t>(end - text.begin());
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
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

bool same_letters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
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

// ---- a line exactly as the program writes it -----------------------------------------------

// The value of a run of digits short enough for a long.
long digits_value(std::string_view text) {
    long value = 0;
    for (char c : text) value = value * 10 + (c - '0');
    return value;
}

// A number as "%d" writes it: no sign, no leading zero, from `low` to `high`.
bool decimal_as_written(std::string_view text, long low, long high) {
    if (text.empty() || text.size() > 7 || !all_digits(text) || (text.size() > 1 && text[0] == '0')) return false;
    const long value = digits_value(text);
    return value >= low && value <= high;
}

// A number as "%02d" writes one from 0 to `high`.
bool two_digits_as_written(std::string_view text, long high) {
    return text.size() == 2 && all_digits(text) && digits_value(text) <= high;
}

// A counter as "%04ld" writes it, up to the last number its field holds: four digits, or more
// without a leading zero; -1 for any other text.
long counter_as_written(std::string_view text) {
    if (text.size() < COUNTER_DIGITS_MIN || text.size() >= static_cast<size_t>(SAVE_COUNTER_SIZE) || !all_digits(text) ||
        (text.size() > COUNTER_DIGITS_MIN && text[0] == '0'))
        return -1;
    const long value = digits_value(text);
    return value <= SAVE_COUNTER_MAX ? value : -1;
}

// The flight's date: a month's abbreviation, the day and the year as "%d" writes them, or
// nothing for a flight whose date the program could not say.
bool date_as_written(std::string_view text) {
    if (text.empty()) return true;
    if (text.size() < 7 || text[3] != ' ') return false;
    if (std::none_of(MONTHS.begin(), MONTHS.end(), [&](const char* m) { return text.substr(0, 3) == m; })) return false;
    const std::string_view rest = text.substr(4);
    const size_t blank = rest.find(' ');
    return blank != std::string_view::npos && decimal_as_written(rest.substr(0, blank), 1, DAY_MAX) &&
           decimal_as_written(rest.substr(blank + 1), 0, YEAR_MAX);
}

// The clock when the flight began, "%02d:%02d", or nothing for a clock the program could not read.
bool start_time_as_written(std::string_view text) {
    return text.empty() || (text.size() == 5 && text[2] == ':' && two_digits_as_written(text.substr(0, 2), HOUR_MAX) &&
                            two_digits_as_written(text.substr(3), MINUTE_MAX));
}

// The time flown as format_time_text writes it.
bool time_flown_as_written(std::string_view text) {
    return text.size() == 8 && text[2] == ':' && text[5] == ':' && two_digits_as_written(text.substr(0, 2), HOUR_MAX) &&
           two_digits_as_written(text.substr(3, 2), MINUTE_MAX) && two_digits_as_written(text.substr(6), MINUTE_MAX);
}

// The name's file, without its folders.
std::string_view file_of(std::string_view save_file) {
    const size_t at = save_file.find_last_of("\\/");
    return at == std::string_view::npos ? save_file : save_file.substr(at + 1);
}

// The number of a save as the program names one for the pilot: a path of the "hd:" tree as the
// game writes one, in a folder named "saved", the pilot's four digits, the counter as "%04ld"
// writes it, ".sav"; -1 for any other name. A name of any other shape (a pilot file, the
// settings, another pilot's save, a number of another width, the same file named another way)
// is none of his, and nothing of his list acts on it.
long save_number(std::string_view save_file, const std::string& pilot) {
    if (pilot.size() != PILOT_DIGITS || save_file.size() >= static_cast<size_t>(SAVED_NAME_SIZE) ||
        !list_file_player_path_shaped(save_file, false))
        return -1;
    const std::string_view name = save_file.substr(PLAYER_TREE.size());
    const size_t last = name.find_last_of('\\');
    if (last == std::string_view::npos || last == 0) return -1;
    const size_t folder_at = name.find_last_of('\\', last - 1);
    const size_t folder_from = folder_at == std::string_view::npos ? 0 : folder_at + 1;
    const std::string_view file = name.substr(last + 1);
    if (name.substr(folder_from, last - folder_from) != SAVED_FOLDER ||
        file.size() <= PILOT_DIGITS + SAVE_EXTENSION.size() || file.substr(0, PILOT_DIGITS) != pilot ||
        file.substr(file.size() - SAVE_EXTENSION.size()) != SAVE_EXTENSION)
        return -1;
    const long number = counter_as_written(file.substr(PILOT_DIGITS, file.size() - PILOT_DIGITS - SAVE_EXTENSION.size()));
    return number >= 1 ? number : -1;
}

constexpr size_t ENTRY_FIELDS = 7;
enum entry_field : size_t { FIELD_THEATER, FIELD_SAVE, FIELD_MISSION, FIELD_DATE, FIELD_START, FIELD_FLOWN, FIELD_TITLE };
using entry_texts = std::array<std::string_view, ENTRY_FIELDS>;

// A line's fields: six end at an '@' of the line, the title takes the rest; missing ones are empty.
entry_texts entry_fields(std::string_view line) {
    entry_texts fields;
    size_t from = 0;
    for (size_t i = 0; i + 1 < ENTRY_FIELDS && from < line.size(); ++i) {
        const size_t at = line.find(FIELD_MARK, from);
        fields[i] = line.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from);
        from = at == std::string_view::npos ? line.size() : at + 1;
    }
    fields[ENTRY_FIELDS - 1] = line.substr(std::min(from, line.size()));
    return fields;
}

// A name field: the whole name, within its field.
bool name_as_written(std::string_view text) {
    return !text.empty() && text.size() < static_cast<size_t>(SAVED_NAME_SIZE) && list_file_printable(text);
}

// A theater as the Control Center names one: its folder and a file of the theater's extension.
bool theater_as_written(std::string_view text) {
    constexpr std::string_view FOLDER = THEATER_DIRECTORY, EXTENSION = ".thr";
    if (!name_as_written(text) || text.substr(0, FOLDER.size()) != FOLDER) return false;
    const std::string_view file = text.substr(FOLDER.size());
    return file.size() > EXTENSION.size() && file.find_first_of("\\/:") == std::string_view::npos &&
           same_letters(file.substr(file.size() - EXTENSION.size()), EXTENSION);
}

constexpr list_fault FIELDS_DAMAGED{"BAD FIELDS", "its fields are not the seven of an entry"};
constexpr list_fault THEATER_DAMAGED{"BAD THEATER", "its theater's name is damaged"};
constexpr list_fault SAVE_NAME_DAMAGED{"BAD SAVE NAME", "its save is not named as the game names this pilot's saves"};
constexpr list_fault MISSION_DAMAGED{"BAD MISSION NAME", "its mission's name is damaged"};
constexpr list_fault DATE_DAMAGED{"BAD DATE", "its date is damaged"};
constexpr list_fault START_DAMAGED{"BAD START TIME", "its start time is damaged"};
constexpr list_fault FLOWN_DAMAGED{"BAD TIME FLOWN", "its time flown is damaged"};
constexpr list_fault TITLE_DAMAGED{"BAD TITLE", "its title is damaged"};
constexpr list_fault NAMED_TWICE{"NAMED TWICE", "another line names its save"};
constexpr list_fault SAVE_MISSING{"SAVE NOT FOUND", "its save is not there"};
constexpr list_fault PAST_THE_LIMIT{"OVER 32 SAVES", "past the list's 32 saves"};

// How a line differs from exactly what the program writes for an entry, null for not at all:
// seven fields parted by six '@', the theater as the Control Center names one, the save and
// mission names whole within their fields, the save one of the pilot's own, the flight's date and
// times as the program writes them, the title within its field. Any other line is damaged: a cut
// name is another file's, a doubled '@' a title run into the next entry.
const list_fault* entry_flaw(std::string_view line, const std::string& pilot, entry_texts& f) {
    f = entry_fields(line);
    if (std::count(line.begin(), line.end(), FIELD_MARK) != static_cast<long>(ENTRY_FIELDS - 1)) return &FIELDS_DAMAGED;
    if (!theater_as_written(f[FIELD_THEATER])) return &THEATER_DAMAGED;
    if (save_number(f[FIELD_SAVE], pilot) < 1) return &SAVE_NAME_DAMAGED;
    if (!name_as_written(f[FIELD_MISSION])) return &MISSION_DAMAGED;
    if (!date_as_written(f[FIELD_DATE])) return &DATE_DAMAGED;
    if (!start_time_as_written(f[FIELD_START])) return &START_DAMAGED;
    if (!time_flown_as_written(f[FIELD_FLOWN])) return &FLOWN_DAMAGED;
    if (f[FIELD_TITLE].size() >= static_cast<size_t>(SAVED_TITLE_SIZE) || !list_file_printable(f[FIELD_TITLE])) return &TITLE_DAMAGED;
    return nullptr;
}

// An entry's line as the list holds it, without its line end.
std::string entry_line(const saved_mission_entry& e) {
    std::string line;
    for (const char* f : {e.theater, e.save_file, e.mission_file, e.date, e.start_time, e.time_flown}) line += std::string(f) + FIELD_MARK;
    return line + e.title;
}

// ---- reading a list ---------------------------------------------------------------------------

using save_check = std::function<bool(const std::string& save_file)>;

// What a list's bytes make: the entries it offers and the lines it keeps as they were read.
struct list_reading {
    std::vector<saved_mission_entry> rows;
    std::vector<std::string> kept;
    std::vector<std::string> own_kept_saves;
    std::string counter = "0000";
    std::optional<std::string> damaged_counter;
    bool counter_lost = false;
    std::vector<saved_fault> faults;
    std::vector<int> row_lines;
};

// A fault of a line, named by its save when its save's name is whole, else by its number.
saved_fault line_fault(int number, std::string_view save_field, const std::string& pilot, const list_fault& fault) {
    const std::string save = save_number(save_field, pilot) >= 1 ? list_file_shown_name(std::string(save_field)) : "";
    const std::string where = save.empty() ? "Line " + std::to_string(number) + " of the saved missions"
                                           : "Saved mission \"" + save + "\" on line " + std::to_string(number);
    return {number, list_file_box_line(number, save, fault.box), where + " left out, " + fault.note};
}

// A fault of the list's own that no line is the place of (its end mark), said after every line's.
saved_fault list_fault_of(const list_fault& fault) { return {std::numeric_limits<int>::max(), fault.box, ""}; }

// The highest number the lines give the pilot's saves, the lines kept included.
long highest_save_number(const std::vector<saved_mission_entry>& rows, const std::vector<std::string>& kept, const std::string& pilot) {
    long highest = 0;
    for (const saved_mission_entry& e : rows) highest = std::max(highest, save_number(e.save_file, pilot));
    for (const std::string& line : kept) highest = std::max(highest, save_number(entry_fields(line)[FIELD_SAVE], pilot));
    return highest;
}

// A row acts on its save: only a line written as the program writes an entry, whose save no
// other line of the list names in any way (whole or damaged, letter case aside), whose save is
// there, within the list's limit. Two lines naming one save are both kept: a digit damaged in
// one makes it another's, and which of them is the save's own nothing tells.
list_reading read_list(const std::string& bytes, const std::string& pilot, const save_check& present) {
    list_reading r;
    const list_file_text t = list_file_lines(bytes);
    // A list without its end mark was cut short, or the mark itself is damaged.
    if (!t.ended) r.faults.push_back(list_fault_of(LIST_END_MARK_MISSING));
    if (t.emptied > 0) r.faults.push_back({t.first_emptied, list_file_box_line(t.first_emptied, "", LIST_LINE_NAMES_NOTHING.box), ""});
    size_t first = 0;
    // The first line is the counter. One not as the program writes it is kept in its place until a
    // save replaces it; but a line of fields is an entry whose counter line is lost, and taking
    // it for a counter would let the next save drop it.
    if (!t.lines.empty() && counter_as_written(t.lines[0]) >= 0) {
        r.counter = t.lines[first++];
    } else if (!t.lines.empty() && t.lines[0].find(FIELD_MARK) == std::string::npos) {
        r.damaged_counter = t.lines[first++];
        r.counter = *r.damaged_counter;
        r.faults.push_back({t.numbers[0], "LINE " + std::to_string(t.numbers[0]) + ": NOT A NUMBER", ""});
    } else {
        r.counter_lost = true;
        r.faults.push_back({1, t.lines.empty() ? "THE LIST IS EMPTY" : "COUNTER LINE MISSING", ""});
    }
    // Where each line holds a save's extension, letter case aside: a save's name in a line ends
    // at one of them.
    std::vector<std::vector<size_t>> extensions(t.lines.size());
    for (size_t j = 0; j < t.lines.size(); ++j) {
        const std::string& line = t.lines[j];
        for (size_t at = line.find('.'); at != std::string::npos; at = line.find('.', at + 1))
            if (same_letters(std::string_view(line).substr(at, SAVE_EXTENSION.size()), SAVE_EXTENSION)) extensions[j].push_back(at);
    }
    auto holds_name = [&](size_t j, std::string_view stem) {
        return std::any_of(extensions[j].begin(), extensions[j].end(), [&](size_t at) {
            return at >= stem.size() && same_letters(std::string_view(t.lines[j]).substr(at - stem.size(), stem.size()), stem);
        });
    };
    r.rows.reserve(std::min(t.lines.size(), static_cast<size_t>(SAVED_MISSIONS_MAX)));
    for (size_t i = first; i < t.lines.size(); ++i) {
        const std::string& line = t.lines[i];
        const int number = t.numbers[i];
        entry_texts f;
        if (const list_fault* flaw = entry_flaw(line, pilot, f); flaw != nullptr) {
            r.kept.push_back(line);
            r.faults.push_back(line_fault(number, f[FIELD_SAVE], pilot, *flaw));
            continue;
        }
        const std::string save(f[FIELD_SAVE]);
        const std::string_view file = file_of(save);
        const std::string_view stem = file.substr(0, file.size() - SAVE_EXTENSION.size());
        bool alone = true;
        for (size_t j = 0; j < t.lines.size() && alone; ++j) alone = j == i || !holds_name(j, stem);
        const list_fault* left_out = !alone ? &NAMED_TWICE : !present(save) ? &SAVE_MISSING
                                     : r.rows.size() >= static_cast<size_t>(SAVED_MISSIONS_MAX) ? &PAST_THE_LIMIT : nullptr;
        if (left_out != nullptr) {
            // Removed by hand or to come back, or past the limit: the save is the pilot's own still.
            if (alone) r.own_kept_saves.push_back(save);
            r.kept.push_back(line);
            r.faults.push_back(line_fault(number, save, pilot, *left_out));
            continue;
        }
        r.row_lines.push_back(number);
        saved_mission_entry& e = r.rows.emplace_back();
        e = {};
        copy_field(e.theater, f[FIELD_THEATER]);
        copy_field(e.save_file, f[FIELD_SAVE]);
        copy_field(e.mission_file, f[FIELD_MISSION]);
        copy_field(e.date, f[FIELD_DATE]);
        copy_field(e.start_time, f[FIELD_START]);
        copy_field(e.time_flown, f[FIELD_FLOWN]);
        copy_field(e.title, f[FIELD_TITLE]);
    }
    // A counter that follows the saves the list names takes the lost one's place when it is written.
    if (r.counter_lost) r.counter = list_file_counter_text(highest_save_number(r.rows, r.kept, pilot));
    return r;
}

// A save that is not there cannot be flown: its entry is not offered (a file removed by hand,
// or a folder at its name), but kept, and offered again if the file comes back.
bool save_file_present(const std::string& save_file) {
    const char* path = resolve_path(save_file.c_str());
    std::error_code ec;
    return path[0] != '\0' && std::filesystem::is_regular_file(path, ec);
}

void take_reading(list_reading&& r) {
    saved_mission_list.count = static_cast<int32_t>(r.rows.size());
    std::copy(r.rows.begin(), r.rows.end(), saved_mission_list.entries.begin());
    copy_field(saved_mission_list.save_counter_text, r.counter);
    g_kept_lines = std::move(r.kept);
    g_own_kept_saves = std::move(r.own_kept_saves);
    g_faults = std::move(r.faults);
    g_entry_lines = std::move(r.row_lines);
    g_damaged_counter = std::move(r.damaged_counter);
    g_counter_lost = r.counter_lost;
}

void forget_list() {
    saved_mission_list.count = 0;
    copy_field(saved_mission_list.save_counter_text, "0000");
    g_kept_lines.clear();
    g_own_kept_saves.clear();
    g_faults.clear();
    g_entry_lines.clear();
    g_damaged_counter.reset();
    g_counter_lost = false;
}

// The text a list is written as: the counter, the entries not deleted, the kept lines as read, "#".
std::string list_text(const std::string& counter, const saved_mission_entry* entries, int count, const std::vector<std::string>& kept) {
    std::string text = counter + "\r\n";
    for (int i = 0; i < count; ++i)
        if (!entries[i].deleted) text += entry_line(entries[i]) + "\r\n";
    for (const std::string& line : kept) text += line + "\r\n";
    return text + "#";
}

// The list the current pilot's changes are written to: the one read, or the pilot's own.
std::string list_to_write() {
    return g_list_read.empty() ? missions_saved_list_name(current_pilot_file().c_str()) : g_list_read;
}

std::string shown_list_name() { return list_file_shown_name(list_to_write()); }

// The texts of the pilots' other lists, in small letters: a save one of them names, even by a
// damaged line, is never removed nor made anew by this pilot's list.
std::vector<std::string> other_lists_text() {
    std::vector<std::string> texts;
    const std::string own = resolve_path(list_to_write().c_str());
    if (own.empty()) return texts;
    const std::filesystem::path folder = std::filesystem::path(own).parent_path();
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path& p = it->path();
        if (!same_letters(p.extension().string(), ".pts") || same_letters(p.filename().string(), std::filesystem::path(own).filename().string()))
            continue;
        std::ifstream in(p, std::ios::binary);
        texts.push_back(list_file_lower_case(std::string(std::istreambuf_iterator<char>(in), {})));
    }
    return texts;
}

bool named_in(const std::vector<std::string>& texts, std::string_view save_file) {
    const std::string name = list_file_lower_case(std::string(file_of(save_file)));
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(name) != std::string::npos; });
}

// Removes a save of the pilot's own, unless another pilot's list names it.
void remove_save_file(const std::string& save_file, const std::vector<std::string>& other_lists) {
    if (save_number(save_file, pilot_digits(g_list_read)) < 1 || named_in(other_lists, save_file)) return;
    const char* path = resolve_path(save_file.c_str());
    if (path[0] != '\0') std::remove(path);
}

// The name a save of the pilot takes in the theater's folder.
std::string save_name(long number, const std::string& digits) {
    return std::string(theater_saved_dir) + digits + list_file_counter_text(number) + std::string(SAVE_EXTENSION);
}

// Whether any line of the list names the file, whole or within a damaged line, letter case aside.
bool list_names(std::string_view file) {
    for (int i = 0; i < saved_mission_list.count; ++i)
        if (list_file_line_names(entry_line(saved_mission_list.entries[static_cast<size_t>(i)]), file)) return true;
    if (g_damaged_counter && list_file_line_names(*g_damaged_counter, file)) return true;
    return std::any_of(g_kept_lines.begin(), g_kept_lines.end(), [&](const std::string& l) { return list_file_line_names(l, file); });
}

// A number a line of a list names in any way, or whose name something on the disc holds: a
// save there would be written over, or two lines would name one save.
bool save_number_taken(long number, const std::string& digits, const std::vector<std::string>& other_lists) {
    const std::string name = save_name(number, digits);
    if (list_names(file_of(name)) || named_in(other_lists, name)) return true;
    const char* path = resolve_path(name.c_str());
    std::error_code ec;
    return path[0] != '\0' && std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

// The number the next save takes, -1 when none is free. A whole counter only grows, so a save's
// name is never given twice. A damaged or lost one gives way to the numbers the lines name, and
// past the last number its field holds goes round to the first free one: the count it kept is
// gone, and refusing every save for it would lose the flights.
long next_save_number(const std::string& digits) {
    const std::vector<std::string> others = other_lists_text();
    const bool counted = !g_damaged_counter && !g_counter_lost;
    const std::vector<saved_mission_entry> rows(saved_mission_list.entries.begin(), saved_mission_list.entries.begin() + saved_mission_list.count);
    const long from = counted ? std::strtol(saved_mission_list.save_counter_text, nullptr, 10) : highest_save_number(rows, g_kept_lines, digits);
    for (long n = from + 1; n <= SAVE_COUNTER_MAX; ++n)
        if (!save_number_taken(n, digits, others)) return n;
    if (counted) return -1;
    for (long n = 1; n <= from; ++n)
        if (!save_number_taken(n, digits, others)) return n;
    return -1;
}

// A title as the list carries it: the completion text within its field, without a byte the
// list's reading would take for damage (the title only describes the flight).
std::string title_as_written(std::string_view text) {
    std::string title;
    for (char c : text)
        if (c >= ' ' && c <= '~' && c != FIELD_MARK && title.size() + 1 < static_cast<size_t>(SAVED_TITLE_SIZE)) title += c;
    return title;
}

// The refusal of a save, and the box of the Control Center, for the current pilot's list.
std::string unreadable_text() { return missions_saved_list_unreadable_text(list_to_write()); }

// Reads a list by name; its status and reason are kept, and a list that cannot be read is
// noted on the exit report with the system's reason.
void read_named_list(const char* pts_name) {
    std::string bytes, reason;
    const list_file_status status = list_file_read(pts_name, bytes, &reason);
    missions_take_saved_list(pts_name, bytes);
    g_list_status = status;
    g_list_reason = reason;
    if (status != list_file_status::read) forget_list();
    if (status == list_file_status::unreadable && g_unreadable_noted != g_list_read) {
        g_unreadable_noted = g_list_read;
        error_note_file(("Saved missions list cannot be read (" + reason + ")").c_str(), pts_name);
    }
}

// A box once a run for each list: a later one would only repeat it. A box that another hides
// or takes the place of is said again at the next chance. True when it is said now.
bool say_once(const std::string& text, const std::string& second = "") {
    if (g_list_read.empty() || g_damage_told == g_list_read) return false;
    if (message_box.open || (!gui_drawing_enabled && !gui_waiting_message.empty())) return false;
    g_damage_told = g_list_read;
    gui_message_box(text.c_str(), second.c_str());
    return true;
}

}  // namespace

std::string missions_saved_list_unreadable_text(const std::string& list_name) {
    return list_file_shown_name(list_name) + " CANNOT BE READ";
}

std::string missions_saved_list_name(const char* pilot_file) {
    return PILOTS_DIRECTORY + std::string(pilot_file, strnlen(pilot_file, SAVED_LIST_STEM)) + ".pts";
}

list_file_status missions_saved_list_status(const char* pilot_file, std::string* reason) {
    std::string bytes;
    return list_file_read(missions_saved_list_name(pilot_file).c_str(), bytes, reason);
}

bool missions_create_saved_pilot_file(const char* pilot_file) {
    return write_whole_file(missions_saved_list_name(pilot_file).c_str(), EMPTY_SAVED_LIST,
                            static_cast<int32_t>(sizeof EMPTY_SAVED_LIST - 1)) == 1;
}

bool missions_read_saved_list(const char* pts_name) {
    read_named_list(pts_name);
    return g_list_status == list_file_status::read;
}

void missions_take_saved_list(const char* pts_name, const std::string& bytes) {
    forget_list();
    g_list_read = pts_name;
    g_list_reason.clear();
    g_list_status = list_file_status::read;
    take_reading(read_list(bytes, pilot_digits(g_list_read), save_file_present));
}

void missions_clear_saved_list() {
    forget_list();
    g_list_read.clear();
    g_list_status = list_file_status::missing;
    g_list_reason.clear();
    g_damage_told.clear();
    g_unreadable_noted.clear();
}

void missions_read_saved_pilot_file() {
    const std::string name = missions_saved_list_name(current_pilot_file().c_str());
    read_named_list(name.c_str());
    if (g_list_status == list_file_status::missing) raise_brosk_error("saved pilot file not found", name.c_str(), ERR_FILE_NOT_FOUND);
    // A list that is there but cannot be read offers nothing, takes no save and is never
    // written over: the player is told, and the pilot flies on without his saves.
    if (g_list_status == list_file_status::unreadable) say_once(unreadable_text() + "!", list_file_box_reason(g_list_reason));
}

std::string missions_saved_list_text() {
    return list_text(g_damaged_counter.value_or(saved_mission_list.save_counter_text), saved_mission_list.entries.data(),
                     saved_mission_list.count, g_kept_lines);
}

bool missions_write_saved_pilot_file() {
    // Only over a list that was read, or where none is: one the disc would not give is kept.
    if (g_list_status == list_file_status::unreadable) return false;
    const std::string text = missions_saved_list_text();
    const std::string name = list_to_write();
    if (write_whole_file(name.c_str(), text.data(), static_cast<int32_t>(text.size())) != 1) return false;
    g_list_status = list_file_status::read;
    return true;
}

bool missions_add_saved_entry(int32_t start_hour, int32_t start_minute, std::string* refusal) {
    auto refuse = [refusal](const std::string& why) {
        if (refusal != nullptr) *refusal = why;
        return false;
    };
    // Outside a Control Center run (a flight started straight away) the list in memory may be
    // another's or none: the pilot's own list is read first, so its entries are kept. A list
    // that could not be read is tried again: the player may have mended it since.
    const std::string pilot_file = pilot_file_of_path(settings_text(settings_block.pilot_file_path));
    // A flight started straight away flies for the pilot the settings name; his pilot file's
    // stored name says whose list it is, and another pilot's list takes no save of his.
    if (const std::optional<std::string> stored = plt_stored_name(settings_text(settings_block.pilot_file_path));
        stored && *stored != settings_text(settings_block.pilot_name))
        return refuse(list_file_shown_name(pilot_file) + " IS ANOTHER PILOT");
    const std::string pts = missions_saved_list_name(pilot_file.c_str());
    if (pts != g_list_read || g_list_status != list_file_status::read) read_named_list(pts.c_str());
    if (g_list_status == list_file_status::unreadable) return refuse(unreadable_text() + "\n" + list_file_upper_case(g_list_reason));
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
        !fits(settings_block.save_file_path, save_file) || save_number(save_file, digits) != number ||
        resolve_path(save_file.c_str())[0] == '\0')
        return refuse("NO NAME FOR THE SAVE");
    copy_field(e.theater, theater);
    copy_field(e.mission_file, mission);
    copy_field(e.save_file, save_file);
    const settings_block_record& s = settings_block;
    // A date or a clock the program cannot say is left out, not written as another.
    char text[SAVED_TITLE_SIZE];
    if (s.flight_month >= 1 && s.flight_month <= 12 && s.flight_day >= 1 && s.flight_day <= DAY_MAX && s.flight_year >= 0 &&
        s.flight_year <= YEAR_MAX) {
        std::snprintf(text, sizeof text, "%s %d %d", MONTHS[static_cast<size_t>(s.flight_month - 1)], s.flight_day, s.flight_year);
        copy_field(e.date, text);
    }
    if (start_hour >= 0 && start_hour <= HOUR_MAX && start_minute >= 0 && start_minute <= MINUTE_MAX) {
        std::snprintf(text, sizeof text, "%02d:%02d", start_hour, start_minute);
        copy_field(e.start_time, text);
    }
    char flown[TIME_TEXT_SIZE];
    format_time_text(flown, vo_get_elapsed_time());
    copy_field(e.time_flown, flown);
    copy_field(e.title, title_as_written(std::string_view(te_block.skp_completion_text,
                                                          strnlen(te_block.skp_completion_text, sizeof te_block.skp_completion_text))));

    // The list as it will be written must read back as it is, with the new entry a row: a name
    // holding the field mark or a byte the reading refuses, or naming another line's save,
    // would lose the save the moment it is written, or make another line damaged.
    const std::string counter = list_file_counter_text(number);
    std::vector<saved_mission_entry> rows(saved_mission_list.entries.begin(), saved_mission_list.entries.begin() + saved_mission_list.count);
    rows.push_back(e);
    // The new counter takes a damaged one's place; a damaged one that names a save is kept as a line.
    std::vector<std::string> kept = g_kept_lines;
    if (g_damaged_counter && list_file_line_names(*g_damaged_counter, SAVE_EXTENSION)) kept.push_back(*g_damaged_counter);
    const std::string written = list_text(counter, rows.data(), static_cast<int>(rows.size()), kept);
    const list_reading again = read_list(written, digits, [&](const std::string& f) {
        return std::any_of(rows.begin(), rows.end(), [&](const saved_mission_entry& r) { return f == r.save_file; });
    });
    if (again.counter != counter || again.counter_lost || again.damaged_counter || again.kept != kept ||
        again.rows.size() != rows.size() ||
        !std::equal(rows.begin(), rows.end(), again.rows.begin(),
                    [](const saved_mission_entry& a, const saved_mission_entry& b) { return entry_line(a) == entry_line(b); }))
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
    copy_field(saved_mission_list.save_counter_text, counter);
    const std::optional<std::string> damaged_counter = std::exchange(g_damaged_counter, std::nullopt);
    const bool counter_lost = std::exchange(g_counter_lost, false);
    std::swap(g_kept_lines, kept);
    saved_mission_list.entries[static_cast<size_t>(saved_mission_list.count++)] = e;
    if (!missions_write_saved_pilot_file()) {
        // The list could not name it: the save is refused whole, and its file goes.
        --saved_mission_list.count;
        std::memcpy(saved_mission_list.save_counter_text, previous_counter, sizeof previous_counter);
        g_damaged_counter = damaged_counter;
        g_counter_lost = counter_lost;
        std::swap(g_kept_lines, kept);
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
    // Only the pilot's own saves: his entries and the kept lines written as the program writes
    // them whose save no other line names. A save a damaged line names may be another's.
    const std::vector<std::string> others = other_lists_text();
    for (int i = 0; i < saved_mission_list.count; ++i) remove_save_file(saved_mission_list.entries[static_cast<size_t>(i)].save_file, others);
    for (const std::string& save : g_own_kept_saves) remove_save_file(save, others);
}

void missions_note_saved_entry_refused(int entry, const list_fault& why) {
    if (entry < 0 || entry >= saved_mission_list.count || static_cast<size_t>(entry) >= g_entry_lines.size()) return;
    const saved_mission_entry& e = saved_mission_list.entries[static_cast<size_t>(entry)];
    const int line = g_entry_lines[static_cast<size_t>(entry)];
    // Once for each entry: the list is filled again at every change of the mission page.
    const saved_fault fault = line_fault(line, e.save_file, pilot_digits(g_list_read), why);
    if (std::none_of(g_faults.begin(), g_faults.end(), [&](const saved_fault& f) { return f.line == line; })) g_faults.push_back(fault);
}

void missions_say_saved_list_damaged() {
    if (g_list_status == list_file_status::unreadable) {
        say_once(unreadable_text() + "!", list_file_box_reason(g_list_reason));
        return;
    }
    if (g_faults.empty()) return;
    // The first line at fault on the box's second line; every line left out on the exit report.
    const auto first = std::min_element(g_faults.begin(), g_faults.end(), [](const saved_fault& a, const saved_fault& b) { return a.line < b.line; });
    if (!say_once(shown_list_name() + " IS DAMAGED!", first->box)) return;
    std::vector<saved_fault> in_order = g_faults;
    std::stable_sort(in_order.begin(), in_order.end(), [](const saved_fault& a, const saved_fault& b) { return a.line < b.line; });
    for (const saved_fault& f : in_order)
        if (!f.note.empty()) error_note_file(f.note.c_str(), g_list_read.c_str());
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
    if (!cc_button_released(b, event)) return;
    const int i = mission_list.selected_mission;
    if (!mission_list.saved_mode || row_saved == -1 || !restore_saved_mission_flag || i < 0 || i >= saved_mission_list.count) {
        gui_message_box("NO SAVED MISSION IS SELECTED!");
        return;
    }
    saved_mission_entry& e = saved_mission_list.entries[static_cast<size_t>(i)];
    e.deleted = 1;
    // The list is written first: an entry whose save is gone is never left behind.
    if (!missions_write_saved_pilot_file()) {
        e.deleted = 0;
        gui_message_box((shown_list_name() + " NOT WRITTEN!").c_str());
        return;
    }
    remove_save_file(e.save_file, other_lists_text());
    missions_read_saved_list(g_list_read.c_str());
    missions_fill_list_gadget();
    row_saved = -1;
    restore_saved_mission_flag = 0;
    if (cc_pages.mission_picture_holder != nullptr) gui_button_free_pictures(cc_pages.mission_picture_holder);
    cc_update_status_panel();
    cc_redraw_page();
}
