// The Control Center's list files: read whole, every byte, and cut into lines up to the end mark.
#include "control_center/list_file.h"

#include "frame/memstack.h"
#include "frame/misc.h"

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
    bytes.clear();
    if (reason != nullptr) *reason = std::strerror(error);
    return error == ENOENT ? list_file_status::missing : list_file_status::unreadable;
}

list_file_text list_file_lines(const std::string& bytes) {
    list_file_text t{{}, false, 0};
    for (size_t at = 0; at < bytes.size();) {
        size_t end = at;
        while (end < bytes.size() && !line_end(bytes[end])) ++end;
        if (end > at) t.lines.push_back(bytes.substr(at, end - at));
        at = end;
        if (at < bytes.size() && bytes[at] == '\r') ++at;
        if (at < bytes.size() && bytes[at] == '\n') ++at;
    }
    if (!t.lines.empty() && t.lines.back() == std::string(1, END_MARK)) {
        t.lines.pop_back();
        t.ended = true;
    }
    auto names_nothing = [](const std::string& line) {
        return std::all_of(line.begin(), line.end(), [](char c) { return c == ' ' || c == END_MARK; });
    };
    // A last line of blanks and marks is an end mark damaged: the list says so by its missing end.
    if (!t.ended && !t.lines.empty() && names_nothing(t.lines.back())) t.lines.pop_back();
    const size_t before = t.lines.size();
    std::erase_if(t.lines, names_nothing);
    t.emptied = static_cast<int>(before - t.lines.size());
    return t;
}

bool list_file_line_plain(const std::string& line) {
    if (!line.empty() && line[0] == END_MARK) return false;
    return std::none_of(line.begin(), line.end(), [](char c) { return static_cast<unsigned char>(c) < ' '; });
}

bool list_file_line_names(const std::string& line, std::string_view name) {
    auto same = [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); };
    return std::search(line.begin(), line.end(), name.begin(), name.end(), same) != line.end();
}

std::string list_file_shown(const std::string& text) {
    std::string shown;
    for (char c : text) shown += c == '\0' ? std::string("\\x00") : std::string(1, c);
    return shown;
}

std::string list_file_shown_name(const std::string& path) {
    const size_t at = path.find_last_of("\\/:");
    std::string name = at == std::string::npos ? path : path.substr(at + 1);
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

bool list_file_counter_whole(const std::string& line, size_t field_size) {
    return !line.empty() && line.size() < field_size &&
           std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string list_file_counter_text(long number) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%04ld", number);
    return digits;
}
