// The Control Center's list files (the pilot roster, a pilot's saved-missions list): read whole, every byte, and cut into lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct list_file_text {
    std::vector<std::string> lines;   // in file order, without their line ends; lines that name nothing are left out
    std::vector<int> numbers;         // each line's number in the file, from 1, as a text editor counts them
    bool ended;                       // the list closed with its end mark, which is not among the lines
    int emptied;                      // lines that name nothing, found before the last line
    int first_emptied;                // the number of the first of them, 0 for none
};

enum class list_file_status { read, missing, unreadable };

// The file's bytes, NUL bytes and all. A file that is there but cannot be read (no permission, a
// folder at its name, an error on the disc) is told from one that is missing: the caller must
// never write a list over one it could not read. `reason` gets the system's words for why.
list_file_status list_file_read(const char* name, std::string& bytes, std::string* reason = nullptr);

// Lines end at CR, LF or CR LF. Only a last line of a lone '#' is the list's end mark: a '#'
// further up is a damaged byte as likely as any other, and taking it for the end would drop
// every line after it, which the next write would then lose for good; a last line that holds
// more than the '#' is a line whose end mark was lost. Such lines stay among the lines for the
// reader to keep. A line that holds no letter or digit names nothing (no pilot, file or save
// can be named without one): it is left out wherever it stands, so the next write drops it,
// and a stray mark, blank line or damaged byte on a line of its own does not say the list
// damaged for ever. One before the last line is counted in `emptied`, for the reader to say.
// A last line of a single byte, with no end mark after it, is the end mark damaged: it goes too,
// and the list says so by its missing end.
list_file_text list_file_lines(const std::string& bytes);

// A line the list's own writes could have made: no byte below a blank, and not the end mark's
// '#' at its start.
bool list_file_line_plain(const std::string& line);

// A field's text as the lists' own writes give it: printable ASCII only. A line end, a NUL, any
// other control byte or a byte past ASCII is damage.
bool list_file_printable(std::string_view text);

// Whether a line holds a name anywhere in it, letter case aside, as files are found: the names a
// kept line holds are taken, whether or not its fields part where they should.
bool list_file_line_names(const std::string& line, std::string_view name);

// A line's text for a note on the exit report: a NUL byte shown as the others below a blank are.
std::string list_file_shown(const std::string& text);

// A path of the player's tree as the game writes one: "hd:", then names parted by a single "\":
// no "/", no empty, "." or ".." name, only characters a DOS name holds, and no capital letter (the
// game writes its names in small letters and finds files without regard to case, so a name in
// other letters names the same file another way). With `folder`, the path is a folder's, ending
// in "\" for the names put after it.
bool list_file_player_path_shaped(std::string_view path, bool folder);

// A file's own name, without its folder, in capitals: as the Control Center's message boxes and
// the pause menu name a list, a pilot file or a save.
std::string list_file_shown_name(const std::string& path);

// Letter case aside, as the files of the lists are found: the ASCII letters in small letters, or
// in capitals (as the boxes and the pause menu show a name).
std::string list_file_lower_case(std::string text);
std::string list_file_upper_case(std::string text);

// What is wrong with a line of a list, in a box's words (capitals, short enough for a name before
// them on the box's second line) and in the exit report's.
struct list_fault {
    const char* box;
    const char* note;
};
inline constexpr list_fault LIST_END_MARK_MISSING{"END MARK MISSING", "the list's end mark is missing"};
inline constexpr list_fault LIST_LINE_NAMES_NOTHING{"NAMES NOTHING", "it names nothing"};

// A box's second line on the first line at fault of a list: the name the line holds (a pilot's,
// a callsign, a save's) and what is wrong, or the line's number and what is wrong where the name
// is not one the box can draw or leaves no room.
std::string list_file_box_line(int number, const std::string& name, const char* reason);
// A box's second line on a list the disc would not give: the system's reason, in capitals and in
// the font's own characters, cut to the line.
std::string list_file_box_reason(const std::string& reason);

// A name from a list (a pilot's) for a message box: in capitals, when every character of it is
// one the box's font draws as itself; empty when one is not, so the box names its line instead
// of showing another name.
std::string list_file_box_name(const std::string& name);

// A counter line as the lists' own writes give it: digits only, no more than a field of
// `field_size` bytes (its terminator included) holds.
bool list_file_counter_whole(const std::string& line, size_t field_size);
// A number as the lists write their counters and name the files they count: "%04ld".
std::string list_file_counter_text(long number);
