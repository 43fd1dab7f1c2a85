// The Control Center's list files: read whole, every byte, and cut into lines up to the end mark.
#include "control_center/list_file.h"

#include "frame/glyph_text.h"
#include "frame/memstack.h"
#include "frame/misc.h"
#include "frame/panel.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr char END_MARK = '#';

bool line_end(char c) { return c == '\r' || c == '\n'; }

}  // namespace

// The file is read in 4096-byte chunks to its end, and reads interrupted by a signal are retried.
list_file_status list_file_read(const char* name, std::string& bytes, std::string* reason) {
    bytes.clear();
    const char* path = resolve_path(name);
    // A name the data tree refuses names no file of the player's.
    if (path[0] == '\0') {
        if (reason != nullptr) *reason = "not a name in the game's folder";
        return list_file_status::missing;
    }
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    struct stat st {};
    // The first failure wins: open's, then fstat's. A folder at the name counts as EISDIR, so it
    // is reported as unreadable rather than read.
    int error = fd < 0 ? errno : fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    char chunk[4096];
    while (error == 0) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got == 0) break;
        if (got > 0) bytes.append(chunk, static_cast<size_t>(got));
        else if (errno != EINTR) error = errno;
    }
    if (fd >= 0) close(fd);
    if (error == 0) return list_file_status::read;
    // On any failure the partly read bytes are dropped. Only ENOENT counts as missing; every other
    // error counts as unreadable.
    bytes.clear();
    if (reason != nullptr) *reason = std::strerror(error);
    return error == ENOENT ? list_file_status::missing : list_file_status::unreadable;
}

list_file_text list_file_lines(const std::string& bytes) {
    list_file_text t{{}, {}, false, 0, 0};
    int number = 0;
    for (size_t at = 0; at < bytes.size();) {
        ++number;
        size_t end = at;
        while (end < bytes.size() && !line_end(bytes[end])) ++end;
        if (end > at) {
            t.lines.push_back(bytes.substr(at, end - at));
            t.numbers.push_back(number);
        }
        at = end;
        if (at < bytes.size() && bytes[at] == '\r') ++at;
        if (at < bytes.size() && bytes[at] == '\n') ++at;
    }
    // Only a last line of exactly "#" is the end mark, and it is taken out of the lines.
    if (!t.lines.empty() && t.lines.back() == std::string(1, END_MARK)) {
        t.lines.pop_back();
        t.numbers.pop_back();
        t.ended = true;
    }
    auto names_nothing = [](const std::string& line) {
        return std::none_of(line.begin(), line.end(), [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        });
    };
    // A last line that names nothing, or of one byte, where the end mark should be is the end
    // mark damaged: the list says so by its missing end.
    if (!t.ended && !t.lines.empty() && (names_nothing(t.lines.back()) || t.lines.back().size() == 1)) {
        t.lines.pop_back();
        t.numbers.pop_back();
    }
    // Every remaining line with no ASCII letter or digit is removed. i is not advanced after an
    // erase because the next line shifts into its place. first_emptied takes the file number of
    // the first line removed.
    for (size_t i = 0; i < t.lines.size();) {
        if (!names_nothing(t.lines[i])) {
            ++i;
            continue;
        }
        if (t.emptied++ == 0) t.first_emptied = t.numbers[i];
        t.lines.erase(t.lines.begin() + static_cast<std::ptrdiff_t>(i));
        t.numbers.erase(t.numbers.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return t;
}

bool list_file_line_plain(const std::string& line) {
    // Only bytes below a blank are refused, so bytes past ASCII pass here.
    if (!line.empty() && line[0] == END_MARK) return false;
    return std::none_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < ' '; });
}

bool list_file_line_names(const std::string& line, std::string_view name) {
    // A case-blind substring search; an empty name is found in any non-empty line.
    auto same = [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); };
    return std::search(line.begin(), line.end(), name.begin(), name.end(), same) != line.end();
}

bool list_file_printable(std::string_view text) {
    // Only bytes from 0x20 to 0x7E pass, and an empty text passes.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= ' ' && c <= '~'; });
}

std::string list_file_shown(const std::string& text) {
    std::string shown;
    // Only NUL is rewritten, as the four characters \x00; every other byte passes through
    // unchanged.
    for (char c : text) shown += c == '\0' ? std::string("\\x00") : std::string(1, c);
    return shown;
}

bool list_file_player_path_shaped(std::string_view path, bool folder) {
    constexpr std::string_view TREE = "hd:";
    if (path.substr(0, TREE.size()) != TREE) return false;
    std::string_view rest = path.substr(TREE.size());
    if (folder) {
        if (rest.empty() || rest.back() != '\\') return false;
        rest.remove_suffix(1);
    }
    if (rest.empty() || rest.find('/') != std::string_view::npos) return false;
    // Each name between backslashes, through to the end, must be non-empty, must not be ".", must
    // be accepted by path_is_safe and must hold no capital letter.
    for (size_t from = 0;;) {
        const size_t to = std::min(rest.find('\\', from), rest.size());
        const std::string name(rest.substr(from, to - from));
        if (name.empty() || name == "." || !path_is_safe(name.c_str()) ||
            std::any_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
            return false;
        if (to == rest.size()) return true;
        from = to + 1;
    }
}

std::string list_file_shown_name(const std::string& path) {
    // hd:pilots\ace.plt gives ACE.PLT; a path with no \, / or : is taken whole.
    const size_t at = path.find_last_of("\\/:");
    return list_file_upper_case(at == std::string::npos ? path : path.substr(at + 1));
}

std::string list_file_lower_case(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string list_file_upper_case(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string list_file_box_name(const std::string& name) {
    // A blank at either end would not be seen.
    const bool drawn = !name.empty() && name.front() != ' ' && name.back() != ' ' && glyph_text_faithful(name);
    // Returns empty when the name cannot be drawn faithfully, which tells list_file_box_line to
    // fall back to the line number.
    return drawn ? list_file_upper_case(name) : std::string();
}

bool list_file_counter_whole(const std::string& line, size_t field_size) {
    // The length must leave room for the terminator: with field_size 5, "1234" passes and "12345"
    // fails. An empty line fails.
    return !line.empty() && line.size() < field_size &&
           std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string list_file_counter_text(long number) {
    char digits[24];
    // Zero-padded to four digits, so 7 gives "0007"; longer numbers keep all their digits.
    std::snprintf(digits, sizeof digits, "%04ld", number);
    return digits;
}

std::string list_file_box_reason(const std::string& reason) {
    // Converted to capitals first, then to the font's glyph text, then cut to one message line.
    return glyph_text_of_system(list_file_upper_case(reason)).substr(0, static_cast<size_t>(MESSAGE_LINE_GLYPHS));
}

std::string list_file_box_line(int number, const std::string& name, const char* reason) {
    const std::string shown = list_file_box_name(name);
    std::string text = shown + ": " + reason;
    if (shown.empty() || text.size() > static_cast<size_t>(MESSAGE_LINE_GLYPHS)) text = "LINE " + std::to_string(number) + ": " + reason;
    return text.substr(0, static_cast<size_t>(MESSAGE_LINE_GLYPHS));
}
