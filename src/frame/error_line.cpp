// The player's line after a fatal report, and names from data files made safe for the terminal.
#include "frame/error.h"

#include "frame/misc.h"

#include <array>
#include <cstdio>
#include <string>

// Bytes from blank to tilde pass as they are, and a line end passes only when keep_line_ends is
// set; every other byte, tab and carriage return included, becomes four characters, so 0x1b comes
// out as "\x1b". The five-byte buffer holds exactly those four and the terminator.
std::string error_printable(const char* text, bool keep_line_ends) {
    std::string out;
    for (const char* p = text; *p != '\0'; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if ((c >= 0x20 && c < 0x7f) || (c == '\n' && keep_line_ends)) {
            out += static_cast<char>(c);
            continue;
        }
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
        out += escaped;
    }
    return out;
}

std::string exit_report_line() {
    const error_state_record& e = error_state;
    // These two end the run in order, so there is nothing to tell the player.
    if (e.error_number == ERR_EXIT || e.error_number == ERR_HELP) return "";
    // One line: the message's own line breaks, and the blanks around them, become one blank.
    std::string line;
    for (const char* p = e.message; *p != '\0'; ++p) {
        if (*p != '\n' && *p != ' ') {
            line += *p;
            continue;
        }
        // Leading blanks are dropped because the line is still empty, and a run such as " \n "
        // between words leaves a single blank.
        if (!line.empty() && line.back() != ' ') line += ' ';
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    const std::string file = e.has_file_name ? strip_location_prefix(e.file_name) : "";
    // This is a plain substring search, so a file the message already names is not added a second
    // time.
    if (!file.empty() && line.find(file) == std::string::npos) line = line.empty() ? file : line + ": " + file;
    if (line.empty()) return "";
    // The origins are added before escaping, so the names they bring are escaped as well.
    line = error_line_with_origins(line, e.has_file_name ? e.file_name : nullptr);
    return "torvane: " + error_printable(line.c_str(), false);
}

namespace {
std::array<std::string, ERROR_NOTE_MAX> g_notes;
int g_note_count = 0;
}  // namespace

void error_note_file(const char* what, const char* file_name) {
    // Notes past the eighth are dropped without a word.
    if (g_note_count >= ERROR_NOTE_MAX) return;
    g_notes[static_cast<size_t>(g_note_count++)] = std::string(what) + ": " + file_display_name(file_name);
}

std::string exit_report_notes() {
    std::string out;
    for (int i = 0; i < g_note_count; ++i)
        out += "torvane: " + error_printable(g_notes[static_cast<size_t>(i)].c_str(), false) + "\n";
    return out;
}

// The stored strings are left in place; a count of zero keeps them from printing.
void error_clear_notes() { g_note_count = 0; }
