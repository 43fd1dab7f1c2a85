// The pilot roster page and the pilot picture page: the roster and callsign files, pilots chosen, added and deleted.
#include "control_center/pilots.h"

#include "control_center/cc_navigation.h"
#include "control_center/list_file.h"
#include "control_center/missions.h"
#include "control_center/pages.h"
#include "control_center/pilot_file.h"
#include "frame/error.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/settings.h"
#include "platform/platform.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

pilot_roster_record pilot_roster = {};
pilot_picture_list pilot_pictures = {};

namespace {

constexpr const char* PICTURE_PATTERN = "*.bmp";
constexpr const char* HELP_PICTURE = "cd:bmps\\plthelp.bmp";
constexpr int ROW_WIDTH = PILOT_NAME_SIZE - 1;
// The pilot files the program names: "tvnp", four digits, ".plt".
constexpr const char* PILOT_FILE_STEM = "tvnp";
constexpr size_t PILOT_FILE_STEM_SIZE = 4;
constexpr size_t PILOT_NUMBER_DIGITS = 4;
constexpr const char* PILOT_FILE_EXTENSION = ".plt";
constexpr const char* ROSTER_NOT_WRITTEN = "PILOTS.LST NOT WRITTEN!";

// Lines of pilots.lst the roster does not list (a damaged line, or one past the roster's
// limit): written back as they were read, so a pilot left out is there again once his line or
// his files are mended.
std::vector<std::string> g_kept_lines;
// How many entries pilots.lst holds as it stands: those after them were added since.
int g_entries_on_disc = 0;
// The counter line as it was read, when it holds no counter: written back so until a new pilot's
// number takes its place, and a new pilot's number follows the pilots the roster names.
std::optional<std::string> g_damaged_counter;
// What the roster's reading has to tell the player once the pages are up (empty for nothing),
// and the box's second line: the first line at fault and what is wrong with it.
std::string g_roster_box, g_roster_box_more;
// What the reading leaves on the exit report, the whole account the box has no room for: kept
// until the reading's caller says whether it is to be said (a flight started straight away
// says it only when it refuses the pilot).
struct roster_note {
    std::string what, file;
};
std::vector<roster_note> g_roster_notes;

// A text into a fixed field, cut to it; the rest of the field is cleared, so a settings file
// keeps no trace of a longer name that was there before.
template <size_t N>
void copy_field(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    std::memcpy(field, text.data(), std::min(text.size(), N - 1));
}

// A list the start cannot do without: one that is missing or cannot be read ends the program
// before anything could be written over it, the one told from the other with the system's reason.
void read_start_list(const char* name, const char* what, std::string& bytes) {
    std::string reason;
    switch (list_file_read(name, bytes, &reason)) {
    case list_file_status::read:
        return;
    case list_file_status::missing:
        raise_brosk_error((std::string(what) + " file not found").c_str(), name, ERR_FILE_NOT_FOUND);
    case list_file_status::unreadable:
        // The file named last, as the report names a file it could not find, so the player's
        // line holds it once and the plain report holds it too.
        raise_brosk_error((std::string(what) + " file unreadable (" + reason + "): " + strip_location_prefix(name)).c_str(), name,
                          ERR_MESSAGE);
    }
}

// A text the name entry could have given and the pilot file carries back as it was: printable
// ASCII, at most a row's width, no leading blank (the pilot file's padding is dropped when it is
// read) nor trailing one (the entry strips it), and no end mark at its start.
bool name_text_shaped(const std::string& text) {
    return !text.empty() && text.size() <= static_cast<size_t>(ROW_WIDTH) && text.front() != ' ' && text.back() != ' ' &&
           text.front() != '#' && list_file_printable(text);
}

// The first line at fault of a list, for a box's second line: the smallest line number seen.
struct first_fault {
    int line = 0;
    std::string text;
    void see(int number, const std::string& name, const list_fault& fault) {
        if (line != 0 && line <= number) return;
        line = number;
        text = list_file_box_line(number, name, fault.box);
    }
    // A text of its own for a line (the counter's).
    void see_text(int number, const std::string& box_line) {
        if (line != 0 && line <= number) return;
        line = number;
        text = box_line;
    }
    // What is wrong with the list as a whole (its end mark), said when no line is.
    void see_list(const list_fault& fault) {
        if (line != 0) return;
        line = std::numeric_limits<int>::max();
        text = fault.box;
    }
};

constexpr list_fault NOT_A_CALLSIGN{"NOT A CALLSIGN", "it is no callsign a pilot file keeps whole"};
constexpr list_fault PAST_THE_ROWS{"TOO MANY CALLSIGNS", "it lies past the rows the list shows"};

// A callsign line the program could carry into the pilot file's field and read back the same.
// Any other line is damaged, even one of plain letters that only grew too long: cut to its row,
// it would give the pilot a callsign the list does not hold.
bool callsign_shaped(const std::string& line) { return name_text_shaped(line); }

// The callsigns the list offers, each without its line end. It is read whole, as the roster is:
// a damaged byte costs its own line only, and the callsigns after it stay offered, so a pilot
// whose callsign lies past it does not take the first one in its place. Damage is said once the
// pages are up, its first line in `fault`.
std::vector<std::string> read_callsign_lines(bool* damaged, first_fault& fault) {
    std::string bytes;
    read_start_list(CALLSIGN_FILE_NAME, "callsign", bytes);
    const list_file_text t = list_file_lines(bytes);
    *damaged = !t.ended || t.emptied > 0;
    if (t.emptied > 0) fault.see(t.first_emptied, "", LIST_LINE_NAMES_NOTHING);
    std::vector<std::string> lines;
    for (size_t i = 0; i < t.lines.size(); ++i) {
        const std::string& line = t.lines[i];
        // Past the list's rows a callsign could not be offered: a pilot who holds it would be given the first.
        const list_fault* reason = !callsign_shaped(line)                             ? &NOT_A_CALLSIGN
                                   : lines.size() >= static_cast<size_t>(GUI_LIST_ROWS) ? &PAST_THE_ROWS
                                                                                        : nullptr;
        if (reason == nullptr) {
            lines.push_back(line);
            continue;
        }
        *damaged = true;
        fault.see(t.numbers[i], line, *reason);
        g_roster_notes.push_back({"Callsign \"" + list_file_shown(line) + "\" on line " + std::to_string(t.numbers[i]) + " not offered, " +
                                      reason->note,
                                  CALLSIGN_FILE_NAME});
    }
    if (!t.ended) fault.see_list(LIST_END_MARK_MISSING);
    return lines;
}

gui_text_label_record list_row(const std::string& text) {
    gui_text_label_record row{};
    row.font = 0;
    row.left_flag = 1;
    row.x_offset = 2;
    row.field_width = ROW_WIDTH;
    std::snprintf(row.text, sizeof row.text, "%s", text.substr(0, ROW_WIDTH).c_str());
    return row;
}


void set_entry_text(const std::string& text) {
    gui_text_entry_record* e = cc_pages.roster_name_entry;
    if (e == nullptr) return;
    std::snprintf(e->label.text, sizeof e->label.text, "%s",
                  text.substr(0, static_cast<size_t>(e->label.field_width)).c_str());
    gui_place_cursor(e);
}

// The number of a pilot file the program names, -1 for any other name. Letter case aside, as
// the files are found without regard to it.
int pilot_file_number(const std::string& file) {
    const size_t digits_end = PILOT_FILE_STEM_SIZE + PILOT_NUMBER_DIGITS;
    if (file.size() != digits_end + std::strlen(PILOT_FILE_EXTENSION) ||
        strncasecmp(file.c_str(), PILOT_FILE_STEM, PILOT_FILE_STEM_SIZE) != 0 ||
        strcasecmp(file.c_str() + digits_end, PILOT_FILE_EXTENSION) != 0)
        return -1;
    int number = 0;
    for (size_t i = PILOT_FILE_STEM_SIZE; i < digits_end; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(file[i]))) return -1;
        number = number * 10 + (file[i] - '0');
    }
    return number;
}

// A pilot file name as the program gives it: "tvnp", the four digits of a number from 1 on, ".plt".
bool pilot_file_shaped(const std::string& file) {
    const int number = pilot_file_number(file);
    return number >= 1 && file == PILOT_FILE_STEM + list_file_counter_text(number) + PILOT_FILE_EXTENSION;
}

// A portrait as the roster's lines name one, written by this build or an earlier one: the
// pilots folder, then the name of a picture the picture page offered, within its field. Earlier
// builds offered every picture file of the folder whose name holds no control byte, a field mark
// or a blank among them (a portrait is the rest of its line after the second '@'), so every such
// line is a pilot's; no file's name holds a '/'. Empty is a portrait too: the roster's writes
// leave it so when there is no picture at all.
bool portrait_as_written(const std::string& picture) {
    constexpr size_t EXTENSION = 4;
    const size_t folder = std::strlen(PILOTS_DIRECTORY);
    if (picture.empty()) return true;
    return picture.size() < PILOT_PICTURE_SIZE && picture.size() >= folder + EXTENSION &&
           picture.compare(0, folder, PILOTS_DIRECTORY) == 0 &&
           std::none_of(picture.begin(), picture.end(), [](char c) { return static_cast<unsigned char>(c) < ' ' || c == '/'; }) &&
           strcasecmp(picture.c_str() + picture.size() - EXTENSION, ".bmp") == 0;
}

// A portrait a picture can be shown by: a file of the pilots folder itself (no folder in its
// name) whose name a path takes. The picture page offers only these; a line naming another is
// its pilot's all the same, shown with the first portrait.
bool portrait_openable(const std::string& picture) {
    if (picture.empty() || !portrait_as_written(picture)) return false;
    const std::string name = picture.substr(std::strlen(PILOTS_DIRECTORY));
    return name.find_first_of("\\/") == std::string::npos && path_is_safe(name.c_str());
}

// Anything at the name, a folder or a dangling link as much as a file, or a name the data tree
// refuses: a new pilot's file could not be made there, or would meet another's.
bool name_in_use(const std::string& name) {
    const std::string path = resolve_path(name.c_str());
    std::error_code ec;
    return path.empty() || std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

int first_entry_named(const char* name) {
    for (int i = 0; i < pilot_roster.count; ++i) {
        const pilot_roster_entry& e = pilot_roster.entries[static_cast<size_t>(i)];
        if (!e.deleted && std::strncmp(e.name, name, PILOT_NAME_SIZE) == 0) return i;
    }
    return -1;
}

int row_of(const gui_list_record* list, const std::string& text) {
    for (int i = 0; list != nullptr && i < list->row_count; ++i)
        if (text == list->rows[static_cast<size_t>(i)].text) return i;
    return -1;
}

// The regular files of the pilots folder, looked at once a start for the pictures and for all
// the roster's lines: their names, and the same in lower case, as a name in it is found without
// regard to case.
struct pilots_folder {
    std::vector<std::string> names;
    std::set<std::string> lower;
    // Whether a name in the folder ("hd:pilots\\" and a file's name) is a file there.
    bool holds(const std::string& name) const {
        const size_t folder = std::strlen(PILOTS_DIRECTORY);
        if (name.compare(0, folder, PILOTS_DIRECTORY) != 0) return false;
        const std::string file = list_file_lower_case(name.substr(folder));
        return !file.empty() && file.find_first_of("\\/") == std::string::npos && lower.count(file) != 0;
    }
};

pilots_folder look_at_pilots_folder() {
    pilots_folder f;
    const std::string path = resolve_path("hd:pilots");
    std::error_code ec;
    if (path.empty()) return f;
    for (std::filesystem::directory_iterator it(path, ec); !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::error_code type_ec;
        if (!it->is_regular_file(type_ec)) continue;
        f.names.push_back(it->path().filename().string());
        f.lower.insert(list_file_lower_case(f.names.back()));
    }
    // The directory's own order is the file system's; sorted, the pictures come alike every start.
    std::sort(f.names.begin(), f.names.end());
    return f;
}

void list_pictures(const pilots_folder& folder) {
    pilot_pictures.count = 0;
    pilot_pictures.current = 0;
    for (const std::string& name : folder.names) {
        if (!plat_wildcard_match(PICTURE_PATTERN, name.c_str())) continue;
        const std::string path = PILOTS_DIRECTORY + name;
        // A name the roster could not carry back whole on its line, or that no picture could be
        // opened by, is not offered.
        if (!portrait_openable(path)) continue;
        if (pilot_pictures.count < PILOT_PICTURES_MAX)
            std::snprintf(pilot_pictures.paths[static_cast<size_t>(pilot_pictures.count)].data(), PILOT_PICTURE_SIZE, "%s",
                          path.c_str());
        ++pilot_pictures.count;
    }
}

int kept_pictures() { return std::min(pilot_pictures.count, PILOT_PICTURES_MAX); }

// Whether callsign.lst was found damaged at this start, and its first line at fault.
bool g_callsigns_damaged = false;
first_fault g_callsign_fault;

void read_callsigns() {
    gui_list_record* list = cc_pages.callsign_list;
    g_callsign_fault = {};
    const std::vector<std::string> lines = read_callsign_lines(&g_callsigns_damaged, g_callsign_fault);
    if (list == nullptr) return;
    gui_list_clear(list);
    list->scroll = 0;
    for (const std::string& line : lines) {
        const gui_text_label_record row = list_row(line);
        gui_list_add(list, &row);
    }
}

// One pilot line cut at its '@'s: the name, the file, and the picture after a second '@'
// (`has_picture`).
struct pilot_line {
    std::string name, file, picture;
    bool has_picture;
};

pilot_line cut_pilot_line(const std::string& line) {
    const size_t at = line.find('@');
    const size_t second = at == std::string::npos ? std::string::npos : line.find('@', at + 1);
    pilot_line p;
    p.name = line.substr(0, at);
    p.file = at == std::string::npos ? std::string() : line.substr(at + 1, second == std::string::npos ? second : second - at - 1);
    p.has_picture = second != std::string::npos;
    p.picture = p.has_picture ? line.substr(second + 1) : std::string();
    return p;
}

// Whether a line may be a pilot's, however damaged: it holds a field mark or a pilot file's
// stem. Only a line that holds neither can be a counter damaged, which a new number replaces.
bool names_a_pilot(const std::string& line) {
    return line.find('@') != std::string::npos || list_file_line_names(line, PILOT_FILE_STEM);
}

// How a line differs from the shape the roster's own writes give: a name as the name entry
// takes one, '@', a pilot file the program names, '@' and a portrait as the picture page names
// one. Every byte of a line lies in one of these fields, so a line of none of them is exactly
// what was written. A line without its portrait field is none the roster's writes make (they
// write an empty one when there is no picture at all): it is a line cut short, and listed, its
// pilot would be given the first portrait.
enum class line_flaw { none, no_name, file, name_length, name, no_portrait, portrait };

line_flaw flaw_of(const pilot_line& p) {
    if (p.name.empty()) return line_flaw::no_name;
    if (!pilot_file_shaped(p.file)) return line_flaw::file;
    if (p.name.size() > static_cast<size_t>(ROW_WIDTH)) return line_flaw::name_length;
    if (!name_text_shaped(p.name)) return line_flaw::name;
    if (!p.has_picture) return line_flaw::no_portrait;
    if (!portrait_as_written(p.picture)) return line_flaw::portrait;
    return line_flaw::none;
}

constexpr list_fault NO_NAME{"NO NAME", "it has no name"};
constexpr list_fault FILE_NAME_DAMAGED{"BAD FILE NAME", "its pilot file name is damaged"};
constexpr list_fault NAME_TOO_LONG{"NAME TOO LONG", "its name is longer than a row"};
constexpr list_fault BYTE_DAMAGED{"BAD CHARACTER", "a byte of its line is damaged"};
constexpr list_fault PORTRAIT_DAMAGED{"BAD PORTRAIT NAME", "its portrait name is damaged"};
constexpr list_fault NO_PORTRAIT{"LINE CUT SHORT", "its line ends before its portrait"};
constexpr list_fault NUMBER_SHARED{"NUMBER ON TWO LINES", "another line names its pilot number"};
constexpr list_fault NAME_SHARED{"NAME ON TWO LINES", "another line holds its name"};
constexpr list_fault PAST_THE_LIMIT{"MORE THAN 32 PILOTS", "past its 32 pilots"};
constexpr const char* LEFT_OUT = "LEFT OUT";

const list_fault& fault_of(line_flaw flaw) {
    switch (flaw) {
    case line_flaw::no_name: return NO_NAME;
    case line_flaw::file: return FILE_NAME_DAMAGED;
    case line_flaw::name_length: return NAME_TOO_LONG;
    case line_flaw::name: return BYTE_DAMAGED;
    case line_flaw::no_portrait: return NO_PORTRAIT;
    default: return PORTRAIT_DAMAGED;
    }
}

// The name of a pilot's files without their extension: "tvnp" and his four digits.
std::string pilot_stem(int number) { return PILOT_FILE_STEM + list_file_counter_text(number); }

// The highest pilot number the roster's lines name, the lines it keeps included.
long highest_pilot_number() {
    long highest = 0;
    for (int i = 0; i < pilot_roster.count; ++i)
        highest = std::max<long>(highest, pilot_file_number(pilot_roster.entries[static_cast<size_t>(i)].file));
    for (const std::string& line : g_kept_lines) highest = std::max<long>(highest, pilot_file_number(cut_pilot_line(line).file));
    return highest;
}

void set_counter(long number) { copy_field(pilot_roster.counter_text, list_file_counter_text(number)); }

// Reads pilots.lst. Every line it holds is either listed or kept as it was read, to be written
// back: one damaged byte loses no pilot, whatever it is and wherever it stands. A line is listed
// only when it has the exact shape of the roster's own lines, no other line names its pilot
// number or its name, and no whole copy of its pilot file is stored under another name: one
// digit that made a line name another pilot's number would otherwise give that pilot's career,
// flights and deletion to the line's name. What is said on the exit report waits in
// g_roster_notes.
void read_pilots(const pilots_folder& folder) {
    std::string bytes;
    read_start_list(PILOTS_FILE_NAME, "pilots", bytes);
    const list_file_text t = list_file_lines(bytes);
    pilot_roster.count = 0;
    pilot_roster.current = -1;
    g_kept_lines.clear();
    g_damaged_counter.reset();
    g_roster_box.clear();
    g_roster_box_more.clear();
    copy_field(pilot_roster.counter_text, "0000");
    // A roster without its end mark was cut short, or the mark itself is damaged.
    bool damaged = !t.ended || t.emptied > 0;
    first_fault fault, list_missing, another_pilot;
    std::string list_missing_file, another_pilot_file;
    if (t.emptied > 0) fault.see(t.first_emptied, "", LIST_LINE_NAMES_NOTHING);
    size_t first = 0;
    // The first line is the counter, unless it is a pilot's: the counter's line is lost, and
    // taking the pilot for a damaged counter would drop him at the next write.
    const bool counter_lost =
        t.lines.empty() || (!list_file_counter_whole(t.lines[0], sizeof pilot_roster.counter_text) && names_a_pilot(t.lines[0]));
    if (counter_lost) {
        damaged = true;
        fault.see_text(1, t.lines.empty() ? "THE LIST IS EMPTY" : "COUNTER LINE MISSING");
    } else if (const std::string& counter = t.lines[first++]; list_file_counter_whole(counter, sizeof pilot_roster.counter_text)) {
        copy_field(pilot_roster.counter_text, counter);
    } else {
        g_damaged_counter = counter;
        damaged = true;
        fault.see_text(t.numbers[0], "LINE " + std::to_string(t.numbers[0]) + ": NOT A NUMBER");
    }
    std::vector<pilot_line> cut;
    std::vector<line_flaw> flaws;
    for (size_t i = first; i < t.lines.size(); ++i) {
        cut.push_back(cut_pilot_line(t.lines[i]));
        flaws.push_back(flaw_of(cut.back()));
    }
    // Whether a line other than the i-th names the i-th's pilot number: a whole line by its
    // file, any other (and a damaged counter) anywhere in its text, letter case aside, as the
    // files are found, since its fields may not part where they should.
    auto number_shared = [&](size_t i) {
        const int number = pilot_file_number(cut[i].file);
        const std::string stem = pilot_stem(number);
        if (g_damaged_counter && list_file_line_names(*g_damaged_counter, stem)) return true;
        for (size_t j = 0; j < cut.size(); ++j) {
            if (j == i) continue;
            if (flaws[j] == line_flaw::none ? pilot_file_number(cut[j].file) == number : list_file_line_names(t.lines[first + j], stem))
                return true;
        }
        return false;
    };
    // Two lines of one name could not be told apart as rows, nor by the settings that choose one.
    auto name_shared = [&](size_t i) {
        for (size_t j = 0; j < cut.size(); ++j)
            if (j != i && cut[j].name == cut[i].name) return true;
        return false;
    };
    auto in_folder = [&folder](const std::string& name) { return folder.holds(name); };
    gui_list_record* list = cc_pages.roster_list;
    if (list != nullptr) gui_list_clear(list);
    for (size_t i = 0; i < cut.size(); ++i) {
        const std::string& line = t.lines[first + i];
        const int number = t.numbers[first + i];
        const pilot_line& p = cut[i];
        const std::string pilot = "Pilot \"" + list_file_shown(p.name.substr(0, ROW_WIDTH)) + "\" left out of the roster, ";
        // Kept as read, said on the exit report with the file at fault; the roster's own damage
        // unless only the pilot's saved-missions list is missing, or his pilot file is another's.
        enum class kind { roster, list_missing, another_pilot };
        auto leave_out = [&](const std::string& why, const std::string& file, kind k, const std::string& box_reason) {
            g_roster_notes.push_back({why, file});
            g_kept_lines.push_back(line);
            if (k == kind::roster) damaged = true;
            first_fault& first_of_kind = k == kind::roster ? fault : k == kind::list_missing ? list_missing : another_pilot;
            std::string& file_of_kind = k == kind::list_missing ? list_missing_file : another_pilot_file;
            if (k != kind::roster && first_of_kind.line == 0) file_of_kind = file;
            first_of_kind.see_text(number, list_file_box_line(number, p.name, box_reason.c_str()));
        };
        if (flaws[i] == line_flaw::no_name) {
            leave_out("A pilot without a name left out of the roster", PILOTS_FILE_NAME, kind::roster, NO_NAME.box);
            continue;
        }
        if (flaws[i] != line_flaw::none) {
            leave_out(pilot + fault_of(flaws[i]).note, PILOTS_FILE_NAME, kind::roster, fault_of(flaws[i]).box);
            continue;
        }
        if (number_shared(i)) {
            leave_out(pilot + NUMBER_SHARED.note, PILOTS_FILE_NAME, kind::roster, NUMBER_SHARED.box);
            continue;
        }
        if (name_shared(i)) {
            leave_out(pilot + NAME_SHARED.note, PILOTS_FILE_NAME, kind::roster, NAME_SHARED.box);
            continue;
        }
        const std::string pilot_file = PILOTS_DIRECTORY + p.file;
        const bool his_files = in_folder(pilot_file) || in_folder(plt_backup_name(pilot_file));
        if (const std::optional<std::string> stored = his_files ? plt_stored_name(pilot_file) : std::nullopt; stored && *stored != p.name) {
            leave_out(pilot + "its pilot file is \"" + list_file_shown(*stored) + "\"'s", pilot_file, kind::another_pilot, LEFT_OUT);
            continue;
        }
        // Without his saved-missions list he could not be chosen. The list missing is the
        // roster's own damage when nothing of the pilot is there either. One that is there but
        // cannot be read (a folder at its name) is said when he is chosen, and never written over.
        if (const std::string pts = missions_saved_list_name(p.file.c_str());
            !in_folder(pts) && missions_saved_list_status(p.file.c_str()) == list_file_status::missing) {
            // Said by the list's name; the roster's own damage names the list on the second line.
            leave_out(pilot + "its saved-missions list is missing", pts, his_files ? kind::list_missing : kind::roster,
                      his_files ? LEFT_OUT : "NO " + list_file_shown_name(pts));
            continue;
        }
        if (pilot_roster.count >= PILOT_ROSTER_MAX) {
            leave_out(pilot + PAST_THE_LIMIT.note, PILOTS_FILE_NAME, kind::roster, PAST_THE_LIMIT.box);
            continue;
        }
        pilot_roster_entry& e = pilot_roster.entries[static_cast<size_t>(pilot_roster.count++)];
        e = {};
        copy_field(e.name, p.name);
        copy_field(e.file, p.file);
        // An empty portrait is kept so. One the picture page could not show (a picture gone, a
        // name no path takes) is shown as the first, and his line keeps its own, so the picture
        // put back is his again.
        if (p.picture.empty() || (in_folder(p.picture) && portrait_openable(p.picture))) {
            copy_field(e.picture, p.picture);
        } else {
            if (kept_pictures() > 0) copy_field(e.picture, pilot_pictures.paths[0].data());
            copy_field(e.missing_picture, p.picture);
            const char* why = in_folder(p.picture) ? "cannot be shown" : "is missing";
            g_roster_notes.push_back(
                {"Pilot \"" + p.name + "\" shown with the first portrait, his own \"" + list_file_shown(p.picture) + "\" " + why,
                 PILOTS_FILE_NAME});
        }
        const gui_text_label_record row = list_row(e.name);
        if (list != nullptr) gui_list_add(list, &row);
    }
    if (counter_lost) set_counter(highest_pilot_number());
    g_entries_on_disc = pilot_roster.count;
    if (!t.ended) fault.see_list(LIST_END_MARK_MISSING);
    // The damage is said by the roster's name; a list missing only, by the list's; each with the
    // first line at fault.
    auto say = [](const std::string& first_line, const first_fault& f) {
        g_roster_box = first_line;
        g_roster_box_more = f.text;
    };
    if (damaged) say(list_file_shown_name(PILOTS_FILE_NAME) + " IS DAMAGED!", fault);
    else if (list_missing.line != 0) say(list_file_shown_name(list_missing_file) + " NOT FOUND!", list_missing);
    else if (another_pilot.line != 0) say(list_file_shown_name(another_pilot_file) + " IS ANOTHER PILOT!", another_pilot);
    else if (g_callsigns_damaged) say(list_file_shown_name(CALLSIGN_FILE_NAME) + " IS DAMAGED!", g_callsign_fault);
}

void choose_callsign_named(const std::string& callsign) {
    const int row = row_of(cc_pages.callsign_list, callsign);
    if (cc_pages.callsign_list != nullptr && cc_pages.callsign_list->row_count > 0) callsign_choose(row < 0 ? 0 : row);
}

// No pilot chosen: the name cleared everywhere it shows, and no saved missions listed.
void clear_pilot_choice() {
    if (cc_pages.roster_list != nullptr) cc_pages.roster_list->selected = -1;
    cc_set_label(cc_pages.roster_name_label, "");
    set_entry_text("");
    settings_block.pilot_name[0] = '\0';
    pilot_roster.current = -1;
    cc_pilot_file = {};
    row_saved = -1;
    missions_clear_saved_list();
    missions_refill_saved_list();
}

// A pilot whose file cannot be a career is not chosen to fly; his row stays selected and the
// settings keep his file, so the delete button can remove him and the restore button can put
// his backup back.
void refuse_damaged_pilot(const pilot_roster_entry& e, int row) {
    const std::string path = PILOTS_DIRECTORY + std::string(e.file);
    clear_pilot_choice();
    cc_pages.roster_list->selected = row;
    copy_field(settings_block.pilot_file_path, path);
    cc_show_pilot_record();
    cc_update_status_panel();
    cc_redraw_page();
    gui_message_box((list_file_shown_name(e.file) + " IS DAMAGED!").c_str());
}

bool pilot_file_damaged(const pilot_roster_entry& e) {
    plt_file_record file;
    const plt_read_step step = plt_read_file((PILOTS_DIRECTORY + std::string(e.file)).c_str(), file);
    return step != PLT_MISSING && step != PLT_READ_WHOLE;
}

// The counter's value; for a damaged one, the highest number the roster names.
long pilot_counter() {
    if (g_damaged_counter) return highest_pilot_number();
    char* end = nullptr;
    const long counter = std::strtol(pilot_roster.counter_text, &end, 10);
    return end == pilot_roster.counter_text || counter < 0 ? 0 : counter;
}

// A new pilot's number: the first after the counter, from 1 again past the last, that no pilot
// of the roster, no line kept from it and nothing in the pilots folder (his pilot file, backup
// or saved-missions list) holds, so a damaged or high counter never hands one pilot's files or
// backup to another. -1 when every four-digit number is taken.
int next_pilot_number() {
    auto taken = [](long n) {
        char stem[16];
        std::snprintf(stem, sizeof stem, "%s%04ld", PILOT_FILE_STEM, n);
        for (int i = 0; i < pilot_roster.count; ++i)
            if (pilot_file_number(pilot_roster.entries[static_cast<size_t>(i)].file) == n) return true;
        for (const std::string& line : g_kept_lines)
            if (list_file_line_names(line, stem)) return true;
        if (g_damaged_counter && list_file_line_names(*g_damaged_counter, stem)) return true;
        const std::string file = std::string(stem) + PILOT_FILE_EXTENSION;
        const std::string path = PILOTS_DIRECTORY + file;
        return name_in_use(path) || name_in_use(plt_backup_name(path)) || name_in_use(missions_saved_list_name(file.c_str()));
    };
    const long counter = std::min<long>(pilot_counter(), PILOT_COUNTER_MAX);
    for (long k = 1; k <= PILOT_COUNTER_MAX; ++k) {
        const long n = (counter + k - 1) % PILOT_COUNTER_MAX + 1;
        if (!taken(n)) return static_cast<int>(n);
    }
    return -1;
}

// Pilots added since pilots.lst was last written, when it cannot be written now: taken back
// whole with their saved-missions lists, so nothing of them is left half made.
void take_back_new_pilots() {
    gui_list_record* list = cc_pages.roster_list;
    for (int i = pilot_roster.count - 1; i >= g_entries_on_disc; --i) {
        const pilot_roster_entry& e = pilot_roster.entries[static_cast<size_t>(i)];
        const char* path = resolve_path(missions_saved_list_name(e.file).c_str());
        if (path[0] != '\0') std::remove(path);
        if (const int row = e.deleted ? -1 : row_of(list, e.name); row >= 0) gui_list_remove(list, row);
        if (pilot_roster.current == i) clear_pilot_choice();
    }
    pilot_roster.count = std::min(pilot_roster.count, g_entries_on_disc);
    cc_update_status_panel();
}

// A pilot file, or a backup, that holds a whole career stored under a name other than `name`.
bool stored_under_another(const std::string& path, const char* name) {
    plt_file_record file;
    return plt_read_file(path.c_str(), file) == PLT_READ_WHOLE && plt_field_text(file.name) != name;
}

// The roster entry of the pilot whose file a path names, -1 for none.
int entry_of_pilot_file(const std::string& path) {
    for (int i = 0; i < pilot_roster.count; ++i) {
        const pilot_roster_entry& e = pilot_roster.entries[static_cast<size_t>(i)];
        if (!e.deleted && strcasecmp((PILOTS_DIRECTORY + std::string(e.file)).c_str(), path.c_str()) == 0) return i;
    }
    return -1;
}

}  // namespace

// A name the pilot file could not read back would lose the pilot's career at the next start, so
// it is refused, with the reason, when the pilot is added.
const char* pilot_name_refusal(const char* name) {
    if (std::strchr(name, '@') != nullptr) return "NO AT SIGN IN A PILOT NAME!";
    // The pilot file pads a name with blanks on the left and drops them when it is read.
    if (name[0] == ' ') return "NAME STARTS WITH A BLANK!";
    // pilots.lst ends at a line that starts with one.
    if (name[0] == '#') return "NAME STARTS WITH A HASH!";
    if (std::strlen(name) >= PILOT_NAME_SIZE) return "NAME TOO LONG!";
    // Anything else the roster would read back as a damaged line. (Within the box's width: a
    // longer text would be drawn past its frame and stay on the page when it closes.)
    if (!name_text_shaped(name)) return "NAME HOLDS AN ODD CHARACTER!";
    return nullptr;
}

namespace {

// Reads both lists and the pictures; what the exit report is to say waits in g_roster_notes.
void read_roster_files() {
    g_roster_notes.clear();
    read_callsigns();
    const pilots_folder folder = look_at_pilots_folder();
    list_pictures(folder);
    read_pilots(folder);
}

void note_roster_reading() {
    for (const roster_note& n : g_roster_notes) error_note_file(n.what.c_str(), n.file.c_str());
    g_roster_notes.clear();
}

}  // namespace

bool pilot_roster_lists_settings_pilot() {
    read_roster_files();
    const std::string name = settings_text(settings_block.pilot_name);
    const bool listed = first_entry_named(name.c_str()) >= 0;
    // What the reading found is the refusal's account; a pilot who flies is told nothing of a
    // roster he does not see.
    if (!listed) note_roster_reading();
    g_roster_notes.clear();
    return listed;
}

void pilot_read_roster() {
    read_roster_files();
    note_roster_reading();
    // Before the pilot is chosen: the roster's damage is said only at this start, while a box
    // his choice opens (over a file of his own) comes again whenever he is chosen.
    if (!g_roster_box.empty()) gui_message_box(g_roster_box.c_str(), g_roster_box_more.c_str());
    gui_list_record* list = cc_pages.roster_list;
    if (list != nullptr && list->row_count > 0) {
        const int row = row_of(list, settings_text(settings_block.pilot_name));
        list->selected = row < 0 ? 0 : row;
        pilot_choose(list->selected);
    } else {
        // A roster that is empty or holds no readable pilot is a roster without pilots: none is
        // chosen, and the record shows a new career instead of what the pages were built with.
        copy_field(settings_block.pilot_name, "");
        pilot_roster.current = -1;
        cc_set_label(cc_pages.roster_name_label, "");
        set_entry_text("");
        cc_show_pilot_record();
        cc_update_status_panel();
    }
    choose_callsign_named(settings_text(settings_block.pilot_callsign));
}

std::string pilot_roster_text() {
    std::string text = g_damaged_counter.value_or(pilot_roster.counter_text) + "\r\n";
    for (int i = 0; i < pilot_roster.count; ++i) {
        const pilot_roster_entry& e = pilot_roster.entries[static_cast<size_t>(i)];
        if (e.deleted) continue;
        text += std::string(e.name) + "@" + e.file + "@" + (e.missing_picture[0] != '\0' ? e.missing_picture : e.picture) + "\r\n";
    }
    for (const std::string& line : g_kept_lines) text += line + "\r\n";
    return text + "#";
}

bool pilot_write_roster() {
    const std::string text = pilot_roster_text();
    // The text's own length: a count that takes every file name as 12 characters ran past the text
    // for a shorter name and cut the roster short for a longer one.
    if (write_whole_file(PILOTS_FILE_NAME, text.data(), static_cast<int32_t>(text.size())) != 1) return false;
    g_entries_on_disc = pilot_roster.count;
    return true;
}

void pilot_choose(int row) {
    gui_list_record* list = cc_pages.roster_list;
    if (list == nullptr || row < 0 || row >= list->row_count) return;
    const std::string name = list->rows[static_cast<size_t>(row)].text;
    if (const int i = first_entry_named(name.c_str()); i >= 0 && pilot_file_damaged(pilot_roster.entries[static_cast<size_t>(i)])) {
        refuse_damaged_pilot(pilot_roster.entries[static_cast<size_t>(i)], row);
        return;
    }
    cc_set_label(cc_pages.roster_name_label, name);
    set_entry_text(name);
    copy_field(settings_block.pilot_name, name);
    pilot_roster.current = first_entry_named(name.c_str());
    cc_show_pilot_record();
    copy_field(settings_block.pilot_callsign, cc_pilot_file.callsign);
    choose_callsign_named(settings_text(settings_block.pilot_callsign));
    bool file_gone = false;
    if (pilot_roster.current >= 0) {
        const pilot_roster_entry& e = pilot_roster.entries[static_cast<size_t>(pilot_roster.current)];
        const std::string path = PILOTS_DIRECTORY + std::string(e.file);
        copy_field(settings_block.pilot_file_path, path);
        // The picture page opens on the pilot's own portrait.
        for (int i = 0; i < kept_pictures(); ++i)
            if (std::strcmp(pilot_pictures.paths[static_cast<size_t>(i)].data(), e.picture) == 0) pilot_pictures.current = i;
        // A pilot file gone while its backup holds his career: he is chosen as a new pilot, and
        // told that the restore can bring the career back before a flight starts a new one.
        file_gone = !cc_pilot_file.present && plt_backup_whole(path);
        if (file_gone) plt_offer_backup(path);
    }
    row_saved = -1;
    missions_read_saved_pilot_file();
    missions_refill_saved_list();
    cc_update_status_panel();
    cc_redraw_page();
    if (file_gone) gui_message_box((list_file_shown_name(settings_text(settings_block.pilot_file_path)) + " GONE! RESTORE IT!").c_str());
}

void callsign_choose(int row) {
    gui_list_record* list = cc_pages.callsign_list;
    if (list == nullptr || row < 0 || row >= list->row_count) return;
    list->selected = row;
    const std::string callsign = list->rows[static_cast<size_t>(row)].text;
    cc_set_label(cc_pages.roster_callsign_label, callsign);
    copy_field(settings_block.pilot_callsign, callsign);
    cc_pilot_file.callsign = settings_text(settings_block.pilot_callsign);
    cc_set_label(cc_pages.record_values[7], callsign);
    cc_update_status_panel();
    cc_redraw_page();
}

void pilot_picture_show(int i) {
    const int n = kept_pictures();
    if (n == 0) return;
    if (i < 0) i = n - 1;
    if (i >= n) i = 0;
    pilot_pictures.current = i;
    cc_show_pilot_picture(pilot_pictures.paths[static_cast<size_t>(i)].data());
}

void pilot_help_close() {
    if (cc_pages.roster_help_button != nullptr) cc_pages.roster_help_button->toggle = 0;
    if (cc_pages.roster_help_holder != nullptr) gui_button_free_pictures(cc_pages.roster_help_holder);
}

// ---- the roster page's gadgets --------------------------------------------------------------

void pilot_roster_row_callback(gui_list_record*, int row) { pilot_choose(row); }
void pilot_callsign_row_callback(gui_list_record*, int row) { callsign_choose(row); }

void pilot_add_callback(gui_button_record* b, int event) {
    if (!cc_button_released(b, event)) return;
    gui_list_record* list = cc_pages.roster_list;
    gui_text_entry_record* entry = cc_pages.roster_name_entry;
    if (list == nullptr || entry == nullptr) return;
    const std::string name = entry->label.text;
    if (name.empty()) {
        gui_message_box("TYPE THE NEW PILOT'S NAME!");
        return;
    }
    // A second pilot of one name could not be told from the first, as a row or by the settings.
    const std::string name_held = list_file_shown_name(PILOTS_FILE_NAME) + " HOLDS THAT NAME!";
    if (row_of(list, name) >= 0) {
        gui_message_box(name_held.c_str());
        return;
    }
    // The roster's table holds 32 pilots; a 33rd line would be left out at the next start.
    if (pilot_roster.count >= PILOT_ROSTER_MAX) {
        gui_message_box((list_file_shown_name(PILOTS_FILE_NAME) + " IS FULL!").c_str());
        return;
    }
    if (const char* refusal = pilot_name_refusal(name.c_str())) {
        gui_message_box(refusal);
        return;
    }
    // A line kept for its damage that holds the name would make the two lines one name's, and
    // the new pilot would be left out with it at the next start.
    for (const std::string& line : g_kept_lines)
        if (cut_pilot_line(line).name == name) {
            gui_message_box(name_held.c_str());
            return;
        }
    const int number = next_pilot_number();
    if (number < 0) {
        gui_message_box("NO PILOT NUMBER IS LEFT!");
        return;
    }
    const std::string file = PILOT_FILE_STEM + list_file_counter_text(number) + PILOT_FILE_EXTENSION;
    // Without its saved-missions list the pilot could not be chosen.
    if (!missions_create_saved_pilot_file(file.c_str())) {
        gui_message_box((list_file_shown_name(missions_saved_list_name(file.c_str())) + " NOT WRITTEN!").c_str());
        return;
    }
    // The counter keeps the highest number given: one taken from below it after a wrap leaves
    // it. A damaged counter gives way to the new pilot's number.
    if (g_damaged_counter || number > pilot_counter()) {
        set_counter(number);
        g_damaged_counter.reset();
    }
    const gui_text_label_record row = list_row(name);
    gui_list_add(list, &row);
    pilot_roster_entry& e = pilot_roster.entries[static_cast<size_t>(pilot_roster.count++)];
    e = {};
    copy_field(e.name, name);
    copy_field(e.file, file);
    set_entry_text("");
    list->selected = list->row_count - 1;
    pilot_choose(list->selected);
    pilot_picture_show(pilot_pictures.current);
    cc_show_page(CC_PAGE_PILOT_PICTURE);
}

void pilot_delete_callback(gui_button_record* b, int event) {
    if (!cc_button_released(b, event)) return;
    gui_list_record* list = cc_pages.roster_list;
    if (list == nullptr) return;
    if (list->selected < 0 || list->selected >= list->row_count) {
        gui_message_box("NO PILOT IS SELECTED!");
        return;
    }
    if (list->row_count <= 1) {
        gui_message_box("THE LAST PILOT STAYS!");
        return;
    }
    // The selected row names the pilot, not the name entry: the entry may hold a name typed since, or another pilot's.
    const int i = first_entry_named(list->rows[static_cast<size_t>(list->selected)].text);
    if (i < 0) return;
    pilot_roster_entry& e = pilot_roster.entries[static_cast<size_t>(i)];
    // His own list names the saves that go with him: one that cannot be read would leave them
    // on the disc named by nothing, so he stays until it can be.
    const std::string list_name = missions_saved_list_name(e.file);
    if (std::string reason; missions_saved_list_status(e.file, &reason) == list_file_status::unreadable) {
        error_note_file(("Pilot \"" + std::string(e.name) + "\" not deleted, his saved-missions list cannot be read (" + reason + ")").c_str(),
                        list_name.c_str());
        gui_message_box((missions_saved_list_unreadable_text(list_name) + "!").c_str(), list_file_box_reason(reason).c_str());
        return;
    }
    // The roster goes first: a list still naming a pilot whose files are gone would lose him
    // at the next start, and a failed write leaves him whole.
    e.deleted = 1;
    if (!pilot_write_roster()) {
        e.deleted = 0;
        gui_message_box(ROSTER_NOT_WRITTEN);
        return;
    }
    // A pilot refused for a damaged file has none read.
    missions_read_saved_list(list_name.c_str());
    missions_remove_saved_files();
    // Names from the roster file stay inside the pilots folder: resolving refuses anything else.
    // The backup goes too: a later pilot given his number would be restored to his career.
    // A whole career stored under another name is not his (a backup of a pilot deleted long
    // ago, say): it stays, and keeps its number from new pilots.
    const std::string pilot_file = PILOTS_DIRECTORY + std::string(e.file);
    for (const std::string& name : {list_name, pilot_file, plt_backup_name(pilot_file)}) {
        if (name != list_name && stored_under_another(name, e.name)) continue;
        const char* path = resolve_path(name.c_str());
        if (path[0] != '\0') std::remove(path);
    }
    // Out of the table at once: a deleted pilot's entry would hold one of its 32 places until
    // the next start.
    std::move(pilot_roster.entries.begin() + i + 1, pilot_roster.entries.begin() + pilot_roster.count, pilot_roster.entries.begin() + i);
    g_entries_on_disc = --pilot_roster.count;
    gui_list_remove(list, list->selected);
    clear_pilot_choice();
    // Nor does the restore spot name his file any more: it would make it anew, a pilot of no roster.
    copy_field(settings_block.pilot_file_path, "");
    cc_update_status_panel();
    cc_redraw_page();
}

void pilot_restore_backup_callback(gui_button_record* b, int event) {
    if (!cc_button_released(b, event)) return;
    const std::string path = settings_text(settings_block.pilot_file_path);
    // Only a pilot of the roster has a career to restore: any other file written here would be
    // one no pilot owns.
    const int entry = entry_of_pilot_file(path);
    const std::string backup = plt_backup_name(path);
    if (entry < 0 || backup.empty()) {
        gui_message_box("NO PILOT IS SELECTED!");
        return;
    }
    // The backup is read and checked before anything is written: a damaged one put over the
    // pilot file would lose the career it still holds.
    plt_file_record file;
    std::string bytes;
    const plt_read_step step = plt_read_file(backup.c_str(), file, &bytes);
    if (step != PLT_READ_WHOLE) {
        gui_message_box((list_file_shown_name(backup) + (step == PLT_MISSING ? " NOT FOUND!" : " IS DAMAGED!")).c_str());
        return;
    }
    // Another pilot's career (a pilot since deleted whose number came round again) would take
    // this pilot's place without a word.
    const char* name = pilot_roster.entries[static_cast<size_t>(entry)].name;
    if (plt_field_text(file.name) != name) {
        gui_message_box((list_file_shown_name(backup) + " IS ANOTHER PILOT!").c_str());
        return;
    }
    // Nor is a whole career of another name written over.
    if (stored_under_another(path, name)) {
        gui_message_box((list_file_shown_name(path) + " IS ANOTHER PILOT!").c_str());
        return;
    }
    if (write_whole_file(path.c_str(), bytes.data(), static_cast<int32_t>(bytes.size())) != 1) {
        gui_message_box((list_file_shown_name(path) + " NOT WRITTEN!").c_str());
        return;
    }
    // The pilot is chosen again, his pages showing the career as the backup holds it; one that
    // was refused for a damaged file can be flown again.
    if (const int row = row_of(cc_pages.roster_list, pilot_roster.entries[static_cast<size_t>(entry)].name); row >= 0) {
        cc_pages.roster_list->selected = row;
        pilot_choose(row);
        return;
    }
    cc_show_pilot_record();
    cc_update_status_panel();
}

void pilot_help_callback(gui_button_record* b, int event) {
    if (!cc_toggle_released(b, event)) return;
    b->toggle = b->toggle ? 0 : 1;
    if (cc_pages.roster_help_holder != nullptr) {
        gui_button_free_pictures(cc_pages.roster_help_holder);
        if (b->toggle) gui_button_first_picture(cc_pages.roster_help_holder, HELP_PICTURE);
    }
    cc_redraw_page();
}

void pilot_picture_previous_callback(gui_button_record* b, int event) {
    if (!cc_button_released(b, event)) return;
    pilot_picture_show(pilot_pictures.current - 1);
    cc_redraw_page();
}

void pilot_picture_next_callback(gui_button_record* b, int event) {
    if (!cc_button_released(b, event)) return;
    pilot_picture_show(pilot_pictures.current + 1);
    cc_redraw_page();
}

void cc_picture_done_callback(gui_button_record* b, int event) {
    if (!cc_button_released(b, event)) return;
    pilot_help_close();
    pilot_roster_entry* e = pilot_roster.current >= 0 ? &pilot_roster.entries[static_cast<size_t>(pilot_roster.current)] : nullptr;
    char previous[PILOT_PICTURE_SIZE] = {}, missing[PILOT_PICTURE_SIZE] = {};
    if (e != nullptr && kept_pictures() > 0) {
        std::memcpy(previous, e->picture, sizeof previous);
        std::memcpy(missing, e->missing_picture, sizeof missing);
        copy_field(e->picture, pilot_pictures.paths[static_cast<size_t>(pilot_pictures.current)].data());
        // The portrait chosen takes the place of the one that was gone.
        copy_field(e->missing_picture, "");
    }
    if (pilot_write_roster()) {
        cc_show_page(CC_PAGE_ROSTER);
        return;
    }
    // The roster on the disc stays as it was, and so does the one shown: the picture as before,
    // and no pilot it does not name.
    if (e != nullptr && kept_pictures() > 0) {
        std::memcpy(e->picture, previous, sizeof previous);
        std::memcpy(e->missing_picture, missing, sizeof missing);
    }
    take_back_new_pilots();
    cc_show_page(CC_PAGE_ROSTER);
    gui_message_box(ROSTER_NOT_WRITTEN);
}
