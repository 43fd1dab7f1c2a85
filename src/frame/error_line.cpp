// The player's line after a fatal report, and names from data files made safe for the terminal.
#include "frame/error.h"

#include "frame/misc.h"

#include <cstdio>
#include <string>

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
    if (e.error_number == ERR_EXIT || e.error_number == ERR_HELP) return "";
    // One line: the message's own line breaks, and the blanks around them, become one blank.
    std::string line;
    for (const char* p = e.message; *p != '\0'; ++p) {
        if (*p != '\n' && *p != ' ') {
            line += *p;
            continue;
        }
        if (!line.empty() && line.back() != ' ') line += ' ';
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    const std::string file = e.has_file_name ? strip_location_prefix(e.file_name) : "";
    if (!file.empty() && line.find(file) == std::string::npos) line = line.empty() ? file : line + ": " + file;
    if (line.empty()) return "";
    return "torvane: " + error_printable(line.c_str(), false);
}
