// The Control Center's list files (the pilot roster, a pilot's saved-missions list): read whole, every byte, and cut into lines.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct list_file_text {
    std::vector<std::string> lines;   // in file order, without their line ends; lines that name nothing are left out
    bool ended;                       // the list closed with its end mark, which is not among the lines
    int emptied;                      // lines of blanks and '#'s only, found before the last line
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
// reader to keep. A line of blanks and '#'s only names nothing: it is left out, so the next write
// drops it, and a text editor's stray end mark or blank line does not say the list damaged for
// ever. One before the last line is counted in `emptied`, for the reader to say.
list_file_text list_file_lines(const std::string& bytes);

// A line the list's own writes could have made: no byte below a blank, and not the end mark's
// '#' at its start.
bool list_file_line_plain(const std::string& line);

// Whether a line holds a name anywhere in it, letter case aside, as files are found: the names a
// kept line holds are taken, whether or not its fields part where they should.
bool list_file_line_names(const std::string& line, std::string_view name);

// A line's text for a note on the exit report: a NUL byte shown as the others below a blank are.
std::string list_file_shown(const std::string& text);

// A file's own name, without its folder, in capitals: as the Control Center's message boxes and
// the pause menu name a list, a pilot file or a save.
std::string list_file_shown_name(const std::string& path);

// A counter line as the lists' own writes give it: digits only, no more than a field of
// `field_size` bytes (its terminator included) holds.
bool list_file_counter_whole(const std::string& line, size_t field_size);
// A number as the lists write their counters and name the files they count: "%04ld".
std::string list_file_counter_text(long number);
