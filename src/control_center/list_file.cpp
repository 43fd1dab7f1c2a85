// The Control Center's list files: read whole, every byte, and cut into lines up to the end mark.
#include "control_center/list_file.h"

#include "frame/memstack.h"
#include "frame/misc.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

constexpr char END_MARK = '#';

bool line_end(char c) { return c == '\r' || c == '\n'; }

}  // namespace

bool list_file_read(const char* name, std::string& bytes) {
    int32_t length = 0;
    char* text = read_whole_file(name, &length);
    if (text == nullptr) return false;
    bytes.assign(text, static_cast<size_t>(length));
    mfree(text);
    return true;
}

list_file_text list_file_lines(const std::string& bytes) {
    list_file_text t{{}, false};
    for (size_t at = 0; at < bytes.size();) {
        size_t end = at;
        while (end < bytes.size() && !line_end(bytes[end])) ++end;
        if (end > at) t.lines.push_back(bytes.substr(at, end - at));
        at = end;
        if (at < bytes.size() && bytes[at] == '\r') ++at;
        if (at < bytes.size() && bytes[at] == '\n') ++at;
    }
    if (!t.lines.empty() && t.lines.back()[0] == END_MARK) {
        t.lines.pop_back();
        t.ended = true;
    }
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
